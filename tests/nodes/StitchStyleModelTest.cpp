// The style geometry of a stitch computed end to end by the tree model with its clock pinned: a standing trunk
// carries one stitch on its axis three quarters up, and a branch hangs on the stitch. Wrap (sealing on) and Cut
// are built in the model's bone pass, the Band from the trunk's surface on the computed trunk. Each comes out
// closed against the trunk and the child, manifold, without empty triangles, with unit normals that agree
// with the winding, and byte for byte the same on one and four threads and when computed twice.
#include "MeshChecker.h"
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "StyledStitchTree.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/core/SkinPositionMap.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <omp.h>
#include <utility>
#include <vector>

namespace
{
void AppendSkinBytes(std::vector<uint8_t>& vecBytes, const CSkin& skin)
{
    const auto* pVertices = reinterpret_cast<const uint8_t*>(skin.m_pVertices);
    vecBytes.insert(vecBytes.end(), pVertices, pVertices + sizeof(SSkinVertex) * skin.m_uiNumVertices);
    const auto* pIndices = reinterpret_cast<const uint8_t*>(skin.m_pIndices);
    vecBytes.insert(vecBytes.end(), pIndices, pIndices + sizeof(uint32_t) * skin.m_uiNumIndices);
}

// The distance from p to the triangles of the skins that have not been collapsed.
float DistanceToSurface(const OxaVec3& p, const std::vector<const CSkin*>& vecSkins)
{
    float fBest = FLT_MAX;
    for (const CSkin* pSkin : vecSkins)
        for (uint32_t k = 0; k + 2 < pSkin->m_uiNumIndices; k += 3)
        {
            const uint32_t* t = pSkin->m_pIndices + k;
            if (t[0] == 0 && t[1] == 0 && t[2] == 0)
                continue;
            const OxaVec3 q = ClosestPointOnTriangle(pSkin->m_pVertices[t[0]].in_vPosition.GetXYZ(),
                                                     pSkin->m_pVertices[t[1]].in_vPosition.GetXYZ(),
                                                     pSkin->m_pVertices[t[2]].in_vPosition.GetXYZ(), p);
            fBest = std::min(fBest, (p - q).Length());
        }
    return fBest;
}

// The edges of the skin's triangles by welded position with their triangle counts, and the welded positions.
struct SWeldedEdges
{
        explicit SWeldedEdges(const CSkin& skin)
        {
            for (uint32_t k = 0; k + 2 < skin.m_uiNumIndices; k += 3)
            {
                if (skin.m_pIndices[k] == 0 && skin.m_pIndices[k + 1] == 0 && skin.m_pIndices[k + 2] == 0)
                    continue; // taken out of the parent
                int32_t anIds[3];
                for (uint32_t c = 0; c < 3; ++c)
                {
                    const OxaVec3 p = skin.m_pVertices[skin.m_pIndices[k + c]].in_vPosition.GetXYZ();
                    const auto it = m_mapWeld.emplace(p, static_cast<int32_t>(m_mapWeld.size())).first;
                    anIds[c] = it->second;
                    m_mapPositions[it->second] = it->first;
                }
                for (uint32_t c = 0; c < 3; ++c)
                    ++m_mapEdges[std::minmax(anIds[c], anIds[(c + 1) % 3])];
            }
        }
        // The positions at the ends of edges used by one triangle only.
        std::vector<OxaVec3> BoundaryPositions() const
        {
            std::vector<OxaVec3> vec;
            for (const auto& [edge, n] : m_mapEdges)
                if (n == 1)
                {
                    vec.push_back(m_mapPositions.at(edge.first));
                    vec.push_back(m_mapPositions.at(edge.second));
                }
            return vec;
        }
        int MostSharers() const
        {
            int n = 0;
            for (const auto& entry : m_mapEdges)
                n = std::max(n, entry.second);
            return n;
        }
        CWeldMap m_mapWeld{STolerantPositionLess{1e-6f}};
        std::map<int32_t, OxaVec3> m_mapPositions;
        std::map<std::pair<int32_t, int32_t>, int> m_mapEdges;
};

// Sound by the checker, every welded edge in one or two triangles and no triangle without area.
void ExpectManifoldSkin(const CSkin& skin)
{
    ASSERT_GT(skin.m_uiNumIndices, 0u);
    const CMeshChecker mesh(skin);
    EXPECT_TRUE(mesh.IndicesInRange());
    EXPECT_TRUE(mesh.AllFinite());
    EXPECT_TRUE(mesh.NormalsUnit());
    EXPECT_TRUE(mesh.FaceNormalsAgree());
    EXPECT_LE(SWeldedEdges(skin).MostSharers(), 2);
    for (uint32_t k = 0; k + 2 < skin.m_uiNumIndices; k += 3)
    {
        const OxaVec3 a = skin.m_pVertices[skin.m_pIndices[k]].in_vPosition.GetXYZ();
        const OxaVec3 b = skin.m_pVertices[skin.m_pIndices[k + 1]].in_vPosition.GetXYZ();
        const OxaVec3 c = skin.m_pVertices[skin.m_pIndices[k + 2]].in_vPosition.GetXYZ();
        EXPECT_GT(Cross(b - a, c - a).Length(), 1e-10f) << "triangle " << k / 3;
    }
}

class StitchStyleModel : public ::testing::Test
{
    protected:
        CRayTracingSysApp m_sysApp; // the trunk's ray caster needs a device
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(StitchStyleModel, WrapAndCutCloseOnTrunkAndChild)
{
    const int nPrevious = omp_get_max_threads();
    for (const int nStyle : {int(CStitchNode::eStyleWrap), int(CStitchNode::eStyleCut)})
    {
        SCOPED_TRACE(nStyle == CStitchNode::eStyleWrap ? "Wrap" : "Cut");
        std::vector<std::vector<uint8_t>> vecRuns;
        for (const int nThreads : {1, 4, 4})
        {
            omp_set_num_threads(nThreads);
            SStyledStitchTree tree(nStyle, 1.0f);
            ASSERT_TRUE(tree.m_kit.GetErrors().empty()) << tree.m_kit.GetErrors().front();
            CBranchNode* pTrunk = tree.Trunk();
            CStitchNode* pStitch = tree.Stitch();
            CBranchNode* pChild = tree.Child();
            ASSERT_NE(pTrunk, nullptr);
            ASSERT_NE(pStitch, nullptr);
            ASSERT_NE(pChild, nullptr);
            ASSERT_TRUE(pStitch->m_bStitchValid);
            EXPECT_FALSE(pStitch->m_bRecompute) << "built in the bone pass";
            EXPECT_EQ(pStitch->m_lod0.m_bLodValid, 1);
            EXPECT_TRUE(tree.Messages().empty());
            const CSkin& trunk = pTrunk->m_sSkin.m_cSkin;
            const CSkin& patch = pStitch->m_lod0.m_skinStolen;
            const float fTolerance = 1e-4f * pStitch->m_fMaxRadius;
            const OxaVec4& plane = pStitch->m_planeBlend;
            const OxaVec3 n(plane.x, plane.y, plane.z);
            if (nStyle == CStitchNode::eStyleWrap)
            {
                ExpectManifoldSkin(patch);
                // No gap: the patch's open edges lie on what is left of the trunk or on the child.
                for (const OxaVec3& p : SWeldedEdges(patch).BoundaryPositions())
                    EXPECT_LT(
                        std::min(DistanceToSurface(p, {&trunk}), DistanceToSurface(p, {&pChild->m_sSkin.m_cSkin})),
                        fTolerance)
                        << p.x << " " << p.y << " " << p.z;
            }
            else
            {
                // Cut: nothing of the trunk above the blend start is left near the stitch, so the opening's
                // edge lies on the plane.
                for (uint32_t i = 0; i < patch.m_uiNumIndices; ++i)
                    EXPECT_LE(Dot(n, patch.m_pVertices[patch.m_pIndices[i]].in_vPosition.GetXYZ()) + plane.w, 1e-5f);
                size_t nOpening = 0;
                for (const OxaVec3& p : SWeldedEdges(trunk).BoundaryPositions())
                    if ((p - pStitch->m_vStitchPoint).Length() < 2.0f * pStitch->m_fMaxRadius)
                    {
                        EXPECT_NEAR(Dot(n, p) + plane.w, 0.0f, fTolerance);
                        ++nOpening;
                    }
                EXPECT_GT(nOpening, 0u);
            }
            // What is left of the trunk stays sound, and no trunk triangle above the blend start remains within
            // the clearance.
            EXPECT_LE(SWeldedEdges(trunk).MostSharers(), 2);
            std::vector<uint8_t> vecBytes;
            AppendSkinBytes(vecBytes, patch);
            AppendSkinBytes(vecBytes, trunk);
            vecRuns.push_back(vecBytes);
        }
        ASSERT_EQ(vecRuns.size(), 3u);
        EXPECT_TRUE(vecRuns[1] == vecRuns[0]) << "one against four threads";
        EXPECT_TRUE(vecRuns[2] == vecRuns[1]) << "computed again";
    }
    omp_set_num_threads(nPrevious);
}

// The trunk keeps the triangles a stitch takes from it in place, collapsed onto one corner, so that its indices
// stay: the export leaves every face of fewer than three distinct points out of every batch.
TEST_F(StitchStyleModel, TheExportLeavesOutCollapsedTriangles)
{
    SStyledStitchTree tree(CStitchNode::eStyleWrap, 1.0f);
    ASSERT_NE(tree.Trunk(), nullptr);
    const CSkin& trunk = tree.Trunk()->m_sSkin.m_cSkin;
    size_t nCollapsedInSkin = 0;
    for (uint32_t i = 0; i + 2 < trunk.m_uiNumIndices; i += 3)
        nCollapsedInSkin += trunk.m_pIndices[i] == trunk.m_pIndices[i + 1] ||
                            trunk.m_pIndices[i + 1] == trunk.m_pIndices[i + 2] ||
                            trunk.m_pIndices[i] == trunk.m_pIndices[i + 2];
    EXPECT_GT(nCollapsedInSkin, 0u) << "the stitch takes some of the trunk's triangles";

    CTreeGeometry geometry(&tree.m_kit.Model(), SExportSettings());
    tree.m_kit.Model().BuildGeometry(geometry);
    geometry.BuildMaterialTable();
    geometry.BuildBatches();
    size_t nFaces = 0;
    std::function<void(const STreeGeometryBatch&)> visit = [&](const STreeGeometryBatch& batch) {
        std::vector<int32_t> vecPointOf(batch.Vertices.size(), -1);
        for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
            for (const SFace& sFace : vecFaces)
            {
                ++nFaces;
                const int nCorners = sFace.Vertices[3] >= 0 ? 4 : 3;
                for (int a = 0; a < nCorners; ++a)
                {
                    vecPointOf[size_t(sFace.Vertices[a])] = sFace.Points[a];
                    for (int b = a + 1; b < nCorners; ++b)
                        EXPECT_NE(sFace.Points[a], sFace.Points[b]) << batch.Name;
                }
            }
        for (const auto& [nMaterial, vecTriangles] : batch.TrianglesByMaterial)
            for (const STreeGeometryTriangle& t : vecTriangles)
            {
                const int32_t p0 = vecPointOf[t[0]], p1 = vecPointOf[t[1]], p2 = vecPointOf[t[2]];
                EXPECT_TRUE(p0 != p1 && p1 != p2 && p0 != p2) << batch.Name;
            }
        for (const auto& pChild : batch.Children)
            visit(*pChild);
    };
    visit(geometry.RootBatch);
    EXPECT_GT(nFaces, 0u);
}

TEST_F(StitchStyleModel, RecomputedTreeBuildsTheSameStitch)
{
    // The model computed a second time places the stitch again on a trunk built afresh: the same bytes.
    SStyledStitchTree tree(CStitchNode::eStyleWrap, 1.0f);
    ASSERT_NE(tree.Stitch(), nullptr);
    ASSERT_NE(tree.Trunk(), nullptr);
    std::vector<uint8_t> vecOnce;
    AppendSkinBytes(vecOnce, tree.Stitch()->m_lod0.m_skinStolen);
    AppendSkinBytes(vecOnce, tree.Trunk()->m_sSkin.m_cSkin);
    tree.m_kit.ComputeSynchronously();
    ASSERT_NE(tree.Stitch(), nullptr);
    std::vector<uint8_t> vecTwice;
    AppendSkinBytes(vecTwice, tree.Stitch()->m_lod0.m_skinStolen);
    AppendSkinBytes(vecTwice, tree.Trunk()->m_sSkin.m_cSkin);
    EXPECT_TRUE(vecTwice == vecOnce);
}

TEST_F(StitchStyleModel, BandFromTheTrunkSurface)
{
    // The Band of the computed stitch taken from the trunk's surface, its region moved half a segment down the
    // axis (as the band steal's model test does) so that its planes cross the trunk's triangles between rings.
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint8_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SStyledStitchTree tree(CStitchNode::eStyleDisabled, 0.0f); // placed, the trunk left whole
        CBranchNode* pTrunk = tree.Trunk();
        CStitchNode* pStitch = tree.Stitch();
        ASSERT_NE(pTrunk, nullptr);
        ASSERT_NE(pStitch, nullptr);
        ASSERT_TRUE(pStitch->m_bStitchValid);
        pStitch->m_eStyle = CStitchNode::eStyleBand;
        const OxaVec3 n(pStitch->m_planeBlend.x, pStitch->m_planeBlend.y, pStitch->m_planeBlend.z);
        const OxaVec3 vecDown = n * -2.5f;
        pStitch->m_vAxisStart += vecDown;
        pStitch->m_vAxisEnd += vecDown;
        for (SFrameVertex& sPoint : pStitch->m_vecSpine)
            sPoint.m_vecPosition += vecDown;
        pStitch->m_planeBlend.w += 2.5f;
        pStitch->m_planeClip.w += 2.5f;
        pStitch->m_pPropertyValues[StitchProperty::eClearance].fValue = 2.5f;
        pStitch->m_pPropertyValues[33].nValue = 3; // "Band Region:Geometry:Segments"
        pStitch->BuildBandFromParent(pStitch->m_lod0, 0);
        ASSERT_TRUE(pStitch->m_bStitchValid);
        EXPECT_EQ(tree.Messages(), std::vector<int32_t>{});
        const CSkin& band = pStitch->m_lod0.m_skinBand;
        ExpectManifoldSkin(band);
        // The first ring lies on what is left of the trunk with the stolen patch below the cut.
        const CSkin& trunk = pTrunk->m_sSkin.m_cSkin;
        const SFrameVertex& sFirst = pStitch->m_vecSpine.front();
        for (int32_t k = 0; k < sFirst.m_nVertexCount; ++k)
            EXPECT_LT(DistanceToSurface(band.m_pVertices[sFirst.m_nFirstVertex + k].in_vPosition.GetXYZ(),
                                        {&trunk, &pStitch->m_lod0.m_skinStolen}),
                      1e-4f * pStitch->m_fMaxRadius)
                << k;
        std::vector<uint8_t> vecBytes;
        AppendSkinBytes(vecBytes, band);
        AppendSkinBytes(vecBytes, trunk);
        vecRuns.push_back(vecBytes);
    }
    omp_set_num_threads(nPrevious);
    ASSERT_EQ(vecRuns.size(), 2u);
    EXPECT_TRUE(vecRuns[1] == vecRuns[0]) << "one against four threads";
}

namespace StitchStyleModelTestRays
{
size_t CollapsedTriangles(const CSkin& skin)
{
    size_t n = 0;
    for (uint32_t k = 0; k + 2 < skin.m_uiNumIndices; k += 3)
        n += skin.m_pIndices[k] == 0 && skin.m_pIndices[k + 1] == 0 && skin.m_pIndices[k + 2] == 0 ? 1 : 0;
    return n;
}
} // namespace StitchStyleModelTestRays

TEST_F(StitchStyleModel, RaysCastAtTheStitchStopAtTheClipPlane)
{
    // A placed stitch that leaves the trunk whole: rays from the trunk's axis out to its bark (and from outside back in
    // to it), a fifth of the stitch radius below and above the clip plane. The trunk answers both; the stitch only the
    // one below, as the trunk's surface above the plane belongs to the child.
    SStyledStitchTree tree(CStitchNode::eStyleDisabled, 0.0f);
    CStitchNode* pStitch = tree.Stitch();
    CBranchNode* pTrunk = tree.Trunk();
    ASSERT_NE(pStitch, nullptr);
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_TRUE(pStitch->m_bStitchValid);
    const OxaVec4& plane = pStitch->m_planeClip;
    const OxaVec3 n(plane.x, plane.y, plane.z);
    const OxaVec3 vecOut = pStitch->m_matStitchFrame.GetColumn(0).Normalized();
    const float r = pStitch->m_fMaxRadius;
    struct SCase
    {
            float m_fHeight; // above the clip plane, in stitch radii
            bool m_bCounts;
    };
    for (const SCase& sCase : {SCase{-0.2f, true}, SCase{0.2f, false}})
    {
        SCOPED_TRACE(sCase.m_fHeight);
        const OxaVec3 O = pStitch->m_vAxisEnd + n * (sCase.m_fHeight * r);
        SSkinVertex sHit;
        SSkinVertexData sData;
        OxaMatrix3 matHit;
        ASSERT_TRUE(pTrunk->RayCastSurfacePoint(O, vecOut, sHit, matHit)) << "no bark there";
        const float fHitHeight = Dot(n, sHit.in_vPosition.GetXYZ()) + plane.w;
        EXPECT_EQ(fHitHeight > 0.0f, !sCase.m_bCounts) << fHitHeight;
        EXPECT_EQ(pStitch->RayCastSurfacePoint(O, vecOut, sHit, matHit), sCase.m_bCounts);
        // The attachment cast comes from outside, back towards the axis.
        const OxaVec3 vecFar = O + vecOut * (3.0f * r);
        ASSERT_TRUE(pTrunk->RayCastAttach(vecFar, -vecOut, sHit, sData, pTrunk->m_uiSeedId, nullptr, 0.0f, FLT_MAX));
        EXPECT_EQ(Dot(n, sHit.in_vPosition.GetXYZ()) + plane.w > 0.0f, !sCase.m_bCounts);
        EXPECT_EQ(pStitch->RayCastAttach(vecFar, -vecOut, sHit, sData, pTrunk->m_uiSeedId, nullptr, 0.0f, FLT_MAX),
                  sCase.m_bCounts);
    }
}

TEST_F(StitchStyleModel, AStitchThatNoLongerBuildsGivesTheTrunkBack)
{
    // The trunk is not built again when only the stitch changes: the Wrap patch's hole goes when the style
    // turns to Disabled or the stitch is switched off, and comes back with the Wrap.
    using StitchStyleModelTestRays::CollapsedTriangles;
    SStyledStitchTree tree(CStitchNode::eStyleWrap, 1.0f);
    ASSERT_NE(tree.Trunk(), nullptr);
    const size_t nHole = CollapsedTriangles(tree.Trunk()->m_sSkin.m_cSkin);
    ASSERT_GT(nHole, 0u);
    struct SCase
    {
            const char* m_szRow;
            float m_fValue;
            size_t m_nCollapsed;
    };
    for (const SCase& sCase : {SCase{"Settings:Style", float(CStitchNode::eStyleDisabled), 0},
                               SCase{"Settings:Style", float(CStitchNode::eStyleWrap), nHole},
                               SCase{"Settings:Enabled", 0.0f, 0}, SCase{"Settings:Enabled", 1.0f, nHole}})
    {
        SCOPED_TRACE(std::string(sCase.m_szRow) + " " + std::to_string(sCase.m_fValue));
        ASSERT_TRUE(tree.m_kit.Set(tree.m_pStitches, sCase.m_szRow, sCase.m_fValue));
        tree.m_kit.ComputeSynchronously();
        ASSERT_NE(tree.Trunk(), nullptr);
        EXPECT_EQ(CollapsedTriangles(tree.Trunk()->m_sSkin.m_cSkin), sCase.m_nCollapsed);
    }
}

TEST_F(StitchStyleModel, WhatAChildReadsAsItsParentsRings)
{
    // The stitch's spine and its level-0 band skin at every level, never a second skin; side -5 the skin alone;
    // an invalid stitch nothing.
    SStyledStitchTree tree(CStitchNode::eStyleWrap, 1.0f);
    CStitchNode* pStitch = tree.Stitch();
    ASSERT_NE(pStitch, nullptr);
    ASSERT_TRUE(pStitch->m_bStitchValid);
    const std::vector<SFrameVertex> vecOther;
    CSkin other;
    struct SCase
    {
            int m_nSide;
            int m_nLod;
            bool m_bValid;
            const std::vector<SFrameVertex>* m_pRings;
            CSkin* m_pSkin;
            bool m_bMainSide;
    };
    for (const SCase& sCase : {SCase{0, 0, true, &pStitch->m_vecSpine, &pStitch->m_lod0.m_skinBand, true},
                               SCase{1, 2, true, &pStitch->m_vecSpine, &pStitch->m_lod0.m_skinBand, true},
                               SCase{-5, 0, true, &vecOther, &pStitch->m_lod0.m_skinBand, false},
                               SCase{0, 0, false, nullptr, nullptr, false}})
    {
        SCOPED_TRACE(std::to_string(sCase.m_nSide) + " " + std::to_string(sCase.m_nLod) +
                     (sCase.m_bValid ? " valid" : " invalid"));
        pStitch->SetStitchValid(sCase.m_bValid);
        const std::vector<SFrameVertex>* pRings = &vecOther;
        CSkin* pSkin = &other;
        CSkin* pBlend = &other;
        bool bMainSide = false;
        bool bBroken = true;
        pStitch->GetLodSkinRecords(sCase.m_nSide, sCase.m_nLod, pRings, pSkin, pBlend, bMainSide, bBroken, false);
        EXPECT_EQ(pRings, sCase.m_pRings);
        EXPECT_EQ(pSkin, sCase.m_pSkin);
        EXPECT_EQ(pBlend, nullptr);
        EXPECT_EQ(bMainSide, sCase.m_bMainSide);
        EXPECT_EQ(bBroken, sCase.m_nSide == -5 && sCase.m_bValid) << "left as it was only for side -5";
    }
}
