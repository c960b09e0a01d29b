#include "TempFolder.h"
#include "oxacommon/OxaXMLFileWriter.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{
const std::string c_strHeader = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class XMLFileWriterTest : public ::testing::Test
{
    protected:
        CTempFolder m_folder;
        std::string m_strPath = m_folder.FilePathUtf8("out.xml");

        std::string Written() const { return CTempFolder::ReadFile(QString::fromStdString(m_strPath)).toStdString(); }
};
} // namespace

TEST_F(XMLFileWriterTest, HeaderDependsOnCommentAndDeclarationFlag)
{
    OxaXMLFileWriter writer;
    ASSERT_TRUE(writer.Open(m_strPath.c_str(), "", false));
    writer.Close();
    EXPECT_EQ(Written(), c_strHeader);

    ASSERT_TRUE(writer.Open(m_strPath.c_str(), "", true));
    writer.Close();
    EXPECT_EQ(Written(), "\xEF\xBB\xBF");

    ASSERT_TRUE(writer.Open(m_strPath.c_str(), "a<b", false));
    writer.Close();
    EXPECT_EQ(Written(), c_strHeader + "<!-- a&lt;b -->\n");
}

TEST_F(XMLFileWriterTest, LaysOutElementsTextAndAttributes)
{
    OxaXMLFileWriter writer;
    ASSERT_TRUE(writer.Open(m_strPath.c_str(), "", false));
    writer.BeginElement("Root");
    writer.BeginElement("Objects");
    writer.EndElement();
    writer.WriteTextElement("Name", "Bark & Moss");
    writer.BeginElement("Mesh");
    writer.AddAttribute("Count", 3);
    writer.AddAttribute("Scale", 0.5);
    writer.AddAttribute("Label", std::string("\"x\""));
    writer.BeginElement("Lod");
    writer.WriteText("1");
    writer.EndElement();
    writer.EndElement();
    writer.EndElement();
    writer.Close();
    EXPECT_EQ(Written(), c_strHeader + "<Root>\n"
                                       "\t<Objects />\n"
                                       "\t<Name>Bark &amp; Moss</Name>\n"
                                       "\t<Mesh Count=\"3\" Scale=\"0.5\" Label=\"&quot;x&quot;\">\n"
                                       "\t\t<Lod>1</Lod>\n"
                                       "\t</Mesh>\n"
                                       "</Root>\n");
}

TEST_F(XMLFileWriterTest, ClosingEndsOpenElementsInnermostFirst)
{
    {
        OxaXMLFileWriter writer;
        ASSERT_TRUE(writer.Open(m_strPath.c_str(), "", true));
        writer.BeginElement("A");
        writer.BeginElement("B");
        writer.BeginElement("C");
        // Destruction closes the file.
    }
    EXPECT_EQ(Written(), "\xEF\xBB\xBF<A>\n\t<B>\n\t\t<C />\n\t</B>\n</A>\n");

    // Reopening ends the previous file first.
    OxaXMLFileWriter writer;
    ASSERT_TRUE(writer.Open(m_strPath.c_str(), "", true));
    writer.BeginElement("A");
    writer.WriteText("t");
    std::string strSecond = m_folder.FilePathUtf8("second.xml");
    ASSERT_TRUE(writer.Open(strSecond.c_str(), "", true));
    EXPECT_EQ(writer.GetDepth(), 0);
    EXPECT_EQ(Written(), "\xEF\xBB\xBF<A>t</A>\n");
}

TEST_F(XMLFileWriterTest, FailedOpenLeavesWriterClosedAndInert)
{
    OxaXMLFileWriter writer;
    std::string strBad = m_folder.FilePathUtf8("missing/folder/out.xml");
    EXPECT_FALSE(writer.Open(strBad.c_str(), "", false));
    EXPECT_FALSE(writer.IsOpen());
    writer.BeginElement("A");
    writer.AddAttribute("n", 1);
    writer.EndElement();
    EXPECT_EQ(writer.GetDepth(), 0);
    EXPECT_EQ(writer.GetFile(), nullptr);
}

// A discarded document leaves the target as it was (an older file with its bytes, no new file where none was)
// and the writer closed, ready for the next document.
TEST_F(XMLFileWriterTest, DiscardLeavesTheTargetAsItWas)
{
    OxaXMLFileWriter writer;
    ASSERT_TRUE(writer.Open(m_strPath.c_str(), "", false));
    writer.BeginElement("Old");
    ASSERT_TRUE(writer.Close());
    const std::string strOld = Written();
    ASSERT_TRUE(writer.Open(m_strPath.c_str(), "", false));
    writer.BeginElement("New");
    writer.BeginElement("Child");
    writer.Discard();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.GetDepth(), 0);
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(Written(), strOld);

    const std::string strFresh = m_folder.FilePathUtf8("fresh.xml");
    ASSERT_TRUE(writer.Open(strFresh.c_str(), "", false));
    writer.Discard();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(strFresh)));
    EXPECT_EQ(m_folder.FilesBelow(m_folder.Path()), QStringList{"out.xml"}); // no temporary left behind
}

TEST(EscapeXmlText, ReplacesTheFiveXmlCharacters)
{
    EXPECT_EQ(EscapeXmlText("a\"b&c'd<e>f\xC3\xA9"), "a&quot;b&amp;c&apos;d&lt;e&gt;f\xC3\xA9");
}
