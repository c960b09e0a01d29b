#pragma once
// MainWindow: the program's one top-level window and the application services (OxaSysApp) that the rest of the
// program reaches through g_pSysApp. Built in one of two forms: interactive, or for one command-line batch job,
// where it shows nothing, reads no stored preference and prints to standard output.
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/MainWindowForm.h"

#include <QMainWindow>
#include <QSurfaceFormat>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBatchGlContext;
class CCombinedExportDialog;
class CAssetDisplacementPane;
class CAssetMaskPane;
class CAssetMaterialPane;
class CAssetMaterialSetPane;
class CAssetMeshPane;
class CConsoleView;
class CGenerationEditor;
class CGenerationEditorDockWidget;
class CMiniColorDialog;
class CSplineEditorDialog;
class CPropertyBar;
class CScriptPane;
class CTimelineDockWidget;
class CRenderModeImageDialog;
class CRenderPhotoDialog;
class CSceneCamera;
class CTreeGeometryCustomExporter;
class QDate;
class QMdiArea;
class QMdiSubWindow;
class QSettings;
class QTimer;
class QUrl;

namespace ads
{
class CDockManager;
class CDockWidget;
} // namespace ads

class MainWindow : public QMainWindow, public Ui_MainWindow, public OxaSysApp
{
        Q_OBJECT

    public:
        // The form names two of its widgets like the window's own accessors; the accessors win.
        using QMainWindow::centralWidget;
        using QMainWindow::menuBar;

        MainWindow(bool bInteractive, bool bNothingGiven);
        ~MainWindow() override;

        // The folder the next main window takes as its application folder instead of the executable's (tests
        // build the window over a folder of their own); empty restores the executable's folder.
        static void SetApplicationDirOverride(const std::string& strFolder);

        // Replaces the modal message boxes of the four message-box services (kind: 0 information, 1 question,
        // 2 warning, 3 error) for every main window, also while one is being made (its recovery offer); answers
        // the button. Null restores the real boxes.
        using MessageBoxHook = std::function<int(int nKind, const QString& strText, int nButtons, int nDefault)>;
        static void SetMessageBoxHook(MessageBoxHook hook);
        // Replaces the keyboard query that a start with Control, Shift and Alt held resets the preferences by;
        // for the next main window made. Null restores the keyboard.
        using ModifierQuery = std::function<Qt::KeyboardModifiers()>;
        static void SetModifierQuery(ModifierQuery query);
        // Replaces the browser that the help and web entries open their addresses in. Null restores it.
        using UrlOpener = std::function<void(const QUrl& url)>;
        void SetUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
        // The documentation bundled with the program: README.md in the parent of the program's folder (the build
        // tree links the checkout's README.md and docs/ there) or in the program's folder; empty when neither
        // holds one. Only these fixed places are looked at.
        static QString FindLocalDocumentation(const QString& strApplicationDir);
        // Help > User manual: the bundled README in the system's browser, or in the text view when no file is
        // found or no browser opens it (the README compiled into the program when no file is found).
        void OpenLocalDocumentation();

        // The format of every OpenGL view and context of the program, for the multisampling choice.
        static QSurfaceFormat SurfaceFormatForSamples(int nSamples);
        // The views' format: the stored multisampling, none on a software rasteriser (Mesa's llvmpipe spends minutes
        // over the first multisampled frame of a shaded tree, so a user under a virtual display would wait for it).
        QSurfaceFormat GetSurfaceFormat() const;
        // The stored multisampling preference (0 none, 1 to 3: 2, 4 or 8 samples).
        int GetSamplesPreference() const { return m_nSamples; }
        // The batch tree window in batch mode; else the tree window being loaded (when preferred) or the one of
        // the current tab; null when there is none.
        CTreeWindow* FindActiveTreeWindow(bool bPreferLoading);
        // A tree window no tab shows stands as the window being loaded and as the batch window while a caller
        // writes its tree (the file's thumbnail and the lookups of the save use it); null sets neither again, so
        // later lookups fall back to the current tab.
        void SetStandInTreeWindow(CTreeWindow* pWindow);
        // The tree windows of the tabs, in the order they were opened (a tab being deleted left out).
        std::vector<CTreeWindow*> OpenTreeWindows() const;

