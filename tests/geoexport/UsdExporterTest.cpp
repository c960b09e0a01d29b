// The USD exporter's stage: prim names and paths, the file and side file, layer data, axes, units and time codes,
// the frame loop and its cancel, the preview-surface materials and the hidden leaf-reference meshes, read back with
// the tests' own reader and, when installed, with tinyusdz.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TempFolder.h"
#include "TestDisplayObject.h"
#include "TreeGeometryKit.h"
#include "UsdTestKit.h"
#include "assets/MeshRecords.h"
#include "geoexport/ExportHierarchy.h"
#include "geoexport/TreeGeometryExportUSD.h"
#include "nodes/BranchNode/BranchNode.h"
#include "geoexport/UsdPrimNames.h"
#include "geometry/UnwrapEntry.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "usd/TfDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Stands in for the application and lets a test set the size from which the exporter picks the
// stage's unit. The indicator is given in model units: 6.0 leads to feet, and 1.8288, which is 6
// times 0.3048, leads to metres.
class CUsdSysApp : public CRecordingSysApp
{
    public:
        float GetSizeIndicator() override { return m_fSizeIndicator; }
        float m_fSizeIndicator = 6.0f;
};

// A frame source that answers how many frames there are and supplies no movement, so the length of
// the frame loop can be tested apart from the geometry.
class CCountedFrames : public CTreeGeometryFrameSource
{
    public:
        explicit CCountedFrames(int32_t nFrames) : m_nFrames(nFrames) {}
        // Frames count from 0: with 4 frames, the numbers 0 to 3 are there and 4 is the first that
        // ends the loop.
        bool HasFrame(int32_t nFrame) override { return nFrame < m_nFrames; }
        // Leaves the vector as it was handed in, so a pass of the frame loop brings no new
        // positions from here.
        void FillPositions(int32_t, int32_t, const STreeGeometryBatch&, std::vector<OxaVec3>&) override {}

    private:
        int32_t m_nFrames;
};

class UsdExporterTest : public CUsdLayerTest
{
    protected:
        // Looks the exporter up by file name on each call instead of keeping it. The tests ask
        // IsIdle() through a second lookup, so they count on getting the same object that did the
        // export.
        static CTreeGeometryUSDExporter& Exporter()
        {
            // The cast to a reference throws std::bad_cast when another exporter type is
            // registered for ".usd", which fails the test at once.
            return dynamic_cast<CTreeGeometryUSDExporter&>(*CTreeGeometryExporter::FindExporter("tree.usd"));
        }
        std::string Path(const char* szName) const { return m_folder.FilePathUtf8(szName); }

        // A root "Tree" with one level of one triangle on material 0 "Bark".
        static void FillTree(CTreeGeometryKit& kit)
        {
            kit.FillTiny();
            // The root's name becomes the first element of the prim paths, so the "/Tree/..."
            // paths in these tests depend on it.
            kit.Geometry().RootBatch.Name = "Tree";
        }
        // Counts the progress reports by their exact text. The list grows over exports until
        // m_sysApp.Clear(), so a test clears it before the export it wants to count.
        int CountAnimationSteps() const
        {
            int n = 0;
            for (const auto& [strText, fFraction] : m_sysApp.GetExportProgress())
                n += strText == "Exporting animation" ? 1 : 0;
            return n;
        }

        CUsdSysApp m_sysApp;
        // Declared after m_sysApp because members are built in this order and destroyed in
        // reverse: the scope gets a finished application and lets go of it before it dies.
        CSysAppScope m_sysAppScope{m_sysApp};
};

// The prim's attribute; a failure and an empty attribute when the prim or the attribute is missing.
const SUsdaAttribute& AttributeOf(const SUsdaPrim* pPrim, const std::string& strName)
{
    // Static, because the function returns a reference that must stay valid after the call.
    static const SUsdaAttribute s_missing;
    const SUsdaAttribute* pAttribute = pPrim != nullptr ? pPrim->Attribute(strName) : nullptr;
    // ADD_FAILURE marks the test as failed but lets it run on. A null prim is accepted too, so the
    // result of FindPrim can be passed in unchecked.
    if (pAttribute == nullptr)
        ADD_FAILURE() << (pPrim != nullptr ? pPrim->strPath : std::string("no prim")) << " has no " << strName;
    return pAttribute != nullptr ? *pAttribute : s_missing;
}

// A mesh asset of the model with one triangle per level, level k scaled by k + 1.
void AddTriangleMesh(CTreeModel& model, int nId, std::string strName)
{
    CAssets& assets = model.GetAssets();
    assets.AddMesh(strName, nId);
    // FindMesh gives read access only; the cast lets the helper fill the stored asset in place.
    CAssets::SMesh* pMesh = const_cast<CAssets::SMesh*>(assets.FindMesh(nId));
    // In a helper, ASSERT leaves just the helper. The calling test goes on, with the failure
    // recorded.
    ASSERT_NE(pMesh, nullptr);
    pMesh->Embedded = true;
    // AddMesh decides how many levels there are. The tests ask for levels 0 and 1, so it has to
    // make at least two.
    for (size_t k = 0; k < pMesh->Lods.size(); ++k)
    {
        SMeshLod& lod = pMesh->Lods[k];
        lod.Vertices.resize(3);
        // The size tells the levels apart after reading back: level 0 has its corners at 1, level
        // 1 at 2.
        const float f = float(k + 1);
        lod.Vertices[0].Position = {0, 0, 0};
        lod.Vertices[1].Position = {f, 0, 0};
        lod.Vertices[2].Position = {0, f, 0};
        // One corner with two different non-zero values is enough to show a swapped u and v or a
        // shifted vertex: the expected list is 0, 0, 0.5, 0.25, 0, 0.
        lod.Vertices[1].TexCoord = {0.5f, 0.25f};
        lod.Vertices[2].VertexColor = {0.2f, 0.4f, 0.6f};
        lod.Indices = {0, 1, 2};
    }
}
} // namespace

