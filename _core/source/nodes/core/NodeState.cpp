// The base bodies of the node operations that read and write the node's own
// state: the inherited display and container operations, hierarchy walks,
// placement values with their edits, size scalars, invalidation, display-state
// tests and the fallbacks of the hand-drawn, bend and trim families.
#include "nodes/core/Node.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/NodePropertyValue.h"
#include "nodes/core/PropertyRecord.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cfloat>

// Inherited operations

void CNode::OnPropertyAction(OxaProperty* pProperty)
{
    if (!IsActionProperty(pProperty))
        return;
    g_pSysApp->SaveUndoState(this, "node reset", false);
    ClearNodeEdits();
}

bool CNode::IsActionProperty(OxaProperty* pProperty)
{
    return pProperty && m_pNodeEditProperties && pProperty == m_pNodeEditProperties->m_pClearNodeEdits;
}

bool CNode::HasLocalMatrix()
{
    return false;
}

bool CNode::IsExcluded()
{
    return TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted);
}

void CNode::Draw(int /*nFlags*/, int /*nPass*/, SViewState* /*pViewState*/, bool /*bFlag*/)
{
    g_pSysApp->Print("<error> INTERNAL ERROR: Node '%s' rendered directly\n", GetName().c_str());
}

void CNode::DrawSelection(int /*nFlags*/, int /*nPass*/, SViewState* /*pViewState*/) {}

bool CNode::IsNode()
{
    return true;
}

// Highlighting and overlays

bool CNode::IsHighlighted()
{
    if (IsHiddenOrConcealed() || (m_pGenerator && m_pGenerator->IsHiddenOrConcealed()))
        return false;
    if (IsSelected() || (m_pGenerator && m_pGenerator->IsSelected()))
        return true;
    CNode* pParent = GetParentNode();
    if (pParent && pParent->HighlightsChildren())
        return true;
    const OxaPropertyContainer* pSource = GetHighlightSource();
    return pSource && pSource->IsSelected();
}

void CNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if (m_pGenerator && m_pGenerator->m_bDisabled)
        return;
    if (IsHiddenOrConcealed() || TestState(c_uiStateCulledByGeneration | c_uiStateDeleted | c_uiStateHiddenByGrowth))
        return;
    CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel && m_pGenerator->GetLevel() >= pModel->m_nOverlayDrawLevel)
        return;
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->DrawOverlay(bFlag, nLod, nValue, pView);
}

std::string CNode::GetSkinTypedClassName(CGenerator* /*pGenerator*/) const
{
    return GetClassName();
}

// Value slots

void CNode::SetPropertyInt(int nIndex, int32_t nValue)
{
    if (m_pPropertyValues && nIndex >= 0 && static_cast<size_t>(nIndex) < GetPropertyRecords().size())
        m_pPropertyValues[nIndex].nValue = nValue;
}

void CNode::SetPropertyFloat(int nIndex, float fValue)
{
    if (m_pPropertyValues && nIndex >= 0 && static_cast<size_t>(nIndex) < GetPropertyRecords().size())
        m_pPropertyValues[nIndex].fValue = fValue;
}

// Placement values with their edits

float CNode::GetScaledSink() const
{
    return (m_fSink + GetPlacementOffset(ePlacementEditSink)) * GetEffectiveSizeScalar();
}

float CNode::GetClampedStartPercent() const
{
    return std::clamp(m_fAbsoluteStartPercent + GetPlacementOffset(ePlacementEditPosition), 0.0f, 1.0f);
}

float CNode::GetAngleWithEdit() const
{
    return m_fAngleStartPercent + GetPlacementOffset(ePlacementEditRotation);
}

// Hierarchy walks

void CNode::CountNodes(int& nCount) const
{
    ++nCount;
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->CountNodes(nCount);
}

CNode* CNode::GetAttachmentOwner()
{
    if (HasOwnAttachment())
        return this;
    CNode* pParent = GetParentNode();
    return pParent ? pParent->GetAttachmentOwner() : this;
}

