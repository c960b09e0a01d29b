// The older leaf's geometry stage: the level-of-detail record, card or mesh, the flip rule, the fields every
// vertex gets, the card corners and lighting frame, the mesh orientation, the mesh skin and its lighting normals,
// and what the leaf hands to the buffers, the skin lists, the instance lists and the export.
#include "LeafGeometryRig.h"
#include "MeshChecker.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr unsigned c_nCurveOne = 1;
constexpr unsigned c_nCurveRising = 4;

// A host whose wind type a test sets.
class CLeafWindSysApp : public CRecordingSysApp
{
    public:
        int GetActiveWindType() override { return m_nWindType; }
        int m_nWindType = 9;
};

class LeafGeometryTest : public ::testing::Test
{
    protected:
        CLeafWindSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SLeafGeometryRig m_rig{m_model};
        CLeafNode& m_leaf = *m_rig.m_pLeaf;

        // The built-in mesh replaced by levels of 3, 2 and 1 triangles over the given vertices (positions only,
        // normal +Z, binormal +Y, tangent +X), every level a fan around vertex 0.
        void SetLeafTestMesh(const std::vector<OxaVec3>& vecPositions, const int (&anTriangles)[3])
        {
            SMeshInfo& sMesh = m_model.m_aSimpleLeafMeshes[0];
            sMesh.Lods.assign(3, SMeshLod());
            for (int nLevel = 0; nLevel < 3; ++nLevel)
            {
                SMeshLod& sLevel = sMesh.Lods[static_cast<size_t>(nLevel)];
                if (anTriangles[nLevel] == 0)
                    continue;
                for (const OxaVec3& p : vecPositions)
                {
                    SMeshVertex v;
                    v.Position = p;
                    v.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
                    v.Binormal = OxaVec3(0.0f, 1.0f, 0.0f);
                    v.Tangent = OxaVec3(1.0f, 0.0f, 0.0f);
                    v.TexCoord = OxaVec2(p.x, p.y);
                    sLevel.Vertices.push_back(v);
                    sLevel.VertexDistances.push_back(1.0f);
                    sLevel.Extents.ExpandToInclude(p);
                }
                for (int i = 0; i < anTriangles[nLevel]; ++i)
                    sLevel.Indices.insert(sLevel.Indices.end(), {0, i + 1, i + 2});
            }
        }
        void UseBuiltInMesh() { m_leaf.SetAuxPrimary(CLeafNode::c_nLeafGeometrySlot, CLeafNode::c_nGeometryBuiltIn); }
};

void ExpectLeafNear(const OxaVec3& a, const OxaVec3& b, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

float LeafFrameDeterminant(const OxaMatrix3& F)
{
    return Dot(F.GetColumn(0), Cross(F.GetColumn(1), F.GetColumn(2)));
}
} // namespace

TEST_F(LeafGeometryTest, StageKeepsOneRecordChoosesCardOrMeshAndFillsTheCommonFields)
{
    // Three records become one, built afresh.
    m_leaf.m_vecLods.resize(3);
    for (SLeafLod& sLod : m_leaf.m_vecLods)
        sLod.m_pSkin = new CSkin();
    m_rig.Compute();
    ASSERT_EQ(m_leaf.m_vecLods.size(), 1u);
    CSkin* pFirst = m_rig.Skin();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_TRUE(m_leaf.TestState(CNode::c_uiStateHasSkin));
    // One record keeps its skin object.
    m_rig.Compute();
    EXPECT_EQ(m_rig.Skin(), pFirst);

    // The override -1 makes a card of mesh 5; override 0 with the built-in mesh gives the mesh's vertices.
    m_leaf.SetAuxPrimary(CLeafNode::c_nLeafGeometrySlot, 5);
    m_leaf.SetAuxSecondary(CLeafNode::c_nLeafGeometrySlot, -1);
    m_rig.Compute();
    EXPECT_EQ(m_rig.Skin()->m_uiNumVertices, 4u);
    EXPECT_NE(m_leaf.m_uiLeafFlags & CLeafNode::c_uiLeafFacing, 0);
    // A card's rotation record is the half turn about Z.
    EXPECT_NEAR(std::fabs(m_leaf.m_vecRotation.z), 1.0f, 1e-5f);
    EXPECT_NEAR(m_leaf.m_vecRotation.w, 180.0f, 1e-3f);
    m_leaf.SetAuxSecondary(CLeafNode::c_nLeafGeometrySlot, 0);
    UseBuiltInMesh();
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationDefault);
    m_rig.Compute();
    EXPECT_EQ(m_rig.Skin()->m_uiNumVertices, m_model.m_aSimpleLeafMeshes[0].Lods[0].Vertices.size());
    EXPECT_EQ(m_rig.Skin()->m_uiNumIndices, m_model.m_aSimpleLeafMeshes[0].Lods[0].Indices.size());
    EXPECT_EQ(m_leaf.m_uiLeafFlags & CLeafNode::c_uiLeafFacing, 0);

    // Offset B 0 gives every vertex RandomTable[1]; the wind words come from the parent.
    m_rig.SetFloat(eLeafRecordCardsLeafCardOffsetB, 0.0f);
    m_rig.Compute();
    const CSkin& skin = *m_rig.Skin();
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SSkinVertex& s = skin.m_pVertices[i];
        EXPECT_FLOAT_EQ(s.in_vBinormal.w, RandomTable[1]);
        EXPECT_NEAR(s.in_vBinormal.w, 0.592845f, 1e-6f);
        EXPECT_EQ(s.in_vLodData.w, 1.0f);
        EXPECT_EQ(s.in_vColor, 0u);
        EXPECT_EQ(s.in_vLodData.GetXYZ(), s.in_vPosition.GetXYZ());
    }

    // A stored occlusion list of the wrong length gives (0, 0, 0, 1); it stays until the compute is finished.
    m_rig.Skin()->m_vecStoredAmbientOcclusion.assign(3, OxaVec4(0.5f, 0.5f, 0.5f, 0.5f));
    m_rig.Compute();
    EXPECT_EQ(m_rig.Skin()->m_pVertexData[0].vecAmbientOcclusion, OxaVec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(m_rig.Skin()->m_vecStoredAmbientOcclusion.size(), 3u);
    m_model.m_bComputeFinished = true;
    std::vector<OxaVec4>& vecStored = m_rig.Skin()->m_vecStoredAmbientOcclusion;
    vecStored.clear();
    for (uint32_t i = 0; i < m_rig.Skin()->m_uiNumVertices; ++i)
        vecStored.emplace_back(0.1f * static_cast<float>(i), 0.2f, 0.3f, 0.4f);
    const std::vector<OxaVec4> vecExpected = vecStored;
    m_rig.Compute();
    for (uint32_t i = 0; i < m_rig.Skin()->m_uiNumVertices; ++i)
        EXPECT_EQ(m_rig.Skin()->m_pVertexData[i].vecAmbientOcclusion, vecExpected[i]) << i;
    EXPECT_TRUE(m_rig.Skin()->m_vecStoredAmbientOcclusion.empty());

    // An unknown mesh id leaves an empty skin (no quads either) and the built flag clear; with the actual size
    // the set size holds.
    m_rig.Skin()->m_uiNumQuadIndices = 4;
    m_rig.SetInt(eLeafRecordLeavesUseActualSize, 1);
    m_rig.SetFloat(eLeafRecordLeavesSize, 3.0f);
    m_leaf.SetAuxPrimary(CLeafNode::c_nLeafGeometrySlot, 4711);
    m_rig.Compute();
    ASSERT_NE(m_rig.Skin(), nullptr);
    EXPECT_EQ(m_rig.Skin()->m_uiNumVertices, 0u);
    EXPECT_EQ(m_rig.Skin()->m_uiNumIndices, 0u);
    EXPECT_EQ(m_rig.Skin()->m_uiNumQuadIndices, 0u);
    EXPECT_EQ(m_rig.Skin()->m_uiNumVerticesBuilt, 0u);
    EXPECT_FALSE(m_leaf.TestState(CNode::c_uiStateHasSkin));
    EXPECT_FLOAT_EQ(m_leaf.m_fWidth, 3.0f * m_leaf.GetEffectiveSizeScalar());
}

