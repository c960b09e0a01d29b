// The cut-out editor's slots on the state record, without a dialog: what a save writes into a mesh level (the
// geometry with its back side, frames, anchors, bounds and scale, the settings, the record's embedding and the one
// undo step) and what a load gives back to the editor and its form, a damaged level included.
#include "mesh_tools/CutoutSlots.h"
#include "MeshChecker.h"
#include "CutoutSlotFixture.h"
#include "model/TreeModel.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// The first point of the list is the pivot and the rest are the outline's corners. Only the
// corners become vertices, so this square saves as four of them per side. Tests that need another
// outline overwrite m_vecPoints before they call Save.
class CCutoutSlotsTest : public CCutoutSlotFixture
{
    protected:
        void SetUp() override
        {
            // The base class must run first: it adds the mesh record and notes its ID, and Mesh()
            // looks the record up by that ID on every call.
            CCutoutSlotFixture::SetUp();
            // The default outline, a square around the centre; pivot (0.5, 0.25).
            m_state.m_vecPoints = {
                {0.5f, 0.25f, 0.0f}, {0.1f, 0.1f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.9f, 0.9f, 0.0f}, {0.1f, 0.9f, 0.0f}};
            // One selection flag per point; the two lists run in parallel, so they must have the
            // same length.
            m_state.m_vecSelectedPoints.assign(m_state.m_vecPoints.size(), false);
        }

        // Splits the level's vertex records into the parallel lists the checker takes. The signed
        // indices are converted to unsigned, so a negative one turns into a huge value that lies
        // outside any vertex list instead of passing as small.
        static CMeshChecker Checker(const SMeshLod& lod)
        {
            std::vector<OxaVec3> vecPositions, vecNormals;
            std::vector<OxaVec2> vecTexCoords;
            for (const SMeshVertex& vertex : lod.Vertices)
            {
                vecPositions.push_back(vertex.Position);
                vecNormals.push_back(vertex.Normal);
                vecTexCoords.push_back(vertex.TexCoord);
            }
            return CMeshChecker(vecPositions, vecNormals, vecTexCoords,
                                std::vector<uint32_t>(lod.Indices.begin(), lod.Indices.end()));
        }
};

// Compares axis by axis with an absolute tolerance of 1e-5. The checks are non-fatal, so one call
// can report all three axes. The number only labels the message; some callers pass a point or an
// anchor number instead of a vertex.
void ExpectNear(const OxaVec3& a, const OxaVec3& b, const char* szWhat, size_t nVertex)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << szWhat << " of vertex " << nVertex;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << szWhat << " of vertex " << nVertex;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << szWhat << " of vertex " << nVertex;
}
} // namespace

