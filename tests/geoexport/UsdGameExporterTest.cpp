// The USD game exporter: the mesh packer's failures, the stage and its levels of detail, the packed materials and
// the game side file, the batch meshes from the packed record, the material subsets and per-face attributes, the
// leaf prototypes and instancers, cancels and threads, read back with the tests' own reader and, when installed,
// with the node oracles.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "UsdTestKit.h"
#include "assets/MeshRecords.h"
#include "geoexport/TreeGeometryExportUSDGame.h"
#include "model/TreeModel.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace UsdGameExporterTests
{
// Position, normal, the texture coordinate as "st" and the vertex colour (RGB) as "color".
const char* const c_szFullScript = R"(set_position(in_anchor[1] + in_offset[1], in_anchor[2] + in_offset[2], in_anchor[3] + in_offset[3])
set_normal(in_normal[1], in_normal[2], in_normal[3])
set_uv("st", in_texcoord[1], in_texcoord[2])
set_color("color", in_vertex_color[1], in_vertex_color[2], in_vertex_color[3])
)";

// Points the exporter at a folder of packing scripts that the test writes itself, and fixes the
// size indicator at 6.0, which makes the stage unit feet. The hook lets a test act in the middle
// of an export.
class CUsdGameSysApp : public CRecordingSysApp
{
    public:
        std::string GetMeshPackingDir() override { return m_strFolder; }
        float GetSizeIndicator() override { return 6.0f; }
        // Records first and calls the hook afterwards, so the hook finds its own report already in
        // the list.
        void SetExportProgress(const char* szText, float fFraction) override
        {
            CRecordingSysApp::SetExportProgress(szText, fFraction);
            if (m_fnProgressHook)
                m_fnProgressHook(szText, fFraction);
        }
        std::string m_strFolder;
        // Empty means no hook. A lambda that refers to locals has to be removed before those
        // locals go out of scope.
        std::function<void(const std::string&, float)> m_fnProgressHook;
};

// The prim's attribute; a failure and an empty attribute when the prim or the attribute is missing.
const SUsdaAttribute& AttributeOf(const SUsdaPrim* pPrim, const std::string& strName)
{
    // Static, because the returned reference must outlive the call, and shared by every failed
    // lookup.
    static const SUsdaAttribute s_missing;
    const SUsdaAttribute* pAttribute = pPrim != nullptr ? pPrim->Attribute(strName) : nullptr;
    if (pAttribute == nullptr)
        ADD_FAILURE() << (pPrim != nullptr ? pPrim->strPath : std::string("no prim")) << " has no " << strName;
    return pAttribute != nullptr ? *pAttribute : s_missing;
}

// The prim at the path; a failure and an empty prim when the stage lacks it, so that the checks after it fail
// instead of crashing the shard.
const SUsdaPrim& PrimAt(const CUsdaFileView& view, const std::string& strPath)
{
    static const SUsdaPrim s_missing;
    const SUsdaPrim* pPrim = view.FindPrim(strPath);
    if (pPrim == nullptr)
        ADD_FAILURE() << "no prim " << strPath;
    return pPrim != nullptr ? *pPrim : s_missing;
}

// The layer's metadatum; a failure and an empty value when the layer lacks it.
const SUsdaValue& MetadatumOf(const CUsdaFileView& view, const std::string& strKey)
{
    static const SUsdaValue s_missing;
    const SUsdaValue* pValue = view.LayerMetadatum(strKey);
    if (pValue == nullptr)
        ADD_FAILURE() << "no layer metadatum " << strKey;
    return pValue != nullptr ? *pValue : s_missing;
}

// A missing prim or relationship gives an empty list and no failure, unlike AttributeOf, because
// some tests expect that there is no binding.
std::vector<std::string> Targets(const SUsdaPrim* pPrim, const std::string& strName)
{
    const SUsdaRelationship* pRelationship = pPrim != nullptr ? pPrim->Relationship(strName) : nullptr;
    return pRelationship != nullptr ? pRelationship->vecTargets : std::vector<std::string>();
}

// Marks the slot as used even when the file name is empty: use and file are two separate facts,
// and one test needs a used slot without a file.
SPackedTexture Slot(const std::string& strFile)
{
    SPackedTexture sSlot;
    sSlot.Used = true;
    sSlot.File = strFile;
    return sSlot;
}

// Three levels under the root "tree", each one triangle on "Bark" (ID 1), level n shifted by n along x; the kit's
// billboard renderer adds a level with a face.
void BuildLevels(CTreeGeometryKit& kit)
{
    kit.AddMaterial(1, "Bark");
    // Gives the billboard level a face of its own; it appears in the stage when the grouping
    // setting asks for a billboard.
    kit.Packer().m_bBillboardFaces = true;
    for (int n = 0; n < 3; ++n)
    {
        // The names "LOD0" to "LOD2" become the prim names that the tests look up.
        STreeGeometryBatch& level = kit.AddBatch("LOD" + std::to_string(n));
        // The shift along x tells the levels apart: level 2 reaches from 2 to 3, which sets the
        // right edge of the bounding box in the last test.
        for (const OxaVec3& vecCorner : {OxaVec3(float(n), 0, 0), OxaVec3(float(n) + 1, 0, 0), OxaVec3(float(n), 1, 0)})
            kit.AddVertex(level, vecCorner);
        kit.AddFace(level, 1, {0, 1, 2});
    }
    kit.Finish();
}

// A mesh asset of the model with one triangle per level, level k scaled by k + 1.
void AddTriangleMesh(CTreeModel& model, int nId, std::string strName)
{
    CAssets& assets = model.GetAssets();
    assets.AddMesh(strName, nId);
    // The asset is found read-only and filled in place through the cast.
    CAssets::SMesh* pMesh = const_cast<CAssets::SMesh*>(assets.FindMesh(nId));
    ASSERT_NE(pMesh, nullptr);
    pMesh->Embedded = true;
    // The number of levels comes from AddMesh; the instancer test uses levels 0 and 1.
    for (size_t k = 0; k < pMesh->Lods.size(); ++k)
    {
        SMeshLod& lod = pMesh->Lods[k];
        lod.Vertices.resize(3);
        // Level 0 has its corners at 1 and level 1 at 2, so the points read back show which level
        // was written.
        const float f = float(k + 1);
        lod.Vertices[0].Position = {0, 0, 0};
        lod.Vertices[1].Position = {f, 0, 0};
        lod.Vertices[2].Position = {0, f, 0};
        lod.Vertices[1].TexCoord = {0.5f, 0.25f};
        lod.Indices = {0, 1, 2};
    }
}

