// Branch meshes with a real mesh on a computed tree: a tapered tube mapped rigidly into the mesh frame of a mesh
// on the root, and tubes bent along the branches they stand on (each vertex at its spine sample plus its radial
// offset in the sample's frame), sound by the mesh checker and the same on one and four threads.
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "BranchMeshTube.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "MeshOnMeshTree.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/RandomTable.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace
{
std::vector<CBranchMeshNode*> MeshNodes(const CGenerator* pGenerator)
{
    std::vector<CBranchMeshNode*> vecNodes;
    for (CNode* p : pGenerator->m_vecNodes)
        if (auto* pMesh = dynamic_cast<CBranchMeshNode*>(p); pMesh != nullptr && pMesh->TestState(CNode::c_uiStateValidPosition))
            vecNodes.push_back(pMesh);
    return vecNodes;
}

// The render vertices of every node's mesh skin, word for word.
std::vector<uint32_t> VertexWords(const std::vector<CBranchMeshNode*>& vecNodes)
{
    std::vector<uint32_t> vecWords;
    for (const CBranchMeshNode* p : vecNodes)
    {
        const CSkin& skin = p->m_sLod0.m_acSkins[0];
        const size_t n = skin.m_uiNumVertices * (sizeof(SSkinVertex) / 4);
        const size_t nAt = vecWords.size();
        vecWords.resize(nAt + n);
        std::memcpy(vecWords.data() + nAt, skin.m_pVertices, n * 4);
    }
    return vecWords;
}

OxaVec3 SpinePoint(const SSkinVertexData& d)
{
    return OxaVec3(d.afNodeValues2[0], d.afNodeValues2[1], d.afNodeValues2[2]);
}

const SMeshLod& TubeLevel(CTreeModel& model, const CBranchMeshNode& node)
{
    return model.GetAssets().GetMeshInfo(node.m_nMeshId)->Lods[0];
}

// A small tree whose branches each carry a tube bent along them.
struct STubesOnBranches
{
        STubesOnBranches() { m_pMeshes = AddBranchMeshes(m_kit, m_kit.Branches()); }
        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit{SSampleTreeRecipe::Small()};
        CGenerator* m_pMeshes = nullptr;
};

// Where the spine sample at arc length s lies, as the mapping defines it: straight back from the first point
// before the base, interpolated between two points except on the last segment, straight on from the point
// before the last on the last segment and from the last point past the end.
OxaVec3 ExpectedSpinePosition(const std::vector<SFrameVertex>& vecSpine, float s)
{
    const size_t M = vecSpine.size();
    const auto straight = [&](size_t k) {
        return vecSpine[k].m_vecPosition + vecSpine[k].m_vecAxisC * (s - vecSpine[k].m_fDistance);
    };
    if (s < 0.0f)
        return straight(0);
    for (size_t j = 1; j < M; ++j)
    {
        if (!(s < vecSpine[j].m_fDistance))
            continue;
        if (j == M - 1)
            return straight(M - 2);
        const float f = (s - vecSpine[j - 1].m_fDistance) / (vecSpine[j].m_fDistance - vecSpine[j - 1].m_fDistance);
        return vecSpine[j - 1].m_vecPosition + (vecSpine[j].m_vecPosition - vecSpine[j - 1].m_vecPosition) * f;
    }
    return straight(M - 1);
}
} // namespace

