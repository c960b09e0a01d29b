// The cut-out mesh builder and its status line without a window: the base triangulation of the points, mirroring,
// the snap pass, the budgets of the three refinement styles, the grid's clamped corners, builds that cannot refine,
// vertex welding, the mismatch countdown after a slot load and the UV warning, all checked with the shared mesh
// checker and on one and four threads.
#include "mesh_tools/CutoutMeshBuilder.h"
#include "MeshChecker.h"
#include "ScopedThreadCount.h"
#include "mesh_tools/CutoutTriangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A state with the given points after the default pivot, a full 4 x 4 mask and a fully opaque 8 x 8 image.
SCutoutEditorState CutoutStateWith(const std::vector<OxaVec3>& vecPoints)
{
    SCutoutEditorState state;
    state.m_vecPoints.insert(state.m_vecPoints.end(), vecPoints.begin(), vecPoints.end());
    state.m_vecMask.assign(16, true);
    state.m_nOpacityWidth = 8;
    state.m_nOpacityHeight = 8;
    state.m_vecOpacity.assign(64, true);
    return state;
}

const std::vector<OxaVec3> c_vecCutoutFivePoints = {
    {0.5f, 0.25f, 0.0f}, {0.1f, 0.1f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.9f, 0.9f, 0.0f}, {0.1f, 0.9f, 0.0f}};
const std::vector<OxaVec3> c_vecCutoutSquare = {
    {0.1f, 0.1f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.9f, 0.9f, 0.0f}, {0.1f, 0.9f, 0.0f}};

SCutoutFormValues CutoutForm(int nTessellation, int nEdge, int nStyle)
{
    SCutoutFormValues form;
    form.m_nTessellation = nTessellation;
    form.m_nTessellationEdge = nEdge;
    form.m_nTessellationStyle = nStyle;
    return form;
}

// A sound cut-out mesh: indices in range, finite, consistently wound, counter-clockwise, inside the unit square,
// and welded (unique positions ordered by u, then v).
::testing::AssertionResult CutoutMeshIsSound(const std::vector<OxaVec3>& vecVertices,
                                             const std::vector<int>& vecIndices)
{
    std::vector<uint32_t> vecChecked(vecIndices.begin(), vecIndices.end());
    CMeshChecker checker(vecVertices, {}, {}, vecChecked);
    if (auto r = checker.IsSound(); !r)
        return r;
    if (auto r = checker.InsideBox(OxaBox(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(1.0f, 1.0f, 0.0f))); !r)
        return r;
    for (size_t i = 0; i + 2 < vecIndices.size(); i += 3)
    {
        const OxaVec3 a = vecVertices[size_t(vecIndices[i])], b = vecVertices[size_t(vecIndices[i + 1])],
                      c = vecVertices[size_t(vecIndices[i + 2])];
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) <= 0.0f)
            return ::testing::AssertionFailure() << "triangle " << i / 3 << " is not counter-clockwise";
    }
    for (size_t i = 1; i < vecVertices.size(); ++i)
    {
        const OxaVec3& p = vecVertices[i - 1];
        const OxaVec3& q = vecVertices[i];
        const bool bSameU = std::fabs(p.x - q.x) <= 1e-6f;
        if ((!bSameU && p.x > q.x) || (bSameU && q.y - p.y <= 1e-6f))
            return ::testing::AssertionFailure() << "vertices " << i - 1 << " and " << i << " are not welded in order";
    }
    return ::testing::AssertionSuccess();
}

bool CutoutHasVertex(const std::vector<OxaVec3>& vecVertices, float u, float v)
{
    return std::any_of(vecVertices.begin(), vecVertices.end(), [&](const OxaVec3& p) { return p.x == u && p.y == v; });
}
} // namespace

TEST(CutoutMeshBuilder, OnlyThePivotGivesAnEmptyMeshAndZeroCounts)
{
    SCutoutEditorState state = CutoutStateWith({});
    const SCutoutStatus status = UpdateCutoutMesh(state, CutoutForm(0, 0, 0), nullptr);
    EXPECT_EQ(status.m_strText, QString("  V:0  F:0"));
    EXPECT_TRUE(status.m_strStyleSheet.isEmpty());
    EXPECT_TRUE(state.m_vecMeshVertices.empty());
    EXPECT_TRUE(state.m_vecMeshIndices.empty());
    EXPECT_TRUE(state.m_vecTessIndices.empty());
}

