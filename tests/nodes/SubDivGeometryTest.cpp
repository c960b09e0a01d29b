// The SubDiv node's geometry phase: materials, ring positions, frames and wind data; the cage rings with their
// texture coordinates, squeeze, flares and displacement; the ring, junction and cap polygons handed to the cage;
// and counts from model files that must stay bounded.
#include "MeshChecker.h"
#include "RecordingSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CageContribution.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
constexpr float c_fTolerance = 1e-4f;

// A SubDiv node whose parent answers the material keys as the test sets them.
class CMaterialParent : public CSubDivNode
{
    public:
        int GetMaterialForProperty(int nCode, int& nUvArea) override
        {
            m_nAskedKey = nCode;
            nUvArea = -10;
            return m_nAnswer;
        }
        bool EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float /*fStartPercent*/, float /*fAngle*/, float& fAttachRadius,
                           SWeldPoint* /*pWeldPoint*/, uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/,
                           int /*nMode*/) override
        {
            vecPos = m_vecPos;
            matFrame = m_matFrame;
            matAttachFrame = m_matFrame;
            fDistance = 0.0f;
            fAttachRadius = 2.0f;
            return true;
        }
        int AttachChild(OxaVec3& /*vecPosition*/, float& /*fAttachmentAngle*/, float& /*fParentUTiles*/,
                        const OxaMatrix3& /*matChildFrame*/, std::vector<SSubDivCageVertex>& /*vecRing*/,
                        float /*fRadius*/, float /*fUpperSpread*/, float /*fLowerSpread*/, float /*fExtra*/,
                        std::vector<int32_t>& /*vecUsedFaces*/, bool /*bFlag*/) override
        {
            return 0;
        }
        void GetWindData(float* pWindData, int /*nAnchorIndex*/, int /*nChildIndex*/, int& nLevels, bool /*bFlag*/,
                         float /*fPosition*/) const override
        {
            for (int i = 0; i < 12; ++i)
                pWindData[i] = 100.0f + static_cast<float>(i);
            if (m_fWind0 != 0.0f)
                pWindData[0] = m_fWind0;
            nLevels = m_nWindLevel;
        }
        int m_nAnswer = 0;
        int m_nAskedKey = -1;
        float m_fWind0 = 0.0f;
};

// A cage at the origin with the identity frame (side x, normal y, direction z) and a SubDiv node on it with the
// template's defaults, but a straight unperturbed spine of 11 points and length 10 along z.
class SubDivGeometry : public ::testing::Test
{
    protected:
        SubDivGeometry()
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
            m_model.m_sWindConfig.Type = 9;
            SetInt(eSubDivRecordSegmentsAccuracy, 11);
            SetFloat(eSubDivRecordSpineLength, 10.0f);
            SetInt(eSubDivRecordSpinePerturbanceEnabled, 0);
            SetFloat(eSubDivRecordSpinePerturbanceReturn, 0.0f);
            SetFloat(eSubDivRecordBranchAbsoluteRadius, 1.0f);
            SetInt(eSubDivRecordSegmentsLengthStyle, 1);
            SetInt(eSubDivRecordSegmentsAbsoluteLength, 4);
            SetInt(eSubDivRecordSegmentsRadial, 8);
            SetFloat(eSubDivRecordCapLip, 0.0f);
            // A constant radius: the template's profile tapers to 0 at the tip.
            FlattenProfile(eSubDivRecordBranchAbsoluteRadius, 1);
        }
        ~SubDivGeometry() override
        {
            m_node.LinkTo(nullptr, true);
            m_parent.LinkTo(nullptr, true);
        }

        void SetFloat(int nRecord, float fValue) { m_node.m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int32_t nValue) { m_node.m_pPropertyValues[nRecord].nValue = nValue; }
        // An edit of the record with the integer or float offset.
        SNodeEdit& Edit(int nRecord)
        {
            const size_t i = m_node.m_aEdits.size();
            m_node.m_aEdits.resize(i + 1);
            m_node.m_pPropertyValues[nRecord].nEditIndex = static_cast<int32_t>(i);
            return m_node.m_aEdits.back();
        }
        void UseSubDivParent()
        {
            m_node.LinkTo(nullptr, true);
            m_parent.LinkTo(&m_cage, true);
            m_parent.m_fLength = 5.0f;
            m_parent.SetState(CNode::c_uiStateValidPosition, true);
            m_node.LinkTo(&m_parent, true);
        }
        // The profile of record nRecord made a constant.
        void FlattenProfile(int nRecord, int nPreset)
        {
            auto* pCurve =
                static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)]);
            pCurve->AllocateProfileSpline();
            pCurve->GetProfileSpline()->SetPreset(nPreset);
        }
        void Compute()
        {
            ASSERT_TRUE(m_node.ComputePlacement());
            m_node.ComputeGeometry();
        }
        int ListedCount() const
        {
            int n = 0;
            for (const SCageContribution& sContribution : m_cage.m_vecContributions)
                n += sContribution.m_pNode == &m_node ? 1 : 0;
            return n;
        }
        size_t Segments() const
        {
            return m_node.m_vecFrames.empty() ? 0 : static_cast<size_t>(m_node.m_vecFrames.front().m_nVertexCount);
        }
        // A straight raw spine of nPoints along z with the identity frames, and a valid position.
        void SetRawSpine(size_t nPoints)
        {
            m_node.m_vecRawSpine.assign(nPoints, SFrameVertex());
            for (size_t k = 0; k < nPoints; ++k)
                m_node.m_vecRawSpine[k].m_vecPosition = OxaVec3(0.0f, 0.0f, static_cast<float>(k));
            m_node.m_fLength = static_cast<float>(nPoints > 0 ? nPoints - 1 : 0);
            m_node.m_fRadius = 1.0f;
            m_node.SetState(CNode::c_uiStateValidPosition, true);
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
        CCageNode m_cageTemplate;
        CSubDivNode m_template;
        std::unique_ptr<CGenerator> m_pCageGenerator;
        std::unique_ptr<CGenerator> m_pGenerator;
        CCageNode m_cage;
        CMaterialParent m_parent;
        CMaterialParent m_node;
};
} // namespace

TEST_F(SubDivGeometry, MaterialsRingPositionsAndFrames)
{
    // A "Materials:Branch" edit of -1 means 0, and 0 asks the parent with key 64; the cap asks with 65.
    UseSubDivParent();
    m_parent.m_nAnswer = 7;
    Edit(eSubDivRecordMaterialsBranch).nOffset = -1;
    SetInt(eSubDivRecordMaterialsBranch, 3);
    SetInt(eSubDivRecordMaterialsCap, 0);
    Compute();
    EXPECT_EQ(m_node.m_nBranchMaterial, 7);
    EXPECT_EQ(m_node.m_nCapMaterial, 7);
    EXPECT_EQ(m_parent.m_nAskedKey, 65);
    int nUv = 0;
    EXPECT_EQ(m_node.CSubDivNode::GetMaterialForProperty(64, nUv), 7);
    EXPECT_EQ(nUv, -10);
    m_node.m_nCapMaterial = 9;
    EXPECT_EQ(m_node.CSubDivNode::GetMaterialForProperty(65, nUv), 9);
    EXPECT_EQ(m_node.CSubDivNode::GetMaterialForProperty(66, nUv), 0);

    // On a SubDiv parent with "Branch:Intersection:Smooth" 0 the positions start 0, 0.05 r / L.
    SetFloat(eSubDivRecordBranchIntersectionSmooth, 0.0f);
    Compute();
    ASSERT_GE(m_node.m_vecFrames.size(), 3u);
    EXPECT_EQ(m_node.m_vecFrames[0].m_fT, 0.0f);
    EXPECT_NEAR(m_node.m_vecFrames[1].m_fT, 0.05f * 2.0f / m_node.m_fLength, 1e-6f);
    for (size_t i = 2; i < m_node.m_vecFrames.size(); ++i)
        EXPECT_GE(m_node.m_vecFrames[i].m_fT, 1.5f * m_node.m_vecFrames[1].m_fT);
}

