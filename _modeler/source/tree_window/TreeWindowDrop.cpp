// CTreeWindow: assets dragged from the asset panes onto the 3D view. The drag's hover follows the cursor; a drop
// records the pick ray under the cursor (new forces, cameras and mesh helpers are placed from it) and applies the
// asset to what lies there: a material to a node, a generator or Geometry forces, a mesh to nodes, generators,
// Geometry forces or empty space, a displacement map to nodes or generators, a mask to generators. Only the asset
// panes' own formats are taken, and only a payload whose kind matches its format and whose asset the model's
// library holds: any other drag changes nothing.
#include "tree_window/TreeWindow.h"

#include "asset_panes/LibraryAssetPayload.h"
#include "assets/Assets.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/AssetDrop.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include <cmath>

namespace
{
constexpr int c_nKindMaterial = 1;
constexpr int c_nKindMesh = 2;
constexpr int c_nKindDisplacement = 3;
constexpr int c_nKindMask = 4;
constexpr int c_nGeometryForce = 6;
constexpr int c_nWholeMap = -10;
constexpr const char* c_szMaterialUndo = "dropped material";
constexpr const char* c_szDisplacementUndo = "dropped displacement";

bool IsFinitePoint(const OxaVec3& vecPoint)
{
    return std::isfinite(vecPoint.x) && std::isfinite(vecPoint.y) && std::isfinite(vecPoint.z);
}

// The index of the node type's record that the material slot names (the slot-th multi-material record); -1 for
// none.
int SlotRecordIndex(CNode& node, int nSlot)
{
    if (nSlot < 0)
        return -1;
    const std::vector<SPropertyRecord>& vecRecords = node.GetPropertyRecords();
    int nSeen = 0;
    for (size_t i = 0; i < vecRecords.size(); ++i)
        if (vecRecords[i].IsMultiMaterial() && nSeen++ == nSlot)
            return static_cast<int>(i);
    return -1;
}

// The displacement record the slot's record names; -1 for none.
int DisplacementRecordIndex(CNode& node, int nSlot)
{
    const int nRecord = SlotRecordIndex(node, nSlot);
    if (nRecord < 0)
        return -1;
    const std::vector<SPropertyRecord>& vecRecords = node.GetPropertyRecords();
    const int nTarget = vecRecords[static_cast<size_t>(nRecord)].m_nDropTargetIndex;
    return nTarget >= 0 && static_cast<size_t>(nTarget) < vecRecords.size() ? nTarget : -1;
}

void EnsureEditProperties(CNode& node)
{
    if (!node.TestState(CNode::c_uiStateHasEditProperties))
    {
        node.CreateNodeEditProperties(node.GetPropertyRecords());
        node.SyncNodeEditProperties(node.GetPropertyRecords());
    }
}

void SetClampedWhenDifferent(OxaProperty* pProperty, int nValue)
{
    if (pProperty != nullptr && pProperty->GetClampedInt() != nValue)
        pProperty->SetClampedInt(nValue);
}

// The node's own value of a record: the slot's entry of a multi-material row (its first column), else the plain
// edit property.
void SetNodeRecordValue(CNode& node, int nRecord, int nEntry, int nValue)
{
    if (nRecord < 0 || node.m_pPropertyValues == nullptr)
        return;
    EnsureEditProperties(node);
    OxaProperty* pRow = node.GetRecordEditProperty(nRecord);
    if (pRow != nullptr && pRow->IsMultiProperty())
    {
        auto* pMulti = static_cast<OxaMultiProperty*>(pRow);
        if (nEntry < 0 || nEntry >= pMulti->GetEntryCount())
            nEntry = 0;
        const std::vector<OxaProperty*> vecEntry = pMulti->GetEntryProperties(nEntry);
        if (!vecEntry.empty())
            SetClampedWhenDifferent(vecEntry.front(), nValue);
    }
    else
        SetClampedWhenDifferent(pRow, nValue);
    node.InvalidateGeometry();
    node.RunChangePass();
}

// The generators a generator drop goes to: the target, or every selected one of the same template node when the
// target is selected.
std::vector<CGenerator*> GeneratorsForDrop(CTreeModel& model, CGenerator* pTarget)
{
    std::vector<CGenerator*> vecGenerators;
    if (!pTarget->IsSelected())
    {
        vecGenerators.push_back(pTarget);
        return vecGenerators;
    }
    std::vector<CGenerator*> vecSelected;
    model.GetSelectedGenerators(vecSelected);
    for (CGenerator* pGenerator : vecSelected)
        if (pGenerator != nullptr && pGenerator->m_pTemplateNode == pTarget->m_pTemplateNode)
            vecGenerators.push_back(pGenerator);
    return vecGenerators;
}
} // namespace

