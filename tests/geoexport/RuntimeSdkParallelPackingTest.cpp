// The runtime-SDK vertex packer on several threads: a computed sample's file is the same on one and on four
// threads and the same as the one-state packer made it; a program that keeps values between calls packs as one
// state in order would; failures and prints come out in the order of one state; the budgets hold per state.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TempFolder.h"
#include "TestData.h"
#include "TreeGeometryKit.h"
#include "VertexPackingFolderTest.h"
#include "export_dialog/ExportManager.h"
#include "geoexport/RuntimeSdkWriters.h"
#include "geoexport/TreeGeometryExportCustomGame.h"
#include "geometry/TreeGeometry.h"

#include <QDir>
#include <cstring>
#include <gtest/gtest.h>

namespace RuntimeSdkParallelPackingTests
{
namespace GrovanithSDK = GrovanithDataBuffer::GrovanithSDK;


// The computed tree's export geometry as the export driver prepares it, written through the runtime-SDK
// exporter with the shipped packers.
bool ExportSample(CSampleTreeKit& kit, const std::string& strPath, const std::string& strPacker)
{
    SExportSettings sSettings;
    sSettings.SDKVertexPacking = strPacker;
    auto pGeometry = std::make_unique<CTreeGeometry>(&kit.Model(), sSettings);
    kit.Model().BuildGeometry(*pGeometry);
    pGeometry->BuildMaterialTable();
    CExportManager manager;
    manager.SetCurrentExport(&kit.Model(), std::move(pGeometry), QString::fromStdString(strPath + ".obj"));
    CTreeGeometryExporter* pExporter = CTreeGeometryExporter::FindGameExporter(strPath);
    return manager.PrepareExport() && pExporter != nullptr && pExporter->Export(manager.GetGeometry(), strPath);
}

TEST(RuntimeSdkParallelPackingSampleTest, MediumSampleSameOnOneAndFourThreadsAndAsRecorded)
{
    CVertexPackingSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTempFolder folder;
    const std::string strRoot = QDir::cleanPath(QString::fromStdString(TestDataPath("../.."))).toStdString();
    sysApp.m_strVertexPacking = strRoot + "/vertex_packing/";
    sysApp.m_strTexturePacking = strRoot + "/texture_packing/";
    CSampleTreeKit kit(SSampleTreeRecipe::Medium());
    ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
    kit.ComputeSynchronously();
    // Recorded from the packer that ran every vertex through one state in order, every level through the
    // packer named.
    struct SCase
    {
            const char* szPacker;
            uint64_t uiHash;
    };
    for (const SCase& sCase : {SCase{"Default", 0x732ec1daf737c23eull}, SCase{"Billboard", 0xa05e3c709e9a3493ull}})
    {
        SCOPED_TRACE(sCase.szPacker);
        std::vector<uint64_t> vecHashes;
        for (const int nThreads : {1, 4})
        {
            CScopedThreadCount threads(nThreads);
            const std::string strPath = folder.FilePathUtf8(QString("tree_medium_%1.gvsdk").arg(nThreads));
            ASSERT_TRUE(ExportSample(kit, strPath, sCase.szPacker)) << sysApp.GetPrintedText();
            vecHashes.push_back(HashFileBytes(strPath));
        }
        EXPECT_EQ(vecHashes[0], vecHashes[1]);
        EXPECT_EQ(vecHashes[0], sCase.uiHash) << std::hex << vecHashes[0];
    }
}

// A packing folder of the test's own and a level of several batches, packed straight through the exporter.
class RuntimeSdkParallelPackingTest : public CVertexPackingFolderTest
{
    protected:
        // A packer of one float attribute running the program.
        void WritePacker(const std::string& strProgram)
        {
            m_folder.WriteFile("vertex_packing/p.xml", R"(<GrovanithVertexPacker Program="p.lua">)"
                                                       R"(<Stream Name="s"><Attribute Type="float"/></Stream>)"
                                                       R"(</GrovanithVertexPacker>)");
            m_folder.WriteFile("vertex_packing/p.lua", QByteArray::fromStdString(strProgram));
        }
        // A level below the root: batches of the vertex counts (a count above the task length spreads one
        // batch over several threads), vertex i of batch b at (i, b), each with a child of four vertices at
        // (i, b + 0.5), a triangle on each.
        STreeGeometryBatch& AddLevel(const std::vector<int>& vecCounts, int32_t nTypeCode)
        {
            STreeGeometryBatch& level = m_kit.AddBatch("LOD");
            for (size_t b = 0; b < vecCounts.size(); ++b)
            {
                STreeGeometryBatch& batch = m_kit.AddBatch("b" + std::to_string(b), &level, nTypeCode);
                for (int i = 0; i < vecCounts[b]; ++i)
                    m_kit.AddVertex(batch, {float(i), float(b), 0});
                m_kit.AddFace(batch, 0, {0, 1, 2});
                STreeGeometryBatch& child = m_kit.AddBatch("child", &batch, nTypeCode);
                for (int i = 0; i < 4; ++i)
                    m_kit.AddVertex(child, {float(i), float(b) + 0.5f, 0});
                m_kit.AddFace(child, 0, {0, 1, 2});
            }
            return level;
        }

