// The leaf-mesh node type: identity and property template, its per-leaf state and queries, "AltOffset" in the
// model file, the numbers older files used, node-edit and generator rows, actions, tabs and the copy of the
// material list.
#include "nodes/LeafMeshNode/LeafMeshNode.h"
#include "RecordingSysApp.h"
#include "TestData.h"
#include "TestPropertyContainer.h"
#include "XmlText.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "render/Light.h"

#include <QFile>
#include <algorithm>
#include <cfloat>
#include <functional>
#include <iostream>
#include <numbers>
#include <pugixml.hpp>
#include <set>

namespace
{
// A tree window whose modes and busy states the test sets, recording the steps of the global-settings action.
class CLeafMeshSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int GetActiveWindType() override { return m_nWindType; }
        bool IsLoadingDocument() override { return m_bLoading; }
        bool IsRestoringSnapshot() override { return m_bRestoring; }
        bool GetUseBackgroundComputing() override { return m_bBackgroundComputing; }
        void SelectAll(bool bSelected) override { m_vecSteps.push_back(bSelected ? "select all" : "deselect all"); }
        void SetStatusText(const std::string& strText) override
        {
            const bool bLightSelected = m_pModel && m_pModel->m_pLight && m_pModel->m_pLight->IsSelected();
            m_vecSteps.push_back("text " + strText + (bLightSelected ? " with the light selected" : ""));
        }
        void ActivateTreeWindow(CTreeWindow* /*pWindow*/) override { m_vecSteps.push_back("refresh panes"); }

        int m_nEditMode = 1;
        int m_nWindType = 9;
        bool m_bLoading = false;
        bool m_bRestoring = false;
        bool m_bBackgroundComputing = false;
        const CTreeModel* m_pModel = nullptr;
        std::vector<std::string> m_vecSteps;
};

class CLeafMeshStderrSysApp : public CNeutralSysApp
{
    public:
        void PrintToConsole(const std::string& strText) override { std::cerr << strText; }
};

// A leaf-mesh generator and one of its nodes; the node is selected in node edit mode by the tests that need
// its own rows.
class LeafMeshNodeTest : public ::testing::Test
{
    protected:
        LeafMeshNodeTest()
        {
            m_sysApp.m_pModel = &m_model;
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
        }
        ~LeafMeshNodeTest() override { m_node.DeleteNodeEditProperties(); }

        OxaProperty* GeneratorProperty(int nRecord) const { return m_pGenerator->GetDerivedProperties()[nRecord]; }
        const SPropertyRecord& Record(int nRecord) const { return m_node.GetPropertyRecords()[nRecord]; }
        int RecordOf(const std::string& strName) const { return m_node.GetPropertyIndexMap().at(strName); }
        // Gives record nRecord of the node an edit with the offset word.
        void Edit(int nRecord, int32_t nOffset)
        {
            m_node.m_aEdits.emplace_back();
            m_node.m_aEdits.back().nOffset = nOffset;
            m_node.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(m_node.m_aEdits.size() - 1);
        }
        void SelectForNodeEditing()
        {
            m_node.SetSelected(true);
            ASSERT_NE(m_node.m_pNodeEditProperties, nullptr);
        }
        bool RowShown(const char* szName) { return m_node.IsPropertyVisible(m_node.FindProperty(szName)); }
        bool GeneratorRowShown(int nRecord, bool bVertexColors = false) const
        {
            return m_template.IsGeneratorPropertyVisible(GeneratorProperty(nRecord),
                                                         m_pGenerator->GetDerivedProperties(), false, bVertexColors);
        }

        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator; // outlives the nodes, which refer to it
        CLeafMeshNode m_template;
        CLeafMeshNode m_node;
};

const std::set<std::string> c_setLocalLightingRows = {"Lighting:Smooth",
                                                      "Lighting:Parent Puffiness:Amount",
                                                      "Lighting:Parent Puffiness:Anchor",
                                                      "Lighting:Parent Puffiness:Anchor Shift:Position",
                                                      "Lighting:Parent Puffiness:Anchor Shift:Amount",
                                                      "Lighting:Puffiness",
                                                      "Lighting:Unify",
                                                      "Lighting:Adjustments:Up",
                                                      "Lighting:Adjustments:Right",
                                                      "Lighting:Adjustments:Out",
                                                      "Lighting:World up"};
} // namespace

