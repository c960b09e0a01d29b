// The export geometry's preparation: the export transform, the material table and its export names, the batch
// tree with its vertices, points and faces, the batch pre-processing and the material side file.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestSkin.h"
#include "assets/Assets.h"
#include "geoexport/ExportSizeGuard.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaXMLFileWriter.h"

#include <QDir>
#include <QFile>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <omp.h>
#include <string>
#include <vector>

namespace
{
// The base fixture supplies m_sysApp, whose recorded prints let a test read the warnings that
// building a geometry gave. The library starts without the materials a test needs, so each test
// adds its own by ID and then refers to them through the items' MaterialID.
class TreeGeometryPreparationTest : public CRecordingSysAppTest
{
    protected:
        // Adds a library material and answers it.
        CAssets::SMaterial& AddMaterial(const std::string& strName, int nId)
        {
            std::string strUsed = strName;
            const int nIndex = m_model.GetAssets().AddMaterial(strUsed, nId);
            CAssets::SMaterial& sMaterial = m_model.GetAssets().m_asMaterials[size_t(nIndex)];
            sMaterial.Name = strName; // names made unique by the library stay as the test wants them
            // The reference points into the library's own array. Finish setting up one material
            // before adding the next, as the tests here do, so that no reference has to outlive a
            // change of that array.
            return sMaterial;
        }

        // The geometries take this model's address. As a fixture member it outlives the locals of
        // a test body, so a geometry built there can look up library materials until it is
        // destroyed.
        CTreeModel m_model;
};

// Applies the export transform to a point, as the exporters do (row vector times the matrix).
OxaVec3 TransformByAxisMatrix(const CTreeGeometry& geometry, const OxaVec3& p)
{
    // The first index is the input axis and the second the output axis, with no translation part.
    // A swap of Y and Z that sends (1, 2, 3) to (1, 3, 2) therefore needs its ones at m[1][2] and
    // m[2][1].
    const auto& m = geometry.AxisMatrix;
    return OxaVec3(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
                   p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]);
}

// Flattens a face into one comparable list, the four point indices first and the four vertex
// indices after them. Points number distinct positions and vertices number the batch's vertices,
// so the halves differ where two vertices share a position. A fourth corner of -1 marks a
// triangle: {2, 3, 0, -1, 2, 3, 4, -1}.
std::vector<int32_t> FaceIndices(const SFace& sFace)
{
    return {sFace.Points[0],   sFace.Points[1],   sFace.Points[2],   sFace.Points[3],
            sFace.Vertices[0], sFace.Vertices[1], sFace.Vertices[2], sFace.Vertices[3]};
}

// Five vertices, the first and the last at one position; triangles (0, 1, 2) and (2, 3, 4).
std::unique_ptr<CTestSkin> MakeFanSkin()
{
    // Vertex 4 repeats the position of vertex 0, so a batch made from this skin has five vertices
    // but four points. The second triangle then has the vertices 2, 3, 4 and the points 2, 3, 0,
    // which tells an index mix-up between the two apart.
    return std::make_unique<CTestSkin>(
        std::vector<OxaVec3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
        std::vector<uint32_t>{0, 1, 2, 2, 3, 4});
}

// A unit square at height 5, cut along the diagonal from 0 to 2 into two triangles. As a blend
// skin it brings two faces of its own, so a batch that joins it to the fan's two faces counts
// four.
std::unique_ptr<CTestSkin> MakeQuadPairSkin()
{
    return std::make_unique<CTestSkin>(std::vector<OxaVec3>{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}},
                                       std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
}

// Fields not set here keep their defaults, and a test changes them on the returned copy. The
// caller goes on owning the skin; the tests declare it ahead of the geometry, so it is destroyed
// after it.
STreeGeometryItem MakeSkinItem(CSkin* pSkin, int32_t nKind, int32_t nMaterial)
{
    STreeGeometryItem sItem;
    sItem.Skin = pSkin;
    sItem.Kind = nKind;
    sItem.MaterialID = nMaterial;
    return sItem;
}

const STreeGeometryBatch* FindChildBatch(const STreeGeometryBatch& parent, const std::string& strName)
{
    // Looks at direct children alone and answers the first with that name. A null answer is an
    // ordinary result: the blend test uses it to skip the checks of a batch that its case does not
    // produce.
    for (const auto& pChild : parent.Children)
        if (pChild->Name == strName)
            return pChild.get();
    return nullptr;
}
} // namespace

// The geometries here have no model, since the axis matrix and the export scale come from the
// settings when the geometry is constructed. Each case sends one point with three different
// coordinates through the matrix, so a swapped or negated axis shows in the result.
TEST(TreeGeometryTransform, ScaleUnitsAxesAndFlips)
{
    struct SCase
    {
            const char* m_szName;
            float m_fScale;
            const char* m_szSceneUnit;
            // A choice of target unit, where 0 converts nothing. With a scene in feet the cases
            // give 2 as metres (0.3048) and 7 as inches (12), and a number past the table leaves
            // the factor at 1.
            int32_t m_nConvert;
            bool m_bSwapYZ, m_bFlipX, m_bFlipY, m_bFlipZ;
            OxaVec3 m_vecExpected; // of the point (1, 2, 3)
            // The user's scale times the unit factor. One metre is 100 centimetres, so a scale of
            // 2 gives 200. Swaps and flips leave it positive, since they live in the matrix alone.
            float m_fExportScale;
    };
    // The order of steps shows in "swap YZ and flip Z": the swap turns (1, 2, 3) into (1, 3, 2),
    // then the flip negates the new Z, giving (1, 3, -2). Flipping ahead of the swap would give
    // (1, -3, 2) instead.
    const SCase aCases[] = {
        {"scale 2", 2.0f, "Foot", 0, false, false, false, false, {2, 4, 6}, 2.0f},
        {"foot to metre", 1.0f, "Foot", 2, false, false, false, false, {0.3048f, 0.6096f, 0.9144f}, 0.3048f},
        {"foot to inch", 1.0f, "Foot", 7, false, false, false, false, {12, 24, 36}, 12.0f},
        {"metre to centimetre, scale 2", 2.0f, "Meter", 3, false, false, false, false, {200, 400, 600}, 200.0f},
        {"a convert choice past the table", 1.0f, "Foot", 9, false, false, false, false, {1, 2, 3}, 1.0f},
        {"an unknown scene unit counts as feet", 1.0f, "Parsec", 6, false, false, false, false, {1, 2, 3}, 1.0f},
        {"an unknown scene unit to metres", 1.0f, "Parsec", 2, false, false, false, false,
         {0.3048f, 0.6096f, 0.9144f}, 0.3048f},
        {"swap YZ", 1.0f, "Foot", 0, true, false, false, false, {1, 3, 2}, 1.0f},
        {"swap YZ and flip Z", 1.0f, "Foot", 0, true, false, false, true, {1, 3, -2}, 1.0f},
        {"flip X", 1.0f, "Foot", 0, false, true, false, false, {-1, 2, 3}, 1.0f},
        {"flip Y, scale 2", 2.0f, "Foot", 0, false, false, true, false, {2, -4, 6}, 2.0f},
    };
    for (const SCase& c : aCases)
    {
        SExportSettings sSettings;
        sSettings.TransformScale = c.m_fScale;
        sSettings.SceneUnit = c.m_szSceneUnit;
        sSettings.TransformConvertUnit = c.m_nConvert;
        sSettings.TransformSwapYZ = c.m_bSwapYZ;
        sSettings.TransformFlipX = c.m_bFlipX;
        sSettings.TransformFlipY = c.m_bFlipY;
        sSettings.TransformFlipZ = c.m_bFlipZ;
        const CTreeGeometry geometry(nullptr, sSettings);
        const OxaVec3 vecResult = TransformByAxisMatrix(geometry, OxaVec3(1, 2, 3));
        // The largest expected coordinate is 600, where neighbouring floats lie about 0.00006
        // apart, so this tolerance allows one step of rounding there and no more.
        EXPECT_NEAR(vecResult.x, c.m_vecExpected.x, 1e-4f) << c.m_szName;
        EXPECT_NEAR(vecResult.y, c.m_vecExpected.y, 1e-4f) << c.m_szName;
        EXPECT_NEAR(vecResult.z, c.m_vecExpected.z, 1e-4f) << c.m_szName;
        EXPECT_NEAR(geometry.ExportScale(), c.m_fExportScale, 1e-5f) << c.m_szName;
        // The geometry's copy of the settings has its scale replaced by the combined factor: foot
        // to metre goes in as 1 and reads back as 0.3048. Code that multiplies by both this field
        // and ExportScale() would scale twice.
        EXPECT_EQ(geometry.ExportSettings.TransformScale, geometry.ExportScale()) << c.m_szName;
    }
}