TEST_F(SubDivGeometry, CountsAndInterpolationOfTheFrames)
{
    // A relative length so short that the count falls below 2 still gives the positions of 2 steps.
    SetInt(eSubDivRecordSegmentsLengthStyle, 0);
    SetFloat(eSubDivRecordSegmentsRelativeLength, 0.01f);
    Compute();
    EXPECT_EQ(m_node.m_vecFrames.size(), 3u);
    // An absolute count of 4 gives five frames; the distances add up along the straight spine.
    SetInt(eSubDivRecordSegmentsLengthStyle, 1);
    FlattenProfile(eSubDivRecordSegmentsAbsoluteLength, 1);
    Compute();
    ASSERT_EQ(m_node.m_vecFrames.size(), 5u);
    EXPECT_NEAR(m_node.m_fCageLength, m_node.m_fLength, 1e-3f);
    EXPECT_NEAR(m_node.m_vecFrames.back().m_fDistance, m_node.m_fCageLength, 1e-6f);

    // Two raw points and t = 1: i0 = i1 = 1 and u = 0, the last point itself.
    SetRawSpine(2);
    m_node.m_vecRawSpine[1].m_vecAxisA = OxaVec3(0.0f, 1.0f, 0.0f);
    m_node.m_vecRawSpine[1].m_vecAxisB = OxaVec3(-1.0f, 0.0f, 0.0f);
    m_node.ComputeGeometry();
    ASSERT_EQ(m_node.m_vecFrames.size(), 5u);
    EXPECT_EQ(m_node.m_vecFrames.back().m_vecPosition, OxaVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(m_node.m_vecFrames.back().m_vecAxisA, OxaVec3(0.0f, 1.0f, 0.0f));

    // With three frames only the middle one is smoothed: it is the mean of its neighbours, orthonormalised.
    SetInt(eSubDivRecordSegmentsAbsoluteLength, 2);
    SetRawSpine(3);
    m_node.m_vecRawSpine[0].m_vecAxisA = OxaVec3(0.0f, 1.0f, 0.0f);
    m_node.m_vecRawSpine[0].m_vecAxisB = OxaVec3(-1.0f, 0.0f, 0.0f);
    m_node.ComputeGeometry();
    ASSERT_EQ(m_node.m_vecFrames.size(), 3u);
    EXPECT_EQ(m_node.m_vecFrames[0].m_vecAxisA, OxaVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_node.m_vecFrames[2].m_vecAxisA, OxaVec3(1.0f, 0.0f, 0.0f));
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(m_node.m_vecFrames[1].m_vecAxisA.x, h, c_fTolerance);
    EXPECT_NEAR(m_node.m_vecFrames[1].m_vecAxisA.y, h, c_fTolerance);
    EXPECT_NEAR(Dot(m_node.m_vecFrames[1].m_vecAxisA, m_node.m_vecFrames[1].m_vecAxisB), 0.0f, c_fTolerance);

    // Sheared raw frames come out orthonormal in row order: row 0 kept, row 1 without its part along row 0, row 2
    // without its parts along both.
    SetRawSpine(2);
    for (SFrameVertex& s : m_node.m_vecRawSpine)
    {
        s.m_vecAxisA = OxaVec3(2.0f, 0.0f, 0.0f);
        s.m_vecAxisB = OxaVec3(1.0f, 1.0f, 0.0f);
        s.m_vecAxisC = OxaVec3(0.0f, 1.0f, 1.0f);
    }
    m_node.ComputeGeometry();
    ASSERT_EQ(m_node.m_vecFrames.size(), 3u);
    for (const SFrameVertex& s : m_node.m_vecFrames)
    {
        EXPECT_NEAR((s.m_vecAxisA - OxaVec3(1.0f, 0.0f, 0.0f)).Length(), 0.0f, c_fTolerance);
        EXPECT_NEAR((s.m_vecAxisB - OxaVec3(0.0f, 1.0f, 0.0f)).Length(), 0.0f, c_fTolerance);
        EXPECT_NEAR((s.m_vecAxisC - OxaVec3(0.0f, 0.0f, 1.0f)).Length(), 0.0f, c_fTolerance);
    }
}

TEST_F(SubDivGeometry, WindDataOfTheFrames)
{
    struct SCase
    {
            int nWindType;
            bool bApply;
            int nParentLevel;
    };
    for (const SCase& c : {SCase{6, true, 0}, SCase{5, true, 2}, SCase{5, true, 0}, SCase{5, false, 1}})
    {
        SCOPED_TRACE(c.nWindType * 100 + c.nParentLevel);
        m_model.m_sWindConfig.Type = c.nWindType;
        UseSubDivParent();
        m_parent.m_nWindLevel = c.nParentLevel;
        SetInt(eSubDivRecordWindApply, c.bApply ? 1 : 0);
        SetFloat(eSubDivRecordWindWeight, 0.5f);
        SetFloat(eSubDivRecordWindRotation, 0.25f);
        FlattenProfile(eSubDivRecordWindWeight, 1);
        Compute();
        ASSERT_FALSE(m_node.m_vecFrames.empty());
        for (const SFrameVertex& sFrame : m_node.m_vecFrames)
        {
            if (c.nWindType == 6)
            {
                // Wind type 6 keeps the defaults: eight zeros, then 50.5099 twice.
                EXPECT_EQ(sFrame.m_aWindData[0], 0.0f);
                EXPECT_EQ(sFrame.m_aWindData[8], 50.5099f);
                EXPECT_EQ(sFrame.m_aWindData[9], 50.5099f);
            }
            else if (!c.bApply || c.nParentLevel == 2)
            {
                // Below a level-2 parent the node does not apply its own wind: the parent's record everywhere.
                for (int i = 0; i < 12; ++i)
                    EXPECT_EQ(sFrame.m_aWindData[i], 100.0f + static_cast<float>(i));
            }
            else
            {
                // Level 0 parent: the node becomes level 1, its weight packed with the rotation's fraction.
                EXPECT_EQ(m_node.m_nWindLevel, 1);
                EXPECT_EQ(sFrame.m_aWindData[0], std::trunc(0.5f * 1.0f * 1000.0f) + 0.25f);
                EXPECT_EQ(sFrame.m_aWindData[1], m_node.m_aWindParams[1]);
                EXPECT_EQ(sFrame.m_aWindData[4], 0.0f);
            }
        }
        if (c.nParentLevel == 2)
        {
            EXPECT_EQ(m_node.m_nWindLevel, 2);
        }
    }
    // No rotation: the direction is row 0 of every frame (x), packed as x 100, y 50, z 50.
    m_model.m_sWindConfig.Type = 5;
    m_parent.m_nWindLevel = 0;
    SetInt(eSubDivRecordWindApply, 1);
    SetFloat(eSubDivRecordWindRotation, 0.0f);
    Compute();
    EXPECT_NEAR(m_node.m_aWindParams[1], 100.0f + 0.5f + 0.005f, 1e-4f);
    EXPECT_EQ(m_node.m_aWindParams[0], 0.5f);
}

TEST_F(SubDivGeometry, RingSizesStartAnglesAndTiles)
{
    struct SCase
    {
            int nRadial;
            int nForced;
            int nAttachment;
            size_t nSegments;
            float fAlpha; // the angle of vertex 0 in degrees
    };
    for (const SCase& c : {SCase{10, -1, 0, 10, 0.0f}, SCase{9, -1, 0, 10, 0.0f}, SCase{10, 9, 0, 8, 135.0f},
                           SCase{1, -1, 0, 4, 0.0f}})
    {
        SCOPED_TRACE(c.nRadial * 100 + c.nForced);
        SetInt(eSubDivRecordSegmentsRadial, c.nRadial);
        m_node.m_nForcedRingSize = c.nForced;
        m_node.m_fForcedRadius = 1.0f;
        Compute();
        ASSERT_EQ(Segments(), c.nSegments);
        EXPECT_EQ(m_node.m_vecCageVertices.size(), c.nSegments * m_node.m_vecFrames.size());
        EXPECT_EQ(m_node.m_vecSeamVertices.size(), m_node.m_vecFrames.size());
        const SFrameVertex& sFrame = m_node.m_vecFrames[1];
        const OxaVec3 v = m_node.m_vecCageVertices[c.nSegments].m_vecPosition - sFrame.m_vecPosition;
        EXPECT_NEAR(std::atan2(v.y, v.x) * 180.0f / c_fPi, c.fAlpha, 1e-3f);
        // The closing vertex: vertex 0's position, base U larger by exactly the tiles.
        for (size_t i = 0; i < m_node.m_vecFrames.size(); ++i)
        {
            const SSubDivCageVertex& sFirst = m_node.m_vecCageVertices[i * c.nSegments];
            const SSubDivCageVertex& sSeam = m_node.m_vecSeamVertices[i];
            EXPECT_NEAR((sSeam.m_vecPosition - sFirst.m_vecPosition).Length(), 0.0f, c_fTolerance);
            EXPECT_EQ(sSeam.m_fBaseU - sFirst.m_fBaseU, m_node.m_fBaseUTiles);
        }
    }
    m_node.m_nForcedRingSize = -1;
    // U tile 0 gives one tile, never 0.
    SetFloat(eSubDivRecordTextureCoordinatesBaseUTile, 0.0f);
    Compute();
    EXPECT_EQ(m_node.m_fBaseUTiles, 1.0f);
    // An absolute U tile of 3 is three tiles.
    SetInt(eSubDivRecordTextureCoordinatesBaseStyle, 3);
    SetFloat(eSubDivRecordTextureCoordinatesBaseUTile, 3.0f);
    Compute();
    EXPECT_EQ(m_node.m_fBaseUTiles, 3.0f);
}

TEST_F(SubDivGeometry, TextureVRunsWithTheDistanceOrTheParameter)
{
    // V tile 2 and V offset 0.25 for both blocks; a flat base V tile curve.
    FlattenProfile(eSubDivRecordTextureCoordinatesBaseVTile, 1);
    SetFloat(eSubDivRecordTextureCoordinatesBaseVTile, 2.0f);
    SetFloat(eSubDivRecordTextureCoordinatesBaseVOffset, 0.25f);
    SetFloat(eSubDivRecordTextureCoordinatesDetailVTile, 2.0f);
    SetFloat(eSubDivRecordTextureCoordinatesDetailVOffset, 0.25f);
    SetInt(eSubDivRecordTextureCoordinatesDetailClampStyle, 3);
    struct SCase
    {
            int nStyle; // 0 V relative (along the distance), 1 V absolute (along the parameter)
            bool bAbsolute;
    };
    for (const SCase& c : {SCase{0, false}, SCase{1, true}})
    {
        SCOPED_TRACE(c.nStyle);
        SetInt(eSubDivRecordTextureCoordinatesBaseStyle, c.nStyle);
        SetInt(eSubDivRecordTextureCoordinatesDetailStyle, c.nStyle);
        Compute();
        ASSERT_EQ(m_node.GetEffectiveSizeScalar(), 1.0f);
        ASSERT_GE(m_node.m_vecFrames.size(), 3u);
        EXPECT_GT(m_node.m_vecFrames.back().m_fDistance, 5.0f);
        for (const SFrameVertex& s : m_node.m_vecFrames)
        {
            const float fExpected = c.bAbsolute ? s.m_fT * 2.0f - 0.25f : 2.0f * s.m_fDistance * 0.075f - 0.25f;
            EXPECT_NEAR(s.m_fV, fExpected, c_fTolerance);
            EXPECT_NEAR(s.m_fV2, fExpected, c_fTolerance);
        }
    }
}

TEST_F(SubDivGeometry, TheStartAngleOnARimIsTheMeanTurnOfItsEdges)
{
    // Two frames along z whose rings lie in the x-y plane; the placement's row 1 (the axis of the sign) along z
    // or against it. The rim is the first ring of 8 turned by the given angle about z.
    UseSubDivParent();
    Compute();
    struct SCase
    {
            float fTurn;
            float fAxisZ;
            bool bHandDrawn;
            float fAlpha;
    };
    for (const SCase& c : {SCase{10.0f, 1.0f, false, 10.0f}, SCase{-10.0f, 1.0f, false, -10.0f},
                           SCase{10.0f, -1.0f, false, -10.0f}, SCase{0.0f, 1.0f, false, 0.0f},
                           SCase{10.0f, 1.0f, true, 100.0f}})
    {
        SCOPED_TRACE(c.fTurn * 10.0f + c.fAxisZ + (c.bHandDrawn ? 1000.0f : 0.0f));
        m_node.m_vecFrames.assign(2, SFrameVertex());
        for (size_t i = 0; i < 2; ++i)
        {
            SFrameVertex& s = m_node.m_vecFrames[i];
            s.m_vecPosition = OxaVec3(0.0f, 0.0f, static_cast<float>(i));
            s.m_vecAxisA = OxaVec3(1.0f, 0.0f, 0.0f);
            s.m_vecAxisB = OxaVec3(0.0f, 1.0f, 0.0f);
            s.m_vecAxisC = OxaVec3(0.0f, 0.0f, 1.0f);
            s.m_fT = static_cast<float>(i);
            s.m_fDistance = static_cast<float>(i);
        }
        m_node.m_matFrame = OxaMatrix3::FromColumns(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, c.fAxisZ),
                                                    OxaVec3(0.0f, -c.fAxisZ, 0.0f));
        m_node.m_vecAttachmentRing.assign(8, SSubDivCageVertex());
        for (size_t k = 0; k < 8; ++k)
        {
            const float a = (static_cast<float>(k) * 45.0f + c.fTurn) * c_fPi / 180.0f;
            m_node.m_vecAttachmentRing[k].m_vecPosition = OxaVec3(std::cos(a), std::sin(a), 0.0f) * 1.5f;
        }
        if (c.bHandDrawn)
            m_node.m_pHandDrawn = new SHandDrawnData(); // the node frees it
        m_node.BuildCageRings();
        ASSERT_EQ(Segments(), 8u);
        const OxaVec3 v = m_node.m_vecCageVertices[0].m_vecPosition;
        EXPECT_NEAR(std::atan2(v.y, v.x) * 180.0f / c_fPi, c.fAlpha, 1e-2f);
    }
}

