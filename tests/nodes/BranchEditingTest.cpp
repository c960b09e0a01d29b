// Editing a computed branch: the generator's property hooks, the node edit handles, freehand bends that bend
// the branch the way they are dragged, the hand-drawn control points and "Fit to mesh".
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "forces/ControlPoint.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// A view that lists the control points the model hands it.
class CListingView : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "Listing view"; }
};

class BranchEditing : public ::testing::Test
{
    protected:
        void SetUp() override { m_sysApp.SetActiveDisplaySystem(&m_view); }
        void TearDown() override { m_sysApp.SetActiveDisplaySystem(nullptr); }

        std::vector<std::string> UndoTexts() const
        {
            std::vector<std::string> vecTexts;
            for (const auto& sStep : m_sysApp.GetUndoSteps())
                vecTexts.push_back(sStep.m_strDescription);
            return vecTexts;
        }
        size_t ModelPointsOwnedBy(const CTreeModel& model, const CNode* pNode) const
        {
            return static_cast<size_t>(std::count_if(model.m_vecControlPoints.begin(), model.m_vecControlPoints.end(),
                                                     [&](const CControlPoint* p) { return p->IsOwnedBy(pNode); }));
        }
        // The trunk made hand drawn from its computed spine, computed again with its control points shown.
        CBranchNode* HandDrawnTrunk(CSampleTreeKit& tree)
        {
            CBranchNode* pTrunk = tree.ComputeTrunk();
            if (pTrunk == nullptr)
                return nullptr;
            tree.Model().ToggleHandDrawnNode(pTrunk);
            tree.ComputeSynchronously();
            return pTrunk->m_pHandDrawn != nullptr && pTrunk->m_pHandDrawnWork != nullptr ? pTrunk : nullptr;
        }

        // Ray casters build their scenes: "Fit to mesh" casts at the parent.
        CRayTracingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CListingView m_view;
};

std::vector<std::string> Labels(const std::vector<SManipulatorHandle>& vecHandles, size_t nFrom)
{
    std::vector<std::string> vecLabels;
    for (size_t i = nFrom; i < vecHandles.size(); ++i)
        vecLabels.push_back(vecHandles[i].m_strLabel);
    return vecLabels;
}
} // namespace

// Edits stored by older files under numbers that no longer exist are dropped; the rest move down to the
// properties they belonged to.
TEST(BranchEditingHooks, OldPropertyNumbersMapToTheCurrentOnes)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope{sysApp};
    CBranchNode branch;
    const std::pair<int, int> aCases[] = {{0, 0},   {54, 54}, {55, -1}, {56, -1}, {57, 55},
                                          {60, 58}, {61, -1}, {62, -1}, {63, 59}, {70, 66}};
    for (const auto& [nOld, nNew] : aCases)
        EXPECT_EQ(branch.MapLegacyPropertyIndex(nOld), nNew) << nOld;
}

// Copying settings from another branch generator takes its skin type; lists without the entry, or a source
// without that property, leave the target alone.
TEST_F(BranchEditing, CopyingSettingsTakesTheSkinType)
{
    CSampleTreeKit tree({"copy", 2, 0, 0});
    CBranchNode branch;
    std::vector<OxaProperty*> vecTarget = tree.Trunk()->GetDerivedProperties();
    std::vector<OxaProperty*> vecSource = tree.Branches()->GetDerivedProperties();
    ASSERT_GT(vecTarget.size(), static_cast<size_t>(eBranchRecordSkinType));
    ASSERT_GT(vecSource.size(), static_cast<size_t>(eBranchRecordSkinType));
    OxaProperty* pTarget = vecTarget[eBranchRecordSkinType];
    OxaProperty* pSource = vecSource[eBranchRecordSkinType];
    ASSERT_NE(pTarget, nullptr);
    ASSERT_NE(pSource, nullptr);
    pTarget->SetInt(0);
    pSource->SetInt(1);
    ASSERT_EQ(pSource->GetInt(), 1);

    std::vector<OxaProperty*> vecWithout = vecSource;
    vecWithout[eBranchRecordSkinType] = nullptr;
    branch.CopyPropertyRange(vecTarget, vecWithout);
    std::vector<OxaProperty*> vecShort(vecSource.begin(), vecSource.begin() + eBranchRecordSkinType);
    branch.CopyPropertyRange(vecTarget, vecShort);
    EXPECT_EQ(pTarget->GetInt(), 0);

    branch.CopyPropertyRange(vecTarget, vecSource);
    EXPECT_EQ(pTarget->GetInt(), 1);
}

