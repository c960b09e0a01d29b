// MainWindow: the export command. The export dialog over the active tree (the other open trees after it), and
// the export of a dialog's settings with its printed lines, which the command-line export shares.
#include "shell/mainwindow.h"

#include "export_dialog/AtlasPreview.h"
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportManager.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/ExportSettings.h"
#include "mesh_tools/UnwrappedMeshDialog.h"
#include "model/TreeModel.h"
#include "tree_window/TreeWindow.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// One export's lines, the same in the window's console as on the command line: "Exporting [file]" before, each
// stage as the export manager prints it, and "Exported [file] in t s" once every file was written. A failure was
// printed where it happened and is never followed by "Exported"; a cancelled export prints no result.
bool RunPrintedExport(MainWindow& window, const std::vector<QString>& vecFiles, const std::function<bool()>& fnExport)
{
    std::string strFiles;
    for (const QString& strFile : vecFiles)
        strFiles += (strFiles.empty() ? "[" : ", [") + strFile.toStdString() + "]";
    const bool bBatch = window.IsBatchMode();
    // The console shows the line at once: the export holds the event loop until its first stage.
    if (bBatch)
        window.Print("Exporting %s\n", strFiles.c_str());
    else
        window.Print("Exporting %s<flush>\n", strFiles.c_str());
    // The result is printed as soon as the files are written, before the summary waits for the user.
    CExportManager& manager = *window.GetExportManager();
    const auto start = std::chrono::steady_clock::now();
    manager.m_fnWriteFinished = [&](bool bWritten) {
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (bWritten)
            window.Print("Exported %s in %.2f s\n", strFiles.c_str(), dSeconds);
    };
    const bool bExported = fnExport();
    manager.m_fnWriteFinished = nullptr;
    return bExported;
}
} // namespace

bool MainWindow::ExportFromDialog(CCombinedExportDialog& dialog, CTreeModel& model, const QString& strTarget,
                                  bool bGame)
{
    SExportSettings sSettings;
    dialog.GetExportSettings(sSettings);
    const std::string strTargetUtf8 = strTarget.toStdString();
    const CTreeGeometryExporter* pExporter = bGame ? CTreeGeometryExporter::FindGameExporter(strTargetUtf8)
                                                   : CTreeGeometryExporter::FindExporter(strTargetUtf8);
    if (bGame && pExporter != nullptr && pExporter->UsesGamePacking())
        sSettings.Grouping = 4;

    // The atlas settings the unwrap reads: a game export lays its atlas out afresh at the atlas resolution; an
    // interactive export that unwraps its textures lets the user set them first.
    if (bGame || (sSettings.TextureUnwrapUVs && !m_bBatchMode))
    {
        delete g_pUnwrappedMeshDialog;
        g_pUnwrappedMeshDialog = new CUnwrappedMeshDialog(this);
    }
    else if (sSettings.TextureUnwrapUVs && g_pUnwrappedMeshDialog == nullptr)
        g_pUnwrappedMeshDialog = new CUnwrappedMeshDialog(this);
    if (bGame)
    {
        g_pUnwrappedMeshDialog->SetTreeModel(&model);
        g_pUnwrappedMeshDialog->ResetForAtlas(sSettings.TextureAtlasResolution, false);
    }
    else if (sSettings.TextureUnwrapUVs)
    {
        g_pUnwrappedMeshDialog->SetTreeModel(&model);
        if (!m_bBatchMode && g_pUnwrappedMeshDialog->exec() != QDialog::Accepted)
            return false;
    }

    // The manual atlas edits: those of the dialog's preview when it has any, else those the tree keeps.
    std::map<std::string, SAtlasAdjustment> mapAdjustments;
    if (dialog.m_pAtlasPreview != nullptr)
        dialog.m_pAtlasPreview->GetAdjustments(mapAdjustments);
    if (mapAdjustments.empty())
        mapAdjustments = model.m_mapAtlasAdjustments;
    const std::vector<CTreeModel*>& vecTrees = dialog.GetTrees();
    if (!sSettings.CombinedExport || vecTrees.size() < 2)
        return RunPrintedExport(*this, {strTarget}, [&] {
            return GetExportManager()->Export(&model, sSettings, strTarget, mapAdjustments);
        });

    // All open trees into the target's folder, sharing one atlas: named after the target in turn (name, name_2,
    // name_3 ...) or after their own tree files.
    const QFileInfo target(strTarget);
    const QString strBase = target.completeBaseName();
    std::vector<QString> vecNames;
    for (size_t i = 0; i < vecTrees.size(); ++i)
    {
        CTreeWindow* pWindow = FindTreeWindowOfModel(vecTrees[i]);
        QString strName = sSettings.CombinedTreeFilenames == 1 && pWindow != nullptr
                              ? QString::fromStdString(CCombinedExportDialog::TreeExportName(*pWindow))
                              : (i == 0 ? strBase : QStringLiteral("%1_%2").arg(strBase).arg(i + 1));
        // Two trees of the same name would write one file over the other: the later one is counted on.
        const QString strWanted = strName;
        for (int n = 2; std::find(vecNames.begin(), vecNames.end(), strName) != vecNames.end(); ++n)
            strName = QStringLiteral("%1_%2").arg(strWanted).arg(n);
        vecNames.push_back(strName);
    }
    const QString strFolder = target.absolutePath();
    const QString strExtension = QStringLiteral(".") + target.suffix();
    std::vector<QString> vecFiles;
    for (const QString& strName : vecNames)
        vecFiles.push_back(strFolder + QStringLiteral("/") + strName + strExtension);
    return RunPrintedExport(*this, vecFiles, [&] {
        return GetExportManager()->ExportCombined(vecTrees, vecNames, sSettings, strFolder, strExtension,
                                                  sSettings.CombinedAtlasFilename, mapAdjustments);
    });
}

CTreeWindow* MainWindow::FindTreeWindowOfModel(const CTreeModel* pModel) const
{
    for (CTreeWindow* pWindow : OpenTreeWindows())
        if (&pWindow->GetModel() == pModel)
            return pWindow;
    return nullptr;
}

void MainWindow::SlotExport(bool bSelected)
{
    // Exporting only the selection has no command of its own: the whole tree is exported either way.
    static_cast<void>(bSelected);
    CTreeWindow* pWindow = FindActiveTreeWindow(false);
    if (m_bBatchMode || pWindow == nullptr)
        return;
    std::vector<CTreeModel*> vecTrees{&pWindow->GetModel()};
    for (CTreeWindow* pOther : OpenTreeWindows())
        if (pOther != pWindow)
            vecTrees.push_back(&pOther->GetModel());

    CCombinedExportDialog dialog(this, vecTrees);
    dialog.setWindowFlags(dialog.windowFlags() | Qt::FramelessWindowHint);
    // The hand edits kept with the tree: the dialog offers them again when it opens.
    dialog.SetPendingAdjustments(pWindow->GetModel().m_mapAtlasAdjustments);
    if (dialog.exec() != QDialog::Accepted || dialog.GetOutputPath().isEmpty())
        return;
    // The export prints its lines and reports its failures itself.
    ExportFromDialog(dialog, pWindow->GetModel(), dialog.GetOutputPath(), dialog.IsGameMode());
    RequestRedrawAll();
}
