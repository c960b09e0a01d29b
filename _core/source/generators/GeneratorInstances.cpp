// Node-instance generation of CGenerator: the child placements of one parent node, and the time-sliced
// computation of the generator's instances.
#include "forces/ForceObject.h"
#include "forces/Projector.h"
#include "generators/ChildPlacement.h"
#include "generators/GenerationAlgorithm.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SearchExpression.h"
#include "oxacommon/SplineProperty.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <omp.h>

namespace
{
double GeneratorSteadyClockMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

CGenerator::WallClock g_pfnGeneratorWallClock = &GeneratorSteadyClockMs;

// Message numbers of node generation.
constexpr int32_t c_nMessageBaseParentInvalid = 109;
constexpr int32_t c_nMessageReferencePassTooEarly = 110;

// Styles of "Generation:Shared:Extend parent".
enum EExtendParentStyle
{
    eExtendNone = 0,
    eExtendAny,
    eExtendSplit1,
    eExtendSplit2,
    eExtendSkinny,
    eExtendFat,
    eExtendBreaksOnly,
    eExtendBottom,
    eExtendNoBreaks
};

bool IsExtendParentEndUsed(int nStyle, int nEnd, int nEndCount, bool bSkinny, bool bBreak)
{
    switch (nStyle)
    {
    case eExtendAny:
        return true;
    case eExtendSplit1:
        return nEnd == 0 || nEndCount == 1;
    case eExtendSplit2:
        return nEnd == 1;
    case eExtendSkinny:
        return bSkinny;
    case eExtendFat:
        return !bSkinny;
    case eExtendBreaksOnly:
        return bBreak;
    case eExtendNoBreaks:
        return !bBreak;
    default:
        return false;
    }
}

// The node computation reads the properties of this generator and of the generators below it, possibly on
// worker threads, where a read never runs a change pass: every pending change pass runs here, on the calling
// thread, before the first node is computed.
void ApplyPendingGeneratorChanges(CGenerator& generator, CTreeModel* pModel)
{
    if (generator.IsDirty())
        generator.RunChangePass();
    if (pModel == nullptr)
        return;
    for (size_t i = 0; i < pModel->m_vecGenerators.size(); ++i)
        if (CGenerator* pGenerator = pModel->m_vecGenerators[i]; pGenerator != nullptr && pGenerator->IsDirty())
            pGenerator->RunChangePass();
}

// A name filter of a base-reference generator: the compiled search expression must match the name; one that
// does not compile matches nothing.
bool MatchesGeneratorFilter(const std::string& strFilter, const std::string& strName)
{
    return CompileSearchExpression(QString::fromStdString(strFilter), false).Matches(QString::fromStdString(strName));
}
} // namespace

CGenerator::WallClock CGenerator::SetWallClock(WallClock pfnClock)
{
    const WallClock pfnPrevious = g_pfnGeneratorWallClock;
    g_pfnGeneratorWallClock = pfnClock != nullptr ? pfnClock : &GeneratorSteadyClockMs;
    return pfnPrevious;
}

double CGenerator::GetWallClockMs()
{
    return g_pfnGeneratorWallClock();
}

int32_t CGenerator::GetClickPlaceMode() const
{
    if (m_pTemplateNode == nullptr || !m_pTemplateNode->SupportsClickPlacement())
        return -2;
    return m_pClickPlace != nullptr ? m_pClickPlace->GetClampedInt() : -2;
}

