// Older leaves on the sample trunk computed headless, end to end: floating leaves on their out axes at the set
// distance, welded ones on the trunk's skin, the same points on one and four threads, the deprecation message, and
// the model's restore of spread leaves.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The trunk with a "Leaf" generator of 20 leaves on it, flat distance curves.
struct SLeafTree
{
        // The flat curves and the weld choice go in before the compute, because the leaves take
        // their values while the model is computed. A setting changed afterwards would need
        // another compute to show in them.
        explicit SLeafTree(bool bWeld)
        {
            m_pLeaves = m_kit.AddChildGenerator("Leaf", m_kit.Trunk(), 2, 20);
            for (int nRecord : {eLeafRecordPlacementMaxDistance, eLeafRecordPlacementMinDistance})
                static_cast<CSplineProperty*>(m_pLeaves->GetDerivedProperties()[nRecord])
                    ->GetProfileSpline()
                    ->SetPreset(1);
            m_kit.Set(m_pLeaves, "Placement:Weld", bWeld ? 1.0f : 0.0f);
            m_kit.ComputeSynchronously();
        }

        // The cast drops null entries and nodes of other types, so callers may dereference each
        // pointer. The tree keeps ownership, so the pointers are good only while this object
        // lives.
        std::vector<CLeafNode*> Leaves() const
        {
            std::vector<CLeafNode*> vecLeaves;
            for (CNode* pNode : m_pLeaves->m_vecNodes)
                if (auto* pLeaf = dynamic_cast<CLeafNode*>(pNode))
                    vecLeaves.push_back(pLeaf);
            return vecLeaves;
        }

        // Three floats per leaf in node order, so 20 leaves give 60. Comparing two such lists
        // therefore also compares the order of the leaves.
        std::vector<float> Points() const
        {
            std::vector<float> vecPoints;
            for (const CLeafNode* pLeaf : Leaves())
                vecPoints.insert(vecPoints.end(),
                                 {pLeaf->m_vecPosition.x, pLeaf->m_vecPosition.y, pLeaf->m_vecPosition.z});
            return vecPoints;
        }

        CSampleTreeKit m_kit;
        CGenerator* m_pLeaves = nullptr;
};

// Tests the corner regions, the edges and last the interior, and returns as soon as p falls in
// one. d1 to d6 are the projections of p, seen from each corner, on the edges ab and ac.
float PointTriangleDistance(const OxaVec3& p, const OxaVec3& a, const OxaVec3& b, const OxaVec3& c)
{
    // Closest point on the triangle (Ericson's region test).
    const OxaVec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return (p - a).Length();
    const OxaVec3 bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return (p - b).Length();
    // vc is the unscaled barycentric weight of c. Not being positive puts p beyond edge ab, and
    // the signs of d1 and d3 keep the foot between the ends: d1 = 1 and d3 = -3 put it a quarter
    // of the way from a to b.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return (p - (a + ab * (d1 / (d1 - d3)))).Length();
    const OxaVec3 cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return (p - c).Length();
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return (p - (a + ac * (d2 / (d2 - d6)))).Length();
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
        return (p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).Length();
    // Inside, the three weights are scaled to sum to 1. For a = (0,0,0), b = (1,0,0), c = (0,1,0)
    // and p = (0.25,0.25,2) they are va = 0.5, vb = 0.25 and vc = 0.25, so the foot is
    // (0.25,0.25,0) and the distance 2.
    const float fDenominator = 1.0f / (va + vb + vc);
    return (p - (a + ab * (vb * fDenominator) + ac * (vc * fDenominator))).Length();
}

