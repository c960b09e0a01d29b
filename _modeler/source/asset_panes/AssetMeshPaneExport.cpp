// The mesh pane's two hand-overs: a level written to a mesh file that then becomes its source, and the entry into
// the cut-out editor, which embeds a file-referenced mesh first and gives it a starting cut-out.
#include "asset_panes/AssetMeshExport.h"
#include "asset_panes/AssetMeshPane.h"
#include "asset_panes/AssetMeshSettings.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MessageBoxFlags.h"

#include <QCheckBox>
#include <QPushButton>

namespace
{
// The chooser lives in a function-local static, so it exists from its first use, whatever the
// start-up order, and all mesh panes of the process share it.
CAssetMeshPane::SaveChooser& SaveChooserSlot()
{
    static CAssetMeshPane::SaveChooser s_chooser;
    return s_chooser;
}
} // namespace

// An empty function makes Export fall through to the main window's dialog again, because Export
// tests the slot before calling it.
void CAssetMeshPane::SetSaveChooser(SaveChooser chooser)
{
    SaveChooserSlot() = std::move(chooser);
}

// The button that sent the signal selects the level, and a sender that is none of the three ends
// the call. The file is written before the undo step is recorded, so a cancelled dialog or a
// failed write leaves the mesh and the undo history as they were.
void CAssetMeshPane::Export()
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    const int nLevel = LevelOf(sender(), m_pwExport, m_pwExportLevel1, m_pwExportLevel2);
    if (m_bUpdating || pMesh == nullptr || nLevel < 0)
        return;
    const QString strProposed = QString::fromUtf8(MeshExportDefaultName(*pMesh, nLevel).c_str());
    QString strTarget;
    if (SaveChooserSlot())
        strTarget = SaveChooserSlot()(strProposed);
    else if (auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp); pMain != nullptr)
        strTarget = pMain->GetSaveFileName(pMain, "Save Mesh", "Wavefront object (*.obj);;", strProposed);
    if (strTarget.isEmpty())
        return;
    const std::string strPath = strTarget.toUtf8().toStdString();
    const bool bQuads = m_pAssets->m_pTreeModel != nullptr && m_pAssets->m_pTreeModel->m_bQuadLeaves;
    if (!WriteMeshLevelFile(*pMesh, nLevel, bQuads, strPath))
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<error> Could not save file [%s]\n", strPath.c_str());
        // The console line above is printed in batch mode too; the box is left out there because
        // it would wait for a click.
        if (g_pSysApp != nullptr && !g_pSysApp->IsBatchMode())
            g_pSysApp->MessageBoxError(QStringLiteral("Could not save file [%1]").arg(strTarget),
                                       MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
        return;
    }
    // The level's source changes: one step, so that undo gives back the file it came from.
    SaveUndo("load mesh");
    pMesh->Lods[static_cast<size_t>(nLevel)].Filename = strPath;
    // An embedded mesh keeps the geometry it holds and just notes the new name. A file-referenced
    // one takes its geometry from its files, so its levels are read again, with the preview
    // detached first.
    if (!pMesh->Embedded)
    {
        m_pwPreview->SetMesh(nullptr, false);
        LoadMeshFile(*pMesh, -1);
    }
    UpdateGUI();
}

// An iMaterialID of -1 keeps the mesh's own material; another value replaces it before the editor
// opens.
void CAssetMeshPane::EditCutout(int iMaterialID)
{
    if (m_bUpdating || m_pAssets == nullptr)
        return;
    CAssets::SMesh* pMesh = GetCurrentMesh();
    if (pMesh == nullptr)
        return;
    if (!pMesh->Embedded)
    {
        if (!AskYes("Editing this mesh will convert it to embedded.\nIt will no longer reference files on disk.\n\n"
                    "Do you wish to continue?"))
            return;
        // The step is taken before the flag and the cut-out points change, so undo brings back the
        // file-referenced mesh.
        SaveUndo("embed mesh");
        pMesh->Embedded = true;
        InitCutoutFromMesh(*pMesh);
        UpdateGUI();
        pMesh = GetCurrentMesh();
    }
    if (iMaterialID != -1)
        pMesh->MaterialID = iMaterialID;

    // The dialog is built on the first call and reused afterwards; its parent widget owns it.
    if (m_pCutoutEditor == nullptr)
    {
        QWidget* pMain = dynamic_cast<QWidget*>(g_pSysApp);
        m_pCutoutEditor = new COptimalMeshDialog(pMain != nullptr ? pMain : window());
        m_pCutoutEditor->setObjectName("CutoutEditor");
    }
    COptimalMeshDialog* pEditor = m_pCutoutEditor;
    pEditor->SetMesh(m_pAssets, pMesh);
    pMesh->InitDefaultCutouts();
    pEditor->setWindowTitle(QStringLiteral("Edit Mesh - ") + QString::fromUtf8(pMesh->Name.c_str()));
    pEditor->UpdatePreviews();

    // Clearing and refilling a combo box emits index changes, so the flag stays set until the list
    // and its selection are complete.
    pEditor->m_bBlockUpdates = true;
    pEditor->m_pMaterial->clear();
    pEditor->m_pMaterial->addItem("None", -1);
    for (size_t i = 0; i < m_pAssets->m_asMaterials.size(); ++i)
    {
        const CAssets::SMaterial& sMaterial = m_pAssets->m_asMaterials[i];
        // Groups get no row, so a row number is not a list position and the position travels as
        // item data. With materials A, a group, B the rows are None (-1), A (0) and B (2).
        if (sMaterial.IsGroup)
            continue;
        pEditor->m_pMaterial->addItem(QString::fromUtf8(sMaterial.Name.c_str()), static_cast<int>(i));
        // The match goes by ID. Without one the combo box stays on its first row, "None".
        if (sMaterial.ID == pMesh->MaterialID)
            pEditor->m_pMaterial->setCurrentIndex(pEditor->m_pMaterial->count() - 1);
    }
    pEditor->m_bBlockUpdates = false;

    pEditor->ResetView();
    // "None" yields -1, which the range check below turns into a null material.
    const int nMaterial = pEditor->m_pMaterial->currentData().toInt();
    const CAssets::SMaterial* pMaterial =
        nMaterial >= 0 && nMaterial < static_cast<int>(m_pAssets->m_asMaterials.size())
            ? &m_pAssets->m_asMaterials[static_cast<size_t>(nMaterial)]
            : nullptr;
    pEditor->SetViewContent(pMaterial, pEditor->m_pShowColor->isChecked(), pEditor->m_pShowOpacity->isChecked(),
                            pEditor->m_pShowHeight->isChecked(), &pMesh->Lods);
    pEditor->MaterialChanged();
    // A mesh whose High level has no vertices yet gets its geometry built before the editor shows.
    if (pMesh->Lods[0].Vertices.empty())
        pEditor->RebuildMesh(1, 0);
    pEditor->setFocus();
    // This blocks until the editor closes, and the editor works on pMesh itself during that time.
    pEditor->exec();
}
