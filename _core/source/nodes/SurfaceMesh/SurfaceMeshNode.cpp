// The surface mesh types' shared answers: the level-of-detail records, the vertex buffers, skin lists, overlay
// and export items, the season position and the small queries of the type.
#include "nodes/SurfaceMesh/SurfaceMeshNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/SeasonLight.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/MeshSelector.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace
{
// Culled, culled by generation or deleted: the node shows nothing.
constexpr uint32_t c_uiSurfaceRemovedMask =
    CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;
// Of these bits a drawable node has exactly the valid hierarchy: not dirty, not culled by generation, not deleted.
constexpr uint32_t c_uiSurfaceBufferMask = CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty |
                                           CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted |
                                           CNode::c_uiStateHierarchyValid;
// The model's draw flag that asks for the vertex frames of selected geometry.
constexpr uint32_t c_uiSurfaceOverlayVertexFrames = 0x100u;

bool IsSurfaceHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}
} // namespace

CSurfaceMeshNode::CSurfaceMeshNode() = default;

CSurfaceMeshNode::~CSurfaceMeshNode()
{
    FreeLodRecords();
}

void CSurfaceMeshNode::FreeLodRecords()
{
    delete[] m_pLods;
    m_pLods = nullptr;
    m_nLodRecordCount = 0;
}

CTreeModel* CSurfaceMeshNode::GetSurfaceTreeModel() const
{
    return m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
}

float CSurfaceMeshNode::ProfileValue(int nRecord, float x) const
{
    const SNodeEdit* pEdit = m_pPropertyValues != nullptr
                                 ? FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex)
                                 : nullptr;
    return EvaluateRecordCurve(FindRecordProfile(m_pGenerator, nRecord), pEdit, x, 1.0f);
}

float CSurfaceMeshNode::EffectiveFloat(int nRecord) const
{
    return GetNodeEffectiveFloat(*this, nRecord);
}

int CSurfaceMeshNode::EffectiveOption(int nRecord) const
{
    return GetNodeEffectiveOption(*this, nRecord);
}

int CSurfaceMeshNode::EffectiveInt(int nRecord) const
{
    return GetNodeEffectiveInt(*this, nRecord);
}

void CSurfaceMeshNode::EmptySkin(CSkin& skin)
{
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
    skin.m_uiBufferVertexStart = skin.m_uiBufferVertexEnd = 0;
}

void CSurfaceMeshNode::ReportNodeMessage(int32_t nMessage) const
{
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, nMessage,
                      static_cast<CGrovanithBaseObject*>(const_cast<CSurfaceMeshNode*>(this)));
}

SMeshInfo* CSurfaceMeshNode::FindNodeMesh() const
{
    CTreeModel* pModel = GetSurfaceTreeModel();
    if (pModel == nullptr || m_nMeshId == 0 || m_nMeshId == -1 || m_nMeshId == -3)
        return nullptr;
    return pModel->GetAssets().GetMeshInfo(m_nMeshId);
}

const SMeshLod* CSurfaceMeshNode::GetAnchorLevel() const
{
    if (!TestState(c_uiStateValidPosition) || MainSkin().m_uiNumVertices == 0)
        return nullptr;
    const SMeshInfo* pMesh = FindNodeMesh();
    const int nLevel = m_sLod0.m_nMeshLevel;
    if (pMesh == nullptr || nLevel < 0 || static_cast<size_t>(nLevel) >= pMesh->Lods.size())
        return nullptr;
    return &pMesh->Lods[static_cast<size_t>(nLevel)];
}

void CSurfaceMeshNode::PrepareGrowthState()
{
    const CTreeModel* pModel = GetSurfaceTreeModel();
    if (pModel != nullptr && pModel->m_sTimelineData.m_bGrowth)
    {
        if (!m_pGrowth)
            m_pGrowth = std::make_unique<SSurfaceGrowthState>();
    }
    else
        m_pGrowth.reset();
    m_bGrowthRebuild = false;
}

