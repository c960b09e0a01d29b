// Quads of a skin: from an explicit list, or by pairing neighbouring triangles into the squarest quads.
#include "Skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace
{
using SEdge = std::pair<int32_t, int32_t>; // (smaller, larger), compared as signed indices

// Sorts the two ends so that neighbouring triangles, which run along their shared edge in opposite
// directions, get the same map key: (7, 3) and (3, 7) both become (3, 7).
SEdge MakeEdge(uint32_t a, uint32_t b)
{
    const int32_t nA = static_cast<int32_t>(a);
    const int32_t nB = static_cast<int32_t>(b);
    return nA < nB ? SEdge(nA, nB) : SEdge(nB, nA);
}

// Edge k runs from corner k to corner (k + 1) % 3. Quadify picks the corner order of a quad by
// that number, so the two arrays must stay in step.
struct SQuadTriangle
{
        uint32_t m_auiVertices[3];
        SEdge m_aEdges[3]; // v0-v1, v1-v2, v2-v0
        bool m_bUsed = false;
};

// The triangles that touch one edge, in ascending order because Quadify enters them in a serial
// loop. Further triangles on a full edge are left out and find no partner across it.
struct SEdgeTriangles
{
        int m_nCount = 0;
        uint32_t m_auiTriangles[5]; // an edge takes at most five triangles
};

// A possible merge of two triangles across a shared edge. m_uiFirst is the lower triangle index,
// and the corners follow the winding of that triangle.
struct SQuadCandidate
{
        uint32_t m_uiFirst;
        uint32_t m_uiSecond;
        uint32_t m_auiQuad[4];
        float m_fScore; // summed |cosine| of the corner angles: 0 for a rectangle
};

OxaVec3 Position(const CSkin& skin, uint32_t uiVertex)
{
    return skin.m_pVertices[uiVertex].in_vPosition.GetXYZ();
}

// Adds the absolute cosines between consecutive sides, so the result runs from 0 to 4 and lower is
// squarer. A rhombus with angles of 60 and 120 degrees scores 4 * 0.5 = 2.
float ScoreQuad(const CSkin& skin, const uint32_t* pQuad)
{
    const OxaVec3 a = Position(skin, pQuad[0]);
    const OxaVec3 b = Position(skin, pQuad[1]);
    const OxaVec3 c = Position(skin, pQuad[2]);
    const OxaVec3 d = Position(skin, pQuad[3]);
    const OxaVec3 ab = (a - b).Normalized();
    const OxaVec3 bc = (b - c).Normalized();
    const OxaVec3 cd = (c - d).Normalized();
    const OxaVec3 da = (d - a).Normalized();
    return std::fabs(Dot(ab, bc)) + std::fabs(Dot(bc, cd)) + std::fabs(Dot(cd, da)) + std::fabs(Dot(da, ab));
}

float LengthSquared(const OxaVec3& vec)
{
    return Dot(vec, vec);
}

} // namespace

// The triangle list is rebuilt from the quads in either case; bKeepQuads only decides whether the
// quad list itself is stored or freed. Indices past the last full group of four make no triangles:
// 10 indices give 2 quads and 12 triangle indices.
void CSkin::SetQuads(const std::vector<uint32_t>& vecQuadIndices, bool bKeepQuads)
{
    const uint32_t uiCount = static_cast<uint32_t>(vecQuadIndices.size());
    if (bKeepQuads)
    {
        ReserveQuadIndices(uiCount);
        m_uiNumQuadIndices = uiCount;
        if (uiCount > 0)
            std::memcpy(m_pQuadIndices, vecQuadIndices.data(), sizeof(uint32_t) * uiCount);
    }
    else
    {
        FreeQuadIndices();
    }

    const uint32_t uiQuads = uiCount / 4;
    SetTriangleIndexCount(uiQuads * 6);
    for (uint32_t uiQuad = 0; uiQuad < uiQuads; ++uiQuad)
    {
        // Splits along the diagonal q[0]-q[2], the one Quadify turns its quads towards. A quad
        // that repeats its last corner, such as (v0, v1, v2, v2), yields the triangle and a second
        // one without area.
        const uint32_t* q = &vecQuadIndices[4 * uiQuad];
        uint32_t* t = m_pIndices + 6 * uiQuad;
        t[0] = q[0];
        t[1] = q[1];
        t[2] = q[2];
        t[3] = q[0];
        t[4] = q[2];
        t[5] = q[3];
    }
}

