// The decal's placement: its material and cut-out mesh for the season, the attachment point snapped onto the
// parent's surface along the node's Y axis, and the orientation of the mesh on it.
#include "nodes/DecalNode/DecalNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "model/TreeModel.h"
#include "nodes/core/SeasonMaterialLookup.h"

#include <cmath>

namespace
{
constexpr float c_fDecalDegreesToRadians = 0.017453292f;

bool IsFiniteBox(const OxaBox& box)
{
    const OxaVec3& a = box.m_vecMin;
    const OxaVec3& b = box.m_vecMax;
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(b.x) &&
           std::isfinite(b.y) && std::isfinite(b.z) && a.x <= b.x && a.y <= b.y && a.z <= b.z;
}
} // namespace

bool CDecalNode::ComputePlacement()
{
    // 1.
    EmptySkin(MainSkin());
    SetState(c_uiStateValidPosition | c_uiStateHasSkin | c_uiStateHiddenByGrowth, false);
    m_fSize = 0.0f;
    // 2.
    if (TestState(c_uiStateEndPlacement))
        return false;
    // 3.
    PrepareGrowthState();
    // 4.
    if (!PlaceOnParent(nullptr))
        return false;

    // 5. A node its season dropped gets -9 for both, with message 97.
    GetSeasonMaterialForNode(m_pPropertyValues[eDecalRecordMeshMaterial], this, eDecalRecordMeshMaterial, m_aEdits,
                             &m_anAux[c_nMaterialSlot + 1], m_nMaterialId, m_nMeshId, false, nullptr);
    // 6.
    ResolveMeshSelector();
    // 7.
    if (SSurfaceGrowthState* pState = GetGrowth())
    {
        pState->m_fParentPosition = GetClampedStartPercent();
        pState->m_fAngleFraction = GetAngleWithEdit();
        pState->m_vecGrownPosition = m_vecPos;
    }
    // 8.
    m_vecPlacementPoint = m_vecPos;
    // 9. The snap along the node's Y axis onto the parent's surface.
    const OxaVec3 vecAxis = TransformByMatrix3x3(OxaVec3(0.0f, 1.0f, 0.0f), m_matFrame);
    float t = 0.0f;
    OxaVec3 vecNormal;
    uint32_t uiTriangle = 0;
    float fU = 0.0f, fV = 0.0f;
    if (vecAxis.Length() > 0.0f && CastAtParentSurface(m_vecPos, vecAxis.Normalized(), t, vecNormal, uiTriangle, fU, fV))
        m_vecPos = m_vecPos + vecAxis.Normalized() * t;
    // 10.
    m_matPlacementFrame = m_matFrame;

    // 11. The mesh's plane: a mesh with depth turns about its Y axis; a flat one (and the grid) lies across the
    // node's Y axis, turned about it.
    const SMeshInfo* pMesh = FindNodeMesh();
    const int k = ChooseMeshLevel(pMesh, ProfileValue(eDecalRecordDynamicLODMeshIndex, 0.0f));
    const float fTheta = EffectiveFloat(eDecalRecordDecalOrientation) * 360.0f;
    const SMeshLod* pLevel =
        pMesh != nullptr && k >= 0 && static_cast<size_t>(k) < pMesh->Lods.size() ? &pMesh->Lods[static_cast<size_t>(k)]
                                                                                 : nullptr;
    const OxaVec3 vecExtent = pLevel != nullptr ? pLevel->Extents.m_vecMax - pLevel->Extents.m_vecMin : OxaVec3();
    if (pLevel != nullptr && IsFiniteBox(pLevel->Extents) && vecExtent.z != 0.0f)
    {
        if (vecExtent.y == 0.0f || vecExtent.x != 0.0f)
            m_matFrame.RotateY(fTheta);
        else
        {
            m_matFrame.RotateZ(90.0f);
            m_matFrame.RotateX(fTheta);
        }
    }
    else
    {
        const OxaVec3 R0 = m_matFrame.GetColumn(0);
        const OxaVec3 R1 = -m_matFrame.GetColumn(2);
        const OxaVec3 R2 = m_matFrame.GetColumn(1);
        const float c = std::cos(fTheta * c_fDecalDegreesToRadians);
        const float s = std::sin(fTheta * c_fDecalDegreesToRadians);
        m_matFrame = fTheta != 0.0f ? OxaMatrix3::FromColumns(R0 * c + R1 * s, R1 * c - R0 * s, R2)
                                    : OxaMatrix3::FromColumns(R0, R1, R2);
    }
    // 12.
    SetState(c_uiStateValidPosition, true);
    return true;
}
