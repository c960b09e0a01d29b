// The tree a sketch becomes: the curve helpers, and the forces and generators built on a real tree window from
// strokes drawn through the canvas's own stroke logic, checked for meaning what the strokes meant (trunks
// stand up, branches leave at their drawn angles, a curling branch droops).
#include "sketch/SketchBuilder.h"

#include "ModelFolderSysApp.h"
#include "SampleTreeKit.h"
#include "nodes/BranchNode/BranchNode.h"
#include "TempFolder.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/SplineProperty.h"
#include "tree_window/TreeWindow.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
const std::string c_strTemplates = GROVANITH_TEST_DATA_DIR "/../../app_data/sketch";

TEST(SketchCurveHelpers, SmoothCurveValuesAveragesNeighboursAndLeavesOnePoint)
{
    std::vector<OxaVec2> vecPoints = {{0.0f, 0.0f}, {0.5f, 3.0f}, {1.0f, 6.0f}};
    SmoothCurveValues(vecPoints);
    EXPECT_FLOAT_EQ(vecPoints[0].y, 1.5f);
    EXPECT_FLOAT_EQ(vecPoints[1].y, 3.0f);
    EXPECT_FLOAT_EQ(vecPoints[2].y, 4.5f);
    EXPECT_FLOAT_EQ(vecPoints[2].x, 1.0f);
    std::vector<OxaVec2> vecOne = {{0.3f, 7.0f}};
    SmoothCurveValues(vecOne);
    EXPECT_FLOAT_EQ(vecOne[0].y, 7.0f);
}

TEST(SketchCurveHelpers, FitSevenPointCurvePadsTheEndsAndDropsRepeatedX)
{
    const struct
    {
            const char* szCase;
            std::vector<OxaVec2> vecIn;
            float fFirst;
            float fLast;
    } aCases[] = {
        {"one point is padded flat", {{0.5f, 1.0f}}, 1.0f, 1.0f},
        {"padding takes the end values", {{0.5f, 0.0f}, {0.25f, 0.0f}, {0.75f, 1.0f}}, 0.0f, 1.0f},
        // Of two points at x 0.5 the first is kept: a flat curve at 2 stays flat.
        {"repeated x", {{0.5f, 2.0f}, {0.5f, 2.0f}, {0.5f, 2.0f}}, 2.0f, 2.0f},
    };
    for (const auto& c : aCases)
    {
        std::vector<OxaVec2> vecPoints = c.vecIn;
        FitSevenPointCurve(vecPoints);
        ASSERT_EQ(vecPoints.size(), 7u) << c.szCase;
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(vecPoints[static_cast<size_t>(i)].x, i / 6.0f, 1e-6f) << c.szCase;
        if (c.fFirst == c.fLast)
            for (const OxaVec2& point : vecPoints)
                EXPECT_NEAR(point.y, c.fFirst, 1e-4f) << c.szCase;
        else
        {
            EXPECT_LT(vecPoints.front().y, 0.2f) << c.szCase;
            EXPECT_GT(vecPoints.back().y, 0.8f) << c.szCase;
        }
    }
}

TEST(SketchCurveHelpers, NormalizeProfileSumDividesByTheWeightAndStretches)
{
    std::array<OxaVec2, 7> aPoints{};
    for (int i = 0; i < 7; ++i)
        aPoints[static_cast<size_t>(i)] = {i / 6.0f, 2.0f + static_cast<float>(i)};
    std::array<OxaVec2, 7> aNoWeight = aPoints;
    NormalizeProfileSum(aNoWeight, 0.0f);
    for (const OxaVec2& point : aNoWeight)
        EXPECT_EQ(point.y, 0.0f);
    NormalizeProfileSum(aPoints, 2.0f);
    EXPECT_FLOAT_EQ(aPoints.front().y, 0.0f);
    EXPECT_FLOAT_EQ(aPoints.back().y, 1.0f);
    EXPECT_FLOAT_EQ(aPoints[3].y, 0.5f);
}

