// The spine node's sample points: the fractions along each part where rings and fronds are laid (segment
// count, weld points, the fork, a break or a cut, the frond ends), the points taken from the path at those
// fractions, the fork trimming and axis, and the later removal of nearly straight points.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
// The value with the node's integer edit offset, in 64 bits: both come from files.
int64_t SampleInt(const CSpineNode& node, int nRecord)
{
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex);
    return static_cast<int64_t>(node.m_pPropertyValues[nRecord].nValue) + (pEdit ? pEdit->nOffset : 0);
}

// Inserts x before the first entry above it, or finds an equal entry; the index either way.
int InsertFraction(std::vector<float>& vecF, float x)
{
    // The list must be sorted ascending. The search stops at the first entry above x, so an equal
    // entry sits just before it, and of several equal entries the last is found. Looking up 0.5 in
    // 0, 0.5, 1 gives index 1 and inserts nothing. Looking up 0.6 inserts it at index 2.
    const auto it = std::upper_bound(vecF.begin(), vecF.end(), x);
    if (it != vecF.begin() && *(it - 1) == x)
        return static_cast<int>(it - vecF.begin()) - 1;
    const auto itNew = vecF.insert(it, x);
    return static_cast<int>(itNew - vecF.begin());
}

// Every later entry moves down by one, so an index a caller holds past nIndex has to be lowered by
// the caller.
void EraseFraction(std::vector<float>& vecF, int nIndex)
{
    vecF.erase(vecF.begin() + nIndex);
}

// Half of one over the entry count, slightly under half an even step: 11 entries, 0.1 apart, give
// about 0.045. The value depends on the current size, so it is asked for again after entries come
// or go. The floor of 1 keeps an empty list from dividing by zero.
float MinimumSpacing(const std::vector<float>& vecF)
{
    return 0.5f / static_cast<float>(std::max<size_t>(1, vecF.size()));
}

// Degrees between two directions, 0 at a cosine of 1 or more and 180 at -1 or less.
float AngleBetween(const OxaVec3& a, const OxaVec3& b)
{
    const float fLengths = a.Length() * b.Length();
    // Written as a negated test so that NaN lengths also end here, together with zero vectors,
    // before the division.
    if (!(fLengths > 0.0f))
        return 0.0f;
    const float fCos = Dot(a, b) / fLengths;
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * 180.0f / c_fPi;
}

// After a frond end went in at nIndex: a neighbour closer than the minimum spacing goes, unless it is the
// first or last entry, the fork entry or one of the two after it, or the other frond end. Indices held in
// pOther and pFork follow the removal.
void DropCloseNeighbour(std::vector<float>& vecF, int& nIndex, int* pOther, int nFork)
{
    const float s = MinimumSpacing(vecF);
    const int nCount = static_cast<int>(vecF.size());
    // Both candidate indices are fixed before the loop starts. That holds up because the function
    // returns right after the first removal, so at most one neighbour goes, the lower one being
    // tried first.
    for (const int n : {nIndex - 1, nIndex + 1})
    {
        if (n <= 0 || n >= nCount - 1 || (nFork >= 0 && n >= nFork && n <= nFork + 2) ||
            (pOther && *pOther == n))
            continue;
        if (std::fabs(vecF[static_cast<size_t>(n)] - vecF[static_cast<size_t>(nIndex)]) < s)
        {
            EraseFraction(vecF, n);
            if (n < nIndex)
                --nIndex;
            if (pOther && *pOther > n)
                --*pOther;
            return;
        }
    }
}
} // namespace

