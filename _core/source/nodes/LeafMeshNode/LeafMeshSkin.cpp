// The skin of a leaf-mesh node: the mesh level chosen, copied, deformed and finished (lighting normals, winding,
// back skin, grounding of fallen leaves and the artist's vertex edits).
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafDeformation.h"
#include "nodes/LeafRoutines/LeafFrame.h"
#include "nodes/LeafRoutines/LeafLighting.h"
#include "nodes/LeafRoutines/MeshLevelCheck.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaCurveEvaluation.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// Message number reported by the last step of BuildLeafSkin, when an editor that existed before
// the build answers its update with true.
constexpr int c_nLeafMeshVertexEditsLost = 104;
const OxaVec3 c_vecLeafMeshWorldUp(0.0f, 0.0f, 1.0f);

// Sets the counts of both skins to zero and leaves their buffers as they are. BuildLeafSkin runs
// this first, so each of its early returns leaves a level with nothing to draw instead of the
// geometry of the previous build.
void EmptyLeafMeshLevel(SLeafMeshLod& sLod)
{
    for (CSkin* pSkin : {&sLod.m_cFront, &sLod.m_cBack})
    {
        pSkin->m_uiNumVertices = 0;
        pSkin->m_uiNumIndices = 0;
        pSkin->m_uiNumQuadIndices = 0;
    }
}

// Moves every vertex and its pivot floats by the offset.
void MoveLeafMeshSkin(CSkin& skin, const OxaVec3& vecOffset)
{
    // A skin with no vertices passes through untouched, so the caller can hand over the back skin
    // without asking whether one was created.
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[i];
        sVertex.in_vPosition.SetXYZ(sVertex.in_vPosition.GetXYZ() + vecOffset);
        // The anchor has to travel with the position. If it stayed behind, the vertex would keep a
        // pivot at the place where the leaf was before the move.
        sVertex.in_vAnchor.SetXYZ(sVertex.in_vAnchor.GetXYZ() + vecOffset);
    }
}

// Turns normal, binormal and tangent about one axis by one angle, so the frame moves as a unit and
// the angles between the three stay as they were. Turning the normal alone would skew the frame.
void TurnLeafMeshVertex(SSkinVertex& sVertex, const OxaVec3& vecAxis, float fDegrees)
{
    sVertex.in_vNormal.SetXYZ(TurnLeafVector(sVertex.in_vNormal.GetXYZ(), vecAxis, fDegrees));
    sVertex.in_vBinormal.SetXYZ(TurnLeafVector(sVertex.in_vBinormal.GetXYZ(), vecAxis, fDegrees));
    sVertex.in_vTangent = TurnLeafVector(sVertex.in_vTangent, vecAxis, fDegrees);
}
} // namespace

