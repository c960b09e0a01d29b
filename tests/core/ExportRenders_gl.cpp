// The export's renders with an OpenGL context: the atlas images of a computed tree (each cell in its
// material's colour, the gaps streaked), the render's printed canvas while baking, the texture packing of a
// material through the description's packing shader (a uniform slot a colour, "Texture" a file, a user file
// without the packer root unused, flag 1 a file for every slot), the billboard level (its material, its quads
// and images with opaque and transparent texels where the tree is and is not) and the baked material textures
// with their adjustments.
#include <GL/glew.h>

#include "GeneratorGroupSysApp.h"
#include "GlContextFixture.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "document/PackageOptions.h"
#include "geometry/StitchBaking.h"
#include "geometry/TexturePacker.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapSettings.h"
#include "model/TreeModel.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <memory>
#include <omp.h>
#include <string>
#include <vector>

namespace ExportRendersGlFile
{
class CRenderSysApp : public CGeneratorGroupSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
        std::string GetTexturePackingDir() override { return m_strPackingDir; }
        std::string GetAppDataDir() override { return m_strAppDataDir; }
        std::string m_strPackingDir = GROVANITH_TEST_DATA_DIR "/../../texture_packing";
        std::string m_strAppDataDir;
};

void WriteText(const QString& strPath, const QByteArray& text)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A picture of one colour with a transparent border of nBorder pixels.
std::string WritePicture(const CTempFolder& folder, const QString& strName, QColor color, int nBorder)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = nBorder; y < 64 - nBorder; ++y)
        for (int x = nBorder; x < 64 - nBorder; ++x)
            image.setPixelColor(x, y, color);
    const std::string strPath = folder.FilePathUtf8(strName);
    EXPECT_TRUE(image.save(QString::fromStdString(strPath)));
    return strPath;
}

CAssets::SMaterial* FindMaterial(CTreeModel& model, const std::string& strName)
{
    for (CAssets::SMaterial& material : model.GetAssets().m_asMaterials)
        if (material.Name == strName)
            return &material;
    return nullptr;
}

// The atlas tree of these tests: three branches of four leaf meshes, the bark's picture red, the leaves' green
// with a transparent border that is also their opacity, unwrapped into one atlas of the resolution (every map
// rendered) under the file's name.
struct SAtlasTree
{
        CSampleTreeKit Kit{SSampleTreeRecipe{"atlas", 3, 0, 4, "Branch", "Leaf Mesh", "Bark"}};
        CAssets::SMaterial* Bark = nullptr;
        CAssets::SMaterial* Leaf = nullptr;
        std::unique_ptr<CTreeGeometry> Geometry;
        bool Unwrapped = false;

        SAtlasTree(const CTempFolder& folder, int32_t nResolution, const QString& strFile)
        {
            Kit.UseLeafMaterial(Kit.Leaves(), "Leaf", -1);
            EXPECT_TRUE(Kit.GetErrors().empty()) << Kit.GetErrors().front();
            Kit.ShapeAsTree();
            Kit.ComputeSynchronously();
            Bark = FindMaterial(Kit.Model(), "Bark");
            Leaf = FindMaterial(Kit.Model(), "Leaf");
            if (Bark == nullptr || Leaf == nullptr)
                return;
            Bark->Maps[eChannelColor].TexFilename = WritePicture(folder, "red.png", QColor(255, 0, 0), 0);
            Leaf->Maps[eChannelColor].TexFilename = WritePicture(folder, "green.png", QColor(0, 255, 0), 8);
            Leaf->Maps[eChannelOpacity].TexFilename = Leaf->Maps[eChannelColor].TexFilename;
            Leaf->Maps[eChannelOpacity].TexSource = 4;
            ResetUnwrapSettings();
            GetUnwrapSettings().SetTreeModel(&Kit.Model(), 0);
            SExportSettings sSettings;
            sSettings.GameExport = true;
            sSettings.AtlasInclude = 2;
            sSettings.TextureAtlasResolution = nResolution;
            Geometry = std::make_unique<CTreeGeometry>(&Kit.Model(), sSettings);
            Kit.Model().BuildGeometry(*Geometry);
            Geometry->BuildMaterialTable();
            Unwrapped = Geometry->UnwrapGeometry(folder.FilePathUtf8(strFile), {}, 0, false, nullptr);
            ResetUnwrapSettings();
        }
};

