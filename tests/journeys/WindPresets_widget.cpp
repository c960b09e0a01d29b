// A user opens the bundled sample tree, whose branch generators carry visual-effects wind, and lets the wind
// wizard set its wind up as an ornamental tree and then as grass. The wizard's dialog is not built yet: the journey
// hands its answers to the visual-effects step that the dialog's OK runs, on the open tree's wind object, and
// looks at the tree and its wind.
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"
#include "wind/WindWizard.h"

#include <map>
#include <string>

namespace
{
using WindPresetsJourney = CJourneyTest;

// The number of instances of each generator, by name.
std::map<std::string, size_t> CountInstances(const CTreeModel& model)
{
    std::map<std::string, size_t> mapCounts;
    for (const CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr)
            mapCounts[pGenerator->GetName()] = pGenerator->m_vecNodes.size();
    return mapCounts;
}

float Real(CFan& fan, const char* szName)
{
    OxaProperty* pProperty = fan.FindProperty(szName);
    return pProperty != nullptr ? static_cast<float>(pProperty->GetFloat()) : -1.0f;
}
} // namespace

TEST_F(WindPresetsJourney, OrnamentalTreeThenGrass)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    CTreeModel& model = ActiveModel();
    CFan& fan = *model.m_pFan;
    SaveStep("1-opened", GrabView());
    const std::map<std::string, size_t> mapOpened = CountInstances(model);
    ASSERT_EQ(mapOpened.at("Branches"), 12u);
    int nComputes = model.m_nComputeCounter;

    // "Ornamental, cultivated tree", "Set them for me", "Breezy", small rustly leaves, the leaves as leaves.
    SWindWizardAnswers answers;
    answers.m_nModel = 2;
    answers.m_nWeightsAndLevels = 0;
    answers.m_nConditions = 0;
    answers.m_nLeafDescription = 0;
    answers.m_vecGeneratorClasses = {0};
    ApplyVisualEffectsWizard(fan, answers);
    EXPECT_TRUE(model.m_bFullRecompute);
    // The next frame of the view recomputes every generator.
    GrabView();
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("2-ornamental-tree", GrabView());
    EXPECT_GT(model.m_nComputeCounter, nComputes);
    nComputes = model.m_nComputeCounter;
    EXPECT_FLOAT_EQ(Real(fan, "Settings:Strength response time"), 11.0f);
    EXPECT_FLOAT_EQ(Real(fan, "VFX Branch Motion:Level 2:Independence"), 1.5f);
    EXPECT_FLOAT_EQ(Real(fan, "VFX Frond Motion:Group 1:Turbulence:Independence"), 0.0f);
    EXPECT_FLOAT_EQ(Real(fan, "Gusting:Frequency"), 1.0f);
    EXPECT_TRUE(fan.m_pEnabled->GetClampedBool());
    // The recomputed tree is the tree that opened.
    EXPECT_EQ(CountInstances(model), mapOpened);

    answers.m_nModel = 5; // "Grass"
    ApplyVisualEffectsWizard(fan, answers);
    GrabView();
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-grass", GrabView());
    EXPECT_GT(model.m_nComputeCounter, nComputes);
    EXPECT_FLOAT_EQ(Real(fan, "Settings:Strength response time"), 10.0f);
    EXPECT_FLOAT_EQ(Real(fan, "VFX Frond Motion:Group 1:Turbulence:Ripple"), 1.0f);
    auto* pFlexibility = static_cast<CSplineProperty*>(fan.FindProperty("VFX Branch Motion:Level 1:Flexibility"));
    ASSERT_NE(pFlexibility, nullptr);
    ASSERT_NE(pFlexibility->FindProfileSpline(), nullptr);
    EXPECT_FLOAT_EQ(pFlexibility->FindProfileSpline()->GetControlPoints().front().position.y, 1.0f);
    EXPECT_EQ(CountInstances(model), mapOpened);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
