// The card's two compute phases: placement on the parent, then material, mesh, season, size, flip, final
// adjustments, welding or the parent's colour, and the skin of level 0; its season value and bounds.
#include "nodes/CardNode/CardNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/LeafRoutines/LeafFrame.h"
#include "nodes/LeafRoutines/SeasonLight.h"
#include "nodes/core/MeshSelector.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SeasonMaterialLookup.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/RandomTable.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>

// Computes a card in two phases that must run in order. ComputePlacement clears the results of the
// last run, settles the weld choice and places the card on its parent; ComputeGeometry then
// chooses material, mesh and season and, while the position is still valid, works out size, flip,
// pivot and colour and builds the skin of level 0. A card without a material or past its drop time
// loses the valid-position state and its level 0 vertices, which skips the remaining steps. The
// bounds are first set after placement and set again once the skin exists.
bool CCardNode::ComputePlacement()
{
    // 1. to 3.
    SetState(c_uiStateValidPosition | c_uiStateHasSkin | c_uiStateHiddenByGrowth, false);
    // Clears the low six flag bits and keeps the top two of the byte.
    m_uiLeafFlags &= static_cast<uint8_t>(~0x3Fu);
    m_matCardFrame = OxaMatrix3();
    // Higher levels belong to the old placement. Once the count is 0, GetLodRecord returns null
    // for them until AllocateLodRecords has run again.
    delete[] m_pLods;
    m_pLods = nullptr;
    m_nLodRecordCount = 0;

    // 4. The weld choice: edit 1 on, any other edit off, else the property.
    const int32_t nWeldEdit = GetEditValue(eCardRecordLeavesWeld);
    const bool bWeld = nWeldEdit != 0 ? nWeldEdit == 1 : m_pPropertyValues[eCardRecordLeavesWeld].nValue != 0;
    if (bWeld)
    {
        m_uiLeafFlags |= c_uiCardWelded;
        // Created at the first welded placement and reused by later ones; the destructor frees it.
        if (m_pWeld == nullptr)
            m_pWeld = new SWeldPoint();
    }

    // 5. and 6.
    const bool bPlaced = PlaceOnParent(m_pWeld);
    if (!bPlaced)
    {
        EmptyLod0();
        m_sLod0.m_cFront.m_cBounds = OxaBox();
    }
    // ComputeGeometry picks the mesh and size only later, so for a card that it goes on to build
    // this box is provisional.
    UpdateCardBounds();
    return bPlaced;
}

