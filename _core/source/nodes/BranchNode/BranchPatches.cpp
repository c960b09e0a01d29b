// The patches of a branch textured in tiles: the skin and the blend skin cut into one piece per tile, each
// piece given its material and mapped into its UV area, the displacement that waited for those areas, and
// normals and tangent frames rebuilt across the pieces of the main skin so that the cuts do not show.
#include "nodes/BranchNode/BranchNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/BranchSkinSettings.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "oxacommon/MessageCollector.h"

#include <vector>

namespace
{
constexpr int32_t c_nPatchesMessageTileMismatch = 46;
// The noise seed a displacement record starts from before the branch's seeds replace it.
constexpr int32_t c_nPatchesDefaultNoiseSeed = 1337;

// Maps every texture coordinate of the piece into the UV area: (0, 0) on corner 0, (1, 0) on corner 1,
// (1, 1) on corner 2 and (0, 1) on corner 3. An area the material does not have leaves the piece alone.
bool PatchesMapIntoArea(CSkin& skin, const CAssets* pAssets, int32_t nMaterialId, int32_t nUvArea)
{
    if (pAssets == nullptr || nUvArea < 0)
        return false;
    std::vector<SUVArea> vecAreas;
    pAssets->GetUVAreas(nMaterialId, vecAreas);
    if (static_cast<size_t>(nUvArea) >= vecAreas.size())
        return false;
    const SUVArea& s = vecAreas[static_cast<size_t>(nUvArea)];
    CSkin::MapTexCoordsIntoQuad(skin, OxaVec2(s.Corner0X, s.Corner0Y), OxaVec2(s.Corner1X, s.Corner1Y),
                                OxaVec2(s.Corner2X, s.Corner2Y), OxaVec2(s.Corner3X, s.Corner3Y));
    return true;
}

} // namespace

SBranchPatch GetOwnerSegmentPatch(CNode* pOwner, const CSkin& piece)
{
    SBranchPatch sPatch{0, 1.0f, -10};
    if (pOwner == nullptr)
        return sPatch;
    if (const auto* pBranch = dynamic_cast<const CBranchNode*>(pOwner))
        pBranch->GetSegmentPatch(piece.m_nTileU, piece.m_nTileV, sPatch.m_nMaterialId, sPatch.m_fWeight,
                                 sPatch.m_nUvArea);
    else
    {
        int nUvArea = -10;
        sPatch.m_nMaterialId = pOwner->GetMaterialForProperty(pOwner->GetSegmentPropertyIndex(), nUvArea);
    }
    return sPatch;
}

void CBranchNode::ComputePatches(SBranchSkinRecord& sRecord, int nLod, bool /*bSerial*/)
{
    if (m_pTiling == nullptr || nLod < 0)
        return;
    SBranchTiling& sTiling = *m_pTiling;
    if (static_cast<size_t>(nLod) >= sTiling.m_vecLevels.size())
        sTiling.ResizeLevels(static_cast<size_t>(nLod) + 1);
    SBranchTiling::SLevel& sLevel = sTiling.m_vecLevels[static_cast<size_t>(nLod)];
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? &pModel->GetAssets() : nullptr;

    const bool bDisplace = (m_uBranchFlags & c_uBranchUvDisplacementPending) != 0;
    SDisplacementSettings sDisplacement;
    if (bDisplace)
    {
        sDisplacement.m_nSeed = c_nPatchesDefaultNoiseSeed;
        sDisplacement.m_nLengthSeed = c_nPatchesDefaultNoiseSeed;
        FillDisplacementSettings(sDisplacement, IsExtension(), 0);
    }

    const int nWindType = GetModelWindType();
    CSkin::SplitTriangles(sRecord.m_cSkin, nWindType, sLevel.m_vecSkins);
    CSkin::SplitTriangles(sRecord.m_cSkin2, nWindType, sLevel.m_vecBlendSkins);
    sLevel.m_vecBlendPatches.resize(sLevel.m_vecBlendSkins.size());
    if (!sTiling.m_bPerSegment)
        sTiling.m_vecPatches.resize(sLevel.m_vecSkins.size(), sTiling.m_sChosen);

    if (sLevel.m_vecSkins.size() > sTiling.m_vecPatches.size())
    {
        if (m_pGenerator != nullptr)
            ReportMessage(&m_pGenerator->m_sMessageCollector, c_nPatchesMessageTileMismatch,
                          static_cast<CGrovanithBaseObject*>(this));
        delete m_pTiling;
        m_pTiling = nullptr;
        return;
    }
    // Anchored at the tip, the tile drawn past the base is not on the branch. Level 0 settles the list; the
    // other levels read it as it is, so that their patches keep the tiles of level 0.
    if (nLod == 0 && sTiling.m_vecPatches.size() > sLevel.m_vecSkins.size() && sTiling.m_bAnchoredAtTip)
        sTiling.m_vecPatches.erase(sTiling.m_vecPatches.begin());

    CNode* pParent = GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    for (size_t j = 0; j < sLevel.m_vecBlendSkins.size(); ++j)
    {
        CSkin& piece = *sLevel.m_vecBlendSkins[j];
        const SBranchPatch sPatch = GetOwnerSegmentPatch(pOwner, piece);
        sLevel.m_vecBlendPatches[j] = sPatch;
        if (sPatch.m_nUvArea != -10 && piece.m_uiNumVertices > 0)
            PatchesMapIntoArea(piece, pAssets, sPatch.m_nMaterialId, sPatch.m_nUvArea);
    }

    for (size_t j = 0; j < sLevel.m_vecSkins.size(); ++j)
    {
        const SBranchPatch& sTile = sTiling.m_vecPatches[j];
        if (sTile.m_nUvArea == -10)
            continue;
        CSkin& piece = *sLevel.m_vecSkins[j];
        PatchesMapIntoArea(piece, pAssets, sTile.m_nMaterialId, sTile.m_nUvArea);
        if (bDisplace)
            for (uint32_t v = 0; v < piece.m_uiNumVertices; ++v)
                DisplaceVertexForUvArea(piece.m_pVertices[v], piece.m_pVertexData[v], sDisplacement,
                                        sTile.m_nMaterialId);
    }

    // One parallel region per piece; inside an enclosing region each runs on the calling thread.
    CSkin::SmoothNormalsMultipleSkins(sLevel.m_vecSkins, 1.0f, false);
}
