// The batch jobs of the main window in-process, on sample models opened into a batch main window over the
// application folder the program itself uses: the exporter lookup before any compute, the settings and the
// atlas settings a game export gets, the write result as the job's, the batch OpenGL context, the training
// steps through the rules, and a write that fails midway.
#include "RecordingExporter.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "TestPropertyContainer.h"
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportOptionTable.h"
#include "fbx/FbxExporter.h"
#include "generators/Generator.h"
#include "nodes/StartNode/StartNode.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapSettings.h"
#include "mesh_tools/UnwrappedMeshDialog.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaAtomicFile.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/UvPatchProperty.h"
#include "scripts/RuleScript.h"
#include "shell/BatchGlContext.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

// No GL header here (this file shares a unity batch with ones that include Qt's context header): the one GL call
// goes through EGL's entry-point lookup.
#define EGL_NO_X11
#include <EGL/egl.h>
#undef EGL_NO_X11

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <array>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <map>
#include <memory>
#include <utility>

namespace
{
int g_nBlocksAllowed = 0;
// Fails every write after the first g_nBlocksAllowed blocks.
bool AllowSomeBlocks(size_t /*nBytesWritten*/)
{
    return g_nBlocksAllowed-- > 0;
}

// A batch main window with its own settings store; the current folder, style sheet and font put back after.
class BatchJobsTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("settings"));
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
            m_strCurrent = QDir::currentPath();
            m_font = QApplication::font();
            m_pWindow = std::make_unique<MainWindow>(false, false);
        }
        void TearDown() override
        {
            m_pWindow.reset();
            QDir::setCurrent(m_strCurrent);
            qApp->setStyleSheet(QString());
            QApplication::setFont(m_font);
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }

        // Writes the sample model and opens it as the batch tree; its model, or null.
        CTreeModel* Open(const SSampleTreeRecipe& sRecipe)
        {
            const std::string strPath = m_folder.FilePathUtf8(QString::fromStdString(sRecipe.m_strName) + ".gvm");
            std::string strError;
            EXPECT_TRUE(WriteSampleTreeModelFile(sRecipe, strPath, strError)) << strError;
            m_pWindow->LoadTreeFile(QString::fromStdString(strPath), false, false);
            CTreeModel* pModel = m_pWindow->GetActiveTreeModel(true);
            EXPECT_NE(pModel, nullptr);
            return pModel;
        }

        // The same, opened by a window of its own made after the file was written: writing the sample computes it
        // with the fixture's window as the services, which makes that window's context on the way.
        CTreeModel* OpenInFreshWindow(const SSampleTreeRecipe& sRecipe)
        {
            const std::string strPath = m_folder.FilePathUtf8(QString::fromStdString(sRecipe.m_strName) + ".gvm");
            std::string strError;
            EXPECT_TRUE(WriteSampleTreeModelFile(sRecipe, strPath, strError)) << strError;
            m_pWindow.reset();
            m_pWindow = std::make_unique<MainWindow>(false, false);
            m_pWindow->LoadTreeFile(QString::fromStdString(strPath), false, false);
            return m_pWindow->GetActiveTreeModel(true);
        }

        std::string Out(const char* szName) const { return m_folder.FilePathUtf8(QString("out/") + szName); }

        CTempFolder m_folder;
        QString m_strCurrent;
        QFont m_font;
        std::unique_ptr<MainWindow> m_pWindow;
};
} // namespace