class CSketchWindowSysApp : public CModelFolderSysApp
{
    public:
        CTreeDocument* GetActiveTreeDocument() override { return m_pWindow; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        CTreeWindow* m_pWindow = nullptr;
};

// Strokes are drawn in sketch space on a canvas of 1000 x 1000 pixels over the view (-50, -50) to (50, 50).
class SketchToTree : public ::testing::Test
{
    protected:
        SketchToTree()
        {
            m_sysApp.m_pWindow = &m_window;
            m_window.AddDisplayObject(&m_window.GetModel());
            m_cStrokes.Resize(1000, 1000);
            m_cStrokes.m_cGrid.GetDef()->m_cView = {-50.0f, -50.0f, 50.0f, 50.0f};
        }
        ~SketchToTree() override { m_sysApp.m_pWindow = nullptr; }

        // A stroke through the points, sampled every half unit so that the canvas keeps a sample each unit.
        SSketchStroke* Draw(const std::vector<OxaVec2>& vecPoints)
        {
            const auto px = [](const OxaVec2& p) { return (p.x + 50.0f) * 10.0f; };
            const auto py = [](const OxaVec2& p) { return 1000.0f - (p.y + 50.0f) * 10.0f; };
            m_cStrokes.Press(px(vecPoints.front()), py(vecPoints.front()), 1000, true);
            SSketchStroke* pStroke = m_cStrokes.m_pCurrentStroke;
            for (size_t i = 1; i < vecPoints.size(); ++i)
                for (int s = 1; s <= 20; ++s)
                {
                    const OxaVec2 p = vecPoints[i - 1] + (vecPoints[i] - vecPoints[i - 1]) * (s / 20.0f);
                    m_cStrokes.Move(px(p), py(p), 1000, true, false, false);
                }
            m_cStrokes.Release();
            return pStroke;
        }
        void Build(const std::string& strTemplates = c_strTemplates)
        {
            CSketchBuilder(m_cStrokes.m_cGround, &m_window.GetModel(), &m_window, strTemplates).MakeGenerators();
        }
        CGenerator* Find(const std::string& strName)
        {
            for (CGenerator* pGenerator : m_window.GetModel().m_vecGenerators)
                if (pGenerator != nullptr && pGenerator->GetName() == strName)
                    return pGenerator;
            return nullptr;
        }
        static float Value(CGenerator& generator, const char* szName)
        {
            auto* pCurve = dynamic_cast<CSplineProperty*>(generator.FindProperty(szName));
            EXPECT_NE(pCurve, nullptr) << szName;
            return pCurve != nullptr ? pCurve->m_fValue : NAN;
        }
        static int Integer(CGenerator& generator, const char* szName)
        {
            OxaProperty* pProperty = generator.FindProperty(szName);
            EXPECT_NE(pProperty, nullptr) << szName;
            return pProperty != nullptr ? pProperty->GetClampedInt() : -1;
        }
        size_t GeneratorCount() { return m_window.GetModel().m_vecGenerators.size(); }

        CSketchWindowSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
        CSketchStrokes m_cStrokes;
};

TEST_F(SketchToTree, NothingDrawnAddsOnlyTheThreeForcesInTheView)
{
    const size_t nBefore = GeneratorCount();
    Build();
    EXPECT_EQ(GeneratorCount(), nBefore);
    const std::vector<CForceObject*>& vecForces = m_window.GetModel().m_vecForces;
    ASSERT_EQ(vecForces.size(), 3u);
    std::vector<OxaDisplayObject*> vecView;
    m_window.GetDisplayObjects(vecView);
    const struct
    {
            const char* szName;
            int nKind;
            float z;
    } aExpected[] = {{"Down", 0, -5.0f}, {"Return", 7, -10.0f}, {"Up", 0, -15.0f}};
    for (size_t i = 0; i < 3; ++i)
    {
        CForceObject& force = *vecForces[i];
        EXPECT_EQ(force.GetName(), aExpected[i].szName);
        EXPECT_EQ(force.GetKind(), aExpected[i].nKind) << aExpected[i].szName;
        const OxaVec3 t = force.GetTranslation();
        EXPECT_FLOAT_EQ(t.x, 0.0f);
        EXPECT_FLOAT_EQ(t.y, 0.0f);
        EXPECT_FLOAT_EQ(t.z, aExpected[i].z) << aExpected[i].szName;
        EXPECT_EQ(std::count(vecView.begin(), vecView.end(), &force), 1) << aExpected[i].szName;
    }
    // "Up" is turned over: half a turn about X.
    const OxaVec4 rotation = vecForces[2]->GetRotation();
    EXPECT_NEAR(std::fabs(rotation.w), 180.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(rotation.x), 1.0f, 1e-5f);
    EXPECT_NEAR(vecForces[0]->GetRotation().w, 0.0f, 1e-5f);
}

TEST_F(SketchToTree, OneVerticalStrokeIsAnUprightTrunkOfItsLength)
{
    Draw({{0.0f, 0.0f}, {0.0f, 30.0f}});
    Build();
    CGenerator* pTrunk = Find("Trunk");
    ASSERT_NE(pTrunk, nullptr) << m_sysApp.GetPrintedText();
    EXPECT_EQ(Find("Branches"), nullptr);
    EXPECT_EQ(Integer(*pTrunk, "Generation:Mode"), 3);
    EXPECT_FLOAT_EQ(Value(*pTrunk, "Generation:Absolute:Number"), 1.0f);
    EXPECT_FLOAT_EQ(Value(*pTrunk, "Generation:First"), 0.0f);
    EXPECT_FLOAT_EQ(Value(*pTrunk, "Generation:Last"), 0.0f);
    EXPECT_NEAR(Value(*pTrunk, "Spine:Length:Absolute"), 30.0f, 0.5f);
    EXPECT_FLOAT_EQ(Value(*pTrunk, "Spine:Length:+ % of parent"), 0.0f);
    // Upright is 0.5 for a trunk: its start angle is measured from the ground.
    EXPECT_NEAR(Value(*pTrunk, "Spine:Orientation:Start angle"), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Value(*pTrunk, "Forces:Down"), 0.0f);
    // Without droop the down force stays off: switched on it would turn the trunk to the ground.
    auto* pDown = dynamic_cast<CSplineProperty*>(pTrunk->FindProperty("Forces:Down"));
    ASSERT_NE(pDown, nullptr);
    EXPECT_FALSE(pDown->HasOption(CSplineProperty::eOptionEnabled));
    // The trunk hangs under the root generator.
    std::vector<CLink*> vecLinks;
    CGenerator* pRoot = m_window.GetModel().FindRootGenerator();
    ASSERT_NE(pRoot, nullptr);
    m_window.GetModel().GetLinksFromGenerator(pRoot, vecLinks);
    EXPECT_EQ(vecLinks.size(), 1u);

    // Computed, the trunk stands up from the root: 30 units straight up.
    m_window.GetModel().ComputeSynchronously(1);
    const std::vector<CBranchNode*> vecNodes = PlacedBranchNodes(pTrunk);
    ASSERT_EQ(vecNodes.size(), 1u);
    ASSERT_FALSE(vecNodes[0]->m_vecSpine.empty());
    const OxaVec3 base = vecNodes[0]->m_vecSpine.front().m_vecPosition;
    const OxaVec3 top = vecNodes[0]->m_vecSpine.back().m_vecPosition;
    EXPECT_NEAR(top.z - base.z, 30.0f, 1.0f);
    EXPECT_NEAR(top.x, base.x, 1.0f);
    EXPECT_NEAR(top.y, base.y, 1.0f);
}

TEST_F(SketchToTree, ALeaningTrunkTakesItsLeanOffUpright)
{
    // 30 degrees from vertical: a third of the way from upright (0.5) to lying (0).
    const float fAngle = 30.0f / 57.295776f;
    Draw({{0.0f, 0.0f}, {30.0f * std::sin(fAngle), 30.0f * std::cos(fAngle)}});
    Build();
    CGenerator* pTrunk = Find("Trunk");
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_NEAR(Value(*pTrunk, "Spine:Orientation:Start angle"), 0.3333f, 0.01f);
}

TEST_F(SketchToTree, TwoTrunksAreCountedAndPlacedAlongTheGround)
{
    Draw({{-5.0f, 0.0f}, {-5.0f, 20.0f}});
    Draw({{5.0f, 0.0f}, {5.0f, 25.0f}});
    Build();
    CGenerator* pTrunks = Find("Trunks");
    ASSERT_NE(pTrunks, nullptr);
    EXPECT_FLOAT_EQ(Value(*pTrunks, "Generation:Absolute:Number"), 2.0f);
    EXPECT_NEAR(Value(*pTrunks, "Generation:First"), 0.45f, 1e-5f);
    EXPECT_NEAR(Value(*pTrunks, "Generation:Last"), 0.55f, 1e-5f);
    EXPECT_NEAR(Value(*pTrunks, "Spine:Length:Absolute"), 25.0f, 0.5f);
}

TEST_F(SketchToTree, AHorizontalBranchLeavesItsTrunkAtARightAngle)
{
    Draw({{0.0f, 0.0f}, {0.0f, 30.0f}});
    Draw({{0.0f, 15.0f}, {15.0f, 15.0f}});
    Build();
    CGenerator* pTrunk = Find("Trunk");
    CGenerator* pBranches = Find("Branches");
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pBranches, nullptr) << m_sysApp.GetPrintedText();
    EXPECT_EQ(Integer(*pBranches, "Generation:Mode"), 6);
    EXPECT_FLOAT_EQ(Value(*pBranches, "Generation:Interval:Frequency"), 1.0f);
    EXPECT_FLOAT_EQ(Value(*pBranches, "Generation:Interval:Count"), 3.0f);
    EXPECT_NEAR(Value(*pBranches, "Spine:Orientation:Start angle"), 0.5f, 0.03f);
    // Branches get a length relative to their trunk, none of their own.
    EXPECT_FLOAT_EQ(Value(*pBranches, "Spine:Length:Absolute"), 0.0f);
    EXPECT_NEAR(Value(*pBranches, "Spine:Length:+ % of parent"), 0.5f, 0.03f);
    // Halfway up the trunk.
    EXPECT_NEAR(Value(*pBranches, "Generation:First"), 0.45f, 0.02f);
    EXPECT_NEAR(Value(*pBranches, "Generation:Last"), 0.55f, 0.02f);
    std::vector<CLink*> vecLinks;
    m_window.GetModel().GetLinksFromGenerator(pTrunk, vecLinks);
    EXPECT_EQ(vecLinks.size(), 1u) << "the branches hang under the trunk";
    // One stroke per level: its parent-level curve at level distance 0 is flat at 1.
    auto* pLength = dynamic_cast<CSplineProperty*>(pBranches->FindProperty("Spine:Length:+ % of parent"));
    ASSERT_NE(pLength, nullptr);
    ASSERT_GE(pLength->m_vecParentSplines.size(), 2u);
    EXPECT_EQ(pLength->m_vecParentSplines[0].GetControlPoints().size(), 7u) << "the fitted seven points";
    for (float x : {0.0f, 0.5f, 1.0f})
        EXPECT_NEAR(pLength->m_vecParentSplines[0].Evaluate(nullptr, x), 1.0f, 1e-4f);
}

