// The proxy node's placement and geometry (spike or mesh with its collision sphere), its vertex-buffer and
// overlay hooks, its six handles and its instances for the world-building export.
#include "nodes/ProxyNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/MeshLevelCopy.h"
#include "nodes/core/PlacementHandles.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

namespace
{
constexpr float c_fProxyDegreesToRadians = 0.017453292f;

// A rotation setting (a fraction of a full turn) in radians.
float ProxyTurn(float fFraction)
{
    return fFraction * 360.0f * c_fProxyDegreesToRadians;
}

void SetProxyVec4(OxaVec4& vecOut, const OxaVec3& vec, float w)
{
    vecOut = OxaVec4(vec.x, vec.y, vec.z, w);
}
} // namespace

OxaBox CProxyNode::StoreSkinBounds()
{
    OxaBox box;
    m_sSkin.ExpandBounds(box);
    SetBoundingBox(box);
    return box;
}

bool CProxyNode::ComputePlacement()
{
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageDeprecated, this);
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    const bool bPlaced = PlaceOnParent(nullptr);
    if (!bPlaced)
    {
        m_sSkin.m_uiNumVertices = 0;
        m_sSkin.m_uiNumIndices = 0;
    }
    else
    {
        // The frame turns about its own third axis (up), then the turned second axis (out), then the twice turned
        // first axis (right); a turn of 0 is skipped.
        OxaVec3 vecX = m_matFrame.GetColumn(0);
        OxaVec3 vecY = m_matFrame.GetColumn(1);
        OxaVec3 vecZ = m_matFrame.GetColumn(2);
        const float u = ProxyTurn(GetNodeEffectiveFloat(*this, eRecordRotationUp));
        const float o = ProxyTurn(GetNodeEffectiveFloat(*this, eRecordRotationOut));
        const float r = ProxyTurn(GetNodeEffectiveFloat(*this, eRecordRotationRight));
        if (u != 0.0f)
        {
            const OxaVec3 vecNewX = vecX * std::cos(u) + vecY * std::sin(u);
            vecY = vecY * std::cos(u) - vecX * std::sin(u);
            vecX = vecNewX;
        }
        if (o != 0.0f)
        {
            const OxaVec3 vecNewX = vecX * std::cos(o) - vecZ * std::sin(o);
            vecZ = vecX * std::sin(o) + vecZ * std::cos(o);
            vecX = vecNewX;
        }
        if (r != 0.0f)
        {
            const OxaVec3 vecNewY = vecY * std::cos(r) + vecZ * std::sin(r);
            vecZ = vecZ * std::cos(r) - vecY * std::sin(r);
            vecY = vecNewY;
        }
        m_matFrame = OxaMatrix3::FromColumns(vecX, vecY, vecZ);
        m_vecPos = m_vecPos - vecZ * GetScaledSink();
        SetState(c_uiStateValidPosition, true);
    }
    StoreSkinBounds();
    return bPlaced;
}

void CProxyNode::BuildSpike()
{
    m_sSkin.SetVertexCount(4);
    m_sSkin.SetTriangleIndexCount(9);
    const OxaVec3 vecX = m_matFrame.GetColumn(0);
    const OxaVec3 vecY = m_matFrame.GetColumn(1);
    const OxaVec3 vecZ = m_matFrame.GetColumn(2);
    // The base corners at 0, 240 and 120 degrees, then the apex.
    const OxaVec3 avecDirections[4] = {vecX, vecX * -0.50000006f - vecY * 0.8660254f,
                                       vecX * -0.4999999f + vecY * 0.86602545f, vecZ};
    const OxaVec2 avecTexCoords[4] = {OxaVec2(1.0f, 0.0f), OxaVec2(-0.50000006f, -0.8660254f),
                                      OxaVec2(-0.4999999f, 0.86602545f), OxaVec2(0.5f, 0.5f)};
    float afWind[12];
    CStartNode::GetGroundWindValues(afWind);
    for (int i = 0; i < 4; ++i)
    {
        SSkinVertex& sVertex = m_sSkin.m_pVertices[i];
        const OxaVec3 vecPos = m_vecPos + avecDirections[i] * (i == 3 ? m_fSpikeHeight : m_fSpikeRadius);
        SetProxyVec4(sVertex.in_vPosition, vecPos, 1.0f);
        SetProxyVec4(sVertex.in_vNormal, avecDirections[i], 0.0f);
        sVertex.in_vBinormal = OxaVec4(0.0f, 1.0f, 0.0f, 0.0f);
        sVertex.in_vTangent = OxaVec3(1.0f, 0.0f, 0.0f);
        sVertex.in_vTexCoords = OxaVec4(avecTexCoords[i].x, avecTexCoords[i].y, 0.0f, 0.0f);
        sVertex.in_vLodData = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        sVertex.in_vAnchor = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        sVertex.SetWindData(afWind);
    }
    // The three sides; the spike has no base.
    static constexpr uint32_t c_auiSpikeIndices[9] = {0, 3, 1, 1, 3, 2, 2, 3, 0};
    std::copy(std::begin(c_auiSpikeIndices), std::end(c_auiSpikeIndices), m_sSkin.m_pIndices);
}

