// The colour map's adjustments in the 3D view, 256 x 256 frames kept with SaveTestArtifact: a tree of leaf cards
// whose leaf material's Color map is a flat picture. Brightness and Invert on the map must draw the leaves as the
// picture the adjustment makes would draw them unadjusted, and adjustments that change no texel (the defaults,
// the conversion to linear colour that only baked textures apply) must leave every pixel as it was.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "model/TreeModel.h"
#include "oxacommon/ListEntryProperties.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "widgets/DisplaySystemWidget.h"

#include <QColor>
#include <QImage>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr int c_nPictureSize = 256;

using SFrame = std::vector<std::array<unsigned char, 4>>;

class CLeafMapViewSysApp : public CShadedViewSysApp
{
    public:
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override
        {
            return pOwner != nullptr ? MakeListEntryProperty(nType, *pOwner, strName, bSaved) : nullptr;
        }
};

class LeafMapAdjustmentsGl : public CGlSizedFramebufferFixture
{
    protected:
        LeafMapAdjustmentsGl() : CGlSizedFramebufferFixture(c_nPictureSize, c_nPictureSize) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            ASSERT_TRUE(m_dir.isValid());
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            m_pKit.emplace(SSampleTreeRecipe{"leaf-cards", 20, 0, 10}, m_owner.GetModel());
            m_pKit->SpreadForViewing();
            const int32_t nLeaf = m_pKit->UseLeafMaterial(m_pKit->Leaves(), "Leaf", -1);
            ASSERT_TRUE(m_pKit->GetErrors().empty()) << m_pKit->GetErrors().front();
            for (CAssets::SMaterial& sMaterial : m_owner.GetModel().GetAssets().m_asMaterials)
                if (sMaterial.ID == nLeaf)
                    m_pLeaf = &sMaterial;
            ASSERT_NE(m_pLeaf, nullptr);
            m_pLeaf->TwoSided = true;
            SMaterialMap& sColor = m_pLeaf->Maps[eChannelColor];
            sColor.ColorX = sColor.ColorY = sColor.ColorZ = 1.0f;
            m_owner.GetModel().InitGraphics();
            m_pKit->ComputeSynchronously();
            const OxaBox box = m_pKit->GetBox();
            ASSERT_TRUE(box.IsValid());

            CDisplaySystemWidget::ms_nDrawableWidth = c_nPictureSize;
            CDisplaySystemWidget::ms_nDrawableHeight = c_nPictureSize;
            m_view.Resize(c_nPictureSize, c_nPictureSize);
            m_view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
            m_view.m_eShowLabels = 2;
            for (OxaGrid* pGrid : m_view.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = false;
            CRecordingProjection* pProjection = InstallRecordingProjection(m_view, m_view.m_nSingleViewport);
            m_view.AddObject(&m_owner.GetModel());
            m_view.m_boxGround = box;
            const OxaVec3 vecCenter = (box.m_vecMin + box.m_vecMax) * 0.5f;
            const float fSize = 1.1f * std::max(box.m_vecMax.x - box.m_vecMin.x, box.m_vecMax.z - box.m_vecMin.z);
            pProjection->SetOrthographicView(vecCenter, OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), fSize,
                                             4.0f * (box.m_vecMax - box.m_vecMin).Length() + 1.0f);
            // A light from the viewer and a sky, horizon and ground ambient, so that the cards show their colours.
            const float afLight[] = {0.0f, 1.0f, 0.0f, 0.0f,  0.6f, 0.7f, 0.9f, 0.0f, 0.5f,  0.5f, 0.5f,
                                     0.0f, 0.2f, 0.2f, 0.15f, 0.0f, 0.6f, 1.0f, 1.0f, 0.95f, 1.0f};
            for (int i = 0; i < static_cast<int>(std::size(afLight)); ++i)
                ShaderBlockFloat(106 + i) = afLight[i];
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
        // The leaf material's Color map becomes a flat picture of this colour (loaded at the next draw).
        void UseFlatColorMap(QColor color)
        {
            const QString strFile = m_dir.filePath(QString("flat_%1.png").arg(color.name().mid(1)));
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(color);
            ASSERT_TRUE(image.save(strFile));
            SMaterialMap& sColor = m_pLeaf->Maps[eChannelColor];
            sColor.TexEnabled = true;
            sColor.TexFilename = strFile.toStdString();
            sColor.LoadAtOnce = true;
            sColor.TextureDirty = true;
        }
        SFrame Draw(const char* szSuffix)
        {
            m_pFbo->bind();
            m_view.Draw();
            // A texture load leaves the default framebuffer bound: draw again on the loaded texture.
            m_pFbo->bind();
            m_view.Draw();
            SaveFrame(szSuffix);
            SFrame vecPixels(size_t(c_nPictureSize) * c_nPictureSize);
            glReadPixels(0, 0, c_nPictureSize, c_nPictureSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            EXPECT_FALSE(m_pLeaf->Maps[eChannelColor].LoadFailed) << szSuffix;
            return vecPixels;
        }
        // The largest channel difference between two frames and the number of pixels that differ by more than 8.
        static std::pair<int, int> Compare(const SFrame& a, const SFrame& b)
        {
            int nLargest = 0;
            int nDiffering = 0;
            for (size_t i = 0; i < a.size(); ++i)
            {
                int nPixel = 0;
                for (int c = 0; c < 3; ++c)
                    nPixel = std::max(nPixel, std::abs(int(a[i][c]) - int(b[i][c])));
                nLargest = std::max(nLargest, nPixel);
                nDiffering += nPixel > 8 ? 1 : 0;
            }
            return {nLargest, nDiffering};
        }

        QTemporaryDir m_dir;
        CLeafMapViewSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        std::optional<CSampleTreeKit> m_pKit;
        CAssets::SMaterial* m_pLeaf = nullptr;
};
} // namespace

