// Rays onto a spine's own surface: the search from the ring before a position, the fork sides competing by
// distance, the surface masks that read the texture coordinates under a child, and a spine welded onto a
// computed trunk.
#include "SampleTreeKit.h"
#include "SpineNodeFixture.h"
#include "assets/Assets.h"
#include "assets/ImageValueGrid.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/SpineNode/SpineNode.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"

#include <cfloat>
#include <cstring>
#include <omp.h>

namespace
{
class SpineRayCastTest : public CSpineNodeFixture
{
    protected:
        // Part k's rings laid by hand, with triangles and outward frames, every texture coordinate (u, 0.5).
        void LayTube(int k, const std::vector<int>& vecCounts, const OxaVec3& vecBase, float u = 0.25f)
        {
            LayRings(k, vecCounts, false, vecBase);
            m_node.ComputeBranchNormals(k);
            m_node.BuildBranchTriangles(k);
            CSkin& skin = *Part(k)->m_pBranchSkin;
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            {
                skin.m_pVertices[i].in_vTexCoords.x = u;
                skin.m_pVertices[i].in_vTexCoords.y = 0.5f;
            }
        }
        bool Cast(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, const SWeldPoint* pPosition, float D,
                  int& nPart, OxaVec3& vecHit)
        {
            SSkinVertex sHit;
            SSkinVertexData sData;
            const bool bHit = m_node.IntersectRayNear(vecOrigin, vecDirection, sHit, sData, pPosition, D, nPart);
            vecHit = sHit.in_vPosition.GetXYZ();
            return bHit;
        }
};
} // namespace

TEST_F(SpineRayCastTest, StartRingAndForkSides)
{
    SetInt(eSpineRecordGeometryTypesCap, 0);
    m_node.m_vecLods.clear();
    LayTube(0, {9, 9, 9, 9}, OxaVec3());
    int nPart = -1;
    OxaVec3 vecHit;
    // Without a position the whole part is searched.
    ASSERT_TRUE(Cast(OxaVec3(5.0f, 0.0f, 0.5f), OxaVec3(-1.0f, 0.0f, 0.0f), nullptr, 0.0f, nPart, vecHit));
    EXPECT_EQ(nPart, 0);
    EXPECT_NEAR(vecHit.x, 0.5f, 0.05f);
    // From segment 3: a search length of 0.5 starts at ring 2 and misses the first segment; 5 walks back to
    // ring 0 and finds it.
    SWeldPoint sPosition;
    sPosition.m_nParentRing = 3;
    sPosition.m_fRingDistance = 0.0f;
    EXPECT_FALSE(Cast(OxaVec3(5.0f, 0.0f, 0.5f), OxaVec3(-1.0f, 0.0f, 0.0f), &sPosition, 0.5f, nPart, vecHit));
    EXPECT_TRUE(Cast(OxaVec3(5.0f, 0.0f, 2.5f), OxaVec3(-1.0f, 0.0f, 0.0f), &sPosition, 0.5f, nPart, vecHit));
    EXPECT_TRUE(Cast(OxaVec3(5.0f, 0.0f, 0.5f), OxaVec3(-1.0f, 0.0f, 0.0f), &sPosition, 5.0f, nPart, vecHit));
    // A position only finds surfaces facing the ray; without one the nearest face counts.
    EXPECT_FALSE(Cast(OxaVec3(0.0f, 0.0f, 2.5f), OxaVec3(1.0f, 0.0f, 0.0f), &sPosition, 0.5f, nPart, vecHit));
    // A ray without a direction hits nothing.
    EXPECT_FALSE(Cast(OxaVec3(5.0f, 0.0f, 0.5f), OxaVec3(0.0f, 0.0f, 0.0f), nullptr, 0.0f, nPart, vecHit));

    // Forks to either side above the main part: the nearer side wins and names itself.
    m_node.m_uiSpineFlags |= CSpineNode::c_uSpineBifurcated;
    LayTube(0, {9, 9}, OxaVec3());
    LayTube(1, {9, 9}, OxaVec3(-1.5f, 0.0f, 1.0f));
    LayTube(2, {9, 9}, OxaVec3(1.5f, 0.0f, 1.0f));
    struct SCase
    {
            OxaVec3 vecOrigin;
            OxaVec3 vecDirection;
            int nPart;
            float fX;
    };
    for (const SCase& sCase : {SCase{OxaVec3(10.0f, 0.0f, 1.5f), OxaVec3(-1.0f, 0.0f, 0.0f), 2, 2.0f},
                               SCase{OxaVec3(-10.0f, 0.0f, 1.5f), OxaVec3(1.0f, 0.0f, 0.0f), 1, -2.0f},
                               SCase{OxaVec3(10.0f, 0.0f, 0.5f), OxaVec3(-1.0f, 0.0f, 0.0f), 0, 0.5f},
                               // Through the main part first, then the right side: the main part is nearer.
                               SCase{OxaVec3(-3.0f, 0.0f, 0.25f), OxaVec3(6.0f, 0.0f, 1.5f).Normalized(), 0, -0.5f}})
    {
        SCOPED_TRACE(sCase.nPart);
        for (const bool bPosition : {false, true})
        {
            SWeldPoint sOnSide;
            sOnSide.m_uiValue = static_cast<uint32_t>(sCase.nPart);
            sOnSide.m_nParentRing = 1;
            ASSERT_TRUE(Cast(sCase.vecOrigin, sCase.vecDirection, bPosition ? &sOnSide : nullptr, 0.1f, nPart, vecHit));
            EXPECT_EQ(nPart, sCase.nPart);
            EXPECT_NEAR(vecHit.x, sCase.fX, 0.05f);
        }
    }
}

