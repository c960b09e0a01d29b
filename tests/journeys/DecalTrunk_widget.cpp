// A user opens a model whose trunk carries a decal with File > Open: the decal lies on the trunk's surface and
// changes the view where it is drawn (the view differs from the one with the decal generator hidden), and
// selecting the decal generator in the generation editor shows the decal's tabs in the property pane.
#include "DecalTrunk.h"
#include "JourneyFixture.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/DecalNode/DecalNode.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

using DecalTrunkJourney = CJourneyTest;

namespace
{
QString WriteDecalModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/decal-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/decal.gvm").absoluteFilePath();
    std::string strError;
    EXPECT_TRUE(WriteDecalTrunkModelFile(strPath.toStdString(), strError)) << strError;
    return strPath;
}

CGenerator* FindDecalGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (dynamic_cast<const CDecalNode*>(pGenerator->m_pTemplateNode) != nullptr)
            return pGenerator;
    return nullptr;
}

int CountDifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int nCount = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            nCount += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return nCount;
}
} // namespace

TEST_F(DecalTrunkJourney, TheDecalLiesOnTheTrunkAndShowsItsTabs)
{
    const QString strModel = WriteDecalModel();
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage shown = GrabView();
    SaveStep("1-opened-view", shown);

    // The model behind the view: one decal of the built-in grid, placed and built, drawn with one skin.
    CGenerator* pDecals = FindDecalGenerator(ActiveModel());
    ASSERT_NE(pDecals, nullptr);
    ASSERT_EQ(pDecals->m_vecNodes.size(), 1u);
    auto* pDecal = dynamic_cast<CDecalNode*>(pDecals->m_vecNodes.front());
    ASSERT_NE(pDecal, nullptr);
    ASSERT_TRUE(pDecal->TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(pDecal->MainSkin().m_uiNumVertices, 81u);
    std::vector<CSkin*> vecSkins;
    pDecal->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins.size(), 1u);

    // Hidden, the decal leaves the view's skins and the picture changes where it was drawn.
    pDecals->SetHidden(true);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("2-decal-hidden-view", hidden);
    vecSkins.clear();
    pDecal->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_TRUE(vecSkins.empty());
    EXPECT_GT(CountDifferingPixels(shown, hidden), 0) << "the decal changed no pixel of the view";
    pDecals->SetHidden(false);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());

    // Clicking the decal box in the generation editor selects it; the pane shows the decal's tabs.
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    const std::optional<QPoint> ptBox = PointAtGenerator(pDecals, false);
    ASSERT_TRUE(ptBox.has_value()) << "the decal box was not found under the mouse";
    Click(pEditor->m_pwGL, *ptBox);
    Pause(300);
    EXPECT_TRUE(pDecals->IsSelected());
    auto* pPane = Main().findChild<CPropertyBar*>();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFilterBar->isVisible(); }, 5000));
    QStringList listTabs;
    for (QAbstractButton* pButton : pPane->m_pTabGroup->buttons())
        if (pButton->isVisible())
            listTabs << pButton->text().trimmed();
    EXPECT_EQ(listTabs, (QStringList{"All", "Gen", "Mesh", "Decal", "Material", "Animation", "LOD", "Post"}));
    SaveStep("3-decal-selected", GrabWindow());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
