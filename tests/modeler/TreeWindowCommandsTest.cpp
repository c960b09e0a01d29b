// The tree window's slots, view commands and services without a display: what each answers and what it leaves.
#include "DisplaySystemTestKit.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "TestDisplayObject.h"
#include "forces/Anchor.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "render/Light.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

#include <QMetaMethod>
#include <gtest/gtest.h>
#include <set>

namespace
{
class CWindowServicesSysApp : public CRecordingSysApp
{
    public:
        void ShowWindowProperties() override { ++m_nWindowProperties; }
        bool IsLoadingDocument() override { return m_bLoading; }
        bool IsSpaceDown() override { return m_bSpace; }
        bool MouseAction(int nKind) override { return nKind >= 0 && nKind < 3 && m_abActions[nKind]; }
        bool KeyState(int nCharacter) override { return m_strKeys.find(char(nCharacter)) != std::string::npos; }
        bool m_abActions[3] = {};
        std::string m_strKeys;
        CTreeDocument* GetActiveTreeDocument() override { return m_pWindow; }
        CTreeWindow* m_pWindow = nullptr;
        int m_nWindowProperties = 0;
        bool m_bLoading = false;
        bool m_bSpace = false;
};

class TreeWindowCommandsTest : public ::testing::Test
{
    protected:
        OxaProperty& Property(const char* szName)
        {
            OxaProperty* pProperty = m_window.FindProperty(szName);
            EXPECT_NE(pProperty, nullptr) << szName;
            static OxaProperty s_missing;
            return pProperty != nullptr ? *pProperty : s_missing;
        }

        CWindowServicesSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
};
} // namespace

TEST_F(TreeWindowCommandsTest, SlotsStandInTheirOrderWithTheCloneAfterEachDefaultedToggle)
{
    const QMetaObject* pMeta = m_window.metaObject();
    const int nFirst = QObject::staticMetaObject.methodCount();
    const char* aszExpected[] = {
        "SlotAllowNodeEditing()",
        "SlotNodeEdit()",
        "SlotGeneratorEdit()",
        "SlotFreehandEdit()",
        "SlotSelection()",
        "SlotSelectAction()",
        "SlotSelectForce()",
        "SlotSelectCollisionObject()",
        "SlotRename()",
        "SlotToggleExtras(bool)",
        "SlotToggleExtras()",
        "SlotToggleHighlighting(bool)",
        "SlotToggleHighlighting()",
        "SlotAddSceneObject()",
        "SlotAddForce()",
        "SlotAddForceFromGenerators()",
        "SlotAddCollisionSphere()",
        "SlotAddCollisionCapsule()",
        "SlotToggleForces(bool)",
        "SlotToggleForces()",
        "SlotToggleCollisionObjects(bool)",
        "SlotToggleCollisionObjects()",
        "SlotToggleWind(bool)",
        "SlotToggleWind()",
        "SlotTranslate()",
        "SlotScale()",
        "SlotRotate()",
        "SlotDelete()",
        "SlotToggleLowDetailNav()",
        "SlotToggleInteractiveDegradation()",
        "SlotToggleDisableCompute()",
        "SlotEditDegradation()",
        "SlotEditInteractiveDegradation()",
        "SlotDegradationButton(bool)",
        "SlotDegradationButton()",
        "SlotSetRenderMode()",
        "SlotZoomAll()",
        "SlotZoomSelected()",
        "SlotVisibilityAction(bool)",
        "SlotVisibilityAction()",
        "SlotWindowProperties(bool)",
        "SlotWindowProperties()",
        "SlotLayout()",
        "SlotViewport()",
        "SlotViewportDisableBackground()",
        "SlotNavigation()",
        "SlotGenerateCollisionPrimitives()",
        "SlotWindMenuResult()",
        "SlotSelectionStyleResult()",
        "SlotZoomResult()",
        "SlotTransformMenu()",
        "SlotScribed(bool)",
        "SlotConvertToHandDrawn()",
        "SlotCamera()",
        "SlotCut()",
        "SlotCopy()",
        "SlotPaste()",
        "SlotDuplicate()",
        "SlotWindowMenu()",
        "ToggleOverlay()",
        "ToggleLight()",
        "ToggleHeightIndicator()",
        "ToggleAxisIndicator()",
        "ToggleGrid()",
        "ToggleGroundShadow()",
        "SlotSelectBackgroundImage()",
        "SlotClearBackgroundImage()",
        "SlotEditBackground()",
        "SlotNavigationFocus()",
        "SlotComputeFocus()",
        "SlotComputeFocusSiblings()",
        "SlotComputeFocusAncestors()",
        "SlotEndComputeFocus()",
        "SlotNewRenderModeMenu()",
        "SlotResolutionMenu()",
        "SlotNewResolution()",
        "SlotNewShowMenu()",
        "SlotNewSelectionMenu()",
        "SlotNewForcesMenu()",
        "SlotNewCollisionObjectsMenu()",
        "SlotNewWindMenu()",
        "SlotNewLightMenu()",
        "SlotNewCameraMenu()",
        "SlotZoomSmart()",
        "SlotSelect()",
        "SlotSeason()",
        "SlotGizmo()",
        "SlotSeasonMouse()",
        "SlotAddGeometry()",
        "SlotVisibilityMenu()",
        "SlotAO()",
        "SlotShadePruning()",
        "SlotFastEdit(bool)",
        "SlotCompress()",
        "SlotToggleDrawFlag()",
        "SlotCollision()",
        "SlotExport()",
        "SlotTexturesFinishedStreaming()",
        "SlotAddSceneAnchor()",
        "SlotHoverTimer()",
        "SlotToggleViewLock()",
        "SlotSaveCamera()",
        "SlotRestoreCamera()",
        "SlotAddCameraPerspective()",
        "SlotAddCameraOrtho()",
        "SlotAddCameraFbx()",
        "SlotToggleCameras(bool)",
        "SlotToggleCameras()",
        "SlotSelectCamera()",
        "SlotCameraProjection()",
        "SlotToggleBeautyRender()",
        "SlotDropCamera()",
        "SlotComputeStyle()",
        "SlotReport()",
        "SlotAddProjector()",
        "SlotSceneObjectsMenu()",
        "SlotProjectorsMenu()",
        "SlotToggleProjectors(bool)",
        "SlotToggleProjectors()",
        "SlotSelectProjector()",
        "SlotAddGeoCapture()",
        "SlotToggleGeoCaptures(bool)",
        "SlotToggleGeoCaptures()",
        "SlotSelectGeoCapture()",
        "SlotSceneCamerasMenu()",
        "SlotMeshHelpersMenu()",
    };
    ASSERT_EQ(pMeta->methodCount() - nFirst, static_cast<int>(std::size(aszExpected)));
    for (int i = 0; i < static_cast<int>(std::size(aszExpected)); ++i)
    {
        const QMetaMethod method = pMeta->method(nFirst + i);
        EXPECT_EQ(method.methodSignature().toStdString(), aszExpected[i]) << i;
        EXPECT_EQ(method.methodType(), QMetaMethod::Slot) << i;
        EXPECT_EQ(method.access(), QMetaMethod::Public) << i;
    }
}

