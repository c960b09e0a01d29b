// The frame and size of one batched leaf: its frame on the parent, force alignment, random cursors and draws,
// reference direction, wind block, size, facing side, the orientation routines and the bend toward the forces.
#include "nodes/BatchedLeafNode/BatchedLeafBuild.h"

#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafFrame.h"
#include "nodes/core/FrameRotation.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fBatchedDegToRad = 0.0174532924f;

// Local turns about the frame's own Y axis: a quarter turn up (stand-up) or down (lay flat), a half turn.
void BatchedQuarterTurnY(OxaMatrix3& F, bool bUp)
{
    const OxaVec3 x = F.GetColumn(0);
    const OxaVec3 z = F.GetColumn(2);
    F = bUp ? OxaMatrix3::FromColumns(-z, F.GetColumn(1), x) : OxaMatrix3::FromColumns(z, F.GetColumn(1), -x);
}

void BatchedHalfTurnY(OxaMatrix3& F)
{
    F = OxaMatrix3::FromColumns(-F.GetColumn(0), F.GetColumn(1), -F.GetColumn(2));
}
} // namespace

float BatchedLeafValue(const CBatchedLeafNode& node, SBatchedLeaf& leaf, int nRecord)
{
    return BatchedLeafValue(node, leaf, nRecord, &leaf.m_uiLeafCursor);
}

float BatchedLeafValue(const CBatchedLeafNode& node, SBatchedLeaf& leaf, int nRecord, unsigned* pCursor)
{
    return node.EvaluateAtParentPosition(nRecord, pCursor, leaf.m_pParent, leaf.m_pPlacement->m_fRangePosition,
                                         leaf.m_pPlacement->m_fAngle);
}

float BatchedPlainValue(const CGenerator& generator, int nRecord)
{
    const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
    if (nRecord < 0 || static_cast<size_t>(nRecord) >= vecProperties.size() || vecProperties[nRecord] == nullptr)
        return 0.0f;
    OxaProperty* pProperty = vecProperties[static_cast<size_t>(nRecord)];
    if (pProperty->IsSplineProperty())
        return static_cast<const CSplineProperty*>(pProperty)->m_fValue;
    // Properties are up to date before the skin building: reading them here runs no change pass.
    return pProperty->GetType() == OxaProperty::eTypeReal ? static_cast<float>(pProperty->GetFloat())
                                                          : static_cast<float>(pProperty->GetClampedInt());
}

const OxaBezierSpline* BatchedProfile(const CGenerator& generator, int nRecord)
{
    const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
    if (nRecord < 0 || static_cast<size_t>(nRecord) >= vecProperties.size() || vecProperties[nRecord] == nullptr ||
        !vecProperties[nRecord]->IsSplineProperty())
        return nullptr;
    auto* pCurve = static_cast<CSplineProperty*>(vecProperties[static_cast<size_t>(nRecord)]);
    pCurve->AllocateProfileSpline();
    return pCurve->GetProfileSpline();
}

float BatchedCurveAt(const OxaBezierSpline* pCurve, float x)
{
    return pCurve != nullptr ? pCurve->Evaluate(nullptr, std::clamp(x, 0.0f, 1.0f)) : 1.0f;
}