TEST(TreeGeometryTransform, StartsWithNeutralMembersAndAFullSettingsRecord)
{
    // These defaults decide what an export does when a caller sets nothing, and other tests lean
    // on them by passing a bare SExportSettings. A changed default therefore changes results well
    // beyond this test.
    const SExportSettings sDefaults;
    EXPECT_EQ(sDefaults.CombinedAtlasFilename, "Atlas");
    EXPECT_EQ(sDefaults.SceneUnit, "Foot");
    EXPECT_EQ(sDefaults.TextureSaveFormat, "PNG");
    EXPECT_EQ(sDefaults.MeshPacking, "Default");
    EXPECT_EQ(sDefaults.AnimationTotalFrames, "0");
    EXPECT_EQ(sDefaults.IncludeVertexBlends, 1);
    EXPECT_EQ(sDefaults.TextureMaxResolution, -1);
    EXPECT_EQ(sDefaults.FBXRootObject, 2);
    EXPECT_FLOAT_EQ(sDefaults.AnimationWindStrength, 0.25f);
    EXPECT_EQ(sDefaults.VertexColorRed, 2);
    EXPECT_EQ(sDefaults.VertexColorAlpha, 1);
    EXPECT_TRUE(sDefaults.AuxFlag1);
    EXPECT_EQ(sDefaults.AuxColor1[2], 1.0f);

    SExportSettings sMoved = sDefaults;
    // A string set before the move has to arrive in the target, which guards a settings record
    // whose move leaves out a member.
    sMoved.TexturePacking = "Packing";
    const SExportSettings sTarget = std::move(sMoved);
    EXPECT_EQ(sTarget.TexturePacking, "Packing");

    const CTreeGeometry geometry(nullptr, sDefaults);
    EXPECT_EQ(geometry.FrameCount, 1);
    EXPECT_EQ(geometry.LightmapResolution, 0);
    EXPECT_EQ(geometry.BatchCount, 0);
    EXPECT_TRUE(geometry.RootBatch.Children.empty());
    // The ambient occlusion parameters that change nothing: no brightness added, contrast 1,
    // limits 0 and 1, ground factor 1 and no ground range. Pre-processing with them leaves each
    // occlusion value as it was.
    const float afIdentity[8] = {0, 1, 0, 1, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(geometry.AOParams[i], afIdentity[i]) << i;
}

// Follows five items from their library ID to the record they export with. IDs 5 and 9 are found;
// 0 is not in the library and 7 is a group, so both go to the default record under -1. ID 9 is
// used twice and still gets one record.
TEST_F(TreeGeometryPreparationTest, MaterialTableCopiesLibraryMaterialsAndFallsBackToTheDefault)
{
    AddMaterial("Bark", 5).TwoSided = true;
    AddMaterial("Leaf", 9);
    AddMaterial("Mix", 7).IsGroup = true;
    auto pSkin = MakeFanSkin();
    CTreeGeometry geometry(&m_model, SExportSettings());
    for (int32_t nMaterial : {5, 9, 0, 7, 9})
        geometry.AddSkinItem(MakeSkinItem(pSkin->Get(), eTreeGeometryLeaves, nMaterial));

    geometry.BuildMaterialTable();

    std::vector<int32_t> vecKeys;
    for (const auto& [nId, sMaterial] : geometry.Materials)
    {
        vecKeys.push_back(nId);
        EXPECT_EQ(sMaterial.ID, nId);
    }
    // The table iterates in ascending ID order, so the default at -1 comes first. Neither 0 nor 7
    // leaves a record of its own behind.
    EXPECT_EQ(vecKeys, (std::vector<int32_t>{-1, 5, 9}));
    EXPECT_EQ(geometry.Materials.at(-1).Name, "Default");
    EXPECT_EQ(geometry.Materials.at(5).Name, "Bark");
    EXPECT_TRUE(geometry.Materials.at(5).TwoSided);
    std::vector<int32_t> vecExport;
    for (const auto& pItem : geometry.Items)
        vecExport.push_back(pItem->ExportMaterialID);
    EXPECT_EQ(vecExport, (std::vector<int32_t>{5, 9, -1, -1, 9})); // the group exports as the default
    ASSERT_EQ(geometry.MaterialsByName.size(), 3u);
    // The name table points at the records inside Materials and holds no copies. Erasing a record
    // while its name is still listed would leave a dangling pointer.
    EXPECT_EQ(geometry.MaterialsByName.at("Bark"), &geometry.Materials.at(5));

    // An absent ID looked up inserts a default record.
    const CAssets::SMaterial& sAbsent = geometry.Materials[42];
    // Looking up with [] adds to the table, unlike at(), which throws for a missing key. The
    // record added under 42 has the ID -1, so it breaks the rule checked above that a record's ID
    // equals its key.
    EXPECT_EQ(sAbsent.Name, "");
    EXPECT_EQ(sAbsent.ID, -1);
    EXPECT_FALSE(sAbsent.TwoSided);
}

// Export names hold letters, digits and underscores, so different library names can meet: "Bark
// 2-b" turns its space and hyphen into underscores and becomes "Bark_2_b", the name another
// material already has. The later one then gets a number appended.
TEST_F(TreeGeometryPreparationTest, ExportNamesReplaceOtherCharactersAndCountUpTakenNames)
{
    AddMaterial("Bark 2-b", 3);
    AddMaterial("Bark_2_b", 4);
    // The two escaped bytes are one UTF-8 letter, and the result "Bl_tter" has one underscore for
    // it: replacement goes by character and not by byte. The second escape ends before the t,
    // which is not a hex digit.
    AddMaterial("Bl\xc3\xa4tter", 6);
    auto pSkin = MakeFanSkin();
    CTreeGeometry geometry(&m_model, SExportSettings());
    // ID 4 is added ahead of 3 on purpose. It still ends up as "Bark_2_b_2", which shows that
    // names are handed out in ID order and that the order of the items has no say.
    for (int32_t nMaterial : {4, 3, 6})
        geometry.AddSkinItem(MakeSkinItem(pSkin->Get(), eTreeGeometryLeaves, nMaterial));

    geometry.BuildMaterialTable();

    ASSERT_EQ(geometry.MaterialsByName.size(), 3u);
    EXPECT_EQ(geometry.MaterialsByName.at("Bark_2_b")->ID, 3);
    EXPECT_EQ(geometry.MaterialsByName.at("Bark_2_b_2")->ID, 4);
    EXPECT_EQ(geometry.MaterialsByName.at("Bl_tter")->ID, 6);
    EXPECT_EQ(geometry.Materials.at(3).Name, "Bark 2-b"); // the material keeps its own name
}

TEST_F(TreeGeometryPreparationTest, MaterialTableGivenByTheCallerWarnsOncePerMissingId)
{
    std::map<int, CAssets::SMaterial> mapTable;
    // Just the name is set. The record's ID keeps its default, and the built table has to take it
    // from the map's key, which the check for ID 5 below confirms.
    mapTable[5].Name = "Given";
    auto pSkin = MakeFanSkin();
    CTreeGeometry geometry(&m_model, SExportSettings());
    for (int32_t nMaterial : {5, 8, 8})
        geometry.AddSkinItem(MakeSkinItem(pSkin->Get(), eTreeGeometryLeaves, nMaterial));

    // With a table given, the library is not what decides: m_model has no material 5, yet the item
    // finds its record. ID 8 is in neither, so its two items fall back to -1, and the table ends
    // with the two records -1 and 5.
    geometry.BuildMaterialTable(&mapTable);

    ASSERT_EQ(geometry.Materials.size(), 2u);
    EXPECT_EQ(geometry.Materials.at(5).Name, "Given");
    EXPECT_EQ(geometry.Materials.at(5).ID, 5);
    EXPECT_EQ(geometry.Items[1]->ExportMaterialID, -1);
    const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
    // Two items name the missing ID 8 but one warning is printed, so a material missing from
    // thousands of items does not flood the output.
    ASSERT_EQ(vecPrints.size(), 1u);
    EXPECT_EQ(vecPrints[0].rfind("<warning>", 0), 0u);
    EXPECT_NE(vecPrints[0].find('8'), std::string::npos);
}

// Follows one skin through the whole preparation: the item, the material table, the batches, then
// the pre-processing. The order matters, since the faces are filed by the export material ID that
// BuildMaterialTable gives the item.
TEST_F(TreeGeometryPreparationTest, BatchesHoldEachUsedVertexOnceWithSharedPointsAndFaces)
{
    auto pSkin = MakeFanSkin();
    (*pSkin)->m_vecAnchor = OxaVec3(0.5f, 0.0f, 0.0f);
    pSkin->Vertex(1).in_vTexCoords = OxaVec4(0.5f, 0.25f, 0.0f, 0.0f);
    // The lowest byte is red and the highest is alpha: 0x80 is 128, which becomes 128/255 in
    // VertexColor[0], and 0xff becomes 1 in VertexColor[3].
    pSkin->Vertex(1).in_vColor = 0xff000080u;
    pSkin->Data(1).nBoneId = 3;
    pSkin->Data(1).vecAmbientOcclusion.w = 0.4f;
    CTreeGeometry geometry(&m_model, SExportSettings());
    STreeGeometryItem sItem = MakeSkinItem(pSkin->Get(), eTreeGeometryLeaves, 0);
    sItem.WindGroup = true;
    geometry.AddSkinItem(sItem);
    geometry.BuildMaterialTable();
    geometry.BuildBatches();

    ASSERT_EQ(geometry.RootBatch.Children.size(), 1u);
    const STreeGeometryBatch& level = *geometry.RootBatch.Children[0];
    EXPECT_EQ(level.Name, "LOD0");
    ASSERT_EQ(level.Children.size(), 1u);
    const STreeGeometryBatch& leaves = *level.Children[0];
    EXPECT_EQ(leaves.Name, "Leaves");
    EXPECT_EQ(leaves.TypeCode, eTreeGeometryLeaves);
    // Vertices at one position are not merged, because their other attributes may differ. Sharing
    // is expressed by the points instead: PointIndices names the first vertex at each distinct
    // position, so vertex 4 adds no entry.
    EXPECT_EQ(leaves.Vertices.size(), 5u);
    EXPECT_EQ(leaves.PointIndices, (std::vector<uint32_t>{0, 1, 2, 3}));
    ASSERT_EQ(leaves.FacesByMaterial.size(), 1u);
    const std::vector<SFace>& vecFaces = leaves.FacesByMaterial.at(-1);
    ASSERT_EQ(vecFaces.size(), 2u);
    EXPECT_EQ(FaceIndices(vecFaces[0]), (std::vector<int32_t>{0, 1, 2, -1, 0, 1, 2, -1}));
    EXPECT_EQ(FaceIndices(vecFaces[1]), (std::vector<int32_t>{2, 3, 0, -1, 2, 3, 4, -1}));
    EXPECT_EQ(leaves.TriangleCount, 2);
    EXPECT_EQ(leaves.QuadCount, 0);
    EXPECT_EQ(leaves.FaceCount, 2);
    EXPECT_EQ(leaves.PolygonCount, 2);
    EXPECT_EQ(leaves.DrawCallCount, 1);
    EXPECT_EQ(leaves.TrianglesByMaterial.at(-1)[1], (STreeGeometryTriangle{2, 3, 4}));
    ASSERT_EQ(leaves.Items.size(), 1u);

    const STreeGeometryVertex& v = leaves.Vertices[1];
    EXPECT_FLOAT_EQ(v.Anchor[0], 0.5f);
    // Anchor and offset add up to the position. Vertex 1 lies at x = 1 and the skin's anchor at
    // 0.5, which leaves 0.5.
    EXPECT_FLOAT_EQ(v.Offset[0], 0.5f); // position - anchor
    EXPECT_FLOAT_EQ(v.Texcoord[1], 0.25f);
    EXPECT_FLOAT_EQ(v.VertexColor[0], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(v.VertexColor[3], 1.0f);
    EXPECT_FLOAT_EQ(v.AO, 0.4f);
    EXPECT_EQ(v.BoneID, 3);
    EXPECT_EQ(v.GeometryType, eTreeGeometryLeaves);
    EXPECT_EQ(v.WindLeaf2, 1);
    EXPECT_EQ(v.TwoSided, 1); // "Default" is two-sided
    EXPECT_FLOAT_EQ(geometry.Bounds[0].m_vecMax.x, 1.0f);
    EXPECT_FLOAT_EQ(geometry.Bounds[1].m_vecMax.y, 1.0f);

    geometry.CountBatches();
    EXPECT_EQ(geometry.BatchCount, 3);
    // The count goes back to 0 ahead of the pre-processing, which numbers the batches parent
    // before child (root 0, level 1, leaves 2) and leaves the count at 3 again.
    geometry.BatchCount = 0;
    geometry.PreProcessBatchGeometryRecursive(geometry.RootBatch, OxaVec3(1.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_EQ(geometry.RootBatch.ID, 0);
    EXPECT_EQ(level.ID, 1);
    EXPECT_EQ(leaves.ID, 2);
    EXPECT_EQ(geometry.BatchCount, 3);
    // The position passed in is the parent origin for the root: its own 0 minus 2 gives -2. The
    // leaves are measured from the level, which also lies at 0, so the passed origin does not
    // reach them a second time.
    EXPECT_EQ(geometry.RootBatch.RelPosition[1], -2.0f);
    EXPECT_EQ(leaves.RelPosition[1], 0.0f);
    EXPECT_FLOAT_EQ(leaves.Bounds.m_vecMax.y, 1.0f);
    // A batch without vertices keeps an inverted box, minimum above maximum, as its mark of
    // emptiness. Code that reads batch bounds has to test for that before using them as an extent.
    EXPECT_GT(level.Bounds.m_vecMin.x, level.Bounds.m_vecMax.x); // no vertices of its own
    EXPECT_FLOAT_EQ(leaves.Vertices[1].AO, 0.4f); // identity parameters change nothing
}

// A batch of 60,000 vertices (more than the parallel numbering's blocks) on about 7,000 positions in a scrambled
// order: the points are numbered in the order of their first vertex, a face corner carries its vertex's point,
// and -0 and +0 are one position; the bounds, the geometry's and the pre-processed batch's, take in every block
// (the smallest x lies past the first); the faces that collapse are left out of every block, the faces kept
// closing up in order with their triangles and counts. The same on one and four threads.
TEST_F(TreeGeometryPreparationTest, LargeBatchNumbersPointsByFirstUseAndKeepsTheFirstExtreme)
{
    constexpr uint32_t c_uiVertices = 60000;
    std::vector<OxaVec3> vecPositions(c_uiVertices);
    uint32_t uiState = 12345;
    for (uint32_t i = 0; i < c_uiVertices; ++i)
    {
        // A linear congruential step that relies on unsigned wrap-around, so the same positions
        // come out on every platform and run. The low bits of such a generator repeat after a
        // short period, which is why the cell is taken from bit 8 upwards.
        uiState = uiState * 1664525u + 1013904223u;
        const uint32_t uiCell = (uiState >> 8) % 7000u;
        // The cells 0 to 6999 form a grid of 70 columns and 100 rows: x runs from 1 to 70 and y
        // from 0 to 99. The sign of the zero in z alternates, so a comparison by bits would split
        // one position into two points.
        vecPositions[i] = OxaVec3(1.0f + float(uiCell % 70), float(uiCell / 70), i % 2 == 0 ? 0.0f : -0.0f);
    }
    // These two vertices are the sole ones with x = 0 and with z = 1. The expected minimum of x
    // and maximum of z thus come from deep inside the batch, and a bounds pass that dropped a
    // later block would miss them.
    vecPositions[20000] = OxaVec3(-0.0f, 3.0f, 1.0f);
    vecPositions[45000] = OxaVec3(0.0f, 3.0f, 1.0f); // the same position as vertex 20000
    // Each index is used once, so triangle f has the vertices 3f, 3f + 1 and 3f + 2. That lets the
    // checks below name the source triangle of a kept face from its first vertex.
    std::vector<uint32_t> vecIndices(c_uiVertices);
    for (uint32_t i = 0; i < c_uiVertices; ++i)
        vecIndices[i] = i;

    // The expected numbering, one vertex after another.
    std::map<std::array<float, 3>, int32_t> mapFirst;
    std::vector<uint32_t> vecExpectedPoints;
    std::vector<int32_t> vecPointOf(c_uiVertices);
    for (uint32_t i = 0; i < c_uiVertices; ++i)
    {
        // Adding +0 turns -0 into +0 and leaves other values alone, so the key has one form of
        // zero.
        const std::array<float, 3> aKey = {vecPositions[i].x + 0.0f, vecPositions[i].y + 0.0f,
                                           vecPositions[i].z + 0.0f};
        // The point number offered is the current length of the list. If the position is known
        // already, emplace keeps the old entry and the vertex takes that earlier number; if it is
        // new, the vertex is appended and the number becomes its index.
        const auto [it, bNew] = mapFirst.emplace(aKey, int32_t(vecExpectedPoints.size()));
        if (bNew)
            vecExpectedPoints.push_back(i);
        vecPointOf[i] = it->second;
    }
    ASSERT_GT(vecExpectedPoints.size(), 6900u); // nearly every cell drawn, and the one position of the two zeros

    // A thread count set through OpenMP stays in force after the test, so the previous one is
    // remembered here and put back after the loop.
    const int nPrevious = omp_get_max_threads();
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        CTestSkin skin(vecPositions, vecIndices);
        CTreeGeometry geometry(&m_model, SExportSettings());
        geometry.AddSkinItem(MakeSkinItem(skin.Get(), eTreeGeometryBranches, 0));
        geometry.BuildMaterialTable();
        geometry.BuildBatches();
        ASSERT_EQ(geometry.RootBatch.Children.size(), 1u);
        ASSERT_EQ(geometry.RootBatch.Children[0]->Children.size(), 1u);
        const STreeGeometryBatch& batch = *geometry.RootBatch.Children[0]->Children[0];
        ASSERT_EQ(batch.Vertices.size(), size_t(c_uiVertices)) << nThreads;
        EXPECT_EQ(batch.PointIndices, vecExpectedPoints) << nThreads;
        ASSERT_EQ(batch.FacesByMaterial.size(), 1u);
        const std::vector<SFace>& vecFaces = batch.FacesByMaterial.begin()->second;
        // The faces whose three corners fall on three positions, in their order; the others hold no area.
        std::vector<uint32_t> vecKeptFaces;
        // All three pairs have to be compared, since corners 0 and 2 can coincide while both
        // differ from corner 1. Two corners on one position are enough to make a face without
        // area.
        for (uint32_t f = 0; f < c_uiVertices / 3; ++f)
            if (vecPointOf[3 * f] != vecPointOf[3 * f + 1] && vecPointOf[3 * f + 1] != vecPointOf[3 * f + 2] &&
                vecPointOf[3 * f] != vecPointOf[3 * f + 2])
                vecKeptFaces.push_back(f);
        // With 20,000 faces, three pairs each and 7,000 cells, evenly spread draws would give
        // eight or nine collapsed faces. If there were none, the checks on dropped faces would
        // pass without testing anything.
        ASSERT_LT(vecKeptFaces.size(), size_t(c_uiVertices / 3)) << "the scramble collapses some";
        ASSERT_EQ(vecFaces.size(), vecKeptFaces.size());
        for (size_t f = 0; f < vecFaces.size(); ++f)
            EXPECT_EQ(vecFaces[f].Vertices[0], int32_t(3 * vecKeptFaces[f])) << f;
        // The counts and the triangle lists follow the faces kept over every block.
        EXPECT_EQ(batch.TriangleCount, int32_t(vecKeptFaces.size())) << nThreads;
        EXPECT_EQ(batch.FaceCount, int32_t(vecKeptFaces.size())) << nThreads;
        ASSERT_EQ(batch.TrianglesByMaterial.size(), 1u);
        const std::vector<STreeGeometryTriangle>& vecTriangles = batch.TrianglesByMaterial.begin()->second;
        ASSERT_EQ(vecTriangles.size(), vecKeptFaces.size()) << nThreads;
        for (size_t f = 0; f < vecTriangles.size(); ++f)
            EXPECT_EQ(vecTriangles[f], (STreeGeometryTriangle{uint32_t(vecFaces[f].Vertices[0]),
                                                              uint32_t(vecFaces[f].Vertices[1]),
                                                              uint32_t(vecFaces[f].Vertices[2])}))
                << f;
        // Mismatches are counted and compared once, so a wrong numbering reports a single failure
        // and not tens of thousands.
        size_t nWrong = 0;
        for (size_t f = 0; f < vecFaces.size(); ++f)
            for (int c = 0; c < 3; ++c)
                nWrong += vecFaces[f].Points[c] != vecPointOf[size_t(vecFaces[f].Vertices[c])] ? 1 : 0;
        EXPECT_EQ(nWrong, 0u) << nThreads;
        geometry.PreProcessBatchGeometryRecursive(geometry.RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
        for (const OxaBox& box : {geometry.Bounds[0], geometry.Bounds[1], batch.Bounds})
        {
            // The comparison holds for either sign of zero, because -0 equals +0. Which of the two
            // vertices at x = 0 supplied the minimum is therefore not tested here.
            EXPECT_EQ(box.m_vecMin.x, 0.0f) << nThreads;
            EXPECT_EQ(box.m_vecMax.x, 70.0f) << nThreads;
            EXPECT_EQ(box.m_vecMin.y, 0.0f) << nThreads;
            EXPECT_EQ(box.m_vecMax.y, 99.0f) << nThreads;
            EXPECT_EQ(box.m_vecMin.z, 0.0f) << nThreads;
            EXPECT_EQ(box.m_vecMax.z, 1.0f) << nThreads;
        }
    }
    omp_set_num_threads(nPrevious);
}

// A transform that mirrors turns faces inside out unless their corner order is reversed too. The
// fan's triangle and the quad check this for both face sizes, and the texture coordinate of vertex
// 1 checks the V flip, which has nothing to do with winding.
TEST_F(TreeGeometryPreparationTest, MirroringTransformsReverseTheWindingAndFlipVTurnsTexcoords)
{
    auto pFan = MakeFanSkin();
    pFan->Vertex(1).in_vTexCoords = OxaVec4(0.5f, 0.25f, 0.0f, 0.0f);
    // A skin that keeps its quad, holding storage of its own.
    CSkin quadSkin;
    // The vertices have to exist before the loop below writes through m_pVertices, and before the
    // quad refers to them.
    quadSkin.SetVertexCount(4);
    const OxaVec3 avecCorners[4] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    for (uint32_t i = 0; i < 4; ++i)
        quadSkin.m_pVertices[i].in_vPosition = OxaVec4(avecCorners[i], 1.0f);
    quadSkin.SetQuads({0, 1, 2, 3}, true);
    struct SCase
    {
            const char* m_szName;
            bool m_bSwapYZ;
            bool m_bFlipX;
            bool m_bFlipZ;
            bool m_bFlipV;
            std::vector<int32_t> m_vecTriangle;
            std::vector<int32_t> m_vecQuad;
            float m_fV;
    };
    // Swapping Y and Z mirrors once and so does each flip; an odd number reverses the winding and
    // an even number cancels out, as in the last case. Reversal keeps the first corner: 0, 1, 2
    // becomes 0, 2, 1 and 0, 1, 2, 3 becomes 0, 3, 2, 1. Flipping V gives 1 - 0.25 = 0.75.
    const SCase aCases[] = {
        {"unchanged", false, false, false, false, {0, 1, 2, -1, 0, 1, 2, -1}, {0, 1, 2, 3, 0, 1, 2, 3}, 0.25f},
        {"swap YZ", true, false, false, false, {0, 2, 1, -1, 0, 2, 1, -1}, {0, 3, 2, 1, 0, 3, 2, 1}, 0.25f},
        {"flip X", false, true, false, true, {0, 2, 1, -1, 0, 2, 1, -1}, {0, 3, 2, 1, 0, 3, 2, 1}, 0.75f},
        {"swap YZ and flip Z", true, false, true, false, {0, 1, 2, -1, 0, 1, 2, -1}, {0, 1, 2, 3, 0, 1, 2, 3},
         0.25f},
    };
    for (const SCase& c : aCases)
    {
        SExportSettings sSettings;
        sSettings.Grouping = 2; // one batch per kind, in kind order
        sSettings.TransformSwapYZ = c.m_bSwapYZ;
        sSettings.TransformFlipX = c.m_bFlipX;
        sSettings.TransformFlipZ = c.m_bFlipZ;
        sSettings.TransformFlipV = c.m_bFlipV;
        CTreeGeometry geometry(&m_model, sSettings);
        geometry.AddSkinItem(MakeSkinItem(pFan->Get(), eTreeGeometryLeaves, 0));
        geometry.AddSkinItem(MakeSkinItem(&quadSkin, eTreeGeometryBranches, 0));
        geometry.BuildMaterialTable();
        geometry.BuildBatches();

        const STreeGeometryBatch& level = *geometry.RootBatch.Children.at(0);
        ASSERT_EQ(level.Children.size(), 2u) << c.m_szName;
        // The branches were added after the leaves but come first, since batches follow the order
        // of the kinds and not of the items.
        const STreeGeometryBatch& branches = *level.Children[0]; // kind order
        const STreeGeometryBatch& leaves = *level.Children[1];
        EXPECT_EQ(branches.Name, "Branches") << c.m_szName;
        EXPECT_EQ(FaceIndices(leaves.FacesByMaterial.at(-1)[0]), c.m_vecTriangle) << c.m_szName;
        ASSERT_EQ(branches.FacesByMaterial.at(-1).size(), 1u) << c.m_szName;
        EXPECT_EQ(FaceIndices(branches.FacesByMaterial.at(-1)[0]), c.m_vecQuad) << c.m_szName;
        EXPECT_EQ(branches.QuadCount, 1) << c.m_szName;
        // The quad stays one face for formats that can write it and is also listed as two
        // triangles for those that cannot.
        EXPECT_EQ(branches.TrianglesByMaterial.at(-1).size(), 2u) << c.m_szName;
        EXPECT_FLOAT_EQ(leaves.Vertices[1].Texcoord[1], c.m_fV) << c.m_szName;
    }
}

TEST_F(TreeGeometryPreparationTest, LevelsOfDetailAndBlendSkinsByTheirOptions)
{
    auto pFan = MakeFanSkin();
    auto pBlend = MakeQuadPairSkin();
    AddMaterial("Blend", 12);
    struct SCase
    {
            // With 0 the export keeps the first level alone; with 1 it keeps a batch for each
            // level that has items. Nothing is added at level 1, so the names go from "LOD0"
            // straight to "LOD2".
            int32_t m_nGroupingLod;
            // 0 leaves the blend skin out, so the leaf batch has the fan's 2 faces. 1 joins it to
            // the same batch, 2 + 2 = 4 faces. 2 gives it a "_Blend" batch beside the leaves,
            // which go back to 2.
            int32_t m_nBlends;
            std::vector<std::string> m_vecLevels;
            std::vector<std::string> m_vecLevel0;
            size_t m_nLeafFaces;
    };
    const SCase aCases[] = {
        {1, 0, {"LOD0", "LOD2"}, {"Leaves"}, 2},
        {1, 1, {"LOD0", "LOD2"}, {"Leaves"}, 4},
        {1, 2, {"LOD0", "LOD2"}, {"Leaves", "Leaves_Blend"}, 2},
        {0, 2, {"LOD0"}, {"Leaves", "Leaves_Blend"}, 2},
    };
    for (const SCase& c : aCases)
    {
        SExportSettings sSettings;
        sSettings.Grouping = 2;
        sSettings.GroupingLod = c.m_nGroupingLod;
        sSettings.IncludeVertexBlends = c.m_nBlends;
        CTreeGeometry geometry(&m_model, sSettings);
        STreeGeometryItem sItem = MakeSkinItem(pFan->Get(), eTreeGeometryLeaves, 0);
        sItem.BlendSkin = pBlend->Get();
        sItem.BlendMaterialID = 12;
        geometry.AddSkinItem(sItem);
        // An item takes its level from CurrentLod at the moment it is added, so this has to be set
        // between the two calls. Setting it earlier would move the first item to level 2 as well.
        geometry.CurrentLod = 2;
        geometry.AddSkinItem(MakeSkinItem(pFan->Get(), eTreeGeometryLeaves, 0));
        geometry.BuildMaterialTable();
        geometry.BuildBatches();

        std::vector<std::string> vecLevels, vecLevel0;
        for (const auto& pLevel : geometry.RootBatch.Children)
            vecLevels.push_back(pLevel->Name);
        for (const auto& pBatch : geometry.RootBatch.Children.at(0)->Children)
            vecLevel0.push_back(pBatch->Name);
        EXPECT_EQ(vecLevels, c.m_vecLevels) << c.m_nGroupingLod << " " << c.m_nBlends;
        EXPECT_EQ(vecLevel0, c.m_vecLevel0) << c.m_nBlends;
        const STreeGeometryBatch& level0 = *geometry.RootBatch.Children[0];
        EXPECT_EQ(size_t(level0.Children[0]->FaceCount), c.m_nLeafFaces) << c.m_nBlends;
        if (const STreeGeometryBatch* pTwin = FindChildBatch(level0, "Leaves_Blend"))
        {
            EXPECT_EQ(pTwin->TypeCode, 11);
            EXPECT_EQ(pTwin->FaceCount, 2);
            // The blend faces are filed under the blend material, ID 12, and not under the
            // material of the item they belong to.
            EXPECT_EQ(pTwin->FacesByMaterial.count(12), 1u);
        }
    }
}

TEST(TreeGeometryAmbientOcclusion, RemapsByBrightnessContrastLimitsAndGround)
{
    struct SCase
    {
            // In order, as the cases use them: brightness, contrast, lower limit, upper limit, the
            // factor at the ground, two values left at 0 here, and the ground range, where 0
            // switches the ground darkening off.
            float m_afParams[8];
            float m_fAO;
            float m_fZ;
            float m_fExpected;
    };
    // Contrast works around 0.5 and brightness is added after it: (0.5 - 0.5) * 2 + 0.5 + 0.1 =
    // 0.6. An input of 0.9 gives 1.4 and is limited to 0.9. The ground factor rises from 0.5 at
    // height 0 to 1 at height 10: 0.6 becomes 0.3 at the ground and 0.6 * 0.75 = 0.45 halfway. The
    // identity set skips the limits, so 1.7 survives.
    const SCase aCases[] = {
        {{0.1f, 2, 0.2f, 0.9f, 0.5f, 0, 0, 10}, 0.5f, 10.0f, 0.6f},
        {{0.1f, 2, 0.2f, 0.9f, 0.5f, 0, 0, 10}, 0.5f, 0.0f, 0.3f},
        {{0.1f, 2, 0.2f, 0.9f, 0.5f, 0, 0, 10}, 0.9f, 10.0f, 0.9f},
        {{0.1f, 2, 0.2f, 0.9f, 0.5f, 0, 0, 10}, 0.5f, 5.0f, 0.45f},
        {{0.1f, 2, 0.2f, 0.9f, 0.5f, 0, 0, 0}, 0.5f, 0.0f, 0.6f}, // no ground range
        {{0, 1, 0, 1, 1, 0, 0, 0}, 0.3f, 0.0f, 0.3f},
        {{0, 1, 0, 1, 1, 0, 0, 0}, 1.7f, 0.0f, 1.7f}, // identity parameters leave even odd values
    };
    for (const SCase& c : aCases)
    {
        CTreeGeometry geometry(nullptr, SExportSettings());
        std::copy(c.m_afParams, c.m_afParams + 8, geometry.AOParams);
        // The batch is made by hand, so neither a model nor BuildBatches is needed: the
        // pre-processing works on whatever tree hangs below the root.
        STreeGeometryBatch& batch = geometry.RootBatch.AddChild("LOD0", 0);
        STreeGeometryVertex sVertex;
        sVertex.AO = c.m_fAO;
        sVertex.Anchor[2] = c.m_fZ;
        batch.Vertices.push_back(sVertex);
        geometry.PreProcessBatchGeometryRecursive(geometry.RootBatch, OxaVec3(0, 0, 0), 0.0f);
        EXPECT_NEAR(batch.Vertices[0].AO, c.m_fExpected, 1e-6f) << c.m_fAO << " at " << c.m_fZ;
    }
}

TEST(TreeGeometryBatch, RemovingAChildDestroysItsSubtree)
{
    CTreeGeometry geometry(nullptr, SExportSettings());
    STreeGeometryBatch& level = geometry.RootBatch.AddChild("LOD0", 0);
    // AddChild answers the new child, which allows the chain. The five batches are the root, LOD0,
    // Leaves, Deeper and LOD1; erasing LOD0 takes the two below it along and leaves the root and
    // LOD1. The reference named level dangles from then on.
    level.AddChild("Leaves", 4).AddChild("Deeper", 4);
    geometry.RootBatch.AddChild("LOD1", 0);
    geometry.CountBatches();
    EXPECT_EQ(geometry.BatchCount, 5);
    geometry.RootBatch.Children.erase(geometry.RootBatch.Children.begin()); // AddressSanitizer sees leaks
    // Erasing a child does not touch BatchCount. The count has to be taken again, and it starts
    // afresh instead of adding to the 5 found before.
    geometry.CountBatches();
    EXPECT_EQ(geometry.BatchCount, 2);
}

// Adds a temporary folder with two different images that are both called bark.png, in two source
// folders, and an empty folder to export into. Their contents, "bark one" and "bark two", show
// which image a copied file came from.
class TreeGeometrySideFileTest : public TreeGeometryPreparationTest
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("textures"));
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("other"));
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
            m_strBark = m_folder.WriteFile("textures/bark.png", "bark one").toStdString();
            m_strOtherBark = m_folder.WriteFile("other/bark.png", "bark two").toStdString();
        }

        // A geometry with the library's materials, each used by one item.
        std::unique_ptr<CTreeGeometry> MakeGeometry(const SExportSettings& sSettings, const std::vector<int>& vecIds)
        {
            // The items serve just to put the IDs into the material table, so they can all share
            // one skin. The table is built here because WriteMaterialsFile works from it.
            auto pGeometry = std::make_unique<CTreeGeometry>(&m_model, sSettings);
            for (int nId : vecIds)
                pGeometry->AddSkinItem(MakeSkinItem(m_pSkin->Get(), eTreeGeometryLeaves, nId));
            pGeometry->BuildMaterialTable();
            return pGeometry;
        }

        std::string Read(const std::string& strPath) const
        {
            return CTempFolder::ReadFile(QString::fromStdString(strPath)).toStdString();
        }

        CTempFolder m_folder;
        std::unique_ptr<CTestSkin> m_pSkin = MakeFanSkin();
        std::string m_strBark;
        std::string m_strOtherBark;
};

