// The frond's borrowed spine: the placement and growth passes, the sections cut from the parent's spine between
// the two boundaries with their ribs, the alignment of the section frames to the forces, the frames of children
// at the mesh's anchors and the frond's part in the bone pass.
#include "nodes/FrondNode/FrondNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafMeshNode/LeafMeshNode.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SeasonMaterialLookup.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int32_t c_nFrondNotOnBranch = 57;
constexpr int32_t c_nFrondParentInvalid = 58;
constexpr int32_t c_nFrondParentTooShort = 59;
constexpr int32_t c_nFrondMeshNoWidth = 60;
constexpr int32_t c_nFrondMeshNoHeight = 61;
constexpr int32_t c_nFrondAnchorOutOfBounds = 62;
constexpr int32_t c_nFrondNoSeasonMaterial = 68;
// Arrives in place of a material id when the season leaves the frond without a material;
// BuildSections then stops.
constexpr int32_t c_nFrondSeasonRemoved = -9;

// "Segments:Accuracy" comes from files: a rib has at most this many points, so that the memory of the sections
// stays bounded (sections × 2 ribs × layers × points).
constexpr int c_nFrondMaxRibPoints = 1000;

OxaVec3 FrondNormalized(const OxaVec3& v)
{
    return v.Length() > 0.0f ? v / v.Length() : v;
}

// Gram-Schmidt on three rows in the order 0, 1, 2; a zero row stays zero.
void OrthonormalizeRows(OxaVec3& r0, OxaVec3& r1, OxaVec3& r2)
{
    // The order matters: row 0 keeps its direction, and the later rows give way to the earlier
    // ones.
    r0 = FrondNormalized(r0);
    r1 = FrondNormalized(r1 - r0 * Dot(r1, r0));
    r2 = FrondNormalized(r2 - r0 * Dot(r2, r0) - r1 * Dot(r2, r1));
}

bool IsFiniteVector(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// Sets the counts to zero and frees the level-of-detail array. Pointers into that array are
// invalid afterwards. Calling it twice does no harm, since the pointer is cleared and deleting
// null does nothing.
void CFrondNode::DropGeometry()
{
    // The level-of-detail pass rebuilds sections while it fills a record of the array: it decides itself.
    if (m_bInLodBuild)
        return;
    CSkin& front = m_sLod0.m_cFront;
    front.m_uiNumVertices = 0;
    front.m_uiNumIndices = 0;
    delete[] m_pLods;
    m_pLods = nullptr;
    m_nLodRecordCount = 0;
}

// While the flag is up, DropGeometry does nothing, even when BuildSections calls it after a
// knock-out. Otherwise the record being filled would be deleted under the caller. The caller must
// look at the result and decide what to do with the geometry.
bool CFrondNode::BuildSectionsKeepingLods(CNode* pParent, int nLod)
{
    m_bInLodBuild = true;
    const bool bBuilt = BuildSections(pParent, nLod);
    m_bInLodBuild = false;
    return bBuilt;
}

// Marks the position invalid and passes the message on. It does not drop geometry;
// ComputePlacement and ComputeGrowth do that when the build returns false.
void CFrondNode::ReportSectionMessage(int32_t nId)
{
    SetState(c_uiStateValidPosition, false);
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, nId, static_cast<CGrovanithBaseObject*>(this));
}

// Returns false in every case, so that BuildSections can leave with a single return statement.
bool CFrondNode::FailSections(const char* szWhy)
{
    g_pSysApp->Print("<warning>Frond '%s': %s; the frond is left without geometry.\n", GetName().c_str(), szWhy);
    SetState(c_uiStateValidPosition, false);
    return false;
}

