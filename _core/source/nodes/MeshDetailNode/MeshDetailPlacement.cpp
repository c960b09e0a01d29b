// The mesh detail's placement: its material and mesh for the season, the attachment point snapped onto the
// parent's surface along the placement frame's Y axis, and the oriented frame: the placement frame turned by the
// node's rotations (in turns), with flat meshes stood up across the surface.
#include "nodes/MeshDetailNode/MeshDetailNode.h"

#include "assets/MeshRecords.h"
#include "nodes/core/SeasonMaterialLookup.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr float c_fMeshDetailDegreesToRadians = 0.017453292f;

// The level-0 box of a mesh that lies flat (or has no usable box): such a mesh is stood up about the frame's X axis.
bool IsFlatBox(const OxaBox& box)
{
    const OxaVec3& a = box.m_vecMin;
    const OxaVec3& b = box.m_vecMax;
    const bool bSentinel = a.x == FLT_MAX || a.y == FLT_MAX || a.z == FLT_MAX || b.x == -FLT_MAX ||
                           b.y == -FLT_MAX || b.z == -FLT_MAX;
    return bSentinel || b.x < a.x || b.y < a.y || b.z < a.z || b.z - a.z == 0.0f;
}

// Turns the frame's axes i and j (the two other than the turning axis, in cyclic order) by fDegrees.
void TurnFrameAxes(OxaMatrix3& matFrame, int i, int j, float fDegrees)
{
    if (fDegrees == 0.0f)
        return;
    const float c = std::cos(fDegrees * c_fMeshDetailDegreesToRadians);
    const float s = std::sin(fDegrees * c_fMeshDetailDegreesToRadians);
    OxaVec3 axes[3] = {matFrame.GetColumn(0), matFrame.GetColumn(1), matFrame.GetColumn(2)};
    const OxaVec3 a = axes[i];
    const OxaVec3 b = axes[j];
    axes[i] = a * c + b * s;
    axes[j] = b * c - a * s;
    matFrame = OxaMatrix3::FromColumns(axes[0], axes[1], axes[2]);
}
} // namespace

bool CMeshDetailNode::ComputePlacement()
{
    // 1.
    EmptySkin(MainSkin());
    EmptySkin(SecondSkin());
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    m_fSize = 0.0f;
    m_nMainWeightMarker = 0;
    m_nSecondWeightMarker = 0;
    // 2.
    if (TestState(c_uiStateEndPlacement))
        return false;
    // 3.
    PrepareGrowthState();
    // 4.
    if (!PlaceOnParent(nullptr))
        return false;
    // 5, 6. A node its season dropped gets -9 for both.
    GetSeasonMaterialForNode(m_pPropertyValues[eMeshDetailRecordMeshMaterial], this, eMeshDetailRecordMeshMaterial,
                             m_aEdits, &m_anAux[c_nMaterialSlot + 1], m_nMaterialId, m_nMeshId, false, nullptr);
    ResolveMeshSelector();
    // 7.
    if (SSurfaceGrowthState* pState = GetGrowth())
    {
        pState->m_fParentPosition = GetClampedStartPercent();
        pState->m_fAngleFraction = GetAngleWithEdit();
        pState->m_vecGrownPosition = m_vecPos;
    }
    m_vecPlacementPoint = m_vecPos;
    m_matPlacementFrame = m_matFrame;
    // 8. The snap along the placement frame's Y axis onto the parent's surface.
    const OxaVec3 vecAxis = m_matFrame.GetColumn(1);
    float t = 0.0f;
    OxaVec3 vecNormal;
    uint32_t uiTriangle = 0;
    float fU = 0.0f, fV = 0.0f;
    if (vecAxis.Length() > 0.0f && CastAtParentSurface(m_vecPos, vecAxis.Normalized(), t, vecNormal, uiTriangle, fU, fV))
        m_vecPos = m_vecPos + vecAxis.Normalized() * t;
    // 9.
    const SMeshInfo* pMesh = FindNodeMesh();
    const float fCorrection = pMesh != nullptr && !pMesh->Lods.empty() && IsFlatBox(pMesh->Lods[0].Extents) ? -90.0f : 0.0f;
    // 10.
    TurnFrameAxes(m_matFrame, 1, 2, 360.0f * EffectiveFloat(eMeshDetailRecordPlacementRotationX) + fCorrection);
    TurnFrameAxes(m_matFrame, 2, 0, 360.0f * EffectiveFloat(eMeshDetailRecordPlacementRotationY));
    TurnFrameAxes(m_matFrame, 0, 1, 360.0f * EffectiveFloat(eMeshDetailRecordPlacementRotationZ));
    // 11.
    SetState(c_uiStateValidPosition, true);
    return true;
}
