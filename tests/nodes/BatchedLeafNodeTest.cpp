// The batched-leaf node type: identity, its 92-record template and tabs, the generator's "Batched" element,
// the generator rows it shows and enables, and the global-settings button.
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"
#include "RecordingSysApp.h"
#include "XmlText.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "render/Light.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cfloat>
#include <iostream>
#include <memory>
#include <string>

namespace
{
// Answers the queries from plain fields, so a test can switch wind mode or busy state between two
// calls on the same node. The three action calls append to one shared list, which keeps their
// relative order and lets a test compare the whole sequence at once.
class CBatchedLeafSysApp : public CRecordingSysApp
{
    public:
        int GetActiveWindType() override { return m_nWindType; }
        bool IsLoadingDocument() override { return m_bLoading; }
        bool IsRestoringSnapshot() override { return m_bRestoring; }
        void SelectAll(bool bSelected) override { m_vecSteps.push_back(bSelected ? "select all" : "deselect all"); }
        void SetStatusText(const std::string& strText) override { m_vecSteps.push_back("text " + strText); }
        void ActivateTreeWindow(CTreeWindow* /*pWindow*/) override { m_vecSteps.push_back("refresh panes"); }

        // Wind mode 9 is the default and shows the same two wind rows as mode 3, so tests that
        // never set a mode run with those rows visible.
        int m_nWindType = 9;
        bool m_bLoading = false;
        bool m_bRestoring = false;
        // Nothing here clears this list, so a test that expects it to be empty must run those
        // checks before the first action that succeeds.
        std::vector<std::string> m_vecSteps;
};

// A death test matches its pattern against what the child process writes to stderr, so the console
// text has to be sent there for the alert to be seen.
class CBatchedLeafStderrSysApp : public CNeutralSysApp
{
    public:
        void PrintToConsole(const std::string& strText) override { std::cerr << strText; }
};

// Member order matters: the scope is initialised from m_sysApp, and the model is built after both.
// Destruction runs in reverse, so the application object outlives everything that may call it.
class BatchedLeafNodeTest : public ::testing::Test
{
    protected:
        BatchedLeafNodeTest()
        {
            // The template is prepared before the generator is built from it, and the back pointer
            // is set last because the generator must exist first. Property() relies on the result:
            // the generator's property list is indexed with the template's record numbers.
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
        }

        OxaProperty* Property(const std::string& strName) const
        {
            // One index serves both sides: the name gives a record number, and the derived
            // property sits at that same position. The at() call throws on an unknown name, so a
            // misspelt row fails the test instead of reading another property.
            return m_pGenerator->GetDerivedProperties()[static_cast<size_t>(m_template.GetPropertyIndexMap().at(strName))];
        }
        bool Shown(const std::string& strName, bool bVertexColors = true) const
        {
            return m_template.IsGeneratorPropertyVisible(Property(strName), m_pGenerator->GetDerivedProperties(), false,
                                                         bVertexColors);
        }
        // Walks the display order rather than the record order, so the returned names come out as
        // the panel would list them. Comparisons against this result therefore check sequence as
        // well as membership.
        std::vector<std::string> ShownWithPrefix(const std::string& strPrefix, bool bVertexColors = true) const
        {
            std::vector<std::string> vecShown;
            for (int nRecord : m_template.GetPropertyOrder())
            {
                const std::string& strName = m_template.GetPropertyRecords()[static_cast<size_t>(nRecord)].m_strName;
                // Searching backwards from position 0 can match only at the start, which makes
                // this a prefix test. With "Wind:", the name "Wind:VFX:Cross" gives 0 and passes,
                // while a name holding "Wind:" further along gives npos and is skipped.
                if (strName.rfind(strPrefix, 0) == 0 && Shown(strName, bVertexColors))
                    vecShown.push_back(strName);
            }
            return vecShown;
        }

        CBatchedLeafSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CBatchedLeafNode m_template;
};
} // namespace

