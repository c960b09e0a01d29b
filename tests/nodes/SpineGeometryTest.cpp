// The spine node's geometry: sample points along its path with their wind data, its geometry records and
// their clearing, and the rings of its branch tube, also on a spine computed through the tree model.
#include "nodes/SpineNode/SpineNode.h"
#include "SpineNodeFixture.h"
#include "SampleTreeKit.h"
#include "ScriptedNode.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/RandomTable.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <omp.h>

namespace
{
// Googletest builds a new fixture object for each TEST_F, so what one test does to m_node,
// m_parent or m_model does not carry over. Within a test it does, which is why many steps below
// first undo the settings of the step before.
class SpineGeometryTest : public CSpineNodeFixture
{
};

// Compares two lists element by element with an absolute tolerance of 1e-5 and prints the index of
// a mismatch.
void ExpectNear(const std::vector<float>& vecActual, const std::vector<float>& vecExpected)
{
    // The sizes must agree before the loop indexes both lists. A fatal assertion returns only from
    // this helper, so the calling test goes on with its next check.
    ASSERT_EQ(vecActual.size(), vecExpected.size());
    for (size_t i = 0; i < vecActual.size(); ++i)
        EXPECT_NEAR(vecActual[i], vecExpected[i], 1e-5f) << i;
}
} // namespace

