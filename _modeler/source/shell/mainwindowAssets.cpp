// The main window's side of the asset panes: attaching the active tree's library, refreshing, showing an asset.
#include "shell/mainwindow.h"

#include "asset_panes/AssetDisplacementPane.h"
#include "asset_panes/AssetMaskPane.h"
#include "asset_panes/AssetMaterialPane.h"
#include "asset_panes/AssetMaterialSetPane.h"
#include "asset_panes/AssetMeshPane.h"
#include "docking/DockWidget.h"
#include "export_dialog/AtlasMakerDialog.h"
#include "model/TreeModel.h"
#include "tree_window/TreeWindow.h"

#include <QApplication>
#include <QCoreApplication>

// Connects the asset panes to the active tree window and brings single assets into view.
// UpdateAssetPanes hands that window's library to the panes, or null when no tree is active, and
// ends in RefreshAssetPanes, which only redraws what is already attached. ShowAsset turns an id or
// index into a pane selection and raises the dock. The pane pointers may be null, so they are
// tested before use, and batch mode skips attaching, redrawing and showing.
void MainWindow::UpdateAssetPanes()
{
    if (m_bBatchMode)
        return;
    CTreeWindow* pWindow = FindActiveTreeWindow(false);
    m_pAssetPanesWindow = pWindow;
    CAssets* pAssets = pWindow != nullptr ? &pWindow->GetModel().GetAssets() : nullptr;
    if (m_pMaterialPane != nullptr)
    {
        m_pMaterialPane->SetAssets(pAssets);
        // The material last picked in the view becomes the pane's current one (rows count plain materials).
        if (pWindow != nullptr && pWindow->GetModel().m_nMaterialUnderCursor != -1)
            m_pMaterialPane->SelectMaterial(pWindow->GetModel().m_nMaterialUnderCursor);
    }
    if (m_pMaterialSetPane != nullptr)
        m_pMaterialSetPane->SetTreeModel(pWindow != nullptr ? &pWindow->GetModel() : nullptr);
    if (m_pMeshPane != nullptr)
        m_pMeshPane->SetAssets(pAssets);
    if (m_pMaskPane != nullptr)
        m_pMaskPane->SetAssets(pAssets);
    if (m_pDisplacementPane != nullptr)
        m_pDisplacementPane->SetAssets(pAssets);
    RefreshAssetPanes();
}

// Attaches nothing: after a change of active tree, UpdateAssetPanes has to run instead, or the
// panes would redraw the library they had before.
void MainWindow::RefreshAssetPanes()
{
    if (m_bBatchMode)
        return;
    if (m_pMaterialPane != nullptr)
        m_pMaterialPane->UpdateGUI();
    if (m_pMaterialSetPane != nullptr)
        m_pMaterialSetPane->UpdateGUI();
    RefreshMeshPane();
    if (m_pMaskPane != nullptr)
        m_pMaskPane->UpdateGUI();
    if (m_pDisplacementPane != nullptr)
        m_pDisplacementPane->UpdateGUI();
}

// nKind picks the pane: 1 material or material set, 2 mesh, 3 displacement, 4 mask; other values
// do nothing. nValue is a list index when bByIndex is true, otherwise an id that the library's map
// turns into one: if the map holds 7 -> 3, id 7 selects index 3.
void MainWindow::ShowAsset(int nKind, int nValue, bool bByIndex)
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(false);
    if (pWindow == nullptr)
        return;
    CAssets& assets = pWindow->GetModel().GetAssets();
    CAssetPane* pPane = nullptr;
    ads::CDockWidget* pDock = nullptr;
    const std::map<int, int>* pIds = nullptr;
    if (nKind == 1)
    {
        int nIndex = nValue;
        if (!bByIndex)
        {
            const auto it = assets.m_mapMaterialIds.find(nValue);
            if (it == assets.m_mapMaterialIds.end())
                return;
            nIndex = it->second;
        }
        // The index is used directly on m_asMaterials below, so a stale one must stop here; with
        // five materials only 0 to 4 pass.
        if (nIndex < 0 || nIndex >= static_cast<int>(assets.m_asMaterials.size()))
            return;
        // Sets are edited in their own pane, every other material in the material pane.
        const bool bSet = assets.m_asMaterials[static_cast<size_t>(nIndex)].IsGroup;
        ads::CDockWidget* pMaterialDock = bSet ? m_pMaterialSetDock : m_pMaterialDock;
        if (pMaterialDock != nullptr)
        {
            pMaterialDock->toggleView(true);
            pMaterialDock->raise();
        }
        if (bSet && m_pMaterialSetPane != nullptr)
            m_pMaterialSetPane->SelectSetIndex(nIndex);
        else if (!bSet && m_pMaterialPane != nullptr)
            m_pMaterialPane->SelectMaterialIndex(nIndex);
        // Pending events are handled inside this call, so their handlers may change the library;
        // nothing read from it is used afterwards.
        QCoreApplication::processEvents();
        return;
    }
    if (nKind == 2)
    {
        pPane = m_pMeshPane;
        pDock = m_pMeshDock;
        pIds = &assets.m_mapMeshIds;
    }
    else if (nKind == 3)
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
    // Also ends the call for an unknown kind, which leaves both pointers null. Past this test pIds
    // is set.
    if (pPane == nullptr || pDock == nullptr)
        return;
    pDock->toggleView(true);
    pDock->raise();
    int nIndex = nValue;
    if (!bByIndex)
    {
        const auto it = pIds->find(nValue);
        // An unknown id becomes -1: the pane is still shown but its selection stays, whereas an
        // unknown material id returns before any dock is raised.
        nIndex = it != pIds->end() ? it->second : -1;
    }
    if (nIndex >= 0)
        pPane->SelectIndex(nIndex);
    QCoreApplication::processEvents();
}

void MainWindow::RefreshMaterialSetPane()
{
    if (m_bBatchMode || m_pMaterialSetPane == nullptr)
        return;
    CTreeWindow* pWindow = FindActiveTreeWindow(false);
    m_pMaterialSetPane->SetTreeModel(pWindow != nullptr ? &pWindow->GetModel() : nullptr);
}

// The atlas dialog is told first, so it is updated even when the state flag or a missing pane
// skips the previews.
void MainWindow::RefreshMaterialPanes()
{
    // A direct call: the atlas is laid out again without marking the dialog changed.
    auto* pMaker = qobject_cast<CAtlasMakerDialog*>(QApplication::activeWindow());
    // Both casts accept null, so having no active window or no modal widget simply leaves pMaker
    // null.
    if (pMaker == nullptr)
        pMaker = qobject_cast<CAtlasMakerDialog*>(QApplication::activeModalWidget());
    if (pMaker != nullptr)
        pMaker->AtlasNeedsRecompute();
    if (IsStateFlagSet() || m_pMaterialPane == nullptr)
        return;
    m_pMaterialPane->UpdatePreviews();
}

void MainWindow::ImportMeshAsset()
{
    if (m_pMeshPane == nullptr)
        return;
    if (m_pMeshDock != nullptr)
    {
        m_pMeshDock->toggleView(true);
        m_pMeshDock->raise();
    }
    m_pMeshPane->AddSpecial();
}

// Unlike the mesh import, this leaves the dock as it is.
void MainWindow::ImportMaterialAsset()
{
    if (m_pMaterialPane != nullptr)
        m_pMaterialPane->AddSpecial();
}
