// A spine generator's settings (segment and bone count display, the node-type change, seeds, wind group,
// length fit, buttons) and the handles a spine node gives the node manipulator.
#include "RecordingSysApp.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/PresetCurves.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
class CSettingsSysApp : public CRecordingSysApp
{
    public:
        int GetEditMode() override { return 1; }
        bool IsLoadingDocument() override { return m_bLoading; }
        bool IsRestoringSnapshot() override { return m_bRestoring; }
        // Messages pile up in call order over a whole test. A test that counts them clears the
        // vector right before the call it looks at, so that a size of 1 belongs to that call.
        void PrintToConsole(const std::string& strText) override { m_vecPrinted.push_back(strText); }
        bool m_bLoading = false;
        bool m_bRestoring = false;
        std::vector<std::string> m_vecPrinted;
};

// A spine node whose frame evaluation can be made to fail.
class CFrameSpineNode : public CSpineNode
{
    public:
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override
        {
            // The failure returns before the base class runs, so the output references keep what
            // the caller put in them. This is how a test reaches the caller's fallback for a spine
            // without a usable frame.
            if (m_bFail)
                return false;
            return CSpineNode::EvaluateFrame(nAnchorIndex, vecPos, matFrame, matAttachFrame, fDistance, fStartPercent,
                                             fAngle, fAttachRadius, pWeldPoint, uiSiblingIndex, pGenerator, nMode);
        }
        bool m_bFail = false;
};

// Holds one generator with its template and one loose node. The tests share no state, since gtest
// constructs a new fixture for each of them.
class SpineSettingsTest : public ::testing::Test
{
    protected:
        SpineSettingsTest()
        {
            // The template is prepared before the generator is constructed from it, and both nodes
            // are linked to the generator afterwards. The property list below is read from that
            // finished generator.
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
            // Slot i holds the property of record i, which lets the tests index the list directly
            // with the eSpineRecord constants. Skipping a missing property here would shift all
            // later slots.
            for (int i = 0; i < eSpineRecordCount; ++i)
                m_vecList.push_back(m_pGenerator->GetPropertyByIndex(static_cast<uint32_t>(i)));
        }
        ~SpineSettingsTest() override
        {
            // The node list holds plain addresses of fixture members, and some tests end with it
            // filled. Both nodes are destroyed before the generator, so the list is emptied while
            // those addresses are still valid.
            m_pGenerator->m_vecNodes.clear();
            // The edit rows are released here while the generator is still alive, because the
            // members are destroyed after this body has run.
            m_node.DeleteNodeEditProperties();
        }
        // Gives null both for an empty slot and for a property without a curve, so callers assert
        // on the result before using it. The index itself is not checked and must be below
        // eSpineRecordCount.
        CSplineProperty* Curve(int nRecord) const
        {
            OxaProperty* p = m_vecList[static_cast<size_t>(nRecord)];
            return p != nullptr && p->IsSplineProperty() ? static_cast<CSplineProperty*>(p) : nullptr;
        }
        // The three sample points of a straight main part along +z.
        void LayMainPart()
        {
            // Starting from an empty list makes this the single level of detail, with a part in
            // slot 0. Calling the helper again replaces the earlier spine.
            m_node.m_vecLods.clear();
            m_node.m_vecLods.emplace_back();
            auto& pPart = m_node.m_vecLods.front().m_apParts[0];
            pPart = std::make_unique<SSpinePart>();
            // The points lie at z = 0, 5 and 10 with distances 0, 5 and 10 and fractions 0, 0.5
            // and 1. Position, distance and fraction must agree, as the handle test expects the
            // fraction 0.2 to land at z = 2.
            for (int i = 0; i < 3; ++i)
            {
                SFrameVertex sPoint;
                sPoint.m_vecPosition = OxaVec3(0.0f, 0.0f, 5.0f * static_cast<float>(i));
                sPoint.m_fDistance = 5.0f * static_cast<float>(i);
                sPoint.m_fT = 0.5f * static_cast<float>(i);
                pPart->m_vecPoints.push_back(sPoint);
            }
            // Equals the distance of the last point, so a fraction times this length is a distance
            // along the part.
            pPart->m_fLength = 10.0f;
        }

        // Members are built in this order and destroyed in reverse. The application object
        // therefore outlives the scope that refers to it, the model outlives the generator built
        // on it, and the nodes are gone before the generator they point to.
        CSettingsSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CSpineNode m_template;
        CFrameSpineNode m_node;
        std::vector<OxaProperty*> m_vecList;
};
} // namespace