// Rebuilds one level of detail in stages. For the main part and, on a fork, the two fork parts, it
// first settles a sorted list of fractions of the path, then turns these into points with
// distances, frames and parameters, and last trims the part at the fork. The order matters: each
// stage works on the indices the earlier ones left, and the fork axis and the wind data need the
// finished points of all parts.
void CSpineNode::SampleSpinePoints(SSpineLod& sLod)
{
    // The bounding box is written by the first level alone, or by a record sampled while the level
    // list is still empty. Other levels leave it as it is.
    const bool bFirstRecord = m_vecLods.empty() || &sLod == &m_vecLods.front();
    if (bFirstRecord)
        SetBoundingBox(OxaBox());
    // Clearing comes before the length test below, so a path without length leaves empty parts
    // rather than points from an earlier run. A frond index of -1 stands for no frond.
    for (std::unique_ptr<SSpinePart>& pPart : sLod.m_apParts)
        if (pPart)
        {
            pPart->m_vecPoints.clear();
            pPart->m_nFrondFirst = pPart->m_nFrondLast = -1;
            pPart->m_fLength = pPart->m_fLength2 = 0.0f;
        }
    if (!sLod.m_apParts[0])
        sLod.m_apParts[0] = std::make_unique<SSpinePart>();
    // A path without length has nowhere to put points; nothing below may divide by it.
    if (!std::isfinite(m_fTotalLength) || m_fTotalLength <= 0.0f)
    {
        SetState(c_uiStateHasSkin, false);
        return;
    }

    OxaBox boxPoints;
    const bool bWelded = (m_uiSpineFlags & c_uSpineWelded) != 0;
    const int nStyle = GetNodeEffectiveOption(*this, eSpineRecordSegmentsStyle);
    const float fCurveLod = EvaluateSpineProfile(eSpineRecordLevelOfDetailLengthSegments, 0.0f);
    const float fMultiplier = GetNodeEffectiveFloat(*this, eSpineRecordSegmentsMultiplier) *
                              EvaluateSpineProfile(eSpineRecordLevelOfDetailSegmentMultiplier, 0.0f);
    const float fScale = GetEffectiveSizeScalar();
    const float fWeldRatio = m_fWeldLength / m_fTotalLength;

    // The curve of "Segments:Length": the node's edit curve over the generator's, or the generator's.
    const OxaBezierSpline* pGeneratorCurve = nullptr;
    if (m_pGenerator)
        if (OxaProperty* pProperty = m_pGenerator->GetPropertyByIndex(eSpineRecordSegmentsLength);
            pProperty && pProperty->IsSplineProperty())
        {
            auto* pCurve = static_cast<CSplineProperty*>(pProperty);
            pCurve->AllocateProfileSpline();
            pGeneratorCurve = pCurve->FindProfileSpline();
        }
    // An edit curve on the node takes the place of the generator's, which is then passed along as
    // the second curve. Without an edit the second is null, so the generator's curve isn't handed
    // over twice.
    const SNodeEdit* pLengthEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eSpineRecordSegmentsLength].nEditIndex);
    const OxaBezierSpline* pDensity = pLengthEdit && pLengthEdit->pProfile ? pLengthEdit->pProfile : pGeneratorCurve;
    const OxaBezierSpline* pDensitySecond = pDensity == pGeneratorCurve ? nullptr : pGeneratorCurve;

    for (int i = 0; i < 3; ++i)
    {
        // Read again on each pass, because a fork part that can't be built clears the flag further
        // down. When that happens on part 1, the loop stops before part 2.
        const bool bForked = (m_uiSpineFlags & c_uSpineBifurcated) != 0;
        if (i > 0 && !bForked)
            break;
        if (!sLod.m_apParts[i])
            sLod.m_apParts[i] = std::make_unique<SSpinePart>();
        SSpinePart& sPart = *sLod.m_apParts[i];

        // The segment count.
        const double dMinimum = bForked ? 2.0 : 1.0;
        const double dLength = static_cast<double>(SampleInt(*this, eSpineRecordSegmentsLength));
        double dCount = 0.0;
        if (nStyle == 0 || nStyle == 1)
        {
            // Styles 0 and 1 make the count grow with the length relative to the size scalar. With
            // a value of 50, a length of 100, a scalar of 10 and both level factors at 1, the
            // count is 50 * 10 * 0.04 = 20. A scalar of zero gives 0, which the minimum then lifts
            // to 1, or to 2 on a fork.
            const double dRelative = fScale != 0.0f ? static_cast<double>(m_fTotalLength) / fScale : 0.0;
            dCount = dLength * dRelative * 0.04 * fCurveLod * fMultiplier;
        }
        else
            dCount = dLength * fCurveLod * fMultiplier;
        std::vector<float> vecF;
        // Tested before the conversion to unsigned, which is undefined for NaN and infinity. The
        // list stays empty here, and the size test further down fills in the two ends.
        if (!std::isfinite(dCount))
            g_pSysApp->Print("<warning>%s: the segment count along the spine is not a finite number; the ends "
                             "alone are sampled.\n",
                             GetName().c_str());
        else
        {
            dCount = std::max(dMinimum, dCount);
            if (dCount > c_nMaxSampleFractions)
            {
                // The count comes out alike for each part, so the main part alone reports it and a
                // fork doesn't print the warning three times.
                if (i == 0)
                    g_pSysApp->Print("<warning>%s: %g segments along the spine are more than %d; %d are used.\n",
                                     GetName().c_str(), dCount, c_nMaxSampleFractions, c_nMaxSampleFractions);
                dCount = c_nMaxSampleFractions;
            }
            // The fraction is dropped, so 7.9 becomes 7 segments. An even layout of n segments has
            // n + 1 fractions: 4 segments give 0, 0.25, 0.5, 0.75 and 1.
            const unsigned nCount = static_cast<unsigned>(dCount);
            if (pDensity)
                pDensity->ComputeDistribution(nCount, vecF, pDensitySecond);
            else
                for (unsigned n = 0; n <= nCount; ++n)
                    vecF.push_back(static_cast<float>(n) / static_cast<float>(nCount));
        }
        if (vecF.size() < 2 || !std::all_of(vecF.begin(), vecF.end(), [](float f) { return std::isfinite(f); }))
        {
            // An empty list has already been reported above as a bad count, so only a filled list
            // holding a non-finite entry is reported here.
            if (vecF.size() >= 2)
                g_pSysApp->Print("<warning>%s: the segment density along the spine is not a finite number; the "
                                 "ends alone are sampled.\n",
                                 GetName().c_str());
            vecF = {0.0f, 1.0f};
        }

        // Weld points.
        const int64_t nWeld = SampleInt(*this, eSpineRecordSegmentsWeld);
        if (bWelded && nWeld > 0 && m_fWeldLength > 0.0f)
        {
            // The weld count comes from file values, so it is capped before it decides how many
            // entries are inserted.
            const int w = static_cast<int>(std::min<int64_t>(nWeld, c_nMaxSampleFractions));
            const float fw = std::min(1.0f, fWeldRatio);
            if (GetNodeEffectiveOption(*this, eSpineRecordBranchWeldingStyle) == 0)
            {
                // Style 0 reuses the fractions below the weld end and spreads them evenly. Take 0,
                // 0.25, 0.5, 0.75, 1 with a weld end of 0.3 and 4 weld points. 0.3 goes in at
                // index 2, two zeros in front move it to index 4, and the entries before it become
                // 0, 0.075, 0.15 and 0.225. If more than w entries already lie below the weld end,
                // the larger number is kept.
                int e = InsertFraction(vecF, fw);
                while (e < w)
                {
                    vecF.insert(vecF.begin(), 0.0f);
                    ++e;
                }
                for (int k = 0; k < e; ++k)
                    vecF[static_cast<size_t>(k)] = static_cast<float>(k) / static_cast<float>(e) * fw;
                sLod.m_nWeldPoints = e;
                if (static_cast<size_t>(e + 1) < vecF.size() &&
                    vecF[static_cast<size_t>(e + 1)] - fw < 0.15f * fWeldRatio)
                    EraseFraction(vecF, e + 1);
            }
            else
            {
                if (vecF.size() >= 3)
                {
                    // The tip stays unless the weld reaches it.
                    const float fLast = vecF.back();
                    // Other styles discard the fractions up to a little past the weld end and lay
                    // w new ones. With 0, 0.25, 0.5, 0.75, 1, a weld end of 0.3 and w = 3, the
                    // bound is 0.345, so 0.25 goes and 0.1, 0.2 and 0.3 come in after the 0. The
                    // search starts at the second entry, so the list is never emptied and back()
                    // stays valid.
                    vecF.erase(std::remove_if(vecF.begin() + 1, vecF.end(),
                                              [&](float f) { return !(f > fw + 0.15f * fWeldRatio); }),
                               vecF.end());
                    // A weld end of 0.9 puts the bound at 1.035 and so removes a tip at 1. It is
                    // put back because it still lies above the weld end.
                    if (fLast > fw && vecF.back() != fLast)
                        vecF.push_back(fLast);
                }
                for (int k = 1; k <= w; ++k)
                {
                    const size_t nAt = std::min(vecF.size(), static_cast<size_t>(k));
                    vecF.insert(vecF.begin() + static_cast<ptrdiff_t>(nAt),
                                static_cast<float>(k) / static_cast<float>(w) * fw);
                }
                sLod.m_nWeldPoints = w;
            }
        }

        // The fork point and the room after it.
        int a = -1;
        if (bForked && !m_avecSpinePoints[0].empty())
        {
            const float ff =
                static_cast<float>(m_nBifurcationIndex) / static_cast<float>(m_avecSpinePoints[0].size());
            sLod.m_fForkRadius =
                std::max(0.0f, m_fStartRadius * EvaluateSpineProfile(eSpineRecordBranchRadius, ff));
            // With a radius of 0 the distance d below is 0 too, so no extra entry is laid after
            // the fork.
            if (!std::isfinite(sLod.m_fForkRadius))
                sLod.m_fForkRadius = 0.0f;
            if (ff >= 0.0f && ff <= 1.0f)
            {
                a = InsertFraction(vecF, ff);
                const float fCosine = std::min(m_afForkCosines[1], m_afForkCosines[2]);
                // The room kept free after the fork, as a fraction of the path. It scales with the
                // diameter at the fork and shrinks as the sine term nears 1. With a distance
                // setting of 0, a smaller fork value of 0, a radius of 0.5 and a length of 20, d
                // is 1 * 2 * 0.5 / 20 = 0.05.
                const float d = std::fabs((GetNodeEffectiveFloat(*this, eSpineRecordBifurcationDistance) + 1.0f -
                                           std::fabs(std::sin(fCosine * c_fPi))) *
                                          2.0f * sLod.m_fForkRadius / m_fTotalLength);
                const float fa = vecF[static_cast<size_t>(a)];
                while (static_cast<size_t>(a + 1) < vecF.size() && vecF[static_cast<size_t>(a + 1)] - fa < d)
                    EraseFraction(vecF, a + 1);
                // Entries nearer than d have just been erased, so the new one keeps the list
                // sorted. With the fork at 0.6 and d at 0.05 it lies at 0.65. If the sum passes 1,
                // the entries after the fork are gone and 1 becomes the last.
                if (std::isfinite(d) && d > 0.0f)
                    vecF.insert(vecF.begin() + a + 1, std::min(1.0f, fa + d));
                const float s = MinimumSpacing(vecF);
                // The index test keeps the first entry, and on a welded spine the entries below
                // m_nWeldPoints. When the entry before the fork goes, a is lowered with it so that
                // it still names the fork.
                if (a > (bWelded ? sLod.m_nWeldPoints : 1) &&
                    vecF[static_cast<size_t>(a)] - vecF[static_cast<size_t>(a - 1)] < s)
                {
                    EraseFraction(vecF, a - 1);
                    --a;
                }
                if (static_cast<size_t>(a + 2) < vecF.size() &&
                    vecF[static_cast<size_t>(a + 2)] - vecF[static_cast<size_t>(a + 1)] < s)
                    EraseFraction(vecF, a + 2);
            }
        }

        // A break ends the part.
        SSpineBreak& sBreak = m_aBreaks[i];
        if (sBreak.m_bBroken && std::isfinite(sBreak.m_fSpot))
        {
            // On a fork part, a break before the first step past the fork still keeps the entries
            // up to a + 1. Dropping the shared stretch later then leaves two points, the least a
            // fork part needs to survive.
            if (i > 0 && a >= 0 && static_cast<size_t>(a + 1) < vecF.size() &&
                sBreak.m_fSpot < vecF[static_cast<size_t>(a + 1)])
                vecF.resize(static_cast<size_t>(a + 2));
            else
            {
                // The break spot becomes the last entry. If the entry before it is too close, that
                // one goes and the spot stays, so the part still ends exactly at the break.
                const int b = InsertFraction(vecF, std::clamp(sBreak.m_fSpot, 0.0f, 1.0f));
                vecF.resize(static_cast<size_t>(b + 1));
                if (b > 2 && vecF[static_cast<size_t>(b)] - vecF[static_cast<size_t>(b - 1)] < MinimumSpacing(vecF))
                    EraseFraction(vecF, b - 1);
            }
        }

        // So does a collision cut.
        const float fCut = m_afCutParam[i];
        // A cut parameter of -1 means no cut. A cut at or past the current last entry changes
        // nothing, for instance when a break has already ended the part earlier.
        if (fCut != -1.0f && std::isfinite(fCut) && fCut < vecF.back())
        {
            // The cut comes first, so the break no longer counts. This clears the flag in the
            // node's own m_aBreaks, not in a copy, and the parameters below are then measured
            // against the sampled length.
            if (sBreak.m_bBroken && fCut < sBreak.m_fSpot)
                sBreak.m_bBroken = false;
            // At least two entries are kept. A cut at 0 finds index 0, which is raised to 1, so
            // the part still has a first segment.
            const int b = std::max(1, InsertFraction(vecF, std::max(0.0f, fCut)));
            vecF.resize(static_cast<size_t>(b + 1));
            if (b > 2 && vecF[static_cast<size_t>(b)] - vecF[static_cast<size_t>(b - 1)] < MinimumSpacing(vecF))
                EraseFraction(vecF, b - 1);
        }

        // The frond ends.
        float fStart = GetNodeEffectiveFloat(*this, eSpineRecordFrondStart);
        float fEnd = GetNodeEffectiveFloat(*this, eSpineRecordFrondEnd);
        bool bRelative = bForked && GetNodeEffectiveBool(*this, eSpineRecordBifurcationAdjustFrondStart);
        const bool bFrondMesh = m_nMeshOffset != -1 && !(m_nMeshOffset == 0 && GetAuxPrimary(0) == 0);
        // The start is set to 0 counted from the fork, which further down selects the entry right
        // after the fork point. Without a fork entry it is simply the start of the spine.
        if (bFrondMesh && fStart <= m_fBifurcationSpot)
        {
            bRelative = true;
            fStart = 0.0f;
        }
        int nFrondFirst = -1;
        int nFrondLast = -1;
        bool bFrondRange = false;
        if (fEnd > fStart && GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesFrond))
        {
            bFrondRange = true;
            // Where branch geometry is welded, the frond may not begin before the weld ends.
            if (GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesBranch) &&
                GetNodeEffectiveBool(*this, eSpineRecordBranchWeldingEnabled))
                fStart = std::max(fStart, fWeldRatio);
            // A weld reaching past the frond's end leaves no frond.
            bFrondRange = fEnd > fStart;
        }
        if (bFrondRange)
        {
            bool bStartAfterFork = false;
            if (bRelative && a >= 0 && static_cast<size_t>(a) < vecF.size())
            {
                const float fa = vecF[static_cast<size_t>(a)];
                // Fractions counted from the fork are mapped onto the whole path. With the fork at
                // 0.6, an end of 0.5 becomes 0.4 * 0.5 + 0.6 = 0.8 and a start of 0.25 becomes
                // 0.7. A start of exactly 0 would fall on the fork point itself, so it takes the
                // next entry instead.
                fEnd = (1.0f - fa) * fEnd + fa;
                if (fStart != 0.0f)
                    fStart = (1.0f - fa) * fStart + fa;
                else
                    bStartAfterFork = true;
            }
            if (bStartAfterFork)
                nFrondFirst = std::min(a + 1, static_cast<int>(vecF.size()) - 1);
            else
            {
                nFrondFirst = InsertFraction(vecF, fStart);
                DropCloseNeighbour(vecF, nFrondFirst, nullptr, a);
            }
            // If a break or cut ended the part before the frond's end, nFrondLast stays -1. The
            // code below reads that as a frond running to the last point.
            if (fEnd <= vecF.back())
            {
                nFrondLast = InsertFraction(vecF, fEnd);
                // Removing a neighbour can shift the start of the frond, so its index is passed
                // along and corrected in the same call.
                DropCloseNeighbour(vecF, nFrondLast, &nFrondFirst, a);
            }
        }

        // The points from the path.
        const std::vector<SFrameVertex>& vecPath = m_avecSpinePoints[i];
        std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;
        if (!vecPath.empty())
        {
            const int N = static_cast<int>(vecPath.size());
            vecPoints.resize(vecF.size());
            float fLength = 0.0f;
            for (size_t n = 0; n < vecF.size(); ++n)
            {
                SFrameVertex& sPoint = vecPoints[n];
                if (n == 0)
                    sPoint = vecPath.front();
                else
                {
                    InitFrameVertex(sPoint);
                    // A fraction is turned into a place between path points. With 11 points, 0.25
                    // gives 2.5, halfway between points 2 and 3. At 1 the place is the last point
                    // with a remainder of 0, and the clamp on c + 1 keeps the second index inside
                    // the path.
                    const float fPlace = std::clamp(vecF[n], 0.0f, 1.0f) * static_cast<float>(N - 1);
                    const int c = std::min(static_cast<int>(fPlace), N - 1);
                    const float g = fPlace - static_cast<float>(c);
                    const SFrameVertex& sA = vecPath[static_cast<size_t>(c)];
                    const SFrameVertex& sB = vecPath[static_cast<size_t>(std::min(c + 1, N - 1))];
                    sPoint.m_vecPosition = sA.m_vecPosition + (sB.m_vecPosition - sA.m_vecPosition) * g;
                    sPoint.m_vecAxisA = sA.m_vecAxisA + (sB.m_vecAxisA - sA.m_vecAxisA) * g;
                    sPoint.m_vecAxisB = sA.m_vecAxisB + (sB.m_vecAxisB - sA.m_vecAxisB) * g;
                    sPoint.m_vecAxisC = sA.m_vecAxisC + (sB.m_vecAxisC - sA.m_vecAxisC) * g;
                    // Blending two frames axis by axis leaves axes that are neither unit length
                    // nor at right angles, so they are squared up again.
                    OrthonormalizeAxes(sPoint.m_vecAxisA, sPoint.m_vecAxisB, sPoint.m_vecAxisC);
                    fLength += (sPoint.m_vecPosition - vecPoints[n - 1].m_vecPosition).Length();
                }
                GetDefaultWindData(sPoint.m_aWindData);
                sPoint.m_fDistance = fLength;
                // The first point is a full copy of a path point, so these fields are reset for
                // every point. -1 marks a point without skin vertices, which ReduceSpinePoints
                // tests before it touches the skin.
                sPoint.m_nFirstVertex = -1;
                sPoint.m_nVertexCount = 0;
                sPoint.m_anNodeWords[0] = -1;
                sPoint.m_anNodeWords[1] = 0;
                sPoint.m_uFlags &= static_cast<uint8_t>(~3u);
                if (bFirstRecord)
                    boxPoints.ExpandToInclude(sPoint.m_vecPosition);
            }
            sPart.m_fLength = fLength;

            // Parameters, and frames turned along the sampled path.
            const float L = sBreak.m_bBroken ? m_fTotalLength : fLength;
            const size_t nPoints = vecPoints.size();
            for (size_t n = 0; n < nPoints; ++n)
            {
                SFrameVertex& sPoint = vecPoints[n];
                // A broken part is measured against the full path, so a break at distance 4 of 10
                // ends at 0.4. An unbroken part is measured against its own sampled length and
                // ends at 1.
                sPoint.m_fT = L != 0.0f ? sPoint.m_fDistance / L : 0.0f;
                if (nPoints < 2)
                    continue;
                // The direction runs from the point before to the point after. At both ends the
                // point itself stands in for the missing neighbour.
                const size_t nPrevious = n == 0 ? 0 : n - 1;
                const size_t nNext = n + 1 < nPoints ? n + 1 : n;
                const OxaVec3 vecDirection =
                    (vecPoints[nNext].m_vecPosition - vecPoints[nPrevious].m_vecPosition).Normalized();
                // Points on the same spot give no direction, so the interpolated frame is kept.
                if (vecDirection.Length() == 0.0f)
                    continue;
                OxaMatrix3 matFrame = SpinePointFrame(sPoint);
                TurnFrameToward(matFrame, vecDirection);
                SetSpinePointFrame(sPoint, matFrame);
            }
        }

        // Frond ranges, the main part ending at the fork and the fork parts starting there.
        if (i == 0)
        {
            if (bFrondRange)
                SetFrondRange(sPart, bForked ? a : -1, nFrondFirst, nFrondLast, fStart, fEnd);
            if (bForked && a >= 0 && static_cast<size_t>(a + 1) < vecPoints.size())
            {
                // The fork point stays as the main part's last point. The parameters were set over
                // the full length, so they don't reach 1 at the fork.
                vecPoints.resize(static_cast<size_t>(a + 1));
                sPart.m_fLength = vecPoints.back().m_fDistance;
            }
        }
        else
        {
            if (a < 0 || static_cast<int>(vecPoints.size()) < a)
            {
                // Without a usable fork entry the spine goes on as unforked, and the loop ends at
                // its next pass.
                m_uiSpineFlags &= static_cast<uint8_t>(~c_uSpineBifurcated);
                vecPoints.clear();
                sPart.m_fLength = 0.0f;
            }
            else
            {
                if (bFrondRange && nFrondFirst >= 0 && (nFrondLast < 0 || nFrondLast >= a) &&
                    static_cast<size_t>(nFrondFirst) < vecPoints.size())
                {
                    const float fStartLength = vecPoints[static_cast<size_t>(nFrondFirst)].m_fDistance;
                    // The first a points are erased below, so the frond indices are counted from
                    // the fork, and a frond that began on the shared stretch starts at 0. The
                    // distances are still those from the start of the spine.
                    sPart.m_nFrondFirst = std::max(0, nFrondFirst - a);
                    sPart.m_fFrondStart = fStartLength;
                    if (nFrondLast >= 0 && static_cast<size_t>(nFrondLast) < vecPoints.size())
                    {
                        sPart.m_nFrondLast = nFrondLast - a;
                        sPart.m_fFrondSpan = vecPoints[static_cast<size_t>(nFrondLast)].m_fDistance - fStartLength;
                    }
                    else
                    {
                        sPart.m_nFrondLast = static_cast<int>(vecPoints.size()) - 1 - a;
                        sPart.m_fFrondSpan = (fEnd - fStart) * m_fTotalLength;
                    }
                    sPart.m_fFrondLength = sPart.m_fFrondSpan;
                }
                vecPoints.erase(vecPoints.begin(), vecPoints.begin() + a);
                // Only the length is rebased; the points keep their distances. With the fork at 6
                // and the tip at 10 the part is 4 long, while its points still run from 6 to 10.
                if (!vecPoints.empty())
                    sPart.m_fLength -= vecPoints.front().m_fDistance;
                if (vecPoints.size() >= 2)
                {
                    // The first point's direction was taken from the point before the fork to the
                    // one after it, so it leans toward the shared stretch. The second point's
                    // frame follows the fork itself.
                    vecPoints[0].m_vecAxisA = vecPoints[1].m_vecAxisA;
                    vecPoints[0].m_vecAxisB = vecPoints[1].m_vecAxisB;
                    vecPoints[0].m_vecAxisC = vecPoints[1].m_vecAxisC;
                }
                else
                {
                    m_uiSpineFlags &= static_cast<uint8_t>(~c_uSpineBifurcated);
                    vecPoints.clear();
                    sPart.m_fLength = 0.0f;
                }
            }
        }

        sPart.m_fLength2 = sPart.m_fLength;
        // A cut ahead of the break spot makes the shortened part end at a parameter of 1. On a
        // fork part the first point then doesn't start at 0, since its distance includes the
        // shared stretch.
        if (fCut >= 0.0f && fCut < sBreak.m_fSpot && !vecPoints.empty() && vecPoints.back().m_fDistance > 0.0f)
            for (SFrameVertex& sPoint : vecPoints)
                sPoint.m_fT = sPoint.m_fDistance / vecPoints.back().m_fDistance;
    }

    // The fork direction: between the first steps of both forks.
    if ((m_uiSpineFlags & c_uSpineBifurcated) != 0)
    {
        const SSpinePart* pLeft = sLod.m_apParts[1].get();
        const SSpinePart* pRight = sLod.m_apParts[2].get();
        // A fork with a missing or too short side has no direction, so the flag is dropped.
        // Otherwise the first steps of both sides are added, which gives an axis between them that
        // leans toward the longer step.
        if (!pLeft || !pRight || pLeft->m_vecPoints.size() < 2 || pRight->m_vecPoints.size() < 2)
            m_uiSpineFlags &= static_cast<uint8_t>(~c_uSpineBifurcated);
        else
            sLod.m_vecForkAxis = ((pLeft->m_vecPoints[1].m_vecPosition - pLeft->m_vecPoints[0].m_vecPosition) +
                                  (pRight->m_vecPoints[1].m_vecPosition - pRight->m_vecPoints[0].m_vecPosition))
                                     .Normalized();
    }
    if (bFirstRecord)
        SetBoundingBox(boxPoints);

    ComputeSpineWindData(sLod);
}