// Resets the state first, so that each early return leaves a frond without valid position, skin
// flag or sections. The skins are not built here, only the sections they are made from.
bool CFrondNode::ComputePlacement()
{
    SetState(c_uiStateValidPosition, false);
    SetState(c_uiStateHasSkin, false);
    m_vecSections.clear();
    // Clears the growth flag so that BuildRib produces the ungrown shape.
    m_uiFrondFlags = static_cast<uint8_t>(m_uiFrondFlags & ~c_uiFrondGrowthDriven);
    m_fSeason = 0.0f;
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
    {
        DropGeometry();
        return false;
    }
    // Must come before BuildSections, which compares this position with the anchor point to decide
    // on the flip.
    m_vecPos = pParent->m_vecPos;
    m_matFrame = pParent->m_matFrame;
    bool bFallen = false, bDropped = false;
    // BuildRib reads m_fSeason for its seasonal gravity, curl and fold, so it has to be set before
    // the build.
    m_fSeason = GetSeasonPosition(bFallen, bDropped);
    // A frond the season has dropped skips the build altogether.
    if (bDropped || !BuildSections(pParent, 0))
    {
        DropGeometry();
        return false;
    }
    SetState(c_uiStateValidPosition, true);
    return true;
}

// Rebuilds the sections in their grown shape and then the skins from them. A frond hidden with its
// parent, not yet started or collided loses its geometry instead.
void CFrondNode::ComputeGrowth()
{
    CNode* pParent = GetParentNode();
    const bool bParentNotGrown = pParent != nullptr && pParent->TestState(c_uiStateHiddenByGrowth);
    SetState(c_uiStateHiddenByGrowth, bParentNotGrown);
    SGrowthState sState;
    if (pParent != nullptr)
        pParent->GetGrowthInfo(sState);
    // The speed curve is read at the parent's grown fraction, so the frond can start later than
    // its parent. At 0 or below it has not started yet.
    if (CurveValue(eFrondRecordGrowthSpeedScale, sState.fGrownFraction) <= 0.0f)
        SetState(c_uiStateHiddenByGrowth, true);
    if (pParent == nullptr || TestState(c_uiStateHiddenByGrowth) || TestState(c_uiStateCollided))
    {
        SetState(c_uiStateHiddenByGrowth, true);
        DropGeometry();
        return;
    }
    m_uiFrondFlags = static_cast<uint8_t>(m_uiFrondFlags | c_uiFrondGrowthDriven);
    // BuildSections clears the list itself, but only after several early returns. Clearing here
    // keeps a failed build from leaving the ungrown sections behind.
    m_vecSections.clear();
    // A failed build leaves no geometry and the position invalid: nothing to grow.
    const bool bBuilt = BuildSections(pParent, 0);
    // Lowered before the result is looked at, so that a failure cannot leave the flag up for a
    // later build.
    m_uiFrondFlags = static_cast<uint8_t>(m_uiFrondFlags & ~c_uiFrondGrowthDriven);
    if (!bBuilt)
    {
        DropGeometry();
        SetState(c_uiStateValidPosition, false);
        return;
    }
    SetState(c_uiStateValidPosition, true);
    // The grown shape's skins, with the flip of the last geometry stage.
    if (HasMeshSkin())
        BuildMeshSkins(m_sLod0, 0, 0.0f);
    else
        BuildBladeSkins(m_sLod0, 0, 0.0f);
}

