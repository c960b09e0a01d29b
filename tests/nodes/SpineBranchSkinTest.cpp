// The spine node's branch skin: texture mapping and displacement, end caps, normals, triangle strips and quads,
// the bifurcation's completion and the geometry phase that runs them in order, by hand and through the model.
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "SpineNodeFixture.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/core/LodBasis.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <omp.h>
#include <set>

namespace
{
// Fixture for the branch skin. Its constructor gives the record a plain starting point: branch and
// cap geometry on, radius 0.5, no extra scaling at the forks. Each test then changes just the
// values it is about. The skin steps write into the rings they are given, so a test that repeats a
// step with other settings lays fresh rings first.
class SpineBranchSkinTest : public CSpineNodeFixture
{
    protected:
        SpineBranchSkinTest()
        {
            SetInt(eSpineRecordGeometryTypesBranch, 1);
            SetInt(eSpineRecordGeometryTypesCap, 1);
            SetValue(eSpineRecordBranchRadius, 0.5f);
            SetValue(eSpineRecordBranchCapScale, 1.0f);
            SetInt(eSpineRecordSegmentsCap, 3);
            SetValue(eSpineRecordBifurcationRadiusScale, 1.0f);
            SetValue(eSpineRecordBifurcationLeftRadiusScale, 1.0f);
            SetValue(eSpineRecordBifurcationRightRadiusScale, 1.0f);
            SetValue(eSpineRecordTextureCoordinatesBaseVTile, 1.0f);
            // The square of the 0.5 branch radius set above. Expected values that depend on the
            // radius are worked out from it, as in 5.2 x sqrt(0.25) = 2.6 for the U span, so the
            // two have to be changed together.
            m_node.m_fStartRadius2 = 0.25f;
        }
        // The cap test stores a basis under this generator's pointer. Erasing it here too covers a
        // test that stops at a failed ASSERT before its own erase, so nothing stays registered
        // under a pointer that is about to go. The destructor body runs before the base class
        // members are destroyed, so the pointer is still valid.
        ~SpineBranchSkinTest() override { EraseLodBasis(m_pGenerator.get()); }

