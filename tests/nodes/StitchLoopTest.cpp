// The stitch's loops: the cut line of a mesh ordered into one closed loop (tolerance factors, start, direction,
// duplicates, the valid flag) and the seam loop turned by the node's settings with its cumulative angle table.
#include "NodeTreeFixture.h"
#include "StitchTestNode.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/MessageCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr float c_fLoopTestPi = 3.14159265f;

// A mesh whose cut line the test lays out: cut vertices (weight -2) joined by the first edge of a triangle
// each, the third corner a vertex kept beside the cut (weight -1) below the plane z = 0.
struct SCutMesh
{
        std::vector<SSkinVertex> m_vecVertices;
        std::vector<uint32_t> m_vecIndices;
        std::vector<OxaVec3> m_vecCutPoints;
        float m_fLongest = 0.0f; // of the cut edges

        uint32_t AddVertex(const OxaVec3& p, float fWeight)
        {
            SSkinVertex s;
            s.in_vPosition = OxaVec4(p, 1.0f);
            s.in_vLodData.w = fWeight;
            m_vecVertices.push_back(s);
            return static_cast<uint32_t>(m_vecVertices.size() - 1);
        }
        // The cut edge a -> b, with a cut point at each end.
        void AddCutEdge(const OxaVec3& a, const OxaVec3& b)
        {
            const uint32_t ia = AddVertex(a, -2.0f), ib = AddVertex(b, -2.0f);
            m_fLongest = std::max(m_fLongest, (b - a).Length());
            const uint32_t ic = AddVertex((a + b) * 0.5f - OxaVec3(0.0f, 0.0f, 0.5f), -1.0f);
            m_vecIndices.insert(m_vecIndices.end(), {ia, ib, ic});
            m_vecCutPoints.push_back(a);
            m_vecCutPoints.push_back(b);
        }
        // A closed polygon of cut edges through the corners in order.
        void AddPolygon(const std::vector<OxaVec3>& vecCorners)
        {
            for (size_t i = 0; i < vecCorners.size(); ++i)
                AddCutEdge(vecCorners[i], vecCorners[(i + 1) % vecCorners.size()]);
        }
        void Load(CSkin& skin) const { SetGeometryVertices(skin, m_vecVertices, m_vecIndices, nullptr); }
};

// The corners of a unit square about the origin, counter-clockwise about +Z from (1, 0, 0).
std::vector<OxaVec3> Square()
{
    return {OxaVec3(1, 0, 0), OxaVec3(0, 1, 0), OxaVec3(-1, 0, 0), OxaVec3(0, -1, 0)};
}

std::vector<OxaVec3> LoopPositions(const std::vector<SSkinVertex>& vecLoop)
{
    std::vector<OxaVec3> vecPositions;
    for (const SSkinVertex& s : vecLoop)
        vecPositions.push_back(s.in_vPosition.GetXYZ());
    return vecPositions;
}

class StitchLoopTest : public NodeTreeTest
{
    protected:
        StitchLoopTest()
        {
            m_pGenerator = AddChildGenerator("Stitches").m_pGenerator;
            InitMessageCollector(&m_pGenerator->m_sMessageCollector);
            m_pStitch = AddDefaultStitch(m_pGenerator, m_pRoot);
            // Placed at the origin with the identity frame: the loop reference looks along +X.
            m_pStitch->SetStitchValid(true);
            m_pStitch->m_vecPlacementFrames.resize(2);
            m_pStitch->m_vecPlacementFrames[0].m_vecPosition = OxaVec3(0.0f, 0.0f, 0.0f);
        }

        bool Detect(const SCutMesh& mesh)
        {
            mesh.Load(m_skin);
            return m_pStitch->DetectStitchLoop(mesh.m_vecCutPoints, m_skin, m_vecLoop);
        }

        // A node edit of a record: an offset for numbers, an override (value + 1) for choices and Booleans.
        void SetEdit(int nRecord, int32_t nEdit)
        {
            SNodeEdit sEdit;
            sEdit.nOffset = nEdit;
            m_pStitch->m_aEdits.push_back(sEdit);
            m_pStitch->m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(m_pStitch->m_aEdits.size() - 1);
        }

