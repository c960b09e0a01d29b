// A user works with the main window's commands on the bundled sample tree: an edit in the pane is undone and
// redone from the Edit menu; an edited tree shows its mark, asks before its tab closes and is saved; the export
// dialog opens from File > Export mesh... and writes the OBJ file the command line writes; "Add" in the
// Generation dock adds a generator below the selection; the start page lists the bundled samples and opens one.
#include "AssimpRunner.h"
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "UsdaFileView.h"
#include "export_dialog/AtlasPreview.h"
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportOptionTable.h"
#include "generation_editor/GenerationEditorDockWidget.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiSimpleRows.h"
#include "property_pane/StiSpline.h"
#include "shell/LaunchDialog.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MenuButton.h"
#include "widgets/MessageBoxFlags.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>


namespace
{
bool IsLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}

QByteArray FileHash(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Answers modal windows while a command runs: every few milliseconds the handler is given the active modal
// window; it answers true when it dealt with it.
class CModalAnswerer
{
    public:
        explicit CModalAnswerer(std::function<bool(QWidget*)> fnHandler) : m_fnHandler(std::move(fnHandler))
        {
            m_timer.setInterval(50);
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                if (QWidget* pModal = QApplication::activeModalWidget(); pModal != nullptr && pModal->isVisible())
                    m_fnHandler(pModal);
            });
            m_timer.start();
        }

    private:
        std::function<bool(QWidget*)> m_fnHandler;
        QTimer m_timer;
};
} // namespace

class CWindowCommandsJourney : public CJourneyTest
{
    protected:
        // The "Frequency" row of the selected branch generator: its field, scrolled into view; null without it.
        CDoubleSpinBox* FrequencyField()
        {
            CPropertyBar* pPane = PropertyPane();
            QWidget* pControl = nullptr;
            auto field = [&]() -> QWidget* {
                auto* pRow = qobject_cast<CStiSpline*>(FindRow(*pPane, "Frequency", "Classic"));
                return pRow != nullptr ? pRow->m_pWidget : nullptr;
            };
            if (pPane == nullptr || !QTest::qWaitFor([&] { return field() != nullptr; }, 10000) ||
                !ScrollToControl(*pPane, pControl, field))
                return nullptr;
            return qobject_cast<CDoubleSpinBox*>(pControl);
        }
        // The value of the branch generator's "Frequency" as the model holds it.
        static float Frequency(CGenerator& generator)
        {
            OxaProperty* pProperty = generator.FindPropertyByDisplayName("Generation:Classic:Frequency");
            return pProperty != nullptr ? static_cast<CSplineProperty*>(pProperty)->m_fValue : -1.0f;
        }
        // Selects the branch generator, types the value into its "Frequency" field and waits for the tree.
        bool TypeFrequency(CGenerator& branches, int nValue)
        {
            if (!SelectGeneratorInEditor(&branches))
                return false;
            CDoubleSpinBox* pField = FrequencyField();
            if (pField == nullptr)
                return false;
            const int32_t nFinishes = ActiveModel().m_nFinishCount;
            pField->setFocus();
            QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(pField, QString::number(nValue));
            QTest::keyClick(pField, Qt::Key_Return);
            return QTest::qWaitFor([&] { return ActiveModel().m_nFinishCount > nFinishes; }, 60000) &&
                   WaitUntilSettled();
        }
        // Triggers the action and waits until the tree computed again and was drawn.
        bool TriggerAndSettle(QAction* pAction)
        {
            const int32_t nFinishes = ActiveModel().m_nFinishCount;
            pAction->trigger();
            return QTest::qWaitFor([&] { return ActiveModel().m_nFinishCount > nFinishes; }, 60000) &&
                   WaitUntilSettled();
        }
        // The drawn counts of the overlay's model panel, all geometry kinds together.
        long DrawnCount()
        {
            long nCount = 0;
            for (int32_t nKind : ActiveModel().m_sStatistics[0].m_anKindCounts)
                nCount += nKind;
            return nCount;
        }
        // The sample tree copied into the folder and opened from there.
        CTreeWindow* OpenSampleCopy(const QTemporaryDir& folder, QString& strPath)
        {
            strPath = folder.filePath("sample_tree.gvm");
            const QString strSample = QCoreApplication::applicationDirPath() + "/../samples/sample_tree.gvm";
            if (!QFile::copy(strSample, strPath))
                return nullptr;
            return OpenModelFile(strPath);
        }
};