TEST_F(LeafMeshNodeTest, IdentityAndTemplate)
{
    EXPECT_EQ(m_node.GetClassName(), "Leaf Mesh");
    EXPECT_EQ(m_node.GetDisplayName(), "Leaf mesh");
    EXPECT_EQ(m_node.GetClassGuid(), SGuid::FromWords(0x4916EF8EA094D086ull, 0x49A51339D2280393ull));
    EXPECT_EQ(m_node.GetTypeGuid(), SGuid::FromWords(0x48D4F701672D2537ull, 0x9FCF9FC7DC4F08A6ull));
    EXPECT_EQ(m_node.GetTypeColor(), OxaVec4(140.0f / 255.0f, 170.0f / 255.0f, 107.0f / 255.0f, 1.0f));
    EXPECT_EQ(m_node.GetObjectSize(), sizeof(CLeafMeshNode));
    EXPECT_STREQ(CLeafMeshNode::GetGeneratorIconPath(), "/../app_data/generator_leaf_mesh.tga");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(TestDataPath("../../app_data/generator_leaf_mesh.tga"))));

    m_node.BuildPropertyTemplate();
    EXPECT_EQ(m_node.GetSeedNames(),
              (std::vector<std::string>{"Random Seeds:Leaves", "Random Seeds:LOD", "Random Seeds:Vertex colors"}));
    ASSERT_EQ(m_node.GetPropertyRecords().size(), 125u);
    const std::vector<int>& vecOrder = m_node.GetPropertyOrder();
    ASSERT_EQ(vecOrder.size(), 125u);
    EXPECT_EQ(std::vector<int>(vecOrder.begin(), vecOrder.begin() + 8),
              (std::vector<int>{90, 89, 91, 92, 93, 1, 0, 86}));
    EXPECT_EQ(std::vector<int>(vecOrder.end() - 3, vecOrder.end()), (std::vector<int>{122, 123, 46}));
    std::vector<int> vecSorted = vecOrder;
    std::sort(vecSorted.begin(), vecSorted.end());
    for (int i = 0; i < 125; ++i)
        EXPECT_EQ(vecSorted[i], i);
    EXPECT_EQ(m_node.GetPropertyIndexMap().size(), 125u) << "record names are unique";

    // Every row: a setting of every generator is written to the model file, curves with their value and
    // variance; only plain Integer properties carry items.
    for (int i = 0; i < 125; ++i)
    {
        const SPropertyRecord& sRecord = Record(i);
        SCOPED_TRACE(sRecord.m_strName);
        EXPECT_TRUE(sRecord.m_sFlags.m_bSaved && sRecord.m_sFlags.m_bCurveVariance && sRecord.m_sFlags.m_bCurveValue);
        EXPECT_TRUE(sRecord.m_eType == 2 || sRecord.m_eType == 3 || sRecord.m_eType == 4);
        if (!sRecord.m_vecOptionTexts.empty())
        {
            EXPECT_TRUE(sRecord.m_eType == 3 && !sRecord.IsCurve());
        }
        EXPECT_LE(sRecord.m_fMin, sRecord.m_fMax);
        EXPECT_EQ(sRecord.m_nAuxSlot, i == CLeafMeshNode::eRecordLeavesType ? 0 : -1);
        ASSERT_NE(GeneratorProperty(i), nullptr);
        EXPECT_EQ(GeneratorProperty(i)->GetName(), sRecord.m_strName);
        EXPECT_TRUE(GeneratorProperty(i)->IsSaved());
    }

    struct SCase
    {
            int nRecord;
            const char* szName;
            const char* szSecondName;
            int eType;
            uint32_t uiDefault;
            float fMin;
            float fMax;
            uint32_t uiFirstWord;
            uint32_t uiSecondWord;
            std::vector<std::string> vecItems;
    };
    const SCase asCases[] = {
        {21, "Deformation:Vertex:Seed", "", 3, 15000u, 0.0f, 30000.0f, 0x010000F2u, 0x2u, {}},
        {4, "Leaves:Type", "", 3, 0u, 0.0f, 1.0f, 0x210013F0u, 0x4u, {}},
        {51, "Collision:Take parent", "Post:Take parent", 2, 0u, 0.0f, 1.0f, 0x010000F0u, 0x8u, {}},
        {50,
         "Collision:Style",
         "Post:Collision:Style",
         3,
         0u,
         0.0f,
         1.0f,
         0x010000F0u,
         0x8u,
         {"Everything", "Ignore siblings", "Knock out others only", "Nothing"}},
        {0, "Leaves:Size", "", 4, 0x3F800000u, 0.0f, FLT_MAX, 0x010000F2u, 0u, {}},
        {97, "Leaves:Keep failed welds", "", 2, 1u, 0.0f, 1.0f, 0x010080F0u, 0u, {}},
        {11, "Final Adjustments:Up", "", 4, 0u, -FLT_MAX, FLT_MAX, 0x010000F2u, 0u, {}},
        {88, "Wind:Cross", "", 4, 0u, 0.0f, 1.0f, 0x01000031u, 0u, {}},
        {53,
         "Collision:Pivot threshold",
         "Post:Collision:Pivot threshold",
         4,
         0x3E4CCCCDu,
         0.0f,
         2.0f,
         0x01000030u,
         0x8u,
         {}},
        {26, "Growth:Speed scale", "", 4, 0x3F800000u, 0.0f, FLT_MAX, 0x814000F3u, 0u, {}},
        {120, "Lighting:Global Adjustments:Edit global settings...", "", 2, 0u, 0.0f, 1.0f, 0x090000F0u, 0u, {}},
        {112, "Lighting:Style", "", 3, 1u, 0.0f, 1.0f, 0x010100F0u, 0u, {"Global", "Local"}},
    };
    for (const SCase& sCase : asCases)
    {
        const SPropertyRecord& sRecord = Record(sCase.nRecord);
        SCOPED_TRACE(sCase.szName);
        EXPECT_EQ(sRecord.m_strName, sCase.szName);
        EXPECT_EQ(sRecord.m_strDisplayName, sCase.szSecondName);
        EXPECT_EQ(sRecord.m_eType, sCase.eType);
        EXPECT_EQ(sRecord.m_uDefault, sCase.uiDefault);
        EXPECT_EQ(sRecord.m_fMin, sCase.fMin);
        EXPECT_EQ(sRecord.m_fMax, sCase.fMax);
        EXPECT_EQ(sRecord.m_sFlags.GetFirstWord(), sCase.uiFirstWord);
        EXPECT_EQ(sRecord.m_sFlags.GetSecondWord(), sCase.uiSecondWord);
        EXPECT_EQ(sRecord.m_vecOptionTexts, sCase.vecItems);
    }
    EXPECT_TRUE(Record(21).IsCurve());
    EXPECT_TRUE(Record(4).IsMultiMaterial());
    EXPECT_FALSE(Record(53).IsCurve());
    EXPECT_TRUE(GeneratorProperty(4)->IsMultiProperty());

    // A second build changes nothing.
    const std::vector<SPropertyRecord> vecFirst = m_node.GetPropertyRecords();
    CLeafMeshNode other;
    other.BuildPropertyTemplate();
    ASSERT_EQ(other.GetPropertyRecords().size(), 125u);
    EXPECT_EQ(other.GetPropertyOrder().size(), 125u);
    EXPECT_EQ(other.GetPropertyRecords()[50].m_vecOptionTexts.size(), 4u);
    // The class identifier is shared with another type: templates are found by their type key.
    EXPECT_EQ(m_model.GetNodeTemplate("Leaf Mesh")->GetClassName(), "Leaf Mesh");
}

