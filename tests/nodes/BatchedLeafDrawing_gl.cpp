// The batched leaves drawn into a framebuffer through their slot buffers, each frame kept with SaveTestArtifact:
// the leaves where their slots lie, nothing while the buffers are stale, the pick pass through the model's
// programs (each buffer its own identifier as colour bytes, the pick naming the kind's material), the edge
// passes' lines at twice the line-width scale, the anchor markers of the selection, the normals of the global
// lighting only, and the GL state as the caller left it.
#include <GL/glew.h>

#include "GeneratorGroupSysApp.h"
#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"
#include "oxacommon/Oxa3dCamera.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <vector>

namespace
{
constexpr int c_nFrameSize = 128;
const std::string c_strBatchedDrawingRoot = std::string(GROVANITH_TEST_DATA_DIR) + "/../../";

// A host that makes the curve columns of "Leaves:Type" rows and draws with buffer objects at a chosen line
// scale.
class CBatchedDrawingSysApp : public CGeneratorGroupSysApp
{
    public:
        float GetScaleFactor() override { return m_fScale; }
        // The model's programs are built only where a case asks for them.
        bool IsGpuWorkAllowed() override { return m_bGpuWork; }
        std::string GetStandardShadersDir() override { return c_strBatchedDrawingRoot + "standard_shaders/"; }
        std::string GetRenderModesDir() override { return c_strBatchedDrawingRoot + "render_modes/"; }

        float m_fScale = 1.0f;
        bool m_bGpuWork = false;
};

// What DrawBatched may touch and must give back.
struct SBatchedGlState
{
        std::array<GLboolean, 8> m_abEnabled{};
        GLfloat m_afOffset[2] = {0.0f, 0.0f};
        GLint m_anPolygonMode[2] = {0, 0};
        GLfloat m_fLineWidth = 0.0f;
        GLfloat m_afColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        GLfloat m_afDepthRange[2] = {0.0f, 0.0f};
        GLint m_nProgram = -1;
        GLint m_nArrayBuffer = -1;
        GLint m_nElementBuffer = -1;

        bool operator==(const SBatchedGlState& o) const
        {
            return m_abEnabled == o.m_abEnabled && std::equal(m_afOffset, m_afOffset + 2, o.m_afOffset) &&
                   std::equal(m_anPolygonMode, m_anPolygonMode + 2, o.m_anPolygonMode) &&
                   m_fLineWidth == o.m_fLineWidth && std::equal(m_afColour, m_afColour + 4, o.m_afColour) &&
                   std::equal(m_afDepthRange, m_afDepthRange + 2, o.m_afDepthRange) && m_nProgram == o.m_nProgram &&
                   m_nArrayBuffer == o.m_nArrayBuffer && m_nElementBuffer == o.m_nElementBuffer;
        }
};

SBatchedGlState BatchedGlCurrentState()
{
    SBatchedGlState s;
    const GLenum aeCaps[] = {GL_TEXTURE_2D, GL_LIGHTING, GL_BLEND, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL,
                             GL_POLYGON_OFFSET_LINE, GL_DEPTH_TEST, GL_ALPHA_TEST};
    for (size_t i = 0; i < s.m_abEnabled.size(); ++i)
        s.m_abEnabled[i] = glIsEnabled(aeCaps[i]);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.m_afOffset[0]);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.m_afOffset[1]);
    glGetIntegerv(GL_POLYGON_MODE, s.m_anPolygonMode);
    glGetFloatv(GL_LINE_WIDTH, &s.m_fLineWidth);
    glGetFloatv(GL_CURRENT_COLOR, s.m_afColour);
    glGetFloatv(GL_DEPTH_RANGE, s.m_afDepthRange);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.m_nProgram);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.m_nArrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.m_nElementBuffer);
    return s;
}

// The line width at every buffer draw: a buffer enables its position attribute (0) right before its draw call.
std::vector<GLfloat> g_vecBatchedGlDrawLineWidths;
PFNGLENABLEVERTEXATTRIBARRAYPROC g_pfnBatchedGlEnableArray = nullptr;

void GLAPIENTRY BatchedGlRecordingEnableArray(GLuint uiIndex)
{
    if (uiIndex == 0)
    {
        GLfloat fWidth = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &fWidth);
        g_vecBatchedGlDrawLineWidths.push_back(fWidth);
    }
    g_pfnBatchedGlEnableArray(uiIndex);
}

