// How a fin reaches the rest of the system once it has geometry: its seven handles, the overlay and vertex points
// of the 3D view, the generator's vertex buffers (front skin only), the views' skin lists, the instance lists and
// export items of the exporters, and the collision pass (its record and the knock-out).
#include "nodes/FinNode/FinNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/CollisionRecords.h"
#include "model/TreeModel.h"
#include "nodes/core/ManipulatorHandle.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <GL/glew.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Of the state bits 0, 2, 3, 8, 9 and 14 exactly 14 set: placed, computed and in a valid hierarchy.
constexpr uint32_t c_uiBufferStateMask = CNode::c_uiStateCulled | CNode::c_uiStatePlacementDirty |
                                         CNode::c_uiStateGeometryDirty | CNode::c_uiStateCulledByGeneration |
                                         CNode::c_uiStateDeleted | CNode::c_uiStateHierarchyValid;
// Any one of these bits takes the fin out of the overlay, the skin lists and the collision pass.
// Hiding is a separate matter, tested with IsFinHidden, because some callers may override it.
constexpr uint32_t c_uiRemovedMask =
    CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;
// Tested against the model's m_uiDrawFlags, not against the fin's own state.
constexpr uint32_t c_uiOverlayVertexFrames = 0x100u;
// The geometry kind and the code of fin skins in the generator's vertex buffers.
constexpr int32_t c_nFinBufferKind = 6;
constexpr int c_nFinBufferCode = 3;

// Hiding the generator hides its fins too, even when the node itself is shown. Without a generator
// the node's own answer decides alone.
bool IsFinHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}

// One row per handle, in the order the handles stand in the shared list. UpdateHandles copies a
// row into a fresh handle and picks the frame by row number.
struct SFinHandleRow
{
        const char* szLabel;
        int nShape;
        int nRecord; // -1: the fin's placement
        float fInner, fOuter;
        float fAngle; // the arc runs from -fAngle to fAngle
        int nSegments;
        float fScale;
        float fWorldDrag, fPixelDrag;
        bool bSecondFlag;
};

// Angles are half arcs in radians: 0.6108652 is 35 degrees, so that arc spans 70 degrees. Keep
// "Position" at index 5 and "Rotation" at index 6, since UpdateHandles gives those two rows their
// own frames by number. New or moved rows need that code changed as well.
constexpr SFinHandleRow c_asFinHandles[CFinNode::c_nHandleCount] = {
    {"Start angle", 4, eFinRecordOrientationStartAngle, 1.6f, 2.2f, 0.6108652f, 69, 0.8f, 500.0f, 500.0f, false},
    {"Roll", 4, eFinRecordOrientationRoll, 1.6f, 2.2f, 0.6108652f, 69, 0.8f, -500.0f, 500.0f, false},
    {"Size", 4, eFinRecordFinsSize, 2.38f, 2.74f, 0.10471976f, 11, 0.8f, 100.0f, 100.0f, true},
    {"Fold", 4, eFinRecordDeformationFold, 2.38f, 2.74f, 0.10471976f, 11, 0.8f, -500.0f, -500.0f, true},
    {"Curl", 4, eFinRecordDeformationCurl, 2.92f, 3.28f, 0.10471976f, 11, 0.8f, -500.0f, -500.0f, true},
    {"Position", 5, -1, 0.0f, 0.0f, 0.0f, 2, 0.4f, 1.0f, 10000.0f, false},
    {"Rotation", 4, -1, 0.8f, 1.08f, 0.7853982f, 32, 0.8f, -500.0f, -5000.0f, false},
};

// Gives the generator's lightmap curve with its profile spline allocated, or null when there is no
// generator, no such property or a property of another kind. The kind test has to precede the
// static_cast, which checks nothing itself.
CSplineProperty* LightmapCurve(CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return nullptr;
    OxaProperty* pProperty = pGenerator->GetPropertyByIndex(eFinRecordLightmapWeight);
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return nullptr;
    auto* pCurve = static_cast<CSplineProperty*>(pProperty);
    pCurve->AllocateProfileSpline();
    return pCurve;
}
} // namespace

void CFinNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    // The list may already hold handles of other nodes, so the start is noted before it grows.
    // With 12 handles present, this fin owns 12 to 18.
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + c_nHandleCount);
    UpdateHandles(vecHandles);
}

