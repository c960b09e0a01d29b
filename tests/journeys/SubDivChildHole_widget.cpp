// A user opens a model with a Cage generator refining at level 1, a SubDiv node and one SubDiv child on it whose
// start claims a two-by-two patch of its parent's cage, and selects the Cage generator: the cage's control mesh has
// a hole where the patch was and the child's junction polygons reach from the rim of that hole to the child's first
// ring. The view does not draw cage wireframes yet, so the facts are asserted on the model; the pictures are saved
// for each step.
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
#include "widgets/DisplaySystemWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <map>
#include <utility>

using SubDivChildHoleJourney = CJourneyTest;

namespace
{
void FlattenRadius(CGenerator* pGenerator)
{
    auto* pRadius = static_cast<CSplineProperty*>(
        pGenerator->GetDerivedProperties()[static_cast<size_t>(eSubDivRecordBranchAbsoluteRadius)]);
    pRadius->AllocateProfileSpline();
    pRadius->GetProfileSpline()->SetPreset(1);
}

QString WriteSubDivChildModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/subdiv-child-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/subdiv_child.gvm").absoluteFilePath();
    CTreeDocument document;
    CSampleTreeKit tree({"subdiv-child", 0, 0, 0}, document.GetModel());
    CTreeModel& model = document.GetModel();
    CGenerator* pCages = tree.AddChildGenerator("Cage", model.m_pRootNode->GetGenerator(), 1, 0);
    CGenerator* pParents = tree.AddChildGenerator("SubDiv", pCages, 2, 1);
    CGenerator* pChildren = tree.AddChildGenerator("SubDiv", pParents, 3, 1);
    EXPECT_TRUE(tree.Set(pCages, "Subdivision:Level", 1.0f));
    for (CGenerator* pGenerator : {pParents, pChildren})
    {
        EXPECT_TRUE(tree.Set(pGenerator, "Spine:Perturbance:Enabled", 0.0f));
        EXPECT_TRUE(tree.Set(pGenerator, "Segments:Radial", 8.0f));
        FlattenRadius(pGenerator);
    }
    EXPECT_TRUE(tree.Set(pParents, "Spine:Length", 10.0f));
    EXPECT_TRUE(tree.Set(pParents, "Branch:Absolute radius", 1.0f));
    EXPECT_TRUE(tree.Set(pChildren, "Spine:Length", 4.0f));
    EXPECT_TRUE(tree.Set(pChildren, "Branch:Absolute radius", 0.3f));
    EXPECT_TRUE(tree.Set(pChildren, "Spine:Start angle", 0.5f));
    EXPECT_TRUE(tree.Set(pChildren, "Generation:First", 0.2f));
    EXPECT_TRUE(tree.Set(pChildren, "Generation:Last", 0.8f));
    EXPECT_TRUE(tree.GetErrors().empty());
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}

} // namespace

TEST_F(SubDivChildHoleJourney, TheChildsHoleAndJunctionShowInTheCageWireframe)
{
    const QString strModel = WriteSubDivChildModel();
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    CGenerator* pCages = nullptr;
    CSubDivNode* pParent = nullptr;
    CSubDivNode* pChild = nullptr;
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (dynamic_cast<const CCageNode*>(pGenerator->m_pTemplateNode) != nullptr)
            pCages = pGenerator;
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (auto* pSubDiv = dynamic_cast<CSubDivNode*>(pNode))
                (dynamic_cast<CSubDivNode*>(pSubDiv->GetParentNode()) != nullptr ? pChild : pParent) = pSubDiv;
    }
    ASSERT_NE(pCages, nullptr);
    ASSERT_NE(pParent, nullptr);
    ASSERT_NE(pChild, nullptr);
    ASSERT_TRUE(pChild->TestState(CNode::c_uiStateValidPosition));
    ASSERT_EQ(pChild->m_vecUsedParentFaces.size(), 4u) << "the child claims a two-by-two patch";
    ASSERT_EQ(pChild->m_vecAttachmentRing.size(), 8u);
    SaveStep("1-opened", GrabView());

    const std::optional<QPoint> ptCage = PointAtGenerator(pCages, false);
    ASSERT_TRUE(ptCage.has_value()) << "the Cage box was not found under the mouse";
    Click(GenerationEditor()->m_pwGL, *ptCage);
    ASSERT_TRUE(WaitUntilSettled());
    ASSERT_TRUE(pCages->IsSelected());
    // The user orbits to look down on the branches and zooms in.
    const QPoint ptCentre(View()->width() / 2, View()->height() / 2);
    Drag(View(), Qt::LeftButton, QPoint(View()->width() / 6, View()->height() / 3),
         QPoint(View()->width() / 6, View()->height() / 3 + View()->height() / 4));
    ASSERT_TRUE(WaitUntilSettled());
    Wheel(View(), ptCentre, -6);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage image = GrabView();
    SaveStep("2-cage-selected", image);
    CCageNode* pCage = dynamic_cast<CCageNode*>(pParent->FindSubDCage());
    ASSERT_NE(pCage, nullptr);

    // The cage's control mesh: every face of the parent but the four claimed, and every face of the child, its
    // junction polygons from the rim of the hole to its first ring among them; no face is faulty.
    int nParentFaces = 0;
    int nChildFaces = 0;
    for (const uint32_t c : pCage->m_vecFaceContribution)
    {
        ASSERT_LT(c, pCage->m_vecContributions.size());
        nParentFaces += pCage->m_vecContributions[c].m_pNode == pParent ? 1 : 0;
        nChildFaces += pCage->m_vecContributions[c].m_pNode == pChild ? 1 : 0;
    }
    EXPECT_EQ(nParentFaces, static_cast<int>(pParent->m_vecCagePolygons.size()) - 4);
    EXPECT_EQ(nChildFaces, static_cast<int>(pChild->m_vecCagePolygons.size()));
    EXPECT_EQ(pCage->m_nFaultyFace, -1);
    for (const int32_t nFace : pChild->m_vecUsedParentFaces)
        EXPECT_EQ(pParent->m_vecCagePolygons[static_cast<size_t>(nFace)].m_bFree, 0);

    // The hole's rim: the patch's outline, eight parent cage vertices, each the rim corner of one junction polygon.
    std::map<std::pair<int32_t, int32_t>, int> mapEdges;
    for (const int32_t nFace : pChild->m_vecUsedParentFaces)
    {
        const SSubDivCageFace& sFace = pParent->m_vecCageFaces[static_cast<size_t>(nFace)];
        for (int i = 0; i < 4; ++i)
            ++mapEdges[std::minmax(sFace.m_anCorners[i], sFace.m_anCorners[(i + 1) & 3])];
    }
    int nInner = 0;
    for (const auto& [edge, nCount] : mapEdges)
        nInner += nCount == 2 ? 1 : 0;
    EXPECT_EQ(nInner, 4);
    const size_t S = pChild->m_vecAttachmentRing.size();
    for (size_t k = 0; k < S; ++k)
    {
        const SCagePolygon& sJunction = pChild->m_vecCagePolygons[k];
        EXPECT_EQ(sJunction.m_aCorners[2].m_vecPosition, pChild->m_vecAttachmentRing[k].m_vecPosition) << k;
        EXPECT_EQ(sJunction.m_bFree, 1);
    }
    // Both refined skins are there: the child's surface grows out of the hole in the parent's.
    EXPECT_GT(pParent->m_skinBranch.m_uiNumIndices, 0u);
    EXPECT_GT(pChild->m_skinBranch.m_uiNumIndices, 0u);
}
