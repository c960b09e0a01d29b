/*
 * Turns one generator's settings into node data: the current mode queues child placements, and
 * property values become seeds and force strengths on the nodes. Force records and a node's force
 * entries are parallel lists matched only by position, so AddNode copies the records in order and
 * ComputeNodePropertyValues walks both with one index. ComputeNodesQuantized runs the listed nodes
 * on several threads and keeps shared bookkeeping and deletion on the calling thread.
 */
#include "Generator.h"

#include "ChildPlacement.h"
#include "GenerationAlgorithm.h"
#include "Node.h"
#include "OxaProperty.h"
#include "SplineProperty.h"
#include "TreeModel.h"

#include <algorithm>
#include <omp.h>

CGenerator::~CGenerator()
{
    for (CGenerationAlgorithm*& pMode : m_apModes)
    {
        delete pMode;
        pMode = nullptr;
    }
}

SGuid CGenerator::GetClassGuid() const
{
    return m_pTemplateNode ? m_pTemplateNode->GetTypeGuid() : SGuid();
}

std::string CGenerator::GetClassName() const
{
    return m_pTemplateNode ? m_pTemplateNode->GetClassName() : std::string();
}

CSplineProperty* CGenerator::AddSplineProperty(const std::string& strName)
{
    return CSplineProperty::CreateInContainer(*this, strName);
}

void CGenerator::AddNode(CNode* pNode)
{
    m_vecNodes.push_back(pNode);
    // Under a root-type template a node still gets an entry per record, only switched off, so
    // positions keep matching the record list.
    const bool bRoot = m_pTemplateNode && m_pTemplateNode->IsRootType();
    for (const SForceRecord& sRecord : m_vecForceRecords)
        pNode->AddForceEntry(sRecord.m_pForce, sRecord.m_bEnabled && !bRoot);
}

void CGenerator::RemoveNode(CNode* pNode)
{
    // Only the listing ends here; the node is not deleted. The others keep their order, and a node
    // that is not listed still marks the geometry as changed.
    const auto it = std::find(m_vecNodes.begin(), m_vecNodes.end(), pNode);
    if (it != m_vecNodes.end())
        m_vecNodes.erase(it);
    m_bGeometryChanged = true;
}

CGenerationAlgorithm* CGenerator::GetCurrentMode() const
{
    // An index outside the slots and an empty slot both give null, so callers need a single test.
    return m_nCurrentMode >= 0 && m_nCurrentMode < c_nModeCount ? m_apModes[m_nCurrentMode] : nullptr;
}

void CGenerator::SetMode(int nMode, CGenerationAlgorithm* pMode)
{
    // Ownership passes with the call even when the slot number is refused, so the object is
    // deleted here instead of leaking.
    if (nMode < 0 || nMode >= c_nModeCount)
    {
        delete pMode;
        return;
    }
    delete m_apModes[nMode];
    m_apModes[nMode] = pMode;
}

bool GetMeshAlignmentDirection(OxaProperty* pMeshAlignment, OxaVec3& vecOut, const OxaVec3& vecNormal,
                               const OxaVec3& vecBinormal, const OxaVec3& vecTangent, const OxaMatrix3& matFrame)
{
    if (pMeshAlignment == nullptr)
        return false;
    // The values do not follow the parameter order: 2 picks the tangent, which is passed last, and
    // 3 the binormal.
    switch (pMeshAlignment->GetClampedInt())
    {
    case 1:
        vecOut = vecNormal;
        return true;
    case 2:
        vecOut = vecTangent;
        return true;
    case 3:
        vecOut = vecBinormal;
        return true;
    case 4:
        vecOut = TransformByMatrix3x3(OxaVec3::AxisX, matFrame);
        return true;
    case 5:
        vecOut = TransformByMatrix3x3(OxaVec3::AxisY, matFrame);
        return true;
    case 6:
        vecOut = TransformByMatrix3x3(OxaVec3::AxisZ, matFrame);
        return true;
    case 7:
        vecOut = OxaVec3::AxisX;
        return true;
    case 8:
        vecOut = OxaVec3::AxisY;
        return true;
    case 9:
        vecOut = OxaVec3::AxisZ;
        return true;
    default:
        return false;
    }
}

