// What decals and mesh details answer alike, on a decal set up by hand: the substitute cube, children's frames
// at plain and oriented anchors and the placements at them, growth by timing style, the season, the collision
// record and the collapse, and the level-of-detail records.
#include "nodes/DecalNode/DecalNode.h"
#include "GridMeshLevel.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/ChildPlacement.h"
#include "generators/Generator.h"
#include "model/AmbientOcclusion.h"
#include "model/CollisionRecords.h"
#include "model/TreeModel.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/MissingMeshCube.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <boost/container/deque.hpp>

#include <cmath>
#include <map>

namespace
{
// Every position edge of the mesh is run once each way: the surface is closed and consistently wound.
bool IsClosedByPositions(const CSkin& skin)
{
    std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> mapEdges;
    const auto key = [&](uint32_t i) {
        const OxaVec4& p = skin.m_pVertices[i].in_vPosition;
        return std::make_tuple(p.x, p.y, p.z);
    };
    for (uint32_t t = 0; t + 2 < skin.m_uiNumIndices; t += 3)
        for (uint32_t k = 0; k < 3; ++k)
            ++mapEdges[{key(skin.m_pIndices[t + k]), key(skin.m_pIndices[t + (k + 1) % 3])}];
    for (const auto& [edge, n] : mapEdges)
        if (n != 1 || mapEdges.count({edge.second, edge.first}) == 0)
            return false;
    return true;
}
} // namespace

