// The steals of a stitch's parent triangles. The Bake steal: a table of triangles about a tube's spine rings
// and the clip plane, and the whole tube cut into a closed seam loop by the Bake placement. The band steal: a
// table about the stitch axis's cylinder, the flare and the two cuts, and a patch whose vertices all
// coincide. What both refuse, the hand edits they re-apply, the two region-spine queries and the smallest
// vertex spacing of the band weld.
#include "RecordingSysApp.h"
#include "StitchTestNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchSteal.h"
#include "nodes/StitchNode/StitchWeld.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/MessageCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
enum EStealOutcome
{
    eLeft,
    eRemoved,
    eStolen,
};

// One triangle of a table: its corners and what each run of the steal does to it.
struct SStealCase
{
        const char* szName;
        OxaVec3 a, b, c;
        EStealOutcome eWithoutSpread; // "Blend Region:Clearance spread" 0
        EStealOutcome eWithSpread;    // "Blend Region:Clearance spread" 5
};

class StitchStealTest : public ::testing::Test
{
    public: // the cases of a table set the fixture up
        StitchStealTest()
        {
            InitMessageCollector(&m_generator.m_sMessageCollector);
            SetDefaultStitchValues(m_stitch, &m_generator);
            m_stitch.SetStitchValid(true);
            m_stitch.m_fMaxRadius = 1.0f;
            // Bake: the clip plane across the tube at z = 0 with the axis end on it, the spine rings running
            // from there one unit down the tube. Band: the blend plane at z = 0, the clip plane at z = 0.5.
            m_stitch.m_planeClip = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
            m_stitch.m_vecSpineRings = MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, -1.0f), 1.0f, 3);
        }

        void UseBandPlanes()
        {
            m_stitch.m_planeBlend = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
            m_stitch.m_planeClip = OxaVec4(0.0f, 0.0f, 1.0f, -0.5f);
            m_stitch.m_vAxisStart = OxaVec3(0.0f, 0.0f, 0.0f);
        }

        void SetFloat(int nRecord, float fValue) { m_stitch.m_pPropertyValues[nRecord].fValue = fValue; }

        // The parent's skin: vertex 0 for a triangle collapsed by an earlier step, then one triangle of three
        // vertices of its own per case.
        void LoadCases(const std::vector<SStealCase>& vecCases, const OxaVec3& vecCollapsed)
        {
            std::vector<OxaVec3> vecPositions{vecCollapsed};
            std::vector<uint32_t> vecIndices{0, 0, 0};
            for (const SStealCase& sCase : vecCases)
                for (const OxaVec3& p : {sCase.a, sCase.b, sCase.c})
                {
                    vecIndices.push_back(static_cast<uint32_t>(vecPositions.size()));
                    vecPositions.push_back(p);
                }
            std::vector<OxaVec2> vecTexCoords;
            for (size_t i = 0; i < vecPositions.size(); ++i)
                vecTexCoords.emplace_back(0.01f * static_cast<float>(i), 0.5f);
            LoadStitchTestSkin(Parent(), vecPositions, vecIndices, vecTexCoords);
        }

        CSkin& Parent() { return m_parent.m_vecSkins[0]; }
        SStitchLodGeometry& Record() { return m_stitch.m_lod0; }

        std::vector<int32_t> Messages() { return TakeStitchMessageIds(m_generator.m_sMessageCollector); }

        static bool HasVertexAt(const CSkin& skin, const OxaVec3& p)
        {
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                if (skin.m_pVertices[i].in_vPosition.GetXYZ() == p)
                    return true;
            return false;
        }

        // Whether the skin holds a copy of vertex i of the parent (its position and texture coordinates: every
        // parent vertex has a U of its own).
        bool HasCopyOf(const CSkin& skin, uint32_t i)
        {
            const SSkinVertex& v = Parent().m_pVertices[i];
            for (uint32_t j = 0; j < skin.m_uiNumVertices; ++j)
                if (skin.m_pVertices[j].in_vPosition.GetXYZ() == v.in_vPosition.GetXYZ() &&
                    skin.m_pVertices[j].in_vTexCoords.x == v.in_vTexCoords.x)
                    return true;
            return false;
        }

        // What the steal did to the triangle of case k: collapsed in the parent or not, and whether its corners
        // were copied into the skin (the stolen skin, or the band steal's unclipped copy).
        EStealOutcome OutcomeOf(const std::vector<SStealCase>& vecCases, size_t k, const CSkin& stolen)
        {
            const uint32_t* pTriangle = Parent().m_pIndices + 3 * (k + 1);
            const SStealCase& sCase = vecCases[k];
            const auto first = static_cast<uint32_t>(1 + 3 * k);
            const int nCopied = int(HasCopyOf(stolen, first)) + int(HasCopyOf(stolen, first + 1)) +
                                int(HasCopyOf(stolen, first + 2));
            EXPECT_TRUE(nCopied == 0 || nCopied == 3) << sCase.szName;
            if (pTriangle[0] != 0 || pTriangle[1] != 0 || pTriangle[2] != 0)
            {
                EXPECT_EQ(nCopied, 0) << sCase.szName;
                EXPECT_EQ(pTriangle[0], first) << sCase.szName << ": left as it was";
                EXPECT_EQ(pTriangle[2], first + 2) << sCase.szName;
                return eLeft;
            }
            return nCopied == 3 ? eStolen : eRemoved;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CGenerator m_generator;
        CStitchParent m_parent;
        CStitchNode m_stitch;
};

