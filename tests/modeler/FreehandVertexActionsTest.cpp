// The Vertex Edit page's actions on real skins and vertex editors: selection by matching colour, clearing the
// edits of the selection, the rig actions of the chosen vertices, and carrying the rigging between levels of
// detail (the corner rule, the copy of equal-sized levels, the levels above the edited one).
#include "RayTracingSysApp.h"
#include "nodes/core/Skin.h"
#include "nodes/core/VertexEditor.h"
#include "property_pane/FreehandVertexActions.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A skin of the given positions, colours (red in the lowest byte) and triangles, every normal +Z.
std::unique_ptr<CSkin> MakeRigSkin(const std::vector<OxaVec3>& vecPositions, const std::vector<uint32_t>& vecColors,
                                const std::vector<uint32_t>& vecIndices)
{
    auto pSkin = std::make_unique<CSkin>();
    pSkin->SetVertexCount(static_cast<uint32_t>(vecPositions.size()));
    for (size_t i = 0; i < vecPositions.size(); ++i)
    {
        SSkinVertex& v = pSkin->m_pVertices[i];
        v.in_vPosition = OxaVec4(vecPositions[i].x, vecPositions[i].y, vecPositions[i].z, 1.0f);
        v.in_vNormal = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
        v.in_vColor = i < vecColors.size() ? vecColors[i] : 0u;
    }
    pSkin->SetTriangleIndexCount(static_cast<uint32_t>(vecIndices.size()));
    for (size_t i = 0; i < vecIndices.size(); ++i)
        pSkin->m_pIndices[i] = vecIndices[i];
    return pSkin;
}

// An editor of n vertices on the skin, with one rig record per vertex whose strength is its index.
void PrepareRigEditor(CVertexEditor& editor, size_t nVertices, CSkin* pSkin)
{
    editor.m_pSkin = pSkin;
    editor.m_vecStates.resize(nVertices);
    editor.m_vecMoves.assign(nVertices, OxaVec3(1.0f, 2.0f, 3.0f));
    OxaMatrix3 matTurn;
    matTurn.m[1] = 0.5f;
    editor.m_vecRotations.assign(nVertices, matTurn);
    editor.m_vecRigRecords.resize(nVertices);
    for (size_t i = 0; i < nVertices; ++i)
        editor.m_vecRigRecords[i].fStrength = static_cast<float>(i);
}

// Counts its queries; rays never hit, the closest point is the query point on the first triangle.
class CCountingScene : public CRigTransferScene
{
    public:
        void Start(const CSkin&) override { ++m_nStarts; }
        bool CastRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, OxaVec3& vecHit, uint32_t& uiFirst) override
        {
            m_vecOrigins.push_back(vecOrigin);
            m_vecDirections.push_back(vecDirection);
            const size_t nRay = static_cast<size_t>(m_nRays++ % 2);
            if (!m_abHits[nRay])
                return false;
            vecHit = m_avecHits[nRay];
            uiFirst = 0;
            return true;
        }
        bool FindClosestPoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, uint32_t& uiFirstIndex) override
        {
            ++m_nClosest;
            vecClosest = vecPoint;
            uiFirstIndex = m_uiClosestFirst;
            return m_bFinds;
        }
        void End() override { ++m_nEnds; }

        int m_nStarts = 0;
        int m_nRays = 0;
        int m_nClosest = 0;
        int m_nEnds = 0;
        bool m_bFinds = true;
        uint32_t m_uiClosestFirst = 0;
        // What the first (along the normal) and second (against it) ray of each vertex hit.
        bool m_abHits[2] = {false, false};
        OxaVec3 m_avecHits[2];
        std::vector<OxaVec3> m_vecOrigins;
        std::vector<OxaVec3> m_vecDirections;
};
} // namespace

