// The spine node's hand-drawn spine: its start rotation, the switch between generated and drawn, the control
// points the view shows, and the drawn curve laid as the spine's path, on a bare node and on a computed trunk.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <omp.h>
#include <vector>

namespace
{
// Stands in for the application: edit mode is fixed at 1, and the two flags let a test put single
// calls inside a document load or an undo without running either. A test raises a flag just around
// the call it is about and lowers it again, so later calls run under normal conditions.
class CDrawnSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return 1; }
        bool IsLoadingDocument() override { return m_bLoading; }
        bool IsRestoringSnapshot() override { return m_bRestoring; }
        bool m_bLoading = false;
        bool m_bRestoring = false;
};

// A view that lists the control points the model hands it.
class CDrawnListingView : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "Listing view"; }
};

// One NaN or infinite component is enough for false, so a broken frame axis can't hide behind two
// good values.
bool IsFiniteVec(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A spine generator and one node without a parent at (1, 2, 3), every value 0 but the accuracy; the tests give it
// a hand-drawn record.
class SpineHandDrawnTest : public ::testing::Test
{
    protected:
        // The body runs after all members are built, so the addresses of the model and the
        // template handed out here belong to finished objects. Template and node share the one
        // generator.
        SpineHandDrawnTest()
        {
            m_sysApp.SetActiveDisplaySystem(&m_view);
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
            for (int i = 0; i < eSpineRecordCount; ++i)
            {
                m_node.m_pPropertyValues[i].uiValue = 0;
                m_node.m_pPropertyValues[i].nEditIndex = -1;
            }
            m_node.m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
            m_node.m_fAttachRadius = m_node.m_fAttachRadius2 = -1.0f;
            // Ten points make nine steps, so the line of length 9 that most tests draw gets a
            // point at each whole unit.
            SetInt(eSpineRecordSegmentsAccuracy, 10);
            SetValue(eSpineRecordBranchRadius, 0.5f);
        }
        // Runs while node, model and view are all still alive. The node gives up its control
        // points before the model's list of pointers is emptied, and the application lets go of
        // the view before the view is destroyed.
        ~SpineHandDrawnTest() override
        {
            m_node.RemoveControlPoints();
            m_model.m_vecControlPoints.clear();
            m_node.DeleteNodeEditProperties();
            m_sysApp.SetActiveDisplaySystem(nullptr);
        }
        void SetValue(int nRecord, float fValue) { m_node.m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int32_t nValue) { m_node.m_pPropertyValues[nRecord].nValue = nValue; }
        // Creates the record on the first call; later calls keep the same record and replace just
        // its control points. Offsets and styles from an earlier call therefore stay, and a test
        // that needs other offsets has to set or clear them itself.
        SHandDrawnData& Drawn(const std::vector<OxaVec3>& vecControl)
        {
            if (m_node.m_pHandDrawn == nullptr)
                m_node.m_pHandDrawn = new SHandDrawnData();
            m_node.m_pHandDrawn->TransformedControlPoints = vecControl;
            return *m_node.m_pHandDrawn;
        }
        // A reference to the node's own vector, so it shows the newest path after each compute.
        // Tests that must compare old and new have to copy.
        const std::vector<SFrameVertex>& Path() const { return m_node.m_avecSpinePoints[0]; }
        // Counts in the model's list, not in the node's own one, so points that the node has
        // dropped but the model still lists are noticed.
        size_t ModelPointsOwnedByNode() const
        {
            return static_cast<size_t>(std::count_if(m_model.m_vecControlPoints.begin(),
                                                     m_model.m_vecControlPoints.end(),
                                                     [&](const CControlPoint* p) { return p->IsOwnedBy(&m_node); }));
        }

        // The order of these members matters: the application and its scope are built before the
        // model, generator and nodes and, as members die in reverse, outlive them.
        CDrawnSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CDrawnListingView m_view;
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CSpineNode m_template;
        CSpineNode m_node;
};

// n points evenly spaced from a to b.
std::vector<OxaVec3> Line(const OxaVec3& a, const OxaVec3& b, int n)
{
    // Both ends are included, so n must be at least 2: the step divides by n - 1. From z = 0 to z
    // = 9 with n = 4 the points lie at 0, 3, 6 and 9, which as control points of a cubic segment
    // give a straight line.
    std::vector<OxaVec3> vec;
    for (int i = 0; i < n; ++i)
        vec.push_back(a + (b - a) * (static_cast<float>(i) / static_cast<float>(n - 1)));
    return vec;
}
} // namespace

// Pins the unit of both angles and the order of the two turns. The values are fractions of a half
// turn: 0.25 is 45 degrees and 0.1 is 18 degrees.
TEST_F(SpineHandDrawnTest, StartRotationFromStartAngleAndRoll)
{
    SetValue(eSpineRecordSpineStartAngle, 0.25f);
    SetValue(eSpineRecordSpineRoll, 0.1f);
    const OxaMatrix3 R = m_node.GetHandDrawnProfile();
    // Row by row, the turn of 18 degrees about Y times the turn of 45 degrees about X: cos 18 =
    // 0.9511, sin 18 = 0.3090, sin 18 * sin 45 = 0.2185, cos 18 * cos 45 = 0.6725. The other order
    // would put a 0 in the second place of the first row, so swapped factors fail here.
    const float afExpected[9] = {0.9511f, 0.2185f, 0.2185f, 0.0f, 0.7071f, -0.7071f, -0.3090f, 0.6725f, 0.6725f};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(R.m[i], afExpected[i], 1e-4f) << "row " << i / 3 << ", column " << i % 3;
}

