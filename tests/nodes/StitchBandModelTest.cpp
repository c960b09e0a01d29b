// A Band stitch end to end on a computed model, its generators' clock pinned (the sample tree kit): a standing
// trunk carries a Band stitch on its axis three quarters up, a child branch continues from the stitch along
// the trunk, and the band the model's compute builds for level 0 joins the opened trunk to the cut child
// without a gap, as a manifold band, the same on one and four threads and when built again.
#include "MeshChecker.h"
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/core/SkinPositionMap.h"
#include "oxacommon/MessageCollector.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{
struct SBandTree
{
        SBandTree() : m_kit(SSampleTreeRecipe::Trunk())
        {
            for (const auto& [szName, fValue] :
                 {std::pair<const char*, float>{"Spine:Orientation:Start angle", 0.5f}, // the trunk stands up
                  {"Segments:Length:Absolute", 62.0f}, // short rings, none at the stitch
                  {"Segments:Radial:Absolute", 16.0f},
                  {"Displacement:Amount", 0.0f},
                  {"Displacement:Flares:Radius", 0.0f}})
                m_kit.SetTrunk(szName, fValue);
            m_pStitches = m_kit.AddChildGenerator("Stitch", m_kit.Trunk(), 2, 1);
            for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Settings:Style", 1.0f},
                                                 {"Blend Region:Height", 0.5f},
                                                 {"Band Region:Geometry:Segments", 4.0f}})
                m_kit.Set(m_pStitches, szName, fValue);
            m_pChildren = m_kit.AddChildGenerator("Branch", m_pStitches, 3, 1);
            for (const auto& [szName, fValue] :
                 {std::pair<const char*, float>{"Spine:Orientation:Start angle", 0.5f}, // along the stitch
                  {"Skin:Radius:Absolute", 0.15f},
                  {"Skin:Radius:+ % of parent", 0.0f},
                  {"Segments:Length:Absolute", 6.0f},
                  {"Segments:Radial:Absolute", 12.0f},
                  {"Displacement:Amount", 0.0f},
                  {"Displacement:Flares:Radius", 0.0f}})
                m_kit.Set(m_pChildren, szName, fValue);
            m_kit.ComputeSynchronously();
        }

        // Built without errors, each generator with its one node.
        bool IsComplete() const
        {
            return m_kit.GetErrors().empty() && Trunk() != nullptr && Stitch() != nullptr && Child() != nullptr;
        }
        CBranchNode* Trunk() const
        {
            return CSampleTreeKit::OnlyNode<CBranchNode>(m_kit.Trunk());
        }
        CStitchNode* Stitch() const
        {
            return CSampleTreeKit::OnlyNode<CStitchNode>(m_pStitches);
        }
        CBranchNode* Child() const
        {
            return CSampleTreeKit::OnlyNode<CBranchNode>(m_pChildren);
        }

        CSampleTreeKit m_kit;
        CGenerator* m_pStitches = nullptr;
        CGenerator* m_pChildren = nullptr;
};

void AppendSkinBytes(const CSkin& skin, std::vector<uint8_t>& vecBytes)
{
    const auto append = [&vecBytes](const void* p, size_t n) {
        const auto* pBytes = static_cast<const uint8_t*>(p);
        vecBytes.insert(vecBytes.end(), pBytes, pBytes + n);
    };
    append(&skin.m_uiNumVertices, sizeof(skin.m_uiNumVertices));
    append(&skin.m_uiNumIndices, sizeof(skin.m_uiNumIndices));
    append(skin.m_pVertices, sizeof(SSkinVertex) * skin.m_uiNumVertices);
    append(skin.m_pVertexData, sizeof(SSkinVertexData) * skin.m_uiNumVertices);
    append(skin.m_pIndices, sizeof(uint32_t) * skin.m_uiNumIndices);
}

// The bytes of the band, stolen and child skins of a record, for comparing builds.
std::vector<uint8_t> BandRecordBytes(const SStitchLodGeometry& r)
{
    std::vector<uint8_t> vecBytes;
    for (const CSkin* pSkin : {&r.m_skinBand, &r.m_skinStolen, &r.m_skinChild})
        AppendSkinBytes(*pSkin, vecBytes);
    return vecBytes;
}

