// CRenderModeImageDialog::Render: the dialog's rows drawn through the tree window's view off screen, read back and
// written as pictures (FreeImage by extension) or one layered EXR file per frame, over one frame or a sequence.
// Whatever happens, the shader switches, the turntable, the sequence flags and the wind switch are put back.
#include <GL/glew.h>

#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "imaging/HalfFloat.h"
#include "imaging/StreakMap.h"
#include "model/TimelineData.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/SmallInputWidgets.h"
#include "render/Light.h"
#include "tables/CoreTables.h"
#include "tool_dialogs/RenderModeImage.h"
#include "tool_dialogs/RenderModeImageDialog.h"
#include "tool_dialogs/RenderModeImageSizing.h"
#include "tool_dialogs/TimelineDockWidget.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/InterfaceCaches.h"
#include "wind/Fan.h"
#include "wind/WindConfig.h"
#include "wind/WindSimulation.h"

#include <FreeImage.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QOpenGLFramebufferObject>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// The turntable's nine floats fill slots 80 to 88 and the inverse's nine fill 89 to 97, so the two
// blocks meet without overlapping.
constexpr int c_nTurntableFloat = 80;
constexpr int c_nTurntableInverseFloat = 89;
constexpr int c_nClipGroundFloat = 394;
constexpr int c_nLinearOutputFloat = 415;
constexpr const char* c_szOpacityMode = "_Material/____Opacity.fx";

// Writes the rotation and its inverse into the shader block together, since both must describe the
// same angle. For a turn about one axis the inverse is simply the turn by the negated angle.
// Passing 0 gives two identity matrices, which is how Render puts the turntable back.
void SetTurntable(float fDegrees)
{
    float afRotation[9];
    TurntableRotation(fDegrees, afRotation);
    float afInverse[9];
    TurntableRotation(-fDegrees, afInverse);
    for (int i = 0; i < 9; ++i)
    {
        ShaderBlockFloat(c_nTurntableFloat + i) = afRotation[i];
        ShaderBlockFloat(c_nTurntableInverseFloat + i) = afInverse[i];
    }
}

// Errors go to the application's output, or to stderr when no application object exists. The text
// is handed over as an argument and not as the format, so a percent sign in a file name is printed
// as it is.
void PrintError(const std::string& strText)
{
    if (g_pSysApp != nullptr)
        g_pSysApp->Print("<error>%s\n", strText.c_str());
    else
        std::fprintf(stderr, "<error>%s\n", strText.c_str());
}

