// What a SubDiv node answers its children and tools: the point, frame, distance and radius at a parameter along
// its resampled frames, and how sharply it bends at each of them. Both only read the node, so children on other
// workers may ask once this node's geometry phase is done.
#include "nodes/SubDivNode/SubDivNode.h"

#include "nodes/BranchNode/WeldRing.h"

#include <cmath>

namespace
{
constexpr float c_fSubDivQueryDegrees = 57.29577951308232f;
constexpr float c_fSubDivQueryRadians = 0.017453292519943295f;
constexpr float c_fSubDivChildRadiusScale = 0.85f;
constexpr float c_fSubDivParameterSlack = 0.0000001f;

// Row minus its parts along the unit rows before it, normalised; a zero row stays zero.
OxaVec3 SubDivQueryOrthogonal(OxaVec3 v, const OxaVec3* pBefore, int nBefore)
{
    for (int i = 0; i < nBefore; ++i)
        v = v - pBefore[i] * Dot(v, pBefore[i]);
    return v.Normalized();
}

// The angle in degrees between two steps: 0 when either is zero or they are parallel, 180 when opposite.
float SubDivQueryBend(const OxaVec3& a, const OxaVec3& b)
{
    const float fLengths = a.Length() * b.Length();
    if (!(fLengths > 0.0f))
        return 0.0f;
    const float fCos = Dot(a, b) / fLengths;
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * c_fSubDivQueryDegrees;
}
} // namespace

bool CSubDivNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& vecPos, OxaMatrix3& matFrame,
                                OxaMatrix3& matAttachFrame, float& fDistance, float fStartPercent, float fAngle,
                                float& fAttachRadius, SWeldPoint* pWeldPoint, uint32_t /*uiSiblingIndex*/,
                                CGenerator* /*pGenerator*/, int /*nMode*/)
{
    if (m_bAttachFailed || m_vecFrames.empty())
        return false;
    const float t = fStartPercent;
    const float e = t - c_fSubDivParameterSlack;
    size_t nFirst = 0;
    size_t nSecond = 0;
    float u = 1.0f;
    if (!(e <= m_vecFrames.front().m_fT))
    {
        size_t k = 1;
        while (k < m_vecFrames.size() && !(m_vecFrames[k].m_fT >= e))
            ++k;
        if (k == m_vecFrames.size())
            return false; // beyond the last frame: nothing written
        nFirst = k - 1;
        nSecond = k;
        const float fSpan = m_vecFrames[k].m_fT - m_vecFrames[k - 1].m_fT;
        u = fSpan != 0.0f ? (t - m_vecFrames[k - 1].m_fT) / fSpan : 1.0f;
    }
    const SFrameVertex& a = m_vecFrames[nFirst];
    const SFrameVertex& b = m_vecFrames[nSecond];
    if (pWeldPoint != nullptr)
    {
        pWeldPoint->m_nParentRing = static_cast<int32_t>(nFirst);
        pWeldPoint->m_fRingDistance = nFirst == nSecond ? 0.0f : (b.m_fDistance - a.m_fDistance) * u;
    }
    vecPos = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * u;

    // The frames blended element by element, then made orthonormal again.
    OxaVec3 avecRows[3] = {a.m_vecAxisA + (b.m_vecAxisA - a.m_vecAxisA) * u,
                           a.m_vecAxisB + (b.m_vecAxisB - a.m_vecAxisB) * u,
                           a.m_vecAxisC + (b.m_vecAxisC - a.m_vecAxisC) * u};
    for (int i = 0; i < 3; ++i)
        avecRows[i] = SubDivQueryOrthogonal(avecRows[i], avecRows, i);
    // The roll about the direction: a whole turn for a fraction of 1.
    const float fRadians = fAngle * 360.0f * c_fSubDivQueryRadians;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    const OxaVec3 vecSide = avecRows[0] * c + avecRows[1] * s;
    const OxaVec3 vecNormal = avecRows[1] * c - avecRows[0] * s;
    matFrame = OxaMatrix3::FromColumns(vecSide, vecNormal, avecRows[2]);
    matAttachFrame = matFrame;
    fDistance = a.m_fDistance + (b.m_fDistance - a.m_fDistance) * u + m_fDistanceFromParentBase;
    fAttachRadius = (a.m_fRadius + (b.m_fRadius - a.m_fRadius) * u) * c_fSubDivChildRadiusScale;

    // A sunk start moves every point back by one vector, along the second frame's direction.
    const float fSink = GetScaledSink();
    if (fSink != 0.0f && m_vecFrames.size() >= 2)
        vecPos = vecPos - m_vecFrames[1].m_vecAxisC * fSink;
    return true;
}

void CSubDivNode::GetSpineSegment(std::vector<std::pair<float, float>>& vecBends) const
{
    const size_t n = m_vecFrames.size();
    if (n < 3)
        return;
    vecBends.assign(n, {0.0f, 0.0f});
    vecBends.back() = {1.0f, 0.0f};
    for (size_t i = 1; i + 1 < n; ++i)
        vecBends[i] = {m_vecFrames[i].m_fT,
                       SubDivQueryBend(m_vecFrames[i].m_vecPosition - m_vecFrames[i - 1].m_vecPosition,
                                       m_vecFrames[i + 1].m_vecPosition - m_vecFrames[i].m_vecPosition)};
}
