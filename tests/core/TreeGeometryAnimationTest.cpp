// The export animation of a computed tree: the wind frames (their count, rest at zero strength, motion that is
// finite, bounded and leaves the trunk's base in place, the same on every run and thread count, reference
// positions one frame back) and the growth frames (the timeline's count, a tree that grows, velocities that are
// the motion to the next frame); and the wind deformation's own promises.
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "geometry/TreeGeometry.h"
#include "geometry/TreeWindDeformation.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "wind/Fan.h"
#include "wind/WindSimulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <memory>
#include <omp.h>
#include <vector>

namespace
{
constexpr float c_afAnimationParams[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};

// Every batch's point positions and spine positions of one frame, in batch order, and the reference positions.
struct SFramePositions
{
        std::vector<OxaVec3> Points;
        std::vector<OxaVec3> Reference;
        std::vector<OxaVec3> Spines;
};

SFramePositions ComputeFrame(CTreeGeometry& geometry)
{
    SFramePositions sFrame;
    ForEachTreeGeometryBatch(geometry.RootBatch, [&](const STreeGeometryBatch& batch) {
        int nUnused = -1;
        std::vector<OxaVec3> vecPoints, vecReference, vecSpine;
        geometry.ComputeAnimation(1, batch, &nUnused, c_afAnimationParams, vecPoints, &vecReference);
        geometry.ComputeAnimation(2, batch, &nUnused, c_afAnimationParams, vecSpine);
        sFrame.Points.insert(sFrame.Points.end(), vecPoints.begin(), vecPoints.end());
        sFrame.Reference.insert(sFrame.Reference.end(), vecReference.begin(), vecReference.end());
        sFrame.Spines.insert(sFrame.Spines.end(), vecSpine.begin(), vecSpine.end());
    });
    return sFrame;
}

bool SameBits(const std::vector<OxaVec3>& a, const std::vector<OxaVec3>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(OxaVec3)) == 0);
}

// Three branches on a trunk, four leaf meshes on each, under a wind of the fan's "Settings:Mode".
class TreeGeometryAnimation : public ::testing::TestWithParam<int>
{
    protected:
        void SetUp() override
        {
            m_pKit = std::make_unique<CSampleTreeKit>(SSampleTreeRecipe{"wind", 3, 0, 4});
            ASSERT_TRUE(m_pKit->GetErrors().empty()) << m_pKit->GetErrors().front();
            CTreeModel& model = m_pKit->Model();
            ASSERT_NE(model.m_pFan, nullptr);
            OxaProperty* pMode = model.m_pFan->FindProperty("Settings:Mode");
            ASSERT_NE(pMode, nullptr);
            pMode->SetInt(GetParam());
            // The legacy mode blows with a quality style only.
            if (GetParam() == 2)
                model.m_pFan->FindProperty("Presets:Style")->SetInt(256);
            model.m_pFan->ApplyWindType(model.m_sWindConfig);
            // The branch levels carry the wind, as the bundled sample's do.
            for (CGenerator* pGenerator : {m_pKit->Trunk(), m_pKit->Branches()})
                for (const char* szApply : {"Wind:VFX:Apply", "Wind:Games:Apply", "Wind:Legacy UE4/Zelmo:Apply",
                                            "Wind:Lumberyard:Apply"})
                    m_pKit->Set(pGenerator, szApply, 1.0f);
            m_pKit->ShapeAsTree();
            m_pKit->ComputeSynchronously();
            ASSERT_TRUE(m_pKit->GetErrors().empty()) << m_pKit->GetErrors().front();
            ASSERT_FALSE(m_pKit->Leaves()->m_vecNodes.empty());
        }

        static SExportSettings Windy(float fStrength, bool bGusting = false)
        {
            SExportSettings sSettings;
            sSettings.AnimationWind = true;
            sSettings.AnimationWindGusting = bGusting;
            sSettings.AnimationWindStrengthFrom = 1;
            sSettings.AnimationWindStrength = fStrength;
            sSettings.AnimationFPS = 30.0f;
            sSettings.AnimationLength = 1.0f;
            return sSettings;
        }

        std::unique_ptr<CTreeGeometry> Build(const SExportSettings& sSettings)
        {
            auto pGeometry = std::make_unique<CTreeGeometry>(&m_pKit->Model(), sSettings);
            m_pKit->Model().BuildGeometry(*pGeometry);
            pGeometry->BuildMaterialTable();
            pGeometry->BuildBatches();
            pGeometry->PreProcessBatchGeometryRecursive(pGeometry->RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
            pGeometry->CountBatches();
            return pGeometry;
        }

        // Every frame of an animation of the settings.
        std::vector<SFramePositions> Frames(const SExportSettings& sSettings)
        {
            const auto pGeometry = Build(sSettings);
            std::vector<SFramePositions> vecFrames;
            pGeometry->PrepareWindAnimation();
            while (pGeometry->BuildGeometry())
                vecFrames.push_back(ComputeFrame(*pGeometry));
            return vecFrames;
        }

        CGeneratorGroupSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CSampleTreeKit> m_pKit;
};
} // namespace