// Returns an index into the mesh's levels, 0 being the level for full resolution, or -2 when the
// caller should use the model's simple leaf mesh instead. The resolution goes through the node's
// LOD curve and is multiplied by d, so a smaller d selects a higher index. Level 0 is returned
// without a usability test; the caller has to make that test itself.
int CLeafMeshNode::ChooseMeshLevel(const SMeshInfo* pMesh, bool bAllowCard, float d) const
{
    const CTreeModel* pModel = GetLeafTreeModel();
    // Without a model the resolution counts as 0; without a curve, r below becomes 1 whatever the
    // resolution is.
    const float fResolution = pModel != nullptr ? std::clamp(pModel->m_fResolution, 0.0f, 1.0f) : 0.0f;
    const OxaBezierSpline* pLodCurve = GetRecordProfile(eRecordMeshLod);
    const float r = pLodCurve != nullptr ? pLodCurve->Evaluate(nullptr, fResolution) : 1.0f;
    // The card needs all of these at once: a curve value of zero or less, the caller's permission,
    // and a generator without visible children. The level offset and d have no say here.
    if (r <= 0.0f && bAllowCard && m_pGenerator != nullptr && m_pGenerator->m_bNoVisibleChildren)
        return -2;

    const int o = GetOffsetInt(eRecordMeshLodOffset);
    // A null mesh counts as three levels on purpose: that branch tests for null before it uses the
    // mesh, while the general branch further down dereferences it.
    const int nLevels = pMesh != nullptr ? static_cast<int>(pMesh->Lods.size()) : 3;
    if (nLevels == 3)
    {
        // With offset 0 and r * d = 1 this gives 0.75, cut to level 0; 0.5 gives 1.75, level 1; 0
        // gives 2.75, level 2. The switches lie at products of 0.875 and 0.375. The offset is
        // added after the cut, so it shifts the result by whole levels.
        const int k = o + static_cast<int>(2.75f - 2.0f * r * d);
        const int nClamped = std::clamp(k, 0, 2);
        if (pMesh == nullptr || k <= 0 || IsMeshLevelUsable(*pMesh, nClamped))
            return nClamped;
        // An unusable level 2 falls back to 1 and then to 0, so the search moves towards the more
        // detailed levels.
        if (nClamped == 2 && IsMeshLevelUsable(*pMesh, 1))
            return 1;
        return 0;
    }

    const int c = nLevels - 1;
    // Spreads the levels evenly and rounds to the nearest. With five levels c is 4, and r * d =
    // 0.5 gives 2.5, cut to level 2. Only the upper end is capped: a negative k, or a mesh with no
    // levels at all, skips the loop and ends at 0.
    const int k = std::min(o + static_cast<int>(static_cast<float>(c) * (1.0f - r * d) + 0.5f), nLevels - 1);
    for (int nLevel = k; nLevel >= 1; --nLevel)
        if (IsMeshLevelUsable(*pMesh, nLevel))
            return nLevel;
    return 0;
}

