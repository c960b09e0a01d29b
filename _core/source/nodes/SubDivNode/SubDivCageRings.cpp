// The SubDiv node's cage rings: one ring of vertices around every frame (S distinct vertices and a closing one at
// 360 degrees whose U runs on to the full tile range), with radius, base and detail texture coordinates, squeeze
// and relax weight; and on every vertex the displacement vector: the displacement map, the jitter of its
// direction, and the flares around the base (external ones pushed out, internal ones pulling the ring in between
// them). Last the offsets of the attachment ring, so that the rim of the parent's hole moves with the branch.
#include "nodes/SubDivNode/SubDivNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/AngularFalloff.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// "Segments:Radial" and the flare count run to this many; more are never made, whatever an edit says.
constexpr int64_t c_nSubDivMaxRadialSegments = 100000;
constexpr int64_t c_nSubDivMaxFlares = 100000;
constexpr float c_fSubDivDegrees = 0.017453292f; // radians per degree

// A vector of zero, infinite or NaN length comes back as zero, so a caller can test the result's
// length to learn that there was no direction to take.
OxaVec3 UnitOrZero(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f && std::isfinite(fLength) ? v / fLength : OxaVec3(0.0f, 0.0f, 0.0f);
}

// The value remapped into the clamp window [fLow, fHigh] from its place in [0, 1].
float ClampWindow(float v, float fLow, float fHigh)
{
    // Values outside [0, 1] stop at the window's ends: with a window of 0.2 to 0.6, 0.5 gives 0.4
    // and 3 gives 0.6.
    return fLow + (fHigh - fLow) * std::min(std::max(v, 0.0f), 1.0f);
}

// Rounded to the nearest whole number, 1 instead of 0 (or of anything not finite).
float WholeTiles(float u)
{
    // 2.5 becomes 3 and 0.3 becomes 1. A whole count lets the texture meet itself where the ring
    // closes, and never being 0 keeps U from standing still around the ring.
    const float f = std::floor(u + 0.5f);
    return f == 0.0f || !std::isfinite(f) ? 1.0f : f;
}

// The start of the detail clamp window, max(0, offset x 90) brought into (0, 360]; 0 stays 0, and a start that is
// not finite counts as 0.
float DetailClampStart(float fOffset)
{
    float fSigma = std::max(0.0f, fOffset * 90.0f);
    if (!std::isfinite(fSigma))
        return 0.0f;
    if (fSigma > 360.0f)
    {
        // An offset of 5 starts at 450 degrees and wraps to 90. An offset of 8 gives 720, whose
        // remainder 0 is put back to 360, so that a full turn is not confused with no offset.
        fSigma = std::fmod(fSigma, 360.0f);
        if (fSigma == 0.0f)
            fSigma = 360.0f;
    }
    return fSigma;
}

// The signed mean angle in degrees between the edges of the attachment ring (projected onto the plane of the
// node's first ring) and the matching edges of that first ring.
float MatchAttachmentAngle(const std::vector<SSubDivCageVertex>& vecRing, const std::vector<OxaVec3>& vecFirst,
                           const OxaVec3& vecAxis)
{
    // The edges are compared index by index, so both rings need the same count, and at least three
    // vertices to span a plane. Otherwise the answer is no turn at all.
    const size_t A = vecRing.size();
    if (A == 0 || vecFirst.size() < 3 || vecFirst.size() != A)
        return 0.0f;
    const OxaVec3 p0 = vecFirst[0];
    // If the first three vertices coincide or lie on a line, this normal is zero and the
    // projection below leaves the rim's points where they are.
    const OxaVec3 n = UnitOrZero(Cross(vecFirst[1] - p0, vecFirst[2] - p0));
    std::vector<OxaVec3> vecProjected(A);
    for (size_t i = 0; i < A; ++i)
    {
        const OxaVec3& a = vecRing[i].m_vecPosition;
        vecProjected[i] = a - n * Dot(a - p0, n);
    }
    float fSum = 0.0f;
    for (size_t i = 1; i <= A; ++i)
    {
        // The last edge runs from the final vertex back to vertex 0, so A vertices give A edges.
        const size_t j = i == A ? 0 : i;
        const OxaVec3 ea = UnitOrZero(vecProjected[j] - vecProjected[i - 1]);
        const OxaVec3 er = UnitOrZero(vecFirst[j] - vecFirst[i - 1]);
        float fAngle = 0.0f;
        // An edge without length adds 0 degrees but still counts in the mean's divisor.
        if (ea.Length() > 0.0f && er.Length() > 0.0f)
        {
            const float c = Dot(ea, er);
            // Rounding can take the dot product of two unit vectors just past 1 or -1, where acos
            // would give NaN, so the ends are answered directly.
            fAngle = c >= 1.0f ? 0.0f : c <= -1.0f ? 180.0f : std::acos(c) / c_fSubDivDegrees;
        }
        // acos gives no sign. The cross product supplies it: positive when the turn from the
        // ring's edge to the rim's edge is counterclockwise about the axis. Edge angles of 12, 8,
        // 11 and 9 degrees give a mean of 10.
        if (Dot(Cross(er, ea), vecAxis) < 0.0f)
            fAngle = -fAngle;
        fSum += fAngle;
    }
    return fSum / static_cast<float>(A);
}
} // namespace

