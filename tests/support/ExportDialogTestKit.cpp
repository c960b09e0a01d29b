/*
 * Runs the export dialog against a scripted host and a temporary folder instead of the user's own
 * files. SetUp prepares folders, settings and environment, installs the host and only then makes a
 * tree; TearDown undoes this in reverse. MakeDialog opens a dialog over the fixture's trees whose
 * atlas runs are stamped with the same clock that Now reads, so tests can measure delays between
 * an action and a recompute.
 */
#include "ExportDialogTestKit.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/TreeWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

namespace
{
// The clock starts at its first use and is never restarted, so times taken anywhere in the process
// can be compared.
QElapsedTimer& TestClock()
{
    static QElapsedTimer s_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    return s_clock;
}
} // namespace

OxaDisplaySystem* CExportDialogSysApp::GetActiveDisplaySystem()
{
    return m_pTreeWindow;
}

std::string CExportDialogSysApp::GetOpenFileName(const std::string& strCaption, const std::string& strFilter,
                                                 const std::string& strStart)
{
    // Open and save questions share one list, in the order they were asked.
    m_vecFileQuestions.push_back({strCaption, strFilter, strStart});
    return m_strOpenFileAnswer;
}

std::string CExportDialogSysApp::GetSaveFileName(const std::string& strCaption, const std::string& strFilter,
                                                 const std::string& strProposed)
{
    m_vecFileQuestions.push_back({strCaption, strFilter, strProposed});
    return m_strSaveFileAnswer;
}

// The base class is not called, so no atlas is computed and only the time of the request is kept.
void CCountingExportDialog::RecomputeAtlas()
{
    m_vecRecomputeTimes.push_back(TestClock().elapsed());
}

CombinedExportDialogTestBase::CombinedExportDialogTestBase() = default;

CombinedExportDialogTestBase::~CombinedExportDialogTestBase() = default;

void CombinedExportDialogTestBase::SetUp()
{
    ASSERT_TRUE(m_folder.IsValid());
    QDir root(m_folder.Path());
    for (const char* szFolder : {"bin", "settings", "data", "texture_packing", "vertex_packing", "mesh_packing"})
        ASSERT_TRUE(root.mkpath(szFolder));
    m_folder.WriteFile("texture_packing/Standard.xml", "<GrovanithTexturePacker />");
    m_folder.WriteFile("texture_packing/Leaf.xml", "<GrovanithTexturePacker />");
    m_folder.WriteFile("vertex_packing/Basic.xml", "<VertexPacker />");
    m_folder.WriteFile("mesh_packing/Default.lua", "");
    m_folder.WriteFile("mesh_packing/Wide.lua", "");
    // Format and path are set before a QSettings object is made here, so that the clear below
    // empties the store in the temporary folder and not the user's.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
    QSettings().clear();
    m_aOldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_folder.FilePath("data").toUtf8());
    // The application folder is bin, which makes the packing folders written above its siblings.
    m_sysApp.m_strApplicationDir = m_folder.FilePathUtf8("bin");
    m_pScope = std::make_unique<CSysAppScope>(m_sysApp);
    m_vecTrees.push_back(std::make_unique<CTreeModel>());
}

void CombinedExportDialogTestBase::TearDown()
{
    // The trees go while the host is still installed, since a model's destruction asks the
    // application services.
    m_vecTrees.clear();
    m_pScope.reset();
    QSettings().clear();
    QSettings::setDefaultFormat(QSettings::NativeFormat);
    // An unset variable and an empty one both read as empty here, and both end up unset.
    if (m_aOldDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_aOldDataHome);
}

std::unique_ptr<CCountingExportDialog> CombinedExportDialogTestBase::MakeDialog()
{
    std::vector<CTreeModel*> vecTrees;
    for (const auto& pTree : m_vecTrees)
        vecTrees.push_back(pTree.get());
    return std::make_unique<CCountingExportDialog>(nullptr, vecTrees);
}

// An unknown text fails the test but only leaves this function: the combo keeps its entry and the
// caller runs on.
void CombinedExportDialogTestBase::ChooseFileType(CCombinedExportDialog& dialog, const QString& strText)
{
    const int nIndex = dialog.m_pFileType->findText(strText);
    ASSERT_GE(nIndex, 0) << strText.toStdString();
    dialog.m_pFileType->setCurrentIndex(nIndex);
}

// Events are handled in slices of about 5 ms with a short sleep between them, so the wait may run
// slightly over the time asked for.
void CombinedExportDialogTestBase::Wait(int nMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < nMilliseconds)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// On Linux this location follows XDG_DATA_HOME, so it lies in the fixture's folder only between
// SetUp and TearDown.
QString CombinedExportDialogTestBase::UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::string CombinedExportDialogTestBase::Shown(OxaProperty* pOption)
{
    switch (pOption->GetType())
    {
    case OxaProperty::eTypeBoolean:
        return pOption->GetClampedBool() ? "on" : "off";
    case OxaProperty::eTypeInteger:
        return pOption->GetValueText();
    case OxaProperty::eTypeReal:
        // Six significant digits hide the float's rounding, so 0.1f shows as 0.1.
        return QString::number(pOption->GetFloat()).toStdString();
    default:
        return pOption->GetString();
    }
}

qint64 CombinedExportDialogTestBase::Now()
{
    return TestClock().elapsed();
}
