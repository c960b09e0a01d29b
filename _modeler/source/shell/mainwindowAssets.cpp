// The main window's side of the asset panes: attaching the active tree's library, refreshing, showing an asset.
#include "shell/mainwindow.h"

#include "asset_panes/AssetDisplacementPane.h"
#include "asset_panes/AssetMaskPane.h"
#include "docking/DockWidget.h"
#include "model/TreeModel.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>

void MainWindow::UpdateAssetPanes()
{
    if (m_bBatchMode)
        return;
    CTreeWindow* pWindow = FindActiveTreeWindow(false);
    m_pAssetPanesWindow = pWindow;
    CAssets* pAssets = pWindow != nullptr ? &pWindow->GetModel().GetAssets() : nullptr;
    if (m_pMaskPane != nullptr)
        m_pMaskPane->SetAssets(pAssets);
    if (m_pDisplacementPane != nullptr)
        m_pDisplacementPane->SetAssets(pAssets);
    RefreshAssetPanes();
}

void MainWindow::RefreshAssetPanes()
{
    if (m_bBatchMode)
        return;
    RefreshMeshPane();
    if (m_pMaskPane != nullptr)
        m_pMaskPane->UpdateGUI();
    if (m_pDisplacementPane != nullptr)
        m_pDisplacementPane->UpdateGUI();
}

void MainWindow::ShowAsset(int nKind, int nValue, bool bByIndex)
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(false);
    if (pWindow == nullptr)
        return;
    CAssets& assets = pWindow->GetModel().GetAssets();
    CAssetPane* pPane = nullptr;
    ads::CDockWidget* pDock = nullptr;
    const std::map<int, int>* pIds = nullptr;
    if (nKind == 3)
    {
        pPane = m_pDisplacementPane;
        pDock = m_pDisplacementDock;
        pIds = &assets.m_mapRoughnessIds;
    }
    else if (nKind == 4)
    {
        pPane = m_pMaskPane;
        pDock = m_pMaskDock;
        pIds = &assets.m_mapMaskIds;
    }
    if (pPane == nullptr || pDock == nullptr)
        return;
    pDock->toggleView(true);
    pDock->raise();
    int nIndex = nValue;
    if (!bByIndex)
    {
        const auto it = pIds->find(nValue);
        nIndex = it != pIds->end() ? it->second : -1;
    }
    if (nIndex >= 0)
        pPane->SelectIndex(nIndex);
    QCoreApplication::processEvents();
}
