// CTreeWindow: the view's context menu, which gathers the window's commands (adding scene objects, selecting,
// the clipboard, display toggles, render mode, zoom, camera, visibility, manipulator, layout, viewport and
// navigation), and the small builders other menus of the window reuse: the scene-object icons and the projector
// and mesh-helper menus. The menu itself changes nothing but the selection of "Add geometry"; its entries reach
// the window's slots.
#include "tree_window/TreeWindow.h"

#include "fbx/FbxNode.h"
#include "fbx/FbxSceneContext.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "shell/mainwindow.h"
#include "tables/CoreTables.h"
#include "tree_window/3d_display_system/Projection.h"
#include "widgets/MenuObjectData.h"
#include "widgets/SvgIconEngine.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <algorithm>
#include <cmath>

// The kind entries of "Add force" and the mesh entries of its "Geometry" (TreeWindowSceneMenus.cpp).
void AddForceKindEntries(QMenu& menu, QObject* pReceiver, bool bIcons);
void AddMeshForceEntries(QMenu& menu, QObject* pReceiver, CTreeModel& model, bool bSeparator);

namespace
{
// The default tint of this menu's icons. It also stands in for a force colour of 0, see
// SetForceActionIcon.
constexpr const char* c_szMenuIconColor = "#f2f2f2";
// Must match the position of "cube-transparent" in the icon table below, since kind codes index
// that table. "Add force" uses it for the entry that names no mesh.
constexpr int c_nGeometryKind = 6;
// Icon names of the force kinds, indexed by kind code.
constexpr const char* c_aszForceIcons[] = {
    "arrow-down-left",   "magnet", "gnarl", "twist", "spiral", "planar", "cube-transparent",
    "arrow-u-down-left", "sun",    "wind",  "knife"};
// Counted from the array itself, 11 at present, so the range check in SetForceActionIcon follows
// when a kind is appended.
constexpr int c_nForceIcons = static_cast<int>(sizeof(c_aszForceIcons) / sizeof(c_aszForceIcons[0]));

// The action carries its own payload, which lets one slot without arguments serve a whole group of
// entries. SLOT() connects by text, so a renamed slot still compiles here and the connection fails
// at run time.
QAction* AddData(QMenu& menu, const QString& strText, QObject* pReceiver, const char* szSlot, const QVariant& data)
{
    QAction* pAction = menu.addAction(strText, pReceiver, szSlot);
    pAction->setData(data);
    return pAction;
}

// The action is made checkable before its state is set, because a check mark means nothing on a
// plain action. Setting the state does not run the slot: the menu connects it to the triggered
// signal, which setChecked() does not emit.
QAction* AddCheckable(QMenu& menu, const QString& strText, QObject* pReceiver, const char* szSlot, const QVariant& data,
                      bool bChecked)
{
    QAction* pAction = AddData(menu, strText, pReceiver, szSlot, data);
    pAction->setCheckable(true);
    pAction->setChecked(bChecked);
    return pAction;
}
} // namespace

// Tints the icon of a force kind. A null action or a kind outside 0 to 10 is left as it is,
// without an icon. A colour of 0 means "none set" and gives the menu's default tint, so pure black
// needs a bit in the top byte, which is otherwise ignored. For example, 0x00804020 becomes red 32,
// green 64, blue 128.
void CTreeWindow::SetForceActionIcon(QAction* pAction, int nKind, uint32_t uiColor)
{
    if (pAction == nullptr || nKind < 0 || nKind >= c_nForceIcons)
        return;
    // Red in the low byte: the Qt colour takes it the other way round.
    const QColor color = uiColor == 0
                             ? QColor(c_szMenuIconColor)
                             : QColor(static_cast<int>(uiColor & 0xffu), static_cast<int>((uiColor >> 8) & 0xffu),
                                      static_cast<int>((uiColor >> 16) & 0xffu));
    pAction->setIcon(MakeSvgIcon(c_aszForceIcons[nKind], color));
}

// A null action is accepted and ignored, so the result of a builder can be passed straight in.
void CTreeWindow::SetCollisionObjectActionIcon(QAction* pAction, bool bCapsule)
{
    if (pAction != nullptr)
        pAction->setIcon(MakeSvgIcon(bCapsule ? "capsule" : "sphere", QColor(c_szMenuIconColor)));
}