TEST(UsdPrimNamesTest, SanitizeNameAndMakeValidPrimPath)
{
    // A blank that follows an underscore is dropped, even when that underscore has just replaced a
    // hyphen or another blank, while a hyphen gives an underscore of its own. So "a- b" becomes
    // "a_b" but "a -b" becomes "a__b". Full stops, slashes, leading digits and non-ASCII letters
    // pass through, so a cleaned name need not be a valid prim name.
    for (const auto& [szIn, szOut] : {std::pair{"my tree-01", "my_tree_01"}, {"a  b", "a_b"}, {" x", "_x"},
                                      {"_ x", "_x"}, {"a -b", "a__b"}, {"a- b", "a_b"}, {"a\tb", "a_b"},
                                      {"\t", "_"}, {"", ""}, {"1.b/c\\d", "1.b/c\\d"}, {"B\xC3\xA4ume", "B\xC3\xA4ume"}})
        EXPECT_EQ(SanitizeName(szIn), szOut) << szIn;

    // The last case below gives an invalid path. Quiet mode covers the whole table and is taken
    // back at the end, because the manager is one object shared by the process.
    TfDiagnosticMgr::GetInstance().SetQuiet(true);
    struct SCase
    {
            const char* szIn;
            const char* szText; // the text afterwards
            const char* szPath; // the path's text
    };
    // The path is cleaned element by element: in "/Tree/1 a-b" the blank and the hyphen become
    // underscores and the leading digit gets one in front, which gives "_1_a_b". Backslashes turn
    // into slashes. A full stop is left in the text, and then the returned path is empty.
    for (const SCase& c : {SCase{"/Tree/Branches", "/Tree/Branches", "/Tree/Branches"},
                           SCase{"/Tree/1 a-b", "/Tree/_1_a_b", "/Tree/_1_a_b"},
                           SCase{"\\Tree\\Leaf 2", "/Tree/Leaf_2", "/Tree/Leaf_2"},
                           // An Arabic-Indic digit is a decimal digit too.
                           SCase{"/Tree/\xD9\xA3x", "/Tree/_\xD9\xA3x", "/Tree/_\xD9\xA3x"},
                           SCase{"/Tree/a.b", "/Tree/a.b", ""}})
    {
        // A copy that the call may change: MakeValidPrimPath rewrites its argument, and the check
        // of the text has to come after the check of the path.
        std::string strText = c.szIn;
        EXPECT_EQ(MakeValidPrimPath(strText).GetString(), c.szPath) << c.szIn;
        EXPECT_EQ(strText, c.szText) << c.szIn;
    }
    // Drops what the invalid case recorded, so that it does not count in a later test that looks
    // at the diagnostics.
    TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();
    TfDiagnosticMgr::GetInstance().SetQuiet(false);
}

TEST_F(UsdExporterTest, FileNamesSideFileAndFailures)
{
    // The target folder is made first, since the exporter does not create one; the "missing"
    // folder further down shows what happens without it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("dir"))));
    {
        CTreeGeometryKit kit;
        FillTree(kit);
        // Two changes to the file name at once: the blank becomes an underscore and the foreign
        // extension gives way to ".usd". The file under the name as passed must not appear.
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("dir/My tree.obj")));
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("dir/My_tree.usd"))));
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("dir/My_tree.gvmat"))));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("dir/My tree.obj"))));
        EXPECT_TRUE(Exporter().IsIdle());
    }
    {
        CTreeGeometryKit kit;
        FillTree(kit);
        // A name without an extension gets ".usd" appended.
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("tree")));
        CUsdaFileView view;
        ASSERT_TRUE(ReadBack(view, Path("tree.usd")));
        EXPECT_EQ(view.LayerMetadatum("defaultPrim")->strText, "Tree");
    }
    // A side file that cannot be written: nothing else is written and no progress is reported.
    m_sysApp.Clear();
    // The list of progress reports was cleared just above. The two exports before it left reports
    // there, and the check for an empty list would otherwise fail.
    CTreeGeometryKit kit;
    FillTree(kit);
    // The folder does not exist, so the side file cannot be opened. That this also leaves no stage
    // and no progress shows that the side file is tried before the geometry is exported.
    EXPECT_FALSE(Exporter().Export(&kit.Geometry(), Path("missing/tree.usd")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("missing/tree.usd"))));
    EXPECT_TRUE(m_sysApp.GetExportProgress().empty());
    EXPECT_TRUE(Exporter().IsIdle());
}

