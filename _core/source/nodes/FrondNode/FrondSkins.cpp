// The frond's geometry stage and its blade skins: a grid of vertices laid across the left and right ribs of
// every section, lit, wind-weighted and coloured, with an optional back skin and the artist's vertex edits.
#include "nodes/FrondNode/FrondNode.h"
#include "nodes/FrondNode/FrondSkinRules.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Message number that ApplyFrondVertexEdits sends to the generator's collector when an update
// costs an editor edits it already held.
constexpr int32_t c_nFrondVertexEditsLost = 104;
} // namespace

using namespace FrondSkinRules;

// Blends two rib points at s. The factor is not clamped: SampleRib passes values above 1 to extend
// a rib past its last point. The axes and the wind are finished in locals before sOut is written,
// and each later field reads only its own counterpart, so sOut may be the same object as a or b.
void CFrondNode::InterpolateRibPoint(SFrameVertex& sOut, const SFrameVertex& a, const SFrameVertex& b,
                                     int nWindType, float s)
{
    const auto lerp = [s](float x, float y) { return x + (y - x) * s; };
    const auto lerpVec = [s](const OxaVec3& x, const OxaVec3& y) { return x + (y - x) * s; };
    OxaVec3 r0 = lerpVec(a.m_vecAxisA, b.m_vecAxisA);
    OxaVec3 r1 = lerpVec(a.m_vecAxisB, b.m_vecAxisB);
    OxaVec3 r2 = lerpVec(a.m_vecAxisC, b.m_vecAxisC);
    // Gram-Schmidt: blended axes are neither unit length nor perpendicular, so A keeps its blended
    // direction, B loses its part along A, and C loses its parts along both. Where two axes
    // cancel, for example opposite ones at s = 0.5, RibNormalized yields a zero axis instead of
    // dividing by zero.
    r0 = RibNormalized(r0);
    r1 = RibNormalized(r1 - r0 * Dot(r1, r0));
    r2 = RibNormalized(r2 - r0 * Dot(r2, r0) - r1 * Dot(r2, r1));
    float afWind[12];
    InterpolateVertexWindData(a.m_aWindData, b.m_aWindData, nWindType, s, afWind);
    sOut.m_vecAxisA = r0;
    sOut.m_vecAxisB = r1;
    sOut.m_vecAxisC = r2;
    std::memcpy(sOut.m_aWindData, afWind, sizeof(afWind));
    sOut.m_vecPosition = lerpVec(a.m_vecPosition, b.m_vecPosition);
    for (int i = 0; i < 4; ++i)
        sOut.m_afLerped[i] = lerp(a.m_afLerped[i], b.m_afLerped[i]);
    sOut.m_fDistance = lerp(a.m_fDistance, b.m_fDistance);
    sOut.m_fT = lerp(a.m_fT, b.m_fT);
    sOut.m_fDisplacementWeight = lerp(a.m_fDisplacementWeight, b.m_fDisplacementWeight);
    sOut.m_fRadius = lerp(a.m_fRadius, b.m_fRadius);
    sOut.m_fRadius2 = lerp(a.m_fRadius2, b.m_fRadius2);
    // Indices cannot be blended, so the vertex range is taken from a, and the node words are
    // cleared.
    sOut.m_nFirstVertex = a.m_nFirstVertex;
    sOut.m_nVertexCount = a.m_nVertexCount;
    sOut.m_anNodeWords[0] = 0;
    sOut.m_anNodeWords[1] = 0;
    sOut.m_fVCopy = lerp(a.m_fVCopy, b.m_fVCopy);
    sOut.m_fV = lerp(a.m_fV, b.m_fV);
    sOut.m_fV2 = lerp(a.m_fV2, b.m_fV2);
}