TEST_F(SpineSettingsTest, SegmentStyleSetsTheCountDisplay)
{
    struct SCase
    {
            int nStyle;
            bool bLengthWhole;
            bool bRadialWhole;
    };
    // The four styles cover each combination of the two flags: 0 has neither, 1 the radial one, 2
    // the length one and 3 both. The cap and frond shape counts have no flag of their own and
    // follow the radial one.
    for (const SCase& c : {SCase{0, false, false}, SCase{1, false, true}, SCase{2, true, false}, SCase{3, true, true}})
    {
        SCOPED_TRACE(testing::Message() << "style " << c.nStyle);
        m_vecList[eSpineRecordSegmentsStyle]->SetClampedInt(c.nStyle);
        // The style has to be in the list before this call, because the display of the count
        // curves is derived from the list passed in.
        m_template.ConfigureGeneratorProperties(m_vecList);
        for (const auto& [nRecord, bWhole] : {std::pair<int, bool>{eSpineRecordSegmentsLength, c.bLengthWhole},
                                              {eSpineRecordSegmentsRadial, c.bRadialWhole},
                                              {eSpineRecordSegmentsCap, c.bRadialWhole},
                                              {eSpineRecordSegmentsFrondShape, c.bRadialWhole}})
        {
            CSplineProperty* pCurve = Curve(nRecord);
            ASSERT_NE(pCurve, nullptr) << nRecord;
            EXPECT_EQ(pCurve->HasOption(CSplineProperty::eOptionWholeNumber), bWhole) << nRecord;
            // The lower limit changes together with the display: a whole count starts at 1, a real
            // one at 0. The upper limit stays open in both.
            EXPECT_EQ(pCurve->m_fValueMin, bWhole ? 1.0f : 0.0f) << nRecord;
            EXPECT_EQ(pCurve->m_fValueMax, FLT_MAX) << nRecord;
        }
    }
    // The bone style runs the other way round from the segment styles: here 0 means whole numbers
    // and 1 means reals.
    for (const int nBoneStyle : {0, 1})
    {
        m_vecList[eSpineRecordPhysicsBoneStyle]->SetClampedInt(nBoneStyle);
        m_template.ConfigureGeneratorProperties(m_vecList);
        EXPECT_EQ(Curve(eSpineRecordPhysicsBones)->HasOption(CSplineProperty::eOptionWholeNumber), nBoneStyle == 0);
    }
}

TEST_F(SpineSettingsTest, TheNodeTypeChangeSwapsIntegerAndReal)
{
    // Selecting the node is what gives it edit rows, as the next check confirms. The rows looked
    // up below come from that set.
    m_node.SetSelected(true);
    ASSERT_NE(m_node.m_pNodeEditProperties, nullptr);
    OxaProperty* pCap = m_node.GetRecordEditProperty(eSpineRecordSegmentsCap);
    ASSERT_NE(pCap, nullptr);
    ASSERT_EQ(pCap->GetType(), OxaProperty::eTypeReal) << "rows start Real under the generator's style";
    // The fraction is chosen so that truncating and rounding give different results once the row
    // becomes an integer: 7 against 8.
    pCap->SetAsFloat(7.6);
    // The node's count rows follow the style: whole numbers under "Absolute", real numbers again under style 0.
    const auto whole = [this](int nRecord) {
        OxaProperty* pRow = m_node.GetRecordEditProperty(nRecord);
        return pRow != nullptr && pRow->IsSplineProperty() &&
               static_cast<CSplineProperty*>(pRow)->HasOption(CSplineProperty::eOptionWholeNumber);
    };
    // Written straight into the node's record value, past the generator's property, so the rows
    // have to follow the node's own style and not the generator's. Nothing changes until the sync
    // call below.
    m_node.m_pPropertyValues[eSpineRecordSegmentsStyle].nValue = 3; // "Absolute"
    m_node.SyncHandDrawnProperties();
    EXPECT_TRUE(whole(eSpineRecordSegmentsLength));
    EXPECT_TRUE(whole(eSpineRecordSegmentsRadial));
    EXPECT_EQ(pCap->GetType(), OxaProperty::eTypeInteger);
    // 7.6 becomes 7, so the change of type cuts the fraction off and does not round.
    EXPECT_EQ(pCap->GetInt(), 7);
    // The pane of the selected node is rebuilt at its next refresh, not at once.
    ASSERT_FALSE(m_sysApp.GetPropertyBarRefreshes().empty());
    EXPECT_EQ(m_sysApp.GetPropertyBarRefreshes().back(), std::make_pair(true, false));
    // An edit index of 0 or more points at an existing edit and -1 means none. Changing the row's
    // type must not drop the value the user entered.
    EXPECT_GE(m_node.m_pPropertyValues[eSpineRecordSegmentsCap].nEditIndex, 0) << "the edit stays";
    EXPECT_EQ(m_node.GetRecordEditProperty(eSpineRecordSegmentsFrondShape)->GetType(), OxaProperty::eTypeInteger);

    m_node.m_pPropertyValues[eSpineRecordSegmentsStyle].nValue = 0;
    m_node.SyncHandDrawnProperties();
    EXPECT_FALSE(whole(eSpineRecordSegmentsLength));
    EXPECT_FALSE(whole(eSpineRecordSegmentsRadial));
    EXPECT_EQ(pCap->GetType(), OxaProperty::eTypeReal);
    // The way back does not restore 7.6. The fraction was lost when the row became an integer, so
    // the real row starts from 7.
    EXPECT_EQ(pCap->GetFloat(), 7.0);
    m_node.SetSelected(false);
}

