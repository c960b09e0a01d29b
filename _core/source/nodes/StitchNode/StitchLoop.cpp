// The stitch's loops: the cut line of a clipped mesh ordered into one closed loop, and the seam loop turned
// as the node asks with its cumulative angle table.
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/core/PointGrid.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_afLoopToleranceFactors[] = {1.0f, 0.5f, 0.1f, 0.01f, 1.25f, 2.0f};
constexpr float c_fLoopToleranceShare = 0.01f; // of the longest edge between two cut vertices
constexpr int32_t c_nMessageProblematicLoop = 71;
constexpr float c_fSeamTurn = 6.2831855f;
constexpr float c_fSeamBackwardLimit = 0.1f;
constexpr float c_fLoopDegrees = 57.295776f;
constexpr float c_fLoopRadians = 0.017453292f;

// One edge of the cut line, as the triangle that supplied it names its ends, with full copies of both vertices
// so that the loop is filled without going back to the mesh.
struct SStitchCutEdge
{
        OxaVec3 m_vecA;
        OxaVec3 m_vecB;
        SSkinVertex m_sVertexA;
        SSkinVertex m_sVertexB;
        float m_fTolerance = 0.0f;
        int32_t m_nVertexIndex = 0; // mesh index of the first end
};

// Two points that the walk takes for one: closer than t on every axis, or equal with t 0.
bool IsLoopPointMatch(const OxaVec3& p, const OxaVec3& q, float t)
{
    if (t != 0.0f)
        return std::fabs(p.x - q.x) < t && std::fabs(p.y - q.y) < t && std::fabs(p.z - q.z) < t;
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

// Two edges that the set holds once: both first ends and both second ends within t on every axis.
bool IsSameCutEdge(const SStitchCutEdge& e, const SStitchCutEdge& f)
{
    const auto within = [](const OxaVec3& p, const OxaVec3& q, float t) {
        return std::fabs(p.x - q.x) <= t && std::fabs(p.y - q.y) <= t && std::fabs(p.z - q.z) <= t;
    };
    return within(e.m_vecA, f.m_vecA, f.m_fTolerance) && within(e.m_vecB, f.m_vecB, f.m_fTolerance);
}

// The cut edges of one attempt in the order they came, without duplicates; grids over the first ends (for the
// duplicate test) and over both ends (for the walk's search of the next edge).
class CStitchCutEdgeSet
{
    public:
        explicit CStitchCutEdgeSet(float fTolerance) : m_gridFirstEnds(fTolerance), m_gridEnds(fTolerance) {}

        // False when the set holds the edge already.
        bool Insert(const SStitchCutEdge& sEdge)
        {
            bool bDuplicate = false;
            m_gridFirstEnds.ForEachNear(sEdge.m_vecA, [&](int32_t n) {
                bDuplicate = bDuplicate || IsSameCutEdge(m_vecEdges[static_cast<size_t>(n)], sEdge);
            });
            if (bDuplicate)
                return false;
            const auto n = static_cast<int32_t>(m_vecEdges.size());
            m_vecEdges.push_back(sEdge);
            m_vecRemoved.push_back(0);
            m_gridFirstEnds.Insert(sEdge.m_vecA, n);
            m_gridEnds.Insert(sEdge.m_vecA, n);
            m_gridEnds.Insert(sEdge.m_vecB, n);
            return true;
        }

        // The first remaining edge, in insertion order, with an end that matches the point; -1 when none.
        int32_t FindEdgeAt(const OxaVec3& vecPoint, float t) const
        {
            int32_t nFound = -1;
            m_gridEnds.ForEachNear(vecPoint, [&](int32_t n) {
                const SStitchCutEdge& e = m_vecEdges[static_cast<size_t>(n)];
                if ((nFound < 0 || n < nFound) && m_vecRemoved[static_cast<size_t>(n)] == 0 &&
                    (IsLoopPointMatch(e.m_vecA, vecPoint, t) || IsLoopPointMatch(e.m_vecB, vecPoint, t)))
                    nFound = n;
            });
            return nFound;
        }

        void Remove(int32_t n) { m_vecRemoved[static_cast<size_t>(n)] = 1; }
        size_t Count() const { return m_vecEdges.size(); }
        const SStitchCutEdge& Edge(size_t n) const { return m_vecEdges[n]; }

    private:
        std::vector<SStitchCutEdge> m_vecEdges;
        std::vector<uint8_t> m_vecRemoved;
        CPointGrid m_gridFirstEnds;
        CPointGrid m_gridEnds;
};

// The angle in degrees between the direction from R to p and the unit direction D (0 when either is zero).
float LoopReferenceAngle(const OxaVec3& p, const OxaVec3& R, const OxaVec3& D)
{
    const OxaVec3 d = (p - R).Normalized();
    if (d.Length() * D.Length() == 0.0f)
        return 0.0f;
    const float fCos = Dot(d, D);
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * c_fLoopDegrees;
}

// Walks the set from the end nearest the reference direction; true when it comes back to its start, with the
// vertices of the walk appended to vecLoop.
bool WalkCutEdges(CStitchCutEdgeSet& set, float t, const OxaVec3& R, const OxaVec3& D,
                  std::vector<SSkinVertex>& vecLoop)
{
    float fBest = 360.0f;
    int32_t nCurrent = -1;
    bool bForward = true;
    for (size_t n = 0; n < set.Count(); ++n)
    {
        const SStitchCutEdge& e = set.Edge(n);
        const float fA = LoopReferenceAngle(e.m_vecA, R, D);
        if (fA < fBest)
        {
            fBest = fA;
            nCurrent = static_cast<int32_t>(n);
            bForward = true;
        }
        const float fB = LoopReferenceAngle(e.m_vecB, R, D);
        if (fB < fBest)
        {
            fBest = fB;
            nCurrent = static_cast<int32_t>(n);
            bForward = false;
        }
    }
    if (nCurrent < 0) // a reference that is not a number
        return false;
    const OxaVec3 S = bForward ? set.Edge(static_cast<size_t>(nCurrent)).m_vecA
                               : set.Edge(static_cast<size_t>(nCurrent)).m_vecB;
    for (;;)
    {
        const SStitchCutEdge& e = set.Edge(static_cast<size_t>(nCurrent));
        vecLoop.push_back(bForward ? e.m_sVertexA : e.m_sVertexB);
        vecLoop.push_back(bForward ? e.m_sVertexB : e.m_sVertexA);
        const OxaVec3 vecFar = bForward ? e.m_vecB : e.m_vecA;
        if (IsLoopPointMatch(vecFar, S, t))
            return true;
        set.Remove(nCurrent);
        nCurrent = set.FindEdgeAt(vecFar, t);
        if (nCurrent < 0)
            return false;
    }
}
} // namespace

