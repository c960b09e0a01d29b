// What the tree model's passes do with a leaf-mesh node's finished skins: the generator's vertex buffers, skin
// collection, the geometry collections in use, the per-material instance lists, the export geometry, the
// collision and shade-pruning pass and the largest extent for the wind level scales.
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafWindWeight.h"
#include "nodes/core/SkinKnockOut.h"
#include "oxacommon/RandomTable.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// States that take a leaf out of skin collection and out of the collision pass.
constexpr uint32_t c_uiLeafExportRemoved = CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration |
                                           CNode::c_uiStateDeleted;

// A leaf counts as hidden when either it or its generator is hidden; a missing generator hides
// nothing.
bool IsLeafExportHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}

// Whether the model runs visual-effects wind and the leaf's "Wind:VFX:Group" is its second entry "2".
bool IsLeafInSecondWindGroup(const CTreeModel* pModel, int nGroup)
{
    return pModel != nullptr && pModel->m_sWindConfig.Type == eWindTypeVfx && nGroup == 1;
}
} // namespace

// Hands the finished skins of one level to the generator's buffers, normally once per node. The
// flag set at the end blocks repeats until a full refill is asked for. Early returns leave the
// flag clear, so a leaf that was not ready is tried again on the next call.
void CLeafMeshNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    // Of the bits in this mask, the hierarchy-valid one must be set and all the others clear. A
    // plain test of the single bit would let nodes in the other masked states through.
    if ((m_uiState & 0x430du) != c_uiStateHierarchyValid)
        return;
    // Spreads the nodes over the slots by bucket: with 4 slots, bucket 6 belongs to slot 2. A slot
    // count of 0 turns the split off and also avoids a modulo by zero.
    if (nSlotCount > 0 && m_nBufferBucket % nSlotCount != nSlot)
        return;
    SLeafMeshLod* pLod = GetLodRecord(nLod);
    // Despite its name, m_uiBuilt has to be 0 for a level's skins to be used; the other passes in
    // this file apply the same test.
    if (m_pGenerator == nullptr || pLod == nullptr || IsLeafExportHidden(*this, m_pGenerator) || pLod->m_uiBuilt != 0)
        return;
    const int nKind = IsLeafInSecondWindGroup(GetLeafTreeModel(), GetEffectiveInt(eRecordWindVfxGroup)) ? 10 : 8;
    // The skin carries its own copy of the bounds, which has to be current before the skin is
    // handed over.
    pLod->m_cFront.m_cBounds = GetBoundingBox();
    m_pGenerator->AddSkinToVertexBuffer(nKind, nNodeIndex, 4, nLod, nSlot, static_cast<uint32_t>(m_nMaterialId),
                                        &pLod->m_cFront, 0, 0, 0);
    if ((m_uiLeafFlags & c_uiLeafHasBackSkin) != 0)
    {
        pLod->m_cBack.m_cBounds = GetBoundingBox();
        m_pGenerator->AddSkinToVertexBuffer(nKind, nNodeIndex, 4, nLod, nSlot,
                                            static_cast<uint32_t>(m_nBackMaterialId), &pLod->m_cBack, 0, 0, 0);
    }
    SetState(c_uiStateInVertexBuffer, true);
}

// Collects pointers into this node's own level records. They stay owned by the node, so the list
// must not outlive it. bForce overrides hiding, but not the removed states.
void CLeafMeshNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if (TestState(c_uiLeafExportRemoved))
        return;
    if (!bForce && IsLeafExportHidden(*this, m_pGenerator))
        return;
    SLeafMeshLod* pLod = GetLodRecord(nLod);
    if (pLod == nullptr || pLod->m_uiBuilt != 0)
        return;
    vecSkins.push_back(&pLod->m_cFront);
    // Collecting hidden leaves too takes their front skins only.
    if (!bForce && (m_uiLeafFlags & c_uiLeafHasBackSkin) != 0)
        vecSkins.push_back(&pLod->m_cBack);
}

void CLeafMeshNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator != nullptr)
    {
        // The generator's indices arrive in a vector and then go into the set, which drops
        // duplicates. The base class adds its own afterwards.
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

// Files the leaf as an instance under a name. The generator's name is the default, and it stays in
// place when the material is 0 or cannot be found.
void CLeafMeshNode::ApplyCollisionResult(InstanceListMap& mapInstances)
{
    SInstanceRecord sRecord;
    sRecord.m_afCentre[0] = m_vecCentre.x;
    sRecord.m_afCentre[1] = m_vecCentre.y;
    sRecord.m_afCentre[2] = m_vecCentre.z;
    std::copy(std::begin(m_matFrame.m), std::end(m_matFrame.m), sRecord.m_afFrame);
    sRecord.m_fRadius = m_fSize / 3.0f;

    std::string strKey = m_pGenerator != nullptr ? m_pGenerator->GetName() : std::string();
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eRecordLeavesType].nEditIndex);
    // An edit offset of -1 keeps the generator's name. Any other nonzero offset is itself the
    // material number, and without an edit, or with offset 0, the property's value counts. With
    // value 4, offset 7 selects material 7 and offset 0 selects material 4.
    if (pEdit == nullptr || pEdit->nOffset != -1)
    {
        const int32_t m = pEdit != nullptr && pEdit->nOffset != 0 ? pEdit->nOffset
                                                                    : m_pPropertyValues[eRecordLeavesType].nValue;
        CTreeModel* pModel = GetLeafTreeModel();
        if (m != 0 && pModel != nullptr)
            if (const CAssets::SMaterial* pMaterial = pModel->GetAssets().FindMaterial(m))
                strKey = pMaterial->Name;
    }
    mapInstances[strKey].push_back(sRecord);
}

// Describes the leaf once in an item and submits it for the front skin and, if present, the back
// skin. The item is shared, so whatever differs between the two must be set before each
// submission.
void CLeafMeshNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this) || !IsShownWithAncestors(false))
        return;
    SLeafMeshLod* pLod = GetLodRecord(pGeometry->CurrentLod);
    if (pLod == nullptr || pLod->m_uiBuilt != 0)
        return;
    CSkin& front = pLod->m_cFront;
    // An empty skin, or one whose first normal is zero, is kept out. The counts are tested first
    // because the normal test reads vertex 0.
    if (front.m_uiNumVertices == 0 || front.m_uiNumIndices == 0 ||
        front.m_pVertices[0].in_vNormal.GetXYZ() == OxaVec3(0.0f, 0.0f, 0.0f))
        return;

    STreeGeometryItem sItem;
    sItem.Owner = this;
    sItem.Generator = m_pGenerator;
    sItem.Kind = 4;
    sItem.WindGroup = IsLeafInSecondWindGroup(GetLeafTreeModel(), GetEffectiveInt(eRecordWindVfxGroup));
    sItem.MaterialID = m_nMaterialId;
    sItem.Skin = &front;
    sItem.LightmapWeight = GetEffectiveFloat(eRecordLightmapWeight);
    sItem.MeshID = m_nMeshId;
    sItem.MeshLOD = pLod->m_nMeshLevel;
    const float fRadius = m_fSize / 3.0f;
    sItem.Center[0] = m_vecCentre.x;
    sItem.Center[1] = m_vecCentre.y;
    sItem.Center[2] = m_vecCentre.z;
    sItem.Radius = fRadius;
    // The radius is a third of the leaf's size, so this gives the size back: size 6 has radius 2
    // and Size 6.
    sItem.Size = 3.0f * fRadius;
    const OxaVec4 vecAxisAngle = m_matBaseFrame.GetAxisAngle();
    sItem.RotAxis[0] = vecAxisAngle.x;
    sItem.RotAxis[1] = vecAxisAngle.y;
    sItem.RotAxis[2] = vecAxisAngle.z;
    sItem.RotAngle = vecAxisAngle.w;
    // As a leaf reference: the mesh's origin sits at the node's position, scaled as the skin scales it.
    StoreTreeGeometryVec3(sItem.Position, GetPosition());
    sItem.Scale = m_fSize;
    if (CTreeModel* pModel = GetLeafTreeModel())
        if (const SMeshInfo* pMesh = m_nMeshId == -3 ? &pModel->m_aSimpleLeafMeshes[0]
                                                     : pModel->GetAssets().GetMeshInfo(m_nMeshId))
            sItem.Scale = m_fSize * pMesh->Scale;

    // The wind weight is asked anew for every skin: it lives in the skin's extra records, which a later
    // compute rebuilds.
    sItem.BoneID = GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent, 0.0f);
    const auto addSkin = [&](CSkin& skin) {
        const float w = GetParentWindWeight(m_uiSeedId, m_fAbsoluteStartPercent);
        // The extra records run parallel to the vertices, one per index. The weight has to be in
        // place before the skin is added to the geometry.
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            SetLeafExtraWindWeight(skin.m_pVertexData[i], w);
        sItem.Skin = &skin;
        pGeometry->AddSkinItem(sItem);
    };
    addSkin(front);
    CSkin& back = pLod->m_cBack;
    // The back skin is recognised by its indices here, not by the leaf flag. It overwrites the
    // material and group in the shared item, which is why it must come after the front.
    if (back.m_uiNumIndices > 0)
    {
        sItem.MaterialID = m_nBackMaterialId;
        sItem.GroupIndex = 1;
        addSkin(back);
    }
}

