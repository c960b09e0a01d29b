// Phyllotaxy, Interval, Bifurcation, Flood and Parent computed end to end by the tree model, headless: "Tree",
// one trunk placed by Classic, and on it a generator in each of the five modes. The node counts follow each
// mode's formula with the generation weight the model hands over (the template's weight times the trunk's
// length over its size scalar); Parent's nodes sit at the trunk's base marked as generated from it, and
// Bifurcation's at the bend points the trunk reports.
#include "WindTypeSysApp.h"
#include "generators/GenAlgBifurcation.h"
#include "generators/GenAlgFlood.h"
#include "generators/GenAlgInterval.h"
#include "generators/GenAlgParent.h"
#include "generators/GenAlgPhyllotaxy.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
int64_t NodeWalkModesModelClock()
{
    return 4321;
}

void SetWalkModelCurve(CSplineProperty* pCurve, float fValue)
{
    pCurve->m_fValue = fValue;
    pCurve->m_fVariance = 0.0f;
    pCurve->NotifyValuesChanged();
}

std::vector<const CNode*> LiveNodes(const CGenerator* pGenerator)
{
    std::vector<const CNode*> vecNodes;
    for (const CNode* pNode : pGenerator->m_vecNodes)
        if (pNode != nullptr)
            vecNodes.push_back(pNode);
    return vecNodes;
}

// The nodes of a walk from 1 down to 0 in steps of fStep, as the modes walk them in float.
size_t WalkNodeCount(float fStep, size_t nLimit)
{
    size_t n = 0;
    float S = 1.0f;
    while (n < nLimit)
    {
        ++n;
        const float fNext = S - fStep;
        if (fNext < 0.0f)
            break;
        S = fNext;
    }
    return n;
}

class NodeWalkModesModel : public CWindTypeTest
{
    protected:
        NodeWalkModesModel()
        {
            CNode* pBranchTemplate = m_model.GetNodeTemplate("Branch");
            m_pTrunk = CreateGenerator(&m_model, pBranchTemplate);
            LinkGenerators(&m_model, m_model.m_pRootNode->GetGenerator(), m_pTrunk);
            m_pTrunk->SetLevel(1);
            // A zigzag spine, so that the trunk has bends to report.
            for (const int nIndex : {BranchProperty::eSpineZigzagIntensity, BranchProperty::eSpineZigzagAbsolute})
            {
                OxaProperty* pProperty = m_pTrunk->GetDerivedProperties()[nIndex];
                if (pProperty != nullptr && pProperty->IsSplineProperty())
                    SetWalkModelCurve(static_cast<CSplineProperty*>(pProperty),
                                      nIndex == BranchProperty::eSpineZigzagIntensity ? 1.0f : 5.0f);
            }
            for (int nMode = 5; nMode <= 9; ++nMode)
            {
                CGenerator* pGenerator = CreateGenerator(&m_model, pBranchTemplate);
                LinkGenerators(&m_model, m_pTrunk, pGenerator);
                pGenerator->SetLevel(2);
                pGenerator->m_pModeProperty->SetInt(nMode);
                m_apModes[nMode] = pGenerator;
            }
            SetWalkModelCurve(static_cast<CGenAlgPhyllotaxy*>(m_apModes[5]->GetMode(5))->m_pInternodeLength, 0.25f);
            SetWalkModelCurve(static_cast<CGenAlgInterval*>(m_apModes[6]->GetMode(6))->m_pFrequency, 40.0f);
            auto* pBifurcation = static_cast<CGenAlgBifurcation*>(m_apModes[7]->GetMode(7));
            // Threshold 0 lets every bend the trunk finds count, however slight.
            SetWalkModelCurve(pBifurcation->m_pThreshold, 0.0f);
            SetWalkModelCurve(pBifurcation->m_pSpacing, 0.2f);
            SetWalkModelCurve(m_apModes[7]->m_pFirst, 0.1f);
            SetWalkModelCurve(m_apModes[7]->m_pLast, 0.9f);
            SetWalkModelCurve(static_cast<CGenAlgCountMode*>(m_apModes[8]->GetMode(8))->m_pRelative, 0.5f);
            SetWalkModelCurve(static_cast<CGenAlgCountMode*>(m_apModes[9]->GetMode(9))->m_pAbsolute, 2.0f);
        }
        ~NodeWalkModesModel() override { CGenerator::SetTimeSource(m_pfnPreviousClock); }