// Runs one node through a table of drawn curves. A curve needs 3n + 1 control points for n
// segments; with fewer than four the call leaves the path alone, and with a curve or accuracy it
// can't use it empties the path.
TEST_F(SpineHandDrawnTest, PathFromTheDrawnCurve)
{
    const std::vector<OxaVec3> vecLine = Line(OxaVec3(0, 0, 0), OxaVec3(0, 0, 9), 4);
    // The fifth point begins a segment that is never completed. It lies far off to the side, so
    // using it in any way would change the length of 9 clearly.
    std::vector<OxaVec3> vecFive = vecLine;
    vecFive.push_back(OxaVec3(100.0f, 0.0f, 0.0f));
    // An L of two straight cubic segments meeting at (0, 0, 6).
    std::vector<OxaVec3> vecEll = Line(OxaVec3(0, 0, 0), OxaVec3(0, 0, 6), 4);
    // The second leg starts on the corner that the first one ended on. Skipping that duplicate
    // gives 4 + 4 - 1 = 7 points, the count two joined segments need; doubled, the corner would
    // shift the roles of the points after it.
    for (const OxaVec3& v : Line(OxaVec3(0, 0, 6), OxaVec3(6, 0, 6), 4))
        if (v != vecEll.back())
            vecEll.push_back(v);
    // One row of the table: the control points and offsets for the record, the accuracy, and the
    // path to expect. An expected count of 0 means that the path is emptied, which differs from
    // -1.
    struct SCase
    {
            const char* szName;
            std::vector<OxaVec3> vecControl;
            std::vector<OxaVec3> vecOffsets;
            int nAccuracy;
            int nExpectedPoints; // -1: the previous path stays
            float fExpectedLength;
    };
    // Offsets count only when there is one per control point: the single (5, 0, 0) is ignored,
    // while the four offsets move the last point from z = 9 to z = 12 and the length with it. In
    // the last row the ends lie 6e38 apart, beyond the largest float of about 3.4e38, so no finite
    // length exists.
    const SCase aCases[] = {
        {"one control point", {OxaVec3(0, 0, 0)}, {}, 10, -1, 0.0f},
        {"two control points", {OxaVec3(0, 0, 0), OxaVec3(0, 0, 4)}, {}, 10, -1, 0.0f},
        {"three control points", Line(OxaVec3(0, 0, 0), OxaVec3(0, 0, 4), 3), {}, 10, -1, 0.0f},
        {"four points, one segment", vecLine, {}, 10, 10, 9.0f},
        {"seven points, two segments", vecEll, {}, 13, 13, 12.0f},
        {"five points use four", vecFive, {}, 10, 10, 9.0f},
        {"offsets of another length", vecLine, {OxaVec3(5, 0, 0)}, 10, 10, 9.0f},
        {"offsets of the same length", vecLine, {OxaVec3(), OxaVec3(), OxaVec3(), OxaVec3(0, 0, 3)}, 10, 10, 12.0f},
        {"accuracy 1", vecLine, {}, 1, 1, 0.0f},
        {"accuracy 0", vecLine, {}, 0, 0, 0.0f},
        {"accuracy -3", vecLine, {}, -3, 0, 0.0f},
        {"a curve without length", std::vector<OxaVec3>(4, OxaVec3(0, 0, 0)), {}, 10, 0, 0.0f},
        {"a curve too long to measure", Line(OxaVec3(0, 0, -3e38f), OxaVec3(0, 0, 3e38f), 4), {}, 10, 0, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        // A recognisable old path: three points, a count no row expects, with (7, 7, 7) in the
        // middle. It tells a path left alone from one that was laid again.
        m_node.m_avecSpinePoints[0].assign(3, SFrameVertex());
        m_node.m_avecSpinePoints[0][1].m_vecPosition = OxaVec3(7, 7, 7);
        m_node.m_fTotalLength = 0.0f;
        // Set before each row, so that the rows expecting no points prove that the compute clears
        // it.
        m_node.SetState(CNode::c_uiStateValidPosition, true);
        SetInt(eSpineRecordSegmentsAccuracy, c.nAccuracy);
        // Offsets are assigned for each row, even when empty, because the record lives on from row
        // to row.
        Drawn(c.vecControl).ControlPointOffsets = c.vecOffsets;
        m_node.ComputeHandDrawnSpine();
        // Fewer than four control points: the call has to return before it touches the path, so
        // the old points are looked for and the other checks are skipped.
        if (c.nExpectedPoints < 0)
        {
            ASSERT_EQ(Path().size(), 3u) << "the previous path stays";
            EXPECT_EQ(Path()[1].m_vecPosition, OxaVec3(7, 7, 7));
            continue;
        }
        ASSERT_EQ(Path().size(), static_cast<size_t>(c.nExpectedPoints));
        EXPECT_NEAR(m_node.m_fTotalLength, c.fExpectedLength, 1e-4f);
        EXPECT_EQ(m_node.TestState(CNode::c_uiStateValidPosition), c.nExpectedPoints > 0);
        for (const SFrameVertex& p : Path())
        {
            EXPECT_TRUE(IsFiniteVec(p.m_vecPosition));
            EXPECT_TRUE(IsFiniteVec(p.m_vecAxisA) && IsFiniteVec(p.m_vecAxisB) && IsFiniteVec(p.m_vecAxisC));
        }
        // With no or one point there is no step to measure, and the spacing below would divide by
        // zero or less. An accuracy of 1 still lays one point, exactly at the node's position.
        if (c.nExpectedPoints < 2)
        {
            if (c.nExpectedPoints == 1)
            {
                EXPECT_EQ(Path()[0].m_vecPosition, m_node.m_vecPos);
            }
            continue;
        }
        // The drawn points, spaced evenly by arc length, from the node's position.
        const float fSpacing = c.fExpectedLength / static_cast<float>(c.nExpectedPoints - 1);
        // The path has to follow the samples kept in the work object. Neighbours can be measured
        // by straight distance because the curves are straight and the L's corner falls on a
        // sample, so no step cuts across it. The four offsets give 12 / 9 = 1.333 per step
        // although their control points are spaced unevenly.
        const std::vector<OxaVec3>& vecResampled = m_node.m_pHandDrawnWork->m_vecSamples;
        ASSERT_EQ(vecResampled.size(), Path().size());
        for (size_t i = 0; i < Path().size(); ++i)
        {
            EXPECT_LT((Path()[i].m_vecPosition - vecResampled[i]).Length(), 1e-4f) << i;
            if (i > 0)
            {
                EXPECT_NEAR((Path()[i].m_vecPosition - Path()[i - 1].m_vecPosition).Length(), fSpacing, 1e-4f) << i;
            }
        }
        EXPECT_LT((Path().front().m_vecPosition - m_node.m_vecPos).Length(), 1e-6f);
        // A drawn spine doesn't fork: neither a fork index nor the flag may be set.
        EXPECT_EQ(m_node.m_nBifurcationIndex, -1);
        EXPECT_EQ(m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcated, 0);
    }
    // The corner of the L is a point of the path.
    Drawn(vecEll).ControlPointOffsets.clear();
    // Thirteen points over a length of 12 are one unit apart, so index 6 lies 6 units along, right
    // at the corner. The curve is set again because the last row of the table left another one in
    // the record.
    SetInt(eSpineRecordSegmentsAccuracy, 13);
    m_node.ComputeHandDrawnSpine();
    ASSERT_EQ(Path().size(), 13u);
    EXPECT_LT((Path()[6].m_vecPosition - (m_node.m_vecPos + OxaVec3(0, 0, 6))).Length(), 1e-4f);
}

TEST_F(SpineHandDrawnTest, AConstantRollAddsNoTwist)
{
    SetValue(eSpineRecordSpineRoll, 0.3f); // flat profile: no twist along the drawn curve
    Drawn(Line(OxaVec3(0, 0, 0), OxaVec3(0, 0, 9), 4));
    m_node.ComputeHandDrawnSpine();
    ASSERT_EQ(Path().size(), 10u);
    // Each frame is compared with the first one on the path and not with a fixed axis, because the
    // roll does turn the start frame. What must not happen is a further turn from point to point.
    for (const SFrameVertex& p : Path())
        EXPECT_LT((p.m_vecAxisA - Path().front().m_vecAxisA).Length(), 1e-5f);
}

// Follows the control point objects through build, rebuild with the same count, rebuild with
// another count, and removal. The node's list and the model's list must agree at each stage.
TEST_F(SpineHandDrawnTest, ControlPointChainNamesLinksAndReuse)
{
    Drawn(Line(OxaVec3(0, 0, 0), OxaVec3(0, 0, 9), 4));
    m_node.ComputeHandDrawnSpine();
    m_node.BuildControlPoints();
    ASSERT_NE(m_node.m_pHandDrawnWork, nullptr);
    // A copy on purpose: it keeps the old pointers for the comparison after the second build,
    // where a reference would compare the list with itself.
    const std::vector<CControlPoint*> vecPoints = m_node.m_pHandDrawnWork->m_vecControlPoints;
    ASSERT_EQ(vecPoints.size(), 4u);
    EXPECT_EQ(ModelPointsOwnedByNode(), 4u);
    // The roles repeat every three points: index 0 and 3 are anchors, 1 is the handle after its
    // anchor and 2 the handle before the next.
    const int aRoles[4] = {CControlPoint::eRoleAnchor, CControlPoint::eRoleHandleAfter,
                           CControlPoint::eRoleHandleBefore, CControlPoint::eRoleAnchor};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vecPoints[i]->GetName(), "cp." + std::to_string(i));
        EXPECT_EQ(vecPoints[i]->GetIndex(), i);
        EXPECT_EQ(vecPoints[i]->GetRole(), aRoles[i]);
        EXPECT_EQ(vecPoints[i]->GetOwner(0), &m_node);
        // The objects stand where the scene control points are, not at the record's own
        // coordinates, which start at the origin while the node is at (1, 2, 3).
        EXPECT_LT((vecPoints[i]->GetTranslation() - m_node.m_pHandDrawnWork->m_vecSceneControlPoints[i]).Length(),
                  1e-5f);
    }
    // The chain runs from anchor to anchor and passes over the handles, so point 0 leads to point
    // 3. The last anchor ends the chain, and the handle before it has no link.
    EXPECT_EQ(vecPoints[0]->GetNextMain(), vecPoints[3]);
    EXPECT_EQ(vecPoints[2]->GetNextMain(), nullptr);
    EXPECT_EQ(vecPoints[3]->GetNextMain(), nullptr);

    m_node.BuildControlPoints();
    EXPECT_EQ(m_node.m_pHandDrawnWork->m_vecControlPoints, vecPoints) << "an unchanged count reuses the objects";

    // From four to seven points the objects are made anew. Had the old ones stayed, the model
    // would list 11. The build also brings offsets and styles to one entry per control point.
    m_node.m_pHandDrawn->TransformedControlPoints = Line(OxaVec3(0, 0, 0), OxaVec3(0, 0, 9), 7);
    m_node.BuildControlPoints();
    const std::vector<CControlPoint*>& vecNew = m_node.m_pHandDrawnWork->m_vecControlPoints;
    ASSERT_EQ(vecNew.size(), 7u);
    EXPECT_EQ(ModelPointsOwnedByNode(), 7u) << "none of the old points stays listed";
    EXPECT_EQ(m_model.m_vecControlPoints.size(), 7u);
    EXPECT_EQ(m_node.m_pHandDrawn->ControlPointOffsets.size(), 7u);
    EXPECT_EQ(m_node.m_pHandDrawn->ControlPointStyles.size(), 7u);

    // A drag past the record's points writes nothing.
    m_node.MoveControlPoint(9, OxaVec3(1, 0, 0));
    for (const OxaVec3& v : m_node.m_pHandDrawn->ControlPointOffsets)
        EXPECT_EQ(v, OxaVec3(0, 0, 0));

    // The node drops its points first, then the model's list is emptied. The work object itself
    // outlives the removal, which is why its list can still be read.
    m_node.RemoveControlPoints();
    m_model.m_vecControlPoints.clear();
    EXPECT_TRUE(m_node.m_pHandDrawnWork->m_vecControlPoints.empty());
}