TEST_F(UsdExporterTest, StageAxesUnitsTimeCodesAndLayerData)
{
    struct SCase
    {
            const char* szName;
            bool bSwapYZ;
            int32_t nConvertUnit;
            float fSizeIndicator;
            const char* szUpAxis;
            double dMetresPerUnit;
    };
    // With no conversion unit, the size indicator chooses the unit. The third case keeps the
    // indicator that gave feet and sets conversion unit 2, so its 1.0 shows that the conversion
    // setting wins over the indicator. Swapping y and z is what turns the up axis from Z to Y.
    for (const SCase& c : {SCase{"foot", false, 0, 6.0f, "Z", 0.3048}, SCase{"metre", true, 0, 1.8288f, "Y", 1.0},
                           SCase{"converted", false, 2, 6.0f, "Z", 1.0}})
    {
        SCOPED_TRACE(c.szName);
        m_sysApp.m_fSizeIndicator = c.fSizeIndicator;
        m_sysApp.Clear();
        // The settings are complete before the kit is built, because the kit takes them in its
        // constructor.
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.TransformSwapYZ = c.bSwapYZ;
        sSettings.TransformConvertUnit = c.nConvertUnit;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        // Each case writes over the same file, so the stage that the outside reader parses at the
        // end is that of the last case.
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("stage.usd")));
        CUsdaFileView view;
        ASSERT_TRUE(ReadBack(view, Path("stage.usd")));
        EXPECT_EQ(view.LayerMetadatum("upAxis")->strText, c.szUpAxis);
        // The unit table holds single-precision values.
        EXPECT_EQ(view.LayerMetadatum("metersPerUnit")->Doubles().at(0), double(float(c.dMetresPerUnit)));
        // Without wind the layer carries no time range at all, rather than a range of zero length.
        EXPECT_EQ(view.LayerMetadatum("timeCodesPerSecond"), nullptr);
        EXPECT_EQ(view.LayerMetadatum("endTimeCode"), nullptr);
        EXPECT_EQ(CountAnimationSteps(), 0);
        ASSERT_FALSE(m_sysApp.GetExportProgress().empty());
        // The last report must be exactly 1.0, so that a progress display ends full.
        EXPECT_EQ(m_sysApp.GetExportProgress().back(), (std::pair<std::string, float>{"Exporting geometry", 1.0f}));
    }

    // Wind at 30 frames per second for 2 seconds: the time range, and one pass per frame of the frame source.
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    // "Names" and "Tags" reach the layer data while "Height" does not, which is why exactly two
    // entries are expected below.
    sample.Model().m_pRootNode->m_mapTreeInfo = {{"Names", "Oak"}, {"Height", "20"}, {"Tags", "a, b"}};
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.AnimationWind = true;
    sSettings.AnimationFPS = 30.0f;
    // The end time code comes from these settings, 30 frames per second times 2 seconds = 60, and
    // not from the four frames of the source.
    sSettings.AnimationLength = 2.0f;
    CTreeGeometryKit kit(sSettings);
    FillTree(kit);
    kit.AttachModel(&sample.Model());
    kit.Geometry().FrameCount = 4;
    CCountedFrames frames(4);
    // The geometry is given a pointer to a local object, so the source has to live until Export
    // has returned.
    kit.Geometry().SetFrameSource(&frames);
    m_sysApp.Clear();
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("wind.usd")));
    CUsdaFileView view;
    ASSERT_TRUE(ReadBack(view, Path("wind.usd")));
    EXPECT_EQ(view.LayerMetadatum("timeCodesPerSecond")->Doubles(), std::vector<double>{30.0});
    EXPECT_EQ(view.LayerMetadatum("startTimeCode")->Doubles(), std::vector<double>{0.0});
    EXPECT_EQ(view.LayerMetadatum("endTimeCode")->Doubles(), std::vector<double>{60.0});
    // Four frames make three animation steps: the pass for frame 0 is not reported under this
    // text.
    EXPECT_EQ(CountAnimationSteps(), 3);
    const SUsdaValue* pData = view.LayerMetadatum("customLayerData");
    ASSERT_NE(pData, nullptr);
    ASSERT_EQ(pData->vecEntries.size(), 2u);
    EXPECT_EQ(pData->Find("Names")->strText, "Oak");
    EXPECT_EQ(pData->Find("Tags")->strText, "a, b");
    EXPECT_EQ(pData->Find("Height"), nullptr);
    ExpectReadByTinyusdz({Path("stage.usd"), Path("wind.usd")});
}

