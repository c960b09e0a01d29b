// The export's renders without an OpenGL context (batch work without a driver): the packer packs nothing and
// writes nothing, no billboard level is made and a game file with levels and billboard is still written
// without it, the atlas images answer false while the layout stays; none of them prints a note of its own
// (the application has said once that renders are skipped).
#include "GeneratorGroupSysApp.h"
#include "TempFolder.h"
#include "document/PackageOptions.h"
#include "geoexport/GameExportFlow.h"
#include "geometry/TexturePacker.h"
#include "geometry/TreeGeometry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

namespace ExportRendersTest
{
class CNoGlSysApp : public CGeneratorGroupSysApp
{
    public:
        std::string GetTexturePackingDir() override { return GROVANITH_TEST_DATA_DIR "/../../texture_packing"; }
};

// A geometry of one level holding one triangle on material 1.
std::unique_ptr<CTreeGeometry> MakeTriangleGeometry(int32_t nGroupingLod)
{
    SExportSettings sSettings;
    sSettings.GameExport = true;
    sSettings.GroupingLod = nGroupingLod;
    auto pGeometry = std::make_unique<CTreeGeometry>(nullptr, sSettings);
    pGeometry->RootBatch.Name = "tree";
    STreeGeometryBatch& level = pGeometry->RootBatch.AddChild("LOD0", 0);
    const float aafCorners[3][3] = {{0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}};
    for (const auto& afCorner : aafCorners)
    {
        STreeGeometryVertex v;
        std::copy(afCorner, afCorner + 3, v.Anchor);
        level.Vertices.push_back(v);
    }
    level.TrianglesByMaterial[1].push_back({0u, 1u, 2u});
    CAssets::SMaterial& material = pGeometry->Materials[1];
    material.ID = 1;
    material.Name = "Leaf";
    pGeometry->BuildMaterialNames();
    return pGeometry;
}
} // namespace ExportRendersTest

using namespace ExportRendersTest;

TEST(ExportRendersWithoutGl, PackNothingDrawNoBillboardAndKeepTheLevels)
{
    CNoGlSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTempFolder folder;
    CExportTexturePacker packer;
    auto pGeometry = MakeTriangleGeometry(2);
    pGeometry->SetTexturePacker(&packer);
    const std::string strFile = folder.FilePathUtf8(QStringLiteral("tree.gv9"));

    EXPECT_FALSE(pGeometry->CanRender());
    std::vector<SPackedTexture> vecPacked(3);
    EXPECT_FALSE(pGeometry->PackTextures(pGeometry->Materials[1], strFile, vecPacked, 1));
    EXPECT_TRUE(vecPacked.empty());
    EXPECT_FALSE(pGeometry->AddBillboardLod("tree", {0, 1, 2}));
    EXPECT_TRUE(AddGameBillboardLevel(*pGeometry, strFile)) << "levels and billboard: written without it";
    EXPECT_EQ(pGeometry->RootBatch.Children.size(), 1u);
    EXPECT_EQ(pGeometry->Materials.size(), 1u) << "no billboard material";
    EXPECT_FALSE(pGeometry->BakeMaterialTextures(folder.Path().toStdString(), SPackageOptions()));
    EXPECT_TRUE(pGeometry->TextureRecords.empty());
    EXPECT_TRUE(sysApp.GetPrints().empty()) << sysApp.GetPrintedText();
    EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

    // A billboard-only file has nothing to hold without the billboard: that stays a failure, reported once.
    auto pBillboardOnly = MakeTriangleGeometry(3);
    pBillboardOnly->SetTexturePacker(&packer);
    EXPECT_FALSE(AddGameBillboardLevel(*pBillboardOnly, strFile));
    EXPECT_EQ(sysApp.GetPrints().size(), 1u);
}