// Walks through the switch in the order on while loading, on again, off during an undo, on and off
// normally. Each step starts from the edits the one before left, so the steps can't be reordered.
TEST_F(SpineHandDrawnTest, SwitchingOnAndOffTouchesTheEditsItShould)
{
    // The edit properties are there once the node is selected. The pointers fetched below are used
    // to the end of the test, so the node stays selected until its last line.
    m_node.SetSelected(true);
    ASSERT_NE(m_node.m_pNodeEditProperties, nullptr);
    OxaProperty* pPerturbance = m_node.GetRecordEditProperty(eSpineRecordSpinePerturbance);
    OxaProperty* pRoll = m_node.GetRecordEditProperty(eSpineRecordSpineRoll);
    OxaProperty* pAllowForces = m_node.m_pNodeEditProperties->m_pAllowForces;
    ASSERT_NE(pPerturbance, nullptr);
    ASSERT_NE(pRoll, nullptr);
    ASSERT_NE(pAllowForces, nullptr);
    // Both edits are moved off the values the switch would give them; otherwise a kept edit and a
    // dropped one would look alike.
    pAllowForces->SetClampedInt(1);
    pRoll->SetAsFloat(0.25);

    // While a document loads the node's own edits are kept; the roll and placement edits still go.
    m_sysApp.m_bLoading = true;
    m_node.SetHandDrawn(true, m_node.m_vecPos, OxaMatrix3(), 1.0f);
    m_sysApp.m_bLoading = false;
    ASSERT_NE(m_node.m_pHandDrawn, nullptr);
    EXPECT_EQ(pPerturbance->GetInt(), 0);
    EXPECT_TRUE(pAllowForces->GetClampedBool());
    EXPECT_EQ(pRoll->GetFloat(), 0.0);
    SHandDrawnData* pRecord = m_node.m_pHandDrawn;
    // The same call outside a load does what the first left out: perturbance goes from 0 to 2 and
    // forces are turned off. The record must still be the same object, or drawn data would be lost
    // by switching on twice.
    m_node.SetHandDrawn(true, m_node.m_vecPos, OxaMatrix3(), 1.0f);
    EXPECT_EQ(m_node.m_pHandDrawn, pRecord) << "a second switch on keeps the record";
    EXPECT_EQ(pPerturbance->GetInt(), 2) << "forced off";
    EXPECT_FALSE(pAllowForces->GetClampedBool());

    // Off during an undo: the perturbance override stays.
    m_sysApp.m_bRestoring = true;
    // Switching off releases both the record and the work object, even during an undo. Just the
    // perturbance is left at 2, so the call doesn't overwrite an edit in the middle of the
    // restore.
    EXPECT_EQ(m_node.ClearHandDrawn(), 1);
    m_sysApp.m_bRestoring = false;
    EXPECT_EQ(m_node.m_pHandDrawn, nullptr);
    EXPECT_EQ(m_node.m_pHandDrawnWork, nullptr);
    EXPECT_EQ(pPerturbance->GetInt(), 2);
    EXPECT_EQ(m_node.m_uiSpineFlags & CSpineNode::c_uSpineGenerated, 0);

    // The same way off without an undo: now the override is taken back from 2 to 0.
    m_node.SetHandDrawn(true, m_node.m_vecPos, OxaMatrix3(), 1.0f);
    m_node.ClearHandDrawn();
    EXPECT_EQ(pPerturbance->GetInt(), 0) << "the generator's perturbance again";
    m_node.SetSelected(false);
}

