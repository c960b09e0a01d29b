#pragma once
// The generation editor on a tree window's model, for the editor's interaction and command tests: a host of the
// application services that plays the active tree window (its document, model and selection) and answers the
// held mouse buttons and modifiers as a test or the latest Qt input event set them, and a graph of named
// generators on the window's model:
//   Tree (level 0) - Trunk (1) - A (2) - A1 (3) - A2, a leaf (4)
//                              - B (2) - B1, a leaf (3)
//                              - C (2)
//                              - L, a leaf (2)
#include "GeneratorGroupSysApp.h"
#include "RecordingSysApp.h"
#include "generation_editor/GenerationEditor.h"

#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeWindow.h"

#include <QSettings>

#include <pugixml.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

// The object clipboard's document as text; empty while it holds none.
inline std::string ClipboardText()
{
    if (!g_xmlGeneratorClipboard.IsUsable())
        return {};
    std::ostringstream stream;
    g_xmlGeneratorClipboard.GetCurrentElement().root().print(stream);
    return stream.str();
}

class CEditorHostSysApp : public CRecordingSysApp
{
    public:
        // Kind 0 the left button, 1 the middle button, 2 the right button, as in control scheme 0 without Alt.
        bool MouseAction(int nKind) override
        {
            return nKind == 0 ? m_bLeft : nKind == 1 ? m_bMiddle : nKind == 2 && m_bRight;
        }
        bool IsControlDown() override { return m_bControl; }
        bool IsShiftDown() override { return m_bShift; }
        bool IsAltDown() override { return m_bAlt; }
        bool IsBatchMode() override { return m_bBatchMode; }
        CTreeModel* GetActiveTreeModel(bool) override { return m_pWindow != nullptr ? &m_pWindow->GetTreeModel() : nullptr; }
        CTreeDocument* GetActiveTreeDocument() override { return m_pWindow; }
        // The curve columns of list entries are made as the application makes them: a drop that appends an
        // entry to a list gets one.
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override
        {
            return m_cListColumns.CreateProperty(nType, pOwner, strName, bSaved);
        }
        // The tree window becomes the active display system, its model the one "deselect everything" reaches.
        void SetWindow(CTreeWindow* pWindow)
        {
            m_pWindow = pWindow;
            SetActiveDisplaySystem(pWindow);
            SetSelectionModel(pWindow != nullptr ? &pWindow->GetTreeModel() : nullptr);
        }
        // The undo records with the description.
        int CountUndo(const std::string& strDescription, bool bAdded) const
        {
            int nCount = 0;
            for (const SUndoStep& step : GetUndoSteps())
                nCount += step.m_strDescription == strDescription && step.m_bFlag == bAdded ? 1 : 0;
            return nCount;
        }

        bool m_bLeft = false, m_bMiddle = false, m_bRight = false;
        bool m_bControl = false, m_bShift = false, m_bAlt = false;
        bool m_bBatchMode = false;
        CTreeWindow* m_pWindow = nullptr;
        CGeneratorGroupSysApp m_cListColumns;
};

// The graph of the header on a tree window of its own; declare it after the host is installed.
class CEditorGraph
{
    public:
        explicit CEditorGraph(CEditorHostSysApp& host) : m_host(host), m_model(m_window.GetTreeModel())
        {
            host.SetWindow(&m_window);
            m_mapGenerators["Tree"] = m_model.m_pRootNode->GetGenerator();
            Add("Trunk", "Branch", "Tree");
            Add("A", "Branch", "Trunk");
            Add("A1", "Branch", "A");
            Add("A2", "Leaf", "A1");
            Add("B", "Branch", "Trunk");
            Add("B1", "Leaf", "B");
            Add("C", "Branch", "Trunk");
            Add("L", "Leaf", "Trunk");
        }

        // The host stops playing the window before it goes.
        ~CEditorGraph() { m_host.SetWindow(nullptr); }
        CEditorGraph(const CEditorGraph&) = delete;
        CEditorGraph& operator=(const CEditorGraph&) = delete;

        CGenerator& Add(const std::string& strName, const char* szType, const std::string& strParent)
        {
            CGenerator* pGenerator = CreateGenerator(&m_model, m_model.GetNodeTemplate(szType));
            pGenerator->SetName(strName);
            LinkGenerators(&m_model, m_mapGenerators.at(strParent), pGenerator);
            m_mapGenerators[strName] = pGenerator;
            return *pGenerator;
        }
        CGenerator& operator[](const std::string& strName) const { return *m_mapGenerators.at(strName); }

        // Levels and list order from the links, the boxes at their targets, the view fitted to the graph.
        void Arrange(CGenerationEditor& editor)
        {
            editor.SetModel(&m_model);
            editor.SlotArrangeGenerators();
            Settle(editor);
            editor.ZoomAll();
        }
        // Every running box animation ends where it is going.
        void Settle(CGenerationEditor& editor)
        {
            editor.m_fAnimFraction = 1.0f;
            for (CGenerator* pGenerator : m_model.m_vecGenerators)
            {
                pGenerator->m_vecAnimationStart = pGenerator->m_vecCollapseTarget;
                pGenerator->m_vecBoxPosition = pGenerator->m_vecCollapseTarget;
            }
        }
        std::vector<std::string> Parents(const std::string& strName) const
        {
            std::vector<CGenerator*> vecParents;
            m_model.GetParentGenerators(&(*this)[strName], vecParents);
            std::vector<std::string> vecNames;
            for (const CGenerator* pParent : vecParents)
                vecNames.push_back(pParent->GetName());
            return vecNames;
        }
        std::vector<std::string> ListNames() const
        {
            std::vector<std::string> vecNames;
            for (const CGenerator* pGenerator : m_model.m_vecGenerators)
                vecNames.push_back(pGenerator->GetName());
            return vecNames;
        }
        std::vector<std::string> SelectedNames() const
        {
            std::vector<CGenerator*> vecSelected;
            m_model.GetSelectedGenerators(vecSelected);
            std::vector<std::string> vecNames;
            for (const CGenerator* pGenerator : vecSelected)
                vecNames.push_back(pGenerator->GetName());
            return vecNames;
        }
        void Select(const std::vector<std::string>& vecNames)
        {
            m_model.SelectAll(false);
            for (const std::string& strName : vecNames)
                (*this)[strName].SetSelected(true);
        }
        bool Has(const std::string& strName) const
        {
            for (const CGenerator* pGenerator : m_model.m_vecGenerators)
                if (pGenerator->GetName() == strName)
                    return true;
            return false;
        }

        CEditorHostSysApp& m_host;
        CTreeWindow m_window;
        CTreeModel& m_model;
        std::map<std::string, CGenerator*> m_mapGenerators;
};
