// The geometry phase of a branch: the level-0 skin around its spine, the tiling record's life, and for a
// subdivision-surface branch the resampled cage spine, the cage vertices and faces and the joint into the
// parent that it hands to its cage.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/CageNode/CageNode.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace
{
constexpr int32_t c_nBranchSkinWindMessage = 100;
constexpr int c_nBranchSkinWindVfx = 7;
constexpr int c_nBranchSkinWindGames = 6;
constexpr int c_nBranchSkinWindLastLegacy = 5;
constexpr int c_nBranchSkinRelaxIterations = 10;

// A control point of the clamped spline: indices outside the spine read its ends.
const SFrameVertex& BranchSkinControlPoint(const std::vector<SFrameVertex>& vecSpine, int i)
{
    return vecSpine[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(vecSpine.size()) - 1))];
}

// b0 p0 + b1 p1 + b2 p2 + b3 p3 written from p0, so that four equal points give that point exactly.
template <typename T> T BranchSkinBlend(const T& p0, const T& p1, const T& p2, const T& p3, const float* b)
{
    return p0 + (p1 - p0) * b[1] + (p2 - p0) * b[2] + (p3 - p0) * b[3];
}

// The default wind block of a resampled cage point for the active wind algorithm.
void BranchSkinDefaultWind(int nWindType, float* afWind)
{
    std::fill(afWind, afWind + 12, 0.0f);
    if (nWindType == c_nBranchSkinWindVfx)
        for (int k = 0; k < 4; ++k)
        {
            afWind[3 * k] = 0.0001f;
            afWind[3 * k + 1] = 50.5099f;
        }
    else if (nWindType == c_nBranchSkinWindGames)
        afWind[8] = afWind[9] = 50.5099f;
}

// A cage corner from a skin vertex. The cage vertex's smoothing vector rides in the corner's unread words;
// its crease weight is the corner's relax weight.
SCageCorner BranchSkinCorner(const CSkin& skin, const SSubDCageVertex& sCage, uint32_t uiVertex, int nWindType)
{
    const SSkinVertex& sVertex = skin.m_pVertices[uiVertex];
    SCageCorner sCorner;
    sCorner.m_vecPosition = sVertex.in_vPosition.GetXYZ();
    sCorner.m_afReserved[0] = sCage.m_vecNormal.x;
    sCorner.m_afReserved[1] = sCage.m_vecNormal.y;
    sCorner.m_afReserved[2] = sCage.m_vecNormal.z;
    sCorner.m_fRelaxWeight = sCage.m_fCrease;
    sCorner.m_fU = sVertex.in_vTexCoords.x;
    sCorner.m_fV = sVertex.in_vTexCoords.y;
    // The ring builder keeps the vertex's parameter along the spine in its data record; the cage carries it
    // to every refined vertex.
    sCorner.m_fSpineParameter = skin.m_pVertexData[uiVertex].vecAux0.y;
    const float afWind[4] = {sVertex.in_vBranchWindAlpha.x, sVertex.in_vBranchWindAlpha.y,
                             sVertex.in_vBranchWindAlpha.z, sVertex.in_vBranchWindAlpha.w};
    for (int k = 0; k < 4; ++k)
        // The legacy wind types read packed values: their integer part in thousandths.
        sCorner.m_afWindWeights[k] =
            nWindType <= c_nBranchSkinWindLastLegacy ? std::trunc(afWind[k]) / 1000.0f : afWind[k];
    return sCorner;
}

// A polygon of the node's cage as the cage reads it: branch skin group, in the surface, open to children.
SCagePolygon BranchSkinPolygon(CNode* pNode)
{
    SCagePolygon sPolygon;
    sPolygon.m_pNode = pNode;
    sPolygon.m_nGroup = 0;
    sPolygon.m_bFree = 1;
    sPolygon.m_bAttachable = 1;
    return sPolygon;
}

int BranchSkinWindType()
{
    return g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9;
}
} // namespace