TEST_F(SpineHandDrawnTest, DrawnPathAndSpinePath)
{
    // The path is laid by hand and no compute runs, so the test shows purely what the getters make
    // of the stored points.
    std::vector<SFrameVertex>& vecPath = m_node.m_avecSpinePoints[0];
    vecPath.assign(4, SFrameVertex());
    vecPath[1].m_vecPosition = OxaVec3(0.05f, 0, 0);
    vecPath[2].m_vecPosition = OxaVec3(0.08f, 0, 0);
    vecPath[3].m_vecPosition = OxaVec3(0.5f, 0, 0);
    // The points 0.05 and 0.08 from the start are left out of the drawn points, while the one at
    // 0.5 is kept. The plain getter further down returns all four.
    std::vector<OxaVec3> vecDrawn;
    m_node.GetAttachedHandDrawnPoints(vecDrawn);
    EXPECT_EQ(vecDrawn, (std::vector<OxaVec3>{OxaVec3(0, 0, 0), OxaVec3(0.5f, 0, 0)}));
    std::vector<OxaVec3> vecAll;
    m_node.GetSpinePoints(vecAll);
    EXPECT_EQ(vecAll.size(), 4u);
    // The curve data: a control position per chosen path point, each with radius 5 and the frame of that point,
    // the path's first point among them.
    vecPath[0].m_vecAxisA = OxaVec3(0, 1, 0);
    std::vector<OxaVec3> vecControl;
    std::vector<OxaVec3> vecPositions;
    std::vector<float> vecRadii;
    std::vector<OxaMatrix3> vecFrames;
    m_node.GetSpineCurveData(0, vecControl, vecPositions, vecRadii, vecFrames);
    // Checked first because the comparison of the radii below would also hold for two empty lists.
    ASSERT_FALSE(vecRadii.empty());
    EXPECT_EQ(vecRadii, std::vector<float>(vecRadii.size(), 5.0f));
    ASSERT_EQ(vecFrames.size(), vecRadii.size());
    // Column 0 of a frame is the path point's first axis, which was set to (0, 1, 0) on the first
    // point alone.
    EXPECT_EQ(vecFrames.front().GetColumn(0), OxaVec3(0, 1, 0)) << "the first path point's frame";
    // The output vector still holds four points from the earlier call, so this shows that an empty
    // path clears it.
    vecPath.clear();
    m_node.GetSpinePoints(vecAll);
    EXPECT_TRUE(vecAll.empty());
}

