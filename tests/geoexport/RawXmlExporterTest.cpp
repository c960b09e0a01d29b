// The raw XML exporters: the document frame and its bytes, export space, objects with their points, vertices,
// faces, leaf references and spines, the meshes and bones sections, the game document with its levels,
// materials, wind, collision objects and spines, cancellation, and the round trip through the mesh reader.
#include "DecimalCommaLocale.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "assets/MeshFileReaders.h"
#include "assets/MeshRecords.h"
#include "document/TreeDocument.h"
#include "geoexport/ExportRotation.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/UnwrapEntry.h"
#include "model/TreeModel.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaXMLFileWriter.h"
#include "wind/WindConfig.h"

#include <QFile>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Writes kits and sample trees through the plain and the game XML exporter and checks the
// documents that come out, mostly by parsing them again with pugixml. A test fills an
// SExportSettings, builds batches, materials and items on a CTreeGeometryKit, calls Finish and
// then Export, and reads number lists back through Values. The system app defined here supplies
// the model path and active document that end up in the Source attribute, and it records progress
// and cancel polls. Settings go in before the kit is constructed, since the kit takes them then.
class CRawXmlSysApp : public CRecordingSysApp
{
    public:
        std::string GetModelFilePath(CTreeModel*) override { return m_strModelPath; }
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument; }

        std::string m_strModelPath;
        CTreeDocument* m_pDocument = nullptr;
};

class RawXmlExporterTest : public ::testing::Test
{
    protected:
        static CTreeGeometryExporter& Plain() { return *CTreeGeometryExporter::FindExporter("tree.xml"); }
        // Both lookups get the same .xml name; the two exporters differ only in the registry they
        // are found in.
        static CTreeGeometryExporter& Game() { return *CTreeGeometryExporter::FindGameExporter("tree.xml"); }

        std::string Path(const char* szName) const { return m_folder.FilePathUtf8(szName); }
        std::string ReadText(const std::string& strPath) const
        {
            return CTempFolder::ReadFile(QString::fromStdString(strPath)).toStdString();
        }
        // Parses the file; every document of these tests must parse.
        pugi::xml_node Parse(const std::string& strPath)
        {
            // Loading replaces the document's former content. Nodes from an earlier Parse are
            // handles into it and must not be used after the next call, so tests finish with one
            // file before parsing another.
            const pugi::xml_parse_result result = m_document.load_file(strPath.c_str());
            EXPECT_TRUE(result) << result.description();
            // If the root is absent this is a null node. pugixml lets children and attributes be
            // asked of it and answers with empty ones, so the checks fail without a crash.
            return m_document.child("GrovanithRaw");
        }

        CRawXmlSysApp m_sysApp;
        // Declared after m_sysApp because members are built in that order and destroyed in
        // reverse: the app exists before the scope takes it and outlives the scope.
        CSysAppScope m_sysAppScope{m_sysApp};
        CTempFolder m_folder;
        pugi::xml_document m_document;
};

std::vector<double> Values(const pugi::xml_node& node, const char* szList)
{
    // An absent list reads as empty text and gives an empty vector. Comparisons with expected
    // values then fail, and at(0) throws, so a list that was not written cannot pass for one of
    // zeros.
    std::vector<double> vecValues;
    std::istringstream stream(node.child(szList).text().get());
    double f = 0.0;
    while (stream >> f)
        vecValues.push_back(f);
    return vecValues;
}

SExportSettings Settings()
{
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    // These three are on by default here, and tests that need one of them off change the returned
    // copy.
    sSettings.IncludeBones = true;
    sSettings.IncludeLeafReferences = true;
    sSettings.IncludeBranchSpines = true;
    return sSettings;
}

// Below the root (ID 0): "LOD0" (ID 1) with "Branches" (ID 2: two points at x 0 and 1.5 and a third, one triangle
// on material 1, a quad-only material 3) and its child "Leaves" (ID 5, empty).
void BuildSmallTree(CTreeGeometryKit& kit)
{
    kit.AddMaterial(1, "Bark");
    kit.AddMaterial(3, "Moss");
    STreeGeometryBatch& lod = kit.AddBatch("LOD0");
    // The IDs 1, 2 and 5 are set by hand and leave a gap, so a document that numbered its objects
    // by position would be noticed.
    lod.ID = 1;
    STreeGeometryBatch& branches = kit.AddBatch("Branches", &lod);
    branches.ID = 2;
    kit.AddVertex(branches, {0, 0, 0});
    kit.AddVertex(branches, {1.5f, 0, 0});
    kit.AddVertex(branches, {0, 1, 0});
    kit.AddVertex(branches, {1.5f, 1, 0});
    // The last argument is a bone number counted from 1, with 0 for none; the document writes one
    // less, so 0 becomes -1 and 3 becomes 2. Vertices 2 and 3 get no extras and show the defaults.
    kit.SetVertexExtras(branches, 0, {1, 0, 0, 1}, 0.5f, 1.0f, 0);
    kit.SetVertexExtras(branches, 1, {0.25f, 0.5f, 0.75f, 1}, 0.5f, 1.0f, 3);
    kit.AddFace(branches, 1, {0, 1, 2});
    // The order 0, 1, 3, 2 walks around the rectangle: (0, 0), (1.5, 0), (1.5, 1), (0, 1). In
    // plain ascending order the quad would cross itself.
    kit.AddFace(branches, 3, {0, 1, 3, 2});
    STreeGeometryBatch& leaves = kit.AddBatch("Leaves", &branches);
    leaves.ID = 5;
    kit.Finish();
}

TEST_F(RawXmlExporterTest, DocumentFrameAndObjectsInAnyLocale)
{
    std::string strFirst;
    for (const bool bComma : {false, true})
    {
        SCOPED_TRACE(bComma);
        // Declared inside the loop so that the comma locale lasts for the second round only and is
        // gone before the parsing below.
        std::unique_ptr<CDecimalCommaLocale> pLocale;
        if (bComma)
        {
            pLocale = std::make_unique<CDecimalCommaLocale>();
            // GTEST_SKIP leaves the whole test, so on a machine without such a locale the checks
            // after the loop do not run either.
            if (!pLocale->IsActive())
                GTEST_SKIP() << "no locale with a decimal comma";
        }
        CTreeGeometryKit kit(Settings());
        BuildSmallTree(kit);
        // Two names keep the first round's file on disk; it is the one parsed further down.
        const std::string strPath = Path(bComma ? "comma.xml" : "tree.xml");
        ASSERT_TRUE(Plain().Export(&kit.Geometry(), strPath));
        const std::string strText = ReadText(strPath);
        if (!bComma)
            strFirst = strText;
        else
            EXPECT_EQ(strText, strFirst);
    }
    const std::string strText = strFirst;
    // Searching backwards from position 0 can match only at the very start, so this pins the byte
    // order mark, the declaration, the comment and the root tag byte for byte.
    EXPECT_EQ(strText.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!-- Generated using Grovanith tools -->\n"
                            "<GrovanithRaw VersionMajor=\"10\" VersionMinor=\"1\" UserData=\"\">\n",
                            0),
              0u)
        << strText.substr(0, 200);
    // The empty batch is self-closing, child of object 2.
    EXPECT_NE(strText.find("<Object ID=\"5\" ParentID=\"2\" Name=\"Leaves\" AbsX=\"0\" AbsY=\"0\" AbsZ=\"0\" RelX=\"0\" "
                           "RelY=\"0\" RelZ=\"0\" />\n"),
              std::string::npos);
    // Each number is followed by a blank, the last one included. A fraction written with a comma
    // would show up here as well.
    EXPECT_NE(strText.find("<X>0 1.5 0 1.5 </X>"), std::string::npos);

    const pugi::xml_node root = Parse(Path("tree.xml"));
    EXPECT_TRUE(root.attribute("Source").empty()); // the model has no file
    ASSERT_TRUE(root.child("Materials"));
    const pugi::xml_node objects = root.child("Objects");
    EXPECT_EQ(objects.attribute("Count").as_int(), 4);
    std::vector<pugi::xml_node> vecObjects;
    for (pugi::xml_node object : objects.children("Object"))
        vecObjects.push_back(object);
    ASSERT_EQ(vecObjects.size(), 4u); // flat, depth first: root, LOD0, Branches, Leaves
    // The root object has no ParentID attribute at all, rather than one with a special value.
    EXPECT_TRUE(vecObjects[0].attribute("ParentID").empty());
    EXPECT_EQ(vecObjects[2].attribute("ParentID").as_int(), 1);
    const pugi::xml_node branches = vecObjects[2];
    EXPECT_EQ(branches.child("Points").attribute("Count").as_int(), 4);
    const pugi::xml_node vertices = branches.child("Vertices");
    // One entry per vertex: bone 0 and the two unset vertices give -1, bone 3 gives 2.
    EXPECT_EQ(Values(vertices, "BoneID"), (std::vector<double>{-1, 2, -1, -1}));
    EXPECT_EQ(Values(vertices, "Blend"), (std::vector<double>{0.5, 0.5, 0, 0}));
    EXPECT_EQ(Values(vertices, "VertexColorR"), (std::vector<double>{1, 0.25, 0, 0}));
    EXPECT_EQ(Values(vertices, "VertexColorG"), (std::vector<double>{0, 0.5, 0, 0}));
    EXPECT_EQ(Values(vertices, "VertexColorB"), (std::vector<double>{0, 0.75, 0, 0}));
    EXPECT_EQ(Values(vertices, "VertexColorA"), (std::vector<double>{1, 1, 0, 0}));
    EXPECT_FALSE(vertices.child("BinormalX")); // plain document: no extended lists
    EXPECT_FALSE(vertices.child("WindAnchorX"));
    // Material 1 has one triangle and no quads, material 3 only a quad.
    const pugi::xml_node triangles = branches.child("Triangles");
    EXPECT_EQ(triangles.attribute("Material").as_int(), 1);
    EXPECT_EQ(Values(triangles, "PointIndices"), (std::vector<double>{0, 1, 2}));
    // A material without triangles gets no empty element, so material 3 leaves no second
    // "Triangles"; the check on "Quads" below is the counterpart for material 1.
    EXPECT_FALSE(triangles.next_sibling("Triangles"));
    const pugi::xml_node quads = branches.child("Quads");
    EXPECT_EQ(quads.attribute("Material").as_int(), 3);
    // The corners keep the order in which the face was added.
    EXPECT_EQ(Values(quads, "VertexIndices"), (std::vector<double>{0, 1, 3, 2}));
    EXPECT_FALSE(quads.previous_sibling("Quads"));
    EXPECT_EQ(root.child("Bones").attribute("Count").as_int(), 0);
    EXPECT_NE(strText.find("<Bones Count=\"0\" />"), std::string::npos);

    // Without 3D geometry an object keeps only its identity and positions; a known model file is the Source.
    SExportSettings sBare = Settings();
    sBare.Include3dGeometry = false;
    CTreeGeometryKit bare(sBare);
    BuildSmallTree(bare);
    // The quotation marks have to be escaped inside the attribute; the parsed value below shows
    // that the path survives unchanged.
    m_sysApp.m_strModelPath = "/trees/\"oak\".gvm";
    ASSERT_TRUE(Plain().Export(&bare.Geometry(), Path("bare.xml")));
    const pugi::xml_node bareRoot = Parse(Path("bare.xml"));
    EXPECT_STREQ(bareRoot.attribute("Source").value(), "/trees/\"oak\".gvm");
    for (pugi::xml_node object : bareRoot.child("Objects").children("Object"))
    {
        // The bounds go together with the points: an object without geometry has neither.
        EXPECT_TRUE(object.attribute("BoundsMinX").empty());
        EXPECT_FALSE(object.child("Points"));
    }
}

