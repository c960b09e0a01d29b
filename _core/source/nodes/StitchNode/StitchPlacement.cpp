// Placement of a stitch on its parent's surface: the outline of 32 rays around the stitch point, the radii and
// status colour from it, the blend region with its two spines and three planes, and the style's completion.
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchSteal.h"

#include "forces/RayCast.h"
#include "generators/Generator.h"
#include "oxacommon/MessageCollector.h"

#include <omp.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int32_t c_nMessageBakeParent = 49;
constexpr int32_t c_nMessageInvalidHere = 70;
constexpr int32_t c_nMessageLoopFailed = 74;
constexpr int32_t c_nMessageParentNotMesh = 106;
constexpr float c_fOutlineTurn = 6.2831855f;
constexpr float c_fStubShare = 0.05f;
// The most steps the trace of the spine rings takes.
constexpr int c_nSnapTraceSteps = 100;

bool IsFiniteVec(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

SFrameVertex MakeStitchSpinePoint(const OxaMatrix3& matFrame, const OxaVec3& vecPosition, float fLength, float fT,
                                  float fRadius, int32_t nFirstVertex)
{
    SFrameVertex sPoint;
    sPoint.m_vecAxisA = matFrame.GetColumn(0);
    sPoint.m_vecAxisB = matFrame.GetColumn(1);
    sPoint.m_vecAxisC = matFrame.GetColumn(2);
    sPoint.m_vecPosition = vecPosition;
    sPoint.m_fDistance = fLength;
    sPoint.m_fT = fT;
    sPoint.m_fDisplacementWeight = 1.0f;
    sPoint.m_fRadius = fRadius;
    sPoint.m_fRadius2 = fRadius;
    sPoint.m_nFirstVertex = nFirstVertex;
    sPoint.m_nVertexCount = CStitchNode::c_nOutlineRays;
    return sPoint;
}
} // namespace

void CStitchNode::SetStitchValid(bool bValid)
{
    m_bStitchValid = bValid;
    SetState(c_uiStateValidPosition, bValid);
}

void CStitchNode::ReportStitchMessage(int32_t nId)
{
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, nId, static_cast<CGrovanithBaseObject*>(this));
}

