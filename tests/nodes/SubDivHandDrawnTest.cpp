// The hand-drawn SubDiv spine: the drawn points read as whole cubic segments, resampled and walked again from the
// node's position, the side axis kept continuous, the jink chance of this path, the offsets, the drawing scale and
// the counts a model file may hold.
#include "RecordingSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "nodes/core/HandDrawnData.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// The distance from v to the polyline of the raw spine.
float DistanceToSpine(const std::vector<SFrameVertex>& vecSpine, const OxaVec3& v)
{
    float fBest = 1e30f;
    for (size_t k = 0; k + 1 < vecSpine.size(); ++k)
    {
        const OxaVec3 a = vecSpine[k].m_vecPosition;
        const OxaVec3 e = vecSpine[k + 1].m_vecPosition - a;
        const float f = Dot(e, e) > 0.0f ? std::clamp(Dot(v - a, e) / Dot(e, e), 0.0f, 1.0f) : 0.0f;
        fBest = std::min(fBest, (v - (a + e * f)).Length());
    }
    return fBest;
}

class SubDivHandDrawn : public ::testing::Test
{
    protected:
        SubDivHandDrawn()
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_node.SetGenerator(m_pGenerator.get());
            const std::vector<SPropertyRecord>& vecRecords = m_node.GetPropertyRecords();
            for (size_t i = 0; i < vecRecords.size(); ++i)
                m_node.m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
            m_node.m_pPropertyValues[eSubDivRecordSegmentsAccuracy].nValue = 41;
            m_node.m_pPropertyValues[eSubDivRecordSpinePerturbanceEnabled].nValue = 0;
            m_node.m_pPropertyValues[eSubDivRecordSpineStartAngle].fValue = 0.0f;
            m_node.m_pHandDrawn = new SHandDrawnData();
        }
        void Draw(const std::vector<OxaVec3>& vecPoints)
        {
            m_node.m_pHandDrawn->TransformedControlPoints = vecPoints;
            m_node.ComputeHandDrawnSpine();
        }
        std::vector<OxaVec3> Line(size_t n) const
        {
            std::vector<OxaVec3> v;
            for (size_t i = 0; i < n; ++i)
                v.emplace_back(0.0f, 0.0f, static_cast<float>(i));
            return v;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CSubDivNode m_template;
        std::unique_ptr<CGenerator> m_pGenerator;
        CSubDivNode m_node;
};
} // namespace

TEST_F(SubDivHandDrawn, DrawnPointsAreWholeCubicSegmentsWalkedFromTheNode)
{
    // Seven points: two segments joined at the fourth, which the spine passes through; it ends at the seventh.
    const std::vector<OxaVec3> vecSeven = {OxaVec3(0, 0, 0), OxaVec3(1, 0, 1), OxaVec3(2, 0, 2), OxaVec3(2, 0, 3),
                                           OxaVec3(2, 0, 4), OxaVec3(1, 0, 5), OxaVec3(0, 0, 6)};
    Draw(vecSeven);
    ASSERT_NE(m_node.m_pSubDivHandDrawn, nullptr);
    const std::vector<SFrameVertex>& vecSpine = m_node.m_vecRawSpine;
    ASSERT_EQ(vecSpine.size(), 41u);
    EXPECT_LT(DistanceToSpine(vecSpine, vecSeven[3]), 0.02f);
    EXPECT_LT((vecSpine.back().m_vecPosition - vecSeven[6]).Length(), 1e-3f);
    EXPECT_EQ(m_node.m_pHandDrawn->bSpineBuilt, 1);
    // With perturbance off and no forces the walk reproduces the samples (the first drawn point is the origin).
    const std::vector<OxaVec3>& vecSamples = m_node.m_pSubDivHandDrawn->m_vecSamples;
    ASSERT_EQ(vecSamples.size(), vecSpine.size());
    for (size_t k = 0; k < vecSpine.size(); ++k)
        EXPECT_LT((vecSpine[k].m_vecPosition - vecSamples[k]).Length(), 1e-3f) << k;
    EXPECT_GT(m_node.m_fLength, 6.0f);

    // Four points: one segment, a cubic through its end points; moved with the node's position.
    m_node.m_vecPos = OxaVec3(5.0f, 0.0f, 0.0f);
    const std::vector<OxaVec3> vecFour = {OxaVec3(0, 0, 0), OxaVec3(0, 0, 1), OxaVec3(1, 0, 2), OxaVec3(1, 0, 3)};
    Draw(vecFour);
    ASSERT_EQ(vecSpine.size(), 41u);
    EXPECT_LT((vecSpine.front().m_vecPosition - OxaVec3(5.0f, 0.0f, 0.0f)).Length(), 1e-5f);
    EXPECT_LT((vecSpine.back().m_vecPosition - OxaVec3(6.0f, 0.0f, 3.0f)).Length(), 1e-3f);
    // The spine's directions follow the drawn curve: first along z, then bending towards x.
    EXPECT_GT(vecSpine.front().m_vecAxisC.z, 0.99f);
}