TEST_F(SpineSettingsTest, SeedsWindGroupAndLength)
{
    // With branches on and fronds off, seeds 0, 1 and 3 show and seed 2 does not.
    m_vecList[eSpineRecordGeometryTypesBranch]->SetClampedInt(1);
    m_vecList[eSpineRecordGeometryTypesFrond]->SetClampedInt(0);
    EXPECT_TRUE(m_template.IsSeedVisible(0, m_vecList, nullptr));
    EXPECT_TRUE(m_template.IsSeedVisible(1, m_vecList, nullptr));
    EXPECT_FALSE(m_template.IsSeedVisible(2, m_vecList, nullptr));
    EXPECT_TRUE(m_template.IsSeedVisible(3, m_vecList, nullptr));
    m_sysApp.m_vecPrinted.clear();
    // A seed number past the known range still answers true, but it also leaves one message that
    // names the number.
    EXPECT_TRUE(m_template.IsSeedVisible(4, m_vecList, nullptr));
    ASSERT_EQ(m_sysApp.m_vecPrinted.size(), 1u);
    EXPECT_NE(m_sysApp.m_vecPrinted[0].find("invalid seed (4)"), std::string::npos) << m_sysApp.m_vecPrinted[0];

    // Group 3 only zeroes the weight.
    CSplineProperty* pWeight = Curve(eSpineRecordWindWeight);
    ASSERT_NE(pWeight, nullptr);
    pWeight->m_fValue = 0.7f;
    // The group starts at 1, a value that is neither 0 nor the 3 passed in. If the call wrote the
    // group as well as the weight, the check after it would see the difference.
    m_vecList[eSpineRecordWindGroup]->SetClampedInt(1);
    m_template.SetupWindDefaults(m_vecList, 3, true);
    EXPECT_EQ(pWeight->m_fValue, 0.0f);
    EXPECT_EQ(m_vecList[eSpineRecordWindGroup]->GetClampedInt(), 1);
    // Group 0 keeps a rising weight profile; group 1 makes it flat at one.
    pWeight->GetProfileSpline()->SetPreset(4);
    m_template.SetupWindDefaults(m_vecList, 0, false);
    EXPECT_EQ(m_vecList[eSpineRecordWindGroup]->GetClampedInt(), 0);
    EXPECT_LT(pWeight->EvaluateProfile(0.0f), 0.5f);
    // The same curve is reused. It was shown to start below 0.5 just before, so reading 1 at its
    // start proves that this call flattened it.
    m_template.SetupWindDefaults(m_vecList, 1, false);
    EXPECT_NEAR(pWeight->EvaluateProfile(0.0f), 1.0f, 1e-5f);

    // A one-node generator always takes the node's length.
    CSplineProperty* pLength = Curve(eSpineRecordSpineLength);
    ASSERT_NE(pLength, nullptr);
    pLength->m_fValue = 50.0f;
    m_node.m_fLength = 8.0f;
    m_pGenerator->m_vecNodes = {&m_node};
    // With a single node the generator takes 8 although its own 50 is larger, and the variance
    // goes to 0 so that the generator gives exactly the node's length.
    m_node.MatchGeneratorLength(m_pGenerator.get(), m_vecList);
    EXPECT_EQ(pLength->m_fValue, 8.0f);
    EXPECT_EQ(pLength->m_fVariance, 0.0f);
    // The template stands in as a second node, because the rule depends on how many nodes the
    // generator has. With two of them, 50 is not reduced to 8.
    m_pGenerator->m_vecNodes = {&m_node, &m_template};
    pLength->m_fValue = 50.0f;
    m_node.MatchGeneratorLength(m_pGenerator.get(), m_vecList);
    EXPECT_EQ(pLength->m_fValue, 50.0f) << "longer already, several nodes: kept";
    m_pGenerator->m_vecNodes.clear();

    // A short property list answers as a list without the rows.
    const std::vector<OxaProperty*> vecNone;
    // The list is indexed by record, so an empty one has no slot for any of the rows asked for.
    // Both queries answer false, and the two calls after them have to return without touching a
    // row.
    EXPECT_FALSE(m_template.IsSeedVisible(1, vecNone, nullptr));
    EXPECT_FALSE(m_template.GetWindEnabled(vecNone));
    m_template.ConfigureGeneratorProperties(vecNone);
    m_template.SetupWindDefaults(vecNone, 1, true);

    // Every generator row shows, drawn or generated.
    for (const bool bHandDrawn : {false, true})
        for (const int nRecord : {eSpineRecordSpineLength, eSpineRecordWindWeight, eSpineRecordSegmentsCap})
            EXPECT_TRUE(m_template.IsGeneratorPropertyVisible(m_vecList[nRecord], m_vecList, bHandDrawn, false))
                << nRecord;

    // Compared with literal numbers instead of enum names, so a shift of either index shows up
    // here.
    EXPECT_EQ(m_template.GetWindPropertyIndex(), 125);
    EXPECT_EQ(m_template.GetSpecialPropertyIndex(), 179);
}