TEST(LeafMeshTemplateDeathTest, AnOrderListOfAnotherLengthEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CLeafMeshStderrSysApp sysApp;
            CSysAppScope scope(sysApp);
            CLeafMeshNode::GetTemplate().m_vecOrder.push_back(0);
            CLeafMeshNode node;
            node.BuildPropertyTemplate();
        },
        ::testing::ExitedWithCode(255),
        "<alert>\\[INTERNAL ERROR - Leaf Mesh\\]LeafMeshNode template does not have matching property order and "
        "property record vectors\\.");
}

TEST_F(LeafMeshNodeTest, ANewLeafAndItsQueries)
{
    EXPECT_EQ(m_node.m_pPropertyValues[7].nEditIndex, -1);
    EXPECT_EQ(m_node.m_pPropertyValues[124].nValue, 0);
    EXPECT_EQ(*m_node.GetSeedCursor(0), -1);
    EXPECT_EQ(*m_node.GetSeedCursor(1), 0);
    EXPECT_EQ(*m_node.GetSeedCursor(2), 0);
    EXPECT_EQ(m_node.GetSeedCursor(3), nullptr);
    EXPECT_EQ(m_node.GetAuxPrimary(0), 0);
    EXPECT_TRUE(m_node.IsAuxSecondaryUnset(0));
    EXPECT_EQ(m_node.m_uiLeafFlags, 0x80);
    EXPECT_EQ(m_node.m_fSize, 1.0f);
    EXPECT_EQ(m_node.m_nMaterialId, -1);
    EXPECT_EQ(m_node.m_nMeshId, -1);
    EXPECT_EQ(m_node.m_nBackMaterialId, -1);
    EXPECT_EQ(m_node.m_pLods, nullptr);
    EXPECT_EQ(m_node.m_sLod0.m_cFront.m_uiNumVertices, 0u);
    EXPECT_EQ(m_node.m_sLod0.m_nMeshLevel, 0);

    m_node.m_fSize = 2.0f;
    EXPECT_FLOAT_EQ(m_node.GetGeometrySize(), std::numbers::pi_v<float>);
    OxaVec3 vecCentre;
    EXPECT_FLOAT_EQ(m_node.GetLeafSize(false, false, vecCentre), 2.0f / 3.0f);
    EXPECT_EQ(m_node.GetLength(), 2.0f);
    m_node.m_fAttachRadius = 0.3f;
    float fSecond = 0.0f;
    EXPECT_EQ(m_node.GetAttachmentWidth(0, fSecond, 0.5f), 0.3f);

    EXPECT_EQ(m_node.GetGeometryGroupCount(), 2);
    EXPECT_EQ(m_node.GetGeometryGroupName(0), "Front");
    EXPECT_EQ(m_node.GetGeometryGroupName(1), "Back");
    EXPECT_EQ(m_node.GetGeometryGroupName(5), "Error");
    EXPECT_EQ(m_node.GetLodGeometry(1, 0), &m_node.m_sLod0.m_cBack);
    EXPECT_EQ(m_node.GetLodGeometry(0, 0), &m_node.m_sLod0.m_cFront);
    EXPECT_EQ(m_node.GetLodGeometry(2, 0), nullptr);
    EXPECT_EQ(m_node.GetLodGeometry(0, 1), nullptr); // no levels set up
    m_node.m_pLods = new SLeafMeshLod[2];
    m_node.m_pLods[1].m_cBack.SetVertexCount(3); // freed with the node
    EXPECT_EQ(m_node.GetLodGeometry(1, 2), &m_node.m_pLods[1].m_cBack);
    m_node.m_pGrowth = new SLeafGrowthRecord;
    m_node.m_pWeldRecord = new uint32_t[3]{};

    // The answers that differ from the node core's.
    EXPECT_TRUE(m_node.AffectsProxyCulling());
    EXPECT_TRUE(m_node.DependsOnLightSettings());
    EXPECT_TRUE(m_node.UsesSeasonMaterials());
    EXPECT_TRUE(m_node.IsCullable());
    EXPECT_TRUE(m_node.OffersInheritChoice());
    EXPECT_TRUE(m_node.UsesWind({}));
    EXPECT_TRUE(m_node.HasEditableGeometry());
    EXPECT_EQ(m_node.GetWindPropertyIndex(), 24);
    EXPECT_EQ(m_node.GetMeshPropertyIndex(), 4);
    EXPECT_EQ(m_node.GetManipulatorMode(), 0);
    m_node.m_nMeshId = -3;
    EXPECT_EQ(m_node.GetMeshIndex(), -3);
    EXPECT_FALSE(m_node.IsBillboard());
    m_node.m_uiLeafFlags |= CLeafMeshNode::c_uiLeafWindingFixed;
    EXPECT_TRUE(m_node.IsBillboard());
    OxaVec3 vecFirst;
    OxaVec3 vecSecond;
    m_node.GetAlignmentVectors(vecFirst, vecSecond);
    EXPECT_EQ(vecFirst, OxaVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(vecSecond, OxaVec3(0.0f, 0.0f, 1.0f));
}

TEST_F(LeafMeshNodeTest, EffectiveSettingsTakeTheNodeEditsFirst)
{
    struct SCase
    {
            int nValue;
            int nEdit; // 0: no edit
            bool bCollides;
    };
    for (const SCase& sCase : {SCase{0, 0, true}, SCase{1, 0, true}, SCase{2, 0, false}, SCase{3, 0, false},
                               SCase{0, 3, false}, SCase{3, 2, true}, SCase{2, 4, false}})
    {
        SCOPED_TRACE(testing::Message() << sCase.nValue << " edited " << sCase.nEdit);
        m_node.m_aEdits.clear();
        m_node.m_pPropertyValues[CLeafMeshNode::eRecordCollisionStyle] = {};
        m_node.m_pPropertyValues[CLeafMeshNode::eRecordCollisionStyle].nValue = sCase.nValue;
        if (sCase.nEdit != 0)
            Edit(CLeafMeshNode::eRecordCollisionStyle, sCase.nEdit);
        EXPECT_EQ(m_node.HasCollisionGeometry(), sCase.bCollides);
    }

    m_node.m_pPropertyValues[CLeafMeshNode::eRecordAlignStyle].nValue = 1;
    m_node.m_pPropertyValues[CLeafMeshNode::eRecordAlignAmount].fValue = 0.5f;
    EXPECT_EQ(m_node.GetAlignmentMode(), 1);
    EXPECT_EQ(m_node.GetAlignmentStrength(), 0.5f);
    Edit(CLeafMeshNode::eRecordAlignStyle, 3);
    m_node.m_aEdits.emplace_back();
    m_node.m_aEdits.back().fOffset = 0.25f;
    m_node.m_pPropertyValues[CLeafMeshNode::eRecordAlignAmount].nEditIndex =
        static_cast<int16_t>(m_node.m_aEdits.size() - 1);
    EXPECT_EQ(m_node.GetAlignmentMode(), 2);
    EXPECT_EQ(m_node.GetAlignmentStrength(), 0.75f);

    // "Forces:Align:Match branch parent": override 1 on, 0 the value, any other override off.
    m_node.m_pPropertyValues[CLeafMeshNode::eRecordAlignMatchParent].nValue = 1;
    EXPECT_TRUE(m_node.UsesParentAlignment());
    for (const auto& [nEdit, bExpected] : {std::pair{1, true}, std::pair{2, false}, std::pair{0, true}})
    {
        Edit(CLeafMeshNode::eRecordAlignMatchParent, nEdit);
        EXPECT_EQ(m_node.UsesParentAlignment(), bExpected) << nEdit;
    }
}

TEST_F(LeafMeshNodeTest, TheAlternativeOffsetIsKeptInTheModelFile)
{
    const auto save = [](CLeafMeshNode& node) {
        auto pXml = std::make_unique<OxaMasterXMLInterface>();
        pXml->NewDocument("Extra", "");
        node.SaveXml(*pXml);
        return pXml;
    };
    std::unique_ptr<OxaMasterXMLInterface> pXml = save(m_node);
    EXPECT_FALSE(pXml->GetCurrentElement().child("AltOffset"));

    m_node.SetAuxPrimary(0, 12);
    m_node.SetAuxSecondary(0, 5);
    pXml = save(m_node);
    EXPECT_STREQ(pXml->GetCurrentElement().child("AltOffset").text().get(), "5");
    CLeafMeshNode copy;
    copy.m_uiState = 0;
    copy.LoadXml(*pXml);
    EXPECT_EQ(copy.GetAuxSecondary(0), 5);
    EXPECT_EQ(copy.GetAuxPrimary(0), 0);
    EXPECT_TRUE(copy.TestState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty));

    // A file without the element reads 0 and still recomputes the leaf in full.
    copy.m_uiState = 0;
    copy.LoadXml(*ParseXmlText("<Extra/>"));
    EXPECT_TRUE(copy.IsAuxSecondaryUnset(0));
    EXPECT_TRUE(copy.TestState(CNode::c_uiStatePlacementDirty));
}