CNode* CNode::GetPlacementRoot()
{
    if (!TestState(c_uiStateEndPlacement))
        return this;
    CNode* pLevel = GetReferenceTarget();
    while (pLevel)
    {
        if (!pLevel->TestState(c_uiStateEndPlacement))
            return pLevel;
        CNode* pParent = pLevel->GetParentNode();
        pLevel = pParent ? pParent->GetReferenceTarget() : nullptr;
    }
    return this;
}

CNode* CNode::GetOwningBranch()
{
    CNode* pParent = GetParentNode();
    return pParent ? pParent->GetOwningBranch() : nullptr;
}

CNode* CNode::FindSubDCage() const
{
    for (const CNode* pLevel = GetParentNode(); pLevel; pLevel = pLevel->GetParentNode())
        if (pLevel->IsSubDCageSource())
            return pLevel->GetSubDCage();
    return nullptr;
}

int CNode::GetBoneAt(uint32_t /*uiChildSeedId*/, float /*fPosition*/, float /*fEditOffset*/) const
{
    const CNode* pParent = GetParentNode();
    if (!pParent)
        return 0;
    const float fEdit = GetPlacementOffset(ePlacementEditPosition);
    return pParent->GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent + fEdit, fEdit);
}

void CNode::BuildBones(SBone* pParentBone, bool bFlag, float fValue)
{
    if (m_pGenerator && m_pGenerator->m_bDisabled)
        return;
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->BuildBones(pParentBone, bFlag, fValue);
}

void CNode::ComputeChildren()
{
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
        {
            pChild->ComputePlacement();
            pChild->ComputeGeometry();
            pChild->ComputeChildren();
        }
    SetState(c_uiStateChildrenDirty, false);
}

// Size scalars

float CNode::GetEffectiveSizeScalar() const
{
    return m_fInheritedSizeScalar * (m_fLocalSizeScalar + GetPlacementOffset(ePlacementEditSizeScalar));
}

void CNode::SetLocalSizeScalar(float fValue)
{
    m_fLocalSizeScalar = fValue;
    const float fEffective = GetEffectiveSizeScalar();
    InvalidateGeometry();
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->SetInheritedSizeScalar(fEffective);
}

void CNode::SetInheritedSizeScalar(float fValue)
{
    if (fValue == m_fInheritedSizeScalar)
        return;
    m_fInheritedSizeScalar = fValue;
    SetLocalSizeScalar(m_fLocalSizeScalar);
}

void CNode::ScaleOffsetEdits(const std::string& strDescription, float fFactor)
{
    const EPlacementEdit aeGroups[2][3] = {{ePlacementEditX, ePlacementEditY, ePlacementEditZ},
                                           {ePlacementEditAnchorX, ePlacementEditAnchorY, ePlacementEditAnchorZ}};
    for (const auto& aeGroup : aeGroups)
    {
        if (!GetPlacementEdit(aeGroup[0]) && !GetPlacementEdit(aeGroup[1]) && !GetPlacementEdit(aeGroup[2]))
            continue;
        g_pSysApp->SaveUndoState(this, strDescription.c_str(), false);
        for (EPlacementEdit eEdit : aeGroup)
            if (GetPlacementEdit(eEdit))
                m_aEdits[m_anEditIndex[eEdit]].fOffset *= fFactor;
    }
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->ScaleOffsetEdits(strDescription, fFactor);
}

// Invalidation: only sets bits and bytes, each to a fixed value, so that
// compute workers may call it. The generator's and the model's flags are shared by every node the workers
// compute (a node's values invalidate it once per property record): they are written only when they change,
// since a write, even of the value already there, takes the cache line from every other thread.

namespace
{
void RaiseSharedFlag(bool& bFlag)
{
    if (!bFlag)
        bFlag = true;
}
} // namespace

