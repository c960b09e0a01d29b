// The skin pipeline of a branch: from the rings laid out along the spine to the finished skin of one level
// of detail, with its stages in their fixed order.
#include "nodes/BranchNode/BranchNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchFeaturePoints.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/TexCoordSettings.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <omp.h>

namespace
{
constexpr int32_t c_nRingsMessageSinkCollision = 22;
constexpr int32_t c_nRingsMessageWeldAndSink = 52;
constexpr int32_t c_nRingsMessageFirstShifted = 53;
constexpr int32_t c_nRingsMessageFirstShiftedTrunk = 54;
constexpr int32_t c_nRingsMessageFeaturesSplit = 82;
constexpr int32_t c_nRingsMessageVertexEditsLost = 104;
// The eSkinType choice that RingsDecideMeshFeatures requires; with another choice the skin is
// built from plain rings.
constexpr int c_nRingsSkinTypePolygons = 0;
// The single-precision cosine and sine of a half turn.
constexpr float c_fRingsHalfTurnCos = -1.0f;
// Not exactly zero, because single-precision pi is slightly larger than pi. RingsBuildRootSpine
// therefore mixes a tiny trace of the other axis into each turned one.
constexpr float c_fRingsHalfTurnSin = -8.742278e-8f;

void RingsReport(CBranchNode& node, int32_t nId)
{
    // Without a generator there is no collector to write to, and the message is dropped.
    if (node.m_pGenerator != nullptr)
        ReportMessage(&node.m_pGenerator->m_sMessageCollector, nId, static_cast<CGrovanithBaseObject*>(&node));
}

// Puts the node's own weld ring back however the run ends.
class CRingsWeldRingScope
{
    public:
        // m_pSaved copies the pointer in the initializer list, before the body can overwrite the
        // slot. A null replacement leaves the node's own ring in use for the run.
        CRingsWeldRingScope(SWeldRing*& pSlot, SWeldRing* pReplacement) : m_pSlot(pSlot), m_pSaved(pSlot)
        {
            if (pReplacement != nullptr)
                m_pSlot = pReplacement;
        }
        ~CRingsWeldRingScope() { m_pSlot = m_pSaved; }
        // A copy would write the saved pointer back when it died, while the first scope was still
        // meant to be active.
        CRingsWeldRingScope(const CRingsWeldRingScope&) = delete;
        CRingsWeldRingScope& operator=(const CRingsWeldRingScope&) = delete;

