#include "mesh_tools/CutoutPointGeneration.h"

#include "triangulation/DelaunayTriangulation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

namespace
{
constexpr int c_nCoarseRows = 128;
constexpr int c_nFineRows = 512;
// Both the slices march and the adaptive shrink stop moving points after this many iterations.
constexpr int c_nLongPassLimit = 9999;
// The adaptive outward pass always runs this often; the edge push at most this often.
constexpr int c_nShortPassLimit = 99;

using SIndexPair = std::pair<int, int>;

bool Opaque(const SCutoutOpacityImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.m_nWidth || y >= image.m_nHeight)
        return false;
    const size_t nBit = size_t(y) * size_t(image.m_nWidth) + size_t(x);
    return nBit < image.m_vecBits.size() && image.m_vecBits[nBit];
}

bool Empty(const SCutoutOpacityImage& image)
{
    return image.m_vecBits.empty() || image.m_nWidth <= 0 || image.m_nHeight <= 0;
}

OxaVec3 Unit(const OxaVec3& v)
{
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return fLength > 0.0f ? v * (1.0f / fLength) : OxaVec3(0.0f, 0.0f, 0.0f);
}

OxaVec3 Mean(const std::vector<OxaVec3>& vecPoints)
{
    OxaVec3 vSum(0.0f, 0.0f, 0.0f);
    for (const OxaVec3& p : vecPoints)
        vSum = vSum + p;
    return vecPoints.empty() ? vSum : vSum * (1.0f / float(vecPoints.size()));
}

float SquaredDistance(const OxaVec3& a, const OxaVec3& b)
{
    const OxaVec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

struct SBox
{
        // The corners lie in the plane: only u and v are tracked, z stays 0.
        OxaVec3 m_vMin{FLT_MAX, FLT_MAX, 0.0f};
        OxaVec3 m_vMax{-FLT_MAX, -FLT_MAX, 0.0f};

        bool IsEmpty() const { return m_vMin.x > m_vMax.x; }
        void Extend(const OxaVec3& p)
        {
            m_vMin = OxaVec3(std::min(m_vMin.x, p.x), std::min(m_vMin.y, p.y), 0.0f);
            m_vMax = OxaVec3(std::max(m_vMax.x, p.x), std::max(m_vMax.y, p.y), 0.0f);
        }
};

// The pivot from the lowest rows holding opaque texels, weighted towards row 0.
void PlacePivot(SCutoutEditorState& state, const SCutoutOpacityImage& image)
{
    const int K = std::min(image.m_nHeight, 6) - 1;
    if (K < 1)
        return;
    float fSx = 0.0f, fSy = 0.0f, fTx = 0.0f, fTy = 0.0f;
    int nCounted = 0;
    for (int y = 0; y < image.m_nHeight && nCounted < K; ++y)
    {
        const float fBase = 1.0f - float(y) / float(K);
        const float wx = fBase * fBase;
        const float wy = wx * wx * wx * wx;
        bool bRow = false;
        for (int x = 0; x < image.m_nWidth; ++x)
        {
            if (!Opaque(image, x, y))
                continue;
            fSx += float(x) * wx / float(image.m_nWidth);
            fSy += float(y) * wy / float(image.m_nHeight);
            fTx += wx;
            fTy += wy;
            bRow = true;
        }
        if (bRow)
            ++nCounted;
    }
    // Without opaque texels, or with opaque texels only on row K, which weigh nothing, the pivot stays rather than
    // becoming 0 / 0. The v weight is the fourth power of the u weight (at least 0.04 where not 0), so the two
    // sums are 0 together.
    if (fTx <= 0.0f)
        return;
    state.m_vecPoints[0] = OxaVec3(fSx / fTx, fSy / fTy, 0.0f);
}

// The corners of every opaque texel, once each, in texel order.
std::vector<OxaVec3> CornerPoints(const SCutoutOpacityImage& image, SBox& box)
{
    std::set<SIndexPair> setCorners;
    std::vector<OxaVec3> vecPoints;
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x)
        {
            if (!Opaque(image, x, y))
                continue;
            const SIndexPair aCorners[4] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
            for (const SIndexPair& corner : aCorners)
                if (setCorners.insert(corner).second)
                {
                    const OxaVec3 p(float(corner.first) / float(image.m_nWidth),
                                    float(corner.second) / float(image.m_nHeight), 0.0f);
                    vecPoints.push_back(p);
                    box.Extend(p);
                }
        }
    return vecPoints;
}