float StealTestDistance(const OxaVec3& a, const OxaVec3& b)
{
    return (a - b).Length();
}
} // namespace

TEST_F(StitchStealTest, BakeStealTakesTheRingsAndTheCrossingTriangles)
{
    // The rings hold the points 0 to 1 below the plane within 1.2 of the axis (the clearance widens them);
    // the allowed radius is S = 1.2 on the plane and S + h S V at height h.
    const std::vector<SStealCase> vecCases = {
        {"a corner in the rings, the others far above", {1.0f, 0.0f, -0.5f}, {5.0f, 0.0f, 2.0f}, {5.0f, 1.0f, 2.0f}, eStolen, eStolen},
        {"above the plane within the radius", {1.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, {-1.0f, 0.0f, 0.6f}, eRemoved, eRemoved},
        {"above the plane, a corner within only the flare", {1.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, {1.3f, 0.3f, 0.6f}, eLeft, eRemoved},
        {"below the rings close to the axis", {0.1f, 0.0f, -2.0f}, {0.0f, 0.1f, -2.0f}, {0.0f, 0.0f, -2.1f}, eLeft, eLeft},
        {"on the plane", {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, eLeft, eLeft},
        // Below the plane the allowed radius shrinks with the spread: 1.2 - 1.5 x 1.2 x 0.5 = 0.3.
        {"crossing, every corner within", {1.0f, 0.0f, -1.5f}, {0.0f, 1.0f, 0.5f}, {-1.0f, 0.0f, 0.5f}, eStolen, eLeft},
        {"crossing, a corner outside", {1.0f, 0.0f, -1.5f}, {0.0f, 1.0f, 0.5f}, {-3.0f, 0.0f, 0.5f}, eLeft, eLeft},
    };
    const OxaVec3 vecCollapsed(0.9f, 0.0f, -0.5f); // inside the rings
    for (const float fSpread : {0.0f, 5.0f})
    {
        SCOPED_TRACE(fSpread);
        LoadCases(vecCases, vecCollapsed);
        const uint32_t uiIndices = Parent().m_uiNumIndices;
        SetFloat(StitchProperty::eClearanceSpread, fSpread);
        m_stitch.m_nStolenMaterialId = -1;
        StealToBlend(m_stitch, Record(), 0, m_parent);
        EXPECT_TRUE(m_stitch.m_bStitchValid);
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(Parent().m_uiNumIndices, uiIndices);
        for (size_t k = 0; k < vecCases.size(); ++k)
            EXPECT_EQ(OutcomeOf(vecCases, k, Record().m_skinStolen), fSpread == 0.0f ? vecCases[k].eWithoutSpread : vecCases[k].eWithSpread)
                << vecCases[k].szName;
        EXPECT_FALSE(HasCopyOf(Record().m_skinStolen, 0)) << "a collapsed triangle is not taken again";
        EXPECT_EQ(m_stitch.m_nStolenMaterialId, 7);
        EXPECT_EQ(m_parent.m_nAskedUvArea, -10);
    }

    // Without spread two triangles cross the plane: each loses its part above it and leaves its two cut
    // vertices, on the plane where its edges meet it, in the cut-point list once each, in order.
    LoadCases(vecCases, vecCollapsed);
    SetFloat(StitchProperty::eClearanceSpread, 0.0f);
    StealToBlend(m_stitch, Record(), 0, m_parent);
    const std::vector<OxaVec3> vecExpected = {{1.8f, 0.0f, 0.0f}, {1.8f, 0.2f, 0.0f}, {0.25f, 0.75f, 0.0f}, {-0.5f, 0.0f, 0.0f}};
    const std::vector<OxaVec3>& vecCut = Record().m_vecChildCutPoints;
    ASSERT_EQ(vecCut.size(), vecExpected.size());
    for (size_t i = 0; i < vecCut.size(); ++i)
        EXPECT_LT(StealTestDistance(vecCut[i], vecExpected[i]), 1e-5f) << i;
    // What is left of the two: one triangle each, wholly on or below the plane, its lone corner marked as kept
    // below a cut and its two cut vertices as on the cut; their texture coordinates also in the extra records.
    const CSkin& stolen = Record().m_skinStolen;
    ASSERT_EQ(stolen.m_uiNumIndices, 6u);
    int nCutVertices = 0;
    for (uint32_t k = 0; k < stolen.m_uiNumIndices; ++k)
    {
        const SSkinVertex& v = stolen.m_pVertices[stolen.m_pIndices[k]];
        EXPECT_LE(v.in_vPosition.z, 1e-6f);
        EXPECT_EQ(v.in_vPosition.w, 1.0f);
        EXPECT_TRUE(v.in_vLodData.w == -1.0f || v.in_vLodData.w == -2.0f);
        nCutVertices += v.in_vLodData.w == -2.0f ? 1 : 0;
        const SSkinVertexData& sData = stolen.m_pVertexData[stolen.m_pIndices[k]];
        EXPECT_EQ(sData.vecAux0, OxaVec2(v.in_vTexCoords.x, v.in_vTexCoords.y));
    }
    EXPECT_EQ(nCutVertices, 4);
}

TEST_F(StitchStealTest, BakePlacementCutsTheTubeIntoOneSeamLoop)
{
    // The parent tube from z = -3 to 3 in rings 0.5 apart; the stitch's clip plane between two rings at
    // z = 0.25, its rings running one unit down from there. Above the plane the tube is removed, across it
    // stolen and cut, in the rings stolen whole.
    constexpr int c_nAround = 16;
    BuildStitchTestTube(Parent(), 1.0f, -3.0f, 3.0f, 13, c_nAround);
    const CSkin before = Parent();
    m_stitch.m_planeClip = OxaVec4(0.0f, 0.0f, 1.0f, -0.25f);
    m_stitch.m_vAxisEnd = OxaVec3(0.0f, 0.0f, 0.25f);
    m_stitch.m_vecSpineRings = MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 0.25f), OxaVec3(0.0f, 0.0f, -0.75f), 1.0f, 3);
    m_stitch.m_vecPlacementFrames.resize(1);
    m_stitch.m_vecPlacementFrames[0].m_vecPosition = OxaVec3(0.0f, 0.0f, 0.25f);
    m_stitch.m_vStitchPoint = OxaVec3(0.0f, 0.0f, 0.25f);
    m_stitch.CompleteBakePlacement(m_parent);
    EXPECT_TRUE(m_stitch.m_bStitchValid);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FLOAT_EQ(m_stitch.m_fBakeFalloff, m_stitch.GetFloat(StitchProperty::eSnapFalloff) * m_stitch.m_fMaxRadius);

    // The parent keeps its rings from z = -3 to -1 and nothing from -1 up: the triangles between -1 and
    // -0.5 have a corner in the rings.
    ASSERT_EQ(Parent().m_uiNumIndices, before.m_uiNumIndices);
    for (uint32_t k = 0; k < before.m_uiNumIndices; k += 3)
    {
        float fTop = -FLT_MAX;
        for (uint32_t c = 0; c < 3; ++c)
            fTop = std::max(fTop, before.m_pVertices[before.m_pIndices[k + c]].in_vPosition.z);
        const bool bCollapsed = Parent().m_pIndices[k] == 0 && Parent().m_pIndices[k + 1] == 0 && Parent().m_pIndices[k + 2] == 0;
        EXPECT_EQ(bCollapsed, fTop > -1.0f + 1e-4f) << k;
        if (!bCollapsed)
        {
            EXPECT_TRUE(std::equal(Parent().m_pIndices + k, Parent().m_pIndices + k + 3, before.m_pIndices + k)) << k;
        }
    }

    // The seam loop runs once round the tube on the plane, counter-clockwise about +Z, starting nearest +X.
    const std::vector<SSkinVertex>& vecLoop = Record().m_vecSeamVertices;
    ASSERT_GE(vecLoop.size(), static_cast<size_t>(c_nAround));
    const float fApothem = std::cos(3.14159265f / static_cast<float>(c_nAround));
    float fSwept = 0.0f;
    for (size_t i = 0; i < vecLoop.size(); ++i)
    {
        const OxaVec3 p = vecLoop[i].in_vPosition.GetXYZ();
        EXPECT_NEAR(p.z, 0.25f, 1e-5f) << i;
        const float r = std::hypot(p.x, p.y);
        EXPECT_GT(r, fApothem - 1e-4f) << i;
        EXPECT_LT(r, 1.0f + 1e-4f) << i;
        const OxaVec3 q = vecLoop[(i + 1) % vecLoop.size()].in_vPosition.GetXYZ();
        const float fStep = std::atan2(p.x * q.y - p.y * q.x, p.x * q.x + p.y * q.y);
        EXPECT_GT(fStep, 0.0f) << i;
        fSwept += fStep;
    }
    EXPECT_NEAR(fSwept, 6.2831855f, 1e-4f);
    EXPECT_NEAR(vecLoop.front().in_vPosition.y, 0.0f, 1e-5f);
    EXPECT_GT(vecLoop.front().in_vPosition.x, 0.0f);
    ASSERT_EQ(Record().m_vecSeamAngles.size(), vecLoop.size() + 1);
}

TEST_F(StitchStealTest, WhatBothStealsRefuse)
{
    struct SCase
    {
            const char* szName;
            std::function<void(StitchStealTest&)> fnSetUp;
            bool bBake; // the case applies to the Bake steal
            bool bBand; // and to the band steal
            bool bValidAfter;
            std::vector<int32_t> vecMessages;
            int nLod = 0;
    };
    const std::vector<SCase> vecCases = {
        {"a parent that cannot be stitched", [](StitchStealTest& t) { t.m_parent.m_bStitchable = false; }, true, true, false, {79}},
        {"no skin for the level", [](StitchStealTest&) {}, true, true, false, {}, 1},
        {"no backup skin", [](StitchStealTest& t) { t.m_parent.m_bBackup = false; }, true, true, false, {}},
        {"no spine rings", [](StitchStealTest& t) { t.m_stitch.m_vecSpineRings.clear(); }, true, false, false, {}},
        {"a negative blend height", [](StitchStealTest& t) { t.SetFloat(StitchProperty::eBlendHeight, -0.1f); }, false, true, false, {}},
        {"an invalid stitch", [](StitchStealTest& t) { t.m_stitch.SetStitchValid(false); }, true, true, false, {}},
    };
    for (const bool bBake : {true, false})
        for (const SCase& sCase : vecCases)
        {
            if (!(bBake ? sCase.bBake : sCase.bBand))
                continue;
            SCOPED_TRACE(std::string(bBake ? "Bake: " : "band: ") + sCase.szName);
            m_parent.m_bStitchable = m_parent.m_bBackup = true;
            SetFloat(StitchProperty::eBlendHeight, 0.05f);
            m_stitch.m_vecSpineRings = MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, -1.0f), 1.0f, 3);
            m_stitch.SetStitchValid(true);
            UseBandPlanes();
            BuildStitchTestTube(Parent(), 1.0f, -3.0f, 3.0f, 13, 16);
            const std::vector<uint32_t> vecBefore(Parent().m_pIndices, Parent().m_pIndices + Parent().m_uiNumIndices);
            m_parent.m_vecRemovedCounts.clear();
            sCase.fnSetUp(*this);
            if (bBake)
                StealToBlend(m_stitch, Record(), sCase.nLod, m_parent);
            else
                m_stitch.StealBandRegion(Record(), m_parent, sCase.nLod);
            EXPECT_EQ(m_stitch.m_bStitchValid, sCase.bValidAfter);
            EXPECT_EQ(Messages(), sCase.vecMessages);
            EXPECT_TRUE(std::equal(vecBefore.begin(), vecBefore.end(), Parent().m_pIndices)) << "the parent is untouched";
            EXPECT_TRUE(m_parent.m_vecRemovedCounts.empty());
            EXPECT_EQ(Record().m_skinStolen.m_uiNumVertices, 0u);
        }
}