TEST_F(TreeGeometrySideFileTest, WritesMaterialsAndCopiesTexturesUnderFreeNames)
{
    CAssets::SMaterial& sBark = AddMaterial("Bark", 5);
    sBark.Maps[eChannelColor].TexFilename = m_strBark;
    sBark.Maps[eChannelNormal].TexFilename = m_strBark; // the same image, one copy
    sBark.Maps[eChannelOpacity].TexFilename = m_strBark;
    // A generated map wins over an image set on the same channel: the opacity map ends up disabled
    // and with no file name, although its image was already copied for the colour channel.
    sBark.Maps[eChannelOpacity].Generate.Type = 1; // a gradient
    sBark.Maps[eChannelColor].MapText = "scan";
    CAssets::SMaterial& sOther = AddMaterial("Other", 6);
    sOther.Maps[eChannelColor].TexFilename = m_strOtherBark;
    auto pGeometry = MakeGeometry(SExportSettings(), {5, 6});
    const std::string strSide = m_folder.FilePathUtf8("out/tree.gvmat");

    ASSERT_TRUE(pGeometry->WriteMaterialsFile(strSide, m_folder.FilePathUtf8("out/tree.obj")));

    // Writing the side file also fills in the geometry's own material records with the file names
    // it chose, so an exporter that writes the mesh afterwards can refer to the same names.
    const SMaterialMap* pMaps = pGeometry->Materials.at(5).Maps;
    EXPECT_EQ(pMaps[eChannelColor].File, "bark.png");
    EXPECT_EQ(pMaps[eChannelNormal].File, "bark.png");
    EXPECT_EQ(pMaps[eChannelOpacity].File, "");
    EXPECT_FALSE(pMaps[eChannelOpacity].TexEnabled);
    EXPECT_FALSE(pMaps[eChannelGloss].TexEnabled); // no image
    // The name bark.png is already taken by a different source image, so this one is counted up.
    // Sharing goes by source path: the same path used twice above kept one name.
    EXPECT_EQ(pGeometry->Materials.at(6).Maps[eChannelColor].File, "bark_2.png");
    EXPECT_EQ(Read(m_folder.FilePathUtf8("out/bark.png")), "bark one");
    EXPECT_EQ(Read(m_folder.FilePathUtf8("out/bark_2.png")), "bark two");

    const std::string strText = Read(strSide);
    EXPECT_NE(strText.find("Generated using Grovanith tools"), std::string::npos);
    EXPECT_NE(strText.find("<Materials Count=\"2\""), std::string::npos);
    EXPECT_NE(strText.find("<Material ID=\"5\" Name=\"Bark\" TwoSided=\"0\" UserData=\"\""), std::string::npos);
    EXPECT_NE(strText.find("<Map Name=\"Color\" File=\"bark.png\" Source=\"scan\" ColorR=\"1\" ColorG=\"1\" "
                           "ColorB=\"1\" ColorA=\"1\""),
              std::string::npos);
    // The colour attribute follows the name directly, which shows that a map without an image gets
    // neither a File nor a Source attribute, not even an empty one.
    EXPECT_NE(strText.find("<Map Name=\"Opacity\" ColorR="), std::string::npos);
    EXPECT_NE(strText.find("<Map Name=\"Custom2\""), std::string::npos);
    EXPECT_LT(strText.find("ID=\"5\""), strText.find("ID=\"6\""));
}