TEST(MissingMeshCube, ABoxOnTheAttachmentPointFacingOut)
{
    CSkin skin;
    OxaBox box;
    BuildMissingMeshCube(skin, OxaVec3(0.0f, 0.0f, 0.0f), OxaMatrix3(), box, 2.0f);
    ASSERT_EQ(skin.m_uiNumVertices, 24u);
    EXPECT_EQ(skin.m_uiNumIndices, 36u);
    EXPECT_EQ(skin.m_uiNumQuadIndices, 0u);
    EXPECT_EQ(box.m_vecMin, OxaVec3(-1.0f, -1.0f, 0.0f));
    EXPECT_EQ(box.m_vecMax, OxaVec3(1.0f, 1.0f, 2.0f));
    const SSkinVertex& v0 = skin.m_pVertices[0];
    EXPECT_EQ(v0.in_vPosition, OxaVec4(1.0f, 1.0f, 2.0f, 1.0f));
    EXPECT_EQ(v0.in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(v0.in_vTexCoords.x, 1.0f);
    EXPECT_EQ(v0.in_vTexCoords.y, 1.0f);
    EXPECT_EQ(v0.in_vColor, 0xFFFFFFFFu);
    EXPECT_EQ(skin.m_pVertexData[0].vecSavedPosition.x, -FLT_MAX);
    CMeshChecker checker(skin);
    EXPECT_TRUE(checker.IsSound() || !checker.WindingConsistent()); // corners are not shared between faces
    EXPECT_TRUE(checker.FaceNormalsAgree(0.99f));
    EXPECT_TRUE(checker.NormalsOutward([](uint32_t, OxaVec3& c) {
        c = OxaVec3(0.0f, 0.0f, 1.0f);
        return true;
    }));
    EXPECT_TRUE(IsClosedByPositions(skin));

    // A turned frame and origin carry the box along; size 0 collapses it onto the origin.
    OxaMatrix3 matTurned = OxaMatrix3::FromColumns(OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), OxaVec3(1, 0, 0));
    BuildMissingMeshCube(skin, OxaVec3(5.0f, 0.0f, 0.0f), matTurned, box, 2.0f);
    EXPECT_EQ(box.m_vecMin, OxaVec3(5.0f, -1.0f, -1.0f));
    EXPECT_EQ(box.m_vecMax, OxaVec3(7.0f, 1.0f, 1.0f));
    BuildMissingMeshCube(skin, OxaVec3(3.0f, 4.0f, 5.0f), OxaMatrix3(), box, 0.0f);
    EXPECT_EQ(box.m_vecMin, OxaVec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(box.m_vecMax, OxaVec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(skin.m_uiNumVertices, 24u);

    // A larger skin keeps its storage.
    CSkin big;
    big.SetVertexCount(100);
    big.SetTriangleIndexCount(300);
    big.SetQuadIndexCount(8);
    big.m_uiNumQuadIndices = 8;
    SSkinVertex* pBlock = big.m_pVertices;
    BuildMissingMeshCube(big, OxaVec3(), OxaMatrix3(), box, 1.0f);
    EXPECT_EQ(big.m_pVertices, pBlock);
    EXPECT_EQ(big.m_uiVertexCapacity, 100u);
    EXPECT_EQ(big.m_uiNumVertices, 24u);
    EXPECT_EQ(big.m_uiNumIndices, 36u);
    EXPECT_EQ(big.m_uiNumQuadIndices, 0u);
}

namespace
{
class CSurfaceSysApp : public CLeafMeshSysApp
{
    public:
        std::string GetApplicationDir() override { return std::string(GROVANITH_TEST_DATA_DIR) + "/.."; }
};

// A decal of a generator, placed by hand on a flat two-triangle skin (the unit square in the x-y plane), with a
// mesh asset whose level 0 carries the anchors a test gives it.
class SurfaceMeshTest : public ::testing::Test
{
    protected:
        SurfaceMeshTest()
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_decal.SetGenerator(m_pGenerator.get());
            m_pGenerator->ComputeNodePropertyValues(&m_decal, false, true);
            ClearMessages();
            std::string strName = "anchored";
            CAssets& assets = m_model.GetAssets();
            SMeshInfo& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
            sMesh.Lods.assign(1, SMeshLod());
            FillLeafMeshGridLevel(sMesh.Lods[0], 1);
            m_nMesh = assets.m_asMeshes.back().ID;
            m_decal.m_nMeshId = m_nMesh;
            m_decal.m_nMaterialId = 1;
            m_decal.m_vecPos = OxaVec3(0.0f, 0.0f, 0.0f);
            CSkin& skin = m_decal.MainSkin();
            skin.SetVertexCount(4);
            const OxaVec3 aCorners[4] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {-0.5f, 1, 0}};
            for (uint32_t i = 0; i < 4; ++i)
                skin.m_pVertices[i].in_vPosition = OxaVec4(aCorners[i].x, aCorners[i].y, aCorners[i].z, 1.0f);
            skin.SetTriangleIndexCount(6);
            const uint32_t auiIndices[6] = {0, 1, 2, 0, 2, 3};
            std::copy(std::begin(auiIndices), std::end(auiIndices), skin.m_pIndices);
            m_decal.GetLodRecord(0)->m_nMeshLevel = 0;
            m_decal.SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin | CNode::c_uiStateHierarchyValid, true);
            m_decal.SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
        }
        ~SurfaceMeshTest() override { ClearMessages(); }
        void ClearMessages() { InitMessageCollector(&m_pGenerator->m_sMessageCollector); }

        SMeshLod& Level() { return m_model.GetAssets().GetMeshInfo(m_nMesh)->Lods[0]; }
        bool Frame(int nAnchor, OxaVec3& P, OxaMatrix3& F, float& fDistance, float& fWeight, float fAngle = 0.0f)
        {
            OxaMatrix3 matAttach;
            return m_decal.EvaluateFrame(nAnchor, P, F, matAttach, fDistance, 0.0f, fAngle, fWeight, nullptr, 0,
                                         nullptr, 0);
        }
        void SetValue(int nRecord, float fValue) { m_decal.m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int32_t nValue) { m_decal.m_pPropertyValues[nRecord].nValue = nValue; }
        bool Reported(int32_t nMessage) const
        {
            for (const std::vector<SMessageReport>& vecThread : m_pGenerator->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecThread)
                    if (s.m_nId == nMessage)
                        return true;
            for (const SMessageReport& s : m_pGenerator->m_sMessageCollector.m_vecOverflowReports)
                if (s.m_nId == nMessage)
                    return true;
            return false;
        }

        CSurfaceSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CDecalNode m_template;
        CDecalNode m_decal;
        int32_t m_nMesh = 0;
};
} // namespace

