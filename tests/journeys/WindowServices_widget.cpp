// What the window answers the model while the user works, seen through the real main window: Randomize over a
// hand-edited node asks before the edit is lost (No keeps it, "Always Yes" drops it and stops asking); the
// autosave writes a backup beside the tree without the spine's embedded geometry, and leaves the tree's file and
// its modified mark alone; a typed value in the property pane counts as a text entry, the view does not; the
// property pane's delayed redraw comes once however often it is asked for meanwhile.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaXMLInterface.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/MessageBoxFlags.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <pugixml.hpp>

using WindowServicesJourney = CJourneyTest;

namespace
{
int NodesWithEdits(const CTreeModel& model)
{
    int nCount = 0;
    for (const CGenerator* pGenerator : model.m_vecGenerators)
        for (const CNode* pNode : pGenerator->m_vecNodes)
            nCount += pNode->m_aEdits.empty() ? 0 : 1;
    return nCount;
}

// The visible button of the main window with the text.
QPushButton* VisibleButton(MainWindow& window, const QString& strText)
{
    for (QPushButton* pButton : window.findChildren<QPushButton*>())
        if (pButton->isVisible() && pButton->text() == strText)
            return pButton;
    return nullptr;
}

// Whether the model file's spine nodes carry their geometry ("LODs").
int SpineGeometryElements(const QString& strPath)
{
    OxaMasterXMLInterface xml;
    if (!xml.LoadFile(strPath.toStdString()))
        return -1;
    return static_cast<int>(xml.GetCurrentElement().select_nodes("//LODs").size());
}

} // namespace

TEST_F(WindowServicesJourney, RandomizeAsksBeforeAHandEditIsLost)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    CGenerator* pBranches = FindGeneratorByName(model, "Branches");
    ASSERT_NE(pBranches, nullptr);
    ASSERT_FALSE(pBranches->m_vecNodes.empty());
    // One branch moved by hand.
    pBranches->m_vecNodes.front()->m_aEdits.push_back(SNodeEdit{});
    ASSERT_EQ(NodesWithEdits(model), 1);

    // The user answers No: the edit stays, nothing is randomised.
    int nAnswer = MessageBoxFlags::c_nNo;
    std::vector<QString> vecQuestions;
    MainWindow::SetMessageBoxHook([&](int, const QString& strText, int nButtons, int) {
        vecQuestions.push_back(strText);
        EXPECT_EQ(nButtons, MessageBoxFlags::c_nYes | MessageBoxFlags::c_nYesToAll | MessageBoxFlags::c_nNo);
        return nAnswer;
    });
    QPushButton* pRandomize = VisibleButton(Main(), "Randomize");
    ASSERT_NE(pRandomize, nullptr);
    const size_t nStepsBefore = pWindow->GetUndoStack().size();
    Click(pRandomize, pRandomize->rect().center());
    ASSERT_EQ(vecQuestions.size(), 1u);
    EXPECT_EQ(vecQuestions.front().toStdString(),
              "This action will result in the loss of 1 node/freehand edit\nand cannot be "
              "undone.\n\nContinue?");
    EXPECT_EQ(NodesWithEdits(model), 1);
    EXPECT_EQ(pWindow->GetUndoStack().size(), nStepsBefore);
    SaveStep("1-answered-no", GrabWindow());

    // "Always Yes": the tree is randomised, the edit is gone, and the question is not asked again.
    nAnswer = MessageBoxFlags::c_nYesToAll;
    Click(pRandomize, pRandomize->rect().center());
    ASSERT_EQ(vecQuestions.size(), 2u);
    ASSERT_TRUE(WaitUntilSettled());
    EXPECT_EQ(NodesWithEdits(model), 0);
    EXPECT_FALSE(Main().GetWarnAboutNodeEditLosses());
    SaveStep("2-always-yes", GrabWindow());
    pBranches = FindGeneratorByName(model, "Branches");
    ASSERT_NE(pBranches, nullptr);
    ASSERT_FALSE(pBranches->m_vecNodes.empty());
    pBranches->m_vecNodes.front()->m_aEdits.push_back(SNodeEdit{});
    Click(pRandomize, pRandomize->rect().center());
    EXPECT_EQ(vecQuestions.size(), 2u) << "asked again after Always Yes";
    EXPECT_TRUE(Main().ConfirmNodeEditLoss(4));
}

TEST_F(WindowServicesJourney, TheQuestionNamesHowManyEditsAreLost)
{
    std::vector<QString> vecQuestions;
    MainWindow::SetMessageBoxHook([&](int, const QString& strText, int, int) {
        vecQuestions.push_back(strText);
        return MessageBoxFlags::c_nYes;
    });
    EXPECT_TRUE(Main().ConfirmNodeEditLoss(3));
    ASSERT_EQ(vecQuestions.size(), 1u);
    EXPECT_EQ(vecQuestions.front().toStdString(),
              "This action will result in the loss of 3 node/freehand edits\nand cannot be "
              "undone.\n\nContinue?");
    EXPECT_TRUE(Main().GetWarnAboutNodeEditLosses()) << "Yes keeps asking";
}

