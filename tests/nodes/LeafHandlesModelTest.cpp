// Leaf handles of computed trees, and the batch node in the model's passes: its leaves registered with the
// collision pass, the wind rows of older files, the wind wizard's levels and the lightmap resets.
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/LeafMeshNode/LeafMeshNode.h"
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <omp.h>
#include <tuple>
#include <vector>

namespace
{
// The wind type the wizard and the wind rows ask the host for.
class CLeafPassesSysApp : public CGeneratorGroupSysApp
{
    public:
        int GetActiveWindType() override { return m_nWindType; }
        // BatchWindLevelsOnlyUnderTheVisualEffectsWind writes 6 and then 7 here, and the 7 stays
        // in force for the calls after its loop. The other tests run with 9.
        int m_nWindType = 9;
};

class LeafHandlesModel : public ::testing::Test
{
    protected:
        CLeafPassesSysApp m_sysApp;
        // Built from m_sysApp, so it has to stay declared after it: members are constructed in the
        // order of declaration and destroyed in reverse, which ends the scope while the host
        // object still exists.
        CSysAppScope m_scope{m_sysApp};
};

CBatchedLeafNode* BatchOf(const CSampleTreeKit& kit)
{
    // Null comes back when the kit has no leaf generator, and also when its m_pBatchedTemplate is
    // null or of another type. The tests therefore assert on the result before they use it.
    return kit.Leaves() != nullptr ? dynamic_cast<CBatchedLeafNode*>(kit.Leaves()->m_pBatchedTemplate) : nullptr;
}

// Each leaf's first vertex record: what the skin building left for the pass.
template <typename TFunction> void ForEachBatchedLeaf(CBatchedLeafNode& batch, TFunction fnLeaf)
{
    // Visits the leaves batch by batch, slot by slot, and in index order within a slot's front
    // skin. The callback gets the record by reference, so what it writes there stays in the skin
    // for a later collision pass. Its third argument is the position of the leaf's first index,
    // not a leaf number.
    for (SLeafBatch& b : batch.m_vecBatches)
        for (const auto& pSlot : b.m_vecSlots)
        {
            CSkin& skin = pSlot->m_cFrontSkin;
            const uint32_t n = pSlot->m_uiLeafIndexCount;
            // The test on n comes first because a slot with an index count of 0 would never
            // advance i. The sum i + n keeps a cut leaf out: with 6 indices per leaf and 17 in the
            // skin, leaves start at 0 and 6, and the one at 12 is skipped as 18 exceeds 17.
            for (uint32_t i = 0; n > 0 && i + n <= skin.m_uiNumIndices; i += n)
                fnLeaf(*pSlot, skin.m_pVertexData[skin.m_pIndices[i]], i);
        }
}

size_t CountRecords(const CollisionMap& map, bool bShade)
{
    size_t n = 0;
    for (const auto& [key, group] : map)
        n += bShade ? group.m_vecShadeRecords.size() : group.m_vecRecords.size();
    return n;
}

// What a record says, without the skin pointers (which differ between builds).
using RecordFacts = std::tuple<const CNode*, float, float, float, float, float, float, float, float, float, uint32_t,
                               bool, bool, bool, bool, float, bool>;
// Flattens both lists of each group into one sorted list, so that two maps can be compared with ==
// whatever order their records were registered in. The tuple holds the owner's address, so the
// comparison makes sense only for maps taken from the same tree. It does not hold which of the two
// lists a record came from.
std::vector<RecordFacts> Facts(const CollisionMap& map)
{
    std::vector<RecordFacts> vec;
    for (const auto& [key, group] : map)
        for (const std::vector<SCollisionRecord>* pList : {&group.m_vecRecords, &group.m_vecShadeRecords})
            for (const SCollisionRecord& r : *pList)
                vec.emplace_back(r.m_pOwner, r.m_vecBoxMin.x, r.m_vecBoxMin.y, r.m_vecBoxMin.z, r.m_vecBoxMax.x,
                                 r.m_vecBoxMax.y, r.m_vecBoxMax.z, r.m_fWeight, r.m_fShadeThreshold, r.m_fPivotDistance,
                                 r.m_uiIndexCount, r.m_bIgnoreSiblings, r.m_bKnockOutOnly, r.m_bTakeParent,
                                 r.m_bIgnoreParent, r.m_fSphereScale, r.m_bQuads);
    std::sort(vec.begin(), vec.end());
    return vec;
}
} // namespace