// Compares a material made of constants with one made of textures. Material 0 has its textures
// switched off, and material 1 has a picture for each of the four channels that feed the surface.
TEST_F(UsdExporterTest, PreviewSurfaceMaterials)
{
    CTreeGeometryKit kit;
    FillTree(kit);
    // The blank is there on purpose: the export writes the cleaned name back into the material,
    // and the prim paths below use "Leaf_Front".
    kit.AddMaterial(1, "Leaf Front");
    kit.Geometry().Materials[1].TwoSided = true;
    kit.SetMapImage(1, eChannelColor, "leaf.png");
    kit.SetMapImage(1, eChannelNormal, "leaf_n.png");
    kit.SetMapImage(1, eChannelGloss, "leaf_g.png");
    // The same picture as the colour. The opacity still gets a texture prim of its own, since the
    // prims are named after the surface inputs and not after the files.
    kit.SetMapImage(1, eChannelOpacity, "leaf.png");
    // The opacity is the picture's alpha, the gloss its green: each texture feeds its surface input from that part.
    kit.Geometry().Materials[1].Maps[eChannelOpacity].TexSource = 4;
    // Source 4 selects the output "a" and source 2 the output "g"; the cases below expect exactly
    // these connections.
    kit.Geometry().Materials[1].Maps[eChannelGloss].TexSource = 2;
    // A channel whose texture is off falls back to its constant. The 0.5 set next is read back as
    // the first component of diffuseColor.
    for (int nChannel = 0; nChannel < 4; ++nChannel)
        kit.Geometry().Materials[0].Maps[nChannel].TexEnabled = false;
    kit.Geometry().Materials[0].Maps[eChannelColor].ColorX = 0.5f;
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("materials.usd")));
    EXPECT_EQ(kit.Geometry().Materials[1].Name, "Leaf_Front");

    CUsdaFileView view;
    ASSERT_TRUE(ReadBack(view, Path("materials.usd")));
    const SUsdaPrim* pScope = view.FindPrim("/Tree/Materials");
    ASSERT_NE(pScope, nullptr);
    EXPECT_EQ(pScope->strTypeName, "Scope");
    EXPECT_EQ(pScope->ChildNames(), (std::vector<std::string>{"Bark", "Leaf_Front"}));

    // Without textures: four constants, the reader alone beside the surface.
    const SUsdaPrim* pBark = view.FindPrim("/Tree/Materials/Bark");
    ASSERT_NE(pBark, nullptr);
    EXPECT_EQ(pBark->strTypeName, "Material");
    EXPECT_EQ(pBark->ChildNames(), (std::vector<std::string>{"stReader", "BarkShader"}));
    const SUsdaPrim* pBarkSurface = view.FindPrim("/Tree/Materials/Bark/BarkShader");
    ASSERT_NE(pBarkSurface, nullptr);
    EXPECT_EQ(AttributeOf(pBarkSurface, "info:id").defaultValue.strText, "UsdPreviewSurface");
    EXPECT_EQ(AttributeOf(pBarkSurface, "inputs:diffuseColor").strTypeName, "color3f");
    EXPECT_FLOAT_EQ(AttributeOf(pBarkSurface, "inputs:diffuseColor").defaultValue.Floats().at(0), 0.5f);
    EXPECT_EQ(AttributeOf(pBarkSurface, "inputs:normal").strTypeName, "normal3f");
    EXPECT_EQ(AttributeOf(pBarkSurface, "inputs:opacity").strTypeName, "float");
    EXPECT_TRUE(AttributeOf(pBarkSurface, "inputs:roughness").bHasDefault);
    // The one-sided Bark carries no threshold, while the two-sided leaf gets 0.1.
    EXPECT_EQ(pBarkSurface->Attribute("inputs:opacityThreshold"), nullptr);
    EXPECT_EQ(AttributeOf(view.FindPrim("/Tree/Materials/Bark"), "outputs:surface").vecConnections,
              std::vector<std::string>{"/Tree/Materials/Bark/BarkShader.outputs:surface"});
    const SUsdaPrim* pReader = view.FindPrim("/Tree/Materials/Bark/stReader");
    EXPECT_EQ(AttributeOf(pReader, "info:id").defaultValue.strText, "UsdPrimvarReader_float2");
    EXPECT_EQ(AttributeOf(pReader, "inputs:varname").defaultValue.strText, "st");

    // With textures: one texture per textured channel, the normal and gloss ones scaled and biased.
    const std::string strLeaf = "/Tree/Materials/Leaf_Front";
    // The order of the children is part of the check: the reader, the surface, and then the
    // textures as colour, opacity, normal, roughness. That is not the order in which the pictures
    // were set above.
    EXPECT_EQ(view.FindPrim(strLeaf)->ChildNames(),
              (std::vector<std::string>{"stReader", "Leaf_FrontShader", "diffuseColorTexture", "opacityTexture",
                                        "normalTexture", "roughnessTexture"}));
    const SUsdaPrim* pSurface = view.FindPrim(strLeaf + "/Leaf_FrontShader");
    EXPECT_FLOAT_EQ(AttributeOf(pSurface, "inputs:opacityThreshold").defaultValue.Floats().at(0), 0.1f);
    // An empty scale list means that the texture must not have the attribute at all; a bias is
    // compared only where a scale is expected.
    struct SCase
    {
            const char* szInput;
            const char* szOutput;
            std::vector<float> vecScale;
            std::vector<float> vecBias;
    };
    // Scale and bias turn a sample x into x * scale + bias. For the normal, 0 to 1 becomes -1 to
    // 1, so 0.5 gives 0. For roughness it is 1 - gloss, so a gloss of 0.25 gives 0.75. The fourth
    // component, 1 and 0, leaves alpha alone.
    for (const SCase& c : {SCase{"diffuseColor", "rgb", {}, {}}, SCase{"opacity", "a", {}, {}},
                           SCase{"normal", "rgb", {2, 2, 2, 1}, {-1, -1, -1, 0}},
                           SCase{"roughness", "g", {-1, -1, -1, 1}, {1, 1, 1, 0}}})
    {
        SCOPED_TRACE(c.szInput);
        const std::string strTexture = strLeaf + "/" + c.szInput + "Texture";
        const SUsdaPrim* pTexture = view.FindPrim(strTexture);
        ASSERT_NE(pTexture, nullptr);
        EXPECT_EQ(AttributeOf(pTexture, "info:id").defaultValue.strText, "UsdUVTexture");
        EXPECT_EQ(AttributeOf(pTexture, "inputs:st").vecConnections,
                  std::vector<std::string>{strLeaf + "/stReader.outputs:result"});
        EXPECT_EQ(AttributeOf(pSurface, std::string("inputs:") + c.szInput).vecConnections,
                  std::vector<std::string>{strTexture + ".outputs:" + c.szOutput});
        if (c.vecScale.empty())
            EXPECT_EQ(pTexture->Attribute("inputs:scale"), nullptr);
        else
        {
            EXPECT_EQ(AttributeOf(pTexture, "inputs:scale").defaultValue.Floats(), c.vecScale);
            EXPECT_EQ(AttributeOf(pTexture, "inputs:bias").defaultValue.Floats(), c.vecBias);
        }
    }
    EXPECT_EQ(AttributeOf(view.FindPrim(strLeaf + "/normalTexture"), "outputs:rgb").strTypeName, "float3");
    EXPECT_EQ(AttributeOf(view.FindPrim(strLeaf + "/opacityTexture"), "outputs:a").strTypeName, "float");
    // A texture declares the output that is connected and no other, so the opacity texture has "a"
    // but no "r".
    EXPECT_EQ(view.FindPrim(strLeaf + "/opacityTexture")->Attribute("outputs:r"), nullptr);
    EXPECT_EQ(AttributeOf(view.FindPrim(strLeaf + "/diffuseColorTexture"), "inputs:file").defaultValue.strText,
              kit.Geometry().Materials[1].Maps[eChannelColor].File);
    ExpectReadByTinyusdz({Path("materials.usd")});
}

