// The branch's output hooks on hand-built records: what it hands the vertex buffers, its bend points, its
// bones and bend angles, its level-of-detail hooks and its growth pass.
#include "BranchNodeFixture.h"
#include "BranchSkinKit.h"
#include "model/AmbientOcclusion.h"
#include "model/Bone.h"
#include "model/TreeBuffer.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/core/GrowthState.h"

#include <cmath>
#include <memory>

namespace
{
// A spine of n points along +z from the origin, fLength long, with radius 1 - t and the default frame.
std::vector<SFrameVertex> StraightSpine(int n, float fLength)
{
    // Example: n = 5 and length 4 give z = 0, 1, 2, 3, 4 with radii 1, 0.75, 0.5, 0.25, 0. Many
    // expected values below rest on these numbers.
    std::vector<SFrameVertex> vecSpine(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        // The division needs n of at least 2.
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        SFrameVertex& sPoint = vecSpine[static_cast<size_t>(i)];
        sPoint.m_vecPosition = OxaVec3(0.0f, 0.0f, t * fLength);
        sPoint.m_fDistance = t * fLength;
        sPoint.m_fT = t;
        sPoint.m_fRadius = 1.0f - t;
        sPoint.m_fRadius2 = 1.0f - t;
    }
    return vecSpine;
}

// A spine through the points, t by arc length.
std::vector<SFrameVertex> SpineThrough(const std::vector<OxaVec3>& vecPoints)
{
    // Radii and frames keep their defaults here; the bend tests depend on positions, distances and
    // t alone.
    std::vector<SFrameVertex> vecSpine(vecPoints.size());
    float fDistance = 0.0f;
    for (size_t i = 0; i < vecPoints.size(); ++i)
    {
        if (i > 0)
            fDistance += (vecPoints[i] - vecPoints[i - 1]).Length();
        vecSpine[i].m_vecPosition = vecPoints[i];
        vecSpine[i].m_fDistance = fDistance;
    }
    // A second pass is needed because t divides by the total length, known after the last point.
    // The points must not all coincide, or that total would be 0.
    for (SFrameVertex& sPoint : vecSpine)
        sPoint.m_fT = sPoint.m_fDistance / fDistance;
    return vecSpine;
}

OxaBezierSpline PresetCurve(unsigned nPreset)
{
    OxaBezierSpline curve;
    curve.SetPreset(nPreset);
    return curve;
}

class BranchOutputHooks : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            // The records are filled in by hand, so the branch is marked as already placed and
            // built, with a valid hierarchy, although no compute has run.
            m_branch.SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
            m_branch.SetState(CNode::c_uiStateHierarchyValid, true);
            // One level must exist before Buffers() is called, since it indexes level 0 without a
            // check.
            m_generator.ResetVertexBuffers(1);
        }
        // The buffer entries of slot s at level 0: key (kind, material) -> (tag, first counter).
        std::map<std::pair<int32_t, uint32_t>, std::pair<int32_t, uint32_t>> Buffers(int s)
        {
            std::map<std::pair<int32_t, uint32_t>, std::pair<int32_t, uint32_t>> mapOut;
            // A slot that has received nothing may lie past the end of the vector; it reads as
            // empty, the same as a slot that exists without entries.
            if (static_cast<size_t>(s) >= m_generator.m_vecVertexBuffers[0].size())
                return mapOut;
            for (const auto& [key, entry] : m_generator.m_vecVertexBuffers[0][static_cast<size_t>(s)])
                mapOut[{key.m_nKind, key.m_uiMaterial}] = {entry.m_nTag, entry.m_pBuffer->m_auiCounters[0]};
            return mapOut;
        }
        // Sets the number of features rather than adding to it. The features are default-made, as
        // the tests look at their count alone.
        void AddFeatures(int n)
        {
            m_branch.m_sSkin.m_vecFeatures.resize(static_cast<size_t>(n));
        }
};
} // namespace