// Rewrites the fin's handles in place and never resizes the list. It relies on the start index
// that CreateManipulators stored, so that call must come first and with the same list.
void CFinNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    UpdateHandles(vecHandles);
}

void CFinNode::UpdateHandles(std::vector<SManipulatorHandle>& vecHandles)
{
    // 1. The fin's frame turned a quarter turn.
    OxaMatrix3 matHandles = m_matFrame;
    // Only the local copy is turned; m_matFrame stays as the placement left it and serves the
    // position and rotation handles unturned.
    matHandles.RotateZ(90.0f);
    // The sum is formed in 64 bits, so a large start index cannot overflow before the range test.
    // A negative start is caught by the same test.
    const int64_t nFirst = m_nFirstManipulator;
    const int64_t nSize = static_cast<int64_t>(vecHandles.size());
    for (int h = 0; h < c_nHandleCount; ++h)
    {
        const SFinHandleRow& sRow = c_asFinHandles[h];
        const int64_t nIndex = nFirst + h;
        // 4.
        if (nFirst < 0 || nIndex >= nSize)
        {
            // The first handle out of range ends the whole update, so there is at most one warning
            // per call. Handles written before it stay written, and the computed bit at the end is
            // then not touched.
            if (g_pSysApp != nullptr)
            {
                if (sRow.nRecord >= 0)
                    g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n",
                                     static_cast<int>(nIndex), static_cast<int>(nSize));
                else
                    g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                     sRow.szLabel, static_cast<int>(nIndex));
            }
            return;
        }
        // 2.
        SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
        // Resetting to defaults first keeps values from an earlier update out of the fields that
        // are not set below.
        sHandle = SManipulatorHandle();
        sHandle.m_nShape = sRow.nShape;
        sHandle.m_pOwner = this;
        // The edit property is looked up only while the node has edit properties, and stays null
        // for the two placement handles. The record index is stored either way, with -1 standing
        // for placement.
        sHandle.m_pEditProperty =
            sRow.nRecord >= 0 && m_pNodeEditProperties != nullptr ? GetRecordEditProperty(sRow.nRecord) : nullptr;
        sHandle.m_nPropertyIndex = sRow.nRecord;
        sHandle.m_strLabel = sRow.szLabel;
        sHandle.m_fInnerRadius = sRow.fInner;
        sHandle.m_fOuterRadius = sRow.fOuter;
        sHandle.m_fStartAngle = -sRow.fAngle;
        sHandle.m_fEndAngle = sRow.fAngle;
        sHandle.m_nSegments = sRow.nSegments;
        sHandle.m_fSize = sRow.fScale;
        sHandle.m_fWorldDragScale = sRow.fWorldDrag;
        sHandle.m_fPixelDragScale = sRow.fPixelDrag;
        sHandle.m_bUsePixelTravel = true;
        sHandle.m_bFixedDragAxis = sRow.bSecondFlag;
        sHandle.m_fLineWidth = 0.04f;
        sHandle.m_vecPosition = m_vecAnchorPosition;
        if (h == 5)
            sHandle.m_matFrame = m_matFrame;
        else if (h == 6)
        {
            // The rotation handle turns with the fin's angle around its parent.
            sHandle.m_matFrame = m_matFrame;
            // The angle is a fraction of a full turn while RotateZ takes degrees: 0.25 becomes 90.
            // The edit is included, so the handle follows a hand-turned fin.
            const float fAngle = 360.0f * GetAngleWithEdit();
            if (fAngle != 0.0f)
                sHandle.m_matFrame.RotateZ(fAngle);
        }
        else
            sHandle.m_matFrame = matHandles;
    }
    // 3.
    SetState(c_uiStateComputed, false);
}

