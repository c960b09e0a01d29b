#include "AllocationMeter.h"
#include "DecimalCommaLocale.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestData.h"
#include "oxacommon/OxaBase64.h"
#include "oxacommon/OxaFileTextSize.h"
#include "oxacommon/OxaXMLInterface.h"

#include <QDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <zlib.h>

namespace
{
const char c_szModelXml[] = "<?xml version=\"1.0\"?>\n<Model>\n\t<Name>Oak</Name>\n\t<Count>3</Count>\n</Model>\n";

void WriteGzip(const std::string& strPath, const QByteArray& aBytes)
{
    gzFile file = gzopen(strPath.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, aBytes.constData(), static_cast<unsigned>(aBytes.size())), aBytes.size());
    ASSERT_EQ(gzclose(file), Z_OK);
}

class XMLInterfaceFileTest : public ::testing::Test
{
    protected:
        CTempFolder m_folder;
        std::string Path(const char* szName) const { return m_folder.FilePathUtf8(szName); }
        std::string WriteFile(const char* szName, const QByteArray& aBytes) const
        {
            return m_folder.WriteFile(szName, aBytes).toStdString();
        }
};
} // namespace

TEST_F(XMLInterfaceFileTest, LoadsPlainAndGzipFilesUpToTheEndMarker)
{
    const QByteArray aXml(c_szModelXml);
    QByteArray aWithMarker = aXml + "GVR 06.0.0" + QByteArray("\x00\x01\xFF<broken", 10);

    std::string strPlain = WriteFile("plain.gvm", aXml);
    std::string strMarked = WriteFile("marked.gvm", aWithMarker);
    std::string strGzip = Path("packed.gvm");
    WriteGzip(strGzip, aWithMarker);

    OxaMasterXMLInterface reference;
    ASSERT_TRUE(reference.LoadFile(strPlain));
    EXPECT_EQ(reference.GetRootName(), "Model");
    EXPECT_EQ(reference.ReadChildString("Name", ""), "Oak");
    for (const std::string& strPath : {strMarked, strGzip})
    {
        OxaMasterXMLInterface xml;
        ASSERT_TRUE(xml.LoadFile(strPath)) << strPath;
        EXPECT_EQ(xml.SaveToString(), reference.SaveToString()) << strPath;
    }
}

TEST_F(XMLInterfaceFileTest, AMarkerAcrossTheReadChunkBoundaryIsFound)
{
    // The marker starts 5 bytes before the end of the first 0x20000-byte read.
    QByteArray aXml("<Model><Name>Oak</Name></Model>");
    aXml += QByteArray(0x20000 - 5 - aXml.size(), ' ');
    std::string strPath = WriteFile("long.gvm", aXml + "GVR 06.0.0" + QByteArray(300000, '\x01'));
    OxaMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFile(strPath));
    EXPECT_EQ(xml.ReadChildString("Name", ""), "Oak");
}

TEST_F(XMLInterfaceFileTest, ACompressedFileThatInflatesPastTheLimitIsRefusedWithAnError)
{
    static_assert(OxaMasterXMLInterface::c_nMaxFileText == size_t(1) << 30);
    CRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    // Zeros compress about a thousand to one: a file of a few kilobytes holds megabytes of text.
    std::string strZeros = Path("zeros.gvm");
    WriteGzip(strZeros, QByteArray(3 << 20, '\0'));
    OxaMasterXMLInterface xml;
    EXPECT_FALSE(xml.LoadFile(strZeros, size_t(1) << 20));
    EXPECT_FALSE(xml.IsUsable());
    EXPECT_EQ(sysApp.GetPrintedText(),
              "<error>'" + strZeros + "' expands to more than 1 MiB of text and was not loaded.\n");
    // Below the limit the reader goes on: zeros are no XML, which the caller reports.
    sysApp.Clear();
    EXPECT_FALSE(xml.LoadFile(strZeros, size_t(4) << 20));
    EXPECT_EQ(sysApp.GetPrintedText(), "");
}