// The generator's bone count holds whole numbers in the absolute style and fractions in the relative style,
// from 0 to the largest float; the node's own copy follows the node's style. A decorator gets no V warning;
// the generator's "Fit to mesh" only warns; the node's seed copies count as random seeds.
TEST_F(BranchEditing, GeneratorHooksFollowTheSettings)
{
    CSampleTreeKit tree;
    CBranchNode* pTrunk = tree.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    CGenerator& generator = *tree.Trunk();
    const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
    auto* pBones = dynamic_cast<CSplineProperty*>(vecProperties[eBranchRecordPhysicsBones]);
    OxaProperty* pStyle = vecProperties[eBranchRecordPhysicsBoneStyle];
    ASSERT_NE(pBones, nullptr);
    ASSERT_NE(pStyle, nullptr);
    for (const int nStyle : {0, 1, 0})
    {
        pStyle->SetClampedInt(nStyle);
        generator.m_pTemplateNode->ConfigureGeneratorProperties(vecProperties);
        EXPECT_EQ(pBones->HasOption(CSplineProperty::eOptionWholeNumber), nStyle == 0) << nStyle;
        EXPECT_EQ(pBones->m_fValueMin, 0.0f);
        EXPECT_EQ(pBones->m_fValueMax, FLT_MAX);
    }

    pTrunk->PrepareForNodeEdit();
    ASSERT_NE(pTrunk->m_pNodeEditProperties, nullptr);
    auto* pNodeBones = dynamic_cast<CSplineProperty*>(pTrunk->GetRecordEditProperty(eBranchRecordPhysicsBones));
    ASSERT_NE(pNodeBones, nullptr);
    pStyle->SetClampedInt(1);
    tree.ComputeSynchronously();
    pTrunk->SyncHandDrawnProperties();
    EXPECT_FALSE(pNodeBones->HasOption(CSplineProperty::eOptionWholeNumber));
    pStyle->SetClampedInt(0);
    tree.ComputeSynchronously();
    pTrunk->SyncHandDrawnProperties();
    EXPECT_TRUE(pNodeBones->HasOption(CSplineProperty::eOptionWholeNumber));

    const std::string strV = "<warning>Absolute V coord style used, consider relative to maintain aspect ratio\n";
    vecProperties[eBranchRecordUVMappingVStyle]->SetClampedInt(0);
    vecProperties[eBranchRecordSpineLengthMatchOneVTile]->SetClampedInt(0);
    for (const int nDecorator : {0, 1})
    {
        vecProperties[eBranchRecordDecoratorEnabled]->SetClampedInt(nDecorator);
        std::string strText;
        generator.m_pTemplateNode->GetPropertyWarning(strText, vecProperties);
        EXPECT_EQ(strText, nDecorator == 0 ? strV : std::string()) << nDecorator;
        EXPECT_EQ(pTrunk->IsDecoratorGenerator(vecProperties), nDecorator == 1);
    }
    vecProperties[eBranchRecordDecoratorEnabled]->SetClampedInt(0);

    m_sysApp.Clear();
    generator.OnPropertyAction(vecProperties[eBranchRecordHandDrawnFitToMesh]);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<warning>'Fit to mesh' should be done on a node by node basis.\n");
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());

    for (const int nSeed : {eBranchRecordSpineNoiseSeed, eBranchRecordSpineBreakSeed, eBranchRecordDisplacementSeed,
                            eBranchRecordDisplacementFlaresSeed})
        EXPECT_TRUE(pTrunk->IsRandomSeedProperty(pTrunk->GetRecordEditProperty(nSeed))) << nSeed;
    EXPECT_FALSE(pTrunk->IsRandomSeedProperty(pTrunk->GetRecordEditProperty(eBranchRecordSpineLengthAbsolute)));
    EXPECT_FALSE(pTrunk->IsRandomSeedProperty(vecProperties[eBranchRecordSpineNoiseSeed]));
}

// The convert button makes every node of the generator hand drawn; taking a node's length into the generator
// writes it with no variance and flat curves when the node is the generator's only one.
TEST_F(BranchEditing, ConvertButtonAndLengthAdoption)
{
    CSampleTreeKit tree({"convert", 3, 0, 0});
    tree.ComputeSynchronously();
    CGenerator& branches = *tree.Branches();
    const std::vector<OxaProperty*>& vecProperties = branches.GetDerivedProperties();
    // Nodes without a spine (given up by the placement) stay generated.
    std::vector<CBranchNode*> vecDrawable;
    for (CBranchNode* pBranch : CSampleTreeKit::BranchNodes(branches))
        if (!pBranch->m_vecSpine.empty())
            vecDrawable.push_back(pBranch);
    ASSERT_FALSE(vecDrawable.empty());
    branches.OnPropertyAction(vecProperties[eBranchRecordHandDrawnConvertToHandDrawn]);
    EXPECT_TRUE(branches.m_bHandDrawn);
    tree.ComputeSynchronously();
    for (CBranchNode* pBranch : vecDrawable)
    {
        ASSERT_NE(pBranch->m_pHandDrawn, nullptr);
        pBranch->BuildControlPoints();
        EXPECT_EQ(ModelPointsOwnedBy(tree.Model(), pBranch), pBranch->m_pHandDrawnWork->m_vecControlPoints.size());
        EXPECT_GE(ModelPointsOwnedBy(tree.Model(), pBranch), 4u);
    }

    // A generator of several nodes that already reaches a node's length keeps its settings.
    CBranchNode* pFirst = vecDrawable.front();
    auto* pBranchLength = dynamic_cast<CSplineProperty*>(vecProperties[eBranchRecordSpineLengthAbsolute]);
    ASSERT_NE(pBranchLength, nullptr);
    ASSERT_GT(pFirst->GetLength(), 0.0f);
    pBranchLength->m_fValue = pFirst->GetLength();
    pBranchLength->m_fVariance = 0.5f;
    pFirst->MatchGeneratorLength(&branches, vecProperties);
    EXPECT_EQ(pBranchLength->m_fVariance, 0.5f);
    pBranchLength->m_fValue = 0.5f * pFirst->GetLength();
    pFirst->MatchGeneratorLength(&branches, vecProperties);
    EXPECT_FLOAT_EQ(pBranchLength->m_fValue, pFirst->GetLength());
    EXPECT_EQ(pBranchLength->m_fVariance, 0.0f);

    CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(tree.Trunk());
    ASSERT_NE(pTrunk, nullptr);
    auto* pLength =
        dynamic_cast<CSplineProperty*>(tree.Trunk()->GetDerivedProperties()[eBranchRecordSpineLengthAbsolute]);
    ASSERT_NE(pLength, nullptr);
    pLength->m_fValue = 2.0f * pTrunk->GetLength() + 1.0f;
    pLength->m_fVariance = 0.5f;
    pTrunk->MatchGeneratorLength(tree.Trunk(), tree.Trunk()->GetDerivedProperties());
    EXPECT_FLOAT_EQ(pLength->m_fValue, pTrunk->GetLength());
    EXPECT_EQ(pLength->m_fVariance, 0.0f);
    ASSERT_NE(pLength->GetProfileSpline(), nullptr);
    for (const float x : {0.0f, 0.5f, 1.0f})
        EXPECT_NEAR(pLength->GetProfileSpline()->Evaluate(nullptr, x), 1.0f, 1e-4f) << x;
}