// Lets unique_ptr give bitmaps back through FreeImage_Unload, so pictures are released on each way
// out of Render.
struct SBitmapDeleter
{
        void operator()(FIBITMAP* pBitmap) const
        {
            if (pBitmap != nullptr)
                FreeImage_Unload(pBitmap);
        }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, SBitmapDeleter>;

// A picture of the size, or null when it cannot be had.
BitmapPtr AllocatePicture(int nWidth, int nHeight, bool bExr, bool bAlpha)
{
    // The 16-bit integer types are used here as plain storage for half floats, which also take two
    // bytes per channel. Code that needs the values must go through HalfToFloat and FloatToHalf.
    if (bExr)
        return BitmapPtr(FreeImage_AllocateT(bAlpha ? FIT_RGBA16 : FIT_RGB16, nWidth, nHeight));
    return BitmapPtr(FreeImage_Allocate(nWidth, nHeight, bAlpha ? 32 : 24));
}

// A wind that the timeline drives: its strength held at the curve's value, no gust under way.
void HoldTimelineWind(SWindState& sState, const CSplineProperty* pCurve, float x)
{
    // Without a curve the strength is 0. The current, target and start values all get the same
    // number, and the start and end times are zeroed, so no change of strength is left in
    // progress.
    const float fStrength = pCurve != nullptr ? pCurve->EvaluateProfile(x) : 0.0f;
    sState.Strength = fStrength;
    sState.StrengthTarget = fStrength;
    sState.StrengthStartValue = fStrength;
    sState.EffectiveStrength = fStrength;
    sState.StrengthStartTime = 0.0f;
    sState.StrengthEndTime = 0.0f;
    sState.Gust = 0.0f;
    sState.GustTarget = 0.0f;
    sState.GustStartValue = 0.0f;
    sState.GustStart = 0.0f;
    sState.GustRiseEnd = 0.0f;
    sState.GustHoldEnd = 0.0f;
    sState.GustFallEnd = 0.0f;
}

// One frame's step of a capture camera set to follow sequences: the active view moves as by its drags, and the
// scene light turns by the window's light rates scaled to the frame rate, from the second frame of a capture on.
void StepCaptureCamera(CTreeWindow& window, float fRate)
{
    OxaProperty* pStyle = window.FindProperty("Capture Camera:Style");
    // Only style 2 moves the camera; for the others, or without the property, the function changes
    // nothing.
    if (pStyle == nullptr || pStyle->GetClampedInt() != 2)
        return;
    // A property that is not found reads as 0, which means no movement for that rate.
    auto value = [&window](const char* szName) {
        OxaProperty* p = window.FindProperty(szName);
        return p != nullptr ? static_cast<float>(p->GetFloat()) : 0.0f;
    };
    const C3dDisplaySystem& view = window.m_DisplaySystem;
    const int nViewport = view.m_nCurrentViewport;
    if (nViewport >= 0 && nViewport < C3dDisplaySystem::c_nPositions && view.m_apProjections[nViewport] != nullptr)
        view.m_apProjections[nViewport]->NavigateBy(value("Capture Camera:Left X"), value("Capture Camera:Left Y"),
                                                    value("Capture Camera:Middle X"), value("Capture Camera:Middle Y"));
    // A negative m_fCaptureStart marks a capture that has not begun. The first call records the
    // time and returns before the light is turned, although the view has already been moved above.
    if (window.m_fCaptureStart < 0.0f)
    {
        window.m_fCaptureStart = g_pSysApp->GetElapsedSeconds();
        return;
    }
    OxaLight* pLight = window.GetTreeModel().m_pLight;
    if (pLight == nullptr)
        return;
    // The rates are tenths of a turn speed in degrees per second: a pitch of 3 at 30 frames a
    // second gives 3 * 10 / 30 = 1 degree per frame. fRate must not be zero; Render holds it at 1
    // or more.
    const float fPitch = value("Capture Camera:Light pitch") * 10.0f / fRate;
    const float fAzimuth = value("Capture Camera:Light azimuth") * 10.0f / fRate;
    pLight->SetRotation(TurnSequenceLight(pLight->GetRotation(), fPitch, fAzimuth));
}

// The wind counts as on for the render: the window's own switch, without the timeline driving it.
bool WindCountsOn(CTreeWindow& window)
{
    // Render asks this before the sequence and again at the end, and toggles the wind back when
    // the answers differ. A missing fan or switch counts as off.
    CTreeModel& model = window.GetTreeModel();
    return model.m_pFan != nullptr && model.m_pFan->m_pEnabled != nullptr && model.m_pFan->m_pEnabled->GetClampedBool() &&
           !model.m_sTimelineData.m_bWind;
}
} // namespace