TEST_F(CCutoutSlotsTest, TwoSidedSaveCopiesEveryVertexBelowTheFrontFacingAwayWithItsWeights)
{
    m_form.m_bDoubleSided = true;
    // A painted byte becomes a weight by division by 255, so 51 gives 0.2. The first cell is set
    // to 255, so a vertex that read it by mistake would get the weight 1.0 and fail the check at
    // the end.
    m_state.m_vecLayers = {std::vector<uint8_t>(SMeshLod::c_nCutoutCells, 51)};
    m_state.m_vecLayers[0][0] = 255; // the cell of the corner (0.0, 0.0) only: no vertex reads it
    Save(0);

    const SMeshLod& lod = Mesh().Lods[0];
    ASSERT_TRUE(lod.TwoSided);
    // The front vertices fill the first half of the list and the back ones the second half in the
    // same order, so the partner of vertex i is n + i. The division drops a remainder, hence the
    // check below that the count is exactly 2 * n.
    const size_t n = lod.Vertices.size() / 2;
    ASSERT_GE(n, 3u);
    ASSERT_EQ(lod.Vertices.size(), 2 * n);
    // Three indices per triangle and two sides: a whole number of front triangles with their back
    // copies is a multiple of six.
    ASSERT_EQ(lod.Indices.size() % 6, 0u);
    const size_t nFrontIndices = lod.Indices.size() / 2;
    // Saved positions are divided by OrigScale, and the gap between the sides is scaled with them.
    // With a farthest corner about 0.763 from the pivot, the gap of 0.001 is stored as about
    // 0.00131, which the tolerance of 1e-5 tells apart from an unscaled one.
    const float fFactor = 1.0f / lod.OrigScale;
    for (size_t i = 0; i < n; ++i)
    {
        const SMeshVertex& front = lod.Vertices[i];
        const SMeshVertex& back = lod.Vertices[n + i];
        ExpectNear(front.Normal, OxaVec3(0.0f, 0.0f, 1.0f), "front normal", i);
        ExpectNear(back.Normal, OxaVec3(0.0f, 0.0f, -1.0f), "back normal", i);
        ExpectNear(back.Position, front.Position - OxaVec3(0.0f, 0.0f, 0.001f * fFactor), "back position", i);
        // The back side uses the texture one whole unit further along u: a front u of 0.1 becomes
        // 1.1, while v stays the same.
        EXPECT_FLOAT_EQ(back.TexCoord.x, front.TexCoord.x + 1.0f);
        EXPECT_FLOAT_EQ(back.TexCoord.y, front.TexCoord.y);
        // Both sides of an unrotated card: the first frame vector along +v, the second along +u.
        for (const SMeshVertex* pVertex : {&front, &back})
        {
            ExpectNear(pVertex->Binormal, OxaVec3(0.0f, 1.0f, 0.0f), "first frame vector", i);
            ExpectNear(pVertex->Tangent, OxaVec3(1.0f, 0.0f, 0.0f), "second frame vector", i);
        }
    }
    // Each back triangle sits nFrontIndices further on and has its last two corners swapped, which
    // reverses its winding so that it faces the other way. With n = 4, a front triangle (0, 1, 2)
    // has the back copy (4, 6, 5).
    for (size_t t = 0; t < nFrontIndices; t += 3)
    {
        const int a = lod.Indices[t], b = lod.Indices[t + 1], c = lod.Indices[t + 2];
        EXPECT_EQ(lod.Indices[nFrontIndices + t], int(n) + a);
        EXPECT_EQ(lod.Indices[nFrontIndices + t + 1], int(n) + c);
        EXPECT_EQ(lod.Indices[nFrontIndices + t + 2], int(n) + b);
    }
    ASSERT_EQ(lod.Layers.size(), 1u);
    // One weight per vertex, back side included, in the order of the vertex list.
    ASSERT_EQ(lod.Layers[0].size(), 2 * n);
    for (size_t i = 0; i < 2 * n; ++i)
        EXPECT_FLOAT_EQ(lod.Layers[0][i], 0.2f) << "weight of vertex " << i;

    const CMeshChecker checker = Checker(lod);
    EXPECT_TRUE(checker.IsSound());
    // The stored box has to hold the back vertices too, which lie slightly below the front plane.
    EXPECT_TRUE(checker.InsideBox(lod.Extents));
}

TEST_F(CCutoutSlotsTest, HighIsSavedAtRadiusOneAndTheOtherLevelsKeepHighsScale)
{
    // Before High was saved Med keeps the record's scale 1.0, and a later High leaves it alone.
    Save(1);
    const SMeshLod& med = Mesh().Lods[1];
    EXPECT_FLOAT_EQ(med.OrigScale, 1.0f);
    // A copy, not a reference: it is compared with the level after High is saved, and a reference
    // would only compare the level with itself.
    const std::vector<SMeshVertex> vecMedVertices = med.Vertices;
    ASSERT_FALSE(vecMedVertices.empty());
    // Positions about the pivot: the square's corners (0.1, 0.1) and (0.9, 0.9) bound the box.
    EXPECT_NEAR(med.Extents.m_vecMin.x, -0.4f, 1e-6f);
    // The box is relative to the pivot: 0.1 - 0.25 = -0.15 at the bottom and 0.9 - 0.25 = 0.65 at
    // the top.
    EXPECT_NEAR(med.Extents.m_vecMin.y, -0.15f, 1e-6f);
    EXPECT_NEAR(med.Extents.m_vecMax.x, 0.4f, 1e-6f);
    EXPECT_NEAR(med.Extents.m_vecMax.y, 0.65f, 1e-6f);

    Save(0);
    const SMeshLod& high = Mesh().Lods[0];
    // The farthest vertices from the pivot are the upper corners, 0.4 away in x and 0.65 in y, so
    // High's scale is about 0.763.
    const float fLargest = std::sqrt(0.4f * 0.4f + 0.65f * 0.65f);
    EXPECT_NEAR(high.OrigScale, fLargest, 1e-5f);
    // OrigExtents keeps the bounds before scaling, Extents those after it: the top edge is 0.65 in
    // the first and 0.65 / 0.763, about 0.852, in the second.
    EXPECT_NEAR(high.OrigExtents.m_vecMax.y, 0.65f, 1e-6f);
    EXPECT_NEAR(high.Extents.m_vecMax.y, 0.65f / fLargest, 1e-5f);
    EXPECT_NEAR(high.Extents.m_vecMin.x, -0.4f / fLargest, 1e-5f);
    // Every position was divided by the largest distance from the pivot, so the farthest vertex
    // must now be at distance 1.
    float fRadius = 0.0f;
    for (const SMeshVertex& vertex : high.Vertices)
        fRadius = std::max(fRadius, vertex.Position.Length());
    EXPECT_NEAR(fRadius, 1.0f, 1e-5f);
    EXPECT_TRUE(Checker(high).InsideBox(high.Extents));
    EXPECT_TRUE(Checker(high).IsSound());

    // Saving High must not rescale a level that was saved earlier, so Med still has its old
    // positions here. It only takes the new factor when it is saved again.
    ASSERT_EQ(Mesh().Lods[1].Vertices.size(), vecMedVertices.size());
    for (size_t i = 0; i < vecMedVertices.size(); ++i)
        ExpectNear(Mesh().Lods[1].Vertices[i].Position, vecMedVertices[i].Position, "Med position", i);

    // Med saved after High takes High's factor.
    Save(1);
    EXPECT_NEAR(Mesh().Lods[1].OrigScale, fLargest, 1e-5f);
    EXPECT_NEAR(Mesh().Lods[1].Extents.m_vecMax.y, 0.65f / fLargest, 1e-5f);
}

