// SubDiv nodes and subdivision branches in computed models: the model's subdivision step places them as valid
// under the placement check, the generated spines do not depend on the number of threads, and a cage forgets a
// contributor that is deleted, at once and for every later build.
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "SubDCageFacts.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/CageNode/CageContribution.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
// A tree whose root refines its cage once, with a subdivision trunk and nBranches subdivision branches on it, and
// beside the trunk a Cage generator with a SubDiv generator of nSubDivs nodes.
struct SSubDModel
{
        SSubDModel(int nBranches, int nSubDivs) : m_kit({"subd", nBranches, 0, 0})
        {
            m_sysApp.m_nWindType = 7;
            CTreeModel& model = m_kit.Model();
            model.m_bQuadSubdivision = true;
            model.m_pRootNode->GetGenerator()->GetDerivedProperties()[CStartNode::eRecordSubDLevel]->SetInt(1);
            EXPECT_TRUE(m_kit.SetTrunk("Skin:Type", 1.0f));
            if (nBranches > 0)
            {
                EXPECT_TRUE(m_kit.Set(m_kit.Branches(), "Skin:Radius:Absolute", 0.3f));
                EXPECT_TRUE(m_kit.Set(m_kit.Branches(), "Skin:Radius:+ % of parent", 0.0f));
                EXPECT_TRUE(m_kit.Set(m_kit.Branches(), "Spine:Orientation:Start angle", 0.5f));
                EXPECT_TRUE(m_kit.Set(m_kit.Branches(), "Generation:First", 0.2f));
                EXPECT_TRUE(m_kit.Set(m_kit.Branches(), "Generation:Last", 0.7f));
                EXPECT_TRUE(m_kit.Set(m_kit.Branches(), "Skin:Type", 1.0f));
                // A finer trunk cage: each branch finds its own patch.
                EXPECT_TRUE(m_kit.SetTrunk("Segments:Length:Absolute", 12.0f));
                EXPECT_TRUE(m_kit.SetTrunk("Segments:Radial:Absolute", 8.0f));
            }
            if (nSubDivs > 0)
            {
                m_pCages = m_kit.AddChildGenerator("Cage", model.m_pRootNode->GetGenerator(), 1, 0);
                m_pSubDivs = m_kit.AddChildGenerator("SubDiv", m_pCages, 2, nSubDivs);
            }
            EXPECT_TRUE(m_kit.GetErrors().empty());
        }
        CBranchNode* Trunk() const { return CSampleTreeKit::OnlyNode<CBranchNode>(m_kit.Trunk()); }
        std::vector<CBranchNode*> Branches() const { return CSampleTreeKit::BranchNodes(*m_kit.Branches()); }
        CCageNode* RootCage() { return dynamic_cast<CCageNode*>(m_kit.Model().m_pRootNode->GetSubDCage()); }
        std::vector<CSubDivNode*> SubDivs() const
        {
            std::vector<CSubDivNode*> vecNodes;
            if (m_pSubDivs != nullptr)
                for (CNode* pNode : m_pSubDivs->m_vecNodes)
                    if (auto* pSubDiv = dynamic_cast<CSubDivNode*>(pNode))
                        vecNodes.push_back(pSubDiv);
            return vecNodes;
        }

        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit;
        CGenerator* m_pCages = nullptr;
        CGenerator* m_pSubDivs = nullptr;
};

// What the wireframe asks of each face's owner.
int CountDirtyOwners(const CCageNode& cage)
{
    int nDirty = 0;
    for (size_t f = 0; f < cage.m_vecFaceIndices.size() / 4; ++f)
    {
        const uint32_t c = f < cage.m_vecFaceContribution.size() ? cage.m_vecFaceContribution[f] : 0;
        const CNode* pOwner = c < cage.m_vecContributions.size() ? cage.m_vecContributions[c].m_pNode : nullptr;
        nDirty += pOwner != nullptr && pOwner->IsSubDDirty() ? 1 : 0;
    }
    return nDirty;
}
} // namespace

