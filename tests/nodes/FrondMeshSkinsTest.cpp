// The frond's mesh skins: a small mesh level bent along the sections of a scripted parent's spine (places
// along and across, two sides, colour from the mesh, the placeholder level, levels that build nothing).
#include "FrondRig.h"
#include "MeshChecker.h"

#include <cmath>

namespace
{
// A level whose vertices sit at chosen places: y from -0.25 to 1 (extent 1.25), x from -0.5 to 0.5.
void FillFrondTestLevel(SMeshLod& sLevel)
{
    sLevel = SMeshLod();
    const OxaVec3 aPositions[6] = {{0.0f, 0.0f, 0.0f},  {0.0f, -0.25f, 0.0f}, {0.5f, 0.5f, 0.0f},
                                   {-0.5f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f},   {0.5f, 1.0f, 0.0f}};
    for (int i = 0; i < 6; ++i)
    {
        SMeshVertex sVertex;
        sVertex.Position = aPositions[i];
        sVertex.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
        sVertex.Tangent = OxaVec3(1.0f, 0.0f, 0.0f);
        sVertex.Binormal = OxaVec3(0.0f, 1.0f, 0.0f);
        sVertex.TexCoord = OxaVec2(aPositions[i].x + 0.5f, aPositions[i].y);
        sVertex.VertexColor = OxaVec3(0.2f, 0.6f, 1.0f);
        sLevel.Vertices.push_back(sVertex);
        sLevel.Extents.ExpandToInclude(aPositions[i]);
    }
    sLevel.Indices = {0, 2, 4, 0, 4, 3, 1, 2, 0};
    sLevel.QuadIndices = {0, 2, 5, 4};
}

class FrondMeshSkinsTest : public TFrondFixture<CFrondMaterialHost>
{
    protected:
        FrondMeshSkinsTest()
        {
            m_model.m_sTimelineData.m_fSeason = 0.0f;
            m_model.m_fResolution = 1.0f;
            m_model.m_bComputeVertexColors = false;
            m_model.m_sGlobalLighting.m_fBaseWeight = 0.0f;
            SetInt(eFrondRecordSegmentsAccuracy, 4);
            SetInt(eFrondRecordLightingStyle, 1);
            SetInt(eFrondRecordMaterialFlip, 0);
            SetFloat(eFrondRecordShapeHeightAmount, 0.0f);
            SetFloat(eFrondRecordLightingParentPuffinessAmount, 0.0f);
            Curve(eFrondRecordMaterialMeshResolution).GetProfileSpline()->SetPreset(1);
            Curve(eFrondRecordDynamicLODMesh).GetProfileSpline()->SetPreset(1);
            std::vector<SFrameVertex> vecSpine = FrondTestSpine();
            for (SFrameVertex& sPoint : vecSpine)
                sPoint.m_vecAxisB = OxaVec3(0.0f, -1.0f, 0.0f);
            m_pParent->m_mapRingLists[-1] = vecSpine;
            m_nMesh = AddMesh({2, 2, 2});
            for (SMeshLod& sLevel : m_model.GetAssets().GetMeshInfo(m_nMesh)->Lods)
                FillFrondTestLevel(sLevel);
            m_nMaterial = UseMeshMaterial(m_nMesh);
        }
        const CSkin& Build()
        {
            EXPECT_TRUE(m_pFrond->ComputePlacement());
            m_pFrond->ComputeGeometry();
            return m_pFrond->m_sLod0.m_cFront;
        }
        // The frond's point at along parameter V and rib parameter q: the bracketing sections' rib samples.
        OxaVec3 Expected(float V, bool bLeft, float q) const
        {
            const std::vector<SFrondSection>& vecSections = m_pFrond->m_vecSections;
            for (size_t i = 0; i + 1 < vecSections.size(); ++i)
            {
                const float p0 = vecSections[i].m_sSpine.m_fT, p1 = vecSections[i + 1].m_sSpine.m_fT;
                if (!(p0 <= V && V <= p1))
                    continue;
                SFrameVertex b, a;
                EXPECT_TRUE(CFrondNode::SampleRib(b, bLeft ? vecSections[i].m_vecLeftRib : vecSections[i].m_vecRightRib,
                                                  9, q));
                EXPECT_TRUE(CFrondNode::SampleRib(
                    a, bLeft ? vecSections[i + 1].m_vecLeftRib : vecSections[i + 1].m_vecRightRib, 9, q));
                const float f = (V - p0) / (p1 - p0);
                return b.m_vecPosition + (a.m_vecPosition - b.m_vecPosition) * f;
            }
            ADD_FAILURE() << "no sections bracket " << V;
            return OxaVec3(0.0f, 0.0f, 0.0f);
        }

