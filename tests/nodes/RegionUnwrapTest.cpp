// The mesh converter's region (the spine queries are tested with the stitch's steal): the unwrap of a tube's
// triangles into U, V and height, the variability weights, the blend bands of the tile and the region capture
// that runs them all, on tubes cast by real ray casters; then on a computed tree, a straight tube as the branch-mesh
// trunk with a converter under it, on one and four threads, its dot handles reaching the view after the computation.
#include "BranchMeshTube.h"
#include "LeafMeshRig.h"
#include "MeshOnMeshTree.h"
#include "PlacementNodeRig.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "StitchTestNode.h"
#include "TempFolder.h"
#include "TestDisplaySystem.h"
#include "TestPictures.h"
#include "forces/RayCast.h"
#include "forces/TopoHelper.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/ConversionToolsNode/ConversionToolsNodeTemplate.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "nodes/RegionSpine.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPlacementRecord.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "tables/MessageTable.h"

#include <QColor>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr float c_fTau = 6.2831855f;

// A branch mesh stand-in: its level-0 mesh skin is the first skin, its caster runs on it and its own ray query
// is the caster's nearest hit. m_bBranchMesh false makes it an ordinary node; m_bNoGeometry gives the caster
// nothing to hold.
class CUnwrapMesh : public CStitchParent
{
    public:
        CUnwrapMesh()
        {
            m_fnLodGeometry = [this](CScriptedNode&, int, int) { return m_bNoGeometry ? nullptr : &m_vecSkins[0]; };
            m_fnRayCast = [](const CScriptedNode& node, const OxaVec3& o, const OxaVec3& d, OxaVec3& hit) {
                SRayCastHit sHit;
                SSkinVertex sVertex;
                if (!node.m_cRayCast.IsReady() || !node.m_cRayCast.CastRay(o, d, sHit, sVertex, nullptr))
                    return false;
                hit = sHit.m_vecPoint;
                return true;
            };
            // Children sit at the origin in the identity frame: their dots are world points.
            m_fnEvaluateFrame = [](CScriptedNode&, int, float, float, OxaVec3& vecPos, OxaMatrix3& matFrame) {
                vecPos = OxaVec3(0.0f, 0.0f, 0.0f);
                matFrame.SetIdentity();
                return true;
            };
            m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            SetState(CNode::c_uiStateValidPosition, true);
        }
        bool IsBranchMeshType() const override { return m_bBranchMesh; }
        // The caster on the current skin.
        void RestartCaster()
        {
            m_cRayCast.End();
            StartRayCast();
        }

        bool m_bBranchMesh = true;
        bool m_bNoGeometry = false;
};

float UnwrappedU(const CSkin& skin, uint32_t i)
{
    return skin.m_pVertexData[i].vecAux0.x;
}
float UnwrappedV(const CSkin& skin, uint32_t i)
{
    return skin.m_pVertexData[i].vecAux0.y;
}
float UnwrappedHeight(const CSkin& skin, uint32_t i)
{
    return skin.m_pVertexData[i].afNodeValues0[0];
}
OxaVec3 UnwrappedPosition(const CSkin& skin, uint32_t i)
{
    return skin.m_pVertices[i].in_vPosition.GetXYZ();
}

std::vector<int32_t> Ids(SMessageCollector& sCollector)
{
    return TakeStitchMessageIds(sCollector);
}

class RegionUnwrapTest : public TPlacementNodeFixture<CConversionToolsNode>
{
    protected:
        RegionUnwrapTest() : TPlacementNodeFixture<CConversionToolsNode>("Conversion-Tools")
        {
            m_pMeshGenerator = CreateGenerator(&m_model, m_model.GetNodeTemplate("BranchMesh"));
            m_pMeshGenerator->SetLevel(1);
            m_pMesh = new CUnwrapMesh;
            m_pMesh->SetGenerator(m_pMeshGenerator);
            m_pMeshGenerator->AddNode(m_pMesh);
            m_pParent->AddChild(m_pMesh);
            m_pNode = AddNode(m_pMesh);
            InitMessageCollector(&m_pGenerator->m_sMessageCollector);
            SetTube(1.0f, -2.5f, 12.5f, 16, 64);
        }
        // The mesh: a tube of radius r about the Z axis from z0 to z1.
        void SetTube(float r, float z0, float z1, int nRings, int nAround)
        {
            BuildStitchTestTube(m_pMesh->m_vecSkins[0], r, z0, z1, nRings, nAround);
            m_pMesh->RestartCaster();
        }
        void SetFloat(int nRecord, float f) { m_pNode->m_pPropertyValues[nRecord].fValue = f; }
        void SetInt(int nRecord, int n) { m_pNode->m_pPropertyValues[nRecord].nValue = n; }
        // The region as a capture would leave it: valid, with the spine given.
        void SetRegion(const std::vector<SRegionSpinePoint>& vecSpine)
        {
            m_pNode->m_vRegionSpine = vecSpine;
            m_pNode->SetState(CNode::c_uiStateValidPosition, true);
        }
        // The dots in world space (the node sits at the origin in the identity frame).
        void SetDots(const OxaVec3& vecBottom, const OxaVec3& vecTop)
        {
            m_pNode->m_vecRegionBottom = vecBottom;
            m_pNode->m_vecRegionTop = vecTop;
        }
        std::vector<int32_t> Messages() { return Ids(m_pGenerator->m_sMessageCollector); }

        CGenerator* m_pMeshGenerator = nullptr;
        CUnwrapMesh* m_pMesh = nullptr;
        CConversionToolsNode* m_pNode = nullptr;
};
} // namespace

TEST(RegionVariabilityWeights, SpreadsCubedSmoothedAndMapped)
{
    std::vector<float> vecWeights;
    // Empty bins (or equal spreads) give 0.5 everywhere.
    std::vector<std::vector<float>> vecBins(10);
    ComputeVariabilityWeights(vecBins, vecWeights);
    EXPECT_EQ(vecWeights, std::vector<float>(10, 0.5f));
    vecBins.assign(10, std::vector<float>{1.0f, 1.0f});
    ComputeVariabilityWeights(vecBins, vecWeights);
    EXPECT_EQ(vecWeights, std::vector<float>(10, 0.5f));
    vecBins.assign(1, std::vector<float>{1.0f, 3.0f});
    ComputeVariabilityWeights(vecBins, vecWeights);
    EXPECT_EQ(vecWeights, std::vector<float>(1, 0.5f));
    vecBins.clear();
    ComputeVariabilityWeights(vecBins, vecWeights);
    EXPECT_TRUE(vecWeights.empty());

    // One bin spreads (values 1 and 3: spread 1), the others do not: its weight is exactly 1, the far ones 0.1.
    vecBins.assign(10, std::vector<float>{2.0f});
    vecBins[4] = {1.0f, 3.0f};
    ComputeVariabilityWeights(vecBins, vecWeights);
    ASSERT_EQ(vecWeights.size(), 10u);
    EXPECT_EQ(vecWeights[4], 1.0f);
    EXPECT_EQ(vecWeights[0], 0.1f);
    EXPECT_EQ(vecWeights[9], 0.1f);
    EXPECT_NEAR(vecWeights[3], 1.0f, 1e-6f) << "the smoothing spreads the bin to its neighbours";
    EXPECT_EQ(vecBins[4], (std::vector<float>{1.0f, 1.0f})) << "the values become their squared deviations";
    // Two spreads and a ramp: the cube favours the largest.
    vecBins.assign(10, std::vector<float>{0.0f});
    vecBins[0] = {0.0f, 2.0f};
    vecBins[9] = {0.0f, 1.0f};
    ComputeVariabilityWeights(vecBins, vecWeights);
    EXPECT_EQ(vecWeights[0], 1.0f);
    EXPECT_GT(vecWeights[9], vecWeights[5]);
    EXPECT_LT(vecWeights[9], 0.5f);
}

