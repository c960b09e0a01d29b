#include "assets/AssetFileCollection.h"
#include "ModelFolderSysApp.h"
#include "TempFolder.h"
#include "TestData.h"
#include "TestPictures.h"
#include "document/PackageOptions.h"
#include "oxacommon/OxaImageBitmap.h"

#include <FreeImage.h>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{
struct SCollectionPictureInfo
{
        FREE_IMAGE_FORMAT eFormat = FIF_UNKNOWN;
        unsigned nWidth = 0;
        unsigned nHeight = 0;
};

SCollectionPictureInfo ReadCollectionPictureInfo(const QString& strPath)
{
    SCollectionPictureInfo sInfo;
    const std::string strUtf8 = strPath.toStdString();
    sInfo.eFormat = FreeImage_GetFileType(strUtf8.c_str(), 0);
    if (sInfo.eFormat == FIF_UNKNOWN)
        return sInfo;
    FIBITMAP* pBitmap = FreeImage_Load(sInfo.eFormat, strUtf8.c_str(), 0);
    if (pBitmap != nullptr)
    {
        sInfo.nWidth = FreeImage_GetWidth(pBitmap);
        sInfo.nHeight = FreeImage_GetHeight(pBitmap);
        FreeImage_Unload(pBitmap);
    }
    return sInfo;
}

// A tree folder and a package folder side by side in a temporary folder; the model is saved into the package
// folder unless a test moves it.
class AssetFileCollectionTest : public CModelFolderSysAppTest
{
    protected:
        AssetFileCollectionTest()
        {
            QDir().mkpath(Tree());
            QDir().mkpath(Package());
            m_sysApp.SetModelFolder(Package());
            m_sOptions.CollectAssets = true;
            m_sOptions.SourceFolder = Tree().toStdString() + "/";
        }

        QString Tree() const { return m_root.FilePath("tree"); }
        QString Package() const { return m_root.FilePath("package"); }
        QString InPackage(const QString& strStored) const { return Package() + "/" + strStored; }
        // Writes a file of its own content (its name) below the temporary folder and answers its full path.
        std::string Source(const QString& strName) const
        {
            QDir().mkpath(QFileInfo(m_root.FilePath(strName)).absolutePath());
            return m_root.WriteFile(strName, strName.toUtf8()).toStdString();
        }
        std::string Relocate(const std::string& strPath, bool bCollect = true)
        {
            return RelocateAssetPath(strPath, bCollect, m_collected, m_sOptions);
        }

        CTempFolder m_root;
        SPackageOptions m_sOptions;
        SCollectedAssetFiles m_collected;
};
} // namespace

TEST(PackageOptions, DefaultsCollectNothingAndKeepSubfolders)
{
    const SPackageOptions sOptions;
    EXPECT_FALSE(sOptions.EmbedMeshes || sOptions.CollectAssets || sOptions.Compress || sOptions.BakeTextures);
    EXPECT_TRUE(sOptions.KeepSubfolders);
    EXPECT_TRUE(sOptions.SourceFolder.empty());
    EXPECT_FALSE(sOptions.ClampTextures || sOptions.ConvertTextures);
    EXPECT_EQ(sOptions.ClampSize, 1024);
    EXPECT_EQ(sOptions.TextureFormat, "PNG");
}

TEST_F(AssetFileCollectionTest, StoredPathsAndCopiesFollowTheFolderRules)
{
    const struct
    {
            const char* szSource; // below the temporary folder; empty for an empty path
            bool bKeepSubfolders;
            const char* szStored;
    } aCases[] = {
        {"", true, ""},
        {"tree/textures/bark.png", true, "textures/bark.png"},
        {"a/bark.png", true, "Assets/bark.png"},
        {"b/bark.png", true, "Assets/bark_2.png"},
        {"c/bark.png", true, "Assets/bark_3.png"},
        {"d/name", true, "Assets/name"},
        {"e/name", true, "Assets/name_2."},
    };
    for (const auto& c : aCases)
    {
        m_sOptions.KeepSubfolders = c.bKeepSubfolders;
        const std::string strSource = *c.szSource ? Source(c.szSource) : std::string();
        EXPECT_EQ(Relocate(strSource), c.szStored) << c.szSource;
        if (*c.szSource)
        {
            EXPECT_EQ(CTempFolder::ReadFile(InPackage(c.szStored)), QByteArray(c.szSource)) << c.szSource;
        }
    }
    EXPECT_FALSE(m_collected.Incomplete);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    // The empty path and nothing else is left out of the package.
    EXPECT_EQ(QDir(Package() + "/Assets").entryList(QDir::Files).size(), 5);
}

