// Branch meshes on a computed tree, without mesh assets yet: a mesh on the root carrying three meshes on its
// surface, each a box that rests on its attachment point with the edge its scale gives, the messages of a
// material without a mesh and of a season that passes no material, a mesh under a branch at the branch's base,
// and the same boxes on one and four threads.
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "MeshOnMeshTree.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "tables/MessageTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A mesh generator on the root (the base) with nCount meshes placed on its surface.
struct SMeshOnMesh
{
        // Only the recipe and the child generator are set up here. The tests call
        // ComputeSynchronously themselves, so they can still set properties or a material before
        // the tree is computed.
        explicit SMeshOnMesh(int nCount = 3)
        {
            m_pChildren = ShapeMeshOnMesh(m_kit, nCount);
        }
        // Keeps the order of the generator's node list, which the sink test needs to pair mesh i
        // of one tree with mesh i of another. The pointers are borrowed, so the result must not
        // outlive the tree.
        std::vector<CBranchMeshNode*> Nodes(const CGenerator* pGenerator) const
        {
            std::vector<CBranchMeshNode*> vecNodes;
            for (CNode* p : pGenerator->m_vecNodes)
                if (auto* pMesh = dynamic_cast<CBranchMeshNode*>(p))
                    vecNodes.push_back(pMesh);
            return vecNodes;
        }
        // Looks in the per-thread reports as well as the merged messages, so the answer does not
        // depend on whether the threads' reports have been merged yet.
        bool Reported(const CGenerator* pGenerator, int32_t nId) const
        {
            for (const std::vector<SMessageReport>& vecThread : pGenerator->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecThread)
                    if (s.m_nId == nId)
                        return true;
            // A merged entry whose reporter set is empty does not count as a report.
            for (const SMergedMessage& s : pGenerator->m_sMessageCollector.m_vecMergedMessages)
                if (s.m_nId == nId && !s.m_setReporters.empty())
                    return true;
            return false;
        }
        CAssets::SMaterial* UseMaterial(CGenerator* pGenerator) { return UseMeshlessMaterial(m_kit, pGenerator); }

        // The order of these members matters: the application object comes first, then the scope
        // that refers to it, then the kit. Destruction runs in reverse, so the kit goes while the
        // application object is still in scope.
        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit{MeshOnMeshRecipe()};
        CGenerator* m_pChildren = nullptr;
};

OxaVec3 Position(const CSkin& skin, uint32_t i)
{
    return skin.m_pVertices[i].in_vPosition.GetXYZ();
}

// Copies the first skin of each node as raw 4-byte words. Every vertex field takes part, the
// packed colour included, and the copy stays valid after the tree is gone.
std::vector<float> BoxWords(const std::vector<CBranchMeshNode*>& vecNodes)
{
    std::vector<float> vecWords;
    for (const CBranchMeshNode* p : vecNodes)
    {
        const CSkin& skin = p->m_sLod0.m_acSkins[0];
        const float* pWords = reinterpret_cast<const float*>(skin.m_pVertices);
        vecWords.insert(vecWords.end(), pWords, pWords + skin.m_uiNumVertices * (sizeof(SSkinVertex) / 4));
    }
    return vecWords;
}
} // namespace

