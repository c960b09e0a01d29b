// The frond's mesh skins: a level of the mesh asset bent along the sections' ribs. The mesh's y axis runs along
// the sections, its x axis across the right (x >= 0) and left ribs, its z axis along the ribs' surface normal.
#include "nodes/FrondNode/FrondNode.h"
#include "nodes/FrondNode/FrondSkinRules.h"

#include "assets/Assets.h"
#include "assets/ImageValueGrid.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafLighting.h"
#include "nodes/core/MeshLevelCopy.h"
#include "nodes/core/SkinInterpolation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace FrondSkinRules;

namespace
{
// The sections around an along parameter and the fraction between them.
struct SMeshSectionPair
{
        // b is the section before the parameter and a the one after it. The defaults stand for the
        // first section alone.
        size_t b = 0;
        size_t a = 0;
        float f = 0.0f;
};

// Section b, section a and the fraction for the along parameter V: before the start the first section, at
// the end the last, beyond it the last two extrapolated by length (lengths counted from the first section).
SMeshSectionPair FindMeshSections(const std::vector<SFrondSection>& vecSections, float V)
{
    SMeshSectionPair s;
    const size_t S = vecSections.size();
    if (V <= 0.0f || S < 2)
        return s;
    if (V == 1.0f)
    {
        s.b = s.a = S - 1;
        return s;
    }
    if (V > 1.0f)
    {
        const float L0 = vecSections.front().m_sSpine.m_fDistance;
        const float fLast = vecSections[S - 1].m_sSpine.m_fDistance - L0;
        const float fPrevious = vecSections[S - 2].m_sSpine.m_fDistance - L0;
        const float d = fLast - fPrevious;
        s.b = S - 2;
        s.a = S - 1;
        // The fraction exceeds 1 so that interpolating from b to a runs on past the end. With
        // lengths 8 and 10 and V = 1.1 it is (0.1 * 10 + 2) / 2 = 1.5, which lands at 8 + 1.5 * 2
        // = 11, or 1.1 times the length. Two last sections at the same length give 1, the last
        // section itself.
        s.f = d > 0.0f ? ((V - 1.0f) * fLast + d) / d : 1.0f;
        return s;
    }
    bool bFound = false;
    for (size_t i = 0; i + 1 < S; ++i)
    {
        const float p = vecSections[i].m_sSpine.m_fT;
        const float q = vecSections[i + 1].m_sSpine.m_fT;
        // Requiring p < q skips sections with equal parameters, which would divide by zero. The
        // loop runs on after a match, so the last interval that holds V wins.
        if (p < q && p <= V && V <= q)
        {
            s.b = i;
            s.a = i + 1;
            s.f = (V - p) / (q - p);
            bFound = true;
        }
    }
    // A V that no interval covers takes the last section.
    if (!bFound)
        s.b = s.a = S - 1;
    return s;
}

OxaVec3 MeshLerp(const OxaVec3& a, const OxaVec3& b, float f)
{
    return a + (b - a) * f;
}

} // namespace

// Positive ids are real meshes and c_nNoMesh is the placeholder, which is also built as a mesh.
// ComputeLodGeometry builds blade skins for the other ids.
bool CFrondNode::HasMeshSkin() const
{
    return m_nMeshId > 0 || m_nMeshId == c_nNoMesh;
}

