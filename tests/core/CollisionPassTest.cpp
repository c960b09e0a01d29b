// The tree model's collision pass: record gathering, shade pruning, the contact passes by quality, the
// cluster pass, applying the results, the finishing step and aborts.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/CollisionThread.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Skin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <omp.h>
#include <thread>
#include <tuple>

namespace
{
// Storage for the geometry of a record. Records hold raw pointers into these vectors, so a mesh
// must outlive the passes that read it and must not grow once a record points at it.
struct SCollisionTestMesh
{
        std::vector<SSkinVertex> m_vecVertices;
        std::vector<uint32_t> m_vecIndices;
};

// A model whose compute order holds one generator with scripted nodes. A test gives the nodes
// records, runs NewCollision, then reads the flags on the model's grouped copies through Result
// and the calls made on the nodes from their logs.
class CollisionPassTest : public CRecordingSysAppTest
{
    protected:
        CollisionPassTest()
        {
            // The template settings are shared by all scripted nodes, so they are reset before and
            // after each test; otherwise one test's settings would reach the next.
            CScriptedNode::ResetTemplate();
            m_template.m_bTakesPartInCollision = true;
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            // The pass finds its generators through the compute order, so without this entry
            // nothing would be gathered.
            m_model.m_vecComputeOrder = {m_pGenerator.get()};
        }
        ~CollisionPassTest() override
        {
            // The nodes go first, while the generator and the model still exist.
            m_vecNodes.clear();
            CScriptedNode::ResetTemplate();
        }

        // A node instance of the test generator that writes its records to the group of the key.
        CScriptedNode& AddNode(const OxaVec3& vecKey)
        {
            // The fixture owns the node and the generator's list gets only a raw pointer. Since
            // each node is allocated on its own, the returned reference stays valid while more are
            // added, until m_vecNodes is cleared.
            m_vecNodes.push_back(std::make_unique<CScriptedNode>("leaf"));
            CScriptedNode& node = *m_vecNodes.back();
            node.m_vecCollisionKey = vecKey;
            m_pGenerator->m_vecNodes.push_back(&node);
            return node;
        }

        // A record of a node: a segment of half length r along x about the centre, a box of half size r, tested
        // as spheres: two such records touch when their centres are less than their summed radii apart.
        SCollisionRecord& AddLeaf(CScriptedNode& node, const OxaVec3& vecCentre, float fWeight, float fRadius = 1.0f)
        {
            // A deque keeps references to earlier meshes valid when another is added at its end;
            // the branch test holds two at once.
            SCollisionTestMesh& mesh = m_deqMeshes.emplace_back();
            for (float fSide : {-1.0f, 1.0f})
            {
                SSkinVertex sVertex;
                sVertex.in_vPosition = OxaVec4(vecCentre.x + fSide * fRadius, vecCentre.y, vecCentre.z, 1.0f);
                sVertex.in_vAnchor = OxaVec4(vecCentre.x, vecCentre.y, vecCentre.z, 0.0f);
                mesh.m_vecIndices.push_back(static_cast<uint32_t>(mesh.m_vecVertices.size()));
                mesh.m_vecVertices.push_back(sVertex);
            }
            SCollisionRecord sRecord;
            const OxaVec3 vecHalf(fRadius, fRadius, fRadius);
            sRecord.m_vecBoxMin = vecCentre - vecHalf;
            sRecord.m_vecBoxMax = vecCentre + vecHalf;
            sRecord.m_fWeight = fWeight;
            sRecord.m_pNode = &node;
            sRecord.m_pVertices = mesh.m_vecVertices.data();
            sRecord.m_pIndices = mesh.m_vecIndices.data();
            // Two indices make a segment but no whole triangle, so such a record adds nothing to
            // the polygon counts unless a test gives it a larger index range.
            sRecord.m_uiIndexCount = 2;
            sRecord.m_bSphereTest = true;
            node.m_vecCollisionRecords.push_back(sRecord);
            // The reference points into the node's vector, so a second AddLeaf on the same node
            // can invalidate it. Changes through it must come before NewCollision, because the
            // pass works on copies.
            return node.m_vecCollisionRecords.back();
        }

        // Forgets the node instances, then adds two touching leaves (1.5 apart) of the given groups.
        std::pair<CScriptedNode*, CScriptedNode*> ResetToTouchingPair(const OxaVec3& vecKeyFirst,
                                                                      const OxaVec3& vecKeySecond, float fWeightFirst,
                                                                      float fWeightSecond, bool bKnockOutFirst = false,
                                                                      bool bKnockOutSecond = false)
        {
            // Both lists are emptied together, since the generator's one holds raw pointers to the
            // nodes destroyed here. The meshes stay in the deque until the fixture ends. The
            // model's map still holds the previous pass's records, so Result is meaningful only
            // after the next NewCollision.
            m_vecNodes.clear();
            m_pGenerator->m_vecNodes.clear();
            CScriptedNode& first = AddNode(vecKeyFirst);
            CScriptedNode& second = AddNode(vecKeySecond);
            AddLeaf(first, {0, 0, 0}, fWeightFirst).m_bKnockOutOnly = bKnockOutFirst;
            // At radius 1 the summed radii are 2, so centres 1.5 apart touch.
            AddLeaf(second, {1.5f, 0, 0}, fWeightSecond).m_bKnockOutOnly = bKnockOutSecond;
            return {&first, &second};
        }

