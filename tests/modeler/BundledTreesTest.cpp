// The bundled samples and the new-tree templates as the build tree holds them, opened into a batch main window
// and computed by a batch job as the program computes them: each is a tree a user recognises, the trunk
// standing up from the root's centre, every branch of the recipe there and leaving the trunk at the recipe's
// start angle; the sample with the wind on gives its branches wind weights.
#include "SampleTreeKit.h"
#include "BatchMainWindowTest.h"
#include "TempFolder.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
class BundledTreesTest : public CBatchMainWindowTest
{
    protected:
        void SetUp() override
        {
            CBatchMainWindowTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
        }
};

double AngleInDegrees(const OxaVec3& a, const OxaVec3& b)
{
    const double dCos = double(Dot(a, b)) / (double(a.Length()) * double(b.Length()));
    return std::acos(std::clamp(dCos, -1.0, 1.0)) * 180.0 / M_PI;
}

// The largest wind weight of a ring's level blocks (the visual-effects wind: anchor, direction, weight).
float LargestWindWeight(const SFrameVertex& sRing)
{
    float fLargest = 0.0f;
    for (int nLevel = 0; nLevel < 4; ++nLevel)
        fLargest = std::max(fLargest, std::fabs(sRing.m_aWindData[3 * nLevel + 2]));
    return fLargest;
}
} // namespace

TEST_F(BundledTreesTest, EachStandsUpWithEveryBranchAtItsStartAngle)
{
    // The bundled files live in the build tree beside the test programs' bin/, linked from the checkout.
    const QString strBuildTree = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    struct SCase
    {
            const char* szFile;
            size_t nBranches; // the recipe's branch count
            bool bWind;       // the wind reaches the trunk and the branches
    };
    for (const SCase& sCase :
         {SCase{"samples/sample_trunk.gvm", 0, false}, SCase{"samples/sample_tree.gvm", 12, true},
          SCase{"samples/sample_tree_force.gvm", 12, true}, SCase{"app_data/new_trees/Games.gvm", 0, false},
          SCase{"app_data/new_trees/VFX.gvm", 0, true}})
    {
        SCOPED_TRACE(sCase.szFile);
        m_pWindow->LoadTreeFile(strBuildTree + "/" + sCase.szFile, false, false);
        auto* pTree = dynamic_cast<CTreeWindow*>(m_pWindow->GetActiveTreeDocument());
        ASSERT_NE(pTree, nullptr);
        // The test-data job computes the tree as every batch job does.
        ASSERT_TRUE(m_pWindow->ExportTestData(m_folder.FilePathUtf8("out")));
        CTreeModel& model = pTree->GetModel();

        // The trunk stands on the root's centre and grows straight up.
        const std::vector<CBranchNode*> vecTrunks = PlacedBranchNodes(FindNamedGenerator(model, "Trunk"));
        ASSERT_EQ(vecTrunks.size(), 1u);
        const CBranchNode& trunk = *vecTrunks[0];
        ASSERT_GE(trunk.m_vecSpine.size(), 2u);
        EXPECT_LT(trunk.m_vecSpine.front().m_vecPosition.Length(), 0.01f);
        EXPECT_LT(AngleInDegrees(trunk.m_vecSpine.back().m_vecPosition, OxaVec3(0.0f, 0.0f, 1.0f)), 1.0);

        // Every branch of the recipe is there and leaves the trunk at the recipe's start angle, the branches
        // spread around the trunk (their ground directions, unit, add up to little).
        const std::vector<CBranchNode*> vecBranches = PlacedBranchNodes(FindNamedGenerator(model, "Branches"));
        EXPECT_EQ(vecBranches.size(), sCase.nBranches);
        OxaVec3 vecAround;
        for (const CBranchNode* pBranch : vecBranches)
        {
            ASSERT_GE(pBranch->m_vecSpine.size(), 2u);
            const SFrameVertex& sStart = pBranch->m_vecSpine.front();
            const SFrameVertex& sOnTrunk = trunk.m_vecSpine[size_t(trunk.FindNearestSpinePoint(sStart.m_vecPosition))];
            EXPECT_LT((sStart.m_vecPosition - sOnTrunk.m_vecPosition).Length(), 0.5f);
            EXPECT_NEAR(AngleInDegrees(sStart.m_vecAxisC, sOnTrunk.m_vecAxisC),
                        CSampleTreeKit::c_fTreeStartAngle * 180.0, 1.0);
            vecAround += OxaVec3(sStart.m_vecAxisC.x, sStart.m_vecAxisC.y, 0.0f).Normalized();
        }
        EXPECT_LT(vecAround.Length(), 0.25f * float(vecBranches.size()) + 0.001f);

        // The wind reaches the trunk and the branches of the files that have it on, in the mode a new model
        // starts in (Visual Effects, whose ring blocks LargestWindWeight reads), and none of the others'.
        OxaProperty* pMode = model.m_pFan != nullptr ? model.m_pFan->FindProperty("Settings:Mode") : nullptr;
        ASSERT_NE(pMode, nullptr);
        EXPECT_FALSE(model.m_pFan->m_pEnabled->GetClampedBool()); // never saved: every model opens without wind
        EXPECT_TRUE(!sCase.bWind || pMode->GetClampedInt() == 0);
        if (pMode->GetClampedInt() != 0)
            continue;
        std::vector<const CBranchNode*> vecAll(vecBranches.begin(), vecBranches.end());
        vecAll.push_back(&trunk);
        for (const CBranchNode* pBranch : vecAll)
        {
            ASSERT_FALSE(pBranch->m_sSkin.m_vecRings.empty());
            EXPECT_EQ(LargestWindWeight(pBranch->m_sSkin.m_vecRings.back()) > 0.0f, sCase.bWind);
        }
    }
}