TEST(SubDivModel, TheSubdivisionStepPlacesValidNodesUnderThePlacementCheck)
{
    SSubDModel model(3, 3);
    model.m_kit.Model().m_bCheckPlacement = true;
    model.m_kit.Model().Compute();
    ASSERT_EQ(model.SubDivs().size(), 3u);
    for (CSubDivNode* pNode : model.SubDivs())
    {
        EXPECT_TRUE(pNode->TestState(CNode::c_uiStateValidPosition));
        EXPECT_EQ(pNode->m_vecRawSpine.size(), 50u); // "Segments:Accuracy" of a new generator
    }
    ASSERT_EQ(model.Branches().size(), 3u);
    for (CBranchNode* pBranch : model.Branches())
        EXPECT_TRUE(pBranch->TestState(CNode::c_uiStateValidPosition));
    ASSERT_NE(model.Trunk(), nullptr);
    EXPECT_TRUE(model.Trunk()->TestState(CNode::c_uiStateValidPosition));
}

TEST(SubDivModel, GeneratedSpinesAreTheSameOnOneAndFourThreads)
{
    std::vector<std::vector<SFrameVertex>> avecSpines[2];
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        CScopedThreadCount threads(nRun == 0 ? 1 : 4);
        SSubDModel model(0, 6);
        model.m_kit.Model().Compute();
        for (CSubDivNode* pNode : model.SubDivs())
            avecSpines[nRun].push_back(pNode->m_vecRawSpine);
    }
    ASSERT_EQ(avecSpines[0].size(), 6u);
    ASSERT_EQ(avecSpines[1].size(), 6u);
    std::set<std::vector<float>> setEnds;
    for (size_t i = 0; i < 6; ++i)
    {
        ASSERT_EQ(avecSpines[0][i].size(), avecSpines[1][i].size());
        ASSERT_FALSE(avecSpines[0][i].empty());
        for (size_t k = 0; k < avecSpines[0][i].size(); ++k)
        {
            const SFrameVertex& a = avecSpines[0][i][k];
            const SFrameVertex& b = avecSpines[1][i][k];
            EXPECT_TRUE(a.m_vecPosition == b.m_vecPosition && a.m_vecAxisA == b.m_vecAxisA &&
                        a.m_vecAxisB == b.m_vecAxisB && a.m_vecAxisC == b.m_vecAxisC)
                << i << " " << k;
        }
        const OxaVec3& vecEnd = avecSpines[0][i].back().m_vecPosition;
        setEnds.insert({vecEnd.x, vecEnd.y, vecEnd.z});
    }
    EXPECT_EQ(setEnds.size(), 6u); // each node its own seeds and spine
}