TEST_F(CWindowCommandsJourney, UndoAndRedoRestoreAnEditInThePane)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    auto* pBranches = const_cast<CGenerator*>(FindNamedGenerator(ActiveModel(), "Branches"));
    ASSERT_NE(pBranches, nullptr);
    EXPECT_EQ(Main().actionUndo->text(), QStringLiteral("Nothing to undo"));
    ASSERT_TRUE(SelectGeneratorInEditor(pBranches));
    ASSERT_NE(FrequencyField(), nullptr);
    const float fBefore = Frequency(*pBranches);
    const QImage before = GrabView();
    SaveStep("1-selected", before);

    const int nNew = fBefore > 4.0f ? 3 : 8;
    ASSERT_TRUE(TypeFrequency(*pBranches, nNew));
    EXPECT_FLOAT_EQ(Frequency(*pBranches), static_cast<float>(nNew));
    const QImage edited = GrabView();
    SaveStep("2-edited", edited);
    ASSERT_GT(CountChangedPixels(before, edited), 500);
    // The tree's leaves tell the pictures apart (the overlay's figures and the grid's lines change on their own).
    const int nLeavesBefore = CountPixelsWhere(before, IsLeafGreen);
    const int nLeavesEdited = CountPixelsWhere(edited, IsLeafGreen);
    ASSERT_GT(std::abs(nLeavesEdited - nLeavesBefore), nLeavesBefore / 5);
    // The Edit menu names the step; the tab carries the modified mark.
    EXPECT_EQ(Main().actionUndo->text(), QStringLiteral("Undo property change"));
    EXPECT_EQ(Main().actionRedo->text(), QStringLiteral("Nothing to redo"));
    ASSERT_NE(Main().GetMdiArea()->currentSubWindow(), nullptr);
    EXPECT_TRUE(Main().GetMdiArea()->currentSubWindow()->isWindowModified());

    // The keyboard is still in the field: it leaves Ctrl+Z to the Edit menu (the window system's shortcut
    // dispatch is not used here, as the shared test display may give the activation to another window).
    CDoubleSpinBox* pTyped = FrequencyField();
    ASSERT_NE(pTyped, nullptr);
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(pTyped, &override);
    EXPECT_FALSE(override.isAccepted()) << "the field keeps Ctrl+Z for itself";
    EXPECT_EQ(Main().actionUndo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    // Edit > Undo: the value and the picture are back.
    ASSERT_TRUE(TriggerAndSettle(Main().actionUndo));
    EXPECT_FLOAT_EQ(Frequency(*pBranches), fBefore);
    const QImage undone = GrabView();
    SaveStep("3-undone", undone);
    EXPECT_NEAR(CountPixelsWhere(undone, IsLeafGreen), nLeavesBefore, nLeavesBefore / 20 + 20);
    EXPECT_EQ(Main().actionUndo->text(), QStringLiteral("Nothing to undo"));
    EXPECT_EQ(Main().actionRedo->text(), QStringLiteral("Redo property change"));
    // The pane shows the restored value in the row.
    CDoubleSpinBox* pField = FrequencyField();
    ASSERT_NE(pField, nullptr);
    EXPECT_NEAR(pField->value(), fBefore, 1e-3);

    // Edit > Redo: the edit again.
    ASSERT_TRUE(TriggerAndSettle(Main().actionRedo));
    EXPECT_FLOAT_EQ(Frequency(*pBranches), static_cast<float>(nNew));
    const QImage redone = GrabView();
    SaveStep("4-redone", redone);
    EXPECT_NEAR(CountPixelsWhere(redone, IsLeafGreen), nLeavesEdited, nLeavesEdited / 20 + 20);
    EXPECT_EQ(Main().actionUndo->text(), QStringLiteral("Undo property change"));

    // Undo past the first step does nothing and says so.
    ASSERT_TRUE(TriggerAndSettle(Main().actionUndo));
    const int32_t nFinishes = ActiveModel().m_nFinishCount;
    Main().actionUndo->trigger();
    Pause(200);
    EXPECT_EQ(ActiveModel().m_nFinishCount, nFinishes);
    EXPECT_FLOAT_EQ(Frequency(*pBranches), fBefore);
    EXPECT_EQ(Main().actionUndo->text(), QStringLiteral("Nothing to undo"));
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(CWindowCommandsJourney, AnEditedTreeAsksBeforeItsTabClosesAndIsSaved)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString strPath;
    ASSERT_NE(OpenSampleCopy(folder, strPath), nullptr);
    const QByteArray hashSaved = FileHash(strPath);
    QMdiArea* pArea = Main().GetMdiArea();
    EXPECT_FALSE(pArea->currentSubWindow()->isWindowModified());
    EXPECT_EQ(pArea->currentSubWindow()->windowTitle(), QStringLiteral("sample_tree.gvm[*]"));

    // The question's answer, chosen per step; the texts are kept.
    int nAnswer = MessageBoxFlags::c_nCancel;
    MainWindow::SetMessageBoxHook([&](int, const QString& strText, int, int) {
        m_vecBoxTexts.push_back(strText);
        return nAnswer;
    });
    auto* pBranches = const_cast<CGenerator*>(FindNamedGenerator(ActiveModel(), "Branches"));
    ASSERT_NE(pBranches, nullptr);
    const float fBefore = Frequency(*pBranches);
    ASSERT_TRUE(TypeFrequency(*pBranches, fBefore > 4.0f ? 3 : 8));
    EXPECT_TRUE(pArea->currentSubWindow()->isWindowModified());
    SaveStep("1-edited-window", GrabWindow());

    // File > Close: the question; Cancel keeps the tab and its change.
    Main().actionClose->trigger();
    ASSERT_EQ(m_vecBoxTexts.size(), 1u);
    EXPECT_TRUE(m_vecBoxTexts.back().startsWith(QStringLiteral("The tree [sample_tree.gvm] has been modified.")))
        << m_vecBoxTexts.back().toStdString();
    EXPECT_EQ(pArea->subWindowList().size(), 1);
    EXPECT_NE(Frequency(*pBranches), fBefore);

    // Don't save (No): the tab closes, the file is as it was.
    nAnswer = MessageBoxFlags::c_nNo;
    Main().actionClose->trigger();
    EXPECT_EQ(m_vecBoxTexts.size(), 2u);
    EXPECT_TRUE(pArea->subWindowList().isEmpty());
    EXPECT_EQ(FileHash(strPath), hashSaved);
    SaveStep("2-closed-window", GrabWindow());

    // Opened again, edited, saved with File > Save: the file changes and the mark goes.
    ASSERT_NE(OpenModelFile(strPath), nullptr);
    pBranches = const_cast<CGenerator*>(FindNamedGenerator(ActiveModel(), "Branches"));
    ASSERT_NE(pBranches, nullptr);
    EXPECT_FLOAT_EQ(Frequency(*pBranches), fBefore);
    ASSERT_TRUE(TypeFrequency(*pBranches, fBefore > 4.0f ? 3 : 8));
    ASSERT_TRUE(pArea->currentSubWindow()->isWindowModified());
    Main().actionSave->trigger();
    EXPECT_FALSE(pArea->currentSubWindow()->isWindowModified());
    EXPECT_FALSE(ActiveTreeWindow()->IsModified());
    EXPECT_NE(FileHash(strPath), hashSaved);
    SaveStep("3-saved-window", GrabWindow());

    // A saved tree closes without a question.
    Main().actionClose->trigger();
    EXPECT_EQ(m_vecBoxTexts.size(), 2u);
    EXPECT_TRUE(pArea->subWindowList().isEmpty());
}

