// The runtime-SDK vertex packer: the descriptor and where its files may come from, the value conversions, the
// callbacks' checks and messages, the level and vertex-stream tables, and packing a batch tree through a
// program.
#include "DataBufferView.h"
#include "RecordingSysApp.h"
#include "ScopedThreadCount.h"
#include "TestData.h"
#include "VertexPackingFolderTest.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "geoexport/RuntimeSdkWriters.h"
#include "geoexport/TreeGeometryExportCustomGame.h"
#include "geoexport/VertexPacker.h"
#include "scripts/LuaSandbox.h"

#include <QDir>
#include <QFile>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

namespace VertexPackerTests
{
using Bytes = std::vector<uint8_t>;
using namespace GrovanithDataBuffer;

// Runs a writer from a clean start and returns the finished table as one block: the offsets as
// 32-bit words, then the data bytes. The Reset before WriteTable drops what an earlier run left in
// the writer, and the one at the end empties it again, so the same writer can be passed in twice.
// The words are copied in the host's byte order, so the comparisons with Words hold on a
// little-endian machine.
Bytes TableBytes(CTableWriter& cWriter)
{
    cWriter.Reset();
    cWriter.WriteTable();
    cWriter.Finish();
    Bytes vec(cWriter.m_vecOffsets.size() * 4);
    std::memcpy(vec.data(), cWriter.m_vecOffsets.data(), vec.size());
    vec.insert(vec.end(), cWriter.m_vecData.begin(), cWriter.m_vecData.end());
    cWriter.Reset();
    return vec;
}

// Spells each number as four bytes, least significant first: 0x0102 becomes 02 01 00 00.
Bytes Words(std::initializer_list<uint32_t> list)
{
    Bytes vec;
    for (uint32_t n : list)
        for (int i = 0; i < 4; ++i)
            vec.push_back(uint8_t(n >> (8 * i)));
    return vec;
}

Bytes Join(std::initializer_list<Bytes> list)
{
    Bytes vec;
    for (const Bytes& part : list)
        vec.insert(vec.end(), part.begin(), part.end());
    return vec;
}

TEST(VertexPackerTablesTest, LevelAndStreamTablesHaveTheirBytes)
{
    GrovanithSDK::CVertexStreamInfoWriter cStream;
    cStream.m_strName = "pos";
    cStream.m_uiStride = 12;
    cStream.m_uiVertexCount = 100;
    // The table opens with its field count, 3, and the offsets of the fields from the table's
    // start. At 16 lies the name: its length with the terminator, 4, then "pos" and a zero byte.
    // At 24 lies the stride and at 28 the vertex count, which makes 32 bytes.
    const Bytes vecStream = Join({Words({3, 16, 24, 28, 4}), Bytes{0x70, 0x6F, 0x73, 0}, Words({12, 100})});
    EXPECT_EQ(TableBytes(cStream), vecStream);

    GrovanithSDK::CLodInfoWriter cInfo;
    cInfo.m_vecStreamInfos = {cStream};
    cInfo.m_vecDrawRecords = {{0, 0, 0, 36}};
    // Two fields, at 12 and 52. The array at 12 holds its count, 1, and an offset counted from the
    // array's own start: 12 + 8 = 20, where the 32-byte stream table begins and runs to 52. There
    // the draw records follow as a count and four plain words each, with no offsets: 52 + 4 + 16 =
    // 72 bytes.
    EXPECT_EQ(TableBytes(cInfo), Join({Words({2, 12, 52, 1, 8}), vecStream, Words({1, 0, 0, 0, 36})}));
    EXPECT_EQ(TableBytes(cInfo).size(), 72u);

    GrovanithSDK::CLodDataWriter cData;
    GrovanithSDK::CVertexStreamDataWriter& cStreamData = cData.m_vecStreamData.emplace_back();
    cStreamData.m_strName = "pos";
    cStreamData.m_uiStride = 12;
    cStreamData.m_vecVertexData.assign(36, 0xAB);
    cData.m_uiIndexSize = 2;
    cData.m_vecIndexData = {0, 0, 1, 0, 2, 0};
    // The vertex block at 20 starts with a vertex count that is derived, not set: 36 bytes at a
    // stride of 12 give 3. With the stride and the data the table takes 20 + 8 + 36 = 64 bytes.
    const Bytes vecStreamData =
        Join({Words({2, 12, 20, 4}), Bytes{0x70, 0x6F, 0x73, 0}, Words({3, 12}), Bytes(36, 0xAB)});
    const Bytes vecData = TableBytes(cData);
    // The stream table fills 20 to 84, where the index block starts with 3 indices of 2 bytes.
    // Their 6 bytes are padded with two zeros to a multiple of four, so the table ends at 84 + 8 +
    // 8 = 100.
    EXPECT_EQ(vecData, Join({Words({2, 12, 84, 1, 8}), vecStreamData, Words({3, 2}), Bytes{0, 0, 1, 0, 2, 0, 0, 0}}));
    EXPECT_EQ(vecData.size(), 100u);
    EXPECT_EQ(TableBytes(cData), vecData); // writing again gives the same table

    GrovanithSDK::CLodDataWriter cEmpty; // nothing packed: index size 0
    // Both blocks are still written, each with a count of 0. As the index size is 0 too, the index
    // count must not come from a plain division by it.
    EXPECT_EQ(TableBytes(cEmpty), Words({2, 12, 16, 0, 0, 0}));
}

TEST(VertexPackerConversionTest, SlotsBecomeComponentsOfEveryType)
{
    // A slot has room for a floating-point number and an integer, and the flag tells which one
    // counts. The two kinds convert differently: numbers are scaled to an integer type's range,
    // integers are taken as they are.
    auto number = [](double x) { return SAttributeValueSlot{x, 0, true}; };
    auto integer = [](int64_t k) { return SAttributeValueSlot{0.0, k, false}; };
    struct SCase
    {
            SAttributeValueSlot sSlot;
            int32_t eType;
            Bytes vecBytes;
    };
    auto f32 = [](float f) { Bytes v(4); std::memcpy(v.data(), &f, 4); return v; };
    auto f64 = [](double d) { Bytes v(8); std::memcpy(v.data(), &d, 8); return v; };
    const double dNaN = std::nan("");
    // For integer types a number is clamped to 0..1 and spread over the type's whole range, signed
    // types included: for a byte 0 gives -128, 0.5 gives 0 and 1 gives 127. Fractions are cut, so
    // 0.5 as an unsigned byte is 127, not 128. Integers are only clamped: 300 becomes 255. Floats
    // stop at FLT_MAX rather than infinity, and NaN ends there too. Halves drop the bits that do
    // not fit: 65500 becomes 0x7BFE, which is 65472, though 65504 is nearer. 2^-15 is below the
    // normal halves and is stored as the subnormal 0x0200.
    const SCase asCases[] = {
        {number(0.5), eVertexAttributeUByte, {127}},
        {number(0.5), eVertexAttributeByte, {0}},
        {number(1), eVertexAttributeByte, {127}},
        {number(0), eVertexAttributeByte, {0x80}},
        {number(1), eVertexAttributeShort, {0xFF, 0x7F}},
        {number(1), eVertexAttributeInt, {0xFF, 0xFF, 0xFF, 0x7F}},
        {number(2), eVertexAttributeUShort, {0xFF, 0xFF}},
        {number(-1), eVertexAttributeUInt, {0, 0, 0, 0}},
        {integer(300), eVertexAttributeUByte, {255}},
        {integer(-200), eVertexAttributeByte, {0x80}},
        {integer(7), eVertexAttributeDouble, f64(7.0)},
        {number(1e40), eVertexAttributeFloat, f32(FLT_MAX)},
        {number(1.0), eVertexAttributeHalf, {0x00, 0x3C}},
        {number(65500), eVertexAttributeHalf, {0xFE, 0x7B}},
        {number(std::ldexp(1.0, -15)), eVertexAttributeHalf, {0x00, 0x02}},
        {number(1e-9), eVertexAttributeHalf, {0x00, 0x00}},
        {number(-0.0), eVertexAttributeHalf, {0x00, 0x80}},
        {number(dNaN), eVertexAttributeFloat, f32(FLT_MAX)},
        {integer(0), eVertexAttributeDouble, f64(0.0)},
    };
    for (const SCase& sCase : asCases)
    {
        // Eight bytes hold the widest type, the double. The buffer is cut to the type's size
        // before the comparison, and the 0xEE filling shows up if a conversion writes fewer bytes
        // than its type has.
        Bytes vecOut(8, 0xEE);
        WriteVertexAttributeComponent(sCase.sSlot, sCase.eType, vecOut.data());
        vecOut.resize(size_t(GetVertexAttributeSize(sCase.eType)));
        EXPECT_EQ(vecOut, sCase.vecBytes) << sCase.eType << " " << sCase.sSlot.m_dNumber << " " << sCase.sSlot.m_nInteger;
    }
    // Out-of-range numbers saturate on every integer type (UBSan watches the conversions).
    for (int32_t eType = eVertexAttributeByte; eType <= eVertexAttributeUInt; ++eType)
        for (const double x : {1e300, -1e300, dNaN})
        {
            // The loop relies on the type values from Byte to UInt being consecutive. Nothing is
            // compared here; what matters is that the conversions run with values no integer type
            // can hold. NaN > 0 is false, so the NaN round passes INT64_MIN as its integer.
            Bytes vecOut(8);
            WriteVertexAttributeComponent(number(x), eType, vecOut.data());
            WriteVertexAttributeComponent(integer(x > 0 ? INT64_MAX : INT64_MIN), eType, vecOut.data());
        }
}

// A sandbox with the callbacks over a packing state, as a loaded packer has them.
struct SCallbackSandbox
{
        // Must stay declared before the sandbox: members are built in this order and destroyed in
        // reverse, so the state exists when its address is handed over and outlives the Lua state
        // that uses it.
        SVertexPackerState sState;
        CLuaSandbox cSandbox{&sState};
        // Adds one batch choice up front, which set_batch_type, set_batch_priority and kill then
        // fill in. While packing there is one such entry per vertex.
        SCallbackSandbox()
        {
            RegisterVertexPackerCallbacks(cSandbox.GetState());
            sState.g_vecVertexBatchChoices.emplace_back();
        }
        // Returns the error text, empty when the program ran through. The chunk name "prog.lua"
        // appears in errors raised by Lua itself, while the callbacks' own messages start with
        // "line N:".
        std::string Run(const std::string& strProgram)
        {
            std::string strError;
            cSandbox.RunText(strProgram, "prog.lua", strError);
            return strError;
        }
};

TEST(VertexPackerCallbackTest, ChecksMessagesAndEffects)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope{sysApp};
    struct SCase
    {
            const char* szProgram;
            const char* szError; // empty: no error
    };
    // All checks of a call run and the last failing one gives the message, with the bounds after
    // the types. set_attribute(0, 9) fails the count, the type of argument 3, the attribute index
    // and the swizzle index, and reports the swizzle. A surplus argument fails the count alone, so
    // there the count is named. An index must be a Lua integer: 1.0 is refused although its value
    // is whole. Attributes go up to 16 for set_attribute but to 10 for set_attribute_integer, so
    // 11 passes in the first and fails in the second.
    const SCase asCases[] = {
        {"set_attribute(11, 1, 0.5)", ""},
        {"\nset_attribute_integer(11, 1, 5)", "line 2: Attribute index out of bounds"},
        {"set_attribute(1.0, 1, 0.5)", "line 1: Incorrect type of argument 1 to set_attribute (should be integer)"},
        {"set_attribute(0, 9)", "line 1: Swizzle index out of bounds"},
        {"set_attribute(1, 1, {})", "line 1: Incorrect type of argument 3 to set_attribute (should be number or integer)"},
        // The count fails, then the missing third argument: the last failing check is reported.
        {"set_attribute(1, 1)", "line 1: Incorrect type of argument 3 to set_attribute (should be number or integer)"},
        {"set_attribute(1, 1, 0.5, 4)", "line 1: Incorrect number of arguments to set_attribute (should be 3)"},
        {"set_attribute_integer(1, 2.0, 1)",
         "line 1: Incorrect type of argument 2 to set_attribute_integer (should be integer)"},
        {"kill(1)", "line 1: Incorrect number of arguments to kill (should be 0)"},
        {"set_batch_type(1.5)", "line 1: Incorrect type of argument 1 to set_batch_type (should be integer)"},
        {"set_batch_type()", "line 1: Incorrect type of argument 1 to set_batch_type (should be integer)"},
        {"set_batch_priority('x')",
         "line 1: Incorrect type of argument 1 to set_batch_priority (should be number or integer)"},
        {"local a = 1\nlocal b = 2\nlocal c = nil + 1", "prog.lua:3: attempt to perform arithmetic on a nil value"},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szProgram);
        // A fresh sandbox for each case, so that neither values nor an error carry over to the
        // next program.
        SCallbackSandbox s;
        EXPECT_EQ(s.Run(sCase.szProgram), sCase.szError);
        // The Lua stack must be empty after a failed call as well as after a successful one; a
        // leftover would pile up over the many calls of a packing.
        EXPECT_EQ(lua_gettop(s.cSandbox.GetState()), 0);
    }

    SCallbackSandbox s;
    // Indices are 1-based in the program and 0-based in the table, so attribute 16, swizzle 4
    // lands in [15][3].
    EXPECT_EQ(s.Run("set_attribute(16, 4, 0.25) set_attribute_integer(10, 1, 2.999) set_attribute_integer(2, 2, 2.99)\n"
                    "set_attribute_integer(2, 3, -2.5) set_attribute_integer(2, 4, 1e300) set_attribute_integer(3, 1, 0/0)\n"
                    "set_batch_type(0x1FFFFFFFF) set_batch_priority(2.5) kill()"),
              "");
    EXPECT_TRUE(s.sState.g_aAttributeValues[15][3].m_bIsNumber);
    EXPECT_EQ(s.sState.g_aAttributeValues[15][3].m_dNumber, 0.25);
    // Fractions are cut towards zero after a small tolerance: 2.999 counts as 3, 2.99 stays 2 and
    // -2.5 becomes -2. Numbers too large for 64 bits saturate and NaN becomes 0, as the checks
    // below show.
    EXPECT_EQ(s.sState.g_aAttributeValues[9][0].m_nInteger, 3);
    EXPECT_EQ(s.sState.g_aAttributeValues[1][1].m_nInteger, 2);
    EXPECT_EQ(s.sState.g_aAttributeValues[1][2].m_nInteger, -2);
    EXPECT_EQ(s.sState.g_aAttributeValues[1][3].m_nInteger, INT64_MAX);
    EXPECT_EQ(s.sState.g_aAttributeValues[2][0].m_nInteger, 0);
    const SVertexBatchChoice& sChoice = s.sState.g_vecVertexBatchChoices.back();
    // The batch type keeps the low 32 bits of the Lua integer: 0x1FFFFFFFF leaves 0xFFFFFFFF,
    // which is -1 as a signed value. It wraps where the attribute values saturate.
    EXPECT_EQ(sChoice.m_nBatchType, -1);
    EXPECT_EQ(sChoice.m_fPriority, 2.5f);
    EXPECT_TRUE(sChoice.m_bKilled);

    sysApp.Clear();
    EXPECT_EQ(s.Run("print('hello', 3) print({}) print(42) print('<fatal>')"), "");
    // Only the first argument is printed, and a table prints no line at all. A leading "<" is
    // replaced by the similar character U+2039, written here as its three UTF-8 bytes. The literal
    // is split after \xB9 because the "fa" of "fatal" would otherwise be read as more hex digits.
    EXPECT_EQ(sysApp.GetPrints(), (std::vector<std::string>{"[lua] hello", "[lua] 42", "[lua] \xE2\x80\xB9" "fatal>"}));
}

