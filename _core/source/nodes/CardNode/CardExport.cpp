// What the tree model does with a card's skins: levels of detail, the generator's vertex buffers, overlays,
// the collision and shade-pruning pass, instance lists and the export geometry.
#include "nodes/CardNode/CardNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/CollisionRecords.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/AnchorCross.h"
#include "nodes/LeafRoutines/LeafWindWeight.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <GL/glew.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstring>

namespace
{
// Hands a card's finished skins on to the rest of the tree model: level-of-detail records, vertex
// buffers, overlays, collision and instance records, and geometry items. Level 0 is held by the
// node itself and is the skin the collision pass works on; higher levels sit in an array that
// AllocateLodRecords creates and ComputeLodGeometry fills. Access by level goes through
// GetLodRecord, which answers null for a level without a record. Once a skin has been copied into
// a vertex buffer, CollisionUpdate changes the copy, and AddToGeometry reads that copy to decide
// whether the card is exported.
constexpr uint32_t c_uiCardRemoved =
    CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;

bool IsCardHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}

// The skin's vertices in the vertex buffer it was copied into, limited to what the buffer holds; null when it
// has no copy.
SSkinVertex* CardBufferVertices(const CSkin& skin, uint32_t& uiFirst, uint32_t& uiEnd)
{
    if (skin.m_pVertexBuffer == nullptr)
        return nullptr;
    // The buffer is counted in bytes, so the division gives whole vertices and drops a partial one
    // at the end.
    const uint32_t uiHeld = static_cast<uint32_t>(skin.m_pVertexBuffer->m_vecVertices.size() / sizeof(SSkinVertex));
    uiFirst = std::min(skin.m_uiBufferVertexStart, uiHeld);
    // The range can come out empty but never reversed. With 100 vertices held, a skin range of 90
    // to 120 becomes 90 to 100, and one of 120 to 130 becomes 100 to 100. The returned pointer is
    // the start of the buffer, so callers index it from uiFirst.
    uiEnd = std::clamp(skin.m_uiBufferVertexEnd, uiFirst, uiHeld);
    return reinterpret_cast<SSkinVertex*>(skin.m_pVertexBuffer->m_vecVertices.data());
}
} // namespace

// Level n above 0 is stored at index n - 1. With two records, levels 1 and 2 resolve to entries 0
// and 1, while level 3 and negative levels give null.
SCardLod* CCardNode::GetLodRecord(int nLevel)
{
    if (nLevel == 0)
        return &m_sLod0;
    return nLevel > 0 && nLevel <= m_nLodRecordCount && m_pLods != nullptr ? &m_pLods[nLevel - 1] : nullptr;
}

void CCardNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    vecSkins.push_back(&m_sLod0.m_cFront);
}

// nCount includes level 0, so 4 allocates three records and 0 or 1 allocates none. The old array
// is freed first, which invalidates pointers taken earlier from GetLodRecord for level 1 and up.
void CCardNode::AllocateLodRecords(int nCount)
{
    delete[] m_pLods;
    m_pLods = nullptr;
    m_nLodRecordCount = 0;
    if (nCount >= 2)
    {
        m_pLods = new SCardLod[static_cast<size_t>(nCount - 1)];
        m_nLodRecordCount = nCount - 1;
    }
    // ComputeLodGeometry may have marked level 0 empty in an earlier run; the mark must go before
    // the levels are computed again.
    m_sLod0.SetEmpty(false);
}