class CBatchedGlDrawRecorder
{
    public:
        CBatchedGlDrawRecorder()
        {
            g_vecBatchedGlDrawLineWidths.clear();
            g_pfnBatchedGlEnableArray = __glewEnableVertexAttribArray;
            __glewEnableVertexAttribArray = &BatchedGlRecordingEnableArray;
        }
        ~CBatchedGlDrawRecorder() { __glewEnableVertexAttribArray = g_pfnBatchedGlEnableArray; }
        CBatchedGlDrawRecorder(const CBatchedGlDrawRecorder&) = delete;
        CBatchedGlDrawRecorder& operator=(const CBatchedGlDrawRecorder&) = delete;
};

using Pixel = std::array<unsigned char, 4>;

bool IsWhite(const Pixel& a)
{
    return a[0] == 255 && a[1] == 255 && a[2] == 255;
}

// The parent anchor markers' magenta.
bool IsMagenta(const Pixel& a)
{
    return a[0] > 200 && a[1] > 40 && a[1] < 90 && a[2] > 200;
}

// The normals overlay's orange.
bool IsOrange(const Pixel& a)
{
    return a[0] > 200 && a[1] > 100 && a[1] < 160 && a[2] < 40;
}

// Batched leaves on 6 branches, 12 each, as built-in cards of a two-sided library material, drawn without shader
// programs (fixed function, in the current colour) and seen from the front over the batch's box.
class BatchedLeafDrawingGl : public CGlSizedFramebufferFixture
{
    protected:
        BatchedLeafDrawingGl() : CGlSizedFramebufferFixture(c_nFrameSize, c_nFrameSize) {}

        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            m_sysApp.SetUseVertexBuffers(true);
            m_kit.emplace(SSampleTreeRecipe{"batched drawing", 6, 0, 12, "Branch", "BatchedLeaf"});
            m_kit->SpreadForViewing();
            ASSERT_TRUE(m_kit->GetErrors().empty());
            const int nMaterial = m_kit->UseLeafMaterial(m_kit->Leaves(), "leaf", -1);
            Model().GetAssets().FindMaterial(nMaterial)->TwoSided = true;
            Model().RefreshMaterialReferences(true, true);
            Model().ComputeSynchronously(0);
            // The draw flags and the draw mask stay as a new tree window has them: no overlay switch is on and
            // every geometry category is shown.
            ASSERT_EQ(Model().m_uiDrawFlags, 0u);
            Batch().ComputeBatch();
            Model().CreateVertexBuffers(0, false);
            ASSERT_FALSE(Batch().m_bBuffersStale);
            for (const SLeafBatch& batch : Batch().m_vecBatches)
                for (const auto& pSlot : batch.m_vecSlots)
                    if (pSlot->m_cBounds.IsValid())
                        m_box.ExpandToInclude(pSlot->m_cBounds);
            ASSERT_TRUE(m_box.IsValid());
        }

        void TearDown() override
        {
            // The buffers hold GL objects: they go while the context is current.
            m_kit.reset();
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CGlSizedFramebufferFixture::TearDown();
        }

        CTreeModel& Model() { return m_kit->Model(); }
        CGenerator& Leaves() { return *m_kit->Leaves(); }
        CBatchedLeafNode& Batch() { return *static_cast<CBatchedLeafNode*>(Leaves().m_pBatchedTemplate); }

        // Clears the frame, looks at the box from the front (along +y, z up) with a tenth to spare and sets white.
        void BeginFrame()
        {
            ASSERT_TRUE(BeginFramebufferDrawing(*m_pFbo));
            const OxaVec3 c = (m_box.m_vecMin + m_box.m_vecMax) * 0.5f;
            const OxaVec3 e = m_box.m_vecMax - m_box.m_vecMin;
            const float afCenter[3] = {c.x, c.y, c.z};
            const float afDirection[3] = {0.0f, 1.0f, 0.0f};
            const float afUp[3] = {0.0f, 0.0f, 1.0f};
            m_fViewSize = 1.1f * std::max(e.x, e.z);
            LoadOrthographicView(afCenter, afDirection, afUp, m_fViewSize, 2.0f * e.Length() + 1.0f);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            glLineWidth(1.0f);
            // The same view for the model's programs.
            glGetDoublev(GL_MODELVIEW_MATRIX, m_sView.m_adModelView);
            glGetDoublev(GL_PROJECTION_MATRIX, m_sView.m_adProjection);
            m_sView.m_vecViewDirection = OxaVec3(0.0f, 1.0f, 0.0f);
            m_sView.m_vecCameraUp = OxaVec3(0.0f, 0.0f, 1.0f);
            m_sView.m_vecCameraRight = OxaVec3(1.0f, 0.0f, 0.0f);
            m_sView.m_vecCameraPosition = c - OxaVec3(0.0f, 2.0f * e.Length() + 1.0f, 0.0f);
        }

        static std::vector<Pixel> ReadFrame()
        {
            std::vector<Pixel> vecPixels(size_t(c_nFrameSize) * c_nFrameSize);
            glReadPixels(0, 0, c_nFrameSize, c_nFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            return vecPixels;
        }
        static int Count(bool (*pTest)(const Pixel&))
        {
            const std::vector<Pixel> vecPixels = ReadFrame();
            return static_cast<int>(std::count_if(vecPixels.begin(), vecPixels.end(), pTest));
        }
        // A pixel column or row of a world x or z on the frame.
        float ToPixel(float fValue, float fCenter) const
        {
            return (fValue - fCenter) / m_fViewSize * c_nFrameSize + 0.5f * c_nFrameSize;
        }

        CBatchedDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::optional<CSampleTreeKit> m_kit;
        OxaBox m_box;
        float m_fViewSize = 1.0f;
        SViewportCamera m_sView;
};
} // namespace