// A vertex-packing folder with descriptors and programs; the exporter's packer loads from it.
class VertexPackerLoadTest : public CVertexPackingFolderTest
{
    protected:
        void Write(const std::string& strName, const std::string& strText)
        {
            m_folder.WriteFile(QString::fromStdString("vertex_packing/" + strName), QByteArray::fromStdString(strText));
        }
        // The option is the descriptor's file name without ".xml". It is set on the fixture's own
        // kit, so a test that points the exporter at another geometry has to set the option there
        // and call LoadVertexPacker itself.
        bool Load(const std::string& strOption)
        {
            m_kit.Geometry().ExportSettings.SDKVertexPacking = strOption;
            return m_exporter.LoadVertexPacker(false);
        }
};

TEST_F(VertexPackerLoadTest, DescriptorStreamsAttributesAndRecords)
{
    Write("ok.lua", "set_attribute(1, 1, 0.5)");
    // Only attributes directly inside a Stream count: the one under the root and the one inside
    // Other are skipped, which leaves two in A and one in B. Type names and "TRUE" are matched
    // without regard to case, but "1" and "yes" do not switch Normalize on.
    Write("__Packer.xml", R"(<GrovanithVertexPacker Program="ok.lua" Force32bitIndices="TRUE">
  <Attribute Type="float" Count="4"/>
  <Stream Name="A">
    <Attribute Type="FLOAT" Count="3" Normalize="TRUE" Description="position"/>
    <Attribute Type="ubyte" Count="7" Normalize="1"/>
    <Other><Attribute Type="double"/></Other>
  </Stream>
  <Stream Name="B"><Attribute Type="half" Count="2" Normalize="yes"/></Stream>
</GrovanithVertexPacker>)");
    ASSERT_TRUE(Load("__Packer")) << m_exporter.m_strLuaError;
    EXPECT_TRUE(m_exporter.m_bForce32bitIndices);
    ASSERT_EQ(m_exporter.m_vecPackerStreams.size(), 2u);
    // Three floats take 12 bytes and the ubytes 4, since their Count of 7 is cut to 4. Stream B
    // has two halves of 2 bytes each.
    EXPECT_EQ(m_exporter.m_vecPackerStreams[0].m_nStride, 16);
    EXPECT_EQ(m_exporter.m_vecPackerStreams[1].m_nStride, 4);
    const auto& vecA = m_exporter.m_vecPackerStreams[0].m_vecAttributes;
    ASSERT_EQ(vecA.size(), 2u);
    EXPECT_EQ(vecA[0].m_eType, eVertexAttributeFloat);
    EXPECT_TRUE(vecA[0].m_bNormalize);
    EXPECT_EQ(vecA[0].m_strDescription, "position");
    EXPECT_EQ(vecA[1].m_nCount, 4);
    EXPECT_FALSE(vecA[1].m_bNormalize);
    // The index runs on across the streams: A holds 0 and 1, so B's first attribute is 2. A
    // program addresses it as attribute 3.
    EXPECT_EQ(m_exporter.m_vecPackerStreams[1].m_vecAttributes[0].m_nIndex, 2);
    const auto& vecWriters = m_exporter.m_treeWriter.m_vecVertexAttributes;
    ASSERT_EQ(vecWriters.size(), 3u);
    EXPECT_EQ((std::vector<uint32_t>{vecWriters[0].m_nStream, vecWriters[1].m_nStream, vecWriters[2].m_nStream}),
              (std::vector<uint32_t>{0, 0, 1}));
    EXPECT_EQ(vecWriters[2].m_strStreamName, "B");
    EXPECT_FALSE(vecWriters[2].m_bNormalize);
    // The leading underscores of the file name are dropped from the name that goes into the tree
    // file.
    EXPECT_EQ(m_exporter.m_treeWriter.m_strVertexPackerName, "Packer");
    EXPECT_NE(m_exporter.m_treeWriter.m_strVertexPackerDescriptor.find("GrovanithVertexPacker"), std::string::npos);
    ASSERT_NE(m_exporter.m_pLuaState, nullptr);
    // The program text defines no function; loading wraps it into the global process_vertex, which
    // packing then calls for each vertex. Hence a program's runtime errors appear while packing
    // and not while loading.
    lua_getglobal(m_exporter.m_pLuaState, "process_vertex");
    EXPECT_TRUE(lua_isfunction(m_exporter.m_pLuaState, -1));
    lua_pop(m_exporter.m_pLuaState, 1);

    // Counts, types and flags, one table.
    struct SCase
    {
            const char* szAttribute;
            int32_t eType, nCount;
    };
    // A Count that is missing, not a number or below 1 becomes 1, and one above 4 becomes 4. A
    // missing or unknown Type falls back to type 0; none of these makes the descriptor invalid.
    const SCase asCases[] = {{R"(Count="0")", 0, 1},  {R"(Count="-3")", 0, 1}, {R"(Count="x")", 0, 1},
                             {"", 0, 1},              {R"(Count="7")", 0, 4},  {R"(Type="vec3" Count="2")", 0, 2},
                             {R"(Type="Double")", 8, 1}, {R"(Type="ushort")", 3, 1}};
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szAttribute);
        Write("one.xml", std::string(R"(<GrovanithVertexPacker Program="ok.lua"><Stream><Attribute )") +
                             sCase.szAttribute + "/></Stream></GrovanithVertexPacker>");
        ASSERT_TRUE(Load("one"));
        // The first descriptor had switched this on, so a load must also reset what its descriptor
        // does not mention.
        EXPECT_FALSE(m_exporter.m_bForce32bitIndices);
        const SVertexPackerAttribute& sAttribute = m_exporter.m_vecPackerStreams.at(0).m_vecAttributes.at(0);
        EXPECT_EQ(sAttribute.m_eType, sCase.eType);
        EXPECT_EQ(sAttribute.m_nCount, sCase.nCount);
    }
    // No "Stream": a valid descriptor without streams.
    Write("none.xml", R"(<GrovanithVertexPacker Program="ok.lua"/>)");
    EXPECT_TRUE(Load("none"));
    EXPECT_TRUE(m_exporter.m_vecPackerStreams.empty());
}