TEST_F(RegionUnwrapTest, TheTubeUnwrapsIntoAngleArcAndHeight)
{
    // Rings at every half unit from -1.5 to 11.5, eight around; the spine on the axis from z 1 to z 9.
    SetTube(1.0f, -1.5f, 11.5f, 14, 8);
    SetRegion(MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 0.0f, 9.0f), 1.0f, 9));
    m_pNode->UnwrapRegion(*m_pMesh);
    ASSERT_TRUE(m_pNode->TestState(CNode::c_uiStateValidPosition));
    const CSkin& skin = m_pNode->m_cRegionSkin;
    const CSkin& mesh = m_pMesh->m_vecSkins[0];
    EXPECT_TRUE(Messages().empty());

    // The triangles with a corner between the planes stay whole: rings 0.5 to 9.5, ten rings of eight, plus
    // the seam copies (one straddling pair per band of rings, two triangles of three copies each).
    const uint32_t uiBands = 9;
    const uint32_t uiOwn = 10 * 8;
    ASSERT_EQ(skin.m_uiNumVertices, uiOwn + uiBands * 2 * 2 * 3);
    ASSERT_EQ(skin.m_uiNumIndices, uiBands * 8 * 6 + uiBands * 2 * 2 * 3);
    for (uint32_t i = 0; i < uiOwn; ++i)
    {
        const OxaVec3 p = UnwrappedPosition(skin, i);
        EXPECT_GE(p.z, 0.5f - 1e-5f);
        EXPECT_LE(p.z, 9.5f + 1e-5f);
        EXPECT_EQ(skin.m_pVertices[i].in_vPosition.w, 1.0f);
        EXPECT_EQ(skin.m_pVertices[i].in_vLodData.w, 1.0f);
    }
    // Numbered in order of first appearance: the first two triangles (corners 0, 1, 2 and 0, 2, 3) straddle
    // the seam and degenerate; the third brings corner 1 again and the new 4 and 5.
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(skin.m_pIndices[i], 0u) << i;
    EXPECT_EQ(skin.m_pIndices[6], 1u);
    EXPECT_EQ(skin.m_pIndices[7], 4u);
    EXPECT_EQ(skin.m_pIndices[8], 5u);
    const uint32_t uiCopies = uiBands * 8 * 6;
    EXPECT_EQ(skin.m_pIndices[uiCopies], uiOwn) << "the first seam copy follows the own vertices";
    ExpectVectorNear(UnwrappedPosition(skin, 0), UnwrappedPosition(mesh, 2 * 8), 0.0f, "first vertex kept");
    // The display bounds are the copied positions' box.
    EXPECT_NEAR(m_pNode->GetBoundingBox().m_vecMin.z, 0.5f, 1e-5f);
    EXPECT_NEAR(m_pNode->GetBoundingBox().m_vecMax.z, 9.5f, 1e-5f);

    for (uint32_t i = 0; i < uiOwn; ++i)
    {
        const OxaVec3 p = UnwrappedPosition(skin, i);
        SCOPED_TRACE(::testing::Message() << "vertex at " << p.x << ", " << p.y << ", " << p.z);
        // V is the place along the spine, continued in its length beyond the ends.
        EXPECT_NEAR(UnwrappedV(skin, i), (p.z - 1.0f) / 8.0f, 1e-4f);
        // U turns from the frame's first axis (X) towards its second (Y); the first axis itself is 1.
        float fExpectedU = std::atan2(p.y, p.x) / c_fTau;
        if (fExpectedU <= 1e-6f)
            fExpectedU += 1.0f;
        EXPECT_NEAR(UnwrappedU(skin, i), fExpectedU, 1e-4f);
        EXPECT_NEAR(UnwrappedHeight(skin, i), 1.0f, 1e-4f) << "half-widths all 1: the plain distance";
        EXPECT_EQ(skin.m_pVertices[i].in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(skin.m_pVertices[i].in_vTangent, OxaVec3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(skin.m_pVertices[i].in_vBinormal.GetXYZ(), OxaVec3(0.0f, -1.0f, 0.0f));
    }
    EXPECT_NEAR(m_pNode->m_vRegionRadialRange.x, 1.0f, 1e-4f);
    EXPECT_NEAR(m_pNode->m_vRegionRadialRange.y, 1.0f, 1e-4f);
    // Ten weights from the heights' spreads along V.
    ASSERT_EQ(m_pNode->m_vRegionWeights.size(), 10u);
    for (float w : m_pNode->m_vRegionWeights)
        EXPECT_TRUE(w >= 0.1f && w <= 1.0f) << w;
}

TEST_F(RegionUnwrapTest, ATriangleAcrossTheSeamAppearsOnBothSides)
{
    // One triangle at z 5 with corners at U 0.05, 0.95 and 0.9 of a unit circle about the spine.
    std::vector<OxaVec3> vecCorners;
    for (float u : {0.05f, 0.95f, 0.9f})
        vecCorners.emplace_back(std::cos(u * c_fTau), std::sin(u * c_fTau), 5.0f);
    LoadStitchTestSkin(m_pMesh->m_vecSkins[0], vecCorners, {0, 1, 2});
    SetRegion(MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 0.0f, 9.0f), 1.0f, 2));
    m_pNode->UnwrapRegion(*m_pMesh);
    const CSkin& skin = m_pNode->m_cRegionSkin;
    ASSERT_EQ(skin.m_uiNumVertices, 9u);
    ASSERT_EQ(skin.m_uiNumIndices, 9u);
    const uint32_t auiIndices[] = {0, 0, 0, 3, 4, 5, 6, 7, 8};
    const float afU[] = {0.05f, 0.95f, 0.9f, 1.05f, 0.95f, 0.9f, 0.05f, -0.05f, -0.1f};
    for (uint32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(skin.m_pIndices[i], auiIndices[i]) << i;
        EXPECT_NEAR(UnwrappedU(skin, i), afU[i], 1e-5f) << i;
        EXPECT_NEAR(UnwrappedV(skin, i), 0.5f, 1e-5f) << i;
        EXPECT_EQ(skin.m_pVertices[i].in_vBinormal.GetXYZ(), OxaVec3(0.0f, -1.0f, 0.0f)) << i;
    }
}

TEST_F(RegionUnwrapTest, HeightsLocaliseBetweenTheHalfWidths)
{
    // A vertex at distance 3 from the axis of a spine whose cross-sections measure 2 to 4.
    LoadStitchTestSkin(m_pMesh->m_vecSkins[0],
                       {OxaVec3(0.0f, 3.0f, 5.0f), OxaVec3(-3.0f, 0.0f, 5.0f), OxaVec3(-2.1213203f, 2.1213203f, 5.5f)},
                       {0, 1, 2});
    std::vector<SRegionSpinePoint> vecSpine =
        MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 0.0f, 9.0f), 4.0f, 2);
    for (SRegionSpinePoint& s : vecSpine)
    {
        s.m_fMinHalfWidth = 2.0f;
        s.m_fMaxHalfWidth = 4.0f;
    }
    for (const auto& [fLocalization, fHeight] : {std::pair{1.0f, 0.5f}, std::pair{0.0f, 3.0f}, std::pair{0.5f, 1.75f}})
    {
        SetFloat(eConversionRecordRegionTilingHeightLocalization, fLocalization);
        SetRegion(vecSpine);
        m_pNode->UnwrapRegion(*m_pMesh);
        ASSERT_EQ(m_pNode->m_cRegionSkin.m_uiNumVertices, 3u);
        EXPECT_NEAR(UnwrappedHeight(m_pNode->m_cRegionSkin, 0), fHeight, 1e-5f) << fLocalization;
        EXPECT_NEAR(m_pNode->m_vRegionHeightRange.x, fHeight, 1e-5f);
        EXPECT_NEAR(m_pNode->m_vRegionRadialRange.y, 3.0f, 1e-5f);
    }
}