TEST_F(BatchJobsTest, ExportFindsTheExporterFirstAndAnswersItsWrite)
{
    CTreeModel* pModel = Open(SSampleTreeRecipe::BarkTrunk());
    ASSERT_NE(pModel, nullptr);
    CRecordingExporter regular(false, "rec83");
    CRecordingExporter game(true, "grec83", true);

    // No exporter for the extension (in the registry the mode asks): nothing computed.
    for (const auto& [strTarget, bGame] : {std::pair{Out("tree.none"), false}, std::pair{Out("tree.grec83"), false},
                                           std::pair{Out("tree.rec83"), true}})
    {
        SCOPED_TRACE(strTarget);
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(m_pWindow->ExportCommandLineTree(strTarget, "", bGame));
        const std::string strPrinted = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(strPrinted, std::string("<grovanith error> No ") + (bGame ? "game " : "") +
                                  "exporter found for file [" + strTarget + "].\n");
        EXPECT_EQ(pModel->m_nSynchronousValue, 0);
        EXPECT_EQ(regular.m_nCalls + game.m_nCalls, 0);
    }

    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(m_pWindow->ExportCommandLineTree(Out("Tree.REC83"), "", false));
    std::string strPrinted = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(pModel->m_nSynchronousValue, 1);
    EXPECT_EQ(regular.m_nCalls, 1);
    EXPECT_EQ(regular.m_strFile, Out("Tree.REC83"));
    EXPECT_NE(regular.m_sSettings.Grouping, 4);
    EXPECT_FALSE(regular.m_sSettings.GameExport);
    EXPECT_NE(strPrinted.find("Exported [" + Out("Tree.REC83") + "] in "), std::string::npos) << strPrinted;

    // A game format with the game packing: grouping 4, and the atlas laid out afresh at the options file's
    // atlas resolution.
    GetUnwrapSettings().m_nFavorSlider = 7;
    game.m_setUsedOptions = {eOptTextureAtlasResolution, eOptTextureBillboardResolution};
    const QString strOptions = m_folder.FilePath("game.ini");
    {
        QSettings ini(strOptions, QSettings::IniFormat);
        ini.setValue("Options/TextureAtlasResolution", "1024");
        ini.setValue("Options/TextureBillboardResolution", "512");
    }
    EXPECT_TRUE(m_pWindow->ExportCommandLineTree(Out("tree.grec83"), strOptions.toStdString(), true));
    EXPECT_EQ(game.m_nCalls, 1);
    EXPECT_EQ(game.m_sSettings.TextureAtlasResolution, 1024);
    EXPECT_EQ(game.m_sSettings.Grouping, 4);
    EXPECT_TRUE(game.m_sSettings.GameExport);
    const SUnwrapSettings& unwrap = GetUnwrapSettings();
    EXPECT_TRUE(unwrap.IsAtlas());
    EXPECT_EQ(unwrap.m_nFavorSlider, 50);
    EXPECT_EQ(unwrap.m_eControlMode, SUnwrapSettings::eControlMaterial);
    EXPECT_EQ(unwrap.GetSize(), game.m_sSettings.TextureAtlasResolution);
    EXPECT_EQ(unwrap.m_pTreeModel, pModel);

    // The write's failure is the job's.
    regular.m_bResult = false;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(m_pWindow->ExportCommandLineTree(Out("tree.rec83"), "", false));
    strPrinted = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "<grovanith error> Something went wrong when exporting '" + Out("tree.rec83") + "'\n");
    EXPECT_EQ(regular.m_nCalls, 2);
    EXPECT_EQ(strPrinted.find("Exported ["), std::string::npos) << strPrinted;

    // The unwrap dialog goes with the main window, and the process's pointer to it with the dialog.
    ASSERT_NE(g_pUnwrappedMeshDialog, nullptr);
    m_pWindow.reset();
    EXPECT_EQ(g_pUnwrappedMeshDialog, nullptr);
}

// A game export hands its exporter the vertex colours packed as the options file's channel codes say: here
// red 0, green 1, blue the ambient occlusion and alpha the blend, in every batch; a regular export packs none.
TEST_F(BatchJobsTest, AGameExportPacksTheVertexColoursItsOptionsName)
{
    ASSERT_NE(Open(SSampleTreeRecipe::BarkTrunk()), nullptr);
    CRecordingExporter game(true, "grec84");
    CRecordingExporter regular(false, "rec84");
    const QString strOptions = m_folder.FilePath("colours.ini");
    {
        QSettings ini(strOptions, QSettings::IniFormat);
        for (const auto& [szKey, szCode] : {std::pair{"VertexColorRed", "0"}, std::pair{"VertexColorGreen", "1"},
                                            std::pair{"VertexColorBlue", "6"}, std::pair{"VertexColorAlpha", "5"}})
            ini.setValue(QString("Options/") + szKey, szCode);
    }
    // Per vertex of the geometry under export: red, green, blue, alpha, blend and ambient occlusion.
    std::vector<std::array<float, 6>> vecSeen;
    auto record = [&vecSeen]() {
        vecSeen.clear();
        const CTreeGeometry* pGeometry = g_pSysApp->GetExportGeometry();
        ASSERT_NE(pGeometry, nullptr);
        ForEachTreeGeometryBatch(pGeometry->RootBatch, [&](const STreeGeometryBatch& batch) {
            for (const STreeGeometryVertex& v : batch.Vertices)
                vecSeen.push_back(
                    {v.VertexColor[0], v.VertexColor[1], v.VertexColor[2], v.VertexColor[3], v.Blend, v.AO});
        });
    };
    game.m_pfnDuring = record;
    regular.m_pfnDuring = record;

    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(m_pWindow->ExportCommandLineTree(Out("tree.grec84"), strOptions.toStdString(), true));
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(game.m_nCalls, 1);
    EXPECT_EQ(game.m_sSettings.VertexColorBlue, 6);
    ASSERT_FALSE(vecSeen.empty());
    for (const auto& afSeen : vecSeen)
    {
        ASSERT_EQ(afSeen[0], 0.0f);
        ASSERT_EQ(afSeen[1], 1.0f);
        ASSERT_EQ(afSeen[2], afSeen[5]);
        ASSERT_EQ(afSeen[3], afSeen[4]);
    }

    // The regular export writes the tree's own colours: its alpha is the blend.
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(m_pWindow->ExportCommandLineTree(Out("tree.rec84"), "", false));
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(regular.m_nCalls, 1);
    ASSERT_FALSE(vecSeen.empty());
    for (const auto& afSeen : vecSeen)
        ASSERT_EQ(afSeen[3], afSeen[4]);
}

