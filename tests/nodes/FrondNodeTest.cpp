// The frond node type: identity and property template, names older files used, "AltOffset", node-edit and
// generator rows, actions and tabs.
#include "nodes/FrondNode/FrondNode.h"
#include "RecordingSysApp.h"
#include "XmlText.h"
#include "document/DocumentPropertiesXml.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "render/Light.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <pugixml.hpp>

namespace
{
// A tree window whose wind type and busy states the test sets, recording the steps of the global-settings action.
class CFrondSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return 1; }
        int GetActiveWindType() override { return m_nWindType; }
        bool IsLoadingDocument() override { return m_bLoading; }
        bool IsRestoringSnapshot() override { return m_bRestoring; }
        void SelectAll(bool bSelected) override { m_vecSteps.push_back(bSelected ? "select all" : "deselect all"); }
        void SetStatusText(const std::string& strText) override
        {
            const bool bLightSelected = m_pModel && m_pModel->m_pLight && m_pModel->m_pLight->IsSelected();
            m_vecSteps.push_back("text " + strText + (bLightSelected ? " with the light selected" : ""));
        }
        void ActivateTreeWindow(CTreeWindow* /*pWindow*/) override { m_vecSteps.push_back("refresh panes"); }

        int m_nWindType = 9;
        bool m_bLoading = false;
        bool m_bRestoring = false;
        const CTreeModel* m_pModel = nullptr;
        std::vector<std::string> m_vecSteps;
};

class CFrondStderrSysApp : public CNeutralSysApp
{
    public:
        void PrintToConsole(const std::string& strText) override { std::cerr << strText; }
};

class FrondNodeTest : public ::testing::Test
{
    protected:
        FrondNodeTest()
        {
            m_sysApp.m_pModel = &m_model;
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
        }
        ~FrondNodeTest() override { m_node.DeleteNodeEditProperties(); }

        OxaProperty* GeneratorProperty(int nRecord) const { return m_pGenerator->GetDerivedProperties()[nRecord]; }
        const SPropertyRecord& Record(int nRecord) const { return m_node.GetPropertyRecords()[nRecord]; }
        int RecordOf(const std::string& strName) const { return m_node.GetPropertyIndexMap().at(strName); }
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
        bool RowShown(const std::string& strName) { return m_node.IsPropertyVisible(m_node.FindProperty(strName)); }
        bool GeneratorRowShown(const std::string& strName, bool bVertexColors = false) const
        {
            return m_template.IsGeneratorPropertyVisible(GeneratorProperty(RecordOf(strName)),
                                                         m_pGenerator->GetDerivedProperties(), false, bVertexColors);
        }
        std::vector<std::string> RowsStartingWith(const std::string& strPrefix) const
        {
            std::vector<std::string> vecNames;
            for (const SPropertyRecord& sRecord : m_node.GetPropertyRecords())
                if (sRecord.m_strName.rfind(strPrefix, 0) == 0)
                    vecNames.push_back(sRecord.m_strName);
            return vecNames;
        }

        CFrondSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CFrondNode m_template;
        CFrondNode m_node;
};

const std::vector<std::string> c_vecLocalLightingRows = {"Lighting:Smooth",
                                                         "Lighting:Parent Puffiness:Amount",
                                                         "Lighting:Parent Puffiness:Anchor",
                                                         "Lighting:Adjustments:Up",
                                                         "Lighting:Adjustments:Right",
                                                         "Lighting:Adjustments:Out",
                                                         "Lighting:Alignment",
                                                         "Lighting:Spread"};
} // namespace