    private:
        // A reference to the node's own member, so the node has to outlive the scope.
        SWeldRing*& m_pSlot;
        SWeldRing* m_pSaved;
};

// The material and UV area of the skin the branch grows from, as its owner hands them to children.
SBranchPatch RingsParentMaterial(CBranchNode& node)
{
    // Stays at its defaults when the node has no parent or the parent has no surface node.
    SBranchPatch sPatch;
    CNode* pParent = node.GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    if (pOwner != nullptr)
        sPatch.m_nMaterialId = pOwner->GetMaterialForProperty(pOwner->GetSegmentPropertyIndex(), sPatch.m_nUvArea);
    return sPatch;
}

// The tile lists of a tiled branch at level 0: the regular and the first-tile materials, drawn afresh.
void RingsChooseTilingMaterials(CBranchNode& node, bool bWeld)
{
    using namespace BranchProperty;
    // Dereferenced unchecked: the caller makes sure that the node has tiling.
    SBranchTiling& sTiling = *node.m_pTiling;
    sTiling.m_vecPatches.clear();
    sTiling.m_vecAspects.clear();
    // The cursor restarts from the seed on every call, so the same seed begins its draws at the
    // same place in the random table.
    sTiling.m_nRandomCursor =
        static_cast<int32_t>(RandomTableStart(static_cast<unsigned>(node.GetEffectiveInt(eTilingSeed))));
    const SBranchPatch sParent = RingsParentMaterial(node);
    // An extension with style 0 continues its parent's material instead of asking the generator
    // for its own.
    const bool bInherit = node.IsExtension() && node.GetEffectiveChoice(eVExtensionStyle) == 0;
    sTiling.m_vecTiles.clear();
    sTiling.m_vecFirstTiles.clear();
    if (bInherit)
    {
        // The single inherited tile has weight 1, which is also the sum. There are no first tiles,
        // so their sum is zero.
        sTiling.m_fTileWeightSum = 1.0f;
        sTiling.m_fFirstTileWeightSum = 0.0f;
        sTiling.m_vecTiles.push_back(SBranchPatch{sParent.m_nMaterialId, 1.0f, sParent.m_nUvArea});
    }
    else if (node.m_pGenerator != nullptr)
    {
        const auto uiRecord = static_cast<unsigned>(node.IsExtension() ? eMaterialsExtension : eMaterialsBranch);
        std::vector<SSeasonMaterial> vecMaterials;
        // The shared list is emptied after each copy, so regular materials cannot reach the
        // first-tile list through it.
        const auto CopyTiles = [&vecMaterials](std::vector<SBranchPatch>& vecTiles) {
            for (const SSeasonMaterial& sMaterial : vecMaterials)
                vecTiles.push_back(SBranchPatch{sMaterial.m_nMaterialId, sMaterial.m_fWeight, sMaterial.m_nUvArea});
            vecMaterials.clear();
        };
        sTiling.m_fTileWeightSum = node.m_pGenerator->GetSeasonMaterialForNode(uiRecord, &node, vecMaterials, false);
        CopyTiles(sTiling.m_vecTiles);
        sTiling.m_fFirstTileWeightSum =
            node.m_pGenerator->GetSeasonMaterialForNode(uiRecord, &node, vecMaterials, true);
        CopyTiles(sTiling.m_vecFirstTiles);
    }
    // Material id 0 counts as unset: such a tile takes the parent's material and UV area but keeps
    // its own weight. A parent without a surface node supplies the patch defaults here.
    for (std::vector<SBranchPatch>* pList : {&sTiling.m_vecTiles, &sTiling.m_vecFirstTiles})
        for (SBranchPatch& sTile : *pList)
            if (sTile.m_nMaterialId == 0)
            {
                sTile.m_nMaterialId = sParent.m_nMaterialId;
                sTile.m_nUvArea = sParent.m_nUvArea;
            }
    sTiling.m_bChosen = false;
    if (bWeld && sTiling.m_bPerSegment && !sTiling.m_vecFirstTiles.empty())
    {
        const bool bTrunkLevel = node.m_pGenerator != nullptr && node.m_pGenerator->GetLevel() == 1;
        RingsReport(node, bTrunkLevel ? c_nRingsMessageFirstShiftedTrunk : c_nRingsMessageFirstShifted);
    }
}

// Whether this record's skin is built around mesh features: cut-out meshes of the branch's materials, or
// stitch vertices of the parent.
bool RingsDecideMeshFeatures(CBranchNode& node, int nLod)
{
    using namespace BranchProperty;
    if (node.GetEffectiveChoice(eSkinType) != c_nRingsSkinTypePolygons)
        return false;
    // Vertices are counted rather than meshes, so a cut-out whose chosen level has no vertices
    // does not turn features on.
    size_t nCutoutVertices = 0;
    CTreeModel* pModel = node.m_pGenerator != nullptr ? node.m_pGenerator->GetTreeModel() : nullptr;
    if (pModel != nullptr && node.GetEffectiveBool(eFeatureMeshEnabled))
    {
        std::vector<int> vecIds;
        node.GetCutoutMeshIds(vecIds);
        const float fFraction = FeatureLodFraction(pModel, nLod);
        for (const int nId : vecIds)
        {
            const SMeshInfo* pInfo = nId != -3 ? pModel->GetAssets().GetMeshInfo(nId) : nullptr;
            // A mesh without info gets level -1 and adds nothing to the count.
            const int nMeshLod =
                pInfo != nullptr ? ChooseFeatureMeshLod(*pInfo, fFraction, node.GetEffectiveInt(eFeatureMeshLodOffset)) : -1;
            if (nMeshLod >= 0)
                nCutoutVertices += pInfo->Lods[static_cast<size_t>(nMeshLod)].Vertices.size();
        }
    }
    // Painted feature density, or feature points placed by hand on this level.
    const SPaintBuffer* pDensity =
        node.m_pEditData != nullptr ? &node.m_pEditData->m_aPaintMaps[SNodeEditData::ePaintVertices] : nullptr;
    const bool bPainted = pDensity != nullptr && !pDensity->m_vecData.empty();
    const CVertexEditor* pEditor = node.GetVertexEditor(0, nLod, false);
    const bool bHandPlaced = pEditor != nullptr && !pEditor->m_vecFeaturePoints.empty();
    const CNode* pParent = node.GetParentNode();
    // One source is enough: cut-out vertices, painted density, hand-placed points or the parent's
    // stitch data.
    bool bFeatures = nCutoutVertices > 0 || bPainted || bHandPlaced || (pParent != nullptr && pParent->HasStitchData());
    // Splitting wins over mesh features. A branch in split state 2 falls back to the ring skin and
    // reports that its features were dropped.
    if (bFeatures && node.m_nSplitState == 2)
    {
        bFeatures = false;
        RingsReport(node, c_nRingsMessageFeaturesSplit);
    }
    return bFeatures;
}

// Brings a vertex editor of the skin up to date and re-applies its edits.
void RingsApplyVertexEdits(CBranchNode& node, SBranchSkinRecord& sRecord, CSkin& skin, int nGroup, int nLod)
{
    CVertexEditor* pEditor = node.GetVertexEditor(nGroup, nLod, false);
    if (pEditor == nullptr)
        return;
    if (pEditor->Update(&node, &skin, nGroup, nLod))
        RingsReport(node, c_nRingsMessageVertexEditsLost);
    // Moves come first, then the ring normals are computed from the moved positions, and the
    // rotations are applied on top of those normals. For the blend skin (group 1) the normals are
    // not recomputed here.
    pEditor->ApplyMoveEdits();
    if (nGroup == 0)
        node.ComputeRingNormals(sRecord);
    pEditor->ApplyRotationEdits();
}

// Joins an extension's first ring to its parent's last ring of the same vertex count.
void RingsJoinExtension(CBranchNode& node, SBranchSkinRecord& sRecord, int nLod)
{
    const std::vector<SFrameVertex>* pParentRings = nullptr;
    CSkin* pParentSkin = nullptr;
    if (sRecord.m_vecRings.empty() || !node.GetExtensionParentRecord(nLod, pParentRings, pParentSkin) ||
        pParentSkin == nullptr)
        return;
    const SFrameVertex& sParentLast = pParentRings->back();
    const SFrameVertex& sFirst = sRecord.m_vecRings.front();
    const int n = sFirst.m_nVertexCount;
    // Vertices are joined index by index, so the counts have to match. The range check adds in 64
    // bits, so the sum cannot wrap and let an index past the end of the parent's skin through.
    if (sParentLast.m_nVertexCount != n || sParentLast.m_nFirstVertex < 0 ||
        static_cast<uint64_t>(sParentLast.m_nFirstVertex) + static_cast<uint64_t>(n) > pParentSkin->m_uiNumVertices)
        return;
    // Null when the reference target is not a branch; the parent then counts as unsplit.
    const auto* pParentBranch = dynamic_cast<const CBranchNode*>(node.GetParentNode()->GetReferenceTarget());
    const bool bParentSplit = pParentBranch != nullptr && pParentBranch->m_nSplitState >= 2 &&
                              pParentBranch->m_sSkin.m_pSplitRings != nullptr;
    // Unit-length average of two directions. Opposite vectors, such as (1,0,0) and (-1,0,0), add
    // up to zero; the zero vector is then returned rather than divided by its length.
    const auto Mean = [](const OxaVec3& a, const OxaVec3& b) {
        const OxaVec3 vecSum = a + b;
        const float fLength = vecSum.Length();
        return fLength > 0.0f ? vecSum / fLength : vecSum;
    };
    for (int k = 0; k < n; ++k)
    {
        SSkinVertex& sOwn = sRecord.m_cSkin.m_pVertices[sFirst.m_nFirstVertex + k];
        // Taken by writable reference: the join changes the parent's finished skin as well as this
        // one.
        SSkinVertex& sParent = pParentSkin->m_pVertices[sParentLast.m_nFirstVertex + k];
        // The parent's position wins, which closes the gap between the two skins. The own w
        // components are kept.
        sOwn.in_vPosition = OxaVec4(sParent.in_vPosition.GetXYZ(), sOwn.in_vPosition.w);
        sOwn.in_vLodData = OxaVec4(sParent.in_vLodData.GetXYZ(), sOwn.in_vLodData.w);
        // On a split parent the two end vertices of the ring take the parent's normal, binormal
        // and tangent unchanged, and the parent's vertices are left alone.
        if (bParentSplit && (k == 0 || k == n - 1))
        {
            sOwn.in_vNormal = OxaVec4(sParent.in_vNormal.GetXYZ(), sOwn.in_vNormal.w);
            sOwn.in_vBinormal = OxaVec4(sParent.in_vBinormal.GetXYZ(), sOwn.in_vBinormal.w);
            sOwn.in_vTangent = sParent.in_vTangent;
            continue;
        }
        // The means are computed before either vertex is written, so both sides receive the same
        // frame and the shading runs on across the joint. Each binormal keeps its w, where
        // LayRingVertices stored the skin's random value.
        const OxaVec3 vecNormal = Mean(sOwn.in_vNormal.GetXYZ(), sParent.in_vNormal.GetXYZ());
        const OxaVec3 vecBinormal = Mean(sOwn.in_vBinormal.GetXYZ(), sParent.in_vBinormal.GetXYZ());
        const OxaVec3 vecTangent = Mean(sOwn.in_vTangent, sParent.in_vTangent);
        for (SSkinVertex* pVertex : {&sOwn, &sParent})
        {
            pVertex->in_vNormal = OxaVec4(vecNormal, pVertex->in_vNormal.w);
            pVertex->in_vBinormal = OxaVec4(vecBinormal, pVertex->in_vBinormal.w);
            pVertex->in_vTangent = vecTangent;
        }
    }
}

// Moves every position and LOD position of a skin by -o.
void RingsShiftSkin(CSkin& skin, const OxaVec3& vecOffset)
{
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        SSkinVertex& sVertex = skin.m_pVertices[v];
        sVertex.in_vPosition = OxaVec4(sVertex.in_vPosition.GetXYZ() - vecOffset, sVertex.in_vPosition.w);
        sVertex.in_vLodData = OxaVec4(sVertex.in_vLodData.GetXYZ() - vecOffset, sVertex.in_vLodData.w);
    }
}

