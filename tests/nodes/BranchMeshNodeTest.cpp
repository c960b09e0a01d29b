// The branch mesh node type: identity, the 45-record template and its pane order, tabs and the rows shown at
// node and generator level, the mesh level choice, the geometry type, the turn of the mesh frame, the box that
// stands in for a missing mesh and the size answers its children and the painting tools read.
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "assets/Assets.h"
#include "generators/ChildPlacement.h"
#include "model/AmbientOcclusion.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/OxaProperty.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/VertexEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

namespace
{
class CBranchMeshSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int GetActiveWindType() override { return m_nWindType; }
        int m_nEditMode = 1;
        int m_nWindType = 9;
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

        // The node placed at vecPos with an identity mesh frame, its mesh skin and copy skin the triangles
        // over the corners (texture coordinates = the corners' x and y), the triangle table built.
        void PlaceWithTriangles(const std::vector<OxaVec3>& vecCorners, const std::vector<uint32_t>& vecIndices,
                                const OxaVec3& vecPos = OxaVec3(0.0f, 0.0f, 0.0f))
        {
            for (CSkin* pSkin : {&m_node.m_sLod0.m_acSkins[0], &m_node.m_cCopySkin})
            {
                pSkin->SetVertexCount(static_cast<uint32_t>(vecCorners.size()));
                pSkin->SetTriangleIndexCount(static_cast<uint32_t>(vecIndices.size()));
                for (uint32_t i = 0; i < vecCorners.size(); ++i)
                {
                    const OxaVec3& p = vecCorners[i];
                    pSkin->m_pVertices[i].in_vPosition = OxaVec4(p.x, p.y, p.z, 1.0f);
                    pSkin->m_pVertices[i].in_vNormal = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
                    pSkin->m_pVertices[i].in_vTexCoords = OxaVec4(p.x, p.y, 0.0f, 0.0f);
                    // Corner i is coloured 255 in channel i (red, green, blue) and carries wind word 0 = i + 1.
                    pSkin->m_pVertices[i].in_vColor = 0xFFu << (8u * (i % 3u));
                    pSkin->m_pVertices[i].in_vBranchWindAlpha.x = static_cast<float>(i + 1);
                }
                for (uint32_t i = 0; i < vecIndices.size(); ++i)
                    pSkin->m_pIndices[i] = vecIndices[i];
            }
            m_node.m_vecPos = vecPos;
            m_node.m_matFrame.SetIdentity();
            m_node.m_matMeshFrame.SetIdentity();
            m_node.SetState(CNode::c_uiStateValidPosition, true);
            m_node.BuildTriangleWeights();
        }
        bool SurfacePoint(float u1, float u2, int32_t nSeed, OxaVec3& P, OxaMatrix3& matFrame)
        {
            OxaMatrix3 matAttach;
            float fDistance = 0.0f, fRadius = 0.0f;
            return m_node.EvaluateFrame(-1, P, matFrame, matAttach, fDistance, u1, u2, fRadius, nullptr,
                                        static_cast<uint32_t>(nSeed), m_pGenerator.get(), 0);
        }
        // Reports of message nId collected so far.
        size_t Reports(int32_t nId) const
        {
            size_t n = 0;
            for (const std::vector<SMessageReport>& vecThread : m_pGenerator->m_sMessageCollector.m_vecThreadReports)
                n += static_cast<size_t>(std::count_if(vecThread.begin(), vecThread.end(),
                                                       [nId](const SMessageReport& s) { return s.m_nId == nId; }));
            for (const SMessageReport& s : m_pGenerator->m_sMessageCollector.m_vecOverflowReports)
                n += s.m_nId == nId ? 1 : 0;
            return n;
        }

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
    const float h = std::sqrt(0.5f);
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
        // An eighth of a turn tells the sine from the cosine.
        {{0.125f, 0, 0}, x, (y + z) * h, (z - y) * h},
        {{0, 0.125f, 0}, (x - z) * h, y, (x + z) * h},
        {{0, 0, 0.125f}, (x + y) * h, (y - x) * h, z},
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

TEST_F(BranchMeshNodeTest, SurfacePointsAreDrawnOnTheTrianglesByTheirWeights)
{
    // Unplaced, or without a triangle table: nothing.
    OxaVec3 P(7.0f, 7.0f, 7.0f);
    OxaMatrix3 matFrame;
    EXPECT_FALSE(SurfacePoint(0.3f, 0.4f, 5, P, matFrame));
    EXPECT_EQ(P.x, 7.0f);

    // One triangle: corners (0,0,0), (1,0,0), (0,1,0), so the point is (p, 1 - p - r, 0) for weights r, p.
    PlaceWithTriangles({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}, {0, 1, 2});
    ASSERT_EQ(m_node.m_vecTriangles.size(), 1u);
    // Draws that give i2 = 9998 (the second weight from T[0]), 0, a draw of 1 (2^31) and negative ones.
    const float afDraws[] = {9998.0f / 2147483648.0f, 0.0f, 0.25f, 0.999f, 1.0f, -0.3f, -1.0f};
    for (float u2 : afDraws)
        for (int32_t nSeed : {0, 17, -40000})
        {
            SCOPED_TRACE(testing::Message() << u2 << " " << nSeed);
            ASSERT_TRUE(SurfacePoint(0.6f, u2, nSeed, P, matFrame));
            const int64_t n = static_cast<int64_t>(static_cast<double>(u2) * 2147483648.0) % 9999;
            const uint32_t i2 = static_cast<uint32_t>(n < 0 ? n + 9999 : n);
            float p = i2 == 9998 ? RandomTable[0] : RandomTable[i2 + 2];
            float r = RandomTable[i2 + 1];
            if (p + r > 1.0f)
                p = 1.0f - p, r = 1.0f - r;
            EXPECT_NEAR(P.x, p, 1e-6f);
            EXPECT_NEAR(P.y, 1.0f - p - r, 1e-6f);
            EXPECT_EQ(P.z, 0.0f);
            // The three weights r, p, 1 - p - r sum to 1 and none is negative: the point lies on the triangle.
            EXPECT_GE(r, 0.0f);
            EXPECT_GE(p, 0.0f);
            EXPECT_GE(1.0f - p - r, -1e-6f);
            ExpectAxes(matFrame, OxaVec3(1, 0, 0), OxaVec3(0, 1, 0), OxaVec3(0, 0, 1));
        }

    // The height fraction a child's point takes within the node's bounds; the value itself when unplaced.
    PlaceWithTriangles({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1)}, {0, 1, 2});
    OxaBox box;
    box.m_vecMin = OxaVec3(0.0f, 0.0f, -1.0f);
    box.m_vecMax = OxaVec3(1.0f, 1.0f, 1.0f);
    m_node.SetBoundingBox(box);
    for (float v : {0.1f, 0.5f, 0.9f})
    {
        ASSERT_TRUE(SurfacePoint(v, m_node.m_fAngleStartPercent, static_cast<int32_t>(m_node.m_uiSeedId), P, matFrame));
        EXPECT_FLOAT_EQ(m_node.GetPlacementHeight(-1, v), (P.z + 1.0f) / 2.0f);
    }
    m_node.SetState(CNode::c_uiStateValidPosition, false);
    EXPECT_EQ(m_node.GetPlacementHeight(-1, 0.3f), 0.3f);

    // Two triangles of areas 1/2 and 3/2: the larger takes three quarters of the draws.
    PlaceWithTriangles({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), OxaVec3(0, 3, 1),
                        OxaVec3(-1, 0, 1)},
                       {0, 1, 2, 3, 4, 5});
    ASSERT_EQ(m_node.m_vecTriangles.size(), 2u);
    EXPECT_EQ(m_node.m_vecTriangles[0].m_nFirstIndex, 3) << "largest weight first";
    EXPECT_FLOAT_EQ(m_node.m_fTotalArea, 2.0f);
    int nOnLarger = 0;
    const int nDraws = 4000;
    for (int i = 0; i < nDraws; ++i)
    {
        ASSERT_TRUE(SurfacePoint(static_cast<float>(i) / nDraws, static_cast<float>((i * 7919) % nDraws) / nDraws, i,
                                 P, matFrame));
        nOnLarger += P.z == 1.0f ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<float>(nOnLarger) / nDraws, 0.75f, 0.05f);
}

TEST_F(BranchMeshNodeTest, SurfaceFramesTurnOntoTheFaceAndStayRightHanded)
{
    struct SCase
    {
            const char* szName;
            std::vector<OxaVec3> vecCorners;
            OxaVec3 vecNormal;
    };
    const SCase asCases[] = {
        {"face along Z", {OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}, OxaVec3(0, 0, 1)},
        {"face opposite Z", {OxaVec3(0, 0, 0), OxaVec3(0, 1, 0), OxaVec3(1, 0, 0)}, OxaVec3(0, 0, -1)},
        {"face along X", {OxaVec3(0, 0, 0), OxaVec3(0, 1, 0), OxaVec3(0, 0, 1)}, OxaVec3(1, 0, 0)},
        {"face along -Y", {OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1)}, OxaVec3(0, -1, 0)},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        PlaceWithTriangles(sCase.vecCorners, {0, 1, 2});
        OxaVec3 P;
        OxaMatrix3 F;
        ASSERT_TRUE(SurfacePoint(0.2f, 0.7f, 3, P, F));
        const OxaVec3 X = F.GetColumn(0), Y = F.GetColumn(1), Z = F.GetColumn(2);
        EXPECT_NEAR((Z - sCase.vecNormal).Length(), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(X, Y), 0.0f, 1e-5f);
        EXPECT_NEAR(X.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(Cross(X, Y), Z), 1.0f, 1e-5f) << "right-handed";
    }
    // The opposite face turns half way round the mesh frame's X axis: X stays, Y flips.
    PlaceWithTriangles(asCases[1].vecCorners, {0, 1, 2});
    OxaVec3 P;
    OxaMatrix3 F;
    ASSERT_TRUE(SurfacePoint(0.2f, 0.7f, 3, P, F));
    ExpectAxes(F, OxaVec3(1, 0, 0), OxaVec3(0, -1, 0), OxaVec3(0, 0, -1));
}