TEST_F(LeafHandlesModel, LeafMeshRotationRingKeepsClearOfTheBranchWhereTheLeafSits)
{
    CSampleTreeKit kit(SSampleTreeRecipe{"leaf handles", 2, 0, 4});
    ASSERT_TRUE(kit.GetErrors().empty());
    kit.ComputeSynchronously();
    const char* aszOrder[] = {"Up rotation", "Right rotation", "Out rotation", "Size",
                              "Fold",        "Curl",           "Position",     "Rotation"};
    // Counts the leaves that reached the checks, so that a tree in which the cast or the parent
    // test skips every node fails at the end instead of passing with nothing checked.
    size_t nLeaves = 0;
    for (CNode* pNode : kit.Leaves()->m_vecNodes)
    {
        auto* pLeaf = dynamic_cast<CLeafMeshNode*>(pNode);
        if (pLeaf == nullptr || pLeaf->GetParentNode() == nullptr)
            continue;
        ++nLeaves;
        std::vector<SManipulatorHandle> vecHandles;
        pLeaf->CreateManipulators(vecHandles);
        ASSERT_EQ(vecHandles.size(), 8u);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(vecHandles[i].m_strLabel, aszOrder[i]);
        // 0.436332315 is 25 degrees in radians, so the ring spans 50 degrees about 0.
        EXPECT_NEAR(vecHandles[0].m_fStartAngle, -0.436332315f, 1e-6f);
        EXPECT_NEAR(vecHandles[0].m_fEndAngle, 0.436332315f, 1e-6f);

        // The branch's radius at the leaf's clamped place and its angle there.
        CNode* pBranch = pLeaf->GetParentNode();
        OxaVec3 vecPoint;
        OxaMatrix3 matFrame = pLeaf->m_matFrame, matAttach;
        // The radius starts below 0 so that the test for a positive value further down proves
        // EvaluateFrame has written it.
        float fDistance = 0.0f, fRadius = -1.0f;
        // The node's edit offset is added before clamping: 0.95 with an offset of 0.1 becomes 1,
        // not 1.05. The angle below is added up the same way but is not clamped.
        const float fStart = std::clamp(
            pLeaf->m_fAbsoluteStartPercent + pLeaf->GetPlacementOffset(CNode::ePlacementEditPosition), 0.0f, 1.0f);
        const float fAngle = pLeaf->m_fAngleStartPercent + pLeaf->GetPlacementOffset(CNode::ePlacementEditRotation);
        ASSERT_TRUE(pBranch->EvaluateFrame(-1, vecPoint, matFrame, matAttach, fDistance, fStart, fAngle, fRadius,
                                           nullptr, pLeaf->m_uiSeedId, pLeaf->GetGenerator(), 0));
        ASSERT_GT(fRadius, 0.0f);
        // The inner edge lies half a radius outside the branch's surface and the ring is 0.25
        // wide: a radius of 0.2 gives 0.3 to 0.55.
        EXPECT_NEAR(vecHandles[7].m_fInnerRadius, 1.5f * fRadius, 1e-5f);
        EXPECT_NEAR(vecHandles[7].m_fOuterRadius, 1.5f * fRadius + 0.25f, 1e-5f);
        EXPECT_FLOAT_EQ(vecHandles[6].m_fWorldDragScale, 30.0f * pBranch->GetLength());
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_NEAR(vecHandles[i].m_vecPosition.x, vecPoint.x, 1e-4f);
            EXPECT_NEAR(vecHandles[i].m_vecPosition.y, vecPoint.y, 1e-4f);
            EXPECT_NEAR(vecHandles[i].m_vecPosition.z, vecPoint.z, 1e-4f);
        }
    }
    EXPECT_GT(nLeaves, 0u);
}