float DistanceToSkin(const CSkin& skin, const OxaVec3& p)
{
    OxaVec3 vecClosest;
    float fDistance = 0.0f;
    skin.FindClosestSurfacePoint(p, vecClosest, fDistance, true);
    return fDistance;
}

class StitchBandModel : public ::testing::Test
{
    protected:
        CRayTracingSysApp m_sysApp; // the trunk's ray caster needs a device
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(StitchBandModel, BandJoinsTheTrunkToTheChildWithoutAGap)
{
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint8_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SBandTree tree;
        ASSERT_TRUE(tree.m_kit.GetErrors().empty()) << tree.m_kit.GetErrors().front();
        CBranchNode* pTrunk = tree.Trunk();
        CStitchNode* pStitch = tree.Stitch();
        CBranchNode* pChild = tree.Child();
        ASSERT_NE(pTrunk, nullptr);
        ASSERT_NE(pStitch, nullptr);
        ASSERT_NE(pChild, nullptr);
        MergeMessages(&tree.m_pStitches->m_sMessageCollector);
        for (const auto& sMessage : tree.m_pStitches->m_sMessageCollector.m_vecMergedMessages)
            ADD_FAILURE() << "message " << sMessage.m_nId;
        ASSERT_TRUE(pStitch->m_bStitchValid);
        ASSERT_EQ(pStitch->m_eStyle, CStitchNode::eStyleBand);
        const OxaVec3 vecAxis = pStitch->m_matFrame.GetColumn(2);
        const std::vector<SFrameVertex>& vecChildRings = pChild->m_sSkin.m_vecRings;
        ASSERT_GE(vecChildRings.size(), 2u);
        ASSERT_GT(Dot((vecChildRings.back().m_vecPosition - vecChildRings.front().m_vecPosition).Normalized(), vecAxis),
                  0.999f)
            << "the child continues the trunk";

        const SStitchLodGeometry& r = pStitch->m_lod0;
        ASSERT_TRUE(pStitch->m_bStitchValid);
        const CSkin& band = r.m_skinBand;
        ASSERT_GE(pStitch->m_vecSpine.size(), 2u);
        ASSERT_GT(band.m_uiNumIndices, 0u);

        // No gap: the first ring on the trunk as computed (its backup), the last on the child's remainder.
        const float fTolerance = 1e-4f * pStitch->m_fMaxRadius;
        const SFrameVertex& sFirst = pStitch->m_vecSpine.front();
        const SFrameVertex& sLast = pStitch->m_vecSpine.back();
        for (int32_t j = 0; j < sFirst.m_nVertexCount; ++j)
            EXPECT_LT(
                DistanceToSkin(pTrunk->m_cSavedSkin, band.m_pVertices[sFirst.m_nFirstVertex + j].in_vPosition.GetXYZ()),
                fTolerance)
                << j;
        for (int32_t j = 0; j < sLast.m_nVertexCount; ++j)
            EXPECT_LT(DistanceToSkin(r.m_skinChild, band.m_pVertices[sLast.m_nFirstVertex + j].in_vPosition.GetXYZ()),
                      fTolerance)
                << j;

        // Manifold by welded position: interior edges in two triangles, boundary edges only along the loops.
        CWeldMap mapWeld;
        const auto id = [&mapWeld](const OxaVec3& p) {
            return mapWeld.emplace(p, static_cast<int32_t>(mapWeld.size())).first->second;
        };
        std::set<int32_t> setParentLoop;
        std::set<int32_t> setChildLoop;
        for (const SSkinVertex& v : r.m_vecParentLoop)
            setParentLoop.insert(id(v.in_vPosition.GetXYZ()));
        for (const SSkinVertex& v : r.m_vecChildLoop)
            setChildLoop.insert(id(v.in_vPosition.GetXYZ()));
        std::map<std::pair<int32_t, int32_t>, int> mapEdges;
        for (uint32_t k = 0; k + 2 < band.m_uiNumIndices; k += 3)
        {
            const uint32_t* t = band.m_pIndices + k;
            if (t[0] == 0 && t[1] == 0 && t[2] == 0)
                continue;
            const OxaVec3 p0 = band.m_pVertices[t[0]].in_vPosition.GetXYZ();
            const OxaVec3 p1 = band.m_pVertices[t[1]].in_vPosition.GetXYZ();
            const OxaVec3 p2 = band.m_pVertices[t[2]].in_vPosition.GetXYZ();
            EXPECT_GT(Cross(p1 - p0, p2 - p0).Length(), 0.0f) << "triangle " << k / 3;
            const int32_t a[3] = {id(p0), id(p1), id(p2)};
            for (int c = 0; c < 3; ++c)
                ++mapEdges[{std::min(a[c], a[(c + 1) % 3]), std::max(a[c], a[(c + 1) % 3])}];
        }
        for (const auto& [edge, nCount] : mapEdges)
        {
            const bool bOnLoop = (setParentLoop.count(edge.first) != 0 && setParentLoop.count(edge.second) != 0) ||
                                 (setChildLoop.count(edge.first) != 0 && setChildLoop.count(edge.second) != 0);
            EXPECT_EQ(nCount, bOnLoop ? 1 : 2) << edge.first << "-" << edge.second;
        }
        const CMeshChecker checker(band);
        EXPECT_TRUE(checker.IndicesInRange());
        EXPECT_TRUE(checker.AllFinite());
        EXPECT_TRUE(checker.NormalsUnit());
        EXPECT_TRUE(checker.FaceNormalsAgree());

        const std::vector<uint8_t> vecBytes = BandRecordBytes(r);
        vecRuns.push_back(vecBytes);

        // The same tree computed again builds the same band: the trunk and the child lose their surface under
        // the band once, neither twice nor not at all.
        tree.m_kit.ComputeSynchronously();
        const CStitchNode* pAgain = tree.Stitch();
        ASSERT_NE(pAgain, nullptr);
        MergeMessages(&tree.m_pStitches->m_sMessageCollector);
        for (const auto& sMessage : tree.m_pStitches->m_sMessageCollector.m_vecMergedMessages)
            ADD_FAILURE() << "computed again: message " << sMessage.m_nId;
        ASSERT_TRUE(pAgain->m_bStitchValid) << "computed again";
        EXPECT_TRUE(BandRecordBytes(pAgain->m_lod0) == vecBytes) << "computed again";
    }
    omp_set_num_threads(nPrevious);
    ASSERT_EQ(vecRuns.size(), 2u);
    EXPECT_TRUE(vecRuns[0] == vecRuns[1]) << "one against four threads";
}

