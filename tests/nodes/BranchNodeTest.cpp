// The branch node type: its 280-record template and its type services (identity, generator box key, colour
// and icon, change handling, buttons, recompute marking, legacy settings and wind rows).
#include "nodes/BranchNode/BranchNode.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "TestData.h"
#include "TestPropertyContainer.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "wind/Fan.h"

#include <QFile>
#include <algorithm>
#include <cfloat>
#include <gtest/gtest.h>
#include <set>

namespace
{
// Test application whose answers come from public fields that a test sets directly. The pane and
// selection calls land in m_vecSteps as text, while undo steps and printed text are read back
// through the base class.
class CBranchSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int GetActiveWindType() override { return m_nWindType; }
        bool IsLoadingDocument() override { return m_bLoading; }
        void RefreshPropertyBar(bool bRebuild, bool bNow) override
        {
            // Both flags are appended as digits, so a call with bRebuild true and bNow false logs
            // "refresh pane 10". ChangedRowsReactAsTheirRecordsAsk counts that exact string, so
            // the wording here and there must change together.
            m_vecSteps.push_back(std::string("refresh pane ") + (bRebuild ? "1" : "0") + (bNow ? "1" : "0"));
        }
        void SelectAll(bool bSelected) override { m_vecSteps.push_back(bSelected ? "select all" : "deselect all"); }
        // This text carries no digits, so it is never mistaken for an entry logged by
        // RefreshPropertyBar.
        void ActivateTreeWindow(CTreeWindow* /*pWindow*/) override { m_vecSteps.push_back("refresh panes"); }

        int m_nEditMode = 1;
        int m_nWindType = 9;
        bool m_bLoading = false;
        std::vector<std::string> m_vecSteps;
};

// A parent that answers as a stitch node.
class CBranchStitchParent : public CScriptedNode
{
    public:
        bool IsStitchType() const override { return true; }
};

// A branch generator and one of its nodes.
class BranchNodeTest : public ::testing::Test
{
    protected:
        // The generator takes the address of m_template, which is declared after m_pGenerator, so
        // it is built here in the body, when all members exist. The template is prepared first,
        // and both nodes are then pointed back at the generator.
        BranchNodeTest()
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
        }
        // The body runs before any member is destroyed, so the edit properties go while the node,
        // its generator, the model and the application are still alive.
        ~BranchNodeTest() override { m_node.DeleteNodeEditProperties(); }

        // Takes a record number, not a display position. The derived properties are indexed like
        // the records, which TemplateRecordsSeedsAndOrder checks name by name.
        OxaProperty* GeneratorProperty(int nRecord) const { return m_pGenerator->GetDerivedProperties()[nRecord]; }
        const SPropertyRecord& Record(int nRecord) const { return m_node.GetPropertyRecords()[nRecord]; }
        // Looks up the stored record name, not the display name. at() throws on an unknown name,
        // so a misspelt record fails the test instead of quietly yielding record 0.
        int RecordOf(const std::string& strName) const { return m_node.GetPropertyIndexMap().at(strName); }
        // Selecting the node is what gives it its edit properties. Tests that call
        // GetRecordEditProperty or use m_pNodeEditProperties need this first.
        void SelectForNodeEditing()
        {
            m_node.SetSelected(true);
            ASSERT_NE(m_node.m_pNodeEditProperties, nullptr);
        }

        CBranchSysApp m_sysApp;
        // Refers to m_sysApp, so it must be declared after it. Standing before the model and the
        // nodes, it also outlasts them on destruction.
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator; // outlives the nodes, which refer to it
        CBranchNode m_template;
        CBranchNode m_node;
};
// The clamp is set before the value and must include every style the tests store: the largest is
// 5, the starting style of the target container.
void AddBranchTestInt(CTestPropertyContainer& container, const char* szName, int nValue)
{
    OxaProperty* pProperty = container.AddProperty(szName, OxaProperty::eTypeInteger, false);
    pProperty->SetClamp(0, 5);
    pProperty->SetInt(nValue);
}

void AddBranchTestFloat(CTestPropertyContainer& container, const char* szName, float fValue)
{
    container.AddProperty(szName, OxaProperty::eTypeReal, false)->SetAsFloat(fValue);
}
} // namespace

