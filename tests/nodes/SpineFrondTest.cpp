// The spine node's fronds: the strip of guide vertices along the frond range (size, guide count, flips,
// contour), its frames, triangles, copies and faces, the mesh asset mapped onto it, the packed directions and
// guide interpolation it uses, and a frond computed through the tree model.
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "SpineNodeFixture.h"
#include "assets/Assets.h"
#include "nodes/SpineNode/SpineFrondGuides.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <cstring>
#include <omp.h>

namespace
{
class SpineFrondTest : public CSpineNodeFixture
{
    protected:
        SpineFrondTest()
        {
            // A frond along the whole spine, on no branch, with flat curves: 11 points 1 apart along +z.
            SetInt(eSpineRecordGeometryTypesFrond, 1);
            SetValue(eSpineRecordFrondStart, 0.0f);
            SetValue(eSpineRecordFrondEnd, 1.0f);
            SetInt(eSpineRecordFrondCount, 1);
            SetInt(eSpineRecordSegmentsFrondShape, 1);
            SetInt(eSpineRecordFrondShapeLockAspectRatio, 1);
            SetValue(eSpineRecordFrondShapeWidth, 1.0f);
            SetValue(eSpineRecordFrondShapeHeight, 0.5f);
            SetValue(eSpineRecordFrondSpacing, 1.0f);
            SetValue(eSpineRecordLevelOfDetailFrondMeshIndex, 1.0f);
            SetValue(eSpineRecordFrondMeshNormalBias, 1.0f);
            SetValue(eSpineRecordFrondMeshZScale, 1.0f);
            for (const int nRecord :
                 {eSpineRecordLevelOfDetailSegmentMultiplier, eSpineRecordLevelOfDetailFrondShapeSegments,
                  eSpineRecordLevelOfDetailFrondCount, eSpineRecordLevelOfDetailFrondMeshIndex,
                  eSpineRecordFrondShapeWidth, eSpineRecordFrondShapeHeight, eSpineRecordFrondShapeContour,
                  eSpineRecordFrondRoll, eSpineRecordFrondSpacing, eSpineRecordFrondNormalsAlignment,
                  eSpineRecordFrondNormalsSpread, eSpineRecordFrondMeshZScale})
                SetProfile(nRecord, 1);
        }
        void SetProfile(int nRecord, unsigned nPreset)
        {
            auto* pCurve = dynamic_cast<CSplineProperty*>(m_pGenerator->GetPropertyByIndex(nRecord));
            ASSERT_NE(pCurve, nullptr) << nRecord;
            pCurve->AllocateProfileSpline();
            pCurve->GetProfileSpline()->SetPreset(nPreset);
        }
        // A node edit of the record with an integer offset.
        void Edit(int nRecord, int32_t nOffset)
        {
            SNodeEdit sEdit;
            sEdit.nOffset = nOffset;
            m_node.m_aEdits.push_back(sEdit);
            m_node.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(m_node.m_aEdits.size() - 1);
        }
        void EditFloat(int nRecord, float fOffset)
        {
            Edit(nRecord, 0);
            m_node.m_aEdits.back().fOffset = fOffset;
        }
        CSkin* Strip(int k = 0) { return Part(k)->m_pFrondSkin.get(); }
        CSkin* MeshSkin(int k = 0) { return Part(k)->m_pFrondMeshSkin.get(); }
        std::vector<OxaVec3> MeshPositions()
        {
            std::vector<OxaVec3> vec;
            for (uint32_t i = 0; i < MeshSkin()->m_uiNumVertices; ++i)
                vec.push_back(MeshSkin()->m_pVertices[i].in_vPosition.GetXYZ());
            return vec;
        }
        const SFrameVertex& Point(size_t p, int k = 0) { return Part(k)->m_vecPoints[p]; }
        OxaVec3 Guide(size_t p, int j, int k = 0)
        {
            return Strip(k)->m_pVertices[Point(p, k).m_anNodeWords[0] + j].in_vPosition.GetXYZ();
        }
        std::string Printed() const { return m_sysApp.GetPrintedText(); }

        // A grid mesh in the model's library: vertices at every (x, y) of the lists at depth z (file units),
        // normal +z, tangent +x, binormal +y, two triangles per cell; stored as the loader stores levels.
        int32_t AddGridMesh(const std::vector<float>& vecX, const std::vector<float>& vecY, float z = 0.0f)
        {
            std::string strName = "grid";
            CAssets& assets = m_model.GetAssets();
            CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
            SMeshLod& L = sMesh.Lods[0];
            OxaBox box;
            float fRadius = 0.0f;
            for (const float y : vecY)
                for (const float x : vecX)
                {
                    box.ExpandToInclude(OxaVec3(x, y, z));
                    fRadius = std::max(fRadius, OxaVec3(x, y, z).Length());
                }
            const size_t nx = vecX.size();
            for (size_t iy = 0; iy < vecY.size(); ++iy)
                for (size_t ix = 0; ix < nx; ++ix)
                {
                    SMeshVertex v;
                    v.Position = OxaVec3(vecX[ix], vecY[iy], z) * (1.0f / fRadius);
                    v.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
                    v.Binormal = OxaVec3(0.0f, 1.0f, 0.0f);
                    v.Tangent = OxaVec3(1.0f, 0.0f, 0.0f);
                    v.TexCoord = OxaVec2(static_cast<float>(ix), static_cast<float>(iy));
                    L.Vertices.push_back(v);
                    if (ix + 1 < nx && iy + 1 < vecY.size())
                    {
                        const auto a = static_cast<int32_t>(iy * nx + ix);
                        const auto b = a + 1;
                        const auto c = a + static_cast<int32_t>(nx);
                        L.Indices.insert(L.Indices.end(), {a, b, c + 1, a, c + 1, c});
                    }
                }
            L.OrigScale = fRadius;
            L.OrigExtents = box;
            L.Extents = OxaBox(box.m_vecMin * (1.0f / fRadius), box.m_vecMax * (1.0f / fRadius));
            return sMesh.ID;
        }
};

void ExpectNearVec(const OxaVec3& a, const OxaVec3& b, float fTolerance, const char* szWhat)
{
    EXPECT_LT((a - b).Length(), fTolerance)
        << szWhat << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}
} // namespace