TEST_F(UsdExporterTest, LeafReferenceMeshes)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    AddTriangleMesh(sample.Model(), 7, "Fern frond");
    AddTriangleMesh(sample.Model(), 3, "Moss");
    for (const bool bColors : {true, false})
    {
        SCOPED_TRACE(bColors);
        // The model's flag, not an export setting, decides whether the leaf meshes carry
        // "primvars:color"; the two passes of the loop cover both.
        sample.Model().m_bComputeVertexColors = bColors;
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.IncludeLeafReferences = true;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        kit.AttachModel(&sample.Model());
        // The name of a leaf mesh is made of the material, the mesh asset and the level: "Leaf",
        // "Fern frond" and 0 give "Leaf_Fern_frond_lod0".
        kit.AddMaterial(2, "Leaf");
        STreeGeometryBatch& lod = *kit.Geometry().RootBatch.Children.at(0);
        // Met in the order (2, 7, 0), (2, 7, 0), (2, 7, 1), (2, 3, 0), and a leaf on no mesh.
        kit.AddLeafReference(lod, 2, {0, 0, 0}).MeshID = 7;
        kit.AddLeafReference(lod, 2, {1, 0, 0}).MeshID = 7;
        // Same material and mesh as the two leaves before, but another level, so it needs a mesh
        // prim of its own.
        STreeGeometryItem& sLod1 = kit.AddLeafReference(lod, 2, {2, 0, 0});
        sLod1.MeshID = 7;
        sLod1.MeshLOD = 1;
        kit.AddLeafReference(lod, 2, {3, 0, 0}).MeshID = 3;
        // Mesh ID 0 stands for no mesh and adds nothing to the group: five leaves give three
        // prims.
        kit.AddLeafReference(lod, 2, {4, 0, 0}).MeshID = 0;
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("leaves.usd")));

        CUsdaFileView view;
        ASSERT_TRUE(ReadBack(view, Path("leaves.usd")));
        const SUsdaPrim* pGroup = view.FindPrim("/Tree/LeafMeshes");
        ASSERT_NE(pGroup, nullptr);
        EXPECT_EQ(pGroup->strTypeName, "");
        // The prims stand in the order in which the leaves were met, not by mesh ID: Fern (7)
        // comes before Moss (3).
        EXPECT_EQ(pGroup->ChildNames(),
                  (std::vector<std::string>{"Leaf_Fern_frond_lod0", "Leaf_Fern_frond_lod1", "Leaf_Moss_lod0"}));
        for (const auto& [szName, fSize] :
             {std::pair{"Leaf_Fern_frond_lod0", 1.0f}, {"Leaf_Fern_frond_lod1", 2.0f}, {"Leaf_Moss_lod0", 1.0f}})
        {
            SCOPED_TRACE(szName);
            const std::string strMesh = std::string("/Tree/LeafMeshes/") + szName;
            const SUsdaPrim* pMesh = view.FindPrim(strMesh);
            ASSERT_NE(pMesh, nullptr);
            EXPECT_EQ(pMesh->strTypeName, "Mesh");
            EXPECT_EQ(pMesh->mapMetadata.at("instanceable").strText, "true");
            EXPECT_EQ(pMesh->mapMetadata.at("hidden").strText, "true");
            // The points are those of the asset, without the leaf's position: the level 1 leaf
            // sits at x = 2, yet its mesh starts at 0.
            EXPECT_EQ(AttributeOf(pMesh, "points").defaultValue.Floats(),
                      (std::vector<float>{0, 0, 0, fSize, 0, 0, 0, fSize, 0}));
            EXPECT_EQ(AttributeOf(pMesh, "faceVertexIndices").defaultValue.Ints(), (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(AttributeOf(pMesh, "faceVertexCounts").defaultValue.Ints(), std::vector<int>{3});
            const SUsdaAttribute* pSt = pMesh->Attribute("primvars:st");
            ASSERT_NE(pSt, nullptr);
            EXPECT_EQ(pSt->strTypeName, "texCoord2f[]");
            EXPECT_EQ(pSt->defaultValue.Floats(), (std::vector<float>{0, 0, 0.5f, 0.25f, 0, 0}));
            EXPECT_EQ(pMesh->Attribute("primvars:color") != nullptr, bColors);
            // The subset is named after the material with "SG" behind it and holds face 0, the
            // single triangle. It carries the binding to the material.
            const SUsdaPrim* pSubset = view.FindPrim(strMesh + "/LeafSG");
            ASSERT_NE(pSubset, nullptr);
            EXPECT_EQ(pSubset->strTypeName, "GeomSubset");
            EXPECT_EQ(AttributeOf(pSubset, "indices").defaultValue.Ints(), std::vector<int>{0});
            ASSERT_NE(pSubset->Relationship("material:binding"), nullptr);
            EXPECT_EQ(pSubset->Relationship("material:binding")->vecTargets,
                      std::vector<std::string>{"/Tree/Materials/Leaf"});
        }
        // Read inside the loop because the next pass writes over the same file.
        ExpectReadByTinyusdz({Path("leaves.usd")});
    }
}