namespace
{
// The spine trunk of the sample tree, straight and without noise, computed.
CSpineNode* ComputedSpineTrunk(CSampleTreeKit& tree)
{
    // Everything that would vary or bend the spine is set to 0. An accuracy of 11 over a length of
    // 12 gives points 1.2 apart.
    for (const auto& [szName, fValue] :
         {std::pair<const char*, float>{"Segments:Accuracy", 11.0f}, {"Spine:Length", 12.0f},
          {"Spine:Disturbance", 0.0f}, {"Spine:Jink amount", 0.0f}, {"Spine:Roll", 0.0f},
          {"Spine:Perturbance", 0.0f}, {"Spine:Break chance", 0.0f}, {"Branch:Welding:Enabled", 0.0f},
          {"Bifurcation:Chance", 0.0f}})
        tree.SetTrunk(szName, fValue);
    // Settings that were not accepted show up as errors. Returning null makes the caller's
    // assertion stop the test before it measures a tree with other values.
    if (!tree.GetErrors().empty())
        return nullptr;
    tree.ComputeSynchronously();
    if (tree.Trunk()->m_vecNodes.size() != 1)
        return nullptr;
    // Null as well when the node is of another type. The tree keeps ownership, so the pointer is
    // good only as long as the tree lives.
    return dynamic_cast<CSpineNode*>(tree.Trunk()->m_vecNodes.front());
}

// Per sample point of the main part of the first record: its position, the mean of its ring's vertices and its
// ring radius.
struct SRingCentre
{
        OxaVec3 vecPoint;
        OxaVec3 vecMean;
        float fRadius;
};
std::vector<SRingCentre> RingCentres(const CSpineNode& node)
{
    std::vector<SRingCentre> vecCentres;
    // The empty check comes before front(), which must not be called on an empty vector. Without a
    // part or a skin the result is empty, so callers have to assert that it isn't before they loop
    // over it.
    const SSpinePart* pPart = node.m_vecLods.empty() ? nullptr : node.m_vecLods.front().m_apParts[0].get();
    if (pPart == nullptr || pPart->m_pBranchSkin == nullptr)
        return vecCentres;
    for (const SFrameVertex& p : pPart->m_vecPoints)
    {
        OxaVec3 c(0, 0, 0);
        for (int j = 0; j < p.m_nVertexCount; ++j)
            c += pPart->m_pBranchSkin->m_pVertices[p.m_nFirstVertex + j].in_vPosition.GetXYZ();
        // Points without a ring are passed over; their mean would be a division by zero.
        if (p.m_nVertexCount > 0)
            vecCentres.push_back({p.m_vecPosition, c / static_cast<float>(p.m_nVertexCount), p.m_fRadius});
    }
    return vecCentres;
}
} // namespace