bool CStitchNode::ComputePlacement()
{
    using namespace StitchProperty;
    // 1. Everything placement leaves behind starts over.
    m_bRecompute = true;
    m_vCrossSectionShape = OxaVec4(1.0f, 0.0f, 0.0f, 1.0f);
    SetStitchValid(false);
    SetState(c_uiStateHasSkin, false);
    m_vecHintSegments.clear();
    m_nStolenMaterialId = m_nParentMaterialId = m_nChildMaterialId = m_nBandMaterialId = -1;
    m_nBandUvArea = -10;
    m_boxOutline.SetEmpty();
    m_vecPlacementFrames.clear();
    m_vecSpine.clear();
    const bool bLodValid = m_lod0.m_bLodValid != 0;
    m_lod0 = SStitchLodGeometry();
    m_lod0.m_bLodValid = bLodValid ? 1 : 0;
    // The blend source copy keeps its content; every other working skin starts over.
    for (CSkin* pSkin : {&m_skinChildRegion, &m_skinParentRegion, &m_skinChildRemainder, &m_skinBlendProjection,
                         &m_skinBakeMapped, &m_skinBaked, &m_skinBakeReference})
        *pSkin = CSkin();
    m_fMaxRadius = 1.0f;
    m_fMinRadius = 0.0f;
    m_fProbeRadius = 1.0f;

    // The parent's surface gets back what the last build took out of it unless it was built afresh: until this
    // placement builds again, what casts at the stitch (its children, computed before the stitch's geometry)
    // sees the whole surface, as it does on the first computation, and a stitch that no longer builds leaves no
    // hole.
    CNode* pParent = GetParentNode();
    CNode* pPlacement = pParent != nullptr ? pParent->AsNode() : nullptr;
    CNode* pSurface = pPlacement != nullptr ? pPlacement->GetSurfaceNode() : nullptr;
    if (pSurface != nullptr)
        GiveBackParentTriangles(*pSurface);

    // 2.-4.
    if (!GetBool(eEnabled))
        return false;
    m_eStyle = GetOption(eStyle);
    m_bInPlace = GetBool(eInPlace);
    if (pPlacement == nullptr || pSurface == nullptr)
        return false;
    // The parent's caster is started here, lazily; stitch generators compute their nodes one by one.
    assert(!omp_in_parallel() || (m_pGenerator != nullptr && m_pGenerator->m_bSerial));

    // 5.-6.
    if (PlaceOnParent(nullptr))
    {
        SetStitchValid(true);
        if (!m_bConversionPlacementApplied && m_eStyle == eStyleBand && GetOption(eBandUvStyle) == 1)
        {
            m_bConversionPlacementApplied = true;
            ApplyConversionPlacement();
            PlaceOnParent(nullptr);
            SetStitchValid(true);
        }

        // 7.-8. The outline: 32 rays in the frame's XY plane, the last closing onto the first.
        m_vStitchPoint = m_vecPos;
        m_matStitchFrame = m_matFrame;
        m_vecProbes.assign(c_nOutlineRays, SStitchOutlinePoint());
        m_nProbeMisses = 0;
        pSurface->StartRayCast();
        const CRayCast& caster = pSurface->m_cRayCast;
        const bool bCanCast = caster.IsReady() && IsFiniteVec(m_vStitchPoint);
        const OxaVec3 vecX = m_matStitchFrame.GetColumn(0);
        const OxaVec3 vecY = m_matStitchFrame.GetColumn(1);
        const float fMissLength = pSurface->GetLength();
        float fMin = FLT_MAX;
        float fMax = 0.0f;
        for (int n = 0; n < c_nOutlineRays; ++n)
        {
            const float a = static_cast<float>(n) / static_cast<float>(c_nOutlineRays - 1) * c_fOutlineTurn;
            const OxaVec3 vecDirection = vecX * std::cos(a) + vecY * std::sin(a);
            SStitchOutlinePoint& sProbe = m_vecProbes[static_cast<size_t>(n)];
            SRayCastHit sHit;
            SSkinVertex sVertex;
            if (bCanCast && caster.CastRay(m_vStitchPoint, vecDirection, sHit, sVertex, nullptr))
            {
                sProbe.m_vecPosition = sHit.m_vecPoint;
                sProbe.m_ucHit = 1;
                const float d = (sHit.m_vecPoint - m_vStitchPoint).Length();
                fMin = std::min(fMin, d);
                fMax = std::max(fMax, d);
            }
            else
            {
                sProbe.m_vecPosition = m_vStitchPoint + vecDirection * fMissLength;
                sProbe.m_ucHit = 0;
                ++m_nProbeMisses;
            }
            m_boxOutline.ExpandToInclude(sProbe.m_vecPosition);
        }

        // 9.
        if (m_nProbeMisses > 0)
        {
            SetStitchValid(false);
            ReportStitchMessage(c_nMessageInvalidHere);
        }
        else
        {
            // 10. Radii, colour, blend region, spines and planes.
            m_fMinRadius = fMin;
            m_fMaxRadius = m_fProbeRadius = fMax;
            float R = fMin + 0.5f * (fMax - fMin);
            if (m_eStyle == eStyleBand)
                R *= GetFloat(eBandChildRadiusScale);
            if (fMax > 0.0f)
            {
                const float e = std::clamp(2.0f * std::fabs(fMax - fMin) / fMax, 0.0f, 1.0f);
                const float m = std::max(0.0f, std::max(1.0f - 0.5f * e, e));
                m_vCrossSectionShape = OxaVec4(e / m, (1.0f - 0.5f * e) / m, 0.0f, 1.0f);
            }
            const float H = GetFloat(eBlendHeight) * fMax;
            const OxaVec3 Z = m_matStitchFrame.GetColumn(2);
            if (m_eStyle == eStyleBake)
            {
                m_vAxisStart = m_vStitchPoint - Z * H;
                m_vAxisEnd = m_vStitchPoint;
            }
            else
            {
                m_vAxisStart = m_vStitchPoint;
                m_vAxisEnd = m_vStitchPoint + Z * H;
            }
            const float fStub = c_fStubShare * fMax;
            m_vecPlacementFrames = {
                MakeStitchSpinePoint(m_matStitchFrame, m_vStitchPoint - Z * fStub, 0.0f, 0.0f, R, 0),
                MakeStitchSpinePoint(m_matStitchFrame, m_vStitchPoint, fStub, 1.0f, R, c_nOutlineRays)};
            m_vecSpine = {MakeStitchSpinePoint(m_matStitchFrame, m_vAxisStart, 0.0f, 0.0f, R, 0),
                          MakeStitchSpinePoint(m_matStitchFrame, m_vAxisEnd, H, 1.0f, R, c_nOutlineRays)};
            // A degenerate frame keeps its Z as it is rather than dividing by a zero length.
            OxaVec3 Zu = Z;
            const float fZLength = Z.Length();
            if (fZLength > 0.0f)
                Zu = Z * (1.0f / fZLength);
            m_planeBlend = OxaVec4(Zu.x, Zu.y, Zu.z, -Dot(Zu, m_vAxisStart));
            m_planeClip = OxaVec4(Zu.x, Zu.y, Zu.z, -Dot(Zu, m_vAxisEnd));
            m_planeCut = OxaVec4(-Zu.x, -Zu.y, -Zu.z, Dot(Zu, m_vAxisEnd));

            // 11. The style's completion.
            if (m_bStitchValid && m_eStyle == eStyleBand && GetOption(eBandUvStyle) == 1)
            {
                m_bRecompute = false;
                BuildBandFromParent(m_lod0, 0);
            }
            else if (m_bStitchValid && m_eStyle == eStyleBake)
            {
                if (!pSurface->IsBranchMeshType())
                {
                    SetStitchValid(false);
                    ReportStitchMessage(c_nMessageBakeParent);
                }
                else if (pSurface->CanBeStitched())
                {
                    pSurface->BackupSkinPositions();
                    m_vecSpineRings.clear();
                    pSurface->StartRayCast();
                    if (!TraceSnapOutline(*pSurface))
                        SetStitchValid(false);
                    else if (m_bStitchValid)
                        CompleteBakePlacement(*pSurface);
                }
            }
            else if (m_bStitchValid && m_eStyle == eStyleLegacy)
            {
                CSkin* pBackup = nullptr;
                CSkin* pSkin = nullptr;
                pSurface->GetStitchSkins(0, pBackup, pSkin);
                if (pSkin != nullptr)
                    BuildLegacyStyleGeometry(m_lod0, pBackup, *pSkin, m_planeBlend);
            }
        }
    }

    // 12.
    if (!pPlacement->CanBeStitched())
        ReportStitchMessage(c_nMessageParentNotMesh);
    return m_bStitchValid;
}