TEST_F(RegionUnwrapTest, WithoutAMeshAssetOrASpineTheRegionGoesInvalid)
{
    SetRegion(MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 0.0f, 9.0f), 1.0f, 2));
    m_pMesh->m_bBranchMesh = false;
    m_pNode->UnwrapRegion(*m_pMesh);
    EXPECT_FALSE(m_pNode->TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(Messages(), std::vector<int32_t>{8});
    const SMessageDefinition* pMessage = GetMessageDefinition(8);
    ASSERT_NE(pMessage, nullptr);
    EXPECT_EQ(pMessage->m_strTitle, "The parent generator can not be converted");
    EXPECT_EQ(pMessage->m_strText, "Currently, only Mesh generators can be converted or stitched.");
    // An invalid region is left alone; an empty spine clears the flag silently.
    m_pMesh->m_bBranchMesh = true;
    m_pNode->UnwrapRegion(*m_pMesh);
    EXPECT_EQ(m_pNode->m_cRegionSkin.m_uiNumVertices, 0u);
    SetRegion({});
    m_pNode->UnwrapRegion(*m_pMesh);
    EXPECT_FALSE(m_pNode->TestState(CNode::c_uiStateValidPosition));
    EXPECT_TRUE(Messages().empty());
    // A spine of one point takes no triangle: an empty skin and weights of 0.5.
    SetRegion(MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 0.0f, 9.0f), 1.0f, 2));
    m_pNode->m_vRegionSpine.resize(1);
    m_pNode->UnwrapRegion(*m_pMesh);
    EXPECT_TRUE(m_pNode->TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(m_pNode->m_cRegionSkin.m_uiNumVertices, 0u);
    EXPECT_EQ(m_pNode->m_vRegionWeights, std::vector<float>(10, 0.5f));
}

TEST_F(RegionUnwrapTest, VerticesBesideEverySegmentAndSpinesWithoutLengthStayFinite)
{
    // A vertex between the end planes but outside the scaled radius of the narrow middle is measured about the
    // nearer end segment; the other corner keeps the triangle in.
    LoadStitchTestSkin(m_pMesh->m_vecSkins[0],
                       {OxaVec3(0.5f, 0.0f, 2.0f), OxaVec3(0.0f, 3.0f, 2.5f), OxaVec3(-0.5f, 0.0f, 2.0f)}, {0, 1, 2});
    std::vector<SRegionSpinePoint> vecSpine =
        MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 0.0f, 9.0f), 1.0f, 3);
    SetRegion(vecSpine);
    m_pNode->UnwrapRegion(*m_pMesh);
    const CSkin& skin = m_pNode->m_cRegionSkin;
    ASSERT_GE(skin.m_uiNumVertices, 3u);
    EXPECT_NEAR(UnwrappedU(skin, 1), 0.25f, 1e-5f) << "measured about the first segment's axis";
    EXPECT_NEAR(UnwrappedHeight(skin, 1), 3.0f, 1e-5f);
    EXPECT_EQ(UnwrappedV(skin, 1), 1.0f) << "no place on the spine: V is the query's 1";

    // A spine whose points coincide (T = B): a segment without length, arc fractions 0; nothing is infinite.
    LoadStitchTestSkin(m_pMesh->m_vecSkins[0],
                       {OxaVec3(0.5f, 0.0f, 2.1f), OxaVec3(0.0f, 0.5f, 2.1f), OxaVec3(-0.5f, 0.0f, 2.2f)}, {0, 1, 2});
    vecSpine = MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 2.0f), OxaVec3(0.0f, 0.0f, 2.0f), 1.0f, 2);
    for (SRegionSpinePoint& s : vecSpine)
    {
        s.m_vecPlaneNormal = OxaVec3(0.0f, 0.0f, 1.0f);
        s.m_fPlaneOffset = -2.0f;
        s.m_fArcFraction = 0.0f;
    }
    vecSpine[1].m_fPlaneOffset = -2.25f; // a sliver between the planes, of no length along the spine
    SetRegion(vecSpine);
    m_pNode->UnwrapRegion(*m_pMesh);
    EXPECT_GE(m_pNode->m_cRegionSkin.m_uiNumVertices, 3u);
    for (uint32_t i = 0; i < m_pNode->m_cRegionSkin.m_uiNumVertices; ++i)
    {
        EXPECT_TRUE(std::isfinite(UnwrappedU(m_pNode->m_cRegionSkin, i))) << i;
        EXPECT_TRUE(std::isfinite(UnwrappedV(m_pNode->m_cRegionSkin, i))) << i;
        EXPECT_TRUE(std::isfinite(UnwrappedHeight(m_pNode->m_cRegionSkin, i))) << i;
    }
    for (float w : m_pNode->m_vRegionWeights)
        EXPECT_TRUE(std::isfinite(w));
}

namespace
{
// The blend tests' region: a tube of radius 0.5 with rings every 0.2 from z 2.1, 20 around; the region spine
// from z 5 to z 9 on its axis, radius 0.5, the bottom dot at z 5.
class TilingBlendTest : public RegionUnwrapTest
{
    protected:
        TilingBlendTest()
        {
            SetTube(0.5f, 2.1f, 10.1f, 41, 20);
            SetRegion(MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 5.0f), OxaVec3(0.0f, 0.0f, 9.0f), 0.5f, 5));
            m_pNode->m_vecRegionStart = OxaVec3(0.0f, 0.0f, 5.0f);
            m_pNode->m_vecCustomPointWorld = OxaVec3(0.0f, 0.0f, 7.0f);
        }
        // The blend source captured and both bands unwrapped into the tiling skin's lists.
        void Capture(int nSource)
        {
            m_pNode->m_eBlendSource = nSource;
            m_pNode->CaptureBlendSources(*m_pMesh);
            m_vecVertices.clear();
            m_vecExtras.clear();
            m_vecIndices.clear();
            m_pNode->UnwrapBlendSource(*m_pMesh, m_pNode->m_sTopBlend, m_vecVertices, m_vecExtras, m_vecIndices);
            m_nTopVertices = m_vecVertices.size();
            m_pNode->UnwrapBlendSource(*m_pMesh, m_pNode->m_sBottomBlend, m_vecVertices, m_vecExtras, m_vecIndices);
        }
        // The blend vertex (not a seam copy) nearest the position.
        size_t Nearest(const OxaVec3& p) const
        {
            size_t nBest = 0;
            for (size_t i = 0; i < m_vecVertices.size(); ++i)
                if ((m_vecVertices[i].in_vPosition.GetXYZ() - p).Length() <
                    (m_vecVertices[nBest].in_vPosition.GetXYZ() - p).Length())
                    nBest = i;
            return nBest;
        }

        std::vector<SSkinVertex> m_vecVertices;
        std::vector<SSkinVertexData> m_vecExtras;
        std::vector<uint32_t> m_vecIndices;
        size_t m_nTopVertices = 0;
};
} // namespace

