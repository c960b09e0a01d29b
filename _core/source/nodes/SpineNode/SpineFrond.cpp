// The spine node's frond strips: along the frond range of each part, one cross-section of guide vertices per
// kept sample point, laid across the point's rolled frame, bent by the contour, scaled by the width and height
// curves and roughened by the displacement map; then the vertex frames from the neighbouring vertices (with
// the alignment, spread and light-seam turns), the strip's triangles and quads, the mesh asset mapped onto the
// strip when the node has one (SpineFrondMesh.cpp), the strip's copies around the spine and its back faces.
// Runs on the generator's node loop workers: it writes only this node's records, skins and box.
#include "nodes/SpineNode/SpineNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineFrondGuides.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/SkinStrip.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaSysApp.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace
{
void EmptyFrondSkin(CSkin& skin)
{
    skin.SetVertexCount(0);
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
}

// What the steps of one part's build share.
struct SFrondBuild
{
        SFrondBuild(CSpineNode& rNode, SSpineLod& rLod, SSpinePart& rPart, CSkin& rStrip, const CTreeModel* pTreeModel,
                    int nPart, int32_t nMesh, bool bLeaf)
            : node(rNode), lod(rLod), part(rPart), strip(rStrip), pModel(pTreeModel), k(nPart),
              nFirst(rPart.m_nFrondFirst), nLast(rPart.m_nFrondLast), nFronds(rPart.m_nFrondCount), nMeshId(nMesh),
              nWindType(pTreeModel != nullptr ? pTreeModel->m_sWindConfig.Type : eWindTypeNone), bLeafStyle(bLeaf)
        {
        }

        CSpineNode& node;
        SSpineLod& lod;
        SSpinePart& part;
        CSkin& strip;
        const CTreeModel* pModel;
        int k;
        int nFirst;
        int nLast;
        int nFronds;
        int32_t nMeshId;
        int nWindType;
        bool bLeafStyle;
        int n = 2; // guides per cross-section
        bool bTextureFlip = false;
        std::vector<int> vecKept; // the kept sample points of the frond range, in order
};

SSkinVertex& StripVertex(SFrondBuild& b, const SFrameVertex& sPoint, int j)
{
    return b.strip.m_pVertices[static_cast<size_t>(sPoint.m_anNodeWords[0]) + static_cast<size_t>(j)];
}

// Half the frond's width and its height from the settings, the fork sides scaled; false (with one warning)
// when either is not a finite number.
bool SizeFrond(SFrondBuild& b, float fAspect, float& hw, float& h)
{
    CSpineNode& node = b.node;
    const std::vector<SFrameVertex>& vecPoints = b.part.m_vecPoints;
    const bool bLock = GetNodeEffectiveBool(node, eSpineRecordFrondShapeLockAspectRatio);
    const float fScale = node.GetEffectiveSizeScalar();
    const float fBase = bLock ? (vecPoints[static_cast<size_t>(b.nLast)].m_fDistance -
                                 vecPoints[static_cast<size_t>(b.nFirst)].m_fDistance) *
                                    fAspect
                              : fScale;
    const float w = GetNodeEffectiveFloat(node, eSpineRecordFrondShapeWidth) * fBase;
    const float fHeight = GetNodeEffectiveFloat(node, eSpineRecordFrondShapeHeight);
    h = bLock ? fAspect * b.part.m_fFrondLength * fHeight : fScale * fHeight;
    hw = w * 0.5f;
    if (b.k > 0)
    {
        const bool bLeft = b.k == 1;
        const float s = (GetNodeEffectiveFloat(node, eSpineRecordBifurcationRadiusScale) +
                         node.m_afForkRadiusJitter[bLeft ? 0 : 1]) *
                        GetNodeEffectiveFloat(node, bLeft ? eSpineRecordBifurcationLeftRadiusScale
                                                          : eSpineRecordBifurcationRightRadiusScale);
        h *= s;
        hw *= s;
    }
    if (!std::isfinite(h) || !std::isfinite(hw))
    {
        b.lod.m_fFrondHalfWidth = 0.0f;
        if (!node.m_bFrondLimitWarned && g_pSysApp != nullptr)
            g_pSysApp->Print("<warning> node '%s': the frond's width or height is not a finite number; the frond is "
                             "left out.\n",
                             node.GetName().c_str());
        node.m_bFrondLimitWarned = true;
        return false;
    }
    b.lod.m_fFrondHalfWidth = hw;
    return true;
}

// The guide count of one cross-section. Settings read from a file may ask for anything: a base count beyond
// the usable range is reported and capped, the multipliers are taken in 64 bits and the result held to an int.
int CountFrondGuides(const CSpineNode& node, float h, float hw)
{
    const int nStyle = GetNodeEffectiveOption(node, eSpineRecordSegmentsStyle);
    const SNodePropertyValue& sShape = node.m_pPropertyValues[eSpineRecordSegmentsFrondShape];
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, sShape.nEditIndex);
    const double dShape = static_cast<double>(sShape.nValue) + static_cast<double>(pEdit ? pEdit->nOffset : 0);
    double dGuides = dShape;
    if (nStyle == 0 || nStyle == 2)
    {
        const float fScale = node.GetEffectiveSizeScalar();
        const double dRatio =
            fScale != 0.0f ? std::sqrt(static_cast<double>(h) * h + static_cast<double>(hw) * hw) / fScale : 0.0;
        dGuides = dShape * dRatio * 0.5;
    }
    // NaN and negative counts are as unusable as too large ones.
    int64_t n = CheckedFloatToInt64(dGuides, -1, CSpineNode::c_nMaxFrondGuides + 1, -1);
    if (n < 0 || n > CSpineNode::c_nMaxFrondGuides)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<error>[INTERNAL] Frond guide vertices exceed usable value.\n");
        n = CSpineNode::c_nMaxFrondGuides;
    }
    const double dMultiplier =
        static_cast<double>(node.EvaluateSpineProfile(eSpineRecordLevelOfDetailSegmentMultiplier, 0.0f)) *
        GetNodeEffectiveFloat(node, eSpineRecordSegmentsMultiplier);
    n = CheckedFloatToInt64(dMultiplier * static_cast<double>(n), INT_MIN, INT_MAX - 1, 0) + 1;
    n = CheckedFloatToInt64(
        static_cast<double>(node.EvaluateSpineProfile(eSpineRecordLevelOfDetailFrondShapeSegments, 0.0f)) *
            static_cast<double>(n),
        INT_MIN, INT_MAX, 0);
    return n < 3 ? 2 : static_cast<int>(n);
}

