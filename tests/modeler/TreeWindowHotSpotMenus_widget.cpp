// The view's hot-spot menus (LOD, wind, light) as a user meets them: the entries each shows for the model's state,
// and what a chosen entry changes. The menus are driven with the keyboard once they are open.
#include "MenuScript.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "render/Light.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"
#include "wind/WindConfig.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <utility>
#include <gtest/gtest.h>


using namespace menu_script;

namespace
{
// Keeps the fan visibility in memory, so the getter returns what a menu entry stored, and logs
// each status text in order. Visibility starts at 1, so a 2 read after choosing "Never" can only
// come from a write.
class CMenuSysApp : public CRecordingSysApp
{
    public:
        int GetFanVisibility() override { return m_nFanVisibility; }
        void SetFanVisibility(int nVisibility) override { m_nFanVisibility = nVisibility; }
        void SetStatusText(const std::string& strText) override { m_vecStatusTexts.push_back(strText); }
        int m_nFanVisibility = 1;
        std::vector<std::string> m_vecStatusTexts;
};

// A branch instance that starts wind level 1, of a set length.
class CLevelOneNode : public CScriptedNode
{
    public:
        // The length of 4 feeds the expected weight in the automatic weights test: 1 / (0.05 * 4)
        // = 5.
        CLevelOneNode() : CScriptedNode("level one") { m_fnLength = [](const CScriptedNode&) { return 4.0f; }; }
        int GetWindHierarchyLevel() const override { return 1; }
        bool IsDisplayable(bool) override { return true; }
};

class TreeWindowHotSpotMenusTest : public ::testing::Test
{
    protected:
        CTreeModel& Model() { return m_window.GetTreeModel(); }

        CMenuSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
};
} // namespace

TEST_F(TreeWindowHotSpotMenusTest, TheWindMenuOfTheSimpleWindTypeHoldsOnlyTheEditEntriesTheSwitchAndTheFan)
{
    CFan* pFan = Model().m_pFan;
    ASSERT_NE(pFan, nullptr);
    // The model's wind type follows the fan's mode whenever the fan applies its settings.
    pFan->m_pMode->SetClampedInt(3);
    // Checks that mode 3 gives the type written into the model's configuration next, so the fan
    // and the model agree when the menu is built.
    ASSERT_EQ(pFan->GetWindType(), eWindTypeLumberyard);
    Model().m_sWindConfig.Type = eWindTypeLumberyard;
    // The script must be set before the call that opens the menu, and it serves that one menu
    // only. An empty path chooses nothing and just records the entries.
    auto pScript = ScriptNextMenu({});
    m_window.SlotNewWindMenu();
    ASSERT_TRUE(pScript->m_bOpened);
    // In the recorded list "-" is a separator and a leading "[" marks a submenu. The part after
    // the tab is the shortcut text that Qt shows beside the entry.
    EXPECT_EQ(pScript->m_vecEntries,
              (std::vector<std::string>{"Edit wind properties...", "Edit selected object's wind properties", "-",
                                        "Enabled\t8", "-", "[Show fan"}));

    pFan->m_pMode->SetClampedInt(0);
    Model().m_sWindConfig.Type = eWindTypeVfx;
    pScript = ScriptNextMenu({});
    m_window.SlotNewWindMenu();
    EXPECT_EQ(pScript->m_vecEntries,
              (std::vector<std::string>{"Edit wind properties...", "Edit selected object's wind properties", "-",
                                        "Enabled\t8", "Gusting", "-", "Wind wizard...", "[Set conditions", "-",
                                        "Copy", "Paste", "-", "[Show fan"}));
}

TEST_F(TreeWindowHotSpotMenusTest, TheWindMenusEntriesCarryOutTheirCommands)
{
    CFan* pFan = Model().m_pFan;
    ASSERT_NE(pFan, nullptr);
    Model().m_sWindConfig.Type = eWindTypeVfx;

    // "Show fan" > "Never" stores visibility 2; the checked entry follows the stored one.
    auto pScript = ScriptNextMenu({"Show fan", "Never"});
    m_window.SlotNewWindMenu();
    EXPECT_TRUE(pScript->m_bPathFound);
    EXPECT_EQ(m_sysApp.m_nFanVisibility, 2);

    // "Enabled\t8" switches the wind on, and the menu then shows it checked.
    ASSERT_FALSE(Model().IsWindOn());
    pScript = ScriptNextMenu({"Enabled\t8"});
    m_window.SlotNewWindMenu();
    EXPECT_TRUE(Model().IsWindOn());
    // The checked entries are recorded before the chosen one takes effect, so the new state of the
    // switch shows only when the menu is opened again.
    pScript = ScriptNextMenu({});
    m_window.SlotNewWindMenu();
    EXPECT_NE(std::find(pScript->m_vecChecked.begin(), pScript->m_vecChecked.end(), "Enabled\t8"),
              pScript->m_vecChecked.end());

    // "Edit selected object's wind properties" searches the property pane for the wind rows.
    m_window.ApplyWindMenuCode(2);
    // Stops the test here if no text arrived, since calling back() on an empty vector is
    // undefined.
    ASSERT_FALSE(m_sysApp.m_vecStatusTexts.empty());
    EXPECT_EQ(m_sysApp.m_vecStatusTexts.back(), "Wind");
}