TEST_F(StitchStealTest, BandStealRemovesTheCylinderAndCutsTwice)
{
    UseBandPlanes();
    // S = 1.2; the flare with spread 5 allows 1.2 + 0.3 x 1.2 x 0.5 = 1.38 at height 0.3.
    const std::vector<SStealCase> vecCases = {
        {"below the blend plane", {1.0f, 0.0f, -0.5f}, {0.0f, 1.0f, -0.5f}, {-1.0f, 0.0f, -0.2f}, eLeft, eLeft},
        {"in the cylinder above the clip plane", {1.0f, 0.0f, 0.7f}, {0.0f, 1.0f, 0.7f}, {-1.0f, 0.0f, 0.8f}, eRemoved, eRemoved},
        {"in the cylinder across both planes", {1.0f, 0.0f, -0.4f}, {0.0f, 1.0f, 0.7f}, {-1.0f, 0.0f, 0.7f}, eStolen, eStolen},
        {"outside the cylinder within the flare", {1.3f, 0.0f, 0.3f}, {0.0f, 1.3f, 0.3f}, {-1.3f, 0.0f, 0.4f}, eLeft, eRemoved},
        {"outside both", {2.0f, 0.0f, 0.3f}, {0.0f, 2.0f, 0.3f}, {-2.0f, 0.0f, 0.4f}, eLeft, eLeft},
        // The flare grows with the height: 1.2 + 0.4 x 1.2 x 0.5 = 1.44 at 0.4, short of 1.5.
        {"outside the flare at its height", {1.5f, 0.0f, 0.3f}, {0.0f, 1.5f, 0.3f}, {-1.5f, 0.0f, 0.4f}, eLeft, eLeft},
    };
    const OxaVec3 vecCollapsed(1.0f, 0.0f, 0.2f); // would be removed and stolen
    for (const int nStyle : {int(CStitchNode::eStyleBand), int(CStitchNode::eStyleWrap)})
        for (const float fSpread : {0.0f, 5.0f})
        {
            const bool bBand = nStyle == CStitchNode::eStyleBand;
            SCOPED_TRACE(std::string(bBand ? "Band, spread " : "Wrap, spread ") + std::to_string(fSpread));
            LoadCases(vecCases, vecCollapsed);
            const uint32_t uiIndices = Parent().m_uiNumIndices;
            SetFloat(StitchProperty::eClearanceSpread, fSpread);
            m_stitch.m_eStyle = nStyle;
            m_parent.m_vecRemovedCounts.clear();
            m_stitch.StealBandRegion(Record(), m_parent, 0);
            EXPECT_TRUE(m_stitch.m_bStitchValid);
            EXPECT_TRUE(Messages().empty());
            EXPECT_EQ(Parent().m_uiNumIndices, uiIndices);
            // The unclipped copy holds the stolen triangle as it was in the parent.
            const CSkin& region = m_stitch.m_skinParentRegion;
            ASSERT_EQ(region.m_uiNumIndices, 3u);
            EXPECT_EQ(region.m_pVertices[region.m_pIndices[0]].in_vPosition.GetXYZ(), vecCases[2].a);
            EXPECT_EQ(region.m_pVertices[region.m_pIndices[2]].in_vPosition.GetXYZ(), vecCases[2].c);
            int nRemoved = 0;
            for (size_t k = 0; k < vecCases.size(); ++k)
            {
                // The stolen skin keeps only the cut parts: tell removed from stolen by the unclipped copy.
                const EStealOutcome eOutcome = OutcomeOf(vecCases, k, region);
                EXPECT_EQ(eOutcome, fSpread == 0.0f ? vecCases[k].eWithoutSpread : vecCases[k].eWithSpread)
                    << vecCases[k].szName;
                nRemoved += eOutcome != eLeft ? 1 : 0;
            }
            EXPECT_FALSE(HasCopyOf(region, 0)) << "a collapsed triangle is skipped";
            EXPECT_EQ(m_parent.m_vecRemovedCounts, std::vector<int>{nRemoved}) << "the collapsed one is not counted";
            EXPECT_EQ(nRemoved, fSpread == 0.0f ? 2 : 3);
            EXPECT_EQ(m_stitch.m_nStolenMaterialId, 7);

            // Band drops what lies above the blend plane and hands the cut on; the other styles only split
            // there, and the clip plane takes what lies above it.
            const CSkin& stolen = Record().m_skinStolen;
            ASSERT_GT(stolen.m_uiNumIndices, 0u);
            EXPECT_EQ(stolen.m_uiNumIndices, bBand ? 3u : 12u);
            float fTop = -FLT_MAX;
            for (uint32_t k = 0; k < stolen.m_uiNumIndices; ++k)
                fTop = std::max(fTop, stolen.m_pVertices[stolen.m_pIndices[k]].in_vPosition.z);
            EXPECT_NEAR(fTop, bBand ? 0.0f : 0.5f, 1e-6f);
            const std::vector<OxaVec3>& vecCut = Record().m_vecParentCutPoints;
            if (bBand)
            {
                // The stolen triangle's edges from its lone lower corner meet the blend plane at 4/11 of the way.
                ASSERT_EQ(vecCut.size(), 2u);
                const float f = 0.4f / 1.1f;
                EXPECT_LT(StealTestDistance(vecCut[0], OxaVec3(1.0f - f, f, 0.0f)), 1e-5f);
                EXPECT_LT(StealTestDistance(vecCut[1], OxaVec3(1.0f - 2.0f * f, 0.0f, 0.0f)), 1e-5f);
            }
            else
            {
                EXPECT_TRUE(vecCut.empty());
            }
        }
}