TEST_F(BatchJobsTest, AGameExportWithoutOptionsTakesTheShippedPackers)
{
    CTreeModel* pModel = Open(SSampleTreeRecipe::BarkTrunk());
    ASSERT_NE(pModel, nullptr);
    // The application folder's packers: two vertex packers (the billboard one sorts first) and one texture packing.
    for (const char* szFile : {"vertex_packing/Default.xml", "vertex_packing/Billboard.xml", "texture_packing/Default.xml"})
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(m_pWindow->GetApplicationDir() + "/../") + szFile))
            << szFile;
    SExportSettings sSettings;
    {
        CCombinedExportDialog dialog(m_pWindow.get(), {pModel});
        dialog.LoadOptionsFile(true, QString::fromStdString(Out("tree.gvsdk")), QString());
        dialog.GetExportSettings(sSettings);
    }
    EXPECT_EQ(sSettings.SDKVertexPacking, "Default");
    EXPECT_EQ(sSettings.SDKBillboardVertexPacking, "Billboard");
    EXPECT_EQ(sSettings.TexturePacking, "Default");
}

TEST_F(BatchJobsTest, OneSurfacelessContextWhileTheJobRuns)
{
    // Nothing is made before it is asked for.
    EXPECT_FALSE(m_pWindow->IsGpuWorkAllowed());
    EXPECT_FALSE(IsGlContextCurrent());
    CTreeModel* pModel = Open(SSampleTreeRecipe::BarkTrunkLeaves());
    ASSERT_NE(pModel, nullptr);

    m_pWindow->MakeOpenGLCurrent();
    const EGLContext first = eglGetCurrentContext();
    ASSERT_NE(first, EGL_NO_CONTEXT) << "no EGL context on the surfaceless platform (package libegl-mesa0)";
    EXPECT_TRUE(IsGlContextCurrent());
    EXPECT_TRUE(m_pWindow->IsGpuWorkAllowed());
    using GetStringFunction = const unsigned char* (*)(unsigned int);
    const auto pfnGetString = reinterpret_cast<GetStringFunction>(eglGetProcAddress("glGetString"));
    ASSERT_NE(pfnGetString, nullptr);
    constexpr unsigned int c_uiGlVersion = 0x1F02; // GL_VERSION
    const auto* szVersion = reinterpret_cast<const char*>(pfnGetString(c_uiGlVersion));
    ASSERT_NE(szVersion, nullptr);
    EXPECT_NE(std::string(szVersion).find("Compatibility Profile"), std::string::npos) << szVersion;
    m_pWindow->CurrentOpenGLDone();
    EXPECT_FALSE(IsGlContextCurrent());
    m_pWindow->MakeViewContextCurrent();
    EXPECT_EQ(eglGetCurrentContext(), first);
    m_pWindow->MakeOpenGLCurrent();
    EXPECT_EQ(eglGetCurrentContext(), first);

    // The synchronous compute renders the visibility grid with it.
    pModel->ComputeSynchronously(1);
    const SVisibilityGrid& grid = pModel->m_sAoVisibility;
    ASSERT_GT(grid.m_nResolution, 0);
    ASSERT_EQ(grid.m_vecCells.size(), size_t(grid.m_nResolution) * grid.m_nResolution * grid.m_nResolution);
    float fLeast = 1.0f;
    for (const SVisibilityCell& cell : grid.m_vecCells)
    {
        ASSERT_GE(cell.m_fVisibility, 0.0f);
        ASSERT_LE(cell.m_fVisibility, 1.0f);
        fLeast = std::min(fLeast, cell.m_fVisibility);
    }
    // The leaves and branches shade some cells.
    EXPECT_LT(fLeast, 1.0f);
    EXPECT_TRUE(m_pWindow->GetBatchGlContext()->IsCurrent());
}

