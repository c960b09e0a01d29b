// The geometry phase of a branch: the level-0 skin and its visibility, inherited materials, the tiling
// record's life, the subdivision cage spine and joint, and a trunk computed through the tree model.
#include "BranchSkinPhaseFixture.h"
#include "model/SceneFactories.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/CageNode/CageContribution.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"

#include <cmath>
#include <omp.h>

namespace
{
using namespace BranchProperty;

using BranchSkinPhase = BranchSkinPhaseFixture;
} // namespace

TEST_F(BranchSkinPhase, VisibilityBuildsOrEmptiesTheLevelZeroSkin)
{
    Compute();
    ASSERT_TRUE(m_branch.TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(m_branch.m_sSkin.m_vecRings.size(), 3u);
    EXPECT_GT(m_branch.m_sSkin.m_cSkin.m_uiNumVertices, 0u);
    EXPECT_FLOAT_EQ(m_branch.m_fLength, 2.0f);
    for (const auto& [fVisibility, bSkin] : {std::pair{0.5f, true}, std::pair{0.49f, false}})
    {
        SetFloat(eSkinVisibility, fVisibility);
        Compute();
        EXPECT_EQ(m_branch.m_sSkin.m_cSkin.m_uiNumVertices > 0, bSkin) << fVisibility;
        EXPECT_EQ((m_branch.m_sSkin.m_uFlags & SBranchSkinRecord::c_uFlagNoSkin) == 0, bSkin) << fVisibility;
        EXPECT_EQ(m_branch.m_sSkin.m_vecRings.size(), 3u) << fVisibility; // the spine stays
    }
    // A shell empties its record.
    SetFloat(eSkinVisibility, 1.0f);
    Compute();
    SetInt(eDecoratorEnabled, 1);
    m_branch.ComputeGeometry();
    EXPECT_TRUE(m_branch.m_sSkin.m_vecRings.empty());
    EXPECT_EQ(m_branch.m_sSkin.m_cSkin.m_uiNumVertices, 0u);
}

TEST_F(BranchSkinPhase, GrowthRecordKeepsTheSpineAndWhetherItIsShown)
{
    m_model.m_sTimelineData.m_bGrowth = true;
    Compute();
    ASSERT_NE(m_branch.m_pGrowth, nullptr);
    EXPECT_EQ(m_branch.m_pGrowth->m_vecSpine.size(), m_branch.m_sSkin.m_vecRings.size());
}

TEST_F(BranchSkinPhase, MaterialZeroTakesTheLastTileOfTheParentsSkin)
{
    CBranchNode parent;
    LinkUnderPatchedBranch(parent);
    m_branch.m_nMaterialId = 0;
    m_branch.ComputeGeometry();
    EXPECT_EQ(m_branch.m_nMaterialId, 32);
    EXPECT_EQ(m_branch.m_nUvArea, 4);
    // Without tiles the parent's own material.
    delete parent.m_pTiling;
    parent.m_pTiling = nullptr;
    m_branch.m_nMaterialId = 0;
    m_branch.ComputeGeometry();
    EXPECT_EQ(m_branch.m_nMaterialId, 5);
    EXPECT_EQ(m_branch.m_nUvArea, -10);
    m_branch.LinkTo(&m_parent, true);
}

TEST_F(BranchSkinPhase, TilingRecordFollowsTheStyleAndTheExtensionOverride)
{
    CBranchNode parent;
    LinkUnderPatchedBranch(parent);
    m_model.m_nLodCount = 3;
    SetInt(eTilingStyle, 2);
    m_branch.ComputeGeometry();
    ASSERT_NE(m_branch.m_pTiling, nullptr);
    EXPECT_EQ(m_branch.m_pTiling->m_vecLevels.size(), 3u);
    EXPECT_TRUE(m_branch.m_pTiling->m_bPerSegment);
    SetInt(eTilingStyle, 0);
    m_branch.ComputeGeometry();
    EXPECT_EQ(m_branch.m_pTiling, nullptr);

    // An extension of a patch-mapped parent keeps a record unless it overrides the V coordinates.
    m_branch.SetState(CNode::c_uiStateEndPlacement, true);
    SetInt(eVExtensionStyle, 0);
    m_branch.ComputeGeometry();
    ASSERT_NE(m_branch.m_pTiling, nullptr);
    EXPECT_FALSE(m_branch.m_pTiling->m_bPerSegment);
    SetInt(eVExtensionStyle, 1);
    m_branch.ComputeGeometry();
    EXPECT_EQ(m_branch.m_pTiling, nullptr);
    m_branch.SetState(CNode::c_uiStateEndPlacement, false);
    m_branch.LinkTo(&m_parent, true);
}

TEST_F(BranchSkinPhase, SubDSpineIsResampledForTheCageOrTheSkinIsLost)
{
    CCageNode cage;
    CBranchCageParent parent;
    LinkUnderCageParent(parent);
    SetInt(eSegmentsAccuracy, 2);
    SetInt(eSegmentsLengthAbsolute, 1);

    // Without a cage the skin is lost.
    Compute();
    EXPECT_EQ(m_branch.m_sSkin.m_cSkin.m_uiNumVertices, 0u);
    EXPECT_TRUE(m_branch.m_sSkin.m_vecRings.empty());

    parent.m_pCage = &cage;
    cage.m_pPropertyValues[cage.m_nLevelProperty].nValue = 1;
    Compute();
    ASSERT_NE(m_branch.m_pSubDAttachment, nullptr);
    const std::vector<SFrameVertex>& vecSamples = m_branch.m_pSubDAttachment->m_vecSpine;
    const std::vector<SFrameVertex>& vecSpine = m_branch.m_sSkin.m_vecRings;
    ASSERT_EQ(vecSpine.size(), 2u);
    // Three spans of 3 samples from a two-point spine, repeats dropped, then the tip: 1 + 2 + 3 + 1.
    ASSERT_EQ(vecSamples.size(), 7u);
    EXPECT_EQ(vecSamples.front().m_vecPosition, vecSpine.front().m_vecPosition);
    EXPECT_EQ(vecSamples.back().m_vecPosition, vecSpine.back().m_vecPosition);
    EXPECT_EQ(vecSamples.front().m_fT, 0.0f);
    EXPECT_FLOAT_EQ(vecSamples.back().m_fT, 1.0f);
    EXPECT_FLOAT_EQ(vecSamples[1].m_aWindData[1], 50.5099f); // the visual-effects wind block
    EXPECT_GT(m_branch.m_sSkin.m_cSkin.m_uiNumVertices, 0u);
    EXPECT_FALSE(m_branch.m_pSubDAttachment->m_vecFaceRecords.empty());
    ASSERT_EQ(cage.m_vecContributions.size(), 1u);
    EXPECT_EQ(cage.m_vecContributions[0].m_pNode, &m_branch);
    EXPECT_TRUE(ReportedMessages().empty());

    // Any other wind mode is reported; the geometry is still built.
    m_sysApp.m_nWindType = 6;
    Compute();
    EXPECT_EQ(ReportedMessages(), (std::vector<int32_t>{100}));
    EXPECT_GT(m_branch.m_sSkin.m_cSkin.m_uiNumVertices, 0u);
    m_branch.LinkTo(&m_parent, true);
}

TEST_F(BranchSkinPhase, JointRelaxation)
{
    // Four joint faces and four quads around a joint ring of radius 2 and a first ring of radius 1.
    m_branch.PrepareSubDAttachment();
    SubDAttachment& sAttachment = *m_branch.m_pSubDAttachment;
    const auto ring = [](float r, int k, float z) {
        const float a = static_cast<float>(k) * 1.5707964f;
        return OxaVec3(r * std::cos(a), r * std::sin(a), z);
    };
    const auto build = [&](float fOuterStretch) {
        sAttachment.m_vecBoundary.assign(4, SSubDCageVertex());
        sAttachment.m_vecFaceRecords.assign(8, SCagePolygon());
        for (int k = 0; k < 4; ++k)
        {
            const int kNext = (k + 1) % 4;
            sAttachment.m_vecBoundary[static_cast<size_t>(k)].m_vecPosition = ring(2.0f, k, 0.0f);
            SCagePolygon& sJoint = sAttachment.m_vecFaceRecords[static_cast<size_t>(k)];
            sJoint.m_aCorners[0].m_vecPosition = ring(1.0f, kNext, 0.5f);
            sJoint.m_aCorners[1].m_vecPosition = ring(1.0f, k, 0.5f);
            sJoint.m_aCorners[2].m_vecPosition = ring(2.0f, k, 0.0f);
            sJoint.m_aCorners[3].m_vecPosition = ring(2.0f, kNext, 0.0f);
            for (int c = 0; c < 4; ++c)
                sJoint.m_aCorners[c].m_fV = c < 2 ? 0.5f : 0.0f;
            SCagePolygon& sQuad = sAttachment.m_vecFaceRecords[static_cast<size_t>(4 + k)];
            // The quad's outer corners lie on the first ring, stretched in x for an uneven joint.
            OxaVec3 vecOuter = ring(1.0f, k, 0.5f);
            vecOuter.x *= fOuterStretch;
            sQuad.m_aCorners[0].m_vecPosition = vecOuter;
            sQuad.m_aCorners[1].m_vecPosition = vecOuter;
            sQuad.m_aCorners[2].m_vecPosition = ring(1.0f, k, 0.5f);
            sQuad.m_aCorners[3].m_vecPosition = ring(1.0f, kNext, 0.5f);
        }
    };
    const auto offsetsAndVKept = [&]() {
        for (const SCagePolygon& sRecord : sAttachment.m_vecFaceRecords)
            for (int c = 0; c < 4; ++c)
                if (sRecord.m_aCorners[c].m_vecDisplacement != OxaVec3(0.0f, 0.0f, 0.0f))
                    return false;
        for (int k = 0; k < 4; ++k)
            if (sAttachment.m_vecFaceRecords[static_cast<size_t>(k)].m_aCorners[1].m_fV != 0.5f)
                return false;
        return true;
    };
    // Midpoints all at one distance from their centre: nothing is relaxed.
    SetFloat(eSkinSubDRelaxScale, 1.0f);
    build(1.0f);
    m_branch.RelaxSubDJoint(4);
    EXPECT_TRUE(offsetsAndVKept());
    // An uneven joint with relax scale 0: zero offsets, v kept.
    SetFloat(eSkinSubDRelaxScale, 0.0f);
    build(3.0f);
    m_branch.RelaxSubDJoint(4);
    EXPECT_TRUE(offsetsAndVKept());
    // With relax scale 1 the uneven joint moves.
    SetFloat(eSkinSubDRelaxScale, 1.0f);
    build(3.0f);
    m_branch.RelaxSubDJoint(4);
    EXPECT_FALSE(offsetsAndVKept());
}

TEST(BranchSkinPhaseModel, TrunkComputedThroughTheTreeModel)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    CTreeModel model;
    CGenerator* pRoot = model.m_pRootNode->GetGenerator();
    CGenerator* pTrunk = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
    ASSERT_NE(pTrunk, nullptr);
    LinkGenerators(&model, pRoot, pTrunk);
    pTrunk->SetLevel(1);
    model.Compute();
    ASSERT_FALSE(pTrunk->m_vecNodes.empty());
    auto* pBranch = dynamic_cast<CBranchNode*>(pTrunk->m_vecNodes.front());
    ASSERT_NE(pBranch, nullptr);
    EXPECT_TRUE(pBranch->TestState(CNode::c_uiStateValidPosition));
    EXPECT_GT(pBranch->m_fStartRadius, 0.0f);
    EXPECT_GE(pBranch->m_vecSpine.size(), 2u);
    ASSERT_GE(pBranch->m_sSkin.m_vecRings.size(), 2u);
    EXPECT_GT(pBranch->m_sSkin.m_cSkin.m_uiNumVertices, 0u);
    EXPECT_GT(pBranch->m_sSkin.m_cSkin.m_uiNumIndices, 0u);
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    ASSERT_TRUE(pBranch->EvaluateSpineFrame(0.0f, 0.0f, vecPos, matFrame, fDistance, fRadius, nullptr, nullptr));
    EXPECT_EQ(vecPos, pBranch->m_sSkin.m_vecRings.front().m_vecPosition);
}