// "Frond:Flip" with its edit's integer added, in 64 bits: both come from files.
int64_t FrondFlipSum(const CSpineNode& node)
{
    const SNodePropertyValue& sFlip = node.m_pPropertyValues[eSpineRecordFrondFlip];
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, sFlip.nEditIndex);
    return static_cast<int64_t>(sFlip.nValue) + (pEdit != nullptr ? pEdit->nOffset : 0);
}

// The shape and texture flips: "Frond:Flip" on nodes of even sibling index, or the node's own choice.
void ChooseFrondFlips(const CSpineNode& node, bool& bShape, bool& bTexture)
{
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[eSpineRecordFrondFlip].nEditIndex);
    const int64_t v = FrondFlipSum(node);
    const bool bEven = node.m_uiSeedId % 2 == 0;
    bShape = (v == 2 || v == 3) && bEven;
    bTexture = (v == 1 || v == 3) && bEven;
    if (pEdit == nullptr || pEdit->nOffset == 0)
        return;
    const int e = pEdit->nOffset;
    bShape = e == 3 || e == 4;
    bTexture = e == 2 || e == 4;
    if (e < 1 || e > 4)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<error>[INTERNAL ERROR - %s] Invalid flip setting (%d).\n", node.GetName().c_str(), e);
        bShape = bTexture = false;
    }
}

// The contour across the cross-section, centred so that the section passes through the spine point.
std::vector<float> ShapeFrondContour(const CSpineNode& node, int n)
{
    std::vector<float> c(static_cast<size_t>(n));
    const bool bFullWidth = GetNodeEffectiveInt(node, eSpineRecordFrondShapeContourStyle) != 0;
    for (int j = 0; j < n; ++j)
    {
        const float t = static_cast<float>(j) / static_cast<float>(n - 1);
        // "Right side" draws half the section and mirrors it about the middle.
        const float x = bFullWidth ? t : (t < 0.5f ? 1.0f - 2.0f * t : (t - 0.5f) * 2.0f);
        c[static_cast<size_t>(j)] = node.EvaluateSpineProfile(eSpineRecordFrondShapeContour, x);
    }
    const size_t m = static_cast<size_t>(n / 2);
    const float fCentre = n % 2 != 0 ? c[m] : (c[m - 1] + c[m]) * 0.5f;
    for (float& f : c)
        f -= fCentre;
    return c;
}

// The texture u of one cross-section rewritten by arc length from its running lengths a: "Surface" over the
// whole section, "Centered surface" each half over its own length, so that the middle lands on 0.5.
void MapFrondSectionU(SSkinVertex* pSection, const std::vector<float>& a, int nMapping, bool bTextureFlip)
{
    const int n = static_cast<int>(a.size());
    // u = (a[j] - fFrom) / (fTo - fFrom) x fScale + fOffset; a section collapsed to a point keeps the u of its
    // guide index.
    const auto set = [&](int j, float fFrom, float fTo, float fScale, float fOffset) {
        const float fRatio = (a[static_cast<size_t>(j)] - fFrom) / (fTo - fFrom);
        if (fTo == fFrom || !std::isfinite(fRatio))
            return;
        const float u = fRatio * fScale + fOffset;
        pSection[j].in_vTexCoords.x = bTextureFlip ? u : 1.0f - u;
    };
    const float fEnd = a[static_cast<size_t>(n - 1)];
    if (nMapping == 1)
    {
        for (int j = 0; j < n; ++j)
            set(j, 0.0f, fEnd, 1.0f, 0.0f);
        return;
    }
    const int m = n / 2;
    if (n % 2 != 0)
    {
        const float fMid = a[static_cast<size_t>(m)];
        for (int j = 0; j < n; ++j)
            if (j <= m)
                set(j, 0.0f, fMid, 0.5f, 0.0f);
            else
                set(j, fMid, fEnd, 0.5f, 0.5f);
        return;
    }
    const float M = (a[static_cast<size_t>(m - 1)] + a[static_cast<size_t>(m)]) * 0.5f;
    for (int j = 0; j < n; ++j)
        if (j < std::max(m, 1))
            set(j, 0.0f, M, 0.5f, 0.0f);
        else
            set(j, M, fEnd, 0.5f, 0.5f);
}

