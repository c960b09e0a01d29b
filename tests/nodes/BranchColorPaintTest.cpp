// Painted vertex colours on a branch's ring vertices: each vertex takes the colour paint at its own paint
// coordinate (u around the branch, v along it), over the colour of its ring.
#include "BranchNodeFixture.h"
#include "nodes/core/NodeEditData.h"

#include <vector>

namespace
{
using namespace BranchProperty;
using EMap = SNodeEditData::EPaintMap;

constexpr uint32_t c_uRingColor = 0xFF604020u; // red 0x20, green 0x40, blue 0x60

class BranchColorPaint : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            m_branch.m_fStartRadius = 1.0f;
            SetFloat(eSegmentsScalar, 1.0f);
            SetInt(eRadialAbsolute, 5); // 6 vertices per ring: u = 0, 0.2, ..., 1 (the seam twin)
            for (int i = 0; i < 3; ++i)
            {
                SFrameVertex sRing;
                sRing.m_vecPosition = OxaVec3(0.0f, 0.0f, static_cast<float>(i));
                sRing.m_fDistance = static_cast<float>(i);
                sRing.m_fT = static_cast<float>(i) / 2.0f;
                sRing.m_fRadius = 1.0f;
                sRing.m_uColor = c_uRingColor;
                m_sRecord.m_vecRings.push_back(sRing);
            }
        }
        // The map's texels with u in [u0, u1) and v in [v0, v1) set to the value (the map allocated first).
        static void PaintRect(SPaintBuffer& sMap, float u0, float u1, float v0, float v1, float fValue)
        {
            if (sMap.m_vecData.empty())
                FillPaintLayer(sMap, 0.0f);
            for (int j = 0; j < sMap.m_nHeight; ++j)
                for (int i = 0; i < sMap.m_nWidth; ++i)
                {
                    const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(sMap.m_nWidth);
                    const float v = (static_cast<float>(j) + 0.5f) / static_cast<float>(sMap.m_nHeight);
                    if (u >= u0 && u < u1 && v >= v0 && v < v1)
                        sMap.m_vecData[static_cast<size_t>(j) * sMap.m_nWidth + i] = fValue;
                }
        }
        // The packed colour of vertex k of ring i.
        uint32_t Color(int i, int k) const
        {
            const SFrameVertex& sRing = m_sRecord.m_vecRings[static_cast<size_t>(i)];
            return m_sRecord.m_cSkin.m_pVertices[sRing.m_nFirstVertex + k].in_vColor;
        }
        SBranchSkinRecord m_sRecord;
};
} // namespace

TEST_F(BranchColorPaint, UnpaintedBranchKeepsItsRingColours)
{
    m_branch.m_pEditData = new SNodeEditData; // a record without colour paint (a displacement map only)
    FillPaintLayer(m_branch.m_pEditData->m_aPaintMaps[EMap::ePaintDisplacement], 0.0f);
    m_branch.ComputeBranchRings(m_sRecord, 0, nullptr, 0.0f);
    ASSERT_EQ(m_sRecord.m_cSkin.m_uiNumVertices, 18u);
    for (uint32_t v = 0; v < m_sRecord.m_cSkin.m_uiNumVertices; ++v)
        EXPECT_EQ(m_sRecord.m_cSkin.m_pVertices[v].in_vColor, c_uRingColor) << "vertex " << v;
}

