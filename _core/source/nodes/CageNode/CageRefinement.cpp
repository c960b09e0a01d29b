// The second phase of a cage build: the topology tests, the Catmull-Clark refinement of the welded cage with
// OpenSubdiv Far and the hand-over of the refined (or, failing that, the unrefined) surface to the break-up.
#include "nodes/CageNode/CageNode.h"

#include "nodes/CageNode/CageContribution.h"
#include "nodes/CageNode/CagePolygon.h"
#include "oxacommon/OxaSysApp.h"

#include <opensubdiv/far/error.h>
#include <opensubdiv/far/primvarRefiner.h>
#include <cmath>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

namespace Far = OpenSubdiv::Far;
namespace Sdc = OpenSubdiv::Sdc;

// The library state of the last build, kept until the next build or the node's end.
struct SCageRefinement
{
        std::unique_ptr<Far::TopologyRefiner> m_pRefiner;
};

namespace
{
constexpr int32_t c_nCageMessageMissingVertex = 88;
constexpr int32_t c_nCageMessageSelfEdge = 89;
constexpr int32_t c_nCageMessageNonManifold = 90;
constexpr int32_t c_nCageMessageRepeatedEdge = 91;
constexpr int32_t c_nCageMessageRevertedToCage = 92;
constexpr int32_t c_nCageMessageInternalError = 93;
constexpr int c_nCageRecordValues = 9;
constexpr int c_nCageSpaceBar = 32;

// A point and a corner record as the primvar refiner interpolates them.
template <int nValues> struct TCageFarValues
{
        float m_af[nValues];
        void Clear(void* = nullptr)
        {
            for (float& f : m_af)
                f = 0.0f;
        }
        void AddWithWeight(const TCageFarValues& sSource, float fWeight)
        {
            for (int i = 0; i < nValues; ++i)
                m_af[i] += fWeight * sSource.m_af[i];
        }
};
using SCageFarPoint = TCageFarValues<3>;
using SCageFarRecord = TCageFarValues<c_nCageRecordValues>;

// The library prints its complaints on the console by default; they go to the application's output instead.
bool CageVertexIsFinite(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void CageFarError(Far::ErrorType /*eError*/, const char* szMessage)
{
    g_pSysApp->Print("<error> Subdivision library: %s\n", szMessage);
}

void CageFarWarning(const char* szMessage)
{
    g_pSysApp->Print("<warning> Subdivision library: %s\n", szMessage);
}

void InstallCageFarCallbacks()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        Far::SetErrorCallback(&CageFarError);
        Far::SetWarningCallback(&CageFarWarning);
    });
}

uint64_t CageHalfEdgeKey(int32_t nOrigin, int32_t nDestination)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(nOrigin)) << 32) | static_cast<uint32_t>(nDestination);
}

// Fills the nine-value record of one cage face corner.
void FillCageCornerRecord(float* pRecord, uint32_t uiContribution, size_t nFace, const SCagePolygon& sPolygon, int k)
{
    pRecord[0] = static_cast<float>(uiContribution);
    pRecord[1] = static_cast<float>(nFace);
    const float* pCarried = sPolygon.m_aCorners[k].GetCarriedValues();
    for (int v = 0; v < 7; ++v)
        pRecord[2 + v] = pCarried[v];
}
} // namespace

void CCageNode::ReleaseRefinement()
{
    delete m_pRefinement;
    m_pRefinement = nullptr;
}

void CCageNode::BreakUpUnrefinedCage()
{
    const size_t nCorners = m_vecFaceIndices.size();
    std::vector<float> vecRecords(c_nCageRecordValues * nCorners);
    // A triangle is handed over as a quad whose last corner repeats its third: one triangle and one collapsed
    // onto an edge, which no export writes.
    std::vector<int32_t> vecFaceIndices = m_vecFaceIndices;
    for (size_t f = 0; f < nCorners / 4; ++f)
    {
        const bool bTriangle = CageFaceCornerCount(&m_vecFaceIndices[4 * f]) == 3;
        if (bTriangle)
            vecFaceIndices[4 * f + 3] = vecFaceIndices[4 * f + 2];
        for (int k = 0; k < 4; ++k)
            FillCageCornerRecord(&vecRecords[c_nCageRecordValues * (4 * f + static_cast<size_t>(k))],
                                 m_vecFaceContribution[f], f, *m_vecFacePolygons[f], bTriangle && k == 3 ? 2 : k);
    }
    BreakUpMesh(m_vecVertices.empty() ? nullptr : &m_vecVertices[0].x, static_cast<int32_t>(m_vecVertices.size()),
                vecRecords, vecFaceIndices);
}

