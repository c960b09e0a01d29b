#pragma once
// Test hosts of the application services.
//   CNeutralSysApp    implements only the operations the interface leaves pure, with neutral answers;
//                     every other operation keeps the interface's default (silent, non-interactive).
//   CRecordingSysApp  additionally records what core code prints, the undo steps it asks for,
//                     its redraw requests, property-bar refreshes and edit-mode switches (also as one log
//                     in call order) and the export progress, so tests can assert on them; an export
//                     can be cancelled from a chosen poll on. It plays the active tree window where tests
//                     ask it to: the edit mode last switched to, scripted answers to the node-edit loss
//                     question, an active display system and the model that "deselect everything" reaches,
//                     and it records the window and pane services core code calls. Thread-safe.
//   CSysAppScope      installs a host as g_pSysApp for one scope and puts the previous one back.
//   CRecordingSysAppTest  a GoogleTest fixture with a recording host installed (m_sysApp).
#include "oxacommon/OxaSysApp.h"

#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CNeutralSysApp : public OxaSysApp
{
    public:
        QUuid CreateUuid() override; // a fresh random identifier
        bool IsStateFlagSet() override { return false; }
        void SchedulePropertyBarRedraw(float) override {}
        void ComputeAmbientOcclusion() override {}
        void ClearAmbientOcclusion() override {}
        CExportManager* GetExportManager() override { return nullptr; }
        std::string SaveNodeTextures(CNode*, int, int) override { return {}; }
        std::string SaveNodeListTextures(const std::vector<CNode*>&, float, float) override { return {}; }
        std::string SaveNodeTexturesAs(CNode*, const std::string&, int, int) override { return {}; }
        int MessageBoxInformation(const QString&, int, int) override { return 0; }
        int MessageBoxQuestion(const QString&, int, int) override { return 0; }
        int MessageBoxWarning(const QString&, int, int) override { return 0; }
        int MessageBoxError(const QString&, int, int) override { return 0; }
        int GetMaxTextureResolution() override { return 2048; } // the preferences' defaults
        float GetTexelDensityTarget() override { return 256.0f; }
        void RequestIdle(float) override {}
        void MakeOpenGLCurrent() override {}
        CTreeModel* GetActiveTreeModel(bool) override { return nullptr; }
        CTreeDocument* GetActiveTreeDocument() override { return nullptr; }
        void OpenHelpTopic(const std::string&) override {}
        void OpenManualPage(const std::string&) override {}
        bool GetExportFlag() override { return false; }
        void RefreshAfterTreeTool() override {}
        void RefreshAssetPanes() override {}
        void ClearPropertySelection() override {}
        void UpdateAssetPane() override {}
        std::string GetTreeExportName() override { return {}; }
        bool CheckExportCancel() override { return false; }
        void SetExportFraction(float) override {}
        void SetExportProgress(const char*, float) override {}
};

class CRecordingSysApp : public CNeutralSysApp
{
    public:
        struct SUndoStep
        {
                OxaSandboxIcon* m_pObject;
                std::string m_strDescription;
                bool m_bFlag;
        };
        // A message box asked for: its kind ("information", "question", "warning", "error"), text, buttons and
        // default button.
        struct SMessageBox
        {
                std::string m_strKind;
                std::string m_strText;
                int m_nButtons;
                int m_nDefault;
        };

        void PrintToConsole(const std::string& strText) override;
        void SaveUndoState(OxaSandboxIcon* pObject, const char* szDescription, bool bFlag) override;
        // Each box is recorded and answered with SetMessageBoxAnswer's button (0, none, at first).
        int MessageBoxInformation(const QString& strText, int nButtons, int nDefault) override;
        int MessageBoxQuestion(const QString& strText, int nButtons, int nDefault) override;
        int MessageBoxWarning(const QString& strText, int nButtons, int nDefault) override;
        int MessageBoxError(const QString& strText, int nButtons, int nDefault) override;
        void RequestRedraw() override { ++m_nRedraws; }
        void RequestRedrawAll() override;
        void RefreshPropertyBar(bool bRebuild, bool bNow) override;
        void SetEditMode(int nMode, float fValue) override;
        // Answers as set with SetUseVertexBuffers (false at first, the interface's default); after
        // FailVertexBuffersAfter(n) true for n more calls and false from then on.
        bool UseVertexBuffers() override;
        // Records the reason; UseVertexBuffers answers false from then on, as in the application.
        void ReportRenderFailure(const std::string& strReason) override;
        // False until CancelExportFromPoll(n) was set; then true from the n-th poll on (1 = the first).
        bool CheckExportCancel() override;
        void SetExportProgress(const char* szText, float fFraction) override;

