// MainWindow: the interactive shell: the main form, the docks and their stored layout, the stored preferences,
// the menus, the backup offer, the autosave timer, full screen, closing tabs and the window, and the help entries.
// GLEW first: the previews' header brings it, and it must come before any gl.h.
#include <GL/glew.h>

#include "shell/mainwindow.h"
#include "shell/ProgramEntry.h"

#include "asset_panes/AssetDisplacementPane.h"
#include "asset_panes/AssetMaskPane.h"
#include "asset_panes/AssetMaterialPane.h"
#include "asset_panes/AssetMaterialSetPane.h"
#include "asset_panes/AssetMeshPane.h"
#include "docking/DockArea.h"
#include "docking/DockManager.h"
#include "docking/DockWidget.h"
#include "generation_editor/GenerationEditor.h"
#include "generation_editor/GenerationEditorDockWidget.h"
#include "mesh_tools/CutoutMarker.h"
#include "mesh_tools/OpenGLPreview.h"
#include "oxacommon/OxaTexture.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/SplineEditorDialog.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "render/ShaderCache.h"
#include "render/ShaderProgram.h"
#include "tables/MessageTable.h"
#include "scripts/RuleScript.h"
#include "tool_dialogs/ScriptPane.h"
#include "tool_dialogs/TimelineDockWidget.h"
#include "tree_window/TreeViewStatics.h"
#include "tree_window/TreeWindow.h"
#include "widgets/AppPreferencesDialog.h"
#include "widgets/ConsoleView.h"
#include "widgets/DisplaySystemGroupWidget.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/ErrorDialog.h"
#include "widgets/MessageBoxFlags.h"
#include "widgets/ViewPreferences.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QChildEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTextBrowser>
#include <QThread>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

// Builds the interactive main window, keeps its preferences and layout in QSettings, routes menu
// actions to slots, and takes the window down again in a fixed order. BuildInteractiveShell
// creates the form, docks and panes first, then restores the stored state, and wires the menus
// once the actions exist. From then on WindowActivated points the panes at the active tree, and
// DockingBarsChanged brings the actions in line with it. CloseSubWindow and closeEvent both put
// off closing while a rule script runs, because deleting its tree would pull the model from under
// the running script.
MainWindow::ModifierQuery MainWindow::ms_modifierQuery;

namespace
{
// The addresses of the help and web entries.
constexpr const char* c_szManualAddress = "https://www.example.com/grovanith/manual/";
constexpr const char* c_szVideoTutorialsAddress = "https://www.example.com/grovanith/videos";
constexpr const char* c_szShopAddress = "https://www.example.com/grovanith/store";
constexpr const char* c_szIntegrationSupportAddress = "https://www.example.com/grovanith/support/integration";
constexpr const char* c_szModelingSupportAddress = "https://www.example.com/grovanith/support/modeling";
constexpr const char* c_szTwitterAddress = "https://www.example.com/grovanith/twitter";
constexpr const char* c_szYouTubeAddress = "https://www.example.com/grovanith/youtube";
constexpr const char* c_szFacebookAddress = "https://www.example.com/grovanith/facebook";
constexpr const char* c_szWebSiteAddress = "https://www.example.com/";

// Keys a preferences reset keeps: the user's recent files and the offer of an unsaved tree's recovery file.
constexpr const char* c_aszKeysKeptByReset[] = {"recentFileList", "LastBackupFile"};

// Passed to both saveState in closeEvent and restoreState in BuildInteractiveShell, so the two
// calls must go on using the same constant.
constexpr int c_nDockStateVersion = 0;

// How often a close that waits for a rule run looks again.
constexpr int c_nRuleRunWaitMs = 50;

// Pairs an action of the form with the slot it triggers. The action is a pointer to member because
// the table is built before any window exists; WireMenus resolves it against the window once
// setupUi has created the actions.
struct SMenuConnection
{
        QAction* Ui_MainWindow::*m_pAction;
        // Holds the text made by SLOT(). Qt looks the name up at run time, so a misspelt or
        // renamed slot still compiles; the connection then fails with a runtime warning and the
        // menu entry does nothing.
        const char* m_szSlot;
};

const SMenuConnection c_aMenuConnections[] = {
    {&Ui_MainWindow::actionNew, SLOT(fileNew())},
    {&Ui_MainWindow::actionNew_from_sketch, SLOT(SlotNewFromSketch())},
    {&Ui_MainWindow::actionOpen, SLOT(fileOpen())},
    {&Ui_MainWindow::actionClose, SLOT(SlotClose())},
    {&Ui_MainWindow::actionRevert_to_saved, SLOT(SlotRevert())},
    {&Ui_MainWindow::actionSave, SLOT(SlotSave())},
    {&Ui_MainWindow::actionSaveIncremental, SLOT(SlotSaveIncremental())},
    {&Ui_MainWindow::actionSaveAs, SLOT(SlotSaveAs())},
    {&Ui_MainWindow::actionImport_tree_parts, SLOT(fileImport())},
    {&Ui_MainWindow::actionImport_material_asset, SLOT(ImportMaterialAsset())},
    {&Ui_MainWindow::actionImport_mesh_asset, SLOT(ImportMeshAsset())},
    {&Ui_MainWindow::actionImport_camera_from_FBX, SLOT(SlotImportCamera())},
    {&Ui_MainWindow::actionExport, SLOT(SlotExport())},
    {&Ui_MainWindow::actionExport_world_building_data, SLOT(SlotExportVod())},
    {&Ui_MainWindow::actionBake_all_texture_adjustments, SLOT(BakeAllTextureAdjustments())},
    {&Ui_MainWindow::actionRender_photo, SLOT(SlotRenderPhoto())},
    {&Ui_MainWindow::actionExport_image, SLOT(SlotScreenshot())},
    {&Ui_MainWindow::actionExport_material, SLOT(SlotExportMaterial())},
    {&Ui_MainWindow::actionExport_image_sequence, SLOT(SlotImageSequence())},
    {&Ui_MainWindow::actionPackage, SLOT(SlotPackage())},
    {&Ui_MainWindow::actionSupportPackage, SLOT(SlotSupportPackage())},
    {&Ui_MainWindow::actionOpen_compute_disabled, SLOT(fileOpenComputeDisabled())},
    {&Ui_MainWindow::actionShow_recent_files, SLOT(fileRecent())},
    {&Ui_MainWindow::actionUndo, SLOT(SlotUndo())},
    {&Ui_MainWindow::actionRedo, SLOT(SlotRedo())},
    {&Ui_MainWindow::actionUndo_selection, SLOT(UndoSelection())},
    {&Ui_MainWindow::actionRedo_selection, SLOT(RedoSelection())},
    {&Ui_MainWindow::actionTree_info, SLOT(TreeInfo())},
    {&Ui_MainWindow::actionPreferences, SLOT(slotPreferences())},
    {&Ui_MainWindow::actionGenerate_collision_primitives, SLOT(SlotGenerateCollsionPrimitives())},
    {&Ui_MainWindow::actionCompute_ambient_occlusion, SLOT(SlotComputeAmbientOcclusion())},
    {&Ui_MainWindow::actionClear_ambient_occlusion, SLOT(SlotClearAmbientOcclusion())},
    {&Ui_MainWindow::actionCreate_Geometry_Force_from_selected_generators, SLOT(SlotCreateGeometryForce())},
    {&Ui_MainWindow::actionScene_unit_conversion, SLOT(SlotSceneUnitConversion())},
    {&Ui_MainWindow::actionArbitrary_scene_scale, SLOT(SlotArbitrarySceneScale())},
    {&Ui_MainWindow::actionWind_wizard, SLOT(SlotWindWizard())},
    {&Ui_MainWindow::actionGrowth_wizard, SLOT(SlotGrowthWizard())},
    {&Ui_MainWindow::actionRemove_unused_assets, SLOT(SlotRemoveUnusedAssets())},
    {&Ui_MainWindow::actionReset_lightmap_scalars, SLOT(SlotResetLightmapScalars())},
    {&Ui_MainWindow::actionAtlas_creator, SLOT(SlotAtlasCreator())},
    {&Ui_MainWindow::actionEdit_Tree_Window_properties, SLOT(SlotShowWindowProperties())},
    {&Ui_MainWindow::actionNormal, SLOT(ToggleFullscreen())},
    {&Ui_MainWindow::actionFullscreen_2, SLOT(ToggleFullscreen())},
    {&Ui_MainWindow::actionFullscreen_no_bars, SLOT(ToggleFullscreen())},
    {&Ui_MainWindow::m_pwMenuResetLayout, SLOT(ResetLayout())},
    {&Ui_MainWindow::actionUser_manual, SLOT(Help())},
    {&Ui_MainWindow::actionVideo_tutorials, SLOT(SlotVideoTutorials())},
    {&Ui_MainWindow::actionAbout_Grovanith_Modeler, SLOT(SlotAbout())},
    {&Ui_MainWindow::actionShop_for_tree_models_2, SLOT(SlotShopForTrees())},
    {&Ui_MainWindow::actionSupport_for_UE4_integration_issues, SLOT(SlotUE4Issues())},
    {&Ui_MainWindow::actionSupport_for_modeling_issues, SLOT(SlotUE4ModelingIssues())},
    {&Ui_MainWindow::actionFollow_us_on_Twitter_2, SLOT(SlotTwitter())},
    {&Ui_MainWindow::actionYouTube_channel_2, SLOT(SlotYouTube())},
    {&Ui_MainWindow::actionFacebook_2, SLOT(SlotFacebook())},
    {&Ui_MainWindow::actionWebSite, SLOT(SlotWebSite())},
    {&Ui_MainWindow::actionProcess_tree_templates, SLOT(SlotProcessTreeTemplates())},
    {&Ui_MainWindow::actionCheck_for_updates, SLOT(CheckForUpdates())},
};

// The actions that work on the current tree, disabled while there is none.
QAction* Ui_MainWindow::*const c_apTreeActions[] = {
    &Ui_MainWindow::actionClose,
    &Ui_MainWindow::actionRevert_to_saved,
    &Ui_MainWindow::actionSave,
    &Ui_MainWindow::actionSaveAs,
    &Ui_MainWindow::actionImport_tree_parts,
    &Ui_MainWindow::actionImport_camera_from_FBX,
    &Ui_MainWindow::actionExport,
    &Ui_MainWindow::actionExportSelected,
    &Ui_MainWindow::actionRender_photo,
    &Ui_MainWindow::actionExport_image,
    &Ui_MainWindow::actionExport_material,
    &Ui_MainWindow::actionExport_image_sequence,
    &Ui_MainWindow::actionPackage,
    &Ui_MainWindow::actionSupportPackage,
    &Ui_MainWindow::actionUndo,
    &Ui_MainWindow::actionRedo,
    &Ui_MainWindow::actionUndo_selection,
    &Ui_MainWindow::actionRedo_selection,
    &Ui_MainWindow::actionTree_info,
    &Ui_MainWindow::actionGenerate_collision_primitives,
    &Ui_MainWindow::actionCompute_ambient_occlusion,
    &Ui_MainWindow::actionClear_ambient_occlusion,
    &Ui_MainWindow::actionCreate_Geometry_Force_from_selected_generators,
    &Ui_MainWindow::actionScene_unit_conversion,
    &Ui_MainWindow::actionArbitrary_scene_scale,
    &Ui_MainWindow::actionWind_wizard,
    &Ui_MainWindow::actionGrowth_wizard,
    &Ui_MainWindow::actionReset_lightmap_scalars,
    &Ui_MainWindow::actionAtlas_creator,
    &Ui_MainWindow::actionEdit_Tree_Window_properties,
};

// Commands the menus list that have no function in this version: shown disabled, with a tooltip that says
// so, instead of rows that can be clicked and then do nothing.
QAction* Ui_MainWindow::*const c_apCommandsWithoutFunction[] = {
    &Ui_MainWindow::actionSaveIncremental,
    &Ui_MainWindow::actionExport_world_building_data,
    &Ui_MainWindow::actionBake_all_texture_adjustments,
    &Ui_MainWindow::actionRemove_unused_assets,
    &Ui_MainWindow::actionCheck_for_updates,
};

// WireMenus puts this on the disabled rows, and also turns on tooltips for the menus, since a
// QMenu does not show them by default.
constexpr const char* c_szNoFunctionTooltip = "This command has no function in this version.";

// Only the autosave's own backups may be deleted from the recovery offer: the stored name could name any file.
bool IsAutosaveBackupName(const QString& strPath)
{
    // Tests the file name alone, so a tilde in a folder name does not count. The shortest name
    // that passes has one character between the tilde and the suffix: "~a.gvb" has six characters,
    // while "~.gvb" has five and is refused. The pattern must stay in step with
    // AutosaveBackupPath.
    const QString strName = QFileInfo(strPath).fileName();
    return strName.size() > 5 && strName.startsWith('~') && strName.endsWith(".gvb");
}
} // namespace

