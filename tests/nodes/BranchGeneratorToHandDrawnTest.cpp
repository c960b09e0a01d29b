// A computed branch generator converted to hand-drawn branches: every branch keeps its spine as a drawing, and
// the generator's forces, spine noise and droop are switched off.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/HandDrawnData.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

TEST(BranchGeneratorToHandDrawn, EveryBranchKeepsItsSpineAndTheShapingGoesOff)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree({"converted", 4, 0, 0});
    ASSERT_TRUE(tree.GetErrors().empty());
    CGenerator& branches = *tree.Branches();
    ASSERT_TRUE(tree.Set(&branches, "Spine:Noise:Early:Amount", 0.3f));
    ASSERT_TRUE(tree.Set(&branches, "Spine:Noise:Late:Amount", 0.2f));
    branches.m_pAllowForces->SetClampedInt(1);
    tree.ComputeSynchronously();
    std::vector<std::pair<CBranchNode*, std::vector<OxaVec3>>> vecBefore;
    for (CNode* pNode : branches.m_vecNodes)
        if (auto* pBranch = dynamic_cast<CBranchNode*>(pNode); pBranch != nullptr && !pBranch->m_vecSpine.empty())
        {
            std::vector<OxaVec3> vecSpine;
            pBranch->GetSpinePoints(vecSpine);
            vecBefore.emplace_back(pBranch, vecSpine);
        }
    ASSERT_FALSE(vecBefore.empty());

    sysApp.Clear();
    tree.Model().ConvertGeneratorToHandDrawn(&branches);
    EXPECT_TRUE(branches.m_bHandDrawn);
    EXPECT_TRUE(branches.m_bHandDrawnTarget);
    EXPECT_FALSE(branches.m_pAllowForces->GetClampedBool());
    EXPECT_EQ(branches.FindProperty("Spine:Droop:Style")->GetClampedInt(), 0);
    for (const char* szNoise : {"Spine:Noise:Early:Amount", "Spine:Noise:Late:Amount"})
        EXPECT_EQ(dynamic_cast<CSplineProperty*>(branches.FindProperty(szNoise))->m_fValue, 0.0f) << szNoise;
    for (const auto& [pBranch, vecSpine] : vecBefore)
    {
        ASSERT_NE(pBranch->m_pHandDrawn, nullptr);
        const std::vector<OxaVec3>& vecDrawn = pBranch->m_pHandDrawn->HandDrawnPoints;
        EXPECT_EQ(vecDrawn.size(), std::max<size_t>(vecSpine.size(), 100u));
        EXPECT_LT((vecDrawn.front() - vecSpine.front()).Length(), 1e-4f);
        EXPECT_LT((vecDrawn.back() - vecSpine.back()).Length(), 1e-4f);
    }
    EXPECT_EQ(sysApp.GetUndoSteps().size(), 1 + vecBefore.size() + (branches.m_vecNodes.size() - vecBefore.size()));

    // The drawn branches compute where the generated ones stood.
    tree.ComputeSynchronously();
    for (const auto& [pBranch, vecSpine] : vecBefore)
    {
        ASSERT_FALSE(pBranch->m_vecSpine.empty());
        EXPECT_LT((pBranch->m_vecSpine.front().m_vecPosition - vecSpine.front()).Length(), 0.05f);
    }
}
