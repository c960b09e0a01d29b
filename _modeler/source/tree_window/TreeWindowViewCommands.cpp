// How the tree window's view looks at the model: zoom, layout, the active viewport's projection, navigation and
// camera clipboard, the relative selection and visibility commands, the focus on the node under edit and the
// manipulator's two menus. Every pop-up is built for the call, run at the cursor and gone before the slot returns.
#include "forces/SceneCamera.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/3d_display_system/SceneCameraProjection.h"
#include "tree_window/TreeWindow.h"

#include "fbx/FbxNode.h"
#include "fbx/FbxSceneContext.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <algorithm>
#include <memory>

namespace
{
constexpr int c_nGizmoSpaceId = 26;
constexpr int c_nFirstFbxCameraCode = 6;

void RedrawView()
{
    g_pSysApp->RequestRedrawAll();
}

QAction* AddAction(QMenu& menu, const char* szText, int nData)
{
    QAction* pAction = menu.addAction(QString::fromUtf8(szText));
    pAction->setData(nData);
    return pAction;
}

} // namespace

bool CTreeWindow::GetSenderInt(int& nValue) const
{
    const auto* pAction = qobject_cast<const QAction*>(sender());
    if (pAction == nullptr)
        return false;
    nValue = pAction->data().toInt();
    return true;
}

bool CTreeWindow::GetSenderBool(bool& bValue) const
{
    const auto* pAction = qobject_cast<const QAction*>(sender());
    if (pAction == nullptr)
        return false;
    bValue = pAction->data().toBool();
    return true;
}

void CTreeWindow::SlotZoomAll()
{
    bool bAllViewports = false;
    GetSenderBool(bAllViewports);
    m_DisplaySystem.ZoomAll(bAllViewports);
    RedrawView();
}

void CTreeWindow::SlotZoomSelected()
{
    bool bAllViewports = false;
    GetSenderBool(bAllViewports);
    m_DisplaySystem.ZoomSelected(bAllViewports);
    RedrawView();
}

void CTreeWindow::SlotZoomResult()
{
    bool bAll = true;
    if (GetSenderBool(bAll) && !bAll)
        m_DisplaySystem.ZoomSelected(false);
    else
        m_DisplaySystem.ZoomAll(false);
    RedrawView();
}

void CTreeWindow::SlotLayout()
{
    int nLayout = 0;
    if (!GetSenderInt(nLayout))
        return;
    if (nLayout == -1)
    {
        m_DisplaySystem.m_fSplitX = 0.5f;
        m_DisplaySystem.m_fSplitY = 0.5f;
        RedrawView();
        return;
    }
    SetWindowPropertyInt(WP_LAYOUT, nLayout);
}

void CTreeWindow::SlotViewport()
{
    int nCode = 0;
    if (GetSenderInt(nCode))
    {
        if (nCode >= 0 && nCode <= 3)
            m_DisplaySystem.SetActiveProjection(nCode, nullptr, nullptr);
        else if (nCode == 4)
            m_DisplaySystem.SetActiveProjection(4, &m_DemoCamera, nullptr);
        else if (nCode >= c_nFirstFbxCameraCode && m_pFbxCameraScene != nullptr)
        {
            // A camera of the window's FBX camera file, by its index; one beyond the file's cameras changes
            // nothing.
            const std::vector<FbxNode*>& vecCameras = m_pFbxCameraScene->GetCameraNodes();
            const size_t nIndex = static_cast<size_t>(nCode - c_nFirstFbxCameraCode);
            if (nIndex < vecCameras.size() && vecCameras[nIndex] != nullptr)
                m_DisplaySystem.SetActiveProjection(6, &m_DemoCamera, vecCameras[nIndex]->GetName());
        }
    }
    RedrawView();
}

void CTreeWindow::SlotNavigation()
{
    int nType = 0;
    if (!GetSenderInt(nType))
        return;
    CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport];
    Oxa3dCamera* pCamera = pProjection != nullptr ? pProjection->GetCamera() : nullptr;
    OxaProperty* pType = pCamera != nullptr ? pCamera->GetNavigationTypeProperty() : nullptr;
    if (pType != nullptr && pType->GetClampedInt() != nType)
        pType->SetClampedInt(nType);
}

