// The mesh converter node: its template and identity, its dots in the model file, the rules that show and grey
// its rows, and its dot helpers.
#include "DecimalCommaLocale.h"
#include "PlacementNodeRig.h"
#include "forces/TopoHelper.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tables/CoreTables.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Google Test builds a new fixture for each test, so edits a test makes to the node, its rows or
// its parent do not reach the next one. The generator, the parent node and the application object
// come from the base fixture; this class adds one node under test and short ways to read and set
// the generator's rows by record number.
class ConversionToolsNodeTest : public TPlacementNodeFixture<CConversionToolsNode>
{
    protected:
        ConversionToolsNodeTest() : TPlacementNodeFixture<CConversionToolsNode>("Conversion-Tools")
        {
            // The constructor adds the node, so every test body starts with a valid m_pNode.
            m_pNode = AddNode();
        }
        // The record number is used directly as the index into the generator's derived rows, so
        // this relies on the rows standing in record order, which is not the display order. There
        // is no range check: nRecord has to be a valid record index.
        OxaProperty* Row(int nRecord) const
        {
            return m_pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)];
        }
        // Whether the generator row shows, and whether it is enabled.
        std::pair<bool, bool> Shown(int nRecord) const
        {
            OxaProperty* pRow = Row(nRecord);
            // The visibility query has to come before IsEnabled() is read: greying that the rules
            // apply while they answer is then part of the returned pair. Reading the flag first
            // could return the state left by an earlier query.
            const bool bVisible =
                m_pNode->IsGeneratorPropertyVisible(pRow, m_pGenerator->GetDerivedProperties(), false, false);
            return {bVisible, pRow->IsEnabled()};
        }
        // Writes the generator's value. A node's own override goes through EditNodeRecord instead,
        // and the two are told apart in the tests below.
        void SetRow(int nRecord, int nValue) const { Row(nRecord)->SetInt(nValue); }

        // A plain pointer that the fixture does not delete. The test that deletes the node itself
        // sets it to null afterwards.
        CConversionToolsNode* m_pNode = nullptr;
};

// Collects the names of the direct children in document order, so a test can compare the order of
// elements as well as their presence. Grandchildren are not visited, and an element without
// children gives an empty list.
std::vector<std::string> ChildNames(const pugi::xml_node& element)
{
    std::vector<std::string> vecNames;
    for (const pugi::xml_node& child : element.children())
        vecNames.emplace_back(child.name());
    return vecNames;
}
} // namespace