        // The pass's copy of the record of a node (the first when it wrote several).
        const SCollisionRecord& Result(const CScriptedNode& node, size_t nIndex = 0)
        {
            // Searches each group and both of its lists, because the pass may reorder records and
            // puts some in the shade list. The count rises only for records of this node, as the
            // pointer comparison comes first. A record whose m_pNode is null cannot be found this
            // way.
            size_t nSeen = 0;
            for (auto& [vecKey, group] : m_model.m_mapCollision)
                for (const auto* pList : {&group.m_vecRecords, &group.m_vecShadeRecords})
                    for (const SCollisionRecord& sRecord : *pList)
                        if (sRecord.m_pNode == &node && nSeen++ == nIndex)
                            return sRecord;
            ADD_FAILURE() << "no record of " << node.m_strLabel;
            // The failure is already recorded; the static record only gives the caller a valid
            // reference, so that the test can run on.
            static SCollisionRecord s_sNone;
            return s_sNone;
        }

        CTreeModel m_model;
        CScriptedNode m_template{"template"};
        // Declared after the model and the template it points to, so it is destroyed before them.
        std::unique_ptr<CGenerator> m_pGenerator;
        std::deque<SCollisionTestMesh> m_deqMeshes;
        std::vector<std::unique_ptr<CScriptedNode>> m_vecNodes;
};

// The key decides which test two records meet in: equal keys put them in the group test, different
// keys in the pair pass. The order of the keys also settles ties between equal weights.
const OxaVec3 c_vecGroupA(0, 0, 0);
const OxaVec3 c_vecGroupB(1, 0, 0); // after A in key order

// Looks in the node's call log, so it shows that the result was applied to the node and not only
// flagged on the record.
bool WasCollapsed(const CScriptedNode& node)
{
    return std::find(node.m_vecCollisionCalls.begin(), node.m_vecCollisionCalls.end(), "MarkCollided") !=
           node.m_vecCollisionCalls.end();
}
} // namespace

TEST_F(CollisionPassTest, PairPassesFollowTheQuality)
{
    struct SCase
    {
            int32_t m_eQuality;
            float m_fWeightA;
            float m_fWeightB;
            bool m_bMarkA;
            bool m_bMarkB;
            bool m_bBranchesGathered;
    };
    // The same touching pair runs under each quality. Quality 1 and 2 mark both partners, 3 marks
    // one, 4 and 0 mark none. Branches are gathered from quality 2 up, so quality 4 still gathers
    // them without running the pair pass.
    const SCase aCases[] = {
        {1, 2, 1, true, true, false},   // both partners
        {2, 2, 1, true, true, true},    // both partners, branches gathered
        {3, 2, 1, false, true, true},   // the lighter
        {3, 1, 2, true, false, true},   //
        {3, 1, 1, true, false, true},   // equal weights: the record of the earlier group
        {4, 2, 1, false, false, true},  // no pair pass
        {0, 2, 1, false, false, false}, // no tests at all
    };
    for (const SCase& c : aCases)
    {
        // A new node for each row, so its log starts empty. It hangs under the root and not in the
        // generator, so a call on it comes from the gathering of branches.
        CScriptedNode branches("branches");
        m_model.m_pRootNode->AddChild(&branches);
        auto [pA, pB] = ResetToTouchingPair(c_vecGroupA, c_vecGroupB, c.m_fWeightA, c.m_fWeightB);
        CScriptedNode& a = *pA;
        CScriptedNode& b = *pB;
        m_model.m_eCollisionQuality = c.m_eQuality;
        m_model.NewCollision();
        EXPECT_EQ(Result(a).m_bCollided, c.m_bMarkA) << c.m_eQuality << " " << c.m_fWeightA << c.m_fWeightB;
        EXPECT_EQ(Result(b).m_bCollided, c.m_bMarkB) << c.m_eQuality << " " << c.m_fWeightA << c.m_fWeightB;
        // Contacts between groups set m_bCollided; m_bCulled belongs to the group test, the branch
        // test and shade pruning.
        EXPECT_FALSE(Result(a).m_bCulled || Result(b).m_bCulled);
        EXPECT_EQ(WasCollapsed(a), c.m_bMarkA);
        EXPECT_EQ(!branches.m_vecCollisionCalls.empty(), c.m_bBranchesGathered) << c.m_eQuality;
    }
}

