// Children on a SubDiv node in computed models: SubDiv siblings claim the same faces of their parent's cage on one
// and eight threads and never one face twice, a SubDiv child grows from its parent's surface and closes the hole
// it claimed, and subdivision branches on a SubDiv node claim faces the same way, with the branch's messages.
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/CageNode/CageContribution.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
// A Cage generator (level 1) under the root with one SubDiv parent of radius 1 and length 10, and on it nChildren
// SubDiv children (or subdivision branches) of radius fRadius leaving at right angles.
struct SSubDivTree
{
        SSubDivTree(int nChildren, float fRadius, bool bBranches) : m_kit({"subd", 0, 0, 0})
        {
            m_sysApp.m_nWindType = 7;
            CTreeModel& model = m_kit.Model();
            model.m_bQuadSubdivision = true;
            m_pCages = m_kit.AddChildGenerator("Cage", model.m_pRootNode->GetGenerator(), 1, 0);
            EXPECT_TRUE(m_kit.Set(m_pCages, "Subdivision:Level", 1.0f));
            m_pParents = m_kit.AddChildGenerator("SubDiv", m_pCages, 2, 1);
            EXPECT_TRUE(m_kit.Set(m_pParents, "Spine:Length", 10.0f));
            EXPECT_TRUE(m_kit.Set(m_pParents, "Branch:Absolute radius", 1.0f));
            EXPECT_TRUE(m_kit.Set(m_pParents, "Spine:Perturbance:Enabled", 0.0f));
            EXPECT_TRUE(m_kit.Set(m_pParents, "Segments:Radial", 8.0f));
            m_pChildren = m_kit.AddChildGenerator(bBranches ? "Branch" : "SubDiv", m_pParents, 3, nChildren);
            if (bBranches)
            {
                EXPECT_TRUE(m_kit.Set(m_pChildren, "Skin:Type", 1.0f));
                EXPECT_TRUE(m_kit.Set(m_pChildren, "Skin:Radius:Absolute", fRadius));
                EXPECT_TRUE(m_kit.Set(m_pChildren, "Skin:Radius:+ % of parent", 0.0f));
                EXPECT_TRUE(m_kit.Set(m_pChildren, "Spine:Orientation:Start angle", 0.5f));
            }
            else
            {
                EXPECT_TRUE(m_kit.Set(m_pChildren, "Spine:Length", 4.0f));
                EXPECT_TRUE(m_kit.Set(m_pChildren, "Branch:Absolute radius", fRadius));
                EXPECT_TRUE(m_kit.Set(m_pChildren, "Spine:Start angle", 0.5f));
            }
            EXPECT_TRUE(m_kit.Set(m_pChildren, "Generation:First", 0.2f));
            EXPECT_TRUE(m_kit.Set(m_pChildren, "Generation:Last", 0.8f));
            // Constant radii: the template's radius profile closes the tip to a point.
            FlattenProfile(m_pParents, "Branch:Absolute radius");
            if (!bBranches)
                FlattenProfile(m_pChildren, "Branch:Absolute radius");
            EXPECT_TRUE(m_kit.GetErrors().empty());
        }
        static void FlattenProfile(CGenerator* pGenerator, const char* szName)
        {
            auto* pCurve = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szName));
            ASSERT_NE(pCurve, nullptr);
            pCurve->AllocateProfileSpline();
            pCurve->GetProfileSpline()->SetPreset(1);
        }
        CSubDivNode* Parent() const { return CSampleTreeKit::OnlyNode<CSubDivNode>(m_pParents); }
        template <class T>
        std::vector<T*> Children() const
        {
            std::vector<T*> vecNodes;
            for (CNode* pNode : m_pChildren->m_vecNodes)
                if (auto* p = dynamic_cast<T*>(pNode))
                    vecNodes.push_back(p);
            return vecNodes;
        }

        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit;
        CGenerator* m_pCages = nullptr;
        CGenerator* m_pParents = nullptr;
        CGenerator* m_pChildren = nullptr;
};

// What one child holds of its parent's cage.
struct SHold
{
        bool m_bPlaced = false;
        std::vector<int32_t> m_vecFaces;
        std::vector<float> m_vecRing;
        float m_fAngle = 0.0f;
        bool operator==(const SHold&) const = default;
};

