/*
 * Turns the editor's points into a triangle mesh and reports on the result. BuildCutoutMesh copies
 * the points, optionally mirrors and snaps them, triangulates and culls, and stores the welded
 * base mesh in the state. If a tessellation slider is above zero, it then adds points to the same
 * triangulation and re-triangulates between the steps, so that each sweep works on current
 * triangles. UpdateCutoutMesh runs that build, compares its vertex count with the saved mesh and
 * composes the status line.
 */
#include "mesh_tools/CutoutMeshBuilder.h"

#include "mesh_tools/CutoutStraighten.h"
#include "mesh_tools/CutoutTriangulation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace
{
// An edge of the triangulation by its lower and higher point index, with its squared length.
struct SCutoutEdge
{
        int m_nLow;
        int m_nHigh;
        float m_fLengthSq;
};

using CutoutEdgeKey = std::pair<int, int>;

// Two neighbouring triangles may name their common edge in opposite directions; ordering the
// indices gives both the same key, so 7-3 and 3-7 become (3, 7).
CutoutEdgeKey MakeCutoutEdgeKey(int a, int b)
{
    return {std::min(a, b), std::max(a, b)};
}

float CutoutLengthSq(const OxaVec2& a, const OxaVec2& b)
{
    const OxaVec2 d = a - b;
    return Dot(d, d);
}

// The triangulator marks a triangle to be skipped by a negative index; every other index names a point.
bool CutoutTriangleValid(const SDelaunayTriangle& t)
{
    return t.a >= 0 && t.b >= 0 && t.c >= 0;
}

// Splits the edge in two at its midpoint, which becomes a new point of the triangulation; the record keeps
// the half at its low end's original corner and the other half is appended.
void SplitCutoutEdge(std::vector<SCutoutEdge>& vecEdges, size_t nEdge, std::vector<OxaVec2>& vecPoints)
{
    const int a = vecEdges[nEdge].m_nLow;
    const int b = vecEdges[nEdge].m_nHigh;
    // The midpoint is computed by value before push_back, which may move the points in memory; pa
    // and pb are therefore taken only afterwards. With 20 points, edge (3, 7) becomes (3, 20) and
    // (7, 20), each with a quarter of the squared length.
    const OxaVec2 m = (vecPoints[size_t(a)] + vecPoints[size_t(b)]) * 0.5f;
    const int n = int(vecPoints.size());
    vecPoints.push_back(m);
    const OxaVec2& pa = vecPoints[size_t(a)];
    const OxaVec2& pb = vecPoints[size_t(b)];
    vecEdges[nEdge] = {std::min(a, n), std::max(a, n), CutoutLengthSq(pa, m)};
    vecEdges.push_back({std::min(b, n), std::max(b, n), CutoutLengthSq(pb, m)});
}

void SortCutoutEdges(std::vector<SCutoutEdge>& vecEdges)
{
    // The stable sort keeps edges of equal length in their previous order, so the same input is
    // split in the same order.
    std::stable_sort(vecEdges.begin(), vecEdges.end(),
                     [](const SCutoutEdge& a, const SCutoutEdge& b) { return a.m_fLengthSq > b.m_fLengthSq; });
}

// Splits the longest border edge nCount times, sorting the border before every split.
void SplitCutoutBorder(std::vector<SCutoutEdge>& vecBorder, int nCount, std::vector<OxaVec2>& vecPoints)
{
    for (int i = 0; i < nCount && !vecBorder.empty(); ++i)
    {
        // Halves have to compete with the untouched edges again. With edges of length 4 and 3, the
        // first split leaves 2, 2 and 3, so the second one takes the 3.
        SortCutoutEdges(vecBorder);
        SplitCutoutEdge(vecBorder, 0, vecPoints);
    }
}

// The edges of exactly one triangle, in ascending key order.
std::vector<SCutoutEdge> FindCutoutBorder(const CCutoutTriangulation& tri)
{
    const std::vector<OxaVec2>& vecPoints = tri.Points();
    std::map<CutoutEdgeKey, float> mapEdges;
    for (const SDelaunayTriangle& t : tri.Triangles())
    {
        if (!CutoutTriangleValid(t))
            continue;
        const int anCorner[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k)
        {
            const CutoutEdgeKey key = MakeCutoutEdgeKey(anCorner[k], anCorner[(k + 1) % 3]);
            // The first sight of an edge inserts it and the second removes it. For the triangles
            // (0, 1, 2) and (0, 2, 3), the diagonal (0, 2) cancels out and the four outer edges
            // remain.
            auto it = mapEdges.find(key);
            if (it != mapEdges.end())
                mapEdges.erase(it);
            else
                mapEdges.emplace(key, CutoutLengthSq(vecPoints[size_t(key.first)], vecPoints[size_t(key.second)]));
        }
    }
    std::vector<SCutoutEdge> vecBorder;
    vecBorder.reserve(mapEdges.size());
    for (const auto& [key, fLengthSq] : mapEdges)
        vecBorder.push_back({key.first, key.second, fLengthSq});
    return vecBorder;
}

// Every edge of the triangles once, longest first.
std::vector<SCutoutEdge> CollectCutoutEdges(const CCutoutTriangulation& tri)
{
    const std::vector<OxaVec2>& vecPoints = tri.Points();
    std::map<CutoutEdgeKey, float> mapEdges;
    for (const SDelaunayTriangle& t : tri.Triangles())
    {
        if (!CutoutTriangleValid(t))
            continue;
        const int anCorner[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k)
        {
            const CutoutEdgeKey key = MakeCutoutEdgeKey(anCorner[k], anCorner[(k + 1) % 3]);
            // emplace leaves an existing key alone, so an edge shared by two triangles is entered
            // once.
            mapEdges.emplace(key, CutoutLengthSq(vecPoints[size_t(key.first)], vecPoints[size_t(key.second)]));
        }
    }
    std::vector<SCutoutEdge> vecEdges;
    vecEdges.reserve(mapEdges.size());
    for (const auto& [key, fLengthSq] : mapEdges)
        vecEdges.push_back({key.first, key.second, fLengthSq});
    SortCutoutEdges(vecEdges);
    return vecEdges;
}

// Inside or on the triangle, in either winding: the three edge cross products all negative or all not.
bool CutoutTriangleContains(const OxaVec2& p0, const OxaVec2& p1, const OxaVec2& p2, const OxaVec2& p)
{
    auto cross = [](const OxaVec2& a, const OxaVec2& b, const OxaVec2& q) {
        // Twice the signed area of a, b, q: its sign tells on which side of the line from a to b
        // the point q lies.
        return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
    };
    const float c0 = cross(p0, p1, p);
    const float c1 = cross(p1, p2, p);
    const float c2 = cross(p2, p0, p);
    return (c0 < 0.0f && c1 < 0.0f && c2 < 0.0f) || (c0 >= 0.0f && c1 >= 0.0f && c2 >= 0.0f);
}

// A copy of the triangulation taken before refinement. It lets the sweeps test new points against
// the original area while the live points and triangles change.
struct SCutoutBaseTriangulation
{
        std::vector<OxaVec2> m_vecPoints;
        std::vector<SDelaunayTriangle> m_vecTriangles;

        bool Contains(const OxaVec2& p) const
        {
            for (const SDelaunayTriangle& t : m_vecTriangles)
                if (CutoutTriangleValid(t) && CutoutTriangleContains(m_vecPoints[size_t(t.a)], m_vecPoints[size_t(t.b)],
                                                                     m_vecPoints[size_t(t.c)], p))
                    return true;
            return false;
        }
};

// One "Triangular" sweep: centroids of the largest triangles that lie inside the base triangulation, up to
// half the triangle count. Returns the number of points added.
int CutoutTriangularSweep(CCutoutTriangulation& tri, const SCutoutBaseTriangulation& base, int& nRemaining)
{
    const std::vector<CCutoutTriangulation::SRefineKey> vecKeys = tri.GetRefineKeys();
    std::vector<size_t> vecOrder(vecKeys.size());
    for (size_t i = 0; i < vecOrder.size(); ++i)
        vecOrder[i] = i;
    std::stable_sort(vecOrder.begin(), vecOrder.end(),
                     [&](size_t a, size_t b) { return vecKeys[a].m_fKey > vecKeys[b].m_fKey; });

    // A round ends at half the triangle count or when the overall budget runs out: 9 triangles
    // allow 4 points, but only 3 if nRemaining is 3. Rejected centroids use up neither limit.
    int nPerRound = std::max(1, int(vecKeys.size()) / 2);
    int nAdded = 0;
    for (size_t nTriangle : vecOrder)
    {
        const CCutoutTriangulation::SRefineKey& key = vecKeys[nTriangle];
        if (!key.m_bHasCentroid || !base.Contains(key.m_vecCentroid))
            continue;
        tri.Points().push_back(key.m_vecCentroid);
        ++nAdded;
        if (--nRemaining <= 0 || --nPerRound <= 0)
            break;
    }
    return nAdded;
}

// One "Split"/"Grid" sweep: halves the longest edges, at least 10 and a sixth of the edge count per sweep.
int CutoutSplitSweep(CCutoutTriangulation& tri, int& nRemaining)
{
    std::vector<SCutoutEdge> vecEdges = CollectCutoutEdges(tri);
    if (vecEdges.empty())
        return 0;
    // For 120 edges a sweep makes 20 splits, for 30 edges it makes 10.
    const size_t nPerRound = size_t(std::max(10, int(vecEdges.size()) / 6));
    int nAdded = 0;
    // Each split appends a half, so the list stays longer than r and the loop ends through the
    // break. With 5 edges and enough budget, the sweep goes on into the appended halves until it
    // has made 10 splits.
    for (size_t r = 0; r < vecEdges.size(); ++r)
    {
        SplitCutoutEdge(vecEdges, r, tri.Points());
        ++nAdded;
        if (--nRemaining <= 0 || r + 1 == nPerRound)
            break;
    }
    return nAdded;
}

// Replaces the points by the corners of the grid cells they occupy, cells sized so that a whole number of
// them spans the band's width. Without a triangle (no mean edge length) the triangulation stays as it is.
void CutoutGridStep(CCutoutTriangulation& tri, const SCutoutEditorState& state)
{
    const std::vector<OxaVec2>& vecPoints = tri.Points();
    double dSum = 0.0;
    int nTriangles = 0;
    for (const SDelaunayTriangle& t : tri.Triangles())
    {
        if (!CutoutTriangleValid(t))
            continue;
        const OxaVec2& p0 = vecPoints[size_t(t.a)];
        const OxaVec2& p1 = vecPoints[size_t(t.b)];
        const OxaVec2& p2 = vecPoints[size_t(t.c)];
        dSum += double((p0 - p1).Length()) + double((p1 - p2).Length()) + double((p2 - p0).Length());
        ++nTriangles;
    }
    if (nTriangles == 0)
        return;
    // Each triangle contributes three edges, so an edge shared by two triangles counts twice in
    // the mean.
    const float fMean = float(dSum / double(nTriangles) / 3.0);
    const OxaVec2 s = tri.Scale();
    // Written as a negated comparison so that NaN is turned away as well as zero and negative
    // values.
    if (!(fMean > 0.0f) || !std::isfinite(fMean))
        return;
    // Rounding the cell count up makes a cell at most as wide as the mean edge: a width of 1 and a
    // mean of 0.3 give ceil(3.33) = 4 cells of 0.25.
    const float g = s.x / std::ceil(s.x / fMean);
    if (!(g > 0.0f) || !std::isfinite(g))
        return;

    std::set<std::pair<int, int>> setCells;
    for (const OxaVec2& p : vecPoints)
    {
        const float fColumn = p.x / g;
        // The conversion to int cuts towards zero, so -0.4 would land in column 0; subtracting 1
        // first puts it in column -1.
        const int nColumn = fColumn < 0.0f ? int(fColumn - 1.0f) : int(fColumn);
        setCells.emplace(nColumn, int(p.y / g));
    }
    // Ordered by u, then v; exact equality merges the corners that neighbouring cells share.
    std::set<std::pair<float, float>> setCorners;
    for (const auto& [nColumn, nRow] : setCells)
    {
        const float u = float(nColumn) * g, v = float(nRow) * g;
        setCorners.insert({u, v});
        setCorners.insert({u + g, v});
        setCorners.insert({u, v + g});
        setCorners.insert({u + g, v + g});
    }
    std::vector<OxaVec2> vecCorners;
    vecCorners.reserve(setCorners.size());
    for (const auto& [u, v] : setCorners)
        vecCorners.emplace_back(std::min(std::max(u / s.x, 0.0f), 1.0f) * s.x,
                                std::min(std::max(v / s.y, 0.0f), 1.0f) * s.y);
    tri.Points() = std::move(vecCorners);
    tri.Retriangulate(state);
}
} // namespace

