// Starting the interactive main window: its ten docks around the tab area, the layout the next start restores,
// the reset of the stored preferences with Control, Shift and Alt held, the layout reset, the offer of a recovery
// file, and the autosave timer.
#include "MainWindowTestKit.h"
#include "TestArtifacts.h"
#include "oxacommon/OxaGlContext.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "shell/LaunchDialog.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MessageBoxFlags.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace
{
// One row gives a dock's expected state on a first start: the object name it is looked up by, its
// title, the object name of the widget inside it, its side of the window and whether it starts
// closed.
struct SDockCase
{
        const char* szDock;
        const char* szTitle;
        const char* szContent;
        Qt::DockWidgetArea eArea;
        bool bClosed;
};

// The rows stand in creation order. The list of toggle titles and the distance of nine between the
// first and the last toggle both rest on it, so a new dock needs its row at the same place here.
const SDockCase c_aDocks[] = {
    {"ConsoleDockWidget", "Output", "Console", Qt::RightDockWidgetArea, false},
    {"GenerationDockWidget", "Generation", "Generation", Qt::LeftDockWidgetArea, false},
    {"PropertiesDockWidget", "Properties", "Properties", Qt::LeftDockWidgetArea, false},
    {"MaterialDockWidget", "Materials", "Material", Qt::RightDockWidgetArea, false},
    {"MaterialSetDockWidget", "Material sets", "MaterialSet", Qt::RightDockWidgetArea, false},
    {"MeshDockWidget", "Meshes", "Mesh", Qt::RightDockWidgetArea, false},
    {"MaskDockWidget", "Masks", "Mask", Qt::RightDockWidgetArea, true},
    {"DisplacementDockWidget", "Displacements", "Displacement", Qt::RightDockWidgetArea, false},
    {"TimelineDockWidget", "Timeline", "Timeline", Qt::BottomDockWidgetArea, true},
    {"RulesDockWidget", "Rules", "Rules", Qt::RightDockWidgetArea, true},
};

// Visibility alone is not enough: a dock behind another tab can still count as visible while it
// lies outside the window, so its rectangle must also meet the window's. The geometry is taken as
// relative to the window, which does not hold for a floating dock.
bool IsShown(const QWidget& window, const QWidget* pDock)
{
    return pDock->isVisible() && window.rect().intersects(pDock->geometry());
}

// Closes the start page as soon as it runs (it is shown from inside the main window's construction).
void CloseStartPageWhenShown(QTimer& timer, bool& bSeen)
{
    // The page's modal loop holds up the constructor, so the test cannot act after Build(). A
    // timer still fires inside that loop and looks every 10 ms.
    timer.setInterval(10);
    // The lambda keeps references to the timer and the flag, so both must live as long as the
    // timer can fire. If no page appears, the timer keeps looking and the flag stays false.
    QObject::connect(&timer, &QTimer::timeout, [&timer, &bSeen]() {
        // With no modal widget, or one of another type, the cast gives null and the tick does
        // nothing.
        if (auto* pStartPage = qobject_cast<CLaunchDialog*>(QApplication::activeModalWidget()))
        {
            bSeen = true;
            timer.stop();
            // Rejecting ends the modal loop and lets the construction go on. The timer is stopped
            // first, so no later tick rejects anything again.
            pStartPage->reject();
        }
    });
    timer.start();
}
} // namespace

