#pragma once
// MainWindow: the program's one top-level window and the application services (OxaSysApp) that the rest of the
// program reaches through g_pSysApp. Built in one of two forms: interactive, or for one command-line batch job,
// where it shows nothing, reads no stored preference and prints to standard output.
#include "oxacommon/OxaSysApp.h"

#include <QMainWindow>
#include <QSurfaceFormat>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBatchGlContext;
class CConsoleView;
class CMiniColorDialog;
class CPropertyBar;
class CTreeGeometryCustomExporter;
class QDockWidget;
class QMdiArea;
class QTimer;

class MainWindow : public QMainWindow, public OxaSysApp
{
        Q_OBJECT

    public:
        MainWindow(bool bInteractive, bool bNothingGiven);
        ~MainWindow() override;

        // The folder the next main window takes as its application folder instead of the executable's (tests
        // build the window over a folder of their own); empty restores the executable's folder.
        static void SetApplicationDirOverride(const std::string& strFolder);

        // Replaces the modal message boxes (kind: 0 information, 1 question, 2 warning, 3 error); answers the
        // button. Null restores the real boxes.
        using MessageBoxHook = std::function<int(int nKind, const QString& strText, int nButtons, int nDefault)>;
        void SetMessageBoxHook(MessageBoxHook hook) { m_messageBoxHook = std::move(hook); }

        // The format of every OpenGL view and context of the program, for the multisampling choice.
        static QSurfaceFormat SurfaceFormatForSamples(int nSamples);
        QSurfaceFormat GetSurfaceFormat() const { return SurfaceFormatForSamples(m_nSamples); }
        // The batch tree window in batch mode; else the tree window being loaded (when preferred) or the one of
        // the current tab; null when there is none.
        CTreeWindow* FindActiveTreeWindow(bool bPreferLoading);

