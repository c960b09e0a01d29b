#include "shell/MainWindowForm.h"

#include <QAction>
#include <QBrush>
#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
QAction* NewFormAction(QMainWindow* pMainWindow, const char* szObjectName, bool bCheckable = false)
{
    auto* pAction = new QAction(pMainWindow);
    pAction->setObjectName(szObjectName);
    pAction->setCheckable(bCheckable);
    return pAction;
}

QString FormText(const char* szText)
{
    return QCoreApplication::translate("MainWindow", szText, nullptr);
}

void SetFormTexts(QAction* pAction, const char* szText, const char* szShortcut = nullptr,
                  const char* szToolTip = nullptr)
{
    pAction->setText(FormText(szText));
    if (szShortcut != nullptr)
        pAction->setShortcut(QKeySequence(FormText(szShortcut)));
    if (szToolTip != nullptr)
        pAction->setToolTip(FormText(szToolTip));
}
} // namespace

void Ui_MainWindow::setupUi(QMainWindow* pMainWindow)
{
    if (pMainWindow->objectName().isEmpty())
        pMainWindow->setObjectName("MainWindow");
    pMainWindow->resize(928, 910);
    QIcon icon;
    icon.addFile(":/APP_ICON", QSize(), QIcon::Normal, QIcon::Off);
    pMainWindow->setWindowIcon(icon);
    pMainWindow->setTabShape(QTabWidget::Rounded);
    pMainWindow->setDockNestingEnabled(true);
    pMainWindow->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                                QMainWindow::AllowTabbedDocks | QMainWindow::ForceTabbedDocks);

    actionNew = NewFormAction(pMainWindow, "actionNew");
    actionNew->setIconVisibleInMenu(false);
    actionNew_from_sketch = NewFormAction(pMainWindow, "actionNew_from_sketch");
    actionOpen = NewFormAction(pMainWindow, "actionOpen");
    actionClose = NewFormAction(pMainWindow, "actionClose");
    actionRevert_to_saved = NewFormAction(pMainWindow, "actionRevert_to_saved");
    actionSave = NewFormAction(pMainWindow, "actionSave");
    actionSaveIncremental = NewFormAction(pMainWindow, "actionSaveIncremental");
    actionSaveAs = NewFormAction(pMainWindow, "actionSaveAs");
    actionImport_tree_parts = NewFormAction(pMainWindow, "actionImport_tree_parts");
    actionImport_material_asset = NewFormAction(pMainWindow, "actionImport_material_asset");
    actionImport_mesh_asset = NewFormAction(pMainWindow, "actionImport_mesh_asset");
    actionImport_camera_from_FBX = NewFormAction(pMainWindow, "actionImport_camera_from_FBX");
    actionExport = NewFormAction(pMainWindow, "actionExport");
    actionExportSelected = NewFormAction(pMainWindow, "actionExportSelected");
    actionExport_world_building_data = NewFormAction(pMainWindow, "actionExport_world_building_data");
    actionBake_all_texture_adjustments = NewFormAction(pMainWindow, "actionBake_all_texture_adjustments");
    actionRender_photo = NewFormAction(pMainWindow, "actionRender_photo");
    actionExport_image = NewFormAction(pMainWindow, "actionExport_image");
    actionExport_material = NewFormAction(pMainWindow, "actionExport_material");
    actionExport_image_sequence = NewFormAction(pMainWindow, "actionExport_image_sequence");
    actionPackage = NewFormAction(pMainWindow, "actionPackage");
    actionSupportPackage = NewFormAction(pMainWindow, "actionSupportPackage");
    actionExit = NewFormAction(pMainWindow, "actionExit");
    actionExit->setMenuRole(QAction::QuitRole);
    actionOpen_compute_disabled = NewFormAction(pMainWindow, "actionOpen_compute_disabled");
    actionShow_recent_files = NewFormAction(pMainWindow, "actionShow_recent_files");
    actionRecentFiles = NewFormAction(pMainWindow, "actionRecentFiles");

    actionUndo = NewFormAction(pMainWindow, "actionUndo");
    actionRedo = NewFormAction(pMainWindow, "actionRedo");
    actionUndo_selection = NewFormAction(pMainWindow, "actionUndo_selection");
    actionRedo_selection = NewFormAction(pMainWindow, "actionRedo_selection");
    actionTree_info = NewFormAction(pMainWindow, "actionTree_info");
    actionPreferences = NewFormAction(pMainWindow, "actionPreferences");
    actionPreferences->setMenuRole(QAction::PreferencesRole);

    actionGenerate_collision_primitives = NewFormAction(pMainWindow, "actionGenerate_collision_primitives");
    actionCompute_ambient_occlusion = NewFormAction(pMainWindow, "actionCompute_ambient_occlusion");
    actionClear_ambient_occlusion = NewFormAction(pMainWindow, "actionClear_ambient_occlusion");
    actionCreate_Geometry_Force_from_selected_generators =
        NewFormAction(pMainWindow, "actionCreate_Geometry_Force_from_selected_generators");
    actionCreate_collection_from_selection = NewFormAction(pMainWindow, "actionCreate_collection_from_selection");
    actionCreate_collection_from_selection->setVisible(false);
    actionScene_unit_conversion = NewFormAction(pMainWindow, "actionScene_unit_conversion");
    actionArbitrary_scene_scale = NewFormAction(pMainWindow, "actionArbitrary_scene_scale");
    actionWind_wizard = NewFormAction(pMainWindow, "actionWind_wizard");
    actionGrowth_wizard = NewFormAction(pMainWindow, "actionGrowth_wizard");
    actionRemove_unused_assets = NewFormAction(pMainWindow, "actionRemove_unused_assets");
    actionReset_lightmap_scalars = NewFormAction(pMainWindow, "actionReset_lightmap_scalars");
    actionAtlas_creator = NewFormAction(pMainWindow, "actionAtlas_creator");
    actionSwitch_to_Substances_where_possible = NewFormAction(pMainWindow, "actionSwitch_to_Substances_where_possible");

    actionEdit_Tree_Window_properties = NewFormAction(pMainWindow, "actionEdit_Tree_Window_properties");
    actionNormal = NewFormAction(pMainWindow, "actionNormal", true);
    actionFullscreen_2 = NewFormAction(pMainWindow, "actionFullscreen_2", true);
    actionFullscreen_no_bars = NewFormAction(pMainWindow, "actionFullscreen_no_bars", true);
    dockbars = NewFormAction(pMainWindow, "dockbars", true);
    m_pwMenuResetLayout = NewFormAction(pMainWindow, "m_pwMenuResetLayout");

    actionUser_manual = NewFormAction(pMainWindow, "actionUser_manual");
    actionVideo_tutorials = NewFormAction(pMainWindow, "actionVideo_tutorials");
    actionAbout_Grovanith_Modeler = NewFormAction(pMainWindow, "actionAbout_Grovanith_Modeler");
    actionAbout_Grovanith_Modeler->setMenuRole(QAction::AboutRole);
    actionShop_for_tree_models_2 = NewFormAction(pMainWindow, "actionShop_for_tree_models_2");
    actionSupport_for_UE4_integration_issues = NewFormAction(pMainWindow, "actionSupport_for_UE4_integration_issues");
    actionSupport_for_modeling_issues = NewFormAction(pMainWindow, "actionSupport_for_modeling_issues");
    actionFollow_us_on_Twitter_2 = NewFormAction(pMainWindow, "actionFollow_us_on_Twitter_2");
    actionYouTube_channel_2 = NewFormAction(pMainWindow, "actionYouTube_channel_2");
    actionFacebook_2 = NewFormAction(pMainWindow, "actionFacebook_2");
    actionWebSite = NewFormAction(pMainWindow, "actionWebSite");
    actionProcess_tree_templates = NewFormAction(pMainWindow, "actionProcess_tree_templates");

    actionCascade = NewFormAction(pMainWindow, "actionCascade");
    actionTile = NewFormAction(pMainWindow, "actionTile");
    actionGeneration = NewFormAction(pMainWindow, "actionGeneration", true);
    actionMaterial = NewFormAction(pMainWindow, "actionMaterial", true);
    actionMesh = NewFormAction(pMainWindow, "actionMesh", true);
    actionDisplacement = NewFormAction(pMainWindow, "actionDisplacement", true);
    actionMask = NewFormAction(pMainWindow, "actionMask", true);
    actionConsole = NewFormAction(pMainWindow, "actionConsole", true);
    actionTimeline = NewFormAction(pMainWindow, "actionTimeline", true);
    actionMaterialSet = NewFormAction(pMainWindow, "actionMaterialSet", true);
    actionRules = NewFormAction(pMainWindow, "actionRules", true);
    actionImport_cameras_from_FBX = NewFormAction(pMainWindow, "actionImport_cameras_from_FBX");
    actionCheck_for_updates = NewFormAction(pMainWindow, "actionCheck_for_updates");

    centralWidget = new QWidget(pMainWindow);
    centralWidget->setObjectName("centralWidget");
    mdiArea = new QMdiArea(centralWidget);
    mdiArea->setObjectName("mdiArea");
    mdiArea->setGeometry(QRect(-1, 0, 1281, 1024));
    mdiArea->setFrameShape(QFrame::StyledPanel);
    mdiArea->setBackground(QBrush(QColor(160, 160, 160), Qt::SolidPattern));
    mdiArea->setViewMode(QMdiArea::TabbedView);
    mdiArea->setDocumentMode(true);
    mdiArea->setTabShape(QTabWidget::Rounded);
    mdiArea->setTabPosition(QTabWidget::North);
    pMainWindow->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(pMainWindow);
    menuBar->setObjectName("menuBar");
    menuBar->setNativeMenuBar(true);
    menuFile = new QMenu(menuBar);
    menuFile->setObjectName("menuFile");
    menuAdvanced = new QMenu(menuFile);
    menuAdvanced->setObjectName("menuAdvanced");
    menuRecents = new QMenu(menuFile);
    menuRecents->setObjectName("menuRecents");
    menuEdit = new QMenu(menuBar);
    menuEdit->setObjectName("menuEdit");
    menuTools = new QMenu(menuBar);
    menuTools->setObjectName("menuTools");
    menuWindow = new QMenu(menuBar);
    menuWindow->setObjectName("menuWindow");
    menuFullscreen = new QMenu(menuWindow);
    menuFullscreen->setObjectName("menuFullscreen");
    menuHelp = new QMenu(menuBar);
    menuHelp->setObjectName("menuHelp");
    pMainWindow->setMenuBar(menuBar);

    menuBar->addAction(menuFile->menuAction());
    menuBar->addAction(menuEdit->menuAction());
    menuBar->addAction(menuTools->menuAction());
    menuBar->addAction(menuWindow->menuAction());
    menuBar->addAction(menuHelp->menuAction());

    menuFile->addAction(actionNew);
    menuFile->addAction(actionNew_from_sketch);
    menuFile->addAction(actionOpen);
    menuFile->addAction(menuRecents->menuAction());
    menuFile->addAction(actionClose);
    menuFile->addAction(actionRevert_to_saved);
    menuFile->addSeparator();
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSaveIncremental);
    menuFile->addAction(actionSaveAs);
    menuFile->addSeparator();
    menuFile->addAction(actionImport_tree_parts);
    menuFile->addAction(actionImport_material_asset);
    menuFile->addAction(actionImport_mesh_asset);
    menuFile->addAction(actionImport_camera_from_FBX);
    menuFile->addSeparator();
    menuFile->addAction(actionExport);
    menuFile->addAction(actionExportSelected);
    menuFile->addAction(actionExport_world_building_data);
    menuFile->addAction(actionBake_all_texture_adjustments);
    menuFile->addSeparator();
    menuFile->addAction(actionRender_photo);
    menuFile->addAction(actionExport_image);
    menuFile->addAction(actionExport_material);
    menuFile->addAction(actionExport_image_sequence);
    menuFile->addSeparator();
    menuFile->addAction(actionPackage);
    menuFile->addAction(actionSupportPackage);
    menuFile->addSeparator();
    menuFile->addAction(menuAdvanced->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(actionExit);
    menuAdvanced->addAction(actionOpen_compute_disabled);
    menuRecents->addAction(actionShow_recent_files);
    menuRecents->addSeparator();
    menuRecents->addAction(actionRecentFiles);

    menuEdit->addAction(actionUndo);
    menuEdit->addAction(actionRedo);
    menuEdit->addSeparator();
    menuEdit->addAction(actionUndo_selection);
    menuEdit->addAction(actionRedo_selection);
    menuEdit->addSeparator();
    menuEdit->addAction(actionTree_info);
    menuEdit->addAction(actionPreferences);

    menuTools->addAction(actionGenerate_collision_primitives);
    menuTools->addSeparator();
    menuTools->addAction(actionCompute_ambient_occlusion);
    menuTools->addAction(actionClear_ambient_occlusion);
    menuTools->addSeparator();
    menuTools->addAction(actionCreate_Geometry_Force_from_selected_generators);
    menuTools->addAction(actionCreate_collection_from_selection);
    menuTools->addSeparator();
    menuTools->addAction(actionScene_unit_conversion);
    menuTools->addAction(actionArbitrary_scene_scale);
    menuTools->addSeparator();
    menuTools->addAction(actionWind_wizard);
    menuTools->addAction(actionGrowth_wizard);
    menuTools->addSeparator();
    menuTools->addAction(actionRemove_unused_assets);
    menuTools->addSeparator();
    menuTools->addAction(actionReset_lightmap_scalars);
    menuTools->addSeparator();
    menuTools->addAction(actionAtlas_creator);
    menuTools->addAction(actionSwitch_to_Substances_where_possible);

    menuWindow->addAction(actionEdit_Tree_Window_properties);
    menuWindow->addSeparator();
    menuWindow->addAction(menuFullscreen->menuAction());
    menuWindow->addSeparator();
    menuWindow->addAction(dockbars);
    menuWindow->addSeparator();
    menuWindow->addAction(m_pwMenuResetLayout);
    menuFullscreen->addAction(actionNormal);
    menuFullscreen->addAction(actionFullscreen_2);
    menuFullscreen->addAction(actionFullscreen_no_bars);

    menuHelp->addAction(actionUser_manual);
    menuHelp->addAction(actionVideo_tutorials);
    menuHelp->addAction(actionAbout_Grovanith_Modeler);
    menuHelp->addSeparator();
    menuHelp->addAction(actionShop_for_tree_models_2);
    menuHelp->addSeparator();
    menuHelp->addAction(actionSupport_for_UE4_integration_issues);
    menuHelp->addAction(actionSupport_for_modeling_issues);
    menuHelp->addSeparator();
    menuHelp->addAction(actionFollow_us_on_Twitter_2);
    menuHelp->addAction(actionYouTube_channel_2);
    menuHelp->addAction(actionFacebook_2);
    menuHelp->addAction(actionWebSite);
    menuHelp->addAction(actionProcess_tree_templates);

    retranslateUi(pMainWindow);
    QObject::connect(actionExit, SIGNAL(triggered()), pMainWindow, SLOT(close()));
}