TEST_F(LeafGeometryTest, WindWordsWithoutAParentFollowTheWindType)
{
    CLeafNode orphan;
    float afWind[12];
    m_sysApp.m_nWindType = 7;
    orphan.FillLeafWindData(afWind);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(afWind[3 * k], 0.0001f);
        EXPECT_FLOAT_EQ(afWind[3 * k + 1], 50.5099f);
        EXPECT_EQ(afWind[3 * k + 2], 0.0f);
    }
    m_sysApp.m_nWindType = 6;
    orphan.FillLeafWindData(afWind);
    for (int k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(afWind[k], k == 8 || k == 9 ? 50.5099f : 0.0f) << k;
}

TEST_F(LeafGeometryTest, FlipRuleMirrorsEveryOtherLeafUnlessTheNodeChooses)
{
    m_rig.SetInt(eLeafRecordLeavesFlip, 1);
    for (uint32_t uiInstance : {0u, 1u, 2u, 3u})
    {
        m_leaf.m_uiSeedId = uiInstance;
        EXPECT_EQ(m_leaf.ResolveLeafFlip(), uiInstance % 2 == 0) << uiInstance;
    }
    m_leaf.CreateNodeEditProperties(m_leaf.GetPropertyRecords());
    OxaProperty* pRow = m_leaf.GetRecordEditProperty(eLeafRecordLeavesFlip);
    ASSERT_NE(pRow, nullptr);
    for (uint32_t uiInstance : {0u, 1u})
    {
        m_leaf.m_uiSeedId = uiInstance;
        pRow->SetInt(1);
        EXPECT_TRUE(m_leaf.ResolveLeafFlip()) << uiInstance;
        pRow->SetInt(2);
        EXPECT_FALSE(m_leaf.ResolveLeafFlip()) << uiInstance;
    }
    m_leaf.DeleteNodeEditProperties();
}

