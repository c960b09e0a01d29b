// A user opens a model with a Cage generator refining at level 1 and a SubDiv generator of one node under it, and
// selects the Cage generator: the cage holds the control mesh the SubDiv node built (rings around its spine, the
// lip and the cap), to be drawn as a wireframe in the colour of an unselected owner, and refines it into the
// node's branch and cap skins. The view of this tree does not draw models yet, so the facts are asserted on the
// model; the pictures are saved for each step.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CageContribution.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLWidget>
#include <QStringList>

using SubDivCageJourney = CJourneyTest;

namespace
{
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
    // The ring of frame 1 lies around the spine at the frame's radius (a node's own squeeze may pull it in a
    // little).
    const SFrameVertex& sFrame = pNode->m_vecFrames[1];
    for (size_t k = 0; k < S; ++k)
    {
        const float fDistance = (pNode->m_vecCageVertices[S + k].m_vecPosition - sFrame.m_vecPosition).Length();
        EXPECT_LE(fDistance, sFrame.m_fRadius * 1.0001f);
        EXPECT_GE(fDistance, sFrame.m_fRadius * 0.9f);
    }
    EXPECT_EQ(pCage->m_vecFaceIndices.size() / 4, pNode->m_vecCagePolygons.size());
    EXPECT_TRUE(pNode->TestState(CNode::c_uiStateHasSkin));
    EXPECT_GT(pNode->m_skinBranch.m_uiNumVertices, 0u);
    EXPECT_GT(pNode->m_skinCap.m_uiNumVertices, 0u);
    SaveStep("1-opened", GrabView());

    // The Cage generator selected in the generation editor.
    const std::optional<QPoint> ptCage = PointAtGenerator(pCages, false);
    ASSERT_TRUE(ptCage.has_value()) << "the Cage box was not found under the mouse";
    Click(GenerationEditor()->m_pwGL, *ptCage);
    ASSERT_TRUE(WaitUntilSettled());
    EXPECT_TRUE(pCages->IsSelected());
    SaveStep("2-cage-selected", GrabView());
    // Every face of the cage is the SubDiv node's, which is neither selected nor faulty: the wireframe colour
    // (0.9, 1, 1) of an unselected owner.
    ASSERT_FALSE(pCage->m_vecFaceContribution.empty());
    for (const uint32_t c : pCage->m_vecFaceContribution)
    {
        ASSERT_LT(c, pCage->m_vecContributions.size());
        EXPECT_EQ(pCage->m_vecContributions[c].m_pNode, pNode);
    }
    EXPECT_FALSE(pNode->IsSelected() || pSubDivs->IsSelected());
    EXPECT_FALSE(pNode->IsSubDDirty());
    EXPECT_EQ(pCage->m_nFaultyFace, -1);
}
