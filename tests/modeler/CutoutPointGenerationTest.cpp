// Generating the cut-out outline from opacity images handed in by a stand-in renderer: the point budget, the
// segment test, both generation modes and what a generation leaves behind, on one and on four threads.
#include "mesh_tools/CutoutPointGeneration.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <iterator>
#include <set>
#include <string>

namespace
{
// An image of nSize rows (width trunc(nSize x aspect)) opaque where fnInside holds at the texel's centre.
SCutoutOpacityImage MakeImage(int nSize, float fAspect, const std::function<bool(float, float)>& fnInside)
{
    SCutoutOpacityImage image;
    image.m_nHeight = nSize;
    image.m_nWidth = int(float(nSize) * fAspect);
    image.m_vecBits.resize(size_t(image.m_nWidth * image.m_nHeight));
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x)
            image.m_vecBits[size_t(y * image.m_nWidth + x)] =
                fnInside((float(x) + 0.5f) / float(image.m_nWidth), (float(y) + 0.5f) / float(image.m_nHeight));
    return image;
}

bool InLeaf(float u, float v)
{
    const float du = (u - 0.5f) / 0.3f;
    const float dv = (v - 0.5f) / 0.4f;
    return du * du + dv * dv <= 1.0f;
}

// Renders the leaf at any size; records the sizes asked for.
struct SLeafRenderer
{
        std::vector<int> m_vecSizes;
        SCutoutOpacityImage operator()(int nSize, bool bApplyMask)
        {
            EXPECT_TRUE(bApplyMask);
            m_vecSizes.push_back(nSize);
            return MakeImage(nSize, 1.0f, InLeaf);
        }
};

SCutoutEditorState LeafState()
{
    SCutoutEditorState state;
    const SCutoutOpacityImage fine = MakeImage(512, 1.0f, InLeaf);
    state.m_nOpacityWidth = fine.m_nWidth;
    state.m_nOpacityHeight = fine.m_nHeight;
    state.m_vecOpacity = fine.m_vecBits;
    state.m_vecMask.assign(16, false);
    return state;
}

std::vector<OxaVec3> Outline(const SCutoutEditorState& state)
{
    return std::vector<OxaVec3>(state.m_vecPoints.begin() + 1, state.m_vecPoints.end());
}

std::set<float> Rows(const std::vector<OxaVec3>& vecPoints)
{
    std::set<float> setRows;
    for (const OxaVec3& p : vecPoints)
        setRows.insert(p.y);
    return setRows;
}

TEST(CutoutPointGeneration, TheBudgetIsComputedInSinglePrecisionAndTruncated)
{
    const std::pair<int, int> aCases[] = {{0, 4}, {624, 4}, {625, 5}, {2500, 8}, {9999, 19}, {10000, 20}};
    for (const auto& [nDensity, nBudget] : aCases)
        EXPECT_EQ(CutoutPointBudget(nDensity), nBudget) << nDensity;
}

