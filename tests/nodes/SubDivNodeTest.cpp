// The SubDiv node type: its 104-record template with the pane order and the tabs, its construction with the wind
// defaults of the wind type, its capability answers and its destruction with hand-drawn control points.
#include "nodes/SubDivNode/SubDivNode.h"
#include "TemplateRecordTable.h"
#include "WindTypeSysApp.h"
#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cfloat>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Stands in for the running application in these tests. The edit mode is a plain field here, while
// the wind type is the field m_nWindType that comes with the base class, so a test can change
// either one between two calls on the same fixture.
class CSubDivSysApp : public CWindTypeSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int m_nEditMode = 0;
};

// The fixture holds one prepared SubDiv template. The constructor body runs after all members are
// built, so PrepareNodeTemplate already finds the test application in place.
class SubDivNodeTest : public ::testing::Test
{
    protected:
        SubDivNodeTest() { CTreeModel::PrepareNodeTemplate(&m_template); }
        // Looks a record up by its record number, not by its position in the pane; the two differ,
        // as the order test shows. The index is not checked, so it must lie in 0 to 103.
        const SPropertyRecord& Record(int nRecord) const
        {
            return m_template.GetPropertyRecords()[static_cast<size_t>(nRecord)];
        }

        // The order of these three members matters: the scope refers to the application, and the
        // template node is built while the scope is active. Destruction runs backwards, so the
        // node goes first and the application last.
        CSubDivSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSubDivNode m_template;
};
} // namespace

TEST_F(SubDivNodeTest, TemplateRecordsPaneOrderAndSeeds)
{
    m_template.BuildPropertyTemplate(); // a second build changes nothing
    const std::vector<SPropertyRecord>& vecRecords = m_template.GetPropertyRecords();
    const std::vector<int>& vecOrder = m_template.GetPropertyOrder();
    // The sizes are asserted rather than expected because the comparisons below walk 23 entries
    // from the front and 7 from the back of the order without checking its length.
    ASSERT_EQ(vecRecords.size(), 104u);
    ASSERT_EQ(vecOrder.size(), 104u);
    EXPECT_EQ(m_template.GetSeedNames(), (std::vector<std::string>{"Random Seeds:Spine", "Random Seeds:Skin"}));
    // Record numbers in pane order. Record 13, the perturbance seed, is shown after 16, and the
    // hand-drawn records 88 to 92 are slotted in before 17, although they keep their high numbers.
    const std::vector<int> vecStart = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                       12, 14, 15, 16, 13, 88, 89, 90, 91, 92, 17};
    // The pane ends with record 99, not 103. Records 100 to 103 are in neither list, so they must
    // sit among the 74 positions between the two, which only the permutation check below covers.
    const std::vector<int> vecEnd = {94, 93, 97, 98, 96, 95, 99};
    EXPECT_TRUE(std::equal(vecStart.begin(), vecStart.end(), vecOrder.begin()));
    EXPECT_TRUE(std::equal(vecEnd.begin(), vecEnd.end(), vecOrder.end() - static_cast<long>(vecEnd.size())));
    // Sorting a copy shows that the order is a permutation: a record listed twice would push
    // another out, and some position i would no longer hold i.
    std::vector<int> vecSorted = vecOrder;
    std::sort(vecSorted.begin(), vecSorted.end());
    for (int i = 0; i < 104; ++i)
        EXPECT_EQ(vecSorted[static_cast<size_t>(i)], i);
    // The name map yields the record number, 82, and not the place in the pane; the wind index
    // must name the same record.
    EXPECT_EQ(m_template.GetPropertyIndexMap().at("Wind:Weight"), 82);
    EXPECT_EQ(m_template.GetWindPropertyIndex(), 82);
    EXPECT_TRUE(m_sysApp.GetPrintedText().empty()) << m_sysApp.GetPrintedText();
}

