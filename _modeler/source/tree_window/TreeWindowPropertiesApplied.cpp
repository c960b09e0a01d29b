// The window properties applied to the view: each changed property copied into the 3D view, its viewports, grids
// and projections (the view reads only these copies), and the two button properties.
#include "fbx/FbxNode.h"
#include "fbx/FbxSceneContext.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"

#include <QFileInfo>
#include <cmath>
#include <functional>

namespace
{
// Takes red from the lowest byte and alpha from the highest, the same layout that GetClearColor
// reads. The default grid line colour 0, 0, 0, 28 is the word 0x1C000000 and gives alpha 28 / 255,
// about 0.11.
OxaVec4 UnpackColor(uint32_t uiColor)
{
    return OxaVec4(static_cast<float>(uiColor & 0xff) / 255.0f, static_cast<float>((uiColor >> 8) & 0xff) / 255.0f,
                   static_cast<float>((uiColor >> 16) & 0xff) / 255.0f,
                   static_cast<float>((uiColor >> 24) & 0xff) / 255.0f);
}

// The translation snap step follows the grid spacing, the unit factor and the snap spacing.
void RecomputeSnapStep(OxaGridDef& grid)
{
    // With a spacing of 10, a unit factor of 1 and a snap spacing of 0.5 the step is 5. It is a
    // stored product, so whoever changes one of the three factors must call this afterwards. The
    // snap spacing is kept in m_fDensity.
    grid.m_fUnits = static_cast<float>(grid.m_nSpacing) * grid.m_fUnitsScale * grid.m_fDensity;
}

// Works on the packed word, so the comparison is exact and a colour that already matches is not
// set again. Each channel must lie in 0 to 255; a larger one would spill into the next channel's
// bits. 255, 255, 255, 89 packs to 0x59FFFFFF.
void ResetColor(OxaProperty* pProperty, int nRed, int nGreen, int nBlue, int nAlpha)
{
    const uint32_t uiWanted = static_cast<uint32_t>(nRed) | static_cast<uint32_t>(nGreen) << 8 |
                              static_cast<uint32_t>(nBlue) << 16 | static_cast<uint32_t>(nAlpha) << 24;
    if (pProperty == nullptr)
        return;
    pProperty->PrepareForRead();
    // Half a step up, so that the truncation of the setter lands on the byte itself.
    if (pProperty->GetValueWord() != uiWanted)
        pProperty->SetColor((static_cast<float>(nRed) + 0.5f) / 255.0f, (static_cast<float>(nGreen) + 0.5f) / 255.0f,
                            (static_cast<float>(nBlue) + 0.5f) / 255.0f, (static_cast<float>(nAlpha) + 0.5f) / 255.0f);
}

// Serves booleans as well, with 0 and 1. A missing property is skipped, and an equal value is not
// written again.
void ResetInt(OxaProperty* pProperty, int nValue)
{
    if (pProperty != nullptr && pProperty->GetClampedInt() != nValue)
        pProperty->SetClampedInt(nValue);
}

// Brings the target into the property's own range before comparing. Otherwise a target outside the
// range could never equal the stored value and would be written on each reset.
void ResetFloat(OxaProperty* pProperty, float fValue)
{
    if (pProperty == nullptr)
        return;
    const float fClamped = std::fmax(pProperty->GetMinimum(), std::fmin(pProperty->GetMaximum(), fValue));
    // Compared as floats: 0.1 held as a double differs from 0.1f, and without the cast an
    // unchanged value would look different.
    if (static_cast<float>(pProperty->GetFloat()) != fClamped)
        pProperty->SetAsFloat(fClamped);
}
} // namespace

