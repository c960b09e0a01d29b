// The model's shader programs, mesh shader set-up, blend masks and colour picking under a real GL context.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestData.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "wind/Fan.h"

#include <QFile>

namespace
{
const std::string c_strShadersTestRoot = std::string(GROVANITH_TEST_DATA_DIR) + "/../../";

class CShadersGlSysApp : public CRecordingSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
        bool IsBatchMode() override { return m_bBatch; }
        std::string GetStandardShadersDir() override { return m_strShaders; }
        std::string GetRenderModesDir() override { return m_strRenderModes; }
        int ShowShaderErrorDialog(const std::string& strMessage, const std::string&) override
        {
            m_vecDialogMessages.push_back(strMessage);
            return m_nDialogAnswer;
        }
        void RequestApplicationClose() override { ++m_nCloseRequests; }

        bool m_bBatch = false;
        std::string m_strShaders = c_strShadersTestRoot + "standard_shaders/";
        std::string m_strRenderModes = c_strShadersTestRoot + "render_modes/";
        int m_nDialogAnswer = 0;
        std::vector<std::string> m_vecDialogMessages;
        int m_nCloseRequests = 0;
};

class TreeModelShadersGl : public CGlFramebufferFixture
{
    protected:
        void SetUp() override
        {
            CGlFramebufferFixture::SetUp();
            // Programs are kept per render mode and defines for the process; each case starts from an empty table.
            DeleteShaderPrograms();
        }
        void TearDown() override
        {
            m_pModel.reset();
            DeleteShaderPrograms();
            CGlFramebufferFixture::TearDown();
        }
        CTreeModel& Model()
        {
            if (!m_pModel)
                m_pModel = std::make_unique<CTreeModel>();
            return *m_pModel;
        }
        static uint32_t CurrentProgram()
        {
            GLint nProgram = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
            return static_cast<uint32_t>(nProgram);
        }
        // A copy of the standard shaders whose vertex shader does not compile with the given define.
        void WriteShadersBrokenUnder(CTempFolder& folder, const std::string& strDefine)
        {
            for (const char* szName : {"fs.fx", "math.h", "variables.h", "vs.fx"})
            {
                QByteArray aBytes = CTempFolder::ReadFile(QString::fromStdString(m_sysApp.m_strShaders + szName));
                if (std::string(szName) == "vs.fx")
                    aBytes.prepend(QByteArray::fromStdString("#ifdef " + strDefine + "\nnot glsl at all\n#endif\n"));
                folder.WriteFile(szName, aBytes);
            }
            m_sysApp.m_strShaders = folder.Path().toStdString() + "/";
        }

        CShadersGlSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CTreeModel> m_pModel;
};
} // namespace