// Levels have to be computed in ascending order: a collapsing level rewrites the LOD targets of
// the level before it, and computing that one afterwards would overwrite them.
void CCardNode::ComputeLodGeometry(int nLevel, bool bCollapse, float fResolution, float fPositionScale,
                                   float fLodPositionScale, const SVisibilityInfo& sInfo, bool /*bFlag*/)
{
    // Levels beyond the records (or after they were freed) are left alone.
    SCardLod* pLod = GetLodRecord(nLevel);
    if (pLod == nullptr)
        return;
    const OxaVec3 o(sInfo.m_afLitCentre[0], sInfo.m_afLitCentre[1], sInfo.m_afLitCentre[2]);
    // 1.
    const CSkin& front0 = m_sLod0.m_cFront;
    // Level 0 decides for the whole card: no vertices, or a zero normal on its first vertex,
    // empties whichever level is asked for. The count is tested first so that vertex 0 is not read
    // from an empty skin.
    if (front0.m_uiNumVertices == 0 || front0.m_pVertices[0].in_vNormal.GetXYZ() == OxaVec3(0.0f, 0.0f, 0.0f))
    {
        pLod->SetEmpty(true);
        return;
    }
    if (nLevel >= 1)
    {
        // 2.
        BuildCardSkin(m_nMeshId, pLod->m_cFront, m_matCardFrame, fResolution);
        // The card ends at this level, so the previous level's vertices get a target to shrink to,
        // three quarters of the way from their anchor to the lit centre. An anchor at 0 and a
        // centre at 8 give a target of 6.
        if (bCollapse)
        {
            pLod->SetEmpty(true);
            SCardLod* pPrevious = GetLodRecord(nLevel - 1);
            // If the previous level has already collapsed, there are no shown vertices left to
            // steer.
            if (pPrevious != nullptr && !pPrevious->IsEmpty())
            {
                CSkin& previous = pPrevious->m_cFront;
                for (uint32_t i = 0; i < previous.m_uiNumVertices; ++i)
                {
                    SSkinVertex& s = previous.m_pVertices[i];
                    const OxaVec3 vecAnchor = s.in_vAnchor.GetXYZ();
                    s.in_vLodData.SetXYZ(vecAnchor + (o - vecAnchor) * 0.75f);
                }
            }
            return;
        }
    }
    else if (bCollapse)
    {
        // 3.
        pLod->SetEmpty(true);
        return;
    }

    // 4. and 5.
    pLod->SetEmpty(false);
    // The factor fades both scales toward 1: at 0 nothing is resized, at 1 the full scale applies.
    // A LOD scale of 1.5 with a factor of 0.5 gives 0.5 * 0.5 + 1 = 1.25.
    const float h = GetEffectiveFloat(eCardRecordDynamicLODScaleFactor);
    const float e = (fLodPositionScale - 1.0f) * h + 1.0f;
    const float m = (fPositionScale - 1.0f) * h + 1.0f;
    CSkin& front = pLod->m_cFront;
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        SSkinVertex& s = front.m_pVertices[i];
        const OxaVec3 p = s.in_vPosition.GetXYZ();
        // A scale of zero or less would fold the card onto or through the centre, so the position
        // then stays as it is and serves as its own target. Otherwise both results come from p,
        // read before the position is overwritten. Level 0 is not rebuilt here, so running this
        // again on the same positions would scale them twice.
        if (e > 0.0f)
        {
            s.in_vLodData.SetXYZ(o + (p - o) * e);
            s.in_vPosition.SetXYZ(o + (p - o) * m);
        }
        else
            s.in_vLodData.SetXYZ(p);
    }
}

float CCardNode::GetDynamicLodWeight() const
{
    return GetEffectiveFloat(eCardRecordDynamicLODWeight);
}

int CCardNode::GetGeometryType() const
{
    return 2;
}

// Among the state bits in the mask, only the hierarchy-valid one may be set; the single comparison
// both requires it and rejects the rest. A card already in the buffer is added again only on a
// full refill.
void CCardNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    // 1. and 2.
    if ((m_uiState & 0x430du) != c_uiStateHierarchyValid)
        return;
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    // Cards are spread over the slots by their bucket: with 4 slots, bucket 10 belongs to slot 2.
    // A count of zero or less turns the filter off and also avoids a division by zero.
    if (nSlotCount > 0 && m_nBufferBucket % nSlotCount != nSlot)
        return;
    // 3.
    SCardLod* pLod = GetLodRecord(nLod);
    if (m_pGenerator == nullptr || pLod == nullptr || pLod->IsEmpty() || IsCardHidden(*this, m_pGenerator))
        return;
    // 4. to 7.
    pLod->m_cFront.m_cBounds = GetBoundingBox();
    const int nKind = GetEffectiveOption(eCardRecordWindGroup) != 0 ? 9 : 7;
    m_pGenerator->AddSkinToVertexBuffer(nKind, nNodeIndex, 3, nLod, nSlot, static_cast<uint32_t>(m_nMaterialId),
                                        &pLod->m_cFront, 0, 0, 0);
    // Set only after the skin has been handed over, so a card turned away by one of the tests
    // above is still tried on the next call.
    SetState(c_uiStateInVertexBuffer, true);
}

