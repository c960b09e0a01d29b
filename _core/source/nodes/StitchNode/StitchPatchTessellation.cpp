/*
 * Refines a triangle skin by splitting one triangle at a time until it holds the requested
 * multiple of its triangles or the budget is reached. CPatchRefiner copies the skin's vertices,
 * sets aside the triangles it must leave alone, and puts the rest in a heap ordered by priority.
 * Each round splits the top triangle along its longest edge, together with the neighbours on that
 * edge, or at its centroid when its sides are nearly equal. Every changed triangle goes through
 * SetTriangle, which keeps versions, edge map and heap in step. TessellatePatchSkin then writes
 * the kept triangles followed by the refined ones back to the skin.
 */
#include "nodes/StitchNode/StitchPatchTessellation.h"

#include "nodes/StitchNode/TessTriangle.h"
#include "nodes/core/Skin.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/StitchNode/StitchClip.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <unordered_map>
#include <vector>

namespace
{
constexpr float c_fTessRefinableWeight = -0.5f; // a corner above this lies above the blend-start plane
// Longest over shortest edge. Sides of 1.3, 1.1 and 1.0 give 1.3 and an edge split; 1.2, 1.1 and
// 1.0 give 1.2 and a centroid split.
constexpr float c_fTessEdgeSplitRatio = 1.25f;
constexpr float c_fTessSameVertexTolerance = 1e-5f;

// A heap entry: the triangle's priority as of its version; an entry whose version is no longer the triangle's
// is left over from before the triangle was replaced and is skipped.
struct STessSplitCandidate
{
        float m_fPriority;
        uint32_t m_uiTriangle;
        uint32_t m_uiVersion;
};

// Highest priority on top; among equal priorities the lower triangle index.
struct STessCandidateOrder
{
        bool operator()(const STessSplitCandidate& a, const STessSplitCandidate& b) const
        {
            if (a.m_fPriority != b.m_fPriority)
                return a.m_fPriority < b.m_fPriority;
            // Reversed against the line above because std::priority_queue puts the greatest
            // element on top. The tie rule fixes the order of splits, and so the numbering of the
            // new vertices. The priorities must not be NaN, or this is no valid ordering;
            // SetTriangle pushes only finite ones.
            return a.m_uiTriangle > b.m_uiTriangle;
        }
};

uint64_t TessEdgeKey(const std::pair<int32_t, int32_t>& edge)
{
    // The cast through uint32_t keeps a negative number from spreading its sign bits over the
    // other half. The order within the pair counts: (2, 5) and (5, 2) are different keys.
    return (static_cast<uint64_t>(static_cast<uint32_t>(edge.first)) << 32) | static_cast<uint32_t>(edge.second);
}

OxaVec3 TessCornerPosition(const std::vector<SSkinVertex>& vecVertices, int32_t nCorner)
{
    return vecVertices[static_cast<size_t>(nCorner)].in_vPosition.GetXYZ();
}

// Decides whether a neighbour may share the midpoint just made. The wind data and in_vLodData are
// not compared, so a shared vertex keeps those of the first triangle.
bool IsSameTessVertex(const SSkinVertex& a, const SSkinVertex& b)
{
    const auto near = [](const float* pA, const float* pB, int n) {
        // The test is negated so that a NaN difference counts as not the same; a plain
        // greater-than test would let it pass as equal.
        for (int i = 0; i < n; ++i)
            if (!(std::fabs(pA[i] - pB[i]) <= c_fTessSameVertexTolerance))
                return false;
        return true;
    };
    return near(&a.in_vPosition.x, &b.in_vPosition.x, 3) && near(&a.in_vNormal.x, &b.in_vNormal.x, 3) &&
           near(&a.in_vBinormal.x, &b.in_vBinormal.x, 3) && near(&a.in_vTangent.x, &b.in_vTangent.x, 3) &&
           near(&a.in_vTexCoords.x, &b.in_vTexCoords.x, 2) && near(&a.in_vAnchor.x, &b.in_vAnchor.x, 3) &&
           a.in_vPickIndex == b.in_vPickIndex && a.in_vColor == b.in_vColor;
}

// The working lists of one refinement.
class CPatchRefiner
{
    public:
        CPatchRefiner(const CSkin& skin, float fAmount, int nWindType) : m_nWindType(nWindType)
        {
            // The vertices must be copied before ComputeTolerance runs, since it measures the
            // copy. Later steps only append to it, so the skin's own indices stay valid
            // throughout.
            m_vecVertices.assign(skin.m_pVertices, skin.m_pVertices + skin.m_uiNumVertices);
            m_vecData.assign(skin.m_pVertexData, skin.m_pVertexData + skin.m_uiNumVertices);
            m_mapWeld = CWeldMap(STolerantPositionLess{ComputeTolerance(fAmount)});
        }