// Works on a straight path of length 10, so a fraction times 10 is the distance along it. Each
// step changes a few settings, samples again and compares the whole fraction list or the frond
// range.
TEST_F(SpineGeometryTest, FractionsWeldFrondAndCount)
{
    // Fewer than two segments still give both ends.
    SetInt(eSpineRecordSegmentsLength, 0);
    Sample();
    ExpectNear(Parameters(0), {0.0f, 1.0f});
    EXPECT_EQ(Part(0)->m_nFrondFirst, -1) << "no frond type, no frond range";
    EXPECT_FLOAT_EQ(Part(0)->m_vecPoints.back().m_vecPosition.z, 10.0f);
    EXPECT_FLOAT_EQ(Part(0)->m_fLength, 10.0f);
    EXPECT_FLOAT_EQ(Part(0)->m_fLength2, 10.0f);

    // Three weld points in style 0: the weld fraction lands at index 1 and zeros fill in front of it.
    m_node.m_uiSpineFlags |= CSpineNode::c_uSpineWelded;
    m_node.m_fWeldLength = 2.0f;
    SetInt(eSpineRecordSegmentsWeld, 3);
    SSpineLod& sLod = Sample();
    // The weld fraction is the weld length over the path's length: 2 / 10 = 0.2.
    const float fw = 0.2f;
    // Zeros in front of the weld fraction are spread evenly up to it: 0, 0.0667, 0.1333, 0.2, then
    // the far end at 1.
    ExpectNear(Parameters(0), {0.0f, fw / 3.0f, 2.0f * fw / 3.0f, fw, 1.0f});
    EXPECT_EQ(sLod.m_nWeldPoints, 3);

    // The other welding style spreads w points up to the weld and drops the ones it covers.
    SetInt(eSpineRecordSegmentsLength, 10);
    SetInt(eSpineRecordBranchWeldingStyle, 1);
    SetInt(eSpineRecordSegmentsWeld, 2);
    // Two weld points over the fraction 0.2 land on 0.1 and 0.2. The ten even segments have points
    // there too, so these must appear once and the list keeps 11 entries.
    Sample();
    std::vector<float> vecExpected = {0.0f, 0.1f, 0.2f};
    for (int n = 3; n <= 10; ++n)
        vecExpected.push_back(static_cast<float>(n) / 10.0f);
    ExpectNear(Parameters(0), vecExpected);

    // Frond ends: equal start and end give no range; otherwise both ends are points.
    m_node.m_uiSpineFlags = 0;
    // With the weld flag gone from the step before, the frond ends are the only additions to the
    // ten even fractions.
    SetInt(eSpineRecordGeometryTypesFrond, 1);
    SetValue(eSpineRecordFrondStart, 0.35f);
    SetValue(eSpineRecordFrondEnd, 0.35f);
    Sample();
    // Index 0 is a valid frond end, so a missing range is marked by -1 in both fields.
    EXPECT_EQ(Part(0)->m_nFrondFirst, -1);
    EXPECT_EQ(Part(0)->m_nFrondLast, -1);
    SetValue(eSpineRecordFrondEnd, 0.75f);
    Sample();
    const SSpinePart& sPart = *Part(0);
    ASSERT_GE(sPart.m_nFrondFirst, 0);
    ASSERT_GT(sPart.m_nFrondLast, sPart.m_nFrondFirst);
    // The frond fields are indices into m_vecPoints, while the start and span checked below are
    // distances: 0.35 * 10 = 3.5 and (0.75 - 0.35) * 10 = 4.
    EXPECT_NEAR(sPart.m_vecPoints[static_cast<size_t>(sPart.m_nFrondFirst)].m_fT, 0.35f, 1e-5f);
    EXPECT_NEAR(sPart.m_vecPoints[static_cast<size_t>(sPart.m_nFrondLast)].m_fT, 0.75f, 1e-5f);
    EXPECT_NEAR(sPart.m_fFrondStart, 3.5f, 1e-4f);
    EXPECT_NEAR(sPart.m_fFrondSpan, 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(sPart.m_fFrondLength, sPart.m_fFrondSpan);
    // The bound is about 0.0417. The inserted end 0.35 lies 0.05 from both 0.3 and 0.4, so those
    // even fractions may stay beside it.
    for (size_t n = 1; n < sPart.m_vecPoints.size(); ++n)
        EXPECT_GE(sPart.m_vecPoints[n].m_fT - sPart.m_vecPoints[n - 1].m_fT, 0.5f / 12.0f - 1e-6f)
            << "neighbours of the frond ends closer than the minimum spacing are dropped";

    // Ends that are already fractions are found, not added twice.
    SetValue(eSpineRecordFrondStart, 0.0f);
    SetValue(eSpineRecordFrondEnd, 1.0f);
    Sample();
    // Ten segments give 11 points, and the range from 0 to 10 includes both of its ends.
    EXPECT_EQ(Part(0)->m_vecPoints.size(), 11u);
    EXPECT_EQ(Part(0)->m_nFrondFirst, 0);
    EXPECT_EQ(Part(0)->m_nFrondLast, 10);
}

// Part 0 is the main part below the fork, parts 1 and 2 are the two sides. The steps show which
// cuts leave the fork standing and which one ends it.
TEST_F(SpineGeometryTest, ForkBreakCutAndAxis)
{
    Fork();
    SSpineLod& sLod = Sample();
    ASSERT_NE(m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcated, 0);
    // The main part ends at the fork point 5/11, the sides start there.
    EXPECT_NEAR(Part(0)->m_vecPoints.back().m_fT, 5.0f / 11.0f, 1e-5f);
    // The main part's length stops at the fork: 5/11 of 10 is about 4.545.
    EXPECT_NEAR(Part(0)->m_fLength, 50.0f / 11.0f, 1e-4f);
    for (int k = 1; k < 3; ++k)
    {
        const SSpinePart& sSide = *Part(k);
        ASSERT_GE(sSide.m_vecPoints.size(), 2u);
        EXPECT_NEAR(sSide.m_vecPoints.front().m_vecPosition.z, 50.0f / 11.0f, 1e-4f);
        EXPECT_EQ(sSide.m_vecPoints[0].m_vecAxisC, sSide.m_vecPoints[1].m_vecAxisC) << "the first takes the second's frame";
        // A side's distances go on from the spine's base and do not restart at the fork, so its
        // length is the difference between its last and first point.
        EXPECT_NEAR(sSide.m_fLength,
                    sSide.m_vecPoints.back().m_fDistance - sSide.m_vecPoints.front().m_fDistance, 1e-4f);
    }
    EXPECT_NEAR(sLod.m_vecForkAxis.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(sLod.m_vecForkAxis.x, 0.0f, 1e-5f) << "the sides bend apart symmetrically";
    EXPECT_GT(sLod.m_fForkRadius, 0.0f);
    // Taken from the left side but compared with the right one below, which works because both
    // sides have the same number of points before a cut.
    const size_t nSide = Part(1)->m_vecPoints.size();

    // A break below the fork cuts the left side right after the fork's room.
    m_node.m_aBreaks[1] = {0.2f, true};
    // The break at 0.2 lies below the fork at about 0.4545, yet the side keeps two points. That is
    // still a segment, so the bifurcated flag stays set and the right side is untouched.
    Sample();
    EXPECT_EQ(Part(1)->m_vecPoints.size(), 2u);
    EXPECT_EQ(Part(2)->m_vecPoints.size(), nSide);
    EXPECT_NE(m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcated, 0);

    // A side cut right at the fork keeps one point: the node is no longer bifurcated.
    m_node.m_aBreaks[1] = SSpineBreak();
    // The cut equals the fork's fraction, so only the side's starting point would be left. A
    // single point makes no tube: sampling empties the part and clears the flag, and code that
    // reads the flag must do so after sampling.
    m_node.m_afCutParam[2] = 5.0f / 11.0f;
    Sample();
    EXPECT_EQ(m_node.m_uiSpineFlags & CSpineNode::c_uSpineBifurcated, 0);
    EXPECT_TRUE(Part(2)->m_vecPoints.empty());
}

TEST_F(SpineGeometryTest, PointsFramesAndReduction)
{
    // A bent path: frames stay orthonormal and follow the sampled points.
    LayPath(0, 41, 10.0f, 0.8f);
    SetInt(eSpineRecordSegmentsLength, 7);
    Sample();
    const std::vector<SFrameVertex>& vecPoints = Part(0)->m_vecPoints;
    for (size_t n = 0; n < vecPoints.size(); ++n)
    {
        const SFrameVertex& p = vecPoints[n];
        EXPECT_NEAR(p.m_vecAxisA.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(p.m_vecAxisA, p.m_vecAxisB), 0.0f, 1e-5f);
        // This product is 1 only if the third axis has unit length and completes a right-handed
        // frame. With the two checks above it covers the whole orthonormal basis.
        EXPECT_NEAR(Dot(p.m_vecAxisC, Cross(p.m_vecAxisA, p.m_vecAxisB)), 1.0f, 1e-5f);
        // The expected growth direction is the chord between the two neighbours, clamped at the
        // ends: point 3 uses points 2 and 4, point 0 uses itself and point 1, the last uses the
        // one before and itself.
        const size_t a = n == 0 ? 0 : n - 1;
        const size_t b = std::min(n + 1, vecPoints.size() - 1);
        const OxaVec3 d = (vecPoints[b].m_vecPosition - vecPoints[a].m_vecPosition).Normalized();
        EXPECT_NEAR(Dot(p.m_vecAxisC, d), 1.0f, 1e-4f) << n;
        if (n > 0)
        {
            EXPECT_GT(p.m_fT, vecPoints[n - 1].m_fT);
        }
    }
    EXPECT_FLOAT_EQ(vecPoints.back().m_fT, 1.0f);

    // On a straight path every point may go but the ends, the frond ends and the weld points.
    LayPath(0, 11, 10.0f);
    SetInt(eSpineRecordSegmentsLength, 10);
    m_node.m_uiSpineFlags |= CSpineNode::c_uSpineWelded;
    m_node.m_fWeldLength = 2.0f;
    SetInt(eSpineRecordSegmentsWeld, 3);
    SetInt(eSpineRecordGeometryTypesFrond, 1);
    SetValue(eSpineRecordFrondStart, 0.5f);
    SetValue(eSpineRecordFrondEnd, 0.8f);
    SetValue(eSpineRecordSegmentsOptimization, 1.0f);
    SSpineLod& sLod = Sample();
    // Reduction is a separate step on the parts that sampling filled, and it removes points from
    // them in place.
    m_node.ReduceSpinePoints(sLod.m_apParts);
    // The three weld points are the indices 0 to 2. The weld fraction 0.2 itself comes after them
    // and is not protected, so it goes along with the other points on the straight line.
    ExpectNear(Parameters(0), {0.0f, 0.2f / 3.0f, 0.4f / 3.0f, 0.5f, 0.8f, 1.0f});
    // The removal shifts the points, so the frond indices have to be renumbered: 0.5 now sits at
    // index 3 and 0.8 at index 4.
    EXPECT_EQ(Part(0)->m_nFrondFirst, 3);
    EXPECT_EQ(Part(0)->m_nFrondLast, 4);
    // Without optimization nothing goes.
    SetValue(eSpineRecordSegmentsOptimization, 0.0f);
    const size_t nBefore = Sample().m_apParts[0]->m_vecPoints.size();
    m_node.ReduceSpinePoints(m_node.m_vecLods.front().m_apParts);
    EXPECT_EQ(Part(0)->m_vecPoints.size(), nBefore);
}

// Bad lengths, counts, radii and seeds must end in an empty or bounded result, with a printed
// message where one is checked.
TEST_F(SpineGeometryTest, DegenerateInputEndsQuietly)
{
    // A path without length samples nothing.
    for (const float fTotal : {0.0f, std::nanf(""), INFINITY})
    {
        m_node.m_fTotalLength = fTotal;
        // The flag is set in every round so that its clearing by Sample can be seen. Otherwise the
        // second round would find it already clear.
        m_node.SetState(CNode::c_uiStateHasSkin, true);
        Sample();
        // The part record exists even without points, and the ring building below must cope with
        // it and still leave a skin, one with zero vertices.
        ASSERT_NE(Part(0), nullptr);
        EXPECT_TRUE(Part(0)->m_vecPoints.empty());
        EXPECT_FALSE(m_node.TestState(CNode::c_uiStateHasSkin));
        m_node.BuildBranchRings(0);
        EXPECT_EQ(Part(0)->m_pBranchSkin->m_uiNumVertices, 0u);
    }
    // The last length tried was infinite, so the steps below need a usable path again.
    LayPath(0, 11, 10.0f);

    // A count from a file is bounded, with a message.
    SetInt(eSpineRecordSegmentsLength, 1000000000);
    Sample();
    EXPECT_LE(Part(0)->m_vecPoints.size(), static_cast<size_t>(CSpineNode::c_nMaxSampleFractions) + 1);
    EXPECT_NE(m_sysApp.GetPrintedText().find("segments along the spine are more than"), std::string::npos);
    // Rings over that many points stay under the vertex budget or are refused.
    SetInt(eSpineRecordSegmentsRadial, 100000);
    // The point count from the step above is still in force, so the ring vertices are roughly
    // points times radial segments, far more than one skin may hold.
    m_node.BuildBranchRings(0);
    EXPECT_LE(Part(0)->m_pBranchSkin->m_uiNumVertices, static_cast<uint32_t>(CSpineNode::c_nMaxRingVertices));
    // The message shows that the rings are refused as a whole here and not cut down to fit.
    EXPECT_NE(m_sysApp.GetPrintedText().find("ring vertices; its rings are left out"), std::string::npos);

    // A radius that is not a number lays rings of radius 0; a negative flare seed stays in the table.
    SetInt(eSpineRecordSegmentsLength, 4);
    SetInt(eSpineRecordSegmentsRadial, 7);
    // With a radius of 0 the vertices fall onto their sample points, so their positions stay
    // finite. Without that replacement the NaN would spread into the positions checked below.
    m_node.m_fStartRadius = std::nanf("");
    SetInt(eSpineRecordBranchFlaresNumber, 3);
    SetInt(eSpineRecordBranchFlaresSeed, -1);
    Sample();
    m_node.BuildBranchRings(0);
    const CSkin& skin = *Part(0)->m_pBranchSkin;
    ASSERT_GT(skin.m_uiNumVertices, 0u);
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
        ASSERT_TRUE(std::isfinite(skin.m_pVertices[v].in_vPosition.x)) << v;
    EXPECT_NE(m_sysApp.GetPrintedText().find("radius is not a finite number"), std::string::npos);
    EXPECT_EQ(Part(0)->m_vecFlares.size(), 3u);
}

// The model's wind type is left as the fixture set it, and only the application's active type
// changes. The three cases show that the neutral values and their slots depend on that type.
TEST_F(SpineGeometryTest, NeutralWindData)
{
    // Without a wind layout of the model the points keep the neutral data of the active window's type.
    struct SCase
    {
            int nActive;
            std::vector<float> vecExpected;
    };
    // The same number that FourLevelWind expects for the packed growth direction.
    const float u = 50.5099f;
    // Type 7 repeats three floats for each of four levels, type 6 has the packed number in slots 8
    // and 9, and type 9 is all zero. All twelve slots are compared, so a value in the wrong slot
    // fails as well.
    for (const SCase& sCase : {SCase{7, {0.0001f, u, 0, 0.0001f, u, 0, 0.0001f, u, 0, 0.0001f, u, 0}},
                               SCase{6, {0, 0, 0, 0, 0, 0, 0, 0, u, u, 0, 0}},
                               SCase{9, std::vector<float>(12, 0.0f)}})
    {
        m_sysApp.m_nWindType = sCase.nActive;
        Sample();
        for (const SFrameVertex& sPoint : Part(0)->m_vecPoints)
            ExpectNear(std::vector<float>(sPoint.m_aWindData, sPoint.m_aWindData + 12), sCase.vecExpected);
    }
}

// A spine copies its parent's wind data and then adds its own level if one of the two is free. The
// scripted parent reports levels 0, 1 and 2 in turn.
TEST_F(SpineGeometryTest, TwoLevelWind)
{
    m_model.m_sWindConfig.Type = 1;
    SetInt(eSpineRecordWindApply, 1);
    SetValue(eSpineRecordWindWeight, 0.5f);
    SetValue(eSpineRecordWindRotation, -1.25f);
    // The lambda below captures this by reference, so changing it alters what the parent reports
    // at the next Sample without installing the function again.
    int nParentLevel = 0;
    m_parent.m_bHasSpineGeometry = true;
    m_parent.m_fnWindData = [&](const CScriptedNode&, float* pWind) {
        // Slot i holds i + 0.5, so each slot has its own value and a copied one can be told from
        // one the node wrote.
        for (int i = 0; i < 12; ++i)
            pWind[i] = 0.5f + static_cast<float>(i);
        return nParentLevel;
    };
    for (nParentLevel = 0; nParentLevel < 3; ++nParentLevel)
    {
        SCOPED_TRACE(nParentLevel);
        Sample();
        ASSERT_FALSE(Part(0)->m_vecPoints.empty());
        for (const SFrameVertex& sPoint : Part(0)->m_vecPoints)
        {
            const float w = std::max(0.0f, m_node.EvaluateSpineProfile(eSpineRecordWindWeight, sPoint.m_fT));
            // The integer part carries the weight and the fraction a constant 0.25: a weight of
            // 0.5 gives trunc(250) + 0.25 = 250.25. Truncating first keeps the weight from
            // spilling into the fraction.
            const float fExpected = std::trunc(w * 0.5f * 1000.0f) + 0.25f;
            const float* W = sPoint.m_aWindData;
            if (nParentLevel == 0)
            {
                // Below a parent without a level the node takes level 1 and writes slot 0. Slot 2,
                // where a second level would go, stays 0.
                EXPECT_EQ(m_node.m_nWindLevel, 1);
                EXPECT_FLOAT_EQ(W[0], fExpected);
                EXPECT_FLOAT_EQ(W[2], 0.0f);
            }
            else if (nParentLevel == 1)
            {
                // The parent holds level 1, so its slots 0 and 1 are kept and the node's own value
                // goes into slot 2.
                EXPECT_EQ(m_node.m_nWindLevel, 2);
                EXPECT_FLOAT_EQ(W[0], 0.5f) << "the parent's level stays";
                EXPECT_FLOAT_EQ(W[1], 1.5f);
                EXPECT_FLOAT_EQ(W[2], fExpected);
            }
            else
            {
                // Both levels are taken, so the node passes on the parent's data unchanged up to
                // the last slot: 2 + 0.5 and 11 + 0.5.
                EXPECT_EQ(m_node.m_nWindLevel, 2) << "no third level";
                EXPECT_FLOAT_EQ(W[2], 2.5f);
                EXPECT_FLOAT_EQ(W[11], 11.5f);
            }
        }
    }
    // The direction: the frames' first rows (+x) turned by -1.25 turns, i.e. a quarter turn back: -y.
    nParentLevel = 0;
    // The loop above left the parent's level at 3. It has to be back at 0 for the node to start a
    // level and compute a direction of its own.
    Sample();
    const OxaVec3 vecDirection = DecodePackedDirection(m_node.m_afWindValues[1]);
    // The tolerance is much wider than elsewhere because the direction went through a packing into
    // a single float.
    EXPECT_NEAR(vecDirection.y, -1.0f, 0.05f);
    EXPECT_NEAR(vecDirection.x, 0.0f, 0.05f);

    // Leaf-style fronds never start a level.
    SetInt(eSpineRecordGeometryTypesLeafStyleFronds, 1);
    Sample();
    // The parent's level is still 0, so a level would be free here. The node skips it and takes
    // the parent's data as it is, slot 3 being 3 + 0.5.
    EXPECT_EQ(m_node.m_nWindLevel, 0);
    EXPECT_FLOAT_EQ(Part(0)->m_vecPoints.back().m_aWindData[3], 3.5f);
}

// Uses three slots per level: phase, packed direction and weight. Level 1 fills slots 0 to 2, and
// level 2 starts at slot 3.
TEST_F(SpineGeometryTest, FourLevelWind)
{
    m_model.m_sWindConfig.Type = 7;
    SetInt(eSpineRecordWindApply, 1);
    SetValue(eSpineRecordWindWeight, 1.0f);
    // Position and lengths are fixed because they enter the expected numbers: the origin gives the
    // phase 0.505, and the lengths 10 and 20 give the ratio 0.5 used at level 2.
    m_node.m_vecPos = OxaVec3(0.0f, 0.0f, 0.0f);
    m_node.m_fLength = 10.0f;
    m_parent.m_fnLength = [](const CScriptedNode&) { return 20.0f; };
    int nParentLevel = 0;
    m_parent.m_bHasSpineGeometry = true;
    m_parent.m_fnWindData = [&](const CScriptedNode&, float* pWind) {
        // All slots are 1, a value the phase and direction checks below do not expect, so copied
        // data is easy to tell from the node's own.
        for (int i = 0; i < 12; ++i)
            pWind[i] = 1.0f;
        return nParentLevel;
    };
    // A parent at level 4: copied, no fifth level.
    nParentLevel = 4;
    Sample();
    EXPECT_EQ(m_node.m_nWindLevel, 4);
    for (const SFrameVertex& sPoint : Part(0)->m_vecPoints)
        ExpectNear(std::vector<float>(sPoint.m_aWindData, sPoint.m_aWindData + 12), std::vector<float>(12, 1.0f));

    // Level 1 at the origin: the phase 0.5 / 100 + 50 / 100, the packed growth direction and the weight.
    nParentLevel = 0;
    Sample();
    EXPECT_EQ(m_node.m_nWindLevel, 1);
    for (const SFrameVertex& sPoint : Part(0)->m_vecPoints)
    {
        // 0.5 / 100 + 50 / 100 = 0.505, the same for every point because the phase comes from the
        // node's position and not from the point's.
        EXPECT_NEAR(sPoint.m_aWindData[0], 0.005f + 0.5f, 1e-6f);
        EXPECT_NEAR(sPoint.m_aWindData[1], 50.5099f, 1e-4f);
        EXPECT_NEAR(sPoint.m_aWindData[2],
                    m_node.EvaluateSpineProfile(eSpineRecordWindWeight, sPoint.m_fT) * 0.5f * 10.0f, 1e-4f);
    }
    // Level 2: the parent's weight grows with the node's length over the parent's along the node.
    nParentLevel = 1;
    Sample();
    EXPECT_EQ(m_node.m_nWindLevel, 2);
    // The parent's weight slot is raised along the node: 1 at the base and 1 + 0.5 * 1 * 0.25 =
    // 1.125 at the tip. The child thus starts with its parent's motion at the joint.
    for (const SFrameVertex& sPoint : Part(0)->m_vecPoints)
    {
        EXPECT_NEAR(sPoint.m_aWindData[2], 1.0f + 10.0f / 20.0f * sPoint.m_fT * 0.25f, 1e-5f);
        EXPECT_NEAR(sPoint.m_aWindData[3], 0.005f + 0.5f, 1e-6f) << "the phase in the level's slot";
        EXPECT_NEAR(sPoint.m_aWindData[4], 50.5099f, 1e-4f);
    }
    // Wind off: the parent's data.
    SetInt(eSpineRecordWindApply, 0);
    Sample();
    EXPECT_FLOAT_EQ(Part(0)->m_vecPoints.front().m_aWindData[0], 1.0f);
}

// Branch and frond geometry are cleared separately, and neither call may touch the other's skins.
// The sampled points themselves survive both.
TEST_F(SpineGeometryTest, RecordsAndClearing)
{
    const SSpineLod sFresh;
    EXPECT_EQ(sFresh.m_nWeldPoints, 1);
    for (const auto& pPart : sFresh.m_apParts)
        EXPECT_EQ(pPart, nullptr);
    EXPECT_TRUE(sFresh.m_mapExtraSkins.empty());
    EXPECT_EQ(sFresh.m_fForkRadius, 0.0f);

    // Without any level of detail both calls must do nothing, and they must not create a record
    // either.
    m_node.m_vecLods.clear();
    m_node.ClearBranchGeometry();
    m_node.ClearFrondGeometry();
    EXPECT_TRUE(m_node.m_vecLods.empty());

    Fork();
    SSpineLod& sLod = Sample();
    for (int k = 0; k < 3; ++k)
    {
        m_node.BuildBranchRings(k);
        // Empty skins and caps are enough here, since only their presence is checked after the
        // clearing.
        Part(k)->m_pFrondSkin = std::make_unique<CSkin>();
        Part(k)->m_pCap = std::make_unique<SSpineCap>();
    }
    // The map holds raw pointers. The skin is handed over to the record here, and the test does
    // not delete it.
    sLod.m_mapExtraSkins[3] = new CSkin;
    m_node.ClearBranchGeometry();
    EXPECT_TRUE(sLod.m_mapExtraSkins.empty());
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(Part(k)->m_pBranchSkin, nullptr) << k;
        EXPECT_EQ(Part(k)->m_pCap, nullptr) << k;
        EXPECT_NE(Part(k)->m_pFrondSkin, nullptr) << "fronds stay " << k;
    }
    EXPECT_EQ(Part(0)->m_vecPoints.front().m_nFirstVertex, -1);
    // Every part numbers its vertices from 0 in its own skin, so this is the index laid by the
    // ring building. The skin is gone by now, so such an index says nothing about whether vertices
    // exist; check the skin pointer for that.
    EXPECT_EQ(Part(1)->m_vecPoints.front().m_nFirstVertex, 0) << "the sides' points keep their indices";

    // Both values differ from the cleared state, and they are set on a side part to show that
    // clearing reaches beyond part 0.
    Part(1)->m_vecPoints.front().m_anNodeWords[0] = 4;
    Part(1)->m_nFrondLast = 3;
    m_node.ClearFrondGeometry();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Part(k)->m_pFrondSkin, nullptr);
    EXPECT_EQ(Part(1)->m_vecPoints.front().m_anNodeWords[0], -1);
    // Clearing leaves 0 here, unlike sampling without a frond range, which leaves -1. The last
    // index alone therefore does not tell whether there is a range.
    EXPECT_EQ(Part(1)->m_nFrondLast, 0);
}