TEST_F(LeafMeshNodeTest, NumbersOfOlderFilesMapToRecords)
{
    const std::pair<int, int> aCases[] = {{0, 0},   {5, 5},   {8, 8},   {9, -1},  {10, -1},   {11, 9},   {23, 21},
                                          {24, -1}, {25, -1}, {26, 22}, {30, 26}, {128, 124}, {129, -1}, {-1, -1}};
    for (const auto& [nOld, nRecord] : aCases)
        EXPECT_EQ(m_node.MapLegacyPropertyIndex(nOld), nRecord) << nOld;

    // An edit stored under number 30 lands on "Growth:Speed scale"; one under 10 is dropped.
    m_node.LoadXml(*ParseXmlText("<Extra><Edits><Edit offset='1'/><Edit offset='2'/></Edits><Indices>"
                                 "<derived which='30' index='0'/><derived which='10' index='1'/></Indices></Extra>"));
    EXPECT_EQ(m_node.m_pPropertyValues[26].nEditIndex, 0);
    EXPECT_EQ(Record(26).m_strName, "Growth:Speed scale");
    for (int i = 0; i < 125; ++i)
        if (i != 26)
        {
            EXPECT_EQ(m_node.m_pPropertyValues[i].nEditIndex, -1) << i;
        }
}

