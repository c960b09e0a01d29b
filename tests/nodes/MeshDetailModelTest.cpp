// Mesh details on a computed trunk: the cup sunk until its rim hides in the trunk, its size and up axis, the
// orientation and the flat-mesh correction, the size from the parent, the mesh level table, the cut-out mesh
// selector, the substitute cube and its messages, the collapse at level 1, the blending cases (depth 0, keep and
// discard, the colour channel, blend weights, the lift, normals by distance, flattening, strips), wrapping (arc
// lengths kept, frames turned with the positions), the growth mark, lost vertex edits, and the same skins on one
// and four threads.
#include "model/TreeModel.h" // before the node header, which names the model without declaring it
#include "nodes/MeshDetailNode/MeshDetailNode.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "MeshDetailTrunk.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TrunkRayCast.h"
#include "VertexEditLoss.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/AmbientOcclusion.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>

namespace
{
class CMeshDetailModelSysApp : public CLeafMeshSysApp
{
    public:
        std::string GetApplicationDir() override { return std::string(GROVANITH_TEST_DATA_DIR) + "/.."; }
};

constexpr int c_nCupSlices = 16;
constexpr int c_nCupRings = 4;
constexpr uint32_t c_uiCupTop = c_nCupSlices * c_nCupRings;

// A standing trunk carrying a mesh detail generator of nCount details.
struct SMeshDetailTrunk
{
        explicit SMeshDetailTrunk(int nCount = 1, bool bStandUp = true)
        {
            if (bStandUp)
                m_kit.SpreadForViewing();
            m_pDetails = m_kit.AddChildGenerator("MeshDetail", m_kit.Trunk(), 2, nCount);
            Set("Mesh:Scale:Absolute", c_fSize);
            Set("Generation:First", 0.2f);
            Set("Generation:Last", 0.5f);
        }
        static constexpr float c_fSize = 0.3f;
        // A library material whose cut-out mesh is nMesh (-1 none) as the details' one material.
        int32_t UseMaterial(int32_t nMesh)
        {
            std::string strName = "mesh detail material";
            CAssets& assets = m_kit.Model().GetAssets();
            CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
            sMaterial.CutoutMeshID = nMesh;
            const int32_t nId = sMaterial.ID;
            auto* pList = dynamic_cast<OxaMultiProperty*>(m_pDetails->FindProperty("Mesh:Material"));
            if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr))
                return 0;
            m_kit.Model().RefreshMaterialReferences(true, true);
            pList->GetChildProperty(0, 0)->SetClampedInt(nId);
            return nId;
        }
        int32_t UseCup() { return m_nCup = UseMaterial(AddCupMesh(m_kit.Model(), c_nCupSlices, c_nCupRings)); }
        SMeshInfo* Cup() { return m_kit.Model().GetAssets().GetMeshInfo(m_kit.Model().GetAssets().FindMaterial(m_nCup)->CutoutMeshID); }
        bool Set(const std::string& strName, float fValue) { return m_kit.Set(m_pDetails, strName, fValue); }
        std::vector<CMeshDetailNode*> Compute()
        {
            m_pTrunk = m_kit.ComputeTrunk();
            std::vector<CMeshDetailNode*> vecDetails;
            for (CNode* pNode : m_pDetails->m_vecNodes)
                if (auto* p = dynamic_cast<CMeshDetailNode*>(pNode))
                    vecDetails.push_back(p);
            return vecDetails;
        }
        CMeshDetailNode* ComputeOne()
        {
            const std::vector<CMeshDetailNode*> vecDetails = Compute();
            return vecDetails.size() == 1 ? vecDetails[0] : nullptr;
        }
        int CountReported(int32_t nId) const
        {
            int n = 0;
            for (const std::vector<SMessageReport>& vecThread : m_pDetails->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecThread)
                    n += s.m_nId == nId ? 1 : 0;
            for (const SMergedMessage& s : m_pDetails->m_sMessageCollector.m_vecMergedMessages)
                n += s.m_nId == nId ? static_cast<int>(s.m_setReporters.size()) : 0;
            return n;
        }

        CMeshDetailModelSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit{SSampleTreeRecipe::Trunk()};
        CGenerator* m_pDetails = nullptr;
        CBranchNode* m_pTrunk = nullptr;
        int32_t m_nCup = 0;
};

// Whether p lies at or under the trunk's surface (within fTolerance): a ray from a little deeper along the outward
// axis Y meets the surface no nearer than that little.
bool UnderTrunkSurface(CBranchNode& trunk, const OxaVec3& p, const OxaVec3& Y, float fTolerance = 1e-4f)
{
    constexpr float c_fDeeper = 0.01f;
    float t = 0.0f;
    return CastOntoTrunk(trunk, p - Y * c_fDeeper, Y, t) && t >= c_fDeeper - fTolerance;
}

OxaVec3 Position(const CSkin& skin, uint32_t i)
{
    return skin.m_pVertices[i].in_vPosition.GetXYZ();
}

std::vector<float> SkinWords(const std::vector<CMeshDetailNode*>& vecDetails)
{
    std::vector<float> vecWords;
    for (CMeshDetailNode* p : vecDetails)
        for (const CSkin* pSkin : {&p->MainSkin(), &p->SecondSkin()})
        {
            const float* pWords = reinterpret_cast<const float*>(pSkin->m_pVertices);
            vecWords.insert(vecWords.end(), pWords, pWords + pSkin->m_uiNumVertices * (sizeof(SSkinVertex) / 4));
        }
    return vecWords;
}

// Moves every level of the mesh by dy along its Y axis.
void LiftMesh(SMeshInfo& sMesh, float dy)
{
    for (SMeshLod& sLevel : sMesh.Lods)
    {
        sLevel.Extents = OxaBox();
        for (SMeshVertex& v : sLevel.Vertices)
        {
            v.Position.y += dy;
            sLevel.Extents.ExpandToInclude(v.Position);
        }
    }
}
} // namespace