TEST_F(BatchedLeafDrawingGl, TheLeavesFillTheirSlotsBoxAndNothingDrawsWhileTheBuffersAreStale)
{
    BeginFrame();
    uint32_t uiCounter = 1;
    Batch().DrawBatched(0, &uiCounter);
    SaveFrame();
    const std::vector<Pixel> vecPixels = ReadFrame();
    // Every lit pixel lies inside the box's projection; the leaves reach each of its sides.
    const OxaVec3 c = (m_box.m_vecMin + m_box.m_vecMax) * 0.5f;
    const float afSides[4] = {ToPixel(m_box.m_vecMin.x, c.x), ToPixel(m_box.m_vecMin.z, c.z),
                              ToPixel(m_box.m_vecMax.x, c.x), ToPixel(m_box.m_vecMax.z, c.z)};
    int anDrawn[4] = {c_nFrameSize, c_nFrameSize, -1, -1};
    int nLit = 0;
    for (int y = 0; y < c_nFrameSize; ++y)
        for (int x = 0; x < c_nFrameSize; ++x)
            if (IsWhite(vecPixels[size_t(y) * c_nFrameSize + x]))
            {
                ++nLit;
                anDrawn[0] = std::min(anDrawn[0], x);
                anDrawn[1] = std::min(anDrawn[1], y);
                anDrawn[2] = std::max(anDrawn[2], x + 1);
                anDrawn[3] = std::max(anDrawn[3], y + 1);
            }
    EXPECT_GT(nLit, c_nFrameSize * c_nFrameSize / 50);
    for (int i = 0; i < 4; ++i)
    {
        const float fInside = i < 2 ? float(anDrawn[i]) - afSides[i] : afSides[i] - float(anDrawn[i]);
        EXPECT_GE(fInside, -1.5f) << "side " << i;
        EXPECT_LE(fInside, 3.0f) << "side " << i;
    }
    // The main pass gives no pick identifiers.
    EXPECT_EQ(uiCounter, 1u);
    m_pFbo->release();

    // A rebuild of the skins leaves the buffers stale: no pass draws until the generator builds them again.
    Batch().ComputeBatch();
    ASSERT_TRUE(Batch().m_bBuffersStale);
    BeginFrame();
    for (int nPass : {0, 3, 4, 7})
        Batch().DrawBatched(nPass, &uiCounter);
    SaveFrame(".Stale");
    EXPECT_EQ(Count(&IsWhite), 0);
    EXPECT_EQ(uiCounter, 1u);
    m_pFbo->release();

    Model().CreateVertexBuffers(0, false);
    BeginFrame();
    Batch().DrawBatched(0, &uiCounter);
    SaveFrame(".Rebuilt");
    EXPECT_EQ(Count(&IsWhite), nLit);
    m_pFbo->release();
}

