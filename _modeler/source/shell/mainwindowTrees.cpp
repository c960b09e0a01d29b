// MainWindow: opening and creating trees, the current file and the open-file dialog.
#include "shell/mainwindow.h"

#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "property_pane/PropertyBar.h"
#include "shell/LaunchDialog.h"
#include "sketch/Sketch.h"
#include "sketch/SketchPad.h"
#include "tool_dialogs/OpenFileDialogs.h"
#include "tool_dialogs/TreeImportDialog.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemGroupWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <algorithm>

namespace
{
// FilterFolderKey builds this same key for the filter "Grovanith Model Files (*.gvm)", so a dialog
// opened with exactly that filter text starts where LoadTreeFile last opened a tree. Changing
// either spelling separates the two.
constexpr const char* c_szModelFolderKey = "FilterDirectories/Grovanith Model Files (*.gvm)";
constexpr const char* c_szOpenCaption = "Open Grovanith Model File";
// Gets appended to lists that already end in ";;", the separator Qt expects between filter
// entries.
constexpr const char* c_szRestrictedFilter = "Grovanith Restricted Model Files (*.gvl);;";
// Caps both the stored list and the number of menu entries.
constexpr int c_nRecentFiles = 16;
} // namespace

// Sets the same two pointers that LoadTreeFile sets while it reads a file; null clears both.
void MainWindow::SetStandInTreeWindow(CTreeWindow* pWindow)
{
    // A batch job owns its one window: nothing may take its place.
    if (m_bBatchMode)
        return;
    m_pLoadingTreeWindow = pWindow;
    m_pBatchTreeWindow = pWindow;
}

