#pragma once
// CGeometryScriptedNode: a scripted node that also answers what the model's level-of-detail build, export
// geometry build, wind measurement and proxy culling ask of a node, and records what they hand it. Calls of
// several nodes can share one event log, so that a test sees their order.
#include "ScriptedNode.h"
#include "model/AmbientOcclusion.h"

#include <functional>
#include <string>
#include <vector>

class CGeometryScriptedNode : public CScriptedNode
{
    public:
        explicit CGeometryScriptedNode(const std::string& strLabel = std::string()) : CScriptedNode(strLabel) {}

        // One ComputeLodGeometry call with its arguments (the record's average visibility in place of it).
        struct SLodCall
        {
                int m_nLevel = 0;
                bool m_bRemoved = false;
                float m_fPosition = 0.0f;
                float m_fStartScale = 0.0f;
                float m_fEndScale = 0.0f;
                float m_fAverage = 0.0f;
                bool m_bFlag = false;
        };

        bool IsDisplayable(bool bCheckAncestors) override;
        int GetGeometryType() const override { return m_nGeometryType; }
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        float GetGeometrySize() const override { return m_fGeometrySize; }
        float GetDynamicLodWeight() const override { return m_fLodWeight; }
        void AllocateLodRecords(int nCount) override { m_vecAllocatedLods.push_back(nCount); }
        // Recorded, and logged as "<label>:lod <level>".
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;
        // Records the geometry's current level; logged as "<label>@<level>".
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        // The script when set, standing for the whole subtree (the children are not walked), else nothing.
        bool AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                               float& fLeafScale) override;
        // Raises the scale to m_fBatchedLeafScale.
        void GetBatchedLeafScale(float& fLeafScale) const override;
        float GetProxyHeight() const override { return m_fProxyHeight; }
        float GetProxyRadius() const override { return m_fProxyRadius; }

        bool m_bDisplayable = true;
        int m_nGeometryType = 4;
        std::vector<CSkin*> m_vecLodSkins; // handed out by SetupLods
        float m_fGeometrySize = 0.0f;
        float m_fLodWeight = 1.0f;
        float m_fBatchedLeafScale = 0.0f;
        float m_fProxyHeight = 0.0f;
        float m_fProxyRadius = 0.0f;
        std::function<void(CGeometryScriptedNode&, OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                           float& fLeafScale)>
            m_fnCollectWindExtents;

        std::vector<int> m_vecAllocatedLods;
        std::vector<SLodCall> m_vecLodCalls;
        std::vector<int> m_vecGeometryLods;
        std::vector<std::string>* m_pEventLog = nullptr; // shared with other nodes; not owned
};
