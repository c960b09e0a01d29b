#include "RecordingSysApp.h"
#include "TestPropertyContainer.h"
#include "oxacommon/OxaInterpColorProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaVector.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <omp.h>

class PropertyContainer : public CRecordingSysAppTest
{
    protected:
        void SetUp() override
        {
            m_pLength = m_container.AddProperty("Spine:Length", OxaProperty::eTypeReal, true);
            m_pCount = m_container.AddProperty("Spine:Count", OxaProperty::eTypeInteger, true);
            m_pReset = m_container.AddProperty("Actions:Reset", OxaProperty::eTypeBoolean, false);
            m_container.m_setActionProperties.insert(m_pReset);
            // Start clean: new properties carry the changed flag until their container first applies.
            m_container.NotifyPropertyChanged(OxaPropertyContainer::eNotifyDirty, nullptr);
            m_pCount->GetInt();
            m_container.m_nPropertiesChanged = 0;
        }

        CTestPropertyContainer m_container;
        OxaProperty* m_pLength = nullptr;
        OxaProperty* m_pCount = nullptr;
        OxaProperty* m_pReset = nullptr;
};

TEST_F(PropertyContainer, StoreMarksDirtyAndTheNextReadAppliesOnce)
{
    EXPECT_FALSE(m_container.IsDirty());
    bool bLengthChangedInside = false, bCountChangedInside = true;
    m_container.m_fnInsidePropertiesChanged = [&] {
        bLengthChangedInside = m_pLength->IsChanged();
        bCountChangedInside = m_pCount->IsChanged();
        EXPECT_TRUE(m_container.IsApplyingChanges());
        EXPECT_EQ(m_pLength->GetFloat(), 2.5); // reads inside see the new value and do not recurse
    };

    m_pLength->SetAsFloat(2.5);
    EXPECT_TRUE(m_container.IsDirty());
    EXPECT_EQ(m_container.m_nPropertiesChanged, 0);

    EXPECT_EQ(m_pCount->GetInt(), 0); // a read of any notifying property applies
    EXPECT_EQ(m_container.m_nPropertiesChanged, 1);
    EXPECT_TRUE(bLengthChangedInside);
    EXPECT_FALSE(bCountChangedInside);
    EXPECT_FALSE(m_pLength->IsChanged());
    EXPECT_FALSE(m_container.IsDirty());
    EXPECT_FALSE(m_container.IsApplyingChanges());

    m_pLength->GetFloat();
    EXPECT_EQ(m_container.m_nPropertiesChanged, 1);
}

TEST_F(PropertyContainer, StoresInsidePropertiesChangedDoNotCauseASecondRun)
{
    m_container.m_fnInsidePropertiesChanged = [&] { m_pCount->SetInt(m_pCount->GetInt() + 1); };
    m_pLength->SetAsFloat(1.0);
    m_pLength->GetFloat();
    EXPECT_EQ(m_container.m_nPropertiesChanged, 1);
    EXPECT_FALSE(m_container.IsDirty());
    EXPECT_EQ(m_pCount->GetInt(), 1);
    EXPECT_EQ(m_container.m_nPropertiesChanged, 1);
}

TEST_F(PropertyContainer, UnchangedStoresDoNotNotifyButStringStoresAlwaysDo)
{
    m_pCount->SetInt(0);
    EXPECT_FALSE(m_container.IsDirty());
    OxaProperty* pPath = m_container.AddProperty("Files:Texture", OxaProperty::eTypeFilename, true);
    pPath->SetString("");
    EXPECT_TRUE(m_container.IsDirty());
}

TEST_F(PropertyContainer, NonNotifyingPropertiesNeitherMarkNorApply)
{
    m_pLength->SetNotifying(false);
    m_pLength->SetAsFloat(4.0);
    EXPECT_FALSE(m_container.IsDirty());
    m_pCount->SetInt(3);
    m_pLength->GetFloat(); // does not apply for its container
    EXPECT_EQ(m_container.m_nPropertiesChanged, 0);
    m_pCount->GetInt();
    EXPECT_EQ(m_container.m_nPropertiesChanged, 1);
}

TEST_F(PropertyContainer, ActionPropertyRunsAtOnceAndLeavesTheContainerClean)
{
    m_pReset->SetInt(1);
    ASSERT_EQ(m_container.m_vecActions.size(), 1u);
    EXPECT_EQ(m_container.m_vecActions[0], m_pReset);
    EXPECT_FALSE(m_container.IsDirty());
    EXPECT_TRUE(m_pReset->IsChanged());
    m_pCount->GetInt();
    EXPECT_EQ(m_container.m_nPropertiesChanged, 0);
}