TEST_F(LeafGeometryTest, CardCornersLightingFrameAndWindFields)
{
    m_leaf.SetAuxPrimary(CLeafNode::c_nLeafGeometrySlot, CLeafNode::c_nGeometryCard);
    m_rig.SetFloat(eLeafRecordLeavesSize, 4.0f);
    m_rig.SetFloat(eLeafRecordCardsAspectRatio, 1.0f);
    m_rig.SetFloat(eLeafRecordCardsYPivotOffset, 0.15f);
    for (int nRecord = eLeafRecordCardsLeafCardOffsetA; nRecord <= eLeafRecordCardsLeafCardOffsetD; ++nRecord)
        m_rig.SetFloat(nRecord, 0.0f);
    m_rig.SetFloat(eLeafRecordWindScalar, 25.0f);
    m_rig.Compute();
    const float m = m_leaf.GetEffectiveSizeScalar();
    ASSERT_EQ(m, 1.0f);
    const OxaVec3 aCorners[4] = {OxaVec3(2.0f, 1.4f, 0.0f), OxaVec3(-2.0f, 1.4f, 0.0f), OxaVec3(-2.0f, -2.6f, 0.0f),
                                 OxaVec3(2.0f, -2.6f, 0.0f)};
    const float afU[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float afV[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    CSkin* pSkin = m_rig.Skin();
    ASSERT_EQ(pSkin->m_uiNumVertices, 4u);
    EXPECT_EQ(pSkin->m_uiNumIndices, 6u);
    EXPECT_EQ(pSkin->m_uiNumQuadIndices, 0u); // the quads option is off
    EXPECT_EQ(pSkin->m_vecAnchor, m_leaf.m_vecPosition);
    const OxaVec3 t = pSkin->m_pVertices[0].in_vTangent;
    for (uint32_t k = 0; k < 4; ++k)
    {
        const SSkinVertex& s = pSkin->m_pVertices[k];
        ExpectLeafNear(s.in_vPosition.GetXYZ() - m_leaf.m_vecPosition, aCorners[k]);
        EXPECT_EQ(s.in_vTexCoords.x, afU[k]);
        EXPECT_EQ(s.in_vTexCoords.y, afV[k]);
        EXPECT_EQ(s.in_vTexCoords.z, 10.0f);
        EXPECT_EQ(s.in_vBinormal.w, RandomTable[1]); // offset B 0
        EXPECT_EQ(s.in_vLodData.w, 1.0f);
        EXPECT_EQ(s.in_vLodData.GetXYZ(), s.in_vPosition.GetXYZ());
    }

    // Flipped: the pivot's x is -0, the u values turn round and every tangent is -t.
    m_rig.SetInt(eLeafRecordLeavesFlip, 1);
    m_leaf.m_uiSeedId = 0;
    m_rig.SetFloat(eLeafRecordWindScalar, -25.0f);
    m_rig.Compute();
    for (uint32_t k = 0; k < 4; ++k)
    {
        const SSkinVertex& s = pSkin->m_pVertices[k];
        ExpectLeafNear(s.in_vPosition.GetXYZ() - m_leaf.m_vecPosition, aCorners[k]);
        EXPECT_EQ(s.in_vTexCoords.x, 1.0f - afU[k]);
        ExpectLeafNear(s.in_vTangent, t * -1.0f);
        EXPECT_EQ(s.in_vTexCoords.z, -10.0f);
    }

    // Card smoothing tilts each corner's frame as a whole: the normals leave the flat normal, the frames stay
    // orthonormal.
    const OxaVec3 vecFlat = pSkin->m_pVertices[0].in_vNormal.GetXYZ();
    m_rig.SetFloat(eLeafRecordLightingCardSmoothing, 0.5f);
    m_rig.Compute();
    for (uint32_t k = 0; k < 4; ++k)
    {
        const SSkinVertex& s = pSkin->m_pVertices[k];
        const OxaVec3 n = s.in_vNormal.GetXYZ();
        EXPECT_LT(Dot(n, vecFlat), 0.99f) << k;
        EXPECT_NEAR(Dot(n, s.in_vTangent), 0.0f, 1e-5f) << k;
        EXPECT_NEAR(Dot(n, s.in_vBinormal.GetXYZ()), 0.0f, 1e-5f) << k;
        EXPECT_NEAR(Dot(s.in_vTangent, s.in_vBinormal.GetXYZ()), 0.0f, 1e-5f) << k;
    }
    m_rig.SetFloat(eLeafRecordLightingCardSmoothing, 0.0f);

    // Jitter 0.4 with offset A 1 lifts vertex 0 by 1.6 along z; the others stay in the plane.
    m_rig.SetInt(eLeafRecordLeavesFlip, 0);
    m_rig.SetFloat(eLeafRecordCardsJitter, 0.4f);
    m_rig.SetFloat(eLeafRecordCardsLeafCardOffsetA, 1.0f);
    m_rig.Compute();
    EXPECT_NEAR(pSkin->m_pVertices[0].in_vPosition.z - m_leaf.m_vecPosition.z, 1.6f, 1e-5f);
    for (uint32_t k = 1; k < 4; ++k)
        EXPECT_NEAR(pSkin->m_pVertices[k].in_vPosition.z, m_leaf.m_vecPosition.z, 1e-6f);
}

TEST_F(LeafGeometryTest, CardLightingNormalTable)
{
    // The placement floats the leaf up the parent's local Z; global up is that axis.
    m_rig.Compute();
    struct SCase
    {
            float L;
            OxaVec3 vecUp;
            OxaVec3 n;
            OxaVec3 t;
            OxaVec3 b;
    };
    m_leaf.m_vecPos = OxaVec3(0.0f, 0.0f, 0.0f);
    m_leaf.m_vecPosition = OxaVec3(3.0f, 0.0f, 0.0f);
    for (const SCase& s : {SCase{0.0f, OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(-1.0f, 0.0f, 0.0f),
                                 OxaVec3(0.0f, 1.0f, 0.0f)},
                           SCase{1.0f, OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, -1.0f, 0.0f),
                                 OxaVec3(0.0f, 0.0f, 1.0f)},
                           SCase{0.0f, OxaVec3(0.0f, 0.0f, 0.1f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(-1.0f, 0.0f, 0.0f),
                                 OxaVec3(0.0f, 1.0f, 0.0f)}})
    {
        m_leaf.m_vecGlobalUp = s.vecUp;
        m_rig.SetFloat(eLeafRecordLightingLocalSmoothing, s.L);
        OxaVec3 n, t, b;
        m_leaf.ComputeCardLightingNormal(n, t, b);
        ExpectLeafNear(n, s.n);
        ExpectLeafNear(t, s.t);
        ExpectLeafNear(b, s.b);
    }
    // The range remap: a rising line keeps a direction, a constant one turns it straight up.
    const OxaVec3 v = OxaVec3(1.0f, 2.0f, 2.0f) / 3.0f;
    ExpectLeafNear(m_leaf.ApplyLightingRange(v), v);
    m_rig.Curve(eLeafRecordLightingRange).SetPreset(c_nCurveOne);
    ExpectLeafNear(m_leaf.ApplyLightingRange(v), OxaVec3(1.0f, 2.0f, 3.0f) / std::sqrt(14.0f));
}

TEST_F(LeafGeometryTest, MeshOrientationTable)
{
    const auto frame = [](const OxaVec3& r0, const OxaVec3& r1, const OxaVec3& r2) {
        return OxaMatrix3::FromColumns(r0, r1, r2);
    };
    const OxaVec3 X(1.0f, 0.0f, 0.0f), Y(0.0f, 1.0f, 0.0f), Z(0.0f, 0.0f, 1.0f);
    m_rig.SetFloat(eLeafRecordMeshesAlignment, 0.0f);
    m_rig.SetFloat(eLeafRecordMeshesHang, 0.0f);
    bool bUnify = false;

    // "Camera facing": the identity whatever the placement gave.
    m_leaf.m_matFrame = frame(Z, X, Y);
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationCameraFacing);
    const OxaMatrix3 matFacing = m_leaf.OrientLeafMesh(bUnify, 2);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(matFacing.m[i], OxaMatrix3().m[i]);
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationDefault);

    // Alignment 1 turns a horizontal length axis (with a horizontal face normal) straight up.
    m_rig.SetFloat(eLeafRecordMeshesAlignment, 1.0f);
    ExpectLeafNear(m_leaf.OrientLeafMesh(bUnify, 2).GetColumn(1), Z);
    m_rig.SetFloat(eLeafRecordMeshesAlignment, 0.0f);

    // Hang 1 turns a horizontal face normal up; a face normal straight down turns up without mirroring.
    m_rig.SetFloat(eLeafRecordMeshesHang, 1.0f);
    m_leaf.m_matFrame = frame(X, Z, Y * -1.0f);
    OxaMatrix3 F = m_leaf.OrientLeafMesh(bUnify, 2);
    ExpectLeafNear(F.GetColumn(2), Z);
    EXPECT_NEAR(LeafFrameDeterminant(F), 1.0f, 1e-5f);
    m_leaf.m_matFrame = frame(X, Y * -1.0f, Z * -1.0f);
    F = m_leaf.OrientLeafMesh(bUnify, 2);
    ExpectLeafNear(F.GetColumn(2), Z);
    EXPECT_NEAR(LeafFrameDeterminant(F), 1.0f, 1e-5f);
    m_rig.SetFloat(eLeafRecordMeshesHang, 0.0f);

    // Sky sensitive with angle 0.5 on the identity: a 45-degree turn about -X, then local X levelled.
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationSkySensitive);
    m_rig.SetFloat(eLeafRecordMeshesSensitivityAngle, 0.5f);
    m_rig.SetFloat(eLeafRecordMeshesSensitivityParentAmount, 0.0f);
    m_rig.SetFloat(eLeafRecordMeshesSensitivitySky, 0.0f);
    m_leaf.m_matFrame = OxaMatrix3();
    F = m_leaf.OrientLeafMesh(bUnify, 2);
    const float h = std::sqrt(0.5f);
    ExpectLeafNear(F.GetColumn(0), X);
    ExpectLeafNear(F.GetColumn(1), OxaVec3(0.0f, h, -h));
    ExpectLeafNear(F.GetColumn(2), OxaVec3(0.0f, h, h));
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationDefault);

    // Up rotation 2 is a full turn.
    m_leaf.m_matFrame = frame(Z, X, Y);
    m_rig.SetFloat(eLeafRecordMeshesUpRotation, 2.0f);
    F = m_leaf.OrientLeafMesh(bUnify, 2);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(F.m[i], m_leaf.m_matFrame.m[i], 1e-5f);
    m_rig.SetFloat(eLeafRecordMeshesUpRotation, 0.0f);

    // Unify: the facing side decides, or the roll fraction's half (0 to 0.5 sets it).
    m_rig.SetInt(eLeafRecordPlacementUnifyOrientation, 1);
    m_leaf.m_matFrame = OxaMatrix3();
    struct SUnifyCase
    {
            int nSide;
            float fRoll;
            bool bUnify;
    };
    for (const SUnifyCase& s : {SUnifyCase{2, 0.25f, true}, SUnifyCase{2, 0.75f, false}, SUnifyCase{0, 0.25f, false},
                                SUnifyCase{1, 0.75f, true}})
    {
        m_leaf.m_fAngleStartPercent = s.fRoll;
        m_leaf.OrientLeafMesh(bUnify, s.nSide);
        EXPECT_EQ(bUnify, s.bUnify) << s.nSide << " " << s.fRoll;
    }
    // With U set the out rotation turns the other way.
    m_rig.SetFloat(eLeafRecordMeshesOutRotation, 0.5f);
    m_leaf.m_fAngleStartPercent = 0.25f;
    ExpectLeafNear(m_leaf.OrientLeafMesh(bUnify, 2).GetColumn(0), Y * -1.0f);
    m_leaf.m_fAngleStartPercent = 0.75f;
    ExpectLeafNear(m_leaf.OrientLeafMesh(bUnify, 2).GetColumn(0), Y);
}