void CTreeWindow::SetCameraActionIcon(QAction* pAction, bool bOrthographic)
{
    if (pAction != nullptr)
        pAction->setIcon(MakeSvgIcon(bOrthographic ? "ortho" : "perspective", QColor(c_szMenuIconColor)));
}

// With bAddOnly the menu ends after the shapes, which is how the context menu uses it. Otherwise
// the visibility and selection entries for the model's projectors follow, and they too are left
// out when the model has none.
void CTreeWindow::AddProjectorMenu(QMenu* pMenu, bool bAddOnly)
{
    QMenu* pAdd = pMenu->addMenu(tr("Add projector"));
    const char* aszShapes[] = {"Disk", "Rectangle", "Sphere", "Cylinder", "Capsule", "Spot"};
    // The slot receives the position in the list above, 0 for Disk up to 5 for Spot, so reordering
    // the names changes which shape each entry asks for.
    for (int i = 0; i < 6; ++i)
        AddData(*pAdd, tr(aszShapes[i]), this, SLOT(SlotAddProjector()), i);
    if (bAddOnly)
        return;
    const std::vector<CProjector*>& vecProjectors = GetModel().m_vecProjectors;
    if (vecProjectors.empty())
        return;
    // Qt shows the text after the tab in the shortcut column. It is a label and binds no key by
    // itself.
    pMenu->addAction(tr("Toggle visibility\t9"), this, SLOT(SlotToggleProjectors()));
    pMenu->addSeparator();
    if (vecProjectors.size() > 1)
    {
        // A null object in the payload stands for all projectors. The loop below skips null
        // entries, so no named entry can be mistaken for this one.
        AddData(*pMenu, tr("Select all"), this, SLOT(SlotSelectProjector()), MenuObjectData(nullptr));
        pMenu->addSeparator();
    }
    for (CProjector* pProjector : vecProjectors)
        if (pProjector != nullptr)
            AddData(*pMenu, QString::fromStdString(pProjector->GetName()), this, SLOT(SlotSelectProjector()),
                    MenuObjectData(pProjector));
    pMenu->addSeparator();
}

// Built like the projector menu, with the same meaning of bAddOnly and the same early end when the
// model has no helpers, but adding is a single command without a shape to choose.
void CTreeWindow::AddMeshHelperMenu(QMenu* pMenu, bool bAddOnly)
{
    pMenu->addAction(tr("Add mesh helper"), this, SLOT(SlotAddGeoCapture()));
    if (bAddOnly)
        return;
    const std::vector<CGeoCapture*>& vecCaptures = GetModel().m_vecGeoCaptures;
    if (vecCaptures.empty())
        return;
    pMenu->addAction(tr("Toggle visibility\t0"), this, SLOT(SlotToggleGeoCaptures()));
    pMenu->addSeparator();
    if (vecCaptures.size() > 1)
    {
        // As with the projectors, the null payload marks the entry that covers every helper.
        AddData(*pMenu, tr("Select all"), this, SLOT(SlotSelectGeoCapture()), MenuObjectData(nullptr));
        pMenu->addSeparator();
    }
    // The start point stands for its pair.
    for (CGeoCapture* pCapture : vecCaptures)
        if (pCapture != nullptr && pCapture->m_eType == 0)
            AddData(*pMenu, QString::fromStdString(pCapture->GetName()), this, SLOT(SlotSelectGeoCapture()),
                    MenuObjectData(pCapture));
    pMenu->addSeparator();
}

