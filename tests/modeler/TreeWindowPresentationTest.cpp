// The tree window without a display: which of its properties the pane shows and with which tooltips and filters,
// its clear colour, and how its view follows a scaled scene.
#include "ModelFolderSysApp.h"
#include "TestDisplayObject.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Checks what a tree window tells the property pane and how a scene scale reaches its view, with
// no window shown. The tests look properties up by their full name, group and label joined by
// colons, and then question the window or change the value. The two scaling tests share a pattern:
// prepare properties, cameras and display list, clear the application's record, call the scaling
// once, then compare the view and the undo steps. One runs with automatic clipping planes and a
// model to fit, the other with manual planes and nothing to display.
class TreeWindowPresentationTest : public ::testing::Test
{
    protected:
        // An unknown name is reported with its text and null is returned. The check is non-fatal
        // because gtest's fatal assertions need a function returning void, so callers that use the
        // result directly rely on the name existing.
        OxaProperty* Property(const char* szName)
        {
            OxaProperty* pProperty = m_window.FindProperty(szName);
            EXPECT_NE(pProperty, nullptr) << szName;
            return pProperty;
        }

        CModelFolderSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
};

TEST_F(TreeWindowPresentationTest, PaneShowsExactlyTheUserFacingWindowProperties)
{
    std::vector<std::string> vecShown;
    // Null entries in the window's list are skipped before the visibility question is put.
    for (OxaProperty* pProperty : m_window.m_vecProperties)
        if (pProperty != nullptr && m_window.IsPropertyVisible(pProperty))
            vecShown.push_back(pProperty->GetName());
    // This list is exact: a property that newly becomes visible fails the test just as a missing
    // one does, so it has to be updated along with the window's properties.
    const std::vector<std::string> vecExpected = {"General Rendering:3D icon scale",
                                                  "General Rendering:Normals scale",
                                                  "General Rendering:Anisotropic filtering",
                                                  "Manipulator:Mode",
                                                  "Manipulator:Coordinate system",
                                                  "Manipulator:Size scale",
                                                  "Viewport:Layout",
                                                  "Viewport:Background:Color",
                                                  "Viewport:Grid lines color",
                                                  "Viewport:Grid spacing",
                                                  "User Shader Constant 1:X",
                                                  "User Shader Constant 1:Y",
                                                  "User Shader Constant 1:Z",
                                                  "User Shader Constant 1:W",
                                                  "Viewport:Background:Image",
                                                  "Viewport:Background:Style",
                                                  "Screenshot Safe Frame:Show",
                                                  "Screenshot Safe Frame:Width",
                                                  "Screenshot Safe Frame:Height",
                                                  "Viewport:Lightmap view %",
                                                  "Viewport:Background:Panorama Adjustments:Brightness",
                                                  "Viewport:Background:Panorama Adjustments:Contrast",
                                                  "Viewport:Background:Panorama Adjustments:Rotation"};
    // Both lists are sorted copies, so the order in which the window holds its properties does not
    // matter, while a name listed twice still would.
    std::vector<std::string> vecSortedShown = vecShown;
    std::vector<std::string> vecSortedExpected = vecExpected;
    std::sort(vecSortedShown.begin(), vecSortedShown.end());
    std::sort(vecSortedExpected.begin(), vecSortedExpected.end());
    EXPECT_EQ(vecSortedShown, vecSortedExpected);

    // The name test holds for properties of other objects too; others are shown.
    CTestDisplayObject other("other", false, false);
    // The two properties are alike in type and owner and differ in their group name alone, so the
    // different answers can only come from the name.
    OxaProperty* pMisc = other.AddProperty("Miscellaneous:Note", OxaProperty::eTypeInteger, true);
    OxaProperty* pPlain = other.AddProperty("Plain:Note", OxaProperty::eTypeInteger, true);
    EXPECT_FALSE(m_window.IsPropertyVisible(pMisc));
    EXPECT_TRUE(m_window.IsPropertyVisible(pPlain));
}