// A trunk's handles, in order, sit around its base; a child whose absolute length is 0 takes the relative
// handles; a hand-drawn node has none but its force handles; a list too short warns and keeps the rebuild bit.
TEST_F(BranchEditing, HandlesOfComputedBranches)
{
    CSampleTreeKit tree({"handles", 2, 0, 0});
    tree.ComputeSynchronously();
    CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(tree.Trunk());
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_EQ(pTrunk->GetManipulatorMode(), 0);
    std::vector<SManipulatorHandle> vecHandles(2);
    pTrunk->CreateManipulators(vecHandles);
    EXPECT_EQ(pTrunk->m_nFirstManipulator, 2);
    ASSERT_EQ(vecHandles.size(), 2u + 6u + pTrunk->m_aForces.size());
    const std::vector<std::string> vecTrunk = {
        "Start angle", "Start angle", "Noise (late)", "Gravity", "Length (absolute amount)", "Radius (absolute)"};
    EXPECT_EQ(Labels(vecHandles, 2), vecTrunk);
    const OxaVec3 vecBase = pTrunk->m_sSkin.m_vecRings.front().m_vecPosition;
    const float fLength = pTrunk->GetLength();
    for (size_t i = 2; i < 8; ++i)
    {
        const SManipulatorHandle& sHandle = vecHandles[i];
        EXPECT_EQ(sHandle.m_nShape, 4);
        EXPECT_EQ(sHandle.m_pOwner, pTrunk);
        EXPECT_LT((sHandle.m_vecPosition - vecBase).Length(), 0.25f * fLength) << i;
        // Each arc frame is a rotation.
        const OxaMatrix3& F = sHandle.m_matFrame;
        EXPECT_NEAR(Dot(Cross(F.GetColumn(0), F.GetColumn(1)), F.GetColumn(2)), 1.0f, 1e-3f) << i;
    }
    EXPECT_EQ(vecHandles[2].m_nPropertyIndex, eBranchRecordSpineOrientationStartAngle);
    EXPECT_EQ(vecHandles[6].m_fWorldDragScale, 1.0f);
    EXPECT_EQ(vecHandles[7].m_fSize, 0.5f);
    EXPECT_EQ(vecHandles[2].m_fLineWidth, 0.015f);
    EXPECT_EQ(vecHandles[7].m_fLineWidth, 0.0075f);
    EXPECT_EQ(vecHandles[7].m_fWorldDragScale, 10.0f);
    EXPECT_EQ(vecHandles[7].m_fPixelDragScale, 1.0f);
    // The two start-angle arcs stand 60 degrees apart about the shared first axis.
    EXPECT_NEAR(Dot(vecHandles[2].m_matFrame.GetColumn(1), vecHandles[3].m_matFrame.GetColumn(1)), 0.5f, 1e-3f);

    std::vector<CBranchNode*> vecChildren = CSampleTreeKit::BranchNodes(*tree.Branches());
    ASSERT_FALSE(vecChildren.empty());
    CBranchNode* pChild = vecChildren.front();
    auto* pAbsolute =
        dynamic_cast<CSplineProperty*>(tree.Branches()->GetDerivedProperties()[eBranchRecordSpineLengthAbsolute]);
    ASSERT_NE(pAbsolute, nullptr);
    pAbsolute->m_fValue = 0.0f;
    pAbsolute->NotifyValuesChanged();
    tree.ComputeSynchronously();
    std::vector<SManipulatorHandle> vecChild;
    pChild->CreateManipulators(vecChild);
    ASSERT_GE(vecChild.size(), 6u);
    EXPECT_EQ(vecChild[4].m_strLabel, "Length (relative to length of parent)");
    EXPECT_EQ(vecChild[5].m_strLabel, "Radius (relative to parent)");
    EXPECT_EQ(vecChild[5].m_fWorldDragScale, 50.0f);
    EXPECT_EQ(vecChild[5].m_fPixelDragScale, 10.0f);
    for (size_t i = 0; i < 6; ++i)
    {
        const OxaMatrix3& F = vecChild[i].m_matFrame;
        EXPECT_NEAR(Dot(Cross(F.GetColumn(0), F.GetColumn(1)), F.GetColumn(2)), 1.0f, 1e-3f) << i;
    }

    // Too short a list: what fits is written, the rest is reported.
    m_sysApp.Clear();
    pTrunk->SetState(CNode::c_uiStateComputed, true);
    vecHandles.assign(5, SManipulatorHandle());
    pTrunk->BuildManipulators(vecHandles);
    EXPECT_EQ(vecHandles[4].m_strLabel, "Noise (late)");
    EXPECT_NE(m_sysApp.GetPrintedText().find("[INTERNAL WARNING]Node manipulator out of bounds [5 of 5]"),
              std::string::npos)
        << m_sysApp.GetPrintedText();
    EXPECT_TRUE(pTrunk->TestState(CNode::c_uiStateComputed));

    tree.Model().ToggleHandDrawnNode(pTrunk);
    tree.ComputeSynchronously();
    ASSERT_NE(pTrunk->m_pHandDrawn, nullptr);
    std::vector<SManipulatorHandle> vecDrawn(3);
    pTrunk->CreateManipulators(vecDrawn);
    EXPECT_EQ(pTrunk->m_nFirstManipulator, 3);
    EXPECT_EQ(vecDrawn.size(), 3u + pTrunk->m_aForces.size());
    for (size_t i = 3; i < vecDrawn.size(); ++i)
        EXPECT_EQ(vecDrawn[i].m_nShape, 5);
}