TEST_F(SpineSettingsTest, TheGeneratorsButtons)
{
    OxaProperty* pToggle = m_vecList[eSpineRecordHandDrawnToggleHandDrawn];
    OxaProperty* pWind = m_vecList[eSpineRecordWindEditGlobalWind];
    EXPECT_TRUE(m_template.IsActionTarget(pToggle, m_vecList));
    EXPECT_TRUE(m_template.IsActionTarget(pWind, m_vecList));
    EXPECT_FALSE(m_template.IsActionTarget(m_vecList[eSpineRecordSpineLength], m_vecList));
    m_pGenerator->m_vecNodes = {&m_node};

    // While a snapshot is being restored the button must do nothing: no undo step and no
    // conversion. The flag is lowered again before the same action is repeated, so it is the one
    // thing that differs between a refused and an accepted press, apart from the perturbance.
    m_sysApp.m_bRestoring = true;
    m_template.PerformAction(pToggle, m_vecList);
    m_sysApp.m_bRestoring = false;
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty()) << "nothing during an undo";
    EXPECT_FALSE(m_pGenerator->m_bHandDrawn);

    // Switched on first, so that finding it off at the end shows the toggle's effect and not a
    // default.
    m_vecList[eSpineRecordSpinePerturbance]->SetClampedInt(1);
    m_template.PerformAction(pToggle, m_vecList);
    ASSERT_FALSE(m_sysApp.GetUndoSteps().empty());
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "Toggle hand drawn");
    EXPECT_TRUE(m_pGenerator->m_bHandDrawn) << "the whole generator is converted";
    EXPECT_FALSE(m_vecList[eSpineRecordSpinePerturbance]->GetClampedBool()) << "perturbance off for drawn spines";
}

