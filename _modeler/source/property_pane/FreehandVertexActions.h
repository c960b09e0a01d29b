#pragma once
// The vertex-edit and wind-rigging actions of the freehand pane's Vertex Edit page, on one vertex editor at a
// time, without any widget: selection (all, none, matching colour), clearing the hand edits of the selection,
// the rig actions of the chosen vertices, and carrying the rigging of one level of detail to the others.
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <vector>

class CSkin;
class CVertexEditor;

// Selects every vertex (or none), each with soft weight 0, and refreshes the editor's texts.
void SelectAllVertices(CVertexEditor& editor, bool bSelected);

// Selects every unselected vertex whose colour has the squared length of a selected vertex's colour (the
// colours are one per vertex of the editor). False, with nothing changed, without a selection or when the
// colours and the editor disagree in count.
bool SelectVerticesByMatchingColor(CVertexEditor& editor, const std::vector<OxaVec3>& vecColors);

// The selected vertices lose their moves and rotations (and their soft weight); the selection stays.
void RemoveEditsOfSelection(CVertexEditor& editor);

// The rig action (0 none, 1 stationary) of the selected vertices and, with soft selection on, of every vertex
// with a soft weight; generator, node and strength stay. The editor is marked edited.
void SetRigActionOfSelection(CVertexEditor& editor, float fAction);

// Of a triangle's three corners the one nearest the point: corner 1 when strictly nearer than both others,
// else corner 2 when strictly nearer than both others, else corner 0.
int NearestTriangleCorner(const OxaVec3& vecPoint, const OxaVec3& vecCorner0, const OxaVec3& vecCorner1,
                          const OxaVec3& vecCorner2);

// The queries the transfer asks of the mesh it carries the rigging from: built once per transfer.
class CRigTransferScene
{
    public:
        virtual ~CRigTransferScene() = default;
        virtual void Start(const CSkin& source) = 0;
        // The hit point and the position of the hit triangle's first index in the source's index list.
        virtual bool CastRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, OxaVec3& vecHit,
                             uint32_t& uiFirstIndex) = 0;
        virtual bool FindClosestPoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, uint32_t& uiFirstIndex) = 0;
        virtual void End() = 0;
};

// The ray tracer's scene over the source mesh.
class CRayCastRigScene : public CRigTransferScene
{
    public:
        CRayCastRigScene();
        ~CRayCastRigScene() override;
        void Start(const CSkin& source) override;
        bool CastRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, OxaVec3& vecHit,
                     uint32_t& uiFirstIndex) override;
        bool FindClosestPoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, uint32_t& uiFirstIndex) override;
        void End() override;

    private:
        class CRayCast* m_pCaster = nullptr; // owned
};

// One level of detail of a skin: its vertex editor and its geometry (either may be missing).
struct SRigTransferLevel
{
        CVertexEditor* m_pEditor = nullptr;
        const CSkin* m_pGeometry = nullptr;
};

// Carries the rig records of level nSource to every other level: a level with as many vertices takes a copy,
// any other level with geometry takes, for each vertex, the record of the source corner nearest where the
// vertex meets the source mesh (two short rays along the normal, else the closest point). A vertex that finds
// no source triangle keeps its record. False, with nothing changed, when the source has no geometry.
bool TransferRigging(const std::vector<SRigTransferLevel>& vecLevels, int nSource, CRigTransferScene& scene);