TEST_F(CollisionPassTest, GatherAsksBatchObjectsOfLinkedBatchedGeneratorsAndVisibleInstances)
{
    CScriptedNode& instance = AddNode(c_vecGroupA);
    AddLeaf(instance, {0, 0, 0}, 1);
    auto* pBatch = new CScriptedNode("batch"); // the generator owns it
    m_pGenerator->m_pBatchedTemplate = pBatch;
    pBatch->m_vecCollisionKey = c_vecGroupB;
    // This record names no node, so Result could not find it. The test reads the call logs and the
    // number of groups instead.
    AddLeaf(*pBatch, {5, 0, 0}, 1).m_pNode = nullptr;
    m_template.m_bIsBatched = true;
    CLink link;
    // The link decides the source: with it in the model's list the batch object is asked, without
    // it the instances.
    link.SetTarget(m_pGenerator.get());

    struct SCase
    {
            const char* m_szName;
            bool m_bLinked;
            bool m_bHidden;
            bool m_bTakesPart;
            std::vector<std::string> m_vecInstanceCalls;
            std::vector<std::string> m_vecBatchCalls;
    };
    // At most one source is asked in each row, so a linked batched generator does not put its
    // leaves in twice. Hiding the generator silences both sources, even with the link present.
    const SCase aCases[] = {
        {"linked batched generator", true, false, true, {}, {"Restore"}},
        {"unlinked: the instances", false, false, true, {"Restore"}, {}},
        {"unlinked, not taking part", false, false, false, {}, {}},
        {"hidden", true, true, true, {}, {}},
    };
    for (const SCase& c : aCases)
    {
        // Both objects live through all rows, so their logs must be emptied or earlier calls would
        // count again.
        instance.m_vecCollisionCalls.clear();
        pBatch->m_vecCollisionCalls.clear();
        m_model.m_vecLinks.clear();
        if (c.m_bLinked)
            m_model.m_vecLinks.push_back(&link);
        m_pGenerator->SetHidden(c.m_bHidden);
        m_template.m_bTakesPartInCollision = c.m_bTakesPart;
        m_model.NewCollision();
        EXPECT_EQ(instance.m_vecCollisionCalls, c.m_vecInstanceCalls) << c.m_szName;
        EXPECT_EQ(pBatch->m_vecCollisionCalls, c.m_vecBatchCalls) << c.m_szName;
        // The instance and the batch object use different keys, and each source asked gets one
        // Restore. The number of groups therefore equals the number of calls: 1 for the first two
        // rows, 0 for the others. It also shows that groups of an earlier pass do not remain.
        EXPECT_EQ(m_model.m_mapCollision.size(), c.m_vecInstanceCalls.size() + c.m_vecBatchCalls.size());
    }
    // The link is local to this test, while the model lives on until the fixture ends, so the
    // pointer is removed first.
    m_model.m_vecLinks.clear();
}

TEST_F(CollisionPassTest, RecordsOfOneGroupMeetOnlyInTheGroupTest)
{
    struct SCase
    {
            float m_fWeightFirst;
            float m_fWeightSecond;
            bool m_bKnockOutFirst;
            bool m_bKnockOutSecond;
            bool m_bCullFirst;
            bool m_bCullSecond;
    };
    // Both records share one key. Without knock-out flags the lighter one goes: weights 2 and 1
    // cull the second. A knock-out-only record can remove its partner but cannot be removed by it,
    // so with weights 1 and 5 the first still culls the heavier second.
    const SCase aCases[] = {
        {2, 1, false, false, false, true},  // the smaller weight
        {1, 1, false, false, true, false},  // equal weights: k, the first after sorting
        {0, 0, false, false, false, false}, // two weights of 0 are never tested
        {1, 5, true, false, false, true},   // only k knocks out: j goes, however heavy
        {5, 1, false, true, true, false},   // only j knocks out: k goes
        {1, 1, true, true, false, false},   // two knock-out-only records never meet
    };
    // The results must be the same under all three qualities. Quality 4 matters most here: it has
    // no pair pass, yet the group test still runs.
    for (int32_t eQuality : {1, 3, 4})
        for (const SCase& c : aCases)
        {
            auto [pFirst, pSecond] = ResetToTouchingPair(c_vecGroupA, c_vecGroupA, c.m_fWeightFirst, c.m_fWeightSecond,
                                                         c.m_bKnockOutFirst, c.m_bKnockOutSecond);
            CScriptedNode& first = *pFirst;
            CScriptedNode& second = *pSecond;
            m_model.m_eCollisionQuality = eQuality;
            m_model.NewCollision();
            const std::string strCase = std::to_string(eQuality) + ": " + std::to_string(c.m_fWeightFirst) + "/" +
                                        std::to_string(c.m_fWeightSecond) + " " + std::to_string(c.m_bKnockOutFirst) +
                                        std::to_string(c.m_bKnockOutSecond);
            EXPECT_EQ(Result(first).m_bCulled, c.m_bCullFirst) << strCase;
            EXPECT_EQ(Result(second).m_bCulled, c.m_bCullSecond) << strCase;
            // The group test reports through m_bCulled alone, so a collided flag would mean that
            // the pair pass had compared records of one group.
            EXPECT_FALSE(Result(first).m_bCollided || Result(second).m_bCollided) << strCase;
        }
}

TEST_F(CollisionPassTest, WeightAndKnockOutRulesHoldAcrossGroups)
{
    struct SCase
    {
            int32_t m_eQuality;
            float m_fWeightA;
            float m_fWeightB;
            bool m_bKnockOutA;
            bool m_bKnockOutB;
            bool m_bMarkA;
            bool m_bMarkB;
    };
    // Each rule is tried under quality 1 and 3. Quality 1 normally marks both partners, but when
    // one is knock-out-only just the other is marked: weights 9 and 1 with the flag on A mark B
    // alone. Two weights of 0, or two knock-out-only records, leave both unmarked.
    const SCase aCases[] = {
        {1, 0, 0, false, false, false, false}, {3, 0, 0, false, false, false, false},
        {1, 1, 1, true, true, false, false},   {3, 1, 1, true, true, false, false},
        {1, 9, 1, true, false, false, true},   {3, 9, 1, true, false, false, true},
        {1, 1, 9, false, true, true, false},   {3, 1, 9, false, true, true, false},
    };
    for (const SCase& c : aCases)
    {
        auto [pA, pB] =
            ResetToTouchingPair(c_vecGroupA, c_vecGroupB, c.m_fWeightA, c.m_fWeightB, c.m_bKnockOutA, c.m_bKnockOutB);
        CScriptedNode& a = *pA;
        CScriptedNode& b = *pB;
        m_model.m_eCollisionQuality = c.m_eQuality;
        m_model.NewCollision();
        EXPECT_EQ(Result(a).m_bCollided, c.m_bMarkA) << c.m_eQuality << " " << c.m_fWeightA << "/" << c.m_fWeightB;
        EXPECT_EQ(Result(b).m_bCollided, c.m_bMarkB) << c.m_eQuality << " " << c.m_fWeightA << "/" << c.m_fWeightB;
    }
}

