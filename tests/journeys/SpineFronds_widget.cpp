// A user opens a model whose spine generator carries fronds with File > Open: the tree computes in the window's
// model with frond strips on the spine, and the console reports no problem with them.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNode.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ConsoleView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

using SpineFrondsJourney = CJourneyTest;

namespace
{
// The model file of a lone spine generator with three fronds around its upper part, written where the journey
// keeps its pictures.
QString WriteSpineFrondModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/spine-fronds-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/spine_fronds.gvm").absoluteFilePath();
    CTreeDocument document;
    CSampleTreeKit tree(SSampleTreeRecipe::Spine(), document.GetModel());
    for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Spine:Length", 12.0f},
                                         {"Spine:Break chance", 0.0f},
                                         {"Bifurcation:Chance", 0.0f},
                                         {"Geometry Types:Frond", 1.0f},
                                         {"Frond:Start", 0.3f},
                                         {"Frond:End", 1.0f},
                                         {"Frond:Count", 3.0f},
                                         {"Segments:Frond shape", 6.0f}})
        tree.SetTrunk(szName, fValue);
    EXPECT_TRUE(tree.GetErrors().empty());
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}

std::vector<CSpineNode*> SpineNodes(CTreeModel& model)
{
    std::vector<CSpineNode*> vecSpines;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (auto* pSpine = dynamic_cast<CSpineNode*>(pNode))
                vecSpines.push_back(pSpine);
    return vecSpines;
}
} // namespace

TEST_F(SpineFrondsJourney, AModelWithSpineFrondsOpensComputed)
{
    const QString strModel = WriteSpineFrondModel();
    ASSERT_TRUE(QFileInfo::exists(strModel));

    // File > Open, the file chosen in the dialog.
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    const int nTabsBefore = int(Main().GetMdiArea()->subWindowList().size());
    Main().actionOpen->trigger();
    ASSERT_EQ(nTabsBefore + 1, int(Main().GetMdiArea()->subWindowList().size())) << "no tab opened";
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage view = GrabView();
    SaveStep("1-opened-view", view);
    SaveStep("1-opened-window", GrabWindow());
    ASSERT_FALSE(view.isNull());
    EXPECT_GT(view.width(), 200);

    // The spine computed in the window's model, its fronds on it: three copies of the strip around the spine.
    const std::vector<CSpineNode*> vecSpines = SpineNodes(ActiveModel());
    ASSERT_EQ(vecSpines.size(), 1u);
    const CSpineNode& spine = *vecSpines.front();
    ASSERT_FALSE(spine.m_vecLods.empty());
    const SSpinePart* pPart = spine.m_vecLods.front().m_apParts[0].get();
    ASSERT_NE(pPart, nullptr);
    ASSERT_NE(pPart->m_pFrondSkin, nullptr);
    EXPECT_EQ(pPart->m_nFrondCount, 3);
    EXPECT_GE(pPart->m_nFrondGuideCount, 2);
    EXPECT_GT(pPart->m_pFrondSkin->m_uiNumVertices, 0u);
    EXPECT_EQ(pPart->m_pFrondSkin->m_uiNumIndices, 3u * static_cast<uint32_t>(pPart->m_nFrondIndexCount));
    EXPECT_TRUE(spine.GetBoundingBox().IsValid());

    // The console shows none of the frond builder's problems.
    Pause(100);
    const QString strConsole = Main().GetConsoleView()->toPlainText();
    for (const char* szProblem : {"Frond guide vertices", "Invalid flip setting", "Actual vertices used",
                                  "Failed to map mesh to frond", "the frond would need", "frond's width or height"})
        EXPECT_FALSE(strConsole.contains(QString::fromUtf8(szProblem))) << szProblem << "\n"
                                                                        << strConsole.toStdString();
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