TEST_F(PropertyContainer, NotifyModesFromMultiProperties)
{
    m_container.NotifyPropertyChanged(OxaPropertyContainer::eNotifyDirty, nullptr);
    EXPECT_TRUE(m_container.IsDirty());
    m_pCount->GetInt();
    m_container.NotifyPropertyChanged(OxaPropertyContainer::eNotifyChanged | OxaPropertyContainer::eNotifyDirty,
                                      m_pLength);
    EXPECT_TRUE(m_container.IsDirty());
    EXPECT_TRUE(m_pLength->IsChanged());
    EXPECT_TRUE(m_container.m_vecActions.empty());
}

TEST_F(PropertyContainer, PendingChangesAppliedOnTheGuiThreadAreReadByWorkers)
{
    m_pLength->SetAsFloat(3.0);
    m_pLength->GetFloat(); // applied before the parallel work, as the compute code does
    double adSeen[64] = {};
#pragma omp parallel for num_threads(8)
    for (int i = 0; i < 64; ++i)
        adSeen[i] = m_pLength->GetFloat();
    for (double dSeen : adSeen)
        EXPECT_EQ(dSeen, 3.0);
    EXPECT_EQ(m_container.m_nPropertiesChanged, 1);
}

TEST_F(PropertyContainer, AddPropertyDefaultsAndDuplicateNames)
{
    OxaProperty* pBoolean = m_container.AddProperty("Flags:On", OxaProperty::eTypeBoolean, false);
    OxaProperty* pColor = m_container.AddProperty("Look:Tint", OxaProperty::eTypeColor, true);
    EXPECT_EQ(pBoolean->GetMinimum(), 0.0f);
    EXPECT_EQ(pBoolean->GetMaximum(), 1.0f);
    EXPECT_FALSE(pBoolean->IsSaved());
    EXPECT_EQ(pColor->GetValueWord(), 0xFFFFFFFFu);
    EXPECT_EQ(pColor->GetOwner(), &m_container);
    EXPECT_TRUE(pColor->IsSaved());
    EXPECT_TRUE(pColor->IsChanged());
    EXPECT_FALSE(m_container.IsDirty()); // creation stores nothing through the setters

    OxaProperty* pFirst = m_container.FindProperty("Spine:Length");
    OxaProperty* pSecond = m_container.AddProperty("Spine:Length", OxaProperty::eTypeReal, true);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(m_container.FindProperty("Spine:Length"), pFirst);
    EXPECT_EQ(m_container.FindProperty("spine:length"), nullptr);

    OxaProperty* pOther = m_container.AddProperty("Spine:Other", OxaProperty::eTypeReal, true);
    EXPECT_FALSE(pOther->SetName("Spine:Count"));
    EXPECT_EQ(pOther->GetName(), "Spine:Other");
    EXPECT_TRUE(pOther->SetName("Spine:Other"));
    EXPECT_TRUE(pOther->SetName("Spine:Third"));

    pOther->SetDisplayName("Third");
    EXPECT_EQ(m_container.FindPropertyByDisplayName("Third"), pOther);
    EXPECT_EQ(m_container.FindPropertyByDisplayName("Spine:Count"), m_pCount);
    EXPECT_EQ(m_container.FindPropertyByDisplayName("Nothing"), nullptr);
}

// FindProperty answers the first property of the list with the name after every change of names or order.
TEST_F(PropertyContainer, FindPropertyFollowsRenamesDeletionsAndMoves)
{
    OxaProperty* pSecondLength = m_container.AddProperty("Spine:Length", OxaProperty::eTypeReal, true);
    OxaProperty* pWidth = m_container.AddProperty("Spine:Width", OxaProperty::eTypeReal, true);

    ASSERT_TRUE(pWidth->SetName("Spine:Girth"));
    EXPECT_EQ(m_container.FindProperty("Spine:Width"), nullptr);
    EXPECT_EQ(m_container.FindProperty("Spine:Girth"), pWidth);

    m_container.DeleteProperty(m_pLength); // its namesake comes first now
    EXPECT_EQ(m_container.FindProperty("Spine:Length"), pSecondLength);
    OxaProperty* pThirdLength = m_container.AddProperty("Spine:Length", OxaProperty::eTypeReal, true);
    EXPECT_EQ(m_container.FindProperty("Spine:Length"), pSecondLength);
    ASSERT_TRUE(m_container.MoveProperty(pThirdLength, 0));
    EXPECT_EQ(m_container.FindProperty("Spine:Length"), pThirdLength);

    m_container.DeleteProperty(pThirdLength);
    m_container.DeleteProperty(pSecondLength);
    EXPECT_EQ(m_container.FindProperty("Spine:Length"), nullptr);
    EXPECT_EQ(m_container.FindProperty("Spine:Count"), m_pCount);

    // A gradient's companions are found under their new names, and no longer under the old ones.
    auto* pGradient = static_cast<OxaInterpColorProperty*>(
        m_container.AddProperty("Bark", OxaProperty::eTypeInterpolatedColor, true));
    ASSERT_TRUE(pGradient->SetName("Trunk"));
    EXPECT_EQ(m_container.FindProperty("Trunk:High color"), pGradient->GetHighColor());
    EXPECT_EQ(m_container.FindProperty("Bark:High color"), nullptr);
    EXPECT_EQ(m_container.FindProperty("Bark"), nullptr);
}