// Steps 5 to 13 of the strip: size, guide count, vertex block, flips, contour, the points with their guide
// vertices. False when there is no strip to lay (the caller empties it).
bool LayFrondStrip(SFrondBuild& b, float fAspect)
{
    CSpineNode& node = b.node;
    SSpinePart& part = b.part;
    std::vector<SFrameVertex>& vecPoints = part.m_vecPoints;
    CSkin& strip = b.strip;

    float hw = 0.0f;
    float h = 0.0f;
    if (!SizeFrond(b, fAspect, hw, h))
        return false;
    const int n = CountFrondGuides(node, h, hw);
    part.m_nFrondGuideCount = n;
    b.n = n;

    // The vertex block, in 64 bits against the budget: guide and frond counts come from files.
    const int64_t nMax = CSpineNode::c_nMaxFrondVertices;
    const int64_t nSections = static_cast<int64_t>(b.nLast) - b.nFirst + 1;
    const int64_t nPerFrond = n <= nMax && nSections <= nMax ? n * nSections : nMax + 1;
    const int64_t nSides = GetNodeEffectiveBool(node, eSpineRecordFrondNormalsTwoSided) ? 2 : 1;
    const int64_t nNeeded = nPerFrond <= nMax && b.nFronds <= nMax ? nPerFrond * b.nFronds : nMax + 1;
    if (nNeeded * nSides > nMax)
    {
        if (!node.m_bFrondLimitWarned && g_pSysApp != nullptr)
            g_pSysApp->Print("<warning>%s: the frond would need more than %lld vertices; it is left out.\n",
                             node.GetName().c_str(), static_cast<long long>(nMax));
        node.m_bFrondLimitWarned = true;
        return false;
    }
    strip.SetVertexCount(static_cast<uint32_t>(nNeeded));

    bool bShapeFlip = false;
    ChooseFrondFlips(node, bShapeFlip, b.bTextureFlip);
    const bool bTextureFlip = b.bTextureFlip;
    part.m_uFrondFlags = bTextureFlip ? (part.m_uFrondFlags | 1u) : (part.m_uFrondFlags & ~1u);
    const std::vector<float> vecContour = ShapeFrondContour(node, n);

    // 10. Further settings.
    const int nMapping = GetNodeEffectiveInt(node, eSpineRecordFrondMapping);
    float fRoll = GetNodeEffectiveFloat(node, eSpineRecordFrondRoll) * -180.0f;
    if ((node.m_uiSpineFlags & CSpineNode::c_uSpineFlipped) != 0)
        fRoll = -fRoll;
    const bool bNoMeshSetting = node.m_nMeshOffset == -1 || (node.m_nMeshOffset == 0 && node.GetAuxPrimary(0) == 0);
    const float fThresholdFactor =
        bNoMeshSetting ? GetNodeEffectiveFloat(node, eSpineRecordSegmentsFrondOptimization) * 15.0f : 0.0f;
    part.m_nFrondDropped = 0;
    const float fRipple = GetNodeEffectiveFloat(node, eSpineRecordWindFrondsRippleScale);
    const float fWeight = GetNodeEffectiveFloat(node, eSpineRecordWindWeight);
    const int nSource = node.GetDisplacementSource(eSpineRecordDisplacementFrondSource);
    const float fAmount = GetNodeEffectiveFloat(node, eSpineRecordDisplacementFrondAmount);
    const float fDisplacementOffset = GetNodeEffectiveFloat(node, eSpineRecordDisplacementFrondOffset);
    const float fUTile = GetNodeEffectiveFloat(node, eSpineRecordDisplacementFrondUTile);
    const float fVTile = GetNodeEffectiveFloat(node, eSpineRecordDisplacementFrondVTile);
    const float fUOffset = GetNodeEffectiveFloat(node, eSpineRecordDisplacementFrondUOffset);
    const float fVOffset = GetNodeEffectiveFloat(node, eSpineRecordDisplacementFrondVOffset);
    const bool bLodFromSpine = (node.m_uiSpineFlags & CSpineNode::c_uSpineLodFromSpine) != 0;
    const bool bPlainWind = b.nWindType == eWindTypeGames || b.nWindType == eWindTypeVfx;
    const OxaVec3 vecPlacementRow0 = node.m_matFrame.GetColumn(0);
    const float fPackedGrowth = EncodePackedDirection(node.m_matFrame.GetColumn(2));

    // 11. The leaf direction: from the part's first sample point to its last.
    float fLeafDirection = 0.0f;
    if (b.bLeafStyle)
        fLeafDirection = vecPoints.size() < 2
                             ? EncodePackedDirection(vecPlacementRow0)
                             : EncodePackedDirection(
                                   (vecPoints.back().m_vecPosition - vecPoints.front().m_vecPosition).Normalized());

    // 12. The points.
    const SSkinVertex sBlank;
    const SSkinVertexData sBlankData;
    const float fHalfWidthFloor = 0.001f * hw;
    OxaBox box = node.GetBoundingBox();
    std::vector<float> a(static_cast<size_t>(n));
    uint32_t r = 0;
    for (int p = b.nFirst; p <= b.nLast; ++p)
    {
        SFrameVertex& sPoint = vecPoints[static_cast<size_t>(p)];
        const float t = b.part.m_fFrondSpan != 0.0f
                            ? std::clamp((sPoint.m_fDistance - part.m_fFrondStart) / part.m_fFrondSpan, 0.0f, 1.0f)
                            : 0.0f;
        const bool bInterior = p != b.nFirst && p != b.nLast;
        if (bInterior && b.nMeshId == 0)
        {
            const float fThreshold =
                std::max(0.0f, node.EvaluateSpineProfile(eSpineRecordSegmentsFrondOptimization, t) * fThresholdFactor);
            const float fAngle =
                AngleBetweenDegrees(sPoint.m_vecAxisC, vecPoints[static_cast<size_t>(p + 1)].m_vecAxisC);
            if (fAngle < fThreshold)
            {
                ++part.m_nFrondDropped;
                sPoint.m_uFlags |= 1u;
                sPoint.m_anNodeWords[0] = -1;
                sPoint.m_anNodeWords[1] = 0;
                strip.m_uiNumVertices = strip.m_uiNumVertices >= static_cast<uint32_t>(n)
                                            ? strip.m_uiNumVertices - static_cast<uint32_t>(n)
                                            : 0u;
                continue;
            }
        }
        sPoint.m_anNodeWords[0] = static_cast<int32_t>(r);
        sPoint.m_anNodeWords[1] = n;
        sPoint.m_uFlags &= static_cast<uint8_t>(~1u);
        b.vecKept.push_back(p);

        const float fHeightT = node.EvaluateSpineProfile(eSpineRecordFrondShapeHeight, t) * h;
        float fWidthT = node.EvaluateSpineProfile(eSpineRecordFrondShapeWidth, t);
        if (fWidthT == 0.0f)
            fWidthT = fHalfWidthFloor;
        // The rolled working frame; the stored point keeps its own.
        OxaVec3 vecRow0 = sPoint.m_vecAxisA;
        OxaVec3 vecRow1 = sPoint.m_vecAxisB;
        const float fRollAngle = node.EvaluateSpineProfile(eSpineRecordFrondRoll, t) * fRoll + 90.0f;
        if (fRollAngle != 0.0f)
        {
            const float c = std::cos(fRollAngle * c_fDegToRad);
            const float s = std::sin(fRollAngle * c_fDegToRad);
            const OxaVec3 vecTurned0 = vecRow0 * c + vecRow1 * s;
            vecRow1 = vecRow0 * -s + vecRow1 * c;
            vecRow0 = vecTurned0;
        }
        const float fLeafWeight =
            b.bLeafStyle
                ? std::clamp(node.EvaluateSpineProfile(eSpineRecordWindWeight, sPoint.m_fT) * fWeight, -10.0f, 10.0f)
                : 0.0f;
        const float fRippleCurve = node.EvaluateSpineProfile(eSpineRecordWindFrondsRippleScale, t);
        const float fAmountCurve = node.EvaluateSpineProfile(eSpineRecordDisplacementFrondAmount, t);
        SSkinVertex* pSection = strip.m_pVertices + r;
        for (int j = 0; j < n; ++j)
        {
            const float u0 = static_cast<float>(j) / static_cast<float>(n - 1);
            const float u = bTextureFlip ? u0 : 1.0f - u0;
            const int nContour = bShapeFlip ? n - 1 - j : j;
            float d = 0.0f;
            if (b.pModel != nullptr)
                d = fAmountCurve * fAmount *
                    (b.pModel->SampleRoughness(nSource, node.m_nFrondMaterial, fUOffset + u * fUTile,
                                               t * fVTile + fVOffset) -
                     0.5f + fDisplacementOffset);
            const float fOffset = vecContour[static_cast<size_t>(nContour)] * fHeightT + d;
            const float fLateral = (2.0f * u0 - 1.0f) * fWidthT * hw;
            OxaVec3 vecPosition = sPoint.m_vecPosition + vecRow0 * fLateral + vecRow1 * fOffset;
            // A curve, roll or displacement that is not a number (from a file) leaves the guide on its point.
            if (!std::isfinite(vecPosition.x) || !std::isfinite(vecPosition.y) || !std::isfinite(vecPosition.z))
            {
                node.WarnNonFiniteGeometry();
                vecPosition = sPoint.m_vecPosition;
            }
            if (b.bLeafStyle && (vecPosition - strip.m_vecAnchor).Length() < fHalfWidthFloor)
                vecPosition.z += fHalfWidthFloor;

            SSkinVertex& sVertex = pSection[j];
            sVertex = sBlank;
            sVertex.in_vPosition.SetXYZ(vecPosition);
            sVertex.in_vTexCoords.x = u;
            sVertex.in_vTexCoords.y = t;
            sVertex.in_vLodData = OxaVec4(bLodFromSpine ? sPoint.m_vecPosition : vecPosition, 1.0f);
            sVertex.SetWindData(sPoint.m_aWindData);
            if (b.bLeafStyle)
            {
                sVertex.in_vTexCoords.z = fLeafWeight;
                sVertex.in_vTexCoords.w = fLeafDirection;
                sVertex.in_vAnchor.w = EncodePackedDirection(sVertex.in_vNormal.GetXYZ());
            }
            else if (!bPlainWind)
            {
                sVertex.in_vTexCoords.z = fPackedGrowth;
                sVertex.in_vTexCoords.w = fRippleCurve * (std::fabs(u - 0.5f) * 2.0f * fRipple);
                sVertex.in_vAnchor.w = t;
            }
            SSkinVertexData& sData = strip.m_pVertexData[r + static_cast<uint32_t>(j)];
            sData = sBlankData;
            sData.afNodeValues0[0] = sPoint.m_vecPosition.x;
            sData.afNodeValues0[1] = sPoint.m_vecPosition.y;
            sData.afNodeValues0[2] = sPoint.m_vecPosition.z;
            sData.afNodeValues2[0] = sPoint.m_vecAxisB.x;
            sData.afNodeValues2[1] = sPoint.m_vecAxisB.y;
            sData.afNodeValues2[2] = sPoint.m_vecAxisB.z;
            a[static_cast<size_t>(j)] =
                j == 0 ? 0.0f
                       : a[static_cast<size_t>(j - 1)] + (vecPosition - pSection[j - 1].in_vPosition.GetXYZ()).Length();
            box.ExpandToInclude(vecPosition);
        }
        r += static_cast<uint32_t>(n);
        if (nMapping != 2)
            MapFrondSectionU(pSection, a, nMapping, bTextureFlip);
    }
    node.SetBoundingBox(box);

    // 13. The count check.
    const uint64_t uiUsed = static_cast<uint64_t>(r) * static_cast<uint64_t>(b.nFronds);
    if (strip.m_uiNumVertices >= uiUsed)
        strip.m_uiNumVertices = static_cast<uint32_t>(uiUsed);
    else if (g_pSysApp != nullptr)
        g_pSysApp->Print("<error>[INTERNAL ERROR] Actual vertices used greater than number computed.\n");
    return true;
}

