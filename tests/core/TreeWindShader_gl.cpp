// The view's wind and the export's agree: the standard vertex shader, built as the model builds its programs,
// moves the vertices of a computed tree's export batches to the positions ComputeAnimation gives for the same
// frame of the same wind, read back from the GPU by transform feedback; a wind at rest moves none.
#include <GL/glew.h>

#include "GeneratorGroupSysApp.h"
#include "GlContextFixture.h"
#include "SampleTreeKit.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaProperty.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "wind/Fan.h"
#include "wind/WindPublication.h"
#include "wind/WindSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TreeWindShaderGlTest
{
const std::string c_strRepositoryRoot = std::string(GROVANITH_TEST_DATA_DIR) + "/../../";
constexpr float c_afAnimationParams[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};

class CWindShaderSysApp : public CGeneratorGroupSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
        std::string GetStandardShadersDir() override { return c_strRepositoryRoot + "standard_shaders/"; }
        std::string GetRenderModesDir() override { return c_strRepositoryRoot + "render_modes/"; }
};

// The vertices of one program of the view: a batch vertex as the tree buffer holds it (the rest position, the
// normal, the twelve wind attributes, the wind-extra values in the texture coordinates' z and w and the anchor's
// w), with the position ComputeAnimation gives it.
struct SShaderCase
{
        std::vector<SSkinVertex> Vertices;
        std::vector<OxaVec3> Expected;
        std::vector<OxaVec3> Rest;
};

SSkinVertex MakeSkinVertex(const STreeGeometryVertex& v)
{
    SSkinVertex s;
    s.in_vPosition = OxaVec4(v.Anchor[0] + v.Offset[0], v.Anchor[1] + v.Offset[1], v.Anchor[2] + v.Offset[2], 1.0f);
    s.in_vNormal = OxaVec4(v.Normal[0], v.Normal[1], v.Normal[2], 0.0f);
    s.SetWindData(v.WindWords());
    const float* w = v.WindWords();
    s.in_vTexCoords = OxaVec4(v.Texcoord[0], v.Texcoord[1], w[12], w[13]);
    s.in_vAnchor = OxaVec4(v.Anchor[0], v.Anchor[1], v.Anchor[2], w[14]);
    return s;
}

// The geometry define of a vertex's program, as the model builds the programs of its kinds: the branch
// programs for every kind but the leaves, which take the program of their wind group.
const char* GeometryDefine(const STreeGeometryVertex& v)
{
    if (v.GeometryType == eTreeGeometryLeaves)
        return v.WindLeaf2 != 0 ? "#define TREE_GEOM_LEAF2\n" : "#define TREE_GEOM_LEAF1\n";
    if (v.GeometryType == eTreeGeometryCameraFacingLeaves)
        return v.WindLeaf2 != 0 ? "#define TREE_GEOM_FACINGLEAF2\n" : "#define TREE_GEOM_FACINGLEAF1\n";
    return "#define TREE_GEOM_BRANCH\n";
}

// Three branches on a trunk, four leaf meshes on each, under a wind of the fan's "Settings:Mode".
class TreeWindShaderGl : public CGlContextFixture, public ::testing::WithParamInterface<int>
{
    protected:
        void SetUp() override
        {
            CGlContextFixture::SetUp();
            if (!HasContext())
                GTEST_SKIP() << "no OpenGL context";
            DeleteShaderPrograms();
            ResetPublishedWind();
            m_pKit = std::make_unique<CSampleTreeKit>(SSampleTreeRecipe{"wind", 3, 0, 4});
            ASSERT_TRUE(m_pKit->GetErrors().empty()) << m_pKit->GetErrors().front();
            CTreeModel& model = m_pKit->Model();
            model.m_pFan->FindProperty("Settings:Mode")->SetInt(GetParam());
            if (GetParam() == 2)
                model.m_pFan->FindProperty("Presets:Style")->SetInt(256);
            model.m_pFan->ApplyWindType(model.m_sWindConfig);
            for (CGenerator* pGenerator : {m_pKit->Trunk(), m_pKit->Branches()})
                for (const char* szApply :
                     {"Wind:VFX:Apply", "Wind:Games:Apply", "Wind:Legacy UE4/Zelmo:Apply", "Wind:Lumberyard:Apply"})
                    m_pKit->Set(pGenerator, szApply, 1.0f);
            m_pKit->ShapeAsTree();
            m_pKit->ComputeSynchronously();
            ASSERT_TRUE(m_pKit->GetErrors().empty()) << m_pKit->GetErrors().front();
        }
        void TearDown() override
        {
            for (auto& [strDefine, uiProgram] : m_vecPrograms)
                glDeleteProgram(uiProgram);
            m_vecPrograms.clear();
            DeleteShaderPrograms();
            ResetPublishedWind();
            m_pKit.reset();
            CGlContextFixture::TearDown();
        }

