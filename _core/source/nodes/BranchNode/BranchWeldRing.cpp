// The weld ring of a branch: the rings of vertices on the parent's surface (or on the ground under a trunk)
// that the skin starts from, the weld centre and the start moved just off the surface. Three ways of finding
// them, chosen by the node the branch welds to, and the rules for a weld that fails.
#include "nodes/BranchNode/BranchNode.h"

#include "forces/RayCast.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/CohesionNoise.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Finds where a branch's skin meets what it grows from, as three vertex rings A, B and C of equal
// length plus a centre. ComputeWeldRing picks one of three ways: rays placed through a parent
// branch's own length and around coordinates, rays along the branch's start axis for meshes, or
// plain circles on the ground for trunks. Each way first needs a positive result from
// ComputeSpineStart, then moves m_vecPos off the surface, then sizes the rings with SizeWeldRings
// and fills them. The rings live in m_pWeldRing, which is allocated once and reused. A weld that
// fails part way puts the old start back, clears the rings and ends in ApplyWeldFailure.
constexpr float c_fWeldPi = 3.14159265358979f;
// Makes a full turn 7.414 parent radii long instead of 6.283, so a ring radius becomes a slightly
// smaller step around the parent. Along the parent the factor cancels, because q multiplies by the
// same turn that wA and wB divide by.
constexpr float c_fWeldCircumference = 1.18f; // the circumference at a weld, in turns of 2 pi r_p
constexpr int32_t c_nWeldMessageTooLow = 28;
constexpr int32_t c_nWeldMessageTooHigh = 29;
constexpr int32_t c_nWeldMessageDeformed = 30;
constexpr int32_t c_nWeldMessageMesh = 34;

// The flare noise of all three ways: value-cubic noise without a fractal, seeded by the flare seed.
FastNoiseLite MakeWeldFlareNoise(int nSeed)
{
    FastNoiseLite sNoise;
    sNoise.m_nSeed = nSeed;
    sNoise.m_fFrequency = 1.4f;
    sNoise.m_eNoiseType = NOISE_VALUE_CUBIC;
    sNoise.m_eRotationType3D = 0;
    sNoise.m_eTransformType3D = 0;
    sNoise.m_eFractalType = FRACTAL_NONE;
    sNoise.m_nOctaves = 3;
    sNoise.m_fLacunarity = 2.0f;
    sNoise.m_fGain = 0.5f;
    sNoise.m_fWeightedStrength = 0.0f;
    sNoise.m_fPingPongStrength = 2.0f;
    // Equals 1 / (1 + 0.5 + 0.25), the sum of three octave amplitudes at gain 0.5. It is a plain
    // field, so it has to be worked out again if the octaves or the gain change.
    sNoise.m_fFractalBounding = 0.5714286f;
    sNoise.m_eCellularDistanceFunction = 1;
    sNoise.m_eCellularReturnType = 1;
    sNoise.m_fCellularJitterModifier = 1.0f;
    sNoise.m_eDomainWarpType = 0;
    sNoise.m_eWarpTransformType3D = 3;
    sNoise.m_fDomainWarpAmp = 1.0f;
    return sNoise;
}

// The flare settings a weld ring reads; without flares the radius counts as 0.
struct SWeldFlares
{
        float m_fRadius = 0.0f;
        float m_fAngle = 0.0f;
        float m_fNoiseScale = 0.0f;
        FastNoiseLite m_sNoise;

        // 0.9 x the noise around the ring at fraction g.
        float Noise(float g) const
        {
            // The noise is sampled on a circle, so g = 0 and g = 1 read the same point and the
            // flare closes without a step at the seam. m_fAngle counts in turns: 0.25 shifts the
            // pattern by a quarter of the ring. The noise scale is the radius of that circle, so
            // at 0 every vertex gets the same value.
            const float psi = 2.0f * c_fWeldPi * (m_fAngle + g);
            return 0.9f * EvaluateNoise(m_sNoise, std::cos(psi) * m_fNoiseScale, std::sin(psi) * m_fNoiseScale);
        }
};

OxaVec3 WeldVertexPosition(const SSkinVertex& sVertex)
{
    return sVertex.in_vPosition.GetXYZ();
}

// The last vertex gets fraction 1 and so lands on the first: n = 5 gives 0, 0.25, 0.5, 0.75 and 1.
// The doubled vertex lets the seam carry two texture coordinates. A count of 1 returns 0 instead
// of dividing by zero.
float WeldFraction(int i, int n)
{
    return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
}
} // namespace