// Builds a window and reads the file into it. Success attaches the window outside batch mode;
// failure discards it and activates none in its place. With bAsNew the content stays but the path
// and name are dropped, so the tree counts as untitled.
void MainWindow::LoadTreeFile(const QString& strPath, bool bAsNew, bool bComputeDisabled)
{
    // Batch work keeps one tree: a later open replaces it.
    if (m_bBatchMode)
    {
        // On a first open the pointer may be null, which delete accepts. It is reset at once so
        // that it does not dangle while the next window is constructed.
        delete m_pBatchTreeWindow;
        m_pBatchTreeWindow = nullptr;
    }
    auto* pWindow = new CTreeWindow();
    m_pLoadingTreeWindow = pWindow;
    m_pBatchTreeWindow = pWindow;
    pWindow->AddDisplayObject(&pWindow->GetModel());

    // Paths travel as UTF-8 bytes in std::string; SetCurrentFile decodes them with fromUtf8, so
    // names outside ASCII survive the round trip.
    const std::string strPathUtf8 = strPath.toUtf8().toStdString();
    // The asset paths the file stores are relative to its folder while it is read.
    pWindow->SetFilePath(QFileInfo(strPath).absoluteFilePath().toUtf8().toStdString());
    if (!pWindow->OpenModelFile(strPathUtf8, bComputeDisabled))
    {
        // Both pointers are cleared before the delete below, because the menu update and
        // ActivateTreeWindow must not meet a window that is going away.
        m_pLoadingTreeWindow = nullptr;
        m_pBatchTreeWindow = nullptr;
        // An unattended job must not cost the user the entries of their own list.
        if (!m_bBatchMode)
        {
            QSettings settings;
            QStringList listFiles = settings.value("recentFileList").toStringList();
            // The match is on exact text. An entry picked from the recent menu arrives spelled as
            // it was stored, so a file that no longer opens drops out of the list.
            listFiles.removeAll(strPath);
            settings.setValue("recentFileList", listFiles);
            UpdateRecentFileMenu();
        }
        // The window has not been attached yet, so no sub-window has to be closed with it.
        delete pWindow;
        ActivateTreeWindow(nullptr);
    }
    else
    {
        // Attaching comes before SetCurrentFile, which titles the current sub-window: in the other
        // order the title would land on a tree that was open earlier.
        if (!m_bBatchMode)
            AttachTreeWindow(pWindow);
        if (bAsNew)
        {
            // Undoes the path set before reading; otherwise the new tree would still carry the
            // path of the file it was copied from.
            pWindow->SetFilePath(std::string());
            pWindow->SetName("New Grovanith");
            // The tab reads "New Grovanith[*]"; an empty path leaves the recent list alone.
            std::string strNoFile;
            SetCurrentFile(strNoFile);
        }
        else
        {
            // SetCurrentFile rewrites its argument in place, so it gets a copy.
            std::string strCurrent = strPathUtf8;
            SetCurrentFile(strCurrent);
        }
        if (!m_bBatchMode)
        {
            CTreeModel& model = pWindow->GetModel();
            std::vector<CLink*> vecLinks;
            for (CGenerator* pGenerator : model.m_vecGenerators)
            {
                // The vector is reused, so it is emptied first: links found for one generator must
                // not make the next one look as if it had descendants.
                vecLinks.clear();
                model.GetLinksFromGenerator(pGenerator, vecLinks);
                pGenerator->m_bHasDescendants = !vecLinks.empty();
            }
            // The call needs these two arguments; just its return value matters here.
            bool bSelectedSpineOrSubDiv = false;
            bool bSelectedLeaf = false;
            if (HasLegacyGenerators(&model, bSelectedSpineOrSubDiv, bSelectedLeaf))
                Print("<warning>This model uses legacy generators.  Consider upgrading them in the Generation "
                      "Editor for better peformance and more modeling features.\n");
        }
        m_bRepaintOnce = true;
        // Written only when it changes: every write syncs the settings file to disk, which a busy disk makes
        // wait longer than a batch run's whole export, and batch runs open from the same folder again and again.
        if (!bAsNew)
        {
            // A tree read from "/trees/oak.gvm" stores "/trees". One opened as new leaves the
            // stored folder as it was.
            const QString strFolder = QFileInfo(strPath).absolutePath();
            QSettings settings;
            if (settings.value(c_szModelFolderKey).toString() != strFolder)
                settings.setValue(c_szModelFolderKey, strFolder);
        }
        m_bRefreshPanes = true;
    }
    // The loading role ends here on success as well. m_pBatchTreeWindow stays set, so a batch job
    // keeps its tree until the next open deletes it.
    m_pLoadingTreeWindow = nullptr;
    RefreshMeshPane();
    DockingBarsChanged();
    RequestRedrawAll();
}

// Puts a window on screen: a group widget is built around it, given its contents by SetupGui, and
// then shown as a sub-window. Without a window or an MDI area nothing happens.
void MainWindow::AttachTreeWindow(CTreeWindow* pWindow)
{
    if (pWindow == nullptr || m_pMdiArea == nullptr)
        return;
    auto* pGroup =
        new CDisplaySystemGroupWidget(static_cast<CTreeDocument*>(pWindow), this, GetSurfaceFormat(), nullptr);
    pWindow->SetupGui(pGroup);
    // addSubWindow wraps the widget in a QMdiSubWindow that becomes its parent, so the widget goes
    // when the sub-window is destroyed.
    QMdiSubWindow* pSubWindow = m_pMdiArea->addSubWindow(pGroup);
    pSubWindow->showMaximized();
    pWindow->ResetViewColors();
    pGroup->update();
    pGroup->setFocus(Qt::OtherFocusReason);
}