        // Opens a model file in a new tree window: interactively as a maximised tab of the MDI area, in batch mode
        // as the batch tree window. A file that cannot be read leaves no window (and, interactively, leaves the
        // recent-file list). bAsNew: the tree stays untitled; bComputeDisabled: its computing stays suspended.
        void LoadTreeFile(const QString& strPath, bool bAsNew, bool bComputeDisabled);
        // Builds the window's view group and shows it as a maximised sub-window of the MDI area.
        void AttachTreeWindow(CTreeWindow* pWindow);
        // Records the file as the current one of the active tab (empty: a new tree) and at the front of the
        // recent-file list; every "\" of the caller's string becomes "/". Nothing in batch mode.
        void SetCurrentFile(std::string& strPath);
        // The file dialogs of the whole program. Each starts in the folder remembered for the filter (kept under
        // "FilterDirectories/" and the filter), or in the folder of a proposed name that has one, and remembers
        // the folder of the chosen file. Opening runs the program's own browser unless
        // "preferences/m_bAlwaysUseNativeFileDialog" is set; saving runs the platform's dialog. Empty when
        // cancelled.
        QStringList GetOpenFileNames(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                     const QString& strName);
        QString GetOpenFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                const QString& strName);
        // pSelectedFilter goes to the dialog unchanged; a name typed without an extension gets strDefaultSuffix.
        QString GetSaveFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                const QString& strName, QString* pSelectedFilter = nullptr,
                                const QString& strDefaultSuffix = QString());
        // The same over the active modal dialog (else the window), for core code and the dialogs; empty in batch
        // mode.
        std::string GetOpenFileName(const std::string& strCaption, const std::string& strFilter,
                                    const std::string& strStart) override;
        std::string GetSaveFileName(const std::string& strCaption, const std::string& strFilter,
                                    const std::string& strProposed) override;
        // Replaces the dialogs behind the three functions above (given what was asked for, the parent, caption,
        // filter and start path; answering the chosen files); null restores the dialogs.
        enum class EFileChoice
        {
            eOpenOne,
            eOpenMany,
            eSave,
        };
        using FileChooser = std::function<QStringList(EFileChoice eChoice, QWidget* pParent, const QString& strCaption,
                                                      const QString& strFilter, const QString& strStart)>;
        void SetFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
        QMdiArea* GetMdiArea() const { return m_pMdiArea; }
        // The MDI area's current tab; none while that tab is being deleted (its tree window still calls the
        // services as it goes).
        QMdiSubWindow* CurrentSubWindow() const;
        // The property pane's header for an empty selection; nothing while the window is hidden.
        void RefreshPropertyBarHeader();
        // The batch jobs on the loaded tree; false when the job failed (no tree loaded among others), each failure
        // printed. The export writes the target through the exporter of its extension (the game registry's for
        // bGame) with the options of the ini file (none: the mode's first preset).
        bool ExportCommandLineTree(const std::string& strTarget, const std::string& strOptionsFile, bool bGame);
        // Whether the command-line export may render, as far as its arguments tell before any tree is loaded:
        // false only for a plain OBJ export (not a game one) without an options file, whose default settings
        // unwrap and render nothing. The tree itself may still ask for a render (shade pruning).
        static bool CommandLineExportMayRender(const std::string& strTarget, const std::string& strOptionsFile,
                                               bool bGame);
        // Writes "<tree stem>.testdata.txt" into the folder: per generator in compute order its node count and
        // the count, bounds and hash of the positions of its level-0 skins in the export geometry, then the total.
        bool ExportTestData(const std::string& strDirectory);
        // Steps every visible Real and Integer rule with a finite range through its range as the configuration's
        // group "Training" asks ("Output", "Steps", "RenderModes", "Width", "Height") and writes each step's rule
        // values and its image set: the tree's view rendered in each listed render mode at Width x Height.
        bool ExportTrainingData(const std::string& strConfigFile);
        // The batch context made current (made on first use); false, with a note printed once, when there is
        // none (without the note while the job forgoes it). Batch work asks before it computes.
        bool PrepareBatchGraphics();
        // The batch work's context; null interactively.
        CBatchGlContext* GetBatchGlContext() const { return m_pBatchGl.get(); }
        // Removes the temporary folders of the exports (the billboard images): what a batch run that ends without
        // the window's teardown must still do. The rest of the export manager stays for the process's end.
        void RemoveExportTemporaryFiles();

        const std::string& GetProductTitle() const { return m_strProductTitle; }
        bool GetMultithreadingPreference() const { return m_bMultithreading; }
        void SetMultithreadingPreference(bool bMultithreading) { m_bMultithreading = bMultithreading; }
        CConsoleView* GetConsoleView() const { return m_pConsoleView; }
        // The pane of the "Properties" dock; null in batch mode.
        CPropertyBar* GetPropertyBar() const { return m_pPropertyBar; }
        CTimelineDockWidget* GetTimelinePane() const { return m_pTimelinePane; }
        // The modal-dialog flag: while set, the idle handler and the draw timer leave the tree windows alone.
        void SetFileDialogOpen(bool bOpen) { m_bFileDialogOpen = bOpen; }
        // The dialog object of a command (0 tree image, 1 material, 2 sequence), made on first use.
        CRenderModeImageDialog* GetImageDialog(int nCommand);
        // The material dialog through a scene camera: its material maps, or one tree image, at the camera's size.
        void ExportMaterialFromCamera(CSceneCamera* pCamera) override { OpenImageDialog(1, 1, pCamera); }
        void ExportImageFromCamera(CSceneCamera* pCamera) override { OpenImageDialog(1, 0, pCamera); }
        void RenderPhotoFromCamera(CSceneCamera* pCamera) override { OpenPhotoDialog(pCamera); }
        void ShowRenderPhotoDialog() override { SlotRenderPhoto(); }
        // The one photo dialog, made on first use.
        CRenderPhotoDialog* GetPhotoDialog();
        // Runs the photo dialog for the active tree window with the camera (or none) under the modal-dialog flag.
        void OpenPhotoDialog(CSceneCamera* pCamera);
        void ShowRenderModeImageDialog() override { SlotScreenshot(); }
        void ShowRenderModeSequenceDialog() override { SlotImageSequence(); }
        // While the active tree window renders an image its views leave out icons and overlays.
        bool IsOverlayHidden() override;
        // Shows the pane of an asset kind (1 material, 2 mesh, 3 displacement map, 4 mask) with the asset of that
        // ID (or list index) selected; nothing while the window has no asset panes.
        // The dock is shown and raised, then pending events run.
        void ShowAsset(int nKind, int nValue, bool bByIndex);
        // Gives every asset pane the active tree's asset library (none without a tree window) and refreshes them;
        // nothing in batch mode. Runs when the idle step finds another active tree, after undo and redo, and
        // after a pane added, pasted or removed assets.
        void UpdateAssetPanes();
        CAssetMaskPane* GetMaskPane() const { return m_pMaskPane; }
        CAssetDisplacementPane* GetDisplacementPane() const { return m_pDisplacementPane; }
        CAssetMaterialPane* GetMaterialPane() const { return m_pMaterialPane; }
        // "preferences/m_eMaterialLoadOtherMaps": 0 ask, 1 always no, 2 always yes.
        int GetMaterialLoadOtherMaps() const { return m_eMaterialLoadOtherMaps; }
        int GetMeshLoadOtherLods() const { return m_eMeshLoadOtherLods; }
        CAssetMeshPane* GetMeshPane() const { return m_pMeshPane; }
        CAssetMaterialSetPane* GetMaterialSetPane() const { return m_pMaterialSetPane; }
        // Sets the application state flag (no GUI work while it is set).
        void SetStateFlag(bool bSet) { m_bStateFlag = bSet; }

        void RefreshMeshPane();

        // The colour pop-up the colour rows, the material pane and the freehand paint pane share (they reach it
        // through GetSharedMiniColorDialog); a child of the window, null in batch mode.
        CMiniColorDialog* m_pMiniColorDialog = nullptr;
        // The one curve editor pop-up (reached through GetSharedSplineEditorDialog); a child of the window, null
        // in batch mode.
        CSplineEditorDialog* m_pSplineEditorDialog = nullptr;

        // Saving and closing. The question before a tree closes (missing mesh files, then its unsaved
        // changes): true when it may close. SaveTreeAs(0): the active tree under a name the user chooses.
        bool MaybeSave();
        void SaveTreeAs(int nMode);
        // The package modes of SaveTreeAs (mainwindowPackages.cpp): the options (asked in mode 1), the target
        // chosen, the model written with its files (an archive gathered in a temporary folder beside the chosen
        // file and written exactly there), and an uncompressed package offered for opening.
        void WritePackage(int nMode);
        // The date a support package is named with instead of today's (tests); an invalid date restores today.
        static void SetPackageDateOverride(const QDate& date);
        // Restarts the single-shot autosave timer with the preferred interval; no timer runs while autosave is
        // off.
        void RestartAutosaveTimer();
        QTimer* GetAutosaveTimer() const { return m_pAutosaveTimer; }
        // The shader cache is deleted when the program closes (asked for in the preferences).
        bool IsShaderCacheClearPending() const { return m_bShaderCacheClear; }
        ads::CDockManager* GetDockManager() const { return m_pDockManager; }
        CGenerationEditor* GetGenerationEditor() const { return m_pGenerationEditor; }
        // The autosave backup beside a model file: "~", the file's name without its last extension and ".gvb" in
        // its folder; empty for a tree without a file.
        static QString AutosaveBackupPath(const std::string& strModelPath);
        // A file the tree may be written to in place: a path, and not an autosave backup ("~" in front of its
        // name), which would be taken for a backup again.
        static bool IsProperModelPath(const std::string& strPath);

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
        // Arms the single-shot property-pane redraw timer (the delay rounded to the nearest millisecond) unless it
        // runs already; its timeout lays the pane's rows out again with their values.
        void SchedulePropertyBarRedraw(float fMilliseconds) override;
        // Whether a spin box, thumb wheel or slider of the window (not a scroll bar) has the keyboard focus: the
        // user is typing or dragging a value, and the model keeps its costly passes for later.
        bool IsTextEntryFocused() override;
        // Asks before hand edits of nodes are lost (Yes, "Always Yes", which stops the question, or No); true at
        // once in batch mode or when the warning is off.
        bool ConfirmNodeEditLoss(int nCount) override;
        // True while SlotAutoSave writes the trees' backups.
        bool IsAutoSaving() override { return m_bAutoSaving; }
        // The active view repaints at the next draw-timer step, like RequestRedrawAll.
        void RequestRedraw() override { RequestRedrawAll(); }
        void RequestRedrawAll() override;
        // The active tree window's tool bar is brought in step at the next idle tick.
        void RequestToolbarRefresh() override;
        // The idle step refreshes the mesh pane (with bMarkPreviewDirty its preview rebuilds what it draws).
        void ScheduleMeshPaneRefresh(bool bMarkPreviewDirty) override;
        void RequestIdle(float fMilliseconds) override;
        // The timeline pane shows the active tree's timeline record again.
        void RefreshTimeline() override;
        // With bArrange the generation editor re-arranges its graph first; then the next idle step repaints the
        // editor and refreshes its pane's buttons, and with bRedrawAll redraws every view as well. From another
        // thread the call is carried out on the GUI thread.
        void InvalidateGeneration(bool bRedrawAll, bool bArrange) override;
        // The generation editor lays its graph out again.
        void RefreshGenerationEditor() override;
        // In batch work the batch context (made on first use); the view's otherwise.
        void MakeOpenGLCurrent() override;
        void MakeViewContextCurrent() override;
        void CurrentOpenGLDone() override;
        // In batch work: exactly while the batch context exists; interactively unless the state flag is set and
        // GPU work was switched off.
        bool IsGpuWorkAllowed() override;
        bool RunOnSharedGlContexts(int nContexts, const std::function<void(int)>& fnWork) override;
        void SetGpuWorkAllowed(bool bAllowed) override;
        void ComputeAmbientOcclusion() override { SlotComputeAmbientOcclusion(); }
        // Sets the active tree's ambient occlusion back to fully open and redraws it.
        void ClearAmbientOcclusion() override;
        // Records the step in the active tree's document (one step per event), marks the tree modified and
        // brings the Edit menu's texts up to date once the event is done.
        void SaveUndoState(OxaSandboxIcon* pObject, const char* szDescription, bool bFlag) override;
        CExportManager* GetExportManager() override;
        // A node's own maps through the export manager (its node textures); the busy flag is set meanwhile.
        std::string SaveNodeTextures(CNode* pNode, int nWidth, int nHeight) override;
        std::string SaveNodeListTextures(const std::vector<CNode*>& vecNodes, float fWidth, float fHeight) override;
        std::string SaveNodeTexturesAs(CNode* pNode, const std::string& strFileName, int nWidth, int nHeight) override;
        // Set while node textures are saved: the idle step then does nothing.
        bool IsBusy() const { return m_bBusy; }
        int MessageBoxInformation(const QString& strText, int nButtons, int nOption) override;
        int MessageBoxQuestion(const QString& strText, int nButtons, int nOption) override;
        int MessageBoxWarning(const QString& strText, int nButtons, int nOption) override;
        int MessageBoxError(const QString& strText, int nButtons, int nOption) override;
        int GetMaxTextureResolution() override { return m_nMaxTextureResolution; }
        float GetTexelDensityTarget() override { return m_fTexelDensityTarget; }
        CTreeModel* GetActiveTreeModel(bool bPreferCurrent) override;
        CTreeDocument* GetActiveTreeDocument() override;
        OxaDisplaySystem* GetActiveDisplaySystem() override;
        // The active tree window's edit mode: 0 generator editing (also without a window), 1 node editing, 2
        // freehand editing.
        int GetEditMode() override;
        // The wind type of the active tree window's model (the batch tree's in batch mode); 9 without one. Asked for
        // every new skin vertex, also from a compute's worker threads: it only reads.
        int GetActiveWindType() override;
        std::string GetModelFilePath(CTreeModel* pModel) override;
        // Asset paths against the folder of the tree being loaded or saved, else of the active one (the batch tree
        // in batch mode), else the current folder: relative as models store them, and full again.
        std::string MakePathRelativeToTree(const std::string& strPath) override;
        std::string MakePathAbsoluteFromTree(const std::string& strPath) override;
        // Both open the address through the URL opener; a manual page is an address of the user manual.
        void OpenHelpTopic(const std::string& strAddress) override;
        void OpenManualPage(const std::string& strPage) override;
        // The manual has one page per kind of object, named after its class ("Camera" -> "camera.html"), with
        // an anchor per property group; without an owner (gone meanwhile) the manual's start page at that anchor.
        void OpenPropertyManualPage(OxaPropertyContainer* pOwner, const std::string& strTopic) override;
        static std::string PropertyManualPage(const std::string& strClassName, const std::string& strTopic);
        void ShowWindowProperties() override;
        int GetSelectionStyle() override;
        void SetFanVisibility(int nVisibility) override;
        bool GetExportFlag() override { return false; }
        void RefreshAfterTreeTool() override {}
        // The refreshes of the asset panes that exist, in the order material, material set, mesh, mask,
        // displacement, without attaching them anew.
        void RefreshAssetPanes() override;
        // The materials changed: the material panes refresh and an active atlas maker lays its atlas out again.
        void RefreshMaterialPanes() override;
        // The material-set pane takes the active tree's model again (new thumbnails and curves).
        void RefreshMaterialSetPane();
        void ClearPropertySelection() override {}
        void UpdateAssetPane() override { UpdateAssetPanes(); }
        // Kind 1: the material pane selects the material and its dock comes to the front (bFlag).
        void SelectAssetInPane(int nKind, int nId, bool bFlag) override;
        std::string GetTreeExportName() override { return {}; }
        // A rule script ran past its time: the user chooses between stopping it and giving it more time.
        bool AskStopRuleScript() override;
        // The "Wind Wizard" dialog, frameless and modal; never asked in batch work.
        bool AskWindWizard(const std::vector<std::string>& vecNames, const std::vector<int>& vecClasses,
                           bool bIndividualShown, SWindWizardAnswers& answers) override;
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
        // Immediate: rebuilds the property pane now (bRebuild) or lays its rows out again with their values;
        // deferred: marks the pane for the idle step, which does the same. Nothing in batch mode.
        void RefreshPropertyBar(bool bRebuild, bool bNow) override;
        bool IsPropertyBarRebuildPending() override { return m_bPropertyBarRebuildPending; }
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
        // Selection, edit modes, held keys and renaming for the editors (mainwindowEditing.cpp); each does nothing
        // in batch mode or without an active tree window.
        // Selects or deselects everything of the active tree window: its light, fan and axis, the model, and the
        // window itself (deselected either way); then the panes follow.
        void SelectAll(bool bSelected) override;
        // Makes the window the current tab (null: the current one stays) and has the next idle step show its
        // selection in the property pane and repaint the generation editor.
        void ActivateTreeWindow(CTreeWindow* pWindow) override;
        void EnterGeneratorEditMode() override;
        void EnterNodeEditMode() override;
        // 0 generator, 1 node, 2 freehand editing, when the window is not in that mode already; other modes are
        // ignored.
        void SetEditMode(int nMode, float fValue) override;
        // Whether the key of the character (compared in upper case; ' ' the space bar) is held, as the key events
        // the application received say.
        bool KeyState(int nCharacter) override;
        bool IsSpaceDown() override { return KeyState(' '); }
        // The freehand tool of the active tree window's manipulator in freehand edit; 6 (no tool) otherwise.
        int GetFreehandTool() override;
        // The active tree window's "Manipulator:Coordinate system" is "Local".
        bool IsLocalCoordinateSpace() override;
        // The property pane reloads the freehand pane (it shows it in freehand edit).
        void UpdateFreehandPane() override;
        // The active tree window's manipulator re-evaluates its brush and hover at the last mouse position, and the
        // view redraws (a brush setting changed in a pane).
        void UpdateManipulatorAtMouse() override;
        // Removes every control point of the active tree window's model from the model and its view.
        void RemoveControlPoints() override;
        // The "Rename" dialog for one selected object, "Rename (multiple)" for several: the typed name goes to
        // each of them with an undo step; an empty name or Cancel changes nothing.
        void RenameDialog() override;
        // Follows the keys held down for KeyState.
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    public slots:
        void SlotChangeTheme(int iForce = 0);
        void SlotComputeAmbientOcclusion();
        // The menus follow the current tree: the actions that need one, the tab's modified mark, the undo and
        // redo texts and the full-screen checks. Nothing in batch mode.
        void DockingBarsChanged() override;
        void DockingBarVisibilityChanged(bool bVisible);
        void WindowActivated();
        // Closes the tree of that tab after the save question.
        void SlotCloseTab(int nIndex);
        void UpdateRecentFileMenu();
        void SlotRecentFile();
        // The start page on its recent-files page.
        void fileRecent();
        void fileOpen();
        void fileOpenComputeDisabled();
        void fileNew();
        // A new default tree in a tab of its own, then the sketch dialog on it: OK builds the drawn tree into it
        // and lays the generation editor out; Cancel leaves the default tree.
        void SlotNewFromSketch();
        // Merges parts of a chosen model file into the active tree, as the import dialog chooses.
        void fileImport();
        // The active tree written to its file: true when it was. A tree without a proper file (none yet, or an
        // autosave backup) goes to the save-as dialog instead and answers false.
        bool SlotSave();
        void SlotSaveAs() { SaveTreeAs(0); }
        // Writes the backup of every open tree that has unsaved changes and a proper file beside that file
        // (AutosaveBackupPath), leaving the trees' files and modified marks as they were; then restarts the timer.
        void SlotAutoSave();
        // The window's data 0 normal, 1 full screen, 2 full screen without the menu bar and the docks.
        void ToggleFullscreen();
        void SlotShowWindowProperties() { ShowWindowProperties(); }
        // Drops the stored window and dock layout after a question; the next start has the default layout.
        void ResetLayout();
        void Help();
        void SlotVideoTutorials();
        void SlotShopForTrees();
        void SlotUE4Issues();
        void SlotUE4ModelingIssues();
        void SlotTwitter();
        void SlotYouTube();
        void SlotFacebook();
        void SlotWebSite();
        void SlotProcessTreeTemplates();
        void CheckForUpdates() {}
        // The export dialog over the active tree (the other open trees listed after it); its Export writes the
        // file with the progress window and the summary. Nothing in batch mode or without a tree.
        void SlotExport(bool bSelected = false);
        // Closes the current tab after the save question.
        void SlotClose();
        // Drops the changes of a modified tree after a question: the saved file opens in its place.
        void SlotRevert();
        // Commands whose dialogs and tools are not part of the window yet.
        void SlotSaveIncremental() {}
        // The tree with copies of its files: with the "Package Options" form (1), or zipped with fixed options and
        // named with the date for support (2).
        void SlotPackage() { SaveTreeAs(1); }
        void SlotSupportPackage() { SaveTreeAs(2); }
        void ImportMaterialAsset();
        void ImportMeshAsset();
        void SlotImportCamera() override {}
        void SlotExportVod() {}
        void BakeAllTextureAdjustments() {}
        // The photo dialog for the active tree window, with the scene camera its active viewport looks through,
        // else the one selected scene camera, else none.
        void SlotRenderPhoto();
        // The render-mode image dialog of each command: a tree image, the material maps, an image sequence (this
        // one only with the timeline pane). Each command keeps its dialog object, so its settings stay.
        void SlotScreenshot() { OpenImageDialog(0, 0, nullptr); }
        void SlotExportMaterial() { OpenImageDialog(1, 1, nullptr); }
        void SlotImageSequence();
        // Applies the newest undo (redo) step of the active tree: the pane shows the selection again, the tree
        // computes and redraws. Without a step nothing changes and the menu says "Nothing to undo".
        void SlotUndo() { ApplyUndoStep(false); }
        void SlotRedo() { ApplyUndoStep(true); }
        // Steps back (forward) through the selections the active tree window had; objects deleted since are
        // left out. Nothing at either end of the history.
        void UndoSelection() { StepSelectionHistory(-1); }
        void RedoSelection() { StepSelectionHistory(1); }
        // The tree information dialog over the active tree's root node; OK replaces the root node's whole map
        // under the undo step "file info", Cancel changes nothing.
        void TreeInfo();
        // The preferences dialog over the stored values; OK stores and applies them, Cancel changes nothing.
        void slotPreferences();
        // The active tree window's collision-object generation (mainwindowSceneTools.cpp).
        void SlotGenerateCollsionPrimitives();
        void SlotClearAmbientOcclusion() { ClearAmbientOcclusion(); }
        void SlotCreateGeometryForce() {}
        // The whole scene of the active tree scaled by the factor the scene-scale dialog asks (a unit conversion,
        // or any factor): the model first, then the window's view settings, under one undo step each command's
        // text names (mainwindowSceneTools.cpp). Cancel changes nothing.
        void SlotSceneUnitConversion();
        void SlotArbitrarySceneScale();
        // The wind wizard of the active model's wind object.
        void SlotWindWizard();
        // Over the active tree: the growth wizard's dialog; OK gives every generator its growth defaults (one
        // undo step) and switches timeline growth on.
        void SlotGrowthWizard();
        void SlotRemoveUnusedAssets() {}
        // Every node's "Lightmap:Weight" back to its default (with undo steps), and the curves of the selected
        // generators' "Lightmap:Weight" reset by their types.
        void SlotResetLightmapScalars();
        // The atlas maker over the active tree, modal.
        void SlotAtlasCreator();
        // The program's name and version.
        void SlotAbout();

    protected:
        // Offers to save every tree, stores the layout and the preferences, and releases the process's GL objects
        // when the close goes ahead.
        void closeEvent(QCloseEvent* pEvent) override;
        // Dock tab bars made later (a pane opened from the Window menu, a restored layout) show their titles
        // whole too.
        void childEvent(QChildEvent* pEvent) override;

    private slots:
        void OnIdle();
        void OnIdleDraw();
        // A view showed the frame it was asked for: the next frame of an animation or of the wind is asked for.
        void OnViewFrameShown();
        // Shows on the GUI thread what other threads printed.
        void SlotShowConsoleOutput();

    private:
        // The interactive form: the main form, the dock manager with the MDI area as its centre, the ten panes, the
        // stored layout and preferences, the menus, the backup offer and the banner.
        void BuildInteractiveShell();
        void CreateDockPanes(QSettings& settings);
        void PlaceDockPanes();
        // The dock tab bars show their titles whole.
        void ShowWholeDockTitles();
        // Moves (and shrinks when needed) the window into the available area of its screen.
        void KeepOnScreen();
        void WireMenus();
        void OfferBackupFile();
        // The idle step's part for the generation editor: what InvalidateGeneration left pending, and one more
        // step while the editor's boxes move.
        void RefreshGenerationPane();
        // The idle step's part for ActivateTreeWindow: the property pane shows the active window's selection.
        void RefreshSelectionPanes();
        // One stored preference: its key, its type and where its value lives (a member, or one of the
        // process-wide values that views and dialogs read).
        struct SPreferenceEntry
        {
                const char* m_szKey;
                enum EType
                {
                    eFloat,
                    eInt,
                    eBool,
                } m_eType;
                void* m_pValue;
        };
        std::vector<SPreferenceEntry> PreferenceTable();
        // The preferences of the table, in its order; reading takes only the keys the store has.
        void ReadPreferences(QSettings& settings);
        void WritePreferences(QSettings& settings);
        // The tab's tree after the save question: its backup deleted, the tab gone and the next one maximised.
        // False when the user kept it.
        bool CloseSubWindow(QMdiSubWindow* pSubWindow);
        void OpenAddress(const char* szAddress);
        // The documentation's text view: the README's Markdown, its pictures found beside strFile.
        void ShowDocumentationText(const QString& strMarkdown, const QString& strFile);
        // Runs the chooser or the dialog of a file choice, with the file-dialog flag set meanwhile.
        QStringList RunFileChooser(EFileChoice eChoice, QWidget* pParent, const QString& strCaption,
                                   const QString& strFilter, const QString& strStart, QString* pSelectedFilter,
                                   const QString& strDefaultSuffix);
        // The box is owned by pOwner (the window when null); nRenamedFlag, when not 0, is the button shown as
        // strRenamedText.
        int ShowMessageBox(int nKind, const QString& strText, int nButtons, int nDefault, QWidget* pOwner = nullptr,
                           int nRenamedFlag = 0, const QString& strRenamedText = QString());
        void OpenFiles(bool bComputeDisabled);
        QStringList ChooseFilesToOpen(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                      const QString& strName, bool bMultiple);
        void PrintBatchText(const std::string& strText);
        void ApplyUndoStep(bool bRedo);
        // Runs the dialog object of the command in the mode over the active tree window, with the modal-dialog
        // flag held.
        void OpenImageDialog(int nCommand, int nMode, CSceneCamera* pCamera);
        // The selection history of each tree window: the selections the panes showed, by GUID, and the one
        // shown now.
        struct SSelectionHistory
        {
                std::vector<std::vector<SGuid>> m_vecSteps;
                size_t m_nCurrent = 0;
        };
        void RecordSelection(CTreeWindow& window, const std::vector<OxaPropertyContainer*>& vecSelection);
        void StepSelectionHistory(int nStep);
        // The open tree window that shows the model; null when none does.
        CTreeWindow* FindTreeWindowOfModel(const CTreeModel* pModel) const;
        // Exports the tree to the target with the dialog's settings (an accepted dialog, or a hidden one that read
        // an option file): the game packing's grouping, the unwrap dialog's atlas settings (interactively shown
        // when the textures are unwrapped; anything but its acceptance abandons the export), then the export
        // manager, its lines printed as the command line prints them ("Exporting [..]", the stages, "Exported [..]
        // in t s"). True when the file was written.
        bool ExportFromDialog(CCombinedExportDialog& dialog, CTreeModel& model, const QString& strTarget, bool bGame);
        // Raises the console, refreshes it now or arms its timer, and shows the finished alert lines; GUI thread
        // only. Immediate refreshes are left to the timer unless allowed.
        void ShowConsoleOutput(bool bAllowImmediateRefresh);

        static std::string ms_strApplicationDirOverride;
        static ModifierQuery ms_modifierQuery;
        static MessageBoxHook ms_messageBoxHook;
        OxaSysApp* m_pPreviousSysApp;

        bool m_bBatchMode;
        bool m_bNothingGiven;
        bool m_bConstructing = true;
        bool m_bStateFlag = false;
        bool m_bSuspended = false;
        bool m_bBusy = false; // node textures are being saved
        bool m_bRenderFailed = false;  // a render failure was reported: no more buffer objects
        bool m_bGpuWorkAllowed = true; // SetGpuWorkAllowed's last value

        bool m_bLayoutReset = false;      // the stored layout was dropped: this run's close stores none
        bool m_bShaderCacheClear = false; // the shader cache is deleted at the close
        int m_nFullscreenMode = 0;        // the data of the full-screen action last chosen
        QList<QWidget*> m_listBarsHidden; // what "full screen, no bars" hid

        QTimer* m_pIdleTimer = nullptr;
        QTimer* m_pDrawTimer = nullptr;
        QTimer* m_pAutosaveTimer = nullptr;
        QTimer* m_pPropertyBarRedrawTimer = nullptr;
        // The pace of the frames the views draw one after the other (1 ms while animating, the wind's pace while
        // it blows, -1 for none), and when the last was asked for.
        int m_nContinuousFrameMilliseconds = -1;
        std::chrono::steady_clock::time_point m_frameAsked;
        bool m_bAutoSaving = false;
        bool m_bAskingStopRuleScript = false; // AskStopRuleScript's question is open
        std::chrono::steady_clock::time_point m_startTime;
        std::string m_strApplicationDir; // without a trailing "/"
        std::string m_strProductTitle;
        RTCDeviceTy* m_pEmbreeDevice = nullptr;

        // The docks and their contents, in creation order.
        ads::CDockManager* m_pDockManager = nullptr;
        ads::CDockWidget* m_pMdiDock = nullptr;
        CConsoleView* m_pConsoleView = nullptr;
        ads::CDockWidget* m_pConsoleDock = nullptr;
        CGenerationEditorDockWidget* m_pGenerationPane = nullptr;
        ads::CDockWidget* m_pGenerationDock = nullptr;
        CPropertyBar* m_pPropertyBar = nullptr;
        ads::CDockWidget* m_pPropertiesDock = nullptr;
        CAssetMaterialPane* m_pMaterialPane = nullptr;
        ads::CDockWidget* m_pMaterialDock = nullptr;
        CAssetMaterialSetPane* m_pMaterialSetPane = nullptr;
        ads::CDockWidget* m_pMaterialSetDock = nullptr;
        CAssetMeshPane* m_pMeshPane = nullptr;
        ads::CDockWidget* m_pMeshDock = nullptr;
        CAssetMaskPane* m_pMaskPane = nullptr;
        ads::CDockWidget* m_pMaskDock = nullptr;
        CAssetDisplacementPane* m_pDisplacementPane = nullptr;
        ads::CDockWidget* m_pDisplacementDock = nullptr;
        const CTreeWindow* m_pAssetPanesWindow = nullptr; // the tree window whose library the asset panes show
        CTimelineDockWidget* m_pTimelinePane = nullptr;
        CRenderModeImageDialog* m_apImageDialogs[3] = {}; // children of the window
        CRenderPhotoDialog* m_pPhotoDialog = nullptr;     // a child of the window
        ads::CDockWidget* m_pTimelineDock = nullptr;
        CScriptPane* m_pScriptPane = nullptr;
        ads::CDockWidget* m_pRulesDock = nullptr;
        CGenerationEditor* m_pGenerationEditor = nullptr;
        bool m_bGenerationRefreshPending = false;   // the idle step repaints the editor and updates its buttons
        bool m_bGenerationRedrawAllPending = false; // the change InvalidateGeneration collected: redraw all views
        std::string m_strPendingFilterText;         // SetStatusText's text until the idle step
        bool m_bSelectionPanesPending = false;      // ActivateTreeWindow: the idle step shows the selection
        bool m_bUndoStepClosePending = false;       // a recorded step closes when the event loop is back
        std::map<const CTreeWindow*, SSelectionHistory> m_mapSelectionHistory;
        bool m_bApplyingSelectionHistory = false;  // a step of the history is shown: it is not recorded again
        bool m_bPropertyBarRefreshPending = false; // a deferred RefreshPropertyBar for the idle step
        bool m_bPropertyBarRebuildPending = false; // ... that asked for a rebuild
        std::vector<int> m_vecHeldKeys;            // the Qt key codes pressed and not yet released
        QMdiArea* m_pMdiArea = nullptr;
        CTreeWindow* m_pBatchTreeWindow = nullptr;
        const QMdiSubWindow* m_pClosingSubWindow = nullptr; // the tab being deleted
        CTreeWindow* m_pLoadingTreeWindow = nullptr;
        // Set by a successful open for the idle handler: repaint the active view once, refresh the panes.
        bool m_bRepaintOnce = false;
        bool m_bRefreshPanes = false;
        bool m_bToolbarRefreshPending = false; // RequestToolbarRefresh: the idle step updates the tool bar
        bool m_bMeshPaneRefreshPending = false; // ScheduleMeshPaneRefresh: the idle step refreshes the mesh pane
        bool m_bMeshPreviewDirty = false;
        bool m_bFileDialogOpen = false;
        FileChooser m_fileChooser;
        QList<QAction*> m_listRecentFileActions; // the entries of the recent-files menu
        std::unique_ptr<CExportManager> m_pExportManager;
        std::unique_ptr<CBatchGlContext> m_pBatchGl;
        bool m_bNoGraphicsNoted = false;
        // While a batch export that renders nothing runs without a context: nothing it calls makes one.
        bool m_bBatchContextForgone = false;
        std::vector<CTreeGeometryCustomExporter*> m_vecCustomExporters;
        UrlOpener m_urlOpener;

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