TEST_F(SpineSettingsTest, HandlesOfANodeWithForces)
{
    // Two foreign handles already in the list make the node's first index differ from 0. This
    // separates positions in the shared list from positions among the node's own handles.
    std::vector<SManipulatorHandle> vecHandles(2); // another node's
    m_node.CreateManipulators(vecHandles);
    EXPECT_EQ(m_node.m_nFirstManipulator, -1) << "no sample points, no handles";
    EXPECT_EQ(vecHandles.size(), 2u);
    EXPECT_EQ(m_node.GetManipulatorMode(), 2);

    LayMainPart();
    std::vector<std::unique_ptr<CForceObject>> vecForces;
    for (const char* szName : {"Force A", "Force B", "Force C"})
    {
        vecForces.push_back(std::make_unique<CForceObject>(&m_model));
        vecForces.back()->SetName(szName);
        SNodeForce sEntry;
        sEntry.pForce = vecForces.back().get();
        // The new force is already in the vector, so the sizes seen here are 1, 2 and 3 and the
        // size 2 marks "Force B" as not allowed.
        sEntry.bAllowed = vecForces.size() != 2;
        m_node.m_aForces.push_back(sEntry);
    }
    m_node.CreateManipulators(vecHandles);
    ASSERT_EQ(m_node.m_nFirstManipulator, 2);
    // The 2 foreign handles are followed by 6 fixed ones and 3 for the forces, which makes 11. The
    // fixed ones take indices 2 to 7 and the forces 8 to 10.
    ASSERT_EQ(vecHandles.size(), 11u);
    std::vector<std::string> vecLabels;
    for (size_t i = 2; i < vecHandles.size(); ++i)
        vecLabels.push_back(vecHandles[i].m_strLabel);
    EXPECT_EQ(vecLabels, (std::vector<std::string>{"Start angle", "Start angle", "Roll", "Length (absolute)",
                                                   "Position", "Rotation", "Force A", "Force B", "Force C"}));
    EXPECT_EQ(vecHandles[5].m_nPropertyIndex, eSpineRecordSpineLength);
    EXPECT_EQ(vecHandles[2].m_nSegments, 39);
    EXPECT_EQ(vecHandles[4].m_nSegments, 79);
    EXPECT_EQ(vecHandles[6].m_nShape, 5);
    EXPECT_EQ(vecHandles[6].m_fWorldDragScale, 30.0f) << "30 x 1 without a parent";
    EXPECT_EQ(vecHandles[6].m_fPixelDragScale, 1000.0f);
    EXPECT_EQ(vecHandles[4].m_fPixelDragScale, -500.0f);
    EXPECT_EQ(vecHandles[8].m_nForceEntryIndex, 0);
    // A force that is not allowed keeps its handle and label but gets no entry index. The next
    // handle still has 2, so the indices are positions in the node's force list and are not closed
    // up over the gap.
    EXPECT_EQ(vecHandles[9].m_nForceEntryIndex, -1);
    EXPECT_EQ(vecHandles[10].m_nForceEntryIndex, 2);
    // Despite its name, this state bit acts as the out-of-date mark for handles. Creating them
    // clears it, and an update does its work while the bit is set.
    EXPECT_FALSE(m_node.TestState(CNode::c_uiStateComputed));
    // At the spine at 0.2: (0, 0, 2).
    EXPECT_LT((vecHandles[2].m_vecPosition - OxaVec3(0, 0, 2)).Length(), 1e-4f);
    // The two start-angle rings: the same frame turned about its X axis by 240 and by 300 degrees, so each is a
    // rotation, they share X and their Y axes lie 60 degrees apart.
    const OxaMatrix3& matFirst = vecHandles[2].m_matFrame;
    const OxaMatrix3& matSecond = vecHandles[3].m_matFrame;
    for (const OxaMatrix3* pFrame : {&matFirst, &matSecond})
        for (int nColumn = 0; nColumn < 3; ++nColumn)
        {
            EXPECT_NEAR(pFrame->GetColumn(nColumn).Length(), 1.0f, 1e-5f) << nColumn;
            // The step modulo 3 compares columns 0 and 1, 1 and 2, and 2 and 0. Together with the
            // unit lengths this shows that the frame neither scales nor shears.
            EXPECT_NEAR(Dot(pFrame->GetColumn(nColumn), pFrame->GetColumn((nColumn + 1) % 3)), 0.0f, 1e-5f);
        }
    EXPECT_LT((matFirst.GetColumn(0) - matSecond.GetColumn(0)).Length(), 1e-6f);
    // Both Y axes have length 1, so their dot product is the cosine of the angle between them, and
    // 60 degrees gives 0.5.
    EXPECT_NEAR(Dot(matFirst.GetColumn(1), matSecond.GetColumn(1)), 0.5f, 1e-5f);

    // The relative length style at the next refresh, which waits for the out-of-date mark.
    m_node.m_pPropertyValues[eSpineRecordSpineLengthStyle].nValue = 1;
    // The bit is still clear from the creation, so this update leaves the old label although the
    // style has changed.
    m_node.UpdateManipulators(vecHandles, nullptr);
    EXPECT_EQ(vecHandles[5].m_strLabel, "Length (absolute)");
    m_node.SetState(CNode::c_uiStateComputed, true);
    m_node.UpdateManipulators(vecHandles, nullptr);
    EXPECT_EQ(vecHandles[5].m_strLabel, "Length (relative)");
    EXPECT_EQ(vecHandles[5].m_nPropertyIndex, eSpineRecordSpineLengthPercent);

    // Without the frame at 0.2 the handles sit at the second sample point.
    m_node.m_bFail = true;
    // The previous update used up the mark, so it has to be set again or the failing frame would
    // not be asked for.
    m_node.SetState(CNode::c_uiStateComputed, true);
    m_node.UpdateManipulators(vecHandles, nullptr);
    EXPECT_LT((vecHandles[2].m_vecPosition - OxaVec3(0, 0, 5)).Length(), 1e-5f);

    // A list too short: the warning names the index that did not fit, the rest is skipped.
    std::vector<SManipulatorHandle> vecShort(5);
    // With the first handle at 2 and 5 slots, indices 2, 3 and 4 fit and the length handle at 5
    // does not. "Roll" is thus the last one written, and the message gives index 5 of size 5.
    m_node.m_nFirstManipulator = 2;
    m_sysApp.m_vecPrinted.clear();
    m_node.SetState(CNode::c_uiStateComputed, true);
    m_node.FillManipulators(vecShort);
    ASSERT_EQ(m_sysApp.m_vecPrinted.size(), 1u);
    EXPECT_NE(m_sysApp.m_vecPrinted[0].find("[5 of 5]"), std::string::npos) << m_sysApp.m_vecPrinted[0];
    EXPECT_EQ(vecShort[4].m_strLabel, "Roll");
    // An incomplete fill leaves the mark set, unlike a successful one, so the next update tries
    // again.
    EXPECT_TRUE(m_node.TestState(CNode::c_uiStateComputed)) << "still out of date";
}

