// The card's wind presets, lightmap resets and the material rows it takes over from older settings.
#include "CardRig.h"
#include "TestPropertyContainer.h"
#include "oxacommon/OxaBezierSpline.h"

#include <gtest/gtest.h>

namespace
{
// Checks how a card node sets up and resets its wind and lightmap settings and takes over material
// rows. The tests put a property, a curve or a node edit into a state that differs from the
// expected one, call the card's method and read the same objects back. The fixture's members are
// built in declaration order, which matters here: the scope needs the host, the rig needs the
// model, and the card reference is taken from the rig's pointer.
class CardSettingsTest : public ::testing::Test
{
    protected:
        const std::vector<OxaProperty*>& Properties() const { return m_rig.m_pGenerator->GetDerivedProperties(); }
        CSplineProperty& Scalar() const { return m_rig.Curve(eCardRecordWindScalar); }

        CCardSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SCardRig m_rig{m_model};
        CCardNode& m_card = *m_rig.m_pCard;
};

// Evaluates the curve's profile spline alone. The value, the variance and the parent splines are
// separate parts of the same property, and a preset may change one and leave another.
float ProfileAt(CSplineProperty& curve, float x)
{
    return curve.GetProfileSpline()->Evaluate(nullptr, x);
}

// Source and target lists are built with the same name and the same three columns, so rows can be
// matched between containers. The column order (material, mesh, weight) is the child index 0, 1, 2
// used by the test below.
OxaMultiProperty* AddCardList(OxaPropertyContainer& container)
{
    auto* pList =
        new OxaMultiProperty("Leaves:Type", &container, {":%d:Material", ":%d:Mesh", ":%d:Weight"},
                             {OxaProperty::eTypeInteger, OxaProperty::eTypeInteger, OxaProperty::eTypeReal}, true);
    EXPECT_TRUE(container.InsertProperty(pList));
    return pList;
}
} // namespace