TEST_F(SubDivGeometry, RingsLieAroundTheSpineAtTheirRadius)
{
    SetInt(eSubDivRecordSegmentsRadial, 8);
    Compute();
    ASSERT_EQ(Segments(), 8u);
    for (size_t i = 0; i < m_node.m_vecFrames.size(); ++i)
    {
        const SFrameVertex& sFrame = m_node.m_vecFrames[i];
        EXPECT_GT(sFrame.m_fRadius, 0.0f);
        for (size_t P = 0; P < 8; ++P)
        {
            const SSubDivCageVertex& v = m_node.m_vecCageVertices[i * 8 + P];
            const OxaVec3 d = v.m_vecPosition - sFrame.m_vecPosition;
            EXPECT_NEAR(d.Length(), sFrame.m_fRadius, c_fTolerance);
            EXPECT_NEAR(Dot(d, sFrame.m_vecAxisC), 0.0f, c_fTolerance); // in the frame's plane
            EXPECT_NEAR(Dot(v.m_vecRadial, d.Normalized()), 1.0f, c_fTolerance);
            EXPECT_NEAR(v.m_fBaseU, m_node.m_fBaseUTiles * static_cast<float>(P) / 8.0f, c_fTolerance);
        }
    }
}

TEST_F(SubDivGeometry, RadiusBelowZeroAndSqueeze)
{
    // A radius below 0 (here the base radius; the curve multiplies it): radius 0, vertices on the centre, zero
    // radial directions.
    SetFloat(eSubDivRecordBranchAbsoluteRadius, -1.0f);
    Compute();
    ASSERT_FALSE(m_node.m_vecFrames.empty());
    for (const SFrameVertex& sFrame : m_node.m_vecFrames)
        EXPECT_EQ(sFrame.m_fRadius, 0.0f);
    for (const SSubDivCageVertex& v : m_node.m_vecCageVertices)
        EXPECT_EQ(v.m_vecRadial, OxaVec3(0.0f, 0.0f, 0.0f));
}