TEST(CutoutMeshBuilder, FivePointsGiveTheirDelaunayTriangulationAndLeaveThePointsAlone)
{
    SCutoutEditorState state = CutoutStateWith(c_vecCutoutFivePoints);
    const std::vector<OxaVec3> vecBefore = state.m_vecPoints;
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices{7, 7, 7};
    BuildCutoutMesh(state, CutoutForm(0, 0, 0), vecVertices, vecIndices);
    EXPECT_EQ(vecVertices.size(), 5u);
    EXPECT_EQ(vecIndices.size(), 12u);
    EXPECT_TRUE(CutoutMeshIsSound(vecVertices, vecIndices));
    EXPECT_EQ(state.m_vecMeshVertices, vecVertices);
    EXPECT_EQ(state.m_vecMeshIndices, vecIndices);
    EXPECT_TRUE(state.m_vecTessVertices.empty());
    EXPECT_TRUE(state.m_vecTessIndices.empty());
    EXPECT_EQ(state.m_vecPoints, vecBefore);
    // The point at (0.5, 0.25) is inside the square, so all four faces meet there.
    const auto itCentre = std::find(vecVertices.begin(), vecVertices.end(), OxaVec3(0.5f, 0.25f, 0.0f));
    ASSERT_NE(itCentre, vecVertices.end());
    EXPECT_EQ(std::count(vecIndices.begin(), vecIndices.end(), int(itCentre - vecVertices.begin())), 4);
}

TEST(CutoutMeshBuilder, MaskAndOpacityCullTriangles)
{
    // The mask clears the left column: the triangles touching it go; a transparent image removes all but keeps
    // the vertices; empty images remove nothing.
    SCutoutEditorState state = CutoutStateWith(c_vecCutoutFivePoints);
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    for (int row = 0; row < 4; ++row)
        state.m_vecMask[size_t(row * 4)] = false;
    BuildCutoutMesh(state, CutoutForm(0, 0, 0), vecVertices, vecIndices);
    EXPECT_EQ(vecIndices.size(), 3u) << "only the right-hand triangle avoids the left column";

    // A mask whose count is no square is read as the largest square it holds: the 17th bit is never read.
    state.m_vecMask.assign(17, true);
    state.m_vecMask[16] = false;
    BuildCutoutMesh(state, CutoutForm(0, 0, 0), vecVertices, vecIndices);
    EXPECT_EQ(vecIndices.size(), 12u);
    state.m_vecMask.assign(15, true);
    state.m_vecMask[0] = false; // 3 x 3: the lower-left cell, touched by the lower and the left triangle
    BuildCutoutMesh(state, CutoutForm(0, 0, 0), vecVertices, vecIndices);
    EXPECT_EQ(vecIndices.size(), 6u);

    // An image opaque on its upper half (v >= 0.5) keeps every triangle reaching it, though each also lies over
    // clear texels: only the lower one, below v = 0.25, goes.
    state.m_vecMask.clear();
    for (size_t nTexel = 0; nTexel < 64; ++nTexel)
        state.m_vecOpacity[nTexel] = nTexel >= 32;
    BuildCutoutMesh(state, CutoutForm(0, 0, 0), vecVertices, vecIndices);
    ASSERT_EQ(vecIndices.size(), 9u);
    for (size_t i = 0; i < vecIndices.size(); i += 3)
        EXPECT_TRUE(std::any_of(vecIndices.begin() + std::ptrdiff_t(i), vecIndices.begin() + std::ptrdiff_t(i + 3),
                                [&](int n) { return vecVertices[size_t(n)].y > 0.5f; }))
            << "triangle " << i / 3 << " lies below the opaque half";

    state.m_vecOpacity.assign(64, false);
    BuildCutoutMesh(state, CutoutForm(3000, 3000, 1), vecVertices, vecIndices);
    EXPECT_EQ(vecVertices.size(), 5u);
    EXPECT_TRUE(vecIndices.empty());

    state.m_vecOpacity.clear();
    BuildCutoutMesh(state, CutoutForm(0, 0, 0), vecVertices, vecIndices);
    EXPECT_EQ(vecIndices.size(), 12u);
}

TEST(CutoutMeshBuilder, MirrorCentresNearMiddlePointsAndCopiesTheOthers)
{
    SCutoutEditorState state = CutoutStateWith({{0.505f, 0.8f, 0.0f}, {0.3f, 0.2f, 0.0f}});
    SCutoutFormValues form = CutoutForm(0, 0, 0);
    form.m_bMirror = true;
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    BuildCutoutMesh(state, form, vecVertices, vecIndices);
    ASSERT_EQ(vecVertices.size(), 3u);
    EXPECT_TRUE(CutoutHasVertex(vecVertices, 0.5f, 0.8f));
    EXPECT_TRUE(CutoutHasVertex(vecVertices, 0.3f, 0.2f));
    EXPECT_TRUE(CutoutHasVertex(vecVertices, 0.7f, 0.2f));
    EXPECT_EQ(vecIndices.size(), 3u);
    EXPECT_FLOAT_EQ(state.m_vecPoints[1].x, 0.505f) << "mirroring acts on a working copy";

    form.m_bMirror = false;
    BuildCutoutMesh(state, form, vecVertices, vecIndices);
    EXPECT_EQ(vecVertices.size(), 2u);
}