TEST_F(SubDivNodeTest, TemplateRowsAsTabled)
{
    struct SRow
    {
            int nRecord;
            const char* szName;
            int eType;
            float fDefault; // as a whole number for Integer and Boolean rows
            float fVariance;
            float fMin, fMax;
            // The values 0 and 1 fit the two seed names in the order GetSeedNames lists them,
            // Spine and then Skin; -1 lies outside both.
            int nSeed;
            int nParentPreset, nProfilePreset;
            uint32_t uiFlags;
            // Compared as a whole, so an empty list here demands that the record has no option
            // texts at all.
            std::vector<std::string> vecOptions;
    };
    constexpr int I = OxaProperty::eTypeInteger;
    constexpr int R = OxaProperty::eTypeReal;
    constexpr int B = OxaProperty::eTypeBoolean;
    // A sample of 23 of the 104 records. The limits are floats, which is why the maximum of the
    // perturbance seed is written as 2147483648: a float cannot hold 2147483647 exactly.
    const SRow aRows[] = {
        {0, "Segments:Accuracy", I, 50, 0, 0, 100000, -1, 1, 4, 0x10000e0, {}},
        {1, "Segments:Length Style", I, 1, 0, 0, 1, -1, 1, 4, 0x10180e0, {"Relative", "Absolute"}},
        {7, "Spine:Length", R, 20, 5, 0, FLT_MAX, 0, 1, 4, 0x10000f2, {}},
        {10, "Spine:Roll", R, 0, 0, -1, 1, 0, 1, 1, 0x10000f3, {}},
        {12, "Spine:Perturbance:Disturbance", R, 0.1f, 0.05f, -FLT_MAX, FLT_MAX, 0, 1, 4, 0x10000f3, {}},
        {13, "Spine:Perturbance:Seed", I, 15000, 15000, 0, 2147483648.0f, 0, 1, 4, 0x10000f2, {}},
        {14, "Spine:Perturbance:Jink frequency", R, 0.05f, 0, 0, 1, 0, 1, 10, 0x10000f3, {}},
        {18, "Branch:Absolute radius", R, 3, 0.05f, 0, FLT_MAX, 1, 1, 5, 0x10000f3, {}},
        {26, "Branch:Flares:Style", I, 0, 0, 0, 1, -1, 1, 4, 0x10080e0, {"Standard (external)", "Internal"}},
        {35, "Branch:Flares:Contribution", R, 0, 0, 0, 1, 1, 1, 1, 0x1000081, {}},
        {48, "Texture Coordinates:Base:Flip twist", B, 1, 0, 0, 1, -1, 1, 4, 0x10000b0, {}},
        {56,
         "Texture Coordinates:Detail:Clamp:Style",
         I,
         0,
         0,
         0,
         1,
         -1,
         1,
         4,
         0x10000a0,
         {"Both", "U", "V", "Neither"}},
        {62, "Texture Coordinates:Cap:Coverage", R, 1, 0, 0.01f, 1, 1, 1, 4, 0x10000b2, {}},
        {64, "Materials:Branch", I, 0, 0, 0, 1, 1, 1, 4, 0x10003e0, {}},
        {67,
         "Displacement:Branch:Mapping",
         I,
         1,
         0,
         0,
         1,
         -1,
         1,
         4,
         0x10000b0,
         {"Use base tex coords", "Override base tex coords"}},
        {82, "Wind:Weight", R, 1, 0, -FLT_MAX, FLT_MAX, 0, 1, 6, 0x10000f3, {}},
        {84, "Ambient Occlusion:Offset", R, 0.3f, 0, -FLT_MAX, FLT_MAX, -1, 1, 4, 0x1080030, {}},
        {88, "Hand Drawn:Toggle hand drawn", B, 0, 0, 0, 1, -1, 1, 4, 0x90100e0, {}},
        {91, "Hand Drawn:Resample:Curve fit scalar", R, 1, 0, 0, FLT_MAX, -1, 1, 4, 0x3000022, {}},
        {93, "Physics:Bones", I, 1, 0, 0, 100000, -1, 1, 1, 0x1000027, {}},
        {97, "Physics:Radius scalar", R, 1, 0, 0.001f, FLT_MAX, -1, 1, 1, 0x10000a3, {}},
        {99, "Lightmap:Weight", R, 1, 0, 0, FLT_MAX, 1, 1, 9, 0x10000f7, {}},
        {103, "Branch:Contribute to collections", B, 1, 0, 0, 1, -1, 1, 4, 0x10080f0, {}},
    };
    for (const SRow& sRow : aRows)
    {
        SCOPED_TRACE(sRow.szName);
        const SPropertyRecord& sRecord = Record(sRow.nRecord);
        // Name and option texts are compared here because the expectation passed to
        // ExpectTemplateRecord carries only the type, the numbers and the flags.
        EXPECT_EQ(sRecord.m_strName, sRow.szName);
        ExpectTemplateRecord(sRecord, {sRow.eType, sRow.fDefault, sRow.fVariance, sRow.fMin, sRow.fMax, sRow.nSeed,
                                       sRow.nParentPreset, sRow.nProfilePreset, sRow.uiFlags});
        EXPECT_EQ(sRecord.m_vecOptionTexts, sRow.vecOptions);
    }
    // The group index: 0 on the two material lists, -1 on every other record.
    for (int i = 0; i < 104; ++i)
        EXPECT_EQ(Record(i).m_nDropTargetIndex, i == 64 || i == 65 ? 0 : -1) << i;
}