// Fills m_vecFlares from the seed. The phase, the N places and then each flare's width, height and
// length take their random values from one cursor, so adding, dropping or reordering a draw
// changes the flares that follow for the same seed.
void CSubDivNode::BuildFlares()
{
    m_vecFlares.clear();
    const int64_t N = std::min(IntWithEdit(eSubDivRecordBranchFlaresNumber), c_nSubDivMaxFlares);
    if (N <= 0 || m_pGenerator == nullptr)
        return;
    // The cast gives null for a missing property as well as for one of another type. Without all
    // three the node has no flares.
    const auto* pLength = dynamic_cast<const CSplineProperty*>(
        m_pGenerator->GetPropertyByIndex(static_cast<uint32_t>(eSubDivRecordBranchFlaresLength)));
    const auto* pWidth = dynamic_cast<const CSplineProperty*>(
        m_pGenerator->GetPropertyByIndex(static_cast<uint32_t>(eSubDivRecordBranchFlaresWidth)));
    const auto* pHeight = dynamic_cast<const CSplineProperty*>(
        m_pGenerator->GetPropertyByIndex(static_cast<uint32_t>(eSubDivRecordBranchFlaresHeight)));
    if (pLength == nullptr || pWidth == nullptr || pHeight == nullptr)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<error>[INTERNAL ERROR - '%s']Failed to retrieve flare dimension properties from "
                             "generator.\n",
                             GetName().c_str());
        return;
    }
    // The detour through 64 bits keeps the low 32 bits of the seed, so a negative seed wraps to a
    // large unsigned one.
    const auto uiSeed = static_cast<uint32_t>(static_cast<uint64_t>(IntWithEdit(eSubDivRecordBranchFlaresSeed)));
    const unsigned s0 = RandomTableStart(uiSeed);
    unsigned uiCursor = s0 + 1;
    const float fPhase = RandomTable[uiCursor] * c_fTwoPi;
    std::vector<float> vecR(static_cast<size_t>(N));
    for (float& r : vecR)
        r = RandomTableDraw(uiCursor) * 0.9f + 0.1f;
    // Sorting gives the k-th smallest random place the k-th even place as its partner below.
    // Unsorted, a rising balance would drag flares past one another.
    std::sort(vecR.begin(), vecR.end());

    const float fBalance = GetNodeEffectiveFloat(*this, eSubDivRecordBranchFlaresBalance);
    const float S = GetEffectiveSizeScalar();
    // The width takes its edit here as a plain offset added to the property's mean, and 0 when the
    // slot has no edit.
    const SNodeEdit* pWidthEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eSubDivRecordBranchFlaresWidth].nEditIndex);
    const float fWidthEdit = pWidthEdit != nullptr ? pWidthEdit->fOffset : 0.0f;
    const float fHeightValue = GetNodeEffectiveFloat(*this, eSubDivRecordBranchFlaresHeight);
    const float fLengthValue = GetNodeEffectiveFloat(*this, eSubDivRecordBranchFlaresLength);
    m_vecFlares.resize(static_cast<size_t>(N));
    for (int64_t k = 0; k < N; ++k)
    {
        const float r = vecR[static_cast<size_t>(k)];
        SSubDivFlare& sFlare = m_vecFlares[static_cast<size_t>(k)];
        // Balance 0 keeps the random place and balance 1 gives the even place k/N. With N = 4, k =
        // 1, r = 0.4 and balance 0.5 the place is 0.4 + 0.5 * (0.25 - 0.4) = 0.325 of a turn,
        // before the phase is added.
        float fAngle = c_fTwoPi * (r + fBalance * (static_cast<float>(k) / static_cast<float>(N) - r)) + fPhase;
        if (fAngle > c_fTwoPi)
            fAngle -= c_fTwoPi;
        sFlare.m_fAngle = fAngle;
        // The width is a share of the arc one flare would have if all were evenly spread: 0.5
        // among 4 flares is 0.5 * 2 pi / 4, about 0.785 radians. The variance term swings both
        // ways, as 2 * draw - 1 runs from -1 to 1 for draws from 0 to 1.
        sFlare.m_fWidth = (pWidth->m_fValue + fWidthEdit + pWidth->m_fVariance * (2.0f * RandomTableDraw(uiCursor) - 1.0f)) *
                          c_fTwoPi / static_cast<float>(N);
        // The height is a distance along the branch, so it scales with the node's size and is cut
        // off at 0. The length below stays unscaled, because BuildCageRings multiplies the flare
        // sum by the ring's radius.
        sFlare.m_fHeight = std::max(0.0f, fHeightValue * S + pHeight->m_fValue * S +
                                              pHeight->m_fVariance * S * (2.0f * RandomTableDraw(uiCursor) - 1.0f));
        sFlare.m_fLength =
            fLengthValue + pLength->m_fValue + pLength->m_fVariance * (2.0f * RandomTableDraw(uiCursor) - 1.0f);
    }
}