// The rings as the root sees them: each frame turned half a turn about its first axis, arc length and t
// measured again from the first ring.
void RingsBuildRootSpine(SBranchSkinRecord& sRecord)
{
    // Works on a copy, so the record's own rings keep their frames, arc lengths and t.
    auto pSpine = std::make_unique<std::vector<SFrameVertex>>(sRecord.m_vecRings);
    float fArc = 0.0f;
    for (size_t i = 0; i < pSpine->size(); ++i)
    {
        SFrameVertex& sRing = (*pSpine)[i];
        // Both axes are saved first, because the new C needs the old B after B has been
        // overwritten.
        const OxaVec3 vecB = sRing.m_vecAxisB;
        const OxaVec3 vecC = sRing.m_vecAxisC;
        sRing.m_vecAxisB = vecB * c_fRingsHalfTurnCos + vecC * c_fRingsHalfTurnSin;
        sRing.m_vecAxisC = vecC * c_fRingsHalfTurnCos - vecB * c_fRingsHalfTurnSin;
        if (i > 0)
            fArc += (sRing.m_vecPosition - (*pSpine)[i - 1].m_vecPosition).Length();
        sRing.m_fDistance = fArc;
    }
    // Rings at arc lengths 0, 1 and 4 get t = 0, 0.25 and 1. When all the rings coincide the arc
    // is zero and t stays as copied.
    if (fArc > 0.0f)
        for (SFrameVertex& sRing : *pSpine)
            sRing.m_fT = sRing.m_fDistance / fArc;
    sRecord.m_pRootSpine = std::move(pSpine);
}
} // namespace