TEST_F(TreeGeometrySideFileTest, SkippingTexturesSettlesNamesAndExportingBesideTheImageKeepsIt)
{
    AddMaterial("Bark", 5).Maps[eChannelColor].TexFilename = m_strBark;
    AddMaterial("Other", 6).Maps[eChannelColor].TexFilename = m_strOtherBark;

    SExportSettings sSkip;
    // Skipping the copies still settles the names exactly as a copying export would, "bark_2.png"
    // included, so files written this way match textures exported at another time.
    sSkip.TextureSkipWriting = true;
    auto pSkipping = MakeGeometry(sSkip, {5, 6});
    ASSERT_TRUE(pSkipping->WriteMaterialsFile(m_folder.FilePathUtf8("out/tree.gvmat"),
                                              m_folder.FilePathUtf8("out/tree.obj")));
    EXPECT_EQ(pSkipping->Materials.at(6).Maps[eChannelColor].File, "bark_2.png");
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("out/bark.png")));
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("out/bark_2.png")));

    // Into the second image's folder: its own image stays, the other one may not take its name.
    auto pBeside = MakeGeometry(SExportSettings(), {5, 6});
    ASSERT_TRUE(pBeside->WriteMaterialsFile(m_folder.FilePathUtf8("other/tree.gvmat"),
                                            m_folder.FilePathUtf8("other/tree.obj")));
    // Material 5 comes first in ID order, but the free choice of bark.png is denied to it: in this
    // folder that file is material 6's own source. Copying over it would destroy the image, so
    // material 5 moves to bark_2.png and material 6 needs no copy.
    EXPECT_EQ(pBeside->Materials.at(6).Maps[eChannelColor].File, "bark.png");
    EXPECT_EQ(pBeside->Materials.at(5).Maps[eChannelColor].File, "bark_2.png");
    EXPECT_EQ(Read(m_strOtherBark), "bark two");
    EXPECT_EQ(Read(m_folder.FilePathUtf8("other/bark_2.png")), "bark one");
}

