// Stitches computed end to end by the tree model with its clock pinned: a standing trunk without displacement
// carries a stitch generator, and a branch generator hangs on the stitches. Linking puts each stitch three
// quarters up the trunk, on a ring of the trunk's skin: every stitch is placed and valid, measures the trunk's
// radius there, keeps its outline on the trunk's surface and its spines and planes on the trunk's axis, and
// comes out the same on one and four threads. The child branch on each stitch, cut across as the stitch
// builders cut meshes, gives one closed loop round it. A stitch's band region half-way between two rings takes
// the trunk's triangles above it as the band builder's steal does.
#include "MeshChecker.h"
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchWeld.h"
#include "nodes/core/SkinPositionMap.h"
#include "oxacommon/MessageCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <omp.h>
#include <utility>
#include <vector>

namespace
{
struct SStitchedTree
{
        SStitchedTree() : m_kit(SSampleTreeRecipe::Trunk())
        {
            // Four length segments put a ring at 15 of the trunk's 20; eight radial segments put a ring vertex on
            // the stitch frame's X axis, along which the first outline ray runs.
            for (const auto& [szName, fValue] :
                 {std::pair<const char*, float>{"Spine:Orientation:Start angle", 0.5f}, // the trunk stands up
                  {"Segments:Length:Absolute", 4.0f},
                  {"Segments:Radial:Absolute", 8.0f},
                  {"Displacement:Amount", 0.0f},
                  {"Displacement:Flares:Radius", 0.0f}})
                m_kit.SetTrunk(szName, fValue);
            m_pStitches = m_kit.AddChildGenerator("Stitch", m_kit.Trunk(), 2, 2);
            m_pChildren = m_kit.AddChildGenerator("Branch", m_pStitches, 3, 1);
            for (const auto& [szName, fValue] :
                 {std::pair<const char*, float>{"Skin:Radius:Absolute", 0.3f},
                  {"Skin:Radius:+ % of parent", 0.0f},
                  {"Segments:Length:Absolute", 5.0f},
                  {"Segments:Radial:Absolute", 12.0f},
                  {"Displacement:Amount", 0.0f},
                  {"Displacement:Flares:Radius", 0.0f}})
                m_kit.Set(m_pChildren, szName, fValue);
            m_kit.ComputeSynchronously();
        }

        CBranchNode* Trunk() const
        {
            return CSampleTreeKit::OnlyNode<CBranchNode>(m_kit.Trunk());
        }

        std::vector<CStitchNode*> Stitches() const
        {
            std::vector<CStitchNode*> vecStitches;
            for (CNode* pNode : m_pStitches->m_vecNodes)
                if (auto* p = dynamic_cast<CStitchNode*>(pNode))
                    vecStitches.push_back(p);
            return vecStitches;
        }

        // What placement leaves in each stitch, byte for byte (the spine points without their padding).
        std::vector<uint8_t> Snapshot() const
        {
            std::vector<uint8_t> vecBytes;
            const auto append = [&vecBytes](const void* p, size_t n) {
                const auto* pBytes = static_cast<const uint8_t*>(p);
                vecBytes.insert(vecBytes.end(), pBytes, pBytes + n);
            };
            for (const CStitchNode* p : Stitches())
            {
                vecBytes.push_back(p->m_bStitchValid ? 1 : 0);
                for (const SStitchOutlinePoint& sProbe : p->m_vecProbes)
                {
                    append(&sProbe.m_vecPosition, sizeof(sProbe.m_vecPosition));
                    vecBytes.push_back(sProbe.m_ucHit);
                }
                for (float f : {p->m_fMaxRadius, p->m_fMinRadius, p->m_fProbeRadius})
                    append(&f, sizeof(f));
                for (const OxaVec3* pVec : {&p->m_vStitchPoint, &p->m_vAxisStart, &p->m_vAxisEnd})
                    append(pVec, sizeof(*pVec));
                for (const OxaVec4* pVec : {&p->m_vCrossSectionShape, &p->m_planeBlend, &p->m_planeClip, &p->m_planeCut})
                    append(pVec, sizeof(*pVec));
                for (const std::vector<SFrameVertex>* pSpine : {&p->m_vecPlacementFrames, &p->m_vecSpine})
                    for (const SFrameVertex& sPoint : *pSpine)
                        append(&sPoint, offsetof(SFrameVertex, m_uFlags) + sizeof(sPoint.m_uFlags));
            }
            return vecBytes;
        }