TEST_F(TilingBlendTest, DisabledCapturesNothing)
{
    m_pNode->m_sTopBlend.m_vecSpine.assign(2, SRegionSpinePoint());
    m_pNode->m_sTopBlend.m_bCaptured = true;
    Capture(CConversionToolsNode::eBlendDisabled);
    EXPECT_FALSE(m_pNode->m_sTopBlend.m_bCaptured);
    EXPECT_FALSE(m_pNode->m_sBottomBlend.m_bCaptured);
    EXPECT_TRUE(m_pNode->m_sTopBlend.m_vecSpine.empty());
    EXPECT_TRUE(m_pNode->m_sBottomBlend.m_vecSpine.empty());
    EXPECT_TRUE(m_vecVertices.empty());
    EXPECT_TRUE(m_vecIndices.empty());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TilingBlendTest, FromBelowFillsTheTopBandFlippedAndMirrored)
{
    Capture(CConversionToolsNode::eBlendFromBelow);
    const STilingBlend& sTop = m_pNode->m_sTopBlend;
    ASSERT_TRUE(sTop.m_bCaptured);
    EXPECT_FALSE(sTop.m_bFailed);
    EXPECT_FALSE(m_pNode->m_sBottomBlend.m_bCaptured);
    EXPECT_TRUE(sTop.m_bFlipV);
    EXPECT_TRUE(sTop.m_bMirrorU);
    EXPECT_FALSE(sTop.m_bOwnHeightRange);
    // Range 1 times the first radius 0.5: a blend 0.5 long down from B, an eighth of the region's 4.
    ASSERT_GE(sTop.m_vecSpine.size(), 2u);
    EXPECT_NEAR(sTop.m_vecSpine.back().m_fArcLength, 0.5f, 1e-5f);
    EXPECT_NEAR(sTop.m_vecSpine.back().m_vecPosition.z, 4.5f, 1e-4f);
    EXPECT_FLOAT_EQ(sTop.m_fVExtent, 0.125f);
    EXPECT_EQ(m_nTopVertices, m_vecVertices.size());
    ASSERT_FALSE(m_vecVertices.empty());
    // At B V is 1, at the far end 1 - 0.125. U is mirrored: the frame's first axis (X, kept from the region's
    // frame) has U 1 unmirrored, 0 here; the two sides across it sum to 1.
    const size_t nFar = Nearest(OxaVec3(0.0f, 0.5f, 4.5f));
    EXPECT_NEAR(m_vecExtras[nFar].vecAux0.y, 0.875f, 1e-4f);
    EXPECT_NEAR(m_vecExtras[Nearest(OxaVec3(0.5f, 0.0f, 4.7f))].vecAux0.x, 0.0f, 1e-4f);
    EXPECT_NEAR(m_vecExtras[nFar].vecAux0.x + m_vecExtras[Nearest(OxaVec3(0.0f, -0.5f, 4.5f))].vecAux0.x, 1.0f, 1e-4f);
    const size_t nMiddle = Nearest(OxaVec3(0.0f, 0.5f, 4.7f));
    EXPECT_NEAR(m_vecExtras[nMiddle].vecAux0.y, 1.0f - 0.3f / 0.5f * 0.125f, 1e-4f);
    for (size_t i = 0; i < m_vecVertices.size(); ++i)
    {
        const float z = m_vecVertices[i].in_vPosition.z;
        if (z > 4.5f - 1e-4f && z < 5.0f + 1e-4f)
        {
            EXPECT_GE(m_vecExtras[i].vecAux0.y, 0.875f - 1e-4f) << i;
            EXPECT_LE(m_vecExtras[i].vecAux0.y, 1.0f + 1e-4f) << i;
        }
        EXPECT_EQ(m_vecVertices[i].in_vBranchWindAlpha.z, 1.0f) << "flipped";
        EXPECT_EQ(m_vecVertices[i].in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f));
    }
    // The weight grows with t at the default stretch of 0.5; on the region's side of B it turns negative.
    EXPECT_NEAR(m_vecVertices[nFar].in_vBranchWindAlpha.y, 0.5f, 1e-4f);
    const size_t nAbove = Nearest(OxaVec3(0.5f, 0.0f, 5.1f));
    ASSERT_NEAR(m_vecVertices[nAbove].in_vPosition.z, 5.1f, 1e-4f);
    EXPECT_LT(m_vecVertices[nAbove].in_vBranchWindAlpha.y, 0.0f);
    // Indices into the shared lists.
    for (uint32_t uiIndex : m_vecIndices)
        EXPECT_LT(uiIndex, m_vecVertices.size());
}

TEST_F(TilingBlendTest, StretchRepeatAndShiftShapeTheBlendAttributes)
{
    struct SCase
    {
            float fStretch;
            float fWeight;
    };
    for (const SCase& s : {SCase{0.5f, 0.5f}, SCase{0.0f, 0.95f}, SCase{1.0f, 0.0f}})
    {
        SetFloat(eConversionRecordRegionTilingTopStretch, s.fStretch);
        Capture(CConversionToolsNode::eBlendFromBelow);
        const size_t nFar = Nearest(OxaVec3(0.0f, 0.5f, 4.5f));
        EXPECT_NEAR(m_vecVertices[nFar].in_vBranchWindAlpha.y, s.fWeight, 1e-4f) << s.fStretch;
    }
    // Repeat 2 and shift 0.25 move the blend U only: U 0.3 becomes 0.85.
    SetInt(eConversionRecordRegionTilingTopRepeat, 2);
    SetFloat(eConversionRecordRegionTilingTopShift, 0.25f);
    Capture(CConversionToolsNode::eBlendFromBelow);
    EXPECT_EQ(m_pNode->m_sTopBlend.m_fRepeat, 2.0f);
    EXPECT_EQ(m_pNode->m_sTopBlend.m_fShift, 0.25f);
    bool bFoundU = false;
    for (size_t i = 0; i < m_vecVertices.size(); ++i)
    {
        const float u = m_vecExtras[i].vecAux0.x;
        EXPECT_NEAR(m_vecVertices[i].in_vBranchWindAlpha.x, u * 2.0f + 0.25f, 1e-5f) << i;
        if (std::fabs(u - 0.3f) < 1e-4f)
        {
            bFoundU = true;
            EXPECT_NEAR(m_vecVertices[i].in_vBranchWindAlpha.x, 0.85f, 1e-4f);
        }
    }
    EXPECT_TRUE(bFoundU) << "a vertex at U 0.3 (20 around)";
}

TEST_F(TilingBlendTest, FromAboveAndTheCustomPointFillTheirBands)
{
    Capture(CConversionToolsNode::eBlendFromAbove);
    const STilingBlend& sBottom = m_pNode->m_sBottomBlend;
    ASSERT_TRUE(sBottom.m_bCaptured);
    EXPECT_FALSE(m_pNode->m_sTopBlend.m_bCaptured);
    EXPECT_FALSE(sBottom.m_bFlipV);
    EXPECT_NEAR(sBottom.m_vecSpine.back().m_vecPosition.z, 9.5f, 1e-4f) << "up from T";
    const size_t nFar = Nearest(OxaVec3(0.0f, 0.5f, 9.5f));
    EXPECT_NEAR(m_vecExtras[nFar].vecAux0.y, 0.125f, 1e-4f);
    EXPECT_EQ(m_vecVertices[nFar].in_vBranchWindAlpha.z, 0.0f);

    // The custom point blends both ways along its handle's +Z, and keeps its own height range.
    Capture(CConversionToolsNode::eBlendCustomPoint);
    EXPECT_TRUE(m_pNode->m_sTopBlend.m_bCaptured);
    EXPECT_TRUE(m_pNode->m_sBottomBlend.m_bCaptured);
    EXPECT_NEAR(m_pNode->m_sTopBlend.m_vecSpine.back().m_vecPosition.z, 6.5f, 1e-4f);
    EXPECT_NEAR(m_pNode->m_sBottomBlend.m_vecSpine.back().m_vecPosition.z, 7.5f, 1e-4f);
    EXPECT_TRUE(m_pNode->m_sTopBlend.m_bOwnHeightRange);
    EXPECT_GT(m_pNode->m_vBlendHeightRange.y, 0.0f);
    // A turned handle turns the blend: a quarter about X sends +Z to -Y.
    auto* pHelper = new CTopoHelper(m_pNode, CConversionToolsNode::eHelperCustomPoint, OxaVec3(0.0f, 1.0f, 0.0f));
    pHelper->SetRotation(OxaVec4(1.0f, 0.0f, 0.0f, 90.0f));
    m_pNode->m_pCustomPointHelper = pHelper;
    m_pNode->CaptureBlendSources(*m_pMesh);
    ASSERT_GE(m_pNode->m_sBottomBlend.m_vecSpine.size(), 1u);
    const OxaVec3 d = m_pNode->m_sBottomBlend.m_vecSpine.front().m_vecDirection;
    EXPECT_NEAR(d.y, -1.0f, 1e-4f);
    delete pHelper;
    // Back to "From below": the own height range stays.
    Capture(CConversionToolsNode::eBlendFromBelow);
    EXPECT_TRUE(m_pNode->m_sTopBlend.m_bOwnHeightRange);
}

TEST_F(TilingBlendTest, AFailedBandIsReportedAndStillUnwrapped)
{
    // The caster holds nothing: no centring finds a wall.
    m_pMesh->m_bNoGeometry = true;
    m_pMesh->RestartCaster();
    Capture(CConversionToolsNode::eBlendCustomPoint);
    EXPECT_TRUE(m_pNode->m_sTopBlend.m_bFailed);
    EXPECT_TRUE(m_pNode->m_sTopBlend.m_bCaptured);
    EXPECT_TRUE(m_pNode->m_sBottomBlend.m_bFailed);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{9, 10}));
    const SMessageDefinition* pTop = GetMessageDefinition(9);
    const SMessageDefinition* pBottom = GetMessageDefinition(10);
    EXPECT_EQ(pTop->m_strTitle, "Unable to fit curve to top blend region");
    EXPECT_EQ(pTop->m_strText,
              "Make sure there is enough usable part of the mesh to accomodate the blend region. Also, "
              "make sure the blend region area is roughly cylindrical and not missing polygons.");
    EXPECT_EQ(pBottom->m_strTitle, "Unable to fit curve to bottom blend region");
    EXPECT_EQ(pBottom->m_strText,
              "Make sure there is enough usable part of the mesh to accomodate the blend region.  "
              "Also, make sure the blend region area is roughly cylindrical and not missing polygons.");
    EXPECT_EQ(pTop->m_eKind, 1);
    EXPECT_EQ(pBottom->m_nSortKey, 1500);

    // Without a view nothing is captured and the records keep what they hold.
    m_sysApp.m_bStateFlag = true;
    m_pNode->m_eBlendSource = CConversionToolsNode::eBlendFromBelow;
    m_pNode->CaptureBlendSources(*m_pMesh);
    EXPECT_TRUE(m_pNode->m_sBottomBlend.m_bCaptured);
    EXPECT_TRUE(m_pNode->m_sTopBlend.m_bFailed);
}