void CCageNode::RefineAndHandOver(int nLevel)
{
    if (nLevel == 0)
    {
        BreakUpUnrefinedCage();
        return;
    }
    // Holding the space bar during an interactive edit shows the cage for speed.
    if (g_pSysApp->KeyState(c_nCageSpaceBar) && g_pSysApp->IsTextEntryFocused())
    {
        BreakUpUnrefinedCage();
        return;
    }
    try
    {
        if (!TestTopology())
            return;
        if (m_vecFaceIndices.empty())
            BreakUpUnrefinedCage(); // nothing to refine: the contributors' skins become empty
        else
            RefineSurface(nLevel);
    }
    catch (...)
    {
        Report(c_nCageMessageInternalError);
        BreakUpUnrefinedCage();
    }
}

bool CCageNode::TestTopology()
{
    const int32_t nVertices = static_cast<int32_t>(m_vecVertices.size());
    const auto IsVertex = [nVertices](int32_t n) { return n >= 0 && n < nVertices; };
    std::unordered_set<uint64_t> setHalfEdges;
    const auto HasHalfEdge = [&setHalfEdges](int32_t o, int32_t d) {
        return setHalfEdges.count(CageHalfEdgeKey(o, d)) != 0;
    };
    bool bFailed = false;
    const size_t nFaces = m_vecFaceIndices.size() / 4;
    for (size_t f = 0; f < nFaces; ++f)
    {
        const int32_t* pFace = &m_vecFaceIndices[4 * f];
        const int n = CageFaceCornerCount(pFace);
        for (int k = 0; k < n; ++k)
        {
            const int32_t o = pFace[k];
            const int32_t d = pFace[(k + 1) % n];
            if (!IsVertex(o) || !IsVertex(d))
            {
                Report(c_nCageMessageMissingVertex);
                bFailed = true;
                continue;
            }
            if (o == d)
            {
                Report(c_nCageMessageSelfEdge);
                m_vecMarker = m_vecVertices[static_cast<size_t>(o)];
                bFailed = true;
            }
            if (HasHalfEdge(d, o) && HasHalfEdge(o, d))
            {
                Report(c_nCageMessageNonManifold);
                bFailed = true;
            }
            if (HasHalfEdge(o, d))
            {
                Report(c_nCageMessageRepeatedEdge);
                bFailed = true;
            }
        }
        // A corner that is no finite point would make every refined point near it NaN: the face is refused
        // like a broken one, with the cage shown instead.
        for (int k = 0; k < n; ++k)
            if (IsVertex(pFace[k]) && !CageVertexIsFinite(m_vecVertices[static_cast<size_t>(pFace[k])]))
                bFailed = true;
        // A vertex repeated across the diagonal folds the quad onto itself: as degenerate as a self edge.
        for (int k = 0; k < 2 && n == 4; ++k)
            if (IsVertex(pFace[k]) && pFace[k] == pFace[k + 2])
            {
                Report(c_nCageMessageSelfEdge);
                m_vecMarker = m_vecVertices[static_cast<size_t>(pFace[k])];
                bFailed = true;
            }
        if (bFailed)
        {
            // Once a face failed every later face fails too: the surface is not subdivided at all.
            if (CNode* pNode = m_vecContributions[m_vecFaceContribution[f]].m_pNode)
                pNode->MarkSubDDirty();
            m_nFaultyFace = static_cast<int32_t>(4 * f);
            continue;
        }
        for (int k = 0; k < n; ++k)
            setHalfEdges.insert(CageHalfEdgeKey(pFace[k], pFace[(k + 1) % n]));
    }
    if (!bFailed)
        return true;
    Report(c_nCageMessageRevertedToCage);
    m_bShowMarker = true;
    BreakUpUnrefinedCage();
    return false;
}

