#pragma once
// COpenGLPreview: the small OpenGL view of the asset panes that shows one record of the asset library. It never
// changes what it shows; it only reads the record. The image modes (a displacement map's value grid, an image
// mask's pixels) show the values as a grey picture that keeps its proportions, with zoom and pan by mouse and
// wheel; a record whose file gave no pixels shows the red missing-asset mark.
// GLEW comes first: the widget header brings gl.h, which must follow it.
#include <GL/glew.h>

#include <QOpenGLWidget>
#include <cstdint>
#include <string>

class OxaTexture;

class COpenGLPreview : public QOpenGLWidget
{
        Q_OBJECT

    public:
        // What is shown (m_eMode).
        enum EMode
        {
            eMaterial = 0,
            eMesh = 1,
            eDisplacement = 2,
            eMask = 3,
            eMaterialMap = 4,
        };

        explicit COpenGLPreview(QWidget* pParent = nullptr);
        ~COpenGLPreview() override;

        // Mesh mode for that record (a CAssets::SMesh, or none): rebuilt at the next paint, the default mesh view,
        // the vertex-colour switch as given.
        void SetMesh(const void* pMesh, bool bShowVertexColors);
        // The default mesh view's rotation rows (a turn of 30 degrees about Z, then -30 degrees about X).
        static void SetDefaultMeshView(float afView[9]);
        // Mask mode for that record (or none): its texture is rebuilt, the view reset to zoom 1 without pan.
        void SetMask(const void* pMask);
        // Displacement mode for that record (or none), the default view.
        void SetRoughness(const void* pRoughness);
        // MaterialMap mode for map nMap of the material record (a CAssets::SMaterial, or none): the map's part of
        // its packed texture; with bUseMapColor tinted by the map's own colour. The view is reset; with bFitZoom
        // a long map is zoomed to fill the view at every paint.
        void SetMaterialMap(const void* pMaterial, int nMap, bool bUseMapColor, bool bFitZoom);
        // The packed texture (0-5) of a map and whether the map is its second (alpha) part.
        static int PackedTextureOfMap(int nMap);
        static bool IsSecondPartMap(int nMap);
        // Every view value back to the identity (zoom 1 and no pan in the image modes).
        void ResetView();
        // Material mode's view: [0] the camera azimuth -pi/2, [1] its polar angle -0.55 pi.
        static void SetDefaultMaterialView(float afView[9]);
        // A mouse drag in Material mode: the azimuth turns by -0.01 dx, the polar angle by 0.01 dy within
        // [-3 pi / 4, -pi / 10].
        void TurnMaterialView(float dx, float dy);
        // Gives back the sample-mesh buffer and the program every Material preview shares; the application's close
        // calls it with its context current (the contexts share their objects). A later Material paint makes them
        // again.
        static void ReleaseSharedGLObjects();
        // How often the sample mesh was read from disk in this process, and whether the shared buffer holds it.
        static int GetSampleMeshReadCount();
        static bool HasSampleMesh();

        int heightForWidth(int nWidth) const override;
        // One draw into the current framebuffer at that size in device pixels (the caller binds the framebuffer
        // and makes the context current); the widget's own size is used again afterwards.
        void RenderInto(int nWidth, int nHeight);

        int m_eMode = eMesh;
        const void* m_pData = nullptr; // the record shown, not owned
        int m_nMapIndex = 0;
        bool m_bDirty = true; // the image texture is rebuilt at the next paint
        uint32_t m_uiGLName = 0;
        int m_nLastX = 0;
        int m_nLastY = 0;
        int m_nWidth = 0; // drawable size in device pixels
        int m_nHeight = 0;
        // In the image modes [0] the zoom (never below 1), [1] and [2] the pan.
        float m_afView[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // The size of a RenderInto draw (0: the widget's own).
        int m_nForcedWidth = 0;
        int m_nForcedHeight = 0;
        bool m_bUseMapColor = false; // MaterialMap: the map's own colour tints it
        bool m_bFitZoom = false;     // MaterialMap: the zoom follows the map's shape at every paint
        // Mesh mode: the level shown, its display list (with the view-space origin of the mesh's axes) and the
        // display options of the right-button menu.
        int m_nLod = 0;
        uint32_t m_uiMeshList = 0;
        float m_vecAxesOrigin[3] = {0, 0, 0};
        bool m_bLit = true;
        bool m_bCullBackfaces = false;
        bool m_bScribed = true;
        bool m_bShowUniqueUvs = false;
        bool m_bShowVertexColors = false;
        OxaTexture* m_pOverlay = nullptr; // the alignment-aid picture, owned
        // MaterialMap mode's program that applies the map's adjustments, linked at the first map paint; a failed
        // link is not tried again.
        uint32_t m_uiMapProgram = 0;
        bool m_bMapProgramFailed = false;

    protected:
        void initializeGL() override;
        void resizeGL(int nWidth, int nHeight) override;
        void paintGL() override;
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseReleaseEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
        void wheelEvent(QWheelEvent* pEvent) override;

    private:
        bool IsImageMode() const { return m_eMode == eDisplacement || m_eMode == eMask; }
        // The shown record's values and the file they come from; null values without pixels.
        const float* GetImage(int& nWidth, int& nHeight, const std::string** ppFilename) const;
        void DrawImage();
        // Material mode: the material, through its maps' adjustments, on the shared sample mesh seen from the
        // camera of m_afView; only the background without an active tree, a material or the sample mesh.
        void DrawMaterial();
        // MaterialMap mode: the map's part of its packed texture over the whole view (a second part shown as grey
        // from the alpha), the missing mark for a map that failed to load, nothing for a disabled map or a file
        // map without a file. The shader block's normal-map and map-preview floats are 0 afterwards, so that no
        // tree view is clipped by a flag a map picture left behind.
        void DrawMaterialMap();
        void DrawMissingMark();
        // Mesh mode: the display list rebuilt when marked, then the 3-D view (or the texture layout), the axes and
        // the alignment figure.
        void DrawMesh();
        void BuildMeshList();
        void DrawMeshOverlay();
        // The warning band over the bottom of the view while the mesh's unique texture coordinates overlap.
        void DrawOverlapBanner();
        void LoadOverlay();
        // The right-button menu of the display options.
        void RunMeshMenu(const QPoint& ptGlobal);
        // A mouse drag turns the mesh view's rows.
        void RotateMeshView(float dx, float dy);
        void SetSquareViewport();
};