class UsdGameExporterTest : public CUsdLayerTest
{
    protected:
        void SetUp() override
        {
            CUsdLayerTest::SetUp();
            // The trailing slash makes the value a folder prefix to which a script's file name can
            // be added.
            m_sysApp.m_strFolder = m_folder.FilePathUtf8("mesh_packing") + "/";
            // Written for every test, since Settings() names this script by default.
            WriteScript("Full", c_szFullScript);
        }
        // tinyusdz, when installed, parses every stage the test wrote, as one layer.
        void TearDown() override
        {
            std::string strSkip;
            if (!m_vecStages.empty())
            {
                // When the oracles are not installed the report list is empty, the loop does
                // nothing and the test still passes; the reason in strSkip is not used here.
                for (const SNodeUsdReport& sReport : ReadWithNodeOracles(m_vecStages, strSkip))
                    EXPECT_TRUE(sReport.bTinyusdzRead) << sReport.strFile << ": " << sReport.strTinyusdzError;
            }
            CUsdLayerTest::TearDown();
        }

        // Finds the game exporter through its own lookup, separate from the plain exporter of the
        // same extension. A wrong type throws std::bad_cast.
        static CTreeGeometryUSDGameExporter& Exporter()
        {
            return dynamic_cast<CTreeGeometryUSDGameExporter&>(*CTreeGeometryExporter::FindGameExporter("tree.usd"));
        }
        // The grouping value selects the levels, as the stage test spells out: 0 writes LOD0
        // alone, 1 the three levels, 2 the levels and the billboard, 3 the billboard alone.
        static SExportSettings Settings(int32_t nGroupingLod = 1)
        {
            SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
            sSettings.GameExport = true;
            sSettings.GroupingLod = nGroupingLod;
            // Has to match the script that SetUp writes as "Full.lua".
            sSettings.MeshPacking = "Full";
            return sSettings;
        }
        // The name goes into the path unchanged, so a name with "../" puts the script outside the
        // packing folder; the first test makes use of that.
        void WriteScript(const std::string& strName, const std::string& strText)
        {
            m_folder.WriteFile(QString::fromStdString("mesh_packing/" + strName + ".lua"), QByteArray::fromStdString(strText));
        }
        std::string Path(const std::string& strName) const { return m_folder.FilePathUtf8(QString::fromStdString(strName)); }
        bool Exists(const std::string& strName) const { return QFileInfo::exists(QString::fromStdString(Path(strName))); }
        QByteArray Bytes(const std::string& strName) const { return CTempFolder::ReadFile(QString::fromStdString(Path(strName))); }
        // Exports to the file of that name; the exporter is idle again afterwards, whatever the result.
        bool Export(CTreeGeometry& geometry, const std::string& strName)
        {
            const bool bResult = Exporter().Export(&geometry, Path(strName));
            // Checked here so that every export is covered, the refused and cancelled ones
            // included.
            EXPECT_TRUE(Exporter().IsIdle());
            if (bResult)
            {
                // Works out the stage's name as the exporter does for the names used here: "my
                // tree.fbx" loses its extension and its blank and becomes "my_tree.usd".
                std::string strStage = strName.substr(0, strName.rfind('.'));
                std::replace(strStage.begin(), strStage.end(), ' ', '_');
                // A test may export to one name several times. The stage is listed once, and what
                // gets parsed in the end is the file as last written.
                if (std::find(m_vecStages.begin(), m_vecStages.end(), Path(strStage + ".usd")) == m_vecStages.end())
                    m_vecStages.push_back(Path(strStage + ".usd"));
            }
            return bResult;
        }
        // Reads the file under the name as given, so the name must already be clean and end in
        // ".usd". For other names a test calls Export and ReadBack itself.
        bool ExportAndRead(CTreeGeometry& geometry, const std::string& strName, CUsdaFileView& view)
        {
            // Reading is skipped when the export fails. The failure message carries the printed
            // text, which holds the exporter's own error.
            const bool bExported = Export(geometry, strName);
            EXPECT_TRUE(bExported) << m_sysApp.GetPrintedText();
            return bExported && ReadBack(view, Path(strName));
        }
        int CountPrintsStartingWith(const std::string& strStart) const
        {
            int n = 0;
            // rfind with position 0 can match at the start only, so this is a test for a prefix.
            for (const std::string& strPrint : m_sysApp.GetPrints())
                n += strPrint.rfind(strStart, 0) == 0 ? 1 : 0;
            return n;
        }

        CUsdGameSysApp m_sysApp;
        // Follows m_sysApp so that it is built after the application and destroyed before it.
        CSysAppScope m_sysAppScope{m_sysApp};
        std::vector<std::string> m_vecStages; // every stage a test asked for, for the oracles
};

TEST_F(UsdGameExporterTest, PackerFailuresWriteNothingAndScriptErrorsKeepZeros)
{
    // A missing script and a name that leaves the folder: no stage, no side file, nothing begun.
    WriteScript("../x", c_szFullScript);
    // The script behind "../x" has just been written and can be read, so its refusal is due to the
    // name. "Missing" has no file at all.
    for (const char* szScript : {"Missing", "../x"})
    {
        SCOPED_TRACE(szScript);
        m_sysApp.Clear();
        SExportSettings sSettings = Settings();
        sSettings.MeshPacking = szScript;
        CTreeGeometryKit kit(sSettings);
        BuildLevels(kit);
        EXPECT_FALSE(Export(kit.Geometry(), "tree.usd"));
        // The name is repeated in the error as the settings gave it, and there is one error per
        // export.
        EXPECT_EQ(CountPrintsStartingWith(std::string("<error> Could not open mesh packer \"") + szScript), 1)
            << m_sysApp.GetPrintedText();
        EXPECT_FALSE(Exists("tree.usd"));
        EXPECT_FALSE(Exists("tree.gvgmat"));
        // The packer is opened before any progress is reported, so a refused script leaves the
        // list empty.
        EXPECT_TRUE(m_sysApp.GetExportProgress().empty());
    }

    // A script failing at vertex 2 and one that never ends: the error, the stage written, the rest zero.
    WriteScript("Fails", "set_position(in_anchor[1], in_anchor[2], in_anchor[3])\n"
                         "if in_anchor[1] >= 2 then error(\"late\") end\n");
    // This script does not end by itself, so the export returns only if the packer breaks it off.
    // It sets no position, which is why all twelve values are expected to be zero.
    WriteScript("Loops", "while true do end\n");
    for (const auto& [szScript, szError] : {std::pair{"Fails", "<error> Lua error: \"Fails.lua:2: late\"\n"},
                                            std::pair{"Loops", "<error> Lua error: \""}})
    {
        SCOPED_TRACE(szScript);
        m_sysApp.Clear();
        SExportSettings sSettings = Settings();
        sSettings.MeshPacking = szScript;
        CTreeGeometryKit kit(sSettings);
        kit.AddMaterial(1, "Bark");
        STreeGeometryBatch& level = kit.AddBatch("LOD0");
        // The four vertices have x = 0, 1, 2 and 3, so the script's condition is first met at
        // vertex 2.
        for (int n = 0; n < 4; ++n)
            kit.AddVertex(level, {float(n), 1, 0});
        kit.AddFace(level, 1, {0, 1, 2, 3});
        kit.Finish();
        CUsdaFileView view;
        ASSERT_TRUE(ExportAndRead(kit.Geometry(), std::string(szScript) + ".usd", view));
        // One error for the whole mesh, although vertex 3 would meet the failing condition too.
        EXPECT_EQ(CountPrintsStartingWith(szError), 1) << m_sysApp.GetPrintedText();
        // At vertex 2 the script had set a position before it failed, and still zeros are
        // expected: a failed call leaves nothing of its vertex. The comparison goes through
        // std::string, since comparing two char pointers would compare addresses.
        const std::vector<float> vecExpected = szScript == std::string("Fails")
                                                   ? std::vector<float>{0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}
                                                   : std::vector<float>(12, 0.0f);
        EXPECT_EQ(AttributeOf(view.FindPrim("/tree/LOD0"), "points").defaultValue.Floats(), vecExpected);
    }
}

