// CTreeWindow: the menus of the scene objects (forces, collision objects, scene cameras, projectors and mesh
// helpers) that the ribbon and the generation dock's tool bar open, the commands that create, select, show and
// hide those objects, the pending-selection menu of a picked generator, and the window's answers to the scene
// objects' requests (a pick, a choice from a pop-up menu).
#include "tree_window/TreeWindow.h"

#include "assets/Assets.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/Projection.h"
#include "widgets/MenuObjectData.h"
#include "widgets/SvgIconEngine.h"
#include "wind/Fan.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace
{
// Menu names of the force kinds, indexed by kind code.
constexpr const char* c_aszForceKindNames[] = {"Direction",    "Magnet",      "Gnarl",    "Twist",
                                               "Curl",         "Planar",      "Geometry", "Return",
                                               "Season light", "Season wind", "Knockout"};
// Must match the length of the name table above. Codes 0 to 10 are force kinds, and the loop that
// builds the menu entries runs up to this count.
constexpr int c_nForceKinds = 11;
// Index of "Geometry" in the name table. AddForceKindEntries skips this kind because the menus
// offer it as a submenu with its own entries.
constexpr int c_nGeometryKind = 6;
// Kind codes from here on stand for a Geometry force on library mesh (code - 11).
constexpr int c_nFirstMeshCode = 11;
// Has to stay equal to the number of force kinds: a kind added to the table without moving this
// start would share its code with the first library mesh.
constexpr const char* c_szMenuIconColor = "#f2f2f2";
// Half the distance between the two points of a new mesh helper.
constexpr float c_fMeshHelperHalfSpan = 3.0f;

// The object of the list whose address the sender's data carries; null for data 0 or an address no longer in
// the list (the object went while the menu was open).
template <typename T> T* ResolveSenderObject(QObject* pSender, const std::vector<T*>& vecObjects, bool& bAll)
{
    // Cleared before the read, so that a sender whose data can't be read gives null without being
    // taken for "Select all".
    bAll = false;
    quintptr uAddress = 0;
    if (!ReadMenuObjectAddress(pSender, uAddress))
        return nullptr;
    // "Select all" carries MenuObjectData(nullptr), which reads back as address 0. Callers
    // therefore have to test bAll before they treat a null result as a vanished object.
    bAll = uAddress == 0;
    return FindListedObject(vecObjects, uAddress);
}

// Returns the new action so that callers can attach data or an icon to it. The slot is given in
// the string form of the SLOT macro, so a misspelt slot name shows up only at run time.
QAction* AddSlotAction(QMenu& menu, const QString& strText, QObject* pReceiver, const char* szSlot)
{
    return menu.addAction(strText, pReceiver, szSlot);
}

uint32_t ForceColor(CForceObject* pForce)
{
    // A force without a colour property gives 0, the same value AddForceKindEntries passes for
    // entries that stand for a kind and not for an existing force.
    return pForce->m_pColor != nullptr ? static_cast<uint32_t>(pForce->m_pColor->GetInt()) : 0u;
}

bool IsCapsule(CCollisionObject* pObject)
{
    // Type 1 is the capsule. An object without a type property counts as a sphere, so the menu can
    // still pick an icon for it.
    return pObject->m_pType != nullptr && pObject->m_pType->GetClampedInt() == 1;
}

bool IsOrthographicCamera(CSceneCamera* pCamera)
{
    // Type 1 is orthographic, matching the kind AddSceneCamera writes. A camera without the
    // property gets the perspective icon.
    return pCamera->m_pType != nullptr && pCamera->m_pType->GetClampedInt() == 1;
}

// "Toggle visibility", "Select all" with more than one object, and one entry per object, as the scene-object
// menus list their objects.
template <typename T, typename Icon>
void AddObjectList(QMenu& menu, QObject* pReceiver, const std::vector<T*>& vecObjects, const QString& strToggle,
                   const char* szToggleSlot, const char* szSelectSlot, Icon setIcon)
{
    // With no objects nothing is added at all, not even the visibility toggle, so the menu then
    // ends with the entries that create objects.
    if (vecObjects.empty())
        return;
    AddSlotAction(menu, strToggle, pReceiver, szToggleSlot);
    menu.addSeparator();
    if (vecObjects.size() > 1)
    {
        // The null object marks the entry for ResolveSenderObject, which reports it through bAll.
        // It uses the same slot as the single entries, so one slot per object type serves both
        // cases.
        AddSlotAction(menu, QObject::tr("Select all"), pReceiver, szSelectSlot)->setData(MenuObjectData(nullptr));
        menu.addSeparator();
    }
    for (T* pObject : vecObjects)
    {
        if (pObject == nullptr)
            continue;
        QAction* pAction = AddSlotAction(menu, QString::fromStdString(pObject->GetName()), pReceiver, szSelectSlot);
        // The action holds the object's address and not its index. SelectFromSender looks that
        // address up in the current list, so an object deleted while the menu is open is no longer
        // found and is not touched.
        pAction->setData(MenuObjectData(pObject));
        // The icon is left to the caller's functor, since each object type derives it from
        // different properties: kind and colour for forces, the capsule test for collision
        // objects, the projection type for cameras.
        setIcon(pAction, pObject);
    }
    menu.addSeparator();
}
} // namespace