// The batch tree's model gives the wind type every caller of the application services sees, and with it the wind
// a new skin vertex starts with: the samples' and templates' types, and 9 before any tree is open.
TEST_F(BundledTreesTest, TheBatchTreeGivesTheActiveWindType)
{
    const auto freshWind = []() {
        std::array<float, 12> afWind{};
        SSkinVertex().GetWindData(afWind.data());
        return afWind;
    };
    constexpr float c_fUp = 50.5098991f; // the packed up direction
    const std::array<float, 12> afNone{};
    const std::array<float, 12> afGames = {0, 0, 0, 0, 0, 0, 0, 0, c_fUp, c_fUp, 0, 0};
    const std::array<float, 12> afVfx = {0.0001f, c_fUp, 0, 0.0001f, c_fUp, 0, 0.0001f, c_fUp, 0, 0.0001f, c_fUp, 0};
    EXPECT_EQ(g_pSysApp, m_pWindow.get());
    EXPECT_EQ(m_pWindow->GetActiveWindType(), 9);
    EXPECT_EQ(freshWind(), afNone);

    const QString strBuildTree = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    struct SCase
    {
            const char* szFile;
            int nWindType;
            const std::array<float, 12>* pafFresh;
    };
    for (const SCase& sCase :
         {SCase{"samples/sample_tree.gvm", 7, &afVfx}, SCase{"app_data/new_trees/Games.gvm", 6, &afGames},
          SCase{"app_data/new_trees/VFX.gvm", 7, &afVfx}})
    {
        SCOPED_TRACE(sCase.szFile);
        m_pWindow->LoadTreeFile(strBuildTree + "/" + sCase.szFile, false, false);
        CTreeModel* pModel = m_pWindow->GetActiveTreeModel(true);
        ASSERT_NE(pModel, nullptr);
        EXPECT_EQ(pModel->m_sWindConfig.Type, sCase.nWindType);
        EXPECT_EQ(m_pWindow->GetActiveWindType(), sCase.nWindType);
        EXPECT_EQ(freshWind(), *sCase.pafFresh);
        // Read at the time of asking: a type the model changes to is the answer at once.
        pModel->m_sWindConfig.Type = 3;
        EXPECT_EQ(m_pWindow->GetActiveWindType(), 3);
        EXPECT_EQ(freshWind(), afNone);
        pModel->m_sWindConfig.Type = sCase.nWindType;
    }
}

// A lone spine on the root keeps the wind every skin vertex starts with: in the batch job of a model with the
// visual-effects wind (a new model's mode), every vertex the export takes carries that wind's defaults.
TEST_F(BundledTreesTest, ASpinesSkinStartsWithTheWindOfItsModelsType)
{
    const SSampleTreeRecipe sRecipe = SSampleTreeRecipe::Spine();
    const std::string strPath = m_folder.FilePathUtf8("spine.gvm");
    std::string strError;
    ASSERT_TRUE(WriteSampleTreeModelFile(sRecipe, strPath, strError)) << strError;
    m_pWindow->LoadTreeFile(QString::fromStdString(strPath), false, false);
    CTreeModel* pModel = m_pWindow->GetActiveTreeModel(true);
    ASSERT_NE(pModel, nullptr);
    ASSERT_EQ(pModel->m_sWindConfig.Type, 7);
    ASSERT_TRUE(m_pWindow->ExportTestData(m_folder.FilePathUtf8("out")));

    CTreeGeometry geometry(pModel, SExportSettings());
    pModel->BuildGeometry(geometry);
    constexpr float c_fUp = 50.5098991f;
    const std::array<float, 12> afVfx = {0.0001f, c_fUp, 0, 0.0001f, c_fUp, 0, 0.0001f, c_fUp, 0, 0.0001f, c_fUp, 0};
    size_t nVertices = 0;
    size_t nOther = 0;
    for (const auto& pItem : geometry.Items)
        for (uint32_t i = 0; pItem->Skin != nullptr && i < pItem->Skin->m_uiNumVertices; ++i)
        {
            std::array<float, 12> afWind{};
            pItem->Skin->m_pVertices[i].GetWindData(afWind.data());
            ++nVertices;
            nOther += afWind != afVfx ? 1 : 0;
        }
    EXPECT_GT(nVertices, 100u);
    EXPECT_EQ(nOther, 0u) << "of " << nVertices << " vertices";
}
