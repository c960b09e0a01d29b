// The frond's mesh level and anchors, its season value, its ribs and its sections cut from a scripted parent's
// spine.
#include "ForceBoxFixture.h"
#include "FrondRig.h"
#include "LeafMeshRig.h"
#include "ScriptedNode.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/FrondNode/FrondNode.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/SplineProperty.h"

#include <array>
#include <cmath>
#include <set>

namespace
{
using FrondGeometryTest = TFrondFixture<CForceBoxFixture>;

class FrondSectionsTest : public TFrondFixture<CFrondMaterialHost>
{
    protected:
        FrondSectionsTest()
        {
            // One "None" row: a blade frond without material.
            auto* pList =
                static_cast<OxaMultiProperty*>(m_pGenerator->GetDerivedProperties()[eFrondRecordMaterialFrond]);
            if (pList->GetEntryCount() == 0)
                pList->AppendEntry();
            EXPECT_EQ(pList->GetEntryCount(), 1);
        }
};

void ExpectVectorNear(const OxaVec3& a, const OxaVec3& b, float fTolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}
} // namespace

TEST_F(FrondGeometryTest, MeshLevelChoice)
{
    m_model.m_fResolution = 1.0f;
    Curve(eFrondRecordMaterialMeshResolution).GetProfileSpline()->SetPreset(1);
    const int nThree = AddMesh({2, 2, 2});
    const int nEmptyLast = AddMesh({2, 2, 0});
    const int nFive = AddMesh({2, 2, 2, 2, 2});
    struct SCase
    {
            int nMesh;
            float x;
            int nExpected;
    };
    for (const SCase& s :
         {SCase{nThree, 1.0f, 0}, SCase{nThree, 0.3f, 1}, SCase{nThree, 0.2f, 1}, SCase{nThree, 0.0f, 2},
          SCase{nEmptyLast, 0.0f, 1}, SCase{nFive, 0.5f, 2}, SCase{-1, 0.3f, 1}})
    {
        const SMeshInfo* pMesh = s.nMesh >= 0 ? m_model.GetAssets().GetMeshInfo(s.nMesh) : nullptr;
        EXPECT_EQ(m_pFrond->ChooseMeshLod(pMesh, s.x), s.nExpected) << s.nMesh << " at " << s.x;
    }
    // A resolution curve at 0 while the generator draws the placeholder: no level, on both paths.
    Curve(eFrondRecordMaterialMeshResolution).GetProfileSpline()->SetPreset(2);
    EXPECT_EQ(m_pFrond->ChooseMeshLod(m_model.GetAssets().GetMeshInfo(nThree), 1.0f), 2);
    m_pGenerator->m_bNoVisibleChildren = true;
    EXPECT_EQ(m_pFrond->ChooseMeshLod(m_model.GetAssets().GetMeshInfo(nThree), 1.0f), -2);
    EXPECT_EQ(m_pFrond->ChooseMeshLod(m_model.GetAssets().GetMeshInfo(nFive), 1.0f), -2);
}