// Records a path as the most recent file and titles the current sub-window with it. An empty path
// means an untitled tree: the title changes but the list does not. The caller's string comes back
// with forward slashes.
void MainWindow::SetCurrentFile(std::string& strPath)
{
    if (m_bBatchMode)
        return;
    if (!strPath.empty())
    {
        // Done before the list is searched, so "C:\trees\oak.gvm" and "C:/trees/oak.gvm" count as
        // one entry.
        std::replace(strPath.begin(), strPath.end(), '\\', '/');
        const QString strFile = QString::fromUtf8(strPath.c_str());
        QSettings settings;
        QStringList listFiles = settings.value("recentFileList").toStringList();
        // Removing before prepending moves a known file to the front without a duplicate: a, b, c
        // becomes c, a, b when c is opened again.
        listFiles.removeAll(strFile);
        listFiles.prepend(strFile);
        // A full list of 16 grows to 17 with a new file, and the oldest entry falls off. The loop
        // also trims a stored list that was longer.
        while (listFiles.size() > c_nRecentFiles)
            listFiles.removeLast();
        settings.setValue("recentFileList", listFiles);
        UpdateRecentFileMenu();
    }
    if (QMdiSubWindow* pSubWindow = CurrentSubWindow())
    {
        if (strPath.empty())
            pSubWindow->setWindowTitle("New Grovanith[*]");
        else
        {
            // For "/trees/oak.gvm" the last separator is at index 6, so the title starts at index
            // 7: "oak.gvm".
            const size_t nSeparator = strPath.find_last_of("/\\");
            const std::string strName = nSeparator == std::string::npos ? strPath : strPath.substr(nSeparator + 1);
            // Qt shows "[*]" as an asterisk while the window is marked modified and hides it
            // otherwise.
            pSubWindow->setWindowTitle(QString::fromUtf8(strName.c_str()) + "[*]");
            // QMdiArea offers no accessor for its tab bar, so it is looked up among the children.
            // The search also descends into the sub-windows, hence the tooltip is set just when a
            // single tab bar turns up.
            const QList<QTabBar*> listTabBars = m_pMdiArea->findChildren<QTabBar*>();
            if (listTabBars.size() == 1)
                listTabBars.front()->setTabToolTip(listTabBars.front()->currentIndex(),
                                                   QString::fromUtf8(strPath.c_str()));
        }
    }
    DockingBarsChanged();
}

namespace
{
// The entry text of a recent file, shortened in its middle with "..." when it is wider than the limit in the
// menu's font; unchanged when no shortening fits.
QString RecentFileEntryText(const QString& strText, const QFontMetrics& metrics, int nLimit)
{
    auto width = [&metrics](const QString& strPart) { return metrics.boundingRect(strPart).width(); };
    if (width(strText) <= nLimit)
        return strText;
    // The middle character is left out of both halves: "abcdefghij" splits into "abcde" and
    // "ghij". It is lost only in a shortened result, since the fallback returns the full text.
    QString strLeft = strText.left(strText.size() / 2);
    QString strRight = strText.mid(strText.size() / 2 + 1);
    // Cuts alternate between the two sides of the gap, so the start of the path and the file name
    // at its end survive longest: "abcd...ghij", then "abcd...hij", then "abc...hij".
    while (!strLeft.isEmpty() && !strRight.isEmpty())
    {
        strLeft.chop(1);
        if (width(strLeft + "..." + strRight) < nLimit)
            return strLeft + "..." + strRight;
        strRight.remove(0, 1);
        if (width(strLeft + "..." + strRight) < nLimit)
            return strLeft + "..." + strRight;
    }
    return strText;
}

// In pixels, as QFontMetrics measures.
constexpr int c_nRecentEntryWidthLimit = 400;
} // namespace