TEST(BranchMeshGeometry, ATubeOnTheRootIsMappedRigidlyIntoItsMeshFrame)
{
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit kit{MeshOnMeshRecipe()};
    const int32_t nTube = AddTubeMesh(kit.Model());
    ASSERT_GE(UseTubeMaterial(kit, kit.Trunk(), nTube), 0);
    kit.Set(kit.Trunk(), "Mesh:Scale", 2.0f);
    struct SCase
    {
            const char* szName;
            float fTurnZ;
            bool bActualSize;
    };
    const SCase asCases[] = {{"as placed", 0.0f, false}, {"a quarter turn about Z", 0.25f, false},
                             {"actual size 3", 0.0f, true}};
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        kit.Set(kit.Trunk(), "Orientation:Rotate:Z", sCase.fTurnZ);
        kit.Set(kit.Trunk(), "Mesh:Use actual size", sCase.bActualSize ? 1.0f : 0.0f);
        kit.Model().GetAssets().GetMeshInfo(nTube)->Lods[0].OrigScale = 3.0f;
        kit.ComputeSynchronously();
        const std::vector<CBranchMeshNode*> vecNodes = MeshNodes(kit.Trunk());
        ASSERT_EQ(vecNodes.size(), 1u);
        const CBranchMeshNode& node = *vecNodes[0];
        ASSERT_EQ(node.m_pBranchNode, nullptr);
        const SMeshLod& sLevel = TubeLevel(kit.Model(), node);
        const CSkin& skin = node.m_sLod0.m_acSkins[0];
        ASSERT_EQ(skin.m_uiNumVertices, sLevel.Vertices.size());
        ASSERT_EQ(skin.m_uiNumIndices, sLevel.Indices.size());
        EXPECT_FALSE(node.m_sLod0.m_bEmpty);
        // L: "Mesh:Scale" x size scalar (x the actual size), no parent.
        const float L = 2.0f * node.GetEffectiveSizeScalar() * (sCase.bActualSize ? 3.0f : 1.0f);
        EXPECT_FLOAT_EQ(node.m_fMeshScale, L);
        // The mesh frame is the node frame turned about its own Z.
        const OxaVec3 X = node.m_matMeshFrame.GetColumn(0), Y = node.m_matMeshFrame.GetColumn(1),
                      Z = node.m_matMeshFrame.GetColumn(2);
        if (sCase.fTurnZ != 0.0f)
        {
            EXPECT_NEAR((X - node.m_matFrame.GetColumn(1)).Length(), 0.0f, 1e-5f);
            EXPECT_NEAR((Y + node.m_matFrame.GetColumn(0)).Length(), 0.0f, 1e-5f);
        }
        float fLow = 1e30f, fHigh = -1e30f;
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            const SMeshVertex& m = sLevel.Vertices[i];
            const OxaVec3 P = node.m_vecPos + (X * m.Position.x + Y * m.Position.y + Z * m.Position.z) * L;
            ASSERT_NEAR((skin.m_pVertices[i].in_vPosition.GetXYZ() - P).Length(), 0.0f, 1e-5f) << i;
            const OxaVec3 n = X * m.Normal.x + Y * m.Normal.y + Z * m.Normal.z;
            ASSERT_NEAR((skin.m_pVertices[i].in_vNormal.GetXYZ() - n).Length(), 0.0f, 1e-5f) << i;
            fLow = std::min(fLow, m.Position.z * L);
            fHigh = std::max(fHigh, m.Position.z * L);
        }
        EXPECT_FLOAT_EQ(node.m_afHeightRange[0], fLow);
        EXPECT_FLOAT_EQ(node.m_afHeightRange[1], fHigh);
        EXPECT_NEAR(fHigh, c_fTubeBaseRadius * L, 1e-5f);
        // The copy skin mirrors the mapping; the table covers every triangle, the base plane is X x Y.
        EXPECT_EQ(node.m_cCopySkin.m_uiNumVertices, skin.m_uiNumVertices);
        EXPECT_EQ(node.m_vecTriangles.size(), sLevel.Indices.size() / 3);
        EXPECT_NEAR((node.m_vecBaseNormal - Cross(X, Y).Normalized()).Length(), 0.0f, 1e-5f);
        EXPECT_NEAR(node.m_fBaseDistance, -Dot(node.m_vecBaseNormal, node.m_vecPos), 1e-5f);
        // The quad skin: two triangles over four corners at the local origin.
        EXPECT_EQ(node.m_cQuadSkin.m_uiNumVertices, 4u);
        EXPECT_EQ(node.m_cQuadSkin.m_uiNumIndices, 6u);
        CMeshChecker checker(skin);
        EXPECT_TRUE(checker.IsSound());
    }
}

