#pragma once
// OxaSysApp: everything core code needs from its host application (text output, redraw and idle
// requests, pane refreshes, undo steps, message boxes, preferences, folders, input state, OpenGL
// context, export progress, factories), reached through the one process-wide pointer g_pSysApp.
// Every operation not marked pure has a neutral default here (does nothing, answers "no", empty
// or the documented neutral value), so a host that overrides nothing is silent and non-interactive;
// copying a file and resampling a picture are done here for every host.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QString;
class QUuid;
class OxaDisplayObject;
class OxaDisplaySystem;
class OxaProperty;
class OxaPropertyContainer;
class OxaSandboxIcon;
class CExportManager;
class CGenerator;
class CNode;
class CSceneCamera;
class Oxa3dCamera;
class CTreeDocument;
class CTreeGeometry;
class CTreeModel;
class CTreeWindow;
struct OxaVec3;
struct OxaVec4;
struct SWindWizardAnswers;
struct RTCDeviceTy; // the ray-tracing device handle (RTCDevice)

class OxaSysApp
{
    public:
        virtual ~OxaSysApp();

        // printf-style text output with the console markup tags ("<error>", "<warning>", "<alert>",
        // "<note>", "<flush>", ...): formats in the caller's thread and hands the whole text to
        // PrintToConsole. A null format prints nothing. Callable from any thread.
        void Print(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));

        // Identity and global state.
        virtual QUuid CreateUuid() = 0;    // a new random identifier, never all zero
        virtual bool IsStateFlagSet() = 0; // when true, message reports and GUI/OpenGL side work are skipped

        // Selection and tool notifications.
        virtual void OnSelectionChanged(bool bRefresh) {}
        virtual void SelectAll(bool bSelected) {}

        // Control-point style.
        virtual int GetControlPointStyle() { return 0; }

        // Property bar, redraw and generation.
        virtual void RefreshPropertyBar(bool bRebuild, bool bNow) {}
        // After a value edit of the property pane: the active tree's held subdivision results are dropped and its
        // dirty nodes recompute (CTreeModel::ReleaseSubdivisionHold); nothing without a tree window.
        virtual void ReleaseSubdivisionHold() {}
        virtual void SchedulePropertyBarRedraw(float fMilliseconds) = 0;
        virtual void RequestRedraw() {}    // collapses into one repaint; dropped inside parallel regions
        virtual void RequestRedrawAll() {} // the same for every window
        virtual void InvalidateGeneration(bool bRedrawAll, bool bRefreshEditor) {}
        virtual void RefreshMessageBar() {}       // the active tree window shows the generators' messages again
        virtual void NotifyLodChanged() {}        // the active tree window refreshes its level-of-detail controls
        virtual bool IsExportDialogVisible() { return false; }
        virtual void NotifyGeneratorCreated(CGenerator* pGenerator) {}
        virtual void MarkActiveTreeWindow() {}
        virtual void OnNodeBuffersRebuilt() {}
        virtual void RequestToolbarRefresh() {}

        // OpenGL context and rendering state.
        virtual void MakeViewContextCurrent() {}
        virtual void CurrentOpenGLDone() {}

        // Pane refreshes.
        virtual void RefreshMaterialPanes() {}
        // Selects an asset in its pane: kind 1 the material with that ID in the material pane (bFlag: the pane
        // scrolls to it). Nothing in batch mode or without a tree window.
        virtual void SelectAssetInPane(int nKind, int nId, bool bFlag) {}
        // The mesh asset pane refreshes its preview at the next idle moment (bMarkPreviewDirty: the preview is
        // rebuilt, not only redrawn).
        virtual void ScheduleMeshPaneRefresh(bool bMarkPreviewDirty) {}
        virtual void RequestDockTabification() {}
        virtual void RefreshTimeline() {}

        // Rendering fallbacks.
        virtual bool UseVertexBuffers() { return false; }
        virtual void ReportRenderFailure(const std::string& strReason) {}
        virtual void ComputeAmbientOcclusion() = 0;
        virtual void ClearAmbientOcclusion() = 0;

        // Window and status.
        virtual void ShowWindowProperties() {}
        virtual void SetStatusText(const std::string& strText) {}
        virtual void ShowPropertyHelp(const std::string& strText) {}
        virtual OxaDisplaySystem* GetActiveDisplaySystem() { return nullptr; }
        // The application's list of camera objects that views bind by index; this application keeps none, so a
        // camera view read from a file keeps the camera it had.
        virtual std::vector<Oxa3dCamera*> GetCameraList() { return {}; }
        // An object of the active tree window's display system that the user works on; none by default.
        virtual OxaDisplayObject* GetActiveViewObject() { return nullptr; }
        virtual void SetBatchMode(bool bBatch) {}
        virtual void RenameDialog() {}
        virtual void RefreshGenerationEditor() {}
        virtual void DockingBarsChanged() {}

        // Preferences and interaction.
        virtual float GetSizeIndicator() { return 6.0f; }
        virtual void DegradeInteraction(bool bDegrade) {}
        virtual int GetShadowSamples() { return 1; }
        virtual void BeginWaitCursor() {}
        virtual void EndWaitCursor() {}
        virtual bool GetWarnAboutNodeEditLosses() { return true; }
        virtual bool GetHighlightSelectedGeneratorsNodes() { return true; }
        virtual bool GetUseSliders() { return true; }
        virtual void ToggleSliders() {}
        virtual bool IsTextEntryFocused() { return false; }
        virtual int GetZero() { return 0; }
        virtual void RequestManipulatorRefresh() {}
        virtual bool IsOverlayHidden() { return false; } // true while the active tree window renders an image
        virtual bool IsBeautyRender() { return false; }  // true while its view shows the beauty render
        // Drawing preferences of the program: the selection style ("preferences/SelectionStyle": 0 outline of
        // the selected geometry, 1 outline and wireframe, 2 or more no outline) and the line colour that
        // unselected line geometry is drawn in (opaque white).
        virtual int GetSelectionStyle() { return 0; }
        virtual OxaVec4 GetLineColor();
        virtual void SetMultithreading(bool bEnable) {}
        virtual float GetScaleFactor() { return 1.0f; }

        // Active tree-window modes and state.
        // The wind type of the active tree window's model (in batch mode, of the batch tree window); 9 when
        // there is none.
        virtual int GetActiveWindType() { return 9; }
        virtual int GetEditMode() { return 0; } // 0 generator mode, 1 node mode, 2 the third mode
        // A display length of the active tree window that grows with its model; 1.0 without a tree window.
        virtual float GetModelDisplayScale() { return 1.0f; }
        virtual void SetEditMode(int nMode, float fValue) {}
        virtual void EnterGeneratorEditMode() {}
        virtual void EnterNodeEditMode() {}
        virtual bool GetNewObjectFlag() { return false; }
        virtual bool GetActiveTreeDrawFlag() { return false; }
        virtual void OnCurvePropertyChanged(const std::string& strPropertyName) {}
        virtual void RemoveControlPoints() {}

        // Pixel ratio. ScalePixels and ScalePixelsF apply GetDevicePixelRatio(true), so with the
        // default ratio 1.0 they return their argument.
        virtual float GetDevicePixelRatio(bool bScreen) { return 1.0f; }
        virtual int ScalePixels(int nPixels); // rounded by adding 0.5 and truncating
        virtual float ScalePixelsF(float fPixels);

        // Freehand tool, messages, render dialogs and export services.
        virtual int GetFreehandTool() { return 6; } // 6: no tool
        virtual void RefreshMessagesDialog() {}
        virtual void ShowRenderModeImageDialog() {}
        virtual void ShowRenderModeSequenceDialog() {}
        virtual void ShowRenderPhotoDialog() {}
        // The dialogs of a scene camera's buttons, opened while the active view looks through the camera; they
        // read the picture size from it (CSceneCamera::GetOutputResolution).
        virtual void ExportMaterialFromCamera(CSceneCamera* pCamera) {}
        virtual void ExportImageFromCamera(CSceneCamera* pCamera) {}
        virtual void RenderPhotoFromCamera(CSceneCamera* pCamera) {}
        virtual CExportManager* GetExportManager() = 0;
        // The node texture bakers answer the chosen file name, empty when the user cancelled.
        virtual std::string SaveNodeTextures(CNode* pNode, int nWidth, int nHeight) = 0;
        virtual std::string SaveNodeListTextures(const std::vector<CNode*>& vecNodes, float fWidth, float fHeight) = 0;
        virtual std::string SaveNodeTexturesAs(CNode* pNode, const std::string& strFileName, int nWidth,
                                               int nHeight) = 0;
        virtual int GetDefaultNavigationMode() { return 3; }

        // Node edits, fan and navigation.
        virtual bool ConfirmNodeEditLoss(int nCount) { return true; }
        virtual int GetFanVisibility() { return 0; }
        virtual void SetFanVisibility(int nVisibility) {}
        // "preferences/m_eControlScheme": 0 "Default", 1 "Autodesk Maya", 2 "Autodesk 3ds Max".
        virtual int GetControlScheme() { return 0; }
        // The navigation gestures that the held mouse actions (MouseAction 0, 1, 2) form with Alt and Control in
        // the control scheme. Rotate: scheme 0 the left action alone, 1 Alt and the left action alone, 2 Alt without
        // Control and the middle action alone. Pan: the middle action alone, in scheme 1 with Alt, in 2 without.
        // Zoom: scheme 0 left and middle actions, 1 Alt and the right action alone or Alt and left and middle, 2 Alt,
        // Control and the middle action alone. The navigations pass bExtra false; true adds the plain middle drag as a
        // pan and the plain left-and-middle drag as a zoom in every scheme.
        bool IsRotateGesture();
        bool IsPanGesture(bool bExtra);
        bool IsZoomGesture(bool bExtra);
        // The control scheme is 1 and Alt is held.
        virtual bool IsAltNavigation() { return GetControlScheme() == 1 && IsAltDown(); }
        // The control scheme is 1 or 2; the control scheme is 2.
        virtual bool IsAlternateControlScheme() { return GetControlScheme() == 1 || GetControlScheme() == 2; }
        virtual bool IsControlSchemeTwo() { return GetControlScheme() == 2; }

        // Output and mode. PrintToConsole is the single sink of all text output; it may be called
        // from any thread and must serialise texts itself.
        virtual void PrintToConsole(const std::string& strText) {}
        virtual bool IsBatchMode() { return false; }

        // Message boxes: the button that closed the box (0 when none).
        virtual int MessageBoxInformation(const QString& strText, int nButtons, int nOption) = 0;
        virtual int MessageBoxQuestion(const QString& strText, int nButtons, int nOption) = 0;
        virtual int MessageBoxWarning(const QString& strText, int nButtons, int nOption) = 0;
        virtual int MessageBoxError(const QString& strText, int nButtons, int nOption) = 0;

        // Favourites and undo.
        virtual void AddFavorite(const std::string& strClassName, const std::string& strPropertyName) {}
        virtual void RemoveFavorite(const std::string& strClassName, const std::string& strPropertyName) {}
        virtual void ClearFavorites(const std::string& strClassName) {}
        virtual std::string GetPropertySearchText() { return {}; }
        // Records the object's state before it changes into the active document's open undo step, under a
        // short lower-case description; bFlag: the object was just added (undo deletes it, redo re-creates it).
        virtual void SaveUndoState(OxaSandboxIcon* pObject, const char* szDescription, bool bFlag);
        virtual void ResetTreeTools() {}

        // Document state of the active tree, as the active document (GetActiveTreeDocument) tells it; false
        // without one.
        virtual bool IsOpeningModelFile();
        virtual void StoreBufferCopy() {}
        virtual bool IsDocumentWriteFlagSet();
        virtual bool IsLoadingDocument();
        virtual bool IsRestoringSnapshot();
        // True while the automatic save writes the open documents (savers then leave out what only a full save
        // keeps).
        virtual bool IsAutoSaving() { return false; }
        // Whether the active document is writing an undo snapshot (savers then leave out what a snapshot
        // does not keep).
        virtual bool IsWritingUndoSnapshot();
        // Objects are being pasted into the active tree (new objects are not selected meanwhile).
        virtual bool IsPastingObjects();
        // Parks a block of memory with the undo record being written and answers its handle (0: none); the
        // block is found again by its handle only while that record is restored, and only there.
        virtual uint64_t StoreUndoRamChunk(const void* pBytes, size_t nLength);
        virtual const std::vector<unsigned char>* FindUndoRamChunk(uint64_t uiHandle);
        // A state flag of the active tree document; false without a tree window.
        virtual bool IsActiveDocumentFlagged() { return false; }
        // Makes the window the active tree window; with none, refreshes the panes of the current one.
        virtual void ActivateTreeWindow(CTreeWindow* pWindow) {}
        virtual bool IsSavingNodeState() { return false; }
        virtual bool IsPackageSaveActive() { return false; }

        // Folders (empty by default). The application folder has no trailing "/": callers append
        // "/../app_data/...".
        virtual std::string GetApplicationDir() { return {}; }
        virtual void SetDataRoot(const std::string& strRoot) {}
        virtual const char* GetDataRoot() { return ""; }
        virtual std::string GetVertexPackingDir() { return {}; }
        virtual std::string GetMeshPackingDir() { return {}; }
        virtual std::string GetTexturePackingDir() { return {}; }
        virtual int GetMaxTextureResolution() = 0;
        virtual float GetTexelDensityTarget() = 0;
        virtual std::string GetStandardShadersDir() { return {}; }
        virtual std::string GetRenderModesDir() { return {}; }
        virtual std::string GetAppDataDir() { return {}; }
        virtual std::string MakePathRelativeToTree(const std::string& strPath) { return {}; }
        virtual std::string MakePathAbsoluteFromTree(const std::string& strPath) { return {}; }
        // Copies a file; false when it fails (an existing target is not replaced).
        virtual bool CopyFile(const std::string& strSource, const std::string& strTarget);
        // Asks the user for a file to write (caption, filter as "Name (*.ext);;...", proposed name); empty when
        // cancelled or without a user to ask.
        virtual std::string GetSaveFileName(const std::string& strCaption, const std::string& strFilter,
                                            const std::string& strProposed)
        {
            return {};
        }
        // Asks the user for an existing file to read (caption, filter, start path); empty when cancelled or without
        // a user to ask.
        virtual std::string GetOpenFileName(const std::string& strCaption, const std::string& strFilter,
                                            const std::string& strStart)
        {
            return {};
        }
        virtual int GetZeroB() { return 0; }
        // Resamples a picture of 1, 3 or 4 bytes per pixel (rows packed) to the new size with Qt's smooth
        // scaling, a 4-byte picture's colour and alpha as two images; empty when it cannot.
        virtual std::vector<uint8_t> ConvertImage(int nWidth, int nHeight, int nBytesPerPixel, const uint8_t* pPixels,
                                                  int nNewWidth, int nNewHeight);
        virtual bool IsGpuWorkAllowed() { return false; }
        virtual void SetGpuWorkAllowed(bool bAllowed) {}
        // Runs fnWork(k) for k = 0 to nContexts - 1 on threads of their own, each with an OpenGL context of its
        // own current that shares the objects of the context current on the calling thread; returns when all
        // have returned. False when the application has no such contexts (nothing run) or one could not be made
        // current (the others' calls ran).
        virtual bool RunOnSharedGlContexts(int nContexts, const std::function<void(int)>& fnWork) { return false; }

        // Time, idle and windows.
        virtual float GetElapsedSeconds() { return 0.0f; }
        virtual float GetNormalLength() { return 1.0f; }
        virtual void RequestIdle(float fMilliseconds) = 0;
        virtual void MakeOpenGLCurrent() = 0;
        virtual CTreeModel* GetActiveTreeModel(bool bPreferCurrent) = 0;
        virtual CTreeDocument* GetActiveTreeDocument() = 0;
        // The file path of the open tree document that shows the model (in command-line mode the loaded tree's);
        // empty when no open document shows it.
        virtual std::string GetModelFilePath(CTreeModel* pModel) { return {}; }
        virtual void OpenHelpTopic(const std::string& strAddress) = 0;
        virtual void OpenManualPage(const std::string& strPage) = 0;
        // Opens the manual page of a property of that kind of object (the owner; may be null) at the anchor
        // built from the topic (a row or group label).
        virtual void OpenPropertyManualPage(OxaPropertyContainer* pOwner, const std::string& strTopic) {}
        // The main window's "preferences/m_bSmoothScrolling" (default on): the property pane scrolls to a group
        // in several steps.
        virtual bool GetSmoothScrolling() { return true; }
        // A deferred property-pane rebuild is waiting for the idle step; the pane paints nothing meanwhile.
        virtual bool IsPropertyBarRebuildPending() { return false; }
        virtual bool GetExportFlag() = 0;
        virtual void RefreshAfterTreeTool() = 0;
        virtual void RefreshAssetPanes() = 0;
        virtual void ClearPropertySelection() = 0;
        virtual void UpdateAssetPane() = 0;
        virtual std::string GetTreeExportName() = 0;
        // A rule script has run past its time: true stops it, false gives it the same time again. A host that
        // cannot ask its user stops it.
        virtual bool AskStopRuleScript() { return true; }
        // The wind wizard's questions: one row per generator name with its preselected classification, and
        // whether the "Individually modeled leaves/needles" row shows. True with the filled answers when the user
        // accepts; a host that cannot ask its user (batch work) answers cancelled.
        virtual bool AskWindWizard(const std::vector<std::string>& /*vecNames*/,
                                   const std::vector<int>& /*vecClasses*/, bool /*bIndividualShown*/,
                                   SWindWizardAnswers& /*answers*/)
        {
            return false;
        }

        // Cameras and properties.
        virtual void OnCameraChanged() {}
        // Factory of the property kinds the framework cannot make itself (curve 22, UV patch 23).
        virtual OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                            bool bSaved)
        {
            return nullptr;
        }

        // Keyboard and mouse. The modifiers are those held now. MouseAction: whether the mouse action of the kind
        // (0 left, 1 middle, 2 right) is held, by MouseActionFromButtons with the buttons held and the modifiers of
        // the last input event.
        virtual bool IsControlDown() { return false; }
        virtual bool IsShiftDown() { return false; }
        virtual bool IsAltDown() { return false; }
        virtual bool MouseAction(int nKind) { return false; }
        virtual bool KeyState(int nCharacter) { return false; }

        // Progress: a false answer asks the running pass to stop.
        virtual bool BeginProgress(const std::string& strTitle, int nTotal, bool bCancellable) { return true; }
        virtual bool StepProgress(int nIndex, const std::string& strText) { return true; }
        virtual void EndProgress() {}
        virtual bool GetStatelessFlag() { return false; }

        // Export progress.
        virtual bool CheckExportCancel() = 0;
        virtual void SetExportFraction(float fFraction) = 0;
        virtual void SetExportProgress(const char* szText, float fFraction) = 0;
        // Whether an interactive export's progress window is on show (never with the state flag set or in batch
        // mode); idle work and previews wait meanwhile.
        virtual bool IsExportProgressShown() { return false; }
        // The export geometry of the export under way; null when none runs.
        virtual CTreeGeometry* GetExportGeometry() { return nullptr; }

        // View vectors and tree-window services.
        virtual OxaVec3 GetLookVector(); // the active camera's viewing direction; (0, 1, 0)
        virtual OxaVec3 GetViewPoint();  // (0, 0, 0)
        virtual void ShowSplashScreen() {}
        virtual bool GetActivePickTarget() { return false; }
        virtual void RefreshTreeWindowGui() {}
        virtual bool IsSpaceDown() { return false; }
        // Re-aims the active view's node manipulator at the object under the mouse (after a node moved).
        virtual void UpdateManipulatorAtMouse() {}
        // The active tree window's transform gizmo works in local coordinates.
        virtual bool IsLocalCoordinateSpace() { return false; }
        // While set the manipulator draws no handles and starts no handle drag.
        virtual bool IsManipulationSuspended() { return false; }
        // While set the active tree window's view does not draw the manipulator.
        virtual bool IsManipulatorHidden() { return false; }
        virtual void UpdateFreehandPane() {}
        virtual RTCDeviceTy* GetEmbreeDevice() { return nullptr; }
        virtual int GetModelGeneration() { return 9; }
        virtual bool EndCurveDrag() { return false; }
        virtual bool GetUseBackgroundComputing() { return false; }
        virtual void SlotImportCamera() {}

        // Shader build failures. The application's shader error dialog showing the message and the shader text
        // (empty: no source box): 1 Retry, 2 Abort; 0 when there is no dialog to ask (the default).
        virtual int ShowShaderErrorDialog(const std::string& strMessage, const std::string& strSource) { return 0; }
        // Asks the application to close through its normal close path (the user may still save); after an
        // abandoned shader build.
        virtual void RequestApplicationClose() {}
};

// The mouse action of the kind in the control scheme, from the buttons held (bMiddle: the middle, back or forward
// button) and the Alt and Shift modifiers. Kind 0, the left action: the left button, except that in scheme 0 with
// Alt it needs Shift too. Kind 1, the middle action: the middle button, or in scheme 0 Alt with the left button.
// Kind 2, the right action: the right button. Any other kind: false.
bool MouseActionFromButtons(int nKind, int nScheme, bool bLeft, bool bMiddle, bool bRight, bool bAlt, bool bShift);

// The application's services object: set once by the application before any core object exists
// and valid until the process ends. Core code does not test it for null.
extern OxaSysApp* g_pSysApp;
