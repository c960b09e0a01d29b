// A Band stitch's node textures rendered with an OpenGL context: the band's one cell holds the child's texture
// where the child region lies in the band's texture space, and the parent's texture blended over it where the
// texture-blend shell lies there, as opaque as the shell's blend opacity; the parent has no cell of its own and
// its material's resolution is left alone. The further maps lie beside the chosen file under their suffixes.
#include "GeneratorGroupSysApp.h"
#include "GlContextFixture.h"
#include "SampleTreeKit.h"
#include "StitchedTrunk.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "assets/Assets.h"
#include "export_dialog/ExportManager.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapPlacement.h"
#include "model/TreeModel.h"
#include "nodes/StitchNode/StitchNode.h"

#include <QImage>
#include <embree3/rtcore.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace
{
// The application's list children (the trunk's and the branch's material lists), a ray-tracing device for the
// stitch's casts, and the render context of the test.
class CBandTextureSysApp : public CGeneratorGroupSysApp
{
    public:
        CBandTextureSysApp() : m_pDevice(rtcNewDevice(nullptr)) {}
        ~CBandTextureSysApp() override { rtcReleaseDevice(m_pDevice); }
        CBandTextureSysApp(const CBandTextureSysApp&) = delete;
        CBandTextureSysApp& operator=(const CBandTextureSysApp&) = delete;
        RTCDeviceTy* GetEmbreeDevice() override { return m_pDevice; }
        bool IsGpuWorkAllowed() override { return true; }
        bool IsBatchMode() override { return true; }

    private:
        RTCDeviceTy* m_pDevice;
};

// A triangle's corners in the band's texture space (extra words 0 and 1) and their blend opacity.
struct SBandTriangle
{
        std::array<OxaVec2, 3> Corners;
        std::array<float, 3> Opacity;
};

std::vector<SBandTriangle> BandTriangles(const CSkin& skin)
{
    std::vector<SBandTriangle> vecTriangles;
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        SBandTriangle sTriangle;
        bool bValid = true;
        for (uint32_t c = 0; c < 3; ++c)
        {
            const uint32_t k = skin.m_pIndices[i + c];
            bValid = bValid && k < skin.m_uiNumVertices;
            if (!bValid)
                break;
            sTriangle.Corners[c] = skin.m_pVertexData[k].vecAux0;
            sTriangle.Opacity[c] = skin.m_pVertices[k].in_vLodData.w;
        }
        // Degenerated triangles (the seam's replaced ones) cover nothing.
        if (bValid && skin.m_pIndices[i] != skin.m_pIndices[i + 1])
            vecTriangles.push_back(sTriangle);
    }
    return vecTriangles;
}

OxaVec2 Centroid(const SBandTriangle& s)
{
    return (s.Corners[0] + s.Corners[1] + s.Corners[2]) * (1.0f / 3.0f);
}

bool IsInside(const OxaVec2& p, float fMargin)
{
    return p.x > fMargin && p.x < 1.0f - fMargin && p.y > fMargin && p.y < 1.0f - fMargin;
}

class BandStitchNodeTextures : public CGlContextFixture
{
    protected:
        void SetUp() override
        {
            CGlContextFixture::SetUp();
            if (!HasContext())
                GTEST_SKIP() << "no OpenGL context";
        }

        CBandTextureSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};
} // namespace