bool CSurfaceMeshNode::CastAtParentSurface(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, float& fDistance,
                                           OxaVec3& vecNormal, uint32_t& uiTriangle, float& fU, float& fV) const
{
    CNode* pParent = GetParentNode();
    CNode* pSurface = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    if (pSurface == nullptr)
        return false;
    pSurface->StartRayCast();
    if (!pSurface->m_cRayCast.IsReady())
        return false;
    SRayCastHit sHit;
    SSkinVertex sVertex;
    if (!pSurface->m_cRayCast.CastRay(vecOrigin, vecDirection, sHit, sVertex, nullptr))
        return false;
    fDistance = Dot(sHit.m_vecPoint - vecOrigin, vecDirection);
    vecNormal = sHit.m_vecNormal;
    uiTriangle = sHit.m_uiFirstIndex;
    fU = sHit.m_fU;
    fV = sHit.m_fV;
    return true;
}

// Levels of detail.

SSurfaceMeshLod* CSurfaceMeshNode::GetLodRecord(int nLevel)
{
    if (nLevel == 0)
        return &m_sLod0;
    return nLevel > 0 && nLevel <= m_nLodRecordCount ? &m_pLods[nLevel - 1] : nullptr;
}

const SSurfaceMeshLod* CSurfaceMeshNode::GetLodRecord(int nLevel) const
{
    return const_cast<CSurfaceMeshNode*>(this)->GetLodRecord(nLevel);
}

void CSurfaceMeshNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    vecSkins.push_back(&MainSkin());
}

void CSurfaceMeshNode::AllocateLodRecords(int nCount)
{
    FreeLodRecords();
    if (nCount >= 2)
    {
        m_pLods = new SSurfaceMeshLod[static_cast<size_t>(nCount - 1)];
        m_nLodRecordCount = nCount - 1;
    }
    m_sLod0.m_bEmpty = false;
}

float CSurfaceMeshNode::GetDynamicLodWeight() const
{
    return EffectiveFloat(GetSurfaceRecords().nLodWeight);
}

int CSurfaceMeshNode::GetGeometryType() const
{
    return 1;
}

bool CSurfaceMeshNode::IsLodEmpty(int nLod) const
{
    const SSurfaceMeshLod* pRecord = GetLodRecord(nLod);
    return pRecord == nullptr || pRecord->m_bEmpty;
}

CSkin* CSurfaceMeshNode::GetLodGeometry(int nGroup, int nLod)
{
    SSurfaceMeshLod* pRecord = nGroup == 0 ? GetLodRecord(nLod) : nullptr;
    return pRecord != nullptr ? &pRecord->m_acSkins[0] : nullptr;
}

// Buffers, skin lists, overlay and export.

void CSurfaceMeshNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if ((m_uiState & c_uiSurfaceBufferMask) != c_uiStateHierarchyValid)
        return;
    if (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot)
        return;
    SSurfaceMeshLod* pRecord = GetLodRecord(nLod);
    if (m_pGenerator == nullptr || pRecord == nullptr || pRecord->m_bEmpty || IsSurfaceHidden(*this, m_pGenerator))
        return;
    const OxaBox& box = GetBoundingBox();
    for (int i = 0; i < GetSkinsPerLevel(); ++i)
    {
        CSkin& skin = pRecord->m_acSkins[i];
        skin.m_cBounds = box;
        m_pGenerator->AddSkinToVertexBuffer(GetBufferKind(), nNodeIndex, i, nLod, nSlot,
                                            static_cast<uint32_t>(m_nMaterialId), &skin, 0, 0, 0);
    }
    SetState(c_uiStateInVertexBuffer, true);
}

void CSurfaceMeshNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if ((m_uiState & c_uiSurfaceRemovedMask) != 0)
        return;
    if (!bForce && IsSurfaceHidden(*this, m_pGenerator))
        return;
    SSurfaceMeshLod* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr || pRecord->m_bEmpty)
        return;
    for (int i = 0; i < GetSkinsPerLevel(); ++i)
        vecSkins.push_back(&pRecord->m_acSkins[i]);
}

void CSurfaceMeshNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    CTreeModel* pModel = GetSurfaceTreeModel();
    const bool bShown = !IsSurfaceHidden(*this, m_pGenerator) && (m_uiState & c_uiSurfaceRemovedMask) == 0;
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    SSurfaceMeshLod* pRecord = GetLodRecord(nLod);
    if (bShown && bSelected && pRecord != nullptr && pModel != nullptr &&
        (pModel->m_uiDrawFlags & c_uiSurfaceOverlayVertexFrames) != 0)
        for (int i = 0; i < GetSkinsPerLevel(); ++i)
            pRecord->m_acSkins[i].DrawVertexFrames(false, nullptr, false, 1.0f);
    if (bFlag && bShown && TestState(c_uiStateValidPosition))
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

void CSurfaceMeshNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator != nullptr)
    {
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

void CSurfaceMeshNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this) || !IsShownWithAncestors(false))
        return;
    SSurfaceMeshLod* pRecord = GetLodRecord(pGeometry->CurrentLod);
    if (pRecord == nullptr || pRecord->m_bEmpty)
        return;
    const CNode* pParent = GetParentNode();
    const float fEdit = GetPlacementOffset(ePlacementEditPosition);
    const int32_t nBone = pParent != nullptr ? GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent + fEdit, fEdit) : 0;
    for (int i = 0; i < GetSkinsPerLevel(); ++i)
    {
        CSkin& skin = pRecord->m_acSkins[i];
        if (skin.m_uiNumVertices == 0)
            continue;
        skin.SetAllBoneIds(nBone);
        STreeGeometryItem sItem;
        sItem.Owner = this;
        sItem.Generator = m_pGenerator;
        sItem.Kind = eTreeGeometryBranches;
        sItem.GroupIndex = i;
        sItem.MaterialID = m_nMaterialId;
        sItem.Skin = &skin;
        sItem.LightmapWeight = 1.0f;
        pGeometry->AddSkinItem(sItem);
    }
}

// Season.

float CSurfaceMeshNode::GetSeasonPosition(bool& bFallen, bool& bDropped) const
{
    const SSurfaceMeshRecords& r = GetSurfaceRecords();
    float s = GetLineageOffset() + EffectiveFloat(r.nSeasonStart);
    // The strongest "Season light" force moves the node on, the more the more it shines along its Y axis.
    s += GetSeasonLightShiftAlong(*this, TransformByMatrix3x3(OxaVec3(0.0f, 1.0f, 0.0f), m_matFrame));
    const CTreeModel* pModel = GetSurfaceTreeModel();
    const float fModelSeason = pModel != nullptr ? pModel->m_sTimelineData.m_fSeason : 0.0f;
    const float fSeason = std::clamp(s + EffectiveFloat(r.nSeasonScale) * fModelSeason, 0.0f, 1.0f);
    bFallen = bDropped = fSeason > EffectiveFloat(r.nSeasonDrop);
    return fSeason;
}

// Small queries.

CNode* CSurfaceMeshNode::GetUnanchoredFrameSource() const
{
    return GetParentNode();
}

bool CSurfaceMeshNode::IsMeshBased() const
{
    return true;
}

bool CSurfaceMeshNode::HasOwnSurface() const
{
    return true;
}

bool CSurfaceMeshNode::AffectsProxyCulling() const
{
    return true;
}

bool CSurfaceMeshNode::UsesWind(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return false;
}

bool CSurfaceMeshNode::CanCarrySubD() const
{
    return false;
}

void CSurfaceMeshNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
}

void CSurfaceMeshNode::UpdateManipulators(std::vector<SManipulatorHandle>& /*vecHandles*/, const SViewState* /*pView*/)
{
}

int CSurfaceMeshNode::GetManipulatorMode() const
{
    return 0;
}

bool CSurfaceMeshNode::HasEditableGeometry() const
{
    return true;
}

int CSurfaceMeshNode::GetGeometryGroupCount() const
{
    return 1;
}

std::string CSurfaceMeshNode::GetGeometryGroupName(int nGroup) const
{
    return nGroup == 0 ? "Main" : "Error";
}

float CSurfaceMeshNode::GetLength() const
{
    return m_fSize;
}

