// The decal node type: identity and property template with the names older files used, the order a new
// generator lists its rows in, node-edit rows, the reactions of changed rows, tabs, the size answers and the
// growth wizard's curves.
#include "nodes/DecalNode/DecalNode.h"
#include "RecordingSysApp.h"
#include "document/DocumentPropertiesXml.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/PresetCurves.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <numbers>
#include <pugixml.hpp>

namespace
{
class CDecalSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int m_nEditMode = 1;
};

// Gives every test two decals on one generator: m_template is the node the generator is built on,
// m_node a separate node pointing at the same generator. Node rows are read through m_node,
// generator rows through m_pGenerator.
class DecalNodeTest : public ::testing::Test
{
    protected:
        DecalNodeTest()
        {
            // The template is prepared before the generator takes it, and the generator must exist
            // before either decal can be pointed at it.
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
        }
        // Runs before any member is destroyed, so a selected node's rows go while its generator,
        // model and app still exist. It also runs for tests that never select the node.
        ~DecalNodeTest() override { m_node.DeleteNodeEditProperties(); }

        // The derived properties are indexed by record number, unlike GetProperty(i), which
        // follows the displayed order and includes the seed rows. The index is not checked.
        OxaProperty* GeneratorProperty(int nRecord) const { return m_pGenerator->GetDerivedProperties()[nRecord]; }
        const SPropertyRecord& Record(int nRecord) const { return m_node.GetPropertyRecords()[nRecord]; }

        // Declaration order matters: the scope refers to the app and the generator takes the
        // model's address. Members are destroyed from the bottom up, so each of these two goes
        // before what it refers to.
        CDecalSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CDecalNode m_template;
        CDecalNode m_node;
};
} // namespace

TEST_F(DecalNodeTest, IdentityTemplateAndTheOrderOfANewGenerator)
{
    EXPECT_EQ(m_node.GetClassName(), "Decal");
    EXPECT_EQ(m_node.GetDisplayName(), "Decal");
    EXPECT_EQ(m_node.GetClassGuid(), SGuid::FromWords(0x46DBA863A350DF68ull, 0x49245F9825262580ull));
    EXPECT_EQ(m_node.GetTypeGuid(), SGuid::FromWords(0x4EE5E911C699EC58ull, 0xE829340B0FA000B7ull));
    EXPECT_EQ(m_node.GetTypeColor(), OxaVec4(171.0f / 255.0f, 136.0f / 255.0f, 13.0f / 255.0f, 1.0f));
    EXPECT_STREQ(CDecalNode::GetGeneratorIconPath(), "/../app_data/generator_decal_node.tga");
    EXPECT_EQ(m_node.GetSeedNames(), (std::vector<std::string>{"Random Seeds:Geometry", "Random Seeds:LOD"}));
    EXPECT_EQ(m_model.GetNodeTemplate("Decal")->GetClassName(), "Decal");
    OxaVec3 vecPos;
    OxaMatrix3 matFrame, matAttach;
    float fDistance = 0.0f, fWeight = 0.0f;
    EXPECT_FALSE(m_node.EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 0, 0, fWeight, nullptr, 0, nullptr, 0))
        << "an unplaced decal offers no frame";

    // Stops the test on a different count, because the record numbers 0 to 28 below index this
    // vector unchecked.
    ASSERT_EQ(m_node.GetPropertyRecords().size(), 29u);
    // The position is the row and the value the record number, each record once: record 13 takes
    // the tenth row, while record 9 only comes twelfth, followed by 26 to 28.
    const std::vector<int> vecOrder = {0,  1,  2,  3,  4,  5,  6,  7,  8,  13, 12, 9,  26, 27, 28,
                                       14, 18, 19, 16, 15, 17, 10, 11, 20, 21, 22, 23, 24, 25};
    EXPECT_EQ(m_node.GetPropertyOrder(), vecOrder);

    // The generator's rows: the seed group first, then the records in that order.
    std::vector<std::string> vecRows;
    for (int i = 0; i < m_pGenerator->GetPropertyCount(); ++i)
        vecRows.push_back(m_pGenerator->GetProperty(i)->GetName());
    // A landmark among the record rows; the seed row is compared with its position at the end of
    // this check.
    const auto itFirstRecord = std::find(vecRows.begin(), vecRows.end(), "Mesh:Use actual size");
    ASSERT_NE(itFirstRecord, vecRows.end());
    std::vector<std::string> vecExpected;
    for (int nRecord : vecOrder)
        vecExpected.push_back(Record(nRecord).m_strName);
    // The generator also holds rows that are no records, such as the seeds. Filtering by the
    // node's name index leaves the record rows in displayed order, so a missing, repeated or moved
    // one fails the comparison.
    std::vector<std::string> vecRecordRows;
    for (const std::string& strRow : vecRows)
        if (m_node.GetPropertyIndexMap().count(strRow) != 0)
            vecRecordRows.push_back(strRow);
    EXPECT_EQ(vecRecordRows, vecExpected);
    // A missing seed row fails here too: find would return end(), which is not before the
    // landmark.
    EXPECT_LT(std::find(vecRows.begin(), vecRows.end(), "Random Seeds:LOD"), itFirstRecord);

    // Defaults, kinds and what a change of each kind of record asks for.
    EXPECT_EQ(GeneratorProperty(eDecalRecordCollisionStyle)->GetInt(), 3);
    // Counted from 0, the default 3 above is the last text, "Nothing".
    EXPECT_EQ(Record(eDecalRecordCollisionStyle).m_vecOptionTexts,
              (std::vector<std::string>{"Everything", "Ignore siblings", "Knock out others only", "Nothing"}));
    EXPECT_FLOAT_EQ(Record(eDecalRecordDecalOffset).GetDefaultFloat(), 0.1f);
    EXPECT_FLOAT_EQ(Record(eDecalRecordSeasonStartOffset).m_fDefaultVariance, 0.05f);
    // The lowest finite float, so in effect no lower limit. FLT_MIN would be the smallest positive
    // normal value instead.
    EXPECT_EQ(Record(eDecalRecordMeshScaleAbsolute).m_fMin, -FLT_MAX);
    EXPECT_TRUE(Record(eDecalRecordMeshMaterial).IsMultiMaterial());
    EXPECT_EQ(Record(eDecalRecordMeshMaterial).m_nAuxSlot, 0);
    EXPECT_EQ(Record(eDecalRecordDynamicLODWeight).m_nSeedIndex, 1);
    EXPECT_EQ(Record(eDecalRecordMeshResolution).m_eProfileCurvePreset, 22);
}

