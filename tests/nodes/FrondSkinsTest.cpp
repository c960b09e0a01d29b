// The frond's blade skins over a scripted parent's spine (grid counts, two sides, flip, spread, wind, back skin,
// vertex edits, the cap on vertices across) and its two lighting styles.
#include "FrondRig.h"
#include "MeshChecker.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaMultiProperty.h"

#include <cmath>
#include <set>
#include <tuple>

namespace
{
class FrondSkinsTest : public TFrondFixture<CFrondMaterialHost>
{
    protected:
        FrondSkinsTest()
        {
            auto* pList =
                static_cast<OxaMultiProperty*>(m_pGenerator->GetDerivedProperties()[eFrondRecordMaterialFrond]);
            if (pList->GetEntryCount() == 0)
                pList->AppendEntry();
            m_model.m_sTimelineData.m_fSeason = 0.0f;
            // Straight ribs of five points, no lighting turns: the frames are the spine's.
            SetInt(eFrondRecordSegmentsAccuracy, 4);
            SetInt(eFrondRecordLightingStyle, 1);
            SetInt(eFrondRecordMaterialFlip, 0);
            SetFloat(eFrondRecordSegmentsWidthPlusRelative, 0.0f);
            // A right-handed spine (row 0 x row 1 = row 2): the right rib walks along -Y, the left along +Y.
            std::vector<SFrameVertex> vecSpine = FrondTestSpine();
            for (SFrameVertex& sPoint : vecSpine)
                sPoint.m_vecAxisB = OxaVec3(0.0f, -1.0f, 0.0f);
            m_pParent->m_mapRingLists[-1] = vecSpine;
            m_model.m_sGlobalLighting.m_fBaseWeight = 0.0f;
        }
        // Places the frond and builds its level-0 skins.
        const CSkin& Build()
        {
            EXPECT_TRUE(m_pFrond->ComputePlacement());
            m_pFrond->ComputeGeometry();
            return m_pFrond->m_sLod0.m_cFront;
        }
        static std::vector<std::array<uint32_t, 3>> Triangles(const CSkin& skin, uint32_t uiFirst, uint32_t uiEnd)
        {
            std::vector<std::array<uint32_t, 3>> vec;
            for (uint32_t i = uiFirst; i + 2 < uiEnd; i += 3)
                vec.push_back({skin.m_pIndices[i], skin.m_pIndices[i + 1], skin.m_pIndices[i + 2]});
            return vec;
        }
};

void ExpectNear3(const OxaVec3& a, const OxaVec3& b, float fTolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

// The same triangle with its winding reversed (any rotation of the reversed order).
bool IsReversed(const std::array<uint32_t, 3>& a, const std::array<uint32_t, 3>& b)
{
    const std::array<uint32_t, 3> r = {a[2], a[1], a[0]};
    for (int k = 0; k < 3; ++k)
        if (b[0] == r[k] && b[1] == r[(k + 1) % 3] && b[2] == r[(k + 2) % 3])
            return true;
    return false;
}
} // namespace

TEST_F(FrondSkinsTest, BladeGridSidesAndFlip)
{
    // No width segments: N0 = 1, raised to two vertices across; 7 sections.
    SetInt(eFrondRecordSegmentsWidthAbsolute, 0);
    SetFloat(eFrondRecordSegmentsWidthPlusRelative, 0.0f);
    const CSkin& front = Build();
    ASSERT_EQ(front.m_uiNumVertices, 14u);
    ASSERT_EQ(front.m_uiNumIndices, 6u * 6u);
    EXPECT_TRUE(m_pFrond->TestState(CNode::c_uiStateHasSkin));

    // Five across on one side: a sound grid, u across and v along, normals the spine's up.
    SetInt(eFrondRecordSegmentsWidthAbsolute, 4);
    Build();
    ASSERT_EQ(front.m_uiNumVertices, 35u);
    ASSERT_EQ(front.m_uiNumIndices, 6u * 6u * 4u);
    CMeshChecker checker(front);
    EXPECT_TRUE(checker.IsSound());
    EXPECT_TRUE(checker.TexCoordsWithin(OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 1.0f)));
    EXPECT_TRUE(checker.FaceNormalsAgree(0.5f));
    ExpectNear3(front.m_pVertices[0].in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(front.m_pVertices[34].in_vTexCoords.x, 1.0f);
    EXPECT_FLOAT_EQ(front.m_pVertices[34].in_vTexCoords.y, 1.0f);
    // The left edge (k = 0) samples the left rib's tip, the right edge the right one's.
    EXPECT_GT(front.m_pVertices[0].in_vPosition.y, 0.0f);
    EXPECT_LT(front.m_pVertices[4].in_vPosition.y, 0.0f);
    const std::vector<SSkinVertex> vecOneSided(front.m_pVertices, front.m_pVertices + 35);
    const auto vecFrontTriangles = Triangles(front, 0, front.m_uiNumIndices);

    // Two-sided: doubled vertices and triangles, the back with negated normals and reversed winding.
    SetInt(eFrondRecordMaterialTwoSided, 1);
    Build();
    ASSERT_EQ(front.m_uiNumVertices, 70u);
    ASSERT_EQ(front.m_uiNumIndices, 2u * 6u * 6u * 4u);
    for (uint32_t i = 0; i < 35; ++i)
    {
        ExpectNear3(front.m_pVertices[35 + i].in_vNormal.GetXYZ(), front.m_pVertices[i].in_vNormal.GetXYZ() * -1.0f);
        ExpectNear3(front.m_pVertices[35 + i].in_vPosition.GetXYZ(), front.m_pVertices[i].in_vPosition.GetXYZ());
    }
    const auto vecBoth = Triangles(front, 0, front.m_uiNumIndices);
    for (size_t i = 0; i < vecFrontTriangles.size(); ++i)
    {
        EXPECT_EQ(vecBoth[i], vecFrontTriangles[i]);
        const std::array<uint32_t, 3> raised = {vecFrontTriangles[i][0] + 35, vecFrontTriangles[i][1] + 35,
                                                vecFrontTriangles[i][2] + 35};
        EXPECT_TRUE(IsReversed(raised, vecBoth[vecFrontTriangles.size() + i])) << "back triangle " << i;
    }
    EXPECT_TRUE(CMeshChecker(front).WindingConsistent());

    // Flipped (an edit of 1 forces it): sampling mirrored, u kept, winding reversed, tangent negated.
    SetInt(eFrondRecordMaterialTwoSided, 0);
    m_pFrond->m_aEdits.push_back(SNodeEdit());
    m_pFrond->m_aEdits.back().nOffset = 1;
    m_pFrond->m_pPropertyValues[eFrondRecordMaterialFlip].nEditIndex = static_cast<int16_t>(m_pFrond->m_aEdits.size() - 1);
    Build();
    ASSERT_NE(m_pFrond->m_uiFrondFlags & CFrondNode::c_uiFrondFlipped, 0);
    ASSERT_EQ(front.m_uiNumVertices, 35u);
    for (uint32_t r = 0; r < 7; ++r)
        for (uint32_t k = 0; k < 5; ++k)
        {
            const SSkinVertex& v = front.m_pVertices[r * 5 + k];
            const SSkinVertex& m = vecOneSided[r * 5 + (4 - k)];
            ExpectNear3(v.in_vPosition.GetXYZ(), m.in_vPosition.GetXYZ());
            EXPECT_FLOAT_EQ(v.in_vTexCoords.x, vecOneSided[r * 5 + k].in_vTexCoords.x);
            ExpectNear3(v.in_vTangent, m.in_vTangent * -1.0f);
        }
    const auto vecFlipped = Triangles(front, 0, front.m_uiNumIndices);
    for (size_t i = 0; i < vecFlipped.size(); ++i)
        EXPECT_TRUE(IsReversed(vecFrontTriangles[i], vecFlipped[i])) << "flipped triangle " << i;
    EXPECT_TRUE(CMeshChecker(front).WindingConsistent());
    EXPECT_TRUE(CMeshChecker(front).FaceNormalsAgree(0.5f)) << "the reversed winding follows the normals";
}

TEST_F(FrondSkinsTest, SpreadAlignmentAndWind)
{
    SetInt(eFrondRecordSegmentsWidthAbsolute, 4);
    SetFloat(eFrondRecordLightingSpread, 1.0f);
    const CSkin& front = Build();
    ASSERT_EQ(front.m_uiNumVertices, 35u);
    // Spread does nothing on the midline and turns the edges fully outward.
    ExpectNear3(front.m_pVertices[2].in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f));
    for (uint32_t k : {0u, 4u})
    {
        const OxaVec3 vecOut = (front.m_pVertices[k].in_vPosition.GetXYZ() - front.m_pVertices[2].in_vPosition.GetXYZ());
        ExpectNear3(front.m_pVertices[k].in_vNormal.GetXYZ(), vecOut / vecOut.Length());
    }
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        const SSkinVertex& v = front.m_pVertices[i];
        EXPECT_NEAR(Dot(v.in_vNormal.GetXYZ(), v.in_vTangent), 0.0f, 1e-4f) << "the frame turns as one";
        EXPECT_NEAR(Dot(v.in_vNormal.GetXYZ(), v.in_vBinormal.GetXYZ()), 0.0f, 1e-4f);
    }
    SetFloat(eFrondRecordLightingSpread, 0.0f);
    SetFloat(eFrondRecordLightingAlignment, 1.0f);
    Build();
    // Full alignment turns the normal a quarter turn, onto the (unturned) binormal in the blade's plane.
    EXPECT_NEAR(front.m_pVertices[2].in_vNormal.z, 0.0f, 1e-3f);
    EXPECT_NEAR(front.m_pVertices[2].in_vNormal.GetXYZ().Length(), 1.0f, 1e-3f);
    SetFloat(eFrondRecordLightingAlignment, 0.0f);

    // Games wind: extra 0 clamped to [0, 1] however large the weight and boost; the others 0.
    m_model.m_sWindConfig.Type = 6;
    SetFloat(eFrondRecordWindGamesWeight, 50.0f);
    Build();
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        const SSkinVertex& v = front.m_pVertices[i];
        EXPECT_GE(v.in_vTexCoords.z, 0.0f);
        EXPECT_LE(v.in_vTexCoords.z, 1.0f);
        EXPECT_EQ(v.in_vTexCoords.w, 0.0f);
        EXPECT_EQ(v.in_vAnchor.w, 0.0f);
    }
    EXPECT_EQ(front.m_pVertices[0].in_vTexCoords.z, 1.0f) << "a weight of 50 saturates";
    // Any other wind type packs the section's axis 2 into extra 0 and the weight into extra 2.
    for (int nType : {2, 7, 9})
    {
        m_model.m_sWindConfig.Type = nType;
        Build();
        const float fPacked = EncodePackedDirection(OxaVec3(1.0f, 0.0f, 0.0f));
        for (uint32_t i : {0u, 17u, 34u})
            EXPECT_FLOAT_EQ(front.m_pVertices[i].in_vTexCoords.z, fPacked) << "wind type " << nType;
    }
}

