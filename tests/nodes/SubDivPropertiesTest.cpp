// The SubDiv type's property behaviour at generator and node level, its lightmap-weight resets, its start
// rotation and spine pick, and the control points of a hand-drawn SubDiv node.
#include "SampleTreeKit.h"
#include "WindTypeSysApp.h"
#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeType.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// A view that lists nothing: the model hands control points only to an active view.
class CSubDivTestView : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "SubDivTestView"; }
};

// Code under test that asks the application for the active display system gets m_view. It is a
// plain member, so the returned pointer is good for as long as the host lives.
class CSubDivViewHost : public CWindTypeSysApp
{
    public:
        OxaDisplaySystem* GetActiveDisplaySystem() override { return &m_view; }
        CSubDivTestView m_view;
};

// A Cage generator with one SubDiv node and one SubDiv child on it; node-level properties made on request.
struct SSubDivRows
{
        // Builds the chain cage, SubDiv, SubDiv child under the root generator and computes the
        // model once, so every test starts with real nodes. Generator settings come before
        // Compute, and a setting that raised an error is caught before the nodes are built.
        SSubDivRows() : m_kit({"rows", 0, 0, 0})
        {
            CTreeModel& model = m_kit.Model();
            m_pCages = m_kit.AddChildGenerator("Cage", model.m_pRootNode->GetGenerator(), 1, 0);
            m_pNodes = m_kit.AddChildGenerator("SubDiv", m_pCages, 2, 1);
            m_pChildren = m_kit.AddChildGenerator("SubDiv", m_pNodes, 3, 1);
            EXPECT_TRUE(m_kit.Set(m_pNodes, "Spine:Perturbance:Enabled", 0.0f));
            // A constant radius: the template's profile closes the tip ring, which the cage refuses to refine.
            for (CGenerator* pGenerator : {m_pNodes})
            {
                // The derived properties are indexed by the eSubDivRecord constants, so a record
                // number serves directly as the position in this vector.
                auto* pRadius = static_cast<CSplineProperty*>(
                    pGenerator->GetDerivedProperties()[static_cast<size_t>(eSubDivRecordBranchAbsoluteRadius)]);
                // The profile spline has to be allocated first, since the next line dereferences
                // the pointer that GetProfileSpline returns.
                pRadius->AllocateProfileSpline();
                pRadius->GetProfileSpline()->SetPreset(1);
            }
            EXPECT_TRUE(m_kit.GetErrors().empty());
            model.Compute();
        }
        // The result of OnlyNode is dereferenced at once, so Node and Child may be used only after
        // the Compute call in the constructor has created the nodes.
        CSubDivNode& Node() const { return *CSampleTreeKit::OnlyNode<CSubDivNode>(m_pNodes); }
        CSubDivNode& Child() const { return *CSampleTreeKit::OnlyNode<CSubDivNode>(m_pChildren); }
        // The template node answers questions about the generator's properties, while Node()
        // answers for one placed node with its own values. Most tests compare the two levels or
        // change one and watch the other.
        CSubDivNode& Template() const { return *dynamic_cast<CSubDivNode*>(m_pNodes->m_pTemplateNode); }
        const std::vector<OxaProperty*>& Rows() const { return m_pNodes->GetDerivedProperties(); }
        // Gives null when the record's property is not a spline property, which is why tests that
        // keep the pointer assert it before use.
        CSplineProperty* Curve(int nRecord) const { return dynamic_cast<CSplineProperty*>(Rows()[nRecord]); }
        // Gives both SubDiv nodes their edit properties, created from the node's own records and
        // then prepared. Tests that use GetRecordEditProperty call this first; the other tests
        // work on generator properties or raw values and do without it.
        void EditNodes()
        {
            for (CSubDivNode* pNode : {&Node(), &Child()})
            {
                pNode->CreateNodeEditProperties(pNode->GetPropertyRecords());
                pNode->PrepareForNodeEdit();
            }
        }

        // Declaration order matters here: the application is built first, then the scope around
        // it, then the kit that builds the model. Destruction runs backwards, so the model is gone
        // before the scope and the application are.
        CSubDivViewHost m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit;
        CGenerator* m_pCages = nullptr;
        CGenerator* m_pNodes = nullptr;
        CGenerator* m_pChildren = nullptr;
};