TEST_F(SubDivHandDrawn, AnSCurveKeepsItsSideAxisContinuous)
{
    Draw({OxaVec3(0, 0, 0), OxaVec3(3, 0, 2), OxaVec3(3, 0, 4), OxaVec3(0, 0, 6), OxaVec3(-3, 0, 8),
          OxaVec3(-3, 0, 10), OxaVec3(0, 0, 12)});
    const std::vector<SFrameVertex>& vecSpine = m_node.m_vecRawSpine;
    ASSERT_GT(vecSpine.size(), 2u);
    for (size_t k = 1; k < vecSpine.size(); ++k)
        EXPECT_GT(Dot(vecSpine[k].m_vecAxisA, vecSpine[k - 1].m_vecAxisA), 0.0f) << k;
    for (const SFrameVertex& sPoint : vecSpine)
    {
        EXPECT_NEAR(sPoint.m_vecAxisA.Length(), 1.0f, 1e-4f);
        EXPECT_NEAR(Dot(sPoint.m_vecAxisA, sPoint.m_vecAxisC), 0.0f, 1e-4f);
    }
}

TEST_F(SubDivHandDrawn, CountsOffsetsScaleAndJinks)
{
    // Counts that are not whole segments read nothing past the list and end at the last whole segment's end.
    struct SCount
    {
            size_t m_nPoints;
            float m_fEnd;
    };
    for (const SCount& s : {SCount{2, 0.0f}, SCount{3, 0.0f}, SCount{5, 3.0f}, SCount{8, 6.0f}})
    {
        SCOPED_TRACE(s.m_nPoints);
        Draw(Line(s.m_nPoints));
        ASSERT_FALSE(m_node.m_vecRawSpine.empty());
        EXPECT_NEAR(m_node.m_vecRawSpine.back().m_vecPosition.z, s.m_fEnd, 1e-3f);
    }

    // Fewer than two drawn points keep the previous spine.
    Draw(Line(4));
    const std::vector<SFrameVertex> vecBefore = m_node.m_vecRawSpine;
    const float fLength = m_node.m_fLength;
    Draw(Line(1));
    ASSERT_EQ(m_node.m_vecRawSpine.size(), vecBefore.size());
    EXPECT_EQ(m_node.m_vecRawSpine.back().m_vecPosition, vecBefore.back().m_vecPosition);
    EXPECT_EQ(m_node.m_fLength, fLength);

    // Offsets of another length are ignored; matching ones move the points.
    m_node.m_pHandDrawn->ControlPointOffsets.assign(3, OxaVec3(1.0f, 0.0f, 0.0f));
    Draw(Line(4));
    EXPECT_NEAR(m_node.m_vecRawSpine.back().m_vecPosition.x, 0.0f, 1e-4f);
    m_node.m_pHandDrawn->ControlPointOffsets.assign(4, OxaVec3(1.0f, 0.0f, 0.0f));
    Draw(Line(4));
    EXPECT_NEAR(m_node.m_pSubDivHandDrawn->m_vecWorldPoints.back().x, 1.0f, 1e-5f);
    m_node.m_pHandDrawn->ControlPointOffsets.clear();

    // A drawing scale of 0 counts as 1; a scale of 2 halves the drawn size.
    m_node.m_pHandDrawn->m_fStartSizeScalar = 0.0f;
    Draw(Line(4));
    EXPECT_NEAR(m_node.m_pSubDivHandDrawn->m_vecWorldPoints.back().z, 3.0f, 1e-5f);
    m_node.m_pHandDrawn->m_fStartSizeScalar = 2.0f;
    Draw(Line(4));
    EXPECT_NEAR(m_node.m_pSubDivHandDrawn->m_vecWorldPoints.back().z, 1.5f, 1e-5f);

    // Fewer than two samples: an empty spine of length 0.
    m_node.m_pPropertyValues[eSubDivRecordSegmentsAccuracy].nValue = 1;
    Draw(Line(4));
    EXPECT_TRUE(m_node.m_vecRawSpine.empty());
    EXPECT_EQ(m_node.m_fLength, 0.0f);
    m_node.m_pPropertyValues[eSubDivRecordSegmentsAccuracy].nValue = 41;

    // "Spine:Start angle" tilts the drawing from the placement direction (z) towards its normal (y) by 180
    // degrees a unit, at most half a turn.
    m_node.m_pHandDrawn->m_fStartSizeScalar = 1.0f;
    struct STilt
    {
            float m_fStartAngle;
            float m_fDegrees;
    };
    for (const STilt& s : {STilt{0.25f, 45.0f}, STilt{0.5f, 90.0f}, STilt{1.5f, 180.0f}})
    {
        SCOPED_TRACE(s.m_fStartAngle);
        m_node.m_pPropertyValues[eSubDivRecordSpineStartAngle].fValue = s.m_fStartAngle;
        Draw(Line(4));
        const float a = s.m_fDegrees * 3.14159265f / 180.0f;
        const OxaVec3 vecEnd = m_node.m_pSubDivHandDrawn->m_vecWorldPoints.back();
        EXPECT_LT((vecEnd - OxaVec3(0.0f, 3.0f * std::sin(a), 3.0f * std::cos(a))).Length(), 1e-4f);
    }
    m_node.m_pPropertyValues[eSubDivRecordSpineStartAngle].fValue = 0.0f;

    // The jink chance on this path is the frequency itself.
    m_node.m_pPropertyValues[eSubDivRecordSpinePerturbanceEnabled].nValue = 1;
    m_node.m_pPropertyValues[eSubDivRecordSpinePerturbanceJinkFrequency].fValue = 0.5f;
    Draw(Line(4));
    EXPECT_FLOAT_EQ(m_node.m_fJinkChance, 0.5f);
}