TEST_F(CardSettingsTest, WindTypeChangeResetsTheScalarCurves)
{
    CSplineProperty& scalar = Scalar();
    // Both numbers differ from the expected 1 and 0, so a call that changes nothing fails.
    scalar.m_fValue = 0.3f;
    scalar.m_fVariance = 0.2f;
    m_rig.m_template.ApplyWindType(6);
    EXPECT_EQ(scalar.m_fValue, 1.0f);
    EXPECT_EQ(scalar.m_fVariance, 0.0f);
    ASSERT_FALSE(scalar.m_vecParentSplines.empty());
    for (const float x : {0.0f, 0.5f, 1.0f})
        EXPECT_NEAR(scalar.m_vecParentSplines[0].Evaluate(nullptr, x), 1.0f, 1e-5f) << x;
    EXPECT_NEAR(ProfileAt(scalar, 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(ProfileAt(scalar, 1.0f), 1.0f, 1e-5f);
    // A straight line between the ends 0 and 1 would give exactly 0.5 here, so the strict
    // comparison demands a curve that stays below it.
    EXPECT_LT(ProfileAt(scalar, 0.5f), 0.5f) << "the profile rises late";
}

TEST_F(CardSettingsTest, WindLevelPresets)
{
    OxaProperty& group = *Properties()[eCardRecordWindGroup];
    struct SCase
    {
            int nLevel;
            int nGroup;
            float fProfileStart;
    };
    // Level 0 clears the group and lets the profile rise from 0 to 1; level 1 sets the group and
    // has a profile of 1 at both ends.
    for (const SCase& c : {SCase{0, 0, 0.0f}, SCase{1, 1, 1.0f}})
    {
        SCOPED_TRACE(c.nLevel);
        // Starts from the opposite group value, for example 1 for level 0, so the preset has to
        // write it.
        group.SetClampedInt(1 - c.nGroup);
        Scalar().m_fValue = 0.4f;
        m_card.SetupWindDefaults(Properties(), c.nLevel, false);
        EXPECT_EQ(group.GetClampedInt(), c.nGroup);
        EXPECT_NEAR(ProfileAt(Scalar(), 0.0f), c.fProfileStart, 1e-5f);
        EXPECT_NEAR(ProfileAt(Scalar(), 1.0f), 1.0f, 1e-5f);
        EXPECT_EQ(Scalar().m_fValue, 0.4f) << "the low levels keep the value";
    }
    // Above level 1 only the value goes to 0: the group and the profile stay.
    m_card.SetupWindDefaults(Properties(), 2, false);
    // These checks build on the loop's last case: level 1 left the value at 0.4, the group at 1
    // and the profile start at 1.
    EXPECT_EQ(Scalar().m_fValue, 0.0f);
    EXPECT_EQ(group.GetClampedInt(), 1);
    EXPECT_NEAR(ProfileAt(Scalar(), 0.0f), 1.0f, 1e-5f);
}

TEST_F(CardSettingsTest, EditsOfTheScalarAndTheLightmapWeightAreDroppedDownTheTree)
{
    CCardNode& child = *m_rig.AddCard(&m_card);
    for (CCardNode* pCard : {&m_card, &child})
        EditCardRecord(*pCard, eCardRecordWindScalar, 0);
    // Only the child gets a lightmap edit, so a reset called on the parent has to descend to reach
    // it.
    EditCardRecord(child, eCardRecordLightmapWeight, 0);
    child.m_aEdits.back().fOffset = 0.5f;

    m_card.ClearWindEdits();
    // An edit index of -1 means that the record has no edit on this node.
    for (CCardNode* pCard : {&m_card, &child})
        EXPECT_EQ(pCard->m_pPropertyValues[eCardRecordWindScalar].nEditIndex, -1);
    EXPECT_NE(child.m_pPropertyValues[eCardRecordLightmapWeight].nEditIndex, -1) << "wind leaves the lightmap";

    // Only the edited card records an undo step; both are visited.
    m_card.ResetLightmapScalars();
    // The list covers the whole test, so a single step also shows that clearing the wind edits
    // recorded none.
    const auto vecUndo = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecUndo.size(), 1u);
    EXPECT_EQ(vecUndo[0].m_pObject, static_cast<OxaSandboxIcon*>(&child));
    EXPECT_EQ(vecUndo[0].m_strDescription, "reset lightmap scalars");
    EXPECT_EQ(child.m_pPropertyValues[eCardRecordLightmapWeight].nEditIndex, -1);
}

TEST_F(CardSettingsTest, LightmapWeightPropertyReset)
{
    CSplineProperty& weight = m_rig.Curve(eCardRecordLightmapWeight);
    weight.m_fValue = 0.7f;
    m_card.ResetLightmapWeightProperty(Properties());
    // Unlike the scalar wind curve, whose value resets to 1, the weight goes to 0 while its parent
    // curve is 1 at both ends.
    EXPECT_EQ(weight.m_fValue, 0.0f);
    ASSERT_FALSE(weight.m_vecParentSplines.empty());
    EXPECT_NEAR(weight.m_vecParentSplines[0].Evaluate(nullptr, 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(weight.m_vecParentSplines[0].Evaluate(nullptr, 1.0f), 1.0f, 1e-5f);
}

TEST_F(CardSettingsTest, MaterialRowsAreTakenOverIntoAnEmptyListOnly)
{
    CTestPropertyContainer source;
    OxaMultiProperty* pSource = AddCardList(source);
    for (int nEntry = 0; nEntry < 2; ++nEntry)
    {
        pSource->AppendEntry();
        // The rows become (40, -2, 0.25) and (41, -1, 0.5). No number repeats, so swapped rows or
        // columns would show, and the negative mesh numbers have to arrive unchanged.
        pSource->GetChildProperty(nEntry, 0)->SetInt(40 + nEntry);
        pSource->GetChildProperty(nEntry, 1)->SetInt(-2 + nEntry);
        pSource->GetChildProperty(nEntry, 2)->SetAsFloat(0.25f * float(nEntry + 1));
    }
    CTestPropertyContainer target;
    OxaMultiProperty* pTarget = AddCardList(target);
    m_card.MapLegacyPropertyName(&source, &target);
    ASSERT_EQ(pTarget->GetEntryCount(), 2);
    for (int nEntry = 0; nEntry < 2; ++nEntry)
    {
        EXPECT_EQ(pTarget->GetChildProperty(nEntry, 0)->GetInt(), 40 + nEntry);
        EXPECT_EQ(pTarget->GetChildProperty(nEntry, 1)->GetInt(), -2 + nEntry);
        // Exact comparison works because 0.25 and 0.5 have exact binary forms.
        EXPECT_EQ(pTarget->GetChildProperty(nEntry, 2)->GetFloat(), 0.25f * float(nEntry + 1));
    }

    CTestPropertyContainer kept;
    OxaMultiProperty* pKept = AddCardList(kept);
    // One row of its own is enough to block the takeover. Appending the source would give three
    // rows and replacing would give two, so the count of 1 rules out both.
    pKept->AppendEntry();
    pKept->GetChildProperty(0, 0)->SetInt(7);
    m_card.MapLegacyPropertyName(&source, &kept);
    EXPECT_EQ(pKept->GetEntryCount(), 1);
    EXPECT_EQ(pKept->GetChildProperty(0, 0)->GetInt(), 7);
}