void ExpectCurvePoints(const OxaBezierSpline& curve, const std::vector<std::pair<float, float>>& vecPoints)
{
    // A failed ASSERT leaves only this helper, not the calling test. It stops the loop below from
    // indexing past the shorter list when the counts differ.
    ASSERT_EQ(curve.GetControlPoints().size(), vecPoints.size());
    for (size_t i = 0; i < vecPoints.size(); ++i)
    {
        EXPECT_FLOAT_EQ(curve.GetControlPoints()[i].position.x, vecPoints[i].first) << i;
        EXPECT_FLOAT_EQ(curve.GetControlPoints()[i].position.y, vecPoints[i].second) << i;
    }
}
} // namespace

// A property can be shown, hidden or shown but greyed, and the generator and the node keep
// separate values that decide it. The test therefore writes each style twice and asks each level
// through its own visibility method.
TEST(SubDivProperties, RowsShowAndEnableByTheirStylesAtBothLevels)
{
    SSubDivRows rows;
    rows.EditNodes();
    CSubDivNode& node = rows.Node();
    const std::vector<OxaProperty*>& vecRows = rows.Rows();
    // One table of (record set, record, whether visible) at both levels; a level's set value is written there.
    struct SCase
    {
            // The first two fields name the style record and the value written to it; the last two
            // name the record that is asked about and the expected answer.
            int nStyleRecord;
            int nStyle;
            int nRecord;
            bool bShown;
    };
    // Cases run in order on one fixture and styles are not put back. That does no harm because
    // each case writes the style it depends on: radius style 1, for example, hides the absolute
    // radius in one case and shows the relative one in the next.
    const SCase aCases[] = {
        {eSubDivRecordSegmentsLengthStyle, 1, eSubDivRecordSegmentsRelativeLength, false},
        {eSubDivRecordSegmentsLengthStyle, 1, eSubDivRecordSegmentsAbsoluteLength, true},
        {eSubDivRecordSegmentsLengthStyle, 0, eSubDivRecordSegmentsAbsoluteLength, false},
        {eSubDivRecordSpineLengthStyle, 1, eSubDivRecordSpineLength, false},
        {eSubDivRecordSpineLengthStyle, 0, eSubDivRecordSpineLengthPercent, false},
        {eSubDivRecordBranchRadiusStyle, 0, eSubDivRecordBranchRelativeRadius, false},
        {eSubDivRecordBranchRadiusStyle, 1, eSubDivRecordBranchAbsoluteRadius, false},
        {eSubDivRecordBranchRadiusStyle, 1, eSubDivRecordBranchRelativeRadius, true},
        {eSubDivRecordPhysicsBoneStyle, 0, eSubDivRecordPhysicsBreakableChance, false},
    };
    for (const SCase& s : aCases)
    {
        SCOPED_TRACE(node.GetPropertyRecords()[static_cast<size_t>(s.nRecord)].m_strName);
        vecRows[static_cast<size_t>(s.nStyleRecord)]->SetClampedInt(s.nStyle);
        EXPECT_EQ(rows.Template().IsGeneratorPropertyVisible(vecRows[static_cast<size_t>(s.nRecord)], vecRows, false,
                                                             false),
                  s.bShown);
        // The node's value is written straight into its value array, since changing the
        // generator's property above is not relied on to reach a node that is already computed.
        node.m_pPropertyValues[s.nStyleRecord].nValue = s.nStyle;
        EXPECT_EQ(node.IsPropertyVisible(node.GetRecordEditProperty(s.nRecord)), s.bShown);
    }

    // Perturbance off greys disturbance, jink frequency and jink amount; seed and return stay enabled.
    vecRows[eSubDivRecordSpinePerturbanceEnabled]->SetClampedInt(0);
    node.m_pPropertyValues[eSubDivRecordSpinePerturbanceEnabled].nValue = 0;
    for (const int nRecord :
         {eSubDivRecordSpinePerturbanceDisturbance, eSubDivRecordSpinePerturbanceJinkFrequency,
          eSubDivRecordSpinePerturbanceJinkAmount, eSubDivRecordSpinePerturbanceSeed, eSubDivRecordSpinePerturbanceReturn})
    {
        // Of the five records in the loop, three are expected to be greyed; seed and return are
        // listed to show that the switch leaves them alone.
        const bool bGreyed = nRecord != eSubDivRecordSpinePerturbanceSeed && nRecord != eSubDivRecordSpinePerturbanceReturn;
        OxaProperty* pGenerator = vecRows[static_cast<size_t>(nRecord)];
        OxaProperty* pNode = node.GetRecordEditProperty(nRecord);
        // Greying must not hide the row, so visibility is expected to stay true for all five
        // records. Keep the visibility queries ahead of the IsEnabled checks: here and after
        // switching back on, the flag is read only once the query has followed the change.
        EXPECT_TRUE(rows.Template().IsGeneratorPropertyVisible(pGenerator, vecRows, false, false));
        EXPECT_TRUE(node.IsPropertyVisible(pNode));
        EXPECT_EQ(pGenerator->IsEnabled(), !bGreyed) << nRecord;
        EXPECT_EQ(pNode->IsEnabled(), !bGreyed) << nRecord;
    }
    vecRows[eSubDivRecordSpinePerturbanceEnabled]->SetClampedInt(1);
    EXPECT_TRUE(rows.Template().IsGeneratorPropertyVisible(vecRows[eSubDivRecordSpinePerturbanceDisturbance], vecRows,
                                                           false, false));
    EXPECT_TRUE(vecRows[eSubDivRecordSpinePerturbanceDisturbance]->IsEnabled());

    // "Hand Drawn:Toggle hand drawn" is the generator's action and the node's action row.
    EXPECT_TRUE(rows.Template().IsActionTarget(vecRows[eSubDivRecordHandDrawnToggleHandDrawn], vecRows));
    EXPECT_FALSE(rows.Template().IsActionTarget(vecRows[eSubDivRecordSpineLength], vecRows));
    EXPECT_TRUE(node.IsActionProperty(node.GetRecordEditProperty(eSubDivRecordHandDrawnToggleHandDrawn)));
}