void CBatchedLeafNode::AlignFrameToForces(bool bUseParentFrame, const OxaVec3& p, const SChildPlacement& sPlacement,
                                          OxaMatrix3& F, OxaMatrix3& R, const std::vector<SBatchedForceLink>& vecLinks,
                                          bool bAllowForces, bool bMatchParent, OxaMatrix3& matRotation, bool& bAligned)
{
    if (!bAllowForces)
        return;
    unsigned uiCursor = sPlacement.m_uiLineage % 9999u;
    const float fAmount = EvaluateAtParentPosition(58, &uiCursor, sPlacement.m_pParentNode, sPlacement.m_fRangePosition,
                                                   sPlacement.m_fAngle);
    if (fAmount == 0.0f)
        return;
    const OxaVec3 y = R.GetColumn(1);
    const OxaVec3 z = R.GetColumn(2);
    const bool bAxisTurn =
        bMatchParent && sPlacement.m_pParentNode != nullptr && sPlacement.m_pParentNode->IsBranchType();
    OxaVec3 G(0.0f, 0.0f, 0.0f);
    bool bAny = false;
    for (const SBatchedForceLink& sLink : vecLinks)
    {
        const float fStrength = sLink.m_pForce->m_pAlignStrength != nullptr
                                    ? static_cast<float>(sLink.m_pForce->m_pAlignStrength->GetFloat())
                                    : 0.0f;
        if (!(fStrength > 0.0f))
            continue;
        OxaVec3 vecOut(0.0f, 0.0f, 0.0f);
        EvaluateForces(sLink.m_pForce, true, 1, p, R, p, fStrength, R, p, p, vecOut, 0);
        G += vecOut;
        bAny = true;
    }
    if (!bAny)
        return;
    const float k = std::min(1.0f, std::max(0.0f, fAmount * G.Length()));
    const OxaVec3 vecG = G.Length() != 0.0f ? G.Normalized() : G;
    OxaVec3 vecTarget = y + (vecG - y) * k;
    if (vecTarget.Length() != 0.0f)
        vecTarget.Normalize();
    const OxaMatrix3 matEntry = F;
    OxaMatrix3& matTurned = bUseParentFrame ? R : F;
    const OxaMatrix3 matBefore = matTurned;
    if (bAxisTurn)
        AlignFrameAroundAxis(vecTarget, y, z, matTurned);
    else
        RotateFrameTowards(y, vecTarget, matTurned);
    if (bUseParentFrame)
    {
        // The turn that moved the reference frame is carried over to the leaf frame.
        OxaMatrix3 matInverse = matBefore;
        matInverse.Invert();
        F = MultiplyMatrix3x3(MultiplyMatrix3x3(R, matInverse), F);
    }
    OxaMatrix3 matEntryInverse = matEntry;
    matEntryInverse.Invert();
    matRotation = MultiplyMatrix3x3(F, matEntryInverse);
    bAligned = true;
}

bool PrepareBatchedLeafFrame(CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf)
{
    SChildPlacement& sPlacement = *leaf.m_pPlacement;
    CNode* pParent = leaf.m_pParent;
    // 1. The frame on the parent.
    OxaMatrix3 P;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    if (!pParent->EvaluateFrame(sPlacement.m_nAnchorIndex, leaf.m_vecPosition, leaf.m_matFrame, P, fDistance,
                                sPlacement.m_fPosition, sPlacement.m_fAngle, fRadius, nullptr,
                                static_cast<uint32_t>(sPlacement.m_nIndex), s.m_pGenerator, 0))
        return false;
    leaf.m_matPlacement = P;
    leaf.m_fParentRadius = fRadius;
    // 2. A mesh parent's anchor frame.
    if (s.m_bLegacyAnchors && sPlacement.m_nAnchorIndex >= 0)
        pParent->GetLeafMeshAnchor(leaf.m_matFrame, sPlacement.m_nAnchorIndex);
    // 3. Force alignment.
    if (s.m_nAlignStyle == 1)
    {
        OxaMatrix3 R = leaf.m_matFrame;
        node.AlignFrameToForces(false, leaf.m_vecPosition, sPlacement, leaf.m_matFrame, R, s.m_vecLinks,
                                s.m_bAllowForces, s.m_bAlignMatchParent, leaf.m_matAlignRotation, leaf.m_bAligned);
    }
    else if (s.m_nAlignStyle == 2)
    {
        OxaMatrix3 R;
        OxaMatrix3 matAttach;
        if (pParent->EvaluateFrame(sPlacement.m_nAnchorIndex, leaf.m_vecPosition, R, matAttach, fDistance,
                                   sPlacement.m_fPosition, 0.0f, fRadius, nullptr,
                                   static_cast<uint32_t>(sPlacement.m_nIndex), s.m_pGenerator, 0))
            node.AlignFrameToForces(true, leaf.m_vecPosition, sPlacement, leaf.m_matFrame, R, s.m_vecLinks,
                                    s.m_bAllowForces, s.m_bAlignMatchParent, leaf.m_matAlignRotation, leaf.m_bAligned);
    }
    // 4. Cursors: two draws of the leaf cursor go unused.
    leaf.m_uiSeed = sPlacement.m_uiLineage * 3u +
                    static_cast<uint32_t>(static_cast<int>((sPlacement.m_fPosition + sPlacement.m_fAngle) * 233.0f));
    leaf.m_uiLeafCursor = leaf.m_uiSeed % 9999u;
    leaf.m_uiSeasonCursor = (leaf.m_uiSeed + 1u) % 9999u;
    RandomTableDraw(leaf.m_uiLeafCursor);
    RandomTableDraw(leaf.m_uiLeafCursor);
    // 5. Scales and per-leaf draws.
    leaf.m_vecScale = OxaVec3(BatchedLeafValue(node, leaf, 16) * leaf.m_fAspect, BatchedLeafValue(node, leaf, 17),
                              BatchedLeafValue(node, leaf, 18));
    leaf.m_fLeafRandom = RandomTableDraw(leaf.m_uiLeafCursor);
    const float r2 = RandomTableDraw(leaf.m_uiLeafCursor);
    leaf.m_fCollisionWeight = BatchedLeafValue(node, leaf, 38) * r2;
    leaf.m_fShadeThreshold = BatchedLeafValue(node, leaf, 89);
    leaf.m_bMirrorDraw = RandomTableDraw(leaf.m_uiLeafCursor) > 0.5f;
    leaf.m_bFallen = sPlacement.HasFlag(SChildPlacement::c_ucDropped);
    return true;
}