TEST_F(LeafHandlesModel, ComputedOlderLeavesOfferThreeHandles)
{
    CSampleTreeKit kit(SSampleTreeRecipe{"leaf handles", 2, 0, 4, "Branch", "Leaf"});
    ASSERT_TRUE(kit.GetErrors().empty());
    kit.ComputeSynchronously();
    size_t nLeaves = 0;
    for (CNode* pNode : kit.Leaves()->m_vecNodes)
    {
        auto* pLeaf = dynamic_cast<CLeafNode*>(pNode);
        if (pLeaf == nullptr)
            continue;
        ++nLeaves;
        // CreateManipulators offers an older leaf no handles while it has no levels, so an empty
        // m_vecLods is reported here rather than as a wrong handle count.
        ASSERT_FALSE(pLeaf->m_vecLods.empty());
        std::vector<SManipulatorHandle> vecHandles;
        pLeaf->CreateManipulators(vecHandles);
        EXPECT_EQ(pLeaf->m_nFirstManipulator, 0);
        ASSERT_EQ(vecHandles.size(), 3u);
        EXPECT_EQ(vecHandles[0].m_strLabel, "Size");
        EXPECT_EQ(vecHandles[1].m_strLabel, "Position");
        EXPECT_EQ(vecHandles[2].m_strLabel, "Rotation");
        EXPECT_FLOAT_EQ(vecHandles[1].m_fWorldDragScale, 30.0f * pLeaf->GetParentNode()->GetLength());
    }
    EXPECT_GT(nLeaves, 0u);
}

TEST_F(LeafHandlesModel, BatchStylesAndShadePruningChooseTheRegisteredLeaves)
{
    CSampleTreeKit kit(SSampleTreeRecipe{"batch passes", 3, 0, 6, "Branch", "BatchedLeaf"});
    ASSERT_TRUE(kit.GetErrors().empty());
    kit.ComputeSynchronously();
    CBatchedLeafNode* pBatch = BatchOf(kit);
    ASSERT_NE(pBatch, nullptr);
    CTreeModel& model = kit.Model();
    CGenerator* pLeaves = kit.Leaves();

    // Shade thresholds of +0.25, 0 and -0.5 in turn, as the skin building might have left them.
    size_t nLeaves = 0, nPositive = 0;
    // The values go straight into the computed skins, and the counts expected below depend on
    // them. Seven leaves would get 0.25, 0, -0.5, 0.25, 0, -0.5, 0.25 and make nPositive 3.
    ForEachBatchedLeaf(*pBatch, [&](SLeafBatchSlot&, SSkinVertexData& sData, uint32_t) {
        const float afShades[3] = {0.25f, 0.0f, -0.5f};
        sData.afNodeValues1[1] = afShades[nLeaves % 3];
        nPositive += nLeaves % 3 == 0 ? 1 : 0;
        ++nLeaves;
    });
    ASSERT_GE(nLeaves, 6u);

    struct SCase
    {
            const char* szWhat;
            int nStyle, nShadeStyle;
            bool bShadePruning;
            size_t nMain, nShade; // records in the main and shade lists
            float fShadeSign;     // of the registered shade values (0: all 0)
    };
    // Collision style 3 puts nothing in the main list, and then only the leaves with a threshold
    // above 0 go to the shade list, provided the model's pruning is on and a pruning style is set.
    // Exterior picks the same leaves as interior but turns the sign, so 0.25 is registered as
    // -0.25. Styles 0 and 1 put each leaf in the main list and none in the shade list.
    const SCase asCases[] = {
        {"nothing, pruning off", 3, 1, false, 0, 0, 1.0f},
        {"nothing, pruning on without a style", 3, 0, true, 0, 0, 1.0f},
        {"nothing, interior", 3, 1, true, 0, nPositive, 1.0f},
        {"nothing, exterior", 3, 2, true, 0, nPositive, -1.0f},
        {"everything, no pruning style", 0, 0, true, nLeaves, 0, 0.0f},
        {"ignore siblings, interior", 1, 1, false, nLeaves, 0, 1.0f},
    };
    for (const SCase& c : asCases)
    {
        SCOPED_TRACE(c.szWhat);
        ASSERT_TRUE(kit.Set(pLeaves, "Collision:Style", static_cast<float>(c.nStyle)));
        ASSERT_TRUE(kit.Set(pLeaves, "Shade Pruning:Style", static_cast<float>(c.nShadeStyle)));
        model.m_bShadePruning = c.bShadePruning;
        CollisionMap map;
        pBatch->RestoreCollisionPositions(map, false);
        EXPECT_EQ(CountRecords(map, false), c.nMain);
        EXPECT_EQ(CountRecords(map, true), c.nShade);
        for (const auto& [key, group] : map)
            for (const std::vector<SCollisionRecord>* pList : {&group.m_vecRecords, &group.m_vecShadeRecords})
                for (const SCollisionRecord& r : *pList)
                {
                    EXPECT_EQ(r.m_bIgnoreSiblings, c.nStyle == 1);
                    // m_pNode stays null for a batched leaf; the branch it belongs to is found
                    // through m_pOwner.
                    EXPECT_EQ(r.m_pNode, nullptr);
                    ASSERT_NE(r.m_pOwner, nullptr);
                    EXPECT_TRUE(r.m_pOwner->IsBranchType());
                    if (c.nStyle == 3)
                    {
                        EXPECT_FLOAT_EQ(r.m_fShadeThreshold, 0.25f * c.fShadeSign);
                    }
                    else if (c.fShadeSign == 0.0f)
                    {
                        EXPECT_EQ(r.m_fShadeThreshold, 0.0f);
                    }
                }
    }
}