TEST(SubDivProperties, TheBoneStyleMakesTheBoneCountWholeOrReal)
{
    SSubDivRows rows;
    CSplineProperty* pBones = rows.Curve(eSubDivRecordPhysicsBones);
    ASSERT_NE(pBones, nullptr);
    // Style 1 comes first and must leave the whole-number option off; style 0 then has to turn it
    // on. Running both on the same property shows that the option follows the style in each pass.
    for (const int nStyle : {1, 0})
    {
        rows.Rows()[eSubDivRecordPhysicsBoneStyle]->SetClampedInt(nStyle);
        // The option is read only after this call, which gets the whole property list and so can
        // see the style just written.
        rows.Template().ConfigureGeneratorProperties(rows.Rows());
        EXPECT_EQ(pBones->HasOption(CSplineProperty::eOptionWholeNumber), nStyle == 0) << nStyle;
        // The range is the same for both styles, from 0 up to FLT_MAX; only the whole-number
        // option differs.
        EXPECT_EQ(pBones->m_fValueMin, 0.0f);
        EXPECT_EQ(pBones->m_fValueMax, FLT_MAX);
    }
}

TEST(SubDivProperties, NodeLevelChangesRecomputeTheNodeItsCageAndTheModel)
{
    SSubDivRows rows;
    rows.EditNodes();
    CSubDivNode& node = rows.Node();
    // The search starts at the node and goes to the cage it belongs to, here the one made by
    // m_pCages, the generator above it.
    CNode* pCage = node.FindSubDCage();
    ASSERT_NE(pCage, nullptr);
    CTreeModel& model = rows.m_kit.Model();
    const uint32_t uiDirty = CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty;
    // Makes one record the only changed one and reports it through PropertiesChanged. The dirty
    // bits of all three nodes, the changed flags of all records and the model's pending flag are
    // cleared first, otherwise traces of an earlier call would pass for the effect of this one.
    const auto change = [&](int nRecord) {
        for (CNode* pNode : {static_cast<CNode*>(&node), static_cast<CNode*>(&rows.Child()), pCage})
            pNode->m_uiState &= ~uiDirty;
        // A record may have no edit property on the node, so null is skipped here.
        for (int r = 0; r < eSubDivRecordCount; ++r)
            if (OxaProperty* pOther = node.GetRecordEditProperty(r))
                pOther->SetChanged(false);
        model.m_bRecomputePending = false;
        OxaProperty* pRow = node.GetRecordEditProperty(nRecord);
        EXPECT_NE(pRow, nullptr);
        pRow->SetChanged(true);
        node.PropertiesChanged();
        // The flag is taken back after the notification, while the dirty bits and the pending flag
        // stay as they are for the checks that follow the call.
        pRow->SetChanged(false);
    };
    // "Branch:Flares:Number" (0x80 without 0x40): the node, its child and its cage.
    change(eSubDivRecordBranchFlaresNumber);
    EXPECT_TRUE(node.TestState(uiDirty));
    EXPECT_TRUE(rows.Child().TestState(uiDirty));
    EXPECT_TRUE(pCage->TestState(uiDirty));
    EXPECT_TRUE(model.m_bRecomputePending);
    // "Spine:Length" (0x40): the node and its cage, not the child.
    change(eSubDivRecordSpineLength);
    EXPECT_TRUE(node.TestState(uiDirty));
    EXPECT_FALSE(rows.Child().TestState(uiDirty));
    EXPECT_TRUE(pCage->TestState(uiDirty));
    EXPECT_TRUE(model.m_bRecomputePending);
    // The occlusion rows (0x80000 alone) mark nothing below the node but ask the model to recompute (the node
    // core's own reaction to an edit recomputes the node itself).
    for (int nRecord = eSubDivRecordAmbientOcclusionOffset; nRecord <= eSubDivRecordAmbientOcclusionMax; ++nRecord)
    {
        // The loop counts through the enum, so it relies on the occlusion records lying next to
        // each other from Offset to Max.
        change(nRecord);
        EXPECT_FALSE(rows.Child().TestState(uiDirty)) << nRecord;
        EXPECT_TRUE(model.m_bRecomputePending) << nRecord;
    }
}