// With bForce set the card contributes no skin, just as when it is removed or hidden.
void CCardNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if (bForce || TestState(c_uiCardRemoved) || IsCardHidden(*this, m_pGenerator))
        return;
    SCardLod* pLod = GetLodRecord(nLod);
    if (pLod != nullptr && !pLod->IsEmpty())
        vecSkins.push_back(&pLod->m_cFront);
}

void CCardNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if (TestState(c_uiCardRemoved))
        return;
    const bool bHidden = IsCardHidden(*this, m_pGenerator);
    CTreeModel* pModel = GetCardTreeModel();
    SCardLod* pLod = GetLodRecord(nLod);
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    if (!bHidden && pModel != nullptr && pLod != nullptr && bSelected)
    {
        if ((pModel->m_uiDrawFlags & 0x100u) != 0)
            pLod->m_cFront.DrawVertexFrames(false, nullptr, false, 1.0f);
        OxaVec3 vecAnchor;
        // The generator being selected is enough for the vertex frames, but the anchor cross also
        // needs the card itself to be selected or in node edit. The anchor lookup stands last
        // because it fills vecAnchor, which is read only if it succeeds.
        if ((pModel->m_uiDrawFlags & 0x80u) != 0 && (IsSelected() || pModel->m_pEditNode == this) &&
            GetEffectiveFloat(eCardRecordLightingParentPuffinessAmount) > 0.0f &&
            FindParentAnchorPoint(GetEffectiveOption(eCardRecordLightingParentPuffinessAnchor), vecAnchor, false, false,
                                  0.0f, 0.0f))
        {
            // A cross through the anchor the lighting bends from, and a line through every vertex.
            glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT);
            // A depth range of 0 to 0 puts the lines at the very front, so the leaves do not cover
            // them. The attribute groups pushed above do not include the depth range, which is why
            // it is set back by hand before the pop.
            glDepthRange(0.0, 0.0);
            glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
            glLineWidth(2.0f);
            const float h = 0.05f * m_fSize;
            DrawAnchorCross(vecAnchor, h);
            glLineWidth(1.0f);
            glBegin(GL_LINES);
            const CSkin& skin = pLod->m_cFront;
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            {
                const OxaVec3 p = skin.m_pVertices[i].in_vPosition.GetXYZ();
                // Each line runs a tenth past its vertex so that its end stands clear of the card:
                // a vertex 10 units from the anchor gets a line of 11.
                const OxaVec3 q = vecAnchor + (p - vecAnchor) * 1.1f;
                glVertex3f(vecAnchor.x, vecAnchor.y, vecAnchor.z);
                glVertex3f(q.x, q.y, q.z);
            }
            glEnd();
            glDepthRange(0.0, 1.0);
            glPopAttrib();
        }
    }
    if (bFlag && !bHidden && !TestState(c_uiStateCulledByGeneration | c_uiStateDeleted | c_uiStateHiddenByGrowth))
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

void CCardNode::DrawSkinPoints(int nLod)
{
    SCardLod* pLod = GetLodRecord(nLod);
    if (pLod == nullptr)
        return;
    glPointSize(12.0f);
    pLod->m_cFront.DrawVertexPoints();
}

bool CCardNode::TakesPartInCollision() const
{
    return true;
}

