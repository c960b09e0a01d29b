// CTreeWindow: the widgets of the window's display group: the messages dialog, the ribbon of grouped buttons
// above the view (expanded with captions or compressed to icons), the LOD button's resolution icon and the
// hidden draw-flag actions.
#include "tree_window/TreeWindow.h"

#include "generation_editor/AddTemplateDialog.h"
#include "generation_editor/GenerationEditor.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "widgets/DisplaySystemGroupWidget.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/ErrorDialog.h"
#include "widgets/MenuButton.h"
#include "widgets/SvgIconEngine.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <algorithm>

namespace
{
// SetupGui reads this key once and ApplyRibbonCompression writes it back, so both must go through
// the same constant. Changing the string makes the program forget the state users have stored.
constexpr const char* c_szCompressedToolbarKey = "preferences/m_bCompressedToolbar";
// Used by UpdateResolutionIcon alone. The LOD row of the button table has no tint of its own, so
// this colour appears once one of the level icons has replaced the row's icon.
constexpr const char* c_szResolutionIconColor = "#b796ea";

// The values index both the title array and the array of group boxes in SetupGui, so real groups
// count up from zero without gaps and eRibbonGroupCount follows the last of them. eRibbonNoGroup
// is outside that range and must be tested for before indexing.
enum ERibbonGroup : int
{
    eRibbonMode,
    eRibbonEdit,
    eRibbonScene,
    eRibbonView,
    eRibbonPost,
    eRibbonGroupCount,
    eRibbonNoGroup = -1, // hidden, in no layout
};

// A mid grey that shows on the ribbon's light and dark backgrounds alike (the default tint is nearly white).
constexpr const char* c_szCompressIconColor = "#8c8c8c";

// Titles in the order of ERibbonGroup. A new group needs its title at the same position: the array
// is sized by eRibbonGroupCount, so a forgotten entry compiles and leaves a null pointer.
constexpr const char* c_aszRibbonGroupTitles[eRibbonGroupCount] = {"Mode", "Edit", "Scene", "View", "Post"};

// One row of the button table. Rows are filled by position and several neighbouring fields are
// bools, so a field inserted or swapped in the middle can shift the meaning of existing rows
// without a compile error.
struct SRibbonButton
{
        // A pointer to the window's member, not to a button: the loop in SetupGui stores the new
        // button through it, so that the other methods can use m_pLodButton or m_pAddButton by
        // name.
        QPushButton* CTreeWindow::*m_pButton;
        int m_eGroup;
        // Also remembered in m_vecRibbonCaptions, from which ApplyRibbonCompression restores the
        // text when the ribbon expands.
        const char* m_szCaption;
        // An SVG icon name, a PNG file of the tool-bar folder (ending in ".png"), or none.
        const char* m_szIcon;
        // Applies to SVG icons only; a PNG is shown in its own colours.
        const char* m_szColor; // null: the icon engine's default tint
        // Chooses between CMenuButton and a plain QPushButton. Either kind reports its click
        // through the same clicked() connection.
        bool m_bMenuButton;
        bool m_bCheckable;
        // Text made by SLOT(), which Qt matches by name at run time: a misspelt slot still
        // compiles. Null makes no clicked() connection, as for Fast Edit, which is connected
        // through toggled(bool) after the loop.
        const char* m_szSlot;
        // Qt style sheets can select widgets by this name, so renaming one can change how the
        // button looks.
        const char* m_szObjectName; // null: "RibbonButton"
        bool m_bFixedSize;
        // A hidden button is still created and stored in its member, so code using the pointer
        // works. In a group's layout it takes no room until shown.
        bool m_bHidden;
        const char* m_szInitialText; // null: the caption
        const char* m_szToolTip;
};

// The buttons in layout order within each group; the "Compute Style" caption is the one that compressing keeps.
const SRibbonButton c_aRibbonButtons[] = {
    {&CTreeWindow::m_pGeneratorButton, eRibbonMode, "Generator", "generator", nullptr, false, true,
     SLOT(SlotGeneratorEdit()), "LeftRibbon", true, false, "Generators",
     "All property edits apply to the selected generator(s).  This mode affects all of the individuals nodes\n"
     "created by the generator(s) and allows parent curve editing.\n\nHot key: Tab"},
    {&CTreeWindow::m_pNodeButton, eRibbonMode, "Node", "nodes", "#cc9966", false, true, SLOT(SlotNodeEdit()),
     "MiddleRibbon", true, false, "Nodes",
     "All property edits apply to the selected node(s).  Property edits in this mode are offsets to the\n"
     "the value computed by the generator and should be used for fine tuning only.\n\nHot key: Tab"},
    {&CTreeWindow::m_pFreehandButton, eRibbonMode, "Freehand", "freehand", "#72bbff", false, true,
     SLOT(SlotFreehandEdit()), "RightRibbon", true, false, nullptr,
     "Use the freehand tools to shape and edit individual nodes manually.\n\nHot key: Tab"},
    {&CTreeWindow::m_pComputeStyleButton, eRibbonMode, "Compute Style", nullptr, nullptr, false, false,
     SLOT(SlotComputeStyle()), nullptr, true, false, nullptr, "Change the algorithm by which the model is computed.\n"},
    {&CTreeWindow::m_pAddButton, eRibbonEdit, "Add", "plus-square", "#b796ea", true, false, SLOT(SlotAddGeometry()),
     nullptr, false, false, nullptr,
     "Add geometry to the model based on a set of predefined templates.  Once a template has been added,\n"
     "select any of the new generators to edit the model."},
    {&CTreeWindow::m_pVisibilityButton, eRibbonEdit, "Visibility", "binoculars", "#b796ea", true, false,
     SLOT(SlotVisibilityMenu()), nullptr, false, false, nullptr,
     "Control how much of the model is visible.  Use these options to\ntemporarily reduce computing and rendering "
     "complexity."},
    {&CTreeWindow::m_pSeasonButton, eRibbonEdit, "Season", "calendar", "#b796ea", true, false, SLOT(SlotSeason()),
     nullptr, false, false, nullptr,
     "Set the season of the current model.  This is applicable to any models that makes use of the season\n"
     "properties on generators and the season curves on materials.\n\nHot key: Alt+S"},
    {&CTreeWindow::m_pLodButton, eRibbonEdit, "LOD", "resolution", nullptr, true, false, SLOT(SlotResolutionMenu()),
     nullptr, false, false, nullptr,
     "Set the polygonal resolution for this model.\n\nHot keys: D - decrease resolution, Ctrl+D increase "
     "resolution"},
    {&CTreeWindow::m_pSceneObjectsButton, eRibbonScene, "Scene Objects", "cube", nullptr, true, false,
     SLOT(SlotSceneObjectsMenu()), nullptr, false, false, nullptr,
     "Manage scene objects (Forces, Collision Objects, Scene Cameras, and Projectors)"},
    {&CTreeWindow::m_pForcesButton, eRibbonScene, "Forces", "forces_icon.png", nullptr, false, false,
     SLOT(SlotNewForcesMenu()), nullptr, false, false, nullptr,
     "Access force functions.  Forces are modeling tools that manipulate growth in world-space.  Examples\n"
     "of their use include gravity (downward direction forces) and growing geometry around 3d\n"
     "geometry (geometry forces)\n\nHot key: 6 (toggles forces in the viewport)"},
    {&CTreeWindow::m_pCollisionObjectsButton, eRibbonScene, "Collision Objects", "plant", nullptr, true, false,
     SLOT(SlotNewCollisionObjectsMenu()), nullptr, false, false, nullptr,
     "Access collision object functions.  Collision objects are simple geometric primitives\n"
     "that can be accessed via the SDK to assist with collision at run-time.\n\n"
     "Hot key: 7 (toggles collision objects in the viewport)"},
    {&CTreeWindow::m_pWindButton, eRibbonScene, "Wind", "wind", nullptr, true, false, SLOT(SlotNewWindMenu()), nullptr,
     false, false, nullptr,
     "Access high level wind functions.  Wind is controlled by a combination of properties in the\n"
     "model (typically in the 'Wind' group) and properties of the fan object.\n\nHot key: 8 (toggles wind)"},
    {&CTreeWindow::m_pLightButton, eRibbonScene, "Light", "sun", nullptr, true, false, SLOT(SlotNewLightMenu()),
     nullptr, false, false, "Light", "Access light properties."},
    {&CTreeWindow::m_pCamerasButton, eRibbonScene, "Cameras", "scene_camera_icon.png", nullptr, false, false,
     SLOT(SlotNewCameraMenu()), nullptr, false, false, nullptr,
     "Add scene cameras to the model and look through them."},
    {&CTreeWindow::m_pRenderButton, eRibbonView, "Render", "globe", "#7faecf", true, false,
     SLOT(SlotNewRenderModeMenu()), nullptr, false, false, nullptr,
     "Specify the style in which the scene is rendered."},
    {&CTreeWindow::m_pShowButton, eRibbonView, "Show", "eye", "#7faecf", true, false, SLOT(SlotNewShowMenu()), nullptr,
     false, false, nullptr, "Control which geometry types are shown in the viewport."},
    {&CTreeWindow::m_pGizmoButton, eRibbonView, "Gizmo", "gizmo", "#7faecf", true, false, SLOT(SlotGizmo()), nullptr,
     false, false, nullptr, "Set options for the transform gizmo.\n"},
    {&CTreeWindow::m_pZoomButton, eRibbonView, "Zoom", "magnifying-glass", "#7faecf", false, false,
     SLOT(SlotZoomSmart()), nullptr, false, false, nullptr,
     "Zoom the camera view to show the selection.  If nothing is selected, zoom out far enough to show the whole "
     "model.\n\nHot key: Z"},
    {&CTreeWindow::m_pTargetButton, eRibbonView, "Target", "view_target_icon.png", nullptr, false, false,
     SLOT(SlotNavigationFocus()), nullptr, false, true, nullptr,
     "Click this button and then click any spot on the model to set the view's\npivot point on that part of the "
     "model.  The camera will zoom to and pivot around\nthe selected point.\n\nHot key: N\n('double-clicking' "
     "anywhere on the model is a shortcut for this action)"},
    {&CTreeWindow::m_pAOButton, eRibbonPost, "AO", "circle-half-tilt", "#aec07d", false, false, SLOT(SlotAO()), nullptr,
     false, false, nullptr,
     "Compute ambient occlusion on the model. Once computed, ambient occlusion settings can be edited\n"
     "by selecting the light.  Recomputing the tree will clear AO values.\n\n\nHot key: O"},
    {&CTreeWindow::m_pCollisionButton, eRibbonPost, "Collision", "plant", "#aec07d", true, false, SLOT(SlotCollision()),
     nullptr, false, false, nullptr,
     "Eliminate colliding leaf meshes. Meshes are removed in the background according to the quality setting:\n\n"
     "High\t : leaf-leaf and leaf-branch collisions are eliminated, as many leaves as possible remain (slowest)\n"
     "Medium\t : leaf-leaf and leaf-branch collisions are eliminated, more leaves are removed in favor of faster "
     "execution\nLow\t : most leaf-leaf collision are eliminated, leaf-branch collisions are ignored\n"
     "None\t : collisions are ignored"},
    {&CTreeWindow::m_pShadeButton, eRibbonPost, "Shade", "visibility-cull", "#aec07d", true, false,
     SLOT(SlotShadePruning()), nullptr, false, false, nullptr, "Eliminate leaves hidden in the interior of the tree."},
    {&CTreeWindow::m_pExportButton, eRibbonPost, "Export", "export_icon.png", nullptr, false, false, SLOT(SlotExport()),
     nullptr, false, true, nullptr,
     "Export the model as a mesh (including animation, unwrapped textures, hierarchy, and other features if "
     "desired)."},
    {&CTreeWindow::m_pFastEditButton, eRibbonNoGroup, "Fast Edit", "focus_icon.png", nullptr, false, true, nullptr,
     nullptr, false, true, nullptr, "Enable this option to speed up computation time during edits."},
    {&CTreeWindow::m_pToolButton, eRibbonNoGroup, "Tool", "selection_only.png", nullptr, false, false,
     SLOT(SlotTransformMenu()), nullptr, false, true, nullptr, "Select which tool is used for selected scene objects."},
    {&CTreeWindow::m_pWindowButton, eRibbonNoGroup, "Window", "tree_window_properties.png", nullptr, false, false,
     SLOT(SlotWindowMenu()), nullptr, false, true, nullptr, "Edit the properties of this tree window."},
};

// A checkable action that stands for one or more bits of a draw mask.
struct SDrawFlagAction
{
        // Qt menus draw what follows the tab in the shortcut column. It is text only and binds no
        // key.
        const char* m_szText;
        // May cover several bits: 3 is 1 | 2, so Leaves stands for two flags, while the other rows
        // hold a single bit each.
        int m_nMask;
};

const SDrawFlagAction c_aDrawFlagActions[] = {
    {"Leaves\t1", 3},     {"Fronds\t2", 8},     {"Branches\t3", 4}, {"Zones / Meshes (no wind)\t4", 512},
    {"Proxies\t9", 4096}, {"Targets\t5", 1024},
};

// Picks the icon's source by the name's ending: "forces_icon.png" is loaded from a file, "cube"
// goes to the SVG engine. The test is case sensitive, so a name ending in ".PNG" would be taken
// for an SVG name.
QIcon RibbonIcon(const char* szIcon, const char* szColor)
{
    const QString strIcon = QString::fromUtf8(szIcon);
    if (strIcon.endsWith(".png"))
    {
        // The pictures lie in a folder beside the application's own: with /opt/app/bin as the
        // application directory, the path leads to /opt/app/app_data/Tree Window ToolBar/.
        const std::string strFolder = g_pSysApp != nullptr ? g_pSysApp->GetApplicationDir() : std::string();
        return QIcon(QString::fromUtf8(strFolder.c_str()) + "/../app_data/Tree Window ToolBar/" + strIcon);
    }
    // A transparent colour stands for "no tint given", which leaves the engine its default.
    return MakeSvgIcon(strIcon, szColor != nullptr ? QColor(szColor) : QColor(Qt::transparent));
}
} // namespace

