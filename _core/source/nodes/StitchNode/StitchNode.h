#pragma once
// CStitchNode: the stitch between a meshed parent and its child generator (type key "Stitch"). Its identity,
// its geometry records of every level of detail and the answers the child branch reads from them (the seam
// loop and its angles), the gizmo offset it keeps on its parent and the parent it casts rays against. The
// property template, placement, geometry builders and drawing of the type are still to come.
#include "nodes/StitchNode/StitchLodGeometry.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/NodeType.h"

class CStitchNode : public TNodeType<CStitchNode, 1, 1, 2>
{
    public:
        CStitchNode() = default;
        ~CStitchNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        // Offers its children no frame yet.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // Material choices offer "Inherited": the parent's material.
        bool CanInheritMaterial() const override { return true; }

        OxaVec4 GetTypeColor() const override;
        bool IsStitchType() const override { return true; }
        // A tool node: placed by its own placement, never at anchors.
        bool SkipsAnchorPlacement() const override { return true; }
        bool IsValidPosition() const override { return true; }
        // Placement starts the parent's ray caster lazily, which is safe only while stitches compute one by one.
        bool RequiresSerialGeneration() const override { return true; }

        // "m_fGizmoOffset" before the node state; reading marks the node as loaded (a pending conversion
        // placement never applies to it) and dirty.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        // Linked interactively to a node, the gizmo sits 0.75 x the parent's length out; a model being read
        // or a snapshot being restored keeps the saved offset.
        void LinkTo(OxaDisplayObject* pNewParent, bool bRelink) override;
        // The parent's size figure.
        float GetLength() const override;
        // The stitch spine's length; the parent's size figure while there is no spine.
        float GetSpineLength() const override;
        void ScaleOffsetEdits(const std::string& strDescription, float fFactor) override;

        // The child's answers from the seam loop of a level: whether level 0 holds one, its vertices, and the
        // angle of vertex k of n at the fraction u (the stored angle when the table has n entries, else
        // interpolated in the table, 2 pi past its end).
        bool HasStitchData() const override;
        void GetStitchVertices(int nLod, std::vector<SSkinVertex>& vecVertices) const override;
        float GetRingAngle(int nLod, int k, int n, float u) const override;

        // The parent's surface node is kept, and its ray caster started, from the begin to the end of the ray
        // casting; the end forgets it, so that nothing follows it once that node is gone.
        void BeginParentRayCast() override;
        void EndParentRayCast() override;
        CRayCast* GetParentRayCaster() override;

        // The geometry record of a level: level 0 the node's own, level k element k - 1 of the array; null for
        // a level the records do not reach.
        SStitchLodGeometry* GetLodRecord(int nLod);
        const SStitchLodGeometry* GetLodRecord(int nLod) const;

        SStitchLodGeometry m_lod0;                          // m_sLodGeometry
        SStitchLodGeometry* m_pLodGeometry = nullptr;       // levels 1 and up (owned)
        int32_t m_nLodGeometryCount = 0;                    // records behind m_pLodGeometry
        std::vector<SFrameVertex> m_vecPlacementFrames;     // m_vecStubSpine
        std::vector<SFrameVertex> m_vecSpine;               // the stitch spine across the blend region
        float m_fMaxRadius = 1.0f;                          // m_fBaseRadius
        float m_fMinRadius = 0.0f;
        float m_fProbeRadius = -1.0f;                       // m_fCenterRadius
        float m_fGizmoOffset = 0.0f;
        bool m_bConversionPlacementApplied = false;         // m_bLoadedFromFile
        CNode* m_pParentMesh = nullptr;                     // m_pParentGeometryNode (not owned)
};
