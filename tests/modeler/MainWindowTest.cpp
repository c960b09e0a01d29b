// The main window without a display: the batch form over an application folder of its own (theme, current
// folder, custom exporter definitions, preferences left unread), console printing in the batch form (the
// interactive form's, whose docks hold OpenGL views, runs on the display), and the main-window services; the
// application's identity and style.
#include "shell/mainwindow.h"
#include "TempFolder.h"
#include "geoexport/TreeGeometryExportCustom.h"
#include "oxacommon/OxaGlContext.h"
#include "property_pane/MiniColorDialog.h"
#include "shell/ConsoleTranslator.h"
#include "shell/ProgramEntry.h"
#include "widgets/Application.h"
#include "widgets/ConsoleView.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QStyle>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace
{
// An application folder "<temp>/bin" with "app_data" and "custom_exporters" beside it, a settings store of its
// own, and on the way out the current folder, the style sheet, the font and the exporter registries as they were.
class MainWindowTest : public ::testing::Test
{
    protected:
        // Builds the folders first and then points the settings at them. The store must be
        // redirected before the first QSettings object is made, or the test would write to the
        // user's own settings.
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("bin"));
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("app_data"));
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("custom_exporters"));
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("settings"));
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
            QSettings().setValue("ShowNewOnStart", false);
            m_strCurrent = QDir::currentPath();
            m_font = QApplication::font();
            // Copies of both registries, taken before a window can add custom exporters to them.
            m_regular = CTreeGeometryExporter::GetRegistry(false);
            m_game = CTreeGeometryExporter::GetRegistry(true);
            // The trailing slash is given on purpose; BatchFormThemeFolderAndDefinitions checks
            // that the window drops it.
            MainWindow::SetApplicationDirOverride(m_folder.FilePathUtf8("bin") + "/");
        }
        void TearDown() override
        {
            // The window goes first, while the folder, the settings and the hook it was built with
            // are still in place.
            m_pWindow.reset();
            MainWindow::SetApplicationDirOverride("");
            MainWindow::SetMessageBoxHook(nullptr);
            // Registering again puts back entries that a test replaced. The comparisons below also
            // fail if an entry was added and is still there.
            for (const auto& entry : m_regular)
                CTreeGeometryExporter::Register(entry.first, entry.second);
            for (const auto& entry : m_game)
                CTreeGeometryExporter::Register(entry.first, entry.second);
            EXPECT_EQ(CTreeGeometryExporter::GetRegistry(false), m_regular);
            EXPECT_EQ(CTreeGeometryExporter::GetRegistry(true), m_game);
            // Leaves the temporary folder before m_folder is destroyed, since a window makes its
            // application folder the current one.
            QDir::setCurrent(m_strCurrent);
            qApp->setStyleSheet(QString());
            QApplication::setFont(m_font);
            // Cleared while the INI format is still the default, so this empties the test's own
            // store and not the native one.
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }

        // The new window is constructed before the assignment destroys the old one. A test that
        // builds twice therefore resets m_pWindow in between, so that two windows never exist
        // together.
        MainWindow& Build(bool bInteractive)
        {
            m_pWindow = std::make_unique<MainWindow>(bInteractive, true);
            return *m_pWindow;
        }
        void WriteDefinition(const QString& strName, const QByteArray& aText)
        {
            m_folder.WriteFile("custom_exporters/" + strName, aText);
        }

        // Declared before the window, so it is destroyed after it even when TearDown() did not get
        // that far.
        CTempFolder m_folder;
        QString m_strCurrent;
        QFont m_font;
        CTreeGeometryExporter::Registry m_regular;
        CTreeGeometryExporter::Registry m_game;
        std::unique_ptr<MainWindow> m_pWindow;
};

int g_nExitCode = -1;
// Stands in for the real exit, so a fatal message leaves its code here and the test program goes
// on.
void RecordExit(int nCode)
{
    g_nExitCode = nCode;
}