TEST_F(AssetFileCollectionTest, OneSourceIsCopiedOnceAndKeepsItsStoredPath)
{
    const std::string strSource = Source("a/bark.png");
    EXPECT_EQ(Relocate(strSource), "Assets/bark.png");
    QFile::remove(InPackage("Assets/bark.png"));
    EXPECT_EQ(Relocate(strSource), "Assets/bark.png");
    EXPECT_FALSE(QFileInfo::exists(InPackage("Assets/bark.png")));
}

TEST_F(AssetFileCollectionTest, BareNamesWithoutSubfoldersStillGetNamesOfTheirOwn)
{
    m_sOptions.KeepSubfolders = false;
    EXPECT_EQ(Relocate(Source("tree/textures/bark.png")), "bark.png");
    EXPECT_EQ(Relocate(Source("a/bark.png")), "bark_2.png");
    EXPECT_EQ(CTempFolder::ReadFile(InPackage("bark.png")), QByteArray("tree/textures/bark.png"));
    EXPECT_EQ(CTempFolder::ReadFile(InPackage("bark_2.png")), QByteArray("a/bark.png"));
}

TEST_F(AssetFileCollectionTest, UncollectedAndBakedPathsAreOnlyMadeRelative)
{
    const std::string strSource = Source("tree/textures/bark.png");
    EXPECT_EQ(Relocate(strSource, false), "../tree/textures/bark.png");

    m_sOptions.BakeTextures = true;
    const std::string strBaked = Source("package/Baked/bark_Color.png");
    EXPECT_EQ(Relocate(strBaked), "Baked/bark_Color.png");
    EXPECT_TRUE(m_collected.Stored.empty());
    EXPECT_FALSE(QFileInfo::exists(InPackage("textures")));
    EXPECT_FALSE(QFileInfo::exists(InPackage("Assets")));
}

TEST_F(AssetFileCollectionTest, AFileThatCannotBeCopiedIsReportedAndKeepsItsOriginalPath)
{
    const std::string strMissing = m_root.FilePathUtf8("a/missing.png");
    EXPECT_EQ(Relocate(strMissing), "../a/missing.png");
    EXPECT_TRUE(m_collected.Incomplete);
    const std::string strPrinted = m_sysApp.GetPrintedText();
    EXPECT_EQ(strPrinted, "<warning>Could not copy [" + strMissing + "] to [" +
                              InPackage("Assets/missing.png").toStdString() + "].\n");
}

TEST_F(AssetFileCollectionTest, AnEarlierPackageIsReplacedButNoSourceIsWrittenOver)
{
    // A stale copy of an earlier save is replaced.
    QDir().mkpath(Package() + "/Assets");
    m_root.WriteFile("package/Assets/bark.png", "stale");
    EXPECT_EQ(Relocate(Source("a/bark.png")), "Assets/bark.png");
    EXPECT_EQ(CTempFolder::ReadFile(InPackage("Assets/bark.png")), QByteArray("a/bark.png"));

    // Saving into the tree's own folder: a file already in place stays the user's original.
    m_sysApp.SetModelFolder(Tree());
    m_collected = SCollectedAssetFiles();
    const std::string strOriginal = Source("tree/textures/leaf.png");
    EXPECT_EQ(Relocate(strOriginal), "textures/leaf.png");
    EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strOriginal)), QByteArray("tree/textures/leaf.png"));

    // A registered source of this write is not the target of another file of the same name.
    m_collected = SCollectedAssetFiles();
    const std::string strInside = Source("tree/Assets/bark.png");
    m_collected.AddSource(strInside);
    EXPECT_EQ(Relocate(Source("a/bark.png")), "Assets/bark_2.png");
    EXPECT_EQ(Relocate(strInside), "Assets/bark.png");
    EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strInside)), QByteArray("tree/Assets/bark.png"));
    EXPECT_FALSE(m_collected.Incomplete);
}