TEST_F(DecalNodeTest, OlderNamesLoadIntoTheCurrentProperties)
{
    struct SCase
    {
            int nRecord;
            const char* szOlder;
            int nValue;
    };
    // Each value is non-zero because the property is reset to 0 before loading; a 0 here would
    // pass even if nothing was read.
    const SCase asCases[] = {{eDecalRecordDecalFailures, "Decal:Failures:Style", 1},
                             {eDecalRecordCollisionStyle, "Post:Collision:Style", 1},
                             {eDecalRecordShadePruningStyle, "Post:Shade Pruning:Style", 2}};
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szOlder);
        OxaProperty* pProperty = GeneratorProperty(sCase.nRecord);
        // The value is saved under the current name, the name in the document is swapped for the
        // older one, and the document is read back into the same generator.
        pProperty->SetInt(sCase.nValue);
        OxaMasterXMLInterface xml;
        xml.NewDocument("Generator", "");
        WriteDocumentProperties(xml, *m_pGenerator, nullptr);
        for (pugi::xml_node element : xml.GetCurrentElement().child("Properties").children())
            if (std::string(element.child("Name").text().as_string()) == Record(sCase.nRecord).m_strName)
                element.child("Name").text().set(sCase.szOlder);
        // Wipes the value so that only the load can restore it: shade pruning goes 2, 0, then 2
        // again.
        pProperty->SetInt(0);
        ReadDocumentProperties(xml, *m_pGenerator);
        EXPECT_EQ(pProperty->GetInt(), sCase.nValue);
    }
    // The renamed rows the issue names keep their older names.
    EXPECT_EQ(Record(eDecalRecordDecalOrientation).m_strDisplayName, "Decal:Rotation");
    EXPECT_EQ(Record(eDecalRecordMeshMaterial).m_strDisplayName, "Material:Material");
    EXPECT_EQ(Record(eDecalRecordCollisionWeight).m_strDisplayName, "Post:Collision:Weight");
    EXPECT_EQ(Record(eDecalRecordShadePruningThreshold).m_strDisplayName, "Post:Shade Pruning:Threshold");
    EXPECT_TRUE(Record(eDecalRecordDecalOffset).m_strDisplayName.empty());
}