// The HTML a fresh console makes of the texts, printed one after the other.
std::string Translate(const std::vector<std::string>& vecTexts, SConsolePrintState* pState = nullptr,
                      SConsoleEffects* pEffects = nullptr)
{
    // One state serves all the texts, which lets a tag begin in one and end in the next. The two
    // pointers only receive results; what they held before is ignored, so each call starts with a
    // fresh console.
    SConsolePrintState state;
    SConsoleEffects effects;
    for (const std::string& strText : vecTexts)
        TranslateConsoleText(state, strText, effects);
    if (pState != nullptr)
        *pState = state;
    if (pEffects != nullptr)
        *pEffects = effects;
    return state.m_strHtml;
}
} // namespace

TEST(ApplicationIdentity, NamesVersionAndStyle)
{
    // The names are put back below because a default QSettings finds its store by organisation and
    // application name, and the other tests use such objects.
    const QString strOrganisation = QCoreApplication::organizationName();
    const QString strName = QCoreApplication::applicationName();
    const QString strVersion = QCoreApplication::applicationVersion();
    SetApplicationIdentity();
    EXPECT_EQ(QCoreApplication::organizationName(), "Zelmo Technologies");
    EXPECT_EQ(QCoreApplication::applicationName(), "GrovanithModeler10");
    EXPECT_EQ(QCoreApplication::applicationVersion(), "10.0.0");
    QCoreApplication::setOrganizationName(strOrganisation);
    QCoreApplication::setApplicationName(strName);
    QCoreApplication::setApplicationVersion(strVersion);

    const QString strStyle = QApplication::style()->name();
    InstallApplicationStyle();
    auto* pStyle = qobject_cast<CModelerStyle*>(QApplication::style());
    ASSERT_NE(pStyle, nullptr);
    // Compared in lower case, so the spelling of the base style's name does not matter.
    EXPECT_EQ(pStyle->baseStyle()->name().toLower(), "fusion");
    // Setting a style destroys the one before it, so pStyle must not be used after this line.
    QApplication::setStyle(strStyle);
}

TEST(ConsoleTranslation, TextsToHtml)
{
    // The texts of one console, one per call, and the whole HTML they must give.
    struct SCase
    {
            std::vector<std::string> vecTexts;
            std::string strHtml;
    };
    // Each result starts with the break a fresh console holds back, and a final newline is held
    // back in turn, so "Low memory\n" ends without one. An indent set in mid-line starts with the
    // next line: in "a<t+>b\nc" only c is indented. A second <b> ends the first, while </b> is
    // plain text. Colour digits are swallowed up to six, and seven turn the tag into text.
    const std::vector<SCase> vecCases = {
        {{"<warning>", "Low memory\n"}, "<br/><font color=\"#E0990A\">[WARNING]</font>&nbsp;Low memory"},
        {{"a<t+>b\nc"}, "<br/>ab<br/>&nbsp;&nbsp;&nbsp;c"},
        {{"<t+><t->x<t->\ny"}, "<br/>x<br/>y"},
        {{"<b>", "</b>"}, "<br/><b>&lt;/b>"},
        {{"<b>x<b>"}, "<br/><b>x</b>"},
        {{"<i>", "<ul>x"}, "<br/><i><u>x"},
        {{"<fc123456>x"}, "<br/>x"},
        {{"<bc1>x"}, "<br/>x"},
        {{"<fc1234567>x"}, "<br/>&lt;fc1234567>x"},
        {{"<warn", "ing>x"}, "<br/><font color=\"#E0990A\">[WARNING]</font>&nbsp;x"},
        {{"<>"}, "<br/>&lt;&gt;"},
        {{"<war>"}, "<br/>&lt;war&gt;"},
        {{"<u>"}, "<br/>&lt;u&gt;"},
        {{"<x>"}, "<br/>&lt;x>"},
        {{"\n\nx"}, "<br/><br/><br/>x"}, // the fresh console's pending break, then one per newline
        {{"<note>n"}, "<br/><font color=\"#1252C8\">[NOTE]</font>&nbsp;n"},
        {{"<error>e"}, "<br/><font color=\"#C80A0A\">[ERROR]</font>&nbsp;e"},
        {{"<alert>a"}, "<br/><font color=\"#C80A0A\"><b>[ALERT]</b></font>&nbsp;a"},
        {{"<fatal>f"}, "<br/><font color=\"#C80A0A\"><b>[FATAL ERROR]</b></font>&nbsp;f"},
        {{"caf\xc3\xa9 <flush>"}, "<br/>caf\xc3\xa9 "},
    };
    for (const SCase& c : vecCases)
    {
        SCOPED_TRACE(c.vecTexts.front());
        EXPECT_EQ(Translate(c.vecTexts), c.strHtml);
    }
    // A tag split over two calls gives what one call gives.
    EXPECT_EQ(Translate({"x<al", "ert>y\n<fc12", "3>z"}), Translate({"x<alert>y\n<fc123>z"}));
}