TEST_F(CCutoutSlotsTest, HighWithEveryVertexOnThePivotHasScaleZeroAndFlattensTheLaterLevels)
{
    // Every corner equals the pivot, so the largest distance is 0 and there is nothing to divide
    // by.
    m_state.m_vecPoints = {{0.5f, 0.25f, 0.0f}, {0.5f, 0.25f, 0.0f}, {0.5f, 0.25f, 0.0f}, {0.5f, 0.25f, 0.0f}};
    Save(0);
    // The comparisons with zero are exact. They also fail on a NaN, which a division of zero by
    // zero would leave in the scale or the positions.
    EXPECT_EQ(Mesh().Lods[0].OrigScale, 0.0f);
    for (const SMeshVertex& vertex : Mesh().Lods[0].Vertices)
        EXPECT_EQ(vertex.Position.Length(), 0.0f);

    m_state.m_vecPoints = {{0.5f, 0.25f, 0.0f}, {0.1f, 0.1f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.9f, 0.9f, 0.0f}};
    Save(2);
    const SMeshLod& low = Mesh().Lods[2];
    // Without this check the loop over the vertices below would pass on an empty level.
    ASSERT_FALSE(low.Vertices.empty());
    EXPECT_EQ(low.OrigScale, 0.0f);
    // The outline itself was taken over correctly, as the unscaled bounds show. Only High's scale
    // of 0 collapses the stored positions and the scaled box to the pivot.
    EXPECT_NEAR(low.OrigExtents.m_vecMax.y, 0.65f, 1e-6f);
    for (const SMeshVertex& vertex : low.Vertices)
        EXPECT_EQ(vertex.Position.Length(), 0.0f);
    EXPECT_EQ(low.Extents.m_vecMin.Length(), 0.0f);
    EXPECT_EQ(low.Extents.m_vecMax.Length(), 0.0f);
}