// Replaces the keyboard query that BuildInteractiveShell makes at start. It has to be set before
// that call to have an effect, and it is static, so it holds for windows built later as well.
void MainWindow::SetModifierQuery(ModifierQuery query)
{
    ms_modifierQuery = std::move(query);
}

void MainWindow::BuildInteractiveShell()
{
    // Creates the form's actions, menus and the MDI area. Everything below uses them, so this has
    // to stay the first step.
    setupUi(this);
    m_pMdiArea = mdiArea;

    // The docking layer takes its configuration when its manager is made.
    ads::CDockManager::setConfigFlags(ads::CDockManager::DefaultBaseConfig);
    ads::CDockManager::setConfigFlag(ads::CDockManager::ActiveTabHasCloseButton, false);
    ads::CDockManager::setConfigFlag(ads::CDockManager::DockAreaHasUndockButton, false);
    ads::CDockManager::setConfigFlag(ads::CDockManager::DockAreaHasCloseButton, true);
    ads::CDockManager::setConfigFlag(ads::CDockManager::DockAreaCloseButtonClosesTab, true);
    ads::CDockManager::setConfigFlag(ads::CDockManager::DockAreaHasTabsMenuButton, false);
    ads::CDockManager::setConfigFlag(ads::CDockManager::DockAreaDynamicTabsMenuButtonVisibility, false);
    ads::CDockManager::setConfigFlag(ads::CDockManager::OpaqueSplitterResize, true);
    ads::CDockManager::setConfigFlag(ads::CDockManager::AlwaysShowTabs, false);
    m_pDockManager = new ads::CDockManager(this);
    m_pDockManager->setStyleSheet(QString());

    m_pMdiArea->setFrameShape(QFrame::StyledPanel);
    // Tabbed view is what makes the MDI area create its tab bar; the findChild call below would
    // find nothing if it ran before this.
    m_pMdiArea->setViewMode(QMdiArea::TabbedView);
    m_pMdiArea->setDocumentMode(true);
    m_pMdiArea->setTabShape(QTabWidget::Rounded);
    m_pMdiArea->setTabPosition(QTabWidget::North);
    m_pMdiArea->setBackground(QBrush(QColor("#292929"), Qt::SolidPattern));
    if (QTabBar* pTabBar = m_pMdiArea->findChild<QTabBar*>())
    {
        pTabBar->setTabsClosable(true);
        pTabBar->setExpanding(false);
        pTabBar->setDrawBase(false);
        // The signal carries the tab's index, which SlotCloseTab translates back into a
        // sub-window.
        connect(pTabBar, SIGNAL(tabCloseRequested(int)), this, SLOT(SlotCloseTab(int)));
    }
    m_pMdiDock = new ads::CDockWidget("MDI", this);
    m_pMdiDock->setObjectName("MDI");
    m_pMdiDock->setWidget(m_pMdiArea);
    if (ads::CDockArea* pCentralArea = m_pDockManager->setCentralWidget(m_pMdiDock))
    {
        pCentralArea->setObjectName("MDIArea");
        pCentralArea->setAllowedAreas(Qt::AllDockWidgetAreas);
    }

    // Control, Shift and Alt held at start: the stored settings are dropped before anything reads them.
    bool bPreferencesReset = false;
    // Without a replacement query the window system is asked directly. No key event has been
    // handled yet at this point, so the state Qt gathers from events would not show keys that were
    // held down before the start.
    const Qt::KeyboardModifiers eHeld =
        ms_modifierQuery ? ms_modifierQuery() : QGuiApplication::queryKeyboardModifiers();
    const Qt::KeyboardModifiers eReset = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // All three modifiers must be down; further ones do no harm. Control with Shift alone leaves
    // the settings as they are.
    if ((eHeld & eReset) == eReset)
    {
        QSettings settings;
        // childKeys returns a list of its own, so removing entries inside the loop does not
        // disturb the iteration. It names just the top-level keys; anything stored with a slash
        // belongs to a group and is handled by the next loop.
        for (const QString& strKey : settings.childKeys())
            if (std::find(std::begin(c_aszKeysKeptByReset), std::end(c_aszKeysKeptByReset), strKey) ==
                std::end(c_aszKeysKeptByReset))
                settings.remove(strKey);
        // Removing a group drops everything beneath it, so "preferences/..." and "MainWindow/..."
        // go together. The code below then finds neither a layout nor preferences and takes its
        // first-start paths.
        for (const QString& strGroup : settings.childGroups())
            settings.remove(strGroup);
        // Remembered because the notice is printed at the end of the start-up messages, long after
        // the settings were dropped.
        bPreferencesReset = true;
    }

    {
        QSettings settings;
        // The docks have to exist and have a default place before a stored layout is restored,
        // since restoring rearranges existing docks and does not create them.
        CreateDockPanes(settings);
        PlaceDockPanes();
        // The one curve editor pop-up, and the colour pop-up shared by every pane.
        m_pSplineEditorDialog = CSplineEditorDialog::Create(this, GetSurfaceFormat());
        m_pMiniColorDialog = new CMiniColorDialog(this);
        SlotChangeTheme();
        m_pGenerationDock->show();
        showNormal();

        if (settings.contains("MainWindow/Geometry"))
            restoreGeometry(settings.value("MainWindow/Geometry").toByteArray());
        else if (const QScreen* pScreen = screen())
            setGeometry(pScreen->availableGeometry()); // the first start: as large as the screen
        // Runs after the geometry is restored and before the window is maximised, so that leaving
        // the maximised state later returns to a rectangle that fits the screen.
        KeepOnScreen();
        // The default is true, so a first start comes up maximised, with the rectangle set above
        // as its normal size.
        if (settings.value("MainWindow/Maximized", true).toBool())
            showMaximized();
        // A stored layout overrides the arrangement from PlaceDockPanes, including which panes are
        // closed. Without one, the integer percentages apply: at a width of 1920 the left side
        // gets 441 and the right side 460, which leaves about 1019 for the centre.
        if (settings.contains("MainWindow/Docks"))
            m_pDockManager->restoreState(settings.value("MainWindow/Docks").toByteArray(), c_nDockStateVersion);
        else
        {
            // The first start: the side areas get set widths, so that the centre keeps more than half of the
            // window, also once a tree's tab asks for room (an unsized area would grow then).
            resizeDocks({m_pGenerationDock, m_pMaterialDock}, {width() * 23 / 100, width() * 24 / 100}, Qt::Horizontal);
        }

        // Comes after the panes are made, so a pane that keeps its own copy of a preference has to
        // be told afterwards, as the toolbox is below.
        ReadPreferences(settings);
        // Group stacking is read for the stored value's sake and never used.
        m_bUseGroupStacking = false;
    }
    // The three globals mirror the members. ReadPreferences fills just the members, so each place
    // that changes these preferences has to copy them again, as slotPreferences does.
    g_bReversePanning = m_bReversePanning;
    g_bReverseRotating = m_bReverseRotating;
    g_bReverseZooming = m_bReverseZooming;
    // Marks the toolbox's layout for its next paint.
    m_pPropertyBar->m_pToolbox->SetGroupStacking(m_bUseGroupStacking);
    m_pPropertyBar->m_pToolbox->viewport()->update();

    // Repeats the earlier call, now that ReadPreferences has put the stored values in place.
    SlotChangeTheme();
    SetMultithreading(true);
    RestartAutosaveTimer();

    m_pGenerationEditor = m_pGenerationPane->GetGenerationEditor();

    // WireMenus stores the full-screen mode numbers in the actions and disables the commands
    // without function. DockingBarsChanged follows to set the enabled state of the tree actions.
    WireMenus();
    DockingBarsChanged();
    UpdateRecentFileMenu();
    connect(m_pMdiArea, SIGNAL(subWindowActivated(QMdiSubWindow*)), this, SLOT(WindowActivated()));
    // Makes stacking order the area's criterion for which window comes next. CloseSubWindow and
    // closeEvent rely on the same order when they take the last list entry as the topmost window.
    m_pMdiArea->setActivationOrder(QMdiArea::StackingOrder);

    // A Yes loads a tree at once, so the offer waits until the panes, the preferences and the
    // activation signal are in place.
    OfferBackupFile();

    qApp->installEventFilter(this);

    Print("Grovanith%s\n", m_strProductTitle.c_str());
    Print("Procedural modelling of trees and plants.\n");
    // The generation editor's graphics line ("GPU: ...") stays empty until its view has started.
    Print("%s\n", "");

    SlotChangeTheme();
    Print("\n");
    if (bPreferencesReset)
    {
        Print("\n");
        Print("<warning>Preferences reset.\n");
    }

    RefreshMeshPane();
    UpdateRecentFileMenu();
    ActivateTreeWindow(nullptr);
    DockingBarsChanged();
    Print("\nReady.\n<flush>");
    // The preference defaults to true, so a start with nothing given shows the recent files unless
    // the user switched that off. Pending events are handled first, which lets the window finish
    // its layout and painting.
    if (m_bNothingGiven && QSettings().value("ShowNewOnStart", true).toBool())
    {
        QCoreApplication::processEvents();
        fileRecent();
    }
}