TEST_F(FrondGeometryTest, AnchorsPlaceChildrenAndAnswerColour)
{
    m_model.m_fResolution = 1.0f;
    Curve(eFrondRecordMaterialMeshResolution).GetProfileSpline()->SetPreset(1);
    Curve(eFrondRecordDynamicLODMesh).GetProfileSpline()->SetPreset(1);
    const int nMesh = AddMesh({2, 2, 2});
    SMeshLod& sLevel = m_model.GetAssets().GetMeshInfo(nMesh)->Lods[0];
    for (int i = 0; i < 3; ++i)
    {
        SMeshAnchor sAnchor;
        sAnchor.Triangle = 3 * i;
        sAnchor.PivotDistance = 0.25f * static_cast<float>(i + 1);
        sAnchor.FirstWeights[0] = 1.0f;
        sAnchor.SecondWeights[1] = 1.0f;
        sAnchor.AnchorId = i == 2 ? 7 : 1;
        sAnchor.Side = i == 1;
        sLevel.Anchors.push_back(sAnchor);
    }
    // The frond's skin: the level's vertices, red 255 on the first.
    CSkin& skin = m_pFrond->m_sLod0.m_cFront;
    skin.SetVertexCount(static_cast<uint32_t>(sLevel.Vertices.size()));
    skin.SetTriangleIndexCount(static_cast<uint32_t>(sLevel.Indices.size()));
    for (size_t i = 0; i < sLevel.Vertices.size(); ++i)
    {
        skin.m_pVertices[i].in_vPosition = OxaVec4(sLevel.Vertices[i].Position, 1.0f);
        skin.m_pVertices[i].in_vColor = i == 0 ? 0xFF0000FFu : 0xFF000000u;
    }
    for (size_t i = 0; i < sLevel.Indices.size(); ++i)
        skin.m_pIndices[i] = static_cast<uint32_t>(sLevel.Indices[i]);
    m_pFrond->m_nMeshId = nMesh;
    m_pFrond->SetState(CNode::c_uiStateValidPosition, true);

    ChildPlacementQueue queue;
    m_pFrond->PlaceOnMesh(queue, m_pGenerator.get(), 3, 0, 0.0f, 1.0f);
    ASSERT_EQ(queue.size(), 3u) << "group filter 0 takes every anchor";
    EXPECT_EQ(queue[1].m_nAnchorIndex, 1);
    EXPECT_FLOAT_EQ(queue[1].m_fRangePosition, 0.5f);
    for (size_t i = 0; i < queue.size(); ++i)
        EXPECT_EQ(queue[i].m_nKind, i == 1 ? 1 : 0) << "each placement takes its anchor's kind";
    queue.clear();
    m_pFrond->PlaceOnMesh(queue, m_pGenerator.get(), 3, 7, 0.0f, 1.0f);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].m_nAnchorIndex, 2);
    queue.clear();
    m_pFrond->PlaceOnMesh(queue, m_pGenerator.get(), 3, 0, 0.5f, 0.5f);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_FLOAT_EQ(queue[0].m_fRangePosition, 0.5f) << "first = last: the raw value";

    ExpectVectorNear(m_pFrond->GetVertexColorAtAnchor(0, false, OxaVec3(), 0.0f), OxaVec3(1.0f, 0.0f, 0.0f));
    sLevel.Anchors.push_back(sLevel.Anchors[0]);
    sLevel.Anchors.back().Triangle = static_cast<int32_t>(sLevel.Indices.size()) - 2;
    const int nPastIndices = static_cast<int>(sLevel.Anchors.size()) - 1;
    for (int nAnchor : {-5, nPastIndices + 1, nPastIndices})
    {
        const size_t nBefore = CountReports(62);
        ExpectVectorNear(m_pFrond->GetVertexColorAtAnchor(nAnchor, false, OxaVec3(), 0.0f), OxaVec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(CountReports(62), nBefore + 1) << nAnchor;
    }
    // A child frame at an anchor: at corner 0, heading toward corner 1, orthonormal.
    OxaVec3 vecPos;
    OxaMatrix3 matFrame, matAttach;
    float fDistance = 0.0f, fScale = 0.0f;
    ASSERT_TRUE(
        m_pFrond->EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 0.5f, 0.0f, fScale, nullptr, 0, nullptr, 0));
    ExpectVectorNear(vecPos, sLevel.Vertices[0].Position);
    EXPECT_NEAR(std::fabs(Dot(Cross(matFrame.GetColumn(0), matFrame.GetColumn(1)), matFrame.GetColumn(2))), 1.0f,
                1e-4f);
    EXPECT_FALSE(m_pFrond->EvaluateFrame(nPastIndices, vecPos, matFrame, matAttach, fDistance, 0.5f, 0.0f, fScale,
                                         nullptr, 0, nullptr, 0));
}

TEST_F(FrondGeometryTest, SeasonValueAndDrop)
{
    m_model.m_sTimelineData.m_fSeason = 0.5f;
    SetFloat(eFrondRecordSeasonTimeScale, 1.0f);
    SetFloat(eFrondRecordSeasonStartOffset, 0.0f);
    bool bFallen = false, bDropped = false;
    SetFloat(eFrondRecordSeasonDropTime, 0.5f);
    EXPECT_FLOAT_EQ(m_pFrond->GetSeasonPosition(bFallen, bDropped), 0.5f);
    EXPECT_FALSE(bDropped);
    SetFloat(eFrondRecordSeasonDropTime, 0.4f);
    m_pFrond->GetSeasonPosition(bFallen, bDropped);
    EXPECT_TRUE(bDropped && bFallen);
    SetFloat(eFrondRecordSeasonStartOffset, 0.9f);
    EXPECT_FLOAT_EQ(m_pFrond->GetSeasonPosition(bFallen, bDropped), 1.0f);
    SetFloat(eFrondRecordSeasonStartOffset, -0.9f);
    EXPECT_FLOAT_EQ(m_pFrond->GetSeasonPosition(bFallen, bDropped), 0.0f);
}

