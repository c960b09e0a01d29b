// The branch mesh node type: identity, the 45-record template and its pane order, tabs and the rows shown at
// node and generator level, the mesh level choice, the geometry type, the turn of the mesh frame, the box that
// stands in for a missing mesh and the size answers its children and the painting tools read.
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "RecordingSysApp.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

namespace
{
class CBranchMeshSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int m_nEditMode = 1;
};

class BranchMeshNodeTest : public ::testing::Test
{
    protected:
        BranchMeshNodeTest()
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
        }
        ~BranchMeshNodeTest() override { m_node.DeleteNodeEditProperties(); }

        OxaProperty* GeneratorProperty(int nRecord) const { return m_pGenerator->GetDerivedProperties()[nRecord]; }
        const SPropertyRecord& Record(int nRecord) const { return m_node.GetPropertyRecords()[nRecord]; }
        bool GeneratorRowShown(int nRecord, bool bVertexColors) const
        {
            return m_template.IsGeneratorPropertyVisible(GeneratorProperty(nRecord), m_pGenerator->GetDerivedProperties(),
                                                         false, bVertexColors);
        }

        CBranchMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CBranchMeshNode m_template;
        CBranchMeshNode m_node;
};

// A mesh whose level i has vertices when abFilled[i] says so.
SMeshInfo MeshWithLevels(std::initializer_list<bool> lstFilled)
{
    SMeshInfo sMesh;
    sMesh.Lods.clear();
    for (bool bFilled : lstFilled)
    {
        SMeshLod& sLevel = sMesh.Lods.emplace_back();
        if (bFilled)
            sLevel.Vertices.resize(3);
    }
    return sMesh;
}

void ExpectAxes(const OxaMatrix3& mat, const OxaVec3& X, const OxaVec3& Y, const OxaVec3& Z)
{
    const OxaVec3 aExpected[] = {X, Y, Z};
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_NEAR(mat.GetColumn(c).x, aExpected[c].x, 1e-6f);
        EXPECT_NEAR(mat.GetColumn(c).y, aExpected[c].y, 1e-6f);
        EXPECT_NEAR(mat.GetColumn(c).z, aExpected[c].z, 1e-6f);
    }
}
} // namespace