void CTreeWindow::DragMove(QDragMoveEvent* pEvent)
{
    if (pEvent == nullptr)
        return;
    m_DisplaySystem.m_nPendingPick = 5;
    const QPointF ptPosition = pEvent->position();
    const int nX = g_pSysApp->ScalePixels(static_cast<int>(std::lround(ptPosition.x())));
    const int nY = m_nHeight - g_pSysApp->ScalePixels(static_cast<int>(std::lround(ptPosition.y())));
    OxaMouseState mouseState;
    SMouseState& record = mouseState.GetRecord();
    record = SMouseState();
    record.vecPosition = OxaVec2(static_cast<float>(nX), static_cast<float>(nY));
    bool bRebase = false;
    m_DisplaySystem.MouseMove(mouseState, bRebase, 0.0f, 0.0f, 1.0f);
    RequestRedraw();
}

void CTreeWindow::Drop(QDropEvent* pEvent)
{
    CTreeModel& model = GetModel();
    const QMimeData* pData = pEvent != nullptr ? pEvent->mimeData() : nullptr;
    if (pData != nullptr && !pData->formats().isEmpty())
    {
        // The pick ray, whatever the drop carries.
        m_DisplaySystem.GetMouseRay(m_vecPickNear, m_vecPickFar);
        // A view without a usable camera record unprojects to no point at all: that is a failure too.
        if (!IsFinitePoint(m_vecPickNear) || !IsFinitePoint(m_vecPickFar))
        {
            g_pSysApp->Print("%s", "<warning> Failed to compute automatic force location\n");
            m_vecPickNear = OxaVec3(0.0f, -10.0f, 0.0f);
            m_vecPickFar = OxaVec3(0.0f, 10.0f, 0.0f);
        }
        SAssetDrop drop;
        if (ReadLibraryAssetPayload(*pData, model.GetAssets(), drop))
            ApplyAssetDrop(drop);
        RequestRedraw();
    }
    if (model.m_pHoverObject != nullptr)
        model.SetHoverObject(nullptr);
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::ApplyAssetDrop(const SAssetDrop& drop)
{
    CTreeModel& model = GetModel();
    OxaDisplayObject* pTarget = model.m_pHoverObject;
    auto* pNode = dynamic_cast<CNode*>(pTarget);
    auto* pGenerator = dynamic_cast<CGenerator*>(pTarget);
    auto* pForce = dynamic_cast<CForceObject*>(pTarget);
    const int nId = drop.m_nAssetId;
    const int nSlot = model.m_nCurrentMaterialSlot;

    // A material placed onto an area of the node in node or freehand editing.
    if (drop.m_nKind == c_nKindMaterial && m_DisplaySystem.m_nodeManipulator.m_eEditMode > 0 && pNode != nullptr &&
        pNode->AcceptsDroppedMaterial())
    {
        std::vector<SUVArea> vecAreas;
        model.GetAssets().GetUVAreas(nId, vecAreas);
        int nArea = c_nWholeMap;
        if (!vecAreas.empty() && !g_pSysApp->IsBatchMode())
        {
            QMenu menu;
            menu.addAction(tr("Whole map"))->setData(c_nWholeMap);
            for (size_t i = 0; i < vecAreas.size(); ++i)
                menu.addAction(QString::fromStdString(vecAreas[i].Name))->setData(static_cast<int>(i));
            if (QAction* pChosen = menu.exec(QCursor::pos()); pChosen != nullptr)
                nArea = pChosen->data().toInt();
        }
        OxaVec3 vecDirection = m_vecPickFar - m_vecPickNear;
        if (const float fLength = std::sqrt(Dot(vecDirection, vecDirection)); fLength > 0.0f)
            vecDirection = vecDirection * (1.0f / fLength);
        pNode->PlaceMaterialArea(nArea, m_vecPickNear, vecDirection);
    }

    if (pTarget == nullptr && drop.m_nKind != c_nKindMesh)
        return;
    bool bTail = false;
    switch (drop.m_nKind)
    {
    case c_nKindMaterial:
        if (pNode != nullptr && pNode->AcceptsDroppedMaterial())
        {
            g_pSysApp->SaveUndoState(pNode, c_szMaterialUndo, false);
            pNode->SetDroppedMaterial(nId);
            bTail = true;
        }
        else if (pNode != nullptr)
        {
            std::vector<CNode*> vecNodes;
            model.GetNodesForEdit(pNode, vecNodes);
            for (CNode* pEdited : vecNodes)
            {
                g_pSysApp->SaveUndoState(pEdited, c_szMaterialUndo, false);
                SetNodeRecordValue(*pEdited, SlotRecordIndex(*pEdited, nSlot), nSlot, nId);
            }
            bTail = true;
        }
        else if (pForce != nullptr)
        {
            std::vector<CForceObject*> vecForces;
            model.GetForcesForEdit(pForce, vecForces);
            for (CForceObject* pEdited : vecForces)
            {
                if (pEdited->GetKind() != c_nGeometryForce)
                    continue;
                g_pSysApp->SaveUndoState(pEdited, c_szMaterialUndo, false);
                SetClampedWhenDifferent(pEdited->m_pMeshMaterial, nId);
                g_pSysApp->RefreshPropertyBar(false, false);
            }
        }
        else if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr)
        {
            CNode* pTemplate = pGenerator->m_pTemplateNode;
            const int nRecord = SlotRecordIndex(*pTemplate, nSlot);
            int nShown = model.m_anPickedElements[0];
            if (pTemplate->HandlesMultiMaterial())
                pGenerator->AssignMaterial(nShown, nId, nRecord, false, false);
            else
            {
                // The node under edit keeps no edit of the slot that would hide the generator's new material.
                CNode* pEdit = model.m_pEditNode;
                if (pEdit != nullptr && nRecord >= 0 && pEdit->IsPropertyModified(nRecord) &&
                    pEdit->m_pPropertyValues != nullptr)
                {
                    g_pSysApp->SaveUndoState(pEdit, c_szMaterialUndo, false);
                    nShown = pEdit->m_pPropertyValues[nRecord].nValue;
                    pEdit->ClearPropertyEdit(nRecord);
                }
                for (CGenerator* pEdited : GeneratorsForDrop(model, pGenerator))
                {
                    g_pSysApp->SaveUndoState(pEdited, c_szMaterialUndo, false);
                    pEdited->AssignMaterial(nShown, nId, nRecord, false, false);
                }
            }
            bTail = true;
        }
        break;
    case c_nKindMesh:
        model.DropMeshOnObject(drop,
                               pNode != nullptr || pGenerator != nullptr || pForce != nullptr ? pTarget : nullptr);
        break;
    case c_nKindDisplacement:
        if (pNode != nullptr)
        {
            std::vector<CNode*> vecNodes;
            model.GetNodesForEdit(pNode, vecNodes);
            for (CNode* pEdited : vecNodes)
            {
                const int nRecord = DisplacementRecordIndex(*pEdited, nSlot);
                if (nRecord < 0)
                    continue;
                g_pSysApp->SaveUndoState(pEdited, c_szDisplacementUndo, false);
                SetNodeRecordValue(*pEdited, nRecord, 0, nId);
            }
            bTail = true;
        }
        else if (pGenerator != nullptr && model.m_pEditNode != nullptr)
        {
            CNode* pEdit = model.m_pEditNode;
            const int nRecord = DisplacementRecordIndex(*pEdit, nSlot);
            if (nRecord >= 0)
            {
                if (pEdit->IsPropertyModified(nRecord))
                {
                    g_pSysApp->SaveUndoState(pEdit, c_szDisplacementUndo, false);
                    pEdit->ClearPropertyEdit(nRecord);
                }
                for (CGenerator* pEdited : GeneratorsForDrop(model, pGenerator))
                {
                    g_pSysApp->SaveUndoState(pEdited, c_szDisplacementUndo, false);
                    pEdited->SetPropertyIntByIndex(nId, nRecord);
                }
                bTail = true;
            }
        }
        break;
    case c_nKindMask:
        if (pNode != nullptr && pNode->GetGenerator() != nullptr)
        {
            CGenerator* pOwner = pNode->GetGenerator();
            if (pOwner->IsSelected())
            {
                std::vector<CGenerator*> vecSelected;
                model.GetSelectedGenerators(vecSelected);
                for (CGenerator* pEdited : vecSelected)
                    pEdited->AddMask(nId);
            }
            else
                pOwner->AddMask(nId);
            bTail = true;
        }
        else if (pGenerator != nullptr)
            pGenerator->AddMask(nId);
        break;
    default:
        break;
    }

    // Generators of types that recompute from scratch after a drop.
    for (CGenerator* pEach : model.m_vecGenerators)
    {
        if (pEach == nullptr || pEach->m_pTemplateNode == nullptr || !pEach->m_pTemplateNode->NeedsFullRefresh())
            continue;
        pEach->m_bNeedsCompute = true;
        pEach->m_bFullRefill = true;
        for (CNode* pEachNode : pEach->m_vecNodes)
            if (pEachNode != nullptr)
                pEachNode->InvalidateGeometry();
    }
    if (bTail)
    {
        model.m_bRecomputePending = true;
        model.m_bBuffersDirty = true;
        RequestRedraw();
        g_pSysApp->RefreshPropertyBar(true, true);
    }
}
