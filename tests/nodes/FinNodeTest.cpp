// The fin node type: identity and its 46-record template in the pane's order, tabs, node and generator rows,
// "AltOffset", what a node edit of a row recomputes, and when a build tells the user that vertex edits were lost.
#include "nodes/FinNode/FinNode.h"
#include "FinnedTrunk.h"
#include "LeafMeshRig.h"
#include "nodes/FinNode/FinNodeTemplate.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "TemplateRecordTable.h"
#include "VertexEditLoss.h"
#include "XmlText.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cfloat>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CFinRowsSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }

        int m_nEditMode = 1;
};

class FinNodeTest : public ::testing::Test
{
    protected:
        FinNodeTest()
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
        }
        ~FinNodeTest() override { m_node.DeleteNodeEditProperties(); }

        bool GeneratorRowShown(OxaProperty* pProperty, bool bVertexColors) const
        {
            return m_template.IsGeneratorPropertyVisible(pProperty, m_pGenerator->GetDerivedProperties(), false,
                                                         bVertexColors);
        }

        CFinRowsSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CFinNode m_template;
        CFinNode m_node;
};
} // namespace

TEST_F(FinNodeTest, IdentityTemplateOrderAndTabs)
{
    EXPECT_EQ(m_node.GetClassName(), "Fin");
    EXPECT_EQ(m_node.GetDisplayName(), "Fin");
    EXPECT_EQ(m_node.GetClassGuid(), SGuid::FromWords(0x47EB8246F64FBDD9ull, 0xCF80FCC40F4A0698ull));
    EXPECT_EQ(m_node.GetTypeGuid(), SGuid::FromWords(0x4374972B35E2DCF1ull, 0x4A9604CBBFD746A4ull));
    EXPECT_FALSE(m_node.CanHaveChildren());
    EXPECT_EQ(m_node.GetMeshPropertyIndex(), eFinRecordFinsType);
    EXPECT_EQ(m_node.GetSeedNames(),
              (std::vector<std::string>{"Random Seeds:Fins", "Random Seeds:LOD", "Random Seeds:Vertex colors"}));

    const std::vector<SPropertyRecord>& vecRecords = m_node.GetPropertyRecords();
    ASSERT_EQ(vecRecords.size(), 46u);
    EXPECT_EQ(m_node.GetPropertyOrder(),
              (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  12, 13, 14, 9,  10, 11, 15, 36, 16, 17, 25, 18, 19, 20,
                                21, 23, 22, 24, 26, 27, 28, 29, 32, 31, 37, 38, 39, 40, 41, 42, 43, 44, 45, 33, 34, 35, 30}));
    struct SRow
    {
            int nRecord;
            const char* szName;
            float fMin, fMax;
            uint32_t uiFlags;
    };
    for (const SRow& s : {SRow{0, "Fins:Size", 0.0f, FLT_MAX, 0x10000f2u}, SRow{3, "Fins:Type", 0.0f, 1.0f, 0x210013a0u},
                          SRow{16, "Wind:Ripple scale", -10.0f, 10.0f, 0x10000b3u},
                          SRow{31, "Fins:Resolution:Mesh LOD offset", 0.0f, 2.9f, 0x10000a2u},
                          SRow{34, "Collision:Weight", 0.0f, FLT_MAX, 0x1000032u},
                          SRow{45, "Vertex Color:Mesh contribution", 0.0f, 1.0f, 0x10000f3u}})
    {
        const SPropertyRecord& r = vecRecords[static_cast<size_t>(s.nRecord)];
        EXPECT_EQ(r.m_strName, s.szName);
        EXPECT_EQ(r.m_fMin, s.fMin) << s.szName;
        EXPECT_EQ(r.m_fMax, s.fMax) << s.szName;
        EXPECT_EQ(r.m_sFlags.GetFirstWord(), s.uiFlags) << s.szName;
    }
    EXPECT_EQ(vecRecords[4].m_vecOptionTexts,
              (std::vector<std::string>{"Protrusion", "Peeling bark (all up)", "Peeling bark (all down)",
                                        "Peeling bark (up and down)"}));
    EXPECT_EQ(vecRecords[14].m_fDefaultVariance, 15000.0f);
    EXPECT_EQ(vecRecords[26].m_fDefaultVariance, 0.05f);

    std::vector<SPropertyGroup> vecTabs;
    m_sysApp.m_nEditMode = 1;
    m_node.GetPropertyGroups(vecTabs);
    std::vector<std::string> vecLabels;
    for (const SPropertyGroup& s : vecTabs)
        vecLabels.push_back(s.m_strLabel);
    EXPECT_EQ(vecLabels, (std::vector<std::string>{"Geometry", "LOD", "Animation", "Material", "Collision"}));
    m_sysApp.m_nEditMode = 0;
    m_node.GetPropertyGroups(vecTabs);
    ASSERT_EQ(vecTabs.size(), 6u);
    EXPECT_EQ(vecTabs[0].m_strLabel, "Gen");
    EXPECT_EQ(vecTabs[0].m_strFilter, "Generation:");
    EXPECT_EQ(vecTabs[4].m_strFilter, "Material:|Season:|Vertex Color:|Type");
}