// Builds the widgets from the two tables, then applies the stored compression state. The ribbon
// must already have a layout, because the groups are added to it. A widget that is not a
// CDisplaySystemGroupWidget changes nothing, so the members stay as they were; some methods below
// therefore test their button for null.
void CTreeWindow::SetupGui(QWidget* pGroupWidget)
{
    auto* pGroup = qobject_cast<CDisplaySystemGroupWidget*>(pGroupWidget);
    if (pGroup == nullptr)
        return;
    m_pViewWidget = pGroup->GetView();
    m_pRibbon = pGroup->GetRibbon();
    // In a narrow tab area the ribbon's groups wrap and, at worst, are cut off: the tab itself never grows wider
    // than the area for them.
    m_pRibbon->setSizePolicy(QSizePolicy::Ignored, m_pRibbon->sizePolicy().verticalPolicy());

    m_pMessagesDialog = new CErrorDialog(pGroup, this);
    m_pMessagesDialog->resize(386, 426);
    m_pMessagesDialog->setWindowTitle("Messages");
    m_pMessagesDialog->hide();

    QGroupBox* apGroups[eRibbonGroupCount] = {};
    for (int i = 0; i < eRibbonGroupCount; ++i)
    {
        apGroups[i] = new QGroupBox(c_aszRibbonGroupTitles[i], m_pRibbon);
        // Lets each group take a share of the spare room instead of staying at the size of its
        // buttons.
        apGroups[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        apGroups[i]->setContentsMargins(0, 0, 0, 0);
        // Constructing the layout with the group box installs it there, which is why the button
        // loop can reach it through layout(). With a font height of 16 the top margin below
        // becomes 20.
        auto* pLayout = new QHBoxLayout(apGroups[i]);
        // The buttons start below the group's title, which the group box draws along its top edge.
        pLayout->setContentsMargins(0, apGroups[i]->fontMetrics().height() + 4, 0, 0);
    }
    // The entries are plain button pointers that ApplyRibbonCompression writes through, so none
    // from an earlier setup may remain.
    m_vecRibbonCaptions.clear();
    for (const SRibbonButton& sButton : c_aRibbonButtons)
    {
        // The test keeps -1 from being used as an index. Buttons without a group become direct
        // children of the ribbon, which owns them although no layout places them.
        QWidget* pParent = sButton.m_eGroup == eRibbonNoGroup ? m_pRibbon : apGroups[sButton.m_eGroup];
        QPushButton* pButton = sButton.m_bMenuButton ? new CMenuButton(pParent) : new QPushButton(pParent);
        pButton->setObjectName(sButton.m_szObjectName != nullptr ? sButton.m_szObjectName : "RibbonButton");
        pButton->setText(sButton.m_szInitialText != nullptr ? sButton.m_szInitialText : sButton.m_szCaption);
        pButton->setToolTip(sButton.m_szToolTip);
        pButton->setCheckable(sButton.m_bCheckable);
        // Grouped buttons are drawn flat; of the three without a group, only Fast Edit is.
        pButton->setFlat(sButton.m_eGroup != eRibbonNoGroup ||
                         sButton.m_pButton == &CTreeWindow::m_pFastEditButton);
        if (sButton.m_szIcon != nullptr)
            pButton->setIcon(RibbonIcon(sButton.m_szIcon, sButton.m_szColor));
        if (sButton.m_bFixedSize)
            pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (sButton.m_szSlot != nullptr)
            connect(pButton, SIGNAL(clicked()), this, sButton.m_szSlot);
        // Widgets are appended, so the order of the table's rows is the order on screen.
        if (sButton.m_eGroup != eRibbonNoGroup)
            apGroups[sButton.m_eGroup]->layout()->addWidget(pButton);
        if (sButton.m_bHidden)
            pButton->hide();
        // Compute Style has no icon in the table, so with its text removed the button would be
        // blank. Leaving it out of the list keeps its caption in both states.
        if (sButton.m_pButton != &CTreeWindow::m_pComputeStyleButton)
            m_vecRibbonCaptions.emplace_back(pButton, QString::fromUtf8(sButton.m_szCaption));
        this->*sButton.m_pButton = pButton;
    }
    // Has to follow the loop, which sets m_pFastEditButton. Unlike clicked(), toggled(bool) also
    // fires when code changes the checked state.
    connect(m_pFastEditButton, SIGNAL(toggled(bool)), this, SLOT(SlotFastEdit(bool)));

    m_pCompressButton = new QPushButton(m_pRibbon);
    m_pCompressButton->setObjectName("m_pCompressButton");
    m_pCompressButton->setToolTip("Collapse or expand the toolbar.");
    m_pCompressButton->setIcon(MakeSvgIcon("arrows-in-simple", QColor(c_szCompressIconColor)));
    connect(m_pCompressButton, SIGNAL(clicked()), this, SLOT(SlotCompress()));
    for (QGroupBox* pRibbonGroup : apGroups)
        m_pRibbon->layout()->addWidget(pRibbonGroup);
    // Added after the groups so that it ends the ribbon.
    m_pRibbon->layout()->addWidget(m_pCompressButton);

    QToolBar* pToolBar = pGroup->GetToolBar();
    // The tool bar owns the actions; this list only points to them, in the order of the table.
    m_vecDrawFlagActions.clear();
    for (const SDrawFlagAction& flag : c_aDrawFlagActions)
    {
        QAction* pAction = pToolBar->addAction(flag.m_szText);
        pAction->setCheckable(true);
        pAction->setData(flag.m_nMask);
        // triggered() does not fire on setChecked(), so code can update the check marks without
        // running the slot.
        connect(pAction, SIGNAL(triggered()), this, SLOT(SlotToggleDrawFlag()));
        m_vecDrawFlagActions.push_back(pAction);
    }
    pToolBar->hide();

    // Must be read before ApplyRibbonCompression, which writes the member back and would overwrite
    // the stored choice. With nothing stored, the member keeps the value it had.
    const QSettings settings;
    if (settings.contains(c_szCompressedToolbarKey))
        m_bCompressedToolbar = settings.value(c_szCompressedToolbarKey).toBool();
    ApplyRibbonCompression();
}

// Brings the captions, the LOD icon and the compress button in line with m_bCompressedToolbar and
// stores the flag. Anything that changes the flag has to call this afterwards.
void CTreeWindow::ApplyRibbonCompression()
{
    // SetupGui relies on this call to give the LOD button the icon of the model's current level.
    UpdateResolutionIcon();
    for (const auto& [pButton, strCaption] : m_vecRibbonCaptions)
        pButton->setText(m_bCompressedToolbar ? QString() : strCaption);
    // The icon shows what the next click does: arrows pointing out while compressed, in while
    // expanded.
    if (m_pCompressButton != nullptr)
        m_pCompressButton->setIcon(MakeSvgIcon(m_bCompressedToolbar ? "arrows-out-simple" : "arrows-in-simple",
                                               QColor(c_szCompressIconColor)));
    QSettings().setValue(c_szCompressedToolbarKey, m_bCompressedToolbar);
}

void CTreeWindow::SlotCompress()
{
    m_bCompressedToolbar = !m_bCompressedToolbar;
    ApplyRibbonCompression();
}

void CTreeWindow::UpdateResolutionIcon()
{
    if (m_pLodButton == nullptr)
        return;
    // The selector's four levels exactly; a level set in between keeps the icon it had.
    const float fLevel = GetModel().m_fResolution;
    // Exact float comparison works only if the level was set from the same literals: 0.333f
    // matches, 0.3333f does not. The scale runs downwards, from 0 for high to 1 for draft.
    const char* szIcon = fLevel == 0.0f     ? "res-high"
                         : fLevel == 0.333f ? "res-med"
                         : fLevel == 0.667f ? "res-low"
                         : fLevel == 1.0f   ? "res-draft"
                                            : nullptr;
    if (szIcon != nullptr)
        m_pLodButton->setIcon(MakeSvgIcon(szIcon, QColor(c_szResolutionIconColor)));
}

// A plain click opens the template menu at the mouse; with Shift held, the template dialog opens
// below the button instead. Without a main window or its generation editor, neither appears.
void CTreeWindow::SlotAddGeometry()
{
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    CGenerationEditor* pEditor = pMainWindow != nullptr ? pMainWindow->GetGenerationEditor() : nullptr;
    if (pEditor == nullptr)
        return;
    if (QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) && m_pAddButton != nullptr)
    {
        // One dialog for the whole program, kept by the main window.
        auto* pDialog = pMainWindow->findChild<CAddTemplateDialog*>();
        // Parenting the dialog to the main window lets findChild find it on the next call, and Qt
        // deletes it along with that window.
        if (pDialog == nullptr)
            pDialog = new CAddTemplateDialog(pMainWindow);
        QPoint ptAt = m_pAddButton->mapToGlobal(m_pAddButton->rect().bottomLeft());
        if (const QScreen* pScreen = m_pAddButton->screen())
        {
            const QRect rcArea = pScreen->availableGeometry();
            // Keeps the dialog on the button's screen. With an area from 0 to 1919 and a dialog
            // 600 wide, a button at 1700 gives 1319. The inner max serves a dialog wider than the
            // area: std::clamp needs an upper bound not below the lower, and the left edge then
            // wins.
            ptAt.setX(std::clamp(ptAt.x(), rcArea.left(), std::max(rcArea.left(), rcArea.right() - pDialog->width())));
            ptAt.setY(std::clamp(ptAt.y(), rcArea.top(), std::max(rcArea.top(), rcArea.bottom() - pDialog->height())));
        }
        pDialog->move(ptAt);
        pDialog->show();
        // The dialog may already be open behind other windows, where show() alone would not bring
        // it forward.
        pDialog->raise();
        pDialog->activateWindow();
        pDialog->setFocus();
        return;
    }
    // Can live on the stack because exec() returns only after the menu has closed.
    QMenu menu;
    pEditor->FillTemplateMenu(&menu, std::string());
    if (!menu.isEmpty())
        menu.exec(QCursor::pos());
}
