#pragma once
// Shared pieces of the number-row and property-bar widget tests: a services host with an active tree window
// that tests switch on and off (a display system with its node manipulator, a model), a scriptable scene object
// (class name, filter tabs, hidden and random-seed properties) and the labels of a toolbox's rows.
#include "ToolboxTestKit.h"
#include "TestPropertyContainer.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplaySystem.h"

#include <QStringList>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The view of the active tree window, as far as the panes ask for it: its node manipulator.
class CPaneDisplaySystem : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid::FromHalves(0x7a11ull, 0x7a12ull); }
        std::string GetClassName() const override { return "PaneDisplay"; }
        CNodeManipulator* GetNodeManipulator() override { return &m_manipulator; }

        CNodeManipulator m_manipulator;
};

class CPaneSysApp : public CToolboxSysApp
{
    public:
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDisplay; }
        int GetFreehandTool() override { return m_nFreehandTool; }
        // As the main window: the active tree's hold.
        void ReleaseSubdivisionHold() override
        {
            if (m_pModel != nullptr)
                m_pModel->ReleaseSubdivisionHold();
        }
        void SelectAll(bool bSelected) override { m_vecCalls.push_back(bSelected ? "select all" : "deselect all"); }
        void ShowWindowProperties() override { m_vecCalls.push_back("window properties"); }
        void RenameDialog() override { m_vecCalls.push_back("rename"); }
        void ComputeAmbientOcclusion() override { m_vecCalls.push_back("ambient occlusion"); }
        void OpenHelpTopic(const std::string& strAddress) override { m_vecCalls.push_back("open " + strAddress); }
        void OpenManualPage(const std::string& strPage) override { m_vecCalls.push_back("manual '" + strPage + "'"); }
        // Switches the active tree window on (with the model and view) or off.
        void SetTreeWindow(CTreeModel* pModel)
        {
            m_pModel = pModel;
            m_pDisplay = pModel != nullptr ? &m_display : nullptr;
        }

        CPaneDisplaySystem m_display;
        OxaDisplaySystem* m_pDisplay = nullptr;
        int m_nFreehandTool = 6;
};

// A scene object with properties: its class name, filter tabs, hidden and random-seed properties are the test's.
class CPaneObject : public CTestPropertyContainer, public CGrovanithBaseObject
{
    public:
        explicit CPaneObject(const std::string& strClass = "TestContainer") : m_strClass(strClass) {}
        std::string GetClassName() const override { return m_strClass; }
        bool IsPropertyVisible(OxaProperty* pProperty) override { return m_setHidden.count(pProperty) == 0; }
        bool IsRandomSeedProperty(OxaProperty* pProperty) override { return m_setSeeds.count(pProperty) > 0; }
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override { vecGroups = m_vecGroups; }
        // Adds a property of the type under the (display) name.
        OxaProperty* Add(const std::string& strName, int nType = OxaProperty::eTypeReal)
        {
            return AddProperty(strName, nType, false);
        }

        std::string m_strClass;
        std::set<OxaProperty*> m_setHidden;
        std::set<OxaProperty*> m_setSeeds;
        std::vector<SPropertyGroup> m_vecGroups;
};

// The labels of the rows that edit a property, depth first in toolbox order.
inline QStringList PropertyRowLabels(const CScrollableToolbox& toolbox)
{
    QStringList lstLabels;
    std::function<void(CScrollableToolboxItem*)> walk = [&](CScrollableToolboxItem* pItem) {
        if (pItem->GetProperty() != nullptr && !pItem->HasChildren())
            lstLabels << pItem->m_strLabel;
        for (CScrollableToolboxItem* pChild : pItem->m_lstSubItems)
            walk(pChild);
    };
    for (CScrollableToolboxItem* pItem : toolbox.GetItems())
        walk(pItem);
    return lstLabels;
}
