// The back faces of two-sided leaves in the 3D view, 256 x 256 frames kept with SaveTestArtifact: a tree of leaf
// cards drawn once with a one-sided leaf material (only the cards' fronts show) and once two-sided; the pixels
// only the second frame covers are the cards' backs. Under a light from the viewer a back is lit as its own side
// (its normal turned towards the viewer): its pixels are within a stated ratio of the fronts'. With the scene
// light's "Rendering:Flip backside normals" off the backs take the fronts' normals, turned away from the light,
// and stay dark.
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
#include "render/Light.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "widgets/DisplaySystemWidget.h"

#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace
{
constexpr int c_nLeafPictureSize = 256;
// The back faces' mean brightness at least this share of the fronts' under the default light.
constexpr double c_fLitBackRatio = 0.7;

using SLeafFrame = std::vector<std::array<unsigned char, 4>>;

bool IsLeafPixel(const std::array<unsigned char, 4>& c)
{
    return int(c[1]) > int(c[0]) + 12 && int(c[1]) > int(c[2]) + 12;
}

double LeafPixelBrightness(const std::array<unsigned char, 4>& c)
{
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

// The shaded view's host that also makes the children of a new "Leaves:Type" row, as the application does.
class CLeafViewSysApp : public CShadedViewSysApp
{
    public:
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override
        {
            return pOwner != nullptr ? MakeListEntryProperty(nType, *pOwner, strName, bSaved) : nullptr;
        }
};

class LeafBackFaceGl : public CGlSizedFramebufferFixture
{
    protected:
        LeafBackFaceGl() : CGlSizedFramebufferFixture(c_nLeafPictureSize, c_nLeafPictureSize) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            // Twenty branches of ten leaf meshes each (the built-in card) on the trunk.
            m_pKit.emplace(SSampleTreeRecipe{"leaf-cards", 20, 0, 10}, m_owner.GetModel());
            m_pKit->SpreadForViewing();
            const int32_t nLeaf = m_pKit->UseLeafMaterial(m_pKit->Leaves(), "Leaf", -1);
            ASSERT_TRUE(m_pKit->GetErrors().empty()) << m_pKit->GetErrors().front();
            for (CAssets::SMaterial& sMaterial : m_owner.GetModel().GetAssets().m_asMaterials)
                if (sMaterial.ID == nLeaf)
                    m_pLeaf = &sMaterial;
            ASSERT_NE(m_pLeaf, nullptr);
            // Green cards, so that their pixels stand out from the bark and the background.
            SMaterialMap& sColor = m_pLeaf->Maps[eChannelColor];
            sColor.ColorX = 0.3f;
            sColor.ColorY = 0.8f;
            sColor.ColorZ = 0.2f;
            m_owner.GetModel().InitGraphics();
            m_pKit->ComputeSynchronously();
            m_box = m_pKit->GetBox();
            ASSERT_TRUE(m_box.IsValid());

            CDisplaySystemWidget::ms_nDrawableWidth = c_nLeafPictureSize;
            CDisplaySystemWidget::ms_nDrawableHeight = c_nLeafPictureSize;
            m_view.Resize(c_nLeafPictureSize, c_nLeafPictureSize);
            m_view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
            m_view.m_eShowLabels = 2;
            for (OxaGrid* pGrid : m_view.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = false;
            CRecordingProjection* pProjection = InstallRecordingProjection(m_view, m_view.m_nSingleViewport);
            m_view.AddObject(&m_owner.GetModel());
            m_view.m_boxGround = m_box; // as the tree window sets it each frame
            // From the front (looking along +y, z up), the whole box in the square.
            const OxaVec3 vecCenter = (m_box.m_vecMin + m_box.m_vecMax) * 0.5f;
            const float fSize =
                1.1f * std::max(m_box.m_vecMax.x - m_box.m_vecMin.x, m_box.m_vecMax.z - m_box.m_vecMin.z);
            pProjection->SetOrthographicView(vecCenter, OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), fSize,
                                             4.0f * (m_box.m_vecMax - m_box.m_vecMin).Length() + 1.0f);
            // A light from the viewer, travelling along the view, so that every card side turned towards the
            // viewer takes it alike (a light from above would leave the cards' undersides dark, as it does
            // real leaves); a sky, horizon and ground ambient.
            const float afLight[] = {0.0f, 1.0f, 0.0f, 0.0f, 0.6f, 0.7f, 0.9f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f,
                                     0.2f, 0.2f, 0.15f, 0.0f, 0.6f, 1.0f, 1.0f, 0.95f, 1.0f};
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
        SLeafFrame Draw(bool bTwoSided, const char* szSuffix)
        {
            m_pLeaf->TwoSided = bTwoSided;
            // The material's texture upload leaves the default framebuffer bound.
            m_pFbo->bind();
            m_view.Draw();
            SaveFrame(szSuffix);
            SLeafFrame vecPixels(size_t(c_nLeafPictureSize) * c_nLeafPictureSize);
            glReadPixels(0, 0, c_nLeafPictureSize, c_nLeafPictureSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            return vecPixels;
        }

        // The mean brightness of the fronts' pixels (leaf pixels of the one-sided frame) and of the backs' (leaf
        // pixels of the two-sided frame where the one-sided frame shows no leaf), with their counts.
        struct SSides
        {
                double m_fFront = 0.0;
                double m_fBack = 0.0;
                int m_nFront = 0;
                int m_nBack = 0;
        };
        static SSides Measure(const SLeafFrame& oneSided, const SLeafFrame& twoSided)
        {
            SSides sides;
            for (size_t i = 0; i < oneSided.size(); ++i)
                if (IsLeafPixel(oneSided[i]))
                {
                    sides.m_fFront += LeafPixelBrightness(oneSided[i]);
                    ++sides.m_nFront;
                }
                else if (IsLeafPixel(twoSided[i]) || (twoSided[i] != oneSided[i] && LeafPixelBrightness(twoSided[i]) < 40.0))
                {
                    sides.m_fBack += LeafPixelBrightness(twoSided[i]);
                    ++sides.m_nBack;
                }
            sides.m_fFront /= std::max(1, sides.m_nFront);
            sides.m_fBack /= std::max(1, sides.m_nBack);
            return sides;
        }

        CLeafViewSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        std::optional<CSampleTreeKit> m_pKit;
        CAssets::SMaterial* m_pLeaf = nullptr;
        OxaBox m_box;
};
} // namespace

TEST_F(LeafBackFaceGl, ABackFaceIsLitAsItsOwnSide)
{
    ASSERT_NE(m_owner.GetModel().m_pLight, nullptr);
    const SLeafFrame oneSided = Draw(false, ".OneSided");
    const SLeafFrame twoSided = Draw(true, ".TwoSided");
    const SSides lit = Measure(oneSided, twoSided);
    // Both sides show: the cards face every way round their branches.
    ASSERT_GT(lit.m_nFront, 200);
    ASSERT_GT(lit.m_nBack, 200);
    EXPECT_GT(lit.m_fBack, c_fLitBackRatio * lit.m_fFront) << "fronts " << lit.m_fFront << ", backs " << lit.m_fBack;

    // The scene light's flip off: a back takes its front's normal, turned away from the light.
    OxaProperty* pFlip = m_owner.GetModel().m_pLight->GetLightProperty(OxaLight::eFlipBacksideNormals);
    ASSERT_NE(pFlip, nullptr);
    pFlip->SetInt(0);
    const SSides unturned = Measure(oneSided, Draw(true, ".NoFlip"));
    EXPECT_LT(unturned.m_fBack, c_fLitBackRatio * lit.m_fBack)
        << "turned backs " << lit.m_fBack << ", unturned " << unturned.m_fBack;
    EXPECT_TRUE(m_sysApp.GetPrints().empty()) << m_sysApp.GetPrintedText();
}
