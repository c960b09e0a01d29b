// What a batched leaf hands to the leaf deformation (offset, wind weight, packed direction, colours, height
// bias) and its lighting normals, "Local" through the puffiness routines or "Global" through the shared blend.
#include "nodes/BatchedLeafNode/BatchedLeafBuild.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/GlobalLightingBlend.h"
#include "nodes/LeafRoutines/LeafDeformation.h"
#include "nodes/LeafRoutines/LeafLighting.h"
#include "nodes/core/Skin.h"

#include <algorithm>
#include <cmath>

// Fills the leaf fields that DeformBatchedLeaf later copies, so it has to run first for each leaf.
// The steps are ordered too: the offset moves the leaf's position before the colour lookup in step
// 4 reads that position. The leaf needs its placement and mesh set; the parent is only followed
// when a colour has to be fetched.
void PrepareBatchedDeformation(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf)
{
    auto& rNode = const_cast<CBatchedLeafNode&>(node);
    const SChildPlacement& sPlacement = *leaf.m_pPlacement;
    // 1. The offset back along the blade.
    if (!leaf.m_bFallen)
        leaf.m_vecPosition = leaf.m_vecPosition - leaf.m_matFrame.GetColumn(1) * sPlacement.m_fSink;
    // 2. The wind weight; fallen leaves barely move.
    float w = BatchedLeafValue(rNode, leaf, s.m_nWindWeightRecord);
    // The cut comes before the clamp. A weight of 4 falls to 0.2, while a weight of 300 falls to
    // 15 and is then held at 10.
    if (leaf.m_bFallen)
        w *= 0.05f;
    leaf.m_fWindWeight = std::clamp(w, -10.0f, 10.0f);
    // 3. The mesh's fixed direction turned by the frame.
    leaf.m_fPackedDirection = PackLeafDirection(TransformByMatrix3x3(
        OxaVec3(leaf.m_pMesh->RippleDirX, leaf.m_pMesh->RippleDirY, leaf.m_pMesh->RippleDirZ), leaf.m_matFrame));
    // 4. The parent's colour where nothing was taken from a weld.
    if (!leaf.m_bColourTaken && (s.m_bComputeColours || s.m_nWindMode == 8))
        leaf.m_vecColour = leaf.m_pParent->GetVertexColorAtAnchor(sPlacement.m_nAnchorIndex,
                                                                  sPlacement.HasFlag(SChildPlacement::c_ucEndPlacement),
                                                                  leaf.m_vecPosition, sPlacement.m_fPosition);
}

// Gives 0 without reading the image when the height amount is 0 or the row has no usable nearest
// vertex. A row without vertices also ends here, since every index is then past its end.
float BatchedHeightBias(const CAssets& assets, int nMaterialId, const SMeshLod& sRow, float fHeightAmount)
{
    if (fHeightAmount == 0.0f || sRow.NearestVertex < 0 ||
        static_cast<size_t>(sRow.NearestVertex) >= sRow.Vertices.size())
        return 0.0f;
    const OxaVec2 uv = sRow.Vertices[static_cast<size_t>(sRow.NearestVertex)].TexCoord;
    // Coordinates from a file may be anything: a value that is not finite reads the image's first texel.
    const float u = std::isfinite(uv.x) ? uv.x : 0.0f;
    // Each coordinate is checked on its own, so a bad u does not discard a good v: (NaN, 0.5) is
    // sampled at (0, 0.5).
    const float v = std::isfinite(uv.y) ? uv.y : 0.0f;
    return SampleLeafHeightMask(&assets, nMaterialId, u, v);
}