// Each block looks its property up by name and acts only if that property is marked as changed;
// the marks are not cleared here. While a document is loading, the grid's style, visibility,
// spacing and snap settings are passed over, but the other blocks still run. The end of the method
// runs on each call, whatever has changed.
void CTreeWindow::PropertiesChanged()
{
    C3dDisplaySystem& view = m_DisplaySystem;
    CTreeModel& model = GetModel();
    const bool bLoading = g_pSysApp != nullptr && g_pSysApp->IsLoadingDocument();
    // The changed property of the name; null when it is missing or unchanged.
    auto changed = [this](const char* szName) -> OxaProperty* {
        // The text must match the name in c_aWindowProperties exactly. A misspelt name yields null
        // and its block is silently skipped.
        OxaProperty* pProperty = FindProperty(szName);
        return pProperty != nullptr && pProperty->IsChanged() ? pProperty : nullptr;
    };
    // The current grid, or all four with the apply-to-all flag.
    auto forGrids = [&view](const std::function<void(OxaGridDef&)>& fnApply) {
        // Slots without a grid are skipped. The flag is read at the moment of the call, while a
        // change of the flag itself is copied further down; when both arrive in the same call, the
        // grid settings above that point still go by the earlier flag.
        for (int nPosition = 0; nPosition < C3dDisplaySystem::c_nPositions; ++nPosition)
            if ((view.m_bGridChangesToAll || nPosition == view.m_nCurrentViewport) && view.m_apGrids[nPosition])
                fnApply(*view.m_apGrids[nPosition]->GetDef());
    };
    auto redrawAll = []() {
        if (g_pSysApp != nullptr)
            g_pSysApp->RequestRedrawAll();
    };

    if (OxaProperty* p = changed("Viewport:Grid:Line style"); p != nullptr && !bLoading)
    {
        const int nStyle = p->GetClampedInt();
        forGrids([nStyle](OxaGridDef& grid) { grid.m_eGridType = nStyle; });
    }
    if (OxaProperty* p = changed("Viewport:Show grid"); p != nullptr && !bLoading)
    {
        const bool bShow = p->GetClampedBool();
        forGrids([bShow](OxaGridDef& grid) { grid.m_bEnableRendering = bShow; });
    }
    // A property can be marked as changed and still hold the value the view has, so the two are
    // compared; otherwise the previous layout would be overwritten with the current one.
    if (OxaProperty* p = changed("Viewport:Layout"))
        if (const int nLayout = p->GetClampedInt(); nLayout != view.m_eLayout)
        {
            // Must come before the next line, which replaces the value saved here.
            view.m_ePreviousLayout = view.m_eLayout;
            view.m_eLayout = nLayout;
            // A layout with several viewports makes viewport 2 the current one. A single layout
            // keeps the current viewport and records it as the one to show. The grid blocks
            // further down that use forGrids then go by this new choice.
            if (nLayout != C3dDisplaySystem::LO_SINGLE)
                view.m_nCurrentViewport = 2;
            else
                view.m_nSingleViewport = view.m_nCurrentViewport;
            RequestRedraw();
        }
    if (OxaProperty* p = changed("Manipulator:Mode"))
    {
        const int nMode = p->GetClampedInt();
        // Turns the position in the combo list into the manipulator's own mode value: 1 is
        // translate, 2 rotate, 3 scale. 0, the item "None", and anything else give 0, which
        // selects no mode.
        view.m_transformManipulator.m_uiGizmoMode = nMode == 1   ? CTransformManipulator::c_uiTranslate
                                                    : nMode == 2 ? CTransformManipulator::c_uiRotate
                                                    : nMode == 3 ? CTransformManipulator::c_uiScale
                                                                 : 0u;
        SyncLayoutProperty();
        view.RefreshManipulator();
        RequestRedraw();
        UpdateToolBarState();
    }
    if (OxaProperty* p = changed("Manipulator:Coordinate system"))
    {
        view.m_transformManipulator.m_eCoordinateSystem = p->GetClampedInt();
        view.RefreshManipulator();
    }
    if (OxaProperty* p = changed("Manipulator:Show text"))
    {
        view.m_transformManipulator.m_bShowText = p->GetClampedBool();
        view.RefreshManipulator();
    }
    if (OxaProperty* p = changed("Manipulator:Smooth lines"))
    {
        view.m_transformManipulator.m_bSmoothManipulatorLines = p->GetClampedBool();
        view.RefreshManipulator();
    }
    if (OxaProperty* p = changed("Manipulator:Size scale"))
    {
        // The default scale of 1 is stored as 0.75, and the smallest value allowed, 0.05, as
        // 0.0375. Code that reads the view's copy must not apply the factor again.
        view.m_transformManipulator.m_fSizeScale = static_cast<float>(p->GetFloat()) * 0.75f;
        view.RefreshManipulator();
    }
    if (OxaProperty* p = changed("Miscellaneous:Print scene graph"))
        view.m_bPrintSceneGraph = p->GetClampedBool();
    if (OxaProperty* p = changed("Miscellaneous:Zoom selected bias"))
        view.m_fZoomSelectedBias = static_cast<float>(p->GetFloat());
    // This block and the four after it only store the clipping settings. OnPropertyAction combines
    // them with the scene's size and hands the resulting distances to the cameras.
    if (OxaProperty* p = changed("Frustum:Near clipping plane scale"))
        view.m_fNearClipScale = static_cast<float>(p->GetFloat());
    if (OxaProperty* p = changed("Frustum:Far clipping plane scale"))
        view.m_fFarClipScale = static_cast<float>(p->GetFloat());
    if (OxaProperty* p = changed("Frustum:Manual near clipping plane"))
        view.m_fManualNearClip = static_cast<float>(p->GetFloat());
    if (OxaProperty* p = changed("Frustum:Manual far clipping plane"))
        view.m_fManualFarClip = static_cast<float>(p->GetFloat());
    if (OxaProperty* p = changed("Frustum:Automatic clipping planes"))
        view.m_bAutomaticClipping = p->GetClampedBool();
    if (OxaProperty* p = changed("Viewport:Background:Color"))
    {
        // The raw word is read only after PrepareForRead, as in ResetColor and the two colour
        // blocks below.
        p->PrepareForRead();
        view.m_colBackground = UnpackColor(p->GetValueWord());
    }
    if (OxaProperty* p = changed("Viewport:Label color"))
    {
        p->PrepareForRead();
        view.m_colLabel = UnpackColor(p->GetValueWord());
    }
    if (OxaProperty* p = changed("Viewport:Grid lines color"))
    {
        p->PrepareForRead();
        const OxaVec4 colLines = UnpackColor(p->GetValueWord());
        // The line colour goes to all existing grids, whatever the apply-to-all flag says, and
        // also while a document is loading. That is why forGrids is not used.
        for (OxaGrid* pGrid : view.m_apGrids)
            if (pGrid != nullptr)
                pGrid->GetDef()->m_vecGridColor = colLines;
    }
    if (OxaProperty* p = changed("Viewport:Grid:Translation snap enabled"); p != nullptr && !bLoading)
    {
        const bool bSnap = p->GetClampedBool();
        forGrids([bSnap](OxaGridDef& grid) {
            grid.m_bTransSnap = bSnap;
            RecomputeSnapStep(grid);
        });
    }
    if (OxaProperty* p = changed("Viewport:Grid:Translation snap spacing"); p != nullptr && !bLoading)
    {
        const float fSpacing = static_cast<float>(p->GetFloat());
        // The new factor has to be stored before the step is recomputed, or the step would lag one
        // change behind. From 1 to 0.5, with a spacing of 10 and a unit factor of 1, it drops from
        // 10 to 5.
        forGrids([fSpacing](OxaGridDef& grid) {
            grid.m_fDensity = fSpacing;
            RecomputeSnapStep(grid);
        });
    }
    // Only the grids that forGrids picks get the new spacing, and each one's step is computed from
    // its own unit factor and snap spacing, so the grids may end up with different steps.
    if (OxaProperty* p = changed("Viewport:Grid spacing"); p != nullptr && !bLoading)
    {
        const int nSpacing = p->GetClampedInt();
        forGrids([nSpacing](OxaGridDef& grid) {
            grid.m_nSpacing = nSpacing;
            RecomputeSnapStep(grid);
        });
    }
    if (!bLoading)
    {
        OxaProperty* pRotateOn = changed("Viewport:Grid:Rotation snap enabled");
        OxaProperty* pRotateUnits = changed("Viewport:Grid:Rotation snap units");
        // The flag and the units are written as a pair when either has changed. If only the units
        // go from 5 to 15, the flag is still read from its property, so a grid never receives one
        // without the other.
        if (pRotateOn != nullptr || pRotateUnits != nullptr)
        {
            const bool bSnap = Property("Viewport:Grid:Rotation snap enabled").GetClampedBool();
            const float fUnits = static_cast<float>(Property("Viewport:Grid:Rotation snap units").GetFloat());
            forGrids([bSnap, fUnits](OxaGridDef& grid) {
                grid.m_bRotSnap = bSnap;
                grid.m_fRotUnits = fUnits;
            });
        }
        OxaProperty* pScaleOn = changed("Viewport:Grid:Scale snap enabled");
        OxaProperty* pScaleUnits = changed("Viewport:Grid:Scale snap units");
        // Same pairing as for rotation: both values are read afresh although perhaps only one has
        // changed.
        if (pScaleOn != nullptr || pScaleUnits != nullptr)
        {
            const bool bSnap = Property("Viewport:Grid:Scale snap enabled").GetClampedBool();
            const float fUnits = static_cast<float>(Property("Viewport:Grid:Scale snap units").GetFloat());
            forGrids([bSnap, fUnits](OxaGridDef& grid) {
                grid.m_bScaleSnap = bSnap;
                grid.m_fScaleUnits = fUnits;
            });
        }
    }
    // Takes effect for later grid changes; switching it on does not copy the current grid's
    // settings to the others.
    if (OxaProperty* p = changed("Viewport:Grid:Apply changes to all projections"))
        view.m_bGridChangesToAll = p->GetClampedBool();
    OxaProperty* pIcons = changed("General Rendering:3D icons");
    OxaProperty* pIconScale = changed("General Rendering:3D icon scale");
    // One change of either value refreshes both, in the view and in each existing camera.
    if (pIcons != nullptr || pIconScale != nullptr)
    {
        view.m_n3dIcons = Property("General Rendering:3D icons").GetClampedInt();
        view.m_f3dIconScale = static_cast<float>(Property("General Rendering:3D icon scale").GetFloat());
        for (SViewportCamera* pCamera : view.m_apCameras)
            if (pCamera != nullptr)
            {
                pCamera->m_fIconScale = view.m_f3dIconScale;
                // The distance is one hundredth of the view's far distance, times the icon scale:
                // a far distance of 1000 and a scale of 2 give 20. It uses the far distance held
                // at this moment.
                pCamera->m_fIconDistance = view.m_fFarClip * 0.01f * view.m_f3dIconScale;
                pCamera->m_nWindIconMode = view.m_n3dIcons;
            }
    }
    if (OxaProperty* p = changed("General Rendering:Frustum culling"))
        view.m_bFrustumCulling = p->GetClampedBool();
    if (OxaProperty* p = changed("General Rendering:Level of detail"))
        view.m_bLevelOfDetail = p->GetClampedBool();
    if (OxaProperty* p = changed("General Rendering:Initialize"))
        view.m_nInitialize = p->GetClampedInt();
    if (OxaProperty* p = changed("General Rendering:Render States:Lighting"))
        view.m_bLighting = p->GetClampedBool();
    if (OxaProperty* p = changed("General Rendering:Render States:Wireframe"))
        view.m_bWireframe = p->GetClampedBool();
    if (OxaProperty* p = changed("General Rendering:Render States:Texture mapping"))
        view.m_bTextureMapping = p->GetClampedBool();
    if (OxaProperty* p = changed("General Rendering:Render States:Backface culling"))
        view.m_bBackfaceCulling = p->GetClampedBool();
    if (OxaProperty* p = changed("General Rendering:Render States:Line width"))
        view.m_fLineWidth = static_cast<float>(p->GetFloat());
    if (OxaProperty* p = changed("General Rendering:Render States:Line smooth"))
        view.m_bLineSmooth = p->GetClampedBool();
    if (OxaProperty* p = changed("General Rendering:Render States:Point size"))
        view.m_fPointSize = static_cast<float>(p->GetFloat());
    if (OxaProperty* p = changed("General Rendering:Render States:Point smooth"))
        view.m_bPointSmooth = p->GetClampedBool();
    if (OxaProperty* p = changed("General Rendering:Alpha test value"))
        view.m_fAlphaTestValue = static_cast<float>(p->GetFloat());
    if (OxaProperty* p = changed("Viewport:Show ground"))
        view.m_bShowGround = p->GetClampedBool();
    // There is nothing to copy into the view for this property; it only asks for a redraw, and
    // only when the model has a root node to draw.
    if (OxaProperty* p = changed("General Rendering:Conserve graphics card memory"); p != nullptr)
        if (model.m_pRootNode != nullptr)
            redrawAll();
    if (changed("Screenshot Assist:Enabled") != nullptr)
        redrawAll();
    if (OxaProperty* p = changed("Viewport:Show labels"))
        view.m_eShowLabels = p->GetClampedInt();
    if (OxaProperty* p = changed("Miscellaneous:Check for OpenGL errors on each object"))
        view.m_bCheckGLErrors = p->GetClampedBool();
    if (OxaProperty* p = changed("Viewport:Show light"))
        view.m_bShowLight = p->GetClampedBool();
    if (OxaProperty* p = changed("Viewport:Show overlay"))
    {
        view.m_bShowOverlay = p->GetClampedBool();
        // The vertex report can be edited only while the overlay is shown. Its own value is left
        // alone, so it is still there when the overlay comes back.
        if (OxaProperty* pReport = FindProperty("Viewport:Report vertices"))
            pReport->SetEnabled(view.m_bShowOverlay);
    }
    if (OxaProperty* p = changed("Viewport:Show height"))
        view.m_bShowHeight = p->GetClampedBool();
    if (OxaProperty* p = changed("Viewport:Show axis indicator"))
        view.m_bShowAxisIndicator = p->GetClampedBool();
    // An emptied path is passed on as well; LoadFbxCameras then drops the cameras loaded earlier.
    if (OxaProperty* p = changed("Viewport:Camera FBX file"))
        LoadFbxCameras(p->GetString());
    if (OxaProperty* p = changed("Viewport:Background:Image"))
    {
        // The view takes an empty path as a picture still to load; this one names no file at all.
        const std::string strImage = p->GetString();
        view.m_strBackgroundImage = strImage.empty() ? "-*-" : strImage;
    }
    if (OxaProperty* p = changed("Viewport:Background:Style"))
        view.m_nBackgroundStyle = p->GetClampedInt();
    if (OxaProperty* p = changed("Frustum:Fog start"))
        view.m_fFogStart = static_cast<float>(p->GetFloat());
    if (OxaProperty* p = changed("Frustum:Fog exponent"))
        view.m_fFogExponent = static_cast<float>(p->GetFloat());
    // One changed adjustment is enough to copy all three, so the view's set always matches the
    // properties as a whole.
    if (changed("Viewport:Background:Panorama Adjustments:Brightness") != nullptr ||
        changed("Viewport:Background:Panorama Adjustments:Contrast") != nullptr ||
        changed("Viewport:Background:Panorama Adjustments:Rotation") != nullptr)
    {
        view.m_fPanoramaBrightness =
            static_cast<float>(Property("Viewport:Background:Panorama Adjustments:Brightness").GetFloat());
        view.m_fPanoramaContrast =
            static_cast<float>(Property("Viewport:Background:Panorama Adjustments:Contrast").GetFloat());
        view.m_fPanoramaRotation =
            static_cast<float>(Property("Viewport:Background:Panorama Adjustments:Rotation").GetFloat());
        redrawAll();
    }
    // The order matters: the style must stay first, and the four names after it fill afRates in
    // this order.
    const char* aszCapture[] = {"Capture Camera:Style", "Capture Camera:Left X", "Capture Camera:Left Y",
                                "Capture Camera:Middle X", "Capture Camera:Middle Y"};
    bool bCaptureChanged = false;
    for (const char* szName : aszCapture)
        bCaptureChanged = changed(szName) != nullptr || bCaptureChanged;
    if (bCaptureChanged)
    {
        // Item 1 of the style list is "Interactive". "Disabled" and "Sequence render" both switch
        // the automatic rotation off.
        const bool bInteractive = Property(aszCapture[0]).GetClampedInt() == 1;
        float afRates[4];
        // Shifted by one to step over the style: rate 0 is left X, rate 1 left Y, rate 2 middle X
        // and rate 3 middle Y.
        for (int i = 0; i < 4; ++i)
            afRates[i] = static_cast<float>(Property(aszCapture[i + 1]).GetFloat());
        for (CProjection* pProjection : view.m_apProjections)
            if (pProjection != nullptr)
            {
                pProjection->m_bAutoRotate = bInteractive;
                // The rates are copied even when the rotation is off, so they are in place once it
                // is switched on. All existing projections get the same values.
                std::copy(std::begin(afRates), std::end(afRates), pProjection->m_afAutoRotate);
            }
    }
    if (OxaProperty* p = changed("Force debug:Enabled"))
        model.m_bShowForceDebug = p->GetClampedBool();

    // Always: only the planes of the chosen kind are offered for editing.
    const bool bAutomatic = Property("Frustum:Automatic clipping planes").GetClampedBool();
    // Not tied to a change, so the state is also right on a call where the automatic flag was not
    // touched. With the flag on, the update button and the two scales can be edited and the manual
    // planes cannot; with it off, the reverse holds.
    for (const char* szName : {"Frustum:Update automatic planes now", "Frustum:Near clipping plane scale",
                               "Frustum:Far clipping plane scale"})
        if (OxaProperty* p = FindProperty(szName))
            p->SetEnabled(bAutomatic);
    for (const char* szName : {"Frustum:Manual near clipping plane", "Frustum:Manual far clipping plane"})
        if (OxaProperty* p = FindProperty(szName))
            p->SetEnabled(!bAutomatic);
    // Each call ends with a redraw request for all views, even when no block above has asked for
    // one.
    redrawAll();
}