TEST_F(TreeWindowCommandsTest, OneLineSlotsFlipTheirStateAndIgnoreWhatTheyShouldNot)
{
    CTreeModel& model = m_window.GetModel();
    const bool bScribed = model.m_bScribed;
    m_window.SlotScribed(true);
    EXPECT_NE(model.m_bScribed, bScribed);
    m_window.SlotScribed(false);
    EXPECT_EQ(model.m_bScribed, bScribed);

    // The current viewport's background goes and comes back.
    CProjection* pCurrent = m_window.m_DisplaySystem.m_apProjections[m_window.m_DisplaySystem.m_nCurrentViewport];
    ASSERT_NE(pCurrent, nullptr);
    const bool bBackground = pCurrent->m_bShowBackground;
    m_window.SlotViewportDisableBackground();
    EXPECT_NE(pCurrent->m_bShowBackground, bBackground);
    m_window.SlotViewportDisableBackground();
    EXPECT_EQ(pCurrent->m_bShowBackground, bBackground);

    // Properties only when asked with true, and through the clone a string connection reaches.
    m_window.SlotWindowProperties(false);
    EXPECT_EQ(m_sysApp.m_nWindowProperties, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(&m_window, "SlotWindowProperties"));
    EXPECT_EQ(m_sysApp.m_nWindowProperties, 1);
    m_window.SlotWindowProperties(true);
    EXPECT_EQ(m_sysApp.m_nWindowProperties, 2);

    // Switching computing back on recomputes what changed meanwhile; switching it off does not.
    model.m_bSuspendCompute = false;
    model.m_bFullRecompute = false;
    m_window.SlotToggleDisableCompute();
    EXPECT_TRUE(model.m_bSuspendCompute);
    EXPECT_FALSE(model.m_bFullRecompute);
    m_window.SlotToggleDisableCompute();
    EXPECT_FALSE(model.m_bSuspendCompute);
    EXPECT_TRUE(model.m_bFullRecompute);

    ASSERT_EQ(model.m_pEditNode, nullptr);
    m_sysApp.Clear();
    m_window.SlotReport();
    m_window.SlotTexturesFinishedStreaming();
    m_window.SlotAddSceneAnchor();
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");

    // The view switches flip their window properties.
    const char* aszSwitches[] = {"Viewport:Show overlay",        "Viewport:Show light", "Viewport:Show height",
                                 "Viewport:Show axis indicator", "Viewport:Show grid",  "Viewport:Show ground"};
    const char* aszSlots[] = {"ToggleOverlay",       "ToggleLight", "ToggleHeightIndicator",
                              "ToggleAxisIndicator", "ToggleGrid",  "ToggleGroundShadow"};
    for (size_t i = 0; i < std::size(aszSlots); ++i)
    {
        const bool bBefore = Property(aszSwitches[i]).GetClampedBool();
        ASSERT_TRUE(QMetaObject::invokeMethod(&m_window, aszSlots[i]));
        EXPECT_NE(Property(aszSwitches[i]).GetClampedBool(), bBefore) << aszSlots[i];
    }
    Property("Viewport:Background:Image").SetString("sky.png");
    m_window.SlotClearBackgroundImage();
    EXPECT_EQ(Property("Viewport:Background:Image").GetString(), "");
    const bool bBeauty = m_window.m_bBeautyRender;
    m_window.SlotToggleBeautyRender();
    EXPECT_NE(m_window.m_bBeautyRender, bBeauty);
}

