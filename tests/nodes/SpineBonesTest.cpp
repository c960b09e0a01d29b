// The spine node's bones: the count by style, the boundaries along each part, masses and radii, the fork sides
// hanging under the main part's last bone, the bone each child hangs under, and the bones of a computed spine
// in the model's bone pass.
#include "SampleTreeKit.h"
#include "SpineNodeFixture.h"
#include "model/Bone.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <cstring>
#include <map>
#include <omp.h>
#include <set>

namespace
{
class SpineBonesTest : public CSpineNodeFixture
{
    protected:
        SpineBonesTest()
        {
            m_node.SetState(CNode::c_uiStateValidPosition, true);
            SetInt(eSpineRecordPhysicsBoneStyle, 0);
            SetInt(eSpineRecordPhysicsBones, 2);
            SetValue(eSpineRecordPhysicsDensity, 1.0f);
            SetValue(eSpineRecordPhysicsRadiusScalar, 1.0f);
            SetValue(eSpineRecordPhysicsLengthScalar, 1.0f);
            for (const int nRecord : {eSpineRecordPhysicsBones, eSpineRecordPhysicsDensity,
                                      eSpineRecordPhysicsRadiusScalar, eSpineRecordLevelOfDetailBones})
            {
                auto* pCurve = dynamic_cast<CSplineProperty*>(m_pGenerator->GetPropertyByIndex(nRecord));
                if (pCurve != nullptr)
                {
                    pCurve->AllocateProfileSpline();
                    pCurve->GetProfileSpline()->SetPreset(1);
                }
            }
            // Eleven points 1 apart along +z, radius 0.5.
            LayRings(0, std::vector<int>(11, 5), false);
            Part(0)->m_fLength = 10.0f;
        }
        ~SpineBonesTest() override
        {
            for (auto& pChild : m_vecChildren)
                pChild->LinkTo(nullptr, true);
        }
        // A child at a on the spine, on the side the seed's bit 0 picks; it records the bone it is handed.
        CScriptedNode& AddChild(float a, uint32_t uiSeed = 0)
        {
            m_vecChildren.push_back(std::make_unique<CScriptedNode>("child"));
            CScriptedNode& child = *m_vecChildren.back();
            child.m_fAbsoluteStartPercent = a;
            child.m_uiSeedId = uiSeed;
            child.LinkTo(&m_node, true);
            child.m_fnBuildBones = [this](CScriptedNode& node, SBone* pBone) {
                m_mapHandedBone[&node] = pBone != nullptr ? pBone->m_nID : -1;
                return pBone;
            };
            return child;
        }
        // The model's bone pass on the node alone, with the root record as the incoming bone.
        void RunPass()
        {
            m_model.m_vecBones.clear();
            m_model.m_vecBones.push_back(std::make_unique<SBone>());
            g_nNextBoneId = 1;
            m_node.BuildBones(m_model.m_vecBones.front().get(), false, 0.0f);
        }
        const std::vector<SBone>& Bones(int k) { return Part(k)->m_vecBones; }
        // Part k of a fork laid from the spot up: parameters from fSpot to 1.
        void LayForkPart(int k, float fSpot, int nPoints)
        {
            LayRings(k, std::vector<int>(static_cast<size_t>(nPoints), 5), false, OxaVec3(static_cast<float>(k), 0.0f, 5.0f));
            for (int i = 0; i < nPoints; ++i)
                Part(k)->m_vecPoints[static_cast<size_t>(i)].m_fT =
                    nPoints > 1 ? fSpot + (1.0f - fSpot) * static_cast<float>(i) / static_cast<float>(nPoints - 1)
                                : fSpot;
            Part(k)->m_fLength = 5.0f;
        }
        std::vector<std::unique_ptr<CScriptedNode>> m_vecChildren;
        std::map<const CNode*, int> m_mapHandedBone;
};
} // namespace

