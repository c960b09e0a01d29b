// Render-mode programs under a real GL context: the process-wide table and its source time stamps, the render
// mode of the user folder, the "CB" check, programs from stored driver binaries, the fixed attribute locations and
// sampler units, and the constant block's upload.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <QDir>
#include <QStandardPaths>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace
{
// The test data folder lies two levels below the root, and the trailing slash lets callers append
// a folder name directly.
const std::string c_strRepositoryRoot = std::string(GROVANITH_TEST_DATA_DIR) + "/../../";
// Part of the cache key as well as of the source: an entry is stored under the mode's file name
// followed directly by this text, so the same mode with other defines is a different entry.
const std::string c_strDefines = "#define TREE_GEOM_BRANCH\n#define SHADER_RENDER_MODE\n";

// A vertex shader that reads all twelve attributes and the whole block (the index is dynamic), and a fragment
// shader that samples all eleven units.
constexpr const char* c_szEveryAttributeVertex = R"(uniform vec4 CB[170];
attribute vec4 in_vPosition;
attribute vec4 in_vNormal;
attribute vec4 in_vBinormal;
attribute vec3 in_vTangent;
attribute vec4 in_vTexCoords;
attribute vec4 in_vLodData;
attribute vec4 in_vBranchWindAlpha;
attribute vec4 in_vBranchWindBeta;
attribute vec4 in_vBranchWindGamma;
attribute vec4 in_vAnchor;
attribute vec4 in_vPickIndex;
attribute vec4 in_vColor;
varying vec4 v_vSum;
void main()
{
    v_vSum = (in_vNormal + in_vBinormal + vec4(in_vTangent, 0.0) + in_vTexCoords + in_vLodData + in_vBranchWindAlpha +
              in_vBranchWindBeta + in_vBranchWindGamma + in_vAnchor + in_vColor) * CB[int(in_vPickIndex.x * 169.0)];
    gl_Position = in_vPosition;
}
)";
// Each sample is added to the output because a linker may drop a uniform that does not affect the
// result, and a dropped sampler has no location to query. The [[RENDER_MODE]] line is where the
// mode file's text goes, which has to define Tint().
constexpr const char* c_szEverySamplerFragment = R"(uniform sampler2D g_samColorOpacity;
uniform sampler2D g_samNormalGloss;
uniform sampler2D g_samSpecularMetal;
uniform sampler2D g_samSubsurface;
uniform sampler2D g_samCustomAO;
uniform sampler2D g_samCustom2Height;
uniform sampler2D g_samShadow;
uniform sampler2D g_samNoiseKernel;
uniform sampler2D g_samIBL;
uniform sampler2D g_samBlendMaskBottom;
uniform sampler2D g_samBlendMaskTop;
varying vec4 v_vSum;
[[RENDER_MODE]]
void main()
{
    vec2 t = v_vSum.xy;
    gl_FragColor = Tint() + texture2D(g_samColorOpacity, t) + texture2D(g_samNormalGloss, t) +
                   texture2D(g_samSpecularMetal, t) + texture2D(g_samSubsurface, t) + texture2D(g_samCustomAO, t) +
                   texture2D(g_samCustom2Height, t) + texture2D(g_samShadow, t) + texture2D(g_samNoiseKernel, t) +
                   texture2D(g_samIBL, t) + texture2D(g_samBlendMaskBottom, t) + texture2D(g_samBlendMaskTop, t);
}
)";

// Points the builder at the case's own folders and stands in for the error dialog: the message is
// kept for the test to compare, and the answer goes back to the builder as the user's choice.
class CProgramsSysApp : public CRecordingSysApp
{
    public:
        std::string GetStandardShadersDir() override { return m_strShaders; }
        std::string GetRenderModesDir() override { return m_strRenderModes; }
        int ShowShaderErrorDialog(const std::string& strMessage, const std::string&) override
        {
            m_vecMessages.push_back(strMessage);
            return m_nAnswer;
        }