TEST_F(TreeWindowPresentationTest, TooltipsFiltersAndClearColour)
{
    EXPECT_EQ(m_window.GetPropertyTooltip(Property("General Rendering:3D icon scale")),
              "Scales the size of all 3D icons");
    EXPECT_EQ(m_window.GetPropertyTooltip(Property("Viewport:Grid:Apply changes to all projections")),
              "When enabled, changes go to all viewports -- not just the active one");
    EXPECT_EQ(m_window.GetPropertyTooltip(Property("Hover:Y")),
              "The Y coordinate of the pointer relative to the window (measured in )");
    // Without a row of its own, or without a property: the container's text.
    OxaProperty* pOverlay = Property("Viewport:Show overlay");
    // The qualified call bypasses the window's own override and gives the base class text, which
    // the override is expected to fall back on, for a null property too.
    EXPECT_EQ(m_window.GetPropertyTooltip(pOverlay), m_window.OxaPropertyContainer::GetPropertyTooltip(pOverlay));
    EXPECT_EQ(m_window.GetPropertyTooltip(nullptr), m_window.OxaPropertyContainer::GetPropertyTooltip(nullptr));

    const std::string strFilter = m_window.GetPropertyFileFilter(Property("Viewport:Background:Image"));
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(strFilter.rfind("Images (*.bmp *.exr *.gif *.hdr", 0), 0u);
    // Entries are separated by a double semicolon. The first one, the general image entry, must
    // not offer dds files; they have an entry of their own further on.
    const std::string strFirst = strFilter.substr(0, strFilter.find(";;"));
    EXPECT_EQ(strFirst.find("*.dds"), std::string::npos);
    EXPECT_NE(strFilter.find("Direct Draw Surface (*.dds)"), std::string::npos);
    EXPECT_EQ(strFilter.substr(strFilter.size() - 2), ";;");
    EXPECT_EQ(m_window.GetPropertyFileFilter(Property("Viewport:Camera FBX file")), "");

    const OxaVec4 colClear = m_window.GetClearColor();
    // The colour is kept as fractions of 255, so 111 becomes about 0.435.
    EXPECT_FLOAT_EQ(colClear.x, 111.0f / 255.0f);
    EXPECT_FLOAT_EQ(colClear.y, 126.0f / 255.0f);
    EXPECT_FLOAT_EQ(colClear.z, 142.0f / 255.0f);
    EXPECT_FLOAT_EQ(colClear.w, 1.0f);
}

