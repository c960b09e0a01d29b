// What a computed branch answers about its spine: frames, radii, colours, lengths and areas along it, the
// placement masks of its children's generators, the skin it stands for and rays cast onto its skin.
#include "nodes/BranchNode/BranchNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/CageNode/CageNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cfloat>

namespace
{
constexpr float c_fBranchChildRadiusScale = 0.85f;

// The skin types of "Skin:Type".
constexpr int32_t c_nBranchSkinSpineOnly = 3;

OxaVec3 BranchQueryColor(uint32_t uColor)
{
    return OxaVec3(static_cast<float>(uColor & 0xFFu) / 255.0f, static_cast<float>((uColor >> 8) & 0xFFu) / 255.0f,
                   static_cast<float>((uColor >> 16) & 0xFFu) / 255.0f);
}
} // namespace

bool CBranchNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                                float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                                SWeldPoint* pWeldPoint, uint32_t /*uiSiblingIndex*/, CGenerator* pGenerator,
                                int /*nMode*/)
{
    if (!EvaluateSpineFrame(fStartPercent, fAngle, vecPos, matFrame, fDistance, fAttachRadius, pWeldPoint, pGenerator))
        return false;
    matAttachFrame = matFrame;
    return true;
}

bool CBranchNode::EvaluateSpineFrame(float t, float fRoll, OxaVec3& vecPos, OxaMatrix3& matFrame, float& fDistance,
                                     float& fRadius, SWeldPoint* pLocator, CGenerator* pGenerator)
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (vecSpine.empty() || !TestState(c_uiStateValidPosition))
        return false;
    SSpineSegment sSegment;
    if (!FindSpineSegment(vecSpine, t, sSegment))
        return false;
    const SFrameVertex& a = vecSpine[sSegment.m_nFirst];
    const SFrameVertex& b = vecSpine[sSegment.m_nSecond];
    const float f = sSegment.m_fFraction;
    if (pLocator != nullptr)
    {
        pLocator->m_nParentRing = static_cast<int32_t>(sSegment.m_nFirst);
        pLocator->m_fRingDistance =
            sSegment.m_nFirst == sSegment.m_nSecond ? 0.0f : (b.m_fDistance - a.m_fDistance) * f;
    }
    vecPos = Lerp(a.m_vecPosition, b.m_vecPosition, f);
    matFrame = BlendSpineFrame(a, b, f, fRoll);
    fDistance = Lerp(a.m_fDistance, b.m_fDistance, f) + m_fDistanceFromParentBase;
    fRadius = Lerp(a.m_fRadius, b.m_fRadius, f) * c_fBranchChildRadiusScale;
    return PassesPlacementMasks(pGenerator, matFrame, vecPos);
}

bool CBranchNode::PassesPlacementMasks(CGenerator* pGenerator, const OxaMatrix3& matFrame, const OxaVec3& vecPos)
{
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return true;
    std::vector<int> vecMasks;
    pGenerator->GetMaskIndices(vecMasks);
    for (const int nMaskId : vecMasks)
    {
        const CAssets::SMask* pMask = pModel->GetAssets().FindMask(nMaskId);
        if (pMask == nullptr)
            continue;
        bool bAccepted = false;
        switch (pMask->Type)
        {
        case 0:
            bAccepted = AcceptAttachmentByElevationAndSlope(matFrame, *pMask, vecPos);
            break;
        case 1:
            bAccepted = AcceptAttachmentByUvArea(matFrame, *pMask, vecPos);
            break;
        case 2:
            bAccepted = AcceptAttachmentByMask(matFrame, *pMask, vecPos);
            break;
        default:
            bAccepted = false;
            break;
        }
        // An exclusive mask keeps the points its test refuses.
        if (bAccepted == pMask->Exclusive)
            return false;
    }
    return true;
}

