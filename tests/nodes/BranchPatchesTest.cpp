// The patches of a tiled branch: pieces mapped into their tiles' UV areas (a whole-map tile left as it is),
// the displacement that waited for the areas, the tile-count check with its message, and normals and
// tangent frames that agree across the cuts between pieces.
#include "BranchSkinKit.h"
#include "BranchSkinPhaseFixture.h"
#include "assets/Assets.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/core/Skin.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace BranchProperty;

class BranchPatches : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            m_branch.m_pTiling = new SBranchTiling();
            m_branch.m_pTiling->ResizeLevels(1);
            std::string strName = "Bark";
            CAssets& assets = m_model.GetAssets();
            CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
            sMaterial.UVAreas.push_back(m_sArea);
            m_nMaterial = sMaterial.ID;
        }
        // Three rings of radius 1, 1 apart, of five vertices; U runs once around, V by whole units per ring,
        // so the skin holds two patches, one above the other.
        void BuildSkin()
        {
            SBranchSkinRecord& sRecord = m_branch.m_sSkin;
            BuildStraightSkinRecord(sRecord, {1.0f, 1.0f, 1.0f}, 1.0f, 5);
            for (size_t i = 0; i < sRecord.m_vecRings.size(); ++i)
                for (int k = 0; k < 5; ++k)
                {
                    SSkinVertex& sVertex = SkinKitVertex(sRecord, static_cast<int>(i), k);
                    sVertex.in_vTexCoords.x = static_cast<float>(k) / 4.0f;
                    sVertex.in_vTexCoords.y = static_cast<float>(i);
                    sVertex.in_vNormal = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
                }
            CBranchNode::BuildRingTriangles(sRecord);
        }
        const std::vector<CSkin*>& Pieces() const { return m_branch.m_pTiling->m_vecLevels.front().m_vecSkins; }

        SUVArea m_sArea = [] {
            SUVArea s;
            s.Corner0X = 0.1f, s.Corner0Y = 0.1f;
            s.Corner1X = 0.6f, s.Corner1Y = 0.2f;
            s.Corner2X = 0.7f, s.Corner2Y = 0.8f;
            s.Corner3X = 0.0f, s.Corner3Y = 0.9f;
            return s;
        }();
        int32_t m_nMaterial = 0;
};

bool HasTexCoord(const CSkin& skin, float u, float v)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        if (std::fabs(skin.m_pVertices[i].in_vTexCoords.x - u) < 1e-5f &&
            std::fabs(skin.m_pVertices[i].in_vTexCoords.y - v) < 1e-5f)
            return true;
    return false;
}

float DistanceFromAxis(const SSkinVertex& sVertex)
{
    return std::hypot(sVertex.in_vPosition.x, sVertex.in_vPosition.y);
}

// Two one-triangle skins; the second's shared edge lies dOffset away in x.
void BuildTwoTriangles(CSkin& a, CSkin& b, float fX, float fOffset)
{
    a.SetVertexCount(3);
    b.SetVertexCount(3);
    a.SetTriangleIndexCount(3);
    b.SetTriangleIndexCount(3);
    const OxaVec3 aPositions[2][3] = {{{fX, 0.0f, 0.0f}, {fX, 1.0f, 0.0f}, {fX - 1.0f, 0.0f, 1.0f}},
                                      {{fX + fOffset, 1.0f, 0.0f}, {fX + fOffset, 0.0f, 0.0f}, {fX + 1.0f, 0.0f, 0.0f}}};
    CSkin* apSkins[2] = {&a, &b};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 3; ++i)
        {
            apSkins[s]->m_pVertices[i] = SSkinVertex();
            apSkins[s]->m_pVertices[i].in_vPosition = OxaVec4(aPositions[s][i], 1.0f);
            apSkins[s]->m_pVertices[i].in_vTexCoords = OxaVec4(static_cast<float>(i == 1), static_cast<float>(i == 2),
                                                               0.0f, 0.0f);
            apSkins[s]->m_pIndices[i] = static_cast<uint32_t>(i);
        }
    a.m_uiNumIndices = 3;
    b.m_uiNumIndices = 3;
}
} // namespace

