// The first phase of a cage build: the contributed polygons are welded into one quad control mesh, the corner
// offsets are applied and the mesh is relaxed.
#include "nodes/CageNode/CageNode.h"

#include "generators/Generator.h"
#include "nodes/CageNode/CageContribution.h"
#include "nodes/CageNode/CageParallel.h"
#include "nodes/CageNode/CagePolygon.h"
#include "nodes/core/PointGrid.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fCageWeldTolerance = 0.00001f;
constexpr int c_nCageRelaxIterations = 10;

// Whether two coordinates are within the weld tolerance of each other, as an ordering by "a < b - e" would
// find them equal.
bool CageCoordinatesWeld(float a, float b)
{
    return !(a < b - c_fCageWeldTolerance) && !(b < a - c_fCageWeldTolerance);
}

// The weld search: a position welds onto the first stored vertex whose every coordinate lies within the
// tolerance, through a point grid over the stored vertices.
class CCageWeldGrid
{
    public:
        explicit CCageWeldGrid(const std::vector<OxaVec3>& vecVertices)
            : m_vecVertices(vecVertices), m_grid(c_fCageWeldTolerance)
        {
        }

        // The vertex index, or -1 when no stored vertex welds with the position.
        int Find(const OxaVec3& vecPos) const
        {
            int nFound = -1;
            m_grid.ForEachNear(vecPos, [&](int32_t nIndex) {
                const OxaVec3& vecOther = m_vecVertices[static_cast<size_t>(nIndex)];
                if ((nFound < 0 || nIndex < nFound) && CageCoordinatesWeld(vecPos.x, vecOther.x) &&
                    CageCoordinatesWeld(vecPos.y, vecOther.y) && CageCoordinatesWeld(vecPos.z, vecOther.z))
                    nFound = nIndex;
            });
            return nFound;
        }

        // Stores vertex nIndex.
        void Insert(int nIndex) { m_grid.Insert(m_vecVertices[static_cast<size_t>(nIndex)], nIndex); }

    private:
        const std::vector<OxaVec3>& m_vecVertices;
        CPointGrid m_grid;
};

struct SCageVertexAccumulator
{
        OxaVec3 m_vecOffsetSum;
        int32_t m_nOffsetCount = 0;
        OxaVec3 m_vecSmoothSum;
        int32_t m_nSmoothCount = 0;
        float m_fRelaxWeight = 0.0f;
};