TEST_F(MainWindowShellTest, StartsWithTenDocksAroundTheTabArea)
{
    MainWindow& window = Build();
    // The window system may maximize the window some time after the request, so the test waits up
    // to two seconds, then a little longer for the docks to take their final places. The geometry
    // and pixel checks below need that.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return window.isMaximized(); }, 2000));
    QTest::qWait(50);

    // The ten toggle actions stand in the Window menu, in creation order, where the placeholder was.
    QStringList listToggles;
    const QList<QAction*> listWindowActions = window.menuWindow->actions();
    // The placeholder action must be gone, not merely hidden, once the toggles have taken its
    // place.
    EXPECT_EQ(window.findChild<QAction*>("dockbars"), nullptr);
    for (const SDockCase& c : c_aDocks)
    {
        ads::CDockWidget* pDock = Dock(c.szDock);
        ASSERT_NE(pDock, nullptr) << c.szDock;
        EXPECT_EQ(pDock->windowTitle(), c.szTitle) << c.szDock;
        ASSERT_NE(pDock->widget(), nullptr);
        EXPECT_EQ(pDock->widget()->objectName(), c.szContent) << c.szDock;
        EXPECT_EQ(window.dockWidgetArea(pDock), c.eArea) << c.szDock;
        EXPECT_EQ(pDock->isClosed(), c.bClosed) << c.szDock;
        EXPECT_TRUE(listWindowActions.contains(pDock->toggleViewAction())) << c.szDock;
        listToggles << pDock->toggleViewAction()->text();
    }
    EXPECT_EQ(listToggles, (QStringList{"Output", "Generation", "Properties", "Materials", "Material sets",
                                        "Meshes", "Masks", "Displacements", "Timeline", "Rules"}));
    // Ten entries in a row put the last one nine places after the first: if the console's toggle
    // is at index 4, the rules' toggle is at 13. A separator or a foreign action in between would
    // break this.
    const int nFirstToggle = listWindowActions.indexOf(Dock("ConsoleDockWidget")->toggleViewAction());
    EXPECT_EQ(listWindowActions.indexOf(Dock("RulesDockWidget")->toggleViewAction()), nFirstToggle + 9);
    EXPECT_EQ(listWindowActions.back(), window.m_pwMenuResetLayout);
    // The material pane is the current tab of its group; the others of the group are open behind it (the window
    // parks them outside itself).
    EXPECT_TRUE(IsShown(window, Dock("MaterialDockWidget")));
    EXPECT_FALSE(IsShown(window, Dock("MeshDockWidget")));
    // A closed dock would fail IsShown() as well. Being tabbed with the material pane is what
    // tells that the mesh pane is open behind it.
    EXPECT_TRUE(window.tabifiedDockWidgets(Dock("MaterialDockWidget")).contains(Dock("MeshDockWidget")));
    EXPECT_EQ(window.centralWidget(), static_cast<QWidget*>(window.GetMdiArea()));

    // Trimming drops the blank space around the text, so the banner can be checked as the very
    // first output and the ready message as the very last.
    const QString strConsole = ConsoleText().trimmed();
    EXPECT_TRUE(strConsole.endsWith("Ready.")) << strConsole.toStdString();
    EXPECT_TRUE(strConsole.startsWith("Grovanith Modeler 10.1.0")) << strConsole.toStdString();
    EXPECT_FALSE(strConsole.contains("Preferences reset."));

    const QImage image = window.grab().toImage();
    SaveTestArtifact(image);
    ASSERT_FALSE(image.isNull());
    const QWidget* pViewport = window.GetMdiArea()->viewport();
    // The grabbed image counts device pixels while widgets count logical ones. At a ratio of 2,
    // the point (400, 300) of the window is pixel (800, 600) of the image.
    const QPoint ptCentre = pViewport->mapTo(&window, pViewport->rect().center()) * image.devicePixelRatio();
    EXPECT_EQ(image.pixelColor(ptCentre), QColor("#292929"));
    // Collects the rectangles of the docks in view. Each must lie wholly inside the window and no
    // two may overlap; the inner loop starts at i + 1, so four docks give six pairs.
    std::vector<QRect> vecOpen;
    for (const SDockCase& c : c_aDocks)
        if (IsShown(window, Dock(c.szDock)))
            vecOpen.push_back(Dock(c.szDock)->geometry());
    EXPECT_EQ(vecOpen.size(), 4u); // console, generation, properties and the material tab
    for (size_t i = 0; i < vecOpen.size(); ++i)
    {
        EXPECT_TRUE(window.rect().contains(vecOpen[i])) << i;
        for (size_t j = i + 1; j < vecOpen.size(); ++j)
            EXPECT_FALSE(vecOpen[i].intersects(vecOpen[j])) << i << " " << j;
    }
}

