// The main window's picture exports through the render-mode image dialog: the tree image, the material maps, the
// image sequence, and the material dialog through a scene camera.
#include "shell/mainwindow.h"

#include "forces/SceneCamera.h"
#include "model/TreeModel.h"
#include "tool_dialogs/RenderModeImageDialog.h"
#include "tool_dialogs/RenderPhotoDialog.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"

CRenderModeImageDialog* MainWindow::GetImageDialog(int nCommand)
{
    if (nCommand < 0 || nCommand > 2)
        return nullptr;
    if (m_apImageDialogs[nCommand] == nullptr)
        m_apImageDialogs[nCommand] = new CRenderModeImageDialog(this);
    return m_apImageDialogs[nCommand];
}

void MainWindow::OpenImageDialog(int nCommand, int nMode, CSceneCamera* pCamera)
{
    CTreeWindow* pWindow = FindActiveTreeWindow(true);
    if (pWindow == nullptr || m_bBatchMode)
        return;
    CRenderModeImageDialog* pDialog = GetImageDialog(nCommand);
    pDialog->m_pSceneCamera = pCamera;
    m_bFileDialogOpen = true;
    pDialog->Setup(pWindow, nMode);
    m_bFileDialogOpen = false;
    // The views draw again what the render left.
    RequestRedrawAll();
}

CRenderPhotoDialog* MainWindow::GetPhotoDialog()
{
    if (m_pPhotoDialog == nullptr)
        m_pPhotoDialog = new CRenderPhotoDialog(this);
    return m_pPhotoDialog;
}

void MainWindow::OpenPhotoDialog(CSceneCamera* pCamera)
{
    CTreeWindow* pWindow = FindActiveTreeWindow(true);
    if (pWindow == nullptr || m_bBatchMode)
        return;
    CRenderPhotoDialog* pDialog = GetPhotoDialog();
    m_bFileDialogOpen = true;
    pDialog->Setup(pWindow, pCamera);
    m_bFileDialogOpen = false;
    RequestRedrawAll();
}

void MainWindow::SlotRenderPhoto()
{
    CTreeWindow* pWindow = FindActiveTreeWindow(true);
    if (pWindow == nullptr)
        return;
    C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    CSceneCamera* pCamera = nullptr;
    if (view.m_nCurrentViewport >= 0 && view.m_nCurrentViewport < C3dDisplaySystem::c_nPositions &&
        view.m_apProjections[view.m_nCurrentViewport] != nullptr)
        pCamera = view.m_apProjections[view.m_nCurrentViewport]->GetSceneCamera();
    if (pCamera == nullptr)
    {
        CSceneCamera* pSelected = nullptr;
        int nSelected = 0;
        for (CSceneCamera* pScene : pWindow->GetTreeModel().m_vecSceneCameras)
            if (pScene != nullptr && pScene->IsSelected())
            {
                pSelected = pScene;
                ++nSelected;
            }
        if (nSelected == 1)
            pCamera = pSelected;
    }
    OpenPhotoDialog(pCamera);
}

void MainWindow::SlotImageSequence()
{
    if (m_pTimelinePane != nullptr)
        OpenImageDialog(2, 2, nullptr);
}

bool MainWindow::IsOverlayHidden()
{
    const CTreeWindow* pWindow = FindActiveTreeWindow(true);
    return pWindow != nullptr && pWindow->m_bRenderingImage;
}