TEST_F(SurfaceMeshTest, PlainAndOrientedAnchorFrames)
{
    SMeshAnchor sPlain;
    sPlain.Triangle = 0;
    sPlain.FirstWeights[0] = 1.0f;          // P at corner 0 (-0.5, 0, 0)
    sPlain.SecondWeights[2] = 1.0f;         // Q at corner 2 (0.5, 1, 0)
    Level().Anchors = {sPlain};
    m_decal.m_fDistanceFromParentBase = 2.0f;
    OxaVec3 P;
    OxaMatrix3 F;
    float fDistance = -1.0f, fWeight = -1.0f;
    ASSERT_TRUE(Frame(0, P, F, fDistance, fWeight));
    EXPECT_EQ(P, OxaVec3(-0.5f, 0.0f, 0.0f));
    EXPECT_NEAR(fDistance, 0.5f + 2.0f, 1e-6f);
    EXPECT_EQ(fWeight, 1.0f);
    // Before the turns the frame is X = D x N, Y = D, Z = X x D with D along (1, 1, 0) and N = +Z; the quarter
    // turn back about Y puts X' = Z and Z' = -X.
    const OxaVec3 D = OxaVec3(1.0f, 1.0f, 0.0f).Normalized();
    const OxaVec3 X = Cross(D, OxaVec3(0.0f, 0.0f, 1.0f)).Normalized();
    const OxaVec3 Z = Cross(X, D);
    EXPECT_LT((F.GetColumn(0) - Z).Length(), 1e-5f);
    EXPECT_LT((F.GetColumn(1) - D).Length(), 1e-5f);
    EXPECT_LT((F.GetColumn(2) + X).Length(), 1e-5f);
    // The second placement value turns it by quarter turns about its Z.
    OxaMatrix3 G;
    ASSERT_TRUE(Frame(0, P, G, fDistance, fWeight, 1.0f));
    EXPECT_LT((G.GetColumn(1) + F.GetColumn(0)).Length(), 1e-5f);

    // Oriented anchors win over plain ones; distance and weight are written for them too, and a stored direction
    // exactly opposite to the face normal turns half over without NaN.
    SMeshLeafReference sOriented;
    sOriented.Triangle = 0;
    sOriented.Position = OxaVec3(0.0f, 1.0f, 0.0f); // corner 1 (0.5, 0, 0)
    sOriented.AxisX = OxaVec3(1, 0, 0);
    sOriented.AxisY = OxaVec3(0, 1, 0);
    sOriented.AxisZ = OxaVec3(0, 0, 1);
    sOriented.TriangleTangent = OxaVec3(1, 0, 0);
    for (const OxaVec3& vecDirection : {OxaVec3(0, 0, -1), OxaVec3(0, 0, 1), OxaVec3(1, 0, 0)})
    {
        sOriented.TriangleNormal = vecDirection;
        Level().LeafReferences = {sOriented};
        fDistance = fWeight = -1.0f;
        ASSERT_TRUE(Frame(0, P, F, fDistance, fWeight));
        EXPECT_EQ(P, OxaVec3(0.5f, 0.0f, 0.0f));
        EXPECT_NEAR(fDistance, 2.5f, 1e-6f);
        EXPECT_EQ(fWeight, 1.0f);
        for (int i = 0; i < 9; ++i)
            EXPECT_TRUE(std::isfinite(F[i])) << i;
        EXPECT_NEAR(Dot(Cross(F.GetColumn(0), F.GetColumn(1)), F.GetColumn(2)), 1.0f, 1e-4f)
            << "a rotation, not a mirror";
    }
    // With d = -N the direction is carried onto N already; the reversed offset (-X) then turns about N onto the
    // edge tangent N x (B - A) = +Y, which carries the local Y onto +X.
    sOriented.TriangleNormal = OxaVec3(0, 0, -1);
    Level().LeafReferences = {sOriented};
    ASSERT_TRUE(Frame(0, P, F, fDistance, fWeight));
    EXPECT_LT((F.GetColumn(1) - OxaVec3(1.0f, 0.0f, 0.0f)).Length(), 1e-5f);
}

TEST_F(SurfaceMeshTest, AnchorsOutsideTheirListsReportAndOfferNoFrame)
{
    SMeshAnchor sAnchor;
    sAnchor.FirstWeights[0] = 1.0f;
    sAnchor.SecondWeights[1] = 1.0f;
    OxaVec3 P;
    OxaMatrix3 F;
    float fDistance = 0.0f, fWeight = 0.0f;
    struct SCase
    {
            int nAnchor;
            int32_t nTriangle;
    };
    // Past the list, negative, a triangle past the index list and one that starts two short of its end.
    for (const SCase& sCase : {SCase{1, 0}, SCase{-2, 0}, SCase{0, 6}, SCase{0, 4}, SCase{0, -3}})
    {
        SCOPED_TRACE(testing::Message() << sCase.nAnchor << " " << sCase.nTriangle);
        sAnchor.Triangle = sCase.nTriangle;
        Level().Anchors = {sAnchor};
        ClearMessages();
        EXPECT_FALSE(Frame(sCase.nAnchor, P, F, fDistance, fWeight));
        EXPECT_TRUE(Reported(62));
    }
    sAnchor.Triangle = 3;
    Level().Anchors = {sAnchor};
    ClearMessages();
    EXPECT_TRUE(Frame(0, P, F, fDistance, fWeight));
    EXPECT_FALSE(Reported(62));
}