TEST(BranchMeshGeometry, TubesFollowTheSpinesOfTheirBranches)
{
    STubesOnBranches tree;
    ASSERT_NE(tree.m_pMeshes, nullptr);
    tree.m_kit.ComputeSynchronously();
    const std::vector<CBranchMeshNode*> vecNodes = MeshNodes(tree.m_pMeshes);
    ASSERT_GE(vecNodes.size(), 2u);
    for (const CBranchMeshNode* p : vecNodes)
    {
        SCOPED_TRACE(p->m_uiSeedId);
        const auto* pBranch = dynamic_cast<const CBranchNode*>(p->m_pBranchNode);
        ASSERT_NE(pBranch, nullptr);
        ASSERT_EQ(pBranch, p->GetParentNode()) << "the branch the mesh stands on";
        // Arc lengths measured along the spine's points from its base.
        std::vector<SFrameVertex> vecSpine = pBranch->m_vecSpine;
        ASSERT_GE(vecSpine.size(), 3u);
        for (size_t j = 1; j < vecSpine.size(); ++j)
            vecSpine[j].m_fDistance =
                vecSpine[j - 1].m_fDistance + (vecSpine[j].m_vecPosition - vecSpine[j - 1].m_vecPosition).Length();
        const SMeshLod& sLevel = TubeLevel(tree.m_kit.Model(), *p);
        const CSkin& skin = p->m_sLod0.m_acSkins[0];
        ASSERT_EQ(skin.m_uiNumVertices, sLevel.Vertices.size());
        // The only mesh of its group: the group size curve at 1. Locked to the parent: L is its length.
        EXPECT_FLOAT_EQ(p->m_fGroupFactor, 1.0f);
        const float L = pBranch->GetLength();
        EXPECT_FLOAT_EQ(p->m_fMeshScale, L);
        EXPECT_EQ(p->m_fDeformationStart, 0.0f);
        const float E = sLevel.Extents.m_vecMax.y - sLevel.Extents.m_vecMin.y;
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            SCOPED_TRACE(i);
            const OxaVec3& q = sLevel.Vertices[i].Position;
            const float s = q.y / E * L;
            const OxaVec3 S = SpinePoint(skin.m_pVertexData[i]);
            ASSERT_NEAR((S - ExpectedSpinePosition(vecSpine, s)).Length(), 0.0f, 2e-4f * L);
            // The radial offset: |x, z| x L, across the spine.
            const OxaVec3 P = skin.m_pVertices[i].in_vPosition.GetXYZ();
            ASSERT_NEAR((P - S).Length(), std::sqrt(q.x * q.x + q.z * q.z) * L, 1e-4f * L);
            if (q.y == 0.0f)
            {
                ASSERT_EQ((S - vecSpine[0].m_vecPosition).Length(), 0.0f)
                    << "s = 0 sits on the first point";
            }
            EXPECT_EQ(skin.m_pVertexData[i].afNodeValues1[0] >= 0.0f && skin.m_pVertexData[i].afNodeValues1[0] <= 1.0f,
                      true);
        }
        // Locked to the parent with the group factor 1: the tip ring reaches the branch's end.
        const OxaVec3 vecTip = SpinePoint(skin.m_pVertexData[skin.m_uiNumVertices - 1]);
        EXPECT_NEAR((vecTip - vecSpine.back().m_vecPosition).Length(), 0.0f, 1e-3f * L);
        EXPECT_TRUE(skin.m_uiFlags & SKIN_FLAG_KEEP_VERTEX_ANCHORS);
        CMeshChecker checker(skin);
        EXPECT_TRUE(checker.IsSound());
        // The quad stand-in: four vertices that no pick finds.
        ASSERT_EQ(p->m_cQuadSkin.m_uiNumVertices, 4u);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(p->m_cQuadSkin.m_pVertices[i].in_vPickIndex, 0xFFFFFFFFu) << i;
    }

    // "Deformation:Radial scale" 0 collapses every vertex onto the spine.
    tree.m_kit.Set(tree.m_pMeshes, "Deformation:Radial scale", 0.0f);
    tree.m_kit.ComputeSynchronously();
    for (const CBranchMeshNode* p : MeshNodes(tree.m_pMeshes))
    {
        const CSkin& skin = p->m_sLod0.m_acSkins[0];
        ASSERT_GT(skin.m_uiNumVertices, 0u);
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            ASSERT_EQ((skin.m_pVertices[i].in_vPosition.GetXYZ() - SpinePoint(skin.m_pVertexData[i])).Length(), 0.0f);
    }
}

TEST(BranchMeshGeometry, TubesAreTheSameOnOneAndFourThreads)
{
    std::vector<uint32_t> avecWords[2];
    for (int k = 0; k < 2; ++k)
    {
        STubesOnBranches tree;
        ASSERT_NE(tree.m_pMeshes, nullptr);
        CScopedThreadCount threads(k == 0 ? 1 : 4);
        tree.m_kit.ComputeSynchronously();
        avecWords[k] = VertexWords(MeshNodes(tree.m_pMeshes));
    }
    ASSERT_FALSE(avecWords[0].empty());
    EXPECT_TRUE(avecWords[0] == avecWords[1]);
}