// Finds the rib point at parameter t, and returns false with sOut untouched when the rib has fewer
// than two points or no segment holds t. The caller must then supply a point itself, as
// BuildBladeSkins does with FallbackRibPoint.
bool CFrondNode::SampleRib(SFrameVertex& sOut, const std::vector<SFrameVertex>& vecRib, int nWindType, float t)
{
    const size_t n = vecRib.size();
    if (n < 2)
        return false;
    // The ends are returned as exact copies, whatever m_fT the end points store. They therefore
    // keep their own node words and vertex range, which InterpolateRibPoint would clear or take
    // from its first point.
    if (t == 0.0f)
    {
        sOut = vecRib.front();
        return true;
    }
    if (t == 1.0f)
    {
        sOut = vecRib.back();
        return true;
    }
    if (t > 1.0f)
    {
        const SFrameVertex& P = vecRib[n - 2];
        const SFrameVertex& Q = vecRib[n - 1];
        const float d = Q.m_fDistance - P.m_fDistance;
        // Past the end the last segment is extended by (t - 1) times the rib's final distance.
        // With distances 8 and 10 and t = 1.1, s = (0.1 * 10 + 2) / 2 = 1.5, which is one unit
        // beyond the last point. If the last two points share a distance, s = 1 gives the last
        // point's values and avoids a division by zero.
        const float s = d > 0.0f ? ((t - 1.0f) * Q.m_fDistance + d) / d : 1.0f;
        InterpolateRibPoint(sOut, P, Q, nWindType, s);
        return true;
    }
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const SFrameVertex& P = vecRib[i];
        const SFrameVertex& Q = vecRib[i + 1];
        // The strict comparison skips segments without parameter length, which would divide by
        // zero below. At a value shared by two segments the earlier one wins, with s = 1.
        if (P.m_fT <= t && t <= Q.m_fT && P.m_fT < Q.m_fT)
        {
            InterpolateRibPoint(sOut, P, Q, nWindType, (t - P.m_fT) / (Q.m_fT - P.m_fT));
            return true;
        }
    }
    return false;
}

// Only option 1 selects local lighting; any other value falls to the global branch in
// BuildBladeSkins.
bool CFrondNode::UsesLocalLighting() const
{
    return GetEffectiveOption(eFrondRecordLightingStyle) == 1;
}

// Rebuilds the full-detail skins from the current sections. Both state bits are cleared before the
// test for sections, so a frond without sections does not keep the state of an earlier build.
void CFrondNode::ComputeGeometry()
{
    SetState(c_uiStateHasSkin, false);
    SetState(c_uiStateCollided, false);
    if (m_vecSections.empty())
        return;
    m_sLod0.m_uiFlags = static_cast<uint8_t>(m_sLod0.m_uiFlags & ~SFrondLod::c_uiInvalid);

    // The flip: an edit of 1 flips, 2 does not, anything else (or a non-zero value without an edit) draws it
    // from the parent's lineage, so that all fronds of one parent flip alike.
    const SNodePropertyValue& sSlot = m_pPropertyValues[eFrondRecordMaterialFlip];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    bool bFlip = false;
    if (pEdit != nullptr && pEdit->nOffset == 1)
        bFlip = true;
    else if (pEdit != nullptr && pEdit->nOffset == 2)
        bFlip = false;
    else if (pEdit != nullptr || sSlot.nValue != 0)
    {
        const CNode* pParent = GetParentNode();
        // The remainder plus one gives table entries 1 to 9999, so entry 0 is not used. A lineage
        // id of 500 gives 10500 % 9999 + 1 = 502. Without a parent the choice rests on entry 1.
        const uint32_t uiEntry = pParent != nullptr ? (NodeLineageId(pParent) * 21u) % 9999u + 1u : 1u;
        bFlip = RandomTable[uiEntry] < 0.5f;
    }
    // This must be stored before the builders run: BuildBladeSkins reads the flip from these flags
    // for its sampling, tangents and winding.
    m_uiFrondFlags = static_cast<uint8_t>(bFlip ? (m_uiFrondFlags | c_uiFrondFlipped)
                                                : (m_uiFrondFlags & ~c_uiFrondFlipped));

    if (HasMeshSkin())
        BuildMeshSkins(m_sLod0, 0, 0.0f);
    else
        BuildBladeSkins(m_sLod0, 0, 0.0f);
    SetState(c_uiStateHasSkin, true);
}