TEST_F(SpineBonesTest, TwoBonesChainedAlongTheSpineWithVolumeMassAndRadius)
{
    CScriptedNode& before = AddChild(0.2f);
    CScriptedNode& after = AddChild(0.7f);
    RunPass();
    const std::vector<SBone>& vecBones = Bones(0);
    ASSERT_EQ(vecBones.size(), 2u);
    EXPECT_EQ(vecBones[0].m_nID, 1);
    EXPECT_EQ(vecBones[0].m_nParentID, 0);
    EXPECT_EQ(vecBones[1].m_nID, 2);
    EXPECT_EQ(vecBones[1].m_nParentID, 1);
    EXPECT_EQ(vecBones[0].m_vecStart, OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(vecBones[0].m_vecEnd, OxaVec3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(vecBones[1].m_vecStart, vecBones[0].m_vecEnd);
    EXPECT_EQ(vecBones[1].m_vecEnd, OxaVec3(0.0f, 0.0f, 10.0f));
    // Five segments of a tube of radius 0.5 and density 1.
    EXPECT_NEAR(vecBones[0].m_fWeight, 5.0f * 3.1415927f * 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(vecBones[0].m_fRadius, 0.5f);
    EXPECT_FLOAT_EQ(vecBones[1].m_fStartParameter, 0.5f);
    EXPECT_FALSE(vecBones[0].m_bBreakable);
    EXPECT_EQ(m_mapHandedBone[&before], 1);
    EXPECT_EQ(m_mapHandedBone[&after], 2);
    // The model's records hold the chain; a copy's ID names the record that stays where it was made.
    ASSERT_EQ(m_model.m_vecBones.size(), 3u);
    ASSERT_EQ(m_model.m_vecBones[1]->m_vecChildren.size(), 1u);
    EXPECT_EQ(m_model.m_vecBones[1]->m_vecChildren.front(), m_model.m_vecBones[2].get());
    EXPECT_EQ(m_model.m_vecBones[0]->m_vecChildren.front(), m_model.m_vecBones[1].get());
    EXPECT_EQ(&m_node.FindModelBone(vecBones[1]), m_model.m_vecBones[2].get());
    EXPECT_EQ(m_node.GetBoneAt(0, 0.6f, 0.0f), 2);
    EXPECT_EQ(m_node.GetBoneCount(0), 2);
    EXPECT_EQ(m_node.GetBoneCount(1), 0);
    std::vector<SBone> vecCopies;
    m_node.GetBones(0, vecCopies);
    ASSERT_EQ(vecCopies.size(), 2u);
    EXPECT_EQ(vecCopies[0].m_vecChildren.size(), 1u); // the model's child list comes with the copy
    vecCopies.clear();
    m_node.GetBones(3, vecCopies);
    EXPECT_TRUE(vecCopies.empty());
}

TEST_F(SpineBonesTest, CountsBySettings)
{
    struct SCase
    {
            const char* m_szWhat;
            int m_nStyle;
            int m_nBones;
            float m_fScale;
            size_t m_nExpected;
    };
    // Relative: 10 units at 2 per 25 units is int(0.8 + 0.5) = 1.
    for (const SCase& sCase : {SCase{"absolute 0", 0, 0, 1.0f, 0}, SCase{"absolute -3", 0, -3, 1.0f, 0},
                               SCase{"absolute 4", 0, 4, 1.0f, 4}, SCase{"relative", 1, 2, 1.0f, 1},
                               SCase{"relative at scale 0", 1, 50, 0.0f, 0}})
    {
        SCOPED_TRACE(sCase.m_szWhat);
        SetInt(eSpineRecordPhysicsBoneStyle, sCase.m_nStyle);
        SetInt(eSpineRecordPhysicsBones, sCase.m_nBones);
        m_node.SetLocalSizeScalar(sCase.m_fScale);
        m_node.m_fTotalLength = 10.0f;
        m_mapHandedBone.clear();
        m_vecChildren.clear();
        CScriptedNode& child = AddChild(0.9f);
        RunPass();
        EXPECT_EQ(Bones(0).size(), sCase.m_nExpected);
        // Without bones the child hangs under the incoming bone.
        EXPECT_EQ(m_mapHandedBone[&child], sCase.m_nExpected == 0 ? 0 : static_cast<int>(sCase.m_nExpected));
        m_vecChildren.back()->LinkTo(nullptr, true);
    }
}

TEST_F(SpineBonesTest, BoundariesBetweenTheSameSamplesMakeOneBone)
{
    LayRings(0, {5, 5, 5}, false);
    Part(0)->m_fLength = 2.0f;
    SetInt(eSpineRecordPhysicsBones, 4); // boundaries 0, 0.25, 0.5, 0.75, 1 over points at 0, 0.5, 1
    RunPass();
    ASSERT_EQ(Bones(0).size(), 2u);
    EXPECT_FLOAT_EQ(Bones(0)[1].m_fStartParameter, 0.5f);
}

TEST_F(SpineBonesTest, MassAndRadiusFallbacks)
{
    // No density: the least mass.
    SetValue(eSpineRecordPhysicsDensity, 0.0f);
    RunPass();
    ASSERT_FALSE(Bones(0).empty());
    EXPECT_FLOAT_EQ(Bones(0)[0].m_fWeight, 0.0001f);

    // Rings of radius 0: 0.05 of the part's length.
    for (SFrameVertex& sPoint : Part(0)->m_vecPoints)
        sPoint.m_fRadius = 0.0f;
    RunPass();
    ASSERT_FALSE(Bones(0).empty());
    EXPECT_FLOAT_EQ(Bones(0)[0].m_fRadius, 0.5f);

    // Fronds only: the frond half width, and a mass from the frond's area.
    SetValue(eSpineRecordPhysicsDensity, 1.0f);
    SetInt(eSpineRecordPhysicsUseFrondGeometry, 1);
    Part(0)->m_pBranchSkin.reset();
    Part(0)->m_pFrondSkin = std::make_unique<CSkin>();
    Part(0)->m_pFrondSkin->SetVertexCount(4);
    Part(0)->m_fFrondLength = 8.0f;
    m_node.m_vecLods.front().m_fFrondHalfWidth = 0.3f;
    RunPass();
    ASSERT_EQ(Bones(0).size(), 2u);
    EXPECT_FLOAT_EQ(Bones(0)[0].m_fRadius, 0.3f);
    EXPECT_NEAR(Bones(0)[0].m_fWeight, 0.3f * 8.0f * 0.5f, 1e-5f);

    // Fronds left out of the physics: no geometry, no bones.
    SetInt(eSpineRecordPhysicsUseFrondGeometry, 0);
    RunPass();
    EXPECT_TRUE(Bones(0).empty());
}

TEST_F(SpineBonesTest, ForkSidesHangUnderTheMainPartAndTakeTheirChildren)
{
    m_node.m_uiSpineFlags |= CSpineNode::c_uSpineBifurcated;
    m_node.m_fBifurcationSpot = 0.5f;
    LayRings(0, std::vector<int>(6, 5), false); // t 0 .. 1 over the main part
    for (size_t i = 0; i < 6; ++i)
        Part(0)->m_vecPoints[i].m_fT = 0.1f * static_cast<float>(i);
    LayForkPart(1, 0.5f, 6);
    LayForkPart(2, 0.5f, 6);
    SetInt(eSpineRecordPhysicsBones, 4); // 0, 0.25, 0.5, 0.75, 1
    CScriptedNode& atSpot = AddChild(0.5f, 1);
    CScriptedNode& left = AddChild(0.9f, 0);
    CScriptedNode& right = AddChild(0.9f, 1);
    RunPass();
    ASSERT_EQ(Bones(0).size(), 2u);
    const int nMainLast = Bones(0).back().m_nID;
    for (const int k : {1, 2})
    {
        SCOPED_TRACE(k);
        ASSERT_EQ(Bones(k).size(), 2u);
        EXPECT_EQ(Bones(k).front().m_nParentID, nMainLast);
        EXPECT_FLOAT_EQ(Bones(k).front().m_fStartParameter, 0.5f);
    }
    EXPECT_EQ(m_mapHandedBone[&atSpot], nMainLast);
    EXPECT_EQ(m_mapHandedBone[&left], Bones(1).back().m_nID);
    EXPECT_EQ(m_mapHandedBone[&right], Bones(2).back().m_nID);
    EXPECT_EQ(m_node.GetBoneAt(1, 0.9f, 0.0f), Bones(2).back().m_nID);

    // A side too short for bones is skipped, and its children hang under the main part's last bone.
    LayForkPart(1, 0.5f, 1);
    m_mapHandedBone.clear();
    RunPass();
    EXPECT_TRUE(Bones(1).empty());
    EXPECT_EQ(m_mapHandedBone[&left], Bones(0).back().m_nID);
    EXPECT_EQ(m_mapHandedBone.size(), 3u); // every child visited once
}

TEST_F(SpineBonesTest, BonesOfAHiddenNodeGoAndItsChildrenGetTheIncomingBone)
{
    RunPass();
    ASSERT_FALSE(Bones(0).empty());
    CScriptedNode& child = AddChild(0.9f);
    m_node.SetState(CNode::c_uiStateCulledByGeneration, true);
    RunPass();
    EXPECT_TRUE(Bones(0).empty()) << "a pass leaves no bone of an earlier one";
    EXPECT_EQ(m_mapHandedBone[&child], 0);
    m_node.SetState(CNode::c_uiStateCulledByGeneration, false);
    m_pGenerator->m_bDisabled = true;
    m_mapHandedBone.clear();
    RunPass();
    EXPECT_TRUE(m_mapHandedBone.empty()) << "a hidden generator's children are not visited";
    m_pGenerator->m_bDisabled = false;
}

TEST(SpineBonesModel, ThreeBonesAlongAComputedStraightSpine)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<float>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        SCOPED_TRACE(nThreads);
        omp_set_num_threads(nThreads);
        CSampleTreeKit tree(SSampleTreeRecipe::Spine()); // pins the generators' clock
        for (const auto& [szName, fValue] :
             {std::pair<const char*, float>{"Spine:Length", 12.0f}, {"Spine:Break chance", 0.0f},
              {"Spine:Perturbance", 0.0f}, {"Bifurcation:Chance", 0.0f}, {"Branch:Welding:Enabled", 0.0f},
              {"Physics:Bone style", 0.0f}, {"Physics:Bones", 3.0f}, {"Physics:Density", 1.0f},
              {"Physics:Radius scalar", 1.0f}, {"Physics:Length scalar", 1.0f}})
            tree.SetTrunk(szName, fValue);
        ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
        for (const int nRecord : {eSpineRecordPhysicsBones, eSpineRecordPhysicsDensity, eSpineRecordPhysicsRadiusScalar})
            if (auto* pCurve = dynamic_cast<CSplineProperty*>(tree.Trunk()->GetPropertyByIndex(nRecord)))
            {
                pCurve->AllocateProfileSpline();
                pCurve->GetProfileSpline()->SetPreset(1);
                pCurve->NotifyValuesChanged();
            }
        tree.ComputeSynchronously();
        ASSERT_EQ(tree.Trunk()->m_vecNodes.size(), 1u);
        auto* pSpine = dynamic_cast<CSpineNode*>(tree.Trunk()->m_vecNodes.front());
        ASSERT_NE(pSpine, nullptr);
        ASSERT_FALSE(pSpine->m_vecLods.empty());
        const SSpinePart& sMain = *pSpine->m_vecLods.front().m_apParts[0];
        const std::vector<SBone>& vecBones = sMain.m_vecBones;
        ASSERT_EQ(vecBones.size(), 3u);
        const OxaVec3 vecSink = sMain.m_vecPoints[1].m_vecAxisC * pSpine->GetScaledSink();
        const auto onSamples = [&](const OxaVec3& p) {
            for (const SFrameVertex& sPoint : sMain.m_vecPoints)
                if ((sPoint.m_vecPosition - vecSink - p).Length() < 1e-5f)
                    return true;
            return false;
        };
        std::set<int> setIds;
        for (const std::unique_ptr<SBone>& pBone : tree.Model().m_vecBones)
            EXPECT_TRUE(setIds.insert(pBone->m_nID).second) << "ID " << pBone->m_nID << " twice";
        std::vector<float> vecWords;
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            const SBone& sBone = vecBones[i];
            EXPECT_TRUE(onSamples(sBone.m_vecStart));
            EXPECT_TRUE(onSamples(sBone.m_vecEnd));
            if (i > 0)
            {
                EXPECT_EQ(sBone.m_vecStart, vecBones[i - 1].m_vecEnd);
                EXPECT_EQ(sBone.m_nParentID, vecBones[i - 1].m_nID);
            }
            // The trunk stands up: each bone reaches higher than it starts.
            EXPECT_GT(sBone.m_vecEnd.z, sBone.m_vecStart.z);
            // The radius is the larger of the end rings' radii.
            const auto ringAt = [&](float t) {
                for (const SFrameVertex& sPoint : sMain.m_vecPoints)
                    if (sPoint.m_fT == t)
                        return sPoint.m_fRadius;
                return -1.0f;
            };
            const float fEndT = i + 1 < 3 ? vecBones[i + 1].m_fStartParameter : sMain.m_vecPoints.back().m_fT;
            EXPECT_FLOAT_EQ(sBone.m_fRadius, std::max(ringAt(sBone.m_fStartParameter), ringAt(fEndT)));
            EXPECT_GE(sBone.m_fWeight, 0.0001f);
            vecWords.insert(vecWords.end(), {sBone.m_vecStart.x, sBone.m_vecStart.y, sBone.m_vecStart.z,
                                             sBone.m_vecEnd.x, sBone.m_vecEnd.y, sBone.m_vecEnd.z, sBone.m_fRadius,
                                             sBone.m_fWeight});
        }
        EXPECT_EQ(vecBones.front().m_vecStart, sMain.m_vecPoints.front().m_vecPosition - vecSink);
        EXPECT_EQ(vecBones.back().m_vecEnd, sMain.m_vecPoints.back().m_vecPosition - vecSink);
        vecRuns.push_back(vecWords);
    }
    omp_set_num_threads(nPrevious);
    ASSERT_EQ(vecRuns.size(), 2u);
    EXPECT_EQ(0, std::memcmp(vecRuns[0].data(), vecRuns[1].data(), vecRuns[0].size() * sizeof(float)))
        << "1 and 4 threads";
}
