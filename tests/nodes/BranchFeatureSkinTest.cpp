// A branch skin built around mesh features, on hand-laid straight rings: the points of the feature domain
// (skin, cut-out mesh tiles, stitch rings, hand-placed and painted points), the failure of the triangulation,
// the rebuilt vertices with their seams, orientation and stitch blend, the shape extension under a stitch
// parent and the blend skin of a featured weld.
#include "BranchNodeFixture.h"
#include "BranchSkinKit.h"
#include "MeshChecker.h"
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "assets/MeshRecords.h"
#include "nodes/BranchNode/BranchFeaturePoints.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/RandomTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
constexpr int c_nFeatureTestMessageTriangulation = 50;
constexpr int c_nFeatureTestMessageEditsLost = 104;
constexpr float c_fFeatureTestTwoPi = 6.2831855f;

OxaBezierSpline FeatureFlatCurve(float fValue)
{
    OxaBezierSpline curve;
    curve.AddControlPoint(OxaVec2(0.0f, fValue), OxaVec2(1.0f, 0.0f), 0.3f);
    curve.AddControlPoint(OxaVec2(1.0f, fValue), OxaVec2(1.0f, 0.0f), 0.3f);
    return curve;
}

// A parent that answers as a stitch: blend vertices, a blend weight within a length, projections onto a
// plane-like surface at a fixed distance (or none), and shaping of the extensions it continues.
class CFakeStitchParent : public CScriptedNode
{
    public:
        bool IsStitchType() const override { return true; }
        bool HasStitchData() const override { return !m_vecVertices.empty(); }
        void GetStitchVertices(int /*nLod*/, std::vector<SSkinVertex>& vecVertices) const override
        {
            vecVertices = m_vecVertices;
        }
        float GetRingAngle(int /*nLod*/, int /*k*/, int /*n*/, float u) const override { return c_fFeatureTestTwoPi * u; }
        float EvaluateStitchBlend(float fPosition) const override { return fPosition < m_fBlendLength ? 1.0f : 0.0f; }
        float ProjectOntoParent(const OxaVec3& /*vecCentre*/, const OxaVec3& /*vecDirection*/, const OxaVec3& /*vecSecond*/,
                                OxaVec3& vecNormal) override
        {
            vecNormal = OxaVec3(0.0f, 0.0f, 1.0f);
            return m_fProjection;
        }
        bool GetExtensionShapeStyle() const override { return m_bShaping; }
        bool GetExtensionShape(float& fPullIn, float& fLength, float& fAcceptance) const override
        {
            fPullIn = m_fPullIn;
            fLength = m_fShapeLength;
            fAcceptance = m_fAcceptance;
            return m_bShaping;
        }
        float SampleStitchProfile(float /*fPosition*/) const override { return m_fProfile; }
        // A surface m_fHitDistance (or m_fFarHitDistance above z = 0.5) from where a cast starts.
        bool RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                 OxaMatrix3& /*matFrame*/) override
        {
            const float d = vecOrigin.z > 0.5f ? m_fFarHitDistance : m_fHitDistance;
            sVertex.in_vPosition = OxaVec4(vecOrigin + vecDirection * d, 1.0f);
            return true;
        }

        std::vector<SSkinVertex> m_vecVertices;
        float m_fBlendLength = 0.0f;
        float m_fProjection = 0.0f;
        bool m_bShaping = false;
        float m_fPullIn = 0.0f;
        float m_fShapeLength = 1.0f;
        float m_fAcceptance = 5.0f;
        float m_fProfile = 1.0f;
        float m_fHitDistance = 2.0f;
        float m_fFarHitDistance = 2.0f;
};