TEST_F(CollisionPassTest, BranchContactsCullCrossingLeavesOnly)
{
    // A thin upright branch chunk pierces a small flat leaf.
    SCollisionTestMesh& branchMesh = m_deqMeshes.emplace_back();
    SCollisionTestMesh& leafMesh = m_deqMeshes.emplace_back();
    // Appends a vertex and its index together, so vertices are not shared and index i names vertex
    // i.
    const auto addVertex = [](SCollisionTestMesh& mesh, const OxaVec3& p, const OxaVec3& anchor) {
        SSkinVertex sVertex;
        sVertex.in_vPosition = OxaVec4(p.x, p.y, p.z, 1.0f);
        sVertex.in_vAnchor = OxaVec4(anchor.x, anchor.y, anchor.z, 0.0f);
        mesh.m_vecIndices.push_back(static_cast<uint32_t>(mesh.m_vecVertices.size()));
        mesh.m_vecVertices.push_back(sVertex);
    };
    // A sliver 0.01 wide that runs from z = -1 to z = 1 beside the Z axis.
    for (const OxaVec3& p : {OxaVec3(0, 0, -1), OxaVec3(0, 0, 1), OxaVec3(0.01f, 0, 1)})
        addVertex(branchMesh, p, {0, 0, -9});
    // The leaf lies in the plane z = 0 and its triangle contains the origin. The branch edge from
    // (0, 0, -1) to (0, 0, 1) therefore passes through it at (0, 0, 0), a true crossing of edge
    // and face.
    for (const OxaVec3& p : {OxaVec3(-0.1f, -0.1f, 0), OxaVec3(0.2f, -0.1f, 0), OxaVec3(-0.1f, 0.2f, 0)})
        addVertex(leafMesh, p, {0, -5, 0});

    struct SCase
    {
            const char* m_szName;
            int32_t m_eQuality;
            bool m_bSphereTest;
            bool m_bIgnoreParent;
            bool m_bNoAnchor;
            bool m_bCulled;
    };
    // The first row is the plain crossing that must cull. The rows that expect no cull differ from
    // it in one setting each, so a failure points to the rule concerned.
    const SCase aCases[] = {
        {"crossing leaf", 2, false, false, false, true},
        {"quality 3 tests branches too", 3, false, false, false, true},
        {"quality 1 has no branch test", 1, false, false, false, false},
        {"a sphere-tested leaf", 2, true, false, false, false},
        {"a leaf ignoring its parent branch", 2, false, true, false, false},
        {"a no-anchor leaf", 2, false, false, true, false},
    };
    for (const SCase& c : aCases)
    {
        m_vecNodes.clear();
        m_pGenerator->m_vecNodes.clear();
        CScriptedNode branch("branch");
        m_model.m_pRootNode->AddChild(&branch);
        SBranchCollisionRecord sChunk;
        // The chunk covers the three indices of the branch mesh.
        sChunk.m_uiEndIndex = 3;
        sChunk.m_vecBoxMin = OxaVec3(-0.01f, -0.01f, -1);
        sChunk.m_vecBoxMax = OxaVec3(0.02f, 0.01f, 1);
        sChunk.m_pVertices = branchMesh.m_vecVertices.data();
        sChunk.m_pIndices = branchMesh.m_vecIndices.data();
        sChunk.m_pNode = &branch;
        branch.m_vecBranchRecords = {sChunk};

        CScriptedNode& leaf = AddNode(c_vecGroupA);
        SCollisionRecord sRecord;
        // The boxes are a little thicker than the flat leaf and the thin branch, and they overlap
        // round the origin, so the outcome rests on the triangles and the flags.
        sRecord.m_vecBoxMin = OxaVec3(-0.1f, -0.1f, -0.01f);
        sRecord.m_vecBoxMax = OxaVec3(0.2f, 0.2f, 0.01f);
        sRecord.m_fWeight = 1;
        sRecord.m_pNode = &leaf;
        // The owner is the same branch that supplies the chunk, which is what gives the
        // ignore-parent row its meaning.
        sRecord.m_pOwner = &branch;
        sRecord.m_pVertices = leafMesh.m_vecVertices.data();
        sRecord.m_pIndices = leafMesh.m_vecIndices.data();
        sRecord.m_uiIndexCount = 3;
        sRecord.m_bSphereTest = c.m_bSphereTest;
        sRecord.m_bIgnoreParent = c.m_bIgnoreParent;
        sRecord.m_bNoAnchor = c.m_bNoAnchor;
        leaf.m_vecCollisionRecords = {sRecord};
        m_model.m_eCollisionQuality = c.m_eQuality;
        m_model.NewCollision();
        EXPECT_EQ(Result(leaf).m_bCulled, c.m_bCulled) << c.m_szName;
        const auto& vecBranches = m_model.m_mapCollision.begin()->second.m_vecBranchRecords;
        // The chunk is gathered even when the leaf is exempt from the test. The list therefore
        // depends on the quality alone: one chunk from quality 2 up, none at quality 1.
        EXPECT_EQ(vecBranches.size(), c.m_eQuality >= 2 ? 1u : 0u) << c.m_szName;
    }
}