TEST_F(UsdGameExporterTest, StageNameLevelsMetadataAndProgress)
{
    struct SCase
    {
        int32_t nGroupingLod;
        std::vector<std::string> vecLevels;
    };
    // The billboard's name is made of the cleaned root name and its level number, which stays 3
    // even when it is the only level written.
    for (const SCase& c : {SCase{0, {"LOD0"}}, SCase{1, {"LOD0", "LOD1", "LOD2"}},
                           SCase{2, {"LOD0", "LOD1", "LOD2", "My_Tree_Billboard_LOD3"}},
                           SCase{3, {"My_Tree_Billboard_LOD3"}}})
    {
        SCOPED_TRACE(c.nGroupingLod);
        m_sysApp.Clear();
        SExportSettings sSettings = Settings(c.nGroupingLod);
        // Wind is on with a valid rate, so the missing time codes below show that the game export
        // ignores it.
        sSettings.AnimationWind = true; // no time codes all the same
        sSettings.AnimationFPS = 30.0f;
        // Switched on in one case of the four, which is the one that expects "Y" as its up axis.
        sSettings.TransformSwapYZ = c.nGroupingLod == 2;
        CTreeGeometryKit kit(sSettings);
        kit.Geometry().RootBatch.Name = "My Tree";
        BuildLevels(kit);
        CUsdaFileView view;
        // Another extension and a blank in the stem: the cleaned stem with ".usd", beside it its side file.
        ASSERT_TRUE(Export(kit.Geometry(), "my tree.fbx")) << m_sysApp.GetPrintedText();
        ASSERT_TRUE(ReadBack(view, Path("my_tree.usd")));
        EXPECT_TRUE(Exists("my_tree.gvgmat"));
        // The materials come before the levels. The test checks that and takes them off the front,
        // so the rest can be compared with the expected levels.
        std::vector<std::string> vecLevels = PrimAt(view, "/My_Tree").ChildNames();
        ASSERT_GE(vecLevels.size(), 1u);
        EXPECT_EQ(vecLevels[0], "Materials");
        vecLevels.erase(vecLevels.begin());
        EXPECT_EQ(vecLevels, c.vecLevels);
        EXPECT_EQ(PrimAt(view, "/My_Tree").strTypeName, "Scope");
        EXPECT_EQ(PrimAt(view, "/My_Tree/" + c.vecLevels[0]).strTypeName, "Mesh");
        EXPECT_EQ(MetadatumOf(view, "defaultPrim").strText, "My_Tree");
        EXPECT_EQ(MetadatumOf(view, "upAxis").strText, c.nGroupingLod == 2 ? "Y" : "Z");
        const std::vector<double> vecMeters = MetadatumOf(view, "metersPerUnit").Doubles();
        ASSERT_EQ(vecMeters.size(), 1u);
        // A tolerance, because the value passes through single precision on its way to the file.
        EXPECT_NEAR(vecMeters[0], 0.3048, 1e-7);
        for (const char* szKey : {"startTimeCode", "endTimeCode", "timeCodesPerSecond", "framesPerSecond"})
            EXPECT_EQ(view.LayerMetadatum(szKey), nullptr) << szKey;

        // Once per batch, before it is written: n / BatchCount.
        std::vector<float> vecFractions;
        // Other steps are recorded in the same list, such as the packing of the textures, so the
        // reports are picked by their text.
        for (const auto& [strText, fFraction] : m_sysApp.GetExportProgress())
            if (strText == "Exporting geometry")
                vecFractions.push_back(fFraction);
        // One more than the levels, for the root batch. LOD0 alone makes two batches and the
        // fractions 0 and 0.5; three levels make 0, 0.25, 0.5 and 0.75. The last report stays
        // below 1, as each is made before its batch.
        const size_t nBatches = c.vecLevels.size() + 1;
        ASSERT_EQ(vecFractions.size(), nBatches);
        for (size_t n = 0; n < nBatches; ++n)
            EXPECT_FLOAT_EQ(vecFractions[n], float(n) / float(nBatches));
    }

    // Only the billboard, and none could be made: refused, nothing written.
    m_sysApp.Clear();
    CTreeGeometryKit kit(Settings(3));
    BuildLevels(kit);
    // Grouping 3 wants the billboard alone. With the renderer refusing, no level is left to write,
    // and the export fails instead of writing an empty stage.
    kit.Packer().m_bRendersBillboards = false;
    EXPECT_FALSE(Export(kit.Geometry(), "nobillboard.usd"));
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>No billboard level could be made"), std::string::npos);
    EXPECT_FALSE(Exists("nobillboard.usd"));
    EXPECT_FALSE(Exists("nobillboard.gvgmat"));
}

TEST_F(UsdGameExporterTest, PackTexturesAnswersTheSixteenSuffixes)
{
    CTreeGeometryKit kit(Settings());
    kit.AddMaterial(1, "Bark");
    kit.AddMaterial(2, "Broken");
    // Three names for sixteen slots, one of them empty in the middle. The answer must keep each
    // name at its slot's place and not close the gap.
    kit.Packer().m_vecSuffixes = {"diffuseColor", "", "normal"};
    kit.Packer().m_setFailing = {"Broken"};
    std::vector<SPackedTexture> vecPacked;
    // Old content that the call has to replace, so a function that merely appends would be
    // noticed.
    std::vector<std::string> vecSuffixes = {"stale"};
    ASSERT_TRUE(kit.Geometry().PackTextures(kit.Geometry().Materials[1], "tree.usd", vecPacked, 1, &vecSuffixes));
    // Sixteen empty strings to begin with; slots 0 and 2 are then filled in, and slot 1 and the
    // slots past the given names stay empty.
    std::vector<std::string> vecExpected(CTreeGeometry::c_nPackedTextureSlots);
    vecExpected[0] = "diffuseColor";
    vecExpected[2] = "normal";
    EXPECT_EQ(vecSuffixes, vecExpected);
    // A failed packing empties the suffix list, so the names of the earlier call do not remain.
    EXPECT_FALSE(kit.Geometry().PackTextures(kit.Geometry().Materials[2], "tree.usd", vecPacked, 1, &vecSuffixes));
    EXPECT_TRUE(vecSuffixes.empty());
    // Callers that want no suffixes still pack.
    EXPECT_TRUE(kit.Geometry().PackTextures(kit.Geometry().Materials[1], "tree.usd", vecPacked, 1, nullptr));
}

