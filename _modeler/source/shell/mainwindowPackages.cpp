// MainWindow: tree packages, the tree written together with copies of the files it refers to, beside a model file
// the user names or as one archive. An archive is built in a temporary folder of its own beside the chosen file,
// so that no folder or file of the user's is written into, replaced or deleted but the archive the user chose.
#include "shell/mainwindow.h"

#include "document/PackageOptions.h"
#include "document/ZipFolder.h"
#include "geometry/TreeGeometry.h"
#include "shell/PackageOptionsForm.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/InputDialog.h"
#include "widgets/MessageBoxFlags.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace
{
constexpr const char* c_szModelCaption = "Save Grovanith Model File";
constexpr const char* c_szModelFilter = "Grovanith Model Files (*.gvm)";
constexpr const char* c_szPackageCaption = "Save Grovanith Package";
constexpr const char* c_szPackageFilter = "Grovanith Package (*.zip)";

QDate g_datePackageOverride;

// The path without the extension of its file name (a dot in a folder name is no extension).
std::string PathWithoutExtension(const std::string& strPath)
{
    const size_t nDot = strPath.find_last_of('.');
    const size_t nSeparator = strPath.find_last_of("/\\");
    if (nDot == std::string::npos || (nSeparator != std::string::npos && nDot < nSeparator))
        return strPath;
    return strPath.substr(0, nDot);
}

// The folder part of a path, up to and including its last separator; empty without one.
std::string FolderWithSeparator(const std::string& strPath)
{
    const size_t nSeparator = strPath.find_last_of("/\\");
    return nSeparator == std::string::npos ? std::string() : strPath.substr(0, nSeparator + 1);
}

// The "Package Options" form read into the options; false when it was not accepted.
bool AskPackageOptions(SPackageOptions& sOptions)
{
    InputDialog<Ui_SaveAsDialog> dialog;
    dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    sOptions.CollectAssets = true;
    sOptions.Compress = dialog.m_pCompress->isChecked();
    sOptions.BakeTextures = dialog.m_pBake->isChecked();
    sOptions.KeepSubfolders = dialog.m_pMaintainSubdirectories->isChecked();
    sOptions.ClampTextures = dialog.m_pClamp->isChecked();
    sOptions.ClampSize = static_cast<int32_t>(dialog.m_pClampSize->value());
    sOptions.ConvertTextures = dialog.m_pFormat->isChecked();
    sOptions.TextureFormat = dialog.m_pFormatType->currentText().toLower().toStdString();
    return true;
}
} // namespace

void MainWindow::SetPackageDateOverride(const QDate& date)
{
    g_datePackageOverride = date;
}