TEST_P(TreeGeometryAnimation, FiveSecondsAtThirtyFramesGiveOneHundredFiftyFrames)
{
    SExportSettings sSettings = Windy(0.5f);
    sSettings.AnimationLength = 5.0f;
    const auto pGeometry = Build(sSettings);
    EXPECT_EQ(pGeometry->FrameCount, 150);
    pGeometry->PrepareWindAnimation();
    int nFrames = 0;
    while (pGeometry->BuildGeometry() && nFrames < 1000)
        ++nFrames;
    EXPECT_EQ(nFrames, 150);
    EXPECT_FALSE(pGeometry->BuildGeometry());

    // A rate or length an options file made unusable gives no frames; one past what a point cache counts gives
    // the most it counts, which the export's size guard then refuses before anything is written.
    const std::tuple<float, float, int32_t> aCases[] = {
        {NAN, 5.0f, 0}, {-30.0f, 5.0f, 0}, {30.0f, -1.0f, 0}, {30.0f, INFINITY, INT32_MAX}, {1e30f, 1e30f, INT32_MAX}};
    for (const auto& [fRate, fLength, nFrames] : aCases)
    {
        sSettings.AnimationFPS = fRate;
        sSettings.AnimationLength = fLength;
        const CTreeGeometry geometry(&m_pKit->Model(), sSettings);
        EXPECT_EQ(geometry.FrameCount, nFrames) << fRate << " " << fLength;
    }
}

TEST_P(TreeGeometryAnimation, ZeroStrengthKeepsEveryPositionAtRest)
{
    const std::vector<SFramePositions> vecRest = Frames(Windy(0.0f));
    ASSERT_EQ(vecRest.size(), 30u);
    const auto pGeometry = Build(SExportSettings());
    pGeometry->PrepareWindAnimation();
    const SFramePositions sRest = ComputeFrame(*pGeometry);
    ASSERT_FALSE(sRest.Points.empty());
    for (const SFramePositions& sFrame : vecRest)
    {
        EXPECT_TRUE(SameBits(sFrame.Points, sRest.Points));
        EXPECT_TRUE(SameBits(sFrame.Reference, sRest.Points));
        EXPECT_TRUE(SameBits(sFrame.Spines, sRest.Spines));
    }
}

TEST_P(TreeGeometryAnimation, WindMovesTheLeavesWithinBoundsAndLeavesTheTrunkBase)
{
    const auto pRest = Build(SExportSettings());
    const SFramePositions sRest = ComputeFrame(*pRest);
    const std::vector<SFramePositions> vecFrames = Frames(Windy(1.0f, true));
    ASSERT_EQ(vecFrames.size(), 30u);

    // The points of branch skins, by their place in the frames' lists.
    std::vector<size_t> vecBranchPoints;
    size_t nPoint = 0;
    ForEachTreeGeometryBatch(pRest->RootBatch, [&](const STreeGeometryBatch& batch) {
        for (const uint32_t nVertex : batch.PointIndices)
        {
            if (batch.Vertices[nVertex].GeometryType == eTreeGeometryBranches)
                vecBranchPoints.push_back(nPoint);
            ++nPoint;
        }
    });
    ASSERT_FALSE(vecBranchPoints.empty());
    // The points at the trunk's base: the lowest of the whole tree.
    float fBottom = INFINITY;
    for (const OxaVec3& p : sRest.Points)
        fBottom = std::min(fBottom, p.z);
    const OxaBox& box = pRest->Bounds[1];
    const OxaVec3 vecFar(std::max(std::fabs(box.m_vecMin.x), std::fabs(box.m_vecMax.x)),
                         std::max(std::fabs(box.m_vecMin.y), std::fabs(box.m_vecMax.y)),
                         std::max(std::fabs(box.m_vecMin.z), std::fabs(box.m_vecMax.z)));
    // No anchor lies farther from a point than the tree's extent from the origin, twice over (the packed
    // anchors are rounded to a tenth of a unit): four levels turning by at most the largest turn each, after a
    // leaf's ripple of at most a quarter of that reach.
    const float fReach = 2.0f * vecFar.Length() + 0.2f;
    float fBound = c_fTreeWindMaxRipple * fReach;
    for (int k = 0; k < 4; ++k)
        fBound += c_fTreeWindMaxTurn * (fReach + fBound);

    float fLargest = 0.0f;
    for (const SFramePositions& sFrame : vecFrames)
    {
        ASSERT_EQ(sFrame.Points.size(), sRest.Points.size());
        for (size_t i = 0; i < sFrame.Points.size(); ++i)
        {
            const OxaVec3& p = sFrame.Points[i];
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
            const float fMotion = (p - sRest.Points[i]).Length();
            EXPECT_LE(fMotion, fBound) << i;
            fLargest = std::max(fLargest, fMotion);
            if (sRest.Points[i].z <= fBottom + 1e-4f)
            {
                EXPECT_EQ(p, sRest.Points[i]) << "trunk base point " << i;
            }
        }
    }
    // The wind blows: the branches bend, the tree moves from frame to frame.
    EXPECT_GT(fLargest, 1e-3f);
    float fBranchMotion = 0.0f;
    for (size_t f = 0; f < vecFrames.size(); ++f)
        for (size_t i = 0; i < vecBranchPoints.size(); ++i)
            fBranchMotion = std::max(fBranchMotion, (vecFrames[f].Points[vecBranchPoints[i]] -
                                                     sRest.Points[vecBranchPoints[i]]).Length());
    EXPECT_GT(fBranchMotion, 1e-3f);
    EXPECT_FALSE(SameBits(vecFrames[0].Points, vecFrames[10].Points));
}

