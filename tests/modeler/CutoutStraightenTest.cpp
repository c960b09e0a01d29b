// The straightening of the cut-out editor without a window: the default band on square and wide textures, the
// mapping from straightened to texture space, the width handle squared to the curve, a curve of no length, the
// curve fit's arc-length sampling, the UV warnings on straight and bent bands, and the texture aspect.
#include "mesh_tools/CutoutStraighten.h"
#include "RecordingSysApp.h"
#include "mesh_tools/CutoutMeshBuilder.h"
#include "model/TreeModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectStraightenTablesAreDefault(const SCutoutEditorState& state, const std::string& strCase)
{
    ASSERT_EQ(state.m_vecStraightenCentre.size(), 32u) << strCase;
    ASSERT_EQ(state.m_vecStraightenPlus.size(), 32u) << strCase;
    ASSERT_EQ(state.m_vecStraightenMinus.size(), 32u) << strCase;
    for (size_t i = 0; i < 32; ++i)
    {
        const float v = float(i) / 31.0f;
        EXPECT_NEAR(state.m_vecStraightenCentre[i].x, 0.5f, 1e-6f) << strCase << " entry " << i;
        EXPECT_NEAR(state.m_vecStraightenPlus[i].x, 1.0f, 1e-6f) << strCase << " entry " << i;
        EXPECT_NEAR(state.m_vecStraightenMinus[i].x, 0.0f, 1e-6f) << strCase << " entry " << i;
        for (const auto* pTable :
             {&state.m_vecStraightenCentre, &state.m_vecStraightenPlus, &state.m_vecStraightenMinus})
            EXPECT_NEAR((*pTable)[i].y, v, 1e-5f) << strCase << " entry " << i;
    }
}

// A band bent to the right in its middle and a single large triangle across the bend.
SCutoutEditorState BentCutoutBand()
{
    SCutoutEditorState state;
    state.m_avStraighten[0] = OxaVec3(0.3f, 0.0f, 0.0f);
    state.m_avStraighten[1] = OxaVec3(0.6f, 0.25f, 0.0f);
    state.m_avStraighten[2] = OxaVec3(0.6f, 0.75f, 0.0f);
    state.m_avStraighten[3] = OxaVec3(0.3f, 1.0f, 0.0f);
    state.m_avStraighten[4] = OxaVec3(0.5f, 0.0f, 0.0f);
    UpdateStraighten(state, 1.0f);
    state.m_vecMeshVertices = {{0.1f, 0.05f, 0.0f}, {0.9f, 0.05f, 0.0f}, {0.5f, 0.95f, 0.0f}};
    state.m_vecMeshIndices = {0, 1, 2};
    return state;
}
} // namespace

TEST(CutoutStraighten, DefaultBandIsTheIdentityOnSquareAndWideTextures)
{
    for (float fAspect : {1.0f, 2.0f})
    {
        SCutoutEditorState state;
        UpdateStraighten(state, fAspect);
        const std::string strCase = "aspect " + std::to_string(fAspect);
        ExpectStraightenTablesAreDefault(state, strCase);
        EXPECT_NEAR(state.m_fStraightenAspect, fAspect, 1e-5f) << strCase;
        EXPECT_NEAR(state.m_avStraighten[4].x, 1.0f, 1e-6f) << strCase;
        EXPECT_NEAR(state.m_avStraighten[4].y, 0.0f, 1e-6f) << strCase;
        for (float u : {0.0f, 0.2f, 0.5f, 0.75f, 1.0f})
            for (float v : {0.0f, 0.013f, 0.5f, 0.9f, 1.0f})
            {
                const OxaVec3 t = StraightenedToTexture(state, u, v);
                EXPECT_NEAR(t.x, u, 1e-5f) << strCase << " at " << u << ", " << v;
                EXPECT_NEAR(t.y, v, 1e-5f) << strCase << " at " << u << ", " << v;
                EXPECT_EQ(t.z, 0.0f);
            }
    }
}

