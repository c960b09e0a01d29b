// The main of the journey tests: the program's own start steps around GoogleTest, so that every journey runs in
// the application the program makes (its application object with its attributes, style and fonts). The settings
// live in a folder of the run's own, never in the user's.
#include "GlContextFixture.h"
#include "oxacommon/ProcessDefaults.h"
#include "shell/ProgramEntry.h"
#include "widgets/Application.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ApplyProcessDefaults(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    PrepareApplicationStart();
    const QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        return 1;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    ApplyStartupDisplayScale(true);
    // As the program's interactive run: Qt gets no arguments of the command line.
    int nQtArguments = 0;
    CApplication application(nQtArguments, nullptr);
    InstallApplicationLook();
    const int nResult = RUN_ALL_TESTS();
    // The application loaded the display's OpenGL driver (its shared context), also for a shard without tests.
    KeepGlDriverLoaded();
    return nResult;
}
