// Switching nodes and whole generators between their generated spine and a hand-drawn one.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/HandDrawnData.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
// A node type that can be drawn by hand, with a spine of points the test gives it.
class CDrawableNode : public CScriptedNode
{
    public:
        using CScriptedNode::CScriptedNode;
        bool SupportsHandDrawing() const override { return m_bDrawable; }
        void GetSpinePoints(std::vector<OxaVec3>& vecPoints) const override { vecPoints = m_vecSpine; }
        void PrepareHandDrawnGenerator(const std::vector<OxaProperty*>& /*vecProperties*/) override { ++m_nPrepared; }

        bool m_bDrawable = true;
        std::vector<OxaVec3> m_vecSpine;
        int m_nPrepared = 0;
};

// A straight spine along z from 0 to 6 with points bunched towards its start.
std::vector<OxaVec3> UnevenSpine(int nPoints)
{
    std::vector<OxaVec3> vecSpine;
    for (int i = 0; i < nPoints; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(nPoints - 1);
        vecSpine.emplace_back(0.0f, 0.0f, 6.0f * t * t);
    }
    return vecSpine;
}

class TreeModelHandDrawnTest : public ::testing::Test
{
    protected:
        TreeModelHandDrawnTest()
        {
            CScriptedNode::ResetTemplate();
            SPropertyRecord sDroop;
            sDroop.m_strName = "Spine:Droop:Style";
            sDroop.m_eType = OxaProperty::eTypeInteger;
            sDroop.SetDefaultInt(1);
            sDroop.m_fMin = 0.0f;
            sDroop.m_fMax = 1.0f;
            sDroop.m_sFlags.SetFirstWord(0x01000020u);
            CScriptedNode::DeclareTemplate({}, {sDroop}, {0});
            m_template.BuildPropertyTemplate();
            m_pBranches = CreateGenerator(&m_model, &m_template);
            m_pSibling = CreateGenerator(&m_model, &m_template);
            LinkGenerators(&m_model, m_pRoot, m_pBranches);
            LinkGenerators(&m_model, m_pRoot, m_pSibling);
            m_pSibling->m_bHandDrawn = true;
            m_pSibling->m_bHandDrawnTarget = true;
        }
        ~TreeModelHandDrawnTest() override { CScriptedNode::ResetTemplate(); }

        CDrawableNode* AddInstance(CGenerator* pGenerator, int nSpinePoints)
        {
            auto* pNode = new CDrawableNode();
            pNode->m_vecSpine = UnevenSpine(nSpinePoints);
            m_model.m_pRootNode->AddChild(pNode);
            pNode->SetGenerator(pGenerator);
            pGenerator->AddNode(pNode);
            return pNode;
        }
        size_t CountUndoSteps(const char* szText) const
        {
            size_t nCount = 0;
            for (const CRecordingSysApp::SUndoStep& sStep : m_sysApp.GetUndoSteps())
                nCount += sStep.m_strDescription == szText ? 1 : 0;
            return nCount;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CDrawableNode m_template{"template"};
        CDrawableNode m_undrawableTemplate{"undrawable template"};
        CTreeModel m_model;
        CGenerator* m_pRoot = m_model.m_vecGenerators.front();
        CGenerator* m_pBranches = nullptr;
        CGenerator* m_pSibling = nullptr;
};
} // namespace

TEST_F(TreeModelHandDrawnTest, ASpineBecomesAnEvenlySpacedDrawingOfAtLeastAHundredPoints)
{
    for (const int nPoints : {7, 250})
    {
        CDrawableNode* pNode = AddInstance(m_pBranches, nPoints);
        m_model.m_bRecomputePending = false;
        EXPECT_FALSE(m_model.ToggleHandDrawnNode(pNode));
        ASSERT_NE(pNode->m_pHandDrawn, nullptr);
        const std::vector<OxaVec3>& vecDrawn = pNode->m_pHandDrawn->HandDrawnPoints;
        ASSERT_EQ(vecDrawn.size(), static_cast<size_t>(std::max(nPoints, 100)));
        const float fStep = 6.0f / static_cast<float>(vecDrawn.size() - 1);
        for (size_t i = 0; i < vecDrawn.size(); ++i)
            ASSERT_NEAR(vecDrawn[i].z, fStep * static_cast<float>(i), 1e-4f) << nPoints << " points, " << i;
        EXPECT_EQ(pNode->m_pHandDrawn->m_vecStartPos.z, 0.0f);
        EXPECT_TRUE(m_model.m_bRecomputePending);
    }
    EXPECT_EQ(CountUndoSteps("Toggle hand drawn"), 2u);
}