void CBranchNode::ComputeGeometry()
{
    using namespace BranchProperty;
    if (GetEffectiveBool(eDecoratorEnabled))
    {
        ComputeDecoratorSkin(m_sSkin, 0);
        return;
    }
    if (m_vecSpine.empty())
    {
        EmptySkinRecords();
        return;
    }

    // An unmaterialled branch takes the material of the skin it grows from.
    m_nUvArea = -10;
    CNode* pParent = GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    auto* pOwnerBranch = pOwner != nullptr && pOwner->IsBranchType() ? dynamic_cast<CBranchNode*>(pOwner) : nullptr;
    if (m_nMaterialId == 0 && pOwnerBranch != nullptr)
        m_nMaterialId = pOwnerBranch->GetMaterialForProperty(pOwnerBranch->GetSegmentPropertyIndex(), m_nUvArea);

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const int32_t nStyle = GetEffectiveInt(eTilingStyle);
    const int32_t nOverride = GetEffectiveChoice(eVExtensionStyle);
    const bool bInherit = IsExtension() && pOwnerBranch != nullptr && pOwnerBranch->HasUvPatchRecord();
    if (nStyle <= 0 && (!bInherit || nOverride > 0))
    {
        delete m_pTiling;
        m_pTiling = nullptr;
    }
    else
    {
        if (m_pTiling == nullptr)
            m_pTiling = new SBranchTiling();
        m_pTiling->ResizeLevels(static_cast<size_t>(std::max(pModel != nullptr ? pModel->m_nLodCount : 1, 1)));
        m_pTiling->m_bPerSegment = (nOverride > 0 || !IsExtension()) && nStyle == 2;
    }

    if (TestState(c_uiStateValidPosition))
    {
        PrepareSkinRecordForLod(m_sSkin, 0.0f);
        if (!TestState(c_uiStateValidPosition))
            EmptySkinRecords();
    }
    if (TestState(c_uiStateValidPosition))
    {
        const bool bFixedSpine = (m_uPassFlags & c_uPassFixedSpine) != 0;
        if (!bFixedSpine && m_pGrowth != nullptr)
            m_pGrowth->m_vecSpine = m_sSkin.m_vecRings;
        const bool bSubD = UsesSubDAttachment();
        CCageNode* pCage = bSubD ? dynamic_cast<CCageNode*>(FindSubDCage()) : nullptr;
        if (bSubD)
            ResampleSubDSpine(pCage != nullptr ? pCage->GetSubdivisionLevel() + 2 : 5);

        m_fLength = m_sSkin.m_fLength;
        float fLength = m_sSkin.m_fLength;
        if (m_pHandDrawn == nullptr)
        {
            fLength = ComputeNominalLength();
            if ((m_uPassFlags & (c_uPassSpineChanged | c_uPassSpineChanged2)) != 0)
                fLength *= m_fLengthScale;
        }
        const float fRadius = GetEffectiveFloat(eSkinRadiusAbsolute) + GetEffectiveFloat(eSkinRadiusPercentOfParent);
        m_fSkinSize = fLength * fRadius * fRadius;
        if (GetEffectiveFloat(eSkinVisibility) < 0.5f)
        {
            m_sSkin.m_uFlags |= SBranchSkinRecord::c_uFlagNoSkin;
            EmptySkinInPlace(m_sSkin.m_cSkin);
            EmptySkinInPlace(m_sSkin.m_cSkin2);
        }
        else
        {
            m_sSkin.m_uFlags &= static_cast<uint8_t>(~SBranchSkinRecord::c_uFlagNoSkin);
            ComputeBranchRings(m_sSkin, 0, nullptr, 0.0f);
        }
        // Occlusion read back from a model file belongs to the mesh it was baked on.
        for (CSkin* pSkin : {&m_sSkin.m_cSkin, &m_sSkin.m_cSkin2})
            if (pSkin->m_uiNumVertices > 0)
                pSkin->TakeStoredAmbientOcclusion();
        // Where the weld ring sits (the first ring, on the parent's surface) seen from the start: the direction
        // in which the growth pass finds the parent's surface again.
        if (!bFixedSpine && (m_uPassFlags & c_uPassWelding) != 0 && m_pGrowth != nullptr &&
            !m_sSkin.m_vecRings.empty())
            m_pGrowth->m_vecWeldOffset = m_sSkin.m_vecRings.front().m_vecPosition - m_pGrowth->m_vecStart;

        if (bSubD)
        {
            if (pCage != nullptr)
            {
                if (BranchSkinWindType() != c_nBranchSkinWindVfx)
                    ReportBranchMessage(c_nBranchSkinWindMessage);
                BuildSubDCage();
                if (!m_pSubDAttachment->m_vecFaceRecords.empty() && !m_pSubDAttachment->HasFailed())
                    pCage->AppendContributingNode(this);
            }
            else
            {
                // A subdivision skin without a cage to refine it has nothing to show.
                m_pSubDAttachment->m_vecVertices.clear();
                m_pSubDAttachment->m_vecCageFaces.clear();
                m_pSubDAttachment->m_vecFaceRecords.clear();
                FreeLodRecords();
                m_sSkin.Empty();
            }
        }
        OxaBox box = GetBoundingBox();
        m_sSkin.m_cSkin.ExpandBounds(box);
        SetBoundingBox(box);
    }
    if (m_pGrowth != nullptr)
        m_pGrowth->m_uShown = IsDisplayable(false) ? 1 : 0;
}