namespace
{
// The capture on the tube of radius 1 (64 around, rings every unit from z -2.5) with B at z 1 and T at z 9.
class RegionCaptureTest : public RegionUnwrapTest
{
    protected:
        RegionCaptureTest() { SetDots(OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 0.0f, 9.0f)); }
        bool Capture()
        {
            const bool bPlaced = m_pNode->ComputePlacement();
            EXPECT_NEAR(m_pNode->m_vecPos.Length(), 0.0f, 1e-6f) << "the node sits at the origin";
            return bPlaced;
        }
        // The spine's heights along Z, point by point.
        std::vector<float> SpineZ() const
        {
            std::vector<float> vecZ;
            for (const SRegionSpinePoint& s : m_pNode->m_vRegionSpine)
                vecZ.push_back(s.m_vecPosition.z);
            return vecZ;
        }
};

template <class T> bool SameBytes(const T* a, const T* b, size_t n)
{
    return n == 0 || std::memcmp(a, b, n * sizeof(T)) == 0;
}
} // namespace

TEST_F(RegionCaptureTest, TheSpineRunsOnTheAxisAndTheRegionUnwraps)
{
    ASSERT_TRUE(Capture());
    EXPECT_TRUE(Messages().empty());
    ASSERT_TRUE(m_pNode->TestState(CNode::c_uiStateValidPosition));
    EXPECT_FALSE(m_pNode->m_bRegionCaptureFailed);
    EXPECT_TRUE(m_pNode->m_bHelpersAligned);
    const std::vector<SRegionSpinePoint>& vecSpine = m_pNode->m_vRegionSpine;
    ASSERT_GE(vecSpine.size(), 2u);
    for (const SRegionSpinePoint& s : vecSpine)
        EXPECT_LT(std::hypot(s.m_vecPosition.x, s.m_vecPosition.y), 1e-3f) << s.m_vecPosition.z;
    ExpectVectorNear(vecSpine.front().m_vecPosition, OxaVec3(0.0f, 0.0f, 1.0f), 1e-5f, "from B");
    ExpectVectorNear(vecSpine.back().m_vecPosition, OxaVec3(0.0f, 0.0f, 9.0f), 1e-3f, "to T");
    ExpectVectorNear(m_pNode->m_vecRegionStart, OxaVec3(0.0f, 0.0f, 1.0f), 0.0f, "the blend starts at B");
    EXPECT_NEAR(m_pNode->m_fRegionRadius, 1.0f, 0.01f);
    EXPECT_NEAR(m_pNode->m_fRegionMidRadius, 1.0f, 1e-3f);
    EXPECT_NEAR(m_pNode->m_fRegionRadialSpread, 0.0f, 1e-3f);
    const CSkin& skin = m_pNode->m_cRegionSkin;
    ASSERT_GT(skin.m_uiNumVertices, 0u);
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        EXPECT_GE(UnwrappedHeight(skin, i), 0.0f) << i;
        EXPECT_LE(UnwrappedHeight(skin, i), 1.0f) << i;
    }
    // "From below": the top band reaches one radius down from B and fills the tiling skin.
    EXPECT_TRUE(m_pNode->m_sTopBlend.m_bCaptured);
    EXPECT_GT(m_pNode->m_cTilingSkin.m_uiNumIndices, 0u);
    // The blend's heights are brought into the region's height range (not clamped).
    for (uint32_t i = 0; i < m_pNode->m_cTilingSkin.m_uiNumVertices; ++i)
        EXPECT_TRUE(std::isfinite(UnwrappedHeight(m_pNode->m_cTilingSkin, i))) << i;
    EXPECT_EQ(m_pNode->m_vBlendHeightRange.x, m_pNode->m_vRegionRadialRange.x) << "no range of its own";
    EXPECT_EQ(m_pNode->m_vBlendHeightRange.y, m_pNode->m_vRegionRadialRange.y);

    // "Disabled" leaves the tiling skin empty; "Thorough" captures as "Fast" does; the same on 1 and 4 threads.
    SetInt(eConversionRecordRegionTilingBlendSource, CConversionToolsNode::eBlendDisabled);
    ASSERT_TRUE(Capture());
    EXPECT_EQ(m_pNode->m_cTilingSkin.m_uiNumIndices, 0u);
    EXPECT_EQ(m_pNode->m_cTilingSkin.m_uiNumVertices, 0u);
    SetInt(eConversionRecordRegionTilingBlendSource, CConversionToolsNode::eBlendFromBelow);
    ASSERT_TRUE(Capture());
    const std::vector<SRegionSpinePoint> vecFast = m_pNode->m_vRegionSpine;
    const CSkin regionFast = m_pNode->m_cRegionSkin;
    const CSkin tilingFast = m_pNode->m_cTilingSkin;
    SetInt(eConversionRecordRegionCurveCaptureStyle, 1);
    for (int nThreads : {1, 4})
    {
        CScopedThreadCount threads(nThreads);
        ASSERT_TRUE(Capture());
        SCOPED_TRACE(nThreads);
        ASSERT_EQ(m_pNode->m_vRegionSpine.size(), vecFast.size());
        EXPECT_TRUE(SameBytes(m_pNode->m_vRegionSpine.data(), vecFast.data(), vecFast.size()));
        ASSERT_EQ(m_pNode->m_cRegionSkin.m_uiNumVertices, regionFast.m_uiNumVertices);
        EXPECT_TRUE(SameBytes(m_pNode->m_cRegionSkin.m_pVertices, regionFast.m_pVertices, regionFast.m_uiNumVertices));
        EXPECT_TRUE(
            SameBytes(m_pNode->m_cRegionSkin.m_pVertexData, regionFast.m_pVertexData, regionFast.m_uiNumVertices));
        ASSERT_EQ(m_pNode->m_cTilingSkin.m_uiNumVertices, tilingFast.m_uiNumVertices);
        EXPECT_TRUE(
            SameBytes(m_pNode->m_cTilingSkin.m_pVertexData, tilingFast.m_pVertexData, tilingFast.m_uiNumVertices));
    }
}

TEST_F(RegionCaptureTest, TheMeshChecksReportAndLeaveTheRegionInvalid)
{
    struct SCase
    {
            const char* szName;
            bool bBranchMesh;
            int nMeshNodes;
            int32_t nMessage;
            const char* szTitle;
            const char* szText;
    };
    const SCase asCases[] = {
        {"not a mesh", false, 1, 106, "Parent must be a Mesh",
         "This node type is invalid unless it is the child of a Mesh node.  Change its parent in the Generation "
         "Editor to the appropriate Mesh generator to make it work."},
        {"two mesh nodes", true, 2, 12, "Parent generator must have exactly one node",
         "Mesh Converter generators must be the child of a Mesh generator that creates a single Mesh node."},
    };
    for (const SCase& s : asCases)
    {
        SCOPED_TRACE(s.szName);
        m_pMesh->m_bBranchMesh = s.bBranchMesh;
        CUnwrapMesh* pSecond = nullptr;
        if (s.nMeshNodes == 2)
        {
            pSecond = new CUnwrapMesh;
            m_pMeshGenerator->AddNode(pSecond);
        }
        ASSERT_TRUE(Capture());
        EXPECT_EQ(Messages(), std::vector<int32_t>{s.nMessage});
        EXPECT_FALSE(m_pNode->TestState(CNode::c_uiStateValidPosition));
        EXPECT_TRUE(m_pNode->m_vRegionSpine.empty());
        EXPECT_FALSE(m_pNode->m_bHelpersWanted);
        const SMessageDefinition* pMessage = GetMessageDefinition(s.nMessage);
        EXPECT_EQ(pMessage->m_strTitle, s.szTitle);
        EXPECT_EQ(pMessage->m_strText, s.szText);
        EXPECT_EQ(pMessage->m_eKind, 1);
        EXPECT_EQ(pMessage->m_nSortKey, s.nMessage == 106 ? 1000 : 1400);
        if (pSecond != nullptr)
        {
            m_pMeshGenerator->RemoveNode(pSecond);
            delete pSecond;
        }
    }
}