class BranchFeatureSkin : public BranchNodeFixture
{
    protected:
        static constexpr int c_nVertices = 9;

        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            // W = 2 pi r / length = 1.
            m_branch.m_fStartRadius = 1.0f;
            m_branch.m_fLength = c_fFeatureTestTwoPi;
            SetInt(eBranchRecordSegmentsFeaturesMeshEnabled, 1);
            SetFloat(eBranchRecordSegmentsFeaturesMeshScale, 1.0f);
            SetFloat(eBranchRecordSegmentsFeaturesMeshKeepChance, 1.0f);
            SetFloat(eBranchRecordSegmentsFeaturesMeshStitchingScaleU, 1.0f);
            SetFloat(eBranchRecordSegmentsFeaturesMeshStitchingScaleV, 1.0f);
            SetFloat(eBranchRecordSegmentsFeaturesFreehandDensity, 1.0f);
            g_nFeaturePointCap = SFeaturePoints::c_nDefaultCap;
        }
        void TearDown() override { g_nFeaturePointCap = SFeaturePoints::c_nDefaultCap; }
        // Back to the settings of SetUp, without edits, paint, editors or assets.
        void Reset()
        {
            m_branch.DeleteEditData();
            m_model.GetAssets().Clear();
            m_model.GetAssets().RebuildIdMaps();
            m_branch.m_nMaterialId = 0;
            for (int nRecord : {eBranchRecordSegmentsResolutionFeatures, eBranchRecordDynamicLODFeatures})
                m_branch.m_pPropertyValues[nRecord].nEditIndex = -1;
            SetInt(eBranchRecordSegmentsFeaturesMeshEnabled, 1);
            SetFloat(eBranchRecordSegmentsFeaturesMeshScale, 1.0f);
        }

        // Straight rings of radius 1 along +z, t from 0 to 1; U runs 0 to nUTiles around, V from 0 to fVSpan.
        void Build(int nRings, float nUTiles = 1.0f, float fVSpan = 1.0f)
        {
            BuildStraightSkinRecord(m_branch.m_sSkin, std::vector<float>(static_cast<size_t>(nRings), 1.0f),
                                    c_fFeatureTestTwoPi / static_cast<float>(nRings - 1), c_nVertices);
            for (int i = 0; i < nRings; ++i)
            {
                SFrameVertex& sRing = m_branch.m_sSkin.m_vecRings[static_cast<size_t>(i)];
                sRing.m_fV = fVSpan * sRing.m_fT;
                for (int k = 0; k < c_nVertices; ++k)
                {
                    const float u = static_cast<float>(k) / static_cast<float>(c_nVertices - 1);
                    SkinKitVertex(m_branch.m_sSkin, i, k).in_vTexCoords = OxaVec4(u * nUTiles, sRing.m_fV, 0.0f, 0.0f);
                    m_branch.m_sSkin.m_cSkin.m_pVertexData[i * c_nVertices + k].vecAux0 = OxaVec2(u, sRing.m_fT);
                }
            }
            m_nSkinVertices = static_cast<uint32_t>(nRings * c_nVertices);
        }
        bool Run() { return m_branch.ComputeFeatureTriangles(m_branch.m_sSkin, 0, 0.0f); }
        // The vertex editor of the main skin at level 0, made on first use (the table of editors is made
        // here: the branch names no geometry groups of its own yet).
        CVertexEditor* Editor()
        {
            m_branch.CreateEditData();
            auto& vecTable = m_branch.m_pEditData->m_vecVertexEditors;
            vecTable.resize(std::max<size_t>(vecTable.size(), 1));
            vecTable[0].resize(std::max<size_t>(vecTable[0].size(), 1));
            return m_branch.GetVertexEditor(0, 0, true);
        }
        const CSkin& Skin() const { return m_branch.m_sSkin.m_cSkin; }
        // A painted feature density of the value everywhere.
        void Paint(float fValue, int nSize = 4)
        {
            m_branch.CreateEditData();
            SPaintBuffer& sMap = m_branch.m_pEditData->m_aPaintMaps[SNodeEditData::ePaintVertices];
            sMap.m_nWidth = nSize;
            sMap.m_nHeight = nSize;
            sMap.m_vecData.assign(static_cast<size_t>(nSize * nSize), fValue);
        }
        // A material whose cut-out mesh has one level with vertices at the texture coordinates.
        void UseCutoutMesh(const std::vector<OxaVec2>& vecTexCoords)
        {
            CAssets& assets = m_model.GetAssets();
            std::string strMesh = "cut-out";
            SMeshInfo& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strMesh, -1))];
            sMesh.Lods.resize(1);
            for (const OxaVec2& vecTexCoord : vecTexCoords)
            {
                SMeshVertex sVertex;
                sVertex.TexCoord = vecTexCoord;
                sMesh.Lods[0].Vertices.push_back(sVertex);
            }
            const int32_t nMesh = assets.m_asMeshes.back().ID;
            std::string strMaterial = "bark";
            CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strMaterial, -1))];
            sMaterial.CutoutMeshID = nMesh;
            m_branch.m_nMaterialId = sMaterial.ID;
            assets.RebuildIdMaps();
        }
        // The vertices whose (u, t) is the point's, after the rebuild.
        size_t CountPointsAt(float u, float t) const
        {
            size_t n = 0;
            for (uint32_t v = 0; v < Skin().m_uiNumVertices; ++v)
            {
                const OxaVec2& vecUt = Skin().m_pVertexData[v].vecAux0;
                n += std::fabs(vecUt.x - u) < 1e-5f && std::fabs(vecUt.y - t) < 1e-5f ? 1 : 0;
            }
            return n;
        }
        std::set<uint32_t> UsedVertices() const
        {
            return std::set<uint32_t>(Skin().m_pIndices, Skin().m_pIndices + Skin().m_uiNumIndices);
        }

        uint32_t m_nSkinVertices = 0;
};
} // namespace