TEST_F(SubDivGeometry, SqueezeFollowsTheSpineDirection)
{
    SetFloat(eSubDivRecordBranchSqueezeAmount, 1.0f);
    SetFloat(eSubDivRecordBranchSqueezeVerticalDampening, 1.0f);
    FlattenProfile(eSubDivRecordBranchSqueezeAmount, 1);
    FlattenProfile(eSubDivRecordBranchSqueezeVerticalDampening, 1);
    // A vertical spine (row 2 along z) with full dampening is not squeezed.
    Compute();
    for (size_t i = 0; i < m_node.m_vecFrames.size(); ++i)
        for (size_t P = 0; P < Segments(); ++P)
            EXPECT_NEAR((m_node.m_vecCageVertices[i * Segments() + P].m_vecPosition - m_node.m_vecFrames[i].m_vecPosition)
                            .Length(),
                        m_node.m_vecFrames[i].m_fRadius, c_fTolerance);
    // A horizontal one (along x, the ring in the y-z plane) is squeezed by the full amount: y meets the centre's.
    SetRawSpine(11);
    for (size_t k = 0; k < 11; ++k)
    {
        SFrameVertex& s = m_node.m_vecRawSpine[k];
        s.m_vecPosition = OxaVec3(static_cast<float>(k), 0.0f, 0.0f);
        s.m_vecAxisA = OxaVec3(0.0f, 1.0f, 0.0f);
        s.m_vecAxisB = OxaVec3(0.0f, 0.0f, 1.0f);
        s.m_vecAxisC = OxaVec3(1.0f, 0.0f, 0.0f);
    }
    m_node.ComputeGeometry();
    float fLargestZ = 0.0f;
    for (size_t i = 0; i < m_node.m_vecFrames.size(); ++i)
        for (size_t P = 0; P < Segments(); ++P)
        {
            const OxaVec3& p = m_node.m_vecCageVertices[i * Segments() + P].m_vecPosition;
            EXPECT_NEAR(p.y, 0.0f, c_fTolerance);
            EXPECT_NEAR(p.x, m_node.m_vecFrames[i].m_vecPosition.x, c_fTolerance);
            fLargestZ = std::max(fLargestZ, std::fabs(p.z));
        }
    EXPECT_NEAR(fLargestZ, 1.0f, c_fTolerance); // z is left alone
}