TEST_F(TreeWindowCommandsTest, CommandsAnswerReportAndRedrawOnEveryPath)
{
    m_window.RunChangePass();
    std::vector<CRecordingProjection*> vecProjections;
    for (int nPosition = 0; nPosition < C3dDisplaySystem::c_nPositions; ++nPosition)
        vecProjections.push_back(InstallRecordingProjection(m_window.m_DisplaySystem, nPosition));
    const int nActive = m_window.m_DisplaySystem.m_nCurrentViewport;
    auto framings = [&vecProjections]() {
        std::vector<size_t> vecCounts;
        for (CRecordingProjection* pProjection : vecProjections)
        {
            vecCounts.push_back(pProjection->m_vecFramings.size());
            pProjection->m_vecFramings.clear();
        }
        return vecCounts;
    };
    std::vector<size_t> vecActiveOnly(4, 0);
    vecActiveOnly[nActive] = 1;
    const std::vector<size_t> vecAll(4, 1);
    const std::vector<size_t> vecNone(4, 0);

    const struct
    {
            const char* m_szCommand;
            std::vector<uint32_t> m_vecArguments;
            bool m_bResult;
            const char* m_szPrinted;
            std::vector<size_t> m_vecFramings;
    } aCases[] = {
        {"zoom all", {}, false, "Command not recognized ('zoom all').\n", vecNone},
        {"Zoom all ", {}, false, "Command not recognized ('Zoom all ').\n", vecNone},
        {"SetCameraByName", {}, false, "SetCameraByName expects one argument (0 were passed in).\n", vecNone},
        {"SetCameraByName", {7}, true, "", vecNone},
        {"SetCameraByPointer", {1, 2}, false, "SetCameraByPointer expects one argument (2 were passed in).\n", vecNone},
        {"Zoom selected", {}, false, "", vecActiveOnly},
        {"Zoom all", {}, false, "", vecAll},
    };
    // Something to frame for the selection commands.
    CTestDisplayObject box("box");
    box.SetBoundingBox(OxaBox(OxaVec3(-1, -1, 0), OxaVec3(1, 1, 2)));
    m_window.AddDisplayObject(&box);
    box.SetSelected(true);
    for (const auto& command : aCases)
    {
        m_sysApp.Clear();
        EXPECT_EQ(m_window.ExecuteCommand(command.m_szCommand, command.m_vecArguments), command.m_bResult)
            << command.m_szCommand;
        const std::string strPrinted = m_sysApp.GetPrintedText();
        if (*command.m_szPrinted == 0)
            EXPECT_EQ(strPrinted, "") << command.m_szCommand;
        else
            EXPECT_NE(strPrinted.find(command.m_szPrinted), std::string::npos) << strPrinted;
        EXPECT_GE(m_sysApp.GetRedrawAllCount(), 1) << command.m_szCommand;
        EXPECT_EQ(framings(), command.m_vecFramings) << command.m_szCommand;
    }
    // The container's form takes the same list by address.
    const std::vector<uint32_t> vecOne{3};
    EXPECT_TRUE(m_window.ExecuteCommand("SetCameraByName", const_cast<std::vector<uint32_t>*>(&vecOne)));
    EXPECT_FALSE(m_window.ExecuteCommand("SetCameraByName", nullptr));
    EXPECT_EQ(m_window.GetCommandNames().size(), 8u);
    EXPECT_EQ(m_window.GetCommandNames().front(), "SetCameraByName (string)");
    EXPECT_EQ(&m_window.GetCommandNames(), &CTreeWindow().GetCommandNames());

    // Zoom type 1 refits every viewport; another type reports itself and asks for nothing.
    framings();
    m_sysApp.Clear();
    m_window.Zoom(1);
    EXPECT_EQ(framings(), vecAll);
    EXPECT_GE(m_sysApp.GetRedrawAllCount(), 1);
    m_sysApp.Clear();
    m_window.Zoom(2);
    EXPECT_EQ(framings(), vecNone);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 0);
    EXPECT_NE(m_sysApp.GetPrintedText().find("Invalid zoom type (navigation state unchanged)\n"), std::string::npos);

    // Z with nothing selected frames the scene in the active viewport only.
    box.SetSelected(false);
    m_window.GetModel().SelectAll(false);
    std::vector<OxaPropertyContainer*> vecSelection;
    m_window.GetModel().GatherSelection(vecSelection, false);
    framings();
    m_window.SlotZoomSmart();
    m_window.RemoveDisplayObject(&box);
    ASSERT_EQ(vecProjections[nActive]->m_vecFramings.size(), 1u);
    EXPECT_FALSE(vecProjections[nActive]->m_vecFramings[0].m_bToBox);
    EXPECT_EQ(framings(), vecActiveOnly);
}