TEST_F(RawXmlExporterTest, PositionsAndDirectionsInExportSpace)
{
    SExportSettings sSettings = Settings();
    sSettings.TransformSwapYZ = true;
    sSettings.TransformScale = 2.0f;
    sSettings.GameExport = true;
    sSettings.GroupingLod = 1;
    CTreeGeometryKit kit(sSettings);
    kit.AddMaterial(1, "Bark");
    STreeGeometryBatch& lod = kit.AddBatch("LOD0");
    // The object's own position is the origin that its points are written relative to, hence the
    // "less the origin" in the sums below.
    lod.AbsPosition[2] = 1.0f;
    kit.AddVertex(lod, {1, 2, 4}, {0, 3, 4}, {0.25f, 0.75f});
    // The first vector is the offset for the level of detail, the second the offset of the point
    // itself. The last two have lengths 2 and 3 and the normal (0, 3, 4) has length 5, so the unit
    // lengths expected below need normalising.
    kit.SetVertexFrame(lod, 0, {0.5f, 0.25f, 0.75f}, {0, 0, 1}, {0, 0, 2}, {3, 0, 0});
    kit.AddFace(lod, 1, {0, 0, 0});
    kit.Geometry().Bounds[0] = OxaBox({0, 0, 0}, {1, 2, 3});
    kit.Finish();
    // A reference to the matrix that the exporter uses, which already holds the axis swap and the
    // scale. The lambda multiplies a row vector by it: output axis c sums x, y and z times column
    // c.
    const float(&m)[3][3] = kit.Geometry().AxisMatrix;
    const auto transform = [&m](float x, float y, float z) {
        return std::vector<double>{x * m[0][0] + y * m[1][0] + z * m[2][0], x * m[0][1] + y * m[1][1] + z * m[2][1],
                                   x * m[0][2] + y * m[1][2] + z * m[2][2]};
    };
    ASSERT_TRUE(Game().Export(&kit.Geometry(), Path("space.xml")));
    const pugi::xml_node object = Parse(Path("space.xml")).child("Objects").child("Object");
    const pugi::xml_node points = object.child("Points");
    // (1, 2, 4) + offset (0, 0, 1) less the origin (0, 0, 1); the level of detail from the anchor plus its own
    // offset (0.5, 0.25, 0.75).
    const std::vector<double> vecPoint = transform(1, 2, 4);
    // The z value is 4 + 0.75 - 1 = 3.75. The point's own offset does not enter here, only the one
    // for the level of detail.
    const std::vector<double> vecLod = transform(1.5f, 2.25f, 3.75f);
    for (int c = 0; c < 3; ++c)
    {
        const char* aszAxes[3] = {"X", "Y", "Z"};
        EXPECT_NEAR(Values(points, aszAxes[c]).at(0), vecPoint[size_t(c)], 1e-5) << c;
        EXPECT_NEAR(Values(points, (std::string("Lod") + aszAxes[c]).c_str()).at(0), vecLod[size_t(c)], 1e-5) << c;
    }
    // The absolute value leaves the sign open, which depends on how the swap turns the axes.
    EXPECT_NEAR(std::fabs(vecPoint[1]), 8.0, 1e-5); // z 4 became y, times 2
    const pugi::xml_node vertices = object.child("Vertices");
    EXPECT_EQ(Values(vertices, "TexcoordU"), std::vector<double>{0.25});
    EXPECT_EQ(Values(vertices, "TexcoordV"), std::vector<double>{0.75});
    for (const char* szStem : {"Normal", "Binormal", "Tangent"})
    {
        // The sum of squares is 1 even though the matrix scales by 2, so directions are turned but
        // do not keep the scale.
        double fLength = 0.0;
        for (const char* szAxis : {"X", "Y", "Z"})
            fLength += std::pow(Values(vertices, (std::string(szStem) + szAxis).c_str()).at(0), 2.0);
        EXPECT_NEAR(fLength, 1.0, 1e-5) << szStem;
    }

    // A flipped axis: the "minimum" exceeds the "maximum".
    SExportSettings sFlip = Settings();
    sFlip.TransformFlipX = true;
    CTreeGeometryKit flipped(sFlip);
    flipped.AddBatch("LOD0");
    // Flipping x turns -1 positive and 2 negative. The two corners are transformed each by itself
    // and not sorted again, so the written minimum is the larger one.
    flipped.Geometry().Bounds[0] = OxaBox({-1, 0, 0}, {2, 1, 1});
    flipped.Finish();
    ASSERT_TRUE(Plain().Export(&flipped.Geometry(), Path("flip.xml")));
    const pugi::xml_node objects = Parse(Path("flip.xml")).child("Objects");
    EXPECT_GT(objects.attribute("BoundsMinX").as_double(), objects.attribute("BoundsMaxX").as_double());
}