// Pairs triangles greedily: collect the triangles of each edge, score each pair across an edge,
// accept pairs from the best score on, then append what is left as degenerate quads. Only the quad
// list changes; the triangle indices stay as they are.
void CSkin::Quadify()
{
    // Cleared before the early return, so a skin without triangles ends up with no quads.
    m_uiNumQuadIndices = 0;
    if (m_uiNumIndices == 0)
        return;

    const uint32_t uiTriangles = m_uiNumIndices / 3;
    std::vector<SQuadTriangle> vecTriangles(uiTriangles);
#pragma omp parallel for schedule(static)
    // Each iteration writes only its own element of the presized vector, so the loop needs no
    // locking.
    for (int64_t nTriangle = 0; nTriangle < static_cast<int64_t>(uiTriangles); ++nTriangle)
    {
        SQuadTriangle& sTriangle = vecTriangles[nTriangle];
        for (int nCorner = 0; nCorner < 3; ++nCorner)
            sTriangle.m_auiVertices[nCorner] = m_pIndices[3 * nTriangle + nCorner];
        for (int nEdge = 0; nEdge < 3; ++nEdge)
            sTriangle.m_aEdges[nEdge] =
                MakeEdge(sTriangle.m_auiVertices[nEdge], sTriangle.m_auiVertices[(nEdge + 1) % 3]);
    }

    // Filled by one thread because operator[] inserts. The parallel loop further down only looks
    // entries up with find, which leaves the map unchanged.
    std::map<SEdge, SEdgeTriangles> mapEdges;
    for (uint32_t uiTriangle = 0; uiTriangle < uiTriangles; ++uiTriangle)
    {
        for (const SEdge& edge : vecTriangles[uiTriangle].m_aEdges)
        {
            SEdgeTriangles& sEntry = mapEdges[edge];
            if (sEntry.m_nCount < 5)
                sEntry.m_auiTriangles[sEntry.m_nCount++] = uiTriangle;
        }
    }

    // Candidates per triangle, gathered in triangle order so the result does not depend on thread timing.
    std::vector<std::vector<SQuadCandidate>> vecPerTriangle(uiTriangles);
#pragma omp parallel for schedule(static)
    for (int64_t nTriangle = 0; nTriangle < static_cast<int64_t>(uiTriangles); ++nTriangle)
    {
        const SQuadTriangle& sFirst = vecTriangles[nTriangle];
        std::vector<SQuadCandidate>& vecOwn = vecPerTriangle[nTriangle];
        for (int nEdge = 0; nEdge < 3; ++nEdge)
        {
            const SEdge& edge = sFirst.m_aEdges[nEdge];
            // The lookup cannot miss, since the loop above entered each edge of each triangle.
            const SEdgeTriangles& sEntry = mapEdges.find(edge)->second;
            for (int nListed = 0; nListed < sEntry.m_nCount; ++nListed)
            {
                const uint32_t uiSecond = sEntry.m_auiTriangles[nListed];
                // Takes each pair from its lower triangle only, which also skips the triangle
                // itself in the edge's list.
                if (uiSecond <= static_cast<uint32_t>(nTriangle))
                    continue;
                const SQuadTriangle& sSecond = vecTriangles[uiSecond];
                // Looks for the corner of the second triangle that is off the shared edge. It
                // stays -1 for a degenerate triangle whose corners all lie on that edge, and such
                // a pair makes no quad.
                int nOpposite = -1;
                for (int nCorner = 0; nCorner < 3 && nOpposite < 0; ++nCorner)
                {
                    const int32_t nVertex = static_cast<int32_t>(sSecond.m_auiVertices[nCorner]);
                    if (nVertex != edge.first && nVertex != edge.second)
                        nOpposite = nCorner;
                }
                if (nOpposite < 0)
                    continue;
                const uint32_t x = sSecond.m_auiVertices[nOpposite];
                const uint32_t* v = sFirst.m_auiVertices;
                SQuadCandidate sCandidate;
                sCandidate.m_uiFirst = static_cast<uint32_t>(nTriangle);
                sCandidate.m_uiSecond = uiSecond;
                // Puts x between the two ends of the shared edge, which turns that edge into a
                // diagonal and keeps the first triangle's winding. Triangles (0, 1, 2) and (2, 1,
                // 3) share edge 1-2, number 1 of the first, so x = 3 gives the quad (0, 1, 3, 2).
                const uint32_t auiQuads[3][4] = {{v[0], x, v[1], v[2]}, {v[0], v[1], x, v[2]}, {v[0], v[1], v[2], x}};
                std::copy(auiQuads[nEdge], auiQuads[nEdge] + 4, sCandidate.m_auiQuad);
                sCandidate.m_fScore = ScoreQuad(*this, sCandidate.m_auiQuad);
                vecOwn.push_back(sCandidate);
            }
        }
    }
    std::vector<SQuadCandidate> vecCandidates;
    vecCandidates.reserve(static_cast<size_t>(uiTriangles) * 3);
    for (const std::vector<SQuadCandidate>& vecOwn : vecPerTriangle)
        vecCandidates.insert(vecCandidates.end(), vecOwn.begin(), vecOwn.end());
    // Squarest pairs come first. The sort has to be stable, so that equal scores, common in
    // regular grids, keep their triangle order and give the same quads on each run.
    std::stable_sort(vecCandidates.begin(), vecCandidates.end(),
                     [](const SQuadCandidate& a, const SQuadCandidate& b) { return a.m_fScore < b.m_fScore; });

    std::vector<uint32_t> vecQuads;
    vecQuads.reserve(static_cast<size_t>(uiTriangles) * 4);
    for (const SQuadCandidate& sCandidate : vecCandidates)
    {
        // A triangle may go into one quad only, so a pair is dropped once a better one has taken
        // either half.
        if (vecTriangles[sCandidate.m_uiFirst].m_bUsed || vecTriangles[sCandidate.m_uiSecond].m_bUsed)
            continue;
        vecQuads.insert(vecQuads.end(), sCandidate.m_auiQuad, sCandidate.m_auiQuad + 4);
        vecTriangles[sCandidate.m_uiFirst].m_bUsed = true;
        vecTriangles[sCandidate.m_uiSecond].m_bUsed = true;
    }

    // Rotate each quad so that its first diagonal (a-c) is the better split (smaller squared areas).
    const int64_t nAccepted = static_cast<int64_t>(vecQuads.size() / 4);
#pragma omp parallel for schedule(static)
    for (int64_t nQuad = 0; nQuad < nAccepted; ++nQuad)
    {
        uint32_t* q = &vecQuads[4 * nQuad];
        const OxaVec3 a = Position(*this, q[0]);
        const OxaVec3 b = Position(*this, q[1]);
        const OxaVec3 c = Position(*this, q[2]);
        const OxaVec3 d = Position(*this, q[3]);
        // Each squared cross product is four times a squared triangle area, a factor both sums
        // share. For a flat convex quad the smaller sum marks the more even split: areas 2 and 2
        // give 8, areas 1 and 3 give 10.
        const float fSplitBD = LengthSquared(Cross(d - b, a - b)) + LengthSquared(Cross(c - b, d - b));
        const float fSplitAC = LengthSquared(Cross(b - a, c - a)) + LengthSquared(Cross(c - a, d - a));
        // Turning (a, b, c, d) into (b, c, d, a) makes b-d the first diagonal without changing the
        // winding. On a tie the quad stays as it is.
        if (fSplitBD < fSplitAC)
            std::rotate(q, q + 1, q + 4);
    }

    // Unpaired triangles follow the real quads, with the last corner repeated to fill four
    // indices.
    for (const SQuadTriangle& sTriangle : vecTriangles)
    {
        if (sTriangle.m_bUsed)
            continue;
        const uint32_t* v = sTriangle.m_auiVertices;
        vecQuads.insert(vecQuads.end(), {v[0], v[1], v[2], v[2]});
    }

    const uint32_t uiCount = static_cast<uint32_t>(vecQuads.size());
    ReserveQuadIndices(uiCount);
    m_uiNumQuadIndices = uiCount;
    if (uiCount > 0)
        std::memcpy(m_pQuadIndices, vecQuads.data(), sizeof(uint32_t) * uiCount);
}