namespace
{
// Records the window properties that were changed when the window applied them.
class CChangeRecordingWindow : public CTreeWindow
{
    public:
        void PropertiesChanged() override
        {
            for (int i = 0; i < GetPropertyCount(); ++i)
                if (GetProperty(i)->IsChanged())
                    m_setChanged.insert(GetProperty(i)->GetName());
            CTreeWindow::PropertiesChanged();
        }
        std::set<std::string> m_setChanged;
};
} // namespace

TEST_F(TreeWindowCommandsTest, GridRowsWriteTheCurrentGridOrAllFourAndWaitWhileAFileLoads)
{
    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    ASSERT_TRUE(Property("Viewport:Grid:Apply changes to all projections").GetClampedBool());
    for (OxaGrid* pGrid : view.m_apGrids)
        pGrid->GetDef()->m_fUnitsScale = 2.0f;
    Property("Viewport:Grid:Line style").SetInt(2);
    Property("Viewport:Show grid").SetInt(0);
    Property("Viewport:Grid:Translation snap enabled").SetInt(1);
    Property("Viewport:Grid:Translation snap spacing").SetAsFloat(0.5);
    Property("Viewport:Grid spacing").SetInt(4);
    Property("Viewport:Grid:Rotation snap enabled").SetInt(1);
    Property("Viewport:Grid:Rotation snap units").SetAsFloat(30.0);
    Property("Viewport:Grid:Scale snap enabled").SetInt(1);
    Property("Viewport:Grid:Scale snap units").SetAsFloat(0.25);
    m_window.RunChangePass();
    for (int nPosition = 0; nPosition < C3dDisplaySystem::c_nPositions; ++nPosition)
    {
        const OxaGridDef& grid = *view.m_apGrids[nPosition]->GetDef();
        EXPECT_EQ(grid.m_eGridType, 2) << nPosition;
        EXPECT_FALSE(grid.m_bEnableRendering) << nPosition;
        EXPECT_TRUE(grid.m_bTransSnap && grid.m_bRotSnap && grid.m_bScaleSnap) << nPosition;
        EXPECT_EQ(grid.m_nSpacing, 4) << nPosition;
        EXPECT_FLOAT_EQ(grid.m_fUnits, 4.0f * grid.m_fUnitsScale * 0.5f) << nPosition;
        EXPECT_FLOAT_EQ(grid.m_fRotUnits, 30.0f) << nPosition;
        EXPECT_FLOAT_EQ(grid.m_fScaleUnits, 0.25f) << nPosition;
    }

    // Without the apply-to-all switch only the current viewport's grid follows.
    Property("Viewport:Grid:Apply changes to all projections").SetInt(0);
    m_window.RunChangePass();
    Property("Viewport:Grid spacing").SetInt(7);
    m_window.RunChangePass();
    for (int nPosition = 0; nPosition < C3dDisplaySystem::c_nPositions; ++nPosition)
        EXPECT_EQ(view.m_apGrids[nPosition]->GetDef()->m_nSpacing, nPosition == view.m_nCurrentViewport ? 7 : 4);

    // A file being read sets the property but leaves the grids as they are.
    m_sysApp.m_bLoading = true;
    Property("Viewport:Grid spacing").SetInt(9);
    m_window.RunChangePass();
    EXPECT_EQ(view.m_apGrids[view.m_nCurrentViewport]->GetDef()->m_nSpacing, 7);
}