TEST_F(RawXmlExporterTest, LeafReferenceRotationsScalesColoursAndMeshes)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    CAssets& assets = sample.Model().GetAssets();
    std::string strMeshName = "Fern";
    const int nMesh = 7;
    assets.AddMesh(strMeshName, nMesh); // three levels, none loaded from a file
    // FindMesh hands out a const pointer, and the test has to fill in the record that the library
    // holds.
    CAssets::SMesh* pMesh = const_cast<CAssets::SMesh*>(assets.FindMesh(nMesh));
    ASSERT_NE(pMesh, nullptr);
    // Orient 3 comes out as "YZX" and Flip 6 as "YZ"; the document carries the letters, not the
    // numbers.
    pMesh->Orient = 3;
    pMesh->Flip = 6;
    // An embedded mesh has no file to point to, so its levels are written without a Filename.
    pMesh->Embedded = true;
    pMesh->Lods[0].OrigScale = 2.5f;
    // Only level 0 gets data. The document still lists levels 0, 1 and 2.
    pMesh->Lods[0].Vertices.resize(3);
    pMesh->Lods[0].Indices = {0, 1, 2};

    struct SCase
    {
            const char* szName;
            bool bFlipX;
            bool bFlipY;
            OxaVec3 vecAxis;
            float fAngle;
    };
    // Two components of 1/sqrt(2) give the second case an axis of length 1.
    const float fRoot = 1.0f / std::sqrt(2.0f);
    // Flipping two axes is a half turn and not a mirroring, so the combined matrix is still a
    // rotation and can be written as an axis and an angle.
    for (const SCase& c : {SCase{"identity", false, false, {0, 0, 1}, 90.0f},
                           SCase{"flipped", true, true, {fRoot, fRoot, 0}, 30.0f}})
    {
        SCOPED_TRACE(c.szName);
        SExportSettings sSettings = Settings();
        sSettings.TransformFlipX = c.bFlipX;
        sSettings.TransformFlipY = c.bFlipY;
        sSettings.TransformScale = 3.0f;
        CTreeGeometryKit kit(sSettings);
        kit.AttachModel(&sample.Model());
        kit.AddMaterial(1, "Leaf");
        kit.AddMaterial(2, "Leaf2");
        STreeGeometryBatch& lod = kit.AddBatch("LOD0");
        // The items store pointers to this skin, so it has to live until Export has returned.
        CSkin skin;
        skin.SetVertexCount(2);
        skin.SetTriangleIndexCount(3);
        // The item's colour is found through the index list: IndexStart 0 leads to index entry 0,
        // which names vertex 1. Vertex 0 keeps its defaults, so reading the index as a vertex
        // number would give the wrong colour and bone.
        skin.m_pVertices[1].in_vColor = 0x00336699u;
        skin.m_pVertexData[1].nBoneId = 4;
        skin.m_pIndices[0] = 1;
        // The last argument is the leaf's size. The document multiplies it by the export scale:
        // 0.5 times 3 gives 1.5.
        STreeGeometryItem& first = kit.AddLeafReference(lod, 1, {1, 0, 0}, c.vecAxis, c.fAngle, 0.5f);
        first.MeshID = nMesh;
        first.Skin = &skin;
        first.IndexStart = 0;
        STreeGeometryItem& second = kit.AddLeafReference(lod, 2, {0, 1, 0}, c.vecAxis, c.fAngle, 1.0f);
        second.MeshID = nMesh;
        second.MeshLOD = 2;
        second.Skin = &skin;
        second.IndexStart = 7; // outside the skin's index list: written as one without a skin
        kit.AddLeafReference(lod, 2, {0, 0, 1}).MeshID = nMesh;
        kit.Finish();
        ASSERT_TRUE(Plain().Export(&kit.Geometry(), Path("leaves.xml")));
        const pugi::xml_node root = Parse(Path("leaves.xml"));

        const pugi::xml_node meshes = root.child("Meshes");
        // The mesh is listed once for each material that uses it: 7 with material 1, and 7 with
        // material 2, which two items share. The entries are numbered 1 and 2 in the file, and the
        // library's 7 is not used as their ID.
        EXPECT_EQ(meshes.attribute("Count").as_int(), 2); // two pairs (mesh, material), three items
        const pugi::xml_node mesh = meshes.child("Mesh");
        EXPECT_EQ(mesh.attribute("ID").as_int(), 1);
        EXPECT_STREQ(mesh.attribute("Name").value(), "Fern");
        EXPECT_STREQ(mesh.attribute("Orient").value(), "YZX");
        EXPECT_STREQ(mesh.attribute("Flip").value(), "YZ");
        EXPECT_EQ(mesh.next_sibling("Mesh").attribute("ID").as_int(), 2);
        EXPECT_STREQ(mesh.next_sibling("Mesh").attribute("Name").value(), "Fern");
        std::vector<int> vecLevels;
        for (pugi::xml_node lodNode : mesh.children("LOD"))
            vecLevels.push_back(lodNode.attribute("Level").as_int());
        EXPECT_EQ(vecLevels, (std::vector<int>{0, 1, 2}));
        const pugi::xml_node first0 = mesh.child("LOD");
        EXPECT_DOUBLE_EQ(first0.attribute("OriginalScale").as_double(), 2.5);
        EXPECT_TRUE(first0.attribute("Filename").empty()); // embedded
        EXPECT_EQ(Values(first0, "TriangleIndices"), (std::vector<double>{0, 1, 2}));

        std::vector<pugi::xml_node> vecGroups;
        for (pugi::xml_node group : root.child("Objects").find_child_by_attribute("Object", "Name", "LOD0")
                                        .children("LeafReferences"))
            vecGroups.push_back(group);
        // One group per material, so the two leaves on "Leaf2" share the second.
        ASSERT_EQ(vecGroups.size(), 2u);
        const pugi::xml_node one = vecGroups[0];
        EXPECT_EQ(Values(one, "Scale"), std::vector<double>{1.5});
        EXPECT_EQ(Values(one, "MeshID"), std::vector<double>{1});
        EXPECT_EQ(Values(vecGroups[1], "MeshID"), (std::vector<double>{2, 2}));
        // The second item asks for level 2; the third leaves the level at its default 0.
        EXPECT_EQ(Values(vecGroups[1], "MeshLOD"), (std::vector<double>{2, 0}));
        // Red is the lowest byte of 0x00336699: 0x99 / 255 = 0.6, then 0x66 / 255 = 0.4 for green
        // and 0x33 / 255 = 0.2 for blue.
        EXPECT_NEAR(Values(one, "VertexColorR").at(0), 0.6, 1e-6);
        EXPECT_NEAR(Values(one, "VertexColorG").at(0), 0.4, 1e-6);
        EXPECT_NEAR(Values(one, "VertexColorB").at(0), 0.2, 1e-6);
        // Bone 4 of the skin vertex is written as 3. The leaves without a usable skin vertex get
        // -1 and a black colour.
        EXPECT_EQ(Values(one, "BoneID"), std::vector<double>{3});
        EXPECT_EQ(Values(vecGroups[1], "BoneID"), (std::vector<double>{-1, -1}));
        EXPECT_EQ(Values(vecGroups[1], "VertexColorR"), (std::vector<double>{0, 0}));

        // The written axis and angle give R x AxisMatrix back.
        const float afAxis[3] = {float(Values(one, "RotAxisX").at(0)), float(Values(one, "RotAxisY").at(0)),
                                 float(Values(one, "RotAxisZ").at(0))};
        float afWritten[3][3];
        MakeRowVectorRotation(afAxis, float(Values(one, "RotAngle").at(0)), afWritten);
        float afRotation[3][3];
        float afExpected[3][3];
        const float afGiven[3] = {c.vecAxis.x, c.vecAxis.y, c.vecAxis.z};
        MakeRowVectorRotation(afGiven, c.fAngle, afRotation);
        float afUnscaled[3][3];
        // The axis matrix contains the export scale of 3. Dividing it out leaves the pure turn,
        // since the size of a leaf travels in the Scale list.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                afUnscaled[r][k] = kit.Geometry().AxisMatrix[r][k] / 3.0f;
        // Row vectors are multiplied from the left, so the leaf's own rotation comes first and the
        // turn into export axes second. Swapping the two gives another result once the axes are
        // flipped.
        MultiplyRowVectorMatrices(afRotation, afUnscaled, afExpected);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(afWritten[r][k], afExpected[r][k], 1e-5) << r << k;
        // Only the unflipped case can be compared number by number. An axis and angle describe the
        // same rotation as the reversed axis with the negative angle, so the flipped case relies
        // on the matrices above.
        if (!c.bFlipX)
        {
            EXPECT_NEAR(Values(one, "RotAngle").at(0), 90.0, 1e-4);
            EXPECT_NEAR(Values(one, "RotAxisZ").at(0), 1.0, 1e-5);
        }
    }
}

// A batch's spine: one entry per point, positions relative to the object in export space (swapped and scaled),
// radii as they are; without the option, or with an empty spine, no "Spine" element.
TEST_F(RawXmlExporterTest, ObjectSpinesRelativeToTheirObject)
{
    for (const bool bSpines : {true, false})
    {
        SCOPED_TRACE(bSpines);
        SExportSettings sSettings = Settings();
        sSettings.IncludeBranchSpines = bSpines;
        sSettings.TransformSwapYZ = true;
        sSettings.TransformScale = 2.0f;
        CTreeGeometryKit kit(sSettings);
        STreeGeometryBatch& lod = kit.AddBatch("LOD0");
        STreeGeometryBatch& branch = kit.AddBatch("Branch", &lod);
        // The object sits at (1, 2, 3), which is subtracted from every spine point: (1, 3, 5)
        // becomes (0, 1, 2) and (4, 2, 3) becomes (3, 0, 0).
        branch.AbsPosition[0] = 1.0f;
        branch.AbsPosition[1] = 2.0f;
        branch.AbsPosition[2] = 3.0f;
        kit.AddSpinePoint(branch, {1, 2, 3}, 0.5f);
        kit.AddSpinePoint(branch, {1, 3, 5}, 0.25f);
        kit.AddSpinePoint(branch, {4, 2, 3}, 0.125f);
        // This batch gets no spine points and so stands for the empty spine in the round where
        // spines are asked for.
        kit.AddBatch("Bare", &lod);
        kit.Finish();
        ASSERT_TRUE(Plain().Export(&kit.Geometry(), Path("spines.xml")));
        const pugi::xml_node objects = Parse(Path("spines.xml")).child("Objects");
        const pugi::xml_node spine = objects.find_child_by_attribute("Object", "Name", "Branch").child("Spine");
        EXPECT_FALSE(objects.find_child_by_attribute("Object", "Name", "Bare").child("Spine"));
        if (!bSpines)
        {
            EXPECT_FALSE(spine);
            // Without the option there are no lists to compare, so the round ends here.
            continue;
        }
        ASSERT_TRUE(spine);
        EXPECT_EQ(spine.attribute("Count").as_int(), 3);
        const float(&m)[3][3] = kit.Geometry().AxisMatrix;
        const std::vector<std::array<float, 3>> vecRelative = {{0, 0, 0}, {0, 1, 2}, {3, 0, 0}};
        const char* const aszAxes[3] = {"X", "Y", "Z"};
        for (int c = 0; c < 3; ++c)
        {
            const std::vector<double> vecValues = Values(spine, aszAxes[c]);
            ASSERT_EQ(vecValues.size(), 3u) << aszAxes[c];
            for (size_t i = 0; i < 3; ++i)
            {
                // The relative point is multiplied as a row vector, so output axis c uses column c
                // of the matrix.
                const std::array<float, 3>& p = vecRelative[i];
                EXPECT_NEAR(vecValues[i], p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c], 1e-5) << c << i;
            }
        }
        EXPECT_NEAR(std::fabs(Values(spine, "Y").at(1)), 4.0, 1e-5); // z 2 became y, times 2
        // The radii stay at 0.5, 0.25 and 0.125 although the scale is 2. The game document's
        // "Spines" section does scale them.
        EXPECT_EQ(Values(spine, "Radius"), (std::vector<double>{0.5, 0.25, 0.125}));
    }
}