TEST_F(BranchMeshNodeTest, IdentityTemplateAndTheOrderOfANewGenerator)
{
    EXPECT_EQ(m_node.GetClassName(), "BranchMesh");
    EXPECT_EQ(m_node.GetDisplayName(), "Mesh");
    EXPECT_EQ(m_node.GetClassGuid(), SGuid::FromWords(0x4275D2961BF46C60ull, 0x650683E29EABE496ull));
    EXPECT_EQ(m_node.GetTypeGuid(), SGuid::FromWords(0x4CCDA51EECD0E107ull, 0x6748E95DBE5806BAull));
    EXPECT_EQ(m_node.GetTypeColor(), OxaVec4(148.0f / 255.0f, 84.0f / 255.0f, 31.0f / 255.0f, 1.0f));
    EXPECT_STREQ(CBranchMeshNode::GetGeneratorIconPath(), "/../app_data/generator_branch_mesh_node.tga");
    EXPECT_EQ(m_node.GetSeedNames(), (std::vector<std::string>{"Random Seeds:Geometry", "Random Seeds:LOD",
                                                               "Random Seeds:Vertex colors"}));
    EXPECT_TRUE(m_node.IsBranchMeshType());
    EXPECT_EQ(m_node.GetOwningBranch(), nullptr);
    EXPECT_TRUE(m_node.CanBeStitched());
    EXPECT_FALSE(m_node.FollowsTimeline());
    EXPECT_FALSE(m_node.IsMeshBased());

    ASSERT_EQ(m_node.GetPropertyRecords().size(), 45u);
    const std::vector<int> vecOrder = {0,  36, 1,  5,  6,  19, 20, 41, 26, 25, 7,  8,  9,  35, 3,
                                       4,  21, 10, 34, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 24,
                                       27, 28, 29, 30, 31, 32, 33, 43, 44, 39, 38, 37, 40, 42, 2};
    EXPECT_EQ(m_node.GetPropertyOrder(), vecOrder);
    std::vector<std::string> vecRecordRows;
    for (int i = 0; i < m_pGenerator->GetPropertyCount(); ++i)
        if (m_node.GetPropertyIndexMap().count(m_pGenerator->GetProperty(i)->GetName()) != 0)
            vecRecordRows.push_back(m_pGenerator->GetProperty(i)->GetName());
    std::vector<std::string> vecExpected;
    for (int nRecord : vecOrder)
        vecExpected.push_back(Record(nRecord).m_strName);
    EXPECT_EQ(vecRecordRows, vecExpected);

    // Kinds, defaults, curves and seeds of a few records.
    EXPECT_TRUE(Record(eBranchMeshRecordMeshMaterial).IsMultiMaterial());
    EXPECT_TRUE(Record(eBranchMeshRecordMeshMaterial).m_sFlags.m_bMeshColumn);
    EXPECT_EQ(Record(eBranchMeshRecordMeshMaterial).m_nAuxSlot, 0);
    EXPECT_TRUE(Record(eBranchMeshRecordMeshRenderMaterial).IsMultiMaterial());
    EXPECT_FALSE(Record(eBranchMeshRecordMeshRenderMaterial).m_sFlags.m_bMeshColumn);
    EXPECT_EQ(Record(eBranchMeshRecordDynamicLODTreatAs).m_vecOptionValues, (std::vector<int32_t>{4, 0, 1, 2, 3}));
    EXPECT_EQ(GeneratorProperty(eBranchMeshRecordDynamicLODTreatAs)->GetInt(), 4);
    EXPECT_EQ(Record(eBranchMeshRecordToolsResolution).m_strDisplayName, "Bake Stitch Tools:Resolution");
    EXPECT_EQ(Record(eBranchMeshRecordMeshResolutionMeshLOD).m_eProfileCurvePreset, 22);
    EXPECT_EQ(Record(eBranchMeshRecordLightmapWeight).m_eProfileCurvePreset, 9);
    EXPECT_EQ(Record(eBranchMeshRecordMeshGroupSizeScale).m_eProfileCurvePreset, 4);
    EXPECT_FLOAT_EQ(Record(eBranchMeshRecordVertexColorHiddenGreenValue).m_fDefaultVariance, 0.5f);
    EXPECT_EQ(Record(eBranchMeshRecordDynamicLODWeight).m_nSeedIndex, 1);
    EXPECT_EQ(Record(eBranchMeshRecordVertexColorRedValue).m_nSeedIndex, 2);
    EXPECT_EQ(Record(eBranchMeshRecordMeshResolutionMeshLODOffset).m_fMin, -2.4f);
    EXPECT_EQ(Record(eBranchMeshRecordMeshScale).m_fMin, -FLT_MAX);
    EXPECT_EQ(Record(eBranchMeshRecordWeldGeometrySegments).m_fMax, 15.0f);
    // The reactions: every record recomputes the node but the mesh index (none) and the level offset (subtree).
    for (int r = 0; r < eBranchMeshRecordCount; ++r)
    {
        SCOPED_TRACE(Record(r).m_strName);
        const SPropertyRecordFlags& f = Record(r).m_sFlags;
        EXPECT_EQ(f.m_bInvalidatesGeometry, r != eBranchMeshRecordDynamicLODMeshIndex &&
                                                r != eBranchMeshRecordMeshResolutionMeshLODOffset);
        EXPECT_EQ(f.m_bInvalidatesSubtree, r == eBranchMeshRecordMeshResolutionMeshLODOffset);
        EXPECT_FALSE(f.m_bRefreshesPropertyBar);
        EXPECT_FALSE(f.m_bModelWide);
    }
}