TEST_F(SubDivGeometry, FlaresAndDisplacement)
{
    // With no displacement map (0.5) and offset 0 every displacement is zero.
    Compute();
    for (const SSubDivCageVertex& v : m_node.m_vecCageVertices)
        EXPECT_EQ(v.m_vecDisplacement, OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(m_node.m_vecFlares.empty());

    // One flare lies at 2 pi (r + balance (0 - r)) + phase.
    SetInt(eSubDivRecordBranchFlaresNumber, 1);
    SetInt(eSubDivRecordBranchFlaresSeed, 1234);
    SetFloat(eSubDivRecordBranchFlaresBalance, 0.25f);
    Compute();
    ASSERT_EQ(m_node.m_vecFlares.size(), 1u);
    const unsigned s0 = 1234u % 9999u;
    const float fPhase = RandomTable[s0 + 1] * c_fTwoPi;
    const float r = RandomTable[s0 + 2] * 0.9f + 0.1f;
    float fAngle = c_fTwoPi * (r + 0.25f * (0.0f - r)) + fPhase;
    if (fAngle > c_fTwoPi)
        fAngle -= c_fTwoPi;
    EXPECT_FLOAT_EQ(m_node.m_vecFlares[0].m_fAngle, fAngle);
    // Flares push outwards where their contribution is on.
    SetInt(eSubDivRecordBranchFlaresNumber, 4);
    SetFloat(eSubDivRecordBranchFlaresContribution, 1.0f);
    FlattenProfile(eSubDivRecordBranchFlaresContribution, 1);
    SetFloat(eSubDivRecordBranchFlaresHeight, 5.0f);
    Compute();
    const std::vector<SSubDivCageVertex> vecFirst = m_node.m_vecCageVertices;
    float fLargest = 0.0f;
    for (const SSubDivCageVertex& v : vecFirst)
    {
        EXPECT_GE(Dot(v.m_vecDisplacement, v.m_vecRadial), -c_fTolerance);
        fLargest = std::max(fLargest, v.m_vecDisplacement.Length());
    }
    EXPECT_GT(fLargest, 0.0f);
    // Two builds with one seed give bit-identical flares and displacement.
    Compute();
    ASSERT_EQ(m_node.m_vecCageVertices.size(), vecFirst.size());
    for (size_t i = 0; i < vecFirst.size(); ++i)
        EXPECT_EQ(m_node.m_vecCageVertices[i].m_vecDisplacement, vecFirst[i].m_vecDisplacement) << i;

    // Internal style: the ring is pulled in between the flares, by where each vertex's sum (what the external
    // style pushes it out by, at radius 1 and contribution 1) stands between the lowest and the highest sums.
    std::vector<SSubDivCageVertex> vecAll = m_node.m_vecCageVertices;
    vecAll.insert(vecAll.end(), m_node.m_vecSeamVertices.begin(), m_node.m_vecSeamVertices.end());
    float fLowest = 1e30f;
    float fHighest = -1e30f;
    for (const SSubDivCageVertex& v : vecAll)
    {
        fLowest = std::min(fLowest, Dot(v.m_vecDisplacement, v.m_vecRadial));
        fHighest = std::max(fHighest, Dot(v.m_vecDisplacement, v.m_vecRadial));
    }
    ASSERT_GT(fHighest - fLowest, 0.01f);
    SetInt(eSubDivRecordBranchFlaresStyle, 1);
    Compute();
    std::vector<SSubDivCageVertex> vecInternal = m_node.m_vecCageVertices;
    vecInternal.insert(vecInternal.end(), m_node.m_vecSeamVertices.begin(), m_node.m_vecSeamVertices.end());
    ASSERT_EQ(vecInternal.size(), vecAll.size());
    for (size_t i = 0; i < vecAll.size(); ++i)
    {
        const float w = (Dot(vecAll[i].m_vecDisplacement, vecAll[i].m_vecRadial) - fLowest) / (fHighest - fLowest) - 1.0f;
        EXPECT_NEAR((vecInternal[i].m_vecDisplacement - vecAll[i].m_vecRadial * w).Length(), 0.0f, 1e-3f) << i;
    }

    // Internal style: flare sums all equal (heights 0) add nothing.
    SetInt(eSubDivRecordBranchFlaresStyle, 1);
    SetFloat(eSubDivRecordBranchFlaresHeight, -1000.0f);
    Compute();
    for (const SSubDivCageVertex& v : m_node.m_vecCageVertices)
        EXPECT_EQ(v.m_vecDisplacement, OxaVec3(0.0f, 0.0f, 0.0f));
}

TEST_F(SubDivGeometry, DisplacementMapFollowsTheRingFractionUnderMapping1)
{
    // The built-in map (source -2) with jitter off: mapping 1 reads (ring fraction, t) whatever the tiling.
    SetInt(eSubDivRecordDisplacementBranchSource, -2);
    SetFloat(eSubDivRecordDisplacementBranchAmount, 1.0f);
    FlattenProfile(eSubDivRecordDisplacementBranchAmount, 1);
    std::vector<SSubDivCageVertex> avecRuns[4];
    int nRun = 0;
    for (int nMapping : {1, 0})
        for (float fUTile : {1.0f, 3.0f})
        {
            SetInt(eSubDivRecordDisplacementBranchMapping, nMapping);
            SetInt(eSubDivRecordTextureCoordinatesBaseStyle, 3);
            SetFloat(eSubDivRecordTextureCoordinatesBaseUTile, fUTile);
            Compute();
            avecRuns[nRun++] = m_node.m_vecCageVertices;
        }
    bool bAnyDisplaced = false;
    bool bTilingMatters = false;
    for (size_t i = 0; i < avecRuns[0].size(); ++i)
    {
        EXPECT_EQ(avecRuns[0][i].m_vecDisplacement, avecRuns[1][i].m_vecDisplacement) << i;
        bAnyDisplaced = bAnyDisplaced || avecRuns[0][i].m_vecDisplacement.Length() > 0.0f;
        bTilingMatters = bTilingMatters || !(avecRuns[2][i].m_vecDisplacement == avecRuns[3][i].m_vecDisplacement);
        // Along the radial direction, by (sample - 0.5) x amount x radius.
        const OxaVec3& d = avecRuns[0][i].m_vecDisplacement;
        EXPECT_NEAR(std::fabs(Dot(d, avecRuns[0][i].m_vecRadial)), d.Length(), c_fTolerance);
    }
    EXPECT_TRUE(bAnyDisplaced);
    EXPECT_TRUE(bTilingMatters);
}

TEST_F(SubDivGeometry, TheDisplacementAmountFollowsItsCurveAlongTheBranch)
{
    // A neutral map (0.5) with offset 0.5 and amount 1 on a rising curve: every vertex pushed out along its
    // radial direction by 0.5 x t x radius.
    SetFloat(eSubDivRecordDisplacementBranchAmount, 1.0f);
    SetFloat(eSubDivRecordDisplacementBranchOffset, 0.5f);
    SetFloat(eSubDivRecordDisplacementBranchDirectionOffset, 0.0f);
    FlattenProfile(eSubDivRecordDisplacementBranchAmount, 4); // linear growth
    Compute();
    ASSERT_GE(m_node.m_vecFrames.size(), 3u);
    for (size_t i = 0; i < m_node.m_vecFrames.size(); ++i)
    {
        const SFrameVertex& sFrame = m_node.m_vecFrames[i];
        for (size_t P = 0; P < Segments(); ++P)
        {
            const SSubDivCageVertex& v = m_node.m_vecCageVertices[i * Segments() + P];
            EXPECT_NEAR((v.m_vecDisplacement - v.m_vecRadial * (0.5f * sFrame.m_fT * sFrame.m_fRadius)).Length(), 0.0f,
                        c_fTolerance)
                << i << " " << P;
        }
    }
}

TEST_F(SubDivGeometry, TheCapMapTurnsWithItsAngle)
{
    // The built-in map on the cap: the tip ring moves along the tip by (sample - 0.5) x amount x radius. Turning
    // the map by 45 degrees gives each of the 8 tip vertices what the next one read unturned.
    SetInt(eSubDivRecordDisplacementCapSource, -2);
    SetFloat(eSubDivRecordDisplacementCapAmount, 1.0f);
    FlattenProfile(eSubDivRecordDisplacementCapAmount, 1);
    SetFloat(eSubDivRecordDisplacementCapUVTile, 1.0f);
    SetFloat(eSubDivRecordTextureCoordinatesCapCoverage, 1.0f);
    const auto Deltas = [this]() {
        Compute();
        std::vector<float> vecDelta;
        const size_t F = m_node.m_vecFrames.size();
        for (size_t k = 0; k < Segments(); ++k)
            vecDelta.push_back(m_node.m_vecCageVertices[(F - 1) * Segments() + k].m_vecPosition.z -
                               m_node.m_vecFrames.back().m_vecPosition.z);
        return vecDelta;
    };
    SetFloat(eSubDivRecordDisplacementCapAngle, 0.0f);
    const std::vector<float> vecUnturned = Deltas();
    SetFloat(eSubDivRecordDisplacementCapAngle, 0.125f);
    const std::vector<float> vecTurned = Deltas();
    ASSERT_EQ(vecUnturned.size(), 8u);
    ASSERT_EQ(vecTurned.size(), 8u);
    float fSpread = 0.0f;
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_NEAR(vecTurned[k], vecUnturned[(k + 1) % 8], 1e-4f) << k;
        fSpread = std::max(fSpread, std::fabs(vecUnturned[k] - vecUnturned[(k + 1) % 8]));
    }
    EXPECT_GT(fSpread, 1e-3f);
}