// Rebuilds the entries from the settings, so code that changes "recentFileList" has to call this
// afterwards.
void MainWindow::UpdateRecentFileMenu()
{
    if (m_bBatchMode || menuRecents == nullptr)
        return;
    const QStringList listFiles = QSettings().value("recentFileList").toStringList();
    // The entry that is being triggered may be among the old ones: they leave the menu now and go later.
    for (QAction* pAction : m_listRecentFileActions)
    {
        menuRecents->removeAction(pAction);
        pAction->deleteLater();
    }
    // The old pointers must be forgotten here, or the next rebuild would touch actions already
    // deleted.
    m_listRecentFileActions.clear();
    if (listFiles.isEmpty())
    {
        // With no files this action stays visible but disabled, as a placeholder. Otherwise it is
        // hidden and serves as the anchor that entries are inserted before.
        actionRecentFiles->setVisible(true);
        actionRecentFiles->setEnabled(false);
        return;
    }
    const QFontMetrics metrics(menuFile->font());
    for (int i = 0; i < listFiles.size() && i < c_nRecentFiles; ++i)
    {
        // The first nine entries get the digits 1 to 9 as keyboard mnemonics; from the tenth on,
        // spaces stand in for the number.
        const QString strText =
            i < 9 ? QString("&%1 %2").arg(i + 1).arg(listFiles[i]) : QString("   %1").arg(listFiles[i]);
        auto* pAction = new QAction(RecentFileEntryText(strText, metrics, c_nRecentEntryWidthLimit), this);
        // The full path is kept as data because the visible text has a prefix and may be
        // shortened.
        pAction->setData(listFiles[i]);
        connect(pAction, SIGNAL(triggered(bool)), this, SLOT(SlotRecentFile()));
        // Inserting before the same anchor keeps list order, with the newest file on top.
        menuRecents->insertAction(actionRecentFiles, pAction);
        m_listRecentFileActions.append(pAction);
    }
    actionRecentFiles->setVisible(false);
    actionRecentFiles->setEnabled(false);
}

// Opening leads through LoadTreeFile to UpdateRecentFileMenu, which retires the very action that
// sent this signal. Called without a sender, the slot does nothing.
void MainWindow::SlotRecentFile()
{
    if (const auto* pAction = qobject_cast<const QAction*>(sender()))
        LoadTreeFile(pAction->data().toString(), false, false);
}

void MainWindow::fileRecent()
{
    CLaunchDialog dialog(this);
    dialog.m_pNewButton->setChecked(false);
    dialog.m_pSamplesButton->setChecked(false);
    dialog.m_pRecentButton->setChecked(true);
    dialog.ChangeTab();
    dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog.exec();
    // Stored however the dialog was closed, since the result of exec is not consulted.
    QSettings().setValue("ShowNewOnStart", dialog.m_pShowOnStartCheck->isChecked());
}

void MainWindow::RefreshPropertyBarHeader()
{
    if (m_pPropertyBar != nullptr && isVisible())
        m_pPropertyBar->RefreshHeader({});
}