        int m_nMesh = 0;
        int m_nMaterial = 0;
};

void ExpectNear3(const OxaVec3& a, const OxaVec3& b, const char* szWhat, float fTolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, fTolerance) << szWhat;
    EXPECT_NEAR(a.y, b.y, fTolerance) << szWhat;
    EXPECT_NEAR(a.z, b.z, fTolerance) << szWhat;
}

bool AllFinite(const CSkin& skin)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SSkinVertex& v = skin.m_pVertices[i];
        for (float f : {v.in_vPosition.x, v.in_vPosition.y, v.in_vPosition.z, v.in_vNormal.x, v.in_vNormal.y,
                        v.in_vNormal.z, v.in_vTexCoords.x, v.in_vTexCoords.y, v.in_vTexCoords.z, v.in_vTexCoords.w})
            if (!std::isfinite(f))
                return false;
    }
    return true;
}
} // namespace

TEST_F(FrondMeshSkinsTest, MeshAxesFollowTheSectionsAndRibs)
{
    const CSkin& front = Build();
    ASSERT_EQ(m_pFrond->m_nMeshId, m_nMesh);
    ASSERT_EQ(m_pFrond->m_vecSections.size(), 7u);
    ASSERT_EQ(front.m_uiNumVertices, 6u);
    ASSERT_EQ(front.m_uiNumIndices, 9u);
    EXPECT_EQ(front.m_uiNumQuadIndices, 0u) << "the model keeps no quads";
    EXPECT_TRUE(AllFinite(front));
    const SFrameVertex& sFirst = m_pFrond->m_vecSections.front().m_sSpine;

    // y = 0 lies on the first section; y = -0.25 (V = -0.2) lies 0.2 of the spine's length (6) before it.
    ExpectNear3(front.m_pVertices[0].in_vPosition.GetXYZ(), sFirst.m_vecPosition, "y = 0");
    ExpectNear3(front.m_pVertices[1].in_vPosition.GetXYZ(), sFirst.m_vecPosition + sFirst.m_vecAxisC * -1.2f, "y < 0");
    EXPECT_FLOAT_EQ(m_pFrond->m_sLod0.m_cFront.m_pVertexData[1].vecAux1.x, -0.2f);

    // x = +0.5 and -0.5 at y = 0.5 (V = 0.4): the right and left ribs' tips, mirrored across the spine.
    const OxaVec3 vecRight = front.m_pVertices[2].in_vPosition.GetXYZ();
    const OxaVec3 vecLeft = front.m_pVertices[3].in_vPosition.GetXYZ();
    ExpectNear3(vecRight, Expected(0.4f, false, 1.0f), "right rib");
    ExpectNear3(vecLeft, Expected(0.4f, true, 1.0f), "left rib");
    EXPECT_NEAR(vecRight.y, -vecLeft.y, 1e-4f);
    EXPECT_NEAR(vecRight.x, vecLeft.x, 1e-4f);
    EXPECT_GT(std::fabs(vecRight.y), 0.1f);
    // Half way out on the right at V = 0.8.
    ExpectNear3(front.m_pVertices[5].in_vPosition.GetXYZ(), Expected(0.8f, false, 1.0f), "right tip at 0.8");

    // Mesh z maps onto the ribs' surface normal: the flat level's normals are the spine's up (0, 0, 1).
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
        ExpectNear3(front.m_pVertices[i].in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f), "normal");
    // The texture coordinates are the mesh's.
    EXPECT_FLOAT_EQ(front.m_pVertices[5].in_vTexCoords.x, 1.0f);
    EXPECT_FLOAT_EQ(front.m_pVertices[5].in_vTexCoords.y, 1.0f);
    EXPECT_TRUE(CMeshChecker(front).NormalsUnit());
}

