// The SubDiv node's placement phase on a cage or on a SubDiv parent: which placements discard the node, the raw
// spine's point count, length and radius, where the generated spine lies and how its frames turn, its two random
// streams and the perturbance, and the forces and collision tests of a Geometry force fixture.
#include "ForceBoxFixture.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr float c_fTolerance = 1e-4f;

// A SubDiv parent that offers its children a fixed frame and answers their attachment as the test says,
// recording what it was handed.
class CServingSubDivNode : public CSubDivNode
{
    public:
        bool EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float /*fStartPercent*/, float /*fAngle*/, float& fAttachRadius,
                           SWeldPoint* /*pWeldPoint*/, uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/,
                           int /*nMode*/) override
        {
            vecPos = m_vecPos;
            matFrame = m_matFrame;
            matAttachFrame = m_matFrame;
            fDistance = 0.0f;
            fAttachRadius = m_fServedRadius;
            return true;
        }
        int AttachChild(OxaVec3& /*vecPosition*/, float& /*fAttachmentAngle*/, float& /*fParentUTiles*/,
                        const OxaMatrix3& /*matChildFrame*/, std::vector<SSubDivCageVertex>& /*vecRing*/, float fRadius,
                        float fUpperSpread, float fLowerSpread, float fExtra, std::vector<int32_t>& vecUsedFaces,
                        bool /*bFlag*/) override
        {
            ++m_nAttachCalls;
            m_afHanded[0] = fRadius;
            m_afHanded[1] = fUpperSpread;
            m_afHanded[2] = fLowerSpread;
            m_afHanded[3] = fExtra;
            vecUsedFaces = m_vecGivenFaces;
            return m_nResult;
        }
        void ReleaseFaces(std::vector<int32_t>& vecUsedFaces) override
        {
            m_vecReleased.insert(m_vecReleased.end(), vecUsedFaces.begin(), vecUsedFaces.end());
            vecUsedFaces.clear();
        }

        float m_fServedRadius = -1.0f;
        int m_nResult = 0;
        std::vector<int32_t> m_vecGivenFaces;
        int m_nAttachCalls = 0;
        float m_afHanded[4] = {};
        std::vector<int32_t> m_vecReleased;
};

// A SubDiv node whose collision tests, when it has a script, answer from it by their call number (0 where it is
// silent),
// and whose placement can leave its start frame to the spine's own turns (the node core otherwise aligns it with
// the forces first).
class CScriptedCollisionSubDivNode : public CSubDivNode
{
    public:
        float GetAlignmentStrength() const override { return m_fAlignment; }
        std::map<int, int> m_mapAnswers;
        int m_nCalls = 0;
        float m_fAlignment = 1.0f;

    protected:
        int TestSpineCollision(const SNodeForce& sEntry, int nSetting, const OxaVec3& vecPoint,
                               const OxaVec3& vecDirection, float fStep, float fRadius) override
        {
            if (m_mapAnswers.empty())
                return CSubDivNode::TestSpineCollision(sEntry, nSetting, vecPoint, vecDirection, fStep, fRadius);
            const auto it = m_mapAnswers.find(m_nCalls++);
            return it != m_mapAnswers.end() ? it->second : 0;
        }
};

float Determinant(const SFrameVertex& s)
{
    return Dot(Cross(s.m_vecAxisA, s.m_vecAxisB), s.m_vecAxisC);
}

// Every frame of the spine has unit, mutually orthogonal rows and is right-handed.
void ExpectOrthonormalRightHanded(const std::vector<SFrameVertex>& vecSpine)
{
    for (size_t k = 0; k < vecSpine.size(); ++k)
    {
        const SFrameVertex& s = vecSpine[k];
        EXPECT_NEAR(s.m_vecAxisA.Length(), 1.0f, c_fTolerance) << k;
        EXPECT_NEAR(s.m_vecAxisB.Length(), 1.0f, c_fTolerance) << k;
        EXPECT_NEAR(s.m_vecAxisC.Length(), 1.0f, c_fTolerance) << k;
        EXPECT_NEAR(Dot(s.m_vecAxisA, s.m_vecAxisB), 0.0f, c_fTolerance) << k;
        EXPECT_NEAR(Dot(s.m_vecAxisA, s.m_vecAxisC), 0.0f, c_fTolerance) << k;
        EXPECT_NEAR(Dot(s.m_vecAxisB, s.m_vecAxisC), 0.0f, c_fTolerance) << k;
        EXPECT_NEAR(Determinant(s), 1.0f, c_fTolerance) << k;
    }
}