TEST_F(CCutoutSlotsTest, AnchorsOnTheMeshGetRecordsWithTheirSideDistanceAndWeights)
{
    // One anchor with the record expected for it. The side setting is 0 for automatic, 1 for left
    // and 2 for right; automatic decides by the half of the card the first point lies on. The
    // first point must lie on a triangle for the anchor to get a record, the second need not.
    struct SAnchorCase
    {
            OxaVec3 m_vPoint;
            OxaVec3 m_vSecond;
            int m_nId;
            int m_nSide;
            bool m_bRecord;
            bool m_bRightSide;
    };
    const SAnchorCase aCases[] = {
        {{0.3f, 0.6f, 0.0f}, {0.3f, 0.7f, 0.0f}, 1, 2, true, true},       // right by choice on the left half
        {{0.7f, 0.6f, 0.0f}, {0.8f, 0.6f, 0.0f}, 2, 1, true, false},      // left by choice on the right half
        {{0.7f, 0.3f, 0.0f}, {1.2f, 0.3f, 0.0f}, 3, 0, true, true},       // automatic, x > 0.5; second point off
        {{0.4f, 0.8f, 0.0f}, {0.4f, 0.9f, 0.0f}, 4, 0, true, false},      // automatic, x < 0.5
        {{0.02f, 0.02f, 0.0f}, {0.03f, 0.03f, 0.0f}, 5, 2, false, false}, // outside every triangle
    };
    for (const SAnchorCase& c : aCases)
    {
        // The point list is flat with two entries per anchor, while IDs and sides have one entry
        // each. Anchor k therefore owns the points 2 * k and 2 * k + 1.
        m_state.m_vecAnchors.push_back(c.m_vPoint);
        m_state.m_vecAnchors.push_back(c.m_vSecond);
        m_state.m_vecAnchorIds.push_back(c.m_nId);
        m_state.m_vecAnchorSides.push_back(c.m_nSide);
    }
    Save(0);

    const SMeshLod& lod = Mesh().Lods[0];
    EXPECT_EQ(lod.CutoutAnchors.size(), 10u); // every anchor's settings are kept, on the mesh or not
    EXPECT_EQ(lod.AnchorIds, m_state.m_vecAnchorIds);
    EXPECT_EQ(lod.AnchorSides, m_state.m_vecAnchorSides);
    // The fifth anchor at (0.02, 0.02) is outside the square, which starts at 0.1, so it gets no
    // record. It is the last case, which keeps record k in step with aCases[k] in the loop below.
    ASSERT_EQ(lod.Anchors.size(), 4u);
    const float fLargest = std::sqrt(0.4f * 0.4f + 0.65f * 0.65f);
    const OxaVec3 vPivot(0.5f, 0.25f, 0.0f);
    const float fFactor = 1.0f / lod.OrigScale;
    for (size_t k = 0; k < lod.Anchors.size(); ++k)
    {
        const SAnchorCase& c = aCases[k];
        const SMeshAnchor& anchor = lod.Anchors[k];
        SCOPED_TRACE(c.m_nId);
        EXPECT_EQ(anchor.AnchorId, c.m_nId);
        EXPECT_EQ(anchor.Side, c.m_bRightSide);
        // The distance is measured from the pivot in scaled units. The first anchor is offset by
        // (-0.2, 0.35), which is 0.403 long, and 0.403 / 0.763 gives about 0.528.
        EXPECT_NEAR(anchor.PivotDistance, (c.m_vPoint - vPivot).Length() / fLargest, 1e-5f);
        // Triangle is the position of the triangle's first entry in Indices, not a triangle
        // number, so it is a multiple of three. Both checks are fatal because the loops below read
        // three indices from there.
        ASSERT_EQ(anchor.Triangle % 3, 0);
        ASSERT_LT(size_t(anchor.Triangle) + 2, lod.Indices.size());
        // The weights put both points back together from the triangle's stored corners.
        for (const auto& [pWeights, vExpected] :
             {std::pair(anchor.FirstWeights, c.m_vPoint), std::pair(anchor.SecondWeights, c.m_vSecond)})
        {
            OxaVec3 vSum;
            for (int i = 0; i < 3; ++i)
                vSum += pWeights[i] * lod.Vertices[size_t(lod.Indices[size_t(anchor.Triangle) + size_t(i)])].Position;
            // The vertices are stored relative to the pivot and scaled, so the expected point has
            // to go through the same two steps before the comparison.
            ExpectNear(vSum, (vExpected - vPivot) * fFactor, "weighted corners", size_t(k));
        }
        // Only the first point has to lie inside the triangle, so only its weights must be within
        // 0 and 1, give or take rounding. The second point uses the same triangle and may be
        // outside it, as the third case with its x of 1.2 is, which takes weights beyond that
        // range.
        for (const float fWeight : anchor.FirstWeights)
            EXPECT_TRUE(fWeight >= -1e-6f && fWeight <= 1.0f + 1e-6f);
    }
}

TEST_F(CCutoutSlotsTest, AnchorsWithoutCutoutPointsAreKeptAsSettingsOnly)
{
    // Leaves the pivot alone. Without corners there are no triangles, so the anchor has nothing to
    // lie on, and the save stores not even the single point.
    m_state.m_vecPoints.resize(1);
    m_state.m_vecAnchors = {{0.5f, 0.5f, 0.0f}, {0.5f, 0.6f, 0.0f}};
    m_state.m_vecAnchorIds = {2};
    m_state.m_vecAnchorSides = {0};
    Save(0);
    const SMeshLod& lod = Mesh().Lods[0];
    EXPECT_TRUE(lod.Points.empty());
    EXPECT_TRUE(lod.Vertices.empty());
    EXPECT_TRUE(lod.Anchors.empty());
    EXPECT_EQ(lod.CutoutAnchors.size(), 2u);
    // With no vertices the largest distance is 0, the same scale as for an outline collapsed onto
    // the pivot.
    EXPECT_EQ(lod.OrigScale, 0.0f);
}