TEST(MeshDetailModel, TheCupSinksUntilItsRimHidesInTheTrunk)
{
    SMeshDetailTrunk tree(3);
    tree.UseCup();
    tree.Cup()->CollisionScale = 1.5f;
    // The cup's own normals stay: blended toward the trunk near the rim they need not agree with the cup's faces.
    tree.Set("Blend:Normals", 0.0f);
    const std::vector<CMeshDetailNode*> vecDetails = tree.Compute();
    ASSERT_NE(tree.m_pTrunk, nullptr);
    ASSERT_EQ(vecDetails.size(), 3u);
    for (CMeshDetailNode* pDetail : vecDetails)
    {
        ASSERT_TRUE(pDetail->TestState(CNode::c_uiStateValidPosition));
        const CSkin& skin = pDetail->MainSkin();
        ASSERT_EQ(skin.m_uiNumVertices, c_uiCupTop + 1);
        EXPECT_TRUE(CMeshChecker(skin).IsSound());
        EXPECT_EQ(pDetail->SecondSkin().m_uiNumVertices, 0u);
        const OxaVec3 Y = pDetail->GetOrientedFrame().GetColumn(1).Normalized();
        // The placement point snapped onto the trunk; the oriented Y points out of it.
        float t = 0.0f;
        ASSERT_TRUE(CastOntoTrunk(*tree.m_pTrunk, pDetail->m_vecPos + Y, -Y, t));
        EXPECT_NEAR(t, 1.0f, 1e-4f);
        EXPECT_GT(Dot(Y, (pDetail->m_vecPos - pDetail->m_vecPlacementPoint).Normalized()), 0.99f);
        // The rim is under the skin, the top outside it.
        for (uint32_t i = 0; i < c_nCupSlices; ++i)
            EXPECT_TRUE(UnderTrunkSurface(*tree.m_pTrunk, Position(skin, i), Y)) << "rim vertex " << i;
        EXPECT_FALSE(UnderTrunkSurface(*tree.m_pTrunk, Position(skin, c_uiCupTop), Y, -0.01f));
        // Size: absolute x the asset's scale x the size scalar; the cup's axis is the oriented Y.
        const float s = SMeshDetailTrunk::c_fSize * 1.5f * pDetail->GetEffectiveSizeScalar();
        EXPECT_NEAR(pDetail->GetLength(), s, 1e-5f);
        const OxaVec3 vecAcross = Position(skin, 0) - Position(skin, c_nCupSlices / 2);
        EXPECT_NEAR(vecAcross.Length(), 2.0f * c_fCupRadius * s, 1e-4f);
        const OxaVec3 vecRimCentre = (Position(skin, 0) + Position(skin, c_nCupSlices / 2)) * 0.5f;
        const OxaVec3 vecUp = Position(skin, c_uiCupTop) - vecRimCentre;
        EXPECT_NEAR(vecUp.Length(), c_fCupHeight * s, 1e-4f);
        EXPECT_GT(Dot(vecUp.Normalized(), Y), 0.9999f);
        // It sank: the rim centre lies below the snapped point along Y.
        EXPECT_LT(Dot(vecRimCentre - pDetail->m_vecPos, Y), -1e-4f);
    }
}

TEST(MeshDetailModel, SameSkinsOnOneAndFourThreadsAndOnASecondCompute)
{
    std::vector<float> vecOne, vecFour, vecAgain;
    for (int nThreads : {1, 4})
    {
        CScopedThreadCount threads(nThreads);
        SMeshDetailTrunk tree(12);
        tree.UseCup();
        tree.Set("Blend:Vertex:Style", 2.0f);
        tree.Set("Blend:Vertex:Distance", 0.3f);
        (nThreads == 1 ? vecOne : vecFour) = SkinWords(tree.Compute());
        if (nThreads == 4)
            vecAgain = SkinWords(tree.Compute());
    }
    ASSERT_FALSE(vecOne.empty());
    ASSERT_EQ(vecOne.size(), vecFour.size());
    EXPECT_EQ(std::memcmp(vecOne.data(), vecFour.data(), vecOne.size() * sizeof(float)), 0);
    ASSERT_EQ(vecAgain.size(), vecFour.size());
    EXPECT_EQ(std::memcmp(vecAgain.data(), vecFour.data(), vecAgain.size() * sizeof(float)), 0);
}

