// The mesh pane's files: importing meshes, the file of each level (typed, browsed, dropped, reloaded) and the
// search for the other levels' files beside a High file.
#include "asset_panes/AssetImageFiles.h"
#include "asset_panes/AssetMeshLevelFiles.h"
#include "asset_panes/AssetMeshPane.h"
#include "mesh_tools/OpenGLPreview.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "widgets/InterfaceTexts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace
{
const char* const c_szOpenMesh = "Open Mesh";

} // namespace

namespace
{
} // namespace

// The search starts from the High file name, so that must be set first. With bLoad true the answer
// is always false; OfferOtherLods therefore compares the names itself to see whether something
// changed.
bool CAssetMeshPane::FindOtherLodFiles(CAssets::SMesh& sMesh, bool bLoad)
{
    const QStringList listFiles = FindMeshLevelFiles(QString::fromUtf8(sMesh.Lods[0].Filename.c_str()), 2);
    if (!bLoad)
        return !listFiles.isEmpty();
    // The first file found goes to level 1 and the second to level 2. With a single find the Low
    // name stays as it was.
    for (int i = 0; i < listFiles.size(); ++i)
        sMesh.Lods[static_cast<size_t>(i + 1)].Filename = listFiles[i].toUtf8().toStdString();
    return false;
}

bool CAssetMeshPane::OfferOtherLods(CAssets::SMesh& sMesh)
{
    int nPreference = m_nLoadOtherLodsOverride;
    // A negative override means that none is set. Without a main window the preference falls back
    // to 0, which asks.
    if (nPreference < 0)
    {
        auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp);
        nPreference = pMain != nullptr ? pMain->GetMeshLoadOtherLods() : 0;
    }
    // Preference 2 takes the files without a question. Preference 0 searches first and asks just
    // when something was found, thanks to the short-circuit. Any other value loads nothing.
    if (nPreference == 2 || (nPreference == 0 && FindOtherLodFiles(sMesh, false) &&
                             AskYes("Files for other LODs were detected.\n\nLoad those as well?")))
    {
        // These are copies, since the next call overwrites the names. If the files found are the
        // ones already set, the result is false and Filename reads the High level alone.
        const std::string strMed = sMesh.Lods[1].Filename;
        const std::string strLow = sMesh.Lods[2].Filename;
        FindOtherLodFiles(sMesh, true);
        return sMesh.Lods[1].Filename != strMed || sMesh.Lods[2].Filename != strLow;
    }
    return false;
}

// Records no undo step and refreshes nothing: the caller calls SaveUndo before it and
// FinishAddedMeshes once after the last file.
int CAssetMeshPane::AddMeshFile(const std::string& strPath, bool bOfferLevels)
{
    const int nIndex = AddAsset(AssetNameFromPath(strPath));
    CAssets::SMesh& sMesh = m_pAssets->m_asMeshes[static_cast<size_t>(nIndex)];
    // The High name must be in place before the offer, which searches beside it, and the offer
    // must come before the load, so that one pass of LoadMeshFile with -1 reads all levels.
    sMesh.Lods[0].Filename = strPath;
    if (bOfferLevels)
        OfferOtherLods(sMesh);
    LoadMeshFile(sMesh, -1);
    return nIndex;
}

// Ends an import of one or more meshes. The ID maps are rebuilt before the refresh, the first
// UpdateGUI brings the new rows into the list so that nLastIndex can be selected, and the second
// shows the mesh now selected.
void CAssetMeshPane::FinishAddedMeshes(int nLastIndex, bool bRaise)
{
    m_pwPreview->SetMesh(nullptr, false);
    m_pAssets->RebuildIdMaps();
    UpdateGUI();
    SelectIndex(nLastIndex);
    UpdateGUI();
    if (bRaise)
    {
        show();
        raise();
    }
    RefreshReferences();
    UpdateAssetPanes();
}

void CAssetMeshPane::AddSpecial()
{
    m_pwAddSpecial->setDown(false);
    if (m_pAssets == nullptr)
        return;
    const QStringList listFiles =
        ChooseFiles(this, c_szOpenMesh, QString::fromStdString(g_strMeshFileFilter), QString(), true);
    // Stays -1 when the dialog is cancelled, and then nothing is refreshed.
    int nLast = -1;
    for (const QString& strFile : listFiles)
    {
        if (strFile.isEmpty())
            continue;
        // Recorded inside the loop, so three chosen files give three undo steps; dropEvent records
        // one for the whole drop.
        SaveUndo("add mesh");
        nLast = AddMeshFile(strFile.toUtf8().toStdString(), true);
    }
    if (nLast >= 0)
        FinishAddedMeshes(nLast, true);
}

