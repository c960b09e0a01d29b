// The zone's placement phase: the centre pushed out by the distance band, the frame turned by the alignment, hang
// and rotations, the radius, "Place at origin", the disc skins, and the mesh skin with its level, size, ground
// plane and weighted triangle table.
#include "nodes/ZoneNode/ZoneNode.h"
#include "MeshChecker.h"
#include "PlacementNodeRig.h"
#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float c_fPi = 3.14159265f;

class ZonePlacementTest : public TPlacementNodeFixture<CZoneNode>
{
    protected:
        ZonePlacementTest() : TPlacementNodeFixture<CZoneNode>("Zone")
        {
            // The parent reports an attachment radius of 0.85: the zone is pushed out by exactly 1.
            m_pParent->m_fAttachRadius = 0.85f;
            m_pZone = AddNode();
        }
        void SetValue(int nRecord, float fValue) { m_pZone->m_pPropertyValues[nRecord].fValue = fValue; }
        void SetFlag(int nRecord, bool bOn) { m_pZone->m_pPropertyValues[nRecord].nValue = bOn ? 1 : 0; }
        void Place() { ASSERT_TRUE(m_pZone->ComputePlacement()); }
        // A mesh asset of one level, and the zone showing it with the identity frame at the parent's point.
        int UseMesh(const std::vector<OxaVec3>& vecPositions, const std::vector<int32_t>& vecIndices)
        {
            std::string strName = "zone mesh";
            CAssets& assets = m_model.GetAssets();
            SMeshInfo& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
            SMeshLod& sLevel = sMesh.Lods[0];
            for (const OxaVec3& p : vecPositions)
            {
                SMeshVertex sVertex;
                sVertex.Position = p;
                sVertex.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
                sLevel.Vertices.push_back(sVertex);
            }
            sLevel.Indices = vecIndices;
            return UseMeshId(assets.m_asMeshes.back().ID);
        }
        int UseMeshId(int nMesh)
        {
            SetFlag(CZoneNode::eRecordMeshesEnable, true);
            SetValue(CZoneNode::eRecordUpRotation, 0.0f);
            m_pZone->SetAuxPrimary(0, nMesh);
            return nMesh;
        }
        OxaVec3 Position(const CSkin& skin, uint32_t i) const
        {
            const OxaVec3 p = skin.m_pVertices[i].in_vPosition.GetXYZ();
            return (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0 ? p + skin.m_vecAnchor : p;
        }

        CZoneNode* m_pZone = nullptr;
};
} // namespace

TEST_F(ZonePlacementTest, DefaultsPushTheCentreOutAndTurnAQuarter)
{
    Place();
    EXPECT_TRUE(m_pZone->TestState(CNode::c_uiStateValidPosition));
    EXPECT_FLOAT_EQ(m_pZone->m_fDistance, 1.0f);
    ExpectVectorNear(m_pZone->m_vecCenter, OxaVec3(0.0f, 0.0f, 1.0f), 1e-6f, "centre");
    ExpectVectorNear(m_pZone->m_matFrame.GetColumn(0), OxaVec3(0.0f, -1.0f, 0.0f), 1e-6f, "r0");
    ExpectVectorNear(m_pZone->m_matFrame.GetColumn(1), OxaVec3(1.0f, 0.0f, 0.0f), 1e-6f, "r1");
    ExpectVectorNear(m_pZone->m_matFrame.GetColumn(2), OxaVec3(0.0f, 0.0f, 1.0f), 1e-6f, "r2");
    EXPECT_FLOAT_EQ(m_pZone->m_fRadius, 1.0f);
    EXPECT_NEAR(m_pZone->m_fArea, 2.0f * c_fPi, 1e-5f);
    EXPECT_NEAR(m_pZone->GetLength(), std::sqrt(2.0f * c_fPi), 1e-5f);
    EXPECT_FALSE(m_pZone->HasMeshSkins());
    const OxaBox& box = m_pZone->GetBoundingBox();
    ExpectVectorNear(box.m_vecMin, OxaVec3(-1.0f, -1.0f, 0.0f), 1e-6f, "box min");
    ExpectVectorNear(box.m_vecMax, OxaVec3(1.0f, 1.0f, 2.0f), 1e-6f, "box max");

    // Without an attachment radius nothing is added; not placed: an empty box.
    m_pZone->m_fAttachRadius = -1.0f;
    m_pParent->m_fAttachRadius = -1.0f;
    Place();
    EXPECT_FLOAT_EQ(m_pZone->m_fDistance, 0.0f);
    m_pParent->SetState(CNode::c_uiStateValidPosition, false);
    EXPECT_FALSE(m_pZone->ComputePlacement());
    EXPECT_FALSE(m_pZone->GetBoundingBox().IsValid());
    EXPECT_TRUE(m_pZone->m_vecLodSkins.empty());
}