TEST_F(FrondGeometryTest, RibShapes)
{
    for (int nRecord : {eFrondRecordShapeFold, eFrondRecordShapeRoll, eFrondRecordShapeCurl, eFrondRecordShapeGravity})
        Curve(nRecord).GetProfileSpline()->SetPreset(1);
    // n = 2: the spine point and one point at h along the heading.
    std::vector<SFrameVertex> vecRib = Rib(RibInput(2, 0.5f));
    ASSERT_EQ(vecRib.size(), 2u);
    ExpectVectorNear(vecRib[0].m_vecPosition, OxaVec3(0.0f, 0.0f, 0.0f));
    ExpectVectorNear(vecRib[1].m_vecPosition, OxaVec3(0.0f, 0.5f, 0.0f));
    EXPECT_FLOAT_EQ(vecRib[1].m_fT, 1.0f);

    // Fold 1 turns both sides up along row 0.
    SetFloat(eFrondRecordShapeFold, 1.0f);
    for (int nSide : {0, 1})
    {
        SFrondRibInput s = RibInput(3);
        s.nSide = nSide;
        ExpectVectorNear(Rib(s)[0].m_vecAxisC, OxaVec3(0.0f, 0.0f, 1.0f));
    }
    SetFloat(eFrondRecordShapeFold, 0.0f);
    // Roll 0.5 turns side 1 by +90 and side 0 by -90 degrees about row 1.
    SetFloat(eFrondRecordShapeRoll, 0.5f);
    SFrondRibInput sRoll = RibInput(3);
    sRoll.nSide = 1;
    ExpectVectorNear(Rib(sRoll)[0].m_vecAxisC, OxaVec3(0.0f, 0.0f, 1.0f));
    sRoll.nSide = 0;
    ExpectVectorNear(Rib(sRoll)[0].m_vecAxisC, OxaVec3(0.0f, 0.0f, -1.0f));
    SetFloat(eFrondRecordShapeRoll, 0.0f);

    // Curl 1: 45 degrees a step, the rib closes into an octagon after 8 steps.
    SetFloat(eFrondRecordShapeCurl, 1.0f);
    vecRib = Rib(RibInput(9));
    ExpectVectorNear(vecRib[8].m_vecPosition, vecRib[0].m_vecPosition);
    EXPECT_GT((vecRib[4].m_vecPosition - vecRib[0].m_vecPosition).Length(), 2.0f);
    SetFloat(eFrondRecordShapeCurl, 0.0f);

    // Positive gravity pulls toward -Z.
    SetFloat(eFrondRecordShapeGravity, 1.0f);
    vecRib = Rib(RibInput(5));
    EXPECT_LT(vecRib.back().m_vecPosition.z, -0.5f);
    for (const SFrameVertex& s : vecRib)
        EXPECT_NEAR(Dot(s.m_vecAxisA, s.m_vecAxisC), 0.0f, 1e-4f);

    // v = -1 removes gravity, curl and fold but keeps roll.
    SetFloat(eFrondRecordShapeCurl, 1.0f);
    SetFloat(eFrondRecordShapeFold, 1.0f);
    SetFloat(eFrondRecordShapeRoll, 0.5f);
    SFrondRibInput sVar = RibInput(4);
    sVar.v = -1.0f;
    vecRib = Rib(sVar);
    SetFloat(eFrondRecordShapeGravity, 0.0f);
    SetFloat(eFrondRecordShapeCurl, 0.0f);
    SetFloat(eFrondRecordShapeFold, 0.0f);
    const std::vector<SFrameVertex> vecRollOnly = Rib(RibInput(4));
    for (size_t i = 0; i < vecRib.size(); ++i)
        ExpectVectorNear(vecRib[i].m_vecPosition, vecRollOnly[i].m_vecPosition);
    EXPECT_GT(std::fabs(vecRollOnly.back().m_vecPosition.z), 1.0f) << "the roll stands";
}