TEST_F(CollisionPassTest, ShadePruningComparesTheThresholdWithTheVisibility)
{
    m_model.m_bShadePruning = true;
    struct SCase
    {
            float m_fThreshold;
            float m_fVisibility; // < 0: no grid (visibility 1)
            bool m_bCulled;
    };
    // A threshold of 0 prunes nothing. A positive one prunes where the visibility is below it: 0.6
    // against 0.5 culls, 0.4 does not. A negative one works the other way round with its absolute
    // value: -0.4 culls at 0.5 but not at 0.3. Without a grid the visibility is 1, so 1.5 and -0.4
    // both cull.
    const SCase aCases[] = {
        {0.0f, 0.5f, false}, {0.0f, -1, false},   {-0.4f, 0.5f, true}, {-0.4f, 0.3f, false},
        {0.6f, 0.5f, true},  {0.4f, 0.5f, false}, {1.5f, -1, true},    {-0.4f, -1, true},
    };
    for (const SCase& c : aCases)
    {
        m_vecNodes.clear();
        m_pGenerator->m_vecNodes.clear();
        // Drops the grid of the previous row; the rows without a grid would otherwise read its
        // cells.
        m_model.m_sShadeVisibility = SVisibilityGrid();
        if (c.m_fVisibility >= 0.0f)
        {
            m_model.m_sShadeVisibility.m_nResolution = 2;
            // Resolution 2 needs 2 * 2 * 2 = 8 cells. All hold the same visibility, so the place
            // of the leaf does not affect the result.
            m_model.m_sShadeVisibility.m_vecCells.assign(8, SVisibilityCell{{0, 0, 1}, c.m_fVisibility});
        }
        CScriptedNode& node = AddNode(c_vecGroupA);
        AddLeaf(node, {0, 0, 0}, 1).m_fShadeThreshold = c.m_fThreshold;
        // Style 3 writes to the shade list, which only shade pruning reads.
        node.m_nCollisionKind = 3;
        // Quality 0 turns the contact tests off, so a cull here can come only from the shade
        // pruning.
        m_model.m_eCollisionQuality = 0;
        m_model.NewCollision();
        // Stops the test if the record is not in the shade list, since the check that follows
        // would then say nothing about that list.
        ASSERT_EQ(m_model.m_mapCollision.begin()->second.m_vecShadeRecords.size(), 1u);
        EXPECT_EQ(Result(node).m_bCulled, c.m_bCulled) << c.m_fThreshold << " at " << c.m_fVisibility;
        EXPECT_EQ(WasCollapsed(node), c.m_bCulled);
    }
}

TEST_F(CollisionPassTest, QualityZeroWithShadePruningAppliesAndCountsOnlyPrunedRecords)
{
    m_model.m_bShadePruning = true;
    m_model.m_eCollisionQuality = 0;
    CScriptedNode owner("owner");
    CScriptedNode& kept = AddNode(c_vecGroupA);
    CScriptedNode& quads = AddNode(c_vecGroupA);
    CScriptedNode& triangles = AddNode(c_vecGroupA);
    CScriptedNode& frond = AddNode(c_vecGroupB);
    AddLeaf(kept, {0, 0, 0}, 1); // touches the others, but quality 0 tests nothing
    SCollisionRecord& sQuads = AddLeaf(quads, {0.5f, 0, 0}, 2);
    // There is no grid, so the visibility is 1 and a threshold of 1.5 prunes the record for
    // certain. The kept leaf gets no threshold here.
    sQuads.m_fShadeThreshold = 1.5f;
    sQuads.m_bQuads = true;
    SCollisionRecord& sTriangles = AddLeaf(triangles, {1, 0, 0}, 2);
    sTriangles.m_fShadeThreshold = 1.5f;
    sTriangles.m_bTakeParent = true;
    sTriangles.m_pOwner = &owner;
    SCollisionRecord& sFrond = AddLeaf(frond, {0, 0, 0}, 2);
    sFrond.m_fShadeThreshold = 1.5f;
    sFrond.m_bNoAnchor = true;
    sFrond.m_pOwner = &owner;
    // Bigger index ranges for the counts, read by nothing else under quality 0.
    m_deqMeshes.emplace_back().m_vecIndices.assign(8, 0);
    // The leaf meshes have only two indices, so the larger counts set below would run past their
    // end. All three records are moved to one shared range of 8 indices first; these all name
    // vertex 0, which is why one vertex is enough.
    m_deqMeshes.back().m_vecVertices.resize(1);
    for (SCollisionRecord* pRecord : {&sQuads, &sTriangles, &sFrond})
    {
        pRecord->m_pIndices = m_deqMeshes.back().m_vecIndices.data();
        pRecord->m_pVertices = m_deqMeshes.back().m_vecVertices.data();
    }
    sQuads.m_uiIndexCount = 8;     // 2 quads
    // A remainder is dropped: 7 / 3 gives 2 whole triangles.
    sTriangles.m_uiIndexCount = 7; // 2 triangles
    sFrond.m_uiIndexCount = 6;     // 2 triangles, counted apart

    m_model.NewCollision();
    EXPECT_FALSE(Result(kept).m_bCulled || Result(kept).m_bCollided);
    EXPECT_FALSE(WasCollapsed(kept));
    // The order shows the two stages: Restore while gathering, then MarkCollided and
    // CollisionUpdate when the result is applied.
    EXPECT_EQ(quads.m_vecCollisionCalls, (std::vector<std::string>{"Restore", "MarkCollided", "CollisionUpdate"}));
    EXPECT_TRUE(WasCollapsed(triangles));
    EXPECT_TRUE(WasCollapsed(frond));
    // Once with the triangles' take-parent; the frond's no-anchor record leaves its owner (the branch it grows
    // on, with its other children) alone.
    EXPECT_EQ(std::count(owner.m_vecCollisionCalls.begin(), owner.m_vecCollisionCalls.end(), "CollisionUpdate"), 1);
    // 2 quads and 2 triangles make 4. A quad counts as one polygon, and the frond's 2 triangles go
    // to the no-anchor count only.
    EXPECT_EQ(m_model.m_nCulledPolygons, 4);
    EXPECT_EQ(m_model.m_nCulledNoAnchorPolygons, 2);
    EXPECT_EQ(m_model.m_nPublishedCulledPolygons, 0); // published by the finishing step
}