// The parent's face flags are cleared exactly where a placed child holds the face, and no face is held twice.
void ExpectFlagsFollowTheHolds(const CSubDivNode& parent, const std::vector<std::vector<int32_t>>& vecHolds)
{
    std::vector<int> vecHolders(parent.m_vecCagePolygons.size(), 0);
    for (const std::vector<int32_t>& vecFaces : vecHolds)
        for (const int32_t nFace : vecFaces)
        {
            ASSERT_TRUE(nFace >= 0 && static_cast<size_t>(nFace) < vecHolders.size());
            ++vecHolders[static_cast<size_t>(nFace)];
        }
    for (size_t k = 0; k < vecHolders.size(); ++k)
    {
        EXPECT_LE(vecHolders[k], 1) << k;
        EXPECT_EQ(parent.m_vecCagePolygons[k].m_bFree == 0, vecHolders[k] != 0) << k;
        EXPECT_EQ(parent.m_vecCageFaces[k].m_uFree == 0, vecHolders[k] != 0) << k;
    }
}

std::vector<SHold> ComputeSubDivHolds(int nThreads)
{
    CScopedThreadCount threads(nThreads);
    SSubDivTree tree(5, 0.6f, false);
    tree.m_kit.Model().Compute();
    std::vector<SHold> vecHolds;
    std::vector<std::vector<int32_t>> vecFaces;
    for (CSubDivNode* pChild : tree.Children<CSubDivNode>())
    {
        SHold s;
        s.m_bPlaced = pChild->TestState(CNode::c_uiStateValidPosition);
        s.m_vecFaces = pChild->m_vecUsedParentFaces;
        for (const SSubDivCageVertex& sVertex : pChild->m_vecAttachmentRing)
            s.m_vecRing.insert(s.m_vecRing.end(), {sVertex.m_vecPosition.x, sVertex.m_vecPosition.y,
                                                   sVertex.m_vecPosition.z});
        s.m_fAngle = pChild->m_fAttachmentAngle;
        EXPECT_EQ(s.m_bPlaced, !s.m_vecFaces.empty());
        EXPECT_EQ(s.m_bPlaced, !pChild->m_bAttachFailed);
        if (s.m_bPlaced)
            vecFaces.push_back(s.m_vecFaces);
        vecHolds.push_back(s);
    }
    EXPECT_NE(tree.Parent(), nullptr);
    if (tree.Parent() != nullptr)
        ExpectFlagsFollowTheHolds(*tree.Parent(), vecFaces);
    return vecHolds;
}
} // namespace

TEST(SubDivAttachmentModel, FiveSiblingsClaimTheSameFacesOnOneAndEightThreads)
{
    const std::vector<SHold> vecOne = ComputeSubDivHolds(1);
    const std::vector<SHold> vecEight = ComputeSubDivHolds(8);
    ASSERT_EQ(vecOne.size(), 5u);
    EXPECT_GE(std::count_if(vecOne.begin(), vecOne.end(), [](const SHold& s) { return s.m_bPlaced; }), 2);
    EXPECT_EQ(vecOne, vecEight);
}