TEST(BranchMeshModel, BoxesRestOnTheirAttachmentPointsOnTheParentMesh)
{
    SMeshOnMesh tree;
    // Errors from building the recipe stop the test here, before they can show up as confusing
    // geometry failures.
    ASSERT_TRUE(tree.m_kit.GetErrors().empty());
    tree.m_kit.ComputeSynchronously();
    const std::vector<CBranchMeshNode*> vecBase = tree.Nodes(tree.m_kit.Trunk());
    ASSERT_EQ(vecBase.size(), 1u);
    const CBranchMeshNode& base = *vecBase[0];
    // No material: the box, nothing reported.
    EXPECT_FALSE(tree.Reported(tree.m_kit.Trunk(), 67));
    EXPECT_EQ(base.m_pBranchNode, nullptr);
    const CSkin& baseSkin = base.m_sLod0.m_acSkins[0];
    // A box has six faces: four vertices for each give 24, and two triangles for each give 6 x 2 x
    // 3 = 36 indices.
    ASSERT_EQ(baseSkin.m_uiNumVertices, 24u);
    ASSERT_EQ(baseSkin.m_uiNumIndices, 36u);
    // The root mesh has no parent length to add, so its edge is a scale times the size scalar. The
    // 2 here, like the 0.1 and 0.5 in the children's edge below, has to agree with what the recipe
    // helpers set.
    const float L0 = 2.0f * base.GetEffectiveSizeScalar();
    EXPECT_FLOAT_EQ(base.m_fMeshScale, L0);
    // The base box stands on the base node's position along its mesh frame's Z axis.
    const OxaVec3 Z0 = base.m_matMeshFrame.GetColumn(2);
    // Vertices 0 and 2 are opposite corners of the top face, so their mean is its centre. Vertices
    // 4 and 6 serve the bottom face the same way further down.
    const OxaVec3 vecTopCentre = (Position(baseSkin, 0) + Position(baseSkin, 2)) * 0.5f;
    EXPECT_NEAR((vecTopCentre - (base.m_vecPos + Z0 * L0)).Length(), 0.0f, 1e-4f);
    // This holds only while the base box is aligned with the world axes, since the bounds of a
    // turned cube are wider than its edge. It also needs the base's relative scale for children to
    // be 1, because GetLength multiplies by it.
    EXPECT_NEAR(base.GetLength(), L0, 1e-4f) << "children read the largest extent";
    const OxaBox& baseBox = base.GetBoundingBox();

    const std::vector<CBranchMeshNode*> vecNodes = tree.Nodes(tree.m_pChildren);
    ASSERT_EQ(vecNodes.size(), 3u);
    for (const CBranchMeshNode* p : vecNodes)
    {
        SCOPED_TRACE(p->m_uiSeedId);
        ASSERT_TRUE(p->TestState(CNode::c_uiStateValidPosition));
        const CSkin& skin = p->m_sLod0.m_acSkins[0];
        ASSERT_EQ(skin.m_uiNumVertices, 24u);
        // The edge: parent length x "+ % of parent" + "Mesh:Scale" x size scalar, times the group factor 1.
        const float L = (base.GetLength() * 0.1f + 0.5f * p->GetEffectiveSizeScalar()) * 1.0f;
        EXPECT_NEAR(p->m_fMeshScale, L, 1e-5f);
        // The attachment point lies on a face of the base box, and the child's Z axis is that face's normal.
        const OxaVec3 P = p->m_vecPos;
        // Distances from the point to the low and high face on each axis. None may be negative,
        // and one near 0 names the face. With bounds 0 to 2 on z and P.z = 2, afHigh[2] is 0,
        // giving face 2 with outward sign +1. A point within the tolerance of an edge matches two
        // faces and the later axis is kept.
        const float afLow[3] = {P.x - baseBox.m_vecMin.x, P.y - baseBox.m_vecMin.y, P.z - baseBox.m_vecMin.z};
        const float afHigh[3] = {baseBox.m_vecMax.x - P.x, baseBox.m_vecMax.y - P.y, baseBox.m_vecMax.z - P.z};
        int nFace = -1;
        float fOutward = 0.0f;
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_GE(afLow[a], -1e-4f);
            EXPECT_GE(afHigh[a], -1e-4f);
            if (std::fabs(afLow[a]) < 1e-4f)
                nFace = a, fOutward = -1.0f;
            if (std::fabs(afHigh[a]) < 1e-4f)
                nFace = a, fOutward = 1.0f;
        }
        ASSERT_GE(nFace, 0) << "on the base box's surface";
        // The other two components must stay zero, so this relies on a default vector being zero
        // and on x, y and z lying next to each other in memory for the indexed write.
        OxaVec3 vecNormal;
        (&vecNormal.x)[nFace] = fOutward;
        const OxaVec3 Z = p->m_matMeshFrame.GetColumn(2);
        EXPECT_NEAR(Dot(Z, vecNormal), 1.0f, 1e-4f) << "the box stands out of the face";
        // Its own box: bottom face centred on the attachment point, edge L along the mesh frame's Z.
        const OxaVec3 vecBottom = (Position(skin, 4) + Position(skin, 6)) * 0.5f;
        const OxaVec3 vecTop = (Position(skin, 0) + Position(skin, 2)) * 0.5f;
        EXPECT_NEAR((vecBottom - P).Length(), 0.0f, 1e-4f);
        EXPECT_NEAR((vecTop - (P + Z * L)).Length(), 0.0f, 1e-4f);
        // Vertices 0 and 1 are neighbours on the top face, so their distance is the edge itself,
        // unlike the diagonal pair 0 and 2.
        EXPECT_NEAR((Position(skin, 0) - Position(skin, 1)).Length(), L, 1e-4f);
        // Frames stay orthonormal.
        EXPECT_NEAR(Dot(p->m_matMeshFrame.GetColumn(0), p->m_matMeshFrame.GetColumn(1)), 0.0f, 1e-5f);
        // With the dot product at 0, the length of the cross product equals the product of the two
        // axis lengths.
        EXPECT_NEAR(Cross(p->m_matMeshFrame.GetColumn(0), p->m_matMeshFrame.GetColumn(1)).Length(), 1.0f, 1e-5f);
        const CMeshChecker checker(skin);
        EXPECT_TRUE(checker.IsSound());
        EXPECT_TRUE(checker.FaceNormalsAgree(0.99f));
        EXPECT_TRUE(checker.WindingConsistent());
    }
}

