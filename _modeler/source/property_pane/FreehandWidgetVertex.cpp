// The freehand pane's Vertex Edit actions: selection, clearing the hand edits of the selection, and wind rigging
// (pick a spine, select by spine, forget, stationary, carrying the rigging to the other levels of detail). Each
// works on the current vertex-edit record of the node under edit and does nothing without one.
#include "property_pane/FreehandWidget.h"

#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/Skin.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/FreehandVertexActions.h"

namespace
{
struct SVertexTarget
{
        CNodeManipulator* m_pManipulator = nullptr;
        CNode* m_pNode = nullptr;
        CVertexEditor* m_pEditor = nullptr;
};

// The manipulator, node under edit and current vertex-edit record (created when missing); the record is null
// when any of them is missing.
SVertexTarget FindVertexTarget()
{
    SVertexTarget target;
    target.m_pManipulator = ActiveFreehandManipulator();
    target.m_pNode = FreehandEditNode(target.m_pManipulator);
    if (target.m_pNode != nullptr)
        target.m_pEditor = target.m_pNode->GetVertexEditor(target.m_pManipulator->m_nVertexEditSkin,
                                                           target.m_pManipulator->m_nVertexEditLod, true);
    return target;
}

// The colour of every vertex of the record's mesh, one per vertex; empty without a mesh.
std::vector<OxaVec3> MeshVertexColors(const CSkin* pSkin)
{
    std::vector<OxaVec3> vecColors;
    if (pSkin == nullptr || pSkin->m_pVertices == nullptr)
        return vecColors;
    vecColors.reserve(pSkin->m_uiNumVertices);
    for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
    {
        const uint32_t uiColor = pSkin->m_pVertices[i].in_vColor;
        vecColors.emplace_back(static_cast<float>(uiColor & 0xffu) / 255.0f,
                               static_cast<float>((uiColor >> 8) & 0xffu) / 255.0f,
                               static_cast<float>((uiColor >> 16) & 0xffu) / 255.0f);
    }
    return vecColors;
}
} // namespace

void CFreehandWidget::VertexSelectAll()
{
    const SVertexTarget target = FindVertexTarget();
    if (target.m_pEditor == nullptr)
        return;
    SelectAllVertices(*target.m_pEditor, true);
    g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::VertexClearSelection()
{
    const SVertexTarget target = FindVertexTarget();
    if (target.m_pEditor == nullptr)
        return;
    SelectAllVertices(*target.m_pEditor, false);
    g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::VertexSelectByColor()
{
    const SVertexTarget target = FindVertexTarget();
    // Only geometry taken from a mesh asset carries the asset's own vertex colours to match.
    if (target.m_pEditor != nullptr && target.m_pNode->GetMeshIndex() >= 0)
    {
        const CSkin* pMesh = target.m_pNode->GetLodGeometry(target.m_pManipulator->m_nVertexEditSkin,
                                                            target.m_pManipulator->m_nVertexEditLod);
        SelectVerticesByMatchingColor(*target.m_pEditor, MeshVertexColors(pMesh));
    }
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::VertexRemoveEditsForSelected()
{
    const SVertexTarget target = FindVertexTarget();
    if (target.m_pEditor == nullptr)
        return;
    g_pSysApp->SaveUndoState(target.m_pNode, "Clear selected", false);
    RemoveEditsOfSelection(*target.m_pEditor);
    target.m_pNode->InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::PickForVertices(int nPickMode)
{
    const SVertexTarget target = FindVertexTarget();
    OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem();
    if (target.m_pEditor != nullptr && pDisplay != nullptr)
    {
        target.m_pManipulator->m_ePickMode = nPickMode;
        pDisplay->RequestPick(target.m_pManipulator, 1);
    }
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::VertexPickSpine()
{
    PickForVertices(1);
}

void CFreehandWidget::VertexSelectForSpine()
{
    PickForVertices(2);
}

void CFreehandWidget::VertexForgetSpine()
{
    const SVertexTarget target = FindVertexTarget();
    if (target.m_pEditor == nullptr)
        return;
    SetRigActionOfSelection(*target.m_pEditor, 0.0f);
    target.m_pNode->InvalidateGeometry();
    g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::VertexMakeStationary()
{
    const SVertexTarget target = FindVertexTarget();
    if (target.m_pEditor == nullptr)
        return;
    SetRigActionOfSelection(*target.m_pEditor, 1.0f);
    target.m_pNode->InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::VertexTransferRigging()
{
    const SVertexTarget target = FindVertexTarget();
    if (target.m_pEditor == nullptr || target.m_pManipulator->m_pModel == nullptr)
        return;
    CNodeManipulator& manipulator = *target.m_pManipulator;
    CNode& node = *target.m_pNode;
    const int nSkin = manipulator.m_nVertexEditSkin;
    if (node.GetLodGeometry(nSkin, manipulator.m_nVertexEditLod) == nullptr)
        return;
    CTreeModel& model = *manipulator.m_pModel;
    model.ComputeLods(true);
    node.EnsureEditData();
    std::vector<SRigTransferLevel> vecLevels(static_cast<size_t>(std::max(model.m_nLodCount, 1)));
    for (int l = 0; l < static_cast<int>(vecLevels.size()); ++l)
    {
        vecLevels[static_cast<size_t>(l)].m_pEditor = node.GetVertexEditor(nSkin, l, true);
        vecLevels[static_cast<size_t>(l)].m_pGeometry = node.GetLodGeometry(nSkin, l);
    }
    if (manipulator.m_nVertexEditLod >= static_cast<int>(vecLevels.size()))
        return;
    CRayCastRigScene scene;
    if (TransferRigging(vecLevels, manipulator.m_nVertexEditLod, scene))
        node.InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}