        std::vector<SSkinVertex> m_vecVertices;
        std::vector<SSkinVertexData> m_vecData;
        std::vector<STessTriangle> m_vecRefinable; // list A
        std::vector<uint32_t> m_vecKeptIndices;    // list B, three per triangle

        // Sorts the skin's triangles into the two lists. One corner above the threshold is enough
        // to make a triangle refinable; the others keep their corners and are never split, even
        // when a neighbour's edge is.
        void Partition(const CSkin& skin, float fAmount)
        {
            const uint32_t uiTriangles = skin.m_uiNumIndices / 3;
            // An estimate of the final size, to spare reallocations: 100 triangles with an amount
            // of 2 reserve 100 * floor(3.5) = 300. A negative amount counts as 0 here and reserves
            // one place per triangle.
            const double dReserve = static_cast<double>(uiTriangles) * std::floor(1.5 + std::max(fAmount, 0.0f));
            m_vecRefinable.reserve(static_cast<size_t>(std::min<double>(dReserve, c_uiPatchTriangleBudget)));
            for (uint32_t t = 0; t < uiTriangles; ++t)
            {
                const uint32_t* pCorners = skin.m_pIndices + 3 * t;
                bool bRefinable = false;
                for (int c = 0; c < 3; ++c)
                    bRefinable = bRefinable || m_vecVertices[pCorners[c]].in_vLodData.w > c_fTessRefinableWeight;
                if (!bRefinable)
                {
                    m_vecKeptIndices.insert(m_vecKeptIndices.end(), pCorners, pCorners + 3);
                    continue;
                }
                // The slot has to exist first, because SetTriangle writes into the list by index.
                m_vecRefinable.emplace_back();
                SetTriangle(static_cast<uint32_t>(m_vecRefinable.size() - 1), static_cast<int32_t>(pCorners[0]),
                            static_cast<int32_t>(pCorners[1]), static_cast<int32_t>(pCorners[2]));
            }
        }

        // Splits until A holds uiTarget triangles or the budget for A is reached; false when the budget stopped it.
        bool Refine(uint64_t uiTarget, uint64_t uiBudget)
        {
            const uint64_t uiLimit = std::min(uiTarget, uiBudget);
            while (m_vecRefinable.size() < uiLimit)
            {
                uint32_t uiTriangle = 0;
                if (!PopWorst(uiTriangle))
                    return true; // nothing left that can be split
                const STessTriangle sTriangle = m_vecRefinable[uiTriangle];
                float afLengths[3];
                for (int k = 0; k < 3; ++k)
                    afLengths[k] = (TessCornerPosition(m_vecVertices, sTriangle.m_anCorners[k]) -
                                    TessCornerPosition(m_vecVertices, sTriangle.m_anCorners[(k + 1) % 3]))
                                       .Length();
                // Edge k runs from corner k to corner k + 1, wrapping round. Equal lengths go to
                // the lower index: 3, 5, 5 picks edge 1 and 5, 3, 5 picks edge 0.
                const int k = afLengths[2] > afLengths[0] && afLengths[2] > afLengths[1] ? 2
                              : afLengths[1] > afLengths[0]                               ? 1
                                                                                          : 0;
                // Not zero here: only triangles with a positive area enter the heap, and vertices
                // do not move once they are stored.
                const float fShortest = std::min({afLengths[0], afLengths[1], afLengths[2]});
                // An edge split is given the budget rather than the target, so that all neighbours
                // on the edge can follow. The list can therefore end above the target: with 9
                // triangles and a target of 10, splitting an edge two triangles share gives 11.
                if (afLengths[k] / fShortest > c_fTessEdgeSplitRatio)
                    SplitEdge(uiTriangle, k, uiBudget);
                else if (m_vecRefinable.size() + 2 <= uiBudget)
                    SplitCentroid(uiTriangle);
                else
                    break; // a centroid split would pass the budget

            }
            return uiTarget <= uiBudget;
        }