namespace
{
// A tube on the root carrying three tubes on its surface, each turned a quarter about X so that its length axis
// stands out of the face, welded into the root's tube.
struct SWeldedTubes
{
        SWeldedTubes()
        {
            m_pChildren = ShapeMeshOnMesh(m_kit, 3);
            const int32_t nTube = AddTubeMesh(m_kit.Model());
            m_bReady = UseTubeMaterial(m_kit, m_kit.Trunk(), nTube) >= 0 &&
                       UseTubeMaterial(m_kit, m_pChildren, nTube) >= 0;
            m_kit.Set(m_pChildren, "Orientation:Rotate:X", 0.25f);
            m_kit.Set(m_pChildren, "Weld:Enabled", 1.0f);
        }
        bool Reported(int32_t nId) const
        {
            for (const std::vector<SMessageReport>& vecThread : m_pChildren->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecThread)
                    if (s.m_nId == nId)
                        return true;
            for (const SMergedMessage& s : m_pChildren->m_sMessageCollector.m_vecMergedMessages)
                if (s.m_nId == nId && !s.m_setReporters.empty())
                    return true;
            return false;
        }
        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit{MeshOnMeshRecipe()};
        CGenerator* m_pChildren = nullptr;
        bool m_bReady = false;
};

// The mesh skin's triangles (those the weld took out, left as 0, 0, 0, skipped) and the band's as one mesh, corners
// that lie within fTolerance of each other made one vertex.
CMeshChecker WeldedSurface(const CSkin& skin, const CSkin& band, float fTolerance)
{
    std::vector<OxaVec3> vecPositions;
    std::vector<uint32_t> vecIndices;
    const auto vertex = [&](const OxaVec3& p) {
        for (uint32_t i = 0; i < vecPositions.size(); ++i)
            if ((vecPositions[i] - p).Length() <= fTolerance)
                return i;
        vecPositions.push_back(p);
        return static_cast<uint32_t>(vecPositions.size() - 1);
    };
    for (const CSkin* pSkin : {&skin, &band})
        for (uint32_t t = 0; t + 2 < pSkin->m_uiNumIndices; t += 3)
        {
            const uint32_t* c = pSkin->m_pIndices + t;
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
                continue;
            for (int k = 0; k < 3; ++k)
                vecIndices.push_back(vertex(pSkin->m_pVertices[c[k]].in_vPosition.GetXYZ()));
        }
    return CMeshChecker(std::move(vecPositions), {}, {}, std::move(vecIndices));
}

// The band of a welded node, judged by its vertices' LOD positions (where they were before the projection onto
// the parent): no triangle reaches below ring 2 (the band keeps the corners that the cut left unused), and each
// vertex's weight is "Weld:Start" S x 0.1 at or above ring 1, below it
// S x 0.1 x its depth under ring 1 as a share of the ring distance. Returns how many lie strictly between the
// rings (a share neither near 0 nor near 1). The band's triangles reach both rings.
size_t ExpectBandBetweenTheRings(const CBranchMeshNode& node, float S)
{
    const CSkin& band = node.m_sLod0.m_acSkins[1];
    const float L = node.m_fMeshScale;
    const OxaVec4& plane1 = node.m_avecWeldPlanes[0];
    const OxaVec4& plane2 = node.m_avecWeldPlanes[1];
    const float h = (node.m_avecRingCentres[0] - node.m_avecRingCentres[1]).Length();
    const float fTolerance = 1e-5f * L;
    std::vector<bool> vecUsed(band.m_uiNumVertices, false);
    for (uint32_t t = 0; t < band.m_uiNumIndices; ++t)
        if (band.m_pIndices[t] < band.m_uiNumVertices)
            vecUsed[band.m_pIndices[t]] = true;
    size_t nBetween = 0;
    bool abReached[2] = {false, false};
    for (uint32_t i = 0; i < band.m_uiNumVertices; ++i)
    {
        SCOPED_TRACE(i);
        const OxaVec3 q = band.m_pVertices[i].in_vLodData.GetXYZ();
        if (vecUsed[i])
        {
            EXPECT_LE(Dot(plane2.GetXYZ(), q) + plane2.w, fTolerance) << "a band triangle reaches below ring 2";
            abReached[0] = abReached[0] || std::fabs(Dot(plane1.GetXYZ(), q) + plane1.w) <= fTolerance;
            abReached[1] = abReached[1] || std::fabs(Dot(plane2.GetXYZ(), q) + plane2.w) <= fTolerance;
        }
        const float e = Dot(plane1.GetXYZ(), q) + plane1.w;
        const float fWeight = band.m_pVertexData[i].afNodeValues1[0];
        if (std::fabs(e) <= fTolerance)
        {
            // On ring 1 itself the cut may fall a rounding error either side.
            EXPECT_TRUE(std::fabs(fWeight - S * 0.1f) < 1e-4f || std::fabs(fWeight) < 1e-3f) << fWeight;
            continue;
        }
        const float I = e > 0.0f ? std::min(e / h, 1.0f) : 1.0f;
        EXPECT_NEAR(fWeight, I * S * 0.1f, 1e-4f) << "depth " << e / h;
        nBetween += I > 0.05f && I < 0.95f ? 1 : 0;
    }
    EXPECT_TRUE(abReached[0]) << "ring 1";
    EXPECT_TRUE(abReached[1]) << "ring 2";
    return nBetween;
}
} // namespace

