#include "shell/ProgramEntry.h"

#include "shell/BatchGlContext.h"
#include "shell/CommandLine.h"
#include "shell/mainwindow.h"
#include "widgets/Application.h"

#include <FreeImage.h>
#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QSettings>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define GROVANITH_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GROVANITH_LEAK_CHECKED 1
#endif
#endif
#ifdef GROVANITH_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

float g_fStartupDisplayScale = 1.0f;

namespace
{
void WriteQtMessage(QtMsgType eType, const QMessageLogContext& context, const QString& strMessage)
{
    const std::string strLine = FormatQtMessage(int(eType), context.category, strMessage.toLocal8Bit().toStdString(),
                                                context.file, context.line, context.function);
    if (!strLine.empty())
        std::fputs(strLine.c_str(), stderr);
}

// Every readable font file of the application's font folder.
void RegisterApplicationFonts(const std::string& strApplicationDir)
{
    QDirIterator it(QString::fromUtf8((strApplicationDir + "/../app_data/fonts/").c_str()),
                    QDir::Files | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    while (it.hasNext())
        QFontDatabase::addApplicationFont(it.next());
}

// Whether Qt's window platform can start: an X or Wayland display is named, or another platform was chosen
// (the offscreen platform of tests needs no display).
bool HasWindowDisplay()
{
    const QByteArray aPlatform = qgetenv("QT_QPA_PLATFORM");
    if (!aPlatform.isEmpty() && !aPlatform.startsWith("xcb") && !aPlatform.startsWith("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The end of a batch run, once its files are written and closed and its lines printed. What is left is memory,
// which the process gives back as a whole: freeing the tree node by node took as long as a small tree's export.
// The temporary folders go first. A build with the leak checker checks now, as it would after the teardown:
// what the window still holds is reachable from the caller's frame, so only memory nothing points to is named.
[[noreturn]] void EndBatchRun(MainWindow& window, int nExitCode)
{
    window.RemoveExportTemporaryFiles();
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef GROVANITH_LEAK_CHECKED
    __lsan_do_leak_check();
#endif
    _exit(nExitCode);
}
} // namespace

void SetApplicationIdentity()
{
    QCoreApplication::setOrganizationName("Zelmo Technologies");
    QCoreApplication::setOrganizationDomain("zelmotechnologies.com");
    QCoreApplication::setApplicationName(QString("GrovanithModeler%1").arg(10));
    QCoreApplication::setApplicationVersion(QString("%1.0.0").arg(10));
}

void InstallApplicationStyle()
{
    QApplication::setStyle(new CModelerStyle);
}

void PrepareApplicationStart()
{
    qInstallMessageHandler(&WriteQtMessage);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    SetApplicationIdentity();
}

void ApplyStartupDisplayScale(bool bInteractive)
{
    // Qt takes its scale factor only before the application object exists. The screen's pixel ratio is not
    // known then; with it taken as 1 the factor is the scale itself, never below 1.
    {
        const QSettings settings;
        const QVariant scale = settings.value("preferences/m_fDisplayScaling2");
        g_fStartupDisplayScale = scale.isValid() ? float(scale.toDouble()) : 1.0f;
    }
    const float fFactor = DisplayScaleFactor(g_fStartupDisplayScale, 1.0f);
    if (bInteractive && fFactor != 1.0f && qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", QByteArray::number(double(fFactor)));
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QGuiApplication::setDesktopSettingsAware(false);
}

void InstallApplicationLook()
{
    InstallApplicationStyle();
    RegisterApplicationFonts(QCoreApplication::applicationDirPath().toUtf8().toStdString());
    QFont font("Inter");
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    font.setPixelSize(11);
    QApplication::setFont(font);
}

int RunModeler(int argc, char** argv)
{
    const std::string strStartDirectory = QDir::currentPath().toUtf8().toStdString();
    PrepareApplicationStart();

    // The command line decides the platform, so it is read before the application object exists.
    std::vector<std::string> vecArguments(argv, argv + argc);
    const SCommandLine commandLine = ParseCommandLine(vecArguments, strStartDirectory);
    const bool bInteractive = commandLine.m_bContinue && commandLine.m_bInteractive;
    // Without a display Qt's window platform ends the process inside the application object's constructor with
    // an abort; say in one line what the run needs instead.
    if (bInteractive && !HasWindowDisplay())
    {
        std::fputs("<grovanith error> No display to open the window on: run the program on a desktop, or give a "
                   "batch option such as -export (see -h).\n",
                   stdout);
        return 2;
    }

    ApplyStartupDisplayScale(bInteractive);

    // A batch run's memory is all new: the compute's threads each grow their own heap, by little more than each
    // allocation asks by default, and every step changes the process's mappings under a lock that every first
    // touch of a page waits for too. Growing by 64 MiB at a time makes those steps rare; untouched pages cost
    // nothing.
    if (!bInteractive)
        mallopt(M_TOP_PAD, 64 << 20);

    // A run that shows nothing needs no display: widgets still need a QApplication (the batch export's hidden
    // dialogs), so it runs on the offscreen platform. Qt keeps the arguments: they live as long as the object.
    std::vector<std::string> vecQtArguments;
    if (!bInteractive)
        vecQtArguments = {argc > 0 ? argv[0] : "GrovanithModeler", "-platform", "offscreen"};
    std::vector<char*> vecQtPointers;
    for (std::string& strArgument : vecQtArguments)
        vecQtPointers.push_back(strArgument.data());
    vecQtPointers.push_back(nullptr);
    int nQtArguments = static_cast<int>(vecQtArguments.size());
    auto pApplication = std::make_unique<CApplication>(nQtArguments, nQtArguments > 0 ? vecQtPointers.data() : nullptr);

    InstallApplicationLook();

    std::fputs(commandLine.m_strOutput.c_str(), stdout);
    int nExitCode = commandLine.m_nExitCode;
    if (commandLine.m_bContinue)
    {
        FreeImage_Initialise(TRUE);
        {
            MainWindow window(commandLine.m_bInteractive, commandLine.m_bNothingGiven);
            bool bJobDone = true;
            if (!commandLine.m_strTreeFile.empty())
            {
                const QString strTree = QString::fromUtf8(commandLine.m_strTreeFile.c_str());
                // A batch job that may render computes the tree with the batch context: the graphics driver starts
                // while the tree file loads instead of after it. An export that renders nothing never starts it.
                const bool bMayRender = commandLine.m_strExportTarget.empty() ||
                                        MainWindow::CommandLineExportMayRender(commandLine.m_strExportTarget,
                                                                               commandLine.m_strExportOptions,
                                                                               commandLine.m_bGameExport);
                if (CBatchGlContext* pBatchGl = window.GetBatchGlContext(); pBatchGl != nullptr && bMayRender)
                    pBatchGl->StartCreating();
                if (!commandLine.m_strExportTarget.empty())
                {
                    window.LoadTreeFile(strTree, false, false);
                    bJobDone = window.ExportCommandLineTree(commandLine.m_strExportTarget,
                                                           commandLine.m_strExportOptions, commandLine.m_bGameExport);
                }
                else if (!commandLine.m_strTestDirectory.empty())
                {
                    window.SetMultithreadingPreference(commandLine.m_bMultithreadedTest);
                    window.LoadTreeFile(strTree, false, false);
                    bJobDone = window.ExportTestData(commandLine.m_strTestDirectory);
                }
                else if (!commandLine.m_strTrainingConfig.empty())
                {
                    window.LoadTreeFile(strTree, false, false);
                    bJobDone = window.ExportTrainingData(commandLine.m_strTrainingConfig);
                }
                else
                    window.LoadTreeFile(strTree, false, false);
            }
            if (window.IsBatchMode())
                EndBatchRun(window, bJobDone ? 0 : 1);
            else
            {
                window.show();
                nExitCode = QApplication::exec();
            }
            FreeImage_DeInitialise();
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pApplication.reset();
    return nExitCode;
}