// Builders of the kind entries shared with the context menu.
void AddForceKindEntries(QMenu& menu, QObject* pReceiver, bool bIcons)
{
    // The kind code is the index in the name table and travels in the action's data to
    // SlotAddForce. Reordering the table would therefore change which force an entry creates.
    for (int nKind = 0; nKind < c_nForceKinds; ++nKind)
    {
        if (nKind == c_nGeometryKind)
            continue;
        QAction* pAction = menu.addAction(QObject::tr(c_aszForceKindNames[nKind]), pReceiver, SLOT(SlotAddForce()));
        pAction->setData(nKind);
        if (bIcons)
            CTreeWindow::SetForceActionIcon(pAction, nKind, 0);
    }
}

// Adds one entry per library mesh, with the mesh's position in GetMeshNames added to the first
// mesh code: the third mesh (i = 2) gets 11 + 2 = 13. An empty library adds nothing, not even the
// separator.
void AddMeshForceEntries(QMenu& menu, QObject* pReceiver, CTreeModel& model, bool bSeparator)
{
    std::vector<SAssetEntry> vecMeshes;
    // SlotAddForce calls the same function again to check the code, so both sides have to count
    // the same list in the same order.
    model.GetAssets().GetMeshNames(vecMeshes);
    if (vecMeshes.empty())
        return;
    if (bSeparator)
        menu.addSeparator();
    for (size_t i = 0; i < vecMeshes.size(); ++i)
        menu.addAction(QString::fromStdString(vecMeshes[i].Name), pReceiver, SLOT(SlotAddForce()))
            ->setData(c_nFirstMeshCode + static_cast<int>(i));
}

// Fills a menu supplied by the caller, so that the stand-alone forces menu and the submenu of the
// scene-objects menu have the same contents. The selection and the force list are read here, once
// per opening, so the menu has to be rebuilt each time it is shown.
void CTreeWindow::FillForcesMenu(QMenu* pMenu)
{
    CTreeModel& model = GetModel();
    QMenu* pAdd = pMenu->addMenu(tr("Add force"));
    AddForceKindEntries(*pAdd, this, true);
    QMenu* pGeometry = pAdd->addMenu(MakeSvgIcon("cube-transparent", QColor(c_szMenuIconColor)), tr("Geometry"));
    std::vector<CGenerator*> vecSelected;
    model.GetSelectedGenerators(vecSelected);
    // Stays visible but disabled when no generator is selected at the time the menu is filled.
    pGeometry->addAction(tr("From selected generators"), this, SLOT(SlotAddForceFromGenerators()))
        ->setEnabled(!vecSelected.empty());
    // Carries the plain Geometry code 6, which lies below the mesh codes, so SlotAddForce passes
    // it on without looking at the mesh library.
    pGeometry->addAction(tr("No specified mesh"), this, SLOT(SlotAddForce()))->setData(c_nGeometryKind);
    AddMeshForceEntries(*pGeometry, this, model, true);
    // The text after the tab appears in the menu's shortcut column. It is only a hint: no shortcut
    // is set on the action here.
    AddObjectList(*pMenu, this, model.m_vecForces, tr("Toggle visibility\t6"), SLOT(SlotToggleForces()),
                  SLOT(SlotSelectForce()), [](QAction* pAction, CForceObject* pForce) {
                      SetForceActionIcon(pAction, pForce->GetKind(), ForceColor(pForce));
                  });
}

