// A user opens a model of branch meshes whose material has no mesh with File > Open: each mesh stands in a box on
// its parent (the view shows geometry where a box's centre projects and background once the mesh generators are
// hidden), selecting the meshes' generator shows the mesh node's tabs, and its message badge opens the tree
// window's "Messages" dialog naming the material without a mesh.
#include "JourneyFixture.h"
#include "MeshOnMeshTree.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/ErrorDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStringList>
#include <QTest>

using BranchMeshBoxesJourney = CJourneyTest;

namespace
{
// A mesh on the root carrying three meshes on its surface, their material without a mesh, written where the
// journey keeps its pictures.
QString WriteBranchMeshModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/branch-mesh-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/mesh.gvm").absoluteFilePath();
    CTreeDocument document;
    CSampleTreeKit kit(MeshOnMeshRecipe(), document.GetModel());
    CGenerator* pMeshes = ShapeMeshOnMesh(kit);
    EXPECT_NE(UseMeshlessMaterial(kit, pMeshes), nullptr);
    EXPECT_TRUE(kit.GetErrors().empty());
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}

std::vector<CGenerator*> FindMeshGenerators(CTreeModel& model)
{
    std::vector<CGenerator*> vecGenerators;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (dynamic_cast<const CBranchMeshNode*>(pGenerator->m_pTemplateNode) != nullptr)
            vecGenerators.push_back(pGenerator);
    return vecGenerators;
}
} // namespace

TEST_F(BranchMeshBoxesJourney, BoxesStandInForTheMissingMeshesAndTheMessageSaysWhy)
{
    const QString strModel = WriteBranchMeshModel();
    ChooseFiles({strModel});
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage shown = GrabView();
    SaveStep("1-opened-view", shown);

    // The model behind the view: the base mesh and three on it, each a closed box of twelve triangles.
    const std::vector<CGenerator*> vecGenerators = FindMeshGenerators(ActiveModel());
    ASSERT_EQ(vecGenerators.size(), 2u);
    CGenerator* pMeshes = vecGenerators[0]->GetLevel() > vecGenerators[1]->GetLevel() ? vecGenerators[0]
                                                                                      : vecGenerators[1];
    std::vector<OxaVec3> vecCentres;
    for (CGenerator* pGenerator : vecGenerators)
        for (CNode* pNode : pGenerator->m_vecNodes)
        {
            const auto* pMesh = dynamic_cast<const CBranchMeshNode*>(pNode);
            ASSERT_NE(pMesh, nullptr);
            ASSERT_TRUE(pMesh->TestState(CNode::c_uiStateValidPosition));
            const CSkin& skin = pMesh->m_sLod0.m_acSkins[0];
            ASSERT_EQ(skin.m_uiNumIndices, 36u);
            OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                vecSum = vecSum + skin.m_pVertices[i].in_vPosition.GetXYZ();
            vecCentres.push_back(vecSum * (1.0f / static_cast<float>(skin.m_uiNumVertices)));
        }
    ASSERT_EQ(vecCentres.size(), 4u);

    // With the mesh generators hidden the boxes' centres show the background.
    for (CGenerator* pGenerator : vecGenerators)
        pGenerator->SetHidden(true);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("2-meshes-hidden-view", hidden);
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    for (const OxaVec3& c : vecCentres)
    {
        const std::optional<QPoint> pt = ProjectToView(view, shown, c);
        ASSERT_TRUE(pt.has_value());
        SCOPED_TRACE(testing::Message() << pt->x() << ", " << pt->y());
        const QRect rect(pt->x() - 1, pt->y() - 1, 3, 3);
        EXPECT_EQ(CountChangedPixels(shown.copy(rect), hidden.copy(rect)), 9) << "geometry where the box stands";
        // The background: the colour the same row has at the picture's left edge.
        EXPECT_EQ(CountPixels(hidden, QColor(hidden.pixel(1, pt->y())), 8, rect), 9);
    }
    for (CGenerator* pGenerator : vecGenerators)
        pGenerator->SetHidden(false);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());

    // Selecting the meshes' generator shows the mesh node's tabs.
    ASSERT_TRUE(SelectGeneratorInEditor(pMeshes));
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFilterBar->isVisible(); }, 5000));
    QStringList listTabs;
    for (QAbstractButton* pButton : pPane->m_pTabGroup->buttons())
        if (pButton->isVisible())
            listTabs << pButton->text().trimmed();
    EXPECT_EQ(listTabs, (QStringList{"All", "Gen", "Mesh", "Weld", "Material", "Wind", "LOD"}));
    SaveStep("3-meshes-selected", GrabWindow());

    // Its message badge opens the window's messages: the material has no mesh.
    QStringList listRows;
    ASSERT_TRUE(OpenGeneratorMessages(pMeshes, listRows)) << "no messages from the meshes' badge";
    SaveStep("4-messages", GrabWindow());
    ASSERT_FALSE(listRows.isEmpty());
    EXPECT_TRUE(listRows.join("\n").contains("No mesh assigned to the assigned material"))
        << listRows.join("\n").toStdString();
    MessagesDialog()->hide();
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