TEST(SubDivModel, ADeletedContributorLeavesItsCageAtOnce)
{
    SSubDModel model(3, 0);
    CTreeModel& treeModel = model.m_kit.Model();
    treeModel.Compute();
    CCageNode* pCage = model.RootCage();
    ASSERT_NE(pCage, nullptr);
    const std::vector<CBranchNode*> vecBranches = model.Branches();
    ASSERT_EQ(vecBranches.size(), 3u);
    CBranchNode* pVictim = vecBranches[1];
    ASSERT_TRUE(pVictim->TestState(CNode::c_uiStateValidPosition));
    ASSERT_EQ(ListedCageNodes(*pCage).count(pVictim), 1u);
    ASSERT_NE(pVictim->m_pSubDAttachment, nullptr);
    const int nLent = static_cast<int>(pVictim->m_pSubDAttachment->m_vecClaimed.size());
    ASSERT_GT(nLent, 0);
    const int nTrunkFaces = CountFreePolygons(*model.Trunk());
    const int nVictimFaces = CountFreePolygons(*pVictim);
    const size_t nFacesBefore = pCage->m_vecFaceIndices.size() / 4;
    EXPECT_TRUE(pCage->m_vecFacePolygons.empty()); // nothing is kept of the owners' lists after a build

    ASSERT_TRUE(treeModel.DeleteObjects({pVictim}, false));
    // At once: the cage no longer lists the node and has lost exactly its faces; the wireframe's lookup and a
    // build in between read no freed memory.
    EXPECT_EQ(ListedCageNodes(*pCage).count(pVictim), 0u);
    EXPECT_EQ(pCage->m_vecFaceIndices.size() / 4, nFacesBefore - static_cast<size_t>(nVictimFaces));
    EXPECT_EQ(pCage->m_vecFaceContribution.size(), pCage->m_vecFaceIndices.size() / 4);
    for (const uint32_t c : pCage->m_vecFaceContribution)
        EXPECT_LT(c, pCage->m_vecContributions.size());
    EXPECT_EQ(CountDirtyOwners(*pCage), 0);
    EXPECT_TRUE(pCage->m_bNeedsBuild);
    EXPECT_TRUE(treeModel.m_bRecomputePending);
    pCage->ComputeSubD();

    // The next computation builds the cage from the remaining contributors only: the trunk has the faces back
    // that it lent the node, and the node is not made again.
    treeModel.Compute();
    EXPECT_EQ(model.Branches().size(), 2u);
    EXPECT_EQ(CountFreePolygons(*model.Trunk()), nTrunkFaces + nLent);
    std::set<const void*> setLive = {model.Trunk()};
    int nRemaining = CountFreePolygons(*model.Trunk());
    for (CBranchNode* pBranch : model.Branches())
    {
        setLive.insert(pBranch);
        nRemaining += pBranch->HasFailedAttachment() ? 0 : CountFreePolygons(*pBranch);
    }
    for (const void* pListed : ListedCageNodes(*pCage))
        EXPECT_EQ(setLive.count(pListed), 1u);
    EXPECT_EQ(pCage->m_vecFaceIndices.size() / 4, static_cast<size_t>(nRemaining));
    EXPECT_EQ(CountDirtyOwners(*pCage), 0);
}

TEST(SubDivModel, DeletingAContributorsGeneratorEmptiesItsFacesFromTheCageAtOnce)
{
    SSubDModel model(3, 0);
    CTreeModel& treeModel = model.m_kit.Model();
    treeModel.Compute();
    CCageNode* pCage = model.RootCage();
    ASSERT_NE(pCage, nullptr);
    CBranchNode* pTrunk = model.Trunk();
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_EQ(ListedCageNodes(*pCage).size(), 4u);
    ASSERT_TRUE(treeModel.DeleteObjects({model.m_kit.Branches()}, false));
    // Before any computation: only the trunk is listed, with its own faces, and the wireframe's lookup is safe.
    EXPECT_EQ(ListedCageNodes(*pCage), (std::set<const void*>{pTrunk}));
    EXPECT_EQ(pCage->m_vecFaceIndices.size() / 4, static_cast<size_t>(CountFreePolygons(*pTrunk)));
    EXPECT_EQ(CountDirtyOwners(*pCage), 0);
    treeModel.Compute();
    EXPECT_EQ(ListedCageNodes(*pCage), (std::set<const void*>{model.Trunk()}));
    EXPECT_EQ(pCage->m_vecFaceIndices.size() / 4, static_cast<size_t>(CountFreePolygons(*model.Trunk())));
}