TEST_F(TreeGeometrySideFileTest, WritesIntoAGivenWriterOrFailsOnAnUnopenablePath)
{
    AddMaterial("Bark", 5);
    AddMaterial("Unused", 8);
    auto pGeometry = MakeGeometry(SExportSettings(), {5, 0});
    // The folder "missing" was not created, so the side file cannot be opened. The failure is a
    // false return, and the same geometry is used again below.
    EXPECT_FALSE(pGeometry->WriteMaterialsFile(m_folder.FilePathUtf8("missing/tree.gvmat"),
                                               m_folder.FilePathUtf8("missing/tree.obj")));

    OxaXMLFileWriter writer;
    const std::string strPath = m_folder.FilePathUtf8("out/tree.xml");
    ASSERT_TRUE(writer.Open(strPath.c_str(), "", true));
    writer.BeginElement("Tree");
    // With a writer passed in, the path is empty and the materials go inside the element that is
    // open. The caller keeps the duty of ending its element and closing the writer. The last
    // argument adds library materials that no item uses, so the count is 3: the default, 5 and 8.
    EXPECT_TRUE(pGeometry->WriteMaterialsFile("", m_folder.FilePathUtf8("out/tree.xml"), &writer, true));
    writer.EndElement();
    writer.Close();
    const std::string strText = Read(strPath);
    EXPECT_NE(strText.find("<Materials Count=\"3\""), std::string::npos); // -1, 5 and the unused 8
    EXPECT_NE(strText.find("Name=\"Unused\""), std::string::npos);
    EXPECT_NE(strText.find("Name=\"Default\""), std::string::npos);
    // The unused material joined the geometry's own tables as well, not just the file: the items
    // alone would have given two names.
    EXPECT_EQ(pGeometry->MaterialsByName.size(), 3u);
}