TEST_F(FrondGeometryTest, RibForcesCollisionAndWind)
{
    const std::vector<SFrameVertex> vecPlain = Rib(RibInput(6));
    // A Knockout force never bends, never knocks out and never makes the rib wait.
    AddForceEntry(AddForce(CForceObject::eForceKnockout));
    const std::vector<SFrameVertex> vecKnockout = Rib(RibInput(6));
    for (size_t i = 0; i < vecPlain.size(); ++i)
        ExpectVectorNear(vecKnockout[i].m_vecPosition, vecPlain[i].m_vecPosition, 0.0f);
    m_pFrond->m_aForces.clear();

    // A box in the rib's way: prune, stop and destroy knock the frond out; an unknown action goes on.
    CForceObject* pBox = AddBoxForce(OxaVec3(0.0f, 3.0f, 0.0f), 1.0f);
    AddForceEntry(pBox);
    for (int nAction : {2, 3, 4})
    {
        pBox->m_vecBehaviors.assign(1, SForceBehavior());
        pBox->m_vecBehaviors[0].m_eCollideAction = nAction;
        Rib(RibInput(6), EFrondRib::eKnockedOut);
    }
    pBox->m_vecBehaviors[0].m_eCollideAction = 5;
    size_t nPrints = m_sysApp.GetPrints().size();
    EXPECT_EQ(Rib(RibInput(6)).size(), 6u);
    EXPECT_NE(PrintedSince(nPrints).find("Invalid collision type"), std::string::npos);
    m_pFrond->m_aForces.clear();

    // A Geometry force made from generators that are not computed yet: message 102 and no rib.
    CForceObject* pSourced = AddGeneratorsForce();
    CFrondNode otherTemplate;
    CTreeModel::PrepareNodeTemplate(&otherTemplate);
    CGenerator other(&m_model, &otherTemplate);
    other.m_nComputedPass = m_pGenerator->m_nComputedPass;
    pSourced->m_setSourceGenerators.insert(&other);
    AddForceEntry(pSourced);
    const size_t nBefore = CountReports(102);
    Rib(RibInput(3), EFrondRib::eNotReady);
    EXPECT_EQ(CountReports(102), nBefore + 1);
    m_pFrond->m_aForces.clear();

    // Visual Effects wind on ribs: the next free level of the parent's chain, none past four (message 63).
    m_model.m_sWindConfig.Type = 7;
    SetInt(eFrondRecordWindVFXRibsApplyBranchWind, 1);
    int nParentLevels = 1;
    m_pParent->m_fnWindData = [&nParentLevels](const CScriptedNode&, float*) { return nParentLevels; };
    std::vector<SFrameVertex> vecRib = Rib(RibInput(3));
    EXPECT_NE(vecRib[1].m_aWindData[3], 0.0f) << "level 2 holds the rib's packed position";
    EXPECT_EQ(vecRib[1].m_aWindData[0], 0.0f);
    nParentLevels = 4;
    const size_t nNoLevel = CountReports(63);
    vecRib = Rib(RibInput(3));
    EXPECT_EQ(CountReports(63), nNoLevel + 1);
    for (float f : vecRib[1].m_aWindData)
        EXPECT_EQ(f, 0.0f);
}

