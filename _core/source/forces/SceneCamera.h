#pragma once
// CSceneCamera: a capture camera placed in the tree's scene, from which photos, images and material exports are
// taken. Its kind ("Settings:Type": 0 "Perspective", 1 "Orthographic", 2 "FBX camera") decides which rows the pane
// shows and how the camera draws, sizes its picture and is looked through. It is placed by its translation and
// rotation (no scale) and looks along its local +Y with +Z up; the orthographic capture box spans x in
// [-Width/2, Width/2], y in [0, Height] and z in [-Depth/2, Depth/2], its origin at the bottom centre of the
// picture. Its icon shows in the view, with the frustum or capture box while selected, and a live preview of what
// it sees lies in the lower left corner of the view while it is selected (or always). GUI thread only; the icon
// models and textures are shared by every camera and made at the first draw with a context current.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaMatrix.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CProjection;
class CTreeModel;
class FbxSceneContext;
struct SFbxCameraMatrices;
class OxaGrid;
class OxaProperty;

// One frame of a camera read from an FBX file; the default sample stands in wherever a sample is needed and none
// was taken.
struct SCameraSample
{
        OxaMatrix4 m_matView;        // world to eye, as GL keeps it
        OxaMatrix4 m_matCamera;      // eye to world
        OxaMatrix4 m_matOrientation; // columns -X, Y, Z of the camera matrix
        OxaVec3 m_vecPosition{0.0f, 0.0f, 0.0f};
        float m_fFieldOfView = 45.0f; // degrees
        float m_fAspect = 1.0f;
        float m_fNear = 0.1f;
        float m_fFar = 10.0f;
        float m_fOrthographicWidth = 1.0f;
        float m_fOrthographicHeight = 1.0f;
        bool m_bOrthographic = false;
};