// Besides restoring positions, this files the card's record for the collision and shade-pruning
// pass.
void CCardNode::RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore)
{
    // 1. and 2.
    if (IsCardHidden(*this, m_pGenerator) || TestState(c_uiCardRemoved))
        return;
    const int u = GetEffectiveOption(eCardRecordCollisionStyle);
    const int v = GetEffectiveOption(eCardRecordShadePruningStyle);
    // The sign carries the pruning style: a threshold of 0.4 stays 0.4 under style 1 and becomes
    // -0.4 under style 2. Style 0 gives 0.
    float D = v != 0 ? GetEffectiveFloat(eCardRecordShadePruningThreshold) : 0.0f;
    if (v == 2)
        D = -D;
    // 3.
    const CTreeModel* pModel = GetCardTreeModel();
    // Under collision style 3 a card enters the pass for shade pruning alone, which needs pruning
    // switched on in the model and a signed threshold above zero.
    if (u == 3 && !(pModel != nullptr && pModel->m_bShadePruning && v > 0 && D > 0.0f))
        return;
    // 4.
    CSkin& front = m_sLod0.m_cFront;
    if (m_sLod0.IsEmpty() || front.m_pVertices == nullptr || front.m_uiNumVertices == 0)
        return;
    // Must come before the box is measured below, so that the extents are those of the restored
    // skin.
    if (bRestore)
        front.RestorePositions();

    // 5.
    SCollisionRecord sRecord;
    sRecord.m_bIgnoreSiblings = u == 1;
    sRecord.m_bKnockOutOnly = u == 2;
    sRecord.m_bTakeParent = GetEffectiveBool(eCardRecordCollisionTakeParent);
    sRecord.m_fShadeThreshold = D;
    const float f = GetAngleWithEdit();
    // The index depends on position and angle alone, so a card that stays put keeps its weight.
    // Position (1.5, 2, -0.25) and angle 0.5 give 150 + 200 - 25 + 250 = 575 before the modulo. A
    // negative sum wraps to a large unsigned value, and the + 1 below skips entry 0 while staying
    // inside the table.
    const uint32_t I = static_cast<uint32_t>(static_cast<int>(100.0f * m_vecPos.x) + static_cast<int>(100.0f * m_vecPos.y) +
                                             static_cast<int>(100.0f * m_vecPos.z) + static_cast<int>(500.0f * f)) %
                       (RandomTableSize - 1);
    sRecord.m_fWeight = GetEffectiveFloat(eCardRecordCollisionWeight) * RandomTable[I + 1];
    OxaBox box;
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
        box.ExpandToInclude(front.m_pVertices[i].in_vPosition.GetXYZ());
    const OxaVec3 vecSides = box.m_vecMax - box.m_vecMin;
    // The longest side is used in full as the half extent: a skin of 2 by 3 by 1 gets a cube 6
    // wide around the pivot.
    const float fHalf = box.IsValid() ? std::max({vecSides.x, vecSides.y, vecSides.z}) : 0.0f;
    sRecord.m_vecBoxMin = m_vecPivot - OxaVec3(fHalf, fHalf, fHalf);
    sRecord.m_vecBoxMax = m_vecPivot + OxaVec3(fHalf, fHalf, fHalf);
    sRecord.m_uiIndexCount = front.m_uiNumIndices;
    // The record points into the skin's own arrays, so level 0 must not be rebuilt or freed while
    // the collision map is in use.
    sRecord.m_pVertices = front.m_pVertices;
    sRecord.m_pIndices = front.m_pIndices;
    const float fSphere = GetEffectiveFloat(eCardRecordCollisionSphereThreshold);
    // The fourth power makes small settings count for very little: 0.5 becomes 0.0625, while 1
    // stays 1.
    sRecord.m_fSphereScale = fSphere * fSphere * fSphere * fSphere;
    CNode* pParent = GetParentNode();
    sRecord.m_pOwner = pParent;
    sRecord.m_pNode = this;

    // 6.
    CNode* pGrandparent = pParent != nullptr ? pParent->GetParentNode() : nullptr;
    // Cards are grouped by the position of their parent's parent, so those on neighbouring parents
    // land in one list. Cards without a grandparent share the list at the origin.
    const OxaVec3 vecKey = pGrandparent != nullptr ? pGrandparent->m_vecPos : OxaVec3(0.0f, 0.0f, 0.0f);
    AppendCollisionRecord(mapCollision[vecKey], sRecord, u, 0);
}

// Only the buffer copy of level 0 is blanked; the skin keeps its positions. The base class update
// runs whether or not there is a copy.
void CCardNode::CollisionUpdate()
{
    // Zero the position words of the card's own vertices in the buffer copy, and nothing outside them.
    uint32_t uiFirst = 0;
    uint32_t uiEnd = 0;
    if (SSkinVertex* pVertices = CardBufferVertices(m_sLod0.m_cFront, uiFirst, uiEnd))
        for (uint32_t i = uiFirst; i < uiEnd; ++i)
            pVertices[i].in_vPosition = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
    CNode::CollisionUpdate();
}