TEST_F(SpineFrondTest, StripSizeGuidesAndContour)
{
    // Parts 1 and 2 of a node that is not bifurcated lose their frond skins.
    m_node.ComputeGeometry();
    for (int k = 1; k <= 2; ++k)
    {
        m_node.m_vecLods.front().m_apParts[k] = std::make_unique<SSpinePart>();
        Part(k)->m_vecPoints = Part(0)->m_vecPoints;
        Part(k)->m_pFrondSkin = std::make_unique<CSkin>();
        Part(k)->m_pFrondMeshSkin = std::make_unique<CSkin>();
        m_node.BuildFrond(k);
        EXPECT_EQ(Strip(k), nullptr) << k;
        EXPECT_EQ(Part(k)->m_pFrondMeshSkin, nullptr) << k;
    }

    // "Segments:Frond shape" 1 and every factor 1: two guides per section. Without a mesh the lock makes the width
    // 0.25 x the frond's length x "Frond:Shape:Width"; "Frond:Roll" 0 turns row 0 a quarter toward row 1, so the
    // section spans +-hw along y through each spine point.
    SetValue(eSpineRecordFrondShapeWidth, 2.0f);
    m_node.ComputeGeometry();
    ASSERT_NE(Strip(), nullptr);
    const SSpinePart& sPart = *Part(0);
    ASSERT_EQ(sPart.m_nFrondGuideCount, 2);
    const float L = Point(sPart.m_nFrondLast).m_fDistance - Point(sPart.m_nFrondFirst).m_fDistance;
    ASSERT_NEAR(L, 10.0f, 1e-5f);
    const float hw = 0.5f * 0.25f * L * 2.0f;
    EXPECT_NEAR(m_node.m_vecLods.front().m_fFrondHalfWidth, hw, 1e-5f);
    EXPECT_EQ(Strip()->m_uiNumVertices, 22u);
    for (size_t p = 0; p < sPart.m_vecPoints.size(); ++p)
    {
        SCOPED_TRACE(p);
        ASSERT_EQ(Point(p).m_anNodeWords[1], 2);
        ExpectNearVec(Guide(p, 0), Point(p).m_vecPosition + OxaVec3(0.0f, -hw, 0.0f), 1e-5f, "guide 0");
        ExpectNearVec(Guide(p, 1), Point(p).m_vecPosition + OxaVec3(0.0f, hw, 0.0f), 1e-5f, "guide 1");
    }

    // A Width curve of exactly 0 keeps a sliver: the curve counts 0.001 x hw.
    SetProfile(eSpineRecordFrondShapeWidth, 2);
    m_node.ComputeGeometry();
    EXPECT_NEAR((Guide(3, 1) - Guide(3, 0)).Length(), 2.0f * 0.001f * hw * hw, 1e-6f);
    SetProfile(eSpineRecordFrondShapeWidth, 1);

    // The contour is centred on the middle vertex (odd counts) or the midpoint of the two middle vertices
    // (even counts): the section passes through the spine point. A rising contour across the full width, then
    // the same curve mirrored about the middle ("Right side").
    SetProfile(eSpineRecordFrondShapeContour, 4);
    SetInt(eSpineRecordFrondShapeContourStyle, 1);
    const float h = 0.25f * L * 0.5f;
    for (const int n : {3, 4})
    {
        SCOPED_TRACE(n);
        SetInt(eSpineRecordSegmentsFrondShape, n - 1);
        m_node.ComputeGeometry();
        ASSERT_EQ(Part(0)->m_nFrondGuideCount, n);
        const OxaVec3 P = Point(5).m_vecPosition;
        const OxaVec3 vecCentre = n % 2 != 0 ? Guide(5, 1) : (Guide(5, 1) + Guide(5, 2)) * 0.5f;
        ExpectNearVec(vecCentre, P, 1e-5f, "centre");
        // Offsets run along the rolled row 1, which is -x here: the first guide lies half the height above.
        EXPECT_NEAR(Guide(5, 0).x - P.x, 0.5f * h, 1e-5f);
        EXPECT_NEAR(Guide(5, n - 1).x - P.x, -0.5f * h, 1e-5f);
    }
    SetInt(eSpineRecordSegmentsFrondShape, 2);
    SetInt(eSpineRecordFrondShapeContourStyle, 0);
    m_node.ComputeGeometry();
    EXPECT_NEAR(Guide(5, 0).x - Point(5).m_vecPosition.x, -h, 1e-5f) << "mirrored: both edges the same way";
    EXPECT_NEAR(Guide(5, 2).x - Point(5).m_vecPosition.x, -h, 1e-5f);
}

TEST_F(SpineFrondTest, FlipsAndLimits)
{
    // Guide 0's u and which side of the section the contour's high end lies on tell both flips apart.
    SetProfile(eSpineRecordFrondShapeContour, 4);
    SetInt(eSpineRecordFrondShapeContourStyle, 1);
    SetInt(eSpineRecordFrondMapping, 2); // "Planar": u straight from the guide index
    const auto flips = [&]() {
        m_node.ComputeGeometry();
        const bool bTexture = Strip()->m_pVertices[0].in_vTexCoords.x == 0.0f;
        EXPECT_EQ(bTexture, (Part(0)->m_uFrondFlags & 1u) != 0);
        const bool bShape = Guide(5, 0).x < Guide(5, 1).x;
        return std::pair<bool, bool>(bShape, bTexture);
    };
    using Flips = std::pair<bool, bool>;
    EXPECT_EQ(flips(), Flips(false, false));
    SetInt(eSpineRecordFrondFlip, 3); // "Both"
    EXPECT_EQ(flips(), Flips(true, true)) << "even sibling";
    m_node.m_uiSeedId = 1;
    EXPECT_EQ(flips(), Flips(false, false)) << "odd sibling";
    Edit(eSpineRecordFrondFlip, 3); // the node's own "Shape", on any sibling
    EXPECT_EQ(flips(), Flips(true, false));
    m_node.m_aEdits.back().nOffset = 2; // "Mapping"
    EXPECT_EQ(flips(), Flips(false, true));
    m_sysApp.Clear();
    m_node.m_aEdits.back().nOffset = 5;
    EXPECT_EQ(flips(), Flips(false, false));
    EXPECT_NE(Printed().find("<error>[INTERNAL ERROR - " + m_node.GetName() + "] Invalid flip setting (5)."),
              std::string::npos)
        << Printed();

    // A base guide count beyond 10000 (or below 0) is reported and capped before the "+ 1" of the multipliers.
    for (const auto& [nShape, bError] :
         std::vector<std::pair<int, bool>>{{10000, false}, {10001, true}, {2000000000, true}, {-5, true}})
    {
        SCOPED_TRACE(nShape);
        m_sysApp.Clear();
        SetInt(eSpineRecordSegmentsFrondShape, nShape);
        m_node.ComputeGeometry();
        EXPECT_EQ(Part(0)->m_nFrondGuideCount, 10001);
        EXPECT_EQ(Printed().find("<error>[INTERNAL] Frond guide vertices exceed usable value.") != std::string::npos,
                  bError)
            << Printed();
    }

    // A frond count of a billion is more than any skin holds: one warning, an empty strip.
    SetInt(eSpineRecordSegmentsFrondShape, 1);
    SetInt(eSpineRecordFrondCount, 1000000000);
    m_sysApp.Clear();
    m_node.ComputeGeometry();
    EXPECT_EQ(Part(0)->m_nFrondCount, 1000000000);
    ASSERT_NE(Strip(), nullptr);
    EXPECT_EQ(Strip()->m_uiNumVertices, 0u);
    EXPECT_EQ(Strip()->m_uiNumIndices, 0u);
    const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
    ASSERT_EQ(vecPrints.size(), 1u) << Printed();
    EXPECT_NE(vecPrints.front().find(m_node.GetName() + ": the frond would need more than 4000000 vertices"),
              std::string::npos)
        << vecPrints.front();

    // Not-a-number sizes leave the frond out with a warning, not a NaN mesh.
    SetInt(eSpineRecordFrondCount, 1);
    SetValue(eSpineRecordFrondShapeWidth, std::numeric_limits<float>::quiet_NaN());
    m_sysApp.Clear();
    m_node.ComputeGeometry();
    EXPECT_EQ(Strip()->m_uiNumVertices, 0u);
    EXPECT_NE(Printed().find("not a finite number"), std::string::npos) << Printed();
    // A roll that is not a number leaves the guides on their points, with the node's warning.
    SetValue(eSpineRecordFrondShapeWidth, 1.0f);
    SetValue(eSpineRecordFrondRoll, std::numeric_limits<float>::quiet_NaN());
    m_sysApp.Clear();
    m_node.ComputeGeometry();
    ASSERT_GT(Strip()->m_uiNumVertices, 0u);
    EXPECT_TRUE(CMeshChecker(*Strip()).AllFinite());
    EXPECT_NE(Printed().find("not a finite number"), std::string::npos) << Printed();
}