void MainWindow::WritePackage(int nMode)
{
    auto* pWindow = dynamic_cast<CTreeWindow*>(GetActiveDisplaySystem());
    if (pWindow == nullptr)
        return;
    const std::string strOldPath = pWindow->GetFilePath();
    const std::string strOldName = pWindow->GetName();
    SPackageOptions sOptions;
    sOptions.SourceFolder = FolderWithSeparator(strOldPath);
    if (nMode == 2)
    {
        sOptions.CollectAssets = true;
        sOptions.Compress = true;
        sOptions.ClampTextures = true;
        sOptions.ClampSize = 128;
        sOptions.KeepSubfolders = true;
    }
    else if (!AskPackageOptions(sOptions))
        return;

    const std::string strBase = PathWithoutExtension(strOldPath);
    QString strTarget;
    QString strArchive;
    std::unique_ptr<QTemporaryDir> pPackageFolder;
    if (!sOptions.Compress)
    {
        const QString strProposed = IsProperModelPath(strBase) ? QString::fromUtf8(strBase.c_str()) : QString();
        strTarget = GetSaveFileName(this, c_szModelCaption, c_szModelFilter, strProposed, nullptr, "gvm");
        if (strTarget.isEmpty())
            return;
        // The model file always ends in ".gvm": another name that exists is asked about before it is replaced.
        const QFileInfo chosen(strTarget);
        const QString strModel = chosen.absolutePath() + "/" + chosen.completeBaseName() + ".gvm";
        if (strModel != chosen.absoluteFilePath() && QFileInfo::exists(strModel) &&
            ShowMessageBox(1, QString("The file [%1] already exists.\n\nDo you wish to replace it?").arg(strModel),
                           MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo,
                           MessageBoxFlags::c_nNo) != MessageBoxFlags::c_nYes)
            return;
    }
    else
    {
        QString strProposed = QFileInfo(QString::fromUtf8(strBase.c_str())).baseName();
        if (strProposed.isEmpty())
            strProposed = "TreePackage";
        if (nMode == 2)
        {
            const QDate date = g_datePackageOverride.isValid() ? g_datePackageOverride : QDate::currentDate();
            strProposed = QString(strProposed + "_" + date.toString("dd-MM-yyyy")).replace(' ', '_');
        }
        const QString strFolder = QFileInfo(QString::fromUtf8(strOldPath.c_str())).absolutePath();
        if (!strOldPath.empty())
            strProposed = strFolder + "/" + strProposed;
        strArchive = GetSaveFileName(this, c_szPackageCaption, c_szPackageFilter, strProposed, nullptr, "zip");
        if (strArchive.isEmpty())
            return;
        const QFileInfo archive(strArchive);
        strArchive = archive.absoluteFilePath();
        // The package is gathered in a fresh folder beside the archive, whatever lies there already.
        pPackageFolder = std::make_unique<QTemporaryDir>(archive.absolutePath() + "/" + archive.completeBaseName() +
                                                         "-package-XXXXXX");
        if (!pPackageFolder->isValid())
        {
            ShowMessageBox(3,
                           QString("There was an error compressing the tree package\n\nNo folder could be made "
                                   "beside %1.")
                               .arg(strArchive),
                           MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
            return;
        }
        strTarget = pPackageFolder->path() + "/" + archive.completeBaseName() + ".gvm";
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QFileInfo target(strTarget);
    const QString strBakedFolder = target.absolutePath() + "/Baked/";
    if (sOptions.BakeTextures)
    {
        g_pSysApp->SaveUndoState(&pWindow->GetModel().GetAssets(), "TEMP", false);
        QDir().mkpath(strBakedFolder);
        CTreeGeometry geometry(&pWindow->GetModel(), SExportSettings());
        geometry.BakeMaterialTextures(strBakedFolder.toUtf8().toStdString(), sOptions);
    }
    strTarget = target.absolutePath() + "/" + target.completeBaseName() + ".gvm";

    const bool bWritten = pWindow->SaveModelFile(strTarget.toUtf8().toStdString(), &sOptions);
    // The tree stays with the file it had.
    pWindow->SetFilePath(strOldPath);
    pWindow->SetName(strOldName);

    bool bZipFailed = false;
    if (sOptions.Compress && bWritten)
    {
        // Built under a temporary name first, so that an archive already at the chosen path survives a failure.
        const QString strPartial = pPackageFolder->path() + ".zip";
        bZipFailed = !ZipFolderToFile(strPartial.toUtf8().toStdString(), pPackageFolder->path().toUtf8().toStdString());
        if (!bZipFailed)
        {
            QFile::remove(strArchive);
            bZipFailed = !QFile::rename(strPartial, strArchive);
            if (bZipFailed)
                QFile::remove(strPartial);
        }
        if (bZipFailed)
            pPackageFolder->setAutoRemove(false);
    }
    if (sOptions.BakeTextures)
    {
        pWindow->RevertToLastSnapshot();
        SlotComputeAmbientOcclusion();
    }
    QApplication::restoreOverrideCursor();
    if (bZipFailed)
        ShowMessageBox(3,
                       QString("There was an error compressing the tree package\n\nThe packaged files were kept in "
                               "%1.")
                           .arg(pPackageFolder->path()),
                       MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
    pPackageFolder.reset();

    if (bWritten && !sOptions.Compress &&
        ShowMessageBox(1, "Do you wish to open the packaged tree now?", MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo,
                       MessageBoxFlags::c_nNo) == MessageBoxFlags::c_nYes)
        LoadTreeFile(strTarget, false, false);
}