TEST(SubDivProperties, AWindTypeChangeRestoresTheWindRowsAndDropsTheNodesEdits)
{
    SSubDivRows rows;
    CSplineProperty* pWeight = rows.Curve(eSubDivRecordWindWeight);
    CSplineProperty* pRotation = rows.Curve(eSubDivRecordWindRotation);
    ASSERT_NE(pWeight, nullptr);
    ASSERT_NE(pRotation, nullptr);
    // The four starting values all differ from the expected ones (3 and 2 against 1 and 0, 4 and 0
    // against 0 and 1), so a value that was not restored shows up.
    pWeight->m_fValue = 3.0f;
    pWeight->m_fVariance = 2.0f;
    pRotation->m_fValue = 4.0f;
    pRotation->m_fVariance = 0.0f;
    CSubDivNode& child = rows.Child();
    for (const int nRecord : {eSubDivRecordWindWeight, eSubDivRecordWindRotation})
    {
        SNodeEdit sEdit;
        sEdit.fOffset = 0.5f;
        // The index is taken before the push, when the size of the list equals the position the
        // new edit will get. With an empty list the two records get indices 0 and 1.
        child.m_pPropertyValues[nRecord].nEditIndex = static_cast<int32_t>(child.m_aEdits.size());
        child.m_aEdits.push_back(sEdit);
    }
    // Without this precondition the later check that the edit is gone would pass even if nothing
    // had been cleared.
    ASSERT_TRUE(child.IsPropertyModified(eSubDivRecordWindWeight));
    CTreeModel& model = rows.m_kit.Model();
    model.m_sWindConfig.Type = 6;
    // The model asks every generator's template; the node answers the same for its generator.
    rows.Node().ApplyWindType(6);
    // Called on the root although the edits sit on the child SubDiv far below it, so the clearing
    // has to work its way down the tree.
    model.m_pRootNode->ClearWindEdits();
    EXPECT_EQ(pWeight->m_fValue, 1.0f);
    EXPECT_EQ(pWeight->m_fVariance, 0.0f);
    EXPECT_EQ(pRotation->m_fValue, 0.0f);
    EXPECT_EQ(pRotation->m_fVariance, 1.0f);
    // The weight's profile is expected to rise in a line from 0 to 1, and the rotation's first
    // parent curve to lie flat at 1.
    ExpectCurvePoints(*pWeight->GetProfileSpline(), {{0.0f, 0.0f}, {1.0f, 1.0f}});
    ExpectCurvePoints(pRotation->m_vecParentSplines[0], {{0.0f, 1.0f}, {1.0f, 1.0f}});
    EXPECT_FALSE(child.IsPropertyModified(eSubDivRecordWindWeight));
    EXPECT_FALSE(child.IsPropertyModified(eSubDivRecordWindRotation));

    // "Wind:Apply" through the wind-apply pair.
    rows.Template().SetWindEnabled(true, rows.Rows());
    // Both states are read back, so a getter that gave a fixed answer would fail one of the two
    // checks.
    EXPECT_TRUE(rows.Template().GetWindEnabled(rows.Rows()));
    rows.Template().SetWindEnabled(false, rows.Rows());
    EXPECT_FALSE(rows.Template().GetWindEnabled(rows.Rows()));
}