TEST_F(BatchedLeafNodeTest, IdentityTemplateAndTabs)
{
    const SGuid guid = SGuid::FromWords(0x43899CE26C8E8170ull, 0xA8A33D3A31D7D4BAull);
    EXPECT_EQ(m_template.GetClassName(), "BatchedLeaf");
    EXPECT_EQ(m_template.GetDisplayName(), "Batched leaf");
    EXPECT_EQ(m_template.GetClassGuid(), guid);
    EXPECT_EQ(m_template.GetTypeGuid(), guid);
    EXPECT_EQ(m_template.GetTypeColor(), OxaVec4(48.0f / 255.0f, 159.0f / 255.0f, 98.0f / 255.0f, 1.0f));
    EXPECT_EQ(m_template.GetSeedNames(), std::vector<std::string>{"Random Seeds:Leaves"});
    // There is one seed name, so index 0 yields a cursor and index 1, just past the end, must
    // yield null.
    EXPECT_NE(m_template.GetSeedCursor(0), nullptr);
    EXPECT_EQ(m_template.GetSeedCursor(1), nullptr);
    ASSERT_EQ(m_template.GetPropertyRecords().size(), 92u);
    ASSERT_EQ(m_template.GetPropertyOrder().size(), 92u);
    // The order list holds record numbers, not positions. In the table below, 59 is
    // "Forces:Align:Style" and 52 is "Lightmap:Weight", so these are the first and last rows.
    EXPECT_EQ(m_template.GetPropertyOrder().front(), 59);
    EXPECT_EQ(m_template.GetPropertyOrder().back(), 52);

    struct SCase
    {
            const char* szName;
            int nRecord;
            float fDefault;
            float fVariance;
            float fMin;
            float fMax;
            uint32_t uiFirstWord; // the listed flags (a new record's own come on top)
            uint32_t uiSecondWord;
            size_t nItems;
            // Compared with the record's display name. It is empty except for the two Collision
            // rows, whose display name puts "Post:" in front of the record name.
            const char* szSecondName;
    };
    for (const SCase& s : {
             SCase{"Forces:Align:Style", 59, 1.0f, 0.0f, 0.0f, 2.0f, 0x4080C0, 0, 3, ""},
             SCase{"Leaves:Size", 1, 1.0f, 0.0f, 0.0f, FLT_MAX, 0xD2, 0, 0, ""},
             SCase{"Leaves:Keep failed welds", 65, 1.0f, 0.0f, 0.0f, 1.0f, 0x80E0, 0, 0, ""},
             SCase{"Leaves:Type", 4, 0.0f, 0.0f, 0.0f, 1.0f, 0x1380, 0x4, 0, ""},
             SCase{"Local Orientation:Unification", 56, 0.0f, 0.0f, 0.0f, 4.0f, 0xC0, 0, 5, ""},
             SCase{"Lighting:Parent Puffiness:Anchor", 54, 1.0f, 0.0f, 0.0f, 8.0f, 0xC0, 0, 9, ""},
             SCase{"Lighting:Global Adjustments:Edit global settings...", 85, 0.0f, 0.0f, 0.0f, 1.0f, 0x80000E0, 0, 0, ""},
             SCase{"Deformation:Height", 86, 0.0f, 0.0f, -FLT_MAX, FLT_MAX, 0xD3, 0, 0, ""},
             SCase{"Season:Start offset", 26, 0.0f, 0.05f, -0.25f, 0.25f, 0x92, 0, 0, ""},
             SCase{"Season:Drop time", 28, 0.75f, 0.2f, 0.0f, 1.0f, 0x92, 0, 0, ""},
             SCase{"Season:Fallen:Jumble", 36, 0.1f, 0.1f, 0.0f, 1.0f, 0x92, 0, 0, ""},
             SCase{"Season:Size", 91, 0.0f, 0.0f, 0.0f, FLT_MAX, 0x93, 0, 0, ""},
             SCase{"Collision:Style", 40, 0.0f, 0.0f, 0.0f, 3.0f, 0xC0, 0x8, 4, "Post:Collision:Style"},
             SCase{"Collision:Weight", 38, 1.0f, 0.0f, 0.0f, FLT_MAX, 0x12, 0x8, 0, "Post:Collision:Weight"},
             SCase{"Wind:VFX:Cross", 67, 0.0f, 0.0f, 0.0f, 1.0f, 0x1, 0, 0, ""},
             SCase{"Lightmap:Weight", 52, 0.0f, 0.0f, 0.0f, FLT_MAX, 0xD2, 0, 0, ""},
         })
    {
        // Stops the test on a mismatch, because the checks that follow would otherwise compare a
        // different record with this row.
        ASSERT_EQ(m_template.GetPropertyIndexMap().at(s.szName), s.nRecord) << s.szName;
        const SPropertyRecord& r = m_template.GetPropertyRecords()[static_cast<size_t>(s.nRecord)];
        // Defaults are read through the accessor that fits the type: real properties as float, all
        // others as int widened to float, so one table column covers both.
        const float fDefault = r.m_eType == OxaProperty::eTypeReal ? r.GetDefaultFloat()
                                                                   : static_cast<float>(r.GetDefaultInt());
        EXPECT_EQ(fDefault, s.fDefault) << s.szName;
        EXPECT_EQ(r.m_fDefaultVariance, s.fVariance) << s.szName;
        EXPECT_EQ(r.m_fMin, s.fMin) << s.szName;
        EXPECT_EQ(r.m_fMax, s.fMax) << s.szName;
        // Only the listed bits have to be present. For 0xD2, a word of 0x1D2 masks to 0xD2 and
        // passes, while 0x92 masks to 0x92 and fails because bit 0x40 is missing. The second word
        // is compared exactly, so an extra bit there does fail.
        EXPECT_EQ(r.m_sFlags.GetFirstWord() & s.uiFirstWord, s.uiFirstWord) << s.szName;
        EXPECT_EQ(r.m_sFlags.GetSecondWord(), s.uiSecondWord) << s.szName;
        EXPECT_EQ(r.m_vecOptionTexts.size(), s.nItems) << s.szName;
        EXPECT_EQ(r.m_strDisplayName, s.szSecondName) << s.szName;
    }
    EXPECT_EQ(m_template.GetPropertyRecords()[61].m_vecOptionTexts,
              (std::vector<std::string>{"None", "Quick", "Accurate"}));

    std::vector<SPropertyGroup> vecGroups;
    m_template.GetPropertyGroups(vecGroups);
    // Has to be fatal: the loop below indexes aExpected, which has eight entries, by the size of
    // vecGroups.
    ASSERT_EQ(vecGroups.size(), 8u);
    // Each pair is a tab label and its filter, with alternatives separated by "|". Alternatives
    // may repeat across tabs: "Deformation:" is in both Skin and Orientation, and "Lightmap" in
    // both Material and Lighting. The filter is compared as one string, so the order of
    // alternatives counts too.
    const std::pair<const char*, const char*> aExpected[] = {
        {"Gen", "Generation:"},
        {"Skin", "Leaves:|Lighting:|Deformation:"},
        {"Forces", "Forces:"},
        {"Orientation", "Local Orientation:|Sensitivity:|Adjustments:|Deformation:"},
        {"Material", "Season|Leaves:Type|Vertex Color:|Lightmap"},
        {"Lighting", "Normal|Ambient|Lighting|Lightmap"},
        {"Wind", "Wind|Growth"},
        {"Post", "Post:"}};
    for (size_t i = 0; i < vecGroups.size(); ++i)
    {
        EXPECT_EQ(vecGroups[i].m_strLabel, aExpected[i].first);
        EXPECT_EQ(vecGroups[i].m_strFilter, aExpected[i].second);
        EXPECT_TRUE(vecGroups[i].m_strIcon.empty());
    }
}