TEST_F(BranchOutputHooks, BuffersGoToTheInstancesSlotWithKindCodeAndFeatureCount)
{
    // One row sets up the record and the branch state, then gives the expected buffer key, tag and
    // first counter.
    struct SCase
    {
            const char* m_pszName;
            bool m_bSkin;
            int m_nFeatures;
            int m_nSkinType;
            bool m_bExtension;
            bool m_bEmpty;
            int32_t m_nKind;   // -1: nothing buffered
            int32_t m_nTag;
            uint32_t m_uiCount;
    };
    // Skin type 3 moves the entry to kind 2, and the end-placement state changes the tag from 18
    // to 159. A record without vertices is still buffered; what keeps a branch out is the no-skin
    // flag in the last row.
    const SCase aCases[] = {
        {"skin", true, 0, 0, false, false, 0, 18, 0},
        {"features on an empty skin", false, 2, 0, false, false, 0, 18, 2},
        {"null skin", false, 0, 0, false, false, 0, 18, 0},
        {"spine only", true, 0, 3, false, false, 2, 18, 0},
        {"extension", true, 0, 0, true, false, 0, 159, 0},
        {"empty record", true, 0, 0, false, true, -1, 0, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        m_generator.DeleteVertexBuffers();
        m_generator.ResetVertexBuffers(1);
        // The in-buffer state stops a second unforced add, so it must be cleared along with the
        // buffers or the rows after the first would buffer nothing.
        m_branch.SetState(CNode::c_uiStateInVertexBuffer, false);
        // The record is emptied before the flag and the skin are set, so nothing from the previous
        // row carries over.
        m_branch.m_sSkin.Empty();
        m_branch.m_sSkin.m_uFlags = c.m_bEmpty ? SBranchSkinRecord::c_uFlagNoSkin : 0;
        if (c.m_bSkin)
            BuildStraightSkinRecord(m_branch.m_sSkin, {1.0f, 0.5f}, 1.0f, 5);
        AddFeatures(c.m_nFeatures);
        SetInt(BranchProperty::eSkinType, c.m_nSkinType);
        m_branch.SetState(CNode::c_uiStateEndPlacement, c.m_bExtension);
        m_branch.m_nMaterialId = 6;
        // With a single slot the branch lands in slot 0 whatever its bucket is. The last argument
        // is the force switch, exercised in the next test.
        m_branch.AddToVertexBuffer(0, 0, 0, 1, false);
        const auto mapBuffers = Buffers(0);
        if (c.m_nKind < 0)
        {
            EXPECT_TRUE(mapBuffers.empty());
            // A skipped branch must not be marked as buffered, or a later add would pass it over.
            EXPECT_FALSE(m_branch.TestState(CNode::c_uiStateInVertexBuffer));
            continue;
        }
        ASSERT_EQ(mapBuffers.size(), 1u);
        const auto it = mapBuffers.find({c.m_nKind, 6u});
        ASSERT_NE(it, mapBuffers.end());
        EXPECT_EQ(it->second.first, c.m_nTag);
        EXPECT_EQ(it->second.second, c.m_uiCount);
        EXPECT_TRUE(m_branch.TestState(CNode::c_uiStateInVertexBuffer));
    }
}

TEST_F(BranchOutputHooks, OnlyTheInstancesSlotBuffersItAndOnlyOnceUnlessForced)
{
    BuildStraightSkinRecord(m_branch.m_sSkin, {1.0f, 0.5f}, 1.0f, 5);
    AddFeatures(2);
    // Bucket 7 among 4 slots falls into 7 mod 4 = 3, so slots 0 to 2 must ignore the branch.
    m_branch.m_nBufferBucket = 7;
    for (int s = 0; s < 4; ++s)
        m_branch.AddToVertexBuffer(0, 0, s, 4, false);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Buffers(s).empty(), s != 3) << "slot " << s;
    // The repeated add leaves the counter at 2. The forced one below counts the two features
    // again, giving 4, in the same entry.
    m_branch.AddToVertexBuffer(0, 0, 3, 4, false);
    ASSERT_EQ(Buffers(3).size(), 1u);
    EXPECT_EQ(Buffers(3).begin()->second.second, 2u);
    m_branch.AddToVertexBuffer(0, 0, 3, 4, true);
    EXPECT_EQ(Buffers(3).begin()->second.second, 4u);
}

TEST_F(BranchOutputHooks, FeatureCountIsZeroForShellsAndCollectedSkinsNeedVertices)
{
    AddFeatures(3);
    EXPECT_EQ(m_branch.GetFeatureCount(), 3);
    // The decorator switch turns the branch into a shell: it reports 0 although the three features
    // are still in its record.
    SetInt(BranchProperty::eDecoratorEnabled, 1);
    EXPECT_EQ(m_branch.GetFeatureCount(), 0);

    std::vector<CSkin*> vecSkins;
    m_branch.CollectVertexBufferSkins(0, vecSkins, false);
    // Features alone are not enough to have the skin collected; it is picked up once it has
    // vertices.
    EXPECT_TRUE(vecSkins.empty());
    BuildStraightSkinRecord(m_branch.m_sSkin, {1.0f, 0.5f}, 1.0f, 5);
    m_branch.CollectVertexBufferSkins(0, vecSkins, false);
    ASSERT_EQ(vecSkins.size(), 1u);
    // The list receives a pointer to the skin inside the branch's own record, so it is valid no
    // longer than that record.
    EXPECT_EQ(vecSkins[0], &m_branch.m_sSkin.m_cSkin);
}