TEST_F(FrondNodeTest, IdentityAndTemplate)
{
    EXPECT_EQ(m_node.GetClassName(), "Frond");
    EXPECT_EQ(m_node.GetDisplayName(), "Frond");
    EXPECT_EQ(m_node.GetClassGuid(), SGuid::FromWords(0x4EEA49FBC85C1860ull, 0xC78422E597FD11A0ull));
    EXPECT_EQ(m_node.GetTypeGuid(), SGuid::FromWords(0x4374972B35E2DCF1ull, 0x4A9604CBBFD746A4ull));
    EXPECT_EQ(m_node.GetTypeColor(), OxaVec4(5.0f / 255.0f, 131.0f / 255.0f, 115.0f / 255.0f, 1.0f));
    EXPECT_STREQ(CFrondNode::GetGeneratorIconPath(), "/../app_data/generator_new_frond.tga");
    EXPECT_EQ(m_node.GetSeedNames(),
              (std::vector<std::string>{"Random Seeds:Leaves", "Random Seeds:LOD", "Random Seeds:Vertex colors"}));

    ASSERT_EQ(m_node.GetPropertyRecords().size(), 100u);
    const std::vector<int>& vecOrder = m_node.GetPropertyOrder();
    ASSERT_EQ(vecOrder.size(), 100u);
    EXPECT_EQ(std::vector<int>(vecOrder.begin(), vecOrder.begin() + 5), (std::vector<int>{49, 2, 0, 1, 37}));
    EXPECT_EQ(std::vector<int>(vecOrder.end() - 3, vecOrder.end()), (std::vector<int>{39, 36, 38}));
    std::vector<int> vecSorted = vecOrder;
    std::sort(vecSorted.begin(), vecSorted.end());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(vecSorted[i], i);
    EXPECT_EQ(m_node.GetPropertyIndexMap().size(), 100u) << "record names are unique";

    struct SCase
    {
            const char* szName;
            int eType;
            uint32_t uiFirstWord;
            uint32_t uiSecondWord;
            const char* szLegacy;
    };
    const SCase asCases[] = {
        {"Material:Flip", 2, 0x010000B0u, 0u, ""},
        {"Material:Frond", 3, 0x210013E0u, 0x4u, ""},
        {"Shape:Left-Right Variance:Seed", 3, 0x010000F0u, 0x2u, ""},
        {"Collision:Style", 3, 0x010000E0u, 0u, "Post:Collision:Style"},
        {"Collision:Also remove descendants", 2, 0x010000E0u, 0x8u, "Post:Take descendants"},
        {"Lighting:Global Adjustments:Edit global settings...", 2, 0x090000E0u, 0u, ""},
        {"Season:Drop time", 4, 0x010000B2u, 0u, ""},
    };
    for (const SCase& sCase : asCases)
    {
        const SPropertyRecord& sRecord = Record(RecordOf(sCase.szName));
        SCOPED_TRACE(sCase.szName);
        EXPECT_EQ(sRecord.m_eType, sCase.eType);
        EXPECT_EQ(sRecord.m_sFlags.GetFirstWord(), sCase.uiFirstWord);
        EXPECT_EQ(sRecord.m_sFlags.GetSecondWord(), sCase.uiSecondWord);
        EXPECT_EQ(sRecord.m_strDisplayName, sCase.szLegacy);
    }
    EXPECT_EQ(Record(eFrondRecordMaterialFrond).m_nAuxSlot, 0);
    EXPECT_TRUE(Record(eFrondRecordMaterialFrond).IsMultiMaterial());
    EXPECT_EQ(Record(eFrondRecordShapeUnification).m_vecOptionTexts,
              (std::vector<std::string>{"Global", "Deep", "Intermediate", "Local", "None", "Origin"}));
    EXPECT_EQ(Record(eFrondRecordLightingStyle).GetDefaultInt(), 1) << "new generators light locally";
    EXPECT_EQ(Record(eFrondRecordSeasonStartOffset).m_fDefaultVariance, 0.05f);
    EXPECT_EQ(Record(eFrondRecordShapeCurl).m_fMin, -FLT_MAX);

    std::vector<SPropertyGroup> vecGroups(2);
    m_node.GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 8u);
    EXPECT_EQ(vecGroups[0].m_strLabel, "Geometry");
    EXPECT_EQ(vecGroups[0].m_strFilter, "Shape:|Segments:|Material:|Lighting:");
    EXPECT_EQ(vecGroups[7].m_strLabel, "LOD");
    EXPECT_EQ(m_model.GetNodeTemplate("Frond")->GetClassName(), "Frond");
}