TEST_F(BranchPatches, PiecesAreMappedIntoTheirAreasAndDisplaced)
{
    BuildSkin();
    m_branch.m_pTiling->m_vecPatches = {SBranchPatch{m_nMaterial, 1.0f, 0}, SBranchPatch{m_nMaterial, 1.0f, -10}};
    m_branch.m_uBranchFlags |= CBranchNode::c_uBranchUvDisplacementPending;
    SetFloat(eDisplacementAmount, 0.4f);
    m_branch.ComputePatches(m_branch.m_sSkin, 0, false);
    ASSERT_EQ(Pieces().size(), 2u);
    const CSkin& mapped = *Pieces()[0];
    const CSkin& whole = *Pieces()[1];
    EXPECT_EQ(mapped.m_nTileV, 0);
    EXPECT_EQ(whole.m_nTileV, 1);

    // The corners of the unit square land on the area's corners, everything else inside the area.
    EXPECT_TRUE(HasTexCoord(mapped, 0.1f, 0.1f));
    EXPECT_TRUE(HasTexCoord(mapped, 0.6f, 0.2f));
    EXPECT_TRUE(HasTexCoord(mapped, 0.7f, 0.8f));
    EXPECT_TRUE(HasTexCoord(mapped, 0.0f, 0.9f));
    for (uint32_t i = 0; i < mapped.m_uiNumVertices; ++i)
    {
        const OxaVec4& t = mapped.m_pVertices[i].in_vTexCoords;
        EXPECT_TRUE(t.x >= -1e-6f && t.x <= 0.7f + 1e-6f && t.y >= 0.1f - 1e-6f && t.y <= 0.9f + 1e-6f) << i;
        EXPECT_NEAR(DistanceFromAxis(mapped.m_pVertices[i]), 1.2f, 1e-5f) << i; // 1 + 0.4 x (1 - 0.5)
    }
    // The whole-map tile keeps its coordinates (shifted into its tile) and its positions.
    for (uint32_t i = 0; i < whole.m_uiNumVertices; ++i)
    {
        const SSkinVertex& sVertex = whole.m_pVertices[i];
        const float fU = sVertex.in_vTexCoords.x * 4.0f;
        EXPECT_NEAR(fU, std::round(fU), 1e-5f) << i;
        EXPECT_NEAR(sVertex.in_vTexCoords.y, sVertex.in_vPosition.z - 1.0f, 1e-5f) << i;
        EXPECT_NEAR(DistanceFromAxis(sVertex), 1.0f, 1e-5f) << i;
    }
}

TEST_F(BranchPatches, NormalsAgreeAcrossTheCuts)
{
    BuildSkin();
    // Two tiles around as well: four pieces with cuts along and around the branch.
    for (size_t i = 0; i < m_branch.m_sSkin.m_vecRings.size(); ++i)
        for (int k = 0; k < 5; ++k)
            SkinKitVertex(m_branch.m_sSkin, static_cast<int>(i), k).in_vTexCoords.x = static_cast<float>(k) / 2.0f;
    m_branch.m_pTiling->m_vecPatches.assign(4, SBranchPatch{m_nMaterial, 1.0f, -10});
    m_branch.ComputePatches(m_branch.m_sSkin, 0, false);
    ASSERT_EQ(Pieces().size(), 4u);
    size_t nPairs = 0;
    for (size_t a = 0; a < Pieces().size(); ++a)
        for (size_t b = a + 1; b < Pieces().size(); ++b)
            for (uint32_t i = 0; i < Pieces()[a]->m_uiNumVertices; ++i)
                for (uint32_t j = 0; j < Pieces()[b]->m_uiNumVertices; ++j)
                {
                    const SSkinVertex& va = Pieces()[a]->m_pVertices[i];
                    const SSkinVertex& vb = Pieces()[b]->m_pVertices[j];
                    if ((va.in_vPosition.GetXYZ() - vb.in_vPosition.GetXYZ()).Length() > 1e-5f)
                        continue;
                    ++nPairs;
                    EXPECT_NEAR((va.in_vNormal.GetXYZ() - vb.in_vNormal.GetXYZ()).Length(), 0.0f, 1e-6f);
                }
    EXPECT_GT(nPairs, 4u);
    for (const CSkin* pPiece : Pieces())
        for (uint32_t i = 0; i < pPiece->m_uiNumVertices; ++i)
        {
            const SSkinVertex& sVertex = pPiece->m_pVertices[i];
            const OxaVec3 vecRadial(sVertex.in_vPosition.x, sVertex.in_vPosition.y, 0.0f);
            EXPECT_NEAR(sVertex.in_vNormal.GetXYZ().Length(), 1.0f, 1e-5f);
            EXPECT_GT(Dot(sVertex.in_vNormal.GetXYZ(), vecRadial), 0.0f); // outward
        }
}