// Walks ring A in order, comparing each U with its already corrected neighbour, so one crossing
// carries on through the rest of the ring. Ring C is fitted afterwards because it needs the final
// range of ring A. Ring B is left as it is.
void UnwrapWeldRingTexCoords(SWeldRing& sWeld)
{
    // The extras must match ring A because the width of the wrap is read from their first element.
    // Cleared rings leave here too.
    if (sWeld.m_vecRingA.empty() || sWeld.m_vecRingAExtras.size() != sWeld.m_vecRingA.size())
        return;
    const size_t n = sWeld.m_vecRingA.size();
    // The parent's U wraps at its seam: unwrap ring A into one run and bring ring C into its range.
    const SSkinVertexData& sFirstExtra = sWeld.m_vecRingAExtras.front();
    // The width of one U wrap, taken from the first vertex and used for both rings. A width of 0
    // makes all the shifts below add nothing.
    const float D = sFirstExtra.vecAux1.y - sFirstExtra.vecAux1.x;
    float fMinU = sWeld.m_vecRingA.front().in_vTexCoords.x;
    float fMaxU = fMinU;
    for (size_t i = 1; i < n; ++i)
    {
        float& U = sWeld.m_vecRingA[i].in_vTexCoords.x;
        const float fPrevious = sWeld.m_vecRingA[i - 1].in_vTexCoords.x;
        // A jump of more than half a wrap is read as a seam crossing. With D = 1, a step from 0.95
        // to 0.05 differs by 0.9, so the second value becomes 1.05.
        if (std::fabs(U - fPrevious) > D / 2.0f)
            U += U < fPrevious ? D : -D;
        fMinU = std::min(fMinU, U);
        fMaxU = std::max(fMaxU, U);
    }
    // Each vertex moves by one wrap at most. If ring A runs from 0.9 to 1.2 and D = 1, a U of 0.1
    // becomes 1.1, while a U already inside the range stays.
    for (SSkinVertex& sVertex : sWeld.m_vecRingC)
    {
        if (sVertex.in_vTexCoords.x < fMinU)
            sVertex.in_vTexCoords.x += D;
        else if (sVertex.in_vTexCoords.x > fMaxU)
            sVertex.in_vTexCoords.x -= D;
    }
}

// Both outcomes drop the weld flag. Without bRemove the branch keeps its place and its skin
// records; with it, the branch loses its valid position and the records are emptied. The start
// point and the rings are not touched here, so callers restore and clear them first.
void CBranchNode::ApplyWeldFailure(bool bRemove)
{
    m_uBranchFlags &= static_cast<uint16_t>(~c_uBranchWeldRing);
    if (!bRemove)
        return;
    SetState(c_uiStateValidPosition, false);
    EmptySkinRecords();
}

// Settles one vertex count for all three rings and the extras, and returns it for the fill loops.
// The segment count comes first, a split target may replace it, and the texture repeat has the
// last say.
int CBranchNode::SizeWeldRings(SWeldRing& sWeld, bool bDecideSplit)
{
    int n = ComputeRadialSegments(0, 0.0f);
    STexCoordSettings sSettings;
    GetTexCoordSettings(sSettings);
    if (bDecideSplit)
    {
        DecideSplit(sSettings.m_fURepeat);
        if (m_nSplitState == 2)
        {
            // A tile count whose nearest whole number is 0 asks for no adjustment.
            const int nTarget = ComputeSplitTarget(n, sSettings.m_fURepeat);
            if (nTarget > 0)
                n = nTarget;
        }
    }
    // At least 2 vertices remain, so WeldFraction can spread them from 0 to 1. The assigns below
    // also wipe what an earlier run left, so the arrays start from default vertices at equal
    // length.
    n = std::max(2, OptimizeSegmentCount(n, sSettings.m_fURepeat));
    const auto uCount = static_cast<size_t>(n);
    sWeld.m_vecRingA.assign(uCount, SSkinVertex());
    sWeld.m_vecRingAExtras.assign(uCount, SSkinVertexData());
    sWeld.m_vecRingB.assign(uCount, SSkinVertex());
    sWeld.m_vecRingC.assign(uCount, SSkinVertex());
    return n;
}

// The order of the tests matters. A trunk on a root is taken first, so an attach radius of 0 does
// not stop it. An extension is refused there and falls through to the unwelded case.
void CBranchNode::ComputeWeldRing(bool bManySiblings)
{
    CNode* pParent = GetParentNode();
    CNode* pTarget = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    const bool bUnedited = m_aEdits.empty() && m_pEditData == nullptr;
    if (pTarget != nullptr && pTarget->IsRootType() && !IsExtension())
    {
        ComputeTrunkBaseRing();
        return;
    }
    // An attach radius of 0 has to stop here, because ComputeBranchWeldRing divides by it.
    if (pTarget == nullptr || m_fAttachRadius == 0.0f || IsExtension())
    {
        // The branch stays and grows without a weld.
        m_uBranchFlags &= static_cast<uint16_t>(~c_uBranchWeldRing);
        // Skin records are dropped just for a branch without edits; an edited one keeps its
        // records.
        if (bUnedited)
            EmptySkinRecords();
        return;
    }
    if (pTarget->IsBranchMeshType() || GetEffectiveBool(eBranchRecordSkinWeldingForceRayCasts))
        ComputeMeshWeldRing(*pTarget);
    else
        ComputeBranchWeldRing(*pTarget, bManySiblings);
}