        std::string m_strShaders;
        std::string m_strRenderModes;
        std::vector<std::string> m_vecMessages;
        // The default answer makes a failed build with errors shown return eRenderModeAbort, which
        // tells it apart from the eRenderModeRetry of a silent failure.
        int m_nAnswer = eRenderModeAbort;
};

// The program table and the constant block outlive a test because they are process-wide. Both are
// therefore reset before and after each case, so that no case finds programs or register values of
// an earlier one.
class RenderModeProgramGl : public CGlFramebufferFixture
{
    protected:
        void SetUp() override
        {
            CGlFramebufferFixture::SetUp();
            // Deleting GL programs needs a current context, so it follows the base set-up here and
            // comes before the base tear-down below.
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            // The slash at the end matters: file names are appended to these paths without a
            // separator.
            m_sysApp.m_strShaders = m_folder.FilePathUtf8("standard_shaders") + "/";
            m_sysApp.m_strRenderModes = m_folder.FilePathUtf8("render_modes") + "/";
        }
        void TearDown() override
        {
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CGlFramebufferFixture::TearDown();
        }
        // The program's standard shaders and the render mode of that name, copied into the case's folder.
        void CopyShipped(const char* szMode)
        {
            // Copies are used because the cases rewrite, touch and rename these files; math.h and
            // variables.h come along as sources that the two shaders may need.
            for (const char* szFile : {"vs.fx", "fs.fx", "math.h", "variables.h"})
                m_folder.WriteFile(QString("standard_shaders/") + szFile,
                                   CTempFolder::ReadFile(QString::fromStdString(c_strRepositoryRoot + "standard_shaders/" + szFile)));
            m_folder.WriteFile(QString("render_modes/") + szMode,
                               CTempFolder::ReadFile(QString::fromStdString(c_strRepositoryRoot + "render_modes/" + szMode)));
        }
        // The fragment text must hold the [[RENDER_MODE]] line and call a function that the mode
        // text defines, such as Tint() or Colour(). No headers are written, so the texts have to
        // stand on their own.
        void WriteShaderSet(const char* szVertex, const char* szFragment, const char* szModeName, const char* szMode)
        {
            m_folder.WriteFile("standard_shaders/vs.fx", szVertex);
            m_folder.WriteFile("standard_shaders/fs.fx", szFragment);
            m_folder.WriteFile(QString("render_modes/") + szModeName, szMode);
        }
        // Replaces a file's text and gives it back its modification time: only a read can see the change.
        void RewriteKeepingTime(const std::string& strPath, const char* szText)
        {
            // Read before the write, since writing moves the time.
            const auto time = std::filesystem::last_write_time(strPath);
            std::ofstream(strPath, std::ios::trunc) << szText;
            // The temporary stream above is closed at the end of its statement, so its text is
            // already flushed; a stream still open here could write later and move the time again.
            std::filesystem::last_write_time(strPath, time);
        }
        // Uses at() so that a wrong key throws instead of adding an empty entry, as operator[]
        // would.
        static SCachedShaderProgram& Entry(const std::string& strKey) { return g_mapShaderProgramCache.at(strKey); }

        CProgramsSysApp m_sysApp;
        // Declared after the app it refers to: members are destroyed in reverse order, so the
        // scope ends while the app still exists.
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};
} // namespace