TEST_F(ZonePlacementTest, TheDistanceBand)
{
    struct SCase
    {
            const char* szName;
            unsigned nMaxPreset, nMinPreset;
            float fMax, fMaxEdit, fMin, fMinEdit, fDistance, fExponent, fScale, t;
            float fExpected; // before the push of 1
    };
    const SCase asCases[] = {
        {"flat band", 1, 1, 4.0f, 0.0f, 0.0f, 0.0f, 0.5f, 2.0f, 1.0f, 0.0f, 1.0f},
        {"max below min", 1, 1, 2.0f, 0.0f, 3.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 3.0f},
        {"scaled", 1, 1, 4.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 2.0f, 0.0f, 4.0f},
        // The max edit is added after the profile, the min edit before it (both profiles 0.5 here).
        {"edits", 3, 3, 4.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 3.0f},
        // The max profile at the zone's place on its parent: the falling line at t = 0.25.
        {"profile at t", 5, 1, 8.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.25f, 6.0f},
    };
    for (const SCase& sCase : asCases)
    {
        m_pZone->m_aEdits.clear();
        m_pZone->m_pPropertyValues[CZoneNode::eRecordMaxDistance].nEditIndex = -1;
        m_pZone->m_pPropertyValues[CZoneNode::eRecordMinDistance].nEditIndex = -1;
        Curve(CZoneNode::eRecordMaxDistance).GetProfileSpline()->SetPreset(sCase.nMaxPreset);
        Curve(CZoneNode::eRecordMinDistance).GetProfileSpline()->SetPreset(sCase.nMinPreset);
        SetValue(CZoneNode::eRecordMaxDistance, sCase.fMax);
        SetValue(CZoneNode::eRecordMinDistance, sCase.fMin);
        if (sCase.fMaxEdit != 0.0f)
            EditNodeRecordFloat(*m_pZone, CZoneNode::eRecordMaxDistance, sCase.fMaxEdit);
        if (sCase.fMinEdit != 0.0f)
            EditNodeRecordFloat(*m_pZone, CZoneNode::eRecordMinDistance, sCase.fMinEdit);
        SetValue(CZoneNode::eRecordDistance, sCase.fDistance);
        SetValue(CZoneNode::eRecordExponent, sCase.fExponent);
        m_pZone->SetLocalSizeScalar(sCase.fScale);
        m_pZone->m_fAbsoluteStartPercent = sCase.t;
        Place();
        EXPECT_NEAR(m_pZone->m_fDistance, sCase.fExpected + 1.0f, 1e-4f) << sCase.szName;
        EXPECT_NEAR(m_pZone->m_vecCenter.z, sCase.fExpected + 1.0f, 1e-4f) << sCase.szName;
    }
}