// A removed fin returns at once, so its children are not drawn through it either. The vertex
// frames need a visible fin, a selection, a record for the level and the model's draw flag
// together.
void CFinNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    // 1.
    if ((m_uiState & c_uiRemovedMask) != 0)
        return;
    CTreeModel* pModel = GetModel();
    // 2.
    const bool bHidden = IsFinHidden(*this, m_pGenerator);
    // Selecting the generator counts as selecting each of its fins.
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    SFinLod* pRecord = GetLodRecord(nLod);
    if (!bHidden && bSelected && pRecord != nullptr && pModel != nullptr &&
        (pModel->m_uiDrawFlags & c_uiOverlayVertexFrames) != 0)
    {
        pRecord->m_cFront.DrawVertexFrames(false, nullptr, false, 1.0f);
        if ((m_uiFinFlags & c_uiFinHasBackSkin) != 0)
            pRecord->m_cBack.DrawVertexFrames(false, nullptr, false, 1.0f);
    }
    // 3. The children (the node core checks the generator's level against the draw level).
    if (bFlag && !bHidden && !TestState(c_uiStateCulledByGeneration | c_uiStateDeleted | c_uiStateHiddenByGrowth))
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

// Draws the front skin only and tests neither hiding nor removal, so that choice is left to the
// caller. The point size is OpenGL state and stays at 10 after the return.
void CFinNode::DrawSkinPoints(int nLod)
{
    SFinLod* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return;
    glPointSize(10.0f);
    pRecord->m_cFront.DrawVertexPoints();
}

// Hands the front skin to the generator once. The in-buffer bit is set only after the hand-over,
// so a fin turned away by a test here is tried again on a later call, while bFullRefill sends even
// one that is already marked.
void CFinNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    // 1.
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    // One comparison checks both halves: the hierarchy bit must be set and the other bits of the
    // mask clear. A fin with dirty geometry, for example, fails even though its hierarchy is
    // valid.
    if ((m_uiState & c_uiBufferStateMask) != c_uiStateHierarchyValid)
        return;
    // Spreads the nodes over the slots by remainder: with 4 slots, node 10 is taken only for slot
    // 2. A count of 0 turns the split off and also keeps the remainder from dividing by zero.
    if (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot)
        return;
    SFinLod* pRecord = GetLodRecord(nLod);
    if (m_pGenerator == nullptr || pRecord == nullptr || IsFinHidden(*this, m_pGenerator) || pRecord->IsEmpty())
        return;
    // 2. The front skin only; the back skin never reaches the buffers.
    pRecord->m_cFront.m_cBounds = GetBoundingBox();
    m_pGenerator->AddSkinToVertexBuffer(c_nFinBufferKind, nNodeIndex, c_nFinBufferCode, nLod, nSlot,
                                        static_cast<uint32_t>(m_nMaterialId), &pRecord->m_cFront, 0, 0, 0);
    // 3.
    SetState(c_uiStateInVertexBuffer, true);
}

// bForce lets hidden fins through but not removed ones. The list receives pointers into the fin's
// LOD record, not copies, so they must not be used once that record is freed.
void CFinNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if ((m_uiState & c_uiRemovedMask) != 0)
        return;
    if (!bForce && IsFinHidden(*this, m_pGenerator))
        return;
    SFinLod* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr || pRecord->IsEmpty())
        return;
    vecSkins.push_back(&pRecord->m_cFront);
    if ((m_uiFinFlags & c_uiFinHasBackSkin) != 0)
        vecSkins.push_back(&pRecord->m_cBack);
}

// Adds this fin's centre and frame to an instance list; it moves nothing and tests no collision.
// The list is chosen by material name where one is found, otherwise by generator name, so fins of
// different generators can share a list.
void CFinNode::ApplyCollisionResult(InstanceListMap& mapInstances)
{
    std::string strKey = m_pGenerator != nullptr ? m_pGenerator->GetName() : std::string();
    const int32_t nOverride = GetAuxSecondary(c_nMaterialSlot);
    // An override of 0 means none, and the fin's own material is used. With override 0 and
    // material 7, material 7 is looked up; with override -1 the next test skips the lookup and the
    // generator's name stays.
    const int32_t nChoice = nOverride != 0 ? nOverride : m_nMaterialId;
    CTreeModel* pModel = GetModel();
    if (nOverride != -1 && nChoice != 0 && pModel != nullptr)
        if (const CAssets::SMaterial* pMaterial = pModel->GetAssets().FindMaterial(nChoice))
            strKey = pMaterial->Name;
    SInstanceRecord sRecord;
    sRecord.m_afCentre[0] = m_vecPos.x;
    sRecord.m_afCentre[1] = m_vecPos.y;
    sRecord.m_afCentre[2] = m_vecPos.z;
    std::copy(std::begin(m_matFrame.m), std::end(m_matFrame.m), sRecord.m_afFrame);
    mapInstances[strKey].push_back(sRecord);
}

