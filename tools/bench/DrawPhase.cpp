// The benchmark's draw phase: the large sample tree, computed as a tree window would show it, drawn through the
// display system's frame into an offscreen 1280 x 720 framebuffer, timed over a number of frames from buffer
// objects and from client arrays.
#include <GL/glew.h>

#include "DrawPhase.h"

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "SampleTreeKit.h"
#include "TestBitmapFont.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/TreeBuffer.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "render/ShaderProgram.h"
#include "shell/BatchFramebuffer.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
constexpr int c_nDrawWidth = 1280;
constexpr int c_nDrawHeight = 720;

// The host of the draw phase: graphics allowed, buffer objects as the phase chooses, the shaders beside the
// executable, the document being drawn the active one.
class CDrawPhaseSysApp : public CNeutralSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
        bool UseVertexBuffers() override { return m_bBufferObjects; }
        std::string GetStandardShadersDir() override { return m_strDataRoot + "/standard_shaders/"; }
        std::string GetRenderModesDir() override { return m_strDataRoot + "/render_modes/"; }
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDocument; }

        // The whole-window mode runs the window as batch work does: no pop-ups, no texture streamer thread.
        bool IsBatchMode() override { return m_bBatch; }

        bool m_bBatch = false;
        bool m_bBufferObjects = true;
        std::string m_strDataRoot = QCoreApplication::applicationDirPath().toStdString() + "/..";
        CTreeDocument* m_pDocument = nullptr;
};

// A colour and depth-stencil framebuffer of the draw size (the batch renders' own), bound while it lives.
class CDrawPhaseFramebuffer
{
    public:
        CDrawPhaseFramebuffer()
        {
            m_bComplete = m_framebuffer.Create(c_nDrawWidth, c_nDrawHeight);
            glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.GetId());
            glViewport(0, 0, c_nDrawWidth, c_nDrawHeight);
        }
        ~CDrawPhaseFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
        CDrawPhaseFramebuffer(const CDrawPhaseFramebuffer&) = delete;
        CDrawPhaseFramebuffer& operator=(const CDrawPhaseFramebuffer&) = delete;
        bool IsComplete() const { return m_bComplete; }

    private:
        CBatchFramebuffer m_framebuffer;
        bool m_bComplete = false;
};

// The triangles the model's shaded pass draws at its level of detail: quads count twice, line buffers not.
size_t DrawnTriangles(CTreeModel& model)
{
    size_t nTriangles = 0;
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (pGenerator == nullptr || model.m_nCurrentLod < 0 ||
            model.m_nCurrentLod >= static_cast<int32_t>(pGenerator->m_vecVertexBuffers.size()))
            continue;
        for (const CGenerator::VertexBufferSlot& slot : pGenerator->m_vecVertexBuffers[size_t(model.m_nCurrentLod)])
            for (const auto& [key, entry] : slot)
            {
                const bool bKnown = key.m_nKind >= 0 && key.m_nKind < CTreeModel::c_nGeometryKinds;
                if (entry.m_pBuffer == nullptr || entry.m_pBuffer->m_bLines || !bKnown ||
                    (model.m_aGeometryKinds[key.m_nKind].m_uiCategoryMask & model.m_uiDrawMask) == 0)
                    continue;
                const size_t nIndices = entry.m_pBuffer->GetIndexCount();
                nTriangles += entry.m_pBuffer->m_uiPrimitive == CTreeBuffer::c_uiQuads ? nIndices / 2 : nIndices / 3;
            }
    }
    return nTriangles;
}

// Pixels of the frame that are not the view's background: the tree was drawn.
size_t CoveredPixels(const OxaVec4& colBackground)
{
    std::vector<unsigned char> vecPixels(size_t(c_nDrawWidth) * c_nDrawHeight * 4);
    glReadPixels(0, 0, c_nDrawWidth, c_nDrawHeight, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
    const int anBackground[3] = {int(colBackground.x * 255.0f + 0.5f), int(colBackground.y * 255.0f + 0.5f),
                                 int(colBackground.z * 255.0f + 0.5f)};
    size_t nCovered = 0;
    for (size_t i = 0; i < vecPixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(vecPixels[i + size_t(c)]) - anBackground[c]) > 1)
            {
                ++nCovered;
                break;
            }
    return nCovered;
}

double DrawPhaseSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds of nFrames calls of the frame, each finished with glFinish, after three warm-up frames (first uses of
// programs, buffers and the shadow map).
template <typename TFrame> double TimeFrames(int nFrames, TFrame&& fnFrame)
{
    for (int i = 0; i < 3; ++i)
    {
        fnFrame();
        glFinish();
    }
    const double dStart = DrawPhaseSeconds();
    for (int i = 0; i < nFrames; ++i)
    {
        fnFrame();
        glFinish();
    }
    return std::max(DrawPhaseSeconds() - dStart, 1e-9);
}

// The large tree spread out to show its shape, computed in the model with the model's graphics; false (with the
// reason printed) when the recipe cannot be set up.
bool BuildLargeTree(CSampleTreeKit& kit, CTreeModel& model)
{
    kit.SpreadForViewing();
    if (!kit.GetErrors().empty())
    {
        std::fprintf(stderr, "the large recipe could not be set up: %s\n", kit.GetErrors().front().c_str());
        return false;
    }
    model.InitGraphics();
    kit.ComputeSynchronously();
    return true;
}

// The single view at the position looks at the box from the front, orthographic, the box filling it.
void LookAtTheTreeFromTheFront(C3dDisplaySystem& view, int nPosition, const OxaBox& box)
{
    const OxaVec3 vecCenter = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const OxaVec3 vecExtent = box.m_vecMax - box.m_vecMin;
    InstallRecordingProjection(view, nPosition)
        ->SetOrthographicView(vecCenter, OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), 1.1f * std::max(vecExtent.x, vecExtent.z),
                              2.0f * vecExtent.Length() + 1.0f);
}

// Whether the phase can draw: a context and a complete framebuffer; the reason printed when not.
bool IsDrawPhaseReady(bool bContext, const CDrawPhaseFramebuffer* pFramebuffer)
{
    if (!bContext)
    {
        std::fprintf(stderr, "the draw phase needs an OpenGL context (run it under xvfb-run)\n");
        return false;
    }
    if (pFramebuffer != nullptr && !pFramebuffer->IsComplete())
    {
        std::fprintf(stderr, "the draw phase's framebuffer is incomplete\n");
        return false;
    }
    return true;
}
} // namespace

bool RunDrawPhase(int nFrames, bool bJsonOnly)
{
    if (!IsDrawPhaseReady(MakeSharedGlContextCurrent(), nullptr))
        return false;
    CDrawPhaseSysApp sysApp;
    CSysAppScope sysAppScope(sysApp);
    CDrawPhaseFramebuffer framebuffer;
    if (!IsDrawPhaseReady(true, &framebuffer))
        return false;
    bool bOk = true;
    for (const bool bBufferObjects : {true, false})
    {
        sysApp.m_bBufferObjects = bBufferObjects;
        // A fresh tree per way of drawing, so that each uploads (or not) as a new tree window would.
        DeleteShaderPrograms();
        g_aShaderConstantBlock = InitialShaderConstantBlock();
        CTreeDocument document;
        sysApp.m_pDocument = &document;
        CTreeModel& model = document.GetModel();
        CSampleTreeKit kit(SSampleTreeRecipe::Large(), model);
        if (!BuildLargeTree(kit, model))
            return false;
        // The scene light's constants as a tree window fills them: light from the upper front, sky, horizon
        // and ground ambient.
        const float afLight[] = {0.3f, 0.6f, -0.75f, 0.0f,  0.6f, 0.7f, 0.9f, 0.0f, 0.5f,  0.5f, 0.5f,
                                 0.0f, 0.2f, 0.2f,   0.15f, 0.0f, 1.0f, 1.0f, 1.0f, 0.95f, 1.0f};
        for (int i = 0; i < static_cast<int>(std::size(afLight)); ++i)
            ShaderBlockFloat(106 + i) = afLight[i];

        C3dDisplaySystem view(&document, &model);
        CDisplaySystemWidget::ms_nDrawableWidth = c_nDrawWidth;
        CDisplaySystemWidget::ms_nDrawableHeight = c_nDrawHeight;
        view.Resize(c_nDrawWidth, c_nDrawHeight);
        view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
        view.m_eShowLabels = 2;
        for (OxaGrid* pGrid : view.m_apGrids)
            pGrid->GetDef()->m_bEnableRendering = false;
        LookAtTheTreeFromTheFront(view, view.m_nSingleViewport, kit.GetBox());
        view.AddObject(&model);
        view.m_boxGround = kit.GetBox();

        const size_t nTriangles = DrawnTriangles(model);
        const double dSeconds = TimeFrames(nFrames, [&view]() { view.Draw(); });
        const size_t nCovered = CoveredPixels(view.m_colBackground);
        const double dFps = nFrames / dSeconds;
        const char* szMode = bBufferObjects ? "buffer objects" : "client arrays";
        std::printf("{\"draw\":{\"mode\":\"%s\",\"frames\":%d,\"width\":%d,\"height\":%d,\"triangles_per_frame\":%zu,"
                    "\"seconds\":%.6f,\"fps\":%.3f,\"triangles_per_s\":%.0f,\"covered_pixels\":%zu}}\n",
                    bBufferObjects ? "buffer_objects" : "client_arrays", nFrames, c_nDrawWidth, c_nDrawHeight,
                    nTriangles, dSeconds, dFps, dFps * double(nTriangles), nCovered);
        if (!bJsonOnly)
            std::printf("draw, %s: %zu triangles per frame, %d frames of %d x %d in %.3f s: %.2f frames/s, "
                        "%.2f M triangles/s (%zu pixels covered)\n",
                        szMode, nTriangles, nFrames, c_nDrawWidth, c_nDrawHeight, dSeconds, dFps,
                        dFps * double(nTriangles) / 1e6, nCovered);
        std::fflush(stdout);
        bOk = bOk && nTriangles > 0 && nCovered > 0;
        view.ReleaseGraphics();
        sysApp.m_pDocument = nullptr;
    }
    CDisplaySystemWidget::ms_nDrawableWidth = 0;
    CDisplaySystemWidget::ms_nDrawableHeight = 0;
    DeleteShaderPrograms();
    return bOk;
}