TEST(BranchMeshGeometry, WeldedTubesMeetTheParentSurfaceWithABand)
{
    SWeldedTubes tree;
    ASSERT_TRUE(tree.m_bReady);
    tree.m_kit.ComputeSynchronously();
    const std::vector<CBranchMeshNode*> vecBase = MeshNodes(tree.m_kit.Trunk());
    ASSERT_EQ(vecBase.size(), 1u);
    CBranchMeshNode& base = *vecBase[0];
    const std::vector<CBranchMeshNode*> vecNodes = MeshNodes(tree.m_pChildren);
    ASSERT_EQ(vecNodes.size(), 3u);
    for (CBranchMeshNode* p : vecNodes)
    {
        SCOPED_TRACE(p->m_uiSeedId);
        EXPECT_TRUE(p->m_uiMeshFlags & CBranchMeshNode::c_uiFlagWeldRan);
        ASSERT_FALSE(p->m_uiMeshFlags & CBranchMeshNode::c_uiFlagWeldFailed);
        const float L = p->m_fMeshScale;
        // With S = D = 0.5 ring 2 is pulled back to 90 % of the way from ring 1 to the node position.
        const OxaVec3 R1 = p->m_avecRingCentres[0];
        EXPECT_NEAR((R1 - (p->m_vecPos + p->m_matMeshFrame.GetColumn(1) * (0.05f * L))).Length(), 0.0f, 1e-5f);
        EXPECT_NEAR((p->m_avecRingCentres[1] - (R1 + (p->m_vecPos - R1) * 0.9f)).Length(), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(p->m_fRingRadius, L * 0.1f);
        // The first ring of the tube (eight sides: 16 triangles) became the band.
        EXPECT_EQ(p->m_nRemovedTriangles, 16);
        const CSkin& skin = p->m_sLod0.m_acSkins[0];
        const CSkin& band = p->m_sLod0.m_acSkins[1];
        ASSERT_GT(band.m_uiNumVertices, 0u);
        ASSERT_GT(band.m_uiNumIndices, 0u);
        CMeshChecker bandChecker(band);
        EXPECT_TRUE(bandChecker.IndicesInRange());
        EXPECT_TRUE(bandChecker.AllFinite());
        EXPECT_TRUE(bandChecker.WindingConsistent());
        // Band vertices below ring 1 lie on the base's surface; the others meet the mesh skin's vertices.
        const OxaVec4& plane = p->m_avecWeldPlanes[0];
        size_t nBelow = 0;
        for (uint32_t i = 0; i < band.m_uiNumVertices; ++i)
        {
            const OxaVec3 q = band.m_pVertices[i].in_vPosition.GetXYZ();
            if (Dot(plane.GetXYZ(), q) + plane.w > 1e-5f * L)
            {
                ++nBelow;
                OxaVec3 vecClosest;
                float fDistance = 0.0f;
                int nFirst = 0;
                ASSERT_TRUE(base.FindClosestSurfacePoint(q, vecClosest, fDistance, nFirst));
                EXPECT_LT(fDistance, 1e-3f * L) << i;
                continue;
            }
            if (Dot(plane.GetXYZ(), q) + plane.w < -1e-5f * L)
            {
                float fNearest = FLT_MAX;
                for (uint32_t j = 0; j < skin.m_uiNumVertices; ++j)
                    fNearest = std::min(fNearest, (skin.m_pVertices[j].in_vPosition.GetXYZ() - q).Length());
                EXPECT_LT(fNearest, 1e-6f) << "band vertex " << i << " above ring 1 is a mesh vertex";
            }
        }
        EXPECT_GE(nBelow, 8u);
        // Skin and band make one surface: consistently wound, open only at the tube's tip and along the band's
        // rim on the parent, never at the seam where the band meets the mesh.
        const CMeshChecker welded = WeldedSurface(skin, band, 1e-6f * L);
        EXPECT_TRUE(welded.IndicesInRange());
        EXPECT_TRUE(welded.AllFinite());
        EXPECT_TRUE(welded.WindingConsistent());
        const float fTipY = TubeLevel(tree.m_kit.Model(), *p).Extents.m_vecMax.y * L;
        const auto below = [&](const OxaVec3& q) { return Dot(plane.GetXYZ(), q) + plane.w > 1e-5f * L; };
        const auto atTip = [&](const OxaVec3& q) {
            return std::fabs(Dot(q - p->m_vecPos, p->m_matMeshFrame.GetColumn(1)) - fTipY) < 1e-5f * L;
        };
        std::map<std::pair<uint32_t, uint32_t>, int> mapEdges;
        const std::vector<uint32_t>& vecIndices = welded.GetIndices();
        for (size_t t = 0; t < vecIndices.size(); t += 3)
            for (size_t k = 0; k < 3; ++k)
                ++mapEdges[std::minmax(vecIndices[t + k], vecIndices[t + (k + 1) % 3])];
        size_t nOpen = 0, nOpenAtSeam = 0;
        for (const auto& [edge, nUses] : mapEdges)
        {
            if (nUses != 1)
                continue;
            ++nOpen;
            const OxaVec3 a = welded.GetPositions()[edge.first], b = welded.GetPositions()[edge.second];
            if (!(below(a) && below(b)) && !(atTip(a) && atTip(b)))
                ++nOpenAtSeam;
        }
        EXPECT_GE(nOpen, 16u) << "the tip ring and the rim on the parent";
        EXPECT_EQ(nOpenAtSeam, 0u);
        for (uint32_t i = 0; i < band.m_uiNumVertices; ++i)
            ASSERT_TRUE(std::isfinite(band.m_pVertexData[i].afNodeValues1[0]));
        ExpectBandBetweenTheRings(*p, 0.5f);
    }
    EXPECT_FALSE(tree.Reported(4));
    EXPECT_FALSE(tree.Reported(5));

    // Segments 3 makes two more cuts between the rings: more band triangles.
    const size_t nOneSegment = vecNodes[0]->m_sLod0.m_acSkins[1].m_uiNumIndices;
    tree.m_kit.Set(tree.m_pChildren, "Weld:Geometry:Segments", 3.0f);
    tree.m_kit.ComputeSynchronously();
    const std::vector<CBranchMeshNode*> vecCut = MeshNodes(tree.m_pChildren);
    ASSERT_EQ(vecCut.size(), 3u);
    EXPECT_GT(vecCut[0]->m_sLod0.m_acSkins[1].m_uiNumIndices, nOneSegment);
    // The cuts between the rings make vertices whose weights lie between 0 and S x 0.1.
    for (const CBranchMeshNode* p : vecCut)
    {
        SCOPED_TRACE(p->m_uiSeedId);
        EXPECT_GT(ExpectBandBetweenTheRings(*p, 0.5f), 0u);
    }
}

TEST(BranchMeshGeometry, AWeldWithoutBandKeepsOrRemovesTheMesh)
{
    for (bool bKeep : {true, false})
    {
        SCOPED_TRACE(bKeep);
        SWeldedTubes tree;
        ASSERT_TRUE(tree.m_bReady);
        // No triangle fits in a clearance this small.
        tree.m_kit.Set(tree.m_pChildren, "Weld:Clearance", 1e-6f);
        tree.m_kit.Set(tree.m_pChildren, "Weld:Keep", bKeep ? 1.0f : 0.0f);
        tree.m_kit.ComputeSynchronously();
        EXPECT_EQ(tree.Reported(4), bKeep);
        EXPECT_EQ(tree.Reported(6), !bKeep);
        for (CNode* pNode : tree.m_pChildren->m_vecNodes)
        {
            const auto* p = dynamic_cast<const CBranchMeshNode*>(pNode);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->m_uiMeshFlags & CBranchMeshNode::c_uiFlagWeldFailed);
            EXPECT_EQ(p->m_sLod0.m_acSkins[1].m_uiNumVertices, 0u);
            EXPECT_EQ(p->m_sLod0.m_acSkins[0].m_uiNumVertices > 0, bKeep);
            EXPECT_EQ(p->TestState(CNode::c_uiStateValidPosition), bKeep);
        }
    }
}