TEST_F(VertexPackerLoadTest, RefusedDescriptorsAndPathsChangeNothing)
{
    Write("ok.lua", "");
    // A working packer is loaded first, so that each refusal below can be checked to leave the Lua
    // state, the streams and the tree writer's records as they were.
    Write("good.xml", R"(<GrovanithVertexPacker Program="ok.lua"><Stream Name="s"><Attribute/></Stream></GrovanithVertexPacker>)");
    ASSERT_TRUE(Load("good"));
    lua_State* pGoodState = m_exporter.m_pLuaState;
    const std::string strGoodText = m_exporter.m_treeWriter.m_strVertexPackerDescriptor;

    // One attribute more than the 16 a program can address; the whole descriptor is refused, not
    // just the surplus.
    std::string strSeventeen = R"(<GrovanithVertexPacker Program="ok.lua"><Stream>)";
    for (int i = 0; i < 17; ++i)
        strSeventeen += "<Attribute/>";
    // Unlike type names, the root element's name is matched with its case: a small "g" is enough
    // for a refusal.
    Write("x.xml", R"(<grovanithVertexPacker Program="ok.lua"><Stream><Attribute/></Stream></grovanithVertexPacker>)");
    // A Stream without attributes is refused, although a descriptor without any Stream is valid.
    Write("empty-stream.xml", R"(<GrovanithVertexPacker Program="ok.lua"><Stream/></GrovanithVertexPacker>)");
    Write("seventeen.xml", strSeventeen + "</Stream></GrovanithVertexPacker>");
    Write("broken.xml", "<GrovanithVertexPacker");
    ASSERT_TRUE(QDir().mkpath(m_folder.Path() + "/vertex_packing/a"));
    // This file and the one outside the folder exist and are well formed, so "a/b" and "../x" can
    // only fail because of the path in the option, not because nothing is there.
    Write("a/b.xml", R"(<GrovanithVertexPacker Program="ok.lua"/>)");
    Write("../x.xml", R"(<GrovanithVertexPacker Program="ok.lua"/>)");
    for (const char* szOption : {"x", "empty-stream", "seventeen", "broken", "missing", "../x", "a/b", "a\\b", ""})
    {
        SCOPED_TRACE(szOption);
        m_sysApp.Clear();
        EXPECT_FALSE(Load(szOption));
        EXPECT_EQ(m_sysApp.GetPrints(), std::vector<std::string>{"Could not load vertex packer \"" +
                                                                 std::string(szOption) + "\"\n"});
        EXPECT_EQ(m_exporter.m_pLuaState, pGoodState);
        EXPECT_EQ(m_exporter.m_vecPackerStreams.size(), 1u);
        EXPECT_EQ(m_exporter.m_treeWriter.m_strVertexPackerDescriptor, strGoodText);
        EXPECT_EQ(m_exporter.m_treeWriter.m_vecVertexAttributes.size(), 1u);
    }
    m_sysApp.Clear();
    // While this flag is set, the same refusal prints nothing. It is cleared again because the
    // cases below expect their messages.
    m_sysApp.m_bStateFlag = true;
    EXPECT_FALSE(Load("x"));
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
    m_sysApp.m_bStateFlag = false;

    // Programs outside the folder, by name or through a link, never run.
    QFile::remove(m_folder.FilePath("marker"));
    // If this program ran, it would raise an error and set m_bLuaError; the check in the loop that
    // the flag stays false therefore shows that it did not run.
    m_folder.WriteFile("outside.lua", "error('ran')");
    // The link lies inside the folder and has a plain name, so it can only be refused by looking
    // at where it leads.
    ASSERT_EQ(symlink(m_folder.FilePathUtf8("outside.lua").c_str(),
                      (m_sysApp.m_strVertexPacking + "link.lua").c_str()), 0);
    for (const char* szProgram : {"../../y.lua", "../outside.lua", "link.lua", "", "missing.lua", "a/b.lua"})
    {
        SCOPED_TRACE(szProgram);
        Write("p.xml", std::string(R"(<GrovanithVertexPacker Program=")") + szProgram + R"("/>)");
        m_sysApp.Clear();
        EXPECT_FALSE(Load("p"));
        EXPECT_EQ(m_sysApp.GetPrints(), std::vector<std::string>{"Could not open lua file \"" +
                                                                 std::string(szProgram) + "\"\n"});
        EXPECT_FALSE(m_exporter.m_bLuaError);
        EXPECT_EQ(m_exporter.m_pLuaState, pGoodState); // no new state
    }

    // A program that does not compile, or loops while its chunk runs: the error, named by file and line.
    Write("syntax.lua", "local x = = 1");
    Write("syntax.xml", R"(<GrovanithVertexPacker Program="syntax.lua"/>)");
    EXPECT_FALSE(Load("syntax"));
    EXPECT_TRUE(m_exporter.m_bLuaError);
    // rfind with position 0 finds the text only at the very start, so this checks the prefix and
    // leaves the rest of Lua's message open.
    EXPECT_EQ(m_exporter.m_strLuaError.rfind("syntax.lua:1:", 0), 0u) << m_exporter.m_strLuaError;
}

TEST_F(VertexPackerLoadTest, PackingFeedsTheProgramAndFillsTheLevel)
{
    // A probe: every input into float attributes of one stream (16 × float4 = 256 bytes a vertex).
    std::string strDescriptor = R"(<GrovanithVertexPacker Program="probe.lua"><Stream Name="probe">)";
    for (int i = 0; i < 16; ++i)
        strDescriptor += R"(<Attribute Type="float" Count="4"/>)";
    Write("probe.xml", strDescriptor + "</Stream></GrovanithVertexPacker>");
    // put writes as many components as its table has and leaves the others at 0. int turns a value
    // that is not of Lua's integer subtype into -1, so an id passed as 7.0 would show up in
    // attribute 11. The length of in_tree_extents is stored as a value to check that it has six
    // entries.
    Write("probe.lua", R"(local function put(a, t) for i = 1, #t do set_attribute(a, i, t[i]) end end
put(1, in_anchor) put(2, in_offset) put(3, in_lod_offset) put(4, in_normal) put(5, in_binormal)
put(6, in_tangent) put(7, in_wind_branch1_origin) put(8, in_wind_branch2_origin)
put(9, {in_tree_extents[1], in_tree_extents[2], in_tree_extents[3], in_tree_extents[4]})
put(10, {in_tree_extents[5], in_tree_extents[6], #in_tree_extents})
local function int(v) if math.type(v) == "integer" then return v end return -1 end
put(11, {int(in_bone_id), int(in_geometry_type), int(in_original_geometry_type), in_two_sided and 1 or 0})
put(12, in_texcoord) put(13, {in_vertex_alpha, in_ambient_occlusion, in_wind_ripple, in_wind_branch1_weight})
set_batch_type(in_bone_id)
)");
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.TransformSwapYZ = true;
    sSettings.TransformScale = 2.0f;
    CTreeGeometryKit kit(sSettings);
    // The exporter is moved from the fixture's kit to this one, whose settings swap Y and Z and
    // double the lengths. The option therefore goes to this kit's settings and Load is not used.
    m_exporter.m_pGeometry = &kit.Geometry();
    kit.Geometry().ExportSettings.SDKVertexPacking = "probe";
    ASSERT_TRUE(m_exporter.LoadVertexPacker(false)) << m_exporter.m_strLuaError;

    STreeGeometryBatch& root = kit.AddBatch("LOD0");
    STreeGeometryBatch& first = kit.AddBatch("first", &root, eTreeGeometryLeaves);
    STreeGeometryBatch& second = kit.AddBatch("second", &root, eTreeGeometryFronds);
    for (int i = 0; i < 10; ++i)
        kit.AddVertex(first, {float(i), 1, 2}, {0, 0, 4}, {0.5f, 0.25f});
    for (int i = 0; i < 5; ++i)
        kit.AddVertex(second, {0, float(i), 0}, {3, 0, 0});
    // Each vector has a single nonzero component, so a mixed-up axis or input is visible. Swapped
    // and doubled, {0, 0, 1} arrives as in_lod_offset {0, 2, 0} and {0, 1, 0} as in_offset {0, 0,
    // 2}. The binormal {0, 5, 0} and the tangent {-2, 0, 0} are swapped but brought to length 1,
    // giving {0, 0, 1} and {-1, 0, 0}.
    kit.SetVertexFrame(first, 1, {0, 0, 1}, {0, 1, 0}, {0, 5, 0}, {-2, 0, 0});
    kit.SetVertexExtras(first, 1, {0, 0, 0, 1}, 0.75f, 0.5f, 7);
    first.Vertices[1].WindBranch1Origin[2] = 3.0f;
    first.Vertices[1].TwoSided = 1;
    // Differs on purpose from the batch's type: in_geometry_type comes from the batch (4, leaves)
    // and in_original_geometry_type from the vertex (5 here, 0 for vertex 0).
    first.Vertices[1].GeometryType = eTreeGeometryCameraFacingLeaves;
    kit.AddFace(first, 0, {0, 1, 2});
    kit.AddFace(second, 0, {0, 1, 2});
    kit.AddFace(second, 2, {2, 3, 4});
    // Maps the faces' material numbers to the indices written out: material 2 becomes 1, which the
    // third draw record shows.
    m_exporter.m_mapMaterialIndex = {{0, 0}, {2, 1}};
    m_exporter.m_boxTreeExtents = OxaBox({-1, -2, -3}, {4, 5, 6});

    GrovanithSDK::CLodInfoWriter cInfo;
    GrovanithSDK::CLodDataWriter cData;
    // PackBatchVertices appends to streams that already exist, so the entry and its stride are set
    // up before the call. The stride has to match the descriptor: 16 attributes of 4 floats are
    // 256 bytes. The reference stays valid as long as no further stream is added.
    GrovanithSDK::CVertexStreamDataWriter& cStream = cData.m_vecStreamData.emplace_back();
    cStream.m_strName = "probe";
    cStream.m_uiStride = 256;
    m_exporter.m_sPackerState.ResetForLevel();
    m_exporter.PackBatchVertices(root, cInfo, cData);
    ASSERT_FALSE(m_exporter.m_bLuaError) << m_exporter.m_strLuaError;
    ASSERT_EQ(cStream.m_vecVertexData.size(), 15u * 256u);
    // One choice per vertex, in packing order: the root has no vertices, the first batch fills 0
    // to 9 and the second 10 to 14. Vertex 1 chose its bone id, 7.
    EXPECT_EQ(m_exporter.m_sPackerState.g_vecVertexBatchChoices.size(), 15u);
    EXPECT_EQ(m_exporter.m_sPackerState.g_vecVertexBatchChoices[1].m_nBatchType, 7);

    // Reads one attribute back, numbered from 1 as in the program: attribute(1, 11) starts at byte
    // 256 + 160 = 416.
    auto attribute = [&](size_t nVertex, int nAttribute)
    {
        std::vector<float> vec(4);
        std::memcpy(vec.data(), cStream.m_vecVertexData.data() + nVertex * 256 + size_t(nAttribute - 1) * 16, 16);
        return vec;
    };
    // Y and Z swapped, times 2; directions unit.
    EXPECT_EQ(attribute(1, 1), (std::vector<float>{2, 4, 2, 0}));
    EXPECT_EQ(attribute(1, 2), (std::vector<float>{0, 0, 2, 0}));
    EXPECT_EQ(attribute(1, 3), (std::vector<float>{0, 2, 0, 0}));
    EXPECT_EQ(attribute(1, 4), (std::vector<float>{0, 1, 0, 0}));
    EXPECT_EQ(attribute(1, 5), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(attribute(1, 6), (std::vector<float>{-1, 0, 0, 0}));
    EXPECT_EQ(attribute(1, 7), (std::vector<float>{0, 6, 0, 0}));
    // The extents arrive as they were set, neither swapped nor doubled, unlike the positions.
    EXPECT_EQ(attribute(1, 9), (std::vector<float>{-1, -2, -3, 4}));
    EXPECT_EQ(attribute(1, 10), (std::vector<float>{5, 6, 6, 0}));
    EXPECT_EQ(attribute(1, 11), (std::vector<float>{7, 4, 5, 1}));
    EXPECT_EQ(attribute(0, 11), (std::vector<float>{0, 4, 0, 0}));
    EXPECT_EQ(attribute(1, 12), (std::vector<float>{0.5f, 0.25f, 0, 0}));
    EXPECT_EQ(attribute(1, 13), (std::vector<float>{0.75f, 0.5f, 0, 0}));
    EXPECT_EQ(attribute(10, 11), (std::vector<float>{0, 3, 0, 0})); // the second batch: fronds

    // Indices: 32-bit, the second batch's from 10; one draw record per group.
    EXPECT_EQ(cData.m_uiIndexSize, 4u);
    std::vector<uint32_t> vecIndices(cData.m_vecIndexData.size() / 4);
    std::memcpy(vecIndices.data(), cData.m_vecIndexData.data(), cData.m_vecIndexData.size());
    EXPECT_EQ(vecIndices, (std::vector<uint32_t>{0, 1, 2, 10, 11, 12, 12, 13, 14}));
    ASSERT_EQ(cInfo.m_vecDrawRecords.size(), 3u);
    // The first batch's single face used indices 0 to 2, so the second batch's first group starts
    // at 3.
    EXPECT_EQ(cInfo.m_vecDrawRecords[1].m_uiFirstIndex, 3u);
    EXPECT_EQ(cInfo.m_vecDrawRecords[2].m_uiMaterialIndex, 1u);
    EXPECT_EQ(cInfo.m_vecDrawRecords[2].m_uiBatchType, uint32_t(eTreeGeometryFronds));
    EXPECT_EQ(lua_gettop(m_exporter.m_pLuaState), 0);
}

TEST_F(VertexPackerLoadTest, FailingCallsLeaveTheStackAndKeepTheLastMessage)
{
    Write("fail.xml", R"(<GrovanithVertexPacker Program="fail.lua"><Stream><Attribute/></Stream></GrovanithVertexPacker>)");
    Write("fail.lua", "\nset_attribute(1, 5, in_anchor[1])");
    ASSERT_TRUE(Load("fail"));
    STreeGeometryBatch& root = m_kit.AddBatch("LOD0");
    // Many failing batches under one root: a value left behind by a failed call would add up and
    // show in the stack check after the packing.
    for (int i = 0; i < 100; ++i)
    {
        STreeGeometryBatch& batch = m_kit.AddBatch("b" + std::to_string(i), &root);
        m_kit.AddVertex(batch, {float(i), 0, 0});
        m_kit.AddBatch("child", &batch); // never visited after its parent failed
    }
    GrovanithSDK::CLodInfoWriter cInfo;
    GrovanithSDK::CLodDataWriter cData;
    cData.m_vecStreamData.emplace_back().m_uiStride = 1;
    m_exporter.PackBatchVertices(root, cInfo, cData);
    EXPECT_TRUE(m_exporter.m_bLuaError);
    EXPECT_EQ(m_exporter.m_strLuaError, "line 2: Swizzle index out of bounds");
    EXPECT_EQ(lua_gettop(m_exporter.m_pLuaState), 0);
    // A batch whose vertices failed adds no draw record, so no record refers to vertices that were
    // not packed.
    EXPECT_TRUE(cInfo.m_vecDrawRecords.empty());

    // A looping program ends at its budget; a cancel stops it too.
    Write("loop.lua", "while true do end");
    Write("loop.xml", R"(<GrovanithVertexPacker Program="loop.lua"><Stream><Attribute/></Stream></GrovanithVertexPacker>)");
    ASSERT_TRUE(Load("loop"));
    GrovanithSDK::CLodDataWriter cLoopData;
    cLoopData.m_vecStreamData.emplace_back().m_uiStride = 1;
    m_exporter.PackBatchVertices(*root.Children[0], cInfo, cLoopData);
    EXPECT_EQ(m_exporter.m_strLuaError, "line 1: instruction budget exceeded");
    // Cleared by hand so that the next packing does not start out as already failed.
    m_exporter.m_bLuaError = false;
    m_sysApp.CancelExportFromPoll(2);
    m_exporter.PackBatchVertices(*root.Children[1], cInfo, cLoopData);
    // The program never returns by itself, so this message instead of the budget's shows that the
    // cancel is noticed inside the running loop, before the budget is used up.
    EXPECT_EQ(m_exporter.m_strLuaError, "line 1: stopped");
    m_sysApp.CancelExportFromPoll(0);
}

// Programs that try to outlive their instruction budget: a loop around a pcall or an xpcall of a loop, a
// looping message handler or __close method, a recursion through pcall, a coroutine, a finalizer. The packing
// ends soon after the budget with the program's message, on one thread and on several, and closing the packer runs
// nothing more.
TEST_F(VertexPackerLoadTest, AProgramsStopCannotBeCaughtOrOutlived)
{
    // A file that cannot be opened reads as an empty program. That raises no error, so the check
    // for m_bLuaError would fail instead of passing unnoticed.
    const auto readBadInput = [](const char* szName) {
        std::ifstream file(TestDataPath(std::string("bad-input/") + szName));
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    // "line N:" marks the stop at the budget, "zz.lua:1:" an ordinary error raised at the first
    // attempt to use something the sandbox refuses or does not offer. In the __close case the
    // budget runs out in the loop on the third line, and that message stays although the closing
    // method on the second line loops as well.
    const std::pair<std::string, const char*> aCases[] = {
        {readBadInput("packer-pcall.lua"), "line 1: instruction budget exceeded"},
        {readBadInput("packer-gc.lua"), "zz.lua:1: a metatable with __gc is not allowed"},
        {"while true do xpcall(function() while true do end end, function() while true do end end) end",
         "line 1: instruction budget exceeded"},
        {"local function f() pcall(f) f() end f()", "line 1: instruction budget exceeded"},
        {"while true do pcall(function()\n local x <close> = setmetatable({}, {__close = function() while true do "
         "end end})\n while true do end\n end) end",
         "line 3: instruction budget exceeded"},
        {"coroutine.wrap(function() while true do end end)()",
         "zz.lua:1: attempt to index a nil value (global 'coroutine')"},
    };
    for (const int nThreads : {1, 4})
        for (const auto& [strProgram, szError] : aCases)
        {
            SCOPED_TRACE(strProgram + " on " + std::to_string(nThreads) + " threads");
            CScopedThreadCount threads(nThreads);
            Write("zz.lua", strProgram);
            Write("zz.xml", R"(<GrovanithVertexPacker Program="zz.lua"><Stream><Attribute/></Stream></GrovanithVertexPacker>)");
            // The clock covers loading, packing and closing, so code that still ran while the
            // packer closes would count towards the limit.
            const auto start = std::chrono::steady_clock::now();
            {
                ASSERT_TRUE(Load("zz")) << m_exporter.m_strLuaError;
                // The kit keeps the batches of earlier rounds; only this round's root is handed to
                // the packing.
                STreeGeometryBatch& root = m_kit.AddBatch("LOD0");
                for (int i = 0; i < 8; ++i)
                    m_kit.AddVertex(root, {float(i), 0, 0});
                GrovanithSDK::CLodInfoWriter cInfo;
                GrovanithSDK::CLodDataWriter cData;
                cData.m_vecStreamData.emplace_back().m_uiStride = 1;
                m_exporter.PackBatchVertices(root, cInfo, cData);
                EXPECT_TRUE(m_exporter.m_bLuaError);
                EXPECT_EQ(m_exporter.m_strLuaError, szError);
                m_exporter.CloseVertexPacker();
            }
            // A stop that the program could catch would let it run on for minutes, budget after budget; the
            // budget itself (ten million instructions) takes well under a second. The bound only tells the two
            // apart, with room for a sanitizer build on a loaded machine.
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
        }
}

// A program that removes its own function and makes every global lookup raise an error: the next vertex's call
// fails with a message (the lookup before the call raised outside any protection and ended the program).
TEST_F(VertexPackerLoadTest, AProgramThatRemovesItsFunctionFailsWithAMessage)
{
    // The first vertex's call runs this and removes the function; the second vertex's call then
    // finds nothing to call. That is why the batch needs two vertices.
    Write("gone.lua", "process_vertex = nil\nsetmetatable(_G, {__index = function() error('hidden') end})");
    Write("gone.xml", R"(<GrovanithVertexPacker Program="gone.lua"><Stream><Attribute/></Stream></GrovanithVertexPacker>)");
    ASSERT_TRUE(Load("gone"));
    STreeGeometryBatch& root = m_kit.AddBatch("LOD0");
    STreeGeometryBatch& two = m_kit.AddBatch("two", &root);
    m_kit.AddVertex(two, {0, 0, 0});
    m_kit.AddVertex(two, {1, 0, 0});
    GrovanithSDK::CLodInfoWriter cInfo;
    GrovanithSDK::CLodDataWriter cData;
    cData.m_vecStreamData.emplace_back().m_uiStride = 1;
    m_exporter.PackBatchVertices(root, cInfo, cData);
    EXPECT_TRUE(m_exporter.m_bLuaError);
    // The message has to speak of nil and not of "hidden": the lookup of process_vertex must not
    // go through the program's __index function.
    EXPECT_NE(m_exporter.m_strLuaError.find("nil"), std::string::npos) << m_exporter.m_strLuaError;
}
} // namespace VertexPackerTests