TEST_F(FrondSkinsTest, BackSkinFromTheMaterialAndVertexEdits)
{
    CAssets& assets = m_model.GetAssets();
    std::string strName = "blade";
    const int nMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))].ID;
    SetInt(eFrondRecordSegmentsWidthAbsolute, 2);
    ASSERT_TRUE(m_pFrond->ComputePlacement());
    for (int nBack : {-1, 0, 7})
    {
        assets.FindMaterial(nMaterial)->BackMaterialID = nBack;
        m_pFrond->m_nFrontMaterialId = nMaterial;
        m_pFrond->ComputeGeometry();
        const bool bBack = nBack > 0;
        EXPECT_EQ((m_pFrond->m_uiFrondFlags & CFrondNode::c_uiFrondHasBackSkin) != 0, bBack) << nBack;
        EXPECT_EQ(m_pFrond->m_nBackMaterialId, nBack);
        EXPECT_EQ(m_pFrond->m_sLod0.m_cBack.m_uiNumVertices, bBack ? m_pFrond->m_sLod0.m_cFront.m_uiNumVertices : 0u);
    }
    // A missing material: no back skin, id -1.
    m_pFrond->m_nFrontMaterialId = 12345;
    m_pFrond->ComputeGeometry();
    EXPECT_EQ(m_pFrond->m_nBackMaterialId, -1);
    EXPECT_EQ(m_pFrond->m_sLod0.m_cBack.m_uiNumVertices, 0u);

    // A stored move survives a rebuild; a changed vertex count resets the edits and reports 104 once.
    m_pFrond->EnsureEditData();
    m_pFrond->ComputeGeometry();
    CVertexEditor* pEditor = m_pFrond->GetVertexEditor(0, 0, false);
    ASSERT_NE(pEditor, nullptr);
    const OxaVec3 vecBefore = m_pFrond->m_sLod0.m_cFront.m_pVertices[1].in_vPosition.GetXYZ();
    pEditor->m_vecMoves[1] = OxaVec3(0.0f, 0.0f, 0.5f);
    m_pFrond->ComputeGeometry();
    EXPECT_GT((m_pFrond->m_sLod0.m_cFront.m_pVertices[1].in_vPosition.GetXYZ() - vecBefore).Length(), 0.4f);
    EXPECT_EQ(CountReports(104), 0u);
    SetInt(eFrondRecordSegmentsWidthAbsolute, 3);
    m_pFrond->ComputeGeometry();
    EXPECT_EQ(CountReports(104), 1u);
}