bool CProxyNode::CopyMesh(int32_t nMeshId)
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(nMeshId) : nullptr;
    if (pMesh == nullptr || pMesh->Lods.empty() || pMesh->Lods[0].Indices.empty())
        return false;
    const SMeshLod& sLevel = pMesh->Lods[0];
    const float k = sLevel.OrigScale * GetEffectiveSizeScalar();
    const OxaVec3 vecX = m_matFrame.GetColumn(0);
    const OxaVec3 vecY = m_matFrame.GetColumn(1);
    const OxaVec3 vecZ = m_matFrame.GetColumn(2);
    const auto toFrame = [&](const OxaVec3& v) { return vecX * v.x + vecY * v.y + vecZ * v.z; };
    const uint32_t uiVertices = static_cast<uint32_t>(sLevel.Vertices.size());
    m_sSkin.SetVertexCount(uiVertices);
    CopyMeshLevelIndices(sLevel, m_sSkin);
    for (uint32_t i = 0; i < uiVertices; ++i)
    {
        const SMeshVertex& sMeshVertex = sLevel.Vertices[i];
        SSkinVertex& sVertex = m_sSkin.m_pVertices[i];
        const OxaVec3 vecPos = m_vecPos + toFrame(sMeshVertex.Position) * k;
        sVertex.in_vPosition = OxaVec4(vecPos.x, vecPos.y, vecPos.z, sVertex.in_vPosition.w);
        SetProxyVec4(sVertex.in_vNormal, toFrame(sMeshVertex.Normal), sVertex.in_vNormal.w);
        SetProxyVec4(sVertex.in_vBinormal, toFrame(sMeshVertex.Binormal), sVertex.in_vBinormal.w);
        sVertex.in_vTangent = toFrame(sMeshVertex.Tangent);
        sVertex.in_vTexCoords.x = sMeshVertex.TexCoord.x;
        sVertex.in_vTexCoords.y = sMeshVertex.TexCoord.y;
        sVertex.in_vTexCoords.z = 0.0f;
        sVertex.in_vBranchWindAlpha = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        sVertex.in_vBranchWindBeta = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        sVertex.in_vBranchWindGamma = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        SSkinVertexData& sData = m_sSkin.m_pVertexData[i];
        sData.vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        std::fill(std::begin(sData.afNodeValues0), std::end(sData.afNodeValues0), 0.0f);
    }
    return true;
}

void CProxyNode::ComputeGeometry()
{
    SetState(c_uiStateHasSkin, false);
    if (!TestState(c_uiStateValidPosition))
    {
        m_fCollisionRadius = 0.0f;
        StoreSkinBounds();
        return;
    }
    const float fSize = GetEffectiveSizeScalar();
    m_fSpikeHeight = fSize * GetNodeEffectiveFloat(*this, eRecordSpikeHeight);
    m_fSpikeRadius = fSize * GetNodeEffectiveFloat(*this, eRecordSpikeRadius);
    const int32_t nMeshId = GetShownMeshId();
    const bool bUseSpikeRadius = nMeshId == 0;
    if (bUseSpikeRadius || !CopyMesh(nMeshId))
        BuildSpike();

    OxaBox box;
    m_sSkin.ExpandBounds(box);
    if (!box.IsValid())
        box = OxaBox(m_vecPos, m_vecPos);
    float fRadius = m_fSpikeRadius;
    if (!bUseSpikeRadius)
    {
        fRadius = 0.0f;
        for (int nCorner = 0; nCorner < 8; ++nCorner)
            fRadius = std::max(fRadius, (box.GetCorner(nCorner) - m_vecPos).Length());
    }
    m_fCollisionRadius = fRadius * GetNodeEffectiveFloat(*this, eRecordCollisionGlobalScale);
    m_fCollisionWeight = GetNodeEffectiveFloat(*this, eRecordCollisionWeightScale);
    SetState(c_uiStateHasSkin, true);
    StoreSkinBounds();
}

void CProxyNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if (!TestState(c_uiStateHierarchyValid) ||
        TestState(c_uiStatePlacementDirty | c_uiStateGeometryDirty | c_uiStateCulledByGeneration | c_uiStateDeleted))
        return;
    if (m_pGenerator == nullptr || (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot))
        return;
    if (IsHiddenOrConcealed() || m_pGenerator->IsHiddenOrConcealed() || TestState(c_uiStateCulled))
        return;
    m_sSkin.m_cBounds = GetBoundingBox();
    m_pGenerator->AddSkinToVertexBuffer(18, nNodeIndex, 2, nLod, nSlot, static_cast<uint32_t>(GetBufferMaterial()),
                                        &m_sSkin, 1, 0, 0);
    SetState(c_uiStateInVertexBuffer, true);
}