// The viewport entries of the current viewport's projection (the "Viewport" sub-menu, or the label form's menu).
static void AddViewportEntries(CTreeWindow& window, QMenu& menu)
{
    // The current viewport's index is used unchecked and must be a valid position. The projection
    // found there may be null, and each later use allows for that.
    C3dDisplaySystem& display = window.m_DisplaySystem;
    CProjection* pProjection = display.m_apProjections[display.m_nCurrentViewport];
    // Without a projection the type falls back to 0, so "Perspective" is ticked and the
    // perspective wording of the drop command is offered.
    const int nType = pProjection != nullptr ? pProjection->GetProjectionType() : 0;
    const char* aszProjections[] = {"Perspective", "XY Plane", "XZ Plane", "YZ Plane"};
    // The payload is the projection type itself, 0 to 3, which is why it can be compared directly
    // with the current type.
    for (int i = 0; i < 4; ++i)
        AddCheckable(menu, QObject::tr(aszProjections[i]), &window, SLOT(SlotViewport()), i, nType == i);
    // Type 4 alone does not earn the tick: the projection must also be looking through this
    // window's own demo camera, compared by address.
    AddCheckable(menu, QObject::tr("Demo camera"), &window, SLOT(SlotViewport()), 4,
                 nType == 4 && pProjection != nullptr && pProjection->GetCamera() == &window.m_DemoCamera);
    // The cameras of the window's camera file, by their index from 6.
    if (window.m_pFbxCameraScene != nullptr && !window.m_pFbxCameraScene->GetCameraNodes().empty())
    {
        menu.addSeparator();
        const std::vector<FbxNode*>& vecFbxCameras = window.m_pFbxCameraScene->GetCameraNodes();
        // Null cameras are skipped without closing the gap, so the payload still leads back to the
        // position in the file's list: the third camera has index 2 and sends 8. These entries are
        // never ticked.
        for (size_t i = 0; i < vecFbxCameras.size(); ++i)
            if (vecFbxCameras[i] != nullptr)
                AddCheckable(menu, QString::fromUtf8(vecFbxCameras[i]->GetName()), &window, SLOT(SlotViewport()),
                             6 + static_cast<int>(i), false);
    }
    // Both branches reach the same slot and differ in wording: types 1 to 3 are the plane views.
    // Any other type, such as the demo camera's 4, gets no drop command.
    if (nType >= 1 && nType <= 3)
    {
        menu.addSeparator();
        menu.addAction(QObject::tr("Drop new orthographic camera here"), &window, SLOT(SlotDropCamera()));
    }
    else if (nType == 0)
    {
        menu.addSeparator();
        menu.addAction(QObject::tr("Drop new perspective camera here"), &window, SLOT(SlotDropCamera()));
    }
    const std::vector<CSceneCamera*>& vecCameras = window.GetTreeModel().m_vecSceneCameras;
    if (!vecCameras.empty())
    {
        menu.addSeparator();
        CSceneCamera* pShown = pProjection != nullptr ? pProjection->GetSceneCamera() : nullptr;
        // The payload is the position in the model's camera list, not a pointer, and null cameras
        // keep their number. The list must therefore keep its order while the menu is open.
        for (size_t i = 0; i < vecCameras.size(); ++i)
            if (vecCameras[i] != nullptr)
                AddCheckable(menu, QString::fromStdString(vecCameras[i]->GetName()), &window,
                             SLOT(SlotCameraProjection()), static_cast<int>(i), vecCameras[i] == pShown);
    }
    const bool bLocked = pProjection != nullptr && pProjection->m_bLocked;
    menu.addSeparator();
    QAction* pLock = menu.addAction(QObject::tr("Lock camera"), &window, SLOT(SlotToggleViewLock()));
    pLock->setCheckable(true);
    pLock->setChecked(bLocked);
    // A locked view can be neither saved nor restored from here. Restoring also needs a camera
    // saved earlier in this projection.
    menu.addAction(QObject::tr("Save camera"), &window, SLOT(SlotSaveCamera()))->setEnabled(!bLocked);
    menu.addAction(QObject::tr("Restore camera"), &window, SLOT(SlotRestoreCamera()))
        ->setEnabled(pProjection != nullptr && pProjection->HasSavedCamera() && !bLocked);
    menu.addSeparator();
    QAction* pBackground =
        menu.addAction(QObject::tr("Disable background image"), &window, SLOT(SlotViewportDisableBackground()));
    pBackground->setCheckable(true);
    // The entry is phrased as a negative, so its tick is the inverse of the flag. Without a
    // projection it stays unticked.
    pBackground->setChecked(pProjection != nullptr && !pProjection->m_bShowBackground);
}