// A leaf whose MeshID is 0 places no mesh, even when the library holds a record under that ID: it adds no entry
// to "Meshes" and its reference names mesh 0.
TEST_F(RawXmlExporterTest, ALeafWithoutAMeshAddsNoMeshEntry)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    CAssets& assets = sample.Model().GetAssets();
    std::string strZero = "Zero";
    assets.AddMesh(strZero, 0);
    std::string strFern = "Fern";
    assets.AddMesh(strFern, 7);
    // Both records have to exist; otherwise a failed lookup could explain why mesh 0 is not
    // listed.
    ASSERT_NE(assets.FindMesh(0), nullptr);
    ASSERT_NE(assets.FindMesh(7), nullptr);
    CTreeGeometryKit kit(Settings());
    kit.AttachModel(&sample.Model());
    kit.AddMaterial(1, "Leaf");
    STreeGeometryBatch& lod = kit.AddBatch("LOD0");
    kit.AddLeafReference(lod, 1, {0, 0, 0}).MeshID = 0;
    kit.AddLeafReference(lod, 1, {1, 0, 0}).MeshID = 7;
    kit.Finish();
    ASSERT_TRUE(Plain().Export(&kit.Geometry(), Path("meshless.xml")));
    const pugi::xml_node root = Parse(Path("meshless.xml"));
    const pugi::xml_node meshes = root.child("Meshes");
    EXPECT_EQ(meshes.attribute("Count").as_int(), 1);
    std::vector<std::string> vecNames;
    for (pugi::xml_node mesh : meshes.children("Mesh"))
        vecNames.push_back(mesh.attribute("Name").value());
    EXPECT_EQ(vecNames, std::vector<std::string>{"Fern"});
    const pugi::xml_node leaves =
        root.child("Objects").find_child_by_attribute("Object", "Name", "LOD0").child("LeafReferences");
    // The library's mesh 7 is entry 1 of the file. As the numbering starts at 1, the 0 of the
    // first leaf cannot be mistaken for an entry.
    EXPECT_EQ(Values(leaves, "MeshID"), (std::vector<double>{0, 1}));
}

// A mesh written for a material whose atlas placement exists has its coordinates moved into it (UDIM tile 1012:
// by (1, 1), after the leaf's offset); the same mesh under a material without one keeps its own.
TEST_F(RawXmlExporterTest, MeshCoordinatesFollowTheirMaterialsAtlasPlacement)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    CAssets& assets = sample.Model().GetAssets();
    std::string strMeshName = "Fern";
    assets.AddMesh(strMeshName, 7);
    CAssets::SMesh* pMesh = const_cast<CAssets::SMesh*>(assets.FindMesh(7));
    ASSERT_NE(pMesh, nullptr);
    // The three vertices keep texture coordinates of 0, so the values read back below are the
    // added shifts alone.
    pMesh->Embedded = true;
    pMesh->Lods[0].Vertices.resize(3);
    pMesh->Lods[0].Indices = {0, 1, 2};

    SExportSettings sSettings = Settings();
    sSettings.TextureUnwrapUVs = true;
    CTreeGeometryKit kit(sSettings);
    kit.AttachModel(&sample.Model());
    kit.AddMaterial(1, "Leaf");
    kit.AddMaterial(2, "Petal");
    STreeGeometryBatch& lod = kit.AddBatch("LOD0");
    STreeGeometryItem& placed = kit.AddLeafReference(lod, 1, {0, 0, 0});
    placed.MeshID = 7;
    // The expected U is this offset plus the tile's shift: 0 + 0.25 + 1 = 1.25. V has no offset
    // and ends at 1.
    placed.UvOffset[0] = 0.25f;
    kit.AddLeafReference(lod, 2, {1, 0, 0}).MeshID = 7;
    kit.Finish();
    SUnwrapPlacement sPlacement;
    // The placement fills its whole tile, so the coordinates are moved without being shrunk.
    sPlacement.Max[0] = sPlacement.Max[1] = 1.0f;
    // UDIM numbers count from 1001, with 1 for a step in U and 10 for a step in V: 1012 is 11
    // further, one step in each.
    sPlacement.Tile = 1012;
    SUnwrapItemEntry sEntry;
    // The placements are looked up by a key derived from the item. Asking the geometry for the
    // entry yields the key under which the exporter finds this one; the leaf on "Petal" gets no
    // placement.
    kit.Geometry().GetUnwrapEntry(sEntry, placed, false, false, 0);
    kit.Geometry().UnwrapPlacements[sEntry.Key] = sPlacement;
    ASSERT_TRUE(Plain().Export(&kit.Geometry(), Path("placed.xml")));
    const pugi::xml_node mesh = Parse(Path("placed.xml")).child("Meshes").child("Mesh");
    const pugi::xml_node vertices = mesh.child("LOD").child("Vertices");
    EXPECT_EQ(Values(vertices, "TexcoordU"), (std::vector<double>{1.25, 1.25, 1.25}));
    EXPECT_EQ(Values(vertices, "TexcoordV"), (std::vector<double>{1, 1, 1}));
    const pugi::xml_node unplaced = mesh.next_sibling("Mesh").child("LOD").child("Vertices");
    EXPECT_EQ(Values(unplaced, "TexcoordU"), (std::vector<double>{0, 0, 0}));
}

TEST_F(RawXmlExporterTest, BonesNumberedFromZeroWithTheirGenerators)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    CBranchNode* pTrunk = sample.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    CTreeGeometryKit kit(Settings());
    kit.AddBatch("LOD0");
    // Bones are numbered from 1 in the kit, with parent 0 for none. The file counts from 0, so
    // this bone becomes ID 0 with ParentID -1, and the next ID 1 with ParentID 0. The owner
    // supplies the name written as Generator.
    kit.AddBone(1, 0, {0, 0, 0}, {0, 0, 5}, 1, 0.25f, 2.0f).Owner = reinterpret_cast<CNode*>(pTrunk);
    // A bone without an owner gives an empty Generator.
    kit.AddBone(2, 1, {0, 0, 5}, {1, 0, 6}, 2, 0.125f).Owner = nullptr;
    kit.Finish();
    ASSERT_TRUE(Plain().Export(&kit.Geometry(), Path("bones.xml")));
    const pugi::xml_node bones = Parse(Path("bones.xml")).child("Bones");
    EXPECT_EQ(bones.attribute("Count").as_int(), 2);
    const pugi::xml_node first = bones.child("Bone");
    EXPECT_EQ(first.attribute("ID").as_int(), 0);
    EXPECT_EQ(first.attribute("ParentID").as_int(), -1);
    EXPECT_DOUBLE_EQ(first.attribute("Radius").as_double(), 0.25);
    EXPECT_DOUBLE_EQ(first.attribute("EndZ").as_double(), 5.0);
    EXPECT_DOUBLE_EQ(first.attribute("Mass").as_double(), 2.0);
    // The name is compared with the trunk's own; the next check makes sure the two are not merely
    // both empty.
    EXPECT_EQ(std::string(first.attribute("Generator").value()), sample.Trunk()->GetName());
    EXPECT_FALSE(std::string(first.attribute("Generator").value()).empty());
    const pugi::xml_node second = first.next_sibling("Bone");
    EXPECT_EQ(second.attribute("ID").as_int(), 1);
    EXPECT_EQ(second.attribute("ParentID").as_int(), 0);
    EXPECT_STREQ(second.attribute("Generator").value(), "");
}

// A game export of a kit with one vertex of the wind words, under the wind type.
pugi::xml_node ExportWindKit(RawXmlExporterTest& test, CTreeGeometryKit& kit, int32_t nType, uint8_t nGeometryType,
                             const std::array<float, 16>& afWords, pugi::xml_document& document,
                             const std::string& strPath)
{
    // The kit has no model attached, so the wind type for the vertex lists has to be set on the
    // geometry itself, before the export.
    kit.Geometry().WindBlocks[2].Type = nType;
    kit.AddMaterial(1, "Bark");
    STreeGeometryBatch& lod = kit.AddBatch("LOD0");
    kit.AddVertex(lod, {0, 0, 0});
    kit.SetVertexWind(lod, 0, afWords, nGeometryType, 1);
    // One vertex used three times is enough: the lists have a single entry each, which the callers
    // read with at(0).
    kit.AddFace(lod, 1, {0, 0, 0});
    kit.Finish();
    // The exporter is looked up here because the fixture's Game() is protected and this is a free
    // function.
    EXPECT_TRUE(CTreeGeometryExporter::FindGameExporter("a.xml")->Export(&kit.Geometry(), strPath));
    EXPECT_TRUE(document.load_file(strPath.c_str()));
    // The node is a handle into the caller's document, which has to stay loaded for as long as the
    // lists are read.
    return document.child("GrovanithRaw").child("Objects").child("Object").child("Vertices");
}