// Records where the frond starts and ends on the main part. If the first index is unusable, the
// fields stay untouched and keep the -1 set when sampling began.
void CSpineNode::SetFrondRange(SSpinePart& sPart, int nLimit, int nFirst, int nLast, float fStart, float fEnd) const
{
    const std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;
    if (vecPoints.empty() || nFirst < 0 || static_cast<size_t>(nFirst) >= vecPoints.size())
        return;
    const bool bLimited = nLimit >= 0;
    // A frond that starts at or past the fork lies on the fork parts, so the main part gets none.
    if (bLimited && nFirst >= nLimit)
        return;
    const int nLastPoint = static_cast<int>(vecPoints.size()) - 1;
    sPart.m_nFrondFirst = nFirst;
    sPart.m_fFrondStart = vecPoints[static_cast<size_t>(nFirst)].m_fDistance;
    // With an end point on this part, the span is the measured distance between both points.
    // Otherwise the range stops at the fork or the last point, while the span is still that of the
    // whole frond: from 0.2 to 0.8 on a path of 10 it is 6.
    if (nLast >= 0 && nLast <= nLastPoint && !(bLimited && nLast > nLimit))
    {
        sPart.m_nFrondLast = nLast;
        sPart.m_fFrondSpan = vecPoints[static_cast<size_t>(nLast)].m_fDistance - sPart.m_fFrondStart;
    }
    else
    {
        sPart.m_nFrondLast = bLimited ? std::min(nLastPoint, nLimit) : nLastPoint;
        sPart.m_fFrondSpan = (fEnd - fStart) * m_fTotalLength;
    }
    sPart.m_fFrondLength = sPart.m_fFrondSpan;
}

