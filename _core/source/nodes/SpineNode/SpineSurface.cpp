// The surface of a spine node's branch tube: V accumulated along the spine so that the texture keeps its aspect
// where the branch is thick or thin, U around each ring, and the displacement map's roughening: a radial push
// in and out and a jaggedness that shifts ring vertices along the spine.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Scales V wherever it is measured by distance: base, detail and the jaggedness shift share it, so
// a shifted vertex moves its V at the same base rate. With V scale, stretch and fork factor all 1,
// a step of 10 adds 0.75.
constexpr float c_fVFactor = 0.075f;

// Re-spreads U around a ring by arc length: the distance walked from vertex 0 over the ring's perimeter.
void CorrectRingU(SSkinVertex* pRing, int n)
{
    // With two vertices or fewer there is nothing between the ends to re-spread.
    if (n <= 2)
        return;
    float fPerimeter = 0.0f;
    for (int j = 1; j < n; ++j)
        fPerimeter += (pRing[j].in_vPosition.GetXYZ() - pRing[j - 1].in_vPosition.GetXYZ()).Length();
    // Written as a negated comparison so that NaN fails it too. A collapsed or broken ring keeps
    // its even U instead of dividing by zero.
    if (!(fPerimeter > 0.0f) || !std::isfinite(fPerimeter))
        return;
    // The end values are read before the loop overwrites them, so the ring keeps its total U
    // range. Four vertices spaced 1, 1 and 2 apart with U from 0 to 1 get 0, 0.25, 0.5 and 1
    // instead of even thirds.
    const float u0 = pRing[0].in_vTexCoords.x;
    const float fSpan = pRing[n - 1].in_vTexCoords.x - u0;
    float fWalked = 0.0f;
    for (int j = 1; j < n; ++j)
    {
        fWalked += (pRing[j].in_vPosition.GetXYZ() - pRing[j - 1].in_vPosition.GetXYZ()).Length();
        pRing[j].in_vTexCoords.x = u0 + fSpan * fWalked / fPerimeter;
    }
}
} // namespace

// The node's edit replaces the generator's source here and is not added to it; -1 means the edit
// makes no choice. A generator value of 2 with an edit offset of 0 gives source 0.
int CSpineNode::GetDisplacementSource(int nRecord) const
{
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    if (pEdit != nullptr && pEdit->nOffset != -1)
        return pEdit->nOffset;
    return m_pPropertyValues[nRecord].nValue;
}

void CSpineNode::WarnNonFiniteGeometry()
{
    // One warning per node is enough, since a single bad value can reach every vertex of a ring.
    // The flag is set even if there is no application object to print through.
    if (m_bNonFiniteWarned)
        return;
    m_bNonFiniteWarned = true;
    if (g_pSysApp != nullptr)
        g_pSysApp->Print("<warning> node '%s': a displacement or radius is not a finite number; it moves nothing.\n",
                         GetName().c_str());
}