TEST_F(TreeWindowPresentationTest, SceneScaleScalesIconsCamerasAndPlanes)
{
    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    // The model's box has a diagonal of 100.
    const float fSide = 100.0f / std::sqrt(3.0f);
    // A cube with side s has the diagonal s times the root of 3, so a side of about 57.74 gives
    // the 100 that the far plane expected below depends on.
    m_window.GetModel().SetBoundingBox(OxaBox(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(fSide, fSide, fSide)));
    // The planes are fitted to what is in the display list. With an empty list they would stay as
    // they are, as the next test shows.
    m_window.AddDisplayObject(&m_window.GetModel());
    Property("General Rendering:3D icon scale")->SetAsFloat(2.0);
    std::vector<OxaVec3> vecBefore;
    // Only projections of type 0 are recorded. The loop after the scaling uses the same filter in
    // the same order, which is what lets a running index pair each camera with its old position.
    for (CProjection* pProjection : view.m_apProjections)
        if (pProjection != nullptr && pProjection->GetProjectionType() == 0)
        {
            // Each camera stands off the origin by a distance of its own.
            pProjection->GetCamera()->SetTranslation(OxaVec3(10.0f + float(vecBefore.size()), 0.0f, 5.0f));
            vecBefore.push_back(pProjection->GetCamera()->GetTranslation());
        }
    ASSERT_FALSE(vecBefore.empty());
    // A camera near the origin would hardly move when its distance is doubled, and the comparison
    // would prove nothing.
    ASSERT_GT(vecBefore.front().Length(), 1.0f);
    // Clearing after the preparation means that the single undo step counted below comes from the
    // scaling call.
    m_sysApp.Clear();

    m_window.ApplySceneScale("Arbitrary scene scale", 2.0f);

    EXPECT_FLOAT_EQ(Property("General Rendering:3D icon scale")->GetFloat(), 4.0f);
    size_t nPerspective = 0;
    for (CProjection* pProjection : view.m_apProjections)
        if (pProjection != nullptr && pProjection->GetProjectionType() == 0)
        {
            const OxaVec3 vecAfter = pProjection->GetCamera()->GetTranslation();
            // The distance from the origin doubles with the factor: the first camera, at 10, 0, 5,
            // goes from about 11.18 to 22.36.
            EXPECT_NEAR(vecAfter.Length(), 2.0f * vecBefore[nPerspective].Length(), 1e-3f);
            ++nPerspective;
        }
    EXPECT_NEAR(view.m_fNearClip, 0.1f, 1e-4f);
    EXPECT_NEAR(view.m_fFarClip, 1200.0f, 1e-2f);
    // Each camera holds the view's planes multiplied by the view's own near and far factors, so
    // the expectation is built from those instead of assuming they are 1.
    for (SViewportCamera* pCamera : view.m_apCameras)
    {
        EXPECT_TRUE(pCamera->m_bAutomaticClipping);
        EXPECT_NEAR(pCamera->m_fClipNear, 0.1f * view.m_fNearClipScale, 1e-4f);
        EXPECT_NEAR(pCamera->m_fClipFar, 1200.0f * view.m_fFarClipScale, 1e-2f);
    }
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "Arbitrary scene scale");
    // The window has several bases, and a pointer to one of them may differ from the window's own
    // address. The cast makes both sides refer to the same base.
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_pObject, static_cast<OxaSandboxIcon*>(&m_window));
}

TEST_F(TreeWindowPresentationTest, SceneScaleManualPlanesAndBoundedIconScale)
{
    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    Property("Frustum:Automatic clipping planes")->SetInt(0);
    Property("Frustum:Manual near clipping plane")->SetAsFloat(0.5);
    Property("Frustum:Manual far clipping plane")->SetAsFloat(77.0);
    Property("General Rendering:3D icon scale")->SetAsFloat(0.001);
    // Called once, after the last property is set, so that the window takes over the four values
    // together.
    m_window.PropertiesChanged();
    view.m_vecDisplayObjects.clear();
    // A recognisable value is planted here so that any refit of the automatic pair would show.
    view.m_fNearClip = 0.25f;
    m_sysApp.Clear();

    // Nothing in the display list: the automatic pair stays; a factor far below the bound stores the bound.
    m_window.ApplySceneScale("Scene unit conversion", 0.0000001f);

    EXPECT_FLOAT_EQ(view.m_fNearClip, 0.25f);
    for (SViewportCamera* pCamera : view.m_apCameras)
    {
        // The manual planes are not multiplied by the factor: 0.5 and 77 come through a scaling by
        // one ten-millionth unchanged.
        EXPECT_FALSE(pCamera->m_bAutomaticClipping);
        EXPECT_FLOAT_EQ(pCamera->m_fClipNear, 0.5f);
        EXPECT_FLOAT_EQ(pCamera->m_fClipFar, 77.0f);
    }
    OxaProperty* pIconScale = Property("General Rendering:3D icon scale");
    // The product, 0.001 times 0.0000001, lies far below the property's minimum, so the minimum
    // itself is what gets stored.
    EXPECT_FLOAT_EQ(pIconScale->GetFloat(), pIconScale->GetMinimum());

    // A factor of 1 changes nothing, and is still one undo step.
    m_sysApp.Clear();
    m_window.ApplySceneScale("Scene unit conversion", 1.0f);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
}
} // namespace
