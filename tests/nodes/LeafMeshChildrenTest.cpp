// What a leaf-mesh node answers to the children on its mesh anchors: the placements (3D list first, the range
// filter, the id filter, the pruning cull), the colour and wind data at an anchor, bad anchors, and the growth
// state growing children read.
#include "LeafMeshRig.h"
#include "SharedHelpers.h"
#include "generators/ChildPlacement.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/Skin.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/RandomTable.h"
#include "wind/WindConfig.h"

#include <bit>
#include <utility>
#include <vector>

namespace
{
class LeafMeshChildren : public CLeafMeshComputedFixture
{
    protected:
        LeafMeshChildren()
        {
            m_leaf.m_uiLeafFlags &= static_cast<uint8_t>(~(CLeafMeshNode::c_uiLeafWindingFixed |
                                                           CLeafMeshNode::c_uiLeafMirrored));
            InitMessageCollector(&m_rig.m_pGenerator->m_sMessageCollector);
        }

        SMeshLod& Level() { return m_rig.Mesh(m_nMesh).Lods[0]; }
        CGenerator& Child() { return *m_rig.m_pGenerator; }
        size_t CountReports(int32_t nId) const
        {
            size_t n = 0;
            for (const auto& vecList : m_rig.m_pGenerator->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecList)
                    n += s.m_nId == nId ? 1 : 0;
            return n;
        }
        ChildPlacementQueue Place(int nFilter, float fFirst, float fLast, uint32_t uiSeed = 3)
        {
            ChildPlacementQueue queue;
            m_leaf.PlaceOnMesh(queue, &Child(), uiSeed, nFilter, fFirst, fLast);
            return queue;
        }

        static SMeshAnchor FlatAnchor(float fParameter, int32_t nId = 0, bool bSide = false, int32_t nTriangle = 0)
        {
            SMeshAnchor sAnchor;
            sAnchor.Triangle = nTriangle;
            sAnchor.PivotDistance = fParameter;
            sAnchor.AnchorId = nId;
            sAnchor.Side = bSide;
            sAnchor.FirstWeights[0] = 1.0f;
            sAnchor.SecondWeights[1] = 1.0f;
            return sAnchor;
        }
};
} // namespace

TEST_F(LeafMeshChildren, PlacementsOnTheAnchors)
{
    ASSERT_TRUE(m_leaf.IsMeshBased());
    // Both lists: the 3D anchors only, each of kind 2, their parameter the second word.
    Level().Anchors = {FlatAnchor(0.1f), FlatAnchor(0.2f), FlatAnchor(0.3f)};
    SMeshLeafReference s3D;
    s3D.Triangle = 0;
    s3D.Size = 0.25f;
    Level().LeafReferences = {s3D, s3D};
    ChildPlacementQueue queue = Place(0, 0.0f, 1.0f);
    ASSERT_EQ(queue.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(queue[i].m_nKind, 2);
        EXPECT_EQ(queue[i].m_nAnchorIndex, int32_t(i));
        EXPECT_EQ(queue[i].m_fPosition, 0.25f);
        EXPECT_EQ(queue[i].m_fAngle, 0.5f);
        EXPECT_EQ(queue[i].m_pGenerator, &Child());
    }

    // Flat anchors: the range [first, last] with both ends, in anchor order, the kind byte as the kind.
    Level().LeafReferences.clear();
    Level().Anchors = {FlatAnchor(0.1f), FlatAnchor(0.2f, 0, true), FlatAnchor(0.5f, 2), FlatAnchor(0.8f),
                       FlatAnchor(0.9f)};
    struct SCase
    {
            int nFilter;
            float fFirst, fLast;
            std::vector<int> vecAnchors;
            std::vector<float> vecSamples;
    };
    for (const SCase& c : {SCase{0, 0.2f, 0.8f, {1, 2, 3}, {0.0f, 0.5f, 1.0f}}, SCase{2, 0.2f, 0.8f, {2}, {0.5f}},
                           SCase{0, 0.5f, 0.5f, {2}, {0.5f}}, SCase{0, 0.95f, 1.0f, {}, {}}})
    {
        SCOPED_TRACE(c.nFilter + c.fFirst);
        queue = Place(c.nFilter, c.fFirst, c.fLast);
        ASSERT_EQ(queue.size(), c.vecAnchors.size());
        for (size_t i = 0; i < queue.size(); ++i)
        {
            EXPECT_EQ(queue[i].m_nAnchorIndex, c.vecAnchors[i]);
            EXPECT_NEAR(queue[i].m_fRangePosition, c.vecSamples[i], 1e-6f);
            EXPECT_EQ(queue[i].m_fPosition, Level().Anchors[size_t(c.vecAnchors[i])].PivotDistance);
            EXPECT_EQ(queue[i].m_nKind, Level().Anchors[size_t(c.vecAnchors[i])].Side ? 1 : 0);
        }
    }

    // Pruning: a product of 1 culls none; 0 culls every placement whose table value is above 0.
    ASSERT_NE(Child().m_pPruning, nullptr);
    Child().m_pPruning->EnsureParentSpline();
    for (const float fKeep : {1.0f, 0.0f})
    {
        SetPresetCurve(Child().m_pPruning->m_vecParentSplines[0], {{0, fKeep, 1, 0, 0}, {1, fKeep, 1, 0, 0}});
        const uint32_t uiSeed = 7;
        queue = Place(0, 0.0f, 1.0f, uiSeed);
        ASSERT_EQ(queue.size(), 5u);
        unsigned uiCursor =
            (static_cast<uint32_t>(Child().m_pGenerationSeed->GetClampedInt()) + 2u * uiSeed) % (RandomTableSize - 1);
        for (const SChildPlacement& s : queue)
        {
            const bool bCulled = RandomTableDraw(uiCursor) > fKeep;
            EXPECT_EQ(s.HasFlag(SChildPlacement::c_ucCulled), bCulled) << fKeep;
            if (fKeep == 1.0f)
            {
                EXPECT_FALSE(bCulled);
            }
        }
    }

    // The built-in card carries no anchors.
    m_leaf.m_nMeshId = -3;
    EXPECT_TRUE(Place(0, 0.0f, 1.0f).empty());
}