TEST_F(BranchMeshNodeTest, ABoxMaskWithoutFuzzinessIsExactOnTheTextureCoordinates)
{
    std::string strName = "box mask";
    CAssets& assets = m_model.GetAssets();
    CAssets::SMask& sMask = assets.m_asMasks[static_cast<size_t>(assets.AddMask(strName, -1))];
    sMask.Type = 1;
    sMask.Fuzziness = 0.0f;
    sMask.MinU = 0.25f;
    sMask.MaxU = 0.5f;
    sMask.MinV = 0.125f;
    sMask.MaxV = 0.375f;
    const int32_t nMask = sMask.ID;
    ASSERT_NE(m_pGenerator->m_pMasks, nullptr);
    m_pGenerator->m_pMasks->AppendEntry()->SetInt(nMask);
    // Texture coordinates equal x and y on this triangle.
    PlaceWithTriangles({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}, {0, 1, 2});
    int anOutcome[2] = {0, 0};
    for (int i = 0; i < 2000; ++i)
    {
        OxaVec3 P(9.0f, 9.0f, 9.0f);
        OxaMatrix3 F;
        const bool bPassed = SurfacePoint(0.5f, static_cast<float>(i) / 2000.0f, i, P, F);
        const bool bInside = P.x >= 0.25f && P.x <= 0.5f && P.y >= 0.125f && P.y <= 0.375f;
        EXPECT_EQ(bPassed, bInside) << P.x << " " << P.y;
        EXPECT_NE(P.x, 9.0f) << "a rejected point still writes its position";
        ++anOutcome[bPassed ? 1 : 0];
    }
    EXPECT_GT(anOutcome[0], 0);
    EXPECT_GT(anOutcome[1], 0);
    // Inverted, the box keeps the points outside it.
    sMask.Exclusive = true;
    OxaVec3 P;
    OxaMatrix3 F;
    for (int i = 0; i < 200; ++i)
    {
        const bool bPassed = SurfacePoint(0.5f, static_cast<float>(i) / 200.0f, i, P, F);
        EXPECT_EQ(bPassed, !(P.x >= 0.25f && P.x <= 0.5f && P.y >= 0.125f && P.y <= 0.375f));
    }
}

TEST_F(BranchMeshNodeTest, ImageAndElevationMasksWidenByTheirFuzzinessAndTheSlopeFacesAlongZ)
{
    std::string strName = "mask";
    CAssets& assets = m_model.GetAssets();
    const int nIndex = assets.AddMask(strName, -1);
    ASSERT_NE(m_pGenerator->m_pMasks, nullptr);
    m_pGenerator->m_pMasks->AppendEntry()->SetInt(assets.m_asMasks[static_cast<size_t>(nIndex)].ID);
    CAssets::SMask& sMask = assets.m_asMasks[static_cast<size_t>(nIndex)];
    sMask.ImageData = new float[4]{0.6f, 0.6f, 0.6f, 0.6f};
    sMask.ImageWidth = 2;
    sMask.ImageHeight = 2;
    // The triangle (0,0,0), (1,0,0), (0,1,0): texture coordinates (u, v) = (P.x, P.y).
    struct SCase
    {
            const char* szName;
            int nType;
            float f;
            bool bRelative;
            float fLow, fHigh; // the absolute or relative elevation range
            float fMinSlope, fMaxSlope;
            OxaVec3 vecBaseNormal; // of the base plane through the origin; (0,0,1) leaves every point at height 0
            OxaVec3 vecNormal;     // of every corner
            // Whether the point passes with the mask's table value r; phi = f (2r - 1).
            std::function<bool(const OxaVec3& P, float phi)> fnPasses;
    };
    const OxaVec3 Z(0, 0, 1);
    const auto inside = [](float x, float lo, float hi) { return lo <= x && x <= hi; };
    const SCase asCases[] = {
        // The image value 0.6 against the threshold 0.5 + phi.
        {"image", 2, 0.5f, false, 0.0f, 0.0f, 0.0f, 1.0f, Z, Z, [](const OxaVec3&, float phi) { return 0.6f > 0.5f + phi; }},
        // h = 0.6 P.y made negative (e n points against Z); span 0.4 widens by 0.4 phi.
        {"absolute elevation", 0, 0.5f, false, -0.5f, -0.1f, 0.0f, 1.0f, OxaVec3(0, 0.6f, -0.8f), Z,
         [&](const OxaVec3& P, float phi) { return inside(-0.6f * P.y + 0.4f * phi, -0.5f, -0.1f); }},
        // The height range -1 .. 1 at the fractions 0.8 and 0.6: 0.2 .. 0.6, widened by the range's extent 2.
        {"relative elevation", 0, 0.25f, true, 0.8f, 0.6f, 0.0f, 1.0f, OxaVec3(0, 1, 0), Z,
         [&](const OxaVec3& P, float phi) { return inside(P.y + 2.0f * phi, 0.2f, 0.6f); }},
        // Slope 0 where the surface faces along the mesh frame's Z, 1 where it faces away, 0.5 sideways.
        {"facing Z, steep range", 0, 0.0f, false, -1.0f, 1.0f, 0.0f, 0.25f, Z, Z,
         [](const OxaVec3&, float) { return true; }},
        {"facing away, steep range", 0, 0.0f, false, -1.0f, 1.0f, 0.0f, 0.25f, Z, OxaVec3(0, 0, -1),
         [](const OxaVec3&, float) { return false; }},
        {"facing away, flat range", 0, 0.0f, false, -1.0f, 1.0f, 0.75f, 1.0f, Z, OxaVec3(0, 0, -1),
         [](const OxaVec3&, float) { return true; }},
        {"facing Z, flat range", 0, 0.0f, false, -1.0f, 1.0f, 0.75f, 1.0f, Z, Z,
         [](const OxaVec3&, float) { return false; }},
        // Sideways (slope 0.5) against 0 .. 0.25 widened by |phi|.
        {"sideways, fuzzy", 0, 0.5f, false, -1.0f, 1.0f, 0.0f, 0.25f, Z, OxaVec3(1, 0, 0),
         [](const OxaVec3&, float phi) { return 0.5f <= 0.25f + std::fabs(phi); }},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        sMask.Type = sCase.nType;
        sMask.Fuzziness = sCase.f;
        sMask.UseRelative = sCase.bRelative;
        sMask.MinElevation = sMask.AbsMinElevation = sCase.fLow;
        sMask.MaxElevation = sMask.AbsMaxElevation = sCase.fHigh;
        sMask.MinSlope = sCase.fMinSlope;
        sMask.MaxSlope = sCase.fMaxSlope;
        PlaceWithTriangles({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}, {0, 1, 2});
        for (uint32_t c = 0; c < 3; ++c)
            m_node.m_cCopySkin.m_pVertices[c].in_vNormal = OxaVec4(sCase.vecNormal.x, sCase.vecNormal.y, sCase.vecNormal.z, 0.0f);
        m_node.m_vecBaseNormal = sCase.vecBaseNormal;
        m_node.m_fBaseDistance = 0.0f;
        m_node.m_afHeightRange[0] = -1.0f;
        m_node.m_afHeightRange[1] = 1.0f;
        int anOutcome[2] = {0, 0};
        for (int i = 0; i < 1000; ++i)
        {
            const float u2 = static_cast<float>(i) / 1000.0f;
            // The first mask draws the table value after the point's second weight, T[i2 + 2] (wrapping to 0).
            const int64_t n = static_cast<int64_t>(static_cast<double>(u2) * 2147483648.0) % 9999;
            const uint32_t k = static_cast<uint32_t>(n) + 2 >= RandomTableSize ? 0 : static_cast<uint32_t>(n) + 2;
            const float phi = sCase.f * (2.0f * RandomTable[k] - 1.0f);
            OxaVec3 P;
            OxaMatrix3 F;
            const bool bPassed = SurfacePoint(0.5f, u2, i, P, F);
            EXPECT_EQ(bPassed, sCase.fnPasses(P, phi)) << i << ": " << P.x << " " << P.y << " phi " << phi;
            ++anOutcome[bPassed ? 1 : 0];
        }
        // Fuzzy cases are decided by the draw as well as by the point: each both ways.
        if (sCase.f > 0.0f)
        {
            EXPECT_GT(anOutcome[0], 0);
            EXPECT_GT(anOutcome[1], 0);
        }
    }

    // A 2 x 2 image sampled bilinearly at (2u, 2v), the column and row after the last wrapping to the first.
    const float afImage[4] = {0.2f, 0.9f, 0.7f, 0.3f};
    std::copy(afImage, afImage + 4, sMask.ImageData.Get());
    sMask.Type = 2;
    sMask.Fuzziness = 0.0f;
    PlaceWithTriangles({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}, {0, 1, 2});
    const auto sample = [&](float u, float v) {
        const float x = 2.0f * u, y = 2.0f * v;
        const int c = std::min(static_cast<int>(x), 1), r = std::min(static_cast<int>(y), 1);
        const float fx = x - static_cast<float>(c), fy = y - static_cast<float>(r);
        const auto at = [&](int cc, int rr) { return afImage[(rr % 2) * 2 + cc % 2]; };
        const float a = at(c, r) * (1.0f - fx) + at(c + 1, r) * fx;
        const float b = at(c, r + 1) * (1.0f - fx) + at(c + 1, r + 1) * fx;
        return a * (1.0f - fy) + b * fy;
    };
    int anOutcome[2] = {0, 0};
    for (int i = 0; i < 1000; ++i)
    {
        OxaVec3 P;
        OxaMatrix3 F;
        const bool bPassed = SurfacePoint(0.5f, static_cast<float>(i) / 1000.0f, i, P, F);
        const float fSample = sample(P.x, P.y);
        // Points within a rounding error of the threshold may go either way.
        if (std::fabs(fSample - 0.5f) > 1e-5f)
        {
            EXPECT_EQ(bPassed, fSample > 0.5f) << P.x << " " << P.y << ": " << fSample;
        }
        ++anOutcome[bPassed ? 1 : 0];
    }
    EXPECT_GT(anOutcome[0], 0);
    EXPECT_GT(anOutcome[1], 0);
}

