// The cap's two skins of one level of detail: the dome (rings from the owner's end ring in to one centre
// vertex, tilted by the slope, lifted by the offset and displaced by a map), the lip (rows from the owner's
// own ring to the dome's first ring, in the owner's bark), the spread of both and their facing.
#include "nodes/CapNode/CapNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/MeshBudget.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr int32_t c_nMessageLipHeightStart = 94;
constexpr int32_t c_nMessageLipHeightEnd = 95;
constexpr float c_fTwoPi = 2.0f * std::numbers::pi_v<float>;

OxaVec3 Normalised(const OxaVec3& v)
{
    return v.Normalized();
}

OxaVec3 PositionOf(const SSkinVertex& v)
{
    return v.in_vPosition.GetXYZ();
}

// Keeps w, so a move changes nothing but the place.
void SetPosition(SSkinVertex& v, const OxaVec3& p)
{
    v.in_vPosition = OxaVec4(p.x, p.y, p.z, v.in_vPosition.w);
}

bool IsFinite(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const OxaVec4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Every vertex attribute the cap writes: position, frame, texture coordinates and LOD position.
bool IsFiniteCapSkin(const CSkin& skin)
{
    // A skin without vertices passes, since the loop never runs. The first bad number ends the
    // check.
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SSkinVertex& v = skin.m_pVertices[i];
        if (!IsFinite(v.in_vPosition) || !IsFinite(v.in_vNormal) || !IsFinite(v.in_vBinormal) ||
            !IsFinite(v.in_vTangent) || !std::isfinite(v.in_vTexCoords.x) || !std::isfinite(v.in_vTexCoords.y) ||
            !IsFinite(v.in_vLodData))
            return false;
    }
    return true;
}

// Turns the vertex frame so that its normal points along the target (nothing within 0.001 degrees; an
// opposite target negates the frame).
void TurnFrameTowards(SSkinVertex& v, const OxaVec3& vecTarget)
{
    // Column order is normal, binormal, tangent, and the same order is read back below. The w
    // parts are kept because the binormal's w can carry data, such as the variation BuildCapSkin
    // stores there.
    OxaMatrix3 mat = OxaMatrix3::FromColumns(v.in_vNormal.GetXYZ(), v.in_vBinormal.GetXYZ(), v.in_vTangent);
    RotateFrameTowards(v.in_vNormal.GetXYZ(), vecTarget, mat);
    const OxaVec3 n = mat.GetColumn(0), b = mat.GetColumn(1);
    v.in_vNormal = OxaVec4(n.x, n.y, n.z, v.in_vNormal.w);
    v.in_vBinormal = OxaVec4(b.x, b.y, b.z, v.in_vBinormal.w);
    v.in_vTangent = mat.GetColumn(2);
}

// Only the counts go to zero; the arrays are not touched, so code must go by the counts and not by
// the pointers.
void EmptySkin(CSkin& skin)
{
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
}

// Whether the end ring can carry a cap: finite, with at least three distinct vertices inside the owner's skin.
bool IsUsableEnd(const SCapEnd& sEnd)
{
    if (sEnd.m_vecRings.empty() || sEnd.m_pSkin == nullptr || sEnd.m_pSkin->m_uiNumVertices == 0)
        return false;
    const SFrameVertex& e = sEnd.End();
    const int64_t nFirst = e.m_nFirstVertex;
    const int64_t m = e.m_nVertexCount;
    // The last vertex of a ring repeats the first, so 4 vertices are 3 distinct ones. The range is
    // added in 64 bits: first vertex 10 and count 4 need a skin of at least 14.
    return m >= 4 && nFirst >= 0 && nFirst + m <= static_cast<int64_t>(sEnd.m_pSkin->m_uiNumVertices) &&
           std::isfinite(e.m_fRadius) && IsFinite(e.m_vecPosition) && IsFinite(e.m_vecAxisA) &&
           IsFinite(e.m_vecAxisB) && IsFinite(e.m_vecAxisC);
}
} // namespace

bool CCapNode::ReadEnd(int nLod, SCapEnd& sEnd) const
{
    // Clears what an earlier read left, so a failed read leaves no old rings or skin behind.
    sEnd = SCapEnd();
    CNode* pOwner = GetOwner();
    if (pOwner == nullptr)
        return false;
    const std::vector<SFrameVertex>* pRings = nullptr;
    CSkin* pBlend = nullptr;
    bool bMainSide = true;
    bool bBroken = false;
    const int nAttachment = GetAttachmentIndex();
    // The start of a branch is read from its own list, walked backwards with every frame turned half a turn
    // about its first axis: the base ring comes last and its third axis points out of the branch's start.
    pOwner->GetLodSkinRecords(nAttachment == -5 ? -1 : nAttachment, nLod, pRings, sEnd.m_pSkin, pBlend, bMainSide,
                              bBroken, true);
    if (pRings != nullptr)
        sEnd.m_vecRings = *pRings;
    std::vector<SFrameVertex>& vecRings = sEnd.m_vecRings;
    if (nAttachment == -5 && !vecRings.empty())
    {
        std::reverse(vecRings.begin(), vecRings.end());
        // Copied before the loop, because the first pass overwrites the front ring's distance.
        // Distances 0, 1, 3 become 3, 1, 0 when reversed and then 0, 2, 3, so they rise towards
        // the end again.
        const float fTotal = vecRings.front().m_fDistance;
        for (SFrameVertex& s : vecRings)
        {
            // Negating two axes is a half turn about the remaining one and keeps the frame's
            // handedness; negating one would mirror it.
            s.m_vecAxisB = -s.m_vecAxisB;
            s.m_vecAxisC = -s.m_vecAxisC;
            s.m_fDistance = fTotal - s.m_fDistance;
        }
    }
    if (vecRings.size() >= 2)
    {
        // The last ring that advances along the spine: a repeated end ring stands for it.
        size_t i = vecRings.size() - 1;
        // With distances 0, 1, 3, 3 the search starts at ring 3, finds no advance and stops at
        // ring 2, so f is ring 2 and g ring 1. It stops at index 1 at the latest, which keeps i -
        // 1 inside the list.
        while (!(vecRings[i].m_fDistance > vecRings[i - 1].m_fDistance) && i - 1 != 0)
            --i;
        const SFrameVertex& f = vecRings[i];
        const SFrameVertex& g = vecRings[i - 1];
        // The direction comes from the ring before the end and is set even if the two distances
        // are equal.
        sEnd.m_vecLipDirection = g.m_vecAxisC;
        // Equal distances would divide by zero; the V rate then keeps its default of 1.
        if (f.m_fDistance != g.m_fDistance)
        {
            sEnd.m_fVRate = (f.m_fV - g.m_fV) / (f.m_fDistance - g.m_fDistance);
            // The end ring takes over the whole of f, its first vertex included, so the cap reads
            // the vertices of that ring. f can be the last element itself, hence the temporary
            // copy.
            vecRings.back() = SFrameVertex(f);
        }
    }
    else if (!vecRings.empty())
        sEnd.m_vecLipDirection = vecRings.back().m_vecAxisC;
    // True speaks only for the skin; the ring list can still be empty, so callers test it or go
    // through IsUsableEnd.
    return sEnd.m_pSkin != nullptr;
}