TEST_F(DecalNodeTest, RowsTabsAndSizes)
{
    // Node edit rows: all shown but the child count; every generator row shown.
    m_node.SetSelected(true);
    // The row lookups on m_node below work on the rows that selecting it created.
    ASSERT_NE(m_node.m_pNodeEditProperties, nullptr);
    EXPECT_FALSE(m_node.IsPropertyVisible(m_node.FindProperty("Common:Number of children")));
    EXPECT_TRUE(m_node.IsPropertyVisible(m_node.FindProperty("Decal:Offset")));
    EXPECT_TRUE(m_template.IsGeneratorPropertyVisible(GeneratorProperty(eDecalRecordCollisionStyle),
                                                      m_pGenerator->GetDerivedProperties(), false, false));

    // A changed row recomputes as its record asks: placement, geometry of the subtree, or nothing.
    const uint32_t uiPlacement =
        CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty | CNode::c_uiStateChildrenDirty;
    // The second value is the exact set of the three dirty flags expected; 0 means that none of
    // them may be set.
    const std::pair<const char*, uint32_t> aCases[] = {{"Decal:Offset", uiPlacement},
                                                       {"Season:Drop time", CNode::c_uiStateGeometryDirty},
                                                       {"Mesh:Mesh LOD offset", CNode::c_uiStateGeometryDirty},
                                                       {"Dynamic LOD:Mesh index", 0u},
                                                       {"Collision:Weight", 0u}};
    for (const auto& [szName, uiExpected] : aCases)
    {
        OxaProperty* pRow = m_node.FindProperty(szName);
        ASSERT_NE(pRow, nullptr) << szName;
        // Flags left by the previous case would otherwise count for this one.
        m_node.m_uiState = 0;
        pRow->SetChanged(true);
        m_node.PropertiesChanged();
        // A row left marked would be seen again by the next call: "Decal:Offset" would add its
        // placement flag to the season row's result.
        pRow->SetChanged(false);
        // The mask ignores state bits other than the three dirty flags.
        EXPECT_EQ(m_node.m_uiState & uiPlacement, uiExpected) << szName;
    }

    std::vector<SPropertyGroup> vecGroups;
    m_node.GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 6u);
    EXPECT_EQ(vecGroups[0].m_strLabel, "Mesh");
    // One tab gathers two name prefixes, separated by a bar.
    EXPECT_EQ(vecGroups[0].m_strFilter, "Mesh:|Decal:");
    EXPECT_EQ(vecGroups[5].m_strLabel, "Post");
    m_sysApp.m_nEditMode = 0;
    // The same vector is passed again and must end with 7 groups, not 6 + 7 = 13, so the call
    // replaces the old contents.
    m_node.GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 7u);
    EXPECT_EQ(vecGroups[0].m_strLabel, "Gen");
    EXPECT_EQ(vecGroups[0].m_strFilter, "Generation:");
    EXPECT_TRUE(vecGroups[3].m_strIcon.empty());

    m_node.m_fSize = 2.0f;
    EXPECT_FLOAT_EQ(m_node.GetGeometrySize(), std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(m_node.GetLength(), 2.0f);
    // Size 2 has radius 1, where pi r and pi r squared agree. Size 3 tells them apart: 1.5 squared
    // gives 2.25 pi, not 1.5 pi.
    m_node.m_fSize = 3.0f;
    EXPECT_FLOAT_EQ(m_node.GetGeometrySize(), std::numbers::pi_v<float> * 2.25f) << "the disc of the size across";
    EXPECT_EQ(m_node.GetGeometryType(), 1);
    EXPECT_EQ(m_node.GetGeometryGroupName(0), "Main");
    // Index 1 is answered with a plain text rather than an exception.
    EXPECT_EQ(m_node.GetGeometryGroupName(1), "Error");
    EXPECT_TRUE(m_node.IsMeshBased());
    EXPECT_TRUE(m_node.OffersInheritChoice());
    EXPECT_FALSE(m_node.UsesWind({}));
}

TEST_F(DecalNodeTest, TheGrowthWizardsCurves)
{
    // The growth rows rise from 0 to 1 along an eased profile; the timing rows get their own values.
    const std::vector<OxaProperty*>& vecRows = m_pGenerator->GetDerivedProperties();
    // Called on the template, but what changes is the generator's rows passed in, which the checks
    // below read through the same pointers.
    m_template.SetDefaultGrowthCurves(vecRows, false, 1);
    for (int nRecord :
         {eDecalRecordGrowthSpeedScale, eDecalRecordGrowthTransitionsSize, eDecalRecordGrowthTransitionsHeight})
    {
        SCOPED_TRACE(nRecord);
        // The cast gives null for a row of another property kind, so the assert comes before the
        // profile is read.
        auto* pCurve = dynamic_cast<CSplineProperty*>(vecRows[nRecord]);
        ASSERT_NE(pCurve, nullptr);
        const OxaBezierSpline& profile = PresetProfile(*pCurve);
        EXPECT_NEAR(profile.Evaluate(nullptr, 0.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(profile.Evaluate(nullptr, 0.5f), 0.5f, 2e-2f);
        EXPECT_NEAR(profile.Evaluate(nullptr, 1.0f), 1.0f, 1e-3f);
        // A straight line would give 0.15 and 0.85 and fail both comparisons. A smoothstep, for
        // instance, gives about 0.06 and 0.94 and passes.
        EXPECT_LT(profile.Evaluate(nullptr, 0.15f), 0.15f) << "eased: slow at the start";
        EXPECT_GT(profile.Evaluate(nullptr, 0.85f), 0.85f) << "and slow at the end";
    }
    // These two rows are checked by value and variance, not by profile: 0.1 with 0.05 for the
    // start, 10 with 10 for the offset.
    auto* pStart = dynamic_cast<CSplineProperty*>(vecRows[eDecalRecordGrowthTimingStartPercent]);
    auto* pOffset = dynamic_cast<CSplineProperty*>(vecRows[eDecalRecordGrowthTimingOffset]);
    ASSERT_NE(pStart, nullptr);
    ASSERT_NE(pOffset, nullptr);
    EXPECT_FLOAT_EQ(pStart->m_fValue, 0.1f);
    EXPECT_FLOAT_EQ(pStart->m_fVariance, 0.05f);
    EXPECT_FLOAT_EQ(pOffset->m_fValue, 10.0f);
    EXPECT_FLOAT_EQ(pOffset->m_fVariance, 10.0f);
}
