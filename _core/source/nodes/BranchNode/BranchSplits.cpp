// Splits of a branch skin: whether a branch splits on this run, and the reshaping of a split branch's rings
// into two diverging sides with a spine for each side.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nSplitMessageOneUTile = 26;
constexpr int32_t c_nSplitMessageSubD = 27;
constexpr float c_fSplitPi = 3.14159265f;
constexpr float c_fSplitDegrees = c_fSplitPi / 180.0f;

void SplitReport(CBranchNode& node, int32_t nId)
{
    if (node.m_pGenerator != nullptr)
        ReportMessage(&node.m_pGenerator->m_sMessageCollector, nId, static_cast<CGrovanithBaseObject*>(&node));
}

struct SSplitSideFrame
{
        OxaVec3 m_vecA; // after the turn about the spine axis only: the dividing point lies along it
        OxaVec3 m_vecAxisA;
        OxaVec3 m_vecAxisB;
        OxaVec3 m_vecAxisC;
};

// One side's axes: the ring's axes turned about the spine axis to the side's centre, leaned out by the tilt,
// then twisted about the side's first axis (angles in degrees).
SSplitSideFrame SplitSideFrame(const SFrameVertex& sRing, float fTurn, float fTilt, float fTwist)
{
    SSplitSideFrame s;
    OxaVec3 A = sRing.m_vecAxisA;
    OxaVec3 B = sRing.m_vecAxisB;
    OxaVec3 C = sRing.m_vecAxisC;
    if (fTurn != 0.0f)
    {
        const float c = std::cos(fTurn * c_fSplitDegrees);
        const float sn = std::sin(fTurn * c_fSplitDegrees);
        const OxaVec3 A1 = A * c + B * sn;
        B = B * c - A * sn;
        A = A1;
    }
    s.m_vecA = A;
    if (fTilt != 0.0f)
    {
        const float c = std::cos(fTilt * c_fSplitDegrees);
        const float sn = std::sin(fTilt * c_fSplitDegrees);
        const OxaVec3 A2 = A * c - C * sn;
        C = C * c + A * sn;
        A = A2;
    }
    if (fTwist != 0.0f)
    {
        const float c = std::cos(fTwist * c_fSplitDegrees);
        const float sn = std::sin(fTwist * c_fSplitDegrees);
        const OxaVec3 B2 = B * c + C * sn;
        C = C * c - B * sn;
        B = B2;
    }
    s.m_vecAxisA = A;
    s.m_vecAxisB = B;
    s.m_vecAxisC = C;
    return s;
}
} // namespace

void CBranchNode::DecideSplit(float fUTiles)
{
    m_nSplitState = 1;
    if (m_bBroken || m_bTrimmed)
        return;
    const float fChance = GetEffectiveFloat(eBranchRecordSkinSplitsChance);
    if (fChance == 0.0f)
        return;
    const auto uiSeed = static_cast<uint32_t>(GetEffectiveInt(eBranchRecordSkinSplitsSeed));
    if (fChance > RandomTable[uiSeed % 9999u + 1u])
        m_nSplitState = 2;
    if (fUTiles < 2.0f && fChance > 0.0f)
    {
        SplitReport(*this, c_nSplitMessageOneUTile);
        m_nSplitState = 1;
    }
    if (UsesSubDAttachment())
    {
        SplitReport(*this, c_nSplitMessageSubD);
        m_nSplitState = 1;
    }
}