TEST_F(SpineFrondTest, FramesCopiesAndFaces)
{
    // A section of no width: every guide sits on its spine point, and the neighbour moved along row 0 still
    // gives a normal across the spine.
    SetValue(eSpineRecordFrondShapeWidth, 0.0f);
    m_node.ComputeGeometry();
    {
        const CMeshChecker checker(*Strip());
        EXPECT_TRUE(checker.AllFinite());
        EXPECT_TRUE(checker.NormalsUnit());
        for (uint32_t i = 0; i < Strip()->m_uiNumVertices; ++i)
        {
            const SSkinVertex& v = Strip()->m_pVertices[i];
            ASSERT_NEAR(std::fabs(Dot(v.in_vTangent, OxaVec3(1.0f, 0.0f, 0.0f))), 1.0f, 1e-5f) << i;
            ASSERT_NEAR(std::fabs(v.in_vNormal.y), 1.0f, 1e-5f) << i;
        }
    }
    SetValue(eSpineRecordFrondShapeWidth, 1.0f);

    // One frond: two triangles per cell, as many indices as were written, wound with its normals.
    SetInt(eSpineRecordSegmentsFrondShape, 3);
    m_node.ComputeGeometry();
    const uint32_t V = Strip()->m_uiNumVertices;
    ASSERT_EQ(V, 11u * 4u);
    EXPECT_EQ(Strip()->m_uiNumIndices, 6u * 10u * 3u);
    EXPECT_EQ(Part(0)->m_nFrondIndexCount, static_cast<int32_t>(Strip()->m_uiNumIndices));
    EXPECT_TRUE(CMeshChecker(*Strip()).IsSound());
    const std::vector<SSkinVertex> vecOne(Strip()->m_pVertices, Strip()->m_pVertices + V);
    const std::vector<uint32_t> vecIndices(Strip()->m_pIndices, Strip()->m_pIndices + Strip()->m_uiNumIndices);

    // Three copies, "Frond:Spacing" 1: 60 and 120 degrees about the spine, the faces moved with them.
    SetInt(eSpineRecordFrondCount, 3);
    m_node.ComputeGeometry();
    ASSERT_EQ(Strip()->m_uiNumVertices, 3u * V);
    ASSERT_EQ(Strip()->m_uiNumIndices, 3u * vecIndices.size());
    EXPECT_TRUE(CMeshChecker(*Strip()).IsSound());
    for (uint32_t c = 1; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        for (uint32_t i = 0; i < V; ++i)
        {
            const SSkinVertex& sCopy = Strip()->m_pVertices[c * V + i];
            const OxaVec3 P = Point(i / 4).m_vecPosition;
            const OxaVec3 a = vecOne[i].in_vPosition.GetXYZ() - P;
            const OxaVec3 b = sCopy.in_vPosition.GetXYZ() - P;
            ASSERT_NEAR(b.Length(), a.Length(), 1e-5f) << i;
            const float fAngle = std::atan2(Dot(Cross(a, b), OxaVec3(0.0f, 0.0f, 1.0f)), Dot(a, b)) * 57.29578f;
            ASSERT_NEAR(fAngle, 60.0f * static_cast<float>(c), 1e-2f) << i;
            ASSERT_NEAR(Dot(sCopy.in_vNormal.GetXYZ(), vecOne[i].in_vNormal.GetXYZ()),
                        std::cos(static_cast<float>(c) * 1.0471976f), 1e-4f)
                << i;
        }
        for (size_t n = 0; n < vecIndices.size(); ++n)
            ASSERT_EQ(Strip()->m_pIndices[c * vecIndices.size() + n], vecIndices[n] + c * V) << n;
    }
    SetInt(eSpineRecordFrondCount, 1);

    // "Two sided" adds the back faces, and with "Invert" on as well still only them; "Invert" alone turns the
    // faces over.
    for (const auto& [bTwoSided, bInvert] : std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {0, 1}})
    {
        SCOPED_TRACE(testing::Message() << "two sided " << bTwoSided << ", invert " << bInvert);
        SetInt(eSpineRecordFrondNormalsTwoSided, bTwoSided);
        SetInt(eSpineRecordFrondNormalsInvert, bInvert);
        m_node.ComputeGeometry();
        const uint32_t uiFront = bTwoSided ? V : 0u;
        ASSERT_EQ(Strip()->m_uiNumVertices, uiFront + V);
        ASSERT_EQ(Strip()->m_uiNumIndices, (bTwoSided ? 2u : 1u) * vecIndices.size());
        for (uint32_t i = 0; i < V; ++i)
        {
            ASSERT_EQ(Strip()->m_pVertices[uiFront + i].in_vNormal.GetXYZ(), -vecOne[i].in_vNormal.GetXYZ()) << i;
            if (bTwoSided)
            {
                ASSERT_EQ(Strip()->m_pVertices[i].in_vNormal.GetXYZ(), vecOne[i].in_vNormal.GetXYZ()) << i;
            }
        }
        const uint32_t* pBack = Strip()->m_pIndices + (bTwoSided ? vecIndices.size() : 0u);
        for (size_t n = 0; n < vecIndices.size(); n += 3)
        {
            ASSERT_EQ(pBack[n], vecIndices[n] + uiFront);
            ASSERT_EQ(pBack[n + 1], vecIndices[n + 2] + uiFront);
            ASSERT_EQ(pBack[n + 2], vecIndices[n + 1] + uiFront);
        }
        EXPECT_TRUE(CMeshChecker(*Strip()).IsSound());
    }

    // A mapped mesh gets neither strip copies nor back faces: the strip is emptied and the mesh is the frond.
    m_node.m_nMeshOffset = AddGridMesh({-1.0f, 1.0f}, {0.0f, 2.0f});
    SetInt(eSpineRecordFrondCount, 3);
    SetInt(eSpineRecordFrondNormalsTwoSided, 1);
    m_node.ComputeGeometry();
    EXPECT_EQ(Strip()->m_uiNumVertices, 0u);
    ASSERT_NE(Part(0)->m_pFrondMeshSkin, nullptr);
    EXPECT_EQ(Part(0)->m_pFrondMeshSkin->m_uiNumVertices, 4u);
    EXPECT_EQ(Part(0)->m_pFrondMeshSkin->m_uiNumIndices, 6u);
    EXPECT_EQ(m_node.m_nFrondMeshInUse, m_node.m_nMeshOffset);
}