TEST_F(LeafMeshChildren, ColourAtAnAnchorIsTheWeightedCornerColour)
{
    CSkin& skin = m_leaf.m_sLod0.m_cFront;
    SMeshAnchor sAnchor = FlatAnchor(0.5f);
    sAnchor.FirstWeights[0] = 0.5f;
    sAnchor.FirstWeights[1] = 0.3f;
    sAnchor.FirstWeights[2] = 0.2f;
    Level().Anchors = {sAnchor};
    const uint32_t auiCorners[3] = {skin.m_pIndices[0], skin.m_pIndices[1], skin.m_pIndices[2]};
    skin.m_pVertices[auiCorners[0]].in_vColor = 0xFF0000FFu; // red
    skin.m_pVertices[auiCorners[1]].in_vColor = 0xFF00FF00u; // green
    skin.m_pVertices[auiCorners[2]].in_vColor = 0xFFFF0000u; // blue
    ExpectNear(m_leaf.GetVertexColorAtAnchor(0, false, OxaVec3(), 0.0f), OxaVec3(0.5f, 0.3f, 0.2f), 1e-6f);
    // A mirrored leaf reads corners 1 and 2 swapped (the fixed winding is not consulted).
    m_leaf.m_uiLeafFlags |= CLeafMeshNode::c_uiLeafMirrored | CLeafMeshNode::c_uiLeafWindingFixed;
    ExpectNear(m_leaf.GetVertexColorAtAnchor(0, false, OxaVec3(), 0.0f), OxaVec3(0.5f, 0.2f, 0.3f), 1e-6f);
    EXPECT_EQ(CountReports(62), 0u);
}