// The batch an export refuses is the first in walk order (a batch before its children) whose positions,
// anchors, normals or spine points are not finite once transformed, whichever thread checks it.
TEST(ExportPositionsFinite, TheFirstBatchInWalkOrderThatIsNotFiniteIsNamed)
{
    const float afIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Large enough that 1e10 * 1e30 = 1e40 passes the largest float, about 3.4e38, and becomes
    // infinite. Batch 'a' is thus refused at this scale and accepted under the identity.
    const float afHuge[3][3] = {{1e30f, 0, 0}, {0, 1e30f, 0}, {0, 0, 1e30f}};
    STreeGeometryBatch root;
    STreeGeometryBatch& a = root.AddChild("a", 0);
    STreeGeometryBatch& a1 = a.AddChild("a1", 0);
    STreeGeometryBatch& b = root.AddChild("b", 0);
    STreeGeometryBatch& c = root.AddChild("c", 0);
    a.Vertices.resize(3);
    a.Vertices[2].Anchor[0] = 1e10f; // finite, but not at the huge scale
    a1.Vertices.resize(2);
    a1.Vertices[1].Offset[0] = std::numeric_limits<float>::quiet_NaN();
    b.Vertices.resize(40000); // checked on all threads of its own
    b.Vertices[39999].Normal[2] = std::numeric_limits<float>::infinity();
    // This batch has a spine and no vertices, so a check that skipped batches without vertices
    // would let its NaN through.
    c.Spine.resize(1);
    c.Spine[0].Position[1] = std::numeric_limits<float>::quiet_NaN();
    const int nThreads = omp_get_max_threads();
    for (const int nRunThreads : {1, 4})
    {
        omp_set_num_threads(nRunThreads);
        // Turns the check into one string: "none" if the tree passes, otherwise the error. The
        // searches below include the closing quote, so a message about 'a1' cannot pass for one
        // about 'a'.
        const auto named = [&](const float (&afAxis)[3][3]) {
            std::string strError;
            return CheckExportGeometryFinite(root, afAxis, strError) ? std::string("none") : strError;
        };
        EXPECT_NE(named(afHuge).find("batch 'a'"), std::string::npos) << named(afHuge);
        EXPECT_NE(named(afIdentity).find("batch 'a1'"), std::string::npos) << named(afIdentity);
        // Repairing the batches one at a time brings up the next bad one in walk order: a1, then
        // b, then c, then none. While several are bad at once, the large batch b must not be
        // reported ahead of a1, even if a thread finishes it sooner.
        a1.Vertices[1].Offset[0] = 0.0f;
        EXPECT_NE(named(afIdentity).find("batch 'b'"), std::string::npos) << named(afIdentity);
        b.Vertices[39999].Normal[2] = 1.0f;
        EXPECT_NE(named(afIdentity).find("batch 'c'"), std::string::npos) << named(afIdentity);
        c.Spine[0].Position[1] = 0.0f;
        EXPECT_EQ(named(afIdentity), "none");
        // The faults are put back so that the run on four threads starts from the same tree as the
        // run on one.
        a1.Vertices[1].Offset[0] = std::numeric_limits<float>::quiet_NaN();
        b.Vertices[39999].Normal[2] = std::numeric_limits<float>::infinity();
        c.Spine[0].Position[1] = std::numeric_limits<float>::quiet_NaN();
    }
    omp_set_num_threads(nThreads);
}