double PackForTest(double x, double y, double z)
{
    // Packs three components from -1 to 1 into one number: x in the whole part, y in sixteenths
    // and z in 256ths. For (0, 0, 0) that is 8 + 7/16 + 7/256 = 8.46484375. With 15 steps for y
    // and z their parts stay below the next digit even at 1, so they never carry over.
    return std::floor((0.5 * x + 0.5) * 16) + std::floor((0.5 * y + 0.5) * 15) / 16 +
           std::floor((0.5 * z + 0.5) * 15) / 256;
}

TEST_F(RawXmlExporterTest, VertexWindListsFollowTheModelsWindType)
{
    // The values differ enough to tell which word a list was taken from: 1234.9 is word 0, 9 is
    // word 9, and the groups of fractions are the components of directions.
    const std::array<float, 16> afWords = {1234.9f, -12.34f, 0.1f, 0.2f, 0.3f, -0.4f, 0.5f, 7.0f,
                                           8.0f,    9.0f,    0.6f, -0.6f, -0.3f, 0.25f, -0.5f, 0.75f};
    {
        // Type 6: named lists, positions in export space.
        CTreeGeometryKit kit(Settings());
        const pugi::xml_node vertices = ExportWindKit(*this, kit, eWindTypeGames, 4, afWords, m_document, Path("w6.xml"));
        // Written whole here; the packed form for the older types below reduces the same word to
        // 1.234.
        EXPECT_NEAR(Values(vertices, "WindBranch1PosX").at(0), 1234.9, 1e-3);
        EXPECT_NEAR(Values(vertices, "WindBranch2WeightX").size(), 0, 0);
        EXPECT_NEAR(Values(vertices, "WindBranch2Weight").at(0), 0.25, 1e-6);
        EXPECT_NEAR(Values(vertices, "WindRippleWeight").at(0), -0.5, 1e-6);
        // The direction is checked only by its length: the three written components have to form a
        // unit vector.
        double fLength = 0.0;
        for (const char* szAxis : {"X", "Y", "Z"})
            fLength += std::pow(Values(vertices, (std::string("WindBranch1Dir") + szAxis).c_str()).at(0), 2.0);
        EXPECT_NEAR(fLength, 1.0, 1e-5);
        // The anchor belongs to the packed lists of the older types. Bone and lightmap lists of a
        // game document do not depend on the wind type.
        EXPECT_FALSE(vertices.child("WindAnchorX"));
        EXPECT_TRUE(vertices.child("BoneID"));
        EXPECT_TRUE(vertices.child("LightmapU"));
    }
    {
        // Type 7: no wind lists.
        CTreeGeometryKit kit(Settings());
        const pugi::xml_node vertices = ExportWindKit(*this, kit, eWindTypeVfx, 4, afWords, m_document, Path("w7.xml"));
        EXPECT_FALSE(vertices.child("WindAnchorX"));
        EXPECT_FALSE(vertices.child("WindBranch1PosX"));
    }
    // The packed lists, by geometry type: leaves, fronds, anything else.
    const double s = double(afWords[1]);
    // Unpacks a direction from the single word -12.34, whose digits at three scales hold the
    // components. fmod keeps the minus sign, so x is 2 * (-0.1234 - 0.5) = -1.2468 and y is 2 *
    // (-0.34 - 0.5) = -1.68.
    double x = 2 * (std::fmod(s * 0.01, 1.0) - 0.5);
    double y = 2 * (std::fmod(s, 1.0) - 0.5);
    double z = 2 * (std::fmod(s * 100, 1.0) - 0.5);
    // The unpacked components can lie outside -1 to 1, as they do here, and packing needs them
    // within it, so the vector is brought to length 1 first.
    const double fLength = std::sqrt(x * x + y * y + z * z);
    const double fBranchY = PackForTest(x / fLength, y / fLength, z / fLength);
    struct SCase
    {
            uint8_t nGeometryType;
            std::array<double, 3> afNonBranch;
    };
    // Leaves take word 9 as it is and pack words 10 to 12 and 13 to 15. Fronds pack words 4 to 6
    // and take words 7 and 8 as they are. Any other geometry type writes zeros.
    for (const SCase& c : {SCase{4, {9.0, PackForTest(0.6f, -0.6f, -0.3f), PackForTest(0.25f, -0.5f, 0.75f)}},
                           SCase{3, {PackForTest(0.3f, -0.4f, 0.5f), 7.0, 8.0}}, SCase{0, {0.0, 0.0, 0.0}}})
    {
        SCOPED_TRACE(int(c.nGeometryType));
        CTreeGeometryKit kit(Settings());
        const pugi::xml_node vertices =
            ExportWindKit(*this, kit, eWindTypeLegacyBest, c.nGeometryType, afWords, m_document, Path("w1.xml"));
        // The fraction of 1234.9 is dropped and the rest divided by 1000.
        EXPECT_NEAR(Values(vertices, "WindBranchX").at(0), 1.234, 1e-6);
        EXPECT_NEAR(Values(vertices, "WindBranchY").at(0), fBranchY, 1e-5);
        EXPECT_NEAR(Values(vertices, "WindNonBranchX").at(0), c.afNonBranch[0], 1e-5);
        EXPECT_NEAR(Values(vertices, "WindNonBranchY").at(0), c.afNonBranch[1], 1e-5);
        EXPECT_NEAR(Values(vertices, "WindNonBranchZ").at(0), c.afNonBranch[2], 1e-5);
        EXPECT_EQ(Values(vertices, "WindLeaf2"), std::vector<double>{1});
        EXPECT_TRUE(vertices.child("WindAnchorZ"));
    }
}

TEST_F(RawXmlExporterTest, WindSectionByType)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    SWindConfig& sWind = sample.Model().m_sWindConfig;
    // Each call overwrites wind.xml and returns its text. Callers that need the nodes parse the
    // file again, which ends the use of the nodes from the call before.
    const auto exportWind = [&](int32_t nType, float fScale) {
        sWind.Type = nType;
        SExportSettings sSettings = Settings();
        sSettings.TransformScale = fScale;
        CTreeGeometryKit kit(sSettings);
        kit.AttachModel(&sample.Model());
        kit.AddBatch("LOD0");
        kit.Finish();
        EXPECT_TRUE(Game().Export(&kit.Geometry(), Path("wind.xml")));
        return ReadText(Path("wind.xml"));
    };
    // The configuration is initialised for its type first and single values are changed after it,
    // so that they are not lost to the defaults.
    InitWindConfig(sWind, eWindTypeGames);
    sWind.Games.Shimmer = 4.0f;
    sWind.Games.RippleIndependence = 4.0f;
    sWind.Games.Shared.Turbulence[0] = 3.0f;
    sWind.Games.Shared.Bend[0] = 3.0f;
    sWind.Games.RippleEnabled = true;
    sWind.Games.ShimmerEnabled = true;
    exportWind(eWindTypeGames, 2.0f);
    pugi::xml_node wind = Parse(Path("wind.xml")).child("Wind");
    EXPECT_STREQ(wind.attribute("Version").value(), "9");
    EXPECT_TRUE(wind.child("Common").attribute("GustFrequency"));
    const pugi::xml_node ripple = wind.child("Ripple");
    // The scale of 2 acts differently on each value: Shimmer is divided by it (4 to 2),
    // Independence multiplied (4 to 8). Further down, Turbulence keeps its 3 while Bend doubles to
    // 6.
    EXPECT_DOUBLE_EQ(ripple.attribute("Shimmer").as_double(), 2.0);
    EXPECT_DOUBLE_EQ(ripple.attribute("Independence").as_double(), 8.0);
    // The default of -1 separates a flag that was not written from one written as 0.
    EXPECT_EQ(ripple.attribute("Enabled").as_int(-1), 1);
    EXPECT_EQ(ripple.attribute("ShimmerEnabled").as_int(-1), 1);
    const pugi::xml_node shared = wind.child("Shared");
    std::vector<double> vecTurbulence;
    std::vector<double> vecBend;
    for (pugi::xml_node curve : shared.children("Curve"))
    {
        std::istringstream stream(curve.text().get());
        std::vector<double> vec;
        for (double f = 0; stream >> f;)
            vec.push_back(f);
        // Each curve has to hold 20 numbers, whatever its name.
        EXPECT_EQ(vec.size(), 20u) << curve.attribute("Name").value();
        if (std::string(curve.attribute("Name").value()) == "Turbulence")
            vecTurbulence = vec;
        if (std::string(curve.attribute("Name").value()) == "Bend")
            vecBend = vec;
    }
    ASSERT_FALSE(vecTurbulence.empty());
    EXPECT_DOUBLE_EQ(vecTurbulence[0], 3.0);
    EXPECT_DOUBLE_EQ(vecBend.at(0), 6.0);
    EXPECT_TRUE(wind.child("Branch1").attribute("StretchLimit"));

    InitWindConfig(sWind, eWindTypeLegacyPalm);
    sWind.Legacy.Options[SWindLegacyParams::VFX] = true;
    sWind.Legacy.FrondStyleBranchAnchor[0] = 1.5f;
    exportWind(eWindTypeLegacyPalm, 2.0f);
    wind = Parse(Path("wind.xml")).child("Wind");
    EXPECT_STREQ(wind.attribute("Version").value(), "7");
    EXPECT_DOUBLE_EQ(wind.attribute("FrondStyleBranchAnchorX").as_double(), 3.0); // a length: times the scale
    const pugi::xml_node options = wind.child("Options");
    EXPECT_STREQ(options.attribute("Preset").value(), "Palm");
    std::vector<std::string> vecFlags;
    for (pugi::xml_attribute attribute : options.attributes())
        vecFlags.push_back(attribute.name());
    // The preset comes first and 29 flags follow, which is why the first flag is at index 1 and
    // the last at 29. The order counts as well as the names.
    ASSERT_EQ(vecFlags.size(), 30u);
    EXPECT_EQ(vecFlags[1], "GLOBAL_WIND");
    EXPECT_EQ(vecFlags[29], "VFX");
    EXPECT_EQ(options.attribute("VFX").as_int(), 1);
    EXPECT_EQ(options.attribute("ROLLING").as_int(), 0);
    // Each number is followed by a blank, so ten blanks mean ten values per curve.
    for (pugi::xml_node curve : wind.children("Curve"))
        EXPECT_EQ(std::count(curve.text().get(), curve.text().get() + std::strlen(curve.text().get()), ' '), 10)
            << curve.attribute("Name").value();
    EXPECT_EQ(std::distance(wind.children("Branch").begin(), wind.children("Branch").end()), 2);
    EXPECT_EQ(std::distance(wind.children("Leaf").begin(), wind.children("Leaf").end()), 2);

    InitWindConfig(sWind, eWindTypeLumberyard);
    exportWind(eWindTypeLumberyard, 1.0f);
    wind = Parse(Path("wind.xml")).child("Wind");
    EXPECT_TRUE(wind.attribute("Version").empty());
    EXPECT_DOUBLE_EQ(wind.attribute("Bend").as_double(), 5.0);
    // Exactly five attributes, so nothing of the other types' settings slips in.
    EXPECT_EQ(std::distance(wind.attributes().begin(), wind.attributes().end()), 5);

    for (const int32_t nType : {int32_t(eWindTypeVfx), int32_t(eWindTypeNone)})
    {
        InitWindConfig(sWind, nType);
        // These types still write the element, only empty, so a reader finds "Wind" in the
        // document whatever the type. The text is searched because parsing would hide the
        // self-closing form.
        EXPECT_NE(exportWind(nType, 1.0f).find("\t<Wind />\n"), std::string::npos) << nType;
    }
}

