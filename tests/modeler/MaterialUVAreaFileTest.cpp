// The UV-area file of the material pane: the writer's bytes (byte-order mark, declaration, comment, the root as
// one empty element without areas, escaped names, "%g" coordinates), the reader (attributes by name, defaults,
// other children and roots, files that are no XML) and the names "Add" gives new areas.
#include "asset_panes/AssetMaterialPane.h"
#include "oxacommon/OxaXMLInterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
class MaterialUVAreaFile : public ::testing::Test
{
    protected:
        void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
        std::string Path(const char* szName) const { return m_dir.filePath(szName).toStdString(); }
        static std::string ReadAll(const std::string& strPath)
        {
            QFile file(QString::fromStdString(strPath));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            return file.readAll().toStdString();
        }
        std::string WriteText(const char* szName, const std::string& strText) const
        {
            QFile file(QString::fromStdString(Path(szName)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(strText.data(), static_cast<qint64>(strText.size()));
            return Path(szName);
        }
        static SUVArea Area(const char* szName, float fX0, float fY0, float fX1, float fY1, float fX2, float fY2,
                            float fX3, float fY3)
        {
            SUVArea sArea;
            sArea.Name = szName;
            sArea.Corner0X = fX0, sArea.Corner0Y = fY0, sArea.Corner1X = fX1, sArea.Corner1Y = fY1;
            sArea.Corner2X = fX2, sArea.Corner2Y = fY2, sArea.Corner3X = fX3, sArea.Corner3Y = fY3;
            return sArea;
        }

        QTemporaryDir m_dir;
};

const std::string c_strHead = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Grovanith UV Areas -->\n";

bool FailEveryBlock(size_t)
{
    return false;
}
} // namespace

TEST_F(MaterialUVAreaFile, NoAreasWriteTheRootAsOneEmptyElementOnTheThirdLine)
{
    ASSERT_TRUE(CAssetMaterialPane::WriteUVAreaFile(Path("none.xml"), {}));
    EXPECT_EQ(ReadAll(Path("none.xml")), c_strHead + "<UVAreas />\n");
}

TEST_F(MaterialUVAreaFile, OneAreaIsATabbedEmptyElementWithEscapedNameAndCorners)
{
    SUVArea sArea; // a new area covers the whole map
    sArea.Name = "A&B";
    ASSERT_TRUE(CAssetMaterialPane::WriteUVAreaFile(Path("one.xml"), {sArea}));
    EXPECT_EQ(ReadAll(Path("one.xml")), c_strHead + "<UVAreas>\n"
                                                    "\t<UVArea Name=\"A&amp;B\" X0=\"0\" Y0=\"0\" X1=\"1\" Y1=\"0\" "
                                                    "X2=\"1\" Y2=\"1\" X3=\"0\" Y3=\"1\" />\n"
                                                    "</UVAreas>\n");
}

TEST_F(MaterialUVAreaFile, CoordinatesAndNamesAreWrittenAsPrintfAndEntities)
{
    const std::vector<SUVArea> vecAreas = {
        Area("<\"q\" 'a'>", 0.000001f, 123456789.0f, -0.25f, 0.5f, 1.5f, 2.0f, 0.333333f, 100.0f)};
    ASSERT_TRUE(CAssetMaterialPane::WriteUVAreaFile(Path("numbers.xml"), vecAreas));
    EXPECT_EQ(ReadAll(Path("numbers.xml")),
              c_strHead + "<UVAreas>\n"
                          "\t<UVArea Name=\"&lt;&quot;q&quot; &apos;a&apos;&gt;\" X0=\"1e-06\" Y0=\"1.23457e+08\" "
                          "X1=\"-0.25\" Y1=\"0.5\" X2=\"1.5\" Y2=\"2\" X3=\"0.333333\" Y3=\"100\" />\n"
                          "</UVAreas>\n");
}

TEST_F(MaterialUVAreaFile, WrittenAreasReadBackInOrderAfterTheExistingOnes)
{
    const std::vector<SUVArea> vecWritten = {Area("Leaf & Stem", 0.1f, 0.2f, 0.9f, 0.2f, 0.9f, 0.8f, 0.1f, 0.8f),
                                             Area("Bud", -0.5f, 0.0f, 1.25f, 0.0f, 1.25f, 1.0f, -0.5f, 1.0f)};
    ASSERT_TRUE(CAssetMaterialPane::WriteUVAreaFile(Path("two.xml"), vecWritten));
    std::vector<SUVArea> vecRead = {Area("Kept", 0, 0, 0, 0, 0, 0, 0, 0)};
    ASSERT_TRUE(CAssetMaterialPane::ReadUVAreaFile(Path("two.xml"), vecRead));
    ASSERT_EQ(vecRead.size(), 3u);
    EXPECT_EQ(vecRead[0].Name, "Kept");
    for (size_t i = 0; i < vecWritten.size(); ++i)
    {
        const SUVArea& a = vecWritten[i];
        const SUVArea& b = vecRead[i + 1];
        EXPECT_EQ(b.Name, a.Name);
        const float afA[8] = {a.Corner0X, a.Corner0Y, a.Corner1X, a.Corner1Y,
                              a.Corner2X, a.Corner2Y, a.Corner3X, a.Corner3Y};
        const float afB[8] = {b.Corner0X, b.Corner0Y, b.Corner1X, b.Corner1Y,
                              b.Corner2X, b.Corner2Y, b.Corner3X, b.Corner3Y};
        for (int k = 0; k < 8; ++k)
            EXPECT_FLOAT_EQ(afB[k], afA[k]) << "area " << i << " value " << k;
    }
}

TEST_F(MaterialUVAreaFile, ReaderTakesAttributesByNameWithDefaultsAndIgnoresOtherChildren)
{
    // No byte-order mark, no declaration; attributes in another order; a comment, text and other elements.
    const std::string strPath = WriteText("loose.xml", "<UVAreas>\n"
                                                       "  <!-- note -->\n"
                                                       "  <UVArea Y3=\"0.75\" X0=\"0.25\" Name=\"Top\" Extra=\"1\"/>\n"
                                                       "  <Other Name=\"No\"/>\n"
                                                       "  <uvarea Name=\"Case\"/>\n"
                                                       "  some text\n"
                                                       "  <UVArea X1=\"abc\"/>\n"
                                                       "  <Group><UVArea Name=\"Nested\"/></Group>\n"
                                                       "</UVAreas>\n");
    std::vector<SUVArea> vecAreas;
    ASSERT_TRUE(CAssetMaterialPane::ReadUVAreaFile(strPath, vecAreas));
    ASSERT_EQ(vecAreas.size(), 2u);
    EXPECT_EQ(vecAreas[0].Name, "Top");
    EXPECT_FLOAT_EQ(vecAreas[0].Corner0X, 0.25f);
    EXPECT_FLOAT_EQ(vecAreas[0].Corner3Y, 0.75f);
    // Missing coordinates read 0, not the corners of a new area.
    EXPECT_FLOAT_EQ(vecAreas[0].Corner1X, 0.0f);
    EXPECT_FLOAT_EQ(vecAreas[0].Corner2Y, 0.0f);
    EXPECT_EQ(vecAreas[1].Name, "Area");
    EXPECT_FLOAT_EQ(vecAreas[1].Corner1X, 0.0f);
    EXPECT_FLOAT_EQ(vecAreas[1].Corner2X, 0.0f);
    EXPECT_FLOAT_EQ(vecAreas[1].Corner3Y, 0.0f);
}

TEST_F(MaterialUVAreaFile, FilesThatAreNoUVAreaDocumentsGiveNothing)
{
    struct SCase
    {
            const char* m_szName;
            const char* m_szText;
    };
    const SCase aCases[] = {
        {"root-area.xml", "<UVArea Name=\"A\" X0=\"0\"><UVArea Name=\"B\"/></UVArea>"},
        {"other-case.xml", "<uvareas><UVArea Name=\"A\"/></uvareas>"},
        {"not-xml.xml", "this is no XML <UVAreas>"},
        {"unclosed.xml", "<UVAreas><UVArea Name=\"A\"/>"},
        {"empty.xml", ""},
    };
    for (const SCase& sCase : aCases)
    {
        std::vector<SUVArea> vecAreas = {Area("Kept", 0, 0, 0, 0, 0, 0, 0, 0)};
        EXPECT_FALSE(CAssetMaterialPane::ReadUVAreaFile(WriteText(sCase.m_szName, sCase.m_szText), vecAreas))
            << sCase.m_szName;
        EXPECT_EQ(vecAreas.size(), 1u) << sCase.m_szName;
    }
    std::vector<SUVArea> vecAreas;
    EXPECT_FALSE(CAssetMaterialPane::ReadUVAreaFile(Path("missing.xml"), vecAreas));
    EXPECT_TRUE(vecAreas.empty());
}

TEST_F(MaterialUVAreaFile, ATargetThatCannotBeWrittenKeepsItsOldBytes)
{
    EXPECT_FALSE(CAssetMaterialPane::WriteUVAreaFile(Path("no-such-folder/areas.xml"), {SUVArea()}));
    EXPECT_FALSE(QDir(m_dir.filePath("no-such-folder")).exists());

    const std::string strOld = WriteText("old.xml", "old bytes");
    const OxaMasterXMLInterface::WriteBlockHook pfnPrevious = OxaMasterXMLInterface::SetWriteBlockHook(FailEveryBlock);
    const bool bWritten = CAssetMaterialPane::WriteUVAreaFile(strOld, {SUVArea()});
    OxaMasterXMLInterface::SetWriteBlockHook(pfnPrevious);
    EXPECT_FALSE(bWritten);
    EXPECT_EQ(ReadAll(strOld), "old bytes");
}

TEST(MaterialUVAreaNames, TheFirstFreeNameFromAreaOn)
{
    struct SCase
    {
            std::vector<const char*> m_vecExisting;
            const char* m_szExpected;
    };
    const SCase aCases[] = {
        {{}, "Area"},
        {{"Area", "Area_2"}, "Area_3"},
        {{"Area_2"}, "Area"},
        {{"area", "Area "}, "Area"}, // compared exactly
        {{"Area", "Area_3"}, "Area_2"},
        {{"Area_2", "Area", "Area_3"}, "Area_4"},
    };
    for (const SCase& sCase : aCases)
    {
        std::vector<SUVArea> vecAreas;
        for (const char* szName : sCase.m_vecExisting)
        {
            vecAreas.emplace_back();
            vecAreas.back().Name = szName;
        }
        EXPECT_EQ(CAssetMaterialPane::NewUVAreaName(vecAreas), sCase.m_szExpected);
    }
}