TEST(FrondTemplateDeathTest, AShortenedTemplateEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CFrondStderrSysApp sysApp;
            CSysAppScope scope(sysApp);
            CFrondNode::GetTemplate() = SNodeTypeTemplate();
            CFrondNode node;
            node.BuildPropertyTemplate(99);
        },
        ::testing::ExitedWithCode(255), "<alert>\\[INTERNAL ERROR - ");
}

TEST_F(FrondNodeTest, OlderNamesLoadIntoTheirRecords)
{
    OxaProperty* pStyle = GeneratorProperty(eFrondRecordCollisionStyle);
    OxaProperty* pSeed = m_pGenerator->FindProperty("Random Seeds:Leaves");
    ASSERT_NE(pSeed, nullptr);
    pStyle->SetInt(2);
    pSeed->SetInt(4321);
    OxaMasterXMLInterface xml;
    xml.NewDocument("Generator", "");
    WriteDocumentProperties(xml, *m_pGenerator, nullptr);
    // An older file: the same values under the names it used.
    for (pugi::xml_node element : xml.GetCurrentElement().child("Properties").children())
    {
        pugi::xml_node name = element.child("Name");
        const std::string strName = name.text().as_string();
        if (strName == "Collision:Style")
            name.text().set("Post:Collision:Style");
        if (strName == "Random Seeds:Leaves")
            name.text().set("Random Seeds:Fronds");
    }
    pStyle->SetInt(0);
    pSeed->SetInt(1);
    ReadDocumentProperties(xml, *m_pGenerator);
    EXPECT_EQ(pStyle->GetInt(), 2);
    EXPECT_EQ(pSeed->GetInt(), 4321);
}

TEST_F(FrondNodeTest, TheAlternativeOffsetIsKeptInTheModelFile)
{
    const auto save = [](CFrondNode& node) {
        auto pXml = std::make_unique<OxaMasterXMLInterface>();
        pXml->NewDocument("Extra", "");
        node.SaveXml(*pXml);
        return pXml;
    };
    EXPECT_FALSE(save(m_node)->GetCurrentElement().child("AltOffset"));
    m_node.SetAuxSecondary(0, 7);
    std::unique_ptr<OxaMasterXMLInterface> pXml = save(m_node);
    EXPECT_STREQ(pXml->GetCurrentElement().child("AltOffset").text().get(), "7");
    CFrondNode copy;
    copy.m_uiState = 0;
    copy.LoadXml(*pXml);
    EXPECT_EQ(copy.GetAuxSecondary(0), 7);
    EXPECT_TRUE(copy.TestState(CNode::c_uiStatePlacementDirty));
    copy.LoadXml(*ParseXmlText("<Extra/>"));
    EXPECT_TRUE(copy.IsAuxSecondaryUnset(0));
}

TEST_F(FrondNodeTest, ChangedRowsInvalidateAsTheirRecordsAsk)
{
    SelectForNodeEditing();
    const uint32_t uiPlacement =
        CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty | CNode::c_uiStateChildrenDirty;
    const std::pair<const char*, uint32_t> aCases[] = {{"Material:Flip", CNode::c_uiStateGeometryDirty},
                                                       {"Season:Drop time", CNode::c_uiStateGeometryDirty},
                                                       {"Shape:Fold", uiPlacement},
                                                       {"Collision:Weight", 0u},
                                                       {"Wind:VFX:Boost", 0u}};
    for (const auto& [szName, uiExpected] : aCases)
    {
        OxaProperty* pRow = m_node.FindProperty(szName);
        ASSERT_NE(pRow, nullptr) << szName;
        m_node.m_uiState = 0;
        pRow->SetChanged(true);
        m_node.PropertiesChanged();
        pRow->SetChanged(false);
        EXPECT_EQ(m_node.m_uiState & uiPlacement, uiExpected) << szName;
    }
}