TEST_F(ZonePlacementTest, HangAndAlignment)
{
    // The parent leans 60 degrees from the world's up axis.
    m_pParent->m_matFrame.RotateX(60.0f);
    SetValue(CZoneNode::eRecordUpRotation, 0.0f);
    const OxaVec3 vecUp(0.0f, 0.0f, 1.0f);
    for (const auto& [fHang, fLean] : {std::pair{0.0f, 60.0f}, std::pair{0.5f, 30.0f}, std::pair{1.0f, 0.0f}})
    {
        SetValue(CZoneNode::eRecordHang, fHang);
        Place();
        EXPECT_NEAR(AngleBetweenDegrees(m_pZone->m_matFrame.GetColumn(2), vecUp), fLean, 1e-3f) << fHang;
        EXPECT_TRUE(IsRotationFrame(m_pZone->m_matFrame)) << fHang;
    }
    // Upside down, hanging still levels the zone and keeps its frame a rotation.
    m_pParent->m_matFrame = OxaMatrix3::FromColumns(OxaVec3(1, 0, 0), OxaVec3(0, -1, 0), OxaVec3(0, 0, -1));
    Place();
    ExpectVectorNear(m_pZone->m_matFrame.GetColumn(2), vecUp, 1e-5f, "upside down, levelled");
    EXPECT_TRUE(IsRotationFrame(m_pZone->m_matFrame));

    // Alignment turns the second axis about the up axis onto world up as seen in the zone's plane.
    SetValue(CZoneNode::eRecordHang, 0.0f);
    m_pParent->m_matFrame = OxaMatrix3();
    m_pParent->m_matFrame.RotateX(60.0f);
    m_pParent->m_matFrame.RotateZ(40.0f);
    for (const auto& [fAlignment, fLeft] : {std::pair{1.0f, 0.0f}, std::pair{0.5f, 20.0f}, std::pair{0.0f, 40.0f}})
    {
        SetValue(CZoneNode::eRecordAlignment, fAlignment);
        Place();
        const OxaVec3 r2 = m_pZone->m_matFrame.GetColumn(2);
        const OxaVec3 vecPlaneUp = Cross(Cross(r2, vecUp), r2).Normalized();
        EXPECT_NEAR(AngleBetweenDegrees(m_pZone->m_matFrame.GetColumn(1), vecPlaneUp), fLeft, 1e-3f) << fAlignment;
        EXPECT_TRUE(IsRotationFrame(m_pZone->m_matFrame));
    }
}

TEST_F(ZonePlacementTest, TheFourTurns)
{
    SetValue(CZoneNode::eRecordUpRotation, 0.0f);
    const OxaVec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    struct SCase
    {
            const char* szName;
            int nRecord;
            OxaVec3 avecColumns[3];
            OxaVec3 vecCentre;
    };
    const SCase asCases[] = {
        // The angle turns before the push, the out rotation after it.
        {"angle", CZoneNode::eRecordAngle, {X, Z, Y * -1.0f}, Y * -1.0f},
        {"out", CZoneNode::eRecordOutRotation, {X, Z, Y * -1.0f}, Z},
        {"up", CZoneNode::eRecordUpRotation, {Y, X * -1.0f, Z}, Z},
        {"right", CZoneNode::eRecordRightRotation, {Z * -1.0f, Y, X}, Z},
    };
    for (const SCase& sCase : asCases)
    {
        for (int nRecord : {CZoneNode::eRecordAngle, CZoneNode::eRecordOutRotation, CZoneNode::eRecordUpRotation,
                            CZoneNode::eRecordRightRotation})
            SetValue(nRecord, nRecord == sCase.nRecord ? 0.5f : 0.0f);
        Place();
        for (int i = 0; i < 3; ++i)
            ExpectVectorNear(m_pZone->m_matFrame.GetColumn(i), sCase.avecColumns[i], 1e-5f, sCase.szName);
        ExpectVectorNear(m_pZone->m_vecCenter, sCase.vecCentre, 1e-5f, sCase.szName);
    }
}

TEST_F(ZonePlacementTest, RadiusSinkAndPlaceAtOrigin)
{
    SetValue(CZoneNode::eRecordRadius, 0.0f);
    m_pZone->SetLocalSizeScalar(2.0f);
    Place();
    EXPECT_FLOAT_EQ(m_pZone->m_fRadius, 0.0002f);
    EXPECT_NEAR(m_pZone->m_fArea, 0.0001f * 0.0001f * 2.0f * c_fPi * 2.0f, 1e-12f);
    // The sink lowers the centre along the up axis by the scaled sink.
    m_pZone->m_fSink = 0.25f;
    Place();
    // The push of 1 is not scaled; the sink is: 1 - 2 x 0.25.
    EXPECT_NEAR(m_pZone->m_vecCenter.z, 0.5f, 1e-5f);

    // At the position edits, level: the radius still follows "Placement:Radius", from the first placement on.
    CZoneNode* pOrigin = AddNode();
    pOrigin->m_pPropertyValues[CZoneNode::eRecordPlaceAtOrigin].nValue = 1;
    pOrigin->m_pPropertyValues[CZoneNode::eRecordRadius].fValue = 3.0f;
    m_pParent->m_matFrame.RotateX(45.0f);
    EditNodePlacement(*pOrigin, CNode::ePlacementEditX, 1.0f);
    EditNodePlacement(*pOrigin, CNode::ePlacementEditY, 2.0f);
    EditNodePlacement(*pOrigin, CNode::ePlacementEditZ, 3.0f);
    ASSERT_TRUE(pOrigin->ComputePlacement());
    ExpectVectorNear(pOrigin->m_vecCenter, OxaVec3(1.0f, 2.0f, 3.0f), 0.0f, "origin centre");
    EXPECT_EQ(std::memcmp(pOrigin->m_matFrame.m, OxaMatrix3().m, sizeof(OxaMatrix3().m)), 0);
    EXPECT_FLOAT_EQ(pOrigin->m_fRadius, 3.0f);
    EXPECT_NEAR(pOrigin->m_fArea, 9.0f * 2.0f * c_fPi, 1e-4f);
    pOrigin->m_pPropertyValues[CZoneNode::eRecordRadius].fValue = 0.5f;
    ASSERT_TRUE(pOrigin->ComputePlacement());
    EXPECT_FLOAT_EQ(pOrigin->m_fRadius, 0.5f);
}