TEST_F(SurfaceMeshTest, ChildrenOnlyAtTheAnchorsOfTheFilteredGroup)
{
    std::vector<SMeshAnchor> vecAnchors(4);
    const int32_t anGroups[4] = {1, 2, 1, 2};
    for (size_t i = 0; i < 4; ++i)
    {
        vecAnchors[i].AnchorId = anGroups[i];
        vecAnchors[i].PivotDistance = 0.2f * static_cast<float>(i + 1);
        vecAnchors[i].FirstWeights[0] = 1.0f;
    }
    Level().Anchors = vecAnchors;
    CGenerator child(&m_model, &m_template);
    ChildPlacementQueue queue;
    m_decal.PlaceOnMesh(queue, &child, 17, 2, 0.0f, 1.0f);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].m_nAnchorIndex, 1);
    EXPECT_EQ(queue[1].m_nAnchorIndex, 3);
    EXPECT_FLOAT_EQ(queue[1].m_fPosition, 0.8f);
    queue.clear();
    m_decal.PlaceOnMesh(queue, &child, 17, 0, 0.3f, 0.7f);
    ASSERT_EQ(queue.size(), 2u) << "the range filter keeps 0.4 and 0.6";
    EXPECT_NEAR(queue[0].m_fRangePosition, 0.25f, 1e-5f);
    // No mesh, no placements.
    queue.clear();
    m_decal.m_nMeshId = -3;
    m_decal.PlaceOnMesh(queue, &child, 17, 0, 0.0f, 1.0f);
    EXPECT_TRUE(queue.empty());
}

namespace
{
// A parent that grows as a test says, answers every growth frame at the origin and reports its levels empty
// as a test says.
class CGrowingParent : public TNodeType<CGrowingParent, 1, 1, 2>
{
    public:
        SGuid GetClassGuid() const override { return SGuid::FromWords(1, 2); }
        std::string GetClassName() const override { return "GrowingParent"; }
        std::string GetDisplayName() const override { return "GrowingParent"; }
        SGuid GetTypeGuid() const override { return SGuid::FromWords(3, 4); }
        bool EvaluateFrame(int, OxaVec3&, OxaMatrix3&, OxaMatrix3&, float&, float, float, float&, SWeldPoint*,
                           uint32_t, CGenerator*, int) override
        {
            return false;
        }
        bool GetGrowthInfo(SGrowthState& sState) const override
        {
            sState = m_sGrowth;
            return m_sGrowth.bHasGrowth;
        }
        float GetGrowthDelay(float /*fLength*/) const override { return 0.0f; }
        bool EvaluateGrowthFrame(int, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3&, float, float) override
        {
            vecPoint = OxaVec3(0.0f, 0.0f, 0.0f);
            matFrame = OxaMatrix3();
            return true;
        }
        bool IsLodEmpty(int nLod) const override { return nLod == m_nEmptyLod; }

        SGrowthState m_sGrowth;
        int m_nEmptyLod = -1;
};

class SurfaceMeshParentTest : public SurfaceMeshTest
{
    protected:
        SurfaceMeshParentTest() { m_parent.AddChild(&m_decal); }
        ~SurfaceMeshParentTest() override { m_decal.LinkTo(nullptr, false); }

        CGrowingParent m_parent;
};
} // namespace

