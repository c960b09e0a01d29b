// A user opens a model whose trunk carries the older "Leaf" generator, selects that generator in the generation
// editor and finds its tabs, then presses "Placement:Edit leaf collision..." and lands on the root generator with
// the leaf-collision rows.
#include <GL/glew.h>

#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/StartNode/StartNode.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiProperty.h"
#include "shell/mainwindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QStringList>
#include <QTest>

using OlderLeavesJourney = CJourneyTest;

namespace
{
QString JourneyFolder()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/older-leaves";
    QDir().mkpath(strFolder);
    return strFolder;
}

CGenerator* FindLeafGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (dynamic_cast<const CLeafNode*>(pGenerator->m_pTemplateNode) != nullptr)
            return pGenerator;
    return nullptr;
}

// The bundled trunk with a "Leaf" generator of 20 leaves on it, computed and saved by the model-file writer.
QString WriteLeafModel()
{
    const QString strPath = QFileInfo(JourneyFolder() + "/older-leaves.gvm").absoluteFilePath();
    CTreeDocument document;
    CSampleTreeKit tree(SSampleTreeRecipe::Trunk(), document.GetModel());
    tree.AddChildGenerator("Leaf", tree.Trunk(), 2, 20);
    EXPECT_TRUE(tree.GetErrors().empty());
    tree.ComputeSynchronously();
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}

CStiProperty* Row(CPropertyBar& pane, const char* szPath)
{
    const auto it = pane.m_mapRows.find(szPath);
    return it != pane.m_mapRows.end() ? qobject_cast<CStiProperty*>(it->second) : nullptr;
}

QStringList TabLabels(CPropertyBar& pane)
{
    QStringList lstLabels;
    if (pane.m_pTabGroup == nullptr)
        return lstLabels;
    for (QAbstractButton* pButton : pane.m_pTabGroup->buttons())
        if (pane.m_pTabGroup->id(pButton) > 0)
            lstLabels << pButton->text();
    return lstLabels;
}
} // namespace

TEST_F(OlderLeavesJourney, TheLeafGeneratorShowsItsTabsAndItsCollisionButtonLeadsToTheRoot)
{
    const QString strModel = WriteLeafModel();
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    SaveStep("1-opened", GrabWindow());

    CTreeModel& model = ActiveModel();
    CGenerator* pLeaves = FindLeafGenerator(model);
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_EQ(pLeaves->m_vecNodes.size(), 20u);
    for (CNode* pNode : pLeaves->m_vecNodes)
        EXPECT_TRUE(pNode->IsValidPosition());

    // The generator's box in the generation editor, clicked: the pane shows its tabs.
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    const std::optional<QPoint> ptBox = PointAtGenerator(pLeaves, false);
    ASSERT_TRUE(ptBox.has_value()) << "the leaf generator's box was not found under the mouse";
    Click(pEditor->m_pwGL, *ptBox);
    ASSERT_TRUE(QTest::qWaitFor([pLeaves] { return pLeaves->IsSelected(); }, 10000));
    auto* pPane = Main().findChild<CPropertyBar*>();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return Row(*pPane, "Placement:Weld") != nullptr; }, 10000));
    Pause(200);
    SaveStep("2-leaf-generator-selected", GrabWindow());
    const QStringList lstTabs = TabLabels(*pPane);
    const QStringList lstExpected = {"Gen", "Placement", "Meshes", "Cards", "Lighting", "LOD", "Animation"};
    ASSERT_GE(lstTabs.size(), lstExpected.size()) << lstTabs.join(",").toStdString();
    EXPECT_EQ(lstTabs.mid(0, lstExpected.size()), lstExpected) << lstTabs.join(",").toStdString();

    // The collision button: the root generator becomes the selection and its collision rows show.
    ASSERT_NE(Row(*pPane, "Placement:Edit leaf collision..."), nullptr) << "no collision button row";
    // Its button is made once the row is scrolled into view.
    pPane->ShowProperty("Placement:Edit leaf collision...");
    QPushButton* pButton = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            CStiProperty* pRow = Row(*pPane, "Placement:Edit leaf collision...");
            pButton = pRow != nullptr ? qobject_cast<QPushButton*>(pRow->m_pWidget) : nullptr;
            return pButton != nullptr && pButton->isVisible();
        },
        10000))
        << "the collision button was not shown";
    Pause(200);
    SaveStep("3-collision-button", GrabWindow());
    QTest::mouseClick(pButton, Qt::LeftButton);
    CGenerator* pRoot = model.m_pRootNode != nullptr ? model.m_pRootNode->m_pGenerator : nullptr;
    ASSERT_NE(pRoot, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pRoot, pLeaves] { return pRoot->IsSelected() && !pLeaves->IsSelected(); }, 10000))
        << "the root generator was not selected";
    // The pane takes the filter at its next idle pass: the root generator's rows under "Leaf Collision". The root
    // keeps its leaf-collision settings out of the pane (its commands and dialogs change them), so no row passes.
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_strFilter == "Leaf Collision"; }, 10000))
        << "the pane's filter is '" << pPane->m_strFilter << "'";
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return Row(*pPane, "Placement:Weld") == nullptr; }, 10000));
    Pause(200);
    const QImage image = GrabWindow();
    SaveStep("4-root-with-collision-filter", image);
    EXPECT_TRUE(TabLabels(*pPane).contains("Collision")) << TabLabels(*pPane).join(",").toStdString();
    EXPECT_FALSE(TabLabels(*pPane).contains("Placement"));
    // The leaf generator's box is drawn unselected, the root's selected (yellow) in the generation editor.
    const QImage editor = pEditor->m_pwGL->grabFramebuffer();
    SaveStep("5-generation-editor", editor);
    const auto yellowNear = [&](const QPoint& pt) {
        int nYellow = 0;
        for (int dy = -25; dy <= 25; ++dy)
            for (int dx = -25; dx <= 25; ++dx)
            {
                const QPoint p = pt + QPoint(dx, dy);
                if (!editor.rect().contains(p))
                    continue;
                const QColor c = editor.pixelColor(p);
                nYellow += c.red() > 200 && c.green() > 200 && c.blue() < 80 ? 1 : 0;
            }
        return nYellow;
    };
    const std::optional<QPoint> ptRoot = PointAtGenerator(pRoot, false);
    ASSERT_TRUE(ptRoot.has_value());
    const qreal fRatio = pEditor->m_pwGL->devicePixelRatioF();
    EXPECT_GT(yellowNear((*ptRoot * fRatio)), 20);
    EXPECT_EQ(yellowNear((*ptBox * fRatio)), 0);
}