void CGenerator::GenerateNodeInstances(uint32_t uiSeedOffset, ChildPlacementQueue& queue, CNode* pParent, bool bBatched,
                                       float fFactor)
{
    if (m_pGenerationSeed == nullptr || pParent == nullptr)
        return;
    const unsigned uiStart = RandomTableStart(static_cast<uint32_t>(m_pGenerationSeed->GetClampedInt()) + uiSeedOffset);
    unsigned uiCursor = uiStart;
    if (m_bHandDrawn || !m_bDrawsBuffers)
        return;
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatched() && !bBatched)
        return;

    float fFirst = 0.0f;
    float fLast = 1.0f;
    const size_t nStart = queue.size();
    const bool bSkips = m_pTemplateNode != nullptr && m_pTemplateNode->SkipsGeneration();
    const bool bBase = m_pTemplateNode != nullptr && m_pTemplateNode->IsBaseType();
    const bool bParentAnchors = pParent->IsMeshBased();
    // The placements of many parents are made at once: the shared flag is written only when it changes.
    if (m_bAnchorsInUse != bParentAnchors)
        m_bAnchorsInUse = bParentAnchors;

    // The source of the placements: the first that applies.
    if (bParentAnchors)
    {
        unsigned uiRangeCursor = uiStart;
        if (m_pFirst != nullptr)
            fFirst = EvaluatePropertyForNode(pParent, m_pFirst, &uiRangeCursor, 0.0f);
        if (m_pLast != nullptr)
            fLast = EvaluatePropertyForNode(pParent, m_pLast, &uiRangeCursor, 0.0f);
        pParent->PlaceOnMesh(queue, this, uiSeedOffset, m_pAnchorsProperty ? m_pAnchorsProperty->GetClampedInt() : 0,
                             fFirst, fLast);
    }
    else if (bBase)
        AppendBasePlacements(queue, pParent);
    else if (!bSkips)
    {
        if (CGenerationAlgorithm* pMode = GetCurrentMode())
            pMode->ComputePlacements(uiSeedOffset, queue, pParent, &fFirst, &fLast, fFactor);
        pParent->AddClickedPlacements(queue, this, GetClickPlaceMode(), fFirst, fLast);
    }

    if (!bSkips)
    {
        // Knockout: the resolution profile raises the culled share of every record.
        const float fResolution =
            m_pTreeModel != nullptr ? std::clamp(m_pTreeModel->m_fResolution, 0.0f, 1.0f) : 0.0f;
        const float r = m_pResolution != nullptr ? m_pResolution->EvaluateProfile(fResolution) : 0.0f;
        for (size_t i = nStart; i < queue.size(); ++i)
        {
            SChildPlacement& sRecord = queue[i];
            const float k = m_pKnockout != nullptr
                                ? EvaluatePropertyAtParentPosition(pParent, m_pKnockout, nullptr,
                                                                   sRecord.m_fRangePosition, sRecord.m_fAngle, 20.0f)
                                : 0.0f;
            if (RandomTableDraw(uiCursor) < k + r)
                sRecord.m_ucFlags |= SChildPlacement::c_ucCulled;
        }
    }

    CullByContainers(queue, nStart, pParent);

    const bool bExtendParentType =
        !bSkips || (m_pTemplateNode != nullptr && m_pTemplateNode->UsesExtendParent()) || bBase;
    if (bExtendParentType)
    {
        if (!bParentAnchors)
            AppendExtendParentPlacements(queue, pParent, uiCursor);
    }
    else
    {
        // A type that skips generation gets one child at its fixed position.
        SChildPlacement sRecord;
        sRecord.m_pGenerator = this;
        sRecord.m_fPosition = m_pTemplateNode->GetFixedPosition();
        sRecord.m_fRangePosition = sRecord.m_fPosition;
        sRecord.m_fSizeScalar = m_pSizeScalar != nullptr
                                    ? EvaluatePropertyAtParentPosition(pParent, m_pSizeScalar, nullptr,
                                                                       sRecord.m_fPosition, 0.0f, 22.0f)
                                    : 1.0f;
        sRecord.m_nKind = -1;
        sRecord.m_fPriority = RandomTableDraw(uiCursor);
        queue.push_back(sRecord);
    }

    // The clip window around the generator's range.
    bool bWindow = false;
    float fLow = 0.0f;
    float fHigh = 1.0f;
    if (m_pClip != nullptr && m_pClip->IsEnabled())
    {
        const float c = EvaluatePropertyAtParentPosition(pParent, m_pClip, nullptr, pParent->GetAbsoluteStartPercent(),
                                                         0.0f, 26.0f);
        fLow = std::max(0.0f, fFirst - c);
        fHigh = std::min(1.0f, fLast + c);
        bWindow = true;
    }

    // With the optimal seed style every parent with the same seed offset gets the same final draws.
    if (m_pSeedStyle != nullptr && m_pSeedStyle->GetClampedInt() == 1)
        uiCursor = uiStart;
    const bool bBaseParent = pParent->IsBaseType();
    for (size_t i = nStart; i < queue.size(); ++i)
    {
        SChildPlacement& sRecord = queue[i];
        sRecord.m_nIndex = static_cast<int32_t>(i - nStart);
        sRecord.m_uiChildSeed = static_cast<uint32_t>(static_cast<int32_t>(RandomTableDraw(uiCursor) * 2147483648.0));
        if (m_pRotation != nullptr)
            sRecord.m_fAngle += EvaluatePropertyAtParentPosition(pParent, m_pRotation, &uiCursor,
                                                                 sRecord.m_fRangePosition, sRecord.m_fAngle, 23.0f);
        if (m_pPosition != nullptr)
            sRecord.m_fPosition += EvaluatePropertyAtParentPosition(pParent, m_pPosition, &uiCursor,
                                                                    sRecord.m_fRangePosition, sRecord.m_fAngle, 24.0f);
        if (bWindow && !sRecord.HasFlag(SChildPlacement::c_ucEndPlacement) &&
            (sRecord.m_fPosition < fLow || sRecord.m_fPosition > fHigh))
            sRecord.m_ucFlags |= SChildPlacement::c_ucCulled;
        if (bBatched && bBaseParent)
        {
            sRecord.m_fPosition = pParent->GetAbsoluteStartPercent();
            sRecord.m_fRangePosition = 0.0f;
        }
    }
}