TEST_F(BatchedLeafDrawingGl, TheGeneratorDrawsItsLeavesInTheShadedPassUnlessTheViewHidesLeaves)
{
    // As the view's geometry pass draws the leaves' generator: the shaded pass, draw level 0, level of detail 0.
    const auto drawLeaves = [&] {
        uint32_t uiPick = 0;
        Leaves().DrawVertexBuffers(0, 0, 0, &uiPick, false);
    };
    BeginFrame();
    drawLeaves();
    SaveFrame(".Shaded");
    const int nLit = Count(&IsWhite);
    m_pFbo->release();
    EXPECT_GT(nLit, c_nFrameSize * c_nFrameSize / 50) << "the batched leaves are not drawn";

    // The view's "Leaves" switch takes the leaves' category out of the draw mask; the overlay switches do
    // nothing to them.
    const uint32_t uiMask = Model().m_uiDrawMask;
    Model().m_uiDrawMask = uiMask & ~0x2u;
    BeginFrame();
    drawLeaves();
    SaveFrame(".LeavesHidden");
    EXPECT_EQ(Count(&IsWhite), 0);
    m_pFbo->release();
    Model().m_uiDrawMask = uiMask;
    Model().m_uiDrawFlags = 0x100u | 0x80u;
    BeginFrame();
    drawLeaves();
    EXPECT_EQ(Count(&IsWhite), nLit);
    m_pFbo->release();
}

TEST_F(BatchedLeafDrawingGl, ThePickPassGivesEachBufferItsIdentifierAndThePickNamesTheKindsMaterial)
{
    m_sysApp.m_bGpuWork = true;
    std::string strBack = "back";
    CAssets& assets = Model().GetAssets();
    const int nBack = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strBack, -1))].ID;
    const int nFront = Batch().m_vecLeafKinds.at(0).m_nMaterialId;
    assets.FindMaterial(nFront)->BackMaterialID = nBack;
    Model().RefreshMaterialReferences(true, true);
    ASSERT_TRUE(Model().LoadShaders());
    for (SGeometryKindShaders& sKind : Model().m_aGeometryKinds)
        sKind.m_uiCategoryMask = 1;
    Model().m_uiDrawMask = 1;
    Batch().ComputeBatch();
    Model().CreateVertexBuffers(0, false);
    ASSERT_EQ(Batch().m_vecLeafKinds.at(0).m_nBackMaterialId, nBack);

    BeginFrame();
    glEnable(GL_DEPTH_TEST); // as the view picks
    CGenerator* pGenerator = nullptr;
    CNode* pNode = nullptr;
    float fDepth = 0.0f;
    Model().PickAtPixel(pGenerator, pNode, fDepth, m_sView, 0, 0, false, false);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    SaveFrame(".PickIdentifiers");
    const std::vector<Pixel> vecPixels = ReadFrame();
    m_pFbo->release();

    // The identifiers of the pass come from one counter: the batch's buffers and the branches' buffers each
    // have their own, and every pixel's colour is one of them (or the clear).
    std::set<int32_t> setBatchIds;
    std::set<int32_t> setAllIds;
    size_t nDrawn = 0;
    for (const SLeafBatch& batch : Batch().m_vecBatches)
        for (const auto& pSlot : batch.m_vecSlots)
            for (int32_t nId : {pSlot->m_nPickIdFront, pSlot->m_nPickIdBack})
                if (nId > 0)
                {
                    ++nDrawn;
                    setBatchIds.insert(nId);
                    setAllIds.insert(nId);
                }
    ASSERT_GE(nDrawn, 4u);
    EXPECT_EQ(setBatchIds.size(), nDrawn);
    for (CGenerator* pOther : Model().m_vecGenerators)
        for (const auto& vecSlots : pOther->m_vecVertexBuffers)
            for (const auto& slot : vecSlots)
                for (const auto& [key, entry] : slot)
                    if (entry.m_nPickId > 0) // identifiers start at 1
                    {
                        ++nDrawn;
                        setAllIds.insert(entry.m_nPickId);
                    }
    EXPECT_EQ(setAllIds.size(), nDrawn);
    std::set<uint32_t> setSeen;
    int nX = -1;
    int nY = -1;
    for (int y = 0; y < c_nFrameSize; ++y)
        for (int x = 0; x < c_nFrameSize; ++x)
        {
            const Pixel& a = vecPixels[size_t(y) * c_nFrameSize + x];
            const uint32_t uiId = uint32_t(a[0]) | uint32_t(a[1]) << 8 | uint32_t(a[2]) << 16 | uint32_t(a[3]) << 24;
            if (uiId == 0xFF000000u) // the opaque black of the clear
                continue;
            EXPECT_EQ(setAllIds.count(static_cast<int32_t>(uiId)), 1u) << std::hex << uiId;
            if (setBatchIds.count(static_cast<int32_t>(uiId)) == 0)
                continue;
            setSeen.insert(uiId);
            if (nX < 0)
            {
                nX = x;
                nY = y;
            }
        }
    // Leaves of several buffers show.
    ASSERT_GE(setSeen.size(), 2u);

    // A pick on a leaf names the batched generator, and the material and kind 4 of the buffer under the pixel.
    int nMaterial = -1;
    int nKind = -1;
    const Pixel& a = vecPixels[size_t(nY) * c_nFrameSize + nX];
    const uint32_t uiId = uint32_t(a[0]) | uint32_t(a[1]) << 8 | uint32_t(a[2]) << 16 | uint32_t(a[3]) << 24;
    ASSERT_TRUE(Batch().PickBatchInstance(0, uiId, nMaterial, nKind));
    BeginFrame();
    glEnable(GL_DEPTH_TEST);
    Model().PickAtPixel(pGenerator, pNode, fDepth, m_sView, nX, nY, false, false);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    m_pFbo->release();
    EXPECT_EQ(pGenerator, &Leaves());
    EXPECT_EQ(Model().m_anPickedElements[0], nMaterial);
    EXPECT_TRUE(nMaterial == nFront || nMaterial == nBack) << nMaterial;
    EXPECT_EQ(Model().m_anPickedElements[1], 4);
}