std::vector<OxaVec3> GenerateSlices(int N, bool bCenter, const SBox& box, const CutoutOpacityRenderer& fnRender)
{
    std::vector<OxaVec3> vecPoints;
    if (box.IsEmpty())
        return vecPoints;
    const int R = std::max(1, N / 2);
    const OxaVec3 vExtent = box.m_vMax - box.m_vMin;
    const float fSpacing = R > 1 ? vExtent.y / float(R - 1) : 0.0f;
    for (const float fX : {box.m_vMin.x, box.m_vMax.x})
        for (int k = 0; k < R; ++k)
            vecPoints.emplace_back(fX, box.m_vMin.y + float(k) * fSpacing, 0.0f);
    if (bCenter)
        for (int k = 0; k < R; ++k)
            vecPoints.emplace_back(0.5f, box.m_vMin.y + float(k) * fSpacing, 0.0f);

    const SCutoutOpacityImage fine = fnRender(c_nFineRows, true);
    if (!Empty(fine))
    {
        const float fStep = 0.25f / float(std::max(fine.m_nWidth, fine.m_nHeight));
        // One side's column marches across (+1 inward from the left, -1 from the right) while the polyline
        // through its neighbours stays clear of opaque texels.
        auto pass = [&](int nFirst, float fDirection) {
            bool bMoved = false;
            for (int k = 0; k < R; ++k)
            {
                OxaVec3& p = vecPoints[size_t(nFirst + k)];
                OxaVec3 c(p.x + fDirection * fStep, p.y, 0.0f);
                // A side point goes no farther than the centre line, or without one than the far border: in a
                // row clear of opaque texels it would otherwise march on out of the texture.
                const float fBound = bCenter ? 0.5f : (fDirection > 0.0f ? 1.0f : 0.0f);
                c.x = fDirection > 0.0f ? std::min(c.x, fBound) : std::max(c.x, fBound);
                if (k > 0 && CutoutSegmentBlocked(fine, c, vecPoints[size_t(nFirst + k - 1)]))
                    continue;
                if (k < R - 1 && CutoutSegmentBlocked(fine, c, vecPoints[size_t(nFirst + k + 1)]))
                    continue;
                bMoved = bMoved || c.x != p.x; // a march moves along u only
                p = c;
            }
            return bMoved;
        };
        for (int nIteration = 0; nIteration < c_nLongPassLimit; ++nIteration)
        {
            const bool bLeft = pass(0, 1.0f);
            const bool bRight = pass(R, -1.0f);
            if (!bLeft && !bRight)
                break;
        }
    }
    // The weld merges coinciding points and orders them by u, then v; no triangle is needed for that.
    std::vector<int> vecNoTriangles;
    WeldVertices(vecPoints, vecNoTriangles);
    return vecPoints;
}

// The closest pair merges towards its point farther from the centroid until N points are left.
void Simplify(std::vector<OxaVec3>& vecPoints, int N)
{
    const OxaVec3 c = Mean(vecPoints);
    while (vecPoints.size() > size_t(N) && vecPoints.size() >= 2)
    {
        size_t nBestI = 0, nBestK = 1;
        float fBest = SquaredDistance(vecPoints[0], vecPoints[1]);
        for (size_t i = 0; i < vecPoints.size(); ++i)
            for (size_t k = i + 1; k < vecPoints.size(); ++k)
            {
                const float fDistance = SquaredDistance(vecPoints[i], vecPoints[k]);
                if (fDistance < fBest)
                {
                    fBest = fDistance;
                    nBestI = i;
                    nBestK = k;
                }
            }
        const OxaVec3& pi = vecPoints[nBestI];
        const OxaVec3& pk = vecPoints[nBestK];
        const OxaVec3 f = SquaredDistance(pi, c) > SquaredDistance(pk, c) ? pi : pk;
        vecPoints[nBestI] = (f * 2.0f + pi + pk) * 0.25f;
        vecPoints.erase(vecPoints.begin() + std::ptrdiff_t(nBestK));
    }
}

std::vector<int> Triangles(const std::vector<OxaVec3>& vecPoints, const std::vector<bool>* pMask = nullptr,
                           int nWidth = 0, int nHeight = 0)
{
    CDelaunayTriangulation triangulation;
    triangulation.AddVertices(vecPoints);
    triangulation.DoTriangulate();
    if (pMask != nullptr)
        triangulation.RemoveTrianglesByMask(*pMask, int64_t(pMask->size()), nWidth, nHeight, false);
    std::vector<int> vecIndices;
    triangulation.GetTriangleIndices(vecIndices);
    return vecIndices;
}

bool AnyBlocked(const SCutoutOpacityImage& image, const OxaVec3& p, const std::vector<OxaVec3>& vecPoints,
                const std::vector<int>& vecNeighbours)
{
    for (const int n : vecNeighbours)
        if (CutoutSegmentBlocked(image, p, vecPoints[size_t(n)]))
            return true;
    return false;
}