TEST_F(BranchNodeTest, TemplateRecordsSeedsAndOrder)
{
    m_node.BuildPropertyTemplate();
    EXPECT_EQ(m_node.GetSeedNames(),
              (std::vector<std::string>{"Random Seeds:Spine", "Random Seeds:Branch", "Random Seeds:LOD",
                                        "Random Seeds:Vertex colors", "Random Seeds:Welding"}));
    ASSERT_EQ(m_node.GetPropertyRecords().size(), 280u);
    const std::vector<int>& vecOrder = m_node.GetPropertyOrder();
    ASSERT_EQ(vecOrder.size(), 280u);
    // The order list holds record numbers by display position: record 71 is shown first, then 170,
    // and record 0 comes only at position 6.
    EXPECT_EQ(std::vector<int>(vecOrder.begin(), vecOrder.begin() + 6), (std::vector<int>{71, 170, 67, 66, 69, 68}));
    EXPECT_EQ(vecOrder[6], 0);
    EXPECT_EQ(vecOrder.back(), 207);
    std::vector<int> vecSorted = vecOrder;
    std::sort(vecSorted.begin(), vecSorted.end());
    // With the size already known to be 280, a sorted copy that reads 0 to 279 proves that each
    // record is shown exactly once. A duplicate would leave some other number out and shift the
    // values after it.
    for (int i = 0; i < 280; ++i)
        EXPECT_EQ(vecSorted[static_cast<size_t>(i)], i);
    EXPECT_EQ(m_node.GetPropertyIndexMap().size(), 280u) << "record names are unique";
    EXPECT_EQ(m_node.GetSeedBlockPosition(), 2);

    // The generator makes one property per record, in display order, after its seed block at position 2.
    for (int i = 0; i < 280; ++i)
    {
        // Comparing names at equal indices shows that neither the display order nor the seed block
        // shifts the derived properties: index i means record i in both lists.
        const SPropertyRecord& sRecord = Record(i);
        SCOPED_TRACE(sRecord.m_strName);
        ASSERT_NE(GeneratorProperty(i), nullptr);
        EXPECT_EQ(GeneratorProperty(i)->GetName(), sRecord.m_strName);
        EXPECT_TRUE(sRecord.m_sFlags.m_bSaved);
        // A record with option texts is a drop-down, so it has to be a plain integer and not a
        // curve.
        if (!sRecord.m_vecOptionTexts.empty())
        {
            EXPECT_TRUE(sRecord.m_eType == OxaProperty::eTypeInteger && !sRecord.IsCurve());
        }
    }

    const SPropertyRecord& sGiveUp = Record(RecordOf("Forces:Obstruction:Give up action"));
    EXPECT_EQ(sGiveUp.m_strDisplayName, "Geometry Force Crawling:Results:Failed");
    EXPECT_EQ(sGiveUp.m_vecOptionTexts, (std::vector<std::string>{"Keep it", "Prune it", "Stop it", "Destroy it"}));
    // Texts and values are parallel lists and the values have a gap: "Prune it" is second in the
    // list but stores 2. The default of 4 is therefore a stored value, meaning "Destroy it", not a
    // list position.
    EXPECT_EQ(sGiveUp.m_vecOptionValues, (std::vector<int32_t>{0, 2, 3, 4}));
    EXPECT_EQ(sGiveUp.GetDefaultInt(), 4);
    EXPECT_EQ(Record(RecordOf("Segments:Length:Style")).GetDefaultInt(), 1);
    EXPECT_EQ(Record(RecordOf("Spine:Droop:Style")).GetDefaultInt(), 1);

    const std::set<std::string> setSeeds = {"Spine:Break:Seed",
                                            "Spine:Noise:Seed",
                                            "Spine:Jink:Seed",
                                            "Skin:Splits:Seed",
                                            "UV Mapping:Tiling:Seed",
                                            "Displacement:Seed",
                                            "Displacement:Shape:Seed",
                                            "Displacement:Flares:Seed",
                                            "Growth:Noise:Seed",
                                            "Segments:Features:Freehand:Seed",
                                            "Forces:Obstruction:Follow:Noise:Seed"};
    // Counting over all records catches an extra randomize button on a row that is not in the name
    // set, which the loop over the names alone would miss.
    int nSeedRecords = 0;
    for (int i = 0; i < 280; ++i)
        nSeedRecords += Record(i).m_sFlags.m_bRandomizeButton ? 1 : 0;
    EXPECT_EQ(nSeedRecords, 11);
    for (const std::string& strName : setSeeds)
    {
        SCOPED_TRACE(strName);
        const SPropertyRecord& sRecord = Record(RecordOf(strName));
        EXPECT_TRUE(sRecord.IsCurve());
        EXPECT_EQ(sRecord.m_eType, OxaProperty::eTypeInteger);
        // The default and its variance span the whole range: 15000 - 15000 = 0 and 15000 + 15000 =
        // 30000, the two limits checked below.
        EXPECT_EQ(sRecord.GetDefaultInt(), 15000);
        EXPECT_EQ(sRecord.m_fDefaultVariance, 15000.0f);
        EXPECT_EQ(sRecord.m_fMin, 0.0f);
        EXPECT_EQ(sRecord.m_fMax, 30000.0f);
        EXPECT_EQ(sRecord.m_sFlags.GetSecondWord(), 0x02u);
    }

    // An integer curve may still have fractional limits. They are kept as floats, so -2.4 and 2.4
    // must not be rounded to whole numbers.
    const SPropertyRecord& sLodOffset = Record(RecordOf("Segments:Features:Mesh:LOD offset"));
    EXPECT_TRUE(sLodOffset.IsCurve());
    EXPECT_EQ(sLodOffset.m_eType, OxaProperty::eTypeInteger);
    EXPECT_EQ(sLodOffset.m_fMin, -2.4f);
    EXPECT_EQ(sLodOffset.m_fMax, 2.4f);

    const SPropertyRecord& sResolution = Record(RecordOf("Segments:Resolution:Radial"));
    EXPECT_EQ(sResolution.m_eProfileCurvePreset, 22);
    EXPECT_FALSE(sResolution.m_sFlags.m_bParentCurve);
    EXPECT_FALSE(sResolution.m_sFlags.m_bCurveValue || sResolution.m_sFlags.m_bCurveVariance);

    const SPropertyRecord& sMaterials = Record(eBranchRecordMaterialsBranch);
    EXPECT_TRUE(sMaterials.IsMultiMaterial());
    EXPECT_EQ(sMaterials.m_nDropTargetIndex, 29);
    EXPECT_TRUE(sMaterials.m_sFlags.m_bUvPatchColumn);
    // The link is a plain record number, as are 70, 71 and 170 further down. Inserting a record
    // ahead of them shifts their meaning, and these expectations have to move with it.
    EXPECT_EQ(Record(eBranchRecordSkinRadiusPlusPercentOfParent).m_nLinkedRecord, 15);
    EXPECT_EQ(Record(RecordOf("Wind:Weight")).m_strDisplayName, "Wind:Weight:Value");
    EXPECT_EQ(Record(RecordOf("Dynamic LOD:Optimization")).m_sFlags.GetSecondWord(), 0x01u);
    // Comparing the whole flag word also fails on a flag that was switched on by accident, which
    // single-bit checks would let through.
    EXPECT_EQ(Record(eBranchRecordWindGamesWeightStyle).m_sFlags.GetFirstWord(), 0x010180E0u);
    EXPECT_FLOAT_EQ(Record(RecordOf("Shape Control:Position")).m_fDefaultVariance, 0.05f);
    for (const int nRecord : {70, 71, 170})
        EXPECT_TRUE(Record(nRecord).m_sFlags.m_bPlainBooleanEdit) << nRecord;
}