TEST_F(TreeModelShadersGl, LoadingBuildsEveryGroupOnceAndKeepsThem)
{
    CTreeModel& model = Model();
    model.m_bShadersStale = true;
    ASSERT_TRUE(model.LoadShaders());
    EXPECT_EQ(model.m_strRenderMode, "Lit.fx"); // the lit mode, before the first file by name
    EXPECT_FALSE(model.m_bShadersStale);
    EXPECT_FALSE(model.m_pFan->m_bNoVertexTextureFetch);
    for (int nGroup = 0; nGroup < CTreeModel::c_nGeometryKinds; ++nGroup)
        for (int nEntry = 0; nEntry < 4; ++nEntry)
        {
            const SShaderProgram& program = model.m_aGeometryKinds[nGroup].m_aPrograms[nEntry];
            const bool bBuilt = nGroup < 11 || nGroup > 14 ? nGroup != 19 : false;
            EXPECT_EQ(program.m_uiProgram != 0, bBuilt) << nGroup << " " << nEntry;
            EXPECT_EQ(program.m_nCBLocation >= 0, bBuilt) << nGroup << " " << nEntry;
        }
    for (int nEntry = 0; nEntry < 4; ++nEntry)
    {
        EXPECT_EQ(model.m_aGeometryKinds[18].m_aPrograms[nEntry].m_uiProgram,
                  model.m_aGeometryKinds[15].m_aPrograms[nEntry].m_uiProgram);
        EXPECT_EQ(model.m_aGeometryKinds[20].m_aPrograms[nEntry].m_uiProgram,
                  model.m_aGeometryKinds[0].m_aPrograms[nEntry].m_uiProgram);
    }
    // Entries with the same defines share a program; different defines make different programs.
    EXPECT_EQ(model.m_aGeometryKinds[0].m_aPrograms[2].m_uiProgram, model.m_aGeometryKinds[0].m_aPrograms[3].m_uiProgram);
    EXPECT_NE(model.m_aGeometryKinds[0].m_aPrograms[0].m_uiProgram, model.m_aGeometryKinds[1].m_aPrograms[0].m_uiProgram);
    for (const SShaderProgram& program : model.m_aMeshPrograms)
        EXPECT_NE(program.m_uiProgram, 0u);

    uint32_t auiBefore[CTreeModel::c_nGeometryKinds * 4 + 6] = {};
    for (int i = 0; i < CTreeModel::c_nGeometryKinds * 4; ++i)
        auiBefore[i] = model.m_aGeometryKinds[i / 4].m_aPrograms[i % 4].m_uiProgram;
    for (int i = 0; i < 6; ++i)
        auiBefore[CTreeModel::c_nGeometryKinds * 4 + i] = model.m_aMeshPrograms[i].m_uiProgram;
    ASSERT_TRUE(model.LoadShaders());
    for (int i = 0; i < CTreeModel::c_nGeometryKinds * 4; ++i)
        EXPECT_EQ(model.m_aGeometryKinds[i / 4].m_aPrograms[i % 4].m_uiProgram, auiBefore[i]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(model.m_aMeshPrograms[i].m_uiProgram, auiBefore[CTreeModel::c_nGeometryKinds * 4 + i]);
    EXPECT_TRUE(m_sysApp.m_vecDialogMessages.empty());
}

TEST_F(TreeModelShadersGl, AFailingVertexTextureProbeTurnsTheRollingWindOff)
{
    CTempFolder folder;
    WriteShadersBrokenUnder(folder, "SHADER_VTF_CHECK");
    CTreeModel& model = Model();
    ASSERT_TRUE(model.LoadShaders());
    EXPECT_TRUE(model.m_pFan->m_bNoVertexTextureFetch);
    int nRolling = 0;
    for (int i = 0; i < model.m_pFan->GetPropertyCount(); ++i)
        if (OxaProperty* pProperty = model.m_pFan->GetProperty(i);
            pProperty != nullptr && pProperty->GetName().find("Rolling:") != std::string::npos)
        {
            ++nRolling;
            EXPECT_FALSE(pProperty->IsEnabled()) << pProperty->GetName();
        }
    EXPECT_GT(nRolling, 0);
    EXPECT_NE(model.m_aGeometryKinds[0].m_aPrograms[0].m_uiProgram, 0u);
}

TEST_F(TreeModelShadersGl, ABrokenRenderModeFailsOnceInBatchModeAndAskingToQuitClosesTheApplication)
{
    CTempFolder folder;
    folder.WriteFile("Broken.fx", "vec4 RenderMode(SRenderModeInput sInput) { return nothing; }\n");
    m_sysApp.m_strRenderModes = folder.Path().toStdString() + "/";
    CTreeModel& model = Model();

    m_sysApp.m_bBatch = true;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(model.LoadShaders());
    const std::string strOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(model.m_strRenderMode, "Broken.fx");
    EXPECT_NE(strOut.find("Failed to compile fragment shader"), std::string::npos) << strOut;
    EXPECT_EQ(std::count(strOut.begin(), strOut.end(), '\n'), 1); // one attempt, one line
    EXPECT_EQ(model.m_aGeometryKinds[0].m_aPrograms[0].m_uiProgram, 0u);
    EXPECT_TRUE(m_sysApp.m_vecDialogMessages.empty());

    // With a dialog: Abort asks the application to close instead of ending the process.
    m_sysApp.m_bBatch = false;
    m_sysApp.m_nDialogAnswer = eRenderModeAbort;
    EXPECT_FALSE(model.LoadShaders());
    EXPECT_EQ(m_sysApp.m_vecDialogMessages.size(), 1u);
    EXPECT_EQ(m_sysApp.m_nCloseRequests, 1);
}

TEST_F(TreeModelShadersGl, MeshShaderFillsTheBlockAndBindsTheMeshProgram)
{
    CTreeModel& model = Model();
    OxaMatrix4 matObject;
    matObject.m[12] = 2.0f; // translated along x
    glMatrixMode(GL_PROJECTION);
    glScalef(0.5f, 0.5f, 0.5f);
    glMatrixMode(GL_MODELVIEW);

    // Before the programs exist the block is filled and nothing is bound.
    model.SetupMeshShader(0, matObject, 0, nullptr);
    EXPECT_EQ(CurrentProgram(), 0u);
    EXPECT_EQ(g_aShaderConstantBlock[35].x, 1.0f);
    EXPECT_EQ(g_aShaderConstantBlock[35].w, 1.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(0), 0.5f); // MV x P
    EXPECT_FLOAT_EQ(ShaderBlockFloat(32 + 12), 2.0f); // the object matrix

    ASSERT_TRUE(model.LoadShaders());
    model.SetupMeshShader(0, matObject, 0, nullptr);
    EXPECT_EQ(CurrentProgram(), model.m_aMeshPrograms[0].m_uiProgram);
    const float afRed[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    model.SetupMeshShader(0, matObject, 1, afRed);
    EXPECT_EQ(CurrentProgram(), model.m_aMeshPrograms[1].m_uiProgram);
    EXPECT_EQ(g_aShaderConstantBlock[35].y, 0.0f);
    EXPECT_EQ(g_aShaderConstantBlock[35].w, 0.5f);

    // With the axis conversion the first matrix is Obj x Axis, whatever the GL matrices say.
    model.m_bAxisConversion = true;
    model.m_matAxisConversion.m[0] = 3.0f;
    model.SetupMeshShader(0, matObject, 0, nullptr);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(0), 3.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(12), 6.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(5), 1.0f);

    model.UsePreviewShader();
    EXPECT_EQ(CurrentProgram(), model.m_aMeshPrograms[3].m_uiProgram);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(0), 0.5f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(32 + 12), 0.0f); // identity object matrix
    glUseProgram(0);
}