TEST_F(UsdGameExporterTest, MaterialsFeedTheirPackedTexturesIntoInputsNamedBySuffixes)
{
    // The three settings change which materials are wanted: the tree's own, those and the
    // billboard's, or the billboard's alone.
    for (const int32_t nGroupingLod : {1, 2, 3})
    {
        SCOPED_TRACE(nGroupingLod);
        m_sysApp.Clear();
        CTreeGeometryKit kit(Settings(nGroupingLod));
        BuildLevels(kit);
        kit.Geometry().Materials[1].TwoSided = true;
        kit.AddMaterial(2, "Plain Leaf");
        kit.AddMaterial(3, "Broken");
        // A material whose packing fails is left out of the stage and of the side file, and the
        // export still succeeds.
        kit.Packer().m_setFailing = {"Broken"};
        // The suffix at a slot's place names the surface input that the slot feeds. Slot 2 has no
        // name and is not used either.
        kit.Packer().m_vecSuffixes = {"diffuseColor", "opacity", "", "roughness"};
        // Slots 0, 1 and 3 used; slot 2 unused.
        kit.Packer().m_mapSlots["Bark"] = {Slot("/out/tree_Bark_Color.png"), Slot("/out/tree_Bark_Opacity.png"),
                                           SPackedTexture(), Slot("")};
        CUsdaFileView view;
        ASSERT_TRUE(ExportAndRead(kit.Geometry(), "tree.usd", view));

        // Built in the order in which the materials are written: the tree's own by ID and the
        // billboard's last. "Broken" is missing in every case.
        std::vector<std::string> vecExpected;
        if (nGroupingLod != 3)
            vecExpected = {"Bark", "Plain_Leaf"};
        if (nGroupingLod >= 2)
            vecExpected.push_back("tree_Billboard_Mat");
        EXPECT_EQ(PrimAt(view, "/tree/Materials").ChildNames(), vecExpected);
        EXPECT_EQ(PrimAt(view, "/tree/Materials").strTypeName, "Scope");

        // The side file beside the stage lists the same materials, by their cleaned names.
        pugi::xml_document side;
        // Parsed as XML. The names are compared in order, so the side file must list the materials
        // in the same sequence as the stage.
        ASSERT_TRUE(side.load_file(Path("tree.gvgmat").c_str()));
        std::vector<std::string> vecSide;
        for (const pugi::xml_node material : side.child("Materials").children("Material"))
            vecSide.push_back(material.attribute("Name").value());
        EXPECT_EQ(vecSide, vecExpected);
        if (nGroupingLod == 3)
            continue;

        // The reader, the surface and one texture per used slot, feeding the input its suffix names.
        EXPECT_EQ(PrimAt(view, "/tree/Materials/Bark").ChildNames(),
                  (std::vector<std::string>{"stReader", "BarkShader", "BarkdiffuseColor", "Barkopacity",
                                            "Barkroughness"}));
        const SUsdaPrim* pSurface = view.FindPrim("/tree/Materials/Bark/BarkShader");
        EXPECT_EQ(AttributeOf(pSurface, "info:id").defaultValue.strText, "UsdPreviewSurface");
        // 0 selects the metallic workflow of UsdPreviewSurface.
        EXPECT_EQ(AttributeOf(pSurface, "inputs:useSpecularWorkflow").defaultValue.Ints(), std::vector<int>{0});
        EXPECT_EQ(AttributeOf(pSurface, "inputs:opacityThreshold").defaultValue.Floats(), std::vector<float>{0.1f});
        // The last case is the used slot with an empty file name: its texture is written and
        // connected all the same, with an empty path.
        for (const auto& [szSuffix, szFile] : {std::pair{"diffuseColor", "/out/tree_Bark_Color.png"},
                                               std::pair{"opacity", "/out/tree_Bark_Opacity.png"},
                                               std::pair{"roughness", ""}})
        {
            SCOPED_TRACE(szSuffix);
            const std::string strTexture = std::string("/tree/Materials/Bark/Bark") + szSuffix;
            const SUsdaAttribute& input = AttributeOf(pSurface, std::string("inputs:") + szSuffix);
            // Every packed input takes all four channels through "rgba", opacity and roughness
            // included. The plain exporter connects a single channel there.
            EXPECT_EQ(input.strTypeName, "color4f");
            EXPECT_EQ(input.vecConnections, std::vector<std::string>{strTexture + ".outputs:rgba"});
            const SUsdaPrim* pTexture = view.FindPrim(strTexture);
            EXPECT_EQ(AttributeOf(pTexture, "info:id").defaultValue.strText, "UsdUVTexture");
            EXPECT_EQ(AttributeOf(pTexture, "inputs:file").defaultValue.strText, szFile);
            EXPECT_EQ(AttributeOf(pTexture, "inputs:st").vecConnections,
                      std::vector<std::string>{"/tree/Materials/Bark/stReader.outputs:result"});
            EXPECT_EQ(AttributeOf(pTexture, "outputs:rgba").strTypeName, "float4");
        }
        EXPECT_EQ(AttributeOf(view.FindPrim("/tree/Materials/Bark"), "outputs:surface").vecConnections,
                  std::vector<std::string>{"/tree/Materials/Bark/BarkShader.outputs:surface"});
        // A one-sided material without used slots: the reader and the surface only.
        EXPECT_EQ(PrimAt(view, "/tree/Materials/Plain_Leaf").ChildNames(),
                  (std::vector<std::string>{"stReader", "Plain_LeafShader"}));
        EXPECT_EQ(AttributeOf(view.FindPrim("/tree/Materials/Plain_Leaf/stReader"), "info:id").defaultValue.strText,
                  "UsdPrimvarReader_float2");
        EXPECT_EQ(PrimAt(view, "/tree/Materials/Plain_Leaf/Plain_LeafShader").Attribute("inputs:opacityThreshold"),
                  nullptr);
        // The level's mesh is bound to its packed material.
        EXPECT_EQ(Targets(view.FindPrim("/tree/LOD0"), "material:binding"),
                  std::vector<std::string>{"/tree/Materials/Bark"});
    }

    // Progress: 0, then i / count for every material, skipped ones included, then 1.
    using Step = std::pair<std::string, float>;
    // The list was cleared at the start of each pass, so these are the steps of the last pass, the
    // one with the billboard alone.
    std::vector<Step> vecPacking;
    for (const Step& step : m_sysApp.GetExportProgress())
        if (step.first == "Packing textures")
            vecPacking.push_back(step);
    // Four materials count here: Bark, Plain Leaf, Broken and the billboard's. That gives 0/4 to
    // 3/4 between the opening 0 and the closing 1, although three of the four are not written with
    // this setting.
    EXPECT_EQ(vecPacking, (std::vector<Step>{{"Packing textures", 0.0f},
                                             {"Packing textures", 0.0f},
                                             {"Packing textures", 0.25f},
                                             {"Packing textures", 0.5f},
                                             {"Packing textures", 0.75f},
                                             {"Packing textures", 1.0f}}));
}