void CCardNode::ComputeGeometry()
{
    // 1.
    m_uiLeafFlags &= static_cast<uint8_t>(~(1u << 5));
    SetState(c_uiStateHasSkin | c_uiStateCollided, false);
    CTreeModel* pModel = GetCardTreeModel();

    // 2. The material; the lookup reports a card that no material passes.
    int32_t nMaterial = 0;
    int32_t nSecond = 0;
    GetSeasonMaterialForNode(m_pPropertyValues[eCardRecordLeavesType], this, eCardRecordLeavesType, m_aEdits,
                             &m_anAux[1], nMaterial, nSecond, false, nullptr);
    m_nMaterialId = nMaterial;

    // 3. The mesh.
    const CAssets::SMaterial* pMaterial = pModel != nullptr ? pModel->GetAssets().FindMaterial(m_nMaterialId) : nullptr;
    // A cut-out not yet saved (or undone back to empty) counts as none: the card shows meanwhile.
    if (pMaterial != nullptr)
        m_nMeshId = pMaterial->CutoutMeshID == 0 || pMaterial->CutoutMeshID == -1 ||
                            IsEmbeddedWithoutGeometry(pModel->GetAssets(), pMaterial->CutoutMeshID)
                        ? c_nMeshBuiltInCard
                        : pMaterial->CutoutMeshID;
    else
        m_nMeshId = c_nMeshUnknownMaterial;

    // 4. and 5.
    if (m_nMaterialId == c_nNoMaterial)
    {
        // Dropping the valid position is what skips the sizing, welding and skin steps below.
        SetState(c_uiStateValidPosition, false);
        EmptyLod0();
    }
    bool bDropped = false;
    bool bOther = false;
    m_fSeason = ComputeSeason(bDropped, bOther);
    // The season is computed even for a card without a material, so m_fSeason is up to date in
    // either case. A dropped card is then emptied in the same way as one without a material.
    if (bDropped)
    {
        SetState(c_uiStateValidPosition, false);
        EmptyLod0();
    }
    // 6.
    m_vecColor = OxaVec3(0.0f, 0.0f, 0.0f);

    if (TestState(c_uiStateValidPosition))
    {
        // 8. and 9.
        m_vecPivot = m_vecPos;
        m_fSize = GetEffectiveSizeScalar() * GetEffectiveFloat(eCardRecordLeavesSize);
        // The curve adds a share of the size according to the model's resolution: a size of 12 and
        // a curve value of 0.25 give 15. Without a curve the size stays, and without a model the
        // curve is read at 0.
        if (const OxaBezierSpline* pIncrease = GetRecordProfile(eCardRecordLeavesResolutionSizeIncreasePercent))
            m_fSize *= 1.0f + pIncrease->Evaluate(
                                  nullptr, std::clamp(pModel != nullptr ? pModel->m_fResolution : 0.0f, 0.0f, 1.0f));

        // 10. Flip.
        const int32_t nFlipEdit = GetEditValue(eCardRecordLeavesFlip);
        // Edit 1 forces the flip and edit 2 prevents it. Otherwise the property allows it and a
        // draw from the seed turns about half the cards; the same seed gives the same answer on
        // each recompute. The + 1 skips entry 0 of the table and stays within its end.
        const bool bFlip = nFlipEdit == 1 || (nFlipEdit != 2 && m_pPropertyValues[eCardRecordLeavesFlip].nValue != 0 &&
                                              RandomTable[(m_uiSeedId * 11u) % (RandomTableSize - 1) + 1] < 0.5f);
        m_uiLeafFlags = static_cast<uint8_t>(bFlip ? m_uiLeafFlags | c_uiCardFlipped : m_uiLeafFlags & ~c_uiCardFlipped);

        // 11.
        ApplyFinalAdjustments(m_matCardFrame, false, GetEffectiveFloat(eCardRecordFinalAdjustmentsUp),
                              GetEffectiveFloat(eCardRecordFinalAdjustmentsRight),
                              GetEffectiveFloat(eCardRecordFinalAdjustmentsOut), 0.0f);

        // 12. Weld: a ray from the tip back toward the pivot onto the parent's surface.
        const bool bLumberyard = pModel != nullptr && pModel->m_sWindConfig.Type == eWindTypeLumberyard;
        bool bTakeParentColour = true;
        CNode* pParent = GetParentNode();
        CNode* pSurface = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
        // Welding needs a parent surface to hit and does not apply to cards placed at the parent's
        // end. A ray that misses leaves the pivot where placement put it.
        if ((m_uiLeafFlags & c_uiCardWelded) != 0 && !TestState(c_uiStateEndPlacement) && pSurface != nullptr)
        {
            // The card stands along column 1 of its frame. A pivot at the origin, a column of (0,
            // 1, 0) and size 5 start the ray at (0, 5, 0), pointing down.
            const OxaVec3 vecTip = m_vecPivot + m_matCardFrame.GetColumn(1) * m_fSize;
            OxaVec3 vecDirection = m_vecPivot - vecTip;
            // At size 0 the tip lies on the pivot, and a vector of length zero cannot be
            // normalised.
            if (vecDirection.Length() != 0.0f)
                vecDirection.Normalize();
            SSkinVertex sHit;
            OxaMatrix3 matHit;
            if (pSurface->RayCastSurfacePoint(vecTip, vecDirection, sHit, matHit))
            {
                m_vecPivot = sHit.in_vPosition.GetXYZ();
                // The colour is packed with x in the lowest byte: 0x00FF8000 gives x 0, y 128 /
                // 255 or about 0.5, and z 1. The top byte is ignored.
                m_vecColor = OxaVec3(static_cast<float>(sHit.in_vColor & 0xFFu),
                                     static_cast<float>((sHit.in_vColor >> 8) & 0xFFu),
                                     static_cast<float>((sHit.in_vColor >> 16) & 0xFFu)) /
                             255.0f;
                m_uiLeafFlags |= c_uiCardWelded;
                // The colour at the hit point stands, except for Lumberyard, where the parent's
                // colour replaces it below.
                bTakeParentColour = bLumberyard;
            }
        }

        // 13. The parent's colour.
        if (bTakeParentColour && pParent != nullptr && pModel != nullptr &&
            (pModel->m_bComputeVertexColors || bLumberyard))
            m_vecColor = pParent->GetVertexColorAtAnchor(m_nAnchorIndex, TestState(c_uiStateEndPlacement), m_vecPos,
                                                         m_fAbsoluteStartPercent +
                                                             GetPlacementOffset(ePlacementEditPosition));

        // 14.
        m_vecPivot -= m_matCardFrame.GetColumn(1) * GetScaledSink();
    }

    // 15. The skin of level 0.
    if (TestState(c_uiStateValidPosition))
    {
        // Comes last because the pivot is final only after the weld and the sink.
        m_sLod0.SetEmpty(false);
        BuildCardSkin(m_nMeshId, m_sLod0.m_cFront, m_matCardFrame, 0.0f);
        UpdateCardBounds();
    }
    // 16.
    SetState(c_uiStateHasSkin, true);
}

