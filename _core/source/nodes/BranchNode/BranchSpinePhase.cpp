// The placement phase of a branch: whether it exists, its material, its place on the parent, the start roll,
// the start radius, the subdivision attachment or a spine of its own, and the spine builders in their order.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/SeasonMaterialLookup.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nBranchSpinePhaseNoMaterial = -9;
constexpr int32_t c_nBranchSpinePhaseSpineOnly = 3;
constexpr int32_t c_nBranchSpinePhaseRectangular = 1;
constexpr int32_t c_nBranchSpinePhaseFirstAttachMessage = 13; // codes 1 to 3 report 13 to 15

// The nodes on which a branch stands upright: its start roll turns about its own third axis.
bool BranchRollsAboutThirdAxis(const CNode& parent, const CNode& node)
{
    if (node.m_pHandDrawn != nullptr)
        return false;
    return parent.IsAreaType() || parent.IsHelperType() || parent.IsConversionToolsType() || parent.IsStitchType() ||
           (parent.IsBranchMeshType() && node.m_nAnchorIndex < 0);
}
} // namespace

void CBranchNode::EmptySkinRecords()
{
    FreeLodRecords();
    m_sSkin.Empty();
    if (m_pSubDAttachment != nullptr)
        m_pSubDAttachment->EmptyCounts();
}

float CBranchNode::GetSubDAttachmentAngle() const
{
    return ComputeStartAngle();
}