namespace
{
// The generators' tree buffers that hold vertices, and how many of them were uploaded into buffer objects.
std::pair<int, int> CountTreeBuffers(CTreeModel& model)
{
    std::pair<int, int> counts{0, 0};
    for (CGenerator* pGenerator : model.m_vecGenerators)
        for (const std::vector<CGenerator::VertexBufferSlot>& vecSlots : pGenerator->m_vecVertexBuffers)
            for (const CGenerator::VertexBufferSlot& slot : vecSlots)
                for (const auto& [key, entry] : slot)
                {
                    (void)key;
                    if (entry.m_pBuffer == nullptr || entry.m_pBuffer->GetVertexCount() == 0)
                        continue;
                    ++counts.first;
                    if (entry.m_pBuffer->m_uiVertexBuffer != 0 || entry.m_pBuffer->m_uiIndexBuffer != 0)
                        ++counts.second;
                }
    return counts;
}
} // namespace

TEST_F(BatchJobsTest, AnExportComputesOnlyWhatItsExporterReads)
{
    CTreeModel* pModel = Open(SSampleTreeRecipe::BarkTrunkLeaves());
    ASSERT_NE(pModel, nullptr);
    FbxExporter::SFileIdentity sIdentity;
    FbxExporter::SetFixedIdentityForTests(&sIdentity);
    // No exporter of these reads ambient occlusion (a game export renders its own grid as it builds its geometry).
    // Both rounds write into the same folder, so that the files name the same paths. (The pipeline file itself
    // differs from run to run; its material file does not.)
    const std::vector<std::string> vecFiles{"tree.obj", "tree.mtl", "tree.fbx", "tree.gvmat"};
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Out("round"))));
    auto exportAll = [&]() {
        std::map<std::string, QByteArray> mapBytes;
        for (const char* szExtension : {"obj", "fbx", "gve"})
        {
            SCOPED_TRACE(szExtension);
            ::testing::internal::CaptureStdout();
            EXPECT_TRUE(m_pWindow->ExportCommandLineTree(Out("round") + "/tree." + szExtension, "", false));
            ::testing::internal::GetCapturedStdout();
        }
        for (const std::string& strFile : vecFiles)
        {
            mapBytes[strFile] = CTempFolder::ReadFile(QString::fromStdString(Out("round") + "/" + strFile));
            EXPECT_FALSE(mapBytes[strFile].isEmpty()) << strFile;
            QFile::remove(QString::fromStdString(Out("round") + "/" + strFile));
        }
        return mapBytes;
    };

    // The batch export renders no visibility grid and uploads no buffer objects; the tree buffers' vertices stay,
    // as cards read the culling marks in them.
    const std::map<std::string, QByteArray> mapPlain = exportAll();
    EXPECT_EQ(pModel->m_sAoVisibility.m_nResolution, 0);
    ASSERT_TRUE(m_pWindow->IsGpuWorkAllowed()) << "the batch export ran without its OpenGL context";
    const std::pair<int, int> buffers = CountTreeBuffers(*pModel);
    EXPECT_GT(buffers.first, 0);
    EXPECT_EQ(buffers.second, 0);

    // With the grid rendered by a full synchronous compute, every file comes out byte for byte the same.
    pModel->ComputeSynchronously(1);
    ASSERT_GT(pModel->m_sAoVisibility.m_nResolution, 0);
    const std::map<std::string, QByteArray> mapLookup = exportAll();
    for (const std::string& strFile : vecFiles)
        EXPECT_TRUE(mapLookup.at(strFile) == mapPlain.at(strFile)) << strFile;
    FbxExporter::SetFixedIdentityForTests(nullptr);
}