bool SameSpine(const std::vector<SFrameVertex>& a, const std::vector<SFrameVertex>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!(a[k].m_vecPosition == b[k].m_vecPosition && a[k].m_vecAxisA == b[k].m_vecAxisA &&
              a[k].m_vecAxisB == b[k].m_vecAxisB && a[k].m_vecAxisC == b[k].m_vecAxisC))
            return false;
    return true;
}

// A cage at the origin with the identity frame (side x, normal y, direction z) and a SubDiv node on it with the
// template's defaults, but a straight unperturbed spine of 11 points and length 10 and no pull back; a SubDiv
// parent between the two when a test asks for one.
class SubDivPlacement : public CForceBoxFixture
{
    protected:
        SubDivPlacement()
        {
            CTreeModel::PrepareNodeTemplate(&m_cageTemplate);
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pCageGenerator = std::make_unique<CGenerator>(&m_model, &m_cageTemplate);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_cage.SetGenerator(m_pCageGenerator.get());
            m_cage.SetState(CNode::c_uiStateValidPosition, true);
            for (CSubDivNode* pNode : {static_cast<CSubDivNode*>(&m_node), static_cast<CSubDivNode*>(&m_parent)})
            {
                pNode->SetGenerator(m_pGenerator.get());
                const std::vector<SPropertyRecord>& vecRecords = pNode->GetPropertyRecords();
                for (size_t i = 0; i < vecRecords.size(); ++i)
                    pNode->m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
            }
            m_node.LinkTo(&m_cage, true);
            SetInt(eSubDivRecordSegmentsAccuracy, 11);
            SetFloat(eSubDivRecordSpineLength, 10.0f);
            SetInt(eSubDivRecordSpinePerturbanceEnabled, 0);
            SetFloat(eSubDivRecordSpinePerturbanceReturn, 0.0f);
        }
        ~SubDivPlacement() override
        {
            m_node.LinkTo(nullptr, true);
            m_parent.LinkTo(nullptr, true);
        }

        void SetFloat(int nRecord, float fValue) { m_node.m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int32_t nValue) { m_node.m_pPropertyValues[nRecord].nValue = nValue; }
        // The node on the SubDiv parent, which sits on the cage with the cage's frame.
        void UseSubDivParent()
        {
            m_node.LinkTo(nullptr, true);
            m_parent.LinkTo(&m_cage, true);
            m_parent.m_fLength = 5.0f;
            m_parent.SetState(CNode::c_uiStateValidPosition, true);
            m_node.LinkTo(&m_parent, true);
        }
        bool Place() { return m_node.ComputePlacement(); }
        // Reports of message nId since the last call.
        int TakeReports(int32_t nId)
        {
            SMessageCollector& collector = m_pGenerator->m_sMessageCollector;
            int nCount = 0;
            for (std::vector<SMessageReport>& vecReports : collector.m_vecThreadReports)
            {
                for (const SMessageReport& sReport : vecReports)
                    nCount += sReport.m_nId == nId ? 1 : 0;
                vecReports.clear();
            }
            for (const SMessageReport& sReport : collector.m_vecOverflowReports)
                nCount += sReport.m_nId == nId ? 1 : 0;
            collector.m_vecOverflowReports.clear();
            return nCount;
        }
        // One force entry acting on the node with the entry strength fStrength.
        void AddEntry(CForceObject* pForce, float fStrength, CSubDivNode& node)
        {
            node.AddForceEntry(pForce, true);
            node.m_aForces.back().fStrength = fStrength;
        }
        CForceObject* AddDirectionForce(float fStrength, CSubDivNode& node)
        {
            CForceObject* pForce = AddForce(CForceObject::eForceDirection);
            AddEntry(pForce, fStrength, node);
            return pForce;
        }
        // A box force that does nothing but its collision action.
        CForceObject* AddCollisionBox(const OxaVec3& vecCentre, int nAction, CSubDivNode& node)
        {
            CForceObject* pForce = AddBoxForce(vecCentre, 1.0f);
            for (SForceBehavior& sBehavior : pForce->m_vecBehaviors)
            {
                sBehavior.m_eForceAction = CForceObject::eForceActionNone;
                sBehavior.m_eCollideAction = nAction;
            }
            AddEntry(pForce, 1.0f, node);
            return pForce;
        }
        const std::vector<SFrameVertex>& Spine() const { return m_node.m_vecRawSpine; }
        // The profile of record nRecord made a constant.
        void FlattenProfile(int nRecord, int nPreset)
        {
            auto* pCurve =
                static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)]);
            pCurve->AllocateProfileSpline();
            pCurve->GetProfileSpline()->SetPreset(nPreset);
        }

        CCageNode m_cageTemplate;
        CSubDivNode m_template;
        std::unique_ptr<CGenerator> m_pCageGenerator;
        std::unique_ptr<CGenerator> m_pGenerator;
        CCageNode m_cage;
        CServingSubDivNode m_parent;
        CScriptedCollisionSubDivNode m_node;
};