// Checks how rings share one skin: they follow each other without gaps, each repeats its first
// vertex at the end, and a cap adds one more ring.
TEST_F(SpineGeometryTest, RingCountsAndVertices)
{
    struct SCase
    {
            const char* szName;
            bool bFork;
            bool bQuads;
            bool bCap;
    };
    for (const SCase& sCase : {SCase{"triangles", false, false, true}, SCase{"no cap", false, false, false},
                               SCase{"quads", false, true, true}, SCase{"forked", true, false, true},
                               SCase{"forked quads", true, true, false}})
    {
        SCOPED_TRACE(sCase.szName);
        // Fork marks the node as bifurcated, so the flags are reset before every case or the fork
        // would leak into the next one.
        m_node.m_uiSpineFlags = 0;
        if (sCase.bFork)
            Fork();
        m_model.m_bQuadBranches = sCase.bQuads;
        SetInt(eSpineRecordGeometryTypesCap, sCase.bCap ? 1 : 0);
        SetInt(eSpineRecordSegmentsRadial, 9); // "Absolute": c0 = 10, even
        Sample();
        const int nParts = sCase.bFork ? 3 : 1;
        for (int k = 0; k < nParts; ++k)
        {
            // The main part comes first: the sides' ring counts are compared with the count of its
            // last ring, which exists only once that part is built.
            m_node.BuildBranchRings(k);
            const SSpinePart& sPart = *Part(k);
            const CSkin& skin = *sPart.m_pBranchSkin;
            int64_t nExpected = 0;
            for (const SFrameVertex& sPoint : sPart.m_vecPoints)
            {
                EXPECT_EQ(sPoint.m_nFirstVertex, nExpected) << "consecutive rings";
                nExpected += sPoint.m_nVertexCount;
                // The smallest ring is a triangle plus the repeated closing vertex.
                EXPECT_GE(sPoint.m_nVertexCount, 4);
                if (sCase.bQuads)
                {
                    // Ten segments plus the closing vertex. With quads every ring has the same
                    // count, so neighbouring rings match vertex for vertex.
                    EXPECT_EQ(sPoint.m_nVertexCount, 11);
                }
                if (sCase.bFork && k == 0)
                {
                    // An odd count means an even number of segments, for example 11 vertices for
                    // 10 segments, so the ring can be split into two equal halves at the fork.
                    EXPECT_EQ(sPoint.m_nVertexCount % 2, 1) << "odd main rings on a bifurcated node";
                }
                if (sCase.bFork && k > 0)
                {
                    EXPECT_EQ(sPoint.m_nVertexCount, Part(0)->m_vecPoints.back().m_nVertexCount);
                }
                // The ring closes on its first vertex and lies at its radius around the point.
                const OxaVec4& a = skin.m_pVertices[sPoint.m_nFirstVertex].in_vPosition;
                const OxaVec4& b = skin.m_pVertices[sPoint.m_nFirstVertex + sPoint.m_nVertexCount - 1].in_vPosition;
                // Compared exactly and not within a tolerance: any difference would open a gap
                // along the tube's seam.
                EXPECT_EQ(OxaVec3(a.x, a.y, a.z), OxaVec3(b.x, b.y, b.z));
                for (int j = 0; j < sPoint.m_nVertexCount; ++j)
                {
                    const OxaVec4& v = skin.m_pVertices[sPoint.m_nFirstVertex + j].in_vPosition;
                    EXPECT_NEAR((OxaVec3(v.x, v.y, v.z) - sPoint.m_vecPosition).Length(), sPoint.m_fRadius, 1e-5f);
                    const OxaBox box = m_node.GetBoundingBox();
                    // Ring building must also grow the node's bounding box, so every vertex laid
                    // so far has to lie inside it.
                    EXPECT_TRUE(v.x >= box.m_vecMin.x && v.y >= box.m_vecMin.y && v.z >= box.m_vecMin.z &&
                                v.x <= box.m_vecMax.x && v.y <= box.m_vecMax.y && v.z <= box.m_vecMax.z);
                }
                EXPECT_FLOAT_EQ(sPoint.m_fRadius2,
                                std::max(0.0f, 0.5f * m_node.EvaluateSpineProfile(eSpineRecordBranchRadius, sPoint.m_fT)));
            }
            // The cap has its own copy of the last ring's vertices. In the quad case that is 11
            // more.
            if (sCase.bCap)
                nExpected += sPart.m_vecPoints.back().m_nVertexCount;
            EXPECT_EQ(skin.m_uiNumVertices, static_cast<uint32_t>(nExpected)) << "part " << k;
        }
        if (sCase.bFork)
        {
            EXPECT_NEAR((m_node.m_vecLods.front().m_vecForkCenter - Part(0)->m_vecPoints.back().m_vecPosition).Length(),
                        m_node.m_vecLods.front().m_fForkRadius * 0.8f, 1e-5f);
        }
    }
    // The cases above end with forked quads, so the steps below go back to a plain unforked tube.
    m_model.m_bQuadBranches = false;
    m_node.m_uiSpineFlags = 0;

    // A base count above 10000 is reported and capped.
    SetInt(eSpineRecordSegmentsRadial, 20000);
    Sample();
    m_node.BuildBranchRings(0);
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>[INTERNAL] radial segments exceed usable value.\n"),
              std::string::npos);
    // The cap applies to the stored count, closing vertex included.
    for (const SFrameVertex& sPoint : Part(0)->m_vecPoints)
        EXPECT_LE(sPoint.m_nVertexCount, 10000);

    // A start radius of 0 clears the geometry flag but still lays the rings.
    SetInt(eSpineRecordSegmentsRadial, 8);
    m_node.m_fStartRadius = 0.0f;
    // Set beforehand so that the clearing can be seen. The flag and the vertex count are
    // independent: a node without the flag can still own a skin with vertices.
    m_node.SetState(CNode::c_uiStateHasSkin, true);
    Sample();
    m_node.BuildBranchRings(0);
    EXPECT_FALSE(m_node.TestState(CNode::c_uiStateHasSkin));
    EXPECT_GT(Part(0)->m_pBranchSkin->m_uiNumVertices, 0u);
}