TEST_F(TreeWindowHotSpotMenusTest, EachConditionCodeAppliesItsOwnWeather)
{
    // Every setting of the fan, a curve by its value and variance.
    const auto Values = [](CFan& fan) {
        // Flattens the fan into one string of "name=value;" parts that can be compared whole. A
        // curve adds its two numbers, so value 0.5 and variance 0.1 append "/0.500000/0.100000".
        // Indices without a property are skipped.
        std::string strValues;
        for (int i = 0; i < fan.GetPropertyCount(); ++i)
            if (OxaProperty* pProperty = fan.GetProperty(i))
            {
                strValues += pProperty->GetName() + "=" + pProperty->GetValueText();
                if (auto* pCurve = dynamic_cast<CSplineProperty*>(pProperty))
                    strValues += "/" + std::to_string(pCurve->m_fValue) + "/" + std::to_string(pCurve->m_fVariance);
                strValues += ";";
            }
        return strValues;
    };
    // The five codes write what the fan's own conditions 0 to 4 write, and no two conditions write the same.
    std::vector<std::string> vecSeen;
    for (int i = 0; i < 5; ++i)
    {
        // Two new windows in each pass, so settings from an earlier condition can't leak into
        // either side of the comparison.
        CTreeWindow reference;
        CFan* pExpected = reference.GetTreeModel().m_pFan;
        CTreeWindow window;
        CFan* pFan = window.GetTreeModel().m_pFan;
        ASSERT_TRUE(pFan != nullptr && pExpected != nullptr);
        pExpected->ApplyWindConditions(static_cast<unsigned int>(i));
        window.ApplyWindMenuCode(100 + i);
        const std::string vecValues = Values(*pFan);
        EXPECT_EQ(vecValues, Values(*pExpected)) << "code " << 100 + i;
        // Without this check the loop would also pass if both routes ignored their argument and
        // wrote the same weather for all five codes.
        EXPECT_EQ(std::find(vecSeen.begin(), vecSeen.end(), vecValues), vecSeen.end()) << "code " << 100 + i;
        vecSeen.push_back(vecValues);
    }

    // Chosen from the menu, the first and the last entry of "Set conditions" apply their own weather.
    Model().m_sWindConfig.Type = eWindTypeVfx;
    const std::pair<const char*, unsigned int> aEntries[] = {{"Breezy", 0u}, {"Stormy", 4u}};
    for (const auto& [szEntry, uConditions] : aEntries)
    {
        // The reference starts fresh, while m_window still carries Breezy's settings into the
        // Stormy pass. The match therefore also shows that Stormy leaves no visible setting of
        // Breezy behind.
        CTreeWindow reference;
        ASSERT_NE(reference.GetTreeModel().m_pFan, nullptr);
        reference.GetTreeModel().m_pFan->ApplyWindConditions(uConditions);
        const auto pScript = ScriptNextMenu({"Set conditions", szEntry});
        m_window.SlotNewWindMenu();
        EXPECT_TRUE(pScript->m_bPathFound) << szEntry;
        EXPECT_EQ(Values(*Model().m_pFan), Values(*reference.GetTreeModel().m_pFan)) << szEntry;
    }
}