TEST_F(BranchFeatureSkin, CollinearPointsGiveTheNodeUp)
{
    // Start radius 0: the domain has width 0 and every point lies on x = 0.
    Build(4);
    m_branch.m_fStartRadius = 0.0f;
    EXPECT_FALSE(Run());
    EXPECT_EQ(ReportedMessages(), std::vector<int32_t>{c_nFeatureTestMessageTriangulation});
    EXPECT_FALSE(m_branch.IsValidPosition());
    EXPECT_EQ(Skin().m_uiNumVertices, 0u);
    EXPECT_EQ(Skin().m_uiNumIndices, 0u);
    EXPECT_EQ(m_branch.m_sSkin.m_cSkin2.m_uiNumVertices, 0u);
}

TEST_F(BranchFeatureSkin, PointCountsFollowTheSettings)
{
    struct SCase
    {
            const char* m_szName;
            std::function<void()> m_fnSetUp;
            uint32_t m_uiExtra; // points beyond the skin's own
    };
    // One cut-out vertex in the middle of each texture tile; the skin spans 3 U tiles and 2 V tiles.
    const std::vector<SCase> vecCases = {
        {"no cut-out mesh", [] {}, 0},
        {"cut-out mesh, scale 0",
         [this] {
             UseCutoutMesh({OxaVec2(0.5f, 0.5f)});
             SetFloat(eBranchRecordSegmentsFeaturesMeshScale, 0.0f);
         },
         0},
        {"cut-out mesh, resolution curve 0",
         [this] {
             UseCutoutMesh({OxaVec2(0.5f, 0.5f)});
             SetEditCurve(eBranchRecordSegmentsResolutionFeatures, FeatureFlatCurve(0.0f));
         },
         0},
        {"cut-out mesh, level-of-detail curve 0",
         [this] {
             UseCutoutMesh({OxaVec2(0.5f, 0.5f)});
             SetEditCurve(eBranchRecordDynamicLODFeatures, FeatureFlatCurve(0.0f));
         },
         0},
        {"cut-out mesh, features off",
         [this] {
             UseCutoutMesh({OxaVec2(0.5f, 0.5f)});
             SetInt(eBranchRecordSegmentsFeaturesMeshEnabled, 0);
         },
         0},
        {"cut-out mesh, one point per tile", [this] { UseCutoutMesh({OxaVec2(0.5f, 0.5f)}); }, 6},
        {"cut-out mesh, V decreasing along the spine",
         [this] {
             UseCutoutMesh({OxaVec2(0.5f, 0.5f)});
             for (SFrameVertex& sRing : m_branch.m_sSkin.m_vecRings)
                 sRing.m_fV = 2.0f - sRing.m_fV;
         },
         0},
        {"painted density 1 over width 1: 101 x 101 and a twin for each edge point",
         [this] { Paint(1.0f); }, 101 * 101 + 2 * 101},
        {"hand-placed points", [this] {
             CVertexEditor* pEditor = Editor();
             pEditor->m_vecFeaturePoints = {OxaVec2(0.3f, 0.4f), OxaVec2(0.6f, 0.7f)};
         }, 2},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        Reset();
        Build(5, 3.0f, 2.0f);
        sCase.m_fnSetUp();
        ASSERT_TRUE(Run());
        EXPECT_EQ(Skin().m_uiNumVertices, m_nSkinVertices + sCase.m_uiExtra);
        EXPECT_EQ(m_branch.m_sSkin.m_uiRingVertexCount, m_nSkinVertices);
    }
}

