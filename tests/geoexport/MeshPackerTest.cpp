// The mesh packer of the game exporters: where its script may come from, what the callbacks store in the packed
// record, their argument errors, a script failing or running away midway, the shipped default script, and the
// check of a packed record against its batch.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "geometry/MeshPacker.h"
#include "geometry/TreeGeometry.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace MeshPackerTests
{
// A recording host whose mesh-packing folder is a test folder.
class CMeshPackingSysApp : public CRecordingSysApp
{
    public:
        std::string GetMeshPackingDir() override { return m_strFolder; }
        std::string m_strFolder;
};

class MeshPackerTest : public ::testing::Test
{
    protected:
        void SetUp() override { m_sysApp.m_strFolder = m_folder.FilePathUtf8("mesh_packing") + "/"; }
        void WriteScript(const std::string& strName, const std::string& strText)
        {
            m_folder.WriteFile(QString::fromStdString("mesh_packing/" + strName + ".lua"),
                               QByteArray::fromStdString(strText));
        }
        // A batch of n vertices at (i, 2i, 3i) with colour (0.1 i, 0.2, 0.3) and texcoord (i, 1 - i).
        static STreeGeometryBatch& AddLine(CTreeGeometryKit& kit, int n)
        {
            STreeGeometryBatch& batch = kit.AddBatch("Line");
            for (int i = 0; i < n; ++i)
            {
                const float f = float(i);
                kit.AddVertex(batch, {f, 2 * f, 3 * f}, {0, 0, 1}, {f, 1 - f});
                kit.SetVertexExtras(batch, i, {0.1f * f, 0.2f, 0.3f, 1.0f}, 0.0f, 1.0f, 0);
            }
            kit.Finish();
            return batch;
        }
        // Opens the packer on a kit whose MeshPacking names the script.
        bool Open(CMeshPacker& packer, CTreeGeometryKit& kit, const std::string& strName)
        {
            kit.Geometry().ExportSettings.MeshPacking = strName;
            return packer.Open(&kit.Geometry());
        }

        CMeshPackingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};

TEST_F(MeshPackerTest, OnlyAPlainNameInsideTheFolderOpens)
{
    WriteScript("Good", "set_position(1, 2)");
    m_folder.WriteFile("x.lua", "set_position(1, 2)");
    m_folder.WriteFile("mesh_packing/sub/Inner.lua", "set_position(1, 2)");
    ASSERT_TRUE(QFile::link(m_folder.FilePath("x.lua"), m_folder.FilePath("mesh_packing/Link.lua")));
    struct SCase
    {
        const char* szName;
        bool bOpens;
    };
    for (const SCase& c : {SCase{"Good", true}, SCase{"Missing", false}, SCase{"../x", false}, SCase{"sub/Inner", false},
                           SCase{"Link", false}, SCase{"", false}})
    {
        SCOPED_TRACE(c.szName);
        m_sysApp.Clear();
        CTreeGeometryKit kit;
        AddLine(kit, 2);
        CMeshPacker packer;
        EXPECT_EQ(Open(packer, kit, c.szName), c.bOpens);
        EXPECT_EQ(packer.IsOpen(), c.bOpens);
        if (!c.bOpens)
            EXPECT_EQ(m_sysApp.GetPrintedText(),
                      std::string("<error> Could not open mesh packer \"") + c.szName + "\"\n");
        else
            EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    }
    CMeshPacker packer;
    EXPECT_FALSE(packer.Open(nullptr));
}

TEST_F(MeshPackerTest, AScriptThatDoesNotLoadOrRunFailsTheOpen)
{
    for (const char* szScript : {"set_position(", "error('at load')", "local s = string.rep('x', 1 << 28)"})
    {
        SCOPED_TRACE(szScript);
        m_sysApp.Clear();
        // The body of process_vertex: a load-time error shows only at the first vertex, so the chunk that defines
        // it must itself compile and run.
        WriteScript("Bad", std::string("end\n") + szScript + "\nfunction process_vertex()");
        CTreeGeometryKit kit;
        AddLine(kit, 1);
        CMeshPacker packer;
        EXPECT_FALSE(Open(packer, kit, "Bad"));
        EXPECT_EQ(m_sysApp.GetPrintedText().rfind("<error> Lua error: \"", 0), 0u) << m_sysApp.GetPrintedText();
    }
}

TEST_F(MeshPackerTest, CallbacksFillTheRecordInFirstUseOrder)
{
    WriteScript("Sets", R"(
local i = in_anchor[1]
if i == 0 then
  set_position(in_anchor[1] + in_offset[1], in_anchor[2])
else
  set_position(in_anchor[1], in_anchor[2], in_anchor[3], 7)
  set_binormal(1, 0, 0)
end
set_normal(in_normal[1], in_normal[2], in_normal[3], 0.5)
set_color("second", 0.5, 0.5, 0.5)
set_uv("uvB", in_texcoord[1], in_texcoord[2])
set_uv("uvA", i, 0)
set_color("first", in_vertex_color[1], in_vertex_color[2], in_vertex_color[3], i == 2 and 0.5 or 1)
if i == 1 then set_color("second", 1.5, 0, 0) end
)");
    CTreeGeometryKit kit;
    STreeGeometryBatch& batch = AddLine(kit, 3);
    CMeshPacker packer;
    ASSERT_TRUE(Open(packer, kit, "Sets"));
    SPackedData sData;
    packer.PackVertex(batch, sData);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");

    // Missing components are 0; the script's fourth one is kept.
    EXPECT_EQ(sData.Positions, (std::vector<float>{0, 0, 0, 0, 1, 2, 3, 7, 2, 4, 6, 7}));
    EXPECT_EQ(sData.Normals, (std::vector<float>{0, 0, 1, 0.5f, 0, 0, 1, 0.5f, 0, 0, 1, 0.5f}));
    // Set from vertex 1 on: one entry per vertex, vertex 0 zero.
    EXPECT_EQ(sData.Binormals, (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(sData.Tangents.empty());
    EXPECT_EQ(sData.UvSetNames, (std::vector<std::string>{"uvB", "uvA"}));
    ASSERT_EQ(sData.UvSets.size(), 2u);
    EXPECT_EQ(sData.UvSets[0][2].x, 2.0f);
    EXPECT_EQ(sData.UvSets[0][2].y, -1.0f);
    EXPECT_EQ(sData.UvSets[1][1].x, 1.0f);
    EXPECT_EQ(sData.ColorSetNames, (std::vector<std::string>{"second", "first"}));
    ASSERT_EQ(sData.ColorSets.size(), 2u);
    const SPackedData::SColorSet& sSecond = sData.ColorSets[0];
    const SPackedData::SColorSet& sFirst = sData.ColorSets[1];
    // Alpha 1 where none is given; 1.5 leaves the unit range; an alpha of 0.5 marks the set.
    EXPECT_EQ(sSecond.Values, (std::vector<float>{0.5f, 0.5f, 0.5f, 1, 1.5f, 0, 0, 1, 0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FALSE(sSecond.InUnitRange);
    EXPECT_FALSE(sSecond.HasAlpha);
    EXPECT_TRUE(sFirst.InUnitRange);
    EXPECT_TRUE(sFirst.HasAlpha);
    EXPECT_FLOAT_EQ(sFirst.Values[4], 0.1f);
    EXPECT_EQ(sFirst.Values[11], 0.5f);
    EXPECT_EQ(sData.VertexIndex, 2u);
    EXPECT_TRUE(CheckPackedData(sData, batch).empty());

    // The next batch starts from an empty record.
    WriteScript("PositionOnly", "set_position(1, 1)");
    ASSERT_TRUE(Open(packer, kit, "PositionOnly"));
    packer.PackVertex(batch, sData);
    EXPECT_TRUE(sData.Normals.empty() && sData.Binormals.empty() && sData.UvSets.empty() && sData.ColorSets.empty());
    EXPECT_TRUE(sData.UvSetNames.empty() && sData.ColorSetNames.empty());
}

TEST_F(MeshPackerTest, InputsAreInExportAxesWithTheTreeExtents)
{
    WriteScript("Inputs", R"(
set_position(in_anchor[1], in_anchor[2], in_anchor[3], in_geometry_type)
set_normal(in_normal[1], in_normal[2], in_normal[3])
set_tangent(in_tree_extents[1], in_tree_extents[2], in_tree_extents[5], in_tree_extents[6])
)");
    CTreeGeometryKit kit;
    STreeGeometryBatch& batch = kit.AddBatch("Leaves", nullptr, 4);
    kit.AddVertex(batch, {1, 2, 3}, {0, 0, 1});
    batch.Bounds = OxaBox(OxaVec3(-1, -2, 0), OxaVec3(1, 2, 10));
    kit.Finish();
    // Swap Y and Z, scale 2.
    const float afSwap[3][3] = {{2, 0, 0}, {0, 0, 2}, {0, 2, 0}};
    kit.SetAxisMatrix(afSwap);
    CMeshPacker packer;
    ASSERT_TRUE(Open(packer, kit, "Inputs"));
    SPackedData sData;
    packer.PackVertex(batch, sData);
    EXPECT_EQ(sData.Positions, (std::vector<float>{2, 6, 4, 4}));
    // The direction stays unit.
    EXPECT_EQ(sData.Normals, (std::vector<float>{0, 1, 0, 0}));
    // Minimum x, y and maximum y, z of the box in export axes.
    EXPECT_EQ(sData.Tangents, (std::vector<float>{-2, 0, 20, 4}));
}

TEST_F(MeshPackerTest, WrongArgumentsRaiseLineErrorsAndEndThePass)
{
    struct SCase
    {
        const char* szCall;
        const char* szMessage;
    };
    const SCase aCases[] = {
        {"set_position(1)", "Incorrect number of arguments to set_position (should be 2 to 4)"},
        {"set_position(1, {})", "Incorrect type of argument 2 to set_position (should be number or integer)"},
        {"set_normal(1, 2, 3, 4, 5)", "Incorrect number of arguments to set_normal (should be 3 to 4)"},
        {"set_tangent(1, 2)", "Incorrect number of arguments to set_tangent (should be 3 to 4)"},
        {"set_binormal(1, 2, 'x')", "Incorrect type of argument 3 to set_binormal (should be number or integer)"},
        {"set_uv(1, 0, 0)", "Incorrect type of argument 1 to set_uv (should be string)"},
        {"set_uv('st', 0)", "Incorrect number of arguments to set_uv (should be 3)"},
        {"set_color('c', 1, 'x', 1)", "Incorrect type of argument 3 to set_color (should be number or integer)"},
        // The last failing check is the one raised.
        {"set_color(1, 2)", "Incorrect type of argument 1 to set_color (should be string)"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szCall);
        m_sysApp.Clear();
        // Vertex 0 is packed, the call fails at vertex 1 on line 3 (its earlier position dropped).
        WriteScript("Args", std::string("set_position(5, 5)\nif in_anchor[1] > 0 then\n") + c.szCall + "\nend");
        CTreeGeometryKit kit;
        STreeGeometryBatch& batch = AddLine(kit, 3);
        CMeshPacker packer;
        ASSERT_TRUE(Open(packer, kit, "Args"));
        SPackedData sData;
        packer.PackVertex(batch, sData);
        EXPECT_EQ(m_sysApp.GetPrintedText(), std::string("<error> Lua error: \"line 3: ") + c.szMessage + "\"\n");
        EXPECT_EQ(sData.Positions, (std::vector<float>{5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
}

TEST_F(MeshPackerTest, AFailingOrRunawayScriptLeavesTheRestZero)
{
    CTreeGeometryKit kit;
    STreeGeometryBatch& batch = AddLine(kit, 4);
    CMeshPacker packer;

    // Fails at vertex 2 after storing its position: its message with the script's name and line, vertices 2
    // and 3 zero.
    WriteScript("Fails", "set_position(in_anchor[1], 1)\nset_uv('st', 9, 9) set_color('c', 0.5, 0.5, 0.5, 0.5)\n"
                         "if in_anchor[1] == 2 then error('boom') end");
    ASSERT_TRUE(Open(packer, kit, "Fails"));
    SPackedData sData;
    packer.PackVertex(batch, sData);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error> Lua error: \"Fails.lua:3: boom\"\n");
    EXPECT_EQ(sData.Positions, (std::vector<float>{0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(sData.UvSets.size(), 1u);
    EXPECT_EQ(sData.UvSets[0][1].x, 9.0f);
    EXPECT_EQ(sData.UvSets[0][2].x, 0.0f);
    ASSERT_EQ(sData.ColorSets.size(), 1u);
    EXPECT_EQ((std::vector<float>(sData.ColorSets[0].Values.begin() + 4, sData.ColorSets[0].Values.end())),
              (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_FALSE(packer.WasCancelled());

    // A loop ends on the instruction budget as a Lua error naming its line.
    m_sysApp.Clear();
    WriteScript("Loops", "set_position(1, 1)\nwhile true do end");
    ASSERT_TRUE(Open(packer, kit, "Loops"));
    packer.PackVertex(batch, sData);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error> Lua error: \"line 2: instruction budget exceeded\"\n");
    // What the failing call stored for its vertex is dropped too.
    EXPECT_EQ(sData.Positions, std::vector<float>(16, 0.0f));

    // With the export cancelled it ends as a cancel: nothing printed, the rest zero.
    m_sysApp.Clear();
    bool bCancelled = false;
    packer.SetCancelPoll([&bCancelled] { return bCancelled; });
    ASSERT_TRUE(Open(packer, kit, "Loops"));
    bCancelled = true;
    packer.PackVertex(batch, sData);
    EXPECT_TRUE(packer.WasCancelled());
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    EXPECT_EQ(sData.Positions, std::vector<float>(16, 0.0f));

    // A script that removes its own function and makes every global lookup raise an error fails at the next
    // vertex with a message (the lookup before the call once raised unprotected and ended the program).
    m_sysApp.Clear();
    packer.SetCancelPoll([] { return false; });
    WriteScript("Gone", "set_position(1, 1)\nprocess_vertex = nil\n"
                        "setmetatable(_G, {__index = function() error('hidden') end})");
    ASSERT_TRUE(Open(packer, kit, "Gone"));
    packer.PackVertex(batch, sData);
    EXPECT_NE(m_sysApp.GetPrintedText().find("nil"), std::string::npos) << m_sysApp.GetPrintedText();

    // A packer that was never opened leaves the record as it is.
    CMeshPacker closed;
    sData.Positions = {9};
    closed.PackVertex(batch, sData);
    EXPECT_EQ(sData.Positions, std::vector<float>{9});
}

TEST_F(MeshPackerTest, ScriptTextsReachTheConsoleSafe)
{
    WriteScript("Prints", "print('<fatal> x')\nerror('<error> y')");
    CTreeGeometryKit kit;
    STreeGeometryBatch& batch = AddLine(kit, 1);
    CMeshPacker packer;
    ASSERT_TRUE(Open(packer, kit, "Prints"));
    SPackedData sData;
    packer.PackVertex(batch, sData);
    const std::string strText = m_sysApp.GetPrintedText();
    EXPECT_EQ(strText.find("<fatal>"), std::string::npos) << strText;
    EXPECT_EQ(strText.find("<error> y"), std::string::npos) << strText;
    EXPECT_NE(strText.find("[lua] \xE2\x80\xB9" "fatal> x"), std::string::npos) << strText;
}

TEST_F(MeshPackerTest, TheShippedDefaultPacksPositionNormalStAndColor)
{
    m_sysApp.m_strFolder = GROVANITH_TEST_DATA_DIR "/../../mesh_packing/";
    CTreeGeometryKit kit;
    STreeGeometryBatch& batch = AddLine(kit, 2);
    CMeshPacker packer;
    ASSERT_TRUE(Open(packer, kit, "Default"));
    SPackedData sData;
    packer.PackVertex(batch, sData);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    EXPECT_EQ(sData.Positions, (std::vector<float>{0, 0, 0, 0, 1, 2, 3, 0}));
    EXPECT_EQ(sData.Normals, (std::vector<float>{0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(sData.UvSetNames, std::vector<std::string>{"st"});
    EXPECT_EQ(sData.UvSets[0][1].x, 1.0f);
    EXPECT_EQ(sData.UvSets[0][1].y, 0.0f);
    EXPECT_EQ(sData.ColorSetNames, std::vector<std::string>{"color"});
    EXPECT_FLOAT_EQ(sData.ColorSets[0].Values[4], 0.1f);
    EXPECT_EQ(sData.ColorSets[0].Values[7], 1.0f);
    EXPECT_FALSE(sData.ColorSets[0].HasAlpha);
}

TEST_F(MeshPackerTest, APackedRecordIsCheckedAgainstItsBatch)
{
    CTreeGeometryKit kit;
    STreeGeometryBatch& batch = kit.AddBatch("Tri");
    for (int i = 0; i < 3; ++i)
        kit.AddVertex(batch, {float(i), 0, 0});
    kit.AddFace(batch, 1, {0, 1, 2});
    kit.Finish();
    SPackedData sGood;
    sGood.Positions.assign(12, 0.0f);
    sGood.Normals.assign(12, 0.0f);
    sGood.UvSetNames = {"st"};
    sGood.UvSets = {std::vector<OxaVec2>(3)};
    sGood.ColorSetNames = {"color"};
    sGood.ColorSets.resize(1);
    sGood.ColorSets[0].Values.assign(12, 1.0f);
    EXPECT_EQ(CheckPackedData(sGood, batch), "");

    struct SCase
    {
        const char* szWhat;
        std::function<void(SPackedData&, STreeGeometryBatch&)> fnBreak;
    };
    const SCase aCases[] = {
        {"short positions", [](SPackedData& s, STreeGeometryBatch&) { s.Positions.resize(8); }},
        {"short normals", [](SPackedData& s, STreeGeometryBatch&) { s.Normals.resize(8); }},
        {"long tangents", [](SPackedData& s, STreeGeometryBatch&) { s.Tangents.assign(16, 0.0f); }},
        {"short binormals", [](SPackedData& s, STreeGeometryBatch&) { s.Binormals.assign(4, 0.0f); }},
        {"short uv set", [](SPackedData& s, STreeGeometryBatch&) { s.UvSets[0].resize(2); }},
        {"short colour set", [](SPackedData& s, STreeGeometryBatch&) { s.ColorSets[0].Values.resize(11); }},
        {"a set without its name", [](SPackedData& s, STreeGeometryBatch&) { s.UvSetNames.clear(); }},
        {"a point past the vertices", [](SPackedData&, STreeGeometryBatch& b) { b.PointIndices[2] = 3; }},
        {"a corner past the points", [](SPackedData&, STreeGeometryBatch& b) { b.FacesByMaterial[1][0].Points[1] = 3; }},
        {"a corner past the vertices", [](SPackedData&, STreeGeometryBatch& b) { b.FacesByMaterial[1][0].Vertices[2] = -2; }},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        SPackedData sData = sGood;
        const std::vector<uint32_t> vecPoints = batch.PointIndices;
        const auto mapFaces = batch.FacesByMaterial;
        c.fnBreak(sData, batch);
        EXPECT_NE(CheckPackedData(sData, batch), "");
        batch.PointIndices = vecPoints;
        batch.FacesByMaterial = mapFaces;
    }
}
} // namespace MeshPackerTests
