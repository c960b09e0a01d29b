// The main window's tree tools that act through the active tree window: collision-object generation.
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

void MainWindow::SlotGenerateCollsionPrimitives()
{
    if (CTreeWindow* pWindow = FindActiveTreeWindow(false))
        pWindow->SlotGenerateCollisionPrimitives();
}