TEST_F(FrondMeshSkinsTest, TwoSidedDoublesVerticesTrianglesAndQuads)
{
    m_model.m_bQuadBranches = true;
    const CSkin& front = Build();
    ASSERT_EQ(front.m_uiNumQuadIndices, 4u);
    const std::vector<SSkinVertex> vecOne(front.m_pVertices, front.m_pVertices + 6);

    SetInt(eFrondRecordMaterialTwoSided, 1);
    Build();
    ASSERT_EQ(front.m_uiNumVertices, 12u);
    ASSERT_EQ(front.m_uiNumIndices, 18u);
    ASSERT_EQ(front.m_uiNumQuadIndices, 8u);
    const uint32_t auiTriangles[9] = {0, 2, 4, 0, 4, 3, 1, 2, 0};
    for (uint32_t t = 0; t < 3; ++t)
    {
        EXPECT_EQ(front.m_pIndices[9 + 3 * t], auiTriangles[3 * t] + 6);
        EXPECT_EQ(front.m_pIndices[9 + 3 * t + 1], auiTriangles[3 * t + 2] + 6);
        EXPECT_EQ(front.m_pIndices[9 + 3 * t + 2], auiTriangles[3 * t + 1] + 6);
    }
    const uint32_t auiBackQuad[4] = {4 + 6, 5 + 6, 2 + 6, 0 + 6};
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(front.m_pQuadIndices[4 + k], auiBackQuad[k]);
    for (uint32_t i = 0; i < 6; ++i)
    {
        ExpectNear3(front.m_pVertices[6 + i].in_vPosition.GetXYZ(), vecOne[i].in_vPosition.GetXYZ(), "back position");
        ExpectNear3(front.m_pVertices[6 + i].in_vNormal.GetXYZ(), vecOne[i].in_vNormal.GetXYZ() * -1.0f, "back normal");
    }
    EXPECT_TRUE(CMeshChecker(front).WindingConsistent());

    // Flipped: triangle corners 1 and 2 and quad corners 1 and 3 exchange; x samples the other rib.
    SetInt(eFrondRecordMaterialTwoSided, 0);
    m_pFrond->m_aEdits.push_back(SNodeEdit());
    m_pFrond->m_aEdits.back().nOffset = 1;
    m_pFrond->m_pPropertyValues[eFrondRecordMaterialFlip].nEditIndex =
        static_cast<int16_t>(m_pFrond->m_aEdits.size() - 1);
    Build();
    ASSERT_NE(m_pFrond->m_uiFrondFlags & CFrondNode::c_uiFrondFlipped, 0);
    EXPECT_EQ(front.m_pIndices[1], 4u);
    EXPECT_EQ(front.m_pIndices[2], 2u);
    EXPECT_EQ(front.m_pQuadIndices[1], 4u);
    EXPECT_EQ(front.m_pQuadIndices[3], 2u);
    ExpectNear3(front.m_pVertices[2].in_vPosition.GetXYZ(), vecOne[3].in_vPosition.GetXYZ(), "flipped right");
}

