// CTreeWindow: what the window draws and how — the show, selection and window menus, the draw-flag toggles, the
// selection style, the background menu and image, the collision quality and shade pruning of the view, the season
// and resolution pop-ups, and two edit commands (convert to hand drawn, duplicate).
#include "tree_window/TreeWindow.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"

#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "property_pane/ResolutionSelector.h"
#include "property_pane/SeasonSelector.h"
#include "shell/mainwindow.h"
#include "widgets/KeepWidgetOnScreen.h"
#include "widgets/ViewPreferences.h"

#include <GL/glew.h>
#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

namespace
{
// The show menu's own draw-flag entries with their bits (the tool bar's six come first, as actions of their own).
struct SDrawFlagEntry
{
        // The caption goes through tr() when the menu is built. QMenu draws what follows a tab in
        // its shortcut column, so "Normals\tN" shows N at the right but binds no key by itself.
        const char* m_szText;
        // The bit travels as the action's data, and SlotToggleDrawFlag reads it back from there.
        // The same value decides the check mark when the menu is built.
        uint32_t m_uiBit;
};
constexpr SDrawFlagEntry c_aShowMenuDrawFlags[] = {
    {"Bones", 0x20}, {"Hints", 0x80}, {"Normals\tN", 0x100}, {"Disable two sided rendering", 0x200000},
    {"Cages", 0x100000},
};

// The collision menu's overlap levels.
constexpr float c_afClusterOverlaps[] = {0.0f, 0.15f, 0.35f, 0.8f};

// For entries without a slot: the caller keeps the returned pointer and compares it with what
// QMenu::exec returns. The menu owns the action, so the pointer is good only while the menu lives.
QAction* AddChecked(QMenu& menu, const QString& strText, bool bChecked)
{
    QAction* pAction = menu.addAction(strText);
    pAction->setCheckable(true);
    pAction->setChecked(bChecked);
    return pAction;
}

// For entries that act through a slot. The slot is connected to triggered(), which setChecked does
// not emit, so giving the entry its initial check mark does not run the command.
QAction* AddChecked(QMenu& menu, const QString& strText, bool bChecked, const QObject* pReceiver, const char* szSlot)
{
    QAction* pAction = menu.addAction(strText, pReceiver, szSlot);
    pAction->setCheckable(true);
    pAction->setChecked(bChecked);
    return pAction;
}

// A window property that does not exist reads as off, so its menu entry appears unchecked instead
// of the menu failing.
bool PropertyIsOn(OxaProperty* pProperty)
{
    return pProperty != nullptr && pProperty->GetClampedBool();
}

// Whether the model's last gathered selection holds anything that can be highlighted.
bool HasHighlightableSelection(const CTreeModel& model)
{
    return model.m_nSelectedGenerators > 0 || model.m_nSelectedLinks > 0 || model.m_nSelectedObjects > 0 ||
           model.m_nSelectedForces > 0;
}

// The button's bottom left corner in screen coordinates, where the season and resolution pop-ups
// open.
QPoint BelowButton(const QPushButton* pButton)
{
    return pButton->mapToGlobal(pButton->rect().bottomLeft());
}
} // namespace

// Serves the actions that carry a draw-flag mask as their data. The mask is taken from sender(),
// so a direct call, which has no sending action, changes nothing.
void CTreeWindow::SlotToggleDrawFlag()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (pAction == nullptr)
        return;
    // A user's own choice of extras replaces the remembered ones.
    m_nRestoreExtras = 0;
    GetTreeModel().ToggleDrawBits(pAction->data().toUInt());
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->DockingBarsChanged();
    g_pSysApp->RequestToolbarRefresh();
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::SlotSelectionStyleResult()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    // Only a real change of style marks the selection display stale; choosing the style already in
    // use just redraws. The style is a global, not a member of this window, and 0 is outline, 1
    // wireframe.
    if (pAction != nullptr && pAction->data().toInt() != g_nSelectionStyle)
    {
        g_nSelectionStyle = pAction->data().toInt();
        GetTreeModel().MarkSelectionDisplayStale();
    }
    g_pSysApp->RequestRedrawAll();
}

