// The mesh converter's dots in the view: an icon 40 pixels across whatever the distance, pink or yellow while
// selected, the icon by the dot's kind; a dot its converter hid at the last normal draw is not drawn for picking,
// and a picked one is drawn in front of everything; nothing in the final picture.
#include <GL/glew.h>
#include <GL/glu.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "forces/TopoHelper.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "oxacommon/Oxa3dCamera.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
class CTopoDrawingSysApp : public CRecordingSysApp
{
    public:
        bool IsBeautyRender() override { return m_bBeautyRender; }
        std::string GetApplicationDir() override { return QCoreApplication::applicationDirPath().toStdString(); }
        bool m_bBeautyRender = false;
};

constexpr int c_nFrame = 200;

class TopoHelperDrawing : public CGlSizedFramebufferFixture
{
    protected:
        TopoHelperDrawing() : CGlSizedFramebufferFixture(c_nFrame, c_nFrame, true) {}
        ~TopoHelperDrawing() override
        {
            m_vecHelpers.clear();
            if (m_pOwner != nullptr)
                CNode::DeleteNodeTree(m_pOwner, true, false);
        }
        CTopoHelper& Helper(CConversionToolsNode* pOwner, int nKind, const OxaVec3& vecColor)
        {
            m_vecHelpers.push_back(std::make_unique<CTopoHelper>(pOwner, nKind, vecColor));
            return *m_vecHelpers.back();
        }
        // The camera on the -Y axis at the distance, looking at the origin with Z up, over a grey background; the
        // dot drawn in the pass, and the frame read back.
        std::vector<unsigned char> Draw(CTopoHelper& helper, float fDistance, const char* szStep, int nPass = 0)
        {
            glViewport(0, 0, c_nFrame, c_nFrame);
            if (glBindBuffer != nullptr)
                glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(45.0, 1.0, 0.1, 1000.0);
            glGetDoublev(GL_PROJECTION_MATRIX, m_sView.m_adProjection);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            gluLookAt(0.0, -fDistance, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
            glGetDoublev(GL_MODELVIEW_MATRIX, m_sView.m_adModelView);
            m_sView.m_nViewportWidth = c_nFrame;
            m_sView.m_nViewportHeight = c_nFrame;
            m_sView.m_vecCameraRight = OxaVec3(1.0f, 0.0f, 0.0f);
            m_sView.m_vecCameraUp = OxaVec3(0.0f, 0.0f, 1.0f);
            helper.Draw(0, nPass, &m_sView, false);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szStep;
            EXPECT_FALSE(glIsEnabled(GL_BLEND)) << szStep;
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << szStep;
            EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << szStep;
            SaveFrame(szStep);
            std::vector<unsigned char> vecPixels(static_cast<size_t>(c_nFrame) * c_nFrame * 4);
            glReadPixels(0, 0, c_nFrame, c_nFrame, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            glReadPixels(c_nFrame / 2, c_nFrame / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &m_fCentreDepth);
            return vecPixels;
        }
        static const unsigned char* Pixel(const std::vector<unsigned char>& vecPixels, int x, int y)
        {
            return &vecPixels[(static_cast<size_t>(y) * c_nFrame + static_cast<size_t>(x)) * 4];
        }
        static bool IsLit(const unsigned char* p)
        {
            return std::abs(p[0] - 128) > 24 || std::abs(p[1] - 128) > 24 || std::abs(p[2] - 128) > 24;
        }
        // The lit run through the row (bRow) or column at the centre, from the first to the last lit pixel.
        static int LitRun(const std::vector<unsigned char>& vecPixels, bool bRow)
        {
            int nFirst = INT_MAX;
            int nLast = -1;
            for (int i = 0; i < c_nFrame; ++i)
                if (IsLit(bRow ? Pixel(vecPixels, i, c_nFrame / 2) : Pixel(vecPixels, c_nFrame / 2, i)))
                {
                    nFirst = std::min(nFirst, i);
                    nLast = i;
                }
            return nLast < 0 ? 0 : nLast - nFirst + 1;
        }
        // The brightest pixel of the ring, right of the centre on the centre row.
        static std::vector<int> RingColour(const std::vector<unsigned char>& vecPixels)
        {
            const unsigned char* pBest = Pixel(vecPixels, c_nFrame / 2, c_nFrame / 2);
            int nBest = -1;
            for (int x = c_nFrame / 2 + 12; x < c_nFrame / 2 + 20; ++x)
            {
                const unsigned char* p = Pixel(vecPixels, x, c_nFrame / 2);
                if (p[0] + p[1] + p[2] > nBest)
                {
                    nBest = p[0] + p[1] + p[2];
                    pBest = p;
                }
            }
            return {pBest[0], pBest[1], pBest[2]};
        }

        CTopoDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        SViewportCamera m_sView;
        CConversionToolsNode* m_pOwner = nullptr;
        std::vector<std::unique_ptr<CTopoHelper>> m_vecHelpers;
        float m_fCentreDepth = 1.0f;
};
} // namespace

TEST_F(TopoHelperDrawing, TheIconKeepsItsSizeAndShowsKindAndSelection)
{
    CTopoHelper& top = Helper(nullptr, CConversionToolsNode::eHelperTop, OxaVec3(1.0f, 0.6f, 0.8f));
    for (const float fDistance : {8.0f, 60.0f})
    {
        const std::vector<unsigned char> vecPixels = Draw(top, fDistance, fDistance < 20.0f ? "-near" : "-far");
        EXPECT_NEAR(LitRun(vecPixels, true), 40, 1) << fDistance;
        EXPECT_NEAR(LitRun(vecPixels, false), 40, 1) << fDistance;
    }
    std::vector<int> vecRing = RingColour(Draw(top, 10.0f, "-pink"));
    EXPECT_GT(vecRing[0], 220);
    EXPECT_NEAR(vecRing[1], 153, 30);
    EXPECT_NEAR(vecRing[2], 204, 30);
    top.SetSelected(true);
    vecRing = RingColour(Draw(top, 10.0f, "-selected"));
    EXPECT_GT(vecRing[0], 220);
    EXPECT_GT(vecRing[1], 220);
    EXPECT_LT(vecRing[2], 40);

    // Any point beyond the three draws the control point's icon, the same as the custom point's.
    const OxaVec3 vecWhite(1.0f, 1.0f, 1.0f);
    const std::vector<unsigned char> vecTop = Draw(Helper(nullptr, 0, vecWhite), 10.0f, "-kind0");
    const std::vector<unsigned char> vecCustom = Draw(Helper(nullptr, 2, vecWhite), 10.0f, "-kind2");
    const std::vector<unsigned char> vecFourth = Draw(Helper(nullptr, 3, vecWhite), 10.0f, "-kind3");
    EXPECT_EQ(vecFourth, vecCustom);
    EXPECT_NE(vecFourth, vecTop);
    EXPECT_GT(LitRun(vecFourth, true), 30);

    // Nothing in the final picture.
    m_sysApp.m_bBeautyRender = true;
    EXPECT_EQ(LitRun(Draw(top, 10.0f, "-beauty"), true), 0);
}

TEST_F(TopoHelperDrawing, PickingDrawsWhatTheLastNormalDrawShowedInFrontOfEverything)
{
    // The custom point shows only while the converter blends from it.
    m_pOwner = new CConversionToolsNode();
    CTopoHelper& custom = Helper(m_pOwner, CConversionToolsNode::eHelperCustomPoint, OxaVec3(0.0f, 1.0f, 0.0f));
    m_pOwner->m_eBlendSource = CConversionToolsNode::eBlendFromBelow;
    EXPECT_EQ(LitRun(Draw(custom, 10.0f, "-hidden"), true), 0);
    // Shown now, but the pick goes by the last normal draw.
    m_pOwner->m_eBlendSource = CConversionToolsNode::eBlendCustomPoint;
    m_sView.m_bPicking = true;
    EXPECT_EQ(LitRun(Draw(custom, 10.0f, "-pick-hidden"), true), 0);
    EXPECT_EQ(m_fCentreDepth, 1.0f);
    m_sView.m_bPicking = false;
    EXPECT_GT(LitRun(Draw(custom, 10.0f, "-shown"), true), 30);
    EXPECT_GT(m_fCentreDepth, 0.0f);
    m_sView.m_bPicking = true;
    EXPECT_GT(LitRun(Draw(custom, 10.0f, "-pick-shown"), true), 30);
    EXPECT_EQ(m_fCentreDepth, 0.0f);

    // The second pass shows the dot at half strength.
    m_sView.m_bPicking = false;
    const std::vector<unsigned char> vecFaint = Draw(custom, 10.0f, "-second-pass", 1);
    // Beside the centre point, which is drawn over the icon.
    const unsigned char* pCentre = Pixel(vecFaint, c_nFrame / 2 + 6, c_nFrame / 2);
    EXPECT_NEAR(pCentre[1], 191, 20);
    EXPECT_NEAR(pCentre[0], 64, 20);
}