TEST(CutoutPointGeneration, TheSegmentTestStopsBeforeTheFarEndsTexel)
{
    // A 4 x 4 image with the texels (2, 0) and (0, 2) opaque; positions are texel corners k / 4.
    SCutoutOpacityImage image;
    image.m_nWidth = image.m_nHeight = 4;
    image.m_vecBits.assign(16, false);
    image.m_vecBits[2] = true;
    image.m_vecBits[2 * 4] = true;
    auto at = [](float x, float y) { return OxaVec3(x / 4.0f, y / 4.0f, 0.0f); };
    struct SCase
    {
            OxaVec3 a, b;
            bool bBlocked;
    };
    const SCase aCases[] = {
        {at(0, 0), at(2, 0), false}, // ends on the opaque texel: never examined
        {at(2, 0), at(0, 0), false}, // either way round
        {at(0, 0), at(3, 0), true},  // passes it
        {at(3, 0), at(0, 0), true},
        {at(0, 0), at(0, 2), false}, // major axis y, far end opaque
        {at(0, 3), at(0, 0), true},
        {at(2, 0), at(2.2f, 0.2f), false}, // both ends in one texel: length 0
        {at(1, 1), at(3, 3), false},       // diagonal passes (1, 1) and (2, 2)
        {at(-2, 0), at(-1, 0), false},     // outside the image
        {at(0, 0.4f), at(3, 0.4f), true},  // rounding to the nearest texel corner
        {at(2, 0.4f), at(2, 3), true},     // down to row 0 ...
        {at(2, 0.6f), at(2, 3), false},    // ... or up past it, for either end and either coordinate
        {at(2, 3), at(2, 0.6f), false},
        {at(0.6f, 2), at(3, 2), false},
        {at(3, 2), at(0.6f, 2), false},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(CutoutSegmentBlocked(image, c.a, c.b), c.bBlocked)
            << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
    EXPECT_FALSE(CutoutSegmentBlocked(SCutoutOpacityImage(), at(0, 0), at(3, 0)));

    // The minor coordinate steps only once the error falls below 0: from (0, 0) to (4, 2) the walk visits
    // (0, 0), (1, 0), (2, 1), (3, 1).
    SCutoutOpacityImage wide;
    wide.m_nWidth = wide.m_nHeight = 8;
    auto walk = [&](int x, int y) {
        wide.m_vecBits.assign(64, false);
        wide.m_vecBits[size_t(y * 8 + x)] = true;
        return CutoutSegmentBlocked(wide, OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(4.0f / 8.0f, 2.0f / 8.0f, 0.0f));
    };
    EXPECT_TRUE(walk(1, 0));
    EXPECT_TRUE(walk(2, 1));
    EXPECT_TRUE(walk(3, 1));
    EXPECT_FALSE(walk(1, 1));
    EXPECT_FALSE(walk(3, 2));
}

TEST(CutoutPointGeneration, SlicesMakeOnePointPerSideAndRowFromTheBudget)
{
    const std::pair<int, size_t> aCases[] = {{0, 2}, {624, 2}, {2500, 4}, {10000, 10}};
    for (const auto& [nDensity, nRows] : aCases)
    {
        SCutoutEditorState state = LeafState();
        SLeafRenderer renderer;
        GenerateCutoutPoints(state, true, false, nDensity, std::ref(renderer));
        EXPECT_EQ(renderer.m_vecSizes, (std::vector<int>{128, 512}));
        const std::vector<OxaVec3> vecOutline = Outline(state);
        EXPECT_EQ(vecOutline.size(), 2 * nRows) << nDensity;
        const std::set<float> setRows = Rows(vecOutline);
        ASSERT_EQ(setRows.size(), nRows) << nDensity;
        // The rows span the opaque texels' corners at 128 rows: texel rows 13 to 114 hold the leaf.
        EXPECT_NEAR(*setRows.begin(), 13.0f / 128.0f, 1e-5f);
        EXPECT_NEAR(*setRows.rbegin(), 115.0f / 128.0f, 1e-5f);
        for (size_t i = 1; i < vecOutline.size(); ++i)
            EXPECT_TRUE(vecOutline[i - 1].x < vecOutline[i].x ||
                        (vecOutline[i - 1].x == vecOutline[i].x && vecOutline[i - 1].y < vecOutline[i].y));
        for (const OxaVec3& p : vecOutline)
        {
            // Each side point stops beside the leaf, never inside it far from its rim.
            EXPECT_GE(p.x, 0.19f);
            EXPECT_LE(p.x, 0.81f);
            EXPECT_EQ(p.z, 0.0f);
        }
        // The pivot comes from the lowest opaque rows, at the leaf's tip.
        EXPECT_NEAR(state.m_vecPoints[0].x, 0.5f, 0.02f);
        EXPECT_NEAR(state.m_vecPoints[0].y, 0.1f, 0.03f);
    }
}

TEST(CutoutPointGeneration, ThePivotWeighsTheLowestOpaqueRowsByTheirRowIndex)
{
    // A 10 x 20 image: K = 5. Opaque texels at (2, 2) and (7, 3) weigh (1 - y/5)^2 across and its fourth power
    // along; at (3, 6) and (6, 12), above row K, the weights grow with y again.
    struct SCase
    {
            std::vector<std::pair<int, int>> m_vecTexels;
            float m_fX, m_fY;
    };
    const float wx2 = 0.36f, wx3 = 0.16f, wy2 = wx2 * wx2 * wx2 * wx2, wy3 = wx3 * wx3 * wx3 * wx3;
    const float wx6 = 0.04f, wx12 = 1.96f, wy6 = wx6 * wx6 * wx6 * wx6, wy12 = wx12 * wx12 * wx12 * wx12;
    const SCase aCases[] = {
        {{{2, 2}, {7, 3}}, (0.2f * wx2 + 0.7f * wx3) / (wx2 + wx3), (0.1f * wy2 + 0.15f * wy3) / (wy2 + wy3)},
        {{{3, 6}, {6, 12}}, (0.3f * wx6 + 0.6f * wx12) / (wx6 + wx12), (0.3f * wy6 + 0.6f * wy12) / (wy6 + wy12)},
    };
    for (const SCase& c : aCases)
    {
        SCutoutOpacityImage image;
        image.m_nWidth = 10;
        image.m_nHeight = 20;
        image.m_vecBits.assign(200, false);
        for (const auto& [x, y] : c.m_vecTexels)
            image.m_vecBits[size_t(y * 10 + x)] = true;
        SCutoutEditorState state;
        GenerateCutoutPoints(state, true, false, 0, [&](int, bool) { return image; });
        EXPECT_NEAR(state.m_vecPoints[0].x, c.m_fX, 1e-5f);
        EXPECT_NEAR(state.m_vecPoints[0].y, c.m_fY, 1e-5f);
    }
}

TEST(CutoutPointGeneration, TheCentreLineHoldsEachSideOnItsHalfAndWeldsPointsThatMeetIt)
{
    // Nothing opaque at 512 rows: every side point marches freely, so only the centre line stops it.
    auto render = [](int nSize, bool) {
        return nSize == 128 ? MakeImage(nSize, 1.0f, InLeaf) : MakeImage(nSize, 1.0f, [](float, float) { return false; });
    };
    SCutoutEditorState state = LeafState();
    GenerateCutoutPoints(state, true, true, 2500, render);
    const std::vector<OxaVec3> vecOutline = Outline(state);
    ASSERT_EQ(vecOutline.size(), 4u); // four rows, each side point welded into its row's centre point
    for (const OxaVec3& p : vecOutline)
        EXPECT_EQ(p.x, 0.5f);
    EXPECT_EQ(Rows(vecOutline).size(), 4u);

    // With the leaf at both sizes the left points stay left of the centre and the right ones right of it.
    SCutoutEditorState leaf = LeafState();
    GenerateCutoutPoints(leaf, true, true, 2500, SLeafRenderer());
    const std::vector<OxaVec3> vecLeaf = Outline(leaf);
    EXPECT_EQ(vecLeaf.size(), 12u);
    int nLeft = 0, nCentre = 0, nRight = 0;
    for (const OxaVec3& p : vecLeaf)
        (p.x < 0.5f ? nLeft : (p.x == 0.5f ? nCentre : nRight)) += 1;
    EXPECT_EQ(nLeft, 4);
    EXPECT_EQ(nCentre, 4);
    EXPECT_EQ(nRight, 4);
}

TEST(CutoutPointGeneration, AdaptivePointsHugTheLeafWithinTheBudget)
{
    for (const int nDensity : {0, 2500})
    {
        SCutoutEditorState state = LeafState();
        SLeafRenderer renderer;
        GenerateCutoutPoints(state, false, false, nDensity, std::ref(renderer));
        EXPECT_EQ(renderer.m_vecSizes, (std::vector<int>{128, 512}));
        const std::vector<OxaVec3> vecOutline = Outline(state);
        EXPECT_GE(vecOutline.size(), 3u) << nDensity;
        EXPECT_LE(vecOutline.size(), size_t(CutoutPointBudget(nDensity))) << nDensity;
        for (const OxaVec3& p : vecOutline)
        {
            const float du = (p.x - 0.5f) / 0.3f, dv = (p.y - 0.5f) / 0.4f;
            const float r = std::sqrt(du * du + dv * dv);
            if (nDensity == 0)
            {
                // Four points start from the box corners, whose sides touch the leaf: nothing can move them far.
                EXPECT_NEAR(std::fabs(p.x - 0.5f), 0.3f, 0.01f) << p.x << "," << p.y;
                EXPECT_NEAR(std::fabs(p.y - 0.5f), 0.4f, 0.01f) << p.x << "," << p.y;
                continue;
            }
            // Near the leaf's rim: inside a slightly larger ellipse, outside a clearly smaller one.
            EXPECT_LT(r, 1.2f) << nDensity << ": " << p.x << "," << p.y;
            EXPECT_GT(r, 0.6f) << nDensity << ": " << p.x << "," << p.y;
        }

        // The centre-line flag means nothing to the adaptive mode.
        SCutoutEditorState centre = LeafState();
        GenerateCutoutPoints(centre, false, true, nDensity, SLeafRenderer());
        ASSERT_EQ(centre.m_vecPoints.size(), state.m_vecPoints.size());
        EXPECT_EQ(std::memcmp(centre.m_vecPoints.data(), state.m_vecPoints.data(),
                              state.m_vecPoints.size() * sizeof(OxaVec3)),
                  0);
    }
}

TEST(CutoutPointGeneration, AGenerationResetsTheMaskAndMarksTheEditorModifiedButAnEmptyImageChangesNothing)
{
    SCutoutEditorState state = LeafState();
    state.m_bMaskChanged = false;
    GenerateCutoutPoints(state, true, false, 2500, SLeafRenderer());
    EXPECT_EQ(state.m_vecMask, std::vector<bool>(16, true));
    EXPECT_TRUE(state.m_bMaskChanged);
    EXPECT_TRUE(state.m_bModified);
    EXPECT_EQ(state.m_vecSelectedPoints.size(), state.m_vecPoints.size());

    SCutoutEditorState untouched = LeafState();
    untouched.m_vecPoints = {OxaVec3(0.5f, 0.25f, 0.0f), OxaVec3(0.2f, 0.3f, 0.0f)};
    untouched.m_bMaskChanged = false;
    int nCalls = 0;
    GenerateCutoutPoints(untouched, false, false, 2500, [&](int, bool) {
        ++nCalls;
        return SCutoutOpacityImage();
    });
    EXPECT_EQ(nCalls, 1);
    EXPECT_EQ(untouched.m_vecPoints.size(), 2u);
    EXPECT_EQ(untouched.m_vecPoints[1].x, 0.2f);
    EXPECT_EQ(untouched.m_vecMask, std::vector<bool>(16, false));
    EXPECT_FALSE(untouched.m_bMaskChanged);
    EXPECT_FALSE(untouched.m_bModified);

    // Opaque texels but none in the coarse image's box: only the pivot is left.
    SCutoutEditorState clear = LeafState();
    GenerateCutoutPoints(clear, true, false, 2500, [](int nSize, bool) {
        return MakeImage(nSize, 1.0f, [](float, float) { return false; });
    });
    EXPECT_EQ(clear.m_vecPoints.size(), 1u);
    EXPECT_EQ(clear.m_vecPoints[0].x, 0.5f);

    // Without any point before, the pivot starts at the origin and stays there when nothing places it.
    SCutoutEditorState none = LeafState();
    none.m_vecPoints.clear();
    GenerateCutoutPoints(none, true, false, 2500, [](int nSize, bool) {
        return MakeImage(nSize, 1.0f, [](float, float) { return false; });
    });
    EXPECT_EQ(none.m_vecPoints, std::vector<OxaVec3>{OxaVec3(0.0f, 0.0f, 0.0f)});
}

TEST(CutoutPointGeneration, ResultsAreBitIdenticalOnOneAndOnFourThreads)
{
    const int nSaved = omp_get_max_threads();
    for (const bool bSlices : {true, false})
    {
        std::vector<OxaVec3> avResults[2];
        for (int k = 0; k < 2; ++k)
        {
            omp_set_num_threads(k == 0 ? 1 : 4);
            SCutoutEditorState state = LeafState();
            GenerateCutoutPoints(state, bSlices, true, 10000, SLeafRenderer());
            avResults[k] = state.m_vecPoints;
        }
        ASSERT_EQ(avResults[0].size(), avResults[1].size());
        EXPECT_EQ(std::memcmp(avResults[0].data(), avResults[1].data(), avResults[0].size() * sizeof(OxaVec3)), 0);
    }
    omp_set_num_threads(nSaved);
}
} // namespace