TEST_F(TreeModelShadersGl, BlendMasksBindOnTheirUnitAndLeaveUnitZeroActive)
{
    const std::vector<std::string> vecSaved = g_vecBlendMaskPaths;
    g_vecBlendMaskPaths = {c_strShadersTestRoot + "app_data/lightmap_grid.tga"};
    auto boundOn = [](GLenum eUnit) {
        glActiveTexture(eUnit);
        GLint nTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &nTexture);
        glActiveTexture(GL_TEXTURE0);
        return nTexture;
    };
    BindBlendMaskTexture(-1, 0);
    BindBlendMaskTexture(1, 0);
    EXPECT_EQ(boundOn(GL_TEXTURE9), 0);
    BindBlendMaskTexture(0, 1);
    GLint nActive = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    EXPECT_EQ(nActive, GL_TEXTURE0);
    EXPECT_NE(boundOn(GL_TEXTURE10), 0);
    EXPECT_EQ(boundOn(GL_TEXTURE9), 0);
    glActiveTexture(GL_TEXTURE10);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    g_vecBlendMaskPaths = vecSaved;
}

TEST_F(TreeModelShadersGl, PickingFindsTheGeneratorAndTheNodeUnderThePixel)
{
    // Picking reads depths: the view's framebuffer gets a depth buffer.
    GLuint uiDepth = 0;
    glGenRenderbuffers(1, &uiDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, uiDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 64, 64);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, uiDepth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    CTreeModel& model = Model();
    ASSERT_TRUE(model.LoadShaders());
    model.m_uiDrawMask = 1;
    model.m_aGeometryKinds[0].m_uiCategoryMask = 1;
    CGenerator& generator = *model.m_vecGenerators.front();
    ASSERT_FALSE(generator.m_vecNodes.empty());

    // One buffer of kind 0: a quad over the left half of the view whose vertices carry node index 0.
    generator.m_vecVertexBuffers.assign(1, std::vector<CGenerator::VertexBufferSlot>(1));
    CTreeBuffer* pBuffer = new CTreeBuffer;
    generator.m_vecVertexBuffers[0][0][CGenerator::SVertexBufferKey{0, 0}].m_pBuffer = pBuffer;
    const float afCorners[4][2] = {{-1.0f, -1.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}, {-1.0f, 1.0f}};
    pBuffer->m_vecVertices.resize(4 * sizeof(SSkinVertex));
    for (int i = 0; i < 4; ++i)
    {
        SSkinVertex sVertex;
        sVertex.in_vPosition = OxaVec4(afCorners[i][0], afCorners[i][1], 0.0f, 1.0f);
        sVertex.in_vPickIndex = 0;
        std::memcpy(pBuffer->m_vecVertices.data() + i * sizeof(SSkinVertex), &sVertex, sizeof(SSkinVertex));
    }
    pBuffer->m_vecIndices = {0, 1, 2, 0, 2, 3};

    SViewportCamera sView; // identity matrices: drawing coordinates are normalised device coordinates
    glEnable(GL_DEPTH_TEST); // as the view picks
    auto pick = [&](int nX, CGenerator*& pGenerator, CNode*& pNode) {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        float fDepth = -1.0f;
        model.PickAtPixel(pGenerator, pNode, fDepth, sView, nX, 32, true, false);
        glUseProgram(0);
        return fDepth;
    };
    CGenerator* pGenerator = &generator;
    CNode* pNode = generator.m_vecNodes[0];
    EXPECT_EQ(pick(48, pGenerator, pNode), 1.0f);
    EXPECT_EQ(pGenerator, nullptr);
    EXPECT_EQ(pNode, nullptr);
    EXPECT_EQ(model.m_anPickedElements[0], -1);
    EXPECT_EQ(model.m_anPickedElements[1], -1);

    EXPECT_NEAR(pick(16, pGenerator, pNode), 0.5f, 1e-3f);
    EXPECT_EQ(pGenerator, &generator);
    EXPECT_EQ(pNode, generator.m_vecNodes[0]);
    EXPECT_EQ(model.m_anPickedElements[0], 0);
    EXPECT_EQ(model.m_anPickedElements[1], 0);

    // Only branch meshes pick with that flag: the root generator draws nothing then.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float fDepth = 0.0f;
    model.PickAtPixel(pGenerator, pNode, fDepth, sView, 16, 32, true, true);
    glUseProgram(0);
    EXPECT_EQ(pGenerator, nullptr);

    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &uiDepth);
}