TEST_F(TreeWindowHotSpotMenusTest, TheFansOwnCommandsDoNothingWithoutAFan)
{
    CFan* pFan = Model().m_pFan;
    // Only the pointer is taken out. The fan itself lives on, so it can be inspected afterwards,
    // and it is put back before the window is destroyed.
    Model().m_pFan = nullptr;
    for (int nCode : {0, 6, 7, 8, 9, 10, 100, 104, 55})
        m_window.ApplyWindMenuCode(nCode);
    Model().m_pFan = pFan;
    // The detached fan must still be switched off, and no undo step may have been recorded for a
    // command that had nothing to act on.
    EXPECT_FALSE(pFan->m_pEnabled->GetClampedBool());
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

TEST_F(TreeWindowHotSpotMenusTest, TheLodMenuShowsItsModesOnlyWithLodOnAndSetsTheChosenOne)
{
    ASSERT_NE(Model().m_pRootNode, nullptr);
    Model().m_bLodEnabled = false;
    auto pScript = ScriptNextMenu({});
    m_window.ShowLodMenu();
    EXPECT_EQ(pScript->m_vecEntries, (std::vector<std::string>{"LOD enabled"}));

    Model().m_bLodEnabled = true;
    // Mode 0 is "Manual". Starting there makes the later 2 from "Far" a visible change, and the
    // last step then has to bring 2 back to 0.
    Model().m_eLodPreviewMode = 0;
    pScript = ScriptNextMenu({"Screen area", "Far"});
    m_window.ShowLodMenu();
    EXPECT_EQ(pScript->m_vecEntries, (std::vector<std::string>{"LOD enabled", "-", "Manual", "[Screen area"}));
    // "Manual" is still the checked mode although this same script picks "Far", because the list
    // is taken as the menu opens.
    EXPECT_EQ(pScript->m_vecChecked, (std::vector<std::string>{"LOD enabled", "Manual"}));
    EXPECT_EQ(Model().m_eLodPreviewMode, 2);

    pScript = ScriptNextMenu({"Manual"});
    m_window.ShowLodMenu();
    EXPECT_EQ(Model().m_eLodPreviewMode, 0);
}

TEST_F(TreeWindowHotSpotMenusTest, TheLightMenuRecordsTheShadowQualityAndChangesOnlyWhatDiffers)
{
    OxaLight* pLight = Model().m_pLight;
    ASSERT_NE(pLight, nullptr);
    OxaProperty* pQuality = pLight->GetLightProperty(OxaLight::eShadowsQuality);
    ASSERT_NE(pQuality, nullptr);
    // Set to the value that "Medium quality" stands for, so the first choice changes nothing.
    pQuality->SetClampedInt(2);

    auto pScript = ScriptNextMenu({"Shadows", "Medium quality"});
    m_window.ShowLightMenu(pLight);
    ASSERT_TRUE(pScript->m_bPathFound);
    EXPECT_EQ(pScript->m_vecEntries,
              (std::vector<std::string>{"Edit light properties...", "[Presets", "[Shadows", "[Ambient occlusion"}));
    // Choosing the quality already in force still records a step. The value stays 2, and "Ultra
    // quality" below then raises it to 5 with a second step.
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps().back().m_strDescription, "shadow quality");
    EXPECT_EQ(pQuality->GetClampedInt(), 2);

    pScript = ScriptNextMenu({"Shadows", "Ultra quality"});
    m_window.ShowLightMenu(pLight);
    EXPECT_EQ(pQuality->GetClampedInt(), 5);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 2u);

    // A cancelled menu records nothing.
    pScript = ScriptNextMenu({});
    m_window.ShowLightMenu(pLight);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 2u);

    // "Edit light properties..." selects the light alone.
    pScript = ScriptNextMenu({"Edit light properties..."});
    m_window.ShowLightMenu(pLight);
    EXPECT_TRUE(pLight->IsSelected());
}