// Works in the parent's coordinates, t along its length and u around it. Each vertex steps away
// from (t0, u0), asks the parent for the frame there, moves out along that frame's second axis and
// casts a ray back at the skin. One vertex that fails discards the whole weld.
void CBranchNode::ComputeBranchWeldRing(CNode& target, bool bManySiblings)
{
    const bool bUnedited = m_aEdits.empty() && m_pEditData == nullptr;
    OxaMatrix3 matStart;
    float fSpineRoll = 0.0f;
    // Written as a negated test so that a result that is not a number also counts as a failure.
    if (!(ComputeSpineStart(matStart, fSpineRoll) > 0.0f))
    {
        ApplyWeldFailure(bUnedited);
        return;
    }
    if (m_pWeldRing == nullptr)
        m_pWeldRing = new SWeldRing();
    SWeldRing& sWeld = *m_pWeldRing;
    // Stays false until the three rings are complete, so each early return below leaves the blend
    // marked as not ready.
    sWeld.m_bBlendReady = false;

    const float t0 = std::clamp(GetClampedStartPercent(), 0.0f, 1.0f);
    const float u0 = GetAngleWithEdit();
    const float rp = m_fAttachRadius;
    sWeld.m_bFlarePinchOne = rp > 0.0f;
    const float r = m_fStartRadius * EvaluateProfileCurve(0.0f);
    const float a = std::clamp(ComputeStartAngle(), 0.0f, 180.0f);
    // Measures how far the branch leans from a right angle: 0 at 90 degrees, 1 at 0 or 180. The
    // square keeps the effect small near 90, so 45 degrees gives 0.25.
    const float x = std::fabs(a - 90.0f) / 90.0f;
    const float X = x * x;
    sWeld.m_fAngleFactor = X;
    const float s = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadAmount);
    const float fTurn = c_fWeldCircumference * 2.0f * c_fWeldPi;
    // Ring radii as fractions of a turn, capped at the parent's radius. With rp = 1, r = 0.2 and s
    // = 0.5, ring A gets 0.3 / 7.414 = 0.040. Ring B scales the spread by X, so at a right angle
    // it is the bare branch radius, 0.2 / 7.414 = 0.027.
    const float wA = std::min(rp, (s + 1.0f) * r) / rp / fTurn;
    const float wB = std::min(rp, (X * s + 1.0f) * r) / rp / fTurn;

    const OxaVec3 vecF1 = m_matFrame.GetColumn(1);
    const OxaVec3 vecF2 = m_matFrame.GetColumn(2);
    const OxaVec3 vecOrigin = m_vecPos + vecF1 * (5.0f * rp);
    const OxaVec3 vecDirection = vecF1 * -1.0f;
    sWeld.m_vecUnweldedStart = m_vecPos;
    // m_vecPos moves before the ring rays are cast, so a ring that fails needs this copy to go
    // back to. A miss of the central ray comes before the move and needs no restoring.
    const OxaVec3 vecSavedStart = m_vecPos;

    const CRayCast* pScene = nullptr;
    // Done before the parallel loops, which then share the caster through a const pointer. Without
    // many siblings pScene stays null and each vertex asks the parent directly.
    if (bManySiblings)
    {
        // Siblings share one caster: its start checks again under its own lock.
        target.StartRayCast();
        pScene = &target.m_cRayCast;
    }
    SSkinVertex sCentral;
    OxaVec3 vecHit;
    if (!CastWeldRay(pScene, vecOrigin, vecDirection, &sCentral, vecHit))
    {
        m_uBranchFlags &= static_cast<uint16_t>(~c_uBranchWeldRing);
        sWeld.m_vecFailedRayOrigin = vecOrigin;
        sWeld.m_vecFailedRayDirection = vecDirection;
        // The message depends on where the branch sits: below a tenth of the parent's length,
        // above nine tenths, or in between, where the parent's shape is named as the cause.
        ReportBranchMessage(t0 < 0.1f ? c_nWeldMessageTooLow
                                      : (t0 > 0.9f ? c_nWeldMessageTooHigh : c_nWeldMessageDeformed));
        ApplyWeldFailure(bUnedited);
        return;
    }
    sWeld.m_vecCentre = vecHit;
    // The floor keeps the start off the surface even when the offset setting is 0 or negative.
    const float o = std::max(GetEffectiveFloat(eBranchRecordSkinWeldingOffset), 0.0001f);
    m_vecPos = vecHit - vecDirection * (r * o);
    // A leaning branch is also shifted along the parent. With r = 0.2, o = 0.1 and a = 45 the
    // start moves 0.02 out and 2 * 0.1 * 0.2 * 0.5 = 0.02 along; at 90 degrees the second move is
    // 0, and above 90 it turns round.
    m_vecPos = m_vecPos + vecF2 * (2.0f * o * r * (1.0f - a / 90.0f));

    // The three rolls use different units: half turns, degrees and quarter turns. Values of 0.5,
    // 10 and 0.5 add up to 90 + 10 + 45 = 145 degrees before the change to radians.
    const float phi0 = ((GetEffectiveFloat(eBranchRecordSkinRoll) * 180.0f + fSpineRoll) +
                        GetEffectiveFloat(eBranchRecordSpineOrientationStartRoll) * 90.0f) *
                       c_fWeldPi / 180.0f;

    const int n = SizeWeldRings(sWeld, true);

    const float fLength = target.GetLength();
    // Turns a step around the parent into an equal distance along it, as a fraction of its length.
    // With rp = 1 and length 10, q is 0.741, and ring A's 0.0405 becomes 0.03, which is 0.3 / 10.
    // A parent without length gives 0 instead of a division by zero.
    const float q = fLength > 0.0f ? fTurn * rp / fLength : 0.0f;

    SWeldFlares sFlares;
    if (GetEffectiveFloat(eBranchRecordDisplacementFlaresRadius) > 0.0f &&
        GetEffectiveFloat(eBranchRecordDisplacementFlaresHeight) != 0.0f)
    {
        sFlares.m_fRadius = GetEffectiveFloat(eBranchRecordDisplacementFlaresRadius);
        sFlares.m_fAngle = GetEffectiveFloat(eBranchRecordDisplacementFlaresAngle);
        sFlares.m_fNoiseScale = GetEffectiveFloat(eBranchRecordDisplacementFlaresNoiseScale);
        sFlares.m_sNoise = MakeWeldFlareNoise(GetEffectiveInt(eBranchRecordDisplacementFlaresSeed));
    }

    // Kept just below 1 so a full squash still leaves the ring a sliver of width.
    const float N = std::clamp(GetEffectiveFloat(eBranchRecordSkinSquashAmount) *
                                   EvaluatePropertyCurve(eBranchRecordSkinSquashAmount, 0.0f),
                               0.0f, 0.99999f);
    const float c = std::cos(GetEffectiveFloat(eBranchRecordSkinSquashRotate) *
                                 EvaluatePropertyCurve(eBranchRecordSkinSquashRotate, 0.0f) * c_fWeldPi +
                             fSpineRoll * c_fWeldPi / 180.0f);
    // Shares the squash between the two directions by its rotation. At c = 1 it all acts along the
    // parent, at c = 0 all around it. With c = 0.5 the share is 0.375, so N = 0.4 scales the ring
    // by 0.85 along and 0.75 around.
    const float fs = (std::fabs(c) + c * c) / 2.0f;
    const float fAlong = N > 0.0f ? 1.0f - fs * N : 1.0f;
    const float fAround = N > 0.0f ? 1.0f - (1.0f - fs) * N : 1.0f;

    const float fLowerScale = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadLowerScale);
    const float fUpperScale = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadUpperScale);
    // Read from the curve at the lean, not at a position on the branch, and held at 0 or more so
    // it can widen the ring but not narrow it.
    const float J = std::max(0.0f, GetEffectiveFloat(eBranchRecordSkinWeldingSpreadStartAngleAdjust) *
                                       EvaluatePropertyCurve(eBranchRecordSkinWeldingSpreadStartAngleAdjust,
                                                             std::min(1.0f, x)));
    // At most one of the two weights is above 0: the first for a branch under 90 degrees, the
    // second for one over it.
    const float wLow = a < 90.0f ? 1.0f - a / 90.0f : 0.0f;
    const float wHigh = a > 90.0f ? (a - 90.0f) / 90.0f : 0.0f;
    // The sign of the sine picks the side: negative lies towards smaller t and uses the lower
    // scale. With J = 0, a lower scale of 1, sine -1, spread 1.5 and a 45 degree start, the result
    // is 1 + 2 * 1.5 * 0.5 = 2.5, to which the caller adds 1. Ring B passes zeros and gets J
    // alone.
    const auto spread = [&](float fSin, float fSpread, float fLower, float fUpper) {
        if (fSin < 0.0f)
            return J + fLower * (1.0f - 2.0f * fSin * fSpread * wLow);
        return J + fUpper * (1.0f + 2.0f * fSin * fSpread * wHigh);
    };

    const float sigma = GetEffectiveFloat(eBranchRecordSkinWeldingBlendTextureScale);
    const OxaVec4 vecCentreTex = sCentral.in_vTexCoords;
    const bool bFlipped = (m_uBranchFlags & c_uBranchStartFlipped) != 0;
    const OxaMatrix3 matPlacement = m_matForceRotation;
    const SWeldPoint sHint = m_pWeldPoint != nullptr ? *m_pWeldPoint : SWeldPoint();
    // Inside a parallel region the loops below run on the calling thread instead of opening a
    // nested team.
    const bool bSerial = omp_in_parallel() != 0;
    // An OpenMP loop cannot be left early, so failing vertices set this flag and continue. Relaxed
    // stores are enough, because the barrier that ends each loop comes before the flag is read.
    std::atomic<bool> bFailed{false};
    std::atomic<int> nFailedVertex{-1};
    std::atomic<int> nFailedRing{-1};
    OxaVec3 avecFailedOrigin[3];
    OxaVec3 avecFailedDirection[3];

    for (int nRing = 0; nRing < 3; ++nRing)
    {
        std::vector<SSkinVertex>& vecRing =
            nRing == 0 ? sWeld.m_vecRingA : (nRing == 1 ? sWeld.m_vecRingB : sWeld.m_vecRingC);
        SSkinVertexData* pExtras = nRing == 0 ? sWeld.m_vecRingAExtras.data() : nullptr;
#pragma omp parallel for schedule(static) if (!bSerial)
        for (int i = 0; i < n; ++i)
        {
            float theta = phi0 + 2.0f * c_fWeldPi * WeldFraction(i, n);
            if (bFlipped)
                theta += c_fWeldPi;
            const float fSin = std::sin(theta);
            const float fCos = std::cos(theta);
            float t = t0;
            float u = u0;
            if (nRing == 0)
            {
                // Flares act on ring A alone, which leaves the two inner rings smooth.
                const float F = sFlares.m_fRadius > 0.0f ? 1.0f + sFlares.m_fRadius * sFlares.Noise(WeldFraction(i, n))
                                                         : 1.0f;
                t += (spread(fSin, s + 1.0f, fLowerScale, fUpperScale) + 1.0f) * F * wA * fAlong * q * fSin;
                u += F * wA * fAround * fCos;
            }
            else if (nRing == 1)
            {
                t += (spread(fSin, 0.0f, 0.0f, 0.0f) + 1.0f) * wB * fAlong * q * fSin;
                u += wB * fAround * fCos;
            }
            else
            {
                // Ring C is a quarter of ring B's base size and takes no spread, so it stays close
                // round the centre.
                t += wB / 4.0f * fAlong * q * fSin;
                u += wB / 4.0f * fAround * fCos;
            }
            // A vertex past either end of the parent fails the weld rather than being clamped. The
            // negated form also catches a t that is not a number.
            if (!(t >= 0.0f && t <= 1.0f))
            {
                bFailed.store(true, std::memory_order_relaxed);
                continue;
            }
            // EvaluateFrame receives the hint by pointer, so each vertex works on its own copy and
            // threads do not share one.
            SWeldPoint sVertexHint = sHint;
            OxaVec3 vecP;
            OxaMatrix3 matFrame;
            OxaMatrix3 matAttach;
            float fDistance = 0.0f;
            float fRadius = 0.0f;
            if (!target.EvaluateFrame(-1, vecP, matFrame, matAttach, fDistance, t, u, fRadius, &sVertexHint, 0,
                                      nullptr, 0))
            {
                bFailed.store(true, std::memory_order_relaxed);
                continue;
            }
            const OxaMatrix3 matG = MultiplyMatrix3x3(matPlacement, matFrame);
            const OxaVec3 vecG1 = matG.GetColumn(1);
            const OxaVec3 vecRayOrigin = vecP + vecG1 * (5.0f * rp);
            const OxaVec3 vecRayDirection = vecG1 * -1.0f;
            SSkinVertex& sVertex = vecRing[static_cast<size_t>(i)];
            SSkinVertexData sData;
            bool bHit = false;
            if (pScene != nullptr)
            {
                SRayCastHit sHit;
                bHit = pScene->CastRay(vecRayOrigin, vecRayDirection, sHit, sVertex, &sData);
            }
            else
            {
                // The nearest hit over the parent's skin: the hinted search keeps front faces only, which
                // rejects the near side of a coarse or weld-blended parent skin.
                bHit = target.RayCastAttach(vecRayOrigin, vecRayDirection, sVertex, sData, m_uiSeedId, nullptr, 0.0f,
                                            1.5f * rp);
            }
            if (!bHit)
            {
                // The ray of one failing vertex is kept for display.
                int nExpected = -1;
                // The exchange succeeds once across all three rings, so a single thread writes the
                // ring number and the ray. nExpected is declared afresh per vertex because a
                // failed exchange overwrites it.
                if (nFailedVertex.compare_exchange_strong(nExpected, i))
                {
                    nFailedRing.store(nRing);
                    avecFailedOrigin[nRing] = vecRayOrigin;
                    avecFailedDirection[nRing] = vecRayDirection;
                }
                bFailed.store(true, std::memory_order_relaxed);
                continue;
            }
            if (pExtras != nullptr)
                pExtras[i] = sData;
            // Scales ring C's texture coordinates about the centre's. With a centre U of 0.5 and a
            // scale of 0.5, 0.7 becomes 0.6. This must come before the unwrapping, which moves
            // ring C into ring A's range.
            if (nRing == 2 && sigma != 1.0f)
            {
                sVertex.in_vTexCoords.x = vecCentreTex.x + sigma * (sVertex.in_vTexCoords.x - vecCentreTex.x);
                sVertex.in_vTexCoords.y = vecCentreTex.y + sigma * (sVertex.in_vTexCoords.y - vecCentreTex.y);
            }
        }
    }

    if (bFailed.load())
    {
        m_vecPos = vecSavedStart;
        sWeld.m_vecRingA.clear();
        sWeld.m_vecRingAExtras.clear();
        sWeld.m_vecRingB.clear();
        sWeld.m_vecRingC.clear();
        const int nRing = nFailedRing.load();
        // Stays -1 when vertices failed by leaving the parent's length or by having no frame; no
        // ray was cast for those, so there is none to show.
        if (nRing >= 0)
        {
            sWeld.m_vecFailedRayOrigin = avecFailedOrigin[nRing];
            sWeld.m_vecFailedRayDirection = avecFailedDirection[nRing];
        }
        ApplyWeldFailure(bUnedited && !GetEffectiveBool(eBranchRecordSkinWeldingKeepFailed));
        return;
    }

    // Needs ring A complete and in order, so it waits until every vertex is known to have hit.
    UnwrapWeldRingTexCoords(sWeld);
    sWeld.m_bBlendReady = true;
}

