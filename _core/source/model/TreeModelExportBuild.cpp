// Preparing a computed tree for export and collision: the export geometry build (every node, batched node,
// force and collision object adds itself for each level of detail), the wind level scales the wind shaders and
// exporters scale their motion by, and the culling of overlapping collision proxies.
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/CollisionThread.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"

#include <algorithm>
#include <cmath>
#include <deque>

int32_t CTreeModel::GetAmbientOcclusionQuality() const
{
    OxaProperty* pQuality = m_pLight != nullptr ? m_pLight->FindProperty("Ambient Occlusion:Quality") : nullptr;
    return pQuality != nullptr ? pQuality->GetClampedInt() : 0;
}

void CTreeModel::BuildGeometry(CTreeGeometry& geometry)
{
    // A running collision pass may finish: its results belong in the export. Waited for in every mode, as
    // the nodes must not change while they add their geometry.
    if (m_pCollisionThread->isRunning())
        m_pCollisionThread->wait();
    if (m_bWindScalesNeeded)
        ComputeWindLevelScales();

    int nPasses = 1;
    if (geometry.ExportSettings.GameExport && geometry.ExportSettings.GroupingLod != 0)
    {
        const int nLods = m_nLodCount;
        RenderVisibilityLookup(GetAmbientOcclusionQuality());
        ComputeAmbientOcclusion();
        if (nLods > 1)
            ComputeLods(true);
        nPasses = nLods; // below 1: collision records only
    }

    std::deque<CNode*> queNodes;
    for (int nLod = 0; nLod < nPasses; ++nLod)
    {
        geometry.CurrentLod = nLod;
        if (m_pRootNode != nullptr)
            queNodes.push_back(m_pRootNode);
        while (!queNodes.empty())
        {
            CNode* pNode = queNodes.front();
            queNodes.pop_front();
            pNode->AddToGeometry(&geometry);
            for (size_t i = 0; i < pNode->GetChildObjectCount(); ++i)
                if (CNode* pChild = pNode->GetChildNode(i))
                    queNodes.push_back(pChild);
        }
        for (CGenerator* pGenerator : m_vecGenerators)
            if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
                pGenerator->m_pTemplateNode->IsBatched() && pGenerator->m_pBatchedTemplate != nullptr &&
                !pGenerator->IsHiddenOrConcealed())
                pGenerator->m_pBatchedTemplate->AddToGeometry(&geometry);
        for (CForceObject* pForce : m_vecForces)
            if (pForce != nullptr)
                pForce->AddToGeometry(geometry);
        // A later pass may stamp the same skins again: this pass's work is done before it starts.
        geometry.RunDeferredVertexWork();
    }

    for (CCollisionObject* pObject : m_vecCollisionObjects)
    {
        if (pObject == nullptr)
            continue;
        OxaVec3 vecCentre;
        OxaVec3 vecEnd;
        STreeGeometryCollision sRecord;
        bool bCapsule = false;
        pObject->GetPrimitive(vecCentre, sRecord.Radius, bCapsule, vecEnd, sRecord.UserData);
        sRecord.Type = bCapsule ? 1 : 0;
        StoreTreeGeometryVec3(sRecord.Pos1, vecCentre);
        StoreTreeGeometryVec3(sRecord.Pos2, bCapsule ? vecEnd : vecCentre);
        geometry.CollisionObjects.push_back(sRecord);
    }
}