void CCapNode::WarnVertexBudget(int64_t nVertices)
{
    // Without an application object the flag stays clear, so a later call can still print the
    // warning.
    if (m_bBudgetWarned || g_pSysApp == nullptr)
        return;
    m_bBudgetWarned = true;
    g_pSysApp->Print("<warning>%s: the cap would need %lld vertices, more than %lld; it is left out.\n",
                     GetName().c_str(), static_cast<long long>(nVertices),
                     static_cast<long long>(c_nMaxNodeMeshVertices));
}

void CCapNode::WarnNonFinite()
{
    if (m_bNonFiniteWarned || g_pSysApp == nullptr)
        return;
    m_bNonFiniteWarned = true;
    g_pSysApp->Print("<warning>%s: the cap's numbers give no finite geometry; the level is left empty.\n",
                     GetName().c_str());
}

bool CCapNode::KeepFiniteSkins(SCapLod& sRecord)
{
    // LOD positions are part of the check, and FinishSkins writes them last, so this has to run
    // after it.
    if (IsFiniteCapSkin(sRecord.m_cCap) && IsFiniteCapSkin(sRecord.m_cLip))
        return true;
    EmptySkin(sRecord.m_cCap);
    EmptySkin(sRecord.m_cLip);
    // The pieces were cut from the lip just emptied and would otherwise still be there to draw.
    sRecord.m_pSplitLips.reset();
    sRecord.SetNotFinite(true);
    WarnNonFinite();
    return false;
}