TEST_F(ZonePlacementTest, TheDiscSkins)
{
    SetValue(CZoneNode::eRecordRadius, 2.0f);
    m_pParent->m_matFrame.RotateY(30.0f);
    Place();
    const CSkin& outline = m_pZone->m_sOutlineSkin;
    const CSkin& disc = m_pZone->m_sDiscSkin;
    ASSERT_EQ(outline.m_uiNumVertices, 12u);
    ASSERT_EQ(outline.m_uiNumIndices, 22u);
    ASSERT_EQ(disc.m_uiNumVertices, 11u);
    ASSERT_EQ(disc.m_uiNumIndices, 27u);
    const OxaVec3 r0 = m_pZone->m_matFrame.GetColumn(0);
    const OxaVec3 r1 = m_pZone->m_matFrame.GetColumn(1);
    for (uint32_t k = 0; k <= 10; ++k)
    {
        const float fAngle = static_cast<float>(k) / 10.0f * 2.0f * c_fPi;
        const OxaVec3 vecExpected = m_pZone->m_vecCenter + r0 * (2.0f * std::cos(fAngle)) + r1 * (2.0f * std::sin(fAngle));
        ExpectVectorNear(Position(outline, k), vecExpected, 1e-4f, "outline ring");
        ExpectVectorNear(Position(disc, k), vecExpected, 1e-4f, "disc ring");
        EXPECT_EQ(outline.m_pVertexData[k].nBoneId, -1);
    }
    ExpectVectorNear(Position(outline, 11), m_pZone->m_vecCenter, 0.0f, "outline centre");
    // The outline's last line joins the centre to ring point 0; the disc is a fan from point 10.
    EXPECT_EQ(outline.m_pIndices[20], 11u);
    EXPECT_EQ(outline.m_pIndices[21], 0u);
    for (uint32_t k = 0; k < 9; ++k)
    {
        EXPECT_EQ(disc.m_pIndices[3 * k], 10u);
        EXPECT_EQ(disc.m_pIndices[3 * k + 1], k);
        EXPECT_EQ(disc.m_pIndices[3 * k + 2], k + 1);
    }
    const CMeshChecker checker(disc);
    EXPECT_TRUE(checker.IndicesInRange());
    EXPECT_TRUE(checker.AllFinite());
    EXPECT_TRUE(checker.NormalsUnit());
    EXPECT_TRUE(checker.InsideBox(m_pZone->GetBoundingBox()));
    // Lumberyard wind marks every vertex with its bone rule.
    m_model.m_sWindConfig.Type = eWindTypeLumberyard;
    Place();
    EXPECT_EQ(disc.m_pVertexData[3].nBoneId, -65536);
}