TEST_F(BatchedLeafDrawingGl, TheEdgePassesDrawLinesAtTwiceTheLineScale)
{
    Leaves().SetSelected(true);
    for (int nPass : {7, 8, 9})
    {
        SCOPED_TRACE(nPass);
        // The pixels the edges cover at the scales 0.5 (lines 1 wide) and 1.5 (lines 3 wide).
        int anEdges[2] = {0, 0};
        for (int i = 0; i < 2; ++i)
        {
            m_sysApp.m_fScale = i == 0 ? 0.5f : 1.5f;
            BeginFrame();
            {
                CBatchedGlDrawRecorder recorder;
                Batch().DrawBatched(nPass, nullptr);
            }
            SaveFrame((".Pass" + std::to_string(nPass) + (i == 0 ? ".Thin" : ".Wide")).c_str());
            ASSERT_FALSE(g_vecBatchedGlDrawLineWidths.empty());
            for (GLfloat fWidth : g_vecBatchedGlDrawLineWidths)
                EXPECT_EQ(fWidth, 2.0f * m_sysApp.m_fScale);
            anEdges[i] = Count(&IsWhite);
            m_pFbo->release();
        }
        EXPECT_GT(anEdges[0], 0);
        EXPECT_GT(anEdges[1], anEdges[0] + anEdges[0] / 2);
    }
    m_sysApp.m_fScale = 1.5f;
    // The filled passes keep the caller's width.
    BeginFrame();
    {
        CBatchedGlDrawRecorder recorder;
        Batch().DrawBatched(4, nullptr);
    }
    ASSERT_FALSE(g_vecBatchedGlDrawLineWidths.empty());
    for (GLfloat fWidth : g_vecBatchedGlDrawLineWidths)
        EXPECT_EQ(fWidth, 1.0f);
    m_pFbo->release();
}

TEST_F(BatchedLeafDrawingGl, OnlyTheGlobalLightingShowsItsNormals)
{
    Model().m_sGlobalLighting.m_fNormalScale = 0.08f * (m_box.m_vecMax - m_box.m_vecMin).Length();
    struct SCase
    {
            float m_fStyle; // "Global|Local"
            int m_nShow;    // never, with the light selected, always
            bool m_bNormals;
    };
    for (const SCase& c : std::vector<SCase>{{0.0f, 2, true}, {0.0f, 1, false}, {0.0f, 0, false}, {1.0f, 2, false},
                                             {1.0f, 1, false}, {1.0f, 0, false}})
    {
        SCOPED_TRACE(testing::Message() << "style " << c.m_fStyle << ", show " << c.m_nShow);
        m_kit->Set(&Leaves(), "Lighting:Style", c.m_fStyle);
        Model().m_sGlobalLighting.m_nNormalShow = c.m_nShow;
        Batch().ComputeBatch();
        Model().CreateVertexBuffers(0, false);
        BeginFrame();
        Batch().DrawBatched(0, nullptr);
        if (c.m_fStyle == 0.0f && c.m_nShow == 2)
            SaveFrame(".GlobalNormals");
        const int nOrange = Count(&IsOrange);
        EXPECT_EQ(nOrange > 0, c.m_bNormals) << nOrange;
        m_pFbo->release();
    }
}

