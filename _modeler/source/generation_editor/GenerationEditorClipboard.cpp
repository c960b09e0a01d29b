// The generation editor's commands on the selected generators: delete, cut, copy, paste, paste into, duplicate,
// select all like or all descendants, visibility, the hand-drawing lock and pasting a copied property value.
// GLEW first: the tree window and the GL widget headers bring gl.h.
#include <GL/glew.h>

#include "generation_editor/GenerationEditor.h"

#include "document/TreeDocument.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/PropertySnapshot.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeWindow.h"

#include <pugixml.hpp>

namespace
{
    // The generator's place and state in the graph, which reading another generator's element into it must not
    // change: "Paste into" takes over property values, not the box, its name or its collapse state.
    struct SPasteIntoGraphState
    {
            explicit SPasteIntoGraphState(const CGenerator& generator)
                : m_strName(generator.GetName()), m_nLevel(generator.GetLevel()),
                  m_bHasDescendants(generator.m_bHasDescendants), m_bCollapsed(generator.m_bCollapsed),
                  m_bHiddenByCollapse(generator.m_bHiddenByCollapse), m_eFadePolicy(generator.m_eFadePolicy),
                  m_nOrderValue(generator.m_nOrderValue)
            {
            }
            void Restore(CGenerator& generator) const
            {
                generator.SetName(m_strName);
                generator.SetLevel(m_nLevel);
                generator.m_bHasDescendants = m_bHasDescendants;
                generator.m_bCollapsed = m_bCollapsed;
                generator.m_bHiddenByCollapse = m_bHiddenByCollapse;
                generator.m_eFadePolicy = m_eFadePolicy;
                generator.m_nOrderValue = m_nOrderValue;
            }

            std::string m_strName;
            int m_nLevel;
            bool m_bHasDescendants;
            bool m_bCollapsed;
            bool m_bHiddenByCollapse;
            int32_t m_eFadePolicy;
            int32_t m_nOrderValue;
    };

    void InvalidateGeneratorInstances(CGenerator& generator)
    {
        generator.ClearMessages();
        generator.m_bMessagesChanged = true;
        for (CNode* pNode : generator.m_vecNodes)
            if (pNode != nullptr)
                pNode->InvalidateGeometry();
    }
}

CTreeWindow* CGenerationEditor::GetActiveTreeWindow()
{
    return dynamic_cast<CTreeWindow*>(g_pSysApp->GetActiveDisplaySystem());
}

void CGenerationEditor::RefreshHasDescendants()
{
    if (m_pModel == nullptr)
        return;
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        std::vector<CLink*> vecLinks;
        m_pModel->GetLinksFromGenerator(pGenerator, vecLinks);
        pGenerator->m_bHasDescendants = !vecLinks.empty();
    }
}

void CGenerationEditor::SlotDelete()
{
    if (m_pModel == nullptr)
        return;
    std::vector<OxaPropertyContainer*> vecObjects;
    bool bRootSelected = false;
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
    {
        if (pGenerator == nullptr || !pGenerator->IsSelected())
            continue;
        if (pGenerator->IsRootGenerator())
        {
            bRootSelected = true;
            continue;
        }
        vecObjects.push_back(pGenerator);
    }
    if (bRootSelected)
        g_pSysApp->Print("<warning>The 'Tree Generator' cannot be deleted.\n");
    for (CLink* pLink : m_pModel->m_vecLinks)
        if (pLink != nullptr && pLink->IsSelected())
            vecObjects.push_back(pLink);
    for (OxaPropertyContainer* pObject : vecObjects)
        ForgetGenerator(dynamic_cast<CGenerator*>(pObject));
    if (!m_pModel->DeleteObjects(vecObjects, true))
        return;
    // A collapsed generator took its descendants along.
    ForgetDeletedGenerators();
    if (CTreeWindow* pWindow = GetActiveTreeWindow())
        pWindow->DeleteSelection();
    RefreshHasDescendants();
    LayoutGraph();
    RestartAnimation();
}

