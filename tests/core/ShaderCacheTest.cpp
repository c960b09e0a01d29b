// The shader program cache without a GL context: the file's bytes as the writer lays them out, the reading step
// over good, foreign and damaged images, the file name per installation, and what a run without program binaries
// reads and writes.
#include "render/ShaderCache.h"
#include "DataBufferView.h"
#include "ScopedCacheFolder.h"
#include "TempFolder.h"
#include "oxacommon/OxaGlContext.h"
#include "render/ShaderProgram.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace
{
using Table = std::map<std::string, SCachedShaderProgram>;

SCachedShaderProgram Entry(long long nTimeStamp, std::vector<unsigned char> vecBinary, unsigned int uiFormat)
{
    SCachedShaderProgram entry;
    entry.m_nTimeStamp = nTimeStamp;
    entry.m_vecBinary = std::move(vecBinary);
    entry.m_uiFormat = uiFormat;
    return entry;
}

// The bytes our writer saves for the entries (in the order given).
std::vector<uint8_t> WrittenFile(const std::vector<std::pair<std::string, SCachedShaderProgram>>& vecEntries)
{
    CTempFolder folder;
    CCacheWriter writer;
    for (const auto& [strKey, entry] : vecEntries)
        writer.m_vecShaders.emplace_back(strKey, entry);
    const std::string strPath = folder.FilePathUtf8("cache.bin");
    EXPECT_TRUE(writer.Save(strPath.c_str()));
    const QByteArray aBytes = CTempFolder::ReadFile(QString::fromStdString(strPath));
    return std::vector<uint8_t>(aBytes.begin(), aBytes.end());
}

uint32_t Word(const std::vector<uint8_t>& vecFile, size_t nAt)
{
    return CDataBufferView::ReadU32(vecFile.data() + nAt);
}
void SetWord(std::vector<uint8_t>& vecFile, size_t nAt, uint32_t nWord)
{
    std::memcpy(vecFile.data() + nAt, &nWord, 4);
}

// Reads the bytes from an allocation of exactly their size, so that the sanitizer sees any read past the end.
bool ReadExact(const std::vector<uint8_t>& vecFile, size_t nSize, Table& table)
{
    std::unique_ptr<uint8_t[]> pCopy(new uint8_t[std::max<size_t>(nSize, 1)]);
    if (nSize > 0)
        std::memcpy(pCopy.get(), vecFile.data(), nSize);
    return ReadShaderCacheImage(pCopy.get(), nSize, table);
}

const std::vector<std::pair<std::string, SCachedShaderProgram>> c_vecTwoRecords = {
    {"Lit.fx#define A\n", Entry(1700000000123LL, {1, 2, 3, 4, 5, 6, 7}, 0x8B8)},
    {"Unlit.fx", Entry(-5, {9, 8}, 7)},
};
} // namespace