TEST_F(SpineFrondTest, NormalsTurnByAlignmentSpreadAndLightSeam)
{
    SetInt(eSpineRecordSegmentsFrondShape, 2);
    m_node.ComputeGeometry();
    const std::vector<SSkinVertex> vecPlain(Strip()->m_pVertices, Strip()->m_pVertices + Strip()->m_uiNumVertices);
    const OxaVec3 N = vecPlain[3 * 5 + 1].in_vNormal.GetXYZ();
    ASSERT_NEAR(N.Length(), 1.0f, 1e-5f);
    // Alignment 1 turns the normals a quarter about the section (toward +z here), spread 1 fans the two
    // edges by 90 degrees in opposite senses, light-seam reduction 1 brings them onto the start direction.
    SetValue(eSpineRecordFrondNormalsAlignment, 1.0f);
    m_node.ComputeGeometry();
    EXPECT_NEAR(std::fabs(Strip()->m_pVertices[3 * 5 + 1].in_vNormal.z), 1.0f, 1e-5f);
    SetValue(eSpineRecordFrondNormalsAlignment, 0.0f);
    SetValue(eSpineRecordFrondNormalsSpread, 1.0f);
    m_node.ComputeGeometry();
    const OxaVec3 vecEdge0 = Strip()->m_pVertices[3 * 5].in_vNormal.GetXYZ();
    const OxaVec3 vecEdge2 = Strip()->m_pVertices[3 * 5 + 2].in_vNormal.GetXYZ();
    EXPECT_NEAR(Dot(vecEdge0, N), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(vecEdge0, vecEdge2), -1.0f, 1e-5f);
    ExpectNearVec(Strip()->m_pVertices[3 * 5 + 1].in_vNormal.GetXYZ(), N, 1e-5f, "the middle stays");
    SetValue(eSpineRecordFrondNormalsSpread, 0.0f);
    SetValue(eSpineRecordFrondNormalsLightSeamReduction, 1.0f);
    SetProfile(eSpineRecordFrondNormalsLightSeamReduction, 1);
    m_node.m_vecStartDirection = OxaVec3(1.0f, 1.0f, 0.0f).Normalized();
    m_node.ComputeGeometry();
    for (uint32_t i = 0; i < Strip()->m_uiNumVertices; ++i)
        ASSERT_NEAR(Dot(Strip()->m_pVertices[i].in_vNormal.GetXYZ(), m_node.m_vecStartDirection), 1.0f, 1e-5f) << i;
}

TEST_F(SpineFrondTest, MeshMappedOntoTheStrip)
{
    // A grid 3 wide (x -1, 1, 3) and 5 high (y 0 to 4) on a frond of three guides: its aspect 1 makes the frond
    // 10 wide, the section runs along +y from -5 to 5 through each spine point.
    const std::vector<float> vecX = {-1.0f, 1.0f, 3.0f};
    const std::vector<float> vecY = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    m_node.m_nMeshOffset = AddGridMesh(vecX, vecY);
    SetInt(eSpineRecordSegmentsFrondShape, 2);
    // Height fy of the mesh lands at fy x 10 along the spine; width fraction fx at fx of the section's arc,
    // counted from its first guide, where fx falls as x grows. "Centered surface" maps x over [-3, 3], "Surface"
    // over the mesh's own [-1, 3].
    for (const auto& [nMapping, fFrom, fTo] :
         std::vector<std::tuple<int, float, float>>{{0, -3.0f, 3.0f}, {1, -1.0f, 3.0f}})
    {
        SCOPED_TRACE(nMapping);
        SetInt(eSpineRecordFrondMapping, nMapping);
        m_node.ComputeGeometry();
        ASSERT_NE(MeshSkin(), nullptr);
        ASSERT_EQ(MeshSkin()->m_uiNumVertices, 15u);
        EXPECT_EQ(Strip()->m_uiNumVertices, 0u) << "the mesh replaces the strip";
        EXPECT_TRUE(CMeshChecker(*MeshSkin()).IsSound());
        const std::vector<OxaVec3> vecPositions = MeshPositions();
        for (size_t iy = 0; iy < vecY.size(); ++iy)
            for (size_t ix = 0; ix < vecX.size(); ++ix)
            {
                const float fx = 1.0f - (vecX[ix] - fFrom) / (fTo - fFrom);
                ExpectNearVec(vecPositions[iy * 3 + ix], OxaVec3(0.0f, -5.0f + 10.0f * fx, 2.5f * vecY[iy]), 1e-4f,
                              "mapped");
                EXPECT_NEAR(Part(0)->m_pfMeshVertexParams[iy * 3 + ix], vecY[iy] / 4.0f, 1e-5f);
            }
    }
    EXPECT_EQ(Part(0)->m_vecPoints.front().m_vecPosition.z, 0.0f);

    // Normal bias 1 keeps the mesh's own frame on the surface (its +z onto the surface normal, -x here); 0 takes
    // the guide surface's, here the strip's normals turned a quarter toward the tip by the alignment.
    SetValue(eSpineRecordFrondNormalsAlignment, 1.0f);
    for (const auto& [fBias, vecNormal] :
         std::vector<std::pair<float, OxaVec3>>{{1.0f, OxaVec3(-1.0f, 0.0f, 0.0f)}, {0.0f, OxaVec3(0.0f, 0.0f, 1.0f)}})
    {
        SCOPED_TRACE(fBias);
        SetValue(eSpineRecordFrondMeshNormalBias, fBias);
        m_node.ComputeGeometry();
        for (uint32_t i = 0; i < MeshSkin()->m_uiNumVertices; ++i)
            ExpectNearVec(MeshSkin()->m_pVertices[i].in_vNormal.GetXYZ(), vecNormal, 1e-4f, "normal");
    }
    SetValue(eSpineRecordFrondNormalsAlignment, 0.0f);
    SetValue(eSpineRecordFrondMeshNormalBias, 1.0f);

    // A depth scale that is not a number lifts nothing.
    SetValue(eSpineRecordFrondMeshZScale, std::numeric_limits<float>::quiet_NaN());
    m_node.ComputeGeometry();
    EXPECT_TRUE(CMeshChecker(*MeshSkin()).AllFinite());
    SetValue(eSpineRecordFrondMeshZScale, 1.0f);

    // "Level of Detail:Frond mesh index" edited below 0 is beyond the last level: the part shows no frond.
    EditFloat(eSpineRecordLevelOfDetailFrondMeshIndex, -2.0f);
    m_node.ComputeGeometry();
    EXPECT_EQ(Strip(), nullptr);
    ASSERT_NE(MeshSkin(), nullptr);
    EXPECT_EQ(MeshSkin()->m_uiNumVertices, 0u);
    EXPECT_EQ(MeshSkin()->m_uiNumIndices, 0u);
    m_node.m_aEdits.back().fOffset = 0.0f;

    // An identifier the library does not know is no mesh, silently: the strip stays.
    m_sysApp.Clear();
    m_node.m_nMeshOffset = 9999;
    m_node.ComputeGeometry();
    EXPECT_EQ(MeshSkin(), nullptr);
    EXPECT_EQ(Strip()->m_uiNumVertices, 33u);
    EXPECT_EQ(m_node.m_nFrondMeshInUse, 0);
    EXPECT_TRUE(m_sysApp.GetPrints().empty()) << Printed();

    // A flat mesh (no height, or no width) maps onto the middle of its range without a NaN.
    for (const auto& [vecFlatX, vecFlatY] : std::vector<std::pair<std::vector<float>, std::vector<float>>>{
             {{-1.0f, 1.0f}, {2.0f, 2.0f}}, {{0.0f, 0.0f}, {0.0f, 1.0f}}})
    {
        m_node.m_nMeshOffset = AddGridMesh(vecFlatX, vecFlatY);
        m_node.ComputeGeometry();
        ASSERT_NE(MeshSkin(), nullptr);
        EXPECT_EQ(MeshSkin()->m_uiNumVertices, 4u);
        EXPECT_TRUE(CMeshChecker(*MeshSkin()).AllFinite());
    }
}