// Common end of the open and save dialogs. It returns an empty list on cancel and at most one name
// unless eOpenMany is asked for. pSelectedFilter is read and written just by the save dialog made
// here.
QStringList MainWindow::RunFileChooser(EFileChoice eChoice, QWidget* pParent, const QString& strCaption,
                                       const QString& strFilter, const QString& strStart, QString* pSelectedFilter,
                                       const QString& strDefaultSuffix)
{
    // The idle handler does not re-arm itself while the flag is set.
    m_bFileDialogOpen = true;
    QStringList listFiles;
    // The stored preference counts until the preferences are read at start.
    const bool bNative = m_bAlwaysUseNativeFileDialog ||
                         QSettings().value("preferences/m_bAlwaysUseNativeFileDialog", false).toBool();
    // An installed m_fileChooser replaces every dialog below, for saving too; it is not told the
    // selected filter or the default suffix.
    if (m_fileChooser)
        listFiles = m_fileChooser(eChoice, pParent, strCaption, strFilter, strStart);
    else if (eChoice == EFileChoice::eSave)
    {
        // The platform's dialog, made by hand so that a name typed without an extension gets the default one.
        QFileDialog dialog(pParent, strCaption, strStart, strFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!strDefaultSuffix.isEmpty())
            dialog.setDefaultSuffix(strDefaultSuffix);
        // On input this is the entry to start on; after acceptance it receives the entry the user
        // left selected.
        if (pSelectedFilter != nullptr && !pSelectedFilter->isEmpty())
            dialog.selectNameFilter(*pSelectedFilter);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        {
            listFiles << dialog.selectedFiles().front();
            if (pSelectedFilter != nullptr)
                *pSelectedFilter = dialog.selectedNameFilter();
        }
    }
    else if (bNative && eChoice == EFileChoice::eOpenMany)
        listFiles = QFileDialog::getOpenFileNames(pParent, strCaption, strStart, strFilter);
    else if (bNative)
    {
        const QString strFile = QFileDialog::getOpenFileName(pParent, strCaption, strStart, strFilter);
        // A cancelled dialog yields an empty string. Adding it would make a list of one nameless
        // file, while the callers take an empty list as the sign of a cancel.
        if (!strFile.isEmpty())
            listFiles << strFile;
    }
    else
        listFiles = RunOpenDialog(this, strCaption, strFilter, strStart, eChoice == EFileChoice::eOpenMany);
    // The branches above all fall through to here. A return added among them would leave the flag
    // set and the idle handler unarmed.
    m_bFileDialogOpen = false;
    if (eChoice != EFileChoice::eOpenMany && listFiles.size() > 1)
        listFiles = listFiles.mid(0, 1);
    return listFiles;
}

namespace
{
// The whole filter text is the key, so each distinct filter remembers its own folder. The two
// variants built in OpenFiles differ by the engine entry and are therefore remembered separately.
QString FilterFolderKey(const QString& strFilter)
{
    return "FilterDirectories/" + strFilter;
}

// The folder part of a proposed name: up to and including its last "/" or "\"; empty without one.
QString ProposedFolder(const QString& strName)
{
    // A missing separator gives -1, so the larger index wins: "maps/oak.png" gives 4 and -1, and
    // the first five characters, "maps/", are returned.
    const qsizetype nSeparator = std::max(strName.lastIndexOf('/'), strName.lastIndexOf('\\'));
    return nSeparator >= 0 ? strName.left(nSeparator + 1) : QString();
}
} // namespace

// The start folder comes from strName if it contains one, else from the folder stored for this
// filter, else from the samples folder.
QStringList MainWindow::ChooseFilesToOpen(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                          const QString& strName, bool bMultiple)
{
    const QString strKey = FilterFolderKey(strFilter);
    QString strStart = ProposedFolder(strName);
    if (strStart.isEmpty())
    {
        const QString strApplication = QString::fromUtf8(m_strApplicationDir.c_str());
        const QFileInfo samples(strApplication + "/../../../samples/");
        const QString strDefault = samples.exists() ? samples.canonicalFilePath() : QString();
        strStart = QSettings().value(strKey, strDefault).toString();
        if (!strName.isEmpty())
            strStart += "/" + strName;
        // When several files may be picked, a stored folder that has since disappeared is replaced
        // by the samples folder.
        if (bMultiple && !QFileInfo::exists(strStart))
            strStart = strApplication + "/../samples/";
    }
    const QStringList listFiles = RunFileChooser(bMultiple ? EFileChoice::eOpenMany : EFileChoice::eOpenOne, pParent,
                                                 strCaption, strFilter, strStart, nullptr, QString());
    // A cancel keeps the stored folder. With several files the first one decides.
    if (!listFiles.isEmpty())
        QSettings().setValue(strKey, QFileInfo(listFiles.front()).absolutePath());
    RequestRedrawAll();
    // Pending events run before the caller goes on to load anything, so other slots may execute
    // before this returns.
    QCoreApplication::processEvents();
    return listFiles;
}

QStringList MainWindow::GetOpenFileNames(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                         const QString& strName)
{
    return ChooseFilesToOpen(pParent, strCaption, strFilter, strName, true);
}

