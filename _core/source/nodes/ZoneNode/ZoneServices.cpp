// What a zone answers the rest of the system besides its placement and anchors: its skins for the generator's
// buffers, the view and the export, the generator rows the property pane shows, the sizes and alignment its
// children read, ray casts onto its mesh, its level-of-detail basis, lightmap resets and its six handles.
#include "nodes/ZoneNode/ZoneNode.h"

#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/PlacementHandles.h"
#include "nodes/core/PresetCurves.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int32_t c_nZoneKindWindMesh = 0;
constexpr int32_t c_nZoneKindMesh = 15;
constexpr int32_t c_nZoneKindOutline = 16;
constexpr int32_t c_nZoneKindDisc = 17;
constexpr int32_t c_nZoneMeshCode = 14;
constexpr int32_t c_nZoneExportKind = 6;
// Exactly the valid-geometry bit of: placement and geometry dirty, culled by generation, deleted, valid geometry.
constexpr uint32_t c_uiZoneBufferTestBits = 0x430Cu;
constexpr uint32_t c_uiZoneBufferPassBits = 0x4000u;
constexpr uint32_t c_uiZoneDrawVertexFrames = 0x100u;

// The generator's row of a record in its property list, or null.
OxaProperty* ZoneRow(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)] : nullptr;
}

// A row's generator-wide value: a curve's Value, else the number.
float ZoneRowValue(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = ZoneRow(vecProperties, nRecord);
    if (pProperty == nullptr)
        return 0.0f;
    return pProperty->IsSplineProperty() ? static_cast<const CSplineProperty*>(pProperty)->m_fValue
                                         : static_cast<float>(pProperty->GetFloat());
}

bool ZoneRowOn(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = ZoneRow(vecProperties, nRecord);
    return pProperty != nullptr && pProperty->GetClampedBool();
}

// While an image of the tree is rendered or the beauty render is on, only zone meshes in the model show.
bool IsZoneRenderingModelOnly()
{
    return g_pSysApp->IsOverlayHidden() || g_pSysApp->IsBeautyRender();
}
} // namespace

void CZoneNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if ((m_uiState & c_uiZoneBufferTestBits) != c_uiZoneBufferPassBits || !TestState(c_uiStateValidPosition))
        return;
    const bool bInModel = GetNodeEffectiveBool(*this, eRecordIncludeInModel);
    if (IsZoneRenderingModelOnly() && (!bInModel || !HasMeshSkins()))
        return;
    if (m_pGenerator == nullptr || (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot))
        return;
    if (IsHiddenOrConcealed() || m_pGenerator->IsHiddenOrConcealed())
        return;
    if (HasMeshSkins())
    {
        if (m_vecLodSkins.empty())
            return;
        CSkin& skin = m_vecLodSkins[0];
        skin.m_cBounds = GetBoundingBox();
        const int32_t nKind = GetNodeEffectiveBool(*this, eRecordApplyWind) ? c_nZoneKindWindMesh : c_nZoneKindMesh;
        const uint32_t uiMaterial = bInModel ? static_cast<uint32_t>(GetMeshMaterial()) : 0u;
        m_pGenerator->AddSkinToVertexBuffer(nKind, nNodeIndex, c_nZoneMeshCode, nLod, nSlot, uiMaterial, &skin, 0, 0,
                                            0);
    }
    else
    {
        m_pGenerator->AddSkinToVertexBuffer(c_nZoneKindOutline, nNodeIndex, -1, nLod, nSlot, 0, &m_sOutlineSkin, 0, 0,
                                            0);
        m_pGenerator->AddSkinToVertexBuffer(c_nZoneKindDisc, nNodeIndex, -1, nLod, nSlot, 0, &m_sDiscSkin, 0, 0, 0);
    }
    SetState(c_uiStateInVertexBuffer, true);
}

void CZoneNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if (TestState(c_uiStateCulledByGeneration | c_uiStateDeleted))
        return;
    const bool bPlaced = TestState(c_uiStateValidPosition);
    const bool bModelMesh = HasMeshSkins() && GetNodeEffectiveBool(*this, eRecordIncludeInModel);
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (!bPlaced || (pModel != nullptr && pModel->m_bVisibilityRender && !bModelMesh) ||
        (IsZoneRenderingModelOnly() && !bModelMesh))
        return;
    const bool bHidden = IsHiddenOrConcealed() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed());
    if (bHidden && !bForce)
        return;
    if (HasMeshSkins())
    {
        if (nLod >= 0 && static_cast<size_t>(nLod) < m_vecLodSkins.size())
            vecSkins.push_back(&m_vecLodSkins[static_cast<size_t>(nLod)]);
        return;
    }
    if (!bForce)
        vecSkins.push_back(&m_sOutlineSkin);
    vecSkins.push_back(&m_sDiscSkin);
}

void CZoneNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if (TestState(c_uiStateCulledByGeneration | c_uiStateDeleted))
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bShown = !IsHiddenOrConcealed() && m_pGenerator != nullptr && !m_pGenerator->IsHiddenOrConcealed();
    if (bShown && (IsSelected() || m_pGenerator->IsSelected()) && pModel != nullptr && nLod >= 0 &&
        static_cast<size_t>(nLod) < m_vecLodSkins.size() && (pModel->m_uiDrawFlags & c_uiZoneDrawVertexFrames) != 0)
        m_vecLodSkins[static_cast<size_t>(nLod)].DrawVertexFrames(false, nullptr, false, 1.0f);
    if (bFlag && m_pGenerator != nullptr && !m_pGenerator->m_bSkipped)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

bool CZoneNode::IsDisplayable(bool bCheckAncestors)
{
    if (!TestState(c_uiStateValidPosition) || TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) ||
        IsHiddenOrConcealed() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed()))
        return false;
    return !bCheckAncestors || AreAncestorsPlaced();
}

void CZoneNode::CollectProxyGeometry(WorldInstanceMap& mapInstances, int nNameSource, OxaBox& boxBounds,
                                     const std::string& strFolder)
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bShown = pModel != nullptr && (pModel->m_uiDrawFlags & 0x1000u) != 0 &&
                        !TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted) &&
                        !IsHiddenOrConcealed() && !m_pGenerator->IsHiddenOrConcealed() &&
                        TestState(c_uiStateValidPosition);
    // Only a box that holds something: an unset corner (at the float limit) would stretch the bounds to it.
    const OxaBox& box = GetBoundingBox();
    bool bFinite = box.IsValid();
    for (const OxaVec3& vecCorner : {box.m_vecMin, box.m_vecMax})
        for (const float fValue : {vecCorner.x, vecCorner.y, vecCorner.z})
            bFinite = bFinite && std::fabs(fValue) != FLT_MAX;
    if (bShown && bFinite)
        boxBounds.ExpandToInclude(box);
    CNode::CollectProxyGeometry(mapInstances, nNameSource, boxBounds, strFolder);
}

bool CZoneNode::IsPlacementHelper() const
{
    // Selecting a disc zone shows its handles; a mesh zone is picked like geometry.
    return !HasMeshSkins();
}

float CZoneNode::GetLength() const
{
    return std::sqrt(m_fArea);
}

float CZoneNode::GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const
{
    if (!ZoneRowOn(vecProperties, eRecordMeshesEnable))
    {
        // The radius of a disc of the zone's area.
        const float r = ZoneRowValue(vecProperties, eRecordRadius);
        return std::sqrt(r * r * 6.2831855f);
    }
    if (pGenerator == nullptr || pGenerator->m_vecNodes.empty())
        return 0.0f;
    float fSum = 0.0f;
    for (const CNode* pNode : pGenerator->m_vecNodes)
        if (pNode != nullptr)
            fSum += pNode->GetLength();
    return fSum / static_cast<float>(pGenerator->m_vecNodes.size());
}

float CZoneNode::GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const
{
    const float fMax = ZoneRowValue(vecProperties, eRecordMaxDistance);
    const float fMin = ZoneRowValue(vecProperties, eRecordMinDistance);
    return 1.0f + std::fabs(std::max(fMax, fMin) - fMin);
}

bool CZoneNode::RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                              SSkinVertexData& sData, uint32_t /*uiSeedId*/, int* pHintTriangle, float /*fLodFraction*/,
                              float fMaxDistance)
{
    if (pHintTriangle != nullptr)
        *pHintTriangle = 0;
    if (!HasMeshSkins() || m_vecLodSkins.empty())
        return false;
    const float afRay[6] = {vecOrigin.x, vecOrigin.y, vecOrigin.z, vecDirection.x, vecDirection.y, vecDirection.z};
    float fDistance = 0.0f;
    return m_vecLodSkins[0].IntersectRayFrom(afRay, sVertex, sData, fDistance, 0, fMaxDistance, 1.0f, true, false) &&
           fDistance <= 20.0f * fMaxDistance;
}

void CZoneNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator != nullptr)
    {
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

OxaVec3 CZoneNode::GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                          float fPosition) const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetVertexColorAtAnchor(nAnchorIndex, bEndPlacement, vecPos, fPosition)
                              : CNode::GetVertexColorAtAnchor(nAnchorIndex, bEndPlacement, vecPos, fPosition);
}

int CZoneNode::GetGeometryType() const
{
    return 9;
}