// With "Textures:Unwrap UVs" a leaf mesh's coordinates go into its entry's atlas placement (UDIM tile 1012: the
// unit square moved by (1, 1), after the leaf's offset); without it they stay as the mesh has them.
TEST_F(UsdExporterTest, LeafMeshCoordinatesFollowTheirAtlasPlacement)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    AddTriangleMesh(sample.Model(), 7, "Fern");
    for (const bool bUnwrap : {false, true})
    {
        SCOPED_TRACE(bUnwrap);
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.IncludeLeafReferences = true;
        sSettings.TextureUnwrapUVs = bUnwrap;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        kit.AttachModel(&sample.Model());
        kit.AddMaterial(2, "Leaf");
        STreeGeometryItem& sLeaf = kit.AddLeafReference(*kit.Geometry().RootBatch.Children.at(0), 2, {0, 0, 0});
        sLeaf.MeshID = 7;
        // The offset moves the mesh's first coordinate from (0, 0) to (0.25, 0) before the tile is
        // applied.
        sLeaf.UvOffset[0] = 0.25f;
        SUnwrapPlacement sPlacement;
        sPlacement.Max[0] = sPlacement.Max[1] = 1.0f;
        // UDIM tiles count from 1001, plus 1 per step in u and 10 per step in v: 1012 - 1001 = 11,
        // which is one step in each. So (0.25, 0) ends at (1.25, 1.0).
        sPlacement.Tile = 1012;
        SUnwrapItemEntry sEntry;
        // The key is asked of the geometry once the leaf is filled in, so the placement is filed
        // under that leaf's own entry.
        kit.Geometry().GetUnwrapEntry(sEntry, sLeaf, false, false, 0);
        // Filed in both passes. With the setting off the placement is still there, and the export
        // has to ignore it.
        kit.Geometry().UnwrapPlacements[sEntry.Key] = sPlacement;
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("placed.usd")));
        CUsdaFileView view;
        ASSERT_TRUE(ReadBack(view, Path("placed.usd")));
        const std::vector<float> vecSt =
            AttributeOf(view.FindPrim("/Tree/LeafMeshes/Leaf_Fern_lod0"), "primvars:st").defaultValue.Floats();
        ASSERT_EQ(vecSt.size(), 6u);
        // Exact comparison works here because 0.25, 1.0 and 1.25 have exact binary forms.
        EXPECT_EQ(vecSt[0], bUnwrap ? 1.25f : 0.0f);
        EXPECT_EQ(vecSt[1], bUnwrap ? 1.0f : 0.0f);
    }
}

TEST_F(UsdExporterTest, FailuresLeaveNothingAndTheExporterEmpty)
{
    // Cancelled after the first pass: no stage, no side file, the older file intact.
    const QString strOld = QString::fromStdString(Path("cancel.usd"));
    {
        // The inner block closes the file, so the older text is on disk before the export starts.
        QFile file(strOld);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older");
    }
    {
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.AnimationWind = true;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        kit.Geometry().FrameCount = 5;
        CCountedFrames frames(5);
        kit.Geometry().SetFrameSource(&frames);
        m_sysApp.CancelExportFromPoll(5); // the first check of the second pass
        EXPECT_FALSE(Exporter().Export(&kit.Geometry(), Path("cancel.usd")));
        // Poll number 0 switches the cancelling off again; the exports further down run with the
        // same application object.
        m_sysApp.CancelExportFromPoll(0);
        EXPECT_EQ(CTempFolder::ReadFile(strOld), QByteArray("older"));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("cancel.gvmat"))));
        EXPECT_TRUE(Exporter().IsIdle());
    }
    // A frame rate of 0, or not a number, with wind: a warning and nothing written.
    for (const float fRate : {0.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.AnimationWind = true;
        sSettings.AnimationFPS = fRate;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        // Cleared so that the warning and the missing progress belong to this export and not to
        // the one before.
        m_sysApp.Clear();
        EXPECT_FALSE(Exporter().Export(&kit.Geometry(), Path("rate.usd")));
        EXPECT_NE(m_sysApp.GetPrintedText().find("<warning>"), std::string::npos);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("rate.usd"))));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("rate.gvmat"))));
        EXPECT_TRUE(m_sysApp.GetExportProgress().empty());
    }
    // A material name no cleaning mends: its prim is reported and left out, the others are written.
    CTreeGeometryKit kit;
    FillTree(kit);
    // The cleaning keeps the full stop, so the path of this material is not a valid prim path.
    kit.AddMaterial(1, "a.b");
    kit.AddMaterial(2, "Leaf");
    // A material that is left out does not fail the export. It shows in the diagnostics and in the
    // missing child.
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("names.usd")));
    EXPECT_GT(Diagnostics(), 0u);
    CUsdaFileView view;
    ASSERT_TRUE(ReadBack(view, Path("names.usd")));
    EXPECT_EQ(view.FindPrim("/Tree/Materials")->ChildNames(), (std::vector<std::string>{"Bark", "Leaf"}));
    EXPECT_NE(view.FindPrim("/Tree/Materials/Leaf/LeafShader"), nullptr);
}