void CTreeWindow::FillCollisionObjectsMenu(QMenu* pMenu)
{
    CTreeModel& model = GetModel();
    QMenu* pAdd = pMenu->addMenu(tr("Add collision object"));
    SetCollisionObjectActionIcon(pAdd->addAction(tr("Sphere"), this, SLOT(SlotAddCollisionSphere())), false);
    SetCollisionObjectActionIcon(pAdd->addAction(tr("Capsule"), this, SLOT(SlotAddCollisionCapsule())), true);
    pMenu->addAction(tr("Generate collision objects..."), this, SLOT(SlotGenerateCollisionPrimitives()));
    AddObjectList(
        *pMenu, this, model.m_vecCollisionObjects, tr("Toggle visibility\t7"), SLOT(SlotToggleCollisionObjects()),
        SLOT(SlotSelectCollisionObject()),
        [](QAction* pAction, CCollisionObject* pObject) { SetCollisionObjectActionIcon(pAction, IsCapsule(pObject)); });
}

// bWithoutDrop leaves out "Drop a camera here" and its separator. SlotSceneCamerasMenu passes
// true, while SlotNewCameraMenu and the scene-objects menu pass false.
void CTreeWindow::BuildSceneCamerasMenu(QMenu* pMenu, bool bWithoutDrop)
{
    CTreeModel& model = GetModel();
    QMenu* pAdd = pMenu->addMenu(tr("Add camera"));
    if (!bWithoutDrop)
    {
        pAdd->addAction(tr("Drop a camera here"), this, SLOT(SlotDropCamera()));
        pAdd->addSeparator();
    }
    SetCameraActionIcon(pAdd->addAction(tr("Perspective"), this, SLOT(SlotAddCameraPerspective())), false);
    SetCameraActionIcon(pAdd->addAction(tr("Orthographic"), this, SLOT(SlotAddCameraOrtho())), true);
    SetCameraActionIcon(pAdd->addAction(tr("From FBX file"), this, SLOT(SlotAddCameraFbx())), true);
    AddObjectList(*pMenu, this, model.m_vecSceneCameras, tr("Toggle visibility"), SLOT(SlotToggleCameras()),
                  SLOT(SlotSelectCamera()), [](QAction* pAction, CSceneCamera* pCamera) {
                      SetCameraActionIcon(pAction, IsOrthographicCamera(pCamera));
                  });
}

// Like the two methods after it, this forwards to the slot of the same menu, so it also does
// nothing in batch mode and otherwise returns only after the menu has closed.
void CTreeWindow::ShowSceneCamerasMenu()
{
    SlotSceneCamerasMenu();
}

void CTreeWindow::ShowProjectorsMenu()
{
    SlotProjectorsMenu();
}

void CTreeWindow::ShowMeshHelpersMenu()
{
    SlotMeshHelpersMenu();
}

void CTreeWindow::SlotNewForcesMenu()
{
    // A popup waits for a user, and exec would not return until one closed it, so in batch mode
    // the menu is not even built. The other menu slots start with the same check.
    if (g_pSysApp->IsBatchMode())
        return;
    QMenu menu;
    FillForcesMenu(&menu);
    // exec runs its own event loop, and the slot of the chosen entry runs inside it. The menu can
    // therefore live on the stack, but the model may have changed by the time exec returns.
    menu.exec(QCursor::pos());
}

void CTreeWindow::SlotNewCollisionObjectsMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    QMenu menu;
    FillCollisionObjectsMenu(&menu);
    menu.exec(QCursor::pos());
}

void CTreeWindow::SlotNewCameraMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    QMenu menu;
    BuildSceneCamerasMenu(&menu, false);
    menu.exec(QCursor::pos());
}