TEST_F(LeafHandlesModel, BatchLeavesOfOneGrandparentShareAKeyAndRecordsStayInsideTheSkin)
{
    // Two branches with one leaf each: both parents hang on the trunk.
    CSampleTreeKit kit(SSampleTreeRecipe{"two leaves", 2, 0, 1, "Branch", "BatchedLeaf"});
    ASSERT_TRUE(kit.GetErrors().empty());
    ASSERT_TRUE(kit.Set(kit.Leaves(), "Collision:Style", 0.0f));
    ASSERT_TRUE(kit.Set(kit.Leaves(), "Collision:Take parent", 1.0f));
    ASSERT_TRUE(kit.Set(kit.Leaves(), "Collision:Pivot threshold", 0.5f));
    kit.ComputeSynchronously();
    CBatchedLeafNode* pBatch = BatchOf(kit);
    ASSERT_NE(pBatch, nullptr);
    CollisionMap map;
    pBatch->RestoreCollisionPositions(map, false);
    ASSERT_EQ(map.size(), 1u);
    const CNode* pTrunk = CSampleTreeKit::BranchNodes(*kit.Trunk()).front();
    // The key's x and z are the trunk node's position, so leaves on different branches of that
    // trunk fall into one group.
    EXPECT_EQ(map.begin()->first.x, pTrunk->m_vecPos.x);
    EXPECT_EQ(map.begin()->first.z, pTrunk->m_vecPos.z);
    const SCollisionGroup& group = map.begin()->second;
    ASSERT_EQ(group.m_vecRecords.size(), 2u);
    EXPECT_EQ(group.m_vecRecords.capacity(), 2u) << "the group is sized by the leaves counted for its key";
    EXPECT_NE(group.m_vecRecords[0].m_pOwner, group.m_vecRecords[1].m_pOwner);
    for (const SCollisionRecord& r : group.m_vecRecords)
    {
        EXPECT_TRUE(r.m_bTakeParent);
        EXPECT_FLOAT_EQ(r.m_fSphereScale, 0.1f);
        EXPECT_FALSE(r.m_bSphereTest);
        // The pivot distance is the threshold times the longest side of the leaf's box: sides of
        // 0.2, 0.6 and 0.4 give 0.5 x 0.6 = 0.3.
        const OxaVec3 d = r.m_vecBoxMax - r.m_vecBoxMin;
        EXPECT_GT(std::max({d.x, d.y, d.z}), 0.0f);
        EXPECT_FLOAT_EQ(r.m_fPivotDistance, 0.5f * std::max({d.x, d.y, d.z}));
        EXPECT_GT(r.m_uiIndexCount, 0u);
        for (uint32_t i = r.m_uiFirstIndex; i < r.m_uiFirstIndex + r.m_uiIndexCount; ++i)
            EXPECT_LT(r.m_pIndices[i], 1000000u);
    }

    // The restore flag puts the positions the last pass moved back before the boxes are taken.
    SLeafBatchSlot* pSlot = nullptr;
    uint32_t uiFirstIndex = 0;
    ForEachBatchedLeaf(*pBatch, [&](SLeafBatchSlot& slot, SSkinVertexData&, uint32_t uiFirst) {
        if (pSlot == nullptr)
        {
            pSlot = &slot;
            uiFirstIndex = uiFirst;
        }
    });
    ASSERT_NE(pSlot, nullptr);
    CSkin& skin = pSlot->m_cFrontSkin;
    const uint32_t v = skin.m_pIndices[uiFirstIndex];
    // Every vertex gets its present position as the saved one before a single vertex is moved.
    // Done after the move, the save would hold 500 as well and the restore would have nothing to
    // show.
    for (uint32_t k = 0; k < skin.m_uiNumVertices; ++k)
        skin.m_pVertexData[k].vecSavedPosition = skin.m_pVertices[k].in_vPosition.GetXYZ();
    skin.m_pVertices[v].in_vPosition.SetXYZ(OxaVec3(500.0f, 500.0f, 500.0f));
    // The pass without restore has to run first: the one with restore writes the saved positions
    // back into the skin, and the 500 would be gone before the other pass could see it.
    for (const bool bRestore : {false, true})
    {
        CollisionMap moved;
        pBatch->RestoreCollisionPositions(moved, bRestore);
        float fLargest = -1.0f;
        // Reading just the first group is enough because both leaves share one key, as asserted
        // above.
        for (const SCollisionRecord& r : moved.begin()->second.m_vecRecords)
            fLargest = std::max(fLargest, r.m_vecBoxMax.x);
        EXPECT_EQ(fLargest == 500.0f, !bRestore) << bRestore;
    }
    EXPECT_EQ(skin.m_pVertices[v].in_vPosition.GetXYZ(), skin.m_pVertexData[v].vecSavedPosition);

    // A leaf whose indices reach past the skin is left out; the others stay.
    const uint32_t uiSaved = skin.m_pIndices[uiFirstIndex + 1];
    // Valid vertex numbers run from 0 to m_uiNumVertices - 1, so the count itself is the smallest
    // number out of range.
    skin.m_pIndices[uiFirstIndex + 1] = skin.m_uiNumVertices;
    CollisionMap damaged;
    pBatch->RestoreCollisionPositions(damaged, false);
    EXPECT_EQ(CountRecords(damaged, false), 1u);
    // Put back before the next step, whose expected count of 1 must come from the shorter index
    // list alone.
    skin.m_pIndices[uiFirstIndex + 1] = uiSaved;
    // An index list cut short inside the last leaf drops that leaf.
    skin.m_uiNumIndices -= 1;
    CollisionMap cut;
    pBatch->RestoreCollisionPositions(cut, false);
    EXPECT_EQ(CountRecords(cut, false), 1u);
    skin.m_uiNumIndices += 1;
    // Quads asked for after skins were built without them: nothing of those skins is read.
    kit.Model().m_bQuadLeaves = true;
    CollisionMap quads;
    pBatch->RestoreCollisionPositions(quads, false);
    EXPECT_EQ(CountRecords(quads, false), 0u);
    kit.Model().m_bQuadLeaves = false;
}