TEST_F(PropertyContainer, RefusedInsertionGivesNull)
{
    m_container.m_bRefuseInserts = true;
    EXPECT_EQ(m_container.AddProperty("Refused", OxaProperty::eTypeReal, true), nullptr);
    EXPECT_EQ(m_container.AddProperty("Refused gradient", OxaProperty::eTypeInterpolatedColor, true), nullptr);
    EXPECT_EQ(m_container.GetPropertyCount(), 3);
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(PropertyContainer, InterpolatedColorComesWithItsCompanions)
{
    OxaProperty* pProperty = m_container.AddProperty("Color:Leaf", OxaProperty::eTypeInterpolatedColor, true);
    ASSERT_NE(pProperty, nullptr);
    ASSERT_EQ(m_container.GetPropertyCount(), 7);
    const char* aszNames[] = {"Color:Leaf", "Color:Leaf:High color", "Color:Leaf:Low color",
                              "Color:Leaf:Interpolation"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m_container.GetProperty(3 + i)->GetName(), aszNames[i]);
        EXPECT_TRUE(m_container.GetProperty(3 + i)->IsSaved());
    }
    EXPECT_EQ(pProperty->GetType(), OxaProperty::eTypeColor);
    EXPECT_TRUE(pProperty->IsInterpolatedColor());
    EXPECT_EQ(pProperty->GetValueWord(), 0xFFFFFFFFu);

    auto* pGradient = static_cast<OxaInterpColorProperty*>(pProperty);
    EXPECT_EQ(pGradient->GetHighColor()->GetValueWord(), 0xFFFFFFFFu);
    EXPECT_EQ(pGradient->GetLowColor()->GetValueWord(), 0xFF000000u);
    EXPECT_EQ(pGradient->GetInterpolation()->GetType(), OxaProperty::eTypeReal);
    EXPECT_FALSE(pGradient->GetHighColor()->IsChanged());
    EXPECT_FALSE(pGradient->GetLowColor()->IsChanged());
    EXPECT_TRUE(m_container.IsDirty()); // the companions' first values went through the setters

    EXPECT_EQ(pGradient->GetFloat(), 1.0); // the blend value
    EXPECT_FALSE(pGradient->IsChanged());
    pGradient->GetLowColor()->SetColor(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_TRUE(pGradient->IsChanged()); // a companion's change counts
    pGradient->GetInterpolation()->SetAsFloat(0.25);
    EXPECT_EQ(pGradient->GetFloat(), 0.25);

    m_container.DeleteProperty(pProperty);
    EXPECT_EQ(m_container.GetPropertyCount(), 3);
    EXPECT_EQ(m_container.FindProperty("Color:Leaf:Low color"), nullptr);
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(PropertyContainer, RenamingAnInterpolatedColorRenamesItsCompanions)
{
    auto* pGradient = static_cast<OxaInterpColorProperty*>(
        m_container.AddProperty("Bark", OxaProperty::eTypeInterpolatedColor, true));
    EXPECT_TRUE(pGradient->SetName("Trunk"));
    EXPECT_EQ(pGradient->GetHighColor()->GetName(), "Trunk:High color");
    EXPECT_EQ(pGradient->GetInterpolation()->GetName(), "Trunk:Interpolation");

    EXPECT_FALSE(pGradient->SetName("Spine:Count")); // taken: nothing renamed
    EXPECT_EQ(pGradient->GetName(), "Trunk");
    EXPECT_EQ(pGradient->GetLowColor()->GetName(), "Trunk:Low color");

    m_container.AddProperty("Moss:Low color", OxaProperty::eTypeColor, true);
    EXPECT_FALSE(pGradient->SetName("Moss")); // one companion refused, the others follow
    EXPECT_EQ(pGradient->GetName(), "Moss");
    EXPECT_EQ(pGradient->GetHighColor()->GetName(), "Moss:High color");
    EXPECT_EQ(pGradient->GetLowColor()->GetName(), "Trunk:Low color");
    EXPECT_EQ(pGradient->GetInterpolation()->GetName(), "Moss:Interpolation");
}

TEST_F(PropertyContainer, DeletingACompanionAloneLeavesTheGradientUsable)
{
    auto* pGradient = static_cast<OxaInterpColorProperty*>(
        m_container.AddProperty("Bark", OxaProperty::eTypeInterpolatedColor, true));
    m_container.DeleteProperty(pGradient->GetInterpolation());
    EXPECT_EQ(pGradient->GetInterpolation(), nullptr);
    EXPECT_EQ(pGradient->GetInt(), -1); // its own colour word, opaque white
    EXPECT_FALSE(pGradient->IsChanged());
    m_container.DeleteProperty(pGradient);
    EXPECT_EQ(m_container.GetPropertyCount(), 3);
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(PropertyContainer, DeletePropertyWarnsOnNullAndOnForeignProperties)
{
    m_container.DeleteProperty(nullptr);
    EXPECT_EQ(m_sysApp.GetPrints(),
              std::vector<std::string>{"<warning> OxaPropertyContainer - NULL passed to DeleteProperty\n"});

    m_sysApp.Clear();
    CTestPropertyContainer other;
    other.SetName("Other");
    m_container.SetName("Mine");
    OxaProperty* pForeign = other.AddProperty("Size", OxaProperty::eTypeReal, true);
    m_container.DeleteProperty(pForeign);
    EXPECT_EQ(m_sysApp.GetPrints(), std::vector<std::string>{"<warning> OxaPropertyContainer - property [Other.Size] "
                                                             "passed to DeleteProperty of [Mine] is not one of its "
                                                             "properties\n"});
    EXPECT_EQ(other.FindProperty("Size"), pForeign); // still owned and alive
    pForeign->SetAsFloat(2.0);
    EXPECT_EQ(pForeign->GetFloat(), 2.0);
    EXPECT_EQ(m_container.GetPropertyCount(), 3);
}

TEST_F(PropertyContainer, TooltipsAndHookDefaults)
{
    OxaProperty* pThis = m_container.AddProperty("Reserved:This", OxaProperty::eTypeContainerObject, false);
    EXPECT_EQ(m_container.GetPropertyTooltip(pThis), "Object pointer to this object");
    EXPECT_EQ(m_container.GetPropertyTooltip(m_pLength), "");
    EXPECT_EQ(m_container.GetPropertyFileFilter(m_pLength), "");
    EXPECT_TRUE(m_container.IsPropertyVisible(m_pLength));
    EXPECT_EQ(m_container.GetTypeName(), "TestContainer");
    EXPECT_TRUE(m_container.GetCommandNames().empty());
    EXPECT_FALSE(m_container.ExecuteCommand("anything", nullptr));
    EXPECT_EQ(m_container.GetIcon(), nullptr);
    EXPECT_FALSE(m_container.IsAnimating());
    EXPECT_EQ(*m_container.GetDisplayColor(), OxaVec4(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(m_container.GetBounds(), OxaVec4(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX));
    m_container.SetSelected(true);
    m_container.SetFlagged(true);
    EXPECT_TRUE(m_container.IsSelected());
    EXPECT_TRUE(m_container.IsFlagged());
    EXPECT_EQ(m_container.GetProperty(99), nullptr);
}

namespace
{
// A property that stores into a sibling while the container destroys it, to observe the sibling.
class CProbeProperty : public OxaProperty
{
    public:
        explicit CProbeProperty(std::string& strSeen) : m_strSeen(strSeen) {}
        ~CProbeProperty() override
        {
            m_pSibling->SetChanged(false);
            m_pSibling->SetAsFloat(9.0);
            m_strSeen = m_pSibling->GetFullName() + (m_pSibling->IsChanged() ? " notified" : " quiet");
        }
        OxaProperty* m_pSibling = nullptr;

    private:
        std::string& m_strSeen;
};
} // namespace

TEST_F(PropertyContainer, StoresDuringDestructionNotifyNobody)
{
    std::string strSeen;
    auto* pContainer = new CTestPropertyContainer;
    pContainer->SetName("Doomed");
    auto* pProbe = new CProbeProperty(strSeen);
    pProbe->SetOwner(pContainer);
    pContainer->InsertProperty(pProbe);
    pProbe->m_pSibling = pContainer->AddProperty("Late", OxaProperty::eTypeReal, true);
    delete pContainer; // destroys the probe first, the sibling after it
    EXPECT_EQ(strSeen, "(no container).Late quiet");
}