TEST_F(SubDivGeometry, RingPolygonsSeamAndWindWeights)
{
    // 3 frames of 8 segments without a rim: ring polygons 0 to 15, then the cap.
    SetInt(eSubDivRecordSegmentsAbsoluteLength, 2);
    FlattenProfile(eSubDivRecordSegmentsAbsoluteLength, 1);
    UseSubDivParent();
    // Smoothing the joint drops every position below 0.6: the list is 0.24, 0.48, 1.
    SetFloat(eSubDivRecordBranchIntersectionSmooth, 1.2f);
    // A twist makes U differ from ring to ring.
    SetFloat(eSubDivRecordTextureCoordinatesBaseTwist, 0.5f);
    m_model.m_sWindConfig.Type = 5;
    m_parent.m_fWind0 = 2345.678f;
    Compute();
    ASSERT_EQ(m_node.m_vecFrames.size(), 3u);
    ASSERT_EQ(Segments(), 8u);
    const std::vector<SCagePolygon>& vecPolygons = m_node.m_vecCagePolygons;
    ASSERT_GT(vecPolygons.size(), 16u);
    EXPECT_EQ(m_node.m_nTipPolygon, 8);
    EXPECT_EQ(m_node.m_vecCageFaces.size(), vecPolygons.size());
    for (size_t p = 0; p < 16; ++p)
    {
        const SCagePolygon& s = vecPolygons[p];
        EXPECT_EQ(s.m_pNode, &m_node);
        EXPECT_EQ(s.m_nGroup, 0);
        EXPECT_EQ(s.m_bFree, 1);
        EXPECT_EQ(s.m_bAttachable, 1);
        const size_t f = p / 8;
        const size_t k = p % 8;
        const int32_t* c = m_node.m_vecCageFaces[p].m_anCorners;
        EXPECT_EQ(c[0], static_cast<int32_t>((f + 1) * 8 + (k + 1) % 8));
        EXPECT_EQ(c[1], static_cast<int32_t>((f + 1) * 8 + k));
        EXPECT_EQ(c[2], static_cast<int32_t>(f * 8 + k));
        EXPECT_EQ(c[3], static_cast<int32_t>(f * 8 + (k + 1) % 8));
        EXPECT_EQ(s.m_aCorners[2].m_vecPosition, m_node.m_vecCageVertices[f * 8 + k].m_vecPosition);
        EXPECT_EQ(s.m_aCorners[0].m_fSpineParameter, m_node.m_vecFrames[f + 1].m_fT);
        // Wind type 5: the packed value 2345.678 becomes the weight 2.345.
        EXPECT_FLOAT_EQ(s.m_aCorners[1].m_afWindWeights[0], 2.345f);
    }
    // Polygon 7 closes the first pair: its corners 0 and 3 carry the seam's U.
    EXPECT_EQ(vecPolygons[7].m_aCorners[0].m_fU, m_node.m_vecSeamVertices[1].m_fBaseU);
    EXPECT_EQ(vecPolygons[7].m_aCorners[3].m_fU, m_node.m_vecSeamVertices[0].m_fBaseU);
    EXPECT_EQ(vecPolygons[6].m_aCorners[3].m_fU, m_node.m_vecCageVertices[7].m_fBaseU);
    EXPECT_NE(m_node.m_vecSeamVertices[0].m_fBaseU, m_node.m_vecSeamVertices[1].m_fBaseU);
    EXPECT_EQ(ListedCount(), 1);

    // A node whose attachment failed does not register: the cage is not asked for a build.
    m_cage.m_bNeedsBuild = false;
    m_node.ComputeGeometry();
    EXPECT_TRUE(m_cage.m_bNeedsBuild);
    m_cage.m_bNeedsBuild = false;
    m_node.m_bAttachFailed = true;
    m_node.ComputeGeometry();
    EXPECT_FALSE(m_cage.m_bNeedsBuild);
}

namespace
{
// A rim of n vertices around the origin in the plane z = 0 at radius fRadius, vertex k at k/n of a turn.
std::vector<SSubDivCageVertex> Rim(size_t n, float fRadius)
{
    std::vector<SSubDivCageVertex> vecRim(n);
    for (size_t k = 0; k < n; ++k)
    {
        const float a = c_fTwoPi * static_cast<float>(k) / static_cast<float>(n);
        vecRim[k].m_vecRadial = OxaVec3(std::cos(a), std::sin(a), 0.0f);
        vecRim[k].m_vecPosition = vecRim[k].m_vecRadial * fRadius;
        vecRim[k].m_fBaseU = static_cast<float>(k) / static_cast<float>(n);
    }
    return vecRim;
}

} // namespace

