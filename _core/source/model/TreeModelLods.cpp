// Levels of detail: which nodes of a computed tree disappear at which level and how much the surviving leaves
// grow to make up for the lost ones. Nodes are ranked by size, their type's importance setting and how open the
// space around them is (the levels-of-detail visibility lookup); the nodes build each level's geometry
// themselves.
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/CollisionThread.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>

namespace
{
// The groups the nodes are sorted into, by the geometry type code they report.
enum ELodGroup : int
{
    eLodBranches = 0,
    eLodDecorations = 1,
    eLodLeaves = 2,
    eLodFronds = 3,
    eLodNone = 4,
    eLodLegacy = 5, // leaf and spine nodes of older generators: no level-of-detail geometry
    eLodSubDBranches = 6,
    eLodStitches = 7,
    eLodOtherMeshes = 8,
    eLodGroupCount = 9
};

// One grouped node, kept for the duration of one build.
struct SLodRecord
{
        CNode* m_pNode = nullptr;
        int m_nLevel = 0; // the level of the node's generator
        SVisibilityInfo m_sInfo;
        float m_fScore = 0.0f;
};

using LodGroup = std::vector<SLodRecord>;

// The curve's keep share squared, times the group size, truncated.
int LodKeepCount(const OxaBezierSpline& curve, float t, size_t nCount)
{
    const float fShare = curve.Evaluate(nullptr, t);
    return static_cast<int>(fShare * fShare * static_cast<float>(nCount));
}

// Position k of n levels along the level range: 0 for the full tree, 1 for the last level.
float LodLevelPosition(int k, int n)
{
    return std::clamp(static_cast<float>(k) / static_cast<float>(n - 1), 0.0f, 1.0f);
}

// ((size + visibility) / 2) x the node type's importance setting.
float LodBaseScore(const SLodRecord& sRecord)
{
    return (sRecord.m_pNode->GetGeometrySize() + sRecord.m_sInfo.m_fAverage) * 0.5f *
           sRecord.m_pNode->GetDynamicLodWeight();
}

// Nodes without visibility samples (a negative average) cannot be ranked: leaves and fronds drop them.
void LodDropUnsampled(LodGroup& group)
{
    group.erase(std::remove_if(group.begin(), group.end(),
                               [](const SLodRecord& sRecord) { return sRecord.m_sInfo.m_fAverage < 0.0f; }),
                group.end());
}

// The geometry of one level for every node of the group on generator level g; removed for ranks at or past
// nKeep (nKeep < 0: nothing removed). Parents come before their children because levels run upwards.
void LodComputeGroupLevel(const LodGroup& group, int g, int k, float t, int nKeep, bool bFlag)
{
    static const SVisibilityInfo s_sEmpty;
    for (size_t nRank = 0; nRank < group.size(); ++nRank)
        if (group[nRank].m_nLevel == g)
            group[nRank].m_pNode->ComputeLodGeometry(k, nKeep >= 0 && static_cast<int>(nRank) >= nKeep, t, 0.0f,
                                                     0.0f, s_sEmpty, bFlag);
}
} // namespace