void CTreeWindow::SlotCamera()
{
    int nCode = -1;
    GetSenderInt(nCode);
    if (CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport])
    {
        if (nCode == 0)
            pProjection->CopyCamera();
        else if (nCode == 1)
            pProjection->PasteCamera();
        else if (nCode == 2)
            pProjection->RestoreSavedCamera();
    }
    RedrawView();
}

void CTreeWindow::SlotCameraProjection()
{
    int nIndex = -1;
    if (!GetSenderInt(nIndex))
        return;
    CTreeModel& model = GetTreeModel();
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= model.m_vecSceneCameras.size() ||
        model.m_vecSceneCameras[static_cast<size_t>(nIndex)] == nullptr)
        return;
    const int nPosition = m_DisplaySystem.m_nCurrentViewport;
    CProjection*& pProjection = m_DisplaySystem.m_apProjections[nPosition];
    auto* pNew =
        new CSceneCameraProjection(m_DisplaySystem.m_apGrids[nPosition], m_DisplaySystem.m_apCameras[nPosition],
                                   model.m_vecSceneCameras[static_cast<size_t>(nIndex)], -1);
    delete pProjection;
    pProjection = pNew;
    RedrawView();
}

void CTreeWindow::SlotSelection()
{
    QMenu menu;
    const char* aszEntries[] = {"Parent\tDown", "Next sibling\tRight", "Previous sibling\tLeft",
                                "All siblings", "Child\tUp",           "All children"};
    for (int i = 0; i < static_cast<int>(std::size(aszEntries)); ++i)
        connect(AddAction(menu, aszEntries[i], i), SIGNAL(triggered()), this, SLOT(SlotSelectAction()));
    menu.exec(QCursor::pos());
}

void CTreeWindow::SlotSelectAction()
{
    int nCode = 0;
    if (GetSenderInt(nCode))
        GetTreeModel().SelectRelative(nCode);
}

void CTreeWindow::SlotVisibilityAction(bool /*bState*/)
{
    if (m_bUpdatingToolbar)
        return;
    int nCode = 0;
    GetSenderInt(nCode);
    GetTreeModel().ApplyVisibilityAction(nCode);
}

void CTreeWindow::SlotVisibilityMenu()
{
    QMenu menu;
    QAction* pToggle = menu.addAction("Hide/unhide selected\tH");
    QAction* pShowAll = menu.addAction("Show all");
    menu.addSeparator();
    QAction* pFocus = menu.addAction("Focus\tF");
    QAction* pFocusSiblings = menu.addAction("Focus siblings\tShift+F");
    QAction* pFocusAncestors = menu.addAction("Focus ancestors");
    QAction* pClearFocus = menu.addAction("Clear focus\tCtrl+F");
    menu.addSeparator();
    QAction* pConceal = menu.addAction("Conceal\tC");
    QAction* pExpose = menu.addAction("E&xpose\tX");
    QAction* pChosen = menu.exec(QCursor::pos());
    CTreeModel& model = GetTreeModel();
    if (pChosen == nullptr)
        return;
    if (pChosen == pToggle)
        model.ApplyVisibilityAction(0);
    else if (pChosen == pShowAll)
        model.ApplyVisibilityAction(2);
    else if (pChosen == pFocus)
        SlotComputeFocus();
    else if (pChosen == pFocusSiblings)
        SlotComputeFocusSiblings();
    else if (pChosen == pFocusAncestors)
        SlotComputeFocusAncestors();
    else if (pChosen == pClearFocus)
        SlotEndComputeFocus();
    else if (pChosen == pConceal)
        model.ConcealOuterLevel();
    else if (pChosen == pExpose)
        model.ExposeNextLevel();
}

void CTreeWindow::SlotComputeFocus()
{
    FocusEditNode();
}

void CTreeWindow::SlotComputeFocusSiblings()
{
    FocusEditNodeWithSiblings();
}

