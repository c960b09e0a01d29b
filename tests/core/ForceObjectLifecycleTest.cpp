// A force's rows, behaviour entries, XML extra and its reactions to property changes.
#include "RecordingSysApp.h"
#include "XmlText.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Answers the loading and edit mode questions from plain fields, so a test can switch the
// application's state by assignment. Each SelectAll argument is logged in call order, and nothing
// is really selected or deselected.
class CForceLifecycleSysApp : public CRecordingSysApp
{
    public:
        bool IsLoadingDocument() override { return m_bLoading; }
        int GetEditMode() override { return m_nEditMode; }
        void SetEditMode(int nMode, float) override { m_nEditMode = nMode; }
        void SelectAll(bool bSelected) override { m_vecSelectAll.push_back(bSelected); }

        bool m_bLoading = false;
        int m_nEditMode = 0;
        std::vector<bool> m_vecSelectAll;
};

// Member order matters: the scope takes a reference to the application, so the application comes
// first. The model comes last and is therefore destroyed first, while the application and its
// scope still exist.
class ForceObjectLifecycle : public ::testing::Test
{
    protected:
        // A force of the model (which owns it), of the kind, then named.
        CForceObject* AddForce(int nKind, const std::string& strName)
        {
            auto* pForce = new CForceObject(&m_model);
            m_model.m_vecForces.push_back(pForce);
            pForce->m_pType->SetClampedInt(nKind);
            pForce->GetKind(); // the kind change renames the force
            // Has to follow the read above, because a kind change that is still pending would
            // replace strName with a name made from the kind.
            pForce->SetName(strName);
            return pForce;
        }

        // nEntry is the zero-based position in the behaviour list, not the hidden id. nChild is
        // one of the eBehavior values.
        static OxaProperty* Child(CForceObject& force, int nEntry, int nChild)
        {
            return force.m_pBehaviors->GetChildProperty(nEntry, nChild);
        }

        CForceLifecycleSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
};

// Packs the colour through a real colour property, so the expected word has the same channel order
// and rounding as a force's own colour and the tests need not know the layout.
uint32_t PackedColor(float r, float g, float b, float a)
{
    OxaProperty color(OxaProperty::eTypeColor);
    color.SetColor(r, g, b, a);
    return color.GetValueWord();
}

// Builds a recognisable GUID from one byte. Comparing whole GUIDs relies on the fields not set
// here being equal in every SGuid.
SGuid GuidFromByte(uint8_t ucFirst)
{
    SGuid guid;
    guid.m_uiData1 = ucFirst; // the first byte in memory
    // A non-zero last byte shows whether all 16 bytes came through; a GUID whose decoding stopped
    // early lacks it.
    guid.m_aucData4[7] = 0x5a;
    return guid;
}
} // namespace