QString MainWindow::GetOpenFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                    const QString& strName)
{
    const QStringList listFiles = ChooseFilesToOpen(pParent, strCaption, strFilter, strName, false);
    return listFiles.isEmpty() ? QString() : listFiles.front();
}

// Unlike the open variant, a proposed name with a folder is passed on whole, file name included.
// Without one, the folder stored for the filter is used, or the home folder if none was stored.
QString MainWindow::GetSaveFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                    const QString& strName, QString* pSelectedFilter, const QString& strDefaultSuffix)
{
    const QString strKey = FilterFolderKey(strFilter);
    QString strStart = strName;
    if (ProposedFolder(strName).isEmpty())
    {
        // A stored folder may itself be empty: only a missing key means nothing was stored.
        constexpr const char* c_szNothingStored = "&&NONE&&";
        strStart = QSettings().value(strKey, c_szNothingStored).toString();
        if (strStart == c_szNothingStored)
            strStart = QDir::homePath();
        // A stored "/trees" and the name "oak.gvm" start the dialog on "/trees/oak.gvm".
        if (!strName.isEmpty())
            strStart += "/" + strName;
    }
    const QStringList listFiles =
        RunFileChooser(EFileChoice::eSave, pParent, strCaption, strFilter, strStart, pSelectedFilter, strDefaultSuffix);
    const QString strFile = listFiles.isEmpty() ? QString() : listFiles.front();
    if (!strFile.isEmpty())
    {
        QSettings().setValue(strKey, QFileInfo(strFile).absolutePath());
        RequestRedrawAll();
    }
    QCoreApplication::processEvents();
    return strFile;
}

std::string MainWindow::GetOpenFileName(const std::string& strCaption, const std::string& strFilter,
                                        const std::string& strStart)
{
    // An unattended job has nobody to close a modal dialog, so callers get the same empty result
    // as from a cancel.
    if (m_bBatchMode)
        return {};
    // While a modal dialog is open it blocks the main window, so the file dialog must be its child
    // to appear above it and take input.
    QWidget* pParent = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : this;
    return GetOpenFileName(pParent, QString::fromStdString(strCaption), QString::fromStdString(strFilter),
                           QString::fromStdString(strStart))
        .toStdString();
}

std::string MainWindow::GetSaveFileName(const std::string& strCaption, const std::string& strFilter,
                                        const std::string& strProposed)
{
    if (m_bBatchMode)
        return {};
    QWidget* pParent = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : this;
    // The dialog starts on the file type of the proposed name ("maps.png" on the PNG entry), not on the first.
    const QString strName = QString::fromStdString(strProposed);
    const QString strSuffix = QFileInfo(strName).suffix();
    QString strSelected;
    // The first entry listing the suffix wins, in either case: "maps.TGA" with "PNG (*.png);;TGA
    // (*.tga)" selects the second entry.
    if (!strSuffix.isEmpty())
        for (const QString& strEntry : QString::fromStdString(strFilter).split(";;", Qt::SkipEmptyParts))
            if (strEntry.contains("*." + strSuffix, Qt::CaseInsensitive))
            {
                strSelected = strEntry;
                break;
            }
    // Null when no entry matched, which leaves the dialog on its own default entry.
    return GetSaveFileName(pParent, QString::fromStdString(strCaption), QString::fromStdString(strFilter), strName,
                           strSelected.isEmpty() ? nullptr : &strSelected)
        .toStdString();
}

void MainWindow::OpenFiles(bool bComputeDisabled)
{
    QString strFilter = "Grovanith Files (*.gvm *.gvl);;Grovanith Model Files (*.gvm);;";
    if (!bComputeDisabled)
        strFilter += "Grovanith Engine Files (*.gve);;";
    strFilter += c_szRestrictedFilter;
    // Files load one after another, each in its own window, so the last one picked ends up first
    // in the recent list. A cancel gives no iterations.
    for (const QString& strFile : GetOpenFileNames(this, c_szOpenCaption, strFilter, QString()))
        LoadTreeFile(strFile, false, bComputeDisabled);
}