TEST_F(TreeWindowHotSpotMenusTest, ALightPresetChosenFromTheMenuIsAppliedWithItsUndoStep)
{
    OxaLight* pLight = Model().m_pLight;
    ASSERT_NE(pLight, nullptr);
    // Two presets of the test's own (the application's list is read with the view's graphics).
    SLightPreset warm;
    warm.m_strName = "Warm test light";
    warm.m_vecDirectionalColor = OxaVec3(1.0f, 0.6f, 0.2f);
    // Copied from the warm preset, so the two differ only in name and directional colour, and the
    // colour alone tells which one was applied.
    SLightPreset cold = warm;
    cold.m_strName = "Cold test light";
    cold.m_vecDirectionalColor = OxaVec3(0.2f, 0.4f, 1.0f);
    pLight->m_vecPresets = {warm, cold};
    const QString strPreset = QString::fromStdString(pLight->m_vecPresets[1].m_strName);
    OxaProperty* pColor = pLight->GetLightProperty(OxaLight::eDirectionalColor);
    auto pScript = ScriptNextMenu({"Presets", strPreset});
    m_window.ShowLightMenu(pLight);
    ASSERT_TRUE(pScript->m_bPathFound);
    ASSERT_FALSE(m_sysApp.GetUndoSteps().empty());
    EXPECT_EQ(m_sysApp.GetUndoSteps().back().m_strDescription, "lighting preset");

    // What the menu applied is what applying that preset directly gives.
    CTreeWindow reference;
    OxaLight* pExpected = reference.GetTreeModel().m_pLight;
    pExpected->m_vecPresets = {warm, cold};
    pExpected->ApplyLightPreset(1);
    // A control window with no preset applied. Without it, the comparison below would also hold if
    // applying a preset did nothing on either side.
    CTreeWindow untouched;
    EXPECT_NE(untouched.GetTreeModel().m_pLight->GetLightProperty(OxaLight::eDirectionalColor)->GetValueText(),
              pColor->GetValueText())
        << "the preset changed the colour";
    EXPECT_EQ(pColor->GetValueText(), pExpected->GetLightProperty(OxaLight::eDirectionalColor)->GetValueText());
}

// "Set automatic wind weights" sets the level generators' weight curves with the response of the fan's mode: the
// first point's tangent length is 0 for mode 0, 0.2 for mode 1 and 0.3 for mode 2.
TEST_F(TreeWindowHotSpotMenusTest, AutomaticWindWeightsFollowTheFansMode)
{
    CTreeModel& model = Model();
    CFan* pFan = model.m_pFan;
    ASSERT_NE(pFan, nullptr);
    // The template comes back as a pointer to const while the generator takes a mutable one, hence
    // the cast.
    CGenerator* pBranches = CreateGenerator(&model, const_cast<CNode*>(model.GetNodeTemplate("Branch")));
    ASSERT_TRUE(pBranches != nullptr && pBranches->m_pTemplateNode != nullptr);
    CLevelOneNode node;
    // Linked both ways: the node knows its generator, and the generator lists the node.
    node.SetGenerator(pBranches);
    pBranches->AddNode(&node);
    // Appended only when missing, so the generator is never listed twice and the single erase at
    // the end removes it completely.
    if (std::find(model.m_vecComputeOrder.begin(), model.m_vecComputeOrder.end(), pBranches) ==
        model.m_vecComputeOrder.end())
        model.m_vecComputeOrder.push_back(pBranches);
    const int nCurve = pBranches->m_pTemplateNode->GetWindLevelCurveIndex();
    // Must hold before the cast to unsigned below, which would turn -1 into a huge index.
    ASSERT_GE(nCurve, 0);
    auto* pWeight = dynamic_cast<CSplineProperty*>(pBranches->GetPropertyByIndex(static_cast<uint32_t>(nCurve)));
    ASSERT_NE(pWeight, nullptr);
    // Mode 0 follows a non-zero case, so its length of 0 has to be written and can't be a
    // leftover. Mode 2 then repeats to show that the length rises again from 0.
    const struct
    {
            int m_nMode;
            float m_fFirstLength;
    } asCases[] = {{1, 0.2f}, {2, 0.3f}, {0, 0.0f}, {2, 0.3f}};
    for (const auto& c : asCases)
    {
        pFan->m_pMode->SetClampedInt(c.m_nMode);
        ASSERT_EQ(pFan->m_pMode->GetClampedInt(), c.m_nMode);
        // Put back to 0.5 in each pass, so the expected 5 has to be written anew every time.
        pWeight->SetValue(0.5f);
        m_window.ApplyWindMenuCode(10);
        SCOPED_TRACE(c.m_nMode);
        EXPECT_FLOAT_EQ(pWeight->m_fValue, 1.0f / (0.05f * 4.0f));
        ASSERT_NE(pWeight->FindProfileSpline(), nullptr);
        const auto& vecPoints = pWeight->FindProfileSpline()->GetControlPoints();
        ASSERT_EQ(vecPoints.size(), 2u);
        EXPECT_FLOAT_EQ(vecPoints[0].length, c.m_fFirstLength);
    }
    // The node is a local that dies at the end of this test, before the fixture's window does.
    // Emptying the list keeps the generator from holding a dangling pointer to it.
    pBranches->m_vecNodes.clear();
    model.m_vecComputeOrder.erase(std::find(model.m_vecComputeOrder.begin(), model.m_vecComputeOrder.end(), pBranches));
}