        // What packing the levels in turn with the loaded packer left: the streams' bytes, indices, draw
        // records and choices of each level, then the error and every print.
        struct SPacked
        {
                std::vector<std::vector<uint8_t>> vecBytes;
                std::vector<std::vector<uint8_t>> vecIndices;
                std::vector<size_t> vecDrawRecords;
                std::vector<std::vector<int32_t>> vecChoices;
                bool bError = false;
                std::string strError;
                std::vector<std::string> vecPrints;
                bool operator==(const SPacked&) const = default;
        };
        SPacked Pack(const std::vector<const STreeGeometryBatch*>& vecLevels, int nThreads)
        {
            CScopedThreadCount threads(nThreads);
            m_sysApp.Clear();
            m_kit.Geometry().ExportSettings.SDKVertexPacking = "p";
            EXPECT_TRUE(m_exporter.LoadVertexPacker(false)) << m_exporter.m_strLuaError;
            SPacked sPacked;
            for (const STreeGeometryBatch* pLevel : vecLevels)
            {
                GrovanithSDK::CLodInfoWriter cInfo;
                GrovanithSDK::CLodDataWriter cData;
                cData.m_vecStreamData.emplace_back().m_uiStride = 4;
                m_exporter.m_sPackerState.ResetForLevel();
                m_exporter.PackBatchVertices(*pLevel, cInfo, cData);
                sPacked.vecBytes.push_back(cData.m_vecStreamData[0].m_vecVertexData);
                sPacked.vecIndices.push_back(cData.m_vecIndexData);
                sPacked.vecDrawRecords.push_back(cInfo.m_vecDrawRecords.size());
                std::vector<int32_t>& vecChoices = sPacked.vecChoices.emplace_back();
                for (const SVertexBatchChoice& sChoice : m_exporter.m_sPackerState.g_vecVertexBatchChoices)
                    vecChoices.push_back(sChoice.m_bKilled ? -1 : sChoice.m_nBatchType);
                if (m_exporter.m_bLuaError)
                    break;
            }
            sPacked.bError = m_exporter.m_bLuaError;
            sPacked.strError = m_exporter.m_strLuaError;
            sPacked.vecPrints = m_sysApp.GetPrints();
            return sPacked;
        }
        static std::vector<float> Floats(const std::vector<uint8_t>& vecBytes)
        {
            std::vector<float> vecValues(vecBytes.size() / 4);
            std::memcpy(vecValues.data(), vecBytes.data(), vecValues.size() * 4);
            return vecValues;
        }
};

TEST_F(RuntimeSdkParallelPackingTest, ProgramsThatKeepValuesBetweenCallsPackAsOneStateInOrder)
{
    // The first level's batches are branches (type 1), the second's leaves (type 2); 2500 vertices make three
    // tasks of one batch.
    const STreeGeometryBatch& first = AddLevel({300, 2500, 7, 300, 300, 300}, 1);
    const STreeGeometryBatch& second = AddLevel({400, 1200, 5}, 2);
    const char* const c_szCount = "set_attribute(1, 1, n)";
    struct SCase
    {
            const char* szName;
            std::string strProgram;
    };
    const SCase asCases[] = {
        {"global", std::string("n = (n or 0) + 1 ") + c_szCount},
        {"raw global", std::string("rawset(_G, 'n', (rawget(_G, 'n') or 0) + 1) ") + c_szCount},
        {"library table", std::string("math.n = (math.n or 0) + 1 local n = math.n ") + c_szCount},
        {"string metatable", std::string("local s = getmetatable('').__index s.n = (s.n or 0) + 1 local n = s.n ") +
                                 c_szCount},
        // A local of the chunk closed over by a process_vertex of the program's own.
        {"chunk local", std::string("end local n = 0 function process_vertex(in_anchor) n = n + 1 ") + c_szCount},
        {"chunk table", std::string("end counts = {n = 0} function process_vertex() counts.n = counts.n + 1 "
                                    "local n = counts.n ") + c_szCount},
        // The argument tables are the batch's own: a key added to one lasts over the batch.
        {"argument key", std::string("in_anchor.n = (in_anchor.n or 0) + 1 local n = in_anchor.n ") + c_szCount},
        {"argument metatable", std::string("local m = getmetatable(in_offset) or setmetatable(in_offset, {c = 0}) "
                                           "and getmetatable(in_offset) m.c = m.c + 1 local n = m.c ") + c_szCount},
        {"seeded random", std::string("if in_anchor[1] == 0 then math.randomseed(7) end local n = math.random(1000) ") +
                              c_szCount},
        // Only the second level keeps a value: the first packs as it would anyway.
        {"second level",
         std::string("local n = 0 if in_geometry_type == 2 then count = (count or 0) + 1 n = count end ") + c_szCount},
        {"stateless", "set_attribute(1, 1, in_anchor[1] * 2 + in_anchor[2])"},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        WritePacker(sCase.strProgram);
        const SPacked sInOrder = Pack({&first, &second}, 1);
        ASSERT_FALSE(sInOrder.bError) << sInOrder.strError;
        EXPECT_TRUE(Pack({&first, &second}, 4) == sInOrder);
        ASSERT_EQ(sInOrder.vecBytes[0].size(), 3731u * 4u);
        EXPECT_EQ(sInOrder.vecDrawRecords, (std::vector<size_t>{12, 6}));
    }
    // The counter counts every call in batch order, children after their batch, on into the second level.
    WritePacker(asCases[0].strProgram);
    const SPacked sCounted = Pack({&first, &second}, 4);
    std::vector<float> vecExpected(3731 + 1617);
    for (size_t i = 0; i < vecExpected.size(); ++i)
        vecExpected[i] = float(i + 1);
    EXPECT_EQ(Floats(sCounted.vecBytes[0]), std::vector<float>(vecExpected.begin(), vecExpected.begin() + 3731));
    EXPECT_EQ(Floats(sCounted.vecBytes[1]), std::vector<float>(vecExpected.begin() + 3731, vecExpected.end()));
}

TEST_F(RuntimeSdkParallelPackingTest, FailuresAndPrintsComeOutInTheOrderOfOneState)
{
    // Batch 1 fails in its second task, batch 3 early, their children never visited; the others pack. The
    // serial packer goes on over a failing batch's siblings and keeps the last failure's message.
    const STreeGeometryBatch& level = AddLevel({300, 2500, 300, 50, 300}, 1);
    WritePacker("print(in_anchor[1] .. ',' .. in_anchor[2])\n"
                "if in_anchor[2] == 1 and in_anchor[1] == 1500 then set_attribute(1, 5, 0) end\n"
                "if in_anchor[2] == 3 and in_anchor[1] == 10 then error('<b3> failed') end\n"
                "set_attribute(1, 1, in_anchor[1] + 1)");
    const SPacked sInOrder = Pack({&level}, 1);
    EXPECT_TRUE(Pack({&level}, 4) == sInOrder);
    EXPECT_TRUE(sInOrder.bError);
    EXPECT_EQ(sInOrder.strError, "p.lua:3: <b3> failed");
    // b0, its child, b1 to its failing vertex, b2 and child, b3 to its failing vertex, b4 and child.
    ASSERT_EQ(sInOrder.vecPrints.size(), 304u + 1501u + 304u + 11u + 304u);
    EXPECT_EQ(sInOrder.vecPrints[304 + 1500], "[lua] 1500.0,1.0");
    EXPECT_EQ(sInOrder.vecPrints[304 + 1501], "[lua] 0.0,2.0");
    EXPECT_EQ(sInOrder.vecPrints.back(), "[lua] 3.0,4.5");
    EXPECT_EQ(sInOrder.vecChoices[0].size(), sInOrder.vecPrints.size());
    // A failing batch keeps its room, zero from the failing vertex on; only the packed batches have triangles.
    const std::vector<float> vecValues = Floats(sInOrder.vecBytes[0]);
    ASSERT_EQ(vecValues.size(), 3462u);
    EXPECT_EQ(vecValues[304 + 1499], 1500.0f);
    EXPECT_EQ(vecValues[304 + 1500], 0.0f);
    EXPECT_EQ(vecValues[304 + 2499], 0.0f);
    EXPECT_EQ(vecValues[2804 + 299], 300.0f);
    EXPECT_EQ(vecValues[3108 + 10], 0.0f);
    EXPECT_EQ(vecValues[3158 + 299], 300.0f);
    EXPECT_EQ(vecValues[3461], 4.0f);
    EXPECT_EQ(sInOrder.vecDrawRecords[0], 6u);
}

TEST_F(RuntimeSdkParallelPackingTest, EveryThreadsStateHasTheBudgets)
{
    const STreeGeometryBatch& level = AddLevel({3, 3, 3, 3, 3}, 1);
    struct SCase
    {
            const char* szProgram;
            const char* szError;
    };
    const SCase asCases[] = {
        {"while true do end", "line 1: instruction budget exceeded"},
        {"local s = string.rep('x', 300 * 1024 * 1024)", "not enough memory"},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szProgram);
        WritePacker(sCase.szProgram);
        const SPacked sParallel = Pack({&level}, 4);
        EXPECT_EQ(sParallel.strError, sCase.szError);
        EXPECT_TRUE(Pack({&level}, 1) == sParallel);
    }

    // A call a few hundred instructions inside its budget, after a call that left the state's count hook part
    // way through its interval: it passes on the state that ran that call as on a fresh one.
    STreeGeometryBatch& edge = m_kit.AddBatch("edge");
    m_kit.AddVertex(m_kit.AddBatch("short", &edge), {0, 0, 0});
    m_kit.AddVertex(m_kit.AddBatch("long", &edge), {0, 1, 0});
    WritePacker("if in_anchor[2] == 0 then for i = 1, 700 do end else for i = 1, 10000490 do end end");
    const SPacked sInOrder = Pack({&edge}, 1);
    EXPECT_FALSE(sInOrder.bError) << sInOrder.strError;
    EXPECT_TRUE(Pack({&edge}, 4) == sInOrder);
}
} // namespace RuntimeSdkParallelPackingTests