// Builds one level of detail in a fixed order: vertices, indices, back skin, smoothing, lighting,
// then the artist's edits. fLodValue only drives the curve that thins the columns, and nLod only
// selects the vertex editors.
void CFrondNode::BuildBladeSkins(SFrondLod& sLod, int nLod, float fLodValue)
{
    CSkin& front = sLod.m_cFront;
    // Both skins and the back-skin flag are reset first, so the early returns below leave an empty
    // level instead of the previous geometry.
    EmptySkin(front);
    EmptySkin(sLod.m_cBack);
    m_uiFrondFlags = static_cast<uint8_t>(m_uiFrondFlags & ~c_uiFrondHasBackSkin);
    if (m_vecSections.empty())
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    // Without a model, type 9 makes WindRecords choose its last branch, the general wind
    // properties.
    const int nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : 9;
    const bool bFlipped = (m_uiFrondFlags & c_uiFrondFlipped) != 0;

    front.m_vecAnchor = m_vecPos;
    // The mask clears bits 0x10 and 0x40 and keeps the others; 0x40 is then set again.
    front.m_uiFlags = static_cast<uint8_t>((front.m_uiFlags & 0xAF) | 0x40);

    // Vertices across, reduced by the level of detail. The absolute count comes from files: it is clamped so
    // that a stray value cannot ask for gigabytes.
    const float fAbsolute = static_cast<float>(GetOffsetInt(eFrondRecordSegmentsWidthAbsolute));
    const float fRelative = GetEffectiveFloat(eFrondRecordSegmentsWidthPlusRelative) * m_fMaxWidth;
    // The settings count segments, hence the extra vertex. The relative part grows with the
    // frond's width and loses its fraction: 4 absolute segments and 0.5 * 5.0 relative give 4 + 1
    // + 2 = 7. A non-finite relative part counts as zero.
    double dN0 = static_cast<double>(fAbsolute) + 1.0 + (std::isfinite(fRelative) ? std::trunc(fRelative) : 0.0);
    if (dN0 > c_nMaxAcross)
    {
        g_pSysApp->Print("<warning>Frond '%s': %.0f vertices across is more than the %d the blade builds; "
                         "%d are used.\n",
                         GetName().c_str(), dN0, c_nMaxAcross, c_nMaxAcross);
        dN0 = c_nMaxAcross;
    }
    const int N0 = std::max(static_cast<int>(dN0), 1);
    const float e = CurveValue(eFrondRecordDynamicLODMesh, fLodValue);
    const double dReduced = std::isfinite(e) ? std::trunc(static_cast<double>(e) * N0) : 0.0;
    // At least two columns are needed, because a cell spans two and the position across divides by
    // N - 1. With 7 columns and a curve value of 0.5, 3.5 truncates to 3. The upper limit is
    // applied again because the curve may exceed 1.
    const int N = dReduced < 2.0 ? 2 : static_cast<int>(std::min(dReduced, static_cast<double>(c_nMaxAcross)));
    const bool bTwoSided = GetNodeEffectiveBool(*this, eFrondRecordMaterialTwoSided);
    const int nSides = bTwoSided ? 2 : 1;
    const uint64_t S = m_vecSections.size();
    // The products are formed in 64 bits so that the limit is compared with the true count, not a
    // wrapped one. Five columns, ten sections and two sides give 100 vertices and 9 * 4 * 6 * 2 =
    // 432 indices. A single section gives vertices but no triangles.
    const uint64_t uiVertices = static_cast<uint64_t>(N) * S * static_cast<uint64_t>(nSides);
    const uint64_t uiIndices = (S - 1) * static_cast<uint64_t>(N - 1) * 6u * static_cast<uint64_t>(nSides);
    if (uiVertices > c_uiMaxBladeVertices)
    {
        g_pSysApp->Print("<warning>Frond '%s': %llu blade vertices is more than the %llu allowed; the frond is "
                         "left without geometry.\n",
                         GetName().c_str(), static_cast<unsigned long long>(uiVertices),
                         static_cast<unsigned long long>(c_uiMaxBladeVertices));
        return;
    }
    const uint32_t uiNS = static_cast<uint32_t>(static_cast<uint64_t>(N) * S);
    front.SetVertexCount(static_cast<uint32_t>(uiVertices));

    const float A = GetEffectiveFloat(eFrondRecordLightingAlignment);
    const float P = GetEffectiveFloat(eFrondRecordLightingSpread);
    const bool bColors = pModel != nullptr && pModel->m_bComputeVertexColors;
    float afColorValue[3] = {};
    bool abFromParent[3] = {};
    const int anColorStyle[3] = {eFrondRecordVertexColorRedStyle, eFrondRecordVertexColorGreenStyle,
                                 eFrondRecordVertexColorBlueStyle};
    const int anColorValue[3] = {eFrondRecordVertexColorRedValue, eFrondRecordVertexColorGreenValue,
                                 eFrondRecordVertexColorBlueValue};
    const int anColorCross[3] = {eFrondRecordVertexColorRedCross, eFrondRecordVertexColorGreenCross,
                                 eFrondRecordVertexColorBlueCross};
    if (bColors)
        for (int c = 0; c < 3; ++c)
        {
            afColorValue[c] = GetEffectiveFloat(anColorValue[c]);
            abFromParent[c] = GetEffectiveOption(anColorStyle[c]) == 1;
        }
    int nWeight = 0, nCross = 0, nBoost = 0;
    WindRecords(nWindType, nWeight, nCross, nBoost);
    const float W = GetEffectiveFloat(nWeight);
    const bool bPlaceholder = m_pGenerator != nullptr && m_pGenerator->m_bNoVisibleChildren;
    CNode* pParent = GetParentNode();
    // The group travels as a fraction in the binormal's w, scaled by 2^-31. Negative groups wrap
    // through unsigned first: -1 becomes 4294967295, which rounds to 2^32 as a float and gives
    // 2.0. Large magnitudes lose their low bits in the float.
    const float fBinormalW = static_cast<float>(static_cast<uint32_t>(static_cast<int32_t>(m_nPlacementGroup))) *
                             (1.0f / 2147483648.0f);
    const float fFirstT = m_vecSections.front().m_sSpine.m_fT;
    const float fSpanT = m_vecSections.back().m_sSpine.m_fT - fFirstT;
    const bool bAnyFromParent = abFromParent[0] || abFromParent[1] || abFromParent[2];

    OxaBox box;
    // The second side repeats the same positions with the normals negated. It needs its own
    // vertices because each vertex holds one normal.
    for (int nSide = 0; nSide < nSides; ++nSide)
    {
        const float fSide = nSide == 0 ? 1.0f : -1.0f;
        for (uint64_t uiSection = 0; uiSection < S; ++uiSection)
        {
            const SFrondSection& sSection = m_vecSections[uiSection];
            const float p = sSection.m_sSpine.m_fT;
            const float fAlign = A != 0.0f ? A * CurveValue(eFrondRecordLightingAlignment, p) : 0.0f;
            const float fSpread = P != 0.0f ? P * CurveValue(eFrondRecordLightingSpread, p) : 0.0f;
            const float w1 = W * CurveValue(nWeight, p);
            const float fBoost = CurveValue(nBoost, p);
            const float fPackedAxis = nWindType != 6 ? EncodePackedDirection(RibNormalized(sSection.m_sSpine.m_vecAxisC)) : 0.0f;
            // The texture's v runs from 0 at the first section to 1 at the last, even if the spine
            // parameters cover only part of that range. With no range it stays 0.
            const float v = fSpanT != 0.0f ? (p - fFirstT) / fSpanT : 0.0f;
            // The parent's colour at the attachment, once per section.
            OxaVec3 vecParentColor(0.0f, 0.0f, 0.0f);
            // The query is made only if its result is used: by a colour channel in parent style,
            // or by wind type 8, which puts the parent's green and blue into the vertices when the
            // model computes no colours.
            if (pParent != nullptr && ((bColors && bAnyFromParent) || (!bColors && nWindType == 8)))
                vecParentColor = pParent->GetVertexColorAtAnchor(m_nAnchorIndex, TestState(c_uiStateEndPlacement),
                                                                 m_vecPos, sSection.m_fParentT);
            float afColorCurve[3] = {};
            if (bColors)
                for (int c = 0; c < 3; ++c)
                    afColorCurve[c] = afColorValue[c] * CurveValue(anColorValue[c], p);

            for (int k = 0; k < N; ++k)
            {
                // Vertices lie by side, then section, then column. The index loops below rely on
                // this layout, so the two must change together.
                const uint32_t uiVertex = static_cast<uint32_t>(nSide) * uiNS +
                                          static_cast<uint32_t>(uiSection) * static_cast<uint32_t>(N) +
                                          static_cast<uint32_t>(k);
                SSkinVertex& sVertex = front.m_pVertices[uiVertex];
                SSkinVertexData& sData = front.m_pVertexData[uiVertex];
                const float c = static_cast<float>(k) / static_cast<float>(N - 1);
                // A flip mirrors where the ribs are sampled, while the texture's u keeps the
                // unmirrored c. The image is thereby mirrored across the blade.
                const float cf = bFlipped ? 1.0f - c : c;
                const bool bLeft = cf < 0.5f;
                SFrameVertex sPoint;
                // Each rib is sampled from its outer end (1) to the spine (0) or back. Five
                // columns give left 1 and 0.5, then right 0, 0.5 and 1. The exact middle belongs
                // to the right rib; an even column count has no vertex there.
                if (!SampleRib(sPoint, bLeft ? sSection.m_vecLeftRib : sSection.m_vecRightRib, nWindType,
                               bLeft ? 1.0f - 2.0f * cf : 2.0f * (cf - 0.5f)))
                    FallbackRibPoint(sPoint);

                // The signs keep one handedness in all four cases. With rib axes A, B and C, the
                // front has (A, B, -C) on the left and (A, -B, C) on the right; the back has (-A,
                // B, C) and (-A, -B, -C). Changing one sign alone would mirror that part's frame.
                const OxaVec3 vecNormal = sPoint.m_vecAxisA * fSide;
                const OxaVec3 vecBinormal = bLeft ? sPoint.m_vecAxisB : sPoint.m_vecAxisB * -1.0f;
                const OxaVec3 vecTangent = sPoint.m_vecAxisC * (bLeft ? -fSide : fSide);
                sVertex.in_vPosition = OxaVec4(sPoint.m_vecPosition.x, sPoint.m_vecPosition.y,
                                               sPoint.m_vecPosition.z, 1.0f);
                sVertex.in_vNormal = OxaVec4(vecNormal.x, vecNormal.y, vecNormal.z, 0.0f);
                sVertex.in_vBinormal = OxaVec4(vecBinormal.x, vecBinormal.y, vecBinormal.z, fBinormalW);
                sVertex.in_vTangent = vecTangent;

                // Alignment bends the normal toward the binormal, spread toward the outward tangent.
                OxaVec3 n = vecNormal;
                if (A != 0.0f)
                    n = n + (RibNormalized(vecBinormal) - n) * fAlign;
                if (P != 0.0f)
                {
                    // The left half's tangent is negated to point away from the spine. Multiplying
                    // by fSide again cancels the sign already in vecTangent, so both sides spread
                    // outward alike. The weight is 0 at the spine and fSpread at the edges.
                    const OxaVec3 t = bLeft ? vecTangent * -1.0f : vecTangent;
                    const float w = std::fabs(cf - 0.5f) * 2.0f * fSpread;
                    n = n + (t * fSide - n) * w;
                }
                if (!(n == vecNormal))
                    TurnVertexFrame(sVertex, n);
                // Since u runs against the mirrored sampling, the tangent is reversed to match it.
                if (bFlipped)
                    sVertex.in_vTangent = sVertex.in_vTangent * -1.0f;

                // Wind.
                const float g = std::fabs(cf - 0.5f) * 2.0f;
                const float fCross = CurveValue(nCross, g);
                float fExtra0 = 0.0f, fExtra1 = 0.0f, fExtra2 = 0.0f;
                // Type 6 stores one clamped weight. The other types store the packed spine axis,
                // the unclamped weight and the weight before the cross profile. With W = 0.8, a
                // weight curve of 0.5, a cross of 0.5 and a boost of 0.25, the weight is 0.4 * 0.5
                // + 0.8 * 0.25 = 0.4.
                if (nWindType == 6)
                    fExtra0 = std::clamp(w1 * fCross + W * fBoost, 0.0f, 1.0f);
                else
                {
                    fExtra0 = fPackedAxis;
                    fExtra1 = w1 * fCross + W * fBoost;
                    fExtra2 = w1;
                }
                sVertex.in_vTexCoords = OxaVec4(c, v, fExtra0, fExtra1);
                sVertex.in_vLodData = OxaVec4(sPoint.m_vecPosition.x, sPoint.m_vecPosition.y,
                                              sPoint.m_vecPosition.z, 1.0f);
                sVertex.SetWindData(sPoint.m_aWindData);
                const OxaVec3& vecSpine = sSection.m_sSpine.m_vecPosition;
                // All vertices of a section share its spine point as anchor; w carries the weight
                // without cross or boost, or 0 for type 6.
                sVertex.in_vAnchor = OxaVec4(vecSpine.x, vecSpine.y, vecSpine.z, fExtra2);
                sVertex.in_vPickIndex = 0;

                // Colour.
                uint32_t uiColor = 0xFFFFFFFFu;
                if (bColors)
                {
                    uint8_t aui[3];
                    for (int ch = 0; ch < 3; ++ch)
                    {
                        const float afParent[3] = {vecParentColor.x, vecParentColor.y, vecParentColor.z};
                        const float fParent = abFromParent[ch] ? afParent[ch] : 0.0f;
                        const float f = std::max(
                            std::min(afColorCurve[ch] * CurveValue(anColorCross[ch], sPoint.m_fT) + fParent, 1.0f),
                            0.0f);
                        aui[ch] = ColorByte(f);
                    }
                    // Red sits in the lowest byte and alpha is opaque: channels of 1, 0.5 and 0
                    // pack to 0xFF0080FF.
                    uiColor = aui[0] | (aui[1] << 8) | (aui[2] << 16) | 0xFF000000u;
                }
                else if (nWindType == 8)
                {
                    // Red carries the wind weight only while the generator reports no visible
                    // children; otherwise it is 0.
                    const float fRed = bPlaceholder ? W * CurveValue(nWeight, p) * CurveValue(nCross, sPoint.m_fT)
                                                    : 0.0f;
                    uiColor = static_cast<uint32_t>(ColorByte(fRed)) |
                              (static_cast<uint32_t>(ColorByte(vecParentColor.y)) << 8) |
                              (static_cast<uint32_t>(ColorByte(vecParentColor.z)) << 16) | 0xFF000000u;
                }
                sVertex.in_vColor = uiColor;

                sData = SSkinVertexData();
                sData.vecAux0 = OxaVec2(0.0f, 0.0f);
                sData.vecAmbientOcclusion = OxaVec4(1.0f, 1.0f, 1.0f, 1.0f);
                sData.nBoneId = 0;
                sData.vecAux1 = OxaVec2(p, 0.0f);
                sData.afNodeValues0[0] = sPoint.m_afLerped[0];
                sData.afNodeValues0[1] = sPoint.m_afLerped[1];
                sData.afNodeValues0[2] = sPoint.m_afLerped[2];
                sData.vecAux2 = OxaVec2(0.0f, 0.0f);
                // The node's address is split into a low and a high word. Widening to 64 bits
                // before the shift keeps it valid where pointers have 32 bits. The words identify
                // the node only as long as it lives at that address.
                sData.auiNodeWords[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
                sData.auiNodeWords[1] = static_cast<uint32_t>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this)) >> 32);
                sData.afNodeValues1[0] = sSection.m_fParentT;

                // The back side has the same positions, so the front alone determines the bounds.
                if (nSide == 0)
                    box.ExpandToInclude(sPoint.m_vecPosition);
            }
        }
    }
    front.m_uiNumVertices = static_cast<uint32_t>(uiVertices);
    front.m_cBounds = box;
    SetBoundingBox(box);

    // Triangles and quads: the front grid, then the back one raised by N x S with the winding reversed.
    front.SetTriangleIndexCount(static_cast<uint32_t>(uiIndices));
    uint32_t* pIndex = front.m_pIndices;
    const uint32_t uN = static_cast<uint32_t>(N);
    for (int nSide = 0; nSide < nSides; ++nSide)
    {
        const uint32_t uiBase = static_cast<uint32_t>(nSide) * uiNS;
        // A flip and the back side each reverse the winding, so together they cancel.
        const bool bReverse = bFlipped != (nSide == 1);
        for (uint32_t r = 0; r + 1 < S; ++r)
            for (uint32_t l = 0; l + 1 < uN; ++l)
            {
                // The cell's corners are a and b in this section, cc and d in the next. With five
                // columns, r = 1 and l = 2 on the front give 7, 8, 12 and 13, and the triangles
                // (12, 7, 8) and (13, 12, 8).
                const uint32_t a = uiBase + r * uN + l, b = a + 1, cc = a + uN, d = cc + 1;
                const uint32_t auiTri[6] = {cc, a, b, d, cc, b};
                if (!bReverse)
                    std::copy(std::begin(auiTri), std::end(auiTri), pIndex);
                else
                {
                    const uint32_t auiFlip[6] = {cc, b, a, d, b, cc};
                    std::copy(std::begin(auiFlip), std::end(auiFlip), pIndex);
                }
                pIndex += 6;
            }
    }
    front.m_uiNumIndices = static_cast<uint32_t>(uiIndices);
    const bool bQuads = pModel != nullptr && pModel->m_bQuadBranches;
    if (bQuads)
    {
        // Each cell has six triangle indices but four quad indices, so 432 become 288. The quads
        // follow the triangles' cell order and winding.
        front.SetQuadIndexCount(static_cast<uint32_t>(uiIndices / 6u * 4u));
        uint32_t* pQuad = front.m_pQuadIndices;
        for (int nSide = 0; nSide < nSides; ++nSide)
        {
            const uint32_t uiBase = static_cast<uint32_t>(nSide) * uiNS;
            const bool bReverse = bFlipped != (nSide == 1);
            for (uint32_t r = 0; r + 1 < S; ++r)
                for (uint32_t l = 0; l + 1 < uN; ++l)
                {
                    const uint32_t a = uiBase + r * uN + l, b = a + 1, cc = a + uN, d = cc + 1;
                    const uint32_t auiQuad[4] = {d, cc, a, b};
                    const uint32_t auiFlip[4] = {d, b, a, cc};
                    std::copy_n(bReverse ? auiFlip : auiQuad, 4, pQuad);
                    pQuad += 4;
                }
        }
        front.m_uiNumQuadIndices = static_cast<uint32_t>(uiIndices / 6u * 4u);
    }
    else
        front.m_uiNumQuadIndices = 0;

    // The back skin of the material.
    const CAssets::SMaterial* pMaterial =
        pModel != nullptr ? pModel->GetAssets().FindMaterial(m_nFrontMaterialId) : nullptr;
    // A positive id can only come from a material that was found, which is why the branch below
    // may use pMaterial without another test. Both 0 and -1 mean no back skin.
    m_nBackMaterialId = pMaterial != nullptr ? pMaterial->BackMaterialID : -1;
    if (m_nBackMaterialId > 0)
    {
        m_uiFrondFlags = static_cast<uint8_t>(m_uiFrondFlags | c_uiFrondHasBackSkin);
        // The back skin is made from the front before the front's normals are smoothed, so moving
        // this call changes what it starts from.
        sLod.m_cBack.CreateBackSkin(front, pMaterial->BackSpacing);
    }

    const float fSmooth = GetEffectiveFloat(eFrondRecordLightingSmooth);
    if (fSmooth != 0.0f)
        front.SmoothNormals(bFlipped, fSmooth);
    if (UsesLocalLighting())
        ApplyLocalLighting(sLod);
    else
        ApplyGlobalLighting(sLod);

    // The edits come last because they apply to the finished skins; a later step could overwrite
    // them.
    ApplyFrondVertexEdits(sLod, nLod);
}