TEST_F(BranchMeshNodeTest, OffTheAnchorsTheColourIsBlendedAtTheNearestSurfacePoint)
{
    // Corners red, green, blue. Above (0.25, 0.5) the nearest point weighs the corners 0.25, 0.25, 0.5.
    PlaceWithTriangles({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}, {0, 1, 2});
    const OxaVec3 vecColor = m_node.GetVertexColorAtAnchor(-1, false, OxaVec3(0.25f, 0.5f, 0.3f), 0.0f);
    EXPECT_NEAR((vecColor - OxaVec3(0.25f, 0.25f, 0.5f)).Length(), 0.0f, 1e-5f);
    // A triangle without area takes its first corner's colour.
    PlaceWithTriangles({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(2, 0, 0)}, {0, 1, 2});
    EXPECT_EQ(m_node.GetVertexColorAtAnchor(-1, false, OxaVec3(0.5f, 0.5f, 0.0f), 0.0f), OxaVec3(1, 0, 0));
    // Unplaced: black.
    m_node.SetState(CNode::c_uiStateValidPosition, false);
    EXPECT_EQ(m_node.GetVertexColorAtAnchor(-1, false, OxaVec3(0.5f, 0.5f, 0.0f), 0.0f), OxaVec3(0, 0, 0));
}

TEST_F(BranchMeshNodeTest, AGeometryPassOfAnUnplacedNodeResetsTheWeldCount)
{
    m_node.m_nRemovedTriangles = 5;
    m_node.SetState(CNode::c_uiStateValidPosition, false);
    m_node.ComputeGeometry();
    EXPECT_EQ(m_node.m_nRemovedTriangles, 0);
}

TEST_F(BranchMeshNodeTest, AnchorFramesColoursWindAndTheirBounds)
{
    // A mesh of two triangles with four anchors: three good ones and one whose triangle lies past the list.
    std::string strName = "anchored mesh";
    CAssets& assets = m_model.GetAssets();
    CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
    sMesh.Lods.assign(1, SMeshLod());
    SMeshLod& sLevel = sMesh.Lods[0];
    const std::vector<OxaVec3> vecCorners = {OxaVec3(0, 0, 0), OxaVec3(2, 0, 0), OxaVec3(0, 2, 0), OxaVec3(2, 2, 0)};
    sLevel.Vertices.resize(vecCorners.size());
    for (size_t i = 0; i < vecCorners.size(); ++i)
        sLevel.Vertices[i].Position = vecCorners[i];
    sLevel.Indices = {0, 1, 2, 1, 3, 2};
    const auto anchor = [](int32_t nTriangle, float fAlong, int32_t nId, const OxaVec3& w) {
        SMeshLeafReference s;
        s.Triangle = nTriangle;
        s.Size = fAlong;
        s.Position = w;
        s.AxisX = OxaVec3(0, 1, 0);
        s.AxisY = OxaVec3(0, 0, 1);
        s.AxisZ = OxaVec3(1, 0, 0);
        s.MaterialSlot = nId;
        return s;
    };
    sLevel.LeafReferences = {anchor(0, 0.1f, 1, OxaVec3(0.5f, 0.25f, 0.25f)), anchor(3, 0.5f, 2, OxaVec3(0, 1, 0)),
                             anchor(0, 0.9f, 1, OxaVec3(0, 0, 1)), anchor(-1, 0.5f, 1, OxaVec3(1, 0, 0)),
                             anchor(4, 0.5f, 1, OxaVec3(1, 0, 0))};
    m_node.m_nMeshId = sMesh.ID;
    PlaceWithTriangles(vecCorners, {0, 1, 2, 1, 3, 2}, OxaVec3(5, 0, 0));
    // The mesh frame turned a quarter about Z: anchor axes come out in it.
    m_node.m_matMeshFrame = CBranchMeshNode::TurnMeshFrame(OxaMatrix3(), 0.0f, 0.0f, 0.25f);

    OxaVec3 P;
    OxaMatrix3 F, A;
    float fDistance = 0.0f, fRadius = 0.0f;
    const auto frame = [&](int i) {
        return m_node.EvaluateFrame(i, P, F, A, fDistance, 0.0f, 0.0f, fRadius, nullptr, 0, m_pGenerator.get(), 0);
    };
    ASSERT_TRUE(frame(0));
    EXPECT_NEAR((P - OxaVec3(0.5f, 0.5f, 0.0f)).Length(), 0.0f, 1e-6f) << "weights over the skin's corners";
    // Anchor axes (0,1,0), (0,0,1), (1,0,0) in a mesh frame X = (0,1,0), Y = (-1,0,0), Z = (0,0,1).
    ExpectAxes(F, OxaVec3(-1, 0, 0), OxaVec3(0, 0, 1), OxaVec3(0, 1, 0));
    ExpectAxes(A, OxaVec3(-1, 0, 0), OxaVec3(0, 0, 1), OxaVec3(0, 1, 0));
    ASSERT_TRUE(frame(1));
    EXPECT_NEAR((P - OxaVec3(2, 2, 0)).Length(), 0.0f, 1e-6f) << "the second triangle's middle corner";
    OxaVec3 vecColor = m_node.GetVertexColorAtAnchor(0, false, OxaVec3(), 0.0f);
    EXPECT_NEAR((vecColor - OxaVec3(0.5f, 0.25f, 0.25f)).Length(), 0.0f, 1e-6f);
    float afWind[12];
    int nLevels = 0;
    m_node.GetWindData(afWind, 1, 0, nLevels, false, 0.0f);
    EXPECT_EQ(afWind[0], 2.0f) << "the anchor triangle's first corner";
    m_node.GetWindData(afWind, -1, 0, nLevels, false, 0.0f);
    EXPECT_EQ(afWind[0], 1.0f) << "the mesh skin's first vertex";
    EXPECT_EQ(Reports(CBranchMeshNode::c_nMessageAnchorOutOfBounds), 0u);

    // An index equal to the count, a triangle of -1 and one past the index list: message 69 once per query,
    // false, black and the neutral wind record.
    for (int nWindType : {6, 7, 9})
        for (int i : {5, 3, 4})
        {
            SCOPED_TRACE(testing::Message() << "anchor " << i << " wind type " << nWindType);
            m_sysApp.m_nWindType = nWindType;
            const size_t nBefore = Reports(CBranchMeshNode::c_nMessageAnchorOutOfBounds);
            P = OxaVec3(7, 7, 7);
            EXPECT_FALSE(frame(i));
            EXPECT_EQ(P.x, 7.0f);
            EXPECT_EQ(Reports(CBranchMeshNode::c_nMessageAnchorOutOfBounds), nBefore + 1);
            EXPECT_EQ(m_node.GetVertexColorAtAnchor(i, false, OxaVec3(), 0.0f), OxaVec3(0, 0, 0));
            EXPECT_EQ(Reports(CBranchMeshNode::c_nMessageAnchorOutOfBounds), nBefore + 2);
            std::fill(afWind, afWind + 12, 3.0f);
            m_node.GetWindData(afWind, i, 0, nLevels, false, 0.0f);
            EXPECT_EQ(Reports(CBranchMeshNode::c_nMessageAnchorOutOfBounds), nBefore + 3);
            float afNeutral[12] = {};
            if (nWindType == 6)
                afNeutral[8] = afNeutral[9] = 50.5099f;
            if (nWindType == 7)
                for (int k = 0; k < 4; ++k)
                    afNeutral[3 * k] = 0.0001f, afNeutral[3 * k + 1] = 50.5099f;
            for (int k = 0; k < 12; ++k)
                EXPECT_EQ(afWind[k], afNeutral[k]) << k;
        }

    // Children at the anchors: filter 0 takes every anchor within [start, end], a filter only its own ID.
    struct SCase
    {
            int nFilter;
            float fStart, fEnd;
            std::vector<int> vecAnchors;
    };
    const SCase asCases[] = {{0, 0.0f, 1.0f, {0, 1, 2, 3, 4}}, {0, 0.2f, 0.6f, {1, 3, 4}}, {2, 0.0f, 1.0f, {1}},
                             {1, 0.0f, 0.5f, {0, 3, 4}}};
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(testing::Message() << sCase.nFilter << " " << sCase.fStart << " " << sCase.fEnd);
        ChildPlacementQueue queue;
        m_node.PlaceOnMesh(queue, m_pGenerator.get(), 0, sCase.nFilter, sCase.fStart, sCase.fEnd);
        std::vector<int> vecAnchors;
        for (const SChildPlacement& s : queue)
        {
            vecAnchors.push_back(s.m_nAnchorIndex);
            EXPECT_GE(s.m_fPosition, sCase.fStart);
            EXPECT_LE(s.m_fPosition, sCase.fEnd);
        }
        EXPECT_EQ(vecAnchors, sCase.vecAnchors);
    }

    // Without the mesh: no anchors, no report.
    m_node.m_nMeshId = -3;
    const size_t nBefore = Reports(CBranchMeshNode::c_nMessageAnchorOutOfBounds);
    EXPECT_FALSE(frame(0));
    ChildPlacementQueue queue;
    m_node.PlaceOnMesh(queue, m_pGenerator.get(), 0, 0, 0.0f, 1.0f);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(Reports(CBranchMeshNode::c_nMessageAnchorOutOfBounds), nBefore);
}