TEST_F(CCutoutSlotsTest, SaveRecordsOneUndoStepAndMakesTheMeshEmbedded)
{
    // The file names, the two mesh flags and the editor's mismatch values all start out different
    // from what a save leaves behind, so the checks below can see that the save reset them.
    for (SMeshLod& lod : Mesh().Lods)
        lod.Filename = "leaf.obj";
    Mesh().FixWinding = true;
    Mesh().FlipNormals = true;
    m_state.m_bModified = true;
    m_state.m_nMismatchChecks = 4;
    m_state.m_bMismatch = true;
    // Counts the matching entries in the whole call log each time it is called, so only the
    // difference between two calls says what a save added.
    const auto CountRefreshes = [this] {
        const std::vector<std::string> vecCalls = m_sysApp.GetServiceCalls();
        return std::count(vecCalls.begin(), vecCalls.end(), "ScheduleMeshPaneRefresh(1)");
    };
    const auto nRefreshesBefore = CountRefreshes(); // the model's start settings ask for some of their own
    const int nModelRefreshesBefore = m_model.m_asAssetRefreshes[CAssets::eAssetMesh].m_nCount;
    Save(1);

    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    // Exactly one step also shows that preparing the fixture recorded none. The check is fatal
    // because the first step is read next.
    ASSERT_EQ(vecSteps.size(), 1u);
    EXPECT_EQ(vecSteps[0].m_pObject, &Assets());
    EXPECT_EQ(vecSteps[0].m_strDescription, "edit mesh");
    EXPECT_FALSE(vecSteps[0].m_bFlag);
    // Saving one level clears the file names of all levels, since the whole record becomes
    // embedded and not just the level that was saved.
    for (const SMeshLod& lod : Mesh().Lods)
        EXPECT_TRUE(lod.Filename.empty());
    EXPECT_TRUE(Mesh().Embedded);
    EXPECT_FALSE(Mesh().FixWinding);
    EXPECT_FALSE(Mesh().FlipNormals);
    EXPECT_FALSE(m_state.m_bModified);
    EXPECT_EQ(m_state.m_nMismatchChecks, 0);
    EXPECT_FALSE(m_state.m_bMismatch);
    EXPECT_EQ(CountRefreshes(), nRefreshesBefore + 1);
    // The generators and the root take the new geometry up.
    const CTreeModel::SAssetRefreshCalls& modelRefreshes = m_model.m_asAssetRefreshes[CAssets::eAssetMesh];
    EXPECT_EQ(modelRefreshes.m_nCount, nModelRefreshesBefore + 1);
    EXPECT_TRUE(modelRefreshes.m_bGenerators);
    EXPECT_TRUE(modelRefreshes.m_bRoot);
    // Only the saved level changed its geometry.
    EXPECT_FALSE(Mesh().Lods[1].Vertices.empty());
    EXPECT_TRUE(Mesh().Lods[0].Vertices.empty());

    // A level the record does not have records nothing.
    SaveCutoutSlot(m_state, m_form, &Assets(), &Mesh(), 3);
    SaveCutoutSlot(m_state, m_form, &Assets(), nullptr, 0);
    // Neither the level 3 nor the null mesh added a step; the count is still that of the one real
    // save.
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
}

TEST_F(CCutoutSlotsTest, SavedColoursComeFromTheCellsOfTheVertices)
{
    // A 64 x 64 image whose red byte is the column and green byte the row; the outline reaches u = 1 and v = 1.
    constexpr size_t nSide = 64;
    m_state.m_vecColors.resize(nSide * nSide);
    // The image is stored row by row, and red is the lowest byte of a cell. Column 6 in row 63
    // holds 0xff003f06, so a vertex's colour tells which cell it was read from and a swap of row
    // and column would show.
    for (size_t r = 0; r < nSide; ++r)
        for (size_t c = 0; c < nSide; ++c)
            m_state.m_vecColors[r * nSide + c] = 0xff000000u | uint32_t(r << 8) | uint32_t(c);
    m_state.m_vecPoints = {
        {0.5f, 0.25f, 0.0f}, {0.1f, 0.1f, 0.0f}, {1.0f, 0.1f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.1f, 1.0f, 0.0f}};
    Save(0);
    const SMeshLod& lod = Mesh().Lods[0];
    // Five points give four vertices: the pivot in front of the list is not one of them.
    ASSERT_EQ(lod.Vertices.size(), 4u);
    for (size_t i = 0; i < lod.Vertices.size(); ++i)
    {
        const SMeshVertex& vertex = lod.Vertices[i];
        // The nearest cell corner, clamped to the last cell: 0.1 -> 6, 1.0 -> 63.
        const float fColumn = vertex.TexCoord.x < 0.5f ? 6.0f : 63.0f;
        // The vertex at (0.1, 1.0) thus expects the red 6 / 255 and the green 63 / 255. Without
        // the clamp a coordinate of 1.0 would point to column or row 64, one past the image.
        const float fRow = vertex.TexCoord.y < 0.5f ? 6.0f : 63.0f;
        ExpectNear(vertex.VertexColor, OxaVec3(fColumn / 255.0f, fRow / 255.0f, 0.0f), "colour", i);
    }
    EXPECT_EQ(lod.Color, m_state.m_vecColors);

    // Without a colour image every vertex is white.
    m_state.m_vecColors.clear();
    Save(0);
    for (const SMeshVertex& vertex : Mesh().Lods[0].Vertices)
        ExpectNear(vertex.VertexColor, OxaVec3(1.0f, 1.0f, 1.0f), "colour", 0);
}

