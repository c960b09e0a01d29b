// The mesh helper's dots in the view: a sprite 60 pixels across whatever the distance, yellow while selected, white
// while the buddy is, else the helper's teal; the start dot's line to its buddy 7 pixels wide; nothing in the final
// picture.
#include <GL/glew.h>
#include <GL/glu.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "forces/GeoCapture.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <vector>

namespace
{
class CCaptureDrawingSysApp : public CRecordingSysApp
{
    public:
        bool IsBeautyRender() override { return m_bBeautyRender; }
        std::string GetApplicationDir() override { return QCoreApplication::applicationDirPath().toStdString(); }
        bool m_bBeautyRender = false;
};

constexpr int c_nCaptureFrameSize = 200;

class GeoCaptureDrawing : public CGlSizedFramebufferFixture
{
    protected:
        GeoCaptureDrawing() : CGlSizedFramebufferFixture(c_nCaptureFrameSize, c_nCaptureFrameSize, true)
        {
            m_pStart = CreateGeoCapture(&m_model);
            m_pEnd = CreateGeoCapture(&m_model);
            m_pEnd->m_eType = 1;
            m_pStart->SetSelected(false);
            m_pEnd->SetSelected(false);
        }
        // The camera on the -Y axis at the distance, looking at the origin with Z up, over a grey background; both
        // dots drawn in the first pass.
        std::vector<unsigned char> Draw(float fDistance, const char* szStep)
        {
            glViewport(0, 0, c_nCaptureFrameSize, c_nCaptureFrameSize);
            if (glBindBuffer != nullptr)
                glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(45.0, 1.0, 0.1, 1000.0);
            glGetDoublev(GL_PROJECTION_MATRIX, m_sView.m_adProjection);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            gluLookAt(0.0, -fDistance, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
            glGetDoublev(GL_MODELVIEW_MATRIX, m_sView.m_adModelView);
            m_sView.m_nViewportWidth = c_nCaptureFrameSize;
            m_sView.m_nViewportHeight = c_nCaptureFrameSize;
            m_sView.m_vecCameraRight = OxaVec3(1.0f, 0.0f, 0.0f);
            m_sView.m_vecCameraUp = OxaVec3(0.0f, 0.0f, 1.0f);
            for (CGeoCapture* pCapture : {m_pStart, m_pEnd})
                pCapture->Draw(0, 0, &m_sView, false);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szStep;
            EXPECT_FALSE(glIsEnabled(GL_BLEND)) << szStep;
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << szStep;
            SaveFrame(szStep);
            std::vector<unsigned char> vecPixels(static_cast<size_t>(c_nCaptureFrameSize) * c_nCaptureFrameSize * 4);
            glReadPixels(0, 0, c_nCaptureFrameSize, c_nCaptureFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            return vecPixels;
        }
        static const unsigned char* Pixel(const std::vector<unsigned char>& vecPixels, int x, int y)
        {
            return &vecPixels[(static_cast<size_t>(y) * c_nCaptureFrameSize + static_cast<size_t>(x)) * 4];
        }
        // Drawn over the grey background: the sprite's dark rim counts too.
        static bool IsLit(const unsigned char* p)
        {
            return std::abs(p[0] - 128) > 24 || std::abs(p[1] - 128) > 24 || std::abs(p[2] - 128) > 24;
        }
        // The lit run through the row, from the first to the last lit pixel.
        static int LitWidth(const std::vector<unsigned char>& vecPixels, int y)
        {
            int nFirst = INT_MAX;
            int nLast = -1;
            for (int x = 0; x < c_nCaptureFrameSize; ++x)
                if (IsLit(Pixel(vecPixels, x, y)))
                {
                    nFirst = std::min(nFirst, x);
                    nLast = x;
                }
            return nLast < 0 ? 0 : nLast - nFirst + 1;
        }
        static int LitHeight(const std::vector<unsigned char>& vecPixels, int x)
        {
            int nFirst = INT_MAX;
            int nLast = -1;
            for (int y = 0; y < c_nCaptureFrameSize; ++y)
                if (IsLit(Pixel(vecPixels, x, y)))
                {
                    nFirst = std::min(nFirst, y);
                    nLast = y;
                }
            return nLast < 0 ? 0 : nLast - nFirst + 1;
        }

        CCaptureDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SViewportCamera m_sView;
        CGeoCapture* m_pStart = nullptr;
        CGeoCapture* m_pEnd = nullptr;
};
} // namespace

TEST_F(GeoCaptureDrawing, TheSpriteKeepsItsScreenSizeAndShowsTheSelection)
{
    // One dot alone at the centre (its buddy far off screen, not linked): 60 pixels across at two distances.
    m_pEnd->SetTranslation(OxaVec3(0.0f, 0.0f, 1.0e4f));
    for (const float fDistance : {10.0f, 40.0f})
    {
        const std::vector<unsigned char> vecPixels = Draw(fDistance, fDistance < 20.0f ? "-near" : "-far");
        EXPECT_NEAR(LitWidth(vecPixels, c_nCaptureFrameSize / 2), 60, 1) << fDistance;
        EXPECT_NEAR(LitHeight(vecPixels, c_nCaptureFrameSize / 2), 60, 1) << fDistance;
    }
    // The plate's colour, away from the letter: teal, yellow selected, white while the buddy is selected.
    const auto Plate = [&](const char* szStep) {
        const std::vector<unsigned char> vecPixels = Draw(10.0f, szStep);
        const unsigned char* p = Pixel(vecPixels, c_nCaptureFrameSize / 2 + 20, c_nCaptureFrameSize / 2);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    std::vector<int> vecColor = Plate("-teal");
    EXPECT_LT(vecColor[0], 80);
    EXPECT_GT(vecColor[1], 150);
    EXPECT_GT(vecColor[2], 140);
    m_pStart->SetSelected(true);
    vecColor = Plate("-selected");
    EXPECT_GT(vecColor[0], 180);
    EXPECT_GT(vecColor[1], 180);
    EXPECT_LT(vecColor[2], 60);
    m_pStart->SetSelected(false);
    m_pStart->m_pBuddy = m_pEnd;
    m_pEnd->m_pBuddy = m_pStart;
    m_pEnd->SetSelected(true);
    vecColor = Plate("-buddy-selected");
    EXPECT_GT(vecColor[0], 180);
    EXPECT_GT(vecColor[1], 180);
    EXPECT_GT(vecColor[2], 180);

    // Nothing in the final picture.
    m_sysApp.m_bBeautyRender = true;
    const std::vector<unsigned char> vecBeauty = Draw(10.0f, "-beauty");
    EXPECT_EQ(LitWidth(vecBeauty, c_nCaptureFrameSize / 2), 0);
}

TEST_F(GeoCaptureDrawing, TheStartDotDrawsItsLineToTheBuddy)
{
    m_pStart->m_pBuddy = m_pEnd;
    m_pEnd->m_pBuddy = m_pStart;
    m_pStart->SetTranslation(OxaVec3(0.0f, 0.0f, -3.0f));
    m_pEnd->SetTranslation(OxaVec3(0.0f, 0.0f, 3.0f));
    m_pStart->SetSelected(true);
    const std::vector<unsigned char> vecPixels = Draw(10.0f, "-line");
    // Half-way between the dots only the line is lit: 7 pixels wide, in yellow.
    const int nWidth = LitWidth(vecPixels, c_nCaptureFrameSize / 2);
    EXPECT_GE(nWidth, 6);
    EXPECT_LE(nWidth, 9);
    const unsigned char* p = Pixel(vecPixels, c_nCaptureFrameSize / 2, c_nCaptureFrameSize / 2);
    EXPECT_GT(p[0], 180);
    EXPECT_LT(p[2], 80);
}