TEST_F(FrondSectionsTest, SectionsFromTheParentsSpine)
{
    m_model.m_sTimelineData.m_fSeason = 0.0f;
    SetInt(eFrondRecordShapeUnification, 4);
    SetInt(eFrondRecordSegmentsAccuracy, 0);
    ASSERT_TRUE(m_pFrond->ComputePlacement());
    ASSERT_EQ(m_pFrond->m_vecSections.size(), 7u) << "boundaries 0..1 give the parent's rings";
    for (size_t i = 0; i < 7; ++i)
    {
        const SFrondSection& s = m_pFrond->m_vecSections[i];
        ExpectVectorNear(s.m_sSpine.m_vecPosition, OxaVec3(static_cast<float>(i), 0.0f, 0.0f));
        EXPECT_NEAR(s.m_sSpine.m_fT, static_cast<float>(i) / 6.0f, 1e-6f);
        EXPECT_EQ(s.m_vecLeftRib.size(), 2u) << "accuracy 0 still gives two points";
        EXPECT_EQ(s.m_vecRightRib.size(), 2u);
        // The right rib walks along row 1, the left one against it.
        EXPECT_GT(s.m_vecRightRib[1].m_vecPosition.y, 0.0f);
        EXPECT_LT(s.m_vecLeftRib[1].m_vecPosition.y, 0.0f);
    }
    EXPECT_TRUE(m_pFrond->TestState(CNode::c_uiStateValidPosition));

    // Start 0.6, end 0.4: no sections and no message.
    SetFloat(eFrondRecordShapeBoundaryStart, 0.6f);
    SetFloat(eFrondRecordShapeBoundaryEnd, 0.4f);
    size_t nReports = 0;
    for (int nId : {57, 58, 59, 60, 61, 68})
        nReports += CountReports(nId);
    EXPECT_FALSE(m_pFrond->ComputePlacement());
    EXPECT_TRUE(m_pFrond->m_vecSections.empty());
    size_t nAfter = 0;
    for (int nId : {57, 58, 59, 60, 61, 68})
        nAfter += CountReports(nId);
    EXPECT_EQ(nAfter, nReports);

    // A start between two points adds an interpolated first section; an end on a point adds no further one.
    SetFloat(eFrondRecordShapeBoundaryStart, 0.25f);
    SetFloat(eFrondRecordShapeBoundaryEnd, 0.5f);
    ASSERT_TRUE(m_pFrond->ComputePlacement());
    ASSERT_EQ(m_pFrond->m_vecSections.size(), 3u);
    ExpectVectorNear(m_pFrond->m_vecSections.front().m_sSpine.m_vecPosition, OxaVec3(1.5f, 0.0f, 0.0f));
    ExpectVectorNear(m_pFrond->m_vecSections.back().m_sSpine.m_vecPosition, OxaVec3(3.0f, 0.0f, 0.0f));
    // An end exactly on the point after the start segment: that point once, as the end section.
    SetFloat(eFrondRecordShapeBoundaryStart, 0.45f);
    ASSERT_TRUE(m_pFrond->ComputePlacement());
    ASSERT_EQ(m_pFrond->m_vecSections.size(), 2u);
    ExpectVectorNear(m_pFrond->m_vecSections.back().m_sSpine.m_vecPosition, OxaVec3(3.0f, 0.0f, 0.0f));

    // "Segments:Accuracy" from a file is capped.
    SetFloat(eFrondRecordShapeBoundaryStart, 0.0f);
    SetFloat(eFrondRecordShapeBoundaryEnd, 1.0f);
    SetInt(eFrondRecordSegmentsAccuracy, 100000);
    size_t nPrints = m_sysApp.GetPrints().size();
    ASSERT_TRUE(m_pFrond->ComputePlacement());
    EXPECT_LT(m_pFrond->m_vecSections[0].m_vecLeftRib.size(), 100000u);
    EXPECT_NE(PrintedSince(nPrints).find("Segments:Accuracy"), std::string::npos);
    SetInt(eFrondRecordSegmentsAccuracy, 4);

    // Equal first and last lengths: no sections built, nothing NaN, a warning with the node's name.
    std::vector<SFrameVertex> vecFlat = FrondTestSpine();
    for (SFrameVertex& s : vecFlat)
        s.m_fDistance = 2.0f;
    m_pParent->m_mapRingLists[-1] = vecFlat;
    nPrints = m_sysApp.GetPrints().size();
    EXPECT_FALSE(m_pFrond->ComputePlacement());
    EXPECT_NE(PrintedSince(nPrints).find("Frond '" + m_pFrond->GetName() + "'"), std::string::npos);
    for (const SFrondSection& s : m_pFrond->m_vecSections)
        EXPECT_TRUE(s.m_vecLeftRib.empty() && std::isfinite(s.m_sSpine.m_fT));

    // The parent's spine: none (57), empty (58), one point (59).
    struct SCase
    {
            bool bList;
            size_t nPoints;
            int32_t nId;
    };
    for (const SCase& s : {SCase{false, 0, 57}, SCase{true, 0, 58}, SCase{true, 1, 59}})
    {
        m_pParent->m_mapRingLists.clear();
        if (s.bList)
            m_pParent->m_mapRingLists[-1] = FrondTestSpine(s.nPoints);
        const size_t nBefore = CountReports(s.nId);
        EXPECT_FALSE(m_pFrond->ComputePlacement()) << s.nId;
        EXPECT_EQ(CountReports(s.nId), nBefore + 1) << s.nId;
        EXPECT_FALSE(m_pFrond->TestState(CNode::c_uiStateValidPosition));
    }
}