// A mesh offers no length and around coordinates to step in, so the rays run along the branch's
// own start axis. The central ray is cast first; its hit becomes the centre from which
// PlaceMeshWeldRings lays out the rings.
void CBranchNode::ComputeMeshWeldRing(CNode& target)
{
    const bool bUnedited = m_aEdits.empty() && m_pEditData == nullptr;
    // A branch under a target or conversion node is never removed by its weld.
    const CNode* pParent = GetParentNode();
    const bool bProtected = pParent != nullptr && (pParent->IsHelperType() || pParent->IsConversionToolsType());
    const bool bRemove = bUnedited && !bProtected && !GetEffectiveBool(eBranchRecordSkinWeldingKeepFailed);
    OxaMatrix3 matStart;
    float fSpineRoll = 0.0f;
    if (!(ComputeSpineStart(matStart, fSpineRoll) > 0.0f))
    {
        ApplyWeldFailure(bRemove);
        return;
    }
    if (m_pWeldRing == nullptr)
        m_pWeldRing = new SWeldRing();
    SWeldRing& sWeld = *m_pWeldRing;
    const float r = m_fStartRadius * EvaluateProfileCurve(0.0f);
    const float a = std::clamp(ComputeStartAngle(), 0.0f, 180.0f);
    const float x = std::fabs(a - 90.0f) / 90.0f;
    sWeld.m_bFlarePinchOne = 10.0f * r > 0.0f;
    sWeld.m_fAngleFactor = x * x;
    sWeld.m_bBlendReady = true;

    const OxaVec3 vecT = matStart.GetColumn(2);
    // Twice the offset setting, in branch radii: r = 0.2 and an offset of 0.1 give 0.04. The same
    // distance later lifts the ring rays off the centre's plane.
    const float d = std::max(2.0f * GetEffectiveFloat(eBranchRecordSkinWeldingOffset), 0.0001f) * r;

    const OxaVec3 vecOrigin = m_vecPos + vecT * (50.0f * r);
    const OxaVec3 vecDirection = vecT * -1.0f;
    SSkinVertex sScratch;
    SSkinVertexData sScratchData;
    // A value below 0 means no known place to begin the search, and null is passed instead of the
    // hint.
    int nHint = m_pWeldPoint != nullptr ? m_pWeldPoint->m_nParentRing : -1;
    if (!target.RayCastAttach(vecOrigin, vecDirection, sScratch, sScratchData, m_uiSeedId,
                              nHint >= 0 ? &nHint : nullptr, 0.0f, FLT_MAX))
    {
        sWeld.m_vecFailedRayOrigin = vecOrigin;
        sWeld.m_vecFailedRayDirection = vecDirection;
        ReportBranchMessage(c_nWeldMessageMesh);
        ApplyWeldFailure(bRemove);
        return;
    }
    const OxaVec3 C = WeldVertexPosition(sScratch);
    sWeld.m_vecCentre = C;
    // Must be stored before the next line moves the start; PlaceMeshWeldRings goes back to it when
    // a vertex misses.
    sWeld.m_vecUnweldedStart = m_vecPos;
    m_vecPos = C + vecT * d;

    const float s = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadAmount);
    const float sigma = GetEffectiveFloat(eBranchRecordSkinWeldingBlendTextureScale);
    // Each ring takes less of the spread than the one before, under a cap of ten branch radii.
    // With r = 1 and s = 12 they are 10, 7 and 4 times sigma. Here the blend texture scale changes
    // ring C's size, not its texture coordinates.
    const float afRadius[3] = {std::min(10.0f * r, r * (1.0f + s)), std::min(10.0f * r, r * (1.0f + s / 2.0f)),
                               sigma * std::min(10.0f * r, r * (1.0f + s / 4.0f))};
    if (!PlaceMeshWeldRings(target, sWeld, matStart, r, afRadius, d))
        ApplyWeldFailure(bRemove);
}