TEST(FreehandVertexActions, MatchingColorSelectsEqualSquaredLengthsOnly)
{
    // Red, green, blue (all of key 1), grey (key 0.75 approx.) and black.
    const std::vector<uint32_t> vecColors = {0x0000ffu, 0x00ff00u, 0xff0000u, 0x808080u, 0x000000u};
    auto pSkin = MakeRigSkin({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, vecColors, {0, 1, 2});
    CVertexEditor editor;
    PrepareRigEditor(editor, 5, pSkin.get());
    editor.m_bSoftSelection = false;
    std::vector<OxaVec3> vecRgb;
    for (uint32_t uiColor : vecColors)
        vecRgb.emplace_back((uiColor & 0xffu) / 255.0f, ((uiColor >> 8) & 0xffu) / 255.0f, ((uiColor >> 16) & 0xffu) / 255.0f);

    // Nothing selected: nothing to match.
    EXPECT_FALSE(SelectVerticesByMatchingColor(editor, vecRgb));

    editor.m_vecStates[0].bSelected = true;
    editor.m_nSelectedCount = 1;
    // A colour list of another length than the record changes nothing.
    EXPECT_FALSE(SelectVerticesByMatchingColor(editor, std::vector<OxaVec3>(vecRgb.begin(), vecRgb.end() - 1)));
    EXPECT_FALSE(editor.m_vecStates[1].bSelected);

    EXPECT_TRUE(SelectVerticesByMatchingColor(editor, vecRgb));
    const bool abExpected[5] = {true, true, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(editor.m_vecStates[static_cast<size_t>(i)].bSelected, abExpected[i]) << i;
    EXPECT_EQ(editor.m_nSelectedCount, 3);
}

TEST(FreehandVertexActions, ClearEditsKeepsSelectionAndTouchesOnlySelectedVertices)
{
    CVertexEditor editor;
    PrepareRigEditor(editor, 3, nullptr);
    editor.m_vecStates[0].bSelected = true;
    editor.m_vecStates[0].fStrength = 1.0f;
    editor.m_vecStates[1].fStrength = 0.4f; // inside the soft falloff, not selected
    RemoveEditsOfSelection(editor);
    EXPECT_TRUE(editor.m_vecStates[0].bSelected);
    EXPECT_EQ(editor.m_vecStates[0].fStrength, 0.0f);
    EXPECT_EQ(editor.m_vecMoves[0].x, 0.0f);
    EXPECT_EQ(editor.m_vecRotations[0].m[1], 0.0f);
    EXPECT_EQ(editor.m_vecRotations[0].m[0], 1.0f);
    // The soft-weighted neighbour keeps its edits and weight.
    EXPECT_EQ(editor.m_vecStates[1].fStrength, 0.4f);
    EXPECT_EQ(editor.m_vecMoves[1].y, 2.0f);
    EXPECT_EQ(editor.m_vecRotations[1].m[1], 0.5f);
}

TEST(FreehandVertexActions, StationaryAndForgetFollowSoftSelection)
{
    for (bool bSoft : {true, false})
    {
        CVertexEditor editor;
        PrepareRigEditor(editor, 3, nullptr);
        for (SVertexRigRecord& sRig : editor.m_vecRigRecords)
            sRig.fAction = 2.0f;
        editor.m_bSoftSelection = bSoft;
        editor.m_vecStates[0].bSelected = true;
        editor.m_vecStates[1].fStrength = 0.3f;
        SetRigActionOfSelection(editor, 1.0f);
        EXPECT_EQ(editor.m_vecRigRecords[0].fAction, 1.0f) << bSoft;
        EXPECT_EQ(editor.m_vecRigRecords[1].fAction, bSoft ? 1.0f : 2.0f) << bSoft;
        EXPECT_EQ(editor.m_vecRigRecords[2].fAction, 2.0f) << bSoft;
        EXPECT_EQ(editor.m_vecRigRecords[1].fStrength, 1.0f) << "strength stays";
        EXPECT_TRUE(editor.m_bEdited);
        SetRigActionOfSelection(editor, 0.0f);
        EXPECT_EQ(editor.m_vecRigRecords[0].fAction, 0.0f);
    }
}

TEST(FreehandVertexActions, NearestCornerNeedsAStrictlyNearestCorner)
{
    const OxaVec3 c0(0, 10, 0), c1(0, 0, 0), c2(2, 0, 0);
    EXPECT_EQ(NearestTriangleCorner(OxaVec3(1, 0, 0), c0, c1, c2), 0) << "midway between corners 1 and 2";
    EXPECT_EQ(NearestTriangleCorner(OxaVec3(0.9f, 0, 0), c0, c1, c2), 1);
    EXPECT_EQ(NearestTriangleCorner(OxaVec3(1.1f, 0, 0), c0, c1, c2), 2);
    EXPECT_EQ(NearestTriangleCorner(OxaVec3(0, 9, 0), c0, c1, c2), 0);
}

TEST(FreehandVertexActions, TransferCopiesEqualLevelsWithoutQueriesAndMapsOthersByCorner)
{
    // Level 0 (the edited one): one triangle, corners 0 (0, 10), 1 (0, 0), 2 (2, 0).
    auto pLod0 = MakeRigSkin({{0, 10, 0}, {0, 0, 0}, {2, 0, 0}}, {}, {0, 1, 2});
    // Level 1: as many vertices as level 0; level 2: two vertices, one midway between corners 1 and 2, one at
    // corner 2.
    auto pLod1 = MakeRigSkin({{5, 5, 5}, {6, 6, 6}, {7, 7, 7}}, {}, {0, 1, 2});
    auto pLod2 = MakeRigSkin({{1, 0, 0}, {1.9f, 0, 0}}, {}, {});
    CVertexEditor editor0, editor1, editor2;
    PrepareRigEditor(editor0, 3, pLod0.get());
    PrepareRigEditor(editor1, 3, pLod1.get());
    PrepareRigEditor(editor2, 2, pLod2.get());
    for (SVertexRigRecord& sRig : editor1.m_vecRigRecords)
        sRig.fStrength = -1.0f;
    for (SVertexRigRecord& sRig : editor2.m_vecRigRecords)
        sRig.fStrength = -1.0f;

    {
        // Only equal-sized levels: a plain copy, no scene at all.
        CCountingScene scene;
        EXPECT_TRUE(TransferRigging({{&editor0, pLod0.get()}, {&editor1, pLod1.get()}}, 0, scene));
        EXPECT_EQ(scene.m_nStarts + scene.m_nRays + scene.m_nClosest, 0);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(editor1.m_vecRigRecords[i].fStrength, static_cast<float>(i));
    }
    {
        CCountingScene scene;
        EXPECT_TRUE(TransferRigging({{&editor0, pLod0.get()}, {&editor1, pLod1.get()}, {&editor2, pLod2.get()}}, 0, scene));
        EXPECT_EQ(scene.m_nStarts, 1);
        EXPECT_EQ(scene.m_nEnds, 1);
        EXPECT_EQ(scene.m_nRays, 4) << "two rays per vertex of the smaller level";
        EXPECT_EQ(scene.m_nClosest, 2);
        EXPECT_EQ(editor2.m_vecRigRecords[0].fStrength, 0.0f) << "midway between corners 1 and 2 takes corner 0";
        EXPECT_EQ(editor2.m_vecRigRecords[1].fStrength, 2.0f);
        // The two rays start a thousandth of the source's largest extent (10) off the vertex, along and against
        // its normal (+Z).
        ASSERT_EQ(scene.m_vecOrigins.size(), 4u);
        EXPECT_NEAR(scene.m_vecOrigins[0].z, -0.01f, 1e-6f);
        EXPECT_NEAR(scene.m_vecOrigins[1].z, 0.01f, 1e-6f);
        EXPECT_EQ(scene.m_vecDirections[0].z, 1.0f);
        EXPECT_EQ(scene.m_vecDirections[1].z, -1.0f);
        EXPECT_EQ(scene.m_vecOrigins[0].x, 1.0f);
    }
    {
        // Both rays hit: the hit nearer the vertex decides (here the second, near corner 2); one hit alone decides
        // too, without a closest-point query.
        for (SVertexRigRecord& sRig : editor2.m_vecRigRecords)
            sRig.fStrength = -1.0f;
        CCountingScene scene;
        scene.m_abHits[0] = scene.m_abHits[1] = true;
        scene.m_avecHits[0] = OxaVec3(0.0f, 8.0f, 0.0f);
        scene.m_avecHits[1] = OxaVec3(1.6f, 0.0f, 0.0f);
        EXPECT_TRUE(TransferRigging({{&editor0, pLod0.get()}, {&editor2, pLod2.get()}}, 0, scene));
        EXPECT_EQ(scene.m_nClosest, 0);
        EXPECT_EQ(editor2.m_vecRigRecords[0].fStrength, 2.0f);
        scene.m_abHits[1] = false;
        EXPECT_TRUE(TransferRigging({{&editor0, pLod0.get()}, {&editor2, pLod2.get()}}, 0, scene));
        EXPECT_EQ(scene.m_nClosest, 0);
        EXPECT_EQ(editor2.m_vecRigRecords[0].fStrength, 0.0f) << "the only hit, near corner 0";
    }
}

TEST(FreehandVertexActions, TransferFromAHigherLevelUpdatesTheLevelsAboveIt)
{
    auto pLod0 = MakeRigSkin({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {}, {0, 1, 2});
    auto pLod1 = MakeRigSkin({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}, {0, 1, 2});
    CVertexEditor editor0, editor1;
    PrepareRigEditor(editor0, 4, pLod0.get());
    PrepareRigEditor(editor1, 3, pLod1.get());
    for (SVertexRigRecord& sRig : editor0.m_vecRigRecords)
        sRig.fStrength = -1.0f;
    editor1.m_vecRigRecords[1].fAction = 1.0f;

    editor1.m_bEdited = false;
    CCountingScene scene;
    EXPECT_TRUE(TransferRigging({{&editor0, pLod0.get()}, {&editor1, pLod1.get()}}, 1, scene));
    EXPECT_FALSE(editor1.m_bEdited) << "the source record itself is left alone";
    // Vertex 1 of level 0 sits on corner 1 of the source triangle; vertex 3 lies beyond corner 2.
    EXPECT_EQ(editor0.m_vecRigRecords[1].fAction, 1.0f);
    EXPECT_EQ(editor0.m_vecRigRecords[1].fStrength, 1.0f);
    EXPECT_EQ(editor0.m_vecRigRecords[3].fStrength, 2.0f);

    // No source geometry: nothing happens; a vertex without a source triangle keeps its record.
    editor0.m_vecRigRecords.assign(4, SVertexRigRecord());
    EXPECT_FALSE(TransferRigging({{&editor0, pLod0.get()}, {&editor1, nullptr}}, 1, scene));
    scene.m_bFinds = false;
    EXPECT_TRUE(TransferRigging({{&editor0, pLod0.get()}, {&editor1, pLod1.get()}}, 1, scene));
    for (const SVertexRigRecord& sRig : editor0.m_vecRigRecords)
        EXPECT_EQ(sRig.fStrength, 0.0f);
    // A triangle beyond the source's index list is no triangle.
    scene.m_bFinds = true;
    scene.m_uiClosestFirst = 3;
    EXPECT_TRUE(TransferRigging({{&editor0, pLod0.get()}, {&editor1, pLod1.get()}}, 1, scene));
    for (const SVertexRigRecord& sRig : editor0.m_vecRigRecords)
        EXPECT_EQ(sRig.fStrength, 0.0f);
}

TEST(FreehandVertexActions, TransferNeverReadsPastEitherRigList)
{
    auto pLod0 = MakeRigSkin({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}, {0, 1, 2});
    auto pLod1 = MakeRigSkin({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {}, {});
    CVertexEditor editor0, editor1;
    PrepareRigEditor(editor0, 3, pLod0.get());
    PrepareRigEditor(editor1, 4, pLod1.get()); // one rig record fewer than the level's geometry
    editor0.m_vecRigRecords.resize(2);     // corner 2 has no record
    CCountingScene scene;
    EXPECT_TRUE(TransferRigging({{&editor0, pLod0.get()}, {&editor1, pLod1.get()}}, 0, scene));
    EXPECT_EQ(editor1.m_vecRigRecords.size(), 4u);
    EXPECT_EQ(editor1.m_vecRigRecords[1].fStrength, 1.0f);
    EXPECT_EQ(editor1.m_vecRigRecords[3].fStrength, 3.0f) << "corner 2 has no source record: unchanged";
}

TEST(FreehandVertexActions, RayTracedTransferFindsTheSourceSurface)
{
    CRayTracingSysApp sysApp;
    CSysAppScope scope(sysApp);
    // Source: a quad of two triangles in the plane z = 0; target: three vertices just above and below it.
    auto pSource = MakeRigSkin({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {}, {0, 1, 2, 0, 2, 3});
    auto pTarget = MakeRigSkin({{3.9f, 0.2f, 0.001f}, {0.1f, 3.8f, -0.001f}, {2.0f, 2.0f, 5.0f}}, {}, {});
    CVertexEditor source, target;
    PrepareRigEditor(source, 4, pSource.get());
    PrepareRigEditor(target, 3, pTarget.get());
    for (SVertexRigRecord& sRig : target.m_vecRigRecords)
        sRig.fStrength = -1.0f;

    CRayCastRigScene scene;
    EXPECT_TRUE(TransferRigging({{&source, pSource.get()}, {&target, pTarget.get()}}, 0, scene));
    EXPECT_EQ(target.m_vecRigRecords[0].fStrength, 1.0f) << "near corner (4, 0)";
    EXPECT_EQ(target.m_vecRigRecords[1].fStrength, 3.0f) << "near corner (0, 4)";
    // Straight above the middle the downward ray meets the diagonal, as near to every corner of its triangle as
    // to the others: corner 0 of that triangle.
    EXPECT_EQ(target.m_vecRigRecords[2].fStrength, 0.0f);
}