// Expects the record's rings to be laid out already. Each stage works on what the ones before it
// left in the record, so their order matters. pWeldRing, when given, stands in for the node's weld
// ring during this run. Level 0 additionally refreshes state that belongs to the node: the tile
// lists, the hand-drawn roll flag and the has-skin state.
void CBranchNode::ComputeBranchRings(SBranchSkinRecord& sRecord, int nLod, SWeldRing* pWeldRing, float fLodAmount)
{
    using namespace BranchProperty;
    // Has to come before bWeld is computed, which reads the swapped pointer. The object needs a
    // name: a temporary would restore the old ring at the end of this statement.
    const CRingsWeldRingScope weldScope(m_pWeldRing, pWeldRing);
    // Inside an enclosing parallel region every region of the run stays on this thread.
    const bool bSerial = omp_in_parallel() != 0;

    STexCoordSettings sSettings;
    GetTexCoordSettings(sSettings);
    // Comes before the feature decision and the split stage, which both read m_nSplitState.
    DecideSplit(sSettings.m_fURepeat);
    const bool bWeld = (m_uBranchFlags & c_uBranchWeldRing) != 0 && m_pWeldRing != nullptr;
    const bool bSubD = UsesSubDAttachment();
    const bool bExtension = IsExtension();
    std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    CSkin& skin = sRecord.m_cSkin;

    // Materials are drawn at level 0 and reused by the other levels, so a level built before level
    // 0 would find no fresh lists.
    if (m_pTiling != nullptr && vecRings.size() >= 2 && nLod == 0)
        RingsChooseTilingMaterials(*this, bWeld);
    if (m_pTiling != nullptr && vecRings.size() >= 2)
        ComputeTilingTexCoords(sRecord, nLod, sSettings);
    else
        m_fVScale = 1.0f;

    const bool bFeatures = RingsDecideMeshFeatures(*this, nLod);
    // The flag is written both ways, because a record that is built again may still carry it from
    // its previous run.
    if (bFeatures)
        sRecord.m_uFlags |= SBranchSkinRecord::c_uFlagMeshFeatures;
    else
        sRecord.m_uFlags &= static_cast<uint8_t>(~SBranchSkinRecord::c_uFlagMeshFeatures);

    skin.m_vecAnchor = m_vecPos;
    // LayRingVertices writes positions straight from the ring centres without subtracting the
    // anchor, so the flag has to be off.
    skin.m_uiFlags &= static_cast<uint8_t>(~SKIN_FLAG_RELATIVE_TO_ANCHOR);
    if (m_fStartRadius == 0.0f)
        SetState(c_uiStateHasSkin, false);

    bool bStitchAngles = false;
    // Has to run before LayRingVertices, which finds its vertices through each ring's first index
    // and count. The returned total sizes the arrays they index.
    const uint32_t uiTotal = AssignRingVertexCounts(sRecord, nLod, fLodAmount, sSettings.m_fURepeat, bStitchAngles);
    skin.SetVertexCount(uiTotal);
    // Every vertex starts from the defaults; the stages fill in what they own.
    const SSkinVertex sDefaultVertex;
    const SSkinVertexData sDefaultData;
    std::fill(skin.m_pVertices, skin.m_pVertices + uiTotal, sDefaultVertex);
    std::fill(skin.m_pVertexData, skin.m_pVertexData + uiTotal, sDefaultData);

    // The property is a fraction of a half turn: 0.5 gives 90 degrees.
    float fRoll = GetEffectiveFloat(eSkinRoll) * 180.0f;
    float fStartAngle = 0.0f;
    if (bSubD && !m_pSubDAttachment->m_vecBoundary.empty() && !vecRings.empty())
    {
        // The search measures distances with the ring's own axes and knows nothing of the roll; a
        // roll left in place would turn the ring away from the angle it found. Its eight halvings
        // narrow 359 degrees to about 1.4.
        fRoll = 0.0f;
        fStartAngle = FindAttachmentStartAngle(vecRings.front(), fStartAngle);
    }
    LayRingVertices(sRecord, nLod, fRoll, fStartAngle, bSerial);

    if (bWeld)
        ApplyWeldTransition(sRecord, bSerial);
    // Three rings are the fewest that include one with a neighbour on both sides.
    if (GetEffectiveFloat(eSkinSmooth) > 0.0f && vecRings.size() >= 3)
        SmoothSkinAlongSpine(sRecord);
    CNode* pParent = GetParentNode();
    CNode* pSource = pParent != nullptr ? pParent->GetReferenceTarget() : nullptr;
    const bool bShapedBySource = pSource != nullptr && pSource->GetExtensionShapeStyle();
    float fPullIn = 0.0f;
    float fShapeLength = 0.0f;
    float fAcceptance = 0.0f;
    // pParent is not null here, since pSource was reached through it. The length check guards the
    // division in the loop. The loop stops at the first ring beyond the length, so it relies on
    // distances that rise along the spine: with length 2 and rings at 0, 1 and 3, the profile is
    // sampled at 0 and 0.5.
    if (bShapedBySource && pParent->GetExtensionShape(fPullIn, fShapeLength, fAcceptance) && fShapeLength > 0.0f)
        for (size_t i = 0; i < vecRings.size() && vecRings[i].m_fDistance <= fShapeLength; ++i)
            ShapeExtension(sRecord, i, *pParent, fAcceptance, fPullIn,
                           pParent->SampleStitchProfile(vecRings[i].m_fDistance / fShapeLength), bSerial);

    // A hand-drawn spine measured its roll for this skin: the painted maps' found triangles index the old skin.
    if (m_pHandDrawn != nullptr && m_pHandDrawn->m_bMeasureRoll && nLod == 0)
    {
        // Cleared before the refresh, so the paint data is refreshed once per measurement and not
        // on each rebuild.
        m_pHandDrawn->m_bMeasureRoll = false;
        RefreshPaintData();
    }
    ComputeBranchTexCoords(sRecord, sSettings, false, false);
    // The ring vertices take the colour paint by their texture coordinates (the feature rebuild paints its own).
    if (!bFeatures)
        ApplyVertexColorPaint(skin);
    if (m_pTiling != nullptr && !m_pTiling->m_bPerSegment)
        PruneRingsNearTileBoundaries(sRecord);
    // Dropped on every run. Sides left from an earlier split would otherwise outlive it and still
    // be moved by the sink stage below.
    sRecord.m_pSplitRings.reset();
    if (m_nSplitState == 2)
        ComputeSplits(sRecord, nLod);
    ComputeRingNormals(sRecord);

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bKeepQuads = bSubD || (pModel != nullptr && pModel->m_bQuadBranches);
    if (!bKeepQuads)
    {
        skin.ReleaseQuadIndices();
        skin.m_uiNumQuadIndices = 0;
    }
    if (bFeatures)
    {
        // A failed triangulation gave the node up and left the record's skins empty: nothing more to build.
        if (!ComputeFeatureTriangles(sRecord, nLod, fLodAmount))
            return;
    }
    else
    {
        // The index list is built before the vertex edits are brought up to date against the skin.
        BuildRingTriangles(sRecord);
        RingsApplyVertexEdits(*this, sRecord, skin, 0, nLod);
    }
    if (bKeepQuads)
    {
        // Feature skins no longer follow the ring grid, so their quads come from the finished
        // triangles; plain skins build them from the rings.
        if (bFeatures)
            skin.Quadify();
        else
            BuildRingQuads(sRecord);
    }
    // An extension in this state has its ring vertices laid in reverse order, which flips the
    // facing of its faces. Exchanging corners turns it back: triangle (0,1,2) becomes (0,2,1), and
    // quad (0,1,2,3) becomes (0,3,2,1).
    if (TestState(c_uiStateEndContinuation) && !bFeatures)
    {
        // Written as i + 2 < count because the count is unsigned and count - 2 would wrap on an
        // empty skin.
        for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
            std::swap(skin.m_pIndices[i + 1], skin.m_pIndices[i + 2]);
        for (uint32_t i = 0; i + 3 < skin.m_uiNumQuadIndices; i += 4)
            std::swap(skin.m_pQuadIndices[i + 1], skin.m_pQuadIndices[i + 3]);
    }
    // Runs after the normals and vertex edits, since it averages finished normals with the
    // parent's. An extension shaped by its source is not joined this way.
    if (bExtension && pSource != nullptr && !bShapedBySource)
        RingsJoinExtension(*this, sRecord, nLod);

    if (nLod == 0)
        SetState(c_uiStateHasSkin, true);
    if (bWeld)
    {
        if (bFeatures)
            ComputeFeatureBlendSkin(sRecord, nLod);
        else
            ComputeBlendSkin(sRecord, nLod, bSerial);
        RingsApplyVertexEdits(*this, sRecord, sRecord.m_cSkin2, 1, nLod);
    }
    else
    {
        // Clears a blend skin left by an earlier run in which the branch was still welded.
        EmptySkinInPlace(sRecord.m_cSkin2);
    }

    // An extension does not sink, as that would pull its first ring away from the end of its
    // parent.
    const float fSink = bExtension ? 0.0f : GetScaledSink();
    if (fSink != 0.0f && vecRings.size() >= 2)
    {
        // The two messages only inform; the sink is applied all the same.
        if ((m_uBranchFlags & c_uBranchGrowthCollision) != 0)
            RingsReport(*this, c_nRingsMessageSinkCollision);
        if (bWeld)
            RingsReport(*this, c_nRingsMessageWeldAndSink);
        // The direction is the third axis of the second ring. With a sink of 0.5 and an axis of
        // (0,0,1), a vertex at height 2 ends at 1.5. The offset is held by value, so moving the
        // rings below does not change it.
        const OxaVec3 vecOffset = vecRings[1].m_vecAxisC * fSink;
        // Both skins, the rings and the split sides move by the same offset; leaving one out would
        // part the rings from the vertices laid around them.
        RingsShiftSkin(skin, vecOffset);
        RingsShiftSkin(sRecord.m_cSkin2, vecOffset);
        for (SFrameVertex& sRing : vecRings)
            sRing.m_vecPosition = sRing.m_vecPosition - vecOffset;
        if (sRecord.m_pSplitRings != nullptr)
            for (std::vector<SFrameVertex>& vecSide : *sRecord.m_pSplitRings)
                for (SFrameVertex& sRing : vecSide)
                    sRing.m_vecPosition = sRing.m_vecPosition - vecOffset;
        // The node's bounding box is shared by all runs, so it moves only in a run with zero LOD
        // amount and no radius lock. A box that is not valid yet is left alone.
        if (fLodAmount == 0.0f && (m_uBranchFlags & c_uBranchRadiusLock) == 0)
        {
            OxaBox box = GetBoundingBox();
            if (box.IsValid())
            {
                box.m_vecMin = box.m_vecMin - vecOffset;
                box.m_vecMax = box.m_vecMax - vecOffset;
                SetBoundingBox(box);
            }
        }
    }

    // Patches are computed last, from the skin and rings as they stand after the sink.
    if (m_pTiling != nullptr)
        ComputePatches(sRecord, nLod, bSerial);
    // Rebuilt after the sink, so the root's copy starts from the shifted ring positions. Under a
    // parent that is not an area type the record ends without one.
    sRecord.m_pRootSpine.reset();
    if (pParent != nullptr && pParent->IsAreaType())
        RingsBuildRootSpine(sRecord);
}
