// The services the tree window offers its view, the panes and the main window.
#include "tree_window/TreeWindow.h"

void CTreeWindow::UpdateToolBarState()
{
    if (m_pViewWidget == nullptr)
        return;
}