TEST_F(SketchToTree, ABranchOnADotHasNoParentDirection)
{
    Draw({{2.0f, 0.0f}});
    m_cStrokes.Move(250.0f + 20.0f, 1000.0f - 500.0f - 9.0f, 1000, false, false, false); // hover above the dot
    Draw({{2.0f, 0.9f}, {12.0f, 0.9f}});
    ASSERT_EQ(m_cStrokes.m_cGround.m_vecChildren.size(), 1u);
    ASSERT_EQ(m_cStrokes.m_cGround.m_vecChildren[0]->m_vecChildren.size(), 1u);
    Build();
    CGenerator* pBranches = Find("Branches");
    ASSERT_NE(pBranches, nullptr);
    EXPECT_FLOAT_EQ(Value(*pBranches, "Spine:Orientation:Start angle"), 0.0f);
}

TEST_F(SketchToTree, TheLongestBranchesShowWhereAlongTheGroundTheirTrunkStands)
{
    // A trunk in the middle with a long branch, one at the end with a short branch.
    Draw({{0.0f, 0.0f}, {0.0f, 30.0f}});
    Draw({{10.0f, 0.0f}, {10.0f, 30.0f}});
    Draw({{0.0f, 15.0f}, {-20.0f, 15.0f}});
    Draw({{10.0f, 15.0f}, {15.0f, 15.0f}});
    Build();
    CGenerator* pBranches = Find("Branches");
    ASSERT_NE(pBranches, nullptr);
    auto* pLength = dynamic_cast<CSplineProperty*>(pBranches->FindProperty("Spine:Length:+ % of parent"));
    ASSERT_NE(pLength, nullptr);
    ASSERT_GE(pLength->m_vecParentSplines.size(), 2u);
    // Level distance 1 runs along the ground: high at the middle trunk (attach 0), lower at the end one (1).
    ASSERT_EQ(pLength->m_vecParentSplines[1].GetControlPoints().size(), 7u);
    // Level distance 1 records where along the ground each trunk stands and how much of the level's longest
    // branch its own branches reach: the middle trunk (attach 0) holds it, the end trunk (attach 1) a fifth.
    std::vector<OxaVec2> vecRecords;
    for (const auto& pTrunkStroke : m_cStrokes.m_cGround.m_vecChildren)
        for (const auto& pBranch : pTrunkStroke->m_vecChildren)
        {
            ASSERT_EQ(pBranch->m_vecLevelRecords.size(), 2u);
            vecRecords.push_back(pBranch->m_vecLevelRecords[1][1]);
            // At level distance 0 each branch is the longest on its own trunk.
            EXPECT_FLOAT_EQ(pBranch->m_vecLevelRecords[0][1].y, 1.0f);
        }
    ASSERT_EQ(vecRecords.size(), 2u);
    EXPECT_FLOAT_EQ(vecRecords[0].x, 0.0f);
    EXPECT_FLOAT_EQ(vecRecords[0].y, 1.0f);
    EXPECT_FLOAT_EQ(vecRecords[1].x, 1.0f);
    EXPECT_NEAR(vecRecords[1].y, 0.19f, 0.02f);
}

