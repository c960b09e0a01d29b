// The FBX game exporter: the file version and the level choice, faceless batches as group nodes, the mesh layers
// from the packing script, packed materials and the side file, one-bone skins, its messages, cancels and refused
// records, progress, and the files read by assimp and Blender.
#include "AssimpRunner.h"
#include "BlenderRunner.h"
#include "FbxExportFixture.h"
#include "ScopedThreadCount.h"
#include "TreeGeometryKit.h"
#include "fbx/FbxExporter.h"
#include "fbx/FbxTime.h"
#include "geoexport/TreeGeometryExporter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace FbxGameExporterTests
{
using Vec3 = CFbxFileView::Vec3;

// CountPrints compares whole prints, so this text must match the exporter's message to the last
// character, line break included.
const char* const c_szClampWarning = "<warning> Found packed color values outside 0-1. In FBX, these will be clamped.\n";

// The default test script: position, normal, one UV set and one colour set.
const char* const c_szFullScript = R"(set_position(in_anchor[1] + in_offset[1], in_anchor[2] + in_offset[2], in_anchor[3] + in_offset[3])
set_normal(in_normal[1], in_normal[2], in_normal[3])
set_uv("uvA", in_texcoord[1], in_texcoord[2])
set_color("tint", in_vertex_color[1], in_vertex_color[2], in_vertex_color[3])
)";

// Stands in for the application while a test runs and directs the search for packing scripts to
// the test's own temporary folder.
class CFbxGameSysApp : public CFbxExportSysApp
{
    public:
        // SetUp fills the folder name with a trailing "/", because WriteScript puts the scripts in
        // "mesh_packing" under the same temporary folder.
        std::string GetMeshPackingDir() override { return m_strFolder; }
        std::string m_strFolder;
};

// Shared base of the tests below. A test builds a geometry with the kit, passes it to Export, then
// calls Read, which loads the written file into m_view. Names, Layers and Feeds answer from
// m_view, so they describe the file read last, not the one exported last. Messages, progress and
// cancel polls are collected in m_sysApp and stay there until a test clears them.
class FbxGameExporterTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            // A fixed year and file ID take the place of values that would differ from run to run.
            // The tests that compare two exports byte by byte depend on this.
            FbxExporter::SFileIdentity identity;
            identity.nYear = 2021;
            identity.aFileId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
            FbxExporter::SetFixedIdentityForTests(&identity);
            m_sysApp.m_strFolder = m_folder.FilePathUtf8("mesh_packing") + "/";
            WriteScript("Full", c_szFullScript);
        }
        void TearDown() override
        {
            // The fixed identity and the time mode are global state that outlives the fixture, so
            // both are put back here. One test leaves the time mode at eCustom on purpose.
            FbxExporter::SetFixedIdentityForTests(nullptr);
            FbxTime::SetGlobalTimeMode(FbxTime::eFrames30);
        }

        // The grouping choice sets the levels in the file: 0 the first level, 1 the three modelled
        // levels, 2 those and the billboard, 3 the billboard alone. The default of 1 keeps the
        // billboard renderer out of tests that don't need it.
        static SExportSettings Settings(int32_t nGroupingLod = 1)
        {
            SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
            sSettings.GameExport = true;
            sSettings.GroupingLod = nGroupingLod;
            sSettings.FBXAxis = 2; // the file keeps the exporter's own axes
            // The script's name without folder or extension; WriteScript adds ".lua". SetUp writes
            // "Full" before each test, so these settings work without further preparation.
            sSettings.MeshPacking = "Full";
            sSettings.TexturePacking = "Standard";
            return sSettings;
        }
        void WriteScript(const std::string& strName, const std::string& strText)
        {
            m_folder.WriteFile(QString::fromStdString("mesh_packing/" + strName + ".lua"), QByteArray::fromStdString(strText));
        }
        bool Export(CTreeGeometry& geometry, const std::string& strName)
        {
            // The fixed name serves to look up the exporter; the file written is the one named by
            // strName.
            CTreeGeometryExporter* pExporter = CTreeGeometryExporter::FindGameExporter("tree.fbx");
            // An ASSERT cannot be used in a function that returns a value, so the null case is
            // reported here and then turned into false by the return below.
            EXPECT_NE(pExporter, nullptr);
            return pExporter != nullptr && pExporter->Export(&geometry, Path(strName));
        }
        // Returns the result as well as reporting it, so that a caller can wrap it in ASSERT_TRUE
        // and stop before it looks up objects in a file that did not load.
        bool Read(const std::string& strName)
        {
            const bool bOk = m_view.Read(Path(strName));
            EXPECT_TRUE(bOk) << m_view.GetError();
            return bOk;
        }
        std::string Path(const std::string& strName) const { return m_folder.FilePathUtf8(QString::fromStdString(strName)); }
        bool Exists(const std::string& strName) const { return QFileInfo::exists(QString::fromStdString(Path(strName))); }
        QByteArray Bytes(const std::string& strName) const { return CTempFolder::ReadFile(QString::fromStdString(Path(strName))); }
        // Keeps the order in which the view lists the objects. Comparing the result with a list
        // therefore checks the order and the count as well as the names.
        std::vector<std::string> Names(const std::string& strType, const std::string& strClass = "") const
        {
            std::vector<std::string> vecNames;
            for (const SFbxRecord* p : m_view.Objects(strType, strClass))
                vecNames.push_back(CFbxFileView::Name(p));
            return vecNames;
        }
        // Per layer of the geometry, its elements as "Type TypedIndex".
        std::vector<std::vector<std::string>> Layers(const std::string& strGeometry) const
        {
            // A geometry that is not found gives an empty list, so the caller's comparison fails
            // with a readable message.
            std::vector<std::vector<std::string>> vecLayers;
            const SFbxRecord* pGeometry = m_view.Object(strGeometry, "Geometry");
            if (pGeometry == nullptr)
                return vecLayers;
            for (const SFbxRecord* pLayer : pGeometry->FindAll("Layer"))
            {
                // The reference stays valid for this pass, since vecLayers grows again only when
                // the next layer begins.
                std::vector<std::string>& vecElements = vecLayers.emplace_back();
                for (const SFbxRecord* pElement : pLayer->FindAll("LayerElement"))
                    vecElements.push_back(pElement->Find("Type")->aProperties[0].strBytes + " " +
                                          std::to_string(pElement->Find("TypedIndex")->aProperties[0].nInt));
            }
            return vecLayers;
        }
        // Whether a texture of that name feeds the material's property.
        bool Feeds(const std::string& strTexture, const std::string& strMaterial, const std::string& strProperty) const
        {
            // In FBX, an "OP" connection runs from an object to a property of another object. The
            // texture must therefore be the source, the material the destination, and the property
            // name must match too. A texture connected to the right material under another
            // property does not count.
            const int64_t nTexture = CFbxFileView::Id(m_view.Object(strTexture, "Texture"));
            const int64_t nMaterial = CFbxFileView::Id(m_view.Object(strMaterial, "Material"));
            for (const SFbxConnection& c : m_view.Reader().Connections())
                if (c.strType == "OP" && c.nSource == nTexture && c.nDestination == nMaterial && c.strProperty == strProperty)
                    return true;
            return false;
        }
        // Counts prints equal to the whole text. Tests that know only a part of a message search
        // GetPrintedText instead.
        int CountPrints(const std::string& strText) const
        {
            int n = 0;
            for (const std::string& strPrint : m_sysApp.GetPrints())
                n += strPrint == strText ? 1 : 0;
            return n;
        }

        // The order of these members matters: m_scope takes a reference to m_sysApp, so m_sysApp
        // is declared first. It is then constructed before the scope and destroyed after it.
        CFbxGameSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
        CFbxFileView m_view;
};