TEST_F(BranchFeatureSkin, StitchRingsTakeAtLeastFourVertices)
{
    struct SCase
    {
            int m_nCount;
            float m_fScaleU;
            size_t m_nPoints;
    };
    for (const SCase& sCase : {SCase{4, 1.0f, 4}, SCase{8, 0.5f, 4}, SCase{8, 1.0f, 8}, SCase{3, 2.0f, 6}})
    {
        SCOPED_TRACE(sCase.m_nCount);
        SFeaturePoints sPoints;
        CBranchNode::AddStitchRing(sCase.m_nCount, sPoints, 0.5f, 1.0f, sCase.m_fScaleU);
        EXPECT_EQ(sPoints.Count(), sCase.m_nPoints);
        ASSERT_EQ(sPoints.m_vecTwins, std::vector<uint32_t>{1});
        EXPECT_EQ(sPoints.X(1), 1.0);
        EXPECT_EQ(sPoints.Y(1), 0.5);
    }
    // A point already within a quarter spacing in both x and y turns the ring's point into a placeholder.
    SFeaturePoints sPoints;
    sPoints.Push(0.3, 0.52);
    CBranchNode::AddStitchRing(5, sPoints, 0.5f, 1.0f, 1.0f);
    ASSERT_EQ(sPoints.Count(), 6u);
    EXPECT_EQ(sPoints.m_vecTwins, std::vector<uint32_t>{2});
    EXPECT_EQ(sPoints.X(3), 0.3); // x = 0.25 lies within 0.0625 of 0.3: a copy of point 0
    EXPECT_EQ(sPoints.Y(3), 0.52);
    EXPECT_EQ(sPoints.X(4), 0.5);
}

TEST_F(BranchFeatureSkin, KeepChanceDropsTilesOnlyWhenPreservingTheCrossSection)
{
    // One cut-out vertex in each of the 3 x 2 tiles, off the stitch rings' points; drops drawn column by column.
    const auto TilePoints = [this]() {
        std::vector<bool> vecPresent;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                vecPresent.push_back(CountPointsAt((0.4f + static_cast<float>(i)) / 3.0f, (0.5f + static_cast<float>(j)) / 2.0f) > 0);
        return vecPresent;
    };
    m_branch.m_uiSeed = 77;
    UseCutoutMesh({OxaVec2(0.4f, 0.5f)});
    SetFloat(eBranchRecordSegmentsFeaturesMeshKeepChance, 0.5f);
    Build(5, 3.0f, 2.0f);
    ASSERT_TRUE(Run());
    EXPECT_EQ(TilePoints(), std::vector<bool>(6, true)) << "\"No new segments\" drops nothing";

    SetInt(eBranchRecordSegmentsFeaturesMeshStitchingStyle, 1);
    Build(5, 3.0f, 2.0f);
    ASSERT_TRUE(Run());
    const std::vector<bool> vecFirst = TilePoints();
    // The grid has 4 columns and 3 rows (U span 3, V span 2): every cell draws, column by column.
    std::vector<bool> vecExpected;
    unsigned uiCursor = RandomTableStart(77);
    std::vector<bool> vecDrop(12);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            vecDrop[static_cast<size_t>(j * 4 + i)] = 0.5f < RandomTableDraw(uiCursor);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            vecExpected.push_back(!vecDrop[static_cast<size_t>(j * 4 + i)]);
    EXPECT_EQ(vecFirst, vecExpected);
    ASSERT_NE(std::count(vecExpected.begin(), vecExpected.end(), false), 0) << "the seed drops some tile";
    const uint32_t uiCount = Skin().m_uiNumVertices;
    Build(5, 3.0f, 2.0f);
    ASSERT_TRUE(Run());
    EXPECT_EQ(TilePoints(), vecFirst) << "equal seeds, equal drops";
    EXPECT_EQ(Skin().m_uiNumVertices, uiCount);
}