void CGenerator::CullByContainers(ChildPlacementQueue& queue, size_t nStart, CNode* pParent) const
{
    if (!m_bUseIncludeContainers && !m_bUseExcludeContainers)
        return;
    for (size_t i = nStart; i < queue.size(); ++i)
    {
        SChildPlacement& sRecord = queue[i];
        if (sRecord.HasFlag(SChildPlacement::c_ucCulled))
            continue;
        OxaVec3 vecPos(0.0f, 0.0f, 0.0f);
        OxaMatrix3 matFrame;
        OxaMatrix3 matAttach;
        float fDistance = 0.0f;
        float fRadius = 0.0f;
        const bool bFrame = pParent->EvaluateFrame(sRecord.m_nAnchorIndex, vecPos, matFrame, matAttach, fDistance,
                                                   sRecord.m_fPosition, sRecord.m_fAngle, fRadius, nullptr,
                                                   static_cast<uint32_t>(i - nStart), const_cast<CGenerator*>(this), 0);
        if (m_bUseIncludeContainers)
        {
            sRecord.m_ucFlags |= SChildPlacement::c_ucCulled;
            if (bFrame && std::any_of(m_vecIncludeContainers.begin(), m_vecIncludeContainers.end(),
                                      [&](CForceObject* pContainer) {
                                          return pContainer != nullptr && pContainer->IsInside(vecPos);
                                      }))
                sRecord.m_ucFlags &= static_cast<uint8_t>(~SChildPlacement::c_ucCulled);
        }
        if (m_bUseExcludeContainers && !sRecord.HasFlag(SChildPlacement::c_ucCulled) &&
            std::any_of(m_vecExcludeContainers.begin(), m_vecExcludeContainers.end(),
                        [&](CForceObject* pContainer) { return pContainer != nullptr && pContainer->IsInside(vecPos); }))
            sRecord.m_ucFlags |= SChildPlacement::c_ucCulled;
    }
}

void CGenerator::AppendExtendParentPlacements(ChildPlacementQueue& queue, CNode* pParent, unsigned& uiCursor)
{
    const int nStyle = m_pExtendParent != nullptr ? m_pExtendParent->GetClampedInt() : eExtendNone;
    if (nStyle == eExtendNone)
        return;
    const int nEnds = pParent->GetExtensionEndCount();
    auto sizeAt = [&](float x) {
        return m_pSizeScalar != nullptr ? EvaluatePropertyAtParentPosition(pParent, m_pSizeScalar, nullptr, x, 0.0f, 22.0f)
                                        : 1.0f;
    };
    OxaVec3 vecPoint(0.0f, 0.0f, 0.0f);
    OxaVec3 vecAxis(0.0f, 0.0f, 0.0f);
    bool bSkinny = false;
    bool bBreak = false;
    if (nStyle == eExtendBottom)
    {
        if (nEnds > 0 && pParent->GetExtensionEnd(0, vecPoint, vecAxis, bSkinny, bBreak) && vecAxis.Length() > 0.0f)
        {
            SChildPlacement sRecord;
            sRecord.m_pGenerator = this;
            sRecord.m_fSizeScalar = sizeAt(0.0f);
            sRecord.m_nKind = -5;
            sRecord.m_ucFlags = SChildPlacement::c_ucEndPlacement;
            sRecord.m_fPriority = RandomTableDraw(uiCursor);
            queue.push_back(sRecord);
        }
        return;
    }
    const bool bAvoidsBreaks = m_pTemplateNode != nullptr && m_pTemplateNode->AvoidsBreaks();
    for (int i = 0; i < nEnds; ++i)
    {
        bSkinny = false;
        bBreak = false;
        vecAxis = OxaVec3(0.0f, 0.0f, 0.0f);
        if (!pParent->GetExtensionEnd(i, vecPoint, vecAxis, bSkinny, bBreak))
            continue;
        if (!IsExtendParentEndUsed(nStyle, i, nEnds, bSkinny, bBreak) || !(vecAxis.Length() > 0.0f) ||
            (bBreak && bAvoidsBreaks))
            continue;
        const float fCount =
            m_pExtendParentCount != nullptr
                ? EvaluatePropertyAtParentPosition(pParent, m_pExtendParentCount, nullptr, 1.0f, 0.0f, 22.0f)
                : 0.0f;
        const int nCount = CheckedFloatToInt(fCount, 0, CGenerationAlgorithm::c_nMaxChildrenPerParent);
        for (int j = 0; j < nCount; ++j)
        {
            SChildPlacement sRecord;
            sRecord.m_pGenerator = this;
            sRecord.m_fPosition = 1.0f;
            sRecord.m_fRangePosition = 1.0f;
            sRecord.m_fAngle = static_cast<float>(j) / static_cast<float>(nCount);
            sRecord.m_fSizeScalar = sizeAt(1.0f);
            sRecord.m_ucFlags = SChildPlacement::c_ucEndPlacement;
            if (nCount != 1)
                sRecord.m_ucFlags |= SChildPlacement::c_ucSiblingExtensions;
            sRecord.m_nGroup = static_cast<int16_t>(i);
            sRecord.m_fPriority = RandomTableDraw(uiCursor);
            queue.push_back(sRecord);
        }
    }
}