// Fills m_vecSections from the parent's spine and gives every section its ribs. m_fSeason and
// m_vecPos must be set beforehand. On false the sections may be half filled and must not be used.
// Some failures send a message, others, such as a missing model, return silently.
bool CFrondNode::BuildSections(CNode* pParent, int nLod)
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pParent == nullptr || pModel == nullptr)
        return false;
    CAssets& assets = pModel->GetAssets();
    const int nWindType = pModel->m_sWindConfig.Type;

    // 1. Material for the season, 2. mesh.
    int32_t nMaterial = 0, nSelector = 0;
    GetSeasonMaterialForNode(m_pPropertyValues[eFrondRecordMaterialFrond], this, eFrondRecordMaterialFrond, m_aEdits,
                             &m_anAux[c_nMaterialSlot + 1], nMaterial, nSelector, true, nullptr);
    if (nMaterial == c_nFrondSeasonRemoved)
    {
        ReportSectionMessage(c_nFrondNoSeasonMaterial);
        return false;
    }
    m_nFrontMaterialId = nMaterial;
    // Gives an index from 1 to RandomTableSize - 1. The same lineage and placement group always
    // draw the same entry, so a rebuild does not change the mesh. The unsigned sum may wrap
    // around, which is well defined.
    const uint32_t uiDraw =
        (NodeLineageId(this) + static_cast<uint32_t>(static_cast<int32_t>(m_nPlacementGroup))) % (RandomTableSize - 1) +
        1;
    // Turns the table entry into a whole number by cutting off the rest: 0.4567 becomes 456.
    const uint32_t d = static_cast<uint32_t>(static_cast<int>(1000.0f * RandomTable[uiDraw]));
    const CAssets::SMaterial* pMaterial = assets.FindMaterial(nMaterial);
    // When the material is not found, the selector itself is taken as the mesh id.
    int32_t nMesh = pMaterial != nullptr ? CLeafMeshNode::ChooseCutoutMesh(&pMaterial->SupplementalCutoutMeshIDs,
                                                                           pMaterial->CutoutMeshID, nSelector, d)
                                         : nSelector;
    // Zero stands for no mesh; a negative choice is folded into it.
    m_nMeshId = nMesh > 0 ? nMesh : 0;
    const SMeshInfo* pMesh = m_nMeshId > 0 ? assets.GetMeshInfo(m_nMeshId) : nullptr;

    // 3. The parent's spine of level k, or of the nearest lower level that has one.
    const std::vector<SFrameVertex>* pSpine = nullptr;
    bool bAnyList = false;
    // Asks for the wanted level first and goes down until a list with points turns up. For level 2
    // that means 2, then 1, then 0.
    for (int k = nLod; k >= 0 && (pSpine == nullptr || pSpine->empty()); --k)
    {
        const std::vector<SFrameVertex>* pRings = nullptr;
        CSkin* pSkin = nullptr;
        CSkin* pBlend = nullptr;
        bool bMain = true, bBroken = false;
        pParent->GetLodSkinRecords(m_nAnchorIndex, k, pRings, pSkin, pBlend, bMain, bBroken, false);
        // Tells apart a parent that offers no list at all from one whose lists are empty, because
        // the two get different messages. It also guarantees that pSpine is not null below.
        bAnyList = bAnyList || pRings != nullptr;
        if (pRings != nullptr)
            pSpine = pRings;
    }
    if (!bAnyList)
    {
        ReportSectionMessage(c_nFrondNotOnBranch);
        return false;
    }
    if (pSpine->empty())
    {
        ReportSectionMessage(c_nFrondParentInvalid);
        return false;
    }
    if (pSpine->size() == 1)
    {
        ReportSectionMessage(c_nFrondParentTooShort);
        return false;
    }
    const std::vector<SFrameVertex>& p = *pSpine;
    const size_t nCount = p.size();

    // 4. Boundaries.
    const float s = std::max(GetEffectiveFloat(eFrondRecordShapeBoundaryStart), 0.0f);
    const float e = std::min(GetEffectiveFloat(eFrondRecordShapeBoundaryEnd), 1.0f);
    // Written as a negation so that a NaN boundary fails too. No message is sent for it.
    if (!(s < e))
        return false;

    // 5. to 7. The sections: the parent's points between the boundaries, interpolated ones at the boundaries.
    m_vecSections.clear();
    // Room for all parent points plus an interpolated one at each boundary.
    m_vecSections.reserve(nCount + 2);
    // The parent's point is copied before it is aligned, so the parent's own spine stays
    // unchanged.
    const auto addSection = [this](const SFrameVertex& sPoint) {
        m_vecSections.emplace_back();
        m_vecSections.back().m_sSpine = sPoint;
        AlignSectionToForces(m_vecSections.back().m_sSpine);
    };
    const auto addInterpolated = [&](size_t i, float f) {
        SFrameVertex sPoint;
        InterpolateRibPoint(sPoint, p[i], p[i + 1], nWindType, f);
        addSection(sPoint);
    };
    // If no span contains the start, only the last parent point is added, and the check for two
    // sections below fails the build.
    size_t nStart = nCount - 1;
    float m = 0.0f;
    for (size_t i = 0; i + 1 < nCount; ++i)
    {
        if (!(p[i].m_fT <= s && s <= p[i + 1].m_fT))
            continue;
        // Two points at the same place on the parent would mean a division by zero; the first of
        // them is then used as it is.
        if (p[i].m_fT != p[i + 1].m_fT)
        {
            m = (s - p[i].m_fT) / (p[i + 1].m_fT - p[i].m_fT);
            addInterpolated(i, m);
            nStart = i + 1;
        }
        else
            nStart = i;
        break;
    }
    // The start fell exactly on the end of the span, so the interpolated section already equals
    // that parent point. With points at 0, 0.5 and 1 and a start of 0.5, m is 1 in the first span,
    // and the copy goes on from the point at 1.
    if (m == 1.0f)
        ++nStart;
    for (size_t i = nStart; i < nCount; ++i)
    {
        // The last point has no successor to compare with, so this test must come before the one
        // that reads p[i + 1].
        if (i == nCount - 1 || e == 1.0f)
            addSection(p[i]);
        else if (p[i].m_fT <= e && e <= p[i + 1].m_fT)
        {
            const float fSpan = p[i + 1].m_fT - p[i].m_fT;
            const float f = fSpan != 0.0f ? (e - p[i].m_fT) / fSpan : 0.0f;
            // At f = 0 the interpolated point equals p[i], and adding both would create two
            // sections in one place. With e at 0.75 between points at 0.5 and 1, f is 0.5 and both
            // are added.
            if (f > 0.0f)
                addSection(p[i]);
            addInterpolated(i, f);
            break;
        }
        else
            addSection(p[i]);
    }

    // 8. and 9.
    const size_t N = m_vecSections.size();
    // The place t of a section divides by N - 1, so a single section cannot be used.
    if (N < 2)
    {
        m_vecSections.clear();
        DropGeometry();
        SetState(c_uiStateValidPosition, false);
        return false;
    }
    const float L0 = m_vecSections.front().m_sSpine.m_fDistance;
    const float L1 = m_vecSections.back().m_sSpine.m_fDistance;
    const float L = L1 - L0;
    // L is a divisor and scales the width. The negated test also catches NaN.
    if (!(L > 0.0f) || !std::isfinite(L))
        return FailSections("the borrowed stretch of the parent's spine has no length");

    // 10. Mesh level and aspect.
    const int nLevel = pMesh != nullptr ? ChooseMeshLod(pMesh, CurveValue(eFrondRecordDynamicLODMesh, 0.0f)) : -1;
    const SMeshLod* pLevel = pMesh != nullptr && nLevel >= 0 && static_cast<size_t>(nLevel) < pMesh->Lods.size()
                                 ? &pMesh->Lods[nLevel]
                                 : nullptr;
    m_nMeshLevel = pLevel != nullptr ? nLevel : -1;
    float fAspect = 1.0f;
    if (pLevel != nullptr)
    {
        // Half the width is the largest distance from x = 0 to either side, so an uneven mesh
        // still fits. With x from -1 to 3 and a greatest y of 4, W is 3 and the aspect 1.5.
        float fMaxY = -FLT_MAX, fMaxX = -FLT_MAX, fMinX = FLT_MAX;
        for (const SMeshVertex& sVertex : pLevel->Vertices)
        {
            fMaxY = std::max(fMaxY, sVertex.Position.y);
            fMaxX = std::max(fMaxX, sVertex.Position.x);
            fMinX = std::min(fMinX, sVertex.Position.x);
        }
        // A level without vertices ends here as well, because the maximum is still at its negative
        // start value.
        if (!(fMaxY > 0.0f))
        {
            ReportSectionMessage(c_nFrondMeshNoHeight);
            return false;
        }
        const float W = std::max(fMaxX, std::fabs(fMinX));
        if (!(W > 0.0f))
        {
            ReportSectionMessage(c_nFrondMeshNoWidth);
            return false;
        }
        fAspect = 2.0f * W / fMaxY;
    }
    else
        fAspect = assets.GetMaterialAspectRatio(nMaterial, -10);

    // 11. Points per rib.
    const int nAccuracy = GetOffsetInt(eFrondRecordSegmentsAccuracy);
    int n = std::max(nAccuracy, 2);
    if (n > c_nFrondMaxRibPoints)
    {
        g_pSysApp->Print("<warning>Frond '%s': \"Segments:Accuracy\" %d is more than a rib can hold; %d points are "
                         "used.\n",
                         GetName().c_str(), nAccuracy, c_nFrondMaxRibPoints);
        n = c_nFrondMaxRibPoints;
    }

    // 12. Left-right variance.
    float v0 = 0.0f, v1 = 0.0f;
    if (const float w = GetEffectiveFloat(eFrondRecordShapeLeftRightVarianceAmount); w != 0.0f)
    {
        // D lies between 0 and RandomTableSize - 2, so D + 1 is a valid index, while D + 2 has to
        // wrap to 0 at the upper end. Negative seeds are well defined through the unsigned cast.
        const uint32_t D = (static_cast<uint32_t>(GetOffsetInt(eFrondRecordShapeLeftRightVarianceSeed)) +
                            static_cast<uint32_t>(static_cast<int32_t>(m_nPlacementGroup))) %
                           (RandomTableSize - 1);
        // Maps a table entry from 0 to 1 onto -w to w: with w 0.3, an entry of 0.75 gives 0.15. v1
        // goes to the left ribs and v0 to the right ones.
        v1 = 2.0f * w * RandomTable[D + 1] - w;
        v0 = 2.0f * w * RandomTable[D >= RandomTableSize - 2 ? 0 : D + 2] - w;
    }

    // 13. Unification: every rib is built from frames turned about the spine when row 0 of the first section
    // faces away from the anchor point.
    bool bFlip = false;
    OxaVec3 A;
    // The first section decides for the whole frond, so neighbouring sections cannot turn apart.
    // If the anchor coincides with the position there is no direction to compare, and nothing is
    // flipped.
    if (FindParentAnchorPoint(GetEffectiveOption(eFrondRecordShapeUnification), A, false, false, 0.0f, 0.0f) &&
        (m_vecPos.x != A.x || m_vecPos.y != A.y || m_vecPos.z != A.z))
        bFlip = Dot(FrondNormalized(m_vecPos - A), m_vecSections.front().m_sSpine.m_vecAxisA) < 0.0f;

    // 14. Variance records, one per layer of the mesh level.
    m_vecSectionVariance.clear();
    if (pLevel != nullptr && !pLevel->Layers.empty())
    {
        unsigned uiCursor = (static_cast<uint32_t>(GetOffsetInt(eFrondRecordShapeSectionVarianceSeed)) +
                             static_cast<uint32_t>(static_cast<int32_t>(m_nPlacementGroup))) %
                            (RandomTableSize - 1);
        // The order gravity, fold, curl, roll is the one in which BuildRib reads the records; both
        // arrays and that code must change together.
        const float F[4] = {GetEffectiveFloat(eFrondRecordShapeSectionVarianceGravityAmount),
                            GetEffectiveFloat(eFrondRecordShapeSectionVarianceFoldAmount),
                            GetEffectiveFloat(eFrondRecordShapeSectionVarianceCurlAmount),
                            GetEffectiveFloat(eFrondRecordShapeSectionVarianceRollAmount)};
        const float fOffsets[4] = {GetEffectiveFloat(eFrondRecordShapeSectionVarianceGravityOffset),
                                   GetEffectiveFloat(eFrondRecordShapeSectionVarianceFoldOffset),
                                   GetEffectiveFloat(eFrondRecordShapeSectionVarianceCurlOffset),
                                   GetEffectiveFloat(eFrondRecordShapeSectionVarianceRollOffset)};
        const float o = GetEffectiveFloat(eFrondRecordShapeSectionVarianceFavorOutliers);
        m_vecSectionVariance.resize(pLevel->Layers.size());
        for (SFrondSectionVariance& sRecord : m_vecSectionVariance)
            for (int c = 0; c < 4; ++c)
            {
                float r = 2.0f * F[c] * RandomTableDraw(uiCursor) - F[c];
                // Moves the draw toward the limit on its own side. With a limit of 0.4, a draw of
                // 0.1 and o at 0.5 the result is 0.25; at o = 1 only the two limits remain.
                if (o != 0.0f)
                    r += ((r > 0.0f ? F[c] : -F[c]) - r) * o;
                sRecord.m_afVariance[c] = r;
                sRecord.m_afOffset[c] = fOffsets[c];
            }
    }

    // 15. Widths and ribs.
    m_fMaxWidth = 0.0f;
    // Width is measured relative to the borrowed length, so a longer stretch gives a wider frond
    // of the same proportions.
    const float fWidthScale = GetEffectiveFloat(eFrondRecordShapeScaleWidth) * fAspect * L;
    const size_t nLayers = m_vecSectionVariance.size();
    EFrondRib eResult = EFrondRib::eBuilt;
    // Stops at the first rib that is knocked out or not ready. The remaining sections then have no
    // ribs, which is why false is returned.
    for (size_t i = 0; i < N && eResult == EFrondRib::eBuilt; ++i)
    {
        SFrondSection& sSection = m_vecSections[i];
        SFrameVertex& sSpine = sSection.m_sSpine;
        // The place on the parent is saved before the next line replaces it with the place on the
        // frond, from 0 to 1 by distance.
        sSection.m_fParentT = sSpine.m_fT;
        sSpine.m_fT = (sSpine.m_fDistance - L0) / L;
        // Counts sections, unlike m_fT, which follows distance. With five sections the second has
        // t = 0.25 however the points are spaced.
        const float t = static_cast<float>(i) / static_cast<float>(N - 1);
        const float fWidth = fWidthScale * CurveValue(eFrondRecordShapeScaleWidth, t);
        // Each rib covers half the width in n - 1 steps: a width of 2 with five points gives steps
        // of 0.25.
        const float h = fWidth * 0.5f / static_cast<float>(n - 1);
        if (!std::isfinite(fWidth) || !std::isfinite(h) || !std::isfinite(sSpine.m_fT) ||
            !IsFiniteVector(sSpine.m_vecPosition))
            return FailSections("a section has no finite width, step or place");
        m_fMaxWidth = std::max(m_fMaxWidth, fWidth);
        // Negating rows 0 and 1 together is a half turn about the spine, so the frame keeps its
        // handedness.
        const OxaVec3 r0 = bFlip ? -sSpine.m_vecAxisA : sSpine.m_vecAxisA;
        const OxaVec3 r1 = bFlip ? -sSpine.m_vecAxisB : sSpine.m_vecAxisB;
        const OxaVec3 r2 = sSpine.m_vecAxisC;

        SFrondRibInput sInput;
        sInput.nPoints = n;
        // Points into the section itself. This holds because m_vecSections does not grow during
        // the loop.
        sInput.pWindBlock = sSpine.m_aWindData;
        sInput.vecStart = sSpine.m_vecPosition;
        sInput.h = h;
        sInput.t = t;
        sInput.vecGrowthOffset = OxaVec3(sSpine.m_afLerped[0], sSpine.m_afLerped[1], sSpine.m_afLerped[2]);
        SFrondRibInput sRight = sInput;
        // The right rib walks along r1 and the left along -r1, both with r0 as their row 0. Row 1
        // is reversed between them, so both frames keep the same handedness.
        sRight.avecSideFrame[0] = r0;
        sRight.avecSideFrame[1] = -r2;
        sRight.avecSideFrame[2] = r1;
        sRight.nSide = 0;
        sRight.v = v0;
        SFrondRibInput sLeft = sInput;
        sLeft.avecSideFrame[0] = r0;
        sLeft.avecSideFrame[1] = r2;
        sLeft.avecSideFrame[2] = -r1;
        sLeft.nSide = 1;
        sLeft.v = v1;
        // This first pair is built without a variance record; the layer ribs below reuse the same
        // inputs with one.
        eResult = BuildRib(sSection.m_vecRightRib, sRight);
        if (eResult == EFrondRib::eBuilt)
            eResult = BuildRib(sSection.m_vecLeftRib, sLeft);
        sSection.m_vecRightLayerRibs.resize(nLayers);
        sSection.m_vecLeftLayerRibs.resize(nLayers);
        for (size_t j = 0; j < nLayers && eResult == EFrondRib::eBuilt; ++j)
        {
            // Both sides share the layer's record, so they differ only by their side variance v.
            sRight.pVariance = sLeft.pVariance = &m_vecSectionVariance[j];
            eResult = BuildRib(sSection.m_vecRightLayerRibs[j], sRight);
            if (eResult == EFrondRib::eBuilt)
                eResult = BuildRib(sSection.m_vecLeftLayerRibs[j], sLeft);
        }
    }
    // A knock-out drops the geometry once the build is over.
    if (eResult == EFrondRib::eKnockedOut)
        DropGeometry();
    return eResult == EFrondRib::eBuilt;
}