TEST_F(StitchStealTest, CoincidentPatchWeldsByTextureAlone)
{
    // Two triangles whose six corners lie within 0.00001 of each other: no two vertices are farther apart
    // than that, so the position tolerance is unbounded and the texture coordinates alone keep the two
    // triangles' vertices apart.
    UseBandPlanes();
    m_stitch.m_eStyle = CStitchNode::eStyleWrap;
    const OxaVec3 p(0.5f, 0.0f, 0.2f);
    std::vector<OxaVec3> vecPositions;
    std::vector<OxaVec2> vecTexCoords;
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
        {
            vecPositions.push_back(p + OxaVec3(4e-6f * static_cast<float>(k), 0.0f, 0.0f));
            vecTexCoords.emplace_back(0.5f * static_cast<float>(t), 0.5f * static_cast<float>(t));
        }
    LoadStitchTestSkin(Parent(), vecPositions, {0, 1, 2, 3, 4, 5}, vecTexCoords);
    m_stitch.StealBandRegion(Record(), m_parent, 0);
    const CSkin& stolen = Record().m_skinStolen;
    ASSERT_EQ(stolen.m_uiNumVertices, 2u);
    ASSERT_EQ(stolen.m_uiNumIndices, 6u);
    EXPECT_EQ(std::vector<uint32_t>(stolen.m_pIndices, stolen.m_pIndices + 6), (std::vector<uint32_t>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(stolen.m_pVertices[1].in_vTexCoords.x, 0.5f);
}

TEST_F(StitchStealTest, HandEditsFollowTheStolenSkin)
{
    m_stitch.m_pEditData = new SNodeEditData;
    m_stitch.m_pEditData->m_vecVertexEditors.resize(1);
    m_stitch.m_pEditData->m_vecVertexEditors[0].resize(1);
    BuildStitchTestTube(m_parent.m_backup, 1.0f, -3.0f, 3.0f, 13, 16);
    const auto steal = [&](float fClip) {
        Parent() = m_parent.m_backup;
        m_stitch.m_planeClip = OxaVec4(0.0f, 0.0f, 1.0f, -fClip);
        m_stitch.m_vAxisEnd = OxaVec3(0.0f, 0.0f, fClip);
        StealToBlend(m_stitch, Record(), 0, m_parent);
    };
    // The first steal makes the editor; nothing was edited, so nothing is lost.
    steal(0.25f);
    CVertexEditor* pEditor = m_stitch.GetVertexEditor(0, 0, false);
    ASSERT_NE(pEditor, nullptr);
    EXPECT_TRUE(Messages().empty());
    const CSkin plain = Record().m_skinStolen;
    ASSERT_EQ(pEditor->m_vecMoves.size(), plain.m_uiNumVertices);

    // A stored move is re-applied in the vertex's own frame (tangent, binormal, normal) at every steal, a
    // stored rotation turns its normal.
    const uint32_t k = plain.m_pIndices[0];
    pEditor->m_vecMoves[k] = OxaVec3(0.1f, 0.2f, 0.3f);
    pEditor->m_vecRotations[k].RotateAboutAxis(OxaVec3(1.0f, 0.0f, 0.0f), 90.0f);
    pEditor->m_bEdited = true;
    steal(0.25f);
    EXPECT_TRUE(Messages().empty());
    const SSkinVertex& sPlain = plain.m_pVertices[k];
    const SSkinVertex& sMoved = Record().m_skinStolen.m_pVertices[k];
    const OxaVec3 vecExpected = sPlain.in_vPosition.GetXYZ() + sPlain.in_vTangent * 0.1f +
                                sPlain.in_vBinormal.GetXYZ() * 0.2f + sPlain.in_vNormal.GetXYZ() * 0.3f;
    EXPECT_LT(StealTestDistance(sMoved.in_vPosition.GetXYZ(), vecExpected), 1e-5f);
    EXPECT_NEAR(std::fabs(Dot(sMoved.in_vNormal.GetXYZ(), sPlain.in_vBinormal.GetXYZ())), 1.0f, 1e-4f);
    EXPECT_EQ(Record().m_skinStolen.m_pVertices[k + 1].in_vPosition, plain.m_pVertices[k + 1].in_vPosition);
    // The cut points follow the edited skin.
    for (const OxaVec3& vecCut : Record().m_vecChildCutPoints)
        EXPECT_TRUE(HasVertexAt(Record().m_skinStolen, vecCut));

    // A patch of another size resets the edits and says so; an editor without edits starts over silently.
    steal(-0.25f);
    EXPECT_NE(Record().m_skinStolen.m_uiNumVertices, plain.m_uiNumVertices);
    EXPECT_EQ(Messages(), std::vector<int32_t>{104});
    EXPECT_FALSE(pEditor->m_bEdited);
    steal(0.25f);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Record().m_skinStolen.m_pVertices[k].in_vPosition, sPlain.in_vPosition);
}

TEST(RegionSpine, InsideAndAlongTheSpine)
{
    // Three points up the Z axis at z = 0, 1 and 3, radii 1, 2 and 1; arc fractions 0, 1/3 and 1.
    std::vector<SRegionSpinePoint> vecSpine = MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 3.0f), 1.0f, 4);
    vecSpine.erase(vecSpine.begin() + 2);
    vecSpine[1].m_fRadius = 2.0f;
    vecSpine[1].m_fMinHalfWidth = 1.5f;
    vecSpine[1].m_fMaxHalfWidth = 2.5f;
    vecSpine[1].m_matFrame.RotateAboutAxis(OxaVec3(0.0f, 0.0f, 1.0f), 90.0f);
    struct SCase
    {
            OxaVec3 p;
            float fScale;
            bool bInside;
            bool bLocated;
            float t;
            int nFrame; // whose frame and half-widths the location hands out: -1 none
    };
    for (const SCase& s : {SCase{{1.5f, 0.0f, 0.5f}, 1.0f, true, false, 1.0f, -1}, // within the larger radius only
                           SCase{{0.5f, 0.0f, 0.5f}, 1.0f, true, true, 1.0f / 6.0f, 0},
                           SCase{{1.5f, 0.0f, 2.0f}, 1.0f, true, false, 1.0f, -1},
                           SCase{{1.5f, 0.0f, 2.0f}, 2.0f, true, true, 2.0f / 3.0f, 1},
                           SCase{{0.0f, 0.0f, 0.0f}, 1.0f, false, false, 0.0f, 0},   // on the first plane
                           SCase{{0.0f, 0.0f, -1.5f}, 1.0f, false, false, -0.5f, 0}, // behind it
                           SCase{{0.0f, 0.0f, 3.0f}, 1.0f, true, true, 1.0f, 1},     // on the last plane: inside
                           SCase{{0.0f, 0.0f, 4.5f}, 1.0f, false, false, 1.5f, 2},
                           SCase{{5.0f, 0.0f, 1.0f}, 1.0f, false, false, 1.0f, -1}})
    {
        SCOPED_TRACE(testing::Message() << s.p.x << " " << s.p.z << " x" << s.fScale);
        EXPECT_EQ(IsPointInRegionSpine(s.p, vecSpine, s.fScale), s.bInside);
        float t = -7.0f, fMin = -7.0f, fMax = -7.0f;
        OxaVec3 a(9.0f, 9.0f, 9.0f), b(9.0f, 9.0f, 9.0f);
        OxaMatrix3 matFrame;
        matFrame.m[1] = 5.0f;
        EXPECT_EQ(LocatePointOnRegionSpine(s.p, vecSpine, s.fScale, t, a, b, matFrame, &fMin, &fMax), s.bLocated);
        EXPECT_NEAR(t, s.t, 1e-6f);
        if (s.nFrame < 0)
        {
            EXPECT_EQ(a, OxaVec3(9.0f, 9.0f, 9.0f));
            EXPECT_EQ(matFrame.m[1], 5.0f);
            EXPECT_EQ(fMin, -7.0f);
            continue;
        }
        const size_t nFirst = s.nFrame == 2 ? 1 : (s.bLocated ? static_cast<size_t>(s.nFrame) : 0);
        EXPECT_EQ(a, vecSpine[nFirst].m_vecPosition);
        EXPECT_EQ(b, vecSpine[nFirst + 1].m_vecPosition);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(matFrame.m[i], vecSpine[static_cast<size_t>(s.nFrame)].m_matFrame.m[i]) << i;
        if (!s.bLocated)
        {
            EXPECT_EQ(fMax, vecSpine[static_cast<size_t>(s.nFrame)].m_fMaxHalfWidth);
        }
    }
    // The half-widths are interpolated where the point is located: a quarter of the way up the first segment.
    float t = 0.0f, fMin = 0.0f, fMax = 0.0f;
    OxaVec3 a, b;
    OxaMatrix3 matFrame;
    ASSERT_TRUE(LocatePointOnRegionSpine(OxaVec3(0.0f, 0.0f, 0.25f), vecSpine, 1.0f, t, a, b, matFrame, &fMin, &fMax));
    EXPECT_NEAR(fMin, 1.125f, 1e-6f);
    EXPECT_NEAR(fMax, 1.375f, 1e-6f);
    // Fewer than two points: nothing is inside, and t is 1.
    vecSpine.resize(1);
    EXPECT_FALSE(IsPointInRegionSpine(OxaVec3(0.0f, 0.0f, 0.0f), vecSpine, 100.0f));
    EXPECT_FALSE(LocatePointOnRegionSpine(OxaVec3(0.0f, 0.0f, 0.0f), vecSpine, 100.0f, t, a, b, matFrame, nullptr, nullptr));
    EXPECT_EQ(t, 1.0f);
}