TEST_F(SpineFrondTest, MeshFramesFollowSectionFrondAndSurface)
{
    // On a spine that bends above its middle, the mesh's x follows the cross-section, its y the frond and its
    // depth lifts it off the surface along its normal, in both the "Frond" and the "Spine" frame.
    LayPath(0, 11, 10.0f, 0.3f);
    SetInt(eSpineRecordSegmentsFrondShape, 2);
    const std::vector<float> vecX = {-1.0f, 1.0f};
    const std::vector<float> vecY = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    const int32_t nFlat = AddGridMesh(vecX, vecY);
    const int32_t nDeep = AddGridMesh(vecX, vecY, 0.5f);
    for (const int nDirection : {0, 1})
    {
        SCOPED_TRACE(nDirection);
        SetInt(eSpineRecordFrondMeshOffsetDirection, nDirection);
        m_node.m_nMeshOffset = nFlat;
        m_node.ComputeGeometry();
        const std::vector<OxaVec3> vecSurface = MeshPositions();
        m_node.m_nMeshOffset = nDeep;
        m_node.ComputeGeometry();
        ASSERT_EQ(MeshSkin()->m_uiNumVertices, vecSurface.size());
        const float fLength = Point(Part(0)->m_nFrondLast).m_fDistance;
        for (uint32_t i = 0; i < MeshSkin()->m_uiNumVertices; ++i)
        {
            SCOPED_TRACE(i);
            const SSkinVertex& v = MeshSkin()->m_pVertices[i];
            // The section runs along +y everywhere (the bend keeps row 1); mesh x counts toward its first guide.
            EXPECT_NEAR(Dot(v.in_vTangent, OxaVec3(0.0f, 1.0f, 0.0f)), -1.0f, 1e-3f);
            const size_t nRow = i / 2;
            const size_t nAlong = nRow + 1 < vecY.size() ? i + 2 : i - 2;
            OxaVec3 vecFrond = (vecSurface[nAlong] - vecSurface[i]).Normalized();
            if (nAlong < i)
                vecFrond = -vecFrond;
            // The base row (fy 0) takes its along direction from the whole frond's chord, which the bend tilts.
            const float fAlong = nRow == 0 && nDirection == 0 ? 0.95f : 0.99f;
            EXPECT_GT(Dot(v.in_vBinormal.GetXYZ(), vecFrond), fAlong);
            // Depth 0.5 of a mesh 4 high under the lock: 0.5 / 4 of the frond's length, along the normal.
            const OxaVec3 vecLift = v.in_vPosition.GetXYZ() - vecSurface[i];
            EXPECT_NEAR(vecLift.Length(), 0.5f / 4.0f * fLength, 1e-3f);
            EXPECT_GT(Dot(vecLift.Normalized(), v.in_vNormal.GetXYZ()), 0.9999f);
            EXPECT_GT(Dot(v.in_vNormal.GetXYZ(), Cross(vecFrond, OxaVec3(0.0f, 1.0f, 0.0f))), fAlong);
        }
    }
}

TEST_F(SpineFrondTest, MappingFailureClearsEveryPart)
{
    // A cross-section without guide vertices where a mesh vertex must land: the warning, and no part of the
    // node keeps a frond.
    Fork();
    SetInt(eSpineRecordSegmentsFrondShape, 2);
    m_node.ComputeGeometry();
    ASSERT_NE(Part(1), nullptr);
    for (int k = 0; k < 3; ++k)
        ASSERT_NE(Strip(k), nullptr) << k;
    ASSERT_GT(Strip(1)->m_uiNumVertices, 0u);
    m_node.m_nMeshOffset = AddGridMesh({-1.0f, 1.0f}, {0.0f, 1.0f});
    Part(1)->m_vecPoints[static_cast<size_t>(Part(1)->m_nFrondLast)].m_anNodeWords[1] = 0;
    m_sysApp.Clear();
    EXPECT_FALSE(m_node.MapFrondMesh(1));
    EXPECT_NE(Printed().find("<warning> Failed to map mesh to frond for node '" + m_node.GetName() + "'."),
              std::string::npos)
        << Printed();
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(Strip(k), nullptr) << k;
        EXPECT_EQ(MeshSkin(k), nullptr) << k;
        EXPECT_EQ(Part(k)->m_nFrondCount, 0) << k;
    }
}

TEST(SpineFrondGuides, PackedDirectionsAndGuideInterpolation)
{
    EXPECT_EQ(EncodePackedDirection(OxaVec3(0.0f, 0.0f, 1.0f)), 50.509899f);
    // x in the integer part (not scaled), y and z times 0.99 in the first and second pair of decimals.
    for (const auto& [vecDirection, fPacked] :
         std::vector<std::pair<OxaVec3, float>>{{OxaVec3(1.0f, 0.0f, 0.0f), 100.5050f},
                                                {OxaVec3(-1.0f, 0.0f, 0.0f), 0.5050f},
                                                {OxaVec3(0.0f, 1.0f, 0.0f), 50.9950f},
                                                {OxaVec3(0.0f, -1.0f, 0.0f), 50.0050f},
                                                {OxaVec3(0.0f, 0.0f, -1.0f), 50.5000f}})
        EXPECT_NEAR(EncodePackedDirection(vecDirection), fPacked, 1e-4f)
            << vecDirection.x << " " << vecDirection.y << " " << vecDirection.z;
    const float a = EncodePackedDirection(OxaVec3(1.0f, 0.0f, 0.0f));
    const float b = EncodePackedDirection(OxaVec3(0.0f, 0.6f, 0.8f));
    EXPECT_EQ(LerpPackedDirections(a, b, 0.0f), EncodePackedDirection(DecodePackedDirection(a)));
    EXPECT_EQ(LerpPackedDirections(a, b, 1.0f), EncodePackedDirection(DecodePackedDirection(b)));
    // Two packings that unpack to opposite directions (-0.0175, -0.75, 0) and (0.0175, 0.75, 0) blend to the
    // zero vector, which stays zero rather than becoming NaN.
    const float fZero = LerpPackedDirections(49.125f, 50.875f, 0.5f);
    EXPECT_EQ(fZero, EncodePackedDirection(OxaVec3(0.0f, 0.0f, 0.0f)));

    // A section of three guides at x = 0, 1 and 3 (arc lengths 0, 1, 3), the second segment of zero length in
    // a second section.
    CSkin strip;
    strip.SetVertexCount(6);
    const float afX[6] = {0.0f, 1.0f, 3.0f, 0.0f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < 6; ++i)
    {
        strip.m_pVertices[i].in_vPosition.SetXYZ(OxaVec3(afX[i], 0.0f, 0.0f));
        strip.m_pVertices[i].in_vTexCoords.z = static_cast<float>(i);
        strip.m_pVertices[i].in_vTexCoords.w = 10.0f + static_cast<float>(i);
        strip.m_pVertexData[i].nBoneId = 20 + static_cast<int32_t>(i);
    }
    SFrameVertex sPoint;
    sPoint.m_anNodeWords[0] = 0;
    sPoint.m_anNodeWords[1] = 3;
    const float afArcs[3] = {0.0f, 1.0f, 3.0f};
    for (const auto& [f, fX, nBone] : std::vector<std::tuple<float, float, int>>{
             {0.0f, 0.0f, 20}, {1.0f / 3.0f, 1.0f, 21}, {0.5f, 1.5f, 21}, {1.0f, 3.0f, 21}})
    {
        SCOPED_TRACE(f);
        SFrondGuideSample sSample;
        ASSERT_TRUE(InterpolateGuideVertex(strip, sPoint, f, 3.0f, afArcs, 9, true, sSample));
        EXPECT_FLOAT_EQ(sSample.m_vecPosition.x, fX);
        EXPECT_EQ(sSample.m_nBoneId, nBone);
        // Leaf style: the first extra interpolates, the second is the first guide's.
        EXPECT_FLOAT_EQ(sSample.m_afExtras[0], fX <= 1.0f ? fX : 1.0f + (fX - 1.0f) / 2.0f);
        EXPECT_EQ(sSample.m_afExtras[1], 10.0f + static_cast<float>(nBone - 20));
    }
    SFrondGuideSample sSample;
    ASSERT_TRUE(InterpolateGuideVertex(strip, sPoint, 0.5f, 3.0f, afArcs, 9, false, sSample));
    EXPECT_FLOAT_EQ(sSample.m_vecSegment.x, 2.0f);
    EXPECT_FLOAT_EQ(sSample.m_afExtras[1], 11.25f) << "other fronds interpolate the second extra";
    sPoint.m_anNodeWords[0] = 3;
    const float afStalled[3] = {0.0f, 1.0f, 1.0f};
    ASSERT_TRUE(InterpolateGuideVertex(strip, sPoint, 1.0f, 1.0f, afStalled, 9, false, sSample));
    EXPECT_EQ(sSample.m_vecPosition, OxaVec3(1.0f, 0.0f, 0.0f)) << "a zero-length segment counts 0";
    sPoint.m_anNodeWords[0] = 4;
    EXPECT_FALSE(InterpolateGuideVertex(strip, sPoint, 0.5f, 1.0f, afStalled, 9, false, sSample))
        << "a section beyond the strip";
}

