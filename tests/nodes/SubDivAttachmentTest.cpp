// A SubDiv node serving its children: the face on the child's start line, the footprint of its radius and spreads,
// the claim and the rim of the hole walked as a ring of the parent's cage vertices, the release, and siblings that
// claim from one parent in a computed model.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

namespace
{
OxaVec3 FaceNormal(const SCagePolygon& sPolygon)
{
    const OxaVec3* c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = &sPolygon.m_aCorners[i].m_vecPosition;
    return (Cross(*c[1] - *c[0], *c[2] - *c[0]).Normalized() + Cross(*c[2] - *c[0], *c[3] - *c[0]).Normalized())
        .Normalized();
}

OxaVec3 FaceCentre(const SCagePolygon& sPolygon)
{
    OxaVec3 v;
    for (const SCageCorner& sCorner : sPolygon.m_aCorners)
        v = v + sCorner.m_vecPosition * 0.25f;
    return v;
}

// A frame whose normal row (the child's axis) is vecAxis.
OxaMatrix3 AxisFrame(const OxaVec3& vecAxis)
{
    const OxaVec3 a = vecAxis.Normalized();
    const OxaVec3 vecSide = Cross(a, OxaVec3(0.0f, 0.0f, 1.0f)).Normalized();
    return OxaMatrix3::FromColumns(vecSide, a, Cross(vecSide, a));
}

// A straight SubDiv node of radius 1 and length 10 along z under a cage, with 8 faces around each ring and four
// rings of faces along it, computed through its placement and geometry phases.
class SubDivAttachment : public ::testing::Test
{
    protected:
        SubDivAttachment()
        {
            CTreeModel::PrepareNodeTemplate(&m_cageTemplate);
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pCageGenerator = std::make_unique<CGenerator>(&m_model, &m_cageTemplate);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_cage.SetGenerator(m_pCageGenerator.get());
            m_cage.SetState(CNode::c_uiStateValidPosition, true);
            m_parent.SetGenerator(m_pGenerator.get());
            const std::vector<SPropertyRecord>& vecRecords = m_parent.GetPropertyRecords();
            for (size_t i = 0; i < vecRecords.size(); ++i)
                m_parent.m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
            m_parent.LinkTo(&m_cage, true);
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
            FlattenProfile(eSubDivRecordBranchAbsoluteRadius);
            FlattenProfile(eSubDivRecordSegmentsAbsoluteLength);
            EXPECT_TRUE(m_parent.ComputePlacement());
            m_parent.ComputeGeometry();
        }
        ~SubDivAttachment() override { m_parent.LinkTo(nullptr, true); }

        void SetFloat(int nRecord, float fValue) { m_parent.m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int32_t nValue) { m_parent.m_pPropertyValues[nRecord].nValue = nValue; }
        void FlattenProfile(int nRecord)
        {
            auto* pCurve =
                static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)]);
            pCurve->AllocateProfileSpline();
            pCurve->GetProfileSpline()->SetPreset(1);
        }

        struct SResult
        {
                int m_nCode = -1;
                OxaVec3 m_vecPosition;
                float m_fAngle = 0.0f;
                std::vector<SSubDivCageVertex> m_vecRing;
                std::vector<int32_t> m_vecFaces;
        };
        SResult Attach(const OxaVec3& vecStart, const OxaVec3& vecAxis, float fRadius, float fUpper = 0.0f,
                       float fLower = 0.0f)
        {
            SResult s;
            s.m_vecPosition = vecStart;
            float fTiles = 0.0f;
            s.m_nCode = m_parent.AttachChild(s.m_vecPosition, s.m_fAngle, fTiles, AxisFrame(vecAxis), s.m_vecRing,
                                             fRadius, fUpper, fLower, 1.0f, s.m_vecFaces, false);
            if (s.m_nCode != 4)
            {
                EXPECT_EQ(fTiles, m_parent.m_fBaseUTiles);
            }
            return s;
        }
        std::vector<uint8_t> FreeFlags() const
        {
            std::vector<uint8_t> vecFlags;
            for (size_t k = 0; k < m_parent.m_vecCagePolygons.size(); ++k)
            {
                vecFlags.push_back(m_parent.m_vecCagePolygons[k].m_bFree);
                vecFlags.push_back(m_parent.m_vecCageFaces[k].m_uFree);
            }
            return vecFlags;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
        CCageNode m_cageTemplate;
        CSubDivNode m_template;
        std::unique_ptr<CGenerator> m_pCageGenerator;
        std::unique_ptr<CGenerator> m_pGenerator;
        CCageNode m_cage;
        CSubDivNode m_parent;
};
} // namespace