TEST_F(WindowServicesJourney, TheAutosaveWritesABackupWithoutTheSpinesGeometry)
{
    // A spine tree saved with its geometry embedded, opened in the window.
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/window-services-autosave";
    QDir(strFolder).removeRecursively();
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/spine.gvm").absoluteFilePath();
    {
        CTreeDocument document;
        CSampleTreeKit tree(SSampleTreeRecipe::Spine(), document.GetModel());
        tree.SetTrunk("Spine:Length", 12.0f);
        ASSERT_TRUE(tree.GetErrors().empty());
        ASSERT_TRUE(document.SaveModelFile(strModel.toStdString()));
    }
    CTreeWindow* pWindow = OpenModelFile(strModel);
    ASSERT_NE(pWindow, nullptr);
    // File > Save of the computed tree embeds the spine's geometry.
    Main().actionSave->trigger();
    ASSERT_FALSE(pWindow->IsModified());
    ASSERT_GT(SpineGeometryElements(strModel), 0) << "a normal save embeds the spine's geometry";
    const QByteArray savedBytes = [&] {
        QFile file(strModel);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // Unsaved changes; the autosave timer runs out.
    pWindow->SetModified(true);
    const QString strBackup = MainWindow::AutosaveBackupPath(strModel.toStdString());
    EXPECT_EQ(QFileInfo(strBackup).fileName(), "~spine.gvb");
    ASSERT_NE(Main().GetAutosaveTimer(), nullptr);
    Main().GetAutosaveTimer()->start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(strBackup); }, 10000)) << "no backup written";
    EXPECT_FALSE(Main().IsAutoSaving());
    EXPECT_TRUE(Main().GetAutosaveTimer()->isActive()) << "the timer keeps its rhythm";

    // The backup holds the tree without the spine's embedded geometry; the tree's own file and state stay.
    EXPECT_EQ(SpineGeometryElements(strBackup), 0);
    EXPECT_TRUE(pWindow->IsModified());
    EXPECT_EQ(QString::fromStdString(pWindow->GetFilePath()), strModel);
    QFile model(strModel);
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    EXPECT_EQ(model.readAll(), savedBytes);
    CTreeDocument reopened;
    EXPECT_TRUE(reopened.OpenModelFile(strBackup.toStdString(), true)) << "the backup opens as a model";
}

TEST_F(WindowServicesJourney, ATypedValueIsATextEntryAndTheDelayedRedrawComesOnce)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CGenerator* pBranches = FindGeneratorByName(ActiveModel(), "Branches");
    ASSERT_NE(pBranches, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pBranches));
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    QAbstractSpinBox* pSpin = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QAbstractSpinBox* pBox : pPane->findChildren<QAbstractSpinBox*>())
                if (pBox->isVisible() && pBox->isEnabled())
                    pSpin = pBox;
            return pSpin != nullptr;
        },
        5000));
    ASSERT_TRUE(WaitUntilSettled());
    Click(pSpin, pSpin->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pSpin->hasFocus(); }, 2000));
    EXPECT_TRUE(Main().IsTextEntryFocused());

    // Asked twice within its delay, the pane redraws once, at the first request's time, and the rows stay: the
    // value being typed keeps its field and the focus.
    QWidget* pRows = pPane->m_pToolbox->viewport();
    CPaintCounter counter;
    pRows->installEventFilter(&counter);
    Main().SchedulePropertyBarRedraw(200.4f);
    QTest::qWait(100);
    Main().SchedulePropertyBarRedraw(200.0f);
    QTimer* pRedraw = nullptr;
    for (QTimer* pTimer : Main().findChildren<QTimer*>())
        if (pTimer->isActive() && pTimer->interval() == 200)
            pRedraw = pTimer;
    ASSERT_NE(pRedraw, nullptr) << "no 200 ms redraw timer";
    EXPECT_LT(pRedraw->remainingTime(), 150) << "the second request restarted the delay";
    const int nPaintsBefore = counter.m_nPaints;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pRedraw->isActive(); }, 2000)) << "the redraw never came";
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.m_nPaints > nPaintsBefore; }, 2000)) << "the pane was not redrawn";
    pRows->removeEventFilter(&counter);
    EXPECT_TRUE(pSpin->hasFocus()) << "the redraw rebuilt the rows under the user's typing";
    EXPECT_TRUE(Main().IsTextEntryFocused());

    Click(View(), View()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pSpin->hasFocus(); }, 2000));
    EXPECT_FALSE(Main().IsTextEntryFocused());
}

TEST_F(WindowServicesJourney, NoTabClosesWhileTheRuleScriptsQuestionIsOpen)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    QMdiArea* pArea = Main().GetMdiArea();
    const qsizetype nTabs = pArea->subWindowList().size();
    qsizetype nTabsWhileAsked = -1;
    // While the question is open the user (or a timer) asks to close the tab and the window.
    MainWindow::SetMessageBoxHook([&](int, const QString&, int, int) {
        Main().actionClose->trigger();
        Main().close();
        nTabsWhileAsked = pArea->subWindowList().size();
        return MessageBoxFlags::c_nYes;
    });
    EXPECT_TRUE(Main().AskStopRuleScript());
    EXPECT_EQ(nTabsWhileAsked, nTabs);
    EXPECT_TRUE(Main().isVisible());
    MainWindow::SetMessageBoxHook([](int, const QString&, int, int nDefault) { return nDefault; });
    Main().actionClose->trigger();
    EXPECT_EQ(pArea->subWindowList().size(), nTabs - 1) << "the tab closes once the question is answered";
}