TEST_F(SubDivNodeTest, TabsByEditMode)
{
    struct SCase
    {
            int nEditMode;
            std::vector<std::string> vecLabels;
    };
    const SCase aCases[] = {
        {-1, {"Gen", "Spine", "Branch", "Cap", "Material", "Animation"}}, // below 1: not editing nodes
        {0, {"Gen", "Spine", "Branch", "Cap", "Material", "Animation"}},
        {1, {"Spine", "Branch", "Cap", "Material", "Animation"}},
        {2, {"Spine", "Branch", "Cap", "Material", "Animation"}},
    };
    for (const SCase& sCase : aCases)
    {
        m_sysApp.m_nEditMode = sCase.nEditMode;
        // The list goes in with one blank entry and must come out holding just the tabs. If the
        // call appended instead, mode 0 would give seven labels, the first of them empty.
        std::vector<SPropertyGroup> vecGroups(1);
        m_template.GetPropertyGroups(vecGroups);
        std::vector<std::string> vecLabels;
        for (const SPropertyGroup& sGroup : vecGroups)
        {
            vecLabels.push_back(sGroup.m_strLabel);
            EXPECT_TRUE(sGroup.m_strIcon.empty() && sGroup.m_strTooltip.empty());
        }
        EXPECT_EQ(vecLabels, sCase.vecLabels) << sCase.nEditMode;
        // The positions below hold only while "Gen" is present. In modes 1 and 2 the tabs move up
        // by one, and index 1 would be "Branch" instead of "Spine".
        if (sCase.nEditMode == 0)
        {
            EXPECT_EQ(vecGroups[1].m_strFilter, "Segments:|Spine:|Forces:|Wind:");
            EXPECT_EQ(vecGroups[3].m_strFilter, "Segments:|Cap:|Texture Coordinates:Cap");
            EXPECT_EQ(vecGroups[4].m_strFilter, "Texture|Material|Normal|Ambient|Light");
        }
    }
}

