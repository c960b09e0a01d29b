// Spine construction of a procedural branch: its length and start frame, the tests that remove it before it
// grows, and the growth loop that bends the spine point by point under the shape settings and the forces.
#include "nodes/BranchNode/BranchNode.h"

#include "assets/Assets.h"
#include "forces/ForceObject.h"
#include "forces/ObstructionContext.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/GrowthCollision.h"
#include "nodes/BranchNode/ObstructionSceneOwner.h"
#include "nodes/BranchNode/OctaveOffsets.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/Skin.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nSpineMessageParentTooShort = 17;
constexpr int32_t c_nSpineMessageZeroLength = 18;
constexpr int32_t c_nSpineMessageKillRatio = 19;
constexpr int32_t c_nSpineMessageGroundOnExtension = 20;
constexpr int32_t c_nSpineMessageLateNoiseOff = 21;
constexpr int32_t c_nSpineMessageNoParentSpine = 32;
constexpr int32_t c_nSpineMessageCrawlError = 39;
constexpr int32_t c_nSpineMessageStrongForces = 47;
constexpr int c_nSpineSkinTypeSpineOnly = 3;
constexpr int c_nSpineForceJitterBase = 445;
constexpr float c_fSpineDegToRad = 0.017453292519943295f;

const OxaVec3 c_vecSpineUp(0.0f, 0.0f, 1.0f);

int SpineWindType(const CTreeModel* pModel)
{
    return pModel != nullptr ? pModel->m_sWindConfig.Type : 9;
}

// The frame's first two axes turned half a turn about the third.
void SpineHalfTurn(OxaMatrix3& matFrame)
{
    for (int i = 0; i < 6; ++i)
        matFrame.m[i] = -matFrame.m[i];
}

// Which of the two rolls about the growth axis brings the first axis nearer up (the first on a tie).
float SpineAlignmentRoll(const OxaMatrix3& matFrame, float fRoll)
{
    OxaMatrix3 matPlus = matFrame;
    matPlus.RotateZ(fRoll);
    OxaMatrix3 matMinus = matFrame;
    matMinus.RotateZ(-fRoll);
    return Dot(matPlus.GetColumn(0), c_vecSpineUp) >= Dot(matMinus.GetColumn(0), c_vecSpineUp) ? fRoll : -fRoll;
}

// The value of a curve at an unbounded x: whole periods add the curve's rise from 0 to 1.
float SpineRepeatingCurve(const CBranchNode& node, int nRecord, float x)
{
    const float fWhole = std::floor(x);
    const float fRise = node.EvaluatePropertyCurve(nRecord, 1.0f) - node.EvaluatePropertyCurve(nRecord, 0.0f);
    return fWhole * fRise + node.EvaluatePropertyCurve(nRecord, x - fWhole);
}

