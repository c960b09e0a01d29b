// The binary record encoder and the checked record reader: layout facts of the format, a round trip of every
// property type, and damaged files that must end in an error text (never a crash, under the sanitizers).
#include "fbx/FbxBinaryWriter.h"
#include "fbx/FbxRecordReader.h"

#include "FbxRecordBytes.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace
{
const uint8_t FOOTER_ID[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

template <class T> T At(const QByteArray& a, qsizetype n)
{
    T value;
    std::memcpy(&value, a.constData() + n, sizeof(T));
    return value;
}

// Writes a small tree that holds every property type, arrays above and below the compression size.
bool WriteSample(const std::string& strPath, uint32_t uiVersion = 7400)
{
    CFbxBinaryWriter writer;
    if (!writer.Open(strPath, uiVersion))
        return false;
    writer.BeginNode("Scalars");
    writer.AddInt16(-7);
    writer.AddBool(true);
    writer.AddInt32(-123456);
    writer.AddFloat(1.5f);
    writer.AddDouble(-2.25);
    writer.AddInt64(-9000000000ll);
    writer.AddString(std::string("Bark\0\x01Material", 14));
    writer.AddRaw("\x00\xff\x10", 3);
    writer.BeginNode("Empty");
    writer.EndNode();
    writer.BeginNode("Child");
    writer.AddInt32(1);
    writer.BeginNode("GrandChild");
    writer.AddString("x");
    writer.EndNode();
    writer.EndNode();
    writer.EndNode();
    writer.BeginNode("Arrays");
    std::vector<double> aBig(1000);
    std::iota(aBig.begin(), aBig.end(), -500.25);
    writer.AddDoubleArray(aBig);
    const int32_t aSmall[3] = {0, 1, -4};
    writer.AddInt32Array(aSmall, 3);
    const float aFloats[40] = {0.5f, -1.0f, 3.25f};
    writer.AddFloatArray(aFloats, 40);
    const int64_t aLongs[2] = {1ll << 40, -1};
    writer.AddInt64Array(aLongs, 2);
    const uint8_t aBools[3] = {1, 0, 1};
    writer.AddBoolArray(aBools, 3);
    writer.EndNode();
    return writer.Finish(FOOTER_ID);
}

// Walks the records of a file by hand: every end offset is absolute and exact, and every nested list (and every
// record without properties) ends in 13 zero bytes just before the record's end.
void CheckRecordLayout(const QByteArray& a, const std::vector<SFbxRecord>& aRecords)
{
    for (const SFbxRecord& record : aRecords)
    {
        ASSERT_LE(record.uiEnd, uint64_t(a.size()));
        EXPECT_EQ(At<uint32_t>(a, qsizetype(record.uiOffset)), record.uiEnd) << record.strName;
        if (!record.aChildren.empty() || record.aProperties.empty())
        {
            EXPECT_TRUE(record.bNullTerminated || record.aChildren.empty()) << record.strName;
            EXPECT_EQ(a.mid(qsizetype(record.uiEnd) - 13, 13), QByteArray(13, '\0')) << record.strName;
        }
        if (!record.aChildren.empty())
        {
            EXPECT_EQ(record.aChildren.back().uiEnd + 13, record.uiEnd) << record.strName;
        }
        CheckRecordLayout(a, record.aChildren);
    }
}

TEST(FbxRecordTest, WritesTheMagicVersionRecordsAndFooter)
{
    CTempFolder folder;
    for (const uint32_t uiVersion : {7400u, 7300u})
    {
        const std::string strPath = folder.FilePathUtf8(QString("sample%1.fbx").arg(uiVersion));
        ASSERT_TRUE(WriteSample(strPath, uiVersion));
        const QByteArray a = CTempFolder::ReadFile(QString::fromStdString(strPath));
        ASSERT_GT(a.size(), 27);
        EXPECT_EQ(a.left(23), QByteArray("Kaydara FBX Binary  \0\x1a\0", 23));
        EXPECT_EQ(At<uint32_t>(a, 23), uiVersion);

        CFbxRecordReader reader;
        ASSERT_TRUE(reader.ReadBytes(a.toStdString())) << reader.GetError();
        EXPECT_EQ(reader.GetVersion(), uiVersion);
        ASSERT_EQ(reader.GetRecords().size(), 2u);
        EXPECT_EQ(reader.GetRecords()[0].uiOffset, 27u);
        EXPECT_EQ(reader.GetRecords()[1].uiOffset, reader.GetRecords()[0].uiEnd);
        CheckRecordLayout(a, reader.GetRecords());
        // Footer: the top-level null record, the footer id, padding to 16, the version, 120 zeros, 16 fixed bytes.
        const qsizetype nFooter = qsizetype(reader.GetFooterOffset());
        EXPECT_EQ(a.mid(nFooter - 13, 13), QByteArray(13, '\0'));
        EXPECT_EQ(a.mid(nFooter, 16), QByteArray(reinterpret_cast<const char*>(FOOTER_ID), 16));
        EXPECT_EQ((a.size() - 16 - 120 - 8) % 16, 0);
        EXPECT_EQ(At<uint32_t>(a, a.size() - 16 - 120 - 4), uiVersion);
        EXPECT_EQ(a.right(16).toHex(), QByteArray("f85a8c6adef5d97eece90ce3758f290b"));
    }
}

TEST(FbxRecordTest, EveryPropertyTypeReadsBackAsWritten)
{
    CTempFolder folder;
    const std::string strPath = folder.FilePathUtf8("sample.fbx");
    ASSERT_TRUE(WriteSample(strPath));
    CFbxRecordReader reader;
    ASSERT_TRUE(reader.ReadFile(strPath)) << reader.GetError();
    const SFbxRecord* pScalars = reader.Find("Scalars");
    ASSERT_NE(pScalars, nullptr);
    ASSERT_EQ(pScalars->aProperties.size(), 8u);
    const std::vector<SFbxValue>& p = pScalars->aProperties;
    EXPECT_EQ(p[0].cType, 'Y');
    EXPECT_EQ(p[0].nInt, -7);
    EXPECT_EQ(p[1].cType, 'C');
    EXPECT_EQ(p[1].nInt, 1);
    EXPECT_EQ(p[2].nInt, -123456);
    EXPECT_EQ(p[3].cType, 'F');
    EXPECT_EQ(p[3].dValue, 1.5);
    EXPECT_EQ(p[4].dValue, -2.25);
    EXPECT_EQ(p[5].nInt, -9000000000ll);
    EXPECT_EQ(p[6].ObjectName(), "Bark");
    EXPECT_EQ(p[6].ObjectClass(), "Material");
    EXPECT_EQ(p[7].cType, 'R');
    EXPECT_EQ(p[7].strBytes, std::string("\x00\xff\x10", 3));
    ASSERT_EQ(pScalars->aChildren.size(), 2u);
    EXPECT_TRUE(pScalars->bNullTerminated);
    EXPECT_EQ(pScalars->aChildren[0].strName, "Empty");
    ASSERT_NE(pScalars->aChildren[1].Find("GrandChild"), nullptr);
    EXPECT_EQ(pScalars->aChildren[1].Find("GrandChild")->aProperties[0].strBytes, "x");

    const SFbxRecord* pArrays = reader.Find("Arrays");
    ASSERT_NE(pArrays, nullptr);
    ASSERT_EQ(pArrays->aProperties.size(), 5u);
    const SFbxValue& big = pArrays->aProperties[0];
    EXPECT_EQ(big.cType, 'd');
    ASSERT_EQ(big.aDoubles.size(), 1000u);
    for (size_t n = 0; n < big.aDoubles.size(); ++n)
        ASSERT_EQ(big.aDoubles[n], -500.25 + double(n));
    EXPECT_EQ(pArrays->aProperties[1].aInts, (std::vector<int64_t>{0, 1, -4}));
    EXPECT_EQ(pArrays->aProperties[2].cType, 'f');
    EXPECT_EQ(pArrays->aProperties[2].aDoubles[2], 3.25);
    EXPECT_EQ(pArrays->aProperties[3].aInts, (std::vector<int64_t>{1ll << 40, -1}));
    EXPECT_EQ(pArrays->aProperties[4].aInts, (std::vector<int64_t>{1, 0, 1}));

    // The large array is stored compressed (encoding 1) and smaller than its values; the small ones raw.
    const QByteArray a = CTempFolder::ReadFile(QString::fromStdString(strPath));
    const qsizetype nBig = a.indexOf(QByteArray("d\xe8\x03\0\0", 5)); // type d, length 1000
    ASSERT_GT(nBig, 0);
    EXPECT_EQ(At<uint32_t>(a, nBig + 5), 1u);
    EXPECT_LT(At<uint32_t>(a, nBig + 9), 8000u);
    const qsizetype nSmall = a.indexOf(QByteArray("i\x03\0\0\0", 5));
    ASSERT_GT(nSmall, 0);
    EXPECT_EQ(At<uint32_t>(a, nSmall + 5), 0u);
    EXPECT_EQ(At<uint32_t>(a, nSmall + 9), 12u);
}

TEST(FbxRecordTest, DamagedFilesGiveAnErrorNeverACrash)
{
    CTempFolder folder;
    const std::string strPath = folder.FilePathUtf8("sample.fbx");
    ASSERT_TRUE(WriteSample(strPath));
    const QByteArray aGood = CTempFolder::ReadFile(QString::fromStdString(strPath));
    const QByteArray aNull(13, '\0');

    struct SCase
    {
        const char* szName;
        QByteArray aBytes;
        const char* szError; // a part of the expected error text
    };
    std::vector<SCase> aCases;
    aCases.push_back({"empty", QByteArray(), "wrong magic"});
    aCases.push_back({"wrong magic", QByteArray("Kaydara FBX ASCII ") + aGood.mid(18), "wrong magic"});
    aCases.push_back({"header only", FbxBinaryHeader(), "ends inside"});
    QByteArray aEndBefore = aGood;
    const uint32_t uiBefore = 10;
    std::memcpy(aEndBefore.data() + 27, &uiBefore, 4);
    aCases.push_back({"end offset before the record", aEndBefore, "end offset"});
    QByteArray aEndPast = aGood;
    const uint32_t uiPast = uint32_t(aGood.size()) + 100;
    std::memcpy(aEndPast.data() + 27, &uiPast, 4);
    aCases.push_back({"end offset past the file", aEndPast, "end offset"});
    QByteArray aListLength = aGood;
    const uint32_t uiLong = 0x7fffffff;
    std::memcpy(aListLength.data() + 35, &uiLong, 4);
    aCases.push_back({"property list past the record", aListLength, "runs past"});
    QByteArray aCount = aGood;
    const uint32_t uiMany = 0xffffffff;
    std::memcpy(aCount.data() + 31, &uiMany, 4);
    aCases.push_back({"property count beyond the list", aCount, "more properties"});
    QByteArray aType = aGood;
    aType[27 + 13 + 7] = 'Q';
    aCases.push_back({"unknown type code", aType, "unknown property type"});

    // Deep nesting: each level is a record holding only the next one and its null record.
    aCases.push_back({"deep nesting", FbxDeepNesting(200), "nested deeper"});

    const uint32_t uiStart = 27;
    aCases.push_back({"huge raw array", FbxBinaryHeader() + FbxRecordBytes("A", 1, FbxArrayProperty('d', 0x40000000, 0, QByteArray(16, 'x')), {}, uiStart) + aNull,
                      "stored size"});
    aCases.push_back({"huge compressed array", FbxBinaryHeader() + FbxRecordBytes("A", 1, FbxArrayProperty('d', 0xffffffff, 1, QByteArray(16, 'x')), {}, uiStart) + aNull,
                      "more than its compressed data"});
    aCases.push_back({"bad zlib data", FbxBinaryHeader() + FbxRecordBytes("A", 1, FbxArrayProperty('i', 4, 1, QByteArray(12, 'x')), {}, uiStart) + aNull,
                      "zlib"});
    aCases.push_back({"unknown array encoding", FbxBinaryHeader() + FbxRecordBytes("A", 1, FbxArrayProperty('i', 1, 7, QByteArray(4, 'x')), {}, uiStart) + aNull,
                      "encoding"});
    aCases.push_back({"string past its list", FbxBinaryHeader() + FbxRecordBytes("A", 1, QByteArray("S\xff\0\0\0", 5), {}, uiStart) + aNull, "runs past"});

    // Every truncation of a good file fails (each cut lands inside some record or the closing null record).
    CFbxRecordReader reader;
    const qsizetype nFooter = [&] {
        EXPECT_TRUE(reader.ReadBytes(aGood.toStdString()));
        return qsizetype(reader.GetFooterOffset());
    }();
    for (qsizetype nCut = 0; nCut < nFooter; nCut += 7)
    {
        EXPECT_FALSE(reader.ReadBytes(aGood.left(nCut).toStdString())) << "cut at " << nCut;
        EXPECT_FALSE(reader.GetError().empty());
        EXPECT_TRUE(reader.GetRecords().empty());
    }
    // Flipping any single byte of the records must never crash the reader (it may or may not notice).
    for (qsizetype n = 27; n < nFooter; ++n)
    {
        QByteArray aFlipped = aGood;
        aFlipped[n] = char(aFlipped[n] ^ 0xff);
        reader.ReadBytes(aFlipped.toStdString());
    }

    for (const SCase& c : aCases)
    {
        EXPECT_FALSE(reader.ReadBytes(c.aBytes.toStdString())) << c.szName;
        EXPECT_NE(reader.GetError().find(c.szError), std::string::npos) << c.szName << ": " << reader.GetError();
    }
}

TEST(FbxRecordTest, FailedWritesLeaveNoPartialFile)
{
    CTempFolder folder;
    // A missing folder: no file is made.
    EXPECT_FALSE(WriteSample(folder.FilePathUtf8("missing/sample.fbx")));
    EXPECT_FALSE(QFile::exists(folder.FilePath("missing/sample.fbx")));

    // A full disk after some bytes: the old file under the target name stays, and no temporary file is left.
    const QString strTarget = folder.FilePath("sample.fbx");
    folder.WriteFile("sample.fbx", "older file");
    CFbxBinaryWriter::SetWriteLimitForTests(100);
    EXPECT_FALSE(WriteSample(strTarget.toStdString()));
    CFbxBinaryWriter::SetWriteLimitForTests(~uint64_t(0));
    EXPECT_EQ(CTempFolder::ReadFile(strTarget), QByteArray("older file"));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{"sample.fbx"});

    // A file that would pass the 32-bit offsets is refused with a message, never wrapped.
    CFbxBinaryWriter::SetOffsetLimitForTests(2000);
    CFbxBinaryWriter writer;
    ASSERT_TRUE(writer.Open(strTarget.toStdString(), 7400));
    writer.BeginNode("Big");
    std::vector<double> aValues(1000, 0.0);
    for (size_t n = 0; n < aValues.size(); ++n)
        aValues[n] = double(n) * 1.37;
    writer.AddDoubleArray(aValues);
    writer.EndNode();
    EXPECT_FALSE(writer.Finish(FOOTER_ID));
    CFbxBinaryWriter::SetOffsetLimitForTests(0xFFFFFFFFull);
    EXPECT_NE(writer.GetError().find("4 GiB"), std::string::npos) << writer.GetError();
    EXPECT_EQ(CTempFolder::ReadFile(strTarget), QByteArray("older file"));

    // The same content twice gives the same bytes.
    ASSERT_TRUE(WriteSample(folder.FilePathUtf8("a.fbx")));
    ASSERT_TRUE(WriteSample(folder.FilePathUtf8("b.fbx")));
    EXPECT_EQ(CTempFolder::ReadFile(folder.FilePath("a.fbx")), CTempFolder::ReadFile(folder.FilePath("b.fbx")));
}
} // namespace