void MainWindow::fileOpen()
{
    OpenFiles(false);
}

void MainWindow::fileOpenComputeDisabled()
{
    OpenFiles(true);
}

// Merges a file into the active tree. The window keeps its own path, and the recent list is not
// touched; the exits before ImportFile leave the tree as it was.
void MainWindow::fileImport()
{
    CTreeWindow* pWindow = FindActiveTreeWindow(true);
    if (pWindow == nullptr)
        return;
    const QString strFilter = QString("Grovanith Files (*.gvm *.gvl);;Grovanith Model Files (*.gvm);;") +
                              c_szRestrictedFilter;
    const QString strFile = GetOpenFileName(this, "Import Grovanith Model File", strFilter, QString());
    if (strFile.isEmpty())
        return;
    STreeImportOptions options;
    if (!CTreeImportDialog::AskOptions(options))
        return;
    // The window merged into counts as the active one while the import runs.
    m_pLoadingTreeWindow = pWindow;
    const bool bImported = pWindow->ImportFile(strFile.toUtf8().toStdString(), options);
    // Reset before the result is checked, so that a failed import does not leave the window marked
    // as loading.
    m_pLoadingTreeWindow = nullptr;
    if (!bImported)
        return;
    // The merged generators take their places in the graph; the Edit menu names the import.
    if (m_pGenerationEditor != nullptr)
        m_pGenerationEditor->SlotArrangeGenerators();
    ActivateTreeWindow(nullptr);
    // Merged assets grow the library's lists, which moves their records: the asset panes and the material
    // preview must point at the new ones before they paint again.
    RefreshAssetPanes();
    DockingBarsChanged();
    RequestRedrawAll();
}

// Opens an empty untitled tree and runs the sketch pad on it. The window must be attached and
// active first, because the pad is given the model of whichever window is active.
void MainWindow::SlotNewFromSketch()
{
    auto* pWindow = new CTreeWindow();
    pWindow->AddDisplayObject(&pWindow->GetModel());
    AttachTreeWindow(pWindow);
    pWindow->SetName("New Grovanith");
    std::string strNoFile;
    SetCurrentFile(strNoFile);
    if (FindActiveTreeWindow(false) != pWindow)
        ActivateTreeWindow(pWindow);
    CTreeWindow* pActive = FindActiveTreeWindow(false);
    if (pActive == nullptr)
        return;
    auto* pDialog = new CSketchPad(this);
    // The pad holds plain pointers to the model and its window. It runs modally and is deleted
    // before this method returns, so it does not outlive the call.
    pDialog->m_pwSketch->m_pModel = &pActive->GetModel();
    pDialog->m_pwSketch->m_pTreeWindow = pActive;
    pDialog->exec();
    if (m_pGenerationEditor != nullptr)
        m_pGenerationEditor->SlotArrangeGenerators();
    // Its parent is the main window, so without this delete closed pads would pile up until the
    // main window is destroyed.
    delete pDialog;
    RequestRedrawAll();
}

void MainWindow::fileNew()
{
    CLaunchDialog dialog(this);
    // The comparison is exact: a missing "NewType" or a different value selects the games button.
    const bool bVfx = QSettings().value("NewType").toString() == "VFX";
    dialog.m_pVfxButton->setChecked(bVfx);
    dialog.m_pGamesButton->setChecked(!bVfx);
    dialog.m_pThirdKindButton->setChecked(false);
    dialog.m_pRecentButton->setChecked(false);
    dialog.m_pSamplesButton->setChecked(false);
    dialog.m_pNewButton->setChecked(true);
    dialog.ChangeTab();
    dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog.exec();
    QSettings().setValue("ShowNewOnStart", dialog.m_pShowOnStartCheck->isChecked());
}