TEST_F(UsdGameExporterTest, MeshDataComesFromThePackedRecord)
{
    WriteScript("Sets", R"(set_position(in_anchor[1] + in_offset[1], in_anchor[2] + in_offset[2], in_anchor[3] + in_offset[3])
set_normal(0, 0, 2)
set_uv("st", in_texcoord[1], in_texcoord[2])
set_uv("second", in_texcoord[2], 7)
set_color("tint", in_vertex_color[1], 0, 0, in_vertex_alpha)
set_color("shade", 0.25, 0.5, 0.75)
)");
    // Sets the position and nothing else; a stage made with it must have no normals and no texture
    // coordinates.
    WriteScript("NoNormal", "set_position(in_anchor[1], in_anchor[2], in_anchor[3])\n");
    for (const char* szScript : {"Sets", "NoNormal"})
    {
        SCOPED_TRACE(szScript);
        SExportSettings sSettings = Settings();
        sSettings.MeshPacking = szScript;
        // Needed for the instancer of the empty batch further down.
        sSettings.IncludeLeafReferences = true;
        CTreeGeometryKit kit(sSettings);
        // Swap y and z and double: (x, y, z) becomes (2x, 2z, 2y).
        const float afAxis[3][3] = {{2, 0, 0}, {0, 0, 2}, {0, 2, 0}};
        kit.SetAxisMatrix(afAxis);
        kit.AddMaterial(1, "Bark");
        STreeGeometryBatch& level = kit.AddBatch("LOD0");
        // Hangs below the level, so its prim is "/tree/LOD0/Branch".
        STreeGeometryBatch& branch = kit.AddBatch("Branch", &level);
        const float afOrigin[3] = {1, 2, 3};
        std::copy(afOrigin, afOrigin + 3, branch.AbsPosition);
        // The position relative to the parent gives the translation: (0, 1, 0) through the matrix
        // is (0, 0, 2). The absolute origin above is used for the points instead.
        const float afRelative[3] = {0, 1, 0};
        std::copy(afRelative, afRelative + 3, branch.RelPosition);
        kit.AddVertex(branch, {1, 2, 3}, {0, 0, 1}, {0.1f, 0.2f});
        kit.AddVertex(branch, {2, 2, 3}, {0, 0, 1}, {0.3f, 0.4f});
        kit.AddVertex(branch, {2, 3, 3}, {0, 0, 1}, {0.5f, 0.6f});
        // A worked point: (1, 3, 4) becomes (2, 8, 6) in export space, and less the origin (2, 6,
        // 4) that is (0, 2, 2), the last point expected below.
        kit.AddVertex(branch, {1, 3, 4}, {0, 0, 1}, {0.7f, 0.8f});
        // Same place as vertex 2 with another texture coordinate. The mesh thus has four points
        // but five vertices, and this is what the index checks below rest on.
        kit.AddVertex(branch, {2, 3, 3}, {0, 0, 1}, {0.9f, 1.0f}, 2); // shares point 2
        // A single vertex with alpha 0.5, which is enough to change the type of the whole colour
        // set.
        kit.SetVertexExtras(branch, 1, {0.5f, 0, 0, 1}, 0.5f, 0, 0);
        for (int v : {0, 2, 3, 4})
            kit.SetVertexExtras(branch, v, {1, 0, 0, 1}, 1.0f, 0, 0);
        kit.AddFace(branch, 1, {0, 1, 2, 3});
        // Goes over vertex 4, so its corners are points 0, 2, 3 but texture coordinates 0, 4, 3.
        kit.AddFace(branch, 1, {0, 4, 3});
        // A fourth point without a fourth vertex is a triangle.
        kit.AddFace(branch, 1, {1, 2, 3});
        // Gives the third face a fourth point while its fourth vertex stays unset; the expected
        // count for that face is 3.
        branch.FacesByMaterial[1][2].Points[3] = 0;
        // A batch without vertices: a scope, still with its instancer.
        STreeGeometryBatch& empty = kit.AddBatch("Empty", &level);
        // A leaf reference needs no vertices in its batch, so the instancer must be there even
        // though the batch has no mesh.
        kit.AddLeafReference(empty, 1, {0, 0, 0});
        kit.Finish();
        CUsdaFileView view;
        ASSERT_TRUE(ExportAndRead(kit.Geometry(), std::string(szScript) + ".usd", view));

        EXPECT_EQ(PrimAt(view, "/tree/LOD0/Empty").strTypeName, "Scope");
        EXPECT_NE(view.FindPrim("/tree/LOD0/Empty/LeafReferences"), nullptr);
        const SUsdaPrim* pMesh = view.FindPrim("/tree/LOD0/Branch");
        ASSERT_NE(pMesh, nullptr);
        EXPECT_EQ(pMesh->strTypeName, "Mesh");
        EXPECT_EQ(AttributeOf(pMesh, "xformOp:translate").defaultValue.Floats(), (std::vector<float>{0, 0, 2}));
        // Packed in export space, less the origin in export space (2, 6, 4).
        EXPECT_EQ(AttributeOf(pMesh, "points").defaultValue.Floats(),
                  (std::vector<float>{0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 2, 2}))
            << m_sysApp.GetPrintedText();
        EXPECT_EQ(AttributeOf(pMesh, "faceVertexCounts").defaultValue.Ints(), (std::vector<int>{4, 3, 3}));
        // These are point numbers. The shared corner shows as 2 here, where the texture coordinate
        // indices have 4.
        EXPECT_EQ(AttributeOf(pMesh, "faceVertexIndices").defaultValue.Ints(),
                  (std::vector<int>{0, 1, 2, 3, 0, 2, 3, 1, 2, 3}));
        // Without set_normal no normals are written.
        if (szScript != std::string("Sets"))
        {
            const SUsdaAttribute* pNormals = pMesh->Attribute("normals");
            // Either form passes: no attribute at all, or one that is declared without a value.
            EXPECT_TRUE(pNormals == nullptr || !pNormals->bHasDefault);
            EXPECT_EQ(pMesh->Attribute("primvars:st"), nullptr);
            // The remaining checks concern sets that this script does not fill.
            continue;
        }
        // Normals as packed, per vertex: not renormalised, not transformed.
        EXPECT_EQ(AttributeOf(pMesh, "normals").mapMetadata.at("interpolation").strText, "vertex");
        EXPECT_EQ(AttributeOf(pMesh, "normals").defaultValue.Floats(),
                  (std::vector<float>{0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2}));
        // Two UV sets in first-use order, face-varying, one value per vertex and one index per corner.
        const std::vector<int> vecCorners = {0, 1, 2, 3, 0, 4, 3, 1, 2, 3};
        // "second" holds the v coordinate followed by the constant 7, so it cannot be mistaken for
        // a copy of "st". Each set has five pairs, one per vertex, not one per point.
        for (const auto& [szName, vecValues] :
             {std::pair{"st", std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f}},
              std::pair{"second", std::vector<float>{0.2f, 7, 0.4f, 7, 0.6f, 7, 0.8f, 7, 1.0f, 7}}})
        {
            SCOPED_TRACE(szName);
            const SUsdaAttribute& uv = AttributeOf(pMesh, std::string("primvars:") + szName);
            EXPECT_EQ(uv.strTypeName, "texCoord2f[]");
            EXPECT_EQ(uv.mapMetadata.at("interpolation").strText, "faceVarying");
            EXPECT_EQ(uv.defaultValue.Floats(), vecValues);
            EXPECT_EQ(AttributeOf(pMesh, std::string("primvars:") + szName + ":indices").defaultValue.Ints(),
                      vecCorners);
        }
        // One alpha below 1 makes the whole set RGBA; otherwise RGB. One colour per point.
        const SUsdaAttribute& tint = AttributeOf(pMesh, "primvars:tint");
        EXPECT_EQ(tint.strTypeName, "color4f[]");
        EXPECT_EQ(tint.mapMetadata.at("interpolation").strText, "vertex");
        // Sixteen values are four points with four channels. Point 1 carries the red 0.5 and the
        // alpha 0.5; the script sets green and blue to 0.
        EXPECT_EQ(tint.defaultValue.Floats(), (std::vector<float>{1, 0, 0, 1, 0.5f, 0, 0, 0.5f, 1, 0, 0, 1, 1, 0, 0, 1}));
        const SUsdaAttribute& shade = AttributeOf(pMesh, "primvars:shade");
        EXPECT_EQ(shade.strTypeName, "color3f[]");
        // Four points with three channels. This set has no alpha, so it stays RGB beside the RGBA
        // one.
        EXPECT_EQ(shade.defaultValue.Floats().size(), 12u);
        // Colours go by point and need no index list, unlike the texture coordinates.
        EXPECT_EQ(pMesh->Attribute("primvars:tint:indices"), nullptr);
    }
}