void SizeBatchedLeaf(CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf, SLeafBatchSlot& slot)
{
    const SChildPlacement& sPlacement = *leaf.m_pPlacement;
    // 7. The placement's X axis turned about its Z axis by the angle fraction.
    const float fTheta = sPlacement.m_fAngle * -360.0f * c_fBatchedDegToRad;
    leaf.m_vecReference =
        leaf.m_matPlacement.GetColumn(0) * std::cos(fTheta) + leaf.m_matPlacement.GetColumn(1) * std::sin(fTheta);
    // 8. The wind block of the parent's wind source.
    if (CNode* pSource = leaf.m_pParent->GetAttachmentOwner())
    {
        int nLevels = 0;
        pSource->GetWindData(leaf.m_afWind, sPlacement.m_nAnchorIndex, static_cast<int>(node.m_uiSeedId), nLevels,
                             node.TestState(CNode::c_uiStateEndPlacement), sPlacement.m_fPosition);
    }
    // 9. Size.
    float fSize = BatchedLeafValue(node, leaf, CBatchedLeafNode::eRecordLeavesSize);
    const SMeshLod& sRow = leaf.m_pMesh->Lods[static_cast<size_t>(leaf.m_nRow)];
    if (s.m_bUseActualSize)
        fSize *= leaf.m_pMesh->Unitized ? sRow.OrigScale : leaf.m_pMesh->Lods[0].OrigScale;
    fSize *= leaf.m_pParent->GetEffectiveSizeScalar() * sPlacement.m_fSizeScalar;
    fSize *= 1.0f + s.m_fSizeIncrease;
    const float fSeason = BatchedLeafValue(node, leaf, 91, &leaf.m_uiSeasonCursor) *
                          BatchedCurveAt(s.m_pSeasonSizeCurve, sPlacement.m_fSeasonPhase);
    fSize = std::max(0.0f, fSeason + fSize) * leaf.m_pMesh->Scale;
    leaf.m_fSize = fSize;
    const OxaVec3 vecHalf(fSize, fSize, fSize);
    slot.m_cBounds.ExpandToInclude(leaf.m_vecPosition - vecHalf);
    slot.m_cBounds.ExpandToInclude(leaf.m_vecPosition + vecHalf);
}