// Returns the refined mesh, or the base mesh when both tessellation sliders are at zero. Both are
// also left in the state, and the user's own points there are not changed by mirroring or
// snapping, which work on a copy.
void BuildCutoutMesh(SCutoutEditorState& state, const SCutoutFormValues& form, std::vector<OxaVec3>& vecVertices,
                     std::vector<int>& vecIndices)
{
    vecVertices.clear();
    vecIndices.clear();
    UpdateStraighten(state, form.m_fTextureAspect);
    const float a = state.m_fStraightenAspect;
    const float fMax = std::max(a, 1.0f);
    // Scales the unit square to the band's proportions with the longer side at 1: an aspect of 2
    // gives (1, 0.5), an aspect of 0.5 gives (0.5, 1). Lengths are then compared without the
    // distortion of the square.
    const OxaVec2 s(a / fMax, 1.0f / fMax);

    std::vector<OxaVec3> vecWork;
    // Entry 0 is the pivot and takes no part in the mesh, so indices into vecWork are one lower
    // than in m_vecPoints.
    if (state.m_vecPoints.size() > 1)
        vecWork.assign(state.m_vecPoints.begin() + 1, state.m_vecPoints.end());

    if (form.m_bMirror)
    {
        // The count is fixed beforehand because the loop appends to the list it reads. A point at
        // u = 0.3 gets a twin at 0.7; one at 0.495 is moved to 0.5 instead, which avoids two
        // nearly coincident points at the centre line.
        const size_t nCount = vecWork.size();
        for (size_t i = 0; i < nCount; ++i)
        {
            if (std::fabs(vecWork[i].x - 0.5f) < 0.01f)
                vecWork[i].x = 0.5f;
            else
                vecWork.emplace_back(1.0f - vecWork[i].x, vecWork[i].y, vecWork[i].z);
        }
    }

    const float fSnap = float(form.m_nSnapThreshold) * 1e-4f;
    if (fSnap > 1e-5f)
    {
        // This triangulation only serves to find which points face which edges; the mesh itself is
        // triangulated afresh from the snapped points. WeldVertices reorders vecWork and remaps
        // the indices together, so the corners below address the welded list.
        CCutoutTriangulation first(s);
        first.AddVertices(vecWork);
        first.DoTriangulate();
        first.Cull(state);
        std::vector<int> vecSnapIndices;
        first.GetTriangles(vecSnapIndices);
        WeldVertices(vecWork, vecSnapIndices);

        // At the slider's maximum a corner snaps within a tenth of the edge's length. At 5000 the
        // factor is 0.05, so an edge of length 0.4 attracts a corner closer than 0.02.
        const float f = fSnap * 0.1f;
        // Projects the corner onto the opposite edge and moves it there if it is near enough. Only
        // projections strictly between the ends count, so a corner is not pulled onto an end
        // point. Moves take effect at once and are seen by the triangles that follow.
        auto snap = [&](int nCorner, int nA, int nB) {
            OxaVec3& p = vecWork[size_t(nCorner)];
            const OxaVec3& pa = vecWork[size_t(nA)];
            const OxaVec3 d = vecWork[size_t(nB)] - pa;
            const float fLengthSq = Dot(d, d);
            if (fLengthSq == 0.0f)
                return;
            const float t = Dot(p - pa, d) / fLengthSq;
            if (t > 0.0f && t < 1.0f)
            {
                const OxaVec3 q = pa + d * t;
                if ((p - q).Length() < d.Length() * f)
                    p = q;
            }
        };
        for (size_t i = 0; i < vecSnapIndices.size(); i += 3)
        {
            const int i0 = vecSnapIndices[i], i1 = vecSnapIndices[i + 1], i2 = vecSnapIndices[i + 2];
            snap(i0, i1, i2);
            snap(i1, i2, i0);
            snap(i2, i0, i1);
        }
    }

    CCutoutTriangulation tri(s);
    tri.AddVertices(vecWork);
    tri.DoTriangulate();
    const float t = float(form.m_nTessellation) * 1e-4f;
    const float e = float(form.m_nTessellationEdge) * 1e-4f;

    tri.Cull(state);
    vecVertices = tri.GetPositions();
    tri.GetTriangles(vecIndices);
    WeldVertices(vecVertices, vecIndices);
    // The base mesh is stored before refinement starts, since tri and the output lists are
    // overwritten from here on.
    state.m_vecMeshVertices = vecVertices;
    state.m_vecMeshIndices = vecIndices;

    if (t <= 0.0f && e <= 0.0f)
    {
        // Empty lists tell readers of the state that the last build had no refinement; the outputs
        // already hold the base mesh.
        state.m_vecTessVertices.clear();
        state.m_vecTessIndices.clear();
        return;
    }

    // Squaring gives finer control at the low end: slider 5000 yields 2500 interior points, slider
    // 50 yields 0.25 and thus none. The edge count is linear, so 5000 yields 500 splits.
    const int nInterior = int(t * t * 10000.0f);
    const int nEdges = int(e * 1000.0f);
    const int nStyle = form.m_nTessellationStyle;
    if ((nInterior > 0 || nEdges > 0) && !tri.Triangles().isEmpty() && !tri.Points().empty())
    {
        SCutoutBaseTriangulation base;
        base.m_vecPoints = tri.Points();
        base.m_vecTriangles.assign(tri.Triangles().begin(), tri.Triangles().end());

        // The border is collected once and split further in two places below. Sweeps and splits
        // only append points, so its indices stay usable until the grid step replaces the points,
        // which comes after the last use.
        std::vector<SCutoutEdge> vecBorder = FindCutoutBorder(tri);

        // A count below 1 splits nothing, and re-triangulating unchanged points gives the same triangles.
        if (nStyle == 0 || nStyle == 2)
        {
            // The border gets about the square root of the interior count, so that it grows denser
            // along with the inside: 2500 interior points give k = 50 and 49 splits.
            const int k = int(std::sqrt(float(nInterior + 1)));
            SplitCutoutBorder(vecBorder, k - 1, tri.Points());
            tri.Retriangulate(state);
        }

        // A sweep that adds no point would never bring the budget down: it ends the interior refinement.
        int nRemaining = nInterior;
        if (nStyle == 0)
        {
            while (nRemaining > 0)
            {
                if (CutoutTriangularSweep(tri, base, nRemaining) == 0)
                    break;
                tri.Retriangulate(state);
            }
        }
        else if (nStyle == 1 || nStyle == 2)
        {
            while (nRemaining > 0)
            {
                if (CutoutSplitSweep(tri, nRemaining) == 0)
                    break;
                tri.Retriangulate(state);
            }
        }

        // These splits apply to every style and continue from the border as already divided above.
        SplitCutoutBorder(vecBorder, nEdges, tri.Points());
        tri.Retriangulate(state);

        // The grid step has to come last: it discards the refined points and uses them only for
        // the cell size and for which cells are occupied.
        if (nStyle == 2)
            CutoutGridStep(tri, state);
    }

    vecVertices = tri.GetPositions();
    tri.GetTriangles(vecIndices);
    WeldVertices(vecVertices, vecIndices);
    state.m_vecTessVertices = vecVertices;
    state.m_vecTessIndices = vecIndices;
}

