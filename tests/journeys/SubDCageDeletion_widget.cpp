// A user opens a tree whose trunk and branches have subdivision skins, selects the root so that the view draws the
// root's cage as a wireframe, and deletes one branch node: the cage drops the node's faces at once, the window
// computes and draws again from the remaining branches, and nothing reads the deleted node.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "SubDCageFacts.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLWidget>
#include <QStringList>
#include <optional>

namespace
{
// A subdivision trunk with three subdivision branches out at right angles, refined once by the root's cage.
QString WriteSubDTreeModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/subd-tree-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/subd_tree.gvm").absoluteFilePath();
    CTreeDocument document;
    CSampleTreeKit tree({"subd", 3, 0, 0}, document.GetModel());
    document.GetModel().m_pRootNode->GetGenerator()->GetDerivedProperties()[CStartNode::eRecordSubDLevel]->SetInt(1);
    for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Skin:Type", 1.0f},
                                         {"Segments:Length:Absolute", 12.0f},
                                         {"Segments:Radial:Absolute", 8.0f}})
        tree.SetTrunk(szName, fValue);
    for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Skin:Type", 1.0f},
                                         {"Skin:Radius:Absolute", 0.3f},
                                         {"Skin:Radius:+ % of parent", 0.0f},
                                         {"Spine:Orientation:Start angle", 0.5f},
                                         {"Generation:First", 0.2f},
                                         {"Generation:Last", 0.7f}})
        tree.Set(tree.Branches(), szName, fValue);
    EXPECT_TRUE(tree.GetErrors().empty());
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}

// The generator of the branches on the trunk.
const CGenerator* FindBranchesGenerator(const CTreeModel& model)
{
    for (const CGenerator* pGenerator : model.m_vecGenerators)
        for (const CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr && pNode->IsBranchType() && pNode->GetParentNode() != nullptr &&
                pNode->GetParentNode()->IsBranchType())
                return pGenerator;
    return nullptr;
}

using SubDCageDeletionJourney = CJourneyTest;
} // namespace

TEST_F(SubDCageDeletionJourney, ADeletedBranchLeavesTheCageAtOnceAndForTheNextDraw)
{
    const QString strModel = WriteSubDTreeModel();
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    auto* pCage = dynamic_cast<CCageNode*>(model.m_pRootNode->GetSubDCage());
    ASSERT_NE(pCage, nullptr);

    // The root selected in the generation editor: its cage's wireframe is drawn.
    CGenerator* pRoot = model.m_pRootNode->GetGenerator();
    const std::optional<QPoint> ptRoot = PointAtGenerator(pRoot, false);
    ASSERT_TRUE(ptRoot.has_value()) << "the root's box was not found under the mouse";
    Click(GenerationEditor()->m_pwGL, *ptRoot);
    ASSERT_TRUE(WaitUntilSettled());
    EXPECT_TRUE(pRoot->IsSelected());
    const QImage before = GrabView();
    SaveStep("1-cage-wireframe", before);

    // The branch to delete, listed by the cage with its faces.
    const CGenerator* pBranches = FindBranchesGenerator(model);
    ASSERT_NE(pBranches, nullptr);
    const std::vector<CBranchNode*> vecBranches = PlacedBranchNodes(pBranches);
    ASSERT_EQ(vecBranches.size(), 3u);
    CBranchNode* pVictim = vecBranches[1];
    ASSERT_TRUE(ListedCageNodes(*pCage).count(pVictim) != 0);
    CNode* pTrunk = pVictim->GetParentNode();
    ASSERT_NE(pTrunk, nullptr);
    const size_t nFacesBefore = pCage->m_vecFaceIndices.size() / 4;
    const int nVictimFaces = CountFreePolygons(*pVictim);
    ASSERT_GT(nVictimFaces, 0);

    // The branch node deleted (the window's delete command is not there yet: the model's deletion it calls). At
    // once the cage has lost the node and its faces; the window then computes and draws again, reading nothing
    // of the node.
    ASSERT_TRUE(model.DeleteObjects({pVictim}, false));
    EXPECT_FALSE(ListedCageNodes(*pCage).count(pVictim) != 0);
    EXPECT_EQ(pCage->m_vecFaceIndices.size() / 4, nFacesBefore - static_cast<size_t>(nVictimFaces));
    pWindow->m_pViewWidget->update();
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn again";
    SaveStep("2-branch-deleted", GrabView());
    SaveStep("2-branch-deleted-window", GrabWindow());
    EXPECT_FALSE(ListedCageNodes(*pCage).count(pVictim) != 0);
    const std::vector<CBranchNode*> vecLeft = PlacedBranchNodes(pBranches);
    EXPECT_EQ(vecLeft.size(), 2u);
    // The surface is the remaining contributors' faces only.
    EXPECT_FALSE(pCage->m_bNeedsBuild);
    int nRemaining = CountFreePolygons(*pTrunk);
    for (CBranchNode* pBranch : vecLeft)
        nRemaining += CountFreePolygons(*pBranch);
    EXPECT_EQ(pCage->m_vecFaceIndices.size() / 4, static_cast<size_t>(nRemaining));
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