    private:
        int m_nWindType;
        CWeldMap m_mapWeld;
        std::vector<uint32_t> m_vecVersions;
        std::priority_queue<STessSplitCandidate, std::vector<STessSplitCandidate>, STessCandidateOrder> m_heap;
        std::unordered_map<uint64_t, std::vector<uint32_t>> m_mapEdgeTriangles; // may list former sharers

        float ComputeTolerance(float fAmount) const
        {
            OxaVec3 vecMin(0.0f, 0.0f, 0.0f);
            OxaVec3 vecMax(0.0f, 0.0f, 0.0f);
            // The first finite position starts the box, which keeps the origin out of it: a patch
            // from x = 5 to x = 7 measures 2, not 7.
            bool bFirst = true;
            for (const SSkinVertex& sVertex : m_vecVertices)
            {
                const OxaVec3 p = sVertex.in_vPosition.GetXYZ();
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                    continue; // a position that is not a number must not spoil the box
                vecMin = bFirst ? p : OxaVec3(std::min(vecMin.x, p.x), std::min(vecMin.y, p.y), std::min(vecMin.z, p.z));
                vecMax = bFirst ? p : OxaVec3(std::max(vecMax.x, p.x), std::max(vecMax.y, p.y), std::max(vecMax.z, p.z));
                bFirst = false;
            }
            const OxaVec3 e = vecMax - vecMin;
            const float fExtent = e.x < e.y && e.x < e.z ? e.x : e.y < e.x ? std::min(e.y, e.z) : e.z;
            // The tolerance shrinks as the amount grows, in step with the finer triangles: an
            // extent of 2 gives 0.001 for an amount of 2 and 0.0005 for an amount of 4.
            return fExtent * 0.001f / fAmount;
        }

        // Sets triangle t of A to the corners, with its edges and priority, and offers it for splitting.
        void SetTriangle(uint32_t t, int32_t c0, int32_t c1, int32_t c2)
        {
            STessTriangle& sTriangle = m_vecRefinable[t];
            sTriangle = STessTriangle();
            sTriangle.m_anCorners[0] = c0;
            sTriangle.m_anCorners[1] = c1;
            sTriangle.m_anCorners[2] = c2;
            BuildWeldedTriangleRecord(sTriangle, m_vecVertices.data(), m_mapWeld);
            if (m_vecVersions.size() <= t)
                m_vecVersions.resize(t + 1, 0);
            // Raising the version retires any heap entry still waiting for the triangle that held
            // this slot before, so a slot has at most one live entry.
            const uint32_t uiVersion = ++m_vecVersions[t];
            for (const auto& edge : sTriangle.m_aEdges)
            {
                std::vector<uint32_t>& vecSharers = m_mapEdgeTriangles[TessEdgeKey(edge)];
                // This stops only an immediate repeat. A triangle that loses an edge is not taken
                // off its list, so SplitEdge removes duplicates and checks each entry again.
                if (vecSharers.empty() || vecSharers.back() != t)
                    vecSharers.push_back(t);
            }
            // A triangle of zero area has no edge worth splitting and no length ratio.
            const OxaVec3 p0 = TessCornerPosition(m_vecVertices, c0);
            const OxaVec3 vecArea = Cross(TessCornerPosition(m_vecVertices, c1) - p0, TessCornerPosition(m_vecVertices, c2) - p0);
            // The squared length of the cross product, used only for its sign and finiteness. A
            // triangle that fails the test below stays in the list and counts towards the target;
            // it can still be split as a neighbour, but is not picked itself.
            const float fArea = Dot(vecArea, vecArea);
            if (fArea > 0.0f && std::isfinite(fArea) && std::isfinite(sTriangle.m_fQuality))
                m_heap.push(STessSplitCandidate{sTriangle.m_fQuality, t, uiVersion});
        }