TEST_F(LeafHandlesModel, BatchRecordsAreTheSameOnOneAndFourThreads)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Batched());
    ASSERT_TRUE(kit.GetErrors().empty());
    ASSERT_TRUE(kit.Set(kit.Leaves(), "Collision:Style", 0.0f));
    kit.ComputeSynchronously();
    CBatchedLeafNode* pBatch = BatchOf(kit);
    ASSERT_NE(pBatch, nullptr);
    // Kept because omp_set_num_threads also changes the setting for later parallel work started
    // from this thread, including that of other tests.
    const int nPrevious = omp_get_max_threads();
    std::vector<RecordFacts> avecFacts[2];
    for (int i = 0; i < 2; ++i)
    {
        omp_set_num_threads(i == 0 ? 1 : 4);
        // Batch and skins are built anew under each thread count, so the comparison covers the
        // batch computation, the skin building and the collision pass, not the last alone.
        pBatch->ComputeBatch();
        pBatch->BuildSkins();
        CollisionMap map;
        pBatch->RestoreCollisionPositions(map, false);
        avecFacts[i] = Facts(map);
    }
    // No ASSERT stands between the change and this line: a failed one returns from the test body
    // and would leave the changed thread count set for the tests that follow.
    omp_set_num_threads(nPrevious);
    // Two empty lists would compare equal, so a minimum count comes first.
    EXPECT_GE(avecFacts[0].size(), 750u);
    EXPECT_TRUE(avecFacts[0] == avecFacts[1]);
}