TEST(MeshDetailModel, RotationsTheFlatMeshCorrectionAndTheSizeFromTheParent)
{
    SMeshDetailTrunk tree;
    tree.UseCup();
    tree.Set("Placement:Rotation:X", 0.25f);
    tree.Set("Mesh:Scale:+ % of parent", 0.5f);
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    const OxaMatrix3& P = pDetail->m_matPlacementFrame;
    const OxaMatrix3& O = pDetail->GetOrientedFrame();
    EXPECT_NEAR((O.GetColumn(0) - P.GetColumn(0)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((O.GetColumn(1) - P.GetColumn(2)).Length(), 0.0f, 1e-5f) << "Y turned onto Z";
    EXPECT_NEAR((O.GetColumn(2) + P.GetColumn(1)).Length(), 0.0f, 1e-5f) << "Z turned onto -Y";
    EXPECT_GT(pDetail->m_fAttachRadius, 0.0f);
    EXPECT_NEAR(pDetail->ComputeNodeSize(),
                0.5f * pDetail->m_fAttachRadius + SMeshDetailTrunk::c_fSize * pDetail->GetEffectiveSizeScalar(), 1e-5f);

    // A flat mesh (no Z extent) stands up: -90 degrees about X with every rotation 0.
    SMeshDetailTrunk flat;
    SMeshInfo* pCup = nullptr;
    flat.UseCup();
    pCup = flat.Cup();
    for (SMeshLod& sLevel : pCup->Lods)
    {
        sLevel.Extents = OxaBox();
        for (SMeshVertex& v : sLevel.Vertices)
        {
            v.Position.z = 0.0f;
            sLevel.Extents.ExpandToInclude(v.Position);
        }
    }
    pDetail = flat.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    const OxaMatrix3& F = pDetail->GetOrientedFrame();
    const OxaMatrix3& Q = pDetail->m_matPlacementFrame;
    EXPECT_NEAR((F.GetColumn(1) + Q.GetColumn(2)).Length(), 0.0f, 1e-5f) << "Y turned onto -Z";
    EXPECT_NEAR((F.GetColumn(2) - Q.GetColumn(1)).Length(), 0.0f, 1e-5f) << "Z turned onto Y";
}

TEST(MeshDetailModel, MeshLevelChoice)
{
    SMeshDetailTrunk tree;
    tree.UseCup();
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    // res = 1 whatever the model's resolution.
    auto* pResolution = const_cast<OxaBezierSpline*>(FindRecordProfile(tree.m_pDetails, eMeshDetailRecordMeshResolution));
    ASSERT_NE(pResolution, nullptr);
    pResolution->SetPreset(1);
    const auto levels = [](int n, std::set<int> setEmpty) {
        SMeshInfo sMesh;
        sMesh.Lods.assign(static_cast<size_t>(n), SMeshLod());
        for (int i = 0; i < n; ++i)
            if (setEmpty.count(i) == 0)
                sMesh.Lods[static_cast<size_t>(i)].Vertices.resize(3);
        return sMesh;
    };
    struct SCase
    {
            int nLevels;
            std::set<int> setEmpty;
            float m;
            int nOffset;
            int nExpected;
    };
    const SCase asCases[] = {
        {3, {}, 1.0f, 0, 0}, {3, {}, 1.0f, 1, 1}, {3, {1}, 1.0f, 1, 0}, {3, {}, 0.0f, 0, 2},
        {3, {2}, 0.0f, 0, 1}, {5, {}, 0.5f, 0, 2}, {5, {2}, 0.5f, 0, 1}, {5, {}, 0.0f, 2, 4},
    };
    for (const SCase& c : asCases)
    {
        SCOPED_TRACE(testing::Message() << c.nLevels << " levels, m " << c.m << ", offset " << c.nOffset);
        tree.Set("Mesh:Mesh LOD offset", static_cast<float>(c.nOffset));
        pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        pResolution = const_cast<OxaBezierSpline*>(FindRecordProfile(tree.m_pDetails, eMeshDetailRecordMeshResolution));
        pResolution->SetPreset(1);
        const SMeshInfo sMesh = levels(c.nLevels, c.setEmpty);
        EXPECT_EQ(pDetail->ChooseMeshLevel(&sMesh, c.m), c.nExpected);
    }
}

TEST(MeshDetailModel, TheSelectorDrawsAmongTheCutOutMeshAndTheList)
{
    SMeshDetailTrunk tree;
    const int32_t nMaterial = tree.UseCup();
    CAssets::SMaterial* pMaterial = tree.m_kit.Model().GetAssets().FindMaterial(nMaterial);
    ASSERT_NE(pMaterial, nullptr);
    pMaterial->SupplementalCutoutMeshIDs = {501, 502};
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    std::set<int32_t> setDrawn;
    for (uint32_t uiSeed = 0; uiSeed < 200; ++uiSeed)
    {
        pDetail->m_uiSeed = uiSeed;
        pDetail->m_nMaterialId = nMaterial;
        pDetail->m_nMeshId = -10;
        pDetail->ResolveMeshSelector();
        setDrawn.insert(pDetail->m_nMeshId);
    }
    EXPECT_EQ(setDrawn, (std::set<int32_t>{pMaterial->CutoutMeshID, 501, 502}));
    pDetail->m_nMeshId = -9;
    pDetail->ResolveMeshSelector();
    EXPECT_EQ(pDetail->m_nMeshId, pMaterial->CutoutMeshID);
    pMaterial->SupplementalCutoutMeshIDs.clear();
    pDetail->m_nMeshId = -8;
    pDetail->ResolveMeshSelector();
    EXPECT_EQ(pDetail->m_nMeshId, 0);
}

TEST(MeshDetailModel, SubstituteCubeMessagesAndTheSeasonDrop)
{
    {
        SMeshDetailTrunk tree;
        CMeshDetailNode* pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        EXPECT_EQ(pDetail->MainSkin().m_uiNumVertices, 24u) << "no material: the cube";
        EXPECT_EQ(tree.CountReported(67), 0);
    }
    {
        SMeshDetailTrunk tree;
        tree.UseMaterial(-1); // a material without a mesh
        CMeshDetailNode* pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        EXPECT_EQ(pDetail->MainSkin().m_uiNumVertices, 24u);
        EXPECT_EQ(tree.CountReported(67), 1);
        EXPECT_TRUE(pDetail->TestState(CNode::c_uiStateHasSkin));
        ASSERT_NE(pDetail->GetLodRecord(0), nullptr);
        EXPECT_EQ(pDetail->GetLodRecord(0)->m_nMeshLevel, -1) << "no level of a mesh filled the cube";
    }
    {
        SMeshDetailTrunk tree;
        tree.UseCup();
        tree.Set("Season:Drop time", 0.1f);
        tree.m_kit.Model().m_sTimelineData.m_fSeason = 0.5f;
        CMeshDetailNode* pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        EXPECT_EQ(tree.CountReported(68), 1);
        EXPECT_FALSE(pDetail->TestState(CNode::c_uiStateValidPosition));
        EXPECT_EQ(pDetail->MainSkin().m_uiNumVertices, 0u);
        EXPECT_EQ(pDetail->SecondSkin().m_uiNumVertices, 0u);
    }
}

TEST(MeshDetailModel, RemovedAtLevelOneTheMeshCollapsesOntoTheNode)
{
    SMeshDetailTrunk tree;
    tree.UseCup();
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    // The trunk without levels of detail: its level 1 is empty, the mesh collapses onto the attachment point.
    ASSERT_TRUE(tree.m_pTrunk->IsLodEmpty(1));
    pDetail->AllocateLodRecords(3);
    pDetail->ComputeLodGeometry(1, false, 0.5f, 1.0f, 1.0f, SVisibilityInfo(), false);
    EXPECT_TRUE(pDetail->IsLodEmpty(1));
    const CSkin& skin = pDetail->MainSkin();
    ASSERT_GT(skin.m_uiNumVertices, 0u);
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        EXPECT_NEAR((skin.m_pVertices[i].in_vLodData.GetXYZ() - pDetail->m_vecPlacementPoint).Length(), 0.0f, 1e-6f);
    // With the trunk's levels there, the remove flag alone collapses it onto the node's position.
    tree.m_pTrunk->AllocateLodRecords(3);
    if (!tree.m_pTrunk->IsLodEmpty(1))
    {
        pDetail->ComputeLodGeometry(1, true, 0.5f, 1.0f, 1.0f, SVisibilityInfo(), false);
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            EXPECT_NEAR((skin.m_pVertices[i].in_vLodData.GetXYZ() - pDetail->m_vecPos).Length(), 0.0f, 1e-6f);
    }
    // Kept at level 2: its own build, the LOD positions its positions.
    pDetail->ComputeLodGeometry(2, false, 1.0f, 1.0f, 1.0f, SVisibilityInfo(), false);
    ASSERT_FALSE(pDetail->IsLodEmpty(2));
    const CSkin* pLevel = pDetail->GetLodGeometry(0, 2);
    ASSERT_NE(pLevel, nullptr);
    ASSERT_GT(pLevel->m_uiNumVertices, 0u);
    for (int nSkin = 0; nSkin < 2; ++nSkin)
    {
        const CSkin* pSkin = pDetail->GetLodRecord(2) != nullptr ? &pDetail->GetLodRecord(2)->m_acSkins[nSkin] : nullptr;
        ASSERT_NE(pSkin, nullptr);
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            EXPECT_EQ(pSkin->m_pVertices[i].in_vLodData.GetXYZ(), pSkin->m_pVertices[i].in_vPosition.GetXYZ()) << i;
    }
}

TEST(MeshDetailModel, EdgesAlreadyUnderTheSurfaceSinkByNothing)
{
    for (float fOffset : {0.0f, 0.2f})
    {
        SCOPED_TRACE(fOffset);
        SMeshDetailTrunk tree;
        tree.UseCup();
        LiftMesh(*tree.Cup(), -0.3f); // the rim 0.3 below the mesh's origin: inside the trunk
        tree.Set("Placement:Attach:Offset", fOffset);
        tree.Set("Blend:Vertex:Style", 1.0f);
        tree.Set("Blend:Vertex:Distance", 0.5f);
        CMeshDetailNode* pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        ASSERT_TRUE(pDetail->TestState(CNode::c_uiStateValidPosition));
        const CSkin& skin = pDetail->MainSkin();
        const float s = pDetail->GetLength();
        const OxaVec3 Y = pDetail->GetOrientedFrame().GetColumn(1);
        // Depth 0: only the offset moves the mesh along Y.
        const OxaVec3 vecTop = pDetail->m_vecPos + Y * ((c_fCupHeight - 0.3f + fOffset) * s);
        EXPECT_NEAR((Position(skin, c_uiCupTop) - vecTop).Length(), 0.0f, 1e-4f);
        EXPECT_TRUE(CMeshChecker(skin).AllFinite());
        if (fOffset == 0.0f)
        {
            // Offset equal to the depth: no sink vector, no targets, and the normals stay the mesh's.
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            {
                EXPECT_EQ(CMeshDetailNode::TargetFlag(skin.m_pVertexData[i]), 0.0f);
                const OxaVec3 n = tree.Cup()->Lods[0].Vertices[i].Normal;
                const OxaMatrix3& F = pDetail->GetOrientedFrame();
                const OxaVec3 vecMesh = F.GetColumn(0) * n.x + F.GetColumn(1) * n.y + F.GetColumn(2) * n.z;
                EXPECT_NEAR((skin.m_pVertices[i].in_vNormal.GetXYZ() - vecMesh.Normalized()).Length(), 0.0f, 1e-5f);
            }
        }
    }
}

TEST(MeshDetailModel, KeepOrDiscardWhenTheRimMissesTheTrunk)
{
    for (int nStyle : {1, 2})
    {
        SCOPED_TRACE(nStyle == 1 ? "discard" : "keep");
        SMeshDetailTrunk tree;
        tree.UseCup();
        tree.Set("Mesh:Scale:Absolute", 8.0f); // far wider than the trunk: the rim's rays miss
        tree.Set("Placement:Attach:Style", static_cast<float>(nStyle));
        CMeshDetailNode* pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        EXPECT_EQ(pDetail->MainSkin().m_uiNumVertices, c_uiCupTop + 1) << "the geometry stays as built";
        EXPECT_EQ(pDetail->TestState(CNode::c_uiStateValidPosition), nStyle == 2);
        EXPECT_EQ(pDetail->IsDisplayable(false), nStyle == 2);
        OxaVec3 vecPos;
        OxaMatrix3 matFrame, matAttach;
        float fDistance = 0.0f, fRadius = 0.0f;
        if (nStyle == 1)
        {
            EXPECT_FALSE(pDetail->EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance, 0.5f, 0.0f, fRadius,
                                                nullptr, 0, nullptr, 0));
        }
    }
}

TEST(MeshDetailModel, AColourChannelWithoutEdgeVerticesSinksByNothing)
{
    SMeshDetailTrunk tree;
    tree.UseCup();
    for (SMeshLod& sLevel : tree.Cup()->Lods)
        for (SMeshVertex& v : sLevel.Vertices)
            v.VertexColor = OxaVec3(0.49f, 1.0f, 1.0f);
    tree.Set("Placement:Attach:Edges source", 1.0f); // red
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    const float s = pDetail->GetLength();
    const OxaVec3 Y = pDetail->GetOrientedFrame().GetColumn(1);
    EXPECT_NEAR((Position(pDetail->MainSkin(), c_uiCupTop) - (pDetail->m_vecPos + Y * (c_fCupHeight * s))).Length(),
                0.0f, 1e-4f);
    // With the rim marked red it sinks again.
    SMeshDetailTrunk red;
    red.UseCup();
    for (SMeshLod& sLevel : red.Cup()->Lods)
        for (uint32_t i = 0; i < sLevel.Vertices.size(); ++i)
            sLevel.Vertices[i].VertexColor.x = i < c_nCupSlices ? 0.5f : 0.0f;
    red.Set("Placement:Attach:Edges source", 1.0f);
    pDetail = red.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    EXPECT_LT(Dot(Position(pDetail->MainSkin(), c_uiCupTop) - pDetail->m_vecPos, Y), c_fCupHeight * s - 1e-4f);
}

TEST(MeshDetailModel, BlendWeightsFlatteningAndStrips)
{
    // Distance 0: every weight 1 and no marker.
    {
        SMeshDetailTrunk tree;
        tree.UseCup();
        tree.Set("Blend:Vertex:Style", 1.0f);
        CMeshDetailNode* pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        const CSkin& skin = pDetail->MainSkin();
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            EXPECT_EQ(skin.m_pVertices[i].in_vLodData.w, 1.0f);
        EXPECT_EQ(pDetail->GetMainWeightMarker(), 0);
    }
    // Flatten 1: every vertex with a target lies on the trunk's surface (no lift).
    {
        SMeshDetailTrunk tree;
        tree.UseCup();
        tree.Set("Blend:Flatten", 1.0f);
        tree.Set("Blend:Vertex:Style", 1.0f);
        tree.Set("Blend:Vertex:Distance", 2.0f);
        CMeshDetailNode* pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        EXPECT_EQ(pDetail->GetMainWeightMarker(), 1);
        const CSkin& skin = pDetail->MainSkin();
        const OxaVec3 Y = pDetail->GetOrientedFrame().GetColumn(1);
        int nTargets = 0;
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            if (CMeshDetailNode::TargetFlag(skin.m_pVertexData[i]) < 0.5f)
                continue;
            ++nTargets;
            float t = 0.0f;
            ASSERT_TRUE(CastOntoTrunk(*tree.m_pTrunk, Position(skin, i) + Y * 0.01f, -Y, t));
            EXPECT_NEAR(t, 0.01f, 1e-4f) << i;
        }
        EXPECT_GT(nTargets, 0);
    }
    // Strip shift 0: the strips lie on the triangles they were copied from.
    {
        SMeshDetailTrunk tree;
        tree.UseCup();
        tree.Set("Blend:Vertex:Style", 2.0f);
        tree.Set("Blend:Vertex:Distance", 2.0f);
        CMeshDetailNode* pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        const CSkin& main = pDetail->MainSkin();
        const CSkin& second = pDetail->SecondSkin();
        ASSERT_GT(second.m_uiNumIndices, 0u);
        EXPECT_LE(second.m_uiNumIndices, main.m_uiNumIndices);
        std::set<std::vector<float>> setMain;
        for (uint32_t i = 0; i < main.m_uiNumVertices; ++i)
        {
            const OxaVec3 p = Position(main, i);
            setMain.insert({p.x, p.y, p.z});
        }
        for (uint32_t i = 0; i < second.m_uiNumVertices; ++i)
        {
            const OxaVec3 p = Position(second, i);
            EXPECT_EQ(setMain.count({p.x, p.y, p.z}), 1u) << i;
        }
        EXPECT_TRUE(CMeshChecker(second).IndicesInRange());
    }
}