bool CBranchNode::ComputePlacement()
{
    using namespace BranchProperty;
    m_uPassFlags = static_cast<uint16_t>((m_uPassFlags & c_uPassFixedSpine) | c_uPassComputed);
    // Set again below for a subdivision skin; every later stage of this computation reads it.
    m_uBranchFlags &= static_cast<uint16_t>(~c_uBranchSubD);
    SetState(c_uiStateValidPosition, false);

    CGenerator* pGenerator = m_pGenerator;
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
    const bool bGrowthOn = pModel != nullptr && pModel->m_sTimelineData.m_bGrowth;
    if (bGrowthOn && m_pGrowth == nullptr)
        m_pGrowth = new SBranchGrowth();
    else if (!bGrowthOn && m_pGrowth != nullptr)
    {
        delete m_pGrowth;
        m_pGrowth = nullptr;
    }

    // A shell builds nothing of its own.
    if (GetEffectiveBool(eDecoratorEnabled))
        return false;

    CNode* pParent = GetParentNode();
    auto* pParentBranch = dynamic_cast<CBranchNode*>(pParent);
    const int nMaterialRecord =
        IsExtension() && pParent != nullptr && !pParent->IsStitchType() ? eMaterialsExtension : eMaterialsBranch;
    int32_t nMaterialId = 0;
    int32_t nSecond = -10;
    GetSeasonMaterialForNode(m_pPropertyValues[nMaterialRecord], this, nMaterialRecord, m_aEdits, nullptr, nMaterialId,
                             nSecond, false, nullptr);
    if (TestState(c_uiStateCulled | c_uiStateDeleted) || nMaterialId == c_nBranchSpinePhaseNoMaterial)
    {
        EmptySkinRecords();
        m_vecSpine.clear();
        return false;
    }
    m_nMaterialId = nMaterialId;
    m_fGrownFraction = 1.0f;
    if (pParentBranch != nullptr && pParentBranch->m_pSubDAttachment != nullptr &&
        pParentBranch->m_pSubDAttachment->HasFailed())
        return false;

    bool bWelding = false;
    const std::vector<SFrameVertex>* pExtensionSpine = nullptr;
    if (IsExtension())
    {
        CSkin* pSkin = nullptr;
        CSkin* pBlendSkin = nullptr;
        bool bMainSide = true;
        bool bBroken = false;
        if (pParent != nullptr)
            pParent->GetLodSkinRecords(m_nPlacementGroup, 0, pExtensionSpine, pSkin, pBlendSkin, bMainSide, bBroken,
                                       true);
        if (m_nPlacementGroup == -5)
            m_uPassFlags |= c_uPassSpecialExtension;
        // An extension of a spine that ends in a point keeps what it had.
        if (pExtensionSpine == nullptr || pExtensionSpine->empty() || !(pExtensionSpine->back().m_fRadius > 0.0f))
            return false;
        if (m_pGrowth != nullptr)
            m_pGrowth->m_matJoint = SpinePointFrame(pExtensionSpine->back());
    }
    else
    {
        bWelding = GetEffectiveBool(eSkinWeldingEnabled) && GetEffectiveFloat(eSkinWeldingAllow) > 0.5f;
        // Full resolution welds nothing: the comparison is exact on purpose.
        if (pModel != nullptr && pModel->m_fResolution == 1.0f)
            bWelding = false;
    }
    const bool bSpineOnly = GetEffectiveChoice(eSkinType) == c_nBranchSpinePhaseSpineOnly;
    if (bWelding && bSpineOnly && pParent != nullptr && pParent->IsBranchMeshType())
        bWelding = false;

    if (bWelding && m_pWeldPoint == nullptr)
        m_pWeldPoint = new SWeldPoint();
    // A welding branch hands its weld point to the parent's frame query, which locates it on its rings.
    if (!PlaceOnParent(bWelding ? m_pWeldPoint : nullptr) || !PassesKnockoutForces())
    {
        FreeLodRecords();
        SetBoundingBox(OxaBox());
        SetState(c_uiStateValidPosition, false);
        m_fSpineLength = 0.0f;
        return false;
    }

    const float fRoll = GetEffectiveFloat(eSpineStartRoll) * 90.0f;
    if (fRoll != 0.0f && pParent != nullptr)
    {
        if (BranchRollsAboutThirdAxis(*pParent, *this))
        {
            m_matFrame.RotateZ(fRoll);
            m_matAttachFrame.RotateZ(fRoll);
        }
        else
        {
            m_matFrame.RotateY(fRoll);
            m_matAttachFrame.RotateY(fRoll);
        }
    }
    if (m_pGrowth != nullptr)
    {
        m_pGrowth->m_fAttachment = std::clamp(m_fEffectiveStartPercent, 0.0f, 1.0f);
        m_pGrowth->m_fAngle = GetAngleWithEdit();
        m_pGrowth->m_vecStart = m_vecPos;
    }

    m_fStartRadius = ComputeStartRadius();
    if (pExtensionSpine != nullptr)
    {
        m_vecPos = pExtensionSpine->back().m_vecPosition;
        m_matFrame = SpinePointFrame(pExtensionSpine->back());
    }

    if (IsSubDSkin())
    {
        m_uBranchFlags |= c_uBranchSubD;
        bWelding = false;
        ReleaseParentSubDFaces();
        PrepareSubDAttachment();
        m_fSpineLength = m_fReportedLength = m_fLength = 0.0f;
        if (!TestState(c_uiStateDeleted))
        {
            const float fAngle = GetSubDAttachmentAngle();
            float fUpper = GetEffectiveFloat(eSkinSubDUpperSpread) * 0.5f;
            float fLower = GetEffectiveFloat(eSkinSubDLowerSpread) * 0.5f;
            // The side the branch leans toward gets a wider patch, up to five times at a flat angle.
            const float fFactor = std::fabs(fAngle - 90.0f) / 90.0f * 4.0f + 1.0f;
            if (fAngle < 90.0f)
                fLower *= fFactor;
            else if (fAngle > 90.0f)
                fUpper *= fFactor;
            m_pSubDAttachment->m_vecStart = m_vecPos;
            m_pSubDAttachment->m_fUpperSpread = fUpper;
            m_pSubDAttachment->m_fLowerSpread = fLower;
            if (pParent != nullptr && pParent->IsSubDSkin() && !IsExtension())
            {
                // 0: attached at the snapped start; 1 to 3: failed with a message; 4: failed silently.
                float fRoll = 0.0f;
                const int nCode = AttachToSubDParent(
                    fRoll, fUpper, fLower, GetEffectiveChoice(eSkinType) == c_nBranchSpinePhaseRectangular);
                if (nCode == 0)
                {
                    // The spine grows from the start snapped onto the parent's cage.
                    m_pSubDAttachment->m_vecStart = m_vecPos;
                    SetState(c_uiStateValidPosition, true);
                }
                else
                {
                    // Without a patch of its parent's cage the branch has nothing to stand on: no place, no
                    // spine, and no skin left from an earlier computation.
                    m_pSubDAttachment->m_bFailed = 1;
                    SetState(c_uiStateValidPosition, false);
                    m_vecSpine.clear();
                    EmptySkinRecords();
                    if (nCode >= 1 && nCode <= 3)
                        ReportBranchMessage(c_nBranchSpinePhaseFirstAttachMessage + nCode - 1);
                }
            }
            else
                SetState(c_uiStateValidPosition, true);
        }
    }
    else
        m_fSpineLength = m_fReportedLength = m_fLength = 0.0f;
    // The weld ring is in use from here on; a weld that fails clears it again.
    if (bWelding)
    {
        m_uPassFlags |= c_uPassWelding;
        m_uBranchFlags |= c_uBranchWeldRing;
    }
    else
        m_uBranchFlags &= static_cast<uint16_t>(~c_uBranchWeldRing);

    if (TestState(c_uiStateValidPosition))
    {
        if (m_pHandDrawn != nullptr)
        {
            ComputeHandDrawnSpine(pParent != nullptr && pParent->IsBranchMeshType());
            // Without a weld the skin starts at the first spine point (the drawn spine left the index at 0).
            if (bWelding && TestState(c_uiStateValidPosition))
                ComputeHandDrawnWeldRing();
            // A failed weld stores an empty ring, so the growth pass never rewelds a stale one.
            if (m_pGrowth != nullptr && bWelding)
                StoreWeldRingForGrowth();
        }
        else
        {
            WeldStart();
            if (bWelding && (m_uBranchFlags & c_uBranchSubD) == 0)
                ComputeWeldRing(pParent != nullptr && pParent->GetChildObjectCount() > 15);
            if (bWelding && !TestState(c_uiStateValidPosition) && bSpineOnly)
            {
                // A spine without a skin needs no weld ring to stand on its parent.
                bWelding = false;
                m_uPassFlags &= static_cast<uint16_t>(~c_uPassWelding);
                SetState(c_uiStateValidPosition, true);
            }
            if (m_pGrowth != nullptr && bWelding)
                StoreWeldRingForGrowth();
            ComputeSpine();
        }
    }
    if (TestState(c_uiStateValidPosition))
        ComputeShapeControl();
    else if (UsesSubDAttachment())
        ReleaseParentSubDFaces();
    if (TestState(c_uiStateValidPosition))
        ApplyFreehandBends();
    Droop();
    // Every pass above may move points: the arc lengths and normalised positions are measured once they stand,
    // for the queries that read distances along the spine (a mesh bent along the branch, its anchors).
    AssignSpineDistances(m_vecSpine);

    OxaBox box;
    for (const SFrameVertex& sPoint : m_vecSpine)
        box.ExpandToInclude(sPoint.m_vecPosition);
    if (TestState(c_uiStateValidPosition))
        box.ExpandToInclude(m_vecPos);
    SetBoundingBox(box);
    return TestState(c_uiStateValidPosition);
}