TEST_F(LeafHandlesModel, BatchWindLevelsOnlyUnderTheVisualEffectsWind)
{
    CSampleTreeKit kit(SSampleTreeRecipe{"batch wind", 1, 0, 1, "Branch", "BatchedLeaf"});
    ASSERT_TRUE(kit.GetErrors().empty());
    CGenerator* pLeaves = kit.Leaves();
    const std::vector<OxaProperty*>& vecProperties = pLeaves->GetDerivedProperties();
    CNode* pTemplate = pLeaves->m_pTemplateNode;
    ASSERT_NE(dynamic_cast<CBatchedLeafNode*>(pTemplate), nullptr);
    auto* pWeight = dynamic_cast<CSplineProperty*>(pLeaves->FindProperty("Wind:VFX:Weight"));
    OxaProperty* pGroup = pLeaves->FindProperty("Wind:VFX:Group");
    ASSERT_NE(pWeight, nullptr);
    ASSERT_NE(pGroup, nullptr);
    // The starting values differ from what the levels write: level 3 has to turn 0.6 into 0, level
    // 0 has to turn group 1 into 0, and the profile has to lose the shape that gives 0.25 at 0.25.
    pWeight->m_fValue = 0.6f;
    pGroup->SetClampedInt(1);
    pWeight->GetProfileSpline()->SetPreset(4);

    // Level 3: only the plain weight becomes 0, and only under wind type 7.
    for (const int nWind : {6, 7})
    {
        // 6 comes before 7, because the weight is 0 after the run with 7 and could no longer prove
        // that 6 leaves it alone.
        m_sysApp.m_nWindType = nWind;
        pTemplate->SetupWindDefaults(vecProperties, 3, false);
        EXPECT_FLOAT_EQ(pWeight->m_fValue, nWind == 7 ? 0.0f : 0.6f) << nWind;
        EXPECT_EQ(pGroup->GetInt(), 1) << nWind;
        EXPECT_FLOAT_EQ(pWeight->GetProfileSpline()->Evaluate(nullptr, 0.25f), 0.25f) << nWind;
    }
    // Levels 0 and 1 set the group and the weight's profile.
    pTemplate->SetupWindDefaults(vecProperties, 0, false);
    EXPECT_EQ(pGroup->GetInt(), 0);
    const std::vector<OxaBezierControlPoint>& vecPoints = pWeight->GetProfileSpline()->GetControlPoints();
    ASSERT_EQ(vecPoints.size(), 2u);
    EXPECT_FLOAT_EQ(vecPoints[0].position.y, 0.8f);
    EXPECT_FLOAT_EQ(vecPoints[1].position.y, 1.0f);
    EXPECT_FLOAT_EQ(vecPoints[1].length, 0.5f);
    for (const OxaBezierControlPoint& sPoint : vecPoints)
    {
        EXPECT_FLOAT_EQ(sPoint.tangent.x, 1.0f);
        EXPECT_FLOAT_EQ(sPoint.tangent.y, 0.0f);
    }
    pTemplate->SetupWindDefaults(vecProperties, 1, false);
    EXPECT_EQ(pGroup->GetInt(), 1);
    EXPECT_FLOAT_EQ(pWeight->GetProfileSpline()->Evaluate(nullptr, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(pWeight->GetProfileSpline()->Evaluate(nullptr, 0.5f), 1.0f);
}

TEST_F(LeafHandlesModel, BatchOlderWindRowsCarryIntoEachWindType)
{
    CSampleTreeKit kit(SSampleTreeRecipe{"batch wind", 1, 0, 1, "Branch", "BatchedLeaf"});
    CGenerator* pLeaves = kit.Leaves();
    auto* pScalar = dynamic_cast<CSplineProperty*>(pLeaves->FindProperty("Wind:Scalar"));
    ASSERT_NE(pScalar, nullptr);
    pScalar->m_fValue = 0.7f;
    pScalar->GetProfileSpline()->SetPreset(5);
    // The old row and the row of one wind type start with opposite values, so the 1 found after
    // the upgrade must have been written by it.
    pLeaves->FindProperty("Wind:Group")->SetClampedInt(1);
    pLeaves->FindProperty("Wind:VFX:Group")->SetClampedInt(0);
    // One old row feeds two new ones in each wind type: the value of Wind:Scalar becomes the
    // Weight, and its profile becomes the profile of Cross.
    pLeaves->m_pTemplateNode->UpgradeLegacyWindProperties(pLeaves->GetDerivedProperties());
    EXPECT_EQ(pLeaves->FindProperty("Wind:VFX:Group")->GetInt(), 1);
    for (const char* szWeight :
         {"Wind:VFX:Weight", "Wind:Games:Weight", "Wind:Legacy UE4/Zelmo:Weight", "Wind:Lumberyard:Weight"})
        EXPECT_FLOAT_EQ(dynamic_cast<CSplineProperty*>(pLeaves->FindProperty(szWeight))->m_fValue, 0.7f) << szWeight;
    for (const char* szCross :
         {"Wind:VFX:Cross", "Wind:Games:Cross", "Wind:Legacy UE4/Zelmo:Cross", "Wind:Lumberyard:Cross"})
    {
        auto* pCross = dynamic_cast<CSplineProperty*>(pLeaves->FindProperty(szCross));
        ASSERT_NE(pCross, nullptr) << szCross;
        EXPECT_NEAR(pCross->GetProfileSpline()->Evaluate(nullptr, 0.25f), 0.75f, 1e-3f) << szCross;
    }
}

TEST_F(LeafHandlesModel, BatchLightmapResetRemovesTheEditWithOneUndoStep)
{
    CSampleTreeKit kit(SSampleTreeRecipe{"batch lightmap", 1, 0, 1, "Branch", "BatchedLeaf"});
    kit.ComputeSynchronously();
    CBatchedLeafNode* pBatch = BatchOf(kit);
    ASSERT_NE(pBatch, nullptr);
    const int nRecord = CBatchedLeafNode::eRecordLightmapWeight;
    SNodeEdit sEdit;
    sEdit.fOffset = 0.5f;
    // The index is taken before the push, when the size equals the place the new edit will get: 0
    // in an empty list. Taken afterwards it would point one past the edit.
    pBatch->m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(pBatch->m_aEdits.size());
    pBatch->m_aEdits.push_back(sEdit);
    ASSERT_TRUE(pBatch->IsPropertyModified(nRecord));
    const size_t nSteps = m_sysApp.GetUndoSteps().size();
    pBatch->ResetLightmapScalars();
    EXPECT_FALSE(pBatch->IsPropertyModified(nRecord));
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), nSteps + 1);
    EXPECT_EQ(m_sysApp.GetUndoSteps().back().m_strDescription, "reset lightmap scalars");
    pBatch->ResetLightmapScalars();
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), nSteps + 1) << "nothing left to reset";

    auto* pWeight = dynamic_cast<CSplineProperty*>(kit.Leaves()->FindProperty("Lightmap:Weight"));
    ASSERT_NE(pWeight, nullptr);
    pWeight->m_fValue = 0.4f;
    // With the parent splines gone, the one read below must have been created by the reset, not
    // merely set to 1.
    pWeight->m_vecParentSplines.clear();
    pBatch->ResetLightmapWeightProperty(kit.Leaves()->GetDerivedProperties());
    EXPECT_FLOAT_EQ(pWeight->m_fValue, 0.0f);
    ASSERT_FALSE(pWeight->m_vecParentSplines.empty());
    EXPECT_FLOAT_EQ(pWeight->m_vecParentSplines[0].Evaluate(nullptr, 0.3f), 1.0f);
}