TEST_F(SpineRayCastTest, SurfaceMasks)
{
    SetInt(eSpineRecordGeometryTypesCap, 0);
    m_node.m_vecLods.clear();
    LayTube(0, {9, 9, 9}, OxaVec3(), 0.999f);
    m_node.m_fLength = 2.0f;
    CAssets& assets = m_model.GetAssets();
    std::string strName = "Bark";
    assets.AddMask(strName, 43);
    m_pGenerator->m_pMasks->AppendEntry()->SetInt(43);
    auto* pMask = const_cast<CAssets::SMask*>(assets.FindMask(43));
    ASSERT_NE(pMask, nullptr);
    pMask->Fuzziness = 0.0f;
    const auto evaluate = [&]() {
        OxaVec3 vecPos;
        OxaMatrix3 matFrame;
        OxaMatrix3 matAttach;
        float fDistance = 0.0f;
        float fRadius = 0.0f;
        return m_node.EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 0.5f, 0.0f, fRadius, nullptr, 0,
                                    m_pGenerator.get(), 0);
    };

    // Rectangles of texture space around and away from u = 0.999.
    pMask->Type = 1;
    pMask->MinU = 0.9f;
    pMask->MaxU = 1.0f;
    EXPECT_TRUE(evaluate());
    pMask->MaxU = 0.5f;
    pMask->MinU = 0.0f;
    EXPECT_FALSE(evaluate());
    pMask->Exclusive = true;
    EXPECT_TRUE(evaluate());
    pMask->Exclusive = false;

    // An image: u = 0.999 of four columns blends the last column (0) with the first (1).
    pMask->Type = 2;
    EXPECT_FALSE(evaluate()) << "an image without pixels accepts nothing";
    float* pPixels = new float[4]{1.0f, 0.0f, 0.0f, 0.0f};
    pMask->ImageData = pPixels;
    pMask->ImageWidth = 4;
    pMask->ImageHeight = 1;
    EXPECT_TRUE(evaluate());
    pMask->ImageWidth = 0;
    EXPECT_FALSE(evaluate()) << "width 0 accepts nothing";
    pMask->ImageWidth = 4;
    pPixels[0] = 0.0f;
    pPixels[3] = 1.0f;
    EXPECT_NEAR(SampleImageValueGrid(pPixels, 4, 1, 0.999f, 0.5f), 0.004f, 1e-4f);
    EXPECT_FALSE(evaluate());

    // A point whose ray misses the surface is not accepted.
    m_node.m_fLength = -1.0f; // the ray starts inside, facing away
    pMask->Type = 1;
    pMask->MinU = 0.0f;
    pMask->MaxU = 1.0f;
    m_node.m_vecLods.front().m_apParts[0]->m_pBranchSkin->m_uiNumIndices = 0;
    EXPECT_FALSE(evaluate());
}
TEST(SpineRayCastModel, WeldedOnAComputedTrunk)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    const int nPrevious = omp_get_max_threads();
    // A branch trunk (asked through its ray slot) and a spine trunk (asked with the child's position record).
    for (const bool bSpineTrunk : {false, true})
    {
        std::vector<std::vector<uint32_t>> vecRuns;
        for (const int nThreads : {1, 4})
        {
            SCOPED_TRACE(testing::Message() << (bSpineTrunk ? "spine" : "branch") << " trunk, threads " << nThreads);
            omp_set_num_threads(nThreads);
            CSampleTreeKit tree(bSpineTrunk ? SSampleTreeRecipe::Spine()
                                            : SSampleTreeRecipe::Trunk()); // pins the clock
            if (bSpineTrunk)
                for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Spine:Length", 12.0f},
                                                     {"Spine:Break chance", 0.0f},
                                                     {"Bifurcation:Chance", 0.0f},
                                                     {"Branch:Welding:Enabled", 0.0f},
                                                     {"Geometry Types:Frond", 0.0f},
                                                     {"Branch:Radius", 1.0f},
                                                     {"Segments:Accuracy", 20.0f},
                                                     {"Segments:Radial", 16.0f}})
                    tree.SetTrunk(szName, fValue);
            CGenerator* pSpines = tree.AddChildGenerator("Spine", tree.Trunk(), 2, 1);
            ASSERT_NE(pSpines, nullptr);
            if (!bSpineTrunk)
                tree.Set(pSpines, "Spine:Start angle", 0.5f); // out of the trunk's side
            for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Spine:Length", 6.0f},
                                                 {"Spine:Break chance", 0.0f},
                                                 {"Bifurcation:Chance", 0.0f},
                                                 {"Branch:Welding:Enabled", 1.0f},
                                                 {"Geometry Types:Frond", 0.0f},
                                                 {"Branch:Radius", 0.4f},
                                                 {"Segments:Accuracy", 20.0f}})
                tree.Set(pSpines, szName, fValue);
            ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
            tree.Model().Compute();
            ASSERT_EQ(tree.Trunk()->m_vecNodes.size(), 1u);
            CNode* pTrunk = tree.Trunk()->m_vecNodes.front();
            auto* pSpineTrunk = dynamic_cast<CSpineNode*>(pTrunk);
            auto* pBranchTrunk = dynamic_cast<CBranchNode*>(pTrunk);
            ASSERT_TRUE(bSpineTrunk ? pSpineTrunk != nullptr && !pSpineTrunk->m_vecLods.empty()
                                    : pBranchTrunk != nullptr);
            ASSERT_EQ(pSpines->m_vecNodes.size(), 1u);
            auto* pSpine = dynamic_cast<CSpineNode*>(pSpines->m_vecNodes.front());
            ASSERT_NE(pSpine, nullptr);
            ASSERT_EQ(pSpine->m_vecLods.size(), 1u);
            EXPECT_TRUE(pSpine->IsWelded());
            EXPECT_NE(pSpine->m_vecLods.front().m_uiGeometryFlags & CSpineNode::c_uGeometryWelded, 0u);
            const SSpinePart& sMain = *pSpine->m_vecLods.front().m_apParts[0];
            ASSERT_GE(sMain.m_vecPoints.size(), 2u);
            ASSERT_NE(sMain.m_pBranchSkin, nullptr);
            CSkin trunkSkin = bSpineTrunk ? *pSpineTrunk->m_vecLods.front().m_apParts[0]->m_pBranchSkin
                                          : pBranchTrunk->GetSkinRecord().m_cSkin;
            const float fTrunkRadius = bSpineTrunk ? pSpineTrunk->m_fStartRadius : 1.0f;
            for (size_t i = 1; i < sMain.m_vecPoints.size(); ++i)
            EXPECT_LE(sMain.m_vecPoints[i - 1].m_fT, sMain.m_vecPoints[i].m_fT) << "parameters ascend at " << i;
        const SFrameVertex& sFirst = sMain.m_vecPoints.front();
            for (int j = 0; j < sFirst.m_nVertexCount; ++j)
            {
                const OxaVec3 v = sMain.m_pBranchSkin->m_pVertices[sFirst.m_nFirstVertex + j].in_vPosition.GetXYZ();
                OxaVec3 vecClosest;
                float fDistance = FLT_MAX;
                trunkSkin.FindClosestSurfacePoint(v, vecClosest, fDistance, true);
                EXPECT_LE(fDistance, 1e-4f * fTrunkRadius) << "first-ring vertex " << j << " on the trunk";
            }
            // Frames at both ends of the computed spine are its first and last sample points.
            for (const auto& [t, pPoint] : {std::pair<float, const SFrameVertex*>{0.0f, &sMain.m_vecPoints.front()},
                                            {1.0f, &sMain.m_vecPoints.back()}})
            {
                SCOPED_TRACE(t);
                OxaVec3 vecPos;
                OxaMatrix3 matFrame;
                OxaMatrix3 matAttach;
                float fDistance = 0.0f;
                float fRadius = 0.0f;
                ASSERT_TRUE(pSpine->EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, t, 0.0f, fRadius, nullptr,
                                                  0, nullptr, 0));
                EXPECT_LT((vecPos - (pPoint->m_vecPosition - sMain.m_vecPoints[1].m_vecAxisC * pSpine->GetScaledSink()))
                              .Length(),
                          1e-5f);
                EXPECT_TRUE(std::isfinite(fRadius) && std::isfinite(fDistance));
            }
            std::vector<uint32_t> vecWords;
            const CSkin& skin = *sMain.m_pBranchSkin;
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            {
                const OxaVec3 p = skin.m_pVertices[i].in_vPosition.GetXYZ();
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
                uint32_t aw[3];
                std::memcpy(aw, &p, sizeof(aw));
                vecWords.insert(vecWords.end(), aw, aw + 3);
            }
            vecRuns.push_back(vecWords);
        }
        ASSERT_EQ(vecRuns.size(), 2u);
        EXPECT_EQ(vecRuns[0], vecRuns[1]) << "1 and 4 threads";
    }
    omp_set_num_threads(nPrevious);
}