// Turns a computed spine into a drawn one and back. Drawing must keep its shape closely, and
// generating again must bring back the very spine it began with.
TEST(SpineHandDrawnModel, ToggledBothWaysOnAComputedTrunk)
{
    CDrawnSysApp sysApp;
    CSysAppScope scope{sysApp};
    CDrawnListingView view;
    sysApp.SetActiveDisplaySystem(&view);
    {
        // The inner block ends the tree's life while the view is still set and alive; the view is
        // taken from the application afterwards.
        CSampleTreeKit tree(SSampleTreeRecipe::Spine());
        CSpineNode* pSpine = ComputedSpineTrunk(tree);
        ASSERT_NE(pSpine, nullptr);
        // Copied out before the first switch, because each compute lays the node's path anew.
        std::vector<OxaVec3> vecBefore;
        pSpine->GetSpinePoints(vecBefore);
        ASSERT_EQ(vecBefore.size(), 11u);

        // The record is filled from the path that is already computed. The new curve only
        // approximates it, so each point may be off by 1 percent of the length, 0.12 units, while
        // the way back allows just 0.0001.
        tree.Model().ToggleHandDrawnNode(pSpine);
        ASSERT_NE(pSpine->m_pHandDrawn, nullptr);
        tree.ComputeSynchronously();
        std::vector<OxaVec3> vecDrawn;
        pSpine->GetSpinePoints(vecDrawn);
        ASSERT_EQ(vecDrawn.size(), 11u);
        for (size_t i = 0; i < vecDrawn.size(); ++i)
            EXPECT_LT((vecDrawn[i] - vecBefore[i]).Length(), 0.01f * 12.0f) << "the drawn spine stays, point " << i;
        EXPECT_TRUE(pSpine->TestState(CNode::c_uiStateValidPosition));

        tree.Model().ToggleHandDrawnNode(pSpine);
        EXPECT_EQ(pSpine->m_pHandDrawn, nullptr);
        tree.ComputeSynchronously();
        std::vector<OxaVec3> vecAfter;
        pSpine->GetSpinePoints(vecAfter);
        ASSERT_EQ(vecAfter.size(), 11u);
        for (size_t i = 0; i < vecAfter.size(); ++i)
            EXPECT_LT((vecAfter[i] - vecBefore[i]).Length(), 1e-4f) << "generated again, point " << i;
        EXPECT_NE(pSpine->m_uiSpineFlags & CSpineNode::c_uSpineGenerated, 0);
        // Empties the model's list while the tree and the node behind its points still exist.
        tree.Model().m_vecControlPoints.clear();
    }
    sysApp.SetActiveDisplaySystem(nullptr);
}