TEST_F(CCutoutSlotsTest, AnchorsOnTheOutlineLieOnTheMesh)
{
    // The middle of each side of the square. On an edge one of the three weights is zero, and
    // rounding can push it slightly below, so the search for the triangle must not demand strictly
    // positive weights.
    const OxaVec3 avMidpoints[] = {{0.5f, 0.1f, 0.0f}, {0.9f, 0.5f, 0.0f}, {0.5f, 0.9f, 0.0f}, {0.1f, 0.5f, 0.0f}};
    for (const OxaVec3& vPoint : avMidpoints)
    {
        m_state.m_vecAnchors.push_back(vPoint);
        m_state.m_vecAnchors.push_back(vPoint + OxaVec3(0.0f, 0.05f, 0.0f));
        // The ID is taken from the list's length before the new entry is added, so the anchors are
        // numbered 1 to 4.
        m_state.m_vecAnchorIds.push_back(int(m_state.m_vecAnchorIds.size()) + 1);
        m_state.m_vecAnchorSides.push_back(0);
    }
    Save(0);
    const SMeshLod& lod = Mesh().Lods[0];
    ASSERT_EQ(lod.Anchors.size(), 4u);
    const OxaVec3 vPivot(0.5f, 0.25f, 0.0f);
    for (size_t k = 0; k < 4; ++k)
    {
        const SMeshAnchor& anchor = lod.Anchors[k];
        EXPECT_EQ(anchor.AnchorId, int(k) + 1);
        OxaVec3 vSum;
        for (int i = 0; i < 3; ++i)
            vSum += anchor.FirstWeights[i] *
                    lod.Vertices[size_t(lod.Indices[size_t(anchor.Triangle) + size_t(i)])].Position;
        ExpectNear(vSum, (avMidpoints[k] - vPivot) * (1.0f / lod.OrigScale), "weighted corners", k);
    }
}

