#pragma once
// CGenerator: one box of the generator graph. It owns its template node, its generation modes and the
// property records of its node type, and lists the node instances it generated on the instances of its
// parent generators (the node tree owns the instances).
#include "CohesionNoise.h"
#include "GrovanithBaseObject.h"
#include "MessageCollector.h"
#include "OxaGuid.h"
#include "OxaInput.h"
#include "OxaMatrix.h"
#include "OxaVector.h"

#include <atomic>
#include <boost/container/container_fwd.hpp>
#include <cstdint>
#include <string>
#include <vector>

class CForceObject;
class CGenerationAlgorithm;
class CNode;
class CSplineProperty;
class CTreeModel;
class OxaPropertyContainer;
struct SChildPlacement;

using ChildPlacementQueue = boost::container::deque<SChildPlacement>;

// One force acting on the generator; the node instances keep one force entry per record, in this order.
struct SForceRecord
{
        OxaPropertyContainer* m_pOwner = nullptr; // the generator holding the strength property
        CSplineProperty* m_pStrength = nullptr;   // "Forces:" followed by the force name
        CForceObject* m_pForce = nullptr;
        SGuid m_guidForce;
        std::string m_strForceName;
        std::string m_strPrefix;
        bool m_bEnabled = false; // the strength property's Enabled option
};

// One stored placement (a projector hit, or a node to copy): nodes whose placement-list index names it are
// placed from it instead of from their parent.
struct SBaseReference
{
        OxaVec3 m_vecPoint;
        OxaVec3 m_vecNormal;
        OxaVec3 m_vecBinormal;
        OxaVec3 m_vecTangent;
        OxaVec3 m_vecRayDirection;
        OxaVec3 m_vecFaceNormal;
        CNode* m_pHitNode = nullptr;    // the node that was hit: asked for the start and angle of the point
        CNode* m_pSourceNode = nullptr; // a node whose placement is copied as it is; null for a plain hit
        uint8_t m_ucValid = 0;
        uint8_t m_ucHasOwnOrientation = 0;
};

// The direction "Generation:Shared:Mesh alignment" chooses for a node placed on a mesh: 1 to 3 the given
// normal, tangent or binormal, 4 to 6 the axes of the parent frame, 7 to 9 the model axes. False, with the
// output untouched, for "None" (0), any other value or a null property.
bool GetMeshAlignmentDirection(OxaProperty* pMeshAlignment, OxaVec3& vecOut, const OxaVec3& vecNormal,
                               const OxaVec3& vecBinormal, const OxaVec3& vecTangent, const OxaMatrix3& matFrame);

class CGenerator : public OxaInput, public CGrovanithBaseObject
{
    public:
        static constexpr int c_nModeCount = 10;

        explicit CGenerator(CTreeModel* pTreeModel = nullptr) : m_pTreeModel(pTreeModel) {}
        // Deletes the generation modes; the template node and the instances belong to others.
        ~CGenerator() override;

        // The class identity is the template node's: its type GUID and class name; none without a template.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        bool IsPropertyVisible(OxaProperty* pProperty) override
        {
            return OxaPropertyContainer::IsPropertyVisible(pProperty);
        }
        SMessageCollector* GetMessageCollector() override { return &m_sMessageCollector; }
        // A generator has no place in space of its own.
        bool HasLocalMatrix() override { return false; }

        // The tree model that owns the generator; null means no generation information.
        CTreeModel* GetTreeModel() const { return m_pTreeModel; }
        void SetTreeModel(CTreeModel* pTreeModel) { m_pTreeModel = pTreeModel; }
        // The depth of the generator in the graph: 0 for the root's generator.
        int GetLevel() const { return m_nLevel; }
        void SetLevel(int nLevel) { m_nLevel = nLevel; }

        // The current generation mode (selected by "Generation:Mode"), or null while it has no object.
        CGenerationAlgorithm* GetCurrentMode() const;
        // Takes ownership of a mode object for mode slot n (deleting the previous one).
        void SetMode(int nMode, CGenerationAlgorithm* pMode);

        // Lists the node and gives it one force entry per force record, in order; a force acts on the node by
        // default when its record is enabled and the template is not the root type.
        void AddNode(CNode* pNode);
        // Takes the node out of the generator's lists.
        void RemoveNode(CNode* pNode);

        // Appends this generator's child placements on one parent node to the queue: the current mode's
        // placements, each numbered by its index among those this call added. uiSeedOffset is the
        // parent's seed offset, fFactor its length measure.
        void GenerateNodeInstances(uint32_t uiSeedOffset, ChildPlacementQueue& queue, CNode* pParent, bool bBatched,
                                   float fFactor);
        // Fills one node's per-node values from the generator: its seed and, with bForcesChanged or bAll,
        // its force entries' strengths and allowed flags. A hidden or culled node is left alone.
        void ComputeNodePropertyValues(CNode* pNode, bool bForcesChanged, bool bAll);
        // Computes the instances (CNode::Compute with pass 0) in an OpenMP loop with dynamic schedule and
        // then, on the calling thread, deletes the children the computation pruned. bChanged is set when a
        // node did work. Returns whether every instance was computed.
        bool ComputeNodesQuantized(bool& bChanged);
        // Whether a "Generation:Collections:" switch of the generator is on.
        bool BelongsToAnyCollection() const;

        // A new curve property with the curve defaults, inserted into this generator's list; null when the
        // generator refuses it.
        CSplineProperty* AddSplineProperty(const std::string& strName);

        CNode* m_pTemplateNode = nullptr; // null: computing for this generator is disabled
        std::vector<CNode*> m_vecNodes;   // every node instance, in generation order
        std::vector<SForceRecord> m_vecForceRecords;
        std::vector<SBaseReference> m_vecBaseReferences;
        SMessageCollector m_sMessageCollector;
        bool m_bDisabled = false;    // transient: the nodes draw no overlay and build no bones
        bool m_bNeedsCompute = true; // the nodes need computing
        bool m_bFullRefill = true;   // the nodes re-add every skin at the next buffer build
        // The nodes' geometry changed since the buffers were built; set by the node computation from many
        // threads at once.
        std::atomic<bool> m_bGeometryChanged{true};
        // The generator's messages changed; set by the node computation from many threads at once.
        std::atomic<bool> m_bMessagesChanged{false};
        bool m_bVisibilityChanged = false; // a node was hidden or shown since the buffers were built
        int32_t m_nSelectedNodes = 0;      // the number of the generator's nodes whose selected bit is set

        bool m_bHasDescendants = false; // the generator has child generators
        bool m_bHandDrawn = false;      // the nodes are drawn by hand; the generator does not generate
        bool m_bDrawsBuffers = true;    // while false the generator generates nothing
        bool m_bComputeHidden = false;  // computes its nodes even when they are hidden
        bool m_bSkipped = false;        // the generator and every generator below it are hidden
        // Pass bookkeeping: the pass the generator computes in, the pass in which it was last scheduled
        // (written by the node computation unless m_bKeepComputedPass), and whether that stays fixed.
        int32_t m_nPass = 0;
        int32_t m_nComputedPass = 0;
        bool m_bKeepComputedPass = false;
        int32_t m_nNextNodeIndex = 0;

        // The noise source of the cohesion term of this generator's curve properties; fixed at construction.
        SCohesionNoise m_sCohesionNoise = CreateGeneratorCohesionNoise();

    private:
        CTreeModel* m_pTreeModel;
        int32_t m_nLevel = 0;
        CGenerationAlgorithm* m_apModes[c_nModeCount] = {};
        int32_t m_nCurrentMode = 0;
};