// Creates each pane together with its dock and its entry in the Window menu. Nothing is placed
// yet; PlaceDockPanes does that, and it needs the dock pointers set here.
void MainWindow::CreateDockPanes(QSettings& settings)
{
    // The dock takes its title from the content's name as the pane gave it; the content is renamed afterwards.
    auto makeDock = [this](QWidget* pContent, const char* szDockName, const char* szContentName) {
        auto* pDock = new ads::CDockWidget(pContent->objectName(), this);
        // Layout saving and restoring identify a dock by its object name. Changing one of these
        // names makes a stored layout lose track of that pane.
        pDock->setObjectName(szDockName);
        pDock->setWidget(pContent);
        // New entries go in front of the placeholder action, so the menu lists the panes in the
        // order they are created here.
        menuWindow->insertAction(dockbars, pDock->toggleViewAction());
        // A pane opened from the Window menu comes to the front of its tab group (once the group holds its tab).
        connect(pDock->toggleViewAction(), &QAction::triggered, pDock, [pDock](bool bChecked) {
            // QAction emits triggered when the entry is activated, not when its check mark is set
            // from code, so restoring a layout does not bring panes to the front. The delayed call
            // has the dock as its context and is dropped if the dock is deleted first.
            if (bChecked)
                QTimer::singleShot(0, pDock, [pDock] { pDock->raise(); });
        });
        // Fires during construction too, when panes are still being built;
        // DockingBarVisibilityChanged ignores it for as long as m_bConstructing is set.
        connect(pDock, SIGNAL(visibilityChanged(bool)), this, SLOT(DockingBarVisibilityChanged(bool)));
        // Has to follow the dock's construction above, which reads the pane's former name as its
        // title.
        pContent->setObjectName(szContentName);
        return pDock;
    };
    m_pConsoleView = new CConsoleView(this);
    m_pConsoleDock = makeDock(m_pConsoleView, "ConsoleDockWidget", "Console");
    m_pGenerationPane = new CGenerationEditorDockWidget(this);
    // makeDock reads the object name for the title, so it is set beforehand here.
    m_pGenerationPane->setObjectName("Generation");
    m_pGenerationDock = makeDock(m_pGenerationPane, "GenerationDockWidget", "Generation");
    m_pPropertyBar = new CPropertyBar(this);
    m_pPropertiesDock = makeDock(m_pPropertyBar, "PropertiesDockWidget", "Properties");
    // The pane's title counts the selection.
    connect(m_pPropertyBar, &QWidget::windowTitleChanged, m_pPropertiesDock, &QWidget::setWindowTitle);
    m_pMaterialPane = new CAssetMaterialPane(this);
    m_pMaterialDock = makeDock(m_pMaterialPane, "MaterialDockWidget", "Material");
    m_pMaterialSetPane = new CAssetMaterialSetPane(this);
    m_pMaterialSetDock = makeDock(m_pMaterialSetPane, "MaterialSetDockWidget", "MaterialSet");
    m_pMeshPane = new CAssetMeshPane(this);
    m_pMeshDock = makeDock(m_pMeshPane, "MeshDockWidget", "Mesh");
    m_pMaskPane = new CAssetMaskPane(this);
    m_pMaskDock = makeDock(m_pMaskPane, "MaskDockWidget", "Mask");
    m_pDisplacementPane = new CAssetDisplacementPane(this);
    m_pDisplacementDock = makeDock(m_pDisplacementPane, "DisplacementDockWidget", "Displacement");
    m_pTimelinePane = new CTimelineDockWidget(this);
    m_pTimelineDock = makeDock(m_pTimelinePane, "TimelineDockWidget", "Timeline");
    m_pScriptPane = new CScriptPane(this);
    m_pRulesDock = makeDock(m_pScriptPane, "RulesDockWidget", "Rules");

    // Overrides the title makeDock took from the pane's name. The object names stay as they are,
    // so stored layouts are not affected.
    m_pConsoleDock->setWindowTitle("Output");
    // Two panes name themselves after their class; their docks read as their menu entries do.
    m_pMaterialSetDock->setWindowTitle("Material sets");
    m_pRulesDock->setWindowTitle("Rules");
    // The placeholder has served as the insertion point for every dock above. Deleting a QAction
    // also takes it out of its menu, and the pointer is cleared so that nothing uses it
    // afterwards.
    delete dockbars;
    dockbars = nullptr;
}