TEST_F(BranchMeshNodeTest, PlacementAppliedToAHandleMatrix)
{
    // Node at (1, 2, 3) turned a quarter about Z: a handle at the origin of the node frame lands on the node,
    // its X axis along the node's X (0, 1, 0).
    m_node.m_vecPos = OxaVec3(1, 2, 3);
    m_node.m_matFrame = CBranchMeshNode::TurnMeshFrame(OxaMatrix3(), 0.0f, 0.0f, 0.25f);
    OxaMatrix4 M;
    m_node.ApplyPlacementToMatrix(M);
    EXPECT_NEAR(M.m[12], 1.0f, 1e-6f);
    EXPECT_NEAR(M.m[13], 2.0f, 1e-6f);
    EXPECT_NEAR(M.m[14], 3.0f, 1e-6f);
    const OxaVec3 X = TransformPointByMatrix4(OxaVec3(1, 0, 0), M) - OxaVec3(1, 2, 3);
    EXPECT_NEAR((X - OxaVec3(0, 1, 0)).Length(), 0.0f, 1e-6f);
    // A handle matrix that already moves and turns: M * [F | P].
    OxaMatrix4 H;
    H.m[0] = 0.0f, H.m[1] = 0.0f, H.m[2] = 1.0f; // X -> Z
    H.m[8] = -1.0f, H.m[9] = 0.0f, H.m[10] = 0.0f; // Z -> -X
    H.m[12] = 10.0f;
    m_node.ApplyPlacementToMatrix(H);
    const OxaVec3 Q = TransformPointByMatrix4(OxaVec3(1, 0, 0), H);
    // Node frame: (1,0,0) -> (0,1,0), plus (1,2,3) = (1,3,3); then the handle: (-3, 3, 1) + (10, 0, 0).
    EXPECT_NEAR((Q - OxaVec3(7, 3, 1)).Length(), 0.0f, 1e-5f);
    // An unturned frame leaves the rotation alone.
    m_node.m_matFrame.SetIdentity();
    m_node.m_vecPos = OxaVec3(0, 0, 0);
    OxaMatrix4 I;
    m_node.ApplyPlacementToMatrix(I);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(I.m[i], OxaMatrix4().m[i]) << i;
}

TEST_F(BranchMeshNodeTest, AnchorFramesFollowTheSpineOfTheBranch)
{
    // A mesh of one triangle whose anchor lies at y = 1 of the level's extent 0 .. 2, a frame of identity axes.
    std::string strName = "mesh along a branch";
    CAssets& assets = m_model.GetAssets();
    CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
    sMesh.Lods.assign(1, SMeshLod());
    SMeshLod& sLevel = sMesh.Lods[0];
    const std::vector<OxaVec3> vecCorners = {OxaVec3(0, 0, 0), OxaVec3(1, 2, 0), OxaVec3(0, 2, 0)};
    sLevel.Vertices.resize(3);
    for (size_t i = 0; i < 3; ++i)
        sLevel.Vertices[i].Position = vecCorners[i];
    sLevel.Indices = {0, 1, 2};
    sLevel.Extents.m_vecMin = OxaVec3(0, 0, 0);
    sLevel.Extents.m_vecMax = OxaVec3(1, 2, 0);
    SMeshLeafReference sAnchor;
    sAnchor.Triangle = 0;
    sAnchor.Position = OxaVec3(0.5f, 0.25f, 0.25f); // y = 0.25 x 2 + 0.25 x 2 = 1
    sAnchor.AxisX = OxaVec3(1, 0, 0);
    sAnchor.AxisY = OxaVec3(0, 1, 0);
    sAnchor.AxisZ = OxaVec3(0, 0, 1);
    sLevel.LeafReferences = {sAnchor};
    m_node.m_nMeshId = sMesh.ID;
    PlaceWithTriangles(vecCorners, {0, 1, 2});
    m_node.m_fMeshScale = 1.0f;

    // The branch's spine turns a quarter about Z between arc lengths 0 and 1, then runs on to 2.
    CBranchNode branch;
    branch.m_vecSpine.resize(3);
    for (size_t j = 0; j < 3; ++j)
        branch.m_vecSpine[j].m_fDistance = static_cast<float>(j);
    for (size_t j = 1; j < 3; ++j)
    {
        branch.m_vecSpine[j].m_vecAxisA = OxaVec3(0, 1, 0);
        branch.m_vecSpine[j].m_vecAxisB = OxaVec3(-1, 0, 0);
    }
    m_node.m_pBranchNode = &branch;
    struct SCase
    {
            const char* szName;
            float fStart; // the deformation start S: s = 0.5 + S
            OxaVec3 X, Y, Z;
    };
    const float h = std::sqrt(0.5f);
    const SCase asCases[] = {
        // Half way between the first two points: the axes interpolated, then X' = A, Y' = C, Z' = -B.
        {"between points", 0.0f, OxaVec3(h, h, 0), OxaVec3(0, 0, 1), OxaVec3(h, -h, 0)},
        // Past the last point: its axes.
        {"past the end", 5.0f, OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), OxaVec3(1, 0, 0)},
        // Before the spine starts: the mesh frame itself.
        {"before the start", -1.0f, OxaVec3(1, 0, 0), OxaVec3(0, 1, 0), OxaVec3(0, 0, 1)},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        m_node.m_fDeformationStart = sCase.fStart;
        OxaVec3 P;
        OxaMatrix3 F, A;
        float fDistance = 0.0f, fRadius = 0.0f;
        ASSERT_TRUE(m_node.EvaluateFrame(0, P, F, A, fDistance, 0.0f, 0.0f, fRadius, nullptr, 0, nullptr, 0));
        EXPECT_NEAR((P - OxaVec3(0.25f, 1.0f, 0.0f)).Length(), 0.0f, 1e-6f);
        for (int c = 0; c < 3; ++c)
        {
            const OxaVec3 aExpected[] = {sCase.X, sCase.Y, sCase.Z};
            EXPECT_NEAR((F.GetColumn(c) - aExpected[c]).Length(), 0.0f, 1e-5f) << c;
        }
    }
    m_node.m_pBranchNode = nullptr;
}

namespace
{
// A library mesh of one level over the points (a fan of triangles from the first point), its y extent set.
int32_t AddPointMesh(CTreeModel& model, const std::vector<OxaVec3>& vecPoints, float fMinY, float fMaxY)
{
    std::string strName = "points";
    CAssets& assets = model.GetAssets();
    CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
    sMesh.Lods.assign(1, SMeshLod());
    SMeshLod& sLevel = sMesh.Lods[0];
    for (const OxaVec3& p : vecPoints)
    {
        SMeshVertex& v = sLevel.Vertices.emplace_back();
        v.Position = p;
        v.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
        v.Tangent = OxaVec3(1.0f, 0.0f, 0.0f);
        v.Binormal = OxaVec3(0.0f, 1.0f, 0.0f);
        sLevel.VertexDistances.push_back(0.5f);
    }
    for (int32_t i = 1; i + 1 < static_cast<int32_t>(vecPoints.size()); ++i)
        sLevel.Indices.insert(sLevel.Indices.end(), {0, i, i + 1});
    sLevel.Extents.m_vecMin = OxaVec3(-1.0f, fMinY, -1.0f);
    sLevel.Extents.m_vecMax = OxaVec3(1.0f, fMaxY, 1.0f);
    sLevel.OrigExtents = sLevel.Extents;
    return sMesh.ID;
}

// A branch whose spine runs straight up +z through the points at the arc lengths, axes A = +x, B = +y, C = +z,
// normalised positions spread evenly from 0 to 1.
void StraightSpine(CBranchNode& branch, const std::vector<float>& vecLengths)
{
    branch.m_vecSpine.resize(vecLengths.size());
    for (size_t j = 0; j < vecLengths.size(); ++j)
    {
        SFrameVertex& p = branch.m_vecSpine[j];
        p.m_vecPosition = OxaVec3(0.0f, 0.0f, vecLengths[j]);
        p.m_fDistance = vecLengths[j];
        p.m_fT = vecLengths.size() > 1 ? static_cast<float>(j) / static_cast<float>(vecLengths.size() - 1) : 0.0f;
    }
}
} // namespace