        // Every report since the last call, repeats included (merging would fold them into one message).
        std::vector<int32_t> Messages()
        {
            std::vector<int32_t> vecIds;
            for (const auto& vecReports : m_pGenerator->m_sMessageCollector.m_vecThreadReports)
                for (const auto& sReport : vecReports)
                    vecIds.push_back(sReport.m_nId);
            InitMessageCollector(&m_pGenerator->m_sMessageCollector);
            return vecIds;
        }

        // The seam of four points at 90 degrees about the stitch point (1, 1, 0), counter-clockwise, and then
        // the order of the table.
        std::vector<float> OrderSquareSeam(bool bClockwise)
        {
            m_pStitch->m_vStitchPoint = OxaVec3(1.0f, 1.0f, 0.0f);
            std::vector<SSkinVertex>& vecSeam = m_pStitch->m_lod0.m_vecSeamVertices;
            vecSeam.clear();
            for (const OxaVec3& p : Square())
            {
                SSkinVertex s;
                s.in_vPosition = OxaVec4(p + m_pStitch->m_vStitchPoint, 1.0f);
                vecSeam.push_back(s);
            }
            if (bClockwise)
                std::reverse(vecSeam.begin(), vecSeam.end());
            m_pStitch->OrderSeamLoop(m_pStitch->m_lod0);
            return m_pStitch->m_lod0.m_vecSeamAngles;
        }

        std::vector<float> SeamXs() const
        {
            std::vector<float> vecXs;
            for (const SSkinVertex& s : m_pStitch->m_lod0.m_vecSeamVertices)
                vecXs.push_back(s.in_vPosition.x - m_pStitch->m_vStitchPoint.x);
            return vecXs;
        }

        CGenerator* m_pGenerator = nullptr;
        CStitchNode* m_pStitch = nullptr;
        CSkin m_skin;
        std::vector<SSkinVertex> m_vecLoop;
};
} // namespace

TEST_F(StitchLoopTest, TriangleAndSquareClose)
{
    const float s = std::sqrt(3.0f) * 0.5f;
    SCutMesh triangle;
    triangle.AddPolygon({OxaVec3(1, 0, 0), OxaVec3(-0.5f, s, 0), OxaVec3(-0.5f, -s, 0)});
    ASSERT_TRUE(Detect(triangle));
    EXPECT_EQ(LoopPositions(m_vecLoop),
              (std::vector<OxaVec3>{OxaVec3(1, 0, 0), OxaVec3(-0.5f, s, 0), OxaVec3(-0.5f, -s, 0), OxaVec3(1, 0, 0)}));
    // The longest cut edge is a side of the triangle: the first factor closes with 0.01 of it.
    EXPECT_FLOAT_EQ(m_pStitch->m_fLoopTolerance, 0.01f * 2.0f * s);
    EXPECT_EQ(m_vecLoop[1].in_vLodData.w, -2.0f) << "copies of the mesh's vertices";

    SCutMesh square;
    square.AddPolygon(Square());
    ASSERT_TRUE(Detect(square));
    std::vector<OxaVec3> vecSquare = Square();
    vecSquare.push_back(vecSquare.front());
    EXPECT_EQ(LoopPositions(m_vecLoop), vecSquare);
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    // The clipper reports one end of each cut edge; along a strip every other point of the cut line is never
    // reported. One end near the cut admits an edge.
    for (const bool bSecondEnds : {false, true})
    {
        SCutMesh reported = square;
        std::vector<OxaVec3> vecOneEnd;
        for (size_t i = bSecondEnds ? 1 : 0; i < reported.m_vecCutPoints.size(); i += 4)
            vecOneEnd.push_back(reported.m_vecCutPoints[i]);
        reported.m_vecCutPoints = vecOneEnd; // one end of every other edge
        ASSERT_TRUE(Detect(reported)) << bSecondEnds;
        EXPECT_EQ(LoopPositions(m_vecLoop), vecSquare);
    }

    // Two edges never close a loop, and make the stitch invalid once every factor has found no more.
    SCutMesh two;
    two.AddCutEdge(OxaVec3(1, 0, 0), OxaVec3(0, 1, 0));
    two.AddCutEdge(OxaVec3(0, 1, 0), OxaVec3(1, 0, 0));
    EXPECT_FALSE(Detect(two));
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    EXPECT_FALSE(m_pStitch->TestState(CNode::c_uiStateValidPosition));
}