namespace
{
// A tiny image drawn row by row from v = 0 ('#' opaque), handed out at every requested size, so that every step of
// a generation moves points by whole fractions of its few texels and the outline can be pinned exactly.
SCutoutOpacityImage DrawnImage(const std::vector<const char*>& vecRows)
{
    SCutoutOpacityImage image;
    image.m_nHeight = int(vecRows.size());
    image.m_nWidth = int(std::strlen(vecRows[0]));
    for (const char* pRow : vecRows)
        for (int x = 0; x < image.m_nWidth; ++x)
            image.m_vecBits.push_back(pRow[x] == '#');
    return image;
}

// A blob off the borders, wider in its lower half; and one in the corner at (0, 0), so that the outward pass
// pushes points out of the square.
const std::vector<const char*> c_vecBlob = {"........", "........", "...##...", "..####..",
                                            "..#####.", "...###..", "........", "........"};
const std::vector<const char*> c_vecCorner = {"###...", "####..", "###...", "##....", "......", "......"};
// A thin band along the diagonal: its border edges run almost through the centroid, so the side of the edge
// push's normal is decided by a small cross product.
const std::vector<const char*> c_vecDiagonal = {"##......", ".##.....", "..##....", "...##...",
                                                "....##..", ".....##.", "......##", ".......#"};

using SPinnedPoints = std::vector<std::pair<float, float>>;

// The outline after the pivot and the pivot itself, each compared exactly; a mismatch prints what came out.
::testing::AssertionResult OutlineIs(const SCutoutEditorState& state, const std::pair<float, float>& pivot,
                                     const SPinnedPoints& vecExpected)
{
    SPinnedPoints vecActual;
    for (size_t i = 1; i < state.m_vecPoints.size(); ++i)
        vecActual.emplace_back(state.m_vecPoints[i].x, state.m_vecPoints[i].y);
    const std::pair<float, float> actualPivot(state.m_vecPoints[0].x, state.m_vecPoints[0].y);
    if (vecActual == vecExpected && actualPivot == pivot)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << std::setprecision(9) << "pivot {" << actualPivot.first << "f, " << actualPivot.second << "f}, outline {";
    for (const auto& [x, y] : vecActual)
        failure << "{" << x << "f, " << y << "f}, ";
    return failure << "}";
}

SCutoutEditorState DrawnState(const SCutoutOpacityImage& image)
{
    SCutoutEditorState state;
    state.m_nOpacityWidth = image.m_nWidth;
    state.m_nOpacityHeight = image.m_nHeight;
    state.m_vecOpacity = image.m_vecBits;
    return state;
}

struct SPinnedCase
{
        const std::vector<const char*>* m_pRows;
        bool m_bSlices;
        bool m_bCenter;
        int m_nDensity;
        // When not 0: the image at 512 rows is fully opaque, this many texels wide and high, so that every segment
        // stays blocked; at 512 an edge push moves too little to go on, at 200 x 100 it runs to its bound.
        int m_nOpaqueFineWidth;
        int m_nOpaqueFineHeight;
        std::pair<float, float> m_pivot;
        SPinnedPoints m_vecOutline;
};

TEST(CutoutPointGeneration, TinyImagesGiveExactlyTheseOutlinesOnOneAndFourThreads)
{
    // Adaptive: four box corners or eight merged border corners, pushed off the blob and shrunk onto it; with a
    // fully opaque fine image every push runs its full count; in the corner case the pushes run past the square
    // and the points come back clamped; on the thin diagonal band every border edge is pushed once, each to the
    // side of its normal that faces away from the centroid. Slices: four rows, each side marched in by quarter
    // texels, with the centre line holding both sides; in the corner case six rows, where the right points of the
    // rows clear of the corner march to u = 0 and no farther.
    const std::pair<float, float> blobPivot(0.44551283121109009f, 0.25913360714912415f);
    const std::pair<float, float> cornerPivot(0.19348658621311188f, 0.034731939435005188f);
    const std::pair<float, float> diagonalPivot(0.17613635957241058f, 0.021445360034704208f);
    const SPinnedCase aCases[] = {
        {&c_vecBlob, false, false, 0, 0, 0, blobPivot,
         {{0.82180881500244141f, 0.28281694650650024f},
          {0.79880756139755249f, 0.69537597894668579f},
          {0.17580920457839966f, 0.71360385417938232f},
          {0.15671524405479431f, 0.17817151546478271f}}},
        {&c_vecBlob, false, false, 2500, 0, 0, blobPivot,
         {{0.5891607403755188f, 0.28870773315429688f},
          {0.70200145244598389f, 0.43621045351028442f},
          {0.42987757921218872f, 0.6921381950378418f},
          {0.28492057323455811f, 0.58334088325500488f},
          {0.68268930912017822f, 0.69895219802856445f},
          {0.39839684963226318f, 0.17805750668048859f},
          {0.17116260528564453f, 0.37642288208007812f},
          {0.82727324962615967f, 0.5311274528503418f}}},
        {&c_vecBlob, true, false, 2500, 0, 0, blobPivot,
         {{0.25f, 0.41666668653488159f},
          {0.25f, 0.58333337306976318f},
          {0.28125f, 0.25f},
          {0.40625f, 0.75f},
          {0.4375f, 0.75f},
          {0.5625f, 0.25f},
          {0.6875f, 0.58333337306976318f},
          {0.8125f, 0.41666668653488159f}}},
        {&c_vecBlob, true, true, 2500, 0, 0, blobPivot,
         {{0.25f, 0.41666668653488159f},
          {0.25f, 0.58333337306976318f},
          {0.28125f, 0.25f},
          {0.40625f, 0.75f},
          {0.5f, 0.25f},
          {0.5f, 0.41666668653488159f},
          {0.5f, 0.58333337306976318f},
          {0.5f, 0.75f},
          {0.5625f, 0.25f},
          {0.6875f, 0.58333337306976318f},
          {0.8125f, 0.41666668653488159f}}},
        {&c_vecBlob, false, false, 0, 512, 512, blobPivot,
         {{0.97216802835464478f, 0.15284180641174316f},
          {0.97216790914535522f, 0.84717750549316406f},
          {0.15283197164535522f, 0.847026526927948f},
          {0.15283209085464478f, 0.15269047021865845f}}},
        {&c_vecBlob, false, false, 2500, 512, 512, blobPivot,
         {{0.74457037448883057f, 0.37875759601593018f},
          {0.37746277451515198f, 0.18179811537265778f},
          {0.66761910915374756f, 0.16889134049415588f},
          {0.18298241496086121f, 0.37773582339286804f},
          {0.38749521970748901f, 0.80638957023620605f},
          {0.16894228756427765f, 0.66517704725265503f},
          {0.74362850189208984f, 0.81619995832443237f},
          {1.0f, 0.60416626930236816f}}},
        {&c_vecBlob, false, false, 2500, 200, 100, blobPivot,
         {{0.79958009719848633f, 0.38339102268218994f},
          {1.0f, 0.5426211953163147f},
          {0.8792610764503479f, 1.0f},
          {0.30706292390823364f, 1.0f},
          {0.0f, 0.25065726041793823f},
          {0.24550734460353851f, 0.0f}}},
        {&c_vecCorner, false, false, 0, 0, 0, cornerPivot,
         {{0.42853802442550659f, 0.43341606855392456f},
          {0.0f, 1.0f},
          {0.0f, 0.013069438748061657f},
          {1.0f, 0.0f}}},
        {&c_vecCorner, false, false, 2500, 0, 0, cornerPivot,
         {{0.4021373987197876f, 0.46732461452484131f},
          {0.00052376464009284973f, 0.62027561664581299f},
          {0.0f, 0.010641719214618206f},
          {0.41987353563308716f, 0.0f},
          {0.45437493920326233f, 0.0f},
          {0.0f, 1.0f},
          {1.0f, 0.0f}}},
        {&c_vecDiagonal, false, false, 2500, 512, 512, diagonalPivot,
         {{0.41153430938720703f, 0.52597332000732422f},
          {0.13670723140239716f, 0.29721373319625854f},
          {0.51950919628143311f, 0.29203778505325317f},
          {0.34551200270652771f, 0.0f},
          {0.0f, 4.8387999413534999e-05f},
          {0.88172280788421631f, 0.56748682260513306f},
          {0.69770735502243042f, 0.87185341119766235f},
          {0.99996405839920044f, 1.0f}}},
        {&c_vecDiagonal, false, false, 10000, 512, 512, diagonalPivot,
         {{0.37494754791259766f, 0.49987223744392395f},
          {0.62420070171356201f, 0.37581649422645569f},
          {0.50004887580871582f, 0.62516927719116211f},
          {0.75620800256729126f, 0.49479448795318604f},
          {0.50516593456268311f, 0.24390825629234314f},
          {0.6199609637260437f, 0.75613802671432495f},
          {0.24366477131843567f, 0.38021674752235413f},
          {0.34978911280632019f, 0.14327943325042725f},
          {0.85531914234161377f, 0.65517634153366089f},
          {0.78018736839294434f, 0.85532450675964355f},
          {0.14448152482509613f, 0.22033342719078064f},
          {0.99904298782348633f, 0.65945249795913696f},
          {1.0f, 0.65377634763717651f},
          {0.28515249490737915f, 0.0f},
          {0.1226918026804924f, 0.081934012472629547f},
          {0.77877980470657349f, 1.0f},
          {0.99934911727905273f, 0.99927198886871338f},
          {0.0f, 0.21723008155822754f},
          {0.0f, 0.0f}}},
        {&c_vecCorner, true, false, 5000, 0, 0, cornerPivot,
         {{0.0f, 0.0f},
          {0.0f, 0.13333334028720856f},
          {0.0f, 0.26666668057441711f},
          {0.0f, 0.40000003576278687f},
          {0.0f, 0.53333336114883423f},
          {0.0f, 0.66666668653488159f},
          {0.25000002980232239f, 0.53333336114883423f},
          {0.4166666567325592f, 0.0f},
          {0.4166666567325592f, 0.26666668057441711f},
          {0.4166666567325592f, 0.40000003576278687f},
          {0.58333331346511841f, 0.13333334028720856f}}},
    };
    auto opaqueImage = [](int nWidth, int nHeight) {
        SCutoutOpacityImage image;
        image.m_nWidth = nWidth;
        image.m_nHeight = nHeight;
        image.m_vecBits.assign(size_t(image.m_nWidth * image.m_nHeight), true);
        return image;
    };
    const int nSaved = omp_get_max_threads();
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        for (size_t i = 0; i < std::size(aCases); ++i)
        {
            const SPinnedCase& c = aCases[i];
            const SCutoutOpacityImage image = DrawnImage(*c.m_pRows);
            SCutoutEditorState state = DrawnState(image);
            GenerateCutoutPoints(state, c.m_bSlices, c.m_bCenter, c.m_nDensity, [&](int nSize, bool) {
                return nSize == 512 && c.m_nOpaqueFineWidth > 0 ? opaqueImage(c.m_nOpaqueFineWidth, c.m_nOpaqueFineHeight) : image;
            });
            EXPECT_TRUE(OutlineIs(state, c.m_pivot, c.m_vecOutline)) << "case " << i << ", " << nThreads << " threads";
        }
    }
    omp_set_num_threads(nSaved);
}
} // namespace

