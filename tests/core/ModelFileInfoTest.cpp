// The quiet reader of a model file's tree information, as the file browser's loader thread calls it.
#include "document/ModelFileInfo.h"
#include "oxacommon/OxaQuietFileLoad.h"
#include "oxacommon/OxaXMLInterface.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using TInfo = std::map<std::string, std::string>;

class ModelFileInfoTest : public CRecordingSysAppTest
{
    protected:
        CTempFolder m_folder;
};

TEST_F(ModelFileInfoTest, ReadsThePreviewItemsElseTheRootNodesItems)
{
    const QByteArray aPreview = "<?xml version=\"1.0\"?><GrovanithModel><Preview><Info>"
                                "<Item><Key>Author</Key><Value>J. Smith</Value></Item>"
                                "<Item><Key>Names</Key><Value>White oak</Value></Item>"
                                "<Item><Key>Empty</Key><Value></Value></Item></Info></Preview>"
                                "<Tree><TreeInfo><Item Key=\"Author\" Value=\"Other\"/></TreeInfo></Tree>"
                                "</GrovanithModel>";
    const QByteArray aRootOnly = "<?xml version=\"1.0\"?><GrovanithModel><Generators><Node Type=\"Tree\">"
                                 "<TreeInfo><Item Key=\"Biome\" Value=\"Temperate\"/><Item Key=\"\" Value=\"x\"/>"
                                 "</TreeInfo></Node></Generators></GrovanithModel>";
    EXPECT_EQ(ReadModelFileInfo(m_folder.WriteFile("preview.gvm", aPreview).toStdString()),
              (TInfo{{"Author", "J. Smith"}, {"Names", "White oak"}}));
    EXPECT_EQ(ReadModelFileInfo(m_folder.WriteFile("root.gvm", aRootOnly).toStdString()),
              (TInfo{{"Biome", "Temperate"}}));

    // A compressed file reads the same.
    OxaMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFile(m_folder.FilePathUtf8("preview.gvm")));
    ASSERT_TRUE(xml.SaveCompressedFile(m_folder.FilePathUtf8("packed.gvm")));
    EXPECT_EQ(ReadModelFileInfo(m_folder.FilePathUtf8("packed.gvm")).at("Author"), "J. Smith");
}

TEST_F(ModelFileInfoTest, BrokenOrMissingFilesGiveNothingAndPrintNothing)
{
    OxaMasterXMLInterface xml;
    xml.NewDocument("GrovanithModel", "");
    xml.AppendChild("Preview");
    xml.AppendChild("Info");
    for (int i = 0; i < 2000; ++i)
    {
        xml.AppendChild("Item");
        xml.WriteChildString("Key", "Key" + std::to_string(i));
        xml.WriteChildString("Value", "Value");
        xml.GoToParent();
    }
    const std::string strPacked = m_folder.FilePathUtf8("whole.gvm");
    ASSERT_TRUE(xml.SaveCompressedFile(strPacked));
    const QByteArray aPacked = CTempFolder::ReadFile(QString::fromStdString(strPacked));
    ASSERT_GT(aPacked.size(), 200);
    EXPECT_EQ(ReadModelFileInfo(strPacked).size(), 2000u);

    const struct
    {
            const char* szName;
            QByteArray aBytes;
    } aCases[] = {
        {"truncated.gvm", aPacked.left(aPacked.size() / 2)},
        {"text.gvm", "not a model at all"},
        {"cut.gvm", "<?xml version=\"1.0\"?><GrovanithModel><Preview><Info><Item><Key>A</Key>"},
        {"empty.gvm", ""},
    };
    for (const auto& test : aCases)
        EXPECT_TRUE(ReadModelFileInfo(m_folder.WriteFile(test.szName, test.aBytes).toStdString()).empty())
            << test.szName;
    EXPECT_TRUE(ReadModelFileInfo(m_folder.FilePathUtf8("missing.gvm")).empty());
    EXPECT_TRUE(m_sysApp.GetPrintedText().empty()) << m_sysApp.GetPrintedText();
}

TEST_F(ModelFileInfoTest, TheQuietScopeSilencesTheSizeLimitOnItsThreadOnly)
{
    OxaMasterXMLInterface xml;
    xml.NewDocument("GrovanithModel", "");
    for (int i = 0; i < 400; ++i)
        xml.WriteChildString("Line", std::string(100, 'a'));
    const std::string strPath = m_folder.FilePathUtf8("large.gvm");
    ASSERT_TRUE(xml.SaveCompressedFile(strPath));

    OxaMasterXMLInterface reader;
    {
        OxaQuietFileLoadScope quiet;
        EXPECT_TRUE(OxaQuietFileLoadScope::IsQuiet());
        EXPECT_FALSE(reader.LoadFile(strPath, 1024));
    }
    EXPECT_TRUE(m_sysApp.GetPrintedText().empty());
    EXPECT_FALSE(OxaQuietFileLoadScope::IsQuiet());
    EXPECT_FALSE(reader.LoadFile(strPath, 1024));
    EXPECT_NE(m_sysApp.GetPrintedText().find("was not loaded"), std::string::npos);
}
} // namespace