bool IsExactlyZero(const OxaVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

void CCageNode::OpenSubDivBuild()
{
    m_bShowMarker = false;
    if (m_vecContributions.empty())
        return;
    m_bNeedsBuild = false;
    m_nFaultyFace = -1;
    const int nLevel = GetSubdivisionLevel();
    ReleaseRefinement();
    // Contributions arrive in thread order; the tree order makes the surface the same at every compute.
    SortContributions();
    m_vecFaceIndices.clear();
    m_vecVertices.clear();
    m_vecFaceContribution.clear();
    m_vecFacePolygons.clear();
    AssembleSurface();
    RefineAndHandOver(nLevel);
    // The polygons belong to their owners, which rebuild them in their next compute.
    m_vecFacePolygons.clear();
}

void CCageNode::AssembleSurface()
{
    // Collection and welding.
    std::vector<SCageVertexAccumulator> vecAccumulators;
    CCageWeldGrid grid(m_vecVertices);
    float fLargestWeight = 0.0f;
    for (size_t c = 0; c < m_vecContributions.size(); ++c)
    {
        CNode* pNode = m_vecContributions[c].m_pNode;
        const std::vector<SCagePolygon>* pPolygons = pNode ? pNode->GetSubDMesh() : nullptr;
        if (!pPolygons)
            continue;
        for (const SCagePolygon& sPolygon : *pPolygons)
        {
            if (!sPolygon.m_bFree)
                continue;
            // A polygon of three corners leaves the fourth place of its face empty.
            const int nCorners = sPolygon.m_nCornerCount == 3 ? 3 : 4;
            for (int k = 0; k < nCorners; ++k)
            {
                const SCageCorner& sCorner = sPolygon.m_aCorners[k];
                const bool bSmooths = !IsExactlyZero(sCorner.m_vecSmoothOffset);
                int nVertex = grid.Find(sCorner.m_vecPosition);
                if (nVertex >= 0)
                {
                    SCageVertexAccumulator& sAccumulator = vecAccumulators[static_cast<size_t>(nVertex)];
                    sAccumulator.m_vecOffsetSum += sCorner.m_vecDisplacement;
                    ++sAccumulator.m_nOffsetCount;
                    if (bSmooths)
                    {
                        sAccumulator.m_vecSmoothSum += sCorner.m_vecSmoothOffset;
                        ++sAccumulator.m_nSmoothCount;
                    }
                    sAccumulator.m_fRelaxWeight = std::min(sAccumulator.m_fRelaxWeight, sCorner.m_fRelaxWeight);
                }
                else
                {
                    nVertex = static_cast<int>(m_vecVertices.size());
                    m_vecVertices.push_back(sCorner.m_vecPosition);
                    vecAccumulators.push_back({sCorner.m_vecDisplacement, 1,
                                               bSmooths ? sCorner.m_vecSmoothOffset : OxaVec3(), bSmooths ? 1 : 0,
                                               sCorner.m_fRelaxWeight});
                    grid.Insert(nVertex);
                    fLargestWeight = std::max(fLargestWeight, sCorner.m_fRelaxWeight);
                }
                m_vecFaceIndices.push_back(nVertex);
            }
            if (nCorners == 3)
                m_vecFaceIndices.push_back(-1);
            m_vecFaceContribution.push_back(static_cast<uint32_t>(c));
            m_vecFacePolygons.push_back(&sPolygon);
        }
    }
    const int nVertices = static_cast<int>(m_vecVertices.size());

    // Offsets applied before relaxing: the mean over the corners that carry one.
    CageParallelFor(nVertices, [&](int i) {
        const SCageVertexAccumulator& s = vecAccumulators[static_cast<size_t>(i)];
        if (s.m_nSmoothCount > 0)
            m_vecVertices[static_cast<size_t>(i)] += s.m_vecSmoothSum * (1.0f / static_cast<float>(s.m_nSmoothCount));
    });

    // Relax weights through the relax profile, with the node's own curve when its edit has one.
    const CNode& owner = GetValueOwner();
    const SNodePropertyValue* pRelaxSlot = owner.m_pPropertyValues ? &owner.m_pPropertyValues[m_nRelaxProperty] : nullptr;
    const SNodeEdit* pRelaxEdit = pRelaxSlot ? FindNodeEdit(owner.m_aEdits, pRelaxSlot->nEditIndex) : nullptr;
    if (fLargestWeight > 0.0f && nVertices > 0)
    {
        const OxaBezierSpline* pProfile = nullptr;
        if (owner.m_pGenerator)
        {
            OxaProperty* pProperty = owner.m_pGenerator->GetPropertyByIndex(static_cast<uint32_t>(m_nRelaxProperty));
            if (pProperty && pProperty->IsSplineProperty())
                pProfile = static_cast<CSplineProperty*>(pProperty)->GetProfileSpline();
        }
        for (SCageVertexAccumulator& s : vecAccumulators)
        {
            const float w = s.m_fRelaxWeight / fLargestWeight;
            if (pRelaxEdit && pRelaxEdit->pProfile)
                s.m_fRelaxWeight = pRelaxEdit->pProfile->Evaluate(pProfile, w);
            else if (pProfile)
                s.m_fRelaxWeight = pProfile->Evaluate(nullptr, w);
            else
                s.m_fRelaxWeight = std::clamp(w, 0.0f, 1.0f); // the default profile is the rising line
        }
    }

    // Relax towards the mean of the edge neighbours within the quads.
    const float fRelax = pRelaxSlot ? pRelaxSlot->fValue + (pRelaxEdit ? pRelaxEdit->fOffset : 0.0f) : 0.0f;
    if (fRelax > 0.0f)
    {
        std::vector<std::vector<int>> vecNeighbours(static_cast<size_t>(nVertices));
        for (size_t i = 0; i + 3 < m_vecFaceIndices.size(); i += 4)
        {
            const auto n = static_cast<size_t>(CageFaceCornerCount(&m_vecFaceIndices[i]));
            for (size_t k = 0; k < n; ++k)
            {
                std::vector<int>& vecSet = vecNeighbours[static_cast<size_t>(m_vecFaceIndices[i + k])];
                vecSet.push_back(m_vecFaceIndices[i + (k + 1) % n]);
                vecSet.push_back(m_vecFaceIndices[i + (k + n - 1) % n]);
            }
        }
        for (std::vector<int>& vecSet : vecNeighbours)
        {
            std::sort(vecSet.begin(), vecSet.end());
            vecSet.erase(std::unique(vecSet.begin(), vecSet.end()), vecSet.end());
        }
        std::vector<OxaVec3> vecAverages(static_cast<size_t>(nVertices));
        for (int nIteration = 0; nIteration < c_nCageRelaxIterations; ++nIteration)
        {
            CageParallelFor(nVertices, [&](int i) {
                const std::vector<int>& vecSet = vecNeighbours[static_cast<size_t>(i)];
                OxaVec3 vecSum;
                for (int n : vecSet)
                    vecSum += m_vecVertices[static_cast<size_t>(n)];
                if (!vecSet.empty())
                    vecAverages[static_cast<size_t>(i)] = vecSum * (1.0f / static_cast<float>(vecSet.size()));
            });
            CageParallelFor(nVertices, [&](int i) {
                const size_t n = static_cast<size_t>(i);
                if (vecNeighbours[n].empty())
                    return;
                const float f = fRelax * vecAccumulators[n].m_fRelaxWeight;
                m_vecVertices[n] += (vecAverages[n] - m_vecVertices[n]) * f;
            });
        }
    }

    // Offsets applied after relaxing: the mean over every corner of the vertex.
    CageParallelFor(nVertices, [&](int i) {
        const SCageVertexAccumulator& s = vecAccumulators[static_cast<size_t>(i)];
        if (s.m_nOffsetCount > 0)
            m_vecVertices[static_cast<size_t>(i)] += s.m_vecOffsetSum * (1.0f / static_cast<float>(s.m_nOffsetCount));
    });
}