TEST_F(FrondMeshSkinsTest, MeshColourContribution)
{
    m_model.m_bComputeVertexColors = true;
    for (int nRecord : {eFrondRecordVertexColorRedValue, eFrondRecordVertexColorGreenValue,
                        eFrondRecordVertexColorBlueValue})
        SetFloat(nRecord, 0.5f);
    SetFloat(eFrondRecordVertexColorMeshAssetContribution, 1.0f);
    Curve(eFrondRecordVertexColorMeshAssetContribution).GetProfileSpline()->SetPreset(3); // flat 0.5
    struct SCase
    {
            int nStyle;
            float fContribution;
            uint32_t uiExpected; // red, green, blue bytes
    };
    // Interpolate at 1: the mesh colour (0.2, 0.6, 1.0) x the curve 0.5. Add at 1: channel + that.
    // Value 0.5 x its (default) curves, checked through the contribution 0 row.
    SetFloat(eFrondRecordVertexColorMeshAssetContribution, 0.0f);
    const CSkin& front = Build();
    const uint32_t uiPlain = front.m_pVertices[4].in_vColor;
    const float fPlainRed = static_cast<float>(uiPlain & 0xFFu) / 255.0f;
    const auto byteOf = [](float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const SCase asCases[] = {
        {0, 1.0f, byteOf(0.1f) | byteOf(0.3f) << 8 | byteOf(0.5f) << 16},
        {1, 1.0f, byteOf(fPlainRed + 0.1f) | byteOf(fPlainRed + 0.3f) << 8 | byteOf(fPlainRed + 0.5f) << 16},
    };
    ASSERT_EQ(uiPlain & 0xFFu, (uiPlain >> 8) & 0xFFu) << "the three channels share their value and curves";
    for (const SCase& s : asCases)
    {
        SetInt(eFrondRecordVertexColorMeshAssetStyle, s.nStyle);
        SetFloat(eFrondRecordVertexColorMeshAssetContribution, s.fContribution);
        Build();
        EXPECT_NEAR(static_cast<int>(front.m_pVertices[4].in_vColor & 0xFFu), static_cast<int>(s.uiExpected & 0xFFu), 1)
            << s.nStyle;
        EXPECT_NEAR(static_cast<int>((front.m_pVertices[4].in_vColor >> 8) & 0xFFu),
                    static_cast<int>((s.uiExpected >> 8) & 0xFFu), 1)
            << s.nStyle;
        EXPECT_NEAR(static_cast<int>((front.m_pVertices[4].in_vColor >> 16) & 0xFFu),
                    static_cast<int>((s.uiExpected >> 16) & 0xFFu), 1)
            << s.nStyle;
        EXPECT_EQ(front.m_pVertices[4].in_vColor >> 24, 255u);
    }
}

TEST_F(FrondMeshSkinsTest, NoGeometryLevelUsesTheStandingSimpleLeaf)
{
    Curve(eFrondRecordMaterialMeshResolution).GetProfileSpline()->SetPreset(2); // 0: no level of the mesh
    m_pGenerator->m_bNoVisibleChildren = true;
    const CSkin& front = Build();
    EXPECT_EQ(m_pFrond->m_nMeshId, CFrondNode::c_nNoMesh);
    const SMeshLod& sSimple = m_model.m_aSimpleLeafMeshes[1].Lods[0];
    ASSERT_EQ(front.m_uiNumVertices, sSimple.Vertices.size());
    ASSERT_EQ(front.m_uiNumIndices, sSimple.Indices.size());
    EXPECT_TRUE(AllFinite(front));
    // The standing leaf's top corners (y = 1) lie on the last section's ribs.
    const OxaVec3 vecTipRight = Expected(1.0f, false, 1.0f);
    bool bFound = false;
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
        bFound = bFound || (front.m_pVertices[i].in_vPosition.GetXYZ() - vecTipRight).Length() < 1e-4f;
    EXPECT_TRUE(bFound);
    // A second build keeps the placeholder.
    m_pFrond->ComputeGeometry();
    EXPECT_EQ(m_pFrond->m_nMeshId, CFrondNode::c_nNoMesh);
    EXPECT_EQ(front.m_uiNumVertices, sSimple.Vertices.size());
}

TEST_F(FrondMeshSkinsTest, LevelsWithoutWidthOrHeightBuildNothing)
{
    Build();
    ASSERT_GT(m_pFrond->m_sLod0.m_cFront.m_uiNumVertices, 0u);
    SMeshLod& sLevel = m_model.GetAssets().GetMeshInfo(m_nMesh)->Lods[static_cast<size_t>(m_pFrond->m_nMeshLevel)];
    struct SCase
    {
            const char* szWhat;
            OxaVec3 vecMin, vecMax;
    };
    const SCase asCases[] = {
        {"no width", {0.0f, -0.25f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"no height", {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
        {"no bounds", {1.0f, 1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}},
    };
    for (const SCase& s : asCases)
    {
        sLevel.Extents = OxaBox(s.vecMin, s.vecMax);
        m_pFrond->BuildMeshSkins(m_pFrond->m_sLod0, 0, 0.0f);
        EXPECT_EQ(m_pFrond->m_sLod0.m_cFront.m_uiNumVertices, 0u) << s.szWhat;
        EXPECT_EQ(m_pFrond->m_sLod0.m_cFront.m_uiNumIndices, 0u) << s.szWhat;
    }
    // A face naming a vertex the level does not have builds nothing either.
    FillFrondTestLevel(sLevel);
    sLevel.Indices.push_back(0);
    sLevel.Indices.push_back(1);
    sLevel.Indices.push_back(99);
    m_pFrond->BuildMeshSkins(m_pFrond->m_sLod0, 0, 0.0f);
    EXPECT_EQ(m_pFrond->m_sLod0.m_cFront.m_uiNumVertices, 0u);
}

TEST_F(FrondMeshSkinsTest, HeightFromMeshZAndParentPuffiness)
{
    // A vertex raised in z moves along the ribs' normal by z x the spine's length x "Shape:Scale:Height".
    const CSkin& front = Build();
    const OxaVec3 vecFlat = front.m_pVertices[4].in_vPosition.GetXYZ();
    m_model.GetAssets().GetMeshInfo(m_nMesh)->Lods[static_cast<size_t>(m_pFrond->m_nMeshLevel)].Vertices[4].Position.z =
        0.1f;
    SetFloat(eFrondRecordShapeScaleHeight, 0.5f);
    Curve(eFrondRecordShapeScaleHeight).GetProfileSpline()->SetPreset(1);
    Build();
    ExpectNear3(front.m_pVertices[4].in_vPosition.GetXYZ(), vecFlat + OxaVec3(0.0f, 0.0f, 0.1f * 6.0f * 0.5f),
                "raised");

    // Parent puffiness turns the normals away from the anchor; every normal stays unit length.
    SetFloat(eFrondRecordLightingParentPuffinessAmount, 0.5f);
    Curve(eFrondRecordLightingParentPuffinessAmount).GetProfileSpline()->SetPreset(1);
    Build();
    EXPECT_TRUE(CMeshChecker(front).NormalsUnit());
    EXPECT_TRUE(AllFinite(front));
}