TEST_F(BranchNodeTest, IdentityKeyColourAndIcon)
{
    EXPECT_EQ(m_node.GetClassGuid(), SGuid::FromWords(0x4205CAE7496FB9F8ull, 0x3217904BECEAB0BAull));
    EXPECT_EQ(m_node.GetTypeGuid(), SGuid::FromWords(0x4472931D96FBD971ull, 0x93312E0BEA556C94ull));
    EXPECT_EQ(m_node.GetClassName(), "Branch");
    EXPECT_EQ(m_node.GetDisplayName(), "Branch");
    EXPECT_EQ(m_node.GetSeedingVersion(), 8);
    EXPECT_EQ(m_node.GetObjectSize(), sizeof(CBranchNode));
    EXPECT_TRUE(m_node.IsBranchType());
    EXPECT_TRUE(m_node.SupportsHandDrawing());
    // The five seed names give cursors 0 to 4. One index past the end must answer null.
    ASSERT_NE(m_node.GetSeedCursor(4), nullptr);
    EXPECT_EQ(m_node.GetSeedCursor(5), nullptr);

    struct SCase
    {
            int nSkinType;
            const char* szKey;
            bool bMeshSkin;
    };
    // Skin types 1 and 2 share one key, so the key alone does not tell them apart. Type 3 is the
    // only one of the four without a mesh skin.
    for (const SCase& sCase : {SCase{0, "Branch_Polygons", true}, SCase{1, "Branch_SubD", true},
                               SCase{2, "Branch_SubD", true}, SCase{3, "Branch_Spine", false}})
    {
        // The skin type is set on the generator's property, and the node works out its key and
        // mesh answer from the generator it is handed.
        GeneratorProperty(eBranchRecordSkinType)->SetInt(sCase.nSkinType);
        EXPECT_EQ(m_node.GetSkinTypedClassName(m_pGenerator.get()), sCase.szKey) << sCase.nSkinType;
        EXPECT_EQ(m_node.HasMeshSkin(m_pGenerator.get()), sCase.bMeshSkin) << sCase.nSkinType;
    }
    // A skin type outside the list (as a damaged file may hold) gives no suffix.
    EXPECT_STREQ(CBranchNode::GetSkinTypeSuffix(4), "");
    EXPECT_STREQ(CBranchNode::GetSkinTypeSuffix(-1), "");

    // The loop above leaves skin type 3 behind, whose colour is black, so type 0 has to be
    // restored before the default colour is checked.
    GeneratorProperty(eBranchRecordSkinType)->SetInt(0);
    EXPECT_EQ(m_node.GetTypeColor(), OxaVec4(133.0f / 255.0f, 35.0f / 255.0f, 7.0f / 255.0f, 1.0f));
    // With both switches on, the decorator wins. The calls below show the full precedence:
    // decorator first, then droop, and the skin type counts only when both are off.
    GeneratorProperty(eBranchRecordDecoratorEnabled)->SetInt(1);
    GeneratorProperty(eBranchRecordSpineDroopEnabled)->SetInt(1);
    EXPECT_EQ(m_node.GetTypeColor(), OxaVec4(170.0f / 255.0f, 70.0f / 255.0f, 35.0f / 255.0f, 1.0f));
    EXPECT_STREQ(CBranchNode::ChooseGeneratorIcon(true, true, 1), "/../app_data/generator_branch_node_decorator.tga");
    EXPECT_EQ(CBranchNode::ChooseGeneratorColor(false, true, 1),
              OxaVec4(153.0f / 255.0f, 170.0f / 255.0f, 35.0f / 255.0f, 1.0f));
    EXPECT_STREQ(CBranchNode::ChooseGeneratorIcon(false, true, 0), "/../app_data/generator_branch_node_vine.tga");
    EXPECT_STREQ(CBranchNode::ChooseGeneratorIcon(false, false, 2), "/../app_data/generator_branches_subd.tga");
    EXPECT_STREQ(CBranchNode::ChooseGeneratorIcon(false, false, 3), "/../app_data/generator_branch_spine.tga");
    EXPECT_EQ(CBranchNode::ChooseGeneratorColor(false, false, 3), OxaVec4(0.0f, 0.0f, 0.0f, 1.0f));
    for (const bool bDecorator : {false, true})
        for (const bool bDroop : {false, true})
            for (const int nSkinType : {0, 1, 3})
            {
                // The icon paths are relative to the application folder, one level below the repository.
                const std::string strPath =
                    std::string("../..") + (CBranchNode::ChooseGeneratorIcon(bDecorator, bDroop, nSkinType) + 3);
                // Skipping three characters drops the leading "/..", so "/../app_data/x.tga"
                // becomes "/app_data/x.tga" and the path tested is "../../app_data/x.tga" under
                // the test data folder.
                EXPECT_TRUE(QFile::exists(QString::fromStdString(TestDataPath(strPath)))) << strPath;
            }
}