bool RunWindowDrawPhase(int nFrames, bool bJsonOnly)
{
    if (!IsDrawPhaseReady(MakeSharedGlContextCurrent() && InstallTestBitmapFont(), nullptr))
        return false;
    CDrawPhaseSysApp sysApp;
    sysApp.m_bBatch = true;
    CSysAppScope sysAppScope(sysApp);
    CDrawPhaseFramebuffer framebuffer;
    if (!IsDrawPhaseReady(true, &framebuffer))
        return false;
    DeleteShaderPrograms();
    g_aShaderConstantBlock = InitialShaderConstantBlock();
    bool bOk = true;
    {
        CTreeWindow window;
        sysApp.m_pDocument = &window;
        CTreeModel& model = window.GetModel();
        window.AddDisplayObject(&model);
        CSampleTreeKit kit(SSampleTreeRecipe::Large(), model);
        if (!BuildLargeTree(kit, model))
            return false;
        CDisplaySystemWidget::ms_nDrawableWidth = c_nDrawWidth;
        CDisplaySystemWidget::ms_nDrawableHeight = c_nDrawHeight;
        window.Resize(c_nDrawWidth, c_nDrawHeight);
        C3dDisplaySystem& view = window.m_DisplaySystem;
        view.m_eShowLabels = 2;
        LookAtTheTreeFromTheFront(view, view.m_nCurrentViewport, kit.GetBox());
        window.FindProperty("Viewport:Show overlay")->SetInt(1);
        window.FindProperty("Viewport:Show grid")->SetInt(0);
        model.m_pLight->GetLightProperty(OxaLight::eShadowsQuality)->SetInt(2);
        model.m_uiDrawFlags |= 0x800; // depth shadows
        window.m_bRecreateShadows = true;

        const double dSeconds = TimeFrames(nFrames, [&window]() { window.Draw(); });
        const size_t nCovered = CoveredPixels(view.m_colBackground);
        const double dDepthSeconds = TimeFrames(nFrames, [&window]() { window.RenderDepthShadows(); });
        const double dFps = nFrames / dSeconds;
        const double dShare = std::min(1.0, dDepthSeconds / dSeconds);
        std::printf("{\"draw\":{\"mode\":\"window\",\"frames\":%d,\"width\":%d,\"height\":%d,\"shadow_size\":%d,"
                    "\"seconds\":%.6f,\"fps\":%.3f,\"depth_pass_share\":%.4f,\"covered_pixels\":%zu}}\n",
                    nFrames, c_nDrawWidth, c_nDrawHeight, window.m_nShadowSize, dSeconds, dFps, dShare, nCovered);
        if (!bJsonOnly)
            std::printf(
                "draw, whole window: %d frames of %d x %d with the overlay and %d x %d depth shadows in %.3f s: "
                "%.2f frames/s, depth pass %.1f %% of a frame (%zu pixels covered)\n",
                nFrames, c_nDrawWidth, c_nDrawHeight, window.m_nShadowSize, window.m_nShadowSize, dSeconds, dFps,
                100.0 * dShare, nCovered);
        std::fflush(stdout);
        bOk = nCovered > 0 && window.m_bShadowsValid;
        view.ReleaseGraphics();
        model.ReleaseGraphics();
        sysApp.m_pDocument = nullptr;
    }
    CDisplaySystemWidget::ms_nDrawableWidth = 0;
    CDisplaySystemWidget::ms_nDrawableHeight = 0;
    RemoveTestBitmapFont();
    DeleteShaderPrograms();
    return bOk;
}