TEST_F(SubDivGeometry, JunctionPolygonsJoinTheFirstRingToTheRim)
{
    UseSubDivParent();
    m_node.m_vecAttachmentRing = Rim(8, 1.5f);
    Compute();
    const size_t F = m_node.m_vecFrames.size();
    ASSERT_EQ(Segments(), 8u);
    const std::vector<SCagePolygon>& vecPolygons = m_node.m_vecCagePolygons;
    ASSERT_GE(vecPolygons.size(), 8u + 8u * (F - 1));
    // The rim's 8 vertices follow the rings; 8 junction polygons lead the list.
    ASSERT_EQ(m_node.m_vecCageVertices.size(), 8u * F + 8u);
    const size_t B = 8u * F;
    EXPECT_EQ(m_node.m_nTipPolygon, static_cast<int32_t>(8 + 8 * (F - 2)));
    for (size_t k = 0; k < 8; ++k)
    {
        const size_t k1 = (k + 1) % 8;
        const SCagePolygon& s = vecPolygons[k];
        EXPECT_EQ(s.m_bAttachable, 0);
        EXPECT_EQ(s.m_bFree, 1);
        EXPECT_EQ(m_node.m_vecCageFaces[k].m_anCorners[2], static_cast<int32_t>(B + k));
        EXPECT_EQ(m_node.m_vecCageFaces[k].m_anCorners[3], static_cast<int32_t>(B + k1));
        EXPECT_EQ(s.m_aCorners[2].m_vecPosition, m_node.m_vecAttachmentRing[k].m_vecPosition);
        EXPECT_EQ(s.m_aCorners[3].m_vecPosition, m_node.m_vecAttachmentRing[k1].m_vecPosition);
        // The inner corners are the first ring's, shared with the ring polygon beside.
        EXPECT_EQ(s.m_aCorners[1].m_vecPosition, vecPolygons[8 + k].m_aCorners[2].m_vecPosition);
        EXPECT_EQ(s.m_aCorners[2].m_fV, m_node.m_fAttachmentBaseV);
        // A rim whose midpoints lie at one distance from their centroid is not smoothed.
        for (const SCageCorner& c : s.m_aCorners)
            EXPECT_EQ(c.m_vecSmoothOffset, OxaVec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(s.m_aCorners[0].m_fSpineParameter, 0.0f);
    }
    // U runs along the rim from the first ring vertex's U to the seam's.
    EXPECT_EQ(vecPolygons[0].m_aCorners[2].m_fU, m_node.m_vecCageVertices[0].m_fBaseU);
    EXPECT_EQ(vecPolygons[7].m_aCorners[3].m_fU, m_node.m_vecSeamVertices[0].m_fBaseU);
    EXPECT_NEAR(vecPolygons[4].m_aCorners[2].m_fU,
                m_node.m_vecCageVertices[0].m_fBaseU +
                    0.5f * (m_node.m_vecSeamVertices[0].m_fBaseU - m_node.m_vecCageVertices[0].m_fBaseU),
                c_fTolerance);

    // One rim vertex pulled out: the crotch is smoothed, and the pull lands on the first ring's corners only.
    m_node.m_vecAttachmentRing[3].m_vecPosition = m_node.m_vecAttachmentRing[3].m_vecRadial * 2.5f;
    Compute();
    float fLargest = 0.0f;
    for (size_t k = 0; k < 8; ++k)
    {
        fLargest = std::max(fLargest, m_node.m_vecCagePolygons[k].m_aCorners[1].m_vecSmoothOffset.Length());
        EXPECT_EQ(m_node.m_vecCagePolygons[k].m_aCorners[2].m_vecSmoothOffset, OxaVec3(0.0f, 0.0f, 0.0f));
    }
    EXPECT_GT(fLargest, 0.0f);
    // Every first-ring vertex is pulled alike in the four corners that share it: the cage stays closed.
    const auto Pulled = [](const SCageCorner& c) { return c.m_vecPosition + c.m_vecSmoothOffset; };
    for (size_t k = 0; k < 8; ++k)
    {
        SCOPED_TRACE(k);
        const size_t k1 = (k + 1) % 8;
        const SCagePolygon& sJunction = m_node.m_vecCagePolygons[k];
        const SCagePolygon& sNextJunction = m_node.m_vecCagePolygons[k1];
        const SCagePolygon& sRing = m_node.m_vecCagePolygons[8 + k];
        const SCagePolygon& sNextRing = m_node.m_vecCagePolygons[8 + k1];
        EXPECT_NEAR((Pulled(sJunction.m_aCorners[1]) - Pulled(sRing.m_aCorners[2])).Length(), 0.0f, c_fTolerance);
        EXPECT_NEAR((Pulled(sJunction.m_aCorners[0]) - Pulled(sNextJunction.m_aCorners[1])).Length(), 0.0f,
                    c_fTolerance);
        EXPECT_NEAR((Pulled(sRing.m_aCorners[3]) - Pulled(sNextRing.m_aCorners[2])).Length(), 0.0f, c_fTolerance);
        EXPECT_NEAR(sJunction.m_aCorners[1].m_fV, sRing.m_aCorners[2].m_fV, c_fTolerance);
        EXPECT_NEAR(sJunction.m_aCorners[0].m_fV, sNextJunction.m_aCorners[1].m_fV, c_fTolerance);
        EXPECT_NEAR(sRing.m_aCorners[3].m_fV, sNextRing.m_aCorners[2].m_fV, c_fTolerance);
    }
}

TEST_F(SubDivGeometry, EndCapLipBandsRowsAndApex)
{
    struct SCase
    {
            float fLip;
            float fBorder;
            float fSharpness;
            int nCapRings;
            size_t nLipBands;
    };
    for (const SCase& c : {SCase{0.0f, 0.1f, 0.0f, 2, 1}, SCase{0.5f, 0.0f, 0.0f, 2, 1}, SCase{0.5f, 0.5f, 1.0f, 1, 3},
                           SCase{0.5f, 0.5f, 0.0f, 3, 3}})
    {
        SCOPED_TRACE(c.fLip * 100 + c.fBorder * 10 + static_cast<float>(c.nCapRings));
        SetFloat(eSubDivRecordCapLip, c.fLip);
        SetFloat(eSubDivRecordCapBorder, c.fBorder);
        SetFloat(eSubDivRecordCapLipSharpness, c.fSharpness);
        SetInt(eSubDivRecordSegmentsCapRings, c.nCapRings);
        Compute();
        const size_t F = m_node.m_vecFrames.size();
        const size_t S = Segments();
        ASSERT_EQ(S, 8u);
        const std::vector<SCagePolygon>& vecPolygons = m_node.m_vecCagePolygons;
        const size_t nRing = (F - 1) * S;
        const size_t nCap = (static_cast<size_t>(c.nCapRings) - 1) * S + S / 2;
        ASSERT_EQ(vecPolygons.size(), nRing + c.nLipBands * S + nCap);
        for (size_t p = nRing; p < vecPolygons.size(); ++p)
        {
            EXPECT_EQ(vecPolygons[p].m_nGroup, p < nRing + c.nLipBands * S ? 0 : 1) << p;
            EXPECT_EQ(vecPolygons[p].m_bAttachable, 0);
            EXPECT_EQ(vecPolygons[p].m_aCorners[2].m_fSpineParameter, 1.0f);
        }
        // The apex quads cover two segments each, with the apex Q = C (no offset) as corner 1.
        for (size_t p = vecPolygons.size() - S / 2; p < vecPolygons.size(); ++p)
        {
            EXPECT_NEAR((vecPolygons[p].m_aCorners[1].m_vecPosition - m_node.m_vecCapCentre).Length(), 0.0f, c_fTolerance);
            EXPECT_EQ(vecPolygons[p].m_aCorners[1].m_fU, 0.5f);
            EXPECT_EQ(vecPolygons[p].m_nCornerCount, 4);
        }
        // The cap centre lies on the spine's end.
        EXPECT_NEAR((m_node.m_vecCapCentre - m_node.m_vecFrames.back().m_vecPosition).Length(), 0.0f, c_fTolerance);
        if (c.fSharpness == 1.0f)
        {
            // Sharpness 1: row 1 on fraction 0 and row 2 on fraction 1, both pushed out by the lip.
            const float fLip = c.fLip * m_node.m_vecFrames.back().m_fRadius * c.fBorder;
            const OxaVec3 A = m_node.m_vecCageVertices[(F - 1) * S].m_vecPosition;
            const OxaVec3 dir(0.0f, 0.0f, 1.0f);
            EXPECT_NEAR((vecPolygons[nRing].m_aCorners[1].m_vecPosition - (A + dir * fLip)).Length(), 0.0f, c_fTolerance);
            const OxaVec3 vecRow2 = A + (m_node.m_vecCapCentre - A) * c.fBorder + dir * fLip;
            EXPECT_NEAR((vecPolygons[nRing + S].m_aCorners[1].m_vecPosition - vecRow2).Length(), 0.0f, c_fTolerance);
        }
    }
}

TEST_F(SubDivGeometry, CapSlopeMovesTheTipRingAlongTheTip)
{
    // A flat map (source 0 reads 0.5) and slope 0 leave the tip ring in place: every ring at its radius.
    Compute();
    const size_t F = m_node.m_vecFrames.size();
    const OxaVec3 vecTip = m_node.m_vecCageVertices[(F - 1) * 8].m_vecPosition;
    EXPECT_NEAR((vecTip - m_node.m_vecFrames.back().m_vecPosition).Length(), m_node.m_vecFrames.back().m_fRadius,
                c_fTolerance);
    // Slope 0.5: vertex 0 (cos 0 = 1, full weight) moves by 0.5 r along the tip; vertex 4 (half a turn) not at all.
    SetFloat(eSubDivRecordCapSlope, 0.5f);
    Compute();
    const float r = m_node.m_vecFrames.back().m_fRadius;
    EXPECT_NEAR(m_node.m_vecCageVertices[(F - 1) * 8].m_vecPosition.z - vecTip.z, 0.5f * r, c_fTolerance);
    EXPECT_NEAR(m_node.m_vecCageVertices[(F - 1) * 8 + 4].m_vecPosition.z, vecTip.z, c_fTolerance);
    // The texture V goes on at the tip's rate: the moved vertex 0 by 0.5 r times it, vertex 4 not at all.
    const SFrameVertex& L = m_node.m_vecFrames[F - 1];
    const SFrameVertex& P = m_node.m_vecFrames[F - 2];
    const float q = (L.m_fV - P.m_fV) / (L.m_vecPosition - P.m_vecPosition).Length();
    ASSERT_GT(q, 0.01f);
    EXPECT_NEAR(m_node.m_vecCageVertices[(F - 1) * 8].m_fBaseV, L.m_fV + 0.5f * r * q, c_fTolerance);
    EXPECT_NEAR(m_node.m_vecCageVertices[(F - 1) * 8 + 4].m_fBaseV, L.m_fV, c_fTolerance);
}

TEST_F(SubDivGeometry, AnOddRimClosesTheCapWithATriangleAndRefinesWithoutFaults)
{
    // A rim of 7 gives 7 segments: three apex quads and one triangle.
    m_model.m_bQuadSubdivision = true;
    UseSubDivParent();
    m_node.m_vecAttachmentRing = Rim(7, 1.5f);
    Compute();
    ASSERT_EQ(Segments(), 7u);
    const std::vector<SCagePolygon>& vecPolygons = m_node.m_vecCagePolygons;
    ASSERT_GE(vecPolygons.size(), 4u);
    for (size_t p = vecPolygons.size() - 4; p + 1 < vecPolygons.size(); ++p)
        EXPECT_EQ(vecPolygons[p].m_nCornerCount, 4);
    const SCagePolygon& sLast = vecPolygons.back();
    EXPECT_EQ(sLast.m_nCornerCount, 3);
    EXPECT_NEAR((sLast.m_aCorners[1].m_vecPosition - m_node.m_vecCapCentre).Length(), 0.0f, c_fTolerance);
    // The triangle closes the disc: its corner 0 is where the first apex quad's corner 2 starts.
    EXPECT_EQ(sLast.m_aCorners[0].m_vecPosition, vecPolygons[vecPolygons.size() - 4].m_aCorners[2].m_vecPosition);

    // The cage at level 1 refines the node's polygons without a topology message, and the cap has no open edge.
    const std::vector<SPropertyRecord>& vecRecords = m_cage.GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size(); ++i)
        m_cage.m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
    m_cage.m_pPropertyValues[m_cage.m_nLevelProperty].nValue = 1;
    m_cage.m_pPropertyValues[m_cage.m_nRelaxProperty].fValue = 0.0f;
    m_cage.ComputeSubD();
    MergeMessages(&m_pCageGenerator->m_sMessageCollector);
    for (const SMergedMessage& sMessage : m_pCageGenerator->m_sMessageCollector.m_vecMergedMessages)
        EXPECT_TRUE(sMessage.m_nId < 88 || sMessage.m_nId > 93) << sMessage.m_nId;
    EXPECT_GT(m_node.m_skinCap.m_uiNumQuadIndices, 0u);
    EXPECT_EQ(CountUnpairedQuadEdges(m_node.m_skinCap, &m_node.m_skinBranch), 0u);
}