// Brings the vertex editors of the front (group 0) and the back (group 1) in line with the new
// skins, then applies their edits. Each group is handled separately, so one build can report lost
// edits twice.
void CFrondNode::ApplyFrondVertexEdits(SFrondLod& sLod, int nLod)
{
    for (int nGroup = 0; nGroup < 2; ++nGroup)
    {
        CSkin& skin = nGroup == 0 ? sLod.m_cFront : sLod.m_cBack;
        CVertexEditor* pExisting = GetVertexEditor(nGroup, nLod, false);
        // The first lookup passes false so that an editor from an earlier build can be told from
        // one obtained by the second call. That difference decides whether a loss is reported.
        CVertexEditor* pEditor = pExisting != nullptr ? pExisting : GetVertexEditor(nGroup, nLod, true);
        if (pEditor == nullptr)
            continue;
        // Only an editor that held edits before this build can have lost them.
        if (pEditor->Update(this, &skin, nGroup, nLod) && pExisting != nullptr && m_pGenerator != nullptr)
            ReportMessage(&m_pGenerator->m_sMessageCollector, c_nFrondVertexEditsLost,
                          static_cast<CGrovanithBaseObject*>(this));
        // Update must come first, since it ties the editor to the skin just built; moves are then
        // applied before rotations.
        pEditor->ApplyMoveEdits();
        pEditor->ApplyRotationEdits();
    }
}