TEST_F(BandStitchNodeTextures, TheShellIsBlendedIntoTheBandsCell)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk());
    const SStitchedTrunk sTrunk = AddTrunkStitch(kit, CStitchNode::eStyleBand, 0.0f);
    ASSERT_NE(sTrunk.m_pStitches, nullptr);
    const auto colour = [&](int32_t nId, float r, float g, float b) {
        CAssets::SMaterial* pMaterial = kit.Model().GetAssets().FindMaterial(nId);
        ASSERT_NE(pMaterial, nullptr);
        pMaterial->Maps[0].ColorX = r;
        pMaterial->Maps[0].ColorY = g;
        pMaterial->Maps[0].ColorZ = b;
        pMaterial->Resolution = 0;
    };
    const int32_t nTwig = kit.AddBranchMaterial(sTrunk.m_pChildren, "twig", {});
    const int32_t nBark = kit.AddBranchMaterial(kit.Trunk(), "bark", {});
    colour(nTwig, 0.0f, 1.0f, 0.0f);
    colour(nBark, 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
    kit.ComputeSynchronously();
    auto* pStitch = CSampleTreeKit::OnlyNode<CStitchNode>(sTrunk.m_pStitches);
    ASSERT_NE(pStitch, nullptr);
    ASSERT_EQ(pStitch->m_nChildMaterialId, nTwig);
    ASSERT_EQ(pStitch->m_nParentMaterialId, nBark);
    ASSERT_GT(pStitch->m_skinBlendProjection.m_uiNumIndices, 0u);

    // The single-node form of the node textures, as the stitch's "Generate textures..." asks for them.
    const std::string strPath = m_folder.FilePathUtf8(QStringLiteral("band.png"));
    CTreeGeometry geometry(&kit.Model(), CExportManager::NodeTextureSettings(strPath));
    geometry.NodeTextures[0] = true;
    geometry.RenderSize[0] = geometry.RenderSize[1] = 256.0f;
    pStitch->m_bTexturesPending = true;
    pStitch->AddToGeometry(&geometry);
    pStitch->m_bTexturesPending = false;
    geometry.BuildMaterialTable(nullptr);
    ASSERT_TRUE(geometry.UnwrapGeometry(strPath, {}, 0, false, nullptr)) << m_sysApp.GetPrintedText();

    // One cell, the band's (the child's material), and only its material's resolution is chosen.
    ASSERT_EQ(geometry.UnwrapEntries.size(), 1u);
    const auto& [key, entry] = *geometry.UnwrapEntries.begin();
    EXPECT_EQ(key.MaterialID, nTwig);
    EXPECT_TRUE(entry.NodeSpace);
    // The cell is the band's whole texture space, whatever the skins reach beyond it.
    EXPECT_EQ(entry.BoxMin[0], 0.0f);
    EXPECT_EQ(entry.BoxMin[1], 0.0f);
    EXPECT_EQ(entry.BoxMax[0], 1.0f);
    EXPECT_EQ(entry.BoxMax[1], 1.0f);
    EXPECT_EQ(geometry.MaterialResolutions.count(nBark), 0u);
    const SUnwrapPlacement& placement = geometry.UnwrapPlacements.at(key);

    const QImage image = QImage(QString::fromStdString(strPath)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), 256);
    SaveTestArtifact(image);
    // The node reads its further maps back from beside the chosen file: each is rendered there, as large.
    for (const char* szSuffix : {"_Normal", "_Gloss", "_Specular", "_SubsurfaceColor"})
        EXPECT_EQ(QImage(m_folder.FilePath(QStringLiteral("band%1.png").arg(QLatin1String(szSuffix)))).width(), 256)
            << szSuffix;
    const auto texel = [&](const OxaVec2& uv) {
        const OxaVec2 p = ApplyUnwrapPlacement(&placement, uv);
        const int x = std::clamp(int(p.x * 256.0f), 0, 255);
        const int y = std::clamp(255 - int(p.y * 256.0f), 0, 255);
        return image.pixel(x, y);
    };

    // At the centre of every shell triangle inside the band's texture the parent's red lies over the child's
    // green as opaque as the shell is there (its corners' blend opacity, interpolated).
    int nCompared = 0;
    for (const SBandTriangle& s : BandTriangles(pStitch->m_skinBlendProjection))
    {
        const OxaVec2 c = Centroid(s);
        if (!IsInside(c, 0.02f))
            continue;
        ++nCompared;
        const float fOpacity = std::clamp((s.Opacity[0] + s.Opacity[1] + s.Opacity[2]) / 3.0f, 0.0f, 1.0f);
        const QRgb rgb = texel(c);
        EXPECT_EQ(qAlpha(rgb), 255);
        EXPECT_NEAR(qRed(rgb), 255.0f * fOpacity, 12.0f) << c.x << ", " << c.y;
        EXPECT_NEAR(qGreen(rgb), 255.0f * (1.0f - fOpacity), 12.0f) << c.x << ", " << c.y;
        EXPECT_LT(qBlue(rgb), 12);
    }
    EXPECT_GT(nCompared, 20);
}