TEST_F(CWindowCommandsJourney, QuittingWithAnUnsavedChangeAsksFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString strPath;
    ASSERT_NE(OpenSampleCopy(folder, strPath), nullptr);
    auto* pBranches = const_cast<CGenerator*>(FindNamedGenerator(ActiveModel(), "Branches"));
    ASSERT_NE(pBranches, nullptr);
    ASSERT_TRUE(TypeFrequency(*pBranches, Frequency(*pBranches) > 4.0f ? 3 : 8));
    // File > Exit, answered Cancel (the box's default): the window stays with its tree.
    Main().actionExit->trigger();
    ASSERT_EQ(m_vecBoxTexts.size(), 1u);
    EXPECT_TRUE(m_vecBoxTexts.front().contains(QStringLiteral("has been modified")));
    EXPECT_TRUE(Main().isVisible());
    EXPECT_EQ(Main().GetMdiArea()->subWindowList().size(), 1);
    SaveStep("1-still-open", GrabWindow());
}

TEST_F(CWindowCommandsJourney, ExportMeshWritesTheObjFileTheCommandLineWrites)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strTarget = folder.filePath("exported_tree.obj");

    // File > Export mesh...: the dialog over the tree; the user keeps the OBJ choice and presses "Export", and
    // answers the file question with the target; the summary is looked at and closed.
    bool bDialogSeen = false;
    bool bSummarySeen = false;
    QString strFileType;
    CModalAnswerer answerer([&](QWidget* pModal) {
        if (auto* pDialog = qobject_cast<CCombinedExportDialog*>(pModal))
        {
            if (bDialogSeen)
                return false;
            bDialogSeen = true;
            SaveStep("1-export-dialog", pDialog->grab().toImage());
            EXPECT_GT(pDialog->width(), 200);
            const int nObj = pDialog->m_pFileType->findText(QStringLiteral("(*.obj)"), Qt::MatchEndsWith);
            EXPECT_GE(nObj, 0);
            pDialog->m_pFileType->setCurrentIndex(nObj);
            strFileType = pDialog->m_pFileType->currentText();
            ChooseFiles({strTarget});
            pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
            return true;
        }
        if (pModal->windowTitle() == QStringLiteral("Export Summary"))
        {
            bSummarySeen = true;
            SaveStep("2-summary", pModal->grab().toImage());
            qobject_cast<QDialog*>(pModal)->accept();
            return true;
        }
        return false;
    });
    Main().actionExport->trigger();
    ASSERT_TRUE(bDialogSeen) << "no export dialog";
    EXPECT_TRUE(strFileType.endsWith(QStringLiteral("(*.obj)"))) << strFileType.toStdString();
    ASSERT_TRUE(QFileInfo::exists(strTarget)) << "nothing written";
    EXPECT_GT(QFileInfo(strTarget).size(), 1000);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-after-export", GrabWindow());
    static_cast<void>(bSummarySeen); // shown when the options ask for it

    // The command line exports the same file with its defaults: the same vertices as assimp reads them.
    const QString strAssimp = FindAssimp();
    if (!strAssimp.isEmpty())
    {
        const QString strCommandLine = folder.filePath("command_line.obj");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASAN_OPTIONS", "detect_leaks=0:detect_odr_violation=0");
        environment.insert("HOME", folder.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", folder.filePath("home/config"));
        process.setProcessEnvironment(environment);
        process.start(GROVANITH_MODELER_PROGRAM,
                      {"-export", strCommandLine, QCoreApplication::applicationDirPath() + "/../samples/sample_tree.gvm"});
        ASSERT_TRUE(process.waitForFinished(180000));
        ASSERT_TRUE(QFileInfo::exists(strCommandLine)) << process.readAllStandardOutput().toStdString();
        const SAssimpReport window = ReadWithAssimp(strAssimp, strTarget);
        const SAssimpReport commandLine = ReadWithAssimp(strAssimp, strCommandLine);
        ASSERT_TRUE(window.bRan) << window.strText;
        ASSERT_TRUE(commandLine.bRan) << commandLine.strText;
        EXPECT_GT(window.nVertices, 1000);
        EXPECT_EQ(window.nVertices, commandLine.nVertices);
        EXPECT_EQ(window.nFaces, commandLine.nFaces);
    }

    // Cancel in the dialog writes nothing.
    const QString strCancelled = folder.filePath("cancelled.obj");
    bool bSecondSeen = false;
    CModalAnswerer canceller([&](QWidget* pModal) {
        auto* pDialog = qobject_cast<CCombinedExportDialog*>(pModal);
        if (pDialog == nullptr || bSecondSeen)
            return false;
        bSecondSeen = true;
        ChooseFiles({strCancelled});
        pDialog->m_pButtonBox->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    // The property pane's "Export..." button opens the same dialog.
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    QPushButton* pExportButton = nullptr;
    for (QPushButton* pButton : pPane->findChildren<QPushButton*>())
        if (pButton->text().contains(QStringLiteral("Export")))
            pExportButton = pButton;
    ASSERT_NE(pExportButton, nullptr);
    pExportButton->click();
    EXPECT_TRUE(bSecondSeen);
    ChooseFiles({});
    EXPECT_FALSE(QFileInfo::exists(strCancelled));
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(CWindowCommandsJourney, AddInTheGenerationDockAddsALeafMeshGeneratorBelowTheSelection)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    auto* pBranches = const_cast<CGenerator*>(FindNamedGenerator(model, "Branches"));
    ASSERT_NE(pBranches, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pBranches));
    GrabView();
    const long nDrawnBefore = DrawnCount();
    const size_t nGeneratorsBefore = model.m_vecGenerators.size();
    const QImage before = GrabView();

    // "Add": the template menu shows on the screen; the user chooses "Default generator" > "Leaf mesh".
    auto* pDock = Main().findChild<CGenerationEditorDockWidget*>();
    ASSERT_NE(pDock, nullptr);
    ASSERT_NE(pDock->m_pAddButton, nullptr);
    bool bMenuSeen = false;
    bool bOnScreen = false;
    QStringList listEntries;
    QTimer::singleShot(300, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr)
            return;
        bMenuSeen = pMenu->isVisible();
        const QRect rcScreen = pMenu->screen()->geometry();
        bOnScreen = rcScreen.contains(pMenu->geometry()) && pMenu->width() > 50 && pMenu->height() > 30;
        SaveStep("1-add-menu", pMenu->grab().toImage());
        QAction* pLeafMesh = nullptr;
        for (QAction* pAction : pMenu->actions())
        {
            listEntries << pAction->text();
            if (pAction->menu() != nullptr && pAction->text() == QStringLiteral("Default generator"))
                for (QAction* pDefault : pAction->menu()->actions())
                    if (pDefault->text() == QStringLiteral("Leaf mesh"))
                        pLeafMesh = pDefault;
        }
        pMenu->close();
        if (pLeafMesh != nullptr)
            pLeafMesh->trigger();
    });
    const int32_t nFinishes = model.m_nFinishCount;
    pDock->m_pAddButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bMenuSeen; }, 10000)) << "the Add menu did not show";
    EXPECT_TRUE(bOnScreen);
    EXPECT_TRUE(listEntries.contains(QStringLiteral("From file..."))) << listEntries.join('|').toStdString();

    // A leaf-mesh generator below the branch generator; the tree grows leaves.
    ASSERT_EQ(model.m_vecGenerators.size(), nGeneratorsBefore + 1);
    CGenerator* pAdded = model.m_vecGenerators.back();
    std::vector<CGenerator*> vecParents;
    model.GetParentGenerators(pAdded, vecParents);
    ASSERT_EQ(vecParents.size(), 1u);
    EXPECT_EQ(vecParents.front(), pBranches);
    EXPECT_EQ(pAdded->GetLevel(), pBranches->GetLevel() + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_nFinishCount > nFinishes; }, 60000));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage added = GrabView();
    SaveStep("2-leaf-mesh-added", added);
    EXPECT_GT(DrawnCount(), nDrawnBefore);
    EXPECT_GT(CountChangedPixels(before, added), 200);
    // The addition is one step of the Edit menu.
    EXPECT_TRUE(Main().actionUndo->text().startsWith(QStringLiteral("Undo "))) << Main().actionUndo->text().toStdString();
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(CWindowCommandsJourney, TheStartPageListsTheSamplesAndOpensOne)
{
    bool bListed = false;
    QStringList listSamples;
    QTimer::singleShot(300, [&] {
        auto* pDialog = qobject_cast<CLaunchDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        pDialog->m_pSamplesButton->click();
        QTest::qWait(50);
        for (int i = 0; i < pDialog->m_pSamplesList->count(); ++i)
            listSamples << pDialog->m_pSamplesList->item(i)->text();
        bListed = true;
        SaveStep("1-samples-page", pDialog->grab().toImage());
        const QList<QListWidgetItem*> listFound =
            pDialog->m_pSamplesList->findItems(QStringLiteral("sample_trunk.gvm"), Qt::MatchExactly);
        if (listFound.isEmpty())
        {
            pDialog->reject();
            return;
        }
        // The list holds more samples than it shows: the user scrolls to the row first.
        pDialog->m_pSamplesList->scrollToItem(listFound.front());
        QWidget* pViewport = pDialog->m_pSamplesList->viewport();
        const QPoint ptItem = pDialog->m_pSamplesList->visualItemRect(listFound.front()).center();
        QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, ptItem);
        QTest::mouseDClick(pViewport, Qt::LeftButton, Qt::NoModifier, ptItem);
    });
    Main().actionShow_recent_files->trigger();
    ASSERT_TRUE(bListed) << "no start page";
    for (const char* szSample : {"sample_tree.gvm", "sample_trunk.gvm", "sample_tree_force.gvm"})
        EXPECT_TRUE(listSamples.contains(QString::fromUtf8(szSample))) << szSample;
    ASSERT_EQ(Main().GetMdiArea()->subWindowList().size(), 1) << "the sample did not open";
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    EXPECT_TRUE(QString::fromStdString(ActiveTreeWindow()->GetFilePath()).endsWith(QStringLiteral("sample_trunk.gvm")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(View(), 30000));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage opened = GrabView();
    SaveStep("2-opened", opened);
    // The trunk's bark in the view.
    EXPECT_GT(CountPixelsWhere(opened,
                               [](QRgb c) { return qRed(c) > qGreen(c) && qGreen(c) >= qBlue(c) && qRed(c) > qBlue(c) + 20; }),
              100);
}