TEST_F(BranchNodeTest, ChangedRowsReactAsTheirRecordsAsk)
{
    // The loop below works on edit rows, and these exist only once the node is selected.
    SelectForNodeEditing();
    const uint32_t uiDirty =
        CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty | CNode::c_uiStateChildrenDirty;
    // The pane refresh of flag 0x4000 takes the place of the marking of 0x40 and 0x80. No branch record has
    // the flag today: one is given it for the test.
    SPropertyRecordFlags& sFlags = m_node.GetPropertyRecords()[eBranchRecordSpineLengthAbsolute].m_sFlags;
    // sFlags is a reference into the node's record, so the test edits the template data in place.
    // This copy is put back at the end so the test flag does not stay behind.
    const SPropertyRecordFlags sSaved = sFlags;
    struct SCase
    {
            int nRecord;
            bool bPaneFlag;
            uint32_t uiExpected;
            size_t nPaneRefreshes;
    };
    // The first two cases differ only in the pane flag: with it one refresh and no marking,
    // without it all three bits and no refresh. The blend row dirties geometry alone. The skin
    // type both marks and refreshes although its record lacks the flag, so its refresh comes by
    // another route.
    for (const SCase& sCase :
         {SCase{eBranchRecordSpineLengthAbsolute, true, 0u, 1},
          SCase{eBranchRecordSpineLengthAbsolute, false, uiDirty, 0},
          SCase{eBranchRecordSkinIntersectionTextureBlendEnabled, false, CNode::c_uiStateGeometryDirty, 0},
          SCase{eBranchRecordSkinType, false, uiDirty, 1}})
    {
        // This writes to the spine length record in every case. For the other two records it only
        // makes sure that the test flag is off again.
        sFlags.m_bRefreshesPropertyBar = sCase.bPaneFlag;
        OxaProperty* pRow = m_node.GetRecordEditProperty(sCase.nRecord);
        ASSERT_NE(pRow, nullptr) << sCase.nRecord;
        // Only the record's own reaction: the node core's edit bookkeeping stays out.
        m_node.m_uiState = 0;
        m_sysApp.m_vecSteps.clear();
        // The changed mark is set by hand, handled, then cleared. Left set, it would make this row
        // react again in the next case and blur that result.
        pRow->SetChanged(true);
        m_node.PropertiesChanged();
        pRow->SetChanged(false);
        EXPECT_EQ(m_node.m_uiState & uiDirty, sCase.uiExpected) << sCase.nRecord;
        // Only the exact refresh text is counted, so other logged steps, such as selection
        // changes, do not disturb the result.
        EXPECT_EQ(
            static_cast<size_t>(std::count(m_sysApp.m_vecSteps.begin(), m_sysApp.m_vecSteps.end(), "refresh pane 10")),
            sCase.nPaneRefreshes)
            << sCase.nRecord;
    }
    sFlags = sSaved;
}

