// The tree window's slots, view commands and services without a display: what each answers and what it leaves.
#include "RecordingSysApp.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/TreeWindow.h"

#include <QMetaMethod>
#include <gtest/gtest.h>

namespace
{
class CWindowServicesSysApp : public CRecordingSysApp
{
    public:
        void ShowWindowProperties() override { ++m_nWindowProperties; }
        bool IsLoadingDocument() override { return m_bLoading; }
        bool IsSpaceDown() override { return m_bSpace; }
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