TEST_P(TreeGeometryAnimation, FramesRepeatOnEveryRunAndThreadCountWithTheReferenceOneFrameBack)
{
    const SExportSettings sSettings = Windy(0.8f, true);
    const int nThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::vector<SFramePositions> vecOne = Frames(sSettings);
    omp_set_num_threads(4);
    const std::vector<SFramePositions> vecFour = Frames(sSettings);
    const std::vector<SFramePositions> vecAgain = Frames(sSettings);
    omp_set_num_threads(nThreads);
    ASSERT_EQ(vecOne.size(), 30u);
    ASSERT_EQ(vecFour.size(), vecOne.size());
    ASSERT_EQ(vecAgain.size(), vecOne.size());
    for (size_t f = 0; f < vecOne.size(); ++f)
    {
        EXPECT_TRUE(SameBits(vecOne[f].Points, vecFour[f].Points)) << f;
        EXPECT_TRUE(SameBits(vecOne[f].Spines, vecFour[f].Spines)) << f;
        EXPECT_TRUE(SameBits(vecFour[f].Points, vecAgain[f].Points)) << f;
        EXPECT_TRUE(SameBits(vecFour[f].Reference, vecAgain[f].Reference)) << f;
        if (f > 0)
        {
            EXPECT_TRUE(SameBits(vecFour[f].Reference, vecFour[f - 1].Points)) << f;
        }
    }
}