// A geometry of one level holding one upright triangle in the plane x = 0 (y from -1 to 1 at its base, its
// apex at z = 2) on material 1, green.
std::unique_ptr<CTreeGeometry> MakeTriangleGeometry(const SExportSettings& sSettings)
{
    auto pGeometry = std::make_unique<CTreeGeometry>(nullptr, sSettings);
    pGeometry->RootBatch.Name = "tree";
    STreeGeometryBatch& level = pGeometry->RootBatch.AddChild("LOD0", 0);
    const float aafCorners[3][3] = {{0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}};
    for (const auto& afCorner : aafCorners)
    {
        STreeGeometryVertex v;
        std::copy(afCorner, afCorner + 3, v.Anchor);
        v.Normal[0] = 1.0f;
        level.Vertices.push_back(v);
    }
    level.TrianglesByMaterial[1].push_back({0u, 1u, 2u});
    CAssets::SMaterial& material = pGeometry->Materials[1];
    material.ID = 1;
    material.Name = "Leaf";
    material.Maps[eChannelColor].ColorX = 0.0f;
    material.Maps[eChannelColor].ColorY = 1.0f;
    material.Maps[eChannelColor].ColorZ = 0.0f;
    pGeometry->BuildMaterialNames();
    return pGeometry;
}

class ExportRenders : public CGlContextFixture
{
    protected:
        void SetUp() override
        {
            CGlContextFixture::SetUp();
            if (!HasContext())
                GTEST_SKIP() << "no OpenGL context";
        }

        CRenderSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};
} // namespace ExportRendersGlFile

using ExportRendersGlFile::ExportRenders;
using namespace ExportRendersGlFile;

TEST_F(ExportRenders, AtlasCellsTakeTheirMaterialsColoursWithStreakedGaps)
{
    SAtlasTree tree(m_folder, 256, QStringLiteral("tree.obj"));
    const CAssets::SMaterial* pBark = tree.Bark;
    const CAssets::SMaterial* pLeaf = tree.Leaf;
    ASSERT_TRUE(pBark != nullptr && pLeaf != nullptr);
    ASSERT_TRUE(tree.Unwrapped) << m_sysApp.GetPrintedText();
    CTreeGeometry& geometry = *tree.Geometry;
    const std::string strFile = m_folder.FilePathUtf8(QStringLiteral("tree.obj"));

    // An ordinary export's atlas image takes the extension of "Textures:Format".
    const QImage image(m_folder.FilePath(QStringLiteral("tree_Atlas.png")));
    ASSERT_FALSE(image.isNull()) << QDir(m_folder.Path()).entryList().join(' ').toStdString() << " entries "
                                 << geometry.UnwrapEntries.size() << " placements " << geometry.UnwrapPlacements.size() << m_sysApp.GetPrintedText();
    EXPECT_EQ(image.width(), 256);
    EXPECT_EQ(image.height(), 256);
    SaveTestArtifact(image);
    ASSERT_FALSE(geometry.UnwrapEntries.empty());
    for (const auto& [key, entry] : geometry.UnwrapEntries)
    {
        // The cell's centre, image rows running downward.
        const int x = std::clamp(int((entry.Position[0] + entry.Size[0] * 0.5f) * 256.0f), 0, 255);
        const int y = std::clamp(255 - int((entry.Position[1] + entry.Size[1] * 0.5f) * 256.0f), 0, 255);
        const QColor color = image.pixelColor(x, y);
        if (key.MaterialID == pBark->ID)
        {
            EXPECT_TRUE(color.red() > 200 && color.green() < 60) << "bark cell " << color.name().toStdString();
        }
        else if (key.MaterialID == pLeaf->ID)
        {
            EXPECT_TRUE(color.green() > 200 && color.red() < 60) << "leaf cell " << color.name().toStdString();
        }
    }
    // Transparent texels (the leaf picture's border, the gaps) carry the colour of the nearest drawn one.
    int nTransparent = 0;
    int nStreaked = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const QColor color = image.pixelColor(x, y);
            if (color.alpha() != 0)
                continue;
            ++nTransparent;
            nStreaked += color.red() > 200 || color.green() > 200 ? 1 : 0;
        }
    EXPECT_GT(nTransparent, 0);
    EXPECT_EQ(nStreaked, nTransparent);

    // Every map has its image; the bark has no normal picture, so its cell holds the flat normal.
    const QImage normal(m_folder.FilePath(QStringLiteral("tree_Atlas_Normal.png")));
    ASSERT_FALSE(normal.isNull());
    for (const char* szSuffix : {"_Gloss", "_Specular", "_SubsurfaceColor"})
        EXPECT_TRUE(QFileInfo::exists(m_folder.FilePath(QStringLiteral("tree_Atlas%1.png").arg(szSuffix)))) << szSuffix;
    for (const auto& [key, entry] : geometry.UnwrapEntries)
        if (key.MaterialID == pBark->ID)
        {
            const int x = std::clamp(int((entry.Position[0] + entry.Size[0] * 0.5f) * 256.0f), 0, 255);
            const int y = std::clamp(255 - int((entry.Position[1] + entry.Size[1] * 0.5f) * 256.0f), 0, 255);
            const QColor flat = normal.pixelColor(x, y);
            EXPECT_NEAR(flat.red(), 128, 2);
            EXPECT_NEAR(flat.green(), 128, 2);
            EXPECT_EQ(flat.blue(), 255);
        }

    // While a stitch bakes the render prints its progress.
    CStitchBakingScope baking;
    const size_t nPrintsBefore = m_sysApp.GetPrints().size();
    ASSERT_TRUE(geometry.RenderUnwrapped(0, strFile, false, false, 256));
    const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
    const std::vector<std::string> vecNew(vecPrints.begin() + static_cast<std::ptrdiff_t>(nPrintsBefore),
                                          vecPrints.end());
    EXPECT_EQ(vecNew, (std::vector<std::string>{"  canvas is 256 x 256\n", "  Color\n", "Streaking maps...\n"}));
}