TEST_F(StitchLoopTest, StartDirectionAndOrientation)
{
    struct SCase
    {
            const char* szCase;
            OxaVec3 vecReference;
            bool bClockwise;
            float fFrameZ; // the node's Z axis: +1 or -1
            OxaVec3 vecStart;
    };
    for (const SCase& sCase :
         {SCase{"counter-clockwise, from +X", OxaVec3(1, 0, 0), false, 1.0f, OxaVec3(1, 0, 0)},
          // The reference picks the start; the first edge to reach it names it as its second end, so the walk
          // runs backward and the loop is then turned back round.
          SCase{"counter-clockwise, from -X", OxaVec3(-2, 0.1f, 0), false, 1.0f, OxaVec3(-1, 0, 0)},
          // Walked forward a clockwise loop comes out reversed; walked backward it already runs the right way.
          SCase{"clockwise, forward", OxaVec3(0, -1, 0), true, 1.0f, OxaVec3(0, -1, 0)},
          SCase{"clockwise, backward", OxaVec3(0, 3, 0), true, 1.0f, OxaVec3(0, 1, 0)},
          SCase{"counter-clockwise, the node upside down", OxaVec3(0, -1, 0), false, -1.0f, OxaVec3(0, -1, 0)}})
    {
        SCOPED_TRACE(sCase.szCase);
        m_pStitch->m_vecPlacementFrames[0].m_vecAxisA = sCase.vecReference;
        m_pStitch->m_matFrame = OxaMatrix3::FromColumns(OxaVec3(1, 0, 0), OxaVec3(0, sCase.fFrameZ, 0),
                                                        OxaVec3(0, 0, sCase.fFrameZ));
        std::vector<OxaVec3> vecCorners = Square();
        if (sCase.bClockwise)
            std::reverse(vecCorners.begin(), vecCorners.end());
        SCutMesh square;
        square.AddPolygon(vecCorners);
        ASSERT_TRUE(Detect(square));
        ASSERT_EQ(m_vecLoop.size(), 5u);
        EXPECT_EQ(m_vecLoop.front().in_vPosition.GetXYZ(), sCase.vecStart);
        EXPECT_EQ(m_vecLoop.back().in_vPosition.GetXYZ(), sCase.vecStart);
        // Every step turns the same way about the node's Z axis.
        const OxaVec3 Z(0.0f, 0.0f, sCase.fFrameZ);
        for (size_t i = 0; i + 1 < m_vecLoop.size(); ++i)
            EXPECT_GT(Dot(Cross(m_vecLoop[i].in_vPosition.GetXYZ(), m_vecLoop[i + 1].in_vPosition.GetXYZ()), Z), 0.0f)
                << i;
    }
}