TEST_F(BranchMeshNodeTest, TabsFollowTheEditMode)
{
    struct SCase
    {
            int nEditMode;
            std::vector<std::string> vecLabels;
    };
    const SCase asCases[] = {{0, {"Gen", "Mesh", "Weld", "Material", "Wind", "LOD"}},
                             {1, {"Mesh", "Weld", "Material", "Wind", "LOD"}},
                             {2, {"Mesh", "Weld", "Material", "Wind", "LOD"}}};
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.nEditMode);
        m_sysApp.m_nEditMode = sCase.nEditMode;
        std::vector<SPropertyGroup> vecGroups;
        m_node.GetPropertyGroups(vecGroups);
        std::vector<std::string> vecLabels;
        for (const SPropertyGroup& s : vecGroups)
            vecLabels.push_back(s.m_strLabel);
        EXPECT_EQ(vecLabels, sCase.vecLabels);
        const auto itMaterial = std::find(vecLabels.begin(), vecLabels.end(), "Material");
        ASSERT_NE(itMaterial, vecLabels.end());
        EXPECT_EQ(vecGroups[static_cast<size_t>(itMaterial - vecLabels.begin())].m_strFilter,
                  "Mesh:Material:|Mesh:Render Material:|Vertex Color:|Tools:");
        EXPECT_EQ(vecGroups[vecLabels.size() - 5].m_strFilter, "Mesh:|Lightmap:|Deformation:|Orientation:");
    }
}

TEST_F(BranchMeshNodeTest, RowsShownAtNodeAndGeneratorLevel)
{
    m_node.SetSelected(true);
    ASSERT_NE(m_node.m_pNodeEditProperties, nullptr);
    const int anNeverShown[] = {eBranchMeshRecordWeldGeometrySpacing, eBranchMeshRecordWeldGeometryStretch,
                                eBranchMeshRecordWeldGeometryShift, eBranchMeshRecordVertexColorHiddenGreenValue};
    for (bool bVertexColors : {false, true})
    {
        SCOPED_TRACE(bVertexColors);
        m_model.m_bComputeVertexColors = bVertexColors;
        for (int nRecord : anNeverShown)
        {
            EXPECT_FALSE(m_node.IsPropertyVisible(m_node.GetRecordEditProperty(nRecord))) << nRecord;
            EXPECT_FALSE(GeneratorRowShown(nRecord, bVertexColors)) << nRecord;
        }
        EXPECT_EQ(m_node.IsPropertyVisible(m_node.GetRecordEditProperty(eBranchMeshRecordVertexColorRedValue)),
                  bVertexColors);
        EXPECT_EQ(GeneratorRowShown(eBranchMeshRecordVertexColorMeshAssetStyle, bVertexColors), bVertexColors);
        EXPECT_TRUE(m_node.IsPropertyVisible(m_node.GetRecordEditProperty(eBranchMeshRecordToolsResolution)));
        EXPECT_TRUE(GeneratorRowShown(eBranchMeshRecordToolsResolution, bVertexColors));
        EXPECT_TRUE(GeneratorRowShown(eBranchMeshRecordWeldEnabled, bVertexColors));
    }
    EXPECT_FALSE(m_node.IsPropertyVisible(m_node.FindProperty("Common:Number of children")));
    // "Tools:Resolution" sits under "Material" by its name.
    EXPECT_EQ(Record(eBranchMeshRecordToolsResolution).m_strName.rfind("Tools:", 0), 0u);

    // Forces rows never show at generator level.
    OxaProperty* pForce = m_pGenerator->AddProperty("Forces:Wind:Strength", OxaProperty::eTypeReal, true);
    ASSERT_NE(pForce, nullptr);
    EXPECT_FALSE(m_template.IsGeneratorPropertyVisible(pForce, m_pGenerator->GetDerivedProperties(), false, true));

    // A mesh that follows a branch greys its scale rows.
    for (bool bOnBranch : {false, true})
    {
        SCOPED_TRACE(bOnBranch);
        m_template.m_pBranchNode = bOnBranch ? &m_node : nullptr;
        for (int nRecord : {eBranchMeshRecordMeshScale, eBranchMeshRecordMeshPlusPercentOfParent})
        {
            EXPECT_TRUE(GeneratorRowShown(nRecord, false));
            EXPECT_EQ(GeneratorProperty(nRecord)->IsEnabled(), !bOnBranch);
        }
    }
    m_template.m_pBranchNode = nullptr;
}