// The atlas images of the same tree computed on one and on four threads hold the same bytes.
TEST_F(ExportRenders, AtlasImagesAreTheSameOnOneAndFourThreads)
{
    const int nPreviousThreads = omp_get_max_threads();
    std::vector<QByteArray> avecImages[2];
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        omp_set_num_threads(nRun == 0 ? 1 : 4);
        const SAtlasTree tree(m_folder, 128, QStringLiteral("run%1.obj").arg(nRun));
        ASSERT_TRUE(tree.Unwrapped) << m_sysApp.GetPrintedText();
        for (const char* szSuffix : {"", "_Normal", "_Gloss", "_Specular", "_SubsurfaceColor"})
        {
            QFile file(m_folder.FilePath(QStringLiteral("run%1_Atlas%2.png").arg(nRun).arg(szSuffix)));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << szSuffix;
            avecImages[nRun].push_back(file.readAll());
        }
    }
    omp_set_num_threads(nPreviousThreads);
    ASSERT_EQ(avecImages[0].size(), avecImages[1].size());
    for (size_t i = 0; i < avecImages[0].size(); ++i)
    {
        EXPECT_FALSE(avecImages[0][i].isEmpty()) << i;
        EXPECT_TRUE(avecImages[0][i] == avecImages[1][i]) << "image " << i;
    }
}