TEST_F(LeafMeshNodeTest, NodeEditRowsShowWhatTheLeafUses)
{
    SelectForNodeEditing();
    EXPECT_FALSE(m_node.IsPropertyVisible(nullptr));
    EXPECT_FALSE(RowShown("Common:Number of children"));
    EXPECT_FALSE(RowShown("Growth:Transitions:Orientation style"));
    EXPECT_TRUE(RowShown("Common:Position"));
    EXPECT_TRUE(RowShown("Leaves:Size"));
    for (const char* szName : {"Wind:Scalar", "Wind:Group", "Wind:Seed", "Wind:Lock to parent", "Wind:Cross"})
        EXPECT_FALSE(RowShown(szName)) << szName;

    // One wind group, by the wind type of the active tree window.
    struct SWindCase
    {
            int nWindType;
            const char* szShown;
    };
    for (const SWindCase& sCase :
         {SWindCase{6, "Wind:Games:"}, SWindCase{7, "Wind:VFX:"}, SWindCase{8, "Wind:Lumberyard:"},
          SWindCase{9, "Wind:Legacy UE4/Zelmo:"}, SWindCase{2, "Wind:Legacy UE4/Zelmo:"}})
    {
        m_sysApp.m_nWindType = sCase.nWindType;
        for (const SPropertyRecord& sRecord : m_node.GetPropertyRecords())
        {
            if (sRecord.m_strName.rfind("Wind:", 0) == 0 && sRecord.m_strName.find(':', 5) != std::string::npos)
            {
                EXPECT_EQ(RowShown(sRecord.m_strName.c_str()), sRecord.m_strName.rfind(sCase.szShown, 0) == 0)
                    << sCase.nWindType << " " << sRecord.m_strName;
            }
        }
    }

    // Vertex colours only while the model computes them.
    m_model.m_bComputeVertexColors = false;
    EXPECT_FALSE(RowShown("Vertex Color:Red:Style"));
    m_model.m_bComputeVertexColors = true;
    EXPECT_TRUE(RowShown("Vertex Color:Red:Style"));

    // "Lighting:Style": the generator's value, or the node's edit of it (an edit integer is the item plus 1).
    struct SLightingCase
    {
            int nValue;
            int nEdit;
            bool bGlobal;
    };
    for (const SLightingCase& sCase :
         {SLightingCase{0, 0, true}, SLightingCase{1, 0, false}, SLightingCase{1, 1, true}, SLightingCase{0, 2, false}})
    {
        SCOPED_TRACE(testing::Message() << sCase.nValue << " edited " << sCase.nEdit);
        m_node.m_pPropertyValues[CLeafMeshNode::eRecordLightingStyle] = {};
        m_node.m_pPropertyValues[CLeafMeshNode::eRecordLightingStyle].nValue = sCase.nValue;
        if (sCase.nEdit != 0)
            Edit(CLeafMeshNode::eRecordLightingStyle, sCase.nEdit);
        int nGlobalRows = 0;
        for (const SPropertyRecord& sRecord : m_node.GetPropertyRecords())
        {
            const bool bShown = RowShown(sRecord.m_strName.c_str());
            if (sRecord.m_strName.rfind("Lighting:Global Adjustments:", 0) == 0)
            {
                ++nGlobalRows;
                EXPECT_EQ(bShown, sCase.bGlobal) << sRecord.m_strName;
            }
            else if (c_setLocalLightingRows.count(sRecord.m_strName))
            {
                EXPECT_EQ(bShown, !sCase.bGlobal) << sRecord.m_strName;
            }
        }
        EXPECT_EQ(nGlobalRows, 8);
        EXPECT_TRUE(RowShown("Lighting:Style"));
    }

    // "Leaves:Keep failed welds" can be changed only while the leaf is welded.
    struct SWeldCase
    {
            int nValue;
            int nEdit;
            bool bEnabled;
    };
    OxaProperty* pKeep = m_node.FindProperty("Leaves:Keep failed welds");
    for (const SWeldCase& sCase :
         {SWeldCase{0, 0, false}, SWeldCase{1, 0, true}, SWeldCase{0, 1, true}, SWeldCase{1, 2, false}})
    {
        m_node.m_pPropertyValues[CLeafMeshNode::eRecordLeavesWeld] = {};
        m_node.m_pPropertyValues[CLeafMeshNode::eRecordLeavesWeld].nValue = sCase.nValue;
        if (sCase.nEdit != 0)
            Edit(CLeafMeshNode::eRecordLeavesWeld, sCase.nEdit);
        EXPECT_TRUE(m_node.IsPropertyVisible(pKeep));
        EXPECT_EQ(pKeep->IsEnabled(), sCase.bEnabled) << sCase.nValue << " edited " << sCase.nEdit;
    }
}