TEST(CutoutMeshBuilder, SnapThresholdOneMovesAPointOntoANearEdge)
{
    // (0.5, 0.1 + 2e-6) lies 2e-6 above the edge of length 0.8: within 0.8 x 1e-5 at slider 1.
    SCutoutEditorState state =
        CutoutStateWith({{0.1f, 0.1f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.5f, 0.100002f, 0.0f}, {0.5f, 0.9f, 0.0f}});
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    struct SCase
    {
            int m_nSlider;
            float m_fExpectedV;
    };
    for (const SCase& c : {SCase{0, 0.100002f}, SCase{1, 0.1f}})
    {
        SCutoutFormValues form = CutoutForm(0, 0, 0);
        form.m_nSnapThreshold = c.m_nSlider;
        BuildCutoutMesh(state, form, vecVertices, vecIndices);
        const auto it = std::find_if(vecVertices.begin(), vecVertices.end(),
                                     [](const OxaVec3& p) { return std::fabs(p.x - 0.5f) < 1e-5f && p.y < 0.5f; });
        ASSERT_NE(it, vecVertices.end()) << "slider " << c.m_nSlider;
        EXPECT_NEAR(it->y, c.m_fExpectedV, 1e-7f) << "slider " << c.m_nSlider;
        EXPECT_TRUE(CutoutMeshIsSound(vecVertices, vecIndices)) << "slider " << c.m_nSlider;
    }
    EXPECT_FLOAT_EQ(state.m_vecPoints[3].y, 0.100002f);
}

TEST(CutoutMeshBuilder, BudgetsAreSinglePrecisionAndTruncated)
{
    // "Split" adds exactly one new point per interior budget unit and per edge unit to the four corners.
    struct SCase
    {
            int m_nTessellation;
            int m_nEdge;
            size_t m_nAdded;
    };
    const SCase aCases[] = {{100, 0, 1},       {141, 0, 1}, {142, 0, 2}, {1000, 0, 99},
                            {10000, 0, 10000}, {0, 10, 0},  {0, 11, 1},  {0, 1000, 99}};
    for (const SCase& c : aCases)
    {
        SCutoutEditorState state = CutoutStateWith(c_vecCutoutSquare);
        std::vector<OxaVec3> vecVertices;
        std::vector<int> vecIndices;
        BuildCutoutMesh(state, CutoutForm(c.m_nTessellation, c.m_nEdge, 1), vecVertices, vecIndices);
        const std::string strCase = "slider " + std::to_string(c.m_nTessellation) + "/" + std::to_string(c.m_nEdge);
        EXPECT_EQ(vecVertices.size(), 4 + c.m_nAdded) << strCase;
        EXPECT_FALSE(state.m_vecTessIndices.empty()) << strCase << ": a non-zero slider gives a refined mesh";
        EXPECT_EQ(state.m_vecTessVertices, vecVertices) << strCase;
        EXPECT_EQ(state.m_vecMeshVertices.size(), 4u) << strCase;
        EXPECT_TRUE(CutoutMeshIsSound(vecVertices, vecIndices)) << strCase;
    }
}

TEST(CutoutMeshBuilder, EdgeRefinementSplitsOnlyTheBorder)
{
    SCutoutEditorState state = CutoutStateWith(c_vecCutoutSquare);
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    // K = 4: each side of the square is halved once, longest first.
    BuildCutoutMesh(state, CutoutForm(0, 41, 0), vecVertices, vecIndices);
    ASSERT_EQ(vecVertices.size(), 8u);
    for (const OxaVec3& p :
         {OxaVec3(0.5f, 0.1f, 0.0f), OxaVec3(0.9f, 0.5f, 0.0f), OxaVec3(0.5f, 0.9f, 0.0f), OxaVec3(0.1f, 0.5f, 0.0f)})
        EXPECT_TRUE(CutoutHasVertex(vecVertices, p.x, p.y)) << p.x << ", " << p.y;
    EXPECT_TRUE(CutoutMeshIsSound(vecVertices, vecIndices));
}

TEST(CutoutMeshBuilder, TriangularSplitsTheBorderAndAddsExactlyTheBudgetsCentroids)
{
    // Slider 142: N = 2, k = 1, no border split. Slider 174: N = trunc(0.0174^2 x 10000) = 3, so k = 2 and one
    // border split. The sweeps add up to half the triangle count each and stop when the budget is spent.
    struct SCase
    {
            int m_nSlider;
            size_t m_nBorder;
            size_t m_nInterior;
    };
    for (const SCase& c : {SCase{142, 0, 2}, SCase{174, 1, 3}})
    {
        SCutoutEditorState state = CutoutStateWith(c_vecCutoutSquare);
        std::vector<OxaVec3> vecVertices;
        std::vector<int> vecIndices;
        BuildCutoutMesh(state, CutoutForm(c.m_nSlider, 0, 0), vecVertices, vecIndices);
        size_t nBorder = 0, nInterior = 0;
        for (const OxaVec3& p : vecVertices)
        {
            const bool bOnBorder = p.x == 0.1f || p.x == 0.9f || p.y == 0.1f || p.y == 0.9f;
            const bool bCorner = (p.x == 0.1f || p.x == 0.9f) && (p.y == 0.1f || p.y == 0.9f);
            nBorder += bOnBorder && !bCorner;
            nInterior += !bOnBorder;
        }
        EXPECT_EQ(nBorder, c.m_nBorder) << c.m_nSlider;
        EXPECT_EQ(nInterior, c.m_nInterior) << c.m_nSlider;
        EXPECT_TRUE(CutoutMeshIsSound(vecVertices, vecIndices)) << c.m_nSlider;
    }
}