TEST(ShaderCacheWriter, OneRecordEmptyTableAndEmptyBinaryAreLaidOutByteExact)
{
    const long long nStamp = 0x0102030405060708LL;
    const std::vector<uint8_t> vecFile = WrittenFile({{"abcde", Entry(nStamp, {10, 11, 12, 13, 14, 15}, 0x1234)}});
    ASSERT_EQ(vecFile.size(), 92u);
    EXPECT_EQ(std::string(vecFile.begin(), vecFile.begin() + 20), "GrovanithShaderCache");
    EXPECT_EQ(Word(vecFile, 20), 1u);
    EXPECT_EQ(Word(vecFile, 24), 8u);
    // The list at 28: one record at offset 8, 64 bytes in all.
    EXPECT_EQ(vecFile.size() - 28, 64u);
    EXPECT_EQ(Word(vecFile, 28), 1u);
    EXPECT_EQ(Word(vecFile, 32), 8u);
    const size_t nRecord = 36;
    EXPECT_EQ(vecFile.size() - nRecord, 56u);
    const uint32_t aExpected[] = {4, 20, 32, 40, 52};
    for (size_t i = 0; i < std::size(aExpected); ++i)
        EXPECT_EQ(Word(vecFile, nRecord + 4 * i), aExpected[i]) << "record word " << i;
    EXPECT_EQ(Word(vecFile, nRecord + 20), 6u); // key length with its terminator
    EXPECT_EQ(std::string(vecFile.begin() + nRecord + 24, vecFile.begin() + nRecord + 30), std::string("abcde\0", 6));
    const uint8_t aStamp[] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(vecFile.data() + nRecord + 32, aStamp, 8), 0) << "time stamp as a little-endian int64";
    EXPECT_EQ(Word(vecFile, nRecord + 40), 6u);
    EXPECT_EQ(std::vector<uint8_t>(vecFile.begin() + nRecord + 44, vecFile.begin() + nRecord + 50),
              (std::vector<uint8_t>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(Word(vecFile, nRecord + 52), 0x1234u);

    // The independent reader of the container: every padding byte zero, every entry where it belongs.
    using namespace DataBufferKinds;
    const auto record = Schema("record", {String(), Value(8), Vector(1), Value(4)});
    const auto file = Schema("file", {TableArray(record)});
    CDataBufferView view;
    EXPECT_TRUE(view.WalkFile(vecFile, "GrovanithShaderCache", file)) << view.ProblemText();

    const std::vector<uint8_t> vecEmpty = WrittenFile({});
    ASSERT_EQ(vecEmpty.size(), 32u);
    EXPECT_EQ(Word(vecEmpty, 20), 1u);
    EXPECT_EQ(Word(vecEmpty, 24), 8u);
    EXPECT_EQ(Word(vecEmpty, 28), 0u);

    // An entry without a binary is written as a record of its own, after the others in key order.
    const std::vector<uint8_t> vecWithEmpty = WrittenFile({{"a", Entry(1, {5}, 2)}, {"b", Entry(3, {}, 0)}});
    CDataBufferView viewWithEmpty;
    ASSERT_TRUE(viewWithEmpty.WalkFile(vecWithEmpty, "GrovanithShaderCache", file)) << viewWithEmpty.ProblemText();
    const SDataBufferNode& list = viewWithEmpty.Root().Children.at(0);
    ASSERT_EQ(list.Children.size(), 2u);
    EXPECT_EQ(list.Children[1].Children[0].Text(), "b");
    EXPECT_EQ(list.Children[1].Children[2].Count, 0u);
}

TEST(ShaderCacheReader, GoodForeignAndShortImages)
{
    Table table;
    const std::vector<uint8_t> vecTwo = WrittenFile(c_vecTwoRecords);
    ASSERT_TRUE(ReadExact(vecTwo, vecTwo.size(), table));
    ASSERT_EQ(table.size(), 2u);
    for (const auto& [strKey, expected] : c_vecTwoRecords)
    {
        const SCachedShaderProgram& entry = table.at(strKey);
        EXPECT_EQ(entry.m_nTimeStamp, expected.m_nTimeStamp) << strKey;
        EXPECT_EQ(entry.m_vecBinary, expected.m_vecBinary) << strKey;
        EXPECT_EQ(entry.m_uiFormat, expected.m_uiFormat) << strKey;
        EXPECT_EQ(entry.m_uiProgram, 0u) << "an entry from the file has no program yet";
    }

    // An entry with a program keeps it and takes the file's binary; a record without a binary adds nothing.
    Table existing;
    existing["Lit.fx"] = Entry(1, {42}, 3);
    existing["Lit.fx"].m_uiProgram = 17;
    existing["Lit.fx"].m_nCBLocation = 4;
    const std::vector<uint8_t> vecMixed =
        WrittenFile({{"Lit.fx", Entry(99, {7, 7, 7}, 5)}, {"NoBinary.fx", Entry(2, {}, 1)}});
    ASSERT_TRUE(ReadExact(vecMixed, vecMixed.size(), existing));
    ASSERT_EQ(existing.size(), 1u);
    EXPECT_EQ(existing["Lit.fx"].m_uiProgram, 17u);
    EXPECT_EQ(existing["Lit.fx"].m_nCBLocation, 4);
    EXPECT_EQ(existing["Lit.fx"].m_nTimeStamp, 99);
    EXPECT_EQ(existing["Lit.fx"].m_vecBinary, (std::vector<unsigned char>{7, 7, 7}));
    EXPECT_EQ(existing["Lit.fx"].m_uiFormat, 5u);

    const std::vector<uint8_t> vecEmpty = WrittenFile({});
    std::vector<uint8_t> vecForeign = vecTwo;
    vecForeign[0] = 'g';
    const struct
    {
            const char* m_szCase;
            std::vector<uint8_t> m_vecBytes;
            bool m_bTaken;
    } aCases[] = {
        {"the empty table", vecEmpty, true},
        {"a wrong magic", vecForeign, false},
        {"the magic alone", std::vector<uint8_t>(vecTwo.begin(), vecTwo.begin() + 20), false},
        {"nothing", {}, false},
    };
    for (const auto& sCase : aCases)
    {
        Table cases;
        EXPECT_EQ(ReadExact(sCase.m_vecBytes, sCase.m_vecBytes.size(), cases), sCase.m_bTaken) << sCase.m_szCase;
        EXPECT_TRUE(cases.empty()) << sCase.m_szCase;
    }
}

TEST(ShaderCacheReader, HostileStructuresLeaveTheTableAsItWas)
{
    const std::vector<uint8_t> vecTwo = WrittenFile(c_vecTwoRecords);
    // The list at 28 (count, two offsets), the first record at 40; its key length at 60, its key at 64.
    const size_t nList = 28;
    const size_t nFirst = nList + Word(vecTwo, nList + 4);
    const size_t nSecondOffset = nList + 8;
    ASSERT_EQ(nFirst, 40u);
    // A well-formed container whose file table holds more than the list: another format's file.
    struct SLongerWriter : CCacheWriter
    {
            void WriteTable() override
            {
                CCacheWriter::WriteTable();
                AddValue(uint32_t(0));
            }
    };
    SLongerWriter longer;
    for (const auto& [strKey, entry] : c_vecTwoRecords)
        longer.m_vecShaders.emplace_back(strKey, entry);
    CTempFolder folder;
    const std::string strLonger = folder.FilePathUtf8("longer.bin");
    ASSERT_TRUE(longer.Save(strLonger.c_str()));
    const QByteArray aLonger = CTempFolder::ReadFile(QString::fromStdString(strLonger));
    const std::vector<uint8_t> vecLonger(aLonger.begin(), aLonger.end());

    const struct
    {
            const char* m_szCase;
            std::function<void(std::vector<uint8_t>&)> m_fnDamage;
    } aCases[] = {
        {"a record count the file cannot hold", [&](auto& v) { SetWord(v, nList, 0xFFFFFFFFu); }},
        {"a record count one too large", [&](auto& v) { SetWord(v, nList, 3); }},
        {"two records on the same bytes", [&](auto& v) { SetWord(v, nSecondOffset, Word(v, nList + 4)); }},
        {"records out of order", [&](auto& v) { std::swap_ranges(v.begin() + 32, v.begin() + 36, v.begin() + 36); }},
        {"a record offset past the end", [&](auto& v) { SetWord(v, nSecondOffset, uint32_t(v.size())); }},
        {"a key without its terminator", [&](auto& v) { v[nFirst + 20 + 4 + Word(v, nFirst + 20) - 1] = 'x'; }},
        {"a key with a zero inside", [&](auto& v) { v[nFirst + 20 + 4 + 3] = 0; }},
        {"a key length past the record", [&](auto& v) { SetWord(v, nFirst + 20, 0x7FFFFFF0u); }},
        {"a binary length past the file", [&](auto& v) { SetWord(v, nFirst + Word(v, nFirst + 12), 0xFFFFFFFFu); }},
        {"a binary that runs into the next record",
         [&](auto& v) { SetWord(v, nFirst + Word(v, nFirst + 12), Word(v, nFirst + Word(v, nFirst + 12)) + 16); }},
        {"a record with three fields", [&](auto& v) { SetWord(v, nFirst, 3); }},
        {"a file table of two entries", [&](auto& v) { SetWord(v, 20, 2); }},
        {"a file table with a second entry after the list", [&](auto& v) { v = vecLonger; }},
    };
    for (const auto& sCase : aCases)
    {
        std::vector<uint8_t> vecDamaged = vecTwo;
        sCase.m_fnDamage(vecDamaged);
        Table table;
        table["Kept.fx"] = Entry(5, {1}, 2);
        EXPECT_FALSE(ReadExact(vecDamaged, vecDamaged.size(), table)) << sCase.m_szCase;
        EXPECT_EQ(table.size(), 1u) << sCase.m_szCase;
        EXPECT_EQ(table["Kept.fx"].m_vecBinary, std::vector<unsigned char>{1}) << sCase.m_szCase;
    }
}

// Every truncation and every single-byte change of a good two-record file: read whole or not at all, never a read
// past the end (the sanitizer's part), never a binary larger than the file.
TEST(ShaderCacheReader, EveryTruncationAndByteChangeIsReadWholeOrIgnored)
{
    const std::vector<uint8_t> vecTwo = WrittenFile(c_vecTwoRecords);
    const auto startTable = [] {
        Table table;
        table["Lit.fx#define A\n"] = Entry(3, {0xEE}, 1);
        table["Lit.fx#define A\n"].m_uiProgram = 9;
        return table;
    };
    for (size_t nSize = 0; nSize < vecTwo.size(); ++nSize)
    {
        Table table = startTable();
        EXPECT_FALSE(ReadExact(vecTwo, nSize, table)) << "cut at " << nSize;
        EXPECT_EQ(table.size(), 1u);
        EXPECT_EQ(table.begin()->second.m_vecBinary, std::vector<unsigned char>{0xEE}) << "cut at " << nSize;
    }
    int nTaken = 0;
    for (size_t nAt = 0; nAt < vecTwo.size(); ++nAt)
        for (int nValue = 0; nValue < 256; ++nValue)
        {
            if (nValue == vecTwo[nAt])
                continue;
            std::vector<uint8_t> vecChanged = vecTwo;
            vecChanged[nAt] = uint8_t(nValue);
            Table table = startTable();
            const bool bTaken = ReadExact(vecChanged, vecChanged.size(), table);
            SCOPED_TRACE("byte " + std::to_string(nAt) + " = " + std::to_string(nValue));
            if (!bTaken)
            {
                ASSERT_EQ(table.size(), 1u);
                ASSERT_EQ(table.begin()->second.m_nTimeStamp, 3);
                ASSERT_EQ(table.begin()->second.m_vecBinary, std::vector<unsigned char>{0xEE});
                continue;
            }
            ++nTaken;
            ASSERT_LE(table.size(), 3u);
            ASSERT_EQ(table.at("Lit.fx#define A\n").m_uiProgram, 9u) << "an entry with a program keeps it";
            for (const auto& [strKey, entry] : table)
            {
                ASSERT_FALSE(entry.m_vecBinary.empty()) << strKey;
                ASSERT_LE(entry.m_vecBinary.size(), vecChanged.size()) << strKey;
            }
            if (nAt < 20)
                ADD_FAILURE() << "a changed magic was read";
        }
    // The time stamps, binaries and formats are plain data: changing them keeps the file readable.
    EXPECT_GT(nTaken, 0);
}

TEST(ShaderCachePath, EachInstallationHasItsOwnPlainFileInTheCacheFolder)
{
    const CScopedCacheFolder cacheFolder;
    ASSERT_TRUE(cacheFolder.IsValid());
    const QString strCacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir(strCacheFolder).removeRecursively();
    // A folder whose digest has "/" in its standard Base64 text: such a name would be a path into a folder
    // that nobody creates.
    QString strSlashFolder;
    for (int i = 0; strSlashFolder.isEmpty() && i < 1000; ++i)
    {
        const QString strCandidate = QString("/opt/grovanith-%1/bin").arg(i);
        if (QCryptographicHash::hash(strCandidate.toUtf8(), QCryptographicHash::Md5).toBase64().contains('/'))
            strSlashFolder = strCandidate;
    }
    ASSERT_FALSE(strSlashFolder.isEmpty());

    const QString strFirst = ShaderCachePathFor(strSlashFolder);
    const QString strSecond = ShaderCachePathFor("/usr/lib/grovanith");
    EXPECT_NE(strFirst, strSecond);
    EXPECT_TRUE(QFileInfo(strCacheFolder).isDir()) << "the cache folder is created";
    for (const QString& strPath : {strFirst, strSecond})
    {
        EXPECT_TRUE(strPath.startsWith(strCacheFolder + "/")) << strPath.toStdString();
        const QString strName = strPath.mid(strCacheFolder.size() + 1);
        EXPECT_FALSE(strName.contains('/')) << strName.toStdString();
        EXPECT_TRUE(strName.endsWith(".bin")) << strName.toStdString();
        EXPECT_EQ(strName.size(), 28) << "24 characters of digest with their padding, then .bin";
        EXPECT_TRUE(strName.mid(22, 2) == "==") << strName.toStdString();
    }
    // A file can be made under the name.
    QFile file(strFirst);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
}

namespace
{
bool g_bFakeContext = false;
bool FakeContextQuery()
{
    return g_bFakeContext;
}
} // namespace

// Without program binaries (no driver here): records are emptied, only a call with a context uses up the read,
// and the close neither writes nor deletes the cache file.
TEST(ShaderCacheWithoutBinaries, OnlyACallWithAContextReadsAndTheCloseKeepsTheFile)
{
    const CScopedCacheFolder cacheFolder;
    ForgetShaderCacheRead();
    const GlContextQuery pfnPrevious = SetGlContextQuery(&FakeContextQuery);
    g_bFakeContext = false;
    SShaderProgram program;
    program.m_uiProgram = 12;
    program.m_nCBLocation = 3;
    LoadShaderCache(program);
    EXPECT_EQ(program.m_uiProgram, 0u);
    EXPECT_EQ(program.m_nCBLocation, -1);
    EXPECT_FALSE(HasReadShaderCache()) << "a call without a context must leave the read to a later one";
    g_bFakeContext = true;
    SShaderProgram withContext;
    EXPECT_TRUE(HasReadShaderCache());
    EXPECT_EQ(withContext.m_nCBLocation, -1);

    const QString strPath = GetShaderCachePath();
    QFile::remove(strPath);
    SaveShaderCache(false);
    EXPECT_FALSE(QFile::exists(strPath)) << "nothing is written without program binaries";
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    SaveShaderCache(false);
    EXPECT_TRUE(QFile::exists(strPath)) << "nor deleted";
    SaveShaderCache(true);
    EXPECT_FALSE(QFile::exists(strPath)) << "a clear deletes it";

    g_bFakeContext = false;
    SetGlContextQuery(pfnPrevious);
}