void CTreeModel::ComputeLods(bool bForce)
{
    const int n = m_nLodCount;
    // The views ask every frame; the work is done once per change, and only once a lower level is shown.
    if ((m_fLodPosition <= 0.0f && !bForce) || !m_bLodDirty || !m_bLodEnabled || n < 2)
        return;
    g_pSysApp->MakeOpenGLCurrent();
    m_bLodDirty = false;
    m_bLightmapPackPending = true;
    if (!m_bLodComputedOnce)
    {
        RenderVisibilityLookup(0);
        m_bLodComputedOnce = true;
    }

    LodGroup aGroups[eLodGroupCount];
    bool bLegacy = false;
    int nDeepest = 0;       // L: the deepest generator level of a shown node
    int nDeepestBranch = 0; // Lb: the same among branch nodes
    for (CGenerator* pGenerator : m_vecComputeOrder)
    {
        if (pGenerator == nullptr)
            continue;
        const int nLevel = pGenerator->GetLevel();
        for (CNode* pNode : pGenerator->m_vecNodes)
        {
            if (pNode == nullptr)
                continue;
            pNode->AllocateLodRecords(n);
            if (!pNode->IsDisplayable(true))
                continue;
            const int nType = pNode->GetGeometryType();
            if (nType == eLodLegacy)
                bLegacy = true;
            else if (nType >= 0 && nType < eLodGroupCount && nType != eLodNone)
            {
                SLodRecord sRecord;
                sRecord.m_pNode = pNode;
                sRecord.m_nLevel = nLevel;
                aGroups[nType].push_back(sRecord);
            }
            nDeepest = std::max(nDeepest, nLevel);
            if (nType == eLodBranches)
                nDeepestBranch = std::max(nDeepestBranch, nLevel);
        }
    }
    if (bLegacy)
        g_pSysApp->Print("<error>This model contains legacy generators that do not support LOD generation.  Please "
                         "consider upgrading these generators.\n");

    // Ranking: the vertices of each node's skins sample the visibility lookup.
    std::vector<CSkin*> vecSkins;
    for (int nGroup : {eLodBranches, eLodDecorations, eLodLeaves, eLodFronds})
        for (SLodRecord& sRecord : aGroups[nGroup])
        {
            vecSkins.clear();
            sRecord.m_pNode->SetupLods(vecSkins);
            ComputeVisibilityInfo(sRecord.m_sInfo, vecSkins);
        }
    for (int nGroup : {eLodBranches, eLodDecorations})
        for (SLodRecord& sRecord : aGroups[nGroup])
            sRecord.m_fScore = LodBaseScore(sRecord);
    LodDropUnsampled(aGroups[eLodFronds]);
    for (SLodRecord& sRecord : aGroups[eLodFronds])
        sRecord.m_fScore = LodBaseScore(sRecord);
    LodDropUnsampled(aGroups[eLodLeaves]);
    const float fJumble = m_sLodSettings.m_fLeafJumble;
    unsigned uiCursor = RandomTableStart(static_cast<unsigned>(m_sLodSettings.m_nLeafSeed));
    float fLowest = 0.0f;
    float fHighest = 0.0f;
    for (size_t i = 0; i < aGroups[eLodLeaves].size(); ++i)
    {
        SLodRecord& sRecord = aGroups[eLodLeaves][i];
        const float fSpread = (1.0f - fJumble * 0.5f) + fJumble * RandomTableDraw(uiCursor);
        sRecord.m_fScore = LodBaseScore(sRecord) * fSpread;
        fLowest = i == 0 ? sRecord.m_fScore : std::min(fLowest, sRecord.m_fScore);
        fHighest = i == 0 ? sRecord.m_fScore : std::max(fHighest, sRecord.m_fScore);
    }
    // Stable, so that nodes of equal score keep the compute order and repeated builds agree.
    for (int nGroup : {eLodBranches, eLodDecorations, eLodLeaves, eLodFronds})
        std::stable_sort(aGroups[nGroup].begin(), aGroups[nGroup].end(),
                         [](const SLodRecord& a, const SLodRecord& b) { return a.m_fScore > b.m_fScore; });

    for (int k = 0; k < n && nDeepestBranch >= 1; ++k)
        for (int g = 1; g <= nDeepestBranch; ++g)
            LodComputeGroupLevel(aGroups[eLodSubDBranches], g, k, LodLevelPosition(k, n), -1, true);

    for (int k = 0; k < n; ++k)
    {
        const float t = LodLevelPosition(k, n);
        const int nKeepBranches = LodKeepCount(m_sLodSettings.m_cBranchCurve, t, aGroups[eLodBranches].size());
        const int nKeepDecorations =
            LodKeepCount(m_sLodSettings.m_cDecorationCurve, t, aGroups[eLodDecorations].size());
        const int nKeepFronds = LodKeepCount(m_sLodSettings.m_cFrondCurve, t, aGroups[eLodFronds].size());
        for (int g = 1; g <= nDeepest; ++g)
        {
            LodComputeGroupLevel(aGroups[eLodOtherMeshes], g, k, t, -1, true);
            LodComputeGroupLevel(aGroups[eLodStitches], g, k, t, -1, true);
            LodComputeGroupLevel(aGroups[eLodBranches], g, k, t, nKeepBranches, true);
            LodComputeGroupLevel(aGroups[eLodDecorations], g, k, t, nKeepDecorations, true);
            LodComputeGroupLevel(aGroups[eLodFronds], g, k, t, nKeepFronds, true);
        }
    }

    // Leaves: a leaf that survives to the last level grows from its own size at level 0 to G x c(s) times it
    // there, s being its importance among the leaves; the growth is spread over each level's span.
    const LodGroup& leaves = aGroups[eLodLeaves];
    std::vector<int> vecKeepLeaves(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        vecKeepLeaves[static_cast<size_t>(k)] =
            LodKeepCount(m_sLodSettings.m_cLeafCurve, static_cast<float>(k) / static_cast<float>(n - 1), leaves.size());
    const float fGrow = m_sLodSettings.m_fLeafGrowScale;
    for (size_t m = 0; m < leaves.size(); ++m)
    {
        const int nRank = static_cast<int>(m);
        float fGrowth = 0.0f; // a: the scale reached at the last level, minus 1
        const bool bSurvives = nRank < vecKeepLeaves.back();
        if (bSurvives && fHighest > fLowest)
        {
            const float s = std::clamp((leaves[m].m_fScore - fLowest) / (fHighest - fLowest), 0.0f, 1.0f);
            fGrowth = fGrow * m_sLodSettings.m_cLeafGrowCurve.Evaluate(nullptr, s) - 1.0f;
        }
        else if (bSurvives)
            fGrowth = fGrow - 1.0f;
        for (int k = 0; k < n; ++k)
        {
            const float t = static_cast<float>(k) / static_cast<float>(n - 1);
            const float tNext = k < n - 1 ? static_cast<float>(k + 1) / static_cast<float>(n - 1) : 1.0f;
            const float fStart = bSurvives ? 1.0f + t * fGrowth : 1.0f;
            const float fEnd = bSurvives ? 1.0f + tNext * fGrowth : 1.0f;
            leaves[m].m_pNode->ComputeLodGeometry(k, nRank >= vecKeepLeaves[static_cast<size_t>(k)], t, fStart, fEnd,
                                                  leaves[m].m_sInfo, true);
        }
    }

    // Stitches follow their parents again once the leaves are done.
    if (!aGroups[eLodStitches].empty())
        for (int k = 0; k < n && nDeepestBranch >= 1; ++k)
            for (int g = 1; g <= nDeepestBranch; ++g)
                LodComputeGroupLevel(aGroups[eLodStitches], g, k, LodLevelPosition(k, n), -1, false);

    g_pSysApp->MakeViewContextCurrent();
    for (CGenerator* pGenerator : m_vecComputeOrder)
        if (pGenerator != nullptr)
            pGenerator->m_bGeometryChanged = true;
    for (CForceObject* pForce : m_vecForces)
    {
        if (pForce == nullptr || pForce->m_nLodCount == n)
            continue;
        pForce->m_nLodCount = n;
        if (pForce->GetKind() == CForceObject::eForceGeometry)
        {
            pForce->m_bReloadDisplayModels = true;
            pForce->m_bRebuildMeshLods = true;
        }
    }
    for (size_t i = 0; i < m_vecForces.size(); ++i)
        g_pSysApp->RequestRedrawAll();
    const int nGenerators = static_cast<int>(m_vecGenerators.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nGenerators; ++i)
        if (CGenerator* pGenerator = m_vecGenerators[static_cast<size_t>(i)])
            MergeMessages(&pGenerator->m_sMessageCollector);
    g_pSysApp->RefreshMessagesDialog();
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->InvalidateGeneration(false, false);
    for (CGenerator* pGenerator : m_vecGenerators)
        if (pGenerator != nullptr)
            pGenerator->ResetVertexBuffers(n);
    for (int k = 0; k < n; ++k)
        CreateVertexBuffers(k, true);
    // The new buffers of every level take the occlusion of the model's current grid.
    ComputeAmbientOcclusion();
    m_bLightmapPackPending = true;
}

namespace
{
// A "Dynamic LOD" value of the root generator: a curve's main value, or the plain value.
float RootLodValue(OxaProperty* pProperty, float fMissing)
{
    if (pProperty == nullptr)
        return fMissing;
    if (pProperty->IsSplineProperty())
        return static_cast<CSplineProperty*>(pProperty)->m_fValue;
    return static_cast<float>(pProperty->GetFloat());
}

int RootLodInteger(OxaProperty* pProperty, int nMissing)
{
    if (pProperty == nullptr)
        return nMissing;
    if (pProperty->IsSplineProperty())
        return static_cast<int>(static_cast<CSplineProperty*>(pProperty)->m_fValue);
    return pProperty->GetClampedInt();
}

// The property's profile curve (made when missing), or the flat curve at 1 for a property that has none.
void CopyRootLodCurve(OxaProperty* pProperty, OxaBezierSpline& curve)
{
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
    {
        curve.SetPreset(1);
        return;
    }
    auto* pCurve = static_cast<CSplineProperty*>(pProperty);
    pCurve->AllocateProfileSpline();
    curve = *pCurve->GetProfileSpline();
}
} // namespace

void CTreeModel::UpdateLodSettings()
{
    CGenerator* pRoot = m_pRootNode != nullptr ? FindRootGenerator() : nullptr;
    if (pRoot == nullptr)
        return;
    // The collision pass reads the level count and the nodes' level records: the pass stopped here, or one that
    // will run (shade pruning or a collision quality), is owed again. Without either, no pass ever clears the
    // mark, and the growth pass and the ambient occlusion, which wait for it, would wait for ever.
    const bool bCollisionRuns = m_pCollisionThread->isRunning() || m_bShadePruning || m_eCollisionQuality != 0;
    StopCollisionThread();
    m_bCollisionPending = m_bCollisionPending || bCollisionRuns;
    const int32_t nPreviousCount = m_nLodCount;
    m_nLodCount = RootLodInteger(pRoot->FindProperty("Dynamic LOD:Number"), 1);
    CopyRootLodCurve(pRoot->FindProperty("Dynamic LOD:Branches"), m_sLodSettings.m_cBranchCurve);
    CopyRootLodCurve(pRoot->FindProperty("Dynamic LOD:Decorations"), m_sLodSettings.m_cDecorationCurve);
    CopyRootLodCurve(pRoot->FindProperty("Dynamic LOD:Leaves"), m_sLodSettings.m_cLeafCurve);
    CopyRootLodCurve(pRoot->FindProperty("Dynamic LOD:Fronds"), m_sLodSettings.m_cFrondCurve);
    OxaProperty* pGrow = pRoot->FindProperty("Dynamic LOD:Leaf Settings:Grow scale");
    CopyRootLodCurve(pGrow, m_sLodSettings.m_cLeafGrowCurve);
    m_sLodSettings.m_fLeafGrowScale = RootLodValue(pGrow, 2.0f);
    m_bLodEnabled = RootLodInteger(pRoot->FindProperty("Dynamic LOD:Enabled"), 0) != 0;
    m_sLodSettings.m_nLeafSeed = RootLodInteger(pRoot->FindProperty("Dynamic LOD:Leaf Settings:Seed"), 0);
    m_sLodSettings.m_fLeafJumble = RootLodValue(pRoot->FindProperty("Dynamic LOD:Leaf Settings:Jumble"), 0.0f);
    if (!m_bLodEnabled)
        m_nLodCount = 1;
    if (m_nLodCount != nPreviousCount)
    {
        g_pSysApp->MakeViewContextCurrent();
        ResetBuffersForDisplay();
    }
    m_bCollisionPending = m_bCollisionPending || bCollisionRuns;
    g_pSysApp->RequestRedrawAll();
}