// Each force of the model gives the branch one arrow, a unit above the force and pointing up, named after it.
// Its drag changes the node's own strength row of that force; a force the generator keeps off has no entry
// to change.
TEST_F(BranchEditing, ForceHandlesStandAboveTheModelsForces)
{
    CSampleTreeKit tree;
    CForceObject* pActing = CreateForceObject(&tree.Model(), CForceObject::eForceMagnet, false);
    CForceObject* pKeptOff = CreateForceObject(&tree.Model(), CForceObject::eForceMagnet, false);
    pActing->SetTranslation(OxaVec3(3.0f, 4.0f, 5.0f));
    pKeptOff->SetTranslation(OxaVec3(-2.0f, 0.0f, 1.0f));
    std::vector<SForceRecord>& vecRecords = tree.Trunk()->m_vecForceRecords;
    ASSERT_EQ(vecRecords.size(), 2u);
    vecRecords[0].m_pStrength->SetOption(CSplineProperty::eOptionEnabled, true);
    vecRecords[1].m_pStrength->SetOption(CSplineProperty::eOptionEnabled, false);
    CBranchNode* pTrunk = tree.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    pTrunk->PrepareForNodeEdit();
    ASSERT_EQ(pTrunk->m_aForces.size(), 2u);

    std::vector<SManipulatorHandle> vecHandles(1);
    pTrunk->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 1u + 6u + 2u);
    const struct
    {
            CForceObject* pForce;
            OxaVec3 vecAt;
            int32_t nEntry;
    } aCases[] = {{pActing, {3.0f, 4.0f, 5.0f}, 0}, {pKeptOff, {-2.0f, 0.0f, 1.0f}, -1}};
    for (size_t e = 0; e < 2; ++e)
    {
        const SManipulatorHandle& sHandle = vecHandles[7 + e];
        const OxaVec3 vecBase = aCases[e].vecAt + OxaVec3(0.0f, 0.0f, 1.0f);
        EXPECT_EQ(sHandle.m_nShape, 5) << e;
        EXPECT_EQ(sHandle.m_pOwner, pTrunk) << e;
        EXPECT_EQ(sHandle.m_strLabel, aCases[e].pForce->GetName()) << e;
        EXPECT_LT((sHandle.m_vecPosition - vecBase).Length(), 1e-5f) << e;
        EXPECT_LT((sHandle.m_vecSecondPosition - vecBase - OxaVec3(0.0f, 0.0f, 1.0f)).Length(), 1e-5f) << e;
        EXPECT_EQ(sHandle.m_fSize, 0.25f) << e;
        EXPECT_EQ(sHandle.m_fWorldDragScale, 10.0f) << e;
        EXPECT_EQ(sHandle.m_fLineWidth, 0.1f) << e;
        EXPECT_EQ(sHandle.m_nPropertyIndex, -1) << e;
        EXPECT_EQ(sHandle.m_nForceEntryIndex, aCases[e].nEntry) << e;
        ASSERT_NE(pTrunk->m_aForces[e].pEditProperty, nullptr) << e;
        EXPECT_EQ(sHandle.m_pEditProperty, pTrunk->m_aForces[e].pEditProperty) << e;
    }

    // A force moved since (the model's compute has read its matrix): the next update follows it in place.
    pActing->m_vecPosition = OxaVec3(0.0f, 0.0f, 8.0f);
    pTrunk->UpdateManipulators(vecHandles, nullptr);
    EXPECT_LT((vecHandles[7].m_vecPosition - OxaVec3(0.0f, 0.0f, 9.0f)).Length(), 1e-5f);
}