// The user chooses "Universal Scene Description" in the export dialog: the stage is written under the cleaned name
// with its material side file, its root prim holds one preview-surface material per exported material, and the
// tree still shows its bark in the view.
TEST_F(CWindowCommandsJourney, ExportDialogWritesAUsdStage)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    bool bDialogSeen = false;
    QString strFileType;
    CModalAnswerer answerer([&](QWidget* pModal) {
        if (auto* pDialog = qobject_cast<CCombinedExportDialog*>(pModal))
        {
            if (bDialogSeen)
                return false;
            bDialogSeen = true;
            const int nUsd = pDialog->m_pFileType->findText(QStringLiteral("(*.usd)"), Qt::MatchEndsWith);
            EXPECT_GE(nUsd, 0);
            pDialog->m_pFileType->setCurrentIndex(nUsd);
            strFileType = pDialog->m_pFileType->currentText();
            SaveStep("1-usd-chosen", pDialog->grab().toImage());
            ChooseFiles({folder.filePath("exported tree.usd")});
            pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
            return true;
        }
        if (pModal->windowTitle() == QStringLiteral("Export Summary"))
        {
            SaveStep("2-summary", pModal->grab().toImage());
            qobject_cast<QDialog*>(pModal)->accept();
            return true;
        }
        return false;
    });
    Main().actionExport->trigger();
    ASSERT_TRUE(bDialogSeen) << "no export dialog";
    EXPECT_EQ(strFileType, QStringLiteral("Universal Scene Description (*.usd)"));
    const QString strStage = folder.filePath("exported_tree.usd");
    ASSERT_TRUE(QFileInfo::exists(strStage)) << "nothing written";
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("exported_tree.gvmat")));
    CUsdaFileView view;
    ASSERT_TRUE(view.ReadFile(strStage.toStdString())) << view.GetError();
    ASSERT_EQ(view.RootPrims().size(), 1u);
    const SUsdaPrim* pMaterials = view.FindPrim("/" + view.RootPrims()[0]->strName + "/Materials");
    ASSERT_NE(pMaterials, nullptr);
    EXPECT_FALSE(pMaterials->vecChildren.empty());
    for (const auto& pMaterial : pMaterials->vecChildren)
        EXPECT_EQ(pMaterial->strTypeName, "Material") << pMaterial->strName;

    ASSERT_TRUE(WaitUntilSettled());
    const QImage after = GrabWindow();
    SaveStep("3-after-export", after);
    EXPECT_GT(CountPixelsWhere(after,
                               [](QRgb c) { return qRed(c) > qGreen(c) && qGreen(c) >= qBlue(c) && qRed(c) > qBlue(c) + 20; }),
              100);
}

