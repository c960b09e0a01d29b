#include "tool_dialogs/OpenFileDialogs.h"

#include "tool_dialogs/OpenDialog.h"

#include <QFileInfo>
#include <QSettings>
#include <QSplitter>

namespace
{
constexpr int c_nMaxRecentOpenFolders = 16;
} // namespace

void PushRecentOpenFolder(const QString& strFolder)
{
    QSettings settings;
    QStringList astrRecents = settings.value("OpenDialog/Recents").toStringList();
    astrRecents.removeAll(strFolder);
    astrRecents.prepend(strFolder);
    while (astrRecents.size() > c_nMaxRecentOpenFolders)
        astrRecents.removeLast();
    settings.setValue("OpenDialog/Recents", astrRecents);
}

QStringList RunOpenDialog(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                          const QString& strStartFolder, bool bMultiple)
{
    QSettings settings;
    QStringList astrResult;
    {
        COpenDialog dialog(strCaption, strFilter, strStartFolder, pParent);
        dialog.SetMultiple(bMultiple);
        dialog.restoreGeometry(settings.value("OpenDialog/Geometry").toByteArray());
        SOpenDialogForm* pForm = dialog.GetForm();
        pForm->m_pMainSplitter->setSizes({settings.value("OpenDialog/MainSplitter1", 200).toInt(),
                                          settings.value("OpenDialog/MainSplitter2", 500).toInt()});
        pForm->m_pLeftSplitter->setSizes({settings.value("OpenDialog/LeftSplitter1", 200).toInt(),
                                          settings.value("OpenDialog/LeftSplitter2", 200).toInt(),
                                          settings.value("OpenDialog/LeftSplitter3", 600).toInt()});
        dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        if (dialog.exec() == QDialog::Accepted && !dialog.GetResultPaths().isEmpty())
        {
            astrResult = bMultiple ? dialog.GetResultPaths() : QStringList{dialog.GetResultPaths().front()};
            PushRecentOpenFolder(QFileInfo(astrResult.front()).absolutePath());
        }
        // Stored whatever the outcome.
        settings.setValue("OpenDialog/Geometry", dialog.saveGeometry());
        const QList<int> aMain = pForm->m_pMainSplitter->sizes();
        const QList<int> aLeft = pForm->m_pLeftSplitter->sizes();
        for (int i = 0; i < 2 && i < aMain.size(); ++i)
            settings.setValue(QString("OpenDialog/MainSplitter%1").arg(i + 1), aMain[i]);
        for (int i = 0; i < 3 && i < aLeft.size(); ++i)
            settings.setValue(QString("OpenDialog/LeftSplitter%1").arg(i + 1), aLeft[i]);
    }
    return astrResult;
}