TEST_F(FrondSkinsTest, VerticesAcrossFromFilesAreCapped)
{
    SetInt(eFrondRecordSegmentsWidthAbsolute, 100000);
    const size_t nPrints = m_sysApp.GetPrints().size();
    const CSkin& front = Build();
    EXPECT_EQ(front.m_uiNumVertices, static_cast<uint32_t>(CFrondNode::c_nMaxAcross) * 7u);
    EXPECT_NE(PrintedSince(nPrints).find("vertices across"), std::string::npos);
    EXPECT_TRUE(CMeshChecker(front).AllFinite());
}

TEST_F(FrondSkinsTest, LightingStyles)
{
    // One vertex at (1, 0, 0): normal X, binormal Y, tangent Z.
    SFrondLod sLod;
    const auto reset = [&sLod]() {
        sLod.m_cFront.SetVertexCount(1);
        sLod.m_cFront.m_uiNumVertices = 1;
        SSkinVertex& v = sLod.m_cFront.m_pVertices[0];
        v.in_vPosition = OxaVec4(1.0f, 0.0f, 0.0f, 1.0f);
        v.in_vNormal = OxaVec4(1.0f, 0.0f, 0.0f, 0.0f);
        v.in_vBinormal = OxaVec4(0.0f, 1.0f, 0.0f, 0.0f);
        v.in_vTangent = OxaVec3(0.0f, 0.0f, 1.0f);
        return &v;
    };
    struct SLocal
    {
            float fUp, fRight, fOut;
            OxaVec3 vecNormal, vecBinormal, vecTangent;
    };
    const SLocal aLocal[] = {
        {0.25f, 0.0f, 0.0f, {1, 0, 0}, {0, 0.7071f, 0.7071f}, {0, -0.7071f, 0.7071f}},
        {0.0f, 0.25f, 0.0f, {0.7071f, 0, -0.7071f}, {0, 1, 0}, {0.7071f, 0, 0.7071f}},
        {0.0f, 0.0f, 0.25f, {0.7071f, -0.7071f, 0}, {0.7071f, 0.7071f, 0}, {0, 0, 1}},
    };
    for (const SLocal& s : aLocal)
    {
        SSkinVertex* v = reset();
        SetFloat(eFrondRecordLightingAdjustmentsUp, s.fUp);
        SetFloat(eFrondRecordLightingAdjustmentsRight, s.fRight);
        SetFloat(eFrondRecordLightingAdjustmentsOut, s.fOut);
        m_pFrond->ApplyLocalLighting(sLod);
        ExpectNear3(v->in_vNormal.GetXYZ(), s.vecNormal);
        ExpectNear3(v->in_vBinormal.GetXYZ(), s.vecBinormal);
        ExpectNear3(v->in_vTangent, s.vecTangent);
    }
    SSkinVertex* v = reset();
    SetFloat(eFrondRecordLightingAdjustmentsUp, 0.1f);
    SetFloat(eFrondRecordLightingAdjustmentsRight, 0.2f);
    SetFloat(eFrondRecordLightingAdjustmentsOut, 0.3f);
    m_pFrond->ApplyLocalLighting(sLod);
    ExpectNear3(v->in_vNormal.GetXYZ(), OxaVec3(0.4755f, -0.4408f, -0.7613f));
    // The Local style turns the back skin with the front.
    sLod.m_cBack.CreateBackSkin(sLod.m_cFront, 0.0f);
    m_pFrond->ApplyLocalLighting(sLod);
    ASSERT_EQ(sLod.m_cBack.m_uiNumVertices, 1u);
    EXPECT_GT(std::fabs(sLod.m_cBack.m_pVertices[0].in_vNormal.x - (-0.4755f)), 1e-2f);

    // Global: world up 0.5 alone (base weight 0), then tiny 0.5 around a box centre at (0, 1, 0).
    m_model.m_sGlobalLighting = SGlobalLighting();
    m_model.m_sGlobalLighting.m_fBaseWeight = 0.0f;
    sLod.m_cBack.m_uiNumVertices = 0;
    v = reset();
    SetFloat(eFrondRecordLightingGlobalAdjustmentsWorldUp, 0.5f);
    m_pFrond->ApplyGlobalLighting(sLod);
    ExpectNear3(v->in_vNormal.GetXYZ(), OxaVec3(0.7071f, 0.0f, 0.7071f));
    ExpectNear3(v->in_vTangent, OxaVec3(-0.7071f, 0.0f, 0.7071f));
    SetFloat(eFrondRecordLightingGlobalAdjustmentsWorldUp, 0.0f);
    SetFloat(eFrondRecordLightingGlobalAdjustmentsTiny, 0.5f);
    reset();
    sLod.m_cFront.SetVertexCount(2);
    sLod.m_cFront.m_uiNumVertices = 2;
    v = &sLod.m_cFront.m_pVertices[0];
    v->in_vPosition = OxaVec4(1.0f, 0.0f, 0.0f, 1.0f);
    v->in_vNormal = OxaVec4(1.0f, 0.0f, 0.0f, 0.0f);
    v->in_vBinormal = OxaVec4(0.0f, 1.0f, 0.0f, 0.0f);
    v->in_vTangent = OxaVec3(0.0f, 0.0f, 1.0f);
    sLod.m_cFront.m_pVertices[1] = *v;
    sLod.m_cFront.m_pVertices[1].in_vPosition = OxaVec4(-1.0f, 2.0f, 0.0f, 1.0f);
    m_pFrond->ApplyGlobalLighting(sLod);
    ExpectNear3(v->in_vNormal.GetXYZ(), OxaVec3(0.9239f, -0.3827f, 0.0f));
    EXPECT_NEAR(Dot(v->in_vNormal.GetXYZ(), v->in_vBinormal.GetXYZ()), 0.0f, 1e-4f);

    // The style choice: 1 is Local; an edit's offset minus 1 overrides the value.
    SetInt(eFrondRecordLightingStyle, 0);
    EXPECT_FALSE(m_pFrond->UsesLocalLighting());
    SetInt(eFrondRecordLightingStyle, 1);
    EXPECT_TRUE(m_pFrond->UsesLocalLighting());
    m_pFrond->m_aEdits.push_back(SNodeEdit());
    m_pFrond->m_aEdits.back().nOffset = 1;
    m_pFrond->m_pPropertyValues[eFrondRecordLightingStyle].nEditIndex = static_cast<int16_t>(m_pFrond->m_aEdits.size() - 1);
    EXPECT_FALSE(m_pFrond->UsesLocalLighting());
}
