// CTreeWindow: the render-mode menu, listed from the application's render-mode folder and the user's own at every
// opening (a file dropped into either is listed the next time), and the choice of a render mode.
#include "tree_window/RenderModeListing.h"
#include "tree_window/TreeWindow.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>

namespace
{
// Hints of the keys that choose the application folder's first top-level modes (the keys themselves are the
// keyboard's).
constexpr int c_nRenderModeHotKeys = 8;

QString UserRenderModesDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/render_modes/");
}
} // namespace

QStringList ListRenderModeEntries(const QString& strFolder, bool bFolders)
{
    // Sorted by name so that the menu's hints and the keyboard's Ctrl+number agree on every machine, whatever
    // order the file system lists them in.
    const QDir::Filters filters =
        (bFolders ? QDir::Dirs : QDir::Files) | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot;
    return QDir(strFolder).entryList(filters, QDir::Name);
}

bool IsRenderModeFileName(const QString& strFileName)
{
    const int nDot = strFileName.lastIndexOf(QLatin1Char('.'));
    return nDot >= 0 && strFileName.mid(nDot + 1).toUpper() == QStringLiteral("FX");
}

QString RenderModeMenuLabel(const QString& strFileName)
{
    QString strLabel = strFileName;
    while (strLabel.startsWith(QLatin1Char('_')))
        strLabel.remove(0, 1);
    strLabel.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (strLabel.endsWith(QStringLiteral(".fx"), Qt::CaseInsensitive))
        strLabel.chop(3);
    return strLabel;
}

void CTreeWindow::FillRenderModeMenu(QMenu* pMenu)
{
    AddRenderModeFolder(pMenu, false, QString());
    AddRenderModeFolder(pMenu, true, QString());
}

void CTreeWindow::AddRenderModeFolder(QMenu* pMenu, bool bUserFolder, const QString& strFolder)
{
    const QString strRoot =
        bUserFolder ? UserRenderModesDir() : QString::fromStdString(g_pSysApp->GetRenderModesDir());
    const QDir root(strRoot);
    const bool bTopLevel = strFolder.isEmpty();
    const QString strPath = bTopLevel ? root.absolutePath() : strFolder;
    if (!QDir(strPath).exists())
        return;

    const QString strCurrent = QString::fromStdString(GetTreeModel().m_strRenderMode);
    int nHotKey = 0;
    bool bFirstAction = true;
    for (const QString& strFile : ListRenderModeEntries(strPath, false))
    {
        if (!IsRenderModeFileName(strFile))
            continue;
        QString strLabel = RenderModeMenuLabel(strFile);
        if (bTopLevel && !bUserFolder && nHotKey < c_nRenderModeHotKeys)
            strLabel += QStringLiteral("\tCtrl+") + QString::number(++nHotKey);
        if (bTopLevel && bUserFolder && bFirstAction)
            pMenu->addSeparator();
        bFirstAction = false;
        QAction* pAction = pMenu->addAction(strLabel, this, SLOT(SlotSetRenderMode()));
        const QString strRelative = root.relativeFilePath(QDir(strPath).filePath(strFile));
        pAction->setCheckable(true);
        pAction->setData(strRelative);
        pAction->setChecked(strRelative == strCurrent);
    }

    bool bFirstFolder = true;
    for (const QString& strSub : ListRenderModeEntries(strPath, true))
    {
        const QString strSubPath = QDir(strPath).filePath(strSub);
        if (!QDir(strSubPath).exists())
            continue;
        if (bTopLevel && bFirstFolder)
            pMenu->addSeparator();
        bFirstFolder = false;
        QString strTitle = strSub;
        while (strTitle.startsWith(QLatin1Char('_')))
            strTitle.remove(0, 1);
        AddRenderModeFolder(pMenu->addMenu(strTitle), bUserFolder, strSubPath);
    }
}

void CTreeWindow::SlotNewRenderModeMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    QMenu menu;
    FillRenderModeMenu(&menu);
    // A chosen mode reloads its shaders through its slot; a closed menu reloads the current ones, so that a mode
    // file edited on disk takes effect.
    if (menu.exec(QCursor::pos()) == nullptr)
    {
        GetTreeModel().m_bShadersStale = true;
        RequestRedraw();
    }
}

void CTreeWindow::SlotSetRenderMode()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (pAction == nullptr)
        return;
    ApplyRenderMode(pAction->data().toString().toStdString());
}

void CTreeWindow::ApplyRenderMode(const std::string& strMode)
{
    CTreeModel& model = GetTreeModel();
    const QString strName = QString::fromStdString(strMode);
    model.m_strRenderMode = strMode;
    model.m_bScribed = strName.contains(QStringLiteral("_scribed"), Qt::CaseInsensitive);
    const bool bLightmap = strName.contains(QStringLiteral("_lightmap"), Qt::CaseInsensitive);
    if (bLightmap != model.m_bLightmapMode)
    {
        model.m_bLightmapMode = bLightmap;
        model.m_bRecomputePending = true;
        model.m_bRebuildBuffers = true;
    }
    model.m_bShadersStale = true;
    RequestRedraw();
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}