        uint32_t AppendTriangle(int32_t c0, int32_t c1, int32_t c2)
        {
            m_vecRefinable.emplace_back();
            const uint32_t t = static_cast<uint32_t>(m_vecRefinable.size() - 1);
            SetTriangle(t, c0, c1, c2);
            return t;
        }

        // Takes the live entry of highest priority off the heap, dropping outdated ones on the
        // way. The triangle returns to the heap only when SetTriangle sets it again.
        bool PopWorst(uint32_t& uiTriangle)
        {
            while (!m_heap.empty())
            {
                const STessSplitCandidate sTop = m_heap.top();
                m_heap.pop();
                if (m_vecVersions[sTop.m_uiTriangle] == sTop.m_uiVersion)
                {
                    uiTriangle = sTop.m_uiTriangle;
                    return true;
                }
            }
            return false;
        }

        // Builds the mean of two or three corners and returns its index. Positions, directions and
        // texture coordinates are averaged, while wind data takes the defaults of the wind type.
        int32_t AppendMeanVertex(const int32_t* pCorners, int nCorners)
        {
            const float fWeight = nCorners == 2 ? 0.5f : 0.33333334f;
            SSkinVertex sMean;
            SSkinVertexData sData;
            OxaVec4 vecPosition(0.0f, 0.0f, 0.0f, 0.0f), vecNormal(0.0f, 0.0f, 0.0f, 0.0f),
                vecBinormal(0.0f, 0.0f, 0.0f, 0.0f), vecTexCoords(0.0f, 0.0f, 0.0f, 0.0f),
                vecAnchor(0.0f, 0.0f, 0.0f, 0.0f);
            OxaVec3 vecTangent(0.0f, 0.0f, 0.0f);
            OxaVec2 vecAux(0.0f, 0.0f);
            float fBlendSum = 0.0f;
            // Colour is summed per byte in separate integers, since three bytes can reach 765 and
            // would spill into the next channel if added in packed form. The division below rounds
            // down: 255 and 0 give 127.
            uint32_t auiColour[4] = {0, 0, 0, 0};
            for (int c = 0; c < nCorners; ++c)
            {
                const SSkinVertex& s = m_vecVertices[static_cast<size_t>(pCorners[c])];
                const SSkinVertexData& d = m_vecData[static_cast<size_t>(pCorners[c])];
                vecPosition = vecPosition + s.in_vPosition * fWeight;
                vecNormal = vecNormal + s.in_vNormal * fWeight;
                vecBinormal = vecBinormal + s.in_vBinormal * fWeight;
                vecTangent = vecTangent + s.in_vTangent * fWeight;
                vecTexCoords = vecTexCoords + s.in_vTexCoords * fWeight;
                vecAnchor = vecAnchor + s.in_vAnchor * fWeight;
                vecAux = vecAux + d.vecAux0 * fWeight;
                fBlendSum += s.in_vLodData.w;
                for (int b = 0; b < 4; ++b)
                    auiColour[b] += (s.in_vColor >> (8 * b)) & 0xFFu;
            }
            sMean.in_vPosition = OxaVec4(vecPosition.x, vecPosition.y, vecPosition.z, 1.0f);
            sMean.in_vNormal = OxaVec4(vecNormal.x, vecNormal.y, vecNormal.z, 0.0f);
            sMean.in_vBinormal = OxaVec4(vecBinormal.x, vecBinormal.y, vecBinormal.z, 0.0f);
            sMean.in_vTangent = vecTangent;
            // A mean of unit directions is shorter than one: two at right angles give about 0.71.
            NormalizeSkinVertexFrame(sMean);
            sMean.in_vTexCoords = OxaVec4(vecTexCoords.x, vecTexCoords.y, 0.0f, 0.0f);
            // The averaged w no longer decides anything here, as only Partition reads it. Corners
            // of 0 and -1 give -0.5, which is not above the threshold, yet the pieces stay
            // refinable.
            sMean.in_vLodData = OxaVec4(vecPosition.x, vecPosition.y, vecPosition.z,
                                        nCorners == 2 ? fBlendSum * 0.5f : fBlendSum / 3.0f);
            float afWind[12];
            GetDefaultWindDataForType(m_nWindType, afWind);
            sMean.SetWindData(afWind);
            sMean.in_vAnchor = OxaVec4(vecAnchor.x, vecAnchor.y, vecAnchor.z, 0.0f);
            // An index has no meaningful mean, so the first corner's is taken whole.
            sMean.in_vPickIndex = m_vecVertices[static_cast<size_t>(pCorners[0])].in_vPickIndex;
            sMean.in_vColor = 0;
            for (int b = 0; b < 4; ++b)
                sMean.in_vColor |= (auiColour[b] / static_cast<uint32_t>(nCorners)) << (8 * b);
            sData = SSkinVertexData();
            sData.vecAux0 = vecAux;
            sData.vecAmbientOcclusion = OxaVec4(1.0f, 0.0f, 0.0f, 1.0f);
            sData.vecSavedPosition = OxaVec3(0.0f, 0.0f, 0.0f);

            // Only the newest vertex is compared. Where the neighbour's corners differ, as across
            // a texture seam, its midpoint becomes a vertex of its own at that place.
            if (m_bReuseLast && !m_vecVertices.empty() && IsSameTessVertex(m_vecVertices.back(), sMean))
                return static_cast<int32_t>(m_vecVertices.size() - 1);
            m_vecVertices.push_back(sMean);
            // Both arrays are indexed by the same vertex number and must grow together.
            m_vecData.push_back(sData);
            return static_cast<int32_t>(m_vecVertices.size() - 1);
        }

