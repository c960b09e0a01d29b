// MainWindow: saving the active tree, the question before a tree closes, and saving under a new name.
#include "shell/mainwindow.h"

#include "assets/Assets.h"
#include "tree_window/TreeWindow.h"
#include "widgets/MessageBoxFlags.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>

namespace
{
constexpr const char* c_szSaveAsCaption = "Save Grovanith Model File";
constexpr const char* c_szSaveAsFilter = "Grovanith Model Files (*.gvm)";

// The part of a path after its last "/" or "\".
std::string ModelFileNamePart(const std::string& strPath)
{
    const size_t nSeparator = strPath.find_last_of("/\\");
    return nSeparator == std::string::npos ? strPath : strPath.substr(nSeparator + 1);
}

// The path without the extension of its file name (a dot in a folder name is no extension).
std::string ModelPathWithoutExtension(const std::string& strPath)
{
    const size_t nDot = strPath.find_last_of('.');
    const size_t nSeparator = strPath.find_last_of("/\\");
    if (nDot == std::string::npos || (nSeparator != std::string::npos && nDot < nSeparator))
        return strPath;
    return strPath.substr(0, nDot);
}
} // namespace

bool MainWindow::IsProperModelPath(const std::string& strPath)
{
    return !strPath.empty() && ModelFileNamePart(strPath).rfind('~', 0) != 0;
}

bool MainWindow::SlotSave()
{
    auto* pWindow = dynamic_cast<CTreeWindow*>(GetActiveDisplaySystem());
    if (pWindow == nullptr)
        return false;
    if (!IsProperModelPath(pWindow->GetFilePath()))
    {
        SaveTreeAs(0);
        return false;
    }
    // The document has printed its alert when the write failed.
    if (!pWindow->SaveModelFile(std::string()))
        return false;
    std::string strPath = pWindow->GetFilePath();
    SetCurrentFile(strPath);
    RestartAutosaveTimer();
    return true;
}

bool MainWindow::MaybeSave()
{
    if (isMinimized())
        showMaximized();
    auto* pWindow = dynamic_cast<CTreeWindow*>(GetActiveDisplaySystem());
    if (pWindow == nullptr)
        return true;

    std::vector<std::string> vecMissing;
    pWindow->GetModel().GetAssets().ListMissingMeshFiles(vecMissing);
    if (!vecMissing.empty())
    {
        QString strText = "The following meshes were unembedded but their associated files have not been confirmed "
                          "via reloading or reassigning.\n\n";
        for (const std::string& strMissing : vecMissing)
            strText += QString::fromUtf8(strMissing.c_str()) + "\n";
        strText += "Close anyway?";
        // Only Close goes on: Escape and a box closed without a button keep the tree.
        if (ShowMessageBox(2, strText, MessageBoxFlags::c_nClose | MessageBoxFlags::c_nCancel,
                           MessageBoxFlags::c_nCancel) != MessageBoxFlags::c_nClose)
            return false;
    }

    if (!pWindow->IsModified())
        return true;
    const std::string& strPath = pWindow->GetFilePath();
    QString strText =
        strPath.empty()
            ? QString("This tree has been modified.")
            : QString("The tree [%1] has been modified.").arg(QString::fromUtf8(ModelFileNamePart(strPath).c_str()));
    strText += "\n\nDo you wish to save your changes?\n";
    const int nAnswer =
        ShowMessageBox(2, strText, MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo | MessageBoxFlags::c_nCancel,
                       MessageBoxFlags::c_nCancel, m_pMdiArea);
    if (nAnswer == MessageBoxFlags::c_nNo)
        return true;
    // A box closed without a button counts as Cancel, as Escape does: nothing is written unasked.
    if (nAnswer != MessageBoxFlags::c_nYes)
        return false;
    return SlotSave();
}

void MainWindow::SaveTreeAs(int nMode)
{
    if (nMode != 0)
    {
        WritePackage(nMode);
        return;
    }
    auto* pWindow = dynamic_cast<CTreeWindow*>(GetActiveDisplaySystem());
    if (pWindow == nullptr)
        return;
    const std::string strBase = ModelPathWithoutExtension(pWindow->GetFilePath());
    const QString strProposed = IsProperModelPath(strBase) ? QString::fromUtf8(strBase.c_str()) : QString();
    const QString strChosen = GetSaveFileName(this, c_szSaveAsCaption, c_szSaveAsFilter, strProposed, nullptr, "gvm");
    if (strChosen.isEmpty())
        return;

    // A model file always ends in ".gvm". The dialog confirmed the name it showed; another name that exists is
    // asked about before it is replaced.
    const QFileInfo chosen(strChosen);
    const QString strTarget = chosen.absolutePath() + "/" + chosen.completeBaseName() + ".gvm";
    if (strTarget != chosen.absoluteFilePath() && QFileInfo::exists(strTarget) &&
        ShowMessageBox(1, QString("The file [%1] already exists.\n\nDo you wish to replace it?").arg(strTarget),
                       MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo,
                       MessageBoxFlags::c_nNo) != MessageBoxFlags::c_nYes)
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string strTargetUtf8 = strTarget.toUtf8().toStdString();
    if (pWindow->SaveModelFile(strTargetUtf8))
    {
        std::string strCurrent = strTargetUtf8;
        SetCurrentFile(strCurrent);
    }
    QApplication::restoreOverrideCursor();
}