// All vertices get one bone, the parent's bone at the point where the fin stands, so the fin
// follows it as a whole. The position edit is added to the start percent first. Without a parent
// the bone is 0.
void CFinNode::StampBones(CSkin& skin) const
{
    const CNode* pParent = GetParentNode();
    const float fEdit = GetPlacementOffset(ePlacementEditPosition);
    const int32_t nBone = pParent != nullptr ? pParent->GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent + fEdit, fEdit) : 0;
    skin.SetAllBoneIds(nBone);
}

void CFinNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this) || !IsShownWithAncestors(false))
        return;
    SFinLod* pRecord = GetLodRecord(pGeometry->CurrentLod);
    if (pRecord == nullptr)
        return;
    // One item serves both skins; only the skin pointer and the group index differ, 0 for the
    // front and 1 for the back.
    STreeGeometryItem sItem;
    sItem.Owner = this;
    sItem.Generator = m_pGenerator;
    sItem.Kind = eTreeGeometryFronds;
    sItem.MaterialID = m_nMaterialId;
    sItem.MeshID = m_nMeshId;
    sItem.LightmapWeight = GetEffectiveFloat(eFinRecordLightmapWeight);
    // This points at the fin's own property value, so the fin and its value array must outlive the
    // use of the item.
    sItem.LightmapWeightSlot = &m_pPropertyValues[eFinRecordLightmapWeight];
    sItem.LightmapWeightCurve = LightmapCurve(m_pGenerator);
    // The bone ids are written before the skin is added, so the receiver finds them in place.
    if (!pRecord->IsEmpty() && pRecord->m_cFront.m_uiNumVertices > 0)
    {
        StampBones(pRecord->m_cFront);
        sItem.Skin = &pRecord->m_cFront;
        sItem.GroupIndex = 0;
        pGeometry->AddSkinItem(sItem);
    }
    if (pRecord->m_cBack.m_uiNumVertices > 0 && !pRecord->IsEmpty())
    {
        StampBones(pRecord->m_cBack);
        sItem.Skin = &pRecord->m_cBack;
        sItem.GroupIndex = 1;
        pGeometry->AddSkinItem(sItem);
    }
}

// The answer does not depend on the collision style; RestoreCollisionPositions and
// HasCollisionGeometry look at that themselves.
bool CFinNode::TakesPartInCollision() const
{
    return true;
}