TEST(CutoutMeshBuilder, TriangularPutsTheFirstCentroidIntoTheLargestTriangle)
{
    // Slider 100: N = 1 and no border split. Of the three triangles the right-hand one has the largest sum of
    // squared edges.
    SCutoutEditorState state =
        CutoutStateWith({{0.1f, 0.1f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.5f, 0.9f, 0.0f}, {0.45f, 0.15f, 0.0f}});
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    BuildCutoutMesh(state, CutoutForm(100, 0, 0), vecVertices, vecIndices);
    ASSERT_EQ(vecVertices.size(), 5u);
    EXPECT_TRUE(std::any_of(vecVertices.begin(), vecVertices.end(), [](const OxaVec3& p) {
        return std::fabs(p.x - (0.45f + 0.9f + 0.5f) / 3.0f) < 1e-6f &&
               std::fabs(p.y - (0.15f + 0.1f + 0.9f) / 3.0f) < 1e-6f;
    }));
    EXPECT_TRUE(CutoutMeshIsSound(vecVertices, vecIndices));
}

TEST(CutoutMeshBuilder, TriangulationRunsInTheBandsProportions)
{
    // A rhombus 0.6 wide and 0.8 long: on a square band the short (horizontal) diagonal is the Delaunay edge; on a
    // band twice as wide as long the width counts double and the vertical diagonal becomes the shorter one; on a
    // band half as wide as long the width counts half. The points come back where they were.
    const std::vector<OxaVec3> vecRhombus = {
        {0.5f, 0.1f, 0.0f}, {0.8f, 0.5f, 0.0f}, {0.5f, 0.9f, 0.0f}, {0.2f, 0.5f, 0.0f}};
    struct SCase
    {
            float m_fAspect;
            OxaVec3 m_vecEnds[2];
    };
    for (const SCase& c :
         {SCase{1.0f, {{0.2f, 0.5f, 0.0f}, {0.8f, 0.5f, 0.0f}}}, SCase{2.0f, {{0.5f, 0.1f, 0.0f}, {0.5f, 0.9f, 0.0f}}},
          SCase{0.5f, {{0.2f, 0.5f, 0.0f}, {0.8f, 0.5f, 0.0f}}}})
    {
        SCutoutEditorState state = CutoutStateWith(vecRhombus);
        SCutoutFormValues form = CutoutForm(0, 0, 0);
        form.m_fTextureAspect = c.m_fAspect;
        std::vector<OxaVec3> vecVertices;
        std::vector<int> vecIndices;
        BuildCutoutMesh(state, form, vecVertices, vecIndices);
        ASSERT_EQ(vecIndices.size(), 6u) << c.m_fAspect;
        const int nA = int(std::find(vecVertices.begin(), vecVertices.end(), c.m_vecEnds[0]) - vecVertices.begin());
        const int nB = int(std::find(vecVertices.begin(), vecVertices.end(), c.m_vecEnds[1]) - vecVertices.begin());
        for (size_t i = 0; i < vecIndices.size(); i += 3)
        {
            const int* pTriangle = &vecIndices[i];
            EXPECT_TRUE(std::count(pTriangle, pTriangle + 3, nA) == 1 && std::count(pTriangle, pTriangle + 3, nB) == 1)
                << c.m_fAspect << ": every triangle holds the diagonal";
        }
    }
}

TEST(CutoutMeshBuilder, GridWithoutBudgetKeepsTheBaseMesh)
{
    // Slider 50: N = trunc(0.25) = 0 and K = 0; the refined mesh exists and equals the base mesh.
    SCutoutEditorState state = CutoutStateWith(c_vecCutoutFivePoints);
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    BuildCutoutMesh(state, CutoutForm(50, 0, 2), vecVertices, vecIndices);
    EXPECT_EQ(vecVertices, state.m_vecMeshVertices);
    EXPECT_EQ(vecIndices, state.m_vecMeshIndices);
    EXPECT_EQ(state.m_vecTessIndices, state.m_vecMeshIndices);
}