TEST(BranchMeshModel, RaysAndNearestPointsFindTheBox)
{
    SMeshOnMesh tree(1);
    tree.m_kit.ComputeSynchronously();
    const std::vector<CBranchMeshNode*> vecBase = tree.Nodes(tree.m_kit.Trunk());
    ASSERT_EQ(vecBase.size(), 1u);
    CBranchMeshNode& base = *vecBase[0];
    const float L = base.m_fMeshScale;
    // With an edge of 0 the offsets below, which are multiples of L, would all collapse onto one
    // point and prove nothing.
    ASSERT_GT(L, 0.0f);
    const OxaVec3 Z = base.m_matMeshFrame.GetColumn(2);
    const OxaVec3 X = base.m_matMeshFrame.GetColumn(0);
    const OxaVec3 vecTop = base.m_vecPos + Z * L;
    // Straight down onto the top face, through both ray slots.
    SSkinVertex sVertex;
    SSkinVertexData sData;
    ASSERT_TRUE(base.RayCastAttach(vecTop + Z * 5.0f, Z * -1.0f, sVertex, sData, 0, nullptr, 0.0f, 1e30f));
    EXPECT_NEAR((sVertex.in_vPosition.GetXYZ() - vecTop).Length(), 0.0f, 1e-4f);
    OxaMatrix3 matFrame;
    SSkinVertex sSurface;
    // The face reaches 0.5 L to each side of its centre, so a shift of 0.25 L still hits it, while
    // the 3 L used below is well outside.
    ASSERT_TRUE(base.RayCastSurfacePoint(vecTop + X * (0.25f * L) + Z * 5.0f, Z * -1.0f, sSurface, matFrame));
    EXPECT_NEAR((sSurface.in_vPosition.GetXYZ() - (vecTop + X * (0.25f * L))).Length(), 0.0f, 1e-4f);
    // Beside the box the ray misses.
    EXPECT_FALSE(base.RayCastAttach(vecTop + X * (3.0f * L), Z * -1.0f, sVertex, sData, 0, nullptr, 0.0f, 1e30f));
    // The nearest point of a point above the top face lies straight below it.
    OxaVec3 vecClosest;
    float fDistance = 0.0f;
    int nFirst = -1;
    ASSERT_TRUE(base.FindClosestSurfacePoint(vecTop + Z * 1.5f, vecClosest, fDistance, nFirst));
    EXPECT_NEAR((vecClosest - vecTop).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(fDistance, 1.5f, 1e-4f);
    // nFirst is the position of a triangle's first index, so it is a multiple of 3 below the 36
    // indices. An untouched -1 would fail here too, because -1 % 3 is -1.
    EXPECT_EQ(nFirst % 3, 0);
    EXPECT_LT(nFirst, 36);
    // The caster the stitches below read.
    base.EndParentRayCast();
    // The pass is ended just before this, so the caster checked next comes from a fresh start.
    // After the closing call the pointer can still be read, but the caster no longer counts as
    // started.
    base.BeginParentRayCast();
    ASSERT_NE(base.GetParentRayCaster(), nullptr);
    EXPECT_TRUE(base.GetParentRayCaster()->IsReady());
    base.EndParentRayCast();
    EXPECT_FALSE(base.GetParentRayCaster()->IsStarted());
    // Off the anchors the colour is the box's own where it comes nearest.
    const OxaVec3 vecColor = base.GetVertexColorAtAnchor(-1, false, vecTop + Z * 0.1f, 0.0f);
    // Vertex 0 belongs to the top face, the one nearest to the queried point. Red is the lowest
    // byte of the packed colour, hence the mask and the division by 255.
    const uint32_t uiColor = base.m_sLod0.m_acSkins[0].m_pVertices[0].in_vColor;
    EXPECT_NEAR(vecColor.x, static_cast<float>(uiColor & 0xFFu) / 255.0f, 1e-5f);
}

TEST(BranchMeshModel, ASinkMovesTheMeshAlongItsZAxis)
{
    SMeshOnMesh flush(2);
    SMeshOnMesh sunk(2);
    // The two trees differ only in this value, so any difference between their nodes comes from
    // the sink. It has to be set before the trees are computed.
    sunk.m_kit.Set(sunk.m_pChildren, "Generation:Sink", 0.25f);
    flush.m_kit.ComputeSynchronously();
    sunk.m_kit.ComputeSynchronously();
    const std::vector<CBranchMeshNode*> vecFlush = flush.Nodes(flush.m_pChildren);
    const std::vector<CBranchMeshNode*> vecSunk = sunk.Nodes(sunk.m_pChildren);
    ASSERT_EQ(vecFlush.size(), 2u);
    ASSERT_EQ(vecSunk.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const CBranchMeshNode& a = *vecFlush[i];
        const CBranchMeshNode& b = *vecSunk[i];
        const float v = b.GetScaledSink();
        // Without a positive sink the comparison below would pass even if the sink were ignored.
        ASSERT_GT(v, 0.0f);
        EXPECT_EQ(a.GetScaledSink(), 0.0f);
        // The shift is measured along the node frame, not the mesh frame. With v = 0.1 the sunk
        // node must lie at the flush position minus 0.1 Z, its axes unchanged.
        const OxaVec3 Z = a.m_matFrame.GetColumn(2);
        EXPECT_NEAR((b.m_vecPos - (a.m_vecPos - Z * v)).Length(), 0.0f, 1e-5f) << "sunk into the parent along -Z";
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR((b.m_matFrame.GetColumn(c) - a.m_matFrame.GetColumn(c)).Length(), 0.0f, 1e-6f);
    }
}

TEST(BranchMeshModel, SameBoxesOnOneAndFourThreads)
{
    std::vector<float> avecWords[2];
    for (int k = 0; k < 2; ++k)
    {
        // Declared before the tree, so the thread count stays in force for the whole life of the
        // tree, including its computation.
        CScopedThreadCount threads(k == 0 ? 1 : 4);
        SMeshOnMesh tree(6);
        tree.m_kit.ComputeSynchronously();
        avecWords[k] = BoxWords(tree.Nodes(tree.m_pChildren));
        // Fixing both sizes first also guarantees that the memcmp below never reads past the
        // second array.
        ASSERT_EQ(avecWords[k].size(), 6u * 24u * (sizeof(SSkinVertex) / 4));
    }
    // Bytes are compared rather than floats, because a colour word such as 0xFFFFFFFF reads as
    // NaN, which is not even equal to itself. The results must match bit for bit, with no
    // tolerance.
    EXPECT_EQ(std::memcmp(avecWords[0].data(), avecWords[1].data(), avecWords[0].size() * sizeof(float)), 0);
}

TEST(BranchMeshModel, MissingMeshAndSeasonMessages)
{
    {
        // Each block builds its own tree, so the reports of one case cannot leak into the other.
        SMeshOnMesh tree(1);
        ASSERT_NE(tree.UseMaterial(tree.m_pChildren), nullptr);
        tree.m_kit.ComputeSynchronously();
        const std::vector<CBranchMeshNode*> vecNodes = tree.Nodes(tree.m_pChildren);
        ASSERT_EQ(vecNodes.size(), 1u);
        EXPECT_EQ(vecNodes[0]->m_sLod0.m_acSkins[0].m_uiNumVertices, 24u) << "a material without a mesh: the box";
        EXPECT_TRUE(tree.Reported(tree.m_pChildren, 67));
        EXPECT_FALSE(tree.Reported(tree.m_pChildren, 68));
    }
    {
        SMeshOnMesh tree(1);
        CAssets::SMaterial* pMaterial = tree.UseMaterial(tree.m_pChildren);
        ASSERT_NE(pMaterial, nullptr);
        pMaterial->SeasonCurve.SetPreset(2); // passes no season
        tree.m_kit.ComputeSynchronously();
        const std::vector<CBranchMeshNode*> vecNodes = tree.Nodes(tree.m_pChildren);
        // The node stays in the generator's list even though no material passed. It is marked by
        // its material ID, its missing valid position and its empty record.
        ASSERT_EQ(vecNodes.size(), 1u);
        EXPECT_EQ(vecNodes[0]->m_nMaterialId, -9);
        EXPECT_TRUE(tree.Reported(tree.m_pChildren, 68));
        EXPECT_FALSE(tree.Reported(tree.m_pChildren, 67));
        EXPECT_FALSE(vecNodes[0]->TestState(CNode::c_uiStateValidPosition));
        EXPECT_TRUE(vecNodes[0]->m_sLod0.m_bEmpty);
        EXPECT_EQ(vecNodes[0]->m_sLod0.m_acSkins[0].m_uiNumVertices, 0u);
        // Nothing to ask of it: no hits, no nearest point, black and the neutral wind record.
        CBranchMeshNode& node = *vecNodes[0];
        SSkinVertex sVertex;
        SSkinVertexData sData;
        EXPECT_FALSE(node.RayCastAttach(OxaVec3(0, 0, 10), OxaVec3(0, 0, -1), sVertex, sData, 0, nullptr, 0.0f, 1e30f));
        OxaVec3 vecClosest;
        float fDistance = 0.0f;
        int nFirst = -1;
        EXPECT_FALSE(node.FindClosestSurfacePoint(OxaVec3(0, 0, 10), vecClosest, fDistance, nFirst));
        EXPECT_EQ(node.GetVertexColorAtAnchor(-1, false, OxaVec3(0, 0, 1), 0.0f), OxaVec3(0, 0, 0));
        float afWind[12];
        int nLevels = 0;
        // The array starts at 5, so the zeros expected below show that GetWindData wrote all
        // twelve values rather than leaving them alone.
        std::fill(afWind, afWind + 12, 5.0f);
        node.GetWindData(afWind, -1, 0, nLevels, false, 0.0f);
        for (float f : afWind)
            EXPECT_EQ(f, 0.0f);
        const SMessageDefinition* pMessage = GetMessageDefinition(68);
        ASSERT_NE(pMessage, nullptr);
        EXPECT_EQ(pMessage->m_strTitle, "No material passed the season test");
    }
}

TEST(BranchMeshModel, UnderABranchTheMeshSitsAtTheBranchBase)
{
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit kit{SSampleTreeRecipe::Trunk()};
    CGenerator* pMeshes = kit.AddChildGenerator("BranchMesh", kit.Trunk(), 2, 2);
    ASSERT_NE(pMeshes, nullptr);
    // These three settings would turn, sink or shift a mesh placed on another mesh. They are
    // non-zero here so that the equalities below show they have no effect under a branch.
    kit.Set(pMeshes, "Orientation:Rotate:X", 0.25f);
    kit.Set(pMeshes, "Generation:Sink", 0.4f);
    kit.Set(pMeshes, "Generation:First", 0.3f);
    CBranchNode* pTrunk = kit.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_EQ(pMeshes->m_vecNodes.size(), 2u);
    for (CNode* pNode : pMeshes->m_vecNodes)
    {
        auto* p = dynamic_cast<CBranchMeshNode*>(pNode);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_pBranchNode, pTrunk);
        EXPECT_GT(p->GetScaledSink(), 0.0f);
        // The comparison is exact because the branch's position is taken over unchanged. Both
        // meshes therefore sit at the same point.
        EXPECT_EQ(p->m_vecPos, pTrunk->m_vecPos) << "no sink under a branch";
        for (int c = 0; c < 3; ++c)
        {
            // A quarter turn about X would send the mesh frame's Y axis to Z and its Z axis to -Y,
            // so an applied turn would show clearly in columns 1 and 2.
            EXPECT_EQ(p->m_matFrame.GetColumn(c), pTrunk->m_matFrame.GetColumn(c));
            EXPECT_EQ(p->m_matMeshFrame.GetColumn(c), pTrunk->m_matFrame.GetColumn(c)) << "no turn under a branch";
        }
    }
}