TEST_F(BranchFeatureSkin, DeletedVerticesStayAsPlaceholders)
{
    Build(4);
    CVertexEditor* pEditor = Editor();
    pEditor->m_vecDeleted.assign(m_nSkinVertices, 0);
    pEditor->m_vecDeleted[0] = 1;  // vertex 0 of ring 0 stays
    pEditor->m_vecDeleted[12] = 1; // ring 1, vertex 3
    pEditor->m_vecFeaturePoints = {OxaVec2(0.5f, 0.5f)};
    ASSERT_TRUE(Run());
    ASSERT_EQ(Skin().m_uiNumVertices, m_nSkinVertices + 1);
    const std::set<uint32_t> setUsed = UsedVertices();
    EXPECT_TRUE(setUsed.count(0));
    EXPECT_FALSE(setUsed.count(12));
    EXPECT_LT((Skin().m_pVertices[12].in_vPosition.GetXYZ() - Skin().m_pVertices[0].in_vPosition.GetXYZ()).Length(), 1e-6f);
    // The hand-placed point changed the vertex count: the editor's edits were reset, and the build went on.
    EXPECT_EQ(ReportedMessages(), std::vector<int32_t>{c_nFeatureTestMessageEditsLost});
}

TEST_F(BranchFeatureSkin, TrianglesRunCounterClockwiseAndSeamsAreWelded)
{
    Build(5);
    Paint(1.0f);
    SetFloat(eBranchRecordSegmentsFeaturesFreehandDensity, 0.2f); // a point every 5 %
    ASSERT_TRUE(Run());
    const CSkin& skin = Skin();
    const float W = 1.0f;
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const OxaVec2 a = skin.m_pVertexData[skin.m_pIndices[i]].vecAux0;
        const OxaVec2 b = skin.m_pVertexData[skin.m_pIndices[i + 1]].vecAux0;
        const OxaVec2 c = skin.m_pVertexData[skin.m_pIndices[i + 2]].vecAux0;
        const float fArea = (b.x - a.x) * W * (c.y - a.y) - (c.x - a.x) * W * (b.y - a.y);
        ASSERT_GT(fArea, 0.0f) << "triangle " << i / 3;
    }
    for (const SFrameVertex& sRing : m_branch.m_sSkin.m_vecRings)
    {
        const SSkinVertex& sFirst = skin.m_pVertices[sRing.m_nFirstVertex];
        const SSkinVertex& sLast = skin.m_pVertices[sRing.m_nFirstVertex + sRing.m_nVertexCount - 1];
        EXPECT_EQ(sFirst.in_vPosition.GetXYZ(), sLast.in_vPosition.GetXYZ());
        EXPECT_EQ(sFirst.in_vNormal.GetXYZ(), sLast.in_vNormal.GetXYZ());
    }
    // Painted points on both edges: each twin equals the point before it.
    size_t nTwins = 0;
    for (uint32_t v = m_nSkinVertices + 1; v < skin.m_uiNumVertices; ++v)
        if (std::fabs(skin.m_pVertexData[v].vecAux0.x - skin.m_pVertexData[v - 1].vecAux0.x) == 1.0f &&
            skin.m_pVertexData[v].vecAux0.y == skin.m_pVertexData[v - 1].vecAux0.y)
        {
            ++nTwins;
            EXPECT_EQ(skin.m_pVertices[v].in_vPosition.GetXYZ(), skin.m_pVertices[v - 1].in_vPosition.GetXYZ()) << v;
            EXPECT_EQ(skin.m_pVertices[v].in_vNormal.GetXYZ(), skin.m_pVertices[v - 1].in_vNormal.GetXYZ()) << v;
        }
    EXPECT_EQ(nTwins, 42u);

    // The rebuilt tube: vertices on the cylinder of radius 1, sound, normals outward from the spine.
    CMeshChecker checker(skin);
    EXPECT_TRUE(checker.IsSound());
    EXPECT_TRUE(checker.NormalsOutward([&skin](uint32_t v, OxaVec3& vecCentre) {
        vecCentre = GetBranchVertexCentre(skin.m_pVertexData[v]);
        return true;
    }));
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        const OxaVec3 p = skin.m_pVertices[v].in_vPosition.GetXYZ();
        ASSERT_NEAR(std::hypot(p.x, p.y), 1.0f, 1e-4f) << v;
    }
}