class CSceneCamera : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        enum EKind : int32_t
        {
            eKindPerspective = 0,
            eKindOrthographic = 1,
            eKindFbx = 2
        };
        enum EOverlayShow : int
        {
            eOverlayWhenSelected = 0,
            eOverlayAlways = 1,
            eOverlayNever = 2
        };

        // Named "Capture Object" with its 21 properties and its translation and rotation; the kind starts at
        // Orthographic and takes "Settings:Type" (Perspective unless the creator sets it) at the first
        // PropertiesChanged.
        explicit CSceneCamera(CTreeModel* pModel);
        ~CSceneCamera() override;
        CSceneCamera(const CSceneCamera&) = delete;
        CSceneCamera& operator=(const CSceneCamera&) = delete;

        // The icon models load at the first draw.
        void InitGraphics() override {}
        void ReleaseGraphics() override {}
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "SceneCamera"; }
        // The frustum rectangles again; the FBX file is read again by the next PropertiesChanged, since loading
        // marks the properties changed.
        void LoadXml(OxaXMLInterface& xml) override;
        // Takes the kind, caches the orthographic sizes, recomputes the frustum on a kind or lens change, reloads
        // or re-selects the FBX camera, and rebuilds the pane when the kind or a resolution choice changed.
        void PropertiesChanged() override;
        // The three buttons open their dialogs with the active view looking through the camera; the transform's
        // reset buttons reset it.
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        // The rows of the kind and of the chosen resolutions.
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        void UpdateChildren(bool bFromParent) override;
        bool IsModelObject() override { return true; }
        bool IsSceneObject() override { return true; }
        bool IsHandleObject() override { return false; }
        // The icon of the kind and, when selected, the frustum or the capture box; nothing while an image renders,
        // in beauty render, in icon-free renders or in the viewport that looks through this camera.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;
        // The preview inset in window pixels.
        void DrawInViewport(SViewportCamera* pViewport) override { DrawOverlay(pViewport); }

        // Width over height of the camera's picture; always positive and finite (1 where the sizes give none).
        float GetAspectRatio();
        // The pixel size of the camera's picture: the export size for an orthographic camera (and an FBX camera
        // whose current sample is orthographic), the render size otherwise. Both at least 1.
        void GetOutputResolution(int& nWidth, int& nHeight);
        // The near and far rectangles of the perspective lens (or the FBX sample's); kept for orthographic ones.
        void UpdateFrustum();
        // The kind the drawing and sizing follow, after pending edits ("Settings:Type" becomes it in
        // PropertiesChanged).
        int GetKind();
        const OxaBox& GetNearRectangle() const { return m_boxNear; }
        const OxaBox& GetFarRectangle() const { return m_boxFar; }
        // Whether the preview of the current kind is the orthographic one.
        bool UsesOrthographicPreview();

        // The FBX kind. Without a loaded file these keep the camera at the default sample: no samples, aspect 1,
        // the perspective icon and preview, and the 45-degree projection.
        // The most frames one camera is sampled at; a longer span keeps its first frames, with a warning.
        static constexpr int64_t c_nMaxFbxSamples = 100000;
        // Takes the camera named by "Settings:Cameras" from the loaded file and samples it at every frame of the
        // file's span (the file's own frame rate) through the context's software matrices, so that it needs no
        // GL context; nothing without a file. A value that names no camera clears the choice and the samples.
        void SelectFbxCamera();
        // Reads "Settings:FBX filename" again (a regular file only) and lists the file's cameras in
        // "Settings:Cameras", item i with value i; a file that does not open or import is reported and leaves no
        // samples. An empty name releases the file and the samples.
        void ReloadFbxFile();
        // Loads the GL projection and model-view of the FBX camera at the model's current frame and writes its
        // near, far and aspect; without a file the 45-degree projection (the outputs keep what they hold).
        void ApplyFbxProjection(float& fNear, float& fFar, float& fAspect);
        // The same without GL: the FBX camera's projection and view at the model's current frame into the
        // matrices, with its near, far and aspect; without a file the 45-degree projection and an identity view
        // (the outputs keep what they hold). False, with the matrices and outputs untouched, when the file has no
        // camera to evaluate.
        bool EvaluateFbxProjection(float& fNear, float& fFar, float& fAspect, SFbxCameraMatrices& sMatrices);
        void DrawFbxCamera(SViewportCamera& sView);
        // The sample of the model's current frame (the first before the range, the last after it); the default
        // sample without samples.
        SCameraSample GetCurrentSample() const;

        // The twelve edges of the axis-aligned box, as GL_LINES, with no state of its own.
        static void DrawWireBox(const OxaVec3& vecMin, const OxaVec3& vecMax);
        // Compiles the icon model of the file into the display list, normalised to a unit bounding-box diagonal,
        // and the two icon material lists; false with nothing compiled when the file cannot be read.
        static bool LoadIconModelList(unsigned int uiList, const std::string& strFileName);
        // Frees the shared icon lists and textures with the context they were made in current; the next draw
        // builds them again (and reports a missing model again).
        static void ReleaseIconGraphics();

        CTreeModel* m_pModel; // the owner
        int32_t m_nKind = eKindOrthographic;
        OxaProperty* m_pType;
        OxaProperty* m_pWidth;
        OxaProperty* m_pHeight;
        OxaProperty* m_pDepth;
        OxaProperty* m_pFieldOfView;
        OxaProperty* m_pNear;
        OxaProperty* m_pFar;
        OxaProperty* m_pIconScale;
        OxaProperty* m_pOverlayShow;
        OxaProperty* m_pOverlaySize;
        OxaProperty* m_pExportResolution;
        OxaProperty* m_pExportCustomResolution;
        OxaProperty* m_pExportMaterial;
        OxaProperty* m_pRenderResolution;
        OxaProperty* m_pRenderWidth;
        OxaProperty* m_pRenderHeight;
        OxaProperty* m_pRenderPhoto;
        OxaProperty* m_pExportImage;
        OxaProperty* m_pFbxFilename;
        OxaProperty* m_pFbxCameras;
        OxaProperty* m_pFbxScale;
        OxaBox m_boxNear;
        OxaBox m_boxFar;
        float m_fWidth = 5.0f;
        float m_fHeight = 5.0f;
        float m_fDepth = 2.0f;
        // The previews' grids, viewport records and projections: orthographic first, perspective second. The
        // projections are made by the active view at the first preview of their kind.
        std::unique_ptr<OxaGrid> m_pOrthographicGrid;
        std::unique_ptr<OxaGrid> m_pPerspectiveGrid;
        SViewportCamera m_sOrthographicView;
        SViewportCamera m_sPerspectiveView;
        std::shared_ptr<CProjection> m_pOrthographicPreview;
        std::shared_ptr<CProjection> m_pPerspectivePreview;
        // The FBX state: the file's context, the chosen camera (-1 and empty for none), the sampled frames and
        // whether the last sample was orthographic.
        std::unique_ptr<FbxSceneContext> m_pFbxContext;
        int32_t m_nFbxCameraIndex = -1;
        std::string m_strFbxCameraName;
        int64_t m_nFirstFrame = 0; // frames of the file's own rate
        int64_t m_nLastFrame = 0;
        std::vector<SCameraSample> m_vecSamples;
        bool m_bFbxOrthographic = false;

    private:
        void DrawOverlay(SViewportCamera* pViewport);
        void DrawPerspectiveCamera(float fIconSize);
        void DrawOrthographicCamera(float fIconSize);
        void DrawPerspectiveIcon(float fSize);
        void DrawOrthographicIcon(bool bPlaced, float fSize, float fHeight, float fDepth);
        // The bounds: the cube of half-size d about the origin.
        void SetIconBounds(float d);
};