float CCardNode::GetSeasonPosition(bool& bFallen, bool& bGone) const
{
    return ComputeSeason(bFallen, bGone);
}

// bDropped is only ever set to true and the second flag is not written, so callers must start both
// at false.
float CCardNode::ComputeSeason(bool& bDropped, bool& /*bOther*/) const
{
    const float s = GetEffectiveFloat(eCardRecordSeasonStartOffset) + GetLineageOffset();
    // The strongest "Season light" push, shared with the other leaf types.
    const float L = GetSeasonLightShift(*this, m_fAbsoluteStartPercent + GetPlacementOffset(ePlacementEditPosition));
    const CTreeModel* pModel = GetCardTreeModel();
    const float fModelSeason = pModel != nullptr ? pModel->m_sTimelineData.m_fSeason : 0.0f;
    // The model's season is stretched, shifted and then limited: time scale 1, season 0.5, offset
    // 0.1 and light push 0.05 give 0.65.
    const float fSeason = std::clamp(GetEffectiveFloat(eCardRecordSeasonTimeScale) * fModelSeason + s + L, 0.0f, 1.0f);
    // The comparison is strict and the season ends at 1, so a drop time of 1 or more keeps the
    // card all year.
    if (fSeason > GetEffectiveFloat(eCardRecordSeasonDropTime))
        bDropped = true;
    return fSeason;
}

// Without a mesh or with invalid extents, the default box is stored.
void CCardNode::UpdateCardBounds()
{
    OxaBox box;
    if (const SMeshInfo* pMesh = FindCardMesh(m_nMeshId); pMesh != nullptr && !pMesh->Lods.empty())
    {
        const SMeshLod& sLevel = pMesh->Lods[0];
        if (sLevel.Extents.IsValid() && !sLevel.Vertices.empty())
        {
            // The radius is the longer of the two extent corners, measured from the mesh origin.
            // Corners (-0.5, 0, 0) and (0.5, 1, 0) at size 10 give about 11.2. The frame plays no
            // part, so turning the card leaves the box unchanged.
            const float R = std::max(sLevel.Extents.m_vecMin.Length(), sLevel.Extents.m_vecMax.Length()) * m_fSize;
            const OxaVec3 vecHalf(R, R, R);
            box = OxaBox(m_vecPivot - vecHalf, m_vecPivot + vecHalf);
        }
    }
    // An unchanged box keeps the stored radius: the display object compares before it stores.
    SetBoundingBox(box);
}