TEST(MeshDetailModel, WrappingAroundTheTrunk)
{
    SMeshDetailTrunk tree(1, false); // the kit's trunk as it grows, not stood up along the model's Z
    // A fine cup, so that its faces follow its normals closely: a frame turned the wrong way would show.
    constexpr int c_nFineSlices = 64;
    constexpr int c_nFineRings = 16;
    tree.m_nCup = tree.UseMaterial(AddCupMesh(tree.m_kit.Model(), c_nFineSlices, c_nFineRings));
    tree.Set("Mesh:Scale:Absolute", 0.6f);
    tree.Set("Placement:Attach:Style", 3.0f);
    tree.Set("Placement:Attach:Offset", 0.1f);
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    ASSERT_TRUE(pDetail->TestState(CNode::c_uiStateValidPosition));
    const CSkin& skin = pDetail->MainSkin();
    ASSERT_EQ(skin.m_uiNumVertices, static_cast<uint32_t>(c_nFineSlices * c_nFineRings + 1));
    EXPECT_EQ(pDetail->GetMainWeightMarker(), 0);
    const OxaVec3 Z = pDetail->m_matPlacementFrame.GetColumn(2).Normalized();
    EXPECT_LT(std::fabs(Z.z), 0.999f) << "the frame's Z is not the model's Z here";
    EXPECT_TRUE(CMeshChecker(skin).FaceNormalsAgree());
    // The top stands its own height (plus the offset) off the trunk.
    const float s = pDetail->GetLength();
    const OxaVec3 Y = pDetail->m_matPlacementFrame.GetColumn(1).Normalized();
    float t = 0.0f;
    ASSERT_TRUE(CastOntoTrunk(*tree.m_pTrunk, Position(skin, skin.m_uiNumVertices - 1), -Y, t));
    EXPECT_NEAR(t, (c_fCupHeight + 0.1f) * s, 1e-3f);

    // No radius (the snap found no surface): dropped.
    pDetail->m_vecPos = pDetail->m_vecPlacementPoint;
    pDetail->ComputeGeometry();
    EXPECT_FALSE(pDetail->TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(pDetail->MainSkin().m_uiNumVertices, 0u);

    // A ray that misses the trunk: the main skin empties and the node is dropped.
    pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    pDetail->m_vecPlacementPoint = pDetail->m_vecPos + Z * 100.0f;
    pDetail->ComputeGeometry();
    EXPECT_FALSE(pDetail->TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(pDetail->MainSkin().m_uiNumVertices, 0u);
}

namespace
{
// v turned by fAngle (radians) about the unit axis, right-handed.
OxaVec3 TurnedAbout(const OxaVec3& v, const OxaVec3& vecAxis, float fAngle)
{
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    return v * c + Cross(vecAxis, v) * s + vecAxis * (Dot(vecAxis, v) * (1.0f - c));
}

// Asset vertex i of the detail's level turned by the oriented frame (a position scaled by the detail's size and
// placed at the node, a direction only turned).
OxaVec3 Transformed(const CMeshDetailNode& detail, const OxaVec3& v, bool bPosition)
{
    const OxaMatrix3& F = detail.GetOrientedFrame();
    const float s = bPosition ? detail.GetLength() : 1.0f;
    const OxaVec3 d = F.GetColumn(0) * (v.x * s) + F.GetColumn(1) * (v.y * s) + F.GetColumn(2) * (v.z * s);
    return bPosition ? detail.m_vecPos + d : d;
}
} // namespace

TEST(MeshDetailModel, TheVertexOffsetLiftsEveryVertexAlongY)
{
    SMeshDetailTrunk tree;
    tree.UseCup();
    tree.Set("Blend:Vertex:Offset", 0.0f);
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    std::vector<OxaVec3> vecLow;
    for (uint32_t i = 0; i < pDetail->MainSkin().m_uiNumVertices; ++i)
        vecLow.push_back(Position(pDetail->MainSkin(), i));
    ASSERT_EQ(vecLow.size(), c_uiCupTop + 1);
    tree.Set("Blend:Vertex:Offset", 0.5f);
    pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    const float s = pDetail->GetLength();
    const OxaVec3 Y = pDetail->GetOrientedFrame().GetColumn(1).Normalized();
    ASSERT_EQ(pDetail->MainSkin().m_uiNumVertices, vecLow.size());
    for (uint32_t i = 0; i < vecLow.size(); ++i)
        EXPECT_NEAR((Position(pDetail->MainSkin(), i) - vecLow[i] - Y * (0.1f * 0.5f * s)).Length(), 0.0f, 1e-5f) << i;
}

TEST(MeshDetailModel, NormalsNearTheSurfaceTurnFurtherTowardIt)
{
    // "Blend:Normals" N = 0.5 x s with a rising curve f(a) = a: a vertex at distance d from its target turns its
    // normal by a = 1 - d / N of the way toward the trunk's face normal there.
    SMeshDetailTrunk tree;
    tree.UseCup();
    tree.Set("Blend:Normals", 0.5f);
    tree.Set("Blend:Vertex:Style", 1.0f);
    tree.Set("Blend:Vertex:Distance", 2.0f); // the distance ratio tells each vertex's d
    // Before the compute: a changed curve alone does not ask for one.
    auto* pCurve = const_cast<OxaBezierSpline*>(FindRecordProfile(tree.m_pDetails, eMeshDetailRecordBlendNormals));
    ASSERT_NE(pCurve, nullptr);
    pCurve->SetPreset(4); // linear growth
    ASSERT_NEAR(pCurve->Evaluate(nullptr, 0.25f), 0.25f, 1e-3f);
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    const float s = pDetail->GetLength();
    const OxaVec3 Y = pDetail->GetOrientedFrame().GetColumn(1).Normalized();
    CSkin& skin = pDetail->MainSkin();
    int nNear = 0, nFar = 0;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertexData& sData = skin.m_pVertexData[i];
        if (CMeshDetailNode::TargetFlag(sData) < 0.5f)
            continue;
        SCOPED_TRACE(i);
        const float d = CMeshDetailNode::DistanceRatio(sData) * 2.0f * s;
        float t = 0.0f;
        OxaVec3 Ng;
        ASSERT_TRUE(CastOntoTrunk(*tree.m_pTrunk, Position(skin, i), -Y, t, Ng));
        EXPECT_NEAR(t, d, 1e-4f);
        const float a = 1.0f - std::clamp(d / (0.5f * s), 0.0f, 1.0f);
        (a > 0.5f ? nNear : nFar) += 1;
        const float* pSaved = CMeshDetailNode::SavedNormal(sData);
        const OxaVec3 n0(pSaved[0], pSaved[1], pSaved[2]);
        const OxaVec3 vecExpected = (n0 + (Ng - n0) * a).Normalized();
        EXPECT_NEAR((skin.m_pVertices[i].in_vNormal.GetXYZ() - vecExpected).Length(), 0.0f, 1e-4f) << "a " << a;
    }
    EXPECT_GT(nNear, 0);
    EXPECT_GT(nFar, 0);
}

TEST(MeshDetailModel, StripsLeaveOutTrianglesWithoutTargetsOrBeyondTheDistance)
{
    SMeshDetailTrunk tree;
    tree.UseCup();
    tree.Set("Blend:Vertex:Style", 2.0f);
    tree.Set("Blend:Vertex:Distance", 0.1f); // near the trunk only
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    CSkin& main = pDetail->MainSkin();
    uint32_t uiKept = 0, uiAllFar = 0;
    for (uint32_t t = 0; t + 2 < main.m_uiNumIndices; t += 3)
    {
        bool bAllOff = true, bAllFar = true;
        for (int c = 0; c < 3; ++c)
        {
            SSkinVertexData& sData = main.m_pVertexData[main.m_pIndices[t + c]];
            bAllOff = bAllOff && CMeshDetailNode::TargetFlag(sData) < 0.5f;
            bAllFar = bAllFar && CMeshDetailNode::DistanceRatio(sData) > 1.0f;
        }
        uiKept += bAllOff || bAllFar ? 0 : 1;
        uiAllFar += !bAllOff && bAllFar ? 1 : 0;
    }
    ASSERT_GT(uiKept, 0u);
    ASSERT_GT(uiAllFar, 0u) << "triangles with targets, all of them too far";
    EXPECT_EQ(pDetail->SecondSkin().m_uiNumIndices, 3 * uiKept);
}

TEST(MeshDetailModel, WrappingKeepsArcLengthsAndTurnsTheFramesWithThePositions)
{
    SMeshDetailTrunk tree(1, false); // the frame's Z is not the model's Z
    tree.UseCup();
    tree.Set("Mesh:Scale:Absolute", 0.6f);
    tree.Set("Placement:Attach:Style", 3.0f);
    tree.Set("Placement:Attach:Offset", 0.1f);
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    ASSERT_TRUE(pDetail->TestState(CNode::c_uiStateValidPosition));
    const SMeshLod& sLevel = tree.Cup()->Lods[0]; // the cup's levels are alike
    const CSkin& skin = pDetail->MainSkin();
    ASSERT_EQ(skin.m_uiNumVertices, sLevel.Vertices.size());
    const OxaVec3 Ps = pDetail->m_vecPos, Pa = pDetail->m_vecPlacementPoint;
    const OxaMatrix3& P = pDetail->m_matPlacementFrame;
    const OxaVec3 X = P.GetColumn(0), Y = P.GetColumn(1), U = P.GetColumn(2).Normalized();
    ASSERT_LT(std::fabs(U.z), 0.999f);
    const float r = (Ps - Pa).Length();
    ASSERT_GT(r, 0.0f);
    float fLargest = 0.0f;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SCOPED_TRACE(i);
        // Where the builder put the vertex, and its sideways distance w from the attachment line.
        const OxaVec3 p = Transformed(*pDetail, sLevel.Vertices[i].Position, true);
        const float h = Dot(U, p - Ps);
        const OxaVec3 q = p - U * h;
        const OxaVec3 w = q - (Pa + (Ps - Pa) * (Dot(q - Pa, Ps - Pa) / (r * r)));
        float fTheta = w.Length() / r; // the arc of length |w| on a cylinder of radius r
        if (Dot(Cross(w, (Pa - Ps) / r), U) < 0.0f)
            fTheta = -fTheta;
        fLargest = std::max(fLargest, std::fabs(fTheta));
        // The wrapped vertex stands out of the axis along Y turned by that angle about U.
        const OxaVec3 d = Position(skin, i) - Pa - U * h;
        EXPECT_NEAR(Dot(d, U), 0.0f, 1e-4f);
        EXPECT_NEAR(std::atan2(-Dot(d, X), Dot(d, Y)), fTheta, 1e-3f);
        // Its normal, binormal and tangent turn by the same angle about the same axis.
        const SSkinVertex& v = skin.m_pVertices[i];
        EXPECT_NEAR((v.in_vNormal.GetXYZ() - TurnedAbout(Transformed(*pDetail, sLevel.Vertices[i].Normal, false), U,
                                                          fTheta))
                        .Length(),
                    0.0f, 1e-4f);
        EXPECT_NEAR((v.in_vBinormal.GetXYZ() -
                     TurnedAbout(Transformed(*pDetail, sLevel.Vertices[i].Binormal, false), U, fTheta))
                        .Length(),
                    0.0f, 1e-4f);
        EXPECT_NEAR(
            (v.in_vTangent - TurnedAbout(Transformed(*pDetail, sLevel.Vertices[i].Tangent, false), U, fTheta)).Length(),
            0.0f, 1e-4f);
        EXPECT_EQ(pDetail->MainSkin().m_pVertexData[i].vecSavedPosition, Position(skin, i));
    }
    EXPECT_GT(fLargest, 0.2f) << "the cup reaches well round the trunk";
}