bool CZoneNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                           bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    if (pProperty == nullptr)
        return true;
    const auto it = std::find(vecProperties.begin(), vecProperties.end(), pProperty);
    const int k = it != vecProperties.end() ? static_cast<int>(it - vecProperties.begin()) : -1;
    if (k == eRecordDistance || (k >= eRecordAoOffset && k <= eRecordAoMax))
        return false;
    const std::string& strName = pProperty->GetName();
    if (!ZoneRowOn(vecProperties, eRecordMeshesEnable))
    {
        const bool bMeshRow = k == eRecordMeshSize || k == eRecordUseActualSize || k == eRecordIncludeInModel ||
                              k == eRecordMeshes || (k >= eRecordInfluenceOfForces && k <= eRecordPlaceAtOrigin);
        if (bMeshRow || strName.find("Meshes:Meshes") != std::string::npos)
            return false;
    }
    const bool bInModel = ZoneRowOn(vecProperties, eRecordIncludeInModel);
    if (k == eRecordMeshSize)
        pProperty->SetEnabled(!ZoneRowOn(vecProperties, eRecordUseActualSize));
    else if (k == eRecordIterationScale)
        pProperty->SetEnabled(ZoneRowOn(vecProperties, eRecordAdaptToMasks));
    else if (k == eRecordApplyWind)
        pProperty->SetEnabled(bInModel);
    if (strName.find("Material") != std::string::npos)
        pProperty->SetEnabled(bInModel);
    return true;
}

int CZoneNode::GetAlignmentMode() const
{
    return GetNodeEffectiveOption(*this, eRecordAlignStyle);
}

float CZoneNode::GetAlignmentStrength() const
{
    return GetNodeEffectiveFloat(*this, eRecordAlignAmount);
}

void CZoneNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this))
        return;
    const int nLod = pGeometry->CurrentLod;
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecLodSkins.size() || !IsShownWithAncestors(false) ||
        !GetNodeEffectiveBool(*this, eRecordIncludeInModel))
        return;
    CSkin& skin = m_vecLodSkins[static_cast<size_t>(nLod)];
    if (skin.m_uiNumIndices == 0)
        return;
    STreeGeometryItem sItem;
    sItem.Kind = c_nZoneExportKind;
    sItem.Owner = this;
    sItem.Generator = m_pGenerator;
    sItem.MaterialID = GetMeshMaterial();
    sItem.Skin = &skin;
    sItem.LightmapWeight = GetNodeEffectiveFloat(*this, eRecordLightmapWeight);
    // The zone mesh moves with the bone of its place on the parent.
    const CNode* pParent = GetParentNode();
    skin.SetAllBoneIds(pParent != nullptr ? pParent->GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent,
                                                                GetPlacementOffset(ePlacementEditPosition))
                                          : 0);
    pGeometry->AddSkinItem(sItem);
}

void CZoneNode::BuildLodBasis(CGenerator* pGenerator, const std::vector<CSplineProperty*>& vecCurves)
{
    if (pGenerator == nullptr || vecCurves.empty() || vecCurves.front() == nullptr)
        return;
    CSplineProperty& curve = *vecCurves.front();
    curve.EnsureParentSpline();
    const SLodBounds sBounds = ComputeLodBounds(curve);
    m_mapLodBasis[pGenerator] = {sBounds.m_fUpper, sBounds.m_fLower};
}

const LeafLodBasis* CZoneNode::GetZoneLodBasis(const CGenerator* pGenerator) const
{
    return FindLeafLodBasis(m_mapLodBasis, pGenerator, GetName());
}

void CZoneNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + 6);
    UpdateManipulators(vecHandles, nullptr);
}

void CZoneNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    // The arcs turn about the frame of the zone's place on its parent; the arrows follow its own frame.
    OxaMatrix3 matPlacement = m_matFrame;
    CNode* pParent = GetParentNode();
    if (pParent != nullptr && pParent->GetLength() > 0.0f)
    {
        OxaVec3 vecPos;
        OxaMatrix3 matFrame;
        OxaMatrix3 matAttach;
        float fDistance = 0.0f;
        float fRadius = 0.0f;
        const float t =
            std::clamp(m_fAbsoluteStartPercent + GetPlacementOffset(ePlacementEditPosition), 0.0f, 1.0f);
        const float fRoll = m_fAngleStartPercent + GetPlacementOffset(ePlacementEditRotation);
        if (pParent->EvaluateFrame(m_nAnchorIndex, vecPos, matFrame, matAttach, fDistance, t, fRoll, fRadius, nullptr,
                                   m_uiSeedId, m_pGenerator, 1))
            matPlacement = matFrame;
    }
    static const SPlacementHandleStyle s_sStyle = {{"Out rotation", "Right rotation", "Up rotation"},
                                                   {eRecordOutRotation, eRecordRightRotation, eRecordUpRotation},
                                                   1.5f,
                                                   0.0225f,
                                                   15.0f};
    FillPlacementHandles(*this, vecHandles, s_sStyle, m_vecPos, matPlacement, m_matFrame);
}

int CZoneNode::GetManipulatorMode() const
{
    return 0;
}

void CZoneNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({eRecordLightmapWeight});
    CNode::ResetLightmapScalars();
}

void CZoneNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    ResetPresetWeightFlat(FindPresetCurve(vecProperties, "Lightmap:Weight"), 1.0f);
}