TEST_F(RegionCaptureTest, AMeshWithoutGeometryFailsAllThreeCaptures)
{
    m_pMesh->m_bNoGeometry = true;
    m_pMesh->RestartCaster();
    ASSERT_TRUE(Capture());
    EXPECT_EQ(Messages(), std::vector<int32_t>{1});
    EXPECT_TRUE(m_pNode->m_bRegionCaptureFailed);
    EXPECT_TRUE(m_pNode->TestState(CNode::c_uiStateValidPosition)) << "the failed spine is still drawn";
    EXPECT_FALSE(m_pNode->m_vRegionSpine.empty());
    EXPECT_EQ(m_pNode->m_cRegionSkin.m_uiNumVertices, 0u);
    EXPECT_EQ(m_pNode->m_cTilingSkin.m_uiNumVertices, 0u);
    EXPECT_FALSE(m_pNode->m_sTopBlend.m_bCaptured);
    EXPECT_EQ(m_pNode->m_fRegionMidRadius, 0.0f);
    EXPECT_EQ(m_pNode->m_fRegionRadialSpread, 0.0f);
    EXPECT_TRUE(m_pNode->m_bHelpersAligned);
    const SMessageDefinition* pMessage = GetMessageDefinition(1);
    EXPECT_EQ(pMessage->m_strTitle, "Unable to fit curve to tiling region");
    EXPECT_EQ(pMessage->m_strText, "Make sure the bottom dot (B) is lower than the top dot (T), both dots are "
                                   "centered in the mesh, and that there is a clear path inside of the mesh from one "
                                   "dot to the other.");
    EXPECT_EQ(pMessage->m_nSortKey, 1500);
    // Dots that coincide end in finite values as well.
    m_pMesh->m_bNoGeometry = false;
    m_pMesh->RestartCaster();
    SetDots(OxaVec3(0.0f, 0.0f, 4.0f), OxaVec3(0.0f, 0.0f, 4.0f));
    ASSERT_TRUE(Capture());
    Messages();
    for (const SRegionSpinePoint& s : m_pNode->m_vRegionSpine)
        EXPECT_TRUE(std::isfinite(s.m_vecPosition.z) && std::isfinite(s.m_fArcFraction));
    for (uint32_t i = 0; i < m_pNode->m_cRegionSkin.m_uiNumVertices; ++i)
        EXPECT_TRUE(std::isfinite(UnwrappedV(m_pNode->m_cRegionSkin, i)) &&
                    std::isfinite(UnwrappedHeight(m_pNode->m_cRegionSkin, i)));
    EXPECT_TRUE(std::isfinite(m_pNode->m_fRegionMidRadius));
}

TEST_F(RegionCaptureTest, ExtraPointsTheAspectRatioAndTheKeepMask)
{
    // Three extra points on the two-point spine, each at 49 % of the then longest segment.
    SetInt(eConversionRecordRegionCurveCaptureExtraPoints, 3);
    ASSERT_TRUE(Capture());
    const std::vector<float> vecExpected = {1.0f, 1.0f + 0.49f * 3.92f, 1.0f + 3.92f, 4.92f + 0.49f * 4.08f, 9.0f};
    const std::vector<float> vecZ = SpineZ();
    ASSERT_EQ(vecZ.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(vecZ[i], vecExpected[i], 1e-3f) << i;
    EXPECT_NEAR(m_pNode->m_vRegionSpine[2].m_fArcFraction, 3.92f / 8.0f, 1e-4f);

    // A mask that is 0 over its middle half takes the interior points there; the ends stay.
    OxaBezierSpline& mask = *Curve(eConversionRecordRegionCurveCaptureExtraPoints).GetProfileSpline();
    mask.Reset();
    for (const OxaVec2& p : {OxaVec2(0.0f, 1.0f), OxaVec2(0.245f, 1.0f), OxaVec2(0.25f, 0.0f), OxaVec2(0.75f, 0.0f),
                             OxaVec2(0.755f, 1.0f), OxaVec2(1.0f, 1.0f)})
        mask.AddControlPoint(p, OxaVec2(0.0f, 0.0f), 0.0f);
    ASSERT_TRUE(Capture());
    const std::vector<float> vecMasked = SpineZ();
    ASSERT_EQ(vecMasked.size(), 3u);
    EXPECT_NEAR(vecMasked[1], vecExpected[1], 1e-3f);
    EXPECT_NEAR(m_pNode->m_vRegionSpine.back().m_fArcLength, 8.0f, 1e-3f) << "arc lengths recomputed";
    mask.SetPreset(1);

    // Aspect ratio 0.5: the spine is recaptured 2 pi r / 0.5 long along T - B, whatever the ends.
    SetTube(1.0f, -2.5f, 20.5f, 24, 64);
    SetInt(eConversionRecordRegionCurveCaptureExtraPoints, 0);
    SetInt(eConversionRecordRegionMode, 1);
    SetFloat(eConversionRecordRegionAspectRatio, 0.5f);
    ASSERT_TRUE(Capture());
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(m_pNode->m_bRegionCaptureFailed);
    const float fLength = c_fTau * m_pNode->m_fRegionRadius / 0.5f;
    EXPECT_NEAR(fLength, 12.566f, 0.02f);
    EXPECT_NEAR(m_pNode->m_vRegionSpine.back().m_fArcLength, fLength, 1e-3f);
    EXPECT_NEAR(m_pNode->m_vRegionSpine.back().m_vecPosition.z, 1.0f + fLength, 1e-2f);
    // Too long for the tube: message 11, and the tiling stage is skipped.
    SetFloat(eConversionRecordRegionAspectRatio, 0.2f);
    ASSERT_TRUE(Capture());
    EXPECT_EQ(Messages(), std::vector<int32_t>{11});
    EXPECT_TRUE(m_pNode->m_bRegionCaptureFailed);
    EXPECT_EQ(m_pNode->m_cRegionSkin.m_uiNumVertices, 0u);
    const SMessageDefinition* pMessage = GetMessageDefinition(11);
    EXPECT_EQ(pMessage->m_strText, "Can't find a curve from (B) through (T) that matches the requested aspect ratio.  "
                                   "Change the ratio, remove that restriction, or move the dots to correct the issue.");
    EXPECT_EQ(pMessage->m_nSortKey, 1600);
}

TEST_F(RegionCaptureTest, HandlesJoinTheViewAfterTheComputation)
{
    CTestDisplaySystem view;
    m_sysApp.SetActiveDisplaySystem(&view);
    ASSERT_TRUE(Capture());
    EXPECT_TRUE(view.m_vecAdded.empty()) << "the capture itself adds nothing to the view";
    m_pNode->CreateMissingHelpers();
    ASSERT_EQ(view.m_vecAdded.size(), 3u);
    const CTopoHelper* apHelpers[] = {m_pNode->m_pTopHelper, m_pNode->m_pBottomHelper, m_pNode->m_pCustomPointHelper};
    const OxaVec3 avecColors[] = {OxaVec3(1.0f, 0.6f, 0.8f), OxaVec3(1.0f, 0.6f, 0.8f), OxaVec3(0.0f, 1.0f, 0.0f)};
    const OxaVec3 avecDots[] = {m_pNode->m_vecRegionTopWorld, m_pNode->m_vecRegionBottomWorld,
                                m_pNode->m_vecCustomPointWorld};
    for (int k = 0; k < 3; ++k)
    {
        ASSERT_NE(apHelpers[k], nullptr) << k;
        EXPECT_EQ(view.m_vecAdded[static_cast<size_t>(k)], apHelpers[k]);
        EXPECT_EQ(apHelpers[k]->GetKind(), k);
        EXPECT_EQ(apHelpers[k]->GetColor(), avecColors[k]);
        ExpectVectorNear(const_cast<CTopoHelper*>(apHelpers[k])->GetTranslation(), avecDots[k], 0.0f, "at its dot");
    }
    // Existing handles are kept, not made again.
    m_pNode->CreateMissingHelpers();
    EXPECT_EQ(view.m_vecAdded.size(), 3u);
    // The view held them: the node takes them with it.
    CNode::DeleteNodeTree(m_pNode, true, false);
    m_pNode = nullptr;
    m_sysApp.SetActiveDisplaySystem(nullptr);

    // Without a view, or in the state-flag mode, no handles are made.
    m_pNode = AddNode(m_pMesh);
    SetDots(OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 0.0f, 9.0f));
    ASSERT_TRUE(Capture());
    m_pNode->CreateMissingHelpers();
    EXPECT_EQ(m_pNode->m_pTopHelper, nullptr);
    CTestDisplaySystem other;
    m_sysApp.SetActiveDisplaySystem(&other);
    m_sysApp.m_bStateFlag = true;
    ASSERT_TRUE(Capture());
    m_pNode->CreateMissingHelpers();
    EXPECT_TRUE(other.m_vecAdded.empty());
    m_sysApp.m_bStateFlag = false;
    m_sysApp.SetActiveDisplaySystem(nullptr);
}