TEST_F(ZonePlacementTest, TheMeshLevelItsSizeAndPlane)
{
    const int nMesh = AddGridMeshAsset(m_model, {2, 3, 4}); // 6, 8 and 10 vertices
    UseMeshId(nMesh);
    struct SCase
    {
            unsigned nPreset; // of "Meshes:Level of detail": 1 constant 1, 3 constant 0.5, 2 constant 0
            uint32_t uiVertices;
    };
    for (const SCase& sCase : {SCase{1, 6}, SCase{3, 8}, SCase{2, 10}})
    {
        Curve(CZoneNode::eRecordLevelOfDetail).GetProfileSpline()->SetPreset(sCase.nPreset);
        Place();
        ASSERT_EQ(m_pZone->m_vecLodSkins.size(), 1u);
        EXPECT_EQ(m_pZone->m_vecLodSkins[0].m_uiNumVertices, sCase.uiVertices) << sCase.nPreset;
    }
    // An empty level falls back to the middle one, then to the first.
    SMeshInfo& sInfo = *m_model.GetAssets().GetMeshInfo(nMesh);
    sInfo.Lods[2] = SMeshLod();
    Place();
    EXPECT_EQ(m_pZone->m_vecLodSkins[0].m_uiNumVertices, 8u);
    sInfo.Lods[1] = SMeshLod();
    Place();
    EXPECT_EQ(m_pZone->m_vecLodSkins[0].m_uiNumVertices, 6u);

    // The mesh's own size, or "Meshes:Size" without it; positions relative to the centre, which anchors them.
    Curve(CZoneNode::eRecordLevelOfDetail).GetProfileSpline()->SetPreset(1);
    sInfo.Lods[0].OrigScale = 2.0f;
    m_pParent->m_matFrame.RotateX(90.0f);
    for (const auto& [bActual, fScale] : {std::pair{true, 2.0f}, std::pair{false, 3.0f}})
    {
        SetFlag(CZoneNode::eRecordUseActualSize, bActual);
        SetValue(CZoneNode::eRecordMeshSize, 3.0f);
        Place();
        const CSkin& skin = m_pZone->m_vecLodSkins[0];
        EXPECT_TRUE((skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0);
        ExpectVectorNear(skin.m_vecAnchor, m_pZone->m_vecCenter, 0.0f, "anchor");
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            ExpectVectorNear(Position(skin, i),
                             m_pZone->m_vecCenter +
                                 TransformByMatrix3x3(sInfo.Lods[0].Vertices[i].Position * fScale, m_pZone->m_matFrame),
                             1e-5f, "mesh vertex");
        const CMeshChecker checker(skin);
        EXPECT_TRUE(checker.IndicesInRange());
        EXPECT_TRUE(checker.NormalsUnit());
        EXPECT_TRUE(checker.InsideBox(m_pZone->GetBoundingBox()));
    }
    // The ground plane is the zone's own: the centre lies on it, the up axis is its normal.
    ExpectVectorNear(m_pZone->m_vecPlaneNormal, m_pZone->m_matFrame.GetColumn(2), 1e-5f, "plane normal");
    EXPECT_NEAR(Dot(m_pZone->m_vecPlaneNormal, m_pZone->m_vecCenter) + m_pZone->m_fPlaneOffset, 0.0f, 1e-5f);
    // A mesh that follows the wind is placed in model space, unanchored.
    SetFlag(CZoneNode::eRecordApplyWind, true);
    Place();
    EXPECT_TRUE((m_pZone->m_vecLodSkins[0].m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) == 0);
    ExpectVectorNear(Position(m_pZone->m_vecLodSkins[0], 0),
                     m_pZone->m_vecCenter + TransformByMatrix3x3(sInfo.Lods[0].Vertices[0].Position * 3.0f,
                                                                 m_pZone->m_matFrame),
                     1e-5f, "wind mesh vertex");
}

TEST_F(ZonePlacementTest, TheTriangleTable)
{
    // Two triangles, the second of twice the first's area.
    UseMesh({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0), OxaVec3(2, 0, 0), OxaVec3(4, 0, 0),
             OxaVec3(2, 1, 0)},
            {0, 1, 2, 3, 4, 5});
    SetFlag(CZoneNode::eRecordUseActualSize, false);
    SetValue(CZoneNode::eRecordMeshSize, 1.0f);
    Place();
    ASSERT_EQ(m_pZone->m_vecTriangles.size(), 2u);
    EXPECT_FLOAT_EQ(m_pZone->m_fArea, 1.5f);
    // Equal weights keep the table's order.
    EXPECT_EQ(m_pZone->m_vecTriangles[0].m_uiFirstIndex, 0u);
    EXPECT_FLOAT_EQ(m_pZone->m_vecTriangles[1].m_fArea, 1.0f);
    EXPECT_FLOAT_EQ(m_pZone->m_vecTriangles[0].m_fWeight, 0.0f);
    // With area influence the larger triangle weighs more and comes first.
    SetFlag(CZoneNode::eRecordAreaInfluence, true);
    Place();
    EXPECT_EQ(m_pZone->m_vecTriangles[0].m_uiFirstIndex, 3u);
    EXPECT_FLOAT_EQ(m_pZone->m_vecTriangles[0].m_fWeight, 1.0f);
    EXPECT_FLOAT_EQ(m_pZone->m_vecTriangles[1].m_fWeight, 0.5f);

    // Two indices make no triangle; an unknown mesh gives one empty skin.
    UseMesh({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0)}, {0, 1});
    Place();
    EXPECT_TRUE(m_pZone->m_vecTriangles.empty());
    UseMeshId(987654);
    Place();
    EXPECT_TRUE(m_pZone->HasMeshSkins());
    ASSERT_EQ(m_pZone->m_vecLodSkins.size(), 1u);
    EXPECT_EQ(m_pZone->m_vecLodSkins[0].m_uiNumVertices, 0u);
    EXPECT_TRUE(m_pZone->m_vecTriangles.empty());
}

