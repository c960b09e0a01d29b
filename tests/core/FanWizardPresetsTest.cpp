// The wind wizard's visual-effects presets: the frame the seven presets share, the generators' wind levels and
// weights, the leaf step, each preset's numbers and write order, and the wizard's call of the chosen preset.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "wind/Fan.h"
#include "wind/WindConfig.h"
#include "wind/WindWizard.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Named apart from the other wind tests that share its unity batch.
namespace fan_wizard_presets_test
{
namespace
{
// The active tree window shows the visual-effects wind; Value changes of curves are logged in call order.
class CWizardSysApp : public CRecordingSysApp
{
    public:
        int GetActiveWindType() override { return eWindTypeVfx; }
        void OnCurvePropertyChanged(const std::string& strName) override
        {
            if (m_pLog != nullptr)
                m_pLog->push_back(strName);
        }
        std::vector<std::string>* m_pLog = nullptr;
};

// A wind object that logs every plain property it is notified about (the container is asked whether the changed
// property is an action), into the same log as the curve Values.
class CRecordingFan : public CFan
{
    public:
        using CFan::CFan;
        bool IsActionProperty(OxaProperty* pProperty) override
        {
            if (m_pLog != nullptr && pProperty != nullptr)
                m_pLog->push_back(pProperty->GetName());
            return CFan::IsActionProperty(pProperty);
        }
        std::vector<std::string>* m_pLog = nullptr;
};

// A node type that answers the wizard's questions as the test sets them and records what it is told.
class CWindFakeNode : public CScriptedNode
{
    public:
        using CScriptedNode::CScriptedNode;
        bool UsesWind(const std::vector<OxaProperty*>&) const override { return m_bUsesWind; }
        bool IsFrondType() const override { return m_bFrond; }
        void SetupWindDefaults(const std::vector<OxaProperty*>&, int nClass, bool bIndividual) override
        {
            m_vecGroups.push_back(nClass);
            EXPECT_TRUE(bIndividual);
        }
        void ApplyWindPreset(const std::vector<OxaProperty*>&, bool bParentHasSkin, bool bWideFlatFronds) override
        {
            m_vecFrondCalls.emplace_back(bParentHasSkin, bWideFlatFronds);
        }
        void SetWindEnabled(bool bEnabled, const std::vector<OxaProperty*>&) override { m_vecEnabled.push_back(bEnabled); }
        bool m_bUsesWind = false;
        bool m_bFrond = false;
        std::vector<int> m_vecGroups;
        std::vector<std::pair<bool, bool>> m_vecFrondCalls;
        std::vector<bool> m_vecEnabled;
};

// A control point as the tables write it: (x, y) t(tx, ty) L.
struct SPoint
{
        float x, y, tx, ty, length;
};
using Shape = std::vector<SPoint>;

// "(0, 0) t(1, 0) L0.45; (1, 0.3544) t(1, 0) L0.45" as points.
Shape ParseShape(const std::string& strText)
{
    static const std::regex c_point(R"(\(([-\d.]+), ([-\d.]+)\) t\(([-\d.]+), ([-\d.]+)\) L([-\d.]+))");
    Shape vecShape;
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), c_point); it != std::sregex_iterator(); ++it)
        vecShape.push_back({std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]), std::stof((*it)[4]),
                            std::stof((*it)[5])});
    EXPECT_FALSE(vecShape.empty()) << strText;
    return vecShape;
}