// Shared by the show menu and the selection menu, so that both offer the same styles.
// bHighlightHint only changes the key text shown beside the first entry, not what the entry does.
void CTreeWindow::AddSelectionStyleEntries(QMenu& menu, bool bHighlightHint)
{
    const QString strHighlight = bHighlightHint ? tr("Toggle highlighting") + QStringLiteral("\t~,`")
                                                : tr("Toggle highlighting") + QStringLiteral("\t~");
    menu.addAction(strHighlight, this, SLOT(SlotToggleHighlighting()))
        ->setEnabled(HasHighlightableSelection(GetTreeModel()));
    menu.addSeparator();
    // The data must equal the style number tested for the check mark on the same line, because
    // SlotSelectionStyleResult stores that data as the new style.
    AddChecked(menu, tr("Outline"), g_nSelectionStyle == 0, this, SLOT(SlotSelectionStyleResult()))->setData(0);
    AddChecked(menu, tr("Wireframe"), g_nSelectionStyle == 1, this, SLOT(SlotSelectionStyleResult()))->setData(1);
}

// Builds the menu afresh at each call, so checks and enabled states come from the current model,
// window properties and manipulator. Nearly all entries act through their slots; the gizmo entry
// alone is handled here after exec returns.
void CTreeWindow::SlotNewShowMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    CTreeModel& model = GetTreeModel();
    QMenu menu;
    menu.addSeparator();
    // The ribbon's draw-flag actions themselves, so that their checks and keys stay one.
    for (QAction* pAction : m_vecDrawFlagActions)
    {
        const uint32_t uiMask = pAction->data().toUInt();
        // The action is shared with the ribbon, so its check is brought in line with the model
        // before it is shown. Setting it emits toggled() but not triggered(), so a slot connected
        // to triggered() does not flip the bits.
        pAction->setChecked(model.AnyDrawBitSet(uiMask));
        menu.addAction(pAction);
    }
    menu.addSeparator();
    for (const SDrawFlagEntry& entry : c_aShowMenuDrawFlags)
        AddChecked(menu, tr(entry.m_szText), model.AnyDrawBitSet(entry.m_uiBit), this,
                   SLOT(SlotToggleDrawFlag()))
            ->setData(entry.m_uiBit);
    AddChecked(menu, tr("Ground"), PropertyIsOn(GetWindowProperty(WP_SHOW_GROUND)), this, SLOT(ToggleGroundShadow()));
    menu.addSeparator();
    AddChecked(menu, tr("Beauty render"), m_bBeautyRender, this, SLOT(SlotToggleBeautyRender()));
    menu.addSeparator();
    QMenu* pStyle = menu.addMenu(tr("Selection style"));
    AddSelectionStyleEntries(*pStyle, true);
    // Beauty render greys out the selection style, grid, height indicator, gizmo and overlay
    // entries. The draw flags and the ground stay available.
    pStyle->setEnabled(!m_bBeautyRender);
    menu.addSeparator();
    AddChecked(menu, tr("Grid"), PropertyIsOn(GetWindowProperty(WP_SHOW_GRID)), this, SLOT(ToggleGrid()))
        ->setEnabled(!m_bBeautyRender);
    AddChecked(menu, tr("Height indicator"), PropertyIsOn(GetWindowProperty(WP_SHOW_HEIGHT)), this,
               SLOT(ToggleHeightIndicator()))
        ->setEnabled(!m_bBeautyRender);
    CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    // The sense is inverted: 0 means the entry is checked, 1 unchecked. With the value at 0,
    // choosing the entry stores 1, and the next menu shows it without a check.
    QAction* pGizmo = AddChecked(menu, tr("Art director gizmo"), manipulator.m_nArtDirectorGizmo == 0);
    pGizmo->setEnabled(!m_bBeautyRender);
    QMenu* pOverlay = menu.addMenu(tr("Overlay"));
    pOverlay->setEnabled(!m_bBeautyRender);
    AddChecked(*pOverlay, tr("Text"), PropertyIsOn(GetWindowProperty(WP_SHOW_OVERLAY)), this, SLOT(ToggleOverlay()));
    AddChecked(*pOverlay, tr("Light"), PropertyIsOn(GetWindowProperty(WP_SHOW_LIGHT)), this, SLOT(ToggleLight()));
    AddFanVisibilityMenu(*pOverlay);
    AddChecked(*pOverlay, tr("Axis indicator"), PropertyIsOn(GetWindowProperty(WP_SHOW_AXIS_INDICATOR)), this,
               SLOT(ToggleAxisIndicator()));

    // exec blocks until the menu closes, and slots of the chosen entry have already run when it
    // returns. A dismissed menu returns null, which matches no entry below.
    QAction* pChosen = menu.exec(QCursor::pos());
    // The ribbon's actions stay its own after the menu is gone.
    for (QAction* pAction : m_vecDrawFlagActions)
        menu.removeAction(pAction);
    if (pChosen == pGizmo)
    {
        manipulator.m_nArtDirectorGizmo = manipulator.m_nArtDirectorGizmo == 0 ? 1 : 0;
        g_pSysApp->RequestRedrawAll();
    }
}