TEST_F(LeafGeometryTest, MeshSkinLevelWindingPositionsAndOcclusion)
{
    // Vertex 0 at the mesh origin; levels of 3, 2 and 1 triangles.
    SetLeafTestMesh({OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(1.0f, 1.0f, 0.0f),
                     OxaVec3(0.0f, 1.0f, 0.0f), OxaVec3(-1.0f, 1.0f, 0.0f)},
                    {3, 2, 1});
    UseBuiltInMesh();
    m_rig.SetFloat(eLeafRecordLeavesSize, 2.0f);
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationCameraFacing); // the identity frame
    struct SLevelCase
    {
            float r;
            unsigned nCurve;
            uint32_t uiIndices;
    };
    for (const SLevelCase& s :
         {SLevelCase{0.0f, c_nCurveOne, 3u}, SLevelCase{1.0f, c_nCurveOne, 9u}, SLevelCase{0.5f, c_nCurveOne, 6u}})
    {
        m_rig.SetFloat(eLeafRecordLodMeshIndex, s.r);
        m_rig.Curve(eLeafRecordLodMeshIndex).SetPreset(s.nCurve);
        m_rig.Compute();
        EXPECT_EQ(m_rig.Skin()->m_uiNumIndices, s.uiIndices) << s.r;
    }
    // Empty finer levels fall back: level 2 empty takes level 1, both empty level 0.
    m_rig.SetFloat(eLeafRecordLodMeshIndex, 0.0f);
    m_model.m_aSimpleLeafMeshes[0].Lods[2] = SMeshLod();
    m_rig.Compute();
    EXPECT_EQ(m_rig.Skin()->m_uiNumIndices, 6u);
    m_model.m_aSimpleLeafMeshes[0].Lods[1] = SMeshLod();
    m_rig.Compute();
    EXPECT_EQ(m_rig.Skin()->m_uiNumIndices, 9u);

    // Positions: scaled by the width and placed at the leaf point; the origin vertex is raised by 0.001 width.
    const CSkin& skin = *m_rig.Skin();
    const OxaVec3 p = m_leaf.m_vecPosition;
    const float w = m_leaf.m_fWidth;
    EXPECT_EQ(w, 2.0f);
    ExpectLeafNear(skin.m_pVertices[0].in_vPosition.GetXYZ(), p + OxaVec3(0.0f, 0.0f, 0.001f * w));
    ExpectLeafNear(skin.m_pVertices[2].in_vPosition.GetXYZ(), p + OxaVec3(w, w, 0.0f));
    EXPECT_TRUE(CMeshChecker(skin).IsSound());

    // Flipped: mirrored in x, triangles and quads wound the other way.
    m_model.m_bQuadLeaves = true;
    m_model.m_aSimpleLeafMeshes[0].Lods[0].QuadIndices = {0, 1, 2, 3};
    m_rig.SetInt(eLeafRecordLeavesFlip, 1);
    m_leaf.m_uiSeedId = 0;
    m_rig.Compute();
    EXPECT_EQ(std::vector<uint32_t>(skin.m_pIndices, skin.m_pIndices + 3), (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_EQ(std::vector<uint32_t>(skin.m_pQuadIndices, skin.m_pQuadIndices + 4), (std::vector<uint32_t>{0, 3, 2, 1}));
    ExpectLeafNear(skin.m_pVertices[2].in_vPosition.GetXYZ(), p + OxaVec3(-w, w, 0.0f));
    EXPECT_TRUE(CMeshChecker(skin).IsSound());
    m_model.m_bQuadLeaves = false;
    m_rig.SetInt(eLeafRecordLeavesFlip, 0);
    m_rig.Compute();
    EXPECT_EQ(skin.m_pQuadIndices, nullptr);

    // Jitter with offset A 0: every vertex moves along its normal by q = 2 RandomTable[1] - 1 of the jitter.
    m_rig.SetFloat(eLeafRecordMeshesJitter, 0.5f);
    m_rig.SetFloat(eLeafRecordCardsLeafCardOffsetA, 0.0f);
    m_rig.Compute();
    const float q = 2.0f * RandomTable[1] - 1.0f;
    EXPECT_NEAR(q, 0.18569f, 1e-5f);
    EXPECT_NEAR(skin.m_pVertices[2].in_vPosition.z - p.z, q * 0.5f * w, 1e-5f);
    // With offset A 1 the table entry follows the vertex's mesh position: 1000 (x + y + z) for vertex 2 at (1, 1, 0).
    m_rig.SetFloat(eLeafRecordCardsLeafCardOffsetA, 1.0f);
    m_rig.Compute();
    const float q2 = 2.0f * RandomTable[2000 % (RandomTableSize - 1) + 1] - 1.0f;
    EXPECT_NEAR(skin.m_pVertices[2].in_vPosition.z - p.z, q2 * 0.5f * w, 1e-5f);
    m_rig.SetFloat(eLeafRecordCardsLeafCardOffsetA, 0.0f);

    // Dimming 1 with a constant-one curve: occlusion 0; dimming 0: 1.
    for (float fDimming : {0.0f, 1.0f})
    {
        m_rig.SetFloat(eLeafRecordAmbientOcclusionDimming, fDimming);
        m_rig.Compute();
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            EXPECT_EQ(skin.m_pVertexData[i].vecAmbientOcclusion.w, 1.0f - fDimming);
    }
}

TEST_F(LeafGeometryTest, MeshRowsReachingPastTheirVerticesGiveAnEmptySkin)
{
    SetLeafTestMesh({OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(1.0f, 1.0f, 0.0f)}, {1, 0, 0});
    m_model.m_aSimpleLeafMeshes[0].Lods[0].Indices = {0, 1, 7};
    UseBuiltInMesh();
    m_rig.Compute();
    ASSERT_NE(m_rig.Skin(), nullptr);
    EXPECT_EQ(m_rig.Skin()->m_uiNumVertices, 0u);
    EXPECT_FALSE(m_leaf.TestState(CNode::c_uiStateHasSkin));
    // Nothing of it reaches the buffers, the lists or the export.
    std::vector<CSkin*> vecSkins;
    m_leaf.CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_TRUE(vecSkins.empty());
    CTreeGeometry geometry(&m_model, SExportSettings());
    m_leaf.AddToGeometry(&geometry);
    EXPECT_TRUE(geometry.Items.empty());
}

TEST_F(LeafGeometryTest, MeshNormalsSmoothingPasses)
{
    SetLeafTestMesh(
        {OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(1.0f, 1.0f, 0.0f), OxaVec3(0.0f, 1.0f, 0.0f)},
        {2, 0, 0});
    UseBuiltInMesh();
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationCameraFacing);
    // The range curve has no effect when no pass runs.
    m_rig.Curve(eLeafRecordLightingRange).SetPreset(c_nCurveOne);
    m_rig.Compute();
    const CSkin& skin = *m_rig.Skin();
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        EXPECT_EQ(skin.m_pVertices[i].in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(skin.m_pVertices[i].in_vTangent, OxaVec3(1.0f, 0.0f, 0.0f));
    }
    // Puffiness 1 with a rising range: every normal points away from the centre of the leaf's vertices; with a
    // constant-one range every turned normal is lifted up (z' = 1 before the normalisation).
    m_rig.SetFloat(eLeafRecordLightingPuffiness, 1.0f);
    m_rig.Curve(eLeafRecordLightingRange).SetPreset(c_nCurveRising);
    m_leaf.ComputeGeometry();
    OxaVec3 c(0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        c = c + skin.m_pVertices[i].in_vPosition.GetXYZ();
    c = c * (1.0f / static_cast<float>(skin.m_uiNumVertices));
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        ExpectLeafNear(skin.m_pVertices[i].in_vNormal.GetXYZ(),
                       (skin.m_pVertices[i].in_vPosition.GetXYZ() - c).Normalized(), 1e-4f);
    m_rig.Curve(eLeafRecordLightingRange).SetPreset(c_nCurveOne);
    m_leaf.ComputeGeometry();
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        EXPECT_GT(skin.m_pVertices[i].in_vNormal.z, 0.7f);
    m_rig.SetFloat(eLeafRecordLightingPuffiness, 0.0f);

    // Local smoothing 1 with a rising range: every normal points from the node's point toward the leaf (here
    // along +X, a quarter turn from the mesh's normals); the tangent keeps its right angle to it.
    m_rig.Curve(eLeafRecordLightingRange).SetPreset(c_nCurveRising);
    m_rig.SetFloat(eLeafRecordLightingLocalSmoothing, 1.0f);
    m_leaf.m_vecPos = m_leaf.m_vecPosition - OxaVec3(2.0f, 0.0f, 0.0f);
    m_leaf.ComputeGeometry();
    const OxaVec3 d(1.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        ExpectLeafNear(skin.m_pVertices[i].in_vNormal.GetXYZ(), d);
        EXPECT_NEAR(Dot(skin.m_pVertices[i].in_vTangent, d), 0.0f, 1e-5f);
    }
    EXPECT_TRUE(CMeshChecker(skin).NormalsUnit());
    // Per vertex, each normal points from the node's point toward its own vertex.
    m_rig.SetInt(eLeafRecordLightingPerVertexSmoothing, 1);
    m_leaf.ComputeGeometry();
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        ExpectLeafNear(skin.m_pVertices[i].in_vNormal.GetXYZ(),
                       (skin.m_pVertices[i].in_vPosition.GetXYZ() - m_leaf.m_vecPos).Normalized(), 1e-4f);
    m_rig.SetInt(eLeafRecordLightingPerVertexSmoothing, 0);

    // Puffiness on a single vertex (at its own centroid) changes nothing.
    CSkin single;
    single.SetVertexCount(1);
    single.m_pVertices[0].in_vNormal.SetXYZ(OxaVec3(0.0f, 1.0f, 0.0f));
    m_rig.SetFloat(eLeafRecordLightingLocalSmoothing, 0.0f);
    m_rig.SetFloat(eLeafRecordLightingPuffiness, 1.0f);
    m_leaf.SmoothLeafMeshNormals(single, single.m_pVertices[0].in_vPosition.GetXYZ());
    EXPECT_EQ(single.m_pVertices[0].in_vNormal.GetXYZ(), OxaVec3(0.0f, 1.0f, 0.0f));
}

TEST_F(LeafGeometryTest, BuffersListsInstancesAndExport)
{
    m_rig.m_pGenerator->m_vecVertexBuffers.resize(1);
    m_rig.m_pGenerator->SetName("Leaves");
    const auto buffer = [this](bool bForce) {
        m_leaf.m_uiState = (m_leaf.m_uiState & ~0x430du) | CNode::c_uiStateHierarchyValid;
        m_leaf.AddToVertexBuffer(0, 0, 0, 1, bForce);
    };
    // A card of wind group "2" goes to kind 9, a mesh leaf of group "1" to kind 8.
    m_leaf.SetAuxPrimary(CLeafNode::c_nLeafGeometrySlot, CLeafNode::c_nGeometryCard);
    m_rig.SetInt(eLeafRecordWindGroup, 1);
    m_rig.Compute();
    buffer(true);
    ASSERT_NE(m_rig.Skin()->m_pVertexBuffer, nullptr);
    EXPECT_EQ(m_rig.Skin()->m_pVertexBuffer->m_nKind, 9);
    // The entry carries the statistics tag of leaves (20), whichever kind the leaf goes to.
    const auto tagOfKind = [this](int nKind) {
        for (const auto& [key, entry] : m_rig.m_pGenerator->m_vecVertexBuffers[0][0])
            if (key.m_nKind == nKind)
                return entry.m_nTag;
        return -1;
    };
    EXPECT_EQ(tagOfKind(9), 20);
    // A leaf adds no line, strip or batch counts of its own.
    for (const uint32_t uiCount : m_rig.Skin()->m_pVertexBuffer->m_auiCounters)
        EXPECT_EQ(uiCount, 0u);
    // A second call without the force flag does nothing.
    m_rig.Skin()->m_pVertexBuffer = nullptr;
    buffer(false);
    EXPECT_EQ(m_rig.Skin()->m_pVertexBuffer, nullptr);
    UseBuiltInMesh();
    m_rig.SetInt(eLeafRecordWindGroup, 0);
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationDefault);
    m_rig.Compute();
    buffer(true);
    ASSERT_NE(m_rig.Skin()->m_pVertexBuffer, nullptr);
    EXPECT_EQ(m_rig.Skin()->m_pVertexBuffer->m_nKind, 8);
    EXPECT_EQ(tagOfKind(8), 20);

    // The instance name falls back to the generator's name without a material.
    InstanceListMap mapInstances;
    m_leaf.ApplyCollisionResult(mapInstances);
    ASSERT_EQ(mapInstances.count("Leaves"), 1u);
    EXPECT_GT(mapInstances["Leaves"][0].m_fRadius, 0.0f);
    OxaVec3 vecCentre;
    m_leaf.GetLeafSize(false, true, vecCentre);
    EXPECT_EQ(OxaVec3(mapInstances["Leaves"][0].m_afCentre[0], mapInstances["Leaves"][0].m_afCentre[1],
                      mapInstances["Leaves"][0].m_afCentre[2]),
              vecCentre);

    // Export: every vertex carries the leaf's point in its anchor floats (written by the export itself); the item
    // is a mesh leaf with its width.
    for (uint32_t i = 0; i < m_rig.Skin()->m_uiNumVertices; ++i)
        m_rig.Skin()->m_pVertices[i].in_vAnchor.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
    CTreeGeometry geometry(&m_model, SExportSettings());
    m_leaf.AddToGeometry(&geometry);
    ASSERT_EQ(geometry.Items.size(), 1u);
    const STreeGeometryItem& sItem = *geometry.Items[0];
    EXPECT_EQ(sItem.Kind, 4);
    EXPECT_EQ(sItem.Owner, &m_leaf);
    EXPECT_EQ(sItem.Generator, m_rig.m_pGenerator.get());
    EXPECT_EQ(sItem.MeshID, CLeafNode::c_nGeometryBuiltIn);
    EXPECT_EQ(sItem.Skin, m_rig.Skin());
    EXPECT_FALSE(sItem.WindGroup);
    EXPECT_EQ(sItem.Scale, m_leaf.m_fWidth);
    EXPECT_EQ(OxaVec3(sItem.Position[0], sItem.Position[1], sItem.Position[2]), m_leaf.m_vecPosition);
    EXPECT_EQ(sItem.RotAngle, m_leaf.m_vecRotation.w);
    EXPECT_EQ(sItem.BoneID, m_leaf.GetBoneAt(m_leaf.m_uiSeedId, m_leaf.m_fAbsoluteStartPercent, 0.0f));
    for (uint32_t i = 0; i < m_rig.Skin()->m_uiNumVertices; ++i)
        EXPECT_EQ(m_rig.Skin()->m_pVertices[i].in_vAnchor.GetXYZ(), m_leaf.m_vecPosition);
    // A selected-only export skips the unselected leaf.
    CTreeGeometry selected(&m_model, SExportSettings());
    selected.SelectedOnly = true;
    m_leaf.AddToGeometry(&selected);
    EXPECT_TRUE(selected.Items.empty());

    // A dropped first level adds nothing to the buffers, the skin list or the export.
    m_rig.Curve(eLeafRecordLodKeep).SetPreset(c_nCurveRising);
    m_rig.SetFloat(eLeafRecordLodKeep, 0.0f);
    m_rig.SetFloat(eLeafRecordLodFuzziness, 0.5f);
    m_rig.Compute();
    ASSERT_TRUE(m_leaf.m_vecLods[0].m_uiFlags & SLeafLod::c_uiDropped);
    EXPECT_EQ(m_rig.Skin(), nullptr);
    EXPECT_FALSE(m_leaf.TestState(CNode::c_uiStateHasSkin));
    m_leaf.SetState(CNode::c_uiStateInVertexBuffer, false);
    buffer(true);
    EXPECT_FALSE(m_leaf.TestState(CNode::c_uiStateInVertexBuffer));
    std::vector<CSkin*> vecSkins;
    m_leaf.CollectVertexBufferSkins(0, vecSkins, true);
    EXPECT_TRUE(vecSkins.empty());
    CTreeGeometry dropped(&m_model, SExportSettings());
    m_leaf.AddToGeometry(&dropped);
    EXPECT_TRUE(dropped.Items.empty());
}