TEST_F(UsdGameExporterTest, SubsetsBindingsAndFaceAttributes)
{
    for (const bool bExtra : {false, true})
    {
        SCOPED_TRACE(bExtra);
        SExportSettings sSettings = Settings();
        sSettings.CacheExtraAttributes = bExtra;
        CTreeGeometryKit kit(sSettings);
        // The IDs have gaps and Bark has the lower one, so the order in the stage can be told from
        // the order in which the faces were added.
        kit.AddMaterial(3, "Bark");
        kit.AddMaterial(7, "Leaf");
        STreeGeometryBatch& level = kit.AddBatch("LOD0");
        for (int n = 0; n < 3; ++n)
            kit.AddVertex(level, {float(n), 0, 0});
        // Gives vertex 2 the geometry type 4, which is "Leaf" when the type names are counted from
        // 0.
        kit.SetVertexWind(level, 2, {}, 4);
        // The two materials alternate, and the Leaf faces begin at vertex 2 while the Bark faces
        // begin at vertex 0. The export has to bring them together: two Bark faces, then three
        // Leaf faces.
        for (int32_t nMaterial : {7, 3, 7, 3, 7})
            kit.AddFace(level, nMaterial, {nMaterial == 7 ? 2 : 0, 1, 0});
        kit.AddFace(level, 9, {0, 1, 2}); // a material the table lacks
        kit.Finish();
        CUsdaFileView view;
        ASSERT_TRUE(ExportAndRead(kit.Geometry(), "subsets.usd", view));
        const SUsdaPrim* pMesh = view.FindPrim("/tree/LOD0");
        ASSERT_NE(pMesh, nullptr);
        // The face with the unknown material 9 comes last by its ID. It has no name to put in
        // front, so its subset is simply "SG".
        EXPECT_EQ(pMesh->ChildNames(), (std::vector<std::string>{"BarkSG", "LeafSG", "SG"}));
        for (const auto& [szSubset, vecIndices, szMaterial] :
             {std::tuple{"BarkSG", std::vector<int>{0, 1}, "/tree/Materials/Bark"},
              std::tuple{"LeafSG", std::vector<int>{2, 3, 4}, "/tree/Materials/Leaf"},
              std::tuple{"SG", std::vector<int>{5}, ""}})
        {
            SCOPED_TRACE(szSubset);
            const SUsdaPrim* pSubset = view.FindPrim(std::string("/tree/LOD0/") + szSubset);
            EXPECT_EQ(pSubset->strTypeName, "GeomSubset");
            EXPECT_EQ(AttributeOf(pSubset, "indices").defaultValue.Ints(), vecIndices);
            EXPECT_EQ(pSubset->Attribute("familyName"), nullptr);
            EXPECT_EQ(pSubset->Attribute("elementType"), nullptr);
            // An empty material text means that no target is expected, so the subset of the
            // unknown material stays unbound.
            EXPECT_EQ(Targets(pSubset, "material:binding"),
                      *szMaterial ? std::vector<std::string>{szMaterial} : std::vector<std::string>());
        }
        // The mesh itself is bound as well, to the material of its first subset.
        EXPECT_EQ(Targets(pMesh, "material:binding"), std::vector<std::string>{"/tree/Materials/Bark"});
        // Nothing of a lookup was added to the table.
        EXPECT_EQ(kit.Geometry().Materials.count(9), 0u);

        // The five extra attributes come and go together with the one setting.
        for (const char* szName : {"geom_type", "hierarchy", "hierarchy_level", "anchor", "spine"})
            EXPECT_EQ(pMesh->Attribute(std::string("primvars:") + szName) != nullptr, bExtra) << szName;
        if (!bExtra)
            continue;
        // The primvar stores the seven names once and an index per face. The index is the type of
        // the face's first vertex, hence 0 for Bark and 4 for Leaf.
        const SUsdaAttribute& geomType = AttributeOf(pMesh, "primvars:geom_type");
        EXPECT_EQ(geomType.mapMetadata.at("interpolation").strText, "uniform");
        EXPECT_EQ(geomType.defaultValue.Strings(),
                  (std::vector<std::string>{"Branch", "SubDBranch", "Cap", "Frond", "Leaf", "FacingLeaf", "Mesh"}));
        // Faces in ascending material ID: the two Bark faces start at vertex 0, the Leaf faces at vertex 2.
        EXPECT_EQ(AttributeOf(pMesh, "primvars:geom_type:indices").defaultValue.Ints(),
                  (std::vector<int>{0, 0, 4, 4, 4, 0}));
        // The kit's vertices have no owner: unregistered, index and level -1.
        EXPECT_EQ(AttributeOf(pMesh, "primvars:hierarchy_level").defaultValue.Ints(), std::vector<int>(6, -1));
        // One value for each of the six faces. An index of -1 points at no entry of the path
        // table.
        EXPECT_EQ(AttributeOf(pMesh, "primvars:hierarchy:indices").defaultValue.Ints(), std::vector<int>(6, -1));
    }
}