TEST_F(MainWindowShellTest, TheNextStartRestoresSidesTabsFloatingAndClosedDocks)
{
    MainWindow& window = Build();
    // The mesh pane starts on the right, so finding it on the left later can only come from the
    // stored layout. The next steps likewise float, tab and close docks that start otherwise.
    window.addDockWidget(Qt::LeftDockWidgetArea, Dock("MeshDockWidget"));
    Dock("ConsoleDockWidget")->setFloating(true);
    window.tabifyDockWidget(Dock("PropertiesDockWidget"), Dock("DisplacementDockWidget"));
    Dock("GenerationDockWidget")->closeDockWidget();
    // Lets the pending layout events run, so that the close stores the finished arrangement.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(QSettings().contains("MainWindow/Docks"));
    EXPECT_TRUE(QSettings().contains("MainWindow/Geometry"));

    MainWindow& next = Build();
    EXPECT_EQ(next.dockWidgetArea(Dock("MeshDockWidget")), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(Dock("ConsoleDockWidget")->isFloating());
    EXPECT_TRUE(next.tabifiedDockWidgets(Dock("PropertiesDockWidget")).contains(Dock("DisplacementDockWidget")));
    EXPECT_TRUE(Dock("GenerationDockWidget")->isClosed());
    // Docks that were not touched come back in their default state too: materials open, timeline
    // closed.
    EXPECT_FALSE(Dock("MaterialDockWidget")->isClosed());
    EXPECT_TRUE(Dock("TimelineDockWidget")->isClosed());
}

TEST_F(MainWindowShellTest, ControlShiftAndAltHeldAtStartResetThePreferences)
{
    // A set of held keys and whether it must reset the preferences.
    struct SCase
    {
            Qt::KeyboardModifiers eHeld;
            bool bReset;
    };
    // Only all three keys together reset. Each of the other rows leaves out one key, so a check
    // that forgot one of them would fail in exactly one row.
    for (const SCase c : {SCase{Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, true},
                          {Qt::ControlModifier | Qt::ShiftModifier, false},
                          {Qt::ShiftModifier | Qt::AltModifier, false},
                          {Qt::ControlModifier | Qt::AltModifier, false}})
    {
        SCOPED_TRACE(static_cast<int>(c.eHeld));
        // A layout of an earlier run, and stored preferences and choices.
        MainWindow::SetModifierQuery(nullptr);
        QSettings().clear();
        // This keeps the start page away from the first window. A reset removes the choice, which
        // is why the page comes up in the first row only.
        QSettings().setValue("ShowNewOnStart", false);
        MainWindow& earlier = Build();
        earlier.addDockWidget(Qt::LeftDockWidgetArea, Dock("MeshDockWidget"));
        ASSERT_TRUE(earlier.close());
        // The close writes the preferences, so the earlier window is closed and gone before the
        // values below are stored. Otherwise it could overwrite them.
        m_pMain.reset();
        const QStringList listRecent{m_folder.FilePath("trees/a.gvm")};
        const QString strBackup = m_folder.FilePath("trees/~gone.gvb");
        {
            QSettings settings;
            settings.setValue("preferences/m_nSamples", 3);
            settings.setValue("recentFileList", listRecent);
            settings.setValue("LastBackupFile", strBackup);
            settings.setValue("OpenDialog/Recents", QStringList{"/x"});
        }

        // The query stands in for the keyboard. It refers to the loop's own c, so it is valid only
        // for this round and is taken out at the start of the next.
        MainWindow::SetModifierQuery([&c]() { return c.eHeld; });
        QTimer startPageCloser;
        bool bStartPageSeen = false;
        // The timer has to run before Build(), because the page is shown and must be closed while
        // the constructor is still working.
        CloseStartPageWhenShown(startPageCloser, bStartPageSeen);
        MainWindow& window = Build();
        QSettings settings;
        // A reset spares the recent files and the name of the last backup, but drops the other
        // stored choices, such as the folders an open dialog remembers.
        EXPECT_EQ(settings.value("recentFileList").toStringList(), listRecent);
        EXPECT_EQ(settings.value("LastBackupFile").toString(), strBackup);
        EXPECT_EQ(settings.contains("OpenDialog/Recents"), !c.bReset);
        // A software rasteriser (Xvfb's Mesa) draws without multisampling whatever is stored.
        EXPECT_EQ(window.GetSurfaceFormat().samples(), IsSoftwareGlRenderer() ? 0 : (c.bReset ? 4 : 8));
        // The preference is a step, not a sample count: the stored 3 means 8 samples, and the
        // default 2 that follows a reset means 4.
        EXPECT_EQ(window.GetSamplesPreference(), c.bReset ? 2 : 3);
        // The reset also drops the stored dock layout, so the mesh pane is back on its default
        // side.
        EXPECT_EQ(window.dockWidgetArea(Dock("MeshDockWidget")),
                  c.bReset ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea);
        // The start page is asked for again after a reset.
        EXPECT_EQ(bStartPageSeen, c.bReset);
        EXPECT_TRUE(window.isMaximized());
        const QString strConsole = ConsoleText();
        const qsizetype nBanner = strConsole.indexOf("Grovanith Modeler 10.1.0");
        const qsizetype nReset = strConsole.indexOf("Preferences reset.");
        const qsizetype nReady = strConsole.indexOf("Ready.");
        EXPECT_GE(nBanner, 0);
        if (c.bReset)
        {
            EXPECT_GT(nReset, nBanner) << strConsole.toStdString();
            // The tag has nine characters and one space follows it, so it starts ten places before
            // the message: with the message at 40, the tag fills 30 to 38 and the space is at 39.
            EXPECT_EQ(strConsole.mid(nReset - 10, 9), "[WARNING]");
            EXPECT_GT(nReady, nReset);
        }
        else
            EXPECT_EQ(nReset, -1);
        m_pMain.reset();
    }
}

TEST_F(MainWindowShellTest, AResetLayoutKeepsTheCloseFromStoringOne)
{
    // Both answers run through the same steps. Yes must remove the stored layout and No must leave
    // it.
    for (const int nAnswer : {MessageBoxFlags::c_nYes, MessageBoxFlags::c_nNo})
    {
        SCOPED_TRACE(nAnswer);
        QSettings().clear();
        QSettings().setValue("ShowNewOnStart", false);
        // The bytes are no real layout. They only show whether the entries are still there, and
        // the window must start in spite of them.
        QSettings().setValue("MainWindow/Docks", QByteArray("stale"));
        QSettings().setValue("MainWindow/State", QByteArray("stale"));
        MainWindow& window = Build();
        // Boxes shown during the construction are dropped, so the first recorded box is the
        // question about the reset.
        m_vecBoxes.clear();
        m_listAnswers = {nAnswer};
        window.m_pwMenuResetLayout->trigger();
        ASSERT_GE(m_vecBoxes.size(), 1u);
        EXPECT_EQ(m_vecBoxes[0].m_nKind, 1);
        EXPECT_EQ(m_vecBoxes[0].m_strText, "This will reset all docking bars to their original location. Are you "
                                           "sure you wish to continue?");
        EXPECT_EQ(m_vecBoxes[0].m_nButtons, MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo);
        EXPECT_EQ(m_vecBoxes[0].m_nDefault, MessageBoxFlags::c_nYes);
        const bool bReset = nAnswer == MessageBoxFlags::c_nYes;
        // Only Yes is followed by a second box, the note about the restart.
        ASSERT_EQ(m_vecBoxes.size(), bReset ? 2u : 1u);
        if (bReset)
        {
            EXPECT_EQ(m_vecBoxes[1].m_strText, "Restart the application for the changes to take effect.");
        }
        // After Yes the entries are gone at once, before the window is closed.
        EXPECT_EQ(QSettings().contains("MainWindow/State"), !bReset);
        EXPECT_EQ(QSettings().contains("MainWindow/Docks"), !bReset);

        ASSERT_TRUE(window.close());
        QSettings settings;
        // After Yes the close must not store the arrangement on screen, or the next start would
        // restore the very layout the user gave up. After No it stores it as usual.
        EXPECT_EQ(settings.contains("MainWindow/Geometry"), !bReset);
        EXPECT_EQ(settings.contains("MainWindow/Docks"), !bReset);
        EXPECT_EQ(settings.contains("MainWindow/Maximized"), !bReset);
        // The preferences are stored either way.
        EXPECT_TRUE(settings.contains("preferences/m_nSamples"));
        EXPECT_TRUE(settings.contains("preferences/m_eMeshLoadOtherLods"));
        m_pMain.reset();
    }
}

TEST_F(MainWindowShellTest, ARecoveryFileIsOfferedAndOnlyABackupIsDeleted)
{
    // Model files are written through a window's services.
    Build();
    const QString strBackup = SaveModel("~oak.gvb");
    const QString strNotes = m_folder.WriteFile("trees/notes.txt", "keep me\n");
    // The window that wrote the files goes first; each row below then starts a window of its own.
    m_pMain.reset();
    // One start with a stored recovery file: the answer given, whether the question appears,
    // whether the file is opened and whether it exists afterwards.
    struct SCase
    {
            QString strFile;
            int nAnswer;
            bool bAsked;
            bool bOpened;
            bool bKept;
    };
    // The order matters: the rows share one backup file, so the row that deletes it stands last.
    // The notes file outlives the same answer because it is not a backup, and a file that does not
    // exist raises no question, so its answer is not used.
    const SCase aCases[] = {
        {strBackup, MessageBoxFlags::c_nYes, true, true, true},
        {strBackup, MessageBoxFlags::c_nNo, true, false, true},
        {strBackup, 0, true, false, true}, // closed without a button
        {strNotes, MessageBoxFlags::c_nDiscard, true, false, true},
        {m_folder.FilePath("trees/~gone.gvb"), MessageBoxFlags::c_nYes, false, false, false},
        {strBackup, MessageBoxFlags::c_nDiscard, true, false, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.strFile.toStdString() + " " + std::to_string(c.nAnswer));
        // Stored anew for each row, so that no row depends on what the previous start left in the
        // settings.
        QSettings().setValue("LastBackupFile", c.strFile);
        m_vecBoxes.clear();
        m_listAnswers = {c.nAnswer};
        Build();
        // An assertion, because the checks below read the first recorded box.
        ASSERT_EQ(m_vecBoxes.size(), c.bAsked ? 1u : 0u);
        if (c.bAsked)
        {
            EXPECT_EQ(m_vecBoxes[0].m_nKind, 1);
            EXPECT_EQ(m_vecBoxes[0].m_strText,
                      "The Grovanith Modeler has detected the presence of the following recovery file:\n\n" +
                          c.strFile + "\n\nWould you like to load this file now?");
            EXPECT_EQ(m_vecBoxes[0].m_nButtons,
                      MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo | MessageBoxFlags::c_nDiscard);
            EXPECT_EQ(m_vecBoxes[0].m_nDefault, MessageBoxFlags::c_nYes);
        }
        ASSERT_EQ(SubWindows().size(), c.bOpened ? 1 : 0);
        if (c.bOpened)
        {
            // The opened tree keeps the path of the recovery file itself.
            EXPECT_EQ(TreeWindowOf(SubWindows().front())->GetFilePath(), c.strFile.toStdString());
        }
        EXPECT_EQ(QFileInfo::exists(c.strFile), c.bKept);
        m_pMain.reset();
    }
}

TEST_F(MainWindowShellTest, TheRealRecoveryQuestionNamesItsDeleteButton)
{
    Build();
    const QString strBackup = SaveModel("~elm.gvb");
    m_pMain.reset();
    QSettings().setValue("LastBackupFile", strBackup);
    // Without the hook the real dialog appears, so its button text can be read. The other recovery
    // test sees only the recorded request.
    MainWindow::SetMessageBoxHook(nullptr);
    QString strButton;
    QTimer answerer;
    // Prepared before Build(), because the question is modal and comes up inside the constructor.
    AnswerTheNextBox(answerer, [&](CMessageBox* pBox) {
        QPushButton* pDiscard = pBox->m_pButtonBox->button(QDialogButtonBox::Discard);
        ASSERT_NE(pDiscard, nullptr);
        strButton = pDiscard->text();
        // The click both answers the question and closes the box, which lets Build() return.
        pDiscard->click();
    });
    Build();
    EXPECT_EQ(strButton, "No (and delete the file)");
    EXPECT_FALSE(QFileInfo::exists(strBackup));
    EXPECT_TRUE(SubWindows().isEmpty());
}

TEST_F(MainWindowShellTest, TheAutosaveTimerRunsOnceForThePreferredInterval)
{
    // A stored choice and the timer it must lead to.
    struct SCase
    {
            bool bEnabled;
            double fMinutes; // negative: nothing stored
            int nInterval;   // 0: no timer runs
    };
    // Minutes become milliseconds: 0.5 * 60000 = 30000. With nothing stored, the default of five
    // minutes gives 300000. Autosave switched off, or an interval of zero, leaves no running
    // timer.
    for (const SCase c : {SCase{true, 0.5, 30000}, {true, -1.0, 300000}, {false, 0.5, 0}, {true, 0.0, 0}})
    {
        SCOPED_TRACE(std::to_string(c.bEnabled) + " " + std::to_string(c.fMinutes));
        QSettings().setValue("preferences/m_bEnableAutosave", c.bEnabled);
        // Removing the key matters, since the first row's 0.5 would otherwise still be stored when
        // the second row looks for the default.
        if (c.fMinutes >= 0.0)
            QSettings().setValue("preferences/m_fAutosaveInterval", c.fMinutes);
        else
            QSettings().remove("preferences/m_fAutosaveInterval");
        MainWindow& window = Build();
        QTimer* pTimer = window.GetAutosaveTimer();
        if (c.nInterval == 0)
        {
            // Either no timer at all or one that stands still is accepted.
            EXPECT_TRUE(pTimer == nullptr || !pTimer->isActive());
            continue;
        }
        ASSERT_NE(pTimer, nullptr);
        EXPECT_TRUE(pTimer->isActive());
        // A single-shot timer stops once it has fired, so regular saving depends on its being
        // started again after each autosave.
        EXPECT_TRUE(pTimer->isSingleShot());
        EXPECT_EQ(pTimer->interval(), c.nInterval);
        // An autosave keeps the rhythm.
        window.SlotAutoSave();
        EXPECT_TRUE(pTimer->isActive());
        EXPECT_EQ(pTimer->interval(), c.nInterval);
    }
}

TEST_F(MainWindowShellTest, StoredPreferencesAreReadAndWrittenBackAtTheClose)
{
    {
        QSettings settings;
        settings.setValue("preferences/m_fSizeIndicator", 2.5);
        settings.setValue("preferences/m_nShadowSamples", 3);
        settings.setValue("preferences/m_bUseSliders", false);
        settings.setValue("preferences/m_bUseGroupStacking", true);
        settings.setValue("preferences/m_bReversePanning", true);
        settings.setValue("preferences/SelectionStyle", 1);
        settings.setValue("preferences/WindowMessageStyle", 2);
        settings.setValue("preferences/WindowMessageFull", false);
    }
    MainWindow& window = Build();
    EXPECT_EQ(window.GetSizeIndicator(), 2.5f);
    EXPECT_EQ(window.GetShadowSamples(), 3);
    EXPECT_FALSE(window.GetUseSliders());
    EXPECT_EQ(window.GetSelectionStyle(), 1);
    EXPECT_TRUE(g_bReversePanning);
    // Nothing was stored for this one, so it shows the default and that the panning choice does
    // not spill over to it.
    EXPECT_FALSE(g_bReverseZooming);
    EXPECT_EQ(g_eWindowMessageStyle, 2);
    EXPECT_FALSE(g_bWindowMessageFull);
    // Group stacking is read and then switched off.
    EXPECT_FALSE(window.GetPropertyBar()->m_pToolbox->IsGroupStacking());

    // The store is emptied while the window is open, so whatever is found after the close was
    // written by the close and is not left over from the values above.
    QSettings().clear();
    ASSERT_TRUE(window.close());
    QSettings settings;
    EXPECT_EQ(settings.value("preferences/m_fSizeIndicator").toDouble(), 2.5);
    EXPECT_EQ(settings.value("preferences/m_nShadowSamples").toInt(), 3);
    EXPECT_FALSE(settings.value("preferences/m_bUseSliders").toBool());
    // True was stored, but the window switched stacking off after reading it, and the close writes
    // the state in force.
    EXPECT_FALSE(settings.value("preferences/m_bUseGroupStacking").toBool());
    EXPECT_EQ(settings.value("preferences/SelectionStyle").toInt(), 1);
    EXPECT_EQ(settings.value("preferences/WindowMessageStyle").toInt(), 2);
    // Never stored by this test: the close also writes preferences that still have their default,
    // here the five minutes of the autosave.
    EXPECT_EQ(settings.value("preferences/m_fAutosaveInterval").toDouble(), 5.0);
    EXPECT_TRUE(settings.value("preferences/m_bUseBackgroundComputing").toBool());
    // Counts the written keys, so a preference that is added to or lost from the close shows up
    // even if no check names it. Adding one means raising the number.
    int nPreferences = 0;
    for (const QString& strKey : settings.allKeys())
        nPreferences += strKey.startsWith("preferences/") ? 1 : 0;
    EXPECT_EQ(nPreferences, 29);
}