std::vector<OxaVec3> GenerateAdaptive(SCutoutEditorState& state, int N, const SBox& box,
                                      const std::vector<OxaVec3>& vecCorners, const CutoutOpacityRenderer& fnRender)
{
    std::vector<OxaVec3> vecPoints;
    if (box.IsEmpty())
        return vecPoints;
    if (N == 4)
        vecPoints = {OxaVec3(box.m_vMin.x, box.m_vMin.y, 0.0f), OxaVec3(box.m_vMax.x, box.m_vMin.y, 0.0f),
                     OxaVec3(box.m_vMax.x, box.m_vMax.y, 0.0f), OxaVec3(box.m_vMin.x, box.m_vMax.y, 0.0f)};
    else
    {
        CDelaunayTriangulation triangulation;
        triangulation.AddVertices(vecCorners);
        triangulation.GetBorder(vecPoints);
        Simplify(vecPoints, N);
    }

    // Edges of exactly one triangle, and each point's neighbours along them in key order.
    std::set<SIndexPair> setBoundary;
    const std::vector<int> vecTriangles = Triangles(vecPoints);
    for (size_t t = 0; t < vecTriangles.size(); t += 3) // three indices to a triangle
        for (int e = 0; e < 3; ++e)
        {
            const int a = vecTriangles[t + size_t(e)];
            const int b = vecTriangles[t + size_t((e + 1) % 3)];
            const SIndexPair key(std::min(a, b), std::max(a, b));
            if (setBoundary.erase(key) == 0)
                setBoundary.insert(key);
        }
    std::vector<std::vector<int>> vecNeighbours(vecPoints.size());
    for (const SIndexPair& key : setBoundary)
    {
        vecNeighbours[size_t(key.first)].push_back(key.second);
        vecNeighbours[size_t(key.second)].push_back(key.first);
    }

    const SCutoutOpacityImage fine = fnRender(c_nFineRows, true);
    if (!Empty(fine) && !vecPoints.empty())
    {
        const float fLargest = float(std::max(fine.m_nWidth, fine.m_nHeight));
        const float h = 0.5f / fLargest;
        const float fStep = 0.25f / fLargest;

        for (int nIteration = 0; nIteration < c_nShortPassLimit; ++nIteration)
            for (size_t i = 0; i < vecPoints.size(); ++i)
            {
                if (vecNeighbours[i].size() < 2)
                    continue;
                OxaVec3& p = vecPoints[i];
                const OxaVec3& p0 = vecPoints[size_t(vecNeighbours[i][0])];
                const OxaVec3& p1 = vecPoints[size_t(vecNeighbours[i][1])];
                if (CutoutSegmentBlocked(fine, p, p0))
                    p = p + Unit(p - p1) * h;
                if (CutoutSegmentBlocked(fine, p, p1))
                    p = p + Unit(p - p0) * h;
            }

        const OxaVec3 c = Mean(vecPoints);
        for (int nIteration = 0; nIteration < c_nLongPassLimit; ++nIteration)
        {
            bool bMoved = false;
            for (size_t i = 0; i < vecPoints.size(); ++i)
            {
                OxaVec3& p = vecPoints[i];
                const std::vector<int>& vecMine = vecNeighbours[i];
                const OxaVec3 c1 = p + Unit(c - p) * fStep;
                OxaVec3 vNew = p;
                const auto itBlocked = std::find_if(vecMine.begin(), vecMine.end(), [&](int n) {
                    return CutoutSegmentBlocked(fine, c1, vecPoints[size_t(n)]);
                });
                if (itBlocked == vecMine.end())
                    vNew = c1;
                else
                {
                    const OxaVec3 c2 = p + Unit(vecPoints[size_t(*itBlocked)] - p) * fStep;
                    if (!AnyBlocked(fine, c2, vecPoints, vecMine))
                        vNew = c2;
                }
                bMoved = bMoved || vNew.x != p.x || vNew.y != p.y;
                p = vNew;
            }
            if (!bMoved)
                break;
        }

        // Points pushed out of the square come back onto it. Moving back along the neighbours' mean direction
        // first would change nothing: that move stops where the first axis reaches its bound, so neither axis
        // crosses the bound it lies beyond, and the clamp then takes both onto them anyway; with one axis inside
        // (or a zero direction component) the move is nothing but the clamp.
        for (OxaVec3& p : vecPoints)
        {
            p.x = std::clamp(p.x, 0.0f, 1.0f);
            p.y = std::clamp(p.y, 0.0f, 1.0f);
        }

        for (int nIteration = 0; nIteration < c_nShortPassLimit && !setBoundary.empty(); ++nIteration)
        {
            bool bMoved = false;
            for (const SIndexPair& key : setBoundary)
            {
                OxaVec3& pa = vecPoints[size_t(key.first)];
                OxaVec3& pb = vecPoints[size_t(key.second)];
                if (!CutoutSegmentBlocked(fine, pa, pb))
                    continue;
                const OxaVec3 r = Unit((pa + pb) * 0.5f - c);
                const OxaVec3 e = Unit(pb - pa);
                const OxaVec3 n = e.y * r.x - e.x * r.y < 0.0f ? OxaVec3(-e.y, e.x, 0.0f) : OxaVec3(e.y, -e.x, 0.0f);
                const OxaVec3 vDirection = Unit(r * 0.5f + n);
                const OxaVec3 vOldSum = pa + pb;
                for (OxaVec3* p : {&pa, &pb})
                {
                    *p = *p + vDirection * fStep;
                    p->x = std::clamp(p->x, 0.0f, 1.0f);
                    p->y = std::clamp(p->y, 0.0f, 1.0f);
                }
                // Only u and v move: the points, the centroid and hence the direction all have z = 0.
                const OxaVec3 vChange = vOldSum - (pa + pb);
                if (vChange.x * vChange.x + vChange.y * vChange.y >= 1e-6f)
                    bMoved = true;
            }
            if (!bMoved)
                break;
        }
    }

    // Only points of a triangle that covers an opaque texel stay, in the order the triangles name them.
    const std::vector<int> vecKept = Triangles(vecPoints, &state.m_vecOpacity, state.m_nOpacityWidth,
                                               state.m_nOpacityHeight);
    std::vector<char> vecUsed(vecPoints.size(), 0);
    std::vector<OxaVec3> vecFiltered;
    for (const int n : vecKept)
        if (vecUsed[size_t(n)] == 0) // the triangulator's indices name its points
        {
            vecUsed[size_t(n)] = 1;
            vecFiltered.push_back(vecPoints[size_t(n)]);
        }
    return vecFiltered;
}
} // namespace