void CNode::InvalidateGeometry()
{
    SetState(c_uiStatePlacementDirty | c_uiStateGeometryDirty | c_uiStateChildrenDirty, true);
    SetState(c_uiStateInVertexBuffer, false);
    if (!m_pGenerator)
        return;
    if (!m_pGenerator->m_bNeedsCompute)
    {
        if (g_pSysApp->GetEditMode() != 0)
            m_pGenerator->m_bFullRefill = true;
        m_pGenerator->m_bNeedsCompute = true;
    }
    if (CTreeModel* pModel = m_pGenerator->GetTreeModel())
        RaiseSharedFlag(pModel->m_bRebuild);
}

void CNode::InvalidateSubtree()
{
    if (TestState(c_uiStateGeometryDirty))
        return;
    SetState(c_uiStateGeometryDirty, true);
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->InvalidateSubtree();
    if (CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr)
        RaiseSharedFlag(pModel->m_bRebuild);
}

void CNode::InvalidateSkin()
{
    SetState(c_uiStateChildrenDirty, true);
    if (IsSubDSkin())
        if (CNode* pCage = FindSubDCage())
            pCage->InvalidateGeometry();
    if (CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr)
        pModel->m_bRebuild = true;
}

void CNode::RemoveExpandedGenerator(CGenerator* pGenerator)
{
    m_setExpandedGenerators.erase(pGenerator);
    InvalidateSkin();
}

// Bounds and display state

void CNode::AccumulateBounds(OxaBox& box) const
{
    const OxaBox& boxOwn = GetBoundingBox();
    if (boxOwn.IsValid())
    {
        box.ExpandToInclude(boxOwn.m_vecMin);
        box.ExpandToInclude(boxOwn.m_vecMax);
    }
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->AccumulateBounds(box);
}

bool CNode::IsPlaced() const
{
    return TestState(c_uiStateValidPosition) && !TestState(c_uiStateCulledByGeneration | c_uiStateDeleted);
}

bool CNode::IsPlacedForExport() const
{
    return TestState(c_uiStateValidPosition) && !TestState(c_uiStateCulledByGeneration | c_uiStateDeleted);
}

bool CNode::IsPlacedInValidHierarchy() const
{
    return TestState(c_uiStateValidPosition) && TestState(c_uiStateHierarchyValid) &&
           !TestState(c_uiStateCulledByGeneration | c_uiStateDeleted);
}

bool CNode::AreAncestorsPlaced() const
{
    for (const CNode* pLevel = GetParentNode(); pLevel; pLevel = pLevel->GetParentNode())
        if (!pLevel->IsPlacedInValidHierarchy())
            return false;
    return true;
}

bool CNode::IsDisplayable(bool bCheckAncestors)
{
    if (!TestState(c_uiStateValidPosition) || !TestState(c_uiStateHasSkin) ||
        TestState(c_uiStateCulledByGeneration | c_uiStateDeleted))
        return false;
    if (IsHiddenOrConcealed() || (m_pGenerator && m_pGenerator->IsHiddenOrConcealed()))
        return false;
    return !bCheckAncestors || AreAncestorsPlaced();
}

// Wind

void CNode::GetWindData(float* pWindData, int /*nAnchorIndex*/, int nChildIndex, int& nLevels, bool bFlag,
                        float /*fPosition*/) const
{
    if (const CNode* pParent = GetParentNode())
    {
        pParent->GetWindData(pWindData, m_nAnchorIndex, nChildIndex, nLevels, bFlag, GetClampedStartPercent());
        return;
    }
    nLevels = 0;
    GetDefaultWindData(pWindData);
}

void CNode::GetOwnWindData(float* pWindData) const
{
    GetDefaultWindData(pWindData);
}

void CNode::GetWindLockData(int /*nAnchorIndex*/, int /*nRequest*/, OxaVec3& /*vecPivot*/, float& /*fWeight*/,
                            float& /*fPackedDirection*/, float& /*fLeafRandom*/)
{
}

float CNode::GetWindExtra(int /*nWhich*/) const
{
    return 0.0f;
}

// Manipulators and frames

void CNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
}

void CNode::GetTipFrame(OxaVec3& vecPos, OxaVec3& vecDirection) const
{
    vecPos = m_vecPos;
    vecDirection = TransformByMatrix3x3(OxaVec3(0.0f, 0.0f, 1.0f), m_matFrame);
}
