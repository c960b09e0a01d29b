// Whole frames of the 3D view with a computed sample tree, 256 x 256, each kept with SaveTestArtifact: the tree
// where its box projects, the ground disc under it, and the yellow outline of a selected generator.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "SampleTreeKit.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGrid.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "widgets/DisplaySystemWidget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace
{
constexpr int c_nPictureSize = 256;
// The view's background (0.2, 0.3, 0.4) as bytes.
const std::array<int, 3> c_anBackground = {51, 76, 102};


struct SPixelBox
{
        int m_nLeft = c_nPictureSize;
        int m_nBottom = c_nPictureSize;
        int m_nRight = -1;
        int m_nTop = -1;
};

class DisplaySystemPicturesGl : public CGlSizedFramebufferFixture
{
    protected:
        DisplaySystemPicturesGl() : CGlSizedFramebufferFixture(c_nPictureSize, c_nPictureSize) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            m_pKit.emplace(SSampleTreeRecipe::Small(), m_owner.GetModel());
            m_pKit->SpreadForViewing();
            ASSERT_TRUE(m_pKit->GetErrors().empty());
            m_owner.GetModel().InitGraphics(); // as the tree window does once its context exists
            m_pKit->ComputeSynchronously();
            ASSERT_NE(m_owner.GetModel().m_aMeshPrograms[2].m_uiProgram, 0u);
            m_box = m_pKit->GetBox();
            ASSERT_TRUE(m_box.IsValid());

            CDisplaySystemWidget::ms_nDrawableWidth = c_nPictureSize;
            CDisplaySystemWidget::ms_nDrawableHeight = c_nPictureSize;
            m_view.Resize(c_nPictureSize, c_nPictureSize);
            m_view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
            m_view.m_eShowLabels = 2; // no viewport label over the picture
            for (OxaGrid* pGrid : m_view.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = false;
            m_pProjection = InstallRecordingProjection(m_view, m_view.m_nSingleViewport);
            // The pictures tell the scene from the clear colour: no background is drawn over it.
            m_pProjection->m_bShowBackground = false;
            m_view.AddObject(&m_owner.GetModel());
            m_view.m_boxGround = m_box; // as the tree window sets it each frame
            WriteLighting();
            m_sysApp.Clear();
        }
        void TearDown() override
        {
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
            m_view.ReleaseGraphics();
            m_pKit.reset();
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CGlSizedFramebufferFixture::TearDown();
        }
        // The constants the tree window fills from the scene light: a light from the upper front, a bright
        // sky, a middle horizon, a dark ground.
        static void WriteLighting()
        {
            const float afValues[] = {0.3f, 0.6f, -0.75f, 0.0f, 0.6f, 0.7f, 0.9f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f,
                                      0.2f, 0.2f, 0.15f, 0.0f, 1.0f, 1.0f, 1.0f, 0.95f, 1.0f};
            for (int i = 0; i < static_cast<int>(std::size(afValues)); ++i)
                ShaderBlockFloat(106 + i) = afValues[i];
        }
        OxaVec3 Center() const { return (m_box.m_vecMin + m_box.m_vecMax) * 0.5f; }
        // The box's side from the front (looking along +y, z up): x across, z up.
        float FrontSize() const
        {
            return 1.1f * std::max(m_box.m_vecMax.x - m_box.m_vecMin.x, m_box.m_vecMax.z - m_box.m_vecMin.z);
        }
        float Distance() const { return 4.0f * (m_box.m_vecMax - m_box.m_vecMin).Length() + 1.0f; }
        void LookFromTheFront()
        {
            m_pProjection->SetOrthographicView(Center(), OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), FrontSize(), Distance());
        }
        // The disc's radius: three times the box's largest extent.
        float GroundRadius() const { return C3dDisplaySystem::ComputeGroundDisc(m_box).m_fRadius; }
        void LookFromAbove()
        {
            m_pProjection->SetOrthographicView(Center(), OxaVec3(0, 0, -1), OxaVec3(0, 1, 0), 2.4f * GroundRadius(),
                                               Distance() + GroundRadius());
        }
        void DrawFrame(const char* szSuffix)
        {
            m_view.Draw();
            SaveFrame(szSuffix);
        }
        static bool IsBackground(const std::array<unsigned char, 4>& aucPixel)
        {
            for (int i = 0; i < 3; ++i)
                if (std::abs(int(aucPixel[i]) - c_anBackground[i]) > 1)
                    return false;
            return true;
        }
        static bool IsYellow(const std::array<unsigned char, 4>& aucPixel)
        {
            return aucPixel[0] > 200 && aucPixel[1] > 200 && aucPixel[2] < 80;
        }
        static std::vector<std::array<unsigned char, 4>> ReadFrame()
        {
            std::vector<std::array<unsigned char, 4>> vecPixels(size_t(c_nPictureSize) * c_nPictureSize);
            glReadPixels(0, 0, c_nPictureSize, c_nPictureSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            return vecPixels;
        }
        static SPixelBox NonBackgroundBox()
        {
            SPixelBox box;
            const auto vecPixels = ReadFrame();
            for (int y = 0; y < c_nPictureSize; ++y)
                for (int x = 0; x < c_nPictureSize; ++x)
                    if (!IsBackground(vecPixels[size_t(y) * c_nPictureSize + x]))
                    {
                        box.m_nLeft = std::min(box.m_nLeft, x);
                        box.m_nRight = std::max(box.m_nRight, x);
                        box.m_nBottom = std::min(box.m_nBottom, y);
                        box.m_nTop = std::max(box.m_nTop, y);
                    }
            return box;
        }
        static int CountYellow()
        {
            const auto vecPixels = ReadFrame();
            return static_cast<int>(std::count_if(vecPixels.begin(), vecPixels.end(), &IsYellow));
        }

        CShadedViewSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        std::optional<CSampleTreeKit> m_pKit;
        CRecordingProjection* m_pProjection = nullptr;
        OxaBox m_box;
};
} // namespace