bool CutoutSegmentBlocked(const SCutoutOpacityImage& image, const OxaVec3& a, const OxaVec3& b)
{
    if (Empty(image))
        return false;
    const int W = image.m_nWidth;
    const int H = image.m_nHeight;
    const int ax = int(a.x * float(W) + 0.5f), ay = int(a.y * float(H) + 0.5f);
    const int bx = int(b.x * float(W) + 0.5f), by = int(b.y * float(H) + 0.5f);
    const bool bMajorY = std::abs(by - ay) > std::abs(bx - ax);
    // (major, minor) of both ends, the start being the end with the smaller major coordinate; ends on one major
    // coordinate leave no texel to walk.
    const SIndexPair endA = bMajorY ? SIndexPair(ay, ax) : SIndexPair(ax, ay);
    const SIndexPair endB = bMajorY ? SIndexPair(by, bx) : SIndexPair(bx, by);
    const auto [start, end] = std::minmax(endA, endB);
    const int sMajor = start.first, sMinor = start.second;
    const int eMajor = end.first, eMinor = end.second;
    const int L = eMajor - sMajor;
    int nMinor = sMinor;
    const int D = std::abs(eMinor - sMinor);
    // +1 or -1 towards the far end; 0 when both ends share the minor coordinate, which then never steps.
    const int nStep = (eMinor - sMinor) / std::max(D, 1);
    int nError = L / 2;
    for (int nMajor = sMajor; nMajor < eMajor; ++nMajor)
    {
        if (bMajorY ? Opaque(image, nMinor, nMajor) : Opaque(image, nMajor, nMinor))
            return true;
        nError -= D;
        if (nError < 0)
        {
            nMinor += nStep;
            nError += L;
        }
    }
    return false;
}

int CutoutPointBudget(int nDensity)
{
    return int(float(nDensity) / 10000.0f * 16.0f + 4.0f);
}

void GenerateCutoutPoints(SCutoutEditorState& state, bool bSlices, bool bCenter, int nDensity,
                          const CutoutOpacityRenderer& fnRender)
{
    if (!fnRender)
        return;
    const SCutoutOpacityImage coarse = fnRender(c_nCoarseRows, true);
    if (Empty(coarse))
        return;
    // Only the pivot stays of the old points (one at the origin when there was none).
    state.m_vecPoints.resize(1, OxaVec3(0.0f, 0.0f, 0.0f));
    PlacePivot(state, coarse);
    SBox box;
    const std::vector<OxaVec3> vecCorners = CornerPoints(coarse, box);
    const int N = CutoutPointBudget(nDensity);
    const std::vector<OxaVec3> vecPoints = bSlices ? GenerateSlices(N, bCenter, box, fnRender)
                                                   : GenerateAdaptive(state, N, box, vecCorners, fnRender);

    state.m_vecPoints.insert(state.m_vecPoints.end(), vecPoints.begin(), vecPoints.end());
    state.m_vecSelectedPoints.assign(state.m_vecPoints.size(), false);
    state.m_nActivePoint = -1;

    std::fill(state.m_vecMask.begin(), state.m_vecMask.end(), true);
    state.m_bMaskChanged = true;
    state.m_bModified = true;
}