TEST_F(FinNodeTest, GeneratorAndNodeRows)
{
    int nColorRows = 0;
    for (OxaProperty* pProperty : m_pGenerator->GetDerivedProperties())
    {
        const std::string strName = pProperty->GetName();
        SCOPED_TRACE(strName);
        const bool bNever = strName.find("Fins:Blend") != std::string::npos ||
                            strName == "Growth:Transitions:Orientation style" ||
                            strName.find("Forces:") != std::string::npos;
        const bool bColor = strName.find("Vertex Color:") != std::string::npos;
        nColorRows += bColor ? 1 : 0;
        EXPECT_EQ(GeneratorRowShown(pProperty, true), !bNever);
        EXPECT_EQ(GeneratorRowShown(pProperty, false), !bNever && !bColor);
    }
    EXPECT_EQ(nColorRows, 7);

    // A fin of its own in node editing: the orientation-style row and "Fins:Blend" are hidden, the others shown.
    m_node.CreateNodeEditProperties(m_node.GetPropertyRecords());
    m_node.PrepareForNodeEdit();
    for (int r = 0; r < eFinRecordCount; ++r)
    {
        OxaProperty* pRow = m_node.GetRecordEditProperty(r);
        ASSERT_NE(pRow, nullptr) << r;
        EXPECT_EQ(m_node.IsPropertyVisible(pRow), r != eFinRecordGrowthTransitionsOrientationStyle &&
                                                      r != eFinRecordFinsBlend)
            << r;
    }
    EXPECT_FALSE(m_node.IsPropertyVisible(m_node.FindProperty("Common:Number of children")));
    EXPECT_FALSE(m_node.IsPropertyVisible(nullptr));
}

TEST_F(FinNodeTest, AltOffsetChoosesTheEntryAndTravelsWithTheModelFile)
{
    m_node.SetAuxPrimary(CFinNode::c_nMaterialSlot, 3);
    const std::pair<int32_t, int32_t> aCases[] = {{0, 3}, {-1, 0}, {-2, -2}, {5, 5}};
    for (const auto& [nOverride, nChoice] : aCases)
    {
        m_node.SetAuxSecondary(CFinNode::c_nMaterialSlot, nOverride);
        EXPECT_EQ(m_node.GetMaterialChoice(), nChoice) << nOverride;
    }

    const auto save = [](CFinNode& node) {
        auto pXml = std::make_unique<OxaMasterXMLInterface>();
        pXml->NewDocument("Extra", "");
        node.SaveXml(*pXml);
        return pXml;
    };
    m_node.SetAuxSecondary(CFinNode::c_nMaterialSlot, 0);
    EXPECT_FALSE(save(m_node)->GetCurrentElement().child("AltOffset"));
    m_node.SetAuxSecondary(CFinNode::c_nMaterialSlot, -2);
    std::unique_ptr<OxaMasterXMLInterface> pXml = save(m_node);
    EXPECT_STREQ(pXml->GetCurrentElement().child("AltOffset").text().get(), "-2");
    CFinNode copy;
    copy.m_uiState = 0;
    copy.LoadXml(*pXml);
    EXPECT_EQ(copy.GetAuxSecondary(CFinNode::c_nMaterialSlot), -2);
    EXPECT_TRUE(copy.TestState(CNode::c_uiStatePlacementDirty));
    copy.LoadXml(*ParseXmlText("<Extra/>"));
    EXPECT_TRUE(copy.IsAuxSecondaryUnset(CFinNode::c_nMaterialSlot));
}