TEST_F(LeafMapAdjustmentsGl, BrightnessAndInvertDrawTheLeavesAsTheAdjustedPicture)
{
    // Inverted, (60, 150, 90) is (195, 105, 165); 0.2 brighter it is (111, 201, 141).
    UseFlatColorMap(QColor(195, 105, 165));
    const SFrame inverted = Draw(".InvertedPicture");
    UseFlatColorMap(QColor(111, 201, 141));
    const SFrame brighter = Draw(".BrighterPicture");
    UseFlatColorMap(QColor(60, 150, 90));
    const SFrame plain = Draw(".Plain");
    // The leaves cover enough of the frame for the comparisons to mean something.
    ASSERT_GT(Compare(plain, inverted).second, 500);
    ASSERT_GT(Compare(plain, brighter).second, 500);

    SMaterialMap& sColor = m_pLeaf->Maps[eChannelColor];
    struct SCase
    {
            const char* m_szName;
            float m_fBrightness;
            bool m_bInvert;
            const SFrame& m_expected;
    };
    const SCase aCases[] = {{".Brightness", 0.2f, false, brighter}, {".Invert", 0.0f, true, inverted}};
    for (const SCase& sCase : aCases)
    {
        sColor.TexBrightness = sCase.m_fBrightness;
        sColor.TexInvert = sCase.m_bInvert;
        const auto [nLargest, nDiffering] = Compare(Draw(sCase.m_szName), sCase.m_expected);
        EXPECT_LE(nLargest, 3) << sCase.m_szName << ": " << nDiffering << " pixels differ by more than 8";
    }

    // Back to no adjustment, and the conversion to linear colour alone: every pixel as before.
    sColor.TexBrightness = 0.0f;
    sColor.TexInvert = false;
    EXPECT_EQ(Compare(Draw(".Reset"), plain).first, 0);
    sColor.TexToLinear = true;
    EXPECT_EQ(Compare(Draw(".ToLinear"), plain).first, 0);
    // A disabled map draws without its picture and without its adjustments.
    sColor.TexBrightness = 0.5f;
    sColor.TexEnabled = false;
    sColor.TextureDirty = true;
    const SFrame disabled = Draw(".Disabled");
    sColor.TexBrightness = 0.0f;
    EXPECT_EQ(Compare(Draw(".DisabledNoBrightness"), disabled).first, 0);
    EXPECT_TRUE(m_sysApp.GetPrints().empty()) << m_sysApp.GetPrintedText();
}
