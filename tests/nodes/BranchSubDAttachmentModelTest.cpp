// Subdivision branches on a subdivision trunk in a computed model: each claims its own patch of the trunk's
// cage, the claims do not depend on the number of threads or on what an earlier computation claimed, the
// refined branches meet the refined trunk without a gap, and a decorator on the trunk wraps it from outside.
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Skin.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace
{
constexpr int32_t c_nFirstAttachMessage = 13; // "Failed to attach to parent", codes 1 to 3
constexpr int32_t c_nLastAttachMessage = 15;

bool PositionLess(const OxaVec3& a, const OxaVec3& b)
{
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

std::pair<OxaVec3, OxaVec3> PositionEdge(const OxaVec3& a, const OxaVec3& b)
{
    return PositionLess(b, a) ? std::pair{b, a} : std::pair{a, b};
}

bool EdgeLess(const std::pair<OxaVec3, OxaVec3>& a, const std::pair<OxaVec3, OxaVec3>& b)
{
    if (PositionLess(a.first, b.first) || PositionLess(b.first, a.first))
        return PositionLess(a.first, b.first);
    return PositionLess(a.second, b.second);
}

// A tree whose root refines its cage once, with a subdivision trunk and nBranches subdivision branches on it
// (rectangular attachments).
struct SSubDTree
{
        explicit SSubDTree(int nBranches) : m_kit({"subd", nBranches, 0, 0})
        {
            m_sysApp.m_nWindType = 7; // subdivision surfaces take the visual-effects wind only
            CTreeModel& model = m_kit.Model();
            model.m_bQuadSubdivision = true;
            model.m_pRootNode->GetGenerator()->GetDerivedProperties()[CStartNode::eRecordSubDLevel]->SetInt(1);
            EXPECT_TRUE(m_kit.SetTrunk("Skin:Type", 1.0f));
            EXPECT_TRUE(m_kit.Set(m_kit.Branches(), "Skin:Type", 1.0f));
        }
        CBranchNode* Trunk() const
        {
            return CSampleTreeKit::OnlyNode<CBranchNode>(m_kit.Trunk());
        }
        std::vector<CBranchNode*> Branches() const { return CSampleTreeKit::BranchNodes(*m_kit.Branches()); }

        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit;
};

// What one branch holds of the trunk after a computation.
struct SBranchClaims
{
        bool m_bPlaced = false;
        bool m_bFailed = false;
        std::vector<int32_t> m_vecClaimed;
        std::vector<OxaVec3> m_vecBoundary;
        std::vector<int32_t> m_vecMessages; // the attachment messages reported for it
        bool operator==(const SBranchClaims&) const = default;
};

// The trunk's offered faces are its own quads, corners in cyclic order facing outward from its spine, listed
// by the IDs of the vertex table's entries at the same positions.
void ExpectOfferedFacesAreTheTrunksQuads(const CBranchNode& trunk)
{
    const SubDAttachment& sTrunk = *trunk.m_pSubDAttachment;
    ASSERT_FALSE(sTrunk.m_vecFaces.empty());
    ASSERT_EQ(sTrunk.m_vecFaces.size(), sTrunk.m_vecFaceInfo.size());
    EXPECT_EQ(sTrunk.m_vecFaces.size(), sTrunk.m_vecCageFaces.size());
    EXPECT_EQ(sTrunk.m_vecFaces.size(), sTrunk.m_vecFaceRecords.size());
    for (size_t k = 0; k < sTrunk.m_vecFaces.size(); ++k)
    {
        const OxaVec3* c = sTrunk.m_vecFaces[k].m_avecCorners;
        // The first triangle's normal is zero where a face meets the trunk's tip in an edge.
        const OxaVec3 n = Cross(c[1] - c[0], c[2] - c[0]);
        const OxaVec3 vecArea = n + Cross(c[2] - c[0], c[3] - c[0]);
        const OxaVec3 vecCentre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
        OxaVec3 vecOut = vecCentre - trunk.m_vecSpine.front().m_vecPosition;
        for (const SFrameVertex& sPoint : trunk.m_vecSpine)
            if ((vecCentre - sPoint.m_vecPosition).Length() < vecOut.Length())
                vecOut = vecCentre - sPoint.m_vecPosition;
        EXPECT_GE(Dot(n, vecOut), 0.0f) << k;
        EXPECT_GT(Dot(vecArea, vecOut), 0.0f) << k;
        for (int i = 0; i < 4; ++i)
        {
            const int32_t nId = sTrunk.m_vecFaceInfo[k].m_anVertexIds[i];
            ASSERT_TRUE(nId >= 0 && static_cast<size_t>(nId) < sTrunk.m_vecVertices.size()) << k;
            EXPECT_EQ(c[i], sTrunk.m_vecVertices[static_cast<size_t>(nId)].m_vecPosition) << k;
        }
    }
}

// Reads every branch's hold on the trunk and checks what holds in any computed model: a placed branch holds
// faces and a failed one none (and reports why); no face is held twice; the trunk's face bytes and the
// polygons it hands the cage are taken exactly where a branch holds the face; each boundary is one closed
// loop over the outline of its branch's patch, through trunk cage vertices only.
std::vector<SBranchClaims> ReadClaims(const SSubDTree& tree)
{
    std::vector<SBranchClaims> vecClaims;
    const CBranchNode* pTrunk = tree.Trunk();
    EXPECT_NE(pTrunk, nullptr);
    if (pTrunk == nullptr || pTrunk->m_pSubDAttachment == nullptr)
        return vecClaims;
    const SubDAttachment& sTrunk = *pTrunk->m_pSubDAttachment;
    // The positions of the trunk cage vertices its faces use.
    std::set<OxaVec3, bool (*)(const OxaVec3&, const OxaVec3&)> setCage(PositionLess);
    for (const SSubDFaceInfo& sInfo : sTrunk.m_vecFaceInfo)
        for (const int32_t nId : sInfo.m_anVertexIds)
            setCage.insert(sTrunk.m_vecVertices[static_cast<size_t>(nId)].m_vecPosition);

    SMessageCollector& collector = tree.m_kit.Branches()->m_sMessageCollector;
    MergeMessages(&collector);
    std::vector<int> vecHolders(sTrunk.m_vecFaces.size(), 0);
    for (CBranchNode* pBranch : tree.Branches())
    {
        EXPECT_NE(pBranch->m_pSubDAttachment, nullptr);
        if (pBranch->m_pSubDAttachment == nullptr)
            continue;
        const SubDAttachment& sBranch = *pBranch->m_pSubDAttachment;
        SBranchClaims sClaims;
        sClaims.m_bPlaced = pBranch->TestState(CNode::c_uiStateValidPosition);
        sClaims.m_bFailed = pBranch->HasFailedAttachment();
        sClaims.m_vecClaimed = sBranch.m_vecClaimed;
        for (const SMergedMessage& sMessage : collector.m_vecMergedMessages)
            if (sMessage.m_nId >= c_nFirstAttachMessage && sMessage.m_nId <= c_nLastAttachMessage &&
                sMessage.m_setReporters.count(static_cast<CGrovanithBaseObject*>(pBranch)) != 0)
                sClaims.m_vecMessages.push_back(sMessage.m_nId);

        EXPECT_EQ(sClaims.m_bPlaced, !sClaims.m_vecClaimed.empty());
        EXPECT_FALSE(sClaims.m_bPlaced && sClaims.m_bFailed);
        // On a sound trunk an attachment fails only for a reason it reports (never silently).
        EXPECT_EQ(sClaims.m_vecMessages.size(), sClaims.m_bFailed ? 1u : 0u);
        if (sClaims.m_bFailed)
        {
            EXPECT_TRUE(pBranch->m_vecSpine.empty() && pBranch->m_sSkin.m_cSkin.m_uiNumIndices == 0);
        }

        // The outline of the patch: edges used by one claimed face, each as the pair of its end positions
        // (the trunk's tip ring has all its vertices at one point).
        std::map<std::pair<int32_t, int32_t>, int> mapEdges;
        for (const int32_t nFace : sClaims.m_vecClaimed)
        {
            EXPECT_TRUE(nFace >= 0 && static_cast<size_t>(nFace) < vecHolders.size()) << nFace;
            if (nFace < 0 || static_cast<size_t>(nFace) >= vecHolders.size())
                continue;
            ++vecHolders[static_cast<size_t>(nFace)];
            const int32_t* pIds = sTrunk.m_vecFaceInfo[static_cast<size_t>(nFace)].m_anVertexIds;
            for (int i = 0; i < 4; ++i)
                ++mapEdges[std::minmax(pIds[i], pIds[(i + 1) % 4])];
        }
        std::multiset<std::pair<OxaVec3, OxaVec3>,
                      bool (*)(const std::pair<OxaVec3, OxaVec3>&, const std::pair<OxaVec3, OxaVec3>&)>
            setOutline(EdgeLess);
        for (const auto& [edge, nUses] : mapEdges)
            if (nUses == 1)
                setOutline.insert(PositionEdge(sTrunk.m_vecVertices[static_cast<size_t>(edge.first)].m_vecPosition,
                                               sTrunk.m_vecVertices[static_cast<size_t>(edge.second)].m_vecPosition));
        for (const SSubDCageVertex& sVertex : sBranch.m_vecBoundary)
        {
            sClaims.m_vecBoundary.push_back(sVertex.m_vecPosition);
            EXPECT_EQ(setCage.count(sVertex.m_vecPosition), 1u) << "a boundary vertex that is no trunk cage vertex";
        }
        if (sClaims.m_bPlaced)
        {
            // Walking the loop uses up every outline edge once.
            const std::vector<OxaVec3>& vecLoop = sClaims.m_vecBoundary;
            EXPECT_EQ(vecLoop.size(), setOutline.size());
            for (size_t i = 0; i < vecLoop.size(); ++i)
            {
                const auto it = setOutline.find(PositionEdge(vecLoop[i], vecLoop[(i + 1) % vecLoop.size()]));
                EXPECT_NE(it, setOutline.end()) << "boundary step " << i << " is no outline edge";
                if (it != setOutline.end())
                    setOutline.erase(it);
            }
            EXPECT_TRUE(setOutline.empty());
        }
        vecClaims.push_back(sClaims);
    }
    const size_t nOffset = sTrunk.m_vecFaceRecords.size() - sTrunk.m_vecFaces.size();
    for (size_t k = 0; k < vecHolders.size(); ++k)
    {
        EXPECT_LE(vecHolders[k], 1) << "face " << k << " held twice";
        const uint8_t uFree = vecHolders[k] == 0 ? 1 : 0;
        EXPECT_EQ(sTrunk.m_vecFaces[k].m_uFree, uFree) << k;
        EXPECT_EQ(sTrunk.m_vecFaceInfo[k].m_uFree, uFree) << k;
        EXPECT_EQ(sTrunk.m_vecFaceRecords[nOffset + k].m_bFree, uFree) << k;
    }
    return vecClaims;
}

std::vector<SBranchClaims> ComputeClaims(int nBranches, int nThreads, float fBranchRadius)
{
    SSubDTree tree(nBranches);
    EXPECT_TRUE(tree.m_kit.Set(tree.m_kit.Branches(), "Skin:Radius:Absolute", fBranchRadius));
    EXPECT_TRUE(tree.m_kit.GetErrors().empty());
    CScopedThreadCount threads(nThreads);
    tree.m_kit.Model().Compute();
    if (tree.Trunk() == nullptr || tree.Trunk()->m_pSubDAttachment == nullptr)
    {
        ADD_FAILURE() << "no subdivision trunk";
        return {};
    }
    ExpectOfferedFacesAreTheTrunksQuads(*tree.Trunk());
    return ReadClaims(tree);
}

size_t CountPlaced(const std::vector<SBranchClaims>& vecClaims)
{
    return static_cast<size_t>(
        std::count_if(vecClaims.begin(), vecClaims.end(), [](const SBranchClaims& s) { return s.m_bPlaced; }));
}

// The closest point of the skin to p and the signed distance to it: positive on the side its normals face.
float SignedDistanceToSkin(const CSkin& skin, const OxaVec3& p)
{
    OxaVec3 vecClosest;
    float fDistance = 0.0f;
    const uint32_t uiFirst = skin.FindClosestSurfacePoint(p, vecClosest, fDistance, true);
    if (uiFirst == 0xFFFFFFFFu)
        return -FLT_MAX;
    OxaVec3 vecNormal;
    for (uint32_t i = 0; i < 3; ++i)
        vecNormal += skin.m_pVertices[skin.m_pIndices[uiFirst + i]].in_vNormal.GetXYZ();
    return Dot(p - vecClosest, vecNormal) >= 0.0f ? fDistance : -fDistance;
}
} // namespace

TEST(BranchSubDAttachmentModel, SixSiblingsClaimTheSamePatchesOnOneAndEightThreads)
{
    // Six branches of radius 0.5 on a trunk of radius 1: some footprints overlap, so some siblings conflict.
    const std::vector<SBranchClaims> vecOne = ComputeClaims(6, 1, 0.5f);
    const std::vector<SBranchClaims> vecEight = ComputeClaims(6, 8, 0.5f);
    ASSERT_EQ(vecOne.size(), 6u);
    EXPECT_GE(CountPlaced(vecOne), 2u);
    EXPECT_LT(CountPlaced(vecOne), 6u);
    EXPECT_EQ(vecOne, vecEight);
}

TEST(BranchSubDAttachmentModel, ClaimsAfterAChangeAreThoseOfAFreshComputation)
{
    // A computation holds its patches; the next one, with wider branches, must claim exactly as a model that
    // had the wider branches from the start: the branches' old claims belong to the trunk's old cage.
    SSubDTree tree(6);
    ASSERT_TRUE(tree.m_kit.Set(tree.m_kit.Branches(), "Skin:Radius:Absolute", 0.3f));
    tree.m_kit.Model().Compute();
    const std::vector<SBranchClaims> vecNarrow = ReadClaims(tree);
    ASSERT_TRUE(tree.m_kit.Set(tree.m_kit.Branches(), "Skin:Radius:Absolute", 0.6f));
    tree.m_kit.Model().Compute();
    const std::vector<SBranchClaims> vecWide = ReadClaims(tree);
    EXPECT_NE(vecNarrow, vecWide);
    EXPECT_EQ(vecWide, ComputeClaims(6, 1, 0.6f));
}

TEST(BranchSubDAttachmentModel, ApartBranchesJoinTheRefinedTrunkAndADecoratorWrapsIt)
{
    SSubDTree tree(3);
    CSampleTreeKit& kit = tree.m_kit;
    ASSERT_TRUE(kit.Set(kit.Branches(), "Skin:Radius:Absolute", 0.3f));
    ASSERT_TRUE(kit.Set(kit.Branches(), "Skin:Radius:+ % of parent", 0.0f));
    ASSERT_TRUE(kit.Set(kit.Branches(), "Spine:Orientation:Start angle", 0.5f)); // out at right angles
    // A finer trunk cage, and the branches away from its base and its tip.
    ASSERT_TRUE(kit.SetTrunk("Segments:Length:Absolute", 12.0f));
    ASSERT_TRUE(kit.SetTrunk("Segments:Radial:Absolute", 8.0f));
    ASSERT_TRUE(kit.Set(kit.Branches(), "Generation:First", 0.2f));
    ASSERT_TRUE(kit.Set(kit.Branches(), "Generation:Last", 0.7f));
    constexpr float c_fScale = 1.25f;
    CGenerator* pSleeve = kit.AddChildGenerator("Branch", kit.Trunk(), 2, 1);
    ASSERT_NE(pSleeve, nullptr);
    ASSERT_TRUE(kit.Set(pSleeve, "Decorator:Enabled", 1.0f));
    ASSERT_TRUE(kit.Set(pSleeve, "Decorator:Position", 1.0f));
    ASSERT_TRUE(kit.Set(pSleeve, "Decorator:Scale", c_fScale));
    kit.ComputeSynchronously();
    CBranchNode* pTrunk = tree.Trunk();
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pTrunk->m_pSubDAttachment, nullptr);
    ExpectOfferedFacesAreTheTrunksQuads(*pTrunk);

    // Every branch attached (result 0): placed, not failed, no message, its own patch.
    const std::vector<SBranchClaims> vecClaims = ReadClaims(tree);
    ASSERT_EQ(vecClaims.size(), 3u);
    for (const SBranchClaims& sClaims : vecClaims)
    {
        EXPECT_TRUE(sClaims.m_bPlaced);
        EXPECT_FALSE(sClaims.m_bFailed);
        EXPECT_TRUE(sClaims.m_vecMessages.empty());
        EXPECT_GE(sClaims.m_vecBoundary.size(), 4u);
    }

    // The refined skins: sound each, and together one surface whose shared edges run opposite ways.
    const CSkin* pTrunkRefined = pTrunk->GetSubDSkin(0);
    ASSERT_NE(pTrunkRefined, nullptr);
    ASSERT_GT(pTrunkRefined->m_uiNumIndices, 0u);
    ASSERT_EQ(pTrunkRefined->m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR, 0);
    std::map<OxaVec3, uint32_t, bool (*)(const OxaVec3&, const OxaVec3&)> mapWelded(PositionLess);
    std::vector<OxaVec3> vecPositions;
    std::vector<uint32_t> vecIndices;
    const auto addSkin = [&](const CSkin& skin) {
        for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
        {
            const OxaVec3 p = skin.m_pVertices[skin.m_pIndices[i]].in_vPosition.GetXYZ();
            const auto it = mapWelded.emplace(p, static_cast<uint32_t>(vecPositions.size())).first;
            if (it->second == vecPositions.size())
                vecPositions.push_back(p);
            vecIndices.push_back(it->second);
        }
    };
    EXPECT_TRUE(CMeshChecker(*pTrunkRefined).IsSound());
    addSkin(*pTrunkRefined);
    for (CBranchNode* pBranch : tree.Branches())
    {
        const CSkin* pRefined = pBranch->GetSubDSkin(0);
        ASSERT_NE(pRefined, nullptr);
        ASSERT_GT(pRefined->m_uiNumIndices, 0u);
        ASSERT_EQ(pRefined->m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR, 0);
        EXPECT_TRUE(CMeshChecker(*pRefined).IsSound());
        addSkin(*pRefined);
        // Its spine grows from its start snapped onto the trunk's cage (whose faces the trunk's skin holds).
        ASSERT_FALSE(pBranch->m_vecSpine.empty());
        EXPECT_EQ(pBranch->m_vecSpine.front().m_vecPosition, pBranch->m_vecPos);
        EXPECT_EQ(pBranch->m_pSubDAttachment->m_vecStart, pBranch->m_vecPos);
        EXPECT_LT(std::fabs(SignedDistanceToSkin(pTrunk->m_sSkin.m_cSkin, pBranch->m_vecPos)), 1e-4f);

        // Where the branch meets the trunk: its refined vertex nearest each boundary vertex lies on the
        // trunk's refined surface, within 1 % of its start radius.
        const float fTolerance = 0.01f * pBranch->m_fStartRadius;
        ASSERT_GT(fTolerance, 0.0f);
        for (const SSubDCageVertex& sCorner : pBranch->m_pSubDAttachment->m_vecBoundary)
        {
            OxaVec3 vecNearest = pRefined->m_pVertices[0].in_vPosition.GetXYZ();
            for (uint32_t i = 0; i < pRefined->m_uiNumVertices; ++i)
            {
                const OxaVec3 p = pRefined->m_pVertices[i].in_vPosition.GetXYZ();
                if ((p - sCorner.m_vecPosition).Length() < (vecNearest - sCorner.m_vecPosition).Length())
                    vecNearest = p;
            }
            OxaVec3 vecOnTrunk;
            float fDistance = 0.0f;
            pTrunkRefined->FindClosestSurfacePoint(vecNearest, vecOnTrunk, fDistance, true);
            EXPECT_LE(fDistance, fTolerance);
        }
    }
    EXPECT_TRUE(CMeshChecker(vecPositions, {}, {}, vecIndices).WindingConsistent());

    // The sleeve: the trunk's rings widened about their centres, so on or outside the trunk's skin and at
    // most (scale - 1) x the largest ring radius away.
    ASSERT_EQ(pSleeve->m_vecNodes.size(), 1u);
    auto* pDecorator = dynamic_cast<CBranchNode*>(pSleeve->m_vecNodes.front());
    ASSERT_NE(pDecorator, nullptr);
    const CSkin& sleeve = pDecorator->m_sSkin.m_cSkin;
    const CSkin& trunkSkin = pTrunk->m_sSkin.m_cSkin;
    ASSERT_GT(sleeve.m_uiNumVertices, 0u);
    EXPECT_EQ(sleeve.m_uiNumVertices, trunkSkin.m_uiNumVertices);
    // The largest distance of a trunk skin vertex from its ring's centre (displacement widens the rings).
    float fLargestRadius = 0.0f;
    for (const SFrameVertex& sRing : pTrunk->m_sSkin.m_vecRings)
        for (int k = 0; k < sRing.m_nVertexCount; ++k)
            fLargestRadius = std::max(
                fLargestRadius,
                (trunkSkin.m_pVertices[sRing.m_nFirstVertex + k].in_vPosition.GetXYZ() - sRing.m_vecPosition).Length());
    const float fReach = (c_fScale - 1.0f) * fLargestRadius;
    for (uint32_t i = 0; i < sleeve.m_uiNumVertices; ++i)
    {
        const OxaVec3 p = sleeve.m_pVertices[i].in_vPosition.GetXYZ();
        const float fAbove = SignedDistanceToSkin(trunkSkin, p);
        EXPECT_GE(fAbove, -1e-4f) << i;
        EXPECT_LE(fAbove, fReach + 1e-4f) << i;
    }
}