TEST(MeshDetailModel, TheGrowthMarkFollowsTheBuiltMeshNotTheStandInCube)
{
    for (bool bMesh : {true, false})
    {
        SCOPED_TRACE(bMesh ? "mesh" : "material without a mesh");
        SMeshDetailTrunk tree;
        if (bMesh)
            tree.UseCup();
        else
            tree.UseMaterial(-1);
        tree.m_kit.Model().m_sTimelineData.m_bGrowth = true;
        CMeshDetailNode* pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        SSurfaceGrowthState* pState = pDetail->GetGrowth();
        ASSERT_NE(pState, nullptr);
        for (uint8_t uiBefore : {uint8_t{0}, uint8_t{1}})
        {
            pState->m_uiValid = uiBefore;
            pDetail->ComputeGeometry();
            ASSERT_TRUE(pDetail->TestState(CNode::c_uiStateHasSkin));
            EXPECT_EQ(pState->m_uiValid, bMesh ? (pDetail->IsDisplayable(false) ? 1 : 0) : uiBefore);
        }
    }
}

TEST(MeshDetailModel, VertexEditsLostOnlyWhenTheVertexCountChangesUnderThem)
{
    SMeshDetailTrunk tree;
    tree.UseCup();
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectVertexEditsLostOnlyWhenTheCountChanges(
        *pDetail, [&] { return tree.CountReported(CMeshDetailNode::c_nMessageVertexEditsLost); }));
    EXPECT_EQ(pDetail->MainSkin().m_uiNumVertices, c_uiCupTop + 1) << "the build goes on";
}