TEST_F(BranchFeatureSkin, MirroredURunsFromTheLastVertexU)
{
    Build(3, 2.0f);
    Paint(1.0f);
    SetFloat(eBranchRecordSegmentsFeaturesFreehandDensity, 0.25f);
    for (const bool bMirrored : {false, true})
    {
        SCOPED_TRACE(bMirrored);
        m_branch.SetState(CNode::c_uiStateEndContinuation, bMirrored);
        Build(3, 2.0f);
        ASSERT_TRUE(Run());
        for (uint32_t v = m_nSkinVertices; v < Skin().m_uiNumVertices; ++v)
        {
            const float u = Skin().m_pVertexData[v].vecAux0.x;
            ASSERT_NEAR(Skin().m_pVertices[v].in_vTexCoords.x, 2.0f * (bMirrored ? 1.0f - u : u), 1e-5f);
        }
    }
}

TEST_F(BranchFeatureSkin, StitchParentGivesItsVerticesAndNormals)
{
    CFakeStitchParent stitch;
    stitch.SetGenerator(&m_parentGenerator);
    const int n = c_nVertices - 1;
    for (int k = 0; k < n; ++k)
    {
        SSkinVertex sVertex;
        const float fAngle = c_fFeatureTestTwoPi * static_cast<float>(k) / static_cast<float>(n);
        sVertex.in_vPosition = OxaVec4(std::cos(fAngle) * 1.1f, std::sin(fAngle) * 1.1f, -0.1f, 1.0f);
        sVertex.in_vNormal = OxaVec4(std::cos(fAngle), std::sin(fAngle), 1.0f, 0.0f);
        stitch.m_vecVertices.push_back(sVertex);
    }
    m_branch.LinkTo(&stitch, true);

    // A failed projection leaves the smoothed normal: the same as without any blend.
    std::vector<SSkinVertex> vecWithout;
    for (const float fBlendLength : {0.0f, 100.0f})
    {
        stitch.m_fBlendLength = fBlendLength;
        Build(4);
        ASSERT_TRUE(Run());
        for (int p = 0; p <= n; ++p)
        {
            const SSkinVertex& sOwn = Skin().m_pVertices[p];
            const SSkinVertex& sStitch = stitch.m_vecVertices[static_cast<size_t>(p == n ? 0 : p)];
            EXPECT_LT((sOwn.in_vPosition.GetXYZ() - sStitch.in_vPosition.GetXYZ()).Length(), 1e-6f) << p;
            EXPECT_LT((sOwn.in_vNormal.GetXYZ() - sStitch.in_vNormal.GetXYZ().Normalized()).Length(), 1e-6f) << p;
        }
        if (fBlendLength == 0.0f)
            vecWithout.assign(Skin().m_pVertices, Skin().m_pVertices + Skin().m_uiNumVertices);
    }
    for (uint32_t v = c_nVertices; v < Skin().m_uiNumVertices; ++v)
        EXPECT_EQ(Skin().m_pVertices[v].in_vNormal.GetXYZ(), vecWithout[v].in_vNormal.GetXYZ()) << v;
    m_branch.LinkTo(&m_parent, true);
}

TEST_F(BranchFeatureSkin, LightSeamTurnsTheBaseNormalsAlongTheSpine)
{
    SetFloat(eBranchRecordSkinLightSeamReduction, 1.0f);
    Build(4);
    ASSERT_TRUE(Run());
    for (int k = 0; k < c_nVertices; ++k)
        EXPECT_EQ(Skin().m_pVertices[k].in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f)) << k;
}

TEST_F(BranchFeatureSkin, BadInputStaysBounded)
{
    // A density far beyond the cap over a full map: the list stops at the cap with one warning.
    g_nFeaturePointCap = 5000;
    Build(4);
    Paint(1.0f);
    SetFloat(eBranchRecordSegmentsFeaturesFreehandDensity, 1e9f);
    ASSERT_TRUE(Run());
    EXPECT_EQ(Skin().m_uiNumVertices, 5000u);
    const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
    EXPECT_EQ(std::count_if(vecPrints.begin(), vecPrints.end(),
                            [](const std::string& s) { return s.find("<warning>") != std::string::npos; }),
              1);
    g_nFeaturePointCap = SFeaturePoints::c_nDefaultCap;

    // NaN in the paint map, the density and the scale: no NaN vertex.
    Build(4);
    Paint(std::nanf(""));
    m_branch.m_pEditData->m_aPaintMaps[SNodeEditData::ePaintVertices].m_vecData[3] = 1.0f;
    SetFloat(eBranchRecordSegmentsFeaturesFreehandDensity, 0.5f);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(CMeshChecker(Skin()).AllFinite());
    for (const int nRecord : {eBranchRecordSegmentsFeaturesFreehandDensity, eBranchRecordSegmentsFeaturesMeshScale})
    {
        Build(4);
        SetFloat(nRecord, std::nanf(""));
        ASSERT_TRUE(Run());
        EXPECT_EQ(Skin().m_uiNumVertices, m_nSkinVertices);
        EXPECT_TRUE(CMeshChecker(Skin()).AllFinite());
    }

    // A deleted mask shorter than the points and a paint map shorter than its size are read within their length.
    Build(4);
    Paint(1.0f);
    m_branch.m_pEditData->m_aPaintMaps[SNodeEditData::ePaintVertices].m_vecData.resize(5);
    CVertexEditor* pEditor = Editor();
    pEditor->m_vecDeleted.assign(3, 1);
    pEditor->m_vecFeaturePoints = {OxaVec2(0.5f, 0.5f)};
    pEditor->m_nFirstFeaturePointMask = 1000;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(CMeshChecker(Skin()).AllFinite());
}