// Tries each triangle and keeps the smallest distance. A skin without a full triangle answers
// FLT_MAX, which fails an upper-bound check instead of passing it.
float DistanceToSkin(const CSkin& skin, const OxaVec3& p)
{
    // Anchor-relative vertices get the anchor added, so that they share the space of the leaf
    // positions they are compared with.
    const auto vertex = [&skin](uint32_t i) {
        const OxaVec3 v = skin.m_pVertices[i].in_vPosition.GetXYZ();
        return (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0 ? v + skin.m_vecAnchor : v;
    };
    float fBest = FLT_MAX;
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
        fBest = std::min(fBest, PointTriangleDistance(p, vertex(skin.m_pIndices[i]), vertex(skin.m_pIndices[i + 1]),
                                                      vertex(skin.m_pIndices[i + 2])));
    return fBest;
}

class LeafModel : public ::testing::Test
{
    protected:
        CRecordingSysApp m_sysApp;
        // Declared after the host it refers to, so it is destroyed first.
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(LeafModel, FloatingLeavesSitOnTheirOutAxesAtTheSetDistance)
{
    SLeafTree tree(false);
    const std::vector<CLeafNode*> vecLeaves = tree.Leaves();
    ASSERT_EQ(vecLeaves.size(), 20u);
    // The tolerance grows with the diagonal of the model's box, because float rounding grows with
    // the coordinates. The floor of 1 keeps it from vanishing on a small model.
    const float fScale = std::max(1.0f, (tree.m_kit.GetBox().m_vecMax - tree.m_kit.GetBox().m_vecMin).Length());
    for (const CLeafNode* pLeaf : vecLeaves)
    {
        ASSERT_TRUE(pLeaf->IsValidPosition());
        EXPECT_EQ(pLeaf->m_uiLeafFlags & CLeafNode::c_uiLeafAttached, 0);
        const SNodePropertyValue* pValues = pLeaf->m_pPropertyValues;
        const float fMin = pValues[eLeafRecordPlacementMinDistance].fValue;
        const float fMax = pValues[eLeafRecordPlacementMaxDistance].fValue;
        // A maximum below the minimum collapses the range, so the leaf sits at the minimum.
        const float fHi = std::max(fMin, fMax);
        const float u = std::max(0.0f, pValues[eLeafRecordPlacementDistance].fValue);
        float d = (fMin + (fHi - fMin) * std::pow(u, pValues[eLeafRecordPlacementExponent].fValue)) *
                  pLeaf->GetEffectiveSizeScalar();
        // A negative attach radius adds nothing. Otherwise the leaf moves out by the radius over
        // 0.85, unscaled by the size: a radius of 0.17 adds 0.2.
        if (pLeaf->m_fAttachRadius >= 0.0f)
            d += pLeaf->m_fAttachRadius / 0.85f;
        const OxaVec3 vecExpected = pLeaf->m_vecPos + pLeaf->m_matFrame.GetColumn(2) * d;
        EXPECT_LT((pLeaf->m_vecPosition - vecExpected).Length(), 1e-5f * fScale) << pLeaf->GetName();
        EXPECT_GT(d, 0.0f);
    }
    // Every leaf reported the deprecation to its generator.
    size_t nReporters = 0;
    // Equal messages are merged, so the reporters are counted and not the messages.
    for (const SMergedMessage& sMessage : tree.m_pLeaves->m_sMessageCollector.m_vecMergedMessages)
        if (sMessage.m_nId == CLeafNode::c_nMessageDeprecated)
            nReporters += sMessage.m_setReporters.size();
    EXPECT_EQ(nReporters, vecLeaves.size());

    // The model's restore brings every moved leaf back.
    for (CLeafNode* pLeaf : vecLeaves)
        pLeaf->ApplyLeafCulling(pLeaf->m_vecPosition + OxaVec3(0.5f, 0.0f, 0.0f));
    tree.m_kit.Model().RestoreLeafPositions();
    for (const CLeafNode* pLeaf : vecLeaves)
    {
        // Compared bit for bit: the restore has to give back the stored original, as subtracting
        // the offset could leave a rounding error.
        EXPECT_EQ(std::memcmp(&pLeaf->m_vecPosition, &pLeaf->m_vecOriginalPosition, sizeof(OxaVec3)), 0);
        EXPECT_EQ(pLeaf->m_vecCollisionOffset.Length(), 0.0f);
    }
}

TEST_F(LeafModel, WeldedLeavesSitOnTheTrunksSkin)
{
    SLeafTree tree(true);
    CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(tree.m_kit.Trunk());
    ASSERT_NE(pTrunk, nullptr);
    const CSkin* pSkin = pTrunk->GetLodGeometry(0, 0);
    ASSERT_NE(pSkin, nullptr);
    const float fScale = std::max(1.0f, (tree.m_kit.GetBox().m_vecMax - tree.m_kit.GetBox().m_vecMin).Length());
    size_t nAttached = 0;
    for (const CLeafNode* pLeaf : tree.Leaves())
    {
        // Leaves that missed the skin are passed over here, but the count after the loop has to
        // match all leaves, so a miss still fails the test.
        if ((pLeaf->m_uiLeafFlags & CLeafNode::c_uiLeafAttached) == 0)
            continue;
        ++nAttached;
        // A welded leaf is sunk below the surface along its out axis. Adding the sink back gives
        // the point that should touch the skin.
        const OxaVec3 vecOnSkin = pLeaf->m_vecPosition + pLeaf->m_matFrame.GetColumn(2) * pLeaf->GetScaledSink();
        EXPECT_LT(DistanceToSkin(*pSkin, vecOnSkin), 1e-4f * fScale) << pLeaf->GetName();
    }
    EXPECT_EQ(nAttached, tree.Leaves().size());
}

TEST_F(LeafModel, SamePointsOnOneAndFourThreads)
{
    std::vector<float> vecOne, vecFour;
    {
        // The count is set before the tree is built, since the constructor does the computing, and
        // is scoped so that the next block starts afresh.
        CScopedThreadCount threads(1);
        vecOne = SLeafTree(false).Points();
    }
    {
        CScopedThreadCount threads(4);
        vecFour = SLeafTree(false).Points();
    }
    ASSERT_EQ(vecOne.size(), 60u);
    // Bitwise, so even a last-digit difference from another order of summing fails.
    EXPECT_EQ(std::memcmp(vecOne.data(), vecFour.data(), vecOne.size() * sizeof(float)), 0);
}