// The vertex frames of the strip from neighbouring vertices across and along, bent by the alignment, spread
// and light-seam settings, and the wind extras the unbent normals give.
void ComputeFrondFrames(SFrondBuild& b)
{
    CSpineNode& node = b.node;
    const std::vector<SFrameVertex>& vecPoints = b.part.m_vecPoints;
    const int n = b.n;
    const float A = GetNodeEffectiveFloat(node, eSpineRecordFrondNormalsAlignment) * 90.0f;
    const float S = GetNodeEffectiveFloat(node, eSpineRecordFrondNormalsSpread) * 90.0f;
    const float L = GetNodeEffectiveFloat(node, eSpineRecordFrondNormalsLightSeamReduction);
    const float P = EncodePackedDirection(vecPoints[static_cast<size_t>(b.nFirst)].m_vecAxisC);
    const bool bMirrored = (b.part.m_uFrondFlags & 1u) != 0;
    const float fSections = static_cast<float>(b.nLast - b.nFirst + 1);
    const size_t nKept = b.vecKept.size();
    for (size_t i = 0; i < nKept; ++i)
    {
        const SFrameVertex& p = vecPoints[static_cast<size_t>(b.vecKept[i])];
        const SFrameVertex& C = vecPoints[static_cast<size_t>(b.vecKept[i > 0 ? i - 1 : i])];
        const SFrameVertex& D = vecPoints[static_cast<size_t>(b.vecKept[i + 1 < nKept ? i + 1 : i])];
        const float tp = static_cast<float>(b.vecKept[i] - b.nFirst) / fSections;
        const float a = node.EvaluateSpineProfile(eSpineRecordFrondNormalsAlignment, tp);
        const float s = node.EvaluateSpineProfile(eSpineRecordFrondNormalsSpread, tp);
        const float l = node.EvaluateSpineProfile(eSpineRecordFrondNormalsLightSeamReduction, tp);
        for (int j = 0; j < n; ++j)
        {
            OxaVec3 vecA = StripVertex(b, p, std::max(0, j - 1)).in_vPosition.GetXYZ();
            const OxaVec3 vecB = StripVertex(b, p, std::min(n - 1, j + 1)).in_vPosition.GetXYZ();
            if (vecA == vecB)
                vecA += p.m_vecAxisA * 0.01f;
            const OxaVec3 vecAcross = vecA - vecB;
            const OxaVec3 vecAlong =
                StripVertex(b, D, j).in_vPosition.GetXYZ() - StripVertex(b, C, j).in_vPosition.GetXYZ();
            OxaVec3 vecNormal = Cross(vecAcross, vecAlong).Normalized();
            OxaVec3 vecTangent = vecAcross.Normalized();
            if (bMirrored)
                vecTangent = -vecTangent;
            OxaVec3 vecBinormal = vecAlong.Normalized();

            SSkinVertex& sVertex = StripVertex(b, p, j);
            if (b.bLeafStyle)
            {
                sVertex.in_vAnchor.w = EncodePackedDirection(vecNormal);
                if (b.nMeshId != 0)
                {
                    sVertex.in_vTexCoords.z = 1.0f;
                    sVertex.in_vTexCoords.w = P;
                }
            }
            else
                sVertex.in_vTexCoords.z = EncodePackedDirection(vecNormal);

            // Turns about a zero axis would only shrink the frame: they are left out.
            const OxaVec3 vecSection = (vecB - vecA).Normalized();
            if (A != 0.0f && vecSection != OxaVec3(0.0f, 0.0f, 0.0f))
            {
                vecNormal = FrondTurn(vecNormal, vecSection, a * A);
                vecBinormal = FrondTurn(vecBinormal, vecSection, a * A);
            }
            if (S != 0.0f && vecBinormal != OxaVec3(0.0f, 0.0f, 0.0f))
            {
                const float u = static_cast<float>(j) / static_cast<float>(n - 1);
                const float fSpread = u < 0.5f ? (1.0f - 2.0f * u) * s * -S : (u - 0.5f) * 2.0f * s * S;
                vecNormal = FrondTurn(vecNormal, -vecBinormal, fSpread);
                vecTangent = FrondTurn(vecTangent, -vecBinormal, fSpread);
            }
            const float fSeam = AngleBetweenDegrees(vecNormal, node.m_vecStartDirection) * L * l;
            const OxaVec3 vecSeamAxis = Cross(vecNormal, node.m_vecStartDirection).Normalized();
            if (fSeam != 0.0f && vecSeamAxis != OxaVec3(0.0f, 0.0f, 0.0f))
            {
                vecNormal = FrondTurn(vecNormal, vecSeamAxis, fSeam);
                vecTangent = FrondTurn(vecTangent, vecSeamAxis, fSeam);
                vecBinormal = FrondTurn(vecBinormal, vecSeamAxis, fSeam);
            }
            sVertex.in_vNormal.SetXYZ(vecNormal);
            sVertex.in_vBinormal.SetXYZ(vecBinormal);
            sVertex.in_vTangent = vecTangent;
        }
    }
}