// Lays a line and a quarter circle on a real trunk and checks path, rings and measured roll
// against values worked out here. Both thread counts do the same work on a new tree, and the
// collected coordinates are compared at the end.
TEST(SpineHandDrawnModel, ShapeOfADrawnTrunkOnOneAndFourThreads)
{
    CDrawnSysApp sysApp;
    CSysAppScope scope{sysApp};
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<float>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        SCOPED_TRACE(testing::Message() << nThreads << " threads");
        omp_set_num_threads(nThreads);
        CSampleTreeKit tree(SSampleTreeRecipe::Spine()); // pins the generators' clock
        CSpineNode* pSpine = ComputedSpineTrunk(tree);
        ASSERT_NE(pSpine, nullptr);
        tree.Model().ToggleHandDrawnNode(pSpine);
        ASSERT_NE(pSpine->m_pHandDrawn, nullptr);
        SHandDrawnData& sRecord = *pSpine->m_pHandDrawn;
        // Offsets would be added to the control points written below, so they are cleared to let
        // those points alone define the curve.
        sRecord.ControlPointOffsets.clear();
        std::vector<float> vecWords;

        // A straight line of length 10 along the start frame's Z.
        sRecord.TransformedControlPoints = Line(OxaVec3(0, 0, 0), OxaVec3(0, 0, 10), 4);
        // The orientation asked for: against the reference (0, 1, 0).
        sRecord.m_bMeasureRoll = true;
        sRecord.m_vecRollReference = OxaVec3(0, 1, 0);
        // The record was written directly, so the node has to be told that its geometry is out of
        // date before the tree is computed.
        pSpine->InvalidateGeometry();
        tree.ComputeSynchronously();
        // The curve is scaled by the ratio of the node's present size to the size it was drawn at.
        // A stored size of 0 counts as 1, which avoids a division by zero. Drawn at 2 and now at
        // 3, for example, k is 1.5 and the line of 10 becomes 15 long.
        const float fDrawingScale = sRecord.m_fStartSizeScalar != 0.0f ? sRecord.m_fStartSizeScalar : 1.0f;
        const float k = pSpine->GetEffectiveSizeScalar() / fDrawingScale;
        // The node's frame times the start rotation takes drawn coordinates to the scene. Its
        // third column is the direction of the drawn line, its first the side the quarter circle
        // bends to.
        const OxaMatrix3 M = MultiplyMatrix3x3(pSpine->m_matFrame, pSpine->GetHandDrawnProfile());
        const OxaVec3 vecAxis = M.GetColumn(2).Normalized();
        const std::vector<SFrameVertex>& vecPath = pSpine->m_avecSpinePoints[0];
        ASSERT_EQ(vecPath.size(), 11u);
        EXPECT_NEAR(pSpine->m_fLength, 10.0f * k, 1e-4f);
        for (size_t i = 0; i < vecPath.size(); ++i)
        {
            // Eleven points over a length of 10 * k lie k apart, so point i is i steps of k from
            // the node.
            const OxaVec3 vecExpected = pSpine->m_vecPos + vecAxis * (k * static_cast<float>(i));
            EXPECT_LT((vecPath[i].m_vecPosition - vecExpected).Length(), 1e-4f) << i;
            vecWords.insert(vecWords.end(),
                            {vecPath[i].m_vecPosition.x, vecPath[i].m_vecPosition.y, vecPath[i].m_vecPosition.z});
        }
        const std::vector<SRingCentre> vecCentres = RingCentres(*pSpine);
        ASSERT_FALSE(vecCentres.empty());
        for (const SRingCentre& c : vecCentres)
        {
            // The sample points on the line, between its ends; the rings around them.
            const OxaVec3 d = c.vecPoint - pSpine->m_vecPos;
            // Splits the offset into the part along the line and the rest across it. The rest must
            // vanish, and the part along must stay between the two ends.
            const float fAlong = Dot(d, vecAxis);
            EXPECT_LT((d - vecAxis * fAlong).Length(), 1e-3f);
            EXPECT_GE(fAlong, -1e-3f);
            EXPECT_LE(fAlong, 10.0f * k + 1e-3f);
            EXPECT_LT((c.vecMean - c.vecPoint).Length(), 0.15f * c.fRadius + 1e-3f);
        }
        // The measured angle between the start frame's X and the reference, signed about Z; the flag is cleared
        // by the geometry phase.
        const OxaMatrix3& F0 = pSpine->m_pHandDrawnWork->m_matFirstFrame;
        const OxaVec3 x = F0.GetColumn(0).Normalized();
        // The arc cosine gives 0 to 180 degrees without a sign. The clamp matters because rounding
        // can push the product slightly past 1, where the result would be NaN.
        float fExpected = std::acos(std::clamp(Dot(x, OxaVec3(0, 1, 0)), -1.0f, 1.0f)) * 57.29578f;
        // The cross product tells the side. With Z up, an X axis of (1, 0, 0) is +90 degrees from
        // (0, 1, 0), and one of (-1, 0, 0) is -90.
        if (Dot(Cross(x, OxaVec3(0, 1, 0)), F0.GetColumn(2)) < 0.0f)
            fExpected = -fExpected;
        EXPECT_NEAR(sRecord.m_fRollAngle, fExpected, 1e-3f);
        EXPECT_FALSE(sRecord.m_bMeasureRoll);

        // A quarter circle of radius R in the start frame's XZ plane: every point within 0.01 R of it.
        const float R = 6.0f;
        // The handle length that lets one cubic segment approximate a quarter circle, 4/3 *
        // (sqrt(2) - 1) times the radius; for R = 6 it is about 3.314.
        const float c = 0.5522847f * R;
        sRecord.TransformedControlPoints = {OxaVec3(0, 0, 0), OxaVec3(0, 0, c), OxaVec3(R - c, 0, R),
                                            OxaVec3(R, 0, R)};
        pSpine->InvalidateGeometry();
        tree.ComputeSynchronously();
        // vecPath refers to the node's own vector, so it now holds the new curve without being
        // fetched again.
        ASSERT_EQ(vecPath.size(), 11u);
        // The circle starts at the node heading along Z and bends towards X, so its centre lies
        // one scaled radius along X.
        const OxaVec3 vecCentre = pSpine->m_vecPos + M.GetColumn(0).Normalized() * (R * k);
        for (size_t i = 0; i < vecPath.size(); ++i)
        {
            EXPECT_NEAR((vecPath[i].m_vecPosition - vecCentre).Length(), R * k, 0.01f * R * k) << i;
            vecWords.insert(vecWords.end(),
                            {vecPath[i].m_vecPosition.x, vecPath[i].m_vecPosition.y, vecPath[i].m_vecPosition.z});
        }
        vecRuns.push_back(std::move(vecWords));
        tree.Model().m_vecControlPoints.clear();
    }
    // The thread count is global to the process, so it is put back for the tests that follow.
    omp_set_num_threads(nPrevious);
    ASSERT_EQ(vecRuns.size(), 2u);
    EXPECT_EQ(vecRuns[0], vecRuns[1]) << "bit for bit on 1 and 4 threads";
}