void CGenerationEditor::SlotCopy()
{
    if (m_pModel == nullptr)
        return;
    if (CTreeWindow* pWindow = GetActiveTreeWindow())
        pWindow->CopySelection(nullptr, false);
}

void CGenerationEditor::SlotCut()
{
    CTreeWindow* pWindow = m_pModel != nullptr ? GetActiveTreeWindow() : nullptr;
    if (pWindow == nullptr)
        return;
    // The copy leaves the deleting to the delete command, which keeps the root generator in place.
    if (pWindow->CopySelection(nullptr, false))
        SlotDelete();
}

void CGenerationEditor::SlotPaste()
{
    if (m_pModel == nullptr)
        return;
    if (CTreeWindow* pWindow = GetActiveTreeWindow())
    {
        pWindow->PasteObjects(nullptr);
        LayoutGraph();
    }
}

void CGenerationEditor::SlotPasteInto()
{
    CTreeWindow* pWindow = m_pModel != nullptr ? GetActiveTreeWindow() : nullptr;
    if (pWindow == nullptr || !g_xmlGeneratorClipboard.IsUsable())
        return;
    pugi::xml_node root = g_xmlGeneratorClipboard.GetCurrentElement();
    while (root.parent() && root.parent().type() == pugi::node_element)
        root = root.parent();
    const pugi::xml_node source = root.child("Generators").child("Generator");
    if (root.name() != std::string(CTreeDocument::c_szRootElement) || !source)
        return;
    std::vector<CGenerator*> vecSelected;
    m_pModel->GetSelectedGenerators(vecSelected);
    if (vecSelected.empty())
        return;

    // The undo records first: the document records nothing while it reads.
    for (CGenerator* pGenerator : vecSelected)
        g_pSysApp->SaveUndoState(pGenerator, "Paste into", false);
    const pugi::xml_node cursor = g_xmlGeneratorClipboard.GetCurrentElement();
    pWindow->SetPastingObjects(true);
    g_xmlGeneratorClipboard.GoToElement(source);
    for (CGenerator* pGenerator : vecSelected)
    {
        const SPasteIntoGraphState sState(*pGenerator);
        pWindow->DeserializeObjects(g_xmlGeneratorClipboard, pGenerator);
        sState.Restore(*pGenerator);
        InvalidateGeneratorInstances(*pGenerator);
    }
    g_xmlGeneratorClipboard.GoToElement(cursor);
    // The reader's table of objects by identifier goes with the reader.
    pWindow->SetPastingObjects(false);
    for (CGenerator* pGenerator : vecSelected)
        pGenerator->RunChangePass();
    m_pModel->m_bRecomputePending = true;
    m_pModel->m_bResetBuffers = true;
    m_pModel->RefreshMeshReferences(true, true);
    m_pModel->RefreshMaterialReferences(true, true);
    g_pSysApp->RequestRedraw();
    g_pSysApp->RefreshPropertyBar(true, false);
}

void CGenerationEditor::SlotDuplicate()
{
    CTreeWindow* pWindow = m_pModel != nullptr ? GetActiveTreeWindow() : nullptr;
    if (pWindow == nullptr)
        return;
    std::vector<CGenerator*> vecSelected;
    m_pModel->GetSelectedGenerators(vecSelected);
    for (CGenerator* pGenerator : vecSelected)
    {
        if (!pGenerator->m_bCollapsed)
            continue;
        std::vector<CGenerator*> vecDescendants;
        m_pModel->GetDescendantGenerators(pGenerator, vecDescendants);
        for (CGenerator* pDescendant : vecDescendants)
            pDescendant->SetSelected(true);
    }
    // A buffer of its own: the clipboard keeps what the user copied.
    OxaMasterXMLInterface xml;
    if (pWindow->CopySelection(&xml, false))
        pWindow->PasteObjects(&xml);
    LayoutGraph();
}