// The triangles of the first frond copy as strips between neighbouring kept sections, and its quads when the
// model keeps them. The index counts are those written.
void TriangulateFrondStrip(SFrondBuild& b)
{
    CSkin& strip = b.strip;
    const std::vector<SFrameVertex>& vecPoints = b.part.m_vecPoints;
    const uint64_t uiQuads = static_cast<uint64_t>(b.vecKept.size() - 1) * static_cast<uint64_t>(b.n - 1);
    strip.SetTriangleIndexCount(static_cast<uint32_t>(6 * uiQuads * static_cast<uint64_t>(b.nFronds)));
    uint32_t uiCount = 0;
    for (size_t i = 0; i + 1 < b.vecKept.size(); ++i)
    {
        const SFrameVertex& p = vecPoints[static_cast<size_t>(b.vecKept[i])];
        const SFrameVertex& q = vecPoints[static_cast<size_t>(b.vecKept[i + 1])];
        RestartSkinStrip(strip);
        for (int j = 0; j < b.n; ++j)
        {
            FeedSkinStrip(strip, static_cast<uint32_t>(p.m_anNodeWords[0] + j), uiCount);
            FeedSkinStrip(strip, static_cast<uint32_t>(q.m_anNodeWords[0] + j), uiCount);
        }
    }
    strip.m_uiNumIndices = uiCount;
    b.part.m_nFrondIndexCount = static_cast<int32_t>(uiCount);

    if (b.pModel == nullptr || !b.pModel->m_bQuadLeaves)
    {
        strip.ReleaseQuadIndices();
        return;
    }
    strip.SetQuadIndexCount(static_cast<uint32_t>(4 * uiQuads * static_cast<uint64_t>(b.nFronds)));
    uint32_t uiQuadCount = 0;
    for (size_t i = 0; i + 1 < b.vecKept.size(); ++i)
    {
        const auto P = static_cast<uint32_t>(vecPoints[static_cast<size_t>(b.vecKept[i])].m_anNodeWords[0]);
        const auto Q = static_cast<uint32_t>(vecPoints[static_cast<size_t>(b.vecKept[i + 1])].m_anNodeWords[0]);
        for (uint32_t j = 0; j + 1 < static_cast<uint32_t>(b.n); ++j)
        {
            uint32_t* pQuad = strip.m_pQuadIndices + uiQuadCount;
            pQuad[0] = Q + j;
            pQuad[1] = Q + j + 1;
            pQuad[2] = P + j + 1;
            pQuad[3] = P + j;
            uiQuadCount += 4;
        }
    }
    strip.m_uiNumQuadIndices = uiQuadCount;
}