// Drops inner points where the spine hardly bends, comparing the third axis of each point with
// that of the point before it. It relies on the frames and parameters from SampleSpinePoints and
// also handles parts whose branch skin is already built.
void CSpineNode::ReduceSpinePoints(std::unique_ptr<SSpinePart>* apParts)
{
    const float b = GetNodeEffectiveFloat(*this, eSpineRecordSegmentsOptimization);
    const float d = GetNodeEffectiveFloat(*this, eSpineRecordLevelOfDetailOptimization) *
                    EvaluateSpineProfile(eSpineRecordLevelOfDetailOptimization, 0.0f);
    // The larger of the two settings decides, at 15 degrees for a setting of 1. Settings of 0.4
    // and 0.2 give 6 degrees, and a profile value of 0.5 at the point halves that to 3. At a limit
    // of 0 nothing is removed, because the test is strict.
    const float fLimit = std::max(d * 15.0f, b * 15.0f);
    const bool bWelded = (m_uiSpineFlags & c_uSpineWelded) != 0;
    const int nWeldPoints = !m_vecLods.empty() ? m_vecLods.front().m_nWeldPoints : 1;
    for (int k = 0; k < 3; ++k)
    {
        if (k > 0 && (m_uiSpineFlags & c_uSpineBifurcated) == 0)
            break;
        SSpinePart* pPart = apParts[k].get();
        if (!pPart)
            continue;
        std::vector<SFrameVertex>& vecPoints = pPart->m_vecPoints;
        // The first and last points are not tested. The size is cast to int so that an empty part
        // ends the loop at once.
        for (int j = 1; j + 1 < static_cast<int>(vecPoints.size());)
        {
            // These points stay however straight the spine is: the frond ends, the first step of a
            // fork part, and the main part's weld points.
            const bool bKept = j == pPart->m_nFrondFirst || j == pPart->m_nFrondLast || (k > 0 && j == 1) ||
                               (k == 0 && bWelded && j < nWeldPoints);
            const SFrameVertex& sPoint = vecPoints[static_cast<size_t>(j)];
            if (bKept || !(AngleBetween(vecPoints[static_cast<size_t>(j - 1)].m_vecAxisC, sPoint.m_vecAxisC) <
                           EvaluateSpineProfile(eSpineRecordSegmentsOptimization, sPoint.m_fT) * fLimit))
            {
                ++j;
                continue;
            }
            if (pPart->m_nFrondFirst > j)
                --pPart->m_nFrondFirst;
            if (pPart->m_nFrondLast > j)
                --pPart->m_nFrondLast;
            CSkin* pSkin = pPart->m_pBranchSkin.get();
            // The ring's vertices stay in the skin, so the vertex count and the other points'
            // first-vertex indices remain valid. They are collapsed onto the origin with fixed
            // axes, and the w components are kept. The end is worked out in 64 bits and capped at
            // the vertex count.
            if (pSkin && pSkin->m_uiNumVertices > 0 && sPoint.m_nFirstVertex >= 0)
            {
                const int64_t nEnd = std::min<int64_t>(static_cast<int64_t>(sPoint.m_nFirstVertex) + sPoint.m_nVertexCount,
                                                       pSkin->m_uiNumVertices);
                for (int64_t v = sPoint.m_nFirstVertex; v < nEnd; ++v)
                {
                    SSkinVertex& sVertex = pSkin->m_pVertices[v];
                    sVertex.in_vPosition = OxaVec4(0.0f, 0.0f, 0.0f, sVertex.in_vPosition.w);
                    sVertex.in_vNormal = OxaVec4(0.0f, 0.0f, 1.0f, sVertex.in_vNormal.w);
                    sVertex.in_vBinormal = OxaVec4(0.0f, 1.0f, 0.0f, sVertex.in_vBinormal.w);
                    sVertex.in_vTangent = OxaVec3(1.0f, 0.0f, 0.0f);
                }
            }
            // This has to come after the skin work, because sPoint refers into the vector and
            // would name the following point once the entry is gone.
            vecPoints.erase(vecPoints.begin() + j);
            // The point before is tested again against its new neighbour.
            j = std::max(1, j - 1);
        }
    }
}