TEST(BranchMeshGeometry, WeldBandsAreTheSameOnOneAndFourThreads)
{
    std::vector<uint32_t> avecWords[2];
    for (int k = 0; k < 2; ++k)
    {
        SWeldedTubes tree;
        ASSERT_TRUE(tree.m_bReady);
        CScopedThreadCount threads(k == 0 ? 1 : 4);
        tree.m_kit.ComputeSynchronously();
        for (const CBranchMeshNode* p : MeshNodes(tree.m_pChildren))
            for (int nSkin = 0; nSkin < 2; ++nSkin)
            {
                const CSkin& skin = p->m_sLod0.m_acSkins[nSkin];
                const size_t n = skin.m_uiNumVertices * (sizeof(SSkinVertex) / 4);
                const size_t nAt = avecWords[k].size();
                avecWords[k].resize(nAt + n);
                std::memcpy(avecWords[k].data() + nAt, skin.m_pVertices, n * 4);
                avecWords[k].insert(avecWords[k].end(), skin.m_pIndices, skin.m_pIndices + skin.m_uiNumIndices);
            }
    }
    ASSERT_FALSE(avecWords[0].empty());
    EXPECT_TRUE(avecWords[0] == avecWords[1]);
}

namespace branch_mesh_geometry_test
{
bool Reported(const CGenerator* pGenerator, int32_t nId)
{
    for (const std::vector<SMessageReport>& vecThread : pGenerator->m_sMessageCollector.m_vecThreadReports)
        for (const SMessageReport& s : vecThread)
            if (s.m_nId == nId)
                return true;
    for (const SMergedMessage& s : pGenerator->m_sMessageCollector.m_vecMergedMessages)
        if (s.m_nId == nId && !s.m_setReporters.empty())
            return true;
    return false;
}

// The mesh column of the generator's first "Mesh:Material" entry.
OxaProperty* MeshSelector(CGenerator* pGenerator)
{
    auto* pList = dynamic_cast<OxaMultiProperty*>(pGenerator->FindProperty("Mesh:Material"));
    return pList != nullptr && pList->GetEntryCount() > 0 ? pList->GetChildProperty(0, 1) : nullptr;
}
} // namespace branch_mesh_geometry_test