TEST_F(LeafGeometryTest, MeshFrameFollowsTheScenesForcesAndStaysARotation)
{
    const OxaVec3 X(1.0f, 0.0f, 0.0f), Y(0.0f, 1.0f, 0.0f), Z(0.0f, 0.0f, 1.0f);
    m_rig.SetFloat(eLeafRecordMeshesAlignment, 0.0f);
    m_rig.SetFloat(eLeafRecordMeshesHang, 0.0f);
    m_rig.SetFloat(eLeafRecordMeshesSensitivityAngle, 0.0f);
    m_rig.SetFloat(eLeafRecordMeshesSensitivityParentAmount, 0.0f);
    m_rig.SetFloat(eLeafRecordMeshesSensitivitySky, 0.0f);
    // A Direction force pulling along +X, after an entry whose force is gone.
    CForceObject force(&m_model);
    force.m_pType->SetClampedInt(CForceObject::eForceDirection);
    force.m_vecDirection = X;
    m_leaf.m_aForces.push_back(SNodeForce());
    SNodeForce sEntry;
    sEntry.pForce = &force;
    sEntry.fStrength = 1.0f;
    sEntry.bAllowed = true;
    m_leaf.m_aForces.push_back(sEntry);
    m_leaf.SetState(CNode::c_uiStateAllowForces, true);

    const auto expectRotation = [](const OxaMatrix3& F) {
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(F.GetColumn(i).Length(), 1.0f, 1e-5f) << i;
            EXPECT_NEAR(Dot(F.GetColumn(i), F.GetColumn((i + 1) % 3)), 0.0f, 1e-5f) << i;
        }
        EXPECT_NEAR(LeafFrameDeterminant(F), 1.0f, 1e-5f);
    };
    bool bUnify = false;
    // Default orientation: the face normal leans from +Z toward the pull, turning about Y, which stays.
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationDefault);
    m_leaf.m_matFrame = OxaMatrix3();
    OxaMatrix3 F = m_leaf.OrientLeafMesh(bUnify, 2);
    expectRotation(F);
    ExpectLeafNear(F.GetColumn(1), Y);
    EXPECT_GT(F.GetColumn(2).x, 0.05f);
    EXPECT_GT(F.GetColumn(2).z, 0.05f);
    EXPECT_NEAR(F.GetColumn(2).y, 0.0f, 1e-5f);
    // A placement frame off its right angles comes out a rotation: each axis freed of those before it.
    m_leaf.m_matFrame = OxaMatrix3::FromColumns(X, Y, OxaVec3(0.6f, 0.0f, 0.8f));
    F = m_leaf.OrientLeafMesh(bUnify, 2);
    expectRotation(F);
    EXPECT_GT(Dot(F.GetColumn(0), X), 0.9f);
    // Camera facing: the identity turned by the pull just the same.
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationCameraFacing);
    F = m_leaf.OrientLeafMesh(bUnify, 2);
    expectRotation(F);
    EXPECT_GT(F.GetColumn(2).x, 0.05f);
    // Sky sensitive: the length axis turns to the pull's side.
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationSkySensitive);
    m_leaf.m_matFrame = OxaMatrix3();
    F = m_leaf.OrientLeafMesh(bUnify, 2);
    expectRotation(F);
    // Without the force entries nothing turns the frame.
    m_leaf.m_aForces.clear();
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationDefault);
    F = m_leaf.OrientLeafMesh(bUnify, 2);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(F.m[i], OxaMatrix3().m[i]);
}