TEST_F(CollisionPassTest, ANoAnchorRecordCollapsesItsOwnerOnlyWhenItTakesTheParent)
{
    m_model.m_bShadePruning = true;
    m_model.m_eCollisionQuality = 0;
    CScriptedNode keptOwner("kept owner");
    CScriptedNode takenOwner("taken owner");
    CScriptedNode& kept = AddNode(c_vecGroupB);
    CScriptedNode& taken = AddNode(c_vecGroupB);
    // The two records are alike except for the take-parent flag, and both are pruned by the
    // threshold of 1.5. The owners are not in the generator, so a call can reach them only through
    // m_pOwner.
    for (auto [pNode, pOwner, bTakeParent] :
         {std::tuple{&kept, &keptOwner, false}, std::tuple{&taken, &takenOwner, true}})
    {
        SCollisionRecord& sRecord = AddLeaf(*pNode, {0, 0, 0}, 2);
        sRecord.m_fShadeThreshold = 1.5f;
        sRecord.m_bNoAnchor = true;
        sRecord.m_bTakeParent = bTakeParent;
        sRecord.m_pOwner = pOwner;
    }
    m_model.NewCollision();
    EXPECT_TRUE(WasCollapsed(kept));
    EXPECT_TRUE(WasCollapsed(taken));
    const auto collapses = [](const CScriptedNode& node) {
        return std::count(node.m_vecCollisionCalls.begin(), node.m_vecCollisionCalls.end(), "CollisionUpdate");
    };
    // Both leaves collapse themselves, but the update passes on to an owner only with the flag: 0
    // calls for one, 1 for the other.
    EXPECT_EQ(collapses(keptOwner), 0);
    EXPECT_EQ(collapses(takenOwner), 1);
}

TEST_F(CollisionPassTest, ClusterPassComparesScaledPlaneRadii)
{
    // Boxes of half size 1: plane radius sqrt(2) each. Contact when sqrt(2) * s + sqrt(2) > distance.
    struct SCase
    {
            float m_fScale;
            float m_fDistance;
            bool m_bSameGroup;
            float m_fWeightFirst;
            float m_fZFirst;
            bool m_bMarkFirst;
            bool m_bMarkSecond;
    };
    // With scale 1 the reach is 2 * 1.41 = 2.83, so 2.5 is a contact and 3.0 is not. Each contact
    // marks one record: the lighter, then on equal weights the one whose box centre is lower, then
    // the first. Scale 0 turns the pass off, so even two boxes at the same place stay unmarked.
    const SCase aCases[] = {
        {1.0f, 2.5f, false, 1, 0, true, false},    // equal weights and heights: k, of the earlier group
        {1.0f, 3.0f, false, 1, 0, false, false},   // out of reach
        {0.5f, 2.0f, false, 1, 0, true, false},    // 2.12 > 2
        {0.5f, 2.5f, false, 1, 0, false, false},   // 2.12 < 2.5
        {1.0f, 2.5f, true, 1, 0, true, false},     // one group pairs with itself
        {1.0f, 2.5f, false, 2, 0, false, true},    // the smaller weight
        {1.0f, 2.5f, false, 1, 0.5f, false, true}, // equal weights: the lower box centre
        {0.0f, 0.0f, false, 1, 0, false, false},   // no cluster pass
    };
    for (const SCase& c : aCases)
    {
        m_vecNodes.clear();
        m_pGenerator->m_vecNodes.clear();
        CScriptedNode& first = AddNode(c_vecGroupA);
        CScriptedNode& second = AddNode(c.m_bSameGroup ? c_vecGroupA : c_vecGroupB);
        // No meshes: nothing touches in the contact tests, only the cluster pass can mark.
        for (auto [pNode, vecCentre, fWeight] : {std::tuple{&first, OxaVec3(0, 0, c.m_fZFirst), c.m_fWeightFirst},
                                                 std::tuple{&second, OxaVec3(c.m_fDistance, 0, 0), 1.0f}})
        {
            SCollisionRecord& sRecord = AddLeaf(*pNode, vecCentre, fWeight);
            // The box and the weight stay, and the cluster pass needs only these.
            sRecord.m_pVertices = nullptr;
            sRecord.m_uiIndexCount = 0;
        }
        // Quality 4 has no pair pass, so it cannot mark a record between groups and confuse the
        // result.
        m_model.m_eCollisionQuality = 4;
        m_model.m_fClusterPlaneScale = c.m_fScale;
        m_model.NewCollision();
        EXPECT_EQ(Result(first).m_bCollided, c.m_bMarkFirst) << c.m_fScale << " " << c.m_fDistance;
        EXPECT_EQ(Result(second).m_bCollided, c.m_bMarkSecond) << c.m_fScale << " " << c.m_fDistance;
    }
}