void OrientBatchedLeaf(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf,
                       SLeafBatchSlot& slot)
{
    auto& rNode = const_cast<CBatchedLeafNode&>(node);
    const SChildPlacement& sPlacement = *leaf.m_pPlacement;
    OxaMatrix3& F = leaf.m_matFrame;
    const OxaVec3 p = leaf.m_vecPosition;
    const float fPhase = sPlacement.m_fSeasonPhase;
    // 10. Stand the leaf up.
    BatchedQuarterTurnY(F, true);
    // 11. The side it faces.
    const int nSide = sPlacement.m_nFacingSide;
    leaf.m_bFlip = nSide == 1 || (nSide != 0 && Dot(leaf.m_vecReference, F.GetColumn(2)) < 0.0f);
    if (leaf.m_bFlip)
        BatchedHalfTurnY(F);
    // 12. Parent sensitivity.
    leaf.m_fParentAmount = BatchedLeafValue(rNode, leaf, 9);
    if (leaf.m_fParentAmount != 0.0f)
    {
        if (leaf.m_pParent->FindParentAnchorPoint(s.m_nParentAnchor, leaf.m_vecSensitivityAnchor, false, false, 0.0f,
                                                  0.0f))
            slot.m_vecParentAnchor = leaf.m_vecSensitivityAnchor;
        else
            leaf.m_fParentAmount = 0.0f;
    }
    // 13. Orientation values.
    leaf.m_fSky = BatchedLeafValue(rNode, leaf, 5);
    leaf.m_fFold = BatchedLeafValue(rNode, leaf, 6);
    leaf.m_fAlign = sPlacement.HasFlag(SChildPlacement::c_ucEndPlacement) ? 1.0f : BatchedLeafValue(rNode, leaf, 7);
    leaf.m_fFace = BatchedLeafValue(rNode, leaf, 8);
    leaf.m_fSensitivitySky = BatchedLeafValue(rNode, leaf, 10);
    leaf.m_fUp = BatchedLeafValue(rNode, leaf, 11);
    leaf.m_fRight = BatchedLeafValue(rNode, leaf, 12);
    leaf.m_fOut = BatchedLeafValue(rNode, leaf, 13);
    leaf.m_fDroop = BatchedLeafValue(rNode, leaf, 29);
    if (leaf.m_fDroop != 0.0f)
        leaf.m_fDroop *= BatchedCurveAt(s.m_pDroopCurve, fPhase);
    // 14. Deformation values.
    leaf.m_fCurl = BatchedLeafValue(rNode, leaf, 15);
    const float fSeasonCurl = BatchedLeafValue(rNode, leaf, 30);
    leaf.m_fFoldAmount = BatchedLeafValue(rNode, leaf, 14);
    const float fSeasonFold = BatchedLeafValue(rNode, leaf, 31);
    leaf.m_fTwist = BatchedLeafValue(rNode, leaf, 51);
    if (leaf.m_fCurl != 0.0f || leaf.m_fFoldAmount != 0.0f || fSeasonCurl != 0.0f || fSeasonFold != 0.0f)
    {
        leaf.m_fCurl += fSeasonCurl * BatchedCurveAt(s.m_pSeasonCurlCurve, fPhase);
        leaf.m_fFoldAmount += fSeasonFold * BatchedCurveAt(s.m_pSeasonFoldCurve, fPhase);
        if (leaf.m_bFallen)
        {
            const float f = BatchedLeafValue(rNode, leaf, 34);
            leaf.m_fCurl *= 1.0f - f;
            leaf.m_fFoldAmount *= 1.0f - f;
            leaf.m_fTwist *= 1.0f - f;
        }
    }
    leaf.m_fVertexAmount = BatchedLeafValue(rNode, leaf, 19);
    leaf.m_fVertexNoise = BatchedLeafValue(rNode, leaf, 20);
    // 15. Unification: the face away from a shared anchor.
    OxaVec3 U;
    if (s.m_nUnification != 4 && leaf.m_pParent->FindParentAnchorPoint(s.m_nUnification, U, false, false, 0.0f, 0.0f))
    {
        OxaVec3 d = p - U;
        if (d.Length() > 0.0f)
        {
            d.Normalize();
            const OxaVec3 z = F.GetColumn(2);
            const float fLengths = d.Length() * z.Length();
            if (fLengths != 0.0f)
            {
                const float fCosine = Dot(d, z) / fLengths;
                if (fCosine < 1.0f && (fCosine <= -1.0f || AngleBetweenDegrees(d, z) > 90.0f))
                {
                    BatchedHalfTurnY(F);
                    leaf.m_bFlip = !leaf.m_bFlip;
                }
            }
        }
    }
    // 16. to 19. The artist's orientation, or the fallen leaf laid flat and jumbled.
    ApplyLocalOrientation(F, leaf.m_bFlip, leaf.m_vecReference, leaf.m_fSky, leaf.m_fFold, leaf.m_fAlign, leaf.m_fFace);
    if (!leaf.m_bFallen)
        ApplyOrientationSensitivity(F, leaf.m_fSensitivitySky, leaf.m_fParentAmount, p,
                                    leaf.m_fParentAmount != 0.0f ? leaf.m_vecSensitivityAnchor : OxaVec3(0, 0, 0));
    else
    {
        const float J = BatchedLeafValue(rNode, leaf, 36);
        const float r1 = RandomTableDraw(leaf.m_uiLeafCursor);
        const float r2 = RandomTableDraw(leaf.m_uiLeafCursor);
        const float r3 = RandomTableDraw(leaf.m_uiLeafCursor);
        BatchedQuarterTurnY(F, false);
        const OxaVec3 z = F.GetColumn(2);
        const float fAngle = AngleBetweenDegrees(z, leaf.m_vecGroundNormal);
        if (fAngle > 0.001f)
            TurnLeafFrameAboutWorldAxis(F, LeafTurnAxis(z, leaf.m_vecGroundNormal), fAngle);
        leaf.m_fUp = J * (2.0f * r1 - 1.0f);
        leaf.m_fRight = J * (2.0f * r3 - 1.0f);
        leaf.m_fOut = J * (2.0f * r2 - 1.0f);
        leaf.m_fDroop = 0.0f;
    }
    ApplyFinalAdjustments(F, leaf.m_bFlip, leaf.m_fUp, leaf.m_fRight, leaf.m_fOut, leaf.m_fDroop);
    // 20. The blade bent toward the sum of the forces.
    if (leaf.m_bFallen || !s.m_bForcesActive || s.m_vecLinks.empty())
        return;
    const OxaVec3 y = F.GetColumn(1);
    OxaVec3 S = y;
    for (const SBatchedForceLink& sLink : s.m_vecLinks)
    {
        if (sLink.m_nKind == CForceObject::eForceSeasonLight || sLink.m_nKind == CForceObject::eForceSeasonWind)
            continue;
        leaf.m_bGeometryForce = leaf.m_bGeometryForce || sLink.m_nKind == CForceObject::eForceGeometry;
        OxaVec3 vecOut(0.0f, 0.0f, 0.0f);
        const OxaMatrix3 matCopy = F;
        EvaluateForces(sLink.m_pForce, false, 1, p, matCopy, p, sLink.m_fStrength, F, y,
                       leaf.m_matPlacement.GetColumn(1), vecOut, 0);
        S += vecOut;
    }
    const OxaVec3 T = S.Length() != 0.0f ? S.Normalized() : S;
    const float fLengths = y.Length() * T.Length();
    if (fLengths == 0.0f || Dot(y, T) / fLengths >= 1.0f)
        return;
    const float fAngle = AngleBetweenDegrees(y, T);
    if (fAngle > 1e-7f)
        TurnLeafFrameAboutWorldAxis(F, LeafTurnAxis(y, T), fAngle);
}