// Asks for 100001 points, one more than allowed. The path is then laid with the limit and a single
// message names both numbers.
TEST_F(SpineHandDrawnTest, AnAccuracyAboveTheLimitWarnsOnceAndUsesTheLimit)
{
    m_node.SetState(CNode::c_uiStateValidPosition, true);
    Drawn(Line(OxaVec3(0, 0, 0), OxaVec3(0, 0, 9), 4));
    SetInt(eSpineRecordSegmentsAccuracy, CSpineNode::c_nMaxSpinePoints + 1);
    m_node.ComputeHandDrawnSpine();
    ASSERT_EQ(Path().size(), static_cast<size_t>(CSpineNode::c_nMaxSpinePoints));
    EXPECT_NEAR(m_node.m_fTotalLength, 9.0f, 1e-3f);
    const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
    ASSERT_EQ(vecPrints.size(), 1u);
    EXPECT_NE(vecPrints[0].find("\"Segments:Accuracy\" 100001 is more than 100000; 100000 points are used."),
              std::string::npos)
        << vecPrints[0];

    // At the limit itself nothing is said.
    SetInt(eSpineRecordSegmentsAccuracy, CSpineNode::c_nMaxSpinePoints);
    // The recorded messages aren't reset between the computes, so a count that is still 1 means
    // this one added none.
    m_node.ComputeHandDrawnSpine();
    EXPECT_EQ(Path().size(), static_cast<size_t>(CSpineNode::c_nMaxSpinePoints));
    EXPECT_EQ(m_sysApp.GetPrints().size(), 1u);
}

TEST_F(SpineHandDrawnTest, AStartFrameUpdateDropsThePlacementEditsAndTheWork)
{
    m_node.SetState(CNode::c_uiStateValidPosition, true);
    Drawn(Line(OxaVec3(0, 0, 0), OxaVec3(0, 0, 9), 4));
    m_node.ComputeHandDrawnSpine();
    ASSERT_NE(m_node.m_pHandDrawnWork, nullptr);
    ASSERT_FALSE(m_node.m_pHandDrawnWork->m_vecSamples.empty());
    // Any index other than -1 will do: -1 is what a dropped edit leaves, so the two must differ
    // from it beforehand.
    m_node.m_anEditIndex[CNode::ePlacementEditPosition] = 3;
    m_node.m_anEditIndex[CNode::ePlacementEditRotation] = 4;
    m_node.UpdateHandDrawnStartFrame();
    EXPECT_EQ(m_node.m_anEditIndex[CNode::ePlacementEditPosition], -1);
    EXPECT_EQ(m_node.m_anEditIndex[CNode::ePlacementEditRotation], -1);
    // The work object stays; only the samples and scene control points in it are emptied.
    EXPECT_TRUE(m_node.m_pHandDrawnWork->m_vecSamples.empty());
    EXPECT_TRUE(m_node.m_pHandDrawnWork->m_vecSceneControlPoints.empty());
}

TEST(SpineHandDrawnTransport, AlignedFramesKeepToTheFrameBefore)
{
    // A path that winds in three dimensions, where the smallest turn of each step leaves the frame's first
    // axis off the plane of its new Z and the axis before: once the first segment has aligned, every later
    // frame's first axis is the one before laid fully into the plane across its own Z.
    std::vector<OxaVec3> vecPoints;
    // A helix of radius 2 that turns 0.6 radians and climbs 0.8 per step, so it never lies in one
    // plane.
    for (int k = 0; k < 8; ++k)
        vecPoints.emplace_back(2.0f * std::cos(0.6f * k), 2.0f * std::sin(0.6f * k), 0.8f * k);
    std::vector<OxaMatrix3> vecFrames;
    std::vector<OxaMatrix3> vecTurns;
    CSpineNode::TransportHandDrawnFrames(vecPoints, OxaMatrix3(), 0.3f, {}, vecFrames, vecTurns);
    ASSERT_EQ(vecFrames.size(), vecPoints.size());
    // Frame k looks along the segment from point k to k + 1 and is compared with frame k - 1. The
    // first point has no frame before it and the last no segment after it, so both are left out.
    for (size_t k = 1; k + 1 < vecPoints.size(); ++k)
    {
        const OxaVec3 z = vecFrames[k].GetColumn(2).Normalized();
        EXPECT_NEAR(Dot(z, (vecPoints[k + 1] - vecPoints[k]).Normalized()), 1.0f, 1e-5f) << k;
        const OxaVec3 vecBefore = vecFrames[k - 1].GetColumn(0);
        // Takes away the part of the earlier axis that runs along the new Z and scales the rest to
        // length 1. With the axis (1, 0, 0) and Z = (0.6, 0, 0.8) that leaves (0.64, 0, -0.48), or
        // (0.8, 0, -0.6) after scaling.
        const OxaVec3 vecExpected = (vecBefore - z * Dot(vecBefore, z)).Normalized();
        EXPECT_LT((vecFrames[k].GetColumn(0).Normalized() - vecExpected).Length(), 1e-4f) << k;
    }
}