TEST_F(BranchNodeTest, ClearNodeEditsButtonRecordsOneUndoStep)
{
    SelectForNodeEditing();
    OxaProperty* pClear = m_node.m_pNodeEditProperties->m_pClearNodeEdits;
    ASSERT_NE(pClear, nullptr);
    // A button is recognised whether it belongs to the node's own edit set, like this one, or to a
    // branch record, like the wind button. An ordinary drop-down row is not an action.
    EXPECT_TRUE(m_node.IsActionProperty(pClear));
    EXPECT_TRUE(m_node.IsActionProperty(m_node.GetRecordEditProperty(eBranchRecordWindEditGlobalWind)));
    EXPECT_FALSE(m_node.IsActionProperty(m_node.GetRecordEditProperty(eBranchRecordSkinType)));
    m_node.OnPropertyAction(pClear);
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 1u);
    EXPECT_EQ(vecSteps[0].m_strDescription, "node reset");
    EXPECT_EQ(vecSteps[0].m_pObject, &m_node);

    // Nothing while a document is read.
    m_sysApp.m_bLoading = true;
    // The same press as before, now during loading. The count stays at the one step from the first
    // press.
    m_node.OnPropertyAction(pClear);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
}

// These buttons are pressed on the template with the generator's properties, so they act for the
// whole generator and not for a single node.
TEST_F(BranchNodeTest, GeneratorButtons)
{
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    // The list is compared as a whole below, so steps logged during set-up must be dropped first.
    m_sysApp.m_vecSteps.clear();
    EXPECT_TRUE(m_template.IsActionTarget(GeneratorProperty(eBranchRecordHandDrawnFitToMesh), vecProperties));
    EXPECT_FALSE(m_template.IsActionTarget(GeneratorProperty(eBranchRecordSkinType), vecProperties));
    // Fitting needs one particular node, so at generator level the button does nothing checked
    // here beyond printing this warning.
    m_template.PerformAction(GeneratorProperty(eBranchRecordHandDrawnFitToMesh), vecProperties);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<warning>'Fit to mesh' should be done on a node by node basis.\n");

    m_template.PerformAction(GeneratorProperty(eBranchRecordWindEditGlobalWind), vecProperties);
    // Comparing the full list fixes the order: the old selection is dropped before the panes
    // refresh. Selecting the fan is not logged, so it is read from the model below.
    EXPECT_EQ(m_sysApp.m_vecSteps, (std::vector<std::string>{"deselect all", "refresh panes"}));
    ASSERT_NE(m_model.m_pFan, nullptr);
    EXPECT_TRUE(m_model.m_pFan->IsSelected());
}

TEST_F(BranchNodeTest, RecomputeMarkingReachesAStitchParent)
{
    CBranchStitchParent parent;
    CBranchNode child; // goes before its parent
    parent.SetGenerator(m_pGenerator.get());
    child.SetGenerator(m_pGenerator.get());
    parent.AddChild(&child);
    // Linking the child may already have marked the parent. Clearing the state here makes sure
    // that a bit found later comes from InvalidateGeometry.
    parent.m_uiState = 0;
    child.InvalidateGeometry();
    EXPECT_TRUE(child.TestState(CNode::c_uiStatePlacementDirty));
    EXPECT_TRUE(parent.TestState(CNode::c_uiStatePlacementDirty));
    EXPECT_TRUE(m_model.m_bRebuild);

    parent.m_uiState = 0;
    // This model switch stops the marking at the child. The parent was cleared again just before,
    // so a bit left from the first half cannot hide a failure.
    m_model.m_bKeepStitchParents = true;
    child.InvalidateGeometry();
    EXPECT_FALSE(parent.TestState(CNode::c_uiStatePlacementDirty));
}