TEST_F(TreeWindowCommandsTest, ManipulatorModeBackgroundAndButtonsReachTheView)
{
    const struct
    {
            int m_nMode;
            uint32_t m_uiGizmo;
    } aModes[] = {{1, 7}, {2, 56}, {3, 704}, {0, 0}};
    for (const auto& mode : aModes)
    {
        Property("Manipulator:Mode").SetInt(mode.m_nMode);
        m_window.RunChangePass();
        EXPECT_EQ(m_window.m_DisplaySystem.m_transformManipulator.m_uiGizmoMode, mode.m_uiGizmo) << mode.m_nMode;
    }

    Property("Viewport:Background:Image").SetString("");
    m_window.RunChangePass();
    EXPECT_EQ(m_window.m_DisplaySystem.m_strBackgroundImage, "-*-");
    Property("Viewport:Background:Image").SetString("sky.hdr");
    m_window.RunChangePass();
    EXPECT_EQ(m_window.m_DisplaySystem.m_strBackgroundImage, "sky.hdr");

    Property("Viewport:Background:Panorama Adjustments:Contrast").SetAsFloat(0.5);
    m_window.RunChangePass();
    EXPECT_FLOAT_EQ(m_window.m_DisplaySystem.m_fPanoramaContrast, 0.5f);

    // The gizmo counts as active while dragged or hovered; Space held hides a hovered one. The model asks
    // through its view's interface.
    CTransformManipulator& gizmo = m_window.m_DisplaySystem.m_transformManipulator;
    OxaDisplaySystem& display = m_window;
    gizmo.m_nActiveHandle = 0;
    gizmo.m_nHoverHandle = 0;
    EXPECT_FALSE(display.IsManipulatorActive());
    gizmo.m_nHoverHandle = 2;
    EXPECT_TRUE(display.IsManipulatorActive());
    m_sysApp.m_bSpace = true;
    EXPECT_FALSE(display.IsManipulatorActive());
    m_sysApp.m_bSpace = false;
    m_window.m_fFadeValue = 0.3f;
    EXPECT_FLOAT_EQ(display.GetManipulatorBlend(), 0.3f);
    gizmo.m_nActiveHandle = 1;
    EXPECT_TRUE(display.IsManipulatorActive());
    EXPECT_FLOAT_EQ(display.GetManipulatorBlend(), 1.0f);
    gizmo.m_nActiveHandle = 0;
    gizmo.m_nHoverHandle = 0;

    // With nothing in the view the planes stay and only a redraw is asked for.
    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    const std::vector<OxaDisplayObject*> vecObjects = view.m_vecDisplayObjects;
    view.m_vecDisplayObjects.clear();
    view.m_fNearClip = 0.5f;
    view.m_fFarClip = 50.0f;
    m_sysApp.Clear();
    m_window.OnPropertyAction(m_window.GetWindowProperty(CTreeWindow::WP_UPDATE_AUTOMATIC_PLANES));
    EXPECT_FLOAT_EQ(view.m_fNearClip, 0.5f);
    EXPECT_FLOAT_EQ(view.m_fFarClip, 50.0f);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    view.m_vecDisplayObjects = vecObjects;
}

TEST_F(TreeWindowCommandsTest, ResetToDefaultsRestoresTheViewportValuesNotifyingOnlyThoseThatDiffered)
{
    CChangeRecordingWindow window;
    window.RunChangePass();
    OxaProperty* pSpacing = window.FindProperty("Viewport:Grid spacing");
    OxaProperty* pColor = window.FindProperty("Viewport:Background:Color");
    OxaProperty* pUnits = window.FindProperty("Viewport:Grid:Scale snap units");
    OxaProperty* pOverlay = window.FindProperty("Viewport:Show overlay");
    ASSERT_TRUE(pSpacing && pColor && pUnits && pOverlay);
    const uint32_t uiDefaultColor = pColor->GetValueWord();
    pSpacing->SetInt(3);
    pColor->SetColor(0.0f, 0.0f, 0.0f, 1.0f);
    pUnits->SetAsFloat(2.0);
    pOverlay->SetInt(0);
    window.RunChangePass();
    window.m_setChanged.clear();

    window.OnPropertyAction(window.GetWindowProperty(CTreeWindow::WP_RESET_TO_DEFAULTS));
    window.RunChangePass();
    EXPECT_EQ(window.m_setChanged, (std::set<std::string>{"Viewport:Grid spacing", "Viewport:Background:Color",
                                                          "Viewport:Grid:Scale snap units", "Viewport:Show overlay"}));
    EXPECT_EQ(pSpacing->GetClampedInt(), 10);
    EXPECT_EQ(pColor->GetValueWord(), uiDefaultColor);
    EXPECT_FLOAT_EQ(static_cast<float>(pUnits->GetFloat()), 0.1f);
    EXPECT_TRUE(pOverlay->GetClampedBool());
    EXPECT_EQ(window.m_DisplaySystem.m_colBackground.x, 111.0f / 255.0f);

    // Everything at its default already: nothing is notified.
    window.m_setChanged.clear();
    window.OnPropertyAction(window.GetWindowProperty(CTreeWindow::WP_RESET_TO_DEFAULTS));
    window.RunChangePass();
    EXPECT_TRUE(window.m_setChanged.empty());
}