// Builds the fin's collision record from the front skin of LOD 0 and files it in the map. Style 3
// files nothing, and style 1 makes the fin ignore its siblings.
void CFinNode::RestoreCollisionPositions(CollisionMap& mapCollision, bool /*bRestore*/)
{
    // 1. and 2.
    const int nStyle = GetEffectiveOption(eFinRecordCollisionStyle);
    const CSkin& front = m_sLod0.m_cFront;
    if (IsFinHidden(*this, m_pGenerator) || (m_uiState & c_uiRemovedMask) != 0 || nStyle == 3 || m_sLod0.IsEmpty() ||
        front.m_pVertices == nullptr)
        return;

    // 3. The box over the positions the index list uses. The positions are absolute already (the surface point
    // in floats 35-37 is where each vertex stands on its parent, not an offset to add).
    SCollisionRecord sRecord;
    // Walking the indices instead of the vertices keeps unused vertices from widening the box. An
    // index beyond the vertex count is passed over.
    for (uint32_t i = 0; i < front.m_uiNumIndices; ++i)
    {
        const uint32_t v = front.m_pIndices[i];
        if (v >= front.m_uiNumVertices)
            continue;
        const OxaVec3 p = front.m_pVertices[v].in_vPosition.GetXYZ();
        sRecord.m_vecBoxMin = OxaVec3(std::min(sRecord.m_vecBoxMin.x, p.x), std::min(sRecord.m_vecBoxMin.y, p.y),
                                      std::min(sRecord.m_vecBoxMin.z, p.z));
        sRecord.m_vecBoxMax = OxaVec3(std::max(sRecord.m_vecBoxMax.x, p.x), std::max(sRecord.m_vecBoxMax.y, p.y),
                                      std::max(sRecord.m_vecBoxMax.z, p.z));
    }
    OxaBox box;
    box.m_vecMin = sRecord.m_vecBoxMin;
    box.m_vecMax = sRecord.m_vecBoxMax;
    // The longest edge of the box: extents of 2, 5 and 1 give 5. If no vertex was taken in and the
    // minimum lies above the maximum, the side is 0.
    const float fSide = box.m_vecMin.x <= box.m_vecMax.x
                            ? std::max({box.m_vecMax.x - box.m_vecMin.x, box.m_vecMax.y - box.m_vecMin.y,
                                        box.m_vecMax.z - box.m_vecMin.z})
                            : 0.0f;
    // The table index comes from position and angle, so an unmoved fin draws the same number each
    // time. Position (1, 2, 3) with angle 0 sums to 600 before the remainder. The cast to unsigned
    // keeps a negative sum from giving a negative index, and the + 1 below stays within the table.
    const uint32_t I =
        static_cast<uint32_t>(static_cast<int>(100.0f * m_vecPos.x) + static_cast<int>(100.0f * m_vecPos.y) +
                              static_cast<int>(100.0f * m_vecPos.z) + static_cast<int>(500.0f * GetAngleWithEdit())) %
        (RandomTableSize - 1);
    sRecord.m_uiFirstIndex = 0;
    sRecord.m_fWeight = GetEffectiveFloat(eFinRecordCollisionWeight) * RandomTable[I + 1];
    sRecord.m_fPivotDistance = (std::isfinite(fSide) ? fSide : 0.0f) *
                               GetEffectiveFloat(eFinRecordCollisionPivotThreshold);
    sRecord.m_bIgnoreSiblings = nStyle == 1;
    CNode* pParent = GetParentNode();
    sRecord.m_pOwner = pParent;
    sRecord.m_pNode = this;
    sRecord.m_uiIndexCount = front.m_uiNumIndices;
    sRecord.m_fSphereScale = 0.1f;
    sRecord.m_bSphereTest = false;
    sRecord.m_bIgnoreParent = true;
    // The record borrows the skin's arrays, so they must not be freed or reallocated while the map
    // is in use.
    sRecord.m_pVertices = front.m_pVertices;
    sRecord.m_pIndices = front.m_pIndices;
    sRecord.m_bQuads = false;
    sRecord.m_fShadeThreshold = 0.0f;
    CNode* pGrandparent = pParent != nullptr ? pParent->GetParentNode() : nullptr;
    // Records are grouped by the grandparent's position, so fins on different parents under one
    // grandparent meet in the same list. Without a grandparent the key is the origin.
    const OxaVec3 vecKey = pGrandparent != nullptr ? pGrandparent->m_vecPos : OxaVec3(0.0f, 0.0f, 0.0f);
    AppendCollisionRecord(mapCollision[vecKey], sRecord, 0, 0);
}

// Knocks the fin out by moving the indexed front vertices of LOD 0 to the origin, which leaves
// their triangles without area. The index list and vertex count stay as they are. The old
// positions are not kept here, so showing the fin again takes new geometry.
void CFinNode::CollisionUpdate()
{
    CSkin& front = m_sLod0.m_cFront;
    for (uint32_t i = 0; i < front.m_uiNumIndices; ++i)
    {
        const uint32_t v = front.m_pIndices[i];
        if (v >= front.m_uiNumVertices)
            continue;
        SSkinVertex& s = front.m_pVertices[v];
        // Only x, y and z are cleared; the fourth component of position and normal keeps its
        // value.
        s.in_vPosition = OxaVec4(0.0f, 0.0f, 0.0f, s.in_vPosition.w);
        s.in_vNormal = OxaVec4(0.0f, 0.0f, 0.0f, s.in_vNormal.w);
        s.in_vTexCoords.z = 0.0f;
        s.in_vTexCoords.w = 0.0f;
        const float afZero[12] = {};
        s.SetWindData(afZero);
        s.in_vAnchor.w = 0.0f;
    }
    CNode::CollisionUpdate();
}

// False for styles 2 and 3, though only style 3 keeps RestoreCollisionPositions from filing a
// record.
bool CFinNode::HasCollisionGeometry() const
{
    const int nStyle = GetEffectiveOption(eFinRecordCollisionStyle);
    return nStyle != 2 && nStyle != 3;
}