TEST(ConsoleTranslation, CountsFlagsAndAlerts)
{
    SConsolePrintState state;
    SConsoleEffects effects;
    // An alert counts as an error, so one <error> and one <alert> give two errors beside the
    // single warning. The last <b> is never closed, which leaves bold on.
    Translate({"<warning>w\n<error>e\npre<alert>Disk full\n<b>"}, &state, &effects);
    EXPECT_EQ(state.m_nWarningCount, 1);
    EXPECT_EQ(state.m_nErrorCount, 2);
    EXPECT_TRUE(state.m_bBold);
    // The newline after the alert did hold a break back, but the <b> that follows has already
    // written it out.
    EXPECT_TRUE(state.m_bPendingLineBreak == false);
    EXPECT_FALSE(state.m_bInAlert);
    EXPECT_TRUE(effects.m_bRaiseDock);
    EXPECT_FALSE(effects.m_bFlush);
    // The alert's text runs from its tag to the end of the line; the "pre" before the tag is not
    // part of it.
    EXPECT_EQ(effects.m_vecAlerts, std::vector<std::string>{"Disk full"});

    Translate({"<fatal>x\n"}, &state, &effects);
    EXPECT_TRUE(state.m_bFatal);
    // One and not three, because Translate() starts from a fresh state and overwrites the old
    // counts.
    EXPECT_EQ(state.m_nErrorCount, 1);
    EXPECT_FALSE(effects.m_bRaiseDock); // a fatal error ends the run: the dock is not shown
    Translate({"<note>x<flush>"}, &state, &effects);
    EXPECT_TRUE(effects.m_bRaiseDock);
    EXPECT_TRUE(effects.m_bFlush);
    EXPECT_EQ(state.m_nErrorCount + state.m_nWarningCount, 0);
}

