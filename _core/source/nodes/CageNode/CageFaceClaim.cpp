#include "nodes/CageNode/CageFaceClaim.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace
{
constexpr float c_fCageClaimHitEpsilon = 1e-6f;
constexpr float c_fCageClaimMinFacing = 0.25f;
constexpr float c_fCageClaimDegrees = 57.29577951308232f;

// The line through vecStart along vecDirection against triangle (a, b, c), Moller-Trumbore with the unnormalised
// barycentrics: hit when the triangle faces against the direction (det at least 1e-6) and the point lies inside it,
// at any distance along the line in either direction.
bool CageClaimHitsTriangle(const OxaVec3& vecStart, const OxaVec3& vecDirection, const OxaVec3& a, const OxaVec3& b,
                           const OxaVec3& c, OxaVec3& vecHit)
{
    const OxaVec3 e1 = b - a;
    const OxaVec3 e2 = c - a;
    const OxaVec3 p = Cross(vecDirection, e2);
    const float fDet = Dot(e1, p);
    if (!(fDet >= c_fCageClaimHitEpsilon))
        return false;
    const OxaVec3 s = vecStart - a;
    const float u = Dot(s, p);
    if (!(u >= 0.0f && u <= fDet + c_fCageClaimHitEpsilon))
        return false;
    const float v = Dot(vecDirection, Cross(s, e1));
    if (!(v >= 0.0f && u + v <= fDet + c_fCageClaimHitEpsilon))
        return false;
    const float fU = u / fDet;
    const float fV = v / fDet;
    vecHit = a * (1.0f - fU - fV) + b * fU + c * fV;
    return true;
}

// Distance from P to segment [a, b] and the nearest point on it.
float CageClaimSegmentDistance(const OxaVec3& P, const OxaVec3& a, const OxaVec3& b, OxaVec3& vecNearest)
{
    const OxaVec3 ab = b - a;
    const float fLength2 = Dot(ab, ab);
    const float t = fLength2 > 0.0f ? std::clamp(Dot(P - a, ab) / fLength2, 0.0f, 1.0f) : 0.0f;
    vecNearest = a + ab * t;
    return (P - vecNearest).Length();
}

// Whether face k faces the axis and reaches within the footprint around P in the plane across the axis: the
// footprint is the child's radius, widened by the upper spread against D2 and by the lower spread along it.
bool CageClaimWithinFootprint(const CCageFaceView& view, size_t k, const OxaVec3& P, const OxaVec3& a,
                              const OxaVec3& D2, float fRadius, float fUpper, float fLower)
{
    OxaVec3 c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = view.GetCorner(k, i);
    const OxaVec3 n = (Cross(c[1] - c[0], c[2] - c[0]).Normalized() + Cross(c[2] - c[0], c[3] - c[0]).Normalized())
                          .Normalized();
    if (!(Dot(n, a) >= c_fCageClaimMinFacing))
        return false;
    OxaVec3 q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = c[i] - a * Dot(c[i] - P, a);
    for (int i = 0; i < 4; ++i)
    {
        OxaVec3 vecNearest;
        const float d = CageClaimSegmentDistance(P, q[i], q[(i + 1) & 3], vecNearest);
        const float fCos = Dot((P - vecNearest).Normalized(), D2);
        const float fReach = fRadius * (fCos > 0.0f ? 1.0f + fUpper * fCos : 1.0f - fLower * fCos);
        if (d < fReach)
            return true;
    }
    return false;
}

// Faces with three corners in the patch join it until none does; false when such a face is not offered.
bool CageClaimSquarePatch(const CCageFaceView& view, std::vector<uint8_t>& vecIn)
{
    const size_t nFaces = vecIn.size();
    std::set<int32_t> setCorners;
    for (size_t k = 0; k < nFaces; ++k)
        if (vecIn[k] != 0)
            for (int i = 0; i < 4; ++i)
                setCorners.insert(view.GetCornerId(k, i));
    // Each pass adds at least one face, so there are at most as many passes as faces.
    for (bool bChanged = true; bChanged;)
    {
        bChanged = false;
        for (size_t k = 0; k < nFaces; ++k)
        {
            if (vecIn[k] != 0)
                continue;
            int nIn = 0;
            for (int i = 0; i < 4; ++i)
                nIn += setCorners.count(view.GetCornerId(k, i)) != 0 ? 1 : 0;
            if (nIn != 3)
                continue;
            if (!view.IsOffered(k))
                return false;
            vecIn[k] = 1;
            for (int i = 0; i < 4; ++i)
                setCorners.insert(view.GetCornerId(k, i));
            bChanged = true;
        }
    }
    return true;
}
} // namespace

std::mutex& GetCageFaceLock()
{
    static std::mutex s_lock;
    return s_lock;
}