TEST(BranchMeshGeometry, TheMeshSelectorDrawsAVariationByTheChainAndTheSeed)
{
    using namespace branch_mesh_geometry_test;
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit kit{MeshOnMeshRecipe()};
    CGenerator* pChildren = ShapeMeshOnMesh(kit, 12);
    const int32_t nOwn = AddTubeMesh(kit.Model(), 8);
    const int32_t nFirst = AddTubeMesh(kit.Model(), 6);
    const int32_t nSecond = AddTubeMesh(kit.Model(), 5);
    const int32_t nMaterial = UseTubeMaterial(kit, pChildren, nOwn);
    ASSERT_GE(nMaterial, 0);
    CAssets::SMaterial* pMaterial = kit.Model().GetAssets().FindMaterial(nMaterial);
    ASSERT_NE(pMaterial, nullptr);
    struct SCase
    {
            const char* szName;
            int32_t nSelector;
            std::vector<int32_t> vecVariations;
    };
    const SCase asCases[] = {
        {"-10: the own mesh exactly when g mod (n + 1) = 0", -10, {nFirst, nSecond}},
        {"-8: variation g mod n", -8, {nFirst, nSecond}},
        {"-9: the own mesh", -9, {nFirst, nSecond}},
        {"-8 without variations: mesh 0, the box", -8, {}},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        pMaterial->SupplementalCutoutMeshIDs = sCase.vecVariations;
        kit.Model().RefreshMaterialReferences(true, true);
        OxaProperty* pSelector = MeshSelector(pChildren);
        ASSERT_NE(pSelector, nullptr);
        pSelector->SetClampedInt(sCase.nSelector);
        ASSERT_EQ(pSelector->GetStoredClampedInt(), sCase.nSelector);
        kit.ComputeSynchronously();
        const std::vector<CBranchMeshNode*> vecNodes = MeshNodes(pChildren);
        ASSERT_EQ(vecNodes.size(), 12u);
        std::set<int32_t> setChosen;
        // The draw of each node, which only its instance numbers along the chain and its seed decide:
        // g = int(r x 1000) for r = RandomTable[u mod 9999 + 1], u = chain hash + seed.
        const uint32_t n = static_cast<uint32_t>(sCase.vecVariations.size());
        for (const CBranchMeshNode* p : vecNodes)
        {
            SCOPED_TRACE(p->m_uiSeedId);
            // The chain hash weighs the instance numbers 100000, 33333, ... (NodeLineageId, tested on its own).
            const uint32_t u = NodeLineageId(p) + p->m_uiSeed;
            const uint32_t g = static_cast<uint32_t>(static_cast<int>(RandomTable[u % 9999 + 1] * 1000.0f));
            int32_t nExpected = nOwn;
            if (sCase.nSelector == -8)
                nExpected = n > 0 ? sCase.vecVariations[g % n] : 0;
            else if (sCase.nSelector == -10 && g % (n + 1) != 0)
                nExpected = sCase.vecVariations[g % (n + 1) - 1];
            EXPECT_EQ(p->m_nMeshId, nExpected);
            setChosen.insert(p->m_nMeshId);
            const CSkin& skin = p->m_sLod0.m_acSkins[0];
            if (nExpected == 0)
            {
                EXPECT_EQ(skin.m_uiNumVertices, 24u) << "the box";
            }
            else
            {
                EXPECT_EQ(skin.m_uiNumVertices, TubeLevel(kit.Model(), *p).Vertices.size());
            }
        }
        if (sCase.nSelector == -10)
        {
            EXPECT_EQ(setChosen, (std::set<int32_t>{nOwn, nFirst, nSecond})) << "twelve draws reach all three";
        }
        EXPECT_EQ(Reported(pChildren, CBranchMeshNode::c_nMessageNoMesh), n == 0);
    }
}