namespace
{
// The words of every frond skin of the spine node's first record: positions, normals, texture coordinates,
// wind extras and indices.
std::vector<uint32_t> FrondWords(const CSpineNode& node)
{
    std::vector<uint32_t> vecWords;
    for (const auto& pPart : node.m_vecLods.front().m_apParts)
        for (const CSkin* pSkin :
             {pPart ? pPart->m_pFrondSkin.get() : nullptr, pPart ? pPart->m_pFrondMeshSkin.get() : nullptr})
        {
            if (pSkin == nullptr)
                continue;
            const auto* pBytes = reinterpret_cast<const uint32_t*>(pSkin->m_pVertices);
            vecWords.insert(vecWords.end(), pBytes, pBytes + pSkin->m_uiNumVertices * sizeof(SSkinVertex) / 4);
            vecWords.insert(vecWords.end(), pSkin->m_pIndices, pSkin->m_pIndices + pSkin->m_uiNumIndices);
        }
    return vecWords;
}
} // namespace

TEST(SpineFrondModel, FrondAlongTheComputedSpine)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint32_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        SCOPED_TRACE(nThreads);
        omp_set_num_threads(nThreads);
        CSampleTreeKit tree(SSampleTreeRecipe::Spine()); // pins the generators' clock
        for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Spine:Length", 12.0f},
                                             {"Spine:Break chance", 0.0f},
                                             {"Bifurcation:Chance", 0.0f},
                                             {"Branch:Welding:Enabled", 0.0f},
                                             {"Geometry Types:Frond", 1.0f},
                                             {"Frond:Start", 0.2f},
                                             {"Frond:End", 0.9f},
                                             {"Segments:Frond shape", 4.0f},
                                             {"Frond:Normals:Alignment", 0.0f}})
            tree.SetTrunk(szName, fValue);
        ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
        for (const char* szCurve : {"Frond:Shape:Width", "Frond:Shape:Contour"})
        {
            auto* pCurve = dynamic_cast<CSplineProperty*>(tree.Trunk()->FindProperty(szCurve));
            ASSERT_NE(pCurve, nullptr) << szCurve;
            pCurve->AllocateProfileSpline();
            pCurve->GetProfileSpline()->SetPreset(1);
        }
        tree.Model().Compute();
        auto* pSpine = CSampleTreeKit::OnlyNode<CSpineNode>(tree.Trunk());
        ASSERT_NE(pSpine, nullptr);
        const SSpinePart& sPart = *pSpine->m_vecLods.front().m_apParts[0];
        ASSERT_NE(sPart.m_pFrondSkin, nullptr);
        const CSkin& strip = *sPart.m_pFrondSkin;
        const int n = sPart.m_nFrondGuideCount;
        ASSERT_GE(n, 2);
        ASSERT_GT(strip.m_uiNumVertices, 0u);
        const std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;
        const SFrameVertex& sFirst = vecPoints[static_cast<size_t>(sPart.m_nFrondFirst)];
        const SFrameVertex& sLast = vecPoints[static_cast<size_t>(sPart.m_nFrondLast)];
        EXPECT_NEAR(sFirst.m_fT, 0.2f, 0.03f);
        EXPECT_NEAR(sLast.m_fT, 0.9f, 0.03f);
        const float L = sLast.m_fDistance - sFirst.m_fDistance;
        const float hw = 0.5f * 0.25f * L * GetNodeEffectiveFloat(*pSpine, eSpineRecordFrondShapeWidth);
        float fRoll = GetNodeEffectiveFloat(*pSpine, eSpineRecordFrondRoll) * -180.0f;
        if ((pSpine->m_uiSpineFlags & CSpineNode::c_uSpineFlipped) != 0)
            fRoll = -fRoll;
        float fPreviousV = -1.0f;
        int nSections = 0;
        for (int p = sPart.m_nFrondFirst; p <= sPart.m_nFrondLast; ++p)
        {
            const SFrameVertex& sPoint = vecPoints[static_cast<size_t>(p)];
            if (sPoint.m_anNodeWords[0] < 0)
                continue;
            SCOPED_TRACE(p);
            ++nSections;
            const SSkinVertex* pSection = strip.m_pVertices + sPoint.m_anNodeWords[0];
            const float t = (sPoint.m_fDistance - sFirst.m_fDistance) / L;
            const float a = (pSpine->EvaluateSpineProfile(eSpineRecordFrondRoll, t) * fRoll + 90.0f) * 0.017453292f;
            const OxaVec3 vecAcross = sPoint.m_vecAxisA * std::cos(a) + sPoint.m_vecAxisB * std::sin(a);
            const OxaVec3 vecCentre =
                (pSection[0].in_vPosition.GetXYZ() + pSection[n - 1].in_vPosition.GetXYZ()) * 0.5f;
            ExpectNearVec(vecCentre, sPoint.m_vecPosition, 1e-4f, "centre on the spine");
            ExpectNearVec(pSection[n - 1].in_vPosition.GetXYZ(), sPoint.m_vecPosition + vecAcross * hw, 1e-3f,
                          "last guide");
            for (int j = 0; j < n; ++j)
            {
                const float u0 = static_cast<float>(j) / static_cast<float>(n - 1);
                ExpectNearVec(pSection[j].in_vPosition.GetXYZ(),
                              sPoint.m_vecPosition + vecAcross * ((2.0f * u0 - 1.0f) * hw), 1e-3f, "guide");
                EXPECT_EQ(pSection[j].in_vTexCoords.y, pSection[0].in_vTexCoords.y);
            }
            const float v = pSection[0].in_vTexCoords.y;
            EXPECT_GT(v, fPreviousV);
            fPreviousV = v;
            if (p == sPart.m_nFrondFirst)
            {
                EXPECT_EQ(v, 0.0f);
            }
        }
        EXPECT_GE(nSections, 3);
        EXPECT_FLOAT_EQ(fPreviousV, 1.0f);
        EXPECT_TRUE(CMeshChecker(strip).IsSound());
        EXPECT_TRUE(CMeshChecker(strip).InsideBox(pSpine->GetBoundingBox()));
        std::vector<uint32_t> vecWords = FrondWords(*pSpine);
        // A second compute gives the same bytes.
        tree.Model().m_bForceRecompute = true;
        tree.Model().Compute();
        tree.Model().m_bForceRecompute = false;
        pSpine = CSampleTreeKit::OnlyNode<CSpineNode>(tree.Trunk());
        ASSERT_NE(pSpine, nullptr);
        EXPECT_EQ(FrondWords(*pSpine), vecWords) << "second compute";
        vecRuns.push_back(std::move(vecWords));
    }
    omp_set_num_threads(nPrevious);
    ASSERT_EQ(vecRuns.size(), 2u);
    EXPECT_FALSE(vecRuns[0].empty());
    EXPECT_EQ(vecRuns[0], vecRuns[1]) << "1 and 4 threads";
}