// Follows three things that shape a ring beyond its plain radius: random flares at the base, the
// roll of the frames, and the widening toward the parent at a weld.
TEST_F(SpineGeometryTest, FlaresRollAndWeld)
{
    // Balance 1 spaces the flares evenly from the seed's phase; they widen only the main part's rings.
    Fork();
    SetInt(eSpineRecordBranchFlaresNumber, 4);
    SetInt(eSpineRecordBranchFlaresSeed, 123);
    SetValue(eSpineRecordBranchFlaresBalance, 1.0f);
    SetValue(eSpineRecordBranchFlaresHeight, 1.0f);
    SetValue(eSpineRecordBranchFlaresLength, 5.0f);
    // All bifurcation scales are 1, so the fork does not change the radii and any widening must
    // come from the flares.
    SetValue(eSpineRecordBifurcationRadiusScale, 1.0f);
    SetValue(eSpineRecordBifurcationLeftRadiusScale, 1.0f);
    SetValue(eSpineRecordBifurcationRightRadiusScale, 1.0f);
    Sample();
    for (int k = 0; k < 3; ++k)
        m_node.BuildBranchRings(k);
    const std::vector<SAngularFeature>& vecFlares = Part(0)->m_vecFlares;
    ASSERT_EQ(vecFlares.size(), 4u);
    // The phase is the second table entry from the seed's cursor, so the test follows the same
    // draw order as the node. Another draw placed before it would change the shape for every seed.
    const float r0 = RandomTable[CSpineNode::SeedCursor(123, 0) + 1];
    for (size_t i = 0; i < 4; ++i)
    {
        // With r0 = 0.5 the four angles are pi, 3 pi / 2, 0 and pi / 2. The wrap at a full turn
        // means that the list is not necessarily sorted by angle.
        const float fExpected = std::fmod(static_cast<float>(i) / 4.0f * c_fTwoPi + c_fTwoPi * r0, c_fTwoPi);
        EXPECT_NEAR(vecFlares[i].m_fAngle, fExpected, 1e-5f) << i;
        EXPECT_EQ(Part(1)->m_vecFlares[i].m_fAngle, vecFlares[i].m_fAngle) << "every part draws the same";
    }
    bool bWidened = false;
    const SFrameVertex& sBase = Part(0)->m_vecPoints.front();
    for (int j = 0; j < sBase.m_nVertexCount; ++j)
    {
        // The base ring starts at vertex 0 of its skin, so j indexes the vertices directly.
        const OxaVec4& v = Part(0)->m_pBranchSkin->m_pVertices[j].in_vPosition;
        // One vertex beyond the radius is enough, as flares need not reach all around the ring.
        // The factor 1.001 keeps rounding from counting as widening.
        bWidened |= (OxaVec3(v.x, v.y, v.z) - sBase.m_vecPosition).Length() > sBase.m_fRadius * 1.001f;
    }
    EXPECT_TRUE(bWidened) << "the main part's base ring flares";
    for (int k = 1; k < 3; ++k)
        for (const SFrameVertex& sPoint : Part(k)->m_vecPoints)
            for (int j = 0; j < sPoint.m_nVertexCount; ++j)
            {
                const OxaVec4& v = Part(k)->m_pBranchSkin->m_pVertices[sPoint.m_nFirstVertex + j].in_vPosition;
                EXPECT_NEAR((OxaVec3(v.x, v.y, v.z) - sPoint.m_vecPosition).Length(), sPoint.m_fRadius, 1e-5f);
            }

    // Roll turns the frames of an unforked node about their growth axis.
    SetInt(eSpineRecordBranchFlaresNumber, 0);
    m_node.m_uiSpineFlags = 0;
    SetValue(eSpineRecordBranchRoll, 0.5f);
    Sample();
    // Both axes are copied because BuildBranchRings turns the frames in place. After the quarter
    // turn the first axis must lie where the second one was.
    const OxaVec3 vecBefore = Part(0)->m_vecPoints[2].m_vecAxisA;
    const OxaVec3 vecSecond = Part(0)->m_vecPoints[2].m_vecAxisB;
    m_node.BuildBranchRings(0);
    EXPECT_TRUE(Part(0)->m_vecFlares.empty());
    EXPECT_NEAR(Dot(Part(0)->m_vecPoints[2].m_vecAxisA, vecSecond), 1.0f, 1e-5f) << "a quarter turn";
    EXPECT_NEAR(Dot(Part(0)->m_vecPoints[2].m_vecAxisA, vecBefore), 0.0f, 1e-5f);

    // A welded node turns its first frame's X toward the placement's growth axis and widens the first ring
    // toward it.
    SetValue(eSpineRecordBranchRoll, 0.0f);
    // The path grows along z and the placement's Z row (0.6, 0.8, 0) is a unit vector at right
    // angles to it. The first axis can therefore take it over exactly, as 0.6 and 0.8.
    m_node.m_uiSpineFlags = CSpineNode::c_uSpineWelded;
    m_node.m_fWeldLength = 1.0f;
    m_node.m_matFrame = OxaMatrix3();
    m_node.m_matFrame.m[6] = 0.6f; // placement Z row (0.6, 0.8, 0)
    m_node.m_matFrame.m[7] = 0.8f;
    m_node.m_matFrame.m[8] = 0.0f;
    SetValue(eSpineRecordBranchWeldingDistance, 2.0f);
    SetValue(eSpineRecordBranchWeldingUpperSpread, 2.0f);
    SetValue(eSpineRecordBranchWeldingLowerSpread, 1.0f);
    Sample();
    m_node.BuildBranchRings(0);
    const SFrameVertex& sFirst = Part(0)->m_vecPoints.front();
    EXPECT_NEAR(sFirst.m_vecAxisA.x, 0.6f, 1e-5f);
    EXPECT_NEAR(sFirst.m_vecAxisA.y, 0.8f, 1e-5f);
    const OxaVec4& v0 = Part(0)->m_pBranchSkin->m_pVertices[0].in_vPosition; // toward the parent's tip
    // The index opposite vertex 0: a ring of 11 vertices has 10 segments, so vertex 5 is half a
    // turn away.
    const int nHalf = (sFirst.m_nVertexCount - 1) / 2;
    const OxaVec4& vHalf = Part(0)->m_pBranchSkin->m_pVertices[nHalf].in_vPosition;
    const float fCurve = m_node.EvaluateSpineProfile(eSpineRecordBranchWeldingDistance, 0.0f);
    // The first point is the origin, so a vertex's length is its distance from the ring's centre.
    // The upper spread 2 scales the curve on this side: a curve value of 2 would give 5 times the
    // radius, and 3 times on the opposite side with spread 1.
    EXPECT_NEAR(OxaVec3(v0.x, v0.y, v0.z).Length(), sFirst.m_fRadius * (1.0f + 2.0f * fCurve), 1e-4f);
    // With an odd number of segments no vertex lies exactly opposite: 9 segments put vertex 4 at
    // 160 degrees, where the lower spread does not apply in full.
    if ((sFirst.m_nVertexCount - 1) % 2 == 0)
    {
        EXPECT_NEAR(OxaVec3(vHalf.x, vHalf.y, vHalf.z).Length(), sFirst.m_fRadius * (1.0f + 1.0f * fCurve), 1e-4f);
    }
}