TEST_F(BranchNodeTest, GamesWindResetRestoresTheWeightCurves)
{
    // The curves are first moved away from their reset values of 1 and 0. Otherwise the checks
    // would pass even if nothing were reset.
    for (const int nRecord : {eBranchRecordWindGamesWeightValue, eBranchRecordWindGamesWeightAmount})
    {
        auto* pCurve = static_cast<CSplineProperty*>(GeneratorProperty(nRecord));
        pCurve->m_fValue = 3.0f;
        pCurve->m_fVariance = 0.5f;
    }
    // A control row from another wind type, changed in the same way so that a reset reaching too
    // far is noticed.
    auto* pVfx = static_cast<CSplineProperty*>(GeneratorProperty(eBranchRecordWindVFXWeight));
    pVfx->m_fValue = 3.0f;
    // Type 6 selects the games rows here; the call with type 2 further down resets the legacy rows
    // instead.
    m_template.ApplyWindType(6);
    for (const int nRecord : {eBranchRecordWindGamesWeightValue, eBranchRecordWindGamesWeightAmount})
    {
        SCOPED_TRACE(nRecord);
        auto* pCurve = static_cast<CSplineProperty*>(GeneratorProperty(nRecord));
        EXPECT_EQ(pCurve->m_fValue, 1.0f);
        EXPECT_EQ(pCurve->m_fVariance, 0.0f);
        ASSERT_FALSE(pCurve->m_vecParentSplines.empty());
        // The parent curve is flat at 1, while the profile curve below climbs from 0 to 1 with
        // handle lengths of 0.5 and 0.75. The size checks come first because the points are then
        // indexed directly.
        const auto& vecParent = pCurve->m_vecParentSplines[0].GetControlPoints();
        ASSERT_EQ(vecParent.size(), 2u);
        EXPECT_EQ(vecParent[0].position, OxaVec2(0.0f, 1.0f));
        EXPECT_EQ(vecParent[1].position, OxaVec2(1.0f, 1.0f));
        ASSERT_NE(pCurve->GetProfileSpline(), nullptr);
        const auto& vecProfile = pCurve->GetProfileSpline()->GetControlPoints();
        ASSERT_EQ(vecProfile.size(), 2u);
        EXPECT_EQ(vecProfile[0].position, OxaVec2(0.0f, 0.0f));
        EXPECT_EQ(vecProfile[0].length, 0.5f);
        EXPECT_EQ(vecProfile[1].position, OxaVec2(1.0f, 1.0f));
        EXPECT_EQ(vecProfile[1].length, 0.75f);
    }
    EXPECT_EQ(pVfx->m_fValue, 3.0f); // another wind type's row is left alone

    auto* pRotation = static_cast<CSplineProperty*>(GeneratorProperty(eBranchRecordWindLegacyUE4ZelmoRotation));
    // The reset variance of this row is 1, unlike the 0 of the games rows, so it is set to 0
    // beforehand to make the reset visible.
    pRotation->m_fVariance = 0.0f;
    m_template.ApplyWindType(2);
    EXPECT_EQ(pRotation->m_fValue, 0.0f);
    EXPECT_EQ(pRotation->m_fVariance, 1.0f);
    EXPECT_EQ(static_cast<CSplineProperty*>(GeneratorProperty(eBranchRecordWindLegacyUE4ZelmoWeight))->m_fValue, 1.0f);
}

TEST_F(BranchNodeTest, WindEditsOfTheModelsWindTypeAreCleared)
{
    m_node.m_aEdits.resize(2);
    m_node.m_aEdits[0].fOffset = 0.5f;
    m_node.m_aEdits[1].fOffset = 0.25f;
    // nEditIndex points into m_aEdits, and -1 means that the row has no edit. One games row and
    // one VFX row each get an entry, so the selective clearing can be told from a full one.
    m_node.m_pPropertyValues[eBranchRecordWindGamesWeightValue].nEditIndex = 0;
    m_node.m_pPropertyValues[eBranchRecordWindVFXWeight].nEditIndex = 1;
    // The type to clear is taken from the model's wind configuration. The test application reports
    // 9 as its active type, so using that instead would not pass for type 6.
    m_model.m_sWindConfig.Type = 6;
    m_node.ClearWindEdits();
    EXPECT_EQ(m_node.m_pPropertyValues[eBranchRecordWindGamesWeightValue].nEditIndex, -1);
    EXPECT_EQ(m_node.m_pPropertyValues[eBranchRecordWindVFXWeight].nEditIndex, 1);
}