OxaProperty& CTreeWindow::Property(const char* szName)
{
    // A missing property reads as a neutral stand-in, so that a branch that needs it does nothing harmful.
    static OxaProperty s_missing;
    OxaProperty* pProperty = FindProperty(szName);
    return pProperty != nullptr ? *pProperty : s_missing;
}

// Replaces the set of cameras taken from an FBX file. The file goes through two states: the
// importer must be ready before LoadFile is called, and the scene must be fully imported before it
// is kept. A scene without cameras is not kept either.
void CTreeWindow::LoadFbxCameras(const std::string& strPath)
{
    // The old set goes first, so an empty path, a missing file or a failed import all end with no
    // set instead of the cameras of the previous file.
    m_pFbxCameraScene.reset();
    // isFile is false for a folder as well as for a path that does not exist, so neither reaches
    // the importer.
    if (!strPath.empty() && QFileInfo(QString::fromStdString(strPath)).isFile())
    {
        std::unique_ptr<FbxSceneContext> pScene = FbxSceneContext::Create(strPath);
        if (pScene != nullptr && pScene->GetStatus() == FbxSceneContext::STATUS_IMPORTER_READY)
            pScene->LoadFile();
        // A file that does not read leaves no set.
        if (pScene != nullptr && pScene->GetStatus() == FbxSceneContext::STATUS_IMPORTED &&
            !pScene->GetCameraNodes().empty())
        {
            // After the move pScene is empty, so the lines below must use the member. The name of
            // the first camera can be read without a further test because the condition above
            // requires at least one.
            m_pFbxCameraScene = std::move(pScene);
            m_DisplaySystem.SetActiveProjection(6, &m_DemoCamera, m_pFbxCameraScene->GetCameraNodes()[0]->GetName());
            // A file may hold cameras but no animation; a stack is selected only if there is one.
            if (!m_pFbxCameraScene->GetAnimStackNames().empty())
                m_pFbxCameraScene->SetCurrentAnimStack();
        }
    }
    // Done on failure too, since the previous set is gone by then.
    if (g_pSysApp != nullptr)
        g_pSysApp->RefreshTimeline();
}