        // Opens a model file in a new tree window: interactively as a maximised tab of the MDI area, in batch mode
        // as the batch tree window. A file that cannot be read leaves no window (and, interactively, leaves the
        // recent-file list). bAsNew: the tree stays untitled; bComputeDisabled: its computing stays suspended.
        void LoadTreeFile(const QString& strPath, bool bAsNew, bool bComputeDisabled);
        // Builds the window's view group and shows it as a maximised sub-window of the MDI area.
        void AttachTreeWindow(CTreeWindow* pWindow);
        // Records the file as the current one of the active tab (empty: a new tree) and at the front of the
        // recent-file list; every "\" of the caller's string becomes "/". Nothing in batch mode.
        void SetCurrentFile(std::string& strPath);
        // The chosen files (empty when cancelled); the folder of the first is remembered per filter. The
        // program's own browser runs unless "preferences/m_bAlwaysUseNativeFileDialog" is set.
        QStringList GetOpenFileNames(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                     const QString& strName);
        // The same for one file; empty when cancelled.
        QString GetOpenFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                const QString& strName);
        // The same over the active modal dialog (else the window), for core code and the dialogs.
        std::string GetOpenFileName(const std::string& strCaption, const std::string& strFilter,
                                    const std::string& strStart) override;
        // The platform's question for a file to write over the active modal dialog (else the window), starting in
        // the folder remembered for the filter, which it updates; empty when cancelled or in batch mode.
        std::string GetSaveFileName(const std::string& strCaption, const std::string& strFilter,
                                    const std::string& strProposed) override;
        // Replaces the file dialog of GetOpenFileNames (given the parent, caption, filter and start folder);
        // null restores the dialog.
        using OpenFileChooser = std::function<QStringList(QWidget* pParent, const QString& strCaption,
                                                          const QString& strFilter, const QString& strStart)>;
        void SetOpenFileChooser(OpenFileChooser chooser) { m_openFileChooser = std::move(chooser); }
        QMdiArea* GetMdiArea() const { return m_pMdiArea; }
        // The property pane's header for an empty selection; nothing while the window is hidden.
        void RefreshPropertyBarHeader();
        // The batch jobs on the loaded tree; false when the job failed (no tree loaded among others), each failure
        // printed. The export writes the target through the exporter of its extension (the game registry's for
        // bGame) with the options of the ini file (none: the mode's first preset).
        bool ExportCommandLineTree(const std::string& strTarget, const std::string& strOptionsFile, bool bGame);
        // Writes "<tree stem>.testdata.txt" into the folder: per generator in compute order its node count and
        // the count, bounds and hash of the positions of its level-0 skins in the export geometry, then the total.
        bool ExportTestData(const std::string& strDirectory);
        // Steps every visible Real and Integer rule with a finite range through its range as the configuration's
        // group "Training" asks ("Output", "Steps", "RenderModes") and writes each step's rule values.
        bool ExportTrainingData(const std::string& strConfigFile);
        // The batch context made current (made on first use); false, with a note printed once, when there is
        // none. Batch work asks before it computes.
        bool PrepareBatchGraphics();
        // The batch work's context; null interactively.
        CBatchGlContext* GetBatchGlContext() const { return m_pBatchGl.get(); }

        const std::string& GetProductTitle() const { return m_strProductTitle; }
        bool GetMultithreadingPreference() const { return m_bMultithreading; }
        void SetMultithreadingPreference(bool bMultithreading) { m_bMultithreading = bMultithreading; }
        CConsoleView* GetConsoleView() const { return m_pConsoleView; }
        // The pane of the "Properties" dock; null in batch mode.
        CPropertyBar* GetPropertyBar() const { return m_pPropertyBar; }
        // Shows the pane of an asset kind (1 material, 2 mesh, 3 displacement map, 4 mask) with the asset of that
        // ID (or list index) selected; nothing while the window has no asset panes.
        void ShowAsset(int nKind, int nValue, bool bByIndex) {}
        // Sets the application state flag (no GUI work while it is set).
        void SetStateFlag(bool bSet) { m_bStateFlag = bSet; }

        void RefreshMeshPane();

        // The colour pop-up the colour rows, the material pane and the freehand paint pane share (they reach it
        // through GetSharedMiniColorDialog); a child of the window, null in batch mode.
        CMiniColorDialog* m_pMiniColorDialog = nullptr;

        // OxaSysApp.
        QUuid CreateUuid() override;
        // The curve (22) and UV-patch (23) children of a generator's list entries, always saved; null for any other
        // owner or type.
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override;
        bool IsStateFlagSet() override { return m_bStateFlag; }
        bool IsBatchMode() override { return m_bBatchMode; }
        void PrintToConsole(const std::string& strText) override;
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        // The data folders: beside the application's folder ("<application>/../vertex_packing/"), or in the
        // data root when one is set; each ends in "/".
        std::string GetVertexPackingDir() override;
        std::string GetTexturePackingDir() override;
        std::string GetMeshPackingDir() override;
        std::string GetStandardShadersDir() override;
        std::string GetRenderModesDir() override;
        std::string GetAppDataDir() override;
        float GetElapsedSeconds() override;
        RTCDeviceTy* GetEmbreeDevice() override { return m_pEmbreeDevice; }
        bool GetUseBackgroundComputing() override { return m_bUseBackgroundComputing; }
        void SchedulePropertyBarRedraw(float fMilliseconds) override {}
        void RequestRedrawAll() override;
        void RequestIdle(float fMilliseconds) override;
        // In batch work the batch context (made on first use); the view's otherwise.
        void MakeOpenGLCurrent() override;
        void MakeViewContextCurrent() override;
        void CurrentOpenGLDone() override;
        // In batch work: exactly while the batch context exists.
        bool IsGpuWorkAllowed() override;
        void ComputeAmbientOcclusion() override { SlotComputeAmbientOcclusion(); }
        void ClearAmbientOcclusion() override {}
        CExportManager* GetExportManager() override;
        std::string SaveNodeTextures(CNode* pNode, int nWidth, int nHeight) override { return {}; }
        std::string SaveNodeListTextures(const std::vector<CNode*>& vecNodes, float fWidth, float fHeight) override
        {
            return {};
        }
        std::string SaveNodeTexturesAs(CNode* pNode, const std::string& strFileName, int nWidth, int nHeight) override
        {
            return {};
        }
        int MessageBoxInformation(const QString& strText, int nButtons, int nOption) override;
        int MessageBoxQuestion(const QString& strText, int nButtons, int nOption) override;
        int MessageBoxWarning(const QString& strText, int nButtons, int nOption) override;
        int MessageBoxError(const QString& strText, int nButtons, int nOption) override;
        int GetMaxTextureResolution() override { return m_nMaxTextureResolution; }
        float GetTexelDensityTarget() override { return m_fTexelDensityTarget; }
        CTreeModel* GetActiveTreeModel(bool bPreferCurrent) override;
        CTreeDocument* GetActiveTreeDocument() override;
        OxaDisplaySystem* GetActiveDisplaySystem() override;
        std::string GetModelFilePath(CTreeModel* pModel) override;
        void OpenHelpTopic(const std::string& strAddress) override {}
        void OpenManualPage(const std::string& strPage) override {}
        bool GetExportFlag() override { return false; }
        void RefreshAfterTreeTool() override {}
        void RefreshAssetPanes() override {}
        void ClearPropertySelection() override {}
        void UpdateAssetPane() override {}
        std::string GetTreeExportName() override { return {}; }
        // The export services forward to the export manager, made on first use.
        bool CheckExportCancel() override;
        void SetExportFraction(float fFraction) override;
        void SetExportProgress(const char* szText, float fFraction) override;
        bool IsExportProgressShown() override;
        CTreeGeometry* GetExportGeometry() override;
        float GetSizeIndicator() override { return m_fSizeIndicator; }
        int GetShadowSamples() override { return m_nShadowSamples; }
        bool GetWarnAboutNodeEditLosses() override { return m_bWarnAboutNodeEditLosses; }
        bool GetHighlightSelectedGeneratorsNodes() override { return m_bHighlightSelectedGeneratorsNodes; }
        bool GetUseSliders() override { return m_bUseSliders; }
        int GetControlScheme() override { return m_eControlScheme; }
        // The keyboard's modifiers held now; the mouse actions of the buttons held with the modifiers of the last
        // input event (MouseActionFromButtons).
        bool IsControlDown() override;
        bool IsShiftDown() override;
        bool IsAltDown() override;
        bool MouseAction(int nKind) override;
        void SetMultithreading(bool bEnable) override;
        void ReleaseSubdivisionHold() override;
        // The property pane's favourites, filter tab and search.
        void AddFavorite(const std::string& strClassName, const std::string& strPropertyName) override;
        void RemoveFavorite(const std::string& strClassName, const std::string& strPropertyName) override;
        void ClearFavorites(const std::string& strClassName) override;
        std::string GetPropertySearchText() override;
        void ShowPropertyHelp(const std::string& strName) override;
        // Kept for the next idle step, which puts it into the property pane's search field.
        void SetStatusText(const std::string& strText) override;
        int GetFanVisibility() override { return m_nFanVisibility; }
        // Buffer objects until the first render failure of the process, and never while the active tree window
        // conserves graphics card memory.
        bool UseVertexBuffers() override;
        // Prints the failure block, then draws from client memory for the rest of the session.
        void ReportRenderFailure(const std::string& strReason) override;
        // The shader error dialog (CShaderErrorDialog): 1 Retry, 2 Abort; 0 in batch mode (nothing to ask).
        int ShowShaderErrorDialog(const std::string& strMessage, const std::string& strSource) override;

    public slots:
        void SlotChangeTheme(int iForce = 0);
        void SlotComputeAmbientOcclusion();
        void DockingBarsChanged() override {}
        void UpdateRecentFileMenu();
        void fileOpen();
        void fileOpenComputeDisabled();
        void fileNew();
        // Merges parts of a chosen model file into the active tree, as the import dialog chooses.
        void fileImport();
        // The export dialog (for the selection only with bSelected); nothing while the window has none.
        void SlotExport(bool bSelected = false) {}

    private slots:
        void OnIdle();
        void OnIdleDraw() {}
        // Shows on the GUI thread what other threads printed.
        void SlotShowConsoleOutput();

    private:
        int ShowMessageBox(int nKind, const QString& strText, int nButtons, int nDefault);
        void OpenFiles(bool bComputeDisabled);
        QStringList ChooseFilesToOpen(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                      const QString& strName, bool bMultiple);
        void PrintBatchText(const std::string& strText);
        // Raises the console, refreshes it now or arms its timer, and shows the finished alert lines; GUI thread
        // only. Immediate refreshes are left to the timer unless allowed.
        void ShowConsoleOutput(bool bAllowImmediateRefresh);

        static std::string ms_strApplicationDirOverride;
        OxaSysApp* m_pPreviousSysApp;

        bool m_bBatchMode;
        bool m_bNothingGiven;
        bool m_bConstructing = true;
        bool m_bStateFlag = false;
        bool m_bSuspended = false;
        bool m_bRenderFailed = false; // a render failure was reported: no more buffer objects

        QTimer* m_pIdleTimer = nullptr;
        QTimer* m_pDrawTimer = nullptr;
        std::chrono::steady_clock::time_point m_startTime;
        std::string m_strApplicationDir; // without a trailing "/"
        std::string m_strProductTitle;
        RTCDeviceTy* m_pEmbreeDevice = nullptr;

        CConsoleView* m_pConsoleView = nullptr;
        QDockWidget* m_pConsoleDock = nullptr; // the dock that holds the console
        CPropertyBar* m_pPropertyBar = nullptr;
        QDockWidget* m_pPropertiesDock = nullptr;
        std::string m_strPendingFilterText; // SetStatusText's text until the idle step
        QMdiArea* m_pMdiArea = nullptr;
        CTreeWindow* m_pBatchTreeWindow = nullptr;
        CTreeWindow* m_pLoadingTreeWindow = nullptr;
        // Set by a successful open for the idle handler: repaint the active view once, refresh the panes.
        bool m_bRepaintOnce = false;
        bool m_bRefreshPanes = false;
        bool m_bFileDialogOpen = false;
        OpenFileChooser m_openFileChooser;
        std::unique_ptr<CExportManager> m_pExportManager;
        std::unique_ptr<CBatchGlContext> m_pBatchGl;
        bool m_bNoGraphicsNoted = false;
        std::vector<CTreeGeometryCustomExporter*> m_vecCustomExporters;
        MessageBoxHook m_messageBoxHook;

        // What printing threads left for the GUI thread (guarded by the console's critical section).
        std::vector<std::string> m_vecPendingAlerts;
        bool m_bPendingRaise = false;
        bool m_bPendingFlush = false;
        std::atomic<bool> m_bConsolePostPending{false};
        // Batch printing: the end of the last text, so that a fatal tag split across two texts is seen.
        std::mutex m_batchMutex;
        std::string m_strBatchTail;

        // Preferences, with their defaults.
        float m_fDisplayScaling2 = 1.0f;
        int m_nSamples = 2;
        int m_nShadowSamples = 1;
        int m_nMaxTextureResolution = 2048;
        bool m_bHighlightSelectedGeneratorsNodes = true;
        bool m_bWarnAboutNodeEditLosses = true;
        float m_fSizeIndicator = 6.0f;
        float m_fTexelDensityTarget = 256.0f;
        bool m_bReversePanning = false;
        bool m_bReverseRotating = false;
        bool m_bReverseZooming = false;
        int m_eControlScheme = 0;
        int m_nFanVisibility = 0; // "preferences/m_nFanVisibility": 0 always, 1 when wind is on, 2 never
        bool m_bEnableAutosave = true;
        bool m_bNotifyInConsole = true;
        float m_fAutosaveInterval = 5.0f; // minutes
        bool m_bUseGroupStacking = false;
        bool m_bSmoothScrolling = true;
        bool m_bUseSliders = true;
        bool m_bMultithreading = true;
        bool m_bAllowAnalytics = true;
        bool m_bAlwaysUseNativeFileDialog = false;
        bool m_bCacheShadersToDisk = true;
        bool m_bUseBackgroundComputing = true;
        int m_eMaterialLoadOtherMaps = 0;
        int m_eMeshLoadOtherLods = 0;
};