void CTreeWindow::SlotSceneCamerasMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    QMenu menu;
    BuildSceneCamerasMenu(&menu, true);
    menu.exec(QCursor::pos());
}

void CTreeWindow::SlotProjectorsMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    QMenu menu;
    AddProjectorMenu(&menu, false);
    menu.exec(QCursor::pos());
}

void CTreeWindow::SlotMeshHelpersMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    QMenu menu;
    AddMeshHelperMenu(&menu, false);
    menu.exec(QCursor::pos());
}

void CTreeWindow::SlotSceneObjectsMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    const QColor color(c_szMenuIconColor);
    // The submenus made by addMenu belong to this menu and go with it, so the pointers passed to
    // the fill functions must not be kept after this slot returns.
    QMenu menu;
    FillForcesMenu(menu.addMenu(MakeSvgIcon("magnet", color), tr("Forces")));
    FillCollisionObjectsMenu(menu.addMenu(MakeSvgIcon("intersect-three", color), tr("Collision objects")));
    BuildSceneCamerasMenu(menu.addMenu(MakeSvgIcon("camera", color), tr("Scene cameras")), false);
    AddProjectorMenu(menu.addMenu(MakeSvgIcon("projector", color), tr("Projectors")), false);
    AddMeshHelperMenu(menu.addMenu(MakeSvgIcon("line-segment", color), tr("Mesh helpers")), false);
    // The chosen entry's slot may have activated another tree window, which is why the active one
    // is looked up again below and not assumed to be this window.
    menu.exec(QCursor::pos());
    // The keys go back to the view of the current tab.
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp); pMainWindow != nullptr)
        if (CTreeWindow* pActive = pMainWindow->FindActiveTreeWindow(false);
            pActive != nullptr && pActive->m_pViewWidget != nullptr)
            pActive->m_pViewWidget->setFocus();
}

void CTreeWindow::SlotAddSceneObject()
{
    if (g_pSysApp->IsBatchMode())
        return;
    CTreeModel& model = GetModel();
    QMenu menu;
    QMenu* pForces = menu.addMenu(tr("Add force"));
    // Built without icons, unlike the list in FillForcesMenu. Geometry is skipped here too, and
    // the "Mesh" submenu takes its place.
    AddForceKindEntries(*pForces, this, false);
    QMenu* pMesh = pForces->addMenu(tr("Mesh"));
    // A plain entry: it adds nothing.
    pMesh->addAction(tr("No specified mesh"));
    AddMeshForceEntries(*pMesh, this, model, false);
    QMenu* pCollision = menu.addMenu(tr("Add collision object"));
    pCollision->addAction(tr("Sphere"), this, SLOT(SlotAddCollisionSphere()));
    pCollision->addAction(tr("Capsule"), this, SLOT(SlotAddCollisionCapsule()));
    menu.exec(QCursor::pos());
}

void CTreeWindow::SlotAddForce()
{
    // sender() is null when the slot is called directly and not by a signal, so nothing is added
    // then. The kind is known only from the action that was triggered.
    auto* pAction = qobject_cast<QAction*>(sender());
    if (pAction == nullptr)
        return;
    bool bOk = false;
    // An action without data fails this conversion. Without the bOk check its value would be 0,
    // which is the valid code of the Direction force.
    const int nKind = pAction->data().toInt(&bOk);
    if (!bOk || nKind < 0)
        return;
    // A mesh entry of a menu opened before the library changed names no mesh any more.
    if (nKind >= c_nFirstMeshCode)
    {
        std::vector<SAssetEntry> vecMeshes;
        GetModel().GetAssets().GetMeshNames(vecMeshes);
        // With three meshes, codes 11 to 13 pass: 13 - 11 = 2 is below 3, while code 14 gives 3
        // and is dropped. The cast to size_t can't wrap, as the code is at least 11 here.
        if (static_cast<size_t>(nKind - c_nFirstMeshCode) >= vecMeshes.size())
            return;
    }
    // The code is passed on unchanged, with the mesh offset still in it, so AddForce has to
    // understand both ranges: kinds below 11 and meshes from 11 on.
    AddForce(nKind);
    g_pSysApp->InvalidateGeneration(true, false);
}

