// The finish of a spine node's branch skin: every ring vertex's normal, binormal and tangent from its
// neighbours around and along the tube, with the light-seam reduction and the weld ring's blend; the triangle
// strips between consecutive rings (and from the last ring to a joined cap ring); and the quads of quad mode.
#include "nodes/SpineNode/SpineNode.h"

#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/SkinStrip.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// The ring of a point in the skin, or null when it does not lie inside the skin.
SSkinVertex* PointRing(CSkin& skin, const SFrameVertex& sPoint, int& n)
{
    // The count is handed out before the range test, so n is set even when null is returned and
    // may then be zero or negative. The sum is made in 64 bits so that a large first vertex plus a
    // large count cannot wrap around and pass.
    n = sPoint.m_nVertexCount;
    if (sPoint.m_nFirstVertex < 0 || n <= 0 ||
        static_cast<int64_t>(sPoint.m_nFirstVertex) + n > static_cast<int64_t>(skin.m_uiNumVertices))
        return nullptr;
    return skin.m_pVertices + sPoint.m_nFirstVertex;
}

int RingIndexAt(int n, float f)
{
    // Maps a fraction around the ring to the nearest vertex, which lets rings of different counts
    // be compared. With n = 5, f = 0.25 gives 4 * 0.25 + 0.5 = 1.5, cut to 1, and f = 1 gives 4.
    // An empty ring yields 0, so callers must test the ring first.
    return std::clamp(static_cast<int>(static_cast<float>(n - 1) * f + 0.5f), 0, std::max(0, n - 1));
}

// The unit vector, or the zero vector for a zero or non-finite one.
OxaVec3 UnitOrZero(const OxaVec3& v)
{
    // The negated comparison also catches a NaN length, which would slip through a plain test for
    // <= 0.
    const float fLength = v.Length();
    if (!(fLength > 0.0f) || !std::isfinite(fLength))
        return OxaVec3(0.0f, 0.0f, 0.0f);
    return v * (1.0f / fLength);
}