namespace
{
int CountCollapsedTriangles(const CSkin& skin)
{
    int nCollapsed = 0;
    for (uint32_t k = 0; k + 2 < skin.m_uiNumIndices; k += 3)
        nCollapsed += skin.m_pIndices[k] == 0 && skin.m_pIndices[k + 1] == 0 && skin.m_pIndices[k + 2] == 0 ? 1 : 0;
    return nCollapsed;
}
} // namespace

// The level-0 band built again on the trunk and child skins the compute left (cut already, not built afresh)
// gives them back what the last build took first: the same band, and the neighbours lose the same triangles,
// once; their backups hold the whole skins. On skins built afresh it takes from those as they stand.
TEST_F(StitchBandModel, BuildingTheBandAgainTakesTheSameSurfaceOnce)
{
    SBandTree tree;
    ASSERT_TRUE(tree.IsComplete());
    CBranchNode* pTrunk = tree.Trunk();
    CStitchNode* pStitch = tree.Stitch();
    CBranchNode* pChild = tree.Child();
    ASSERT_TRUE(pStitch->m_bStitchValid);
    const std::vector<uint8_t> vecComputed = BandRecordBytes(pStitch->m_lod0);
    const int nTrunkTaken = CountCollapsedTriangles(pTrunk->m_sSkin.m_cSkin);
    const int nChildTaken = CountCollapsedTriangles(pChild->m_sSkin.m_cSkin);
    ASSERT_GT(nTrunkTaken, 0);
    ASSERT_GT(nChildTaken, 0);
    const uint32_t uiTrunkIndices = pTrunk->m_sSkin.m_cSkin.m_uiNumIndices;
    const uint32_t uiChildIndices = pChild->m_sSkin.m_cSkin.m_uiNumIndices;
    for (int nBuild = 1; nBuild <= 2; ++nBuild)
    {
        pStitch->m_fMaxBandV = 0.0f;
        pStitch->BuildBandGeometry(pStitch->m_lod0, 0);
        MergeMessages(&tree.m_pStitches->m_sMessageCollector);
        for (const auto& sMessage : tree.m_pStitches->m_sMessageCollector.m_vecMergedMessages)
            ADD_FAILURE() << "build " << nBuild << ": message " << sMessage.m_nId;
        ASSERT_TRUE(pStitch->m_bStitchValid) << "build " << nBuild;
        EXPECT_TRUE(BandRecordBytes(pStitch->m_lod0) == vecComputed) << "build " << nBuild;
        EXPECT_EQ(CountCollapsedTriangles(pTrunk->m_sSkin.m_cSkin), nTrunkTaken) << "build " << nBuild;
        EXPECT_EQ(CountCollapsedTriangles(pChild->m_sSkin.m_cSkin), nChildTaken) << "build " << nBuild;
        EXPECT_EQ(pTrunk->m_sSkin.m_cSkin.m_uiNumIndices, uiTrunkIndices);
        EXPECT_EQ(pChild->m_sSkin.m_cSkin.m_uiNumIndices, uiChildIndices);
        EXPECT_EQ(CountCollapsedTriangles(pTrunk->m_cSavedSkin), 0) << "build " << nBuild;
        EXPECT_EQ(CountCollapsedTriangles(pChild->m_cSavedSkin), 0) << "build " << nBuild;
    }

    // Skins built afresh (here whole again, their triangles one place further on) keep what they hold: the
    // band takes the same surface from them, once.
    const uint32_t uiStolenIndices = pStitch->m_lod0.m_skinStolen.m_uiNumIndices;
    const uint32_t uiChildSkinIndices = pStitch->m_lod0.m_skinChild.m_uiNumIndices;
    for (CBranchNode* pNeighbour : {pTrunk, pChild})
    {
        CSkin& skin = pNeighbour->m_sSkin.m_cSkin;
        skin = pNeighbour->m_cSavedSkin;
        std::rotate(skin.m_pIndices, skin.m_pIndices + skin.m_uiNumIndices - 3, skin.m_pIndices + skin.m_uiNumIndices);
    }
    pStitch->m_fMaxBandV = 0.0f;
    pStitch->BuildBandGeometry(pStitch->m_lod0, 0);
    ASSERT_TRUE(pStitch->m_bStitchValid) << "built afresh";
    EXPECT_EQ(CountCollapsedTriangles(pTrunk->m_sSkin.m_cSkin), nTrunkTaken) << "built afresh";
    EXPECT_EQ(CountCollapsedTriangles(pChild->m_sSkin.m_cSkin), nChildTaken) << "built afresh";
    EXPECT_EQ(pStitch->m_lod0.m_skinStolen.m_uiNumIndices, uiStolenIndices) << "built afresh";
    EXPECT_EQ(pStitch->m_lod0.m_skinChild.m_uiNumIndices, uiChildSkinIndices) << "built afresh";

    // The band from the trunk's own surface, built twice, takes the trunk's surface once as well.
    for (int nBuild = 1; nBuild <= 2; ++nBuild)
    {
        pStitch->BuildBandFromParent(pStitch->m_lod0, 0);
        ASSERT_TRUE(pStitch->m_bStitchValid) << "from the parent, build " << nBuild;
        EXPECT_EQ(CountCollapsedTriangles(pTrunk->m_sSkin.m_cSkin), nTrunkTaken) << "from the parent, build " << nBuild;
        EXPECT_EQ(CountCollapsedTriangles(pTrunk->m_cSavedSkin), 0) << "from the parent, build " << nBuild;
    }

    // A lower level, built after level 0 cut the skins, leaves the level-0 backups whole.
    SStitchLodGeometry sLower;
    pStitch->BuildBandGeometry(sLower, 1);
    EXPECT_EQ(CountCollapsedTriangles(pTrunk->m_cSavedSkin), 0) << "level 1";
    EXPECT_EQ(CountCollapsedTriangles(pChild->m_cSavedSkin), 0) << "level 1";
}