void Ui_MainWindow::retranslateUi(QMainWindow* pMainWindow)
{
    pMainWindow->setWindowTitle(FormText("Grovanith Modeler"));

    SetFormTexts(actionNew, "&New...", "Ctrl+N");
    SetFormTexts(actionNew_from_sketch, "New from sketch...");
    SetFormTexts(actionOpen, "&Open...", "Ctrl+O", "Open a new Grovanith file");
    SetFormTexts(actionClose, "&Close", "Ctrl+W");
    SetFormTexts(actionRevert_to_saved, "Revert to saved");
    SetFormTexts(actionSave, "&Save", "Ctrl+S");
    SetFormTexts(actionSaveIncremental, "Sa&ve incremental");
    SetFormTexts(actionSaveAs, "S&ave as...", "Ctrl+Shift+S");
    SetFormTexts(actionImport_tree_parts, "Import tree parts...", "Ctrl+I");
    SetFormTexts(actionImport_material_asset, "Import material asset...");
    SetFormTexts(actionImport_mesh_asset, "Import mesh asset...");
    SetFormTexts(actionImport_camera_from_FBX, "Import camera from FBX...");
    SetFormTexts(actionExport, "&Export mesh...", "Ctrl+E");
    SetFormTexts(actionExportSelected, "Ex&port selected as mesh...");
    SetFormTexts(actionExport_world_building_data, "Export world building data...");
    SetFormTexts(actionBake_all_texture_adjustments, "Bake all texture adjustments...");
    SetFormTexts(actionRender_photo, "Render photo...", "F9");
    SetFormTexts(actionExport_image, "Export image...");
    SetFormTexts(actionExport_material, "Export material...", "F10");
    SetFormTexts(actionExport_image_sequence, "Export image sequence...");
    SetFormTexts(actionPackage, "Package tree...", "Ctrl+P");
    SetFormTexts(actionSupportPackage, "Package tree for support...");
    SetFormTexts(actionExit, "E&xit", nullptr, "Exit the Grovanith Modeler application");
    SetFormTexts(actionOpen_compute_disabled, "Open (compute disabled)...");
    SetFormTexts(actionShow_recent_files, "Show recent files...", "Ctrl+R");
    SetFormTexts(actionRecentFiles, "&Recent files");

    SetFormTexts(actionUndo, "&Undo", "Ctrl+Z");
    SetFormTexts(actionRedo, "&Redo", "Ctrl+Y");
    SetFormTexts(actionUndo_selection, "U&ndo selection", "Alt+Z");
    SetFormTexts(actionRedo_selection, "R&edo selection", "Alt+Y");
    SetFormTexts(actionTree_info, "&Tree info...");
    SetFormTexts(actionPreferences, "&Preferences...");

    SetFormTexts(actionGenerate_collision_primitives, "&Generate collision objects...");
    SetFormTexts(actionCompute_ambient_occlusion, "&Render ambient occlusion", "O");
    SetFormTexts(actionClear_ambient_occlusion, "C&lear ambient occlusion");
    SetFormTexts(actionCreate_Geometry_Force_from_selected_generators,
                 "Create geometry force from selected generators");
    SetFormTexts(actionCreate_collection_from_selection, "Cr&eate collection from selection");
    SetFormTexts(actionScene_unit_conversion, "&Scene unit conversion...");
    SetFormTexts(actionArbitrary_scene_scale, "&Arbitrary scene scale...");
    SetFormTexts(actionWind_wizard, "Wind wizard...");
    SetFormTexts(actionGrowth_wizard, "Growth wizard...");
    SetFormTexts(actionRemove_unused_assets, "Remove unused assets");
    SetFormTexts(actionReset_lightmap_scalars, "Reset lightmap scalars");
    SetFormTexts(actionAtlas_creator, "Atlas creator...");
    SetFormTexts(actionSwitch_to_Substances_where_possible, "Switch to Substances where possible");

    SetFormTexts(actionEdit_Tree_Window_properties, "Edit Tree Window properties...");
    SetFormTexts(actionNormal, "Normal");
    SetFormTexts(actionFullscreen_2, "Full screen");
    SetFormTexts(actionFullscreen_no_bars, "Full screen, no bars");
    SetFormTexts(dockbars, "dockbars");
    SetFormTexts(m_pwMenuResetLayout, "&Reset layout...");

    SetFormTexts(actionUser_manual, "&User manual...", "F1");
    SetFormTexts(actionVideo_tutorials, "Video tutorials...");
    SetFormTexts(actionAbout_Grovanith_Modeler, "&About Grovanith Modeler...");
    SetFormTexts(actionShop_for_tree_models_2, "&Shop for models...");
    SetFormTexts(actionSupport_for_UE4_integration_issues, "Support for UE4 integration issues...");
    SetFormTexts(actionSupport_for_modeling_issues, "Support for modeling issues...");
    SetFormTexts(actionFollow_us_on_Twitter_2, "Follow us on Twitter...");
    SetFormTexts(actionYouTube_channel_2, "YouTube channel...");
    SetFormTexts(actionFacebook_2, "Facebook...");
    SetFormTexts(actionWebSite, "Grovanith Modeler web site...");
    SetFormTexts(actionProcess_tree_templates, "Process tree templates");

    SetFormTexts(actionCascade, "&Cascade tree windows");
    SetFormTexts(actionTile, "&Tile tree windows");
    SetFormTexts(actionGeneration, "&Generation editor");
    SetFormTexts(actionMaterial, "&Materials");
    SetFormTexts(actionMesh, "M&eshes");
    SetFormTexts(actionDisplacement, "&Displacements");
    SetFormTexts(actionMask, "M&asks");
    SetFormTexts(actionConsole, "&Console");
    SetFormTexts(actionTimeline, "Timeline");
    SetFormTexts(actionMaterialSet, "Material sets");
    SetFormTexts(actionRules, "Rules");
    SetFormTexts(actionImport_cameras_from_FBX, "Import cameras from FBX");
    SetFormTexts(actionCheck_for_updates, "&Check for updates...");

    menuFile->setTitle(FormText("&File"));
    menuAdvanced->setTitle(FormText("Advanced"));
    menuRecents->setTitle(FormText("Recents"));
    menuEdit->setTitle(FormText("&Edit"));
    menuTools->setTitle(FormText("&Tools"));
    menuWindow->setTitle(FormText("&Window"));
    menuFullscreen->setTitle(FormText("Fullscreen"));
    menuHelp->setTitle(FormText("&Help"));
}