TEST(CutoutStraighten, MappingReadsTheTablesByRowAndSide)
{
    SCutoutEditorState state;
    UpdateStraighten(state, 1.0f);
    // v = 1 reads entry 31 alone: a disturbed entry 30 must not show.
    state.m_vecStraightenCentre[30] = OxaVec3(9.0f, 9.0f, 9.0f);
    state.m_vecStraightenCentre[31] = OxaVec3(0.4f, 1.0f, 0.0f);
    const OxaVec3 vEnd = StraightenedToTexture(state, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(vEnd.x, 0.4f);
    EXPECT_FLOAT_EQ(vEnd.y, 1.0f);
    EXPECT_FLOAT_EQ(vEnd.z, 0.0f);
    // u = 0 and 1 lie on the minus and plus tables, positions outside the square are taken at its border.
    state.m_vecStraightenMinus[4] = OxaVec3(0.1f, 0.2f, 0.3f);
    state.m_vecStraightenPlus[4] = OxaVec3(0.7f, 0.2f, 0.5f);
    const OxaVec3 vMinus = StraightenedToTexture(state, -0.5f, 4.0f / 31.0f);
    EXPECT_NEAR(vMinus.x, 0.1f, 1e-5f);
    EXPECT_NEAR(vMinus.z, 0.3f, 1e-5f);
    const OxaVec3 vPlus = StraightenedToTexture(state, 1.0f, 4.0f / 31.0f);
    EXPECT_NEAR(vPlus.x, 0.7f, 1e-5f);
    EXPECT_NEAR(vPlus.z, 0.5f, 1e-5f);
    // Before the first straightening the spaces coincide; a table of one entry holds every v.
    SCutoutEditorState fresh;
    const OxaVec3 vFresh = StraightenedToTexture(fresh, 0.3f, 0.7f);
    EXPECT_EQ(vFresh, OxaVec3(0.3f, 0.7f, 0.0f));
    fresh.m_vecStraightenCentre = {OxaVec3(0.6f, 0.2f, 0.0f)};
    fresh.m_vecStraightenMinus = {OxaVec3(0.2f, 0.2f, 0.0f)};
    fresh.m_vecStraightenPlus = {OxaVec3(0.8f, 0.2f, 0.0f)};
    const OxaVec3 vSingle = StraightenedToTexture(fresh, 0.75f, 0.7f);
    EXPECT_NEAR(vSingle.x, 0.7f, 1e-6f);
    EXPECT_NEAR(vSingle.y, 0.2f, 1e-6f);
    // Halfway between the minus side and the centre.
    const OxaVec3 vQuarter = StraightenedToTexture(state, 0.25f, 4.0f / 31.0f);
    EXPECT_NEAR(vQuarter.x, 0.5f * (0.1f + 0.5f), 1e-5f);
}

TEST(CutoutStraighten, WidthHandleReturnsToThePerpendicularAtTheSameDistance)
{
    for (float fAspect : {1.0f, 2.0f})
    {
        SCutoutEditorState state;
        state.m_avStraighten[4] = OxaVec3(0.8f, 0.3f, 0.0f);
        const float fDistance = std::hypot((0.8f - 0.5f) * fAspect, 0.3f);
        UpdateStraighten(state, fAspect);
        EXPECT_NEAR((state.m_avStraighten[4].x - 0.5f) * fAspect, fDistance, 1e-5f) << fAspect;
        EXPECT_NEAR(state.m_avStraighten[4].y, 0.0f, 1e-6f) << fAspect;
        EXPECT_NEAR(state.m_fStraightenAspect, 2.0f * fDistance, 1e-5f) << fAspect;
        // The plus side lies at the handle's u, the minus side mirrored about the centre.
        EXPECT_NEAR(state.m_vecStraightenPlus[10].x, state.m_avStraighten[4].x, 1e-5f) << fAspect;
        EXPECT_NEAR(state.m_vecStraightenMinus[10].x, 1.0f - state.m_avStraighten[4].x, 1e-5f) << fAspect;
        // A second update leaves the squared handle where it is.
        const OxaVec3 vHandle = state.m_avStraighten[4];
        UpdateStraighten(state, fAspect);
        EXPECT_NEAR(state.m_avStraighten[4].x, vHandle.x, 1e-6f) << fAspect;
    }
}

TEST(CutoutStraighten, AspectIsTheBandWidthOverTheCentreLength)
{
    // A straight centre line of length 0.5 with half width 0.5: the band is twice as wide as long.
    SCutoutEditorState state;
    state.m_avStraighten[1] = OxaVec3(0.5f, 0.125f, 0.0f);
    state.m_avStraighten[2] = OxaVec3(0.5f, 0.375f, 0.0f);
    state.m_avStraighten[3] = OxaVec3(0.5f, 0.5f, 0.0f);
    UpdateStraighten(state, 1.0f);
    EXPECT_NEAR(state.m_fStraightenAspect, 2.0f, 1e-5f);
    EXPECT_NEAR(state.m_vecStraightenCentre[31].y, 0.5f, 1e-6f);
    EXPECT_NEAR(StraightenedToTexture(state, 1.0f, 0.5f).y, 0.25f, 1e-5f);
    EXPECT_NEAR(StraightenedToTexture(state, 1.0f, 0.5f).x, 1.0f, 1e-5f);
}

TEST(CutoutStraighten, CentreCurveOfNoLengthGivesAspectOneAndTablesAtItsStart)
{
    SCutoutEditorState state;
    for (int k = 0; k < 4; ++k)
        state.m_avStraighten[k] = OxaVec3(0.3f, 0.6f, 0.0f);
    UpdateStraighten(state, 1.5f);
    EXPECT_EQ(state.m_fStraightenAspect, 1.0f);
    for (const auto* pTable : {&state.m_vecStraightenCentre, &state.m_vecStraightenPlus, &state.m_vecStraightenMinus})
    {
        ASSERT_EQ(pTable->size(), 32u);
        for (const OxaVec3& v : *pTable)
        {
            EXPECT_NEAR(v.x, 0.3f, 1e-6f);
            EXPECT_NEAR(v.y, 0.6f, 1e-6f);
        }
    }
    const OxaVec3 t = StraightenedToTexture(state, 0.9f, 0.4f);
    EXPECT_NEAR(t.x, 0.3f, 1e-6f);
    EXPECT_NEAR(t.y, 0.6f, 1e-6f);

    // A curve that leaves its start and comes back has a length, and so a band aspect of its own.
    SCutoutEditorState loop;
    for (int k = 0; k < 4; ++k)
        loop.m_avStraighten[k] = OxaVec3(0.3f, 0.6f, 0.0f);
    loop.m_avStraighten[1] = OxaVec3(0.3f, 0.8f, 0.0f);
    UpdateStraighten(loop, 1.0f);
    EXPECT_GT(loop.m_fStraightenAspect, 1.0f);
    EXPECT_TRUE(std::isfinite(loop.m_fStraightenAspect));
    EXPECT_GT(loop.m_vecStraightenCentre[10].y, 0.6f);

    // A build over it still triangulates (scale from aspect 1).
    state.m_vecPoints.insert(state.m_vecPoints.end(), {{0.1f, 0.1f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.5f, 0.9f, 0.0f}});
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    BuildCutoutMesh(state, SCutoutFormValues(), vecVertices, vecIndices);
    EXPECT_EQ(vecIndices.size(), 3u);
}

TEST(CutoutStraighten, SampledCurveRunsAtEqualArcLength)
{
    // A straight line with its inner points unevenly placed: the fit is a cubic through them, but the table is
    // resampled by arc length, so the entries are evenly spaced from the start to the end.
    const OxaVec3 avPoints[4] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.0f}, {0.0f, 0.75f, 0.0f}, {0.0f, 2.0f, 0.0f}};
    std::vector<OxaVec3> vecTable(3);
    float fLength = 0.0f;
    SampleStraightenCurve(avPoints, vecTable, &fLength);
    ASSERT_EQ(vecTable.size(), 32u);
    EXPECT_NEAR(fLength, 2.0f, 1e-4f);
    EXPECT_EQ(vecTable.front(), avPoints[0]);
    EXPECT_EQ(vecTable.back(), avPoints[3]);
    // The sampled polyline lies on the line itself, so entry i sits at exactly i / 31 of the measured length.
    for (size_t i = 1; i < 32; ++i)
    {
        EXPECT_EQ(vecTable[i].x, 0.0f) << i;
        EXPECT_NEAR(vecTable[i].y, float(i) * fLength / 31.0f, 2e-6f) << i;
    }

    // A quarter circle of radius 1 through four of its points: about pi / 2 long, every entry near the circle
    // (a cubic follows it within half a percent).
    const float c = std::cos(0.25f * 1.5707964f), s = std::sin(0.25f * 1.5707964f);
    const OxaVec3 avArc[4] = {{1.0f, 0.0f, 0.0f}, {c, s, 0.0f}, {s, c, 0.0f}, {0.0f, 1.0f, 0.0f}};
    SampleStraightenCurve(avArc, vecTable, &fLength);
    EXPECT_NEAR(fLength, 1.5707964f, 2e-3f);
    for (const OxaVec3& v : vecTable)
        EXPECT_NEAR(std::hypot(v.x, v.y), 1.0f, 5e-3f);
}