void ExpectDiscarded(const CSubDivNode& node)
{
    EXPECT_FALSE(node.TestState(CNode::c_uiStateValidPosition));
    EXPECT_TRUE(node.m_vecRawSpine.empty());
    EXPECT_TRUE(node.m_vecFrames.empty());
    EXPECT_EQ(node.m_fLength, 0.0f);
    const OxaBox& box = node.GetBoundingBox();
    EXPECT_EQ(box.m_vecMin, OxaVec3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(box.m_vecMax, OxaVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
}
} // namespace

TEST_F(SubDivPlacement, DiscardingPlacementsReportTheTypeOnce)
{
    enum ECase
    {
        eNoParent,
        eBranchParent,
        eZeroLength,
        eRelativeOnZeroLengthParent,
        eAttachmentRefused,
    };
    for (const ECase eCase : {eNoParent, eBranchParent, eZeroLength, eRelativeOnZeroLengthParent, eAttachmentRefused})
    {
        SCOPED_TRACE(static_cast<int>(eCase));
        CBranchNode branch;
        m_node.m_vecRawSpine.assign(3, SFrameVertex()); // a spine of an earlier placement
        m_node.m_fLength = 4.0f;
        m_node.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 1, 1)));
        SetFloat(eSubDivRecordSpineLength, 10.0f);
        SetInt(eSubDivRecordSpineLengthStyle, 0);
        switch (eCase)
        {
        case eNoParent:
            m_node.LinkTo(nullptr, true);
            break;
        case eBranchParent:
            m_node.LinkTo(&branch, true);
            break;
        case eZeroLength:
            SetFloat(eSubDivRecordSpineLength, 0.0f);
            break;
        case eRelativeOnZeroLengthParent:
            UseSubDivParent();
            m_parent.m_fLength = 0.0f;
            SetInt(eSubDivRecordSpineLengthStyle, 1);
            break;
        case eAttachmentRefused:
            UseSubDivParent();
            m_parent.m_nResult = 1;
            m_parent.m_vecGivenFaces = {4, 7};
            break;
        }
        EXPECT_FALSE(Place());
        ExpectDiscarded(m_node);
        EXPECT_EQ(TakeReports(105), 1);
        EXPECT_EQ(m_node.m_bAttachFailed, eCase == eAttachmentRefused);
        if (eCase == eAttachmentRefused)
        {
            EXPECT_EQ(m_parent.m_vecReleased, (std::vector<int32_t>{4, 7})); // the claimed faces go back
            EXPECT_TRUE(m_node.m_vecUsedParentFaces.empty());
        }
        m_node.LinkTo(nullptr, true);
        m_parent.LinkTo(nullptr, true);
        m_node.LinkTo(&m_cage, true);
    }
    // A valid placement reports it too, and clears the faults of the last one.
    m_node.MarkSubDDirty();
    EXPECT_TRUE(Place());
    EXPECT_EQ(TakeReports(105), 1);
    EXPECT_FALSE(m_node.IsSubDDirty());
    EXPECT_FALSE(m_node.m_bAttachFailed);
}