TEST_F(ZonePlacementTest, ForcesWeightAndThinTheTriangles)
{
    // A cube's twelve triangles face six ways.
    std::vector<OxaVec3> vecPositions;
    for (int i = 0; i < 8; ++i)
        vecPositions.emplace_back((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    std::vector<int32_t> vecIndices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                       2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    for (size_t t = 0; t + 2 < vecIndices.size(); t += 3)
    {
        const OxaVec3& a = vecPositions[static_cast<size_t>(vecIndices[t])];
        const OxaVec3& b = vecPositions[static_cast<size_t>(vecIndices[t + 1])];
        const OxaVec3& c = vecPositions[static_cast<size_t>(vecIndices[t + 2])];
        if (Dot(Cross(b - a, c - a), a + b + c) < 0.0f)
            std::swap(vecIndices[t + 1], vecIndices[t + 2]);
    }
    UseMesh(vecPositions, vecIndices);
    SetFlag(CZoneNode::eRecordUseActualSize, false);
    SetValue(CZoneNode::eRecordMeshSize, 1.0f);

    auto* pForce = new CForceObject(&m_model);
    m_model.m_vecForces.push_back(pForce);
    pForce->m_pType->SetClampedInt(CForceObject::eForceDirection);
    pForce->GetKind();
    m_pZone->AddForceEntry(pForce, true);
    m_pZone->m_aForces.back().fStrength = 1.0f;
    // The force's own direction where the zone is, as the force itself gives it.
    OxaVec3 vecForce;
    EvaluateForces(pForce, false, 2, OxaVec3(), OxaMatrix3(), OxaVec3(), 1.0f, OxaMatrix3(), OxaVec3(), OxaVec3(),
                   vecForce, 0);
    ASSERT_GT(vecForce.Length(), 0.0f);
    vecForce.Normalize();

    for (const auto& [fInfluence, nKept] : {std::pair{1.0f, size_t(1)}, std::pair{0.0f, size_t(11)},
                                            std::pair{0.5f, size_t(5)}})
    {
        SetValue(CZoneNode::eRecordInfluenceOfForces, fInfluence);
        Place();
        ASSERT_EQ(m_pZone->m_vecTriangles.size(), nKept) << fInfluence;
        // The kept triangles face the force best, largest weight first; each weight is the facing's cosine.
        const CSkin& skin = m_pZone->m_vecLodSkins[0];
        for (size_t k = 0; k < nKept; ++k)
        {
            const SZoneTriangle& sTriangle = m_pZone->m_vecTriangles[k];
            const OxaVec3 p0 = Position(skin, skin.m_pIndices[sTriangle.m_uiFirstIndex]);
            const OxaVec3 p1 = Position(skin, skin.m_pIndices[sTriangle.m_uiFirstIndex + 1]);
            const OxaVec3 p2 = Position(skin, skin.m_pIndices[sTriangle.m_uiFirstIndex + 2]);
            EXPECT_NEAR(sTriangle.m_fWeight, Dot(Cross(p1 - p0, p2 - p0).Normalized(), vecForce), 1e-4f);
            if (k > 0)
            {
                EXPECT_GE(m_pZone->m_vecTriangles[k - 1].m_fWeight, sTriangle.m_fWeight);
            }
        }
    }
    // A force the node's edit turns off weighs nothing and thins nothing.
    m_pZone->m_aEdits.emplace_back();
    m_pZone->m_aEdits.back().nOverride = 2;
    m_pZone->m_aForces.back().nEditIndex = static_cast<int32_t>(m_pZone->m_aEdits.size() - 1);
    Place();
    EXPECT_EQ(m_pZone->m_vecTriangles.size(), 12u);
}