TEST_F(BranchMeshNodeTest, DeformationSamplesTheSpineBeforeBetweenAndPastItsPoints)
{
    // L = 2 ("Mesh:Scale" 2, not locked to a parent), E = 1, S = 0: s = 2 p.y. Radial offsets p.x L along
    // X' = A = +x and p.z L along Z' = -B = -y.
    m_node.m_pPropertyValues[eBranchMeshRecordMeshScale].fValue = 2.0f;
    m_node.m_pPropertyValues[eBranchMeshRecordDeformationLockToParent].nValue = 0;
    m_node.m_pPropertyValues[eBranchMeshRecordDeformationRadialScale].fValue = 1.0f;
    const std::vector<OxaVec3> vecPoints = {OxaVec3(0.1f, 0.0f, 0.0f), OxaVec3(0.0f, -0.5f, 0.1f),
                                            OxaVec3(0.0f, 0.25f, 0.0f), OxaVec3(0.0f, 1.5f, 0.0f)};
    m_node.m_nMeshId = AddPointMesh(m_model, vecPoints, 0.0f, 1.0f);
    m_node.SetState(CNode::c_uiStateValidPosition, true);
    struct SCase
    {
            const char* szName;
            std::vector<float> vecLengths;
            OxaVec3 aExpected[4];
            float afWeight[4];
    };
    const SCase asCases[] = {
        // Two points: the only segment is the last one, never interpolated; weight 1 for every s >= 0.
        {"two points",
         {0.0f, 2.0f},
         {OxaVec3(0.2f, 0.0f, 0.0f), OxaVec3(0.0f, -0.2f, -1.0f), OxaVec3(0.0f, 0.0f, 0.5f), OxaVec3(0.0f, 0.0f, 3.0f)},
         {1.0f, 0.0f, 1.0f, 1.0f}},
        // Three points: s = 0.5 falls between the first two and takes their interpolated weight.
        {"three points",
         {0.0f, 1.0f, 2.0f},
         {OxaVec3(0.2f, 0.0f, 0.0f), OxaVec3(0.0f, -0.2f, -1.0f), OxaVec3(0.0f, 0.0f, 0.5f), OxaVec3(0.0f, 0.0f, 3.0f)},
         {0.0f, 0.0f, 0.25f, 1.0f}},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        CBranchNode branch;
        StraightSpine(branch, sCase.vecLengths);
        m_node.m_pBranchNode = &branch;
        m_node.DeformAlongBranch(m_node.m_sLod0, 0, 0.0f);
        const CSkin& skin = m_node.m_sLod0.m_acSkins[0];
        ASSERT_EQ(skin.m_uiNumVertices, 4u);
        EXPECT_FLOAT_EQ(m_node.m_fMeshScale, 2.0f);
        for (uint32_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR((skin.m_pVertices[i].in_vPosition.GetXYZ() - sCase.aExpected[i]).Length(), 0.0f, 1e-6f);
            EXPECT_FLOAT_EQ(skin.m_pVertexData[i].afNodeValues1[0], sCase.afWeight[i]);
        }
        // p.y = 0 with S = 0 sits on spine point 0 exactly.
        const SSkinVertexData& d = skin.m_pVertexData[0];
        EXPECT_EQ(OxaVec3(d.afNodeValues2[0], d.afNodeValues2[1], d.afNodeValues2[2]).Length(), 0.0f);
        // The node and mesh frames become spine point 0's mesh frame.
        ExpectAxes(m_node.m_matMeshFrame, OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), OxaVec3(0, -1, 0));
        EXPECT_EQ(m_node.m_cCopySkin.m_uiNumVertices, 4u);
    }

    // Equal minimum and maximum y, a spine without points, a mesh the library does not know: an empty record.
    CBranchNode branch;
    StraightSpine(branch, {0.0f, 2.0f});
    m_node.m_pBranchNode = &branch;
    m_node.m_nMeshId = AddPointMesh(m_model, vecPoints, 0.5f, 0.5f);
    m_node.DeformAlongBranch(m_node.m_sLod0, 0, 0.0f);
    EXPECT_EQ(m_node.m_sLod0.m_acSkins[0].m_uiNumVertices, 0u);
    m_node.m_nMeshId = AddPointMesh(m_model, vecPoints, 0.0f, 1.0f);
    branch.m_vecSpine.clear();
    m_node.m_vecRays.push_back(OxaVec3());
    m_node.DeformAlongBranch(m_node.m_sLod0, 0, 0.0f);
    EXPECT_EQ(m_node.m_sLod0.m_acSkins[0].m_uiNumVertices, 0u);
    EXPECT_TRUE(m_node.m_vecRays.empty());
    m_node.m_nMeshId = 4711;
    StraightSpine(branch, {0.0f, 2.0f});
    m_node.DeformAlongBranch(m_node.m_sLod0, 0, 0.0f);
    EXPECT_EQ(m_node.m_sLod0.m_acSkins[0].m_uiNumVertices, 0u);
    m_node.m_pBranchNode = nullptr;
}

TEST_F(BranchMeshNodeTest, TheDeformationStartShiftsTheMeshAlongTheSpineAndTheLengthTakesTheGroupFactor)
{
    // A parent of length 3 and a group factor 0.5; a branch of length 4 whose straight spine runs up +z with
    // points at 0, 1, 2 and 4 (normalised positions 0, 1/3, 2/3, 1). On a straight spine a vertex lands at
    // (p.x L rs, -p.z L rs, s) with s = p.y / E x L + S, whichever spine sample it takes; the mesh's extent in y
    // runs from -0.5 to 1.5 (E = 2, p.y is not shifted by the minimum).
    CScriptedNode parent;
    parent.m_fnLength = [](const CScriptedNode&) { return 3.0f; };
    m_node.LinkTo(&parent, true);
    m_node.m_fGroupFactor = 0.5f;
    CBranchNode branch;
    StraightSpine(branch, {0.0f, 1.0f, 2.0f, 4.0f});
    branch.m_fReportedLength = 4.0f;
    m_node.m_pBranchNode = &branch;
    const std::vector<OxaVec3> vecPoints = {OxaVec3(0.2f, 0.0f, 0.0f), OxaVec3(0.0f, 1.0f, 0.2f),
                                            OxaVec3(0.1f, 2.0f, -0.1f)};
    m_node.m_nMeshId = AddPointMesh(m_model, vecPoints, -0.5f, 1.5f);
    m_node.m_pPropertyValues[eBranchMeshRecordMeshScale].fValue = 2.0f;
    m_node.m_pPropertyValues[eBranchMeshRecordMeshPlusPercentOfParent].fValue = 0.5f;
    m_node.SetState(CNode::c_uiStateValidPosition, true);
    struct SCase
    {
            const char* szName;
            bool bLocked;
            float fStartAbsolute, fStartOfParent, fRadialScale;
            float L, S;
            float afWeight[3]; // the normalised spine position at each s (1 on the last segment)
    };
    const SCase asCases[] = {
        // Locked: L = parent length 3 x group factor 0.5.
        {"locked, absolute start", true, 0.5f, 0.0f, 1.0f, 1.5f, 0.5f, {1.0f / 6.0f, 1.25f / 3.0f, 1.0f}},
        // S = branch length 4 x 0.25 - 0.25.
        {"locked, start by the branch length", true, -0.25f, 0.25f, 0.5f, 1.5f, 0.75f,
         {0.25f, 1.5f / 3.0f, 1.0f}},
        // Not locked: L = (3 x 0.5 + 2 x 1) x 0.5.
        {"free", false, 0.25f, 0.0f, 1.0f, 1.75f, 0.25f, {0.25f / 3.0f, 1.125f / 3.0f, 1.0f}},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        m_node.m_pPropertyValues[eBranchMeshRecordDeformationLockToParent].nValue = sCase.bLocked ? 1 : 0;
        m_node.m_pPropertyValues[eBranchMeshRecordDeformationStartAbsolute].fValue = sCase.fStartAbsolute;
        m_node.m_pPropertyValues[eBranchMeshRecordDeformationStartPlusPercentOfParent].fValue = sCase.fStartOfParent;
        m_node.m_pPropertyValues[eBranchMeshRecordDeformationRadialScale].fValue = sCase.fRadialScale;
        m_node.DeformAlongBranch(m_node.m_sLod0, 0, 0.0f);
        EXPECT_FLOAT_EQ(m_node.m_fMeshScale, sCase.L);
        EXPECT_FLOAT_EQ(m_node.m_fDeformationStart, sCase.S);
        const CSkin& skin = m_node.m_sLod0.m_acSkins[0];
        ASSERT_EQ(skin.m_uiNumVertices, 3u);
        const float rs = sCase.fRadialScale;
        for (uint32_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            const OxaVec3& p = vecPoints[i];
            const OxaVec3 expected(p.x * sCase.L * rs, -p.z * sCase.L * rs, p.y / 2.0f * sCase.L + sCase.S);
            EXPECT_NEAR((skin.m_pVertices[i].in_vPosition.GetXYZ() - expected).Length(), 0.0f, 1e-5f);
            EXPECT_NEAR(skin.m_pVertexData[i].afNodeValues1[0], sCase.afWeight[i], 1e-6f);
        }
        // The height range the masks of children read: the mesh's z from -0.1 to 0.2, times L.
        EXPECT_FLOAT_EQ(m_node.m_afHeightRange[0], -0.1f * sCase.L);
        EXPECT_FLOAT_EQ(m_node.m_afHeightRange[1], 0.2f * sCase.L);
    }
    m_node.m_pBranchNode = nullptr;
    m_node.LinkTo(nullptr, true);
}