TEST_F(CCutoutSlotsTest, LoadGivesTheSettingsBackWithTheSlidersTruncated)
{
    // The values 3 and 10 come back as 2 and 9 below, because the sliders are truncated on their
    // way through the level. The edge value 5000 survives unchanged.
    m_form.m_nSnapThreshold = 3;
    m_form.m_nTessellation = 10;
    m_form.m_nTessellationEdge = 5000;
    m_form.m_nTessellationStyle = 2;
    m_form.m_bDoubleSided = true;
    m_state.m_fAngle = 0.75f;
    m_state.m_vecPoints[0] = OxaVec3(0.45f, 0.2f, 0.0f);
    m_state.m_vecAnchors = {{0.3f, 0.6f, 0.0f}, {0.3f, 0.7f, 0.0f}};
    m_state.m_vecAnchorIds = {4};
    m_state.m_vecAnchorSides = {1};
    m_state.m_avStraighten[1] = OxaVec3(0.4f, 0.3f, 0.0f);
    m_state.m_avStraighten[4] = OxaVec3(0.9f, 0.05f, 0.0f);
    m_state.m_vecMask.assign(SMeshLod::c_nCutoutCells, true);
    // A single cleared cell makes a lost, inverted or shifted mask visible, which a uniform one
    // would not.
    m_state.m_vecMask[7] = false;
    m_state.m_vecColors.assign(SMeshLod::c_nCutoutCells, 0xff336699u);
    m_state.m_vecLayers = {std::vector<uint8_t>(SMeshLod::c_nCutoutCells, 9),
                           std::vector<uint8_t>(SMeshLod::c_nCutoutCells, 200)};
    Save(1);

    SCutoutEditorState loaded;
    // Layer 1 exists among the two saved ones, so the load keeps the selection. The values set
    // after it belong to the previous editing session, and the load has to reset them.
    loaded.m_nLayer = 1;
    loaded.m_fZoom = 3.0f;
    loaded.m_vecPan[0] = 0.2f;
    loaded.m_bModified = true;
    loaded.m_nActivePoint = 3;
    loaded.m_nActiveAnchor = 1;
    // Loads into a separate state and a default form, so the settings found afterwards can only
    // come from the saved level.
    const SCutoutSlotLoad result = LoadCutoutSlot(loaded, SCutoutFormValues(), &Mesh(), 1);

    EXPECT_EQ(result.m_form.m_nSnapThreshold, 2);
    EXPECT_EQ(result.m_form.m_nTessellation, 9);
    EXPECT_EQ(result.m_form.m_nTessellationEdge, 5000);
    EXPECT_EQ(result.m_form.m_nTessellationStyle, 2);
    EXPECT_TRUE(result.m_form.m_bDoubleSided);
    EXPECT_EQ(result.m_strLayerText, QStringLiteral("Section [1]"));
    EXPECT_EQ(loaded.m_nLayer, 1);

    ASSERT_EQ(loaded.m_vecPoints.size(), m_state.m_vecPoints.size());
    for (size_t i = 0; i < loaded.m_vecPoints.size(); ++i)
        ExpectNear(loaded.m_vecPoints[i], m_state.m_vecPoints[i], "point", i);
    EXPECT_EQ(loaded.m_vecSelectedPoints.size(), loaded.m_vecPoints.size());
    // The value -1 means that no point or anchor is active; the old indices could point past the
    // lists just loaded.
    EXPECT_EQ(loaded.m_nActivePoint, -1);
    EXPECT_EQ(loaded.m_nActiveAnchor, -1);
    EXPECT_FLOAT_EQ(loaded.m_fAngle, 0.75f);
    ASSERT_EQ(loaded.m_vecAnchors.size(), 2u);
    ExpectNear(loaded.m_vecAnchors[1], OxaVec3(0.3f, 0.7f, 0.0f), "anchor", 1);
    EXPECT_EQ(loaded.m_vecAnchorIds, std::vector<int>{4});
    EXPECT_EQ(loaded.m_vecAnchorSides, std::vector<int>{1});
    for (int i = 0; i < 5; ++i)
        ExpectNear(loaded.m_avStraighten[i], m_state.m_avStraighten[i], "straighten point", size_t(i));
    EXPECT_EQ(loaded.m_vecMask, m_state.m_vecMask);
    EXPECT_EQ(loaded.m_vecColors, m_state.m_vecColors);
    EXPECT_EQ(loaded.m_vecLayers, m_state.m_vecLayers);
    // A load marks the mask and the colour image as changed, yet leaves the editor itself
    // unmodified, as checked below.
    EXPECT_TRUE(loaded.m_bMaskChanged);
    EXPECT_TRUE(loaded.m_bColorChanged);

    EXPECT_EQ(loaded.m_nLod, 1);
    // A load sets this counter to 10, whereas a save sets it to 0.
    EXPECT_EQ(loaded.m_nMismatchChecks, 10);
    EXPECT_FALSE(loaded.m_bMismatch);
    EXPECT_FALSE(loaded.m_bModified);
    EXPECT_EQ(loaded.m_fZoom, 1.0f);
    EXPECT_EQ(loaded.m_vecPan[0], 0.0f);
    EXPECT_EQ(loaded.m_vecPan[1], 0.0f);
}