// Builds the front and back skin of one level. All settings are first gathered in one
// SLeafDeformation, then the level is chosen, its indices are copied and DeformLeafMesh produces
// the vertices. The later steps each work on the finished result of the one before, so their order
// matters. Besides sLod the build also changes the node: its back material and its winding and
// back-skin flags.
void CLeafMeshNode::BuildLeafSkin(int nMeshId, SLeafMeshLod& sLod, const OxaMatrix3& matFrame,
                                  const OxaVec3& vecGroundNormal, const OxaVec3& vecExtraPoint, float fLevelParameter,
                                  float fSeasonTime)
{
    // 1. Empty skins, and the mesh.
    EmptyLeafMeshLevel(sLod);
    CTreeModel* pModel = GetLeafTreeModel();
    if (pModel == nullptr)
        return;
    CAssets& assets = pModel->GetAssets();
    // The id -3 stands for the first simple leaf mesh of the model, which does not come from the
    // assets. It also marks the leaf as a card further down.
    const SMeshInfo* pMesh = nMeshId == -3 ? &pModel->m_aSimpleLeafMeshes[0] : assets.GetMeshInfo(nMeshId);
    if (pMesh == nullptr)
        return;

    // The model's wind type decides locking, weights and the deformation's wind mode; the application's (the
    // active window's) the data of a leaf without a parent.
    const int nWindType = pModel->m_sWindConfig.Type;
    const bool bFallen = (m_uiLeafFlags & c_uiLeafFallen) != 0;
    const bool bFromGrowth = (m_uiLeafFlags & c_uiLeafFromGrowthFrame) != 0;
    CNode* pParent = GetParentNode();

    SLeafDeformation s;

    // 2. and 3. Wind data.
    GetDefaultWindDataForType(g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9, s.m_afWindData);
    // The defaults are already in the array, so a leaf without a parent keeps them.
    if (pParent != nullptr)
    {
        float q = m_fAbsoluteStartPercent + GetPlacementOffset(ePlacementEditPosition);
        if (bFromGrowth)
        {
            SGrowthState sGrowth;
            pParent->GetGrowthInfo(sGrowth);
            // The position is a fraction along the parent, so on a partly grown parent it shrinks
            // with it: 0.8 on a parent grown to 0.5 becomes 0.4.
            q *= sGrowth.fGrownFraction;
        }
        int nUnusedLevels = 0;
        pParent->GetAttachmentOwner()->GetWindData(s.m_afWindData, m_nAnchorIndex, static_cast<int>(m_uiSeedId),
                                                   nUnusedLevels, TestState(c_uiStateEndPlacement), q);
    }

    // 4. The leaf's random number from the wind seed.
    const int nSeed = ((GetOffsetInt(eRecordWindSeed) % 9999) + 9999) % 9999;
    // Steps three entries on and wraps at the end of the table. Seed 5001 reads entry 5004, 9996
    // reads 9999, 9997 reads 0 and 9998 reads 1, so the table needs 10000 entries.
    const int nSeedIndex = nSeed >= 9998 ? 0 : nSeed + 2;
    s.m_fLeafRandom = RandomTable[nSeedIndex >= 9999 ? 0 : nSeedIndex + 1];

    // 5. Wind lock.
    int nLockRecord = -1;
    if (nWindType >= 0 && nWindType <= 5)
        nLockRecord = eRecordWindLegacyLock;
    else if (nWindType == 6)
        nLockRecord = eRecordWindGamesLock;
    else if (nWindType == 7)
        nLockRecord = eRecordWindVfxLock;
    const bool bLocked = nLockRecord >= 0 && GetEffectiveBool(nLockRecord) && pParent != nullptr;
    // The leaf's own centre is the pivot unless the parent's lock data supplies another. The
    // grounding of a fallen leaf uses this same point later.
    OxaVec3 vecPivot = m_vecCentre;
    // A negative weight means that the parent gave none. The leaf then falls back to its own
    // weight records even though it is locked.
    float fLockWeight = -1.0f;
    float fLockPacked = 0.0f;
    if (bLocked)
        pParent->GetWindLockData(m_nAnchorIndex, 1, vecPivot, fLockWeight, fLockPacked, s.m_fLeafRandom);

    // 6. The deformation settings.
    if (pParent != nullptr && nWindType == 6)
    {
        s.m_fWindExtraA = pParent->GetWindExtra(1);
        s.m_fWindExtraB = pParent->GetWindExtra(2);
    }
    s.m_fSize = m_fSize * pMesh->Scale;
    s.m_bUseActualSize = GetEffectiveBool(eRecordLeavesUseActualSize);
    s.m_vecPivot = vecPivot;
    // A locked leaf takes weight and direction from its parent, and the weight and cross curves
    // are left unset. An unlocked one reads them from the record pair of its wind type.
    if (bLocked && fLockWeight >= 0.0f && nWindType != 8)
    {
        s.m_fWindWeight = fLockWeight;
        s.m_fPackedDirection = fLockPacked;
    }
    else
    {
        // The Lumberyard pair serves every type that the tests below do not name. Type 9 shares
        // the legacy weight and cross records although it has no lock record.
        int nWeight = eRecordWindLumberyardWeight;
        int nCross = eRecordWindLumberyardCross;
        if ((nWindType >= 0 && nWindType <= 5) || nWindType == 9)
        {
            nWeight = eRecordWindLegacyWeight;
            nCross = eRecordWindLegacyCross;
        }
        else if (nWindType == 6)
        {
            nWeight = eRecordWindGamesWeight;
            nCross = eRecordWindGamesCross;
        }
        else if (nWindType == 7)
        {
            nWeight = eRecordWindVfxWeight;
            nCross = eRecordWindVfxCross;
        }
        s.m_fWindWeight = GetEffectiveFloat(nWeight);
        s.m_pWindWeightCurve = GetRecordProfile(nWeight);
        s.m_pWindWeightEdit = GetRecordEditCurve(nWeight);
        s.m_pWindCrossCurve = GetRecordProfile(nCross);
        s.m_pWindCrossEdit = GetRecordEditCurve(nCross);
        // The ripple direction is stored in the mesh's own space, so the leaf frame has to turn it
        // before it is packed.
        s.m_fPackedDirection =
            PackLeafDirection(TransformByMatrix3x3(OxaVec3(pMesh->RippleDirX, pMesh->RippleDirY, pMesh->RippleDirZ),
                                                   matFrame));
    }
    s.m_nNoiseSeed = GetOffsetInt(eRecordVertexSeed);
    // The noise amount is relative to the leaf size, so a leaf twice as large is displaced twice
    // as far. The mesh scale, which is part of m_fSize above, is not included here.
    s.m_fNoiseAmount = GetEffectiveFloat(eRecordVertexAmount) * m_fSize;
    s.m_pNoiseCurve = GetRecordProfile(eRecordVertexAmount);
    s.m_pNoiseEdit = GetRecordEditCurve(eRecordVertexAmount);
    s.m_fNoiseFrequency = GetEffectiveFloat(eRecordVertexNoise);

    s.m_fTwist = GetEffectiveFloat(eRecordDeformTwist);
    const float fCurl = GetEffectiveFloat(eRecordDeformCurl);
    const float fFold = GetEffectiveFloat(eRecordDeformFold);
    const float fSeasonCurl = GetEffectiveFloat(eRecordSeasonCurl);
    const float fSeasonFold = GetEffectiveFloat(eRecordSeasonFold);
    if (fCurl != 0.0f || fFold != 0.0f || fSeasonCurl != 0.0f || fSeasonFold != 0.0f)
    {
        // The season curve scales only the season amount, and the constant amount is added on top.
        // A season curl of 40 with a curve value of 0.5 and a curl of 10 gives 30.
        s.m_fCurl = fSeasonCurl * RecordCurveValue(eRecordSeasonCurl, fSeasonTime) + fCurl;
        s.m_fFold = fSeasonFold * RecordCurveValue(eRecordSeasonFold, fSeasonTime) + fFold;
        if (bFallen)
        {
            // A flatten value of 0.25 keeps three quarters of curl, fold and twist, and 1 removes
            // them. The growth offsets are added afterwards and are therefore not flattened.
            const float fKeep = 1.0f - GetEffectiveFloat(eRecordFallenFlatten);
            s.m_fCurl *= fKeep;
            s.m_fFold *= fKeep;
            s.m_fTwist *= fKeep;
        }
        if (m_pGrowth != nullptr && bFromGrowth)
        {
            s.m_fCurl += m_pGrowth->fCurlOffset;
            s.m_fFold += m_pGrowth->fFoldOffset;
        }
    }
    s.m_pFoldCurve = GetRecordProfile(eRecordDeformFold);
    s.m_pFoldEdit = GetRecordEditCurve(eRecordDeformFold);

    const bool bMirroredMesh = (m_uiLeafFlags & c_uiLeafMirrored) != 0;
    // This wider mirror condition goes to the deformation and to the normal smoothing. The index
    // order in step 8 is reversed for the mirrored flag alone.
    s.m_bMirror = bMirroredMesh || ((m_uiLeafFlags & c_uiLeafTurned) != 0 &&
                                    GetEffectiveInt(eRecordInitialOrientation) == 1 && m_nAnchorIndex < 0);
    s.m_vecExtraPoint = vecExtraPoint;
    if (bFromGrowth && m_pGrowth != nullptr)
    {
        const OxaBezierSpline* pSpeedCurve = GetRecordProfile(eRecordGrowthSpeedScale);
        // A leaf driven by its parent uses the growth scale directly. Otherwise the spread follows
        // the slope of the speed curve at the current progress, multiplied by the record's value
        // and the timeline's leaf rate.
        if (m_pGrowth->bParentDriven)
            s.m_fExtraSpread = m_pGrowth->fGrowthScale;
        else if (pSpeedCurve != nullptr)
            s.m_fExtraSpread = GetEffectiveFloat(eRecordGrowthSpeedScale) * pModel->m_sTimelineData.m_fLeafRate *
                               EvaluateCurveSlope(m_pPropertyValues[eRecordGrowthSpeedScale], *pSpeedCurve, m_aEdits,
                                                  m_pGrowth->fProgress);
    }
    s.m_bClearWind = bFallen;
    s.m_vecScale = OxaVec3(GetEffectiveFloat(eRecordDeformScaleX), GetEffectiveFloat(eRecordDeformScaleY),
                           GetEffectiveFloat(eRecordDeformScaleZ));
    s.m_pTwistCurve = GetRecordProfile(eRecordDeformTwist);
    s.m_pTwistEdit = GetRecordEditCurve(eRecordDeformTwist);
    s.m_vecExtraPair = OxaVec2(0.5f, 0.0f);
    s.m_pOwner = this;
    s.m_bCross = GetEffectiveBool(eRecordLeavesCross);

    if (pModel->m_bComputeVertexColors)
    {
        const int anStyles[3] = {eRecordColorRedStyle, eRecordColorGreenStyle, eRecordColorBlueStyle};
        const int anValues[3] = {eRecordColorRedValue, eRecordColorGreenValue, eRecordColorBlueValue};
        float afBase[3] = {m_vecColor.x, m_vecColor.y, m_vecColor.z};
        float afAmount[3] = {};
        for (int i = 0; i < 3; ++i)
        {
            // Only style 1 starts from the node's colour in this channel. With another style the
            // channel starts at 0 and the record's value alone sets it.
            if (GetEffectiveInt(anStyles[i]) != 1)
                afBase[i] = 0.0f;
            afAmount[i] = GetEffectiveFloat(anValues[i]);
            s.m_apColourCurves[i] = GetRecordProfile(anValues[i]);
            s.m_apColourEdits[i] = GetRecordEditCurve(anValues[i]);
        }
        s.m_vecColourBase = OxaVec3(afBase[0], afBase[1], afBase[2]);
        s.m_vecColourAmount = OxaVec3(afAmount[0], afAmount[1], afAmount[2]);
        s.m_fMeshColourContribution = GetEffectiveFloat(eRecordMeshColorContribution);
        s.m_bMeshColourAdd = GetEffectiveInt(eRecordMeshColorStyle) == 1;
        s.m_pMeshColourCurve = GetRecordProfile(eRecordMeshColorContribution);
        s.m_pMeshColourEdit = GetRecordEditCurve(eRecordMeshColorContribution);
    }
    else if (nWindType == 8)
    {
        // When vertex colours are not computed, wind type 8 still receives the node's colour,
        // unchanged and without curves.
        s.m_vecColourBase = m_vecColor;
    }
    s.m_vecPivotOffset = OxaVec3(0.0f, 0.0f, 0.0f);
    s.m_fHeightAmount = GetEffectiveFloat(eRecordDeformHeight);
    s.m_pHeightCurve = GetRecordProfile(eRecordDeformHeight);
    s.m_pHeightEdit = GetRecordEditCurve(eRecordDeformHeight);
    s.m_fHeightBias = 0.0f;
    const float fSmooth = GetEffectiveFloat(eRecordLightingSmooth);

    // 7. The level (chosen before the height bias, which reads its pivot vertex).
    const float fMeshIndex = RecordCurveValue(eRecordDynamicLodMeshIndex, fLevelParameter);
    // The LOD curve's value at this level parameter becomes d, so a lower curve value asks for a
    // coarser level.
    int nLevel = ChooseMeshLevel(pMesh, pMesh->DraftIsSimple, fMeshIndex);
    bool bCard = nMeshId == -3;
    // The mesh pointer and the level must change together, because everything below indexes the
    // levels of pMesh with nLevel.
    if (nLevel == -2)
    {
        pMesh = &pModel->m_aSimpleLeafMeshes[0];
        nLevel = 0;
        bCard = true;
    }
    // Recorded before the usability test, so the number is also set when the skins stay empty.
    sLod.m_nMeshLevel = nLevel;
    // A card takes its width from the material: an aspect ratio of 2 turns an x scale of 1 into 2.
    if (bCard)
        s.m_vecScale.x *= assets.GetMaterialAspectRatio(m_nMaterialId, -1);
    if (!IsMeshLevelUsable(*pMesh, nLevel))
        return;
    const SMeshLod& sLevel = pMesh->Lods[static_cast<size_t>(nLevel)];
    const uint32_t uiVertices = static_cast<uint32_t>(sLevel.Vertices.size());

    if (s.m_fHeightAmount != 0.0f && sLevel.NearestVertex >= 0 && static_cast<uint32_t>(sLevel.NearestVertex) < uiVertices)
    {
        // The value 0.5 stands when the material has no height image. With an image, the bias is
        // the height found at the texture coordinate of the level's nearest vertex.
        s.m_fHeightBias = 0.5f;
        const CAssets::SMaterial* pMaterial = assets.FindMaterial(m_nMaterialId);
        if (pMaterial != nullptr && pMaterial->HeightDisplacement.ImageData.Get() != nullptr)
        {
            const OxaVec2& vecUv = sLevel.Vertices[static_cast<size_t>(sLevel.NearestVertex)].TexCoord;
            s.m_fHeightBias = SampleImageValueGrid(pMaterial->HeightDisplacement.ImageData.Get(),
                                                    pMaterial->HeightDisplacement.ImageWidth,
                                                    pMaterial->HeightDisplacement.ImageHeight, vecUv.x, vecUv.y);
        }
    }

    // 8. Copy the level's indices (the vertices come from the deformation).
    CSkin& skin = sLod.m_cFront;
    // The skin gets exactly as many vertices as the level, in the same order. The copied indices
    // and the per-vertex distances used by the lighting rely on that.
    skin.SetVertexCount(uiVertices);
    const uint32_t uiIndices = static_cast<uint32_t>(sLevel.Indices.size());
    skin.SetTriangleIndexCount(uiIndices);
    for (uint32_t i = 0; i < uiIndices; ++i)
        skin.m_pIndices[i] = static_cast<uint32_t>(sLevel.Indices[i]);
    if (pModel->m_bQuadLeaves)
    {
        const uint32_t uiQuadIndices = static_cast<uint32_t>(sLevel.QuadIndices.size());
        skin.SetQuadIndexCount(uiQuadIndices);
        for (uint32_t i = 0; i < uiQuadIndices; ++i)
            skin.m_pQuadIndices[i] = static_cast<uint32_t>(sLevel.QuadIndices[i]);
    }
    else
    {
        // Drops the quad buffer that an earlier build with quad leaves may have left in this skin.
        skin.ReleaseQuadIndices();
    }
    // Mirroring turns the faces inside out, so their order is reversed: triangle 0, 1, 2 becomes
    // 0, 2, 1 and quad 0, 1, 2, 3 becomes 0, 3, 2, 1. Swapping the second and fourth corner keeps
    // the quad's outline intact.
    if (bMirroredMesh)
    {
        for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
            std::swap(skin.m_pIndices[i + 1], skin.m_pIndices[i + 2]);
        for (uint32_t i = 0; i + 3 < skin.m_uiNumQuadIndices; i += 4)
            std::swap(skin.m_pQuadIndices[i + 1], skin.m_pQuadIndices[i + 3]);
    }
    skin.m_vecAnchor = OxaVec3(0.0f, 0.0f, 0.0f);
    skin.m_uiFlags = static_cast<uint8_t>((skin.m_uiFlags | SKIN_FLAG_KEEP_VERTEX_ANCHORS) & ~SKIN_FLAG_RELATIVE_TO_ANCHOR);

    // 9. Deform.
    DeformLeafMesh(*pMesh, 0, skin, nLevel, matFrame, s, pModel->m_bComputeVertexColors, nWindType, &assets,
                   m_nMaterialId);

    // 10. Lighting normals.
    const int nLightingStyle = GetEffectiveInt(eRecordLightingStyle);
    if (nLightingStyle == 1)
        ApplyLocalLeafLighting(skin, *pMesh, nLevel, s.m_bMirror, fSmooth);
    else if (nLightingStyle == 0)
        ApplyGlobalLeafLighting(skin);

    // 11. Winding.
    if (GetEffectiveBool(eRecordFixWinding))
    {
        bool bReversed = false;
        skin.FixWinding(&bReversed, 0, skin.m_uiNumIndices);
        // Only the build at level parameter 0 writes the flag, so building further levels does not
        // overwrite its answer.
        if (fLevelParameter == 0.0f)
            m_uiLeafFlags = bReversed ? (m_uiLeafFlags | c_uiLeafWindingFixed)
                                      : static_cast<uint8_t>(m_uiLeafFlags & ~c_uiLeafWindingFixed);
    }

    // 12. Back skin.
    const CAssets::SMaterial* pMaterial = assets.FindMaterial(m_nMaterialId);
    const int nBackMaterial = pMaterial != nullptr ? pMaterial->BackMaterialID : -1;
    const float fBackSpacing = pMaterial != nullptr ? pMaterial->BackSpacing : 0.0f;
    m_nBackMaterialId = nBackMaterial;
    // Ids of 0 and below mean no back face. The back skin is made from the front only now, so that
    // it starts from the final normals and winding; without one it stays empty from step 1.
    if (nBackMaterial > 0)
    {
        m_uiLeafFlags |= c_uiLeafHasBackSkin;
        sLod.m_cBack.CreateBackSkin(skin, fBackSpacing);
    }
    else
    {
        m_uiLeafFlags &= static_cast<uint8_t>(~c_uiLeafHasBackSkin);
    }

    // 13. A fallen leaf rests its lowest point on the ground point; its back face goes with it.
    if (bFallen && skin.m_uiNumVertices > 0)
    {
        // The lowest vertex is the one furthest along the reversed ground normal. With a normal of
        // (0, 0, 1), heights 2 and 0.5 give -2 and -0.5, and the larger value belongs to the lower
        // vertex. On a tie the first vertex stays.
        const OxaVec3 vecDown = -vecGroundNormal;
        uint32_t uiLowest = 0;
        float fLowest = Dot(skin.m_pVertices[0].in_vPosition.GetXYZ(), vecDown);
        for (uint32_t i = 1; i < skin.m_uiNumVertices; ++i)
        {
            const float f = Dot(skin.m_pVertices[i].in_vPosition.GetXYZ(), vecDown);
            if (f > fLowest)
            {
                fLowest = f;
                uiLowest = i;
            }
        }
        // The whole difference is applied, not just its part along the normal, so the lowest
        // vertex lands exactly on the pivot and the leaf may also shift sideways.
        const OxaVec3 vecOffset = vecPivot - skin.m_pVertices[uiLowest].in_vPosition.GetXYZ();
        MoveLeafMeshSkin(skin, vecOffset);
        MoveLeafMeshSkin(sLod.m_cBack, vecOffset);
    }

    // 14. The artist's vertex edits, front then back.
    for (int nGroup = 0; nGroup < 2; ++nGroup)
    {
        CSkin& sGroupSkin = nGroup == 0 ? sLod.m_cFront : sLod.m_cBack;
        // Asks first without creating, because afterwards a new editor could not be told from one
        // that was there before.
        CVertexEditor* pExisting = GetVertexEditor(nGroup, nLevel, false);
        CVertexEditor* pEditor = pExisting != nullptr ? pExisting : GetVertexEditor(nGroup, nLevel, true);
        if (pEditor == nullptr)
            continue;
        // Only an editor that held edits before this build can have lost them.
        if (pEditor->Update(this, &sGroupSkin, nGroup, nLevel) && pExisting != nullptr && m_pGenerator != nullptr)
            ReportMessage(&m_pGenerator->m_sMessageCollector, c_nLeafMeshVertexEditsLost,
                          static_cast<CGrovanithBaseObject*>(this));
        // The edits come after the grounding, so a vertex the artist pulled down does not change
        // which point rests on the ground.
        pEditor->ApplyMoveEdits();
        pEditor->ApplyRotationEdits();
    }
}