TEST_F(SubDivPlacement, PointCountsLengthsAndRadii)
{
    for (const auto& [nAccuracy, nPoints] : {std::pair{0, 2}, {1, 2}, {2, 2}, {3, 3}, {11, 11}})
    {
        SetInt(eSubDivRecordSegmentsAccuracy, nAccuracy);
        ASSERT_TRUE(Place());
        EXPECT_EQ(Spine().size(), static_cast<size_t>(nPoints)) << nAccuracy;
        EXPECT_EQ(m_node.m_fLength, 10.0f);
    }
    // The edit's offset counts with the value.
    SNodeEdit sEdit;
    sEdit.nOffset = -8;
    m_node.m_aEdits.push_back(sEdit);
    m_node.m_pPropertyValues[eSubDivRecordSegmentsAccuracy].nEditIndex = 0;
    ASSERT_TRUE(Place());
    EXPECT_EQ(Spine().size(), 3u);

    // "Spine:Length %" of a cage, which counts as length 1, scaled by the node's size.
    SetInt(eSubDivRecordSpineLengthStyle, 1);
    SetFloat(eSubDivRecordSpineLengthPercent, 0.5f);
    m_node.SetLocalSizeScalar(3.0f);
    ASSERT_TRUE(Place());
    EXPECT_EQ(m_node.m_fLength, 1.5f);
    m_node.SetLocalSizeScalar(1.0f);

    struct SRadiusCase
    {
            int nStyle;
            float fValue;
            float fParentRadius; // negative: unknown
            float fRadius;
    };
    const SRadiusCase aCases[] = {
        {1, 2.0f, 1.0f, 1.0f}, {1, 2.0f, -1.0f, 2.0f}, {1, 0.5f, 1.0f, 0.5f},
        {0, 3.0f, 1.0f, 1.0f}, {0, 3.0f, -1.0f, 3.0f}, {0, 0.5f, 1.0f, 0.5f},
    };
    for (const SRadiusCase& sCase : aCases)
    {
        SetInt(eSubDivRecordBranchRadiusStyle, sCase.nStyle);
        SetFloat(sCase.nStyle == 1 ? eSubDivRecordBranchRelativeRadius : eSubDivRecordBranchAbsoluteRadius,
                 sCase.fValue);
        m_cage.m_fAttachRadius = sCase.fParentRadius;
        ASSERT_TRUE(Place());
        EXPECT_EQ(m_node.m_fRadius, sCase.fRadius) << sCase.nStyle << " " << sCase.fValue << " " << sCase.fParentRadius;
    }
    // A forced ring size brings its own radius.
    m_node.m_nForcedRingSize = 6;
    m_node.m_fForcedRadius = 0.25f;
    ASSERT_TRUE(Place());
    EXPECT_EQ(m_node.m_fRadius, 0.25f);
}

TEST_F(SubDivPlacement, AStraightSpineRunsAlongTheTiltedRolledPlacement)
{
    FlattenProfile(eSubDivRecordSpineRoll, 1);
    m_node.m_fSink = 0.5f;
    struct SCase
    {
            float fStartAngle;
            float fRoll;
            OxaVec3 vecDirection;
            OxaVec3 vecSide;
    };
    const float c = std::sqrt(0.5f);
    const SCase aCases[] = {
        {0.0f, 0.0f, OxaVec3(0, 0, 1), OxaVec3(1, 0, 0)},
        {0.5f, 0.0f, OxaVec3(0, 1, 0), OxaVec3(1, 0, 0)}, // 90 degrees towards the normal
        {0.25f, 0.0f, OxaVec3(0, c, c), OxaVec3(1, 0, 0)},
        {0.0f, 0.25f, OxaVec3(0, 0, 1), OxaVec3(c, c, 0)}, // 45 degrees about the direction
        {0.0f, 1.0f, OxaVec3(0, 0, 1), OxaVec3(-1, 0, 0)},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << sCase.fStartAngle << " " << sCase.fRoll);
        SetFloat(eSubDivRecordSpineStartAngle, sCase.fStartAngle);
        SetFloat(eSubDivRecordSpineRoll, sCase.fRoll);
        ASSERT_TRUE(Place());
        ASSERT_EQ(Spine().size(), 11u);
        // The first point is the node's position set back along the direction by the sink.
        ExpectNearVector(Spine().front().m_vecPosition, sCase.vecDirection * -0.5f);
        for (size_t k = 0; k < Spine().size(); ++k)
        {
            ExpectNearVector(Spine()[k].m_vecAxisC, sCase.vecDirection);
            ExpectNearVector(Spine()[k].m_vecAxisA, sCase.vecSide);
            if (k + 1 < Spine().size())
            {
                const OxaVec3 vecStep = Spine()[k + 1].m_vecPosition - Spine()[k].m_vecPosition;
                ExpectNearVector(vecStep, sCase.vecDirection * 1.0f, 1e-5f);
            }
        }
        ExpectOrthonormalRightHanded(Spine());
    }
}