// Three levels under the faceless root "tree", each one triangle on "Bark" (ID 1), level n shifted by n along x;
// the kit's billboard renderer adds a level with a face.
void BuildLevels(CTreeGeometryKit& kit)
{
    kit.AddMaterial(1, "Bark");
    // Makes the kit's billboard a level with a face, so that it appears in the file as a mesh when
    // the grouping choice asks for it.
    kit.Packer().m_bBillboardFaces = true;
    for (int n = 0; n < 3; ++n)
    {
        STreeGeometryBatch& level = kit.AddBatch("LOD" + std::to_string(n));
        // Level 1, for example, gets the corners (1, 0, 0), (2, 0, 0) and (1, 1, 0). The shift
        // gives each level points of its own, and other tests calculate from these numbers.
        for (const OxaVec3& vecCorner : {OxaVec3(float(n), 0, 0), OxaVec3(float(n) + 1, 0, 0), OxaVec3(float(n), 1, 0)})
            kit.AddVertex(level, vecCorner);
        kit.AddFace(level, 1, {0, 1, 2});
    }
    // Callers may still add materials, vertices and faces after this call, and several tests do so
    // to create a special case on top of the three levels.
    kit.Finish();
}

// Exports the same three levels once per grouping choice and checks the meshes, the materials and
// the requests that reached the billboard renderer.
TEST_F(FbxGameExporterTest, VersionAndLevelsFollowTheGroupingChoice)
{
    struct SCase
    {
        int32_t nGroupingLod;
        bool bCacheCompatible;
        bool bBillboardMaterialBefore; // the geometry already holds a billboard material
        std::vector<std::string> vecMeshes;
        // The materials the file holds (those its nodes use); "%s" stands for the file's billboard material.
        std::vector<std::string> vecMaterials;
    };
    // "Bark" is missing from the last case because no node in that file uses it: the billboard has
    // its own material. In the case of choice 1, the billboard material already in the geometry
    // must not appear in the file.
    const SCase aCases[] = {
        {0, true, false, {"LOD0"}, {"Bark"}},
        {1, false, true, {"LOD0", "LOD1", "LOD2"}, {"Bark"}},
        {2, true, false, {"LOD0", "LOD1", "LOD2", "tree_Billboard_LOD3"}, {"Bark", "%s"}},
        {3, false, false, {"tree_Billboard_LOD3"}, {"%s"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nGroupingLod);
        // The settings and the kit are made anew for each case, because an export changes the
        // geometry it is given, as the batch count at the end of the loop shows.
        SExportSettings sSettings = Settings(c.nGroupingLod);
        sSettings.FBXCacheCompatible = c.bCacheCompatible;
        CTreeGeometryKit kit(sSettings);
        BuildLevels(kit);
        if (c.bBillboardMaterialBefore)
            kit.AddMaterial(9, "old_Billboard_Mat");
        const std::string strStem = "lod" + std::to_string(c.nGroupingLod);
        ASSERT_TRUE(Export(kit.Geometry(), strStem + ".fbx")) << m_sysApp.GetPrintedText();
        ASSERT_TRUE(Read(strStem + ".fbx"));
        // The same version is expected with FBXCacheCompatible on and off; the table contains
        // both.
        EXPECT_EQ(m_view.Reader().GetVersion(), 7300u);
        EXPECT_EQ(Names("Geometry", "Mesh"), c.vecMeshes);
        std::vector<std::string> vecMaterials = c.vecMaterials;
        // The billboard material is named after the file, so "%s" becomes "lod2_Billboard_Mat" for
        // lod2.fbx. The replacement works on a copy because the table is const.
        for (std::string& strName : vecMaterials)
            if (strName == "%s")
                strName = strStem + "_Billboard_Mat";
        EXPECT_EQ(Names("Material"), vecMaterials);
        if (c.nGroupingLod >= 2)
        {
            // One request to the renderer is expected, with the channels 0 to 11 in order and the
            // file's stem as base name. The size is asserted first because the next lines read
            // element 0.
            ASSERT_EQ(kit.Packer().m_vecBillboardChannels.size(), 1u);
            EXPECT_EQ(kit.Packer().m_vecBillboardChannels[0], (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
            EXPECT_EQ(kit.Packer().m_vecBillboardBaseNames[0], strStem);
        }
        else
            EXPECT_TRUE(kit.Packer().m_vecBillboardChannels.empty());
        // The one extra batch is the root "tree". Choice 0 leaves 1 + 1 = 2 batches of the three
        // levels built, so levels that are not chosen leave the geometry itself, not just the
        // file.
        EXPECT_EQ(kit.Geometry().BatchCount, int32_t(c.vecMeshes.size()) + 1);
    }
}

// The time mode is the layer's default whatever ran before: a regular export at 29.99 frames per second does not
// change the next game file's bytes.
TEST_F(FbxGameExporterTest, AnEarlierExportsFrameRateDoesNotReachTheFile)
{
    CTreeGeometryKit kit(Settings());
    BuildLevels(kit);
    ASSERT_TRUE(Export(kit.Geometry(), "game.fbx"));
    // The reference bytes come from an export made before the regular one has touched the time
    // mode.
    const QByteArray aAlone = Bytes("game.fbx");

    SExportSettings sRegular = CTreeGeometryKit::MakeSettings();
    // This rate gives the custom time mode, which a game file must not take over.
    sRegular.AnimationFPS = 29.99f;
    CTreeGeometryKit regularKit(sRegular);
    regularKit.AddBatch("Branches");
    regularKit.Finish();
    ASSERT_TRUE(CTreeGeometryExporter::FindExporter("tree.fbx")->Export(&regularKit.Geometry(), Path("regular.fbx")));
    // Shows that the regular export did change the global mode. Without this check, the comparison
    // below could pass without testing anything.
    EXPECT_EQ(FbxTime::GetGlobalTimeMode(), FbxTime::eCustom);

    CTreeGeometryKit again(Settings());
    BuildLevels(again);
    // Written under the same name as before, so a name or path stored in the file cannot be the
    // cause of a difference.
    ASSERT_TRUE(Export(again.Geometry(), "game.fbx"));
    EXPECT_EQ(Bytes("game.fbx"), aAlone);
    ASSERT_TRUE(Read("game.fbx"));
    const auto mapSettings = CFbxRecordReader::Properties70(*m_view.Reader().Find("GlobalSettings"));
    // Equal bytes alone would also result if both files held the same wrong mode, so the stored
    // value is checked as well.
    EXPECT_EQ(mapSettings.at("TimeMode").aValues[0].nInt, 6);
}

TEST_F(FbxGameExporterTest, FacelessBatchesBecomeGroupNodesByTheRootObjectChoice)
{
    // Choice 2 makes the faceless root an LOD group, 1 makes it a plain null node, and 0 leaves it
    // out, so that the levels move to the top of the scene.
    for (int32_t nRootObject : {2, 1, 0})
    {
        SCOPED_TRACE(nRootObject);
        SExportSettings sSettings = Settings();
        sSettings.FBXRootObject = nRootObject;
        CTreeGeometryKit kit(sSettings);
        BuildLevels(kit);
        // The root gets a position that is not zero, yet its node is expected at (0, 0, 0) below:
        // a group node does not carry the batch's position.
        const float afRoot[3] = {1, 2, 3};
        std::copy(afRoot, afRoot + 3, kit.Geometry().RootBatch.RelPosition);
        STreeGeometryBatch& lod1 = *kit.Geometry().RootBatch.Children[1];
        // Three different components: a translation keeps each in its own axis.
        const float afLod1[3] = {0.5f, 0.25f, 0.75f};
        std::copy(afLod1, afLod1 + 3, lod1.RelPosition);
        // Relative and absolute position get the same values, so the expected numbers hold
        // whichever of the two the exporter reads.
        std::copy(afLod1, afLod1 + 3, lod1.AbsPosition);
        const std::string strName = "root" + std::to_string(nRootObject) + ".fbx";
        ASSERT_TRUE(Export(kit.Geometry(), strName));
        ASSERT_TRUE(Read(strName));
        const SFbxRecord* pRoot = m_view.Object("tree", "Model");
        const std::vector<std::string> vecLevels = {"LOD0", "LOD1", "LOD2"};
        if (nRootObject == 0)
        {
            EXPECT_EQ(pRoot, nullptr);
            // An empty parent name asks for the nodes at the top of the scene.
            EXPECT_EQ(m_view.ChildNames(""), vecLevels);
        }
        else
        {
            ASSERT_NE(pRoot, nullptr);
            EXPECT_EQ(CFbxFileView::Class(pRoot), nRootObject == 2 ? "LodGroup" : "Null");
            EXPECT_EQ(m_view.ParentName("tree"), "");
            EXPECT_EQ(m_view.ChildNames("tree"), vecLevels);
            EXPECT_EQ(CFbxFileView::Vector(pRoot, "Lcl Translation"), (Vec3{0, 0, 0}));
        }
        // The LOD group's attribute must come and go with its node: one for choice 2, none for the
        // others.
        EXPECT_EQ(Names("NodeAttribute", "LodGroup").size(), nRootObject == 2 ? 1u : 0u);
        // A batch with faces keeps its translation; its points stay relative to its origin.
        EXPECT_EQ(CFbxFileView::Vector(m_view.Object("LOD1", "Model"), "Lcl Translation"), (Vec3{0.5, 0.25, 0.75}));
        // Its first corner (1, 0, 0) less the origin.
        const std::vector<Vec3> vecPoints = m_view.ControlPoints("LOD1");
        ASSERT_FALSE(vecPoints.empty());
        // Translation and point add up to the packed corner again: 0.5 + 0.5 = 1, 0.25 - 0.25 = 0
        // and 0.75 - 0.75 = 0. Halves and quarters are exact in binary, so the values can be
        // compared without a tolerance.
        EXPECT_EQ(vecPoints.front(), (Vec3{0.5, -0.25, -0.75}));
    }
}

// Swap Y and Z, scale 2.
const float c_afSwapScale[3][3] = {{2, 0, 0}, {0, 0, 2}, {0, 2, 0}};

// The same mapping as c_afSwapScale, written out by hand, so the two must be changed together. The
// point (1, 1, 0) becomes (2, 0, 2).
Vec3 ExportSpace(const OxaVec3& p)
{
    return {2.0 * p.x, 2.0 * p.z, 2.0 * p.y};
}

// A quad and a triangle: vertex 4 shares point 1 with its own normal; the batch's origin at (1, 0, 0).
STreeGeometryBatch& BuildQuadAndTriangle(CTreeGeometryKit& kit)
{
    kit.AddMaterial(1, "Bark");
    kit.AddMaterial(2, "Leaf");
    STreeGeometryBatch& batch = kit.AddBatch("Quad");
    // Both positions are set alike, since the batch lies directly under a root that has no offset
    // here.
    batch.AbsPosition[0] = batch.RelPosition[0] = 1.0f;
    const OxaVec3 aCorners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The first texture coordinate rises by 0.25 per vertex, so vertex 1 has 0.25 and vertex 3 has
    // 0.75. Values that differ show whether a coordinate ended up at the wrong vertex.
    for (int i = 0; i < 4; ++i)
        kit.AddVertex(batch, aCorners[i], {0, 0, 1}, {0.25f * float(i), 0.5f});
    // The last argument names the point this vertex shares. The batch now has five vertices but
    // four points, so layer data (one entry per vertex) and control points have different lengths.
    kit.AddVertex(batch, {1, 0, 0}, {1, 0, 0}, {0.9f, 0.1f}, 1);
    kit.AddFace(batch, 1, {0, 1, 2, 3});
    // The triangle names vertex 4, which lies on point 1. Its layer indices are therefore 4, 2, 0
    // while its polygon is 1, 2, 0.
    kit.AddFace(batch, 2, {4, 2, 0});
    kit.SetAxisMatrix(c_afSwapScale);
    kit.Finish();
    return batch;
}

TEST_F(FbxGameExporterTest, EachSetOfTheScriptIsALayerOfItsOwn)
{
    // The script sets two UV sets and two colour sets, with other calls between them. Position,
    // normal and tangent also get a fourth number, which must not shift the three-number entries
    // checked below.
    WriteScript("Layers", R"(set_position(in_anchor[1], in_anchor[2], in_anchor[3], 1)
set_normal(in_normal[1], in_normal[2], in_normal[3], 0)
set_binormal(1, 0, 0)
set_tangent(0, 1, 0, -1)
set_uv("uvA", in_texcoord[1], in_texcoord[2])
set_color("tint", 0.25, 0.5, 0.75, 1)
set_uv("uvB", in_anchor[1], 7)
set_color("glow", 1, 0, 0.5, 0.25)
)");
    SExportSettings sSettings = Settings();
    sSettings.MeshPacking = "Layers";
    CTreeGeometryKit kit(sSettings);
    BuildQuadAndTriangle(kit);
    ASSERT_TRUE(Export(kit.Geometry(), "layers.fbx")) << m_sysApp.GetPrintedText();
    ASSERT_TRUE(Read("layers.fbx"));

    using Layer = std::vector<std::string>;
    // Set i goes to layer i. The first UV and colour sets share layer 0 with the normals,
    // tangents, binormals and materials, while layer 1 holds just the second sets.
    EXPECT_EQ(Layers("Quad"), (std::vector<Layer>{{"LayerElementNormal 0", "LayerElementBinormal 0", "LayerElementTangent 0",
                                                   "LayerElementUV 0", "LayerElementColor 0", "LayerElementMaterial 0"},
                                                  {"LayerElementUV 1", "LayerElementColor 1"}}));
    // Every per-corner index is the corner's vertex: the quad's four, then the triangle's.
    const std::vector<int64_t> vecCorners = {0, 1, 2, 3, 4, 2, 0};
    const SFbxRecord* pUvA = m_view.LayerElement("Quad", "LayerElementUV", "uvA");
    const SFbxRecord* pUvB = m_view.LayerElement("Quad", "LayerElementUV", "uvB");
    const SFbxRecord* pTint = m_view.LayerElement("Quad", "LayerElementColor", "tint");
    const SFbxRecord* pNormals = m_view.LayerElement("Quad", "LayerElementNormal", "normal");
    const SFbxRecord* pBinormals = m_view.LayerElement("Quad", "LayerElementBinormal", "binormal");
    const SFbxRecord* pTangents = m_view.LayerElement("Quad", "LayerElementTangent", "tangent");
    // All six elements are checked together before the first is read, since the lookups return
    // null for a name that is not there.
    ASSERT_TRUE(pUvA && pUvB && pTint && pNormals && pBinormals && pTangents);
    EXPECT_EQ(CFbxFileView::Ints(pUvA, "UVIndex"), vecCorners);
    EXPECT_EQ(CFbxFileView::Ints(pUvB, "UVIndex"), vecCorners);
    EXPECT_EQ(CFbxFileView::Ints(pTint, "ColorIndex"), vecCorners);
    EXPECT_EQ(CFbxFileView::Ints(pNormals, "NormalsIndex"), vecCorners);
    EXPECT_EQ(CFbxFileView::Ints(pTangents, "TangentsIndex"), vecCorners);
    EXPECT_EQ(CFbxFileView::Ints(pBinormals, "BinormalsIndex"), vecCorners);
    // Set i holds its own values: uvB the export x of each vertex and 7.
    EXPECT_EQ(CFbxFileView::Doubles(pUvB, "UV"), (std::vector<double>{0, 7, 2, 7, 2, 7, 0, 7, 2, 7}));
    // Element 2 is the first coordinate of vertex 1, two numbers per vertex: 0.25 * 1 = 0.25.
    EXPECT_EQ(CFbxFileView::Doubles(pUvA, "UV")[2], 0.25);
    std::vector<double> vecTint;
    // The colour is constant, but the file still holds one entry per vertex. Equal values are not
    // merged, or the indices 0 to 4 checked above would no longer fit.
    for (int v = 0; v < 5; ++v)
        vecTint.insert(vecTint.end(), {0.25, 0.5, 0.75, 1});
    EXPECT_EQ(CFbxFileView::Doubles(pTint, "Colors"), vecTint);
    // The second colour set has a layer of its own with its own values.
    const SFbxRecord* pGlow = m_view.LayerElement("Quad", "LayerElementColor", "glow");
    ASSERT_NE(pGlow, nullptr);
    std::vector<double> vecGlow;
    for (int v = 0; v < 5; ++v)
        vecGlow.insert(vecGlow.end(), {1, 0, 0.5, 0.25});
    EXPECT_EQ(CFbxFileView::Doubles(pGlow, "Colors"), vecGlow);
    EXPECT_EQ(CFbxFileView::Ints(pGlow, "ColorIndex"), vecCorners);
    // The normals as the script stored them: the inputs in export axes, unit.
    const std::vector<double> adNormals = CFbxFileView::Doubles(pNormals, "Normals");
    // Five vertices with three numbers each; the script's fourth number is not part of this array.
    ASSERT_EQ(adNormals.size(), 15u);
    // The input normal (0, 0, 1) becomes (0, 2, 0) under the swap and the scale, and (0, 1, 0) at
    // unit length.
    EXPECT_EQ((std::vector<double>(adNormals.begin(), adNormals.begin() + 3)), (std::vector<double>{0, 1, 0}));
    // The last entry belongs to vertex 4. It keeps its own normal although it shares point 1 with
    // vertex 1.
    EXPECT_EQ((std::vector<double>(adNormals.begin() + 12, adNormals.end())), (std::vector<double>{1, 0, 0}));
    const std::vector<double> adTangents = CFbxFileView::Doubles(pTangents, "Tangents");
    ASSERT_EQ(adTangents.size(), 15u);
    // The script's constant (0, 1, 0) arrives as written: the axis change applies to the script's
    // inputs, not to what the script returns.
    EXPECT_EQ((std::vector<double>(adTangents.begin(), adTangents.begin() + 3)), (std::vector<double>{0, 1, 0}));
    // Polygons index control points and layer elements index vertices, so the triangle begins with
    // 1 here and with 4 in the corner list above.
    EXPECT_EQ(m_view.Polygons("Quad"), (std::vector<std::vector<int>>{{0, 1, 2, 3}, {1, 2, 0}}));

    // Control points: the packed positions less the origin in export axes; the node carries the origin.
    const Vec3 vecOrigin = ExportSpace({1, 0, 0});
    const OxaVec3 aPoints[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<Vec3> vecExpected;
    for (const OxaVec3& p : aPoints)
    {
        const Vec3 e = ExportSpace(p);
        // The point (1, 1, 0) gives (2, 0, 2) less the origin (2, 0, 0), which is (0, 0, 2).
        vecExpected.push_back({e[0] - vecOrigin[0], e[1] - vecOrigin[1], e[2] - vecOrigin[2]});
    }
    EXPECT_EQ(m_view.ControlPoints("Quad"), vecExpected);
    EXPECT_EQ(CFbxFileView::Vector(m_view.Object("Quad", "Model"), "Lcl Translation"), vecOrigin);

    // With bones the points are as packed and the node stays at the origin.
    SExportSettings sBones = sSettings;
    sBones.IncludeBones = true;
    CTreeGeometryKit boneKit(sBones);
    BuildQuadAndTriangle(boneKit);
    ASSERT_TRUE(Export(boneKit.Geometry(), "bones.fbx"));
    ASSERT_TRUE(Read("bones.fbx"));
    std::vector<Vec3> vecPacked;
    // The same points without the subtraction. If the node also carried the origin, the mesh would
    // be moved twice.
    for (const OxaVec3& p : aPoints)
        vecPacked.push_back(ExportSpace(p));
    EXPECT_EQ(m_view.ControlPoints("Quad"), vecPacked);
    EXPECT_EQ(CFbxFileView::Vector(m_view.Object("Quad", "Model"), "Lcl Translation"), (Vec3{0, 0, 0}));

    // A script without normals gives no normal element, and one layer.
    WriteScript("Bare", "set_position(in_anchor[1], in_anchor[2], in_anchor[3])");
    SExportSettings sBare = sSettings;
    sBare.MeshPacking = "Bare";
    CTreeGeometryKit bareKit(sBare);
    BuildQuadAndTriangle(bareKit);
    ASSERT_TRUE(Export(bareKit.Geometry(), "bare.fbx"));
    ASSERT_TRUE(Read("bare.fbx"));
    EXPECT_EQ(m_view.LayerElement("Quad", "LayerElementNormal", "normal"), nullptr);
    // The material element is still there, as it comes from the faces and not from the script.
    EXPECT_EQ(Layers("Quad"), (std::vector<Layer>{{"LayerElementMaterial 0"}}));
}

TEST_F(FbxGameExporterTest, PhongsShowThePackedTexturesAndTheSideFileListsThem)
{
    // Covers four kinds of material: one with texture files, one with a plain colour, one whose
    // packing fails, and faces that have no material.
    CTreeGeometryKit kit(Settings());
    kit.AddMaterial(1, "Bark");
    kit.AddMaterial(2, "Moss");
    kit.AddMaterial(3, "Broken");
    const std::string strColor = Path("bark_Color.png");
    const std::string strNormal = Path("bark_Normal.png");
    SPackedTexture sColor, sNormal, sColorOnly;
    sColor.Used = sNormal.Used = sColorOnly.Used = true;
    sColor.File = strColor;
    sNormal.File = strNormal;
    // A slot without a file has just a colour. It must become the phong's diffuse colour and
    // create no texture.
    sColorOnly.Color[0] = 0.25f;
    sColorOnly.Color[1] = 0.5f;
    sColorOnly.Color[2] = 0.75f;
    // The position in the list decides the property: slot 0 feeds DiffuseColor and slot 1 feeds
    // NormalMap, as the Feeds checks below expect.
    kit.Packer().m_mapSlots["Bark"] = {sColor, sNormal};
    kit.Packer().m_mapSlots["Moss"] = {sColorOnly};
    kit.Packer().m_setFailing = {"Broken"};
    STreeGeometryBatch& batch = kit.AddBatch("Branches");
    for (int i = 0; i < 9; ++i)
        kit.AddVertex(batch, {float(i), 0, float(i % 2)});
    // Each material gets three vertices of its own; for material 2 they are 3, 4 and 5.
    for (int nMaterial = 1; nMaterial <= 3; ++nMaterial)
        kit.AddFace(batch, nMaterial, {3 * nMaterial - 3, 3 * nMaterial - 2, 3 * nMaterial - 1});
    // The ID -1 has no entry in the geometry's materials, so this face needs the "Default" phong.
    kit.AddFace(batch, -1, {0, 4, 8});
    kit.Finish();
    ASSERT_TRUE(Export(kit.Geometry(), "tree.fbx"));
    ASSERT_TRUE(Read("tree.fbx"));

    // In the order the node's slots use them: the faces' materials in ascending ID, -1 ("Default") first.
    EXPECT_EQ(Names("Material"), (std::vector<std::string>{"Default", "Bark", "Moss", "Broken"}));
    // A phong with a colour texture stays white, so the texture shows unchanged; "Moss" takes the
    // colour of its slot.
    EXPECT_EQ(CFbxFileView::Vector(m_view.Object("Bark", "Material"), "DiffuseColor"), (Vec3{1, 1, 1}));
    EXPECT_EQ(CFbxFileView::Vector(m_view.Object("Moss", "Material"), "DiffuseColor"), (Vec3{0.25, 0.5, 0.75}));
    EXPECT_EQ(Names("Texture"), (std::vector<std::string>{"bark_Color", "bark_Normal"}));
    for (const auto& [szTexture, strFile] : {std::pair{"bark_Color", strColor}, std::pair{"bark_Normal", strNormal}})
    {
        const SFbxRecord* pTexture = m_view.Object(szTexture, "Texture");
        ASSERT_NE(pTexture, nullptr);
        EXPECT_EQ(pTexture->Find("FileName")->aProperties[0].strBytes, strFile);
        // The relative name is expected to hold the full path too, the same text as the absolute
        // one.
        EXPECT_EQ(pTexture->Find("RelativeFilename")->aProperties[0].strBytes, strFile);
    }
    EXPECT_TRUE(Feeds("bark_Color", "Bark", "DiffuseColor"));
    EXPECT_TRUE(Feeds("bark_Normal", "Bark", "NormalMap"));
    // The failed material is a plain phong its faces still use.
    const SFbxRecord* pBroken = m_view.Object("Broken", "Material");
    ASSERT_NE(pBroken, nullptr);
    EXPECT_TRUE(m_view.Sources(pBroken, "Texture").empty());

    pugi::xml_document document;
    // The side file lies next to the FBX file, with the same stem and the extension "gvgmat".
    ASSERT_TRUE(document.load_file(Path("tree.gvgmat").c_str()));
    std::vector<std::string> vecSide;
    for (const pugi::xml_node& material : document.child("Materials").children("Material"))
        vecSide.push_back(material.attribute("Name").value());
    // "Broken" and "Default" are phongs in the FBX file but are not listed here, because there are
    // no packed textures for them.
    EXPECT_EQ(vecSide, (std::vector<std::string>{"Bark", "Moss"}));
    EXPECT_STREQ(document.child("Materials").child("Material").child("Map").attribute("File").value(), strColor.c_str());
}

// Material lookups insert nothing: a face on a material the level choice left without a phong shows "Default".
TEST_F(FbxGameExporterTest, FacesOfAMaterialLeftOutShowDefault)
{
    CTreeGeometryKit kit(Settings(1));
    BuildLevels(kit);
    // The material exists in the geometry, but this grouping choice gives it no phong, even with a
    // face that uses it.
    kit.AddMaterial(9, "old_Billboard_Mat");
    STreeGeometryBatch& lod0 = *kit.Geometry().RootBatch.Children[0];
    for (const OxaVec3& p : {OxaVec3(0, 0, 1), OxaVec3(1, 0, 1), OxaVec3(0, 1, 1)})
        kit.AddVertex(lod0, p);
    kit.AddFace(lod0, 9, {3, 4, 5});
    // Counted before the export because a lookup with operator[] on a map would add an entry for a
    // missing ID. The faces would then find an empty material instead of falling back to
    // "Default".
    const size_t nMaterials = kit.Geometry().Materials.size();
    ASSERT_TRUE(Export(kit.Geometry(), "tree.fbx"));
    EXPECT_EQ(kit.Geometry().Materials.size(), nMaterials);
    ASSERT_TRUE(Read("tree.fbx"));
    EXPECT_EQ(m_view.Object("old_Billboard_Mat", "Material"), nullptr);
    std::vector<std::string> vecSlots;
    for (const SFbxRecord* p : m_view.Sources(m_view.Object("LOD0", "Model"), "Material"))
        vecSlots.push_back(CFbxFileView::Name(p));
    // The slots follow the IDs: 1 is "Bark", and 9 falls back to "Default".
    EXPECT_EQ(vecSlots, (std::vector<std::string>{"Bark", "Default"}));
}

TEST_F(FbxGameExporterTest, ASkinGivesEachPointItsOneBone)
{
    SExportSettings sSettings = Settings();
    sSettings.IncludeBones = true;
    // Smoothing is switched on deliberately, to show that the game export ignores it.
    sSettings.FBXBonesSmooth = true;
    CTreeGeometryKit kit(sSettings);
    kit.AddMaterial(1, "Bark");
    STreeGeometryBatch& batch = kit.AddBatch("Branches");
    // Bone 2 continues bone 1 but belongs to another owner: its own start node.
    kit.AddBone(1, 0, {0, 0, 0}, {0, 0, 4});
    // The last argument gives bone 2 a different owner from bone 1, although it starts exactly
    // where bone 1 ends.
    kit.AddBone(2, 1, {0, 0, 4}, {0, 0, 8}, 2);
    const OxaVec3 aPoints[3] = {{0, 0, 5}, {0, 0, 1}, {1, 0, 0}};
    // One vertex on bone 2, one on bone 1, and one with the ID 0, which no bone has.
    const int32_t anBones[3] = {2, 1, 0};
    for (int i = 0; i < 3; ++i)
    {
        kit.AddVertex(batch, aPoints[i]);
        kit.SetVertexExtras(batch, i, {1, 1, 1, 1}, 0, 1, anBones[i]);
    }
    kit.AddFace(batch, 1, {0, 1, 2});
    kit.Finish();
    ASSERT_TRUE(Export(kit.Geometry(), "bones.fbx"));
    ASSERT_TRUE(Read("bones.fbx"));
    // Smoothing would share the first point with bone 1; a game skin never smooths.
    EXPECT_EQ(m_view.ClusterWeights("Branches", "Bone_2_Start"), (std::map<int, double>{{0, 1.0}}));
    // The lone top-level bone is the skeleton's root, named "Root"; a point without a bone goes to it.
    EXPECT_EQ(m_view.ClusterWeights("Branches", "Root"), (std::map<int, double>{{1, 1.0}, {2, 1.0}}));
    EXPECT_EQ(m_view.ParentName("Root"), "");
    EXPECT_EQ(CFbxFileView::Class(m_view.Object("Root", "Model")), "Root");
    // Bone 1's end node and the start of bone 2 are siblings under the root: the change of owner
    // prevents bone 2 from using bone 1's end as its start.
    EXPECT_EQ(m_view.ChildNames("Root"), (std::vector<std::string>{"Bone_1_End", "Bone_2_Start"}));
    EXPECT_EQ(m_view.ClusterLinks("Branches"), (std::vector<std::string>{"Bone_2_Start", "Root"}));
}

TEST_F(FbxGameExporterTest, MessagesOfTheScriptAndItsColours)
{
    // The red value 1.5 lies above 1. Six vertices in two batches exceed the range, but the
    // warning is expected once per export.
    WriteScript("Bright", R"(set_position(in_anchor[1], in_anchor[2], in_anchor[3])
set_color("glow", 1.5, 0, 0))");
    // The vertices have x = 0.5, 1 and 2, so the first is packed and the second raises the error.
    // The condition is on the script's second line, which is where "Fails.lua:2" comes from.
    WriteScript("Fails", R"(set_position(in_anchor[1], in_anchor[2], in_anchor[3])
if in_anchor[1] >= 1 then error("late") end)");
    const auto build = [](CTreeGeometryKit& kit) {
        kit.AddMaterial(1, "Bark");
        for (int n = 0; n < 2; ++n)
        {
            STreeGeometryBatch& batch = kit.AddBatch("Batch" + std::to_string(n));
            for (const OxaVec3& p : {OxaVec3(0.5f, 0, 0), OxaVec3(1, 0, 0), OxaVec3(2, 1, 0)})
                kit.AddVertex(batch, p);
            kit.AddFace(batch, 1, {0, 1, 2});
        }
        kit.Finish();
    };
    struct SCase
    {
        const char* szScript;
        bool bResult;
        int nWarnings;
        const char* szError; // the start of the one error line, or null
    };
    // A script that cannot be opened stops the export, while one that fails as it runs still lets
    // both files be written, with an error line. "Fails" must stay last, because the checks after
    // the loop read its prints.
    for (const SCase& c : {SCase{"Bright", true, 1, nullptr}, SCase{"Full", true, 0, nullptr},
                           SCase{"Missing", false, 0, "<error> Could not open mesh packer \"Missing\"\n"},
                           SCase{"Fails", true, 0, "<error> Lua error: \"Fails.lua:2: late\"\n"}})
    {
        SCOPED_TRACE(c.szScript);
        // Removes the messages and progress of the case before, which the counts below would
        // otherwise include.
        m_sysApp.Clear();
        SExportSettings sSettings = Settings();
        sSettings.MeshPacking = c.szScript;
        CTreeGeometryKit kit(sSettings);
        build(kit);
        const std::string strName = std::string(c.szScript) + ".fbx";
        EXPECT_EQ(Export(kit.Geometry(), strName), c.bResult);
        EXPECT_EQ(CountPrints(c_szClampWarning), c.nWarnings);
        EXPECT_EQ(Exists(strName), c.bResult);
        EXPECT_EQ(Exists(std::string(c.szScript) + ".gvgmat"), c.bResult);
        if (c.szError != nullptr)
            EXPECT_GE(CountPrints(c.szError), 1) << m_sysApp.GetPrintedText();
        else
            EXPECT_EQ(m_sysApp.GetPrintedText().find("<error>"), std::string::npos) << m_sysApp.GetPrintedText();
        if (!c.bResult) // nothing was begun: no progress either
        {
            EXPECT_TRUE(m_sysApp.GetExportProgress().empty());
        }
    }
    // The failing script: every batch's first vertex packed, the rest zero.
    ASSERT_TRUE(Read("Fails.fbx"));
    // Packing a batch ends at its first error, so the third vertex stays zero too. The second
    // batch starts afresh and packs its own first vertex.
    EXPECT_EQ(m_view.ControlPoints("Batch1"), (std::vector<Vec3>{{0.5, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    // One error line for each of the two batches.
    EXPECT_EQ(CountPrints("<error> Lua error: \"Fails.lua:2: late\"\n"), 2);
}

TEST_F(FbxGameExporterTest, ACancelAnywhereWritesNothingAndOlderFilesStay)
{
    const auto build = [](CTreeGeometryKit& kit) { BuildLevels(kit); };
    // The polls of a whole export.
    m_sysApp.CancelExportFromPoll(0);
    {
        CTreeGeometryKit kit(Settings(2));
        build(kit);
        ASSERT_TRUE(Export(kit.Geometry(), "count.fbx"));
    }
    // The number holds for this geometry and grouping choice, so the exports below use the same
    // ones.
    const int nPolls = m_sysApp.GetExportCancelPolls();
    // Makes sure that the loop below tries different moments: near the start, in the middle and at
    // the end.
    ASSERT_GT(nPolls, 4);
    m_folder.WriteFile("tree.fbx", "older fbx");
    m_folder.WriteFile("tree.gvgmat", "older side file");
    // Cancelling at the last poll must still leave both older files unchanged, so nothing may
    // replace them before that poll.
    for (int nFrom : {1, 2, nPolls / 2, nPolls - 1, nPolls})
    {
        SCOPED_TRACE(nFrom);
        m_sysApp.Clear();
        m_sysApp.CancelExportFromPoll(nFrom);
        CTreeGeometryKit kit(Settings(2));
        build(kit);
        EXPECT_FALSE(Export(kit.Geometry(), "tree.fbx"));
        EXPECT_EQ(Bytes("tree.fbx"), "older fbx");
        EXPECT_EQ(Bytes("tree.gvgmat"), "older side file");
        // A cancel is no error, so nothing is printed.
        EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    }
    // One poll more than the export makes: written.
    m_sysApp.CancelExportFromPoll(nPolls + 1);
    CTreeGeometryKit kit(Settings(2));
    build(kit);
    EXPECT_TRUE(Export(kit.Geometry(), "tree.fbx"));
    // The side file's new content shows that the export went all the way through and replaced both
    // files.
    EXPECT_NE(Bytes("tree.gvgmat"), "older side file");
}

TEST_F(FbxGameExporterTest, RefusedRecordsAndLevelsWriteNothing)
{
    m_folder.WriteFile("tree.fbx", "older fbx");
    // A face naming a vertex the batch lacks: the packed record cannot serve it.
    {
        CTreeGeometryKit kit(Settings());
        BuildLevels(kit);
        // The batch has the vertices 0 to 2, so index 7 names none. It is set after the kit has
        // finished the geometry.
        kit.Geometry().RootBatch.Children[1]->FacesByMaterial[1][0].Vertices[2] = 7;
        EXPECT_FALSE(Export(kit.Geometry(), "tree.fbx"));
        // Counts prints that begin with the error mark: rfind with position 0 tests the start of
        // the text only. One bad face must give one error line, and the line must name the level.
        int nErrors = 0;
        for (const std::string& strPrint : m_sysApp.GetPrints())
            nErrors += strPrint.rfind("<error>", 0) == 0 ? 1 : 0;
        EXPECT_EQ(nErrors, 1) << m_sysApp.GetPrintedText();
        EXPECT_NE(m_sysApp.GetPrintedText().find("[LOD1]"), std::string::npos) << m_sysApp.GetPrintedText();
    }
    // Only the billboard asked for, and none could be made.
    {
        m_sysApp.Clear();
        CTreeGeometryKit kit(Settings(3));
        BuildLevels(kit);
        // With grouping choice 3 the billboard is the only level wanted, so without it nothing is
        // left to export.
        kit.Packer().m_bRendersBillboards = false;
        EXPECT_FALSE(Export(kit.Geometry(), "tree.fbx"));
        EXPECT_NE(m_sysApp.GetPrintedText().find("<error>No billboard level could be made"), std::string::npos);
    }
    // Checked after both refusals: neither replaced the older file nor left a side file behind.
    EXPECT_EQ(Bytes("tree.fbx"), "older fbx");
    EXPECT_FALSE(Exists("tree.gvgmat"));
}

// A side file that cannot be written fails the export with its error line: a folder in its place.
TEST_F(FbxGameExporterTest, AnUnwritableSideFileFailsTheExport)
{
    // Writing a file below "blocked.gvgmat" creates a folder of that name, so the side file cannot
    // be opened for writing there.
    m_folder.WriteFile("blocked.gvgmat/keep", "a folder where the side file goes");
    CTreeGeometryKit kit(Settings());
    BuildLevels(kit);
    EXPECT_FALSE(Export(kit.Geometry(), "blocked.fbx"));
    // The message is checked in two parts, its beginning and the end of the path, because the
    // folder between them changes with each run.
    EXPECT_NE(m_sysApp.GetPrintedText().find("blocked.gvgmat]"), std::string::npos) << m_sysApp.GetPrintedText();
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>Could not write ["),
              std::string::npos)
        << m_sysApp.GetPrintedText();
}

TEST_F(FbxGameExporterTest, ProgressPacksThenExportsEachBatch)
{
    CTreeGeometryKit kit(Settings());
    BuildLevels(kit);
    // No face uses this material, yet it counts as a step of the packing phase: with two materials
    // the steps are 0, 0.5 and 1.
    kit.AddMaterial(2, "Leaf");
    ASSERT_TRUE(Export(kit.Geometry(), "tree.fbx"));
    using Step = std::pair<std::string, float>;
    // Each phase reports 0 when it starts, then i / n before item i, and 1 at the end. The
    // geometry phase has n = 4, the root and three levels, hence the steps of 0.25 and the 0 that
    // appears twice.
    EXPECT_EQ(m_sysApp.GetExportProgress(),
              (std::vector<Step>{{"Packing textures", 0.0f}, {"Packing textures", 0.0f}, {"Packing textures", 0.5f},
                                 {"Packing textures", 1.0f}, {"Exporting geometry", 0.0f}, {"Exporting geometry", 0.0f},
                                 {"Exporting geometry", 0.25f}, {"Exporting geometry", 0.5f},
                                 {"Exporting geometry", 0.75f}, {"Exporting geometry", 1.0f}}));
}

TEST_F(FbxGameExporterTest, TheSameExportOnOneAndFourThreadsIsTheSameBytes)
{
    std::vector<QByteArray> vecBytes;
    for (int nThreads : {1, 4})
    {
        // The thread count applies until the end of this pass, so the next pass sets its own.
        CScopedThreadCount threads(nThreads);
        CTreeGeometryKit kit(Settings(2));
        BuildLevels(kit);
        ASSERT_TRUE(Export(kit.Geometry(), "threads.fbx"));
        vecBytes.push_back(Bytes("threads.fbx"));
    }
    // The bytes can be equal because SetUp fixes the file's identity and both passes write under
    // the same name.
    EXPECT_EQ(vecBytes[0], vecBytes[1]);
}

// Blender leaves arguments after "--" to the script, which takes the FBX path from there. The
// report is one line marked "GV_JSON", so it can be found among Blender's other output. Reading
// color_attributes through getattr gives an empty list where the mesh data has no such member.
const char* const c_szGameBlenderScript = R"(import bpy, sys, json
path = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
status = ",".join(bpy.ops.import_scene.fbx(filepath=path))
objects = {}
for ob in bpy.data.objects:
    o = {"type": ob.type, "parent": ob.parent.name if ob.parent else ""}
    if ob.type == 'MESH':
        o.update(uv=[l.name for l in ob.data.uv_layers], colors=[a.name for a in getattr(ob.data, "color_attributes", [])])
    objects[ob.name] = o
print("GV_JSON " + json.dumps({"status": status, "objects": objects}))
)";

TEST_F(FbxGameExporterTest, OutsideReadersReadTheFile)
{
    // Adds a second UV set to the default script, so that the order of the sets can be checked in
    // Blender.
    WriteScript("Two", std::string(c_szFullScript) + "set_uv(\"uvB\", 0, 1)\n");
    SExportSettings sSettings = Settings();
    sSettings.MeshPacking = "Two";
    CTreeGeometryKit kit(sSettings);
    BuildLevels(kit);
    ASSERT_TRUE(Export(kit.Geometry(), "outside.fbx"));

    // A missing assimp only prints a note, since a skip would end the test before the Blender
    // check. Blender comes last, so its absence can skip the rest.
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        std::printf("assimp (package assimp-utils) is not installed: its check is skipped\n");
    else
    {
        const SAssimpReport sReport = ReadWithAssimp(strAssimp, QString::fromStdString(Path("outside.fbx")));
        ASSERT_TRUE(sReport.bRan) << sReport.strText;
        EXPECT_EQ(sReport.nMeshes, 3);
        // Three levels with one triangle each: 3 * 3 = 9 vertices.
        EXPECT_EQ(sReport.nVertices, 9);
        EXPECT_EQ(sReport.nFaces, 3);
    }

    const QString strBlender = FindBlender();
    if (strBlender.isEmpty())
        GTEST_SKIP() << "Blender is not installed";
    const SBlenderRun run = RunBlender(strBlender, m_folder.FilePath("report.py"), c_szGameBlenderScript,
                                       {QString::fromStdString(Path("outside.fbx"))});
    ASSERT_TRUE(run.bRan) << run.strOutput;
    // Stays empty if no marked line is found; the status then reads as an empty string and the
    // check fails, showing Blender's output. The 8 characters cut off below are the mark "GV_JSON
    // " with its space.
    QJsonObject report;
    for (const QString& strLine : QString::fromStdString(run.strOutput).split('\n'))
        if (strLine.startsWith("GV_JSON "))
            report = QJsonDocument::fromJson(strLine.mid(8).toUtf8()).object();
    EXPECT_EQ(report["status"].toString(), "FINISHED") << run.strOutput;
    const QJsonObject objects = report["objects"].toObject();
    // Blender shows a node without a mesh as an object of type "EMPTY", which is how the faceless
    // root must arrive.
    EXPECT_EQ(objects["tree"].toObject()["type"].toString(), "EMPTY") << run.strOutput;
    for (const char* szLevel : {"LOD0", "LOD1", "LOD2"})
    {
        SCOPED_TRACE(szLevel);
        const QJsonObject level = objects[szLevel].toObject();
        EXPECT_EQ(level["type"].toString(), "MESH");
        EXPECT_EQ(level["parent"].toString(), "tree");
        QStringList listUv;
        for (const QJsonValue& v : level["uv"].toArray())
            listUv << v.toString();
        // Compared as a list, so "uvA" must come before "uvB". For the colours it is enough that
        // "tint" is among them.
        EXPECT_EQ(listUv, (QStringList{"uvA", "uvB"}));
        QStringList listColors;
        for (const QJsonValue& v : level["colors"].toArray())
            listColors << v.toString();
        EXPECT_TRUE(listColors.contains("tint")) << listColors.join(' ').toStdString();
    }
}
} // namespace FbxGameExporterTests