namespace
{
TEST(CutoutPointGeneration, TheSlicesMarchStopsAfterItsIterationBound)
{
    // A fine image 40000 texels wide and clear everywhere: nothing stops the side points, so each marches by a
    // quarter of a fine texel for exactly 9999 iterations.
    const SCutoutOpacityImage coarse = DrawnImage(c_vecBlob);
    SCutoutOpacityImage wide;
    wide.m_nWidth = 40000;
    wide.m_nHeight = 1;
    wide.m_vecBits.assign(40000, false);
    SCutoutEditorState state = DrawnState(coarse);
    GenerateCutoutPoints(state, true, false, 0, [&](int nSize, bool) { return nSize == 512 ? wide : coarse; });
    const float fStep = 0.25f / 40000.0f;
    float fLeft = 0.25f, fRight = 0.875f;
    for (int i = 0; i < 9999; ++i)
    {
        fLeft += fStep;
        fRight -= fStep;
    }
    const std::vector<OxaVec3> vecOutline = Outline(state);
    ASSERT_EQ(vecOutline.size(), 4u);
    EXPECT_EQ(vecOutline[0], OxaVec3(fLeft, 0.25f, 0.0f));
    EXPECT_EQ(vecOutline[1], OxaVec3(fLeft, 0.75f, 0.0f));
    EXPECT_EQ(vecOutline[2], OxaVec3(fRight, 0.25f, 0.0f));
    EXPECT_EQ(vecOutline[3], OxaVec3(fRight, 0.75f, 0.0f));
}
} // namespace