TEST_F(StitchLoopTest, ToleranceFactorsInTheirOrder)
{
    // The square's sides are about 1.41 long (base about 0.0141). A stray cut edge leaving corner (0, 1, 0) from
    // a point off it by the offset is near the cut once the tolerance exceeds the offset; it comes first, so
    // the walk takes it and runs dead. Gaps between the sides' ends close only
    // once the tolerance exceeds them.
    const float fBase = 0.01f * std::sqrt(2.0f);
    struct SCase
    {
            const char* szCase;
            float fStrayOffset; // 0: no stray edge
            float fGap;
            std::optional<float> fFactor; // the closing one; none: no loop
    };
    for (const SCase& sCase : {SCase{"first", 0.0f, 0.0f, 1.0f}, SCase{"second", 0.7f * fBase, 0.0f, 0.5f},
                               SCase{"third", 0.3f * fBase, 0.0f, 0.1f}, SCase{"fourth", 0.03f * fBase, 0.0f, 0.01f},
                               SCase{"fifth", 0.0f, 1.1f * fBase, 1.25f}, SCase{"sixth", 0.0f, 1.5f * fBase, 2.0f},
                               SCase{"none", 0.003f * fBase, 0.0f, std::nullopt},
                               SCase{"too wide", 0.0f, 2.5f * fBase, std::nullopt}})
    {
        SCOPED_TRACE(sCase.szCase);
        m_pStitch->SetStitchValid(true);
        m_pStitch->m_fLoopTolerance = 0.1f;
        SCutMesh mesh;
        const OxaVec3 vecCorner(0, 1, 0);
        if (sCase.fStrayOffset > 0.0f)
        {
            mesh.AddCutEdge(vecCorner + OxaVec3(0, 0, sCase.fStrayOffset), vecCorner + OxaVec3(0, 0.2f, 0.1f));
            mesh.m_vecCutPoints.clear(); // both its ends sit off the cut points
        }
        // The first three sides end off the next corner by the gap, along z.
        const std::vector<OxaVec3> vecCorners = Square();
        for (size_t i = 0; i < 4; ++i)
            mesh.AddCutEdge(vecCorners[i], vecCorners[(i + 1) % 4] + OxaVec3(0.0f, 0.0f, i == 3 ? 0.0f : sCase.fGap));
        const bool bClosed = Detect(mesh);
        EXPECT_EQ(bClosed, sCase.fFactor.has_value());
        EXPECT_EQ(m_pStitch->m_bStitchValid, bClosed);
        if (sCase.fFactor)
            EXPECT_FLOAT_EQ(m_pStitch->m_fLoopTolerance, *sCase.fFactor * 0.01f * mesh.m_fLongest);
        else
            EXPECT_EQ(m_pStitch->m_fLoopTolerance, 0.1f) << "kept";
    }
}

TEST_F(StitchLoopTest, TwoEdgesFirstThenALoopKeepsTheStitchValid)
{
    // A long cut edge far from every cut point sets the base to 0.01; the small triangle's sides (0.006) are
    // all one edge within 0.01, and three edges within 0.005.
    SCutMesh mesh;
    const OxaVec3 vecFar(50, 50, 0);
    mesh.AddCutEdge(vecFar, vecFar + OxaVec3(1, 0, 0));
    mesh.m_vecCutPoints.clear();
    mesh.AddPolygon({OxaVec3(0.006f, 0, 0), OxaVec3(0, 0.006f, 0), OxaVec3(0, 0, 0)});
    ASSERT_TRUE(Detect(mesh));
    EXPECT_FLOAT_EQ(m_pStitch->m_fLoopTolerance, 0.005f);
    EXPECT_EQ(m_vecLoop.size(), 4u);
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    EXPECT_TRUE(m_pStitch->TestState(CNode::c_uiStateValidPosition));
}

TEST_F(StitchLoopTest, WhatNeverTakesPart)
{
    // An invalid stitch, and one without placement frames, answer at once and leave the output alone.
    SCutMesh square;
    square.AddPolygon(Square());
    m_vecLoop.assign(2, SSkinVertex());
    m_pStitch->SetStitchValid(false);
    EXPECT_FALSE(Detect(square));
    EXPECT_EQ(m_vecLoop.size(), 2u);
    m_pStitch->SetStitchValid(true);
    std::vector<SFrameVertex> vecFrames;
    vecFrames.swap(m_pStitch->m_vecPlacementFrames);
    EXPECT_FALSE(Detect(square));
    EXPECT_EQ(m_vecLoop.size(), 2u);
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    vecFrames.swap(m_pStitch->m_vecPlacementFrames);

    // Cut vertices and cut points that are not finite, and cut vertices far from the cut, stay out of the
    // loop and of its tolerance; a collapsed triangle and indices past the vertices are skipped.
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    square.AddCutEdge(OxaVec3(fNaN, 0, 0), OxaVec3(1, 0, 0));
    square.AddCutEdge(OxaVec3(INFINITY, 0, 0), OxaVec3(0, 1, 0));
    square.AddCutEdge(OxaVec3(1.2f, 0, 0.3f), OxaVec3(1.3f, 0, 0.3f));
    square.m_vecCutPoints.resize(square.m_vecCutPoints.size() - 2);
    square.m_vecIndices.insert(square.m_vecIndices.end(), {0, 0, 0, 0, 1, 999});
    ASSERT_TRUE(Detect(square));
    std::vector<OxaVec3> vecExpected = Square();
    vecExpected.push_back(vecExpected.front());
    EXPECT_EQ(LoopPositions(m_vecLoop), vecExpected);
    EXPECT_FLOAT_EQ(m_pStitch->m_fLoopTolerance, 0.01f * std::sqrt(2.0f));

    // A mesh without triangles: every attempt fails.
    CSkin empty;
    EXPECT_FALSE(m_pStitch->DetectStitchLoop(square.m_vecCutPoints, empty, m_vecLoop));
    EXPECT_TRUE(m_vecLoop.empty());
}