TEST_F(UsdGameExporterTest, LeafPrototypesAndInstancers)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    AddTriangleMesh(sample.Model(), 7, "Fern frond");
    AddTriangleMesh(sample.Model(), 3, "Moss");
    for (const bool bLeaves : {true, false})
    {
        SCOPED_TRACE(bLeaves);
        SExportSettings sSettings = Settings();
        sSettings.IncludeLeafReferences = bLeaves;
        // The scale setting goes into the instances' sizes, while the axis matrix below stays the
        // identity. That keeps the positions unscaled and shows which value each attribute uses.
        sSettings.TransformScale = 2.0f;
        CTreeGeometryKit kit(sSettings);
        kit.AttachModel(&sample.Model());
        const float afIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        kit.SetAxisMatrix(afIdentity);
        kit.AddMaterial(2, "Leaf");
        STreeGeometryBatch& level = kit.AddBatch("LOD0");
        const float afOrigin[3] = {1, 2, 3};
        std::copy(afOrigin, afOrigin + 3, level.AbsPosition);
        for (int n = 0; n < 3; ++n)
            kit.AddVertex(level, {float(n), 0, 0});
        kit.AddFace(level, 2, {0, 1, 2});
        // Stands exactly on the batch origin, is turned by 90 degrees about z and scaled by 1.5.
        // Its expected values are position 0, a scale of 1.5 * 2 = 3 and a quaternion with w and z
        // equal.
        kit.AddLeafReference(level, 2, {1, 2, 3}, {0, 0, 1}, 90.0f, 1.5f).MeshID = 7;
        STreeGeometryItem& sLod1 = kit.AddLeafReference(level, 2, {2, 2, 3});
        sLod1.MeshID = 7;
        sLod1.MeshLOD = 1;
        kit.AddLeafReference(level, 2, {1, 2, 4}).MeshID = 3;
        // It still takes a place in the instancer: four leaves give four entries in each array
        // although there are just three prototypes.
        kit.AddLeafReference(level, 2, {1, 3, 3}).MeshID = 9; // no such mesh: no prototype
        kit.Finish();
        CUsdaFileView view;
        ASSERT_TRUE(ExportAndRead(kit.Geometry(), "leaves.usd", view));
        const SUsdaPrim* pInstancer = view.FindPrim("/tree/LOD0/LeafReferences");
        // Without the setting both parts must be missing, the instancer in the level and the group
        // of meshes under the root.
        if (!bLeaves)
        {
            EXPECT_EQ(pInstancer, nullptr);
            EXPECT_EQ(view.FindPrim("/tree/LeafMeshes"), nullptr);
            continue;
        }
        const SUsdaPrim* pGroup = view.FindPrim("/tree/LeafMeshes");
        ASSERT_NE(pGroup, nullptr);
        EXPECT_EQ(pGroup->strTypeName, "");
        // The group lists the meshes as they were met, Fern before Moss. The instancer's prototype
        // list below is sorted, so the two orders must not be mixed up when indices are worked
        // out.
        EXPECT_EQ(pGroup->ChildNames(),
                  (std::vector<std::string>{"Leaf_Fern_frond_lod0", "Leaf_Fern_frond_lod1", "Leaf_Moss_lod0"}));
        for (const auto& pMesh : pGroup->vecChildren)
        {
            SCOPED_TRACE(pMesh->strName);
            EXPECT_EQ(pMesh->strTypeName, "Mesh");
            EXPECT_EQ(pMesh->mapMetadata.at("instanceable").strText, "true");
            EXPECT_EQ(pMesh->mapMetadata.at("hidden").strText, "true");
            EXPECT_TRUE(pMesh->vecChildren.empty()); // no subset
            // The prototypes are bare: they have neither a subset nor a binding, while the plain
            // exporter writes both.
            EXPECT_EQ(pMesh->Relationship("material:binding"), nullptr);
            EXPECT_EQ(AttributeOf(pMesh.get(), "primvars:st").mapMetadata.at("interpolation").strText, "vertex");
        }
        EXPECT_EQ(AttributeOf(view.FindPrim("/tree/LeafMeshes/Leaf_Fern_frond_lod1"), "points").defaultValue.Floats(),
                  (std::vector<float>{0, 0, 0, 2, 0, 0, 0, 2, 0}));

        ASSERT_NE(pInstancer, nullptr);
        EXPECT_EQ(pInstancer->strTypeName, "PointInstancer");
        // Prototypes in key order (2, 3, 0), (2, 7, 0), (2, 7, 1); the missing key (2, 9, 0) shows prototype 0.
        EXPECT_EQ(Targets(pInstancer, "prototypes"),
                  (std::vector<std::string>{"/tree/LeafMeshes/Leaf_Moss_lod0", "/tree/LeafMeshes/Leaf_Fern_frond_lod0",
                                            "/tree/LeafMeshes/Leaf_Fern_frond_lod1"}));
        // In leaf order: Fern level 0 is prototype 1, Fern level 1 is 2 and Moss is 0. The second
        // 0 is the leaf without a mesh.
        EXPECT_EQ(AttributeOf(pInstancer, "protoIndices").defaultValue.Ints(), (std::vector<int>{1, 2, 0, 0}));
        // Each position is the leaf's own less the batch origin (1, 2, 3): (2, 2, 3) gives (1, 0,
        // 0) and (1, 2, 4) gives (0, 0, 1).
        EXPECT_EQ(AttributeOf(pInstancer, "positions").defaultValue.Floats(),
                  (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0}));
        EXPECT_EQ(AttributeOf(pInstancer, "scales").defaultValue.Floats(),
                  (std::vector<float>{3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
        // The real part comes first. Half of 90 degrees gives the cosine and sine 0.70710...,
        // which half precision rounds to 0.70703125; the comparison is exact because of that. The
        // other leaves have no turn.
        EXPECT_EQ(AttributeOf(pInstancer, "orientations").defaultValue.Floats(),
                  (std::vector<float>{0.70703125f, 0, 0, 0.70703125f, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    }
}

TEST_F(UsdGameExporterTest, InvalidNamesAndRefusedRecordsAreReported)
{
    // A batch whose cleaned name keeps a full stop: one warning, its subtree left out, the rest written.
    {
        CTreeGeometryKit kit(Settings());
        BuildLevels(kit);
        // The name is changed after the levels are built. LOD1 is the middle one, so LOD2 after it
        // shows that the export goes on past the batch it leaves out.
        kit.Geometry().RootBatch.Children[1]->Name = "LOD.1";
        CUsdaFileView view;
        ASSERT_TRUE(ExportAndRead(kit.Geometry(), "names.usd", view));
        EXPECT_EQ(CountPrintsStartingWith("<warning> USD game export: [/tree/LOD.1]"), 1) << m_sysApp.GetPrintedText();
        EXPECT_EQ(PrimAt(view, "/tree").ChildNames(), (std::vector<std::string>{"Materials", "LOD0", "LOD2"}));
    }
    // A face naming a vertex the batch lacks: the record is refused with one error, nothing is written.
    m_sysApp.Clear();
    // An older file under the same name, to show that a refused export does not touch it.
    m_folder.WriteFile("refused.usd", "older stage");
    CTreeGeometryKit kit(Settings());
    BuildLevels(kit);
    // The level has three vertices, 0 to 2, so 7 is out of range. Unlike a bad name, this stops
    // the whole export.
    kit.Geometry().RootBatch.Children[1]->FacesByMaterial[1][0].Vertices[2] = 7;
    EXPECT_FALSE(Export(kit.Geometry(), "refused.usd"));
    EXPECT_EQ(CountPrintsStartingWith("<error>"), 1) << m_sysApp.GetPrintedText();
    // The error names the batch in brackets, so the user can find the faulty level.
    EXPECT_NE(m_sysApp.GetPrintedText().find("[LOD1]"), std::string::npos);
    EXPECT_EQ(Bytes("refused.usd"), "older stage");
    EXPECT_FALSE(Exists("refused.gvgmat"));
}

TEST_F(UsdGameExporterTest, ACancelWritesNothingAndThreadsGiveTheSameBytes)
{
    // The polls of a whole export, then a cancel from each of several of them.
    m_sysApp.CancelExportFromPoll(0);
    {
        CTreeGeometryKit kit(Settings(2));
        BuildLevels(kit);
        ASSERT_TRUE(Export(kit.Geometry(), "count.usd"));
    }
    // How often a whole export asks whether it was cancelled. The loop below uses the same
    // settings and levels, so nPolls is the number of its last question.
    const int nPolls = m_sysApp.GetExportCancelPolls();
    // With at least five polls, the one before the last lies beyond the first two and is a case of
    // its own.
    ASSERT_GT(nPolls, 4);
    m_folder.WriteFile("tree.usd", "older stage");
    m_folder.WriteFile("tree.gvgmat", "older side file");
    // From the first question to the last. The last one counts most: the older files must survive
    // it too, so neither file may be replaced before that poll.
    for (int nFrom : {1, 2, nPolls / 2, nPolls - 1, nPolls})
    {
        SCOPED_TRACE(nFrom);
        m_sysApp.Clear();
        m_sysApp.CancelExportFromPoll(nFrom);
        CTreeGeometryKit kit(Settings(2));
        BuildLevels(kit);
        EXPECT_FALSE(Export(kit.Geometry(), "tree.usd"));
        EXPECT_EQ(Bytes("tree.usd"), "older stage");
        EXPECT_EQ(Bytes("tree.gvgmat"), "older side file");
        // A cancel is the user's wish and not an error, so nothing is printed.
        EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    }
    // A cancel once the second batch is reported: nothing new either.
    {
        m_sysApp.Clear();
        m_sysApp.CancelExportFromPoll(0);
        CTreeGeometryKit kit(Settings(2));
        BuildLevels(kit);
        int nBatchReports = 0;
        // The cancel is asked for from inside the export, at the report of the second batch, and
        // takes effect at the next poll. It refers to the local counter.
        m_sysApp.m_fnProgressHook = [&](const std::string& strText, float) {
            if (strText == "Exporting geometry" && ++nBatchReports == 2)
                m_sysApp.CancelExportFromPoll(1);
        };
        EXPECT_FALSE(Export(kit.Geometry(), "tree.usd"));
        // Removed before the block ends, as the lambda refers to nBatchReports, which goes out of
        // scope there.
        m_sysApp.m_fnProgressHook = nullptr;
        // Exactly two reports: the export stops before it announces a third batch.
        EXPECT_EQ(nBatchReports, 2);
        EXPECT_EQ(Bytes("tree.usd"), "older stage");
        EXPECT_EQ(Bytes("tree.gvgmat"), "older side file");
    }

    m_sysApp.Clear();
    m_sysApp.CancelExportFromPoll(0);
    std::vector<QByteArray> vecBytes;
    for (int nThreads : {1, 4})
    {
        // The thread count holds for one pass of the loop; the kit is built anew each time so that
        // both exports start from the same geometry.
        CScopedThreadCount threads(nThreads);
        CTreeGeometryKit kit(Settings(2));
        BuildLevels(kit);
        // A vertex that belongs to no face, added once the levels are finished. It goes through
        // the export in both passes and must not make the bytes differ.
        kit.AddVertex(*kit.Geometry().RootBatch.Children[0], {5, 5, 5});
        ASSERT_TRUE(Export(kit.Geometry(), "threads.usd"));
        // Stage and side file joined, so one comparison covers both.
        vecBytes.push_back(Bytes("threads.usd") + Bytes("threads.gvgmat"));
    }
    EXPECT_EQ(vecBytes[0], vecBytes[1]);
}

TEST_F(UsdGameExporterTest, OutsideReadersReadTheStages)
{
    SExportSettings sSettings = Settings(2);
    sSettings.CacheExtraAttributes = true;
    CTreeGeometryKit kit(sSettings);
    BuildLevels(kit);
    kit.Packer().m_vecSuffixes = {"diffuseColor"};
    kit.Packer().m_mapSlots["Bark"] = {Slot("tree_Bark_Color.png")};
    ASSERT_TRUE(Export(kit.Geometry(), "oracle.usd"));

    std::string strSkip;
    // Asked for here directly, because this test looks at what the readers found and not just at
    // whether they could read the file.
    const std::vector<SNodeUsdReport> vecReports = ReadWithNodeOracles({Path("oracle.usd")}, strSkip);
    // No report means that the readers are not installed. The test is then shown as skipped, with
    // the reason, and not as passed.
    if (vecReports.empty())
        GTEST_SKIP() << strSkip;
    const SNodeUsdReport& sReport = vecReports[0];
    EXPECT_TRUE(sReport.bTinyusdzRead) << sReport.strTinyusdzError;
    ASSERT_TRUE(sReport.bThreeRead) << sReport.strThreeError;
    // The three levels and the billboard, one triangle each; levels n cover x from n to n + 1, the billboard from
    // -1 to 1, in feet (the nearest unit to the size indicator), which three turns into metres.
    EXPECT_EQ(sReport.vecThreeMeshes.size(), 4u);
    // One triangle for each of the four meshes.
    EXPECT_EQ(sReport.dThreeTriangles, 4.0);
    ASSERT_TRUE(sReport.bThreeHasBox);
    // The box holds the smallest x, y, z and then the largest. The left edge belongs to the
    // billboard, at -1 foot.
    EXPECT_NEAR(sReport.adThreeBox[0], -1.0 * 0.3048, 1e-6);
    // The right edge belongs to level 2, which ends at 3 feet, or 0.9144 metres.
    EXPECT_NEAR(sReport.adThreeBox[3], 3.0 * 0.3048, 1e-6);
    // The levels lie flat at z = 0, so the height of 2 feet comes from the billboard.
    EXPECT_NEAR(sReport.adThreeBox[4], 2.0 * 0.3048, 1e-6); // Z up turned into three's Y up
}
} // namespace UsdGameExporterTests