TEST(SubDivProperties, LengthEstimateAndAttachmentWidth)
{
    SSubDivRows rows;
    // Absolute: "Spine:Length"; relative on one SubDiv parent: its percent of the parent's estimate.
    rows.Curve(eSubDivRecordSpineLength)->m_fValue = 30.0f;
    // In absolute style the estimate is the length value itself, 30, which also serves as the base
    // for the child's relative length below.
    EXPECT_FLOAT_EQ(rows.Template().GetGenerationScale(rows.m_pNodes, rows.Rows()), 30.0f);
    const std::vector<OxaProperty*>& vecChildRows = rows.m_pChildren->GetDerivedProperties();
    vecChildRows[eSubDivRecordSpineLengthStyle]->SetClampedInt(1);
    dynamic_cast<CSplineProperty*>(vecChildRows[eSubDivRecordSpineLengthPercent])->m_fValue = 0.5f;
    CNode& childTemplate = *rows.m_pChildren->m_pTemplateNode;
    // The child's only parent generator is m_pNodes, whose estimate is 30, so half of it gives 15.
    EXPECT_FLOAT_EQ(childTemplate.GetGenerationScale(rows.m_pChildren, vecChildRows), 15.0f);
    // A second parent generator: no estimate.
    // A second parent generator (the model owns its links and deletes them).
    auto* pSecondLink = new CLink();
    pSecondLink->SetSource(rows.m_pCages);
    pSecondLink->SetTarget(rows.m_pChildren);
    // Adding the link to the model's list is what makes the cage generator count as a parent. The
    // count is asserted before the estimate is asked for again.
    rows.m_kit.Model().m_vecLinks.push_back(pSecondLink);
    std::vector<CGenerator*> vecParents;
    rows.m_kit.Model().GetParentGenerators(rows.m_pChildren, vecParents);
    ASSERT_EQ(vecParents.size(), 2u);
    // The child's style and percentage are still 1 and 0.5, so the drop from 15 to 0 comes from
    // the second parent alone.
    EXPECT_EQ(childTemplate.GetGenerationScale(rows.m_pChildren, vecChildRows), 0.0f);

    // The radii at a spine parameter: 0.85 of the interpolated pair, 0 past the last frame.
    CSubDivNode& node = rows.Node();
    // Two frames are laid out by hand over the parameter range 0 to 1; the first keeps its default
    // m_fT as the start.
    node.m_vecFrames.assign(2, SFrameVertex());
    node.m_vecFrames[0].m_fRadius = 2.0f;
    node.m_vecFrames[0].m_fRadius2 = 4.0f;
    node.m_vecFrames[1].m_fT = 1.0f;
    node.m_vecFrames[1].m_fRadius = 1.0f;
    node.m_vecFrames[1].m_fRadius2 = 2.0f;
    float fSecond = -5.0f;
    // Halfway between the frames the first radius is (2 + 1) / 2 = 1.5 and the second (4 + 2) / 2
    // = 3, so the results are 1.275 and 2.55. The first is returned and the second comes back
    // through the reference, which starts at -5 to show that it was written.
    EXPECT_FLOAT_EQ(node.GetAttachmentWidth(0, fSecond, 0.5f), 0.85f * 1.5f);
    EXPECT_FLOAT_EQ(fSecond, 0.85f * 3.0f);
    EXPECT_EQ(node.GetAttachmentWidth(0, fSecond, 1.5f), 0.0f);
}