ECageClaimResult ClaimCageFaces(CCageFaceView& view, const OxaVec3& vecStart, const OxaVec3& vecAxis, float fRadius,
                                float fUpperSpread, float fLowerSpread, const SCageClaimOptions& sOptions,
                                SCageClaim& sClaim)
{
    sClaim.m_vecFaces.clear();
    sClaim.m_vecRing.clear();
    sClaim.m_fAngle = 0.0f;
    const size_t nFaces = view.GetFaceCount();

    // The first offered face on the line through the start against the axis; each quad as the triangles
    // (0, 1, 2) and (0, 2, 3), the first tested first.
    const OxaVec3 vecDown = -vecAxis;
    size_t nHit = nFaces;
    for (size_t k = 0; k < nFaces && nHit == nFaces; ++k)
    {
        if (!view.IsOffered(k))
            continue;
        OxaVec3 c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = view.GetCorner(k, i);
        if (CageClaimHitsTriangle(vecStart, vecDown, c[0], c[1], c[2], sClaim.m_vecHit) ||
            CageClaimHitsTriangle(vecStart, vecDown, c[0], c[2], c[3], sClaim.m_vecHit))
            nHit = k;
    }
    if (nHit == nFaces)
        return ECageClaimResult::eNoFaceOnLine;
    const OxaVec3 P = sClaim.m_vecHit;
    OxaVec3 h[4];
    for (int i = 0; i < 4; ++i)
        h[i] = view.GetCorner(nHit, i);
    const OxaVec3 D1 = ((h[1] - h[0]) + (h[2] - h[3])).Normalized();
    const OxaVec3 D2 = ((h[2] - h[1]) + (h[3] - h[0])).Normalized();
    const OxaVec3 a = vecAxis.Normalized();

    // The footprint; a face in it that is not offered blocks the claim before anything is claimed.
    std::vector<uint8_t> vecIn(nFaces, 0);
    bool bAny = false;
    for (size_t k = 0; k < nFaces; ++k)
    {
        if (!CageClaimWithinFootprint(view, k, P, a, D2, fRadius, fUpperSpread, fLowerSpread))
            continue;
        if (!view.IsOffered(k))
            return ECageClaimResult::eBlockedFootprint;
        vecIn[k] = 1;
        bAny = true;
    }
    if (!bAny)
        vecIn[nHit] = 1;
    if (sOptions.m_bRectangular && !CageClaimSquarePatch(view, vecIn))
        return ECageClaimResult::eBlockedFootprint;

    // The claim, and the rim: edges used by one claimed face only; each corner counts the faces using it.
    std::set<std::pair<int32_t, int32_t>> setEdges;
    std::map<int32_t, int> mapUse;
    for (size_t k = 0; k < nFaces; ++k)
    {
        if (vecIn[k] == 0)
            continue;
        view.SetFree(k, false);
        sClaim.m_vecFaces.push_back(static_cast<int32_t>(k));
        for (int i = 0; i < 4; ++i)
        {
            const std::pair<int32_t, int32_t> edge = std::minmax(view.GetCornerId(k, i), view.GetCornerId(k, (i + 1) & 3));
            if (setEdges.erase(edge) == 0)
                setEdges.insert(edge);
            ++mapUse[view.GetCornerId(k, i)];
        }
    }

    // The first rim vertex: of the corners used by at most three claimed faces, the one whose direction from the
    // hit point, in the plane across the axis, leans most towards D1.
    int32_t nFirst = -1;
    float fBest = -10.0f;
    OxaVec3 wBest;
    for (const auto& [nId, nUse] : mapUse)
    {
        OxaVec3 vecCorner;
        if (nUse > 3 || !view.GetVertexPosition(nId, vecCorner))
            continue;
        OxaVec3 w = vecCorner - P;
        w = (w - a * Dot(w, a)).Normalized();
        const float fCos = Dot(w, D1);
        if (fCos > fBest)
        {
            fBest = fCos;
            nFirst = nId;
            wBest = w;
        }
    }
    if (nFirst < 0)
        return ECageClaimResult::eNoRim;
    if (wBest.Length() > 0.0f && D1.Length() > 0.0f && fBest < 1.0f)
        sClaim.m_fAngle = fBest <= -1.0f ? 180.0f : std::acos(fBest) * c_fCageClaimDegrees;
    if (Dot(Cross(wBest, D1), a) > 0.0f)
        sClaim.m_fAngle = -sClaim.m_fAngle;

    // The walk: rim edges by vertex, each list in the order of the edges (smaller, then larger index).
    std::map<int32_t, std::vector<int32_t>> mapNext;
    for (const auto& [nA, nB] : setEdges)
    {
        mapNext[nA].push_back(nB);
        mapNext[nB].push_back(nA);
    }
    const auto itFirst = mapNext.find(nFirst);
    if (itFirst == mapNext.end() || itFirst->second.size() != 2)
        return ECageClaimResult::eNoRim;
    OxaVec3 vecFirst;
    OxaVec3 vecA;
    OxaVec3 vecB;
    view.GetVertexPosition(nFirst, vecFirst);
    if (!view.GetVertexPosition(itFirst->second[0], vecA) || !view.GetVertexPosition(itFirst->second[1], vecB))
        return ECageClaimResult::eNoRim;
    // On a tie the second of the two edges.
    int32_t nNext = Dot((vecA - vecFirst).Normalized(), D2) > Dot((vecB - vecFirst).Normalized(), D2)
                        ? itFirst->second[0]
                        : itFirst->second[1];
    std::vector<int32_t> vecRing{nFirst};
    int32_t nAt = nFirst;
    // Every step uses up one rim edge, so the walk ends after at most as many steps as there are rim edges.
    for (size_t nSteps = 0; nSteps < setEdges.size(); ++nSteps)
    {
        std::vector<int32_t>& vecFrom = mapNext[nAt];
        vecFrom.erase(std::find(vecFrom.begin(), vecFrom.end(), nNext));
        std::vector<int32_t>& vecTo = mapNext[nNext];
        vecTo.erase(std::find(vecTo.begin(), vecTo.end(), nAt));
        if (nNext == nFirst)
            break;
        OxaVec3 vecIgnored;
        if (!view.GetVertexPosition(nNext, vecIgnored))
            return ECageClaimResult::eNoRim;
        if (sOptions.m_bStrictWalk && vecTo.size() != 1)
            return ECageClaimResult::eNoRim; // a corner where the rim branches: no single loop
        vecRing.push_back(nNext);
        if (vecTo.empty())
            break;
        nAt = nNext;
        nNext = vecTo.front();
    }
    sClaim.m_vecRing = std::move(vecRing);
    return ECageClaimResult::eAttached;
}