void CCageNode::RefineSurface(int nLevel)
{
    const int nCageFaces = static_cast<int>(m_vecFaceIndices.size() / 4);
    // Every level multiplies the faces by four: the level is lowered until the surface fits the budget.
    int nRefineLevel = nLevel;
    while (nRefineLevel > 0 && (static_cast<int64_t>(nCageFaces) << (2 * nRefineLevel)) > GetRefinedFaceBudget())
        --nRefineLevel;
    if (nRefineLevel != nLevel)
        g_pSysApp->Print("<warning> Subdivision level %d of cage [%s] lowered to %d: the surface would exceed %lld "
                         "faces.\n",
                         nLevel, GetName().c_str(), nRefineLevel, static_cast<long long>(GetRefinedFaceBudget()));
    if (nRefineLevel == 0)
    {
        BreakUpUnrefinedCage();
        return;
    }
    InstallCageFarCallbacks();

    // One face per cage face (quads, and the triangles that close odd discs); every face corner has a
    // face-varying value of its own, so no two faces share their records and each refined face is interpolated
    // from its own cage face only.
    std::vector<int> vecVertsPerFace(static_cast<size_t>(nCageFaces));
    std::vector<int> vecVertIndices;
    vecVertIndices.reserve(m_vecFaceIndices.size());
    for (int f = 0; f < nCageFaces; ++f)
    {
        const int32_t* pFace = &m_vecFaceIndices[4 * static_cast<size_t>(f)];
        vecVertsPerFace[static_cast<size_t>(f)] = CageFaceCornerCount(pFace);
        vecVertIndices.insert(vecVertIndices.end(), pFace, pFace + CageFaceCornerCount(pFace));
    }
    const int nCorners = static_cast<int>(vecVertIndices.size());
    std::vector<int> vecValueIndices(static_cast<size_t>(nCorners));
    for (int i = 0; i < nCorners; ++i)
        vecValueIndices[static_cast<size_t>(i)] = i;
    Far::TopologyDescriptor::FVarChannel sChannel;
    sChannel.numValues = nCorners;
    sChannel.valueIndices = vecValueIndices.data();
    Far::TopologyDescriptor sDescriptor;
    sDescriptor.numVertices = static_cast<int>(m_vecVertices.size());
    sDescriptor.numFaces = nCageFaces;
    sDescriptor.numVertsPerFace = vecVertsPerFace.data();
    sDescriptor.vertIndicesPerFace = vecVertIndices.data();
    sDescriptor.numFVarChannels = 1;
    sDescriptor.fvarChannels = &sChannel;

    Sdc::Options sOptions;
    sOptions.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
    sOptions.SetFVarLinearInterpolation(Sdc::Options::FVAR_LINEAR_ALL);
    using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
    m_pRefinement = new SCageRefinement;
    m_pRefinement->m_pRefiner.reset(
        Factory::Create(sDescriptor, Factory::Options(Sdc::SCHEME_CATMARK, sOptions)));
    Far::TopologyRefiner* pRefiner = m_pRefinement->m_pRefiner.get();
    if (!pRefiner)
        throw std::runtime_error("the subdivision library refused the cage");
    pRefiner->RefineUniform(Far::TopologyRefiner::UniformOptions(nRefineLevel));

    // Positions and corner records of every level, the cage's first.
    std::vector<SCageFarPoint> vecPoints(static_cast<size_t>(pRefiner->GetNumVerticesTotal()));
    for (size_t i = 0; i < m_vecVertices.size(); ++i)
        vecPoints[i] = {{m_vecVertices[i].x, m_vecVertices[i].y, m_vecVertices[i].z}};
    std::vector<SCageFarRecord> vecRecords(static_cast<size_t>(pRefiner->GetNumFVarValuesTotal(0)));
    for (int f = 0, nCorner = 0; f < nCageFaces; ++f)
        for (int k = 0; k < vecVertsPerFace[static_cast<size_t>(f)]; ++k, ++nCorner)
            FillCageCornerRecord(vecRecords[static_cast<size_t>(nCorner)].m_af, m_vecFaceContribution[static_cast<size_t>(f)],
                                 static_cast<size_t>(f), *m_vecFacePolygons[static_cast<size_t>(f)], k);
    Far::PrimvarRefiner primvar(*pRefiner);
    SCageFarPoint* pPoints = vecPoints.data();
    SCageFarRecord* pRecords = vecRecords.data();
    for (int nStep = 1; nStep <= nRefineLevel; ++nStep)
    {
        const Far::TopologyLevel& previous = pRefiner->GetLevel(nStep - 1);
        SCageFarPoint* pNextPoints = pPoints + previous.GetNumVertices();
        SCageFarRecord* pNextRecords = pRecords + previous.GetNumFVarValues(0);
        primvar.Interpolate(nStep, pPoints, pNextPoints);
        primvar.InterpolateFaceVarying(nStep, pRecords, pNextRecords, 0);
        pPoints = pNextPoints;
        pRecords = pNextRecords;
    }

    // The finest level's quads with their corner records.
    const Far::TopologyLevel& finest = pRefiner->GetLevel(nRefineLevel);
    const int nFaces = finest.GetNumFaces();
    std::vector<int32_t> vecFaceIndices(4 * static_cast<size_t>(nFaces));
    std::vector<float> vecCornerValues(c_nCageRecordValues * vecFaceIndices.size());
    for (int f = 0; f < nFaces; ++f)
    {
        const Far::ConstIndexArray vertices = finest.GetFaceVertices(f);
        const Far::ConstIndexArray values = finest.GetFaceFVarValues(f, 0);
        if (vertices.size() != 4 || values.size() != 4)
            throw std::runtime_error("the subdivision library returned a face that is not a quad");
        for (int k = 0; k < 4; ++k)
        {
            const size_t nCorner = 4 * static_cast<size_t>(f) + static_cast<size_t>(k);
            vecFaceIndices[nCorner] = vertices[k];
            std::copy_n(pRecords[values[k]].m_af, c_nCageRecordValues, &vecCornerValues[c_nCageRecordValues * nCorner]);
        }
    }
    BreakUpMesh(pPoints->m_af, finest.GetNumVertices(), vecCornerValues, vecFaceIndices);
}