        std::unique_ptr<CTreeGeometry> Build(float fStrength, bool bGusting)
        {
            SExportSettings sSettings;
            sSettings.AnimationWind = true;
            sSettings.AnimationWindGusting = bGusting;
            sSettings.AnimationWindStrengthFrom = 1;
            sSettings.AnimationWindStrength = fStrength;
            sSettings.AnimationFPS = 30.0f;
            sSettings.AnimationLength = 1.0f;
            auto pGeometry = std::make_unique<CTreeGeometry>(&m_pKit->Model(), sSettings);
            m_pKit->Model().BuildGeometry(*pGeometry);
            pGeometry->BuildMaterialTable();
            pGeometry->BuildBatches();
            pGeometry->PreProcessBatchGeometryRecursive(pGeometry->RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
            pGeometry->CountBatches();
            pGeometry->PrepareWindAnimation();
            return pGeometry;
        }

        // The batch points of the built frame, by the program that draws them, with ComputeAnimation's positions.
        static std::map<std::string, SShaderCase> Cases(CTreeGeometry& geometry)
        {
            std::map<std::string, SShaderCase> mapCases;
            ForEachTreeGeometryBatch(geometry.RootBatch, [&](const STreeGeometryBatch& batch) {
                int nUnused = -1;
                std::vector<OxaVec3> vecPoints;
                geometry.ComputeAnimation(1, batch, &nUnused, c_afAnimationParams, vecPoints);
                for (size_t i = 0; i < batch.PointIndices.size(); ++i)
                {
                    const STreeGeometryVertex& v = batch.Vertices[batch.PointIndices[i]];
                    SShaderCase& sCase = mapCases[GeometryDefine(v)];
                    sCase.Vertices.push_back(MakeSkinVertex(v));
                    sCase.Expected.push_back(vecPoints[i]);
                    sCase.Rest.push_back(
                        OxaVec3(v.Anchor[0] + v.Offset[0], v.Anchor[1] + v.Offset[1], v.Anchor[2] + v.Offset[2]));
                }
            });
            return mapCases;
        }

        // The model's program of the geometry define (its header, its wind shader mode, the render pass), linked
        // again to hand its clip positions to a transform feedback buffer.
        uint32_t Program(const std::string& strGeometry)
        {
            for (const auto& [strDefine, uiProgram] : m_vecPrograms)
                if (strDefine == strGeometry)
                    return uiProgram;
            CTreeModel& model = m_pKit->Model();
            const std::string strDefines = model.BuildShaderHeader() +
                                           CTreeModel::BuildShaderModeDefines(model.m_pFan->GetWindType(), 6) +
                                           strGeometry + "#define SHADER_RENDER_MODE\n";
            SShaderProgram program;
            EXPECT_EQ(BuildRenderModeProgram(program, "Lit.fx", strDefines, false), eRenderModeBuilt) << strGeometry;
            if (program.m_uiProgram == 0)
                return 0;
            const GLuint uiProgram = glCreateProgram();
            GLuint auiShaders[4] = {};
            GLsizei nShaders = 0;
            glGetAttachedShaders(program.m_uiProgram, 4, &nShaders, auiShaders);
            for (GLsizei i = 0; i < nShaders; ++i)
                glAttachShader(uiProgram, auiShaders[i]);
            BindVertexAttributeNames(uiProgram);
            const GLchar* aszVaryings[] = {"gl_Position"};
            glTransformFeedbackVaryings(uiProgram, 1, aszVaryings, GL_INTERLEAVED_ATTRIBS);
            glLinkProgram(uiProgram);
            GLint nLinked = GL_FALSE;
            glGetProgramiv(uiProgram, GL_LINK_STATUS, &nLinked);
            EXPECT_EQ(nLinked, GL_TRUE) << strGeometry;
            m_vecPrograms.emplace_back(strGeometry, uiProgram);
            return uiProgram;
        }

        // The positions the program gives the vertices under the published wind, with the identity transform.
        std::vector<OxaVec3> Draw(const std::string& strGeometry, const std::vector<SSkinVertex>& vecVertices)
        {
            const GLuint uiProgram = Program(strGeometry);
            if (uiProgram == 0)
                return {};
            for (int i = 0; i < 16; ++i)
                ShaderBlockFloat(i) = i % 5 == 0 ? 1.0f : 0.0f;
            SShaderProgram program;
            program.m_uiProgram = uiProgram;
            program.m_nCBLocation = glGetUniformLocation(uiProgram, "CB");
            BindShaderProgram(program);

            CTreeBuffer buffer;
            buffer.m_vecVertices.resize(vecVertices.size() * sizeof(SSkinVertex));
            std::memcpy(buffer.m_vecVertices.data(), vecVertices.data(), buffer.m_vecVertices.size());
            GLuint uiFeedback = 0;
            glGenBuffers(1, &uiFeedback);
            glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, uiFeedback);
            glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, GLsizeiptr(vecVertices.size() * 4 * sizeof(float)), nullptr,
                         GL_STATIC_READ);
            glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, uiFeedback);
            glEnable(GL_RASTERIZER_DISCARD);
            buffer.BindVertexAttributes();
            glBeginTransformFeedback(GL_POINTS);
            glDrawArrays(GL_POINTS, 0, GLsizei(vecVertices.size()));
            glEndTransformFeedback();
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glPopClientAttrib();
            glDisable(GL_RASTERIZER_DISCARD);
            std::vector<float> vecClip(vecVertices.size() * 4);
            glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, GLsizeiptr(vecClip.size() * sizeof(float)),
                               vecClip.data());
            glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
            glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
            glDeleteBuffers(1, &uiFeedback);
            glUseProgram(0);
            for (int i = 0; i < 16; ++i)
                ShaderBlockFloat(i) = 0.0f;
            std::vector<OxaVec3> vecPositions(vecVertices.size());
            for (size_t i = 0; i < vecPositions.size(); ++i)
                vecPositions[i] = OxaVec3(vecClip[4 * i], vecClip[4 * i + 1], vecClip[4 * i + 2]);
            return vecPositions;
        }

        CWindShaderSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CSampleTreeKit> m_pKit;
        std::vector<std::pair<std::string, uint32_t>> m_vecPrograms;
};