TEST_F(StitchLoopTest, SeamAngleTable)
{
    // Counter-clockwise quarter turns: 0, pi / 2, pi, 3 pi / 2 and the full turn last.
    const std::vector<float> vecAngles = OrderSquareSeam(false);
    ASSERT_EQ(vecAngles.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(vecAngles[static_cast<size_t>(i)], 0.5f * c_fLoopTestPi * float(i), 1e-6f) << i;
    EXPECT_EQ(vecAngles[4], 6.2831855f);
    EXPECT_TRUE(Messages().empty());

    // Clockwise: every step falls and is reported.
    const std::vector<float> vecBackward = OrderSquareSeam(true);
    ASSERT_EQ(vecBackward.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(vecBackward[static_cast<size_t>(i)], -0.5f * c_fLoopTestPi * float(i), 1e-6f) << i;
    EXPECT_EQ(vecBackward[4], 6.2831855f);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{71, 71, 71}));

    // A turn whose axis is less than 0.1 along Z counts as backward too.
    m_pStitch->m_vStitchPoint = OxaVec3(0.0f, 0.0f, 0.0f);
    std::vector<SSkinVertex>& vecSeam = m_pStitch->m_lod0.m_vecSeamVertices;
    vecSeam.assign(3, SSkinVertex());
    vecSeam[0].in_vPosition = OxaVec4(1, 0, 0, 1);
    vecSeam[1].in_vPosition = OxaVec4(0, 1, 5, 1);        // the turn's axis 0.196 along Z
    vecSeam[2].in_vPosition = OxaVec4(-0.01f, 1, 10, 1);  // from the last: 0.002 along Z
    m_pStitch->OrderSeamLoop(m_pStitch->m_lod0);
    EXPECT_GT(m_pStitch->m_lod0.m_vecSeamAngles[1], 0.0f);
    EXPECT_LT(m_pStitch->m_lod0.m_vecSeamAngles[2], m_pStitch->m_lod0.m_vecSeamAngles[1]);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{71}));

    // A repeated vertex is a step that does not rise.
    vecSeam[1].in_vPosition = vecSeam[0].in_vPosition;
    vecSeam[2].in_vPosition = OxaVec4(0, 1, 0, 1);
    m_pStitch->OrderSeamLoop(m_pStitch->m_lod0);
    EXPECT_EQ(m_pStitch->m_lod0.m_vecSeamAngles[1], 0.0f);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{71}));

    // Without seam vertices the table is the full turn alone; one vertex gives 0 and the full turn.
    vecSeam.clear();
    m_pStitch->OrderSeamLoop(m_pStitch->m_lod0);
    EXPECT_EQ(m_pStitch->m_lod0.m_vecSeamAngles, (std::vector<float>{6.2831855f}));
    vecSeam.assign(1, SSkinVertex());
    m_pStitch->OrderSeamLoop(m_pStitch->m_lod0);
    EXPECT_EQ(m_pStitch->m_lod0.m_vecSeamAngles, (std::vector<float>{0.0f, 6.2831855f}));
}