TEST(SubDivProperties, LightmapResetsRecordUndoOnlyForModifiedNodes)
{
    SSubDivRows rows;
    CSubDivNode& node = rows.Node();
    CSubDivNode& child = rows.Child();
    // The child has an edit of "Lightmap:Weight"; the node has none.
    SNodeEdit sEdit;
    sEdit.fOffset = 0.25f;
    child.m_pPropertyValues[eSubDivRecordLightmapWeight].nEditIndex = static_cast<int32_t>(child.m_aEdits.size());
    child.m_aEdits.push_back(sEdit);
    ASSERT_FALSE(node.IsPropertyModified(eSubDivRecordLightmapWeight));
    // Drops whatever the application recorded while the fixture was set up, so the steps counted
    // below belong to the reset alone.
    rows.m_sysApp.Clear();
    // Started at the root, the reset passes both SubDiv nodes. Only the child has something to
    // undo, so one step naming it is expected rather than one per node.
    rows.m_kit.Model().m_pRootNode->ResetLightmapScalars();
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = rows.m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 1u);
    EXPECT_EQ(vecSteps[0].m_pObject, &child);
    EXPECT_EQ(vecSteps[0].m_strDescription, "reset lightmap scalars");
    EXPECT_FALSE(child.IsPropertyModified(eSubDivRecordLightmapWeight));

    // The generator: flat at 1 with the profile falling to 0.5; a value already 1 is not announced again.
    CSplineProperty* pWeight = rows.Curve(eSubDivRecordLightmapWeight);
    ASSERT_NE(pWeight, nullptr);
    pWeight->m_fValue = 1.0f;
    // The flag is cleared beforehand, so if it is set afterwards the reset did it. With the value
    // already at 1 it must stay clear, while the later run from 2 to 1 must set it.
    pWeight->SetChanged(false);
    rows.Template().ResetLightmapWeightProperty(rows.Rows());
    EXPECT_FALSE(pWeight->IsChanged());
    ExpectCurvePoints(pWeight->m_vecParentSplines[0], {{0.0f, 1.0f}, {1.0f, 1.0f}});
    ExpectCurvePoints(*pWeight->GetProfileSpline(), {{0.0f, 1.0f}, {1.0f, 0.5f}});
    pWeight->m_fValue = 2.0f;
    rows.Template().ResetLightmapWeightProperty(rows.Rows());
    EXPECT_EQ(pWeight->m_fValue, 1.0f);
    EXPECT_TRUE(pWeight->IsChanged());
}

TEST(SubDivHandDrawing, StartRotationAndSpinePick)
{
    SSubDivRows rows;
    CSubDivNode& node = rows.Node();
    // The value is clamped to 0 to 1 and scaled to 180 degrees: 0.25 gives 45 and 0.5 gives 90,
    // while -0.5 ends at 0 and 2 at 180.
    const std::pair<float, float> aCases[] = {{0.5f, 90.0f}, {-0.5f, 0.0f}, {2.0f, 180.0f}, {0.25f, 45.0f}};
    for (const auto& [fValue, fDegrees] : aCases)
    {
        node.m_pPropertyValues[eSubDivRecordSpineStartAngle].fValue = fValue;
        const OxaMatrix3 mat = node.GetHandDrawnProfile();
        const float fRadians = fDegrees * 0.017453292f;
        // Rows (1, 0, 0), (0, cos a, -sin a), (0, sin a, cos a) (element row r, column c at m[r + 3c]).
        EXPECT_NEAR(mat.m[0], 1.0f, 1e-6f) << fValue;
        // With elements at m[r + 3c], row 1 column 1 is m[4], row 1 column 2 is m[7] and row 2
        // column 1 is m[5].
        EXPECT_NEAR(mat.m[4], std::cos(fRadians), 1e-6f) << fValue;
        EXPECT_NEAR(mat.m[7], -std::sin(fRadians), 1e-6f) << fValue;
        EXPECT_NEAR(mat.m[5], std::sin(fRadians), 1e-6f) << fValue;
    }
    // Fewer than two frames: the pick's parameter is -1.
    node.m_vecFrames.resize(1);
    // The outputs start at values the pick would not give for a single frame, so the change of
    // nThird from 3 to 0 shows that it was written.
    float fStart = 5.0f;
    float fRoll = 0.0f;
    int nThird = 3;
    node.PickSpineParameter(OxaVec3(), OxaVec3::AxisX, OxaVec3::AxisY, OxaVec3(0.0f, 0.0f, -1.0f), fStart, fRoll,
                            nThird);
    EXPECT_EQ(nThird, 0);
    // Either result is accepted for the start: left as it was passed in, or set to -1.
    EXPECT_TRUE(fStart == 5.0f || fStart == -1.0f);
}