TEST_F(ExportRenders, PackingGivesColoursForUniformSlotsAndFilesOtherwise)
{
    CTempFolder packers;
    CTempFolder user;
    m_sysApp.m_strPackingDir = packers.Path().toStdString();
    m_sysApp.m_strAppDataDir = user.Path().toStdString();
    ASSERT_TRUE(QDir(user.Path()).mkpath(QStringLiteral("texture_packing")));
    const QString strSource = QStringLiteral(GROVANITH_TEST_DATA_DIR "/../../texture_packing/");
    for (const char* szName : {"TexturePacking_fs.fx", "TexturePacking_vs.fx", "Default.fx"})
        ASSERT_TRUE(QFile::copy(strSource + szName, packers.FilePath(QString::fromLatin1(szName))));
    WriteText(packers.FilePath(QStringLiteral("Game.xml")),
              "<GrovanithTexturePacker Shader=\"Default.fx\">\n"
              "\t<Texture0 Suffix=\"_Color\" Type=\"Auto\" />\n"
              "\t<Texture1 Suffix=\"_Normal\" Type=\"Texture\" />\n"
              "\t<Texture2 Suffix=\"_Skipped\" Skip=\"true\" />\n"
              "</GrovanithTexturePacker>\n");
    WriteText(user.FilePath(QStringLiteral("texture_packing/Mine.xml")), "<Packer Shader=\"Default.fx\" />\n");

    SExportSettings sSettings;
    sSettings.GameExport = true;
    sSettings.TexturePacking = "Game";
    CTreeGeometry geometry(nullptr, sSettings);
    CExportTexturePacker packer;
    geometry.SetTexturePacker(&packer);
    CAssets::SMaterial material;
    material.ID = 4;
    material.Name = "Bark";
    material.Maps[eChannelColor].ColorX = 1.0f;
    material.Maps[eChannelColor].ColorY = 0.0f;
    material.Maps[eChannelColor].ColorZ = 0.0f;
    const std::string strFile = m_folder.FilePathUtf8(QStringLiteral("tree.gv9"));

    std::vector<SPackedTexture> vecPacked;
    ASSERT_TRUE(geometry.PackTextures(material, strFile, vecPacked)) << m_sysApp.GetPrintedText();
    ASSERT_EQ(vecPacked.size(), 2u) << "records up to the highest present slot";
    EXPECT_TRUE(vecPacked[0].Used);
    EXPECT_TRUE(vecPacked[0].File.empty()) << "a uniform slot of type Auto is a colour";
    EXPECT_FLOAT_EQ(vecPacked[0].Color[0], 1.0f);
    EXPECT_FLOAT_EQ(vecPacked[0].Color[1], 0.0f);
    EXPECT_FLOAT_EQ(vecPacked[0].Color[2], 0.0f);
    EXPECT_FLOAT_EQ(vecPacked[0].Color[3], 1.0f);
    EXPECT_TRUE(vecPacked[1].Used);
    EXPECT_EQ(vecPacked[1].File, "Bark_Normal.png");
    EXPECT_TRUE(QFileInfo::exists(m_folder.FilePath(QStringLiteral("Bark_Normal.png"))));
    EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath(QStringLiteral("Bark_Color.png"))));
    ASSERT_EQ(geometry.TextureRecords.size(), 1u);
    EXPECT_EQ(geometry.TextureRecords[0].MaterialID, 4);

    // Flag 1: every slot becomes a file, the uniform one too, in its colour; the description's suffixes come
    // back one per slot.
    std::vector<std::string> vecSuffixes;
    ASSERT_TRUE(geometry.PackTextures(material, strFile, vecPacked, 1, &vecSuffixes));
    ASSERT_EQ(vecSuffixes.size(), CTreeGeometry::c_nPackedTextureSlots);
    EXPECT_EQ(vecSuffixes[0], "_Color");
    EXPECT_EQ(vecSuffixes[1], "_Normal");
    EXPECT_EQ(vecSuffixes[3], "");
    ASSERT_EQ(vecPacked.size(), 2u);
    EXPECT_EQ(vecPacked[0].File, "Bark_Color.png");
    const QImage color(m_folder.FilePath(QStringLiteral("Bark_Color.png")));
    ASSERT_FALSE(color.isNull());
    EXPECT_EQ(color.pixelColor(3, 3), QColor(255, 0, 0, 255));
    EXPECT_EQ(vecPacked[1].File, "Bark_Normal.png");

    // A textured colour map that is not uniform is written even as "Auto".
    material.Maps[eChannelColor].TexFilename = WritePicture(m_folder, "half.png", QColor(0, 0, 255), 16);
    material.Maps[eChannelColor].ColorX = material.Maps[eChannelColor].ColorY = 1.0f;
    material.Maps[eChannelColor].ColorZ = 1.0f;
    ASSERT_TRUE(geometry.PackTextures(material, strFile, vecPacked));
    EXPECT_EQ(vecPacked[0].File, "Bark_Color.png");

    // A description in the user's folder without the packer root is not used.
    geometry.ExportSettings.TexturePacking = "Mine";
    EXPECT_FALSE(geometry.PackTextures(material, strFile, vecPacked));
    EXPECT_TRUE(vecPacked.empty());
}