        // Samples the path and lays the rings of every part.
        void Ring()
        {
            // Sampling comes before the rings because the rings are laid around the sampled
            // points. The bifurcation flag decides how many parts there are: 0 is the main part, 1
            // the left fork and 2 the right one. A test that wants forks therefore calls Fork()
            // before Ring().
            Sample();
            const bool bForked = (m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcated) != 0;
            for (int k = 0; k < (bForked ? 3 : 1); ++k)
                m_node.BuildBranchRings(k);
        }
};

bool IsFiniteVec(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every triangle's three corners are different vertices inside the skin.
::testing::AssertionResult NoDegenerateTriangles(const CSkin& skin)
{
    // Written as i + 2 < count so that a skin with no indices ends the loop at once, where count -
    // 2 would wrap around in unsigned arithmetic. An empty skin therefore passes, which is why the
    // callers also compare the index count with an expected number.
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const uint32_t* p = skin.m_pIndices + i;
        // Compares vertex numbers, not positions. The first and last vertex of a closed ring share
        // a position but are two vertices, so a triangle using both is accepted here.
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2])
            return ::testing::AssertionFailure() << "triangle " << i / 3 << " repeats a corner";
        for (int c = 0; c < 3; ++c)
            if (p[c] >= skin.m_uiNumVertices)
                return ::testing::AssertionFailure() << "index " << p[c] << " of " << skin.m_uiNumVertices;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

// Checks U across a ring and V along the spine, first on a single part with three tile settings
// and then over a fork. Each case lays its rings anew, so the positions saved before mapping
// belong to the same rings that are compared afterwards.
TEST_F(SpineBranchSkinTest, TextureCoordinatesAroundAndAlong)
{
    // The spans in the table are worked out from the unscaled radius, so the test stops here if
    // the node's scale is not 1.
    ASSERT_EQ(m_node.GetEffectiveSizeScalar(), 1.0f);
    // U spans the tile around every ring: 0 maps to 1, a radius-relative 5.2 x sqrt(0.25) = 2.6 locks to 3.
    struct SCase
    {
            const char* szName;
            float fTile;
            bool bLock;
            float fSpan;
    };
    for (const SCase& sCase : {SCase{"zero tile", 0.0f, false, 1.0f}, SCase{"locked 2.6", 5.2f, true, 3.0f},
                               SCase{"free 2.6", 5.2f, false, 2.6f}})
    {
        SCOPED_TRACE(sCase.szName);
        SetValue(eSpineRecordTextureCoordinatesBaseUTile, sCase.fTile);
        SetInt(eSpineRecordTextureCoordinatesBaseULock, sCase.bLock ? 1 : 0);
        Ring();
        const std::vector<OxaVec3> vecBefore = Positions(0);
        m_node.MapBranchSurface(0);
        EXPECT_EQ(Positions(0), vecBefore) << "no displacement moves nothing";
        // Starts below zero so that a first point with V = 0 passes the strict comparison. From
        // the second point on, each V has to exceed the one before it.
        float fPreviousV = -1.0f;
        for (size_t i = 0; i < Part(0)->m_vecPoints.size(); ++i)
        {
            const SFrameVertex& p = Part(0)->m_vecPoints[i];
            EXPECT_NEAR(Vertex(0, i, 0).in_vTexCoords.x, 0.0f, 1e-6f);
            // The last vertex of a ring repeats the position of vertex 0 but carries the other end
            // of the tile. Without this second vertex the texture would have to run back from the
            // full span to 0 within the last segment.
            EXPECT_NEAR(Vertex(0, i, p.m_nVertexCount - 1).in_vTexCoords.x, sCase.fSpan, 1e-5f);
            EXPECT_EQ(Vertex(0, i, 1).in_vTexCoords.y, p.m_fV);
            EXPECT_GT(p.m_fV, fPreviousV) << "V grows along the spine";
            fPreviousV = p.m_fV;
        }
    }

    // The forks continue V from the main part's end.
    SetValue(eSpineRecordTextureCoordinatesBaseUTile, 1.0f);
    Fork();
    Ring();
    // The main part is mapped first, since the forks start from the V of its last point. The
    // comparison below is exact: a fork has to take over that value itself, not one computed again
    // with a rounding difference.
    for (int k = 0; k < 3; ++k)
        m_node.MapBranchSurface(k);
    const float fMainEnd = Part(0)->m_vecPoints.back().m_fV;
    for (int k = 1; k <= 2; ++k)
    {
        EXPECT_EQ(Part(k)->m_vecPoints.front().m_fV, fMainEnd) << k;
        EXPECT_EQ(Vertex(k, 0, 0).in_vTexCoords.y, fMainEnd) << k;
        EXPECT_GT(Part(k)->m_vecPoints[1].m_fV, fMainEnd) << k;
    }
}

// Runs displacement twice on the same settings apart from the amount. With 0.5 the surface has to
// move; with NaN the positions have to stay finite and the message has to appear once. The seam
// and base checks apply to both runs.
TEST_F(SpineBranchSkinTest, DisplacementKeepsSeamAndBase)
{
    SetValue(eSpineRecordTextureCoordinatesBaseUTile, 1.0f);
    SetInt(eSpineRecordDisplacementBranchSource, -2); // the built-in roughness table
    SetValue(eSpineRecordDisplacementBranchUTile, 1.0f);
    SetValue(eSpineRecordDisplacementBranchVTile, 1.0f);
    SetValue(eSpineRecordDisplacementBranchJaggednessTile, 3.0f);
    for (const float fAmount : {0.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(fAmount);
        SetValue(eSpineRecordDisplacementBranchAmount, fAmount);
        SetValue(eSpineRecordDisplacementBranchJaggedness, 2.0f);
        Ring();
        const std::vector<OxaVec3> vecBefore = Positions(0);
        m_sysApp.Clear();
        // Cleared together with the printed text so that each pass starts as a new computation
        // would. A flag left set by an earlier warning could hide the message that the NaN pass
        // looks for.
        m_node.m_bNonFiniteWarned = false;
        m_node.MapBranchSurface(0);
        bool bMoved = false;
        for (size_t i = 0; i < Part(0)->m_vecPoints.size(); ++i)
        {
            const SFrameVertex& p = Part(0)->m_vecPoints[i];
            const int n = p.m_nVertexCount;
            // Both seam vertices have to be displaced by exactly the same amount. They have
            // different U values, so a displacement that depended on U without wrapping would pull
            // them apart and open a slit along the branch.
            EXPECT_EQ(Vertex(0, i, n - 1).in_vPosition.GetXYZ(), Vertex(0, i, 0).in_vPosition.GetXYZ()) << "seam " << i;
            EXPECT_EQ(Vertex(0, i, n - 1).in_vTexCoords.y, Vertex(0, i, 0).in_vTexCoords.y) << i;
            for (int j = 0; j < n; ++j)
            {
                const OxaVec3 v = Vertex(0, i, j).in_vPosition.GetXYZ();
                ASSERT_TRUE(IsFiniteVec(v));
                // The level of detail data holds a copy of the position, so it has to be written
                // after the displacement, not before. The test compares the two exactly.
                EXPECT_EQ(Vertex(0, i, j).in_vLodData.GetXYZ(), v);
                // The vertices of a point lie in one block starting at m_nFirstVertex, so first +
                // j finds the same vertex in the saved positions. One moved vertex anywhere is
                // enough to set the flag.
                bMoved |= v != vecBefore[static_cast<size_t>(p.m_nFirstVertex + j)];
                if (i < 2)
                {
                    // The dot product is the vertex's offset from its point measured along the
                    // growth axis. Near 0 means that the ring still lies in the plane through the
                    // point across the spine, so the base of the branch has not been pushed along
                    // it.
                    EXPECT_NEAR(Dot(v - p.m_vecPosition, p.m_vecAxisC), 0.0f, 1e-5f)
                        << "the first two points stay " << i;
                }
            }
        }
        if (std::isnan(fAmount))
        {
            // The first and the last occurrence being at the same place means that the text occurs
            // once. The two also agree when it does not occur at all, since both are then npos, so
            // the next check is needed as well.
            EXPECT_EQ(m_sysApp.GetPrintedText().find("not a finite number"),
                      m_sysApp.GetPrintedText().rfind("not a finite number"))
                << "one warning per computation";
            EXPECT_NE(m_sysApp.GetPrintedText().find("not a finite number"), std::string::npos);
        }
        else
        {
            EXPECT_TRUE(bMoved);
        }
    }
}

// Walks one part through a chain of cap builds. BuildBranchCap changes both the cap record and the
// skin's vertex count, as it keeps or gives back the spare ring laid after the last point. The
// steps therefore depend on their order, and Ring() is called where a spare ring is needed again.
TEST_F(SpineBranchSkinTest, CapRecords)
{
    SetValue(eSpineRecordBranchCapBorder, 0.25f);
    SetValue(eSpineRecordBifurcationBreakCapVariance, 0.5f);
    SetValue(eSpineRecordBranchCapSlope, 0.5f);
    SetInt(eSpineRecordBifurcationSeed, 77);
    Ring();
    // Counts the spare ring too. That ring has as many vertices as the last point's ring, so a
    // skin that has given it back is smaller by exactly nLast.
    const uint32_t uiWithSpare = Part(0)->m_pBranchSkin->m_uiNumVertices;
    const int nLast = Part(0)->m_vecPoints.back().m_nVertexCount;
    m_node.BuildBranchCap(0); // no basis for the generator: the size test is skipped
    ASSERT_NE(Part(0)->m_pCap, nullptr);
    const SSpineCap& sCap = *Part(0)->m_pCap;
    EXPECT_EQ(sCap.m_nStyle, 57);
    EXPECT_EQ(sCap.m_fVScale2, 0.075f);
    // The record counts one ring more than the cap has segments: 3 gives 4 here, 0 is raised to 1
    // and gives 2 further down, and a clamped count gives c_nMaxCapRings + 1.
    EXPECT_EQ(sCap.m_nRings, 4);
    EXPECT_EQ(sCap.m_fBorder, 0.25f);
    // The cap points into m_vecPoints and holds no copy. A change that reallocates or clears that
    // vector leaves this pointer dangling until the cap is built again.
    EXPECT_EQ(sCap.m_pEnd, &Part(0)->m_vecPoints.back());
    EXPECT_EQ(Part(0)->m_pBranchSkin->m_uiNumVertices, uiWithSpare) << "a border keeps the spare ring";
    EXPECT_TRUE(CSpineNode::IsCapRingJoined(*Part(0)));

    // "Segments:Cap" 0 still gives one ring; border 0 keeps the record and gives the spare ring back.
    SetInt(eSpineRecordSegmentsCap, 0);
    SetValue(eSpineRecordBranchCapBorder, 0.0f);
    m_node.BuildBranchCap(0);
    ASSERT_NE(Part(0)->m_pCap, nullptr);
    EXPECT_EQ(Part(0)->m_pCap->m_nRings, 2);
    // The rings were not laid again after the first build, so this second build starts with the
    // spare ring still in the skin and has to remove it itself.
    EXPECT_EQ(Part(0)->m_pBranchSkin->m_uiNumVertices, uiWithSpare - static_cast<uint32_t>(nLast));
    EXPECT_FALSE(CSpineNode::IsCapRingJoined(*Part(0)));

    // A count from a file is clamped with a message.
    SetInt(eSpineRecordSegmentsCap, 1000000000);
    m_sysApp.Clear();
    m_node.BuildBranchCap(0);
    EXPECT_EQ(Part(0)->m_pCap->m_nRings, CSpineNode::c_nMaxCapRings + 1);
    EXPECT_NE(m_sysApp.GetPrintedText().find("cap rings"), std::string::npos);
    SetInt(eSpineRecordSegmentsCap, 3);

    // A yardstick far above the tip drops the cap and its spare ring; "Geometry Types:Cap" off drops it too.
    Ring();
    SLodBasis sBasis;
    // The branch radius is 0.5, so against a largest radius of a million the tip counts as far too
    // small for a cap. Storing the basis is what brings the size test into play, which the builds
    // above went without.
    sBasis.m_fMaxRadius = 1e6f;
    StoreLodBasis(m_pGenerator.get(), sBasis);
    m_node.BuildBranchCap(0);
    EXPECT_EQ(Part(0)->m_pCap, nullptr);
    EXPECT_EQ(Part(0)->m_pBranchSkin->m_uiNumVertices, uiWithSpare - static_cast<uint32_t>(nLast));
    // Has to go before the next steps: with this basis still stored, the fork caps built further
    // down would be dropped by the same size test.
    EraseLodBasis(m_pGenerator.get());
    // The build above already left the cap null, so an empty record is put in by hand. The null
    // check after the next call then shows that the call removed it.
    Part(0)->m_pCap = std::make_unique<SSpineCap>();
    SetInt(eSpineRecordGeometryTypesCap, 0);
    m_node.BuildBranchCap(0);
    EXPECT_EQ(Part(0)->m_pCap, nullptr);
    SetInt(eSpineRecordGeometryTypesCap, 1);

    // A bifurcated node caps its forks only, and only the right one varies.
    SetValue(eSpineRecordBranchCapBorder, 0.25f);
    Fork();
    Ring();
    // Taken after Ring(), so the main part still has its spare ring here. Its end carries the
    // forks and gets no cap, so the build has to give that ring back even though the border is not
    // 0.
    const uint32_t uiMain = Part(0)->m_pBranchSkin->m_uiNumVertices;
    for (int k = 0; k < 3; ++k)
        m_node.BuildBranchCap(k);
    EXPECT_EQ(Part(0)->m_pCap, nullptr);
    EXPECT_EQ(Part(0)->m_pBranchSkin->m_uiNumVertices,
              uiMain - static_cast<uint32_t>(Part(0)->m_vecPoints.back().m_nVertexCount));
    ASSERT_NE(Part(1)->m_pCap, nullptr);
    ASSERT_NE(Part(2)->m_pCap, nullptr);
    // The left fork takes the slope of the record unchanged, and the comparison is exact. The
    // right fork gets its own slope and angle because the break cap variance is 0.5; with the
    // variance at 0, as set below, it matches the left one again.
    EXPECT_EQ(Part(1)->m_pCap->m_fSlope, 0.5f);
    EXPECT_EQ(Part(1)->m_pCap->m_fAngle, 0.0f);
    EXPECT_NE(Part(2)->m_pCap->m_fSlope, 0.5f);
    EXPECT_NE(Part(2)->m_pCap->m_fAngle, 0.0f);
    // The fork's V length counts from the base of the whole spine, so the main part's length is
    // added to the fork's own.
    EXPECT_NEAR(Part(1)->m_pCap->m_fVLength, Part(1)->m_fLength + Part(0)->m_fLength, 1e-5f);
    SetValue(eSpineRecordBifurcationBreakCapVariance, 0.0f);
    m_node.BuildBranchCap(2);
    EXPECT_EQ(Part(2)->m_pCap->m_fSlope, 0.5f);
    EXPECT_EQ(Part(2)->m_pCap->m_fAngle, 0.0f);
}

// Uses rings laid by hand, so that vertex numbers and index counts can be worked out on paper.
// Normals, triangles and quads are built on unequal rings, then on equal rings with a cap ring,
// and last on a single ring.
TEST_F(SpineBranchSkinTest, NormalsAndStrips)
{
    // Rings of 5 and 7: a fan-like strip with no repeated corner, one triangle per advance on either ring.
    LayRings(0, {5, 7}, false);
    m_node.ComputeBranchNormals(0);
    m_node.BuildBranchTriangles(0);
    const CSkin& skin = *Part(0)->m_pBranchSkin;
    // Rings of 5 and 7 vertices have 4 and 6 steps. Each step on either ring gives one triangle,
    // so there are 4 + 6 = 10 triangles and 30 indices.
    EXPECT_EQ(skin.m_uiNumIndices, 3u * (5 + 7 - 2));
    EXPECT_TRUE(NoDegenerateTriangles(skin));
    CMeshChecker checker(skin);
    EXPECT_TRUE(checker.WindingConsistent());
    EXPECT_TRUE(checker.NormalsUnit());
    EXPECT_TRUE(checker.FaceNormalsAgree());
    // Each entry is a first vertex, a vertex count and a centre. Vertices 0 to 4 surround the
    // origin and 5 to 11 surround the point one unit up, and the normals have to point away from
    // their own centre.
    EXPECT_TRUE(checker.NormalsOutward({{0, 5, OxaVec3(0.0f, 0.0f, 0.0f)}, {5, 7, OxaVec3(0.0f, 0.0f, 1.0f)}}));
    for (size_t i = 0; i < 2; ++i)
    {
        const int n = Part(0)->m_vecPoints[i].m_nVertexCount;
        // The seam vertices have to share normal and tangent exactly. Each has neighbours on one
        // side only within its ring, so separate results would show as a shading line along the
        // branch.
        EXPECT_EQ(Vertex(0, i, n - 1).in_vNormal.GetXYZ(), Vertex(0, i, 0).in_vNormal.GetXYZ()) << "seam " << i;
        EXPECT_EQ(Vertex(0, i, n - 1).in_vTangent, Vertex(0, i, 0).in_vTangent) << "seam " << i;
    }
    EXPECT_EQ(Part(0)->m_vecPoints[0].m_nFirstIndex, 0);
    // The last point has no strip after it and holds the end of the index list, 30 here. The strip
    // of point i thus runs from its own first index up to that of point i + 1.
    EXPECT_EQ(Part(0)->m_vecPoints[1].m_nFirstIndex, static_cast<int32_t>(skin.m_uiNumIndices));
    // Tangent around the ring, binormal = normal x tangent: a right-handed frame (tangent, binormal, normal).
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        const SSkinVertex& s = skin.m_pVertices[v];
        // The triple product of three unit vectors at right angles is 1 for a right-handed frame
        // and -1 for a mirrored one. A value in between means that the vectors are not
        // perpendicular or not of unit length.
        EXPECT_NEAR(Dot(Cross(s.in_vTangent, s.in_vBinormal.GetXYZ()), s.in_vNormal.GetXYZ()), 1.0f, 1e-4f) << v;
    }

    // Full light-seam reduction turns the first ring's normals onto the spine direction.
    SetValue(eSpineRecordBranchLightSeamReduction, 1.0f);
    m_node.ComputeBranchNormals(0);
    for (int j = 0; j < 5; ++j)
        EXPECT_LT((Vertex(0, 0, j).in_vNormal.GetXYZ() - OxaVec3(0.0f, 0.0f, 1.0f)).Length(), 1e-5f) << j;
    SetValue(eSpineRecordBranchLightSeamReduction, 0.0f);

    // Quads: unequal rings get none, a joined cap ring n - 1; the count is what was written.
    m_model.m_bQuadBranches = true;
    m_node.BuildBranchQuads(0);
    EXPECT_EQ(Part(0)->m_pBranchSkin->m_uiNumQuadIndices, 0u);
    LayRings(0, {7, 7, 7}, true);
    Part(0)->m_pCap = std::make_unique<SSpineCap>();
    Part(0)->m_pCap->m_fBorder = 0.5f;
    m_node.BuildBranchQuads(0);
    // Rings of 7 have 6 steps, and one quad fits each step between equal rings. Two gaps between
    // the three rings and one up to the cap ring give 18 quads, or 72 indices.
    EXPECT_EQ(Part(0)->m_pBranchSkin->m_uiNumQuadIndices, 4u * (6 + 6 + 6));
    // Skips the 12 quads of the tube, 4 indices each, to reach the first quad joined to the cap
    // ring.
    const uint32_t* pCapQuad = Part(0)->m_pBranchSkin->m_pQuadIndices + 4 * 12;
    // The three rings take vertices 0 to 20 and the cap ring 21 to 27. The quad therefore starts
    // at 22, the second vertex of the cap ring, and its third corner is 14, the first vertex of
    // the last ring, diagonally across.
    EXPECT_EQ(pCapQuad[0], 14u + 7u + 1u);
    EXPECT_EQ(pCapQuad[2], 14u);
    m_node.BuildBranchTriangles(0);
    // Between two rings of 7 there are 7 + 7 - 2 = 12 triangles. The strip to the cap ring adds
    // the same number as each of the two gaps below it.
    EXPECT_EQ(Part(0)->m_pBranchSkin->m_uiNumIndices, 3u * (12 + 12 + 12));
    EXPECT_TRUE(NoDegenerateTriangles(*Part(0)->m_pBranchSkin));
    m_model.m_bQuadBranches = false;

    // One point: nothing but the cap strip when the cap is joined.
    LayRings(0, {6}, true);
    m_node.BuildBranchTriangles(0);
    // A strip needs two rings. The single ring has none to join until a cap record with a border
    // makes the cap ring count as its partner.
    EXPECT_EQ(Part(0)->m_pBranchSkin->m_uiNumIndices, 0u);
    Part(0)->m_pCap = std::make_unique<SSpineCap>();
    Part(0)->m_pCap->m_fBorder = 1.0f;
    m_node.ComputeBranchNormals(0);
    m_node.BuildBranchTriangles(0);
    EXPECT_EQ(Part(0)->m_pBranchSkin->m_uiNumIndices, 3u * (6 + 6 - 2));
    // A lone ring has no neighbour along the spine to take a direction from, which is where a
    // normal worked out from differences could end up as a division by zero.
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(IsFiniteVec(Part(0)->m_pBranchSkin->m_pVertices[i].in_vNormal.GetXYZ()));
}

// The ring counts include the repeated seam vertex. With 7 there are 6 different positions, so
// vertices 0 and 3 face each other and the ring splits into equal halves. With 8 there are 7
// positions and no vertex opposite the first, so the forks cannot be joined, and neither can rings
// of different sizes.
TEST_F(SpineBranchSkinTest, BifurcationCompletion)
{
    struct SCase
    {
            const char* szName;
            int nMain, nLeft, nRight;
            const char* szWarning;
    };
    for (const SCase& sCase :
         {SCase{"odd", 7, 7, 7, nullptr}, SCase{"even", 8, 8, 8, "due to an odd segment count at the bifurcation spot"},
          SCase{"mismatched", 7, 9, 7, "due to mismatched segment counts"}})
    {
        SCOPED_TRACE(sCase.szName);
        // Drops the records of the case before, so that no part of an earlier ring size is left
        // behind.
        m_node.m_vecLods.clear();
        LayRings(0, {sCase.nMain, sCase.nMain}, false);
        LayRings(1, {sCase.nLeft, sCase.nLeft}, false, OxaVec3(0.0f, 0.0f, 1.2f));
        LayRings(2, {sCase.nRight, sCase.nRight}, false, OxaVec3(0.0f, 0.0f, 1.2f));
        // Kept to show that a refused completion leaves the left fork's vertices exactly where
        // they were. The forks start at height 1.2, so a completion that does run has to pull
        // their first rings onto the main part's last one.
        const std::vector<OxaVec3> vecLeft = Positions(1);
        m_sysApp.Clear();
        m_node.CompleteBifurcation();
        if (sCase.szWarning != nullptr)
        {
            EXPECT_NE(m_sysApp.GetPrintedText().find(sCase.szWarning), std::string::npos);
            EXPECT_EQ(Positions(1), vecLeft) << "the forks stay open";
            continue;
        }
        EXPECT_TRUE(m_sysApp.GetPrintedText().empty());
        const int n = sCase.nMain;
        const auto pos = [&](int k, size_t i, int j) { return Vertex(k, i, j).in_vPosition.GetXYZ(); };
        // For n = 7 the left fork takes vertices 3 to 6 of the main part's last ring and the right
        // fork 0 to 3. Vertex 3 belongs to both, and so does the seam, since the right fork's last
        // vertex takes the main ring's last one.
        for (int j = n / 2; j < n; ++j)
            EXPECT_EQ(pos(1, 0, j), pos(0, 1, j)) << "left " << j;
        for (int j = 0; j <= n / 2; ++j)
            EXPECT_EQ(pos(2, 0, j), pos(0, 1, j)) << "right " << j;
        EXPECT_EQ(pos(2, 0, n - 1), pos(0, 1, n - 1));
        // The remaining vertices form the web between the two forks. Both run along the same line
        // in opposite directions, so for n = 7 the left fork's 1 and 2 meet the right fork's 5 and
        // 4. Exact equality leaves no crack between them.
        for (int i = 1; i < n / 2; ++i)
            EXPECT_EQ(pos(1, 0, i), pos(2, 0, n - 1 - i)) << "seam " << i;
        // Where a fork meets the main ring, the normal has to match as well as the position, or
        // the light would break at the joint.
        EXPECT_EQ(Vertex(1, 0, 0).in_vNormal.GetXYZ(), Vertex(0, 1, 0).in_vNormal.GetXYZ());
        EXPECT_EQ(Vertex(2, 0, n / 2).in_vNormal.GetXYZ(), Vertex(0, 1, n / 2).in_vNormal.GetXYZ());
    }
}

// Runs the whole phase again and again on one node, changing one thing at a time. This shows that
// a new pass replaces what the last one left, including parts, caps and the state flag, and not
// just that a first pass works.
TEST_F(SpineBranchSkinTest, GeometryPhase)
{
    SetInt(eSpineRecordTextureCoordinatesBaseUCorrection, 1);
    m_node.ComputeGeometry();
    ASSERT_EQ(m_node.m_vecLods.size(), 1u);
    EXPECT_TRUE(m_node.TestState(CNode::c_uiStateHasSkin));
    // The addresses are remembered to show below that a second pass fills the same record and the
    // same skin object and does not make new ones.
    const SSpineLod* pRecord = &m_node.m_vecLods.front();
    const CSkin* pSkin = Part(0)->m_pBranchSkin.get();
    ASSERT_NE(pSkin, nullptr);
    EXPECT_TRUE(CMeshChecker(*pSkin).InsideBox(m_node.GetBoundingBox()));
    // The tip ring closes on the spine's end, where every vertex takes the point's frame: the faces there
    // need not agree with it.
    const CMeshChecker checker(*pSkin);
    EXPECT_TRUE(checker.IndicesInRange());
    EXPECT_TRUE(checker.AllFinite());
    EXPECT_TRUE(checker.NormalsUnit());
    EXPECT_TRUE(checker.WindingConsistent());
    ASSERT_NE(Part(0)->m_pCap, nullptr);
    EXPECT_GT(Part(0)->m_pCap->m_cSkin.m_uiNumVertices, 0u);
    EXPECT_EQ(Part(0)->m_nFrondCount, 1) << "\"Frond:Count\" 0 counts 1";

    // Rebuilt in place; a short stored occlusion list gives the default everywhere.
    Part(0)->m_pBranchSkin->m_vecStoredAmbientOcclusion.assign(2, OxaVec4(0.5f, 0.5f, 0.5f, 0.5f));
    m_node.ComputeGeometry();
    EXPECT_EQ(&m_node.m_vecLods.front(), pRecord);
    EXPECT_EQ(Part(0)->m_pBranchSkin.get(), pSkin);
    for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
        ASSERT_EQ(pSkin->m_pVertexData[i].vecAmbientOcclusion, OxaVec4(0.0f, 0.0f, 0.0f, 1.0f)) << i;

    // The sink moves everything back along the second point's growth direction.
    const std::vector<OxaVec3> vecPlain = Positions(0);
    const OxaBox boxPlain = m_node.GetBoundingBox();
    m_node.m_fSink = 0.75f;
    m_node.ComputeGeometry();
    // The direction is read after the sunk pass. This works because the sink shifts positions but
    // does not turn the frames, so the second point's growth axis is the same with and without it.
    const OxaVec3 O = Part(0)->m_vecPoints[1].m_vecAxisC * 0.75f;
    const std::vector<OxaVec3> vecSunk = Positions(0);
    // The sizes have to match before the loop, which uses one index for both lists.
    ASSERT_EQ(vecSunk.size(), vecPlain.size());
    for (size_t i = 0; i < vecSunk.size(); ++i)
        ASSERT_LT((vecSunk[i] - (vecPlain[i] - O)).Length(), 1e-5f) << i;
    EXPECT_LT((m_node.GetBoundingBox().m_vecMin - (boxPlain.m_vecMin - O)).Length(), 1e-5f);
    // Set back so that the passes that follow are not shifted too.
    m_node.m_fSink = 0.0f;

    // Forks come and go with the bifurcation; branch geometry off keeps no branch or cap skin.
    Fork();
    m_node.ComputeGeometry();
    ASSERT_NE(Part(1), nullptr);
    ASSERT_NE(Part(2), nullptr);
    EXPECT_NE(Part(1)->m_pCap, nullptr);
    EXPECT_EQ(Part(0)->m_pCap, nullptr);
    // The ~ operator turns its operand into an int, hence the cast back to the flag's own type.
    // Clearing the bit is enough: the next pass drops the two fork parts by itself.
    m_node.m_uiSpineFlags &= static_cast<uint8_t>(~CSpineNode::c_uSpineBifurcated);
    m_node.ComputeGeometry();
    EXPECT_EQ(Part(1), nullptr);
    EXPECT_EQ(Part(2), nullptr);
    SetInt(eSpineRecordGeometryTypesBranch, 0);
    m_node.ComputeGeometry();
    EXPECT_EQ(Part(0)->m_pBranchSkin, nullptr);
    EXPECT_EQ(Part(0)->m_pCap, nullptr);
    EXPECT_FALSE(m_node.TestState(CNode::c_uiStateHasSkin));
    SetInt(eSpineRecordGeometryTypesBranch, 1);

    // Degenerate input ends quietly: no length, no radius, a NaN displacement.
    LayPath(0, 11, 0.0f);
    m_node.ComputeGeometry();
    EXPECT_TRUE(Part(0)->m_vecPoints.empty());
    LayPath(0, 11, 10.0f);
    // With a start radius of 0 there is no surface to build. The node has to report that through
    // its state flag, as it did above with branch geometry off.
    m_node.m_fStartRadius = 0.0f;
    m_node.ComputeGeometry();
    EXPECT_FALSE(m_node.TestState(CNode::c_uiStateHasSkin));
    m_node.m_fStartRadius = 0.5f;
    SetInt(eSpineRecordDisplacementBranchSource, -2);
    SetValue(eSpineRecordDisplacementBranchAmount, std::numeric_limits<float>::quiet_NaN());
    m_node.ComputeGeometry();
    EXPECT_TRUE(CMeshChecker(*Part(0)->m_pBranchSkin).AllFinite());
    // A NaN taken into the bounding box would spoil it for whoever reads it later, so the box is
    // checked along with the vertices.
    EXPECT_TRUE(m_node.GetBoundingBox().IsValid());
}

namespace
{
// The words of every skin of the spine node's record: positions, normals, texture coordinates and indices.
std::vector<uint32_t> SkinWords(const CSpineNode& node)
{
    // The caller has to make sure that the node has at least one level of detail record, since
    // front() on an empty vector is undefined. Parts that do not exist are skipped, and a cap is
    // added right after its own branch, so the order of the words is fixed.
    std::vector<uint32_t> vecWords;
    const auto add = [&vecWords](const CSkin& skin) {
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            const SSkinVertex& v = skin.m_pVertices[i];
            const float af[] = {v.in_vPosition.x, v.in_vPosition.y, v.in_vPosition.z,  v.in_vNormal.x,
                                v.in_vNormal.y,   v.in_vNormal.z,   v.in_vTexCoords.x, v.in_vTexCoords.y};
            for (const float f : af)
            {
                uint32_t w = 0;
                // Copies the bits of the float. Comparing bits is stricter than comparing values:
                // 0 and -0 count as different, and a NaN equals another with the same bits, so two
                // runs agree only if they produced the same data.
                std::memcpy(&w, &f, 4);
                vecWords.push_back(w);
            }
        }
        vecWords.insert(vecWords.end(), skin.m_pIndices, skin.m_pIndices + skin.m_uiNumIndices);
    };
    for (const auto& pPart : node.m_vecLods.front().m_apParts)
        if (pPart && pPart->m_pBranchSkin)
        {
            add(*pPart->m_pBranchSkin);
            if (pPart->m_pCap)
                add(pPart->m_pCap->m_cSkin);
        }
    return vecWords;
}
} // namespace