        void SplitEdge(uint32_t uiTriangle, int k, uint64_t uiBudget)
        {
            // A copy is needed: SetTriangle overwrites this slot, and AppendTriangle can move the
            // whole list in memory.
            const STessTriangle sSplit = m_vecRefinable[uiTriangle];
            const auto edge = sSplit.m_aEdges[k];
            const int32_t aEnds[2] = {sSplit.m_anCorners[k], sSplit.m_anCorners[(k + 1) % 3]};
            m_bReuseLast = false;
            const int32_t m = AppendMeanVertex(aEnds, 2);
            // Both halves keep the winding: triangle (0, 1, 2) split on edge 0 at vertex 7 becomes
            // (0, 7, 2) and (7, 1, 2).
            SetTriangle(uiTriangle, sSplit.m_anCorners[k], m, sSplit.m_anCorners[(k + 2) % 3]);
            AppendTriangle(m, sSplit.m_anCorners[(k + 1) % 3], sSplit.m_anCorners[(k + 2) % 3]);

            // Every other triangle on the edge, in list order: the same order as a scan of the whole list,
            // since the triangles a split appends never hold the split edge.
            std::vector<uint32_t> vecSharers = m_mapEdgeTriangles[TessEdgeKey(edge)];
            // This works on a copy of the list, because SetTriangle in the loop below can add to
            // the map's own lists.
            std::sort(vecSharers.begin(), vecSharers.end());
            vecSharers.erase(std::unique(vecSharers.begin(), vecSharers.end()), vecSharers.end());
            m_bReuseLast = true;
            for (const uint32_t t : vecSharers)
            {
                // Each neighbour adds one triangle, so the budget is checked before every one.
                if (m_vecRefinable.size() >= uiBudget)
                    break;
                const STessTriangle sNeighbour = m_vecRefinable[t];
                int j = 0;
                // Looks for the edge among the triangle's present edges, which passes over entries
                // left from earlier corners, such as that of uiTriangle, just set anew.
                while (j < 3 && sNeighbour.m_aEdges[j] != edge)
                    ++j;
                if (j == 3)
                    continue; // no longer on the edge
                // The midpoint comes from the neighbour's own corners, which may be other vertices
                // than those of the first triangle although the edge matches.
                const int32_t aNeighbourEnds[2] = {sNeighbour.m_anCorners[j], sNeighbour.m_anCorners[(j + 1) % 3]};
                const int32_t mNeighbour = AppendMeanVertex(aNeighbourEnds, 2);
                SetTriangle(t, sNeighbour.m_anCorners[j], mNeighbour, sNeighbour.m_anCorners[(j + 2) % 3]);
                AppendTriangle(mNeighbour, sNeighbour.m_anCorners[(j + 1) % 3], sNeighbour.m_anCorners[(j + 2) % 3]);
            }
            m_bReuseLast = false;
        }