TEST(StitchWeldSpacing, SmallestSpacingIsThatOfAllPairs)
{
    const auto bruteForce = [](const std::vector<SSkinVertex>& vecVertices, float fAbove) {
        float fBest = FLT_MAX;
        for (size_t i = 0; i < vecVertices.size(); ++i)
            for (size_t j = i + 1; j < vecVertices.size(); ++j)
            {
                const float d = (vecVertices[i].in_vPosition.GetXYZ() - vecVertices[j].in_vPosition.GetXYZ()).Length();
                if (d > fAbove && d < fBest)
                    fBest = d;
            }
        return fBest;
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto vertexAt = [](const OxaVec3& p) {
        SSkinVertex v;
        v.in_vPosition = OxaVec4(p, 1.0f);
        return v;
    };
    std::vector<std::pair<std::string, std::vector<SSkinVertex>>> vecSets;
    std::vector<SSkinVertex> vecCloud, vecClusters, vecLine, vecSheet;
    for (int i = 0; i < 400; ++i)
        vecCloud.push_back(vertexAt(OxaVec3(unit(random), unit(random), unit(random)) * 10.0f));
    for (int i = 0; i < 60; ++i)
    {
        // Piles of equal and nearly equal points (closer than 0.00001) and a few farther ones.
        const OxaVec3 c(unit(random), unit(random), unit(random));
        for (int k = 0; k < 5; ++k)
            vecClusters.push_back(vertexAt(c + OxaVec3(static_cast<float>(k % 3) * 3e-6f, 0.0f, 0.0f)));
        vecClusters.push_back(vertexAt(c + OxaVec3(0.0f, 2e-4f * unit(random), 0.0f)));
    }
    for (int i = 0; i < 200; ++i)
        vecLine.push_back(vertexAt(OxaVec3(0.37f * static_cast<float>(i), 0.0f, 0.0f)));
    vecLine.push_back(vertexAt(OxaVec3(std::nanf(""), 0.0f, 0.0f)));
    vecLine.push_back(vertexAt(OxaVec3(INFINITY, 0.0f, 0.0f)));
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            vecSheet.push_back(vertexAt(OxaVec3(0.1f * static_cast<float>(i), 0.1f * static_cast<float>(j) + 1e-3f * unit(random), 5.0f)));
    vecSets = {{"cloud", vecCloud}, {"clusters", vecClusters}, {"line with points that are not finite", vecLine},
               {"sheet", vecSheet}, {"one point", {vertexAt(OxaVec3(1.0f, 2.0f, 3.0f))}}, {"none", {}},
               {"all equal", std::vector<SSkinVertex>(50, vertexAt(OxaVec3(1.0f, 1.0f, 1.0f)))}};
    for (const auto& [strName, vecVertices] : vecSets)
        for (const float fAbove : {0.00001f, 0.0f, 0.05f})
        {
            SCOPED_TRACE(strName + " above " + std::to_string(fAbove));
            EXPECT_EQ(FindSmallestVertexDistance(vecVertices, fAbove), bruteForce(vecVertices, fAbove));
        }
}