TEST_F(LeafMeshChildren, BadAnchorsReportAndAnswerTheDefaults)
{
    // a = -5, a triangle past the index list, a corner past the vertex count.
    CSkin& skin = m_leaf.m_sLod0.m_cFront;
    Level().Anchors = {FlatAnchor(0.5f), FlatAnchor(0.5f, 0, false, int32_t(skin.m_uiNumIndices) - 2),
                       FlatAnchor(0.5f, 0, false, 3)};
    skin.m_pIndices[4] = skin.m_uiNumVertices; // the second corner of the triangle at 3
    m_model.m_sWindConfig.Type = eWindTypeGames;
    m_sysApp.m_nWindType = eWindTypeVfx;
    float afDefault[12];
    GetDefaultWindDataForType(eWindTypeVfx, afDefault);
    for (const int nAnchor : {-5, 1, 2, 3})
    {
        SCOPED_TRACE(nAnchor);
        size_t nBefore = CountReports(62);
        EXPECT_EQ(m_leaf.GetVertexColorAtAnchor(nAnchor, false, OxaVec3(), 0.0f), OxaVec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(CountReports(62), nBefore + 1);
        if (nAnchor < 0)
            continue; // a negative anchor asks for the leaf's own wind
        nBefore = CountReports(62);
        float afWind[12];
        int nLevels = 17;
        m_leaf.GetWindData(afWind, nAnchor, 0, nLevels, false, 0.0f);
        EXPECT_EQ(CountReports(62), nBefore + 1);
        EXPECT_EQ(nLevels, 17);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(afWind[i], afDefault[i]) << i;
    }
}

TEST_F(LeafMeshChildren, WindDataAtAnAnchor)
{
    CSkin& skin = m_leaf.m_sLod0.m_cFront;
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        skin.m_pVertices[v].in_vBranchWindAlpha = OxaVec4(float(v), 1.0f, 2.0f, 3.0f);
        skin.m_pVertices[v].in_vBranchWindBeta = OxaVec4(4.0f, 5.0f, 6.0f, 7.0f);
        skin.m_pVertices[v].in_vBranchWindGamma = OxaVec4(8.0f, 9.0f, 10.0f, 11.0f);
    }
    Level().Anchors = {FlatAnchor(0.5f)};
    float afFirst[12];
    skin.m_pVertices[0].GetWindData(afFirst);
    float afWind[12];
    // Anchor -1 under games wind, and any anchor under another wind type: the first vertex's data, the level
    // untouched.
    for (const auto& [nAnchor, nWindType] : {std::pair{-1, int(eWindTypeGames)}, std::pair{0, int(eWindTypeVfx)}})
    {
        m_model.m_sWindConfig.Type = nWindType;
        int nLevels = 17;
        m_leaf.GetWindData(afWind, nAnchor, 0, nLevels, false, 0.0f);
        EXPECT_EQ(nLevels, 17);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(afWind[i], afFirst[i]) << i;
    }
    // Games wind at an anchor: the parent's level raised to 0, the data interpolated at the anchor point.
    m_model.m_sWindConfig.Type = eWindTypeGames;
    int nLevels = 17;
    m_leaf.GetWindData(afWind, 0, 0, nLevels, false, 0.0f);
    EXPECT_EQ(nLevels, 0);
    float afExpected[12];
    InterpolateVertexWindDataBarycentric(skin.m_pVertices[skin.m_pIndices[0]], skin.m_pVertices[skin.m_pIndices[1]],
                                         skin.m_pVertices[skin.m_pIndices[2]], OxaVec3(1.0f, 0.0f, 0.0f),
                                         eWindTypeGames, afExpected);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(afWind[i], afExpected[i]) << i;

    // No mesh: the defaults of the window's wind type.
    m_leaf.m_nMeshId = -3;
    m_sysApp.m_nWindType = eWindTypeVfx;
    m_leaf.GetWindData(afWind, 0, 0, nLevels, false, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(afWind[3 * i], 0.0001f);
        EXPECT_EQ(std::bit_cast<uint32_t>(afWind[3 * i + 1]), 0x424A0A23u);
        EXPECT_EQ(afWind[3 * i + 2], 0.0f);
    }
}

TEST_F(LeafMeshChildren, GrowthStateForGrowingChildren)
{
    SGrowthState sState;
    sState.fSize = 9.0f;
    EXPECT_FALSE(m_leaf.GetGrowthInfo(sState));
    EXPECT_FALSE(sState.bHasGrowth);
    EXPECT_EQ(sState.fGrownFraction, 1.0f);
    EXPECT_EQ(sState.fSize, 0.0f);
    EXPECT_EQ(sState.fFullSize, 0.0f);
    EXPECT_EQ(sState.fSpeedScale, 1.0f);
    EXPECT_EQ(sState.fStartTime, 0.0f);
    EXPECT_EQ(sState.fTypeScale, 1.0f);
    EXPECT_FALSE(sState.bTypeFlag);
    EXPECT_EQ(sState.fSlope, 0.0f);

    SLeafGrowthRecord sRecord;
    sRecord.fFullSize = 4.0f;
    sRecord.fStartTime = 2.5f;
    sRecord.fGrowthScale = 6.0f;
    m_leaf.m_pGrowth = &sRecord;
    m_leaf.m_fSize = 2.0f;
    SetLeafFloat(m_leaf, CLeafMeshNode::eRecordGrowthSpeedScale, 0.75f);
    const bool bHas = m_leaf.GetGrowthInfo(sState);
    m_leaf.m_pGrowth = nullptr;
    EXPECT_TRUE(bHas);
    EXPECT_TRUE(sState.bHasGrowth);
    EXPECT_EQ(sState.fGrownFraction, 0.5f);
    EXPECT_EQ(sState.fSize, 2.0f);
    EXPECT_EQ(sState.fFullSize, 4.0f);
    EXPECT_EQ(sState.fSpeedScale, 0.75f);
    EXPECT_EQ(sState.fStartTime, 2.5f);
    EXPECT_EQ(sState.fSlope, 6.0f);
    EXPECT_EQ(sState.fTypeScale, 1.0f);

    // A node without a growth timeline never reaches a length.
    CScriptedNode plain("plain");
    EXPECT_EQ(plain.CNode::GetGrowthDelay(1.0f), -1.0f);
}