TEST_F(CWindowCommandsJourney, ExportDialogCombinesAllOpenTrees)
{
    ASSERT_NE(OpenSample("sample_trunk.gvm"), nullptr);
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Games mode, the game OBJ, "Combine all open trees" ticked; the target names the files in turn.
    bool bDialogSeen = false;
    CModalAnswerer answerer([&](QWidget* pModal) {
        if (auto* pDialog = qobject_cast<CCombinedExportDialog*>(pModal))
        {
            if (bDialogSeen)
                return false;
            bDialogSeen = true;
            pDialog->m_pGame->click();
            const int nObj = pDialog->m_pFileType->findText(QStringLiteral("(*.obj)"), Qt::MatchEndsWith);
            EXPECT_GE(nObj, 0);
            pDialog->m_pFileType->setCurrentIndex(nObj);
            QWidget* pControl = nullptr;
            EXPECT_TRUE(ScrollToControl(*pDialog->m_pToolbox, pControl, [&]() -> QWidget* {
                auto* pRow = qobject_cast<CStiCheckbox*>(pDialog->FindOptionRow("Combine:Combine all open trees"));
                return pRow != nullptr ? pRow->GetFocusWidget() : nullptr;
            })) << "no \"Combine all open trees\" row";
            if (auto* pBox = qobject_cast<QAbstractButton*>(pControl))
                pBox->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return pDialog->GetOption(eOptCombinedExport)->GetClampedBool(); }));
            SaveStep("1-combine-ticked", pDialog->grab().toImage());
            // The atlas of both trees together: the preview lays out the trunk's bark and the tree's leaves.
            pDialog->m_pShowAtlas->click();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return pDialog->GetTreeGeometries().size() == 2 && !pDialog->m_pAtlasPreview->m_mapEntries.empty();
                },
                20000))
                << "no combined atlas laid out";
            QImage preview;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    pDialog->m_pAtlasPreview->update();
                    preview = pDialog->m_pAtlasPreview->grabFramebuffer();
                    return CountPixelsWhere(preview, IsLeafGreen) > 200;
                },
                10000))
                << "no leaf green in the atlas preview";
            SaveStep("1b-combined-atlas", preview);
            ChooseFiles({folder.filePath("forest.obj")});
            pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
            return true;
        }
        if (pModal->windowTitle() == QStringLiteral("Export Summary"))
        {
            SaveStep("2-summary", pModal->grab().toImage());
            qobject_cast<QDialog*>(pModal)->accept();
            return true;
        }
        return false;
    });
    Main().actionExport->trigger();
    ASSERT_TRUE(bDialogSeen) << "no export dialog";

    // The active tree (the sample tree) is written first under the target's name, the trunk under "_2".
    const QStringList listWritten = QDir(folder.path()).entryList({QStringLiteral("*.obj")}, QDir::Files);
    ASSERT_FALSE(listWritten.filter(QRegularExpression(QStringLiteral("^forest[^_]"))).isEmpty())
        << listWritten.join(' ').toStdString();
    ASSERT_FALSE(listWritten.filter(QRegularExpression(QStringLiteral("^forest_2"))).isEmpty())
        << listWritten.join(' ').toStdString();
    const QString strTrunk = folder.filePath(listWritten.filter(QRegularExpression(QStringLiteral("^forest_2"))).first());
    const QString strTree = folder.filePath(listWritten.filter(QRegularExpression(QStringLiteral("^forest[^_]"))).first());
    // The tree has leaves, the trunk has none: the tree's file is the larger.
    EXPECT_GT(QFileInfo(strTree).size(), QFileInfo(strTrunk).size());
    // Both trees' materials name the one atlas rendered for them, and it is there.
    const auto colourMaps = [&](const QString& strObj) {
        QStringList listMaps;
        QFile library(strObj.left(strObj.size() - 4) + QStringLiteral(".mtl"));
        if (library.open(QIODevice::ReadOnly))
            for (const QString& strLine : QString::fromUtf8(library.readAll()).split('\n'))
                if (strLine.startsWith(QStringLiteral("map_Kd ")))
                    listMaps << strLine.mid(7).trimmed();
        return listMaps;
    };
    const QStringList listTreeMaps = colourMaps(strTree);
    const QStringList listTrunkMaps = colourMaps(strTrunk);
    ASSERT_FALSE(listTrunkMaps.isEmpty()) << QDir(folder.path()).entryList().join(' ').toStdString();
    for (const QString& strMap : listTrunkMaps)
    {
        EXPECT_TRUE(listTreeMaps.contains(strMap)) << strMap.toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(strMap))) << strMap.toStdString();
    }
    const QString strAssimp = FindAssimp();
    if (!strAssimp.isEmpty())
    {
        const SAssimpReport trunk = ReadWithAssimp(strAssimp, strTrunk);
        ASSERT_TRUE(trunk.bRan) << trunk.strText;
        EXPECT_GT(trunk.nFaces, 10);
    }
    ASSERT_TRUE(WaitUntilSettled());
    const QImage after = GrabWindow();
    SaveStep("3-after-export", after);
    EXPECT_GT(CountPixelsWhere(after,
                               [](QRgb c) { return qRed(c) > qGreen(c) && qGreen(c) >= qBlue(c) && qRed(c) > qBlue(c) + 20; }),
              100);
}