TEST_F(FinNodeTest, ChangedRowsRecomputeAsTheirRecordsAsk)
{
    m_node.CreateNodeEditProperties(m_node.GetPropertyRecords());
    m_node.PrepareForNodeEdit();
    const uint32_t uiPlacement =
        CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty | CNode::c_uiStateChildrenDirty;
    const std::pair<int, uint32_t> aCases[] = {{eFinRecordFinsSize, uiPlacement},
                                               {eFinRecordFinsFlip, CNode::c_uiStateGeometryDirty},
                                               {eFinRecordWindRippleScale, CNode::c_uiStateGeometryDirty},
                                               {eFinRecordCollisionWeight, 0u}};
    for (const auto& [nRecord, uiExpected] : aCases)
    {
        OxaProperty* pRow = m_node.GetRecordEditProperty(nRecord);
        ASSERT_NE(pRow, nullptr) << nRecord;
        m_node.m_uiState = 0;
        pRow->SetChanged(true);
        m_node.PropertiesChanged();
        pRow->SetChanged(false);
        EXPECT_EQ(m_node.m_uiState & uiPlacement, uiExpected) << m_node.GetPropertyRecords()[nRecord].m_strName;
    }
}

namespace
{
class CFinEditsSysApp : public CLeafMeshSysApp
{
    public:
        int GetActiveWindType() override { return 9; }
};

int CountFinReports(const CGenerator& generator, int32_t nId)
{
    int n = 0;
    for (const std::vector<SMessageReport>& vecThread : generator.m_sMessageCollector.m_vecThreadReports)
        for (const SMessageReport& s : vecThread)
            n += s.m_nId == nId ? 1 : 0;
    for (const SMergedMessage& s : generator.m_sMessageCollector.m_vecMergedMessages)
        n += s.m_nId == nId ? static_cast<int>(s.m_setReporters.size()) : 0;
    return n;
}
} // namespace

// The first build with edit data makes the vertex editor and loses nothing; a build under edits made for another
// vertex count resets them and tells the user once.
TEST(FinVertexEdits, LostOnlyWhenTheVertexCountChangesUnderThem)
{
    CFinEditsSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit kit;
    CGenerator* pFins = AddTrunkFins(kit, 1);
    ASSERT_NE(pFins, nullptr);
    ASSERT_NE(kit.ComputeTrunk(), nullptr);
    ASSERT_EQ(pFins->m_vecNodes.size(), 1u);
    auto* pFin = dynamic_cast<CFinNode*>(pFins->m_vecNodes[0]);
    ASSERT_NE(pFin, nullptr);
    ExpectVertexEditsLostOnlyWhenTheCountChanges(
        *pFin, [&] { return CountFinReports(*pFins, CFinNode::c_nMessageVertexEditsLost); });
}