        CSampleTreeKit m_kit;
        CGenerator* m_pStitches = nullptr;
        CGenerator* m_pChildren = nullptr;
};

// The child branch of a stitch cut across at half its length as a stitch builder cuts it: its level-0 skin
// copied (weights 1), every triangle clipped by the plane with marking and dropping, the deleted entries
// removed, welded, loaded into a skin and handed to the stitch's loop detection. The stitches of this tree
// stand on the trunk's axis; a stitch across the child has its Z axis along the child and its reference on
// the child's axis, and the stitch is given that frame and reference for the cut.
struct SChildCut
{
        SChildCut(CStitchNode& stitch, const CBranchNode& child, int nWindType)
        {
            const std::vector<SFrameVertex>& vecRings = child.m_sSkin.m_vecRings;
            const float fHalf = 0.5f * vecRings.back().m_fDistance;
            size_t k = 0;
            while (k + 2 < vecRings.size() && vecRings[k + 1].m_fDistance <= fHalf)
                ++k;
            const SFrameVertex& a = vecRings[k];
            const SFrameVertex& b = vecRings[k + 1];
            const float f = (fHalf - a.m_fDistance) / (b.m_fDistance - a.m_fDistance);
            m_vecCentre = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * f;
            m_vecAxis = (b.m_vecPosition - a.m_vecPosition).Normalized();
            m_fRadius = a.m_fRadius + (b.m_fRadius - a.m_fRadius) * f;
            // A ring that closes on a copy of its first vertex (the texture seam) has one position less.
            const CSkin& skin = child.m_sSkin.m_cSkin;
            m_nRingPositions = a.m_nVertexCount;
            if (a.m_nVertexCount > 1 &&
                skin.m_pVertices[a.m_nFirstVertex].in_vPosition.GetXYZ() ==
                    skin.m_pVertices[a.m_nFirstVertex + a.m_nVertexCount - 1].in_vPosition.GetXYZ())
                --m_nRingPositions;
            const OxaVec4 vecPlane(m_vecAxis.x, m_vecAxis.y, m_vecAxis.z, -Dot(m_vecAxis, m_vecCentre));

            std::vector<SSkinVertex> vecVertices(skin.m_pVertices, skin.m_pVertices + skin.m_uiNumVertices);
            for (SSkinVertex& v : vecVertices)
                v.in_vLodData.w = 1.0f;
            std::vector<uint32_t> vecIndices(skin.m_pIndices, skin.m_pIndices + skin.m_uiNumIndices);
            std::vector<uint32_t> vecCutIndices;
            m_vecReference = Cross(m_vecAxis, OxaVec3(0.0f, 0.0f, 1.0f)).Normalized();
            stitch.m_matFrame = OxaMatrix3::FromColumns(m_vecReference, Cross(m_vecAxis, m_vecReference), m_vecAxis);
            stitch.m_vecPlacementFrames.resize(std::max<size_t>(stitch.m_vecPlacementFrames.size(), 1));
            stitch.m_vecPlacementFrames.front().m_vecPosition = m_vecCentre;
            stitch.m_vecPlacementFrames.front().m_vecAxisA = m_vecReference;
            const size_t nTriangles = vecIndices.size() / 3;
            for (size_t t = 0; t < nTriangles; ++t)
                ClipTriangleByPlane(vecPlane, vecVertices, vecIndices, 3 * t, 3 * t + 1, 3 * t + 2, nWindType, true,
                                    true, &m_vecCutPoints, &vecCutIndices);
            RemoveDeletedIndices(vecIndices);
            WeldSkinVertices(vecVertices, vecIndices, &vecCutIndices, 1e-4f * m_fRadius, 1e-4f);
            SetGeometryVertices(m_skinCut, vecVertices, vecIndices, nullptr);
            m_bClosed = stitch.DetectStitchLoop(m_vecCutPoints, m_skinCut, m_vecLoop);
        }