TEST(SubDivHandDrawing, ControlPointsAreAnchorsAndHandlesOfACubicChain)
{
    SSubDivRows rows;
    CSubDivNode& node = rows.Node();
    CTreeModel& model = rows.m_kit.Model();
    // The node takes over both records allocated here; switching hand drawing off at the end of
    // the test releases them and clears the pointers.
    node.m_pHandDrawn = new SHandDrawnData();
    // Seven points make two cubic segments, 3 x 2 + 1, with anchors at 0, 3 and 6 and two handles
    // between each pair. Their z equals their index.
    for (int i = 0; i < 7; ++i)
        node.m_pHandDrawn->TransformedControlPoints.push_back(OxaVec3(0.0f, 0.0f, static_cast<float>(i)));
    node.m_pSubDivHandDrawn = new SSubDivHandDrawn();
    node.BuildControlPoints();
    // This is a copy of the pointer list, so it can be compared with the node's list after the
    // second build to show that the same objects were kept.
    const std::vector<CControlPoint*> vecPoints = node.m_pSubDivHandDrawn->m_vecControlPoints;
    ASSERT_EQ(vecPoints.size(), 7u);
    ASSERT_EQ(model.m_vecControlPoints.size(), 7u);
    // The role repeats every three points: 1 for an anchor, 2 for the handle after it and 0 for
    // the handle before the next one.
    const int aRoles[7] = {1, 2, 0, 1, 2, 0, 1};
    for (int i = 0; i < 7; ++i)
    {
        const CControlPoint& point = *vecPoints[static_cast<size_t>(i)];
        EXPECT_EQ(point.GetName(), "cp." + std::to_string(i));
        EXPECT_EQ(point.GetIndex(), i);
        EXPECT_EQ(point.GetRole(), aRoles[i]) << i;
        EXPECT_TRUE(point.IsOwnedBy(&node));
        EXPECT_TRUE(point.IsActive());
    }
    // Turns an index from the table into the expected pointer, with -1 standing for no neighbour.
    const auto at = [&](int k) { return k < 0 || k > 6 ? nullptr : vecPoints[static_cast<size_t>(k)]; };
    // point before, point after, anchor before, anchor after.
    const int aLinks[7][4] = {{-1, 1, -1, 3}, {0, -1, -1, 3}, {-1, 3, 0, 6}, {2, 4, 0, 6},
                              {3, -1, 0, 6},  {-1, 6, 3, -1}, {5, -1, 3, -1}};
    for (int i = 0; i < 7; ++i)
    {
        // A handle links only to its own anchor and shares that anchor's main neighbours. Point 2
        // belongs to anchor 3, so its next point is 3 and its mains are 0 and 6, the same mains as
        // point 3 has; it has no link to handle 1.
        const CControlPoint& point = *vecPoints[static_cast<size_t>(i)];
        EXPECT_EQ(point.GetPrevPoint(), at(aLinks[i][0])) << i;
        EXPECT_EQ(point.GetNextPoint(), at(aLinks[i][1])) << i;
        EXPECT_EQ(point.GetPrevMain(), at(aLinks[i][2])) << i;
        EXPECT_EQ(point.GetNextMain(), at(aLinks[i][3])) << i;
    }
    // The same count again: the same objects, nothing more in the model.
    node.BuildControlPoints();
    EXPECT_EQ(node.m_pSubDivHandDrawn->m_vecControlPoints, vecPoints);
    EXPECT_EQ(model.m_vecControlPoints.size(), 7u);
    // Another count: the old points leave the model, the new ones join it.
    node.m_pHandDrawn->TransformedControlPoints.resize(4);
    node.BuildControlPoints();
    // Four points are one cubic segment. The model's count has to fall to 4 as well, not grow to
    // 11, which shows that the seven old points were taken out of its list.
    EXPECT_EQ(node.m_pSubDivHandDrawn->m_vecControlPoints.size(), 4u);
    EXPECT_EQ(model.m_vecControlPoints.size(), 4u);
    // Hand drawing off frees the record; a build then does nothing.
    node.SetHandDrawn(false, OxaVec3(), OxaMatrix3(), 1.0f);
    EXPECT_EQ(node.m_pSubDivHandDrawn, nullptr);
    EXPECT_EQ(node.m_pHandDrawn, nullptr);
    // The model keeps its own list of the points, so clearing the node's record has to empty that
    // list too.
    EXPECT_TRUE(model.m_vecControlPoints.empty());
    node.BuildControlPoints();
    EXPECT_TRUE(model.m_vecControlPoints.empty());
}