bool IsZeroVector(const OxaVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

// The cap ring counts as joined when the cap has a border and the branch skin has room for a
// second ring of the same size directly behind the last one. The index builders rely on that
// layout when they address the cap ring as first vertex plus count.
bool CSpineNode::IsCapRingJoined(const SSpinePart& sPart)
{
    if (!sPart.m_pCap || sPart.m_pCap->m_fBorder == 0.0f || !sPart.m_pBranchSkin || sPart.m_vecPoints.empty())
        return false;
    const SFrameVertex& sLast = sPart.m_vecPoints.back();
    if (sLast.m_nFirstVertex < 0 || sLast.m_nVertexCount <= 0)
        return false;
    // A last ring starting at 40 with 8 vertices needs a skin of at least 56: 40 to 47 for the
    // ring itself and 48 to 55 for the cap ring.
    return static_cast<int64_t>(sLast.m_nFirstVertex) + 2 * static_cast<int64_t>(sLast.m_nVertexCount) <=
           static_cast<int64_t>(sPart.m_pBranchSkin->m_uiNumVertices);
}

// Works on part k (0 main, 1 and 2 the fork sides) of the first level of detail. Positions must be
// final, as everything is derived from them. For a welded spine the main part's first ring must
// already hold its weld frames, because the other parts read them from there.
void CSpineNode::ComputeBranchNormals(int k)
{
    if (m_vecLods.empty() || k < 0 || k > 2 || !m_vecLods.front().m_apParts[k])
        return;
    SSpineLod& sLod = m_vecLods.front();
    SSpinePart& sPart = *sLod.m_apParts[k];
    const std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;
    if (!sPart.m_pBranchSkin || vecPoints.empty())
        return;
    CSkin& skin = *sPart.m_pBranchSkin;
    const int N = static_cast<int>(vecPoints.size());
    const bool bWelded = (m_uiSpineFlags & c_uSpineWelded) != 0;

    // The weld gave the main part's first ring the parent's frames: they are put back after the pass.
    std::vector<SSkinVertex> vecWeldRing;
    int nWeld = 0;
    if (bWelded && k == 0)
        if (const SSkinVertex* pRing = PointRing(skin, vecPoints[0], nWeld))
            vecWeldRing.assign(pRing, pRing + nWeld);

    // A tip ring whose vertices all share one position has no direction of its own.
    bool bClosedTip = false;
    {
        int n = 0;
        if (const SSkinVertex* pRing = PointRing(skin, vecPoints.back(), n))
        {
            // Assume closed until a vertex differs from the first. The comparison is exact, so a
            // very small but open tip ring still gets normals from its neighbours. A ring of one
            // vertex counts as closed.
            bClosedTip = true;
            for (int j = 1; j < n && bClosedTip; ++j)
                bClosedTip = pRing[j].in_vPosition.GetXYZ() == pRing[0].in_vPosition.GetXYZ();
        }
    }

    const float L = GetNodeEffectiveFloat(*this, eSpineRecordBranchLightSeamReduction);
    for (int i = 0; i < N; ++i)
    {
        const SFrameVertex& sPoint = vecPoints[static_cast<size_t>(i)];
        int n = 0;
        SSkinVertex* pRing = PointRing(skin, sPoint, n);
        if (pRing == nullptr)
            continue;
        // Central differences inside the spine, one-sided ones at its ends. With N = 5, point 0
        // uses points 0 and 1, point 2 uses 1 and 3, and point 4 uses 3 and 4. With a single point
        // both indices are 0, S is zero and the stored axis stands in for it.
        const int nPrevious = std::max(0, std::min(i - 1, N - 2));
        const int nNext = std::min(std::max(i + 1, 1), N - 1);
        OxaVec3 S = UnitOrZero(vecPoints[static_cast<size_t>(nNext)].m_vecPosition -
                               vecPoints[static_cast<size_t>(nPrevious)].m_vecPosition);
        if (IsZeroVector(S))
            S = sPoint.m_vecAxisC;
        int nPreviousCount = 0;
        int nNextCount = 0;
        const SSkinVertex* pPreviousRing = PointRing(skin, vecPoints[static_cast<size_t>(nPrevious)], nPreviousCount);
        const SSkinVertex* pNextRing = PointRing(skin, vecPoints[static_cast<size_t>(nNext)], nNextCount);
        int nFollowing = n;
        if (i + 1 < N)
            nFollowing = std::max(0, vecPoints[static_cast<size_t>(i + 1)].m_nVertexCount);
        // The larger of this ring's and the next ring's counts sets the number of samples. It is
        // never below n, so every vertex of the ring is reached. Where it is larger, several
        // samples land on one vertex and the last one written stays.
        const int m = std::max(n, nFollowing);
        // w is the share of the surface normal that is kept, the rest leaning to the growth
        // direction S. With a reduction L of 0 only the profile counts. With L = 0.5 at m_fT = 0.2
        // the first factor is 0.1 + 0.5 = 0.6, and it rises to 1 at the tip.
        float w =
            (sPoint.m_fT * L + (1.0f - L)) * EvaluateSpineProfile(eSpineRecordBranchLightSeamReduction, sPoint.m_fT);
        if (!std::isfinite(w))
            w = 1.0f;
        // A closed tip takes its frame from the point before it, since its own ring gives no
        // direction. For point 0 the point is its own source.
        const SFrameVertex& sFramePoint = vecPoints[static_cast<size_t>(std::max(0, i - 1))];
        const bool bClosed = bClosedTip && i == N - 1;
        for (int s = 0; s < m; ++s)
        {
            const float f = m > 1 ? static_cast<float>(s) / static_cast<float>(m - 1) : 0.0f;
            const int r = RingIndexAt(n, f);
            OxaVec3 A(0.0f, 0.0f, 0.0f);
            // The first and last vertices of a ring are the two sides of the seam. Both take the
            // difference across it, from the second last vertex to the second, so they get the
            // same tangent direction and no edge shows. Fewer than three vertices leave A zero,
            // which leads to the frame fallback below.
            if (r == 0 || r == n - 1)
            {
                if (n >= 3)
                    A = pRing[1].in_vPosition.GetXYZ() - pRing[n - 2].in_vPosition.GetXYZ();
            }
            else
                A = pRing[r + 1].in_vPosition.GetXYZ() - pRing[r - 1].in_vPosition.GetXYZ();
            OxaVec3 B(0.0f, 0.0f, 0.0f);
            // The direction along the tube is taken at the same fraction f on both neighbouring
            // rings, so it also holds where their counts differ. If either ring is not inside the
            // skin, B stays zero and the cross product gives no normal.
            if (pPreviousRing != nullptr && pNextRing != nullptr)
                B = pNextRing[RingIndexAt(nNextCount, f)].in_vPosition.GetXYZ() -
                    pPreviousRing[RingIndexAt(nPreviousCount, f)].in_vPosition.GetXYZ();
            OxaVec3 vecNormal = UnitOrZero(Cross(A, B));
            // When A and B are parallel or one is zero, the direction from the spine point to the
            // ring's first vertex serves for all such vertices.
            if (IsZeroVector(vecNormal))
                vecNormal = UnitOrZero(pRing[0].in_vPosition.GetXYZ() - sPoint.m_vecPosition);
            // A lean that cancels out to zero is dropped and the unleaned normal stays.
            const OxaVec3 vecLeaned = UnitOrZero(S + (vecNormal - S) * w);
            if (!IsZeroVector(vecLeaned))
                vecNormal = vecLeaned;
            SSkinVertex& sVertex = pRing[r];
            OxaVec3 vecTangent;
            OxaVec3 vecBinormal;
            // Without a usable direction around the ring no tangent can be formed, so the whole
            // set is taken from one stored frame. Mixing it with the computed normal could leave
            // the three axes not perpendicular.
            if (bClosed || Dot(A, A) < 1e-20f || !std::isfinite(Dot(A, A)))
            {
                vecNormal = sFramePoint.m_vecAxisB;
                vecTangent = sFramePoint.m_vecAxisA;
                vecBinormal = sFramePoint.m_vecAxisC;
            }
            else
            {
                // The binormal is built from the leaned normal, so it stays perpendicular to both
                // the normal and the ring direction.
                vecBinormal = UnitOrZero(Cross(vecNormal, A));
                vecTangent = UnitOrZero(A);
            }
            sVertex.in_vNormal.SetXYZ(vecNormal);
            sVertex.in_vBinormal.SetXYZ(vecBinormal);
            sVertex.in_vTangent = vecTangent;
        }
    }

    // The blend needs the main part's first ring as its source, also when k is a fork side.
    if (!bWelded || !sLod.m_apParts[0] || !sLod.m_apParts[0]->m_pBranchSkin || sLod.m_apParts[0]->m_vecPoints.empty())
        return;
    // This has to come before the blend, which reads the weld ring from the same skin when k is 0.
    // The pass above has overwritten it with normals of its own.
    if (k == 0 && !vecWeldRing.empty())
        std::copy(vecWeldRing.begin(), vecWeldRing.end(), skin.m_pVertices + vecPoints[0].m_nFirstVertex);
    // Every other ring leans towards the weld ring's frame by the blending curve.
    SSpinePart& sMain = *sLod.m_apParts[0];
    int n0 = 0;
    const SSkinVertex* pWeld = PointRing(*sMain.m_pBranchSkin, sMain.m_vecPoints[0], n0);
    if (pWeld == nullptr)
        return;
    // The main part starts at its second ring because its first is the source. A fork side blends
    // all its rings.
    for (int i = k == 0 ? 1 : 0; i < N; ++i)
    {
        const SFrameVertex& sPoint = vecPoints[static_cast<size_t>(i)];
        int n = 0;
        SSkinVertex* pRing = PointRing(skin, sPoint, n);
        if (pRing == nullptr)
            continue;
        // The upper limit keeps a trace of the ring's own normal even at full blending. The
        // negated test below skips rings with no weight and also a NaN from the curve.
        const float w =
            std::clamp(EvaluateSpineProfile(eSpineRecordBranchWeldingNormalBlending, sPoint.m_fT), 0.0f, 0.99999f);
        if (!(w > 0.0f))
            continue;
        for (int j = 0; j < n; ++j)
        {
            // The weld ring is sampled at the same fraction with linear interpolation. For j = 1
            // of n = 5 and n0 = 8, f is 0.25 and x is 1.75, so the result is a quarter of vertex 1
            // and three quarters of vertex 2.
            const float f = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f;
            const float x = static_cast<float>(n0 - 1) * f;
            const int a = std::clamp(static_cast<int>(x), 0, n0 - 1);
            const int b = std::min(a + 1, n0 - 1);
            const float fShare = x - static_cast<float>(a);
            const OxaVec3 vecWeldNormal =
                pWeld[a].in_vNormal.GetXYZ() + (pWeld[b].in_vNormal.GetXYZ() - pWeld[a].in_vNormal.GetXYZ()) * fShare;
            const OxaVec3 vecWeldBinormal = pWeld[a].in_vBinormal.GetXYZ() +
                                            (pWeld[b].in_vBinormal.GetXYZ() - pWeld[a].in_vBinormal.GetXYZ()) * fShare;
            SSkinVertex& sVertex = pRing[j];
            const OxaVec3 vecNormal = sVertex.in_vNormal.GetXYZ();
            const OxaVec3 vecBinormal = sVertex.in_vBinormal.GetXYZ();
            const OxaVec3 vecN = UnitOrZero(vecNormal + (vecWeldNormal - vecNormal) * w);
            const OxaVec3 vecB = UnitOrZero(vecBinormal + (vecWeldBinormal - vecBinormal) * w);
            // Opposite directions can cancel out at half weight. The vertex then keeps its set as
            // a whole.
            if (IsZeroVector(vecN) || IsZeroVector(vecB))
                continue;
            // Tangent = binormal x normal and binormal = normal x tangent keep the set right-handed.
            const OxaVec3 vecT = UnitOrZero(Cross(vecB, vecN));
            if (IsZeroVector(vecT))
                continue;
            sVertex.in_vNormal.SetXYZ(vecN);
            sVertex.in_vTangent = vecT;
            // The blended binormal only served to find the tangent. It is computed anew here
            // because two separately blended vectors are in general no longer perpendicular.
            sVertex.in_vBinormal.SetXYZ(UnitOrZero(Cross(vecN, vecT)));
        }
    }
}

// Needs the rings' vertex ranges and counts settled, as well as the cap ring if one is joined. It
// sizes the index buffer first, then fills it and notes in each point where its strip begins.
void CSpineNode::BuildBranchTriangles(int k)
{
    if (m_vecLods.empty() || k < 0 || k > 2 || !m_vecLods.front().m_apParts[k])
        return;
    SSpinePart& sPart = *m_vecLods.front().m_apParts[k];
    std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;
    if (!sPart.m_pBranchSkin)
        return;
    CSkin& skin = *sPart.m_pBranchSkin;
    const int N = static_cast<int>(vecPoints.size());
    const bool bJoined = IsCapRingJoined(sPart);

    // The room, in 64 bits: ring counts come from files.
    uint64_t uiRoom = 0;
    for (int i = 0; i + 1 < N; ++i)
    {
        // Two rings of n and k vertices are joined by (n - 1) + (k - 1) triangles, which is 3 * (n
        // + k) - 6 indices. Two rings of 5 need 24, that is 8 triangles. Empty rings would make
        // this negative, hence the floor at 0.
        const int64_t nPair = static_cast<int64_t>(std::max(0, vecPoints[static_cast<size_t>(i)].m_nVertexCount)) +
                              std::max(0, vecPoints[static_cast<size_t>(i + 1)].m_nVertexCount);
        uiRoom += static_cast<uint64_t>(std::max<int64_t>(0, 3 * nPair - 6));
    }
    if (bJoined)
        uiRoom +=
            static_cast<uint64_t>(std::max<int64_t>(0, 6 * static_cast<int64_t>(vecPoints.back().m_nVertexCount) - 6));
    if (uiRoom > std::numeric_limits<uint32_t>::max())
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print(
                "<warning> node '%s': the branch needs more triangle indices than a skin holds; it gets none.\n",
                GetName().c_str());
        // The count is set to 0 so that no indices of an earlier build stay in use with the new
        // rings.
        skin.m_uiNumIndices = 0;
        return;
    }
    // The buffer only grows here. A smaller result keeps the room it has and is bounded by
    // m_uiNumIndices.
    if (uiRoom > skin.m_uiIndexCapacity)
        skin.SetTriangleIndexCount(static_cast<uint32_t>(uiRoom));

    uint32_t uiCount = 0;
    for (int i = 0; i + 1 < N; ++i)
    {
        SFrameVertex& sPoint = vecPoints[static_cast<size_t>(i)];
        const SFrameVertex& sNext = vecPoints[static_cast<size_t>(i + 1)];
        // Noted before the ring test, so a pair that is skipped still has a valid, empty range:
        // its start equals that of the next point.
        sPoint.m_nFirstIndex = static_cast<int32_t>(uiCount);
        int n = 0;
        int nNext = 0;
        if (PointRing(skin, sPoint, n) == nullptr || PointRing(skin, sNext, nNext) == nullptr)
            continue;
        // Each pair of rings is a strip of its own. Without the restart, triangles would connect
        // the end of one strip to the start of the next.
        RestartSkinStrip(skin);
        const int m = std::max(n, nNext);
        for (int s = 0; s < m && m > 1; ++s)
        {
            const float f = static_cast<float>(s) / static_cast<float>(m - 1);
            // The next ring's vertex goes in before this ring's, and this order sets the winding
            // of the triangles. With n = 5 and nNext = 3 the next ring is fed as 0, 1, 1, 2, 2
            // against 0, 1, 2, 3, 4, so the smaller ring repeats vertices.
            FeedSkinStrip(skin, static_cast<uint32_t>(sNext.m_nFirstVertex + RingIndexAt(nNext, f)), uiCount);
            FeedSkinStrip(skin, static_cast<uint32_t>(sPoint.m_nFirstVertex + RingIndexAt(n, f)), uiCount);
        }
    }
    // The last point starts no pair of its own, so its first index marks the end of the tube and
    // the start of the cap strip, if there is one.
    if (N > 0)
        vecPoints.back().m_nFirstIndex = static_cast<int32_t>(uiCount);
    if (bJoined)
    {
        const auto F = static_cast<uint32_t>(vecPoints.back().m_nFirstVertex);
        const auto n = static_cast<uint32_t>(vecPoints.back().m_nVertexCount);
        RestartSkinStrip(skin);
        for (uint32_t j = 0; j < n; ++j)
        {
            // The cap ring lies directly behind the last ring and takes the place of the next
            // ring, so the winding continues that of the tube.
            FeedSkinStrip(skin, F + n + j, uiCount);
            FeedSkinStrip(skin, F + j, uiCount);
        }
    }
    skin.m_uiNumIndices = uiCount;
}