TEST_F(LeafMeshNodeTest, GeneratorRowsShowWhatTheLeavesUse)
{
    const int nVertexColor = RecordOf("Vertex Color:Red:Value");
    EXPECT_FALSE(GeneratorRowShown(nVertexColor));
    EXPECT_TRUE(GeneratorRowShown(nVertexColor, true));
    EXPECT_FALSE(GeneratorRowShown(RecordOf("Growth:Transitions:Orientation style")));
    for (const char* szName : {"Wind:Scalar", "Wind:Group", "Wind:Seed", "Wind:Lock to parent", "Wind:Cross"})
        EXPECT_FALSE(GeneratorRowShown(RecordOf(szName))) << szName;
    m_sysApp.m_nWindType = 7;
    EXPECT_TRUE(GeneratorRowShown(RecordOf("Wind:VFX:Weight")));
    EXPECT_FALSE(GeneratorRowShown(RecordOf("Wind:Games:Weight")));

    GeneratorProperty(CLeafMeshNode::eRecordLightingStyle)->SetInt(0);
    EXPECT_TRUE(GeneratorRowShown(RecordOf("Lighting:Global Adjustments:Huge")));
    EXPECT_FALSE(GeneratorRowShown(RecordOf("Lighting:Puffiness")));
    GeneratorProperty(CLeafMeshNode::eRecordLightingStyle)->SetInt(1);
    EXPECT_FALSE(GeneratorRowShown(RecordOf("Lighting:Global Adjustments:Huge")));
    EXPECT_TRUE(GeneratorRowShown(RecordOf("Lighting:Puffiness")));

    const int nKeep = RecordOf("Leaves:Keep failed welds");
    GeneratorProperty(CLeafMeshNode::eRecordLeavesWeld)->SetInt(0);
    EXPECT_TRUE(GeneratorRowShown(nKeep));
    EXPECT_FALSE(GeneratorProperty(nKeep)->IsEnabled());
    GeneratorProperty(CLeafMeshNode::eRecordLeavesWeld)->SetInt(1);
    EXPECT_TRUE(GeneratorRowShown(nKeep));
    EXPECT_TRUE(GeneratorProperty(nKeep)->IsEnabled());

    // "Leaves:Initial orientation" matters only for leaves that are not flipped and not on anchors.
    const int nOrientation = RecordOf("Leaves:Initial orientation");
    GeneratorProperty(CLeafMeshNode::eRecordLeavesFlip)->SetInt(1);
    EXPECT_TRUE(GeneratorRowShown(nOrientation));
    EXPECT_FALSE(GeneratorProperty(nOrientation)->IsEnabled());
    GeneratorProperty(CLeafMeshNode::eRecordLeavesFlip)->SetInt(0);
    EXPECT_TRUE(GeneratorRowShown(nOrientation));
    EXPECT_TRUE(GeneratorProperty(nOrientation)->IsEnabled());
    m_template.m_nAnchorIndex = 2;
    EXPECT_FALSE(GeneratorRowShown(nOrientation));
}

