// The export's renders with an OpenGL context: the atlas images of a computed tree (each cell in its
// material's colour, the gaps streaked), the render's printed canvas while baking, the texture packing of a
// material through the description's packing shader (a uniform slot a colour, "Texture" a file, a user file
// without the packer root unused, flag 1 a file for every slot), the billboard level (its material, its quads
// and images with opaque and transparent texels where the tree is and is not) and the baked material textures
// with their adjustments; overlapping atlas triangles (items of one entry, a wrapping entry's copies, entries
// laid over each other) leave on each texel what the triangle drawn last in item, shift and key order wrote.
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
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstring>
#include <map>
#include <memory>
#include <omp.h>
#include <random>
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

// A texture-packer folder holding the built-in packing shaders and the description "Game.xml".
void WritePackerFolder(const CTempFolder& packers, const QByteArray& description)
{
    const QString strSource = QStringLiteral(GROVANITH_TEST_DATA_DIR "/../../texture_packing/");
    for (const char* szName : {"TexturePacking_fs.fx", "TexturePacking_vs.fx", "Default.fx"})
        ASSERT_TRUE(QFile::copy(strSource + szName, packers.FilePath(QString::fromLatin1(szName))));
    WriteText(packers.FilePath(QStringLiteral("Game.xml")), description);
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

        SAtlasTree(const CTempFolder& folder, int32_t nResolution, const QString& strFile, bool bGameExport = true,
                   bool bHoldImages = false)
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
            sSettings.GameExport = bGameExport;
            sSettings.AtlasInclude = 2;
            sSettings.TextureUnwrapUVs = !bGameExport;
            sSettings.TextureAtlasResolution = nResolution;
            Geometry = std::make_unique<CTreeGeometry>(&Kit.Model(), sSettings);
            Kit.Model().BuildGeometry(*Geometry);
            Geometry->BuildMaterialTable();
            if (bHoldImages)
                Geometry->HoldAtlasImages();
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

// A geometry without a model whose atlas entries and placements are set by hand: material 1 a picture of
// random texels, material 2 plain blue, both opaque. Items take skins whose texture coordinates are the
// corners given, one triangle per three.
struct SHandLaidAtlas
{
        CTreeGeometry Geometry{nullptr, SExportSettings()};
        std::vector<std::unique_ptr<CSkin>> Skins;
        std::vector<std::unique_ptr<STreeGeometryItem>> Items;

        explicit SHandLaidAtlas(const std::string& strNoisePicture)
        {
            CAssets::SMaterial& noise = Geometry.Materials[1];
            noise.ID = 1;
            noise.Name = "Noise";
            noise.Maps[eChannelColor].ColorX = noise.Maps[eChannelColor].ColorY = noise.Maps[eChannelColor].ColorZ = 1.0f;
            noise.Maps[eChannelColor].TexFilename = strNoisePicture;
            noise.Maps[eChannelColor].TexSource = 0;
            noise.Maps[eChannelOpacity].ColorX = 1.0f;
            CAssets::SMaterial& blue = Geometry.Materials[2];
            blue.ID = 2;
            blue.Name = "Blue";
            blue.Maps[eChannelColor].ColorX = blue.Maps[eChannelColor].ColorY = 0.0f;
            blue.Maps[eChannelColor].ColorZ = 1.0f;
            blue.Maps[eChannelOpacity].ColorX = 1.0f;
            Geometry.BuildMaterialNames();
        }

        STreeGeometryItem* AddItem(int32_t nMaterial, const std::vector<OxaVec2>& vecCorners)
        {
            auto pSkin = std::make_unique<CSkin>();
            pSkin->SetVertexCount(static_cast<uint32_t>(vecCorners.size()));
            pSkin->SetTriangleIndexCount(static_cast<uint32_t>(vecCorners.size()));
            for (size_t i = 0; i < vecCorners.size(); ++i)
            {
                pSkin->m_pVertices[i] = SSkinVertex();
                pSkin->m_pVertices[i].in_vTexCoords.x = vecCorners[i].x;
                pSkin->m_pVertices[i].in_vTexCoords.y = vecCorners[i].y;
                pSkin->m_pIndices[i] = static_cast<uint32_t>(i);
            }
            auto pItem = std::make_unique<STreeGeometryItem>();
            pItem->MaterialID = nMaterial;
            pItem->Skin = pSkin.get();
            Skins.push_back(std::move(pSkin));
            Items.push_back(std::move(pItem));
            return Items.back().get();
        }

        // The colour image of the entries given (each with only the items given), square at nEdge, as ARGB.
        QImage Render(const CTempFolder& folder, const QString& strName,
                      const std::map<SUnwrapKey, std::vector<STreeGeometryItem*>>& mapItems,
                      const std::map<SUnwrapKey, SUnwrapPlacement>& mapPlacements, int32_t nEdge)
        {
            Geometry.UnwrapEntries.clear();
            Geometry.UnwrapPlacements.clear();
            for (const auto& [key, vecItems] : mapItems)
            {
                Geometry.UnwrapEntries[key].Items = vecItems;
                Geometry.UnwrapPlacements[key] = mapPlacements.at(key);
            }
            const std::string strFile = folder.FilePathUtf8(strName + QStringLiteral(".obj"));
            EXPECT_TRUE(Geometry.RenderUnwrapped(0, strFile, false, false, nEdge)) << strName.toStdString();
            return QImage(folder.FilePath(strName + QStringLiteral("_Atlas.png"))).convertToFormat(QImage::Format_ARGB32);
        }

        // The texels of the image that do not hold what the last of the images alone that covers them holds
        // (or stay uncovered where none does), the first of them named; the texels covered, the overlapped.
        struct SComparison
        {
                int Wrong = 0;
                int Covered = 0;
                int Overlapped = 0;
                std::string FirstWrong;
        };
        static SComparison CompareWithLastDrawn(const QImage& all, const std::vector<QImage>& vecAlone)
        {
            SComparison sResult;
            for (int y = 0; y < all.height(); ++y)
                for (int x = 0; x < all.width(); ++x)
                {
                    QRgb uiExpected = 0;
                    int nCovering = 0;
                    for (size_t i = vecAlone.size(); i-- > 0;)
                        if (qAlpha(vecAlone[i].pixel(x, y)) != 0 && nCovering++ == 0)
                            uiExpected = vecAlone[i].pixel(x, y);
                    sResult.Covered += nCovering > 0 ? 1 : 0;
                    sResult.Overlapped += nCovering > 1 ? 1 : 0;
                    const QRgb uiActual = all.pixel(x, y);
                    const bool bRight = nCovering > 0 ? uiActual == uiExpected : qAlpha(uiActual) == 0;
                    if (!bRight && sResult.Wrong++ == 0)
                        sResult.FirstWrong = "texel " + std::to_string(x) + ", " + std::to_string(y);
                }
            return sResult;
        }
};

// A picture of random opaque texels: neighbouring texels differ a lot, so a texture coordinate that differs
// in its last bits between two triangles over the same texel often gives another byte.
std::string WriteNoisePicture(const CTempFolder& folder, const QString& strName)
{
    QImage image(256, 256, QImage::Format_ARGB32);
    std::mt19937 random(176);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            image.setPixel(x, y, qRgba(int(random() % 256), int(random() % 256), int(random() % 256), 255));
    const std::string strPath = folder.FilePathUtf8(strName);
    EXPECT_TRUE(image.save(QString::fromStdString(strPath)));
    return strPath;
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

TEST_F(ExportRenders, OnlyAGameExportsAtlasImagesAreCompressedFast)
{
    // An ordinary export's files name its atlas images, which keep the default level's bytes; a game export's
    // are read back only by its packing: the same pixels at the fastest level.
    const SAtlasTree game(m_folder, 128, QStringLiteral("game.obj"));
    const SAtlasTree ordinary(m_folder, 128, QStringLiteral("ordinary.obj"), false);
    ASSERT_TRUE(game.Unwrapped && ordinary.Unwrapped) << m_sysApp.GetPrintedText();
    // The size of the file its pixels make at the default level or, with bFast, at the fastest.
    const auto resavedSize = [&](const QString& strFile, bool bFast) {
        const QImage image = QImage(strFile).convertToFormat(QImage::Format_ARGB32);
        EXPECT_FALSE(image.isNull()) << strFile.toStdString();
        std::vector<uint8_t> vecPixels(size_t(image.width()) * size_t(image.height()) * 4);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(&vecPixels[size_t(y) * size_t(image.width()) * 4], image.constScanLine(image.height() - 1 - y),
                        size_t(image.width()) * 4);
        const std::string strResaved = m_folder.FilePathUtf8(QStringLiteral("resaved.png"));
        EXPECT_TRUE(CExportTexturePacker::SaveBgraImage(strResaved, vecPixels, image.width(), image.height(), "PNG",
                                                        bFast));
        EXPECT_EQ(QImage(QString::fromStdString(strResaved)).convertToFormat(QImage::Format_ARGB32), image);
        return QFileInfo(QString::fromStdString(strResaved)).size();
    };
    for (const char* szSuffix : {"", "_Normal"})
    {
        SCOPED_TRACE(szSuffix);
        const QString strGame = m_folder.FilePath(QStringLiteral("game_Atlas%1.png").arg(szSuffix));
        const QString strOrdinary = m_folder.FilePath(QStringLiteral("ordinary_Atlas%1.png").arg(szSuffix));
        EXPECT_EQ(QFileInfo(strGame).size(), resavedSize(strGame, true));
        EXPECT_LT(resavedSize(strGame, false), QFileInfo(strGame).size());
        EXPECT_EQ(QFileInfo(strOrdinary).size(), resavedSize(strOrdinary, false));
    }
}

// A game export that holds its atlas images packs from them what the packing of their files gives, byte for byte,
// without reading the files (they are overwritten here before the packing); the files still come, with the
// same pixels. A held image whose file cannot be written fails the export's wait for it, named in an error.
TEST_F(ExportRenders, HeldAtlasImagesPackAsTheirFiles)
{
    QDir(m_folder.Path()).mkpath(QStringLiteral("file"));
    QDir(m_folder.Path()).mkpath(QStringLiteral("held"));
    const SAtlasTree fromFile(m_folder, 128, QStringLiteral("file/tree.gv9"));
    const SAtlasTree held(m_folder, 128, QStringLiteral("held/tree.gv9"), true, true);
    ASSERT_TRUE(fromFile.Unwrapped && held.Unwrapped) << m_sysApp.GetPrintedText();
    ASSERT_EQ(fromFile.Geometry->HeldAtlasImages(), nullptr);
    ASSERT_NE(held.Geometry->HeldAtlasImages(), nullptr);
    ASSERT_TRUE(held.Geometry->FinishAtlasSaves()) << m_sysApp.GetPrintedText();
    const std::vector<const char*> vecSuffixes = {"", "_Normal", "_Gloss", "_Specular", "_SubsurfaceColor"};
    for (const char* szSuffix : vecSuffixes)
    {
        const QImage fileImage(m_folder.FilePath(QStringLiteral("file/tree_Atlas%1.png").arg(szSuffix)));
        const QImage heldImage(m_folder.FilePath(QStringLiteral("held/tree_Atlas%1.png").arg(szSuffix)));
        ASSERT_FALSE(fileImage.isNull()) << szSuffix;
        EXPECT_EQ(heldImage.convertToFormat(QImage::Format_ARGB32), fileImage.convertToFormat(QImage::Format_ARGB32))
            << szSuffix;
        // The packing must take the held pixels, not this file.
        QImage other(fileImage.size(), QImage::Format_ARGB32);
        other.fill(qRgba(10, 20, 30, 255));
        ASSERT_TRUE(other.save(m_folder.FilePath(QStringLiteral("held/tree_Atlas%1.png").arg(szSuffix))));
    }

    CExportTexturePacker packer;
    std::map<std::string, QByteArray> amapPacked[2];
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        const SAtlasTree& tree = nRun == 0 ? fromFile : held;
        CTreeGeometry& geometry = *tree.Geometry;
        const QString strFolder = nRun == 0 ? QStringLiteral("file") : QStringLiteral("held");
        geometry.SetTexturePacker(&packer);
        geometry.UseAtlasImagesInMaterials();
        const CAssets::SMaterial& leaf = geometry.Materials.at(tree.Leaf->ID);
        ASSERT_NE(leaf.Maps[eChannelColor].TexFilename.find("_Atlas"), std::string::npos) << strFolder.toStdString();
        std::vector<SPackedTexture> vecPacked;
        ASSERT_TRUE(geometry.PackTextures(leaf, m_folder.FilePathUtf8(strFolder + QStringLiteral("/tree.gv9")),
                                          vecPacked, 1))
            << m_sysApp.GetPrintedText();
        for (const SPackedTexture& sPacked : vecPacked)
        {
            QFile file(m_folder.FilePath(strFolder + QStringLiteral("/") + QString::fromStdString(sPacked.File)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sPacked.File;
            amapPacked[nRun][sPacked.File] = file.readAll();
        }
    }
    ASSERT_EQ(amapPacked[0].size(), 2u);
    EXPECT_TRUE(amapPacked[0] == amapPacked[1]);

    // A held image that cannot be written: the render goes on, the wait for the files fails and names them. The
    // materials still read the held atlas, which is there for the packing though its file is not.
    const SAtlasTree unwritable(m_folder, 64, QStringLiteral("missing/tree.gv9"), true, true);
    ASSERT_TRUE(unwritable.Unwrapped);
    EXPECT_FALSE(unwritable.Geometry->FinishAtlasSaves());
    EXPECT_NE(m_sysApp.GetPrintedText().find("Could not write the atlas image [" +
                                             m_folder.FilePathUtf8(QStringLiteral("missing/tree_Atlas_Gloss.png"))),
              std::string::npos)
        << m_sysApp.GetPrintedText();
    unwritable.Geometry->UseAtlasImagesInMaterials();
    EXPECT_EQ(unwritable.Geometry->Materials.at(unwritable.Leaf->ID).Maps[eChannelNormal].TexFilename,
              m_folder.FilePathUtf8(QStringLiteral("missing/tree_Atlas_Normal.png")));
}

TEST_F(ExportRenders, PackingGivesColoursForUniformSlotsAndFilesOtherwise)
{
    CTempFolder packers;
    CTempFolder user;
    m_sysApp.m_strPackingDir = packers.Path().toStdString();
    m_sysApp.m_strAppDataDir = user.Path().toStdString();
    ASSERT_TRUE(QDir(user.Path()).mkpath(QStringLiteral("texture_packing")));
    ASSERT_NO_FATAL_FAILURE(WritePackerFolder(packers,
              "<GrovanithTexturePacker Shader=\"Default.fx\">\n"
              "\t<Texture0 Suffix=\"_Color\" Type=\"Auto\" />\n"
              "\t<Texture1 Suffix=\"_Normal\" Type=\"Texture\" />\n"
              "\t<Texture2 Suffix=\"_Skipped\" Skip=\"true\" />\n"
              "</GrovanithTexturePacker>\n"));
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

// Materials packed together: each is drawn when it begins and its files are written while the next one is drawn;
// the answers come in the order they are taken. Two materials of one export name write one file, which ends as
// the later one's, whole; a file that cannot be written fails its own material only.
TEST_F(ExportRenders, MaterialsBegunTogetherFinishAsOneAfterTheOther)
{
    CTempFolder packers;
    m_sysApp.m_strPackingDir = packers.Path().toStdString();
    ASSERT_NO_FATAL_FAILURE(WritePackerFolder(packers, "<GrovanithTexturePacker Shader=\"Default.fx\">\n"
                                                       "\t<Texture0 Suffix=\"_Color\" Type=\"Texture\" />\n"
                                                       "</GrovanithTexturePacker>\n"));
    SExportSettings sSettings;
    sSettings.GameExport = true;
    sSettings.TexturePacking = "Game";
    CTreeGeometry geometry(nullptr, sSettings);
    CExportTexturePacker packer;
    geometry.SetTexturePacker(&packer);
    const auto makeMaterial = [](int32_t nId, float fRed) {
        CAssets::SMaterial material;
        material.ID = nId;
        material.Name = "Bark";
        material.Maps[eChannelColor].ColorX = fRed;
        material.Maps[eChannelColor].ColorY = 0.0f;
        material.Maps[eChannelColor].ColorZ = 1.0f - fRed;
        return material;
    };
    const CAssets::SMaterial first = makeMaterial(4, 1.0f);
    const CAssets::SMaterial second = makeMaterial(5, 0.0f);
    const std::string strFile = m_folder.FilePathUtf8(QStringLiteral("tree.gv9"));
    std::unique_ptr<CPendingTexturePack> pFirst = geometry.BeginPackTextures(first, strFile);
    std::unique_ptr<CPendingTexturePack> pSecond = geometry.BeginPackTextures(second, strFile);
    EXPECT_TRUE(geometry.TextureRecords.empty()) << "nothing is recorded before its answer is taken";

    std::vector<SPackedTexture> vecPacked;
    ASSERT_TRUE(CTreeGeometry::FinishPackTextures(pFirst.get(), vecPacked)) << m_sysApp.GetPrintedText();
    ASSERT_EQ(vecPacked.size(), 1u);
    EXPECT_EQ(vecPacked[0].File, "Bark_Color.png");
    ASSERT_TRUE(CTreeGeometry::FinishPackTextures(pSecond.get(), vecPacked));
    EXPECT_EQ(vecPacked[0].File, "Bark_Color.png");
    ASSERT_EQ(geometry.TextureRecords.size(), 2u);
    EXPECT_EQ(geometry.TextureRecords[0].MaterialID, 4);
    EXPECT_EQ(geometry.TextureRecords[1].MaterialID, 5);
    for (const STreeGeometryTextureRecord& sRecord : geometry.TextureRecords)
    {
        EXPECT_EQ(sRecord.Path, m_folder.FilePathUtf8(QStringLiteral("Bark_Color.png")));
        EXPECT_EQ(sRecord.Text, "_Color");
        EXPECT_GT(sRecord.Width, 0);
        EXPECT_EQ(sRecord.Height, sRecord.Width) << "the packing renders square pictures";
    }
    const QImage color(m_folder.FilePath(QStringLiteral("Bark_Color.png")));
    ASSERT_FALSE(color.isNull());
    EXPECT_EQ(color.pixelColor(3, 3), QColor(0, 0, 255, 255)) << "the later material's file";

    // An export folder that is not there: the first material's file fails at its answer, the other one's
    // packing into a folder that is there still succeeds.
    const std::string strMissing = m_folder.FilePathUtf8(QStringLiteral("missing/tree.gv9"));
    pFirst = geometry.BeginPackTextures(first, strMissing);
    pSecond = geometry.BeginPackTextures(second, strFile);
    EXPECT_FALSE(CTreeGeometry::FinishPackTextures(pFirst.get(), vecPacked));
    EXPECT_TRUE(vecPacked.empty());
    EXPECT_NE(m_sysApp.GetPrintedText().find("Could not write the packed texture"), std::string::npos);
    EXPECT_TRUE(CTreeGeometry::FinishPackTextures(pSecond.get(), vecPacked));
    EXPECT_EQ(geometry.TextureRecords.size(), 3u);
    EXPECT_FALSE(CTreeGeometry::FinishPackTextures(nullptr, vecPacked)) << "no packing begun";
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

// Triangles over the same texels: items of one entry (the same square cut in two and in a fan, a triangle
// with far corners over all of it), a wrapping entry whose items' copies land on the same texels (v 0.1..1.1
// at shifts 0 and -1, v 40.1..41.1 at shifts -40 and -41) and a plain entry of the next material over both. Each texel must hold what the triangle drawn last over it
// wrote when everything is drawn one after the other (entries in key order, a wrapping entry's copies from the
// lowest shift up, an entry's triangles in item order), which is what each last-drawn item rendered alone
// writes there. Texture coordinates far from 0 and the random picture make the overlapping triangles' values
// differ in places, so a wrong winner shows in the bytes.
TEST_F(ExportRenders, OverlappingAtlasTrianglesLeaveTheLastDrawnOnTop)
{
    SHandLaidAtlas atlas(WriteNoisePicture(m_folder, QStringLiteral("noise.png")));
    const auto square = [](float fU, float fV, float fSize) {
        return std::vector<OxaVec2>{OxaVec2(fU, fV), OxaVec2(fU + fSize, fV), OxaVec2(fU + fSize, fV + fSize),
                                    OxaVec2(fU, fV), OxaVec2(fU + fSize, fV + fSize), OxaVec2(fU, fV + fSize)};
    };
    const auto fan = [](float fU, float fV) {
        const OxaVec2 centre(fU + 0.37f, fV + 0.61f);
        const OxaVec2 aCorners[4] = {OxaVec2(fU, fV), OxaVec2(fU + 1.0f, fV), OxaVec2(fU + 1.0f, fV + 1.0f),
                                     OxaVec2(fU, fV + 1.0f)};
        std::vector<OxaVec2> vecCorners;
        for (int i = 0; i < 4; ++i)
            vecCorners.insert(vecCorners.end(), {centre, aCorners[i], aCorners[(i + 1) % 4]});
        return vecCorners;
    };
    SUnwrapKey stacked;
    stacked.MaterialID = 1;
    SUnwrapKey wrapping = stacked;
    wrapping.Group = 1;
    SUnwrapKey over;
    over.MaterialID = 2;
    std::map<SUnwrapKey, SUnwrapPlacement> mapPlacements;
    SUnwrapPlacement& sStacked = mapPlacements[stacked]; // the left half, from coordinates 1000.1..1001.1
    sStacked.Min[0] = sStacked.Min[1] = 1000.1f;
    sStacked.Max[0] = sStacked.Max[1] = 1001.1f;
    sStacked.Scale[0] = 0.5f;
    SUnwrapPlacement& sWrapping = mapPlacements[wrapping]; // the right half, v kept
    sWrapping.WrapsV = true;
    sWrapping.Min[0] = 1000.1f;
    sWrapping.Max[0] = 1001.1f;
    sWrapping.Offset[0] = 0.5f;
    sWrapping.Scale[0] = 0.5f;
    SUnwrapPlacement& sOver = mapPlacements[over]; // the middle, over both
    sOver.Max[0] = sOver.Max[1] = 1.0f;
    sOver.Offset[0] = sOver.Offset[1] = 0.25f;
    sOver.Scale[0] = sOver.Scale[1] = 0.5f;

    STreeGeometryItem* pHalves = atlas.AddItem(1, square(1000.1f, 1000.1f, 1.0f));
    STreeGeometryItem* pFan = atlas.AddItem(1, fan(1000.1f, 1000.1f));
    // Corners thousands of cells away round to other places than the square's: its texture coordinates over a
    // texel come out a little different.
    STreeGeometryItem* pFar = atlas.AddItem(1, {OxaVec2(-2000.2f, -2000.6f), OxaVec2(4004.0f, -1999.1f),
                                                OxaVec2(1000.4f, 4005.2f)});
    STreeGeometryItem* pLow = atlas.AddItem(1, square(1000.1f, 0.1f, 1.0f));
    STreeGeometryItem* pHigh = atlas.AddItem(1, square(1000.1f, 40.1f, 1.0f));
    STreeGeometryItem* pBlue = atlas.AddItem(2, square(0.0f, 0.0f, 1.0f));

    constexpr int32_t c_nEdge = 64;
    const QImage all = atlas.Render(m_folder, QStringLiteral("all"),
                                    {{stacked, {pHalves, pFan, pFar}}, {wrapping, {pLow, pHigh}}, {over, {pBlue}}},
                                    mapPlacements, c_nEdge);
    // Alone, in the order their texels are written one after the other: the high item's copies come at
    // shifts -41 and -40, before the low item's at -1 and 0.
    const std::vector<std::pair<SUnwrapKey, STreeGeometryItem*>> vecDrawOrder = {
        {stacked, pHalves}, {stacked, pFan}, {stacked, pFar}, {wrapping, pHigh}, {wrapping, pLow}, {over, pBlue}};
    std::vector<QImage> vecAlone;
    for (const auto& [key, pItem] : vecDrawOrder)
        vecAlone.push_back(atlas.Render(m_folder, QStringLiteral("alone%1").arg(vecAlone.size()), {{key, {pItem}}},
                                        mapPlacements, c_nEdge));
    ASSERT_EQ(all.width(), c_nEdge);
    for (const QImage& image : vecAlone)
        ASSERT_EQ(image.width(), c_nEdge);

    // The fixture shows a wrong winner only where the triangles over a texel write different bytes.
    const auto countDiffering = [&](size_t nFirst, size_t nSecond) {
        int nDiffering = 0;
        for (int y = 0; y < c_nEdge; ++y)
            for (int x = 0; x < c_nEdge; ++x)
                nDiffering += qAlpha(vecAlone[nFirst].pixel(x, y)) != 0 && qAlpha(vecAlone[nSecond].pixel(x, y)) != 0 &&
                                      vecAlone[nFirst].pixel(x, y) != vecAlone[nSecond].pixel(x, y)
                                  ? 1
                                  : 0;
        return nDiffering;
    };
    EXPECT_GT(countDiffering(0, 2), 0) << "the square and the far triangle";
    EXPECT_GT(countDiffering(3, 4), 0) << "the wrapping items' copies";
    EXPECT_GT(countDiffering(2, 5), 0) << "the entries laid over each other";

    const SHandLaidAtlas::SComparison sResult = SHandLaidAtlas::CompareWithLastDrawn(all, vecAlone);
    EXPECT_EQ(sResult.Covered, c_nEdge * c_nEdge) << "the fixture covers the whole image";
    EXPECT_EQ(sResult.Wrong, 0) << "first at " << sResult.FirstWrong;
}

// Many entries of random triangles and quads (two triangles on one diagonal) over each other, corners on the
// half-texel grid (edges through texel centres) or a fine one (centres just beside edges), each entry with a
// cell of its own size and place, so that entries over one texel give it different values: each texel holds
// what the last entry in key order over it, rendered alone, holds there. The later entries hide much of the
// earlier ones, whose triangles are then left out of the draws in part or in whole.
TEST_F(ExportRenders, RandomOverlappingEntriesLeaveTheLastOnTop)
{
    SHandLaidAtlas atlas(WriteNoisePicture(m_folder, QStringLiteral("noise.png")));
    constexpr int32_t c_nEdge = 64;
    std::mt19937 random(1760);
    // On the half-texel grid, or (bFine) on one of 1/64 texel, where texel centres come near edges but not on them.
    bool bFine = false;
    const auto coordinate = [&](int nLow, int nHigh) {
        const int nSteps = bFine ? 32 : 1;
        return static_cast<float>(nLow * nSteps + int(random() % uint32_t((nHigh - nLow) * nSteps + 1))) /
               (2.0f * c_nEdge * nSteps);
    };
    std::map<SUnwrapKey, SUnwrapPlacement> mapPlacements;
    std::map<SUnwrapKey, std::vector<STreeGeometryItem*>> mapAll;
    for (int nEntry = 0; nEntry < 24; ++nEntry)
    {
        SUnwrapKey key;
        key.MaterialID = nEntry % 5 == 4 ? 2 : 1;
        key.Group = static_cast<uint64_t>(nEntry);
        bFine = nEntry % 2 == 1;
        SUnwrapPlacement& sPlacement = mapPlacements[key];
        sPlacement.Max[0] = sPlacement.Max[1] = 1.0f;
        // The cell: corners on the grid again after the scale (a power of two) and the offset.
        sPlacement.Scale[0] = sPlacement.Scale[1] = nEntry % 3 == 0 ? 2.0f : 1.0f;
        sPlacement.Offset[0] = coordinate(-32, 32);
        sPlacement.Offset[1] = coordinate(-32, 32);
        std::vector<OxaVec2> vecCorners;
        const bool bLarge = nEntry >= 18; // late entries over most of the image
        for (int nShape = 0; nShape < 2; ++nShape)
        {
            const auto corner = [&]() {
                const int nLow = bLarge ? -16 : 8;
                const int nHigh = bLarge ? 144 : 120;
                return OxaVec2(coordinate(nLow, nHigh) - sPlacement.Offset[0], coordinate(nLow, nHigh) - sPlacement.Offset[1]) /
                       sPlacement.Scale[0];
            };
            const OxaVec2 a = corner();
            const OxaVec2 b = corner();
            const OxaVec2 c = corner();
            vecCorners.insert(vecCorners.end(), {a, b, c});
            if (random() % 2 == 0)
                vecCorners.insert(vecCorners.end(), {c, b, b + c - a}); // a quad's second half
        }
        mapAll[key] = {atlas.AddItem(key.MaterialID, vecCorners)};
    }
    // On top of them a blue rectangle whose right edge lies 1/64 texel left of a column of texel centres, and
    // under it a noise one whose edge lies 1/64 texel right of them: the noise one still writes that column.
    for (const int nSide : {-1, 1})
    {
        SUnwrapKey key;
        key.MaterialID = nSide < 0 ? 2 : 1;
        key.Group = nSide < 0 ? 101 : 100;
        mapPlacements[key].Max[0] = mapPlacements[key].Max[1] = 1.0f;
        const float fRight = (20.5f + static_cast<float>(nSide) / 64.0f) / c_nEdge;
        const float fLow = 8.0f / c_nEdge;
        const float fHigh = 20.0f / c_nEdge;
        mapAll[key] = {atlas.AddItem(key.MaterialID, {OxaVec2(fLow, fLow), OxaVec2(fRight, fLow), OxaVec2(fRight, fHigh),
                                                      OxaVec2(fLow, fLow), OxaVec2(fRight, fHigh), OxaVec2(fLow, fHigh)})};
    }
    const QImage all = atlas.Render(m_folder, QStringLiteral("all"), mapAll, mapPlacements, c_nEdge);
    ASSERT_EQ(all.width(), c_nEdge);
    std::vector<QImage> vecAlone;
    for (const auto& [key, vecItems] : mapAll) // in key order, the material before the group
    {
        vecAlone.push_back(atlas.Render(m_folder, QStringLiteral("alone%1").arg(vecAlone.size()), {{key, vecItems}},
                                        mapPlacements, c_nEdge));
        ASSERT_EQ(vecAlone.back().width(), c_nEdge);
    }
    const SHandLaidAtlas::SComparison sResult = SHandLaidAtlas::CompareWithLastDrawn(all, vecAlone);
    EXPECT_GT(sResult.Overlapped, c_nEdge * c_nEdge / 2) << "the fixture lays entries over each other";
    EXPECT_EQ(sResult.Wrong, 0) << "first at " << sResult.FirstWrong;
}