bool CStitchNode::DetectStitchLoop(const std::vector<OxaVec3>& vecCutPoints, const CSkin& mesh,
                                   std::vector<SSkinVertex>& vecLoop)
{
    if (!m_bStitchValid || m_vecPlacementFrames.empty())
        return false;
    const uint32_t nVertices = mesh.m_pVertices != nullptr ? mesh.m_uiNumVertices : 0;
    const uint32_t nIndices = mesh.m_pIndices != nullptr ? mesh.m_uiNumIndices : 0;
    const auto position = [&](uint32_t i) { return mesh.m_pVertices[i].in_vPosition.GetXYZ(); };
    // A vertex of the cut, at a position that can take part.
    const auto isCut = [&](uint32_t i) {
        return mesh.m_pVertices[i].in_vLodData.w < c_fClipCutVertexThreshold &&
               CPointGrid::IsFinitePoint(position(i));
    };
    // Triangles with a corner out of range and collapsed ones (all three corners one vertex) take no part.
    const auto forEachTriangle = [&](auto visit) {
        for (uint32_t k = 0; k + 3 <= nIndices; k += 3)
        {
            const uint32_t i0 = mesh.m_pIndices[k], i1 = mesh.m_pIndices[k + 1], i2 = mesh.m_pIndices[k + 2];
            if (i0 < nVertices && i1 < nVertices && i2 < nVertices && !(i0 == i1 && i1 == i2))
                visit(i0, i1, i2);
        }
    };

    float fLongest = 0.0f;
    forEachTriangle([&](uint32_t i0, uint32_t i1, uint32_t i2) {
        for (const auto& [a, b] : {std::pair{i0, i1}, std::pair{i0, i2}, std::pair{i1, i2}})
            if (isCut(a) && isCut(b))
            {
                const float fLength = (position(a) - position(b)).Length();
                if (std::isfinite(fLength)) // finite ends can still be too far apart for a float
                    fLongest = std::max(fLongest, fLength);
            }
    });
    const float fBase = c_fLoopToleranceShare * fLongest;
    const OxaVec3 R = m_vecPlacementFrames.front().m_vecPosition;
    const OxaVec3 D = m_vecPlacementFrames.front().m_vecAxisA.Normalized();

    for (const float fFactor : c_afLoopToleranceFactors)
    {
        const float t = fFactor * fBase;
        vecLoop.clear();
        if (nIndices == 0)
            continue;
        CPointGrid gridCut(t, vecCutPoints.size());
        for (size_t n = 0; n < vecCutPoints.size(); ++n)
            gridCut.Insert(vecCutPoints[n], static_cast<int32_t>(n));
        // Per vertex: 0 not yet tested, 1 near the cut, 2 not near.
        std::vector<uint8_t> vecNear(nVertices, 0);
        const auto isNear = [&](uint32_t i) {
            if (vecNear[i] == 0)
            {
                const OxaVec3 p = position(i);
                bool bNear = false;
                gridCut.ForEachNear(p, [&](int32_t n) {
                    bNear = bNear || IsLoopPointMatch(vecCutPoints[static_cast<size_t>(n)], p, t);
                });
                vecNear[i] = bNear ? 1 : 2;
            }
            return vecNear[i] == 1;
        };
        // The clipper reports one end of each cut edge (the one on the edge leaving the corner alone on its
        // side); where neighbouring triangles have their lone corners on opposite sides, as all along a strip,
        // a point of the cut line is the other end in both. One end near the cut therefore admits an edge.
        CStitchCutEdgeSet set(t);
        forEachTriangle([&](uint32_t i0, uint32_t i1, uint32_t i2) {
            for (const auto& [a, b] : {std::pair{i0, i1}, std::pair{i0, i2}, std::pair{i1, i2}})
                if (isCut(a) && isCut(b) && (isNear(a) || isNear(b)))
                    set.Insert({position(a), position(b), mesh.m_pVertices[a], mesh.m_pVertices[b], t,
                                static_cast<int32_t>(a)});
        });
        if (set.Count() <= 2 || !WalkCutEdges(set, t, R, D, vecLoop))
            continue;

        m_fLoopTolerance = t;
        // A vertex goes when its successor repeats it; the last two always stay, so the start closes the loop.
        size_t nKept = 0;
        for (size_t i = 0; i < vecLoop.size(); ++i)
            if (i + 2 >= vecLoop.size() ||
                !IsLoopPointMatch(vecLoop[i].in_vPosition.GetXYZ(), vecLoop[i + 1].in_vPosition.GetXYZ(), t))
                vecLoop[nKept++] = vecLoop[i];
        vecLoop.resize(nKept);
        if (vecLoop.size() > 1)
        {
            const OxaVec3 a = (vecLoop[0].in_vPosition.GetXYZ() - R).Normalized();
            const OxaVec3 b = (vecLoop[1].in_vPosition.GetXYZ() - R).Normalized();
            if (Dot(Cross(a, b).Normalized(), m_matFrame.GetColumn(2).Normalized()) < 0.0f)
                std::reverse(vecLoop.begin(), vecLoop.end());
        }
        return true;
    }
    // Only when no tolerance closes the loop: a narrow attempt that finds two edges says nothing of the others.
    SetStitchValid(false);
    return false;
}