TEST_F(TreeWindowCommandsTest, ViewServicesAnswerWithoutAViewWidget)
{
    m_window.Resize(800, 600);
    Property("Screenshot Safe Frame:Show").SetInt(1);
    Property("Screenshot Safe Frame:Width").SetInt(1024);
    Property("Screenshot Safe Frame:Height").SetInt(512);
    int nWidth = 0;
    int nHeight = 0;
    m_window.GetSize(nWidth, nHeight, true);
    EXPECT_EQ(nWidth, 800);
    EXPECT_EQ(nHeight, 400);
    m_window.GetSize(nWidth, nHeight);
    EXPECT_EQ(nHeight, 600);
    Property("Screenshot Safe Frame:Height").SetInt(0);
    m_window.GetSize(nWidth, nHeight, true);
    EXPECT_EQ(nWidth, 800);
    EXPECT_EQ(nHeight, 600);

    std::vector<SPropertyGroup> vecGroups(1);
    m_window.GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 3u);
    EXPECT_EQ(vecGroups[0].m_strLabel, "Rendering");
    EXPECT_EQ(vecGroups[0].m_strFilter, "General Rendering:|Shadow Mapping:|Frustum:|Misc");
    EXPECT_EQ(vecGroups[1].m_strLabel, "Viewport");
    EXPECT_EQ(vecGroups[1].m_strFilter, "Viewport:|Screenshot");
    EXPECT_EQ(vecGroups[2].m_strLabel, "Interaction");
    EXPECT_EQ(vecGroups[2].m_strFilter, "Manipulator:|Hand Draw");
    EXPECT_TRUE(vecGroups[2].m_strIcon.empty() && vecGroups[2].m_strTooltip.empty());

    m_window.UpdateToolBarState();
    EXPECT_FALSE(m_window.m_bUpdatingToolbar);

    // Looking through a camera: an end alone changes nothing; a begin in the four-view layout and its end put
    // the layout, the viewport and the projection back.
    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    CProjection* apBefore[4];
    std::copy(std::begin(view.m_apProjections), std::end(view.m_apProjections), apBefore);
    const int nLayout = view.m_eLayout;
    m_window.EndSceneCameraView();
    EXPECT_TRUE(std::equal(std::begin(apBefore), std::end(apBefore), std::begin(view.m_apProjections)));
    EXPECT_EQ(view.m_eLayout, nLayout);

    view.m_eLayout = C3dDisplaySystem::LO_FOUR;
    view.m_nCurrentViewport = 1;
    m_window.BeginSceneCameraView(nullptr);
    EXPECT_EQ(view.m_eLayout, C3dDisplaySystem::LO_SINGLE);
    EXPECT_NE(view.m_apProjections[1], apBefore[1]);
    EXPECT_EQ(view.m_apProjections[1]->GetProjectionType(), 5);
    m_window.EndSceneCameraView();
    EXPECT_EQ(view.m_eLayout, C3dDisplaySystem::LO_FOUR);
    EXPECT_EQ(view.m_nCurrentViewport, 1);
    EXPECT_TRUE(std::equal(std::begin(apBefore), std::end(apBefore), std::begin(view.m_apProjections)));

    // A selected node gets one anchor in the view, which goes with its deselection.
    CBranchNode node;
    node.OxaDisplayObject::SetSelected(true);
    m_window.NotifySelectionChange(&node, 1);
    EXPECT_TRUE(m_window.m_vecAnchors.empty());
    m_window.NotifySelectionChange(&node, 0);
    ASSERT_EQ(m_window.m_vecAnchors.size(), 1u);
    CAnchor* pAnchor = m_window.m_vecAnchors[0];
    EXPECT_EQ(pAnchor->m_pTarget, &node);
    EXPECT_EQ(std::count(view.m_vecDisplayObjects.begin(), view.m_vecDisplayObjects.end(), pAnchor), 1);
    node.OxaDisplayObject::SetSelected(false);
    m_window.NotifySelectionChange(&node, 0);
    EXPECT_TRUE(m_window.m_vecAnchors.empty());
    EXPECT_EQ(std::count(view.m_vecDisplayObjects.begin(), view.m_vecDisplayObjects.end(), pAnchor), 0);
    m_window.RemoveHandleObject(&node);
}