// The profile point by point: position, tangent (the expected one normalised) and length.
void ExpectProfile(CSplineProperty* pCurve, const Shape& vecExpected, const std::string& strWhat = {})
{
    ASSERT_NE(pCurve, nullptr) << strWhat;
    SCOPED_TRACE(pCurve->GetName() + " " + strWhat);
    ASSERT_NE(pCurve->FindProfileSpline(), nullptr);
    const auto& vecPoints = pCurve->FindProfileSpline()->GetControlPoints();
    ASSERT_EQ(vecPoints.size(), vecExpected.size());
    for (size_t i = 0; i < vecPoints.size(); ++i)
    {
        const SPoint& e = vecExpected[i];
        const float fNorm = std::sqrt(e.tx * e.tx + e.ty * e.ty);
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_FLOAT_EQ(vecPoints[i].position.x, e.x);
        EXPECT_FLOAT_EQ(vecPoints[i].position.y, e.y);
        EXPECT_NEAR(vecPoints[i].tangent.x, fNorm > 0.0f ? e.tx / fNorm : 0.0f, 1e-6f);
        EXPECT_NEAR(vecPoints[i].tangent.y, fNorm > 0.0f ? e.ty / fNorm : 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(vecPoints[i].length, e.length);
    }
}

const char* const c_aszPresets[7] = {"shade", "pine", "ornamental", "palm", "bush", "grass", "fern"};

void RunPreset(CFan& fan, int nModel, const SWindWizardAnswers& answers)
{
    SWindWizardAnswers sAnswers = answers;
    sAnswers.m_nModel = nModel;
    switch (nModel)
    {
        case 0:
            return fan.ApplyShadeTreePreset(sAnswers);
        case 1:
            return fan.ApplyPineTreePreset(sAnswers);
        case 2:
            return fan.ApplyOrnamentalTreePreset(sAnswers);
        case 3:
            return fan.ApplyPalmTreePreset(sAnswers);
        case 4:
            return fan.ApplyBushPreset(sAnswers);
        case 5:
            return fan.ApplyGrassPreset(sAnswers);
        case 6:
            return fan.ApplyFernPreset(sAnswers);
        default:
            FAIL() << "no preset " << nModel;
    }
}

// Answers that touch neither the generators nor the conditions nor the leaf groups.
SWindWizardAnswers QuietAnswers()
{
    SWindWizardAnswers answers;
    answers.m_nWeightsAndLevels = 1;
    answers.m_nConditions = 5;
    answers.m_nLeafDescription = 4;
    return answers;
}

CSplineProperty* Curve(CFan& fan, const std::string& strName)
{
    OxaProperty* pProperty = fan.FindProperty(strName);
    EXPECT_TRUE(pProperty != nullptr && pProperty->IsSplineProperty()) << strName;
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

float Real(CFan& fan, const std::string& strName)
{
    OxaProperty* pProperty = fan.FindProperty(strName);
    EXPECT_NE(pProperty, nullptr) << strName;
    return pProperty != nullptr ? static_cast<float>(pProperty->GetFloat()) : NAN;
}

// Every value, range and profile of the properties whose names start with the prefix.
std::string DescribeProperties(CFan& fan, const std::string& strPrefix)
{
    std::ostringstream text;
    for (int i = 0; i < fan.GetPropertyCount(); ++i)
    {
        OxaProperty* pProperty = fan.GetProperty(i);
        if (!pProperty->GetName().starts_with(strPrefix))
            continue;
        text << pProperty->GetName() << ' ' << pProperty->GetFloat() << ' ' << pProperty->GetMinimum() << ' '
             << pProperty->GetMaximum();
        if (pProperty->IsSplineProperty())
        {
            auto* pCurve = static_cast<CSplineProperty*>(pProperty);
            text << ' ' << pCurve->m_fValue;
            if (pCurve->FindProfileSpline() != nullptr)
                text << ' ' << pCurve->FindProfileSpline()->ToString();
        }
        text << '\n';
    }
    return text.str();
}

// A tree model whose generators the test adds: real node types from the model's templates, fake ones owned by
// the test, and scripted instances with exact lengths and boxes hung below each other. The model's compute is
// suspended so that the presets' recompute keeps the instances.
class WizardModelTest : public ::testing::Test
{
    protected:
        WizardModelTest()
        {
            m_model.m_bSuspendCompute = true;
            m_model.m_sWindConfig.Type = eWindTypeVfx;
            m_pRoot = m_model.FindRootGenerator();
        }
        ~WizardModelTest() override
        {
            for (CNode* pTop : m_vecTops)
                CNode::DeleteNodeTree(pTop, true, true);
        }

        CGenerator* AddReal(const char* szType, CGenerator* pParent)
        {
            CGenerator* pGenerator = CreateGenerator(&m_model, const_cast<CNode*>(m_model.GetNodeTemplate(szType)));
            EXPECT_NE(pGenerator, nullptr) << szType;
            if (pParent != nullptr)
                LinkGenerators(&m_model, pParent, pGenerator);
            return pGenerator;
        }
        CWindFakeNode& AddFake(CGenerator* pParent, CGenerator** ppGenerator = nullptr)
        {
            m_vecFakes.push_back(std::make_unique<CWindFakeNode>("fake"));
            CGenerator* pGenerator = CreateGenerator(&m_model, m_vecFakes.back().get());
            if (pParent != nullptr)
                LinkGenerators(&m_model, pParent, pGenerator);
            if (ppGenerator != nullptr)
                *ppGenerator = pGenerator;
            return *m_vecFakes.back();
        }
        // An instance of the generator below pParent (none: a node at the top), its box from z = fMinZ up.
        CScriptedNode* AddInstance(CGenerator* pGenerator, CNode* pParent, float fLength, float fMinZ = 0.0f)
        {
            auto* pNode = new CScriptedNode("instance");
            pNode->m_fnLength = [fLength](const CScriptedNode&) { return fLength; };
            pNode->SetBoundingBox(OxaBox(OxaVec3(-1.0f, -1.0f, fMinZ), OxaVec3(1.0f, 1.0f, fMinZ + 1.0f)));
            pNode->SetGenerator(pGenerator);
            pGenerator->AddNode(pNode);
            if (pParent != nullptr)
                pParent->AddChild(pNode);
            else
                m_vecTops.push_back(pNode);
            return pNode;
        }
        static OxaProperty* Property(CGenerator* pGenerator, const std::string& strName)
        {
            OxaProperty* pProperty = pGenerator->FindProperty(strName);
            EXPECT_NE(pProperty, nullptr) << strName;
            return pProperty;
        }
        static CSplineProperty* Weight(CGenerator* pGenerator)
        {
            return static_cast<CSplineProperty*>(Property(pGenerator, "Wind:VFX:Weight"));
        }
        static bool Applies(CGenerator* pGenerator) { return Property(pGenerator, "Wind:VFX:Apply")->GetClampedBool(); }

        CWizardSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::vector<std::unique_ptr<CWindFakeNode>> m_vecFakes; // outlive the model's generators
        CTreeModel m_model;
        CFan& m_fan = *m_model.m_pFan;
        CGenerator* m_pRoot = nullptr;
        std::vector<CNode*> m_vecTops;
};
} // namespace

// Levels and weights over a model of Tree, trunk, branches and twigs (real branch generators with scripted
// instances of exact lengths and boxes) and a fake branch-like generator directly under the root.
TEST_F(WizardModelTest, WeightsAndLevelsFollowLengthsAndGround)
{
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    CGenerator* pBranches = AddReal("Branch", pTrunk);
    CGenerator* pTwigs = AddReal("Branch", pBranches);
    CGenerator* pLevelFakeGenerator = nullptr;
    CWindFakeNode& levelFake = AddFake(m_pRoot, &pLevelFakeGenerator);
    levelFake.m_bHasSpineGeometry = true;

    struct SCase
    {
            const char* szWhat;
            int nModel;
            float fSecondTwig; // the first twig is exactly 0.15 times its branch
            float fBranchMinZ;
            bool bTrunk, bBranches, bTwigs;
    } const asCases[] = {
        {"shade tree", 0, 0.3f, 0.0f, false, true, false},
        {"grass", 5, 0.3f, 0.0f, true, true, false},
        {"fern", 6, 0.3f, 0.0f, true, true, false},
        {"bush, one longer twig", 4, 0.31f, 0.0f, false, true, true},
        {"a branch below the ground", 0, 0.31f, -0.01f, false, false, true},
        {"fern, a branch below the ground", 6, 0.31f, -0.01f, true, true, true},
    };
    for (const SCase& c : asCases)
    {
        SCOPED_TRACE(c.szWhat);
        for (CNode* pTop : m_vecTops)
            CNode::DeleteNodeTree(pTop, true, true);
        m_vecTops.clear();
        // Each switch starts opposite to what the case expects, each weight away from the rising line.
        for (const auto& [pGenerator, bExpected] : {std::pair{pTrunk, c.bTrunk}, std::pair{pBranches, c.bBranches},
                                                    std::pair{pTwigs, c.bTwigs}})
        {
            pGenerator->m_vecNodes.clear();
            Property(pGenerator, "Wind:VFX:Apply")->SetClampedInt(bExpected ? 0 : 1);
            Weight(pGenerator)->SetValue(0.5f);
            Weight(pGenerator)->GetProfileSpline()->SetPreset(5);
        }
        levelFake.m_vecEnabled.clear();
        CNode* pTrunkNode = AddInstance(pTrunk, nullptr, 10.0f);
        CNode* pBranch = AddInstance(pBranches, pTrunkNode, 2.0f, c.fBranchMinZ);
        AddInstance(pBranches, pTrunkNode, 1.0f);
        pTwigs->m_vecNodes.push_back(nullptr); // an empty slot first
        AddInstance(pTwigs, pBranch, 0.3f);
        AddInstance(pTwigs, pBranch, c.fSecondTwig);

        SWindWizardAnswers answers;
        answers.m_nModel = c.nModel;
        m_fan.ApplyWizardWeightsAndLevels(answers);

        EXPECT_EQ(Applies(pTrunk), c.bTrunk);
        EXPECT_EQ(Applies(pBranches), c.bBranches);
        EXPECT_EQ(Applies(pTwigs), c.bTwigs);
        EXPECT_EQ(levelFake.m_vecEnabled, std::vector<bool>{c.nModel == 5 || c.nModel == 6});
        for (CGenerator* pGenerator : {pTrunk, pBranches, pTwigs})
            if (Applies(pGenerator))
            {
                ExpectProfile(Weight(pGenerator), {{0, 0, 1, 0, 0}, {1, 1, 1, 0, 0}}, pGenerator->GetName());
                EXPECT_FLOAT_EQ(Weight(pGenerator)->m_fValue, 1.0f);
            }
    }
}

// An instance without a parent node has nothing to be long against: it neither switches its generator on nor
// is dereferenced.
TEST_F(WizardModelTest, AnInstanceWithoutParentDecidesNothing)
{
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    CGenerator* pBranches = AddReal("Branch", pTrunk);
    CNode* pTrunkNode = AddInstance(pTrunk, nullptr, 10.0f);
    AddInstance(pBranches, nullptr, 100.0f);
    AddInstance(pBranches, pTrunkNode, 1.0f);
    Property(pBranches, "Wind:VFX:Apply")->SetClampedInt(1);

    SWindWizardAnswers answers;
    m_fan.ApplyWizardWeightsAndLevels(answers);
    EXPECT_FALSE(Applies(pBranches));
}

// "Do nothing, mine are fine" with "Do nothing (my conditions are fine)": the generators' wind switches and
// weights stay, the leaf step still runs, no gusting or strength setting is written; the model recomputes every
// generator next and measured its wind level scales again.
TEST_F(WizardModelTest, FrameWithDoNothingAnswers)
{
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    CGenerator* pLeaves = AddReal("Leaf Mesh", pTrunk);
    AddInstance(pTrunk, nullptr, 10.0f);
    Property(pTrunk, "Wind:VFX:Apply")->SetClampedInt(1);
    Weight(pTrunk)->SetValue(0.4f);
    Weight(pTrunk)->GetProfileSpline()->SetPreset(5);
    const std::string strTrunkWeight = Weight(pTrunk)->GetProfileSpline()->ToString();
    const std::string strGusting = DescribeProperties(m_fan, "Gusting:");
    const float fStrength = Real(m_fan, "Settings:Strength");

    for (int nModel = 0; nModel < 7; ++nModel)
    {
        SCOPED_TRACE(c_aszPresets[nModel]);
        m_model.m_bFullRecompute = false;
        m_model.m_sWindConfig.Vfx.LevelSizes[0] = 123.0f;
        SWindWizardAnswers answers;
        answers.m_nWeightsAndLevels = 1;
        answers.m_nConditions = 5;
        answers.m_vecGeneratorClasses = {2};
        RunPreset(m_fan, nModel, answers);

        EXPECT_TRUE(Applies(pTrunk));
        EXPECT_FLOAT_EQ(Weight(pTrunk)->m_fValue, 0.4f);
        EXPECT_EQ(Weight(pTrunk)->GetProfileSpline()->ToString(), strTrunkWeight);
        EXPECT_EQ(Property(pLeaves, "Wind:VFX:Group")->GetClampedInt(), 1); // flowers: leaf group 2
        EXPECT_EQ(DescribeProperties(m_fan, "Gusting:"), strGusting);
        EXPECT_FLOAT_EQ(Real(m_fan, "Settings:Strength"), fStrength);
        EXPECT_TRUE(m_model.m_bFullRecompute);
        EXPECT_NE(m_model.m_sWindConfig.Vfx.LevelSizes[0], 123.0f);
    }
}

TEST_F(WizardModelTest, ConditionsFollowThePresetsWrites)
{
    std::vector<std::string> vecLog;
    m_sysApp.m_pLog = &vecLog;
    SWindWizardAnswers answers;
    answers.m_nWeightsAndLevels = 1;
    answers.m_nConditions = 0; // "Breezy"
    RunPreset(m_fan, 0, answers);
    m_sysApp.m_pLog = nullptr;

    const auto itFrond = std::find(vecLog.rbegin(), vecLog.rend(), "VFX Frond Motion:Group 1:Turbulence:Amount");
    const auto itGust = std::find(vecLog.begin(), vecLog.end(), "Gusting:Strength");
    ASSERT_NE(itFrond, vecLog.rend());
    ASSERT_NE(itGust, vecLog.end());
    EXPECT_GT(itGust - vecLog.begin(), vecLog.rend() - itFrond - 1);
    EXPECT_FLOAT_EQ(Real(m_fan, "Gusting:Frequency"), 1.0f);
    EXPECT_FLOAT_EQ(Curve(m_fan, "Gusting:Strength")->m_fValue, 0.2f);
    EXPECT_FLOAT_EQ(Real(m_fan, "Settings:Strength"), 0.25f);
    EXPECT_TRUE(m_fan.m_pEnabled->GetClampedBool());
}

// The classification rows, the leaf descriptions and the fronds' parents.
TEST_F(WizardModelTest, LeafStep)
{
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    CGenerator* pSkinless = AddReal("Branch", pTrunk);
    Property(pSkinless, "Skin:Type")->SetClampedInt(3);
    ASSERT_EQ(Property(pSkinless, "Skin:Type")->GetClampedInt(), 3);
    CGenerator* pLeaves = AddReal("Leaf Mesh", pTrunk);
    CGenerator* pFruit = AddReal("Leaf Mesh", pTrunk);
    CGenerator* pFlowers = AddReal("Leaf Mesh", pTrunk);
    CGenerator* pStationary = AddReal("Leaf Mesh", pTrunk);
    CWindFakeNode& noCombo = AddFake(pTrunk);
    noCombo.m_bUsesWind = true;
    CWindFakeNode& beyondRows = AddFake(pTrunk);
    beyondRows.m_bUsesWind = true;
    CWindFakeNode& frondOnSkinless = AddFake(pSkinless);
    frondOnSkinless.m_bFrond = true;
    CWindFakeNode& frondOnTrunk = AddFake(pTrunk);
    frondOnTrunk.m_bFrond = true;
    CWindFakeNode& frondAlone = AddFake(nullptr);
    frondAlone.m_bFrond = true;
    // The weight curve a leaf-mesh generator names for the wizard.
    const auto nodeWeight = [](CGenerator* pGenerator) {
        const int nIndex = pGenerator->m_pTemplateNode->GetWindPropertyIndex();
        return static_cast<CSplineProperty*>(pGenerator->GetDerivedProperties().at(static_cast<size_t>(nIndex)));
    };
    nodeWeight(pStationary)->SetValue(0.8f);

    // Leaf descriptions 3 and 4 leave both groups alone without fruit or flowers.
    for (int nDescription : {3, 4})
    {
        SCOPED_TRACE(nDescription);
        const std::string strLeafGroups = DescribeProperties(m_fan, "VFX Leaf Motion:");
        SWindWizardAnswers answers;
        answers.m_nLeafDescription = nDescription;
        answers.m_vecGeneratorClasses = {0, 0, 0, 0, -1};
        m_fan.ApplyWizardLeafMotion(answers);
        EXPECT_EQ(DescribeProperties(m_fan, "VFX Leaf Motion:"), strLeafGroups);
    }
    EXPECT_TRUE(noCombo.m_vecGroups.empty());
    EXPECT_TRUE(beyondRows.m_vecGroups.empty());
    EXPECT_EQ(frondOnSkinless.m_vecFrondCalls, (std::vector<std::pair<bool, bool>>{{false, true}, {false, false}}));
    EXPECT_EQ(frondOnTrunk.m_vecFrondCalls, (std::vector<std::pair<bool, bool>>{{true, true}, {true, false}}));
    EXPECT_TRUE(frondAlone.m_vecFrondCalls.empty());

    // One row of each kind: the fruit column for leaf group 2, a weightless stationary object in leaf group 2.
    const std::string strGroup1 = DescribeProperties(m_fan, "VFX Leaf Motion:Group 1:");
    SWindWizardAnswers answers;
    answers.m_nLeafDescription = 4;
    answers.m_vecGeneratorClasses = {0, 1, 2, 3, 7};
    m_fan.ApplyWizardLeafMotion(answers);
    EXPECT_EQ(DescribeProperties(m_fan, "VFX Leaf Motion:Group 1:"), strGroup1);
    EXPECT_EQ(Property(pLeaves, "Wind:VFX:Group")->GetClampedInt(), 0);
    for (CGenerator* pGenerator : {pFruit, pFlowers, pStationary})
        EXPECT_EQ(Property(pGenerator, "Wind:VFX:Group")->GetClampedInt(), 1);
    EXPECT_FLOAT_EQ(nodeWeight(pStationary)->m_fValue, 0.0f);
    EXPECT_FLOAT_EQ(nodeWeight(pFruit)->m_fValue, 1.0f);
    EXPECT_TRUE(noCombo.m_vecGroups.empty());
    const Shape c_vecRise = ParseShape("(0, 0) t(1, 0) L0; (1, 1) t(1, 0) L0.5");
    ExpectProfile(Curve(m_fan, "VFX Leaf Motion:Group 2:Bend"), c_vecRise);
    EXPECT_FLOAT_EQ(Curve(m_fan, "VFX Leaf Motion:Group 2:Bend")->m_fValue, 0.1f);
    EXPECT_FLOAT_EQ(Curve(m_fan, "VFX Leaf Motion:Group 2:Turbulence:Frequency")->m_fValue, 3.0f);
    EXPECT_FLOAT_EQ(Curve(m_fan, "VFX Leaf Motion:Group 2:Flutter:Frequency")->m_fValue, 0.0f);
    EXPECT_FLOAT_EQ(Curve(m_fan, "VFX Leaf Motion:Group 2:Flutter:Amount")->m_fValue, 0.0f);
}

// Table B of the leaf step, every column, by the rows' classes.
TEST_F(WizardModelTest, LeafGroupTwoColumns)
{
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    AddReal("Leaf Mesh", pTrunk);
    const std::map<std::string, std::string> mapShapes = {
        {"rise", "(0, 0) t(1, 0) L0; (1, 1) t(1, 0) L0.5"},
        {"half rise", "(0, 0.5) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
        {"hump", "(0, 0) t(1, 0) L0.05; (0.5, 1) t(1, 0) L0.25; (1, 0.75) t(1, 0) L0.25"},
    };
    // Property, then the plain, fruit and flowers columns as the table gives them.
    const char* const c_aszTableB[][4] = {
        {"VFX Leaf Motion:Group 2:Bend", "1, flat at 1: (0, 1) t(1, 0) L0; (1, 1) t(1, 0) L0", "0.1, rise", "0.1, rise"},
        {"VFX Leaf Motion:Group 2:Turbulence:Frequency", "1, half rise", "3, rise", "0.75, half rise"},
        {"VFX Leaf Motion:Group 2:Turbulence:Amount", "1, rise", "1, rise", "1, rise"},
        {"VFX Leaf Motion:Group 2:Turbulence:Independence", "2", "2", "2"},
        {"VFX Leaf Motion:Group 2:Flutter:Frequency", "1, half rise", "0, half rise", "1, half rise"},
        {"VFX Leaf Motion:Group 2:Flutter:Amount", "1, hump", "0, hump", "0.5, hump"},
    };
    for (int nColumn = 1; nColumn <= 3; ++nColumn)
    {
        SCOPED_TRACE(nColumn);
        m_fan.ResetToDefaults();
        for (const char* const* aszRow : c_aszTableB)
            if (OxaProperty* pProperty = m_fan.FindProperty(aszRow[0]); pProperty->IsSplineProperty())
                static_cast<CSplineProperty*>(pProperty)->SetValue(0.77f);
            else
                pProperty->SetAsFloat(0.33f);
        SWindWizardAnswers answers;
        answers.m_nLeafDescription = nColumn == 1 ? 0 : 3;
        if (nColumn > 1)
            answers.m_vecGeneratorClasses = {nColumn - 1};
        m_fan.ApplyWizardLeafMotion(answers);
        for (const char* const* aszRow : c_aszTableB)
        {
            const std::string strCell = aszRow[nColumn];
            const size_t nComma = strCell.find(", ");
            const float fValue = std::stof(strCell.substr(0, nComma));
            if (nComma == std::string::npos)
            {
                EXPECT_FLOAT_EQ(Real(m_fan, aszRow[0]), fValue) << aszRow[0];
                continue;
            }
            const std::string strShape = strCell.substr(nComma + 2);
            const auto itNamed = mapShapes.find(strShape);
            ExpectProfile(Curve(m_fan, aszRow[0]), ParseShape(itNamed != mapShapes.end() ? itNamed->second : strShape));
            EXPECT_FLOAT_EQ(Curve(m_fan, aszRow[0])->m_fValue, fValue) << aszRow[0];
        }
    }
}

// After "Wind Commands:Reset to defaults": the ornamental tree keeps the default branch motion and switches the
// fronds off; only grass ripples; bush levels are stiff, grass and fern levels fully flexible.
TEST_F(WizardModelTest, PresetsAfterResetToDefaults)
{
    m_fan.OnPropertyAction(m_fan.m_pResetToDefaults);
    const std::string strBranchMotion = DescribeProperties(m_fan, "VFX Branch Motion:");
    RunPreset(m_fan, 2, QuietAnswers());
    EXPECT_EQ(DescribeProperties(m_fan, "VFX Branch Motion:"), strBranchMotion);
    for (const char* szName : {"VFX Frond Motion:Group 1:Bend", "VFX Frond Motion:Group 1:Turbulence:Frequency",
                               "VFX Frond Motion:Group 1:Turbulence:Amount"})
    {
        ExpectProfile(Curve(m_fan, szName), {{0, 0, 1, 0, 0}, {1, 1, 1, 0, 0}});
        EXPECT_FLOAT_EQ(Curve(m_fan, szName)->m_fValue, 0.0f) << szName;
    }
    EXPECT_FLOAT_EQ(Real(m_fan, "VFX Frond Motion:Group 1:Turbulence:Independence"), 0.0f);
    EXPECT_FLOAT_EQ(Real(m_fan, "VFX Frond Motion:Group 1:Turbulence:Ripple"), 0.0f);

    for (int nModel = 0; nModel < 7; ++nModel)
    {
        SCOPED_TRACE(c_aszPresets[nModel]);
        m_fan.OnPropertyAction(m_fan.m_pResetToDefaults);
        RunPreset(m_fan, nModel, QuietAnswers());
        EXPECT_FLOAT_EQ(Real(m_fan, "VFX Frond Motion:Group 1:Turbulence:Ripple"), nModel == 5 ? 1.0f : 0.0f);
        if (nModel < 4)
            continue;
        const float fFlat = nModel == 4 ? 0.0f : 1.0f;
        for (int nLevel = 1; nLevel <= 4; ++nLevel)
            ExpectProfile(Curve(m_fan, "VFX Branch Motion:Level " + std::to_string(nLevel) + ":Flexibility"),
                          {{0, fFlat, 1, 0, 0}, {1, fFlat, 1, 0, 0}});
    }
}

// The palm's levels by the highest wind level its frond generators' instances report.
TEST_F(WizardModelTest, PalmFollowsTheFrondLevels)
{
    const Shape c_avecPlain[4] = {
        ParseShape("(0, 0) t(0.9999, 0.0103) L0.4289; (1, 0.4278) t(1, 0) L0.4959"),
        ParseShape("(0, 0.1146) t(0.9986, 0.0523) L0.2514; (1, 0.4582) t(0.9998, 0.0178) L0.493"),
        ParseShape("(0, 0) t(0.9986, 0.052) L0.1697; (1, 0.5969) t(0.9997, 0.0264) L0.5018"),
        ParseShape("(0, 0) t(0, 0) L0; (1, 1.3366) t(0.9978, 0.0667) L0.3305"),
    };
    const Shape c_avecFrond[4] = {
        ParseShape("(0, 0) t(0, 0) L0; (1, 0.979) t(1, 0) L0.4959"),
        ParseShape("(0, 0.216) t(0.9989, 0.0459) L0.1901; (1, 0.9344) t(0.9998, 0.0178) L0.493"),
        ParseShape("(0, 0) t(0.9996, 0.0268) L0.3299; (1, 1.0198) t(0.9978, 0.066) L0.4677"),
        ParseShape("(0, 0) t(0, 0) L0; (1, 2.3742) t(1, -0.0067) L0.6533"),
    };
    const auto expectLevels = [&](int nFrondLevel) {
        for (int nLevel = 1; nLevel <= 4; ++nLevel)
        {
            SCOPED_TRACE("level " + std::to_string(nLevel));
            const std::string strPrefix = "VFX Branch Motion:Level " + std::to_string(nLevel) + ":";
            const Shape* pSet = nLevel == nFrondLevel ? c_avecFrond : c_avecPlain;
            const char* const aszCurves[4] = {"Bend", "Frequency", "Turbulence", "Flexibility"};
            for (int c = 0; c < 4; ++c)
            {
                ExpectProfile(Curve(m_fan, strPrefix + aszCurves[c]), pSet[c]);
                EXPECT_FLOAT_EQ(Curve(m_fan, strPrefix + aszCurves[c])->m_fValue, 1.0f);
            }
            EXPECT_FLOAT_EQ(Real(m_fan, strPrefix + "Independence"), nLevel == nFrondLevel ? 3.5f : 3.0f);
        }
    };

    // Without frond generators every level has the plain set.
    RunPreset(m_fan, 3, QuietAnswers());
    expectLevels(0);

    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    CGenerator* pFronds = AddReal("Frond", pTrunk);
    CGenerator* pFarFronds = AddReal("Frond", pTrunk); // reports level 5 only: marks nothing
    AddReal("Frond", pTrunk);                           // no instances
    pFronds->m_vecNodes.push_back(nullptr);
    for (const auto& [pGenerator, nLevel] :
         std::vector<std::pair<CGenerator*, int>>{{pFronds, 1}, {pFronds, 2}, {pFronds, -1}, {pFarFronds, 5}})
        AddInstance(pGenerator, nullptr, 1.0f)->m_fnWindData = [nLevel = nLevel](const CScriptedNode&, float*) {
            return nLevel;
        };
    RunPreset(m_fan, 3, QuietAnswers());
    expectLevels(2);

    // Wide, flat fronds: the wizard's Chaos of 1 stays on level 1 only.
    SWindWizardAnswers answers = QuietAnswers();
    answers.m_nModel = 3;
    answers.m_nLeafDescription = 3;
    for (const SFanVfxBranch& sBranch : m_fan.m_asVfxBranches)
        sBranch.m_pChaos->SetAsFloat(0.5f);
    ApplyVisualEffectsWizard(m_fan, answers);
    expectLevels(2);
    EXPECT_FLOAT_EQ(Real(m_fan, "VFX Branch Motion:Level 1:Chaos"), 1.0f);
    for (int nLevel = 2; nLevel <= 4; ++nLevel)
        EXPECT_FLOAT_EQ(Real(m_fan, "VFX Branch Motion:Level " + std::to_string(nLevel) + ":Chaos"), 0.0f);
    EXPECT_FLOAT_EQ(Real(m_fan, "VFX Branch Motion:Shared:Chaos"), 1.0f);
}

// Each preset run twice in a row: the second run changes no plain value and no Value.
TEST_F(WizardModelTest, RepeatingAPresetChangesNothing)
{
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    AddReal("Leaf Mesh", pTrunk);
    AddInstance(pTrunk, nullptr, 10.0f);
    std::vector<std::string> vecLog;
    for (int nModel = 0; nModel < 7; ++nModel)
    {
        SCOPED_TRACE(c_aszPresets[nModel]);
        SWindWizardAnswers answers;
        answers.m_vecGeneratorClasses = {1};
        RunPreset(m_fan, nModel, answers);
        m_fan.RunChangePass();
        ASSERT_FALSE(m_fan.IsDirty());
        m_sysApp.m_pLog = &vecLog;
        RunPreset(m_fan, nModel, answers);
        m_sysApp.m_pLog = nullptr;
        EXPECT_FALSE(m_fan.IsDirty());
        EXPECT_EQ(vecLog, std::vector<std::string>{});
        for (int i = 0; i < m_fan.GetPropertyCount(); ++i)
            EXPECT_FALSE(m_fan.GetProperty(i)->IsChanged()) << m_fan.GetProperty(i)->GetName();
        vecLog.clear();
    }
}

class WizardFanTest : public ::testing::Test
{
    protected:
        CWizardSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

// The branch-motion curves of table 2, the frond curves of table 3, the palm's shared group and plain set, and
// the values of table 1, for every preset; on a wind object without a model.
TEST_F(WizardFanTest, PresetTables)
{
    struct SRow
    {
            const char* szPreset;
            const char* szProperty;
            const char* szCurve;
    };
    const SRow asTable2[] = {
    {"ornamental", "VFX Branch Motion:Shared:Bend", "(0, 0) t(0.9999, 0.0157) L0.2803; (1, 0.1147) t(0.9998, 0.0206) L0.4289"},
    {"shade", "VFX Branch Motion:Shared:Bend", "(0, 0) t(0.9999, 0.0157) L0.2803; (1, 0.0751) t(0.9998, 0.0206) L0.4289"},
    {"pine", "VFX Branch Motion:Shared:Bend", "(0, 0) t(0.9999, 0.0157) L0.2803; (1, 0.15) t(0.9998, 0.0206) L0.4289"},
    {"bush", "VFX Branch Motion:Shared:Bend", "(0, 0) t(0, 0) L0; (1, 0.1721) t(0, 0) L0"},
    {"grass", "VFX Branch Motion:Shared:Bend", "(0, 0) t(1, 0) L0.45; (1, 0.3544) t(1, 0) L0.45"},
    {"fern", "VFX Branch Motion:Shared:Bend", "(0, 0) t(1, 0) L0.45; (1, 0.3544) t(1, 0) L0.45"},
    {"shade", "VFX Branch Motion:Shared:Turbulence", "(0, 0) t(1, 0.0088) L0.4988; (1, 0.1942) t(0.9996, 0.0283) L0.4669"},
    {"ornamental", "VFX Branch Motion:Shared:Turbulence", "(0, 0) t(1, 0.0088) L0.4988; (1, 0.1942) t(0.9996, 0.0283) L0.4669"},
    {"pine", "VFX Branch Motion:Shared:Turbulence", "(0, 0) t(1, 0.0088) L0.4988; (1, 0.1237) t(0.9996, 0.0283) L0.4669"},
    {"bush", "VFX Branch Motion:Shared:Turbulence", "(0, 0) t(1, 0.0088) L0.4988; (1, 0.1589) t(0, 0) L0"},
    {"grass", "VFX Branch Motion:Shared:Turbulence", "(0, 0) t(1, 0) L0.45; (1, 0.2609) t(1, 0) L0.45"},
    {"fern", "VFX Branch Motion:Shared:Turbulence", "(0, 0) t(1, 0) L0.45; (1, 0.2609) t(1, 0) L0.45"},
    {"ornamental", "VFX Branch Motion:Shared:Frequency", "(0, 0) t(0, 0) L0; (1, 0.3281) t(0, 0) L0"},
    {"shade", "VFX Branch Motion:Shared:Frequency", "(0, 0) t(1, 0) L0.05; (1, 0.187) t(1, 0) L0.05"},
    {"pine", "VFX Branch Motion:Shared:Frequency", "(0, 0) t(0, 0) L0; (1, 0.187) t(0, 0) L0"},
    {"bush", "VFX Branch Motion:Shared:Frequency", "(0, 0) t(0, 0) L0; (1, 0.143) t(0, 0) L0"},
    {"grass", "VFX Branch Motion:Shared:Frequency", "(0, 0.25) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"fern", "VFX Branch Motion:Shared:Frequency", "(0, 0.25) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"ornamental", "VFX Branch Motion:Shared:Twist", "(0, 0) t(0, 0) L0; (1, 0.7955) t(0, 0) L0"},
    {"shade", "VFX Branch Motion:Shared:Twist", "(0, 0) t(0, 0) L0; (1, 0.2709) t(0, 0) L0"},
    {"pine", "VFX Branch Motion:Shared:Twist", "(0, 0) t(0, 0) L0; (1, 0.2709) t(0, 0) L0"},
    {"bush", "VFX Branch Motion:Shared:Twist", "(0, 0) t(0, 0) L0; (1, 0.3855) t(0, 0) L0"},
    {"grass", "VFX Branch Motion:Shared:Twist", "(0, 0) t(1, 0) L0.5; (1, 1) t(0.2425, 0.9701) L0.75"},
    {"fern", "VFX Branch Motion:Shared:Twist", "(0, 0) t(1, 0) L0.5; (1, 1) t(0.2425, 0.9701) L0.75"},
    {"ornamental", "VFX Branch Motion:Level 1:Bend", "(0, 0) t(0.9999, 0.0103) L0.4289; (1, 0.1148) t(1, 0) L0.4959"},
    {"shade", "VFX Branch Motion:Level 1:Bend", "(0, 0) t(0.9999, 0.0103) L0.4289; (1, 0.0663) t(1, 0) L0.4959"},
    {"pine", "VFX Branch Motion:Level 1:Bend", "(0, 0) t(0.9999, 0.0103) L0.4289; (1, 0.0663) t(1, 0) L0.4959"},
    {"bush", "VFX Branch Motion:Level 1:Bend", "(0, 0) t(0, 0) L0; (1, 0.1279) t(0, 0) L0"},
    {"grass", "VFX Branch Motion:Level 1:Bend", "(0, 0) t(1, 0) L0.45; (1, 0.8393) t(1, 0) L0.45"},
    {"fern", "VFX Branch Motion:Level 1:Bend", "(0, 0) t(1, 0) L0.45; (1, 0.8393) t(1, 0) L0.45"},
    {"ornamental", "VFX Branch Motion:Level 1:Turbulence", "(0, 0) t(0.9986, 0.052) L0.1697; (1, 0.1384) t(0.9997, 0.0264) L0.5018"},
    {"shade", "VFX Branch Motion:Level 1:Turbulence", "(0, 0) t(0.9986, 0.052) L0.1697; (1, 0.0988) t(0.9997, 0.0264) L0.5018"},
    {"pine", "VFX Branch Motion:Level 1:Turbulence", "(0, 0) t(0.9986, 0.052) L0.1697; (1, 0.1958) t(0.9997, 0.0264) L0.5018"},
    {"bush", "VFX Branch Motion:Level 1:Turbulence", "(0, 0) t(1, 0) L0.5017; (1, 0.4074) t(0.9993, 0.0367) L0.12"},
    {"grass", "VFX Branch Motion:Level 1:Turbulence", "(0, 0.0088) t(1, 0) L0.3305; (0.5321, 0.5428) t(0.9999, -0.0163) L0.2686; (1, 0.3198) t(1, 0) L0.2227"},
    {"fern", "VFX Branch Motion:Level 1:Turbulence", "(0, 0) t(1, 0) L0.45; (1, 0.5263) t(1, 0) L0.45"},
    {"ornamental", "VFX Branch Motion:Level 1:Frequency", "(0, 0) t(0.9986, 0.0523) L0.2514; (1, 0.3083) t(0.9998, 0.0178) L0.493"},
    {"shade", "VFX Branch Motion:Level 1:Frequency", "(0, 0) t(0.9986, 0.0523) L0.2514; (1, 0.1672) t(0.9998, 0.0178) L0.4931"},
    {"pine", "VFX Branch Motion:Level 1:Frequency", "(0, 0) t(0.9986, 0.0523) L0.2514; (1, 0.2466) t(0.9998, 0.0178) L0.4931"},
    {"bush", "VFX Branch Motion:Level 1:Frequency", "(0, 0.1306) t(0, 0) L0; (1, 0.2928) t(0.7999, -0.6002) L0.4159"},
    {"grass", "VFX Branch Motion:Level 1:Frequency", "(0, 0.3629) t(1, 0) L0.25; (1, 0.7965) t(1, 0) L0.5"},
    {"fern", "VFX Branch Motion:Level 1:Frequency", "(0, 0.3629) t(1, 0) L0.25; (1, 0.8929) t(1, 0) L0.5"},
    {"shade", "VFX Branch Motion:Level 1:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.2653) t(0, 0) L0"},
    {"pine", "VFX Branch Motion:Level 1:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.2653) t(0, 0) L0"},
    {"ornamental", "VFX Branch Motion:Level 1:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.2653) t(0, 0) L0"},
    {"bush", "VFX Branch Motion:Level 1:Flexibility", "(0, 0) t(1, 0) L0; (1, 0) t(1, 0) L0"},
    {"grass", "VFX Branch Motion:Level 1:Flexibility", "(0, 1) t(1, 0) L0; (1, 1) t(1, 0) L0"},
    {"fern", "VFX Branch Motion:Level 1:Flexibility", "(0, 1) t(1, 0) L0; (1, 1) t(1, 0) L0"},
    {"ornamental", "VFX Branch Motion:Level 2:Bend", "(0, 0) t(0, 0) L0; (1, 0.3221) t(1, 0) L0.4959"},
    {"shade", "VFX Branch Motion:Level 2:Bend", "(0, 0) t(0, 0) L0; (1, 0.203) t(1, 0) L0.4959"},
    {"pine", "VFX Branch Motion:Level 2:Bend", "(0, 0) t(0, 0) L0; (1, 0.203) t(1, 0) L0.4959"},
    {"bush", "VFX Branch Motion:Level 2:Bend", "(0, 0) t(0, 0) L0; (1, 0.0882) t(0, 0) L0"},
    {"grass", "VFX Branch Motion:Level 2:Bend", "(0, 0.25) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"fern", "VFX Branch Motion:Level 2:Bend", "(0, 0.25) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"ornamental", "VFX Branch Motion:Level 2:Turbulence", "(0, 0.0529) t(0.9986, 0.052) L0.1697; (1, 0.4504) t(0.9978, 0.066) L0.4677"},
    {"shade", "VFX Branch Motion:Level 2:Turbulence", "(0, 0) t(0.9986, 0.052) L0.1697; (1, 0.2927) t(0.9978, 0.066) L0.4677"},
    {"pine", "VFX Branch Motion:Level 2:Turbulence", "(0, 0) t(0.9986, 0.052) L0.1697; (1, 0.2927) t(0.9978, 0.066) L0.4677"},
    {"bush", "VFX Branch Motion:Level 2:Turbulence", "(0, 0) t(1, 0) L0.5017; (0.6661, 0.4004) t(1, 0) L0.152; (1, 0.2707) t(0.9993, 0.0367) L0.12"},
    {"grass", "VFX Branch Motion:Level 2:Turbulence", "(0, 0) t(1, 0) L0.25; (0.5, 1) t(1, 0) L0.25; (1, 0.75) t(1, 0) L0.25"},
    {"fern", "VFX Branch Motion:Level 2:Turbulence", "(0, 0) t(1, 0) L0.25; (0.5, 1) t(1, 0) L0.25; (1, 0.75) t(1, 0) L0.25"},
    {"ornamental", "VFX Branch Motion:Level 2:Frequency", "(0, 0) t(0.9989, 0.0459) L0.1901; (1, 0.2995) t(0.9998, 0.0178) L0.493"},
    {"shade", "VFX Branch Motion:Level 2:Frequency", "(0, 0) t(0.9992, 0.0395) L0.3329; (1, 0.273) t(0.9998, 0.0178) L0.4931"},
    {"pine", "VFX Branch Motion:Level 2:Frequency", "(0, 0) t(0.9986, 0.0523) L0.2514; (1, 0.3612) t(0.9998, 0.0178) L0.4931"},
    {"bush", "VFX Branch Motion:Level 2:Frequency", "(0, 0.1334) t(0, 0) L0; (1, 0.3989) t(0, 0) L0"},
    {"grass", "VFX Branch Motion:Level 2:Frequency", "(0, 0.5) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"fern", "VFX Branch Motion:Level 2:Frequency", "(0, 0.5) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"shade", "VFX Branch Motion:Level 2:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.3527) t(0, 0) L0"},
    {"pine", "VFX Branch Motion:Level 2:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.3527) t(0, 0) L0"},
    {"ornamental", "VFX Branch Motion:Level 2:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.3527) t(0, 0) L0"},
    {"bush", "VFX Branch Motion:Level 2:Flexibility", "(0, 0) t(1, 0) L0; (1, 0) t(1, 0) L0"},
    {"grass", "VFX Branch Motion:Level 2:Flexibility", "(0, 1) t(1, 0) L0; (1, 1) t(1, 0) L0"},
    {"fern", "VFX Branch Motion:Level 2:Flexibility", "(0, 1) t(1, 0) L0; (1, 1) t(1, 0) L0"},
    {"shade", "VFX Branch Motion:Level 3:Bend", "(0, 0) t(0.9996, 0.0267) L0.4961; (1, 0.2559) t(1, 0) L0.4959"},
    {"pine", "VFX Branch Motion:Level 3:Bend", "(0, 0) t(0.9996, 0.0267) L0.4961; (1, 0.2559) t(1, 0) L0.4959"},
    {"ornamental", "VFX Branch Motion:Level 3:Bend", "(0, 0) t(0.9996, 0.0267) L0.4961; (1, 0.2559) t(1, 0) L0.4959"},
    {"bush", "VFX Branch Motion:Level 3:Bend", "(0, 0.0534) t(0, 0) L0; (1, 0.422) t(1, 0) L0.4959"},
    {"grass", "VFX Branch Motion:Level 3:Bend", "(0, 0.25) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"fern", "VFX Branch Motion:Level 3:Bend", "(0, 0.25) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"ornamental", "VFX Branch Motion:Level 3:Turbulence", "(0, 0) t(1, 0) L0.1928; (1, 0.5996) t(1, 0.008) L0.5513"},
    {"shade", "VFX Branch Motion:Level 3:Turbulence", "(0, 0) t(1, 0.0099) L0.4435; (1, 0.5996) t(1, 0.008) L0.5513"},
    {"pine", "VFX Branch Motion:Level 3:Turbulence", "(0, 0) t(1, 0) L0.1928; (1, 0.3042) t(1, 0.008) L0.5513"},
    {"bush", "VFX Branch Motion:Level 3:Turbulence", "(0, 0) t(1, 0) L0.5046; (1, 0.738) t(0.9995, -0.0315) L0.4203"},
    {"grass", "VFX Branch Motion:Level 3:Turbulence", "(0, 0) t(1, 0) L0.25; (0.5, 1) t(1, 0) L0.25; (1, 0.75) t(1, 0) L0.25"},
    {"fern", "VFX Branch Motion:Level 3:Turbulence", "(0, 0) t(1, 0) L0.25; (0.5, 1) t(1, 0) L0.25; (1, 0.75) t(1, 0) L0.25"},
    {"ornamental", "VFX Branch Motion:Level 3:Frequency", "(0, 0.2111) t(0, 0) L0; (1, 0.6426) t(0, 0) L0"},
    {"shade", "VFX Branch Motion:Level 3:Frequency", "(0, 0.1147) t(0, 0) L0; (1, 0.4892) t(0, 0) L0"},
    {"pine", "VFX Branch Motion:Level 3:Frequency", "(0, 0.1629) t(0, 0) L0; (1, 0.4323) t(0, 0) L0"},
    {"bush", "VFX Branch Motion:Level 3:Frequency", "(0, 0.2636) t(0, 0) L0; (1, 0.59) t(0, 0) L0"},
    {"grass", "VFX Branch Motion:Level 3:Frequency", "(0, 0.5) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"fern", "VFX Branch Motion:Level 3:Frequency", "(0, 0.5) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"shade", "VFX Branch Motion:Level 3:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.3703) t(0, 0) L0"},
    {"pine", "VFX Branch Motion:Level 3:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.3703) t(0, 0) L0"},
    {"ornamental", "VFX Branch Motion:Level 3:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.3703) t(0, 0) L0"},
    {"bush", "VFX Branch Motion:Level 3:Flexibility", "(0, 0) t(1, 0) L0; (1, 0) t(1, 0) L0"},
    {"grass", "VFX Branch Motion:Level 3:Flexibility", "(0, 1) t(1, 0) L0; (1, 1) t(1, 0) L0"},
    {"fern", "VFX Branch Motion:Level 3:Flexibility", "(0, 1) t(1, 0) L0; (1, 1) t(1, 0) L0"},
    {"shade", "VFX Branch Motion:Level 4:Bend", "(0, 0) t(0.9996, 0.0267) L0.4961; (1, 0.6615) t(1, 0) L0.4959"},
    {"pine", "VFX Branch Motion:Level 4:Bend", "(0, 0) t(0.9996, 0.0267) L0.4961; (1, 0.6615) t(1, 0) L0.4959"},
    {"ornamental", "VFX Branch Motion:Level 4:Bend", "(0, 0) t(0.9996, 0.0267) L0.4961; (1, 0.6615) t(1, 0) L0.4959"},
    {"bush", "VFX Branch Motion:Level 4:Bend", "(0, 0.0534) t(0, 0) L0; (1, 0.4614) t(1, 0) L0.4959"},
    {"grass", "VFX Branch Motion:Level 4:Bend", "(0, 0.25) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"fern", "VFX Branch Motion:Level 4:Bend", "(0, 0.25) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"ornamental", "VFX Branch Motion:Level 4:Turbulence", "(0, 0) t(0.9998, -0.0201) L0.2191; (1, 0.5996) t(1, 0.008) L0.5513"},
    {"shade", "VFX Branch Motion:Level 4:Turbulence", "(0, 0) t(1, 0) L0.3065; (1, 0.5996) t(1, 0.008) L0.5513"},
    {"pine", "VFX Branch Motion:Level 4:Turbulence", "(0, 0) t(1, 0) L0.1928; (1, 0.5996) t(1, 0.008) L0.5513"},
    {"bush", "VFX Branch Motion:Level 4:Turbulence", "(0, 0) t(1, 0) L0.5046; (1, 0.738) t(0.9995, -0.0315) L0.4203"},
    {"grass", "VFX Branch Motion:Level 4:Turbulence", "(0, 0) t(1, 0) L0.25; (0.5, 1) t(1, 0) L0.25; (1, 0.75) t(1, 0) L0.25"},
    {"fern", "VFX Branch Motion:Level 4:Turbulence", "(0, 0) t(1, 0) L0.25; (0.5, 1) t(1, 0) L0.25; (1, 0.75) t(1, 0) L0.25"},
    {"ornamental", "VFX Branch Motion:Level 4:Frequency", "(0, 0.2378) t(0, 0) L0; (1, 0.8147) t(0, 0) L0"},
    {"shade", "VFX Branch Motion:Level 4:Frequency", "(0, 0.1852) t(0, 0) L0; (1, 0.8147) t(0, 0) L0"},
    {"pine", "VFX Branch Motion:Level 4:Frequency", "(0, 0.1852) t(0, 0) L0; (1, 0.6089) t(0, 0) L0"},
    {"bush", "VFX Branch Motion:Level 4:Frequency", "(0, 0.2816) t(0, 0) L0; (1, 0.6527) t(0, 0) L0"},
    {"grass", "VFX Branch Motion:Level 4:Frequency", "(0, 0.5) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"fern", "VFX Branch Motion:Level 4:Frequency", "(0, 0.5) t(1, 0) L0.25; (1, 1) t(1, 0) L0.5"},
    {"shade", "VFX Branch Motion:Level 4:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.3968) t(0, 0) L0"},
    {"pine", "VFX Branch Motion:Level 4:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.3968) t(0, 0) L0"},
    {"ornamental", "VFX Branch Motion:Level 4:Flexibility", "(0, 0) t(0, 0) L0; (1, 0.3968) t(0, 0) L0"},
    {"bush", "VFX Branch Motion:Level 4:Flexibility", "(0, 0) t(1, 0) L0; (1, 0) t(1, 0) L0"},
    {"grass", "VFX Branch Motion:Level 4:Flexibility", "(0, 1) t(1, 0) L0; (1, 1) t(1, 0) L0"},
    {"fern", "VFX Branch Motion:Level 4:Flexibility", "(0, 1) t(1, 0) L0; (1, 1) t(1, 0) L0"},
    };
    struct SFrondRow
    {
            const char* szPreset;
            const char* szProperty;
            float fValue;
            const char* szCurve;
    };
    const SFrondRow asTable3[] = {
    {"palm", "VFX Frond Motion:Group 1:Bend", 1, "(0, 0) t(1, 0) L0.45; (1, 0.7418) t(1, 0) L0.45"},
    {"palm", "VFX Frond Motion:Group 1:Turbulence:Frequency", 1, "(0, 0.2204) t(1, 0) L0.45; (1, 0.6215) t(1, 0) L0.45"},
    {"palm", "VFX Frond Motion:Group 1:Turbulence:Amount", 1, "(0, 0) t(1, 0) L0.2431; (1, 0.5815) t(1, 0) L0.45"},
    {"grass", "VFX Frond Motion:Group 1:Bend", 1, "(0, 0) t(0, 0) L0; (1, 0.0071) t(1, 0) L0.5"},
    {"grass", "VFX Frond Motion:Group 1:Turbulence:Frequency", 1, "(0, 0.2611) t(1, 0) L0.25; (1, 0.5798) t(1, 0) L0.5"},
    {"grass", "VFX Frond Motion:Group 1:Turbulence:Amount", 1, "(0, 0) t(0, 0) L0; (1, 0.2365) t(1, 0) L0.5"},
    {"fern", "VFX Frond Motion:Group 1:Bend", 1, "(0, 0) t(1, 0) L0.45; (1, 0.2228) t(1, 0) L0.45"},
    {"fern", "VFX Frond Motion:Group 1:Turbulence:Frequency", 1, "(0, 0.2028) t(1, 0) L0.45; (1, 0.6166) t(1, 0) L0.45"},
    {"fern", "VFX Frond Motion:Group 1:Turbulence:Amount", 1, "(0, 0) t(1, 0) L0.45; (1, 0.1831) t(1, 0) L0.45"},
    };
    const SRow asPalmShared[] = {
        {"palm", "VFX Branch Motion:Shared:Bend", "(0, 0) t(0.9999, 0.0157) L0.2803; (1, 0.269) t(0.9998, 0.0206) L0.4289"},
        {"palm", "VFX Branch Motion:Shared:Frequency", "(0, 0) t(0, 0) L0; (1, 0.5926) t(0.9992, 0.0408) L0.3242"},
        {"palm", "VFX Branch Motion:Shared:Turbulence", "(0, 0) t(1, 0.0088) L0.4988; (1, 0.0663) t(0.9996, 0.0283) L0.4669"},
        {"palm", "VFX Branch Motion:Shared:Twist", "(0, 0) t(0, 0) L0; (1, 0.2929) t(0, 0) L0"},
    };
    // Curve, plain set, frond-level set.
    const char* const aszTable4[][3] = {
    {"Bend", "(0, 0) t(0.9999, 0.0103) L0.4289; (1, 0.4278) t(1, 0) L0.4959", "(0, 0) t(0, 0) L0; (1, 0.979) t(1, 0) L0.4959"},
    {"Frequency", "(0, 0.1146) t(0.9986, 0.0523) L0.2514; (1, 0.4582) t(0.9998, 0.0178) L0.493", "(0, 0.216) t(0.9989, 0.0459) L0.1901; (1, 0.9344) t(0.9998, 0.0178) L0.493"},
    {"Turbulence", "(0, 0) t(0.9986, 0.052) L0.1697; (1, 0.5969) t(0.9997, 0.0264) L0.5018", "(0, 0) t(0.9996, 0.0268) L0.3299; (1, 1.0198) t(0.9978, 0.066) L0.4677"},
    {"Flexibility", "(0, 0) t(0, 0) L0; (1, 1.3366) t(0.9978, 0.0667) L0.3305", "(0, 0) t(0, 0) L0; (1, 2.3742) t(1, -0.0067) L0.6533"},
    };
    // Shade, pine, ornamental, palm (its levels follow the fronds: -1), bush, grass, fern.
    const std::pair<const char*, std::vector<float>> asTable1[] = {
        {"Settings:Strength response time", {14, 14, 11, 10, 10, 10, 10}},
        {"Settings:Direction response time", {14, 14, 11, 10, 10, 10, 10}},
        {"VFX Branch Motion:Shared:Start", {0.4f, 0.1f, 0, 0.05f, 0, 0.15f, 0.15f}},
        {"VFX Branch Motion:Level 1:Independence", {2, 2, 2, -1, 1.5f, 0.5f, 0.5f}},
        {"VFX Branch Motion:Level 2:Independence", {2, 2, 1.5f, -1, 2, 2, 2}},
        {"VFX Branch Motion:Level 3:Independence", {2.5f, 2.5f, 3, -1, 2.5f, 3, 3}},
        {"VFX Branch Motion:Level 4:Independence", {3, 3, 4, -1, 4, 4, 4}},
        {"VFX Frond Motion:Group 1:Bend", {0, 0, 0, 1, 0, 1, 1}},
        {"VFX Frond Motion:Group 1:Turbulence:Frequency", {0, 0, 0, 1, 0, 1, 1}},
        {"VFX Frond Motion:Group 1:Turbulence:Amount", {0, 0, 0, 1, 0, 1, 1}},
        {"VFX Frond Motion:Group 1:Turbulence:Independence", {0, 0, 0, 1, 0, 1, 1}},
        {"VFX Frond Motion:Group 1:Turbulence:Ripple", {0, 0, 0, 0, 0, 1, 0}},
    };

    for (int nModel = 0; nModel < 7; ++nModel)
    {
        const std::string strPreset = c_aszPresets[nModel];
        SCOPED_TRACE(strPreset);
        CFan fan(nullptr);
        fan.ResetToDefaults();
        RunPreset(fan, nModel, QuietAnswers());

        int nCurves = 0;
        for (const SRow& sRow : asTable2)
            if (sRow.szPreset == strPreset)
            {
                ExpectProfile(Curve(fan, sRow.szProperty), ParseShape(sRow.szCurve));
                EXPECT_FLOAT_EQ(Curve(fan, sRow.szProperty)->m_fValue, 1.0f) << sRow.szProperty;
                ++nCurves;
            }
        for (const SRow& sRow : asPalmShared)
            if (sRow.szPreset == strPreset)
            {
                ExpectProfile(Curve(fan, sRow.szProperty), ParseShape(sRow.szCurve));
                ++nCurves;
            }
        if (nModel == 3)
            for (int nLevel = 1; nLevel <= 4; ++nLevel)
                for (const char* const* aszRow : aszTable4)
                {
                    const std::string strName =
                        "VFX Branch Motion:Level " + std::to_string(nLevel) + ":" + aszRow[0];
                    ExpectProfile(Curve(fan, strName), ParseShape(aszRow[1]));
                    EXPECT_FLOAT_EQ(Curve(fan, strName)->m_fValue, 1.0f) << strName;
                    EXPECT_FLOAT_EQ(Real(fan, "VFX Branch Motion:Level " + std::to_string(nLevel) + ":Independence"),
                                    3.0f);
                    ++nCurves;
                }
        EXPECT_EQ(nCurves, 20); // the shared group and four levels, four curves each

        bool bFrondCurves = false;
        for (const SFrondRow& sRow : asTable3)
            if (sRow.szPreset == strPreset)
            {
                ExpectProfile(Curve(fan, sRow.szProperty), ParseShape(sRow.szCurve));
                bFrondCurves = true;
            }
        if (!bFrondCurves)
            for (const char* szName : {"VFX Frond Motion:Group 1:Bend", "VFX Frond Motion:Group 1:Turbulence:Frequency",
                                       "VFX Frond Motion:Group 1:Turbulence:Amount"})
                ExpectProfile(Curve(fan, szName), ParseShape("(0, 0) t(1, 0) L0; (1, 1) t(1, 0) L0"));

        for (const auto& [szName, vecValues] : asTable1)
        {
            const float fExpected = vecValues[static_cast<size_t>(nModel)] >= 0 ? vecValues[static_cast<size_t>(nModel)] : 3.0f;
            OxaProperty* pProperty = fan.FindProperty(szName);
            ASSERT_NE(pProperty, nullptr) << szName;
            const float fActual = pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty)->m_fValue
                                                                : static_cast<float>(pProperty->GetFloat());
            EXPECT_FLOAT_EQ(fActual, fExpected) << szName;
        }
    }

    // The frond-level set's points above 1 are stored as they are (the palm with fronds is the model test's).
    for (const char* const* aszRow : aszTable4)
        EXPECT_FALSE(ParseShape(aszRow[2]).empty());
}

// Table A: leaf group 1 by leaf descriptions 0 to 2, on a wind object without a model (the fan's writes of the
// leaf step run without generators).
TEST_F(WizardFanTest, LeafDescriptions)
{
    const char* const aszTableA[][4] = {
    {"VFX Leaf Motion:Group 1:Bend", "(0, 0) t(1, 0.0084) L0.528; (1, 0.6787) t(0.9997, 0.0239) L0.7438", "as 0", "(0, 0) t(0.9998, 0.0209) L0.4232; (1, 0.5288) t(0.9997, 0.0239) L0.7438"},
    {"VFX Leaf Motion:Group 1:Turbulence:Frequency", "(0, 0.0273) t(0.9994, 0.0341) L0.2571; (1, 0.2131) t(0.9997, 0.0248) L0.3532", "as 0", "(0, 0.0273) t(0.9994, 0.0341) L0.2571; (1, 0.1824) t(0.9997, 0.0248) L0.3532"},
    {"VFX Leaf Motion:Group 1:Turbulence:Amount", "(0, 0) t(1, 0) L0.45; (1, 0.9161) t(1, 0) L0.6387", "(0, 0) t(1, 0) L0.45; (1, 0.7221) t(1, 0) L0.6387", "(0, 0) t(0.9999, 0.0166) L0.2657; (0.5554, 0.3447) t(0.9997, 0.0236) L0.187; (1, 0.2618) t(0.9992, 0.0412) L0.3213"},
    {"VFX Leaf Motion:Group 1:Turbulence:Independence", "3", "3", "5"},
    {"VFX Leaf Motion:Group 1:Flutter:Frequency", "(0, 0.0886) t(1, 0) L0.05; (1, 0.7474) t(0.9999, 0.0125) L0.3502", "(0, 0.1456) t(1, 0) L0.05; (1, 0.5372) t(0.9999, 0.0125) L0.3502", "(0, 0.1237) t(1, 0) L0.0937; (1, 0.5503) t(0.9999, 0.0125) L0.3502"},
    {"VFX Leaf Motion:Group 1:Flutter:Amount", "(0, 0) t(1, 0) L0.1287; (1, 0.2248) t(0.9998, 0.0187) L0.7088", "(0, 0) t(0.9996, 0.029) L0.1521; (1, 0.141) t(0.9998, 0.0187) L0.7088", "(0, 0) t(0.999, 0.045) L0.1959; (1, 0.1234) t(0.9998, 0.0187) L0.7088"},
    };
    for (int nDescription = 0; nDescription < 3; ++nDescription)
    {
        SCOPED_TRACE(nDescription);
        CFan fan(nullptr);
        for (const char* const* aszRow : aszTableA)
            if (OxaProperty* pProperty = fan.FindProperty(aszRow[0]); pProperty->IsSplineProperty())
                static_cast<CSplineProperty*>(pProperty)->SetValue(0.77f);
        SWindWizardAnswers answers;
        answers.m_nLeafDescription = nDescription;
        fan.ApplyWizardLeafMotion(answers);
        for (const char* const* aszRow : aszTableA)
        {
            std::string strCell = aszRow[1 + nDescription];
            if (strCell == "as 0")
                strCell = aszRow[1];
            if (strCell.find('(') == std::string::npos)
            {
                EXPECT_FLOAT_EQ(Real(fan, aszRow[0]), std::stof(strCell)) << aszRow[0];
                continue;
            }
            ExpectProfile(Curve(fan, aszRow[0]), ParseShape(strCell));
            EXPECT_FLOAT_EQ(Curve(fan, aszRow[0])->m_fValue, 1.0f) << aszRow[0];
        }
        // The plain column for leaf group 2 (its bend flat at 1).
        ExpectProfile(Curve(fan, "VFX Leaf Motion:Group 2:Bend"), ParseShape("(0, 1) t(1, 0) L0; (1, 1) t(1, 0) L0"));
    }
}

// The write order of every preset: response times, the shared group, levels 1 to 4, the fronds, then the leaf
// step's groups; the palm with wide, flat fronds writes Chaos after each outer level's Independence.
TEST_F(WizardFanTest, WriteOrder)
{
    const auto branchGroup = [](const std::string& strGroup, bool bShared) {
        const std::string strPrefix = "VFX Branch Motion:" + strGroup + ":";
        return std::vector<std::string>{strPrefix + "Bend", strPrefix + "Frequency", strPrefix + "Turbulence",
                                        strPrefix + (bShared ? "Twist" : "Flexibility"),
                                        strPrefix + (bShared ? "Start" : "Independence")};
    };
    const auto leafGroup = [](int nGroup) {
        const std::string strPrefix = "VFX Leaf Motion:Group " + std::to_string(nGroup) + ":";
        return std::vector<std::string>{strPrefix + "Bend",
                                        strPrefix + "Turbulence:Frequency",
                                        strPrefix + "Turbulence:Amount",
                                        strPrefix + "Turbulence:Independence",
                                        strPrefix + "Flutter:Frequency",
                                        strPrefix + "Flutter:Amount"};
    };
    for (int nModel = 0; nModel < 7; ++nModel)
    {
        SCOPED_TRACE(c_aszPresets[nModel]);
        const bool bWide = nModel == 3;
        std::vector<std::string> vecExpected = {"Settings:Strength response time", "Settings:Direction response time"};
        const auto append = [&vecExpected](const std::vector<std::string>& vecNames) {
            vecExpected.insert(vecExpected.end(), vecNames.begin(), vecNames.end());
        };
        append(branchGroup("Shared", true));
        for (int nLevel = 1; nLevel <= 4; ++nLevel)
        {
            append(branchGroup("Level " + std::to_string(nLevel), false));
            if (bWide && nLevel >= 2)
                vecExpected.push_back("VFX Branch Motion:Level " + std::to_string(nLevel) + ":Chaos");
        }
        append({"VFX Frond Motion:Group 1:Bend", "VFX Frond Motion:Group 1:Turbulence:Frequency",
                "VFX Frond Motion:Group 1:Turbulence:Amount", "VFX Frond Motion:Group 1:Turbulence:Independence",
                "VFX Frond Motion:Group 1:Turbulence:Ripple"});
        if (!bWide)
        {
            append(leafGroup(1));
            append(leafGroup(2));
        }

        CRecordingFan fan(nullptr);
        fan.ResetToDefaults();
        // Every value a preset may write is moved off first, so that each write shows.
        for (int i = 0; i < fan.GetPropertyCount(); ++i)
        {
            OxaProperty* pProperty = fan.GetProperty(i);
            const std::string& strName = pProperty->GetName();
            if (!strName.starts_with("VFX ") && !strName.ends_with("response time"))
                continue;
            if (pProperty->IsSplineProperty())
                static_cast<CSplineProperty*>(pProperty)->SetValue(0.77f);
            else if (pProperty->GetType() == OxaProperty::eTypeReal)
                pProperty->SetAsFloat(0.33f);
        }
        std::vector<std::string> vecLog;
        fan.m_pLog = &vecLog;
        m_sysApp.m_pLog = &vecLog;
        SWindWizardAnswers answers = QuietAnswers();
        answers.m_nLeafDescription = bWide ? 3 : 1;
        RunPreset(fan, nModel, answers);
        m_sysApp.m_pLog = nullptr;
        fan.m_pLog = nullptr;

        std::vector<std::string> vecWritten;
        for (const std::string& strName : vecLog)
            if (strName.starts_with("VFX ") || strName.ends_with("response time"))
                vecWritten.push_back(strName);
        EXPECT_EQ(vecWritten, vecExpected);
    }
}

// The wizard's visual-effects step: the branch scalars, Chaos and Disable of the shared group and level 1, then
// the chosen preset; a model index outside the list runs none.
TEST_F(WizardFanTest, WizardRunsTheChosenPreset)
{
    for (int nModel : {-1, 7, 4})
    {
        SCOPED_TRACE(nModel);
        CFan fan(nullptr);
        fan.ResetToDefaults();
        fan.m_pVfxBranchBend->SetAsFloat(0.5f);
        fan.m_pVfxBranchChaos->SetAsFloat(0.5f);
        fan.m_asVfxBranches[0].m_pDisable->SetClampedInt(1);
        fan.m_asVfxBranches[1].m_pDisable->SetClampedInt(1);
        fan.m_asVfxBranches[1].m_pChaos->SetAsFloat(0.5f);
        fan.m_asVfxBranches[2].m_pDisable->SetClampedInt(1);
        SWindWizardAnswers answers = QuietAnswers();
        answers.m_nModel = nModel;
        ApplyVisualEffectsWizard(fan, answers);
        EXPECT_FLOAT_EQ(Real(fan, "VFX Branch Motion:Scalars:Bend"), 1.0f);
        EXPECT_FLOAT_EQ(Real(fan, "VFX Branch Motion:Scalars:Chaos"), 1.0f);
        EXPECT_FLOAT_EQ(Real(fan, "VFX Branch Motion:Level 1:Chaos"), 1.0f);
        EXPECT_FALSE(fan.m_asVfxBranches[0].m_pDisable->GetClampedBool());
        EXPECT_FALSE(fan.m_asVfxBranches[1].m_pDisable->GetClampedBool());
        EXPECT_TRUE(fan.m_asVfxBranches[2].m_pDisable->GetClampedBool());
        // The bush writes response times of 10; the reset left 14.
        EXPECT_FLOAT_EQ(Real(fan, "Settings:Strength response time"), nModel == 4 ? 10.0f : 14.0f);
    }
}

// Answers outside their lists change nothing for their question.
TEST_F(WizardFanTest, DamagedAnswersAreNoIndices)
{
    CFan fan(nullptr);
    fan.ResetToDefaults();
    const std::string strLeaves = DescribeProperties(fan, "VFX Leaf Motion:");
    const std::string strGusting = DescribeProperties(fan, "Gusting:");
    const bool bEnabled = fan.m_pEnabled->GetClampedBool();
    SWindWizardAnswers answers;
    answers.m_nWeightsAndLevels = 2;
    answers.m_nConditions = 6;
    answers.m_nLeafDescription = -1;
    answers.m_vecGeneratorClasses = {9, -3};
    fan.ApplyShadeTreePreset(answers);
    EXPECT_EQ(DescribeProperties(fan, "VFX Leaf Motion:"), strLeaves);
    EXPECT_EQ(DescribeProperties(fan, "Gusting:"), strGusting);
    EXPECT_EQ(fan.m_pEnabled->GetClampedBool(), bEnabled);
    EXPECT_FLOAT_EQ(Real(fan, "Settings:Strength response time"), 14.0f); // the preset itself ran
    EXPECT_FLOAT_EQ(Real(fan, "VFX Branch Motion:Shared:Start"), 0.4f);
}
// On a computed tree (the kit's trunk with branches and twigs, its clock pinned): the trunk on the root starts a
// wind level only for grass and fern, the branches, long against the trunk and above the ground, always; the
// presets' recompute keeps the tree.
TEST_F(WizardFanTest, PresetsOnAComputedTree)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Twigs());
    kit.ShapeAsTree();
    ASSERT_TRUE(kit.GetErrors().empty());
    CTreeModel& model = kit.Model();
    ASSERT_NE(kit.ComputeTrunk(), nullptr);
    ASSERT_EQ(kit.Branches()->m_vecNodes.size(), 4u);
    const auto applies = [](CGenerator* pGenerator) {
        return pGenerator->FindProperty("Wind:VFX:Apply")->GetClampedBool();
    };
    for (int nModel : {0, 5, 2})
    {
        SCOPED_TRACE(c_aszPresets[nModel]);
        SWindWizardAnswers answers;
        RunPreset(*model.m_pFan, nModel, answers);
        EXPECT_EQ(applies(kit.Trunk()), nModel == 5);
        EXPECT_TRUE(applies(kit.Branches()));
        EXPECT_TRUE(model.m_bFullRecompute);
        EXPECT_EQ(kit.Trunk()->m_vecNodes.size(), 1u);
        EXPECT_EQ(kit.Branches()->m_vecNodes.size(), 4u);
        EXPECT_EQ(kit.Twigs()->m_vecNodes.size(), 12u);
    }
}

} // namespace fan_wizard_presets_test