TEST_F(BranchNodeTest, LegacySettingsCopyTheTilesTheBaseStyleNames)
{
    struct SCase
    {
            int nStyle;
            float fUTile;
            float fVTile;
            int nTargetStyle;
    };
    // Style 0 copies both tiles, 1 only U and 2 only V. With style 3 neither tile is copied and
    // the style is not taken over either, so the target keeps its 5.
    for (const SCase& sCase :
         {SCase{0, 2.0f, 3.0f, 0}, SCase{1, 2.0f, 1.0f, 1}, SCase{2, 1.0f, 3.0f, 2}, SCase{3, 1.0f, 1.0f, 5}})
    {
        SCOPED_TRACE(sCase.nStyle);
        CTestPropertyContainer source;
        CTestPropertyContainer target;
        AddBranchTestInt(source, "Texture Coordinates:Base:Style", sCase.nStyle);
        AddBranchTestFloat(source, "Texture Coordinates:Base:U tile", 2.0f);
        AddBranchTestFloat(source, "Texture Coordinates:Base:V tile", 3.0f);
        // The twist does not depend on the base style: it must arrive as 0.5 in all four cases.
        AddBranchTestFloat(source, "Texture Coordinates:Detail:Twist", 0.5f);
        // No source case uses 5, so a style that was not copied can be told from one that was.
        AddBranchTestInt(target, "Texture Coordinates:Base:Style", 5);
        AddBranchTestFloat(target, "Texture Coordinates:Base:U tile", 1.0f);
        AddBranchTestFloat(target, "Texture Coordinates:Base:V tile", 1.0f);
        AddBranchTestFloat(target, "Texture Coordinates:Detail:Twist", 0.0f);
        m_node.MapLegacyPropertyName(&source, &target);
        EXPECT_EQ(target.FindProperty("Texture Coordinates:Base:U tile")->GetFloat(), sCase.fUTile);
        EXPECT_EQ(target.FindProperty("Texture Coordinates:Base:V tile")->GetFloat(), sCase.fVTile);
        EXPECT_EQ(target.FindProperty("Texture Coordinates:Base:Style")->GetInt(), sCase.nTargetStyle);
        EXPECT_EQ(target.FindProperty("Texture Coordinates:Detail:Twist")->GetFloat(), 0.5f);
    }
}