// Every attribute an exporter writes is checked, not the positions alone (a cap's offset of 1e30 once wrote
// "vt 0.71415 inf" into an OBJ file): the error names what is not finite.
TEST(ExportPositionsFinite, EveryWrittenAttributeIsChecked)
{
    const float afIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float fInf = std::numeric_limits<float>::infinity();
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
            // The words the error has to begin with. Related attributes share a group: level
            // offsets and growth velocity count as positions, tangents and binormals as normals,
            // lightmap coordinates as texture coordinates, and occlusion and blend as colours.
            const char* szWords;
            std::function<void(STreeGeometryVertex&, STreeGeometrySpinePoint&)> fnSpoil;
    };
    const SCase aCases[] = {
        {"the positions", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.Offset[1] = fNaN; }},
        {"the positions", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.Offset[2] = fInf; }},
        {"the positions", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.LodOffset[1] = fInf; }},
        {"the positions", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.LodOffset[2] = fNaN; }},
        {"the positions", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.GrowthVelocity[2] = fNaN; }},
        {"the normals", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.Binormal[0] = fNaN; }},
        {"the normals", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.Tangent[2] = -fInf; }},
        {"the texture coordinates", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.Texcoord[1] = fInf; }},
        {"the texture coordinates", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.Lightmap[0] = fNaN; }},
        {"the colours", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.VertexColor[3] = fNaN; }},
        {"the colours", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.AO = fInf; }},
        {"the colours", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.Blend = fNaN; }},
        {"the wind values", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.WindWords()[15] = fInf; }},
        {"the wind values", [&](STreeGeometryVertex& v, STreeGeometrySpinePoint&) { v.WindBranch2Origin[0] = fNaN; }},
        {"the spine points", [&](STreeGeometryVertex&, STreeGeometrySpinePoint& p) { p.Radius = fInf; }},
        {"the spine points", [&](STreeGeometryVertex&, STreeGeometrySpinePoint& p) { p.Frame[11] = fNaN; }},
    };
    for (const SCase& sCase : aCases)
    {
        STreeGeometryBatch root;
        STreeGeometryBatch& branch = root.AddChild("branch", 0);
        branch.Vertices.resize(4);
        branch.Spine.resize(2);
        std::string strError;
        // The untouched tree has to pass first. This proves that default vertices and spine points
        // are finite, so that the refusal below can come from the one spoilt value alone.
        ASSERT_TRUE(CheckExportGeometryFinite(root, afIdentity, strError)) << strError;
        // The last vertex and the last spine point are the ones handed over, so a check that stops
        // short of the end of either array fails here.
        sCase.fnSpoil(branch.Vertices[3], branch.Spine[1]);
        EXPECT_FALSE(CheckExportGeometryFinite(root, afIdentity, strError)) << sCase.szWords;
        EXPECT_EQ(strError.rfind(std::string(sCase.szWords) + " of batch 'branch' are not finite numbers", 0), 0u)
            << strError;
        EXPECT_NE(strError.find("nothing was written"), std::string::npos) << strError;
    }
}