TEST_F(RawXmlExporterTest, GameDocumentLevelsMaterialsCollisionsAndSpines)
{
    // The items further down point at these two vectors, so they are declared outside the loop and
    // outlive every export. The second point keeps radius 0 and the first keeps its position at
    // the origin.
    std::vector<SFrameVertex> vecSpine(2);
    vecSpine[1].m_vecPosition = OxaVec3(0, 0, 4);
    vecSpine[0].m_fRadius = 0.5f;
    std::vector<SFrameVertex> vecEmpty;
    // This document has never been given a file, so its path is empty. That makes the difference
    // between an empty Source and none visible.
    CTreeDocument treeDocument;
    for (const int32_t nGroupingLod : {0, 3})
    {
        SCOPED_TRACE(nGroupingLod);
        SExportSettings sSettings = Settings();
        sSettings.GroupingLod = nGroupingLod;
        sSettings.TransformScale = 2.0f;
        CTreeGeometryKit kit(sSettings);
        // ID 0 is an ordinary material here and has to be written like any other.
        kit.AddMaterial(0, "Bark");
        kit.AddMaterial(4, "Leaf");
        // Slot 1 is unused. The maps written are 0 and 2: a slot keeps its number when one before
        // it is left out.
        kit.Packer().m_mapSlots["Bark"] = {SPackedTexture{true, "tree_Bark_0.png", {}},
                                           SPackedTexture{false, "", {}},
                                           SPackedTexture{true, "", {0.25f, 0.5f, 0.75f, 1.0f}}};
        // This is the material's source image, listed under "SourceAssets", in contrast to the
        // packed files in the slots above.
        kit.SetMapImage(0, eChannelNormal, "bark_n.png");
        for (const char* szLevel : {"LOD0", "LOD1"})
        {
            STreeGeometryBatch& level = kit.AddBatch(szLevel);
            kit.AddVertex(level, {0, 0, 0});
            kit.AddFace(level, 0, {0, 0, 0});
        }
        // The box measures 2 by 2 by 1, so its diagonal is sqrt(4 + 4 + 1) = 3. Scaled by 2 it is
        // 6, and the distances are 2 * 6 = 12 and 8 * 6 = 48.
        kit.Geometry().Bounds[1] = OxaBox({1, 1, 1}, {3, 3, 2});
        // The two ends are only 0.001 apart, which counts as one point and makes a sphere; the
        // next object, with ends 1 apart, becomes a capsule. The "<" in the user data has to be
        // escaped on writing.
        kit.AddCollision({1, 2, 3}, {1, 2, 3.001f}, 0.5f, "a<b");
        kit.AddCollision({0, 0, 0}, {0, 0, 1}, 0.25f, "");
        STreeGeometryItem branch;
        branch.Kind = eTreeGeometryBranches;
        branch.SpinePoints = &vecSpine;
        // The items are copies of the first with one property changed each: an empty spine,
        // another kind, another level. Only the first two qualify for the "Spines" section.
        STreeGeometryItem emptyBranch = branch;
        emptyBranch.SpinePoints = &vecEmpty;
        STreeGeometryItem leaf = branch;
        leaf.Kind = eTreeGeometryLeaves;
        STreeGeometryItem far = branch;
        far.Lod = 1;
        for (const STreeGeometryItem* pItem : {&branch, &emptyBranch, &leaf, &far})
            kit.Geometry().Items.push_back(std::make_unique<STreeGeometryItem>(*pItem));
        kit.Finish();
        m_sysApp.m_pDocument = &treeDocument;
        ASSERT_TRUE(Game().Export(&kit.Geometry(), Path("game.xml")));
        const pugi::xml_node root = Parse(Path("game.xml"));
        // The default "absent" would come back if the attribute were not there, so an empty result
        // proves that it was written.
        EXPECT_STREQ(root.attribute("Source").as_string("absent"), ""); // the active window's, even empty
        std::vector<std::string> vecSections;
        for (pugi::xml_node child : root.children())
            vecSections.push_back(child.name());
        // The sections are compared in their order within the document, too.
        EXPECT_EQ(vecSections, (std::vector<std::string>{"Materials", "Wind", "Objects", "CollisionObjects", "Bones",
                                                         "Spines"}));
        std::vector<std::string> vecMaterials;
        for (pugi::xml_node material : root.child("Materials").children("Material"))
            vecMaterials.push_back(material.attribute("Name").value());
        const pugi::xml_node objects = root.child("Objects");
        std::vector<std::string> vecLevels;
        for (pugi::xml_node object : objects.children("Object"))
        {
            vecLevels.push_back(object.attribute("Name").value());
            // The game document has no root object above its levels; each level stands at the top.
            EXPECT_TRUE(object.attribute("ParentID").empty());
        }
        if (nGroupingLod == 0)
        {
            EXPECT_EQ(vecMaterials, (std::vector<std::string>{"Bark", "Leaf"}));
            EXPECT_EQ(vecLevels, std::vector<std::string>{"LOD0"});
            const pugi::xml_node bark = root.child("Materials").child("Material");
            EXPECT_EQ(bark.attribute("ID").as_int(), 0);
            std::vector<int> vecIndices;
            for (pugi::xml_node map : bark.children("Map"))
                vecIndices.push_back(map.attribute("Index").as_int());
            EXPECT_EQ(vecIndices, (std::vector<int>{0, 2}));
            EXPECT_STREQ(bark.child("Map").attribute("File").value(), "tree_Bark_0.png");
            EXPECT_DOUBLE_EQ(bark.find_child_by_attribute("Map", "Index", "2").attribute("ColorG").as_double(), 0.5);
            EXPECT_STREQ(bark.child("SourceAssets").child("Map").attribute("Name").value(), "Normal");
            EXPECT_STREQ(bark.child("SourceAssets").child("Map").attribute("Source").value(), "bark_n.png");
        }
        else
        {
            // With the billboard level alone, the tree's own materials are dropped and the one
            // left is named after the output file "game.xml".
            EXPECT_EQ(vecMaterials, std::vector<std::string>{"game_Billboard_Mat"});
            ASSERT_EQ(vecLevels.size(), 1u);
            EXPECT_NE(vecLevels[0].find("_Billboard_LOD"), std::string::npos);
        }
        // Twice and eight times the box's diagonal (3, times the export scale 2).
        EXPECT_DOUBLE_EQ(objects.attribute("LodNear").as_double(), 12.0);
        EXPECT_DOUBLE_EQ(objects.attribute("LodFar").as_double(), 48.0);

        const pugi::xml_node collisions = root.child("CollisionObjects");
        EXPECT_EQ(collisions.attribute("Count").as_int(), 2);
        EXPECT_STREQ(collisions.child("CollisionObject").attribute("Type").value(), "Sphere");
        EXPECT_STREQ(collisions.child("CollisionObject").attribute("UserData").value(), "a<b");
        EXPECT_STREQ(collisions.child("CollisionObject").next_sibling().attribute("Type").value(), "Capsule");

        // Spines only of level-0 branch items; radii times the export scale; an empty list writes Count 0.
        const pugi::xml_node spines = root.child("Spines");
        std::vector<pugi::xml_node> vecSpines;
        for (pugi::xml_node spine : spines.children("Spine"))
            vecSpines.push_back(spine);
        ASSERT_EQ(vecSpines.size(), 2u);
        // The radii 0.5 and 0 are doubled by the export scale.
        EXPECT_EQ(Values(vecSpines[0], "Radius"), (std::vector<double>{1.0, 0.0}));
        // The length of 4 along z becomes 8. Adding both absolute values makes the check hold
        // whichever of the two axes it ends up on.
        EXPECT_NEAR(std::fabs(Values(vecSpines[0], "Z").at(1)) + std::fabs(Values(vecSpines[0], "Y").at(1)), 8.0,
                    1e-5);
        EXPECT_EQ(vecSpines[1].attribute("Count").as_int(), 0);
        // A spine without points still writes its lists, so a reader can rely on their presence.
        EXPECT_TRUE(vecSpines[1].child("X") && vecSpines[1].child("Radius"));
    }
    // treeDocument ends with this function while the fixture's app lives on, so the pointer is
    // cleared.
    m_sysApp.m_pDocument = nullptr;

    // Without an active tree window no Source, without a model an empty wind; the levels report progress, their
    // objects not one by one.
    CRawXmlSysApp sysApp;
    // The second app replaces the fixture's for the rest of the test. It starts with an empty
    // progress record and no active document.
    CSysAppScope scope(sysApp);
    CTreeGeometryKit bare(Settings());
    for (const char* szLevel : {"LOD0", "LOD1", "LOD2"})
    {
        STreeGeometryBatch& level = bare.AddBatch(szLevel);
        // These children add six objects to the document but no progress reports.
        bare.AddBatch("Branches", &level);
        bare.AddBatch("Leaves", &level);
    }
    bare.Finish();
    ASSERT_TRUE(Game().Export(&bare.Geometry(), Path("bare.xml")));
    const pugi::xml_node root = Parse(Path("bare.xml"));
    EXPECT_TRUE(root.attribute("Source").empty());
    EXPECT_TRUE(root.child("Wind").attributes().empty() && root.child("Wind").children().empty());
    std::vector<float> vecGeometry;
    for (const auto& [strText, fFraction] : sysApp.GetExportProgress())
        if (strText == "Exporting geometry")
            vecGeometry.push_back(fFraction);
    // The opening 0, then 0/3, 1/3 and 2/3 as each level starts, and the closing 1.
    EXPECT_EQ(vecGeometry, (std::vector<float>{0.0f, 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
}

// A game material tells whether the vertices carry opacity: every "Include:Vertex blends" choice but "exclude".
TEST_F(RawXmlExporterTest, GameMaterialsTellWhetherVerticesCarryOpacity)
{
    struct SCase
    {
            int32_t nVertexBlends;
            int nVertexOpacity;
    };
    for (const SCase& c : {SCase{0, 0}, SCase{1, 1}, SCase{2, 1}})
    {
        SCOPED_TRACE(c.nVertexBlends);
        SExportSettings sSettings = Settings();
        sSettings.IncludeVertexBlends = c.nVertexBlends;
        CTreeGeometryKit kit(sSettings);
        kit.AddMaterial(1, "Bark");
        kit.AddMaterial(2, "Leaf");
        kit.AddBatch("LOD0");
        kit.Finish();
        ASSERT_TRUE(Game().Export(&kit.Geometry(), Path("opacity.xml")));
        std::vector<int> vecOpacity;
        // The range holds handles into m_document and not into the temporary nodes, so looping
        // straight over the result of Parse works as long as nothing is parsed inside the loop.
        for (pugi::xml_node material : Parse(Path("opacity.xml")).child("Materials").children("Material"))
            vecOpacity.push_back(material.attribute("VertexOpacity").as_int(-1));
        // Both materials must carry the same answer. The default of -1 keeps an attribute that was
        // not written from passing as 0.
        EXPECT_EQ(vecOpacity, std::vector<int>(2, c.nVertexOpacity));
    }
}

// The plain document reports each object as it starts (n / BatchCount); the game document reports the material
// count from 0 and ends its packing at 1.
TEST_F(RawXmlExporterTest, ProgressCountsObjectsAndMaterials)
{
    {
        // An app of its own for each part keeps the reports of the two exports apart.
        CRawXmlSysApp sysApp;
        CSysAppScope scope(sysApp);
        CTreeGeometryKit kit(Settings());
        BuildSmallTree(kit);
        // The implicit root counts as a batch, next to LOD0, Branches and Leaves. The fractions
        // below depend on this 4.
        ASSERT_EQ(kit.Geometry().BatchCount, 4);
        ASSERT_TRUE(Plain().Export(&kit.Geometry(), Path("progress.xml")));
        std::vector<float> vecGeometry;
        for (const auto& [strText, fFraction] : sysApp.GetExportProgress())
            if (strText == "Exporting geometry")
                vecGeometry.push_back(fFraction);
        // The opening 0 is followed by 0/4, 1/4, 2/4 and 3/4. The plain document sends no closing
        // 1.
        EXPECT_EQ(vecGeometry, (std::vector<float>{0.0f, 0.0f, 0.25f, 0.5f, 0.75f}));
    }
    CRawXmlSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTreeGeometryKit kit(Settings());
    kit.AddMaterial(1, "Bark");
    kit.AddMaterial(2, "Leaf");
    kit.AddBatch("LOD0");
    kit.Finish();
    ASSERT_TRUE(Game().Export(&kit.Geometry(), Path("progress.xml")));
    std::vector<float> vecPacking;
    for (const auto& [strText, fFraction] : sysApp.GetExportProgress())
        if (strText == "Packing textures")
            vecPacking.push_back(fFraction);
    // The opening 0, then 0/2 and 1/2 as each material starts, and the closing 1.
    EXPECT_EQ(vecPacking, (std::vector<float>{0.0f, 0.0f, 0.5f, 1.0f}));
}

// The game document describes the leaf meshes only when leaf references are asked for.
TEST_F(RawXmlExporterTest, GameDocumentDescribesLeafMeshesWhenAsked)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    std::string strFern = "Fern";
    // The record exists in both rounds, so only the setting decides whether it is described.
    sample.Model().GetAssets().AddMesh(strFern, 7);
    for (const bool bLeaves : {true, false})
    {
        SCOPED_TRACE(bLeaves);
        SExportSettings sSettings = Settings();
        sSettings.IncludeLeafReferences = bLeaves;
        CTreeGeometryKit kit(sSettings);
        kit.AttachModel(&sample.Model());
        kit.AddMaterial(1, "Leaf");
        kit.AddLeafReference(kit.AddBatch("LOD0"), 1, {0, 0, 0}).MeshID = 7;
        kit.Finish();
        ASSERT_TRUE(Game().Export(&kit.Geometry(), Path("leafmeshes.xml")));
        const pugi::xml_node meshes = Parse(Path("leafmeshes.xml")).child("Meshes");
        // The whole section is left out, not merely written with a count of 0.
        EXPECT_EQ(bool(meshes), bLeaves);
        if (bLeaves)
        {
            EXPECT_STREQ(meshes.child("Mesh").attribute("Name").value(), "Fern");
        }
    }
}

TEST_F(RawXmlExporterTest, AGameExportWithoutItsBillboardWritesNothing)
{
    SExportSettings sSettings = Settings();
    // This choice asks for the modelled levels and the billboard. LOD0 alone could be written, but
    // the document is given up when the billboard cannot be made.
    sSettings.GroupingLod = 2;
    CTreeGeometryKit kit(sSettings);
    kit.Packer().m_bRendersBillboards = false;
    kit.AddBatch("LOD0");
    kit.Finish();
    EXPECT_FALSE(Game().Export(&kit.Geometry(), Path("nobillboard.xml")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("nobillboard.xml"))));
}

// A cancel anywhere answers false and leaves an older file as it was, for both documents.
TEST_F(RawXmlExporterTest, CancelLeavesNoDocument)
{
    for (const bool bGame : {false, true})
        for (const int nPoll : {1, 2, 3, 5, 8})
        {
            SCOPED_TRACE(testing::Message() << bGame << " poll " << nPoll);
            // A new app for each round lets the polls count from 1 again.
            CRawXmlSysApp sysApp;
            CSysAppScope scope(sysApp);
            CTreeGeometryKit kit(Settings());
            BuildSmallTree(kit);
            const std::string strPath = Path("cancel.xml");
            QFile file(QString::fromStdString(strPath));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The older content shows that the target is replaced only once an export has
            // succeeded; a file truncated at the start would read back empty.
            file.write("older");
            file.close();
            sysApp.CancelExportFromPoll(nPoll);
            CTreeGeometryExporter& exporter = bGame ? Game() : Plain();
            EXPECT_FALSE(exporter.Export(&kit.Geometry(), strPath));
            EXPECT_EQ(ReadText(strPath), "older");
            // A cancel is the user's choice and is not reported as an error.
            EXPECT_EQ(sysApp.GetPrintedText().find("<error>"), std::string::npos) << sysApp.GetPrintedText();
            // A cancel seen before the objects (the plain document's first two polls) goes no further.
            if (!bGame && nPoll <= 2)
            {
                // Polls 1 and 2 of the plain document come before the first object, so not even
                // the opening geometry report may appear.
                for (const auto& [strText, fFraction] : sysApp.GetExportProgress())
                {
                    EXPECT_NE(strText, "Exporting geometry") << fFraction;
                }
            }
        }
}

// Many objects, formatted side by side on several threads, make the same document as on one: the same text, the
// same progress and the same polls, the objects in batch order; a cancel among them stops at its poll.
TEST_F(RawXmlExporterTest, ManyObjectsMakeTheSameDocumentOnOneAndFourThreads)
{
    // Builds the same tree on each call, so exports can be compared byte for byte. The parts vary
    // in depth, size and material, which makes the pieces formatted by the threads unequal.
    const auto build = [](CTreeGeometryKit& kit) {
        kit.AddMaterial(1, "Bark");
        kit.AddMaterial(3, "Moss");
        STreeGeometryBatch& lod = kit.AddBatch("LOD0");
        for (int b = 0; b < 400; ++b)
        {
            // Every fourth part hangs below the one before it: for b = 3 the last child of LOD0 is
            // Part2. This mixes nested objects with siblings.
            STreeGeometryBatch& batch =
                kit.AddBatch("Part" + std::to_string(b), b % 4 == 3 ? lod.Children.back().get() : &lod);
            batch.ID = 10 + b;
            // Every ninth part stays empty, so objects without points lie among the filled ones.
            if (b % 9 == 8)
                continue;
            const int nVertices = 3 + b % 5;
            for (int i = 0; i < nVertices; ++i)
                kit.AddVertex(batch, {float(b), 0.5f * float(i), float(i % 2)});
            // A fan around point 0: n vertices give n - 2 triangles. Odd i use material 1 and even
            // i material 3, so parts with only three vertices have one material and larger ones
            // two.
            for (int i = 1; i + 1 < nVertices; ++i)
                kit.AddFace(batch, i % 2 == 0 ? 3 : 1, {0, i, i + 1});
            kit.AddSpinePoint(batch, {float(b), 0, 0});
            kit.AddSpinePoint(batch, {float(b), 1, 0});
        }
        kit.Finish();
    };
    std::vector<std::string> vecTexts;
    std::vector<std::vector<std::pair<std::string, float>>> vecProgress;
    std::vector<int> vecPolls;
    for (const int nThreads : {1, 4})
    {
        // Holds for one round and is set anew in the next.
        CScopedThreadCount threads(nThreads);
        CTreeGeometryKit kit(Settings());
        build(kit);
        // The progress and the poll count are read after the export, so what earlier exports
        // recorded has to go first.
        m_sysApp.Clear();
        ASSERT_TRUE(Plain().Export(&kit.Geometry(), Path("many.xml")));
        vecTexts.push_back(ReadText(Path("many.xml")));
        vecProgress.push_back(m_sysApp.GetExportProgress());
        vecPolls.push_back(m_sysApp.GetExportCancelPolls());
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole documents; the sizes
    // are shown instead.
    EXPECT_TRUE(vecTexts[0] == vecTexts[1]) << vecTexts[0].size() << " and " << vecTexts[1].size() << " bytes";
    EXPECT_EQ(vecProgress[0], vecProgress[1]);
    EXPECT_EQ(vecPolls[0], vecPolls[1]);

    // Parents first: every object's parent came before it.
    std::set<int> setSeen;
    size_t nObjects = 0;
    size_t nOrphans = 0;
    for (const pugi::xml_node& object : Parse(Path("many.xml")).child("Objects").children("Object"))
    {
        ++nObjects;
        // The root has no ParentID and is not counted as an orphan. For the others the parent's ID
        // must already be in the set, since a reader may resolve parents while it reads.
        if (object.attribute("ParentID") && setSeen.count(object.attribute("ParentID").as_int()) == 0)
            ++nOrphans;
        setSeen.insert(object.attribute("ID").as_int());
    }
    // The root, LOD0 and the 400 parts.
    EXPECT_EQ(nObjects, size_t(2 + 400));
    EXPECT_EQ(nOrphans, 0u);

    CScopedThreadCount threads(4);
    // With no memory for the pieces the objects are written in place: the same document, polls and reports.
    {
        // Over a million failures are far more than the 402 objects can use up, so no piece
        // succeeds during this export.
        OxaXMLFileWriter::SetPieceFailuresForTests(1 << 20);
        CTreeGeometryKit kit(Settings());
        build(kit);
        m_sysApp.Clear();
        const bool bWritten = Plain().Export(&kit.Geometry(), Path("unpieced.xml"));
        // The setting is static and would reach into other tests. It is reset before the
        // assertion, because a failing ASSERT leaves the function at once.
        OxaXMLFileWriter::SetPieceFailuresForTests(0);
        ASSERT_TRUE(bWritten);
        EXPECT_TRUE(ReadText(Path("unpieced.xml")) == vecTexts[0]);
        EXPECT_EQ(m_sysApp.GetExportProgress(), vecProgress[0]);
        EXPECT_EQ(m_sysApp.GetExportCancelPolls(), vecPolls[0]);
    }
    // The middle of the polls counted for a full export falls among the objects, where several
    // threads are at work.
    const int nPoll = vecPolls[0] / 2;
    for (const int nPieceFailures : {0, 1 << 20})
    {
        SCOPED_TRACE(nPieceFailures);
        OxaXMLFileWriter::SetPieceFailuresForTests(nPieceFailures);
        CTreeGeometryKit kit(Settings());
        build(kit);
        m_sysApp.Clear();
        m_sysApp.CancelExportFromPoll(nPoll);
        const bool bWritten = Plain().Export(&kit.Geometry(), Path("cancelled.xml"));
        OxaXMLFileWriter::SetPieceFailuresForTests(0);
        EXPECT_FALSE(bWritten);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("cancelled.xml"))));
        // The count stops at the poll that answered with the cancel: nothing asks again
        // afterwards, with pieces or without.
        EXPECT_EQ(m_sysApp.GetExportCancelPolls(), nPoll);
    }
}