void CTreeModel::ComputeWindLevelScales()
{
    float afLevels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float fLeafScale = 0.0f;
    OxaVec3 vecPositionSum(0.0f, 0.0f, 0.0f);
    int nTrunks = 0;
    if (m_pRootNode != nullptr)
        m_pRootNode->CollectTreeWindExtents(vecPositionSum, nTrunks, afLevels, fLeafScale);
    for (CGenerator* pGenerator : m_vecComputeOrder)
        if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
            pGenerator->m_pTemplateNode->IsBatched() && pGenerator->m_pBatchedTemplate != nullptr)
            pGenerator->m_pBatchedTemplate->GetBatchedLeafScale(fLeafScale);
    const OxaVec3 vecTrunk =
        nTrunks != 0 ? vecPositionSum * (1.0f / static_cast<float>(nTrunks)) : OxaVec3(0.0f, 0.0f, 0.0f);
    // A level without nodes scales by 1 rather than freezing its motion.
    for (float& fLevel : afLevels)
        if (fLevel == 0.0f)
            fLevel = 1.0f;
    std::copy(std::begin(afLevels), std::end(afLevels), m_afWindLevelScales);
    m_fWindLeafScale = fLeafScale;

    SWindConfig& sConfig = m_sWindConfig;
    if (sConfig.Type >= eWindTypeLegacyNone && sConfig.Type <= eWindTypeLegacyPalm)
    {
        StoreTreeGeometryVec3(sConfig.Legacy.FrondStyleBranchAnchor, vecTrunk);
        sConfig.Legacy.MaxBranchLength = afLevels[0];
        sConfig.ActiveCommon = &sConfig.Legacy.Common;
    }
    else if (sConfig.Type == eWindTypeGames)
    {
        // The games wind's bounds are those counted from the display buffers: an export of a batch run reads them.
        BuildOwedDisplayBuffers();
        std::copy(m_sStatistics[0].m_afBounds, m_sStatistics[0].m_afBounds + 3, sConfig.Games.BoundsMin);
        std::copy(m_sStatistics[0].m_afBounds + 3, m_sStatistics[0].m_afBounds + 6, sConfig.Games.BoundsMax);
        sConfig.ActiveCommon = &sConfig.Games.Common;
    }
    else if (sConfig.Type == eWindTypeVfx)
    {
        std::copy(std::begin(afLevels), std::end(afLevels), sConfig.Vfx.LevelSizes);
        sConfig.ActiveCommon = &sConfig.Vfx.Common;
    }
    m_bWindScalesNeeded = false;
}

namespace
{
// One proxy of the culling pass: its node and its culling size.
struct SProxyCullRecord
{
        CNode* m_pNode = nullptr;
        float m_fSize = 0.0f;
};
} // namespace

void CTreeModel::CullProxies()
{
    std::vector<SProxyCullRecord> vecRecords;
    for (CGenerator* pGenerator : m_vecGenerators)
    {
        if (pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr || !pGenerator->m_pTemplateNode->IsProxy())
            continue;
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr)
            {
                vecRecords.push_back({pNode, pNode->GetProxyHeight()});
                pNode->SetCulled(true);
            }
    }
    // Largest first: a larger proxy always wins against a smaller one it overlaps. Stable, so that proxies of
    // equal size keep the scene order and a repeated culling gives the same result.
    std::stable_sort(vecRecords.begin(), vecRecords.end(),
                     [](const SProxyCullRecord& a, const SProxyCullRecord& b) { return a.m_fSize > b.m_fSize; });

    const int nCount = static_cast<int>(vecRecords.size());
    g_pSysApp->BeginProgress("Culling Proxies", nCount, true);
    std::vector<CNode*> vecKept;
    bool bEnded = false;
    for (int i = 0; i < nCount && !bEnded; ++i)
    {
        CNode* pNode = vecRecords[static_cast<size_t>(i)].m_pNode;
        if (!pNode->HasValidPosition() || pNode->TestState(CNode::c_uiStateDeleted) || pNode->IsCulledByGeneration())
            continue;
        if (!g_pSysApp->StepProgress(i, FormatString("Pass %d of %d", i, nCount)))
        {
            bEnded = true;
            break;
        }
        const OxaVec3 vecPosition = pNode->GetPosition();
        const float fRadius = pNode->GetProxyRadius();
        const bool bOverlaps = std::any_of(vecKept.begin(), vecKept.end(), [&](CNode* pKept) {
            const OxaVec3 d = vecPosition - pKept->GetPosition();
            return (fRadius + pKept->GetProxyRadius()) * m_fProxyCollisionScale >
                   std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        });
        if (!bOverlaps)
            vecKept.push_back(pNode);
    }
    if (!bEnded)
        for (CNode* pNode : vecKept)
            pNode->SetCulled(false);
    g_pSysApp->EndProgress();
    m_bResetBuffers = true;
    m_bBuffersDirty = true;
    g_pSysApp->RequestRedrawAll();
}