// Sums the active forces at the point, then turns the frame toward the sum once. Every force is
// evaluated against the original frame.
void CFrondNode::AlignSectionToForces(SFrameVertex& sPoint) const
{
    const float a = GetEffectiveFloat(eFrondRecordForcesAlignAmount);
    const std::vector<SForceRecord>* pRecords = m_pGenerator != nullptr ? &m_pGenerator->m_vecForceRecords : nullptr;
    OxaMatrix3 matFrame = OxaMatrix3::FromColumns(sPoint.m_vecAxisA, sPoint.m_vecAxisB, sPoint.m_vecAxisC);
    OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
    bool bAny = false;
    for (size_t j = 0; j < m_aForces.size(); ++j)
    {
        const SNodeForce& sEntry = m_aForces[j];
        if (!IsForceActiveWithStrengthOnNode(sEntry, *this))
            continue;
        const int nBehavior = pRecords != nullptr && j < pRecords->size() ? (*pRecords)[j].m_nBehaviorIndex : 0;
        OxaVec3 F(0.0f, 0.0f, 0.0f);
        EvaluateForces(sEntry.pForce, true, 2, sPoint.m_vecPosition, matFrame, sPoint.m_vecPosition, sEntry.fStrength,
                       matFrame, sPoint.m_vecPosition, sPoint.m_vecPosition, F, nBehavior);
        vecSum += F;
        bAny = true;
    }
    // Without an active force the axes stay exactly as the parent had them.
    if (!bAny)
        return;
    // Strength and amount together give the share of the turn, limited to 1. A sum of length 1
    // with an amount of 0.5 goes half the way; a negative amount gives 0.
    const float c = std::clamp(a * vecSum.Length(), 0.0f, 1.0f);
    const OxaVec3 vecTarget = FrondNormalized(sPoint.m_vecAxisA + (FrondNormalized(vecSum) - sPoint.m_vecAxisA) * c);
    // The blended direction is the wish for axis A, with axis C, the direction of the spine, as
    // the axis to turn around.
    AlignFrameAroundAxis(vecTarget, sPoint.m_vecAxisA, sPoint.m_vecAxisC, matFrame);
    sPoint.m_vecAxisA = matFrame.GetColumn(0);
    sPoint.m_vecAxisB = matFrame.GetColumn(1);
    sPoint.m_vecAxisC = matFrame.GetColumn(2);
}