TEST_F(BranchMeshNodeTest, RigidMappingLiftsTheOriginColoursAndLevelsOfDetail)
{
    m_node.m_pPropertyValues[eBranchMeshRecordMeshScale].fValue = 2.0f;
    m_node.m_nMeshId = AddPointMesh(m_model, {OxaVec3(0, 0, 0), OxaVec3(1, 0, 0.5f), OxaVec3(0, 1, -0.25f)}, 0, 1);
    m_node.m_vecPos = OxaVec3(0.0f, 0.0f, 0.0f);
    m_node.m_matMeshFrame.SetIdentity();
    m_node.SetState(CNode::c_uiStateValidPosition, true);
    // Vertex colours: each channel its value (curves at 1), packed as int(x x 255 + 0.5).
    m_model.m_bComputeVertexColors = true;
    m_node.m_pPropertyValues[eBranchMeshRecordVertexColorRedValue].fValue = 0.5f;
    m_node.m_pPropertyValues[eBranchMeshRecordVertexColorGreenValue].fValue = 0.2f;
    m_node.m_pPropertyValues[eBranchMeshRecordVertexColorBlueValue].fValue = 1.0f;
    m_node.PlaceMeshRigid(m_node.m_sLod0, 0, 0.0f);
    m_model.m_bComputeVertexColors = false;
    const CSkin& skin = m_node.m_sLod0.m_acSkins[0];
    ASSERT_EQ(skin.m_uiNumVertices, 3u);
    const float L = 2.0f;
    // The vertex at the local origin of a node at the world origin ends 0.001 L above it; its LOD position stays.
    EXPECT_EQ(skin.m_pVertices[0].in_vPosition.GetXYZ().z, 0.001f * L);
    EXPECT_EQ(skin.m_pVertices[0].in_vLodData.GetXYZ().Length(), 0.0f);
    EXPECT_EQ(skin.m_pVertices[1].in_vPosition.GetXYZ().z, 0.5f * L);
    EXPECT_FLOAT_EQ(m_node.m_afHeightRange[0], -0.25f * L);
    EXPECT_FLOAT_EQ(m_node.m_afHeightRange[1], 0.5f * L);
    const uint32_t uiColor = 128u | (51u << 8) | (255u << 16) | (255u << 24);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(skin.m_pVertices[i].in_vColor, uiColor) << i;

    // Levels of detail: level 2 collapsed leaves the main skin's LOD positions, level 1 collapsed sets them to
    // each vertex's spine point (the node position for a rigid mesh, "Treat as" "Branches").
    m_node.AllocateLodRecords(3);
    CSkin& main = m_node.m_sLod0.m_acSkins[0];
    m_node.m_vecPos = OxaVec3(0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < 3; ++i)
        main.m_pVertices[i].in_vLodData = OxaVec4(9.0f, 9.0f, 9.0f, 1.0f);
    const SVisibilityInfo sInfo;
    m_node.ComputeLodGeometry(2, true, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(m_node.IsLodEmpty(2));
    EXPECT_EQ(main.m_pVertices[1].in_vLodData.x, 9.0f);
    m_node.ComputeLodGeometry(1, true, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(m_node.IsLodEmpty(1));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(main.m_pVertices[i].in_vLodData.GetXYZ().Length(), 0.0f) << i;
    // Not collapsed: the level is mapped again and shows its own positions.
    m_node.ComputeLodGeometry(1, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_FALSE(m_node.IsLodEmpty(1));
    EXPECT_EQ(m_node.GetLodRecord(1)->m_acSkins[0].m_uiNumVertices, 3u);
    // A zero first normal leaves every level empty.
    main.m_pVertices[0].in_vNormal = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
    m_node.ComputeLodGeometry(1, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(m_node.IsLodEmpty(1));
    m_node.ComputeLodGeometry(0, false, 0.0f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(m_node.IsLodEmpty(0));
    // A main skin without vertices leaves the level empty too.
    main.m_pVertices[0].in_vNormal = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
    m_node.ComputeLodGeometry(1, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    ASSERT_FALSE(m_node.IsLodEmpty(1));
    main.m_uiNumVertices = 0;
    m_node.ComputeLodGeometry(1, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(m_node.IsLodEmpty(1));

    // A mesh the library does not know: an empty record, the ray list cleared.
    m_node.m_nMeshId = 4711;
    m_node.m_vecRays.push_back(OxaVec3());
    m_node.PlaceMeshRigid(m_node.m_sLod0, 0, 0.0f);
    EXPECT_EQ(m_node.m_sLod0.m_acSkins[0].m_uiNumVertices, 0u);
    EXPECT_TRUE(m_node.m_vecRays.empty());
}

TEST_F(BranchMeshNodeTest, APaintedDisplacementMovesRigidVerticesAlongTheirNormals)
{
    // Four vertices, each with its own normal and texture coordinates, on a map of 3 x 2 values (texel (c, r) at
    // c + 3 r); u = v = 1 stays on the last column and row.
    struct SVertex
    {
            OxaVec3 p, n;
            float u, v;
            float fValue; // the texel the coordinates pick
    };
    const float c = 0.6f, s = 0.8f;
    const SVertex asVertices[] = {
        {OxaVec3(0, 0, 0), OxaVec3(0, 0, 1), 0.1f, 0.2f, 0.5f},
        {OxaVec3(1, 0, 0), OxaVec3(1, 0, 0), 0.9f, 0.2f, 1.5f},
        {OxaVec3(0, 1, 0), OxaVec3(0, c, s), 0.4f, 0.7f, -1.0f},
        {OxaVec3(1, 1, 0), OxaVec3(0, 0, -1), 1.0f, 1.0f, 0.25f},
    };
    std::string strName = "painted";
    CAssets& assets = m_model.GetAssets();
    CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
    sMesh.Lods.assign(1, SMeshLod());
    SMeshLod& sLevel = sMesh.Lods[0];
    for (const SVertex& sVertex : asVertices)
    {
        SMeshVertex& v = sLevel.Vertices.emplace_back();
        v.Position = sVertex.p;
        v.Normal = sVertex.n;
        v.TexCoord.x = sVertex.u;
        v.TexCoord.y = sVertex.v;
    }
    sLevel.Indices = {0, 1, 2, 2, 1, 3};
    m_node.m_nMeshId = sMesh.ID;
    m_node.m_pPropertyValues[eBranchMeshRecordMeshScale].fValue = 2.0f;
    m_node.m_vecPos = OxaVec3(1.0f, 0.0f, 0.0f);
    m_node.m_matMeshFrame.SetIdentity();
    m_node.SetState(CNode::c_uiStateValidPosition, true);
    ASSERT_GT(m_node.EnsureEditData(), 0);
    SPaintBuffer& sMap = m_node.m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement];
    sMap.m_nWidth = 3;
    sMap.m_nHeight = 2;
    sMap.m_vecData = {0.5f, 9.0f, 1.5f, 9.0f, -1.0f, 0.25f};
    m_node.PlaceMeshRigid(m_node.m_sLod0, 0, 0.0f);
    const CSkin& skin = m_node.m_sLod0.m_acSkins[0];
    ASSERT_EQ(skin.m_uiNumVertices, 4u);
    const float L = 2.0f;
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SVertex& sVertex = asVertices[i];
        const OxaVec3 P = m_node.m_vecPos + sVertex.p * L;
        // Moved by value x L x 0.1 along the normal; the LOD position keeps the undisplaced point.
        EXPECT_NEAR((skin.m_pVertices[i].in_vPosition.GetXYZ() - (P + sVertex.n * (sVertex.fValue * L * 0.1f))).Length(),
                    0.0f, 1e-6f);
        EXPECT_NEAR((skin.m_pVertices[i].in_vLodData.GetXYZ() - P).Length(), 0.0f, 1e-6f);
    }
    // A map smaller than its size says is no map.
    sMap.m_vecData.resize(5);
    m_node.PlaceMeshRigid(m_node.m_sLod0, 0, 0.0f);
    EXPECT_EQ(skin.m_pVertices[0].in_vPosition.GetXYZ(), m_node.m_vecPos);
}

namespace branch_mesh_node_test
{
// A parent whose colour query answers one colour everywhere.
class CColouredParent : public CScriptedNode
{
    public:
        OxaVec3 GetVertexColorAtAnchor(int, bool, const OxaVec3&, float) const override { return m_vecColor; }
        OxaVec3 m_vecColor;
};

uint32_t PackBytes(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}
} // namespace branch_mesh_node_test

TEST_F(BranchMeshNodeTest, WindType8TakesTheParentOrSpineColourWithoutComputedColours)
{
    using namespace branch_mesh_node_test;
    CColouredParent parent;
    parent.m_vecColor = OxaVec3(0.2f, 1.5f, -0.1f); // clamped: 51, 255, 0
    m_node.LinkTo(&parent, true);
    m_node.m_pPropertyValues[eBranchMeshRecordMeshScale].fValue = 2.0f;
    m_node.m_pPropertyValues[eBranchMeshRecordDeformationLockToParent].nValue = 0;
    m_node.m_pPropertyValues[eBranchMeshRecordDeformationRadialScale].fValue = 1.0f;
    // s = 2 p.y: 0.3 (from point 0 to 1: red 0.3 x 202 = 60.6 rounds to 61), 1.5 (the last segment: point 1), 3
    // (past the end).
    m_node.m_nMeshId = AddPointMesh(m_model, {OxaVec3(0, 0.15f, 0), OxaVec3(0, 0.75f, 0), OxaVec3(0, 1.5f, 0)}, 0, 1);
    m_node.m_vecPos = OxaVec3(1.0f, 0.0f, 0.0f);
    m_node.m_matMeshFrame.SetIdentity();
    m_node.SetState(CNode::c_uiStateValidPosition, true);
    CBranchNode branch;
    StraightSpine(branch, {0.0f, 1.0f, 2.0f});
    branch.m_vecSpine[0].m_uColor = PackBytes(0, 100, 200, 7);
    branch.m_vecSpine[1].m_uColor = PackBytes(202, 100, 0, 9);
    branch.m_vecSpine[2].m_uColor = PackBytes(10, 20, 30, 0);
    struct SCase
    {
            const char* szName;
            int nWindType;
            bool bAlongBranch;
            uint32_t auiExpected[3];
    };
    const uint32_t uiWhite = 0xFFFFFFFFu, uiParent = PackBytes(51, 255, 0, 255);
    const SCase asCases[] = {
        {"rigid, wind type 8: the parent's colour", 8, false, {uiParent, uiParent, uiParent}},
        {"rigid, wind type 6: white", 6, false, {uiWhite, uiWhite, uiWhite}},
        {"along the branch, wind type 8: the sample's colour",
         8,
         true,
         {PackBytes(61, 100, 140, 255), PackBytes(202, 100, 0, 255), PackBytes(10, 20, 30, 255)}},
        {"along the branch, wind type 9: white", 9, true, {uiWhite, uiWhite, uiWhite}},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        m_model.m_sWindConfig.Type = sCase.nWindType;
        m_node.m_pBranchNode = sCase.bAlongBranch ? &branch : nullptr;
        if (sCase.bAlongBranch)
            m_node.DeformAlongBranch(m_node.m_sLod0, 0, 0.0f);
        else
            m_node.PlaceMeshRigid(m_node.m_sLod0, 0, 0.0f);
        const CSkin& skin = m_node.m_sLod0.m_acSkins[0];
        ASSERT_EQ(skin.m_uiNumVertices, 3u);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(skin.m_pVertices[i].in_vColor, sCase.auiExpected[i]) << std::hex << i;
    }
    m_node.m_pBranchNode = nullptr;
    m_node.LinkTo(nullptr, true);
}

TEST_F(BranchMeshNodeTest, HandEditsFollowTheMappingAndAChangedVertexCountReportsTheirLoss)
{
    m_node.m_pPropertyValues[eBranchMeshRecordMeshScale].fValue = 1.0f;
    m_node.m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
    m_node.m_matMeshFrame.SetIdentity();
    m_node.SetState(CNode::c_uiStateValidPosition, true);
    m_node.EnsureEditData();
    const std::vector<OxaVec3> vecThree = {OxaVec3(0.5f, 0, 0), OxaVec3(1, 0, 0.5f), OxaVec3(0, 1, 0)};
    const int32_t nThree = AddPointMesh(m_model, vecThree, 0, 1);
    const CSkin& skin = m_node.m_sLod0.m_acSkins[0];
    for (bool bAlongBranch : {false, true})
    {
        SCOPED_TRACE(bAlongBranch ? "along a branch" : "rigid");
        CBranchNode branch;
        StraightSpine(branch, {0.0f, 2.0f});
        m_node.m_pBranchNode = bAlongBranch ? &branch : nullptr;
        const auto map = [&]() {
            if (bAlongBranch)
                m_node.DeformAlongBranch(m_node.m_sLod0, 0, 0.0f);
            else
                m_node.PlaceMeshRigid(m_node.m_sLod0, 0, 0.0f);
        };
        m_node.m_nMeshId = nThree;
        map();
        ASSERT_EQ(skin.m_uiNumVertices, 3u);
        const OxaVec3 vecUnedited = skin.m_pVertices[1].in_vPosition.GetXYZ();
        CVertexEditor* pEditor = m_node.GetVertexEditor(0, 0, false);
        ASSERT_NE(pEditor, nullptr);
        ASSERT_EQ(pEditor->m_vecMoves.size(), 3u);
        // A move of 0.5 along the vertex's normal, re-applied by the next mapping.
        pEditor->m_vecMoves[1] = OxaVec3(0.0f, 0.0f, 0.5f);
        const OxaVec3 vecNormal = skin.m_pVertices[1].in_vNormal.GetXYZ();
        map();
        EXPECT_NEAR((skin.m_pVertices[1].in_vPosition.GetXYZ() - (vecUnedited + vecNormal * 0.5f)).Length(), 0.0f,
                    1e-5f);
        // The rigid pass left four vertices' edits behind: the first mapping along the branch lost them.
        EXPECT_EQ(Reports(CBranchMeshNode::c_nMessageVertexEditsLost), bAlongBranch ? 2u : 0u);
        // One vertex more: the edits are reset and message 104 tells the user.
        m_node.m_nMeshId = AddPointMesh(m_model, {vecThree[0], vecThree[1], vecThree[2], OxaVec3(0, 0.5f, 1)}, 0, 1);
        map();
        ASSERT_EQ(skin.m_uiNumVertices, 4u);
        EXPECT_EQ(Reports(CBranchMeshNode::c_nMessageVertexEditsLost), bAlongBranch ? 3u : 1u);
        EXPECT_NEAR((skin.m_pVertices[1].in_vPosition.GetXYZ() - vecUnedited).Length(), 0.0f, 1e-6f);
    }
    m_node.m_pBranchNode = nullptr;
}

namespace branch_mesh_node_test
{
// The corners and triangles of a four-sided tube of radius 0.1 around +y from y0 to y1.
void SquareTube(float y0, float y1, std::vector<OxaVec3>& vecCorners, std::vector<uint32_t>& vecIndices)
{
    const OxaVec3 aRound[4] = {OxaVec3(0.1f, 0, 0), OxaVec3(0, 0, 0.1f), OxaVec3(-0.1f, 0, 0), OxaVec3(0, 0, -0.1f)};
    vecCorners.clear();
    vecIndices.clear();
    for (float y : {y0, y1})
        for (const OxaVec3& r : aRound)
            vecCorners.push_back(OxaVec3(r.x, y, r.z));
    for (uint32_t i = 0; i < 4; ++i)
    {
        const uint32_t a = i, b = (i + 1) % 4, c = a + 4, d = b + 4;
        vecIndices.insert(vecIndices.end(), {a, c, b, b, c, d});
    }
}
} // namespace branch_mesh_node_test

TEST_F(BranchMeshNodeTest, AWeldWithoutASurfaceCastsTenRaysAndReportsTheDiscs)
{
    using namespace branch_mesh_node_test;
    // L = 1 at the origin, S = D = 0.5: ring 1 at y = 0.05, ring 2 pulled back to y = 0.005. No parent: no
    // surface to cast at, so every ray misses.
    struct SCase
    {
            const char* szName;
            float y0, y1; // the tube's ends
            float fSpread;
            bool bKeep;
            float fDistance; // "Weld:Distance" D: ring 2 D x 0.1 below ring 1 unless pulled back to y = 0.005
            OxaVec3 R2;
            // The first vertex below ring 1, (0.1, y0, 0), less its point on the axis: section 2's centre for a
            // vertex below ring 2, else the axis point at its own height.
            OxaVec3 vecOffAxis;
    };
    const SCase asCases[] = {
        {"spread 0, kept", 0.0f, 0.1f, 0.0f, true, 0.5f, OxaVec3(0, 0.005f, 0), OxaVec3(0.1f, -0.005f, 0.0f)},
        {"spread 1, removed", 0.0f, 0.1f, 1.0f, false, 0.5f, OxaVec3(0, 0.005f, 0), OxaVec3(0.1f, -0.005f, 0.0f)},
        // A shorter distance keeps ring 2 where it puts it, below ring 1.
        {"distance 0.2", 0.0f, 0.1f, 0.0f, true, 0.2f, OxaVec3(0, 0.03f, 0), OxaVec3(0.1f, -0.03f, 0.0f)},
        // No triangle crosses a ring: no cut points, each section centred on its ring.
        {"between the rings", 0.01f, 0.04f, 0.0f, true, 0.5f, OxaVec3(0, 0.005f, 0), OxaVec3(0.1f, 0.0f, 0.0f)},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        std::vector<OxaVec3> vecCorners;
        std::vector<uint32_t> vecIndices;
        SquareTube(sCase.y0, sCase.y1, vecCorners, vecIndices);
        PlaceWithTriangles(vecCorners, vecIndices);
        m_node.m_fMeshScale = 1.0f;
        m_node.m_uiMeshFlags = 0;
        m_node.m_vecRays.clear();
        m_node.m_pPropertyValues[eBranchMeshRecordWeldStart].fValue = 0.5f;
        m_node.m_pPropertyValues[eBranchMeshRecordWeldDistance].fValue = sCase.fDistance;
        m_node.m_pPropertyValues[eBranchMeshRecordWeldClearance].fValue = 1.0f;
        m_node.m_pPropertyValues[eBranchMeshRecordWeldGeometrySegments].nValue = 1;
        m_node.m_pPropertyValues[eBranchMeshRecordWeldGeometrySpread].fValue = sCase.fSpread;
        m_node.m_pPropertyValues[eBranchMeshRecordWeldKeep].nValue = sCase.bKeep ? 1 : 0;
        const size_t anBefore[2] = {Reports(CBranchMeshNode::c_nMessageWeldKeptDiscs),
                                    Reports(CBranchMeshNode::c_nMessageWeldRemovedDiscs)};
        m_node.WeldToParent(m_node.m_sLod0);

        EXPECT_EQ(m_node.m_uiMeshFlags & (CBranchMeshNode::c_uiFlagWeldRan | CBranchMeshNode::c_uiFlagWeldFailed),
                  CBranchMeshNode::c_uiFlagWeldRan | CBranchMeshNode::c_uiFlagWeldFailed);
        EXPECT_EQ(Reports(CBranchMeshNode::c_nMessageWeldKeptDiscs), anBefore[0] + (sCase.bKeep ? 1 : 0));
        EXPECT_EQ(Reports(CBranchMeshNode::c_nMessageWeldRemovedDiscs), anBefore[1] + (sCase.bKeep ? 0 : 1));
        EXPECT_EQ(m_node.TestState(CNode::c_uiStateValidPosition), sCase.bKeep);
        EXPECT_EQ(m_node.m_sLod0.m_acSkins[0].m_uiNumVertices > 0, sCase.bKeep);
        EXPECT_EQ(m_node.m_sLod0.m_acSkins[1].m_uiNumVertices, 0u);
        EXPECT_EQ(m_node.m_nRemovedTriangles, 8);

        const OxaVec3 R1(0.0f, 0.05f, 0.0f), R2 = sCase.R2;
        EXPECT_NEAR((m_node.m_avecRingCentres[0] - R1).Length(), 0.0f, 1e-7f);
        EXPECT_NEAR((m_node.m_avecRingCentres[1] - R2).Length(), 0.0f, 1e-7f);
        const OxaVec3 c1 = m_node.m_avecSectionCentres[0];
        if (sCase.y0 > 0.0f)
        {
            EXPECT_EQ(c1, m_node.m_avecRingCentres[0]);
            EXPECT_EQ(m_node.m_avecSectionCentres[1], m_node.m_avecRingCentres[1]);
        }
        else
        {
            // The cut points of each ring lie round the axis: their box is centred on it.
            EXPECT_NEAR((c1 - R1).Length(), 0.0f, 1e-6f);
            EXPECT_NEAR((m_node.m_avecSectionCentres[1] - R2).Length(), 0.0f, 1e-6f);
        }
        // The first vertex below ring 1 missed ten times, then the projection stopped: both ends of each ray,
        // the direction -Y unnormalised, the origin c1 + f (p - Q) with f from 1 + G down to 1.
        ASSERT_EQ(m_node.m_vecRays.size(), 20u);
        const OxaVec3 w = m_node.m_vecRays[18] - c1; // f = 1
        for (int l = 0; l < 10; ++l)
        {
            SCOPED_TRACE(l);
            const OxaVec3 o = m_node.m_vecRays[2 * static_cast<size_t>(l)];
            ASSERT_TRUE(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z));
            EXPECT_NEAR((m_node.m_vecRays[2 * static_cast<size_t>(l) + 1] - o - OxaVec3(0, -1, 0)).Length(), 0.0f, 1e-6f);
            const float f = (static_cast<float>(l) / -9.0f + 1.0f) * sCase.fSpread + 1.0f;
            EXPECT_NEAR((o - (c1 + w * f)).Length(), 0.0f, 1e-6f);
            if (sCase.fSpread == 0.0f)
            {
                EXPECT_EQ(o, m_node.m_vecRays[0]) << "the same ray each time";
            }
        }
        EXPECT_NEAR((w - sCase.vecOffAxis).Length(), 0.0f, 1e-6f) << "the origin lies off the axis, across from the vertex";
    }

    // A triangle whose first corner names no vertex is passed over: seven of the eight are taken.
    std::vector<OxaVec3> vecCorners;
    std::vector<uint32_t> vecIndices;
    SquareTube(0.0f, 0.1f, vecCorners, vecIndices);
    PlaceWithTriangles(vecCorners, vecIndices);
    m_node.m_sLod0.m_acSkins[0].m_pIndices[0] = 0xFFFFFFF0u;
    m_node.m_pPropertyValues[eBranchMeshRecordWeldDistance].fValue = 0.5f;
    m_node.WeldToParent(m_node.m_sLod0);
    EXPECT_EQ(m_node.m_nRemovedTriangles, 7);
}

TEST_F(BranchMeshNodeTest, CollapsedLevelOneMovesTheLodPositionsOfTheMeshAndTheBand)
{
    // The main skin's three vertices and the band's two carry distinct spine points; every LOD position 9.
    PlaceWithTriangles({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}, {0, 1, 2}, OxaVec3(5.0f, 0.0f, 0.0f));
    CSkin& main = m_node.m_sLod0.m_acSkins[0];
    CSkin& band = m_node.m_sLod0.m_acSkins[1];
    band.SetVertexCount(2);
    band.SetTriangleIndexCount(0);
    const auto spinePoint = [](uint32_t i, bool bBand) { return OxaVec3(1.0f + static_cast<float>(i), bBand ? 2.0f : 3.0f, 4.0f); };
    CBranchNode branch;
    StraightSpine(branch, {0.0f, 2.0f});
    struct SCase
    {
            const char* szName;
            int nTreatAs; // item of "Dynamic LOD:Treat as": 0 "Branches", 1 "Leaves", 4 "Mesh"
            bool bOnBranch;
            int nLevel;
            bool bMainToSpine, bMainToNode, bBandToSpine;
    };
    const SCase asCases[] = {
        {"branches on a branch", 0, true, 1, true, false, true},
        {"leaves on a branch", 1, true, 1, false, true, false},
        {"mesh on a branch", 4, true, 1, true, false, false},
        {"branches, rigid", 0, false, 1, true, false, false},
        {"level 2 leaves them", 0, true, 2, false, false, false},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        for (bool bBand : {false, true})
        {
            CSkin& skin = bBand ? band : main;
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            {
                const OxaVec3 s = spinePoint(i, bBand);
                skin.m_pVertexData[i].afNodeValues2[0] = s.x;
                skin.m_pVertexData[i].afNodeValues2[1] = s.y;
                skin.m_pVertexData[i].afNodeValues2[2] = s.z;
                skin.m_pVertices[i].in_vLodData = OxaVec4(9.0f, 9.0f, 9.0f, 1.0f);
            }
        }
        m_node.m_sLod0.m_bEmpty = false;
        m_node.m_pPropertyValues[eBranchMeshRecordDynamicLODTreatAs].nValue = sCase.nTreatAs;
        m_node.m_pBranchNode = sCase.bOnBranch ? &branch : nullptr;
        m_node.m_nMeshId = -3;
        m_node.AllocateLodRecords(3);
        m_node.ComputeLodGeometry(sCase.nLevel, true, 0.5f, 1.0f, 1.0f, SVisibilityInfo(), false);
        EXPECT_TRUE(m_node.IsLodEmpty(sCase.nLevel));
        for (uint32_t i = 0; i < main.m_uiNumVertices; ++i)
        {
            const OxaVec3 expected = sCase.bMainToSpine  ? spinePoint(i, false)
                                     : sCase.bMainToNode ? m_node.m_vecPos
                                                         : OxaVec3(9.0f, 9.0f, 9.0f);
            EXPECT_EQ(main.m_pVertices[i].in_vLodData.GetXYZ(), expected) << "mesh vertex " << i;
        }
        for (uint32_t i = 0; i < band.m_uiNumVertices; ++i)
            EXPECT_EQ(band.m_pVertices[i].in_vLodData.GetXYZ(), sCase.bBandToSpine ? spinePoint(i, true)
                                                                                   : OxaVec3(9.0f, 9.0f, 9.0f))
                << "band vertex " << i;
    }
    m_node.m_pBranchNode = nullptr;
}