TEST_P(TreeGeometryAnimation, WindFramesComputedAsideEqualTheSequenceAndSpinesFollowTheirNearestBranchVertex)
{
    // A finer trunk: large enough for its frames to be computed on all threads.
    m_pKit->SetTrunk("Segments:Length:Absolute", 60.0f);
    m_pKit->SetTrunk("Segments:Radial:Absolute", 16.0f);
    m_pKit->ComputeSynchronously();
    const SExportSettings sSettings = Windy(0.8f, true);
    const int nThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::vector<SFramePositions> vecSequence = Frames(sSettings);
    ASSERT_EQ(vecSequence.size(), 30u);
    ASSERT_FALSE(vecSequence[0].Spines.empty());

    const auto pGeometry = Build(sSettings);
    ASSERT_TRUE(pGeometry->HasWindOnlyFrames());
    const std::vector<STreeWindMotion> vecMotions = pGeometry->CollectWindMotions();
    ASSERT_EQ(vecMotions.size(), vecSequence.size());
    size_t nLargest = 0;
    ForEachTreeGeometryBatch(pGeometry->RootBatch, [&](const STreeGeometryBatch& batch) { nLargest = std::max(nLargest, batch.PointIndices.size()); });
    EXPECT_GT(int64_t(nLargest) * 11, CTreeGeometry::c_nWindFramesParallelWork);
    for (const int nRunThreads : {1, 4})
    {
        omp_set_num_threads(nRunThreads);
        std::vector<SFramePositions> vecAside(vecMotions.size());
        size_t nFollowed = 0;
        ForEachTreeGeometryBatch(pGeometry->RootBatch, [&](const STreeGeometryBatch& batch) {
            // In two runs, so that a run's first frame is not the animation's.
            for (const auto& [nFirst, nCount] : {std::pair<int32_t, int32_t>{0, 11}, {11, 19}})
            {
                std::vector<std::vector<OxaVec3>> vecPoints, vecSpines;
                pGeometry->ComputeWindFrames(vecMotions.data() + nFirst, nCount, batch, true, vecPoints, vecSpines);
                ASSERT_EQ(vecPoints.size(), size_t(nCount));
                ASSERT_EQ(vecSpines.size(), size_t(nCount));
                for (int32_t f = 0; f < nCount; ++f)
                {
                    SFramePositions& sFrame = vecAside[size_t(nFirst + f)];
                    sFrame.Points.insert(sFrame.Points.end(), vecPoints[size_t(f)].begin(), vecPoints[size_t(f)].end());
                    sFrame.Spines.insert(sFrame.Spines.end(), vecSpines[size_t(f)].begin(), vecSpines[size_t(f)].end());
                    // A spine point moves as the batch's nearest branch vertex at rest would (the first of
                    // equally near ones).
                    for (size_t i = 0; i < batch.Spine.size(); ++i)
                    {
                        const float* p = batch.Spine[i].Position;
                        const OxaVec3 vecRest(p[0], p[1], p[2]);
                        const STreeGeometryVertex* pNearest = nullptr;
                        float fBest = INFINITY;
                        for (const STreeGeometryVertex& v : batch.Vertices)
                        {
                            if (v.GeometryType != eTreeGeometryBranches && v.GeometryType != eTreeGeometrySubDivBranches)
                                continue;
                            const OxaVec3 d(v.Anchor[0] + v.Offset[0] - p[0], v.Anchor[1] + v.Offset[1] - p[1],
                                            v.Anchor[2] + v.Offset[2] - p[2]);
                            const float fDistance = d.x * d.x + d.y * d.y + d.z * d.z;
                            if (fDistance < fBest)
                            {
                                fBest = fDistance;
                                pNearest = &v;
                            }
                        }
                        const OxaVec3 vecExpected =
                            pNearest == nullptr ? vecRest
                                                : DeformTreeWindPoint(vecMotions[size_t(nFirst + f)], vecRest,
                                                                      pNearest->WindWords(), false, 0, OxaVec3(), OxaVec3());
                        ASSERT_EQ(vecSpines[size_t(f)][i], vecExpected) << batch.Name << " spine " << i << " frame " << nFirst + f;
                        nFollowed += pNearest != nullptr && !(vecExpected == vecRest);
                    }
                }
            }
        });
        for (size_t f = 0; f < vecSequence.size(); ++f)
        {
            EXPECT_TRUE(SameBits(vecAside[f].Points, vecSequence[f].Points)) << nRunThreads << " threads, frame " << f;
            EXPECT_TRUE(SameBits(vecAside[f].Spines, vecSequence[f].Spines)) << nRunThreads << " threads, frame " << f;
        }
        EXPECT_GT(nFollowed, 0u);
    }
    omp_set_num_threads(nThreads);
}

namespace
{
// "Settings:Mode" 0 to 3.
std::string WindModeName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const s_aszNames[] = {"Vfx", "Games", "Legacy", "Lumberyard"};
    return s_aszNames[info.param];
}
} // namespace

INSTANTIATE_TEST_SUITE_P(WindModes, TreeGeometryAnimation, ::testing::Values(0, 1, 2, 3), WindModeName);

TEST(TreeWindDeformation, NoWindLeavesThePointAndAnInputThatIsNoNumberKeepsIt)
{
    float afWords[16];
    for (int i = 0; i < 16; ++i)
        afWords[i] = 0.3f + 0.1f * float(i);
    afWords[0] = 500.3f; // a legacy weight of 0.5
    const OxaVec3 vecRest(1.5f, -2.0f, 7.0f);
    const OxaVec3 vecNormal(0.0f, 0.0f, 1.0f);
    const OxaVec3 vecAnchor(1.0f, -2.0f, 6.0f);
    for (int32_t nType : {int32_t(eWindTypeLegacyBest), int32_t(eWindTypeGames), int32_t(eWindTypeVfx),
                          int32_t(eWindTypeLumberyard), int32_t(eWindTypeNone)})
    {
        SWindConfig sBlock;
        InitWindConfig(sBlock, nType);
        StepWindSimulation(sBlock, false, 1.0f); // at rest
        STreeWindMotion sMotion = GetTreeWindMotion(sBlock);
        EXPECT_EQ(DeformTreeWindPoint(sMotion, vecRest, afWords, true, 0, vecNormal, vecAnchor), vecRest) << nType;
        sMotion.Strength = 1.0f;
        for (float& f : sMotion.Bend)
            f = 0.2f;
        const OxaVec3 vecMoved = DeformTreeWindPoint(sMotion, vecRest, afWords, true, 1, vecNormal, vecAnchor);
        EXPECT_TRUE(std::isfinite(vecMoved.x) && std::isfinite(vecMoved.y) && std::isfinite(vecMoved.z)) << nType;
        if (nType != eWindTypeNone)
        {
            EXPECT_NE(vecMoved, vecRest) << nType;
        }
        afWords[0] = NAN;
        afWords[3] = NAN;
        afWords[12] = NAN;
        const OxaVec3 vecBroken = DeformTreeWindPoint(sMotion, vecRest, afWords, true, 0, vecNormal, vecAnchor);
        EXPECT_TRUE(std::isfinite(vecBroken.x) && std::isfinite(vecBroken.y) && std::isfinite(vecBroken.z));
        afWords[0] = 500.3f;
        afWords[3] = 0.6f;
        afWords[12] = 1.5f;
    }
}