void CStitchNode::GiveBackParentTriangles(CNode& surface)
{
    CSkin* pBackup = nullptr;
    CSkin* pSkin = nullptr;
    if (surface.CanBeStitched())
        surface.GetStitchSkins(0, pBackup, pSkin);
    for (auto* pTaken : {&m_vecPatchTaken, &m_vecBandParentTaken, &m_vecBakeTaken})
    {
        if (pSkin != nullptr)
            GiveBackTakenTriangles(*pSkin, *pTaken);
        else
            pTaken->clear();
    }
}

void CStitchNode::CompleteBakePlacement(CNode& parentMesh)
{
    // The snap loop is the seam loop the child's first ring sits on.
    std::vector<SSkinVertex>& vecSnapLoop = m_lod0.m_vecSeamVertices;
    vecSnapLoop.clear();
    StealToBlend(*this, m_lod0, 0, parentMesh);
    if (!DetectStitchLoop(m_lod0.m_vecChildCutPoints, m_lod0.m_skinStolen, m_lod0.m_vecChildLoop))
    {
        SetStitchValid(false);
        ReportStitchMessage(c_nMessageLoopFailed);
    }
    vecSnapLoop = m_lod0.m_vecChildLoop;
    m_fBakeFalloff = 0.0f;
    if (!vecSnapLoop.empty())
    {
        vecSnapLoop.pop_back(); // the closing repeat of the first vertex
        OrderSeamLoop(m_lod0);
        AlignSpineFrames(vecSnapLoop.data(), vecSnapLoop.data() + vecSnapLoop.size());
        m_fBakeFalloff = GetFloat(StitchProperty::eSnapFalloff) * m_fMaxRadius;
    }
}


bool CStitchNode::TraceSnapOutline(CNode& parentMesh)
{
    // Down the parent from the stitch point for the blend range, the steps tied to the parent's width, pulled
    // towards the straight line by the range's profile; then smoothed.
    const OxaVec3 vecDown = TransformByMatrix3x3(OxaVec3(0.0f, 0.0f, -1.0f), m_matStitchFrame);
    const OxaVec3 vecSide = TransformByMatrix3x3(OxaVec3(1.0f, 0.0f, 0.0f), m_matStitchFrame);
    float fRadius = 0.0f;
    const bool bFailed =
        CaptureSpineOfLength(parentMesh, m_vStitchPoint, vecDown, vecSide, c_nSnapTraceSteps, m_vecSpineRings,
                             GetFloat(StitchProperty::eSnapBlendRange) * m_fMaxRadius, 0.5f * m_fMaxRadius, 1.0f,
                             fRadius, this, StitchProperty::eSnapBlendRange);
    RelaxRegionSpine(m_vecSpineRings, GetNodeEffectiveInt(*this, StitchProperty::eSnapBlendRelax), 0);
    return !bFailed;
}