// Lays each ring out flat round the centre, then drops every vertex onto the mesh along the start
// axis. On a miss it restores the start, clears the rings, keeps the ray and returns false; the
// flags and the removal are left to the caller.
bool CBranchNode::PlaceMeshWeldRings(CNode& target, SWeldRing& sWeld, const OxaMatrix3& matStart, float r,
                                     const float afRadius[3], float fOffset)
{
    const OxaVec3 vecA = matStart.GetColumn(0);
    const OxaVec3 vecB = matStart.GetColumn(1);
    const OxaVec3 vecT = matStart.GetColumn(2);
    const OxaVec3 vecDirection = vecT * -1.0f;
    const OxaVec3 C = sWeld.m_vecCentre;
    const float d = fOffset;
    const float phi = GetEffectiveFloat(eBranchRecordSkinRoll) * c_fWeldPi;
    const int n = SizeWeldRings(sWeld, true);

    SWeldFlares sFlares;
    if (GetEffectiveFloat(eBranchRecordDisplacementFlaresRadius) > 0.0f &&
        GetEffectiveFloat(eBranchRecordDisplacementFlaresHeight) != 0.0f)
    {
        sFlares.m_fRadius = GetEffectiveFloat(eBranchRecordDisplacementFlaresRadius);
        sFlares.m_fAngle = GetEffectiveFloat(eBranchRecordDisplacementFlaresAngle);
        sFlares.m_fNoiseScale = GetEffectiveFloat(eBranchRecordDisplacementFlaresNoiseScale);
        sFlares.m_sNoise = MakeWeldFlareNoise(GetEffectiveInt(eBranchRecordDisplacementFlaresSeed));
    }
    const float fSquash = std::max(0.0f, std::min(0.99999f, GetEffectiveFloat(eBranchRecordSkinSquashAmount) *
                                                               EvaluatePropertyCurve(eBranchRecordSkinSquashAmount, 0.0f)));
    const float k = GetEffectiveFloat(eBranchRecordSkinSquashRotate) *
                    EvaluatePropertyCurve(eBranchRecordSkinSquashRotate, 0.0f);
    const OxaVec3 vecSquash = vecA * std::cos(c_fWeldPi * k) + vecB * std::sin(c_fWeldPi * k);
    const float fLowerScale = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadLowerScale);
    const float fUpperScale = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadUpperScale);
    // A hit farther from the centre than this counts as a miss, which rejects rays that slip past
    // the near surface and land on some other part of the mesh.
    const float fReach = afRadius[0] + d;

    for (int nRing = 0; nRing < 3; ++nRing)
    {
        std::vector<SSkinVertex>& vecRing =
            nRing == 0 ? sWeld.m_vecRingA : (nRing == 1 ? sWeld.m_vecRingB : sWeld.m_vecRingC);
        const float R = afRadius[nRing];
        for (int i = 0; i < n; ++i)
        {
            const float g = WeldFraction(i, n);
            const OxaVec3 vecD = vecA * std::cos(2.0f * c_fWeldPi * g) + vecB * std::sin(2.0f * c_fWeldPi * g);
            float m = 1.0f;
            float F = 1.0f;
            if (nRing == 0)
            {
                // The cube gathers the extra spread at two opposite sides: full at c = 1, but
                // 0.125 at c = 0.5, where an upper scale of 0.4 gives m = 1.05. The skin roll
                // turns this pattern, not the vertices themselves.
                const float c = std::cos(2.0f * c_fWeldPi * g + phi);
                m = 1.0f + std::fabs(c * c * c) * (c < 0.0f ? fLowerScale : fUpperScale);
                if (sFlares.m_fRadius > 0.0f)
                    F = 1.0f + sFlares.m_fRadius * sFlares.Noise(g);
            }
            OxaVec3 P = C + vecD * (R * m * F);
            if (fSquash > 0.0f)
            {
                // The foot is the nearest point on the line through the centre along the squash
                // axis. Moving a quarter of the way to it leaves the extent along the axis and
                // cuts the one across it to 0.75.
                const OxaVec3 vecFoot = C + vecSquash * Dot(P - C, vecSquash);
                P = P + (vecFoot - P) * fSquash;
            }
            const OxaVec3 vecRayOrigin = P + vecT * d;
            SSkinVertex& sVertex = vecRing[static_cast<size_t>(i)];
            SSkinVertexData sData;
            int nVertexHint = m_pWeldPoint != nullptr ? m_pWeldPoint->m_nParentRing : -1;
            const bool bHit = target.RayCastAttach(vecRayOrigin, vecDirection, sVertex, sData, m_uiSeedId,
                                                   nVertexHint >= 0 ? &nVertexHint : nullptr, 0.0f, 15.0f * r);
            if (!bHit || (WeldVertexPosition(sVertex) - C).Length() > fReach)
            {
                ReportBranchMessage(c_nWeldMessageMesh);
                m_vecPos = sWeld.m_vecUnweldedStart;
                sWeld.m_vecRingA.clear();
                sWeld.m_vecRingAExtras.clear();
                sWeld.m_vecRingB.clear();
                sWeld.m_vecRingC.clear();
                sWeld.m_vecFailedRayOrigin = vecRayOrigin;
                sWeld.m_vecFailedRayDirection = vecDirection;
                return false;
            }
            if (nRing == 0)
                sWeld.m_vecRingAExtras[static_cast<size_t>(i)] = sData;
        }
    }
    return true;
}