void CGenerator::GenerateNodeInstances(uint32_t uiSeedOffset, ChildPlacementQueue& queue, CNode* pParent, bool bBatched,
                                       float fFactor)
{
    if (FindProperty("Random Seeds:Generation") == nullptr || m_bHandDrawn || !m_bDrawsBuffers)
        return;
    // The test works one way: a batched template is generated only in a batched call, while other
    // templates pass in either kind.
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatched() && !bBatched)
        return;
    float fFirst = 0.0f;
    float fLast = 1.0f;
    const size_t nStart = queue.size();
    // Base nodes take their placements from projector hits, which this generator does not cast yet.
    if (m_pTemplateNode == nullptr || (!m_pTemplateNode->IsBaseType() && !m_pTemplateNode->SkipsGeneration()))
        if (CGenerationAlgorithm* pMode = GetCurrentMode())
            pMode->ComputePlacements(uiSeedOffset, queue, pParent, &fFirst, &fLast, fFactor);
    // The queue may already hold other placements, so numbering restarts at this call's first one:
    // with 5 queued before and 3 added, positions 5 to 7 get 0 to 2.
    for (size_t i = nStart; i < queue.size(); ++i)
        queue[i].m_nIndex = static_cast<int32_t>(i - nStart);
}

void CGenerator::ComputeNodePropertyValues(CNode* pNode, bool bForcesChanged, bool bAll)
{
    if (pNode == nullptr || pNode->IsHiddenOrConcealed())
        return;
    const uint32_t uiLineage = NodeLineageId(pNode);
    // The product wraps as unsigned and the remainder keeps seeds in 0 to 9998: lineage 7 with
    // seed 2000 gives 14000 % 9999 = 4001.
    if (OxaProperty* pSeed = FindProperty("Random Seeds:Generation"))
        pNode->m_uiSeed = (uiLineage * static_cast<uint32_t>(pSeed->GetClampedInt())) % 9999u;
    if (!bForcesChanged && !bAll)
        return;

    OxaProperty* pAllow = FindProperty("Forces:Allow forces");
    const bool bAllow = (pAllow == nullptr || pAllow->GetClampedBool()) &&
                        !(m_pTemplateNode != nullptr && m_pTemplateNode->IsRootType());
    OxaProperty* pForceSeed = FindProperty("Random Seeds:Forces");
    // One cursor is passed by address through all evaluations below, so record order is part of
    // the result. A missing seed property counts as 0.
    unsigned uiCursor =
        (uiLineage * static_cast<uint32_t>(pForceSeed != nullptr ? pForceSeed->GetClampedInt() : 0)) % 9999u;
    for (size_t j = 0; j < m_vecForceRecords.size() && j < pNode->m_aForces.size(); ++j)
    {
        CSplineProperty* pStrength = m_vecForceRecords[j].m_pStrength;
        SNodeForce& sEntry = pNode->m_aForces[j];
        // The node's entry keeps its earlier values, and the index still advances, so later pairs
        // stay aligned.
        if (pStrength == nullptr)
            continue;
        sEntry.fStrength = pStrength->EvaluateWithVariance(&uiCursor, &m_sCohesionNoise, 1.0f, 0.0f, 0.0f, 0.0f);
        sEntry.pCurve = pStrength->GetProfileSpline();
        sEntry.bAllowed = pStrength->HasOption(CSplineProperty::eOptionEnabled) && bAllow;
    }
}

bool CGenerator::ComputeNodesQuantized(bool& bChanged)
{
    const int nCount = static_cast<int>(m_vecNodes.size());
    // A start index left over from a longer list is cut to the count: 12 with 5 nodes gives 5, and
    // the loop runs no iteration.
    const int nFirst = std::clamp(m_nNextNodeIndex, 0, nCount);
    bool bAnyWork = false;
    // The nodes read m_bHasDescendants, and a placement may look the descendants up again: the flags are
    // settled here, before the workers start, so that no worker writes one while another reads it.
    if (m_pTreeModel != nullptr)
    {
        std::vector<CGenerator*> vecDescendants;
        m_pTreeModel->GetDescendantGenerators(this, vecDescendants);
    }
#pragma omp parallel for schedule(dynamic, 1) reduction(|| : bAnyWork)
    for (int i = nFirst; i < nCount; ++i)
        if (CNode* pNode = m_vecNodes[i])
            bAnyWork = pNode->Compute(0) || bAnyWork;
    // The caller's flag is only raised, never cleared, so one variable can gather the result of
    // several generators.
    if (bAnyWork)
    {
        m_bGeometryChanged = true;
        bChanged = true;
    }
    m_nNextNodeIndex = 0;
    m_bNeedsCompute = false;
    // Children pruned by the loop are deleted here, on the calling thread.
    if (m_pTreeModel != nullptr)
        m_pTreeModel->DeletePrunedNodes();
    return true;
}

bool CGenerator::BelongsToAnyCollection() const
{
    const int nCount = GetPropertyCount();
    for (int i = 0; i < nCount; ++i)
    {
        OxaProperty* pProperty = GetProperty(i);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (pProperty != nullptr && pProperty->GetName().rfind("Generation:Collections:", 0) == 0 &&
            pProperty->GetClampedBool())
            return true;
    }
    return false;
}