namespace
{
TEST(CutoutPointGeneration, ADensityBelowTheSlidersRangeGivesOneRowAtTheBoxBottom)
{
    // Density -10000: a budget of -12 still makes one row, on the box's lower edge; no fine image, no march.
    const SCutoutOpacityImage coarse = DrawnImage(c_vecBlob);
    SCutoutEditorState state = DrawnState(coarse);
    GenerateCutoutPoints(state, true, false, -10000, [&](int nSize, bool) {
        return nSize == 512 ? SCutoutOpacityImage() : coarse;
    });
    EXPECT_EQ(Outline(state), (std::vector<OxaVec3>{{0.25f, 0.25f, 0.0f}, {0.875f, 0.25f, 0.0f}}));
}
} // namespace

namespace
{
TEST(CutoutPointGeneration, ACoarseImageWithBitsButNoColumnsChangesNothing)
{
    SCutoutOpacityImage noColumns;
    noColumns.m_nWidth = 0;
    noColumns.m_nHeight = 4;
    noColumns.m_vecBits.assign(4, true);
    SCutoutEditorState state;
    state.m_vecPoints = {OxaVec3(0.5f, 0.25f, 0.0f), OxaVec3(0.2f, 0.3f, 0.0f)};
    state.m_vecMask.assign(4, false);
    GenerateCutoutPoints(state, true, false, 2500, [&](int, bool) { return noColumns; });
    EXPECT_EQ(state.m_vecPoints.size(), 2u);
    EXPECT_EQ(state.m_vecMask, std::vector<bool>(4, false));
    EXPECT_FALSE(state.m_bModified);
}
} // namespace