// Bends bend the branch the way they are dragged: the first step of a drag records "Bend" and adds one bend,
// the later steps move it; the tip goes towards the target and the branch keeps its length. Spine queries:
// the ends, the parameter of a ray beyond the tip, and the drawn range's point sizes.
TEST_F(BranchEditing, BendsFollowTheDrag)
{
    CSampleTreeKit tree;
    CBranchNode* pTrunk = tree.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_TRUE(pTrunk->CanBend());
    ASSERT_GE(pTrunk->m_vecSpine.size(), 3u);
    OxaVec3 vecFirst;
    OxaVec3 vecLast;
    ASSERT_TRUE(pTrunk->GetBendSpinePoint(0.0f, -1.0f, vecFirst));
    ASSERT_TRUE(pTrunk->GetBendSpinePoint(1.0f, 1.0f, vecLast));
    EXPECT_EQ(vecFirst, pTrunk->m_sSkin.m_vecRings.front().m_vecPosition);
    EXPECT_EQ(vecLast, pTrunk->m_sSkin.m_vecRings.back().m_vecPosition);

    const OxaVec3 vecTip = pTrunk->m_vecSpine.back().m_vecPosition;
    const OxaVec3 vecRoot = pTrunk->m_vecSpine.front().m_vecPosition;
    const OxaVec3 vecAxis = (vecTip - vecRoot).Normalized();
    const OxaVec3 vecSide =
        Cross(vecAxis, std::fabs(vecAxis.x) < 0.9f ? OxaVec3(1, 0, 0) : OxaVec3(0, 1, 0)).Normalized();
    const float fLength = (vecTip - vecRoot).Length();
    // A line across the axis beyond the tip is nearest the last segment.
    EXPECT_EQ(pTrunk->GetBendParameterNearRay(vecTip + vecAxis * fLength, vecSide), 1.0f);
    // A line across the middle of the spine.
    const OxaVec3 vecMiddle = pTrunk->m_vecSpine[pTrunk->m_vecSpine.size() / 2].m_vecPosition;
    EXPECT_NEAR(pTrunk->GetBendParameterNearRay(vecMiddle - vecSide * fLength, vecSide), 0.5f, 0.1f);

    // The drag: the tip pulled sideways by a third of the length, in two steps.
    m_sysApp.Clear();
    const OxaVec3 vecTarget = vecTip + vecSide * (0.25f * fLength);
    pTrunk->ApplyBend(vecTip, vecTip + vecSide * (0.1f * fLength), true, false, 0.0f, 1.0f, 0.0f);
    pTrunk->ApplyBend(vecTip, vecTarget, false, false, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(UndoTexts(), std::vector<std::string>{"Bend"});
    ASSERT_EQ(pTrunk->GetBendCount(), 1);
    EXPECT_EQ(pTrunk->m_pEditData->m_vecBends.front().m_vecGrabAtBend, vecTarget);
    ASSERT_NE(pTrunk->m_pEditData, nullptr);
    ASSERT_EQ(pTrunk->GetBendCount(), 1);
    EXPECT_EQ(pTrunk->GetBendIndex(), 1);
    tree.ComputeSynchronously();
    const OxaVec3 vecBent = pTrunk->m_vecSpine.back().m_vecPosition;
    EXPECT_GT(Dot(vecBent - vecTip, vecSide), 0.1f * fLength) << "the tip moves the way it was pulled";
    float fBentLength = 0.0f;
    for (size_t k = 1; k < pTrunk->m_vecSpine.size(); ++k)
        fBentLength += (pTrunk->m_vecSpine[k].m_vecPosition - pTrunk->m_vecSpine[k - 1].m_vecPosition).Length();
    EXPECT_NEAR(fBentLength, fLength, 0.02f * fLength);
    EXPECT_LT((pTrunk->m_vecSpine.front().m_vecPosition - vecRoot).Length(), 1e-4f) << "the base stays";

    // A new drag after an undone bend drops the bend kept for redo; a bend at the tip adds nothing.
    pTrunk->SetBendIndex(0);
    m_sysApp.Clear();
    pTrunk->ApplyBend(vecTip, vecTarget, true, true, 0.5f, 0.9f, 0.3f);
    EXPECT_EQ(pTrunk->GetBendCount(), 1);
    const SFreehandBend& sStored = pTrunk->m_pEditData->m_vecBends.front();
    EXPECT_EQ(sStored.m_fPivot, 0.5f);
    EXPECT_EQ(sStored.m_fGrab, 0.9f);
    EXPECT_EQ(sStored.m_fCurvature, 0.3f);
    EXPECT_TRUE(sStored.m_bShift);
    pTrunk->ApplyBend(vecTip, vecTarget, true, false, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(pTrunk->GetBendCount(), 1);
    pTrunk->ApplyTwist(true, 0.0f, 1.0f, 30.0f, 0.0f);
    pTrunk->ApplyTwist(false, 0.0f, 1.0f, 45.0f, 0.0f);
    ASSERT_EQ(pTrunk->GetBendCount(), 2);
    EXPECT_TRUE(pTrunk->m_pEditData->m_vecBends.back().m_bTwist);
    EXPECT_EQ(pTrunk->m_pEditData->m_vecBends.back().m_fTwist, 45.0f);

    int nFirst = -1;
    const std::vector<float> vecSizes = CBranchNode::ComputeSpineRangeSizes(11, 0.2f, 0.6f, 0.1f, 2.0f, 14.0f, nFirst);
    EXPECT_EQ(nFirst, 2);
    ASSERT_EQ(vecSizes.size(), 5u);
    for (size_t k = 0; k < vecSizes.size(); ++k)
        EXPECT_NEAR(vecSizes[k], std::pow(static_cast<float>(k) / 4.0f, 1.0f) * 12.0f + 2.0f, 1e-5f) << k;
    EXPECT_EQ(CBranchNode::ComputeSpineRangeSizes(11, 0.5f, 0.5f, 0.3f, 2.0f, 14.0f, nFirst),
              std::vector<float>{14.0f});
    EXPECT_TRUE(CBranchNode::ComputeSpineRangeSizes(11, 0.6f, 0.2f, 0.3f, 2.0f, 14.0f, nFirst).empty());
    std::vector<OxaVec3> vecPairs;
    pTrunk->GetBendRangePoints(0.0f, 1.0f, vecPairs);
    EXPECT_EQ(vecPairs.size(), 2 * (pTrunk->m_vecSpine.size() - 1));
    vecPairs.clear();
    const size_t nHalf = static_cast<size_t>(0.5f * static_cast<float>(pTrunk->m_vecSpine.size() - 1) + 0.5f);
    pTrunk->GetBendRangePoints(0.0f, 0.5f, vecPairs);
    EXPECT_EQ(vecPairs.size(), 2 * nHalf);

    // The first skin vertex, its U and the first frame's first axis; nothing without skin vertices.
    OxaVec3 vecEnd(9.0f, 9.0f, 9.0f);
    OxaVec3 vecDirection(9.0f, 9.0f, 9.0f);
    float fU = 9.0f;
    pTrunk->GetSpineEnd(vecEnd, fU, vecDirection);
    const CSkin& skin = pTrunk->m_sSkin.m_cSkin;
    ASSERT_GT(skin.m_uiNumVertices, 0u);
    EXPECT_EQ(vecEnd, skin.m_pVertices[0].in_vPosition.GetXYZ());
    EXPECT_EQ(fU, skin.m_pVertices[0].in_vTexCoords.x);
    EXPECT_EQ(vecDirection, pTrunk->m_sSkin.m_vecRings.front().m_vecAxisA);
    const uint32_t uiCount = skin.m_uiNumVertices;
    pTrunk->m_sSkin.m_cSkin.m_uiNumVertices = 0;
    vecEnd = OxaVec3(9.0f, 9.0f, 9.0f);
    pTrunk->GetSpineEnd(vecEnd, fU, vecDirection);
    pTrunk->m_sSkin.m_cSkin.m_uiNumVertices = uiCount;
    EXPECT_EQ(vecEnd, OxaVec3(9.0f, 9.0f, 9.0f));
}

// The control points of a drawn chain of four: knots 0 and 3 with their handles 1 and 2, linked as a cubic
// segment and named in order; rebuilt at the same count they are the same objects, left as they are linked;
// at another count the model lists the new ones only.
TEST_F(BranchEditing, ControlPointChain)
{
    CSampleTreeKit tree;
    CBranchNode* pTrunk = HandDrawnTrunk(tree);
    ASSERT_NE(pTrunk, nullptr);
    SHandDrawnData& sRecord = *pTrunk->m_pHandDrawn;
    const float fLength = pTrunk->GetLength();
    sRecord.TransformedControlPoints = {OxaVec3(0, 0, 0), OxaVec3(0, 0, 0.3f * fLength), OxaVec3(0, 0, 0.6f * fLength),
                                        OxaVec3(0, 0, fLength)};
    pTrunk->InvalidateGeometry();
    tree.ComputeSynchronously();
    pTrunk->BuildControlPoints();
    const std::vector<CControlPoint*> vecPoints = pTrunk->m_pHandDrawnWork->m_vecControlPoints;
    ASSERT_EQ(vecPoints.size(), 4u);
    EXPECT_EQ(ModelPointsOwnedBy(tree.Model(), pTrunk), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vecPoints[i]->GetName(), "cp." + std::to_string(i));
        EXPECT_EQ(vecPoints[i]->GetIndex(), static_cast<int>(i));
        EXPECT_EQ(vecPoints[i]->GetOwner(0), pTrunk);
    }
    CControlPoint* const p0 = vecPoints[0];
    CControlPoint* const p1 = vecPoints[1];
    CControlPoint* const p2 = vecPoints[2];
    CControlPoint* const p3 = vecPoints[3];
    EXPECT_EQ(p0->GetRole(), CControlPoint::eRoleAnchor);
    EXPECT_EQ(p1->GetRole(), CControlPoint::eRoleHandleAfter);
    EXPECT_EQ(p2->GetRole(), CControlPoint::eRoleHandleBefore);
    EXPECT_EQ(p3->GetRole(), CControlPoint::eRoleAnchor);
    const auto links = [](const CControlPoint* p) {
        return std::vector<const CControlPoint*>{p->GetPrevPoint(), p->GetNextPoint(), p->GetPrevMain(),
                                                 p->GetNextMain()};
    };
    EXPECT_EQ(links(p0), (std::vector<const CControlPoint*>{nullptr, p1, nullptr, p3}));
    EXPECT_EQ(links(p1), (std::vector<const CControlPoint*>{p0, nullptr, nullptr, p3}));
    EXPECT_EQ(links(p2), (std::vector<const CControlPoint*>{nullptr, p3, p0, nullptr}));
    EXPECT_EQ(links(p3), (std::vector<const CControlPoint*>{p2, nullptr, p0, nullptr}));
    // The points are drawn where the drawn curve's control points are.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LT((vecPoints[i]->GetTranslation() - pTrunk->m_pHandDrawnWork->m_vecSceneControlPoints[i]).Length(),
                  1e-4f)
            << i;

    p0->SetMainNeighbours(nullptr, nullptr);
    pTrunk->BuildControlPoints();
    EXPECT_EQ(pTrunk->m_pHandDrawnWork->m_vecControlPoints, vecPoints);
    EXPECT_EQ(p0->GetNextMain(), nullptr) << "reused points are not linked again";

    // Seven points, and a stored chain of eight that is not 3k + 1 long: the seven usable ones are shown.
    sRecord.TransformedControlPoints.clear();
    for (int i = 0; i < 8; ++i)
        sRecord.TransformedControlPoints.push_back(OxaVec3(0, 0, static_cast<float>(i) / 7.0f * fLength));
    pTrunk->InvalidateGeometry();
    tree.ComputeSynchronously();
    pTrunk->BuildControlPoints();
    const std::vector<CControlPoint*>& vecNew = pTrunk->m_pHandDrawnWork->m_vecControlPoints;
    ASSERT_EQ(vecNew.size(), 7u);
    EXPECT_EQ(ModelPointsOwnedBy(tree.Model(), pTrunk), 7u);
    for (const CControlPoint* pPoint : tree.Model().m_vecControlPoints)
    {
        if (pPoint->IsOwnedBy(pTrunk))
        {
            EXPECT_NE(std::find(vecNew.begin(), vecNew.end(), pPoint), vecNew.end());
        }
    }
    EXPECT_EQ(vecNew[6]->GetRole(), CControlPoint::eRoleAnchor);
    EXPECT_EQ(vecNew[5]->GetNextPoint(), vecNew[6]);

    // "Fit to mesh" on a trunk, whose parent (the root) has no surface: the step is recorded, nothing moves.
    const std::vector<OxaVec3> vecDrawn = sRecord.TransformedControlPoints;
    m_sysApp.Clear();
    pTrunk->FitToMesh();
    EXPECT_EQ(UndoTexts(), std::vector<std::string>{"Fit to mesh"});
    EXPECT_EQ(sRecord.TransformedControlPoints, vecDrawn);

    // Deleting marks that the record had points.
    pTrunk->DeleteControlPoints();
    EXPECT_TRUE(pTrunk->m_pHandDrawnWork->m_bHadControlPoints);
    tree.Model().m_vecControlPoints.clear();
}

