#pragma once
// CScriptedNode: a node type for tests. It answers every operation like the
// node base unless a test scripts an answer for this node, so that compute,
// placement and hierarchy code can be driven node by node. The type's property
// template is whatever the test declares before the first BuildPropertyTemplate
// (ResetTemplate forgets it again). Constructions and destructions are logged
// by label.
#include "generators/ChildPlacement.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CScriptedNode : public TNodeType<CScriptedNode, 32, 8, 8>
{
    public:
        explicit CScriptedNode(const std::string& strLabel = std::string());
        // Up to 32 property records, 8 seeds and an auxiliary block of 8 integers.
        ~CScriptedNode() override;

        // The template the next BuildPropertyTemplate builds: seed names, records and
        // the order entries the builder writes (so that a test can declare an
        // inconsistent template).
        static void DeclareTemplate(const std::vector<std::string>& vecSeedNames,
                                    const std::vector<SPropertyRecord>& vecRecords, const std::vector<int>& vecOrder);
        // Empties the built template and the declaration.
        static void ResetTemplate();
        // Every construction ("+label") and destruction ("-label") of a scripted
        // node, in order.
        static std::vector<std::string>& GetLifeLog();

        // The node-type pattern's change handler.
        void PropertiesChanged() override;
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BuildPropertyTemplate() override;
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;

        // Scriptable answers; an empty script keeps the node base's answer.
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        // Logged as "ComputeGrowth" and "ComputeSubD"; the node base's answers after the log.
        void ComputeGrowth() override;
        void ComputeSubD() override;
        void BuildBones(SBone* pParentBone, bool bFlag, float fValue) override;
        // Counts its calls in m_nLengthCalls.
        float GetLength() const override;
        float GetEffectiveSizeScalar() const override;
        float GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const override;
        bool IsWelded() const override;
        bool IsValidPosition() const override;
        int GetSeedingVersion() const override;
        float GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const override;
        bool IsRootType() const override;
        bool IsBranchType() const override;
        bool CanBeStitched() const override;
        CNode* GetSurfaceNode() override;
        bool SkipsGeneration() const override;
        bool IsPlacementHelper() const override;
        bool ModifiesParentGeometry() const override;
        int GetGeometryGroupCount() const override;
        CSkin* GetLodGeometry(int nGroup, int nLod) override;
        bool IsSubDSkin() const override;
        bool IsSubDCageSource() const override;
        bool HasCollisionGeometry() const override;
        bool HasOwnSurface() const override;
        int GetAlignmentMode() const override;
        bool SkipsAnchorPlacement() const override;
        OxaVec3 GetAnchorPoint() const override;
        bool UnifiesChildOrientations() const override;
        bool AttachesToSubD() const override;
        bool FindAttachment(OxaVec3& vecPos, OxaMatrix3& matFrame, float& fDistance, uint32_t uiSiblingIndex,
                            CGenerator* pGenerator, float fStart, float fAngle) override;
        int GetSeedBlockPosition() const override;
        std::string GetSeedDisplayName(int nSeed) const override;
        bool IsBaseRefType() const override;
        float GetAlignmentStrength() const override;
        bool IsBaseType() const override;
        bool IsStitchType() const override;
        bool GetExtensionShapeStyle() const override;
        int GetExtensionEndCount() const override;
        bool GetExtensionEnd(int nIndex, OxaVec3& vecPoint, OxaVec3& vecAxis, bool& bSkinny, bool& bBreak) const override;
        void GetBifurcationInfo(int& nForks, float& fPosition) const override;
        void GetSpineSegment(std::vector<std::pair<float, float>>& vecBends) const override;
        // Answers m_vecBifurcationPoints and records the arguments of the last call in m_sBifurcationQuery.
        void FindBifurcationPoints(std::vector<std::pair<float, float>>& vecPoints, bool bUsePreEditSpine,
                                   float fThreshold, float fFraction, float fHalfSpacing,
                                   float fLocality) const override;
        bool IsMeshBased() const override;
        void PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset, int nAnchorChoice,
                         float fFirst, float fLast) override;
        void AddClickedPlacements(ChildPlacementQueue& queue, CGenerator* pGenerator, int nMode, float fFirst,
                                  float fLast) override;

        // What a parent tells a branch child: its radius at the attachment, its colour, a ray cast onto its
        // surface, its ring lists and its start radius.
        float GetAttachmentWidth(uint32_t uiSiblingIndex, float& fSecond, float fPosition) const override;
        OxaVec3 GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                       float fPosition) const override;
        bool RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                           SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                           float fMaxDistance) override;
        bool RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                 OxaMatrix3& matFrame) override;
        void GetLodSkinRecords(int nSide, int nLod, const std::vector<SFrameVertex>*& pRings, CSkin*& pSkin,
                               CSkin*& pBlendSkin, bool& bMainSide, bool& bBroken, bool bForward) override;
        float GetSkinStartRadius() const override;

        // The node's own edit of its child count (the "num_children" edit).
        void SetNumChildrenEdit(float fOffset);
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;

        std::string m_strLabel;
        // The compute phases run on this node, in order ("ComputePlacement",
        // "ComputeGeometry").
        std::vector<std::string> m_vecCalls;

        std::function<bool(CScriptedNode&)> m_fnComputePlacement;
        std::function<void(CScriptedNode&)> m_fnComputeGeometry;
        // Adds the node's bones below pParentBone and returns the bone its children hang from; without a script
        // the node base's walk (no bones of its own).
        std::function<SBone*(CScriptedNode&, SBone* pParentBone)> m_fnBuildBones;
        // Without a script the frame is the node's own position and frame, valid with
        // a valid position.
        std::function<bool(CScriptedNode&, int nAnchorIndex, float fStartPercent, float fAngle, OxaVec3& vecPos,
                           OxaMatrix3& matFrame)>
            m_fnEvaluateFrame;
        // The parent's radius a scripted frame answers at the asked place; without it the radius is not written.
        std::function<float(float fStartPercent)> m_fnAttachRadius;
        std::function<float(const CScriptedNode&)> m_fnLength;
        mutable std::atomic<int> m_nLengthCalls{0};
        std::function<float(const CScriptedNode&)> m_fnEffectiveSizeScalar;
        // The longest node the type makes for the generator (asked of a generator's template).
        std::function<float(const CScriptedNode&)> m_fnGenerationScale;
        std::function<bool(const CScriptedNode&)> m_fnIsWelded;
        std::function<bool(const CScriptedNode&)> m_fnIsValidPosition;
        std::function<int(const CScriptedNode&)> m_fnSeedingVersion;
        std::function<float(const CScriptedNode&)> m_fnGenerationWeight;
        std::function<bool(const CScriptedNode&)> m_fnIsRootType;
        std::function<bool(const CScriptedNode&)> m_fnIsBranchType;
        std::function<bool(const CScriptedNode&)> m_fnCanBeStitched;
        std::function<CNode*(CScriptedNode&)> m_fnSurfaceNode;
        std::function<bool(const CScriptedNode&)> m_fnSkipsGeneration;
        std::function<bool(const CScriptedNode&)> m_fnIsPlacementHelper;
        std::function<bool(const CScriptedNode&)> m_fnModifiesParentGeometry;
        std::function<int(const CScriptedNode&)> m_fnGeometryGroupCount;
        std::function<OxaVec3(const CScriptedNode&)> m_fnAnchorPoint;
        std::function<CSkin*(CScriptedNode&, int nGroup, int nLod)> m_fnLodGeometry;
        // Without a script a subdivision parent finds no attachment.
        std::function<bool(CScriptedNode&, float fStart, float fAngle, OxaVec3& vecPos, OxaMatrix3& matFrame)>
            m_fnFindAttachment;
        // Plain scripted answers (the node base's until set).
        bool m_bIsSubDSkin = false;
        bool m_bIsSubDCageSource = false;
        bool m_bHasCollisionGeometry = false;
        bool m_bHasOwnSurface = false;
        bool m_bSkipsAnchorPlacement = false;
        bool m_bUnifiesChildOrientations = false;
        bool m_bAttachesToSubD = false;
        int m_nAlignmentMode = 1;
        int m_nSeedBlockPosition = 0;                  // where a generator puts its "Random Seeds" block
        std::vector<std::string> m_vecSeedDisplayNames; // per seed; empty or missing: none
        bool m_bIsBaseRefType = false;
        float m_fAlignmentStrength = 1.0f;
        bool m_bIsBaseType = false;
        bool m_bIsStitchType = false;
        bool m_bExtensionShapeStyle = false; // a stitch that shapes what extends it
        // The ends at which "Extend parent" children attach: frame length, skinny side, break.
        struct SExtensionEnd
        {
                float m_fLength = 1.0f;
                bool m_bSkinny = false;
                bool m_bBreak = false;
        };
        std::vector<SExtensionEnd> m_vecExtensionEnds;
        // Splits of the node: fork count and the position where the forks start (the node base's: none).
        int m_nForks = 1;
        float m_fForkPosition = 1.0f;
        // Spine bends: (position along the spine, bend angle in degrees); empty without a spine.
        std::vector<std::pair<float, float>> m_vecSpineBends;
        // Bifurcation points: (position along the node, angle around it in turns), and the last query's
        // arguments with a count of calls.
        std::vector<std::pair<float, float>> m_vecBifurcationPoints;
        struct SBifurcationQuery
        {
                bool m_bUsePreEditSpine = false;
                float m_fThreshold = 0.0f;
                float m_fFraction = 0.0f;
                float m_fHalfSpacing = 0.0f;
                float m_fLocality = 0.0f;
        };
        mutable std::mutex m_mutexBifurcationQuery; // parents are asked from several threads
        mutable SBifurcationQuery m_sBifurcationQuery;
        mutable int m_nBifurcationQueries = 0;
        // Anchors: with m_bIsMeshBased the node places its children at its anchors, one placement per entry of
        // m_vecAnchorPlacements (the generator filled in). The last call's anchor choice is kept.
        bool m_bIsMeshBased = false;
        std::vector<SChildPlacement> m_vecAnchorPlacements;
        int m_nLastAnchorChoice = -1;
        // Click-placed children: appended after the mode's placements with the click fields valid (0x20).
        std::vector<SChildPlacement> m_vecClickedPlacements;
        std::vector<CSkin*> m_vecBufferSkins; // appended by CollectVertexBufferSkins at every level

        // Collision: plain answers, the records the node writes and the collision calls it receives.
        bool TakesPartInCollision() const override { return m_bTakesPartInCollision; }
        bool IsBatched() const override { return m_bIsBatched; }
        bool IsCullable() const override { return m_bIsCullable; }
        bool IsProxy() const override { return m_bIsProxy; }
        // Restores (logged), runs m_fnCollisionRestore and appends m_vecCollisionRecords to the group of
        // m_vecCollisionKey.
        void RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore) override;
        // Logged; appends m_vecBranchRecords, then asks the children.
        void CollectCollisionObjects(std::vector<SBranchCollisionRecord>& vecRecords) override;
        // Logged, then the node base's.
        void CollisionUpdate() override;
        void MarkCollided() override;
        void SetCulled(bool bCulled) override;
        void ResetCollisionSpread() override;
        bool m_bTakesPartInCollision = false;
        bool m_bIsBatched = false;
        bool m_bIsCullable = false;
        bool m_bIsProxy = false;
        OxaVec3 m_vecCollisionKey;
        int m_nCollisionKind = 0;
        std::vector<SCollisionRecord> m_vecCollisionRecords;
        std::vector<SBranchCollisionRecord> m_vecBranchRecords;
        std::function<void(CScriptedNode&)> m_fnCollisionRestore;
        // "Restore", "CollectCollisionObjects", "MarkCollided", "CollisionUpdate", "SetCulled(0|1)",
        // "ResetCollisionSpread", in order.
        std::vector<std::string> m_vecCollisionCalls;

        // Answers to branch children (the node base's until set). The ray script answers both surface ray
        // queries with the hit point; the last call's limit of RayCastAttach is kept.
        std::function<float(const CScriptedNode&, float fPosition)> m_fnAttachmentWidth;
        std::function<OxaVec3(const CScriptedNode&, int nAnchorIndex, bool bEndPlacement, float fPosition)>
            m_fnVertexColor;
        std::function<bool(const CScriptedNode&, const OxaVec3& vecOrigin, const OxaVec3& vecDirection,
                           OxaVec3& vecHit)>
            m_fnRayCast;
        float m_fLastRayMaxDistance = -1.0f;
        // Ring lists by side (-1 the main list, 0 and 1 the sides of a split, -5 the root spine), all of level
        // 0, with their skin; a side without an entry has none.
        std::map<int, std::vector<SFrameVertex>> m_mapRingLists;
        CSkin m_cRingSkin;
        float m_fSkinStartRadius = 0.0f;

        // Subdivision contributor: the control polygons, the skins of groups 0 and 1, the wind data and level
        // the node hands its cage (the node base's answers until set), and its fault mark.
        std::vector<SCagePolygon>* GetSubDMesh() override;
        CSkin* GetSubDSkin(int nGroup) override;
        void GetOwnWindData(float* pWindData) const override;
        int GetWindLevel() const override;
        void MarkSubDDirty() override;
        bool IsSubDDirty() const override { return m_bSubDDirty; }
        std::function<std::vector<SCagePolygon>*(CScriptedNode&)> m_fnSubDMesh;
        CSkin* m_apSubDSkins[2] = {};
        std::function<void(const CScriptedNode&, float* pWindData)> m_fnOwnWindData;
        std::function<int(const CScriptedNode&)> m_fnWindLevel;
        bool m_bSubDDirty = false;

        // Wind a branch child starts from: with m_bHasSpineGeometry the node counts as carrying wind levels,
        // and the script (when set) answers the wind data and level at the child's attachment.
        bool HasSpineGeometry() const override { return m_bHasSpineGeometry; }
        void GetWindData(float* pWindData, int nAnchorIndex, int nChildIndex, int& nLevels, bool bFlag,
                         float fPosition) const override;
        bool m_bHasSpineGeometry = false;
        std::function<int(const CScriptedNode&, float* pWindData)> m_fnWindData;

        // Growth as a growing parent shows it to its children: its growth state (the node base's "not growing"
        // until set), the time at which it reaches a length (the node base's -1, never, until set) and its grown
        // frame at a position (the node base's answer until set).
        bool GetGrowthInfo(SGrowthState& sState) const override;
        float GetGrowthDelay(float fLength) const override;
        bool EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& vecExtra,
                                 float fPosition, float fRoll) override;
        std::function<bool(const CScriptedNode&, SGrowthState& sState)> m_fnGrowthInfo;
        std::function<float(const CScriptedNode&, float fLength)> m_fnGrowthDelay;
        std::function<bool(CScriptedNode&, int nAnchorIndex, float fPosition, OxaVec3& vecPoint,
                           OxaMatrix3& matFrame)>
            m_fnEvaluateGrowthFrame;

        // The value slots, for tests that read them directly.
        using TNodeType::m_aValues;
};