bool CSurfaceMeshNode::OffersInheritChoice() const
{
    return true;
}

bool CSurfaceMeshNode::IsGeneratorPropertyVisible(OxaProperty* /*pProperty*/,
                                                  const std::vector<OxaProperty*>& /*vecProperties*/,
                                                  bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    return true;
}

bool CSurfaceMeshNode::IsPropertyVisible(OxaProperty* pProperty)
{
    return pProperty != nullptr && pProperty->GetName() != "Common:Number of children";
}

void CSurfaceMeshNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    InvalidateGeometry();
}

void CSurfaceMeshNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

// The mesh level and the cut-out mesh.

int CSurfaceMeshNode::ChooseMeshLevel(const SMeshInfo* pMesh, float x) const
{
    const CTreeModel* pModel = GetSurfaceTreeModel();
    const float fResolution = pModel != nullptr ? std::clamp(pModel->m_fResolution, 0.0f, 1.0f) : 0.0f;
    const OxaBezierSpline* pCurve = FindRecordProfile(m_pGenerator, GetSurfaceRecords().nResolution);
    const float d = pCurve != nullptr ? pCurve->Evaluate(nullptr, fResolution) : 1.0f;
    const int o = EffectiveInt(GetSurfaceRecords().nLodOffset);
    const auto hasVertices = [pMesh](int i) {
        return i >= 0 && static_cast<size_t>(i) < pMesh->Lods.size() && !pMesh->Lods[static_cast<size_t>(i)].Vertices.empty();
    };
    const int n = pMesh != nullptr ? static_cast<int>(pMesh->Lods.size()) : 3;
    if (pMesh != nullptr && n != 3)
    {
        if (d <= 0.0f && m_pGenerator != nullptr && m_pGenerator->m_bNoVisibleChildren)
            return c_nNoLevel;
        const float a = static_cast<float>(n - 1) * (1.0f - d * x) + 0.5f;
        int i = std::min(o + static_cast<int>(a), n - 1);
        while (i >= 1 && !hasVertices(i))
            --i;
        return std::max(i, 0);
    }
    const int e = std::clamp(o + static_cast<int>(2.0f - 2.0f * d * x + 0.75f), 0, 2);
    if (pMesh != nullptr && !hasVertices(e))
        return e >= 2 && hasVertices(1) ? 1 : 0;
    return e;
}

void CSurfaceMeshNode::ResolveMeshSelector()
{
    CTreeModel* pModel = GetSurfaceTreeModel();
    const CAssets::SMaterial* pMaterial = pModel != nullptr ? pModel->GetAssets().FindMaterial(m_nMaterialId) : nullptr;
    if (pMaterial == nullptr)
        return;
    const uint32_t uiIndex = (NodeLineageId(this) + m_uiSeed) % (RandomTableSize - 1) + 1;
    const uint32_t r = static_cast<uint32_t>(static_cast<int>(RandomTable[uiIndex] * 1000.0f));
    m_nMeshId = ::ResolveMeshSelector(m_nMeshId, *pMaterial, r);
}

// The artist's edits and the levels' source.

void CSurfaceMeshNode::ApplyVertexEdits(CSkin& skin, int nLevel)
{
    // A new editor binds itself to this level's skin as it is made, so the update below resets edits (and tells
    // the artist) only when the vertex count changed under edits that were there before.
    CVertexEditor* pEditor = GetVertexEditor(0, nLevel, true);
    if (pEditor == nullptr)
        return;
    if (pEditor->Update(this, &skin, 0, nLevel))
        ReportNodeMessage(c_nMessageVertexEditsLost);
    pEditor->ApplyMoveEdits();
    pEditor->ApplyRotationEdits();
}

bool CSurfaceMeshNode::IsMainSkinCollapsed() const
{
    const CSkin& main = MainSkin();
    if (main.m_uiNumVertices == 0)
        return true;
    const OxaVec3 vecFirstNormal = main.m_pVertices[0].in_vNormal.GetXYZ();
    return vecFirstNormal.x == 0.0f && vecFirstNormal.y == 0.0f && vecFirstNormal.z == 0.0f;
}