// Every record of the template as the type defines it: kind, default and its variance, range, curve presets
// (parent 1 throughout, profile 4 unless the record has its own), seed, flag word and flag byte.
TEST_F(FinNodeTest, EveryRecordCarriesItsDefinedFields)
{
    constexpr int B = OxaProperty::eTypeBoolean, I = OxaProperty::eTypeInteger, R = OxaProperty::eTypeReal;
    constexpr float M = FLT_MAX;
    struct SRow
    {
            const char* szName;
            int nType;
            float fDefault, fVariance, fMin, fMax;
            int nProfile, nSeed;
            uint32_t uiFlags, uiByte;
            size_t nOptions;
    };
    const SRow aRows[] = {
        {"Fins:Size", R, 1.0f, 0.0f, 0.0f, M, 4, 0, 0x10000f2u, 0, 0},
        {"Fins:Blend", R, 1.0f, 0.0f, 0.0f, 1.0f, 4, 0, 0x10000f2u, 0, 0},
        {"Fins:Flip", B, 1.0f, 0.0f, 0.0f, 1.0f, 4, -1, 0x10000b0u, 0, 0},
        {"Fins:Type", I, 0.0f, 0.0f, 0.0f, 1.0f, 4, 0, 0x210013a0u, 0x04u, 0},
        {"Orientation:Style", I, 0.0f, 0.0f, 0.0f, 1.0f, 4, 0, 0x14000e0u, 0, 4},
        {"Orientation:Start angle", R, 0.0f, 0.0f, -0.5f, 0.5f, 4, 0, 0x10000f2u, 0, 0},
        {"Orientation:Roll", R, 0.0f, 0.0f, -1.0f, 1.0f, 4, 0, 0x10000f2u, 0, 0},
        {"Deformation:Fold", R, 0.0f, 0.0f, -M, M, 1, 0, 0x10000f3u, 0, 0},
        {"Deformation:Curl", R, 0.0f, 0.0f, -M, M, 4, 0, 0x10000f2u, 0, 0},
        {"Deformation:Scale:X", R, 1.0f, 0.0f, 0.0f, M, 4, 0, 0x10000f2u, 0, 0},
        {"Deformation:Scale:Y", R, 1.0f, 0.0f, 0.0f, M, 4, 0, 0x10000f2u, 0, 0},
        {"Deformation:Scale:Z", R, 1.0f, 0.0f, 0.0f, M, 4, 0, 0x10000f2u, 0, 0},
        {"Deformation:Vertex:Amount", R, 0.0f, 0.0f, -M, M, 4, 0, 0x10000f3u, 0, 0},
        {"Deformation:Vertex:Noise", R, 0.25f, 0.0f, 0.0f, M, 4, 0, 0x10000f2u, 0, 0},
        {"Deformation:Vertex:Seed", I, 15000.0f, 15000.0f, 0.0f, 30000.0f, 4, 0, 0x10000f0u, 0x02u, 0},
        {"Lighting:Puffiness", R, 0.0f, 0.0f, 0.0f, 1.0f, 4, 0, 0x10000f2u, 0, 0},
        {"Wind:Ripple scale", R, 0.0f, 0.0f, -10.0f, 10.0f, 6, 0, 0x10000b3u, 0, 0},
        {"Growth:Speed scale", R, 1.0f, 0.0f, 0.0f, M, 4, 0, 0x814000f3u, 0, 0},
        {"Growth:Transitions:Orientation style", I, 0.0f, 0.0f, 0.0f, 1.0f, 4, 0, 0x814000e0u, 0, 4},
        {"Growth:Transitions:Orientation", R, 0.0f, 0.0f, -M, M, 12, 0, 0x810000f3u, 0, 0},
        {"Growth:Transitions:Curl", R, 0.0f, 0.0f, -M, M, 12, 0, 0x810000f3u, 0, 0},
        {"Growth:Transitions:Fold", R, 0.0f, 0.0f, -M, M, 12, 0, 0x810000f3u, 0, 0},
        {"Growth:Timing:Start %", R, 1.0f, 0.0f, 0.0f, 1.0f, 4, 0, 0x814000f2u, 0, 0},
        {"Growth:Timing:Style", I, 0.0f, 0.0f, 0.0f, 1.0f, 4, 0, 0x814000e0u, 0, 3},
        {"Growth:Timing:Offset", I, 0.0f, 0.0f, 0.0f, M, 4, 0, 0x814000f2u, 0, 0},
        {"Growth:Transitions:Size", R, 1.0f, 0.0f, 0.0f, 1.0f, 12, 0, 0x814000c1u, 0, 0},
        {"Season:Start offset", R, 0.0f, 0.05f, -0.25f, 0.25f, 4, 0, 0x10000b2u, 0, 0},
        {"Season:Time scale", R, 1.0f, 0.05f, 0.0f, 2.0f, 4, 0, 0x10000b2u, 0, 0},
        {"Season:Curl", R, 0.0f, 0.0f, -M, M, 4, 0, 0x10000b3u, 0, 0},
        {"Season:Fold", R, 0.0f, 0.0f, -M, M, 4, 0, 0x10000b3u, 0, 0},
        {"Lightmap:Weight", R, 1.0f, 0.0f, 0.0f, M, 4, 0, 0x10000f2u, 0, 0},
        {"Fins:Resolution:Mesh LOD offset", I, 0.0f, 0.0f, 0.0f, 2.9f, 4, -1, 0x10000a2u, 0, 0},
        {"Fins:Resolution:Mesh LOD", R, 1.0f, 0.0f, 0.0f, 1.0f, 22, -1, 0x410000c1u, 0, 0},
        {"Collision:Style", I, 0.0f, 0.0f, 0.0f, 1.0f, 4, -1, 0x10000e0u, 0, 4},
        {"Collision:Weight", R, 1.0f, 0.0f, 0.0f, M, 4, 0, 0x1000032u, 0, 0},
        {"Collision:Pivot threshold", R, 0.2f, 0.0f, 0.0f, 1.0f, 4, 0, 0x1000030u, 0, 0},
        {"Lighting:Match surface", R, 0.0f, 0.0f, 0.0f, 1.0f, 1, 0, 0x10000f3u, 0, 0},
        {"Dynamic LOD:Weight", R, 1.0f, 0.0f, 0.0f, M, 4, 1, 0x1000072u, 0x01u, 0},
        {"Dynamic LOD:Mesh index", R, 1.0f, 0.0f, 0.0f, 1.0f, 5, -1, 0x1000009u, 0x01u, 0},
        {"Vertex Color:Red:Style", I, 1.0f, 0.0f, 0.0f, 1.0f, 4, -1, 0x10100e0u, 0, 2},
        {"Vertex Color:Red:Value", R, 0.0f, 0.0f, -M, M, 1, 2, 0x10000f3u, 0, 0},
        {"Vertex Color:Green:Style", I, 1.0f, 0.0f, 0.0f, 1.0f, 4, -1, 0x10100e0u, 0, 2},
        {"Vertex Color:Green:Value", R, 0.0f, 0.0f, -M, M, 1, 2, 0x10000f3u, 0, 0},
        {"Vertex Color:Blue:Style", I, 1.0f, 0.0f, 0.0f, 1.0f, 4, -1, 0x10100e0u, 0, 2},
        {"Vertex Color:Blue:Value", R, 0.0f, 0.0f, -M, M, 1, 2, 0x10000f3u, 0, 0},
        {"Vertex Color:Mesh contribution", R, 0.0f, 0.0f, 0.0f, 1.0f, 1, 2, 0x10000f3u, 0, 0},
    };
    const std::vector<SPropertyRecord>& vecRecords = m_node.GetPropertyRecords();
    ASSERT_EQ(vecRecords.size(), std::size(aRows));
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        const SRow& c = aRows[i];
        const SPropertyRecord& r = vecRecords[i];
        SCOPED_TRACE(testing::Message() << i << " " << c.szName);
        EXPECT_EQ(r.m_strName, c.szName);
        ExpectTemplateRecord(r, {c.nType, c.fDefault, c.fVariance, c.fMin, c.fMax, c.nSeed, 1, c.nProfile, c.uiFlags});
        EXPECT_EQ(r.m_sFlags.GetSecondWord(), c.uiByte);
        EXPECT_EQ(r.m_vecOptionTexts.size(), c.nOptions);
        EXPECT_EQ(r.m_nAuxSlot, i == eFinRecordFinsType ? CFinNode::c_nMaterialSlot : -1);
    }
}