TEST_F(SubDivPlacement, OnASubDivParentTheSpineStartsOnItsSurfaceAndHandsOverItsSpreads)
{
    UseSubDivParent();
    SetFloat(eSubDivRecordBranchAbsoluteRadius, 0.5f);
    SetFloat(eSubDivRecordBranchIntersectionUpperSpread, 0.2f);
    SetFloat(eSubDivRecordBranchIntersectionLowerSpread, 0.3f);
    struct SCase
    {
            float fStartAngle;
            float fUpper, fLower; // handed to the parent
            float fOut;           // how far the first point moves out along the normal
    };
    const SCase aCases[] = {
        {0.0f, 0.2f, 0.3f * 5.0f, 0.5f},                    // k = 5 below 90 degrees widens the lower spread
        {0.5f, 0.2f, 0.3f, 0.0f},                           // at right angles neither, and the start stays on the axis
        {0.75f, 0.2f * 3.0f, 0.3f, 0.5f * std::sqrt(0.5f)}, // k = 3 above 90 degrees widens the upper spread
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.fStartAngle);
        SetFloat(eSubDivRecordSpineStartAngle, sCase.fStartAngle);
        m_parent.m_nAttachCalls = 0;
        ASSERT_TRUE(Place());
        EXPECT_EQ(m_parent.m_nAttachCalls, 1);
        EXPECT_NEAR(m_parent.m_afHanded[0], 0.5f, 1e-6f);
        EXPECT_NEAR(m_parent.m_afHanded[1], sCase.fUpper, 1e-6f);
        EXPECT_NEAR(m_parent.m_afHanded[2], sCase.fLower, 1e-6f);
        EXPECT_EQ(m_parent.m_afHanded[3], 1.0f);
        ExpectNearVector(Spine().front().m_vecPosition, OxaVec3(0.0f, sCase.fOut, 0.0f), 1e-5f);
    }
    // A parent without a cage above it does not serve the node.
    m_parent.LinkTo(nullptr, true);
    m_parent.m_nAttachCalls = 0;
    EXPECT_FALSE(Place());
    EXPECT_EQ(m_parent.m_nAttachCalls, 0);
    ExpectDiscarded(m_node);
}

TEST_F(SubDivPlacement, AHandDrawnNodeTakesTheHandDrawnSpine)
{
    ASSERT_TRUE(Place());
    m_node.m_pHandDrawn = new SHandDrawnData;
    m_node.m_vecRawSpine.assign(4, SFrameVertex()); // what the drawn spine left
    EXPECT_TRUE(Place());
    EXPECT_EQ(Spine().size(), 4u); // the generated spine (11 points) did not run
}