// The context is what most of a small export's time went to: an export that renders nothing never makes it, and
// one whose tree prunes by shade or whose arguments may ask for a render still does.
TEST_F(BatchJobsTest, OnlyAnExportThatMayRenderMakesTheContext)
{
    struct SCase
    {
            const char* szTarget;
            const char* szOptions;
            bool bGame;
            bool bMayRender;
    };
    for (const SCase& c : {SCase{"/x/tree.obj", "", false, false}, SCase{"/x/tree.obj", "/x/o.ini", false, true},
                           SCase{"/x/tree.obj", "", true, true}, SCase{"/x/tree.fbx", "", false, true}})
        EXPECT_EQ(MainWindow::CommandLineExportMayRender(c.szTarget, c.szOptions, c.bGame), c.bMayRender)
            << c.szTarget << " " << c.szOptions << " " << c.bGame;

    ASSERT_NE(OpenInFreshWindow(SSampleTreeRecipe::BarkTrunkLeaves()), nullptr);
    const CBatchGlContext& context = *m_pWindow->GetBatchGlContext();
    EXPECT_FALSE(context.Exists());
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(m_pWindow->ExportCommandLineTree(Out("tree.obj"), "", false));
    const std::string strPlain = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(context.Exists());
    EXPECT_FALSE(m_pWindow->IsGpuWorkAllowed());
    EXPECT_EQ(strPlain.find("No OpenGL context"), std::string::npos) << strPlain;
    // Nothing the job called on the way made one, and afterwards the window makes one when asked.
    m_pWindow->MakeOpenGLCurrent();
    EXPECT_TRUE(context.Exists());
    m_pWindow->CurrentOpenGLDone();
}

TEST_F(BatchJobsTest, AnObjExportOfATreePrunedByShadeMakesTheContext)
{
    CTreeModel* pModel = OpenInFreshWindow(SSampleTreeRecipe::BarkTrunkLeaves());
    ASSERT_NE(pModel, nullptr);
    ASSERT_FALSE(m_pWindow->GetBatchGlContext()->Exists());
    pModel->m_bShadePruning = true;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(m_pWindow->ExportCommandLineTree(Out("tree.obj"), "", false));
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(m_pWindow->GetBatchGlContext()->Exists());
    EXPECT_TRUE(m_pWindow->IsGpuWorkAllowed());
}

