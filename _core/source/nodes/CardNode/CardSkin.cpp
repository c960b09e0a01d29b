// The skin of a card: the mesh row chosen for the resolution, copied, mirrored when flipped, deformed by the
// shared leaf deformation, lit by the puffiness routines and turned by the lighting adjustments.
#include "nodes/CardNode/CardNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafDeformation.h"
#include "nodes/LeafRoutines/LeafLighting.h"
#include "nodes/LeafRoutines/MeshLevelCheck.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <utility>

// Higher resolution, a higher LOD curve value e and a higher x all lead to a lower row number,
// which is the more detailed one. The row offset is added afterwards and the result is held inside
// the mesh's rows. A culled answer of -2 returns before pC is written, so a caller must not read c
// in that case.
int CCardNode::ChooseMeshLod(const SMeshInfo* pMesh, bool bAllowCull, float x, float* pC) const
{
    const CTreeModel* pModel = GetCardTreeModel();
    // Without a model the resolution counts as 0; the clamp keeps the curve lookup inside its 0 to
    // 1 range.
    const float fResolution = pModel != nullptr ? std::clamp(pModel->m_fResolution, 0.0f, 1.0f) : 0.0f;
    const OxaBezierSpline* pLodCurve = GetRecordProfile(eCardRecordLeavesResolutionMeshLOD);
    const float e = pLodCurve != nullptr ? pLodCurve->Evaluate(nullptr, fResolution) : 1.0f;
    const int o = GetOffsetInt(eCardRecordLeavesResolutionMeshLODOffset);

    // A mesh with three rows, or no mesh, uses fixed steps. c is 2.75 - 2 * e * x, so e * x = 1
    // gives 0.75 and row 0, 0.5 gives 1.75 and row 1, and 0 gives 2.75 and row 2. Row 0 needs e *
    // x above 0.875.
    if (pMesh == nullptr || pMesh->Lods.size() == 3)
    {
        if (e <= 0.0f && bAllowCull)
            return -2;
        const float c = 2.0f - 2.0f * e * x + 0.75f;
        if (pC != nullptr)
            *pC = c;
        return std::clamp(o + static_cast<int>(c), 0, 2);
    }

    // Meshes with another row count are culled under a stricter test: the generator must exist and
    // have no visible children, as well as e being 0 or less.
    if (e <= 0.0f && bAllowCull && m_pGenerator != nullptr && m_pGenerator->m_bNoVisibleChildren)
        return -2;
    const int n = static_cast<int>(pMesh->Lods.size());
    const float c = static_cast<float>(n - 1);
    if (pC != nullptr)
        *pC = c;
    // Here c is just the last row number, and the position between the rows is rounded to the
    // nearest one. With five rows and e * x = 0.5 this is 4 - 2 + 0.5 = 2.5, so row 2 before the
    // offset.
    int nRow = std::min(o + static_cast<int>(c - c * e * x + 0.5f), n - 1);
    // Unusable rows are passed over towards row 0. Row 0 itself is not tested, so the caller has
    // to check the row it gets.
    while (nRow >= 1 && !IsMeshLevelUsable(*pMesh, nRow))
        --nRow;
    return std::max(nRow, 0);
}