// Takes one key through its three states: built from the sources, served from the table, and out
// of date. The vertex shader is broken in between, so whether a build read the sources shows in
// its result.
TEST_F(RenderModeProgramGl, AKeyIsBuiltOnceAndRebuiltWhenASourceIsNewer)
{
    CopyShipped("Lit.fx");
    SShaderProgram program;
    // The last argument says whether a failure is shown to the user; with false, a failed build
    // returns eRenderModeRetry and no dialog appears.
    ASSERT_EQ(BuildRenderModeProgram(program, "Lit.fx", c_strDefines, false), eRenderModeBuilt);
    ASSERT_NE(program.m_uiProgram, 0u);
    // Location 0 is valid in GL; a missing uniform gives -1.
    EXPECT_GE(program.m_nCBLocation, 0);
    const std::string strKey = "Lit.fx" + c_strDefines;
    // Copied by value, because the entry's stamp is cleared and then set anew further down.
    const long long nBuiltFrom = Entry(strKey).m_nTimeStamp;
    EXPECT_NE(nBuiltFrom, SCachedShaderProgram::c_nNoTimeStamp);

    // The second build compares times and reads nothing: a broken vertex shader of the same age is not seen.
    const std::string strVertex = m_sysApp.m_strShaders + "vs.fx";
    // The original bytes are kept to repair the file after the failed rebuild.
    const QByteArray aVertex = CTempFolder::ReadFile(QString::fromStdString(strVertex));
    RewriteKeepingTime(strVertex, "not glsl at all\n");
    SShaderProgram again;
    EXPECT_EQ(BuildRenderModeProgram(again, "Lit.fx", c_strDefines, false), eRenderModeBuilt);
    EXPECT_EQ(again.m_uiProgram, program.m_uiProgram);
    EXPECT_EQ(again.m_nCBLocation, program.m_nCBLocation);

    // Touching math.h makes the entry out of date: program and binary go, and the sources are read again.
    const std::string strMath = m_sysApp.m_strShaders + "math.h";
    // Ten seconds is far above the resolution of file times, so the step cannot be lost in
    // rounding.
    std::filesystem::last_write_time(strMath, std::filesystem::last_write_time(strMath) + std::chrono::seconds(10));
    // The rebuild now reads the vs.fx that was broken above, so it fails, and without a dialog the
    // result is a retry.
    EXPECT_EQ(BuildRenderModeProgram(again, "Lit.fx", c_strDefines, false), eRenderModeRetry);
    EXPECT_EQ(again.m_uiProgram, 0u);
    EXPECT_EQ(again.m_nCBLocation, -1);
    // The entry stays in the table but is emptied, so Entry() still finds the key.
    EXPECT_EQ(Entry(strKey).m_uiProgram, 0u);
    EXPECT_TRUE(Entry(strKey).m_vecBinary.empty());
    EXPECT_EQ(Entry(strKey).m_uiFormat, 0u);
    EXPECT_EQ(Entry(strKey).m_nTimeStamp, SCachedShaderProgram::c_nNoTimeStamp);
    // GL would keep the name alive while the program was in use and only mark it for deletion;
    // here nothing has bound it, so the name goes at once.
    EXPECT_FALSE(glIsProgram(program.m_uiProgram));

    m_folder.WriteFile("standard_shaders/vs.fx", aVertex);
    EXPECT_EQ(BuildRenderModeProgram(again, "Lit.fx", c_strDefines, false), eRenderModeBuilt);
    EXPECT_NE(again.m_uiProgram, 0u);
    // The new stamp takes in the later time given to math.h, so it is above the first one.
    EXPECT_GT(Entry(strKey).m_nTimeStamp, nBuiltFrom);
    EXPECT_TRUE(m_sysApp.m_vecMessages.empty());
}