TEST(TreeGeometryGrowthAnimation, FramesFollowTheTimelineWithTheirMotionToTheNextFrame)
{
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope{sysApp};
    // The tree computed with the timeline's growth on, at its last frame, as the export driver prepares it.
    CTreeModel model;
    model.m_sTimelineData.m_bGrowth = true;
    model.m_sTimelineData.m_uiEndFrame = 6;
    model.m_sTimelineData.m_uiCurrentFrame = 6;
    // Fast enough to grow visibly within the six frames.
    model.m_sTimelineData.m_fBranchRate = 5.0f;
    model.m_sTimelineData.m_fLeafRate = 5.0f;
    CSampleTreeKit kit(SSampleTreeRecipe{"growth", 3, 0, 4}, model);
    ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
    kit.ShapeAsTree();
    kit.ComputeSynchronously();
    SExportSettings sSettings;
    sSettings.AnimationGrowth = true;
    auto pGeometry = std::make_unique<CTreeGeometry>(&model, sSettings);
    model.BuildGeometry(*pGeometry);
    pGeometry->BuildMaterialTable();
    pGeometry->BuildBatches();
    pGeometry->PreProcessBatchGeometryRecursive(pGeometry->RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
    pGeometry->PrepareWindAnimation();
    EXPECT_EQ(pGeometry->FrameCount, 6);

    // Per frame every batch vertex's position and growth velocity, in batch order.
    std::vector<std::vector<OxaVec3>> vecPositions, vecVelocities;
    std::vector<float> vecTops;
    while (pGeometry->BuildGeometry() && vecPositions.size() < 100)
    {
        std::vector<OxaVec3>& vecFrame = vecPositions.emplace_back();
        std::vector<OxaVec3>& vecVelocity = vecVelocities.emplace_back();
        ForEachTreeGeometryBatch(pGeometry->RootBatch, [&](const STreeGeometryBatch& batch) {
            for (const STreeGeometryVertex& v : batch.Vertices)
            {
                vecFrame.emplace_back(v.Anchor[0] + v.Offset[0], v.Anchor[1] + v.Offset[1], v.Anchor[2] + v.Offset[2]);
                vecVelocity.emplace_back(v.GrowthVelocity[0], v.GrowthVelocity[1], v.GrowthVelocity[2]);
            }
        });
        // The top of the branch skins (leaves not grown yet wait at their nodes' places).
        float fTop = -INFINITY;
        ForEachTreeGeometryBatch(pGeometry->RootBatch, [&](const STreeGeometryBatch& batch) {
            for (const STreeGeometryVertex& v : batch.Vertices)
                if (v.GeometryType == eTreeGeometryBranches)
                    fTop = std::max(fTop, v.Anchor[2] + v.Offset[2]);
        });
        vecTops.push_back(fTop);
    }
    ASSERT_EQ(vecPositions.size(), 6u);
    // The tree grows: its branches' top rises from the first frame to the last.
    EXPECT_GT(vecTops.back(), vecTops.front() + 0.1f);
    for (size_t f = 0; f + 1 < vecPositions.size(); ++f)
    {
        ASSERT_EQ(vecPositions[f].size(), vecPositions[f + 1].size());
        for (size_t i = 0; i < vecPositions[f].size(); ++i)
        {
            const OxaVec3 vecMotion = vecPositions[f + 1][i] - vecPositions[f][i];
            ASSERT_EQ(vecVelocities[f][i], vecMotion) << "frame " << f << " vertex " << i;
        }
    }
}