float Distance(const OxaVec3& a, const OxaVec3& b)
{
    return (a - b).Length();
}

// "Settings:Mode" 0 to 3.
std::string WindModeName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const s_aszNames[] = {"Vfx", "Games", "Legacy", "Lumberyard"};
    return s_aszNames[info.param];
}

TEST_P(TreeWindShaderGl, TheViewMovesEveryVertexWhereTheExportedFrameHasIt)
{
    // A strong wind with its gusts, turning from along x towards a direction across both axes.
    const auto pGeometry = Build(0.8f, true);
    for (SWindConfig& sBlock : pGeometry->WindBlocks)
        RetargetWindSimulation(sBlock, OxaVec3(-0.6f, 0.8f, 0.0f), sBlock.State.Strength);
    float fLargestMotion = 0.0f;
    size_t nCompared = 0;
    std::set<std::string> setPrograms;
    for (int nFrame = 0; nFrame < 24; ++nFrame)
    {
        ASSERT_TRUE(pGeometry->BuildGeometry());
        if (nFrame % 7 != 3) // from the first step after the turn on
            continue;
        // The frame's wind as the model publishes its wind for the view.
        PublishWindConstants(pGeometry->WindBlocks[0]);
        for (const auto& [strGeometry, sCase] : Cases(*pGeometry))
        {
            const std::vector<OxaVec3> vecView = Draw(strGeometry, sCase.Vertices);
            ASSERT_EQ(vecView.size(), sCase.Expected.size()) << strGeometry;
            for (size_t i = 0; i < vecView.size(); ++i)
            {
                ASSERT_LE(Distance(vecView[i], sCase.Expected[i]), 1e-4f)
                    << strGeometry << "frame " << nFrame << " vertex " << i;
                fLargestMotion = std::max(fLargestMotion, Distance(sCase.Expected[i], sCase.Rest[i]));
            }
            nCompared += vecView.size();
            setPrograms.insert(strGeometry);
        }
    }
    EXPECT_GT(nCompared, 100u);
    // The leaves' program (with its ripple) and the branches' program both took part.
    EXPECT_TRUE(setPrograms.count("#define TREE_GEOM_BRANCH\n") == 1 &&
                setPrograms.count("#define TREE_GEOM_LEAF1\n") + setPrograms.count("#define TREE_GEOM_LEAF2\n") > 0);
    // The wind moves the tree visibly: the comparison is not one of resting vertices.
    EXPECT_GT(fLargestMotion, 1e-2f);
}

TEST_P(TreeWindShaderGl, AWindAtRestMovesNoVertex)
{
    // No strength and no gusts, and a gusting wind whose object was switched off (the outputs of a block at rest):
    // every vertex stays where it lies, to the bit.
    for (const bool bSwitchedOff : {false, true})
    {
        const auto pGeometry = Build(bSwitchedOff ? 0.8f : 0.0f, bSwitchedOff);
        for (int nFrame = 0; nFrame < 3; ++nFrame)
            ASSERT_TRUE(pGeometry->BuildGeometry());
        SWindConfig sBlock = pGeometry->WindBlocks[0];
        if (bSwitchedOff)
            StepWindSimulation(sBlock, false, sBlock.State.Time);
        PublishWindConstants(sBlock);
        for (const auto& [strGeometry, sCase] : Cases(*pGeometry))
        {
            const std::vector<OxaVec3> vecView = Draw(strGeometry, sCase.Vertices);
            ASSERT_EQ(vecView.size(), sCase.Rest.size());
            for (size_t i = 0; i < vecView.size(); ++i)
                ASSERT_EQ(vecView[i], sCase.Rest[i]) << strGeometry << bSwitchedOff << " vertex " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindModes, TreeWindShaderGl, ::testing::Values(0, 1, 2, 3), WindModeName);
} // namespace TreeWindShaderGlTest