TEST(BranchPatchSeams, NearPositionsShareOneNormalAcrossCells)
{
    // The shared edge of the second skin lies 4e-6 off, on the other side of a 1e-5 grid line, or exactly on.
    for (const float fX : {3e-5f - 2e-6f, 0.0f, -1.0f})
    {
        SCOPED_TRACE(fX);
        CSkin a;
        CSkin b;
        BuildTwoTriangles(a, b, fX, 4e-6f);
        CSkin::SmoothNormalsMultipleSkins({&a, &b}, 1.0f, false);
        // a's vertex 0 and b's vertex 1, a's vertex 1 and b's vertex 0 are the shared corners.
        EXPECT_NEAR((a.m_pVertices[0].in_vNormal.GetXYZ() - b.m_pVertices[1].in_vNormal.GetXYZ()).Length(), 0.0f, 1e-6f);
        EXPECT_NEAR((a.m_pVertices[1].in_vNormal.GetXYZ() - b.m_pVertices[0].in_vNormal.GetXYZ()).Length(), 0.0f, 1e-6f);
        // The unshared corners keep their own triangle's normal.
        EXPECT_GT((a.m_pVertices[2].in_vNormal.GetXYZ() - b.m_pVertices[2].in_vNormal.GetXYZ()).Length(), 0.1f);
    }
    // 2e-5 apart: two positions.
    CSkin a;
    CSkin b;
    BuildTwoTriangles(a, b, 0.0f, 2e-5f);
    CSkin::SmoothNormalsMultipleSkins({&a, &b}, 1.0f, false);
    EXPECT_GT((a.m_pVertices[0].in_vNormal.GetXYZ() - b.m_pVertices[1].in_vNormal.GetXYZ()).Length(), 0.1f);
}

TEST(BranchPatchSeams, CollinearTexCoordsAddUndividedVectors)
{
    CSkin skin;
    skin.SetVertexCount(3);
    skin.SetTriangleIndexCount(3);
    const OxaVec3 aPositions[3] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    for (int i = 0; i < 3; ++i)
    {
        skin.m_pVertices[i] = SSkinVertex();
        skin.m_pVertices[i].in_vPosition = OxaVec4(aPositions[i], 1.0f);
        skin.m_pVertices[i].in_vTexCoords = OxaVec4(static_cast<float>(i), static_cast<float>(i), 0.0f, 0.0f);
        skin.m_pIndices[i] = static_cast<uint32_t>(i);
    }
    skin.m_uiNumIndices = 3;
    CSkin::SmoothNormalsMultipleSkins({&skin}, 1.0f, false);
    // b = e2 du1 - e1 du2 = (-2, 1, 0); s = e2 dv1 - e1 dv2 = (-2, 1, 0), the tangent its negation.
    const OxaVec3 vecB = OxaVec3(-2.0f, 1.0f, 0.0f).Normalized();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR((skin.m_pVertices[i].in_vBinormal.GetXYZ() - vecB).Length(), 0.0f, 1e-6f) << i;
        EXPECT_NEAR((skin.m_pVertices[i].in_vTangent + vecB).Length(), 0.0f, 1e-6f) << i;
        EXPECT_NEAR((skin.m_pVertices[i].in_vNormal.GetXYZ() - OxaVec3(0.0f, 0.0f, 1.0f)).Length(), 0.0f, 1e-6f);
    }
}

class BranchPatchRecord : public BranchSkinPhaseFixture
{
};

TEST_F(BranchPatchRecord, MorePiecesThanTilesDropsTheRecordUntilTheNextCompute)
{
    SetInt(eTilingStyle, 2);
    Compute();
    ASSERT_NE(m_branch.m_pTiling, nullptr);
    const size_t nPieces = m_branch.m_pTiling->m_vecLevels.front().m_vecSkins.size();
    ASSERT_GT(nPieces, 1u);
    EXPECT_GE(m_branch.m_pTiling->m_vecPatches.size(), nPieces); // a longer tile list is accepted
    const std::vector<int32_t> vecBefore = ReportedMessages();
    EXPECT_EQ(std::count(vecBefore.begin(), vecBefore.end(), 46), 0);

    m_branch.m_pTiling->m_vecPatches.resize(nPieces - 1);
    m_branch.ComputePatches(m_branch.m_sSkin, 0, false);
    EXPECT_EQ(m_branch.m_pTiling, nullptr);
    const std::vector<int32_t> vecAfter = ReportedMessages();
    EXPECT_EQ(std::count(vecAfter.begin(), vecAfter.end(), 46), 1);

    Compute();
    ASSERT_NE(m_branch.m_pTiling, nullptr);
    EXPECT_EQ(m_branch.m_pTiling->m_vecLevels.front().m_vecSkins.size(), nPieces);
}