void CBranchNode::ResampleSubDSpine(int nSamplesPerSpan)
{
    std::vector<SFrameVertex>& vecOut = m_pSubDAttachment->m_vecSpine;
    vecOut.clear();
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (vecSpine.empty() || nSamplesPerSpan <= 0)
        return;
    const int n = static_cast<int>(vecSpine.size());
    const int nWindType = BranchSkinWindType();
    for (int s = -3; s <= n - 3; ++s)
    {
        const SFrameVertex& p0 = BranchSkinControlPoint(vecSpine, s);
        const SFrameVertex& p1 = BranchSkinControlPoint(vecSpine, s + 1);
        const SFrameVertex& p2 = BranchSkinControlPoint(vecSpine, s + 2);
        const SFrameVertex& p3 = BranchSkinControlPoint(vecSpine, s + 3);
        for (int j = 0; j < nSamplesPerSpan; ++j)
        {
            const float u = static_cast<float>(j) / static_cast<float>(nSamplesPerSpan);
            const float b[4] = {(1.0f - u) * (1.0f - u) * (1.0f - u) / 6.0f,
                                (3.0f * u * u * u - 6.0f * u * u + 4.0f) / 6.0f,
                                (-3.0f * u * u * u + 3.0f * u * u + 3.0f * u + 1.0f) / 6.0f, u * u * u / 6.0f};
            SFrameVertex sSample;
            sSample.m_vecPosition =
                BranchSkinBlend(p0.m_vecPosition, p1.m_vecPosition, p2.m_vecPosition, p3.m_vecPosition, b);
            if (!vecOut.empty() && vecOut.back().m_vecPosition == sSample.m_vecPosition)
                continue;
            sSample.m_vecAxisA = BranchSkinBlend(p0.m_vecAxisA, p1.m_vecAxisA, p2.m_vecAxisA, p3.m_vecAxisA, b);
            sSample.m_vecAxisB = BranchSkinBlend(p0.m_vecAxisB, p1.m_vecAxisB, p2.m_vecAxisB, p3.m_vecAxisB, b);
            sSample.m_vecAxisC = BranchSkinBlend(p0.m_vecAxisC, p1.m_vecAxisC, p2.m_vecAxisC, p3.m_vecAxisC, b);
            OrthonormalizeAxes(sSample.m_vecAxisC, sSample.m_vecAxisA, sSample.m_vecAxisB);
            sSample.m_fRadius = BranchSkinBlend(p0.m_fRadius, p1.m_fRadius, p2.m_fRadius, p3.m_fRadius, b);
            sSample.m_fRadius2 = sSample.m_fRadius;
            sSample.m_fDisplacementWeight = 1.0f;
            BranchSkinDefaultWind(nWindType, sSample.m_aWindData);
            vecOut.push_back(sSample);
        }
    }
    if (vecOut.empty() || vecOut.back().m_vecPosition != vecSpine.back().m_vecPosition)
        vecOut.push_back(vecSpine.back());
    AssignSpineDistances(vecOut);
}