// Reworks the deformed normals in a fixed sequence: smoothing, puffiness from the parent, the
// leaf's own puffiness, unifying, adjustments and the turn towards world up. Each stage reads what
// the previous one wrote, so changing the order changes the look. nLevel must be the level of
// sMesh that the skin was built from.
void CLeafMeshNode::ApplyLocalLeafLighting(CSkin& skin, const SMeshInfo& sMesh, int nLevel, bool bMirror,
                                           float fSmooth)
{
    const uint32_t uiCount = skin.m_uiNumVertices;

    if (fSmooth != 0.0f)
        skin.SmoothNormals(bMirror, fSmooth);

    const float fParentAmount = GetEffectiveFloat(eRecordParentPuffinessAmount);
    if (fParentAmount != 0.0f)
    {
        OxaVec3 vecAnchor;
        // When no anchor point is found, this stage is left out and the normals pass on unchanged.
        if (FindParentAnchorPoint(GetEffectiveInt(eRecordParentPuffinessAnchor), vecAnchor, false, false,
                                  GetEffectiveFloat(eRecordParentPuffinessShiftPosition),
                                  GetEffectiveFloat(eRecordParentPuffinessShiftAmount)))
            ApplyParentPuffiness(vecAnchor, skin, 0, uiCount, fParentAmount, m_fSize);
    }

    const float fPuffiness = GetEffectiveFloat(eRecordPuffiness);
    if (fPuffiness > 0.0f && uiCount > 0)
        ApplyLeafPuffiness(skin, 0, uiCount, fPuffiness);

    const float fUnify = GetEffectiveFloat(eRecordLightingUnify);
    if (fUnify > 0.0f && uiCount > 0)
    {
        OxaVec3 vecNormalSum;
        OxaVec3 vecTangentSum;
        for (uint32_t i = 0; i < uiCount; ++i)
        {
            vecNormalSum += skin.m_pVertices[i].in_vNormal.GetXYZ();
            vecTangentSum += skin.m_pVertices[i].in_vTangent;
        }
        // Normals or tangents that cancel each other out have no average direction, and a zero sum
        // cannot be normalised. The leaf is then left as it is.
        if (vecNormalSum.Length() != 0.0f && vecTangentSum.Length() != 0.0f)
        {
            const OxaVec3 vecN = vecNormalSum.Normalized();
            const OxaVec3 vecT = vecTangentSum.Normalized();
            for (uint32_t i = 0; i < uiCount; ++i)
            {
                SSkinVertex& sVertex = skin.m_pVertices[i];
                const OxaVec3 n0 = sVertex.in_vNormal.GetXYZ();
                const OxaVec3 t0 = sVertex.in_vTangent;
                // An amount of 0.25 moves each vector a quarter of the way to the average, and 1
                // replaces it by the average. The blend shortens the vectors, hence the new
                // normalising.
                const OxaVec3 n = (n0 + (vecN - n0) * fUnify).Normalized();
                const OxaVec3 t = (t0 + (vecT - t0) * fUnify).Normalized();
                // Normalised so that the vertex frame stays orthonormal where t was not across n.
                const OxaVec3 b = Cross(n, t).Normalized();
                sVertex.in_vNormal.SetXYZ(n);
                sVertex.in_vBinormal.SetXYZ(b);
                // The tangent is rebuilt from the other two, so it is at right angles to both even
                // if the blended t was not. For n = (0, 0, 1) and t = (1, 0, 0), b is (0, 1, 0)
                // and the tangent comes out as (1, 0, 0) again.
                sVertex.in_vTangent = Cross(b, n);
            }
        }
    }

    const float fUp = GetEffectiveFloat(eRecordLightingUp);
    const float fRight = GetEffectiveFloat(eRecordLightingRight);
    const float fOut = GetEffectiveFloat(eRecordLightingOut);
    ApplyLightingAdjustments(skin, 0, uiCount, fUp, fRight, fOut, (m_uiLeafFlags & c_uiLeafTurned) != 0);

    const float fWorldUp = GetEffectiveFloat(eRecordLightingWorldUp);
    if (fWorldUp != 0.0f)
    {
        const std::vector<float>& vecDistances = sMesh.Lods[static_cast<size_t>(nLevel)].VertexDistances;
        for (uint32_t i = 0; i < uiCount; ++i)
        {
            SSkinVertex& sVertex = skin.m_pVertices[i];
            // The curve is read at the vertex's stored distance, or at 0 if the level has none for
            // it. The turn is a share of the angle to world up: 60 degrees with a curve value of
            // 0.5 and an amount of 0.5 turns by 15.
            const float h = RecordCurveValue(eRecordLightingWorldUp, i < vecDistances.size() ? vecDistances[i] : 0.0f);
            const OxaVec3 vecNormal = sVertex.in_vNormal.GetXYZ();
            const float fAngle = AngleBetweenDegrees(vecNormal, c_vecLeafMeshWorldUp);
            // A normal pointing straight down turns about an axis in the leaf, never through a mirror.
            if (fAngle > 0.001f)
                TurnLeafMeshVertex(sVertex, LeafTurnAxis(vecNormal, c_vecLeafMeshWorldUp), fAngle * h * fWorldUp);
        }
    }
}