TEST_F(TreeModelHandDrawnTest, TogglingAgainRevertsAndAskingForTheStateItHasDoesNothing)
{
    CDrawableNode* pNode = AddInstance(m_pBranches, 7);
    // The start edits go into the placement of the drawn spine.
    pNode->m_fAbsoluteStartPercent = 0.25f;
    pNode->m_aEdits.emplace_back();
    pNode->m_aEdits.back().fOffset = 0.125f;
    pNode->m_anEditIndex[CNode::ePlacementEditPosition] = 0;
    m_model.ToggleHandDrawnNode(pNode);
    ASSERT_NE(pNode->m_pHandDrawn, nullptr);
    EXPECT_FLOAT_EQ(pNode->m_fAbsoluteStartPercent, 0.375f);

    m_sysApp.Clear();
    EXPECT_FALSE(m_model.ToggleHandDrawnNode(pNode, true, true, false));
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_NE(pNode->m_pHandDrawn, nullptr);

    m_model.m_bRecomputePending = false;
    m_model.ToggleHandDrawnNode(pNode);
    EXPECT_EQ(pNode->m_pHandDrawn, nullptr);
    EXPECT_TRUE(m_model.m_bRecomputePending);
    EXPECT_EQ(CountUndoSteps("Toggle hand drawn"), 1u);

    // Generated and asked to stay so: nothing; a type that cannot be drawn: nothing either.
    EXPECT_FALSE(m_model.ToggleHandDrawnNode(pNode, true, false, false));
    pNode->m_bDrawable = false;
    EXPECT_FALSE(m_model.ToggleHandDrawnNode(pNode));
    EXPECT_FALSE(m_model.ToggleHandDrawnNode(nullptr));
    EXPECT_EQ(CountUndoSteps("Toggle hand drawn"), 1u);
    EXPECT_EQ(pNode->m_pHandDrawn, nullptr);
}

TEST_F(TreeModelHandDrawnTest, ANodeWithoutSpinePointsRecordsTheStepAndStaysGenerated)
{
    CDrawableNode* pNode = AddInstance(m_pBranches, 7);
    pNode->m_vecSpine.clear();
    EXPECT_FALSE(m_model.ToggleHandDrawnNode(pNode));
    EXPECT_EQ(CountUndoSteps("Toggle hand drawn"), 1u);
    EXPECT_EQ(pNode->m_pHandDrawn, nullptr);
}

TEST_F(TreeModelHandDrawnTest, ConvertingAGeneratorDrawsEveryNodeAndSwitchesItsShapingOff)
{
    CDrawableNode* apNodes[2] = {AddInstance(m_pBranches, 7), AddInstance(m_pBranches, 12)};
    m_pBranches->m_pAllowForces->SetClampedInt(1);
    m_model.m_bRecomputePending = false;
    m_model.ConvertGeneratorToHandDrawn(m_pBranches);
    EXPECT_TRUE(m_pBranches->m_bHandDrawn);
    for (CDrawableNode* pNode : apNodes)
        ASSERT_NE(pNode->m_pHandDrawn, nullptr);
    EXPECT_FALSE(m_pBranches->m_pAllowForces->GetClampedBool());
    EXPECT_EQ(m_pBranches->FindProperty("Spine:Droop:Style")->GetClampedInt(), 0);
    EXPECT_EQ(m_template.m_nPrepared, 1);
    // It is the target among its siblings now.
    EXPECT_TRUE(m_pBranches->m_bHandDrawnTarget);
    EXPECT_FALSE(m_pSibling->m_bHandDrawnTarget);
    EXPECT_TRUE(m_model.m_bRecomputePending);
    const std::vector<std::pair<bool, bool>> vecRefreshes = m_sysApp.GetPropertyBarRefreshes();
    EXPECT_NE(std::find(vecRefreshes.begin(), vecRefreshes.end(), std::make_pair(true, true)), vecRefreshes.end());
    // One step for the generator, then one per node.
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 3u);
    EXPECT_EQ(vecSteps[0].m_pObject, m_pBranches);
    EXPECT_EQ(vecSteps[1].m_pObject, apNodes[0]);
    EXPECT_EQ(vecSteps[2].m_pObject, apNodes[1]);

    // Converting again, a generator without nodes or one of a type that cannot be drawn: nothing at all.
    CGenerator* pEmpty = CreateGenerator(&m_model, &m_template);
    m_undrawableTemplate.m_bDrawable = false;
    CGenerator* pUndrawable = CreateGenerator(&m_model, &m_undrawableTemplate);
    AddInstance(pUndrawable, 7);
    m_sysApp.Clear();
    m_model.ConvertGeneratorToHandDrawn(m_pBranches);
    m_model.ConvertGeneratorToHandDrawn(pEmpty);
    EXPECT_FALSE(pEmpty->m_bHandDrawn);
    m_model.ConvertGeneratorToHandDrawn(pUndrawable);
    EXPECT_FALSE(pUndrawable->m_bHandDrawn);
    m_model.ConvertGeneratorToHandDrawn(nullptr);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_TRUE(m_sysApp.GetServiceCalls().empty());
}
