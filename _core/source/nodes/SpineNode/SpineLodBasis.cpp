// Three small services of the spine node that builders read: the level-of-detail basis of a spine generator,
// the texture-coordinate settings of the base and detail layers, and the wind data at a spine parameter.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/LodBasis.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>

namespace
{
// GetWindData copies this many floats into the caller's buffer, so that buffer must hold at least
// twelve.
constexpr int c_nWindFloats = 12;

// Value x the largest sample of the first parent curve + |variance|; a record that is no curve gives 0.
float LargestValue(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    // The cast turns a negative record into a huge index, so one bounds test rejects both ends and
    // yields null.
    OxaProperty* pProperty =
        static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)] : nullptr;
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return 0.0f;
    auto* pCurve = static_cast<CSplineProperty*>(pProperty);
    // This has to run before front() below, which needs at least one parent spline in the vector.
    pCurve->EnsureParentSpline();
    const OxaBezierSpline& curve = pCurve->m_vecParentSplines.front();
    // The sample table must be generated before it is read. If it still comes out empty, the
    // curve's GetMaxY() stands in as the largest value.
    curve.CreateEvenlySpacedPoints(false);
    float fLargest = curve.GetMaxY();
    const std::vector<OxaVec2>& vecTable = curve.GetTable();
    if (!vecTable.empty())
    {
        // Starting from the first sample rather than from 0 keeps the result right for a curve
        // whose samples are all negative.
        fLargest = vecTable.front().y;
        for (const OxaVec2& p : vecTable)
            fLargest = std::max(fLargest, p.y);
    }
    // The absolute value makes the variance widen the result whatever its sign: value 10, largest
    // sample 0.8 and variance -2 give 8 + 2 = 10.
    return pCurve->m_fValue * fLargest + std::fabs(pCurve->m_fVariance);
}

// whole(x) / 1000 interpolated, scaled back and truncated, with the start's fractional part kept.
float InterpolateWholeThousandths(float fStart, float fEnd, float f)
{
    // With start 3.25, end 7.9 and f 0.6, the whole parts 3 and 7 blend to about 5.4, which
    // truncates to 5, and the start's 0.25 gives 5.25. The end's fraction never contributes.
    const float fStartWhole = std::trunc(fStart);
    const float fEndWhole = std::trunc(fEnd);
    const float fBlend = (fStartWhole / 1000.0f + (fEndWhole / 1000.0f - fStartWhole / 1000.0f) * f) * 1000.0f;
    return std::trunc(fBlend) + (fStart - fStartWhole);
}
} // namespace

// Reduces the generator's derived properties to four upper bounds and stores them under the
// generator, where GetLodBasis looks them up. The curve list passed in is ignored.
void CSpineNode::BuildLodBasis(CGenerator* pGenerator, const std::vector<CSplineProperty*>& /*vecCurves*/)
{
    if (pGenerator == nullptr)
        return;
    const std::vector<OxaProperty*>& vecProperties = pGenerator->GetDerivedProperties();
    SLodBasis sBasis;
    sBasis.m_fMaxLength = LargestValue(vecProperties, eSpineRecordSpineLength);
    sBasis.m_fMaxRadius = LargestValue(vecProperties, eSpineRecordBranchRadius);
    // Length and radius must be set before the two products. Length 10 and radius 0.5 give a
    // volume of 2.5, a measure without the factor pi; a frond width of 2 then gives an area of 2 *
    // 10 * 0.5 = 10.
    sBasis.m_fVolume = sBasis.m_fMaxLength * sBasis.m_fMaxRadius * sBasis.m_fMaxRadius;
    sBasis.m_fFrondArea = LargestValue(vecProperties, eSpineRecordFrondShapeWidth) * sBasis.m_fMaxLength * 0.5f;
    StoreLodBasis(pGenerator, sBasis);
}

// Returns null when no basis is found for the generator, after printing an error if the
// application object exists, so callers must test the result.
const SLodBasis* CSpineNode::GetLodBasis(CGenerator* pGenerator) const
{
    const SLodBasis* pBasis = FindLodBasis(pGenerator);
    if (pBasis == nullptr && g_pSysApp != nullptr)
        g_pSysApp->Print("<error>[INTERNAL ERROR - %s]Failed to find LOD basis data for generator '%s'.\n",
                         GetName().c_str(), pGenerator != nullptr ? pGenerator->GetName().c_str() : "");
    return pBasis;
}

void CSpineNode::GetTexCoordSettings(STexCoordSettings& sSettings) const
{
    // The style acts as two switches: 1 makes V absolute, 2 makes U absolute, 3 does both, and any
    // other value leaves both relative.
    const int nStyle = GetNodeEffectiveOption(*this, eSpineRecordTextureCoordinatesBaseStyle);
    sSettings.m_fURepeat = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesBaseUTile);
    sSettings.m_nUAbsolute = (nStyle == 2 || nStyle == 3) ? 1 : 0;
    sSettings.m_fUOffset = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesBaseUOffset);
    sSettings.m_bVAbsolute = nStyle == 1 || nStyle == 3;
    float fVTile = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesBaseVTile);
    if (!sSettings.m_bVAbsolute)
    {
        // A relative V tile is divided by the size scalar, so tile 2 at scalar 4 becomes 0.5. A
        // zero scalar gives 0 instead of a division by zero.
        const float fScale = GetEffectiveSizeScalar();
        fVTile = fScale != 0.0f ? fVTile / fScale : 0.0f;
    }
    sSettings.m_fVScaleSigned = fVTile;
    // The offset is negated here, so a positive V offset property gives a negative start.
    sSettings.m_fVStart = -GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesBaseVOffset);
    float fTwist = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesBaseTwist);
    // The flip depends on the lowest bit of the seed id, so nodes with an even id are mirrored and
    // a given node gets the same direction on every call.
    if (GetNodeEffectiveBool(*this, eSpineRecordTextureCoordinatesBaseFlipTwist) && (m_uiSeedId & 1u) == 0)
        fTwist = -fTwist;
    sSettings.m_fUTwist = fTwist;
}