TEST_F(RenderModeProgramGl, ARenderModeOnlyInTheUserFolderBuildsUnderTheSameKey)
{
    CopyShipped("Lit.fx");
    // Must come before writableLocation(), which then returns a test location instead of the real
    // user's folder.
    QStandardPaths::setTestModeEnabled(true);
    const QString strUserFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/render_modes";
    ASSERT_TRUE(QDir().mkpath(strUserFolder));
    // QFile::copy does not overwrite, so a file left by an interrupted run would make the copy
    // below fail.
    QFile::remove(strUserFolder + "/UserOnly.fx");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(m_sysApp.m_strRenderModes + "Lit.fx"), strUserFolder + "/UserOnly.fx"));
    SShaderProgram program;
    // The mode exists only in the user folder, while vs.fx and fs.fx still come from the standard
    // shader folder.
    EXPECT_EQ(BuildRenderModeProgram(program, "UserOnly.fx", c_strDefines, true), eRenderModeBuilt);
    EXPECT_NE(program.m_uiProgram, 0u);
    // The key holds the bare file name without the folder the mode was found in.
    EXPECT_EQ(g_mapShaderProgramCache.count("UserOnly.fx" + c_strDefines), 1u);

    // In neither folder: the read failure names the user folder's path.
    EXPECT_EQ(BuildRenderModeProgram(program, "Nowhere.fx", c_strDefines, true), eRenderModeAbort);
    ASSERT_EQ(m_sysApp.m_vecMessages.size(), 1u);
    EXPECT_EQ(m_sysApp.m_vecMessages.front(), "Failed to read [" + strUserFolder.toStdString() + "/Nowhere.fx]\n");
    QFile::remove(strUserFolder + "/UserOnly.fx");
    QStandardPaths::setTestModeEnabled(false);
}

TEST_F(RenderModeProgramGl, AProgramWithoutTheConstantBlockFailsAndIsNotKept)
{
    // These shaders are valid GLSL and link without a CB uniform, so the failure comes from the
    // check after linking and not from the compiler.
    WriteShaderSet("void main() { gl_Position = gl_Vertex; }\n",
                   "[[RENDER_MODE]]\nvoid main() { gl_FragColor = Colour(); }\n", "Plain.fx",
                   "vec4 Colour() { return vec4(1.0); }\n");
    SShaderProgram program;
    EXPECT_EQ(BuildRenderModeProgram(program, "Plain.fx", "", true), eRenderModeAbort);
    EXPECT_EQ(program.m_uiProgram, 0u);
    EXPECT_EQ(m_sysApp.m_vecMessages,
              (std::vector<std::string>{"Could not find uniform location \"CB\" in linked program."}));
    // With empty defines the key is the mode's file name alone. The entry exists although it holds
    // no program.
    EXPECT_EQ(Entry("Plain.fx").m_uiProgram, 0u);
    // Not kept: the next build tries again; without showing errors it only fails.
    EXPECT_EQ(BuildRenderModeProgram(program, "Plain.fx", "", false), eRenderModeRetry);
    // Still the one message from the first build: the silent one adds none.
    EXPECT_EQ(m_sysApp.m_vecMessages.size(), 1u);
}