void CProxyNode::CollectVertexBufferSkins(int /*nLod*/, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if (TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted))
        return;
    const bool bHidden = IsHiddenOrConcealed() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed());
    if (bHidden && !bForce)
        return;
    vecSkins.push_back(&m_sSkin);
}

int CProxyNode::GetBufferExtraCount() const
{
    return 1;
}

void CProxyNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if (TestState(c_uiStateCulledByGeneration | c_uiStateDeleted))
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bShown = !IsHiddenOrConcealed() && m_pGenerator != nullptr && !m_pGenerator->IsHiddenOrConcealed();
    if (bShown && (IsSelected() || m_pGenerator->IsSelected()) && pModel != nullptr &&
        (pModel->m_uiDrawFlags & 0x100u) != 0)
        m_sSkin.DrawVertexFrames(false, nullptr, false, 1.0f);
    if (bFlag && m_pGenerator != nullptr && !m_pGenerator->m_bSkipped)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

bool CProxyNode::IsDisplayable(bool bCheckAncestors)
{
    if (!TestState(c_uiStateValidPosition) || TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) ||
        TestState(c_uiStateCulled) || IsHiddenOrConcealed() ||
        (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed()))
        return false;
    if (!bCheckAncestors)
        return true;
    for (const CNode* pAncestor = GetParentNode(); pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
        if (!pAncestor->IsPlacedInValidHierarchy())
            return false;
    return true;
}

void CProxyNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + c_nHandleCount);
    UpdateManipulators(vecHandles, nullptr);
}

void CProxyNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    static const SPlacementHandleStyle s_sStyle = {{"Right rotation", "Out rotation", "Up rotation"},
                                                   {eRecordRotationRight, eRecordRotationOut, eRecordRotationUp}};
    if (FillPlacementHandles(*this, vecHandles, s_sStyle, m_vecPos, m_matFrame, m_matFrame))
        SetState(c_uiStateComputed, false);
}

void CProxyNode::CollectProxyGeometry(WorldInstanceMap& mapInstances, int nNameSource, OxaBox& boxBounds,
                                      const std::string& strFolder)
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const CNode* pParent = GetParentNode();
    const bool bContributes =
        pModel != nullptr && !TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted) &&
        (pModel->m_uiDrawFlags & 0x1000u) != 0 && !IsHiddenOrConcealed() && !m_pGenerator->IsHiddenOrConcealed() &&
        TestState(c_uiStateValidPosition) && (pParent == nullptr || pParent->IsPlacedInValidHierarchy());
    if (bContributes)
    {
        std::string strName;
        const int32_t nMeshId = GetShownMeshId();
        if (nNameSource == 0 || nNameSource == 1)
        {
            if (const CAssets::SMesh* pMesh = nMeshId != 0 ? const_cast<CTreeModel*>(pModel)->GetAssets().FindMesh(nMeshId) : nullptr)
            {
                if (nNameSource == 1)
                    strName = pMesh->Name;
                else if (!pMesh->Lods.empty())
                {
                    const std::filesystem::path pathRelative =
                        std::filesystem::path(pMesh->Lods[0].Filename).lexically_relative(strFolder);
                    strName = pathRelative.empty() ? pMesh->Lods[0].Filename : pathRelative.generic_string();
                }
            }
        }
        else if (nNameSource == 2)
        {
            std::vector<SAssetEntry> vecMaterials;
            const_cast<CTreeModel*>(pModel)->GetAssets().GetMaterialNames(vecMaterials);
            const int32_t nMaterial = GetBufferMaterial();
            for (const SAssetEntry& sEntry : vecMaterials)
                if (nMaterial != 0 && sEntry.ID == nMaterial)
                    strName = sEntry.Name;
        }
        if (strName.empty())
            strName = m_pGenerator->GetName();
        if (!strName.empty())
        {
            SWorldInstance sInstance;
            const OxaVec3 avecRows[3] = {m_matFrame.GetColumn(0), m_matFrame.GetColumn(1), m_matFrame.GetColumn(2)};
            sInstance.m_afPosition[0] = m_vecPos.x;
            sInstance.m_afPosition[1] = m_vecPos.y;
            sInstance.m_afPosition[2] = m_vecPos.z;
            for (int nRow = 0; nRow < 3; ++nRow)
            {
                sInstance.m_afFrame[3 * nRow] = avecRows[nRow].x;
                sInstance.m_afFrame[3 * nRow + 1] = avecRows[nRow].y;
                sInstance.m_afFrame[3 * nRow + 2] = avecRows[nRow].z;
            }
            sInstance.m_fScale = GetEffectiveSizeScalar();
            mapInstances[strName].push_back(sInstance);
        }
    }
    CNode::CollectProxyGeometry(mapInstances, nNameSource, boxBounds, strFolder);
}