// Gathers the leaf's own values and the settings shared by the batch into one parameter block,
// then lets DeformLeafMesh work on the skin from vertex uiFirst. The leaf's row is used as an
// index without a test, so the caller must have chosen a level the mesh has.
void DeformBatchedLeaf(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf, CSkin& skin,
                       uint32_t uiFirst)
{
    auto& rNode = const_cast<CBatchedLeafNode&>(node);
    const SMeshLod& sRow = leaf.m_pMesh->Lods[static_cast<size_t>(leaf.m_nRow)];
    SLeafDeformation d;
    std::copy(std::begin(leaf.m_afWind), std::end(leaf.m_afWind), d.m_afWindData);
    // A leaf killed early is not skipped here: it still goes through the deformation, with size 0.
    d.m_fSize = leaf.m_bKilledEarly ? 0.0f : leaf.m_fSize;
    // The size already carries the row's actual size once.
    d.m_bUseActualSize = false;
    d.m_vecPivot = leaf.m_vecPosition;
    d.m_fWindWeight = leaf.m_fWindWeight;
    d.m_pWindWeightCurve = s.m_pWindWeightCurve;
    d.m_pWindCrossCurve = s.m_pWindCrossCurve;
    d.m_fPackedDirection = leaf.m_fPackedDirection;
    d.m_nNoiseSeed = static_cast<int32_t>(leaf.m_uiSeed);
    d.m_fNoiseAmount = leaf.m_fVertexAmount;
    d.m_pNoiseCurve = s.m_pNoiseCurve;
    d.m_fNoiseFrequency = leaf.m_fVertexNoise;
    d.m_fCurl = leaf.m_fCurl;
    d.m_fFold = leaf.m_fFoldAmount;
    d.m_pFoldCurve = s.m_pFoldCurve;
    d.m_bMirror = leaf.m_bMirror;
    // Fallen leaves ask for cleared wind in addition to the weight already cut to a twentieth.
    d.m_bClearWind = leaf.m_bFallen;
    d.m_vecScale = leaf.m_vecScale;
    d.m_fTwist = leaf.m_fTwist;
    d.m_pTwistCurve = s.m_pTwistCurve;
    d.m_fLeafRandom = leaf.m_fLeafRandom;
    d.m_vecExtraPair = OxaVec2(leaf.m_fCollisionWeight, leaf.m_fShadeThreshold);
    d.m_pOwner = leaf.m_pParent;
    d.m_bCross = s.m_bCross;
    // There are three cases. With computed colours, base, amounts and curves are all filled in; in
    // wind mode 8 without them, only the leaf's colour is passed on as the base; otherwise the
    // colour fields keep their defaults.
    if (s.m_bComputeColours)
    {
        // A "Set" channel starts from 0, an "Offset from parent" one from the parent's colour.
        d.m_vecColourBase = OxaVec3(s.m_anColourStyles[0] == 1 ? leaf.m_vecColour.x : 0.0f,
                                    s.m_anColourStyles[1] == 1 ? leaf.m_vecColour.y : 0.0f,
                                    s.m_anColourStyles[2] == 1 ? leaf.m_vecColour.z : 0.0f);
        d.m_vecColourAmount = OxaVec3(BatchedLeafValue(rNode, leaf, 45), BatchedLeafValue(rNode, leaf, 47),
                                      BatchedLeafValue(rNode, leaf, 49));
        d.m_fMeshColourContribution = BatchedLeafValue(rNode, leaf, 50);
        d.m_bMeshColourAdd = s.m_bMeshColourAdd;
        for (int c = 0; c < 3; ++c)
            d.m_apColourCurves[c] = s.m_apColourCurves[c];
        d.m_pMeshColourCurve = s.m_pMeshColourCurve;
    }
    else if (s.m_nWindMode == 8)
        d.m_vecColourBase = leaf.m_vecColour;
    d.m_fHeightAmount = BatchedLeafValue(rNode, leaf, 86);
    // The amount is stored just before because the bias depends on it: an amount of 0 gives a bias
    // of 0. The vertex is taken from the same mesh row that DeformLeafMesh is told to use.
    d.m_fHeightBias = BatchedHeightBias(s.m_pModel->GetAssets(), leaf.m_pKind->m_nMaterialId, sRow, d.m_fHeightAmount);
    d.m_pHeightCurve = s.m_pHeightCurve;
    DeformLeafMesh(*leaf.m_pMesh, uiFirst, skin, leaf.m_nRow, leaf.m_matFrame, d, s.m_bComputeColours, s.m_nWindMode,
                   &s.m_pModel->GetAssets(), leaf.m_pKind->m_nMaterialId);
}

// Adjusts the normals of the uiCount vertices from uiFirst, so the leaf's vertices must already be
// in the skin. Style 1 applies the puffiness steps and returns; every other style value goes on to
// the global blend.
void LightBatchedLeaf(CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf, SLeafBatchSlot& slot,
                      CSkin& skin, uint32_t uiFirst, uint32_t uiCount)
{
    if (s.m_nLightingStyle == 1)
    {
        const float a = BatchedLeafValue(node, leaf, 21);
        // Any non-zero parent puffiness counts, negative values included, whereas the leaf's own
        // puffiness below must be above 0.
        if (a != 0.0f)
        {
            const float fShiftPosition = BatchedLeafValue(node, leaf, 63);
            const float fShiftAmount = BatchedLeafValue(node, leaf, 64);
            OxaVec3 A;
            // Without an anchor point the parent puffiness is left out and the slot keeps the
            // marker of an earlier leaf. The leaf's own puffiness is still applied.
            if (leaf.m_pParent->FindParentAnchorPoint(s.m_nPuffAnchor, A, false, false, fShiftPosition, fShiftAmount))
            {
                slot.m_vecPuffAnchor = A;
                ApplyParentPuffiness(A, skin, uiFirst, uiCount, a, leaf.m_fSize);
            }
        }
        const float b = BatchedLeafValue(node, leaf, 22);
        if (b > 0.0f)
            ApplyLeafPuffiness(skin, uiFirst, uiCount, b);
        return;
    }
    SGlobalLightingAdjustments sAdjust;
    sAdjust.fTiny = BatchedLeafValue(node, leaf, 78);
    // The four anchor amounts are consecutive records, 79 to 82, so i = 3 reads record 82.
    for (int i = 0; i < 4; ++i)
        sAdjust.afAnchors[i] = BatchedLeafValue(node, leaf, 79 + i);
    sAdjust.fProjectors = BatchedLeafValue(node, leaf, 84);
    sAdjust.fWorldUp = BatchedLeafValue(node, leaf, 83);
    CGlobalLightingBlend blend(s.m_pModel->m_sGlobalLighting, sAdjust);
    // The blend is prepared with this leaf's parent and vertex range, so each leaf builds its own,
    // and applying it must come after this call.
    blend.Prepare(*leaf.m_pParent, true, skin, uiFirst, uiCount);
    ApplyGlobalLightingBlend(blend, *s.m_pModel, skin, uiFirst, uiCount);
}