bool CLeafMeshNode::TakesPartInCollision() const
{
    return true;
}

// Builds this leaf's record for the collision and shade-pruning pass and files it in the map.
// Hidden, removed and unfinished leaves add nothing.
void CLeafMeshNode::RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore)
{
    if (IsLeafExportHidden(*this, m_pGenerator) || TestState(c_uiLeafExportRemoved))
        return;
    const int u = GetEffectiveInt(eRecordCollisionStyle);
    const int v = GetEffectiveInt(eRecordShadePruningStyle);
    const float D = v != 0 ? GetEffectiveFloat(eRecordShadePruningThreshold) : 0.0f;
    const CTreeModel* pModel = GetLeafTreeModel();
    // Collision style 3 opts out of collision, yet the leaf still takes part if shade pruning is
    // on in the model and the leaf has both a pruning style and a positive threshold.
    if (u == 3 && !(pModel != nullptr && pModel->m_bShadePruning && v > 0 && D > 0.0f))
        return;
    CSkin& front = m_sLod0.m_cFront;
    if (m_sLod0.m_uiBuilt != 0 || front.m_pVertices == nullptr)
        return;
    // Restoring comes before the box is measured, so that the box describes the restored
    // positions.
    if (bRestore)
        front.RestorePositions();

    SCollisionRecord sRecord;
    sRecord.m_bIgnoreParent = GetEffectiveBool(eRecordCollisionIgnoreParent);
    // The sign carries the pruning style along with the threshold: 0.4 is stored as -0.4 for style
    // 2 and as 0.4 otherwise.
    sRecord.m_fShadeThreshold = v == 2 ? -D : D;
    sRecord.m_bIgnoreSiblings = u == 1;
    sRecord.m_bKnockOutOnly = u == 2;
    sRecord.m_bTakeParent = GetEffectiveBool(eRecordCollisionTakeParent);
    const float f = GetAngleWithEdit();
    // Derives a repeatable table index from position and angle, so an unmoved leaf gets the same
    // random factor each time. Position (1.25, 2, 0.5) and angle 0.5 add up to 125 + 200 + 50 +
    // 250 = 625 before the modulo. The unsigned cast keeps negative sums in range, and together
    // with the + 1 below the index runs from 1 to RandomTableSize - 1.
    const uint32_t I = static_cast<uint32_t>(static_cast<int>(100.0f * m_vecPos.x) + static_cast<int>(100.0f * m_vecPos.y) +
                                             static_cast<int>(100.0f * m_vecPos.z) + static_cast<int>(500.0f * f)) %
                       (RandomTableSize - 1);
    sRecord.m_fWeight = GetEffectiveFloat(eRecordCollisionWeight) * RandomTable[I + 1];
    // The box covers only vertices that triangles use; loose vertices do not enlarge it, and
    // indices beyond the vertex count are passed over.
    for (uint32_t i = 0; i < front.m_uiNumIndices; ++i)
    {
        const uint32_t k = front.m_pIndices[i];
        if (k >= front.m_uiNumVertices)
            continue;
        const OxaVec3 p = front.m_pVertices[k].in_vPosition.GetXYZ();
        sRecord.m_vecBoxMin = OxaVec3(std::min(sRecord.m_vecBoxMin.x, p.x), std::min(sRecord.m_vecBoxMin.y, p.y),
                                      std::min(sRecord.m_vecBoxMin.z, p.z));
        sRecord.m_vecBoxMax = OxaVec3(std::max(sRecord.m_vecBoxMax.x, p.x), std::max(sRecord.m_vecBoxMax.y, p.y),
                                      std::max(sRecord.m_vecBoxMax.z, p.z));
    }
    const OxaVec3 vecSides = sRecord.m_vecBoxMax - sRecord.m_vecBoxMin;
    // A minimum still at FLT_MAX means that no vertex was taken. The extent is then 0 rather than
    // a meaningless difference.
    const float fLargest = front.m_uiNumIndices > 0 && sRecord.m_vecBoxMin.x != FLT_MAX
                               ? std::max({vecSides.x, vecSides.y, vecSides.z})
                               : 0.0f;
    sRecord.m_fPivotDistance = fLargest * GetEffectiveFloat(eRecordCollisionPivotThreshold);
    sRecord.m_uiIndexCount = front.m_uiNumIndices;
    // The record borrows the skin's arrays, so they must not be reallocated while the collision
    // map is in use.
    sRecord.m_pVertices = front.m_pVertices;
    sRecord.m_pIndices = front.m_pIndices;
    const float fSphere = GetEffectiveFloat(eRecordCollisionSphereThreshold);
    // The fourth power makes small thresholds much smaller: 0.5 becomes 0.0625, while 1 stays 1.
    sRecord.m_fSphereScale = fSphere * fSphere * fSphere * fSphere;
    CNode* pParent = GetParentNode();
    sRecord.m_pOwner = pParent;
    sRecord.m_pNode = this;

    CNode* pGrandparent = pParent != nullptr ? pParent->GetParentNode() : nullptr;
    // Records are grouped by the position of the grandparent, so leaves on neighbouring parents
    // land in one list. Leaves without a grandparent share the origin's list.
    const OxaVec3 vecKey = pGrandparent != nullptr ? pGrandparent->m_vecPos : OxaVec3(0.0f, 0.0f, 0.0f);
    AppendCollisionRecord(mapCollision[vecKey], sRecord, u, 0);
}