TEST_F(TreeModelShadersGl, SynchronousComputeMarksTexturesForcesAndBuffers)
{
    CTreeModel& model = Model();
    model.GetAssets().m_asMaterials.resize(std::max<size_t>(model.GetAssets().m_asMaterials.size(), 1));
    for (CAssets::SMaterial& material : model.GetAssets().m_asMaterials)
        for (SMaterialMap& map : material.Maps)
            map.TextureDirty = map.LoadAtOnce = false;
    model.m_vecForces.push_back(new CForceObject(&model));
    model.m_vecForces.back()->m_bReloadDisplayModels = false;
    model.ComputeSynchronously(3);
    glUseProgram(0);
    EXPECT_EQ(model.m_nSynchronousValue, 3);
    EXPECT_FALSE(model.m_bShadersStale);
    EXPECT_NE(model.m_aMeshPrograms[0].m_uiProgram, 0u);
    for (const CAssets::SMaterial& material : model.GetAssets().m_asMaterials)
        for (const SMaterialMap& map : material.Maps)
        {
            EXPECT_TRUE(map.TextureDirty);
            EXPECT_TRUE(map.LoadAtOnce);
        }
    EXPECT_TRUE(model.m_vecForces.back()->m_bReloadDisplayModels);
    EXPECT_TRUE(model.m_bGlStateSet);
    EXPECT_TRUE(model.m_abDrawRefresh[0] && model.m_abDrawRefresh[1]);
    EXPECT_EQ(model.m_vecGenerators.front()->m_vecVertexBuffers.size(), static_cast<size_t>(model.m_nLodCount));
}

TEST_F(TreeModelShadersGl, EveryRenderModeFileCompilesWithTheStandardShaders)
{
    const std::string strDefines = Model().BuildShaderHeader() + CTreeModel::BuildShaderModeDefines(3, 0) +
                                   "#define TREE_GEOM_BRANCH\n#define SHADER_RENDER_MODE\n";
    for (const char* szMode : {"Lit.fx", "AO.fx", "_Material/_____Color.fx", "_Material/____Opacity.fx", "_Material/___Normal.fx",
                               "_Material/__Gloss.fx", "_Material/_Subsurface.fx", "_Material/Subsurface Amount.fx"})
    {
        SShaderProgram program;
        EXPECT_EQ(BuildRenderModeProgram(program, szMode, strDefines, false), eRenderModeBuilt) << szMode;
        EXPECT_NE(program.m_uiProgram, 0u) << szMode;
    }
}