TEST_F(LeafGeometryTest, GlobalSmoothingTurnsNormalsOnlyWhenItsWeightIsSet)
{
    // One vertex with a sideways normal on a leaf above the parent's point, the anchor of global lighting.
    CSkin skin;
    skin.SetVertexCount(1);
    m_leaf.m_vecPosition = OxaVec3(0.0f, 0.0f, 3.0f);
    m_leaf.m_vecPos = m_leaf.m_vecPosition;
    m_rig.SetInt(eLeafRecordLightingGlobalStyle, 0);
    OxaVec3 vecAnchor;
    ASSERT_TRUE(m_leaf.FindGlobalLightingAnchor(vecAnchor));
    ASSERT_EQ(vecAnchor, m_rig.m_vecParentPoint);
    const auto smoothed = [&](float fGlobal) {
        skin.m_pVertices[0].in_vNormal.SetXYZ(OxaVec3(0.0f, 1.0f, 0.0f));
        m_rig.SetFloat(eLeafRecordLightingGlobalSmoothing, fGlobal);
        m_leaf.SmoothLeafMeshNormals(skin, OxaVec3(0.0f, 0.0f, 0.0f));
        return skin.m_pVertices[0].in_vNormal.GetXYZ();
    };
    // The rising range leaves a normal as it is: a full global pass points it away from the anchor.
    m_rig.Curve(eLeafRecordLightingRange).SetPreset(c_nCurveRising);
    ExpectLeafNear(smoothed(1.0f), OxaVec3(0.0f, 0.0f, 1.0f));
    // With no weight no pass runs, so not even the range (here lifting every normal) touches it.
    m_rig.Curve(eLeafRecordLightingRange).SetPreset(c_nCurveOne);
    EXPECT_EQ(smoothed(0.0f), OxaVec3(0.0f, 1.0f, 0.0f));
}