void CGenerator::AppendBasePlacements(ChildPlacementQueue& queue, CNode* pParent)
{
    m_vecBaseReferences.clear();
    if (!pParent->IsRootType())
    {
        ReportMessage(&m_sMessageCollector, c_nMessageBaseParentInvalid, this);
        return;
    }
    if (m_pTreeModel == nullptr)
        return;
    auto appendPlacement = [&](int32_t nReference, float fPosition, uint8_t ucFlags) {
        SChildPlacement sRecord;
        sRecord.m_pGenerator = this;
        sRecord.m_fPosition = fPosition;
        sRecord.m_ucFlags = ucFlags;
        sRecord.m_nPlacementListIndex = nReference;
        unsigned uiSizeCursor = RandomTableStart(static_cast<uint32_t>(m_pGenerationSeed->GetClampedInt()) +
                                                 static_cast<uint32_t>(nReference));
        unsigned uiSinkCursor = uiSizeCursor;
        if (m_pSizeScalar != nullptr)
            sRecord.m_fSizeScalar =
                EvaluatePropertyAtParentPosition(pParent, m_pSizeScalar, &uiSizeCursor, 0.0f, 0.0f, 22.0f);
        if (m_pSink != nullptr)
            sRecord.m_fSink = EvaluatePropertyAtParentPosition(pParent, m_pSink, &uiSinkCursor, 0.0f, 0.0f, 25.0f);
        queue.push_back(sRecord);
    };
    // The projectors that feed this generator, in model order: one record per ray, empty when the ray hit no
    // target. The rays follow the projector's shape pattern.
    for (CProjector* pProjector : m_pTreeModel->m_vecProjectors)
    {
        if (pProjector == nullptr || pProjector->IsDisabled() || !pProjector->FeedsBaseGenerator(*this))
            continue;
        pProjector->PrepareCast(*this);
        // The projector's pattern in world space, walked from this generator's seed.
        std::vector<SProjectorRay> vecRays;
        unsigned uiRayCursor = RandomTableStart(static_cast<uint32_t>(pProjector->m_nLastCastSeed));
        if (pProjector->BuildRays(vecRays, uiRayCursor, true))
            g_pSysApp->Print("<warning>Projector '%s' asks for more than %d rays; the count was capped.\n",
                             pProjector->GetName().c_str(), CProjector::c_nMaxRays);
        pProjector->CastRays(vecRays);
        for (const SProjectorRay& sRay : vecRays)
        {
            SBaseReference sReference;
            if (sRay.m_nGeneratorIndex >= 0 && sRay.m_nGeneratorIndex < pProjector->m_nTargetCount)
            {
                sReference.m_vecPoint = sRay.m_vecHitPoint;
                sReference.m_vecNormal = sRay.m_vecAttribute0;
                sReference.m_vecBinormal = sRay.m_vecAttribute1;
                sReference.m_vecTangent = sRay.m_vecAttribute2;
                sReference.m_vecRayDirection = sRay.m_vecHitDirection;
                sReference.m_vecFaceNormal = sRay.m_vecHitNormal;
                sReference.m_pHitNode = sRay.m_pHitNode;
                sReference.m_ucValid = sRay.m_bHit ? 1 : 0;
            }
            m_vecBaseReferences.push_back(sReference);
            appendPlacement(static_cast<int32_t>(m_vecBaseReferences.size() - 1), 0.0f,
                            SChildPlacement::c_ucPlacementListIndex);
        }
    }
    for (CGenerator* pReference : m_pTreeModel->m_vecGenerators)
    {
        if (pReference == nullptr || pReference->m_pTemplateNode == nullptr ||
            !pReference->m_pTemplateNode->IsBaseRefType())
            continue;
        if (OxaProperty* pFilter = pReference->FindProperty("Settings:Base filter"))
        {
            const std::string strFilter = pFilter->GetString();
            if (!strFilter.empty() && !MatchesGeneratorFilter(strFilter, GetName()))
                continue;
        }
        if (!pReference->m_bComputed)
        {
            ReportMessage(&pReference->m_sMessageCollector, c_nMessageReferencePassTooEarly, pReference);
            continue;
        }
        const int32_t nFirstRecord = static_cast<int32_t>(m_vecBaseReferences.size());
        int32_t k = 0;
        for (CNode* pInstance : pReference->m_vecNodes)
        {
            if (pInstance == nullptr)
                continue;
            SBaseReference sReference;
            sReference.m_pHitNode = pInstance->GetParentNode();
            sReference.m_pSourceNode = pInstance;
            sReference.m_ucValid = (sReference.m_pHitNode != nullptr && sReference.m_pHitNode->IsPlacedInValidHierarchy() &&
                                    pInstance->IsPlacedInValidHierarchy())
                                       ? 1
                                       : 0;
            sReference.m_ucHasOwnOrientation = 1;
            m_vecBaseReferences.push_back(sReference);
            uint8_t ucFlags = SChildPlacement::c_ucPlacementListIndex;
            if (pInstance->TestState(CNode::c_uiStateEndPlacement))
                ucFlags |= SChildPlacement::c_ucEndPlacement;
            appendPlacement(nFirstRecord + k, pInstance->GetClampedStartPercent(), ucFlags);
            ++k;
        }
    }
}