TEST_F(CCutoutSlotsTest, DamagedSlotIsRepairedAndLoadsAndSavesWithinItsLists)
{
    // The lists are damaged directly in the record, as no save would write them in this form.
    SMeshLod& lod = Mesh().Lods[2];
    // Five points make two whole anchors and one leftover point, which is dropped. The single ID
    // is too short for two anchors and the five sides are too many, so the one list has to be
    // filled up and the other cut.
    lod.CutoutAnchors = {{0.3f, 0.6f}, {0.3f, 0.7f}, {0.6f, 0.6f}, {0.6f, 0.7f}, {0.5f, 0.5f}};
    lod.AnchorIds = {3};
    lod.AnchorSides = {2, 1, 0, 0, 0};
    // A colour image of 10 x 10 cells beside a section painted at 256 x 256: the two sides have to
    // be brought into line.
    lod.Color.assign(100, 0xff0000ffu);
    lod.CutoutLayers = {std::vector<uint8_t>(SMeshLod::c_nCutoutCells, 0)};
    for (size_t r = 0; r < 128; ++r)
        for (size_t c = 0; c < 128; ++c)
            lod.CutoutLayers[0][r * 256 + c] = 255; // the quarter at u < 0.5, v < 0.5 painted
    lod.Vertices.resize(3);
    lod.Indices = {0, 1, 2, 0, 9999, 1, 2, 1, 0};

    const SCutoutSlotLoad result = LoadCutoutSlot(m_state, m_form, &Mesh(), 2);
    EXPECT_EQ(result.m_strLayerText, QStringLiteral("Section [1]"));
    // The load repairs the record in place. A triangle with an index outside the three vertices is
    // removed as a whole, so that the ones after it stay aligned to three, and the others keep
    // their order.
    EXPECT_EQ(lod.Indices, (std::vector<int32_t>{0, 1, 2, 2, 1, 0}));
    ASSERT_EQ(m_state.m_vecAnchors.size(), 4u);
    // The missing ID of the second anchor is filled in as 1.
    EXPECT_EQ(m_state.m_vecAnchorIds, (std::vector<int>{3, 1}));
    EXPECT_EQ(m_state.m_vecAnchorSides, (std::vector<int>{2, 1}));
    ASSERT_EQ(m_state.m_vecColors.size(), 100u);
    ASSERT_EQ(m_state.m_vecLayers.size(), 1u);
    ASSERT_EQ(m_state.m_vecLayers[0].size(), 100u);
    // The section keeps its painting in place at the colour image's side.
    EXPECT_EQ(m_state.m_vecLayers[0][2 * 10 + 2], 255);
    // Column 7 of 10 is in the right half and so unpainted, while column 2 in row 2 is in the
    // painted quarter. Cutting the list to its first 100 entries instead of resampling it would
    // leave only painted cells here.
    EXPECT_EQ(m_state.m_vecLayers[0][2 * 10 + 7], 0);
    EXPECT_EQ(m_state.m_vecLayers[0][7 * 10 + 2], 0);

    Save(2);
    const SMeshLod& saved = Mesh().Lods[2];
    EXPECT_TRUE(Checker(saved).IndicesInRange());
    EXPECT_EQ(saved.Anchors.size(), 2u);
    ASSERT_EQ(saved.Layers.size(), 1u);
    ASSERT_EQ(saved.Layers[0].size(), saved.Vertices.size());
    for (size_t i = 0; i < saved.Vertices.size(); ++i)
    {
        const OxaVec2& vTexture = saved.Vertices[i].TexCoord;
        // A vertex in the painted quarter gets 255 / 255 = 1 and any other 0, which shows that the
        // resampled section is read at the right place. The colour is pure red, since 0xff0000ff
        // has only its red and alpha bytes set.
        EXPECT_EQ(saved.Layers[0][i], vTexture.x < 0.5f && vTexture.y < 0.5f ? 1.0f : 0.0f) << "vertex " << i;
        ExpectNear(saved.Vertices[i].VertexColor, OxaVec3(1.0f, 0.0f, 0.0f), "colour", i);
    }
}

TEST_F(CCutoutSlotsTest, RepairMakesTheImagesSquaresOfTheColourImagesSide)
{
    // The number of entries in the colour image and in one section before the repair, and the side
    // that both must have afterwards.
    struct SImageCase
    {
            size_t m_nColors;
            size_t m_nSection;
            size_t m_nSide;
            uint8_t m_nSectionEnd; // the section's last entry after the repair
    };
    // The side is the largest whole square root of the colour count: 99 entries give 9, and 81
    // cells remain. The section always follows the colour image, so in the first case its 50
    // entries grow to 65536, with zeros at the end.
    const SImageCase aCases[] = {
        {0, 50, 256, 0},     // no colour image: the default side, white
        {99, 65536, 9, 7},   // not a square: its leading rows
        {65536, 10, 256, 0}, // a short section is filled up with 0
        {16, 16, 4, 7},      // already sound
    };
    for (const SImageCase& c : aCases)
    {
        SMeshLod lod;
        lod.Color.assign(c.m_nColors, 0x11223344u);
        lod.CutoutLayers = {std::vector<uint8_t>(c.m_nSection, 7)};
        RepairCutoutSlot(lod);
        SCOPED_TRACE(c.m_nColors);
        ASSERT_EQ(lod.Color.size(), c.m_nSide * c.m_nSide);
        ASSERT_EQ(lod.CutoutLayers[0].size(), c.m_nSide * c.m_nSide);
        // Only a missing colour image is filled with white; an existing one keeps its own colours.
        EXPECT_EQ(lod.Color.back(), c.m_nColors == 0 ? 0xffffffffu : 0x11223344u);
        EXPECT_EQ(lod.CutoutLayers[0].front(), 7);
        EXPECT_EQ(lod.CutoutLayers[0].back(), c.m_nSectionEnd);
    }
}

TEST_F(CCutoutSlotsTest, LoadOfAMissingLevelChangesNothing)
{
    m_form.m_nTessellation = 77;
    const SCutoutSlotLoad result = LoadCutoutSlot(m_state, m_form, &Mesh(), 3);
    // The form values passed in come back as they were when there is no level to read.
    EXPECT_EQ(result.m_form.m_nTessellation, 77);
    EXPECT_EQ(m_state.m_vecPoints.size(), 5u);
    // A real load would have set this counter to 10.
    EXPECT_EQ(m_state.m_nMismatchChecks, 0);
    LoadCutoutSlot(m_state, m_form, nullptr, 0);
    EXPECT_EQ(m_state.m_vecPoints.size(), 5u);
}