bool CBranchNode::FindAttachment(OxaVec3& vecPos, OxaMatrix3& matFrame, float& fDistance, uint32_t /*uiSiblingIndex*/,
                                 CGenerator* pGenerator, float fStart, float fAngle)
{
    if (m_pSubDAttachment == nullptr || m_pSubDAttachment->HasFailed())
        return false;
    const auto* pCage = dynamic_cast<const CCageNode*>(FindSubDCage());
    const std::vector<SFrameVertex>& vecCageSpine = m_pSubDAttachment->m_vecSpine;
    if (vecCageSpine.empty() || pCage == nullptr)
        return false;
    float fRadius = 0.0f;
    const int w = pCage->GetSubdivisionLevel();
    if (w == 0)
        return EvaluateSpineFrame(fStart, fAngle, vecPos, matFrame, fDistance, fRadius, nullptr, pGenerator);

    SSpineSegment sSegment;
    if (!FindSpineSegment(vecCageSpine, fStart, sSegment))
        return false;
    const SFrameVertex& a = vecCageSpine[sSegment.m_nFirst];
    const SFrameVertex& b = vecCageSpine[sSegment.m_nSecond];
    const float f = sSegment.m_fFraction;
    vecPos = Lerp(a.m_vecPosition, b.m_vecPosition, f);
    // The limit surface lies between the cage spine and the branch spine: J = 1 - 1 / ((3 + w) w) of the way
    // from the branch spine to the cage spine.
    OxaVec3 vecOwn;
    OxaMatrix3 matOwn;
    float fOwnDistance = 0.0f;
    if (EvaluateSpineFrame(fStart, 0.0f, vecOwn, matOwn, fOwnDistance, fRadius, nullptr, m_pGenerator))
    {
        const float fJ = 1.0f - 1.0f / static_cast<float>((3 + w) * w);
        vecPos = vecOwn + (vecPos - vecOwn) * fJ;
    }
    matFrame = BlendSpineFrame(a, b, f, fAngle);
    fDistance = Lerp(a.m_fDistance, b.m_fDistance, f) + m_fDistanceFromParentBase;
    const float fSink = GetScaledSink();
    if (fSink != 0.0f && m_sSkin.m_vecRings.size() > 1)
        vecPos -= m_sSkin.m_vecRings[1].m_vecAxisC * fSink;
    return PassesPlacementMasks(pGenerator, matFrame, vecPos);
}

float CBranchNode::GetAttachmentWidth(uint32_t /*uiSiblingIndex*/, float& fSecond, float fPosition) const
{
    if ((m_sSkin.m_uFlags & SBranchSkinRecord::c_uFlagNoSkin) != 0)
    {
        fSecond = 0.0f;
        return 0.0f;
    }
    SSpineSegment sSegment;
    if (!FindSpineSegment(m_sSkin.m_vecRings, fPosition, sSegment))
        return 0.0f;
    const SFrameVertex& a = m_sSkin.m_vecRings[sSegment.m_nFirst];
    const SFrameVertex& b = m_sSkin.m_vecRings[sSegment.m_nSecond];
    fSecond = Lerp(a.m_fRadius2, b.m_fRadius2, sSegment.m_fFraction) * c_fBranchChildRadiusScale;
    return Lerp(a.m_fRadius, b.m_fRadius, sSegment.m_fFraction) * c_fBranchChildRadiusScale;
}

OxaVec3 CBranchNode::GetVertexColorAtAnchor(int /*nAnchorIndex*/, bool bEndPlacement, const OxaVec3& /*vecPos*/,
                                            float fPosition) const
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (vecSpine.empty())
    {
        const CNode* pParent = GetParentNode();
        return pParent != nullptr
                   ? pParent->GetVertexColorAtAnchor(m_nAnchorIndex, IsExtension(), m_vecPos, m_fEffectiveStartPercent)
                   : OxaVec3(0.0f, 0.0f, 0.0f);
    }
    if (bEndPlacement)
        return BranchQueryColor(vecSpine.back().m_uColor);
    SSpineSegment sSegment;
    if (!FindSpineSegment(vecSpine, fPosition, sSegment))
        return OxaVec3(0.0f, 0.0f, 0.0f);
    return Lerp(BranchQueryColor(vecSpine[sSegment.m_nFirst].m_uColor),
                BranchQueryColor(vecSpine[sSegment.m_nSecond].m_uColor), sSegment.m_fFraction);
}

