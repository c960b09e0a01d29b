// The data-buffer container: entry bytes, saving through a temporary file, the 4 GiB limit, and a reader that
// never reads outside its image, whatever the image holds.
#include "DataBufferView.h"
#include "TempFolder.h"
#include "geoexport/GrovanithDataBuffer.h"
#include "oxacommon/OxaXMLInterface.h"

#include <QDir>
#include <QFile>
#include <array>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace GrovanithDataBuffer;
namespace K = DataBufferKinds;

namespace
{
using Bytes = std::vector<uint8_t>;

// The finished table of a writer that has been Reset and filled: its words, then its data.
Bytes FinishedTable(CTableWriter& cWriter)
{
    // Finish has to run before the copy, because the words are taken raw and must already hold the
    // entry count and the offsets, such as 2, 12, 16 for a table of two entries.
    cWriter.Finish();
    Bytes vec(cWriter.m_vecOffsets.size() * 4);
    std::memcpy(vec.data(), cWriter.m_vecOffsets.data(), vec.size());
    vec.insert(vec.end(), cWriter.m_vecData.begin(), cWriter.m_vecData.end());
    return vec;
}

// The table of one entry: the words 1 and 8, then the entry.
Bytes SingleEntry(Bytes vecEntry)
{
    // Offsets count from the table's own start, so 8 skips the count word and the single offset
    // word. Nothing is appended after the entry, so the caller's bytes must already include its
    // padding.
    Bytes vec = {1, 0, 0, 0, 8, 0, 0, 0};
    vec.insert(vec.end(), vecEntry.begin(), vecEntry.end());
    return vec;
}

// A writer whose entries a test supplies.
class CScriptedTable : public CTableWriter
{
    public:
        std::function<void(CTableWriter&)> m_fnFill;
        void WriteTable() override
        {
            // Calling an empty std::function would throw; without a filler the table simply has no
            // entries.
            if (m_fnFill)
                m_fnFill(*this);
        }
};

// A file writer whose magic and entries come from the test. It hands itself to the filler as a
// plain table writer, so the same fillers serve files and sub-tables.
class CScriptedFile : public CWriter
{
    public:
        explicit CScriptedFile(const char* szMagic) : m_szMagic(szMagic) {}
        const char* GetHeader() const override { return m_szMagic; }
        void WriteTable() override
        {
            if (m_fnFill)
                m_fnFill(*this);
        }
        // Runs again on every save, so a filler must add the same entries each time if two saves
        // are to be compared.
        std::function<void(CTableWriter&)> m_fnFill;

    private:
        // The pointer is kept and the text is not copied, so the caller's string must outlive the
        // writer.
        const char* m_szMagic;
};

// A reader whose expected magic is set by the test; Attach rejects an image that does not begin
// with it. The pointer is kept, not the text.
class CTestReader : public CReader
{
    public:
        explicit CTestReader(const char* szMagic) : m_szMagic(szMagic) {}
        const char* GetHeader() const override { return m_szMagic; }