// Sets the default arrangement: generation above properties on the left, the asset panes and the
// rules as tabs on the right with the output below them, and the timeline under the centre. The
// areas returned by the first calls anchor the later ones, so the order matters.
void MainWindow::PlaceDockPanes()
{
    ads::CDockArea* pLeftArea = m_pDockManager->addDockWidget(Qt::LeftDockWidgetArea, m_pGenerationDock);
    m_pDockManager->addDockWidget(Qt::BottomDockWidgetArea, m_pPropertiesDock, pLeftArea);
    ads::CDockArea* pRightArea = m_pDockManager->addDockWidget(Qt::RightDockWidgetArea, m_pMaterialDock);
    for (ads::CDockWidget* pDock : {m_pMaterialSetDock, m_pMeshDock, m_pMaskDock, m_pDisplacementDock, m_pRulesDock})
        m_pDockManager->addDockWidgetTabToArea(pDock, pRightArea);
    m_pDockManager->addDockWidget(Qt::BottomDockWidgetArea, m_pConsoleDock, pRightArea);
    m_pDockManager->addDockWidget(Qt::BottomDockWidgetArea, m_pTimelineDock, m_pDockManager->centralArea());
    // These three are placed first and closed afterwards, so that each has a place to open in when
    // the user asks for it from the Window menu.
    for (ads::CDockWidget* pDock : {m_pTimelineDock, m_pMaskDock, m_pRulesDock})
        pDock->closeDockWidget();
    m_pGenerationPane->Setup();
    // Brings the material pane to the front of the right tab group, which several panes have
    // joined since it was added.
    m_pMaterialDock->raise();
    ShowWholeDockTitles();
}

// Catches tab bars that are added to the window after start-up, for example when the user drops
// one pane onto another. ShowWholeDockTitles handles the ones that exist when it is called.
void MainWindow::childEvent(QChildEvent* pEvent)
{
    QMainWindow::childEvent(pEvent);
    // Polished after the layout gave the new bar its eliding.
    if (pEvent->type() == QEvent::ChildPolished)
        if (auto* pBar = qobject_cast<QTabBar*>(pEvent->child()))
        {
            pBar->setElideMode(Qt::ElideNone);
            pBar->setUsesScrollButtons(true);
        }
}