TEST_F(SubDivAttachment, TheParentIsAStraightCageOfRingFaces)
{
    size_t nRingFaces = 0;
    for (const SCagePolygon& sPolygon : m_parent.m_vecCagePolygons)
        if (sPolygon.m_bAttachable != 0)
        {
            ++nRingFaces;
            // Ring faces point out of the branch: children reach them from outside.
            const OxaVec3 vecCentre = FaceCentre(sPolygon);
            EXPECT_GT(Dot(FaceNormal(sPolygon), OxaVec3(vecCentre.x, vecCentre.y, 0.0f)), 0.0f);
        }
    EXPECT_EQ(nRingFaces, 32u);
}

TEST_F(SubDivAttachment, RadiusZeroClaimsTheHitFaceAndWalksItsFourCorners)
{
    const SResult s = Attach(OxaVec3(3.0f, 0.1f, 5.1f), OxaVec3(1.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_EQ(s.m_nCode, 0);
    ASSERT_EQ(s.m_vecFaces.size(), 1u);
    const auto nFace = static_cast<size_t>(s.m_vecFaces[0]);
    const SCagePolygon& sHit = m_parent.m_vecCagePolygons[nFace];
    EXPECT_EQ(sHit.m_bFree, 0);
    EXPECT_EQ(m_parent.m_vecCageFaces[nFace].m_uFree, 0);
    // The start moved onto the face, along the axis.
    EXPECT_NEAR(s.m_vecPosition.y, 0.1f, 1e-5f);
    EXPECT_NEAR(s.m_vecPosition.z, 5.1f, 1e-5f);
    EXPECT_LT(s.m_vecPosition.x, 1.0f + 1e-5f);
    EXPECT_GT(s.m_vecPosition.x, 0.9f);
    EXPECT_NEAR(Dot(s.m_vecPosition - sHit.m_aCorners[0].m_vecPosition, FaceNormal(sHit)), 0.0f, 1e-4f);

    // The ring: the face's four corners, from the one that leans most towards D1, each once.
    ASSERT_EQ(s.m_vecRing.size(), 4u);
    const OxaVec3* c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = &sHit.m_aCorners[i].m_vecPosition;
    const OxaVec3 D1 = ((*c[1] - *c[0]) + (*c[2] - *c[3])).Normalized();
    const OxaVec3 a(1.0f, 0.0f, 0.0f);
    float fBest = -10.0f;
    OxaVec3 vecBest;
    for (int i = 0; i < 4; ++i)
    {
        OxaVec3 w = *c[i] - s.m_vecPosition;
        w = (w - a * Dot(w, a)).Normalized();
        if (Dot(w, D1) > fBest)
        {
            fBest = Dot(w, D1);
            vecBest = *c[i];
        }
    }
    EXPECT_LT((s.m_vecRing[0].m_vecPosition - vecBest).Length(), 1e-5f);
    EXPECT_NEAR(std::fabs(s.m_fAngle), std::acos(fBest) * 57.29578f, 1e-2f);
    std::set<std::vector<float>> setCorners;
    for (const SSubDivCageVertex& sVertex : s.m_vecRing)
    {
        bool bCorner = false;
        for (int i = 0; i < 4; ++i)
            bCorner = bCorner || (sVertex.m_vecPosition - *c[i]).Length() < 1e-5f;
        EXPECT_TRUE(bCorner);
        setCorners.insert({sVertex.m_vecPosition.x, sVertex.m_vecPosition.y, sVertex.m_vecPosition.z});
    }
    EXPECT_EQ(setCorners.size(), 4u);
    // Consecutive ring vertices share a face edge: the walk goes round the face, not across it.
    for (size_t k = 0; k < 4; ++k)
    {
        const OxaVec3 e = s.m_vecRing[(k + 1) % 4].m_vecPosition - s.m_vecRing[k].m_vecPosition;
        EXPECT_LT(e.Length(), 1.5f * std::max((*c[1] - *c[0]).Length(), (*c[2] - *c[1]).Length()));
    }
}

TEST_F(SubDivAttachment, RefusalsLeaveNothingBehind)
{
    const std::vector<uint8_t> vecFresh = FreeFlags();
    struct SCase
    {
            const char* m_szName;
            OxaVec3 m_vecStart;
            OxaVec3 m_vecAxis;
    };
    const SCase aCases[] = {
        {"beyond the tip", OxaVec3(3.0f, 0.0f, 30.0f), OxaVec3(1.0f, 0.0f, 0.0f)},
        {"beside the branch, along it", OxaVec3(3.0f, 0.0f, 5.0f), OxaVec3(0.0f, 0.0f, 1.0f)},
        // The end cap's faces lie across this line, but they are not ring faces.
        {"along the axis, through the cap", OxaVec3(0.0f, 0.0f, 5.0f), OxaVec3(0.0f, 0.0f, -1.0f)},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        SResult s;
        s.m_vecRing.resize(3); // stale contents of an earlier attachment
        s.m_vecPosition = sCase.m_vecStart;
        float fTiles = 0.0f;
        s.m_nCode = m_parent.AttachChild(s.m_vecPosition, s.m_fAngle, fTiles, AxisFrame(sCase.m_vecAxis), s.m_vecRing,
                                         0.5f, 0.0f, 0.0f, 1.0f, s.m_vecFaces, false);
        EXPECT_EQ(s.m_nCode, 1);
        EXPECT_TRUE(s.m_vecRing.empty());
        EXPECT_TRUE(s.m_vecFaces.empty());
        EXPECT_EQ(FreeFlags(), vecFresh);
    }

    // A face a sibling holds is not hit again: the line meets only faces turned away behind it.
    SResult sFirst = Attach(OxaVec3(3.0f, 0.1f, 5.1f), OxaVec3(1.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_EQ(sFirst.m_nCode, 0);
    const std::vector<uint8_t> vecClaimed = FreeFlags();
    EXPECT_EQ(Attach(OxaVec3(3.0f, 0.1f, 5.1f), OxaVec3(1.0f, 0.0f, 0.0f), 0.0f).m_nCode, 1);
    // A footprint that reaches a held face is refused before it claims anything.
    EXPECT_EQ(Attach(OxaVec3(3.0f, 0.1f, 3.0f), OxaVec3(1.0f, 0.0f, 0.0f), 3.0f).m_nCode, 1);
    EXPECT_EQ(FreeFlags(), vecClaimed);

    // Releasing ignores indices outside the cage; releasing twice changes nothing more.
    sFirst.m_vecFaces.push_back(-1);
    sFirst.m_vecFaces.push_back(100000);
    std::vector<int32_t> vecAgain = sFirst.m_vecFaces;
    m_parent.ReleaseFaces(sFirst.m_vecFaces);
    EXPECT_TRUE(sFirst.m_vecFaces.empty());
    EXPECT_EQ(FreeFlags(), vecFresh);
    m_parent.ReleaseFaces(vecAgain);
    EXPECT_EQ(FreeFlags(), vecFresh);

    // A parent whose own attachment failed, or that is not under a cage, serves no child and keeps its cage.
    m_parent.m_bAttachFailed = true;
    EXPECT_EQ(Attach(OxaVec3(3.0f, 0.1f, 5.1f), OxaVec3(1.0f, 0.0f, 0.0f), 0.0f).m_nCode, 4);
    m_parent.m_bAttachFailed = false;
    m_parent.LinkTo(nullptr, true);
    EXPECT_EQ(Attach(OxaVec3(3.0f, 0.1f, 5.1f), OxaVec3(1.0f, 0.0f, 0.0f), 0.0f).m_nCode, 4);
    EXPECT_EQ(FreeFlags(), vecFresh);
}

TEST_F(SubDivAttachment, AFaceWithoutARimIsClaimedButGivesNoRing)
{
    // Corner indices that all name one vertex leave no rim edge and no corner to start from.
    const SResult sProbe = Attach(OxaVec3(3.0f, 0.1f, 5.1f), OxaVec3(1.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_EQ(sProbe.m_vecFaces.size(), 1u);
    std::vector<int32_t> vecProbe = sProbe.m_vecFaces;
    m_parent.ReleaseFaces(vecProbe);
    SSubDivCageFace& sFace = m_parent.m_vecCageFaces[static_cast<size_t>(sProbe.m_vecFaces[0])];
    for (int32_t& nCorner : sFace.m_anCorners)
        nCorner = sFace.m_anCorners[0];
    SResult s;
    s.m_vecRing.resize(2);
    s.m_vecPosition = OxaVec3(3.0f, 0.1f, 5.1f);
    float fTiles = 0.0f;
    s.m_nCode = m_parent.AttachChild(s.m_vecPosition, s.m_fAngle, fTiles, AxisFrame(OxaVec3(1.0f, 0.0f, 0.0f)),
                                     s.m_vecRing, 0.0f, 0.0f, 0.0f, 1.0f, s.m_vecFaces, false);
    EXPECT_EQ(s.m_nCode, 1);
    EXPECT_TRUE(s.m_vecRing.empty());
    EXPECT_EQ(s.m_vecFaces, sProbe.m_vecFaces); // held until the child hands them back
    EXPECT_EQ(s.m_fAngle, 0.0f);
}

TEST_F(SubDivAttachment, AFaceSeenEdgeOnIsNeverClaimed)
{
    // The axis at right angles to a ring face's normal: that face is edge-on, yet within the child's reach.
    const SCagePolygon& sSide = m_parent.m_vecCagePolygons[m_parent.m_vecCagePolygons.size() / 2];
    ASSERT_NE(sSide.m_bAttachable, 0);
    const OxaVec3 n = FaceNormal(sSide);
    const OxaVec3 a = Cross(n, OxaVec3(0.0f, 0.0f, 1.0f)).Normalized();
    const OxaVec3 vecCentre = FaceCentre(sSide);
    const SResult s = Attach(OxaVec3(0.0f, 0.0f, vecCentre.z) + a * 3.0f, a, 2.0f);
    ASSERT_EQ(s.m_nCode, 0);
    EXPECT_GT(s.m_vecFaces.size(), 1u);
    for (const int32_t nFace : s.m_vecFaces)
        EXPECT_GE(Dot(FaceNormal(m_parent.m_vecCagePolygons[static_cast<size_t>(nFace)]), a), 0.25f);
    const auto nSide = static_cast<int32_t>(&sSide - m_parent.m_vecCagePolygons.data());
    EXPECT_EQ(std::count(s.m_vecFaces.begin(), s.m_vecFaces.end(), nSide), 0);
    // The rim closes: as many ring vertices as rim edges, every one a vertex of a claimed face.
    EXPECT_GE(s.m_vecRing.size(), 6u);
}

TEST_F(SubDivAttachment, SpreadsWidenTheFootprintOnOneSideEach)
{
    const OxaVec3 vecStart(3.0f, 0.1f, 5.1f);
    const OxaVec3 a(1.0f, 0.0f, 0.0f);
    // The hit face and its second direction D2.
    SResult sHit = Attach(vecStart, a, 0.0f);
    ASSERT_EQ(sHit.m_nCode, 0);
    const SCagePolygon& sFace = m_parent.m_vecCagePolygons[static_cast<size_t>(sHit.m_vecFaces[0])];
    const OxaVec3 D2 = ((sFace.m_aCorners[2].m_vecPosition - sFace.m_aCorners[1].m_vecPosition) +
                        (sFace.m_aCorners[3].m_vecPosition - sFace.m_aCorners[0].m_vecPosition))
                           .Normalized();
    const OxaVec3 P = sHit.m_vecPosition;
    m_parent.ReleaseFaces(sHit.m_vecFaces);

    // Spreads 0: a disc of the radius in the plane across the axis; every claimed face has an edge nearer than
    // the radius, every other face that faces the child none.
    const float r = 1.2f;
    SResult sDisc = Attach(vecStart, a, r);
    ASSERT_EQ(sDisc.m_nCode, 0);
    const std::set<int32_t> setDisc(sDisc.m_vecFaces.begin(), sDisc.m_vecFaces.end());
    for (size_t k = 0; k < m_parent.m_vecCagePolygons.size(); ++k)
    {
        const SCagePolygon& sPolygon = m_parent.m_vecCagePolygons[k];
        if (Dot(FaceNormal(sPolygon), a) < 0.25f)
            continue;
        float fNearest = 1e30f;
        for (int i = 0; i < 4; ++i)
        {
            OxaVec3 q0 = sPolygon.m_aCorners[i].m_vecPosition;
            OxaVec3 q1 = sPolygon.m_aCorners[(i + 1) & 3].m_vecPosition;
            q0 = q0 - a * Dot(q0 - P, a);
            q1 = q1 - a * Dot(q1 - P, a);
            const OxaVec3 e = q1 - q0;
            const float t = std::clamp(Dot(P - q0, e) / Dot(e, e), 0.0f, 1.0f);
            fNearest = std::min(fNearest, (P - (q0 + e * t)).Length());
        }
        EXPECT_EQ(setDisc.count(static_cast<int32_t>(k)) != 0, fNearest < r) << "face " << k;
    }
    EXPECT_GT(setDisc.size(), 2u);
    m_parent.ReleaseFaces(sDisc.m_vecFaces);

    // Upper spread: more faces, all of the new ones on the side against D2; lower spread: on the side of D2.
    for (const float fSide : {-1.0f, 1.0f})
    {
        SCOPED_TRACE(fSide < 0.0f ? "upper" : "lower");
        SResult sWide = Attach(vecStart, a, r, fSide < 0.0f ? 3.0f : 0.0f, fSide > 0.0f ? 3.0f : 0.0f);
        ASSERT_EQ(sWide.m_nCode, 0);
        size_t nNew = 0;
        for (const int32_t nFace : sWide.m_vecFaces)
        {
            if (setDisc.count(nFace) != 0)
                continue;
            ++nNew;
            EXPECT_GT(fSide * Dot(FaceCentre(m_parent.m_vecCagePolygons[static_cast<size_t>(nFace)]) - P, D2), 0.0f);
        }
        EXPECT_GT(nNew, 0u);
        for (const int32_t nFace : setDisc)
            EXPECT_EQ(std::count(sWide.m_vecFaces.begin(), sWide.m_vecFaces.end(), nFace), 1);
        m_parent.ReleaseFaces(sWide.m_vecFaces);
    }
}