TEST_F(SurfaceMeshParentTest, GrowthByTimingStyle)
{
    m_model.m_sTimelineData.m_bGrowth = true;
    m_model.m_sTimelineData.m_fLeafRate = 1.0f;
    m_decal.PrepareGrowthState();
    ASSERT_NE(m_decal.GetGrowth(), nullptr);
    m_parent.m_sGrowth.fSize = m_parent.m_sGrowth.fFullSize = 1.0f;
    m_parent.m_sGrowth.fSpeedScale = 1.0f;
    m_parent.m_sGrowth.fGrownFraction = 0.5f;
    SetValue(eDecalRecordGrowthSpeedScale, 1.0f);
    SetValue(eDecalRecordGrowthTimingStartPercent, 0.0f);
    auto* pSpeedProperty = static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[eDecalRecordGrowthSpeedScale]);
    ASSERT_NE(pSpeedProperty, nullptr);
    ASSERT_NE(pSpeedProperty->GetProfileSpline(), nullptr);
    // The speed curve as a rising line: the growth fraction is the elapsed share itself.
    pSpeedProperty->GetProfileSpline()->SetPreset(4);
    struct SCase
    {
            const char* szName;
            int nStyle;
            bool bParentGrows;
            float fFrame;
            float fFraction;       // -1 for hidden
            float fGrownPosition;  // along the grown parent, for a shown node
    };
    // The node sits at 0.6 along a parent grown half-way. "In place" takes the elapsed frames as they are;
    // "Parent", and any node on a parent without growth, takes them over a third of the time, clamped.
    const SCase asCases[] = {
        {"in place", 0, true, 0.5f, 0.5f, 0.6f},
        {"in place, not started", 0, true, 0.0f, -1.0f, 0.0f},
        {"parent, clamped", 1, true, 0.5f, 1.0f, 0.3f},
        {"parent, a third of the way", 1, true, 0.2f, 0.2f / 0.333f, 0.3f},
        {"parent, not started", 1, true, 0.0f, -1.0f, 0.0f},
        {"the parent's start and end", 2, true, 0.2f, 0.5f, 0.3f},
        {"a parent without growth", 0, false, 0.1f, 0.1f / 0.333f, 0.3f},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szName);
        SetInt(eDecalRecordGrowthTimingStyle, sCase.nStyle);
        m_parent.m_sGrowth.bHasGrowth = sCase.bParentGrows;
        m_model.m_sTimelineData.m_fGrowthFrame = sCase.fFrame;
        m_decal.GetGrowth()->m_fParentPosition = 0.6f;
        m_decal.GetGrowth()->m_fGrownParentPosition = -1.0f;
        m_decal.GetGrowth()->m_fSize = 1.0f;
        m_decal.GetGrowth()->m_uiValid = 1;
        m_decal.MainSkin().m_uiNumVertices = 4;
        m_decal.ComputeGrowth();
        if (sCase.fFraction < 0.0f)
        {
            EXPECT_TRUE(m_decal.TestState(CNode::c_uiStateHiddenByGrowth));
            EXPECT_EQ(m_decal.MainSkin().m_uiNumVertices, 0u);
            EXPECT_EQ(m_decal.GetGrowth()->m_fGrowthFraction, -1.0f);
        }
        else
        {
            EXPECT_FALSE(m_decal.TestState(CNode::c_uiStateHiddenByGrowth));
            EXPECT_NEAR(m_decal.GetGrowth()->m_fGrowthFraction, sCase.fFraction, 1e-5f);
            EXPECT_NEAR(m_decal.GetGrowth()->m_fGrownParentPosition, sCase.fGrownPosition, 1e-6f);
        }
    }
    m_parent.m_sGrowth.bHasGrowth = true;
    // Style "Parent" under a parent that does not move starts at the parent's start instead of dividing by 0.
    m_parent.m_sGrowth.fSpeedScale = 0.0f;
    SetInt(eDecalRecordGrowthTimingStyle, 1);
    SetValue(eDecalRecordGrowthTimingStartPercent, 1.0f);
    m_model.m_sTimelineData.m_fGrowthFrame = 0.5f;
    m_decal.GetGrowth()->m_uiValid = 1;
    m_decal.ComputeGrowth();
    EXPECT_EQ(m_decal.GetGrowth()->m_fStartFrame, 0.0f);
    EXPECT_TRUE(std::isfinite(m_decal.GetGrowth()->m_fGrowthFraction));
}