namespace
{
constexpr float c_fTubeLengthHere = 12.0f;

class CConverterHost : public CLeafMeshSysApp
{
    public:
        // The checkout's application folder, with the conversions' internal templates.
        std::string GetApplicationDir() override { return std::string(GROVANITH_TEST_DATA_DIR) + "/.."; }
        // The save dialog answers a file in a temporary folder and the maps the conversions read lie beside it.
        std::string SaveNodeTexturesAs(CNode*, const std::string&, int, int) override
        {
            for (const char* szSuffix : {"", "_VertexDisplacement", "_Height"})
                m_folder.WriteFile(QString("bark") + szSuffix + ".png", PngBytes(4, 4, QColor(90, 90, 90)));
            return m_folder.FilePathUtf8("bark.png");
        }
        bool IsStateFlagSet() override { return m_bStateFlag; }
        // The tree is the shown one: its converters' handles go into the active view.
        CTreeModel* GetActiveTreeModel(bool) override { return m_pShownModel; }
        bool m_bStateFlag = false;
        CTreeModel* m_pShownModel = nullptr;
        CTempFolder m_folder;
};

struct SConverterTree
{
        SConverterTree()
        {
            const int32_t nTube = AddTubeMesh(m_kit.Model(), 64, 24, 1.0f, 1.0f, c_fTubeLengthHere);
            UseTubeMaterial(m_kit, m_kit.Trunk(), nTube);
            m_pConverters = m_kit.AddChildGenerator("Conversion-Tools", m_kit.Trunk(), 2, 1);
            m_sysApp.m_pShownModel = &m_kit.Model();
        }
        ~SConverterTree() { m_sysApp.SetActiveDisplaySystem(nullptr); }
        CBranchMeshNode* Mesh() const { return CSampleTreeKit::OnlyNode<CBranchMeshNode>(m_kit.Trunk()); }
        CConversionToolsNode* Converter() const
        {
            return CSampleTreeKit::OnlyNode<CConversionToolsNode>(m_pConverters);
        }
        // The tube's axis from the mesh skin's box: the middle of its cross-section along its longest side.
        void AxisOf(OxaVec3& vecStart, OxaVec3& vecEnd) const
        {
            CSkin* pBackup = nullptr;
            CSkin* pSkin = nullptr;
            Mesh()->GetStitchSkins(0, pBackup, pSkin);
            OxaBox box;
            pSkin->ExpandBounds(box);
            const OxaVec3 vecSize = box.m_vecMax - box.m_vecMin;
            const int nAxis = vecSize.z >= vecSize.x && vecSize.z >= vecSize.y ? 2 : (vecSize.y >= vecSize.x ? 1 : 0);
            vecStart = (box.m_vecMin + box.m_vecMax) * 0.5f;
            vecEnd = vecStart;
            (&vecStart.x)[nAxis] = (&box.m_vecMin.x)[nAxis];
            (&vecEnd.x)[nAxis] = (&box.m_vecMax.x)[nAxis];
        }
        // Computes, then puts B at 20 % and T at 80 % of the tube's axis through the dot helpers' interface and
        // computes again.
        void ComputeWithDotsOnTheAxis()
        {
            m_kit.ComputeSynchronously();
            ASSERT_NE(Mesh(), nullptr);
            ASSERT_NE(Converter(), nullptr);
            AxisOf(m_vecAxisStart, m_vecAxisEnd);
            const OxaVec3 d = m_vecAxisEnd - m_vecAxisStart;
            Converter()->SetHelperPosition(CConversionToolsNode::eHelperBottom, m_vecAxisStart + d * 0.2f);
            Converter()->SetHelperPosition(CConversionToolsNode::eHelperTop, m_vecAxisStart + d * 0.8f);
            m_kit.ComputeSynchronously();
        }
        float DistanceFromAxis(const OxaVec3& p) const
        {
            const OxaVec3 d = (m_vecAxisEnd - m_vecAxisStart).Normalized();
            const OxaVec3 q = p - m_vecAxisStart;
            return (q - d * Dot(q, d)).Length();
        }

        CConverterHost m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        // The conversions read their templates through the document of the active view.
        CTreeDocument m_document;
        CSampleTreeKit m_kit{MeshOnMeshRecipe(), m_document.GetModel()};
        CGenerator* m_pConverters = nullptr;
        OxaVec3 m_vecAxisStart;
        OxaVec3 m_vecAxisEnd;
};
} // namespace

TEST(RegionCaptureModel, TheSpineFollowsTheTrunkTubesAxisOnOneAndFourThreads)
{
    std::vector<SRegionSpinePoint> vecSpines[2];
    std::vector<SSkinVertexData> vecExtras[2];
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        CScopedThreadCount threads(nRun == 0 ? 1 : 4);
        SConverterTree tree;
        ASSERT_NO_FATAL_FAILURE(tree.ComputeWithDotsOnTheAxis());
        CConversionToolsNode& node = *tree.Converter();
        ASSERT_TRUE(node.TestState(CNode::c_uiStateValidPosition));
        ASSERT_FALSE(node.m_bRegionCaptureFailed);
        ASSERT_GE(node.m_vRegionSpine.size(), 2u);
        for (const SRegionSpinePoint& s : node.m_vRegionSpine)
            EXPECT_LT(tree.DistanceFromAxis(s.m_vecPosition), 1e-3f);
        const OxaVec3 d = tree.m_vecAxisEnd - tree.m_vecAxisStart;
        EXPECT_LT((node.m_vRegionSpine.front().m_vecPosition - (tree.m_vecAxisStart + d * 0.2f)).Length(), 1e-4f);
        EXPECT_LT((node.m_vRegionSpine.back().m_vecPosition - (tree.m_vecAxisStart + d * 0.8f)).Length(), 1e-3f);
        EXPECT_NEAR(node.m_fRegionRadius, 1.0f, 0.01f) << "the tube radius times a V scale of 1";
        EXPECT_NEAR(node.m_fRegionMidRadius, 1.0f, 1e-3f);
        EXPECT_NEAR(node.m_fRegionRadialSpread, 0.0f, 1e-3f);
        ASSERT_GT(node.m_cRegionSkin.m_uiNumVertices, 0u);
        for (uint32_t i = 0; i < node.m_cRegionSkin.m_uiNumVertices; ++i)
        {
            const float h = node.m_cRegionSkin.m_pVertexData[i].afNodeValues0[0];
            EXPECT_TRUE(h >= 0.0f && h <= 1.0f) << i << ": " << h;
        }
        EXPECT_GT(node.m_cTilingSkin.m_uiNumIndices, 0u) << "the blend from below";
        vecSpines[nRun] = node.m_vRegionSpine;
        vecExtras[nRun].assign(node.m_cRegionSkin.m_pVertexData,
                               node.m_cRegionSkin.m_pVertexData + node.m_cRegionSkin.m_uiNumVertices);
        // No view: no handles.
        EXPECT_EQ(node.m_pTopHelper, nullptr);
    }
    ASSERT_EQ(vecSpines[0].size(), vecSpines[1].size());
    EXPECT_EQ(std::memcmp(vecSpines[0].data(), vecSpines[1].data(), vecSpines[0].size() * sizeof(SRegionSpinePoint)),
              0);
    ASSERT_EQ(vecExtras[0].size(), vecExtras[1].size());
    EXPECT_EQ(std::memcmp(vecExtras[0].data(), vecExtras[1].data(), vecExtras[0].size() * sizeof(SSkinVertexData)), 0);
}