        // Replaces one triangle with three around its centroid, a net gain of two. The outer edges
        // remain whole, so no neighbour has to change.
        void SplitCentroid(uint32_t uiTriangle)
        {
            const STessTriangle sSplit = m_vecRefinable[uiTriangle];
            // Points into the local copy, which stays put while the list grows.
            const int32_t* c = sSplit.m_anCorners;
            m_bReuseLast = false;
            const int32_t g = AppendMeanVertex(c, 3);
            SetTriangle(uiTriangle, c[0], c[1], g);
            AppendTriangle(c[1], c[2], g);
            AppendTriangle(c[2], c[0], g);
        }

        // Set by SplitEdge while it handles the neighbours, and read by AppendMeanVertex. It must
        // be off for the first midpoint and for centroids, which always get a new vertex.
        bool m_bReuseLast = false;
};

} // namespace

uint64_t ComputePatchTessellationTarget(float fAmount, uint64_t uiRefinable)
{
    // The amount is the number of triangles added per refinable one: 1.5 on 10 triangles gives
    // 25.4, cut to 25. Adding 0.4 rounds up only from a fraction of about 0.6: 5.7 becomes 6,
    // while 4.5 stays 4.
    const double dTarget = (static_cast<double>(fAmount) + 1.0) * static_cast<double>(uiRefinable) + 0.4;
    // Written as a negation so that a NaN amount also ends here, as a clearly negative one does,
    // and asks for no splits.
    if (!(dTarget > static_cast<double>(uiRefinable)))
        return uiRefinable;
    // Converting a double beyond the range of uint64_t is undefined, so the value is capped a
    // little below 2^64.
    if (dTarget >= 1.8e19)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(dTarget);
}

bool TessellatePatchSkin(CSkin& skin, float fAmount, int nWindType, uint32_t uiBudget)
{
    CPatchRefiner refiner(skin, fAmount, nWindType);
    refiner.Partition(skin, fAmount);
    const uint64_t uiKept = refiner.m_vecKeptIndices.size() / 3;
    const uint64_t uiTarget = ComputePatchTessellationTarget(fAmount, refiner.m_vecRefinable.size());
    // The kept triangles use up part of the budget, but the rest is never set below the present
    // count. With a budget of 100, 30 kept and 20 refinable leave 70; 90 kept and 20 refinable
    // leave 20, so nothing is split. The comparison comes first because the unsigned subtraction
    // would wrap.
    const uint64_t uiBudgetA = std::max<uint64_t>(uiBudget > uiKept ? uiBudget - uiKept : 0,
                                                  refiner.m_vecRefinable.size());
    const bool bWithinBudget = refiner.Refine(uiTarget, uiBudgetA);
    if (!bWithinBudget)
        g_pSysApp->Print("<warning>Stitch patch tessellation stopped at %u triangles: \"Blend Region:Geometry:"
                         "Tesselate\" %g asks for more than the %u a patch may have.\n",
                         static_cast<unsigned>(refiner.m_vecRefinable.size() + uiKept), static_cast<double>(fAmount),
                         static_cast<unsigned>(uiBudget));

    // Kept triangles come first in the result, in their former order. The member list must not be
    // read after this move; uiKept was taken earlier.
    std::vector<uint32_t> vecIndices = std::move(refiner.m_vecKeptIndices);
    vecIndices.reserve(vecIndices.size() + 3 * refiner.m_vecRefinable.size());
    for (const STessTriangle& sTriangle : refiner.m_vecRefinable)
        for (const int32_t nCorner : sTriangle.m_anCorners)
            vecIndices.push_back(static_cast<uint32_t>(nCorner));
    SetGeometryVertices(skin, refiner.m_vecVertices, vecIndices, &refiner.m_vecData);
    skin.m_uiNumVerticesBuilt = skin.m_uiNumVertices;
    return bWithinBudget;
}