// Copies 1 .. count - 1 of the first frond, each turned about the spine by its share of "Frond:Spacing".
void CopyFrondAroundSpine(SFrondBuild& b)
{
    CSpineNode& node = b.node;
    CSkin& strip = b.strip;
    const std::vector<SFrameVertex>& vecPoints = b.part.m_vecPoints;
    const uint32_t V = static_cast<uint32_t>(b.vecKept.size()) * static_cast<uint32_t>(b.n);
    const float fStep =
        GetNodeEffectiveFloat(node, eSpineRecordFrondSpacing) * (180.0f / static_cast<float>(b.nFronds));
    const float fFirstT = vecPoints[static_cast<size_t>(b.nFirst)].m_fT;
    const float fSpan = vecPoints[static_cast<size_t>(b.nLast)].m_fT - fFirstT;
    const bool bFlipOddU = FrondFlipSum(node) != 0;
    const bool bLodFromSpine = (node.m_uiSpineFlags & CSpineNode::c_uSpineLodFromSpine) != 0;
    for (int c = 1; c < b.nFronds; ++c)
    {
        const uint32_t uiBase = static_cast<uint32_t>(c) * V;
        const bool bSpineLod = bLodFromSpine || c >= node.m_nCurrentFrondCount;
        for (const int nPoint : b.vecKept)
        {
            const SFrameVertex& sPoint = vecPoints[static_cast<size_t>(nPoint)];
            const float t = fSpan != 0.0f ? (sPoint.m_fT - fFirstT) / fSpan : 0.0f;
            const float fAngle = node.EvaluateSpineProfile(eSpineRecordFrondSpacing, t) * static_cast<float>(c) * fStep;
            const OxaVec3& k = sPoint.m_vecAxisC;
            const OxaVec3& P = sPoint.m_vecPosition;
            for (int j = 0; j < b.n; ++j)
            {
                const uint32_t uiSource = static_cast<uint32_t>(sPoint.m_anNodeWords[0] + j);
                SSkinVertex& sVertex = strip.m_pVertices[uiBase + uiSource];
                SSkinVertexData& sData = strip.m_pVertexData[uiBase + uiSource];
                sVertex = strip.m_pVertices[uiSource];
                sData = strip.m_pVertexData[uiSource];
                const OxaVec3 vecPosition = P + FrondTurn(sVertex.in_vPosition.GetXYZ() - P, k, fAngle);
                sVertex.in_vPosition.SetXYZ(vecPosition);
                sVertex.in_vNormal.SetXYZ(FrondTurn(sVertex.in_vNormal.GetXYZ(), k, fAngle));
                sVertex.in_vBinormal.SetXYZ(FrondTurn(sVertex.in_vBinormal.GetXYZ(), k, fAngle));
                sVertex.in_vTangent = FrondTurn(sVertex.in_vTangent, k, fAngle);
                const OxaVec3 vecDirection = FrondTurn(
                    OxaVec3(sData.afNodeValues2[0], sData.afNodeValues2[1], sData.afNodeValues2[2]), k, fAngle);
                sData.afNodeValues2[0] = vecDirection.x;
                sData.afNodeValues2[1] = vecDirection.y;
                sData.afNodeValues2[2] = vecDirection.z;
                if (bFlipOddU && c % 2 != 0)
                    sVertex.in_vTexCoords.x = 1.0f - sVertex.in_vTexCoords.x;
                sVertex.in_vBinormal.w = 0.0f;
                sVertex.in_vLodData.SetXYZ(bSpineLod ? P : vecPosition);
            }
        }
    }
    // The faces of every copy are those of the first, moved to its vertices.
    const uint32_t uiTriangles = b.part.m_nFrondIndexCount >= 0 ? static_cast<uint32_t>(b.part.m_nFrondIndexCount) : 0u;
    for (int c = 1; c < b.nFronds; ++c)
        for (uint32_t i = 0; i < uiTriangles; ++i)
            strip.m_pIndices[static_cast<uint32_t>(c) * uiTriangles + i] =
                strip.m_pIndices[i] + static_cast<uint32_t>(c) * V;
    strip.m_uiNumIndices = uiTriangles * static_cast<uint32_t>(b.nFronds);
    if (strip.m_pQuadIndices != nullptr && strip.m_uiNumQuadIndices > 0)
    {
        const uint32_t uiQuads = strip.m_uiNumQuadIndices;
        for (int c = 1; c < b.nFronds; ++c)
            for (uint32_t i = 0; i < uiQuads; ++i)
                strip.m_pQuadIndices[static_cast<uint32_t>(c) * uiQuads + i] =
                    strip.m_pQuadIndices[i] + static_cast<uint32_t>(c) * V;
        strip.m_uiNumQuadIndices = uiQuads * static_cast<uint32_t>(b.nFronds);
    }
}