TEST_F(MainWindowTest, BatchFormThemeFolderAndDefinitions)
{
    // The spaces around the colon are there to be removed: the applied sheet must read
    // "color:red".
    m_folder.WriteFile("app_data/style.css", "QWidget { color : red }");
    // The two spaces before the name stay in the exporter's description but are gone in the file
    // type text, "My Format (*.myf)".
    WriteDefinition("myf.gvx", "<GrovanithMeshExporter><Name>  My Format</Name><Extension>myf</Extension>"
                               "<Executable>conv</Executable><GameExporter>TRUE</GameExporter></GrovanithMeshExporter>");
    // From here each definition must be passed over for a reason of its own: no extension, a
    // built-in format, a wrong root element, XML that is not closed, a built-in format in
    // capitals, and a file that does not end in .gvx.
    WriteDefinition("noext.gvx", "<GrovanithMeshExporter><Name>None</Name></GrovanithMeshExporter>");
    WriteDefinition("obj.gvx", "<GrovanithMeshExporter><Extension>obj</Extension></GrovanithMeshExporter>");
    WriteDefinition("other.gvx", "<SomethingElse><Extension>zzz</Extension></SomethingElse>");
    WriteDefinition("broken.gvx", "<GrovanithMeshExporter><Extension>qqq</Extension>");
    WriteDefinition("raw.gvx", "<GrovanithMeshExporter><Extension>XML</Extension></GrovanithMeshExporter>");
    WriteDefinition("notadef.txt", "<GrovanithMeshExporter><Extension>ttt</Extension></GrovanithMeshExporter>");
    {
        // Stored before the window is built. The batch form must not read it, so multithreading is
        // still on further down.
        QSettings settings;
        settings.setValue("preferences/m_bMultithreading", false);
    }
    // Looked up before the window loads the definitions, so the later comparison shows that "XML"
    // in capitals did not displace it.
    CTreeGeometryExporter* pRawXml = CTreeGeometryExporter::FindExporter("a.xml");

    MainWindow& window = Build(false);
    EXPECT_TRUE(window.IsBatchMode());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.GetConsoleView(), nullptr);
    EXPECT_EQ(window.m_pMiniColorDialog, nullptr) << "no pop-ups in batch mode";
    EXPECT_EQ(GetSharedMiniColorDialog(), nullptr);
    EXPECT_EQ(qApp->styleSheet(), "QWidget { color:red }");
    EXPECT_EQ(QApplication::font().family(), "Inter");
    EXPECT_EQ(QApplication::font().pixelSize(), 11);
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link, where the plain texts would differ.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(m_folder.FilePath("bin")).canonicalPath());
    EXPECT_EQ(window.GetApplicationDir(), m_folder.FilePathUtf8("bin")); // no trailing "/"
    EXPECT_EQ(window.GetVertexPackingDir(), m_folder.FilePathUtf8("bin") + "/../vertex_packing/");
    EXPECT_EQ(window.GetTexturePackingDir(), m_folder.FilePathUtf8("bin") + "/../texture_packing/");
    EXPECT_FALSE(window.GetUseBackgroundComputing());
    EXPECT_TRUE(window.GetMultithreadingPreference());
    EXPECT_EQ(window.GetProductTitle(), " Modeler 10.1.0 ");

    auto* pGame = dynamic_cast<CTreeGeometryCustomExporter*>(CTreeGeometryExporter::FindGameExporter("t.myf"));
    ASSERT_NE(pGame, nullptr);
    EXPECT_EQ(pGame->GetDescription(), "  My Format");
    EXPECT_EQ(pGame->m_strExecutable, "conv");
    // The game flag puts the format in the game registry alone; the regular one does not know it.
    EXPECT_EQ(CTreeGeometryExporter::FindExporter("t.myf"), nullptr);
    // A built-in format keeps its exporter.
    EXPECT_NE(CTreeGeometryExporter::FindExporter("t.obj"), nullptr);
    // The cast tells the two kinds apart: null means that the exporter found is not a custom one.
    EXPECT_EQ(dynamic_cast<CTreeGeometryCustomExporter*>(CTreeGeometryExporter::FindExporter("t.obj")), nullptr);
    for (const char* szFile : {"a.zzz", "a.qqq", "a.ttt"})
    {
        EXPECT_EQ(CTreeGeometryExporter::FindExporter(szFile), nullptr) << szFile;
        EXPECT_EQ(CTreeGeometryExporter::FindGameExporter(szFile), nullptr) << szFile;
    }
    EXPECT_EQ(CTreeGeometryExporter::FindExporter("a.xml"), pRawXml);
    const std::vector<std::string> vecTypes = CTreeGeometryExporter::GetFileTypeTexts(true);
    EXPECT_NE(std::find(vecTypes.begin(), vecTypes.end(), "My Format (*.myf)"), vecTypes.end());

    // Again gives the same; under the state flag nothing changes.
    window.SlotChangeTheme();
    EXPECT_EQ(qApp->styleSheet(), "QWidget { color:red }");
    // A different sheet serves as a marker: if the theme were applied again under the flag, it
    // would be replaced.
    qApp->setStyleSheet("QLabel { color:blue }");
    window.SetStateFlag(true);
    window.SlotChangeTheme();
    EXPECT_EQ(qApp->styleSheet(), "QLabel { color:blue }");
}

TEST_F(MainWindowTest, ThemeJoinsPseudoStatesAndSurvivesAMissingSheet)
{
    Build(false);
    // A missing sheet gives an empty one, and the font is set all the same.
    EXPECT_EQ(qApp->styleSheet(), "");
    EXPECT_EQ(QApplication::font().family(), "Inter");
    m_pWindow.reset();
    // With the space, ":hover" would be a selector of its own for widgets inside the button.
    // Joined, it means the button itself under the pointer.
    m_folder.WriteFile("app_data/style.css", "QPushButton :hover { margin : 2px }");
    Build(false);
    EXPECT_EQ(qApp->styleSheet(), "QPushButton:hover { margin:2px }");
}