        OxaVec3 m_vecCentre; // the child's axis at half its length
        OxaVec3 m_vecAxis;
        OxaVec3 m_vecReference; // across the child
        float m_fRadius = 0.0f;
        int32_t m_nRingPositions = 0; // distinct positions of a ring
        std::vector<OxaVec3> m_vecCutPoints;
        CSkin m_skinCut;
        std::vector<SSkinVertex> m_vecLoop;
        bool m_bClosed = false;
};

class StitchModel : public ::testing::Test
{
    protected:
        CRayTracingSysApp m_sysApp; // the trunk's ray caster needs a device
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(StitchModel, StitchesMeasureTheTrunkWhereTheySit)
{
    SStitchedTree tree;
    ASSERT_TRUE(tree.m_kit.GetErrors().empty()) << tree.m_kit.GetErrors().front();
    const CBranchNode* pTrunk = tree.Trunk();
    ASSERT_NE(pTrunk, nullptr);
    const float fLength = pTrunk->GetLength();
    ASSERT_GT(fLength, 0.0f);
    const std::vector<CStitchNode*> vecStitches = tree.Stitches();
    ASSERT_EQ(vecStitches.size(), 2u);
    EXPECT_EQ(tree.m_pChildren->m_vecNodes.size(), vecStitches.size()) << "a child branch on each stitch";
    MergeMessages(&tree.m_pStitches->m_sMessageCollector);
    EXPECT_TRUE(tree.m_pStitches->m_sMessageCollector.m_vecMergedMessages.empty());

    // The trunk's own skin at the stitches' height: the ring three quarters up, its centre and radius.
    const OxaVec3 vecAxis = pTrunk->m_matFrame.GetColumn(2);
    const SFrameVertex* pRing = nullptr;
    for (const SFrameVertex& sRing : pTrunk->m_sSkin.m_vecRings)
        if (std::fabs(sRing.m_fDistance - 0.75f * fLength) < 1e-3f)
            pRing = &sRing;
    ASSERT_NE(pRing, nullptr);
    const CSkin& skin = pTrunk->m_sSkin.m_cSkin;
    ASSERT_GE(pRing->m_nVertexCount, 8);
    const float fRadius = (skin.m_pVertices[pRing->m_nFirstVertex].in_vPosition.GetXYZ() - pRing->m_vecPosition).Length();
    ASSERT_GT(fRadius, 0.0f);
    const float fApothem = fRadius * std::cos(3.14159265f / 8.0f);

    for (const CStitchNode* p : vecStitches)
    {
        EXPECT_TRUE(p->m_bStitchValid);
        EXPECT_TRUE(p->TestState(CNode::c_uiStateValidPosition));
        EXPECT_FLOAT_EQ(p->m_fGizmoOffset, 0.75f * fLength) << "linking set the gizmo";
        EXPECT_LT((p->m_vStitchPoint - pRing->m_vecPosition).Length(), 1e-4f) << "on the ring's centre";
        EXPECT_NEAR(p->m_fMaxRadius, fRadius, 1e-4f);
        EXPECT_GT(p->m_fMinRadius, fApothem - 1e-4f);
        EXPECT_LE(p->m_fMinRadius, p->m_fMaxRadius);
        EXPECT_EQ(p->m_fProbeRadius, p->m_fMaxRadius);
        EXPECT_EQ(p->GetAttachmentLength(), p->m_fMinRadius);
        // Every outline point lies on the trunk's surface at the stitch's height.
        ASSERT_EQ(p->m_vecProbes.size(), 32u);
        EXPECT_EQ(p->m_nProbeMisses, 0);
        for (const SStitchOutlinePoint& sProbe : p->m_vecProbes)
        {
            EXPECT_EQ(sProbe.m_ucHit, 1);
            const OxaVec3 d = sProbe.m_vecPosition - p->m_vStitchPoint;
            EXPECT_NEAR(Dot(d, vecAxis), 0.0f, 1e-4f);
            EXPECT_GT(d.Length(), fApothem - 1e-4f);
            EXPECT_LT(d.Length(), fRadius + 1e-4f);
        }
        // Both spines run up the trunk's axis from the stitch point; the planes stand across it.
        ASSERT_EQ(p->m_vecSpine.size(), 2u);
        ASSERT_EQ(p->m_vecPlacementFrames.size(), 2u);
        EXPECT_EQ(p->m_vecSpine.front().m_vecPosition, p->m_vStitchPoint);
        EXPECT_EQ(p->m_vecPlacementFrames.back().m_vecPosition, p->m_vStitchPoint);
        const OxaVec3 vecUp = p->m_vecSpine.back().m_vecPosition - p->m_vecSpine.front().m_vecPosition;
        EXPECT_NEAR(Dot(vecUp, vecAxis), 0.05f * p->m_fMaxRadius, 1e-5f); // "Blend Region:Height" 0.05
        EXPECT_NEAR(Cross(vecUp, vecAxis).Length(), 0.0f, 1e-6f);
        EXPECT_NEAR(p->GetSpineLength(), 0.05f * p->m_fMaxRadius, 1e-6f);
        for (const OxaVec4* pPlane : {&p->m_planeBlend, &p->m_planeClip})
            EXPECT_NEAR(pPlane->x * vecAxis.x + pPlane->y * vecAxis.y + pPlane->z * vecAxis.z, 1.0f, 1e-6f);
        EXPECT_NEAR(p->m_planeCut.x * vecAxis.x + p->m_planeCut.y * vecAxis.y + p->m_planeCut.z * vecAxis.z, -1.0f,
                    1e-6f);
    }
}

TEST_F(StitchModel, SamePlacementOnOneAndFourThreads)
{
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint8_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SStitchedTree tree;
        ASSERT_EQ(tree.Stitches().size(), 2u);
        for (const CStitchNode* p : tree.Stitches())
            EXPECT_TRUE(p->m_bStitchValid);
        vecRuns.push_back(tree.Snapshot());
    }
    omp_set_num_threads(nPrevious);
    ASSERT_FALSE(vecRuns[0].empty());
    EXPECT_TRUE(vecRuns[1] == vecRuns[0]) << "one against four threads";
}

TEST_F(StitchModel, ChildCutAcrossClosesOneLoop)
{
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint8_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SStitchedTree tree;
        ASSERT_EQ(tree.m_pChildren->m_vecNodes.size(), 2u);
        std::vector<uint8_t> vecBytes;
        for (CNode* pNode : tree.m_pChildren->m_vecNodes)
        {
            auto* pChild = dynamic_cast<CBranchNode*>(pNode);
            auto* pStitch = dynamic_cast<CStitchNode*>(pNode->GetParentNode());
            ASSERT_NE(pChild, nullptr);
            ASSERT_NE(pStitch, nullptr);
            ASSERT_TRUE(pChild->TestState(CNode::c_uiStateValidPosition)) << "the child stands on the stitch";
            ASSERT_GE(pChild->m_sSkin.m_vecRings.size(), 3u);
            const CMeshChecker childMesh(pChild->m_sSkin.m_cSkin);
            ASSERT_TRUE(childMesh.IsSound());

            const SChildCut cut(*pStitch, *pChild, tree.m_kit.Model().m_sWindConfig.Type);
            ASSERT_TRUE(cut.m_bClosed);
            EXPECT_TRUE(pStitch->m_bStitchValid);
            // The kept part of the child is still a sound mesh, all of it on the kept side.
            const CMeshChecker kept(cut.m_skinCut);
            EXPECT_TRUE(kept.IndicesInRange());
            EXPECT_TRUE(kept.AllFinite());
            EXPECT_TRUE(kept.WindingConsistent());
            for (uint32_t v : kept.GetCheckedVertices())
                EXPECT_LE(Dot(kept.GetPositions()[v] - cut.m_vecCentre, cut.m_vecAxis), 1e-4f);

            // One loop round the child: every quad of the ring band is cut through both of its triangles, so the
            // loop holds two cut points per ring position and its start again at the end.
            const std::vector<SSkinVertex>& vecLoop = cut.m_vecLoop;
            ASSERT_EQ(vecLoop.size(), static_cast<size_t>(2 * cut.m_nRingPositions + 1));
            EXPECT_EQ(vecLoop.front().in_vPosition.GetXYZ(), vecLoop.back().in_vPosition.GetXYZ());
            EXPECT_GT(pStitch->m_fLoopTolerance, 0.0f);
            EXPECT_LT(pStitch->m_fLoopTolerance, 0.01f * cut.m_fRadius);
            // On the plane and on the child's surface there: at most the radius from the axis, and no closer
            // than the chord between two ring vertices.
            const float fApothem = cut.m_fRadius * std::cos(3.14159265f / static_cast<float>(cut.m_nRingPositions));
            float fSwept = 0.0f;
            float fTurn = 0.0f;
            for (size_t i = 0; i < vecLoop.size(); ++i)
            {
                const OxaVec3 d = vecLoop[i].in_vPosition.GetXYZ() - cut.m_vecCentre;
                EXPECT_NEAR(Dot(d, cut.m_vecAxis), 0.0f, 1e-4f) << i;
                EXPECT_LT(d.Length(), cut.m_fRadius + 1e-4f) << i;
                EXPECT_GT(d.Length(), fApothem - 1e-4f) << i;
                EXPECT_LT(vecLoop[i].in_vLodData.w, -1.5f) << "a vertex of the cut";
                if (i == 0)
                    continue;
                // Every step turns the same way about the child's axis, once round in all.
                const OxaVec3 e = vecLoop[i - 1].in_vPosition.GetXYZ() - cut.m_vecCentre;
                const float fStep = std::atan2(Dot(Cross(e, d), cut.m_vecAxis), Dot(e, d));
                if (i == 1)
                    fTurn = fStep;
                EXPECT_GT(fStep * fTurn, 0.0f) << i;
                fSwept += fStep;
            }
            EXPECT_NEAR(std::fabs(fSwept), 6.2831855f, 1e-4f);
            // Counter-clockwise about the stitch's Z axis (the child's) seen from +Z, starting at the vertex nearest
            // the reference direction.
            EXPECT_GT(fTurn, 0.0f);
            const auto cosine = [&](const SSkinVertex& v) {
                return Dot((v.in_vPosition.GetXYZ() - cut.m_vecCentre).Normalized(), cut.m_vecReference);
            };
            for (const SSkinVertex& v : vecLoop)
                EXPECT_LE(cosine(v), cosine(vecLoop.front()) + 1e-6f);
            for (const SSkinVertex& v : vecLoop)
            {
                const auto* pBytes = reinterpret_cast<const uint8_t*>(&v);
                vecBytes.insert(vecBytes.end(), pBytes, pBytes + sizeof(v));
            }
        }
        vecRuns.push_back(vecBytes);
    }
    omp_set_num_threads(nPrevious);
    EXPECT_TRUE(vecRuns[1] == vecRuns[0]) << "one against four threads";
}