void CCardNode::ApplyCollisionResult(InstanceListMap& mapInstances)
{
    SInstanceRecord sRecord;
    sRecord.m_afCentre[0] = m_vecPivot.x;
    sRecord.m_afCentre[1] = m_vecPivot.y;
    sRecord.m_afCentre[2] = m_vecPivot.z;
    std::copy(std::begin(m_matFrame.m), std::end(m_matFrame.m), sRecord.m_afFrame);
    OxaVec3 vecSphereCentre;
    // The centre that GetLeafSize returns is the placement position and is not used; the record
    // keeps the pivot, which welding and sinking may have moved.
    sRecord.m_fRadius = GetLeafSize(false, false, vecSphereCentre);

    // Keyed by the material's name when "Leaves:Type" names one, else by the generator's name.
    std::string strKey = m_pGenerator != nullptr ? m_pGenerator->GetName() : std::string();
    const int32_t nEdit = GetEditValue(eCardRecordLeavesType);
    // An edit of -1 sets the material aside even when the property names one. Any other nonzero
    // edit is itself the material id, and 0 falls back to the property. An id that is not found
    // leaves the generator's name in place.
    if (nEdit != -1)
    {
        const int32_t m = nEdit != 0 ? nEdit : m_pPropertyValues[eCardRecordLeavesType].nValue;
        CTreeModel* pModel = GetCardTreeModel();
        if (m != 0 && pModel != nullptr)
            if (const CAssets::SMaterial* pMaterial = pModel->GetAssets().FindMaterial(m))
                strKey = pMaterial->Name;
    }
    mapInstances[strKey].push_back(sRecord);
}

void CCardNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    // 1. and 2.
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this) || !IsShownWithAncestors(false))
        return;
    SCardLod* pLod = GetLodRecord(pGeometry->CurrentLod);
    if (pLod == nullptr || pLod->IsEmpty())
        return;
    CSkin& front = pLod->m_cFront;
    if (front.m_uiNumVertices == 0)
        return;
    // 3. A card knocked out in the buffer copy is not exported; without a copy only a headless run exports.
    uint32_t uiFirst = 0;
    uint32_t uiEnd = 0;
    if (const SSkinVertex* pVertices = CardBufferVertices(front, uiFirst, uiEnd))
    {
        // The first buffered vertex speaks for the whole card. An empty range has no vertex to
        // ask, and the card then goes on to be exported.
        if (uiFirst < uiEnd && pVertices[uiFirst].in_vNormal.GetXYZ() == OxaVec3(0.0f, 0.0f, 0.0f))
            return;
    }
    else if (g_pSysApp == nullptr || !g_pSysApp->IsStateFlagSet())
        return;

    // 4.
    STreeGeometryItem sItem;
    sItem.Owner = this;
    sItem.Generator = m_pGenerator;
    sItem.Kind = 5;
    sItem.WindGroup = GetEffectiveOption(eCardRecordWindGroup) == 1;
    sItem.MaterialID = m_nMaterialId;
    sItem.MeshID = m_nMeshId;
    // The item carries the address of the node's own skin. For levels above 0 that skin is freed
    // by the next AllocateLodRecords or ComputePlacement.
    sItem.Skin = &front;
    sItem.LightmapWeight = GetEffectiveFloat(eCardRecordLightmapWeight);
    OxaVec3 vecSphereCentre;
    const float fRadius = GetLeafSize(false, false, vecSphereCentre);
    sItem.Center[0] = m_vecPivot.x;
    sItem.Center[1] = m_vecPivot.y;
    sItem.Center[2] = m_vecPivot.z;
    sItem.Radius = fRadius;
    // Undoes the division by three in GetLeafSize: a card of size 6 has radius 2 and is exported
    // with size 6 again.
    sItem.Size = 3.0f * fRadius;
    const OxaVec4 vecAxisAngle = m_matFrame.GetAxisAngle();
    sItem.RotAxis[0] = vecAxisAngle.x;
    sItem.RotAxis[1] = vecAxisAngle.y;
    sItem.RotAxis[2] = vecAxisAngle.z;
    sItem.RotAngle = vecAxisAngle.w;

    // 5. and 6.
    const float fEdit = GetPlacementOffset(ePlacementEditPosition);
    // Wind weight and bone are both taken at the start percent plus the position edit, so a card
    // moved by hand follows the part of the parent it now sits on.
    const float w = GetParentWindWeight(m_uiSeedId, m_fAbsoluteStartPercent + fEdit);
    sItem.BoneID = GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent + fEdit, fEdit);
    // This writes into the skin's per-vertex data, so it has to finish before the item is handed
    // over.
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
        SetLeafExtraWindWeight(front.m_pVertexData[i], w);
    pGeometry->AddSkinItem(sItem);
}