bool CGenerator::BeginComputePass(bool bForced)
{
    m_nNextNodeIndex = 0;
    // A capped child count is reported once per computation.
    for (CGenerationAlgorithm* pMode : m_apModes)
        if (pMode != nullptr)
            pMode->ResetCountCappedReport();
    if (!bForced && !m_bNeedsCompute && !m_bGeometryChanged)
    {
        bool bAnyVisible = false;
        bool bDirty = false;
        constexpr uint32_t c_uiDirty = CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty |
                                       CNode::c_uiStateChildrenDirty | CNode::c_uiStateDependentDirty;
        for (CNode* pNode : m_vecVisibleNodes)
            if (pNode != nullptr)
            {
                bAnyVisible = true;
                if (pNode->TestState(c_uiDirty))
                {
                    bDirty = true;
                    break;
                }
            }
        if (!m_vecVisibleNodes.empty() && bAnyVisible && !bDirty)
        {
            m_bComputed = true;
            m_bComputeDone = true;
            return m_bReset;
        }
    }
    m_bReset = true;
    m_bBuffersReset = true;
    m_bGeometryChanged = true;
    m_bStarted = false;
    m_bComputeDone = false;
    m_fProgress = 0.0f;
    m_bFullRefill = true;
    if (g_pSysApp->GetEditMode() != 0)
    {
        ClearMessages();
        m_bGeometryChanged = true;
        InvalidateVisibleNodes();
    }
    return true;
}

bool CGenerator::IsTimeSliceExceeded(double dReferenceMs, double dStepStartMs, bool bStyleOne, bool bMouseHeld) const
{
    const double dNow = GetWallClockMs();
    if (!bStyleOne)
        return dNow - dReferenceMs > 300.0;
    if (m_pTreeModel != nullptr && m_pTreeModel->m_bUnlimitedSlice)
        return false;
    double dLimit = 300.0;
    if (bMouseHeld)
        dLimit = 30.0;
    else if (m_pTreeModel != nullptr && m_pTreeModel->m_bLongSlice)
        dLimit = 1000.0;
    return dNow - dStepStartMs > dLimit;
}