TEST_F(StitchModel, BandStealTakesTheTrunkAboveTheStitch)
{
    // The first stitch takes the trunk's level-0 triangles around its axis as a Band stitch's builder does.
    // It sits on the ring at 15 of the trunk's 20; its band region is moved half a segment down the axis, so
    // that its planes cross the triangles between the rings at 10 and 15 (a stitch placed there would cast
    // its first outline ray exactly along a column of the trunk's edges, which the ray caster may miss): those
    // from 15 up lie wholly above both planes and are removed, those from 10 to 15 cross them and are stolen.
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint8_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SStitchedTree tree;
        CBranchNode* pTrunk = tree.Trunk();
        ASSERT_NE(pTrunk, nullptr);
        ASSERT_FALSE(tree.Stitches().empty());
        CStitchNode& stitch = *tree.Stitches().front();
        ASSERT_TRUE(stitch.m_bStitchValid);
        stitch.m_eStyle = CStitchNode::eStyleBand; // placed as Wrap, whose axis starts at the stitch point as Band's
        const OxaVec3 vecDown = OxaVec3(stitch.m_planeBlend.x, stitch.m_planeBlend.y, stitch.m_planeBlend.z) * -2.5f;
        stitch.m_vAxisStart += vecDown;
        stitch.m_vAxisEnd += vecDown;
        stitch.m_planeBlend.w += 2.5f;
        stitch.m_planeClip.w += 2.5f;
        // The trunk tapers to its tip: a clearance of 2.5 takes in the ring at 10 (radius 0.5 against the
        // stitch's 0.25).
        stitch.m_pPropertyValues[StitchProperty::eClearance].fValue = 2.5f;
        CSkin& trunk = pTrunk->m_sSkin.m_cSkin;
        const std::vector<uint32_t> vecBefore(trunk.m_pIndices, trunk.m_pIndices + trunk.m_uiNumIndices);
        pTrunk->BackupSkinPositions();
        stitch.StealBandRegion(stitch.m_lod0, *pTrunk, 0);
        ASSERT_TRUE(stitch.m_bStitchValid);
        MergeMessages(&tree.m_pStitches->m_sMessageCollector);
        EXPECT_TRUE(tree.m_pStitches->m_sMessageCollector.m_vecMergedMessages.empty());

        // The trunk keeps its index count; a triangle is collapsed exactly when a corner lies above the blend
        // plane and every corner within the cylinder about the axis, and every other one is as it was.
        const OxaVec4& plane = stitch.m_planeBlend;
        const OxaVec3 n(plane.x, plane.y, plane.z);
        const float S = stitch.GetFloat(StitchProperty::eClearance) * stitch.m_fMaxRadius;
        ASSERT_EQ(trunk.m_uiNumIndices, vecBefore.size());
        size_t nCollapsed = 0;
        for (size_t k = 0; k + 2 < vecBefore.size(); k += 3)
        {
            bool bAbove = false, bWithin = true;
            for (size_t c = 0; c < 3; ++c)
            {
                const OxaVec3 p = trunk.m_pVertices[vecBefore[k + c]].in_vPosition.GetXYZ();
                const float g = Dot(n, p) + plane.w;
                bAbove = bAbove || g > 0.0f;
                bWithin = bWithin && (p - n * g - stitch.m_vAxisStart).Length() <= S;
            }
            const bool bTaken = bAbove && bWithin;
            nCollapsed += bTaken ? 1 : 0;
            for (size_t c = 0; c < 3; ++c)
                EXPECT_EQ(trunk.m_pIndices[k + c], bTaken ? 0u : vecBefore[k + c]) << k;
        }
        EXPECT_GT(nCollapsed, 0u);
        EXPECT_LT(nCollapsed, vecBefore.size() / 3);

        // The stolen band below the stitch: sound where its triangles meet, every edge between welded positions
        // shared by at most two triangles, nothing above the blend plane, and its cut on the plane.
        const CSkin& stolen = stitch.m_lod0.m_skinStolen;
        ASSERT_GT(stolen.m_uiNumIndices, 0u);
        const CMeshChecker mesh(stolen);
        EXPECT_TRUE(mesh.IndicesInRange());
        EXPECT_TRUE(mesh.AllFinite());
        EXPECT_TRUE(mesh.WindingConsistent());
        CWeldMap mapWeld;
        std::map<std::pair<int32_t, int32_t>, int> mapEdges;
        for (uint32_t k = 0; k + 2 < stolen.m_uiNumIndices; k += 3)
        {
            int32_t anIds[3];
            for (uint32_t c = 0; c < 3; ++c)
                anIds[c] = mapWeld.emplace(stolen.m_pVertices[stolen.m_pIndices[k + c]].in_vPosition.GetXYZ(),
                                           static_cast<int32_t>(mapWeld.size()))
                               .first->second;
            for (uint32_t c = 0; c < 3; ++c)
                ++mapEdges[std::minmax(anIds[c], anIds[(c + 1) % 3])];
        }
        for (const auto& [edge, nCount] : mapEdges)
            EXPECT_LE(nCount, 2) << edge.first << "-" << edge.second;
        int nCutVertices = 0;
        for (uint32_t k = 0; k < stolen.m_uiNumIndices; ++k)
        {
            const SSkinVertex& v = stolen.m_pVertices[stolen.m_pIndices[k]];
            const float g = Dot(n, v.in_vPosition.GetXYZ()) + plane.w;
            EXPECT_LE(g, 1e-5f);
            if (v.in_vLodData.w < -1.5f)
            {
                ++nCutVertices;
                EXPECT_NEAR(g, 0.0f, 1e-5f);
            }
        }
        EXPECT_GT(nCutVertices, 0);
        ASSERT_FALSE(stitch.m_lod0.m_vecParentCutPoints.empty());
        for (const OxaVec3& p : stitch.m_lod0.m_vecParentCutPoints)
            EXPECT_NEAR(Dot(n, p) + plane.w, 0.0f, 1e-5f);
        // The unclipped copy is the trunk's triangles as they were; the backup still has all of them.
        EXPECT_GE(stitch.m_skinParentRegion.m_uiNumIndices, stolen.m_uiNumIndices / 3);
        EXPECT_EQ(pTrunk->m_cSavedSkin.m_uiNumIndices, vecBefore.size());
        EXPECT_TRUE(std::equal(vecBefore.begin(), vecBefore.end(), pTrunk->m_cSavedSkin.m_pIndices));

        std::vector<uint8_t> vecBytes;
        const auto append = [&vecBytes](const void* p, size_t nBytes) {
            const auto* pBytes = static_cast<const uint8_t*>(p);
            vecBytes.insert(vecBytes.end(), pBytes, pBytes + nBytes);
        };
        append(stolen.m_pVertices, sizeof(SSkinVertex) * stolen.m_uiNumVertices);
        append(stolen.m_pIndices, sizeof(uint32_t) * stolen.m_uiNumIndices);
        append(trunk.m_pIndices, sizeof(uint32_t) * trunk.m_uiNumIndices);
        vecRuns.push_back(vecBytes);

        // Putting the backup back gives the trunk all its triangles again.
        pTrunk->RestoreSkinPositions();
        EXPECT_TRUE(std::equal(vecBefore.begin(), vecBefore.end(), trunk.m_pIndices));
    }
    omp_set_num_threads(nPrevious);
    EXPECT_TRUE(vecRuns[1] == vecRuns[0]) << "one against four threads";
}