// Fills the record's front skin, and its back skin where the material has one, from the current
// m_vecSections, so the sections must already be those of the wanted level. Each mesh vertex is
// placed by its y between two sections and by its x along their ribs. Smoothing, puffiness,
// lighting, the back skin and the vertex edits then follow in that order.
void CFrondNode::BuildMeshSkins(SFrondLod& sLod, int nLod, float fLodValue)
{
    // 1.
    CSkin& front = sLod.m_cFront;
    // Both skins are emptied and the back flag cleared before the first test, so every early
    // return leaves a frond without geometry instead of an outdated one.
    EmptySkin(front);
    EmptySkin(sLod.m_cBack);
    m_uiFrondFlags = static_cast<uint8_t>(m_uiFrondFlags & ~c_uiFrondHasBackSkin);
    if (m_vecSections.empty())
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return;
    CAssets& assets = pModel->GetAssets();

    // 2. The mesh and its level; -2 stands for the placeholder, which later builds keep.
    const SMeshInfo* pMesh = nullptr;
    int nLevel = 0;
    if (m_nMeshId == c_nNoMesh)
        pMesh = &pModel->m_aSimpleLeafMeshes[1];
    else
    {
        pMesh = assets.GetMeshInfo(m_nMeshId);
        if (pMesh == nullptr)
            return;
        nLevel = ChooseMeshLod(pMesh, CurveValue(eFrondRecordDynamicLODMesh, fLodValue));
        if (nLevel == c_nNoMeshLevel)
        {
            // Changing the id also makes GetAnchorLevel return null, so the frond offers no mesh
            // anchors from here on.
            m_nMeshId = c_nNoMesh;
            pMesh = &pModel->m_aSimpleLeafMeshes[1];
            nLevel = 0;
        }
    }
    if (nLevel < 0 || static_cast<size_t>(nLevel) >= pMesh->Lods.size())
        return;
    const SMeshLod& sLevel = pMesh->Lods[static_cast<size_t>(nLevel)];

    // 3. A level without bounds, height or width builds nothing (its parameters would divide by zero).
    if (!sLevel.Extents.IsValid() || sLevel.Vertices.empty() || !MeshLevelFacesInRange(sLevel))
        return;
    const float fMinY = sLevel.Extents.m_vecMin.y;
    const float ey = sLevel.Extents.m_vecMax.y - fMinY;
    // Both sides are measured against the larger half width, so the place across stays within 0 to
    // 1. For x from -2 to 3 it is 3, and a vertex at -2 lies at 0.667 on its rib.
    const float hw = std::max(std::fabs(sLevel.Extents.m_vecMin.x), std::fabs(sLevel.Extents.m_vecMax.x));
    // Written as negated comparisons so that a NaN is turned away too.
    if (!(ey > 0.0f) || !(hw > 0.0f) || !std::isfinite(ey) || !std::isfinite(hw))
        return;

    // 4. Sides and counts, in 64 bits: levels come from files.
    const bool bTwoSided = GetNodeEffectiveBool(*this, eFrondRecordMaterialTwoSided);
    const uint64_t uiSides = bTwoSided ? 2u : 1u;
    const uint64_t uiLevelVertices = sLevel.Vertices.size();
    const uint64_t uiVertices = uiLevelVertices * uiSides;
    // Counts are compared in 64 bits with both sides included, before any of them is narrowed to
    // 32 bits.
    if (uiVertices > c_uiMaxBladeVertices ||
        static_cast<uint64_t>(sLevel.Indices.size() + sLevel.QuadIndices.size()) * uiSides > 6u * c_uiMaxBladeVertices)
    {
        g_pSysApp->Print("<warning>Frond '%s': the mesh level's %llu vertices are more than the %llu allowed; the "
                         "frond is left without geometry.\n",
                         GetName().c_str(), static_cast<unsigned long long>(uiVertices),
                         static_cast<unsigned long long>(c_uiMaxBladeVertices));
        return;
    }
    const uint32_t nv = static_cast<uint32_t>(uiLevelVertices);
    front.m_vecAnchor = m_vecPos;
    // Clears the bits 0x10 and 0x40, then sets 0x40 again; the other flags are kept.
    front.m_uiFlags = static_cast<uint8_t>((front.m_uiFlags & 0xAF) | 0x40);
    front.SetVertexCount(static_cast<uint32_t>(uiVertices));

    // 5. Faces: the level's, then the back copies raised by the vertex count with their winding reversed.
    const bool bFlipped = (m_uiFrondFlags & c_uiFrondFlipped) != 0;
    // Dividing and multiplying by 3 drops an incomplete last triangle: 10 indices become 9.
    const uint32_t uiTriangleIndices = static_cast<uint32_t>(sLevel.Indices.size() / 3u * 3u);
    front.SetTriangleIndexCount(uiTriangleIndices * static_cast<uint32_t>(uiSides));
    for (uint32_t i = 0; i < uiTriangleIndices; ++i)
        front.m_pIndices[i] = static_cast<uint32_t>(sLevel.Indices[i]);
    if (bTwoSided)
        for (uint32_t i = 0; i < uiTriangleIndices; i += 3)
        {
            uint32_t* p = front.m_pIndices + uiTriangleIndices + i;
            // With 100 vertices in the level, the triangle 0, 1, 2 gets the back copy 100, 102,
            // 101.
            p[0] = static_cast<uint32_t>(sLevel.Indices[i]) + nv;
            p[1] = static_cast<uint32_t>(sLevel.Indices[i + 2]) + nv;
            p[2] = static_cast<uint32_t>(sLevel.Indices[i + 1]) + nv;
        }
    front.m_uiNumIndices = uiTriangleIndices * static_cast<uint32_t>(uiSides);
    if (pModel->m_bQuadBranches)
    {
        const uint32_t uiQuadIndices = static_cast<uint32_t>(sLevel.QuadIndices.size() / 4u * 4u);
        front.SetQuadIndexCount(uiQuadIndices * static_cast<uint32_t>(uiSides));
        for (uint32_t i = 0; i < uiQuadIndices; ++i)
            front.m_pQuadIndices[i] = static_cast<uint32_t>(sLevel.QuadIndices[i]);
        if (bTwoSided)
            for (uint32_t i = 0; i < uiQuadIndices; i += 4)
                for (uint32_t k = 0; k < 4; ++k)
                    front.m_pQuadIndices[uiQuadIndices + i + k] = static_cast<uint32_t>(sLevel.QuadIndices[i + 3 - k]) + nv;
        front.m_uiNumQuadIndices = uiQuadIndices * static_cast<uint32_t>(uiSides);
    }
    else
        front.ReleaseQuadIndices();
    // A flipped frond mirrors the mesh's x below, which turns every face over, so the winding is
    // reversed to match. Both sides are treated alike and stay opposite to each other.
    // GetAnchorCorners relies on exactly this swap of the triangle's last two corners.
    if (bFlipped)
    {
        for (uint32_t i = 0; i + 2 < front.m_uiNumIndices; i += 3)
            std::swap(front.m_pIndices[i + 1], front.m_pIndices[i + 2]);
        for (uint32_t i = 0; i + 3 < front.m_uiNumQuadIndices; i += 4)
            std::swap(front.m_pQuadIndices[i + 1], front.m_pQuadIndices[i + 3]);
    }

    // 6. The vertices.
    const int nWindType = pModel->m_sWindConfig.Type;
    const float L = m_vecSections.back().m_sSpine.m_fDistance - m_vecSections.front().m_sSpine.m_fDistance;
    const OxaVec3 vecFirstAxis = m_vecSections.front().m_sSpine.m_vecAxisC;
    const float A = GetEffectiveFloat(eFrondRecordLightingAlignment);
    const float P = GetEffectiveFloat(eFrondRecordLightingSpread);
    const float fHeightScale = GetEffectiveFloat(eFrondRecordShapeScaleHeight);
    const float fHeightAmount = GetEffectiveFloat(eFrondRecordShapeHeightAmount);
    const float fHeightOffset = GetEffectiveFloat(eFrondRecordShapeHeightOffset);
    // The height amount is relative to the frond's maximum width, so displacement from the height
    // map grows with the frond.
    const float Hs = fHeightAmount * m_fMaxWidth;
    const CAssets::SMaterial* pMaterial = assets.FindMaterial(m_nFrontMaterialId);
    const float* pHeightMap = pMaterial != nullptr ? pMaterial->HeightDisplacement.ImageData.Get() : nullptr;
    const bool bColors = pModel->m_bComputeVertexColors;
    const int anColorStyle[3] = {eFrondRecordVertexColorRedStyle, eFrondRecordVertexColorGreenStyle,
                                 eFrondRecordVertexColorBlueStyle};
    const int anColorValue[3] = {eFrondRecordVertexColorRedValue, eFrondRecordVertexColorGreenValue,
                                 eFrondRecordVertexColorBlueValue};
    const int anColorCross[3] = {eFrondRecordVertexColorRedCross, eFrondRecordVertexColorGreenCross,
                                 eFrondRecordVertexColorBlueCross};
    float afColorValue[3] = {};
    bool abFromParent[3] = {};
    if (bColors)
        for (int c = 0; c < 3; ++c)
        {
            afColorValue[c] = GetEffectiveFloat(anColorValue[c]);
            abFromParent[c] = GetEffectiveOption(anColorStyle[c]) == 1;
        }
    const bool bAnyFromParent = abFromParent[0] || abFromParent[1] || abFromParent[2];
    const float fContribution = bColors ? GetEffectiveFloat(eFrondRecordVertexColorMeshAssetContribution) : 0.0f;
    const bool bContributionAdds = GetEffectiveOption(eFrondRecordVertexColorMeshAssetStyle) == 1;
    int nWeight = 0, nCross = 0, nBoost = 0;
    WindRecords(nWindType, nWeight, nCross, nBoost);
    const float W = GetEffectiveFloat(nWeight);
    const bool bPlaceholder = m_pGenerator->m_bNoVisibleChildren;
    CNode* pParent = GetParentNode();
    // The group's bits are read as an unsigned number and scaled by 2 to the power of -31, giving
    // a value from 0 to 2. A group of -1 becomes 2.
    const float fBinormalW = static_cast<float>(static_cast<uint32_t>(static_cast<int32_t>(m_nPlacementGroup))) *
                             (1.0f / 2147483648.0f);
    const size_t nLayerWeights = sLevel.Layers.size();

    OxaBox box;
    for (uint32_t uiSide = 0; uiSide < uiSides; ++uiSide)
    {
        // The back copies share the front's positions; the sign only turns their normal and
        // tangent around.
        const float fSide = uiSide == 0 ? 1.0f : -1.0f;
        for (uint32_t i = 0; i < nv; ++i)
        {
            const SMeshVertex& sMeshVertex = sLevel.Vertices[i];
            const uint32_t uiVertex = uiSide * nv + i;
            SSkinVertex& sVertex = front.m_pVertices[uiVertex];
            SSkinVertexData& sData = front.m_pVertexData[uiVertex];
            const OxaVec3& vecMesh = sMeshVertex.Position;

            // 6.1 Along.
            const float V = vecMesh.y / ey;
            const SMeshSectionPair sPair = FindMeshSections(m_vecSections, V);
            const SFrondSection& sB = m_vecSections[sPair.b];
            const SFrondSection& sA = m_vecSections[sPair.a];
            const float f = sPair.f;

            // 6.2 Across.
            const float xs = bFlipped ? -vecMesh.x : vecMesh.x;
            const bool bLeft = xs < 0.0f;
            const float q = std::fabs(xs) / hw;
            SFrameVertex sSampleB, sSampleA;
            if (!SampleRib(sSampleB, bLeft ? sB.m_vecLeftRib : sB.m_vecRightRib, nWindType, q))
                FallbackRibPoint(sSampleB);
            if (!SampleRib(sSampleA, bLeft ? sA.m_vecLeftRib : sA.m_vecRightRib, nWindType, q))
                FallbackRibPoint(sSampleA);

            // 6.3 Position; before the start both samples move back along the first section's axis.
            const OxaVec3 vecBefore = V < 0.0f ? vecFirstAxis * (L * V) : OxaVec3(0.0f, 0.0f, 0.0f);
            sSampleB.m_vecPosition += vecBefore;
            sSampleA.m_vecPosition += vecBefore;
            OxaVec3 vecPosition = MeshLerp(sSampleB.m_vecPosition, sSampleA.m_vecPosition, f);

            // 6.4 Layers.
            const size_t nLayers = sB.m_vecLeftLayerRibs.size();
            for (size_t j = 0; j < nLayers; ++j)
            {
                const auto& vecLayersB = bLeft ? sB.m_vecLeftLayerRibs : sB.m_vecRightLayerRibs;
                const auto& vecLayersA = bLeft ? sA.m_vecLeftLayerRibs : sA.m_vecRightLayerRibs;
                // The layer count comes from the left ribs of one section, while the ribs used may
                // be the right ones or another section's, and the weights come from the mesh. Each
                // list is therefore tested by itself, and a layer missing from one of them is
                // skipped.
                if (j >= vecLayersB.size() || j >= vecLayersA.size() || j >= nLayerWeights ||
                    i >= sLevel.Layers[j].size())
                    continue;
                SFrameVertex sLayerB, sLayerA;
                if (!SampleRib(sLayerB, vecLayersB[j], nWindType, q) || !SampleRib(sLayerA, vecLayersA[j], nWindType, q))
                    continue;
                const OxaVec3 vecLayer = MeshLerp(sLayerB.m_vecPosition + vecBefore, sLayerA.m_vecPosition + vecBefore, f);
                // Each layer pulls on the result of the layers before it, so their order matters.
                // A weight of 0 keeps the position and 1 replaces it with the layer's.
                vecPosition = MeshLerp(vecPosition, vecLayer, sLevel.Layers[j][i]);
            }

            // 6.5 Frame and the mesh axes on it.
            OxaVec3 r0 = RibNormalized(MeshLerp(sSampleB.m_vecAxisA, sSampleA.m_vecAxisA, f));
            OxaVec3 r1 = MeshLerp(sSampleB.m_vecAxisB, sSampleA.m_vecAxisB, f);
            r1 = RibNormalized(r1 - r0 * Dot(r1, r0));
            OxaVec3 r2 = MeshLerp(sSampleB.m_vecAxisC, sSampleA.m_vecAxisC, f);
            r2 = RibNormalized(r2 - r0 * Dot(r2, r0) - r1 * Dot(r2, r1));
            const float fAcross = bLeft ? -1.0f : 1.0f;
            // Mesh x goes to the rib's axis C, y to its axis B and z to the surface normal. The
            // sign fAcross reverses the first two on the left ribs, so that mesh directions agree
            // on both halves of the frond.
            const auto map = [&](const OxaVec3& v) { return r2 * (v.x * fAcross) - r1 * (v.y * fAcross) + r0 * v.z; };
            const OxaVec3 vecNormal = map(sMeshVertex.Normal) * fSide;
            const OxaVec3 vecTangent = map(sMeshVertex.Tangent) * fSide;
            const OxaVec3 vecBinormal = map(sMeshVertex.Binormal);
            sVertex.in_vNormal = OxaVec4(vecNormal.x, vecNormal.y, vecNormal.z, 0.0f);
            sVertex.in_vBinormal = OxaVec4(vecBinormal.x, vecBinormal.y, vecBinormal.z, fBinormalW);
            sVertex.in_vTangent = vecTangent;

            // 6.6 to 6.8 Alignment toward the spine, spread toward the outward tangent, then the turn.
            OxaVec3 n = vecNormal;
            if (A != 0.0f)
                n = MeshLerp(n, RibNormalized(sB.m_sSpine.m_vecAxisC), A * CurveValue(eFrondRecordLightingAlignment, V));
            if (P != 0.0f)
            {
                // The tangent is turned to point away from the spine on the left half too, and
                // multiplying by fSide undoes the back copy's sign, so both sides spread the same
                // way. The factor q makes the effect grow from nothing at the spine to its full
                // amount at the edge.
                const OxaVec3 t = bLeft ? vecTangent * -1.0f : vecTangent;
                n = MeshLerp(n, t * fSide, P * q * CurveValue(eFrondRecordLightingSpread, V));
            }
            if (!(n == vecNormal))
                TurnVertexFrame(sVertex, n);
            // The tangent was mapped from the unmirrored mesh, so on a flipped frond it is
            // reversed to follow the mirrored x.
            if (bFlipped)
                sVertex.in_vTangent = sVertex.in_vTangent * -1.0f;

            // 6.9 and 6.10 Height from the mesh's z and from the material's height map.
            vecPosition += r0 * (vecMesh.z * L * fHeightScale * CurveValue(eFrondRecordShapeScaleHeight, V));
            const OxaVec2& vecUv = sMeshVertex.TexCoord;
            const float s = pHeightMap != nullptr
                                ? SampleImageValueGrid(pHeightMap, pMaterial->HeightDisplacement.ImageWidth,
                                                       pMaterial->HeightDisplacement.ImageHeight, vecUv.x, vecUv.y)
                                : 0.5f;
            if (Hs != 0.0f)
                vecPosition += r0 * ((s - fHeightOffset) * Hs * CurveValue(eFrondRecordShapeHeightAmount, V));

            // 6.11 and 6.12 Members and wind. The weight and boost curves take the place in the mesh's own
            // y extent.
            const float fAlongWind = (V - fMinY) / ey;
            const float w1 = W * CurveValue(nWeight, fAlongWind);
            const float fBoost = CurveValue(nBoost, fAlongWind);
            const float fCross = CurveValue(nCross, q);
            float fExtra0 = 0.0f, fExtra1 = 0.0f, fExtra2 = 0.0f;
            // Type 6 packs everything into one value clamped to 0 to 1. The other types store the
            // spine's direction and weights that are negative on the left ribs. With w1 = 0.5,
            // fCross = 0.5 and W * fBoost = 0.1, type 6 gets 0.35, while a left vertex of another
            // type gets -0.15 and -0.5.
            if (nWindType == 6)
                fExtra0 = std::clamp(w1 * fCross + W * fBoost, 0.0f, 1.0f);
            else
            {
                const float s1 = bLeft ? -1.0f : 1.0f;
                fExtra0 = EncodePackedDirection(RibNormalized(sB.m_sSpine.m_vecAxisC));
                fExtra1 = s1 * w1 * fCross + W * fBoost;
                fExtra2 = s1 * w1;
            }
            sVertex.in_vPosition = OxaVec4(vecPosition.x, vecPosition.y, vecPosition.z, 1.0f);
            sVertex.in_vTexCoords = OxaVec4(vecUv.x, vecUv.y, fExtra0, fExtra1);
            // The LOD position starts as the vertex's own position, so it does not morph until
            // SetLodPositions writes another target.
            sVertex.in_vLodData = OxaVec4(vecPosition.x, vecPosition.y, vecPosition.z, 1.0f);
            float afWind[12];
            InterpolateVertexWindData(sSampleB.m_aWindData, sSampleA.m_aWindData, nWindType, f, afWind);
            sVertex.SetWindData(afWind);
            // The point on the spine beside the vertex. SetLodPositions uses it as the morph
            // target when the next level is removed, which draws the frond together onto its
            // spine.
            const OxaVec3 vecSpine = MeshLerp(sB.m_sSpine.m_vecPosition, sA.m_sSpine.m_vecPosition, f);
            sVertex.in_vAnchor = OxaVec4(vecSpine.x, vecSpine.y, vecSpine.z, fExtra2);
            sVertex.in_vPickIndex = 0;

            // 6.13 and 6.14 Colour.
            uint32_t uiColor = 0xFFFFFFFFu;
            OxaVec3 vecParentColor(0.0f, 0.0f, 0.0f);
            // The parent is asked only where its colour is used below: for a channel that takes
            // it, or for wind type 8 when vertex colours are not computed.
            if (pParent != nullptr && ((bColors && bAnyFromParent) || (!bColors && nWindType == 8)))
                vecParentColor = pParent->GetVertexColorAtAnchor(m_nAnchorIndex, TestState(c_uiStateEndPlacement),
                                                                 m_vecPos, V);
            if (bColors)
            {
                const float afParent[3] = {vecParentColor.x, vecParentColor.y, vecParentColor.z};
                const float afMesh[3] = {sMeshVertex.VertexColor.x, sMeshVertex.VertexColor.y, sMeshVertex.VertexColor.z};
                const float fMeshCurve =
                    fContribution > 0.0f ? CurveValue(eFrondRecordVertexColorMeshAssetContribution, V) : 0.0f;
                uint8_t aui[3];
                for (int ch = 0; ch < 3; ++ch)
                {
                    // The parent's colour is added after the value has been scaled by its curves,
                    // and the sum is capped: 0.5 plus a parent's 0.7 gives 1.
                    float fChannel = std::min(afColorValue[ch] * CurveValue(anColorValue[ch], V) *
                                                      CurveValue(anColorCross[ch], q) +
                                                  (abFromParent[ch] ? afParent[ch] : 0.0f),
                                              1.0f);
                    if (fContribution > 0.0f)
                    {
                        fChannel = std::max(fChannel, 0.0f);
                        const float m = afMesh[ch] * fMeshCurve;
                        // With a channel of 0.5, a mesh value of 1 and a contribution of 0.25,
                        // adding gives 0.75 and blending gives 0.625.
                        fChannel = bContributionAdds ? fChannel + m * fContribution
                                                     : fChannel + (m - fChannel) * fContribution;
                    }
                    aui[ch] = ColorByte(fChannel);
                }
                uiColor = aui[0] | (aui[1] << 8) | (aui[2] << 16) | 0xFF000000u;
            }
            else if (nWindType == 8)
            {
                // In this layout red carries the frond's own wind weight, and only for a generator
                // without visible children; green and blue are handed on from the parent.
                const float fRed = bPlaceholder ? W * CurveValue(nWeight, V) * CurveValue(nCross, q) : 0.0f;
                uiColor = static_cast<uint32_t>(ColorByte(fRed)) |
                          (static_cast<uint32_t>(ColorByte(vecParentColor.y)) << 8) |
                          (static_cast<uint32_t>(ColorByte(vecParentColor.z)) << 16) | 0xFF000000u;
            }
            sVertex.in_vColor = uiColor;

            // 6.15 The extra record.
            sData = SSkinVertexData();
            sData.vecAux0 = OxaVec2(0.0f, 0.0f);
            sData.vecAmbientOcclusion = OxaVec4(1.0f, 1.0f, 1.0f, 1.0f);
            sData.nBoneId = 0;
            // V is kept with the vertex because step 9 reads it back for the puffiness curve.
            sData.vecAux1 = OxaVec2(V, 0.0f);
            for (int k = 0; k < 3; ++k)
                sData.afNodeValues0[k] = 2.0f * (sSampleB.m_afLerped[k] + (sSampleA.m_afLerped[k] - sSampleB.m_afLerped[k]) * f);
            sData.vecAux2 = OxaVec2(0.0f, 0.0f);
            // The node's address is split into two 32-bit words. It is widened to 64 bits before
            // the shift, since shifting a 32-bit address by 32 would be undefined.
            sData.auiNodeWords[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
            sData.auiNodeWords[1] = static_cast<uint32_t>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this)) >> 32);
            sData.afNodeValues1[0] = sB.m_fParentT + (sA.m_fParentT - sB.m_fParentT) * f;

            // 6.16
            if (uiSide == 0)
                box.ExpandToInclude(vecPosition);
        }
    }
    // The later steps loop up to this count, so it must be set before smoothing, puffiness and
    // lighting run.
    front.m_uiNumVertices = static_cast<uint32_t>(uiVertices);

    // 7. and 8.
    front.m_cBounds = box;
    SetBoundingBox(box);
    const float fSmooth = GetEffectiveFloat(eFrondRecordLightingSmooth);
    if (fSmooth != 0.0f)
        front.SmoothNormals(bFlipped, fSmooth);

    // 9. Parent puffiness, each vertex by the puffiness curve at its place along the frond.
    const float fPuff = GetEffectiveFloat(eFrondRecordLightingParentPuffinessAmount);
    OxaVec3 vecAnchor;
    // Puffiness is left out when the amount is 0 or when the chosen parent anchor cannot be found.
    if (fPuff != 0.0f &&
        FindParentAnchorPoint(GetEffectiveOption(eFrondRecordLightingParentPuffinessAnchor), vecAnchor, false, false,
                              0.0f, 0.0f))
    {
        std::vector<float> vecShares(front.m_uiNumVertices);
        for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
            vecShares[i] = CurveValue(eFrondRecordLightingParentPuffinessAmount, front.m_pVertexData[i].vecAux1.x);
        ApplyParentPuffinessShared(vecAnchor, front, 0, front.m_uiNumVertices, fPuff, m_fMaxWidth, vecShares.data(),
                                   &vecFirstAxis);
    }

    // 10. to 12. Lighting, then the back skin (which takes the lit normals), then the vertex edits.
    if (UsesLocalLighting())
        ApplyLocalLighting(sLod);
    else
        ApplyGlobalLighting(sLod);
    // Without a front material the id becomes -1, which leaves the back skin empty and its flag
    // cleared.
    m_nBackMaterialId = pMaterial != nullptr ? pMaterial->BackMaterialID : -1;
    if (m_nBackMaterialId > 0)
    {
        m_uiFrondFlags = static_cast<uint8_t>(m_uiFrondFlags | c_uiFrondHasBackSkin);
        sLod.m_cBack.CreateBackSkin(front, pMaterial->BackSpacing);
    }
    ApplyFrondVertexEdits(sLod, nLod);
}