// The frame of the parent's last ring in the list that an extension continues, and the roll, in half turns,
// that turns that frame's first axis onto the direction from the ring's centre to its first vertex (0 when the
// ring names no vertex). False, with the frame untouched, when the list or its skin is empty.
bool SpineExtensionRingRoll(CNode& parent, int nList, OxaMatrix3& matFrame, float& fOmega)
{
    const std::vector<SFrameVertex>* pRings = nullptr;
    CSkin* pSkin = nullptr;
    CSkin* pBlendSkin = nullptr;
    bool bMainSide = true;
    bool bBroken = false;
    parent.GetLodSkinRecords(nList, 0, pRings, pSkin, pBlendSkin, bMainSide, bBroken, true);
    if (pRings == nullptr || pRings->empty() || pSkin == nullptr || pSkin->m_uiNumVertices == 0 ||
        pSkin->m_pVertices == nullptr)
        return false;
    const SFrameVertex& sRing = pRings->back();
    matFrame = SpinePointFrame(sRing);
    fOmega = 0.0f;
    if (sRing.m_nFirstVertex < 0 || static_cast<uint32_t>(sRing.m_nFirstVertex) >= pSkin->m_uiNumVertices)
        return true;
    const OxaVec4& vecStored = pSkin->m_pVertices[sRing.m_nFirstVertex].in_vPosition;
    OxaVec3 vecVertex(vecStored.x, vecStored.y, vecStored.z);
    if ((pSkin->m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0)
        vecVertex += pSkin->m_vecAnchor;
    const OxaVec3 vecToVertex = vecVertex - sRing.m_vecPosition;
    if (!(vecToVertex.Length() > 0.0f))
        return true;
    const float fAngle = AngleBetweenDegrees(matFrame.GetColumn(0), vecToVertex);
    fOmega = (Dot(vecToVertex, matFrame.GetColumn(1)) < 0.0f ? -fAngle : fAngle) / 180.0f;
    return true;
}

float SpineFraction(float x)
{
    return x - std::floor(x);
}

// The interior prune: a branch whose ancestors' siblings crowd around it on the side it grows toward is
// pruned. Each level up compares the mean of the siblings' points at the level's start fraction with the
// branch's start and its placement direction.
bool SpineInteriorPruned(const CBranchNode& node, float fPrune, const OxaVec3& vecPlacement)
{
    // A welded branch starts inside its parent: its reference is the weld centre drawn back by its radius.
    OxaVec3 o = node.m_vecPos;
    if ((node.m_uBranchFlags & CBranchNode::c_uBranchWeldRing) != 0 && node.m_pWeldRing != nullptr)
        o = node.m_pWeldRing->m_vecCentre - vecPlacement * node.m_fStartRadius;
    const CNode* pBelow = &node;
    CNode* pLevel = node.GetParentNode();
    for (int k = 1; pLevel != nullptr; ++k)
    {
        CNode* pGrand = pLevel->GetParentNode();
        if (pGrand == nullptr)
            return false;
        const float fTau = k <= 2 ? pBelow->GetClampedStartPercent() : pBelow->m_fAbsoluteStartPercent;
        OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
        int nPoints = 0;
        for (size_t c = 0; c < pGrand->GetChildObjectCount(); ++c)
        {
            CNode* pSibling = pGrand->GetChildNode(c);
            if (pSibling == nullptr || pSibling->GetGenerator() != pLevel->GetGenerator())
                continue;
            OxaVec3 vecPoint;
            OxaMatrix3 matFrame, matAttach;
            float fDistance = 0.0f;
            float fRadius = 0.0f;
            if (pSibling->EvaluateFrame(-1, vecPoint, matFrame, matAttach, fDistance, fTau, 0.0f, fRadius, nullptr, 0,
                                        nullptr, 0))
            {
                vecSum += vecPoint;
                ++nPoints;
            }
        }
        if (nPoints < 2)
            return false;
        const OxaVec3 v = vecSum * (1.0f / static_cast<float>(nPoints)) - o;
        const float fGrandLength = pGrand->GetLength();
        const float e = fGrandLength > 0.0f ? v.Length() / fGrandLength : 1.0f;
        const float h = (1.0f - Dot(v.Normalized(), vecPlacement)) * 0.5f;
        if (fPrune > std::sqrt(e) * h)
            return true;
        pBelow = pLevel;
        pLevel = pGrand;
    }
    return false;
}
} // namespace