// The counts are zeroed before the first early return, so a card that can't be built ends up empty
// instead of showing its previous geometry. The order of the steps matters: the mesh and row must
// be final before the aspect scaling, the indices are copied before the deformation fills the
// vertices, and the lighting works on those vertices.
void CCardNode::BuildCardSkin(int nMeshId, CSkin& skin, const OxaMatrix3& matFrame, float fResolution)
{
    // 1. Empty the skin; its storage stays for the next build.
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
    CTreeModel* pModel = GetCardTreeModel();
    if (pModel == nullptr)
        return;
    CAssets& assets = pModel->GetAssets();

    // 2. The mesh.
    const SMeshInfo* pCard = &pModel->m_aSimpleLeafMeshes[1];
    bool bBuiltIn = nMeshId == c_nMeshBuiltInCard;
    const SMeshInfo* pMesh = bBuiltIn ? pCard : assets.GetMeshInfo(nMeshId);
    if (pMesh == nullptr)
    {
        // Only the unknown-material id falls back to the built-in card; another id without a mesh
        // leaves the skin empty. bBuiltIn stays false in this fallback, so step 7 does not reshape
        // the card by a texture.
        if (nMeshId != c_nMeshUnknownMaterial)
            return;
        pMesh = pCard;
    }

    // 3. The deformation settings.
    const int nWindType = pModel->m_sWindConfig.Type;
    SLeafDeformation s;
    // The defaults go in first, so a card without a parent still has wind data to deform with.
    GetDefaultWindDataForType(g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9, s.m_afWindData);
    if (CNode* pParent = GetParentNode())
    {
        int nUnusedLevels = 0;
        // The position passed on includes the node's own placement edit, so the wind data belongs
        // to the spot where the card really sits.
        pParent->GetAttachmentOwner()->GetWindData(s.m_afWindData, m_nAnchorIndex, static_cast<int>(m_uiSeedId),
                                                   nUnusedLevels, TestState(c_uiStateEndPlacement),
                                                   m_fAbsoluteStartPercent + GetPlacementOffset(ePlacementEditPosition));
    }
    s.m_fSize = m_fSize;
    s.m_vecPivot = m_vecPivot;
    s.m_fWindWeight = GetEffectiveFloat(eCardRecordWindScalar);
    s.m_pWindWeightCurve = GetRecordProfile(eCardRecordWindScalar);
    s.m_pWindWeightEdit = GetRecordEditCurve(eCardRecordWindScalar);
    // The ripple direction is stored in mesh space, so it is turned by the card's frame before it
    // is packed.
    s.m_fPackedDirection = PackLeafDirection(
        TransformByMatrix3x3(OxaVec3(pMesh->RippleDirX, pMesh->RippleDirY, pMesh->RippleDirZ), matFrame));
    s.m_nNoiseSeed = GetOffsetInt(eCardRecordDeformationVertexSeed);
    // The amount is relative to the card's size: 0.1 on a card of size 20 displaces by up to 2
    // units before the curve, so large and small cards deform alike.
    s.m_fNoiseAmount = GetEffectiveFloat(eCardRecordDeformationVertexAmount) * m_fSize;
    s.m_pNoiseCurve = GetRecordProfile(eCardRecordDeformationVertexAmount);
    s.m_pNoiseEdit = GetRecordEditCurve(eCardRecordDeformationVertexAmount);
    s.m_fNoiseFrequency = GetEffectiveFloat(eCardRecordDeformationVertexNoise);
    s.m_bMirror = (m_uiLeafFlags & c_uiCardFlipped) != 0;
    s.m_vecScale = OxaVec3(GetEffectiveFloat(eCardRecordDeformationScaleX), GetEffectiveFloat(eCardRecordDeformationScaleY),
                           GetEffectiveFloat(eCardRecordDeformationScaleZ));
    // The cast to unsigned keeps the table index valid for negative seeds: -1 becomes 4294967295,
    // whose remainder by 9999 is 6834, and adding 3 gives 6837 before the wrap to the table size.
    const uint32_t F = static_cast<uint32_t>(GetOffsetInt(eCardRecordWindSeed));
    s.m_fLeafRandom = RandomTable[((F % 9999u) + 3u) % RandomTableSize];
    s.m_vecExtraPair = OxaVec2(0.5f, 0.0f);
    s.m_pOwner = this;
    s.m_fHeightAmount = 0.0f;
    s.m_fHeightBias = 0.0f;

    // 4. Colour.
    if (pModel->m_bComputeVertexColors)
    {
        const int anStyles[3] = {eCardRecordVertexColorRedStyle, eCardRecordVertexColorGreenStyle,
                                 eCardRecordVertexColorBlueStyle};
        const int anValues[3] = {eCardRecordVertexColorRedValue, eCardRecordVertexColorGreenValue,
                                 eCardRecordVertexColorBlueValue};
        // Each channel starts from the card's colour only when its style is 1; with another style
        // it starts from 0 and the value record alone supplies the colour.
        float afBase[3] = {m_vecColor.x, m_vecColor.y, m_vecColor.z};
        float afAmount[3] = {};
        for (int i = 0; i < 3; ++i)
        {
            // The style combos add their edit value rather than choosing an item with it.
            if (GetOffsetInt(anStyles[i]) != 1)
                afBase[i] = 0.0f;
            afAmount[i] = GetEffectiveFloat(anValues[i]);
            s.m_apColourCurves[i] = GetRecordProfile(anValues[i]);
            s.m_apColourEdits[i] = GetRecordEditCurve(anValues[i]);
        }
        s.m_vecColourBase = OxaVec3(afBase[0], afBase[1], afBase[2]);
        s.m_vecColourAmount = OxaVec3(afAmount[0], afAmount[1], afAmount[2]);
        s.m_fMeshColourContribution = GetEffectiveFloat(eCardRecordVertexColorMeshAssetContribution);
        s.m_bMeshColourAdd = GetEffectiveOption(eCardRecordVertexColorMeshAssetStyle) == 1;
        s.m_pMeshColourCurve = GetRecordProfile(eCardRecordVertexColorMeshAssetContribution);
        s.m_pMeshColourEdit = GetRecordEditCurve(eCardRecordVertexColorMeshAssetContribution);
    }
    else if (nWindType == eWindTypeLumberyard)
    {
        // This wind type gets the card's colour even with vertex colours switched off, but without
        // the styles, amounts and curves above.
        s.m_vecColourBase = m_vecColor;
    }

    // 5. and 6. The row; a culled row is the built-in card's first.
    const float x = RecordCurveValue(eCardRecordDynamicLODMeshIndex, fResolution);
    // Culling is allowed only for meshes marked DraftIsSimple; for the others -2 can't come back.
    int nRow = ChooseMeshLod(pMesh, pMesh->DraftIsSimple, x);
    if (nRow == -2)
    {
        // The flag must change together with the mesh, because step 7 relies on it to fit the
        // substituted card to the texture.
        pMesh = pCard;
        nRow = 0;
        bBuiltIn = true;
    }
    // The three-row branch of ChooseMeshLod does not test its row, so unusable rows are skipped
    // here as well.
    while (nRow > 0 && !IsMeshLevelUsable(*pMesh, nRow))
        --nRow;

    // 7. The built-in card takes the shape of the material's texture.
    if (bBuiltIn)
        s.m_vecScale.x *= assets.GetMaterialAspectRatio(m_nMaterialId, -1);

    // A row with an index past its vertices builds nothing.
    if (!IsMeshLevelUsable(*pMesh, nRow))
        return;
    const SMeshLod& sRow = pMesh->Lods[static_cast<size_t>(nRow)];

    // 8. Copy; the vertices themselves come from the deformation.
    skin.SetVertexCount(static_cast<uint32_t>(sRow.Vertices.size()));
    const uint32_t uiIndices = static_cast<uint32_t>(sRow.Indices.size());
    skin.SetTriangleIndexCount(uiIndices);
    std::copy(sRow.Indices.begin(), sRow.Indices.end(), skin.m_pIndices);
    if (pModel->m_bQuadLeaves)
    {
        skin.SetQuadIndexCount(static_cast<uint32_t>(sRow.QuadIndices.size()));
        std::copy(sRow.QuadIndices.begin(), sRow.QuadIndices.end(), skin.m_pQuadIndices);
    }
    else
    {
        skin.ReleaseQuadIndices();
    }

    // 9. A flipped card keeps facing forward with its corners in the other order.
    if ((m_uiLeafFlags & c_uiCardFlipped) != 0)
    {
        // Mirroring reverses the winding, and swapping two corners restores it: triangle (0, 1, 2)
        // becomes (0, 2, 1) and quad (0, 1, 2, 3) becomes (0, 3, 2, 1). GetAnchorCorners reads
        // corners 1 and 2 swapped to match, so both must change together.
        for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
            std::swap(skin.m_pIndices[i + 1], skin.m_pIndices[i + 2]);
        for (uint32_t i = 0; i + 3 < skin.m_uiNumQuadIndices; i += 4)
            std::swap(skin.m_pQuadIndices[i + 1], skin.m_pQuadIndices[i + 3]);
    }

    // 10.
    skin.m_vecAnchor = OxaVec3(0.0f, 0.0f, 0.0f);
    skin.m_uiFlags = static_cast<uint8_t>((skin.m_uiFlags | SKIN_FLAG_KEEP_VERTEX_ANCHORS) & ~SKIN_FLAG_RELATIVE_TO_ANCHOR);

    // 11.
    DeformLeafMesh(*pMesh, 0, skin, nRow, matFrame, s, pModel->m_bComputeVertexColors, nWindType, nullptr, 0);

    // 12. and 13.
    const uint32_t uiCount = skin.m_uiNumVertices;
    const float fParentAmount = GetEffectiveFloat(eCardRecordLightingParentPuffinessAmount);
    if (fParentAmount > 0.0f)
    {
        OxaVec3 vecAnchor;
        // No parent puffiness is applied when the parent offers no anchor point for the chosen
        // option.
        if (FindParentAnchorPoint(GetEffectiveOption(eCardRecordLightingParentPuffinessAnchor), vecAnchor, false, false,
                                  0.0f, 0.0f))
            ApplyParentPuffiness(vecAnchor, skin, 0, uiCount, fParentAmount, m_fSize);
    }
    const float fPuffiness = GetEffectiveFloat(eCardRecordLightingPuffiness);
    if (fPuffiness > 0.0f && uiCount > 0)
        ApplyLeafPuffiness(skin, 0, uiCount, fPuffiness);

    // 14.
    ApplyLightingAdjustments(skin, 0, uiCount, GetEffectiveFloat(eCardRecordLightingAdjustmentsUp),
                             GetEffectiveFloat(eCardRecordLightingAdjustmentsRight),
                             GetEffectiveFloat(eCardRecordLightingAdjustmentsOut), false);
}