TEST_F(LeafMeshNodeTest, ClearNodeEditsIsOneUndoStep)
{
    SelectForNodeEditing();
    Edit(0, 0x3F000000);
    Edit(CLeafMeshNode::eRecordCollisionStyle, 2);
    OxaProperty* pClear = m_node.m_pNodeEditProperties->m_pClearNodeEdits;
    ASSERT_NE(pClear, nullptr);
    EXPECT_TRUE(m_node.IsActionProperty(pClear));

    m_sysApp.m_bRestoring = true;
    m_node.OnPropertyAction(pClear);
    EXPECT_EQ(m_node.m_aEdits.size(), 2u);
    m_sysApp.m_bRestoring = false;

    m_node.OnPropertyAction(pClear);
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 1u);
    EXPECT_EQ(vecSteps[0].m_strDescription, "node reset");
    EXPECT_EQ(vecSteps[0].m_pObject, &m_node);
    EXPECT_TRUE(m_node.m_aEdits.empty());
    for (int i = 0; i < 125; ++i)
        EXPECT_EQ(m_node.m_pPropertyValues[i].nEditIndex, -1) << i;
    EXPECT_TRUE(m_sysApp.m_vecSteps.empty());
}

TEST_F(LeafMeshNodeTest, EditGlobalSettingsShowsTheLight)
{
    SelectForNodeEditing();
    OxaProperty* pNodeButton = m_node.GetRecordEditProperty(CLeafMeshNode::eRecordEditGlobalSettings);
    OxaProperty* pGeneratorButton = GeneratorProperty(CLeafMeshNode::eRecordEditGlobalSettings);
    ASSERT_NE(pNodeButton, nullptr);
    EXPECT_TRUE(m_node.IsActionProperty(pNodeButton));
    EXPECT_FALSE(m_node.IsActionProperty(m_node.GetRecordEditProperty(0)));
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    EXPECT_TRUE(m_template.IsActionTarget(pGeneratorButton, vecProperties));
    EXPECT_FALSE(m_template.IsActionTarget(GeneratorProperty(0), vecProperties));
    EXPECT_FALSE(m_template.IsActionTarget(nullptr, vecProperties));
    EXPECT_TRUE(m_pGenerator->IsActionProperty(pGeneratorButton));

    const std::vector<std::string> vecExpected = {"deselect all", "text Global: with the light selected",
                                                  "refresh panes"};
    const std::function<void()> afnPresses[] = {
        [&] { m_node.OnPropertyAction(pNodeButton); },
        [&] { m_template.PerformAction(pGeneratorButton, vecProperties); },
    };
    for (const auto& fnPress : afnPresses)
    {
        for (int nBusy = 0; nBusy < 2; ++nBusy)
        {
            m_sysApp.m_bLoading = nBusy == 0;
            m_sysApp.m_bRestoring = nBusy == 1;
            fnPress();
            EXPECT_TRUE(m_sysApp.m_vecSteps.empty());
        }
        m_sysApp.m_bRestoring = false;
        m_model.m_pLight->SetSelected(false);
        fnPress();
        EXPECT_EQ(m_sysApp.m_vecSteps, vecExpected);
        m_sysApp.m_vecSteps.clear();
    }
    // Another generator property does nothing; nor does the button make an undo step.
    m_template.PerformAction(GeneratorProperty(0), vecProperties);
    EXPECT_TRUE(m_sysApp.m_vecSteps.empty());
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

TEST_F(LeafMeshNodeTest, ChangedRowsInvalidateAsTheirRecordsAsk)
{
    SelectForNodeEditing();
    struct SCase
    {
            const char* szName;
            uint32_t uiExpected;
    };
    const uint32_t uiGeometry =
        CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty | CNode::c_uiStateChildrenDirty;
    for (const SCase& sCase :
         {SCase{"Leaves:Size", uiGeometry}, SCase{"Season:Drop time", CNode::c_uiStateGeometryDirty},
          SCase{"Collision:Weight", 0u}, SCase{"Wind:Cross", 0u}})
    {
        OxaProperty* pRow = m_node.FindProperty(sCase.szName);
        ASSERT_NE(pRow, nullptr) << sCase.szName;
        // Only the record's own reaction: the node core's edit bookkeeping stays out.
        m_node.m_uiState = 0;
        pRow->SetChanged(true);
        m_node.PropertiesChanged();
        pRow->SetChanged(false);
        EXPECT_EQ(m_node.m_uiState & uiGeometry, sCase.uiExpected) << sCase.szName;
    }
    EXPECT_FALSE(m_model.m_bRestartCollision);
}

TEST_F(LeafMeshNodeTest, TabsFollowTheEditMode)
{
    std::vector<SPropertyGroup> vecGroups(3);
    m_sysApp.m_nEditMode = 0;
    m_node.GetPropertyGroups(vecGroups);
    const std::vector<std::pair<std::string, std::string>> vecExpected = {
        {"Gen", "Generation:"},
        {"Skin", "Leaves:|Lighting:|Deformation:"},
        {"Forces", "Forces:"},
        {"Orientation", "Local Orientation:|Sensitivity:|Adjustments:|Deformation:"},
        {"Lighting", "Lighting:|Material:|Lightmap"},
        {"Material", "Season|Leaves:Type|Vertex Color:"},
        {"LOD", "Dynamic LOD:"},
        {"Animation", "Wind|Growth"},
        {"Post", "Post:"}};
    std::vector<std::pair<std::string, std::string>> vecTabs;
    for (const SPropertyGroup& sGroup : vecGroups)
        vecTabs.emplace_back(sGroup.m_strLabel, sGroup.m_strFilter);
    EXPECT_EQ(vecTabs, vecExpected);

    m_sysApp.m_nEditMode = 1;
    m_node.GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 8u);
    EXPECT_EQ(vecGroups[0].m_strLabel, "Skin");
    m_sysApp.m_nEditMode = -1;
    m_node.GetPropertyGroups(vecGroups);
    EXPECT_EQ(vecGroups.size(), 9u);
}