namespace
{
TEST(CutoutPointGeneration, WithoutACentreLineSidePointsMarchNoFartherThanTheFarBorder)
{
    // Nothing opaque at 512 rows: the left points march all the way to u = 1 and the right ones to u = 0, and
    // there they stay, inside the texture.
    const SCutoutOpacityImage coarse = DrawnImage(c_vecBlob);
    const SCutoutOpacityImage clear = DrawnImage(std::vector<const char*>(8, "........"));
    SCutoutEditorState state = DrawnState(coarse);
    GenerateCutoutPoints(state, true, false, 0, [&](int nSize, bool) { return nSize == 512 ? clear : coarse; });
    EXPECT_EQ(Outline(state), (std::vector<OxaVec3>{{0.0f, 0.25f, 0.0f},
                                                    {0.0f, 0.75f, 0.0f},
                                                    {1.0f, 0.25f, 0.0f},
                                                    {1.0f, 0.75f, 0.0f}}));
}
} // namespace

namespace
{
TEST(CutoutPointGeneration, OfTwoClosestBorderCornersEquallyFarFromTheCentroidTheMergeLeansToTheLaterOne)
{
    // Two opaque texels side by side on an 8 x 16 image: six corners, and the shortest distance is a texel's height.
    // The first such pair, the left corners (3, 7) and (3, 8), lies symmetric about the centroid's row, so the merge
    // leans to (3, 8), the later one: the pair becomes (3, 7.75). Density 625 makes the budget 5, one merge; with no
    // fine image nothing moves afterwards.
    SCutoutOpacityImage coarse;
    coarse.m_nWidth = 8;
    coarse.m_nHeight = 16;
    coarse.m_vecBits.assign(128, false);
    coarse.m_vecBits[7 * 8 + 3] = coarse.m_vecBits[7 * 8 + 4] = true;
    SCutoutEditorState state = DrawnState(coarse);
    GenerateCutoutPoints(state, false, false, 625, [&](int nSize, bool) {
        return nSize == 512 ? SCutoutOpacityImage() : coarse;
    });
    std::vector<OxaVec3> vecOutline = Outline(state);
    std::sort(vecOutline.begin(), vecOutline.end(),
              [](const OxaVec3& a, const OxaVec3& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    auto at = [](float x, float y) { return OxaVec3(x / 8.0f, y / 16.0f, 0.0f); };
    EXPECT_EQ(vecOutline, (std::vector<OxaVec3>{at(3, 7.75f), at(4, 7), at(4, 8), at(5, 7), at(5, 8)}));
}
} // namespace