// One new collision object: named, shaped and selected, then shown.
static void AddCollisionObject(CTreeWindow& window, bool bCapsule)
{
    CTreeModel& model = window.GetTreeModel();
    CCollisionObject* pObject = CreateCollisionObject(&model);
    if (pObject == nullptr)
        return;
    // The old selection is cleared only after the object has been created, so a failed creation
    // leaves it as it was.
    g_pSysApp->SelectAll(false);
    pObject->SetName(model.MakeUniqueCollisionObjectName(bCapsule ? "Capsule" : "Sphere"));
    pObject->SetSelected(true);
    const OxaVec3 vecOrigin(0.0f, 0.0f, 0.0f);
    // A sphere gets the origin for both points. A capsule gets a second point at (0, 0, 5), so its
    // axis runs five units along z.
    pObject->SetPrimitive(bCapsule, 5.0f, vecOrigin, bCapsule ? OxaVec3(0.0f, 0.0f, 5.0f) : vecOrigin);
    // The primitive change may clear the selection.
    pObject->SetSelected(true);
    window.ShowSceneObjects();
    g_pSysApp->ActivateTreeWindow(nullptr);
}

void CTreeWindow::SlotAddCollisionSphere()
{
    AddCollisionObject(*this, false);
}

void CTreeWindow::SlotAddCollisionCapsule()
{
    AddCollisionObject(*this, true);
}

// A new scene camera of the kind (0 perspective, 1 orthographic) at the placement point, selected.
static void AddSceneCamera(CTreeWindow& window, int nKind)
{
    CTreeModel& model = window.GetTreeModel();
    // The unique name is chosen before the camera is created, so the new camera's own initial name
    // can't influence it.
    const std::string strName = model.MakeUniqueCameraName(nKind == 1 ? "Orthographic camera" : "Perspective camera");
    CSceneCamera* pCamera = CreateSceneCamera(&model);
    if (pCamera == nullptr)
        return;
    // The type is written only when it differs, so a camera that already has the wanted kind
    // doesn't get a needless property change.
    if (pCamera->m_pType != nullptr && pCamera->m_pType->GetClampedInt() != nKind)
        pCamera->m_pType->SetClampedInt(nKind);
    pCamera->SetName(strName);
    window.ShowSceneObjects();
    g_pSysApp->SelectAll(false);
    // The placement point comes from the window's stored near and far pick points, not from the
    // mouse position at the time this runs.
    pCamera->SetTranslation(window.ComputePlacementPoint(window.m_vecPickNear, window.m_vecPickFar));
    pCamera->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
}

void CTreeWindow::SlotAddCameraPerspective()
{
    AddSceneCamera(*this, 0);
}

void CTreeWindow::SlotAddCameraOrtho()
{
    AddSceneCamera(*this, 1);
}

void CTreeWindow::SlotDropCamera()
{
    CTreeModel& model = GetModel();
    // The projection of the current viewport places the camera. If that viewport has none, the
    // camera is still created, named and selected, but stays where creation put it.
    CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport];
    CSceneCamera* pCamera = CreateSceneCamera(&model);
    if (pCamera == nullptr)
        return;
    ShowSceneObjects();
    g_pSysApp->SelectAll(false);
    if (pProjection != nullptr)
        pProjection->DropCamera(pCamera, model.GetBoundingBox());
    // The unique name is built from whatever name the camera has after the drop, so this has to
    // come after DropCamera.
    pCamera->SetName(model.MakeUniqueCameraName(pCamera->GetName()));
    pCamera->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
    RequestRedraw();
}

void CTreeWindow::SlotAddProjector()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (pAction == nullptr)
        return;
    // The projector kind is the number in the action's data. An action without data gives 0, as
    // toInt is not checked here.
    CProjector* pProjector = CreateProjector(&GetModel(), pAction->data().toInt());
    if (pProjector == nullptr)
        return;
    g_pSysApp->SelectAll(false);
    pProjector->SetSelected(true);
    ShowSceneObjects();
    g_pSysApp->ActivateTreeWindow(nullptr);
}