void CTreeWindow::SlotComputeFocusAncestors()
{
    if (CNode* pNode = GetTreeModel().m_pEditNode)
        GetTreeModel().ShowOnlyNodes({pNode}, 2);
}

void CTreeWindow::SlotEndComputeFocus()
{
    GetTreeModel().ShowAllNodes();
}

void CTreeWindow::SlotSelect()
{
    SetManipulatorMode(0);
    g_pSysApp->RequestToolbarRefresh();
    RedrawView();
}

void CTreeWindow::SlotTransformMenu()
{
    OxaProperty* pMode = GetWindowProperty(WP_MANIPULATOR_MODE);
    const int nMode = pMode != nullptr ? pMode->GetClampedInt() : 0;
    QMenu menu;
    const struct
    {
            const char* m_szText;
            const char* m_szSlot;
    } aEntries[] = {{"Select", SLOT(SlotSelect())},
                    {"Translate\tW", SLOT(SlotTranslate())},
                    {"Rotate\tE", SLOT(SlotRotate())},
                    {"Scale\tR", SLOT(SlotScale())}};
    for (int i = 0; i < static_cast<int>(std::size(aEntries)); ++i)
    {
        QAction* pAction = menu.addAction(aEntries[i].m_szText);
        pAction->setCheckable(true);
        pAction->setChecked(nMode == i);
        connect(pAction, SIGNAL(triggered()), this, aEntries[i].m_szSlot);
    }
    menu.exec(QCursor::pos());
}

void CTreeWindow::SlotGizmo()
{
    const uint32_t uiShown = m_DisplaySystem.m_transformManipulator.m_uiGizmoMode;
    OxaProperty* pSpace = GetWindowProperty(c_nGizmoSpaceId);
    const int nSpace = pSpace != nullptr ? pSpace->GetClampedInt() : 0;
    const bool bTargets = !m_DisplaySystem.m_transformManipulator.m_vecTargets.empty();
    QMenu menu;
    const auto addCheck = [&menu](const char* szText, bool bChecked) {
        QAction* pAction = menu.addAction(szText);
        pAction->setCheckable(true);
        pAction->setChecked(bChecked);
        return pAction;
    };
    const uint32_t auiMasks[] = {CTransformManipulator::c_uiTranslate, CTransformManipulator::c_uiRotate,
                                 CTransformManipulator::c_uiScale};
    QAction* apTools[] = {addCheck("Translate\tW", (uiShown & auiMasks[0]) != 0),
                          addCheck("Rotate\tE", (uiShown & auiMasks[1]) != 0),
                          addCheck("Scale\tR", (uiShown & auiMasks[2]) != 0)};
    menu.addSeparator();
    QAction* pGlobal = addCheck("Global space\tQ (toggles)", nSpace == 0);
    QAction* pLocal = addCheck("Local space\t", nSpace == 2);
    menu.addSeparator();
    QAction* apOrient[] = {menu.addAction("Orient Z to look vector\tY"), menu.addAction("Orient Y to look vector"),
                           menu.addAction("Orient X to look vector")};
    for (QAction* pAction : apOrient)
        pAction->setEnabled(bTargets);
    menu.addAction("Hold 'T' to move object to next spot clicked")->setEnabled(false);

    QAction* pChosen = menu.exec(QCursor::pos());
    if (pChosen == nullptr)
        return;
    for (int i = 0; i < 3; ++i)
        if (pChosen == apTools[i])
            SetWindowPropertyInt(WP_MANIPULATOR_MODE, (uiShown & auiMasks[i]) == 0 ? i + 1 : 0);
    if (pChosen == pGlobal)
        SetWindowPropertyInt(c_nGizmoSpaceId, 0);
    else if (pChosen == pLocal)
        SetWindowPropertyInt(c_nGizmoSpaceId, 2);
    const OxaVec3 avecAxes[] = {OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 1.0f, 0.0f), OxaVec3(1.0f, 0.0f, 0.0f)};
    for (int i = 0; i < 3; ++i)
        if (pChosen == apOrient[i])
            m_DisplaySystem.m_transformManipulator.OrientSelectionToLookVector(avecAxes[i],
                                                                               -g_pSysApp->GetLookVector());
}