// A spine whose radius runs down to 0 closes its tip ring onto one point. That ring takes the frame of the point
// before it (its Y row the normal); every triangle away from the tip keeps the checker's facts.
TEST(SpineBranchSkinModel, AClosedTipTakesThePreviousPointsFrame)
{
    CWindTypeSysApp sysApp;
    // Locals are destroyed in reverse order, so the tree goes first, then the scope, and last the
    // application object that the scope refers to. Declaring them in another order would break
    // that.
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree(SSampleTreeRecipe::Spine()); // pins the generators' clock
    for (const auto& [szName, fValue] :
         {std::pair<const char*, float>{"Generation:Mode", 0.0f}, {"Generation:Style", 0.0f},
          {"Generation:Frequency", 1.0f}, {"Segments:Accuracy", 15.0f}, {"Spine:Length", 12.0f},
          {"Spine:Break chance", 0.0f}, {"Branch:Welding:Enabled", 0.0f}, {"Bifurcation:Chance", 0.0f},
          {"Geometry Types:Branch", 1.0f}, {"Geometry Types:Cap", 0.0f}, {"Geometry Types:Frond", 0.0f},
          {"Segments:Radial", 8.0f}})
        tree.SetTrunk(szName, fValue);
    ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
    // The cast gives null both for a property that is not a spline property and for a null result,
    // so the one check below covers both.
    auto* pRadius = dynamic_cast<CSplineProperty*>(tree.Trunk()->FindProperty("Branch:Radius"));
    ASSERT_NE(pRadius, nullptr);
    pRadius->AllocateProfileSpline();
    pRadius->GetProfileSpline()->SetPreset(5); // linear decay to 0 at the tip
    tree.Model().Compute();
    ASSERT_EQ(tree.Trunk()->m_vecNodes.size(), 1u);
    auto* pSpine = dynamic_cast<CSpineNode*>(tree.Trunk()->m_vecNodes.front());
    ASSERT_NE(pSpine, nullptr);
    ASSERT_EQ(pSpine->m_vecLods.size(), 1u);
    const SSpinePart& sPart = *pSpine->m_vecLods.front().m_apParts[0];
    ASSERT_NE(sPart.m_pBranchSkin, nullptr);
    const CSkin& skin = *sPart.m_pBranchSkin;
    const std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;
    // Three points are the least this test can work with: the tip, the point whose frame it takes,
    // and one more so that there are triangles which do not touch the tip.
    ASSERT_GE(vecPoints.size(), 3u);
    const SFrameVertex& sTip = vecPoints.back();
    const SFrameVertex& sBefore = vecPoints[vecPoints.size() - 2];
    for (int j = 0; j < sTip.m_nVertexCount; ++j)
    {
        const SSkinVertex& v = skin.m_pVertices[sTip.m_nFirstVertex + j];
        // The comparison is exact because the frame rule concerns a ring that has shrunk to one
        // point. If the tip stayed even slightly open, the checks that follow would test the wrong
        // case.
        ASSERT_EQ(v.in_vPosition.GetXYZ(), skin.m_pVertices[sTip.m_nFirstVertex].in_vPosition.GetXYZ()) << "closed";
        EXPECT_EQ(v.in_vNormal.GetXYZ(), sBefore.m_vecAxisB) << j;
        EXPECT_EQ(v.in_vTangent, sBefore.m_vecAxisA) << j;
    }
    // The rest of the skin: the triangles that do not touch the tip.
    const CMeshChecker whole(skin);
    std::vector<uint32_t> vecIndices;
    const auto IsTip = [&sTip](uint32_t v) {
        return v >= uint32_t(sTip.m_nFirstVertex) && v < uint32_t(sTip.m_nFirstVertex + sTip.m_nVertexCount);
    };
    // A triangle is kept only when none of its three corners is in the tip's block of vertices.
    // The last gap is therefore left out as a whole, since each of its triangles has at least one
    // corner on the tip ring.
    for (size_t i = 0; i + 2 < whole.GetIndices().size(); i += 3)
        if (!IsTip(whole.GetIndices()[i]) && !IsTip(whole.GetIndices()[i + 1]) && !IsTip(whole.GetIndices()[i + 2]))
            vecIndices.insert(vecIndices.end(), whole.GetIndices().begin() + std::ptrdiff_t(i),
                              whole.GetIndices().begin() + std::ptrdiff_t(i + 3));
    // An empty index list could let the checks below pass without looking at a single triangle.
    ASSERT_FALSE(vecIndices.empty());
    // The full vertex lists are passed on and only the indices are filtered, so the remaining
    // vertex numbers stay valid.
    const CMeshChecker body(whole.GetPositions(), whole.GetNormals(), whole.GetTexCoords(), vecIndices);
    EXPECT_TRUE(body.IsSound());
    std::vector<CMeshChecker::SCentredRange> vecRings;
    // Stops before the tip, whose vertices sit on its centre, so that no outward direction exists
    // there.
    for (size_t i = 0; i + 1 < vecPoints.size(); ++i)
        vecRings.push_back({static_cast<uint32_t>(vecPoints[i].m_nFirstVertex),
                            static_cast<uint32_t>(vecPoints[i].m_nVertexCount), vecPoints[i].m_vecPosition});
    EXPECT_TRUE(body.NormalsOutward(vecRings));
}