void CBranchNode::GetBaseRingSpan(float& fBaseRadius, float& fSpan) const
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (vecSpine.empty())
        return;
    fBaseRadius = m_fStartRadius;
    const SFrameVertex& sBase = vecSpine.front();
    const int64_t nFirst = sBase.m_nFirstVertex;
    const int64_t nLast = nFirst + sBase.m_nVertexCount - 1;
    const CSkin& skin = m_sSkin.m_cSkin;
    if (nFirst < 0 || nLast < nFirst || static_cast<uint64_t>(nLast) >= skin.m_uiNumVertices)
        return;
    fSpan = skin.m_pVertices[nLast].in_vTexCoords.x - skin.m_pVertices[nFirst].in_vTexCoords.x;
}

float CBranchNode::GetLength() const
{
    return m_fReportedLength;
}

float CBranchNode::GetSpineLength() const
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    return vecSpine.empty() ? 0.0f : vecSpine.back().m_fDistance - vecSpine.front().m_fDistance;
}

float CBranchNode::GetSkinLength() const
{
    return GetSpineLength();
}

float CBranchNode::GetBaseRadius() const
{
    if (GetEffectiveChoice(BranchProperty::eSkinType) == c_nBranchSkinSpineOnly)
    {
        const CNode* pParent = GetParentNode();
        return pParent != nullptr ? pParent->GetBaseRadius() : 0.0f;
    }
    return m_fStartRadius;
}

float CBranchNode::GetGeometrySize() const
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    float fArea = 0.0f;
    for (size_t k = 1; k < vecSpine.size(); ++k)
        fArea += (vecSpine[k].m_fDistance - vecSpine[k - 1].m_fDistance) * 6.2831855f *
                 (vecSpine[k - 1].m_fRadius + vecSpine[k].m_fRadius) * 0.5f;
    return fArea;
}

float CBranchNode::GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const
{
    using namespace BranchProperty;
    // The length records are curves: their generator-wide value is the curve's Value, which the plain value
    // word does not carry.
    const auto value = [&](int nRecord) {
        OxaProperty* pProperty =
            static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)] : nullptr;
        if (pProperty == nullptr)
            return 0.0f;
        return pProperty->IsSplineProperty() ? static_cast<const CSplineProperty*>(pProperty)->m_fValue
                                             : static_cast<float>(pProperty->GetFloat());
    };
    float fRelative = 0.0f;
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
    if (pModel != nullptr)
    {
        std::vector<CLink*> vecLinks;
        pModel->GetLinksToGenerator(pGenerator, vecLinks);
        CGenerator* pParent = vecLinks.size() == 1 ? vecLinks.front()->GetSource() : nullptr;
        if (pParent != nullptr && pParent->m_pTemplateNode != nullptr && pParent != pGenerator)
            fRelative =
                std::max(0.0f, value(eSpineLengthPercentOfParent) * pParent->m_pTemplateNode->GetGenerationScale(
                                                                        pParent, pParent->GetDerivedProperties()));
    }
    return fRelative + value(eSpineLengthAbsolute);
}

CNode* CBranchNode::GetSurfaceNode()
{
    if (GetEffectiveChoice(BranchProperty::eSkinType) == c_nBranchSkinSpineOnly)
    {
        CNode* pParent = GetParentNode();
        return pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    }
    return this;
}

CNode* CBranchNode::GetOwningBranch()
{
    return this;
}

float CBranchNode::GetSeasonDescendantOffset() const
{
    return GetEffectiveFloat(BranchProperty::eSeasonDescendantOffset);
}