TEST_F(LeafGeometryTest, LeafRandomValueWrapsOverTheTableButItsFirstEntry)
{
    // The offset's 31-bit fixed-point value picks an entry past the first, wrapping over the other entries.
    struct SCase
    {
            uint32_t uiFixed;
            uint32_t uiEntry;
    };
    for (const SCase& c : {SCase{0u, 1u}, SCase{RandomTableSize - 2u, RandomTableSize - 1u},
                           SCase{RandomTableSize - 1u, 1u}, SCase{RandomTableSize, 2u}})
    {
        m_rig.SetFloat(eLeafRecordCardsLeafCardOffsetB, static_cast<float>(c.uiFixed) / 2147483648.0f);
        EXPECT_EQ(m_leaf.GetLeafRandomValue(), RandomTable[c.uiEntry]) << c.uiFixed;
    }
}

TEST_F(LeafGeometryTest, InstancesOfALeafWithAMaterialAreListedUnderTheMaterialsName)
{
    m_rig.m_pGenerator->SetName("Leaves");
    std::string strName = "Maple front";
    const int32_t nMaterial =
        m_model.GetAssets().m_asMaterials[static_cast<size_t>(m_model.GetAssets().AddMaterial(strName, -1))].ID;
    m_rig.SetInt(eLeafRecordLeavesType, nMaterial);
    UseBuiltInMesh();
    m_rig.Compute();
    InstanceListMap mapInstances;
    m_leaf.ApplyCollisionResult(mapInstances);
    EXPECT_EQ(mapInstances.count("Leaves"), 0u);
    ASSERT_EQ(mapInstances.count("Maple front"), 1u);
    EXPECT_EQ(mapInstances["Maple front"].size(), 1u);
}