    private:
        const char* m_szMagic;
};

// The entries 7 and "ab" of the worked example.
void AddSevenAndAb(CTableWriter& cWriter)
{
    // The fixed-width type matters, since it decides the entry's size: four bytes here. The string
    // takes eight: a count word of 3, which includes the NUL, then two letters, the NUL and one
    // zero byte of padding.
    cWriter.AddValue(int32_t(7));
    cWriter.AddString("ab");
}

Bytes ReadBytes(const std::string& strPath)
{
    const QByteArray a = CTempFolder::ReadFile(QString::fromStdString(strPath));
    return Bytes(a.begin(), a.end());
}

TEST(DataBufferContainerTest, EntriesHaveTheirExactBytes)
{
    const DataBufferSchemaPtr pSevenAb = K::Schema("sevenAb", {K::Value(4), K::String()});
    struct SCase
    {
            const char* szName;
            std::function<void(CTableWriter&)> fnFill;
            Bytes vecExpected;
            DataBufferSchemaPtr pSchema;
    };
    // Entries are padded with zeros to a multiple of four. In the first case 12 is the size of the
    // three words and 16 is 12 plus the four-byte value. "abcd" has count 5 with its NUL and is
    // padded to eight bytes, while "abc" with its NUL fills four exactly.
    const SCase asCases[] = {
        {"int32 7 then \"ab\"", AddSevenAndAb,
         {2, 0, 0, 0, 12, 0, 0, 0, 16, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 0x61, 0x62, 0, 0}, pSevenAb},
        {"a table holding that table",
         [](CTableWriter& c) {
             // The inner table is embedded whole. Its offsets 12 and 16 count from its own start,
             // so they stay the same although it now lies 8 bytes further on.
             CScriptedTable cSub;
             cSub.m_fnFill = AddSevenAndAb;
             c.AddTable(cSub);
         },
         SingleEntry({2, 0, 0, 0, 12, 0, 0, 0, 16, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 0x61, 0x62, 0, 0}),
         K::Schema("outer", {K::Table(pSevenAb)})},
        {"empty string", [](CTableWriter& c) { c.AddString(""); }, SingleEntry({1, 0, 0, 0, 0, 0, 0, 0}),
         K::Schema("s", {K::String()})},
        {"abc", [](CTableWriter& c) { c.AddString("abc"); }, SingleEntry({4, 0, 0, 0, 0x61, 0x62, 0x63, 0}),
         K::Schema("s", {K::String()})},
        {"abcd", [](CTableWriter& c) { c.AddString("abcd"); },
         SingleEntry({5, 0, 0, 0, 0x61, 0x62, 0x63, 0x64, 0, 0, 0, 0}), K::Schema("s", {K::String()})},
        {"embedded NUL", [](CTableWriter& c) { c.AddString(std::string("a\0b", 3)); },
         SingleEntry({4, 0, 0, 0, 0x61, 0, 0x62, 0}), K::Schema("s", {K::String()})},
        {"true", [](CTableWriter& c) { c.AddValue(true); }, SingleEntry({1, 0, 0, 0}), K::Schema("b", {K::Value(1)})},
        {"1.0f", [](CTableWriter& c) { c.AddValue(1.0f); }, SingleEntry({0, 0, 0x80, 0x3F}),
         K::Schema("f", {K::Value(4)})},
        {"three floats", [](CTableWriter& c) { c.AddValue(std::array<float, 3>{1.0f, -2.0f, 0.5f}); },
         SingleEntry({0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F}), K::Schema("v", {K::Value(12)})},
        {"empty vector", [](CTableWriter& c) { c.AddVector(std::vector<float>()); }, SingleEntry({0, 0, 0, 0}),
         K::Schema("v", {K::Vector(4)})},
        {"empty table array",
         [](CTableWriter& c) {
             // An array without tables is a single zero count word, with no offsets after it.
             std::vector<CScriptedTable> vec;
             c.AddTableArray(vec);
         },
         SingleEntry({0, 0, 0, 0}), K::Schema("a", {K::TableArray(pSevenAb)})},
        {"empty entry", [](CTableWriter& c) { c.AddEmptyEntry(); }, SingleEntry({0, 0, 0, 0}),
         K::Schema("e", {K::Empty()})},
        {"vector of two floats", [](CTableWriter& c) { c.AddVector(std::vector<float>{1.0f, 2.0f}); },
         SingleEntry({2, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}), K::Schema("v", {K::Vector(4)})},
        {"sized array of three 2-byte elements",
         [](CTableWriter& c) {
             // The entry is the element count 3, the element size 2, six data bytes and two of
             // padding. The expected order 1, 2, 3 and so on is that of a little-endian machine.
             const uint16_t aData[3] = {0x0201, 0x0403, 0x0605};
             c.AddArray(aData, 3, 2);
         },
         SingleEntry({3, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}), K::Schema("a", {K::Array()})},
        {"table array of two tables",
         [](CTableWriter& c) {
             // An array of tables has the layout of a table: count 2, then offsets from the
             // array's start. Three words put the first table at 12; it is 16 bytes long, so the
             // second begins at 28.
             std::vector<CScriptedTable> vec(2);
             vec[0].m_fnFill = [](CTableWriter& e) { e.AddString("x"); };
             vec[1].m_fnFill = [](CTableWriter& e) { e.AddString("yz"); };
             c.AddTableArray(vec);
         },
         SingleEntry({2, 0, 0, 0, 12, 0, 0, 0, 28, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 0x78, 0, 0, 0,
                      1, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0, 0x79, 0x7A, 0, 0}),
         K::Schema("a", {K::TableArray(K::Schema("text", {K::String()}))})},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        CTableWriter cWriter;
        cWriter.Reset();
        sCase.fnFill(cWriter);
        const Bytes vecTable = FinishedTable(cWriter);
        EXPECT_EQ(vecTable, sCase.vecExpected);
        // The comparison proves agreement with the bytes listed above; walking the same bytes by
        // the schema also checks them against the layout rules, so a mistake shared by the list
        // and the writer can still show.
        CDataBufferView cView;
        EXPECT_TRUE(cView.WalkTable(vecTable, sCase.pSchema)) << cView.ProblemText();
    }
}

TEST(DataBufferContainerTest, SavingWritesTheMagicAndTheTableAndEmptiesTheWriter)
{
    CTempFolder cFolder;
    // No filler is set, so the file is the twelve letters of the magic, without a terminating NUL,
    // and a zero count word: 16 bytes.
    CScriptedFile cEmpty("Grovanith___");
    const std::string strEmpty = cFolder.FilePathUtf8("empty.gv");
    ASSERT_TRUE(cEmpty.Save(strEmpty.c_str()));
    Bytes vecExpected = {'G', 'r', 'o', 'v', 'a', 'n', 'i', 't', 'h', '_', '_', '_', 0, 0, 0, 0};
    EXPECT_EQ(ReadBytes(strEmpty), vecExpected);

    CScriptedFile cFile("Grovanith9______");
    cFile.m_fnFill = [](CTableWriter& c) {
        AddSevenAndAb(c);
        CScriptedTable cSub;
        cSub.m_fnFill = AddSevenAndAb;
        c.AddTable(cSub);
    };
    const std::string strFirst = cFolder.FilePathUtf8("first.gv9");
    const std::string strSecond = cFolder.FilePathUtf8("second.gv9");
    ASSERT_TRUE(cFile.Save(strFirst.c_str()));
    // Anything left behind would end up in front of the next save's entries. The one word that
    // remains is the place of the entry count.
    EXPECT_TRUE(cFile.m_vecData.empty());
    EXPECT_EQ(cFile.m_vecOffsets, std::vector<uint32_t>{0});
    ASSERT_TRUE(cFile.Save(strSecond.c_str()));
    EXPECT_EQ(ReadBytes(strFirst), ReadBytes(strSecond));
    CDataBufferView cView;
    const DataBufferSchemaPtr pSevenAb = K::Schema("sevenAb", {K::Value(4), K::String()});
    EXPECT_TRUE(cView.WalkFile(ReadBytes(strFirst), "Grovanith9______",
                               K::Schema("top", {K::Value(4), K::String(), K::Table(pSevenAb)})))
        << cView.ProblemText();
    // Children are numbered from 0, unlike the reader's entries, which start at 1: this is the
    // third entry, the sub-table, and its second entry, the string.
    EXPECT_EQ(cView.Root().Children[2].Children[1].Text(), "ab");
}

// Agrees as long as nothing has been written and refuses from then on, so a save breaks off in the
// middle rather than at its start.
bool FailAfterFirstBlock(size_t nWritten)
{
    return nWritten == 0;
}

TEST(DataBufferContainerTest, AFailedSaveLeavesTheOldFileAndNoTemporary)
{
    CTempFolder cFolder;
    CScriptedFile cFile("GrovanithSDK____");
    cFile.m_fnFill = AddSevenAndAb;

    // No folder: nothing is created and the writer is empty again.
    const std::string strNoFolder = cFolder.FilePathUtf8("absent/tree.gvsdk");
    EXPECT_FALSE(cFile.Save(strNoFolder.c_str()));
    EXPECT_FALSE(QDir(cFolder.FilePath("absent")).exists());
    EXPECT_TRUE(cFile.m_vecData.empty());

    const std::string strPath = cFolder.FilePathUtf8("tree.gvsdk");
    // The old file has no entries and is 20 bytes long, while the new one would be 40, so even a
    // partial overwrite shows in the comparison.
    CScriptedFile cOld("GrovanithSDK____");
    ASSERT_TRUE(cOld.Save(strPath.c_str()));
    const Bytes vecOld = ReadBytes(strPath);

    // The hook is shared by the whole process. The result is kept in a variable so that the
    // previous hook is back before anything is checked; otherwise later saves would fail too.
    const auto pfnPrevious = OxaMasterXMLInterface::SetWriteBlockHook(&FailAfterFirstBlock);
    const bool bSaved = cFile.Save(strPath.c_str());
    OxaMasterXMLInterface::SetWriteBlockHook(pfnPrevious);
    EXPECT_FALSE(bSaved);
    EXPECT_EQ(ReadBytes(strPath), vecOld);
    // Hidden files are listed as well, so a left-over temporary whose name begins with a dot is
    // also found.
    EXPECT_EQ(QDir(cFolder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tree.gvsdk"});
    EXPECT_TRUE(cFile.m_vecData.empty());
    EXPECT_EQ(cFile.m_vecOffsets, std::vector<uint32_t>{0});
}

TEST(DataBufferContainerTest, AnEntryThatWouldReachFourGibibytesThrowsAndChangesNothing)
{
    CTempFolder cFolder;
    CScriptedFile cFile("Grovanith___");
    cFile.Reset();
    cFile.AddValue(int32_t(7));
    // Both vectors are copied to compare them after the throw. The refused array has 2^30 elements
    // of 8 bytes, which is 2^33 bytes; multiplied in 32 bits that would wrap to 0 and pass for an
    // empty array.
    const std::vector<uint32_t> vecWords = cFile.m_vecOffsets;
    const Bytes vecData = cFile.m_vecData;
    // The bytes are never read: the size is refused before any copy.
    EXPECT_THROW(cFile.AddArray(nullptr, 1u << 30, 8), std::length_error);
    EXPECT_EQ(cFile.m_vecOffsets, vecWords);
    EXPECT_EQ(cFile.m_vecData, vecData);
    // Within the entry limit, the table's words and padding count too.
    EXPECT_THROW(cFile.Reserve(0xFFFFFFF0ull), std::length_error);
    // The refused request was 16 bytes short of 4 GiB, so on its own it would still have fitted a
    // 32-bit size.
    EXPECT_EQ(cFile.m_vecData, vecData);

    // A record that throws while the file is written leaves the writer empty for the next save.
    cFile.m_fnFill = [](CTableWriter& c) {
        // This value goes in before the throw, so the writer is not empty when the save is
        // abandoned and the clean-up has something to remove.
        c.AddValue(int32_t(7));
        c.AddArray(nullptr, 1u << 30, 8);
    };
    // An entry that is too large leaves Save as an exception, whereas a file that cannot be
    // written makes it return false; callers have to expect both.
    EXPECT_THROW(cFile.Save(cFolder.FilePathUtf8("thrown.gv").c_str()), std::length_error);
    EXPECT_EQ(cFile.m_vecOffsets, std::vector<uint32_t>{0});
    EXPECT_FALSE(QFile::exists(cFolder.FilePath("thrown.gv")));

    cFile.m_fnFill = AddSevenAndAb;
    const std::string strAfter = cFolder.FilePathUtf8("after.gv");
    ASSERT_TRUE(cFile.Save(strAfter.c_str()));
    // A writer that never failed gives the reference bytes; a remnant of the thrown save would
    // make the two files differ.
    CScriptedFile cClean("Grovanith___");
    cClean.m_fnFill = AddSevenAndAb;
    const std::string strClean = cFolder.FilePathUtf8("clean.gv");
    ASSERT_TRUE(cClean.Save(strClean.c_str()));
    EXPECT_EQ(ReadBytes(strAfter), ReadBytes(strClean));
}

TEST(DataBufferContainerTest, ReservingDoublesTheCapacityAndResetKeepsIt)
{
    CTableWriter cWriter;
    cWriter.Reset();
    // Reserve adds room to the data and answers where that room begins. The first call gets
    // exactly 10 bytes. The second starts at 10 and needs 13 in all, for which the capacity
    // doubles to 20.
    cWriter.Reserve(10);
    EXPECT_EQ(cWriter.m_vecData.capacity(), 10u);
    EXPECT_EQ(cWriter.Reserve(3), 10u);
    EXPECT_EQ(cWriter.m_vecData.capacity(), 20u);
    cWriter.Reset();
    EXPECT_EQ(cWriter.m_vecData.capacity(), 20u);
}

// The bytes of a three-level file: a top table with a value, a string, a sized array and a sub-table that
// holds a vector and an array of two tables.
Bytes ThreeLevelFile(const char* szMagic)
{
    CTempFolder cFolder;
    CScriptedFile cFile(szMagic);
    cFile.m_fnFill = [](CTableWriter& c) {
        // The order of these entries is fixed by other code: the reader tests ask for them by
        // number, and TableWordPositions expects the sub-table as entry 4 and, inside it, the
        // table array as entry 2.
        c.AddValue(uint32_t(0x01020304));
        c.AddString("level one");
        const uint8_t aBytes[6] = {1, 2, 3, 4, 5, 6};
        c.AddArray(aBytes, 3, 2);
        CScriptedTable cSub;
        cSub.m_fnFill = [](CTableWriter& s) {
            s.AddVector(std::vector<float>{1.5f, 2.5f, 3.5f});
            std::vector<CScriptedTable> vecItems(2);
            vecItems[0].m_fnFill = [](CTableWriter& e) { e.AddString("first"); };
            vecItems[1].m_fnFill = [](CTableWriter& e) { e.AddString("second item"); };
            s.AddTableArray(vecItems);
        };
        c.AddTable(cSub);
    };
    const std::string strPath = cFolder.FilePathUtf8("three.gv9");
    // An ASSERT macro returns without a value and so cannot be used in a function that returns
    // bytes.
    EXPECT_TRUE(cFile.Save(strPath.c_str()));
    return ReadBytes(strPath);
}

// Tries every kind of read on every entry, down to a depth; on a damaged image any answer is fine, as long as
// nothing outside the image is read (the sanitizer watches).
void ReadEverything(const CTable& cTable, int nDepth)
{
    // A damaged offset can lead a table back to itself, so the recursion needs a bound. The intact
    // file goes down to depth 3: top table, sub-table, table array, item.
    if (nDepth > 6)
        return;
    const uint32_t nCount = cTable.GetCount();
    // Entries are numbered from 1, so this range deliberately includes an invalid number at either
    // end.
    for (uint32_t i = 0; i <= nCount + 1; ++i)
    {
        (void)cTable.GetEntry(i);
        // Eight bytes are asked for even where the entry has four, which tests the bounds check
        // close to the end of the image.
        uint64_t nValue = 0;
        (void)cTable.GetValue(i, nValue);
        std::vector<float> vecFloats;
        (void)cTable.GetVector(i, vecFloats);
        std::string str;
        (void)cTable.GetString(i, str);
        uint32_t nSize = 0;
        std::vector<uint8_t> vecBytes;
        (void)cTable.GetArray(i, nSize, vecBytes);
        // Every entry is opened as a table, whatever it is, so the bytes of strings and numbers
        // also get read as counts and offsets.
        ReadEverything(cTable.GetSubTable(i), nDepth + 1);
    }
}

// The positions of every count and offset word of the tables in a three-level file.
std::vector<size_t> TableWordPositions(const Bytes& vecFile, size_t nMagic)
{
    // For the file of ThreeLevelFile this gives 15 positions: 5 words in the top table, 3 in the
    // sub-table, 3 in the array and 2 in each of its two items. The file must be intact, since its
    // offsets are followed without any check.
    std::vector<size_t> vecPositions;
    std::function<void(size_t, int)> Walk = [&](size_t nTable, int nDepth) {
        // Word 0 is the count and words 1 to nCount are the offsets, hence the inclusive loop.
        // Entry 4's offset therefore lies at byte 16 and entry 2's at byte 8.
        const uint32_t nCount = CDataBufferView::ReadU32(&vecFile[nTable]);
        for (uint32_t i = 0; i <= nCount; ++i)
            vecPositions.push_back(nTable + 4 * i);
        // Entry 4 of the top table is the sub-table; its entry 2 is the array of two tables.
        if (nDepth == 0)
            Walk(nTable + CDataBufferView::ReadU32(&vecFile[nTable + 16]), 1);
        else if (nDepth == 1)
            Walk(nTable + CDataBufferView::ReadU32(&vecFile[nTable + 8]), 2);
        else if (nDepth == 2)
            for (uint32_t i = 1; i <= nCount; ++i)
                Walk(nTable + CDataBufferView::ReadU32(&vecFile[nTable + 4 * i]), 3);
    };
    Walk(nMagic, 0);
    return vecPositions;
}

// An owned copy of the first nSize bytes, exactly that long, so that any read past it is caught.
uint8_t* OwnedCopy(const Bytes& vec, size_t nSize)
{
    // Attach takes over this block when its last argument is true, even if it rejects the image,
    // so the caller must not delete it.
    uint8_t* p = new uint8_t[nSize == 0 ? 1 : nSize];
    std::memcpy(p, vec.data(), nSize);
    return p;
}

TEST(DataBufferReaderTest, ReadsBackEveryKindOfEntry)
{
    const Bytes vecFile = ThreeLevelFile("Grovanith9______");
    CTestReader cReader("Grovanith9______");
    ASSERT_TRUE(cReader.Attach(OwnedCopy(vecFile, vecFile.size()), vecFile.size(), true));
    ASSERT_EQ(cReader.GetCount(), 4u);
    uint32_t nValue = 0;
    EXPECT_TRUE(cReader.GetValue(1, nValue));
    EXPECT_EQ(nValue, 0x01020304u);
    std::string str;
    EXPECT_TRUE(cReader.GetString(2, str));
    EXPECT_EQ(str, "level one");
    uint32_t nSize = 0;
    std::vector<uint8_t> vecBytes;
    EXPECT_TRUE(cReader.GetArray(3, nSize, vecBytes));
    // This is the size of one element, not their number; the count of 3 follows from the six bytes
    // divided by 2.
    EXPECT_EQ(nSize, 2u);
    EXPECT_EQ(vecBytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    const CTable cSub = cReader.GetSubTable(4);
    std::vector<float> vecFloats;
    EXPECT_TRUE(cSub.GetVector(1, vecFloats));
    EXPECT_EQ(vecFloats, (std::vector<float>{1.5f, 2.5f, 3.5f}));
    // A table array is opened like a sub-table, and its entries are the tables.
    const CTable cItems = cSub.GetSubTable(2);
    ASSERT_EQ(cItems.GetCount(), 2u);
    EXPECT_TRUE(cItems.GetSubTable(2).GetString(1, str));
    EXPECT_EQ(str, "second item");
    EXPECT_EQ(cReader.GetEntry(0), nullptr);
    EXPECT_EQ(cReader.GetEntry(5), nullptr);
    // The count and four offsets take five words, so the first entry begins 20 bytes into the
    // table.
    EXPECT_EQ(cReader.GetEntry(1), cReader.m_pTable + 20);

    // An embedded NUL ends the text a reader sees.
    CTableWriter cWriter;
    cWriter.Reset();
    // The writer stores all three characters with count 4, so the cut after "a" happens on
    // reading.
    cWriter.AddString(std::string("a\0b", 3));
    const Bytes vecTable = FinishedTable(cWriter);
    EXPECT_TRUE(CTable(vecTable.data(), vecTable.size()).GetString(1, str));
    EXPECT_EQ(str, "a");
}

TEST(DataBufferReaderTest, RejectsImagesWithoutTheMagicAndFreesThem)
{
    const std::string strMagic = "Grovanith___";
    // The magic alone, without the count word that even an empty table has.
    Bytes vecShort(strMagic.begin(), strMagic.end());
    // This image has its full 16 bytes and differs from a valid empty file in the case of one
    // letter, so nothing but the comparison of the magic can reject it.
    Bytes vecWrongFirst = vecShort;
    vecWrongFirst.insert(vecWrongFirst.end(), {0, 0, 0, 0});
    vecWrongFirst[0] = 'g';
    for (const Bytes* pImage : {&vecShort, &vecWrongFirst})
    {
        CTestReader cReader(strMagic.c_str());
        // The image is owned: the sanitizer reports it if the rejection does not free it.
        EXPECT_FALSE(cReader.Attach(OwnedCopy(*pImage, pImage->size()), pImage->size(), true));
        EXPECT_EQ(cReader.m_pTable, nullptr);
        EXPECT_EQ(cReader.m_pData, nullptr);
        // A flag left set would make the destructor free the image a second time.
        EXPECT_FALSE(cReader.m_bOwnsData);
        EXPECT_EQ(cReader.GetCount(), 0u);
        EXPECT_EQ(cReader.GetEntry(1), nullptr);
    }
}

TEST(DataBufferReaderTest, AShaderCacheImageIsReadWithoutTakingIt)
{
    const Bytes vecFile = ThreeLevelFile("GrovanithShaderCache");
    {
        CTestReader cReader("GrovanithShaderCache");
        ASSERT_TRUE(cReader.Attach(vecFile.data(), vecFile.size(), false));
        EXPECT_FALSE(cReader.m_bOwnsData);
        // The table pointer lies inside the caller's bytes, right after the 20 letters of the
        // magic: nothing was copied, so the image must outlive the reader.
        EXPECT_EQ(cReader.m_pTable, vecFile.data() + 20);
        EXPECT_EQ(cReader.GetCount(), 4u);
    } // the destructor must leave the vector's bytes alone
    EXPECT_EQ(vecFile[0], 'G');
}

TEST(DataBufferReaderTest, DamagedImagesAreNeverReadOutside)
{
    const std::string strMagic = "Grovanith9______";
    const Bytes vecFile = ThreeLevelFile(strMagic.c_str());
    const size_t nMagic = strMagic.size();
    // Every prefix; the string entry 2 ("level one": its count word, nine characters and the NUL) answers only
    // once all of it is there.
    const CTable cFull(vecFile.data() + nMagic, vecFile.size() - nMagic);
    // Here the string starts at byte 40: 16 of magic, 20 of words and 4 of the first value. It is
    // readable from a length of 54 on, which is 40 + 4 + 10; its two padding bytes are not
    // required.
    const size_t nStringStart = size_t(cFull.GetEntry(2) - vecFile.data());
    for (size_t nSize = 0; nSize < vecFile.size(); ++nSize)
    {
        CTestReader cReader(strMagic.c_str());
        // The result is left unchecked because the shortest prefixes are rejected and longer ones
        // accepted; reading must stay inside the image in both cases.
        cReader.Attach(OwnedCopy(vecFile, nSize), nSize, true);
        ReadEverything(cReader, 0);
        std::string str;
        EXPECT_EQ(cReader.GetString(2, str), nSize >= nStringStart + 4 + 10) << nSize;
    }
    // A single-bit flip of each count and offset word.
    for (const size_t nWord : TableWordPositions(vecFile, nMagic))
        for (int nBit = 0; nBit < 32; ++nBit)
        {
            // A fresh copy for each flip keeps the damage to one bit. Bit 13, for example, is bit
            // 5 of the word's second byte.
            Bytes vecDamaged = vecFile;
            vecDamaged[nWord + nBit / 8] ^= uint8_t(1u << (nBit % 8));
            CTestReader cReader(strMagic.c_str());
            // Attach still has to succeed, as the magic is intact; a wrong count or offset is
            // dealt with when entries are read.
            ASSERT_TRUE(cReader.Attach(OwnedCopy(vecDamaged, vecDamaged.size()), vecDamaged.size(), true));
            ReadEverything(cReader, 0);
        }
}

TEST(DataBufferReaderTest, TheTestViewFindsLayoutFaults)
{
    // The view itself must catch what it is there to catch: a non-zero padding byte, a wrong offset, a string
    // without its NUL and a table that does not fill the file.
    const DataBufferSchemaPtr pSchema = K::Schema("sevenAb", {K::Value(4), K::String()});
    const Bytes vecGood = {2, 0, 0, 0, 12, 0, 0, 0, 16, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 0x61, 0x62, 0, 0};
    CDataBufferView cView;
    ASSERT_TRUE(cView.WalkTable(vecGood, pSchema)) << cView.ProblemText();
    struct SDamage
    {
            size_t nByte;
            uint8_t nValue;
    };
    // In order: the padding byte after the NUL, the second offset moved from 16 to 20, the NUL
    // overwritten by a letter, and the string's count lowered from 3 to 2, which makes "b" stand
    // where the NUL should be.
    for (const SDamage& sDamage : {SDamage{23, 1}, SDamage{8, 20}, SDamage{22, 'c'}, SDamage{16, 2}})
    {
        Bytes vec = vecGood;
        vec[sDamage.nByte] = sDamage.nValue;
        EXPECT_FALSE(cView.WalkTable(vec, pSchema)) << sDamage.nByte;
    }
    // The entries are all still correct here; the four extra zero bytes are wrong only because the
    // table ends at 24.
    Bytes vecLonger = vecGood;
    vecLonger.insert(vecLonger.end(), {0, 0, 0, 0});
    EXPECT_FALSE(cView.WalkTable(vecLonger, pSchema));
}
} // namespace