TEST_F(MainWindowTest, BatchPrintingAndBoxes)
{
    MainWindow& window = Build(false);
    // The batch form prints to standard output, so its text can be captured and compared as a
    // whole.
    testing::internal::CaptureStdout();
    // The tag comes out as written; it is not turned into HTML as in the interactive console.
    window.Print("<error>word\n");
    // Yes|No (80) with No (64) or Yes (16) as default.
    const int nAnswer = window.MessageBoxWarning("Careful", 80, 64);
    // Nobody can answer in a batch run, so a box prints its text behind a tag and returns its
    // default button, here 16.
    EXPECT_EQ(window.MessageBoxQuestion("Go?", 80, 16), 16);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<error>word\n<warning>Careful\n<note>Go?\n");
    EXPECT_EQ(nAnswer, 64);

    // A fatal message ends a batch run with 1, also when its tag comes in two pieces.
    const CConsoleView::ExitFunction pfnPrevious = CConsoleView::SetExitFunction(&RecordExit);
    // A value no exit uses here, so it shows that the function has not been called yet.
    g_nExitCode = -1;
    testing::internal::CaptureStdout();
    window.Print("<fat");
    // Half a tag must not end the run; the first piece is only remembered until the second
    // completes it.
    EXPECT_EQ(g_nExitCode, -1);
    window.Print("al>gone\n");
    // The text itself is not needed, but the call is, since it ends the capture.
    testing::internal::GetCapturedStdout();
    // The previous function goes back before the check, so a failure cannot leave the recorder in
    // place for later tests.
    CConsoleView::SetExitFunction(pfnPrevious);
    EXPECT_EQ(g_nExitCode, 1);

    // Requests that need a window do nothing.
    window.RequestRedrawAll();
    window.RequestIdle(5.0f);
    // Gives requests that were only queued the chance to run, so a fault in them would show here.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.FindActiveTreeWindow(true), nullptr);
    EXPECT_FALSE(window.ExportCommandLineTree("/x/out.obj", "", false));
}

TEST_F(MainWindowTest, Services)
{
    struct SFormatCase
    {
            int nSamples;
            int nExpected;
    };
    // The choices 1, 2 and 3 stand for 2, 4 and 8 samples. Zero and values outside that range,
    // such as 4 or -1, switch multisampling off.
    for (const SFormatCase c : {SFormatCase{0, 0}, {1, 2}, {2, 4}, {3, 8}, {4, 0}, {-1, 0}})
    {
        const QSurfaceFormat format = MainWindow::SurfaceFormatForSamples(c.nSamples);
        // A format whose sample count was never set reports -1, which means the same here as 0.
        EXPECT_EQ(format.samples() < 0 ? 0 : format.samples(), c.nExpected) << c.nSamples;
        EXPECT_EQ(format.depthBufferSize(), 24);
        EXPECT_EQ(format.stencilBufferSize(), 8);
        EXPECT_EQ(format.alphaBufferSize(), 8);
        EXPECT_EQ(format.swapBehavior(), QSurfaceFormat::DoubleBuffer);
        EXPECT_EQ(format.swapInterval(), 1);
    }
    // Remembered because the window takes over this global pointer while it lives and must give it
    // back when it goes.
    OxaSysApp* pPrevious = g_pSysApp;
    MainWindow& window = Build(false);
    // The default choice, 4 samples; none on a software rasteriser (Xvfb's Mesa).
    EXPECT_EQ(window.GetSurfaceFormat().samples(), IsSoftwareGlRenderer() ? 0 : 4);
    const QUuid first = window.CreateUuid();
    const QUuid second = window.CreateUuid();
    EXPECT_FALSE(first.isNull());
    EXPECT_NE(first, second);
    EXPECT_EQ(g_pSysApp, &window);
    EXPECT_NE(window.GetEmbreeDevice(), nullptr);
    EXPECT_NE(window.GetExportManager(), nullptr);
    // A second call must return the same manager and not make another one.
    EXPECT_EQ(window.GetExportManager(), window.GetExportManager());
    EXPECT_FALSE(window.IsGpuWorkAllowed());
    EXPECT_GE(window.GetElapsedSeconds(), 0.0f);

    // Without a tree window ambient occlusion does nothing, and no wait cursor is left behind.
    window.SlotComputeAmbientOcclusion();
    // Null shows that every wait cursor that was set has been taken off again, even on the way out
    // with nothing to compute.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Destroyed here and not in TearDown(), so that the check below can see the pointer given
    // back.
    m_pWindow.reset();
    EXPECT_EQ(g_pSysApp, pPrevious);
}
