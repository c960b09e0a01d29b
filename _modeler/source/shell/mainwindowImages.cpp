// The main window's picture exports through the render-mode image dialog: the tree image, the material maps, the
// image sequence, and the material dialog through a scene camera.
#include "shell/mainwindow.h"

#include "tool_dialogs/RenderModeImageDialog.h"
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