TEST_F(SurfaceMeshParentTest, LevelsOfDetail)
{
    m_decal.AllocateLodRecords(3);
    ASSERT_EQ(m_decal.GetLodRecordCount(), 2);
    std::vector<CSkin*> vecSkins;
    m_decal.SetupLods(vecSkins);
    ASSERT_EQ(vecSkins.size(), 1u);
    EXPECT_EQ(vecSkins[0], &m_decal.MainSkin());
    m_decal.m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
    m_decal.m_vecPlacementPoint = OxaVec3(4.0f, 5.0f, 6.0f);
    for (uint32_t i = 0; i < 4; ++i)
        m_decal.MainSkin().m_pVertices[i].in_vNormal = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
    const SVisibilityInfo sInfo;
    const SVisibilityInfo* pInfo = &sInfo;

    // The parent's level 1 is empty: the main skin shrinks into the placement point.
    m_parent.m_nEmptyLod = 1;
    m_decal.ComputeLodGeometry(1, false, 0.5f, 0, 0, *pInfo, false);
    EXPECT_TRUE(m_decal.IsLodEmpty(1));
    EXPECT_EQ(m_decal.MainSkin().m_pVertices[2].in_vLodData.GetXYZ(), m_decal.m_vecPlacementPoint);
    // The remove flag alone: into the node's position.
    m_parent.m_nEmptyLod = -1;
    m_decal.ComputeLodGeometry(1, true, 0.5f, 0, 0, *pInfo, false);
    EXPECT_EQ(m_decal.MainSkin().m_pVertices[2].in_vLodData.GetXYZ(), m_decal.m_vecPos);
    // An empty main skin marks the level empty.
    m_decal.GetLodRecord(2)->m_bEmpty = false;
    m_decal.MainSkin().m_uiNumVertices = 0;
    m_decal.ComputeLodGeometry(2, false, 1.0f, 0, 0, *pInfo, false);
    EXPECT_TRUE(m_decal.IsLodEmpty(2));
}

TEST_F(SurfaceMeshTest, CollisionRecordsAndTheCollapse)
{
    m_decal.m_vecPos = OxaVec3(-0.01f, 0.0f, 0.0f);
    m_decal.m_fAngleStartPercent = 0.0f;
    SetInt(eDecalRecordCollisionStyle, 0);
    SetValue(eDecalRecordCollisionWeight, 2.0f);
    SetValue(eDecalRecordCollisionSphereThreshold, 0.5f);
    SetValue(eDecalRecordCollisionPivotThreshold, 0.2f);
    SetInt(eDecalRecordShadePruningStyle, 2);
    SetValue(eDecalRecordShadePruningThreshold, 0.2f);
    CollisionMap mapCollision;
    m_decal.RestoreCollisionPositions(mapCollision, false);
    ASSERT_EQ(mapCollision.size(), 1u);
    const SCollisionGroup& sGroup = mapCollision.begin()->second;
    ASSERT_EQ(sGroup.m_vecRecords.size(), 1u);
    const SCollisionRecord& r = sGroup.m_vecRecords[0];
    EXPECT_FLOAT_EQ(r.m_fWeight, 2.0f * RandomTable[6835]) << "the index sum -1 read unsigned";
    EXPECT_FLOAT_EQ(r.m_fSphereScale, 0.0625f);
    EXPECT_FALSE(r.m_bSphereTest);
    EXPECT_TRUE(r.m_bIgnoreParent);
    EXPECT_FLOAT_EQ(r.m_fShadeThreshold, -0.2f);
    EXPECT_FLOAT_EQ(r.m_fPivotDistance, 0.2f);
    EXPECT_EQ(r.m_vecBoxMin, OxaVec3(-0.5f, 0.0f, 0.0f));
    EXPECT_EQ(r.m_uiIndexCount, 6u);
    EXPECT_EQ(r.m_pNode, &m_decal);
    EXPECT_TRUE(m_decal.HasCollisionGeometry());

    // "Nothing" registers nothing while the model does not prune by shade.
    SetInt(eDecalRecordCollisionStyle, 3);
    CollisionMap mapNothing;
    m_decal.RestoreCollisionPositions(mapNothing, false);
    EXPECT_TRUE(mapNothing.empty());
    EXPECT_FALSE(m_decal.HasCollisionGeometry());
    m_model.m_bShadePruning = true;
    m_decal.RestoreCollisionPositions(mapNothing, false);
    EXPECT_EQ(mapNothing.size(), 1u);

    m_decal.CollisionUpdate();
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_decal.MainSkin().m_pVertices[i].in_vPosition.GetXYZ(), OxaVec3(0.0f, 0.0f, 0.0f));
}