void CTreeWindow::SlotNewSelectionMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    QMenu menu;
    AddSelectionStyleEntries(menu, false);
    menu.exec(QCursor::pos());
}

// Offers several of the show menu's toggles through the same slots and properties, so a change
// made in one menu shows in the other. Here the entries stay enabled during beauty render.
void CTreeWindow::SlotWindowMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    QMenu menu;
    menu.addAction(tr("Edit window properties..."), this, SLOT(SlotWindowProperties()));
    menu.addSeparator();
    AddChecked(menu, tr("Overlay"), PropertyIsOn(GetWindowProperty(WP_SHOW_OVERLAY)), this, SLOT(ToggleOverlay()));
    AddChecked(menu, tr("Light"), PropertyIsOn(GetWindowProperty(WP_SHOW_LIGHT)), this, SLOT(ToggleLight()));
    AddFanVisibilityMenu(menu);
    AddChecked(menu, tr("Axis indicator"), PropertyIsOn(GetWindowProperty(WP_SHOW_AXIS_INDICATOR)), this,
               SLOT(ToggleAxisIndicator()));
    AddChecked(menu, tr("Height indicator"), PropertyIsOn(GetWindowProperty(WP_SHOW_HEIGHT)), this,
               SLOT(ToggleHeightIndicator()));
    AddChecked(menu, tr("Ground"), PropertyIsOn(GetWindowProperty(WP_SHOW_GROUND)), this, SLOT(ToggleGroundShadow()));
    AddChecked(menu, tr("Grid"), PropertyIsOn(GetWindowProperty(WP_SHOW_GRID)), this, SLOT(ToggleGrid()));
    menu.addSeparator();
    menu.addAction(tr("Edit background properties..."), this, SLOT(SlotEditBackground()));
    menu.exec(QCursor::pos());
}

// strHdriFile is the file that becomes the background image if HDRI is chosen; a texture of 0 or
// an empty name leaves that entry disabled.
void CTreeWindow::ShowBackgroundMenu(const std::string& strHdriFile, unsigned int uiHdriTexture)
{
    if (g_pSysApp->IsBatchMode())
        return;
    // The light's HDRI can stand behind the tree only when it was loaded and its file is still there.
    const bool bUsable = uiHdriTexture != 0;
    QMenu menu;
    QAction* pAmbient = menu.addAction(tr("Ambient"));
    QAction* pHdri = menu.addAction(tr("HDRI"));
    pHdri->setEnabled(bUsable && !strHdriFile.empty() && QFileInfo::exists(QString::fromStdString(strHdriFile)));
    menu.addSeparator();
    QAction* pSettings = menu.addAction(tr("Go to window settings..."));
    // The menu is a local that outlives this call, so the action pointers handed over are still
    // valid when they are compared with the choice.
    ApplyBackgroundChoice(menu.exec(QCursor::pos()), pAmbient, pHdri, pSettings, strHdriFile);
}

