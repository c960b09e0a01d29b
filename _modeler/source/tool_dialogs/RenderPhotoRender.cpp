// CRenderPhotoDialog::Render: the depth of the view measured once, then the view drawn once per aperture sample
// into a multisampled framebuffer, resolved and added up in a floating-point one, read back and finished with the
// focus mix. Every way out puts back the cursor, the busy flag and the per-sample constants.
#include <GL/glew.h>

#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/Sliders.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "tool_dialogs/MessageBox.h"
#include "tool_dialogs/ProgressDialogs.h"
#include "tool_dialogs/RenderPhotoDialog.h"
#include "tree_window/FrameConstants.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"
#include "wind/Fan.h"

#include <QApplication>
#include <QComboBox>
#include <QOpenGLFramebufferObject>
#include <cmath>
#include <memory>

namespace
{
float PhotoSampleWheelValue(const CThumbWheelNumber* pWheel)
{
    return static_cast<float>(pWheel->m_pNumber->value());
}

// Takes the values that differ from sample to sample. Called with zeros it puts them back to
// neutral, which Render does after each sample and the scope's destructor does on the way out.
void PhotoSetSampleConstants(float fFocus, const SApertureOffset& offset, float fOutput)
{
    ShaderBlockFloat(c_nPhotoFocusDistanceFloat) = fFocus;
    ShaderBlockFloat(c_nPhotoApertureXFloat) = offset.m_fX;
    ShaderBlockFloat(c_nPhotoApertureYFloat) = offset.m_fY;
    ShaderBlockFloat(c_nPhotoLinearOutputFloat) = fOutput;
    ShaderBlockFloat(c_nPhotoSecondOutputFloat) = fOutput;
}

// Cursor, busy flag and progress window on every way out; the two call-wide factors only when asked.
class CPhotoRenderScope
{
    public:
        // Holds a reference to the dialog's own flag, so Render refuses a second call that arrives
        // while processEvents is delivering events.
        explicit CPhotoRenderScope(bool& bBusy) : m_bBusy(bBusy)
        {
            m_bBusy = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        // The progress window goes before the cursor is restored, and the busy flag is cleared
        // last, so no new render can start while this one is still being taken down.
        ~CPhotoRenderScope()
        {
            PhotoSetSampleConstants(0.0f, {}, 0.0f);
            if (m_bClearFactors)
            {
                ShaderBlockFloat(c_nPhotoFocusRangeFloat) = 0.0f;
                ShaderBlockFloat(c_nPhotoMaxBlurFloat) = 0.0f;
            }
            m_pProgress.reset();
            QApplication::restoreOverrideCursor();
            m_bBusy = false;
        }
        bool m_bClearFactors = true;
        std::unique_ptr<CProgressDialog> m_pProgress;

    private:
        bool& m_bBusy;
};

// Adds the texture to the bound framebuffer. The 0 to 1 projection stretches the quad over the
// whole viewport, and with a texture of the same size the nearest filter gives one texel per
// pixel. Blending with GL_ONE, GL_ONE sums: a stored 3.0 and a texel of 0.5 leave 3.5. The white
// colour keeps the texel values as they are. The caller must have unbound any shader program and
// set the viewport.
void PhotoDrawUnitQuad(GLuint uiTexture)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// OpenGL calls go to whichever context is current, and handling events or drawing elsewhere can
// change that, so Render calls this again before each new block of OpenGL work.
void PhotoMakeCurrent()
{
    if (g_pSysApp != nullptr)
        g_pSysApp->MakeOpenGLCurrent();
}

float PhotoElapsedSeconds()
{
    return g_pSysApp != nullptr ? g_pSysApp->GetElapsedSeconds() : 0.0f;
}

// Rows are read without padding, nWidth pixels long. The row length stays set in the context, so
// the caller puts it back to 0 after its last read.
void PhotoSetPackState(int nWidth)
{
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, nWidth);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// True when the pixel data stays below 2 GB, counted in 64 bits because the product can exceed an
// int. For 16384 x 16384, one channel takes 1,073,741,824 bytes and passes, while three take
// 3,221,225,472 and fail. The sides are tested first, since a negative one would turn into a huge
// unsigned number.
bool PhotoFitsFloatImage(int nWidth, int nHeight, int nChannels)
{
    return nWidth >= 1 && nHeight >= 1 &&
           uint64_t(nWidth) * uint64_t(nHeight) * uint64_t(nChannels) * 4u < uint64_t(INT32_MAX);
}
} // namespace

// Returns true only when a new photo has been stored in m_pPhoto. On false the previous photo is
// still there, though the depth image, the clip distances and the wind switch may already have
// changed.
bool CRenderPhotoDialog::Render(int W, int H, bool bPreview)
{
    if (m_pWindow == nullptr || m_bBusy || W < 1 || H < 1)
        return false;
    SRenderPhotoDialogForm& f = *m_pForm;
    CTreeWindow& window = *m_pWindow;
    CTreeModel& model = window.GetTreeModel();

    // 1. The photo is the middle H rows of a taller render when the view keeps a fixed aspect.
    int Hr = H;
    if (!m_bCameraMode)
        Hr = PhotoRenderHeight(W, H, ViewSize(false), ViewSize(true));
    // The rows skipped below the photo. With H = 1080 and Hr = 1350, R is 135 and rows 135 to 1214
    // are read. In camera mode Hr equals H and R is 0.
    const int R = (Hr - H) / 2;

    // Created after the early return above, so a refused second call does not clear the busy flag
    // of the render in progress.
    CPhotoRenderScope scope(m_bBusy);

    // 3. The wind holds still for the photo and stays off afterwards.
    if (model.m_pFan != nullptr && model.m_pFan->m_pEnabled != nullptr && model.m_pFan->m_pEnabled->GetClampedBool())
        CFan::ToggleWind(model.m_pFan->m_pEnabled);

    // 4. The call-wide constants.
    const float d = static_cast<float>(f.m_pFocusDistance->value());
    const float fMaxBlur = PhotoSampleWheelValue(f.m_pFocusMaxBlur) * 0.1f;
    // A wheel at 0 gives 1 and one at 0.5 gives 6. FinishPhoto later reads this value back from
    // the block as its exponent.
    ShaderBlockFloat(c_nPhotoFocusRangeFloat) = PhotoSampleWheelValue(f.m_pFocusRange) * 10.0f + 1.0f;
    ShaderBlockFloat(c_nPhotoMaxBlurFloat) = fMaxBlur;
    // Falls as the sharpness rises: 0 gives 5, 0.25 gives 2.505 and 1 gives 0.01. The max keeps a
    // negative value away from the square root.
    ShaderBlockFloat(c_nPhotoLightJitterFloat) =
        5.0f - 4.99f * std::sqrt(std::max(PhotoSampleWheelValue(f.m_pShadowSharpness), 0.0f));

    // 5, 6. The aperture samples.
    const int N = PhotoGridHalfSize(W, Hr, fMaxBlur, bPreview);
    // The grid is sized for the full render height Hr, because the offsets apply to the whole
    // render and not just to the rows kept. The number of samples is also the divisor of the final
    // mean.
    const std::vector<SApertureOffset> vecSamples = PhotoApertureSamples(f.m_pApertureShape->currentIndex(), N, W, Hr);
    const int n = static_cast<int>(vecSamples.size());

    // 7. The progress window, shown only when the render takes a while.
    scope.m_pProgress = std::make_unique<CProgressDialog>(this, n, true);
    scope.m_pProgress->setWindowTitle("Rendering photo");
    CProgressDialog& progress = *scope.m_pProgress;
    float t = PhotoElapsedSeconds();
    QApplication::processEvents();

    // 8. The three framebuffers.
    PhotoMakeCurrent();
    std::unique_ptr<QOpenGLFramebufferObject> pSample, pResolve, pAccumulate;
    bool bReady = IsGlContextCurrent() && !m_bFailFramebuffers;
    if (bReady)
    {
        QOpenGLFramebufferObjectFormat format;
        format.setMipmap(false);
        format.setTextureTarget(GL_TEXTURE_2D);
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        format.setInternalTextureFormat(GL_RGBA16F);
        // The scene is drawn with 8 samples per pixel, which cannot be read or used as a plain
        // texture. The single-sample pResolve takes the resolved picture and also serves the depth
        // pass.
        format.setSamples(8);
        pSample = std::make_unique<QOpenGLFramebufferObject>(W, Hr, format);
        format.setSamples(0);
        pResolve = std::make_unique<QOpenGLFramebufferObject>(W, Hr, format);
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        // The sum of many samples grows well beyond one picture's values, so it is kept in 32-bit
        // floats. Only flat quads are drawn here, so no depth attachment is needed.
        format.setInternalTextureFormat(GL_RGBA32F);
        pAccumulate = std::make_unique<QOpenGLFramebufferObject>(W, Hr, format);
        bReady = pSample->isValid() && pResolve->isValid() && pAccumulate->isValid();
    }
    // 9. The depth image of this size (64-bit checked before asking for it).
    const bool bHadDepth = m_pDepth != nullptr;
    FIBITMAP* pDepth = nullptr;
    if (bReady && PhotoFitsFloatImage(W, H, 1))
    {
        if (m_pDepth != nullptr && int(FreeImage_GetWidth(m_pDepth)) == W && int(FreeImage_GetHeight(m_pDepth)) == H)
            pDepth = m_pDepth;
        else
            pDepth = FreeImage_AllocateT(FIT_FLOAT, W, H);
    }
    if (!bReady || pDepth == nullptr)
    {
        // 17. Nothing else changes.
        scope.m_pProgress.reset();
        CMessageBox::Error(this, "Initialization of rendering framebuffers failed.", 1, 1);
        return false;
    }
    // The old image is released only once its replacement exists, so a failed allocation leaves
    // the dialog with the depth it had.
    if (pDepth != m_pDepth)
    {
        if (m_pDepth != nullptr)
            FreeImage_Unload(m_pDepth);
        m_pDepth = pDepth;
    }

    const float afClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    auto fnDraw = [&](QOpenGLFramebufferObject& target) {
        window.RenderImage(W, Hr, true, true, std::string(), false, afClear, target.handle());
    };

    // 10. The depth pass.
    PhotoMakeCurrent();
    // Depth is drawn into the single-sample framebuffer because glReadPixels cannot read from a
    // multisampled one. The sample constants have not been set yet, so the view is measured
    // without an aperture offset.
    glBindFramebuffer(GL_FRAMEBUFFER, pResolve->handle());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fnDraw(*pResolve);
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, pResolve->handle());
    PhotoSetPackState(W);
    // Read row by row, as FreeImage decides where each scan line starts. Both sides count rows
    // from the bottom, so nothing is flipped.
    for (int i = 0; i < H; ++i)
        glReadPixels(0, R + i, W, 1, GL_DEPTH_COMPONENT, GL_FLOAT, FreeImage_GetScanLine(m_pDepth, i));
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // 11. Depth values become distances.
    float fNear = 0.1f, fFar = 100.0f;
    const C3dDisplaySystem& view = window.m_DisplaySystem;
    const SViewportCamera* pCamera =
        view.m_nCurrentViewport >= 0 && view.m_nCurrentViewport < C3dDisplaySystem::c_nPositions
            ? view.m_apCameras[view.m_nCurrentViewport]
            : nullptr;
    // Without a valid viewport or camera the conversion falls back to clip distances of 0.1 and
    // 100.
    if (pCamera != nullptr)
    {
        fNear = pCamera->m_fClipNear;
        fFar = pCamera->m_fClipFar;
    }
    m_fNear = fNear;
    m_fFar = fFar;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < H; ++y)
    {
        // A thread works on its own rows and converts them in place, so the loop needs no locking.
        float* pRow = reinterpret_cast<float*>(FreeImage_GetScanLine(m_pDepth, y));
        for (int x = 0; x < W; ++x)
            pRow[x] = PhotoDepthToDistance(pRow[x], fNear, fFar);
    }

    // 12. The first render of an opening only measures the depth for the first focus.
    if (!bHadDepth)
        return false;

    // 13, 14. The samples.
    PhotoMakeCurrent();
    // The samples are added to what is already there, so the sum has to start at zero.
    glBindFramebuffer(GL_FRAMEBUFFER, pAccumulate->handle());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (int k = 0; k < n; ++k)
    {
        const float fNow = PhotoElapsedSeconds();
        // A visible window is refreshed at most about once a second, and a hidden one appears
        // after 3 seconds. A render that finishes sooner never shows it.
        if (progress.isVisible() && fNow - t > 1.0f)
        {
            progress.SetValue(k);
            progress.SetText("Computing focus");
            QApplication::processEvents();
            t = fNow;
        }
        else if (!progress.isVisible() && fNow - t > 3.0f)
        {
            setFocus();
            QApplication::processEvents();
            progress.SetText("Computing focus");
            progress.SetValue(k);
            progress.show();
            progress.repaint();
            QApplication::processEvents();
            t = fNow;
        }
        // Cancels at a chosen sample through the same path as the user's own cancel.
        if (k == m_nCancelAtSample)
            progress.Cancel();
        if (progress.IsCancelled())
        {
            // The focus distance is already 0, which switches the per-sample effects off.
            scope.m_bClearFactors = false;
            return false;
        }

        PhotoMakeCurrent();
        PhotoSetSampleConstants(d, vecSamples[size_t(k)], 1.0f);
        fnDraw(*pSample);
        glFinish();
        // Back to neutral before the next round, where processEvents may let other views draw with
        // the same constant block.
        PhotoSetSampleConstants(0.0f, {}, 0.0f);
        g_nConstantBlockLocation = 0;
        // PhotoDrawUnitQuad uses the fixed pipeline, which works only while no program is bound.
        glUseProgram(0);

        // Resolves the 8 samples into one colour per pixel. Both framebuffers have the same size,
        // as a multisample resolve requires.
        QOpenGLFramebufferObject::blitFramebuffer(pResolve.get(), pSample.get(), GL_COLOR_BUFFER_BIT, GL_NEAREST);

        glBindFramebuffer(GL_FRAMEBUFFER, pAccumulate->handle());
        glViewport(0, 0, W, Hr);
        PhotoDrawUnitQuad(pResolve->texture());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // 15. Read back.
    progress.SetText("Saving image");
    progress.SetValue(n);
    QApplication::processEvents();
    FIBITMAP* pPhoto = PhotoFitsFloatImage(W, H, 3) ? FreeImage_AllocateT(FIT_RGBF, W, H) : nullptr;
    if (pPhoto == nullptr)
    {
        scope.m_pProgress.reset();
        CMessageBox::Error(this, "Initialization of rendering framebuffers failed.", 1, 1);
        return false;
    }
    PhotoMakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, pAccumulate->handle());
    PhotoSetPackState(W);
    for (int i = 0; i < H; ++i)
        glReadPixels(0, R + i, W, 1, GL_RGB, GL_FLOAT, FreeImage_GetScanLine(pPhoto, i));
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // 16. The focus mix and the mean.
    if (!FinishPhoto(pPhoto, m_pDepth, d, ShaderBlockFloat(c_nPhotoFocusRangeFloat), n))
    {
        FreeImage_Unload(pPhoto);
        scope.m_pProgress.reset();
        CMessageBox::Error(this, "Initialization of rendering framebuffers failed.", 1, 1);
        return false;
    }
    // The old photo is given up only after the new one is complete.
    if (m_pPhoto != nullptr)
        FreeImage_Unload(m_pPhoto);
    m_pPhoto = pPhoto;
    return true;
}