namespace
{
// The nearest point of the polyline through the frames' positions to p, with the radius interpolated there.
OxaVec3 NearestSpinePoint(const std::vector<SFrameVertex>& vecFrames, const OxaVec3& p, float& fRadius)
{
    OxaVec3 vecBest = vecFrames.front().m_vecPosition;
    fRadius = vecFrames.front().m_fRadius;
    float fBest = (p - vecBest).Length();
    for (size_t i = 0; i + 1 < vecFrames.size(); ++i)
    {
        const OxaVec3 a = vecFrames[i].m_vecPosition;
        const OxaVec3 d = vecFrames[i + 1].m_vecPosition - a;
        const float fLength2 = Dot(d, d);
        const float s = fLength2 > 0.0f ? std::clamp(Dot(p - a, d) / fLength2, 0.0f, 1.0f) : 0.0f;
        const OxaVec3 q = a + d * s;
        if ((p - q).Length() < fBest)
        {
            fBest = (p - q).Length();
            vecBest = q;
            fRadius = vecFrames[i].m_fRadius + (vecFrames[i + 1].m_fRadius - vecFrames[i].m_fRadius) * s;
        }
    }
    return vecBest;
}

// One SubDiv node under a Cage generator refining at level 1, its spine straight and its radius constant.
struct SSubDivShapeModel : SSubDModel
{
        SSubDivShapeModel() : SSubDModel(0, 1)
        {
            EXPECT_TRUE(m_kit.Set(m_pCages, "Subdivision:Level", 1.0f));
            EXPECT_TRUE(m_kit.Set(m_pSubDivs, "Spine:Perturbance:Enabled", 0.0f));
            EXPECT_TRUE(m_kit.Set(m_pSubDivs, "Spine:Start angle", 0.25f));
            auto* pRadius = static_cast<CSplineProperty*>(
                m_pSubDivs->GetDerivedProperties()[static_cast<size_t>(eSubDivRecordBranchAbsoluteRadius)]);
            pRadius->AllocateProfileSpline();
            pRadius->GetProfileSpline()->SetPreset(1);
            m_kit.Model().Compute();
        }
};

std::vector<float> SkinFloats(const CSkin& skin)
{
    std::vector<float> vecFloats;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SSkinVertex& v = skin.m_pVertices[i];
        for (const OxaVec4& x : {v.in_vPosition, v.in_vNormal, v.in_vTexCoords})
            vecFloats.insert(vecFloats.end(), {x.x, x.y, x.z, x.w});
    }
    for (uint32_t i = 0; i < skin.m_uiNumQuadIndices; ++i)
        vecFloats.push_back(static_cast<float>(skin.m_pQuadIndices[i]));
    return vecFloats;
}
} // namespace