// A red layer painted over the first third of the way around and the lower part of the branch: only the vertices
// whose own (u, v) lies there turn red; a green offset over the whole upper half adds to the ring colour there.
TEST_F(BranchColorPaint, VerticesTakeThePaintAtTheirOwnCoordinate)
{
    m_branch.m_pEditData = new SNodeEditData;
    SNodeEditData& sData = *m_branch.m_pEditData;
    PaintRect(sData.m_aPaintMaps[EMap::ePaintWeight], 0.0f, 0.3f, 0.0f, 0.25f, 1.0f);
    PaintRect(sData.m_aPaintMaps[EMap::ePaintRedPaint], 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    FillPaintLayer(sData.m_aPaintMaps[EMap::ePaintGreenPaint], 0.0f);
    FillPaintLayer(sData.m_aPaintMaps[EMap::ePaintBluePaint], 0.0f);
    PaintRect(sData.m_aPaintMaps[EMap::ePaintGreen], 0.0f, 1.0f, 0.75f, 1.0f, 0.5f);
    m_branch.ComputeBranchRings(m_sRecord, 0, nullptr, 0.0f);
    ASSERT_EQ(m_sRecord.m_cSkin.m_uiNumVertices, 18u);

    constexpr uint32_t c_uRed = 0xFF0000FFu;
    constexpr uint32_t c_uGreener = 0xFF60C020u; // green 0x40 / 255 + 0.5, back to a byte: 0xC0
    struct SCase
    {
            int m_nRing;
            int m_nVertex;
            uint32_t m_uColor;
    };
    const std::vector<SCase> vecCases = {
        {0, 0, c_uRed},       {0, 1, c_uRed},       {0, 2, c_uRingColor},
        {0, 4, c_uRingColor}, {0, 5, c_uRingColor}, // the seam twin at u = 1 reads the last column, outside the red
        {1, 0, c_uRingColor}, {1, 1, c_uRingColor}, // halfway up: above the red, below the green
        {2, 0, c_uGreener},   {2, 3, c_uGreener},
    };
    for (const SCase& c : vecCases)
        EXPECT_EQ(Color(c.m_nRing, c.m_nVertex), c.m_uColor) << "ring " << c.m_nRing << ", vertex " << c.m_nVertex;
}

// A brush hit on the branch's skin gives the paint coordinate that the vertices read their colour paint at: each
// corner of the hit triangle its vertex's (u around, v along), points inside the blend of the three, and the
// v scale of the ring's circumference against the branch's length.
TEST_F(BranchColorPaint, BrushHitsUseTheVerticesPaintCoordinates)
{
    m_branch.m_fLength = 2.0f;
    m_branch.m_sSkin.m_vecRings = m_sRecord.m_vecRings;
    m_branch.ComputeBranchRings(m_branch.m_sSkin, 0, nullptr, 0.0f);
    const CSkin& skin = m_branch.m_sSkin.m_cSkin;
    ASSERT_EQ(skin.m_uiNumVertices, 18u);
    // Vertex k of ring i lies at u = k / 5 around and v = i / 2 along.
    const auto vertexUv = [](uint32_t v) {
        return OxaVec2(static_cast<float>(v % 6) / 5.0f, static_cast<float>(v / 6) / 2.0f);
    };
    struct SCase
    {
            float m_fWeight1;
            float m_fWeight2;
            float m_afCorner[3];
    };
    const std::vector<SCase> vecCases = {
        {0.0f, 0.0f, {1.0f, 0.0f, 0.0f}},
        {1.0f, 0.0f, {0.0f, 1.0f, 0.0f}},
        {0.0f, 1.0f, {0.0f, 0.0f, 1.0f}},
        {0.25f, 0.5f, {0.25f, 0.25f, 0.5f}},
    };
    for (const uint32_t nFirst : {0u, skin.m_uiNumIndices - 3u})
        for (const SCase& c : vecCases)
        {
            OxaVec2 vecExpected;
            for (int k = 0; k < 3; ++k)
                vecExpected = vecExpected + vertexUv(skin.m_pIndices[nFirst + k]) * c.m_afCorner[k];
            OxaVec2 vecUv;
            float fVScale = 0.0f;
            OxaVec3 vecNormal;
            ASSERT_TRUE(m_branch.GetPaintCoordinates(static_cast<int>(nFirst), vecUv, fVScale, vecNormal, c.m_fWeight1,
                                                     c.m_fWeight2));
            EXPECT_NEAR(vecUv.x, vecExpected.x, 1e-5f)
                << "triangle " << nFirst << ", " << c.m_fWeight1 << " " << c.m_fWeight2;
            EXPECT_NEAR(vecUv.y, vecExpected.y, 1e-5f)
                << "triangle " << nFirst << ", " << c.m_fWeight1 << " " << c.m_fWeight2;
            EXPECT_NEAR(fVScale, 2.0f / 6.2831853f, 1e-5f);
            EXPECT_NEAR(vecNormal.Length(), 1.0f, 1e-5f);
        }
    // A triangle whose last index lies past the index list gives no coordinate.
    OxaVec2 vecUv;
    float fVScale = 0.0f;
    OxaVec3 vecNormal;
    EXPECT_FALSE(
        m_branch.GetPaintCoordinates(static_cast<int>(skin.m_uiNumIndices) - 2, vecUv, fVScale, vecNormal, 0.0f, 0.0f));
}