TEST_F(UsdExporterTest, RepeatedAndThreadedExportsGiveTheSameBytes)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    AddTriangleMesh(sample.Model(), 7, "Fern");
    sample.Model().m_bComputeVertexColors = true;
    // Builds a new kit for every export, because exporting changes the geometry, for instance by
    // cleaning the material names. The thread count holds until the lambda returns.
    const auto exportOnce = [&](const char* szName, int nThreads) {
        CScopedThreadCount threads(nThreads);
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.IncludeLeafReferences = true;
        CTreeGeometryKit kit(sSettings);
        FillTree(kit);
        kit.AttachModel(&sample.Model());
        kit.AddMaterial(2, "Leaf");
        kit.SetMapImage(2, eChannelColor, "leaf.png");
        kit.AddLeafReference(*kit.Geometry().RootBatch.Children.at(0), 2, {0, 0, 0}).MeshID = 7;
        EXPECT_TRUE(Exporter().Export(&kit.Geometry(), Path(szName)));
        return CTempFolder::ReadFile(QString::fromStdString(Path(szName)));
    };
    const QByteArray aFirst = exportOnce("one.usd", 1);
    // Without this check, exports that all gave an empty file would compare as equal.
    EXPECT_FALSE(aFirst.isEmpty());
    EXPECT_EQ(exportOnce("again.usd", 1), aFirst);
    // The files also have different names, so the equal bytes show that the stage does not hold
    // its own file name.
    EXPECT_EQ(exportOnce("four.usd", 4), aFirst);
}

namespace
{
// Records what the exporter holds while its frame loop asks for the first frame.
class CStateProbe : public CTreeGeometryFrameSource
{
    public:
        bool HasFrame(int32_t nFrame) override
        {
            // The lookup runs in the middle of Export and must find the very exporter that is
            // calling, so that its tables can be seen while they are in use.
            const CTreeGeometryUSDExporter& exporter =
                dynamic_cast<CTreeGeometryUSDExporter&>(*CTreeGeometryExporter::FindExporter("tree.usd"));
            // Copied by value, since the test looks at them after Export has returned and the
            // exporter is idle.
            m_vecPaths.assign(exporter.GetHierarchyPaths().begin(), exporter.GetHierarchyPaths().end());
            m_vecTypes.assign(exporter.GetGeometryTypeNames().begin(), exporter.GetGeometryTypeNames().end());
            // Only frame 0 exists, which ends the loop after one frame.
            return nFrame < 1;
        }
        void FillPositions(int32_t, int32_t, const STreeGeometryBatch&, std::vector<OxaVec3>&) override {}

        std::vector<std::string> m_vecPaths;
        std::vector<std::string> m_vecTypes;
};
} // namespace