TEST_F(TreeWindowCommandsTest, ANodesAnchorSitsOnItsAnchorPointAndSkippingNodesGetNone)
{
    CScriptedNode node("anchored");
    node.m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
    node.m_fnAnchorPoint = [](const CScriptedNode&) { return OxaVec3(4.0f, -5.0f, 6.0f); };
    node.OxaDisplayObject::SetSelected(true);
    m_window.NotifySelectionChange(&node, 0);
    ASSERT_EQ(m_window.m_vecAnchors.size(), 1u);
    const OxaVec3 vecAt = m_window.m_vecAnchors[0]->GetTranslation();
    EXPECT_FLOAT_EQ(vecAt.x, 4.0f);
    EXPECT_FLOAT_EQ(vecAt.y, -5.0f);
    EXPECT_FLOAT_EQ(vecAt.z, 6.0f);
    node.OxaDisplayObject::SetSelected(false);
    m_window.NotifySelectionChange(&node, 0);
    EXPECT_TRUE(m_window.m_vecAnchors.empty());

    // Without an anchor point of its own a node's handle sits where the node is.
    node.m_fnAnchorPoint = nullptr;
    EXPECT_FLOAT_EQ(node.GetAnchorPoint().y, 2.0f);
    node.m_bSkipsAnchorPlacement = true;
    node.OxaDisplayObject::SetSelected(true);
    m_window.NotifySelectionChange(&node, 0);
    EXPECT_TRUE(m_window.m_vecAnchors.empty());
    node.OxaDisplayObject::SetSelected(false);
}

TEST_F(TreeWindowCommandsTest, TreeViewServicesKeepTheEditNodeAndTheViewConsistent)
{
    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    CTestDisplayObject first("first");
    CTestDisplayObject second("second");
    m_window.AddDisplayObject(&first);
    m_window.AddDisplayObject(&second);
    auto count = [&view](const OxaDisplayObject* pObject) {
        return std::count(view.m_vecDisplayObjects.begin(), view.m_vecDisplayObjects.end(), pObject);
    };
    m_window.RemoveDisplayObject(&first);
    EXPECT_EQ(count(&first), 0);
    EXPECT_EQ(count(&second), 1);
    const size_t nLeft = view.m_vecDisplayObjects.size();
    m_window.RemoveDisplayObject(&first);
    EXPECT_EQ(view.m_vecDisplayObjects.size(), nLeft);
    m_window.RemoveObjects({&first, &second});
    EXPECT_EQ(count(&second), 0);
    EXPECT_EQ(view.m_vecDisplayObjects.size(), nLeft - 1);

    // The node under edit deleted during a drag: the next move stops at once, the next release only ends it.
    CBranchNode node;
    CTreeModel& model = m_window.GetModel();
    model.SetEditNode(&node);
    view.m_pEditNode = &node;
    // Another object going away leaves editing as it is.
    m_window.OnObjectDeleted(&second);
    EXPECT_FALSE(m_window.m_bEditNodeLost);
    EXPECT_EQ(model.m_pEditNode, &node);
    m_window.OnObjectDeleted(&node);
    EXPECT_TRUE(m_window.m_bEditNodeLost);
    EXPECT_EQ(model.m_pEditNode, nullptr);
    OxaMouseState mouse;
    bool bRebase = false;
    EXPECT_FALSE(m_window.MouseMove(mouse, bRebase, 5.0f, 5.0f));
    m_window.MouseUp(mouse);
    EXPECT_FALSE(m_window.m_bEditNodeLost);

    // Activation keeps a node under edit that is still selected and drops one that is not.
    model.SetEditNode(&node);
    node.OxaDisplayObject::SetSelected(true);
    view.m_pPlacingObject = &node;
    m_window.OnActivated();
    EXPECT_EQ(model.m_pEditNode, &node);
    EXPECT_EQ(view.m_pPlacingObject, nullptr);
    node.OxaDisplayObject::SetSelected(false);
    m_window.OnActivated();
    EXPECT_EQ(model.m_pEditNode, nullptr);

    // The capture camera with both light rates at 0 keeps drawing and leaves the light where it is.
    Property("Capture Camera:Style").SetInt(1);
    const OxaVec4 vecRotation = model.m_pLight->GetRotation();
    for (float fSeconds : {1.0f, 2.0f, 3.0f})
    {
        m_sysApp.SetElapsedSeconds(fSeconds);
        EXPECT_TRUE(m_window.UpdateAnimation()) << fSeconds;
    }
    EXPECT_EQ(model.m_pLight->GetRotation(), vecRotation);
    EXPECT_FLOAT_EQ(m_window.m_fCaptureStart, 3.0f);
    Property("Capture Camera:Light pitch").SetAsFloat(1.0);
    m_sysApp.SetElapsedSeconds(4.0f);
    m_window.UpdateAnimation();
    EXPECT_NE(model.m_pLight->GetRotation(), vecRotation);
    Property("Capture Camera:Style").SetInt(0);
    m_window.UpdateAnimation();
    EXPECT_FLOAT_EQ(m_window.m_fCaptureStart, -1.0f);
}