TEST_F(BranchOutputHooks, BendPointsFindTheCornerWithItsOutwardRoll)
{
    // +x to a right-angle corner at t = 0.5, then +y; frames are the identity, so the second axis is +y.
    const std::vector<OxaVec3> vecCorner = {{0, 0, 0},   {0.2f, 0, 0}, {0.4f, 0, 0}, {0.6f, 0, 0},
                                            {0.8f, 0, 0}, {1, 0, 0},    {1, 0.2f, 0}, {1, 0.4f, 0},
                                            {1, 0.6f, 0}, {1, 0.8f, 0}, {1, 1, 0}};
    // The points are 0.2 apart over a total length of 2, which puts the corner, the sixth point,
    // at distance 1 and t = 0.5. The bend is reported 0.01 further on, at 0.51.
    m_branch.m_sSkin.m_vecRings = SpineThrough(vecCorner);
    std::vector<std::pair<float, float>> vecPoints;
    // The first number of a found pair is the position along the spine, the second the roll in
    // whole turns. The fifth argument is the window in t over which bends are looked for.
    m_branch.FindBifurcationPoints(vecPoints, false, 1.0f, 0.25f, 0.4f, 1.0f);
    ASSERT_EQ(vecPoints.size(), 1u);
    EXPECT_NEAR(vecPoints[0].first, 0.51f, 1e-5f);
    // The outward direction (1, -1, 0) lies 135 degrees from +y, reached by turning the other way.
    EXPECT_NEAR(vecPoints[0].second, -135.0f / 360.0f, 1e-4f);

    struct SCase
    {
            const char* m_pszName;
            std::vector<OxaVec3> m_vecPoints;
            float m_fWindow;
    };
    // Three ways to find nothing: no change of direction, no interior point at which to turn, and
    // a window without width over a spine that does have a corner.
    const SCase aNone[] = {{"straight", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0.4f},
                           {"two points", {{0, 0, 0}, {1, 0, 0}}, 0.4f},
                           {"window 0", vecCorner, 0.0f}};
    for (const SCase& c : aNone)
    {
        SCOPED_TRACE(c.m_pszName);
        m_branch.m_sSkin.m_vecRings = SpineThrough(c.m_vecPoints);
        // The corner found above is still in the list, so it is cleared to keep it from being
        // taken for a result of this row.
        vecPoints.clear();
        m_branch.FindBifurcationPoints(vecPoints, false, 1.0f, 0.25f, c.m_fWindow, 1.0f);
        EXPECT_TRUE(vecPoints.empty());
    }
}

TEST_F(BranchOutputHooks, CloseBendsMergeIntoTheStrongerOne)
{
    // A 45-degree turn at t = 0.5 and, just after it, a further right angle: closer than half the window.
    const float h = std::sqrt(0.5f) * 0.2f;
    // The first leg runs along +x for a length of 1. The next point lies 0.2 away on the diagonal,
    // as h is 0.2 times the cosine of 45 degrees.
    std::vector<OxaVec3> vecPoints = {{0, 0, 0}, {0.2f, 0, 0}, {0.4f, 0, 0}, {0.6f, 0, 0}, {0.8f, 0, 0}, {1, 0, 0}};
    vecPoints.push_back({1 + h, h, 0});
    // Five more steps of 0.2 head towards -x and +y, at right angles to the diagonal. The whole
    // spine is then 1 + 0.2 + 1 = 2.2 long.
    for (int i = 1; i <= 5; ++i)
        vecPoints.push_back({1 + h - 0.2f * static_cast<float>(i) * std::sqrt(0.5f),
                             h + 0.2f * static_cast<float>(i) * std::sqrt(0.5f), 0});
    m_branch.m_sSkin.m_vecRings = SpineThrough(vecPoints);
    // The turns sit at t = 1 / 2.2 = 0.4545 and 1.2 / 2.2 = 0.5455. They are 0.09 apart, well
    // inside half of the 0.6 window, so one bend must be left, at the sharper second turn.
    const float t45 = m_branch.m_sSkin.m_vecRings[5].m_fT;
    const float t90 = m_branch.m_sSkin.m_vecRings[6].m_fT;
    std::vector<std::pair<float, float>> vecFound;
    m_branch.FindBifurcationPoints(vecFound, false, 1.0f, 0.25f, 0.6f, 1.0f);
    ASSERT_EQ(vecFound.size(), 1u);
    EXPECT_NEAR(vecFound[0].first, t90 + 0.01f, 1e-5f);
    // The two turns must have different positions, or the match with the second would not show
    // which one won.
    EXPECT_GT(t90 - t45, 0.0f);
}