TEST_F(UsdExporterTest, ObjectHierarchyNamesDepthsAndFrames)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Twigs());
    CNode* pTrunk = sample.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    CNode* pBranch = nullptr;
    // Takes the first child that is a node. IsNode() is asked first because the static_cast does
    // not check the type.
    for (OxaDisplayObject* pChild : pTrunk->GetChildren())
        if (pBranch == nullptr && pChild->IsNode())
            pBranch = static_cast<CNode*>(pChild);
    ASSERT_NE(pBranch, nullptr);

    // Swaps y and z and doubles: (x, y, z) becomes (2x, 2z, 2y). Different values on each axis
    // then show both a missed swap and a missed scale.
    const float c_afSwap[3][3] = {{2, 0, 0}, {0, 0, 2}, {0, 2, 0}};
    const auto makeKit = [&](bool bExtra) {
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.CacheExtraAttributes = bExtra;
        sSettings.AnimationWind = true; // the probe's frame loop
        auto pKit = std::make_unique<CTreeGeometryKit>(sSettings);
        FillTree(*pKit);
        pKit->AttachModel(&sample.Model());
        pKit->SetAxisMatrix(c_afSwap);
        return pKit;
    };
    std::unique_ptr<CTreeGeometryKit> pKit = makeKit(true);
    CTreeGeometry& geometry = pKit->Geometry();
    STreeGeometryBatch& batch = *geometry.RootBatch.Children.at(0);
    // The batch origin, which is taken off the branch's position below. The scene objects sit in
    // the same batch, and their expected positions have no origin taken off.
    batch.AbsPosition[0] = 1.0f, batch.AbsPosition[1] = 2.0f, batch.AbsPosition[2] = 3.0f;
    CTestDisplayObject aObjects[3];
    aObjects[0].SetTranslation({3, 4, 5});
    // The batch keeps a plain pointer and the geometry owns the item. The pointer must be stored
    // first, since pItem is empty after the move.
    const auto addItem = [&](CNode* pOwner, OxaDisplayObject* pObject) {
        auto pItem = std::make_unique<STreeGeometryItem>();
        pItem->Owner = pOwner;
        pItem->SceneObject = pObject;
        batch.Items.push_back(pItem.get());
        geometry.Items.push_back(std::move(pItem));
    };
    for (CTestDisplayObject& object : aObjects)
    {
        object.SetName("Big Oak");
        addItem(nullptr, &object);
    }
    addItem(pBranch, nullptr); // registers the trunk first
    // The trunk is already in the table as the parent of the branch, so this adds no second entry:
    // three objects, a trunk and a branch make five.
    addItem(pTrunk, nullptr);

    CExportHierarchy hierarchy;
    hierarchy.Build(geometry);
    ASSERT_EQ(hierarchy.Entries().size(), 5u);
    // Looks an entry up by the object's pointer; at() throws when the object was not registered.
    const auto entry = [&](const void* p) -> const SExportHierarchyEntry& { return hierarchy.Entries().at(CExportHierarchy::KeyOf(p)); };
    for (const auto& [i, szPath] : {std::pair{0, "Big_Oak"}, {1, "Big_Oak_2"}, {2, "Big_Oak_3"}})
    {
        EXPECT_EQ(entry(&aObjects[i]).Path, szPath);
        EXPECT_EQ(entry(&aObjects[i]).Depth, 1);
    }
    const std::string strTrunk = pTrunk->GetGenerator()->GetName();
    const std::string strBranch = pBranch->GetGenerator()->GetName();
    EXPECT_EQ(entry(pTrunk).Path, strTrunk);
    EXPECT_EQ(entry(pTrunk).Depth, 1);
    // Both generators are "Branch": the second use of the name is counted up.
    ASSERT_EQ(strBranch, strTrunk);
    // The count of used names runs across the depths: the child becomes "Branch/Branch_2" although
    // no other entry beside it has that name.
    const std::string strBranchPath = strTrunk + "/" + strBranch + "_2";
    EXPECT_EQ(entry(pBranch).Path, strBranchPath);
    EXPECT_EQ(entry(pBranch).Depth, 2);
    // A scene object's frame: its local matrix through the export transform.
    EXPECT_EQ(std::vector<double>(entry(&aObjects[0]).Frame[3], entry(&aObjects[0]).Frame[3] + 4),
              (std::vector<double>{6, 10, 8, 1}));
    // Row 1, the y axis, goes through the matrix unnormalised and lands on z with length 2, unlike
    // the rows of a branch, which are brought to length 1.
    EXPECT_EQ(entry(&aObjects[0]).Frame[1][2], 2.0);
    // Numbered in key order; the tables list the entries by their numbers.
    int32_t nLast = -1;
    // The keys are made from pointers, so the test does not expect a given number for a given
    // object, just numbers that rise from 0 without a gap.
    for (const auto& [uiKey, sEntry] : hierarchy.Entries())
    {
        EXPECT_EQ(sEntry.Index, nLast + 1);
        nLast = sEntry.Index;
    }
    EXPECT_EQ(hierarchy.Paths().at(size_t(entry(pBranch).Index)), strBranchPath);
    // The branch's frame: orthonormal rows, its position from the batch origin through the export transform.
    const SExportHierarchyEntry& sBranch = entry(pBranch);
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s)
        {
            // Two rows at a time: a row with itself must give 1, two different rows 0. Columns 0
            // to 2 are used, so the position does not enter.
            double dDot = 0.0;
            for (int c = 0; c < 3; ++c)
                dDot += sBranch.Frame[r][c] * sBranch.Frame[s][c];
            EXPECT_NEAR(dDot, r == s ? 1.0 : 0.0, 1e-5) << r << " " << s;
        }
    const OxaVec3 vecPosition = pBranch->GetPosition();
    EXPECT_NEAR(sBranch.Frame[3][0], 2.0 * (vecPosition.x - 1.0), 1e-4);
    EXPECT_NEAR(sBranch.Frame[3][1], 2.0 * (vecPosition.z - 3.0), 1e-4);
    EXPECT_NEAR(sBranch.Frame[3][2], 2.0 * (vecPosition.y - 2.0), 1e-4);
    EXPECT_EQ(sBranch.Frame[3][3], 1.0);

    // The exporter holds the same table while it exports, and nothing of it without extra attributes.
    for (const bool bExtra : {true, false})
    {
        SCOPED_TRACE(bExtra);
        // The first pass takes over the kit from which the table was built, since its pointers
        // make the same keys. After that pKit is empty, and the references to its geometry and
        // batch end with the pass.
        std::unique_ptr<CTreeGeometryKit> pExport = bExtra ? std::move(pKit) : makeKit(false);
        if (!bExtra)
            for (CTestDisplayObject& object : aObjects)
            {
                // The new kit gets the same named objects, so that the empty path list comes from
                // the setting and not from a lack of things to register.
                auto pItem = std::make_unique<STreeGeometryItem>();
                pItem->SceneObject = &object;
                pExport->Geometry().Items.push_back(std::move(pItem));
            }
        CStateProbe probe;
        pExport->Geometry().SetFrameSource(&probe);
        ASSERT_TRUE(Exporter().Export(&pExport->Geometry(), Path("hierarchy.usd")));
        EXPECT_EQ(probe.m_vecPaths, bExtra ? hierarchy.Paths() : std::vector<std::string>{});
        // The type names are there in both passes; they do not depend on the extra attributes.
        EXPECT_EQ(probe.m_vecTypes, (std::vector<std::string>{"Branch", "SubDBranch", "Cap", "Frond", "Leaf",
                                                              "FacingLeaf", "Mesh"}));
        EXPECT_TRUE(Exporter().IsIdle());
    }
}