TEST(CutoutMeshBuilder, GridCornersAreClampedToTheSquareAndMerged)
{
    // Corners at the square's edges put cells beyond it, whose corners are clamped back; on a band twice as wide
    // as long the rows stop at the band's length, and on one half as wide the columns are narrower.
    for (float fAspect : {1.0f, 2.0f, 0.5f})
    {
        SCutoutEditorState state = CutoutStateWith(
            {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.37f, 0.61f, 0.0f}});
        SCutoutFormValues form = CutoutForm(2000, 0, 2);
        form.m_fTextureAspect = fAspect;
        std::vector<OxaVec3> vecVertices;
        std::vector<int> vecIndices;
        BuildCutoutMesh(state, form, vecVertices, vecIndices);
        ASSERT_GT(vecIndices.size(), 0u) << fAspect;
        EXPECT_TRUE(CutoutMeshIsSound(vecVertices, vecIndices)) << fAspect;
        for (const OxaVec3& p : vecVertices)
            EXPECT_TRUE(p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f) << p.x << ", " << p.y;
        EXPECT_TRUE(std::any_of(vecVertices.begin(), vecVertices.end(), [](const OxaVec3& p) {
            return std::fabs(p.x - 1.0f) <= 1e-6f && std::fabs(p.y - 1.0f) <= 1e-6f;
        })) << fAspect;
        EXPECT_TRUE(CutoutHasVertex(vecVertices, 0.0f, 0.0f)) << fAspect;
        // The corners form a lattice: the u values are equally spaced.
        std::vector<float> vecU;
        for (const OxaVec3& p : vecVertices)
            if (vecU.empty() || p.x - vecU.back() > 1e-6f)
                vecU.push_back(p.x);
        ASSERT_GE(vecU.size(), 3u) << fAspect;
        for (size_t i = 1; i < vecU.size(); ++i)
            EXPECT_NEAR(vecU[i] - vecU[i - 1], vecU[1] - vecU[0], 1e-5f) << fAspect;
        EXPECT_EQ(state.m_vecTessVertices, vecVertices);
    }
}

TEST(CutoutMeshBuilder, BuildsThatCannotRefineEnd)
{
    // Collinear points give no triangle, and a transparent image removes every one: every style and budget
    // returns the points without faces.
    struct SCase
    {
            std::vector<OxaVec3> m_vecPoints;
            bool m_bTransparent;
    };
    const SCase aCases[] = {{{{0.1f, 0.1f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.9f, 0.9f, 0.0f}}, false},
                            {c_vecCutoutSquare, true}};
    for (const SCase& c : aCases)
        for (int nStyle = 0; nStyle < 3; ++nStyle)
        {
            SCutoutEditorState state = CutoutStateWith(c.m_vecPoints);
            if (c.m_bTransparent)
                state.m_vecOpacity.assign(64, false);
            std::vector<OxaVec3> vecVertices;
            std::vector<int> vecIndices;
            BuildCutoutMesh(state, CutoutForm(10000, 10000, nStyle), vecVertices, vecIndices);
            EXPECT_EQ(vecVertices.size(), c.m_vecPoints.size()) << nStyle;
            EXPECT_TRUE(vecIndices.empty()) << nStyle;
            const SCutoutStatus status = UpdateCutoutMesh(state, CutoutForm(10000, 10000, nStyle), nullptr);
            EXPECT_TRUE(status.m_strText.endsWith(" F:0")) << status.m_strText.toStdString();
        }
}

TEST(CutoutMeshBuilder, RefinementInsideOneKeptMaskCellEnds)
{
    // A mask that keeps only the lower-left cell leaves one small triangle of the four points; the refinement
    // works inside it and ends with a sound mesh whatever the style.
    for (int nStyle = 0; nStyle < 3; ++nStyle)
    {
        SCutoutEditorState state =
            CutoutStateWith({{0.01f, 0.01f, 0.0f}, {0.2f, 0.01f, 0.0f}, {0.01f, 0.2f, 0.0f}, {0.99f, 0.99f, 0.0f}});
        state.m_vecMask.assign(16, false);
        state.m_vecMask[0] = true;
        std::vector<OxaVec3> vecVertices;
        std::vector<int> vecIndices;
        BuildCutoutMesh(state, CutoutForm(3000, 2000, nStyle), vecVertices, vecIndices);
        EXPECT_FALSE(vecIndices.empty()) << nStyle;
        EXPECT_TRUE(CutoutMeshIsSound(vecVertices, vecIndices)) << nStyle;
        // Every kept triangle touches only the kept cell.
        for (int nIndex : vecIndices)
        {
            const OxaVec3& p = vecVertices[size_t(nIndex)];
            EXPECT_TRUE(p.x <= 0.25f && p.y <= 0.25f) << nStyle << ": " << p.x << ", " << p.y;
        }
    }
}