float CBranchNode::ComputeSpineStart(OxaMatrix3& matStart, float& fRoll)
{
    using namespace BranchProperty;
    fRoll = 0.0f;
    if (GetEffectiveBool(eSpineLengthStopShapeControl))
        SetState(c_uiStateMarkedByAncestor, false);
    const bool bExtension = IsExtension();
    CNode* pParent = GetParentNode();
    const float r = m_fStartRadius;

    // The share of the parent's length is measured in the parent's own size.
    float fOfParent = 0.0f;
    if (pParent != nullptr)
    {
        const float fParentScale = pParent->GetEffectiveSizeScalar();
        if (fParentScale != 0.0f)
            fOfParent = std::max(0.0f, pParent->GetLength() * std::fabs(GetEffectiveFloat(eSpineLengthPercentOfParent))) /
                        fParentScale;
    }
    float L = GetEffectiveSizeScalar() * (r * GetEffectiveFloat(eSpineLengthPercentOfRadius) + fOfParent +
                                          std::fabs(GetEffectiveFloat(eSpineLengthAbsolute)));
    const float fMin = GetEffectiveFloat(eSpineLengthClampMin);
    if (fMin > 0.0f)
        L = std::max(L, fMin);
    const float fMax = GetEffectiveFloat(eSpineLengthClampMax);
    if (fMax > 0.0f)
        L = std::min(L, fMax);
    if (GetEffectiveBool(eSpineLengthMatchOneVTile))
    {
        STexCoordSettings sSettings;
        GetTexCoordSettings(sSettings);
        // The material's aspect is the one the texture coordinates keep, so that one tile spans the length.
        CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
        const float fAspect =
            pModel != nullptr ? pModel->GetAssets().GetMaterialAspectRatio(m_nMaterialId, -10) : 1.0f;
        const float fAspectScale = fAspect * std::fabs(sSettings.m_fVScaleSigned);
        const float fCircumference = 2.0f * static_cast<float>(M_PI) * r;
        L = fAspectScale != 0.0f ? fCircumference / fAspectScale : fCircumference;
        if (bExtension && pParent != nullptr)
            L = std::max(0.0f, L - pParent->GetSkinLength());
    }

    matStart = m_matFrame;
    if (pParent != nullptr && m_pHandDrawn == nullptr &&
        (pParent->IsHelperType() || pParent->IsConversionToolsType() || pParent->IsAreaType() ||
         pParent->IsStitchType() || (pParent->IsBranchMeshType() && m_nAnchorIndex < 0)))
    {
        // Those parents hand over a frame lying in their surface: the growth axis stands up out of it.
        const OxaVec3 vecY = matStart.GetColumn(1);
        const OxaVec3 vecZ = matStart.GetColumn(2);
        matStart = OxaMatrix3::FromColumns(matStart.GetColumn(0), vecZ, vecY * -1.0f);
    }
    matStart.RotateX(-ComputeStartAngle());

    m_uBranchFlags &= static_cast<uint16_t>(~c_uBranchStartFlipped);
    if (!bExtension && GetEffectiveBool(eSpineUnify))
    {
        const float fBeta = GetAngleWithEdit() * 360.0f * c_fSpineDegToRad;
        const OxaVec3 vecSide = m_matFrame.GetColumn(0) * std::sin(fBeta) + m_matFrame.GetColumn(1) * std::cos(fBeta);
        if (Dot(matStart.GetColumn(2), vecSide) < 0.0f)
        {
            SpineHalfTurn(matStart);
            m_uBranchFlags |= c_uBranchStartFlipped;
        }
    }
    if (pParent == nullptr || !pParent->HasStitchData())
        SpineHalfTurn(matStart);

    const float fSign = (m_uBranchFlags & c_uBranchStartFlipped) != 0 ? -1.0f : 1.0f;
    const float fAlignment = bExtension ? 0.0f : GetEffectiveFloat(eSpineAlignment);
    if (fAlignment != 0.0f && AngleBetweenDegrees(matStart.GetColumn(0), c_vecSpineUp) > 0.001f)
    {
        const OxaVec3 vecZ = matStart.GetColumn(2);
        const OxaVec3 vecUpFlat = c_vecSpineUp - vecZ * Dot(vecZ, c_vecSpineUp);
        const float fQ = AngleBetweenDegrees(matStart.GetColumn(0), vecUpFlat);
        const float fKept = SpineAlignmentRoll(matStart, fSign * fAlignment * fQ);
        matStart.RotateZ(fKept);
        fRoll += fKept;
    }
    float fOmega = GetEffectiveFloat(eSpineRoll);
    if (bExtension && pParent != nullptr && !pParent->GetExtensionShapeStyle())
    {
        // An extension carries on the parent's last ring: its frame, and the roll that lines the first axis up
        // with the ring's first vertex so that the skins join without a twist.
        fOmega = 0.0f;
        if (SpineExtensionRingRoll(*pParent, m_nPlacementGroup, matStart, fOmega) && m_pGrowth != nullptr)
            m_pGrowth->m_fTurnAngle = fOmega;
    }
    if (fOmega != 0.0f)
    {
        matStart.RotateZ(fOmega * 180.0f * fSign);
        fRoll += fOmega * 180.0f * fSign;
    }

    if (TestState(c_uiStateMarkedByAncestor))
    {
        // The nearest ancestor that shapes its descendants decides the length.
        int nLevel = 0;
        CNode* pOwner = pParent;
        while (pOwner != nullptr && !pOwner->TestState(c_uiStateMarksDescendants))
        {
            pOwner = pOwner->GetParentNode();
            ++nLevel;
        }
        if (pOwner != nullptr && pOwner->IsBranchType())
            L = static_cast<CBranchNode*>(pOwner)->GetShapeControlDistance(
                m_vecPos, m_vecPos, matStart.GetColumn(2), nLevel, GetEffectiveFloat(eSpineLengthShapeScale));
        if (bExtension && L <= 0.0f)
        {
            L = 2.0f * r;
            m_uBranchFlags |= c_uBranchNoRadiusProfile;
        }
        if (L <= 0.0f)
            L = -1.0f;
    }
    if (bExtension)
        L *= GetEffectiveFloat(eExtensionSpineLengthScale);
    return L;
}