TEST_F(BatchJobsTest, TrainingStepsEachRuleThroughItsRange)
{
    CTreeModel* pModel = Open(SSampleTreeRecipe::BarkTrunk());
    ASSERT_NE(pModel, nullptr);
    CRuleScript& script = pModel->m_cRuleScript;
    OxaProperty* pHeight = script.AddProperty("Rules:Height", OxaProperty::eTypeReal, true);
    OxaProperty* pCount = script.AddProperty("Rules:Count", OxaProperty::eTypeInteger, true);
    OxaProperty* pName = script.AddProperty("Rules:Name", OxaProperty::eTypeString, true);
    // Ranges open at one end are not stepped.
    OxaProperty* pOpen = script.AddProperty("Rules:Open", OxaProperty::eTypeReal, true);
    OxaProperty* pBelow = script.AddProperty("Rules:Below", OxaProperty::eTypeReal, true);
    ASSERT_TRUE(pHeight != nullptr && pCount != nullptr && pName != nullptr && pOpen != nullptr && pBelow != nullptr);
    pHeight->SetClamp(1.0f, 3.0f);
    pHeight->SetAsFloat(1.5);
    pCount->SetClamp(0, 3);
    pCount->SetInt(1);
    pName->SetString("oak");
    pOpen->SetClamp(0.0f, FLT_MAX);
    pOpen->SetAsFloat(4.0);
    pBelow->SetClamp(-FLT_MAX, 0.0f);
    pBelow->SetAsFloat(-2.0);
    // The script counts its runs.
    script.m_strScript = "runs = (runs or 0) + 1";

    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("training"));
    const QString strConfig =
        m_folder.WriteFile("training/config.ini", "[Training]\nOutput=../out/steps\nSteps=3\n");
    ::testing::internal::CaptureStdout();
    const bool bDone = m_pWindow->ExportTrainingData(strConfig.toStdString());
    const std::string strPrinted = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(bDone) << strPrinted;
    EXPECT_EQ(pModel->m_nSynchronousValue, 3);
    const char* const aszFiles[] = {
        "Rules:Height = 1\nRules:Count = 1\nRules:Name = oak\nRules:Open = 4\nRules:Below = -2\n",
        "Rules:Height = 2\nRules:Count = 1\nRules:Name = oak\nRules:Open = 4\nRules:Below = -2\n",
        "Rules:Height = 3\nRules:Count = 1\nRules:Name = oak\nRules:Open = 4\nRules:Below = -2\n",
        "Rules:Height = 1.5\nRules:Count = 0\nRules:Name = oak\nRules:Open = 4\nRules:Below = -2\n",
        "Rules:Height = 1.5\nRules:Count = 2\nRules:Name = oak\nRules:Open = 4\nRules:Below = -2\n", // 1.5 rounds up
        "Rules:Height = 1.5\nRules:Count = 3\nRules:Name = oak\nRules:Open = 4\nRules:Below = -2\n",
    };
    for (int i = 0; i < 6; ++i)
    {
        const QString strFile = m_folder.FilePath(QString("out/steps/rules_%1.txt").arg(i, 4, 10, QChar('0')));
        EXPECT_EQ(CTempFolder::ReadFile(strFile).toStdString(), aszFiles[i]) << strFile.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("out/steps/rules_0006.txt")));
    // Put back, and the script ran once before, once per step and once after.
    EXPECT_EQ(pHeight->GetFloat(), 1.5);
    EXPECT_EQ(pCount->GetInt(), 1);
    lua_getglobal(script.m_pLuaState, "runs");
    EXPECT_EQ(lua_tointeger(script.m_pLuaState, -1), 8);
    lua_pop(script.m_pLuaState, 1);
    EXPECT_NE(strPrinted.find("Training data finished.\n"), std::string::npos) << strPrinted;

    // Configurations that cannot be used.
    const std::pair<const char*, const char*> aBad[] = {
        {"[Training]\nOutput=x\nSteps=1\n", "\"Steps\" must be a whole number of at least 2"},
        {"[Training]\nOutput=x\nSteps=two\n", "\"Steps\" must be a whole number of at least 2"},
        {"[Training]\nSteps=3\n", "\"Output\" names no folder"},
        {"[Other]\nOutput=x\nSteps=3\n", "it has no group [Training]"},
        {"[Training]\nOutput=config.ini\nSteps=3\n", "\"Output\" is no folder"},
        {"[Training]\nOutput=x\nSteps=3\nRenderModes=missing.fx\n",
         "the render mode [missing.fx] is no \".fx\" file of the render modes"},
        // A render mode outside the render-modes folders, even one that is there.
        {"[Training]\nOutput=x\nSteps=3\nRenderModes=../render_modes/Lit.fx\n",
         "the render mode [../render_modes/Lit.fx] is no \".fx\" file of the render modes"},
        {"[Training]\nOutput=x\nSteps=3\nWidth=0\n", "\"Width\" must be a whole number from 1 to 4096"},
        {"[Training]\nOutput=x\nSteps=3\nHeight=4097\n", "\"Height\" must be a whole number from 1 to 4096"},
        {"[Training]\nOutput=x\nSteps=3\nHeight=wide\n", "\"Height\" must be a whole number from 1 to 4096"},
    };
    for (const auto& [szText, szProblem] : aBad)
    {
        const QString strBad = m_folder.WriteFile("training/bad.ini", szText);
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(m_pWindow->ExportTrainingData(strBad.toStdString())) << szText;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "<grovanith error> Training configuration [" +
                                                                  strBad.toStdString() + "] is invalid: " + szProblem +
                                                                  ".\n");
    }
    EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("training/x")));
}