TEST_F(CollisionPassTest, ApplyCollapsesTheVerticesOfRecordsWithoutNode)
{
    m_model.m_bShadePruning = true;
    CScriptedNode& writer = AddNode(c_vecGroupA);
    SCollisionRecord& sRecord = AddLeaf(writer, {0, 0, 0}, 1);
    // With no node to call, the pass has to collapse the record's vertices in place through
    // m_pVertices.
    sRecord.m_pNode = nullptr;
    sRecord.m_fShadeThreshold = 1.5f;
    SCollisionTestMesh& mesh = m_deqMeshes.back();
    mesh.m_vecVertices.push_back(SSkinVertex()); // not indexed: keeps everything
    // The push_back above may have moved the vertices to new storage, so the record's pointer is
    // taken again.
    sRecord.m_pVertices = mesh.m_vecVertices.data();
    for (SSkinVertex& sVertex : mesh.m_vecVertices)
    {
        float* pWords = reinterpret_cast<float*>(&sVertex);
        // Sets each float ahead of in_vPickIndex to 7, so that a component the collapse zeroes
        // stands out from one it keeps. The pick index and the colour get bytes of their own
        // instead, which must come through unchanged.
        for (size_t i = 0; i < offsetof(SSkinVertex, in_vPickIndex) / sizeof(float); ++i)
            pWords[i] = 7.0f;
        sVertex.in_vPickIndex = 0x01020304u;
        sVertex.in_vColor = 0x05060708u;
    }
    m_model.NewCollision();

    // Builds the expected vertex from the third one, which no index names and which therefore
    // still holds the filling. The collapse zeroes x, y and z of position, normal and LOD data but
    // keeps their w. It keeps the first two texture coordinates, clears the three branch wind
    // vectors entirely and clears only w of the anchor.
    SSkinVertex sExpected = mesh.m_vecVertices[2];
    sExpected.in_vPosition = OxaVec4(0, 0, 0, 7);
    sExpected.in_vNormal = OxaVec4(0, 0, 0, 7);
    sExpected.in_vTexCoords = OxaVec4(7, 7, 0, 0);
    sExpected.in_vLodData = OxaVec4(0, 0, 0, 7);
    sExpected.in_vBranchWindAlpha = sExpected.in_vBranchWindBeta = sExpected.in_vBranchWindGamma = OxaVec4(0, 0, 0, 0);
    sExpected.in_vAnchor = OxaVec4(7, 7, 7, 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(&mesh.m_vecVertices[static_cast<size_t>(i)], &sExpected, sizeof(SSkinVertex)), 0) << i;
    EXPECT_EQ(mesh.m_vecVertices[2].in_vPosition.x, 7.0f);
    EXPECT_EQ(m_model.m_nCulledPolygons, 0); // 2 indices: no whole triangle
    // Only the gathering called the writer. It supplied the record but is not named in it, so it
    // is not marked.
    EXPECT_TRUE(writer.m_vecCollisionCalls == std::vector<std::string>{"Restore"});
}

TEST_F(CollisionPassTest, FinishingPublishesTheCountsAndRequestsTheRebuild)
{
    CScriptedNode& node = AddNode(c_vecGroupA);
    // Growth decides only whether a recompute is requested; the other effects must be the same in
    // both rounds.
    for (bool bGrowth : {false, true})
    {
        m_model.m_sTimelineData.m_bGrowth = bGrowth;
        // Each flag starts at the opposite of the value expected after the call, except the
        // recompute flag without growth. A step that did nothing would therefore show up.
        m_model.m_bCollisionPending = true;
        m_model.m_bRecomputePending = false;
        m_model.m_bResetBuffers = m_model.m_bBuffersDirty = m_model.m_bLodDirty = false;
        m_model.m_bLightmapPackPending = false;
        // The counts are set by hand and FinishCollision is called directly, so the test covers
        // the publishing without a pass or a thread.
        m_model.m_nCulledPolygons = 12;
        m_model.m_nCulledNoAnchorPolygons = 5;
        node.SetState(CNode::c_uiStateInVertexBuffer, true);
        // Clears the recorded calls, so that the redraw counted below belongs to this round.
        m_sysApp.Clear();
        m_model.FinishCollision();
        EXPECT_FALSE(m_model.m_bCollisionPending);
        EXPECT_EQ(m_model.m_bRecomputePending, bGrowth);
        EXPECT_TRUE(m_model.m_bResetBuffers && m_model.m_bBuffersDirty && m_model.m_bLodDirty);
        EXPECT_TRUE(m_model.m_bLightmapPackPending);
        EXPECT_EQ(m_model.m_nPublishedCulledPolygons, 12);
        EXPECT_EQ(m_model.m_nPublishedCulledNoAnchorPolygons, 5);
        EXPECT_FALSE(node.TestState(CNode::c_uiStateInVertexBuffer));
        EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    }
}