void CBranchNode::ComputeSpine()
{
    using namespace BranchProperty;
    m_uBranchFlags |= c_uBranchSpineStarted;
    m_vecSpine.clear();
    m_fStopFraction = -1.0f;
    if (TestState(c_uiStateCulledByGeneration))
        return;
    const int n = std::max(GetEffectiveInt(eSegmentsAccuracy), 2);
    CNode* pParent = GetParentNode();
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const int nWindType = SpineWindType(pModel);
    const bool bExtension = IsExtension();
    SGrowthCollisionState sCollision;
    if (pModel != nullptr && pModel->m_uSpineDebug != 0)
    {
        sCollision.m_bUnderDebug = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
        if (pModel->m_pSpineDebugNode == this)
            sCollision.m_nDebugPoint = pModel->m_nSpineDebugPoint;
    }
    auto fnRemove = [this](bool bEmptySkin) {
        SetState(c_uiStateValidPosition, false);
        if (bEmptySkin)
            EmptySkinRecords();
        m_vecSpine.clear();
        m_fSpineLength = m_fReportedLength = 0.0f;
    };

    if (GetEffectiveChoice(eSpineStyle) == 1 && GetEffectiveBool(eDroopEnabled))
    {
        const CBranchNode* pParentBranch =
            pParent != nullptr && pParent->IsBranchType() ? static_cast<const CBranchNode*>(pParent) : nullptr;
        if (pParentBranch == nullptr || pParentBranch->m_vecSpine.size() < 2)
        {
            ReportBranchMessage(c_nSpineMessageNoParentSpine);
            return;
        }
        const std::vector<SFrameVertex>& vecParent = pParentBranch->m_vecSpine;
        const float a = std::clamp(GetEffectiveFloat(eSpineMatchParentStart), 0.0f, 1.0f);
        const float b = std::clamp(GetEffectiveFloat(eSpineMatchParentEnd), 0.0f, 1.0f);
        const float fLo = std::min(a, b);
        const float fHi = std::max(a, b) + 0.001f;
        const int m = static_cast<int>(vecParent.size());
        m_vecSpine.resize(static_cast<size_t>(n));
        m_fSpineLength = 0.0f;
        for (int j = 0; j < n; ++j)
        {
            const float u = std::clamp(static_cast<float>(j) / static_cast<float>(n - 1) * (fHi - fLo) + fLo, 0.0f, 1.0f);
            const int k = std::min(static_cast<int>(u * static_cast<float>(m - 1)), m - 1);
            const float f = std::clamp((u - static_cast<float>(k) / static_cast<float>(m - 1)) * static_cast<float>(m - 1),
                                       0.0f, 1.0f);
            InterpolateFrameVertex(vecParent[static_cast<size_t>(k)], vecParent[static_cast<size_t>(std::min(m - 1, k + 1))],
                                   nWindType, f, m_vecSpine[static_cast<size_t>(j)]);
            if (j >= 1)
                m_fSpineLength += (m_vecSpine[static_cast<size_t>(j)].m_vecPosition -
                                   m_vecSpine[static_cast<size_t>(j - 1)].m_vecPosition)
                                      .Length();
        }
        return;
    }

    if (!bExtension && pParent != nullptr && !pParent->IsAreaType() && !pParent->IsBranchMeshType() &&
        !pParent->IsSubDCageSource() && pParent->GetLength() < 3.0f * m_fStartRadius)
    {
        ReportBranchMessage(c_nSpineMessageParentTooShort);
        SetState(c_uiStateValidPosition, false);
        EmptySkinRecords();
        return;
    }

    OxaMatrix3 matStart;
    float fStartRoll = 0.0f;
    float L = ComputeSpineStart(matStart, fStartRoll);
    const float r = m_fStartRadius;
    if (m_pEditData != nullptr && (m_pEditData->nTrimStyle == 2 || m_pEditData->nTrimStyle == 4))
        L *= m_pEditData->m_fLengthScale;
    m_fSpineLength = m_fReportedLength = L;
    if (L <= 0.0f)
    {
        if (bExtension)
            ReportBranchMessage(c_nSpineMessageZeroLength);
        fnRemove(true);
        return;
    }
    const float fKillRatio = GetEffectiveFloat(eSkinRadiusLengthKillRatio);
    if (fKillRatio > 0.0f && GetEffectiveChoice(eSkinType) != c_nSpineSkinTypeSpineOnly &&
        (r <= 0.0f || L / r > fKillRatio))
    {
        ReportBranchMessage(c_nSpineMessageKillRatio);
        fnRemove(true);
        return;
    }
    const float fCompensation = 2.0f * r * GetEffectiveFloat(eSkinRadiusLengthCompensation);
    m_fLengthCompensation =
        fCompensation > 0.0f ? 1.0f - std::clamp((L - fCompensation) / (5.0f * fCompensation), 0.0f, 1.0f) : 0.0f;

    const OxaVec3 vecPlacement = m_matFrame.GetColumn(2);
    if (!bExtension && ((GetEffectiveFloat(eSpinePruneInterior) > 0.0f &&
                          SpineInteriorPruned(*this, GetEffectiveFloat(eSpinePruneInterior), vecPlacement)) || GetEffectiveFloat(eSpinePruneUp) > (1.0f - vecPlacement.z) * 0.5f ||
                        GetEffectiveFloat(eSpinePruneDown) > (1.0f + vecPlacement.z) * 0.5f ||
                        GetEffectiveFloat(eSpinePruneGeneral) > 0.5f))
    {
        fnRemove(false);
        return;
    }

    // Preparation of the growth loop.
    const float fInfluence = GetEffectiveFloat(eSegmentsInfluence);
    const float fEarly = GetEffectiveFloat(eSpineEarlyAmount) * 10.0f * fInfluence;
    const float fEarlyTurbulence = GetEffectiveFloat(eSpineEarlyTurbulence);
    const float fEarlyThreshold = GetEffectiveFloat(eSpineEarlyThreshold) * 45.0f;
    float afEarlyA[c_nOctaveOffsetCount];
    float afEarlyB[c_nOctaveOffsetCount];
    unsigned uiCursor = RandomTableStart(static_cast<unsigned>(GetEffectiveInt(eSpineNoiseSeed)));
    FillOctaveOffsets(afEarlyA, uiCursor);
    FillOctaveOffsets(afEarlyB, uiCursor);

    float fPath = GetEffectiveFloat(eSpinePathAmount) * 180.0f * fInfluence;
    float fPathTwist = 0.0f;
    float fPathOffset = 0.0f;
    float fPathLength = 0.0f;
    if (fPath != 0.0f)
    {
        fPathLength = GetEffectiveFloat(eSpinePathLength);
        fPathOffset = GetEffectiveFloat(eSpinePathOffset);
        fPathTwist = GetEffectiveFloat(eSpinePathTwist) * 180.0f;
        if (fPathLength <= 0.0f)
            fPath = fPathTwist = fPathOffset = fPathLength = 0.0f;
        else
        {
            fPathTwist *= fPathLength / L;
            fPath *= fPathLength / L;
        }
    }
    const float fAncestor = GetEffectiveFloat(eSpineAncestor) * fInfluence;
    float fGravity = GetEffectiveFloat(eSpineGravity);
    const float fSeasonGravity = GetEffectiveFloat(eSeasonGravity);
    if (fSeasonGravity != 0.0f)
        fGravity += fSeasonGravity * EvaluatePropertyCurve(eSeasonGravity, ComputeSeasonPosition(0));
    fGravity *= fInfluence;
    float fSpread = bExtension ? GetEffectiveFloat(eExtensionSpineSpread) * fInfluence : 0.0f;
    OxaVec3 vecSpreadAxis(0.0f, 0.0f, 0.0f);
    if (fSpread > 0.0f)
    {
        OxaMatrix3 matSpread = m_matFrame;
        matSpread.RotateZ(m_fAngleStartPercent * 360.0f);
        vecSpreadAxis = matSpread.GetColumn(0).Normalized();
    }
    else
        fSpread = 0.0f;

    // The scene owner releases the obstruction scene on every way out of construction.
    sCollision.m_nKeepAction = GetEffectiveChoice(eObstructionKeepAction);
    SObstructionContext sObstruction;
    SObstructionSceneOwner sceneOwner(sObstruction);
    bool bNotReady = false;
    CForceObject* pFirstObstruction = SetupObstructionScene(sObstruction, false, bNotReady);
    if (bNotReady)
    {
        ResetGeometry();
        return;
    }
    const float fTwistRate = GetEffectiveFloat(eSpineTwist) * 0.1f * fInfluence;
    float fChain = 0.0f;
    if (bExtension && pParent != nullptr && !pParent->GetExtensionShapeStyle() && !pParent->IsStitchType())
        for (CNode* pAncestor = pParent; pAncestor != nullptr && !pAncestor->IsAreaType();
             pAncestor = pAncestor->GetParentNode())
            fChain += pAncestor->GetLength();
    if (m_pGrowth != nullptr)
    {
        m_pGrowth->m_matStart = matStart;
        m_pGrowth->m_matAxis = m_matFrame;
        m_pGrowth->m_matGrown = OxaMatrix3();
        // The growth pass turns the third axis of the branch's new placement frame (a scene direction) by this
        // rotation to find where the branch now starts, so the rotation is kept in scene space: from the
        // placement frame's third axis onto the start direction. Kept in the placement frame's own coordinates it
        // would send every branch the same way, whatever its angle around the parent.
        const OxaVec3 vecUp = m_matFrame.GetColumn(2);
        const OxaVec3 vecStart = matStart.GetColumn(2);
        const float fTurn = AngleBetweenDegrees(vecUp, vecStart);
        const OxaVec3 vecTurnAxis = Cross(vecUp, vecStart);
        if (fTurn > 0.001f && vecTurnAxis.Length() > 0.0f)
            m_pGrowth->m_matGrown.RotateAboutAxis(vecTurnAxis.Normalized(), fTurn);
    }
    const float fCurlUp = GetEffectiveFloat(eSpineCurlUp) * 10.0f;
    const float fCurlRight = GetEffectiveFloat(eSpineCurlRight) * 10.0f;
    const float fCurlOut = GetEffectiveFloat(eSpineCurlOut) * 10.0f;
    const OxaVec3 vecCurlRight = m_matFrame.GetColumn(0).Normalized();
    const OxaVec3 vecCurlOut = m_matFrame.GetColumn(1).Normalized();
    const OxaVec3 vecCurlUp = vecPlacement.Normalized();
    float fZigzagFraction = 0.0f;
    const float fZigzagAngle = GetEffectiveFloat(eSpineZigzagIntensity) * 45.0f;
    fZigzagFraction =
        (4.0f * r * GetEffectiveFloat(eSpineZigzagRelative) + GetEffectiveFloat(eSpineZigzagAbsolute)) / L;
    const bool bZigzag = fZigzagAngle > 0.0f && fZigzagFraction > 0.0f;
    float fNextSwitch = -1.0f;
    int nSwitches = 0;

    m_vecSpine.resize(static_cast<size_t>(n));
    const size_t nForces = m_aForces.size();
    const int nForceIterations = pModel != nullptr ? pModel->m_sTimelineData.m_nForceIterations : 1;
    const bool bPruneGround = GetEffectiveBool(eSpinePruneGround);
    bool bGround = false;
    bool bGroundReported = false;
    int& nStrongForces = sCollision.m_nStrongForces;
    int& nEvaluations = sCollision.m_nEvaluations;
    // The force marks of the debug point wait for the spine to be built.
    std::vector<SForceDebugMark> vecFollowMarks;
    const float s = L / static_cast<float>(n - 1);
    OxaVec3 p = m_vecPos;
    if (UsesSubDAttachment())
        p = m_pSubDAttachment->m_vecStart;
    OxaMatrix3 F = matStart;
    float fCarry = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        SFrameVertex& sPoint = m_vecSpine[static_cast<size_t>(i)];
        sPoint.m_vecPosition = p;
        if (bPruneGround && p.z <= 0.0f)
        {
            if (!bExtension)
                bGround = true;
            else if (!bGroundReported)
            {
                ReportBranchMessage(c_nSpineMessageGroundOnExtension);
                bGroundReported = true;
            }
        }
        const float fTwist = (static_cast<float>(i) * s + fChain) * fTwistRate;
        if (fTwist != 0.0f)
            F.RotateZ(fTwist);
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);

        if (nForces > 0 && !sCollision.m_bPruned)
        {
            const OxaVec3 d = F.GetColumn(2);
            OxaVec3 D = d;
            const int nPasses = nForceIterations < 2 ? 1 : nForceIterations;
            OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
            for (int k = 0; k < nPasses; ++k)
            {
                OxaMatrix3 matPass = F;
                if (nPasses > 1)
                {
                    unsigned uiIndex = (c_nSpineForceJitterBase + 2u * static_cast<unsigned>(k)) % RandomTableSize;
                    matPass.RotateX(50.0f * RandomTable[uiIndex] - 25.0f);
                    uiIndex = RandomTableNext(uiIndex);
                    matPass.RotateY(50.0f * RandomTable[uiIndex] - 25.0f);
                }
                OxaVec3 vecPull = d;
                for (size_t j = 0; j < nForces; ++j)
                {
                    const SNodeForce& sEntry = m_aForces[j];
                    if (sEntry.pForce == nullptr || !IsForceActiveOnNode(sEntry, *this))
                        continue;
                    const float fStrength = EvaluateNodeCurveValue(sEntry, *this, t, -1.0f);
                    if (k == 0)
                    {
                        nStrongForces += fStrength > 3.0f ? 1 : 0;
                        ++nEvaluations;
                    }
                    const float fBounce = nPasses == 1 && sEntry.pForce->GetKind() == CForceObject::eForceGeometry
                                              ? sObstruction.m_fCurrentBounce
                                              : 0.0f;
                    OxaVec3 vecForce(0.0f, 0.0f, 0.0f);
                    const float fUsed = fStrength * fInfluence - fBounce;
                    EvaluateForces(sEntry.pForce, false, 2, m_vecPos, matPass, p, fUsed, matPass, d, d, vecForce,
                                   FindForceBehavior(m_pGenerator, j, sEntry.pForce));
                    vecPull += vecForce;
                    if (nPasses == 1 && i == sCollision.m_nDebugPoint)
                    {
                        vecFollowMarks.emplace_back();
                        FillGrowthDebugMark(vecFollowMarks.back(), eGrowthMarkForce, OxaVec3(0.0f, 0.0f, 0.0f),
                                            vecForce * (20.0f * m_fStartRadius),
                                            FormatForceDebugText(sEntry.pForce->GetName(), fUsed));
                    }
                }
                vecSum += vecPull;
            }
            D = nPasses > 1 ? vecSum * (1.0f / static_cast<float>(nPasses)) : vecSum;
            if (D.Length() > 0.0f)
                TurnFrameToward(F, D.Normalized());
            if (sObstruction.m_fCurrentBounce > 0.0f)
                sObstruction.m_fCurrentBounce = std::max(0.0f, sObstruction.m_fCurrentBounce - sObstruction.m_fRecoveryStep);
        }
        SetSpinePointFrame(sPoint, F);
        const OxaVec3 vecCurrent = F.GetColumn(2);

        if (fSpread > 0.0f)
            RotateFrameAboutAxis(F, vecSpreadAxis,
                                 (1.0f - t) * EvaluatePropertyCurve(eExtensionSpineSpread, t) * fSpread);
        if (fPath != 0.0f && i >= 2)
        {
            float afX[3];
            for (int k = 0; k < 3; ++k)
                afX[k] = (static_cast<float>(i - k) / static_cast<float>(n - 1) * L + fPathOffset) / fPathLength;
            const float fBend = (SpineRepeatingCurve(*this, eSpinePathAmount, afX[0]) -
                                 2.0f * SpineRepeatingCurve(*this, eSpinePathAmount, afX[1]) +
                                 SpineRepeatingCurve(*this, eSpinePathAmount, afX[2])) *
                                fPath;
            F.RotateY(fBend);
            if (fPathTwist != 0.0f)
                F.RotateX((SpineRepeatingCurve(*this, eSpinePathTwist, afX[0]) -
                           2.0f * SpineRepeatingCurve(*this, eSpinePathTwist, afX[1]) +
                           SpineRepeatingCurve(*this, eSpinePathTwist, afX[2])) *
                          fPathTwist);
        }
        {
            const float X = SpineFraction(fEarlyTurbulence * t);
            const float fCurve = EvaluatePropertyCurve(eSpineEarlyAmount, t);
            const float fNu1 = fCarry + SumOctaveOffsets(afEarlyA, X) * fEarly * fCurve;
            const float fNu2 = SumOctaveOffsets(afEarlyB, X) * fEarly * fCurve;
            if (fEarlyThreshold < std::fabs(fNu1) + std::fabs(fNu2))
            {
                F.RotateY(fNu1);
                F.RotateX(fNu2);
                fCarry = 0.0f;
            }
            else
                fCarry = fNu1;
        }
        if (fAncestor != 0.0f)
        {
            const OxaVec3 vecZ = F.GetColumn(2);
            const float fAngle = AngleBetweenDegrees(vecZ, vecPlacement);
            const OxaVec3 vecAxis = Cross(vecZ, vecPlacement);
            if (fAngle > 0.0001f && vecAxis.Length() > 0.0f)
                RotateFrameAboutAxis(F, vecAxis.Normalized(),
                                     fAngle * fAncestor * EvaluatePropertyCurve(eSpineAncestor, t));
        }
        if (bZigzag && t > fNextSwitch)
        {
            const float v = EvaluatePropertyCurve(eSpineZigzagIntensity, t) * fZigzagAngle;
            const float fAngle = nSwitches == 0 ? v * 0.5f : ((nSwitches % 2) == 1 ? -v : v);
            F.RotateY(fAngle);
            fNextSwitch = EvaluatePropertyCurve(eSpineZigzagAbsolute, t) * fZigzagFraction + t;
            ++nSwitches;
        }
        if (fCurlUp != 0.0f)
            RotateFrameAboutAxis(F, vecCurlUp, EvaluatePropertyCurve(eSpineCurlUp, t) * fCurlUp);
        if (fCurlRight != 0.0f)
            RotateFrameAboutAxis(F, vecCurlRight, EvaluatePropertyCurve(eSpineCurlRight, t) * fCurlRight);
        if (fCurlOut != 0.0f)
            RotateFrameAboutAxis(F, vecCurlOut, EvaluatePropertyCurve(eSpineCurlOut, t) * fCurlOut);
        if (fGravity != 0.0f)
            TurnFrameToward(F, (F.GetColumn(2) - c_vecSpineUp * (fGravity * EvaluatePropertyCurve(eSpineGravity, t)))
                                   .Normalized());
        if (nForces > 0 && !sCollision.m_bPruned &&
            !RunGrowthCollisionStage(sCollision, sObstruction, pFirstObstruction, i, n, t, s, p, vecCurrent, F))
            return;
        p = p + F.GetColumn(2) * s;
    }

    if (sObstruction.m_bGaveUp)
        ReportBranchMessage(c_nSpineMessageCrawlError);
    if (nStrongForces > 0 && nEvaluations > 1)
        ReportBranchMessage(c_nSpineMessageStrongForces);
    if (!KeepGrownBranch(sCollision, bGround))
        return;
    ComputeBreakSpot(sCollision.m_nPrunePoint);
    const float fLate = m_fSpineLength * 0.1f * GetEffectiveFloat(eSpineLateAmount);
    if (fLate > 0.0f)
    {
        if ((m_uBranchFlags & c_uBranchGrowthCollision) != 0 || sCollision.m_nObstructionSteps > 0)
            ReportBranchMessage(c_nSpineMessageLateNoiseOff);
        else
            ApplyLateNoise(fLate);
    }
    sceneOwner.Release();
    ApplyStraightness();
    ApplyJink();
    if (sCollision.m_bUnderDebug && sCollision.m_nDebugPoint >= 0 && sCollision.m_nDebugPoint < n &&
        static_cast<size_t>(sCollision.m_nDebugPoint) < m_vecSpine.size())
    {
        const OxaVec3& vecAt = m_vecSpine[static_cast<size_t>(sCollision.m_nDebugPoint)].m_vecPosition;
        for (SForceDebugMark& sMark : vecFollowMarks)
        {
            sMark.m_afPosition[0] = vecAt.x;
            sMark.m_afPosition[1] = vecAt.y;
            sMark.m_afPosition[2] = vecAt.z;
            pModel->AddForceDebugMark(sMark);
        }
    }
}