void CGenerationEditor::SlotSelectAllDescendants()
{
    if (m_pModel == nullptr)
        return;
    std::vector<CGenerator*> vecSelected;
    m_pModel->GetSelectedGenerators(vecSelected);
    for (CGenerator* pGenerator : vecSelected)
    {
        std::vector<CGenerator*> vecDescendants;
        m_pModel->GetDescendantGenerators(pGenerator, vecDescendants);
        for (CGenerator* pDescendant : vecDescendants)
            pDescendant->SetSelected(true);
    }
    g_pSysApp->ActivateTreeWindow(nullptr);
}

void CGenerationEditor::SlotSelectAllLike()
{
    if (m_pModel == nullptr)
        return;
    CGenerator* pLast = nullptr;
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->IsSelected() && pGenerator->m_pTemplateNode != nullptr)
            pLast = pGenerator;
    if (pLast != nullptr)
    {
        const std::string strKey = pLast->m_pTemplateNode->GetSkinTypedClassName(pLast);
        for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
            if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
                pGenerator->m_pTemplateNode->GetSkinTypedClassName(pGenerator) == strKey)
                pGenerator->SetSelected(true);
    }
    g_pSysApp->ActivateTreeWindow(nullptr);
}

void CGenerationEditor::SlotToggleVisibility()
{
    if (m_pModel == nullptr)
        return;
    CTreeModel& model = *m_pModel;
    bool bToggled = false;
    std::vector<CGenerator*> vecSelected;
    model.GetSelectedGenerators(vecSelected);
    for (CGenerator* pGenerator : vecSelected)
    {
        pGenerator->ToggleHidden();
        const bool bHidden = pGenerator->IsHidden();
        if (pGenerator->m_bCollapsed)
        {
            std::vector<CGenerator*> vecDescendants;
            model.GetDescendantGenerators(pGenerator, vecDescendants);
            for (CGenerator* pDescendant : vecDescendants)
                if (pDescendant->IsHidden() != bHidden)
                    pDescendant->ToggleHidden();
        }
        pGenerator->MarkForRecompute();
        model.m_bRecomputePending = true;
        model.m_bResetBuffers = true;
        if (IsSubDRelevantGenerator(*pGenerator))
        {
            InvalidateGeneratorInstances(*pGenerator);
            model.MarkSubDCagesDirty(pGenerator);
        }
        bToggled = true;
    }
    for (CCollisionObject* pObject : model.m_vecCollisionObjects)
        if (pObject != nullptr && pObject->IsSelected())
        {
            pObject->ToggleHidden();
            g_pSysApp->RequestRedrawAll();
        }
    for (CForceObject* pForce : model.m_vecForces)
        if (pForce != nullptr && pForce->IsSelected())
        {
            pForce->ToggleHidden();
            g_pSysApp->RequestRedrawAll();
        }
    if (!bToggled)
        return;
    if (!model.m_vecProjectors.empty())
        model.RefreshBaseGenerators();
    g_pSysApp->InvalidateGeneration(true, false);
}

void CGenerationEditor::SlotToggleLock()
{
    if (m_pModel == nullptr)
        return;
    std::vector<CGenerator*> vecSelected;
    m_pModel->GetSelectedGenerators(vecSelected);
    for (CGenerator* pGenerator : vecSelected)
        pGenerator->m_bHandDrawnSource = !pGenerator->m_bHandDrawnSource;
    g_pSysApp->InvalidateGeneration(false, false);
}

void CGenerationEditor::SlotPasteProperties()
{
    if (m_pModel == nullptr)
        return;
    // "All" pastes every copied value onto the property of its own name.
    m_pModel->PastePropertyToSelection(g_strSettingsClipboardKind == "All" ? std::string() : g_strSettingsClipboardKind,
                                       nullptr, false);
}
