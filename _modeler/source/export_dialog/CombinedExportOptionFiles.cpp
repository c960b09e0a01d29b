// The export dialog's option files and presets: writing the options into a store, the options file of a
// command-line export, the preset menu and the preset editor's save. Option files come from anywhere: they are
// checked before they are read, and what they hold that no option takes is named.
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportOptionTable.h"
#include "geoexport/TreeGeometryExporter.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/SmallInputWidgets.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MessageBoxFlags.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <set>

namespace
{
const char* const c_szOptionsGroup = "Options";
const char* const c_szOptionsFilter = "Grovanith options (*.ini)";
constexpr qint64 c_nLargestOptionsFile = 1024 * 1024;

// The keys an options file may hold: every option's, the channels', the custom exporters' time limit and the two
// of the file's kind.
const std::set<QString>& OptionFileKeys()
{
    static const std::set<QString> s_setKeys = [] {
        std::set<QString> setKeys = {QStringLiteral("Type"), QStringLiteral("Filetype"),
                                     QString::fromLatin1(g_szCustomExporterTimeLimitKey)};
        for (const SExportOptionDef& def : GetExportOptionTable())
            if (def.m_szKey != nullptr)
                setKeys.insert(QString::fromLatin1(def.m_szKey));
        for (const char* szKey : g_aszVertexColorKeys)
            setKeys.insert(QString::fromLatin1(szKey));
        return setKeys;
    }();
    return s_setKeys;
}

// Why an options file cannot be read, or an empty text when it can: it must be a readable file of at most
// 1 MiB, text that the settings store reads as ini, with the group "Options".
QString OptionsFileProblem(const QString& strFile)
{
    const QFileInfo info(strFile);
    if (info.isDir() || !info.isReadable())
        return QStringLiteral("cannot be read");
    if (info.size() > c_nLargestOptionsFile)
        return QStringLiteral("is larger than 1 MiB");
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read");
    if (file.readAll().contains('\0'))
        return QStringLiteral("is not an ini file");
    QSettings ini(strFile, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return QStringLiteral("is not an ini file");
    if (!ini.childGroups().contains(QString::fromLatin1(c_szOptionsGroup)))
        return QStringLiteral("has no [Options] group");
    return {};
}

// A preset name that can name a file of the preset folder: not empty, not dots only, no folder separator and no
// control character.
bool IsUsablePresetName(const QString& strName)
{
    if (strName.isEmpty() || strName.count('.') == strName.size())
        return false;
    for (const QChar c : strName)
        if (c == '/' || c == '\\' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool IsSamePresetFile(const QString& strA, const QString& strB)
{
    const QFileInfo a(strA), b(strB);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}
} // namespace

// ---- Writing

void CCombinedExportDialog::WriteOptions(QSettings& settings)
{
    SExportSettings record;
    GetExportSettings(record);
    settings.setValue("Type", IsGameMode() ? QStringLiteral("Game") : QStringLiteral("VFX"));
    settings.setValue("Filetype", m_pFileType->currentText());
    // Only a limit an options file set is written back: the dialog has no row for it.
    if (record.CustomExporterTimeLimit != SExportSettings().CustomExporterTimeLimit)
        settings.setValue(g_szCustomExporterTimeLimitKey, static_cast<double>(record.CustomExporterTimeLimit));
    const std::vector<SExportOptionDef>& vecTable = GetExportOptionTable();
    for (int n = 0; n < eExportOptionCount; ++n)
    {
        const SExportOptionDef& def = vecTable[static_cast<size_t>(n)];
        OxaProperty* pOption = GetOption(n);
        if (def.m_szKey == nullptr || !m_setUsedOptions.count(n) || !pOption->IsEnabled())
            continue;
        std::vector<std::string> vecTexts;
        std::vector<int> vecValues;
        if (pOption->GetType() == OxaProperty::eTypeInteger)
            pOption->GetComboLists(vecTexts, vecValues);
        if (!vecTexts.empty())
            settings.setValue(def.m_szKey, QString::fromStdString(pOption->GetValueText()));
        else if (def.m_pBool != nullptr)
            settings.setValue(def.m_szKey, record.*def.m_pBool);
        else if (def.m_pInt != nullptr)
            settings.setValue(def.m_szKey, record.*def.m_pInt);
        else if (def.m_pReal != nullptr)
            settings.setValue(def.m_szKey, static_cast<double>(record.*def.m_pReal));
        else
            settings.setValue(def.m_szKey, QString::fromStdString(record.*def.m_pText));
    }
    if (!IsGameMode())
        return;
    const int32_t anChannels[4] = {record.VertexColorRed, record.VertexColorGreen, record.VertexColorBlue,
                                   record.VertexColorAlpha};
    for (int c = 0; c < 4; ++c)
        settings.setValue(g_aszVertexColorKeys[c], anChannels[c]);
}

// ---- Reading an options file

void CCombinedExportDialog::ReadOptionsFile(const QString& strFile, bool bReadFileType)
{
    const QByteArray aFile = strFile.toLocal8Bit();
    const QString strProblem = OptionsFileProblem(strFile);
    if (!strProblem.isEmpty())
    {
        g_pSysApp->Print("<warning>Options file [%s] %s: the options stay as they are.\n", aFile.constData(),
                         strProblem.toUtf8().constData());
        return;
    }
    QSettings ini(strFile, QSettings::IniFormat);
    ini.beginGroup(c_szOptionsGroup);
    for (const QString& strKey : ini.childKeys())
        if (!OptionFileKeys().count(strKey))
            g_pSysApp->Print("<warning>Options file [%s]: \"%s\" is no export option and is ignored.\n",
                             aFile.constData(), strKey.toUtf8().constData());
    ReadOptions(ini, bReadFileType);
    ini.endGroup();
}

void CCombinedExportDialog::LoadOptionsFile(bool bGames, const QString& strTarget, const QString& strOptionsFile)
{
    DisconnectSignals();
    m_pGame->setChecked(bGames);
    m_pVFX->setChecked(!bGames);
    ConnectSignals();
    GameVFX();

    const std::string strTargetName = strTarget.toStdString();
    const CTreeGeometryExporter* pExporter = bGames ? CTreeGeometryExporter::FindGameExporter(strTargetName)
                                                    : CTreeGeometryExporter::FindExporter(strTargetName);
    if (pExporter != nullptr)
    {
        const QString strEntry =
            QString::fromStdString(pExporter->GetDescription() + " (*." + pExporter->GetExtension() + ")").trimmed();
        const int nIndex = m_pFileType->findText(strEntry);
        if (nIndex >= 0)
        {
            DisconnectSignals();
            m_pFileType->setCurrentIndex(nIndex);
            ConnectSignals();
        }
        FiletypeChange();
    }

    if (strOptionsFile.isEmpty())
        return;
    // The target's extension decides the file type: the file's own is not read.
    if (!QFileInfo::exists(strOptionsFile))
    {
        g_pSysApp->Print("<warning>Options file [%s] not found.\n", strOptionsFile.toLocal8Bit().constData());
        return;
    }
    ReadOptionsFile(strOptionsFile, false);

    // The dialog switches the animation rows off while leaf references are on, and a row switched off is not
    // exported: a file asking for both loses its wind animation, which nobody sees on a command line.
    bool bWind = false;
    QSettings ini(strOptionsFile, QSettings::IniFormat);
    ini.beginGroup(c_szOptionsGroup);
    if (m_setUsedOptions.count(eOptAnimationWind) && m_setUsedOptions.count(eOptIncludeLeafReferences) &&
        GetOption(eOptIncludeLeafReferences)->GetClampedBool() && ReadBoolSetting(ini, "AnimationWind", bWind) && bWind)
        g_pSysApp->Print("<warning>Export options [%s]: \"AnimationWind\" is not used while \"IncludeLeafReferences\" is "
                         "on: the export has no wind animation.\n",
                         strOptionsFile.toLocal8Bit().constData());
}

// ---- The preset menu

void CCombinedExportDialog::PresetMenu()
{
    const QListWidgetItem* pItem = m_pPresetList->currentItem();
    const QString strName = pItem != nullptr ? pItem->text() : QString();
    QString strPath = pItem != nullptr ? pItem->data(Qt::UserRole).toString() : QString();
    const bool bUser = strPath.startsWith('&');
    if (bUser)
        strPath.remove(0, 1);

    QMenu menu(this);
    QAction* pNew = menu.addAction(QStringLiteral("Save new preset..."));
    QAction* pEdit = menu.addAction(QStringLiteral("Edit preset name/description..."));
    QAction* pDelete = menu.addAction(QStringLiteral("Delete preset"));
    pEdit->setEnabled(bUser);
    pDelete->setEnabled(bUser);
    menu.addSeparator();
    QAction* pLoad = menu.addAction(QStringLiteral("Load options..."));
    QAction* pSave = menu.addAction(QStringLiteral("Save options..."));
    QAction* pChosen = menu.exec(m_pSavePreset->mapToGlobal(m_pSavePreset->rect().bottomLeft()));

    if (pChosen == pNew)
        OpenPresetEditor(true, QStringLiteral("New preset"), QString());
    else if (pChosen == pEdit && bUser)
        OpenPresetEditor(false, strName, QSettings(strPath, QSettings::IniFormat).value("Description").toString());
    else if (pChosen == pDelete && bUser)
    {
        const int nAnswer =
            CMessageBox::Question(this, QStringLiteral("Are you sure you wish to delete the current preset?"),
                                  MessageBoxFlags::c_nYes | MessageBoxFlags::c_nCancel, MessageBoxFlags::c_nYes);
        if (nAnswer != MessageBoxFlags::c_nYes)
            return;
        if (!QFile::remove(strPath))
            CMessageBox::Warning(this, QStringLiteral("The preset could not be deleted:\n\n%1").arg(strPath),
                                 MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
        FillPresetList();
    }
    else if (pChosen == pLoad)
        LoadOptionsFromChosenFile();
    else if (pChosen == pSave)
        SaveOptionsToChosenFile();
}

void CCombinedExportDialog::OpenPresetEditor(bool bNewPreset, const QString& strName, const QString& strDescription)
{
    if (m_pPresetDialog == nullptr)
    {
        m_pPresetDialog = new CNewPresetDialog(this);
        connect(m_pPresetDialog->m_pUi->m_pCancel, SIGNAL(clicked()), m_pPresetDialog, SLOT(reject()));
        connect(m_pPresetDialog->m_pUi->m_pOk, SIGNAL(clicked()), this, SLOT(SavePreset()));
    }
    m_pPresetDialog->m_bNewPreset = bNewPreset;
    m_pPresetDialog->m_pUi->m_pName->setText(strName);
    m_pPresetDialog->m_pUi->m_pDescription->setPlainText(strDescription);
    m_pPresetDialog->move(QCursor::pos());
    m_pPresetDialog->exec();
}

void CCombinedExportDialog::LoadOptionsFromChosenFile()
{
    const std::string strFile = g_pSysApp->GetOpenFileName("Load options", c_szOptionsFilter, "");
    if (strFile.empty())
        return;
    // "Filetype" is read: the file chooses its file type among the mode's.
    ReadOptionsFile(QString::fromStdString(strFile), true);
}

void CCombinedExportDialog::SaveOptionsToChosenFile()
{
    const std::string strChosen = g_pSysApp->GetSaveFileName("Save options", c_szOptionsFilter, "Options.ini");
    if (strChosen.empty())
        return;
    const QString strFile = QString::fromStdString(strChosen);
    QSettings ini(strFile, QSettings::IniFormat);
    ini.clear();
    ini.beginGroup(c_szOptionsGroup);
    WriteOptions(ini);
    ini.endGroup();
    ini.sync();
    if (ini.status() != QSettings::NoError)
        CMessageBox::Warning(this, QStringLiteral("The options could not be written to\n\n%1").arg(strFile),
                             MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
}

// ---- The preset editor's OK

void CCombinedExportDialog::SavePreset()
{
    if (m_pPresetDialog == nullptr || m_pPresetList->currentItem() == nullptr)
        return;
    const QString strName = m_pPresetDialog->m_pUi->m_pName->text().trimmed();
    // A typed name is a file name in the user's preset folder, never a path: the editor stays open to mend it.
    if (!IsUsablePresetName(strName))
    {
        CMessageBox::Warning(m_pPresetDialog,
                             QStringLiteral("\"%1\" cannot be a preset name: a name must not be empty or dots only, "
                                            "and holds no \"/\" or \"\\\".")
                                 .arg(strName),
                             MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
        return;
    }
    const QString strFolder = GetPresetFolder(ePresetsUser);
    const QString strFile = strFolder + strName + QStringLiteral(".ini");
    QString strEdited;
    if (!m_pPresetDialog->m_bNewPreset)
    {
        strEdited = m_pPresetList->currentItem()->data(Qt::UserRole).toString();
        if (strEdited.startsWith('&'))
            strEdited.remove(0, 1);
    }
    const bool bRewritesEdited = !strEdited.isEmpty() && IsSamePresetFile(strEdited, strFile);
    if (QFileInfo::exists(strFile) && !bRewritesEdited &&
        CMessageBox::Question(
            m_pPresetDialog, QStringLiteral("A preset named \"%1\" exists already. Replace it?").arg(strName),
            MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo, MessageBoxFlags::c_nNo) != MessageBoxFlags::c_nYes)
        return;
    m_pPresetDialog->accept();

    bool bWritten = QDir().mkpath(strFolder);
    if (bWritten)
    {
        QSettings preset(strFile, QSettings::IniFormat);
        preset.clear();
        preset.setValue("Description", m_pPresetDialog->m_pUi->m_pDescription->toPlainText());
        WriteOptions(preset);
        preset.sync();
        bWritten = preset.status() == QSettings::NoError && QFileInfo::exists(strFile);
    }
    if (!bWritten)
        CMessageBox::Warning(this,
                             QStringLiteral("The preset \"%1\" could not be written to\n\n%2").arg(strName, strFile),
                             MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
    // A rename replaces the edited preset's file; a failed write keeps it.
    else if (!strEdited.isEmpty() && !bRewritesEdited)
        QFile::remove(strEdited);
    FillPresetList();
}