TEST_F(BranchFeatureSkin, ShapeExtensionPullsRingsOntoTheStitchedSurface)
{
    CFakeStitchParent stitch;
    struct SCase
    {
            const char* m_szName;
            float q;
            float w;
            float fNear;   // hit distance from centres below z = 0.5 (ring 0)
            float fFar;    // from the others
            float fExpected; // radius of ring 1's vertices afterwards
    };
    // Ring 1 of radius 1 at z = 2.09; the acceptance distance is 5.
    const std::vector<SCase> vecCases = {
        {"q = 0, w = 1: on the hit", 0.0f, 1.0f, 3.0f, 3.0f, 3.0f},
        {"q = 1: on the centre", 1.0f, 1.0f, 3.0f, 3.0f, 0.0f},
        {"w = 0: unchanged", 0.0f, 0.0f, 3.0f, 3.0f, 1.0f},
        {"q = 0.5, w = 0.5", 0.5f, 0.5f, 3.0f, 3.0f, 1.25f},
        {"far hit: ring 0's centre is tried", 0.0f, 1.0f, 4.0f, 7.0f, 4.0f},
        {"no hit near enough: unchanged", 0.0f, 1.0f, 6.0f, 7.0f, 1.0f},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        Build(4);
        stitch.m_fHitDistance = sCase.fNear;
        stitch.m_fFarHitDistance = sCase.fFar;
        m_branch.ShapeExtension(m_branch.m_sSkin, 1, stitch, 5.0f, sCase.q, sCase.w, false);
        for (int k = 0; k < c_nVertices; ++k)
        {
            const OxaVec3 p = SkinKitPosition(m_branch.m_sSkin, 1, k);
            EXPECT_NEAR(std::hypot(p.x, p.y), sCase.fExpected, 1e-5f) << k;
            EXPECT_NEAR(p.z, m_branch.m_sSkin.m_vecRings[1].m_vecPosition.z, 1e-5f);
        }
    }
}

TEST_F(BranchFeatureSkin, ShapeExtensionStageStopsAtTheShapingLength)
{
    // Through the ring builder: rings within the stitch's shaping length move onto the surface at 2, the
    // rest keep their radius; a parent without shaping changes nothing.
    CFakeStitchParent stitch;
    stitch.SetGenerator(&m_parentGenerator);
    stitch.m_fShapeLength = 2.5f;
    SetInt(BranchProperty::eRadialAbsolute, 8);
    m_branch.m_fStartRadius = 0.5f;
    m_branch.LinkTo(&stitch, true);
    std::vector<float> vecRadii;
    for (const bool bShaping : {false, true})
    {
        stitch.m_bShaping = bShaping;
        BuildStraightSkinRecord(m_branch.m_sSkin, std::vector<float>(5, 0.5f), 1.0f, c_nVertices);
        m_branch.ComputeBranchRings(m_branch.m_sSkin, 0, nullptr, 0.0f);
        for (int i = 0; i < 5; ++i)
        {
            const OxaVec3 p = SkinKitPosition(m_branch.m_sSkin, i, 1) - m_branch.m_sSkin.m_vecRings[static_cast<size_t>(i)].m_vecPosition;
            const float r = std::hypot(p.x, p.y);
            if (!bShaping)
                vecRadii.push_back(r);
            else
                EXPECT_NEAR(r, i <= 2 ? 2.0f : vecRadii[static_cast<size_t>(i)], 1e-4f) << i;
        }
    }
    m_branch.LinkTo(&m_parent, true);
}