TEST_F(SubDivGeometry, CountsFromFilesStayBounded)
{
    // "Segments:Radial" with an edit of -20: at least 3 before the parity rule, so 4 segments.
    SetInt(eSubDivRecordSegmentsRadial, 10);
    Edit(eSubDivRecordSegmentsRadial).nOffset = -20;
    // "Branch:Flares:Number" -3: no flares.
    SetInt(eSubDivRecordBranchFlaresNumber, -3);
    // A detail U offset of 1e30, clamped: the window start is found in closed form.
    SetFloat(eSubDivRecordTextureCoordinatesDetailUOffset, 1e30f);
    SetInt(eSubDivRecordTextureCoordinatesDetailClampStyle, 0);
    SetFloat(eSubDivRecordTextureCoordinatesDetailClampLeft, 0.25f);
    SetFloat(eSubDivRecordTextureCoordinatesDetailClampRight, 0.75f);
    Compute();
    EXPECT_EQ(Segments(), 4u);
    EXPECT_TRUE(m_node.m_vecFlares.empty());
    for (const SSubDivCageVertex& v : m_node.m_vecCageVertices)
    {
        EXPECT_GE(v.m_fDetailU, 0.25f - c_fTolerance);
        EXPECT_LE(v.m_fDetailU, 0.75f + c_fTolerance);
    }
    EXPECT_FALSE(m_node.m_vecCagePolygons.empty());

    // One frame: rings, but no polygons and no registration.
    m_cage.m_bNeedsBuild = false;
    m_node.m_vecFrames.resize(1);
    m_node.BuildCageRings();
    m_node.BuildCagePolygons();
    EXPECT_TRUE(m_node.m_vecCagePolygons.empty());
    EXPECT_FALSE(m_cage.m_bNeedsBuild);

    // "Segments:Relative length" 1e30: the count is capped at 100000 steps (here without a cage above, so that
    // only the frames are built).
    SetInt(eSubDivRecordSegmentsLengthStyle, 0);
    SetFloat(eSubDivRecordSegmentsRelativeLength, 1e30f);
    ASSERT_TRUE(m_node.ComputePlacement());
    m_node.LinkTo(nullptr, true);
    m_node.ComputeGeometry();
    std::vector<float> vecCapped;
    DistributeRecordCurve(FindRecordProfile(m_pGenerator.get(), eSubDivRecordSegmentsRelativeLength), nullptr, 100000,
                          vecCapped);
    EXPECT_EQ(m_node.m_vecFrames.size(), vecCapped.size());
    EXPECT_TRUE(m_node.m_vecCageVertices.empty());
    EXPECT_TRUE(m_node.m_vecCagePolygons.empty());
}