TEST(BranchMeshGeometry, AdjustingTheSizeForTheGroupScalesByTheTallestMesh)
{
    using namespace branch_mesh_geometry_test;
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit kit{MeshOnMeshRecipe()};
    CTreeModel& model = kit.Model();
    const int32_t nOwn = AddTubeMesh(model);
    const int32_t nTall = AddTubeMesh(model, 8, 8, c_fTubeBaseRadius, c_fTubeTipRadius, 2.0f * c_fTubeLength);
    // Ten high, but inverted along x: not a box, so not the tallest.
    const int32_t nInverted = AddTubeMesh(model);
    OxaBox& sInverted = model.GetAssets().GetMeshInfo(nInverted)->Lods[0].OrigExtents;
    sInverted.m_vecMax.y = 10.0f;
    std::swap(sInverted.m_vecMin.x, sInverted.m_vecMax.x);
    const int32_t nMaterial = UseTubeMaterial(kit, kit.Trunk(), nOwn);
    ASSERT_GE(nMaterial, 0);
    model.GetAssets().FindMaterial(nMaterial)->SupplementalCutoutMeshIDs = {nTall, nInverted};
    model.RefreshMaterialReferences(true, true);
    kit.Set(kit.Trunk(), "Mesh:Scale", 2.0f);
    const OxaBezierSpline* pCurve = FindRecordProfile(kit.Trunk(), eBranchMeshRecordMeshGroupSizeScale);
    ASSERT_NE(pCurve, nullptr);
    const auto curve = [pCurve](float x) { return EvaluateRecordCurve(pCurve, nullptr, x, 1.0f); };
    ASSERT_NE(curve(0.5f), curve(1.0f)) << "the curve tells the ratios apart";
    struct SCase
    {
            const char* szName;
            bool bAdjust;
            int32_t nSelector;
            float fFactor;
    };
    const SCase asCases[] = {
        {"the own mesh, half the tallest", true, -9, curve(0.5f)},
        {"the tallest", true, nTall, curve(1.0f)},
        {"not adjusted", false, nTall, 1.0f},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        kit.Set(kit.Trunk(), "Mesh:Adjust size for group", sCase.bAdjust ? 1.0f : 0.0f);
        OxaProperty* pSelector = MeshSelector(kit.Trunk());
        ASSERT_NE(pSelector, nullptr);
        pSelector->SetClampedInt(sCase.nSelector);
        ASSERT_EQ(pSelector->GetStoredClampedInt(), sCase.nSelector);
        kit.ComputeSynchronously();
        const std::vector<CBranchMeshNode*> vecNodes = MeshNodes(kit.Trunk());
        ASSERT_EQ(vecNodes.size(), 1u);
        const CBranchMeshNode& node = *vecNodes[0];
        EXPECT_FLOAT_EQ(node.m_fGroupFactor, sCase.fFactor);
        EXPECT_FLOAT_EQ(node.m_fMeshScale, 2.0f * node.GetEffectiveSizeScalar() * sCase.fFactor);
    }
}