// Computes whole trees without forks and with a fork on each spine, each with 1 and with 4
// threads. Every part is checked for closed rings, the expected index count, a tight joint to its
// cap and sound normals. The raw data is then compared between repeated passes and between thread
// counts.
TEST(SpineBranchSkinModel, ComputedSpinesAreClosedAndJoined)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    // The thread count stays in force after the test, so the old value is kept here and set again
    // at the end.
    const int nPrevious = omp_get_max_threads();
    for (const float fChance : {0.0f, 1.0f})
    {
        std::vector<std::vector<uint32_t>> vecRuns;
        for (const int nThreads : {1, 4})
        {
            SCOPED_TRACE(testing::Message() << "chance " << fChance << ", threads " << nThreads);
            omp_set_num_threads(nThreads);
            CSampleTreeKit tree(SSampleTreeRecipe::Spine()); // pins the generators' clock
            for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Generation:Mode", 0.0f},
                                                 {"Generation:Style", 0.0f},
                                                 {"Generation:Frequency", 3.0f},
                                                 {"Segments:Accuracy", 15.0f},
                                                 {"Spine:Length", 12.0f},
                                                 {"Spine:Break chance", 0.0f},
                                                 {"Branch:Welding:Enabled", 0.0f},
                                                 {"Bifurcation:Chance", fChance},
                                                 {"Bifurcation:Spot", 0.5f},
                                                 {"Geometry Types:Branch", 1.0f},
                                                 {"Geometry Types:Cap", 1.0f},
                                                 {"Geometry Types:Frond", 0.0f},
                                                 {"Branch:Cap:Border", 0.3f},
                                                 {"Segments:Radial", 8.0f}})
                tree.SetTrunk(szName, fValue);
            tree.SetTrunk("Level of Detail:Cap threshold", 1.0f);
            ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
            // A flat radius: the tip stays open for its cap.
            auto* pRadius = dynamic_cast<CSplineProperty*>(tree.Trunk()->FindProperty("Branch:Radius"));
            ASSERT_NE(pRadius, nullptr);
            pRadius->AllocateProfileSpline();
            pRadius->GetProfileSpline()->SetPreset(1);
            tree.Model().Compute();
            ASSERT_EQ(tree.Trunk()->m_vecNodes.size(), 3u);
            std::vector<uint32_t> vecWords;
            for (CNode* pNode : tree.Trunk()->m_vecNodes)
            {
                auto* pSpine = dynamic_cast<CSpineNode*>(pNode);
                ASSERT_NE(pSpine, nullptr);
                ASSERT_EQ(pSpine->m_vecLods.size(), 1u);
                const bool bForked = (pSpine->m_uiSpineFlags & CSpineNode::c_uSpineBifurcated) != 0;
                // The chance is one of the two literals of the loop, so comparing it exactly with
                // 1 is reliable. 0 must fork no spine and 1 must fork each of them.
                EXPECT_EQ(bForked, fChance == 1.0f);
                for (int k = 0; k < (bForked ? 3 : 1); ++k)
                {
                    SCOPED_TRACE(k);
                    const SSpinePart& sPart = *pSpine->m_vecLods.front().m_apParts[k];
                    ASSERT_NE(sPart.m_pBranchSkin, nullptr);
                    const CSkin& skin = *sPart.m_pBranchSkin;
                    uint32_t uiExpected = 0;
                    for (size_t i = 0; i < sPart.m_vecPoints.size(); ++i)
                    {
                        const SFrameVertex& p = sPart.m_vecPoints[i];
                        const OxaVec3 a = skin.m_pVertices[p.m_nFirstVertex].in_vPosition.GetXYZ();
                        const OxaVec3 b =
                            skin.m_pVertices[p.m_nFirstVertex + p.m_nVertexCount - 1].in_vPosition.GetXYZ();
                        EXPECT_EQ(a, b) << "ring " << i << " closed";
                        // Each ring but the last starts a strip to the next one. Two rings of 9
                        // vertices, for example, add 3 x (9 + 9 - 2) = 48 indices.
                        if (i + 1 < sPart.m_vecPoints.size())
                            uiExpected += 3u * static_cast<uint32_t>(p.m_nVertexCount +
                                                                     sPart.m_vecPoints[i + 1].m_nVertexCount - 2);
                    }
                    const uint32_t uiTubeIndices = uiExpected; // before the strip joining the cap ring
                    // The main part has a cap only when it does not fork; a fork always ends in
                    // one.
                    const bool bCap = k > 0 || !bForked;
                    ASSERT_EQ(sPart.m_pCap != nullptr, bCap);
                    const int n = sPart.m_vecPoints.back().m_nVertexCount;
                    if (bCap)
                    {
                        uiExpected += 3u * static_cast<uint32_t>(2 * n - 2);
                        // No gap at the tip: the cap's first ring lies on the branch's cap ring.
                        const CSkin& cap = sPart.m_pCap->m_cSkin;
                        ASSERT_GE(cap.m_uiNumVertices, static_cast<uint32_t>(n - 1));
                        // The cap's first ring has n - 1 vertices with no repeat at the seam,
                        // while the branch's cap ring has n. The modulo sends the last one back to
                        // vertex 0. The cap ring follows the last point's ring directly, hence the
                        // offset of n.
                        for (int j = 0; j < n; ++j)
                            EXPECT_LT((cap.m_pVertices[j % (n - 1)].in_vPosition.GetXYZ() -
                                       skin.m_pVertices[sPart.m_vecPoints.back().m_nFirstVertex + n + j]
                                           .in_vPosition.GetXYZ())
                                          .Length(),
                                      1e-5f)
                                << j;
                        EXPECT_TRUE(CMeshChecker(cap).AllFinite());
                    }
                    EXPECT_EQ(skin.m_uiNumIndices, uiExpected);
                    CMeshChecker checker(skin);
                    EXPECT_TRUE(checker.IndicesInRange());
                    EXPECT_TRUE(checker.AllFinite());
                    EXPECT_TRUE(checker.NormalsUnit());
                    EXPECT_TRUE(checker.WindingConsistent());
                    // The tube: face normals with its vertex normals, pointing away from the spine. Left out: the
                    // strip to the cap ring, which turns the corner of the tip where radial normals meet an end
                    // face, and the first segment, whose base ring follows the parent it starts on rather than a
                    // circle around its point.
                    const size_t nFirstSegment =
                        sPart.m_vecPoints.size() > 1
                            ? 3u * size_t(sPart.m_vecPoints[0].m_nVertexCount + sPart.m_vecPoints[1].m_nVertexCount - 2)
                            : 0u;
                    // The two values become the ends of an iterator range below, which is
                    // undefined if the start lies behind the end.
                    ASSERT_LE(nFirstSegment, size_t(uiTubeIndices));
                    const CMeshChecker tube(
                        checker.GetPositions(), checker.GetNormals(), checker.GetTexCoords(),
                        std::vector<uint32_t>(checker.GetIndices().begin() + std::ptrdiff_t(nFirstSegment),
                                              checker.GetIndices().begin() + std::ptrdiff_t(uiTubeIndices)));
                    EXPECT_TRUE(tube.FaceNormalsAgree());
                    std::vector<CMeshChecker::SCentredRange> vecRings;
                    // Starts at the second ring to match the first segment being left out of the
                    // tube.
                    for (size_t i = 1; i < sPart.m_vecPoints.size(); ++i)
                        vecRings.push_back({static_cast<uint32_t>(sPart.m_vecPoints[i].m_nFirstVertex),
                                            static_cast<uint32_t>(sPart.m_vecPoints[i].m_nVertexCount),
                                            sPart.m_vecPoints[i].m_vecPosition});
                    EXPECT_TRUE(tube.NormalsOutward(vecRings));
                    EXPECT_TRUE(NoDegenerateTriangles(skin));
                }
                const std::vector<uint32_t> vecNode = SkinWords(*pSpine);
                vecWords.insert(vecWords.end(), vecNode.begin(), vecNode.end());
            }
            vecRuns.push_back(vecWords);
            // A second compute gives the same bytes.
            tree.Model().m_bForceRecompute = true;
            // Nothing has been changed since the first compute, so the flag asks for a full pass.
            // It is taken back at once, and the nodes are read from the generator again, since
            // pointers from before a compute need not still be valid.
            tree.Model().Compute();
            tree.Model().m_bForceRecompute = false;
            std::vector<uint32_t> vecAgain;
            for (CNode* pNode : tree.Trunk()->m_vecNodes)
            {
                const std::vector<uint32_t> vecNode = SkinWords(*dynamic_cast<CSpineNode*>(pNode));
                vecAgain.insert(vecAgain.end(), vecNode.begin(), vecNode.end());
            }
            EXPECT_EQ(vecAgain, vecWords) << "second compute";
        }
        ASSERT_EQ(vecRuns.size(), 2u);
        EXPECT_FALSE(vecRuns[0].empty());
        // Each thread count builds its own tree from the same settings. Equal words mean that the
        // result does not depend on how the work was divided or in which order it was finished.
        EXPECT_EQ(vecRuns[0], vecRuns[1]) << "1 and 4 threads";
    }
    omp_set_num_threads(nPrevious);
}