// Each step's image set: the tree's view in each listed render mode, at the configuration's size (or 256 x 256),
// beside the step's rule values; and the view as it was afterwards.
TEST_F(BatchJobsTest, TrainingRendersEachStepInEachRenderMode)
{
    CTreeModel* pModel = Open(SSampleTreeRecipe::BarkTrunk());
    ASSERT_NE(pModel, nullptr);
    // One rule, the trunk's length from 5 to 20.
    std::string strTrunk;
    for (CGenerator* pGenerator : pModel->m_vecGenerators)
        if (pGenerator != nullptr && pGenerator != pModel->m_pRootNode->GetGenerator())
            strTrunk = pGenerator->GetName();
    ASSERT_FALSE(strTrunk.empty());
    pModel->m_cRuleScript.m_strScript =
        "set_property_value('" + strTrunk + "', 'Spine:Length:Absolute', rule('Height', 10, 5, 20))";
    CTreeWindow* pTree = m_pWindow->FindActiveTreeWindow(true);
    ASSERT_NE(pTree, nullptr);
    const int nViewWidth = pTree->m_nWidth;
    // The view shows the second render mode; the first is drawn for the images only.
    pModel->m_strRenderMode = "AO.fx";
    const std::string strViewMode = pModel->m_strRenderMode;

    struct SCase
    {
            const char* szSize; // the configuration's size lines
            int nWidth;
            int nHeight;
    };
    for (const SCase& sCase : {SCase{"Width=96\nHeight=64\n", 96, 64}, SCase{"", 256, 256}})
    {
        SCOPED_TRACE(sCase.szSize);
        ASSERT_TRUE(QDir(m_folder.FilePath("out/images")).removeRecursively());
        const QString strConfig = m_folder.WriteFile(
            "images.ini",
            QByteArray("[Training]\nOutput=out/images\nSteps=2\nRenderModes=Lit.fx, AO.fx\n") + sCase.szSize);
        ::testing::internal::CaptureStdout();
        const bool bDone = m_pWindow->ExportTrainingData(strConfig.toStdString());
        const std::string strPrinted = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(bDone) << strPrinted;
        EXPECT_EQ(strPrinted.find("<grovanith error>"), std::string::npos) << strPrinted;

        const QStringList listFiles = QDir(m_folder.FilePath("out/images")).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(listFiles, (QStringList{"image_0000_AO.png", "image_0000_Lit.png", "image_0001_AO.png",
                                          "image_0001_Lit.png", "rules_0000.txt", "rules_0001.txt"}));
        std::map<QString, QImage> mapImages;
        for (const QString& strFile : listFiles.filter(".png"))
        {
            SCOPED_TRACE(strFile.toStdString());
            const QImage image(m_folder.FilePath("out/images/" + strFile));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.width(), sCase.nWidth);
            EXPECT_EQ(image.height(), sCase.nHeight);
            // Not blank: the tree stands out of the background somewhere.
            const QRgb rgbCorner = image.pixel(0, 0);
            int nOther = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    nOther += image.pixel(x, y) != rgbCorner ? 1 : 0;
            EXPECT_GT(nOther, image.width() * image.height() / 200) << "the picture is all background";
            mapImages[strFile] = image;
        }
        // Each step shows the tree its rules make.
        EXPECT_NE(mapImages["image_0000_Lit.png"], mapImages["image_0001_Lit.png"]);
        // The view is put back.
        EXPECT_EQ(pTree->m_nWidth, nViewWidth);
        EXPECT_EQ(pModel->m_strRenderMode, strViewMode);
    }
}

TEST_F(BatchJobsTest, TestDataCountsBoundsAndHashesEachGenerator)
{
    ASSERT_NE(Open(SSampleTreeRecipe::BarkTrunk()), nullptr);
    ASSERT_TRUE(m_pWindow->ExportTestData(m_folder.FilePathUtf8("out")));
    const QStringList listLines =
        QString::fromUtf8(CTempFolder::ReadFile(m_folder.FilePath("out/bark-trunk.testdata.txt"))).split('\n');
    ASSERT_EQ(listLines.size(), 5) << listLines.join('\n').toStdString(); // with the empty text after the last line

    // The same tree in memory: its skin's positions, their bounds and their 64-bit FNV-1a.
    CSampleTreeKit kit(SSampleTreeRecipe::BarkTrunk());
    kit.ComputeSynchronously();
    ASSERT_EQ(kit.GetOutputSkins().size(), 1u);
    const CSkin& skin = *kit.GetOutputSkins().front();
    float afMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float afMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    uint64_t uiHash = 14695981039346656037ull;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const float afPosition[3] = {skin.m_pVertices[i].in_vPosition.x, skin.m_pVertices[i].in_vPosition.y,
                                     skin.m_pVertices[i].in_vPosition.z};
        for (size_t n = 0; n < sizeof(afPosition); ++n)
            uiHash = (uiHash ^ reinterpret_cast<const unsigned char*>(afPosition)[n]) * 1099511628211ull;
        for (int n = 0; n < 3; ++n)
        {
            afMin[n] = std::min(afMin[n], afPosition[n]);
            afMax[n] = std::max(afMax[n], afPosition[n]);
        }
    }
    EXPECT_EQ(listLines[0], "tree bark-trunk");
    const QStringList listTrunk = listLines[2].split(' ');
    ASSERT_EQ(listTrunk.size(), 18) << listLines[2].toStdString();
    EXPECT_EQ(listTrunk[0], "generator");
    EXPECT_EQ(listTrunk[1], "\"" + QString::fromStdString(kit.Trunk()->GetName()) + "\"");
    EXPECT_EQ(listTrunk.mid(2, 6), (QStringList{"nodes", "1", "vertices", "42", "triangles", "60"}));
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_NEAR(listTrunk[9 + n].toFloat(), afMin[n], 1e-5f * (1.0f + std::fabs(afMin[n]))) << n;
        EXPECT_NEAR(listTrunk[13 + n].toFloat(), afMax[n], 1e-5f * (1.0f + std::fabs(afMax[n]))) << n;
    }
    EXPECT_EQ(listTrunk[17], QString("%1").arg(uiHash, 16, 16, QChar('0')));
    // The total over the root (no skin) and the trunk.
    EXPECT_EQ(listLines[3].toStdString(), ("total nodes 2 " + listLines[2].section(' ', 4)).toStdString());
    EXPECT_TRUE(listLines[1].startsWith("generator \"") &&
                listLines[1].endsWith(" nodes 1 vertices 0 triangles 0 min 0 0 0 max 0 0 0 hash cbf29ce484222325"))
        << listLines[1].toStdString();
}