// Adds up what every flare gives at one point: fTurn is the fraction of a turn around the ring, t
// the spine parameter and d the distance along the branch. Overlapping flares add without a limit.
float CSubDivNode::SumFlares(float fTurn, float t, float d) const
{
    const float fPinch = GetNodeEffectiveFloat(*this, eSubDivRecordBranchFlaresPinch);
    const float fTwist = GetNodeEffectiveFloat(*this, eSubDivRecordBranchFlaresTwist);
    const OxaBezierSpline* pAcross = FindRecordProfile(m_pGenerator, eSubDivRecordBranchFlaresLength);
    const OxaBezierSpline* pAlong = FindRecordProfile(m_pGenerator, eSubDivRecordBranchFlaresHeight);
    // Both profiles are needed for the falloff, so if either is missing the flares have no effect.
    if (pAcross == nullptr || pAlong == nullptr)
        return 0.0f;
    float fSum = 0.0f;
    for (const SSubDivFlare& sFlare : m_vecFlares)
    {
        SAngularFeature sFeature;
        sFeature.m_fAngle = sFlare.m_fAngle;
        sFeature.m_fHalfWidth = sFlare.m_fWidth;
        // The names cross over here: a flare's height is its reach along the branch, and its
        // length is how strongly it pushes.
        sFeature.m_fLength = sFlare.m_fHeight;
        sFeature.m_fStrength = sFlare.m_fLength;
        // The twist grows with t: a twist of 0.5 halfway along passes 0.25 of a turn, about 1.57
        // radians.
        fSum += EvaluateAngularFalloff(sFeature, m_pPropertyValues[eSubDivRecordBranchFlaresLength], pAcross,
                                       m_pPropertyValues[eSubDivRecordBranchFlaresHeight], pAlong, this,
                                       t * fTwist * c_fTwoPi, d, fPinch, fTurn);
    }
    return fSum;
}