// The strip doubled into a back side: the copy's normals negated and its faces reversed.
void AddFrondBackFaces(CSkin& strip)
{
    const uint32_t V = strip.m_uiNumVertices;
    const std::vector<SSkinVertex> vecVertices(strip.m_pVertices, strip.m_pVertices + V);
    const std::vector<SSkinVertexData> vecData(strip.m_pVertexData, strip.m_pVertexData + V);
    const std::vector<uint32_t> vecIndices(strip.m_pIndices, strip.m_pIndices + strip.m_uiNumIndices);
    const std::vector<uint32_t> vecQuads(strip.m_pQuadIndices, strip.m_pQuadIndices + strip.m_uiNumQuadIndices);
    strip.SetVertexCount(2 * V);
    for (uint32_t i = 0; i < V; ++i)
    {
        strip.m_pVertices[i] = strip.m_pVertices[V + i] = vecVertices[i];
        strip.m_pVertexData[i] = strip.m_pVertexData[V + i] = vecData[i];
        OxaVec4& vecNormal = strip.m_pVertices[V + i].in_vNormal;
        vecNormal.SetXYZ(-vecNormal.GetXYZ());
    }
    const auto uiIndices = static_cast<uint32_t>(vecIndices.size());
    strip.SetTriangleIndexCount(2 * uiIndices);
    for (uint32_t i = 0; i + 2 < uiIndices; i += 3)
    {
        uint32_t* pFront = strip.m_pIndices + i;
        uint32_t* pBack = strip.m_pIndices + uiIndices + i;
        pFront[0] = vecIndices[i];
        pFront[1] = vecIndices[i + 1];
        pFront[2] = vecIndices[i + 2];
        pBack[0] = vecIndices[i] + V;
        pBack[1] = vecIndices[i + 2] + V;
        pBack[2] = vecIndices[i + 1] + V;
    }
    if (vecQuads.empty())
        return;
    const auto uiQuads = static_cast<uint32_t>(vecQuads.size());
    strip.SetQuadIndexCount(2 * uiQuads);
    for (uint32_t i = 0; i + 3 < uiQuads; i += 4)
    {
        uint32_t* pFront = strip.m_pQuadIndices + i;
        uint32_t* pBack = strip.m_pQuadIndices + uiQuads + i;
        for (uint32_t c = 0; c < 4; ++c)
            pFront[c] = vecQuads[i + c];
        pBack[0] = vecQuads[i] + V;
        pBack[1] = vecQuads[i + 3] + V;
        pBack[2] = vecQuads[i + 2] + V;
        pBack[3] = vecQuads[i + 1] + V;
    }
}
} // namespace