TEST_F(SpineSettingsTest, AWindChangeResetsTheWindCurvesByTheFrondStyle)
{
    CSplineProperty* pWeight = Curve(eSpineRecordWindWeight);
    CSplineProperty* pRotation = Curve(eSpineRecordWindRotation);
    CSplineProperty* pRipple = Curve(eSpineRecordWindFrondsRippleScale);
    CSplineProperty* pLength = Curve(eSpineRecordSpineLength);
    ASSERT_TRUE(pWeight != nullptr && pRotation != nullptr && pRipple != nullptr && pLength != nullptr);
    const auto at = [](const OxaBezierSpline& curve, float x) { return curve.Evaluate(nullptr, x); };
    // The length's parent curve, which the weight's takes over: a flat line at 0.25.
    pLength->EnsureParentSpline();
    // The height 0.25 is used by none of the other curves set up here. Finding it in the weight's
    // parent curve later can therefore come only from the length.
    SetPresetCurve(pLength->m_vecParentSplines[0], {{0, 0.25f, 1, 0, 0}, {1, 0.25f, 1, 0, 0}});
    // Both passes put all values and curves back to non-default ones first, so the second cannot
    // pass on results left over from the first.
    for (const bool bLeafStyle : {true, false})
    {
        SCOPED_TRACE(bLeafStyle ? "leaf-style fronds" : "plain fronds");
        m_vecList[eSpineRecordGeometryTypesLeafStyleFronds]->SetClampedInt(bLeafStyle ? 1 : 0);
        pWeight->m_fValue = 0.3f;
        pWeight->m_fVariance = 0.4f;
        pRotation->m_fValue = 0.5f;
        pRotation->m_fVariance = 0.0f;
        pRipple->m_fValue = 0.2f;
        pRipple->m_fVariance = 0.3f;
        for (CSplineProperty* pCurve : {pWeight, pRotation, pRipple})
        {
            pCurve->EnsureParentSpline();
            SetPresetCurve(pCurve->m_vecParentSplines[0], {{0, 0, 1, 0, 0}, {1, 0.5f, 1, 0, 0}});
            SetPresetCurve(PresetProfile(*pCurve), {{0, 0.2f, 1, 0, 0}, {1, 0.2f, 1, 0, 0}});
        }

        // No list is passed, so the template has to reach the properties through its generator.
        // They are the same objects as in the fixture's list, which is why the pointers above show
        // the result.
        m_template.ApplyWindType(6);

        EXPECT_EQ(pWeight->m_fValue, 1.0f);
        EXPECT_EQ(pWeight->m_fVariance, 0.0f);
        EXPECT_NEAR(at(pWeight->m_vecParentSplines[0], 0.0f), 0.25f, 1e-5f) << "the length's parent curve";
        EXPECT_NEAR(at(pWeight->m_vecParentSplines[0], 1.0f), 0.25f, 1e-5f);
        const OxaBezierSpline& profile = *pWeight->GetProfileSpline();
        EXPECT_NEAR(at(profile, 0.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(at(profile, 1.0f), 1.0f, 1e-5f);
        if (bLeafStyle)
        {
            // Both styles give a profile from 0 to 1, so the ends cannot tell them apart. At 0.25
            // a straight line reads 0.25, while the curve that starts flat stays below 0.2.
            EXPECT_NEAR(at(profile, 0.25f), 0.25f, 1e-3f) << "a straight rise";
        }
        else
        {
            EXPECT_LT(at(profile, 0.25f), 0.2f) << "a rise that starts flat";
        }
        // The rotation ends up the opposite way from weight and ripple: value 0 with variance 1,
        // where those two get value 1 with variance 0.
        EXPECT_EQ(pRotation->m_fValue, 0.0f);
        EXPECT_EQ(pRotation->m_fVariance, 1.0f);
        EXPECT_EQ(pRipple->m_fValue, 1.0f);
        EXPECT_EQ(pRipple->m_fVariance, 0.0f);
        for (CSplineProperty* pFlat : {pRotation, pRipple})
            for (const float x : {0.0f, 0.5f, 1.0f})
                EXPECT_NEAR(at(pFlat->m_vecParentSplines[0], x), 1.0f, 1e-5f) << pFlat->GetName() << " at " << x;
        for (const float x : {0.0f, 0.5f, 1.0f})
        {
            EXPECT_NEAR(at(*pRipple->GetProfileSpline(), x), 1.0f, 1e-5f) << x;
            EXPECT_NEAR(at(*pRotation->GetProfileSpline(), x), 0.2f, 1e-5f) << "the rotation keeps its profile";
        }
    }

    // A length without a parent curve leaves the weight's flat at 1.
    pLength->m_vecParentSplines.clear();
    // The weight's parent curve held 0.25 from the passes above, so reading 1 now shows that it
    // was rewritten and not simply left alone.
    m_template.ApplyWindType(6);
    ASSERT_FALSE(pWeight->m_vecParentSplines.empty());
    EXPECT_NEAR(at(pWeight->m_vecParentSplines[0], 0.5f), 1.0f, 1e-5f);
}

TEST_F(SpineSettingsTest, WindAndLightmapEditsAreClearedDownTheTree)
{
    // The child lives on the heap and is deleted at the end of the test through the node tree
    // call, while its parent is a fixture member.
    auto* pChild = new CSpineNode();
    pChild->SetGenerator(m_pGenerator.get());
    m_node.AddChild(pChild);
    // Adds an edit by hand and points the record at it. The index is the position of the element
    // just appended, so a node's first edit gets 0 and -1 remains free to mean none.
    const auto edit = [](CNode& node, int nRecord) {
        node.m_aEdits.emplace_back();
        node.m_aEdits.back().fOffset = 0.5f;
        node.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(node.m_aEdits.size() - 1);
    };
    const int anWind[] = {eSpineRecordWindWeight, eSpineRecordWindRotation, eSpineRecordWindFrondsRippleScale};
    for (CNode* pNode : {static_cast<CNode*>(&m_node), static_cast<CNode*>(pChild)})
        for (const int nRecord : anWind)
            edit(*pNode, nRecord);
    // The child alone gets these two edits. They show that clearing the wind stops at the wind
    // records and that the lightmap reset later spares the spine length.
    edit(*pChild, eSpineRecordLightmapWeight);
    edit(*pChild, eSpineRecordSpineLength);

    m_node.ClearWindEdits();
    for (CNode* pNode : {static_cast<CNode*>(&m_node), static_cast<CNode*>(pChild)})
        for (const int nRecord : anWind)
            EXPECT_EQ(pNode->m_pPropertyValues[nRecord].nEditIndex, -1) << nRecord;
    EXPECT_NE(pChild->m_pPropertyValues[eSpineRecordLightmapWeight].nEditIndex, -1) << "wind leaves the lightmap";
    EXPECT_NE(pChild->m_pPropertyValues[eSpineRecordSpineLength].nEditIndex, -1);

    // Only the edited node records an undo step; both are visited.
    m_node.ResetLightmapScalars();
    const auto vecUndo = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecUndo.size(), 1u);
    EXPECT_EQ(vecUndo[0].m_pObject, static_cast<OxaSandboxIcon*>(pChild));
    EXPECT_EQ(vecUndo[0].m_strDescription, "reset lightmap scalars");
    EXPECT_EQ(pChild->m_pPropertyValues[eSpineRecordLightmapWeight].nEditIndex, -1);
    EXPECT_NE(pChild->m_pPropertyValues[eSpineRecordSpineLength].nEditIndex, -1);
    CNode::DeleteNodeTree(pChild, true, false);
}

TEST_F(SpineSettingsTest, TheLightmapWeightResetGivesTheDefaultCurve)
{
    CSplineProperty* pWeight = Curve(eSpineRecordLightmapWeight);
    ASSERT_NE(pWeight, nullptr);
    pWeight->m_fValue = 0.3f;
    pWeight->EnsureParentSpline();
    // A parent curve flat at 0 is as far as possible from the default of 1, so a reset that
    // skipped the curve would be noticed.
    SetPresetCurve(pWeight->m_vecParentSplines[0], {{0, 0, 1, 0, 0}, {1, 0, 1, 0, 0}});
    m_template.ResetLightmapWeightProperty(m_vecList);
    EXPECT_EQ(pWeight->m_fValue, 1.0f);
    for (const float x : {0.0f, 0.5f, 1.0f})
        EXPECT_NEAR(pWeight->m_vecParentSplines[0].Evaluate(nullptr, x), 1.0f, 1e-5f) << x;
    const OxaBezierSpline& profile = *pWeight->GetProfileSpline();
    EXPECT_NEAR(profile.Evaluate(nullptr, 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(profile.Evaluate(nullptr, 1.0f), 0.5f, 1e-5f);
    // Halfway between 1 and 0.5 is 0.75, so the default profile falls in a straight line.
    EXPECT_NEAR(profile.Evaluate(nullptr, 0.5f), 0.75f, 1e-3f);
}

TEST_F(SpineSettingsTest, WindLevelStatisticsCountPlacedTrunksAndBranches)
{
    struct SCase
    {
            const char* szName;
            int nLevel;
            uint32_t uiState;
            int nExpectedCount;
            float afExpectedScales[2];
    };
    const uint32_t uiPlaced = CNode::c_uiStateValidPosition;
    // Each case starts from the scales 3 and 2 with a node of length 7. A placed trunk raises the
    // first scale to 7 and is counted, while a placed branch raises the second without being
    // counted. Another level, a missing position, culling or deletion leaves all of it as it was.
    const SCase aCases[] = {
        {"trunk", 1, uiPlaced, 1, {7.0f, 2.0f}},
        {"branch", 2, uiPlaced, 0, {3.0f, 7.0f}},
        {"other level", 3, uiPlaced, 0, {3.0f, 2.0f}},
        {"not placed", 1, 0u, 0, {3.0f, 2.0f}},
        {"culled by generation", 1, uiPlaced | CNode::c_uiStateCulledByGeneration, 0, {3.0f, 2.0f}},
        {"deleted", 2, uiPlaced | CNode::c_uiStateDeleted, 0, {3.0f, 2.0f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        m_node.m_nWindLevel = c.nLevel;
        // Each bit is written either way, set or cleared, because the same node goes through all
        // cases and would otherwise carry bits over from the one before.
        for (const uint32_t uiBit : {CNode::c_uiStateValidPosition, CNode::c_uiStateCulledByGeneration,
                                     CNode::c_uiStateDeleted})
            m_node.SetState(uiBit, (c.uiState & uiBit) != 0);
        m_node.m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
        m_node.m_fTotalLength = 7.0f;
        OxaVec3 vecSum(10.0f, 0.0f, 0.0f);
        int nCount = 0;
        float afScales[2] = {3.0f, 2.0f};
        float fLeaf = 0.5f;
        // The result is true even for a culled or deleted node, so a caller goes on to the
        // children whether or not the node itself contributed.
        EXPECT_TRUE(m_node.AddOwnWindExtents(vecSum, nCount, afScales, fLeaf)) << "the children always count";
        EXPECT_EQ(nCount, c.nExpectedCount);
        // The position is added to the sum and does not replace it: (10, 0, 0) plus (1, 2, 3)
        // gives (11, 2, 3).
        EXPECT_EQ(vecSum, c.nExpectedCount == 1 ? OxaVec3(11.0f, 2.0f, 3.0f) : OxaVec3(10.0f, 0.0f, 0.0f));
        EXPECT_EQ(afScales[0], c.afExpectedScales[0]);
        EXPECT_EQ(afScales[1], c.afExpectedScales[1]);
        EXPECT_EQ(fLeaf, 0.5f);
    }
    // A shorter node leaves the larger maximum.
    m_node.m_nWindLevel = 2;
    m_node.SetState(CNode::c_uiStateValidPosition, true);
    m_node.SetState(CNode::c_uiStateCulledByGeneration, false);
    m_node.SetState(CNode::c_uiStateDeleted, false);
    OxaVec3 vecSum;
    int nCount = 0;
    float afScales[2] = {3.0f, 9.0f};
    float fLeaf = 0.0f;
    m_node.AddOwnWindExtents(vecSum, nCount, afScales, fLeaf);
    // The length is still 7 from the loop, and the larger of 9 and 7 is kept.
    EXPECT_EQ(afScales[1], 9.0f);
}

TEST_F(SpineSettingsTest, ACountRowIsSetRightWhicheverPartOfItWasOff)
{
    // Style 0: "Segments:Length" shows reals from 0 up, whatever one part of it said before.
    m_vecList[eSpineRecordSegmentsStyle]->SetClampedInt(0);
    struct SCase
    {
            const char* szWhat;
            bool bWhole;
            float fMinimum;
            float fMaximum;
    };
    // Each case is wrong in exactly one part: the flag, the minimum or the maximum. A check that
    // looks at one part and takes the row as already configured would miss the other two cases.
    for (const SCase& c : {SCase{"whole numbers only", true, 0.0f, FLT_MAX}, SCase{"the minimum only", false, 0.5f, FLT_MAX},
                           SCase{"the maximum only", false, 0.0f, 100.0f}})
    {
        SCOPED_TRACE(c.szWhat);
        CSplineProperty* pCurve = Curve(eSpineRecordSegmentsLength);
        ASSERT_NE(pCurve, nullptr);
        pCurve->SetOption(CSplineProperty::eOptionWholeNumber, c.bWhole);
        pCurve->m_fValueMin = c.fMinimum;
        pCurve->m_fValueMax = c.fMaximum;
        m_template.ConfigureGeneratorProperties(m_vecList);
        EXPECT_FALSE(pCurve->HasOption(CSplineProperty::eOptionWholeNumber));
        EXPECT_EQ(pCurve->m_fValueMin, 0.0f);
        EXPECT_EQ(pCurve->m_fValueMax, FLT_MAX);
    }
}

TEST_F(SpineSettingsTest, TheRollHandleTurnsTowardThePlacementFramesZ)
{
    // The spine runs along +z; the roll ring's Y axis is the reference Y turned about the spine toward the
    // placement frame's Z, whatever the frame as the parent handed it over says.
    LayMainPart();
    // Turned differently from all the placement frames below, so a roll ring built from this frame
    // would fail the comparison.
    m_node.m_matAttachFrame = OxaMatrix3::FromColumns(OxaVec3(0, 0, 1), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0));
    for (const OxaVec3& vecZ : {OxaVec3(0, 1, 0), OxaVec3(-1, 0, 0), OxaVec3(0, -0.6f, 0.8f)})
    {
        // X is chosen perpendicular to both Z and the spine, with a fixed axis as the fallback
        // when the two are parallel and the cross product has no length. Z cross X then completes
        // a right-handed frame.
        const OxaVec3 vecX = Cross(vecZ, OxaVec3(0, 0, 1)).Length() > 0.0f ? Cross(OxaVec3(0, 0, 1), vecZ).Normalized()
                                                                           : OxaVec3(1, 0, 0);
        m_node.m_matFrame = OxaMatrix3::FromColumns(vecX, Cross(vecZ, vecX), vecZ);
        // A new list in each pass keeps the node's first handle at index 0, which puts "Roll" at 2
        // after the two start-angle rings.
        std::vector<SManipulatorHandle> vecHandles;
        m_node.CreateManipulators(vecHandles);
        ASSERT_GE(vecHandles.size(), 3u);
        ASSERT_EQ(vecHandles[2].m_strLabel, "Roll");
        // The ring can turn only about the spine, so the part of Z along the spine is dropped. For
        // (0, -0.6, 0.8) this leaves (0, -0.6, 0), which normalizes to (0, -1, 0).
        const OxaVec3 vecWanted = OxaVec3(vecZ.x, vecZ.y, 0.0f).Normalized();
        const OxaVec3 vecY = vecHandles[2].m_matFrame.GetColumn(1);
        // Both vectors have unit length, so a dot product above 0.999 allows a deviation of about
        // 2.5 degrees.
        EXPECT_GT(Dot(vecY, vecWanted), 0.999f) << vecZ.x << " " << vecZ.y << " " << vecZ.z;
    }
}