TEST_F(SurfaceMeshTest, SeasonAndTheGrowthWizard)
{
    bool bFallen = false, bDropped = true;
    SetValue(eDecalRecordSeasonDropTime, 1.0f);
    SetValue(eDecalRecordSeasonTimeScale, 1.0f);
    SetValue(eDecalRecordSeasonStartOffset, 0.0f);
    m_model.m_sTimelineData.m_fSeason = 1.0f;
    EXPECT_FLOAT_EQ(m_decal.GetSeasonPosition(bFallen, bDropped), 1.0f);
    EXPECT_FALSE(bDropped) << "drop time 1 never drops";
    SetValue(eDecalRecordSeasonDropTime, 0.5f);
    m_decal.GetSeasonPosition(bFallen, bDropped);
    EXPECT_TRUE(bDropped);
    EXPECT_TRUE(bFallen);

    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    m_decal.SetDefaultGrowthCurves(vecProperties, true, 1);
    EXPECT_EQ(vecProperties[eDecalRecordGrowthTimingStyle]->GetInt(), 0);
    m_decal.SetDefaultGrowthCurves(vecProperties, false, 1);
    EXPECT_EQ(vecProperties[eDecalRecordGrowthTimingStyle]->GetInt(), 1);
    auto* pSpeed = static_cast<CSplineProperty*>(vecProperties[eDecalRecordGrowthSpeedScale]);
    EXPECT_FLOAT_EQ(pSpeed->m_fValue, 0.25f);
    EXPECT_FLOAT_EQ(pSpeed->m_fVariance, 0.05f);
}

namespace
{
// A parent whose surface is a flat square in the x-y plane (facing +z, or -z when flipped), for the decal's rays.
class CFlatParent : public CGrowingParent
{
    public:
        explicit CFlatParent(bool bFlipped)
        {
            m_skin.SetVertexCount(4);
            const OxaVec3 aCorners[4] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
            for (uint32_t i = 0; i < 4; ++i)
                m_skin.m_pVertices[i].in_vPosition = OxaVec4(aCorners[i].x, aCorners[i].y, aCorners[i].z, 1.0f);
            m_skin.SetTriangleIndexCount(6);
            const uint32_t auiUp[6] = {0, 1, 2, 0, 2, 3};
            const uint32_t auiDown[6] = {0, 2, 1, 0, 3, 2};
            std::copy(std::begin(auiUp), std::end(auiUp), m_skin.m_pIndices);
            if (bFlipped)
                std::copy(std::begin(auiDown), std::end(auiDown), m_skin.m_pIndices);
        }
        CSkin* GetLodGeometry(int nGroup, int nLod) override { return nGroup == 0 && nLod == 0 ? &m_skin : nullptr; }

        CSkin m_skin;
};

class SurfaceMeshFlatParentTest : public SurfaceMeshTest
{
    protected:
        void Lay(bool bFlipped, int nFailures, float fLimit)
        {
            m_pParent = std::make_unique<CFlatParent>(bFlipped);
            m_pParent->AddChild(&m_decal);
            // The mesh's plane on the parent's, the rays down its normal.
            m_decal.m_matFrame = OxaMatrix3();
            m_decal.m_matPlacementFrame =
                OxaMatrix3::FromColumns(OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), OxaVec3(0, -1, 0));
            SetValue(eDecalRecordMeshScaleAbsolute, 1.0f);
            SetValue(eDecalRecordMeshScalePlusPercentOfParent, 0.0f);
            SetValue(eDecalRecordDecalOffset, 0.1f);
            SetValue(eDecalRecordDecalHeightAmount, 0.0f);
            SetInt(eDecalRecordDecalFailures, nFailures);
            SetValue(eDecalRecordDecalFailuresStretchLimit, fLimit);
            m_decal.SetState(CNode::c_uiStateValidPosition, true);
            m_decal.ComputeGeometry();
        }
        ~SurfaceMeshFlatParentTest() override { m_decal.LinkTo(nullptr, false); }

        std::unique_ptr<CFlatParent> m_pParent;
};
} // namespace