// The plain document of a computed tree read back as a mesh: the geometry's counts and its positions.
TEST_F(RawXmlExporterTest, ComputedTreeReadsBackAsAMesh)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Small());
    // The tree has to be computed to the end before it is exported, as the counts below are taken
    // from the finished file.
    sample.ComputeSynchronously();
    const std::string strPath = Path("sample.xml");
    ASSERT_TRUE(sample.Export(strPath));
    const pugi::xml_node root = Parse(strPath);
    size_t nVertices = 0;
    size_t nTriangles = 0;
    size_t nQuads = 0;
    double fTop = -1e30;
    for (pugi::xml_node object : root.child("Objects").children("Object"))
    {
        const double fAbsZ = object.attribute("AbsZ").as_double();
        (void)fAbsZ;
        nVertices += size_t(object.child("Vertices").attribute("Count").as_int());
        // An object can have one "Triangles" and one "Quads" element per material, so the counts
        // are summed over the siblings.
        for (pugi::xml_node triangles : object.children("Triangles"))
            nTriangles += size_t(triangles.attribute("Count").as_int());
        for (pugi::xml_node quads : object.children("Quads"))
            nQuads += size_t(quads.attribute("Count").as_int());
        // Points are relative to their object, so the object's AbsY is added to get the height in
        // the whole tree. The reader has to do the same to reach the same top.
        for (double f : Values(object.child("Points"), "Y"))
            fTop = std::max(fTop, f + object.attribute("AbsY").as_double());
    }
    EXPECT_GT(nVertices, 0u);
    SMeshLod lod;
    // The reader takes its path from the record it fills.
    lod.Filename = strPath;
    ReadXmlMesh(lod);
    EXPECT_EQ(lod.Vertices.size(), nVertices);
    // The index lists are flat: three entries per triangle and four per quad.
    EXPECT_EQ(lod.Indices.size() / 3, nTriangles);
    EXPECT_EQ(lod.QuadIndices.size() / 4, nQuads);
    float fReadTop = -1e30f;
    for (const SMeshVertex& vertex : lod.Vertices)
        fReadTop = std::max(fReadTop, vertex.Position.y);
    // The tolerance grows with the height but stays at 0.001 for tops below 1, since the positions
    // went through decimal text and single precision.
    EXPECT_NEAR(fReadTop, fTop, 1e-3 * std::max(1.0, std::fabs(fTop)));
}
} // namespace