TEST_F(LeafHandlesModel, BatchCollisionStyleWithTheNodesEdit)
{
    CSampleTreeKit kit(SSampleTreeRecipe{"batch style", 1, 0, 1, "Branch", "BatchedLeaf"});
    kit.ComputeSynchronously();
    CBatchedLeafNode* pBatch = BatchOf(kit);
    ASSERT_NE(pBatch, nullptr);
    for (const int nStyle : {0, 1, 2, 3})
    {
        ASSERT_TRUE(kit.Set(kit.Leaves(), "Collision:Style", static_cast<float>(nStyle)));
        // Styles 0 and 1 take part; 2, which only knocks out others, and 3, nothing, do not. The
        // loop ends with 3 set, and the edit tested afterwards has to override exactly that.
        EXPECT_EQ(pBatch->TakesPartInCollision(), nStyle < 2) << nStyle;
    }
    // The node's edit holds a choice plus 1 and wins over the generator's "Nothing".
    SNodeEdit sEdit;
    sEdit.nOffset = 2; // "Ignore siblings"
    pBatch->m_pPropertyValues[CBatchedLeafNode::eRecordCollisionStyle].nEditIndex =
        static_cast<int16_t>(pBatch->m_aEdits.size());
    pBatch->m_aEdits.push_back(sEdit);
    EXPECT_TRUE(pBatch->TakesPartInCollision());
    // 3 stands for choice 2, which does not take part, so the result follows the edit's choice and
    // not just the presence of an edit.
    pBatch->m_aEdits.back().nOffset = 3; // "Knock out others only"
    EXPECT_FALSE(pBatch->TakesPartInCollision());
}
