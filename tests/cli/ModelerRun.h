#pragma once
// The built program run as a user runs it from a shell: no display, a home of its own in the test's folder, the
// sanitizers' leak check off (the process's exit is the test's business) and an undefined conversion ending the
// run with its report. Two minutes at most.
#include "TempFolder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <map>

struct SModelerRun
{
        int nExitCode = -1; // -2: crashed; -1: did not end within the limit
        QString strOutput;  // standard output and error together
};

// mapEnvironment: variables set on top of those, for the run alone.
inline SModelerRun RunModeler(const CTempFolder& folder, const QStringList& listArguments,
                              const std::map<QString, QString>& mapEnvironment = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* szName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(szName);
    environment.insert("HOME", folder.FilePath("home"));
    environment.insert("XDG_CONFIG_HOME", folder.FilePath("home/config"));
    environment.insert("ASAN_OPTIONS", "detect_leaks=0:detect_odr_violation=0");
    environment.insert("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1");
    for (const auto& [strName, strValue] : mapEnvironment)
        environment.insert(strName, strValue);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.Path());
    process.start(GROVANITH_MODELER_PROGRAM, listArguments);
    SModelerRun run;
    if (!process.waitForFinished(120000))
    {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.strOutput = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}