TEST_F(XMLInterfaceFileTest, TheTextLimitBoundsTheReadBuffer)
{
    if (!CAllocationMeter::IsMeasuring())
        GTEST_SKIP() << "allocations are measured in the sanitizer build only";
    CRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    std::string strZeros = Path("zeros.gvm");
    WriteGzip(strZeros, QByteArray(24 << 20, '\0'));
    for (const size_t nLimit : {size_t(1) << 20, (size_t(5) << 20) + 3, size_t(16) << 20})
    {
        OxaMasterXMLInterface xml;
        bool bLoaded = true;
        size_t nLargest = 0;
        {
            CAllocationMeter meter;
            bLoaded = xml.LoadFile(strZeros, nLimit);
            nLargest = meter.GetLargestBlockBytes();
        }
        EXPECT_FALSE(bLoaded);
        // The buffer ends one byte past the limit; zlib's own blocks are far smaller.
        EXPECT_EQ(nLargest, nLimit + 1) << nLimit;
    }
    // A file below the limit reads whole.
    const std::string strXml = WriteFile("model.gvm", QByteArray(c_szModelXml) + QByteArray(3 << 20, ' '));
    OxaMasterXMLInterface xml;
    EXPECT_TRUE(xml.LoadFile(strXml, size_t(4) << 20));
    EXPECT_EQ(xml.ReadChildString("Name", ""), "Oak");

    // A compressed file whose trailer gives its text's size is read into one block of that size and the byte of
    // the read that finds the end: no doubling, no copy for the parser.
    QByteArray aText("<Model><Name>Oak</Name><Pad>");
    uint32_t uiState = 99;
    while (aText.size() < (2 << 20))
    {
        uiState = uiState * 1664525u + 1013904223u;
        aText += char('a' + (uiState >> 24) % 26);
    }
    aText += "</Pad></Model>";
    const std::string strPacked = Path("packed.gvm");
    WriteGzip(strPacked, aText);
    OxaMasterXMLInterface packed;
    size_t nLargest = 0;
    {
        CAllocationMeter meter;
        EXPECT_TRUE(packed.LoadFile(strPacked));
        nLargest = meter.GetLargestBlockBytes();
    }
    EXPECT_EQ(packed.ReadChildString("Name", ""), "Oak");
    EXPECT_EQ(nLargest, size_t(aText.size()) + 1);
}