void CBranchNode::GetLodSkinRecords(int nSide, int nLod, const std::vector<SFrameVertex>*& pRings, CSkin*& pSkin,
                                    CSkin*& pBlendSkin, bool& bMainSide, bool& bBroken, bool bForward)
{
    if (bForward && IsExtension() && m_pGrowth != nullptr && m_pGrowth->m_fGrownFraction <= 0.0f)
    {
        if (CNode* pParent = GetParentNode())
        {
            if (CNode* pSource = pParent->GetReferenceTarget())
                pSource->GetLodSkinRecords(nSide, nLod, pRings, pSkin, pBlendSkin, bMainSide, bBroken, bForward);
        }
        return;
    }
    SBranchSkinRecord* pRecord = GetLodRecord(std::max(nLod, 0));
    if (pRecord == nullptr)
        return;
    pSkin = &pRecord->m_cSkin;
    pBlendSkin = &pRecord->m_cSkin2;
    if (nSide == -5)
    {
        pRings = pRecord->m_pRootSpine.get();
        return;
    }
    if (nSide != -1 && pRecord->m_pSplitRings != nullptr && (nSide == 0 || nSide == 1))
    {
        pRings = &(*pRecord->m_pSplitRings)[static_cast<size_t>(nSide)];
        bMainSide = (nSide != 0) != ((m_uBranchFlags & c_uBranchSplitSideSmaller) != 0);
        bBroken = false;
        return;
    }
    pRings = &pRecord->m_vecRings;
    bMainSide = true;
    bBroken = m_pHandDrawn != nullptr || m_pHandDrawnWork != nullptr;
}

int CBranchNode::GetRingCount() const
{
    return m_sSkin.m_vecRings.empty() ? 1 : static_cast<int>(m_sSkin.m_vecRings.size());
}

float CBranchNode::GetBaseVertexScalar() const
{
    const CSkin& skin = m_sSkin.m_cSkin;
    return skin.m_uiNumVertices > 0 ? skin.m_pVertices[0].in_vBinormal.w : 0.0f;
}

float CBranchNode::GetTextureScale() const
{
    return m_fUScale;
}

int CBranchNode::GetProportionalSegmentCount(int nMode, float fSize) const
{
    const std::vector<SFrameVertex>& vecRings = m_sSkin.m_vecRings;
    if (nMode == 0 && m_fSpineLength > 0.0f)
        return static_cast<int>(static_cast<float>(vecRings.size()) * fSize / m_fSpineLength + 0.5f);
    if (nMode == 1 && m_fStartRadius > 0.0f && !vecRings.empty())
        return static_cast<int>(static_cast<float>(vecRings.front().m_nVertexCount) * fSize / m_fStartRadius + 0.5f);
    return 0;
}

bool CBranchNode::RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                SSkinVertexData& sData, uint32_t /*uiSeedId*/, int* pHintTriangle,
                                float /*fLodFraction*/, float fMaxDistance)
{
    if (pHintTriangle == nullptr)
        return RayCastSkinFrom(vecOrigin, vecDirection, sVertex, sData, nullptr, fMaxDistance);
    SWeldPoint sLocator;
    sLocator.m_nParentRing = *pHintTriangle;
    return RayCastSkinFrom(vecOrigin, vecDirection, sVertex, sData, &sLocator, fMaxDistance);
}

