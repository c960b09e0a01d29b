// The main window's rendering services: whether tree buffers draw through buffer objects, contexts for drawing on
// several threads, the report of a render failure and the shader error dialog.
#include "shell/mainwindow.h"

#include "oxacommon/OxaProperty.h"
#include "shell/BatchGlContext.h"
#include "shell/SharedGlWorkers.h"
#include "tool_dialogs/ShaderErrorDialog.h"
#include "tree_window/TreeWindow.h"

bool MainWindow::UseVertexBuffers()
{
    // A batch job shows nothing: its only draws are the depth renders of visibility grids, which read the tree
    // buffers' own memory as well. Buffer objects would hold a second copy of every vertex for no reader.
    if (m_bRenderFailed || m_bBatchMode)
        return false;
    CTreeWindow* pWindow = FindActiveTreeWindow(false);
    OxaProperty* pConserve =
        pWindow != nullptr ? pWindow->FindProperty("General Rendering:Conserve graphics card memory") : nullptr;
    return pConserve == nullptr || !pConserve->GetClampedBool();
}

bool MainWindow::RunOnSharedGlContexts(int nContexts, const std::function<void(int)>& fnWork)
{
    // Only the batch context is an EGL context; the windows' contexts belong to Qt.
    if (!m_bBatchMode || !m_pBatchGl || !m_pBatchGl->IsCurrent())
        return false;
    return RunOnSharedEglContexts(nContexts, fnWork);
}

void MainWindow::ReportRenderFailure(const std::string& strReason)
{
    Print("<error>High speed rendering has failed.\n");
    Print("<error>\n");
    Print("<error>reason: %s\n", strReason.c_str());
    Print("<error>\n");
    Print("<error>The application may be in an unstable state.  Please save your work.\n");
    Print("<error>Consider using the tree_window setting 'Conserve graphics card memory'\n");
    Print("<error>on this tree if it is a high polygon model.'\n");
    Print("<error>\n");
    Print("<error>Immediate mode rendering will be used for the rest of the session.\n\n");
    m_bRenderFailed = true;
    RequestRedrawAll();
}

int MainWindow::ShowShaderErrorDialog(const std::string& strMessage, const std::string& strSource)
{
    if (m_bBatchMode)
        return 0;
    CShaderErrorDialog dialog(QString::fromStdString(strMessage), QString::fromStdString(strSource), this);
    return dialog.Run();
}
