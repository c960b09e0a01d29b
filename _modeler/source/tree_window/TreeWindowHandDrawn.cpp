// CTreeWindow::CreateHandDrawnNode: the frame after a stroke started on a node turns the stroke into a new node
// grown from that node, in a generator found below the start node's generator or loaded from a hand-drawing
// template. It runs in the frame because attaching the node casts rays against the start node's geometry, which
// needs the window's context and a current model.
#include "document/TreeDocument.h"
#include "forces/Projector.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/RandomTable.h"
#include "tree_window/TreeWindow.h"
#include "widgets/MessageBoxFlags.h"

#include <climits>
#include <ctime>

namespace
{
constexpr const char* c_szHandDrawnNodeUndo = "hand drawn node";

bool ReceivesHandDrawnNodes(const CGenerator* pGenerator)
{
    return pGenerator != nullptr && pGenerator->m_bHandDrawn && pGenerator->m_bHandDrawnTarget;
}

CGenerator* FirstHandDrawnReceiver(const CTreeModel& model, const CGenerator& parent)
{
    std::vector<CGenerator*> vecChildren;
    model.GetChildGenerators(&parent, vecChildren);
    for (CGenerator* pChild : vecChildren)
        if (ReceivesHandDrawnNodes(pChild))
            return pChild;
    return nullptr;
}

uint32_t HandDrawnSeedFromTable(unsigned uiIndex)
{
    return static_cast<uint32_t>(static_cast<double>(RandomTable[uiIndex]) * 2147483648.0);
}
} // namespace

std::string CTreeWindow::HandDrawnTemplateName(const CGenerator& parent, const CNode& start, bool bSubDSkin)
{
    if (parent.GetLevel() == 0)
        return "hand_drawn_trunk.gvt";
    if (bSubDSkin)
        return "hand_drawn_subd_branch.gvt";
    if (start.IsBranchMeshType())
        return "hand_drawn_target.gvt";
    return "hand_drawn_branch.gvt";
}

void CTreeWindow::CreateHandDrawnNode()
{
    C3dDisplaySystem& view = m_DisplaySystem;
    CTreeModel& model = GetModel();
    CNode* pStart = view.m_pStrokeParent;
    if (pStart == nullptr || !view.m_bStrokeActive || model.m_pHandDrawnStart != nullptr)
        return;
    CGenerator* pParent = pStart->GetGenerator();
    // A stroke from a generator that is no hand-drawing source is dropped without a word.
    if (pParent != nullptr && pParent->m_bHandDrawnSource)
        GrowHandDrawnNode(*pStart, *pParent);

    // The stroke is consumed by this frame in every case: the node made from it takes the release.
    CNode* pNew = model.m_pHandDrawnNode;
    view.m_pMouseUpReceiver = pNew;
    view.m_bStrokeActive = false;
    if (pNew != nullptr)
    {
        pNew->FinishStroke();
        pNew->BuildControlPoints();
    }
    model.m_pHandDrawnStart = nullptr;
    model.m_pHandDrawnNode = nullptr;
    model.m_fHandDrawnStrokeValue = -1.0f;
}

CGenerator* CTreeWindow::DuplicateStitchGenerator(CGenerator& generator)
{
    CTreeModel& model = GetModel();
    auto* pDocument = dynamic_cast<CTreeDocument*>(g_pSysApp->GetActiveDisplaySystem());
    if (pDocument == nullptr)
        pDocument = this;
    OxaMasterXMLInterface xml;
    CTreeDocument::WriteFileHeader(xml);
    if (!pDocument->SerializeObjects(&generator, xml, 0, true))
        return nullptr;
    const size_t nBefore = model.m_vecGenerators.size();
    // The paste deselects the model, selects what it read and records each object under "paste".
    if (!pDocument->PasteObjects(&xml))
        return nullptr;
    CGenerator* pCopy = nullptr;
    for (size_t i = nBefore; i < model.m_vecGenerators.size() && pCopy == nullptr; ++i)
        if (model.m_vecGenerators[i] != nullptr && model.m_vecGenerators[i]->GetName() == generator.GetName())
            pCopy = model.m_vecGenerators[i];
    if (pCopy == nullptr)
        return nullptr;
    std::vector<CGenerator*> vecParents;
    model.GetParentGenerators(&generator, vecParents);
    if (!vecParents.empty())
        LinkGenerators(&model, vecParents.front(), pCopy);
    for (CProjector* pProjector : model.m_vecProjectors)
        pProjector->UpdateGeneratorProperties();
    model.RefreshMaterialReferences(true, true);
    model.RefreshMeshReferences(true, true);
    model.RefreshRoughnessReferences(true);
    model.RefreshMaskReferences();
    g_pSysApp->RefreshGenerationEditor();
    g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->RequestRedrawAll();
    return pCopy;
}

