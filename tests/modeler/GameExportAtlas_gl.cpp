// A one-tree Games export with an OpenGL context: with "Atlas:Include" laying the materials out, the texture
// coordinates the OBJ file writes and the packed textures its library names agree. Every vertex shows, on the
// texture its material's library entry names, what the same vertex shows in the export that lays nothing out
// (its own coordinates on its material's own texture), and the atlas image is written beside the file.
#include "GeneratorGroupSysApp.h"
#include "GlContextFixture.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "assets/Assets.h"
#include "export_dialog/ExportManager.h"
#include "geometry/ExportSettings.h"
#include "model/TreeModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
class CGameAtlasSysApp : public CGeneratorGroupSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
        bool IsBatchMode() override { return true; }
        std::string GetTexturePackingDir() override { return GROVANITH_TEST_DATA_DIR "/../../texture_packing"; }
};

// The OBJ as its texture coordinates and, per corner of its faces, the coordinate's index and the material the
// face is under; the library as each material's colour image.
struct SObjTexturing
{
        std::vector<std::array<float, 2>> Coordinates;
        std::vector<std::pair<std::string, int>> Corners; // material name, coordinate index
        std::map<std::string, QString> Images;

        explicit SObjTexturing(const QString& strObj)
        {
            QFile obj(strObj);
            EXPECT_TRUE(obj.open(QIODevice::ReadOnly | QIODevice::Text)) << strObj.toStdString();
            std::string strMaterial;
            for (const QByteArray& line : obj.readAll().split('\n'))
            {
                const QList<QByteArray> listParts = line.simplified().split(' ');
                if (listParts.size() >= 3 && listParts[0] == "vt")
                    Coordinates.push_back({listParts[1].toFloat(), listParts[2].toFloat()});
                else if (listParts.size() >= 2 && listParts[0] == "usemtl")
                    strMaterial = listParts[1].toStdString();
                else if (listParts.size() >= 4 && listParts[0] == "f")
                    for (qsizetype i = 1; i < listParts.size(); ++i)
                        Corners.emplace_back(strMaterial, listParts[i].split('/').value(1).toInt() - 1);
            }
            QFile library(strObj.left(strObj.size() - 4) + QStringLiteral(".mtl"));
            EXPECT_TRUE(library.open(QIODevice::ReadOnly | QIODevice::Text));
            std::string strEntry;
            for (const QByteArray& line : library.readAll().split('\n'))
            {
                const QList<QByteArray> listParts = line.simplified().split(' ');
                if (listParts.size() >= 2 && listParts[0] == "newmtl")
                    strEntry = listParts[1].toStdString();
                else if (listParts.size() >= 2 && listParts[0] == "map_Kd")
                    Images[strEntry] = QFileInfo(strObj).dir().filePath(QString::fromUtf8(listParts[1]));
            }
        }
};

// The texel a coordinate reads (repeating, v upward from the image's bottom row).
QRgb TexelAt(const QImage& image, float u, float v)
{
    const float fU = u - std::floor(u);
    const float fV = v - std::floor(v);
    const int x = std::clamp(int(fU * float(image.width())), 0, image.width() - 1);
    const int y = std::clamp(image.height() - 1 - int(fV * float(image.height())), 0, image.height() - 1);
    return image.pixel(x, y);
}

int ColourDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

class GameExportAtlas : public CGlContextFixture
{
    protected:
        void SetUp() override
        {
            CGlContextFixture::SetUp();
            if (!HasContext())
                GTEST_SKIP() << "no OpenGL context";
        }

        CGameAtlasSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};
} // namespace