int32_t CSpineNode::ResolveFrondMeshId() const
{
    switch (m_nMeshOffset)
    {
    case -1:
        return 0;
    case 0:
        return GetAuxPrimary(0);
    case -2:
        // A spine parent has computed its fronds before its children compute.
        if (const auto* pParent = dynamic_cast<const CSpineNode*>(GetParentNode()))
            return pParent->m_nFrondMeshInUse;
        return -2;
    default:
        return m_nMeshOffset;
    }
}

void CSpineNode::BuildFrond(int k)
{
    if (m_vecLods.empty() || k < 0 || k > 2 || !m_vecLods.front().m_apParts[k])
        return;
    SSpineLod& sLod = m_vecLods.front();
    SSpinePart& sPart = *sLod.m_apParts[k];
    std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;

    // 1. Skip.
    if ((k > 0 && (m_uiSpineFlags & c_uSpineBifurcated) == 0) || vecPoints.empty())
    {
        sPart.m_pFrondSkin.reset();
        sPart.m_pFrondMeshSkin.reset();
        return;
    }

    // 2. Start: a node without branch rings has not had its points reduced yet.
    SetState(c_uiStateHasSkin, true);
    m_nFrondMeshInUse = 0;
    const CSkin* pBranch = sPart.m_pBranchSkin.get();
    if (!GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesBranch) || pBranch == nullptr ||
        pBranch->m_uiNumIndices == 0)
        ReduceSpinePoints(sLod.m_apParts);

    // 3. The mesh's aspect; an identifier the library does not know is no mesh.
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const int32_t nMeshId = ResolveFrondMeshId();
    const SMeshInfo* pMesh = nMeshId != 0 && pModel != nullptr ? pModel->GetAssets().GetMeshInfo(nMeshId) : nullptr;
    float fAspect = 0.25f;
    if (pMesh != nullptr && !pMesh->Lods.empty() && pMesh->Lods[0].Extents.IsValid())
    {
        const OxaBox& box = pMesh->Lods[0].Extents;
        const float fHeight = box.m_vecMax.y - box.m_vecMin.y;
        const float fRatio = (box.m_vecMax.x - box.m_vecMin.x) / fHeight;
        if (fHeight != 0.0f && std::isfinite(fRatio))
            fAspect = fRatio;
    }

    // 4. The strip's skin.
    if (!sPart.m_pFrondSkin)
        sPart.m_pFrondSkin = std::make_unique<CSkin>();
    CSkin& strip = *sPart.m_pFrondSkin;
    const bool bLeafStyle = GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesLeafStyleFronds);
    strip.m_vecAnchor = m_vecPos;
    if (bLeafStyle)
        strip.m_uiFlags |= SKIN_FLAG_RELATIVE_TO_ANCHOR;
    else
        strip.m_uiFlags &= static_cast<uint8_t>(~SKIN_FLAG_RELATIVE_TO_ANCHOR);

    // 5. to 14. The strip along the frond range.
    const int nPoints = static_cast<int>(vecPoints.size());
    SFrondBuild b(*this, sLod, sPart, strip, pModel, k, nMeshId, bLeafStyle);
    const bool bRange = b.nFirst >= 0 && b.nFirst < nPoints && b.nFirst < b.nLast && b.nLast < nPoints;
    if (!bRange || b.nFronds <= 0 || !LayFrondStrip(b, fAspect))
    {
        EmptyFrondSkin(strip);
        sPart.m_nFrondIndexCount = 0;
    }

    // Frames and faces need a laid strip.
    if (strip.m_uiNumVertices == 0 || !(b.nFirst < b.nLast) || b.vecKept.size() < 2)
    {
        sPart.m_pFrondMeshSkin.reset();
        sPart.m_pfMeshVertexParams.clear();
        return;
    }
    ComputeFrondFrames(b);
    TriangulateFrondStrip(b);

    // The mesh asset, mapped onto the strip; it may leave no strip, or no fronds at all.
    if (!MapFrondMesh(k) || !sPart.m_pFrondSkin)
        return;
    const CSkin* pMeshSkin = sPart.m_pFrondMeshSkin.get();
    if (b.nFronds >= 2 && (pMeshSkin == nullptr || pMeshSkin->m_uiNumIndices == 0))
        CopyFrondAroundSpine(b);
    if (pMeshSkin == nullptr || pMeshSkin->m_uiNumVertices == 0)
    {
        if (GetNodeEffectiveBool(*this, eSpineRecordFrondNormalsTwoSided))
            AddFrondBackFaces(strip);
        else if (GetNodeEffectiveBool(*this, eSpineRecordFrondNormalsInvert))
            strip.FlipFaces();
    }
}