SCutoutStatus UpdateCutoutMesh(SCutoutEditorState& state, const SCutoutFormValues& form, const CAssets::SMesh* pMesh)
{
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    BuildCutoutMesh(state, form, vecVertices, vecIndices);

    // While checks remain, each build is compared with the saved level of detail. A missing level,
    // one without indices or an equal vertex count ends the checking.
    if (state.m_nMismatchChecks > 0)
    {
        const SMeshLod* pLod = nullptr;
        if (pMesh != nullptr && state.m_nLod >= 0 && size_t(state.m_nLod) < pMesh->Lods.size())
            pLod = &pMesh->Lods[size_t(state.m_nLod)];
        size_t nSaved = 0;
        // A two-sided level is counted at half its vertices, so 240 saved vertices are compared
        // with 120 built ones.
        if (pLod != nullptr)
            nSaved = pLod->TwoSided ? pLod->Vertices.size() / 2 : pLod->Vertices.size();
        if (pLod == nullptr || pLod->Indices.empty() || vecVertices.size() == nSaved)
        {
            state.m_nMismatchChecks = 0;
            state.m_bMismatch = false;
        }
        else
        {
            state.m_bMismatch = true;
            --state.m_nMismatchChecks;
        }
    }
    // The build that uses up the last check clears the flag again. Starting from 3 with a lasting
    // difference, the first two builds show the warning and the third does not.
    if (state.m_nMismatchChecks <= 0)
        state.m_bMismatch = false;

    SCutoutStatus status;
    status.m_strText = QString("  V:%1  F:%2").arg(vecVertices.size()).arg(vecIndices.size() / 3);
    // The warning level is copied into the state before FindUVWarnings receives it. That check is
    // skipped while a mismatch is reported, so the line shows at most one warning.
    state.m_nUVWarnings = form.m_nUVWarnings;
    if (state.m_bMismatch)
    {
        status.m_strText += "   Cutout data has been updated and may not match saved";
        status.m_strStyleSheet = "color:#DA0;";
    }
    else if (FindUVWarnings(state))
    {
        status.m_strText += "   More points may be needed to represent straightened texture";
        status.m_strStyleSheet = "color:#DA0;";
    }
    return status;
}