        // The generation weight the trunk hands to a generator's mode.
        float WeightOn(const CNode* pTrunk, int nMode) const
        {
            const CGenerator* pGenerator = m_apModes[nMode];
            const float fScale = pTrunk->GetEffectiveSizeScalar();
            const float fFactor = pTrunk->GetLength() * (fScale != 0.0f ? 1.0f / fScale : 0.0f);
            return pGenerator->m_pTemplateNode->GetGenerationWeight(pGenerator->GetDerivedProperties()) * fFactor;
        }

        CGenerator::TimeSource m_pfnPreviousClock = CGenerator::SetTimeSource(&NodeWalkModesModelClock);
        CTreeModel m_model;
        CGenerator* m_pTrunk = nullptr;
        CGenerator* m_apModes[10] = {};
};
} // namespace

TEST_F(NodeWalkModesModel, EachModePlacesTheNodesOfItsFormula)
{
    m_model.ComputeSynchronously(0);
    ASSERT_EQ(m_pTrunk->m_vecNodes.size(), 1u);
    CNode* pTrunk = m_pTrunk->m_vecNodes.front();
    ASSERT_NE(pTrunk, nullptr);

    // Phyllotaxy: pairs at nodes 0.25 / w apart; Interval: rings of three at 10 / 40 / w.
    for (const int nMode : {5, 6})
    {
        const float w = WeightOn(pTrunk, nMode);
        ASSERT_GT(w, 0.0f) << nMode;
        const float fStep = 0.25f / w;
        const size_t nNodes = WalkNodeCount(fStep, 1000);
        const std::vector<const CNode*> vecNodes = LiveNodes(m_apModes[nMode]);
        EXPECT_EQ(vecNodes.size(), (nMode == 5 ? 2u : 3u) * nNodes) << nMode << " w " << w;
        ASSERT_FALSE(vecNodes.empty()) << nMode;
        float fHighest = 0.0f;
        for (const CNode* pNode : vecNodes)
            fHighest = std::max(fHighest, pNode->m_fAbsoluteStartPercent);
        EXPECT_FLOAT_EQ(fHighest, 1.0f) << "the first node sits at Last " << nMode;
    }

    // Flood: int(0.5 w + int(1.5)); Parent: int(2.5) + int(0) at the trunk's base.
    const float wFlood = WeightOn(pTrunk, 8);
    EXPECT_EQ(LiveNodes(m_apModes[8]).size(), static_cast<size_t>(0.5f * wFlood + 1.0f));
    const std::vector<const CNode*> vecParentNodes = LiveNodes(m_apModes[9]);
    ASSERT_EQ(vecParentNodes.size(), 2u);
    for (const CNode* pNode : vecParentNodes)
    {
        EXPECT_EQ(pNode->m_fAbsoluteStartPercent, 0.0f);
        EXPECT_TRUE(pNode->TestState(CNode::c_uiStateParentGeneration));
    }

    // Bifurcation: one node per bend point the trunk reports inside [0.1, 0.9].
    std::vector<std::pair<float, float>> vecPoints;
    pTrunk->FindBifurcationPoints(vecPoints, true, 0.0f, 0.25f, 0.1f, 0.0f);
    const size_t nInside = static_cast<size_t>(std::count_if(vecPoints.begin(), vecPoints.end(), [](const auto& p) {
        return p.first >= 0.1f && p.first <= 0.9f;
    }));
    EXPECT_GT(nInside, 0u) << "the trunk reports bend points";
    const std::vector<const CNode*> vecBifurcations = LiveNodes(m_apModes[7]);
    ASSERT_EQ(vecBifurcations.size(), nInside);
    std::vector<float> vecExpected;
    for (const auto& [fPosition, fAngle] : vecPoints)
        if (fPosition >= 0.1f && fPosition <= 0.9f)
            vecExpected.push_back(fPosition);
    std::vector<float> vecPlaced;
    for (const CNode* pNode : vecBifurcations)
        vecPlaced.push_back(pNode->m_fAbsoluteStartPercent);
    std::sort(vecPlaced.begin(), vecPlaced.end());
    for (size_t k = 0; k < vecPlaced.size(); ++k)
        EXPECT_NEAR(vecPlaced[k], vecExpected[k], 1e-5f) << k;
}