TEST_F(CollisionPassTest, AnAbortDuringTheGatherAppliesNothingAndStillFinishes)
{
    m_model.m_bShadePruning = true;
    m_model.m_eCollisionQuality = 3;
    m_model.m_bCollisionPending = true;
    CScriptedNode& first = AddNode(c_vecGroupA);
    CScriptedNode& second = AddNode(c_vecGroupB);
    // Both leaves would be pruned at a threshold of 1.5 if the pass went on, so unmarked records
    // prove that the abort stopped it.
    AddLeaf(first, {0, 0, 0}, 1).m_fShadeThreshold = 1.5f;
    AddLeaf(second, {0.5f, 0, 0}, 1).m_fShadeThreshold = 1.5f;
    // Raises the abort from inside the gathering, when the first node is asked for its records.
    // This fixes the moment of the abort, with no dependence on thread timing.
    first.m_fnCollisionRestore = [this](CScriptedNode&) { m_model.m_bAbortCollision = true; };
    // A second generator after the abort is not gathered.
    CScriptedNode laterTemplate("later template");
    laterTemplate.m_bTakesPartInCollision = true;
    CGenerator later(&m_model, &laterTemplate);
    CScriptedNode laterNode("later");
    later.m_vecNodes.push_back(&laterNode);
    m_model.m_vecComputeOrder.push_back(&later);

    m_model.StartCollisionThread();
    // Waits only for the thread to end. The finishing step arrives through this thread's event
    // loop, so events must be processed until the pending flag falls; the limit of 5 seconds keeps
    // a lost event from hanging the test.
    m_model.GetCollisionThread().wait();
    QElapsedTimer timer;
    timer.start();
    while (m_model.m_bCollisionPending && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_FALSE(m_model.m_bCollisionPending); // finished through the thread's Done
    // Result fails when a record is absent, so both nodes of the generator must have been gathered
    // even though the abort came at the first. It takes effect between generators, not between the
    // nodes of one.
    EXPECT_FALSE(Result(first).m_bCulled || Result(second).m_bCulled);
    EXPECT_FALSE(WasCollapsed(first) || WasCollapsed(second));
    EXPECT_TRUE(laterNode.m_vecCollisionCalls.empty());
    EXPECT_EQ(m_model.m_nPublishedCulledPolygons, 0);
    // The second generator is a local of this test and is destroyed before the model, so its
    // pointer must leave the compute order.
    m_model.m_vecComputeOrder.pop_back();
}

TEST_F(CollisionPassTest, OneAndEightThreadsMarkTheSameRecords)
{
    // A field of overlapping leaves in many groups, with every pass on.
    m_model.m_eCollisionQuality = 3;
    m_model.m_fClusterPlaneScale = 0.2f;
    // Makes 12 groups of 10 leaves. With a radius of 0.6 the reach is 1.2, more than the steps of
    // 0.7 and 0.9 between places, so neighbours overlap. The weights run from 0 to 3 and bring in
    // ties and untested pairs.
    for (int i = 0; i < 120; ++i)
    {
        CScriptedNode& node = AddNode(OxaVec3(static_cast<float>(i % 12), 0, 0));
        AddLeaf(node, {static_cast<float>(i % 17) * 0.7f, static_cast<float>(i % 5) * 0.9f, static_cast<float>(i % 3)},
                static_cast<float>(i % 4), 0.6f);
    }
    const auto runWith = [this](int nThreads) {
        // The OpenMP thread count is a setting that outlasts the call, so it is put back for the
        // tests that follow.
        const int nBefore = omp_get_max_threads();
        omp_set_num_threads(nThreads);
        // Each run gathers again from the nodes' own records. The marks are set on the pass's
        // copies, so the second run starts from the same input as the first.
        m_model.NewCollision();
        omp_set_num_threads(nBefore);
        std::vector<std::pair<bool, bool>> vecFlags;
        // Reads the flags in the order the nodes were added, which makes the two lists comparable
        // whatever the order of records inside a group.
        for (const auto& pNode : m_vecNodes)
            vecFlags.emplace_back(Result(*pNode).m_bCulled, Result(*pNode).m_bCollided);
        return vecFlags;
    };
    const auto vecOne = runWith(1);
    const auto vecEight = runWith(8);
    EXPECT_EQ(vecOne, vecEight);
    // Some leaves must stay unmarked and some must be marked. Otherwise two runs that marked
    // nothing, or everything, would agree without proving much.
    EXPECT_GT(std::count(vecOne.begin(), vecOne.end(), std::pair{false, false}), 0);
    EXPECT_LT(std::count(vecOne.begin(), vecOne.end(), std::pair{false, false}), 120);
}

TEST_F(CollisionPassTest, StoppingARunningPassAtAnyMomentLeavesTheModelSound)
{
    m_model.m_eCollisionQuality = 3;
    m_model.m_bShadePruning = true;
    m_model.m_fClusterPlaneScale = 0.5f;
    // Spreads 300 leaves over 30 keys, so a full gathering puts exactly 10 records in each group.
    for (int i = 0; i < 300; ++i)
    {
        CScriptedNode& node = AddNode(OxaVec3(static_cast<float>(i % 30), 0, 0));
        SCollisionRecord& sRecord = AddLeaf(
            node, {static_cast<float>(i % 23) * 0.5f, static_cast<float>(i % 7) * 0.5f, 0}, static_cast<float>(i % 3));
        sRecord.m_bSphereTest = (i % 2) == 0; // half of them take the edge test
        // Every fifth record names no node, so stops can also fall into the part that collapses
        // vertices directly.
        sRecord.m_pNode = (i % 5) == 0 ? nullptr : &node;
    }
    for (int nRound = 0; nRound < 30; ++nRound)
    {
        m_model.m_bCollisionPending = true;
        m_model.StartCollisionThread();
        // The delay grows from 0 to 29 * 150 = 4350 microseconds, so the stops fall at different
        // moments of the pass, from its start onwards.
        std::this_thread::sleep_for(std::chrono::microseconds(nRound * 150));
        m_model.StopCollisionThread();
        // StopCollisionThread must not return before the thread has ended, since the map is read
        // here without a lock.
        EXPECT_FALSE(m_model.GetCollisionThread().isRunning());
        // Delivers what the thread queued for this round, so that a late finishing step does not
        // fall into the next one.
        QCoreApplication::processEvents();
        for (const auto& [vecKey, group] : m_model.m_mapCollision)
            EXPECT_LE(group.m_vecRecords.size(), 10u);
    }
    // Handles any events still queued while the model they refer to exists.
    QCoreApplication::processEvents();
}