TEST_F(AssetFileCollectionTest, NamesThatWouldLeaveThePackageAreNotCollected)
{
    m_sOptions.KeepSubfolders = false;
    for (const char* szName : {"f/*star.png", "g/c:bark.png"})
    {
        const std::string strSource = Source(szName);
        EXPECT_EQ(Relocate(strSource), m_sysApp.MakePathRelativeToTree(strSource)) << szName;
    }
    EXPECT_TRUE(m_collected.Incomplete);
    EXPECT_TRUE(QDir(Package()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_NE(m_sysApp.GetPrintedText().find("<warning>"), std::string::npos);
}

TEST_F(AssetFileCollectionTest, ClampingScalesLargeImagesDownAndResavesSmallOnes)
{
    m_sOptions.ClampTextures = true;
    ASSERT_TRUE(WriteTestPicture(m_root.FilePath("a/large.png"), 4096, 2048));
    ASSERT_TRUE(WriteTestPicture(m_root.FilePath("a/tall.png"), 100, 400));
    const QString strSmall = m_root.FilePath("a/small.png");
    ASSERT_TRUE(WriteTestPicture(strSmall, 512, 256));
    // Bytes after the picture's end survive a copy but not a re-save.
    {
        QFile file(strSmall);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("trailing bytes");
    }
    m_sOptions.ClampSize = 1024;
    EXPECT_EQ(Relocate(m_root.FilePathUtf8("a/large.png")), "Assets/large.png");
    EXPECT_EQ(Relocate(strSmall.toStdString()), "Assets/small.png");
    m_sOptions.ClampSize = 200;
    EXPECT_EQ(Relocate(m_root.FilePathUtf8("a/tall.png")), "Assets/tall.png");

    const SCollectionPictureInfo sLarge = ReadCollectionPictureInfo(InPackage("Assets/large.png"));
    EXPECT_EQ(sLarge.nWidth, 1024u);
    EXPECT_EQ(sLarge.nHeight, 512u);
    const SCollectionPictureInfo sTall = ReadCollectionPictureInfo(InPackage("Assets/tall.png"));
    EXPECT_EQ(sTall.nWidth, 50u);
    EXPECT_EQ(sTall.nHeight, 200u);
    const SCollectionPictureInfo sSmall = ReadCollectionPictureInfo(InPackage("Assets/small.png"));
    EXPECT_EQ(sSmall.nWidth, 512u);
    EXPECT_EQ(sSmall.nHeight, 256u);
    EXPECT_FALSE(CTempFolder::ReadFile(InPackage("Assets/small.png")).contains("trailing bytes"));

    // A mesh is no image: it is copied as it is.
    const std::string strMesh = Source("a/leaf.obj");
    EXPECT_EQ(Relocate(strMesh), "Assets/leaf.obj");
    EXPECT_EQ(CTempFolder::ReadFile(InPackage("Assets/leaf.obj")), QByteArray("a/leaf.obj"));
    EXPECT_FALSE(m_collected.Incomplete);
}

TEST_F(AssetFileCollectionTest, ConversionChangesTheExtensionAndFallsBackToACopy)
{
    m_sOptions.ConvertTextures = true;
    m_sOptions.TextureFormat = "png";
    ASSERT_TRUE(WriteTestPicture(m_root.FilePath("a/bark.tga"), 8, 4));
    EXPECT_EQ(Relocate(m_root.FilePathUtf8("a/bark.tga")), "Assets/bark.png");
    EXPECT_EQ(ReadCollectionPictureInfo(InPackage("Assets/bark.png")).eFormat, FIF_PNG);
    EXPECT_FALSE(QFileInfo::exists(InPackage("Assets/bark.tga")));

    // A format FreeImage cannot write: the picture is copied under its own extension.
    m_sOptions.TextureFormat = "nosuchformat";
    ASSERT_TRUE(WriteTestPicture(m_root.FilePath("b/leaf.png"), 8, 4));
    EXPECT_EQ(Relocate(m_root.FilePathUtf8("b/leaf.png")), "Assets/leaf.png");
    EXPECT_EQ(CTempFolder::ReadFile(InPackage("Assets/leaf.png")), CTempFolder::ReadFile(m_root.FilePath("b/leaf.png")));
    EXPECT_EQ(QDir(Package() + "/Assets").entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(m_collected.Incomplete);
}

TEST_F(AssetFileCollectionTest, ResavingInsideTheTreeFolderNeverReplacesTheOriginal)
{
    m_sysApp.SetModelFolder(Tree());
    m_sOptions.ClampTextures = true;
    m_sOptions.ClampSize = 16;
    const QString strOriginal = Tree() + "/textures/bark.png";
    ASSERT_TRUE(WriteTestPicture(strOriginal, 64, 32));
    EXPECT_EQ(Relocate(strOriginal.toStdString()), "textures/bark_2.png");
    EXPECT_EQ(ReadCollectionPictureInfo(strOriginal).nWidth, 64u);
    EXPECT_EQ(ReadCollectionPictureInfo(Tree() + "/textures/bark_2.png").nWidth, 16u);
}

TEST_F(AssetFileCollectionTest, DamagedAndOversizedImagesAreCopiedAsTheyAreWhenClampingOrConverting)
{
    // Each is refused by the image loader, quietly: the first would make FreeImage's own reader throw, the
    // second is an icon, a format no texture is stored in.
    const struct
    {
            const char* szName;
            bool bWarns; // the loader names the declared size
    } aCases[] = {{"dds-width-overflow.dds", false}, {"ico-huge-declared.ico", false}};
    m_sOptions.ClampTextures = true;
    m_sOptions.ClampSize = 16;
    m_sOptions.ConvertTextures = true;
    m_sOptions.TextureFormat = "png";
    QDir().mkpath(m_root.FilePath("a"));
    for (const auto& c : aCases)
    {
        m_sysApp.Clear();
        const QByteArray aBytes = ReadTestData(std::string("bad-input/") + c.szName);
        ASSERT_FALSE(aBytes.isEmpty()) << c.szName;
        const std::string strSource = m_root.WriteFile(QString("a/") + c.szName, aBytes).toStdString();
        EXPECT_EQ(Relocate(strSource), std::string("Assets/") + c.szName);
        EXPECT_EQ(CTempFolder::ReadFile(InPackage(QString("Assets/") + c.szName)), aBytes) << c.szName;
        EXPECT_EQ(m_sysApp.GetPrintedText().find("declares") != std::string::npos, c.bWarns) << c.szName;
    }
    EXPECT_EQ(QDir(Package() + "/Assets").entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(m_collected.Incomplete);
}

TEST_F(AssetFileCollectionTest, AClampedJpegTurnedByItsOrientationTagIsNotTurnedAgain)
{
    // A 64 x 32 JPEG whose Exif orientation (6) turns it a quarter: upright it is 32 wide and 64 high.
    QDir().mkpath(m_root.FilePath("a"));
    const std::string strPlain = m_root.FilePathUtf8("a/plain.jpg");
    FIBITMAP* pPlain = FreeImage_Allocate(64, 32, 24);
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, pPlain, strPlain.c_str(), 0));
    FreeImage_Unload(pPlain);
    QByteArray aJpeg = CTempFolder::ReadFile(QString::fromStdString(strPlain));
    const char acTiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    QByteArray aExif = QByteArray("Exif\0\0", 6) + QByteArray(acTiff, sizeof(acTiff));
    const int nSegment = static_cast<int>(aExif.size()) + 2;
    aExif.prepend(QByteArray{"\xff\xe1"} + char(nSegment >> 8) + char(nSegment & 0xff));
    aJpeg.insert(2, aExif);
    const std::string strTurned = m_root.WriteFile("a/turned.jpg", aJpeg).toStdString();
    ASSERT_EQ(FreeImage_GetWidth(LoadImageBitmap(strTurned, false).get()), 32u);

    m_sOptions.ClampTextures = true;
    m_sOptions.ClampSize = 16;
    EXPECT_EQ(Relocate(strTurned), "Assets/turned.jpg");
    const ImageBitmapPtr pCollected = LoadImageBitmap(InPackage("Assets/turned.jpg").toStdString(), false);
    ASSERT_TRUE(pCollected);
    EXPECT_EQ(FreeImage_GetWidth(pCollected.get()), 8u);
    EXPECT_EQ(FreeImage_GetHeight(pCollected.get()), 16u);
}