TEST_F(SubDivPlacement, TheTwoStreamsStartFromTheSeedAndAdvanceByFixedDraws)
{
    struct SCase
    {
            uint32_t uiSeed;
            unsigned uStartA, uStartB;
    };
    // 7 x 2147483648 wraps to 2147483648 in 32 bits.
    const SCase aCases[] = {{0u, 0u, 0u},
                            {15000u, 105000u % 9999u, 15000u % 9999u},
                            {2147483648u, 2147483648u % 9999u, 2147483648u % 9999u}};
    SetInt(eSubDivRecordSpinePerturbanceEnabled, 1);
    for (const SCase& sCase : aCases)
    {
        uint32_t uiA = 1;
        uint32_t uiB = 1;
        CSubDivNode::GetStreamStarts(static_cast<int64_t>(sCase.uiSeed), uiA, uiB);
        EXPECT_EQ(uiA, sCase.uStartA) << sCase.uiSeed;
        EXPECT_EQ(uiB, sCase.uStartB) << sCase.uiSeed;
        // The value slot holds the seed's 32 bits, as the generator stores 2147483648.
        m_node.m_pPropertyValues[eSubDivRecordSpinePerturbanceSeed].uiValue = sCase.uiSeed;
        for (const int N : {2, 11, 4000})
        {
            SetInt(eSubDivRecordSegmentsAccuracy, N);
            ASSERT_TRUE(Place());
            EXPECT_EQ(m_node.m_auiStreamCursors[0], (sCase.uStartA + 3u * static_cast<unsigned>(N)) % 10000u) << N;
            EXPECT_EQ(m_node.m_auiStreamCursors[1], (sCase.uStartB + 2u * static_cast<unsigned>(N)) % 10000u) << N;
        }
    }
}

TEST_F(SubDivPlacement, JinksComeAtTheFourthPowerOfTheFrequencyAndTheSpineRepeats)
{
    // Jinks only: no disturbance, constant profiles, a jink of 90 degrees.
    SetInt(eSubDivRecordSpinePerturbanceEnabled, 1);
    SetFloat(eSubDivRecordSpinePerturbanceDisturbance, 0.0f);
    SetFloat(eSubDivRecordSpinePerturbanceJinkAmount, 1.0f);
    FlattenProfile(eSubDivRecordSpinePerturbanceJinkFrequency, 1);
    FlattenProfile(eSubDivRecordSpinePerturbanceJinkAmount, 1);
    const int N = 200;
    SetInt(eSubDivRecordSegmentsAccuracy, N);
    SetFloat(eSubDivRecordSpineLength, 199.0f);
    for (const float fFrequency : {0.5f, 0.9f})
    {
        SetFloat(eSubDivRecordSpinePerturbanceJinkFrequency, fFrequency);
        for (const uint32_t uiSeed : {15000u, 77u})
        {
            SCOPED_TRACE(testing::Message() << fFrequency << " " << uiSeed);
            m_node.m_pPropertyValues[eSubDivRecordSpinePerturbanceSeed].uiValue = uiSeed;
            ASSERT_TRUE(Place());
            const std::vector<SFrameVertex> vecSpine = Spine();
            // Where the jinks must come: a draw below f^4 more than the spacing (0.1 x 199 + 1, so 20) after the
            // last one; the first draw of A at each point is the test.
            uint32_t uiA = 0;
            uint32_t uiB = 0;
            CSubDivNode::GetStreamStarts(uiSeed, uiA, uiB);
            const float fChance = fFrequency * fFrequency * fFrequency * fFrequency;
            int nLast = 0;
            std::vector<int> vecExpected;
            for (int k = 0; k < N; ++k)
            {
                const float r = RandomTable[(uiA + 1u + 3u * static_cast<unsigned>(k)) % RandomTableSize];
                if (r < fChance && k > nLast + 20)
                {
                    vecExpected.push_back(k);
                    nLast = k;
                }
            }
            ASSERT_FALSE(vecExpected.empty());
            // A jink bends the spine right after its point; elsewhere it runs straight on.
            std::vector<int> vecBends;
            for (int k = 1; k + 1 < N; ++k)
            {
                const OxaVec3 vecIn = vecSpine[k].m_vecPosition - vecSpine[k - 1].m_vecPosition;
                const OxaVec3 vecOut = vecSpine[k + 1].m_vecPosition - vecSpine[k].m_vecPosition;
                if (Dot(vecIn.Normalized(), vecOut.Normalized()) < 0.99999f)
                    vecBends.push_back(k);
            }
            EXPECT_EQ(vecBends, vecExpected);
            ExpectOrthonormalRightHanded(vecSpine);
            // The same inputs give the same spine, bit for bit.
            ASSERT_TRUE(Place());
            EXPECT_TRUE(SameSpine(Spine(), vecSpine));
        }
    }
}