TEST_F(SpineBranchSkinTest, RelativeVStepsByTheSegmentLengthAndTheEarlyCorrectionSpreadsUByArcLength)
{
    // "Relative" V with tile 1 and the tile curve at 1 (no stretch): each point adds 0.075 per unit of length.
    SetValue(eSpineRecordTextureCoordinatesBaseUTile, 1.0f);
    Ring();
    m_node.MapBranchSurface(0);
    const std::vector<SFrameVertex>& vecPoints = Part(0)->m_vecPoints;
    ASSERT_GE(vecPoints.size(), 3u);
    for (size_t i = 1; i < vecPoints.size(); ++i)
    {
        // Only the step between neighbouring points counts, so V follows uneven spacing: points 2
        // units apart differ by 0.15 and points 1 unit apart by 0.075.
        const float d = vecPoints[i].m_fDistance - vecPoints[i - 1].m_fDistance;
        ASSERT_GT(d, 0.0f);
        EXPECT_NEAR(vecPoints[i].m_fV - vecPoints[i - 1].m_fV, d * 0.075f, 1e-5f) << i;
    }

    // A ring whose vertices are spread unevenly before the mapping: "Early" (1) and "Late" (2) spread U by the
    // distance walked around the ring, without a correction (0) U steps evenly.
    for (int nCorrection : {0, 1, 2})
    {
        SCOPED_TRACE(nCorrection);
        SetInt(eSpineRecordTextureCoordinatesBaseUCorrection, nCorrection);
        Ring();
        const SFrameVertex& sPoint = Part(0)->m_vecPoints[2];
        const int n = sPoint.m_nVertexCount;
        ASSERT_GT(n, 3);
        // Fetched after Ring() in each pass, because laying the rings again may replace the vertex
        // array. The pointer stays in use after the mapping to read the results in place.
        SSkinVertex* pRing = Part(0)->m_pBranchSkin->m_pVertices + sPoint.m_nFirstVertex;
        // Vertex 1 moved half way towards vertex 2.
        const OxaVec4 p1 = pRing[1].in_vPosition, p2 = pRing[2].in_vPosition;
        pRing[1].in_vPosition = OxaVec4((p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f, (p1.z + p2.z) * 0.5f, p1.w);
        m_node.MapBranchSurface(0);
        std::vector<float> vecWalked(1, 0.0f);
        // Entry j is the distance walked from vertex 0 to vertex j, so the last entry is the whole
        // way round. Without displacement the mapping leaves the positions alone, and measuring
        // after it gives the lengths it worked with.
        for (int j = 1; j < n; ++j)
            vecWalked.push_back(vecWalked.back() +
                                (pRing[j].in_vPosition.GetXYZ() - pRing[j - 1].in_vPosition.GetXYZ()).Length());
        // Both ends are read from the ring, so the test covers just how U is spread between them
        // and not the span itself.
        const float u0 = pRing[0].in_vTexCoords.x, uEnd = pRing[n - 1].in_vTexCoords.x;
        for (int j = 1; j < n - 1; ++j)
        {
            // For a ring of 5 vertices, vertex 1 is expected at a quarter of the span. The walked
            // version puts it further along here, because moving it towards vertex 2 made the
            // first step longer and the second shorter.
            const float fEven = u0 + (uEnd - u0) * static_cast<float>(j) / static_cast<float>(n - 1);
            const float fWalked = u0 + (uEnd - u0) * vecWalked[static_cast<size_t>(j)] / vecWalked.back();
            EXPECT_NEAR(pRing[j].in_vTexCoords.x, nCorrection == 0 ? fEven : fWalked, 1e-5f) << j;
        }
    }
}

TEST_F(SpineBranchSkinTest, CapRingsFollowTheRadiusInRelativeStylesAndTheOffsetTheNodeScale)
{
    SetValue(eSpineRecordBranchCapBorder, 0.25f);
    SetValue(eSpineRecordBranchCapOffset, 0.4f);
    Ring();
    // "Absolute" (3): "Segments:Cap" itself; 2 gives the ring count to compare with.
    SetInt(eSpineRecordSegmentsCap, 2);
    m_node.BuildBranchCap(0);
    ASSERT_NE(Part(0)->m_pCap, nullptr);
    // A plain count of 2 serves as the yardstick, so the comparison with the relative styles does
    // not depend on how many rings the record adds on top.
    const int32_t nTwo = Part(0)->m_pCap->m_nRings;
    EXPECT_FLOAT_EQ(Part(0)->m_pCap->m_fOffset, 0.4f);
    // The relative styles (0 and 2): trunc(start radius / scale x count x 0.5) = trunc(0.5 x 8 x 0.5) = 2.
    SetInt(eSpineRecordSegmentsCap, 8);
    for (int nStyle : {0, 2})
    {
        SetInt(eSpineRecordSegmentsStyle, nStyle);
        m_node.BuildBranchCap(0);
        ASSERT_NE(Part(0)->m_pCap, nullptr);
        EXPECT_EQ(Part(0)->m_pCap->m_nRings, nTwo) << nStyle;
    }
    SetInt(eSpineRecordSegmentsStyle, 3);
    // A node of scale 2: the offset doubles.
    m_node.SetLocalSizeScalar(2.0f);
    // Confirms that the local scale is the one in effect. Only then does 0.4 x 2 = 0.8 hold for
    // the offset below.
    ASSERT_FLOAT_EQ(m_node.GetEffectiveSizeScalar(), 2.0f);
    m_node.BuildBranchCap(0);
    ASSERT_NE(Part(0)->m_pCap, nullptr);
    EXPECT_FLOAT_EQ(Part(0)->m_pCap->m_fOffset, 0.8f);
    m_node.SetLocalSizeScalar(1.0f);
    SetInt(eSpineRecordSegmentsCap, 3);
}

TEST_F(SpineBranchSkinTest, AClosedTipTakesTheFrameOfThePointBeforeIt)
{
    LayRings(0, {6, 6, 6}, false);
    SSpinePart& sPart = *Part(0);
    const OxaVec3 A1(1.0f, 0.0f, 0.0f), B1(0.0f, 1.0f, 0.0f), C1(0.0f, 0.0f, 1.0f);
    sPart.m_vecPoints[1].m_vecAxisA = A1;
    sPart.m_vecPoints[1].m_vecAxisB = B1;
    sPart.m_vecPoints[1].m_vecAxisC = C1;
    // The tip's own frame is turned a quarter around the spine from that of the point before it,
    // so A and B differ between the two. A tip that kept its own frame would fail the normal and
    // tangent checks.
    sPart.m_vecPoints[2].m_vecAxisA = OxaVec3(0.0f, 1.0f, 0.0f);
    sPart.m_vecPoints[2].m_vecAxisB = OxaVec3(-1.0f, 0.0f, 0.0f);
    sPart.m_vecPoints[2].m_vecAxisC = OxaVec3(0.0f, 0.0f, 1.0f);
    // The tip ring closed onto the tip point.
    const SFrameVertex& sTip = sPart.m_vecPoints[2];
    // Every vertex gets exactly the tip's position, so the ring has no extent and neither a normal
    // nor a tangent can be worked out from its shape.
    for (int j = 0; j < sTip.m_nVertexCount; ++j)
        sPart.m_pBranchSkin->m_pVertices[sTip.m_nFirstVertex + j].in_vPosition =
            OxaVec4(sTip.m_vecPosition.x, sTip.m_vecPosition.y, sTip.m_vecPosition.z, 1.0f);
    m_node.ComputeBranchNormals(0);
    for (int j = 0; j < sTip.m_nVertexCount; ++j)
    {
        const SSkinVertex& v = Vertex(0, 2, j);
        EXPECT_EQ(v.in_vNormal.GetXYZ(), B1) << j;
        EXPECT_EQ(v.in_vTangent, A1) << j;
        EXPECT_EQ(v.in_vBinormal.GetXYZ(), C1) << j;
    }
}