TEST_F(GameExportAtlas, CoordinatesPointIntoTheTexturesTheFileNames)
{
    // Branches carrying leaves; the bark a picture that changes colour across and along it, the leaves green.
    CSampleTreeKit kit(SSampleTreeRecipe{"atlas", 3, 0, 4, "Branch", "Leaf Mesh", "Bark"});
    kit.UseLeafMaterial(kit.Leaves(), "Leaf", -1);
    ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
    kit.ShapeAsTree();
    kit.ComputeSynchronously();
    QImage bark(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bark.setPixel(x, y, qRgba(x * 4, 40, y * 4, 255));
    ASSERT_TRUE(bark.save(m_folder.FilePath(QStringLiteral("bark.png"))));
    QImage leaf(64, 64, QImage::Format_ARGB32);
    leaf.fill(qRgba(0, 255, 0, 255));
    ASSERT_TRUE(leaf.save(m_folder.FilePath(QStringLiteral("leaf.png"))));
    for (CAssets::SMaterial& material : kit.Model().GetAssets().m_asMaterials)
        if (material.Name == "Bark" || material.Name == "Leaf")
            material.Maps[0].TexFilename = m_folder.FilePathUtf8(material.Name == "Bark" ? "bark.png" : "leaf.png");

    const auto exportTo = [&](const QString& strName, int32_t nInclude) {
        SExportSettings sSettings;
        sSettings.GameExport = true;
        sSettings.AtlasInclude = nInclude;
        sSettings.TextureAtlasResolution = 256;
        CExportManager manager;
        EXPECT_TRUE(manager.Export(&kit.Model(), sSettings, m_folder.FilePath(strName), {}))
            << m_sysApp.GetPrintedText();
    };
    QDir().mkpath(m_folder.FilePath(QStringLiteral("own")));
    QDir().mkpath(m_folder.FilePath(QStringLiteral("atlas")));
    exportTo(QStringLiteral("own/tree.obj"), 0);
    exportTo(QStringLiteral("atlas/tree.obj"), 2);
    const SObjTexturing own(m_folder.FilePath(QStringLiteral("own/tree.obj")));
    const SObjTexturing atlas(m_folder.FilePath(QStringLiteral("atlas/tree.obj")));
    ASSERT_EQ(own.Corners, atlas.Corners);
    ASSERT_EQ(own.Coordinates.size(), atlas.Coordinates.size());
    // The atlas is written beside the file it lays out.
    EXPECT_FALSE(
        QDir(m_folder.FilePath(QStringLiteral("atlas"))).entryList({QStringLiteral("tree_Atlas.*")}).isEmpty());
    EXPECT_TRUE(QDir(m_folder.FilePath(QStringLiteral("own"))).entryList({QStringLiteral("*_Atlas*")}).isEmpty());

    std::map<QString, QImage> mapImages;
    const auto image = [&](const SObjTexturing& file, const std::string& strMaterial) -> const QImage& {
        const QString strPath = file.Images.count(strMaterial) != 0 ? file.Images.at(strMaterial) : QString();
        if (mapImages.count(strPath) == 0)
            mapImages[strPath] = QImage(strPath).convertToFormat(QImage::Format_ARGB32);
        return mapImages[strPath];
    };
    std::map<std::string, int> mapCompared, mapAgreeing;
    for (const auto& [strMaterial, nCoordinate] : atlas.Corners)
    {
        const QImage& ownImage = image(own, strMaterial);
        const QImage& atlasImage = image(atlas, strMaterial);
        ASSERT_FALSE(ownImage.isNull()) << strMaterial;
        ASSERT_FALSE(atlasImage.isNull()) << strMaterial;
        const auto& [u, v] = own.Coordinates[size_t(nCoordinate)];
        // Where the own texture's colour changes within a texel's reach the comparison says nothing.
        const float fU = u - std::floor(u), fV = v - std::floor(v);
        if (fU < 0.05f || fU > 0.95f || fV < 0.05f || fV > 0.95f)
            continue;
        const QRgb uiOwn = TexelAt(ownImage, u, v);
        if (qAlpha(uiOwn) != 255)
            continue;
        // The atlas coordinate may sit on its cell's edge: the nearest texel of the cell counts.
        const auto& [ua, va] = atlas.Coordinates[size_t(nCoordinate)];
        int nBest = 256;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const QRgb uiAtlas = TexelAt(atlasImage, ua + float(dx) / float(atlasImage.width()),
                                             va + float(dy) / float(atlasImage.height()));
                if (qAlpha(uiAtlas) == 255)
                    nBest = std::min(nBest, ColourDistance(uiOwn, uiAtlas));
            }
        ++mapCompared[strMaterial];
        mapAgreeing[strMaterial] += nBest <= 40 ? 1 : 0;
    }
    for (const char* szMaterial : {"Bark"})
    {
        EXPECT_GT(mapCompared[szMaterial], 50) << szMaterial;
        EXPECT_GE(mapAgreeing[szMaterial] * 100, mapCompared[szMaterial] * 98)
            << szMaterial << ": " << mapAgreeing[szMaterial] << " of " << mapCompared[szMaterial];
    }
    for (const auto& [strPath, picture] : mapImages)
        if (strPath.contains(QStringLiteral("/atlas/")))
            SaveTestArtifact(picture, QFileInfo(strPath).completeBaseName());
}