void CBranchNode::BuildSubDCage()
{
    using namespace BranchProperty;
    SubDAttachment& sAttachment = *m_pSubDAttachment;
    const CSkin& skin = m_sSkin.m_cSkin;
    const int nWindType = BranchSkinWindType();
    sAttachment.m_vecVertices.assign(skin.m_uiNumVertices, SSubDCageVertex());
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SSkinVertex& sVertex = skin.m_pVertices[i];
        SSubDCageVertex& sCage = sAttachment.m_vecVertices[i];
        sCage.m_vecPosition = sVertex.in_vPosition.GetXYZ();
        sCage.m_vecNormal = sVertex.in_vNormal.GetXYZ();
        sCage.m_afTexCoord[0] = sVertex.in_vTexCoords.x;
        sCage.m_afTexCoord[1] = sVertex.in_vTexCoords.y;
        sCage.m_afWind[0] = sVertex.in_vBranchWindAlpha.x;
        sCage.m_afWind[1] = sVertex.in_vBranchWindAlpha.y;
        sCage.m_afWind[2] = sVertex.in_vBranchWindAlpha.z;
        sCage.m_afWind[3] = sVertex.in_vBranchWindAlpha.w;
    }
    // Creases hold the rings' shape against the smoothing: thin near the joint without a joint ring.
    const float fRelax = GetEffectiveFloat(eSkinSubDRelaxScale);
    const bool bNoJointRing = sAttachment.m_vecBoundary.empty();
    for (const SFrameVertex& sRing : m_sSkin.m_vecRings)
    {
        const float w = (bNoJointRing ? std::sqrt(std::max(sRing.m_fT, 0.0f)) : 1.0f) * sRing.m_fRadius *
                        (EvaluatePropertyCurve(eSkinSubDRelaxScale, sRing.m_fT) * fRelax);
        for (int32_t k = 0; k < sRing.m_nVertexCount; ++k)
        {
            const int64_t nVertex = static_cast<int64_t>(sRing.m_nFirstVertex) + k;
            if (nVertex >= 0 && static_cast<size_t>(nVertex) < sAttachment.m_vecVertices.size())
                sAttachment.m_vecVertices[static_cast<size_t>(nVertex)].m_fCrease = w;
        }
    }

    // The joint reaches each boundary point from the first-ring vertex of the same index.
    const bool bJoint =
        !sAttachment.HasFailed() && !IsExtension() && !sAttachment.m_vecBoundary.empty() &&
        !m_sSkin.m_vecRings.empty() &&
        static_cast<size_t>(std::max(m_sSkin.m_vecRings.front().m_nVertexCount, 0)) >= sAttachment.m_vecBoundary.size();
    const size_t nRing = bJoint ? sAttachment.m_vecBoundary.size() : 0;
    const uint32_t nQuads = skin.m_pQuadIndices != nullptr ? skin.m_uiNumQuadIndices / 4 : 0;
    // The cage is a closed tube: its faces take the quads with every ring closed at its seam. Where closing
    // turned an index back to the ring's first vertex (the index falls below its neighbour's), the corner
    // keeps the texture pair of the seam vertex the skin itself uses, so the texture does not wrap back.
    const bool bSeamsClosed = sAttachment.m_vecQuadIndices.size() == static_cast<size_t>(nQuads) * 4;
    const uint32_t* pCageQuads = bSeamsClosed ? sAttachment.m_vecQuadIndices.data() : skin.m_pQuadIndices;
    sAttachment.m_vecCageFaces.clear();
    sAttachment.m_vecFaces.clear();
    sAttachment.m_vecFaceInfo.clear();
    sAttachment.m_vecFaceRecords.assign(nRing, BranchSkinPolygon(this));
    for (uint32_t q = 0; q < nQuads; ++q)
    {
        const uint32_t* pQuad = pCageQuads + 4 * q;
        const uint32_t* pSkinQuad = skin.m_pQuadIndices + 4 * q;
        SSubDCageFace sFace;
        SCagePolygon sRecord = BranchSkinPolygon(this);
        for (int c = 0; c < 4; ++c)
        {
            sFace.m_anIndices[c] = static_cast<int32_t>(pQuad[c]);
            sRecord.m_aCorners[c] = BranchSkinCorner(skin, sAttachment.m_vecVertices[pQuad[c]], pQuad[c], nWindType);
        }
        const auto takeSeamPair = [&](int c) {
            const SSkinVertex& sSeam = skin.m_pVertices[pSkinQuad[c]];
            sRecord.m_aCorners[c].m_fU = sSeam.in_vTexCoords.x;
            sRecord.m_aCorners[c].m_fV = sSeam.in_vTexCoords.y;
        };
        if (pQuad[0] < pQuad[1])
            takeSeamPair(0);
        if (pQuad[3] < pQuad[2])
            takeSeamPair(3);
        sAttachment.m_vecCageFaces.push_back(sFace);
        sAttachment.m_vecFaceRecords.push_back(sRecord);
        // The face offered to children, free until a child claims it.
        SSubDFace sOffered;
        SSubDFaceInfo sInfo;
        for (int c = 0; c < 4; ++c)
        {
            sOffered.m_avecCorners[c] = sAttachment.m_vecVertices[pQuad[c]].m_vecPosition;
            sInfo.m_anVertexIds[c] = static_cast<int32_t>(pQuad[c]);
        }
        sAttachment.m_vecFaces.push_back(sOffered);
        sAttachment.m_vecFaceInfo.push_back(sInfo);
    }
    CarryChildClaims();
    std::copy(m_sSkin.m_vecRings.front().m_aWindData, m_sSkin.m_vecRings.front().m_aWindData + 12,
              sAttachment.m_afWindData);
    if (!bJoint)
        return;

    // The joint: one quad per joint-ring point from the branch's first ring to the ring on the parent.
    const auto nBase = static_cast<int32_t>(sAttachment.m_vecVertices.size());
    const int32_t nFirst = m_sSkin.m_vecRings.front().m_nFirstVertex;
    sAttachment.m_vecVertices.insert(sAttachment.m_vecVertices.end(), sAttachment.m_vecBoundary.begin(),
                                     sAttachment.m_vecBoundary.end());
    for (size_t k = 0; k < nRing; ++k)
    {
        const size_t kNext = k + 1 < nRing ? k + 1 : 0;
        SSubDCageFace sFace;
        sFace.m_anIndices[0] = nFirst + static_cast<int32_t>(kNext);
        sFace.m_anIndices[1] = nFirst + static_cast<int32_t>(k);
        sFace.m_anIndices[2] = nBase + static_cast<int32_t>(k);
        sFace.m_anIndices[3] = nBase + static_cast<int32_t>(kNext);
        sAttachment.m_vecCageFaces.push_back(sFace);
        SCagePolygon& sRecord = sAttachment.m_vecFaceRecords[k];
        for (int c = 0; c < 4; ++c)
        {
            const auto uiVertex = static_cast<size_t>(sFace.m_anIndices[c]);
            if (uiVertex >= sAttachment.m_vecVertices.size())
                continue;
            const SSubDCageVertex& sCage = sAttachment.m_vecVertices[uiVertex];
            if (c < 2 && uiVertex < skin.m_uiNumVertices)
                sRecord.m_aCorners[c] = BranchSkinCorner(skin, sCage, static_cast<uint32_t>(uiVertex), nWindType);
            else
            {
                SCageCorner& sCorner = sRecord.m_aCorners[c];
                sCorner.m_vecPosition = sCage.m_vecPosition;
                sCorner.m_fU = sCage.m_afTexCoord[0];
                sCorner.m_fV = sCage.m_afTexCoord[1];
                for (int w = 0; w < 4; ++w)
                    sCorner.m_afWindWeights[w] = nWindType <= c_nBranchSkinWindLastLegacy
                                                     ? std::trunc(sCage.m_afWind[w]) / 1000.0f
                                                     : sCage.m_afWind[w];
            }
        }
    }
    if (sAttachment.m_vecFaceRecords.size() > nRing)
        RelaxSubDJoint(nRing);
}