TEST_F(SubDivNodeTest, WindDefaultsByTheActiveWindType)
{
    const float w = 50.5099f;
    const float s = 0.0001f;
    struct SCase
    {
            int nWindType;
            float afWind[12];
    };
    // Type 6 sets only entries 8 and 9, type 7 repeats the triple s, w, 0 four times, and type 3
    // leaves all twelve at zero.
    const SCase aCases[] = {
        {6, {0, 0, 0, 0, 0, 0, 0, 0, w, w, 0, 0}},
        {7, {s, w, 0, s, w, 0, s, w, 0, s, w, 0}},
        {3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const SCase& sCase : aCases)
    {
        m_sysApp.m_nWindType = sCase.nWindType;
        // Built inside the loop, after the wind type is set, because the defaults are chosen
        // during construction. The fixture's template was made before that and cannot serve here.
        const CSubDivNode node;
        float afOwn[12] = {};
        // The caller supplies room for twelve floats. The result must equal the node's own array
        // exactly, with no tolerance.
        node.GetOwnWindData(afOwn);
        for (int i = 0; i < 12; ++i)
        {
            EXPECT_EQ(node.m_aWindData[i], sCase.afWind[i]) << sCase.nWindType << " " << i;
            EXPECT_EQ(afOwn[i], sCase.afWind[i]) << sCase.nWindType << " " << i;
        }
    }
}

TEST_F(SubDivNodeTest, AFreshNodeAndItsCapabilities)
{
    // This node does not go through PrepareNodeTemplate, so its values are still raw zeros and not
    // the record defaults; "Segments:Accuracy", for example, reads 0 here and not 50.
    CSubDivNode node;
    EXPECT_EQ(*node.GetSeedCursor(0), 0);
    EXPECT_EQ(*node.GetSeedCursor(1), 0);
    // One cursor exists for each of the two seed names; an index past them gives null, which a
    // caller must check before reading through it.
    EXPECT_EQ(node.GetSeedCursor(2), nullptr);
    for (int i = 0; i < 104; ++i)
    {
        EXPECT_EQ(node.m_pPropertyValues[i].nEditIndex, -1) << i;
        EXPECT_EQ(node.m_pPropertyValues[i].uiValue, 0u) << i;
    }
    EXPECT_EQ(node.m_nForcedRingSize, -1);
    EXPECT_EQ(node.m_fBaseUTiles, 1.0f);
    EXPECT_EQ(node.m_fParentUTiles, 1.0f);
    EXPECT_EQ(node.GetLength(), 0.0f);
    // A count of zero gives null rather than an empty array.
    EXPECT_EQ(node.CreateArray(0), nullptr);
    CNode* pArray = node.CreateArray(3);
    ASSERT_NE(pArray, nullptr);
    // The cast comes before the index because stepping through a CNode pointer would use the size
    // of the base class. Checking the last of the three elements shows that the construction
    // reached the end of the array.
    EXPECT_EQ(static_cast<CSubDivNode*>(pArray)[2].m_nForcedRingSize, -1);
    // The template argument names the real element type, since deleting an array of derived
    // objects through a base pointer is undefined in C++.
    DeleteNodeArray<CSubDivNode>(pArray);
    EXPECT_EQ(node.GetClassName(), "SubDiv");
    EXPECT_EQ(node.GetDisplayName(), "SubDiv");
    EXPECT_EQ(node.GetClassGuid(), SGuid::FromWords(0x48aea286a63cc6a5ull, 0x0fb3b8e2120bfd9eull));
    EXPECT_EQ(node.GetTypeGuid(), SGuid::FromWords(0x43aaae3103612fe7ull, 0xc3eb17b7365687b8ull));

    const std::vector<OxaProperty*> vecNone;
    EXPECT_TRUE(node.IsSubDSkin());
    EXPECT_TRUE(node.CanCarrySubD());
    EXPECT_TRUE(node.AffectsSubdivision());
    EXPECT_TRUE(node.OffersInheritChoice());
    EXPECT_TRUE(node.CanInheritMaterial());
    EXPECT_TRUE(node.SupportsHandDrawing());
    // The answer is yes even for an empty property list, so it does not hang on a setting being
    // found there.
    EXPECT_TRUE(node.UsesWind(vecNone));
    EXPECT_FALSE(node.ShowsCollectionProperties());
    EXPECT_TRUE(node.RequiresSerialChildGeneration());
    // These calls return addresses of the node's own members, so the pointers are good only as
    // long as the node lives. Skin 0 is the branch and skin 1 the cap.
    EXPECT_EQ(node.GetSubDMesh(), &node.m_vecCagePolygons);
    EXPECT_EQ(node.GetSubDSkin(0), &node.m_skinBranch);
    EXPECT_EQ(node.GetSubDSkin(1), &node.m_skinCap);
    EXPECT_EQ(node.GetSubDSkin(2), nullptr);
    // Must be asked before the mark below, since it shows that a new node starts out unmarked.
    EXPECT_FALSE(node.IsSubDDirty());
    node.MarkSubDDirty();
    EXPECT_TRUE(node.IsSubDDirty());
}

TEST_F(SubDivNodeTest, DestroyingAHandDrawnNodeTakesItsControlPointsOutOfTheModel)
{
    CTreeModel model;
    CGenerator generator(&model, &m_template);
    // Allocated on the heap because its deletion is the step under test.
    auto* pNode = new CSubDivNode;
    // The generator links the node to the model whose list must let go of the control point.
    pNode->SetGenerator(&generator);
    pNode->m_pSubDivHandDrawn = new SSubDivHandDrawn;
    auto* pOwn = new CControlPoint;
    pOwn->SetOwner(0, pNode);
    pNode->m_pSubDivHandDrawn->m_vecControlPoints.push_back(pOwn);
    CControlPoint other;
    // The foreign point stands first and the node's own second, so the test shows that the removal
    // picks by owner or identity and leaves other entries in place.
    model.m_vecControlPoints = {&other, pOwn};
    delete pNode; // the record frees its point after the model let go of it
    ASSERT_EQ(model.m_vecControlPoints.size(), 1u);
    EXPECT_EQ(model.m_vecControlPoints[0], &other);
    // The remaining entry points to a local variable that is destroyed before the model, so the
    // list is emptied while the pointer is still good.
    model.m_vecControlPoints.clear();
}

TEST_F(SubDivNodeTest, AGeneratorShowsItsTemplatesTabsDecidedOverItsOwnSettings)
{
    CTreeModel model;
    CGenerator generator(&model, &m_template);
    std::vector<SPropertyGroup> vecGroups;
    generator.GetPropertyGroups(vecGroups);
    // Six tabs follow from the fixture's edit mode of 0, which includes "Gen"; with mode 1 there
    // would be five.
    ASSERT_EQ(vecGroups.size(), 6u);
    EXPECT_EQ(vecGroups.front().m_strLabel, "Gen");

    // A branch generator's "Droop" tab follows the generator's own switch, not its template node's.
    CGenerator* pBranches = CreateGenerator(&model, const_cast<CNode*>(model.GetNodeTemplate("Branch")));
    ASSERT_NE(pBranches, nullptr);
    // Fetches the tabs afresh on each call, so the second call can see the switch changed in
    // between.
    const auto labels = [pBranches]() {
        std::vector<SPropertyGroup> vecTabs;
        pBranches->GetPropertyGroups(vecTabs);
        std::vector<std::string> vecLabels;
        for (const SPropertyGroup& sTab : vecTabs)
            vecLabels.push_back(sTab.m_strLabel);
        return vecLabels;
    };
    const std::vector<std::string> vecOff = labels();
    EXPECT_EQ(std::count(vecOff.begin(), vecOff.end(), "Droop"), 0);
    // Only the generator's own property changes and the template node is left alone, so a "Droop"
    // tab that appears afterwards can come only from the generator's setting.
    pBranches->FindProperty("Spine:Droop:Enabled")->SetInt(1);
    const std::vector<std::string> vecOn = labels();
    EXPECT_EQ(std::count(vecOn.begin(), vecOn.end(), "Droop"), 1);
}