TEST_F(BatchedLeafDrawingGl, TheAnchorMarkersShowForTheSelectedGeneratorOnly)
{
    struct SCase
    {
            bool m_bFlag;
            bool m_bSelected;
    };
    // Markers at the box's centre, the crosses a fifth of the view wide: the parent marker in magenta, four
    // times the line width, the second marker in orange.
    const OxaVec3 vecCentre = (m_box.m_vecMin + m_box.m_vecMax) * 0.5f;
    for (const SLeafBatch& batch : Batch().m_vecBatches)
        for (const auto& pSlot : batch.m_vecSlots)
        {
            pSlot->m_vecParentAnchor = vecCentre;
            pSlot->m_vecPuffAnchor = vecCentre + OxaVec3(0.2f, 0.0f, 0.2f) * (m_box.m_vecMax - m_box.m_vecMin).Length();
        }
    Batch().m_fLeafSize = 2.0f * (m_box.m_vecMax - m_box.m_vecMin).Length();
    for (const SCase& c : std::vector<SCase>{{true, true}, {true, false}, {false, true}})
    {
        SCOPED_TRACE(testing::Message() << "flag " << c.m_bFlag << ", selected " << c.m_bSelected);
        Model().m_uiDrawFlags = c.m_bFlag ? (Model().m_uiDrawFlags | 0x80u) : (Model().m_uiDrawFlags & ~0x80u);
        Leaves().SetSelected(c.m_bSelected);
        BeginFrame();
        Batch().DrawBatched(0, nullptr);
        if (c.m_bFlag && c.m_bSelected)
            SaveFrame(".Anchors");
        const bool bShown = c.m_bFlag && c.m_bSelected;
        EXPECT_EQ(Count(&IsMagenta) > 0, bShown);
        EXPECT_EQ(Count(&IsOrange) > 0, bShown);
        if (bShown)
        {
            // The parent marker's horizontal line, 4 pixels wide, crosses the frame's centre.
            int nRows = 0;
            for (int y = c_nFrameSize / 2 - 6; y < c_nFrameSize / 2 + 6; ++y)
                nRows += IsMagenta(ReadPixel(c_nFrameSize / 2 + 8, y)) ? 1 : 0;
            EXPECT_EQ(nRows, 4);
        }
        m_pFbo->release();
    }
}

TEST_F(BatchedLeafDrawingGl, EveryPassLeavesTheStateAsItFoundIt)
{
    // All the main pass's overlays drawn: vertex frames and anchors of the selection, global normals.
    Leaves().SetSelected(true);
    Model().m_uiDrawFlags |= 0x80u | 0x100u;
    m_kit->Set(&Leaves(), "Lighting:Style", 0.0f);
    Model().m_sGlobalLighting.m_nNormalShow = 2;
    Batch().ComputeBatch();
    Model().CreateVertexBuffers(0, false);
    m_sysApp.m_fScale = 2.0f;
    uint32_t uiCounter = 1;
    for (int nPass = 0; nPass <= 9; ++nPass)
    {
        SCOPED_TRACE(nPass);
        BeginFrame();
        glColor4f(0.5f, 0.25f, 0.75f, 1.0f);
        glLineWidth(1.25f);
        glPolygonOffset(0.5f, 0.75f);
        glEnable(GL_DEPTH_TEST);
        const SBatchedGlState sBefore = BatchedGlCurrentState();
        Batch().DrawBatched(nPass, &uiCounter);
        EXPECT_TRUE(BatchedGlCurrentState() == sBefore);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glDisable(GL_DEPTH_TEST);
        m_pFbo->release();
    }
    // Only the pick pass took identifiers.
    EXPECT_GT(uiCounter, 1u);
}
