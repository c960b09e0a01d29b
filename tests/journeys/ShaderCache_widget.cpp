// A user opens the sample tree, quits with File > Exit and starts the program again: the programs of the view
// come back from the shader cache the close wrote, and the tree looks as it did. With caching switched off in the
// stored preferences, quitting removes the cache file.
#include "JourneyFixture.h"
#include "ScopedCacheFolder.h"
#include "model/TreeModel.h"
#include "render/ShaderCache.h"
#include "shell/mainwindow.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <GL/glew.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <cstdlib>

namespace
{
// Set for the second start only: the first start's picture of the view.
constexpr const char* c_szFirstViewVariable = "GROVANITH_SHADER_CACHE_FIRST_VIEW";

QByteArray CacheFileStart(const QString& strPath, qint64 nBytes)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.read(nBytes) : QByteArray();
}

// The user quits with File > Exit; true once the window has closed.
bool QuitWithFileExit(MainWindow& window)
{
    window.actionExit->trigger();
    return QTest::qWaitFor([&] { return !window.isVisible(); }, 30000);
}

} // namespace

using ShaderCacheJourney = CJourneyTest;

TEST_F(ShaderCacheJourney, TheNextStartDrawsTheTreeFromTheCachedPrograms)
{
    // The second start below inherits this cache location with the rest of the environment.
    const CScopedCacheFolder cacheFolder;
    const QString strCache = GetShaderCachePath();
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    const QImage first = GrabView();
    const QString strFirst = SaveStep("1-first-start", first);
    ASSERT_FALSE(strFirst.isEmpty());
    EXPECT_FALSE(g_mapShaderProgramCache.empty()) << "the view drew without render-mode programs";

    ASSERT_TRUE(QuitWithFileExit(Main()));
    EXPECT_TRUE(g_mapShaderProgramCache.empty()) << "the close leaves no program behind";
    ASSERT_TRUE(QFile::exists(strCache)) << strCache.toStdString();
    EXPECT_EQ(CacheFileStart(strCache, 20), QByteArray("GrovanithShaderCache"));

    // The second start is a new process: this binary again, in the same environment, running the other half.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(c_szFirstViewVariable, strFirst);
    // One process runs the one case: no shard of a test run, no report file of its own.
    for (const char* szVariable : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_OUTPUT", "GTEST_FILTER"})
        environment.remove(szVariable);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ShaderCacheJourney.SecondStart*"});
    ASSERT_TRUE(process.waitForFinished(600000)) << "the second start did not end";
    const std::string strOutput = process.readAll().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << strOutput;
    EXPECT_EQ(process.exitCode(), 0) << strOutput;
    EXPECT_NE(strOutput.find("[  PASSED  ] 1 test"), std::string::npos) << strOutput;
    if (const size_t nAt = strOutput.find("The driver lists no program binary format"); nAt != std::string::npos)
        std::printf("%s\n", strOutput.substr(nAt, strOutput.find('\n', nAt) - nAt).c_str());
}

// The second half of the journey above, run only by it in a process of its own.
TEST_F(ShaderCacheJourney, SecondStartReadsTheCache)
{
    const char* szFirst = std::getenv(c_szFirstViewVariable);
    if (szFirst == nullptr)
        GTEST_SKIP() << "the second start of TheNextStartDrawsTheTreeFromTheCachedPrograms";
    const QString strCache = GetShaderCachePath();
    ASSERT_TRUE(QFile::exists(strCache));
    EXPECT_FALSE(HasReadShaderCache()) << "read before the first view existed";

    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    const QImage second = GrabView();
    SaveStep("2-second-start", second);
    const QImage first(QString::fromLocal8Bit(szFirst));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), second.size());
    const int nChanged = CountChangedPixels(first, second, 12);
    EXPECT_LE(nChanged, first.width() * first.height() / 200) << "the tree looks different at the second start";
    EXPECT_TRUE(HasReadShaderCache());

    CDisplaySystemWidget* pView = View();
    ASSERT_NE(nullptr, pView);
    pView->makeCurrent();
    GLint nFormats = 0;
    if (GLEW_ARB_get_program_binary)
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &nFormats);
    if (nFormats == 0)
        std::printf("The driver lists no program binary format: the programs were compiled as before.\n");
    else
    {
        // A program linked from a binary has no shaders attached; a compiled one keeps its two.
        int nPrograms = 0;
        for (const auto& [strKey, entry] : g_mapShaderProgramCache)
        {
            if (entry.m_uiProgram == 0)
                continue;
            ++nPrograms;
            GLint nShaders = -1;
            glGetProgramiv(entry.m_uiProgram, GL_ATTACHED_SHADERS, &nShaders);
            EXPECT_EQ(nShaders, 0) << "compiled from its sources: " << strKey;
        }
        EXPECT_GT(nPrograms, 0);
    }
    pView->doneCurrent();
    ASSERT_TRUE(QuitWithFileExit(Main()));
    EXPECT_TRUE(QFile::exists(strCache)) << "caching is on: the close writes the cache again";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

namespace
{
// A start whose stored preferences have caching switched off (as the organisation-wide settings that every
// start of the program falls back to).
class CCachingOffJourney : public CJourneyTest
{
    protected:
        void SetUp() override
        {
            QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName())
                .setValue("preferences/m_bCacheShadersToDisk", false);
            CJourneyTest::SetUp();
        }
        void TearDown() override
        {
            CJourneyTest::TearDown();
            QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName())
                .remove("preferences/m_bCacheShadersToDisk");
        }
};
} // namespace

using ShaderCacheOffJourney = CCachingOffJourney;

TEST_F(ShaderCacheOffJourney, QuittingWithCachingOffDeletesTheCacheFile)
{
    const CScopedCacheFolder cacheFolder;
    ASSERT_FALSE(QSettings().value("preferences/m_bCacheShadersToDisk", true).toBool());
    const QString strCache = GetShaderCachePath();
    {
        QFile file(strCache);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("GrovanithShaderCache of an earlier run");
    }
    ASSERT_NE(nullptr, OpenSample("sample_tree.gvm"));
    SaveStep("1-opened", GrabView());
    ASSERT_TRUE(QuitWithFileExit(Main()));
    EXPECT_FALSE(QFile::exists(strCache)) << "caching is off: the close must delete the file";
    EXPECT_TRUE(g_mapShaderProgramCache.empty());
}