// The counterpart of BuildBranchTriangles for quad mode, with the same guards, sizing and cap ring
// layout. It fills the separate quad index list and leaves the points' first indices alone.
void CSpineNode::BuildBranchQuads(int k)
{
    if (m_vecLods.empty() || k < 0 || k > 2 || !m_vecLods.front().m_apParts[k])
        return;
    SSpinePart& sPart = *m_vecLods.front().m_apParts[k];
    const std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;
    if (!sPart.m_pBranchSkin)
        return;
    CSkin& skin = *sPart.m_pBranchSkin;
    const int N = static_cast<int>(vecPoints.size());
    const bool bJoined = IsCapRingJoined(sPart);

    uint64_t uiRoom = 0;
    // A ring of n vertices gives n - 1 quads of four indices, because the seam vertices are
    // doubled and nothing closes the ring. Only the lower ring is counted, which is enough since
    // quads are built between equal counts only.
    for (int i = 0; i + 1 < N; ++i)
        uiRoom += static_cast<uint64_t>(
            std::max<int64_t>(0, 4 * static_cast<int64_t>(vecPoints[static_cast<size_t>(i)].m_nVertexCount) - 4));
    if (bJoined)
        uiRoom +=
            static_cast<uint64_t>(std::max<int64_t>(0, 4 * static_cast<int64_t>(vecPoints.back().m_nVertexCount) - 4));
    if (uiRoom > std::numeric_limits<uint32_t>::max())
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print(
                "<warning> node '%s': the branch needs more quad indices than a skin holds; it gets none.\n",
                GetName().c_str());
        skin.m_uiNumQuadIndices = 0;
        return;
    }
    if (uiRoom > skin.m_uiQuadIndexCapacity)
        skin.SetQuadIndexCount(static_cast<uint32_t>(uiRoom));

    uint32_t uiCount = 0;
    const auto pushQuad = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        // Writes without a bounds check, so it depends on the room computed above covering every
        // quad pushed below.
        uint32_t* p = skin.m_pQuadIndices + uiCount;
        p[0] = a;
        p[1] = b;
        p[2] = c;
        p[3] = d;
        uiCount += 4;
    };
    for (int i = 0; i + 1 < N; ++i)
    {
        const SFrameVertex& sPoint = vecPoints[static_cast<size_t>(i)];
        const SFrameVertex& sNext = vecPoints[static_cast<size_t>(i + 1)];
        int n = 0;
        int nNext = 0;
        // Rings of different counts get no quads (in quad mode every ring has the same count).
        if (PointRing(skin, sPoint, n) == nullptr || PointRing(skin, sNext, nNext) == nullptr || n != nNext || n <= 1)
            continue;
        const auto F = static_cast<uint32_t>(sPoint.m_nFirstVertex);
        const auto G = static_cast<uint32_t>(sNext.m_nFirstVertex);
        // Each quad runs backwards along the next ring and forwards along this one. With F = 0 and
        // G = 5 the first quad is 6, 5, 0, 1.
        for (uint32_t j = 1; j < static_cast<uint32_t>(n); ++j)
            pushQuad(G + j, G + j - 1, F + j - 1, F + j);
    }
    if (bJoined)
    {
        const auto F = static_cast<uint32_t>(vecPoints.back().m_nFirstVertex);
        const auto n = static_cast<uint32_t>(vecPoints.back().m_nVertexCount);
        // The same corner order as for the tube, with F + n as the start of the cap ring. Writing
        // j + 1 < n instead of j < n - 1 avoids an unsigned wrap at n = 0.
        for (uint32_t j = 0; j + 1 < n; ++j)
            pushQuad(F + n + j + 1, F + n + j, F + j, F + j + 1);
    }
    skin.m_uiNumQuadIndices = uiCount;
}