TEST(MeshDetailModel, WithoutAttachingTheMeshStandsOnTheNodeRaisedByTheOffset)
{
    SMeshDetailTrunk tree;
    tree.UseCup();
    for (SMeshLod& sLevel : tree.Cup()->Lods)
        for (uint32_t i = 0; i < sLevel.Vertices.size(); ++i)
            sLevel.Vertices[i].SecondTexCoord = OxaVec2(0.25f, 0.001f * static_cast<float>(i));
    tree.Set("Placement:Attach:Style", 0.0f);
    tree.Set("Placement:Attach:Offset", 0.2f);
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    EXPECT_EQ(pDetail->GetUnanchoredFrameSource(), tree.m_pTrunk->GetSurfaceNode());
    const SMeshLod& sLevel = tree.Cup()->Lods[0];
    CSkin& skin = pDetail->MainSkin();
    ASSERT_EQ(skin.m_uiNumVertices, sLevel.Vertices.size());
    EXPECT_EQ(pDetail->SecondSkin().m_uiNumVertices, 0u);
    const float s = pDetail->GetLength();
    const OxaVec3 Y = pDetail->GetOrientedFrame().GetColumn(1);
    const OxaVec3 A = pDetail->m_vecPos;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SCOPED_TRACE(i);
        const SSkinVertex& v = skin.m_pVertices[i];
        SSkinVertexData& sData = skin.m_pVertexData[i];
        const OxaVec3 p = Transformed(*pDetail, sLevel.Vertices[i].Position, true) + Y * (0.2f * s);
        EXPECT_NEAR((v.in_vPosition.GetXYZ() - p).Length(), 0.0f, 1e-5f);
        EXPECT_EQ(v.in_vLodData, OxaVec4(v.in_vPosition.x, v.in_vPosition.y, v.in_vPosition.z, 1.0f));
        EXPECT_EQ(v.in_vAnchor.GetXYZ(), A);
        EXPECT_EQ(sData.vecAux0, sLevel.Vertices[i].TexCoord);
        EXPECT_EQ(sData.vecAux1, sLevel.Vertices[i].SecondTexCoord);
        EXPECT_EQ(OxaVec3(sData.afNodeValues2[0], sData.afNodeValues2[1], sData.afNodeValues2[2]), A);
        EXPECT_EQ(sData.afNodeValues1[0], 1.0f);
        EXPECT_EQ(sData.vecSavedPosition, v.in_vPosition.GetXYZ());
    }
}