namespace
{
// A featured weld: rings 0.25 apart in t over 5 rings, ring Q = 3, so the blend zone reaches t_2 = 0.5.
class BranchFeatureBlend : public BranchFeatureSkin
{
    protected:
        void SetUp() override
        {
            BranchFeatureSkin::SetUp();
            m_branch.m_pWeldRing = new SWeldRing();
            m_branch.m_uBranchFlags |= CBranchNode::c_uBranchWeldRing;
            SetFloat(eBranchRecordSkinWeldingBlendTexture, 0.5f); // L = 0.25
        }
        void BuildWeld()
        {
            Build(5);
            CBranchNode::BuildRingTriangles(m_branch.m_sSkin);
            SWeldRing& sWeld = *m_branch.m_pWeldRing;
            sWeld.m_nTransitionRings = 3;
            sWeld.m_vecRingA.clear();
            sWeld.m_vecRingC.clear();
            for (int k = 0; k < c_nVertices; ++k)
            {
                SSkinVertex sA = SkinKitVertex(m_branch.m_sSkin, 0, k);
                sA.in_vTexCoords = OxaVec4(0.25f, 0.0f, 0.0f, 0.0f);
                SSkinVertex sC = sA;
                sC.in_vTexCoords = OxaVec4(0.25f, 1.0f, 0.0f, 0.0f);
                sWeld.m_vecRingA.push_back(sA);
                sWeld.m_vecRingC.push_back(sC);
            }
        }
        const CSkin& Blend() const { return m_branch.m_sSkin.m_cSkin2; }
};
} // namespace

TEST_F(BranchFeatureBlend, CopiesTheTrianglesThatReachIntoTheZone)
{
    BuildWeld();
    m_branch.ComputeFeatureBlendSkin(m_branch.m_sSkin, 0);
    // The strips of rings 0-1 and 1-2 reach t <= 0.25; the seam vertex pair of each ring is one blend vertex.
    const uint32_t uiStripIndices = static_cast<uint32_t>(m_branch.m_sSkin.m_vecRings[2].m_nFirstIndex);
    EXPECT_EQ(Blend().m_uiNumIndices, uiStripIndices);
    EXPECT_EQ(Blend().m_uiNumVertices, 3u * (c_nVertices - 1));
    for (uint32_t b = 0; b < Blend().m_uiNumVertices; ++b)
    {
        const SSkinVertex& sVertex = Blend().m_pVertices[b];
        const float t = Blend().m_pVertexData[b].vecAux0.y;
        // Contrast 0: the fade is 1 - t / L, 0 from L on.
        EXPECT_FLOAT_EQ(sVertex.in_vPosition.w, std::clamp(1.0f - t / 0.25f, 0.0f, 1.0f)) << b;
        EXPECT_FLOAT_EQ(sVertex.in_vTexCoords.x, 0.25f);
    }
    // The pull-in: 1 % at t = 0, 0.75 % at q = 0.5, none from t_2 on; both seam vertices move alike.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < c_nVertices; ++k)
        {
            const float fExpected = i == 0 ? 0.99f : i == 1 ? 1.0f - 0.01f * 0.75f : 1.0f;
            const OxaVec3 p = SkinKitPosition(m_branch.m_sSkin, i, k);
            EXPECT_NEAR(std::hypot(p.x, p.y), fExpected, 1e-5f) << i << " " << k;
        }
}

TEST_F(BranchFeatureBlend, NoExtentNoBlendSkinAndNoPullIn)
{
    SetFloat(eBranchRecordSkinWeldingBlendTexture, 0.0f);
    BuildWeld();
    m_branch.ComputeFeatureBlendSkin(m_branch.m_sSkin, 0);
    EXPECT_EQ(Blend().m_uiNumVertices, 0u);
    EXPECT_EQ(Blend().m_uiNumIndices, 0u);
    for (int k = 0; k < c_nVertices; ++k)
        EXPECT_NEAR(std::hypot(SkinKitPosition(m_branch.m_sSkin, 0, k).x, SkinKitPosition(m_branch.m_sSkin, 0, k).y), 1.0f,
                    1e-6f);
}