TEST(CutoutMeshBuilder, RefinedMeshesAreSoundAndIdenticalOnOneAndFourThreads)
{
    for (int nStyle = 0; nStyle < 3; ++nStyle)
    {
        std::vector<OxaVec3> avVertices[2];
        std::vector<int> avIndices[2];
        for (int nRun = 0; nRun < 2; ++nRun)
        {
            CScopedThreadCount threads(nRun == 0 ? 1 : 4);
            SCutoutEditorState state = CutoutStateWith(c_vecCutoutFivePoints);
            SCutoutFormValues form = CutoutForm(3000, 300, nStyle);
            form.m_fTextureAspect = 1.5f;
            form.m_nSnapThreshold = 500;
            BuildCutoutMesh(state, form, avVertices[nRun], avIndices[nRun]);
        }
        EXPECT_GT(avVertices[0].size(), 5u) << nStyle;
        EXPECT_TRUE(CutoutMeshIsSound(avVertices[0], avIndices[0])) << nStyle;
        ASSERT_EQ(avVertices[0].size(), avVertices[1].size()) << nStyle;
        EXPECT_EQ(std::memcmp(avVertices[0].data(), avVertices[1].data(), avVertices[0].size() * sizeof(OxaVec3)), 0)
            << nStyle;
        EXPECT_EQ(avIndices[0], avIndices[1]) << nStyle;
    }
}

TEST(CutoutMeshBuilder, RefineKeysAreTheSquaredEdgesLessOneAndTheCentroid)
{
    // In triangulation space (scale (0.5, 1)): the triangle (0.4, 0.2), (0.2, 0.2), (0.2, 0.6) of straightened
    // space has the corners (0.2, 0.2), (0.1, 0.2), (0.1, 0.6), so its key is 0.01 + 0.16 + 0.17 - 1.
    CCutoutTriangulation tri(OxaVec2(0.5f, 1.0f));
    tri.AddVertices({{0.4f, 0.2f, 0.0f}, {0.2f, 0.2f, 0.0f}, {0.2f, 0.6f, 0.0f}});
    tri.DoTriangulate();
    ASSERT_EQ(tri.Triangles().size(), 1);
    const std::vector<CCutoutTriangulation::SRefineKey> vecKeys = tri.GetRefineKeys();
    ASSERT_EQ(vecKeys.size(), 1u);
    EXPECT_NEAR(vecKeys[0].m_fKey, -0.66f, 1e-6f);
    EXPECT_TRUE(vecKeys[0].m_bHasCentroid);
    EXPECT_NEAR(vecKeys[0].m_vecCentroid.x, 0.4f / 3.0f, 1e-7f);
    EXPECT_NEAR(vecKeys[0].m_vecCentroid.y, 1.0f / 3.0f, 1e-7f);
    const OxaVec3 vFirst = tri.GetPositions()[0];
    EXPECT_FLOAT_EQ(vFirst.x, 0.4f);
    EXPECT_FLOAT_EQ(vFirst.y, 0.2f);
}

TEST(CutoutMeshBuilder, WeldVerticesMergesOrdersAndDropsDegenerateTriangles)
{
    // Entries 3 and 5 lie within 1e-6 of entry 0, entry 6 within 1e-6 of entry 4; entry 8 is on the line from
    // entry 2 to entry 0.
    std::vector<OxaVec3> vecPoints = {{0.5f, 0.5f, 0.0f},       {0.2f, 0.9f, 0.0f}, {0.2f, 0.1f, 0.0f},
                                      {0.5000005f, 0.5f, 0.0f}, {0.8f, 0.5f, 0.0f}, {0.5f, 0.5000008f, 0.0f},
                                      {0.8f, 0.5000001f, 0.0f}, {0.8f, 0.9f, 0.0f}, {0.35f, 0.3f, 0.0f}};
    std::vector<int> vecIndices = {0, 2, 4,  // kept
                                   3, 2, 0,  // repeated index after merging
                                   2, 4, 6,  // repeated index after merging
                                   0, 4, 7,  // kept
                                   2, 8, 0}; // no area
    WeldVertices(vecPoints, vecIndices);
    const std::vector<OxaVec3> vecExpected = {{0.2f, 0.1f, 0.0f}, {0.2f, 0.9f, 0.0f}, {0.35f, 0.3f, 0.0f},
                                              {0.5f, 0.5f, 0.0f}, {0.8f, 0.5f, 0.0f}, {0.8f, 0.9f, 0.0f}};
    EXPECT_EQ(vecPoints, vecExpected);
    EXPECT_EQ(vecIndices, (std::vector<int>{3, 0, 4, 3, 4, 5}));
}