// Maps part k of the first LOD: 0 is the main part, 1 the left fork and 2 the right. The main part
// must be mapped before the forks, because they continue from the V stored at its last point.
// Rings and their vertex ranges must already exist in the skin.
void CSpineNode::MapBranchSurface(int k)
{
    if (m_vecLods.empty() || k < 0 || k > 2 || !m_vecLods.front().m_apParts[k])
        return;
    SSpineLod& sLod = m_vecLods.front();
    SSpinePart& sPart = *sLod.m_apParts[k];
    std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;
    if (!sPart.m_pBranchSkin || vecPoints.empty())
        return;
    CSkin& skin = *sPart.m_pBranchSkin;
    const int N = static_cast<int>(vecPoints.size());
    const bool bWelded = (m_uiSpineFlags & c_uSpineWelded) != 0;

    STexCoordSettings sBase;
    STexCoordSettings sDetail;
    GetTexCoordSettings(sBase);
    GetDetailTexCoordSettings(sDetail);
    const float fScale = GetEffectiveSizeScalar();

    // 1. V along the spine.
    float fForkFactor = 1.0f;
    // A fork's base V runs faster as its radius scale shrinks: scales of 0.5 and 0.8 multiply to
    // 0.4 and give a factor of 2.5. The detail V does not use this factor.
    if (k > 0)
    {
        const float fSide = GetNodeEffectiveFloat(*this, k == 1 ? eSpineRecordBifurcationLeftRadiusScale
                                                                : eSpineRecordBifurcationRightRadiusScale);
        const float fProduct = GetNodeEffectiveFloat(*this, eSpineRecordBifurcationRadiusScale) * fSide;
        // A fork scaled to nothing keeps the main part's V rate rather than an infinite one.
        fForkFactor = fProduct != 0.0f && std::isfinite(1.0f / fProduct) ? 1.0f / fProduct : 1.0f;
    }
    float fPreviousBase = sBase.m_fVStart;
    float fPreviousDetail = sDetail.m_fVStart;
    // A fork starts at the V where the main part ended, so distance-based V runs on across the
    // joint. If the main part has no points, the configured start values remain.
    if (k > 0)
    {
        const SSpinePart* pMain = sLod.m_apParts[0].get();
        if (pMain != nullptr && !pMain->m_vecPoints.empty())
        {
            fPreviousBase = pMain->m_vecPoints.back().m_fV;
            fPreviousDetail = pMain->m_vecPoints.back().m_fV2;
        }
    }
    // The stretch q matters only to distance-based V, so it is skipped when base and detail are
    // both absolute.
    const bool bStretch = !sBase.m_bVAbsolute || !sDetail.m_bVAbsolute;
    const float fRadiusRatio = m_fTotalLength != 0.0f ? m_fStartRadius / m_fTotalLength : 0.0f;
    float q = 1.0f;
    for (int i = 0; i < N; ++i)
    {
        SFrameVertex& sPoint = vecPoints[static_cast<size_t>(i)];
        float d = 0.0f;
        if (i > 0)
        {
            // The step from the point before. The main part's first point uses its own distance
            // instead, while a fork's first point keeps a step of 0 and so takes exactly the V it
            // inherited.
            d = sPoint.m_fDistance - vecPoints[static_cast<size_t>(i - 1)].m_fDistance;
            fPreviousBase = vecPoints[static_cast<size_t>(i - 1)].m_fV;
            fPreviousDetail = vecPoints[static_cast<size_t>(i - 1)].m_fV2;
        }
        else if (k == 0)
            d = sPoint.m_fDistance;
        const float c = EvaluateSpineProfile(eSpineRecordTextureCoordinatesBaseVTile, sPoint.m_fT);
        if (bStretch)
        {
            // Compares the local radius-to-step ratio with the whole branch's. With c = 0.5, a
            // branch ratio of 0.1, radius 1 and step 2, rho is 0.5 and q is 1.1; c = 1 gives 1.
            // When rho is zero or not finite, the preceding point's q stays in use.
            const float rho = d != 0.0f ? sPoint.m_fRadius / d : 1.0f;
            if (rho != 0.0f && std::isfinite(rho))
                q = 1.0f + (1.0f - c) * fRadiusRatio / rho;
        }
        // Absolute V comes straight from the point's parameter, relative V adds to the previous
        // point's value. Only the relative form depends on the points being visited in order.
        float fBase = sBase.m_bVAbsolute ? sPoint.m_fT * c * sBase.m_fVScaleSigned + sBase.m_fVStart
                                         : fPreviousBase + d * q * sBase.m_fVScaleSigned * c_fVFactor * fForkFactor;
        float fDetail = sDetail.m_bVAbsolute ? sPoint.m_fT * sDetail.m_fVScaleSigned + sDetail.m_fVStart
                                             : fPreviousDetail + d * q * sDetail.m_fVScaleSigned * c_fVFactor;
        // Because V accumulates, one bad value would spread to each later point; falling back to
        // the previous V confines it.
        if (!std::isfinite(fBase) || !std::isfinite(fDetail))
        {
            WarnNonFiniteGeometry();
            fBase = std::isfinite(fBase) ? fBase : fPreviousBase;
            fDetail = std::isfinite(fDetail) ? fDetail : fPreviousDetail;
        }
        sPoint.m_fV = fBase;
        sPoint.m_fV2 = fDetail;
        sPoint.m_fVCopy = fBase;
    }

    // 2. U around each ring.
    float T = sBase.m_fURepeat;
    // The relative repeat grows with the square root of the radius: a repeat of 2 at a
    // radius-to-scale ratio of 0.25 gives 1. A zero scale gives 0, which the fallback below turns
    // into 1.
    if (sBase.m_nUAbsolute == 0)
        T *= fScale != 0.0f ? std::sqrt(std::max(0.0f, m_fStartRadius2 / fScale)) : 0.0f;
    // Rounding to whole repeats makes the texture meet itself at the seam: 1.4 becomes 1 and 2.5
    // becomes 3. A result of 0, as from 0.3, ends up as 1 below.
    if (GetNodeEffectiveBool(*this, eSpineRecordTextureCoordinatesBaseULock))
        T = std::floor(T + 0.5f);
    if (T == 0.0f || !std::isfinite(T))
        T = 1.0f;
    // Gives null for a ring that does not lie wholly inside the skin. The sum is taken in 64 bits
    // so that it cannot overflow before the comparison.
    const auto ring = [&](const SFrameVertex& sPoint, int& n) -> SSkinVertex* {
        n = sPoint.m_nVertexCount;
        if (sPoint.m_nFirstVertex < 0 || n <= 0 ||
            static_cast<int64_t>(sPoint.m_nFirstVertex) + n > static_cast<int64_t>(skin.m_uiNumVertices))
            return nullptr;
        return skin.m_pVertices + sPoint.m_nFirstVertex;
    };
    for (const SFrameVertex& sPoint : vecPoints)
    {
        int n = 0;
        SSkinVertex* pRing = ring(sPoint, n);
        if (pRing == nullptr)
            continue;
        for (int j = 0; j < n; ++j)
        {
            // The last vertex gets fraction 1, a full T beyond the first, because it is the first
            // one's duplicate at the seam. A ring of a single vertex uses 0 and avoids the
            // division.
            const float f = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f;
            pRing[j].in_vTexCoords.x = sBase.m_fUTwist * sPoint.m_fV + T * f + sBase.m_fUOffset;
            pRing[j].in_vTexCoords.y = sPoint.m_fV;
        }
    }

    // 3. and 5. The arc-length correction of U, before or after the displacement: the generator's choice index
    // plus the node's edit offset.
    const SNodeEdit* pCorrectionEdit =
        FindNodeEdit(m_aEdits, m_pPropertyValues[eSpineRecordTextureCoordinatesBaseUCorrection].nEditIndex);
    // A sum of 1 corrects here, before U is used to sample the displacement map; 2 waits for the
    // displaced shape at the end; other values leave U evenly spread.
    const int64_t nCorrection =
        static_cast<int64_t>(m_pPropertyValues[eSpineRecordTextureCoordinatesBaseUCorrection].nValue) +
        (pCorrectionEdit != nullptr ? pCorrectionEdit->nOffset : 0);
    if (nCorrection == 1)
        for (const SFrameVertex& sPoint : vecPoints)
        {
            int n = 0;
            if (SSkinVertex* pRing = ring(sPoint, n))
                CorrectRingU(pRing, n);
        }

    // 4. Displacement.
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    // With the override the map is sampled by ring fraction and spine parameter, so texture tiling
    // and twist do not move the displacement.
    const bool bOverride = GetNodeEffectiveOption(*this, eSpineRecordDisplacementBranchMapping) == 1;
    const int nSource = GetDisplacementSource(eSpineRecordDisplacementBranchSource);
    const float fAmount = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementBranchAmount);
    const float fOffset = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementBranchOffset);
    const float fUTile = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementBranchUTile);
    const float fVTile = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementBranchVTile);
    const float fUOffset = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementBranchUOffset);
    const float fVOffset = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementBranchVOffset);
    const float fJaggedness = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementBranchJaggedness);
    const float J = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementBranchJaggednessTile);
    const float fInfinity = std::numeric_limits<float>::infinity();
    for (int i = 0; i < N; ++i)
    {
        SFrameVertex& sPoint = vecPoints[static_cast<size_t>(i)];
        int n = 0;
        SSkinVertex* pRing = ring(sPoint, n);
        // The first ring of a welded main part is passed over completely: its positions, LOD data
        // and wind data stay as they are, which keeps it on the parent's surface.
        if (pRing == nullptr || (k == 0 && i == 0 && bWelded))
            continue;
        const float fAmountCurve =
            fAmount != 0.0f ? EvaluateSpineProfile(eSpineRecordDisplacementBranchAmount, sPoint.m_fT) : 0.0f;
        // Jaggedness follows the branch radius profile, so it fades where the branch thins, and a
        // zero here skips the second map sample for the whole ring.
        const float a =
            fJaggedness != 0.0f ? fJaggedness * EvaluateSpineProfile(eSpineRecordBranchRadius, sPoint.m_fT) : 0.0f;
        const float fJagCurve =
            a != 0.0f ? EvaluateSpineProfile(eSpineRecordDisplacementBranchJaggedness, sPoint.m_fT) : 0.0f;
        // Half the shorter neighbouring segment bounds the shift, so that rings never pass each other; the
        // first two points stay where they are.
        float L = 0.0f;
        if (i >= 2)
        {
            const float fBefore = sPoint.m_fDistance - vecPoints[static_cast<size_t>(i - 1)].m_fDistance;
            // The last point has no following segment, so infinity leaves the bound to the one
            // before. Points at distances 4, 5 and 8 give the middle one a bound of 0.5.
            const float fAfter =
                i + 1 < N ? vecPoints[static_cast<size_t>(i + 1)].m_fDistance - sPoint.m_fDistance : fInfinity;
            L = 0.5f * std::min(fBefore, fAfter);
            // Descending distances would make L negative, and std::clamp requires its lower bound
            // not to exceed the upper.
            if (!std::isfinite(L) || L < 0.0f)
                L = 0.0f;
        }
        for (int j = 0; j < n; ++j)
        {
            SSkinVertex& sVertex = pRing[j];
            const float x = bOverride ? (n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f)
                                      : sVertex.in_vTexCoords.x;
            const float y = bOverride ? sPoint.m_fT : sVertex.in_vTexCoords.y;
            OxaVec3 vecPosition = sVertex.in_vPosition.GetXYZ();
            if (fAmount != 0.0f && pModel != nullptr)
            {
                const float m =
                    pModel->SampleRoughness(nSource, m_nBranchMaterial, x * fUTile + fUOffset, y * fVTile - fVOffset);
                // A sample of 0.5 with no offset moves nothing. A sample of 0.9 with amount 0.5,
                // and curve and weight of 1, gives 1.2, so the vertex ends 20 percent further from
                // the ring's centre.
                float fScaleOut = 1.0f + (m - 0.5f + fOffset) * fAmount * fAmountCurve * sPoint.m_fDisplacementWeight;
                if (!std::isfinite(fScaleOut))
                {
                    WarnNonFiniteGeometry();
                    fScaleOut = 1.0f;
                }
                vecPosition = sPoint.m_vecPosition + (vecPosition - sPoint.m_vecPosition) * fScaleOut;
            }
            if (a != 0.0f && pModel != nullptr)
            {
                const float m2 = pModel->SampleRoughness(nSource, m_nBranchMaterial, (x * fUTile + fUOffset) * J,
                                                         (y * fVTile - fVOffset) * J);
                // The shift is bounded before the curve scales it: a sample of 0.9 with a = 2 asks
                // for 0.8, and a bound of 0.5 cuts that to 0.5.
                float e = std::clamp((m2 - 0.5f) * a, -L, L) * fJagCurve;
                if (!std::isfinite(e))
                {
                    WarnNonFiniteGeometry();
                    e = 0.0f;
                }
                if (e != 0.0f)
                {
                    vecPosition += sPoint.m_vecAxisC * e;
                    // V moves with the vertex so that the texture does not stretch between shifted
                    // rings. Absolute V is scaled by the change in distance: V 0.5 at distance 4
                    // shifted by 1 becomes 0.625.
                    if (sBase.m_bVAbsolute)
                    {
                        if (sPoint.m_fDistance != 0.0f)
                            sVertex.in_vTexCoords.y =
                                sVertex.in_vTexCoords.y * (e + sPoint.m_fDistance) / sPoint.m_fDistance;
                    }
                    else
                        sVertex.in_vTexCoords.y += e * sBase.m_fVScaleSigned * c_fVFactor;
                }
            }
            if (!std::isfinite(vecPosition.x) || !std::isfinite(vecPosition.y) || !std::isfinite(vecPosition.z))
            {
                WarnNonFiniteGeometry();
                // The vertex still holds its position from before this loop, since the new one is
                // written only below, so it can serve as the fallback.
                vecPosition = sVertex.in_vPosition.GetXYZ();
            }
            sVertex.in_vPosition.SetXYZ(vecPosition);
        }
        // The seam stays closed.
        if (n > 1)
        {
            // The first and last vertex have different U and may sample different displacement,
            // which would open a crack. Position and V are copied, but U is not, as the last
            // vertex must keep its full repeat.
            pRing[n - 1].in_vPosition.SetXYZ(pRing[0].in_vPosition.GetXYZ());
            pRing[n - 1].in_vTexCoords.y = pRing[0].in_vTexCoords.y;
        }
        for (int j = 0; j < n; ++j)
        {
            // The LOD position must equal the final one, so it is copied only after displacement
            // and the seam fix. The vertices of a ring share their point's wind data.
            pRing[j].in_vLodData.SetXYZ(pRing[j].in_vPosition.GetXYZ());
            pRing[j].SetWindData(sPoint.m_aWindData);
        }
    }

    // By now the last vertex sits exactly on the first, so the measured perimeter is that of the
    // closed, displaced ring.
    if (nCorrection == 2)
        for (const SFrameVertex& sPoint : vecPoints)
        {
            int n = 0;
            if (SSkinVertex* pRing = ring(sPoint, n))
                CorrectRingU(pRing, n);
        }
}