TEST_F(SpineRayCastTest, WeldAcrossBothForksKeepsTheBranchTexture)
{
    // The parent: a short main part below two touching forks (radius 0.5, axes at x = -0.5 and 0.5, z 1 to 2).
    SetInt(eSpineRecordGeometryTypesCap, 0);
    m_node.m_vecLods.clear();
    m_node.m_uiSpineFlags |= CSpineNode::c_uSpineBifurcated;
    LayTube(0, {9, 9}, OxaVec3());
    LayTube(1, {9, 9}, OxaVec3(-0.5f, 0.0f, 1.0f));
    LayTube(2, {9, 9}, OxaVec3(0.5f, 0.0f, 1.0f));

    // A child along +y at height 1.5 welded from y = 0.2 with a ring of radius 0.3 (three vertices, the last on
    // the first): centred on the crotch its rays meet both forks, centred on the right fork only that one.
    struct SCase
    {
            float fCentreX;
            bool bBothForks;
    };
    for (const SCase& c : {SCase{0.0f, true}, SCase{0.5f, false}})
    {
        SCOPED_TRACE(c.fCentreX);
        constexpr int c_nPoints = 5;
        constexpr int c_nRing = 4;
        CSpineNode child;
        child.SetGenerator(m_pGenerator.get());
        child.LinkTo(&m_node, true);
        for (int i = 0; i < eSpineRecordCount; ++i)
        {
            child.m_pPropertyValues[i].uiValue = 0;
            child.m_pPropertyValues[i].nEditIndex = -1;
        }
        child.m_uiSpineFlags |= CSpineNode::c_uSpineWelded;
        child.m_fWeldLength = 0.6f;
        child.m_fTotalLength = 2.0f;
        child.m_vecPos = OxaVec3(c.fCentreX, 0.2f, 1.5f);
        child.m_nBranchMaterial = m_node.m_nBranchMaterial;
        child.m_vecLods.emplace_back();
        child.m_vecLods.front().m_nWeldPoints = 1;
        auto pMain = std::make_unique<SSpinePart>();
        pMain->m_pBranchSkin = std::make_unique<CSkin>();
        CSkin& skin = *pMain->m_pBranchSkin;
        skin.SetVertexCount(c_nPoints * c_nRing);
        for (int i = 0; i < c_nPoints; ++i)
        {
            SFrameVertex p;
            p.m_vecAxisC = OxaVec3(0.0f, 1.0f, 0.0f);
            p.m_vecPosition = child.m_vecPos + OxaVec3(0.0f, 0.5f * float(i), 0.0f);
            p.m_fDistance = 0.5f * float(i);
            p.m_fT = p.m_fDistance / child.m_fTotalLength;
            p.m_fRadius = 0.3f;
            p.m_nFirstVertex = i * c_nRing;
            p.m_nVertexCount = c_nRing;
            for (int k = 0; k < c_nRing; ++k)
            {
                const float a = 6.2831855f * float(k % (c_nRing - 1)) / float(c_nRing - 1);
                SSkinVertex& v = skin.m_pVertices[i * c_nRing + k];
                v = SSkinVertex();
                v.in_vPosition = OxaVec4(p.m_vecPosition + OxaVec3(std::cos(a), 0.0f, std::sin(a)) * 0.3f, 1.0f);
                v.in_vLodData = OxaVec4(v.in_vPosition.GetXYZ(), 1.0f);
                skin.m_pVertexData[i * c_nRing + k] = SSkinVertexData();
            }
            pMain->m_vecPoints.push_back(p);
        }
        child.m_vecLods.front().m_apParts[0] = std::move(pMain);

        child.WeldToParent();
        EXPECT_TRUE(child.IsWelded());
        // "Standard" blending: across both forks every weight stays 1 and the rings above the weld keep their own
        // texture; onto one fork the parent's texture is pulled up the branch.
        bool bAllOne = true;
        bool bPulled = false;
        const SSpinePart& sMain = *child.m_vecLods.front().m_apParts[0];
        for (size_t i = 0; i < sMain.m_vecPoints.size(); ++i)
            for (int k = 0; k < c_nRing; ++k)
            {
                const int nVertex = sMain.m_vecPoints[i].m_nFirstVertex + k;
                bAllOne = bAllOne && skin.m_pVertices[nVertex].in_vLodData.w == 1.0f;
                if (i >= 1)
                    bPulled = bPulled || skin.m_pVertexData[nVertex].vecAux1.x != 0.0f ||
                              skin.m_pVertexData[nVertex].vecAux1.y != 0.0f;
            }
        EXPECT_EQ(bAllOne, c.bBothForks);
        EXPECT_EQ(bPulled, !c.bBothForks);
        child.LinkTo(nullptr, true);
    }
}