// The first guess of a file's text size: a gzip file's trailer within forty times its length, another file's own
// size, nothing for what is no readable file.
TEST_F(XMLInterfaceFileTest, TheExpectedTextSizeOfAFile)
{
    // Text that compresses a few times, not a thousand.
    QByteArray aText;
    uint32_t uiState = 12345;
    for (int i = 0; i < 200000; ++i)
    {
        uiState = uiState * 1664525u + 1013904223u;
        aText += char('a' + (uiState >> 24) % 26);
    }
    const std::string strTrue = Path("true.gz");
    WriteGzip(strTrue, aText);
    const QByteArray aPacked = CTempFolder::ReadFile(QString::fromStdString(strTrue));
    const size_t nPacked = size_t(aPacked.size());
    ASSERT_LT(size_t(aText.size()), nPacked * c_nLikelyTextInflation);
    const auto withTrailer = [&](uint32_t uiClaim) {
        QByteArray aLying = aPacked;
        for (int i = 0; i < 4; ++i)
            aLying[aLying.size() - 4 + i] = char((uiClaim >> (8 * i)) & 0xFF);
        return aLying;
    };
    const QByteArray aShortGzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x01\x02\x03", 13);
    // As short as a gzip file with a trailer can be: a header and a trailer whose size field claims 500 bytes.
    const QByteArray aShortestGzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\xf4\x01\x00\x00", 18);
    ASSERT_TRUE(QDir(QString::fromStdString(Path(""))).mkpath("folder"));
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    struct SCase
    {
            const char* szName;
            std::string strPath;
            size_t nExpected;
    };
    const SCase aCases[] = {
        {"true trailer", strTrue, size_t(aText.size())},
        {"trailer of 10", WriteFile("ten.gz", withTrailer(10)), 10},
        {"trailer past forty times", WriteFile("huge.gz", withTrailer(0xFFFFFFFFu)), nPacked * c_nLikelyTextInflation},
        {"plain text", WriteFile("plain.xml", aText.left(1000)), 1000},
        // Plain files that share one of the gzip's two first bytes, their last four bytes a claim of 10.
        {"second byte of a gzip", WriteFile("second.xml", "x\x8b" + aText.left(94) + QByteArray("\x0a\0\0\0", 4)), 100},
        {"first byte of a gzip", WriteFile("first.xml", "\x1fx" + aText.left(94) + QByteArray("\x0a\0\0\0", 4)), 100},
        {"gzip head, too short for a trailer", WriteFile("short.gz", aShortGzip), 13},
        {"the shortest gzip", WriteFile("shortest.gz", aShortestGzip), 500},
        {"empty", WriteFile("empty.xml", ""), 0},
        {"missing", Path("missing.xml"), 0},
        {"folder", Path("folder"), 0},
        {"pipe", Path("pipe"), 0},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(ExpectedFileTextBytes(c.strPath), c.nExpected) << c.szName;
}

// A gzip file's trailer names the size of its text, which the reader takes as its first guess of the room it
// needs. zlib checks that size at the end, so a trailer that lies (zero, too small, far too large) makes a damaged
// file that is refused; a huge claim of a small file does not become a huge buffer on the way.
TEST_F(XMLInterfaceFileTest, AGzipTrailerThatLiesIsRefusedWithoutAHugeBuffer)
{
    const QByteArray aXml = QByteArray(c_szModelXml) + QByteArray(300000, ' ');
    const std::string strTrue = Path("true.gvm");
    WriteGzip(strTrue, aXml);
    OxaMasterXMLInterface reference;
    ASSERT_TRUE(reference.LoadFile(strTrue));
    EXPECT_EQ(reference.ReadChildString("Name", ""), "Oak");
    const QByteArray aPacked = CTempFolder::ReadFile(QString::fromStdString(strTrue));
    for (const uint32_t uiClaim : {0u, 10u, 0xFFFFFFFFu})
    {
        QByteArray aLying = aPacked;
        for (int i = 0; i < 4; ++i)
            aLying[aLying.size() - 4 + i] = char((uiClaim >> (8 * i)) & 0xFF);
        const std::string strLying = WriteFile("lying.gvm", aLying);
        OxaMasterXMLInterface xml;
        size_t nLargest = 0;
        {
            CAllocationMeter meter;
            EXPECT_FALSE(xml.LoadFile(strLying)) << uiClaim;
            nLargest = meter.GetLargestBlockBytes();
        }
        EXPECT_FALSE(xml.IsUsable()) << uiClaim;
        if (CAllocationMeter::IsMeasuring())
        {
            EXPECT_LT(nLargest, size_t(64) << 20) << uiClaim;
        }
    }
}

TEST_F(XMLInterfaceFileTest, LoadFailuresLeaveAnEmptyDocument)
{
    OxaMasterXMLInterface xml;
    xml.NewDocument("Old", "");
    std::string strMarkerFirst = WriteFile("marker.gvm", QByteArray("GVR 06.0.0") + c_szModelXml);
    std::string strBroken = WriteFile("broken.gvm", "<Model><Name>Oak</Model>");
    std::string strEmpty = WriteFile("empty.gvm", "");
    std::string strTruncatedGzip = Path("truncated.gvm");
    WriteGzip(strTruncatedGzip, QByteArray(c_szModelXml).repeated(2000));
    QByteArray aGzip = CTempFolder::ReadFile(QString::fromStdString(strTruncatedGzip));
    WriteFile("truncated.gvm", aGzip.left(aGzip.size() / 2));

    for (const std::string& strPath : {strMarkerFirst, strBroken, strEmpty, strTruncatedGzip, Path("missing.gvm")})
    {
        EXPECT_FALSE(xml.LoadFile(strPath)) << strPath;
        EXPECT_FALSE(xml.IsUsable()) << strPath;
        EXPECT_EQ(xml.SaveToString(), "") << strPath;
        EXPECT_EQ(xml.GetRootName(), "") << strPath;
    }
}

TEST_F(XMLInterfaceFileTest, SavedFilesAreGzipAndReadBack)
{
    OxaMasterXMLInterface xml;
    xml.NewDocument("Model", "saved by a test");
    xml.WriteChildString("Name", "Birch & Co");
    std::string strPath = Path("saved.gvm");
    ASSERT_TRUE(xml.SaveCompressedFile(strPath));
    QByteArray aBytes = CTempFolder::ReadFile(QString::fromStdString(strPath));
    ASSERT_GE(aBytes.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(aBytes[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(aBytes[1]), 0x8B);

    OxaMasterXMLInterface loaded;
    ASSERT_TRUE(loaded.LoadFile(strPath));
    EXPECT_EQ(loaded.ReadChildString("Name", ""), "Birch & Co");

    EXPECT_FALSE(xml.SaveCompressedFile(Path("no/such/folder.gvm")));
    OxaMasterXMLInterface empty;
    EXPECT_FALSE(empty.SaveCompressedFile(Path("empty.gvm")));
}

TEST(XMLInterface, NewDocumentSerialisesWithDeclarationCommentAndTabs)
{
    OxaMasterXMLInterface xml;
    xml.NewDocument("Model", "note");
    xml.AppendChild("Object");
    xml.WriteChildInt("Seed", -7);
    xml.GoToParent();
    EXPECT_EQ(xml.SaveToString(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                  "<!--note-->\n"
                                  "<Model>\n"
                                  "\t<Object>\n"
                                  "\t\t<Seed>-7</Seed>\n"
                                  "\t</Object>\n"
                                  "</Model>\n");
    OxaMasterXMLInterface empty;
    EXPECT_EQ(empty.SaveToString(), "");
    EXPECT_TRUE(empty.SaveToCompressedBuffer().empty());
}

TEST(XMLInterface, DocumentsNestedPastTheIndentedDepthAreSavedWithoutIndentation)
{
    // Indentation costs one tab per level on every line: past the depth any saved model reaches, the text is
    // written without it, and reads back as the same document.
    for (const int nDepth : {128, 129}) // levels below the root, the deepest holding a text
    {
        OxaMasterXMLInterface xml;
        xml.NewDocument("Model", "");
        for (int i = 1; i < nDepth; ++i)
            xml.AppendChild("Level");
        xml.WriteChildString("Name", "Oak");
        const std::string strText = xml.SaveToString();
        EXPECT_EQ(strText.find("\n\t") != std::string::npos, nDepth == 128) << nDepth;
        EXPECT_NE(strText.find("<Name>Oak</Name>"), std::string::npos);
        const std::vector<unsigned char> aBuffer = xml.SaveToCompressedBuffer();
        OxaMasterXMLInterface again;
        ASSERT_TRUE(again.LoadFromCompressedBuffer(aBuffer.data(), aBuffer.size()));
        // Reading keeps no declaration; the rest is the same.
        const std::string strAgain = again.SaveToString();
        EXPECT_TRUE(strAgain.substr(strAgain.find("<Model>")) == strText.substr(strText.find("<Model>"))) << nDepth;
    }
}

TEST_F(XMLInterfaceFileTest, ADeeplyNestedFileSavesInTextOfItsOwnSize)
{
    // A damaged model of about a megabyte nested some ninety thousand levels deep: indented, its text would
    // take gigabytes.
    OxaMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFile(TestDataPath("bad-input/xml-deep-nesting.xml")));
    const std::string strText = xml.SaveToString();
    EXPECT_GT(strText.size(), 900000u);
    EXPECT_LT(strText.size(), 1100000u);
    const std::string strPath = Path("deep.gvm");
    ASSERT_TRUE(xml.SaveCompressedFile(strPath));
    OxaMasterXMLInterface again;
    ASSERT_TRUE(again.LoadFile(strPath));
    EXPECT_TRUE(again.SaveToString() == strText);
}

TEST(XMLInterface, CompressedBufferRoundTrips)
{
    OxaMasterXMLInterface xml;
    xml.NewDocument("Snapshot", "");
    xml.WriteChildDouble("Value", 0.1);
    std::vector<unsigned char> vecBuffer = xml.SaveToCompressedBuffer();
    ASSERT_FALSE(vecBuffer.empty());

    OxaMasterXMLInterface restored;
    ASSERT_TRUE(restored.LoadFromCompressedBuffer(vecBuffer.data(), vecBuffer.size()));
    EXPECT_EQ(restored.GetElementName(), "Snapshot");
    EXPECT_EQ(restored.ReadChildString("Value", ""), "0.10000000000000001");

    const unsigned char aGarbage[] = {0, 0, 0, 5, 'n', 'o', 'p', 'e', '!'};
    EXPECT_FALSE(restored.LoadFromCompressedBuffer(aGarbage, sizeof(aGarbage)));
    EXPECT_FALSE(restored.IsUsable());
    EXPECT_FALSE(restored.LoadFromCompressedBuffer(nullptr, 0));
}

TEST(XMLBase64, EncodesGroupsWithPadding)
{
    const struct
    {
            std::vector<unsigned char> vecBytes;
            const char* szText;
    } aCases[] = {
        {{}, ""},
        {{0}, "AA=="},
        {{0, 0}, "AAA="},
        {{0, 0, 0}, "AAAA"},
        {{'M', 'a', 'n'}, "TWFu"},
        {{0xFB, 0xFF, 0xBF, 0x01}, "+/+/AQ=="},
    };
    for (const auto& c : aCases)
    {
        EXPECT_EQ(EncodeBase64(c.vecBytes.data(), c.vecBytes.size()), c.szText);
        std::vector<unsigned char> vecDecoded(c.vecBytes.size(), 0xAA);
        EXPECT_TRUE(DecodeBase64(c.szText, vecDecoded.data(), vecDecoded.size())) << c.szText;
        EXPECT_EQ(vecDecoded, c.vecBytes) << c.szText;
    }
}

TEST(XMLBase64, DecodesOnlyWhatTheTextHolds)
{
    const struct
    {
            const char* szText;
            size_t nBytes;
            bool bResult;
            std::vector<unsigned char> vecExpected;
    } aCases[] = {
        {"A==", 1, true, {0}},             // one symbol short of the padded form still decodes
        {"AA", 2, false, {0xAA, 0xAA}},    // 2 * 6 / 8 = 1 byte at most: too short, buffer untouched
        {"TW\nFu", 3, false, {'M', 0, 0}}, // a line break stops decoding
        {"TW Fu", 3, false, {'M', 0, 0}},  // so does a blank
        {"T\xC3\xA9u", 2, false, {0, 0}},  // and anything outside 7-bit ASCII
        {"TWFu", 2, true, {'M', 'a'}},     // surplus symbols are not needed
        {"", 0, true, {}},
    };
    for (const auto& c : aCases)
    {
        std::vector<unsigned char> vecDecoded(c.nBytes, 0xAA);
        EXPECT_EQ(DecodeBase64(c.szText, vecDecoded.data(), c.nBytes), c.bResult) << c.szText;
        EXPECT_EQ(vecDecoded, c.vecExpected) << c.szText;
    }
}

TEST(XMLInterface, BinaryChildrenRoundTripAndReportCorruption)
{
    OxaMasterXMLInterface xml;
    xml.NewDocument("Mesh", "");
    const float aVertices[] = {1.5f, -2.0f, 3.25f, 0.0f, 1e-7f, 65504.0f};
    xml.WriteChildUInt("m_uiNumVertices", 2);
    xml.WriteChildBinary("m_vecVertices", aVertices, sizeof(aVertices));
    xml.WriteChildString("m_vecBroken", "AAAA\nAAAAAAAA"); // long enough, but stops at the line break

    float aRead[6] = {};
    EXPECT_TRUE(xml.ReadChildBinary("m_vecVertices", aRead, sizeof(aRead)));
    EXPECT_EQ(std::memcmp(aRead, aVertices, sizeof(aRead)), 0);

    // A corrupt array leaves zeros past what was decoded.
    float aBroken[2] = {9.0f, 9.0f};
    EXPECT_FALSE(xml.ReadChildBinary("m_vecBroken", aBroken, sizeof(aBroken)));
    EXPECT_EQ(aBroken[0], 0.0f);
    EXPECT_EQ(aBroken[1], 0.0f);
    // A missing, empty or too short array leaves the caller's defaults.
    xml.WriteChildString("m_vecEmpty", "");
    xml.WriteChildString("m_vecShort", "AAAA");
    for (const char* szName : {"m_vecMissing", "m_vecEmpty", "m_vecShort"})
    {
        float aDefaults[2] = {9.0f, 7.0f};
        EXPECT_FALSE(xml.ReadChildBinary(szName, aDefaults, sizeof(aDefaults))) << szName;
        EXPECT_EQ(aDefaults[0], 9.0f) << szName;
        EXPECT_EQ(aDefaults[1], 7.0f) << szName;
    }
}

TEST(XMLInterface, TypedChildValuesAndDefaults)
{
    OxaMasterXMLInterface xml;
    xml.NewDocument("Values", "");
    xml.WriteChildString("One", "1");
    xml.WriteChildString("True", "TrUe");
    xml.WriteChildString("Empty", "");
    xml.WriteChildString("Number", " 42abc");
    xml.WriteChildString("Real", "2.5e1");
    xml.WriteChildString("Word", "tree");
    xml.WriteChildFloat("Third", 1.0f / 3.0f);
    xml.WriteChildDouble("Tenth", 0.1);
    xml.WriteChildInt("Min", INT_MIN);
    xml.WriteChildUInt("Max", 4294967295u);

    EXPECT_FALSE(xml.ReadChildBool("One", true));
    EXPECT_TRUE(xml.ReadChildBool("True", false));
    EXPECT_FALSE(xml.ReadChildBool("Empty", true));
    EXPECT_TRUE(xml.ReadChildBool("Missing", true));
    EXPECT_EQ(xml.ReadChildInt("Number", -1), 42);
    EXPECT_EQ(xml.ReadChildInt("Word", -1), 0);
    EXPECT_EQ(xml.ReadChildInt("Missing", -1), -1);
    EXPECT_EQ(xml.ReadChildInt("Min", 0), INT_MIN);
    EXPECT_EQ(xml.ReadChildFloat("Real", 0.0f), 25.0f);
    EXPECT_EQ(xml.ReadChildFloat("Word", 7.0f), 0.0f);
    EXPECT_EQ(xml.ReadChildFloat("Missing", 7.0f), 7.0f);
    EXPECT_EQ(xml.ReadChildFloat("Third", 0.0f), 1.0f / 3.0f);
    EXPECT_EQ(xml.ReadChildString("Third", ""), "0.333333343");
    EXPECT_EQ(xml.ReadChildString("Tenth", ""), "0.10000000000000001");
    EXPECT_EQ(xml.ReadChildString("Max", ""), "4294967295");
    EXPECT_EQ(xml.ReadChildString("Empty", "x"), "");
    EXPECT_EQ(xml.ReadChildString("Missing", "&$UNKNOWN&$"), "&$UNKNOWN&$");

    pugi::xml_node element = xml.GetCurrentElement();
    element.append_attribute("Scale") = "0.5";
    element.append_attribute("Count") = "12";
    EXPECT_EQ(xml.ReadAttributeFloat("Scale", 0.0f), 0.5f);
    EXPECT_EQ(xml.ReadAttributeInt("Count", 0), 12);
    EXPECT_EQ(xml.ReadAttributeString("Count", ""), "12");
    EXPECT_EQ(xml.ReadAttributeInt("Missing", 3), 3);
    EXPECT_EQ(xml.ReadAttributeString("Missing", "d"), "d");
}


TEST(XMLInterface, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    CDecimalCommaLocale locale;
    if (!locale.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma (de_DE.UTF-8) is installed or could be generated";
    OxaMasterXMLInterface xml;
    xml.NewDocument("Values", "");
    xml.WriteChildFloat("Third", 1.0f / 3.0f);
    xml.WriteChildDouble("Tenth", 0.1);
    xml.WriteChildString("Real", "2.5e1");
    xml.GetCurrentElement().append_attribute("Scale") = "0.5";
    EXPECT_EQ(xml.ReadChildString("Third", ""), "0.333333343");
    EXPECT_EQ(xml.ReadChildString("Tenth", ""), "0.10000000000000001");
    EXPECT_EQ(xml.ReadChildFloat("Third", 0.0f), 1.0f / 3.0f);
    EXPECT_EQ(xml.ReadChildFloat("Real", 0.0f), 25.0f);
    EXPECT_EQ(xml.ReadAttributeFloat("Scale", 0.0f), 0.5f);
    // The same document read back from its text.
    OxaMasterXMLInterface reread;
    const std::vector<unsigned char> vecBytes = xml.SaveToCompressedBuffer();
    ASSERT_TRUE(reread.LoadFromCompressedBuffer(vecBytes.data(), vecBytes.size()));
    EXPECT_EQ(reread.ReadChildFloat("Third", 0.0f), 1.0f / 3.0f);
}

TEST(XMLInterface, CursorStaysWithinRootAndScope)
{
    OxaMasterXMLInterface xml;
    xml.NewDocument("Model", "");
    xml.GoToParent();
    EXPECT_EQ(xml.GetElementName(), "Model");
    EXPECT_FALSE(xml.GoToNextSibling());
    EXPECT_TRUE(xml.IsElement("model"));
    EXPECT_FALSE(xml.IsElement("mode"));

    xml.AppendChild("Material");
    EXPECT_TRUE(xml.IsElement("material"));
    xml.BeginScope();
    EXPECT_EQ(xml.GetRootName(), "Material");
    xml.AppendChild("Map");
    xml.WriteChildString("File", "bark.png");
    xml.GoToParent();
    xml.GoToParent(); // stays on the scope element
    EXPECT_EQ(xml.GetElementName(), "Material");
    EXPECT_FALSE(xml.GoToNextSibling());
    ASSERT_TRUE(xml.GoToChild(std::string("Map")));
    ASSERT_TRUE(xml.GoToFirstSubnode());
    EXPECT_EQ(xml.GetElementName(), "File");
    xml.EndScope();
    EXPECT_EQ(xml.GetElementName(), "Material");
    EXPECT_EQ(xml.GetRootName(), "Model");
    xml.EndScope(); // no scope: the cursor stays
    EXPECT_EQ(xml.GetElementName(), "Material");
    xml.GoToParent();
    EXPECT_EQ(xml.GetElementName(), "Model");
    EXPECT_FALSE(xml.GoToChild("Missing"));
    EXPECT_EQ(xml.GetElementName(), "Model");

    xml.AppendChild("Second");
    xml.GoToParent();
    ASSERT_TRUE(xml.GoToChild("Material"));
    ASSERT_TRUE(xml.GoToNextSibling());
    EXPECT_EQ(xml.GetElementName(), "Second");
    EXPECT_FALSE(xml.GoToNextSibling());
}

TEST(XMLInterface, EmptyDocumentAnswersDefaults)
{
    OxaMasterXMLInterface xml;
    EXPECT_FALSE(xml.IsUsable());
    xml.AppendChild("A");
    xml.WriteChildInt("B", 1);
    xml.GoToParent();
    xml.BeginScope();
    xml.EndScope();
    EXPECT_EQ(xml.GetElementName(), "");
    EXPECT_EQ(xml.GetRootName(), "");
    EXPECT_FALSE(xml.GoToFirstSubnode());
    EXPECT_FALSE(xml.IsElement(""));
    EXPECT_EQ(xml.ReadChildInt("B", 5), 5);
    EXPECT_TRUE(xml.ReadChildBool("B", true));
    EXPECT_EQ(xml.ReadAttributeString("x", "d"), "d");
}