TEST(MeshDetailModel, VerticesOnTheTrunkTakeItsColourWhereTheyTouchIt)
{
    SMeshDetailTrunk tree;
    tree.UseCup();
    tree.Set("Blend:Vertex:Style", 1.0f);
    tree.Set("Blend:Vertex:Distance", 2.0f);
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    constexpr uint32_t c_uiBark = 0x80402010u;
    ASSERT_NE(pDetail->MainSkin().m_pVertices[0].in_vColor, c_uiBark);
    CSkin* pTrunkSkin = tree.m_pTrunk->GetLodGeometry(0, 0);
    ASSERT_NE(pTrunkSkin, nullptr);
    for (uint32_t i = 0; i < pTrunkSkin->m_uiNumVertices; ++i)
        pTrunkSkin->m_pVertices[i].in_vColor = c_uiBark;
    pDetail->ComputeGeometry();
    CSkin& skin = pDetail->MainSkin();
    // Those above the trunk found it below them (the target flag), the rim found it above (it sank under it).
    int nTargets = 0;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const bool bTarget = CMeshDetailNode::TargetFlag(skin.m_pVertexData[i]) >= 0.5f;
        nTargets += bTarget ? 1 : 0;
        if (bTarget || i < c_nCupSlices)
        {
            EXPECT_EQ(skin.m_pVertices[i].in_vColor, c_uiBark) << i;
        }
    }
    EXPECT_GT(nTargets, 0);
}