void CTreeWindow::SlotAddGeoCapture()
{
    CTreeModel& model = GetModel();
    // Both names before the pair exists: new captures carry a name of their own.
    const std::string strStart = model.MakeUniqueGeoCaptureName("Mesh helper");
    // The second name is built from the first after that one has been made unique, so the two ends
    // of a pair can be recognised by their names even when several helpers exist.
    const std::string strEnd = model.MakeUniqueGeoCaptureName(strStart + " (end)");
    CGeoCapture* pStart = CreateGeoCapture(&model);
    CGeoCapture* pEnd = CreateGeoCapture(&model);
    if (pStart == nullptr || pEnd == nullptr)
        return;
    g_pSysApp->SelectAll(false);
    pStart->m_eType = 0;
    pStart->SetName(strStart);
    pEnd->m_eType = 1;
    pEnd->SetName(strEnd);
    // Six units apart across the active view, around the point under the mouse.
    const OxaVec3 vecCentre = ComputePlacementPoint(m_vecPickNear, m_vecPickFar);
    // The world x axis is the fallback when the viewport has no camera or its right vector has
    // zero length. The test against 0 also keeps the square root below from becoming a divisor of
    // zero.
    OxaVec3 vecAxis(1.0f, 0.0f, 0.0f);
    if (const SViewportCamera* pView = m_DisplaySystem.m_apCameras[m_DisplaySystem.m_nCurrentViewport];
        pView != nullptr && Dot(pView->m_vecCameraRight, pView->m_vecCameraRight) > 0.0f)
        vecAxis = pView->m_vecCameraRight * (1.0f / std::sqrt(Dot(pView->m_vecCameraRight, pView->m_vecCameraRight)));
    // The axis has length 1 here, so each point lies 3 units from the centre. A right vector of
    // (0, 2, 0) has a dot product of 4, is scaled by 1/2 to (0, 1, 0), and puts the points at y -
    // 3 and y + 3.
    pStart->SetTranslation(vecCentre - vecAxis * c_fMeshHelperHalfSpan);
    pEnd->SetTranslation(vecCentre + vecAxis * c_fMeshHelperHalfSpan);
    // Each point holds both the pointer and the id of the other. The four assignments belong
    // together: changing one side alone would leave a pair that disagrees about its partner.
    pStart->m_pBuddy = pEnd;
    pStart->m_guidBuddyID = pEnd->m_guidID;
    pEnd->m_pBuddy = pStart;
    pEnd->m_guidBuddyID = pStart->m_guidID;
    // One undo step takes both points away again, and redo brings the pair back.
    g_pSysApp->SaveUndoState(pStart, "mesh helper creation", true);
    // Both states are saved after naming, placing and linking, so they hold the finished pair. The
    // two calls use the same label and flag.
    g_pSysApp->SaveUndoState(pEnd, "mesh helper creation", true);
    ShowSceneObjects();
    pStart->SetSelected(true);
    pEnd->SetSelected(false);
    g_pSysApp->ActivateTreeWindow(nullptr);
    g_pSysApp->RequestRedrawAll();
}

// Deselects all, then selects the named object or, for "Select all", every object of the list.
template <typename T> static T* SelectFromSender(QObject* pSender, const std::vector<T*>& vecObjects)
{
    // Returns the object only when a single entry was chosen. Null means either that nothing was
    // done or that "Select all" ran, so callers can't tell those two apart from the result.
    if (qobject_cast<QAction*>(pSender) == nullptr)
        return nullptr;
    bool bAll = false;
    T* pObject = ResolveSenderObject(pSender, vecObjects, bAll);
    // Leaves before the selection is cleared, so an entry whose object has gone keeps the current
    // selection intact.
    if (pObject == nullptr && !bAll)
        return nullptr;
    // Must come before the toggle below, which reads the state this call leaves: an object that
    // was selected and has just been deselected is selected again, not switched off.
    g_pSysApp->SelectAll(false);
    if (pObject != nullptr)
        pObject->SetSelected(!pObject->IsSelected());
    else
        for (T* pEach : vecObjects)
            if (pEach != nullptr)
                pEach->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
    return pObject;
}