TEST_F(RenderModeProgramGl, AStoredBinaryBuildsTheProgramWithoutItsSources)
{
    // Stays 0 when the extension is missing, so a driver without it and a driver with no formats
    // both lead to the skip.
    GLint nFormats = 0;
    if (GLEW_ARB_get_program_binary)
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &nFormats);
    if (nFormats == 0)
        GTEST_SKIP() << "the driver keeps no program binaries";
    CopyShipped("Lit.fx");
    const std::string strKey = "Lit.fx" + c_strDefines;
    SShaderProgram program;
    ASSERT_EQ(BuildRenderModeProgram(program, "Lit.fx", c_strDefines, false), eRenderModeBuilt);
    // A reference into the table, so the checks below see what later builds store in this entry.
    SCachedShaderProgram& entry = Entry(strKey);
    ASSERT_FALSE(entry.m_vecBinary.empty());
    EXPECT_NE(entry.m_uiFormat, 0u);
    // A copy, to show later that loading the binary leaves the stored bytes as they were.
    const std::vector<unsigned char> vecBinary = entry.m_vecBinary;

    // The entry as a new process finds it in the cache: a binary but no program.
    auto forgetProgram = [&entry]() {
        // The binary, its format and the time stamp are left alone; they are what the next build
        // has to work from.
        glDeleteProgram(entry.m_uiProgram);
        entry.m_uiProgram = 0;
        entry.m_nCBLocation = 0;
    };
    auto moveFolders = [this](const char* szShaders, const char* szShadersTo, const char* szModes, const char* szModesTo) {
        QDir folder(m_folder.Path());
        return folder.rename(szShaders, szShadersTo) && folder.rename(szModes, szModesTo);
    };
    forgetProgram();
    // With both folders renamed, a build that needed a source would fail, and with errors shown it
    // would also leave a message for the check at the end.
    ASSERT_TRUE(moveFolders("standard_shaders", "gone_shaders", "render_modes", "gone_modes")); // sources gone
    SShaderProgram fromBinary;
    EXPECT_EQ(BuildRenderModeProgram(fromBinary, "Lit.fx", c_strDefines, true), eRenderModeBuilt);
    EXPECT_NE(fromBinary.m_uiProgram, 0u);
    EXPECT_GE(fromBinary.m_nCBLocation, 0);
    EXPECT_EQ(entry.m_vecBinary, vecBinary);
    GLint nLinked = GL_FALSE;
    glGetProgramiv(fromBinary.m_uiProgram, GL_LINK_STATUS, &nLinked);
    EXPECT_EQ(nLinked, GL_TRUE);

    // A binary the driver refuses is dropped without a word, and the sources are compiled again.
    forgetProgram();
    // The bytes stay valid and just the format number changes, which is enough for the driver to
    // turn the binary down.
    entry.m_uiFormat = 0x1234;
    ASSERT_TRUE(moveFolders("gone_shaders", "standard_shaders", "gone_modes", "render_modes"));
    SShaderProgram compiled;
    EXPECT_EQ(BuildRenderModeProgram(compiled, "Lit.fx", c_strDefines, true), eRenderModeBuilt);
    EXPECT_NE(compiled.m_uiProgram, 0u);
    // The format now belongs to the freshly compiled program, whose binary took the place of the
    // refused one.
    EXPECT_NE(entry.m_uiFormat, 0x1234u);
    EXPECT_FALSE(entry.m_vecBinary.empty());
    EXPECT_TRUE(m_sysApp.m_vecMessages.empty());
    // GL holds an error until someone reads it, so this shows that the refused load left none
    // pending for later GL code.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderModeProgramGl, FixedAttributeLocationsAndSamplerUnits)
{
    WriteShaderSet(c_szEveryAttributeVertex, c_szEverySamplerFragment, "Tint.fx", "vec4 Tint() { return vec4(0.0); }\n");
    SShaderProgram program;
    ASSERT_EQ(BuildRenderModeProgram(program, "Tint.fx", "", true), eRenderModeBuilt) << m_sysApp.m_vecMessages.size();
    // The position in the list is the expected location: in_vPosition is 0 and in_vColor is 11.
    // Vertex buffers can then be laid out without asking a program for its locations.
    const char* const aszAttributes[] = {"in_vPosition",        "in_vNormal",         "in_vBinormal",
                                         "in_vTangent",         "in_vTexCoords",      "in_vLodData",
                                         "in_vBranchWindAlpha", "in_vBranchWindBeta", "in_vBranchWindGamma",
                                         "in_vAnchor",          "in_vPickIndex",      "in_vColor"};
    for (GLint i = 0; i < 12; ++i)
        EXPECT_EQ(glGetAttribLocation(program.m_uiProgram, aszAttributes[i]), i) << aszAttributes[i];
    // The position in the list is the expected texture unit, from 0 for g_samColorOpacity to 10
    // for g_samBlendMaskTop.
    const char* const aszSamplers[] = {"g_samColorOpacity", "g_samNormalGloss",   "g_samSpecularMetal", "g_samSubsurface",
                                       "g_samCustomAO",     "g_samCustom2Height", "g_samShadow",        "g_samNoiseKernel",
                                       "g_samIBL",          "g_samBlendMaskBottom", "g_samBlendMaskTop"};
    for (GLint nUnit = 0; nUnit < 11; ++nUnit)
    {
        // No unit has this number, and a query that fails leaves it in place. An unset sampler
        // reads 0, so for units 1 to 10 the comparison shows that the value was really assigned.
        GLint nValue = -1;
        glGetUniformiv(program.m_uiProgram, glGetUniformLocation(program.m_uiProgram, aszSamplers[nUnit]), &nValue);
        EXPECT_EQ(nValue, nUnit) << aszSamplers[nUnit];
    }
    GLint nCurrent = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nCurrent);
    EXPECT_EQ(nCurrent, 0); // the sampler set-up leaves no program in use
}