namespace
{
// The sampled points and ring vertices of the computed spine, word by word.
std::vector<uint32_t> GeometryWords(const CSpineNode& node)
{
    std::vector<uint32_t> vecWords;
    // Copies raw bits, so the later comparison is exact and even tells 0 from -0. Only whole
    // 4-byte words are taken.
    const auto add = [&](const void* p, size_t nBytes) {
        const size_t n = vecWords.size();
        vecWords.resize(n + nBytes / 4);
        std::memcpy(vecWords.data() + n, p, nBytes / 4 * 4);
    };
    for (const auto& pPart : node.m_vecLods.front().m_apParts)
        if (pPart)
        {
            // Copies the fields that come before m_uFlags in the struct. A pointer placed among
            // them would differ between runs and break the comparison although the geometry is the
            // same.
            for (const SFrameVertex& sPoint : pPart->m_vecPoints)
                add(&sPoint, offsetof(SFrameVertex, m_uFlags));
            if (pPart->m_pBranchSkin)
                for (uint32_t v = 0; v < pPart->m_pBranchSkin->m_uiNumVertices; ++v)
                    add(&pPart->m_pBranchSkin->m_pVertices[v].in_vPosition, sizeof(OxaVec4));
        }
    return vecWords;
}
} // namespace

// Runs the whole path from recipe to rings on a computed tree and demands bit-identical geometry
// for 1 and 4 threads, both with and without a fork.
TEST(SpineGeometryModel, SampledAndRingedAfterACompute)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    // The thread count outlives this test, so the old value is kept and put back after the runs.
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint32_t>> vecRuns;
    // Threads vary in the inner loop, so runs 0 and 1 are the unforked pair and runs 2 and 3 the
    // forked one. The comparison at the end relies on this order.
    for (const float fChance : {0.0f, 1.0f})
    for (const int nThreads : {1, 4})
    {
        SCOPED_TRACE(testing::Message() << "chance " << fChance << ", threads " << nThreads);
        omp_set_num_threads(nThreads);
        CSampleTreeKit tree(SSampleTreeRecipe::Spine()); // pins the generators' clock
        // Chances of 0 and 1 take the random choice out: the spine never breaks and forks exactly
        // when fChance is 1.
        for (const auto& [szName, fValue] :
             {std::pair<const char*, float>{"Segments:Accuracy", 21.0f}, {"Spine:Length", 12.0f},
              {"Spine:Break chance", 0.0f}, {"Branch:Welding:Enabled", 0.0f}, {"Bifurcation:Chance", fChance},
              {"Bifurcation:Spot", 0.5f}, {"Branch:Flares:Number", 3.0f}, {"Wind:Apply", 1.0f}})
            tree.SetTrunk(szName, fValue);
        // The message is evaluated only when the assertion fails, so front() is not called on an
        // empty list.
        ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
        tree.Model().m_sWindConfig.Type = eWindTypeVfx;
        tree.Model().Compute();
        ASSERT_EQ(tree.Trunk()->m_vecNodes.size(), 1u);
        auto* pSpine = dynamic_cast<CSpineNode*>(tree.Trunk()->m_vecNodes.front());
        ASSERT_NE(pSpine, nullptr);
        // Sampling gets a fresh record, so nothing that Compute left there can end up in the
        // compared words.
        pSpine->m_vecLods.clear();
        pSpine->m_vecLods.emplace_back();
        pSpine->SampleSpinePoints(pSpine->m_vecLods.front());
        // Read after sampling, because sampling clears the flag when a side is left without a
        // segment.
        const bool bForked = (pSpine->m_uiSpineFlags & CSpineNode::c_uSpineBifurcated) != 0;
        for (int k = 0; k < (bForked ? 3 : 1); ++k)
            pSpine->BuildBranchRings(k);
        // The cap setting is read from the node and not assumed, as the list above does not set
        // it.
        const bool bCap = GetNodeEffectiveBool(*pSpine, eSpineRecordGeometryTypesCap);

        for (int k = 0; k < (bForked ? 3 : 1); ++k)
        {
            SCOPED_TRACE(k);
            const SSpinePart& sPart = *pSpine->m_vecLods.front().m_apParts[k];
            ASSERT_GE(sPart.m_vecPoints.size(), 2u);
            EXPECT_EQ(bForked, fChance == 1.0f);
            if (k == 0)
            {
                // A bifurcated main part ends at the fork, short of the tip.
                EXPECT_EQ(sPart.m_vecPoints.front().m_fT, 0.0f);
                if (!bForked)
                {
                    EXPECT_NEAR(sPart.m_vecPoints.back().m_fT, 1.0f, 1e-6f);
                }
            }
            int64_t nSum = 0;
            for (size_t n = 0; n < sPart.m_vecPoints.size(); ++n)
            {
                const SFrameVertex& p = sPart.m_vecPoints[n];
                if (n > 0)
                {
                    EXPECT_GT(p.m_fT, sPart.m_vecPoints[n - 1].m_fT);
                }
                EXPECT_NEAR(Dot(p.m_vecAxisC, Cross(p.m_vecAxisA, p.m_vecAxisB)), 1.0f, 1e-5f);
                EXPECT_NEAR(Dot(p.m_vecAxisA, p.m_vecAxisB), 0.0f, 1e-5f);
                for (const float w : p.m_aWindData)
                    EXPECT_TRUE(std::isfinite(w));
                EXPECT_EQ(p.m_nFirstVertex, nSum);
                nSum += p.m_nVertexCount;
                const OxaVec4& a = sPart.m_pBranchSkin->m_pVertices[p.m_nFirstVertex].in_vPosition;
                const OxaVec4& b = sPart.m_pBranchSkin->m_pVertices[p.m_nFirstVertex + p.m_nVertexCount - 1].in_vPosition;
                // The tolerance scales with the radius, so a ring of radius 0 must close exactly.
                EXPECT_LE((OxaVec3(a.x, a.y, a.z) - OxaVec3(b.x, b.y, b.z)).Length(), 1e-5f * p.m_fRadius);
            }
            if (bCap)
                nSum += sPart.m_vecPoints.back().m_nVertexCount;
            EXPECT_EQ(sPart.m_pBranchSkin->m_uiNumVertices, static_cast<uint32_t>(nSum));
        }
        // The trunk has no spine above it that holds a wind level, so its own is the first.
        EXPECT_EQ(pSpine->m_nWindLevel, 1);
        vecRuns.push_back(GeometryWords(*pSpine));
    }
    omp_set_num_threads(nPrevious);
    ASSERT_EQ(vecRuns.size(), 4u);
    EXPECT_FALSE(vecRuns[0].empty());
    EXPECT_EQ(vecRuns[0], vecRuns[1]) << "1 and 4 threads";
    EXPECT_EQ(vecRuns[2], vecRuns[3]) << "1 and 4 threads, forked";
}
