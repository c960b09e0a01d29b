#include "RecordingSysApp.h"
#include "TestSkin.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafDeformation.h"
#include "nodes/LeafRoutines/LeafFrame.h"
#include "nodes/LeafRoutines/LeafLighting.h"
#include "nodes/LeafRoutines/SkinNormalsOverlay.h"
#include "nodes/core/Skin.h"
#include "oxacommon/CohesionNoise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include <utility>

namespace
{

class LeafRoutinesTest : public CRecordingSysAppTest
{
};

void ExpectLeafVecNear(const OxaVec3& vec, const OxaVec3& vecExpected, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(vec.x, vecExpected.x, fTolerance);
    EXPECT_NEAR(vec.y, vecExpected.y, fTolerance);
    EXPECT_NEAR(vec.z, vecExpected.z, fTolerance);
}

void ExpectLeafFrameNear(const OxaMatrix3& mat, const OxaMatrix3& matExpected, float fTolerance = 1e-5f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(mat.m[i], matExpected.m[i], fTolerance) << "element " << i;
}

float LeafFrameDeterminant(const OxaMatrix3& mat)
{
    return Dot(Cross(mat.GetColumn(0), mat.GetColumn(1)), mat.GetColumn(2));
}

// An orthonormal frame in no special position: the identity turned about (1, 2, 3) by 40 degrees.
OxaMatrix3 TiltedLeafFrame()
{
    OxaMatrix3 mat;
    mat.RotateAboutAxis(OxaVec3(1.0f, 2.0f, 3.0f).Normalized(), 40.0f);
    return mat;
}

OxaMatrix3 LeafFrameFromAxes(const OxaVec3& vecX, const OxaVec3& vecY, const OxaVec3& vecZ)
{
    return OxaMatrix3::FromColumns(vecX, vecY, vecZ);
}

OxaMatrix3 LeafFrameTurned(OxaMatrix3 mat, char cAxis, float fDegrees)
{
    if (cAxis == 'x')
        mat.RotateX(fDegrees);
    else if (cAxis == 'y')
        mat.RotateY(fDegrees);
    else
        mat.RotateZ(fDegrees);
    return mat;
}

// A one-level mesh whose vertices sit at the positions, with normal (0, 0, 1), binormal (0, 1, 0) and
// tangent (1, 0, 0).
SMeshInfo MakeLeafMesh(const std::vector<OxaVec3>& vecPositions)
{
    SMeshInfo sMesh;
    SMeshLod& sLod = sMesh.Lods[0];
    for (size_t i = 0; i < vecPositions.size(); ++i)
    {
        SMeshVertex sVertex;
        sVertex.Position = vecPositions[i];
        sVertex.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
        sVertex.Binormal = OxaVec3(0.0f, 1.0f, 0.0f);
        sVertex.Tangent = OxaVec3(1.0f, 0.0f, 0.0f);
        sVertex.TexCoord = OxaVec2(0.25f * static_cast<float>(i), 0.5f);
        sVertex.UnwrapTexCoord = OxaVec2(7.0f, 8.0f + static_cast<float>(i));
        sVertex.VertexColor = OxaVec3(1.0f, 0.5f, 0.0f);
        sLod.Vertices.push_back(sVertex);
        sLod.VertexDistances.push_back(0.5f);
    }
    return sMesh;
}

void DeformIntoSkin(const SMeshInfo& sMesh, CSkin& skin, const SLeafDeformation& sSettings,
                    const OxaMatrix3& matFrame = OxaMatrix3(), bool bColours = false, int nWindMode = 0,
                    const CAssets* pAssets = nullptr, int nMaskId = -1)
{
    skin.SetVertexCount(static_cast<uint32_t>(sMesh.Lods[0].Vertices.size()));
    DeformLeafMesh(sMesh, 0, skin, 0, matFrame, sSettings, bColours, nWindMode, pAssets, nMaskId);
}

void ExpectOrthonormalVertexFrame(const SSkinVertex& sVertex)
{
    const OxaVec3 n = sVertex.in_vNormal.GetXYZ();
    const OxaVec3 b = sVertex.in_vBinormal.GetXYZ();
    const OxaVec3 t = sVertex.in_vTangent;
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(b.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(t.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(n, b), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(n, t), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(b, t), 0.0f, 1e-5f);
}

} // namespace

// ---- Frame turns ----

TEST(LeafFrame, ZeroAmountsLeaveTheFrame)
{
    const OxaMatrix3 matStart = TiltedLeafFrame();
    OxaMatrix3 mat = matStart;
    ApplyLocalOrientation(mat, false, OxaVec3(1.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f, 0.0f);
    ApplyOrientationSensitivity(mat, 0.0f, 0.0f, OxaVec3(1.0f, 2.0f, 3.0f), OxaVec3());
    ApplyFinalAdjustments(mat, true, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(std::memcmp(mat.m, matStart.m, sizeof(mat.m)), 0);
}

TEST(LeafFrame, LocalOrientationTurns)
{
    const OxaMatrix3 matStart = TiltedLeafFrame();
    const OxaVec3 vecOldY = matStart.GetColumn(1);
    struct SCase
    {
            const char* pName;
            bool bFlip;
            float fAlign, fFace;
            char cAxis;
            float fDegrees;
    };
    const SCase aCases[] = {
        {"align", false, 1.0f, 0.0f, 'z', 90.0f},
        {"align flipped", true, 1.0f, 0.0f, 'z', -90.0f},
        {"face", false, 0.0f, 0.5f, 'y', -90.0f},
        {"face flipped", true, 0.0f, 0.5f, 'y', 90.0f},
    };
    for (const SCase& c : aCases)
    {
        OxaMatrix3 mat = matStart;
        ApplyLocalOrientation(mat, c.bFlip, vecOldY, 0.0f, 0.0f, c.fAlign, c.fFace);
        ExpectLeafFrameNear(mat, LeafFrameTurned(matStart, c.cAxis, c.fDegrees));
        if (c.fAlign != 0.0f)
            ExpectLeafVecNear(mat.GetColumn(0), c.bFlip ? -vecOldY : vecOldY);
    }

    // Fold: a reference perpendicular to local Y turns a quarter turn about local X, one along it nothing.
    OxaMatrix3 mat = matStart;
    ApplyLocalOrientation(mat, false, matStart.GetColumn(2), 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectLeafFrameNear(mat, LeafFrameTurned(matStart, 'x', 90.0f));
    mat = matStart;
    ApplyLocalOrientation(mat, false, vecOldY, 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectLeafFrameNear(mat, matStart, 0.0f);
}

TEST(LeafFrame, SkyInfluenceTurnsTheFaceUp)
{
    OxaMatrix3 mat = TiltedLeafFrame();
    ApplyLocalOrientation(mat, false, OxaVec3(), 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectLeafVecNear(mat.GetColumn(2), OxaVec3(0.0f, 0.0f, 1.0f));

    // Local Z horizontal: half the influence leaves it 45 degrees above the horizon.
    mat = LeafFrameFromAxes(OxaVec3(0.0f, 1.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(1.0f, 0.0f, 0.0f));
    ApplyLocalOrientation(mat, false, OxaVec3(), 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(mat.GetColumn(2).z, std::sqrt(0.5f), 1e-5f);

    // Straight down: still a rotation, ending face up.
    mat = LeafFrameFromAxes(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, -1.0f, 0.0f), OxaVec3(0.0f, 0.0f, -1.0f));
    ApplyLocalOrientation(mat, false, OxaVec3(), 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectLeafVecNear(mat.GetColumn(2), OxaVec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(LeafFrameDeterminant(mat), 1.0f, 1e-5f);
}

TEST(LeafFrame, SensitivityTurnsAwayFromTheAnchorAndRollsToTheSky)
{
    OxaMatrix3 mat = TiltedLeafFrame();
    ApplyOrientationSensitivity(mat, 0.0f, 1.0f, OxaVec3(2.0f, 1.0f, 5.0f), OxaVec3(2.0f, 1.0f, -1.0f));
    ExpectLeafVecNear(mat.GetColumn(2), OxaVec3(0.0f, 0.0f, 1.0f));

    // The face pointing exactly at the anchor still turns as a rotation.
    mat = LeafFrameFromAxes(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, -1.0f, 0.0f), OxaVec3(0.0f, 0.0f, -1.0f));
    ApplyOrientationSensitivity(mat, 0.0f, 1.0f, OxaVec3(0.0f, 0.0f, 3.0f), OxaVec3());
    ExpectLeafVecNear(mat.GetColumn(2), OxaVec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(LeafFrameDeterminant(mat), 1.0f, 1e-5f);

    // A horizontal blade with its face sideways rolls about its length until the face is up.
    mat = LeafFrameFromAxes(OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 1.0f, 0.0f));
    ApplyOrientationSensitivity(mat, 1.0f, 0.0f, OxaVec3(), OxaVec3());
    ExpectLeafVecNear(mat.GetColumn(2), OxaVec3(0.0f, 0.0f, 1.0f));
    ExpectLeafVecNear(mat.GetColumn(1), OxaVec3(1.0f, 0.0f, 0.0f));

    // A face already as far up as the blade allows stays.
    const OxaMatrix3 matUp =
        LeafFrameFromAxes(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, std::sqrt(0.5f), std::sqrt(0.5f)),
                          OxaVec3(0.0f, -std::sqrt(0.5f), std::sqrt(0.5f)));
    mat = matUp;
    ApplyOrientationSensitivity(mat, 1.0f, 0.0f, OxaVec3(), OxaVec3());
    ExpectLeafFrameNear(mat, matUp, 1e-3f);
}

TEST(LeafFrame, FinalAdjustmentsAndDroop)
{
    const OxaMatrix3 matStart = TiltedLeafFrame();
    OxaMatrix3 mat = matStart;
    ApplyFinalAdjustments(mat, false, 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectLeafFrameNear(mat, LeafFrameTurned(matStart, 'x', 180.0f));
    mat = matStart;
    ApplyFinalAdjustments(mat, false, 2.0f, 0.0f, 0.0f, 0.0f);
    ExpectLeafFrameNear(mat, matStart);
    mat = matStart;
    ApplyFinalAdjustments(mat, true, 0.0f, 0.25f, 0.5f, 0.0f);
    ExpectLeafFrameNear(mat, LeafFrameTurned(LeafFrameTurned(matStart, 'z', -90.0f), 'y', 45.0f));

    for (float fDroop : {1.0f, -1.0f})
    {
        mat = matStart;
        ApplyFinalAdjustments(mat, false, 0.0f, 0.0f, 0.0f, fDroop);
        ExpectLeafVecNear(mat.GetColumn(1), OxaVec3(0.0f, 0.0f, -1.0f));
    }
    // Local Y straight up hangs down as a rotation.
    mat = LeafFrameFromAxes(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, -1.0f, 0.0f));
    ApplyFinalAdjustments(mat, false, 0.0f, 0.0f, 0.0f, 1.0f);
    ExpectLeafVecNear(mat.GetColumn(1), OxaVec3(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(LeafFrameDeterminant(mat), 1.0f, 1e-5f);
}

// ---- Mesh deformation ----

TEST_F(LeafRoutinesTest, DeformationPlacesAndBendsVertices)
{
    const SMeshInfo sMesh = MakeLeafMesh({{0.3f, 0.2f, 0.1f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}});
    CSkin skin;
    SLeafDeformation s;
    s.m_fSize = 2.0f;
    s.m_vecPivot = OxaVec3(1.0f, 2.0f, 3.0f);
    s.m_vecPivotOffset = OxaVec3(0.5f, 0.0f, 0.0f);
    DeformIntoSkin(sMesh, skin, s);
    ExpectLeafVecNear(skin.m_pVertices[0].in_vPosition.GetXYZ(), OxaVec3(2.1f, 2.4f, 3.2f));
    ExpectLeafVecNear(skin.m_pVertices[0].in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f), 0.0f);
    // The vertex at the pivot is lifted 0.001 size above it.
    ExpectLeafVecNear(skin.m_pVertices[1].in_vPosition.GetXYZ(), OxaVec3(1.5f, 2.0f, 3.002f));

    // Cross: the source (1, 0, 0) is used as (c, 0, -1).
    SLeafDeformation sCross;
    sCross.m_bCross = true;
    DeformIntoSkin(sMesh, skin, sCross);
    EXPECT_EQ(skin.m_pVertices[2].in_vPosition.x, -4.37113883e-08f);
    EXPECT_EQ(skin.m_pVertices[2].in_vPosition.z, -1.0f);

    // Fold 1 with a flat profile: x = 0.25 lands a quarter turn round the circle of radius 1 / (2 pi).
    const SMeshInfo sFoldMesh = MakeLeafMesh({{0.25f, 0.0f, 0.0f}});
    SLeafDeformation sFold;
    sFold.m_fFold = 1.0f;
    DeformIntoSkin(sFoldMesh, skin, sFold);
    EXPECT_NEAR(skin.m_pVertices[0].in_vPosition.x, 0.15915494f, 1e-6f);
    EXPECT_NEAR(skin.m_pVertices[0].in_vPosition.z, 0.15915494f, 1e-6f);
    ExpectOrthonormalVertexFrame(skin.m_pVertices[0]);

    // Mirror negates x of positions and local normals.
    SMeshInfo sTiltedMesh = MakeLeafMesh({{0.3f, 0.2f, 0.1f}});
    sTiltedMesh.Lods[0].Vertices[0].Normal = OxaVec3(0.6f, 0.0f, 0.8f);
    SLeafDeformation sMirror;
    sMirror.m_bMirror = true;
    DeformIntoSkin(sTiltedMesh, skin, sMirror);
    ExpectLeafVecNear(skin.m_pVertices[0].in_vPosition.GetXYZ(), OxaVec3(-0.3f, 0.2f, 0.1f));
    ExpectLeafVecNear(skin.m_pVertices[0].in_vNormal.GetXYZ(), OxaVec3(-0.6f, 0.0f, 0.8f));

    // The vertex noise moves along the source normal by n 1.4 amount, n from a record of the leaf settings.
    SLeafDeformation sNoisy;
    sNoisy.m_nNoiseSeed = 5;
    sNoisy.m_fNoiseAmount = 0.1f;
    sNoisy.m_fNoiseFrequency = 2.0f;
    DeformIntoSkin(sMesh, skin, sNoisy);
    FastNoiseLite sNoise;
    sNoise.m_nSeed = 5;
    sNoise.m_fFrequency = 1.304f;
    sNoise.m_eNoiseType = NOISE_VALUE_CUBIC;
    sNoise.m_eTransformType3D = NOISE_TRANSFORM_NONE;
    sNoise.m_eFractalType = FRACTAL_FBM;
    sNoise.m_nOctaves = 2;
    sNoise.m_fFractalBounding = 1.0f / 1.5f;
    const float n = EvaluateNoise(sNoise, 0.3f * 2.0f + 1000.0f, 0.2f * 2.0f + 1000.0f, 0.1f * 2.0f + 1000.0f);
    ASSERT_NE(n, 0.0f);
    EXPECT_FLOAT_EQ(skin.m_pVertices[0].in_vPosition.z, 0.1f + n * 1.4f * 0.1f);
    EXPECT_FLOAT_EQ(skin.m_pVertices[0].in_vPosition.x, 0.3f);
}

TEST_F(LeafRoutinesTest, DeformationCurlBendsTheTipUp)
{
    const SMeshInfo sMesh = MakeLeafMesh({{0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f}});
    CSkin skin;
    SLeafDeformation s;
    s.m_fCurl = 0.5f;
    DeformIntoSkin(sMesh, skin, s);
    const float fTilt = -22.5f * 0.0174532924f;
    // Half a turn over the unit length: the tip meets the base's tangent line again, at height 2r cos(tilt).
    const float r = 0.15915494f / 0.5f;
    ExpectLeafVecNear(skin.m_pVertices[2].in_vPosition.GetXYZ(),
                      OxaVec3(0.0f, -2.0f * r * std::sin(fTilt), 2.0f * r * std::cos(fTilt)), 1e-5f);
    for (int i = 0; i < 3; ++i)
        ExpectOrthonormalVertexFrame(skin.m_pVertices[i]);
}

TEST_F(LeafRoutinesTest, DeformationWritesWindColourAndExtraFields)
{
    SMeshInfo sMesh = MakeLeafMesh({{0.3f, 0.2f, 0.1f}});
    CSkin skin;
    SLeafDeformation s;
    for (int i = 0; i < 12; ++i)
        s.m_afWindData[i] = static_cast<float>(i + 1);
    s.m_fWindExtraA = 0.5f;
    s.m_fWindExtraB = 0.25f;
    s.m_fSize = 2.0f;
    s.m_fPackedDirection = 12.5f;
    s.m_fLeafRandom = 0.75f;
    s.m_vecColourBase = OxaVec3(0.2f, 0.4f, 0.6f);
    s.m_vecExtraPoint = OxaVec3(4.0f, 5.0f, 6.0f);
    s.m_vecExtraPair = OxaVec2(0.5f, 9.0f);
    s.m_vecPivot = OxaVec3(1.0f, 0.0f, 0.0f);
    int nOwner = 0;
    s.m_pOwner = reinterpret_cast<const CNode*>(&nOwner);

    struct SWeightCase
    {
            int nMode;
            float fWeight, fStored;
    };
    for (const SWeightCase& c : {SWeightCase{6, 3.0f, 1.0f}, SWeightCase{6, -2.0f, 0.0f}, SWeightCase{0, 30.0f, 10.0f},
                                 SWeightCase{8, -30.0f, -10.0f}, SWeightCase{0, 0.5f, 0.5f}})
    {
        s.m_fWindWeight = c.fWeight;
        DeformIntoSkin(sMesh, skin, s, OxaMatrix3(), false, c.nMode);
        EXPECT_EQ(skin.m_pVertices[0].in_vTexCoords.z, c.fStored) << c.nMode << " " << c.fWeight;
    }

    s.m_fWindWeight = 0.5f;
    DeformIntoSkin(sMesh, skin, s, OxaMatrix3(), true, 6);
    const SSkinVertex& v = skin.m_pVertices[0];
    const SSkinVertexData& d = skin.m_pVertexData[0];
    EXPECT_FLOAT_EQ(v.GetWind(3), 4.0f + 0.5f * 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(v.GetWind(7), 8.0f + 0.25f * 2.0f * 0.5f);
    EXPECT_EQ(v.GetWind(0), 1.0f);
    EXPECT_EQ(v.in_vTexCoords.w, 12.5f);
    EXPECT_EQ(v.in_vPosition.w, 0.0f);
    EXPECT_EQ(v.in_vLodData.w, 1.0f);
    EXPECT_EQ(v.in_vBinormal.w, 0.75f);
    EXPECT_EQ(v.in_vTexCoords.x, 0.0f);
    EXPECT_EQ(v.in_vTexCoords.y, 0.5f);
    EXPECT_EQ(v.in_vColor, 51u | (102u << 8) | (153u << 16) | (255u << 24));
    ExpectLeafVecNear(v.in_vLodData.GetXYZ(), OxaVec3(1.6f, 0.4f, 0.2f));
    ExpectLeafVecNear(v.in_vAnchor.GetXYZ(), OxaVec3(1.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(d.vecAmbientOcclusion.x, 0.0f);
    EXPECT_EQ(d.vecAmbientOcclusion.w, 1.0f);
    EXPECT_EQ(d.vecAux1.x, 0.0f);
    EXPECT_EQ(d.afNodeValues0[2], 6.0f);
    EXPECT_EQ(d.vecAux2.y, 8.0f);
    const CNode* pOwner = nullptr;
    std::memcpy(&pOwner, d.auiNodeWords, sizeof(pOwner));
    EXPECT_EQ(pOwner, s.m_pOwner);
    EXPECT_EQ(d.afNodeValues1[0], 0.5f);
    EXPECT_EQ(d.afNodeValues1[1], 9.0f);
    ExpectLeafVecNear(d.vecSavedPosition, OxaVec3(1.6f, 0.4f, 0.2f));

    // Packed normal: the fixed ripple direction turned by the frame, or the world normal per vertex.
    sMesh.RippleDirZ = 1.0f;
    DeformIntoSkin(sMesh, skin, s);
    EXPECT_FLOAT_EQ(skin.m_pVertices[0].in_vAnchor.w, 50.5099f);
    EXPECT_FLOAT_EQ(PackLeafDirection(OxaVec3(0.0f, 0.0f, 1.0f)), 50.5099f);
    // Whole percent steps of x, then y and z scaled by 0.99 first: a + b / 100 + c / 10000.
    const std::pair<OxaVec3, float> aPacked[] = {
        {OxaVec3(0.0f, 1.0f, 0.0f), (50.0f + 99.0f / 100.0f) + 50.0f / 10000.0f},
        {OxaVec3(1.0f, -1.0f, 0.5f), (100.0f + 0.0f / 100.0f) + 74.0f / 10000.0f},
        {OxaVec3(-1.0f, 0.5f, -1.0f), (0.0f + 74.0f / 100.0f) + 0.0f / 10000.0f},
    };
    for (const auto& [vecDirection, fPacked] : aPacked)
        EXPECT_FLOAT_EQ(PackLeafDirection(vecDirection), fPacked)
            << vecDirection.x << " " << vecDirection.y << " " << vecDirection.z;

    // Colours off: the Lumberyard mode packs the weight and the base's green and blue, others set all bits.
    DeformIntoSkin(sMesh, skin, s, OxaMatrix3(), false, 8);
    EXPECT_EQ(skin.m_pVertices[0].in_vColor, 128u | (102u << 8) | (153u << 16) | (255u << 24));
    DeformIntoSkin(sMesh, skin, s, OxaMatrix3(), false, 6);
    EXPECT_EQ(skin.m_pVertices[0].in_vColor, 0xFFFFFFFFu);

    // Extra spread moves the extra point along the vertex's direction.
    s.m_fExtraSpread = 2.0f;
    DeformIntoSkin(sMesh, skin, s);
    const OxaVec3 vecDirection = OxaVec3(0.6f, 0.4f, 0.2f).Normalized();
    ExpectLeafVecNear(OxaVec3(skin.m_pVertexData[0].afNodeValues0[0], skin.m_pVertexData[0].afNodeValues0[1],
                              skin.m_pVertexData[0].afNodeValues0[2]),
                      OxaVec3(4.0f, 5.0f, 6.0f) + vecDirection * 2.0f);

    // Cleared wind.
    s.m_bClearWind = true;
    DeformIntoSkin(sMesh, skin, s, OxaMatrix3(), false, 6);
    EXPECT_EQ(skin.m_pVertices[0].in_vTexCoords.z, 0.0f);
    EXPECT_EQ(skin.m_pVertices[0].in_vTexCoords.w, 0.0f);
    EXPECT_EQ(skin.m_pVertices[0].in_vAnchor.w, 0.0f);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(skin.m_pVertices[0].GetWind(i), 0.0f) << i;
}

TEST_F(LeafRoutinesTest, DeformationMeshColour)
{
    const SMeshInfo sMesh = MakeLeafMesh({{0.3f, 0.2f, 0.1f}});
    CSkin skin;
    SLeafDeformation s;
    s.m_vecColourBase = OxaVec3(0.2f, 0.4f, 0.6f);
    s.m_fMeshColourContribution = 1.0f;
    auto expectBytes = [&](int nRed, int nGreen, int nBlue) {
        const uint32_t uiColour = skin.m_pVertices[0].in_vColor;
        EXPECT_NEAR(static_cast<int>(uiColour & 0xFFu), nRed, 1);
        EXPECT_NEAR(static_cast<int>((uiColour >> 8) & 0xFFu), nGreen, 1);
        EXPECT_NEAR(static_cast<int>((uiColour >> 16) & 0xFFu), nBlue, 1);
        EXPECT_EQ(uiColour >> 24, 255u);
    };
    // Blending with contribution 1 takes the mesh colour (1, 0.5, 0).
    DeformIntoSkin(sMesh, skin, s, OxaMatrix3(), true);
    expectBytes(255, 128, 0);
    // Adding clamps each channel.
    s.m_bMeshColourAdd = true;
    DeformIntoSkin(sMesh, skin, s, OxaMatrix3(), true);
    expectBytes(255, 230, 153);
    // No contribution ignores the mesh colour.
    s.m_fMeshColourContribution = 0.0f;
    DeformIntoSkin(sMesh, skin, s, OxaMatrix3(), true);
    expectBytes(51, 102, 153);
}

TEST_F(LeafRoutinesTest, HeightMaskSampling)
{
    CAssets assets{nullptr};
    std::string strName = "Height";
    const int nIndex = assets.AddMask(strName, -1);
    CAssets::SMask& sMask = assets.m_asMasks[static_cast<size_t>(nIndex)];
    const int nId = sMask.ID;
    EXPECT_EQ(SampleLeafHeightMask(&assets, nId, 0.375f, 0.0f), 0.5f); // no data yet

    sMask.ImageData = new float[4]{0.0f, 1.0f, 2.0f, 3.0f};
    sMask.ImageWidth = 4;
    sMask.ImageHeight = 1;
    for (float u : {0.375f, 1.375f, 0.875f})
        EXPECT_FLOAT_EQ(SampleLeafHeightMask(&assets, nId, u, 0.3f), 1.5f) << u;
    EXPECT_EQ(SampleLeafHeightMask(&assets, nId, std::nanf(""), 0.0f), 0.0f);
    EXPECT_EQ(SampleLeafHeightMask(&assets, nId + 1000, 0.375f, 0.0f), 0.5f);
    EXPECT_EQ(SampleLeafHeightMask(nullptr, nId, 0.375f, 0.0f), 0.5f);
    sMask.ImageHeight = 0;
    EXPECT_EQ(SampleLeafHeightMask(&assets, nId, 0.375f, 0.0f), 0.5f);

    // A uniform mask equal to the bias moves nothing; another bias moves along the source normal.
    sMask.ImageHeight = 1;
    std::fill(sMask.ImageData.Get(), sMask.ImageData.Get() + 4, 0.7f);
    const SMeshInfo sMesh = MakeLeafMesh({{0.3f, 0.2f, 0.1f}});
    CSkin skin;
    SLeafDeformation s;
    s.m_fHeightAmount = 2.0f;
    s.m_fHeightBias = 0.7f;
    DeformIntoSkin(sMesh, skin, s, OxaMatrix3(), false, 0, &assets, nId);
    ExpectLeafVecNear(skin.m_pVertices[0].in_vPosition.GetXYZ(), OxaVec3(0.3f, 0.2f, 0.1f), 0.0f);
    s.m_fHeightBias = 0.5f;
    DeformIntoSkin(sMesh, skin, s, OxaMatrix3(), false, 0, &assets, nId);
    EXPECT_NEAR(skin.m_pVertices[0].in_vPosition.z, 0.1f + 0.2f * 2.0f, 1e-6f);
}

// ---- Lighting normals ----

TEST_F(LeafRoutinesTest, ParentPuffiness)
{
    const std::vector<OxaVec3> vecPositions = {
        {1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 1.0f}, {0.01f, 0.0f, 0.0f}, {0.0f, 0.0f, -2.0f}};
    struct SCase
    {
            float fAmount;
            float fSign;
    };
    for (const SCase& c : {SCase{1.0f, 1.0f}, SCase{-1.0f, -1.0f}, SCase{0.0f, 0.0f}})
    {
        CTestSkin test(vecPositions, {});
        CSkin& skin = *test.Get();
        ApplyParentPuffiness(OxaVec3(), skin, 0, 4, c.fAmount, 1.0f);
        for (uint32_t i = 0; i < 4; ++i)
        {
            const OxaVec3 vecNormal = skin.m_pVertices[i].in_vNormal.GetXYZ();
            ExpectLeafVecNear(skin.m_pVertices[i].in_vPosition.GetXYZ(), vecPositions[i], 0.0f);
            ExpectOrthonormalVertexFrame(skin.m_pVertices[i]);
            if (c.fSign == 0.0f || i == 2) // amount 0, or within sqrt(0.001 size) of the anchor
                ExpectLeafVecNear(vecNormal, OxaVec3(0.0f, 0.0f, 1.0f), 0.0f);
            else
                ExpectLeafVecNear(vecNormal, vecPositions[i].Normalized() * c.fSign);
        }
    }
}

TEST_F(LeafRoutinesTest, LeafPuffiness)
{
    CTestSkin test({{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, {});
    CSkin& skin = *test.Get();
    ApplyLeafPuffiness(skin, 0, 4, 2.0f);
    // An eighth of the largest extent from the centre with amount 2: fully outward.
    ExpectLeafVecNear(skin.m_pVertices[2].in_vNormal.GetXYZ(), OxaVec3(1.0f, 0.0f, 0.0f));
    ExpectLeafVecNear(skin.m_pVertices[0].in_vNormal.GetXYZ(), OxaVec3(-1.0f, 0.0f, 0.0f));
    ExpectLeafVecNear(skin.m_pVertices[3].in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f), 0.0f); // the centre
    for (uint32_t i = 0; i < 4; ++i)
        ExpectOrthonormalVertexFrame(skin.m_pVertices[i]);
    ExpectLeafVecNear(skin.m_pVertices[2].in_vPosition.GetXYZ(), OxaVec3(0.25f, 0.0f, 0.0f), 0.0f);

    // Half the amount turns the same vertex half way.
    CTestSkin half({{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f}}, {});
    ApplyLeafPuffiness((*half.Get()), 0, 3, 1.0f);
    ExpectLeafVecNear((*half.Get()).m_pVertices[2].in_vNormal.GetXYZ(),
                      OxaVec3(std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));

    CTestSkin single({{0.3f, 0.2f, 0.1f}}, {});
    ApplyLeafPuffiness((*single.Get()), 0, 1, 5.0f);
    ExpectLeafVecNear((*single.Get()).m_pVertices[0].in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f), 0.0f);
}

// ---- Normals overlay ----

TEST_F(LeafRoutinesTest, NormalsOverlaySegments)
{
    std::vector<OxaVec3> vecPositions;
    for (int i = 0; i < 10; ++i)
        vecPositions.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
    CTestSkin test(vecPositions, {});
    SGlobalLighting sSettings;
    sSettings.m_nNormalShow = 2;
    sSettings.m_nNormalStride = 3;
    sSettings.m_fNormalScale = 2.0f;
    std::vector<OxaVec3> vecSegments;
    CollectSkinNormalSegments((*test.Get()), sSettings, false, 1.5f, vecSegments);
    ASSERT_EQ(vecSegments.size(), 8u);
    for (int i = 0; i < 4; ++i)
    {
        ExpectLeafVecNear(vecSegments[2 * i], OxaVec3(3.0f * i, 0.0f, 0.0f), 0.0f);
        ExpectLeafVecNear(vecSegments[2 * i + 1], OxaVec3(3.0f * i, 0.0f, 3.0f), 0.0f);
    }

    struct SCase
    {
            int nShow, nStride;
            bool bSelected;
            size_t nPoints;
    };
    for (const SCase& c : {SCase{1, 3, false, 0}, SCase{1, 3, true, 8}, SCase{0, 3, true, 0}, SCase{2, 0, false, 20},
                           SCase{2, 20, false, 2}})
    {
        sSettings.m_nNormalShow = c.nShow;
        sSettings.m_nNormalStride = c.nStride;
        vecSegments.clear();
        CollectSkinNormalSegments((*test.Get()), sSettings, c.bSelected, 1.0f, vecSegments);
        EXPECT_EQ(vecSegments.size(), c.nPoints) << c.nShow << " " << c.nStride << " " << c.bSelected;
    }
}