TEST_F(FrondSectionsTest, MeshFrondsMeasureTheirMeshLevel)
{
    m_model.m_fResolution = 1.0f;
    Curve(eFrondRecordMaterialMeshResolution).GetProfileSpline()->SetPreset(1);
    Curve(eFrondRecordDynamicLODMesh).GetProfileSpline()->SetPreset(1);
    const int nMesh = AddMesh({2, 2, 2});
    std::string strName = "frond material";
    CAssets& assets = m_model.GetAssets();
    CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    sMaterial.CutoutMeshID = nMesh;
    auto* pList = static_cast<OxaMultiProperty*>(m_pGenerator->GetDerivedProperties()[eFrondRecordMaterialFrond]);
    // The application gives the material column the library's range.
    pList->GetChildProperty(0, 0)->SetClamp(0, 1000);
    pList->GetChildProperty(0, 0)->SetInt(sMaterial.ID);
    // Mesh selector -9: the material's own cut-out mesh.
    pList->GetChildProperty(0, 1)->SetClamp(-10, 1000);
    pList->GetChildProperty(0, 1)->SetInt(-9);
    SetInt(eFrondRecordMaterialFrond, sMaterial.ID);
    ASSERT_TRUE(m_pFrond->ComputePlacement());
    EXPECT_EQ(m_pFrond->m_nFrontMaterialId, sMaterial.ID);
    EXPECT_EQ(m_pFrond->m_nMeshId, nMesh);
    // The stretch (6) × the level's aspect (2 × 0.5 / 1).
    EXPECT_NEAR(m_pFrond->m_fMaxWidth, 6.0f, 1e-4f);

    // A level below the X axis has no height (61); one of no width (60).
    SMeshLod& sLevel = assets.GetMeshInfo(nMesh)->Lods[0];
    FillFrondGridLevel(sLevel, 2, -2.0f);
    size_t nBefore = CountReports(61);
    EXPECT_FALSE(m_pFrond->ComputePlacement());
    EXPECT_EQ(CountReports(61), nBefore + 1);
    FillFrondGridLevel(sLevel, 2, 0.0f, 0.0f);
    nBefore = CountReports(60);
    EXPECT_FALSE(m_pFrond->ComputePlacement());
    EXPECT_EQ(CountReports(60), nBefore + 1);
}

TEST_F(FrondSectionsTest, MaterialMeshChoiceAndChildrenWithoutAnchor)
{
    std::string strName = "frond material";
    CAssets& assets = m_model.GetAssets();
    const int nDefault = AddMesh({2, 2, 2});
    const int nFirst = AddMesh({2, 2, 2});
    const int nSecond = AddMesh({2, 2, 2});
    CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    sMaterial.CutoutMeshID = nDefault;
    sMaterial.SupplementalCutoutMeshIDs = {nFirst, nSecond};
    auto* pList = static_cast<OxaMultiProperty*>(m_pGenerator->GetDerivedProperties()[eFrondRecordMaterialFrond]);
    pList->GetChildProperty(0, 0)->SetClamp(0, 1000);
    pList->GetChildProperty(0, 0)->SetInt(sMaterial.ID);
    pList->GetChildProperty(0, 1)->SetClamp(-10, 1000);
    pList->GetChildProperty(0, 1)->SetInt(-10);
    // Selector -10 draws among the default mesh and the two further ones, by the frond's place in the tree.
    std::set<int> setDrawn;
    for (uint32_t uiSibling = 0; uiSibling < 40; ++uiSibling)
    {
        m_pFrond->m_uiSeedId = uiSibling;
        ASSERT_TRUE(m_pFrond->ComputePlacement());
        if (m_pFrond->m_nFrontMaterialId == sMaterial.ID)
            setDrawn.insert(m_pFrond->m_nMeshId);
    }
    EXPECT_EQ(setDrawn, (std::set<int>{nDefault, nFirst, nSecond}));

    // A child without an anchor attaches to the frond's parent, where it asked to.
    m_pParent->m_fnEvaluateFrame = [](CScriptedNode&, int, float fStart, float, OxaVec3& vecPos, OxaMatrix3& matFrame) {
        vecPos = OxaVec3(fStart, 2.0f, 3.0f);
        matFrame = OxaMatrix3();
        return true;
    };
    OxaVec3 vecPos;
    OxaMatrix3 matFrame, matAttach;
    float fDistance = 0.0f, fScale = 0.0f;
    ASSERT_TRUE(m_pFrond->EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance, 0.25f, 0.0f, fScale, nullptr, 0,
                                        nullptr, 0));
    ExpectVectorNear(vecPos, OxaVec3(0.25f, 2.0f, 3.0f));
}

TEST_F(FrondGeometryTest, NoMaterialPassesTheSeason)
{
    // An empty material list: no material for a node without a spine of its own.
    const size_t nBefore = CountReports(68);
    EXPECT_FALSE(m_pFrond->ComputePlacement());
    EXPECT_EQ(CountReports(68), nBefore + 1);
    EXPECT_FALSE(m_pFrond->TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(m_pFrond->m_sLod0.m_cFront.m_uiNumVertices, 0u);
}