TEST_F(BatchedLeafNodeTest, OnlyTheBatchedTypeIsBatchedAndItsQueries)
{
    // Without this flag the loop would also pass if the batched type were never registered, since
    // every other type is expected to answer false.
    bool bFound = false;
    for (CNode* pTemplate : m_model.m_vecNodeTemplates)
    {
        const bool bBatched = pTemplate->GetClassName() == "BatchedLeaf";
        bFound = bFound || bBatched;
        EXPECT_EQ(pTemplate->IsBatched(), bBatched) << pTemplate->GetClassName();
    }
    EXPECT_TRUE(bFound);

    OxaVec3 vecPos(1.0f, 2.0f, 3.0f);
    OxaMatrix3 matFrame, matAttach;
    float fDistance = 7.0f, fRadius = 8.0f;
    // The call must report success yet leave the position and distance as they were passed in. The
    // distinct values 1, 2, 3 and 7 make any write to them visible.
    EXPECT_TRUE(m_template.EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance, 0.5f, 0.0f, fRadius, nullptr, 0,
                                         nullptr, 0));
    EXPECT_EQ(vecPos, OxaVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(fDistance, 7.0f);
    EXPECT_FALSE(m_template.ComputePlacement());
    EXPECT_FALSE(m_template.ShowsCollectionProperties());
    EXPECT_TRUE(m_template.AffectsProxyCulling());
    EXPECT_TRUE(m_template.DependsOnLightSettings());
    EXPECT_EQ(m_template.GetMeshPropertyIndex(), -1);
    EXPECT_TRUE(m_template.IsCullable());
    EXPECT_TRUE(m_template.OffersInheritChoice());
    EXPECT_TRUE(m_template.UsesWind({}));
    EXPECT_TRUE(m_template.TakesPartInCollision());
    EXPECT_EQ(m_template.GetManipulatorMode(), 1);
    EXPECT_EQ(m_template.m_fLeafSize, 1.0f);
    EXPECT_EQ(m_template.m_fLargestLeafSize, 0.0f);
    EXPECT_FALSE(m_template.m_bBuffersStale);
}