void CCapNode::BuildCapSkin(SCapLod& sRecord, int nLevel, float fLodPosition)
{
    // 1.
    m_nCapMaterialId = 0;
    CNode* pOwner = GetOwner();
    if (pOwner == nullptr)
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;

    // 2. The material: an edit of -1 stands for none, 0 for the generator's choice.
    const SNodePropertyValue& sMaterial = m_pPropertyValues[eCapRecordCapMaterial];
    const SNodeEdit* pMaterialEdit = FindNodeEdit(m_aEdits, sMaterial.nEditIndex);
    int32_t nMaterial = sMaterial.nValue;
    if (pMaterialEdit != nullptr)
        nMaterial = pMaterialEdit->nOffset == -1 ? 0 : pMaterialEdit->nOffset == 0 ? sMaterial.nValue
                                                                                     : pMaterialEdit->nOffset;
    m_nCapMaterialId = nMaterial;
    // -10 means that no area is chosen; the last step then leaves the texture coordinates alone.
    m_nCapUvArea = GetAuxPrimary(c_nMaterialSlot);

    // 3.
    SCapEnd sEnd;
    // Without an owner skin the cap also loses its valid position, unlike the later exits, which
    // only mark the level empty.
    if (!ReadEnd(nLevel, sEnd))
    {
        sRecord.SetEmpty(true);
        SetState(c_uiStateValidPosition, false);
        return;
    }
    if (TestState(c_uiStateValidPosition) && pModel != nullptr && pModel->m_sTimelineData.m_bGrowth)
        m_uiGrowthFlags = static_cast<uint8_t>(m_uiGrowthFlags | c_uiGrowthFollowsTimeline);

    // 4. Ring count.
    const float fResolution = pModel != nullptr ? pModel->m_fResolution : 0.0f;
    const int nRingsValue = std::clamp(GetNodeEffectiveInt(*this, eCapRecordSegmentsRings), 0, c_nMaxRings);
    // One more than the property, so 0 rings still give a ring count of 1 before the two profiles
    // scale it.
    const int N = nRingsValue + 1;
    // Adding 0.5 before truncating rounds to the nearest count. With 4 rings N is 5; a resolution
    // profile of 0.5 gives 3, and a LOD profile of 1 keeps c at 3, so R is 3: two rings and the
    // centre.
    const int N1 = CheckedFloatToInt(
        std::trunc(static_cast<float>(N) * ProfileValue(eCapRecordSegmentsRingsResolution, fResolution) + 0.5f), 0,
        c_nMaxRings + 1);
    const int c = CheckedFloatToInt(
        std::trunc(static_cast<float>(N1) * ProfileValue(eCapRecordDynamicLODRingSegments, fLodPosition) + 0.5f), 0,
        c_nMaxRings + 1);
    // R counts the rows with the centre and is never below 2, so the divisions by R - 1 below
    // cannot divide by zero. c itself is kept, because step 7 treats values under 2 differently.
    const int R = c >= 3 ? c : 2;

    // 5.
    CSkin& skin = sRecord.m_cCap;
    EmptySkin(skin);
    // The skin is already emptied here, so each exit from now on leaves no old dome. A subdivision
    // cap whose owner is ready builds no skin of its own.
    if (!IsUsableEnd(sEnd) || (IsSubDSkin() && pOwner->IsSubDReady()))
    {
        sRecord.SetEmpty(true);
        return;
    }

    // 6.
    const SFrameVertex& E = sEnd.End();
    const OxaVec3 C = E.m_vecPosition, A1 = E.m_vecAxisA, A2 = E.m_vecAxisB, A3 = E.m_vecAxisC;
    const float r = E.m_fRadius;
    const int m = E.m_nVertexCount;
    // The dome drops the repeated seam vertex: a ring of 9 gives 8 columns, and neighbours are
    // found modulo n.
    const int n = m - 1;
    // Counted in 64 bits so that the budget test sees the true size. With R = 3 and n = 8 there
    // are 17 vertices and room for 120 indices.
    const int64_t nVertices = static_cast<int64_t>(R - 1) * n + 1;
    const int64_t nIndices = (2 * static_cast<int64_t>(R - 1) * n + n) * 3;
    if (nVertices > c_nMaxNodeMeshVertices || nIndices > 4 * c_nMaxNodeMeshVertices)
    {
        WarnVertexBudget(nVertices);
        sRecord.SetEmpty(true);
        return;
    }
    skin.SetVertexCount(static_cast<uint32_t>(nVertices));
    skin.SetTriangleIndexCount(static_cast<uint32_t>(nIndices));
    // The grid belongs to the node, not to the level, and points into this skin's arrays. It
    // describes the dome built last and is valid only until the skin's vertices are allocated
    // again.
    m_vecRingGrid.resize(static_cast<size_t>(R));
    for (int i = 0; i < R; ++i)
    {
        SCapRingRow& sRow = m_vecRingGrid[static_cast<size_t>(i)];
        // The last row is the centre alone, at index (R - 1) * n, just behind the full rings.
        const int nCount = i < R - 1 ? n : 1;
        sRow.m_vecVertices.resize(static_cast<size_t>(nCount));
        sRow.m_vecData.resize(static_cast<size_t>(nCount));
        // Assign, not resize, so that samples of an earlier level are overwritten.
        sRow.m_vecSamples.assign(static_cast<size_t>(nCount), 0.0f);
        for (int j = 0; j < nCount; ++j)
        {
            sRow.m_vecVertices[static_cast<size_t>(j)] = &skin.m_pVertices[i * n + j];
            sRow.m_vecData[static_cast<size_t>(j)] = &skin.m_pVertexData[i * n + j];
        }
    }

    // 7. Triangles.
    uint32_t* pIndex = skin.m_pIndices;
    uint32_t uiCount = 0;
    auto put = [&](int a, int b, int d) {
        pIndex[uiCount++] = static_cast<uint32_t>(a);
        pIndex[uiCount++] = static_cast<uint32_t>(b);
        pIndex[uiCount++] = static_cast<uint32_t>(d);
    };
    // At the coarsest setting the ring is closed by a plain fan from vertex 0: n = 8 gives 6
    // triangles. The centre vertex still exists, but no triangle uses it. With c = 2 the other
    // branch makes 8 triangles around the centre.
    if (c < 2)
    {
        for (int f = 2; f <= n - 1; ++f)
            put(f, 0, f - 1);
    }
    else
    {
        // Bands between full rings only; the innermost ring is joined to the centre after the
        // loop. The modulo closes each band across the seam.
        for (int i = 0; i + 2 < R; ++i)
            for (int k = 0; k < n; ++k)
            {
                const int ak = i * n + k, ak1 = i * n + (k + 1) % n;
                const int bk = (i + 1) * n + k, bk1 = (i + 1) * n + (k + 1) % n;
                put(bk, ak, bk1);
                put(ak1, bk1, ak);
            }
        const int P = (R - 1) * n;
        for (int k = 0; k < n; ++k)
            put((R - 2) * n + (k + 1) % n, P, (R - 2) * n + k);
    }
    // The space reserved above is an upper bound, so the used count is set here: R = 3 and n = 8
    // fill 72 of the 120 indices.
    skin.m_uiNumIndices = uiCount;

    // 8. Positions along the way to the centre and the displacement samples.
    const SNodePropertyValue& sSource = m_pPropertyValues[eCapRecordDisplacementSource];
    const SNodeEdit* pSourceEdit = FindNodeEdit(m_aEdits, sSource.nEditIndex);
    // Here an edit of -1 falls back to the generator's value, while 0 is a choice of its own; in
    // the material above 0 has the fallback role.
    const int nSource = pSourceEdit == nullptr || pSourceEdit->nOffset == -1 ? sSource.nValue : pSourceEdit->nOffset;
    const float fAmount = GetEffectiveFloat(eCapRecordDisplacementAmount);
    const float fUOffset = GetEffectiveFloat(eCapRecordDisplacementUOffset);
    const float fVOffset = GetEffectiveFloat(eCapRecordDisplacementVOffset);
    const float fTile = GetEffectiveFloat(eCapRecordDisplacementUVTile);
    const float phi = GetEffectiveFloat(eCapRecordDisplacementAngle);
    // Both pointers look into the owner's skin; IsUsableEnd has checked that the whole ring lies
    // inside it.
    const SSkinVertex* pS = &sEnd.m_pSkin->m_pVertices[E.m_nFirstVertex];
    const SSkinVertexData* pSData = &sEnd.m_pSkin->m_pVertexData[E.m_nFirstVertex];
    const SSkinVertex sBlank;
    float lo = 0.5f;
    float hi = -0.5f;
    for (int i = 0; i < R; ++i)
    {
        // t is 0 on the rim and 1 at the centre, here and in the later steps.
        const float t = static_cast<float>(i) / static_cast<float>(R - 1);
        SCapRingRow& sRow = m_vecRingGrid[static_cast<size_t>(i)];
        for (size_t j = 0; j < sRow.m_vecVertices.size(); ++j)
        {
            SSkinVertex& v = *sRow.m_vecVertices[j];
            v = sBlank;
            const OxaVec3 s = PositionOf(pS[j]);
            // Each column runs straight from its rim vertex to the centre. The dome is flat at
            // this point; the heights need the range of all samples and so wait for step 9.
            SetPosition(v, s + (C - s) * t);
            v.in_vColor = pS[j].in_vColor;
            float u = fUOffset + 0.5f;
            float w = fVOffset + 0.5f;
            if (i < R - 1)
            {
                const float theta = c_fTwoPi * static_cast<float>(j) / static_cast<float>(n);
                // The ring maps to a circle of radius 0.5 * (1 - t) about the map's middle, which
                // is then turned by phi and scaled by the tile. On the rim at j = 0, with tile 1
                // and no turn or offset, the sample lies at (1.0, 0.5).
                const float cx = ((std::cos(theta) + 1.0f) / 2.0f) * (1.0f - t) + 0.5f * t - 0.5f;
                const float cy = ((std::sin(theta) + 1.0f) / 2.0f) * (1.0f - t) + 0.5f * t - 0.5f;
                u = fTile * (cx * std::cos(phi) - cy * std::sin(phi)) + fUOffset + 0.5f;
                w = fTile * (cx * std::sin(phi) + cy * std::cos(phi)) + fVOffset + 0.5f;
            }
            // Without a model every sample is 0.5, so lo and hi end up equal and step 9 adds no
            // displacement.
            const float d = pModel != nullptr ? pModel->SampleRoughness(nSource, m_nCapMaterialId, u, w) : 0.5f;
            sRow.m_vecSamples[j] = d;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    }

    // 9. Shape: slope, displacement, offset and thickness.
    const float a = c_fTwoPi * GetEffectiveFloat(eCapRecordCapAngle);
    // The angle property is in whole turns: 0.25 is a quarter turn here and 90 degrees in
    // UpdateHandles. The displacement angle above goes into cos and sin directly, in radians.
    const float fSlope = GetEffectiveFloat(eCapRecordCapSlope);
    const float fOffset = GetEffectiveFloat(eCapRecordCapOffset);
    const float fThickness = GetEffectiveFloat(eCapRecordCapLipThickness);
    for (int i = 0; i < R; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(R - 1);
        // The profile runs from the centre at 0 to the rim at 1, the reverse of t.
        const float K = std::clamp(ProfileValue(eCapRecordDisplacementAmount, std::clamp(1.0f - t, 0.0f, 1.0f)), 0.0f,
                                   1.0f);
        SCapRingRow& sRow = m_vecRingGrid[static_cast<size_t>(i)];
        for (size_t j = 0; j < sRow.m_vecVertices.size(); ++j)
        {
            SSkinVertex& v = *sRow.m_vecVertices[j];
            // Samples are stretched to 0..1: with lo 0.2 and hi 0.8, a sample of 0.5 gives 0.5.
            // Equal limits would divide by zero and count as 0.
            const float dn = hi != lo ? (sRow.m_vecSamples[j] - lo) / (hi - lo) : 0.0f;
            const float wSide =
                i == R - 1 ? 0.5f
                           : (1.0f + std::cos(c_fTwoPi * static_cast<float>(j) / static_cast<float>(n) + a)) / 2.0f;
            // The tilt fades to the mean at the centre. Slope 0.4 on radius 2 lifts one side by
            // 0.8, the centre by 0.4 and the opposite side by 0; a negative slope swaps the sides,
            // so the slope alone never pushes the dome below the ring.
            const float e = wSide * (1.0f - t) + 0.5f * t;
            // Slope and offset scale with the radius, the displacement amount does not.
            const float h = std::fabs(fSlope * r) * (fSlope >= 0.0f ? e : 1.0f - e) + dn * fAmount * K + fOffset * r;
            OxaVec3 p = PositionOf(v);
            // Draws every point in by this share, so thickness 0.1 leaves the rim at 90 percent of
            // its radius and opens the gap that the lip spans.
            p = p + (C - p) * fThickness;
            // Holds the point before its lift; FinishSkins later replaces it with the final
            // position.
            v.in_vLodData = OxaVec4(p.x, p.y, p.z, v.in_vLodData.w);
            SetPosition(v, p + A3 * h);
        }
    }

    // 10. The fields taken from the owner's first ring vertex, the variation and the data records.
    const float fVariation = static_cast<float>(GetNodeEffectiveInt(*this, eCapRecordCapVariationSeed)) / 30000.0f;
    for (uint32_t q = 0; q < skin.m_uiNumVertices; ++q)
    {
        SSkinVertex& v = skin.m_pVertices[q];
        v.in_vPosition.w = 1.0f;
        v.in_vLodData.w = 1.0f;
        v.in_vAnchor = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        v.in_vTexCoords = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        // All vertices take the wind values of ring vertex 0, so they do not differ across the
        // dome.
        v.in_vBranchWindAlpha = pS[0].in_vBranchWindAlpha;
        v.in_vBranchWindBeta = pS[0].in_vBranchWindBeta;
        v.in_vBranchWindGamma = pS[0].in_vBranchWindGamma;
        // Seed 15000 gives 0.5. Code that changes the binormal later has to carry its w along, as
        // setFrame does.
        v.in_vBinormal.w = fVariation;
        SSkinVertexData& sData = skin.m_pVertexData[q];
        sData = SSkinVertexData();
        std::copy(std::begin(pSData[0].afNodeValues0), std::end(pSData[0].afNodeValues0), sData.afNodeValues0);
    }

    // 11. Texture coordinates: row 0 on a circle of the cap's scale, the rows within moved to the middle.
    const float fScale = GetEffectiveFloat(eCapRecordCapScale);
    for (int i = 0; i < R; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(R - 1);
        SCapRingRow& sRow = m_vecRingGrid[static_cast<size_t>(i)];
        for (size_t j = 0; j < sRow.m_vecVertices.size(); ++j)
        {
            float u0 = 0.5f, v0 = 0.5f;
            if (i < R - 1)
            {
                const float psi = c_fTwoPi * static_cast<float>(j) / static_cast<float>(n) + a;
                // Uses the same angle as the slope, so the picture turns with the cap. At scale 1
                // and angle 0, column 0 starts at (1, 0.5) on the rim and halfway in lies at
                // (0.75, 0.5).
                u0 = 0.5f + 0.5f * fScale * std::cos(psi);
                v0 = 0.5f + 0.5f * fScale * std::sin(psi);
            }
            SSkinVertex& v = *sRow.m_vecVertices[j];
            v.in_vTexCoords.x = u0 + (0.5f - u0) * t;
            v.in_vTexCoords.y = v0 + (0.5f - v0) * t;
        }
    }

    // 12. Vertex frames.
    const OxaVec3 vecRef = Normalised(A1 * std::cos(a) - A2 * std::sin(a));
    auto setFrame = [&](SSkinVertex& v, const OxaVec3& N) {
        const OxaVec3 B = Normalised(Cross(N, vecRef));
        v.in_vNormal = OxaVec4(N.x, N.y, N.z, v.in_vNormal.w);
        v.in_vBinormal = OxaVec4(B.x, B.y, B.z, v.in_vBinormal.w);
        v.in_vTangent = Normalised(Cross(B, N));
    };
    SSkinVertex& vCentre = skin.m_pVertices[(R - 1) * n];
    for (int i = 0; i + 1 < R; ++i)
        for (int j = 0; j < n; ++j)
        {
            // Reads the lifted positions, so it must follow step 9. The rim has no outer neighbour
            // and uses itself; the innermost ring takes the centre as its inner one.
            const OxaVec3 vecUp = i == R - 2 ? PositionOf(vCentre) : PositionOf(skin.m_pVertices[(i + 1) * n + j]);
            const OxaVec3 vecDown = PositionOf(skin.m_pVertices[(i == 0 ? i : i - 1) * n + j]);
            const OxaVec3 D = Normalised(vecUp - vecDown);
            const OxaVec3 T = Normalised(PositionOf(skin.m_pVertices[i * n + (j + 1) % n]) -
                                         PositionOf(skin.m_pVertices[i * n + (j + n - 1) % n]));
            setFrame(skin.m_pVertices[i * n + j], Normalised(Cross(T, D)));
        }
    OxaVec3 vecMean(0.0f, 0.0f, 0.0f);
    for (int j = 1; j < n; ++j)
        vecMean = vecMean + skin.m_pVertices[(R - 2) * n + j].in_vNormal.GetXYZ();
    // The centre takes a mean of the innermost ring's normals, so those must be set first. n is at
    // least 3, so the divisor is at least 2.
    setFrame(vCentre, Normalised(vecMean * (1.0f / static_cast<float>(n - 1))));

    // 13. Quads.
    if ((pModel != nullptr && pModel->m_bQuadBranches) || IsSubDSkin())
    {
        if (IsSubDSkin())
            BuildSubDQuads(skin);
        else
            skin.Quadify();
    }
    else
        skin.ReleaseQuadIndices();

    // 14.
    skin.TakeStoredAmbientOcclusion();

    // 15. The chosen UV area of the cap's material.
    if (m_nCapUvArea == -10 || pModel == nullptr)
        return;
    std::vector<SUVArea> vecAreas;
    pModel->GetAssets().GetUVAreas(m_nCapMaterialId, vecAreas);
    // The stored index may not fit the areas of the present material; an index outside the list
    // leaves the coordinates as they are.
    if (m_nCapUvArea >= 0 && static_cast<size_t>(m_nCapUvArea) < vecAreas.size())
    {
        const SUVArea& s = vecAreas[static_cast<size_t>(m_nCapUvArea)];
        CSkin::MapTexCoordsIntoQuad(skin, OxaVec2(s.Corner0X, s.Corner0Y), OxaVec2(s.Corner1X, s.Corner1Y),
                                    OxaVec2(s.Corner2X, s.Corner2Y), OxaVec2(s.Corner3X, s.Corner3Y));
    }
}

void CCapNode::BuildSubDQuads(CSkin& skin)
{
    // Only the grid's sizes are used, so the grid must be the one BuildCapSkin has just filled for
    // this same skin.
    const int R = static_cast<int>(m_vecRingGrid.size());
    if (R < 2)
    {
        skin.m_uiNumQuadIndices = 0;
        return;
    }
    const int n = static_cast<int>(m_vecRingGrid.front().m_vecVertices.size());
    // Each centre quad covers two ring segments, rounded up for an odd ring. R = 3 and n = 8 give
    // 8 band quads and 4 centre quads, 48 indices in all.
    const int nCentre = (n + 1) / 2;
    skin.SetQuadIndexCount(static_cast<uint32_t>(4 * n * (R - 2) + 4 * nCentre));
    uint32_t* pQuad = skin.m_pQuadIndices;
    uint32_t uiCount = 0;
    auto put = [&](int a, int b, int c, int d) {
        for (int x : {a, b, c, d})
            pQuad[uiCount++] = static_cast<uint32_t>(x);
    };
    for (int i = 0; i + 2 < R; ++i)
    {
        const int c = i * n, d = (i + 1) * n;
        for (int k = 0; k + 1 < n; ++k)
            put(d + k + 1, d + k, c + k, c + k + 1);
        // The quad across the seam: d - 1 is the last vertex of ring i, and the columns wrap to 0.
        put(d, d + n - 1, d - 1, c);
    }
    const int c = (R - 2) * n, P = (R - 1) * n;
    // With n = 8, k takes 0, 2, 4 and 6, and the last quad wraps to the ring's start. With n = 7
    // it ends at 4 and leaves the segment from vertex 6 to 0.
    for (int k = 0; k + 1 < n; k += 2)
        put(c + k, c + k + 1, k + 2 == n ? c : c + k + 2, P);
    // An odd ring leaves its last segment: one quad that repeats the centre closes it.
    if (n % 2 != 0)
        put(c + n - 1, c, P, P);
    skin.m_uiNumQuadIndices = uiCount;
}

void CCapNode::BuildLipSkin(SCapLod& sRecord, int nLevel, float fLodPosition)
{
    // 1.
    m_nLipMaterialId = 0;
    // The container is kept for ApplySpread to fill again. Clearing the list after the deletes
    // keeps the destructor from deleting the same pieces twice.
    if (sRecord.m_pSplitLips != nullptr)
    {
        for (CSkin* pSkin : sRecord.m_pSplitLips->m_vecSkins)
            delete pSkin;
        sRecord.m_pSplitLips->m_vecSkins.clear();
        sRecord.m_pSplitLips->m_vecMaterials.clear();
    }
    CSkin& lip = sRecord.m_cLip;
    CNode* pOwner = GetOwner();
    if (pOwner == nullptr)
    {
        EmptySkin(lip);
        return;
    }
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;

    // 2. Rows.
    const float fResolution = pModel != nullptr ? pModel->m_fResolution : 0.0f;
    const int nLipValue = std::clamp(GetNodeEffectiveInt(*this, eCapRecordSegmentsLip), 0, c_nMaxLipRows);
    // Both steps round as in the dome: 8 rows at resolution 0.5 make 4, and a LOD profile of 0.5
    // makes 2.
    int L = CheckedFloatToInt(
        std::trunc(static_cast<float>(nLipValue) * ProfileValue(eCapRecordSegmentsLipResolution, fResolution) + 0.5f),
        0, c_nMaxLipRows);
    L = CheckedFloatToInt(
        std::trunc(static_cast<float>(L) * ProfileValue(eCapRecordDynamicLODLipSegments, fLodPosition) + 0.5f), 0,
        c_nMaxLipRows);
    // At least one row, since L is the divisor of the row position below.
    if (L == 0)
        L = 1;

    // 3. The owner's bark.
    m_nLipUvArea = -10;
    m_nLipMaterialId = pOwner->GetMaterialForProperty(pOwner->GetSegmentPropertyIndex(), m_nLipUvArea);

    // 4.
    SCapEnd sEnd;
    if (!ReadEnd(nLevel, sEnd) || !IsUsableEnd(sEnd))
        return;
    const SFrameVertex& E = sEnd.End();
    const int m = E.m_nVertexCount;
    const CSkin& cap = sRecord.m_cCap;
    // The dome has to be built first: its first m - 1 vertices are the ring the lip ends on. An
    // emptied dome has none, so no lip is built either.
    if (cap.m_uiNumVertices < static_cast<uint32_t>(m - 1))
        return;
    // The lip keeps the seam vertex in each row, m columns against the dome's m - 1, so the bark's
    // coordinates need not wrap.
    const int64_t nVertices = static_cast<int64_t>(L + 1) * m;
    if (nVertices > c_nMaxNodeMeshVertices)
    {
        WarnVertexBudget(nVertices);
        EmptySkin(lip);
        return;
    }

    // 5. Triangles and quads.
    const bool bQuads = (pModel != nullptr && pModel->m_bQuadBranches) || IsSubDSkin();
    lip.SetTriangleIndexCount(static_cast<uint32_t>(6 * L * (m - 1)));
    if (bQuads)
        lip.SetQuadIndexCount(static_cast<uint32_t>(4 * L * (m - 1)));
    else
        lip.ReleaseQuadIndices();
    uint32_t uiTri = 0, uiQuad = 0;
    for (int M = 0; M < L; ++M)
        for (int k = 0; k + 1 < m; ++k)
        {
            const uint32_t ak = static_cast<uint32_t>(M * m + k), bk = static_cast<uint32_t>((M + 1) * m + k);
            // The two triangles share the edge from ak to bk + 1. The quad below walks the same
            // corners round the outline: bk, ak, ak + 1, bk + 1.
            const uint32_t t[6] = {bk, ak, bk + 1, ak + 1, bk + 1, ak};
            std::copy(std::begin(t), std::end(t), lip.m_pIndices + uiTri);
            uiTri += 6;
            if (bQuads)
            {
                const uint32_t q[4] = {t[0], t[1], t[3], t[2]};
                std::copy(std::begin(q), std::end(q), lip.m_pQuadIndices + uiQuad);
                uiQuad += 4;
            }
        }
    lip.m_uiNumIndices = uiTri;
    lip.m_uiNumQuadIndices = uiQuad;

    // 7.
    lip.SetVertexCount(static_cast<uint32_t>(nVertices));
    const float r = E.m_fRadius;
    const float fThickness = GetEffectiveFloat(eCapRecordCapLipThickness);
    const float fHeight = GetEffectiveFloat(eCapRecordCapLipHeight);
    // The lift at a profile value of 1: radius 2, thickness 0.1 and height 0.5 give 0.1.
    const float U = r * fThickness * fHeight;
    // b is 1 for a flat lip, which spaces the rows evenly, and falls to 0.33 from height 1 on,
    // which crowds them towards both edges.
    const float b = 1.0f - 0.66999996f * std::min(1.0f, fHeight);
    const OxaVec3 G = sEnd.m_vecLipDirection;
    const SSkinVertex* pS = &sEnd.m_pSkin->m_pVertices[E.m_nFirstVertex];
    const SSkinVertexData* pSData = &sEnd.m_pSkin->m_pVertexData[E.m_nFirstVertex];
    // The last column is the seam and has no vertex of its own in the dome, so it reads column 0.
    auto capRow0 = [&](int j) { return PositionOf(cap.m_pVertices[j == m - 1 ? 0 : j]); };

    // 8. Rows from the owner's ring to the dome's first ring, lifted by the height profile.
    for (int M = 0; M <= L; ++M)
    {
        const float s = static_cast<float>(M) / static_cast<float>(L);
        const float sig = 1.0f / (1.0f + std::exp(-(12.0f * s - 6.0f)));
        // The S-curve does not quite reach 0 and 1, so the edge rows are set exactly to meet the
        // ring and the dome. At s = 0.25 and b = 0.33 the curve gives 0.047 and the row lies at
        // 0.114.
        const float at = M == 0 ? 0.0f : M == L ? 1.0f : sig + (s - sig) * b;
        const float g = ProfileValue(eCapRecordCapLipHeight, at);
        // A profile that is not 0 at an edge lifts that row off the ring or the dome and opens a
        // gap, which is reported. If U is 0 nothing is lifted and no message is needed.
        if (g != 0.0f && U != 0.0f && m_pGenerator != nullptr && (M == 0 || M == L))
            ReportMessage(&m_pGenerator->m_sMessageCollector, M == 0 ? c_nMessageLipHeightStart : c_nMessageLipHeightEnd,
                          static_cast<CGrovanithBaseObject*>(this));
        for (int j = 0; j < m; ++j)
        {
            SSkinVertex& v = lip.m_pVertices[M * m + j];
            // Copies the whole owner vertex, so colour, wind and the coordinate around the ring
            // carry on from the bark; position, V and frame are then replaced.
            v = pS[j];
            lip.m_pVertexData[M * m + j] = pSData[j];
            const OxaVec3 S = PositionOf(pS[j]);
            SetPosition(v, S + (capRow0(j) - S) * at + G * (g * U));
        }
    }

    // 9. V along each column and a first turn of the frames away from the lip's core.
    const float h = fThickness * r * 0.5f;
    for (int j = 0; j < m && L >= 1; ++j)
    {
        const OxaVec3 S = PositionOf(pS[j]);
        // A point midway between ring and dome, sunk by half the thickness; normals that point
        // away from it fan out over the rounded lip.
        const OxaVec3 Q = (S + capRow0(j)) * 0.5f - G * h;
        float fAccumulated = 0.0f;
        for (int M = 1; M <= L; ++M)
        {
            SSkinVertex& v = lip.m_pVertices[M * m + j];
            fAccumulated += (PositionOf(v) - PositionOf(lip.m_pVertices[(M - 1) * m + j])).Length();
            // V grows with the length walked along the column at the branch's own rate: rows 0.2
            // apart at a rate of 0.5 add 0.1 each, so the bark is not stretched.
            v.in_vTexCoords.y = lip.m_pVertices[j].in_vTexCoords.y + fAccumulated * sEnd.m_fVRate;
            TurnFrameTowards(v, Normalised(PositionOf(v) - Q));
        }
    }

    // 10. Second turn: the normal across the surface the rows make.
    const bool bOther = FacesOtherWay();
    for (int M = 0; M <= L; ++M)
        for (int k = 0; k < m; ++k)
        {
            const OxaVec3 vecNextRow = PositionOf(lip.m_pVertices[(M == L ? M : M + 1) * m + k]);
            const OxaVec3 vecPreviousRow = PositionOf(lip.m_pVertices[(M == 0 ? M : M - 1) * m + k]);
            const OxaVec3 Vv = Normalised(vecNextRow - vecPreviousRow);
            // Columns 0 and m - 1 are the same place, so the neighbours skip the double: with m =
            // 9, column 8 looks to 1 and column 0 to 7. Both seam columns get the same target.
            const int nNext = k == m - 1 ? 1 : k + 1;
            const int nPrevious = k == 0 ? m - 2 : k - 1;
            const OxaVec3 Vh = Normalised(PositionOf(lip.m_pVertices[M * m + nNext]) -
                                          PositionOf(lip.m_pVertices[M * m + nPrevious]));
            OxaVec3 vecTarget = Normalised(Cross(Vh, Vv));
            if (bOther)
                vecTarget = -vecTarget;
            SSkinVertex& v = lip.m_pVertices[M * m + k];
            TurnFrameTowards(v, vecTarget);
            if (bOther)
            {
                // The frame was turned to the negated target and is now flipped back; FinishSkins
                // flips it once more, so the final normal lies along the negated target. Dropping
                // one of these flips would turn the lip's shading inside out.
                v.in_vNormal = OxaVec4(-v.in_vNormal.x, -v.in_vNormal.y, -v.in_vNormal.z, v.in_vNormal.w);
                v.in_vBinormal = OxaVec4(-v.in_vBinormal.x, -v.in_vBinormal.y, -v.in_vBinormal.z, v.in_vBinormal.w);
            }
        }

    // 11. Row 0 is the owner's ring itself.
    const float fSign = bOther ? -1.0f : 1.0f;
    for (int j = 0; j < m; ++j)
    {
        SSkinVertex& v = lip.m_pVertices[j];
        const OxaVec4& n = pS[j].in_vNormal;
        const OxaVec4& bn = pS[j].in_vBinormal;
        v.in_vNormal = OxaVec4(n.x * fSign, n.y * fSign, n.z * fSign, n.w);
        v.in_vBinormal = OxaVec4(bn.x * fSign, bn.y * fSign, bn.z * fSign, bn.w);
        v.in_vTangent = pS[j].in_vTangent;
    }

    // 12.
    lip.TakeStoredAmbientOcclusion();
}

void CCapNode::ApplySpread(SCapLod& sRecord, int nLevel)
{
    // 1.
    CNode* pOwner = GetOwner();
    SCapEnd sEnd;
    if (pOwner == nullptr || !ReadEnd(nLevel, sEnd) || sEnd.m_vecRings.empty())
        return;
    const SFrameVertex& E = sEnd.End();
    const float fSpread = GetEffectiveFloat(eCapRecordCapSpread);
    // Spread 0.2, lip height 0.5 and offset 0.3 give 0.08, the share by which the profile widens.
    const float H = fSpread * (GetEffectiveFloat(eCapRecordCapLipHeight) + GetEffectiveFloat(eCapRecordCapOffset)) * 0.5f;

    // 2. Heights above the end ring along its axis.
    const OxaVec3 X = Normalised(E.m_vecAxisC);
    const OxaVec3 C = E.m_vecPosition;
    float zmax = 0.0f;
    uint32_t uiVertices = 0;
    // Both skins are measured together, so points of lip and dome that coincide get the same
    // height share and still coincide after the move.
    for (CSkin* pSkin : {&sRecord.m_cLip, &sRecord.m_cCap})
        for (uint32_t q = 0; q < pSkin->m_uiNumVertices; ++q, ++uiVertices)
            zmax = std::max(zmax, Dot(PositionOf(pSkin->m_pVertices[q]) - C, X));
    // zmax divides the heights below, so it has to be above 0.
    if (uiVertices == 0 || !(zmax > 0.0f))
        return;

    // 3. Widen (or narrow) each height by the spread profile there; points on the axis stay.
    if (H != 0.0f)
        for (CSkin* pSkin : {&sRecord.m_cLip, &sRecord.m_cCap})
            for (uint32_t q = 0; q < pSkin->m_uiNumVertices; ++q)
            {
                SSkinVertex& v = pSkin->m_pVertices[q];
                const OxaVec3 p = PositionOf(v);
                const float z = Dot(p - C, X);
                const float F = ProfileValue(eCapRecordCapSpread, z / zmax);
                // Only the part across the axis is scaled, by 1 + F * H; the height stays. With F
                // = 1 and H = 0.08 a point 2 away from the axis moves to 2.16.
                SetPosition(v, p + ((p - C) - X * z) * (F * H));
            }

    // 4. A lip on bark split by material areas is split alike, each piece in the bark of its area.
    const auto* pBranch = dynamic_cast<const CBranchNode*>(pOwner);
    // The cast gives null for an owner that is not a branch; its lip stays in one piece.
    if (pBranch == nullptr || !pBranch->HasUvPatchRecord())
        return;
    if (sRecord.m_pSplitLips == nullptr)
        sRecord.m_pSplitLips = std::make_unique<SCapSplitLips>();
    SCapSplitLips& sSplit = *sRecord.m_pSplitLips;
    // Comes after the spread, so that the pieces are cut from the widened lip.
    CSkin::SplitTriangles(sRecord.m_cLip, GetModelWindType(), sSplit.m_vecSkins);
    sSplit.m_vecMaterials.clear();
    // One entry per piece in the order of m_vecSkins; the two lists are matched by index.
    for (CSkin* pPiece : sSplit.m_vecSkins)
        sSplit.m_vecMaterials.push_back(GetOwnerSegmentPatch(pOwner, *pPiece).m_nMaterialId);
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (m_nLipUvArea == -10 || pModel == nullptr)
        return;
    std::vector<SUVArea> vecAreas;
    pModel->GetAssets().GetUVAreas(m_nLipMaterialId, vecAreas);
    // As for the dome, an index outside the material's areas leaves the coordinates unchanged.
    if (m_nLipUvArea < 0 || static_cast<size_t>(m_nLipUvArea) >= vecAreas.size())
        return;
    const SUVArea& s = vecAreas[static_cast<size_t>(m_nLipUvArea)];
    for (CSkin* pPiece : sSplit.m_vecSkins)
        CSkin::MapTexCoordsIntoQuad(*pPiece, OxaVec2(s.Corner0X, s.Corner0Y), OxaVec2(s.Corner1X, s.Corner1Y),
                                    OxaVec2(s.Corner2X, s.Corner2Y), OxaVec2(s.Corner3X, s.Corner3Y));
}

void CCapNode::FinishSkins(SCapLod& sRecord)
{
    // The flip below is not repeatable: a second call on the same skins would undo it, so this
    // runs once per build, after everything that moves vertices.
    const bool bOther = FacesOtherWay();
    for (CSkin* pSkin : {&sRecord.m_cCap, &sRecord.m_cLip})
    {
        for (uint32_t q = 0; q < pSkin->m_uiNumVertices; ++q)
        {
            SSkinVertex& v = pSkin->m_pVertices[q];
            // Overwrites the unlifted points that BuildCapSkin stored and keeps w.
            v.in_vLodData = OxaVec4(v.in_vPosition.x, v.in_vPosition.y, v.in_vPosition.z, v.in_vLodData.w);
            if (bOther)
            {
                // Normal and binormal turn together while the tangent stays, which keeps the
                // frame's handedness.
                v.in_vNormal = OxaVec4(-v.in_vNormal.x, -v.in_vNormal.y, -v.in_vNormal.z, v.in_vNormal.w);
                v.in_vBinormal = OxaVec4(-v.in_vBinormal.x, -v.in_vBinormal.y, -v.in_vBinormal.z, v.in_vBinormal.w);
            }
        }
        if (!bOther)
            continue;
        // Exchanging two corners reverses the winding, so the faces agree with the flipped
        // normals.
        for (uint32_t i = 0; i + 2 < pSkin->m_uiNumIndices; i += 3)
            std::swap(pSkin->m_pIndices[i + 1], pSkin->m_pIndices[i + 2]);
        // A quad (a, b, c, d) becomes (a, d, c, b), the same outline walked backwards; exchanging
        // neighbouring corners instead would cross its edges.
        for (uint32_t i = 0; i + 3 < pSkin->m_uiNumQuadIndices; i += 4)
            std::swap(pSkin->m_pQuadIndices[i + 1], pSkin->m_pQuadIndices[i + 3]);
    }
}