void CStitchNode::OrderSeamLoop(SStitchLodGeometry& sRecord)
{
    std::vector<SSkinVertex>& vecSeam = sRecord.m_vecSeamVertices;
    const size_t n = vecSeam.size();
    if (n > 2)
    {
        if (GetBool(StitchProperty::eSnapReverse))
            std::reverse(vecSeam.begin(), vecSeam.end());
        // Whole turns of the loop change nothing, so any edit turns it at most once round.
        const auto r = static_cast<int64_t>(GetNodeEffectiveInt(*this, StitchProperty::eSnapRotate));
        const auto nCount = static_cast<int64_t>(n);
        const int64_t nFirstToEnd = ((-r) % nCount + nCount) % nCount; // r > 0 brings the last r to the front
        std::rotate(vecSeam.begin(), vecSeam.begin() + static_cast<std::ptrdiff_t>(nFirstToEnd), vecSeam.end());
    }

    std::vector<float>& vecAngles = sRecord.m_vecSeamAngles;
    vecAngles.assign(n + 1, 0.0f);
    const OxaVec3 S = m_vStitchPoint;
    const OxaVec3 Z = m_matFrame.GetColumn(2);
    for (size_t i = 1; i < n; ++i)
    {
        const OxaVec3 a = (vecSeam[i - 1].in_vPosition.GetXYZ() - S).Normalized();
        const OxaVec3 b = (vecSeam[i].in_vPosition.GetXYZ() - S).Normalized();
        const float fCos = Dot(a, b);
        float fDegrees = 0.0f;
        if (a.Length() * b.Length() == 0.0f || fCos >= 1.0f)
            fDegrees = 0.0f;
        else if (fCos <= -1.0f)
            fDegrees = 180.0f;
        else
            fDegrees = std::acos(fCos) * c_fLoopDegrees;
        float fTheta = fDegrees * c_fLoopRadians;
        if (Dot(Cross(a, b).Normalized(), Z) < c_fSeamBackwardLimit)
            fTheta = -fTheta;
        vecAngles[i] = vecAngles[i - 1] + fTheta;
        if (vecAngles[i - 1] >= vecAngles[i])
            ReportStitchMessage(c_nMessageProblematicLoop);
    }
    vecAngles[n] = c_fSeamTurn;
}