// Tells the choice by comparing pointers. A dismissed menu leaves before the redraw request; a
// missing style or image property skips just its own write.
void CTreeWindow::ApplyBackgroundChoice(QAction* pChosen, QAction* pAmbient, QAction* pHdri, QAction* pSettings,
                                        const std::string& strHdriFile)
{
    OxaProperty* pStyle = GetWindowProperty(WP_BACKGROUND_STYLE);
    if (pChosen == nullptr)
        return;
    if (pChosen == pAmbient)
    {
        if (pStyle != nullptr && pStyle->GetClampedInt() != 0)
            pStyle->SetClampedInt(0);
    }
    else if (pChosen == pHdri)
    {
        // Style 5 goes with the HDRI entry as 0 does with Ambient. The image below is written even
        // when the style is already 5, so a different HDRI file replaces the former one.
        if (pStyle != nullptr && pStyle->GetClampedInt() != 5)
            pStyle->SetClampedInt(5);
        if (OxaProperty* pImage = GetWindowProperty(WP_BACKGROUND_IMAGE))
            pImage->SetString(strHdriFile);
    }
    else if (pChosen == pSettings)
    {
        // The general deselection comes before SetSelected, so that this window ends up as the
        // selected object.
        g_pSysApp->SelectAll(false);
        SetSelected(true);
        g_pSysApp->ActivateTreeWindow(nullptr);
    }
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::SlotSelectBackgroundImage()
{
    // The file dialog belongs to MainWindow, while g_pSysApp is held by a more general type. If
    // the application object is something else, the command does nothing.
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    if (pMainWindow == nullptr)
        return;
    const QString strFile = pMainWindow->GetOpenFileName(
        m_pViewWidget, tr("Background image"),
        QStringLiteral("Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;"
                       "Direct Draw Surface (*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;"
                       "JPEG (*.jpg *.jpeg);;PNG (*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;All (*.*);;"),
        QString());
    // Cancelling the dialog gives an empty name, and the present image then stays.
    if (strFile.isEmpty())
        return;
    // The path is stored as UTF-8. Only the image is written here; the background style is not
    // touched by this slot.
    if (OxaProperty* pImage = GetWindowProperty(WP_BACKGROUND_IMAGE))
        pImage->SetString(strFile.toUtf8().toStdString());
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::SlotEditBackground()
{
    g_pSysApp->ShowWindowProperties();
    g_pSysApp->SetStatusText("Background");
}

void CTreeWindow::SlotCollision()
{
    if (g_pSysApp->IsBatchMode())
        return;
    CTreeModel& model = GetTreeModel();
    QMenu menu;
    const char* aszQualities[] = {"None", "Low quality", "Medium quality", "High quality"};
    QAction* apQualities[4] = {};
    // The loop index is the quality value itself, 0 for None up to 3 for High. Reordering the
    // captions would change what ApplyCollisionChoice stores for them.
    for (int i = 0; i < 4; ++i)
        apQualities[i] = AddChecked(menu, tr(aszQualities[i]), model.m_eCollisionQuality == i);
    menu.addSeparator();
    QMenu* pOverlap = menu.addMenu(tr("Cluster plane overlap prevention"));
    pOverlap->setEnabled(model.m_eCollisionQuality != 0);
    const char* aszOverlaps[] = {"None", "Low", "Medium", "High"};
    QAction* apOverlaps[4] = {};
    // Exact float comparison works for values that ApplyCollisionChoice took from this same table.
    // A scale from elsewhere, say 0.2, matches no level and leaves all four entries unchecked.
    for (int i = 0; i < 4; ++i)
        apOverlaps[i] = AddChecked(*pOverlap, tr(aszOverlaps[i]), model.m_fClusterPlaneScale == c_afClusterOverlaps[i]);
    QAction* pSpherical = AddChecked(menu, tr("Use spherical test for leaves"), model.m_bSphericalTests);
    pSpherical->setEnabled(model.m_eCollisionQuality != 0);
    ApplyCollisionChoice(menu.exec(QCursor::pos()), apQualities, apOverlaps, pSpherical);
}

// The array references fix the length at four, matching the loop below. The position of the chosen
// action is the value to store: the third overlap entry has index 2 and gives 0.35.
void CTreeWindow::ApplyCollisionChoice(QAction* pChosen, QAction* const (&apQualities)[4],
                                       QAction* const (&apOverlaps)[4], QAction* pSpherical)
{
    if (pChosen == nullptr)
        return;
    CTreeModel& model = GetTreeModel();
    // The undo state is saved before the model is touched, so it holds the old settings.
    // Dismissing the menu has already returned and saves nothing.
    g_pSysApp->SaveUndoState(this, "collision", false);
    for (int i = 0; i < 4; ++i)
    {
        if (pChosen == apQualities[i])
            model.m_eCollisionQuality = i;
        if (pChosen == apOverlaps[i])
            model.m_fClusterPlaneScale = c_afClusterOverlaps[i];
    }
    if (pChosen == pSpherical)
        model.m_bSphericalTests = !model.m_bSphericalTests;
    model.m_bFullRecompute = true;
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::SlotShadePruning()
{
    if (g_pSysApp->IsBatchMode())
        return;
    CTreeModel& model = GetTreeModel();
    QMenu menu;
    QAction* pPruning = AddChecked(menu, tr("Pruning"), model.m_bShadePruning);
    // A dismissed menu returns null, which differs from pPruning, so neither undo nor recompute
    // follows.
    if (menu.exec(QCursor::pos()) != pPruning)
        return;
    g_pSysApp->SaveUndoState(this, "shade pruning", false);
    // The click has already flipped the checkable action by the time exec returns, so its check is
    // the new value. Negating it here would put the old setting back.
    model.m_bShadePruning = pPruning->isChecked();
    model.m_bFullRecompute = true;
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::SlotSeason()
{
    if (m_pSeasonSelector == nullptr || m_pSeasonButton == nullptr)
        return;
    // Each show loads the season and labels of the model afresh.
    m_pSeasonSelector->ShowAt(BelowButton(m_pSeasonButton));
}

// Moves the selector below its button and corrects the position before showing it, so it does not
// first appear off screen. showNormal also restores a minimized widget; raising, activating and
// focusing then bring the keyboard to it.
void CTreeWindow::SlotResolutionMenu()
{
    if (m_pResolutionSelector == nullptr || m_pLodButton == nullptr)
        return;
    m_pResolutionSelector->move(BelowButton(m_pLodButton));
    KeepWidgetOnScreen(m_pResolutionSelector);
    m_pResolutionSelector->showNormal();
    m_pResolutionSelector->raise();
    m_pResolutionSelector->activateWindow();
    m_pResolutionSelector->setFocus();
}

// The resolution comes as a float in the sending action's data. Selection and edit node are
// cleared before the value changes, and the tree is invalidated from its root, if it has one.
void CTreeWindow::SlotNewResolution()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (pAction == nullptr)
        return;
    CTreeModel& model = GetTreeModel();
    g_pSysApp->SelectAll(false);
    model.SetEditNode(nullptr);
    model.m_fResolution = pAction->data().toFloat();
    if (model.m_pRootNode != nullptr)
        model.m_pRootNode->InvalidateSubtree();
    model.m_bRecomputePending = true;
    UpdateResolutionIcon();
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::SlotConvertToHandDrawn()
{
    CTreeModel& model = GetTreeModel();
    // Gathered into a list of its own before any node is toggled. Selected objects that are not
    // nodes, such as generators, fail the cast and are skipped.
    std::vector<OxaPropertyContainer*> vecSelected;
    model.GatherSelection(vecSelected, true);
    for (OxaPropertyContainer* pObject : vecSelected)
        if (auto* pNode = dynamic_cast<CNode*>(pObject))
            model.ToggleHandDrawnNode(pNode);
    model.m_bRecomputePending = true;
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, true);
}

void CTreeWindow::SlotDuplicate()
{
    // Through a document of its own, so that what the user copied before stays on the clipboard.
    OxaMasterXMLInterface xml;
    // Pasting happens only if the copy reports success, so a failed copy adds nothing to the
    // model.
    if (CopySelection(&xml, false))
        PasteObjects(&xml);
}

// Flips between 0 and 1, and any other value becomes 0. Besides the full recompute, the GPU side
// is marked for rebuilding: force meshes, the model's buffers, the generators' vertex buffers and
// those for selection and hover.
void CTreeWindow::SlotComputeStyle()
{
    CTreeModel& model = GetTreeModel();
    // The ribbon's caption reads the same flag: "Quantized" while it is on.
    model.m_eComputeStyle = model.m_eComputeStyle != 0 ? 0 : 1;
    model.m_bFullRecompute = true;
    // GLEW fills this function pointer when it is initialised. While it is null no GL call can be
    // made, so the whole buffer part is skipped; the recompute flag and the tool bar update still
    // apply.
    if (glUseProgram != nullptr)
    {
        // Program 0 unbinds the current shader program before the buffers are reset.
        glUseProgram(0);
        for (CForceObject* pForce : model.m_vecForces)
            if (pForce != nullptr)
                pForce->m_bMeshBindingDirty = true;
        model.m_bBuffersDirty = true;
        for (CGenerator* pGenerator : model.m_vecGenerators)
            if (pGenerator != nullptr)
                pGenerator->ResetVertexBuffers(model.m_nLodCount);
        model.m_bSelectionBuffersDirty = true;
        model.m_bHoverBuffersDirty = true;
    }
    RequestRedraw();
    UpdateToolBarState();
}