void CTreeWindow::SlotSelectForce()
{
    // The sender is fetched here and passed on because sender() is a protected member of QObject,
    // which the free template can't call.
    SelectFromSender(sender(), GetModel().m_vecForces);
}

void CTreeWindow::SlotSelectCollisionObject()
{
    SelectFromSender(sender(), GetModel().m_vecCollisionObjects);
}

void CTreeWindow::SlotSelectCamera()
{
    SelectFromSender(sender(), GetModel().m_vecSceneCameras);
}

void CTreeWindow::SlotSelectProjector()
{
    SelectFromSender(sender(), GetModel().m_vecProjectors);
}

void CTreeWindow::SlotSelectGeoCapture()
{
    const std::vector<CGeoCapture*>& vecCaptures = GetModel().m_vecGeoCaptures;
    CGeoCapture* pCapture = SelectFromSender(sender(), vecCaptures);
    // The partner is looked up in the model's list before it is used, so its address is compared
    // first and followed only if it is still listed. After "Select all" the result is null and
    // this step is skipped, as both ends are already selected.
    if (pCapture != nullptr && pCapture->m_pBuddy != nullptr &&
        std::find(vecCaptures.begin(), vecCaptures.end(), pCapture->m_pBuddy) != vecCaptures.end())
        pCapture->m_pBuddy->SetSelected(pCapture->IsSelected());
}

void CTreeWindow::SlotToggleCameras(bool bState)
{
    if (m_bUpdatingToolbar)
        return;
    std::vector<CSceneCamera*>& vecCameras = GetModel().m_vecSceneCameras;
    // One hidden camera is enough to make this call show all of them; only when none is hidden
    // does it hide them all. With one of three hidden, the first call shows three and the next
    // hides three. The result depends on the cameras and not on bState.
    const bool bAnyHidden = std::any_of(vecCameras.begin(), vecCameras.end(),
                                        [](CSceneCamera* p) { return p != nullptr && p->IsHiddenOrConcealed(); });
    for (CSceneCamera* pCamera : vecCameras)
        if (pCamera != nullptr)
            pCamera->SetHidden(!bAnyHidden);
    g_pSysApp->RequestToolbarRefresh();
    RequestRedraw();
}

void CTreeWindow::SlotToggleWind(bool bState)
{
    // While the toolbar is being updated the wind is left alone and no further refresh is
    // requested, so updating the buttons can't lead back into this command.
    if (m_bUpdatingToolbar)
        return;
    // A model without a fan has no wind to switch; the toolbar refresh and the redraw are still
    // requested.
    if (CFan* pFan = GetModel().m_pFan; pFan != nullptr)
        CFan::ToggleWind(pFan->m_pEnabled);
    g_pSysApp->RequestToolbarRefresh();
    RequestRedraw();
}