TEST_F(StitchLoopTest, SeamReverseAndRotate)
{
    // Square() in x: 1, 0, -1, 0 (the two zeros told apart by their y).
    struct SCase
    {
            const char* szCase;
            int32_t nReverse;     // the slot's value
            int32_t nReverseEdit; // -1: no edit
            int32_t nRotate;
            int32_t nRotateEdit; // 0: no edit
            std::vector<int> vecOrder; // of Square()'s corners
    };
    for (const SCase& sCase : {SCase{"as it is", 0, -1, 0, 0, {0, 1, 2, 3}},
                               SCase{"first to the end", 0, -1, -1, 0, {1, 2, 3, 0}},
                               SCase{"last two to the front", 0, -1, 2, 0, {2, 3, 0, 1}},
                               SCase{"edit adds to the value", 0, -1, 1, 1, {2, 3, 0, 1}},
                               SCase{"whole turns do nothing", 0, -1, 8, -4, {0, 1, 2, 3}},
                               SCase{"a huge edit", 0, -1, 0, 1000000001, {3, 0, 1, 2}},
                               SCase{"a huge negative edit", 0, -1, 0, -2147483646, {2, 3, 0, 1}},
                               SCase{"reversed", 1, -1, 0, 0, {3, 2, 1, 0}},
                               SCase{"reversed, then turned", 1, -1, -1, 0, {2, 1, 0, 3}},
                               SCase{"edit 0 keeps the value", 1, 0, 0, 0, {3, 2, 1, 0}},
                               SCase{"edit 1 reverses", 0, 1, 0, 0, {3, 2, 1, 0}},
                               SCase{"edit 2 does not", 1, 2, 0, 0, {0, 1, 2, 3}}})
    {
        SCOPED_TRACE(sCase.szCase);
        m_pStitch->m_aEdits.clear();
        m_pStitch->m_pPropertyValues[StitchProperty::eSnapReverse] = SNodePropertyValue();
        m_pStitch->m_pPropertyValues[StitchProperty::eSnapRotate] = SNodePropertyValue();
        m_pStitch->m_pPropertyValues[StitchProperty::eSnapReverse].nValue = sCase.nReverse;
        m_pStitch->m_pPropertyValues[StitchProperty::eSnapRotate].nValue = sCase.nRotate;
        if (sCase.nReverseEdit >= 0)
            SetEdit(StitchProperty::eSnapReverse, sCase.nReverseEdit);
        if (sCase.nRotateEdit != 0)
            SetEdit(StitchProperty::eSnapRotate, sCase.nRotateEdit);
        OrderSquareSeam(false);
        std::vector<OxaVec3> vecExpected;
        for (int n : sCase.vecOrder)
            vecExpected.push_back(Square()[static_cast<size_t>(n)] + m_pStitch->m_vStitchPoint);
        EXPECT_EQ(LoopPositions(m_pStitch->m_lod0.m_vecSeamVertices), vecExpected);
        Messages();
    }

    // Two vertices are neither reversed nor turned.
    m_pStitch->m_aEdits.clear();
    m_pStitch->m_pPropertyValues[StitchProperty::eSnapReverse] = SNodePropertyValue();
    m_pStitch->m_pPropertyValues[StitchProperty::eSnapRotate] = SNodePropertyValue();
    m_pStitch->m_pPropertyValues[StitchProperty::eSnapReverse].nValue = 1;
    m_pStitch->m_pPropertyValues[StitchProperty::eSnapRotate].nValue = 1;
    std::vector<SSkinVertex>& vecSeam = m_pStitch->m_lod0.m_vecSeamVertices;
    vecSeam.assign(2, SSkinVertex());
    vecSeam[0].in_vPosition.x = 5.0f;
    m_pStitch->OrderSeamLoop(m_pStitch->m_lod0);
    EXPECT_EQ(vecSeam[0].in_vPosition.x, 5.0f);
    EXPECT_EQ(m_pStitch->m_lod0.m_vecSeamAngles.size(), 3u);
    EXPECT_EQ(m_pStitch->m_lod0.m_vecSeamAngles.back(), 6.2831855f);
}