TEST(BranchSkinPhaseModel, PhasesGiveTheSameBranchesOnOneAndEightThreads)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    // New generators take time-seeded random seeds: both models must see the same clock.
    const CGenerator::TimeSource pfnPreviousTime = CGenerator::SetTimeSource([]() -> int64_t { return 1234; });
    std::vector<std::vector<float>> vecRuns;
    const int nPrevious = omp_get_max_threads();
    for (const int nThreads : {1, 8})
    {
        omp_set_num_threads(nThreads);
        CTreeModel model;
        CGenerator* pTrunk = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
        LinkGenerators(&model, model.m_pRootNode->GetGenerator(), pTrunk);
        pTrunk->SetLevel(1);
        CGenerator* pBranches = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
        LinkGenerators(&model, pTrunk, pBranches);
        pBranches->SetLevel(2);
        model.Compute();
        std::vector<float> vecValues;
        for (CGenerator* pGenerator : {pTrunk, pBranches})
            for (CNode* pNode : pGenerator->m_vecNodes)
            {
                const auto* pBranch = static_cast<const CBranchNode*>(pNode);
                vecValues.push_back(pBranch->m_fStartRadius);
                vecValues.push_back(static_cast<float>(pBranch->m_sSkin.m_cSkin.m_uiNumVertices));
                for (const SFrameVertex& sRing : pBranch->m_sSkin.m_vecRings)
                    vecValues.insert(vecValues.end(), {sRing.m_vecPosition.x, sRing.m_vecPosition.y,
                                                       sRing.m_vecPosition.z, sRing.m_fRadius});
            }
        vecRuns.push_back(vecValues);
    }
    omp_set_num_threads(nPrevious);
    CGenerator::SetTimeSource(pfnPreviousTime);
    EXPECT_FALSE(vecRuns[0].empty());
    EXPECT_EQ(vecRuns[0], vecRuns[1]);
}