// Applies the knock-out to both skins of level 0; other levels are not touched. The base class's
// handling runs only when the setting to remove descendants is on.
void CLeafMeshNode::CollisionUpdate()
{
    KnockOutSkinTriangles(m_sLod0.m_cFront);
    KnockOutSkinTriangles(m_sLod0.m_cBack);
    if (GetEffectiveBool(eRecordCollisionRemoveDescendants))
        CNode::CollisionUpdate();
}

// Raises fLeafScale to this leaf's longest box side if that is larger, and never lowers it, so the
// result does not depend on the order of the nodes. Sides 1, 4 and 2 turn a scale of 3 into 4.
bool CLeafMeshNode::AddOwnWindExtents(OxaVec3& /*vecPositionSum*/, int& /*nTrunkCount*/, float* /*pLevelScales*/,
                                      float& fLeafScale)
{
    if (TestState(c_uiStateValidPosition) && !TestState(c_uiStateCulledByGeneration | c_uiStateDeleted))
    {
        const OxaBox& box = GetBoundingBox();
        // A box that was never filled or is inverted is ignored. A single FLT_MAX corner could
        // otherwise swamp the maximum for the whole tree.
        const bool bValid = box.m_vecMin.x != FLT_MAX && box.m_vecMin.y != FLT_MAX && box.m_vecMin.z != FLT_MAX &&
                            box.m_vecMax.x != FLT_MAX && box.m_vecMax.y != FLT_MAX && box.m_vecMax.z != FLT_MAX &&
                            box.m_vecMin.x <= box.m_vecMax.x && box.m_vecMin.y <= box.m_vecMax.y &&
                            box.m_vecMin.z <= box.m_vecMax.z;
        if (bValid)
        {
            const OxaVec3 vecSides = box.m_vecMax - box.m_vecMin;
            fLeafScale = std::max(fLeafScale, std::max({vecSides.x, vecSides.y, vecSides.z}));
        }
    }
    return true;
}