TEST_F(ConversionToolsNodeTest, TemplateAndIdentity)
{
    EXPECT_EQ(m_pNode->GetClassName(), "Conversion-Tools");
    EXPECT_EQ(m_pNode->GetDisplayName(), "Mesh converter");
    // The class and type identifiers are pinned as literals and differ from each other, so two
    // getters that were swapped would fail here.
    EXPECT_EQ(m_pNode->GetClassGuid(), SGuid::FromWords(0x4A4C24888AF904BFull, 0x9BFC083B11161C98ull));
    EXPECT_EQ(m_pNode->GetTypeGuid(), SGuid::FromWords(0x43618663F21BC21Cull, 0xB38E26E543DCC0A7ull));
    const OxaVec4 vecColor = m_pNode->GetTypeColor();
    // The sum stands for black as long as no channel is negative; with w at 1 the colour is opaque
    // black.
    EXPECT_EQ(vecColor.x + vecColor.y + vecColor.z, 0.0f);
    EXPECT_EQ(vecColor.w, 1.0f);

    const std::vector<SPropertyRecord>& vecRecords = m_pNode->GetPropertyRecords();
    // Fatal on purpose: the checks below index records up to 36, which a shorter list could not
    // serve.
    ASSERT_EQ(vecRecords.size(), 37u);
    // The display order is a permutation of the record indices 0 to 36. Records with high numbers
    // are shown among the older numbers: 16 comes third, 33 to 35 follow 3, 36 follows 5 and 32
    // stands between 25 and 26. A new record therefore needs a place in this list as well as an
    // index.
    EXPECT_EQ(m_pNode->GetPropertyOrder(),
              std::vector<int>({0,  1,  16, 2,  3,  33, 34, 35, 4,  5,  36, 6,  7,  8,  9,  10, 11, 12, 13,
                                14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 32, 26, 27, 28, 29, 30, 31}));
    EXPECT_TRUE(m_pNode->GetSeedNames().empty());
    EXPECT_EQ(m_pNode->GetSeedCursor(0), nullptr);
    // The list starts with one group in it, so the empty result proves that the call clears what
    // it is given and does not merely add nothing.
    std::vector<SPropertyGroup> vecGroups{SPropertyGroup()};
    m_pNode->GetPropertyGroups(vecGroups);
    EXPECT_TRUE(vecGroups.empty());

    // A few records in full: names, types, defaults, ranges, curves and the recompute and pane flags.
    EXPECT_EQ(vecRecords[eConversionRecordRegionClearance].m_strName, "Region:Clearance");
    EXPECT_FLOAT_EQ(vecRecords[eConversionRecordRegionClearance].GetDefaultFloat(), 1.25f);
    // FLT_MAX as the maximum means that the row has no practical upper limit; -FLT_MAX as the
    // minimum of the top shift below does the same downwards.
    EXPECT_EQ(vecRecords[eConversionRecordRegionClearance].m_fMax, FLT_MAX);
    EXPECT_EQ(vecRecords[eConversionRecordRegionVScale].m_fMin, 0.1f);
    EXPECT_EQ(vecRecords[eConversionRecordRegionCurveCaptureMaxIterations].GetDefaultInt(), 100);
    EXPECT_EQ(vecRecords[eConversionRecordRegionCurveCaptureMaxIterations].m_fMax, 30000.0f);
    EXPECT_EQ(vecRecords[eConversionRecordActionsSettingsTargetPolygons].GetDefaultInt(), 1000);
    EXPECT_EQ(vecRecords[eConversionRecordRegionTilingTopShift].m_fMin, -FLT_MAX);
    // The position of a text is the value that the row stores: 0 is "From below", 1 "From above",
    // 2 "Custom point" and 3 "Disabled". The cases in RowsShowAndGreyByTheirRules use these
    // numbers, so reordering the texts changes what stored values mean.
    EXPECT_EQ(vecRecords[eConversionRecordRegionTilingBlendSource].m_vecOptionTexts,
              std::vector<std::string>({"From below", "From above", "Custom point", "Disabled"}));
    EXPECT_EQ(vecRecords[eConversionRecordActionsSettingsResolution].m_vecOptionTexts.back(), "8192");
    EXPECT_EQ(vecRecords[eConversionRecordActionsExportMaps].m_eType, OxaProperty::eTypeBoolean);
    for (int nCurve : {eConversionRecordRegionTilingTopBlendRange, eConversionRecordRegionTilingBottomBlendRange})
    {
        EXPECT_TRUE(vecRecords[nCurve].IsCurve());
        EXPECT_EQ(vecRecords[nCurve].m_eProfileCurvePreset, 5);
    }
    for (int nCurve : {eConversionRecordRegionCurveCaptureExtraPoints, eConversionRecordRegionCurveCaptureRelax})
    {
        EXPECT_TRUE(vecRecords[nCurve].IsCurve());
        // These two curves scale whole numbers, so the record is an integer and a curve at once.
        EXPECT_EQ(vecRecords[nCurve].m_eType, OxaProperty::eTypeInteger);
        EXPECT_EQ(vecRecords[nCurve].m_eProfileCurvePreset, 1);
    }
    for (int i = 0; i < 37; ++i)
    {
        // The quiet records are the ones whose edits leave the geometry valid. They are not one
        // block: 23 lies between 22 and 24 and does invalidate.
        const bool bQuiet = i == 21 || i == 22 || i == 24 || i == 25 || i == 26 || i == 32;
        EXPECT_EQ(vecRecords[i].m_sFlags.m_bInvalidatesGeometry, !bQuiet) << i;
        // None of these four indices is in the quiet set, so a record that refreshes when selected
        // also invalidates the geometry.
        EXPECT_EQ(vecRecords[i].m_sFlags.m_bRefreshesWhenSelected, i == 2 || i == 5 || i == 18 || i == 33) << i;
        EXPECT_TRUE(vecRecords[i].m_strDisplayName.empty()) << i;
    }
    // The mask rows list the model's blend masks, the standard ones first.
    EXPECT_EQ(vecRecords[eConversionRecordRegionTilingTopMask].m_vecOptionTexts, g_vecBlendMaskNames);
    EXPECT_EQ(vecRecords[eConversionRecordRegionTilingBottomMask].m_vecOptionTexts, g_vecBlendMaskNames);

    // The node core's answers, and the parent standing for the node's geometry and length.
    EXPECT_TRUE(m_pNode->IsHelperType());
    EXPECT_TRUE(m_pNode->IsConversionToolsType());
    EXPECT_TRUE(m_pNode->SkipsAnchorPlacement());
    EXPECT_TRUE(m_pNode->RequiresSerialGeneration());
    EXPECT_TRUE(m_pNode->CountsAsEdited());
    EXPECT_TRUE(m_pNode->IsBakeable());
    EXPECT_TRUE(m_pNode->SkipsGeneration());
    EXPECT_TRUE(m_pNode->HasToolActions());
    EXPECT_FALSE(m_pNode->SupportsClickPlacement());
    EXPECT_FALSE(m_pNode->FollowsTimeline());
    EXPECT_FALSE(m_pNode->CanHaveChildren());
    EXPECT_EQ(m_pNode->GetManipulatorMode(), 3);
    EXPECT_EQ(m_pNode->GetSurfaceNode(), m_pParent);
    EXPECT_FLOAT_EQ(m_pNode->GetLength(), 10.0f);
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    // The call has to refuse. The output variables are there because the signature needs them, and
    // none of them is read afterwards.
    EXPECT_FALSE(m_pNode->EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 0.0f, 0.0f, fRadius, nullptr, 0,
                                        nullptr, 0));
    // The action rows are the five buttons.
    const std::vector<OxaProperty*>& vecRows = m_pGenerator->GetDerivedProperties();
    // Walks all 37 rows and not just the buttons, so a row next to the block, such as 26 or 32,
    // that began to count as an action would be caught.
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(m_pNode->IsActionTarget(Row(i), vecRows), i >= 27 && i <= 31) << i;

    // Node edit mode shows no row of this type.
    m_sysApp.SetEditMode(1, 0.0f);
    // The edit mode is set first and the node selected second; the next line checks that the node
    // edit rows exist at this point, because the loop below is about them.
    m_pNode->SetSelected(true);
    ASSERT_NE(m_pNode->m_pNodeEditProperties, nullptr);
    // More than 37 properties means that the list holds rows beyond those of the records. Without
    // this check the loop could pass without having seen a single node edit row.
    ASSERT_GT(m_pNode->GetPropertyCount(), 37);
    for (int i = 0; i < m_pNode->GetPropertyCount(); ++i)
        EXPECT_FALSE(m_pNode->IsPropertyVisible(m_pNode->GetProperty(i))) << m_pNode->GetProperty(i)->GetName();
}