TEST(CutoutMeshBuilder, MismatchCountdownAfterASlotLoad)
{
    CAssets::SMesh mesh;
    SMeshLod& lod = mesh.Lods[1];
    lod.Vertices.resize(7);
    lod.Indices = {0, 1, 2};
    SCutoutEditorState state = CutoutStateWith(c_vecCutoutFivePoints);
    state.m_nLod = 1;
    const SCutoutFormValues form = CutoutForm(0, 0, 0);
    const QString strWarning = "   Cutout data has been updated and may not match saved";

    // Another count: the warning for at most 10 rebuilds.
    state.m_nMismatchChecks = 10;
    int nWarned = 0;
    for (int i = 0; i < 12; ++i)
    {
        const SCutoutStatus status = UpdateCutoutMesh(state, form, &mesh);
        const bool bWarned = status.m_strText.endsWith(strWarning);
        EXPECT_EQ(bWarned, status.m_strStyleSheet == "color:#DA0;");
        nWarned += bWarned;
        EXPECT_FALSE(i >= 10 && bWarned) << "rebuild " << i;
    }
    EXPECT_GT(nWarned, 0);
    EXPECT_LE(nWarned, 10);
    EXPECT_EQ(state.m_nMismatchChecks, 0) << "the countdown stops at 0";

    // The first matching rebuild ends it for good.
    state.m_nMismatchChecks = 10;
    EXPECT_TRUE(UpdateCutoutMesh(state, form, &mesh).m_strText.endsWith(strWarning));
    state.m_vecPoints.push_back(OxaVec3(0.3f, 0.5f, 0.0f));
    state.m_vecPoints.push_back(OxaVec3(0.7f, 0.5f, 0.0f));
    const SCutoutStatus matched = UpdateCutoutMesh(state, form, &mesh);
    EXPECT_EQ(matched.m_strText, QString("  V:7  F:8"));
    EXPECT_TRUE(matched.m_strStyleSheet.isEmpty());
    state.m_vecPoints.pop_back();
    EXPECT_EQ(UpdateCutoutMesh(state, form, &mesh).m_strText, QString("  V:6  F:6"));

    // Two-sided with twice the count, or a slot without triangles: no warning.
    state.m_vecPoints.resize(6);
    lod.Vertices.resize(10);
    lod.TwoSided = true;
    state.m_nMismatchChecks = 10;
    EXPECT_EQ(UpdateCutoutMesh(state, form, &mesh).m_strText, QString("  V:5  F:4"));
    lod.TwoSided = false;
    lod.Indices.clear();
    state.m_nMismatchChecks = 10;
    EXPECT_EQ(UpdateCutoutMesh(state, form, &mesh).m_strText, QString("  V:5  F:4"));
    EXPECT_EQ(state.m_nMismatchChecks, 0);
}

TEST(CutoutMeshBuilder, UVWarningLevelsInTheSameUpdate)
{
    CAssets::SMesh mesh;
    mesh.Lods[0].Vertices.resize(3);
    mesh.Lods[0].Indices = {0, 1, 2};
    SCutoutEditorState state = CutoutStateWith(c_vecCutoutFivePoints);
    SCutoutFormValues form = CutoutForm(0, 0, 0);
    const QString strUV = "   More points may be needed to represent straightened texture";

    form.m_nUVWarnings = 3;
    SCutoutStatus status = UpdateCutoutMesh(state, form, &mesh);
    EXPECT_EQ(status.m_strText, "  V:5  F:4" + strUV);
    EXPECT_EQ(status.m_strStyleSheet, QString("color:#DA0;"));
    EXPECT_EQ(state.m_nUVWarnings, 3);

    // The mismatch warning wins over the UV warning.
    state.m_nMismatchChecks = 10;
    status = UpdateCutoutMesh(state, form, &mesh);
    EXPECT_EQ(status.m_strText, QString("  V:5  F:4   Cutout data has been updated and may not match saved"));
    state.m_nMismatchChecks = 0;

    form.m_nUVWarnings = 0;
    status = UpdateCutoutMesh(state, form, &mesh);
    EXPECT_EQ(status.m_strText, QString("  V:5  F:4"));
    EXPECT_TRUE(status.m_strStyleSheet.isEmpty());
    EXPECT_EQ(state.m_nUVWarnings, 0);

    // "Always" needs a triangle to flag.
    SCutoutEditorState pivotOnly = CutoutStateWith({});
    form.m_nUVWarnings = 3;
    EXPECT_EQ(UpdateCutoutMesh(pivotOnly, form, nullptr).m_strText, QString("  V:0  F:0"));
    // "Low" on the straight default band: nothing to flag.
    form.m_nUVWarnings = 1;
    EXPECT_EQ(UpdateCutoutMesh(state, form, nullptr).m_strText, QString("  V:5  F:4"));
}