// Uses no fixture, so the application object and its scope are created inside the statement, in
// the process that is expected to end.
TEST(BatchedLeafTemplateDeathTest, AnOrderListOfAnotherLengthEndsTheProcess)
{
    // In this style the child starts the test program afresh and runs just this test, instead of
    // continuing from a fork of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CBatchedLeafStderrSysApp sysApp;
            CSysAppScope scope(sysApp);
            CBatchedLeafNode::GetTemplate().m_vecOrder.push_back(0);
            CBatchedLeafNode node;
            node.BuildPropertyTemplate();
        },
        ::testing::ExitedWithCode(255),
        "<alert>\\[INTERNAL ERROR - BatchedLeaf\\]BatchedLeafNode template does not have matching property order "
        "and property record vectors\\.");
}

TEST_F(BatchedLeafNodeTest, TheGeneratorWritesAnEmptyBatchedElementAndReadsBackAnEmptyBatchNode)
{
    CGenerator* pGenerator = CreateGenerator(&m_model, m_model.GetNodeTemplate("BatchedLeaf"));
    ASSERT_NE(pGenerator, nullptr);
    pGenerator->m_pBatchedTemplate = pGenerator->m_pTemplateNode->CreateNew();
    pGenerator->m_pBatchedTemplate->SetGenerator(pGenerator);
    auto* pBatch = static_cast<CBatchedLeafNode*>(pGenerator->m_pBatchedTemplate);
    // Fills the node with three batches and two leaf kinds so that the empty element expected
    // below proves this content is left out of the file, not merely absent from the node.
    pBatch->m_vecBatches.resize(3);
    pBatch->m_vecLeafKinds.resize(2);

    OxaMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    pGenerator->SaveXml(xml);
    // Moves the cursor into the element, so the two checks after it read from "Batched". If the
    // move failed they would read the wrong element, hence the fatal form.
    ASSERT_TRUE(xml.GoToChild("Batched"));
    EXPECT_EQ(xml.ReadAttributeString("Type", ""), "BatchedLeaf");
    EXPECT_TRUE(xml.GetCurrentElement().first_child().empty());

    CGenerator loaded(&m_model, m_model.GetNodeTemplate("BatchedLeaf"));
    auto pXml = ParseXmlText("<Extra><Batched Type=\"BatchedLeaf\"/></Extra>");
    loaded.LoadXml(*pXml);
    // The dynamic cast yields null if loading created nothing or another node type, so the
    // assertion covers both cases.
    auto* pLoaded = dynamic_cast<CBatchedLeafNode*>(loaded.m_pBatchedTemplate);
    ASSERT_NE(pLoaded, nullptr);
    // The node created by loading must point back to the generator that loaded it, not to the
    // fixture's generator.
    EXPECT_EQ(pLoaded->GetGenerator(), &loaded);
    EXPECT_TRUE(pLoaded->m_vecBatches.empty());
    EXPECT_TRUE(pLoaded->m_vecLeafKinds.empty());
}