// Places a child on a mesh anchor, using the triangle of the front skin that the anchor belongs
// to. On false, the outputs are left untouched on the anchor path.
bool CFrondNode::EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                               float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                               SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode)
{
    if (nAnchorIndex == -1)
    {
        // A child without an anchor attaches as if to the frond's own parent.
        CNode* pParent = GetParentNode();
        return pParent != nullptr &&
               pParent->EvaluateFrame(-1, vecPos, matFrame, matAttachFrame, fDistance, fStartPercent, fAngle,
                                      fAttachRadius, pWeldPoint, uiSiblingIndex, pGenerator, nMode);
    }
    const SMeshLod* pLevel = GetAnchorLevel();
    if (pLevel == nullptr)
        return false;
    uint32_t auiCorners[3];
    if (!GetAnchorCorners(*pLevel, nAnchorIndex, auiCorners))
    {
        ReportAnchorOutOfBounds();
        return false;
    }
    const SMeshAnchor& sAnchor = pLevel->Anchors[static_cast<size_t>(nAnchorIndex)];
    OxaVec3 c[3];
    // Reads finished vertices, so the front skin has to be built before children are placed.
    for (int k = 0; k < 3; ++k)
        c[k] = m_sLod0.m_cFront.m_pVertices[auiCorners[k]].in_vPosition.GetXYZ();
    // P is the anchor's place and Q a second point on the same triangle; the line from P to Q
    // gives the direction of the child.
    const OxaVec3 P = c[0] * sAnchor.FirstWeights[0] + c[1] * sAnchor.FirstWeights[1] + c[2] * sAnchor.FirstWeights[2];
    const OxaVec3 Q =
        c[0] * sAnchor.SecondWeights[0] + c[1] * sAnchor.SecondWeights[1] + c[2] * sAnchor.SecondWeights[2];
    const bool bFlipped = (m_uiFrondFlags & c_uiFrondFlipped) != 0;
    // On a flipped skin the edges start from corner 1 instead of corner 0, which is the same as
    // swapping the two corners and reverses the normal.
    const OxaVec3 e1 = FrondNormalized(bFlipped ? c[0] - c[1] : c[1] - c[0]);
    const OxaVec3 e2 = FrondNormalized(bFlipped ? c[2] - c[1] : c[2] - c[0]);
    const OxaVec3 vecNormal = FrondNormalized(Cross(e1, e2));
    const OxaVec3 d = FrondNormalized(Q - P);
    OxaVec3 r0 = FrondNormalized(Cross(d, vecNormal));
    OxaVec3 r1 = d;
    // As d lies in the triangle's plane, this cross product gives back the triangle's normal.
    OxaVec3 r2 = Cross(r0, d);
    OrthonormalizeRows(r0, r1, r2);
    // A quarter turn about row 1, then the child's turn about row 2.
    OxaVec3 a0 = r2, a1 = r1, a2 = -r0;
    if (fAngle != 0.0f)
    {
        // fAngle counts in quarter turns: 1 is 90 degrees and 0.5 is 45.
        const float fRadians = 90.0f * fAngle * 3.14159265358979f / 180.0f;
        const float cs = std::cos(fRadians), sn = std::sin(fRadians);
        const OxaVec3 b0 = a0 * cs + a1 * sn;
        const OxaVec3 b1 = a0 * -sn + a1 * cs;
        a0 = b0;
        a1 = b1;
    }
    vecPos = P;
    matFrame = OxaMatrix3::FromColumns(a0, a1, a2);
    matAttachFrame = matFrame;
    // The way on the frond is taken as a straight line from its position to the anchor, added to
    // the frond's own distance.
    fDistance = (P - m_vecPos).Length() + m_fDistanceFromParentBase;
    fAttachRadius = 1.0f;
    return true;
}

void CFrondNode::BuildBones(SBone* pParentBone, bool bFlag, float fValue)
{
    if (m_pGenerator != nullptr && m_pGenerator->m_bDisabled)
        return;
    // A zero value is excluded because the loop divides by it.
    if (bFlag && fValue != 0.0f && IsShownWithAncestors(false))
    {
        CSkin& front = m_sLod0.m_cFront;
        // Changes the vertices in place, so a second run over the same skin would divide them
        // again.
        for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
        {
            front.m_pVertices[i].in_vBranchWindAlpha.x /= fValue;
            front.m_pVertices[i].in_vBranchWindAlpha.y /= fValue;
        }
    }
    // The frond adds no bone of its own.
    CNode::BuildBones(pParentBone, bFlag, fValue);
}

// Children asking for a bone get the one of the frond's parent, in line with BuildBones, or 0
// without a parent.
int CFrondNode::GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetBoneAt(uiChildSeedId, fPosition, fEditOffset) : 0;
}