void CTreeWindow::ShowPendingSelectionMenu()
{
    CTreeModel& model = GetModel();
    OxaDisplayObject* pPending = m_DisplaySystem.m_pPendingMenuObject;
    // Cleared before any of the early returns, so each pending pick is handled once, even when it
    // turns out not to be a generator or batch mode suppresses the menu.
    m_DisplaySystem.m_pPendingMenuObject = nullptr;
    auto* pGenerator = dynamic_cast<CGenerator*>(pPending);
    if (pGenerator == nullptr || g_pSysApp->IsBatchMode() ||
        std::find(model.m_vecGenerators.begin(), model.m_vecGenerators.end(), pGenerator) ==
            model.m_vecGenerators.end())
        return;
    // Forces are matched to the generator by its id, through the set of source ids each force
    // keeps. One generator can therefore lead to several forces, and with none no menu appears.
    const SGuid guid = pGenerator->GetGuid();
    std::vector<int> vecForces;
    for (size_t i = 0; i < model.m_vecForces.size(); ++i)
        if (CForceObject* pForce = model.m_vecForces[i];
            pForce != nullptr && pForce->m_setSourceGeneratorGuids.count(guid) != 0)
            vecForces.push_back(static_cast<int>(i));
    if (vecForces.empty())
        return;

    QMenu menu;
    // The generator's own icon colour comes first, then the type colour of its template node, then
    // white.
    OxaVec4 colTint = pGenerator->m_bSetForegroundIconColor    ? pGenerator->m_vecForegroundIconColor
                      : pGenerator->m_pTemplateNode != nullptr ? pGenerator->m_pTemplateNode->GetTypeColor()
                                                               : OxaVec4(1.0f, 1.0f, 1.0f, 1.0f);
    QPixmap pixmap(
        QString::fromStdString(g_pSysApp->GetApplicationDir() + "/../app_data/Tree Window ToolBar/generator.png"));
    if (!pixmap.isNull())
    {
        QPainter painter(&pixmap);
        painter.setOpacity(1.0);
        // SourceAtop paints only where the pixmap already has opaque pixels and keeps its
        // transparency, so the fill colours the symbol and not the square around it.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // Maps 0..1 to 0..255 with rounding and clamps the rest: 0.5 gives 127.5 and so 128, while
        // 1.2 gives 306 and is cut to 255.
        const auto Channel = [](float f) { return std::clamp(static_cast<int>(std::lround(f * 255.0f)), 0, 255); };
        painter.fillRect(pixmap.rect(), QColor(Channel(colTint.x), Channel(colTint.y), Channel(colTint.z)));
    }
    // The heading entry can be clicked, but its -1 fails the range check after exec, so choosing
    // it changes nothing.
    menu.addAction(QIcon(pixmap), tr("Generator '%1'").arg(QString::fromStdString(pGenerator->GetName())))->setData(-1);
    menu.addSeparator();
    for (int nIndex : vecForces)
    {
        CForceObject* pForce = model.m_vecForces[static_cast<size_t>(nIndex)];
        QAction* pAction = menu.addAction(tr("Force '%1'").arg(QString::fromStdString(pForce->GetName())));
        // The data is the index in the model's full force list, not the position in this menu. If
        // only forces 2 and 5 belong to the generator, the entries carry 2 and 5.
        pAction->setData(nIndex);
        SetForceActionIcon(pAction, c_nGeometryKind, ForceColor(pForce));
    }
    QAction* pChosen = menu.exec(QCursor::pos());
    if (pChosen == nullptr)
        return;
    const int nIndex = pChosen->data().toInt();
    // The list may have changed while the menu was open.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= model.m_vecForces.size() || model.m_vecForces[nIndex] == nullptr)
        return;
    g_pSysApp->SelectAll(false);
    model.m_vecForces[static_cast<size_t>(nIndex)]->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
    RequestRedraw();
}

void CTreeWindow::RequestPick(CGrovanithBaseObject* pRequester, int nMode)
{
    // Edit mode 0 is left for mode 1 before the request is stored; any other mode stays as it is.
    if (g_pSysApp->GetEditMode() == 0)
        g_pSysApp->SetEditMode(1, 0.0f);
    m_DisplaySystem.m_pPlacingObject = pRequester;
    // A null requester withdraws the request, and the mode then falls back to 0 whatever nMode
    // says, so no mode remains without an object.
    m_DisplaySystem.m_nPlacingMode = pRequester != nullptr ? nMode : 0;
    RequestRedraw();
    g_pSysApp->RequestRedrawAll();
}

// Shows the entries at the mouse and waits for the choice. Returns the index in vecEntries, or -1
// when the menu is closed without one.
int CTreeWindow::ChooseFromPopupMenu(const std::vector<std::string>& vecEntries)
{
    QMenu menu;
    std::vector<QAction*> vecActions;
    // An empty string becomes a separator but still takes a place in vecActions, which keeps menu
    // positions and entry indices equal: for "A", "", "B", choosing "B" returns 2.
    for (const std::string& strEntry : vecEntries)
        vecActions.push_back(strEntry.empty() ? menu.addSeparator() : menu.addAction(QString::fromStdString(strEntry)));
    QAction* pChosen = menu.exec(QCursor::pos());
    const auto it = std::find(vecActions.begin(), vecActions.end(), pChosen);
    return pChosen != nullptr && it != vecActions.end() ? static_cast<int>(it - vecActions.begin()) : -1;
}