TEST_F(TreeWindowCommandsTest, HotSpotsOfTheWindPanelWheelAndFocusPick)
{
    CTreeModel& model = m_window.GetModel();
    CFan* pFan = model.m_pFan;
    ASSERT_NE(pFan, nullptr);
    model.m_bWindOff = false;
    pFan->m_pEnabled->SetInt(1);
    // The panel as a drawn frame left it: a track from 100 to 300 with the strength knob at 200.
    m_window.Resize(800, 600);
    m_window.m_boxWindPanel = {700.0f, 100.0f, 800.0f, 300.0f};
    m_window.m_aboxWindBars[0] = {720.0f, 194.0f, 732.0f, 206.0f};
    m_window.m_aboxWindBars[1] = {720.0f, 244.0f, 732.0f, 256.0f};
    m_window.m_aboxWindBars[3] = {732.0f, 210.0f, 747.0f, 290.0f};
    OxaMouseState mouse;
    bool bRebase = false;
    mouse.GetRecord().vecPosition = OxaVec2(726.0f, 250.0f);
    m_window.m_abWindBarDragged[1] = true;
    m_window.m_afWindBarGrabOffset[1] = 0.0f;
    for (float y : {250.0f, 150.0f, 100.0f, 20.0f})
    {
        mouse.GetRecord().vecPosition.y = y;
        EXPECT_TRUE(m_window.MouseMove(mouse, bRebase, 0.0f, -10.0f));
        EXPECT_GE(pFan->m_pGustStrength->m_fValue, 0.026f) << y;
    }
    EXPECT_FLOAT_EQ(pFan->m_pGustStrength->m_fValue, 0.026f);
    m_window.MouseUp(mouse);
    EXPECT_FALSE(m_window.m_abWindBarDragged[1]);

    // A double click on the variance bar asks for a gust and the view sees no double click.
    const int nLayout = m_window.m_DisplaySystem.m_eLayout;
    mouse.GetRecord().vecPosition = OxaVec2(740.0f, 250.0f);
    m_window.m_abWindBarHovered[3] = true;
    model.m_sWindConfig.State.GustNow = false;
    m_window.MouseDoubleClick(mouse);
    EXPECT_TRUE(model.m_sWindConfig.State.GustNow);
    EXPECT_EQ(m_window.m_DisplaySystem.m_eLayout, nLayout);

    // N with the wheel scales the normals, never below 0.01, and leaves the camera alone.
    std::vector<CRecordingProjection*> vecProjections;
    for (int nPosition = 0; nPosition < C3dDisplaySystem::c_nPositions; ++nPosition)
        vecProjections.push_back(InstallRecordingProjection(m_window.m_DisplaySystem, nPosition));
    const OxaVec3 vecEye =
        m_window.m_DisplaySystem.m_apCameras[m_window.m_DisplaySystem.m_nCurrentViewport]->m_vecViewDirection;
    m_sysApp.m_strKeys = "N";
    Property("General Rendering:Normals scale").SetAsFloat(0.05);
    for (int nDelta : {-120, -120, 120})
        m_window.MouseWheel(mouse, nDelta);
    EXPECT_FLOAT_EQ(static_cast<float>(Property("General Rendering:Normals scale").GetFloat()), 0.13f);
    for (int nDelta : {-120, -120, -120})
        m_window.MouseWheel(mouse, nDelta);
    EXPECT_FLOAT_EQ(static_cast<float>(Property("General Rendering:Normals scale").GetFloat()), 0.01f);
    EXPECT_NE(model.m_uiDrawFlags & 0x100u, 0u);
    EXPECT_EQ(m_window.m_DisplaySystem.m_apCameras[m_window.m_DisplaySystem.m_nCurrentViewport]->m_vecViewDirection,
              vecEye);
    for (CRecordingProjection* pProjection : vecProjections)
        EXPECT_TRUE(pProjection->m_vecNavigations.empty() && pProjection->m_vecFramings.empty());
    m_sysApp.m_strKeys.clear();

    // The armed focus pick takes the next press, whether a point lies under the mouse or not.
    for (bool bValid : {false, true})
    {
        m_window.m_nDragNavigation = 1;
        m_window.m_DisplaySystem.m_bPointUnderMouseValid = bValid;
        m_window.m_DisplaySystem.m_bMouseActionActive = true;
        mouse.GetRecord().vecPosition = OxaVec2(400.0f, 300.0f);
        mouse.GetRecord().nButton = 0;
        m_window.MouseDown(mouse);
        EXPECT_EQ(m_window.m_nDragNavigation, 0) << bValid;
        EXPECT_FALSE(m_window.m_DisplaySystem.m_bMouseActionActive) << bValid;
    }
}