void CTreeWindow::GrowHandDrawnNode(CNode& start, CGenerator& parent)
{
    C3dDisplaySystem& view = m_DisplaySystem;
    CTreeModel& model = GetModel();

    // Preparation.
    view.m_nodeManipulator.SetFreehandEditMode();
    const float fStrokeValue = view.m_fStrokeParentU;
    const float fSecondValue = view.m_fStrokeParentV;
    const OxaVec3 vecEye = view.m_apCameras[view.m_nCurrentViewport]->m_vecCameraPosition;
    model.m_pHandDrawnStart = &start;
    g_pSysApp->SelectAll(false);
    const bool bSubDSkin = start.IsSubDSkin();
    model.RemoveControlPoints(nullptr, true);
    g_pSysApp->SaveUndoState(&start, c_szHandDrawnNodeUndo, false);
    const bool bHadEditNode = model.m_pEditNode != nullptr;
    model.SetEditNode(nullptr);
    if (bHadEditNode)
        model.m_bEditNodeChanged = true;

    // The receiving generator: a hand-drawing target among the start generator's children (a stitch target
    // with its one node is duplicated, so that each stroke gets a stitch of its own), else one below a child
    // cage or start generator.
    CGenerator* pReceiver = nullptr;
    if (CGenerator* pTarget = FirstHandDrawnReceiver(model, parent))
    {
        const bool bStitch = pTarget->m_pTemplateNode != nullptr && pTarget->m_pTemplateNode->IsStitchType();
        pReceiver = bStitch && pTarget->m_vecNodes.size() == 1 ? DuplicateStitchGenerator(*pTarget) : pTarget;
    }
    bool bMetCageOrStart = false;
    if (pReceiver == nullptr)
    {
        std::vector<CGenerator*> vecChildren;
        model.GetChildGenerators(&parent, vecChildren);
        for (CGenerator* pChild : vecChildren)
            if (pChild != nullptr && pChild->m_pTemplateNode != nullptr && pChild->m_pTemplateNode->IsSubDCageSource())
            {
                bMetCageOrStart = true;
                pReceiver = FirstHandDrawnReceiver(model, *pChild);
                if (pReceiver != nullptr)
                    break;
            }
    }
    if (pReceiver != nullptr)
        g_pSysApp->SaveUndoState(pReceiver, c_szHandDrawnNodeUndo, false);

    // Without one, a template makes it.
    CGenerator* pCreated = nullptr;
    CLink* pNewLink = nullptr;
    if (pReceiver == nullptr)
    {
        const std::string strPath = g_pSysApp->GetApplicationDir() + "/../internal_templates/" +
                                    HandDrawnTemplateName(parent, start, bSubDSkin);
        const size_t nBefore = model.m_vecGenerators.size();
        if (!LoadTemplateFile(strPath, true, true))
        {
            g_pSysApp->MessageBoxWarning(
                "Hand drawing templates are not installed. Reinstall the application or make sure that "
                "'<installaction location>/templates/Hand Drawn/' exists and is populated.",
                MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
            return;
        }
        std::vector<CGenerator*> vecAdded(model.m_vecGenerators.begin() + static_cast<std::ptrdiff_t>(nBefore),
                                          model.m_vecGenerators.end());
        int nLowest = INT_MAX;
        for (CGenerator* pAdded : vecAdded)
            if (pAdded != nullptr && pAdded->GetLevel() < nLowest)
            {
                nLowest = pAdded->GetLevel();
                pCreated = pAdded;
            }
        if (pCreated != nullptr)
        {
            const int nShift = parent.GetLevel() + 1 - nLowest;
            for (CGenerator* pAdded : vecAdded)
                if (pAdded != nullptr)
                    pAdded->SetLevel(pAdded->GetLevel() + nShift);
            if (pCreated->m_pTemplateNode != nullptr && pCreated->m_pTemplateNode == parent.m_pTemplateNode)
            {
                std::vector<OxaProperty*> vecTarget = pCreated->GetDerivedProperties();
                pCreated->m_pTemplateNode->CopyPropertyRange(vecTarget, parent.GetDerivedProperties());
            }
        }
        else
            pCreated = CreateGenerator(&model, model.GetNodeTemplate(1));
        if (pCreated == nullptr)
            return;
        pCreated->SetLevel(parent.GetLevel() + 1);
        pCreated->m_bHandDrawn = true;
        // Drawn spines keep their shape: no forces bend them.
        if (pCreated->m_pAllowForces != nullptr && pCreated->m_pAllowForces->GetClampedBool())
        {
            pCreated->m_pAllowForces->SetClampedInt(0);
            pCreated->PropertiesChanged();
        }
        if (pCreated->m_pTemplateNode != nullptr)
            pCreated->m_pTemplateNode->PrepareHandDrawnGenerator(pCreated->GetDerivedProperties());
        pCreated->m_bHandDrawnTarget = true;
        if (!bSubDSkin && !bMetCageOrStart)
            pCreated->SetName(parent.GetLevel() == 0 ? "Trunk" : "Branches");
        pNewLink = LinkGenerators(&model, &parent, pCreated);
        pCreated->m_bEverBeenLinked = true;
        pReceiver = pCreated;
    }

    // The new node, and a node of a hand-drawn generator below it.
    g_pSysApp->RefreshGenerationEditor();
    if (pReceiver->m_pTemplateNode == nullptr)
        return;
    // Seeded from the clock: two strokes within one second get the same seed.
    const unsigned uiSeedIndex = static_cast<unsigned>(static_cast<uint32_t>(std::time(nullptr)) % 9999u);
    model.m_fHandDrawnStrokeValue = fStrokeValue;
    CNode* pNode = pReceiver->m_pTemplateNode->CreateNew();
    pNode->SetGenerator(pReceiver);
    OxaVec3 vecUsed;
    AttachDrawnNode(pNode, &start, HandDrawnSeedFromTable(uiSeedIndex + 1), view.m_vecStrokePoints,
                    vecEye, OxaVec3(0.0f, 0.0f, 0.0f), vecUsed, fStrokeValue, fSecondValue);
    model.m_pHandDrawnNode = pNode;

    std::vector<CGenerator*> vecDescendants;
    model.GetDescendantGenerators(pReceiver, vecDescendants);
    if (!vecDescendants.empty() && vecDescendants.front() != nullptr && vecDescendants.front()->m_bHandDrawn &&
        vecDescendants.front()->m_pTemplateNode != nullptr)
    {
        CGenerator* pChildGenerator = vecDescendants.front();
        CNode* pChild = pChildGenerator->m_pTemplateNode->CreateNew();
        pChild->SetGenerator(pChildGenerator);
        OxaVec3 vecChildUsed;
        AttachDrawnNode(pChild, pNode, HandDrawnSeedFromTable(uiSeedIndex >= 9998u ? 0u : uiSeedIndex + 2),
                        view.m_vecStrokePoints, vecEye, vecUsed * -1.0f, vecChildUsed,
                        fStrokeValue, fSecondValue);
    }

    // One undo step takes the node, the generator and the link away again.
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->SaveUndoState(pNode, c_szHandDrawnNodeUndo, true);
    if (pCreated != nullptr)
        g_pSysApp->SaveUndoState(pCreated, c_szHandDrawnNodeUndo, true);
    if (pNewLink != nullptr)
        g_pSysApp->SaveUndoState(pNewLink, c_szHandDrawnNodeUndo, true);
    // The parent keeps its state record (it was not added); the start node has its own from the preparation.
    if (CNode* pParentNode = pNode->GetParentNode(); pParentNode != nullptr && pParentNode != &start)
        g_pSysApp->SaveUndoState(pParentNode, c_szHandDrawnNodeUndo, false);
}