void MainWindow::ShowWholeDockTitles()
{
    // A tab bar with more titles than room scrolls rather than cutting the titles short.
    for (QTabBar* pBar : findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
    {
        pBar->setElideMode(Qt::ElideNone);
        pBar->setUsesScrollButtons(true);
    }
}

// Shrinks the window first and moves it afterwards. The order matters: std::clamp requires its
// lower bound not to exceed its upper one, which holds only once the window is no larger than the
// area.
void MainWindow::KeepOnScreen()
{
    const QScreen* pScreen = screen();
    if (pScreen == nullptr)
        return;
    // A geometry stored on another screen layout is brought back whole onto the available area.
    const QRect rcArea = pScreen->availableGeometry();
    QRect rcWindow = geometry();
    rcWindow.setSize(rcWindow.size().boundedTo(rcArea.size()));
    // QRect::right() is left plus width minus one, hence the added 1. For an area 1920 wide
    // starting at 0 and a window 800 wide, the largest left edge is 1919 + 1 - 800 = 1120, and a
    // stored left of 2500 becomes 1120.
    rcWindow.moveLeft(std::clamp(rcWindow.left(), rcArea.left(), rcArea.right() + 1 - rcWindow.width()));
    rcWindow.moveTop(std::clamp(rcWindow.top(), rcArea.top(), rcArea.bottom() + 1 - rcWindow.height()));
    if (rcWindow != geometry())
        setGeometry(rcWindow);
}

void MainWindow::WireMenus()
{
    // Runs once per window. A second run would connect every action twice, and each click would
    // then call its slot twice.
    for (const SMenuConnection& connection : c_aMenuConnections)
        connect(this->*connection.m_pAction, SIGNAL(triggered()), this, connection.m_szSlot);
    actionExport_world_building_data->setVisible(false);
    actionExportSelected->setVisible(false);
    actionRedo->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
    actionSwitch_to_Substances_where_possible->setVisible(false);
    // The data value is the mode ToggleFullscreen reads from the triggering action: 0 is the
    // normal window, 1 full screen, 2 full screen without bars. DockingBarsChanged compares
    // m_nFullscreenMode with the same numbers.
    actionNormal->setData(0);
    actionFullscreen_2->setData(1);
    actionFullscreen_no_bars->setData(2);
    // DockingBarsChanged enables its tree actions again whenever a tree is active. An action
    // listed here must therefore stay out of c_apTreeActions, or it would become clickable as soon
    // as a tree opens.
    for (QAction* Ui_MainWindow::*pAction : c_apCommandsWithoutFunction)
    {
        (this->*pAction)->setEnabled(false);
        (this->*pAction)->setToolTip(QString::fromUtf8(c_szNoFunctionTooltip));
    }
    // A menu shows its rows' tooltips only when asked to: the disabled rows say why they are disabled.
    for (QMenu* pMenu : {menuFile, menuTools, menuHelp})
        pMenu->setToolTipsVisible(true);
    actionCheck_for_updates->setVisible(false);
    for (QAction* pHidden : {actionShop_for_tree_models_2, actionSupport_for_UE4_integration_issues,
                             actionSupport_for_modeling_issues, actionProcess_tree_templates})
        pHidden->setVisible(false);
}

void MainWindow::OfferBackupFile()
{
    // A setting that points to a file no longer on disk produces no question. Because the key
    // survives a preferences reset, the offer can still appear on a start that dropped the other
    // settings.
    const QString strBackup = QSettings().value("LastBackupFile").toString();
    if (strBackup.isEmpty() || !QFileInfo::exists(strBackup))
        return;
    const QString strText = QString("The Grovanith Modeler has detected the presence of the following recovery "
                                    "file:\n\n%1\n\nWould you like to load this file now?")
                                .arg(QString::fromLocal8Bit(strBackup.toLocal8Bit()));
    const int nAnswer =
        ShowMessageBox(1, strText, MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo | MessageBoxFlags::c_nDiscard,
                       MessageBoxFlags::c_nYes, this, MessageBoxFlags::c_nDiscard, "No (and delete the file)");
    // A plain No leaves the file alone, and the setting is not touched here. The delete answer
    // removes the file only if its name has the autosave pattern; with any other name it acts like
    // No.
    if (nAnswer == MessageBoxFlags::c_nYes)
        LoadTreeFile(strBackup, false, false);
    else if (nAnswer == MessageBoxFlags::c_nDiscard && IsAutosaveBackupName(strBackup))
        QFile::remove(strBackup);
}

// Copies stored values into the variables the table points to. A key that is not stored leaves its
// variable at its current value, so the defaults hold on a first start. Stored numbers are taken
// over without a range check, so code that uses them must cope with odd values, as
// RestartAutosaveTimer does with the interval.
void MainWindow::ReadPreferences(QSettings& settings)
{
    for (const SPreferenceEntry& entry : PreferenceTable())
    {
        if (!settings.contains(entry.m_szKey))
            continue;
        const QVariant value = settings.value(entry.m_szKey);
        switch (entry.m_eType)
        {
        case SPreferenceEntry::eFloat:
            *static_cast<float*>(entry.m_pValue) = static_cast<float>(value.toDouble());
            break;
        case SPreferenceEntry::eInt:
            *static_cast<int*>(entry.m_pValue) = value.toInt();
            break;
        case SPreferenceEntry::eBool:
            *static_cast<bool*>(entry.m_pValue) = value.toBool();
            break;
        }
    }
}

// Writes the whole table, not just what changed, so calling it before ReadPreferences would
// replace the stored values with the defaults.
void MainWindow::WritePreferences(QSettings& settings)
{
    for (const SPreferenceEntry& entry : PreferenceTable())
    {
        switch (entry.m_eType)
        {
        case SPreferenceEntry::eFloat:
            // Widening a float to double loses nothing, and ReadPreferences narrows it again, so
            // the value survives the round trip unchanged.
            settings.setValue(entry.m_szKey, static_cast<double>(*static_cast<float*>(entry.m_pValue)));
            break;
        case SPreferenceEntry::eInt:
            settings.setValue(entry.m_szKey, *static_cast<int*>(entry.m_pValue));
            break;
        case SPreferenceEntry::eBool:
            settings.setValue(entry.m_szKey, *static_cast<bool*>(entry.m_pValue));
            break;
        }
    }
}

// One list drives reading, writing and the preferences dialog, so a new preference needs just one
// row here. The values are passed as untyped pointers: the type tag of a row must match the real
// type of its variable, or the casts in those functions read and write the wrong memory. The
// pointers lead into this window and to globals, so a returned table must not outlive the window.
std::vector<MainWindow::SPreferenceEntry> MainWindow::PreferenceTable()
{
    using E = SPreferenceEntry;
    return {
        {"preferences/m_fDisplayScaling2", E::eFloat, &m_fDisplayScaling2},
        {"preferences/m_nSamples", E::eInt, &m_nSamples},
        {"preferences/m_nShadowSamples", E::eInt, &m_nShadowSamples},
        {"preferences/m_nMaxTextureResolution", E::eInt, &m_nMaxTextureResolution},
        {"preferences/m_bHighlightSelectedGeneratorsNodes", E::eBool, &m_bHighlightSelectedGeneratorsNodes},
        {"preferences/m_bWarnAboutNodeEditLosses", E::eBool, &m_bWarnAboutNodeEditLosses},
        {"preferences/m_fSizeIndicator", E::eFloat, &m_fSizeIndicator},
        {"preferences/m_fTexelDensityTarget", E::eFloat, &m_fTexelDensityTarget},
        {"preferences/m_bReversePanning", E::eBool, &m_bReversePanning},
        {"preferences/m_bReverseRotating", E::eBool, &m_bReverseRotating},
        {"preferences/m_bReverseZooming", E::eBool, &m_bReverseZooming},
        {"preferences/m_eControlScheme", E::eInt, &m_eControlScheme},
        {"preferences/m_bEnableAutosave", E::eBool, &m_bEnableAutosave},
        {"preferences/m_bNotifyInConsole", E::eBool, &m_bNotifyInConsole},
        {"preferences/m_fAutosaveInterval", E::eFloat, &m_fAutosaveInterval},
        {"preferences/m_bUseGroupStacking", E::eBool, &m_bUseGroupStacking},
        {"preferences/m_bSmoothScrolling", E::eBool, &m_bSmoothScrolling},
        {"preferences/m_nFanVisibility", E::eInt, &m_nFanVisibility},
        {"preferences/m_bUseSliders", E::eBool, &m_bUseSliders},
        {"preferences/m_bMultithreading", E::eBool, &m_bMultithreading},
        {"preferences/m_bAllowAnalytics", E::eBool, &m_bAllowAnalytics},
        {"preferences/m_bAlwaysUseNativeFileDialog", E::eBool, &m_bAlwaysUseNativeFileDialog},
        {"preferences/m_bCacheShadersToDisk", E::eBool, &m_bCacheShadersToDisk},
        {"preferences/SelectionStyle", E::eInt, &g_nSelectionStyle},
        {"preferences/WindowMessageStyle", E::eInt, &g_eWindowMessageStyle},
        {"preferences/WindowMessageFull", E::eBool, &g_bWindowMessageFull},
        {"preferences/m_bUseBackgroundComputing", E::eBool, &m_bUseBackgroundComputing},
        {"preferences/m_eMaterialLoadOtherMaps", E::eInt, &m_eMaterialLoadOtherMaps},
        {"preferences/m_eMeshLoadOtherLods", E::eInt, &m_eMeshLoadOtherLods},
    };
}

// Hands the dialog a copy of the values, takes the result back, stores it and then applies it.
// Cancelling leaves variables and settings as they were, because the dialog never works on the
// variables themselves.
void MainWindow::slotPreferences()
{
    if (m_bBatchMode)
        return;
    // The dialog sees the values by their settings keys, as they are in effect now.
    QMap<QString, QVariant> mapValues;
    for (const SPreferenceEntry& entry : PreferenceTable())
    {
        switch (entry.m_eType)
        {
        case SPreferenceEntry::eFloat:
            mapValues.insert(entry.m_szKey, static_cast<double>(*static_cast<float*>(entry.m_pValue)));
            break;
        case SPreferenceEntry::eInt:
            mapValues.insert(entry.m_szKey, *static_cast<int*>(entry.m_pValue));
            break;
        case SPreferenceEntry::eBool:
            mapValues.insert(entry.m_szKey, *static_cast<bool*>(entry.m_pValue));
            break;
        }
    }
    CAppPreferencesDialog dialog(this, mapValues, g_fStartupDisplayScale, [this](const QString& strText) {
        ShowMessageBox(0, strText, MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
    });
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QMap<QString, QVariant> mapChosen = dialog.GetValues();
    for (const SPreferenceEntry& entry : PreferenceTable())
    {
        // A key the dialog does not return keeps its current value, so the dialog need not offer
        // every row of the table.
        if (!mapChosen.contains(entry.m_szKey))
            continue;
        const QVariant value = mapChosen.value(entry.m_szKey);
        switch (entry.m_eType)
        {
        case SPreferenceEntry::eFloat:
            *static_cast<float*>(entry.m_pValue) = static_cast<float>(value.toDouble());
            break;
        case SPreferenceEntry::eInt:
            *static_cast<int*>(entry.m_pValue) = value.toInt();
            break;
        case SPreferenceEntry::eBool:
            *static_cast<bool*>(entry.m_pValue) = value.toBool();
            break;
        }
    }
    // The cache is still in use: it goes when the program closes.
    if (dialog.GetClearShaderCache())
        m_bShaderCacheClear = true;
    {
        // The table's current values are stored straight away, so the choices are on disk before
        // the window closes.
        QSettings settings;
        WritePreferences(settings);
    }

    // The variables have changed but their users have not noticed yet. The steps from here pass
    // the new values on: the timer, the mirrored globals, the theme, the toolbox and finally a
    // redraw.
    RestartAutosaveTimer();
    g_bReversePanning = m_bReversePanning;
    g_bReverseRotating = m_bReverseRotating;
    g_bReverseZooming = m_bReverseZooming;
    SlotChangeTheme();
    if (m_pPropertyBar != nullptr && m_pPropertyBar->m_pToolbox != nullptr)
    {
        m_pPropertyBar->m_pToolbox->SetGroupStacking(m_bUseGroupStacking);
        m_pPropertyBar->m_pToolbox->viewport()->update();
    }
    SetMultithreading(true);
    RequestRedrawAll();
}

// Starts the countdown afresh. It is called at start-up, after a change of preferences, and by
// SlotAutoSave when it has finished.
void MainWindow::RestartAutosaveTimer()
{
    // Stopping comes before the checks, so switching autosave off or setting an interval of zero
    // also ends a countdown that is already running.
    if (m_pAutosaveTimer != nullptr)
        m_pAutosaveTimer->stop();
    if (!m_bEnableAutosave)
        return;
    // The interval is in minutes: 10 gives 600000 ms, and 0.5 gives 30000 ms.
    const int nMilliseconds = static_cast<int>(m_fAutosaveInterval * 1000.0f * 60.0f);
    // A stored interval of zero (or less) would save on every pass of the event loop.
    if (nMilliseconds <= 0)
        return;
    if (m_pAutosaveTimer == nullptr)
    {
        m_pAutosaveTimer = new QTimer(this);
        connect(m_pAutosaveTimer, SIGNAL(timeout()), this, SLOT(SlotAutoSave()));
    }
    // With a single shot the next countdown begins when SlotAutoSave restarts it at its end. A
    // slow save therefore cannot be overtaken by the next timeout, and the interval counts from
    // the end of one save to the start of the next.
    m_pAutosaveTimer->setSingleShot(true);
    m_pAutosaveTimer->start(nMilliseconds);
}

int MainWindow::GetSelectionStyle()
{
    return g_nSelectionStyle;
}

void MainWindow::SetFanVisibility(int nVisibility)
{
    // The value is set in a batch run too, but the settings are then left alone, so a batch run
    // does not alter the user's stored preferences here.
    m_nFanVisibility = nVisibility;
    if (m_bBatchMode)
        return;
    QSettings settings;
    WritePreferences(settings);
}

// ---- Menus and tabs

void MainWindow::DockingBarsChanged()
{
    // The actions exist only once setupUi has run, so an earlier call has nothing to update and
    // returns.
    if (m_bBatchMode || actionUndo == nullptr)
        return;
    CTreeWindow* pWindow = FindActiveTreeWindow(false);
    for (QAction* Ui_MainWindow::*pAction : c_apTreeActions)
        (this->*pAction)->setEnabled(pWindow != nullptr);
    if (QMdiSubWindow* pSubWindow = CurrentSubWindow(); pSubWindow != nullptr && pWindow != nullptr)
        pSubWindow->setWindowModified(pWindow->IsModified());
    // Without a tree both labels are empty, which gives the same texts as an empty stack. A newest
    // label of "Move" gives "Undo Move".
    const std::string strUndo = pWindow != nullptr ? CTreeDocument::GetNewestLabel(pWindow->GetUndoStack()) : "";
    const std::string strRedo = pWindow != nullptr ? CTreeDocument::GetNewestLabel(pWindow->GetRedoStack()) : "";
    actionUndo->setText(strUndo.empty() ? QString("Nothing to undo") : "Undo " + QString::fromStdString(strUndo));
    actionRedo->setText(strRedo.empty() ? QString("Nothing to redo") : "Redo " + QString::fromStdString(strRedo));
    // Clicking a checkable action flips its own check mark, so choosing the current mode again
    // would clear it. Setting all three from m_nFullscreenMode keeps exactly the active mode
    // marked.
    actionNormal->setChecked(m_nFullscreenMode == 0);
    actionFullscreen_2->setChecked(m_nFullscreenMode == 1);
    actionFullscreen_no_bars->setChecked(m_nFullscreenMode == 2);
}

void MainWindow::DockingBarVisibilityChanged(bool bVisible)
{
    // A pane that comes into view shows the current tree's assets.
    if (bVisible && !m_bConstructing)
        RefreshMeshPane();
}

// Runs when the MDI area reports a change of the active sub-window, including the change to none.
// The panes hold plain pointers to the model, so they have to be pointed elsewhere, or to null,
// when the tree they show is no longer the active one.
void MainWindow::WindowActivated()
{
    // The generation editor shows the model of the active tree window, and nothing while none is active.
    if (m_pGenerationEditor != nullptr && !m_bBatchMode)
    {
        CTreeWindow* pWindow = FindActiveTreeWindow(false);
        m_pGenerationEditor->SetModel(pWindow != nullptr ? &pWindow->GetTreeModel() : nullptr);
        m_pGenerationEditor->ZoomAll();
        // Besides the immediate zoom, a later fit is requested through this flag.
        m_pGenerationEditor->m_bFitPending = true;
        m_pGenerationPane->UpdateToolbar();
    }
    RefreshTimeline();
    // The rules pane edits the active tree's script, and is disabled while no tree is open.
    if (m_pScriptPane != nullptr && !m_bBatchMode)
    {
        CTreeWindow* pWindow = FindActiveTreeWindow(false);
        m_pScriptPane->SetTreeModel(pWindow != nullptr ? &pWindow->GetTreeModel() : nullptr);
    }
    DockingBarsChanged();
}

int MainWindow::GetEditMode()
{
    // With no tree window active the answer is 0.
    CTreeWindow* pWindow = FindActiveTreeWindow(true);
    return pWindow != nullptr ? pWindow->GetNodeManipulator()->m_eEditMode : 0;
}

// Records that the generation view is out of date and asks for an idle step; RefreshGenerationPane
// does the work later. Several calls in a row thus lead to one repaint.
void MainWindow::InvalidateGeneration(bool bRedrawAll, bool bArrange)
{
    // The pending flags and the editor belong to the GUI thread.
    if (QThread::currentThread() != thread())
    {
        // The call is queued to the window's own thread and returns at once, so a worker thread
        // must not expect the flags to be set yet. Both arguments are captured by value, since the
        // caller's variables may be gone by the time it runs.
        QMetaObject::invokeMethod(
            this, [this, bRedrawAll, bArrange]() { InvalidateGeneration(bRedrawAll, bArrange); }, Qt::QueuedConnection);
        return;
    }
    if (bArrange && m_pGenerationEditor != nullptr)
        m_pGenerationEditor->SlotArrangeGenerators();
    // The flag is combined with its old value, so a later call with bRedrawAll false does not
    // cancel a full redraw that an earlier call asked for.
    m_bGenerationRedrawAllPending = m_bGenerationRedrawAllPending || bRedrawAll;
    m_bGenerationRefreshPending = true;
    RequestIdle(1.0f);
}

void MainWindow::RefreshGenerationPane()
{
    if (!m_bGenerationRefreshPending || m_bBatchMode || m_pGenerationPane == nullptr)
        return;
    // Cleared before the work starts, so a new request made while the pane is being repainted
    // stays pending and is not wiped out at the end.
    m_bGenerationRefreshPending = false;
    if (m_bGenerationRedrawAllPending)
    {
        m_bGenerationRedrawAllPending = false;
        RequestRedrawAll();
    }
    m_pGenerationPane->RepaintView();
    m_pGenerationPane->UpdateToolbar();
    // While the boxes move the editor is painted again at the next step; the animation's end asks for the last
    // frame itself.
    if (m_pGenerationEditor != nullptr && m_pGenerationEditor->IsAnimating())
    {
        // Sets the flag again and asks for another idle step, which keeps the repaints going for
        // as long as the editor says it is animating.
        m_bGenerationRefreshPending = true;
        RequestIdle(1.0f);
    }
}

void MainWindow::RefreshGenerationEditor()
{
    if (m_pGenerationEditor != nullptr)
        m_pGenerationEditor->LayoutGraph();
}

void MainWindow::SlotCloseTab(int nIndex)
{
    if (m_pMdiArea == nullptr)
        return;
    // The tab bar lists the sub-windows in the order they were created, so the index is looked up
    // in that order. Stacking order would change with each activation and could close the wrong
    // tree.
    const QList<QMdiSubWindow*> listSubWindows = m_pMdiArea->subWindowList(QMdiArea::CreationOrder);
    if (nIndex < 0 || nIndex >= listSubWindows.size())
        return;
    // Activated first, because CloseSubWindow looks up the active tree window to find the backup
    // and the selection history that belong to the closing tab.
    m_pMdiArea->setActiveSubWindow(listSubWindows[nIndex]);
    CloseSubWindow(listSubWindows[nIndex]);
}

// Whether a tree's rule script is running further up the call stack (its stop question may be open): that tree
// must not be deleted under it.
static bool IsAnyRuleScriptRunning(QMdiArea* pArea)
{
    if (pArea == nullptr)
        return false;
    for (QMdiSubWindow* pSubWindow : pArea->subWindowList())
    {
        // A tree is reached from its tab through the group widget and its view. A tab whose
        // content is something else gives a null pointer along the way and is skipped.
        const auto* pGroup = qobject_cast<const CDisplaySystemGroupWidget*>(pSubWindow->widget());
        auto* pWindow = pGroup != nullptr && pGroup->GetView() != nullptr
                            ? dynamic_cast<CTreeWindow*>(pGroup->GetView()->GetDisplaySystem())
                            : nullptr;
        if (pWindow != nullptr && pWindow->GetTreeModel().m_cRuleScript.m_bRunning)
            return true;
    }
    return false;
}

// Closes one tab and returns true once the sub-window is deleted. False means that it is still
// there, either because MaybeSave refused or because a rule script is running and the close was
// put off; closeEvent treats both as a refusal.
bool MainWindow::CloseSubWindow(QMdiSubWindow* pSubWindow)
{
    // The rule script that asks is still running in a tree's compute: no tree may go while it runs. The tab
    // closes once the run has ended.
    if (m_bAskingStopRuleScript || IsAnyRuleScriptRunning(m_pMdiArea))
    {
        // The sub-window may be deleted in some other way before the timer fires; the QPointer is
        // null by then and the retry ends. While the script is still running, each retry lands
        // here again and sets up the next one.
        const QPointer<QMdiSubWindow> pLater(pSubWindow);
        QTimer::singleShot(c_nRuleRunWaitMs, this, [this, pLater] {
            if (pLater != nullptr)
                CloseSubWindow(pLater);
        });
        return false;
    }
    if (!MaybeSave())
        return false;
    if (CTreeWindow* pWindow = FindActiveTreeWindow(true))
    {
        // Looked up after MaybeSave and before the delete, while the window can still give its
        // path. The path is empty for a tree that was never saved, and so is the backup path then.
        const QString strBackup = AutosaveBackupPath(pWindow->GetFilePath());
        if (!strBackup.isEmpty() && QFileInfo::exists(strBackup))
            QFile::remove(strBackup);
        // The map is keyed by the window's address. An entry left behind would point to a deleted
        // window and could be taken for that of a new window created at the same address.
        m_mapSelectionHistory.erase(pWindow);
    }
    // Marked before the delete, so that the group knows during its own destruction that it is
    // closing.
    if (auto* pGroup = qobject_cast<CDisplaySystemGroupWidget*>(pSubWindow->widget()))
        pGroup->m_bClosing = true;
    // Set just for the duration of the delete. Code that runs from within the destructors can tell
    // by it which sub-window is half gone.
    m_pClosingSubWindow = pSubWindow;
    delete pSubWindow;
    m_pClosingSubWindow = nullptr;
    const QList<QMdiSubWindow*> listLeft = m_pMdiArea->subWindowList(QMdiArea::StackingOrder);
    if (!listLeft.isEmpty())
    {
        // The area may have no current sub-window right after the delete; the topmost one then
        // takes over, which is the last entry in stacking order.
        QMdiSubWindow* pNext =
            m_pMdiArea->currentSubWindow() != nullptr ? m_pMdiArea->currentSubWindow() : listLeft.back();
        m_pMdiArea->setActiveSubWindow(pNext);
        pNext->showMaximized();
    }
    // The panes let go of the closed tree's library at once (their previews draw its records).
    UpdateAssetPanes();
    // Run after the tab is gone, so that the tree actions are disabled when it was the last tree.
    DockingBarsChanged();
    return true;
}

QString MainWindow::AutosaveBackupPath(const std::string& strModelPath)
{
    if (strModelPath.empty())
        return {};
    const QFileInfo model(QString::fromUtf8(strModelPath.c_str()));
    // The backup lies beside its model, and completeBaseName drops just the last suffix:
    // "/trees/oak.v2.abc" gives "/trees/~oak.v2.gvb". SlotAutoSave writes this path,
    // CloseSubWindow deletes it, and IsAutosaveBackupName recognises its form.
    return model.absolutePath() + "/~" + model.completeBaseName() + ".gvb";
}

// Serves all three view actions and tells them apart by their data value. Called directly, without
// a sending action, it goes to mode 0.
void MainWindow::ToggleFullscreen()
{
    const auto* pAction = qobject_cast<const QAction*>(sender());
    const int nMode = pAction != nullptr ? pAction->data().toInt() : 0;
    // Whatever the last switch hid is shown again first, whichever mode comes next. Going from
    // mode 2 to mode 1 thus brings the bars back, and going from 2 to 2 hides them afresh instead
    // of finding them hidden and forgetting them.
    for (QWidget* pBar : m_listBarsHidden)
        pBar->show();
    m_listBarsHidden.clear();
    if (nMode == 0)
    {
        // closeEvent triggers the normal action for a window in any state; without this check it
        // would maximise a window that was never in full screen.
        if (isFullScreen())
            showMaximized();
    }
    else
    {
        showFullScreen();
        if (nMode == 2)
        {
            QList<QWidget*> listBars{QMainWindow::menuBar()};
            for (ads::CDockWidget* pDock : m_pDockManager->dockWidgets())
                listBars.append(pDock);
            // Only bars that are visible now are hidden and remembered, so a pane the user had
            // closed does not open when the mode ends.
            for (QWidget* pBar : listBars)
                if (pBar->isVisible())
                {
                    pBar->hide();
                    m_listBarsHidden.append(pBar);
                }
        }
    }
    m_nFullscreenMode = nMode;
    DockingBarsChanged();
}

void MainWindow::ShowWindowProperties()
{
    CTreeWindow* pWindow = FindActiveTreeWindow(false);
    if (pWindow == nullptr || m_pPropertyBar == nullptr)
        return;
    // Puts the tree window itself into the property pane as the edited object. The pane is then
    // opened, since the user may have closed it.
    m_pPropertyBar->RefreshHeader({static_cast<OxaPropertyContainer*>(pWindow)});
    m_pPropertiesDock->toggleView(true);
}

// ---- Help and web entries

void MainWindow::OpenAddress(const char* szAddress)
{
    const QUrl url(QString::fromUtf8(szAddress));
    // An opener set on the window takes the place of the desktop's, here and in
    // OpenLocalDocumentation.
    if (m_urlOpener)
        m_urlOpener(url);
    else
        QDesktopServices::openUrl(url);
}

void MainWindow::OpenHelpTopic(const std::string& strAddress)
{
    OpenAddress(strAddress.c_str());
}

void MainWindow::OpenManualPage(const std::string& strPage)
{
    // The manual's start page is the bundled documentation; a kind's page has no local copy yet.
    if (strPage.empty())
    {
        OpenLocalDocumentation();
        return;
    }
    // The page is simply appended, so "leaf-mesh.html#wind-gusts" names a page and an anchor in
    // it.
    OpenAddress((std::string(c_szManualAddress) + strPage).c_str());
}

// Looks in the folder above the program first and then beside it, so with both present the upper
// one wins. The canonical path has links and ".." resolved; an empty result sends the caller to
// the text compiled into the program.
QString MainWindow::FindLocalDocumentation(const QString& strApplicationDir)
{
    const QDir folder(strApplicationDir);
    for (const QString& strCandidate :
         {folder.filePath(QStringLiteral("../README.md")), folder.filePath(QStringLiteral("README.md"))})
    {
        const QFileInfo info(strCandidate);
        if (info.isFile() && info.isReadable())
            return info.canonicalFilePath();
    }
    return {};
}

// Tries three ways in turn: the file through the desktop, the file in a window of its own, and the
// compiled-in text when no file is found. A custom opener ends the search, as its success is not
// checked.
void MainWindow::OpenLocalDocumentation()
{
    const QString strFile = FindLocalDocumentation(QString::fromStdString(m_strApplicationDir));
    if (strFile.isEmpty())
    {
        Print("<warning>No README.md beside the program: the documentation compiled into it is shown.\n");
        QFile resource(QStringLiteral(":/README.md"));
        // If the resource cannot be opened the window still appears, with no text. The empty
        // second argument says that there is no folder to resolve pictures from.
        ShowDocumentationText(resource.open(QIODevice::ReadOnly) ? QString::fromUtf8(resource.readAll()) : QString(),
                              QString());
        return;
    }
    const QUrl url = QUrl::fromLocalFile(strFile);
    if (m_urlOpener)
    {
        m_urlOpener(url);
        return;
    }
    // openUrl returns false when the desktop has no way to open the file; the steps below then
    // show it here.
    if (QDesktopServices::openUrl(url))
        return;
    Print("<warning>No browser opened [%s]: it is shown in a window.\n", strFile.toUtf8().constData());
    QFile file(strFile);
    ShowDocumentationText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString(), strFile);
}

void MainWindow::ShowDocumentationText(const QString& strMarkdown, const QString& strFile)
{
    // The window is found again by name and reused, so asking for help repeatedly does not pile up
    // dialogs. Closing it just hides it, because it is not set to be deleted on closing.
    auto* pDialog = findChild<QDialog*>(QStringLiteral("DocumentationView"), Qt::FindDirectChildrenOnly);
    if (pDialog == nullptr)
    {
        pDialog = new QDialog(this);
        pDialog->setObjectName(QStringLiteral("DocumentationView"));
        pDialog->setWindowTitle(QStringLiteral("Documentation"));
        auto* pLayout = new QVBoxLayout(pDialog);
        auto* pText = new QTextBrowser(pDialog);
        pText->setObjectName(QStringLiteral("DocumentationText"));
        pText->setOpenExternalLinks(false);
        pLayout->addWidget(pText);
        pDialog->resize(800, 700);
    }
    // The lookup by name works for a dialog made just now and for one from an earlier call. Search
    // paths and text are both replaced each time, so nothing of the former document stays.
    auto* pText = pDialog->findChild<QTextBrowser*>(QStringLiteral("DocumentationText"));
    // Pictures and linked pages resolve beside the file; the compiled-in README has none to show.
    pText->setSearchPaths(strFile.isEmpty() ? QStringList() : QStringList{QFileInfo(strFile).absolutePath()});
    pText->setMarkdown(strMarkdown);
    pDialog->show();
    pDialog->raise();
}

namespace
{
// A manual file name or anchor from a display text: lower case letters and digits, every run of other
// characters one hyphen, none at either end ("Leaf Mesh" -> "leaf-mesh", "Wind: Gusts" -> "wind-gusts").
std::string ManualSlug(const std::string& strText)
{
    std::string strSlug;
    // The hyphen is held back until another letter or digit follows, which is why a trailing run
    // leaves none; the check for an empty slug does the same for a leading run. For "(Wind) " the
    // opening bracket is dropped at the start, and the closing bracket and space stay pending and
    // are never written.
    bool bPendingHyphen = false;
    // The characters are taken as unsigned because isalnum and tolower are undefined for negative
    // values, which a plain char can hold for bytes above 127.
    for (unsigned char c : strText)
    {
        if (std::isalnum(c) != 0)
        {
            if (bPendingHyphen && !strSlug.empty())
                strSlug += '-';
            bPendingHyphen = false;
            strSlug += static_cast<char>(std::tolower(c));
        }
        else
            bPendingHyphen = true;
    }
    return strSlug;
}
} // namespace

std::string MainWindow::PropertyManualPage(const std::string& strClassName, const std::string& strTopic)
{
    const std::string strPage = ManualSlug(strClassName);
    const std::string strAnchor = ManualSlug(strTopic);
    // Either part may be absent. "Leaf Mesh" with "Wind: Gusts" gives "leaf-mesh.html#wind-gusts",
    // an empty topic gives the page alone, and an empty class gives just the anchor. With both
    // empty the result is empty, and OpenManualPage then opens the local documentation.
    return (strPage.empty() ? std::string() : strPage + ".html") + (strAnchor.empty() ? "" : "#" + strAnchor);
}

void MainWindow::OpenPropertyManualPage(OxaPropertyContainer* pOwner, const std::string& strTopic)
{
    // Without an owner the class name is empty, so just the topic decides what is opened.
    OpenManualPage(PropertyManualPage(pOwner != nullptr ? pOwner->GetClassName() : std::string(), strTopic));
}

void MainWindow::Help()
{
    OpenManualPage(std::string());
}

void MainWindow::SlotVideoTutorials()
{
    OpenAddress(c_szVideoTutorialsAddress);
}

void MainWindow::SlotShopForTrees()
{
    OpenAddress(c_szShopAddress);
}

void MainWindow::SlotUE4Issues()
{
    OpenAddress(c_szIntegrationSupportAddress);
}

void MainWindow::SlotUE4ModelingIssues()
{
    OpenAddress(c_szModelingSupportAddress);
}

void MainWindow::SlotTwitter()
{
    OpenAddress(c_szTwitterAddress);
}

void MainWindow::SlotYouTube()
{
    OpenAddress(c_szYouTubeAddress);
}

void MainWindow::SlotFacebook()
{
    OpenAddress(c_szFacebookAddress);
}

void MainWindow::SlotWebSite()
{
    OpenAddress(c_szWebSiteAddress);
}

void MainWindow::SlotProcessTreeTemplates()
{
    Print("<error>INTERNAL: Nothing defined in CMainWindow::SlotProcessTreeTemplates( )\n");
}

// ---- Closing

void MainWindow::closeEvent(QCloseEvent* pEvent)
{
    // A batch window is never shown; a window whose close went ahead has nothing left to close.
    if (m_bBatchMode || m_pDockManager == nullptr)
    {
        // The dock manager is null once a close has gone through, so a second close event ends
        // here and does not touch what is already deleted.
        QMainWindow::closeEvent(pEvent);
        return;
    }
    // A running rule script holds its tree: the program closes once the run has ended.
    if (m_bAskingStopRuleScript || IsAnyRuleScriptRunning(m_pMdiArea))
    {
        // The event is refused now and the close is asked for again after the wait. This repeats
        // for as long as a script is running, without blocking the event loop the script's
        // question may depend on.
        pEvent->ignore();
        QTimer::singleShot(c_nRuleRunWaitMs, this, &QWidget::close);
        return;
    }
    // Taking the focus away makes an input field that is being edited finish its entry, so a value
    // just typed is in the model before the save questions come.
    setFocus(Qt::OtherFocusReason);
    RefreshPropertyBarHeader();
    RefreshPropertyBar(true, false);
    // Leaves full screen and shows the hidden bars again. Otherwise the layout stored below would
    // record those panes as hidden.
    actionNormal->trigger();
    // Set before the trees go, together with stopping the idle timer, so that idle and draw steps
    // do not run against trees that are being deleted.
    m_bSuspended = true;
    m_pIdleTimer->stop();

    bool bAccepted = true;
    // The list is fetched anew on each pass because CloseSubWindow deletes an entry. A pass that
    // deletes nothing returns false and ends the loop.
    while (!m_pMdiArea->subWindowList().isEmpty())
    {
        QMdiSubWindow* pSubWindow = m_pMdiArea->currentSubWindow();
        if (pSubWindow == nullptr)
        {
            // The list is not empty here, so back() is valid. The chosen window is activated
            // because CloseSubWindow works with the active tree.
            pSubWindow = m_pMdiArea->subWindowList(QMdiArea::StackingOrder).back();
            m_pMdiArea->setActiveSubWindow(pSubWindow);
        }
        if (!CloseSubWindow(pSubWindow))
        {
            bAccepted = false;
            break;
        }
    }

    {
        QSettings settings;
        // After ResetLayout the layout keys must stay removed until the next start; writing the
        // current layout here would undo the reset.
        if (!m_bLayoutReset)
        {
            // Maximised only while the window fills its screen: without a window manager to clear the state, a
            // window the user resized still says it is maximised and would come back filling the screen.
            const QScreen* pScreen = screen();
            const bool bFillsScreen =
                pScreen == nullptr || (frameGeometry().width() >= pScreen->availableGeometry().width() &&
                                       frameGeometry().height() >= pScreen->availableGeometry().height());
            if (isMaximized() && !bFillsScreen)
            {
                // The stored geometry carries the state too: the window as it is, not maximised.
                const QRect rcWindow = geometry();
                // Clearing the state may bring back the former normal size, so the rectangle is
                // read beforehand and set again afterwards. isMaximized and saveGeometry below
                // then both describe a normal window.
                setWindowState(windowState() & ~Qt::WindowMaximized);
                setGeometry(rcWindow);
            }
            settings.setValue("MainWindow/Maximized", isMaximized());
            settings.setValue("MainWindow/Geometry", saveGeometry());
            settings.setValue("MainWindow/Docks", m_pDockManager->saveState(c_nDockStateVersion));
        }
        // Written outside the layout check and before the refusal check, so the preferences are
        // stored after a layout reset and also when the user decides to stay.
        WritePreferences(settings);
    }
    // Trees that were closed before the refusal stay closed; the window carries on with those that
    // are left.
    if (!bAccepted)
    {
        // The user stays: the panes show the selection again, and the idle and draw steps go on.
        m_bSuspended = false;
        pEvent->ignore();
        ActivateTreeWindow(nullptr);
        RequestRedrawAll();
        return;
    }

    // OpenGL objects can only be deleted while their context is current, so this has to come
    // before the releases below.
    MakeOpenGLCurrent();
    OxaTextureDef::DeleteAllTextures();
    COpenGLPreview::ReleaseSharedGLObjects();
    // The argument is true when caching to disk is switched off or clearing was chosen in the
    // preferences. The call comes before DeleteShaderPrograms, while the programs still exist.
    SaveShaderCache(!m_bCacheShadersToDisk || m_bShaderCacheClear);
    DeleteShaderPrograms();
    ReleaseCutoutMarkerLists();
    RefreshPropertyBarHeader();
    pEvent->accept();
    // The docks are taken out of the manager one by one before it is deleted. A dock added in
    // CreateDockPanes belongs in this list as well.
    for (ads::CDockWidget* pDock :
         {m_pConsoleDock, m_pGenerationDock, m_pPropertiesDock, m_pMaterialDock, m_pMaterialSetDock, m_pMeshDock,
          m_pMaskDock, m_pDisplacementDock, m_pTimelineDock, m_pRulesDock})
        m_pDockManager->removeDockWidget(pDock);
    delete m_pDockManager;
    // Marks the window as closed for the check at the top of closeEvent.
    m_pDockManager = nullptr;
}

// Called while a script is running, and it returns whether that script should stop. Anything but
// an explicit No counts as a yes.
bool MainWindow::AskStopRuleScript()
{
    // The question runs its own event loop, so the user can still click a tab's close button or
    // close the window meanwhile. The flag makes CloseSubWindow and closeEvent put that off, and
    // its former value comes back on every way out of the function.
    const QScopedValueRollback asking(m_bAskingStopRuleScript, true);
    const int nAnswer = MessageBoxQuestion("The rule script is taking a long time to run. Do you want to stop it?",
                                           MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo, MessageBoxFlags::c_nYes);
    return nAnswer != MessageBoxFlags::c_nNo;
}

void MainWindow::ResetLayout()
{
    const int nAnswer = MessageBoxQuestion(
        "This will reset all docking bars to their original location. Are you sure you wish to continue?",
        MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo, MessageBoxFlags::c_nYes);
    if (nAnswer != MessageBoxFlags::c_nYes)
        return;
    // Tells closeEvent not to store the layout, so the keys removed below stay removed. The docks
    // on screen are not moved; the default arrangement appears at the next start.
    m_bLayoutReset = true;
    QSettings settings;
    for (const char* szKey :
         {"MainWindow/State", "MainWindow/Width", "MainWindow/Height", "MainWindow/Maximized", "MainWindow/Docks"})
        settings.remove(szKey);
    MessageBoxInformation("Restart the application for the changes to take effect.", MessageBoxFlags::c_nOk,
                          MessageBoxFlags::c_nOk);
}