TEST_F(BranchMeshNodeTest, MeshLevelChoiceAndGeometryType)
{
    // The resolution profile falls from 1 at resolution 0 to 0 at resolution 1.
    struct SCase
    {
            const char* szName;
            std::initializer_list<bool> lstLevels;
            float fResolution; // e = 1 - resolution
            float m;
            int nOffset;
            bool bNoVisibleChildren;
            int nExpected;
    };
    const SCase asCases[] = {
        {"three, e = 1: c = 0.75", {true, true, true}, 0.0f, 1.0f, 0, false, 0},
        {"three, e = 0", {true, true, true}, 1.0f, 1.0f, 0, false, 2},
        {"three, e m = 0.5: c = 1.75", {true, true, true}, 0.0f, 0.5f, 0, false, 1},
        {"three, e = 0, level 2 empty", {true, true, false}, 1.0f, 1.0f, 0, false, 1},
        {"three, e = 0, levels 1 and 2 empty", {true, false, false}, 1.0f, 1.0f, 0, false, 0},
        {"three, offset -2", {true, true, true}, 1.0f, 1.0f, -2, false, 0},
        {"three, e = 0 and nothing shown: still a level", {true, true, true}, 1.0f, 1.0f, 0, true, 2},
        {"five, e m = 0.5", {true, true, true, true, true}, 0.5f, 1.0f, 0, false, 2},
        {"five, e m = 0.5 by m", {true, true, true, true, true}, 0.0f, 0.5f, 0, false, 2},
        {"five, level 2 empty steps down", {true, true, false, true, true}, 0.5f, 1.0f, 0, false, 1},
        {"five, e = 0 and nothing shown", {true, true, true, true, true}, 1.0f, 1.0f, 0, true, CBranchMeshNode::c_nNoMeshLod},
        {"five, e = 0", {true, true, true, true, true}, 1.0f, 1.0f, 0, false, 4},
        {"one", {true}, 0.5f, 1.0f, 0, true, 0},
        {"no levels", {}, 0.5f, 1.0f, 0, false, CBranchMeshNode::c_nNoMeshLod},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        const SMeshInfo sMesh = MeshWithLevels(sCase.lstLevels);
        m_model.m_fResolution = sCase.fResolution;
        m_pGenerator->m_bNoVisibleChildren = sCase.bNoVisibleChildren;
        m_node.m_pPropertyValues[eBranchMeshRecordMeshResolutionMeshLODOffset].nValue = sCase.nOffset;
        EXPECT_EQ(m_node.ChooseMeshLod(&sMesh, sCase.m), sCase.nExpected);
    }
    EXPECT_EQ(m_node.ChooseMeshLod(nullptr, 1.0f), CBranchMeshNode::c_nNoMeshLod);

    const std::pair<int, int> aTypes[] = {{4, 8}, {0, 0}, {1, 2}, {2, 3}, {3, 1}, {7, 8}, {-1, 8}};
    for (const auto& [nItem, nType] : aTypes)
    {
        m_node.m_pPropertyValues[eBranchMeshRecordDynamicLODTreatAs].nValue = nItem;
        EXPECT_EQ(m_node.GetGeometryType(), nType) << nItem;
    }
}

TEST_F(BranchMeshNodeTest, TheMeshFrameTurnsAboutItsOwnAxes)
{
    const OxaVec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct SCase
    {
            float afTurns[3];
            OxaVec3 X, Y, Z;
    };
    const SCase asCases[] = {
        {{0.25f, 0, 0}, x, z, y * -1.0f},
        {{0, 0.25f, 0}, z * -1.0f, y, x},
        {{0, 0, 0.25f}, y, x * -1.0f, z},
        {{0.25f, 0.25f, 0}, y, z, x},
        {{0, 0, 0}, x, y, z},
    };
    for (const SCase& s : asCases)
    {
        SCOPED_TRACE(testing::Message() << s.afTurns[0] << " " << s.afTurns[1] << " " << s.afTurns[2]);
        ExpectAxes(CBranchMeshNode::TurnMeshFrame(OxaMatrix3(), s.afTurns[0], s.afTurns[1], s.afTurns[2]), s.X, s.Y, s.Z);
    }
}