TEST_F(BatchJobsTest, ListEntriesOfGeneratorsGetTheirCurvesAndPatches)
{
    CTreeModel* pModel = Open(SSampleTreeRecipe::BarkTrunk());
    ASSERT_NE(pModel, nullptr);
    CGenerator* pTrunk = nullptr;
    for (CGenerator* pGenerator : pModel->m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->FindProperty("Materials:Branch") != nullptr)
            pTrunk = pGenerator;
    ASSERT_NE(pTrunk, nullptr);
    // The loaded trunk's material entry has its weight curve and UV patch.
    EXPECT_NE(dynamic_cast<CUvPatchProperty*>(pTrunk->FindProperty("Materials:Branch:0:UV patch")), nullptr);
    EXPECT_NE(dynamic_cast<CSplineProperty*>(pTrunk->FindProperty("Materials:Branch:0:Weight")), nullptr);

    OxaProperty* pPatch = m_pWindow->CreateProperty(OxaProperty::eTypeUvPatch, pTrunk, "Test:0:Patch", false);
    ASSERT_NE(pPatch, nullptr);
    EXPECT_EQ(pTrunk->FindProperty("Test:0:Patch"), pPatch);
    EXPECT_TRUE(pPatch->IsMultiPropertyChild());
    EXPECT_TRUE(pPatch->IsSaved()); // whatever the caller asked
    EXPECT_EQ(m_pWindow->CreateProperty(OxaProperty::eTypeReal, pTrunk, "Test:0:Real", true), nullptr);
    CTestPropertyContainer container;
    EXPECT_EQ(m_pWindow->CreateProperty(OxaProperty::eTypeSpline, &container, "Test:0:Curve", true), nullptr);
    EXPECT_EQ(container.GetPropertyCount(), 0);
}

TEST_F(BatchJobsTest, AWriteFailingMidwayKeepsTheOldFile)
{
    ASSERT_NE(Open(SSampleTreeRecipe::Small()), nullptr);
    const std::string strTarget = Out("tree.obj");
    ASSERT_TRUE(m_pWindow->ExportCommandLineTree(strTarget, "", false));
    const QByteArray aWhole = CTempFolder::ReadFile(QString::fromStdString(strTarget));
    const QByteArray aLibrary = CTempFolder::ReadFile(QString::fromStdString(Out("tree.mtl")));
    // The OBJ text spans several blocks: the side files (one block each) and the first OBJ block are written.
    ASSERT_GT(aWhole.size(), 65536);
    m_folder.WriteFile("out/tree.obj", "the old tree\n");

    g_nBlocksAllowed = 3;
    const OxaWriteBlockHook pfnPrevious = OxaSetWriteBlockHook(&AllowSomeBlocks);
    ::testing::internal::CaptureStderr();
    const bool bExported = m_pWindow->ExportCommandLineTree(strTarget, "", false);
    ::testing::internal::GetCapturedStderr();
    OxaSetWriteBlockHook(pfnPrevious);
    EXPECT_FALSE(bExported);
    EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strTarget)), "the old tree\n");
    EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(Out("tree.mtl"))), aLibrary);
    EXPECT_EQ(QDir(m_folder.FilePath("out")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"tree.gvmat", "tree.mtl", "tree.obj"}));
}
