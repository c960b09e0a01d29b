// The asset drag's payload (the bytes the 3D view, the tree window and the generation editor decode), the drop test
// of image files and the asset name a file gives, without widgets.
#include "asset_panes/AssetDragPayload.h"
#include "asset_panes/AssetImageFiles.h"

#include <QMimeData>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// The payload is three 32-bit integers in argument order: kind, library index, asset id.
TEST(AssetDragPayload, TwelveLittleEndianBytesUnderTheKindsOneFormat)
{
    // The caller owns the returned object, so the test holds it in a unique_ptr.
    const std::unique_ptr<QMimeData> pMask(MakeAssetMimeData(4, 2, 17));
    ASSERT_NE(pMask, nullptr);
    EXPECT_EQ(pMask->formats(), QStringList{"GV_Mask"});
    // 17 is 0x11 and sits in the first byte of its group of four, so the low byte comes first.
    EXPECT_EQ(pMask->data("GV_Mask"), QByteArray::fromHex("040000000200000011000000"));

    // A material set drags as a material: kind 1 under "GV_Material".
    const std::unique_ptr<QMimeData> pSet(MakeAssetMimeData(1, 7, 300));
    ASSERT_NE(pSet, nullptr);
    EXPECT_EQ(pSet->formats(), QStringList{"GV_Material"});
    // 300 is 0x012C, written 2c 01 00 00; an id above 255 also shows the order of the bytes within
    // a value.
    EXPECT_EQ(pSet->data("GV_Material"), QByteArray::fromHex("01000000070000002c010000"));

    for (const auto& [nKind, szFormat] :
         {std::pair{2, "GV_Mesh"}, std::pair{3, "GV_Roughness"}, std::pair{1, "GV_Material"}})
        EXPECT_STREQ(AssetFormatForKind(nKind), szFormat);
    // Kinds 0 and 5 lie just outside the range 1 to 4 and give a null pointer, not an object
    // without formats.
    EXPECT_EQ(MakeAssetMimeData(0, 0, 1), nullptr);
    EXPECT_EQ(MakeAssetMimeData(5, 0, 1), nullptr);
}

TEST(AssetDragPayload, OnlyExactlyTwelveBytesReadAsAnAsset)
{
    SAssetDrop drop;
    // The -1 checks that the sign survives, and the four differing bytes of the id that none trade
    // places.
    ASSERT_TRUE(ReadAssetPayload(MakeAssetPayload(3, -1, 0x12345678), drop));
    EXPECT_EQ(drop.m_nKind, 3);
    EXPECT_EQ(drop.m_nLibraryIndex, -1);
    EXPECT_EQ(drop.m_nAssetId, 0x12345678);

    // The nines are markers: a refused read must leave the caller's values as they were.
    const SAssetDrop untouched{9, 9, 9};
    // 24 bytes would hold two whole payloads and are refused too, so a multiple of twelve is not
    // enough.
    for (const QByteArray& data : {QByteArray(), QByteArray(11, '\1'), QByteArray(13, '\1'), QByteArray(24, '\0')})
    {
        SAssetDrop read = untouched;
        EXPECT_FALSE(ReadAssetPayload(data, read)) << data.size();
        EXPECT_EQ(read.m_nKind, 9);
        EXPECT_EQ(read.m_nAssetId, 9);
    }
}

// Both '/' and '\' end the folder part, and only the last extension is cut off.
TEST(AssetImageFiles, NameFromPath)
{
    const struct
    {
            const char* m_szPath;
            const char* m_szName;
    } asCases[] = {
        {"/a/b/leaf.png", "leaf"},
        {"/maps/bark_height.tif", "bark_height"},
        {"C:\\maps\\moss.tga", "moss"},
        {"/maps.v2/bark", "bark"}, // the folder's '.' is not the file's extension
        {"/a/b/leaf.tar.png", "leaf.tar"},
        {"leaf", "leaf"},
    };
    for (const auto& sCase : asCases)
        EXPECT_EQ(AssetNameFromPath(sCase.m_szPath), sCase.m_szName) << sCase.m_szPath;
}

// Case does not matter, and a name without an extension passes. The test creates none of these
// files, so the answer has to come from the path's text.
TEST(AssetImageFiles, DropTestOfExtensions)
{
    const struct
    {
            const char* m_szPath;
            bool m_bAccepted;
    } asCases[] = {
        {"/p/photo.JPG", true}, {"/p/noextension", true}, {"/p/leaf.jp", true},  {"/p/leaf.dds", true},
        {"/p/leaf.psd", false}, {"/p/leaf.png", true},    {"/p/leaf.exr", true}, {"/p/leaf.obj", false},
    };
    for (const auto& sCase : asCases)
        EXPECT_EQ(IsAcceptedImageFile(sCase.m_szPath), sCase.m_bAccepted) << sCase.m_szPath;
}
} // namespace
