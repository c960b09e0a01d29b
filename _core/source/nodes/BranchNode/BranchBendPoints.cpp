// Bend points of a branch for the bifurcation mode: where the spine turns after running straight on both
// sides, with the roll that turns a child toward the outside of the bend.
#include "nodes/BranchNode/BranchNode.h"

#include <algorithm>
#include <cmath>

namespace
{
// Degrees between two directions: 0 when either has no length, 0 and 180 at the ends of the cosine range.
float BendPointAngle(const OxaVec3& u, const OxaVec3& v)
{
    const float r = u.Length() * v.Length();
    if (r == 0.0f)
        return 0.0f;
    const float c = Dot(u, v) / r;
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 180.0f;
    return std::acos(c) * 57.295776f;
}

OxaVec3 BendUnitOrSame(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f ? v / fLength : v;
}

struct SBendCandidate
{
        float m_fPosition = 0.0f;
        float m_fScore = 0.0f;
        OxaVec3 m_vecOutward;
        float m_fAngle = 0.0f;
        size_t m_nPoint = 0;
};
} // namespace

void CBranchNode::FindBifurcationPoints(std::vector<std::pair<float, float>>& vecPoints, bool /*bUsePreEditSpine*/,
                                        float fThreshold, float fFraction, float fHalfSpacing,
                                        float fLocality) const
{
    // fHalfSpacing is the window w, fLocality the blend b between straightness and bend.
    const float w = fHalfSpacing;
    if (w == 0.0f)
        return;
    const float T = fFraction * 90.0f;
    const float fScoreThreshold = fThreshold * 0.25f;
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    const size_t n = vecSpine.size();
    if (n < 3)
        return;
    const auto p = [&](size_t k) { return vecSpine[k].m_vecPosition; };
    const auto t = [&](size_t k) { return vecSpine[k].m_fT; };

    std::vector<SBendCandidate> vecFound;
    for (size_t i = 1; i + 1 < n; ++i)
    {
        // How far the spine runs straight before the point: the run stops at the first segment turned by T.
        OxaVec3 vecBack = p(i) - p(i - 1);
        float fReachBack = t(i) - t(i - 1);
        for (size_t k = i - 1; k-- > 0;)
        {
            const OxaVec3 s = p(k + 1) - p(k);
            if (BendPointAngle(s, vecBack) >= T)
                break;
            fReachBack = t(i) - t(k);
            vecBack = vecBack + s * std::pow(1.0f - (t(i) - t(k)), 5.0f);
        }
        OxaVec3 vecForward = p(i + 1) - p(i);
        float fReachForward = t(i + 1) - t(i);
        for (size_t k = i + 2; k < n; ++k)
        {
            const OxaVec3 s = p(k) - p(k - 1);
            if (BendPointAngle(s, vecForward) >= T)
                break;
            fReachForward = t(k) - t(i);
            vecForward = vecForward + s * std::pow(1.0f - (t(k) - t(i)), 5.0f);
        }
        const float S = (std::clamp(fReachBack / w, 0.0f, 1.0f) + std::clamp(fReachForward / w, 0.0f, 1.0f)) / 2.0f;
        const float A = BendPointAngle(p(i) - p(i - 1), p(i + 1) - p(i));
        const float c = std::clamp(A / 90.0f, 0.0f, 1.0f);
        const float q = S * std::clamp(std::sqrt(c), 0.0f, 1.0f);
        const float fScore = q + (c - q) * fLocality;
        if (fScore >= fScoreThreshold)
        {
            SBendCandidate sCandidate;
            sCandidate.m_fPosition = t(i);
            sCandidate.m_fScore = fScore;
            sCandidate.m_vecOutward = BendUnitOrSame(vecBack) - BendUnitOrSame(vecForward);
            sCandidate.m_fAngle = A;
            sCandidate.m_nPoint = i;
            vecFound.push_back(sCandidate);
        }
    }

    // Close candidates merge into the stronger one (the later one on a tie).
    const float m = w / 2.0f;
    for (size_t j = 0; j + 1 < vecFound.size();)
    {
        if (vecFound[j + 1].m_fPosition - vecFound[j].m_fPosition < m)
            vecFound.erase(vecFound.begin() +
                           static_cast<std::ptrdiff_t>(vecFound[j].m_fScore >= vecFound[j + 1].m_fScore ? j + 1 : j));
        else
            ++j;
    }

    for (const SBendCandidate& sCandidate : vecFound)
    {
        const SFrameVertex& sPoint = vecSpine[sCandidate.m_nPoint];
        const OxaVec3& O = sCandidate.m_vecOutward;
        const float phi = BendPointAngle(sPoint.m_vecAxisB, O);
        const auto turnedAngle = [&](float fDegrees) {
            const float r = fDegrees * 0.017453292f;
            const OxaVec3 vecSecond = sPoint.m_vecAxisA * -std::sin(r) + sPoint.m_vecAxisB * std::cos(r);
            return BendPointAngle(vecSecond, O);
        };
        float fRoll = 0.0f;
        if (phi != 0.0f)
            fRoll = turnedAngle(phi) < turnedAngle(-phi) ? phi / 360.0f : -phi / 360.0f;
        vecPoints.emplace_back(sCandidate.m_fPosition + 0.01f * std::clamp(sCandidate.m_fAngle / 90.0f, 0.0f, 1.0f),
                               fRoll);
    }
}
