// Zones and targets in whole computed trees: the children of a disc zone stand on its disc, those of a mesh zone on
// the mesh, and a closest-point target moved off the trunk puts its child on the trunk's surface; the same on one
// and four threads.
#include "PlacementNodeRig.h"
#include "SampleTreeKit.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/TargetNode/TargetNode.h"
#include "nodes/ZoneNode/ZoneNode.h"
#include "oxacommon/OxaMultiProperty.h"

#include <omp.h>

#include <cfloat>
#include <cstring>

namespace
{
class ZoneModel : public ::testing::Test
{
    protected:
        CPlacementNodeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

// The distance from the point to the nearest triangle of the skin.
float DistanceToSkin(const CSkin& skin, const OxaVec3& vecPoint)
{
    OxaVec3 vecClosest;
    float fDistance = FLT_MAX;
    // The triangles are searched as stored: relative to the anchor when the skin keeps them so.
    const bool bAnchored = (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0;
    skin.FindClosestSurfacePoint(bAnchored ? vecPoint - skin.m_vecAnchor : vecPoint, vecClosest, fDistance, true);
    return fDistance;
}

// The zones of the generator and their placed children (the branch nodes below each zone).
std::vector<std::pair<CZoneNode*, std::vector<CNode*>>> ZonesWithChildren(const CGenerator* pZones)
{
    std::vector<std::pair<CZoneNode*, std::vector<CNode*>>> vecOut;
    for (CNode* pNode : pZones->m_vecNodes)
    {
        auto* pZone = static_cast<CZoneNode*>(pNode);
        if (pZone == nullptr || !pZone->TestState(CNode::c_uiStateValidPosition))
            continue;
        std::vector<CNode*> vecChildren;
        for (size_t i = 0; i < pZone->GetChildObjectCount(); ++i)
            if (CNode* pChild = pZone->GetChildNode(i); pChild != nullptr && pChild->IsValidPosition())
                vecChildren.push_back(pChild);
        vecOut.emplace_back(pZone, vecChildren);
    }
    return vecOut;
}
} // namespace

TEST_F(ZoneModel, ChildrenStandOnTheirZone)
{
    for (const bool bMesh : {false, true})
    {
        CSampleTreeKit kit;
        CGenerator* pZones = kit.AddChildGenerator("Zone", kit.Trunk(), 2, 3);
        ASSERT_NE(kit.AddChildGenerator("Branch", pZones, 3, 6), nullptr);
        ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
        ASSERT_TRUE(kit.Set(pZones, "Placement:Radius", 2.0f));
        if (bMesh)
        {
            const int nMesh = kit.UseLibraryMesh(pZones, "Meshes:Meshes", "zone grid", 0);
            for (SMeshLod& sLevel : kit.Model().GetAssets().GetMeshInfo(nMesh)->Lods)
                FillLeafMeshGridLevel(sLevel, 4);
            ASSERT_TRUE(kit.Set(pZones, "Meshes:Enable", 1.0f));
            ASSERT_TRUE(kit.Set(pZones, "Meshes:Use actual size", 0.0f));
            ASSERT_TRUE(kit.Set(pZones, "Meshes:Size", 3.0f));
            ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
        }
        kit.ComputeSynchronously();
        const auto vecZones = ZonesWithChildren(pZones);
        ASSERT_FALSE(vecZones.empty()) << bMesh;
        size_t nChildren = 0;
        for (const auto& [pZone, vecChildren] : vecZones)
        {
            EXPECT_EQ(pZone->HasMeshSkins(), bMesh);
            nChildren += vecChildren.size();
            for (const CNode* pChild : vecChildren)
            {
                if (bMesh)
                    EXPECT_LT(DistanceToSkin(pZone->m_vecLodSkins[0], pChild->GetPosition()), 1e-3f);
                else
                    EXPECT_LE((pChild->GetPosition() - pZone->m_vecCenter).Length(), pZone->m_fRadius + 1e-4f);
            }
        }
        EXPECT_GT(nChildren, 0u) << bMesh;
    }
}

TEST_F(ZoneModel, AClosestPointTargetPutsItsChildOnTheTrunk)
{
    std::vector<OxaVec3> vecRuns[2];
    const int nThreadsBefore = omp_get_max_threads();
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        omp_set_num_threads(nRun == 0 ? 1 : 4);
        CSampleTreeKit kit;
        CGenerator* pTargets = kit.AddChildGenerator("Target", kit.Trunk(), 2, 0);
        CGenerator* pChildren = kit.AddChildGenerator("Branch", pTargets, 3, 1);
        ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
        ASSERT_TRUE(kit.Set(pTargets, "Settings:Style", static_cast<float>(CTargetNode::eStyleClosestPoint)));
        // A twig of its own radius: a target hands on no attachment radius.
        ASSERT_TRUE(kit.Set(pChildren, "Skin:Radius:+ % of parent", 0.0f));
        ASSERT_TRUE(kit.Set(pChildren, "Skin:Radius:Absolute", 0.1f));
        kit.ComputeSynchronously();
        ASSERT_EQ(pTargets->m_vecNodes.size(), 1u);
        auto* pTarget = static_cast<CTargetNode*>(pTargets->m_vecNodes[0]);
        // Moved further off the trunk, halfway up.
        EditNodePlacement(*pTarget, CNode::ePlacementEditAnchorX, 3.0f);
        EditNodePlacement(*pTarget, CNode::ePlacementEditAnchorZ, 4.0f);
        pTarget->InvalidateGeometry();
        kit.ComputeSynchronously();

        const CNode* pTrunk = kit.Trunk()->m_vecNodes[0];
        CSkin* pTrunkSkin = const_cast<CNode*>(pTrunk)->GetLodGeometry(0, 0);
        ASSERT_NE(pTrunkSkin, nullptr);
        EXPECT_GT(DistanceToSkin(*pTrunkSkin, pTarget->GetPosition()), 1.0f);
        ASSERT_TRUE(pTarget->m_bTargetFound);
        EXPECT_LT(DistanceToSkin(*pTrunkSkin, pTarget->m_vecTarget), 1e-3f);
        ASSERT_EQ(pChildren->m_vecNodes.size(), 1u);
        const CNode* pChild = pChildren->m_vecNodes[0];
        ASSERT_TRUE(pChild->IsValidPosition());
        EXPECT_LT(DistanceToSkin(*pTrunkSkin, pChild->GetPosition()), 1e-3f);
        vecRuns[nRun] = {pTarget->m_vecTarget, pChild->GetPosition()};
    }
    omp_set_num_threads(nThreadsBefore);
    EXPECT_EQ(std::memcmp(vecRuns[0].data(), vecRuns[1].data(), sizeof(OxaVec3) * 2), 0);
}