namespace
{
// A generator's property set whose list weights are limited to [0, 1].
class CWeightLimitedContainer : public CTestPropertyContainer
{
    public:
        bool InsertProperty(OxaProperty* pProperty) override
        {
            if (pProperty->GetName().ends_with(":Weight"))
                pProperty->SetClamp(0.0f, 1.0f);
            return CTestPropertyContainer::InsertProperty(pProperty);
        }
};

OxaMultiProperty* AddLeafList(OxaPropertyContainer& container)
{
    auto* pList =
        new OxaMultiProperty("Leaves:Type", &container, {":%d:Material", ":%d:Mesh", ":%d:Weight"},
                             {OxaProperty::eTypeInteger, OxaProperty::eTypeInteger, OxaProperty::eTypeReal}, true);
    EXPECT_TRUE(container.InsertProperty(pList));
    return pList;
}
} // namespace

TEST_F(LeafMeshNodeTest, TheMaterialListIsCopiedIntoAnEmptyList)
{
    CTestPropertyContainer source;
    OxaMultiProperty* pSource = AddLeafList(source);
    const float afWeights[] = {5.0f, 0.25f};
    for (int nEntry = 0; nEntry < 2; ++nEntry)
    {
        pSource->AppendEntry();
        pSource->GetChildProperty(nEntry, 0)->SetInt(40 + nEntry);
        pSource->GetChildProperty(nEntry, 1)->SetInt(-3 + nEntry);
        pSource->GetChildProperty(nEntry, 2)->SetAsFloat(afWeights[nEntry]);
    }

    CWeightLimitedContainer target;
    OxaMultiProperty* pTarget = AddLeafList(target);
    m_node.MapLegacyPropertyName(&source, &target);
    ASSERT_EQ(pTarget->GetEntryCount(), 2);
    EXPECT_EQ(pTarget->GetChildProperty(0, 0)->GetInt(), 40);
    EXPECT_EQ(pTarget->GetChildProperty(0, 1)->GetInt(), -3);
    EXPECT_EQ(pTarget->GetChildProperty(0, 2)->GetFloat(), 1.0f);
    EXPECT_EQ(pTarget->GetChildProperty(1, 0)->GetInt(), 41);
    EXPECT_EQ(pTarget->GetChildProperty(1, 1)->GetInt(), -2);
    EXPECT_EQ(pTarget->GetChildProperty(1, 2)->GetFloat(), 0.25f);

    // A list with entries keeps them; a container without the list is left alone.
    CWeightLimitedContainer kept;
    OxaMultiProperty* pKept = AddLeafList(kept);
    pKept->AppendEntry();
    pKept->GetChildProperty(0, 0)->SetInt(7);
    m_node.MapLegacyPropertyName(&source, &kept);
    EXPECT_EQ(pKept->GetEntryCount(), 1);
    EXPECT_EQ(pKept->GetChildProperty(0, 0)->GetInt(), 7);
    CTestPropertyContainer empty;
    m_node.MapLegacyPropertyName(&source, &empty);
    m_node.MapLegacyPropertyName(nullptr, &target);
    EXPECT_EQ(empty.GetPropertyCount(), 0);
}