bool CBranchNode::RayCastSkinFrom(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                  SSkinVertexData& sData, const SWeldPoint* pLocator, float fSearchLength)
{
    const float afRay[6] = {vecOrigin.x, vecOrigin.y, vecOrigin.z, vecDirection.x, vecDirection.y, vecDirection.z};
    float fDistance = FLT_MAX;
    if (UsesSubDAttachment())
        return m_pSubDAttachment->m_cSkin.IntersectRayFrom(afRay, sVertex, sData, fDistance, 0, FLT_MAX, 1.0f, false,
                                                           false);
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (pLocator != nullptr && pLocator->m_nParentRing >= 0 &&
        static_cast<size_t>(pLocator->m_nParentRing) < vecSpine.size())
    {
        // The hit lies near the segment of the locator: search from the ring a search length back.
        size_t nSegment = static_cast<size_t>(pLocator->m_nParentRing);
        float e = pLocator->m_fRingDistance;
        while (e < fSearchLength && nSegment > 0)
        {
            --nSegment;
            e += vecSpine[nSegment + 1].m_fDistance - vecSpine[nSegment].m_fDistance;
        }
        return m_sSkin.m_cSkin.IntersectRayFrom(afRay, sVertex, sData, fDistance,
                                                static_cast<uint32_t>(std::max(0, vecSpine[nSegment].m_nFirstIndex)),
                                                FLT_MAX, -0.25f, false, false);
    }
    return m_sSkin.m_cSkin.IntersectRayFrom(afRay, sVertex, sData, fDistance, 0, FLT_MAX, 1.0f, false, false);
}

bool CBranchNode::RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                      OxaMatrix3& /*matFrame*/)
{
    const float afRay[6] = {vecOrigin.x, vecOrigin.y, vecOrigin.z, vecDirection.x, vecDirection.y, vecDirection.z};
    SSkinVertexData sData;
    return m_sSkin.m_cSkin.IntersectRay(afRay, sVertex, sData);
}

bool CBranchNode::IsSubDSkin() const
{
    const int32_t nType = GetEffectiveChoice(BranchProperty::eSkinType);
    return nType == 1 || nType == 2;
}

bool CBranchNode::CanCarrySubD() const
{
    return true;
}

std::vector<SCagePolygon>* CBranchNode::GetSubDMesh()
{
    return m_pSubDAttachment != nullptr ? &m_pSubDAttachment->m_vecFaceRecords : nullptr;
}

CSkin* CBranchNode::GetSubDSkin(int nGroup)
{
    return nGroup == 0 && m_pSubDAttachment != nullptr ? &m_pSubDAttachment->m_cSkin : nullptr;
}

bool CBranchNode::IsSubDReady() const
{
    return m_pSubDAttachment != nullptr && m_pSubDAttachment->HasFailed();
}

void CBranchNode::GetOwnWindData(float* pWindData) const
{
    if (pWindData == nullptr)
        return;
    for (int i = 0; i < 12; ++i)
        pWindData[i] = m_pSubDAttachment != nullptr ? m_pSubDAttachment->m_afWindData[i] : 0.0f;
}

bool CBranchNode::IsLodEmpty(int nLod) const
{
    const SBranchSkinRecord* pRecord = GetLodRecord(nLod);
    return pRecord == nullptr || (pRecord->m_uFlags & SBranchSkinRecord::c_uFlagNoSkin) != 0;
}

int CBranchNode::GetExtensionEndCount() const
{
    return m_sSkin.m_pSplitRings != nullptr ? 2 : 1;
}

bool CBranchNode::GetExtensionEnd(int nIndex, OxaVec3& vecPoint, OxaVec3& vecAxis, bool& bSkinny, bool& bBreak) const
{
    if (nIndex < 0 || nIndex >= GetExtensionEndCount())
        return false;
    const std::vector<SFrameVertex>* pRings = nullptr;
    CSkin* pSkin = nullptr;
    CSkin* pBlend = nullptr;
    bool bMainSide = true;
    bool bBroken = false;
    const_cast<CBranchNode*>(this)->GetLodSkinRecords(m_sSkin.m_pSplitRings != nullptr ? nIndex : -1, 0, pRings, pSkin,
                                                      pBlend, bMainSide, bBroken, false);
    if (pRings == nullptr || pRings->empty())
        return false;
    const SFrameVertex& sEnd = pRings->back();
    vecPoint = sEnd.m_vecPosition;
    vecAxis = sEnd.m_vecAxisC;
    bSkinny = !bMainSide;
    bBreak = bBroken;
    return vecAxis.Length() > 0.0f;
}