// Needs no rays, since the ground is taken as the plane z = 0. Once the spine start is valid,
// nothing after it can fail.
void CBranchNode::ComputeTrunkBaseRing()
{
    OxaMatrix3 matStart;
    float fSpineRoll = 0.0f;
    if (!(ComputeSpineStart(matStart, fSpineRoll) > 0.0f))
    {
        // A trunk without length goes, whatever its edits.
        ApplyWeldFailure(true);
        return;
    }
    if (m_pWeldRing == nullptr)
        m_pWeldRing = new SWeldRing();
    SWeldRing& sWeld = *m_pWeldRing;
    sWeld.m_bFlarePinchOne = false;
    sWeld.m_bBlendReady = false;

    const float r = m_fStartRadius;
    const float a = std::clamp(ComputeStartAngle(), 0.0f, 180.0f);
    // The lean is used unsquared here, so 45 degrees gives 0.5 where the other two ways store
    // 0.25.
    const float fLean = std::fabs(a - 90.0f) / 90.0f;
    const float s = GetEffectiveFloat(eBranchRecordSkinWeldingSpreadAmount);
    sWeld.m_fAngleFactor = fLean;
    // The centre is the start before it is lifted; the rings below are placed round the moved
    // start.
    sWeld.m_vecCentre = m_vecPos;
    const float P = std::max(GetEffectiveFloat(eBranchRecordSkinWeldingOffset), 0.0001f) * r;
    m_vecPos.z += P;
    m_vecPos = m_vecPos + m_matFrame.GetColumn(2) * (P * fLean);
    // The start's full height over z = 0, not just the lift, so a trunk placed higher gets wider A
    // and C rings whenever the spread is above 0.
    const float h = m_vecPos.z;

    // The ring starts where the spine's first axis points on the ground.
    float fAlpha = 0.0f;
    const OxaVec3 vecFirst = matStart.GetColumn(0);
    const OxaVec3 vecGround(vecFirst.x, vecFirst.y, 0.0f);
    const float fGroundLength = vecGround.Length();
    if (fGroundLength > 0.0f)
    {
        // The arc cosine covers half a turn, so the sign of y supplies the other half: (0, -1)
        // gives -90 degrees. The clamp keeps rounding from pushing the value outside what acos
        // accepts. An axis that points straight up leaves the angle at 0.
        const float fCos = std::clamp(vecGround.x / fGroundLength, -1.0f, 1.0f);
        const float fAngle = std::acos(fCos);
        if (fAngle * 180.0f / c_fWeldPi > 0.001f)
            fAlpha = vecGround.y < 0.0f ? -fAngle : fAngle;
    }
    const float phi0 = fAlpha + GetEffectiveFloat(eBranchRecordSkinRoll) * c_fWeldPi;

    const int n = SizeWeldRings(sWeld, false);

    float f = 0.0f;
    float p = 0.0f;
    SWeldFlares sFlares;
    if (GetEffectiveFloat(eBranchRecordDisplacementFlaresRadius) > 0.0f &&
        GetEffectiveFloat(eBranchRecordDisplacementFlaresHeight) != 0.0f)
    {
        f = GetEffectiveFloat(eBranchRecordDisplacementFlaresRadius);
        sFlares.m_fRadius = f;
        sFlares.m_fAngle = GetEffectiveFloat(eBranchRecordDisplacementFlaresAngle);
        sFlares.m_fNoiseScale = GetEffectiveFloat(eBranchRecordDisplacementFlaresNoiseScale);
        sFlares.m_sNoise = MakeWeldFlareNoise(GetEffectiveInt(eBranchRecordDisplacementFlaresSeed));
        // The steady part of the flare: 0.5 without pinch, 0 at full pinch, where the noise alone
        // shapes it. With a pinch of 0.5, p is 0.25, and noise of 0.4 gives E = 0.25 + 0.4 * 0.5 *
        // 0.75 = 0.4.
        p = 0.5f - 0.5f * GetEffectiveFloat(eBranchRecordDisplacementFlaresPinch) *
                       EvaluatePropertyCurve(eBranchRecordDisplacementFlaresPinch, 0.0f);
    }
    // With r = 0.5, h = 0.1 and s = 1 the radii are 1.2, 1.0 and 0.6.
    const float afRadius[3] = {(h * s + r) * (s + 1.0f), r * (s + 1.0f), h * s + r};
    // The flare fades inwards: with f = 1 and E = 0.4, ring A grows by 1.4, ring B by 1.2 and ring
    // C not at all.
    const float afFlare[3] = {1.0f, 0.5f, 0.0f};
    std::vector<SSkinVertex>* apRings[3] = {&sWeld.m_vecRingA, &sWeld.m_vecRingB, &sWeld.m_vecRingC};
    for (int nRing = 0; nRing < 3; ++nRing)
        for (int kVertex = 0; kVertex < n; ++kVertex)
        {
            const float g = WeldFraction(kVertex, n);
            const float theta = phi0 + 2.0f * c_fWeldPi * g;
            const float E = f > 0.0f ? p + sFlares.Noise(g) * 0.5f * (1.0f - p) : 0.0f;
            const float R = afRadius[nRing] * (1.0f + afFlare[nRing] * f * E);
            SSkinVertex sVertex;
            // The height is fixed at 0, so the rings lie on the ground although the start sits
            // above it. The normals point straight up, and ring A's extras keep the defaults that
            // SizeWeldRings gave them.
            sVertex.in_vPosition =
                OxaVec4(m_vecPos.x + R * std::cos(theta), m_vecPos.y + R * std::sin(theta), 0.0f, 1.0f);
            sVertex.in_vNormal = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
            sVertex.in_vBinormal = OxaVec4(0.0f, 1.0f, 0.0f, 0.0f);
            sVertex.in_vTangent = OxaVec3(1.0f, 0.0f, 0.0f);
            sVertex.in_vTexCoords = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
            (*apRings[nRing])[static_cast<size_t>(kVertex)] = sVertex;
        }
}