TEST_F(RenderModeProgramGl, TheBlockGoesUpWithItsThreeMatricesTransposedAndStaysAsWritten)
{
    WriteShaderSet(c_szEveryAttributeVertex, c_szEverySamplerFragment, "Tint.fx", "vec4 Tint() { return vec4(0.0); }\n");
    SShaderProgram program;
    ASSERT_EQ(BuildRenderModeProgram(program, "Tint.fx", "", false), eRenderModeBuilt);
    // Every float holds its own index, so an uploaded value tells which float of the block it came
    // from.
    for (int n = 0; n < c_nShaderConstantRegisters * 4; ++n)
        ShaderBlockFloat(n) = static_cast<float>(n);
    // Taken before the upload, to show that the transposing is done on a copy and the block keeps
    // its own layout.
    const auto aBefore = g_aShaderConstantBlock;

    BindShaderProgram(SShaderProgram()); // program 0 binds nothing
    GLint nCurrent = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nCurrent);
    EXPECT_EQ(nCurrent, 0);
    BindShaderProgram(program);
    glGetIntegerv(GL_CURRENT_PROGRAM, &nCurrent);
    EXPECT_EQ(static_cast<GLuint>(nCurrent), program.m_uiProgram);
    EXPECT_EQ(g_nConstantBlockLocation, program.m_nCBLocation);
    // Reads the value back from the driver, not from the block. The GL call fills the four floats
    // from vec.x on, and the shader's dynamic index keeps all elements of CB active.
    auto uploaded = [&](int nRegister) {
        OxaVec4 vec;
        const std::string strName = "CB[" + std::to_string(nRegister) + "]";
        glGetUniformfv(program.m_uiProgram, glGetUniformLocation(program.m_uiProgram, strName.c_str()), &vec.x);
        return vec;
    };
    // Twenty registers are five matrices of four; numbers 0, 2 and 3 go up transposed, 1 and 4 as
    // they are.
    for (int nRegister = 0; nRegister < 20; ++nRegister)
    {
        const int nMatrix = nRegister / 4;
        const bool bTransposed = nMatrix == 0 || nMatrix == 2 || nMatrix == 3;
        const OxaVec4 vec = uploaded(nRegister);
        for (int c = 0; c < 4; ++c)
        {
            const int nRow = nRegister % 4;
            // Register 9 is row 1 of matrix 2, so its component 3 comes from float 2 * 16 + 3 * 4
            // + 1 = 45. Register 5 lies in matrix 1, which is not transposed, so its component 3
            // is float 5 * 4 + 3 = 23.
            const int nSource = bTransposed ? nMatrix * 16 + c * 4 + nRow : nRegister * 4 + c;
            EXPECT_EQ((&vec.x)[c], static_cast<float>(nSource)) << "register " << nRegister << " component " << c;
        }
    }
    // The last float of the last register, 169 * 4 + 3 = 679, shows that the whole block went up.
    EXPECT_EQ(uploaded(169).w, 679.0f);
    EXPECT_EQ(g_aShaderConstantBlock, aBefore);
    // A program in use is only marked when deleted, so it is released before the tear-down clears
    // the table.
    glUseProgram(0);
}