// Switching hand drawing on drops the forces, the roll copy and the placement edits; clearing it answers
// whether the spine's construction had not started.
TEST_F(BranchEditing, SwitchingHandDrawing)
{
    CSampleTreeKit tree;
    CBranchNode* pTrunk = tree.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    pTrunk->PrepareForNodeEdit();
    ASSERT_NE(pTrunk->m_pNodeEditProperties, nullptr);
    OxaProperty* pAllow = pTrunk->m_pNodeEditProperties->m_pAllowForces;
    OxaProperty* pRoll = pTrunk->GetRecordEditProperty(eBranchRecordSpineOrientationRoll);
    ASSERT_NE(pAllow, nullptr);
    ASSERT_NE(pRoll, nullptr);
    pAllow->SetClampedInt(1);
    pRoll->SetAsFloat(0.25);
    pTrunk->m_aEdits.emplace_back();
    pTrunk->m_aEdits.back().fOffset = 0.3f;
    pTrunk->m_anEditIndex[CNode::ePlacementEditRotation] = static_cast<int16_t>(pTrunk->m_aEdits.size() - 1);

    pTrunk->m_uBranchFlags &= static_cast<uint16_t>(~CBranchNode::c_uBranchSpineStarted);
    pTrunk->SetHandDrawn(true, pTrunk->GetPosition(), pTrunk->m_matFrame, 1.0f);
    ASSERT_NE(pTrunk->m_pHandDrawn, nullptr);
    EXPECT_FALSE(pAllow->GetClampedBool());
    EXPECT_EQ(pRoll->GetFloat(), 0.0);
    EXPECT_EQ(pTrunk->GetPlacementOffset(CNode::ePlacementEditRotation), 0.0f);

    EXPECT_NE(pTrunk->ClearHandDrawn(), 0);
    EXPECT_EQ(pTrunk->m_pHandDrawn, nullptr);
    EXPECT_EQ(pTrunk->m_pHandDrawnWork, nullptr);
    pTrunk->SetHandDrawn(true, pTrunk->GetPosition(), pTrunk->m_matFrame, 1.0f);
    pTrunk->m_uBranchFlags |= CBranchNode::c_uBranchSpineStarted;
    EXPECT_EQ(pTrunk->ClearHandDrawn(), 0);
    pTrunk->m_uBranchFlags &= static_cast<uint16_t>(~CBranchNode::c_uBranchSpineStarted);
}