TEST_F(ExportRenders, BillboardLevelHoldsAQuadPerFaceAndTheTopDownOne)
{
    SExportSettings sSettings;
    sSettings.GameExport = true;
    sSettings.GroupingLod = 2;
    sSettings.BillboardCount = 8;
    sSettings.BillboardTopDown = true;
    sSettings.TextureBillboardResolution = 256;
    auto pGeometry = MakeTriangleGeometry(sSettings);
    CExportTexturePacker packer;
    pGeometry->SetTexturePacker(&packer);
    ASSERT_TRUE(pGeometry->AddBillboardLod("oak", {0, 1})) << m_sysApp.GetPrintedText();

    ASSERT_EQ(pGeometry->RootBatch.Children.size(), 2u);
    const STreeGeometryBatch& level = *pGeometry->RootBatch.Children.back();
    EXPECT_EQ(level.Name, "tree_Billboard_LOD1");
    EXPECT_EQ(level.QuadCount, 9);
    EXPECT_EQ(level.Vertices.size(), 36u);
    const auto itMaterial = pGeometry->MaterialsByName.find("oak_Billboard_Mat");
    ASSERT_NE(itMaterial, pGeometry->MaterialsByName.end());
    const CAssets::SMaterial& material = *itMaterial->second;
    ASSERT_EQ(level.FacesByMaterial.count(material.ID), 1u);
    EXPECT_EQ(level.FacesByMaterial.at(material.ID).size(), 9u);
    EXPECT_TRUE(material.TwoSided);
    // Face 0 looks along -x at the triangle, the top-down quad lies at half the height.
    EXPECT_FLOAT_EQ(level.Vertices[0].Normal[0], 1.0f);
    EXPECT_FLOAT_EQ(level.Vertices[32].Anchor[2], 1.0f);

    const QImage image(QString::fromStdString(material.Maps[eChannelColor].TexFilename));
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), 256);
    SaveTestArtifact(image);
    // Three columns of 85 pixels; cell 0 at the bottom left shows the triangle face-on: opaque green near its
    // base's middle, transparent in its top corners. Cell 2 looks along the triangle's plane and sees nothing.
    const auto pixel = [&](int x, int yFromBottom) { return image.pixelColor(x, 255 - yFromBottom); };
    EXPECT_EQ(pixel(42, 10).alpha(), 255);
    EXPECT_GT(pixel(42, 10).green(), 200);
    EXPECT_LT(pixel(42, 10).red(), 60);
    EXPECT_EQ(pixel(3, 80).alpha(), 0);
    EXPECT_EQ(pixel(81, 80).alpha(), 0);
    EXPECT_EQ(pixel(170 + 42, 40).alpha(), 0) << "face 2 sees the triangle edge-on";
    const QImage opacity(QString::fromStdString(material.Maps[eChannelOpacity].TexFilename));
    ASSERT_FALSE(opacity.isNull());
    EXPECT_GT(opacity.pixelColor(42, 255 - 10).red(), 200);
    EXPECT_EQ(opacity.pixelColor(3, 255 - 80).red(), 0);
}

TEST_F(ExportRenders, BakedMaterialTexturesCarryTheAdjustments)
{
    auto pGeometry = MakeTriangleGeometry(SExportSettings());
    CAssets::SMaterial& material = pGeometry->Materials[1];
    material.Maps[eChannelColor].ColorX = material.Maps[eChannelColor].ColorY = 1.0f;
    material.Maps[eChannelColor].ColorZ = 1.0f;
    material.Maps[eChannelColor].TexFilename = WritePicture(m_folder, "gray.png", QColor(100, 100, 100), 0);
    material.Maps[eChannelColor].TexBrightness = 0.25f;
    CTempFolder baked;
    ASSERT_TRUE(pGeometry->BakeMaterialTextures(baked.Path().toStdString(), SPackageOptions()));
    const QString strBaked = baked.FilePath(QStringLiteral("Leaf_Color.png"));
    const QImage image(strBaked);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 64);
    const QColor color = image.pixelColor(10, 10);
    EXPECT_NEAR(color.red(), 100 + 64, 3) << "a quarter of the range brighter";
    EXPECT_EQ(material.Maps[eChannelColor].TexFilename, strBaked.toStdString());
    EXPECT_FLOAT_EQ(material.Maps[eChannelColor].TexBrightness, 0.0f) << "the baked picture holds the adjustment";
    EXPECT_EQ(QDir(baked.Path()).entryList(QDir::Files).size(), 1) << "only maps with a picture are baked";
}