TEST(SubDivAttachmentModel, ASubDivChildGrowsFromItsParentsSurfaceAndClosesTheHole)
{
    SSubDivTree tree(1, 0.4f, false);
    tree.m_kit.Model().Compute();
    CSubDivNode* pParent = tree.Parent();
    ASSERT_NE(pParent, nullptr);
    const std::vector<CSubDivNode*> vecChildren = tree.Children<CSubDivNode>();
    ASSERT_EQ(vecChildren.size(), 1u);
    CSubDivNode& child = *vecChildren[0];
    ASSERT_TRUE(child.TestState(CNode::c_uiStateValidPosition));
    ASSERT_FALSE(child.m_vecAttachmentRing.empty());
    ASSERT_FALSE(child.m_vecFrames.empty());
    // Its spine starts on the parent's cage: on the plane of one of the faces it claimed, within 0.05 r. (Its
    // first resampled frame lies a little further out: the junction polygons bridge the rim to that ring.)
    const OxaVec3 vecStart = child.m_vecRawSpine.front().m_vecPosition;
    float fToCage = 1e30f;
    for (const int32_t nFace : child.m_vecUsedParentFaces)
    {
        const SCagePolygon& sFace = pParent->m_vecCagePolygons[static_cast<size_t>(nFace)];
        const OxaVec3* c[3] = {&sFace.m_aCorners[0].m_vecPosition, &sFace.m_aCorners[1].m_vecPosition,
                               &sFace.m_aCorners[2].m_vecPosition};
        const OxaVec3 n = Cross(*c[1] - *c[0], *c[2] - *c[0]).Normalized();
        fToCage = std::min(fToCage, std::fabs(Dot(vecStart - *c[0], n)));
    }
    EXPECT_LE(fToCage, 0.05f * child.m_fRadius);
    // It leaves at its start angle: at right angles to the parent's axis.
    const OxaVec3 vecLeave = child.m_vecRawSpine.back().m_vecPosition - child.m_vecRawSpine.front().m_vecPosition;
    const OxaVec3 vecAlong = pParent->m_vecFrames.back().m_vecPosition - pParent->m_vecFrames.front().m_vecPosition;
    EXPECT_LT(std::fabs(Dot(vecLeave.Normalized(), vecAlong.Normalized())), 0.05f);

    // The cage refines without topology messages, and the child's refined skin meets the parent's.
    for (const SMergedMessage& sMessage : tree.m_pCages->m_sMessageCollector.m_vecMergedMessages)
        EXPECT_FALSE(sMessage.m_nId >= 88 && sMessage.m_nId <= 93) << sMessage.m_nId;
    const CSkin* pParentSkin = pParent->GetSubDSkin(0);
    const CSkin* pChildSkin = child.GetSubDSkin(0);
    ASSERT_NE(pParentSkin, nullptr);
    ASSERT_NE(pChildSkin, nullptr);
    ASSERT_GT(pParentSkin->m_uiNumIndices, 0u);
    ASSERT_GT(pChildSkin->m_uiNumIndices, 0u);
    // Each rim vertex: the child's refined vertex nearest to it lies on the parent's refined surface.
    const float fTolerance = 0.01f * child.m_fRadius;
    for (const SSubDivCageVertex& sRim : child.m_vecAttachmentRing)
    {
        OxaVec3 vecNearest = pChildSkin->m_pVertices[0].in_vPosition.GetXYZ();
        for (uint32_t i = 0; i < pChildSkin->m_uiNumVertices; ++i)
        {
            const OxaVec3 p = pChildSkin->m_pVertices[i].in_vPosition.GetXYZ();
            if ((p - sRim.m_vecPosition).Length() < (vecNearest - sRim.m_vecPosition).Length())
                vecNearest = p;
        }
        OxaVec3 vecOnParent;
        float fDistance = 0.0f;
        pParentSkin->FindClosestSurfacePoint(vecNearest, vecOnParent, fDistance, true);
        EXPECT_LE(fDistance, fTolerance);
    }
}

TEST(SubDivAttachmentModel, SubdivisionBranchesClaimFacesOfASubDivParent)
{
    // Wide branches: some footprints overlap, and the later sibling reports the conflict (message 13).
    SSubDivTree tree(6, 0.7f, true);
    tree.m_kit.Model().Compute();
    CSubDivNode* pParent = tree.Parent();
    ASSERT_NE(pParent, nullptr);
    SMessageCollector& collector = tree.m_pChildren->m_sMessageCollector;
    MergeMessages(&collector);
    std::vector<std::vector<int32_t>> vecHolds;
    int nPlaced = 0;
    int nConflicts = 0;
    for (CBranchNode* pBranch : tree.Children<CBranchNode>())
    {
        ASSERT_NE(pBranch->m_pSubDAttachment, nullptr);
        const SubDAttachment& sRecord = *pBranch->m_pSubDAttachment;
        const bool bPlaced = pBranch->TestState(CNode::c_uiStateValidPosition);
        bool bReported = false;
        for (const SMergedMessage& sMessage : collector.m_vecMergedMessages)
            if (sMessage.m_nId == 13 &&
                sMessage.m_setReporters.count(static_cast<CGrovanithBaseObject*>(pBranch)) != 0)
                bReported = true;
        if (bPlaced)
        {
            ++nPlaced;
            EXPECT_FALSE(sRecord.m_vecClaimed.empty());
            EXPECT_GE(sRecord.m_vecBoundary.size(), 4u);
            vecHolds.push_back(sRecord.m_vecClaimed);
        }
        else
        {
            // A failed branch gave its faces back.
            EXPECT_TRUE(sRecord.m_vecClaimed.empty());
            EXPECT_TRUE(pBranch->HasFailedAttachment());
            nConflicts += bReported ? 1 : 0;
        }
        EXPECT_FALSE(bPlaced && bReported);
    }
    EXPECT_GE(nPlaced, 2);
    EXPECT_GE(nConflicts, 1);
    ExpectFlagsFollowTheHolds(*pParent, vecHolds);
}