TEST_F(BatchedLeafNodeTest, RowsByVertexColoursWindModeAndLightingStyle)
{
    EXPECT_EQ(ShownWithPrefix("Vertex Color:", true).size(), 8u);
    EXPECT_TRUE(ShownWithPrefix("Vertex Color:", false).empty());

    struct SWindCase
    {
            int nMode;
            std::vector<std::string> vecShown;
    };
    // Modes 3 and 9 share one set of rows, and only mode 7 has a Group row. Names are listed in
    // display order, since that is how ShownWithPrefix() returns them.
    for (const SWindCase& s :
         {SWindCase{7, {"Wind:VFX:Weight", "Wind:VFX:Cross", "Wind:VFX:Group"}},
          SWindCase{3, {"Wind:Legacy UE4/Zelmo:Weight", "Wind:Legacy UE4/Zelmo:Cross"}},
          SWindCase{6, {"Wind:Games:Weight", "Wind:Games:Cross"}},
          SWindCase{8, {"Wind:Lumberyard:Weight", "Wind:Lumberyard:Cross"}},
          SWindCase{9, {"Wind:Legacy UE4/Zelmo:Weight", "Wind:Legacy UE4/Zelmo:Cross"}}})
    {
        // Changing the mode is enough to change the rows; neither template nor generator is
        // rebuilt, so visibility must follow the mode current at the time of the query.
        m_sysApp.m_nWindType = s.nMode;
        EXPECT_EQ(ShownWithPrefix("Wind:"), s.vecShown) << s.nMode;
    }

    // This is the object held in the generator's own property list, so setting it changes what the
    // later Shown() calls see.
    OxaProperty* pStyle = Property("Lighting:Style");
    for (int nStyle : {0, 1})
    {
        pStyle->SetClampedInt(nStyle);
        EXPECT_FALSE(Shown("Lighting:AO bias")) << nStyle;
        EXPECT_TRUE(Shown("Lighting:Smooth")) << nStyle;
        EXPECT_TRUE(Shown("Lighting:Global Adjustments:Edit global settings...")) << nStyle;
        // Style 0 shows the global adjustment rows and style 1 the puffiness rows. The settings
        // button and "Lighting:Smooth" stay in both, and "Lighting:AO bias" in neither.
        for (const char* szRow : {"Lighting:Global Adjustments:Tiny", "Lighting:Global Adjustments:World:Projectors"})
            EXPECT_EQ(Shown(szRow), nStyle == 0) << szRow;
        for (const char* szRow : {"Lighting:Parent Puffiness:Amount", "Lighting:Parent Puffiness:Anchor Shift:Amount",
                                  "Lighting:Puffiness"})
            EXPECT_EQ(Shown(szRow), nStyle == 1) << szRow;
    }

    // Enabled rows stay visible.
    for (int nWeld : {0, 1})
    {
        // Keep the order of setting the value, calling Shown() and then reading IsEnabled(): no
        // other call here brings the enabled state up to date.
        Property("Leaves:Weld")->SetClampedInt(nWeld);
        EXPECT_TRUE(Shown("Leaves:Keep failed welds"));
        EXPECT_EQ(Property("Leaves:Keep failed welds")->IsEnabled(), nWeld == 1);
    }
    // The sense is reversed compared with welding: turning flip on disables the initial
    // orientation row, while turning weld on enables its dependent row.
    for (int nFlip : {0, 1})
    {
        Property("Leaves:Flip")->SetClampedInt(nFlip);
        EXPECT_TRUE(Shown("Leaves:Initial orientation"));
        EXPECT_EQ(Property("Leaves:Initial orientation")->IsEnabled(), nFlip == 0);
    }
}

TEST_F(BatchedLeafNodeTest, TheGlobalSettingsButtonShowsTheLightUnlessTheWindowIsBusy)
{
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    OxaProperty* pButton = Property("Lighting:Global Adjustments:Edit global settings...");
    EXPECT_TRUE(m_template.IsActionTarget(pButton, vecProperties));
    EXPECT_FALSE(m_template.IsActionTarget(Property("Leaves:Size"), vecProperties));
    // Tests each busy state alone: pass 0 is loading without restoring, pass 1 restoring without
    // loading. Either one must suppress the action entirely.
    for (int nBusy = 0; nBusy < 2; ++nBusy)
    {
        m_sysApp.m_bLoading = nBusy == 0;
        m_sysApp.m_bRestoring = nBusy == 1;
        m_template.PerformAction(pButton, vecProperties);
        EXPECT_TRUE(m_sysApp.m_vecSteps.empty());
    }
    // The loop ends with loading already false and restoring still true, so only this flag needs
    // resetting before the idle checks.
    m_sysApp.m_bRestoring = false;
    // Even when idle, a property that is not the button must do nothing. This runs before the real
    // press because the recorded steps are never cleared.
    m_template.PerformAction(Property("Leaves:Size"), vecProperties);
    EXPECT_TRUE(m_sysApp.m_vecSteps.empty());
    m_template.PerformAction(pButton, vecProperties);
    EXPECT_EQ(m_sysApp.m_vecSteps, (std::vector<std::string>{"deselect all", "text Global:", "refresh panes"}));
    // SelectAll() only records its call here, so the light's selected state comes from the action
    // itself.
    EXPECT_TRUE(m_model.m_pLight->IsSelected());
}