TEST(RegionCaptureModel, TheHandlesReachTheViewAfterAFourThreadCompute)
{
    CScopedThreadCount threads(4);
    CTestDisplaySystem view; // outlives the tree, whose converter takes its handles out of it
    SConverterTree tree;
    tree.m_sysApp.SetActiveDisplaySystem(&view);
    ASSERT_NO_FATAL_FAILURE(tree.ComputeWithDotsOnTheAxis());
    CConversionToolsNode& node = *tree.Converter();
    ASSERT_EQ(view.m_vecAdded.size(), 3u);
    EXPECT_EQ(view.m_vecAdded[0], node.m_pTopHelper);
    EXPECT_EQ(view.m_vecAdded[1], node.m_pBottomHelper);
    EXPECT_EQ(view.m_vecAdded[2], node.m_pCustomPointHelper);
    // Made at the dots of the first computation, not moved by the capture since.
    EXPECT_EQ(node.m_pCustomPointHelper->GetColor(), OxaVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(node.m_pTopHelper->GetKind(), CConversionToolsNode::eHelperTop);
    tree.m_kit.Model().m_pRootNode->InvalidateGeometry();
    tree.m_kit.ComputeSynchronously();
    EXPECT_EQ(view.m_vecAdded.size(), 3u) << "kept, not made again";
    // The model goes while the view is still active: the converter takes its handles with it.
}

TEST(RegionCaptureModel, TheStateFlagModeMakesNoHandles)
{
    CTestDisplaySystem view;
    SConverterTree tree;
    tree.m_sysApp.SetActiveDisplaySystem(&view);
    tree.m_sysApp.m_bStateFlag = true;
    ASSERT_NO_FATAL_FAILURE(tree.ComputeWithDotsOnTheAxis());
    EXPECT_TRUE(view.m_vecAdded.empty());
    EXPECT_EQ(tree.Converter()->m_pTopHelper, nullptr);
    EXPECT_FALSE(tree.Converter()->m_vRegionSpine.empty()) << "the capture runs without a view";
    tree.m_sysApp.m_bStateFlag = false;
}

TEST(RegionCaptureModel, ConvertToTrunkGrowsTheRegionAsATrunkUpFromTheRoot)
{
    SConverterTree tree;
    ASSERT_NO_FATAL_FAILURE(tree.ComputeWithDotsOnTheAxis());
    CConversionToolsNode& node = *tree.Converter();
    ASSERT_FALSE(node.m_bRegionCaptureFailed);
    ASSERT_GE(node.m_vRegionSpine.size(), 2u);
    const float L = node.m_vRegionSpine.back().m_fArcLength;
    const float R = node.m_fRegionMidRadius;
    CTreeModel& model = tree.m_kit.Model();
    tree.m_sysApp.SetActiveDisplaySystem(&tree.m_document);
    const size_t nBefore = model.m_vecGenerators.size();
    const std::vector<OxaProperty*>& vecRows = tree.m_pConverters->GetDerivedProperties();
    node.PerformAction(vecRows[static_cast<size_t>(eConversionRecordActionsConvertToTrunk)], vecRows);
    ASSERT_EQ(model.m_vecGenerators.size(), nBefore + 1) << tree.m_sysApp.GetPrintedText();
    CGenerator* pTrunks = model.m_vecGenerators.back();
    tree.m_kit.ComputeSynchronously();
    const auto* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(pTrunks);
    ASSERT_NE(pTrunk, nullptr);
    const std::vector<SFrameVertex>& vecSpine = pTrunk->m_vecSpine;
    ASSERT_GE(vecSpine.size(), 2u);
    // Up from the root's centre and as long as the region.
    EXPECT_LT(vecSpine.front().m_vecPosition.Length(), 1e-4f);
    EXPECT_GT((vecSpine.back().m_vecPosition - vecSpine.front().m_vecPosition).Normalized().z, 0.999f);
    float fArc = 0.0f;
    for (size_t i = 1; i < vecSpine.size(); ++i)
        fArc += (vecSpine[i].m_vecPosition - vecSpine[i - 1].m_vecPosition).Length();
    EXPECT_NEAR(fArc, L, 1e-4f * std::max(1.0f, L));
    // The skin's radius is the region's middle radius shaped by the trunk's radius profile (a flare at the base,
    // a taper to the tip): about R half way up.
    const std::vector<SFrameVertex>& vecRings = pTrunk->m_sSkin.m_vecRings;
    ASSERT_FALSE(vecRings.empty());
    EXPECT_NEAR(vecRings[vecRings.size() / 2].m_fRadius, R, 0.25f * R);
    EXPECT_GT(vecRings.front().m_fRadius, vecRings.back().m_fRadius);
}

TEST(RegionCaptureModel, ConvertInPlacePutsTheStitchAtTheRegionsStart)
{
    SConverterTree tree;
    ASSERT_NO_FATAL_FAILURE(tree.ComputeWithDotsOnTheAxis());
    CConversionToolsNode& node = *tree.Converter();
    ASSERT_FALSE(node.m_bRegionCaptureFailed);
    ASSERT_EQ(node.m_eBlendSource, CConversionToolsNode::eBlendFromBelow);
    const SRegionSpinePoint sFirst = node.m_vRegionSpine.front();
    CTreeModel& model = tree.m_kit.Model();
    tree.m_sysApp.SetActiveDisplaySystem(&tree.m_document);
    ClearPendingStitchAnchor();
    const std::vector<OxaProperty*>& vecRows = tree.m_pConverters->GetDerivedProperties();
    node.PerformAction(vecRows[static_cast<size_t>(eConversionRecordActionsConvertInPlace)], vecRows);
    CGenerator* pStitches = nullptr;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsStitchType())
            pStitches = pGenerator;
    ASSERT_NE(pStitches, nullptr) << tree.m_sysApp.GetPrintedText();
    tree.m_kit.ComputeSynchronously();
    const auto* pStitch = CSampleTreeKit::OnlyNode<CStitchNode>(pStitches);
    ASSERT_NE(pStitch, nullptr);
    // The stitch stands where the region started, turned as its frame, and the anchor was spent on it.
    EXPECT_LT((pStitch->GetPosition() - sFirst.m_vecPosition).Length(), 1e-4f)
        << pStitch->GetPosition().x << " " << pStitch->GetPosition().y << " " << pStitch->GetPosition().z;
    for (int nColumn = 0; nColumn < 3; ++nColumn)
        EXPECT_LT((pStitch->m_matFrame.GetColumn(nColumn) - sFirst.m_matFrame.GetColumn(nColumn)).Length(), 1e-5f)
            << nColumn;
    EXPECT_EQ(PendingStitchAnchor().m_ucValid, 0);
    // Its branch grows on from the stitch.
    std::vector<CGenerator*> vecChildren;
    model.GetChildGenerators(pStitches, vecChildren);
    ASSERT_EQ(vecChildren.size(), 1u);
    const auto* pBranch = CSampleTreeKit::OnlyNode<CBranchNode>(vecChildren.front());
    ASSERT_NE(pBranch, nullptr);
    const std::vector<SFrameVertex>& vecStitchSpine = pStitch->m_vecSpine;
    ASSERT_GE(vecStitchSpine.size(), 2u);
    float fNearest = FLT_MAX;
    float fStep = 0.0f;
    for (size_t i = 0; i < vecStitchSpine.size(); ++i)
    {
        fNearest = std::min(fNearest, (pBranch->m_vecPos - vecStitchSpine[i].m_vecPosition).Length());
        if (i > 0)
            fStep = std::max(fStep, (vecStitchSpine[i].m_vecPosition - vecStitchSpine[i - 1].m_vecPosition).Length());
    }
    EXPECT_LE(fNearest, fStep) << "the branch does not start on the stitch's spine";
    ClearPendingStitchAnchor();
}