TEST_F(BranchOutputHooks, BendAnglesOfStraightAndCorneredSpines)
{
    // The marker pair shows that a two-point spine does not fill the list: an entry per point
    // would have made two.
    std::vector<std::pair<float, float>> vecBends = {{9.0f, 9.0f}};
    m_branch.m_sSkin.m_vecRings = StraightSpine(2, 1.0f);
    m_branch.GetSpineSegment(vecBends);
    EXPECT_EQ(vecBends.size(), 1u);
    // Exactly three entries are expected, so the marker pair is replaced and not added to. The
    // pairs are t and the angle in degrees, with 0 at both ends.
    m_branch.m_sSkin.m_vecRings = StraightSpine(3, 2.0f);
    m_branch.GetSpineSegment(vecBends);
    const std::vector<std::pair<float, float>> vecStraight = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
    EXPECT_EQ(vecBends, vecStraight);
    m_branch.m_sSkin.m_vecRings = SpineThrough({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    m_branch.GetSpineSegment(vecBends);
    EXPECT_NEAR(vecBends[1].second, 90.0f, 1e-4f);
}

namespace
{
// Bone tests on a spine of length 4 with points at t = 0, 0.25, 0.5, 0.75 and 1, shared out
// between two bones, with one scripted child that records what it is handed.
class BranchBones : public BranchOutputHooks
{
    protected:
        void SetUp() override
        {
            BranchOutputHooks::SetUp();
            m_branch.m_sSkin.m_vecRings = StraightSpine(5, 4.0f);
            // The length is kept both in the record and on the branch. No compute fills them in
            // here, so both are set to agree with the spine.
            m_branch.m_sSkin.m_fLength = 4.0f;
            m_branch.m_fSpineLength = 4.0f;
            SetInt(eBranchRecordPhysicsBones, 2);
            SetFloat(eBranchRecordPhysicsRadiusScalar, 1.0f);
            // A little past 1, so that the evenly spread samples land on the spine points and not just before.
            SetFloat(eBranchRecordPhysicsLengthScalar, 1.01f);
            SetFloat(eBranchRecordPhysicsDensity, 1.0f);
            m_child.SetGenerator(&m_childGenerator);
            m_child.SetState(CNode::c_uiStateValidPosition, true);
            m_child.LinkTo(&m_branch, true);
            // The hook notes the bone that the branch chose for this child and how often it was
            // called, then returns the same bone unchanged.
            m_child.m_fnBuildBones = [this](CScriptedNode&, SBone* pBone) {
                m_pChildBone = pBone;
                ++m_nChildVisits;
                return pBone;
            };
        }
        // The root stands in for the bone of a parent; the first bone of the branch must name it
        // as its parent.
        void Build() { m_branch.BuildBones(&m_root, false, 0.0f); }

        // Declared before the child so that it is destroyed after it, as the child holds a pointer
        // to this generator.
        CGenerator m_childGenerator{&m_model};
        CScriptedNode m_child{"child"};
        SBone m_root;
        SBone* m_pChildBone = nullptr;
        int m_nChildVisits = 0;
};
} // namespace

TEST_F(BranchBones, BonesRunAlongTheSpineAndChildrenHangOffTheBoneAtTheirPosition)
{
    // 0.75 lies in the stretch of the second bone, which runs from 0.5 to the tip.
    m_child.SetAbsoluteStartPercent(0.75f);
    Build();
    const std::vector<SBone>& vecBones = m_branch.m_sSkin.m_vecBones;
    ASSERT_EQ(vecBones.size(), 2u);
    EXPECT_FLOAT_EQ(vecBones[0].m_fStartParameter, 0.0f);
    EXPECT_FLOAT_EQ(vecBones[1].m_fStartParameter, 0.5f);
    EXPECT_EQ(vecBones[1].m_nParentID, vecBones[0].m_nID);
    EXPECT_EQ(vecBones[0].m_nParentID, m_root.m_nID);
    // Weight: segments of length 1 with mean radii 0.875 and 0.625 at density 1.
    EXPECT_NEAR(vecBones[0].m_fWeight, 3.1415927f * (0.875f * 0.875f + 0.625f * 0.625f), 1e-4f);
    ASSERT_NE(m_pChildBone, nullptr);
    EXPECT_EQ(m_pChildBone->m_nID, vecBones[1].m_nID);
    // A bone answers from its start parameter on: 0.6 is past 0.5 and gives the second bone, while
    // 0.25 still belongs to the first.
    EXPECT_EQ(m_branch.GetBoneAt(0, 0.6f, 0.0f), vecBones[1].m_nID);
    EXPECT_EQ(m_branch.GetBoneAt(0, 0.25f, 0.0f), vecBones[0].m_nID);
    // Exactly at the base the parent answers (the scripted parent has no bones).
    EXPECT_EQ(m_branch.GetBoneAt(0, 0.0f, 0.0f), 0);
}

TEST_F(BranchBones, NoBonesLeaveChildrenOnThePassedInBone)
{
    SetInt(eBranchRecordPhysicsBones, 0);
    Build();
    EXPECT_TRUE(m_branch.m_sSkin.m_vecBones.empty());
    // The child gets the very bone passed in, compared by address, so a branch without bones is
    // skipped over and the chain stays whole.
    EXPECT_EQ(m_pChildBone, &m_root);

    // One spine point: no bone and the children are not visited.
    SetInt(eBranchRecordPhysicsBones, 2);
    m_branch.m_sSkin.m_vecRings.resize(1);
    // The first build has already counted a visit, so the counter is reset before the case that
    // expects none.
    m_nChildVisits = 0;
    Build();
    EXPECT_TRUE(m_branch.m_sSkin.m_vecBones.empty());
    EXPECT_EQ(m_nChildVisits, 0);
}

TEST_F(BranchBones, ZeroRadiusWeighsTheSmallestWeightAndTheProportionalCountIsBounded)
{
    // With zero radii the computed weight would be 0; the bone gets the lower limit of 0.0001
    // instead.
    for (SFrameVertex& sPoint : m_branch.m_sSkin.m_vecRings)
        sPoint.m_fRadius = 0.0f;
    Build();
    ASSERT_FALSE(m_branch.m_sSkin.m_vecBones.empty());
    EXPECT_FLOAT_EQ(m_branch.m_sSkin.m_vecBones[0].m_fWeight, 0.0001f);

    // Proportional: bones per unit of size; a tiny size asks for the most, never an overflow.
    SetInt(eBranchRecordPhysicsBoneStyle, 1);
    m_branch.SetLocalSizeScalar(2.0f);
    m_branch.SetInheritedSizeScalar(1.0f);
    // Length 4 divided by the size, times 2 bones per unit, with 0.5 added to round. An effective
    // size of 2 would give 4 / 2 x 2 + 0.5 = 4.5, cut to 4. The scalar is read from the branch, so
    // the test does not depend on how its two parts combine.
    EXPECT_EQ(m_branch.ComputeBoneCount(), static_cast<int>(4.0f / m_branch.GetEffectiveSizeScalar() * 2.0f + 0.5f));
    // Dividing by so small a size gives a value far beyond int, and converting that is undefined
    // in C++. The limit of 100000 therefore has to apply before the conversion.
    m_branch.SetLocalSizeScalar(1e-30f);
    EXPECT_EQ(m_branch.ComputeBoneCount(), 100000);
}

TEST_F(BranchOutputHooks, LodRecordsAndTheSmallHooks)
{
    // Level 0 is the branch's own record, so three levels need two extra ones.
    m_branch.AllocateLodRecords(3);
    EXPECT_EQ(m_branch.m_nLodSkinCount, 2);
    // The flag is set first so that its clearing can be seen: allocating a single level drops the
    // extra records and also resets the branch's own record to having a skin.
    m_branch.m_sSkin.m_uFlags = SBranchSkinRecord::c_uFlagNoSkin;
    m_branch.AllocateLodRecords(1);
    EXPECT_EQ(m_branch.m_nLodSkinCount, 0);
    EXPECT_EQ(m_branch.m_pLodSkins, nullptr);
    EXPECT_EQ(m_branch.m_sSkin.m_uFlags & SBranchSkinRecord::c_uFlagNoSkin, 0);

    m_branch.m_fSpineLength = 0.0f;
    m_branch.m_sSkin.m_vecRings = StraightSpine(4, 1.0f);
    // The count follows the spine length on the branch, not the points in the record: four points
    // with length 0 give 0 segments, and length 2 at one per unit gives 2.
    EXPECT_EQ(m_branch.GetProportionalSegmentCount(0, 2.0f), 0);
    m_branch.m_fSpineLength = 2.0f;
    EXPECT_EQ(m_branch.GetProportionalSegmentCount(0, 1.0f), 2);

    struct SCase
    {
            int m_nSkinType;
            int m_nDecorator;
            int m_nType;
    };
    // Skin type 3 takes precedence over the decorator switch and gives 6 either way. With skin
    // type 0 the switch decides between 1 and 0.
    for (const SCase& c : {SCase{3, 1, 6}, SCase{3, 0, 6}, SCase{0, 1, 1}, SCase{0, 0, 0}})
    {
        SetInt(eBranchRecordSkinType, c.m_nSkinType);
        SetInt(eBranchRecordDecoratorEnabled, c.m_nDecorator);
        EXPECT_EQ(m_branch.GetGeometryType(), c.m_nType) << c.m_nSkinType << " " << c.m_nDecorator;
    }
    SetFloat(eBranchRecordDynamicLODWeight, 2.5f);
    EXPECT_FLOAT_EQ(m_branch.GetDynamicLodWeight(), 2.5f);
    std::vector<CSkin*> vecSkins;
    // The extra levels were released above, so the branch's own skin is all there is to list.
    m_branch.SetupLods(vecSkins);
    EXPECT_EQ(vecSkins, std::vector<CSkin*>{&m_branch.m_sSkin.m_cSkin});
}

TEST_F(BranchOutputHooks, AnEmptyReducedSpineMarksTheLevelEmpty)
{
    // Both levels are filled beforehand, so the empty skins checked below can come from nothing
    // but the call.
    m_branch.AllocateLodRecords(2);
    SBranchSkinRecord& sLevel = *m_branch.GetLodRecord(1);
    BuildStraightSkinRecord(sLevel, {1.0f, 0.5f}, 1.0f, 5);
    BuildStraightSkinRecord(m_branch.m_sSkin, {1.0f, 0.5f}, 1.0f, 5);
    // Nothing to lay out: the branch has no spine of its own.
    m_branch.m_vecSpine.clear();
    m_branch.ComputeLodGeometry(1, false, 0.5f, 0.0f, 0.0f, SVisibilityInfo(), true);
    EXPECT_NE(sLevel.m_uFlags & SBranchSkinRecord::c_uFlagNoSkin, 0);
    EXPECT_EQ(sLevel.m_cSkin.m_uiNumVertices, 0u);
    EXPECT_EQ(sLevel.m_cSkin2.m_uiNumVertices, 0u);
    // Emptying a level says nothing about the placement: the branch keeps its valid position.
    EXPECT_TRUE(m_branch.TestState(CNode::c_uiStateValidPosition));
}

TEST_F(BranchOutputHooks, AShellFollowsItsParentsEmptyLevelAndCollapsesOntoItsSpine)
{
    CBranchNode parent;
    parent.SetGenerator(&m_parentGenerator);
    parent.LinkTo(&m_parent, true);
    m_branch.LinkTo(&parent, true);
    parent.AllocateLodRecords(3);
    // The parent's level 2 is marked empty by hand. A shell covers its parent, so its own level 2
    // has to become empty as well.
    parent.GetLodRecord(2)->m_uFlags = SBranchSkinRecord::c_uFlagNoSkin;
    SetInt(eBranchRecordDecoratorEnabled, 1);
    m_branch.AllocateLodRecords(3);
    // The targets to blend towards are stored with the finer level: building level 2 writes into
    // the vertices of level 1.
    SBranchSkinRecord& sLevel1 = *m_branch.GetLodRecord(1);
    BuildStraightSkinRecord(sLevel1, {1.0f, 0.5f, 0.25f}, 1.0f, 5);
    m_branch.ComputeLodGeometry(2, false, 0.5f, 0.0f, 0.0f, SVisibilityInfo(), true);
    EXPECT_NE(m_branch.GetLodRecord(2)->m_uFlags & SBranchSkinRecord::c_uFlagNoSkin, 0);
    // Three rings of five vertices each. The target of a vertex is the centre of its ring, so the
    // tube shrinks to a line as the level fades out.
    for (int nRing = 0; nRing < 3; ++nRing)
        for (int k = 0; k < 5; ++k)
        {
            const OxaVec4& vecTarget = SkinKitVertex(sLevel1, nRing, k).in_vLodData;
            EXPECT_EQ(vecTarget.GetXYZ(), sLevel1.m_vecRings[static_cast<size_t>(nRing)].m_vecPosition);
        }
    // Under a level that is there, the rings keep their own places.
    parent.GetLodRecord(2)->m_uFlags = 0;
    // Building the level again must undo both effects, lifting the empty flag and replacing the
    // collapsed targets.
    m_branch.ComputeLodGeometry(2, false, 0.5f, 0.0f, 0.0f, SVisibilityInfo(), true);
    EXPECT_EQ(m_branch.GetLodRecord(2)->m_uFlags & SBranchSkinRecord::c_uFlagNoSkin, 0);
    EXPECT_EQ(SkinKitVertex(sLevel1, 1, 2).in_vLodData.GetXYZ(), SkinKitPosition(sLevel1, 1, 2));
    // The local parent is destroyed when the test returns while the branch lives on in the
    // fixture, so the branch is moved back to the fixture's parent first.
    m_branch.LinkTo(&m_parent, true);
}

namespace
{
// A growing spine-only branch of length 4 on a parent branch ten units up +z.
class BranchGrowthPass : public BranchOutputHooks
{
    protected:
        void SetUp() override
        {
            BranchOutputHooks::SetUp();
            m_trunk.SetGenerator(&m_parentGenerator);
            m_trunk.LinkTo(&m_parent, true);
            m_trunk.SetState(CNode::c_uiStateValidPosition, true);
            // Eleven points over a length of 10, one per unit, so cutting off points gives easy
            // fractions of the parent.
            m_trunk.m_sSkin.m_vecRings = StraightSpine(11, 10.0f);
            m_trunk.m_fLength = 10.0f;
            m_branch.LinkTo(&m_trunk, true);
            m_branch.SetState(CNode::c_uiStateValidPosition, true);
            m_branch.m_pGrowth = new SBranchGrowth();
            m_branch.m_pGrowth->m_uShown = 1;
            // Attached halfway along the parent: at z = 5 on the full trunk, and nearer the base
            // while the trunk is still growing.
            m_branch.m_pGrowth->m_fAttachment = 0.5f;
            m_branch.m_pGrowth->m_vecSpine = StraightSpine(5, 4.0f);
            // At 0.1 units a frame the length of 4 takes 40 frames, so frame 20 is the half-grown
            // state used by most tests below.
            m_model.m_sTimelineData.m_fBranchRate = 0.1f;
            m_model.m_sTimelineData.m_uiEndFrame = 300;
            SetInt(eBranchRecordSkinType, 3);
            SetFloat(eBranchRecordGrowthSpeedScale, 1.0f);
            // The speed profile rises with the growth: the grown fraction is the timed one.
            SetEditCurve(eBranchRecordGrowthSpeedScale, PresetCurve(4));
        }
        // The trunk belongs to this class and is destroyed before the branch, which belongs to a
        // base class. Linking the branch back keeps it from pointing at a dead parent.
        void TearDown() override { m_branch.LinkTo(&m_parent, true); }
        // Runs the pass on the branch alone. The trunk does not grow with it, so tests that need a
        // partly grown parent set its rings by hand.
        void Grow(float T)
        {
            m_model.m_sTimelineData.m_fGrowthFrame = T;
            m_branch.ComputeGrowth();
        }
        bool Ungrown() const { return m_branch.TestState(CNode::c_uiStateHiddenByGrowth); }
        // Refers to the live rings, which the next Grow() changes; take a copy to compare two
        // passes.
        const std::vector<SFrameVertex>& Spine() const { return m_branch.m_sSkin.m_vecRings; }

        CBranchNode m_trunk;
};
} // namespace

TEST_F(BranchGrowthPass, TimedBranchesStartAfterTheirStartTimeAndNeedARate)
{
    SetInt(eBranchRecordGrowthTimingOffset, 10);
    // At the start time itself no time has passed, so the branch is still hidden and has no rings.
    Grow(10.0f);
    EXPECT_TRUE(Ungrown());
    EXPECT_TRUE(Spine().empty());
    // (30 - 10) x 0.1 / 4 = 0.5 of the way.
    Grow(30.0f);
    ASSERT_FALSE(Ungrown());
    EXPECT_FLOAT_EQ(m_branch.m_pGrowth->m_fGrownFraction, 0.5f);
    // The points at t = 0, 0.25 and 0.5 are left, the cut falling right on a point.
    ASSERT_EQ(Spine().size(), 3u);
    EXPECT_FLOAT_EQ(Spine().back().m_fT, 0.5f);
    m_model.m_sTimelineData.m_fBranchRate = 0.0f;
    // The same frame that gave half a branch now gives none: a rate of 0 hides it again instead of
    // leaving the earlier result.
    Grow(30.0f);
    EXPECT_TRUE(Ungrown());
}

TEST_F(BranchGrowthPass, ParentsFractionStyleFollowsTheParent)
{
    // The trunk's growth record supplies the full length of 10 against which its shortened rings
    // are measured.
    m_trunk.m_pGrowth = new SBranchGrowth();
    m_trunk.m_pGrowth->m_vecSpine = StraightSpine(11, 10.0f);
    m_trunk.m_sSkin.m_vecRings = StraightSpine(11, 10.0f);
    // Nine points remain, the last at distance 8, hence 8 / 10 = 0.8.
    m_trunk.m_sSkin.m_vecRings.resize(9); // eight tenths grown
    SetInt(eBranchRecordGrowthTimingStyle, 2);
    // By time the branch would be at 1 x 0.1 / 4 = 0.025 here, so a fraction of 0.8 can come from
    // the parent alone.
    Grow(1.0f);
    ASSERT_FALSE(Ungrown());
    EXPECT_NEAR(m_branch.m_pGrowth->m_fGrownFraction, 0.8f, 1e-5f);
    // Re-placed at 0.5 x 0.8 of the parent's spine.
    EXPECT_NEAR(m_branch.m_vecPos.z, 4.0f, 1e-4f);
    // A parent that is itself hidden leaves nothing to stand on, so the child is hidden too, even
    // though the trunk's rings are still there.
    m_trunk.SetState(CNode::c_uiStateHiddenByGrowth, true);
    Grow(1.0f);
    EXPECT_TRUE(Ungrown());
}

TEST_F(BranchGrowthPass, ShellsDoNotGrow)
{
    SetInt(eBranchRecordDecoratorEnabled, 1);
    // Frame 100 is long past the 40 frames that a normal branch needs, so time is not what keeps
    // the shell hidden. The refusal is also reported, as message 33.
    Grow(100.0f);
    EXPECT_TRUE(Ungrown());
    EXPECT_EQ(ReportedMessages(), std::vector<int32_t>{33});
}

TEST_F(BranchGrowthPass, StretchKeepsTheWholeRadiusProfileWhileRevealShowsItsStart)
{
    SetEditCurve(BranchProperty::eSkinRadiusAbsolute, PresetCurve(5));
    for (const int nStyle : {0, 1})
    {
        SCOPED_TRACE(nStyle);
        SetInt(eBranchRecordGrowthRadiusStyle, nStyle);
        Grow(20.0f);
        ASSERT_EQ(Spine().size(), 3u);
        // At half growth, style 0 reads the falling profile at t = 0, 0.25 and 0.5, giving 1, 0.75
        // and 0.5. Style 1 squeezes the whole profile into the grown part, reading it at 0, 0.5
        // and 1 and so ending in a point: 1, 0.5, 0.
        const float fHalf = nStyle == 1 ? 0.0f : 0.5f;
        EXPECT_NEAR(Spine()[0].m_fRadius, 1.0f, 1e-5f);
        EXPECT_NEAR(Spine()[2].m_fRadius, fHalf, 1e-3f);
        EXPECT_NEAR(Spine()[1].m_fRadius, nStyle == 1 ? 0.5f : 0.75f, 1e-3f);
    }
}

TEST_F(BranchGrowthPass, FullGrowthKeepsTheSpineAndSetsTheWindFactor)
{
    // Level 1 uses entry 0 of the factor arrays, and the flag marks the level as assigned.
    m_branch.m_nWindLevel = 1;
    m_branch.m_uBranchFlags |= CBranchNode::c_uBranchWindLevelAssigned;
    // The wind value is put on the full spine in the growth record; the pass hands it to the rings
    // multiplied by the factor.
    for (SFrameVertex& sPoint : m_branch.m_pGrowth->m_vecSpine)
        sPoint.m_aWindData[2] = 2.0f;
    // Far past frame 40 the fraction stops at 1, so all five points remain and the factor of 1
    // leaves the wind value at 2.
    Grow(1000.0f);
    ASSERT_EQ(Spine().size(), 5u);
    EXPECT_FLOAT_EQ(m_branch.m_pGrowth->m_afWindFactors[0], 1.0f);
    EXPECT_EQ(m_branch.m_pGrowth->m_auWindFactorSet[0], 1);
    EXPECT_FLOAT_EQ(Spine()[4].m_aWindData[2], 2.0f);
    // Half grown: the factor is 0.5^8.
    Grow(20.0f);
    // 0.5^8 is 0.0039, which brings the wind value of 2 down to about 0.0078: a half-grown branch
    // hardly moves.
    EXPECT_NEAR(m_branch.m_pGrowth->m_afWindFactors[0], std::pow(0.5f, 8.0f), 1e-7f);
    EXPECT_NEAR(Spine()[1].m_aWindData[2], 2.0f * std::pow(0.5f, 8.0f), 1e-6f);
    SGrowthOrigin sOrigin;
    m_branch.GetGrowthOrigin(sOrigin);
    EXPECT_EQ(sOrigin.auWindFactorSet[0], 1);
}

TEST_F(BranchGrowthPass, WobbleAndUnfurlTurnTheSpineAboutItsFirstPoint)
{
    Grow(20.0f);
    // This has to be a copy, as the next pass rewrites the rings behind the reference.
    const std::vector<SFrameVertex> vecPlain = Spine();
    ASSERT_EQ(vecPlain.size(), 3u);
    SetFloat(eBranchRecordGrowthNoiseWobbleAmount, 1.0f);
    SetFloat(eBranchRecordGrowthNoiseWobbleFrequency, 1.0f);
    SetFloat(eBranchRecordGrowthUnfurl, 1.0f);
    Grow(20.0f);
    ASSERT_EQ(Spine().size(), 3u);
    // The first point is the pivot and must match exactly, or the branch would come away from its
    // parent, while the tip has to move.
    EXPECT_EQ(Spine()[0].m_vecPosition, vecPlain[0].m_vecPosition);
    EXPECT_GT((Spine()[2].m_vecPosition - vecPlain[2].m_vecPosition).Length(), 1e-4f);
    // The growth pass keeps the lengths along the spine.
    EXPECT_NEAR((Spine()[2].m_vecPosition - Spine()[0].m_vecPosition).Length(), 2.0f, 1e-3f);
}

TEST_F(BranchGrowthPass, GrowthStateAndDelayOfAParent)
{
    SGrowthState sState;
    // The trunk has no growth record. It reports false but still fills in a fraction of 1, so it
    // counts as fully grown, and its delay is a very large number.
    EXPECT_FALSE(m_trunk.GetGrowthInfo(sState));
    EXPECT_FLOAT_EQ(sState.fGrownFraction, 1.0f);
    EXPECT_FLOAT_EQ(m_trunk.GetGrowthDelay(1.0f), 5000000.0f);
    Grow(20.0f);
    ASSERT_TRUE(m_branch.GetGrowthInfo(sState));
    EXPECT_FLOAT_EQ(sState.fFullSize, 4.0f);
    EXPECT_FLOAT_EQ(sState.fSize, 2.0f);
    EXPECT_FLOAT_EQ(sState.fGrownFraction, 0.5f);
    // The rising speed profile: length 2 of 4 is reached at the start time + 4 x 0.5 / (1 x 0.1).
    EXPECT_NEAR(m_branch.GetGrowthDelay(2.0f), m_branch.m_pGrowth->m_fStartTime + 20.0f, 0.05f);
    // Without a rate the length is never reached. The answer is -1, distinct from the large delay
    // of a branch that has no growth record.
    m_model.m_sTimelineData.m_fBranchRate = 0.0f;
    EXPECT_FLOAT_EQ(m_branch.GetGrowthDelay(2.0f), -1.0f);
}
