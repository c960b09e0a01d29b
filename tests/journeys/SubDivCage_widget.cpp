// A user opens a model with a Cage generator refining at level 1 and a SubDiv generator of one node under it, and
// selects the Cage generator: the view draws the control mesh the SubDiv node built (rings around its spine, the
// lip and the cap) as a wireframe in the colour of an unselected owner, and the cage refines it into the node's
// branch and cap skins. Hiding the SubDiv generator takes its faces out of the cage and its wireframe off the view.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

using SubDivCageJourney = CJourneyTest;

namespace
{
// The wireframe colour of a face whose owner is not selected: (0.9, 1, 1).
const QColor c_colorUnselectedWire(230, 255, 255);

// A lone trunk on the root and beside it a Cage generator (level 1) with a SubDiv generator of one node, written
// where the journey keeps its pictures.
QString WriteSubDivCageModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/subdiv-cage-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/subdiv_cage.gvm").absoluteFilePath();
    CTreeDocument document;
    CSampleTreeKit tree(SSampleTreeRecipe::Trunk(), document.GetModel());
    CTreeModel& model = document.GetModel();
    CGenerator* pCages = tree.AddChildGenerator("Cage", model.m_pRootNode->GetGenerator(), 1, 0);
    CGenerator* pSubDivs = tree.AddChildGenerator("SubDiv", pCages, 2, 1);
    EXPECT_TRUE(tree.Set(pCages, "Subdivision:Level", 1.0f));
    EXPECT_TRUE(tree.Set(pSubDivs, "Spine:Perturbance:Enabled", 0.0f));
    // A constant radius: the template's profile tapers the tip ring to a point, which the cage refuses to refine.
    auto* pRadius = static_cast<CSplineProperty*>(
        pSubDivs->GetDerivedProperties()[static_cast<size_t>(eSubDivRecordBranchAbsoluteRadius)]);
    pRadius->AllocateProfileSpline();
    pRadius->GetProfileSpline()->SetPreset(1);
    EXPECT_TRUE(tree.GetErrors().empty());
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}

template <class T> CGenerator* FindGeneratorOf(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (dynamic_cast<const T*>(pGenerator->m_pTemplateNode) != nullptr)
            return pGenerator;
    return nullptr;
}
} // namespace

TEST_F(SubDivCageJourney, TheCageShowsAndRefinesTheSubDivNodesControlMesh)
{
    const QString strModel = WriteSubDivCageModel();
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    CGenerator* pCages = FindGeneratorOf<CCageNode>(model);
    CGenerator* pSubDivs = FindGeneratorOf<CSubDivNode>(model);
    ASSERT_NE(pCages, nullptr);
    ASSERT_NE(pSubDivs, nullptr);
    ASSERT_EQ(pSubDivs->m_vecNodes.size(), 1u);
    auto* pNode = dynamic_cast<CSubDivNode*>(pSubDivs->m_vecNodes.front());
    ASSERT_NE(pNode, nullptr);
    auto* pCage = dynamic_cast<CCageNode*>(pNode->FindSubDCage());
    ASSERT_NE(pCage, nullptr);

    // The SubDiv node built its rings around its spine and handed its polygons to the cage, which refined them.
    ASSERT_GE(pNode->m_vecFrames.size(), 2u);
    const size_t S = static_cast<size_t>(pNode->m_vecFrames.front().m_nVertexCount);
    ASSERT_EQ(S, 10u); // "Segments:Radial" 10
    const SFrameVertex& sFrame = pNode->m_vecFrames[1];
    for (size_t k = 0; k < S; ++k)
        EXPECT_NEAR((pNode->m_vecCageVertices[S + k].m_vecPosition - sFrame.m_vecPosition).Length(), sFrame.m_fRadius,
                    1e-3f * sFrame.m_fRadius);
    EXPECT_EQ(pCage->m_vecFaceIndices.size() / 4, pNode->m_vecCagePolygons.size());
    EXPECT_TRUE(pNode->TestState(CNode::c_uiStateHasSkin));
    EXPECT_GT(pNode->m_skinBranch.m_uiNumVertices, 0u);
    EXPECT_GT(pNode->m_skinCap.m_uiNumVertices, 0u);
    const QImage before = GrabView();
    SaveStep("1-opened", before);

    // The Cage generator selected in the generation editor: the view draws the control mesh in the wireframe
    // colour of an unselected owner.
    const std::optional<QPoint> ptCage = PointAtGenerator(pCages, false);
    ASSERT_TRUE(ptCage.has_value()) << "the Cage box was not found under the mouse";
    Click(GenerationEditor()->m_pwGL, *ptCage);
    ASSERT_TRUE(WaitUntilSettled());
    EXPECT_TRUE(pCages->IsSelected());
    const QImage selected = GrabView();
    SaveStep("2-cage-selected", selected);
    const int nWire = CountPixels(selected, c_colorUnselectedWire, 6);
    EXPECT_GT(nWire, 50) << "no wireframe of the control mesh in the view";

    // The SubDiv generator hidden: its faces leave the cage and the wireframe leaves the view.
    pSubDivs->SetHidden(true);
    ActiveTreeWindow()->m_pViewWidget->update();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("3-subdiv-hidden", hidden);
    EXPECT_LT(CountPixels(hidden, c_colorUnselectedWire, 6), nWire / 10);
}