// Needs the frames and, for an attached branch, the rim of the hole already in place. The steps
// build on each other: ring size, then each frame's radius and V, then start angle and rim V,
// which read those, then flares, vertices and rim offsets. BuildCagePolygons relies on the S by F
// layout made here.
void CSubDivNode::BuildCageRings()
{
    // Cleared before the early return, so that a node without a cage or frames keeps no rings from
    // an earlier build.
    m_vecCageVertices.clear();
    m_vecSeamVertices.clear();
    m_vecFlares.clear();
    m_vecAttachmentOffsets.clear();
    if (FindSubDCage() == nullptr || m_vecFrames.empty())
        return;

    // Vertices per ring: an even number of segments, unless a ring size is forced or the attachment ring sets it.
    int64_t v = std::clamp<int64_t>(IntWithEdit(eSubDivRecordSegmentsRadial), 3, c_nSubDivMaxRadialSegments) + 1;
    // v counts the closing vertex too, so an odd v means an even number of segments: 7 segments
    // give v = 8, raised to 9, which makes 8 segments.
    if (v % 2 == 0)
        ++v;
    // A forced size also counts the closing vertex, so its least value 4 is a triangle. It is not
    // made even.
    if (m_nForcedRingSize != -1)
        v = std::clamp<int64_t>(m_nForcedRingSize, 4, c_nSubDivMaxRadialSegments + 1);
    // The rim has the last word, over a forced size as well, because BuildCagePolygons joins it to
    // the first ring vertex for vertex and leaves it out when the counts differ.
    if (!m_vecAttachmentRing.empty())
        v = static_cast<int64_t>(std::min<size_t>(m_vecAttachmentRing.size(), c_nSubDivMaxRadialSegments)) + 1;
    const int S = static_cast<int>(v - 1);
    const size_t F = m_vecFrames.size();
    m_vecCageVertices.resize(static_cast<size_t>(S) * F);
    // The closing vertices are kept apart, so vertex P of ring i stays at i * S + P in the main
    // array.
    m_vecSeamVertices.resize(F);

    STexCoordSettings sBase;
    STexCoordSettings sDetail;
    GetTexCoordSettings(sBase);
    GetDetailTexCoordSettings(sDetail);
    const float fSizeScale = GetEffectiveSizeScalar();
    // A size of 0 gives an inverse of 0 instead of a division by zero. The relative tile counts
    // then come out as 0 and are raised to 1 below.
    const float fInverseScale = fSizeScale != 0.0f ? 1.0f / fSizeScale : 0.0f;
    // A relative repeat grows with the square root of the unscaled radius: repeat 2 at radius 4
    // and scale 1 gives 4 tiles.
    const float fBaseU = sBase.m_nUAbsolute != 0 ? sBase.m_fURepeat
                                                   : sBase.m_fURepeat * std::sqrt(m_fRadius * fInverseScale);
    m_fBaseUTiles = WholeTiles(fBaseU);
    float fDetailU = sDetail.m_nUAbsolute != 0 ? sDetail.m_fURepeat
                                                 : sDetail.m_fURepeat * std::sqrt(m_fRadius * fInverseScale);
    // A clamped detail U covers a window and does not run around the seam, so it may keep a
    // fraction of a tile.
    if (!sDetail.m_bClampU)
        fDetailU = std::floor(fDetailU + 0.5f);
    // The count must not be 0, as the width of the detail window is later found by dividing 360 by
    // it.
    m_fDetailUTiles = fDetailU == 0.0f || !std::isfinite(fDetailU) ? 1.0f : fDetailU;

    // Radius and texture V per frame.
    const int nRadiusRecord = GetNodeEffectiveOption(*this, eSubDivRecordBranchRadiusStyle) == 1
                                  ? eSubDivRecordBranchRelativeRadius
                                  : eSubDivRecordBranchAbsoluteRadius;
    for (size_t i = 0; i < F; ++i)
    {
        SFrameVertex& sFrame = m_vecFrames[i];
        const float t = sFrame.m_fT;
        const float d = sFrame.m_fDistance;
        sFrame.m_nFirstVertex = static_cast<int32_t>(i) * S;
        sFrame.m_nVertexCount = S;
        float r = ProfileValue(nRadiusRecord, t) * m_fRadius;
        // A negative or non-finite radius becomes 0, which collapses the ring to a point on the
        // spine and keeps NaN out of the vertices.
        r = std::isfinite(r) ? std::max(r, 0.0f) : 0.0f;
        sFrame.m_fRadius = sFrame.m_fRadius2 = r;
        // Absolute V follows t, whatever the branch's length. Otherwise V follows the distance
        // along it, so a longer branch takes more tiles.
        sFrame.m_fV = sBase.m_bVAbsolute
                          ? t * ProfileValue(eSubDivRecordTextureCoordinatesBaseVTile, t) * sBase.m_fVScaleSigned +
                                sBase.m_fVStart
                          : sBase.m_fVScaleSigned * d * 0.075f + sBase.m_fVStart;
        sFrame.m_fV2 = sDetail.m_bVAbsolute ? t * sDetail.m_fVScaleSigned + sDetail.m_fVStart
                                            : d * sDetail.m_fVScaleSigned * 0.075f + sDetail.m_fVStart;
    }

    // The start angle: the attachment ring's edges matched, or the forced ring's quarter turn and a half.
    float fAlpha = m_nForcedRingSize != -1 ? 135.0f : 0.0f;
    const SFrameVertex& sFirst = m_vecFrames.front();
    if (!m_vecAttachmentRing.empty())
    {
        // A trial ring without any start angle, so that the angle measured against the rim is the
        // whole turn the real ring needs. It replaces the forced ring's 135 degrees.
        std::vector<OxaVec3> vecFirst(static_cast<size_t>(S));
        for (int k = 0; k < S; ++k)
        {
            const float fTheta = static_cast<float>(k) / static_cast<float>(S) * 360.0f * c_fSubDivDegrees;
            vecFirst[static_cast<size_t>(k)] =
                sFirst.m_vecPosition +
                (sFirst.m_vecAxisA * std::cos(fTheta) + sFirst.m_vecAxisB * std::sin(fTheta)) * sFirst.m_fRadius;
        }
        fAlpha = MatchAttachmentAngle(m_vecAttachmentRing, vecFirst, UnitOrZero(m_matFrame.GetColumn(1)));
        if (m_pHandDrawn != nullptr)
            fAlpha += 90.0f;
    }

    // The attachment ring's texture V, extrapolated from the first two rings to the ring's centre.
    m_fAttachmentBaseV = 0.0f;
    m_fAttachmentDetailV = 0.0f;
    if (!m_vecAttachmentRing.empty())
    {
        // The slope of V needs two frames with growing distance. Without them the rim's V starts
        // from 0.
        if (F >= 2 && m_vecFrames[1].m_fDistance > m_vecFrames[0].m_fDistance)
        {
            const size_t n = m_vecAttachmentRing.size();
            float fPerimeter = 0.0f;
            OxaVec3 vecCentre;
            for (size_t k = 0; k < n; ++k)
            {
                fPerimeter += (m_vecAttachmentRing[(k + 1) % n].m_vecPosition - m_vecAttachmentRing[k].m_vecPosition)
                                  .Length();
                vecCentre += m_vecAttachmentRing[k].m_vecPosition;
            }
            vecCentre = vecCentre / static_cast<float>(n);
            const float r0 = m_vecFrames[0].m_fRadius;
            // How much longer the rim is than the first ring's circumference: a perimeter of 12.57
            // at radius 1 gives about 2. A first ring of radius 0 has no circumference to compare
            // with and counts as 1.
            const float f = r0 > 0.0f ? fPerimeter / (c_fTwoPi * r0) : 1.0f;
            const float g = GetNodeEffectiveFloat(*this, eSubDivRecordBranchIntersectionTextureDensity);
            const float fDelta = m_vecFrames[1].m_fDistance - m_vecFrames[0].m_fDistance;
            const float h = (vecCentre - m_vecFrames[0].m_vecPosition).Length();
            // Steps back from the first ring along the slope of V. With V of 0.3 and 0.5 two units
            // apart, f = 2, g = 1 and h = 0.5, the rim gets 0.3 - 0.1 * 2 * 0.5 = 0.2.
            m_fAttachmentBaseV =
                m_vecFrames[0].m_fV - (m_vecFrames[1].m_fV - m_vecFrames[0].m_fV) / fDelta * f * g * h;
            m_fAttachmentDetailV =
                m_vecFrames[0].m_fV2 - (m_vecFrames[1].m_fV2 - m_vecFrames[0].m_fV2) / fDelta * f * g * h;
        }
        // The ring vertices' detail V goes through the same window, so the rim has to as well to
        // stay on the same stretch of texture.
        if (sDetail.m_bClampV)
            m_fAttachmentDetailV = ClampWindow(m_fAttachmentDetailV, sDetail.m_fClampBottom, sDetail.m_fClampTop);
    }

    // What the vertex loop reads of the displacement map and the flares.
    BuildFlares();
    const float fAmount = GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementBranchAmount);
    const float fOffset = GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementBranchOffset);
    const float fJitter = GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementBranchDirectionOffset);
    const auto fMapUTile = static_cast<float>(IntWithEdit(eSubDivRecordDisplacementBranchUTile));
    const float fMapVTile = GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementBranchVTile);
    const float fMapUOffset = GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementBranchUOffset);
    const float fMapVOffset = GetNodeEffectiveFloat(*this, eSubDivRecordDisplacementBranchVOffset);
    const SNodePropertyValue& sSourceSlot = m_pPropertyValues[eSubDivRecordDisplacementBranchSource];
    const SNodeEdit* pSourceEdit = FindNodeEdit(m_aEdits, sSourceSlot.nEditIndex);
    // An edit replaces the source outright rather than adding to it, and an edit of -1 leaves the
    // slot's own value in force.
    const int nSource = pSourceEdit != nullptr && pSourceEdit->nOffset != -1 ? pSourceEdit->nOffset : sSourceSlot.nValue;
    const bool bMapRing = GetNodeEffectiveOption(*this, eSubDivRecordDisplacementBranchMapping) == 1;
    const bool bInternal = GetNodeEffectiveOption(*this, eSubDivRecordBranchFlaresStyle) == 1;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    auto Sample = [&](float u, float vv) {
        const float uu = u * fMapUTile + fMapUOffset;
        const float vvv = vv * fMapVTile - fMapVOffset;
        // Without a model the sample is 0.5, the neutral height: the displacement subtracts 0.5,
        // so only the offset property still pushes.
        return pModel != nullptr ? pModel->SampleRoughness(nSource, m_nBranchMaterial, uu, vvv) : 0.5f;
    };
    const float fSqueeze = GetNodeEffectiveFloat(*this, eSubDivRecordBranchSqueezeAmount);
    const float fDampening = GetNodeEffectiveFloat(*this, eSubDivRecordBranchSqueezeVerticalDampening);
    const float fRelax = GetNodeEffectiveFloat(*this, eSubDivRecordBranchIntersectionRelaxScale);
    const bool bAttached = !m_vecAttachmentRing.empty();
    // The share of the turn, in degrees, that the clamped detail texture covers: 4 tiles give 90.
    const float fWindow = 360.0f / m_fDetailUTiles;
    const float fSigma = DetailClampStart(sDetail.m_fUOffset);
    // A window that would run past 360 is moved back to end there: a start of 300 with a width of
    // 90 becomes 270.
    const float fWindowStart = fSigma + fWindow > 360.0f ? 360.0f - fWindow : fSigma;

    unsigned uiJitter = 0;
    float fLowest = std::numeric_limits<float>::max();
    float fHighest = -std::numeric_limits<float>::max();
    // The box grows from the node's present one and takes in squeezed positions, not the
    // displacements.
    OxaBox box = GetBoundingBox();
    for (size_t i = 0; i < F; ++i)
    {
        const SFrameVertex& sFrame = m_vecFrames[i];
        const float t = sFrame.m_fT;
        const float R = sFrame.m_fRadius;
        // k is the share by which the ring is drawn towards its centre. Dampening weakens it as
        // the frame's C axis nears the vertical: with squeeze 0.5, dampening 1 and both profiles
        // at 1, a z of 1 gives k = 0 and a z of 0 gives 0.5.
        float k = 0.0f;
        if (fSqueeze > 0.0f)
            k = fSqueeze * ProfileValue(eSubDivRecordBranchSqueezeAmount, t) *
                (1.0f - std::fabs(sFrame.m_vecAxisC.z) * fDampening *
                            ProfileValue(eSubDivRecordBranchSqueezeVerticalDampening, t));
        const float fAmountAlong = fAmount * ProfileValue(eSubDivRecordDisplacementBranchAmount, t);
        const float fJitterAlong = 2.0f * fJitter * ProfileValue(eSubDivRecordDisplacementBranchDirectionOffset, t);
        const float fContribution = ProfileValue(eSubDivRecordBranchFlaresContribution, t);
        // A free branch relaxes by the square root of t, so not at all at its base and by half at
        // t = 0.25. An attached one has no such fade and can relax at the joint.
        const float fRelaxWeight = R * (bAttached ? 1.0f : std::sqrt(std::max(t, 0.0f))) *
                                   ProfileValue(eSubDivRecordBranchIntersectionRelaxScale, t) * fRelax;
        // P = S makes the closing vertex at a full turn, of which BuildCagePolygons reads only the
        // U. It takes jitter draws like the others, so skipping it would change the jitter of the
        // following rings.
        for (int P = 0; P <= S; ++P)
        {
            const float phi = static_cast<float>(P) / static_cast<float>(S);
            const float fTheta = (phi * 360.0f + fAlpha) * c_fSubDivDegrees;
            const OxaVec3 vecDirection = sFrame.m_vecAxisA * std::cos(fTheta) + sFrame.m_vecAxisB * std::sin(fTheta);
            SSubDivCageVertex& sVertex =
                P < S ? m_vecCageVertices[i * static_cast<size_t>(S) + static_cast<size_t>(P)] : m_vecSeamVertices[i];
            sVertex = SSubDivCageVertex();
            OxaVec3 vecPosition = sFrame.m_vecPosition + vecDirection * R;
            // Taken before the squeeze, so displacement and flares push along the round ring's
            // radius. It is zero when the ring has no radius.
            sVertex.m_vecRadial = UnitOrZero(vecPosition - sFrame.m_vecPosition);
            if (fSqueeze > 0.0f)
            {
                // Only x and y move. The height z is kept, so the squeeze narrows the ring
                // sideways.
                vecPosition.x += (sFrame.m_vecPosition.x - vecPosition.x) * k;
                vecPosition.y += (sFrame.m_vecPosition.y - vecPosition.y) * k;
            }
            sVertex.m_vecPosition = vecPosition;
            // The twist shifts a whole ring by the same amount, as its V is shared, so the closing
            // vertex stays exactly m_fBaseUTiles ahead of the first.
            sVertex.m_fBaseU = m_fBaseUTiles * phi + sBase.m_fUOffset + sBase.m_fUTwist * sFrame.m_fV;
            sVertex.m_fBaseV = sFrame.m_fV;
            sVertex.m_fDetailV = sDetail.m_bClampV ? ClampWindow(sFrame.m_fV2, sDetail.m_fClampBottom, sDetail.m_fClampTop)
                                                   : sFrame.m_fV2;
            if (!sDetail.m_bClampU)
                sVertex.m_fDetailU = m_fDetailUTiles * phi + sDetail.m_fUOffset + sDetail.m_fUTwist * sVertex.m_fDetailV;
            else
            {
                // Vertices outside the window take its nearest edge. With a window of 90 degrees
                // starting at 90, phi = 0.375 is 135 degrees and lands halfway between the left
                // and right clamp values.
                const float fAngle = std::min(std::max(phi * 360.0f, fWindowStart), fWindowStart + fWindow);
                sVertex.m_fDetailU = (fAngle - fWindowStart) / fWindow * (sDetail.m_fClampRight - sDetail.m_fClampLeft) +
                                     sDetail.m_fClampLeft;
            }

            // The displacement map along the radial direction, jittered.
            const float fSample = bMapRing ? Sample(phi, t) : Sample(sVertex.m_fBaseU, sVertex.m_fBaseV);
            // The jitter starts once per node, from the first vertex's sample: 0.5 seeds with
            // 50000. A non-finite sample seeds with 0, since converting it to an integer is
            // undefined. The cursor then runs on through all rings, so the order of these loops is
            // part of the result.
            if (i == 0 && P == 0)
                uiJitter = RandomTableStart(static_cast<unsigned>(
                    static_cast<uint64_t>(std::isfinite(fSample) ? static_cast<int64_t>(fSample * 100000.0f) : 0)));
            // Separate statements fix the order of the draws, which C++ leaves open between the
            // arguments of one call.
            const float q1 = RandomTableDraw(uiJitter);
            const float q2 = RandomTableDraw(uiJitter);
            const float q3 = RandomTableDraw(uiJitter);
            OxaVec3 vecPush = sVertex.m_vecRadial +
                              OxaVec3(2.0f * q1 - 1.0f, 2.0f * q2 - 1.0f, 2.0f * q3 - 1.0f) * fJitterAlong;
            const float fPushLength = vecPush.Length();
            // Jitter can cancel the radial direction, and a collapsed ring has none. A zero push
            // stays zero here and is not divided.
            if (fPushLength > 0.0f)
                vecPush = vecPush / fPushLength;
            // A sample of 0.5 with no offset moves nothing. A sample of 0.75 with an amount of 1
            // at radius 2 pushes out by 0.5, and a darker sample pulls in.
            sVertex.m_vecDisplacement = vecPush * ((fSample - 0.5f + fOffset) * fAmountAlong * R);

            if (!m_vecFlares.empty())
            {
                const float fFlares = SumFlares(phi, t, sFrame.m_fDistance) * fContribution;
                if (!bInternal)
                    sVertex.m_vecDisplacement += sVertex.m_vecRadial * (fFlares * R);
                else
                {
                    // Internal flares only record their range in this pass. Their pull depends on
                    // the lowest and highest sums of all rings, which are not known until the
                    // loops end.
                    fLowest = std::min(fLowest, fFlares);
                    fHighest = std::max(fHighest, fFlares);
                }
            }
            sVertex.m_fRelaxWeight = fRelaxWeight;
            box.ExpandToInclude(vecPosition);
        }
    }
    SetBoundingBox(box);

    // Internal flares pull the ring in between them, by where each vertex stands between the lowest and highest
    // sums.
    if (!m_vecFlares.empty() && bInternal && fHighest > fLowest)
        for (size_t i = 0; i < F; ++i)
        {
            const SFrameVertex& sFrame = m_vecFrames[i];
            const float fContribution = ProfileValue(eSubDivRecordBranchFlaresContribution, sFrame.m_fT);
            for (int P = 0; P <= S; ++P)
            {
                const float phi = static_cast<float>(P) / static_cast<float>(S);
                SSubDivCageVertex& sVertex =
                    P < S ? m_vecCageVertices[i * static_cast<size_t>(S) + static_cast<size_t>(P)] : m_vecSeamVertices[i];
                // A sum equal to fHighest gives 0 and leaves the vertex alone, while one equal to
                // fLowest gives -1 and pulls it in. With a range of 0 to 2, a sum of 0.5 gives
                // -0.75. The range is known not to be empty here, so the division holds.
                const float w = (SumFlares(phi, sFrame.m_fT, sFrame.m_fDistance) - fLowest) / (fHighest - fLowest) - 1.0f;
                sVertex.m_vecDisplacement += sVertex.m_vecRadial * (fContribution * sFrame.m_fRadius * w);
            }
        }

    // The rim of the parent's hole moves with the displacement map at the base.
    if (bAttached)
    {
        const size_t n = m_vecAttachmentRing.size();
        // One offset per rim vertex, a match that BuildCagePolygons checks before it joins the
        // rim.
        m_vecAttachmentOffsets.resize(n);
        const float fAmountBase = ProfileValue(eSubDivRecordDisplacementBranchAmount, 0.0f);
        const float fSecondT = F > 1 ? m_vecFrames[1].m_fT : 0.0f;
        for (size_t k = 0; k < n; ++k)
        {
            const SSubDivCageVertex& sRim = m_vecAttachmentRing[k];
            // Ring mapping samples one ring step before the base, at minus the second frame's t.
            // The other mapping uses the rim's own U with the V extrapolated above.
            const float fSample = bMapRing ? Sample(static_cast<float>(k) / static_cast<float>(S), -fSecondT)
                                           : Sample(sRim.m_fBaseU, m_fAttachmentBaseV);
            // The same formula as for the rings, with the amount and radius of the base, but
            // without jitter or flares.
            m_vecAttachmentOffsets[k] =
                sRim.m_vecRadial * ((fSample - 0.5f + fOffset) * fAmount * fAmountBase * m_vecFrames[0].m_fRadius);
        }
    }
}