TEST_F(SurfaceMeshFlatParentTest, FlatParentFlatMeshAndBackFacingHits)
{
    // Every vertex travels as far: no stretch, nothing fails under "Discard" even at limit 0.
    Lay(false, 1, 0.0f);
    ASSERT_TRUE(m_decal.TestState(CNode::c_uiStateValidPosition));
    ASSERT_EQ(m_decal.MainSkin().m_uiNumVertices, 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(m_decal.MainSkin().m_pVertices[i].in_vPosition.z, 0.01f, 1e-6f) << "lifted 0.1 x 1 x 0.1";
        EXPECT_NEAR(m_decal.MainSkin().m_pVertices[i].in_vNormal.z, 1.0f, 1e-6f);
    }
    m_decal.LinkTo(nullptr, false);
    // Met from behind: "Discard" fails the decal, "Keep" keeps it.
    Lay(true, 1, 10.0f);
    EXPECT_FALSE(m_decal.TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(m_decal.MainSkin().m_uiNumVertices, 0u);
    m_decal.LinkTo(nullptr, false);
    Lay(true, 0, 10.0f);
    EXPECT_TRUE(m_decal.TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(m_decal.MainSkin().m_uiNumVertices, 4u);
}

TEST_F(SurfaceMeshTest, LevelChoiceByLevelCountOffsetAndIndex)
{
    // The resolution curve at 1 whatever the model's resolution: the choice follows the mesh index x alone.
    auto* pResolution = static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[eDecalRecordMeshResolution]);
    pResolution->AllocateProfileSpline();
    pResolution->GetProfileSpline()->SetPreset(1);
    const auto levels = [](int n, int nEmpty) {
        SMeshInfo sMesh;
        sMesh.Lods.assign(static_cast<size_t>(n), SMeshLod());
        for (int i = 0; i < n; ++i)
            if (i != nEmpty)
                sMesh.Lods[static_cast<size_t>(i)].Vertices.resize(3);
        return sMesh;
    };
    struct SCase
    {
            int nLevels;
            int nEmpty; // the one level without vertices, -1 for none
            float x;
            int nOffset;
            int nExpected;
    };
    const SCase asCases[] = {
        // Three levels: int(2 - 2 x + 0.75).
        {3, -1, 1.0f, 0, 0},
        {3, -1, 0.3f, 0, 2},  // 2.15
        {3, -1, 0.45f, 0, 1}, // 1.85
        {3, -1, 0.7f, 0, 1},  // 1.35
        {3, -1, 0.9f, 0, 0},  // 0.95
        {3, -1, 0.0f, 0, 2},
        {3, -1, 0.9f, 1, 1},
        {3, -1, 0.0f, 1, 2},  // clamped
        {3, 2, 0.3f, 0, 1},
        {3, 1, 0.7f, 0, 0},
        // Other counts: int((n - 1)(1 - x) + 0.5).
        {5, -1, 0.3f, 0, 3},  // 3.3
        {5, -1, 0.4f, 0, 2},  // 2.9
        {5, -1, 0.9f, 0, 0},  // 0.9
        {5, -1, 0.3f, 1, 4},
        {5, -1, 0.0f, 2, 4},  // at most the last level
        {5, 3, 0.3f, 0, 2},   // down to a level with vertices
        {2, -1, 0.6f, 0, 0},  // 0.9
        {2, -1, 0.4f, 0, 1},  // 1.1
    };
    for (const SCase& c : asCases)
    {
        SCOPED_TRACE(testing::Message() << c.nLevels << " levels, empty " << c.nEmpty << ", x " << c.x << ", offset "
                                        << c.nOffset);
        SetInt(eDecalRecordMeshMeshLODOffset, c.nOffset);
        const SMeshInfo sMesh = levels(c.nLevels, c.nEmpty);
        EXPECT_EQ(m_decal.ChooseMeshLevel(&sMesh, c.x), c.nExpected);
    }
}

TEST_F(SurfaceMeshTest, ALevelChoiceOfNoLevelBuildsNothing)
{
    // A one-level mesh, a resolution curve at 0 and a generator whose children are all hidden: no level.
    m_pGenerator->m_bNoVisibleChildren = true;
    auto* pResolution = static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[eDecalRecordMeshResolution]);
    pResolution->AllocateProfileSpline();
    pResolution->GetProfileSpline()->SetPreset(2);
    EXPECT_EQ(m_decal.ChooseMeshLevel(m_model.GetAssets().GetMeshInfo(m_nMesh), 0.0f), CDecalNode::c_nNoLevel);
    SSurfaceMeshLod& sRecord = *m_decal.GetLodRecord(0);
    sRecord.m_bEmpty = false;
    m_decal.BuildDecalSkin(sRecord, 0, 0.0f);
    EXPECT_EQ(m_decal.MainSkin().m_uiNumVertices, 0u);
    EXPECT_TRUE(sRecord.m_bEmpty);
    // Without the placeholder flag the mesh's only level.
    m_pGenerator->m_bNoVisibleChildren = false;
    EXPECT_EQ(m_decal.ChooseMeshLevel(m_model.GetAssets().GetMeshInfo(m_nMesh), 0.0f), 0);
}