// "Fit to mesh" centres a hand-drawn child's control points inside its parent: points drawn half a radius off
// the trunk's axis end on it, the first point stays, and points above the trunk, whose ray fans find no wall,
// stay where they are. One undo step.
TEST_F(BranchEditing, FitToMeshCentresTheDrawnPointsInTheParent)
{
    CSampleTreeKit tree({"fit", 1, 0, 0});
    // A round trunk: the centre of the hits' box is the axis.
    ASSERT_TRUE(tree.SetTrunk("Segments:Radial:Absolute", 48.0f));
    ASSERT_TRUE(tree.SetTrunk("Spine:Noise:Early:Amount", 0.0f));
    ASSERT_TRUE(tree.SetTrunk("Spine:Noise:Late:Amount", 0.0f));
    tree.ComputeSynchronously();
    CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(tree.Trunk());
    std::vector<CBranchNode*> vecChildren = CSampleTreeKit::BranchNodes(*tree.Branches());
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_EQ(vecChildren.size(), 1u);
    CBranchNode* pChild = vecChildren.front();
    tree.Model().ToggleHandDrawnNode(pChild);
    tree.ComputeSynchronously();
    ASSERT_NE(pChild->m_pHandDrawnWork, nullptr);

    // The trunk's axis and its radius half way up.
    const std::vector<SFrameVertex>& vecRings = pTrunk->m_sSkin.m_vecRings;
    ASSERT_GE(vecRings.size(), 4u);
    const OxaVec3 vecBottom = vecRings.front().m_vecPosition;
    const OxaVec3 vecTop = vecRings.back().m_vecPosition;
    const OxaVec3 vecAxis = (vecTop - vecBottom).Normalized();
    const float L = (vecTop - vecBottom).Length();
    const float r = vecRings[vecRings.size() / 2].m_fRadius;
    const OxaVec3 vecSide =
        Cross(vecAxis, std::fabs(vecAxis.x) < 0.9f ? OxaVec3(1, 0, 0) : OxaVec3(0, 1, 0)).Normalized();
    // The distance from the trunk's spine (its level-0 rings' centres).
    const auto offAxis = [&](const OxaVec3& p) {
        float fBest = FLT_MAX;
        for (size_t k = 0; k + 1 < vecRings.size(); ++k)
        {
            const OxaVec3 a = vecRings[k].m_vecPosition;
            const OxaVec3 u = vecRings[k + 1].m_vecPosition - a;
            const float t = std::clamp(Dot(p - a, u) / Dot(u, u), 0.0f, 1.0f);
            fBest = std::min(fBest, (p - (a + u * t)).Length());
        }
        return fBest;
    };

    // Ten control points: 1 to 6 inside the trunk's middle, half a radius off its axis; 7 to 9 above the tip.
    SHandDrawnWork& sWork = *pChild->m_pHandDrawnWork;
    SHandDrawnData& sRecord = *pChild->m_pHandDrawn;
    OxaMatrix3 matInverse = sWork.m_matScene;
    matInverse.Invert();
    const float s = pChild->HandDrawnSceneScale();
    std::vector<OxaVec3> vecWanted = {sWork.m_vecSceneOrigin};
    for (int j = 1; j <= 6; ++j)
        vecWanted.push_back(vecBottom + vecAxis * ((0.3f + 0.05f * static_cast<float>(j)) * L) + vecSide * (0.5f * r));
    for (int j = 7; j <= 9; ++j)
        vecWanted.push_back(vecTop + vecAxis * (0.2f * static_cast<float>(j - 6) * L) + vecSide * (0.5f * r));
    sRecord.TransformedControlPoints.clear();
    sRecord.ControlPointOffsets.clear();
    for (const OxaVec3& p : vecWanted)
        sRecord.TransformedControlPoints.push_back(TransformByMatrix3x3(p - sWork.m_vecSceneOrigin, matInverse) / s);
    pChild->InvalidateGeometry();
    tree.ComputeSynchronously();
    const std::vector<OxaVec3> vecBefore = sWork.m_vecSceneControlPoints;
    ASSERT_EQ(vecBefore.size(), 10u);
    for (int j = 1; j <= 6; ++j)
        ASSERT_NEAR(offAxis(vecBefore[static_cast<size_t>(j)]), 0.5f * r, 0.05f * r) << j;

    // The node's "Fit to mesh" row runs it.
    pChild->PrepareForNodeEdit();
    OxaProperty* pFit = pChild->GetRecordEditProperty(eBranchRecordHandDrawnFitToMesh);
    ASSERT_NE(pFit, nullptr);
    EXPECT_TRUE(pChild->IsActionProperty(pFit));
    m_sysApp.Clear();
    pChild->OnPropertyAction(pFit);
    EXPECT_EQ(UndoTexts(), std::vector<std::string>{"Fit to mesh"});
    tree.ComputeSynchronously();
    const std::vector<OxaVec3>& vecAfter = sWork.m_vecSceneControlPoints;
    ASSERT_EQ(vecAfter.size(), 10u);
    EXPECT_LT((vecAfter[0] - vecBefore[0]).Length(), 1e-4f) << "the first point stays";
    for (int j = 1; j <= 6; ++j)
        EXPECT_LT(offAxis(vecAfter[static_cast<size_t>(j)]), 0.15f * r) << j;
    for (int j = 7; j <= 9; ++j)
        EXPECT_LT((vecAfter[static_cast<size_t>(j)] - vecBefore[static_cast<size_t>(j)]).Length(), 1e-4f) << j;
}
