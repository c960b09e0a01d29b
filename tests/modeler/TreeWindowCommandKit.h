#pragma once
// A headless tree window with a recording host that plays its application: the active window and display
// system, the keyboard modifiers and the primary button as scripted, the render-modes folder, and "deselect
// everything" reaching the window's model; the edit mode as scripted, or the window's own.
#include "RecordingSysApp.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/TreeWindow.h"

#include <gtest/gtest.h>

class CWindowCommandSysApp : public CRecordingSysApp
{
    public:
        CTreeDocument* GetActiveTreeDocument() override { return m_pWindow; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        bool IsShiftDown() override { return m_bShift; }
        bool IsControlDown() override { return m_bControl; }
        bool IsAltDown() override { return m_bAlt; }
        bool MouseAction(int nKind) override { return nKind == 0 && m_bPrimaryHeld; }
        std::string GetRenderModesDir() override { return m_strRenderModes; }
        void RequestToolbarRefresh() override { ++m_nToolbarRefreshes; }
        void DockingBarsChanged() override { ++m_nDockingBarsChanged; }
        void SetStatusText(const std::string& strText) override { m_vecStatusTexts.push_back(strText); }
        // With m_bEditModeOfWindow the edit mode is the window's manipulator's, as the main window answers it.
        int GetEditMode() override
        {
            return m_bEditModeOfWindow && m_pWindow != nullptr ? m_pWindow->m_DisplaySystem.m_nodeManipulator.m_eEditMode
                                                               : CRecordingSysApp::GetEditMode();
        }
        CTreeWindow* m_pWindow = nullptr;
        bool m_bEditModeOfWindow = false;
        bool m_bShift = false;
        bool m_bControl = false;
        bool m_bAlt = false;
        bool m_bPrimaryHeld = false;
        std::string m_strRenderModes;
        int m_nToolbarRefreshes = 0;
        int m_nDockingBarsChanged = 0;
        std::vector<std::string> m_vecStatusTexts;
};

class TreeWindowCommandTest : public ::testing::Test
{
    protected:
        TreeWindowCommandTest()
        {
            m_sysApp.m_pWindow = &m_window;
            m_sysApp.SetSelectionModel(&m_window.GetModel());
        }
        ~TreeWindowCommandTest() override { m_sysApp.m_pWindow = nullptr; }

        CTreeModel& Model() { return m_window.GetModel(); }
        OxaProperty& Property(const char* szName)
        {
            OxaProperty* pProperty = m_window.FindProperty(szName);
            EXPECT_NE(pProperty, nullptr) << szName;
            static OxaProperty s_missing;
            return pProperty != nullptr ? *pProperty : s_missing;
        }
        // The undo steps recorded since the last Clear, as "label" per object.
        int CountUndoSteps(const char* szLabel) const
        {
            int nCount = 0;
            for (const auto& sStep : m_sysApp.GetUndoSteps())
                nCount += sStep.m_strDescription == szLabel ? 1 : 0;
            return nCount;
        }

        CWindowCommandSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
};