TEST_F(BranchNodeTest, EditResetBendsAndTrimsFollowTheirRules)
{
    // Without edit data the bend operations do nothing and count nothing.
    m_node.ClearBends();
    // Index 2 is given to a node without edit data. The call must neither create the data nor
    // remember the index, so GetBendIndex still answers 0.
    m_node.SetBendIndex(2);
    EXPECT_EQ(m_node.m_pEditData, nullptr);
    EXPECT_EQ(m_node.GetBendIndex(), 0);
    EXPECT_EQ(m_node.GetBendCount(), 0);

    m_node.CreateEditData();
    ASSERT_NE(m_node.m_pEditData, nullptr);
    SNodeEditData& sData = *m_node.m_pEditData;
    struct SBendCase
    {
            int nBends;
            int nSetIndex;
            int nIndex; // then
    };
    // The index is clamped to the bend count, not to the last bend: with three bends 7 becomes 3,
    // and 3 itself is allowed as the place after the last one. With no bends 1 becomes 0.
    for (const SBendCase& sCase : {SBendCase{3, 7, 3}, SBendCase{3, 2, 2}, SBendCase{3, 3, 3}, SBendCase{0, 1, 0}})
    {
        SCOPED_TRACE(sCase.nSetIndex);
        sData.m_vecBends.assign(static_cast<size_t>(sCase.nBends), SFreehandBend());
        m_node.SetBendIndex(sCase.nSetIndex);
        EXPECT_EQ(m_node.GetBendIndex(), sCase.nIndex);
        EXPECT_EQ(m_node.GetBendCount(), sCase.nBends);
    }
    sData.m_vecBends.assign(3, SFreehandBend());
    m_node.SetBendIndex(2);
    // The bit is cleared first, so finding it set afterwards proves that ClearBends marked the
    // geometry itself.
    m_node.SetState(CNode::c_uiStateGeometryDirty, false);
    m_node.ClearBends();
    EXPECT_EQ(m_node.GetBendCount(), 0);
    EXPECT_EQ(m_node.GetBendIndex(), 0);
    EXPECT_TRUE(m_node.TestState(CNode::c_uiStateGeometryDirty));

    // Trims: style 5 undoes a trim; trims spread over the chain before a commit keep their mean, which the
    // commit multiplies in once.
    m_node.ApplyTrim(0, 0, 2.0f, 0.0f);
    EXPECT_EQ(sData.nTrimStyle, 0);
    EXPECT_EQ(sData.m_fDistanceAlongSampledSpine, 2.0f);
    // Moved off 1 so that the undo below has a length scale to restore.
    sData.m_fLengthScale = 0.5f;
    // The distance of 3 passed here is ignored: style 5 sets the stored distance to -1, which
    // stands for no trim, and puts the length scale back to 1.
    m_node.ApplyTrim(5, 0, 3.0f, 0.0f);
    EXPECT_EQ(sData.nTrimStyle, 5);
    EXPECT_EQ(sData.m_fDistanceAlongSampledSpine, -1.0f);
    EXPECT_EQ(sData.m_fLengthScale, 1.0f);
    m_node.ApplyTrim(2, 0, 0.0f, 0.5f);
    m_node.ApplyTrim(2, 0, 0.0f, 0.7f);
    // The pending trim is the mean of the two calls: (0.5 + 0.7) / 2 = 0.6.
    EXPECT_FLOAT_EQ(sData.fPendingTrim, 0.6f);
    m_node.CommitTrim(0);
    // The first commit makes the scale 1 * 0.6 = 0.6 and sets the pending trim to -1. The second
    // finds nothing pending; if it multiplied again, the scale would drop to 0.36.
    m_node.CommitTrim(0);
    EXPECT_FLOAT_EQ(sData.m_fLengthScale, 0.6f);
    EXPECT_EQ(sData.fPendingTrim, -1.0f);
    m_node.ApplyTrim(3, 0, 0.0f, 0.0f);
    EXPECT_EQ(sData.nTrimStyle, 3);
    // The five calls used styles 0, 5, 2, 2 and 3. The two commits and the bend operations before
    // them add no undo steps.
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 5u); // one per trim
    EXPECT_EQ(m_sysApp.GetUndoSteps().back().m_strDescription, "trim");

    // Resetting the edits: every fixed index, force index and value slot, the clicks and the deleted bit.
    ASSERT_NE(m_node.m_pPropertyValues, nullptr);
    m_node.m_aEdits.resize(3);
    // Filled with 0, a valid edit index, so that each slot has something to lose. Slots already at
    // -1 would pass without being reset.
    std::fill(std::begin(m_node.m_anEditIndex), std::end(m_node.m_anEditIndex), static_cast<int16_t>(0));
    // The last slot gets its own value, and the value slots below are set at the first record and
    // at a later one, so a reset loop that stops early is caught.
    m_node.m_anEditIndex[CNode::ePlacementEditCount - 1] = 2;
    m_node.m_aForces.resize(2);
    m_node.m_aForces[1].nEditIndex = 1;
    m_node.m_pPropertyValues[0].nEditIndex = 1;
    m_node.m_pPropertyValues[eBranchRecordWindVFXWeight].nEditIndex = 2;
    sData.m_vecClicks.resize(2);
    m_node.SetState(CNode::c_uiStateDeleted, true);
    m_node.ClearNodeEdits();
    // Once the edits are gone, any index other than -1 would point past the end of the list, so
    // all three kinds of reference must be reset along with it.
    EXPECT_TRUE(m_node.m_aEdits.empty());
    for (int16_t nIndex : m_node.m_anEditIndex)
        EXPECT_EQ(nIndex, -1);
    for (const SNodeForce& sForce : m_node.m_aForces)
        EXPECT_EQ(sForce.nEditIndex, -1);
    for (size_t i = 0; i < m_node.GetPropertyRecords().size(); ++i)
        EXPECT_EQ(m_node.m_pPropertyValues[i].nEditIndex, -1) << i;
    // The edit data itself survives the reset and only its clicks are emptied. It is read through
    // the node again, not through sData, so the check holds even if the object was replaced.
    ASSERT_NE(m_node.m_pEditData, nullptr);
    EXPECT_TRUE(m_node.m_pEditData->m_vecClicks.empty());
    // Deletion counts as an edit of the node, so the reset also brings a deleted node back.
    EXPECT_FALSE(m_node.TestState(CNode::c_uiStateDeleted));
}