TEST(CutoutStraighten, UVWarningsByLevel)
{
    // The straight default band: "Low" and "High" flag nothing, "Always" everything, "Off" nothing.
    SCutoutEditorState straight;
    straight.m_vecPoints.insert(straight.m_vecPoints.end(),
                                {{0.1f, 0.1f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.9f, 0.9f, 0.0f}, {0.1f, 0.9f, 0.0f}});
    straight.m_vecAnchors = {{0.4f, 0.4f, 0.0f}, {0.45f, 0.5f, 0.0f}};
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    BuildCutoutMesh(straight, SCutoutFormValues(), vecVertices, vecIndices);
    std::vector<int> vecFlagged{1, 2, 3};
    struct SCase
    {
            int m_nLevel;
            size_t m_nFlaggedIndices;
    };
    for (const SCase& c : {SCase{0, 0}, SCase{1, 0}, SCase{2, 0}, SCase{3, 6}})
    {
        straight.m_nUVWarnings = c.m_nLevel;
        EXPECT_EQ(FindUVWarnings(straight, &vecFlagged), c.m_nFlaggedIndices > 0) << c.m_nLevel;
        EXPECT_EQ(vecFlagged.size(), c.m_nFlaggedIndices) << c.m_nLevel;
    }
    EXPECT_EQ(vecFlagged, straight.m_vecMeshIndices);

    // The bent band with one large triangle: the edge test flags it at "Low".
    SCutoutEditorState bent = BentCutoutBand();
    bent.m_nUVWarnings = 1;
    EXPECT_TRUE(FindUVWarnings(bent, &vecFlagged));
    EXPECT_EQ(vecFlagged, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(FindUVWarnings(bent));
    // Listed after a small triangle that passes, the large one is still the one flagged, by its own corners.
    SCutoutEditorState second = BentCutoutBand();
    second.m_vecMeshVertices.insert(second.m_vecMeshVertices.end(),
                                    {{0.1f, 0.48f, 0.0f}, {0.14f, 0.48f, 0.0f}, {0.12f, 0.52f, 0.0f}});
    second.m_vecMeshIndices = {3, 4, 5, 0, 1, 2};
    second.m_nUVWarnings = 1;
    EXPECT_TRUE(FindUVWarnings(second, &vecFlagged));
    EXPECT_EQ(vecFlagged, (std::vector<int>{0, 1, 2}));

    // Smaller triangles on the same band, of half width h around (0.1 + h, 0.5): the edge test tolerates 8 % of an
    // edge at "Low" and 5 % at "High"; an anchor in the triangle's middle is measured against 0.01 and 0.001.
    struct SSizeCase
    {
            float m_fHalfWidth;
            bool m_abEdge[2];   // flagged without anchor at "Low", "High"
            bool m_abAnchor[2]; // flagged with the anchor
    };
    const SSizeCase aSizes[] = {{0.02f, {false, false}, {false, false}},
                                {0.04f, {false, false}, {false, true}},
                                {0.06f, {false, true}, {false, true}},
                                {0.1f, {true, true}, {true, true}}};
    for (const SSizeCase& c : aSizes)
    {
        const float h = c.m_fHalfWidth;
        bent.m_vecMeshVertices = {
            {0.1f, 0.5f - h, 0.0f}, {0.1f + 2.0f * h, 0.5f - h, 0.0f}, {0.1f + h, 0.5f + h, 0.0f}};
        for (int nLevel = 1; nLevel <= 2; ++nLevel)
        {
            bent.m_nUVWarnings = nLevel;
            // An anchor outside every triangle is not measured.
            bent.m_vecAnchors = {{0.8f, 0.8f, 0.0f}, {0.8f, 0.9f, 0.0f}};
            EXPECT_EQ(FindUVWarnings(bent), c.m_abEdge[nLevel - 1]) << h << " level " << nLevel;
            bent.m_vecAnchors = {{0.1f + h, 0.5f, 0.0f}, {0.1f + h, 0.6f, 0.0f}};
            EXPECT_EQ(FindUVWarnings(bent), c.m_abAnchor[nLevel - 1]) << h << " level " << nLevel << " with anchor";
        }
    }

    // An anchor is measured in the first triangle with three distinct corners that holds it: a collapsed
    // triangle (a segment through the anchor) before the small triangle around it is passed over.
    bent.m_vecMeshVertices = {
        {0.06f, 0.46f, 0.0f}, {0.14f, 0.46f, 0.0f}, {0.1f, 0.54f, 0.0f}, {0.1f, 0.3f, 0.0f}, {0.1f, 0.7f, 0.0f}};
    bent.m_vecMeshIndices = {3, 3, 4, 0, 1, 2};
    bent.m_vecAnchors = {{0.1f, 0.5f, 0.0f}, {0.1f, 0.6f, 0.0f}};
    bent.m_nUVWarnings = 2;
    EXPECT_TRUE(FindUVWarnings(bent, &vecFlagged));
    ASSERT_GE(vecFlagged.size(), 3u);
    EXPECT_EQ(std::vector<int>(vecFlagged.end() - 3, vecFlagged.end()), (std::vector<int>{0, 1, 2}));

    // No triangle: nothing to flag, even at "Always".
    SCutoutEditorState empty;
    empty.m_nUVWarnings = 3;
    EXPECT_FALSE(FindUVWarnings(empty, &vecFlagged));
    EXPECT_TRUE(vecFlagged.empty());
}

namespace
{
class CCutoutAspectSysApp : public CRecordingSysApp
{
    public:
        CTreeModel* GetActiveTreeModel(bool) override { return m_pActiveModel; }
        CTreeModel* m_pActiveModel = nullptr;
};
} // namespace

TEST(CutoutStraighten, TextureAspectFollowsTheColourThenTheOpacityMapOfTheActiveModel)
{
    CCutoutAspectSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTreeModel model;
    std::string strName = "Leaf";
    model.GetAssets().AddMaterial(strName, 77);
    CAssets::SMaterial* pMaterial = model.GetAssets().FindMaterial(77);
    ASSERT_NE(pMaterial, nullptr);
    SMaterialMap& color = pMaterial->Maps[eChannelColor];
    SMaterialMap& opacity = pMaterial->Maps[eChannelOpacity];
    color.TexSizeX = 512.0f;
    color.TexSizeY = 256.0f;
    opacity.TexSizeX = 100.0f;
    opacity.TexSizeY = 400.0f;

    // Without a tree window the aspect is 1, whatever the material.
    EXPECT_EQ(CutoutTextureAspect(pMaterial), 1.0f);
    sysApp.m_pActiveModel = &model;
    EXPECT_EQ(CutoutTextureAspect(nullptr), 1.0f);
    EXPECT_FLOAT_EQ(CutoutTextureAspect(pMaterial), 2.0f);
    color.LoadFailed = true;
    EXPECT_FLOAT_EQ(CutoutTextureAspect(pMaterial), 0.25f);
    // A map of no width would make the band infinitely narrow: 1 instead.
    opacity.TexSizeX = 0.0f;
    EXPECT_EQ(CutoutTextureAspect(pMaterial), 1.0f);
    opacity.TexSizeX = 100.0f;
    opacity.TexEnabled = false;
    EXPECT_EQ(CutoutTextureAspect(pMaterial), 1.0f);
}