TEST_F(ConversionToolsNodeTest, TheDotsFollowTheNodeStateInTheModelFile)
{
    // The nine coordinates all differ, so two swapped elements would show, and each is a sum of
    // powers of two that a float holds exactly. That is why the values read back can be compared
    // with == and no tolerance.
    m_pNode->m_vecRegionTop = OxaVec3(1.5f, -2.25f, 12.0f);
    m_pNode->m_vecRegionBottom = OxaVec3(0.125f, 0.0f, -3.5f);
    m_pNode->m_vecCustomPoint = OxaVec3(7.0f, 8.5f, 9.75f);
    const std::vector<std::string> vecDots = {"REGION_top_x",    "REGION_top_y",    "REGION_top_z",
                                              "REGION_bottom_x", "REGION_bottom_y", "REGION_bottom_z",
                                              "CUSTOM_X",        "CUSTOM_Y",        "CUSTOM_Z"};
    const std::vector<std::string> vecTexts = {"1.5", "-2.25", "12", "0.125", "0", "-3.5", "7", "8.5", "9.75"};
    for (bool bComma : {false, true})
    {
        // Declared outside the if so that the comma locale lasts until the end of the pass and
        // covers the saving, the parsing and the loading alike.
        std::unique_ptr<CDecimalCommaLocale> pLocale;
        if (bComma)
        {
            pLocale = std::make_unique<CDecimalCommaLocale>();
            // A machine that cannot provide such a locale skips the second pass and does not fail
            // it.
            if (!pLocale->IsActive())
                continue;
        }
        OxaMasterXMLInterface xml;
        xml.NewDocument("Node", "");
        m_pNode->SaveXml(xml);
        const std::vector<std::string> vecNames = ChildNames(xml.GetCurrentElement());
        // Needed before end() - 9 is formed. More than nine, and not exactly nine, because the
        // node's own state has to be written in front of the dots.
        ASSERT_GT(vecNames.size(), 9u);
        // The node state first, the nine dots last and in order, each in the "C" locale.
        EXPECT_EQ(std::vector<std::string>(vecNames.end() - 9, vecNames.end()), vecDots) << bComma;
        for (size_t i = 0; i < 9; ++i)
        {
            const std::string strText = xml.GetCurrentElement().child(vecDots[i].c_str()).child_value();
            // Both sides are parsed under the same locale. Where the comma is the decimal sign,
            // parsing "1.5" stops at the point and gives 1 on both sides, so in that pass the
            // search for a comma and the exact comparison after loading carry the proof.
            EXPECT_EQ(std::strtod(strText.c_str(), nullptr), std::stod(vecTexts[i])) << strText;
            EXPECT_EQ(strText.find(','), std::string::npos) << strText;
        }

        CConversionToolsNode* pRead = AddNode();
        // The flag is cleared first so that finding it set after LoadXml shows that loading marks
        // the node for a new placement.
        pRead->SetState(CNode::c_uiStatePlacementDirty, false);
        pRead->LoadXml(xml);
        EXPECT_EQ(pRead->m_vecRegionTop, m_pNode->m_vecRegionTop);
        EXPECT_EQ(pRead->m_vecRegionBottom, m_pNode->m_vecRegionBottom);
        EXPECT_EQ(pRead->m_vecCustomPoint, m_pNode->m_vecCustomPoint);
        EXPECT_TRUE(pRead->TestState(CNode::c_uiStatePlacementDirty));
    }

    // A missing element keeps the node's value; the defaults stand without any.
    CConversionToolsNode* pPartial = AddNode();
    EXPECT_EQ(pPartial->m_vecRegionTop, OxaVec3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(pPartial->m_vecRegionBottom, OxaVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(pPartial->m_vecCustomPoint, OxaVec3(0.0f, 0.0f, 2.0f));
    OxaMasterXMLInterface partial;
    partial.NewDocument("Node", "");
    // The document holds one component out of nine. The bottom dot goes from (0, 0, 1) to (0, 4,
    // 1): elements are taken one component at a time, so its x and z stay, and the other two dots
    // are not touched.
    partial.WriteChildFloat("REGION_bottom_y", 4.0f);
    pPartial->LoadXml(partial);
    EXPECT_EQ(pPartial->m_vecRegionBottom, OxaVec3(0.0f, 4.0f, 1.0f));
    EXPECT_EQ(pPartial->m_vecRegionTop, OxaVec3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(pPartial->m_vecCustomPoint, OxaVec3(0.0f, 0.0f, 2.0f));
}

TEST_F(ConversionToolsNodeTest, RowsShowAndGreyByTheirRules)
{
    const std::vector<OxaProperty*>& vecRows = m_pGenerator->GetDerivedProperties();
    // These two rows live on the stack and are not part of vecRows. They carry nothing but a name
    // set here, so the name is what the query has to recognise them by.
    OxaProperty seedRow;
    seedRow.SetName("Random Seeds:Geometry");
    OxaProperty forceRow;
    forceRow.SetName("Forces:Gravity");
    EXPECT_FALSE(m_pNode->IsGeneratorPropertyVisible(&seedRow, vecRows, false, false));
    EXPECT_FALSE(m_pNode->IsGeneratorPropertyVisible(&forceRow, vecRows, false, false));

    // One case sets three generator rows and then asks about a single row. szName is printed when
    // an expectation fails.
    struct SCase
    {
            const char* szName;
            int nMode;       // "Region:Mode"
            int nSource;     // "Region:Tiling:Blend source"
            bool bFixed;     // "Region:Fixed:Enabled" as stored
            int nRecord;
            bool bVisible;
            bool bEnabled;
    };
    // The blend source decides which side is greyed: 0 greys the bottom rows, 1 the top rows, 2
    // neither and 3 both. The "Blend source" row stays enabled even at 3, since it is the row by
    // which the user leaves "Disabled" again.
    const SCase asCases[] = {
        {"fixed rows never show", 0, 0, true, eConversionRecordRegionFixedEnabled, false, true},
        {"fixed mode", 1, 0, true, eConversionRecordRegionFixedMode, false, true},
        {"fixed distance", 0, 0, false, eConversionRecordRegionFixedDistance, false, true},
        {"normal capture hidden", 0, 0, false, eConversionRecordRegionGeometryNormalCapture, false, true},
        {"target polygons hidden", 0, 0, false, eConversionRecordActionsSettingsTargetPolygons, false, true},
        {"capture style hidden", 0, 0, false, eConversionRecordRegionCurveCaptureStyle, false, true},
        {"aspect ratio free", 0, 0, false, eConversionRecordRegionAspectRatio, true, false},
        {"aspect ratio restricted", 1, 0, false, eConversionRecordRegionAspectRatio, true, true},
        {"from below greys bottom", 0, 0, false, eConversionRecordRegionTilingBottomShift, true, false},
        {"from below keeps top", 0, 0, false, eConversionRecordRegionTilingTopShift, true, true},
        {"from above greys top", 0, 1, false, eConversionRecordRegionTilingTopBlendRange, true, false},
        {"from above keeps bottom", 0, 1, false, eConversionRecordRegionTilingBottomMask, true, true},
        {"custom point keeps top", 0, 2, false, eConversionRecordRegionTilingTopRepeat, true, true},
        {"custom point keeps bottom", 0, 2, false, eConversionRecordRegionTilingBottomRepeat, true, true},
        {"disabled greys top", 0, 3, false, eConversionRecordRegionTilingTopStretch, true, false},
        {"disabled greys bottom", 0, 3, false, eConversionRecordRegionTilingBottomStretch, true, false},
        {"blend source itself", 0, 3, false, eConversionRecordRegionTilingBlendSource, true, true},
        {"stored fixed region greys convert to branch", 0, 0, true, eConversionRecordActionsConvertToBranch, true,
         false},
        {"convert to trunk stays", 0, 0, true, eConversionRecordActionsConvertToTrunk, true, true},
        {"convert to branch without a fixed region", 0, 0, false, eConversionRecordActionsConvertToBranch, true,
         true},
    };
    for (const SCase& sCase : asCases)
    {
        // All three inputs are written for every case because the cases share one generator; a
        // value left out would carry over from the case before.
        SetRow(eConversionRecordRegionMode, sCase.nMode);
        SetRow(eConversionRecordRegionTilingBlendSource, sCase.nSource);
        SetRow(eConversionRecordRegionFixedEnabled, sCase.bFixed ? 1 : 0);
        const std::pair<bool, bool> shown = Shown(sCase.nRecord);
        EXPECT_EQ(shown.first, sCase.bVisible) << sCase.szName;
        // A hidden row's enabled state is not compared, so the last column has no effect in the
        // cases that expect a hidden row.
        if (shown.first)
        {
            EXPECT_EQ(shown.second, sCase.bEnabled) << sCase.szName;
        }
    }

    // The node's edit of the mode overrides the generator's value (a combo edit stores the item plus one).
    SetRow(eConversionRecordRegionMode, 0);
    // The edit value 2 means item 1, the restricted mode. The generator's own value is 0, which
    // would grey the aspect ratio, so an enabled row shows that the rules look at the node's
    // effective value.
    EditNodeRecord(*m_pNode, eConversionRecordRegionMode, 2);
    EXPECT_TRUE(Shown(eConversionRecordRegionAspectRatio).second);

    // "Preview:Show tiles": a node edit of 1 turns the tiles on, 2 off, whatever the generator's value.
    for (int nGenerator : {0, 1})
    {
        m_pNode->m_pPropertyValues[eConversionRecordPreviewShowTiles].nValue = nGenerator;
        // -1 removes the edit that the previous pass left behind. Without it the second pass would
        // still see the edit of 2 and not the generator's value.
        m_pNode->m_pPropertyValues[eConversionRecordPreviewShowTiles].nEditIndex = -1;
        EXPECT_EQ(m_pNode->GetEffectiveBool(eConversionRecordPreviewShowTiles), nGenerator == 1);
        EditNodeRecord(*m_pNode, eConversionRecordPreviewShowTiles, 1);
        EXPECT_TRUE(m_pNode->GetEffectiveBool(eConversionRecordPreviewShowTiles)) << nGenerator;
        EditNodeRecord(*m_pNode, eConversionRecordPreviewShowTiles, 2);
        EXPECT_FALSE(m_pNode->GetEffectiveBool(eConversionRecordPreviewShowTiles)) << nGenerator;
    }
}

TEST_F(ConversionToolsNodeTest, TheDotsComeIntoWorldSpaceWithTheNode)
{
    // The parent stands at (1, 2, 3) turned a quarter about Z: the node takes its place and frame.
    m_pParent->m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
    m_pParent->m_matFrame.RotateZ(90.0f);
    // Both values are written before ComputePlacement because that call turns them into the
    // members checked below.
    m_pNode->m_pPropertyValues[eConversionRecordRegionTilingBlendSource].nValue = 2;
    m_pNode->m_pPropertyValues[eConversionRecordActionsSettingsVertexHeightMap].nValue = 1;
    // The flag is raised beforehand so that the later check proves that the placement clears it.
    m_pNode->SetState(CNode::c_uiStateValidPosition, true);
    ASSERT_TRUE(m_pNode->ComputePlacement());
    EXPECT_EQ(m_pNode->m_eBlendSource, 2);
    // The member has the opposite sense of the row: with the vertex height map on, the height is
    // not in the material.
    EXPECT_FALSE(m_pNode->m_bHeightInMaterial);
    // The region stays invalid until a capture finds it.
    EXPECT_FALSE(m_pNode->TestState(CNode::c_uiStateValidPosition));
    // Position and frame are read from the node after the placement, so the expectations test the
    // dots against the node itself and not against the parent's numbers.
    const OxaVec3 vecPos = m_pNode->m_vecPos;
    const OxaMatrix3& F = m_pNode->m_matFrame;
    // Turns a point of the node's frame into world space as a weighted sum of the frame's columns.
    // A turn about Z leaves the third column along Z, so with the node at (1, 2, 3) the top dot
    // (0, 0, 10) is expected at (1, 2, 13).
    const auto world = [&](const OxaVec3& v) {
        return vecPos + F.GetColumn(0) * v.x + F.GetColumn(1) * v.y + F.GetColumn(2) * v.z;
    };
    ExpectVectorNear(m_pNode->m_vecRegionTopWorld, world(OxaVec3(0.0f, 0.0f, 10.0f)), 1e-5f, "top");
    ExpectVectorNear(m_pNode->m_vecRegionBottomWorld, world(OxaVec3(0.0f, 0.0f, 1.0f)), 1e-5f, "bottom");
    ExpectVectorNear(m_pNode->m_vecCustomPointWorld, world(OxaVec3(0.0f, 0.0f, 2.0f)), 1e-5f, "custom");
}

TEST_F(ConversionToolsNodeTest, DotHelpersMoveTheDotsAndTakeTheSpineEnds)
{
    m_pNode->m_vecPos = OxaVec3(1.0f, 0.0f, 0.0f);
    // After a quarter turn about X the frame's second column is (0, 0, 1) and its third is (0, -1,
    // 0). The numbers in the moves below follow from these two columns and the position (1, 0, 0).
    m_pNode->m_matFrame.RotateX(90.0f);
    // Alignment starts set and the dirty flag cleared, the opposite of what a real move leaves, so
    // both effects can be seen.
    m_pNode->m_bHelpersAligned = true;
    m_pNode->SetState(CNode::c_uiStatePlacementDirty, false);

    // A dot set to its stored position changes nothing.
    const OxaVec3 vecTopWorld = m_pNode->m_vecPos + TransformByMatrix3x3(m_pNode->m_vecRegionTop, m_pNode->m_matFrame);
    // The stored dot (0, 0, 10) lies at (1, -10, 0) in world space. Passing that point in must
    // lead back to the same stored value.
    m_pNode->SetHelperPosition(CConversionToolsNode::eHelperTop, vecTopWorld);
    ExpectVectorNear(m_pNode->m_vecRegionTop, OxaVec3(0.0f, 0.0f, 10.0f), 1e-5f, "top kept");
    EXPECT_TRUE(m_pNode->m_bHelpersAligned);
    EXPECT_FALSE(m_pNode->TestState(CNode::c_uiStatePlacementDirty));
    // Another position lands in the node's frame, marks the node dirty and forgets the alignment.
    m_pNode->SetHelperPosition(CConversionToolsNode::eHelperBottom, OxaVec3(1.0f, 0.0f, 4.0f));
    // (1, 0, 4) less the position is (0, 0, 4), which is four times the second column and so (0,
    // 4, 0) in the node's frame. In the same way (1, -3, 0) below leaves (0, -3, 0), three times
    // the third column, hence (0, 0, 3).
    ExpectVectorNear(m_pNode->m_vecRegionBottom, OxaVec3(0.0f, 4.0f, 0.0f), 1e-5f, "bottom moved");
    EXPECT_FALSE(m_pNode->m_bHelpersAligned);
    EXPECT_TRUE(m_pNode->TestState(CNode::c_uiStatePlacementDirty));
    m_pNode->SetHelperPosition(CConversionToolsNode::eHelperCustomPoint, OxaVec3(1.0f, -3.0f, 0.0f));
    ExpectVectorNear(m_pNode->m_vecCustomPoint, OxaVec3(0.0f, 0.0f, 3.0f), 1e-5f, "custom moved");

    // Visibility: the custom helper only with "Custom point"; nothing while the state flag is set.
    m_pNode->m_eBlendSource = CConversionToolsNode::eBlendFromAbove;
    EXPECT_TRUE(m_pNode->IsHelperVisible(CConversionToolsNode::eHelperTop));
    EXPECT_FALSE(m_pNode->IsHelperVisible(CConversionToolsNode::eHelperCustomPoint));
    m_pNode->m_eBlendSource = CConversionToolsNode::eBlendCustomPoint;
    EXPECT_TRUE(m_pNode->IsHelperVisible(CConversionToolsNode::eHelperCustomPoint));
    m_sysApp.m_bStateFlag = true;
    // Starts at -1 so that a kind below zero is asked as well.
    for (int nKind = -1; nKind < 3; ++nKind)
        EXPECT_FALSE(m_pNode->IsHelperVisible(nKind)) << nKind;
    m_sysApp.m_bStateFlag = false;
    // A hidden generator keeps the helpers only while one of them is selected.
    auto* pTop = new CTopoHelper(m_pNode, CConversionToolsNode::eHelperTop, OxaVec3(1.0f, 0.6f, 0.8f));
    auto* pBottom = new CTopoHelper(m_pNode, CConversionToolsNode::eHelperBottom, OxaVec3(1.0f, 0.6f, 0.8f));
    // The helpers got the node through their constructor; the link from the node to them is made
    // by hand here. Both directions matter for the deletions at the end.
    m_pNode->m_pTopHelper = pTop;
    m_pNode->m_pBottomHelper = pBottom;
    // Hiding the generator puts the helpers back onto their dots; showing it leaves them.
    m_pNode->m_vecRegionTopWorld = OxaVec3(3.0f, 4.0f, 5.0f);
    m_pNode->m_vecRegionBottomWorld = OxaVec3(3.0f, 4.0f, -5.0f);
    m_pGenerator->SetHidden(true);
    ExpectVectorNear(pTop->GetTranslation(), OxaVec3(3.0f, 4.0f, 5.0f), 0.0f, "top helper back");
    ExpectVectorNear(pBottom->GetTranslation(), OxaVec3(3.0f, 4.0f, -5.0f), 0.0f, "bottom helper back");
    EXPECT_FALSE(m_pNode->IsHelperVisible(CConversionToolsNode::eHelperTop));
    // Selecting the bottom helper brings the top one back into view: the selection of one helper
    // counts for the other too.
    pBottom->SetSelected(true);
    EXPECT_TRUE(m_pNode->IsHelperVisible(CConversionToolsNode::eHelperTop));
    pBottom->SetSelected(false);
    // The dot is moved away before the generator is shown again. If showing it also moved the
    // helpers, the top helper would end at the origin and not stay at (3, 4, 5).
    m_pNode->m_vecRegionTopWorld = OxaVec3(0.0f, 0.0f, 0.0f);
    m_pGenerator->SetHidden(false);
    ExpectVectorNear(pTop->GetTranslation(), OxaVec3(3.0f, 4.0f, 5.0f), 0.0f, "top helper stays");

    // The ends of the spine turn the helpers, only while the helpers are aligned.
    m_pNode->m_vRegionSpine.assign(2, SRegionSpinePoint());
    // The front of the spine is the bottom end and the back is the top end. The two get different
    // axes and angles, so a mix-up of the ends cannot pass.
    m_pNode->m_vRegionSpine.front().m_matFrame.RotateY(30.0f);
    m_pNode->m_vRegionSpine.back().m_matFrame.RotateX(60.0f);
    m_pNode->AlignHelperToRegion(CConversionToolsNode::eHelperTop);
    // The move of the bottom dot further up cleared the alignment, so this call must leave the
    // helper unturned. GetRotation() holds the axis in x, y, z and the angle in degrees in w.
    EXPECT_FLOAT_EQ(pTop->GetRotation().w, 0.0f);
    m_pNode->m_bHelpersAligned = true;
    m_pNode->AlignHelperToRegion(CConversionToolsNode::eHelperTop);
    m_pNode->AlignHelperToRegion(CConversionToolsNode::eHelperBottom);
    EXPECT_NEAR(pTop->GetRotation().x, 1.0f, 1e-5f);
    EXPECT_NEAR(pTop->GetRotation().w, 60.0f, 1e-3f);
    EXPECT_NEAR(pBottom->GetRotation().y, 1.0f, 1e-5f);
    EXPECT_NEAR(pBottom->GetRotation().w, 30.0f, 1e-3f);

    // A helper that goes first is forgotten; a node that goes first detaches the others, so deleting them
    // afterwards reads no freed node.
    delete pTop;
    EXPECT_EQ(m_pNode->m_pTopHelper, nullptr);
    EXPECT_EQ(m_pNode->m_pBottomHelper, pBottom);
    // Frees the node while the bottom helper still exists. The fixture's pointer is set to null
    // right after, since it would otherwise refer to freed memory.
    CNode::DeleteNodeTree(m_pNode, true, false);
    m_pNode = nullptr;
    EXPECT_EQ(pBottom->GetOwner(), nullptr);
    // The helper outlives its node, so the test has to delete it.
    delete pBottom;
}