TEST_F(SubDivPlacement, DisturbanceChangesWithTheSeedOnly)
{
    SetInt(eSubDivRecordSpinePerturbanceEnabled, 1);
    SetInt(eSubDivRecordSpinePerturbanceSeed, 15000);
    ASSERT_TRUE(Place());
    const std::vector<SFrameVertex> vecFirst = Spine();
    ASSERT_TRUE(Place());
    EXPECT_TRUE(SameSpine(Spine(), vecFirst));
    ExpectOrthonormalRightHanded(Spine());
    // Not straight: the default disturbance turns every point.
    EXPECT_GT((vecFirst.back().m_vecPosition - OxaVec3(0, 0, 10)).Length(), 0.01f);
    SetInt(eSubDivRecordSpinePerturbanceSeed, 15001);
    ASSERT_TRUE(Place());
    EXPECT_FALSE(SameSpine(Spine(), vecFirst));
    // Off, the same seed gives the straight spine.
    SetInt(eSubDivRecordSpinePerturbanceEnabled, 0);
    ASSERT_TRUE(Place());
    ExpectNearVector(Spine().back().m_vecPosition, OxaVec3(0, 0, 10));
}

TEST_F(SubDivPlacement, ForcesThatDoNotActChangeNothing)
{
    // The spine runs along +x; the Direction force pulls along -z.
    m_node.m_fAlignment = 0.0f;
    m_cage.m_matFrame = OxaMatrix3::FromColumns(OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), OxaVec3(1, 0, 0));
    ASSERT_TRUE(Place());
    const std::vector<SFrameVertex> vecStraight = Spine();
    CForceObject* pForce = AddDirectionForce(0.2f, m_node);
    ASSERT_TRUE(Place());
    const std::vector<SFrameVertex> vecBent = Spine();
    EXPECT_LT(vecBent.back().m_vecPosition.z, -0.5f); // the force acts
    ExpectOrthonormalRightHanded(vecBent);

    enum ECase
    {
        eEditOff,
        eKnockout,
        eNodeRefusesForces,
    };
    for (const ECase eCase : {eEditOff, eKnockout, eNodeRefusesForces})
    {
        SCOPED_TRACE(static_cast<int>(eCase));
        m_node.m_aEdits.clear();
        m_node.m_aForces.back().nEditIndex = -1;
        m_node.SetState(CNode::c_uiStateAllowForces, true);
        pForce->m_pType->SetClampedInt(CForceObject::eForceDirection);
        switch (eCase)
        {
        case eEditOff: {
            SNodeEdit sEdit;
            sEdit.nOverride = 2;
            m_node.m_aEdits.push_back(sEdit);
            m_node.m_aForces.back().nEditIndex = 0;
            break;
        }
        case eKnockout:
            pForce->m_pType->SetClampedInt(CForceObject::eForceKnockout);
            break;
        case eNodeRefusesForces:
            m_node.SetState(CNode::c_uiStateAllowForces, false);
            break;
        }
        ASSERT_TRUE(Place());
        EXPECT_TRUE(SameSpine(Spine(), vecStraight));
    }
}

TEST_F(SubDivPlacement, APullStraightBackReversesTheSpineAndKeepsItRightHanded)
{
    // The spine runs along +z; the Direction force pulls along -z twice as hard as the spine goes (the force's
    // own strength is 0.5), and the start frame is left as the cage gives it.
    m_node.m_fAlignment = 0.0f;
    AddDirectionForce(4.0f, m_node);
    ASSERT_TRUE(Place());
    for (size_t k = 0; k < Spine().size(); ++k)
    {
        ExpectNearVector(Spine()[k].m_vecAxisC, OxaVec3(0, 0, -1));
        ExpectNearVector(Spine()[k].m_vecAxisA, OxaVec3(1, 0, 0)); // the half turn is about the side row
    }
    ExpectNearVector(Spine().back().m_vecPosition, OxaVec3(0, 0, -10));
    ExpectOrthonormalRightHanded(Spine());
}