// Handles the two properties that act as buttons and ignores the rest. Null has to be turned away
// first, because GetWindowProperty may itself give null and the comparison below would then hold.
void CTreeWindow::OnPropertyAction(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    if (pProperty == GetWindowProperty(WP_UPDATE_AUTOMATIC_PLANES))
    {
        C3dDisplaySystem& view = m_DisplaySystem;
        // An empty scene has no extents to measure, so the clipping distances stay as they are.
        if (!view.m_vecDisplayObjects.empty())
        {
            view.m_boxSceneExtents = view.ComputeSceneExtents();
            const float fDiagonal = (view.m_boxSceneExtents.m_vecMax - view.m_boxSceneExtents.m_vecMin).Length();
            // Both distances follow the diagonal of the scene's box: a diagonal of 100 gives near
            // 0.1 and far 1200. The extents must be refreshed first, or the planes would fit the
            // scene as it was at the last update.
            view.m_fNearClip = 0.001f * fDiagonal;
            view.m_fFarClip = 12.0f * fDiagonal;
            for (SViewportCamera* pCamera : view.m_apCameras)
                if (pCamera != nullptr)
                {
                    // The view's automatic distances are renewed in either mode, but the cameras
                    // receive them, times the user's scales, only in automatic mode. With the
                    // diagonal of 100 and a near scale of 2, a camera's near plane becomes 0.2; in
                    // manual mode it is the value the user entered.
                    pCamera->m_bAutomaticClipping = view.m_bAutomaticClipping;
                    pCamera->m_fClipNear =
                        view.m_bAutomaticClipping ? view.m_fNearClip * view.m_fNearClipScale : view.m_fManualNearClip;
                    pCamera->m_fClipFar =
                        view.m_bAutomaticClipping ? view.m_fFarClip * view.m_fFarClipScale : view.m_fManualFarClip;
                }
        }
        g_pSysApp->RequestRedrawAll();
    }
    else if (pProperty == GetWindowProperty(WP_RESET_TO_DEFAULTS))
    {
        // Only properties are written here; the view picks the values up in PropertiesChanged. The
        // numbers repeat the defaults of c_aWindowProperties, so a default changed there needs the
        // same change here. The list covers the look of the viewport and the grid; the layout and
        // the background's style and image keep their values.
        ResetColor(FindProperty("Viewport:Background:Color"), 111, 126, 142, 255);
        ResetColor(FindProperty("Viewport:Grid lines color"), 0, 0, 0, 28);
        // 89 is the stored form of the table's alpha 0.35, which is 89.25 truncated.
        ResetColor(FindProperty("Viewport:Label color"), 255, 255, 255, 89);
        ResetInt(FindProperty("Viewport:Show labels"), 1);
        ResetInt(FindProperty("Viewport:Show grid"), 1);
        ResetInt(FindProperty("Viewport:Grid:Line style"), 0);
        ResetInt(FindProperty("Viewport:Grid:Translation snap enabled"), 0);
        ResetFloat(FindProperty("Viewport:Grid:Translation snap spacing"), 1.0f);
        ResetInt(FindProperty("Viewport:Grid spacing"), 10);
        ResetInt(FindProperty("Viewport:Grid:Rotation snap enabled"), 0);
        ResetFloat(FindProperty("Viewport:Grid:Rotation snap units"), 5.0f);
        ResetInt(FindProperty("Viewport:Grid:Scale snap enabled"), 0);
        ResetFloat(FindProperty("Viewport:Grid:Scale snap units"), 0.1f);
        ResetInt(FindProperty("Viewport:Grid:Apply changes to all projections"), 1);
        ResetInt(FindProperty("Viewport:Show light"), 1);
        ResetInt(FindProperty("Viewport:Show overlay"), 1);
    }
}