bool CGenerator::ComputeNodesQuantized(bool& bChanged)
{
    return ComputeNodesQuantized(bChanged, GetWallClockMs(), m_pTreeModel != nullptr && m_pTreeModel->m_eComputeStyle == 1);
}

bool CGenerator::ComputeNodesQuantized(bool& bChanged, double dReferenceMs, bool bStyleOne)
{
    if (m_bStarted && m_bComputeDone)
        return true;
    m_bReset = false;
    m_bComputed = false;
    m_bAnyWorkDone = false;
    if (m_bSkipped)
    {
        m_dComputeEndMs = GetWallClockMs();
        m_fElapsedComputeMs = 0.0f;
        return true;
    }
    // The nodes read m_bHasDescendants, and a placement may look the descendants up again: the flags are
    // settled here, before any worker starts, so that no worker writes one while another reads it.
    if (m_pTreeModel != nullptr)
    {
        std::vector<CGenerator*> vecDescendants;
        m_pTreeModel->GetDescendantGenerators(this, vecDescendants);
    }
    ApplyPendingGeneratorChanges(*this, m_pTreeModel);
    const double dStepStart = GetWallClockMs();
    const bool bMouseHeld = bStyleOne && (g_pSysApp->MouseAction(0) || g_pSysApp->MouseAction(1));
    if (!m_bStarted)
    {
        m_dComputeStartMs = dStepStart;
        CNode* pFirst = nullptr;
        for (CNode* pNode : m_vecNodes)
            if (pNode != nullptr)
            {
                pFirst = pNode;
                break;
            }
        CNode* pFirstParent = pFirst != nullptr ? pFirst->GetParentNode() : nullptr;
        m_bSerial = (m_pTemplateNode != nullptr && m_pTemplateNode->RequiresSerialGeneration()) ||
                    (pFirstParent != nullptr && pFirstParent->RequiresSerialChildGeneration());
        if (!m_bSerial && m_pTreeModel != nullptr)
            for (const SForceRecord& sRecord : m_vecForceRecords)
                if (sRecord.m_bEnabled && std::find(m_pTreeModel->m_vecActingForces.begin(),
                                                    m_pTreeModel->m_vecActingForces.end(),
                                                    sRecord.m_pForce) != m_pTreeModel->m_vecActingForces.end())
                    m_bSerial = true;
        m_nThreadCount = std::max(1, omp_get_max_threads());
        m_bFewInstances = !m_bSerial && static_cast<size_t>(m_nThreadCount / 4) >= m_vecNodes.size();
        if (!m_bSerial && !m_bFewInstances)
        {
            m_vecThreadWork.assign(static_cast<size_t>(m_nThreadCount), 0);
            m_vecThreadBounds.assign(static_cast<size_t>(m_nThreadCount), OxaBox());
        }
        m_bStarted = true;
        m_nNextNodeIndex = 0;
    }

    OxaBox boxModel = m_pTreeModel != nullptr ? m_pTreeModel->GetBoundingBox() : OxaBox();
    auto mergeNodeBounds = [&](const CNode* pNode) {
        const OxaBox& box = pNode->GetBoundingBox();
        if (box.IsValid())
            boxModel.ExpandToInclude(box);
    };
    auto stampElapsed = [&]() {
        m_fElapsedComputeMs = static_cast<float>(GetWallClockMs() - m_dComputeStartMs);
    };
    auto storeBounds = [&]() {
        if (m_pTreeModel != nullptr)
            m_pTreeModel->SetBoundingBox(boxModel);
    };
    // Past the tree's budget no more geometry is computed: the nodes left stay as they are.
    auto budgetExceeded = [this]() { return m_pTreeModel != nullptr && m_pTreeModel->m_cComputeBudget.IsExceeded(); };
    // Children pruned inside the node computation are deleted on the calling thread.
    auto deletePruned = [&]() {
        if (m_pTreeModel != nullptr)
            m_pTreeModel->DeletePrunedNodes();
    };

    // Forces that take their geometry from generators see every node that changed; always on this thread,
    // since adding to a force's ray-tracing scene is not safe from the workers.
    auto handToActingForces = [&](CNode* pNode) {
        if (m_pTreeModel != nullptr)
            for (CForceObject* pForce : m_pTreeModel->m_vecActingForces)
                pForce->AddNodeGeometry(pNode);
    };

    if (m_bSerial)
    {
        std::vector<CNode*> vecSorted = m_vecNodes;
        std::stable_sort(vecSorted.begin(), vecSorted.end(), [](const CNode* a, const CNode* b) {
            if (a == nullptr || b == nullptr)
                return a != nullptr && b == nullptr;
            return a->m_uiSeedId < b->m_uiSeedId;
        });
        while (!vecSorted.empty() && vecSorted.back() == nullptr)
            vecSorted.pop_back();
        const int nCount = static_cast<int>(vecSorted.size());
        for (int i = std::max(0, m_nNextNodeIndex); i < nCount; ++i)
        {
            CNode* pNode = vecSorted[static_cast<size_t>(i)];
            if (budgetExceeded())
                break;
            const bool bWork = pNode->Compute(0);
            m_bAnyWorkDone = m_bAnyWorkDone || bWork;
            mergeNodeBounds(pNode);
            if (bWork)
                handToActingForces(pNode);
            if (bWork && IsTimeSliceExceeded(dReferenceMs, dStepStart, bStyleOne, bMouseHeld))
            {
                m_bGeometryChanged = true;
                m_nNextNodeIndex = i + 1;
                m_fProgress = static_cast<float>(i) / static_cast<float>(nCount);
                bChanged = true;
                stampElapsed();
                storeBounds();
                deletePruned();
                return false;
            }
        }
    }
    else if (m_bFewInstances)
    {
        const int nCount = static_cast<int>(m_vecNodes.size());
        for (int i = std::max(0, m_nNextNodeIndex); i < nCount; ++i)
        {
            CNode* pNode = m_vecNodes[static_cast<size_t>(i)];
            if (budgetExceeded())
                break;
            if (pNode == nullptr)
                continue;
            // A node with nothing to redo still bounds the tree, as in the other two ways through the nodes:
            // the model's box was emptied when the computation began.
            const bool bWork = pNode->Compute(0);
            mergeNodeBounds(pNode);
            if (!bWork)
                continue;
            m_bAnyWorkDone = true;
            m_bGeometryChanged = true;
            handToActingForces(pNode);
            if (IsTimeSliceExceeded(dReferenceMs, dStepStart, bStyleOne, bMouseHeld) && i < nCount - 1)
            {
                m_nNextNodeIndex = i;
                m_fProgress = static_cast<float>(i) / static_cast<float>(nCount - 1);
                bChanged = true;
                stampElapsed();
                m_bBatchedRecompute = true;
                storeBounds();
                deletePruned();
                return false;
            }
        }
    }
    else
    {
        // All the generator's remaining nodes in one parallel loop, taken one at a time by whichever thread
        // is free: the nodes of a generator are independent, and their cost differs widely (a node with many
        // children or a long spine next to a bare one), so fixed chunks would leave threads waiting at every
        // chunk's end. Everything that must happen in node order (handing nodes to forces) or on this thread
        // follows the loop; the bounds are merged per thread (a union, the same in any order).
        const int nCount = static_cast<int>(m_vecNodes.size());
        const int nThreads = m_nThreadCount;
        const int nStart = std::clamp(m_nNextNodeIndex, 0, nCount);
        if (nStart < nCount)
        {
            // The lowest index passed over after a cancel: every node below it was computed (an iteration begun
            // before the cancel runs to its end), so the next step resumes there.
            std::atomic<int32_t> nLowest{nCount};
            std::atomic<int32_t> nCancel{0};
            // Whether an iteration was passed over after the cancel: the generator then resumes later.
            std::atomic<int32_t> nSkipped{0};
            std::vector<char> vecWorked(static_cast<size_t>(nCount - nStart), 0);
            auto lowerTo = [&nLowest](int32_t i) {
                int32_t nCurrent = nLowest.load();
                while (i < nCurrent && !nLowest.compare_exchange_weak(nCurrent, i))
                {
                }
            };
#pragma omp parallel for schedule(dynamic, 1) num_threads(nThreads)
            for (int i = nStart; i < nCount; ++i)
            {
                if (nCancel.load(std::memory_order_relaxed) != 0)
                {
                    nSkipped.store(1);
                    lowerTo(i);
                    continue;
                }
                CNode* pNode = m_vecNodes[static_cast<size_t>(i)];
                if (pNode == nullptr || budgetExceeded())
                    continue;
                const bool bWork = pNode->Compute(0);
                const size_t nThread = static_cast<size_t>(omp_get_thread_num()) % m_vecThreadWork.size();
                if (bWork)
                {
                    m_vecThreadWork[nThread] = 1;
                    vecWorked[static_cast<size_t>(i - nStart)] = 1;
                }
                const OxaBox& box = pNode->GetBoundingBox();
                if (box.IsValid())
                    m_vecThreadBounds[nThread].ExpandToInclude(box);
                if (bWork && IsTimeSliceExceeded(dReferenceMs, dStepStart, bStyleOne, bMouseHeld))
                    nCancel.exchange(1);
            }
            for (int i = nStart; i < nCount; ++i)
                if (vecWorked[static_cast<size_t>(i - nStart)] != 0)
                    handToActingForces(m_vecNodes[static_cast<size_t>(i)]);
            for (size_t t = 0; t < m_vecThreadWork.size(); ++t)
            {
                if (m_vecThreadWork[t] != 0)
                {
                    m_bAnyWorkDone = true;
                    bChanged = true;
                }
                m_vecThreadWork[t] = 0;
                if (m_vecThreadBounds[t].IsValid())
                    boxModel.ExpandToInclude(m_vecThreadBounds[t]);
                m_vecThreadBounds[t].SetEmpty();
            }
            if (m_bAnyWorkDone)
                m_bGeometryChanged = true;
            // After a cancel the step ends and the next one resumes at the lowest index passed over; the generator
            // is finished only when every iteration computed its node.
            const bool bResume = nCancel.load() != 0 && nSkipped.load() != 0;
            m_nNextNodeIndex = nSkipped.load() != 0 ? nLowest.load() : nCount;
            m_fProgress = nCount > 0 ? static_cast<float>(m_nNextNodeIndex) / static_cast<float>(nCount) : 0.0f;
            if (bResume)
            {
                stampElapsed();
                storeBounds();
                deletePruned();
                return false;
            }
        }
    }

    storeBounds();
    CompleteComputePass(bChanged);
    deletePruned();
    return true;
}