TEST_F(SpineFrondTest, StripOptions)
{
    m_model.m_sWindConfig.Type = eWindTypeNone; // a type without the games' and effects' layouts
    SetInt(eSpineRecordSegmentsFrondShape, 2);  // three guides
    m_node.ComputeGeometry();
    const uint32_t V = Strip()->m_uiNumVertices;
    ASSERT_EQ(V, 33u);
    const std::vector<SSkinVertex> vecPlain(Strip()->m_pVertices, Strip()->m_pVertices + V);
    // "Centered surface": u by arc length, each half over its own length, the middle at 0.5; the texture runs
    // from the last guide (u 0) to the first (u 1) unless it is flipped.
    for (uint32_t p = 0; p < 11; ++p)
    {
        EXPECT_EQ(vecPlain[3 * p].in_vTexCoords.x, 1.0f);
        EXPECT_EQ(vecPlain[3 * p + 1].in_vTexCoords.x, 0.5f);
        EXPECT_EQ(vecPlain[3 * p + 2].in_vTexCoords.x, 0.0f);
        // Wind extras of a frond that is not leaf-style: the packed unbent normal, the ripple across the
        // section (curve 0 here), and the place along the frond.
        EXPECT_EQ(vecPlain[3 * p].in_vTexCoords.z, EncodePackedDirection(vecPlain[3 * p].in_vNormal.GetXYZ()));
        EXPECT_EQ(vecPlain[3 * p + 1].in_vAnchor.w, vecPlain[3 * p + 1].in_vTexCoords.y);
    }

    // Without the lock the width follows the node's scale; the displacement offset moves every guide along the
    // rolled second row (-x here).
    SetInt(eSpineRecordFrondShapeLockAspectRatio, 0);
    SetValue(eSpineRecordDisplacementFrondAmount, 1.0f);
    SetProfile(eSpineRecordDisplacementFrondAmount, 1);
    SetValue(eSpineRecordDisplacementFrondOffset, 0.25f);
    m_node.ComputeGeometry();
    const float fScale = m_node.GetEffectiveSizeScalar();
    EXPECT_NEAR(m_node.m_vecLods.front().m_fFrondHalfWidth, 0.5f * fScale, 1e-6f);
    for (uint32_t p = 0; p < 11; ++p)
        ExpectNearVec(Guide(p, 2), Point(p).m_vecPosition + OxaVec3(-0.25f, 0.5f * fScale, 0.0f), 1e-5f, "displaced");
    SetInt(eSpineRecordFrondShapeLockAspectRatio, 1);
    SetValue(eSpineRecordDisplacementFrondAmount, 0.0f);

    // Leaf-style fronds: an anchored skin whose positions the geometry phase keeps relative to the node, the
    // wind weight (its curve along the spine) first, the packed direction from the first point to the last
    // second, the packed normal third.
    m_node.m_vecPos = OxaVec3(0.0f, 0.0f, -1.0f);
    SetInt(eSpineRecordGeometryTypesLeafStyleFronds, 1);
    SetValue(eSpineRecordWindWeight, 2.0f);
    SetProfile(eSpineRecordWindWeight, 4);
    m_node.ComputeGeometry();
    ASSERT_NE(Strip()->m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR, 0);
    ASSERT_EQ(Strip()->m_vecAnchor, m_node.m_vecPos);
    for (uint32_t p = 0; p < 11; ++p)
        for (int j = 0; j < 3; ++j)
        {
            const SSkinVertex& v = Strip()->m_pVertices[3 * p + j];
            ExpectNearVec(v.in_vPosition.GetXYZ() + m_node.m_vecPos, vecPlain[3 * p + j].in_vPosition.GetXYZ(), 1e-5f,
                          "anchored");
            EXPECT_NEAR(v.in_vTexCoords.z, 2.0f * Point(p).m_fT, 1e-5f);
            EXPECT_EQ(v.in_vTexCoords.w, EncodePackedDirection(OxaVec3(0.0f, 0.0f, 1.0f)));
            EXPECT_EQ(v.in_vAnchor.w, EncodePackedDirection(vecPlain[3 * p + j].in_vNormal.GetXYZ()));
        }
    SetInt(eSpineRecordGeometryTypesLeafStyleFronds, 0);
    m_node.m_vecPos = OxaVec3(0.0f, 0.0f, 0.0f);

    // The games and visual-effects wind types carry no strip extras.
    m_model.m_sWindConfig.Type = eWindTypeGames;
    m_node.ComputeGeometry();
    EXPECT_EQ(Strip()->m_pVertices[4].in_vTexCoords.w, 0.0f);
    EXPECT_EQ(Strip()->m_pVertices[4].in_vAnchor.w, 0.0f);
    m_model.m_sWindConfig.Type = eWindTypeNone;

    // Quads when the model keeps them for fronds: one per cell, beside the triangles, doubled with the back.
    m_model.m_bQuadLeaves = true;
    SetInt(eSpineRecordFrondNormalsTwoSided, 1);
    m_node.ComputeGeometry();
    ASSERT_NE(Strip()->m_pQuadIndices, nullptr);
    EXPECT_EQ(Strip()->m_uiNumQuadIndices, 2u * 4u * 10u * 2u);
    EXPECT_EQ(Strip()->m_pQuadIndices[0], 3u);
    EXPECT_EQ(Strip()->m_pQuadIndices[3], 0u);
    m_model.m_bQuadLeaves = false;
    SetInt(eSpineRecordFrondNormalsTwoSided, 0);
    m_node.ComputeGeometry();
    EXPECT_EQ(Strip()->m_pQuadIndices, nullptr);

    // A second copy mirrors its texture when "Frond:Flip" is set at all; with the spine's LOD flag every LOD
    // position is the spine point's.
    SetInt(eSpineRecordFrondCount, 2);
    SetInt(eSpineRecordFrondFlip, 1);
    m_node.m_uiSeedId = 1; // no flip of the first copy on an odd sibling
    m_node.m_uiSpineFlags |= CSpineNode::c_uSpineLodFromSpine;
    m_node.ComputeGeometry();
    ASSERT_EQ(Strip()->m_uiNumVertices, 2u * V);
    for (uint32_t i = 0; i < V; ++i)
    {
        EXPECT_EQ(Strip()->m_pVertices[V + i].in_vTexCoords.x, 1.0f - vecPlain[i].in_vTexCoords.x) << i;
        EXPECT_EQ(Strip()->m_pVertices[V + i].in_vLodData.GetXYZ(), Point(i / 3).m_vecPosition) << i;
    }

    // A fork side's frond is scaled like its branch: ("Bifurcation:Radius scale" + jitter) x its side's scale.
    SetInt(eSpineRecordFrondCount, 1);
    m_node.m_uiSpineFlags &= static_cast<uint8_t>(~CSpineNode::c_uSpineLodFromSpine);
    Fork();
    SetValue(eSpineRecordBifurcationRadiusScale, 0.5f);
    m_node.m_afForkRadiusJitter[0] = 0.25f;
    SetValue(eSpineRecordBifurcationLeftRadiusScale, 2.0f);
    SetValue(eSpineRecordBifurcationRightRadiusScale, 1.0f);
    m_node.ComputeGeometry();
    for (const auto& [k, s] : std::vector<std::pair<int, float>>{{1, 1.5f}, {2, 0.5f}})
    {
        SCOPED_TRACE(k);
        ASSERT_NE(Strip(k), nullptr);
        const SSpinePart& sSide = *Part(k);
        const float L = Point(sSide.m_nFrondLast, k).m_fDistance - Point(sSide.m_nFrondFirst, k).m_fDistance;
        const size_t p = static_cast<size_t>(sSide.m_nFrondFirst);
        EXPECT_NEAR((Guide(p, 2, k) - Guide(p, 0, k)).Length(), 0.25f * L * s, 1e-4f);
    }
}

