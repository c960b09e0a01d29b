// A user opens a model with a Cage generator and a SubDiv generator under it, selects the SubDiv generator in the
// generation editor and finds its six tabs in the property pane; its message badge opens the tree window's
// "Messages" dialog, which says that the type is no longer supported.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ErrorDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QOpenGLWidget>
#include <QStringList>
#include <QTest>

using SubDivGeneratorJourney = CJourneyTest;

namespace
{
// A lone trunk on the root and beside it a Cage generator with a SubDiv generator of three nodes, written where
// the journey keeps its pictures.
QString WriteSubDivModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/subdiv-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/subdiv.gvm").absoluteFilePath();
    CTreeDocument document;
    CSampleTreeKit tree(SSampleTreeRecipe::Trunk(), document.GetModel());
    CTreeModel& model = document.GetModel();
    CGenerator* pCages = tree.AddChildGenerator("Cage", model.m_pRootNode->GetGenerator(), 1, 0);
    tree.AddChildGenerator("SubDiv", pCages, 2, 3);
    EXPECT_TRUE(tree.GetErrors().empty());
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}

CGenerator* FindSubDivGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (dynamic_cast<const CSubDivNode*>(pGenerator->m_pTemplateNode) != nullptr)
            return pGenerator;
    return nullptr;
}
} // namespace

TEST_F(SubDivGeneratorJourney, TheGeneratorShowsItsTabsAndSaysItIsNoLongerSupported)
{
    const QString strModel = WriteSubDivModel();
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    SaveStep("1-opened", GrabWindow());

    // The model behind it: three SubDiv nodes on the cage, each with a generated spine of the generator's length.
    CGenerator* pSubDivs = FindSubDivGenerator(ActiveModel());
    ASSERT_NE(pSubDivs, nullptr);
    ASSERT_EQ(pSubDivs->m_vecNodes.size(), 3u);
    for (CNode* pNode : pSubDivs->m_vecNodes)
    {
        const auto* pSubDiv = dynamic_cast<const CSubDivNode*>(pNode);
        ASSERT_NE(pSubDiv, nullptr);
        EXPECT_TRUE(pSubDiv->TestState(CNode::c_uiStateValidPosition));
        EXPECT_EQ(pSubDiv->m_vecRawSpine.size(), 50u);
        EXPECT_GT(pSubDiv->m_fLength, 0.0f);
    }

    // Pointing at the SubDiv box in the generation editor and clicking selects it; the pane shows its tabs.
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    const std::optional<QPoint> ptBox = PointAtGenerator(pSubDivs, false);
    ASSERT_TRUE(ptBox.has_value()) << "the SubDiv box was not found under the mouse";
    Click(pEditor->m_pwGL, *ptBox);
    Pause(300);
    EXPECT_TRUE(pSubDivs->IsSelected());
    auto* pPane = Main().findChild<CPropertyBar*>();
    ASSERT_NE(pPane, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFilterBar->isVisible(); }, 5000));
    QStringList listTabs;
    for (QAbstractButton* pButton : pPane->m_pTabGroup->buttons())
        if (pButton->isVisible())
            listTabs << pButton->text().trimmed();
    EXPECT_EQ(listTabs, (QStringList{"All", "Gen", "Spine", "Branch", "Cap", "Material", "Animation"}));
    const QImage selected = GrabWindow();
    SaveStep("2-subdiv-selected", selected);
    const QRect rectBar(pPane->m_pFilterBar->mapTo(&Main(), QPoint(0, 0)), pPane->m_pFilterBar->size());
    EXPECT_TRUE(selected.rect().contains(rectBar));
    EXPECT_GT(CountChangedPixels(selected.copy(rectBar), QImage(rectBar.size(), QImage::Format_RGB32)), 0);

    // Its message badge opens the window's messages, which list the type's one message.
    QStringList listRows;
    ASSERT_TRUE(OpenGeneratorMessages(pSubDivs, listRows)) << "no messages from the SubDiv badge";
    SaveStep("3-messages", GrabWindow());
    ASSERT_EQ(listRows.size(), 1) << listRows.join("\n").toStdString();
    EXPECT_TRUE(listRows.front().contains("No longer supported")) << listRows.front().toStdString();
    EXPECT_TRUE(listRows.front().contains("3")) << listRows.front().toStdString(); // reported by its three nodes
    MessagesDialog()->hide();
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