void CGenerator::CompleteComputePass(bool& bChanged)
{
    m_dComputeEndMs = GetWallClockMs();
    m_fElapsedComputeMs = static_cast<float>(m_dComputeEndMs - m_dComputeStartMs);
    m_bBatchedRecompute = true;
    bChanged = bChanged || m_bAnyWorkDone;
    m_bComputeDone = true;
    m_bNeedsCompute = false;
    m_bComputed = true;
    if (m_pTemplateNode == nullptr || !m_pTemplateNode->IsBaseRefType() || m_pTreeModel == nullptr ||
        m_pTreeModel->m_pRootNode == nullptr)
        return;
    // The base generators of later passes read the new references: they start their pass again.
    CNode* pRoot = m_pTreeModel->m_pRootNode;
    for (CGenerator* pBase : m_pTreeModel->m_vecGenerators)
    {
        if (pBase == nullptr || pBase->m_pTemplateNode == nullptr || !pBase->m_pTemplateNode->IsBaseType() ||
            pBase->m_nPass <= m_pTreeModel->m_nCurrentPass)
            continue;
        pBase->InvalidateNodes(true);
        std::vector<CGenerator*> vecReset{pBase};
        m_pTreeModel->GetDescendantGenerators(pBase, vecReset);
        for (CGenerator* pGenerator : vecReset)
        {
            pGenerator->m_nNextNodeIndex = 0;
            pGenerator->m_bReset = true;
            pGenerator->m_bBuffersReset = true;
            pGenerator->m_bGeometryChanged = true;
            pGenerator->m_bStarted = false;
            pGenerator->m_bComputeDone = false;
            pGenerator->m_fProgress = 0.0f;
            pGenerator->m_bFullRefill = true;
        }
        pRoot->RemoveExpandedGenerator(pBase);
    }
}

void ResolveGeneratorGuids(CTreeModel& model, std::vector<SGuid>& vecGuids, std::vector<CGenerator*>& vecOut)
{
    std::vector<SGuid> vecMissing;
    for (const SGuid& guid : vecGuids)
    {
        auto it = std::find_if(model.m_vecGenerators.begin(), model.m_vecGenerators.end(),
                               [&](CGenerator* pGenerator) { return pGenerator != nullptr && pGenerator->GetGuid() == guid; });
        if (it != model.m_vecGenerators.end())
            vecOut.push_back(*it);
        else
            vecMissing.push_back(guid);
    }
    for (const SGuid& guid : vecMissing)
        vecGuids.erase(std::remove(vecGuids.begin(), vecGuids.end(), guid), vecGuids.end());
}