TEST(SubDivModel, TheCageRefinesASubDivBranchIntoATubeAlongItsSpine)
{
    std::vector<float> avecSkins[2];
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        CScopedThreadCount threads(nRun == 0 ? 1 : 4);
        SSubDivShapeModel model;
        ASSERT_EQ(model.SubDivs().size(), 1u);
        CSubDivNode& node = *model.SubDivs().front();
        ASSERT_TRUE(node.TestState(CNode::c_uiStateHasSkin));
        ASSERT_GT(node.m_skinBranch.m_uiNumVertices, 0u);
        ASSERT_GT(node.m_skinCap.m_uiNumVertices, 0u);
        ASSERT_GE(node.m_vecFrames.size(), 2u);
        avecSkins[nRun] = SkinFloats(node.m_skinBranch);
        const std::vector<float> vecCap = SkinFloats(node.m_skinCap);
        avecSkins[nRun].insert(avecSkins[nRun].end(), vecCap.begin(), vecCap.end());
        if (nRun == 1)
            continue;

        // The branch starts at the node's position and runs along the placement direction tilted by the start
        // angle (0.25 of a half turn: 45 degrees from the direction towards the normal).
        EXPECT_NEAR((node.m_vecFrames.front().m_vecPosition - node.m_vecPos).Length(), 0.0f, 1e-4f);
        const float a = 0.78539816f; // 45 degrees
        const OxaVec3 vecExpected =
            (node.m_matFrame.GetColumn(1) * std::sin(a) + node.m_matFrame.GetColumn(2) * std::cos(a)).Normalized();
        const OxaVec3 vecRun = node.m_vecFrames.back().m_vecPosition - node.m_vecFrames.front().m_vecPosition;
        EXPECT_NEAR(vecRun.Length(), node.m_fLength, 1e-2f * node.m_fLength);
        EXPECT_GT(Dot(vecRun.Normalized(), vecExpected), 0.9999f);

        // Every branch vertex lies around the spine at about the frame's radius, its normal pointing away.
        CMeshChecker branch(node.m_skinBranch);
        EXPECT_TRUE(branch.IsSound());
        for (const uint32_t v : branch.GetCheckedVertices())
        {
            const OxaVec3& p = branch.GetPositions()[v];
            float r = 0.0f;
            const OxaVec3 q = NearestSpinePoint(node.m_vecFrames, p, r);
            EXPECT_LE((p - q).Length(), 1.05f * r) << v;
            EXPECT_GE((p - q).Length(), 0.5f * r) << v;
        }
        // Normals point away from the spine along the tube; the lip at the tip, a raised rim around the cap,
        // turns its inner side inwards and is left out.
        const SFrameVertex& sEnd = node.m_vecFrames.back();
        EXPECT_TRUE(branch.NormalsOutward(
            [&node, &branch, &sEnd](uint32_t v, OxaVec3& vecCentre) {
                const OxaVec3& p = branch.GetPositions()[v];
                if (Dot(p - sEnd.m_vecPosition, sEnd.m_vecAxisC) > -0.25f * sEnd.m_fRadius)
                    return false;
                float r = 0.0f;
                vecCentre = NearestSpinePoint(node.m_vecFrames, p, r);
                return true;
            },
            1e-3f));
        // Branch and cap together have no open edge at the tip; the cap alone closes on the lip.
        EXPECT_EQ(CountUnpairedQuadEdges(node.m_skinCap, &node.m_skinBranch), 0u);
        EXPECT_TRUE(CMeshChecker(node.m_skinCap).IsSound());
    }
    EXPECT_EQ(avecSkins[0], avecSkins[1]); // bit-identical on 1 and 4 threads
}

TEST(SubDivModel, ADeletedSubDivNodeLeavesItsCageAtOnce)
{
    SSubDModel model(0, 3);
    CTreeModel& treeModel = model.m_kit.Model();
    EXPECT_TRUE(model.m_kit.Set(model.m_pCages, "Subdivision:Level", 1.0f));
    treeModel.Compute();
    const std::vector<CSubDivNode*> vecNodes = model.SubDivs();
    ASSERT_EQ(vecNodes.size(), 3u);
    auto* pCage = dynamic_cast<CCageNode*>(vecNodes[1]->FindSubDCage());
    ASSERT_NE(pCage, nullptr);
    ASSERT_EQ(ListedCageNodes(*pCage).size(), 3u);
    const int nVictimFaces = CountFreePolygons(*vecNodes[1]);
    ASSERT_GT(nVictimFaces, 0);
    const size_t nFacesBefore = pCage->m_vecFaceIndices.size() / 4;
    ASSERT_TRUE(treeModel.DeleteObjects({vecNodes[1]}, false));
    EXPECT_EQ(ListedCageNodes(*pCage).count(vecNodes[1]), 0u);
    EXPECT_EQ(pCage->m_vecFaceIndices.size() / 4, nFacesBefore - static_cast<size_t>(nVictimFaces));
    EXPECT_EQ(pCage->m_vecFaceContribution.size(), pCage->m_vecFaceIndices.size() / 4);
    for (const uint32_t c : pCage->m_vecFaceContribution)
        EXPECT_LT(c, pCage->m_vecContributions.size());
    treeModel.Compute();
    EXPECT_EQ(model.SubDivs().size(), 2u);
    EXPECT_EQ(ListedCageNodes(*pCage).size(), 2u);
    for (CSubDivNode* pNode : model.SubDivs())
        EXPECT_GT(pNode->m_skinBranch.m_uiNumVertices, 0u);
}
