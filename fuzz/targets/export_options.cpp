// Fuzz target: export option files, as the command-line export reads them: a hidden CCombinedExportDialog of a
// new document's tree, prepared by LoadOptionsFile for an OBJ target and for a runtime-SDK game target, each
// then writing the options it took (WriteOptions) for comparison. An offscreen QApplication is made once.
#include "document/TreeDocument.h"
#include "export_dialog/CombinedExportDialog.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <memory>
#include <string>

namespace export_options_fuzz
{
int g_nFile = 0;

// The options the dialog took, as the ini text WriteOptions gives. A file name of its own each time: QSettings
// keeps the files it read in a cache of the process, by name.
std::string WrittenOptions(CCombinedExportDialog& dialog)
{
    const QString strPath =
        QString::fromStdString(grovanith_fuzz::ScratchFolder()) + QStringLiteral("/written-%1.ini").arg(++g_nFile);
    {
        QSettings settings(strPath, QSettings::IniFormat);
        dialog.WriteOptions(settings);
    }
    QFile file(strPath);
    const std::string strText = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    file.close();
    QFile::remove(strPath);
    return strText;
}
} // namespace export_options_fuzz

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication s_application(*pArgc, *pArgv);
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    using export_options_fuzz::WrittenOptions;
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        CFuzzHost& host = CFuzzHost::Install();
        host.Reset();
        const std::string strName = "options-" + std::to_string(++export_options_fuzz::g_nFile) + ".ini";
        const QString strOptions = QString::fromStdString(grovanith_fuzz::WriteScratchFile(strName, pData, nSize));
        auto pDocument = std::make_unique<CTreeDocument>();
        host.SetActiveDocument(pDocument.get());
        std::string strResult;
        for (const bool bGames : {false, true})
        {
            CCombinedExportDialog dialog(nullptr, {&pDocument->GetModel()});
            const QString strTarget =
                QString::fromStdString(grovanith_fuzz::ScratchFolder()) + (bGames ? "/tree.gvsdk" : "/tree.obj");
            dialog.LoadOptionsFile(bGames, strTarget, strOptions);
            strResult += WrittenOptions(dialog) + "\n";
        }
        host.SetActiveDocument(nullptr);
        pDocument.reset();
        QFile::remove(strOptions);
        return strResult;
    });
}