TEST_F(DisplaySystemPicturesGl, TheTreeFillsTheProjectionOfItsBox)
{
    LookFromTheFront();
    // The box's sides in pixels: the view's square is the box's larger side with a tenth more.
    const float fSize = FrontSize();
    const OxaVec3 vecCenter = Center();
    auto toPixel = [&](float fValue, float fCenter) { return (fValue - fCenter) / fSize * c_nPictureSize + 128.0f; };
    const float afExpected[4] = {toPixel(m_box.m_vecMin.x, vecCenter.x), toPixel(m_box.m_vecMin.z, vecCenter.z),
                                 toPixel(m_box.m_vecMax.x, vecCenter.x), toPixel(m_box.m_vecMax.z, vecCenter.z)};
    // Shaded, the tips thinner than a pixel fade out: the tree lies inside the box. In wireframe every vertex
    // shows: the tree reaches the box's sides.
    for (const bool bWireframe : {false, true})
    {
        SCOPED_TRACE(bWireframe ? "wireframe" : "shaded");
        m_view.m_bWireframe = bWireframe;
        DrawFrame(bWireframe ? ".Wireframe" : "");
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{255, 0}, std::pair{0, 255}, std::pair{255, 255}})
            EXPECT_TRUE(IsBackground(ReadPixel(x, y))) << x << ", " << y;
        const SPixelBox box = NonBackgroundBox();
        const float afDrawn[4] = {float(box.m_nLeft), float(box.m_nBottom), float(box.m_nRight + 1),
                                  float(box.m_nTop + 1)};
        for (int i = 0; i < 4; ++i)
        {
            const float fInside = i < 2 ? afDrawn[i] - afExpected[i] : afExpected[i] - afDrawn[i];
            EXPECT_GE(fInside, -2.0f) << "side " << i;
            if (bWireframe)
            {
                EXPECT_LE(fInside, 2.0f) << "side " << i;
            }
        }
        EXPECT_EQ(CountYellow(), 0);
    }
    m_view.m_bWireframe = false;

    // The lit mode: the trunk facing the view takes the light travelling away from the viewer, and only the
    // ambient when the light comes from behind; without either it is black.
    const int nRow = static_cast<int>(toPixel(5.0f, vecCenter.z));
    auto trunkRed = [&]() {
        m_view.Draw();
        const auto vecPixels = ReadFrame();
        std::vector<int> vecColumns;
        for (int x = 0; x < c_nPictureSize; ++x)
            if (!IsBackground(vecPixels[size_t(nRow) * c_nPictureSize + x]))
                vecColumns.push_back(x);
        EXPECT_FALSE(vecColumns.empty());
        return vecColumns.empty() ? -1 : int(vecPixels[size_t(nRow) * c_nPictureSize + vecColumns[vecColumns.size() / 2]][0]);
    };
    const int nLit = trunkRed();
    ShaderBlockFloat(107) = -0.6f; // from behind
    const int nAmbientOnly = trunkRed();
    ShaderBlockFloat(122) = 0.0f; // no ambient either
    const int nDark = trunkRed();
    EXPECT_GT(nLit, nAmbientOnly + 40);
    EXPECT_GT(nAmbientOnly, nDark + 40);
    EXPECT_LT(nDark, 10);
    EXPECT_TRUE(m_sysApp.GetPrints().empty()) << m_sysApp.GetPrintedText();
}

TEST_F(DisplaySystemPicturesGl, TheGroundDiscDarkensAroundTheTreeAndFadesToItsRim)
{
    LookFromAbove();
    DrawFrame("");
    // Half the disc's radius from the centre, and a tenth beyond its rim, on both sides.
    const float fPixelsPerUnit = c_nPictureSize / (2.4f * GroundRadius());
    const int nHalf = static_cast<int>(std::lround(0.5f * GroundRadius() * fPixelsPerUnit));
    const int nBeyond = static_cast<int>(std::lround(1.1f * GroundRadius() * fPixelsPerUnit));
    for (const int nSign : {-1, 1})
    {
        const std::array<unsigned char, 4> aucHalf = ReadPixel(128 + nSign * nHalf, 128);
        EXPECT_FALSE(IsBackground(aucHalf));
        for (int i = 0; i < 3; ++i)
            EXPECT_LT(int(aucHalf[i]), c_anBackground[i] - 5) << i;
        EXPECT_TRUE(IsBackground(ReadPixel(128 + nSign * nBeyond, 128)));
    }
    // Darker at the centre side than near the rim.
    EXPECT_LT(ReadPixel(128 + nHalf, 128)[2], ReadPixel(128 + (nHalf + nBeyond) / 2 + 10, 128)[2]);

    m_view.m_bShowGround = false; // "Viewport:Show ground" off
    DrawFrame(".NoGround");
    EXPECT_TRUE(IsBackground(ReadPixel(128 + nHalf, 128)));
    EXPECT_TRUE(IsBackground(ReadPixel(128 - nHalf, 128)));
}

TEST_F(DisplaySystemPicturesGl, ASelectedGeneratorIsOutlinedInYellow)
{
    LookFromTheFront();
    m_pKit->Branches()->SetSelected(true);
    DrawFrame(".Selected");
    EXPECT_GT(CountYellow(), 20);
    m_pKit->Branches()->SetSelected(false);
    m_owner.GetModel().m_bSelectionBuffersDirty = true;
    DrawFrame(".Unselected");
    EXPECT_EQ(CountYellow(), 0);
}