// Follows the base layer's style and V scale rules, adds clamping, and applies the twist without
// the seed-dependent flip.
void CSpineNode::GetDetailTexCoordSettings(STexCoordSettings& sSettings) const
{
    const int nStyle = GetNodeEffectiveOption(*this, eSpineRecordTextureCoordinatesDetailStyle);
    const int nClamp = GetNodeEffectiveOption(*this, eSpineRecordTextureCoordinatesDetailClampStyle);
    sSettings.m_fURepeat = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesDetailUTile);
    sSettings.m_nUAbsolute = (nStyle == 2 || nStyle == 3) ? 1 : 0;
    sSettings.m_fUOffset = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesDetailUOffset);
    // Clamp style 0 clamps both directions, 1 only U and 2 only V; any other value clamps neither.
    // The four clamp limits are written regardless.
    sSettings.m_bClampU = nClamp == 0 || nClamp == 1;
    sSettings.m_fClampLeft = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesDetailClampLeft);
    sSettings.m_fClampRight = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesDetailClampRight);
    sSettings.m_bVAbsolute = nStyle == 1 || nStyle == 3;
    float fVTile = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesDetailVTile);
    if (!sSettings.m_bVAbsolute)
    {
        const float fScale = GetEffectiveSizeScalar();
        fVTile = fScale != 0.0f ? fVTile / fScale : 0.0f;
    }
    sSettings.m_fVScaleSigned = fVTile;
    sSettings.m_fVStart = -GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesDetailVOffset);
    sSettings.m_bClampV = nClamp == 0 || nClamp == 2;
    sSettings.m_fClampBottom = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesDetailClampBottom);
    sSettings.m_fClampTop = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesDetailClampTop);
    sSettings.m_fUTwist = GetNodeEffectiveFloat(*this, eSpineRecordTextureCoordinatesDetailTwist);
}

// Writes neutral values first, then replaces some or all of them with data interpolated along the
// spine. On the early returns before the level is assigned, nLevels keeps the caller's value.
void CSpineNode::GetWindData(float* pWindData, int /*nAnchorIndex*/, int nChildIndex, int& nLevels, bool /*bFlag*/,
                             float fPosition) const
{
    if (pWindData == nullptr)
        return;
    float afNeutral[c_nWindFloats];
    GetDefaultWindData(afNeutral);
    std::copy(afNeutral, afNeutral + c_nWindFloats, pWindData);
    if (m_vecLods.empty())
        return;
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    // Without a generator or a model the mode falls back to eWindTypeNone.
    const int nMode = pModel ? pModel->m_sWindConfig.Type : eWindTypeNone;
    if (nMode < 0 || nMode > 7)
        return;
    const float t = fPosition;
    int nPart = 0;
    const SSpinePart* pPart = ChooseQueryPart(t, static_cast<uint32_t>(nChildIndex), nPart);
    SSpineSegment sSegment;
    // The NaN test comes before the search, so a NaN position counts as not found.
    const bool bFound = pPart != nullptr && !std::isnan(t) && FindSpineSegment(pPart->m_vecPoints, t, sSegment);
    nLevels = m_nWindLevel;
    // Modes 6 and 7 hand the whole vertex record to InterpolateVertexWindData; lower modes blend
    // just the first four floats below.
    if (nMode >= 6)
    {
        if (bFound)
        {
            InterpolateVertexWindData(pPart->m_vecPoints[sSegment.m_nFirst].m_aWindData,
                                      pPart->m_vecPoints[sSegment.m_nSecond].m_aWindData, nMode, sSegment.m_fFraction,
                                      pWindData);
            return;
        }
        const SSpinePart* pMain = m_vecLods.front().m_apParts[0].get();
        if (pMain == nullptr || pMain->m_vecPoints.empty())
            return;
        // Off the ends, the main part's last or first point is used. A position strictly between 0
        // and 1, or NaN, matches neither test and keeps the neutral values.
        if (t >= 1.0f)
            std::copy_n(pMain->m_vecPoints.back().m_aWindData, c_nWindFloats, pWindData);
        else if (t <= 0.0f)
            std::copy_n(pMain->m_vecPoints.front().m_aWindData, c_nWindFloats, pWindData);
        return;
    }
    if (!bFound)
    {
        // Only the first four floats are zeroed; the other eight stay neutral.
        std::fill(pWindData, pWindData + 4, 0.0f);
        return;
    }
    const float* s = pPart->m_vecPoints[sSegment.m_nFirst].m_aWindData;
    const float* e = pPart->m_vecPoints[sSegment.m_nSecond].m_aWindData;
    const float f = sSegment.m_fFraction;
    // Slots 0 and 2 carry a whole number plus a fraction, so they are blended by whole part; slots
    // 1 and 3 are plain linear blends.
    pWindData[0] = InterpolateWholeThousandths(s[0], e[0], f);
    pWindData[1] = s[1] + (e[1] - s[1]) * f;
    pWindData[2] = InterpolateWholeThousandths(s[2], e[2], f);
    pWindData[3] = s[3] + (e[3] - s[3]) * f;
}