TEST(MeshDetailModel, AMeshWithoutLevelsBuildsNothing)
{
    SMeshDetailTrunk tree;
    tree.UseCup();
    tree.Cup()->Lods.clear();
    CMeshDetailNode* pDetail = tree.ComputeOne();
    ASSERT_NE(pDetail, nullptr);
    EXPECT_EQ(pDetail->MainSkin().m_uiNumVertices, 0u);
    EXPECT_EQ(pDetail->SecondSkin().m_uiNumVertices, 0u);
}

TEST(MeshDetailModel, AnEmptyBoxCornerStandsTheMeshUp)
{
    // A level-0 box with a coordinate still at the empty box's value takes the flat mesh's -90 degrees about X.
    struct SCase
    {
            OxaVec3 vecMin, vecMax;
            bool bCorrected;
    };
    const SCase asCases[] = {{OxaVec3(FLT_MAX, -1.0f, -1.0f), OxaVec3(FLT_MAX, 1.0f, 1.0f), true},
                             {OxaVec3(-1.0f, FLT_MAX, -1.0f), OxaVec3(1.0f, FLT_MAX, 1.0f), true},
                             {OxaVec3(-1.0f, -1.0f, -1.0f), OxaVec3(1.0f, -FLT_MAX, 1.0f), true},
                             {OxaVec3(-1.0f, -1.0f, -1.0f), OxaVec3(1.0f, 1.0f, 1.0f), false}};
    for (const SCase& c : asCases)
    {
        SCOPED_TRACE(FormatVec3(c.vecMin) + " " + FormatVec3(c.vecMax));
        SMeshDetailTrunk tree;
        tree.UseCup();
        tree.Cup()->Lods[0].Extents.m_vecMin = c.vecMin;
        tree.Cup()->Lods[0].Extents.m_vecMax = c.vecMax;
        tree.Set("Placement:Attach:Style", 0.0f);
        CMeshDetailNode* pDetail = tree.ComputeOne();
        ASSERT_NE(pDetail, nullptr);
        const OxaMatrix3& F = pDetail->GetOrientedFrame();
        const OxaMatrix3& P = pDetail->m_matPlacementFrame;
        if (c.bCorrected)
        {
            EXPECT_NEAR((F.GetColumn(1) + P.GetColumn(2)).Length(), 0.0f, 1e-5f) << "Y turned onto -Z";
            EXPECT_NEAR((F.GetColumn(2) - P.GetColumn(1)).Length(), 0.0f, 1e-5f) << "Z turned onto Y";
        }
        else
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR((F.GetColumn(k) - P.GetColumn(k)).Length(), 0.0f, 1e-6f) << k;
    }
}