        // Each PrintToConsole text, in arrival order.
        std::vector<std::string> GetPrints() const;
        // All printed texts joined.
        std::string GetPrintedText() const;
        std::vector<SUndoStep> GetUndoSteps() const;
        std::vector<SMessageBox> GetMessageBoxes() const;
        void SetMessageBoxAnswer(int nButton) { m_nMessageBoxAnswer = nButton; }
        int GetRedrawCount() const { return m_nRedraws; }
        int GetRedrawAllCount() const { return m_nRedrawAlls; }
        // Each RefreshPropertyBar call's (rebuild, now) and each SetEditMode call's mode and value, in order.
        std::vector<std::pair<bool, bool>> GetPropertyBarRefreshes() const;
        std::vector<std::pair<int, float>> GetEditModeSwitches() const;
        // The undo steps ("undo <description>"), redraws of all views ("redraw all"), property-bar refreshes
        // ("refresh <rebuild> <now>", each "true" or "false") and edit-mode switches ("edit mode <mode>") in one
        // list, in call order.
        std::vector<std::string> GetCallLog() const;
        void SetUseVertexBuffers(bool bUse);
        // Stands in for a render failure reported during an upload.
        void FailVertexBuffersAfter(int nCalls);
        std::vector<std::string> GetRenderFailures() const;
        void CancelExportFromPoll(int nPoll);
        int GetExportCancelPolls() const { return m_nCancelPolls; }
        // Each SetExportProgress call's text and fraction, in arrival order.
        std::vector<std::pair<std::string, float>> GetExportProgress() const;
        // Forgets everything recorded so far.
        void Clear();

        // The active tree window as core code sees it.
        // The edit mode the last SetEditMode switched to (0 generators, 1 nodes, 2 freehand; 0 at first).
        int GetEditMode() override { return m_nEditMode; }
        // The node-edit loss question: each call is recorded with its count and answered with the next scripted
        // answer (true once the script is used up, as "Yes" would).
        bool ConfirmNodeEditLoss(int nCount) override;
        void ScriptConfirmAnswers(const std::vector<bool>& vecAnswers);
        std::vector<int> GetConfirmRequests() const;
        bool GetWarnAboutNodeEditLosses() override { return m_bWarnAboutNodeEditLosses; }
        void SetWarnAboutNodeEditLosses(bool bWarn) { m_bWarnAboutNodeEditLosses = bWarn; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDisplaySystem; }
        void SetActiveDisplaySystem(OxaDisplaySystem* pDisplaySystem) { m_pDisplaySystem = pDisplaySystem; }
        // SelectAll is recorded and, with a model set here, passed on to CTreeModel::SelectAll as the tree
        // window does.
        void SetSelectionModel(CTreeModel* pModel) { m_pSelectionModel = pModel; }
        // Window and pane services, each recorded as one text: "SelectAll(0)", "InvalidateGeneration(1,0)",
        // "ActivateTreeWindow", "MarkActiveTreeWindow", "MakeViewContextCurrent", "ScheduleMeshPaneRefresh(1)".
        void SelectAll(bool bSelected) override;
        void InvalidateGeneration(bool bRedrawAll, bool bRefreshEditor) override;
        void ActivateTreeWindow(CTreeWindow* pWindow) override;
        void MarkActiveTreeWindow() override;
        void MakeViewContextCurrent() override;
        void ScheduleMeshPaneRefresh(bool bMarkPreviewDirty) override;
        std::vector<std::string> GetServiceCalls() const;
        // The elapsed-seconds clock answers what the test set (0 at first).
        float GetElapsedSeconds() override { return m_fElapsedSeconds; }
        void SetElapsedSeconds(float fSeconds) { m_fElapsedSeconds = fSeconds; }
        // How many recorded service calls are exactly the text.
        int CountServiceCalls(const std::string& strCall) const;

    private:
        void RecordServiceCall(std::string strCall);
        int RecordMessageBox(const char* szKind, const QString& strText, int nButtons, int nDefault);

        mutable std::mutex m_mutex;
        std::vector<std::string> m_vecPrints;
        std::vector<SUndoStep> m_vecUndoSteps;
        std::vector<SMessageBox> m_vecMessageBoxes;
        std::vector<std::pair<bool, bool>> m_vecPropertyBarRefreshes;
        std::vector<std::pair<int, float>> m_vecEditModeSwitches;
        std::vector<std::string> m_vecCallLog;
        std::atomic<int> m_nMessageBoxAnswer{0};
        std::atomic<int> m_nRedraws{0};
        std::atomic<int> m_nRedrawAlls{0};
        bool m_bUseVertexBuffers = false;
        int m_nVertexBufferCallsLeft = -1; // -1: no countdown
        std::vector<std::string> m_vecRenderFailures;
        std::atomic<int> m_nCancelPolls{0};
        int m_nCancelFromPoll = 0; // 0: never
        std::vector<std::pair<std::string, float>> m_vecExportProgress;
        std::atomic<int> m_nEditMode{0};
        std::deque<bool> m_queConfirmAnswers;
        std::vector<int> m_vecConfirmRequests;
        std::atomic<bool> m_bWarnAboutNodeEditLosses{true};
        OxaDisplaySystem* m_pDisplaySystem = nullptr;
        CTreeModel* m_pSelectionModel = nullptr;
        std::atomic<float> m_fElapsedSeconds{0.0f};
        std::vector<std::string> m_vecServiceCalls;
};

class CSysAppScope
{
    public:
        explicit CSysAppScope(OxaSysApp& sysApp);
        ~CSysAppScope();
        CSysAppScope(const CSysAppScope&) = delete;
        CSysAppScope& operator=(const CSysAppScope&) = delete;

    private:
        OxaSysApp* m_pPrevious;
};

class CRecordingSysAppTest : public ::testing::Test
{
    protected:
        CRecordingSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
};