TEST_F(SketchToTree, AWigglyStrokeGetsNoiseAndAStraightOneNone)
{
    std::vector<OxaVec2> vecZigzag = {{0.0f, 0.0f}};
    for (int i = 1; i <= 15; ++i)
        vecZigzag.push_back({i % 2 == 0 ? -1.0f : 1.0f, 2.0f * static_cast<float>(i)});
    const SSketchStroke* pStroke = Draw(vecZigzag);
    Build();
    CGenerator* pTrunk = Find("Trunk");
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_GT(Value(*pTrunk, "Spine:Noise:Late:Turbulence"), 2.0f);
    EXPECT_GT(Value(*pTrunk, "Spine:Noise:Late:Amount"), 0.1f);

    // The stroke's wiggle profile: one sample per smoothed sample, from nothing at the base to the largest
    // deviation scaled by how far up it lies; it shapes the amount along the trunk, rising to the tip.
    const std::vector<OxaVec2>& vecProfile = pStroke->m_vecDeviationProfile;
    ASSERT_GT(vecProfile.size(), 4u);
    EXPECT_EQ(vecProfile.front().x, 0.0f);
    EXPECT_EQ(vecProfile.front().y, 0.0f);
    EXPECT_FLOAT_EQ(vecProfile.back().x, 1.0f);
    float fHighest = 0.0f;
    for (const OxaVec2& point : vecProfile)
    {
        EXPECT_GE(point.y, 0.0f);
        EXPECT_LE(point.y, point.x + 1e-5f) << "at most the largest deviation times the height";
        fHighest = std::max(fHighest, point.y);
    }
    EXPECT_GT(fHighest, 0.5f);
    auto* pAmount = dynamic_cast<CSplineProperty*>(pTrunk->FindProperty("Spine:Noise:Late:Amount"));
    ASSERT_NE(pAmount, nullptr);
    ASSERT_NE(pAmount->GetProfileSpline(), nullptr);
    const OxaBezierSpline& curve = *pAmount->GetProfileSpline();
    EXPECT_LT(curve.Evaluate(nullptr, 0.1f), 0.5f);
    EXPECT_GT(curve.Evaluate(nullptr, 0.9f), 0.5f);
}