TEST(CutoutMeshBuilder, EqualKeysAndLengthsKeepTheTriangulationsOrder)
{
    // The square's two triangles have equal keys: "Triangular" with N = 1 puts its centroid into the triangulator's
    // first triangle. "Split" with N = 2 halves the diagonal and then the first of the four equal sides by key.
    CCutoutTriangulation tri(OxaVec2(1.0f, 1.0f));
    tri.AddVertices(c_vecCutoutSquare);
    tri.DoTriangulate();
    ASSERT_EQ(tri.Triangles().size(), 2);
    OxaVec2 aCentroids[2];
    for (int i = 0; i < 2; ++i)
    {
        const SDelaunayTriangle& t = tri.Triangles()[i];
        aCentroids[i] = (tri.Points()[size_t(t.a)] + tri.Points()[size_t(t.b)] + tri.Points()[size_t(t.c)]) / 3.0f;
    }
    ASSERT_NE(aCentroids[0].x, aCentroids[1].x);

    SCutoutEditorState state = CutoutStateWith(c_vecCutoutSquare);
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    BuildCutoutMesh(state, CutoutForm(100, 0, 0), vecVertices, vecIndices);
    ASSERT_EQ(vecVertices.size(), 5u);
    EXPECT_TRUE(CutoutHasVertex(vecVertices, aCentroids[0].x, aCentroids[0].y));

    SCutoutEditorState split = CutoutStateWith(c_vecCutoutSquare);
    BuildCutoutMesh(split, CutoutForm(142, 0, 1), vecVertices, vecIndices);
    ASSERT_EQ(vecVertices.size(), 6u);
    EXPECT_TRUE(CutoutHasVertex(vecVertices, 0.5f, 0.5f));
    EXPECT_TRUE(CutoutHasVertex(vecVertices, 0.5f, 0.1f)); // the side (0, 1), lowest key of the four
}

TEST(CutoutMeshBuilder, GridGivesEachOccupiedCellItsFourCorners)
{
    // Three points and one edge split, of (0.1, 0.1) to (0.5, 0.9) at (0.3, 0.5): cells of side 0.5 (the mean edge
    // is about 0.8), one point in each of the four. The cell of (0.3, 0.5) alone gives the corner (0, 1).
    SCutoutEditorState state = CutoutStateWith({{0.1f, 0.1f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.5f, 0.9f, 0.0f}});
    std::vector<OxaVec3> vecVertices;
    std::vector<int> vecIndices;
    BuildCutoutMesh(state, CutoutForm(0, 11, 2), vecVertices, vecIndices);
    std::vector<OxaVec3> vecLattice;
    for (float u : {0.0f, 0.5f, 1.0f})
        for (float v : {0.0f, 0.5f, 1.0f})
            vecLattice.emplace_back(u, v, 0.0f);
    EXPECT_EQ(vecVertices, vecLattice);
    EXPECT_EQ(vecIndices.size(), 8u * 3u);
    EXPECT_TRUE(CutoutMeshIsSound(vecVertices, vecIndices));
}

TEST(CutoutMeshBuilder, EveryTriangleGetsItsRefineKeyWhicheverCornerNamesTheFirstPoint)
{
    // The five points in each rotation of their order: between them the first point turns up as each of a
    // triangle's three corners, and each such triangle still gets its key and centroid.
    bool abCornerSeen[3] = {false, false, false};
    for (size_t nRotation = 0; nRotation < c_vecCutoutFivePoints.size(); ++nRotation)
    {
        std::vector<OxaVec3> vecPoints = c_vecCutoutFivePoints;
        std::rotate(vecPoints.begin(), vecPoints.begin() + std::ptrdiff_t(nRotation), vecPoints.end());
        CCutoutTriangulation tri(OxaVec2(1.0f, 1.0f));
        tri.AddVertices(vecPoints);
        tri.DoTriangulate();
        const std::vector<CCutoutTriangulation::SRefineKey> vecKeys = tri.GetRefineKeys();
        ASSERT_EQ(vecKeys.size(), size_t(tri.Triangles().size()));
        for (size_t i = 0; i < vecKeys.size(); ++i)
        {
            const SDelaunayTriangle& t = tri.Triangles()[qsizetype(i)];
            abCornerSeen[0] = abCornerSeen[0] || t.a == 0;
            abCornerSeen[1] = abCornerSeen[1] || t.b == 0;
            abCornerSeen[2] = abCornerSeen[2] || t.c == 0;
            const OxaVec2 p0 = tri.Points()[size_t(t.a)], p1 = tri.Points()[size_t(t.b)], p2 = tri.Points()[size_t(t.c)];
            EXPECT_TRUE(vecKeys[i].m_bHasCentroid) << i;
            EXPECT_EQ(vecKeys[i].m_vecCentroid.x, ((p0 + p1 + p2) / 3.0f).x) << i;
            EXPECT_EQ(vecKeys[i].m_vecCentroid.y, ((p0 + p1 + p2) / 3.0f).y) << i;
        }
    }
    EXPECT_TRUE(abCornerSeen[0] && abCornerSeen[1] && abCornerSeen[2])
        << abCornerSeen[0] << abCornerSeen[1] << abCornerSeen[2];
}