// Sets up sizes, buffers and sequence state, then runs a colour pass for each image row of each
// frame, plus an alpha pass where the row asks for one. The result goes to one of three places:
// pOutput, a layer of the frame's EXR file, or a picture file of its own. The return value only
// tells whether the buffers could be set up: a stop by the user or a file that fails to write is
// still true.
bool CRenderModeImageDialog::Render(const QString& strFile, QImage* pOutput, bool bFitToSafeFrame)
{
    // This leaves before any shader, wind or progress state is touched, so the end steps are not
    // needed.
    if (m_vecImages.empty() || m_pWindow == nullptr)
        return false;
    SRenderModeImageDialogForm& f = *m_pForm;
    CTreeWindow& window = *m_pWindow;
    CTreeModel& model = window.GetTreeModel();

    if (g_pSysApp != nullptr)
        g_pSysApp->MakeOpenGLCurrent();
    // Without a current context the field limit of 4096 stands in for the renderbuffer limit, so
    // the arithmetic below still has a bound.
    GLint nLimit = c_nRenderImageFieldLimit;
    if (IsGlContextCurrent())
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nLimit);
    // std::clamp needs its lower bound not to exceed the upper one, and 8 is the lower bound used
    // below.
    nLimit = std::max<GLint>(nLimit, 8);

    // Sizes: every side held in [8, the renderbuffer limit] before anything is allocated, a scene camera's too.
    int w = static_cast<int>(f.m_pWidth->value());
    int hOut = static_cast<int>(f.m_pHeight->value());
    if (m_pSceneCamera != nullptr)
        m_pSceneCamera->GetOutputResolution(w, hOut);
    w = std::clamp(w, 8, int(nLimit));
    hOut = std::clamp(hOut, 8, int(nLimit));
    const int hWanted = RenderHeight(w, hOut, ViewSize(m_pWindow, false), ViewSize(m_pWindow, true), bFitToSafeFrame,
                                     m_pSceneCamera != nullptr);
    // hOut already lies within nLimit, so the bounds are in order and h is never less than hOut,
    // which keeps nOffset from going negative. For example, a 1920 x 800 output with a 16:9 safe
    // frame is rendered 1080 high, and the offset of 140 picks the middle 800 rows.
    const int h = std::clamp(hWanted, hOut, int(nLimit));
    const int nOffset = (h - hOut) / 2;
    const bool bExr = IsExrFileName(strFile);

    // Both switches sit in the shared shader block and hold for all passes until the end steps
    // clear them.
    ShaderBlockFloat(c_nLinearOutputFloat) = bExr ? 1.0f : 0.0f;
    ShaderBlockFloat(c_nClipGroundFloat) = f.m_pClipGround->isChecked() ? 1.0f : 0.0f;

    // Entry 0 of the alpha box means no alpha. The alpha picture is allocated only if some row has
    // a higher entry, and those rows then share it.
    bool bAnyAlpha = false;
    for (const CRenderModeImage* pImage : m_vecImages)
        bAnyAlpha = bAnyAlpha || pImage->m_pForm->m_pAlpha->currentIndex() > 0;

    const bool bSequence = f.m_pSequence->isChecked();
    const bool bTimeline = bSequence && f.m_pUseTimeline->isChecked();
    const bool bStreak = f.m_pStreak->isChecked();
    const bool bWindAtStart = WindCountsOn(window);
    // The rate is a divisor for the light step and the wind clock, hence the floor of 1.
    const float fRate = static_cast<float>(std::max(1.0, f.m_pFps->value()));
    // A copy taken before the first frame. The growth and wind decisions and the wind curve inside
    // the loop are read from it, while the model's own timeline data is written on each frame.
    const STimelineData sRecord(model.m_sTimelineData);
    CTimelineDockWidget* pTimeline = Timeline();
    const bool bTimelineWind = bTimeline && sRecord.m_bWind;
    OxaProperty* pGusting = model.m_pFan != nullptr ? model.m_pFan->m_pGustEnabled : nullptr;
    bool bGustingWasOn = false;
    const bool bWasSynchronous = model.m_bSynchronous;

    if (g_pSysApp != nullptr)
        g_pSysApp->BeginProgress("Images", 0, true);

    std::unique_ptr<QOpenGLFramebufferObject> pTarget;
    std::unique_ptr<QOpenGLFramebufferObject> pResolve;
    BitmapPtr pColor;
    BitmapPtr pAlpha;
    BitmapPtr pStreak;
    // One slot per image row, filled only for EXR output. The layers outlive a single pass because
    // the colour and alpha pictures are reused by the next row.
    std::vector<BitmapPtr> vecLayers(m_vecImages.size());
    bool bReady = IsGlContextCurrent();
    if (bReady)
    {
        QOpenGLFramebufferObjectFormat format;
        // Multisampled pixels cannot be read back directly, so the scene is drawn into pTarget and
        // resolved into the single-sample pResolve before glReadPixels.
        format.setSamples(f.m_pMultisampling->isChecked() ? 8 : 0);
        format.setMipmap(false);
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        format.setTextureTarget(GL_TEXTURE_2D);
        // The float format keeps values above 1 for EXR, which the 8-bit format would cut off.
        format.setInternalTextureFormat(bExr ? GL_RGBA32F : GL_RGBA);
        pTarget = std::make_unique<QOpenGLFramebufferObject>(w, h, format);
        QOpenGLFramebufferObjectFormat resolveFormat = format;
        resolveFormat.setSamples(0);
        // Only colour is blitted across, so the resolve buffer needs no depth or stencil.
        resolveFormat.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        pResolve = std::make_unique<QOpenGLFramebufferObject>(w, h, resolveFormat);
        bReady = pTarget->isValid() && pResolve->isValid() && !m_bFailFramebuffers;
    }
    if (!bReady)
        PrintError(FormatString("Could not create a framebuffer of %d x %d pixels for the images", w, h));
    else
    {
        pColor = AllocatePicture(w, hOut, bExr, false);
        if (bAnyAlpha)
            pAlpha = AllocatePicture(w, hOut, bExr, true);
        if (bStreak)
            pStreak = BitmapPtr(FreeImage_Allocate(w, hOut, 32));
        // A null alpha or streak picture counts as a failure only when that picture is wanted. On
        // failure the frame loop is skipped, but the end steps still run.
        bReady = pColor != nullptr && (!bAnyAlpha || pAlpha != nullptr) && (!bStreak || pStreak != nullptr);
        if (!bReady)
            PrintError(FormatString("Not enough memory for pictures of %d x %d pixels", w, hOut));
    }

    uint32_t uiFrames = 1;
    uint32_t uiFirstFrame = 0;
    int nDigits = 4;
    if (bReady && bSequence)
    {
        if (bTimeline)
        {
            // Without a timeline widget the count is 0, so no frame is drawn and no file is
            // written.
            uiFrames = pTimeline != nullptr ? TimelineFrames(pTimeline->m_uiStartFrame, pTimeline->m_uiEndFrame) : 0;
            uiFirstFrame = pTimeline != nullptr ? pTimeline->m_uiStartFrame : 0;
        }
        else
            uiFrames = static_cast<uint32_t>(std::max(0.0, std::trunc(f.m_pFrames->value())));
        SWindState& sWind = model.m_sWindConfig.State;
        if (bTimelineWind)
        {
            // The curve alone sets the strength of every frame: no gusts on top.
            bGustingWasOn = pGusting != nullptr && pGusting->GetClampedBool();
            if (bGustingWasOn)
                pGusting->SetInt(0);
            HoldTimelineWind(sWind, sRecord.m_pWindCurveRef, 0.0f);
        }
        // The wind is run ahead for about four seconds in steps of a thirtieth, so the first
        // picture does not show it just starting up. The clock is put below zero first because the
        // run begins at t = 0.
        sWind.Time = -1.0f;
        for (float t = 0.0f; t <= 4.0f; t += 0.033333335f)
            StepWindSimulation(model.m_sWindConfig, true, t);
        model.m_bRenderingSequence = true;
        model.m_bWindTimeFixed = true;
        // Without it the view's draws would leave the wind where it is instead of stepping it to the frame's clock.
        model.m_bSynchronous = true;
        // The fixed clock continues from where the run-up left the wind. Each frame then advances
        // it by 1 / fRate before drawing, so the motion depends on the chosen rate and not on how
        // long a render takes.
        model.m_fFixedWindTime = sWind.Time;
        nDigits = SequenceDigits(uiFrames);
        // The switch is only toggled when the wind did not count as on, since a toggle would
        // otherwise turn it off.
        if (f.m_pWind->isChecked() && !bWindAtStart && model.m_pFan != nullptr && model.m_pFan->m_pEnabled != nullptr)
        {
            CFan::ToggleWind(model.m_pFan->m_pEnabled);
        }
        if (g_pSysApp != nullptr)
            g_pSysApp->StepProgress(0, "Rendering images...");
    }
    else if (bReady && g_pSysApp != nullptr)
        g_pSysApp->StepProgress(0, "Rendering image...");

    std::vector<int32_t> vecStreakMap;
    // Draws one pass and reads its rows into the picture (files bottom row first, EXR top line first).
    auto fnPass = [&](const std::string& strMode, bool bShadows, bool bOverride, const float (&afClear)[4],
                      FIBITMAP* pPicture, bool bBgra, bool bHalf) {
        g_pSysApp->MakeOpenGLCurrent();
        window.RenderImage(w, h, f.m_pGround->isChecked(), bShadows, strMode, bOverride, afClear, pTarget->handle());
        QOpenGLFramebufferObject::blitFramebuffer(pResolve.get(), pTarget.get(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, pResolve->handle());
        // The pack settings are set in full because earlier drawing may have left others. Reading
        // one row at a time into its own scan line also makes FreeImage's row padding irrelevant.
        glPixelStorei(GL_PACK_ROW_LENGTH, w);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        for (int i = 0; i < hOut; ++i)
        {
            // With h = 1000 and hOut = 800 the offset is 100. Bytes are read from rows 100 up to
            // 899, and half floats from 899 down to 100, so both take the same middle band.
            const int nRow = bHalf ? h - 1 - nOffset - i : nOffset + i;
            glReadPixels(0, nRow, w, 1, bBgra ? GL_BGRA : GL_BGR, bHalf ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE,
                         FreeImage_GetScanLine(pPicture, i));
        }
        // The row length is put back to its default so that later reads elsewhere are not laid out
        // by this picture's width.
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    };

    bool bStopped = false;
    for (uint32_t uiFrame = 0; bReady && !bStopped && uiFrame < uiFrames; ++uiFrame)
    {
        StepCaptureCamera(window, fRate);
        // The angle is spread over the frame count without reaching the full turn: one rotation in
        // 36 frames gives 0, 10 and so on to 350 degrees, so a looped sequence does not show the
        // same position twice in a row.
        if (bSequence && f.m_pTurntable->isChecked())
            SetTurntable(float(uiFrame) * (float(f.m_pRotations->value()) * 360.0f) / float(uiFrames));
        if (bTimeline && pTimeline != nullptr)
        {
            // The frame number of the timeline starts at its start frame, whereas the turntable,
            // the wind curve and the file names count from 0.
            const uint32_t uiNumber = uiFirstFrame + uiFrame;
            pTimeline->m_uiCurrentFrame = std::clamp(uiNumber, pTimeline->m_uiStartFrame, pTimeline->m_uiEndFrame);
            pTimeline->ApplyFrame();
            pTimeline->SlotEditingFinished();
            model.m_sTimelineData.m_uiCurrentFrame = uiNumber;
            if (model.m_sTimelineData.m_bGrowth && !model.m_bGrowthDisabled)
            {
                model.m_bRecomputePending = true;
                model.m_bRebuildBuffers = true;
            }
            g_pSysApp->RequestRedrawAll();
            if (sRecord.m_bGrowth)
            {
                // The growth is computed and its buffers are rebuilt here, before the draw, so
                // that the pass shows this frame's tree. The order matters: the steps and the
                // collision come first, then the old vertex buffers are reset, then new ones are
                // created.
                model.ComputePendingSteps();
                model.StartCollision(false);
                model.m_bRebuildBuffers = true;
                for (CGenerator* pGenerator : model.m_vecGenerators)
                    if (pGenerator != nullptr)
                        pGenerator->ResetVertexBuffers(model.m_nLodCount);
                model.CreateVertexBuffers(0, false);
            }
            // The curve is sampled at the frame's share of the sequence: frame 50 of 100 reads it
            // at 0.5, and 1.0 is not reached.
            if (sRecord.m_bWind)
                HoldTimelineWind(model.m_sWindConfig.State, sRecord.m_pWindCurveRef, float(uiFrame) / float(uiFrames));
        }
        model.m_fFixedWindTime += 1.0f / fRate;
        // A false return means the user has stopped. Leaving by break, not by return, is what lets
        // the end steps run.
        if (!g_pSysApp->StepProgress(0, std::string()))
            break;
        if (bStreak)
        {
            const float afTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // The streak map comes from an opacity pass drawn without shadows on a fully
            // transparent background. It is made once per frame, before the rows, because each of
            // them uses the same map.
            fnPass(c_szOpacityMode, false, true, afTransparent, pStreak.get(), true, false);
            MakeStreakMap(pStreak.get(), vecStreakMap);
            if (!g_pSysApp->StepProgress(0, std::string()))
                break;
        }
        // The header takes the output height and not the rendered one, as the pictures hold only
        // the middle rows.
        Imf::Header header(w, hOut);
        header.compression() = Imf::ZIP_COMPRESSION;
        Imf::FrameBuffer frameBuffer;
        for (size_t nRow = 0; nRow < m_vecImages.size(); ++nRow)
        {
            const SRenderModeImageForm& row = *m_vecImages[nRow]->m_pForm;
            const int nRgb = row.m_pRGB->currentIndex();
            // An index outside the list, such as -1 for no selection, gives an empty mode name
            // instead of reading past the list.
            const std::string strRgbMode =
                nRgb >= 0 && nRgb < g_astrRenderModePaths.size() ? g_astrRenderModePaths[nRgb].toStdString() : "";
            const QColor colRgb = row.m_pBackgroundRGB->GetColor();
            float afClear[4] = {float(colRgb.redF()), float(colRgb.greenF()), float(colRgb.blueF()), 0.0f};
            if (bStreak)
                std::fill(std::begin(afClear), std::end(afClear), 0.0f);
            // Streaking forces the override as well, so that its zeroed clear colour is really
            // used.
            const bool bOverride = f.m_pOverrideBackground->isChecked() || bStreak;
            fnPass(strRgbMode, f.m_pShadows->isChecked(), bOverride, afClear, pColor.get(), false, bExr);
            // Opacity passes are left as drawn; the streak map is applied to the other modes only.
            if (bStreak && strRgbMode.find("Opacity.") == std::string::npos)
                ApplyStreakMap(pColor.get(), pStreak.get(), vecStreakMap);
            if (!g_pSysApp->StepProgress(0, std::string()))
            {
                // The flag is needed because this break leaves only the row loop. Layers already
                // gathered for an EXR frame are still written below.
                bStopped = true;
                break;
            }
            // The alpha box has one extra entry in front, so entry 1 is the first render mode,
            // index 0, and the entry for no alpha becomes -1.
            const int nAlphaMode = row.m_pAlpha->currentIndex() - 1;
            const bool bRowAlpha = nAlphaMode >= 0 && nAlphaMode < g_astrRenderModePaths.size();
            if (bRowAlpha)
            {
                const std::string strAlphaMode = g_astrRenderModePaths[nAlphaMode].toStdString();
                const QColor colAlpha = row.m_pBackgroundAlpha->GetColor();
                float afAlphaClear[4] = {float(colAlpha.redF()), float(colAlpha.greenF()), float(colAlpha.blueF()),
                                         0.0f};
                if (bStreak)
                    std::fill(std::begin(afAlphaClear), std::end(afAlphaClear), 0.0f);
                // The override is always on here, so the row's own alpha background applies even
                // when the dialog's override box is clear.
                fnPass(strAlphaMode, f.m_pShadows->isChecked(), true, afAlphaClear, pAlpha.get(), true, bExr);
                if (bStreak && strAlphaMode.find("Opacity.") == std::string::npos)
                    ApplyStreakMap(pAlpha.get(), pStreak.get(), vecStreakMap);
#pragma omp parallel for schedule(static)
                // Each iteration touches only its own scan line of the two pictures, so the rows
                // can run in parallel.
                for (int i = 0; i < hOut; ++i)
                {
                    if (bExr)
                    {
                        auto* pDst = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(pAlpha.get(), i));
                        const auto* pSrc = reinterpret_cast<const uint16_t*>(FreeImage_GetScanLine(pColor.get(), i));
                        for (int x = 0; x < w; ++x)
                        {
                            // The alpha must be worked out before the pixel is overwritten,
                            // because pDst still holds the alpha pass. The colour's halves are
                            // then copied bit for bit, without conversion.
                            const float fAlpha = AlphaFromPass(HalfToFloat(pDst[4 * x]), HalfToFloat(pDst[4 * x + 1]),
                                                               HalfToFloat(pDst[4 * x + 2]));
                            pDst[4 * x] = pSrc[3 * x];
                            pDst[4 * x + 1] = pSrc[3 * x + 1];
                            pDst[4 * x + 2] = pSrc[3 * x + 2];
                            pDst[4 * x + 3] = FloatToHalf(fAlpha);
                        }
                    }
                    else
                    {
                        BYTE* pDst = FreeImage_GetScanLine(pAlpha.get(), i);
                        const BYTE* pSrc = FreeImage_GetScanLine(pColor.get(), i);
                        for (int x = 0; x < w; ++x)
                        {
                            // The same order as for halves: read the alpha pass, then replace it.
                            // A pure green alpha pixel (0, 255, 0) gives 0.72 * 255 = 183.6,
                            // stored as 183.
                            const uint8_t uiAlpha = AlphaFromPass(pDst[4 * x], pDst[4 * x + 1], pDst[4 * x + 2]);
                            pDst[4 * x] = pSrc[3 * x];
                            pDst[4 * x + 1] = pSrc[3 * x + 1];
                            pDst[4 * x + 2] = pSrc[3 * x + 2];
                            pDst[4 * x + 3] = uiAlpha;
                        }
                    }
                }
            }
            FIBITMAP* pFinal = bRowAlpha ? pAlpha.get() : pColor.get();
            // The caller's image takes the colour picture alone, without alpha, and no file is
            // written. Each row assigns it anew, so the last row's picture is the one that
            // remains; a failed allocation hands over a null image.
            if (pOutput != nullptr)
            {
                QImage image(w, hOut, QImage::Format_RGB32);
                if (image.isNull())
                    PrintError(FormatString("Not enough memory for a picture of %d x %d pixels", w, hOut));
                else
                    for (int i = 0; i < hOut; ++i)
                    {
                        const BYTE* pSrc = FreeImage_GetScanLine(pColor.get(), i);
                        auto* pDst = reinterpret_cast<QRgb*>(image.scanLine(i));
                        for (int x = 0; x < w; ++x)
                            pDst[x] = qRgb(pSrc[3 * x + 2], pSrc[3 * x + 1], pSrc[3 * x]);
                    }
                *pOutput = image;
                continue;
            }
            const QString strSuffix = row.m_pSuffix->text();
            if (bExr)
            {
                // Later frames copy into the layer made on the first, which keeps its shape.
                if (!vecLayers[nRow] || FreeImage_GetBPP(vecLayers[nRow].get()) != FreeImage_GetBPP(pFinal))
                    vecLayers[nRow] = BitmapPtr(FreeImage_Clone(pFinal));
                else
                    for (int i = 0; i < hOut; ++i)
                        std::memcpy(FreeImage_GetScanLine(vecLayers[nRow].get(), i), FreeImage_GetScanLine(pFinal, i),
                                    FreeImage_GetLine(pFinal));
                if (!vecLayers[nRow])
                {
                    PrintError(FormatString("Not enough memory for the layer \"%s\"", strSuffix.toUtf8().constData()));
                    continue;
                }
                // The prefix keeps the rows' channels apart within one file: the suffix "Leaf"
                // gives "Leaf.B", "Leaf.G" and "Leaf.R", and an empty suffix gives plain "B", "G"
                // and "R".
                const std::string strPrefix = strSuffix.isEmpty() ? std::string() : strSuffix.toStdString() + ".";
                const bool bLinear = strRgbMode.find("Normal.") != std::string::npos;
                // Bytes from one pixel to the next: four halves make 8, three make 6. Channel c
                // starts 2 * c bytes in, so the names must stay in the blue, green, red, alpha
                // order in which the pixels were read.
                const size_t nStride = bRowAlpha ? 8 : 6;
                char* pBase = reinterpret_cast<char*>(FreeImage_GetBits(vecLayers[nRow].get()));
                // The step between rows is the pitch, which includes padding, and not the width
                // times the stride.
                const size_t nPitch = FreeImage_GetPitch(vecLayers[nRow].get());
                const char* aszChannels[4] = {"B", "G", "R", "A"};
                for (int c = 0; c < (bRowAlpha ? 4 : 3); ++c)
                {
                    header.channels().insert(strPrefix + aszChannels[c], Imf::Channel(Imf::HALF, 1, 1, c < 3 && bLinear));
                    // The slice only points into the layer's memory. The layer must therefore stay
                    // allocated and unchanged until writePixels below has run.
                    frameBuffer.insert(strPrefix + aszChannels[c],
                                       Imf::Slice(Imf::HALF, pBase + 2 * c, nStride, nPitch));
                }
                continue;
            }
            // A frame of -1 leaves the number out of a single picture's name.
            const QString strName = ImageFileName(strFile, strSuffix, bSequence ? int(uiFrame) : -1, nDigits);
            const QByteArray utf8 = strName.toUtf8();
            const FREE_IMAGE_FORMAT eFormat = FreeImage_GetFIFFromFilename(utf8.constData());
            // A failed write is reported and the loop goes on with the next row.
            if (eFormat == FIF_UNKNOWN || !FreeImage_Save(eFormat, pFinal, utf8.constData(), 0))
                PrintError(FormatString("Could not write the image \"%s\"%s", utf8.constData(),
                                        eFormat == FIF_UNKNOWN ? ": the file type is not known" : ""));
        }
        // No file is made when every layer failed to allocate, since the header then has no
        // channels.
        if (bExr && pOutput == nullptr && header.channels().begin() != header.channels().end())
        {
            const QString strName = ImageFileName(strFile, QString(), bSequence ? int(uiFrame) : -1, nDigits);
            // OpenEXR reports failures by throwing. Catching here keeps one bad file from ending
            // the sequence and from skipping the end steps.
            try
            {
                Imf::OutputFile file(strName.toUtf8().constData(), header, Imf::globalThreadCount());
                file.setFrameBuffer(frameBuffer);
                file.writePixels(hOut);
            }
            catch (const std::exception& error)
            {
                PrintError(FormatString("Could not write the image \"%s\": %s", strName.toUtf8().constData(),
                                        error.what()));
            }
        }
    }

    // The end steps, also after a failure or a stop.
    vecLayers.clear();
    pColor.reset();
    pAlpha.reset();
    pStreak.reset();
    pTarget.reset();
    pResolve.reset();
    ShaderBlockFloat(c_nLinearOutputFloat) = 0.0f;
    ShaderBlockFloat(c_nClipGroundFloat) = 0.0f;
    model.m_bRenderingSequence = false;
    model.m_bWindTimeFixed = false;
    // This goes back to the value saved at the start, because it may already have been on.
    model.m_bSynchronous = bWasSynchronous;
    SetTurntable(0.0f);
    // The state is compared again instead of relying on whether the toggle above ran, so a render
    // that did not touch the switch leaves it alone.
    if (model.m_pFan != nullptr && model.m_pFan->m_pEnabled != nullptr && WindCountsOn(window) != bWindAtStart)
        CFan::ToggleWind(model.m_pFan->m_pEnabled);
    // This is set only if gusting was on and was switched off here, which also implies that
    // pGusting is not null.
    if (bGustingWasOn)
        pGusting->SetInt(1);
    if (g_pSysApp != nullptr)
    {
        g_pSysApp->EndProgress();
        g_pSysApp->ActivateTreeWindow(m_pWindow);
    }
    // The scene camera holds for one render; the next one uses the dialog's size fields unless a
    // camera is set again.
    m_pSceneCamera = nullptr;
    return bReady;
}