// Builds the menu afresh at each call, so ticks and enabled states reflect the model and viewport
// at that moment. The menu lives on the stack and owns its sub-menus and the entries created here,
// and none of them may be kept after the call returns.
void CTreeWindow::ShowContextMenu(bool bLabel)
{
    if (g_pSysApp->IsBatchMode())
        return;
    // A press of any button on the current viewport's label gets the label form.
    const SMouseState& mouse = m_DisplaySystem.m_mouseState.GetRecord();
    // A caller that already asks for the label form skips the hit test. Truncation drops the
    // fraction of the mouse position before the test.
    bLabel = bLabel || IsOnViewportLabel(std::trunc(mouse.vecPosition.x), std::trunc(mouse.vecPosition.y));
    QMenu menu;
    if (bLabel)
    {
        AddViewportEntries(*this, menu);
        menu.exec(QCursor::pos());
        return;
    }
    CTreeModel& model = GetModel();
    std::vector<OxaPropertyContainer*> vecSelected;
    model.GatherSelection(vecSelected, false);
    // Control points are counted on top of the gathered objects. The total decides below whether
    // geometry can be added and whether the commands on the selection are enabled.
    int nSelectionTotal = static_cast<int>(vecSelected.size()) + model.m_nSelectedControlPoints;
    const QColor colIcon(c_szMenuIconColor);

    // 1. Geometry from the generation editor's templates, in generator editing.
    if (HasGenerationEditor() && m_DisplaySystem.m_nodeManipulator.m_eEditMode == CNodeManipulator::c_nGeneratorEdit &&
        nSelectionTotal == model.m_nSelectedGenerators)
    {
        QString strTitle = tr("Add geometry to selected");
        if (model.m_nSelectedGenerators == 0)
        {
            // Geometry added with nothing selected grows from the root.
            if (CGenerator* pRoot = model.FindRootGenerator(); pRoot != nullptr)
            {
                pRoot->SetSelected(true);
                // The model's count and the local total are set by hand to match the root's new
                // selection. Without the second, the zoom and visibility entries further down
                // would still be greyed for an empty selection. The root stays selected even if
                // the menu is dismissed.
                model.m_nSelectedGenerators = 1;
                nSelectionTotal = 1;
            }
            strTitle = tr("Add geometry");
            g_pSysApp->ActivateTreeWindow(nullptr);
        }
        QMenu* pGeometry = menu.addMenu(strTitle);
        auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
        // If the application is not a main window or has no editor, the sub-menu stays empty.
        if (CGenerationEditor* pEditor = pMainWindow != nullptr ? pMainWindow->GetGenerationEditor() : nullptr)
            pEditor->FillTemplateMenu(pGeometry, std::string());
        menu.addSeparator();
    }

    // 2 to 5. Scene objects.
    QMenu* pForces = menu.addMenu(tr("Add force"));
    AddForceKindEntries(*pForces, this, true);
    QMenu* pGeometryForce = pForces->addMenu(MakeSvgIcon("cube-transparent", colIcon), tr("Geometry"));
    // Sends the bare geometry kind, 6, so the force starts without a mesh; the entries for
    // particular meshes come next.
    AddData(*pGeometryForce, tr("No specified mesh"), this, SLOT(SlotAddForce()), c_nGeometryKind);
    AddMeshForceEntries(*pGeometryForce, this, model, true);
    QMenu* pCollision = menu.addMenu(tr("Add collision object"));
    SetCollisionObjectActionIcon(pCollision->addAction(tr("Sphere"), this, SLOT(SlotAddCollisionSphere())), false);
    SetCollisionObjectActionIcon(pCollision->addAction(tr("Capsule"), this, SLOT(SlotAddCollisionCapsule())), true);
    QMenu* pCameras = menu.addMenu(tr("Add scene camera"));
    pCameras->addAction(tr("Drop a camera here"), this, SLOT(SlotDropCamera()));
    pCameras->addSeparator();
    SetCameraActionIcon(pCameras->addAction(tr("Perspective"), this, SLOT(SlotAddCameraPerspective())), false);
    SetCameraActionIcon(pCameras->addAction(tr("Orthographic"), this, SLOT(SlotAddCameraOrtho())), true);
    SetCameraActionIcon(pCameras->addAction(tr("From FBX file"), this, SLOT(SlotAddCameraFbx())), true);
    // Only the adding commands are wanted here, hence true for both helper menus.
    AddProjectorMenu(&menu, true);
    AddMeshHelperMenu(&menu, true);

    // 6, 8, 9. Selection.
    menu.addSeparator();
    QMenu* pSelect = menu.addMenu(tr("Select"));
    const char* aszSelect[] = {"Parent\tDown", "Next sibling\tRight", "Previous sibling\tLeft",
                               "All siblings", "Child\tUp",           "All children",
                               "Descendants"};
    // The payload is the position in the list above, 0 for Parent up to 6 for Descendants, so the
    // order of the names must stay in step with the slot.
    for (int i = 0; i < 7; ++i)
        AddData(*pSelect, tr(aszSelect[i]), this, SLOT(SlotSelectAction()), i);
    pSelect->addSeparator();
    QMenu* pSelectForces = pSelect->addMenu(tr("Forces"));
    if (!model.m_vecForces.empty())
    {
        AddData(*pSelectForces, tr("All"), this, SLOT(SlotSelectForce()), MenuObjectData(nullptr));
        pSelectForces->addSeparator();
        // Each entry shows its force's selection as a tick and its kind and colour in the icon. A
        // force without a colour property passes 0 and so gets the default tint.
        for (CForceObject* pForce : model.m_vecForces)
            if (pForce != nullptr)
                SetForceActionIcon(AddCheckable(*pSelectForces, QString::fromStdString(pForce->GetName()), this,
                                                SLOT(SlotSelectForce()), MenuObjectData(pForce), pForce->IsSelected()),
                                   pForce->GetKind(),
                                   pForce->m_pColor != nullptr ? static_cast<uint32_t>(pForce->m_pColor->GetInt())
                                                               : 0u);
    }
    QMenu* pSelectCollision = pSelect->addMenu(tr("Collision Objects"));
    if (!model.m_vecCollisionObjects.empty())
    {
        AddData(*pSelectCollision, tr("All"), this, SLOT(SlotSelectCollisionObject()), MenuObjectData(nullptr));
        pSelectCollision->addSeparator();
        // Type 1 is drawn as a capsule; any other value, or a missing type property, as a sphere.
        for (CCollisionObject* pObject : model.m_vecCollisionObjects)
            if (pObject != nullptr)
                SetCollisionObjectActionIcon(AddCheckable(*pSelectCollision, QString::fromStdString(pObject->GetName()),
                                                          this, SLOT(SlotSelectCollisionObject()), MenuObjectData(pObject),
                                                          pObject->IsSelected()),
                                             pObject->m_pType != nullptr && pObject->m_pType->GetClampedInt() == 1);
    }

    // 7. Clipboard.
    menu.addSeparator();
    // Forces and collision objects alone enable cut, copy and duplicate. Selected generators,
    // cameras or projectors leave them grey. Paste depends on the clipboard's content instead of
    // the selection.
    const bool bSceneObjectsSelected = model.m_nSelectedForces > 0 || model.m_nSelectedCollisionObjects > 0;
    menu.addAction(tr("Cut\tCtrl+X"), this, SLOT(SlotCut()))->setEnabled(bSceneObjectsSelected);
    menu.addAction(tr("Copy\tCtrl+C"), this, SLOT(SlotCopy()))->setEnabled(bSceneObjectsSelected);
    menu.addAction(tr("Paste\tCtrl+V"), this, SLOT(SlotPaste()))->setEnabled(g_xmlGeneratorClipboard.IsUsable());
    menu.addAction(tr("Duplicate\tCtrl+D"), this, SLOT(SlotDuplicate()))->setEnabled(bSceneObjectsSelected);

    // 10, 11. Show and render mode.
    menu.addSeparator();
    QMenu* pShow = menu.addMenu(tr("Show"));
    // These actions belong to the window and are borrowed for the life of this menu. Each holds
    // its draw bits as data, from which its tick is brought up to date first. They are used
    // unchecked, so the list must hold no null.
    for (QAction* pAction : m_vecDrawFlagActions)
    {
        pAction->setChecked(model.AnyDrawBitSet(pAction->data().toUInt()));
        pShow->addAction(pAction);
    }
    pShow->addSeparator();
    // Each value is a single draw bit: 5, 8 and 21. The first two lie inside the mask 0x1E0 that
    // SlotToggleExtras switches as a group, so that command also changes their ticks the next time
    // the menu opens.
    const std::pair<const char*, uint32_t> aFlags[] = {
        {"Bones", 32u}, {"Normals", 256u}, {"Disable two sided rendering", 0x200000u}};
    for (const auto& [szText, uiBit] : aFlags)
        AddCheckable(*pShow, tr(szText), this, SLOT(SlotToggleDrawFlag()), uiBit, model.AnyDrawBitSet(uiBit));
    FillRenderModeMenu(menu.addMenu(tr("Render mode")));

    // 12 to 14. Zoom, visibility, manipulator.
    menu.addSeparator();
    CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport];
    QMenu* pZoom = menu.addMenu(tr("Zoom"));
    // For both zoom slots the payload tells the current view, false, from all views, true.
    AddData(*pZoom, tr("All"), this, SLOT(SlotZoomAll()), false);
    AddData(*pZoom, tr("All (all views)"), this, SLOT(SlotZoomAll()), true);
    AddData(*pZoom, tr("Selected"), this, SLOT(SlotZoomSelected()), false)->setEnabled(nSelectionTotal != 0);
    AddData(*pZoom, tr("Selected (all views)"), this, SLOT(SlotZoomSelected()), true)->setEnabled(nSelectionTotal != 0);
    pZoom->addSeparator();
    // Copy, paste and reset share one slot and are told apart by 0, 1 and 2. The projection
    // decides which are possible; with no projection all three are grey.
    AddData(*pZoom, tr("Copy camera"), this, SLOT(SlotCamera()), 0)
        ->setEnabled(pProjection != nullptr && pProjection->CanCopyCamera());
    AddData(*pZoom, tr("Paste camera"), this, SLOT(SlotCamera()), 1)
        ->setEnabled(pProjection != nullptr && pProjection->CanPasteCamera());
    AddData(*pZoom, tr("Reset camera\t>"), this, SLOT(SlotCamera()), 2)
        ->setEnabled(pProjection != nullptr && pProjection->CanResetCamera());
    QMenu* pVisibility = menu.addMenu(tr("Visibility"));
    AddData(*pVisibility, tr("Toggle selected\tH"), this, SLOT(SlotVisibilityAction()), 0)
        ->setEnabled(nSelectionTotal != 0);
    // "Show all" needs no selection and stays enabled. Its code is 2, not 1, so the numbers here
    // do not follow the order of the entries.
    AddData(*pVisibility, tr("Show all"), this, SLOT(SlotVisibilityAction()), 2);
    QMenu* pManipulator = menu.addMenu(tr("Manipulator"));
    pManipulator->addAction(tr("Translate"), this, SLOT(SlotTranslate()));
    pManipulator->addAction(tr("Scale"), this, SLOT(SlotScale()));
    pManipulator->addAction(tr("Rotate"), this, SLOT(SlotRotate()));

    // 15 to 17. Window.
    menu.addSeparator();
    QMenu* pWindow = menu.addMenu(tr("Window"));
    QMenu* pLayout = pWindow->addMenu(tr("Layout"));
    OxaProperty* pLayoutProperty = GetWindowProperty(WP_LAYOUT);
    // A missing layout property counts as 0, which ticks "One".
    const int nLayout = pLayoutProperty != nullptr ? pLayoutProperty->GetClampedInt() : 0;
    const char* aszLayouts[] = {"One", "Four", "Two (over under)", "Two (side by side)"};
    for (int i = 0; i < 4; ++i)
        AddCheckable(*pLayout, tr(aszLayouts[i]), this, SLOT(SlotLayout()), i, nLayout == i);
    pLayout->addSeparator();
    // Shares the slot with the layouts; -1 lies outside their 0 to 3 and so cannot be taken for
    // one.
    AddData(*pLayout, tr("Center window splitter"), this, SLOT(SlotLayout()), -1);
    // The same entries that the label form shows alone, here one level deeper.
    AddViewportEntries(*this, *pWindow->addMenu(tr("Viewport")));
    QMenu* pNavigation = pWindow->addMenu(tr("Navigation"));
    Oxa3dCamera* pCamera = pProjection != nullptr ? pProjection->GetCamera() : nullptr;
    OxaProperty* pNavigationType = pCamera != nullptr ? pCamera->GetNavigationTypeProperty() : nullptr;
    const char* aszNavigation[] = {"Standard", "Trackball", "Traveler"};
    // The navigation type belongs to the current view's camera. Without a camera the three entries
    // are shown unticked and disabled.
    for (int i = 0; i < 3; ++i)
        AddCheckable(*pNavigation, tr(aszNavigation[i]), this, SLOT(SlotNavigation()), i,
                     pNavigationType != nullptr && pNavigationType->GetClampedInt() == i)
            ->setEnabled(pCamera != nullptr);
    pWindow->addSeparator();
    pWindow->addAction(tr("Properties..."), this, SLOT(SlotWindowProperties()));

    // Blocks until the menu closes. The borrowed actions may be taken out only afterwards, or they
    // would be missing from "Show" while it is open.
    menu.exec(QCursor::pos());
    // The ribbon's actions stay its own after the menu is gone.
    for (QAction* pAction : m_vecDrawFlagActions)
        pShow->removeAction(pAction);
}