// Changes no file name itself: it puts the chosen path into the level's field and emits
// editingFinished, so that a browsed file takes the same way as a typed one, through Filename with
// its undo step and load.
void CAssetMeshPane::Browse()
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    const int nLevel = LevelOf(sender(), m_pwBrowse, m_pwBrowseLevel1, m_pwBrowseLevel2);
    if (m_bUpdating || pMesh == nullptr || nLevel < 0)
        return;
    if (pMesh->Embedded)
    {
        if (!AskYes("Loading a file will delete this asset's embedded data.\n\nDo you wish to continue?"))
            return;
        pMesh->Embedded = false;
    }
    m_pwLodCombo->setCurrentIndex(nLevel);
    const std::string& strCurrent = pMesh->Lods[static_cast<size_t>(nLevel)].Filename;
    // Keeps the trailing slash: "trees/oak/leaf.obj" opens the dialog in "trees/oak/". A bare file
    // name gives an empty folder.
    const size_t nSlash = strCurrent.find_last_of("/\\");
    const std::string strFolder = nSlash == std::string::npos ? std::string() : strCurrent.substr(0, nSlash + 1);
    const QStringList listFiles = ChooseFiles(this, c_szOpenMesh, QString::fromStdString(g_strMeshFileFilter),
                                              QString::fromUtf8(strFolder.c_str()), false);
    if (listFiles.isEmpty() || listFiles.front().isEmpty())
        return;
    CMyLineEdit* pField = FileField(nLevel);
    pField->setText(listFiles.front());
    emit pField->editingFinished();
}

// Typed, browsed and dropped names all end here.
void CAssetMeshPane::Filename()
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    const int nLevel = LevelOf(sender(), m_pwFilename, m_pwFilenameLevel1, m_pwFilenameLevel2);
    if (m_bUpdating || pMesh == nullptr || nLevel < 0)
        return;
    SaveUndo("load mesh");
    pMesh->Lods[static_cast<size_t>(nLevel)].Filename = FileField(nLevel)->text().toUtf8().toStdString();
    // Just a new High file triggers the offer. When it changed the Med or Low name, all levels are
    // read; otherwise the edited one is enough.
    const bool bOthers = nLevel == 0 && OfferOtherLods(*pMesh);
    LoadMeshFile(*pMesh, bOthers ? -1 : nLevel);
    RefreshReferences();
    ShowPreviewLevel(nLevel);
    m_pwLodCombo->setCurrentIndex(nLevel);
    m_pwPreview->SetMesh(nullptr, false);
    UpdateGUI();
}

// No undo step is recorded, because the file names and settings stay the same and just the file's
// content is read again.
void CAssetMeshPane::Reload()
{
    CAssets::SMesh* pMesh = GetCurrentMesh();
    const int nLevel = LevelOf(sender(), m_pwReload, m_pwReloadLevel1, m_pwReloadLevel2);
    if (m_bUpdating || pMesh == nullptr || nLevel < 0)
        return;
    LoadMeshFile(*pMesh, nLevel);
    m_pwPreview->SetMesh(nullptr, false);
    UpdateGUI();
    RefreshReferences();
    ShowPreviewLevel(nLevel);
    m_pwLodCombo->setCurrentIndex(nLevel);
}

// The drag is refused as a whole as soon as one of its files has an extension outside the mesh
// filter.
void CAssetMeshPane::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (m_pAssets == nullptr || pData == nullptr || !pData->hasUrls())
    {
        pEvent->ignore();
        return;
    }
    const QString strFilter = QString::fromStdString(g_strMeshFileFilter);
    for (const QUrl& url : pData->urls())
    {
        const QString strPath = url.toLocalFile();
        const qsizetype nDot = strPath.lastIndexOf('.');
        const QString strExtension = nDot < 0 ? QString() : strPath.mid(nDot + 1);
        // The filter is searched for the lower-case pattern, so "Leaf.OBJ" is looked up as
        // "*.obj".
        if (!strFilter.contains("*." + strExtension.toLower()))
        {
            pEvent->ignore();
            return;
        }
    }
    pEvent->acceptProposedAction();
}

// A drop on a file name field or on the preview replaces that level's file in the current mesh. A
// drop elsewhere, or without a current mesh, adds a new mesh per file.
void CAssetMeshPane::dropEvent(QDropEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    CAssets::SMesh* pMesh = GetCurrentMesh();
    QWidget* pTarget = childAt(pEvent->position().toPoint());
    int nLevel = LevelOf(pTarget, m_pwFilename, m_pwFilenameLevel1, m_pwFilenameLevel2);
    // childAt returns the innermost widget, which may be a child of the preview, hence the
    // ancestor test. The level is the one the preview shows, clamped to 0-2 because it indexes the
    // levels.
    if (nLevel < 0 && pTarget != nullptr && (pTarget == m_pwPreview || m_pwPreview->isAncestorOf(pTarget)))
        nLevel = std::clamp(m_pwPreview->m_nLod, 0, 2);
    if (pData != nullptr && m_pAssets != nullptr)
    {
        if (nLevel >= 0 && pMesh != nullptr)
        {
            // A level holds one file, so the first of several dropped files counts. An embedded
            // mesh ignores the drop.
            const QString strPath = pData->urls().isEmpty() ? QString() : pData->urls().front().toLocalFile();
            if (!pMesh->Embedded && !strPath.isEmpty())
            {
                CMyLineEdit* pField = FileField(nLevel);
                pField->setText(strPath);
                emit pField->editingFinished();
            }
        }
        else
        {
            int nLast = -1;
            for (const QUrl& url : pData->urls())
            {
                const QString strPath = url.toLocalFile();
                if (strPath.isEmpty())
                    continue;
                // nLast is still negative before the first usable file, so one undo step covers
                // the whole drop.
                if (nLast < 0)
                    SaveUndo("add mesh");
                // Dropped files are added without the question about other levels, so dropping
                // many files does not open a dialog for each.
                nLast = AddMeshFile(strPath.toUtf8().toStdString(), false);
            }
            if (nLast >= 0)
                FinishAddedMeshes(nLast, false);
        }
    }
    pEvent->acceptProposedAction();
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}
