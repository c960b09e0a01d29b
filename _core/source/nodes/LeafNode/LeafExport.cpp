// What the tree model does with an older leaf's skin: the generator's vertex buffers, the skin lists of the
// model's passes, the overlays and points of the 3D view, the instance lists, the export items and the mesh
// collections. A dropped level or an empty skin adds nothing anywhere.
#include "nodes/LeafNode/LeafNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/AnchorCross.h"
#include "nodes/LeafRoutines/LeafWindWeight.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaMatrix.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{
constexpr uint32_t c_uiLeafRemoved = CNode::c_uiStateCulled | CNode::c_uiStateDeleted;

bool IsLeafOrGeneratorHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}

// The skin of a level that is drawn: the level exists, is not dropped and has a skin.
CSkin* LeafLevelSkin(std::vector<SLeafLod>& vecLods, int nLod)
{
    if (nLod < 0 || static_cast<size_t>(nLod) >= vecLods.size())
        return nullptr;
    const SLeafLod& sLod = vecLods[static_cast<size_t>(nLod)];
    return (sLod.m_uiFlags & SLeafLod::c_uiDropped) == 0 ? sLod.m_pSkin : nullptr;
}

// A point of size 8 with three lines of width 2 through it, over everything else.
void DrawLeafAnchorMarker(const OxaVec3& vecPoint, float h, float r, float g, float b)
{
    glDepthRange(0.0, 0.0);
    glColor4f(r, g, b, 0.5f);
    glPointSize(8.0f);
    glBegin(GL_POINTS);
    glVertex3f(vecPoint.x, vecPoint.y, vecPoint.z);
    glEnd();
    glLineWidth(2.0f);
    DrawAnchorCross(vecPoint, h);
    glLineWidth(1.0f);
    glDepthRange(0.0, 1.0);
}
// The turn the vertex shader gives a card's offset from its anchor: the facing rotation F, whose angles are
// measured with the y axis mirrored, mirrored in y before and after (S F S, S = diag(1, -1, 1)); applied to a
// point p the result is S F S (p - anchor).
OxaMatrix4 CardFacingTransform(const OxaVec3& vecAnchor)
{
    OxaMatrix4 mat;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            mat.m[r + 4 * c] = ((r == 1) != (c == 1) ? -1.0f : 1.0f) * g_matFacing.m[r + 4 * c];
    const OxaVec3 vecShift = TransformPointByMatrix4(vecAnchor, mat);
    mat.m[12] = -vecShift.x;
    mat.m[13] = -vecShift.y;
    mat.m[14] = -vecShift.z;
    return mat;
}
} // namespace

int CLeafNode::GetLeafBufferKind() const
{
    const bool bSecondGroup = GetEffectiveOption(eLeafRecordWindGroup) != 0;
    if ((m_uiLeafFlags & c_uiLeafFacing) != 0)
        return bSecondGroup ? 9 : 7;
    return bSecondGroup ? 10 : 8;
}

void CLeafNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    // 1. to 3.
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if ((m_uiState & 0x430du) != c_uiStateHierarchyValid)
        return;
    if (nSlotCount > 0 && m_nBufferBucket % nSlotCount != nSlot)
        return;
    // 4.
    if (m_pGenerator == nullptr || IsLeafOrGeneratorHidden(*this, m_pGenerator) || TestState(c_uiStateCulled))
        return;
    CSkin* pSkin = LeafLevelSkin(m_vecLods, 0);
    if (pSkin == nullptr || pSkin->m_uiNumVertices == 0)
        return;
    // 5. and 6.
    pSkin->m_cBounds = GetBoundingBox();
    m_pGenerator->AddSkinToVertexBuffer(GetLeafBufferKind(), nNodeIndex, 20, nLod, nSlot,
                                        static_cast<uint32_t>(GetEffectiveMaterial()), pSkin, 0, 0, 0);
    SetState(c_uiStateInVertexBuffer, true);
}

void CLeafNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if (TestState(c_uiLeafRemoved))
        return;
    if (!bForce && IsLeafOrGeneratorHidden(*this, m_pGenerator))
        return;
    if (CSkin* pSkin = LeafLevelSkin(m_vecLods, nLod); pSkin != nullptr && pSkin->m_uiNumVertices > 0)
        vecSkins.push_back(pSkin);
}

void CLeafNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if (TestState(c_uiLeafRemoved))
        return;
    CTreeModel* pModel = GetLeafTreeModel();
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    if (pModel != nullptr && !IsLeafOrGeneratorHidden(*this, m_pGenerator) && !m_vecLods.empty() && bSelected)
    {
        const bool bFacing = (m_uiLeafFlags & c_uiLeafFacing) != 0;
        if ((pModel->m_uiDrawFlags & 0x100u) != 0)
            if (const CSkin* pSkin = LeafLevelSkin(m_vecLods, nLod))
            {
                if (bFacing)
                {
                    // The frames sit on the corners the view shows: the card's offsets from its anchor turned
                    // by the camera-facing rotation of the last drawn view, then the anchor added back.
                    const OxaMatrix4 matTurn = CardFacingTransform(pSkin->m_vecAnchor);
                    pSkin->DrawVertexFrames(true, &matTurn, false, 1.0f);
                }
                else
                    pSkin->DrawVertexFrames(false, nullptr, false, 1.0f);
            }
        if ((pModel->m_uiDrawFlags & 0x80u) != 0)
        {
            glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
            const float h = 0.05f * m_fWidth;
            const bool bMesh = GetEffectiveGeometry() != c_nGeometryCard;
            if (bMesh && GetEffectiveOption(eLeafRecordMeshesOrientation) == eLeafOrientationSkySensitive)
                DrawLeafAnchorMarker(FindHierarchyAnchor(1.0f - GetEffectiveFloat(eLeafRecordMeshesSensitivityParent)),
                                     h, 1.0f, 0.25f, 1.0f);
            OxaVec3 vecAnchor;
            if (FindGlobalLightingAnchor(vecAnchor))
                DrawLeafAnchorMarker(vecAnchor, h, 1.0f, 0.5f, 0.0f);
            glPopAttrib();
        }
    }
    if (bFlag)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

void CLeafNode::DrawSkinPoints(int nLod)
{
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecLods.size() ||
        m_vecLods[static_cast<size_t>(nLod)].m_pSkin == nullptr)
        return;
    glPointSize(12.0f);
    m_vecLods[static_cast<size_t>(nLod)].m_pSkin->DrawVertexPoints();
}

void CLeafNode::ApplyCollisionResult(InstanceListMap& mapInstances)
{
    SInstanceRecord sRecord;
    OxaVec3 vecCentre;
    sRecord.m_fRadius = GetLeafSize(false, true, vecCentre);
    sRecord.m_afCentre[0] = vecCentre.x;
    sRecord.m_afCentre[1] = vecCentre.y;
    sRecord.m_afCentre[2] = vecCentre.z;
    std::copy(std::begin(m_matFrame.m), std::end(m_matFrame.m), sRecord.m_afFrame);
    std::string strKey = m_pGenerator != nullptr ? m_pGenerator->GetName() : std::string();
    const int32_t nMaterial = GetEffectiveMaterial();
    if (CTreeModel* pModel = GetLeafTreeModel(); nMaterial != 0 && pModel != nullptr)
        if (const CAssets::SMaterial* pMaterial = pModel->GetAssets().FindMaterial(nMaterial))
            strKey = pMaterial->Name;
    mapInstances[strKey].push_back(sRecord);
}

void CLeafNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    // 1.
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this))
        return;
    const int nLod = pGeometry->CurrentLod;
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecLods.size() || !IsShownWithAncestors(false))
        return;
    CSkin* pSkin = LeafLevelSkin(m_vecLods, nLod);
    if (pSkin == nullptr || pSkin->m_uiNumVertices == 0)
        return;
    // 2.
    STreeGeometryItem sItem;
    sItem.Owner = this;
    sItem.Generator = m_pGenerator;
    sItem.Kind = (m_uiLeafFlags & c_uiLeafFacing) != 0 ? 5 : 4;
    sItem.WindGroup = GetEffectiveOption(eLeafRecordWindGroup) != 0;
    sItem.MaterialID = GetEffectiveMaterial();
    sItem.Skin = pSkin;
    sItem.LightmapWeight = GetEffectiveFloat(eLeafRecordLightmapWeight);
    sItem.MeshID = GetEffectiveGeometry();
    sItem.Position[0] = m_vecPosition.x;
    sItem.Position[1] = m_vecPosition.y;
    sItem.Position[2] = m_vecPosition.z;
    sItem.RotAxis[0] = m_vecRotation.x;
    sItem.RotAxis[1] = m_vecRotation.y;
    sItem.RotAxis[2] = m_vecRotation.z;
    sItem.RotAngle = m_vecRotation.w;
    sItem.Scale = m_fWidth;
    // 3. to 5. The item takes the bone of the branch at the leaf's place; the vertices keep the wind weight.
    const float fEdit = GetPlacementOffset(ePlacementEditPosition);
    const float fPosition = m_fAbsoluteStartPercent + fEdit;
    sItem.BoneID = GetBoneAt(m_uiSeedId, fPosition, fEdit);
    const float w = GetParentWindWeight(m_uiSeedId, fPosition);
    for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
    {
        pSkin->m_pVertices[i].in_vAnchor.SetXYZ(m_vecPosition);
        SetLeafExtraWindWeight(pSkin->m_pVertexData[i], w);
    }
    pGeometry->AddSkinItem(sItem);
}

void CLeafNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator != nullptr)
    {
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}