TEST_F(SpineFrondTest, NearlyStraightPointsAreDropped)
{
    // A spine that bends by a few degrees at every point: "Segments:Frond optimization" 1 drops points whose
    // turn is below 15 degrees; the ends stay, the strip and its triangles skip the dropped points.
    LayPath(0, 11, 10.0f, 0.02f);
    SetInt(eSpineRecordSegmentsFrondShape, 2);
    SetValue(eSpineRecordSegmentsFrondOptimization, 1.0f);
    SetProfile(eSpineRecordSegmentsFrondOptimization, 1);
    m_node.ComputeGeometry();
    const SSpinePart& sPart = *Part(0);
    const int nPoints = sPart.m_nFrondLast - sPart.m_nFrondFirst + 1;
    ASSERT_GT(nPoints, 2);
    EXPECT_EQ(sPart.m_nFrondDropped, nPoints - 2);
    EXPECT_EQ(Strip()->m_uiNumVertices, 2u * 3u);
    EXPECT_EQ(Strip()->m_uiNumIndices, 6u * 2u);
    for (int p = sPart.m_nFrondFirst + 1; p < sPart.m_nFrondLast; ++p)
    {
        EXPECT_EQ(Point(static_cast<size_t>(p)).m_anNodeWords[0], -1) << p;
        EXPECT_NE(Point(static_cast<size_t>(p)).m_uFlags & 1u, 0u) << p;
    }
    EXPECT_EQ(Point(static_cast<size_t>(sPart.m_nFrondLast)).m_anNodeWords[0], 3);
    EXPECT_TRUE(CMeshChecker(*Strip()).IsSound());

    // A node with a frond mesh setting keeps every point, whether or not the library holds the mesh.
    m_node.m_nMeshOffset = 9999;
    m_node.ComputeGeometry();
    EXPECT_EQ(Part(0)->m_nFrondDropped, 0);
    EXPECT_EQ(Strip()->m_uiNumVertices, 3u * static_cast<uint32_t>(nPoints));
}

TEST_F(SpineFrondTest, MeshOptions)
{
    SetInt(eSpineRecordSegmentsFrondShape, 2);
    const std::vector<float> vecX = {-1.0f, 1.0f, 3.0f};
    const std::vector<float> vecY = {0.0f, 2.0f, 4.0f};
    m_node.m_nMeshOffset = AddGridMesh(vecX, vecY);
    SetInt(eSpineRecordFrondMapping, 1);
    m_node.ComputeGeometry();
    const std::vector<OxaVec3> vecPlain = MeshPositions();
    const std::vector<uint32_t> vecIndices(MeshSkin()->m_pIndices, MeshSkin()->m_pIndices + MeshSkin()->m_uiNumIndices);
    ASSERT_EQ(vecIndices.size(), 24u);
    EXPECT_EQ(MeshSkin()->m_pQuadIndices, nullptr);

    // "Shape" on an even sibling mirrors the mesh across the section and turns its faces over.
    SetInt(eSpineRecordFrondFlip, 2);
    m_node.ComputeGeometry();
    for (size_t iy = 0; iy < 3; ++iy)
        for (size_t ix = 0; ix < 3; ++ix)
        {
            const OxaVec3 a = vecPlain[iy * 3 + ix];
            ExpectNearVec(MeshPositions()[iy * 3 + ix], OxaVec3(a.x, -a.y, a.z), 1e-4f, "mirrored");
        }
    for (size_t n = 0; n < vecIndices.size(); n += 3)
    {
        EXPECT_EQ(MeshSkin()->m_pIndices[n + 1], vecIndices[n + 2]);
        EXPECT_EQ(MeshSkin()->m_pIndices[n + 2], vecIndices[n + 1]);
    }
    EXPECT_TRUE(CMeshChecker(*MeshSkin()).WindingConsistent());
    m_node.m_uiSeedId = 1;
    m_node.ComputeGeometry();
    ExpectNearVec(MeshPositions()[0], vecPlain[0], 1e-5f, "an odd sibling is never mirrored");
    SetInt(eSpineRecordFrondFlip, 0);
    m_node.m_uiSeedId = 0;

    // A level of detail in the middle of the range takes the mesh's second level, or the first without it.
    SetValue(eSpineRecordLevelOfDetailFrondMeshIndex, 0.5f); // 1 - 0.5: level int(0.5 x 2 + 0.5) = 1
    m_node.ComputeGeometry();
    EXPECT_EQ(MeshSkin()->m_uiNumVertices, 9u);
    CAssets::SMesh& sMesh = m_model.GetAssets().m_asMeshes.back();
    sMesh.Lods[1] = sMesh.Lods[0];
    sMesh.Lods[1].Vertices.resize(4);
    sMesh.Lods[1].Indices = {0, 1, 3, 0, 3, 2};
    m_node.ComputeGeometry();
    EXPECT_EQ(MeshSkin()->m_uiNumVertices, 4u);
    EXPECT_EQ(MeshSkin()->m_uiNumIndices, 6u);
    SetValue(eSpineRecordLevelOfDetailFrondMeshIndex, 1.0f);

    // Quads of the mesh come along when the model keeps quads for branches and caps.
    sMesh.Lods[0].QuadIndices = {0, 1, 4, 3};
    m_model.m_bQuadBranches = true;
    m_node.ComputeGeometry();
    ASSERT_NE(MeshSkin()->m_pQuadIndices, nullptr);
    EXPECT_EQ(MeshSkin()->m_uiNumQuadIndices, 4u);
    m_model.m_bQuadBranches = false;

    // Leaf style keeps the mesh's positions relative to the node; without the lock the depth lifts by twice
    // itself times the node's scale.
    m_node.m_vecPos = OxaVec3(0.5f, 0.0f, 0.0f);
    SetInt(eSpineRecordGeometryTypesLeafStyleFronds, 1);
    m_node.ComputeGeometry();
    ASSERT_NE(MeshSkin()->m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR, 0);
    for (size_t i = 0; i < vecPlain.size(); ++i)
        ExpectNearVec(MeshPositions()[i] + m_node.m_vecPos, vecPlain[i], 1e-5f, "anchored");
    SetInt(eSpineRecordGeometryTypesLeafStyleFronds, 0);
    m_node.m_vecPos = OxaVec3(0.0f, 0.0f, 0.0f);
    m_node.m_nMeshOffset = AddGridMesh(vecX, vecY, 0.5f);
    SetInt(eSpineRecordFrondShapeLockAspectRatio, 0);
    m_node.ComputeGeometry();
    const std::vector<OxaVec3> vecFlat = MeshPositions();
    m_node.m_nMeshOffset = AddGridMesh(vecX, vecY, 0.0f);
    m_node.ComputeGeometry();
    const float fScale = m_node.GetEffectiveSizeScalar();
    for (size_t i = 0; i < vecFlat.size(); ++i)
        EXPECT_NEAR((vecFlat[i] - MeshPositions()[i]).Length(),
                    2.0f * 0.5f / OxaVec3(3.0f, 4.0f, 0.5f).Length() * fScale, 1e-4f)
            << i;
}