TEST_F(SubDivPlacement, ABlockedStepEndsTheForcesAndADestroyingHitDiscards)
{
    // The spine runs along +x and bends towards -z; a pruning box stands ahead of it.
    m_node.m_fAlignment = 0.0f;
    m_cage.m_matFrame = OxaMatrix3::FromColumns(OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), OxaVec3(1, 0, 0));
    AddDirectionForce(0.3f, m_node);
    ASSERT_TRUE(Place());
    const std::vector<SFrameVertex> vecFree = Spine();
    AddCollisionBox(OxaVec3(6.0f, 0.0f, -2.5f), CForceObject::eCollidePrune, m_node);
    ASSERT_TRUE(Place());
    const std::vector<SFrameVertex>& vecBlocked = Spine();
    ASSERT_EQ(vecBlocked.size(), vecFree.size());
    // The point k whose step met the box: the spines agree up to k + 1 and part after it.
    size_t nFirstApart = 0;
    while (nFirstApart < vecFree.size() && vecFree[nFirstApart].m_vecPosition == vecBlocked[nFirstApart].m_vecPosition)
        ++nFirstApart;
    ASSERT_LT(nFirstApart, vecFree.size()) << "the box stopped nothing";
    ASSERT_GE(nFirstApart, 3u);
    const size_t k = nFirstApart - 2;
    // From k + 1 on no force bends the spine: it runs on straight.
    const OxaVec3 vecStep = vecBlocked[k + 2].m_vecPosition - vecBlocked[k + 1].m_vecPosition;
    for (size_t m = k + 1; m + 1 < vecBlocked.size(); ++m)
        ExpectNearVector(vecBlocked[m + 1].m_vecPosition - vecBlocked[m].m_vecPosition, vecStep, 1e-5f);
    ExpectOrthonormalRightHanded(vecBlocked);

    // A destroying box on the way discards the node and hands its claimed faces back.
    m_node.m_aForces.clear();
    m_cage.m_matFrame = OxaMatrix3();
    UseSubDivParent();
    SetFloat(eSubDivRecordBranchAbsoluteRadius, 0.1f); // starts 0.1 out from the parent's axis, through the box
    m_parent.m_vecGivenFaces = {2, 3, 5};
    AddCollisionBox(OxaVec3(0.0f, 0.0f, 6.0f), CForceObject::eCollideDestroy, m_node);
    EXPECT_FALSE(Place());
    ExpectDiscarded(m_node);
    EXPECT_EQ(m_parent.m_vecReleased, (std::vector<int32_t>{2, 3, 5}));
}

TEST_F(SubDivPlacement, AnUnknownCollisionAnswerIsReportedAndTheSpineGoesOn)
{
    AddDirectionForce(0.0f, m_node);
    m_node.m_mapAnswers = {{3, 7}};
    ASSERT_TRUE(Place());
    EXPECT_EQ(Spine().size(), 11u);
    EXPECT_EQ(m_node.m_nCalls, 11); // every point tested: the unknown answer stopped nothing
    EXPECT_NE(m_sysApp.GetPrintedText().find("Invalid collision type."), std::string::npos)
        << m_sysApp.GetPrintedText();
}

TEST_F(SubDivPlacement, TheGeneratorHandsOverSeedsUpToTheTopOfTheirRange)
{
    auto* pSeed = dynamic_cast<CSplineProperty*>(m_pGenerator->FindProperty("Spine:Perturbance:Seed"));
    ASSERT_NE(pSeed, nullptr);
    for (const uint32_t uiSeed : {0u, 15000u, 2147483648u})
    {
        pSeed->m_fVariance = 0.0f;
        pSeed->SetValue(static_cast<float>(uiSeed));
        pSeed->NotifyValuesChanged();
        m_pGenerator->ComputeNodePropertyValues(&m_node, false, true);
        EXPECT_EQ(m_node.m_pPropertyValues[eSubDivRecordSpinePerturbanceSeed].uiValue, uiSeed);
    }
}