TEST_F(ForceObjectLifecycle, NewForceDefaultsRangesAndColourCycle)
{
    // The colour cycle is shared by all forces and moves on with each new one, so without the
    // reset the expected colours would depend on which tests ran before.
    CForceObject::ResetColorCycle();
    std::vector<std::unique_ptr<CForceObject>> vecForces;
    // The cycle has four colours, so the fifth force is the one that shows it starting over.
    for (int i = 0; i < 5; ++i)
        vecForces.push_back(std::make_unique<CForceObject>(nullptr));
    CForceObject& force = *vecForces[0];
    EXPECT_EQ(force.GetKind(), CForceObject::eForceDirection);
    EXPECT_FLOAT_EQ(force.GetStrength(), 0.5f);
    EXPECT_TRUE(force.IsEnabled());
    EXPECT_EQ(force.m_pAttenuationType->GetClampedInt(), 0);
    EXPECT_FLOAT_EQ(static_cast<float>(force.m_pAttenuationDistance->GetFloat()), 15.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(force.m_pAttenuationFalloff->GetFloat()), 5.0f);
    // The near edge is the distance less the falloff, 15 - 5 = 10, and the far edge is the
    // distance itself.
    EXPECT_FLOAT_EQ(force.m_fNear, 10.0f);
    EXPECT_FLOAT_EQ(force.m_fFar, 15.0f);
    EXPECT_EQ(force.m_pAnimDuration->GetClampedInt(), 300);
    EXPECT_EQ(force.m_pMeshForceAction->GetClampedInt(), CForceObject::eForceActionNone);
    ASSERT_EQ(force.m_pBehaviors->GetEntryCount(), 1);
    // A new entry starts with id -1 and no name. A geometry force's entries get a number and a
    // name later, as the test of behaviour ids shows.
    EXPECT_EQ(Child(force, 0, CForceObject::eBehaviorHiddenId)->GetClampedInt(), -1);
    EXPECT_EQ(Child(force, 0, CForceObject::eBehaviorName)->GetString(), "");
    EXPECT_EQ(Child(force, 0, CForceObject::eBehaviorForce)->GetClampedInt(), CForceObject::eForceActionAttract);
    EXPECT_EQ(Child(force, 0, CForceObject::eBehaviorCollide)->GetClampedInt(), CForceObject::eCollideObstruct);

    // Values outside a row's range are pulled to its nearest limit, not refused: 0 becomes 1, 1.5
    // becomes 1.0 and -5 becomes 0.
    force.m_pMaxIterations->SetClampedInt(0);
    force.m_pMaxAngle->SetAsFloat(1.5);
    force.m_pAnimDuration->SetClampedInt(-5);
    EXPECT_EQ(force.m_pMaxIterations->GetClampedInt(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(force.m_pMaxAngle->GetFloat()), 1.0f);
    EXPECT_EQ(force.m_pAnimDuration->GetClampedInt(), 0);

    const uint32_t auiColors[5] = {PackedColor(0.75f, 1, 1, 1), PackedColor(1, 0.88f, 0.75f, 1),
                                   PackedColor(0.75f, 1, 0.75f, 1), PackedColor(1, 0.75f, 1, 1),
                                   PackedColor(0.75f, 1, 1, 1)};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(vecForces[i]->m_pColor->GetValueWord(), auiColors[i]) << i;

    // Geometry is the last combo item but is stored as 6.
    int nGeometry = -1;
    // The item is looked up by its label, and the assertion stops the test before a failed lookup
    // could pass -1 on as a kind.
    ASSERT_TRUE(force.m_pType->FindComboItem("Geometry", nGeometry));
    force.m_pType->SetClampedInt(nGeometry);
    EXPECT_EQ(force.m_pType->GetInt(), 6);
    // The member already agrees with the row here, with no GetKind call in between.
    EXPECT_EQ(force.m_nType, 6);
}

TEST_F(ForceObjectLifecycle, RowVisibilityFollowsKindAndSource)
{
    CForceObject force(nullptr);
    // The check for null matters most for the rows expected to be hidden: a missing row also
    // returns false, so a misspelt path would otherwise pass as a hidden row.
    auto shown = [&](const char* szName) {
        OxaProperty* pRow = force.FindProperty(szName);
        EXPECT_NE(pRow, nullptr) << szName;
        return pRow != nullptr && force.IsPropertyVisible(pRow);
    };
    const char* const aszMeshRows[] = {"Mesh:Mesh",
                                       "Mesh:Material:Color",
                                       "Mesh:Material:Material",
                                       "Mesh:Include in model",
                                       "Mesh:Ambient occluder",
                                       "Mesh:Level of detail",
                                       "Mesh:Material:Lightmap:Scale"};
    // These rows must exist, yet stay hidden for each kind and source below. Some still carry
    // data: the older behaviour format is read from the force action and collide action rows.
    const char* const aszNeverShown[] = {"Behavior:Actions:Set 0:Hidden ID", "Behavior:Debug",  "Mesh:Force action",
                                         "Mesh:Collide action",             "Mesh:Keep action", "Mesh:Max iterations",
                                         "Mesh:Max angle",                  "Mesh:Give up action",
                                         "Mesh:Obstruction distance"};
    struct SCase
    {
            // The first two fields are the input. bMeshRows is the one answer expected for all of
            // aszMeshRows, and the last two are results of the force's own queries, not row
            // visibility.
            int nKind;
            int nSource;
            bool bSource, bActions, bSelect, bMeshRows, bLocalMatrix, bModelObject;
    };
    // Kind 6 with source 1 takes its shape from generators, so the mesh rows and the local matrix
    // go while the select row appears. The last case keeps source 1 with kind 1, showing that the
    // source counts only for geometry.
    const SCase aCases[] = {{0, 0, false, false, false, false, true, false},
                            {6, 0, true, true, false, true, true, true},
                            {6, 1, true, true, true, false, false, true},
                            {1, 1, false, false, false, false, true, false}};
    for (const SCase& c : aCases)
    {
        // One force passes through the cases in order, so each case also checks that nothing is
        // left from the one before, such as mesh rows after leaving kind 6.
        force.m_pType->SetClampedInt(c.nKind);
        force.m_pMeshSource->SetClampedInt(c.nSource);
        SCOPED_TRACE(testing::Message() << "kind " << c.nKind << " source " << c.nSource);
        EXPECT_EQ(shown("Mesh:Source"), c.bSource);
        EXPECT_EQ(shown("Behavior:Actions"), c.bActions);
        EXPECT_EQ(shown("Behavior:Actions:Set 0:Collide"), c.bActions);
        EXPECT_EQ(shown("Geometry:Select generators"), c.bSelect);
        for (const char* szRow : aszMeshRows)
            EXPECT_EQ(shown(szRow), c.bMeshRows) << szRow;
        for (const char* szRow : aszNeverShown)
            EXPECT_FALSE(shown(szRow)) << szRow;
        EXPECT_TRUE(shown("Force:Normals projection"));
        // Visible and enabled are separate states: this row is shown for every kind tested but can
        // be used only with kind 6.
        EXPECT_EQ(force.m_pNormalsProjection->IsEnabled(), c.nKind == 6);
        EXPECT_EQ(force.HasLocalMatrix(), c.bLocalMatrix);
        EXPECT_EQ(force.IsModelObject(), c.bModelObject);
    }

    force.m_pAttenuationType->SetClampedInt(3); // Hard
    force.m_pAlignType->SetClampedInt(1);
    // The enabled states are brought up to date by the change pass, which this read runs. Hard
    // attenuation has no use for a falloff but still needs its distance.
    force.GetKind();
    EXPECT_FALSE(force.m_pAttenuationFalloff->IsEnabled());
    EXPECT_TRUE(force.m_pAttenuationDistance->IsEnabled());
    EXPECT_TRUE(force.m_pAlignFalloff->IsEnabled());
    // Both types now go the other way, so a falloff is seen switching off as well as coming back
    // on.
    force.m_pAlignType->SetClampedInt(3);
    force.m_pAttenuationType->SetClampedInt(1);
    force.GetKind();
    EXPECT_FALSE(force.m_pAlignFalloff->IsEnabled());
    EXPECT_TRUE(force.m_pAttenuationFalloff->IsEnabled());
}

TEST_F(ForceObjectLifecycle, ContainerForcesByNameAndBehaviourLists)
{
    // The names cover one reason each for being found or passed over: "Rock" differs in case,
    // "rock magnet" is not geometry, and "self rock" is the force that the search is told to leave
    // out.
    CForceObject* pBigRock = AddForce(6, "big rock");
    AddForce(6, "Rock");
    AddForce(1, "rock magnet");
    CForceObject* pRockWall = AddForce(6, "rock wall");
    CForceObject* pSelf = AddForce(6, "self rock");
    CForceObject* pWall = AddForce(6, "wall 2");
    // Guards the setup: the trailing number must have come through SetName unchanged, or the
    // search below would run on another name.
    ASSERT_EQ(pWall->GetName(), "wall 2");

    // The list starts with a force that also matches, to show that earlier results are kept and
    // not added twice. One matching word is enough: "big rock" has only the first and "wall 2"
    // only the second, and the double space adds no empty word.
    std::vector<CForceObject*> vecOut = {pRockWall};
    FindGeometryForcesByName(&m_model, "rock  wall", vecOut, pSelf);
    EXPECT_EQ(vecOut, (std::vector<CForceObject*>{pRockWall, pBigRock, pWall}));
    std::vector<CForceObject*> vecNone;
    // Empty or blank text holds no words and so finds nothing, rather than matching every name.
    FindGeometryForcesByName(&m_model, "", vecNone, nullptr);
    FindGeometryForcesByName(&m_model, "   ", vecNone, nullptr);
    EXPECT_TRUE(vecNone.empty());

    // Starting with three entries proves that GetBehaviors replaces the caller's list. The magnet
    // has two entries of its own but still gives none, since only geometry has behaviours.
    std::vector<SForceBehavior> vecBehaviors(3);
    CForceObject* pMagnet = AddForce(1, "magnet");
    pMagnet->m_pBehaviors->AppendEntry();
    pMagnet->GetBehaviors(vecBehaviors);
    EXPECT_TRUE(vecBehaviors.empty());
    pBigRock->GetBehaviors(vecBehaviors);
    ASSERT_EQ(vecBehaviors.size(), 1u);
    EXPECT_EQ(vecBehaviors[0].m_eForceAction, CForceObject::eForceActionAttract);
}

TEST_F(ForceObjectLifecycle, ExtraSavesSortedGeneratorsAndReadsBothFormats)
{
    CForceObject force(nullptr);
    OxaMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    force.SaveXml(xml);
    // With no generators the format flag and an empty Generators element are still written.
    EXPECT_NE(xml.SaveToString().find("<fmv2>true</fmv2>"), std::string::npos);
    EXPECT_NE(xml.SaveToString().find("<Generators />"), std::string::npos);

    // Added in descending order to show that the set does the sorting. 0x90 is above 0x7f, so a
    // comparison of signed bytes would wrongly put it before 0x10.
    force.m_setSourceGeneratorGuids = {GuidFromByte(0x90), GuidFromByte(0x10)};
    OxaMasterXMLInterface xmlTwo;
    xmlTwo.NewDocument("Extra", "");
    force.SaveXml(xmlTwo);
    // Saving must leave the document at the element where it began, so that a caller can go on
    // writing there; loading keeps the same rule below.
    EXPECT_EQ(xmlTwo.GetElementName(), "Extra");
    const std::string strText = xmlTwo.SaveToString();
    const size_t nFirst = strText.find("<guid>EAAAAAAAAAAAAAAAAAAAWg==</guid>");
    const size_t nSecond = strText.find("<guid>kAAAAAAAAAAAAAAAAAAAWg==</guid>");
    ASSERT_NE(nFirst, std::string::npos) << strText;
    EXPECT_LT(nFirst, nSecond);

    CForceObject reread(nullptr);
    auto pRead = ParseXmlText(strText);
    reread.LoadXml(*pRead);
    EXPECT_EQ(pRead->GetElementName(), "Extra");
    EXPECT_EQ(reread.m_setSourceGeneratorGuids, force.m_setSourceGeneratorGuids);
    EXPECT_TRUE(reread.m_bNewBehaviorFormat);
    // Loading requests both a rebuild of the mesh levels and a reload of the display models.
    EXPECT_TRUE(reread.m_bRebuildMeshLods && reread.m_bReloadDisplayModels);

    // A 21-character text names nothing; a 40-character text gives its first 16 bytes; a character outside
    // the alphabet ends the decoding there.
    CForceObject guids(nullptr);
    auto pGuids = ParseXmlText("<Extra><fmv2>TRUE</fmv2><Generators>"
                               "<Generator><guid>IAAAAAAAAAAAAAAAAAAAW</guid></Generator>"
                               "<G><guid>MAAAAAAAAAAAAAAAAAAAWkFBQUFBQUFBQUFBQUFB</guid></G>"
                               "<Generator><guid>QAA*AAAAAAAAAAAAAAAAWg==</guid></Generator>"
                               "</Generators></Extra>");
    // The flag is also accepted in capitals, and an entry counts whatever its element is called:
    // the one named G supplies 0x30.
    guids.LoadXml(*pGuids);
    EXPECT_TRUE(guids.m_bNewBehaviorFormat);
    // Decoding stopped before the last byte, so this GUID has no 0x5a there and GuidFromByte(0x40)
    // would not equal it.
    SGuid guidCut;
    guidCut.m_uiData1 = 0x40;
    EXPECT_EQ(guids.m_setSourceGeneratorGuids, (std::set<SGuid, SGuidByteLess>{GuidFromByte(0x30), guidCut}));
}

TEST_F(ForceObjectLifecycle, OlderBehaviourFormatBecomesOneEntry)
{
    // Only the word true marks the newer format; "1" is read as the older one.
    for (const char* szFlag : {"1", "true"})
    {
        SCOPED_TRACE(szFlag);
        CForceObject force(nullptr);
        m_sysApp.m_bLoading = true;
        auto pXml = ParseXmlText(std::string("<Extra><fmv2>") + szFlag + "</fmv2></Extra>");
        // The extra is read before the rows have their values, so at this point the format can
        // only be noted. The older rows can be turned into an entry only after they are filled in.
        force.LoadXml(*pXml);
        // The file's properties: the older rows and three listed entries.
        force.m_pMeshForceAction->SetClampedInt(0);
        force.m_pMeshCollideAction->SetClampedInt(2);
        // With the entry that every new force has, this makes three. The newer format keeps them
        // all, while the older one replaces them with a single entry built from the two action
        // rows.
        force.m_pBehaviors->AppendEntry();
        force.m_pBehaviors->AppendEntry();
        force.m_pType->SetClampedInt(6);
        force.GetKind();
        m_sysApp.m_bLoading = false;
        std::vector<SForceBehavior> vecBehaviors;
        force.GetBehaviors(vecBehaviors);
        if (std::string(szFlag) == "1")
        {
            EXPECT_FALSE(force.m_bNewBehaviorFormat);
            ASSERT_EQ(vecBehaviors.size(), 1u);
            EXPECT_EQ(vecBehaviors[0].m_nHiddenId, 0);
            EXPECT_EQ(vecBehaviors[0].m_strName, "Behavior 1");
            EXPECT_EQ(vecBehaviors[0].m_eForceAction, 0);
            EXPECT_EQ(vecBehaviors[0].m_eCollideAction, 2);
        }
        else
        {
            EXPECT_EQ(vecBehaviors.size(), 3u);
        }
    }
}

TEST_F(ForceObjectLifecycle, KindChangeRenamesUnlessLoading)
{
    // Takes the plain name first, so the second force of kind 3 has to be numbered.
    AddForce(3, "Twist");
    CForceObject* pForce = AddForce(1, "Magnet");
    pForce->m_pType->SetClampedInt(3);
    pForce->GetKind();
    EXPECT_EQ(pForce->GetName(), "Twist 2");
    // Cleared so that the check at the end sees only changes made from here on.
    m_model.m_bForcesChanged = false;
    // A kind that arrives with a document must not replace the name stored with it.
    m_sysApp.m_bLoading = true;
    pForce->m_pType->SetClampedInt(5);
    pForce->GetKind();
    EXPECT_EQ(pForce->GetName(), "Twist 2");
    // Renaming the force to its own name keeps it.
    m_sysApp.m_bLoading = false;
    // The search for a free name has to leave out the force itself, or its own name would count as
    // taken and get a new number.
    pForce->SetName("Twist 2");
    EXPECT_EQ(pForce->GetName(), "Twist 2");
    EXPECT_TRUE(m_model.m_bForcesChanged);
}

TEST_F(ForceObjectLifecycle, BehaviourIdsNamesAndTheLastEntry)
{
    CForceObject force(nullptr);
    force.m_pType->SetClampedInt(6);
    Child(force, 0, CForceObject::eBehaviorHiddenId)->SetClampedInt(0);
    force.m_pBehaviors->AppendEntry();
    // Leaves a gap in the ids. The next entry gets the highest id plus one, 3 + 1 = 4, not the
    // free 1, and its default name shows the id plus one, "Behavior 5".
    Child(force, 1, CForceObject::eBehaviorHiddenId)->SetClampedInt(3);
    force.m_pBehaviors->AppendEntry();
    std::vector<SForceBehavior> vecBehaviors;
    force.GetBehaviors(vecBehaviors);
    ASSERT_EQ(vecBehaviors.size(), 3u);
    EXPECT_EQ(vecBehaviors[2].m_nHiddenId, 4);
    EXPECT_EQ(vecBehaviors[2].m_strName, "Behavior 5");

    // Names that already differ are left alone, even when one looks like a numbered copy of the
    // other.
    const std::pair<const char*, const char*> aRenames[] = {{"Push", "Push"}, {"Push 2", "Push 2"}};
    for (int i = 0; i < 2; ++i)
        Child(force, i, CForceObject::eBehaviorName)->SetString(aRenames[i].first);
    force.GetKind();
    // "Push" and "Push 2" are both taken, so the number goes up to 3.
    Child(force, 2, CForceObject::eBehaviorName)->SetString("Push");
    force.GetKind();
    EXPECT_EQ(Child(force, 2, CForceObject::eBehaviorName)->GetString(), "Push 3");
    Child(force, 1, CForceObject::eBehaviorName)->SetString("Wall 7");
    force.GetKind();
    // A name that already ends in a number counts on from it, giving "Wall 8" rather than "Wall 7
    // 2".
    Child(force, 2, CForceObject::eBehaviorName)->SetString("Wall 7");
    force.GetKind();
    EXPECT_EQ(Child(force, 2, CForceObject::eBehaviorName)->GetString(), "Wall 8");
    Child(force, 1, CForceObject::eBehaviorName)->SetString("");
    force.GetKind();
    // One empty name is allowed. A second is numbered like any other duplicate, which leaves just
    // the space and the number.
    Child(force, 2, CForceObject::eBehaviorName)->SetString("");
    force.GetKind();
    EXPECT_EQ(Child(force, 2, CForceObject::eBehaviorName)->GetString(), " 2");

    // Removing every entry leaves one fresh entry.
    for (int i = 0; i < 3; ++i)
        force.m_pBehaviors->RemoveEntry(-1);
    // The read fills the emptied list again. With no earlier ids left to count from, numbering
    // starts over at 0 instead of going on from 4.
    force.GetBehaviors(vecBehaviors);
    ASSERT_EQ(vecBehaviors.size(), 1u);
    EXPECT_EQ(vecBehaviors[0].m_nHiddenId, 0);
    EXPECT_EQ(vecBehaviors[0].m_strName, "Behavior 1");
}

TEST_F(ForceObjectLifecycle, BandsScalingAndSelection)
{
    CForceObject* pForce = AddForce(0, "Direction");
    // The distance is now less than the falloff of 5, so the near edge would be 3 - 5 = -2 and is
    // held at 0.
    pForce->m_pAttenuationDistance->SetAsFloat(3.0);
    pForce->GetKind();
    EXPECT_FLOAT_EQ(pForce->m_fNear, 0.0f);
    EXPECT_FLOAT_EQ(pForce->m_fFar, 3.0f);

    pForce->SetTranslation(OxaVec3(100.0f, 200.0f, -300.0f));
    // Scaling converts lengths: both distances, both falloffs and the position shrink a
    // hundredfold, so 3 becomes 0.03 and 100 becomes 1.
    pForce->Scale(0.01f);
    EXPECT_FLOAT_EQ(static_cast<float>(pForce->m_pAttenuationDistance->GetFloat()), 0.03f);
    EXPECT_FLOAT_EQ(static_cast<float>(pForce->m_pAttenuationFalloff->GetFloat()), 0.05f);
    EXPECT_FLOAT_EQ(static_cast<float>(pForce->m_pAlignDistance->GetFloat()), 0.01f);
    EXPECT_FLOAT_EQ(static_cast<float>(pForce->m_pAlignFalloff->GetFloat()), 0.005f);
    EXPECT_FLOAT_EQ(pForce->GetTranslation().x, 1.0f);
    EXPECT_FLOAT_EQ(pForce->GetTranslation().z, -3.0f);
    // A direction force has no body to resize, so its uniform scale stays at 1; the geometry force
    // below takes the factor into that row.
    OxaProperty* pUniform = pForce->FindProperty("Transform:Scale:Uniform");
    EXPECT_FLOAT_EQ(static_cast<float>(pUniform->GetFloat()), 1.0f);
    CForceObject* pGeometry = AddForce(6, "Geometry");
    pGeometry->Scale(0.01f);
    EXPECT_FLOAT_EQ(static_cast<float>(pGeometry->FindProperty("Transform:Scale:Uniform")->GetFloat()), 0.01f);

    // Hidden and in another edit mode beforehand, so that selecting has both to undo: it returns
    // the mode to 0 and shows the force again.
    pForce->SetHidden(true);
    m_sysApp.m_nEditMode = 2;
    pForce->SetSelected(true);
    EXPECT_EQ(m_sysApp.m_nEditMode, 0);
    EXPECT_TRUE(pForce->IsSelected());
    EXPECT_FALSE(pForce->IsHidden());
    // Deselecting is not the mirror of selecting: it leaves a hidden force hidden.
    pForce->SetHidden(true);
    pForce->SetSelected(false);
    EXPECT_FALSE(pForce->IsSelected());
    EXPECT_TRUE(pForce->IsHidden());
}

TEST_F(ForceObjectLifecycle, SelectGeneratorsSelectsTheSavedSourcesAndDropsMissingOnes)
{
    CGenerator* pGenerator = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
    ASSERT_NE(pGenerator, nullptr);
    // Makes sure that a selected state seen later comes from the force's row.
    pGenerator->SetSelected(false);
    CForceObject* pForce = AddForce(6, "Geometry");
    pForce->m_pMeshSource->SetClampedInt(1);
    pForce->GetKind();
    // One GUID belongs to a generator in the model and the other to none.
    pForce->m_setSourceGeneratorGuids = {pGenerator->GetGuid(), GuidFromByte(0x77)};
    // Drops calls logged during the setup, so the comparison below counts only those made by the
    // row.
    m_sysApp.m_vecSelectAll.clear();
    // Writing 1 works like pressing a button: the selection changes during the write, with no read
    // of the force needed to start it.
    pForce->m_pSelectGenerators->SetClampedInt(1);
    EXPECT_EQ(m_sysApp.m_vecSelectAll, std::vector<bool>{false});
    EXPECT_TRUE(pGenerator->IsSelected());
    // The GUID without a generator is removed from the force's own set too, so it would no longer
    // be saved.
    EXPECT_EQ(pForce->m_setSourceGeneratorGuids.size(), 1u);
}

// Whoever moves, turns or rescales a force (the gizmo, the property pane, an undo step), its generators hear of
// it; a change beside the transform does not make them recompute.
TEST_F(ForceObjectLifecycle, ATransformChangeTellsTheGeneratorsAndOtherRowsDoNot)
{
    struct SCase
    {
        const char* m_pszWhat;
        std::function<void(CForceObject&)> m_change;
        bool m_bQueued;
    };
    // Each case makes a single change. The attenuation range is the contrast: it alters the force
    // but not its transform, so nothing is queued.
    const SCase aCases[] = {
        {"moved", [](CForceObject& f) { f.SetTranslation(OxaVec3(1, 2, 3)); }, true},
        {"turned", [](CForceObject& f) { f.SetRotation(OxaVec4(0, 0, 1, 30)); }, true},
        {"grown on Z",
         [](CForceObject& f) { f.GetTransformProperty(OxaTransform::eScaleZ)->SetAsFloat(2.0); }, true},
        {"grown uniformly",
         [](CForceObject& f) { f.GetTransformProperty(OxaTransform::eScaleUniform)->SetAsFloat(3.0); }, true},
        {"its range changed", [](CForceObject& f) { f.m_pAttenuationDistance->SetAsFloat(7.0); }, false},
    };
    for (const SCase& c : aCases)
    {
        CForceObject* pForce = AddForce(0, "Gust");
        // Creating and naming the force leaves changes pending. They must be handled before the
        // set is cleared, or they would be counted as the effect of the case.
        pForce->GetKind(); // a read runs the change pass
        m_model.m_setChangedObjects.clear();
        c.m_change(*pForce);
        pForce->GetKind(); // a read runs the change pass
        EXPECT_EQ(m_model.m_setChangedObjects.count(pForce), c.m_bQueued ? 1u : 0u) << c.m_pszWhat;
    }
}