// The tree's own batch is checked like the ones below it, and the error asks about the scale only for what is
// moved into export space (positions and spine points), where a large scale is what overflows.
TEST(ExportPositionsFinite, TheRootBatchIsCheckedAndOnlyMovedValuesBlameTheScale)
{
    const float afIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
            // Spoils the root batch itself and leaves its child sound, so a walk that started at
            // the children would find nothing wrong.
            std::function<void(STreeGeometryBatch&)> fnSpoil;
            const char* szError;
    } aCases[] = {
        {[&](STreeGeometryBatch& b) { b.Vertices[1].Offset[0] = fNaN; },
         "the positions of batch 'tree' are not finite numbers once transformed (is the scale too large?); nothing "
         "was written"},
        {[&](STreeGeometryBatch& b) { b.Spine[1].Position[2] = fNaN; },
         "the spine points of batch 'tree' are not finite numbers once transformed (is the scale too large?); "
         "nothing was written"},
        {[&](STreeGeometryBatch& b) { b.Vertices[1].Normal[1] = fNaN; },
         "the normals of batch 'tree' are not finite numbers; nothing was written"},
        {[&](STreeGeometryBatch& b) { b.Vertices[1].AO = fNaN; },
         "the colours of batch 'tree' are not finite numbers; nothing was written"},
    };
    for (const auto& sCase : aCases)
    {
        STreeGeometryBatch root;
        root.Name = "tree";
        root.Vertices.resize(2);
        root.Spine.resize(2);
        root.AddChild("branch", 0).Vertices.resize(2);
        std::string strError;
        ASSERT_TRUE(CheckExportGeometryFinite(root, afIdentity, strError)) << strError;
        sCase.fnSpoil(root);
        EXPECT_FALSE(CheckExportGeometryFinite(root, afIdentity, strError)) << sCase.szError;
        // The whole message is compared. Normals and occlusion are not scaled on export, so their
        // text must not ask about the scale and send the user looking in the wrong place.
        EXPECT_EQ(strError, sCase.szError);
    }
}

// A wind animation's frames are its rate times its length, truncated; no frames unless both are positive, and
// one past what a cache counts for any product beyond it, so that the frame check refuses it.
TEST(ExportFrameBytes, AnimationFramesAreTheTruncatedProductOfAPositiveRateAndLength)
{
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    const double dInf = std::numeric_limits<double>::infinity();
    // Worked values: 29.97 * 10 = 299.7 gives 299, and 0.1 * 5 = 0.5 gives 0. A NaN fails any test
    // for being positive, so it gives 0 too. An infinite rate with length 0 is settled by the
    // length, before their product, which would be NaN, can matter.
    const struct
    {
            double dRate;
            double dLength;
            // 64 bits wide, because the value past the limit, 2147483648, does not fit a signed
            // 32-bit integer.
            int64_t nFrames;
    } aCases[] = {
        {30.0, 5.0, 150},
        {29.97, 10.0, 299},
        {0.1, 5.0, 0},
        {1e-30, 5.0, 0},
        {30.0, 0.0, 0},
        {30.0, -5.0, 0},
        {-30.0, 5.0, 0},
        {-30.0, -5.0, 0}, // a positive product of a rate and a length that are both negative
        {dNaN, 5.0, 0},
        {30.0, dNaN, 0},
        {dInf, 0.0, 0},
        {1e9, 5.0, c_nMaxExportFrames + 1},
        {dInf, 5.0, c_nMaxExportFrames + 1},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(ExportAnimationFrames(c.dRate, c.dLength), c.nFrames) << c.dRate << " x " << c.dLength;
}

// Each format's frame: FBX and Alembic 12 bytes a sampled point and a sample's headers, USD its sample and its
// text, kept until the stage is written; velocities double the samples of the formats that write them. A batch
// of no points costs nothing. The guard refuses the frames whose bytes pass 4 GB, naming the bound.
TEST(ExportFrameBytes, EachFormatCountsWhatItWritesOrHoldsAFrame)
{
    STreeGeometryBatch root;
    STreeGeometryBatch& mesh = root.AddChild("mesh", 0);
    STreeGeometryBatch& spine = root.AddChild("spine", 0);
    root.AddChild("empty", 0);
    mesh.PointIndices.resize(1000);
    // Eleven spine points make ten segments, so 11 + 10 * 2 = 31 cache points. With the mesh's
    // 1000 that gives 1031.
    spine.Spine.resize(11); // 31 cache points: each segment's two inner control points besides its ends
    EXPECT_EQ(CountExportCachePoints(root), 1031u);
    const uint64_t nCache = CountExportFrameBytes(root, EExportFrameStorage::ePointCache, false);
    const uint64_t nAlembic = CountExportFrameBytes(root, EExportFrameStorage::eAlembic, false);
    const uint64_t nUsd = CountExportFrameBytes(root, EExportFrameStorage::eUsdText, false);
    // Three floats of 4 bytes a point and 72 bytes for each of the two batches that have points:
    // 12372 + 144 = 12516. The empty batch adds no header.
    EXPECT_EQ(nCache, 1031u * 12 + 2 * 72);
    EXPECT_EQ(nAlembic, nCache);
    // Point caches hold no velocities, so asking for them changes nothing here, while Alembic and
    // USD double.
    EXPECT_EQ(CountExportFrameBytes(root, EExportFrameStorage::ePointCache, true), nCache);
    EXPECT_EQ(CountExportFrameBytes(root, EExportFrameStorage::eAlembic, true), 2 * nAlembic);
    EXPECT_EQ(nUsd, 1031u * 44 + 2 * 32);
    EXPECT_EQ(CountExportFrameBytes(root, EExportFrameStorage::eUsdText, true), 2 * nUsd);
    for (const auto& [szExtension, eStorage] :
         {std::pair{"usd", EExportFrameStorage::eUsdText}, std::pair{"abc", EExportFrameStorage::eAlembic},
          std::pair{"fbx", EExportFrameStorage::ePointCache}, std::pair{"obj", EExportFrameStorage::ePointCache}})
        EXPECT_EQ(GetExportFrameStorage(szExtension), eStorage) << szExtension;

    // 4 GB exactly passes; a byte more a frame does not.
    std::string strError;
    // 4 frames of 2^30 bytes are 4294967296 bytes, the bound itself, which is still allowed. With
    // one byte more a frame the total is 4294967300, which the message rounds to the same 4.0 GB.
    EXPECT_TRUE(CheckExportFrames(4, uint64_t{1} << 30, "USD text", strError)) << strError;
    EXPECT_FALSE(CheckExportFrames(4, (uint64_t{1} << 30) + 1, "USD text", strError));
    EXPECT_EQ(strError, "4 frames of 1073741825 bytes each would take 4.0 GB as USD text, more than an export may "
                        "write or hold (4 GB); nothing was written");
    // One byte a frame keeps the total near 2 GB, well under the byte bound, so these two calls
    // test the limit on the number of frames by itself.
    EXPECT_TRUE(CheckExportFrames(c_nMaxExportFrames, 1, "point caches", strError)) << strError;
    EXPECT_FALSE(CheckExportFrames(c_nMaxExportFrames + 1, 1, "point caches", strError));
    EXPECT_NE(strError.find("more than 2147483647 frames"), std::string::npos) << strError;
}
