// What a cut-out save writes into each vertex record beyond its position: all three colour bytes of its cell (the
// alpha byte left out), and frame vectors that follow the texture's directions when a bent band makes the texture
// coordinates vary from triangle to triangle; a level below High's index is neither saved nor loaded.
#include "mesh_tools/CutoutSlots.h"
#include "mesh_tools/CutoutStraighten.h"
#include "CutoutSlotFixture.h"
#include "model/TreeModel.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
class CCutoutSlotVertexRecordsTest : public CCutoutSlotFixture
{
    protected:
        void SetUp() override
        {
            CCutoutSlotFixture::SetUp();
            // A hexagon about the pivot (0.5, 0.2), so the outline is cut into several triangles of other shapes.
            m_state.m_vecPoints = {{0.5f, 0.2f, 0.0f},  {0.2f, 0.1f, 0.0f}, {0.8f, 0.1f, 0.0f}, {0.95f, 0.5f, 0.0f},
                                   {0.7f, 0.95f, 0.0f}, {0.3f, 0.9f, 0.0f}, {0.05f, 0.55f, 0.0f}};
            m_state.m_vecSelectedPoints.assign(m_state.m_vecPoints.size(), false);
        }
};

// Both frame vectors of one vertex as the slot's rule gives them from the accumulated texture directions: each
// triangle adds its directions divided by its texture determinant (bWeightByDet multiplies instead, to show the
// fixture tells the two apart).
void VertexRecordsExpectedFrames(const SMeshLod& lod, bool bWeightByDet, std::vector<OxaVec3>& vecBinormals,
                                 std::vector<OxaVec3>& vecTangents)
{
    std::vector<OxaVec3> vecA(lod.Vertices.size()), vecC(lod.Vertices.size());
    for (size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
    {
        const SMeshVertex& v0 = lod.Vertices[size_t(lod.Indices[i])];
        const SMeshVertex& v1 = lod.Vertices[size_t(lod.Indices[i + 1])];
        const SMeshVertex& v2 = lod.Vertices[size_t(lod.Indices[i + 2])];
        const OxaVec3 e1 = v1.Position - v0.Position;
        const OxaVec3 e2 = v2.Position - v0.Position;
        const float du1 = v1.TexCoord.x - v0.TexCoord.x, dv1 = v1.TexCoord.y - v0.TexCoord.y;
        const float du2 = v2.TexCoord.x - v0.TexCoord.x, dv2 = v2.TexCoord.y - v0.TexCoord.y;
        const float fDet = du1 * dv2 - du2 * dv1;
        const float fScale = fDet == 0.0f ? 1.0f : bWeightByDet ? fDet : 1.0f / fDet;
        for (int k = 0; k < 3; ++k)
        {
            vecA[size_t(lod.Indices[i + size_t(k)])] += fScale * (du1 * e2 - du2 * e1);
            vecC[size_t(lod.Indices[i + size_t(k)])] += fScale * (dv1 * e2 - dv2 * e1);
        }
    }
    vecBinormals.clear();
    vecTangents.clear();
    for (size_t n = 0; n < lod.Vertices.size(); ++n)
    {
        const OxaVec3& N = lod.Vertices[n].Normal;
        const OxaVec3 a = vecA[n], c = vecC[n];
        OxaVec3 b = Cross(a, N);
        b = OxaVec3(std::fabs(b.x), std::fabs(b.y), std::fabs(b.z));
        OxaVec3 t = Cross(N, b);
        t = OxaVec3(std::fabs(t.x), std::fabs(t.y), std::fabs(t.z));
        b.Normalize();
        t.Normalize();
        vecBinormals.emplace_back(a.x < 0 ? -t.x : t.x, a.y < 0 ? -t.y : t.y, a.z < 0 ? -t.z : t.z);
        vecTangents.emplace_back(c.x > 0 ? -b.x : b.x, c.y > 0 ? -b.y : b.y, c.z > 0 ? -b.z : b.z);
    }
}

float VertexRecordsAxis(const OxaVec3& v, int c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
} // namespace

TEST_F(CCutoutSlotVertexRecordsTest, VertexColourTakesAllThreeColourBytesOfItsCell)
{
    // One colour everywhere, every byte different: red 0x11, green 0x22, blue 0x33, alpha 0x80.
    m_state.m_vecColors.assign(SMeshLod::c_nCutoutCells, 0x80332211u);
    Save(0);
    const SMeshLod& lod = Mesh().Lods[0];
    ASSERT_FALSE(lod.Vertices.empty());
    for (const SMeshVertex& vertex : lod.Vertices)
    {
        EXPECT_FLOAT_EQ(vertex.VertexColor.x, float(0x11) / 255.0f);
        EXPECT_FLOAT_EQ(vertex.VertexColor.y, float(0x22) / 255.0f);
        EXPECT_FLOAT_EQ(vertex.VertexColor.z, float(0x33) / 255.0f);
    }
}

TEST_F(CCutoutSlotVertexRecordsTest, FrameVectorsOfABentBandFollowEachTrianglesTextureDirections)
{
    // A bent centre curve and a turned, narrower band: texture coordinates are no longer an affine image of the
    // positions, so the triangles around a vertex disagree about the texture's directions.
    m_state.m_avStraighten[0] = OxaVec3(0.3f, 0.0f, 0.0f);
    m_state.m_avStraighten[1] = OxaVec3(0.6f, 0.3f, 0.0f);
    m_state.m_avStraighten[2] = OxaVec3(0.65f, 0.7f, 0.0f);
    m_state.m_avStraighten[3] = OxaVec3(0.35f, 1.0f, 0.0f);
    m_state.m_avStraighten[4] = OxaVec3(0.6f, 0.0f, 0.0f);
    UpdateStraighten(m_state, 1.0f);
    m_state.m_fAngle = 0.4f;
    for (const bool bTwoSided : {false, true})
    {
        SCOPED_TRACE(bTwoSided ? "two-sided" : "one-sided");
        m_form.m_bDoubleSided = bTwoSided;
        Save(0);
        const SMeshLod& lod = Mesh().Lods[0];
        ASSERT_GE(lod.Indices.size(), 12u);
        std::vector<OxaVec3> vecBinormals, vecTangents, vecOtherBinormals, vecOtherTangents;
        VertexRecordsExpectedFrames(lod, false, vecBinormals, vecTangents);
        VertexRecordsExpectedFrames(lod, true, vecOtherBinormals, vecOtherTangents);
        float fLargestDifference = 0.0f;
        for (size_t n = 0; n < lod.Vertices.size(); ++n)
        {
            const SMeshVertex& vertex = lod.Vertices[n];
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_NEAR(VertexRecordsAxis(vertex.Binormal, c), VertexRecordsAxis(vecBinormals[n], c), 1e-4f)
                    << "vertex " << n << " axis " << c;
                EXPECT_NEAR(VertexRecordsAxis(vertex.Tangent, c), VertexRecordsAxis(vecTangents[n], c), 1e-4f)
                    << "vertex " << n << " axis " << c;
                fLargestDifference =
                    std::max(fLargestDifference, std::fabs(VertexRecordsAxis(vecBinormals[n], c) -
                                                           VertexRecordsAxis(vecOtherBinormals[n], c)));
            }
        }
        // The band is bent enough that weighting the triangles otherwise turns some vertex's first vector.
        EXPECT_GT(fLargestDifference, 1e-2f);
    }
}

TEST_F(CCutoutSlotVertexRecordsTest, NegativeLevelIsNeitherSavedNorLoaded)
{
    Save(0);
    const size_t nVertices = Mesh().Lods[0].Vertices.size();
    const size_t nSteps = m_sysApp.GetUndoSteps().size();
    m_state.m_vecPoints.resize(4);
    SaveCutoutSlot(m_state, m_form, &Assets(), &Mesh(), -1);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), nSteps);
    EXPECT_EQ(Mesh().Lods[0].Vertices.size(), nVertices);

    SCutoutFormValues form;
    form.m_nTessellation = 77;
    const SCutoutSlotLoad result = LoadCutoutSlot(m_state, form, &Mesh(), -1);
    EXPECT_EQ(result.m_form.m_nTessellation, 77);
    EXPECT_EQ(m_state.m_vecPoints.size(), 4u);
}