TEST_F(FrondNodeTest, NodeRowsFollowTheLightingStyleAndTheWindType)
{
    SelectForNodeEditing();
    const std::vector<std::string> vecGlobalRows = RowsStartingWith("Lighting:Global Adjustments:");
    ASSERT_EQ(vecGlobalRows.size(), 8u);
    // A new generator lights locally (its nodes take the value): the global rows are hidden, the local ones shown.
    m_node.m_pPropertyValues[eFrondRecordLightingStyle].nValue = 1;
    for (const std::string& strName : vecGlobalRows)
        EXPECT_FALSE(RowShown(strName)) << strName;
    for (const std::string& strName : c_vecLocalLightingRows)
        EXPECT_TRUE(RowShown(strName)) << strName;
    // A node edit of 1 stands for "Global" whatever the generator says.
    Edit(eFrondRecordLightingStyle, 1);
    for (const std::string& strName : vecGlobalRows)
        EXPECT_TRUE(RowShown(strName)) << strName;
    for (const std::string& strName : c_vecLocalLightingRows)
        EXPECT_FALSE(RowShown(strName)) << strName;
    EXPECT_FALSE(RowShown("Common:Number of children"));

    // Of the wind rows only the active type's family stays.
    const std::vector<std::string> vecWindRows = RowsStartingWith("Wind:");
    const auto shownWind = [&] {
        std::vector<std::string> vecShown;
        for (const std::string& strName : vecWindRows)
            if (RowShown(strName))
                vecShown.push_back(strName);
        return vecShown;
    };
    m_sysApp.m_nWindType = 8;
    EXPECT_EQ(shownWind(), (std::vector<std::string>{"Wind:Lumberyard:Weight", "Wind:Lumberyard:Cross"}));
    m_sysApp.m_nWindType = 9;
    EXPECT_EQ(shownWind(), RowsStartingWith("Wind:Legacy UE4/Zelmo:"));
    m_sysApp.m_nWindType = 7;
    EXPECT_EQ(shownWind(), RowsStartingWith("Wind:VFX:"));
}

TEST_F(FrondNodeTest, GeneratorRowsFollowTheLightingStyleWindTypeAndVertexColours)
{
    EXPECT_FALSE(GeneratorRowShown("Vertex Color:Red:Value"));
    EXPECT_TRUE(GeneratorRowShown("Vertex Color:Red:Value", true));
    EXPECT_FALSE(GeneratorRowShown("Wind:Amount"));
    EXPECT_TRUE(GeneratorRowShown("Wind:Legacy UE4/Zelmo:Weight"));
    m_sysApp.m_nWindType = 6;
    EXPECT_TRUE(GeneratorRowShown("Wind:Games:Ribs:Weight"));
    EXPECT_FALSE(GeneratorRowShown("Wind:Legacy UE4/Zelmo:Weight"));

    EXPECT_FALSE(GeneratorRowShown("Lighting:Global Adjustments:Huge"));
    EXPECT_TRUE(GeneratorRowShown("Lighting:Spread"));
    GeneratorProperty(eFrondRecordLightingStyle)->SetInt(0);
    EXPECT_TRUE(GeneratorRowShown("Lighting:Global Adjustments:Huge"));
    EXPECT_FALSE(GeneratorRowShown("Lighting:Spread"));
}

TEST_F(FrondNodeTest, ButtonsShowTheLightAndClearTheNodeEdits)
{
    SelectForNodeEditing();
    OxaProperty* pNodeButton = m_node.GetRecordEditProperty(eFrondRecordLightingGlobalAdjustmentsEditGlobalSettings);
    OxaProperty* pGeneratorButton = GeneratorProperty(eFrondRecordLightingGlobalAdjustmentsEditGlobalSettings);
    ASSERT_NE(pNodeButton, nullptr);
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    EXPECT_TRUE(m_node.IsActionProperty(pNodeButton));
    EXPECT_TRUE(m_template.IsActionTarget(pGeneratorButton, vecProperties));
    EXPECT_FALSE(m_template.IsActionTarget(GeneratorProperty(0), vecProperties));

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

    Edit(eFrondRecordShapeFold, 0x3F000000);
    OxaProperty* pClear = m_node.m_pNodeEditProperties->m_pClearNodeEdits;
    ASSERT_NE(pClear, nullptr);
    m_node.OnPropertyAction(pClear);
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 1u);
    EXPECT_EQ(vecSteps[0].m_strDescription, "node reset");
    EXPECT_TRUE(m_node.m_aEdits.empty());
    EXPECT_EQ(m_node.m_pPropertyValues[eFrondRecordShapeFold].nEditIndex, -1);
}