TEST(BranchSkinPhaseModel, SubDSkinTrunkContributesToTheRootsCage)
{
    CWindTypeSysApp sysApp;
    sysApp.m_nWindType = 7;
    CSysAppScope scope{sysApp};
    CTreeModel model;
    model.m_bQuadSubdivision = true;
    CGenerator* pRoot = model.m_pRootNode->GetGenerator();
    pRoot->GetDerivedProperties()[CStartNode::eRecordSubDLevel]->SetInt(1);
    CGenerator* pTrunk = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
    ASSERT_NE(pTrunk, nullptr);
    LinkGenerators(&model, pRoot, pTrunk);
    pTrunk->SetLevel(1);
    pTrunk->GetDerivedProperties()[eSkinType]->SetInt(1);
    model.Compute();

    // The subdivision step computes the trunk (a subdivision skin) and builds the root's cage last.
    ASSERT_FALSE(pTrunk->m_vecNodes.empty());
    auto* pBranch = dynamic_cast<CBranchNode*>(pTrunk->m_vecNodes.front());
    ASSERT_NE(pBranch, nullptr);
    ASSERT_TRUE(pBranch->IsSubDSkin());
    EXPECT_TRUE(pBranch->TestState(CNode::c_uiStateValidPosition));
    ASSERT_NE(pBranch->m_pSubDAttachment, nullptr);
    EXPECT_FALSE(pBranch->m_pSubDAttachment->m_vecFaceRecords.empty());
    auto* pCage = dynamic_cast<CCageNode*>(model.m_pRootNode->GetSubDCage());
    ASSERT_NE(pCage, nullptr);
    ASSERT_EQ(pCage->m_vecContributions.size(), 1u);
    EXPECT_EQ(pCage->m_vecContributions[0].m_pNode, pBranch);
    EXPECT_FALSE(pCage->m_bNeedsBuild);
    EXPECT_EQ(pCage->m_nFaultyFace, -1);
    for (CGenerator* pGenerator : {pRoot, pTrunk})
    {
        MergeMessages(&pGenerator->m_sMessageCollector);
        for (const SMergedMessage& sMessage : pGenerator->m_sMessageCollector.m_vecMergedMessages)
        {
            if (!sMessage.m_setReporters.empty())
            {
                EXPECT_FALSE(sMessage.m_nId >= 88 && sMessage.m_nId <= 93) << sMessage.m_nId;
            }
        }
    }

    // One level of refinement gives each contributed face four quads in the branch's subdivision skin.
    const std::vector<SCagePolygon>* pPolygons = pBranch->GetSubDMesh();
    ASSERT_NE(pPolygons, nullptr);
    ASSERT_FALSE(pPolygons->empty());
    const size_t nFaces = pPolygons->size();
    const CSkin* pSkin = pBranch->GetSubDSkin(0);
    ASSERT_NE(pSkin, nullptr);
    EXPECT_EQ(pSkin->m_uiNumIndices, 4 * 6 * nFaces);

    // A second pass with nothing changed keeps the cage and the refined skin.
    model.Compute();
    EXPECT_EQ(pCage->m_vecContributions.size(), 1u);
    EXPECT_EQ(pBranch->GetSubDSkin(0)->m_uiNumIndices, 4 * 6 * nFaces);
    // A full recomputation rebuilds them alike.
    model.m_bFullComputePending = true;
    model.Compute();
    ASSERT_EQ(pCage->m_vecContributions.size(), 1u);
    EXPECT_EQ(pCage->m_vecContributions[0].m_pNode, pBranch);
    EXPECT_EQ(pBranch->GetSubDSkin(0)->m_uiNumIndices, 4 * 6 * nFaces);
}
