// The growth wizard's work on a whole tree: each generator's growth defaults by its place in the tree, the root's
// leaf collision off, timeline growth on with a full regeneration, and one undo step that takes it all back.
#include "EditorDocumentSysApp.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "widgets/GrowthWizardDialog.h"

#include <QTableWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
class GrowthWizardTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_sysApp.NewDocument();
            m_pKit = std::make_unique<CSampleTreeKit>(SSampleTreeRecipe{"wizard", 3, 0, 4}, Model());
            ASSERT_TRUE(m_pKit->GetErrors().empty());
        }
        void TearDown() override
        {
            m_pKit.reset();
            m_sysApp.CloseDocument();
        }
        CTreeModel& Model() { return m_sysApp.Document().GetModel(); }
        static float Value(CGenerator* pGenerator, const char* szName)
        {
            OxaProperty* pProperty = pGenerator->FindProperty(szName);
            EXPECT_NE(pProperty, nullptr) << szName;
            if (pProperty == nullptr)
                return -999.0f;
            if (pProperty->IsSplineProperty())
                return static_cast<CSplineProperty*>(pProperty)->m_fValue;
            return pProperty->GetType() == OxaProperty::eTypeReal ? static_cast<float>(pProperty->GetFloat())
                                                                  : static_cast<float>(pProperty->GetInt());
        }
        static float Variance(CGenerator* pGenerator, const char* szName)
        {
            auto* pCurve = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szName));
            EXPECT_NE(pCurve, nullptr) << szName;
            return pCurve != nullptr ? pCurve->m_fVariance : -999.0f;
        }
        CGenerator* Root() { return Model().m_pRootNode->GetGenerator(); }
        // The values the wizard sets, for the comparison after undo.
        std::vector<float> Snapshot()
        {
            return {Value(m_pKit->Trunk(), "Growth:Timing:Style"),
                    Value(m_pKit->Trunk(), "Growth:Timing:Offset"),
                    Value(m_pKit->Branches(), "Growth:Timing:Style"),
                    Value(m_pKit->Branches(), "Growth:Timing:Start %"),
                    Value(m_pKit->Leaves(), "Growth:Speed scale"),
                    Variance(m_pKit->Leaves(), "Growth:Speed scale"),
                    Value(Root(), "Leaf Collision:Enabled")};
        }

        CEditorDocumentSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CSampleTreeKit> m_pKit;
};
} // namespace

TEST_F(GrowthWizardTest, GivesEachGeneratorItsGrowthDefaultsAndOneUndoTakesThemBack)
{
    ASSERT_NE(m_pKit->Leaves(), nullptr);
    Root()->FindProperty("Leaf Collision:Enabled")->SetInt(1);
    const std::vector<float> vecBefore = Snapshot();
    Model().m_bFullRecompute = false;

    CGrowthWizardDialog::Apply(Model());

    EXPECT_EQ(Value(m_pKit->Trunk(), "Growth:Timing:Style"), 0.0f);
    EXPECT_FLOAT_EQ(Value(m_pKit->Trunk(), "Growth:Timing:Offset"), 15.0f);
    EXPECT_EQ(Value(m_pKit->Branches(), "Growth:Timing:Style"), 1.0f);
    EXPECT_FLOAT_EQ(Value(m_pKit->Branches(), "Growth:Timing:Start %"), std::clamp(1.6f / 3.0f, 0.2f, 0.8f));
    EXPECT_FLOAT_EQ(Value(m_pKit->Leaves(), "Growth:Speed scale"), 0.75f);
    EXPECT_FLOAT_EQ(Variance(m_pKit->Leaves(), "Growth:Speed scale"), 0.25f);
    EXPECT_EQ(Value(Root(), "Leaf Collision:Enabled"), 0.0f);
    EXPECT_TRUE(Model().m_sTimelineData.m_bGrowth);
    EXPECT_TRUE(Model().m_bFullRecompute);

    std::vector<std::string> vecLabels;
    for (const auto& step : m_sysApp.GetUndoSteps())
        vecLabels.push_back(step.m_strDescription);
    EXPECT_EQ(vecLabels.size(), 4u) << "one record per generator: root, trunk, branches, leaves";
    EXPECT_TRUE(std::all_of(vecLabels.begin(), vecLabels.end(), [](const std::string& s) { return s == "growth wizard"; }));

    m_sysApp.Document().CloseUndoStep();
    ASSERT_TRUE(m_sysApp.Document().Undo());
    EXPECT_TRUE(m_sysApp.Document().GetUndoStack().empty()) << "the wizard was one step";
    EXPECT_EQ(Snapshot(), vecBefore);
}

TEST_F(GrowthWizardTest, DialogListsEveryGeneratorAndCancelChangesNothing)
{
    const std::vector<float> vecBefore = Snapshot();
    CGrowthWizardDialog dialog(nullptr, Model());
    const QTableWidget* pTable = dialog.GetTable();
    ASSERT_EQ(pTable->rowCount(), 4);
    // Root, trunk, branches, leaves in creation order: level and how each grows.
    const char* aszGrows[] = {"From its parent", "In place", "From its parent", "From its parent"};
    const int anLevels[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pTable->item(i, 1)->text().toInt(), anLevels[i]) << i;
        EXPECT_EQ(pTable->item(i, 2)->text(), aszGrows[i]) << i;
    }
    EXPECT_EQ(pTable->item(1, 0)->text().toStdString(), m_pKit->Trunk()->GetName());
    dialog.reject();
    EXPECT_EQ(Snapshot(), vecBefore);
    EXPECT_FALSE(Model().m_sTimelineData.m_bGrowth);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}
