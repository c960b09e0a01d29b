// The shader program cache with a real driver: the table written at the close, read back once per process into an
// emptied table, and the programs linked from its binaries without a compile; a refused binary or a newer source
// costs one compile and nothing else.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "ScopedCacheFolder.h"
#include "TempFolder.h"
#include "oxacommon/OxaAtomicFile.h"
#include "render/ShaderCache.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <QFile>

#include <chrono>
#include <filesystem>
#include <memory>

namespace
{
const std::string c_strCacheRepositoryRoot = std::string(GROVANITH_TEST_DATA_DIR) + "/../../";
const std::string c_strCacheDefines = "#define TREE_GEOM_BRANCH\n#define SHADER_RENDER_MODE\n";
const std::string c_strCacheKey = "Lit.fx" + c_strCacheDefines;
constexpr const char* c_szNoBinaries = "the driver lists no program binary format: nothing is cached";

// Every shader compile of the process goes through GLEW's pointer: counting there sees the builds from sources.
int g_nCacheCompiles = 0;
PFNGLCOMPILESHADERPROC g_pfnCacheCompile = nullptr;
void GLAPIENTRY CountingCompile(GLuint uiShader)
{
    ++g_nCacheCompiles;
    g_pfnCacheCompile(uiShader);
}

class CCacheSysApp : public CRecordingSysApp
{
    public:
        std::string GetStandardShadersDir() override { return m_strShaders; }
        std::string GetRenderModesDir() override { return m_strRenderModes; }
        int ShowShaderErrorDialog(const std::string& strMessage, const std::string&) override
        {
            m_vecMessages.push_back(strMessage);
            return eRenderModeAbort;
        }

        std::string m_strShaders;
        std::string m_strRenderModes;
        std::vector<std::string> m_vecMessages;
};

class ShaderCacheGl : public CGlFramebufferFixture
{
    protected:
        void SetUp() override
        {
            CGlFramebufferFixture::SetUp();
            if (IsSkipped())
                return;
            GLint nFormats = 0;
            if (GLEW_ARB_get_program_binary)
                glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &nFormats);
            m_bBinaries = nFormats > 0 && RenderModeProgramBinariesAvailable();
            m_pCacheFolder = std::make_unique<CScopedCacheFolder>();
            DeleteShaderPrograms();
            m_strPath = GetShaderCachePath();
            QFile::remove(m_strPath);
            m_sysApp.m_strShaders = m_folder.FilePathUtf8("standard_shaders") + "/";
            m_sysApp.m_strRenderModes = m_folder.FilePathUtf8("render_modes") + "/";
            for (const char* szFile : {"vs.fx", "fs.fx", "math.h", "variables.h"})
                m_folder.WriteFile(QString("standard_shaders/") + szFile,
                                   CTempFolder::ReadFile(QString::fromStdString(c_strCacheRepositoryRoot +
                                                                                "standard_shaders/" + szFile)));
            m_folder.WriteFile("render_modes/Lit.fx", CTempFolder::ReadFile(QString::fromStdString(
                                                          c_strCacheRepositoryRoot + "render_modes/Lit.fx")));
            g_pfnCacheCompile = __glewCompileShader;
            __glewCompileShader = &CountingCompile;
            g_nCacheCompiles = 0;
        }
        void TearDown() override
        {
            if (g_pfnCacheCompile != nullptr)
                __glewCompileShader = g_pfnCacheCompile;
            g_pfnCacheCompile = nullptr;
            if (!m_strPath.isEmpty())
            {
                DeleteShaderPrograms();
                QFile::remove(m_strPath);
                m_pCacheFolder.reset();
            }
            CGlFramebufferFixture::TearDown();
        }

        // Builds the program of the test's key; its GL name (0 on failure).
        GLuint Build()
        {
            SShaderProgram program;
            EXPECT_EQ(BuildRenderModeProgram(program, "Lit.fx", c_strCacheDefines, true), eRenderModeBuilt);
            if (program.m_uiProgram != 0)
            {
                GLint nLinked = GL_FALSE;
                glGetProgramiv(program.m_uiProgram, GL_LINK_STATUS, &nLinked);
                EXPECT_EQ(nLinked, GL_TRUE);
                EXPECT_GE(program.m_nCBLocation, 0);
            }
            return program.m_uiProgram;
        }
        // The close and the next start: the table written and emptied, and read again by the first record of a
        // new process.
        void CloseAndStartAgain()
        {
            SaveShaderCache(false);
            DeleteShaderPrograms();
            ForgetShaderCacheRead();
            const SShaderProgram first;
            EXPECT_TRUE(HasReadShaderCache());
        }
        QByteArray FileBytes() const { return CTempFolder::ReadFile(m_strPath); }
        // Whether the driver lists a binary format (Mesa does not without its shader disk cache): the cases
        // about binaries are skipped without one, as there is nothing to keep.
        bool m_bBinaries = false;

        std::unique_ptr<CScopedCacheFolder> m_pCacheFolder;
        CCacheSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
        QString m_strPath;
};
} // namespace