TEST_F(BranchMeshNodeTest, SizesAndPaintQueriesOfTheBox)
{
    // No geometry: an empty box.
    m_node.SetBoundingBox(OxaBox());
    EXPECT_EQ(m_node.GetLength(), 0.0f);
    EXPECT_EQ(m_node.GetAttachmentLength(), 0.0f);
    OxaVec3 vecNormal;
    EXPECT_EQ(m_node.GetBrushScale(OxaVec3(), 0.0f, vecNormal), 0.0f);
    EXPECT_EQ(m_node.GetGeometrySize(), 0.0f);

    OxaBox box;
    box.m_vecMin = OxaVec3(-1.0f, 0.0f, 2.0f);
    box.m_vecMax = OxaVec3(1.0f, 4.0f, 3.0f);
    m_node.SetBoundingBox(box);
    m_node.m_pPropertyValues[eBranchMeshRecordMeshChildRelativeScale].fValue = 0.5f;
    EXPECT_FLOAT_EQ(m_node.GetLength(), 4.0f * 0.5f);
    EXPECT_FLOAT_EQ(m_node.GetAttachmentLength(), 1.0f * 0.25f * 0.5f);
    EXPECT_FLOAT_EQ(m_node.GetBrushScale(OxaVec3(), 0.0f, vecNormal), 0.4f);

    // One triangle of area 2 in the mesh skin and the copy skin.
    for (CSkin* pSkin : {&m_node.m_sLod0.m_acSkins[0], &m_node.m_cCopySkin})
    {
        pSkin->SetVertexCount(3);
        pSkin->SetTriangleIndexCount(3);
        const OxaVec3 p[3] = {OxaVec3(0, 0, 0), OxaVec3(2, 0, 0), OxaVec3(0, 2, 0)};
        for (uint32_t i = 0; i < 3; ++i)
        {
            pSkin->m_pVertices[i].in_vPosition = OxaVec4(p[i].x, p[i].y, p[i].z, 1.0f);
            pSkin->m_pVertices[i].in_vNormal = OxaVec4(0.0f, 0.0f, 2.0f, 0.0f);
            pSkin->m_pVertices[i].in_vTexCoords = OxaVec4(static_cast<float>(i), 1.0f, 0.0f, 0.0f);
            pSkin->m_pIndices[i] = i;
        }
    }
    EXPECT_FLOAT_EQ(m_node.GetGeometrySize(), 2.0f);
    OxaVec2 vecUv;
    float fWeight = 0.0f;
    ASSERT_TRUE(m_node.GetPaintCoordinates(0, vecUv, fWeight, vecNormal, 0.25f, 0.5f));
    EXPECT_FLOAT_EQ(vecUv.x, 0.25f + 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(vecUv.y, 1.0f);
    EXPECT_FLOAT_EQ(vecNormal.z, 1.0f);
    EXPECT_FLOAT_EQ(fWeight, 1.0f);
    EXPECT_FALSE(m_node.GetPaintCoordinates(3, vecUv, fWeight, vecNormal, 0.25f, 0.5f)) << "past the skin";
    EXPECT_FALSE(m_node.GetPaintCoordinates(-3, vecUv, fWeight, vecNormal, 0.25f, 0.5f));
    EXPECT_EQ(m_node.GetPaintSkin(0), &m_node.m_cCopySkin);

    // The render material counts once above 0.
    int nArea = 0;
    m_node.m_nMaterialId = 7;
    EXPECT_EQ(m_node.GetMaterialForProperty(0, nArea), 7);
    EXPECT_TRUE(m_node.IsStitchTargetValid());
    m_node.m_nRenderMaterialId = 9;
    EXPECT_EQ(m_node.GetMaterialForProperty(0, nArea), 9);
    EXPECT_FALSE(m_node.IsStitchTargetValid());

    // Levels of detail: the main record and n - 1 more.
    m_node.AllocateLodRecords(3);
    EXPECT_EQ(m_node.GetLodRecordCount(), 2);
    EXPECT_EQ(m_node.GetLodGeometry(0, 0), &m_node.m_sLod0.m_acSkins[0]);
    EXPECT_NE(m_node.GetLodGeometry(0, 2), nullptr);
    EXPECT_EQ(m_node.GetLodGeometry(0, 3), nullptr);
    m_node.AllocateLodRecords(1);
    EXPECT_EQ(m_node.GetLodRecordCount(), 0);
    EXPECT_EQ(m_node.GetGeometryGroupName(0), "Mesh");
}