TEST_F(SketchToTree, AStraightStrokeGetsNoNoise)
{
    Draw({{0.0f, 0.0f}, {0.0f, 30.0f}});
    Build();
    CGenerator* pTrunk = Find("Trunk");
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_FLOAT_EQ(Value(*pTrunk, "Spine:Noise:Late:Turbulence"), 0.0f);
}

TEST_F(SketchToTree, ACurlingBranchDroopsAndOneDrawnStraightDownDoesNot)
{
    Draw({{0.0f, 0.0f}, {0.0f, 40.0f}});
    // Up and out, then over and down: the chord points further down than the start.
    Draw({{0.0f, 20.0f}, {4.0f, 26.0f}, {9.0f, 28.0f}, {13.0f, 26.0f}, {15.0f, 20.0f}, {15.5f, 14.0f}});
    Build();
    CGenerator* pBranches = Find("Branches");
    ASSERT_NE(pBranches, nullptr);
    auto* pDown = dynamic_cast<CSplineProperty*>(pBranches->FindProperty("Forces:Down"));
    ASSERT_NE(pDown, nullptr);
    EXPECT_GT(pDown->m_fValue, 0.0f);
    EXPECT_TRUE(pDown->HasOption(CSplineProperty::eOptionEnabled));
    ASSERT_NE(pDown->FindProfileSpline(), nullptr);
    EXPECT_EQ(pDown->FindProfileSpline()->GetControlPoints().size(), 7u) << "the bend profile";

}

TEST_F(SketchToTree, ABranchDrawnStraightDownDoesNotDroop)
{
    Draw({{0.0f, 0.0f}, {0.0f, 40.0f}});
    Draw({{0.0f, 30.0f}, {0.0f, 10.0f}});
    Build();
    CGenerator* pBranches = Find("Branches");
    ASSERT_NE(pBranches, nullptr);
    EXPECT_FLOAT_EQ(Value(*pBranches, "Forces:Down"), 0.0f);
    auto* pDown = dynamic_cast<CSplineProperty*>(pBranches->FindProperty("Forces:Down"));
    ASSERT_NE(pDown, nullptr);
    EXPECT_FALSE(pDown->HasOption(CSplineProperty::eOptionEnabled));
}

TEST_F(SketchToTree, AMissingBranchTemplateBuildsTheTrunkAndStopsThere)
{
    CTempFolder folder;
    ASSERT_TRUE(QFile::copy(QString::fromStdString(c_strTemplates + "/trunk.gvt"), folder.FilePath("trunk.gvt")));
    Draw({{0.0f, 0.0f}, {0.0f, 30.0f}});
    Draw({{0.0f, 15.0f}, {15.0f, 15.0f}});
    const size_t nBefore = GeneratorCount();
    Build(folder.FilePathUtf8(""));
    ASSERT_NE(Find("Trunk"), nullptr);
    EXPECT_EQ(Find("Branches"), nullptr);
    EXPECT_EQ(GeneratorCount(), nBefore + 1);
    EXPECT_NE(m_sysApp.GetPrintedText().find("branch.gvt"), std::string::npos) << m_sysApp.GetPrintedText();
    // The trunk keeps the values it was given: nothing was written into it for the missing level.
    EXPECT_NEAR(Value(*Find("Trunk"), "Spine:Length:Absolute"), 30.0f, 0.5f);
}

TEST_F(SketchToTree, AModelWithoutItsRootGeneratorGetsOnlyTheForces)
{
    Draw({{0.0f, 0.0f}, {0.0f, 30.0f}});
    CTempFolder folder; // no templates are read: there is nothing to hang them on
    CTreeModel& model = m_window.GetModel();
    std::vector<std::pair<CGenerator*, CNode*>> vecTemplates;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr)
        {
            vecTemplates.emplace_back(pGenerator, pGenerator->m_pTemplateNode);
            pGenerator->m_pTemplateNode = nullptr; // no generator of the start node any more
        }
    const size_t nBefore = GeneratorCount();
    Build(folder.FilePathUtf8(""));
    for (const auto& [pGenerator, pNode] : vecTemplates)
        pGenerator->m_pTemplateNode = pNode;
    EXPECT_EQ(GeneratorCount(), nBefore);
    EXPECT_EQ(model.m_vecForces.size(), 3u);
}
} // namespace