TEST_F(ShaderCacheGl, AProgramComesBackFromTheFileWithoutACompile)
{
    if (!m_bBinaries)
        GTEST_SKIP() << c_szNoBinaries;
    ASSERT_NE(Build(), 0u);
    EXPECT_EQ(g_nCacheCompiles, 2) << "the vertex and the fragment shader";
    const SCachedShaderProgram built = g_mapShaderProgramCache.at(c_strCacheKey);
    ASSERT_FALSE(built.m_vecBinary.empty());

    CloseAndStartAgain();
    ASSERT_TRUE(QFile::exists(m_strPath));
    ASSERT_EQ(g_mapShaderProgramCache.count(c_strCacheKey), 1u) << "the file was not read back";
    const SCachedShaderProgram& loaded = g_mapShaderProgramCache.at(c_strCacheKey);
    EXPECT_EQ(loaded.m_uiProgram, 0u);
    EXPECT_EQ(loaded.m_vecBinary, built.m_vecBinary);
    EXPECT_EQ(loaded.m_uiFormat, built.m_uiFormat);
    EXPECT_EQ(loaded.m_nTimeStamp, built.m_nTimeStamp);

    g_nCacheCompiles = 0;
    ASSERT_NE(Build(), 0u);
    EXPECT_EQ(g_nCacheCompiles, 0) << "the program was compiled although its binary was loaded";
    EXPECT_TRUE(m_sysApp.m_vecMessages.empty());
}

TEST_F(ShaderCacheGl, ARefusedBinaryOrANewerSourceCostsOneCompile)
{
    if (!m_bBinaries)
        GTEST_SKIP() << c_szNoBinaries;
    ASSERT_NE(Build(), 0u);
    SaveShaderCache(false);
    // One byte in the middle of the stored binary changed, as a damaged file or another driver's would be.
    QByteArray aFile = FileBytes();
    const QByteArray aBinary(
        reinterpret_cast<const char*>(g_mapShaderProgramCache.at(c_strCacheKey).m_vecBinary.data()),
        qsizetype(g_mapShaderProgramCache.at(c_strCacheKey).m_vecBinary.size()));
    const qsizetype nAt = aFile.indexOf(aBinary);
    ASSERT_GE(nAt, 0);
    aFile[nAt + aBinary.size() / 2] = char(aFile[nAt + aBinary.size() / 2] ^ 0x5A);
    {
        QFile file(m_strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aFile);
    }
    DeleteShaderPrograms();
    ForgetShaderCacheRead();
    const SShaderProgram first;
    ASSERT_EQ(g_mapShaderProgramCache.count(c_strCacheKey), 1u);

    g_nCacheCompiles = 0;
    ASSERT_NE(Build(), 0u);
    EXPECT_EQ(g_nCacheCompiles, 2) << "a refused binary is compiled from its sources";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(m_sysApp.m_vecMessages.empty()) << "a stale cache is no error of the user's";
    // The next close stores the binary of the new program, which the start after it uses.
    CloseAndStartAgain();
    // The driver may serialise the recompiled program differently from the first one (its own shader cache was
    // cold then), so the file is checked for the damaged bytes being replaced; the build below takes it whole.
    EXPECT_NE(FileBytes(), aFile) << "the refused binary stayed in the file";
    g_nCacheCompiles = 0;
    ASSERT_NE(Build(), 0u);
    EXPECT_EQ(g_nCacheCompiles, 0);

    // A render-mode source changed after the binary was made.
    CloseAndStartAgain();
    const std::string strMode = m_sysApp.m_strRenderModes + "Lit.fx";
    std::filesystem::last_write_time(strMode, std::filesystem::last_write_time(strMode) + std::chrono::seconds(30));
    g_nCacheCompiles = 0;
    ASSERT_NE(Build(), 0u);
    EXPECT_EQ(g_nCacheCompiles, 2) << "a source newer than the stored time stamp must be compiled";
}

TEST_F(ShaderCacheGl, TheFileIsReadOncePerProcessAlsoWhenTheFirstCallFoundNone)
{
    if (!m_bBinaries)
        GTEST_SKIP() << c_szNoBinaries;
    ForgetShaderCacheRead();
    const SShaderProgram first; // no file yet
    EXPECT_TRUE(HasReadShaderCache());
    ASSERT_NE(Build(), 0u);
    SaveShaderCache(false);
    ASSERT_TRUE(QFile::exists(m_strPath));
    DeleteShaderPrograms();
    const SShaderProgram second;
    EXPECT_TRUE(g_mapShaderProgramCache.empty()) << "the file was read a second time in one process";
}

TEST_F(ShaderCacheGl, TheCloseWritesOrDeletesAndAFailedWriteKeepsTheOldFile)
{
    ASSERT_NE(Build(), 0u);
    {
        QFile file(m_strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("GrovanithShaderCache of an earlier run");
    }
    SaveShaderCache(true);
    EXPECT_FALSE(QFile::exists(m_strPath)) << "switched off or cleared: the file goes, whatever the driver";
    if (!m_bBinaries)
        GTEST_SKIP() << c_szNoBinaries;
    SaveShaderCache(false);
    const QByteArray aWritten = FileBytes();
    ASSERT_TRUE(aWritten.startsWith("GrovanithShaderCache"));
    EXPECT_NE(aWritten.indexOf(QByteArray::fromStdString(c_strCacheKey)), -1);

    // The disk refuses the write: the file of the last good close stays as it was.
    g_mapShaderProgramCache["Other.fx"].m_vecBinary = {1, 2, 3};
    const OxaWriteBlockHook pfnPrevious = OxaSetWriteBlockHook([](size_t) { return false; });
    SaveShaderCache(false);
    OxaSetWriteBlockHook(pfnPrevious);
    EXPECT_EQ(FileBytes(), aWritten);

    SaveShaderCache(true);
    EXPECT_FALSE(QFile::exists(m_strPath));
}