void CBranchNode::RelaxSubDJoint(size_t nRing)
{
    std::vector<SCagePolygon>& vecRecords = m_pSubDAttachment->m_vecFaceRecords;
    const std::vector<SSubDCageVertex>& vecJointRing = m_pSubDAttachment->m_vecBoundary;
    if (nRing == 0 || vecRecords.size() < 2 * nRing || vecJointRing.size() < nRing)
        return;
    std::vector<OxaVec3> vecMid(nRing);
    OxaVec3 vecCentre(0.0f, 0.0f, 0.0f);
    for (size_t k = 0; k < nRing; ++k)
    {
        const OxaVec3& vecOuter = k + 1 < nRing ? vecRecords[nRing + k].m_aCorners[1].m_vecPosition
                                                : vecRecords[2 * nRing - 1].m_aCorners[0].m_vecPosition;
        vecMid[k] = (vecJointRing[k].m_vecPosition + vecOuter) * 0.5f;
        vecCentre += vecMid[k];
    }
    vecCentre = vecCentre / static_cast<float>(nRing);
    std::vector<float> vecWeight(nRing);
    float fMin = FLT_MAX;
    float fMax = -FLT_MAX;
    for (size_t k = 0; k < nRing; ++k)
    {
        vecWeight[k] = (vecMid[k] - vecCentre).Length();
        fMin = std::min(fMin, vecWeight[k]);
        fMax = std::max(fMax, vecWeight[k]);
    }
    // A round joint needs no relaxing.
    if (fMax - fMin == 0.0f)
        return;
    const float fMidRadius = (fMin + fMax) * 0.5f;
    for (float& w : vecWeight)
        w = std::fabs(w - fMidRadius) / fMidRadius;
    std::vector<OxaVec3> vecNext(nRing);
    for (int nIteration = 0; nIteration < c_nBranchSkinRelaxIterations; ++nIteration)
    {
        for (size_t k = 0; k < nRing; ++k)
        {
            const OxaVec3& vecPrev = vecMid[(k + nRing - 1) % nRing];
            const OxaVec3& vecFollow = vecMid[(k + 1) % nRing];
            vecNext[k] = vecMid[k] + ((vecPrev + vecFollow) * 0.5f - vecMid[k]) * vecWeight[k];
        }
        vecMid.swap(vecNext);
    }

    const float fRelax = GetEffectiveFloat(BranchProperty::eSkinSubDRelaxScale);
    // Moves a joint corner toward its midpoint, spreading its v between it and the corner q on the parent.
    const auto relaxCorner = [fRelax](SCageCorner& sCorner, const SCageCorner& sQ, const OxaVec3& vecMid) {
        const OxaVec3 vecTarget = sCorner.m_vecPosition + (vecMid - sCorner.m_vecPosition) * fRelax;
        sCorner.m_vecDisplacement = vecTarget - sCorner.m_vecPosition;
        const float fToP = (vecTarget - sCorner.m_vecPosition).Length();
        const float fToQ = (vecTarget - sQ.m_vecPosition).Length();
        const float fRatio = fToP + fToQ > 0.0f ? fToQ / (fToP + fToQ) : 1.0f;
        sCorner.m_fV = sQ.m_fV + (sCorner.m_fV - sQ.m_fV) * fRatio;
        return vecTarget;
    };
    for (size_t k = 0; k < nRing; ++k)
    {
        SCagePolygon& sJoint = vecRecords[k];
        SCagePolygon& sQuad = vecRecords[nRing + k];
        const OxaVec3 vecTarget1 = relaxCorner(sJoint.m_aCorners[1], sJoint.m_aCorners[2], vecMid[k]);
        const OxaVec3 vecTarget0 = relaxCorner(sJoint.m_aCorners[0], sJoint.m_aCorners[3], vecMid[(k + 1) % nRing]);
        sQuad.m_aCorners[2].m_vecDisplacement = vecTarget1 - sQuad.m_aCorners[2].m_vecPosition;
        sQuad.m_aCorners[2].m_fV = sJoint.m_aCorners[1].m_fV;
        sQuad.m_aCorners[3].m_vecDisplacement = vecTarget0 - sQuad.m_aCorners[3].m_vecPosition;
        sQuad.m_aCorners[3].m_fV = sJoint.m_aCorners[0].m_fV;
    }
}