void CBranchNode::ComputeSplits(SBranchSkinRecord& sRecord, int /*nLod*/)
{
    STexCoordSettings sSettings;
    GetTexCoordSettings(sSettings);
    const int k = static_cast<int>(sSettings.m_fURepeat + 0.5f);
    std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    CSkin& skin = sRecord.m_cSkin;
    // Fewer than two whole U tiles leave no side to split off (the decision refuses them too).
    if (k < 2)
        return;

    float fBalance = GetEffectiveFloat(eBranchRecordSkinSplitsBalance);
    int s1 = static_cast<int>(fBalance * static_cast<float>(k) + 0.5f);
    if (s1 <= 0)
    {
        s1 = 1;
        fBalance = std::max(fBalance, 0.5f / static_cast<float>(k));
    }
    if (s1 >= k)
    {
        s1 = k - 1;
        fBalance = std::min(fBalance, 1.0f - 0.5f / static_cast<float>(k));
    }
    if (fBalance <= 1.0f - fBalance)
        m_uBranchFlags |= c_uBranchSplitSideSmaller;

    const float fSpread1 = GetEffectiveFloat(eBranchRecordSkinSplitsSpread1);
    const float fSpread2 = GetEffectiveFloat(eBranchRecordSkinSplitsSpread2);
    const float m = (fSpread1 + fSpread2) * 0.5f;
    const float eIn = GetEffectiveFloat(eBranchRecordSkinSplitsSmoothInner) * 10.0f * (1.0f + 2.0f * m);
    const float eOut =
        std::max(1.0f, (GetEffectiveFloat(eBranchRecordSkinSplitsSmoothOuter) * 0.9f + 0.1f) * 10.0f * (1.0f - 0.85f * m));
    const float fTilt1 = fSpread1 * 45.0f;
    const float fTilt2 = fSpread2 * 45.0f;
    const float fExpand1 = 1.0f + GetEffectiveFloat(eBranchRecordSkinSplitsExpandSide1);
    const float fExpand2 = 1.0f + GetEffectiveFloat(eBranchRecordSkinSplitsExpandSide2);
    const float h1 = static_cast<float>(s1) * 360.0f / static_cast<float>(k) * 0.5f;
    float fTwist = -GetEffectiveFloat(BranchProperty::eSpineTwist) * m_fLength;
    if (!vecRings.empty() && vecRings.front().m_fRadius != 0.0f)
        fTwist *= vecRings.back().m_fRadius / vecRings.front().m_fRadius;
    const float fOffsetWeight = m * 0.5f;
    const bool bMirrored = IsExtension() && TestState(c_uiStateEndContinuation);

    auto pSides = std::make_unique<std::array<std::vector<SFrameVertex>, 2>>();
    (*pSides)[0].reserve(vecRings.size());
    (*pSides)[1].reserve(vecRings.size());
    const size_t F = vecRings.size();
    for (size_t i = 0; i < F; ++i)
    {
        const SFrameVertex& sRing = vecRings[i];
        const float t = F > 1 ? static_cast<float>(i) / static_cast<float>(F - 1) : 0.0f;
        const float r = sRing.m_fRadius;
        const OxaVec3 P = sRing.m_vecPosition;
        const SSplitSideFrame sSide1 = SplitSideFrame(sRing, h1, fTilt1, fTwist);
        const SSplitSideFrame sSide2 = SplitSideFrame(sRing, h1 + 180.0f, fTilt2, fTwist);
        const OxaVec3 M = P + sSide1.m_vecA * (r * (1.0f - 2.0f * fBalance));
        const float r1 = r * fBalance * (1.0f + fSpread1 * 0.5f) * fExpand1;
        const float r2 = r * (1.0f - fBalance) * (1.0f + fSpread2 * 0.5f) * fExpand2;
        const OxaVec3 Z1 = M + sSide1.m_vecAxisA * r1;
        const OxaVec3 Z2 = M + sSide2.m_vecAxisA * r2;
        const float wIn = std::pow(t, eIn);
        const float wOut = std::pow(t, eOut);
        const float L = i + 1 < F ? vecRings[i + 1].m_fDistance - sRing.m_fDistance : 0.0f;
        const float fPush = t * fOffsetWeight * L;

        const int n = sRing.m_nVertexCount;
        const int w = n / k;
        const int c = s1 * w;
        const bool bInSkin = n > 0 && c > 0 && sRing.m_nFirstVertex >= 0 &&
                             static_cast<uint64_t>(sRing.m_nFirstVertex) + static_cast<uint64_t>(n) <= skin.m_uiNumVertices;
        const auto MoveVertex = [&](int nVertex, float a, float fTheta, const SSplitSideFrame& sSide, const OxaVec3& Z,
                                    float fRadius) {
            SSkinVertex& sVertex = skin.m_pVertices[sRing.m_nFirstVertex + nVertex];
            const OxaVec3 vecTarget =
                Z + (sSide.m_vecAxisA * std::cos(fTheta) + sSide.m_vecAxisB * std::sin(fTheta)) * fRadius;
            const float fBase = a < 0.5f ? 1.0f - 2.0f * a : 2.0f * (a - 0.5f);
            const float fWeight = fBase * (wIn - wOut) + wOut;
            OxaVec3 v = sVertex.in_vPosition.GetXYZ();
            v = v + (vecTarget - v) * fWeight;
            v = v + sRing.m_vecAxisC * (fBase * fBase * fBase * t * fPush);
            sVertex.in_vPosition = OxaVec4(v, sVertex.in_vPosition.w);
            sVertex.in_vLodData = OxaVec4(v, sVertex.in_vLodData.w);
        };
        if (bInSkin)
        {
            for (int j = 0; j <= c; ++j)
            {
                const float a = static_cast<float>(j) / static_cast<float>(c);
                MoveVertex(bMirrored ? n - 1 - j : j, a, a * 2.0f * c_fSplitPi - c_fSplitPi, sSide1, Z1, r1);
            }
            for (int j = 1; c + 1 < n && j <= n - c - 1; ++j)
            {
                const float a = static_cast<float>(j) / static_cast<float>(n - c - 1);
                MoveVertex(bMirrored ? n - 1 - c - j : c + j, a, a * 2.0f * c_fSplitPi + c_fSplitPi, sSide2, Z2, r2);
            }
        }

        for (int nSide = 0; nSide < 2; ++nSide)
        {
            const SSplitSideFrame& sSide = nSide == 0 ? sSide1 : sSide2;
            SFrameVertex sSideRing = sRing;
            sSideRing.m_vecAxisA = sSide.m_vecAxisA;
            sSideRing.m_vecAxisB = sSide.m_vecAxisB;
            sSideRing.m_vecAxisC = sSide.m_vecAxisC;
            sSideRing.m_vecPosition = P + ((nSide == 0 ? Z1 : Z2) - P) * t;
            sSideRing.m_fRadius = nSide == 0 ? r1 : r2;
            // A mirrored ring runs the other way round: side 2 starts at its first vertex, side 1 ends at its last.
            if (nSide == 0)
                sSideRing.m_nFirstVertex = sRing.m_nFirstVertex + (bMirrored ? n - 1 - c : 0);
            else
                sSideRing.m_nFirstVertex = sRing.m_nFirstVertex + (bMirrored ? 0 : c);
            sSideRing.m_nVertexCount = nSide == 0 ? c + 1 : n - c;
            (*pSides)[static_cast<size_t>(nSide)].push_back(sSideRing);
        }
    }
    sRecord.m_pSplitRings = std::move(pSides);
}
