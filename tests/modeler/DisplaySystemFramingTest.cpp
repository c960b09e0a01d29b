// Scene extents and framing: the bounds of the display list, zooming to everything and to the selection, the
// directions handed to the projections, the automatic clipping distances, and whether a view may see a box.
#include "DisplaySystemTestKit.h"
#include "ScriptedNode.h"
#include "TestDisplayObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/Navigation.h"
#include "tree_window/3d_display_system/Projection.h"

#include <cmath>

namespace
{
// A display object with a framing direction of its own.
class CFramingTestObject : public CTestDisplayObject
{
    public:
        using CTestDisplayObject::CTestDisplayObject;
        void GetFramingVectors(OxaVec3& vecDirection, OxaVec3& vecUp) override
        {
            vecDirection = m_vecDirection;
            vecUp = m_vecUp;
        }
        OxaVec3 m_vecDirection{0.0f, 1.0f, 0.5f};
        OxaVec3 m_vecUp{0.0f, 0.0f, 1.0f};
};

class DisplaySystemFraming : public CDisplaySystemTest
{
    protected:
        void SetUp() override { m_vecProjections = InstallRecordingProjections(); }

        static void ExpectVector(const OxaVec3& vecActual, const OxaVec3& vecExpected)
        {
            EXPECT_NEAR(vecActual.x, vecExpected.x, 1e-6f);
            EXPECT_NEAR(vecActual.y, vecExpected.y, 1e-6f);
            EXPECT_NEAR(vecActual.z, vecExpected.z, 1e-6f);
        }
        static void ExpectBox(const OxaBox& box, const OxaVec3& vecMin, const OxaVec3& vecMax)
        {
            ExpectVector(box.m_vecMin, vecMin);
            ExpectVector(box.m_vecMax, vecMax);
        }
        // The framings the projection at the position received.
        const std::vector<SRecordedFraming>& Framings(int nPosition) const
        {
            return m_vecProjections[nPosition]->m_vecFramings;
        }

        std::vector<CRecordingProjection*> m_vecProjections;
};

// The display system with its own projections: a perspective and plane views.
using DisplaySystemSight = CDisplaySystemTest;
} // namespace

TEST_F(DisplaySystemFraming, APointObjectGetsATenthAroundItAndClippingFromItsDiagonal)
{
    CTestDisplayObject point("point");
    point.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(0, 0, 0)));
    m_view.m_vecDisplayObjects.push_back(&point);
    ExpectBox(m_view.ComputeSceneExtents(), OxaVec3(-0.1f, -0.1f, -0.1f), OxaVec3(0.1f, 0.1f, 0.1f));

    m_view.m_f3dIconScale = 2.0f;
    m_view.m_n3dIcons = 1;
    m_view.ZoomAll(false);
    const float fDiagonal = std::sqrt(0.12f);
    EXPECT_NEAR(m_view.m_fNearClip, 0.001f * fDiagonal, 1e-7f);
    EXPECT_NEAR(m_view.m_fFarClip, 12.0f * fDiagonal, 1e-5f);
    // No object has a size: the directions stay as they start, unnormalised.
    ASSERT_EQ(Framings(2).size(), 1u);
    EXPECT_EQ(Framings(2)[0].m_vecDirection, OxaVec3(1, -1, 0));
    EXPECT_EQ(Framings(2)[0].m_vecUp, OxaVec3(0.25f, 0.25f, 1));
    ExpectBox(Framings(2)[0].m_box, OxaVec3(-0.1f, -0.1f, -0.1f), OxaVec3(0.1f, 0.1f, 0.1f));
    EXPECT_TRUE(Framings(0).empty());
    EXPECT_TRUE(m_view.m_bViewChanged);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    for (const SViewportCamera* pView : m_view.m_apCameras)
    {
        EXPECT_EQ(pView->m_fIconScale, 2.0f);
        EXPECT_NEAR(pView->m_fIconDistance, m_view.m_fFarClip * 0.02f, 1e-6f);
        EXPECT_EQ(pView->m_nWindIconMode, 1);
    }
}

TEST_F(DisplaySystemFraming, AnEmptySceneFramesFiveTimesTheDefaultBoxAndKeepsTheClipping)
{
    ExpectBox(m_view.ComputeSceneExtents(), OxaVec3(-20, -20, -5), OxaVec3(20, 20, 50));
    m_view.ZoomAll(true);
    for (int nPosition = 0; nPosition < 4; ++nPosition)
    {
        ASSERT_EQ(Framings(nPosition).size(), 1u) << nPosition;
        ExpectBox(Framings(nPosition)[0].m_box, OxaVec3(-100, -100, -115), OxaVec3(100, 100, 160));
        EXPECT_EQ(Framings(nPosition)[0].m_vecDirection, OxaVec3(1, -1, 0));
        EXPECT_EQ(Framings(nPosition)[0].m_vecUp, OxaVec3(0.25f, 0.25f, 1));
        EXPECT_EQ(Framings(nPosition)[0].m_fMargin, 1.0f);
    }
    EXPECT_EQ(m_view.m_fNearClip, 0.1f);
    EXPECT_EQ(m_view.m_fFarClip, 100.0f);
}

TEST_F(DisplaySystemFraming, AnObjectOfSizeIsSeenAcrossXYWithItsOwnElevation)
{
    CTestDisplayObject object("object");
    object.SetBoundingBox(OxaBox(OxaVec3(-1, -1, 0), OxaVec3(1, 1, 4)));
    m_view.m_vecDisplayObjects.push_back(&object);
    m_view.m_fZoomSelectedBias = 1.5f;
    m_view.ZoomAll(false);
    ASSERT_EQ(Framings(2).size(), 1u);
    ExpectVector(Framings(2)[0].m_vecDirection, OxaVec3(1, -1, 0) * (1.0f / std::sqrt(2.0f)));
    ExpectVector(Framings(2)[0].m_vecUp, OxaVec3(0, 0.1f, 2) * (1.0f / std::sqrt(4.01f)));
    EXPECT_EQ(Framings(2)[0].m_fMargin, 1.5f);
    EXPECT_NEAR(m_view.m_fFarClip, 12.0f * std::sqrt(24.0f), 1e-4f);

    // An object that prefers another view keeps only its elevation; the largest model object decides.
    CFramingTestObject larger("larger");
    larger.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(3, 3, 3)));
    CFramingTestObject helper("helper");
    helper.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(9, 9, 9)));
    helper.m_bModelObject = false;
    helper.m_vecDirection = OxaVec3(0, 0, -1);
    larger.LinkTo(&object, true);
    m_view.m_vecDisplayObjects.push_back(&helper);
    m_view.ZoomAll(false);
    ASSERT_EQ(Framings(2).size(), 2u);
    ExpectVector(Framings(2)[1].m_vecDirection, OxaVec3(1, -1, 0.5f) * (1.0f / std::sqrt(2.25f)));
    larger.LinkTo(nullptr, true);
}

TEST_F(DisplaySystemFraming, WhileADocumentLoadsTheViewIsFramedButTheClippingStays)
{
    CTestDisplayObject object("object");
    object.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 1, 1)));
    m_view.m_vecDisplayObjects.push_back(&object);
    m_sysApp.m_bLoading = true;
    m_view.ZoomAll(true);
    EXPECT_EQ(Framings(3).size(), 1u);
    EXPECT_EQ(m_view.m_fNearClip, 0.1f);
    EXPECT_EQ(m_view.m_fFarClip, 100.0f);
}

TEST_F(DisplaySystemFraming, ALockedCurrentViewStopsBothZooms)
{
    CTestDisplayObject object("object");
    object.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 1, 1)));
    object.SetSelected(true);
    m_view.m_vecDisplayObjects.push_back(&object);
    m_view.m_apProjections[2]->m_bLocked = true;
    m_view.ZoomAll(true);
    m_view.ZoomSelected(true);
    for (int nPosition = 0; nPosition < 4; ++nPosition)
        EXPECT_TRUE(Framings(nPosition).empty()) << nPosition;
    EXPECT_FALSE(m_view.m_bViewChanged);
    EXPECT_EQ(m_view.m_fFarClip, 100.0f);
}

TEST_F(DisplaySystemFraming, TheModelCountsByItsOwnBoxNotByItsNodes)
{
    CTreeModel& model = m_owner.GetModel();
    model.SetBoundingBox(OxaBox(OxaVec3(-2, -3, 0), OxaVec3(2, 3, 10)));
    m_view.m_vecDisplayObjects.push_back(&model);
    ExpectBox(m_view.ComputeSceneExtents(), OxaVec3(-2, -3, 0), OxaVec3(2, 3, 10));
    model.SetBoundingBox(OxaBox());
    ExpectBox(m_view.ComputeSceneExtents(), OxaVec3(-20, -20, -5), OxaVec3(20, 20, 50));
}

TEST_F(DisplaySystemFraming, ZoomSelectedFramesTheSelectionTurnedByTheFirstSelectedObject)
{
    CTestDisplayObject scene("scene");
    scene.SetBoundingBox(OxaBox(OxaVec3(-10, -10, 0), OxaVec3(10, 10, 10)));
    CTestDisplayObject selected("selected");
    selected.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 2, 4)));
    selected.SetTranslation(OxaVec3(5, 0, 0));
    selected.SetRotation(OxaVec4(0, 0, 1, 90));
    selected.SetSelected(true);
    m_view.m_vecDisplayObjects = {&scene, &selected};
    m_view.UpdateWorldMatrices(&selected, OxaMatrix4());
    m_view.ZoomSelected(false);

    ASSERT_EQ(Framings(2).size(), 1u);
    const SRecordedFraming& framing = Framings(2)[0];
    EXPECT_TRUE(framing.m_bToBox);
    // The box turned a quarter about z and moved by 5 along x.
    ExpectBox(framing.m_box, OxaVec3(3, 0, 0), OxaVec3(5, 1, 4));
    // (1, 0, 0) and (0, 1, 1) turned by the quarter turn, without the translation.
    ExpectVector(framing.m_vecDirection, OxaVec3(0, 1, 0));
    ExpectVector(framing.m_vecUp, OxaVec3(-1, 0, 1) * (1.0f / std::sqrt(2.0f)));
    EXPECT_TRUE(m_view.m_bViewChanged);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 0); // the callers ask for the redraw
    const float fDiagonal = std::sqrt(20.0f * 20.0f * 2.0f + 10.0f * 10.0f);
    EXPECT_NEAR(m_view.m_fFarClip, 12.0f * fDiagonal, 1e-3f);
}

TEST_F(DisplaySystemFraming, ZoomSelectedFramesTheNodeUnderEditOrTheSelectedGeneratorsNodes)
{
    CTreeModel& model = m_owner.GetModel();
    CGenerator generator(&model);
    CScriptedNode first("first");
    CScriptedNode second("second");
    first.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 1, 1)));
    second.SetBoundingBox(OxaBox(OxaVec3(2, 2, 2), OxaVec3(3, 3, 5)));
    generator.m_vecNodes = {&first, nullptr, &second};
    generator.SetSelected(true);
    model.m_vecGenerators.push_back(&generator);
    // The model must not keep the test's generator and node beyond the test.
    struct SModelRestore
    {
            CTreeModel& m_model;
            ~SModelRestore()
            {
                m_model.m_pEditNode = nullptr;
                m_model.m_vecGenerators.pop_back();
            }
    } restore{model};
    CTestDisplayObject selected("selected");
    selected.SetBoundingBox(OxaBox(OxaVec3(-4, 0, 0), OxaVec3(-3, 1, 1)));
    selected.SetSelected(true);
    m_view.m_vecDisplayObjects = {&selected};

    m_view.ZoomSelected(true);
    ASSERT_EQ(Framings(0).size(), 1u);
    ExpectBox(Framings(0)[0].m_box, OxaVec3(-4, 0, 0), OxaVec3(3, 3, 5));
    EXPECT_EQ(Framings(3).size(), 1u);

    // The node under edit stands for the generators, even with other objects selected.
    model.m_pEditNode = &second;
    m_view.ZoomSelected(false);
    ASSERT_EQ(Framings(2).size(), 2u);
    ExpectBox(Framings(2)[1].m_box, OxaVec3(-4, 0, 0), OxaVec3(3, 3, 5));
    selected.SetSelected(false);
    m_view.ZoomSelected(false);
    ASSERT_EQ(Framings(2).size(), 3u);
    ExpectBox(Framings(2)[2].m_box, OxaVec3(2, 2, 2), OxaVec3(3, 3, 5));
    // With the selection's largest object gone the framing keeps its starting directions.
    EXPECT_EQ(Framings(2)[2].m_vecDirection, OxaVec3(1, 0, 0));
    EXPECT_EQ(Framings(2)[2].m_vecUp, OxaVec3(0, 1, 2));
}

TEST_F(DisplaySystemFraming, AnEmptySelectionOnlyRefreshesTheStoredExtents)
{
    CTestDisplayObject object("object");
    object.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(0, 2, 2)));
    m_view.m_vecDisplayObjects = {&object};
    m_view.ZoomSelected(true);
    for (int nPosition = 0; nPosition < 4; ++nPosition)
        EXPECT_TRUE(Framings(nPosition).empty());
    ExpectBox(m_view.m_boxSceneExtents, OxaVec3(-0.1f, 0, 0), OxaVec3(0.1f, 2, 2));
    EXPECT_FALSE(m_view.m_bViewChanged);
    EXPECT_EQ(m_view.m_fFarClip, 100.0f);
}

TEST_F(DisplaySystemSight, APerspectiveMaySeeOnlyBoxesWithinItsFrustumAndClippingPair)
{
    int nPerspective = -1;
    int nPlane = -1;
    for (int nPosition = 0; nPosition < C3dDisplaySystem::c_nPositions; ++nPosition)
        (m_view.m_apProjections[nPosition]->GetProjectionType() == 0 ? nPerspective : nPlane) = nPosition;
    ASSERT_GE(nPerspective, 0);
    ASSERT_GE(nPlane, 0);
    // 50 units in front of the origin, looking level along +Y with a 45 degree field of view and aspect 1.
    auto* pCamera = dynamic_cast<C3dCamera*>(m_view.m_apProjections[nPerspective]->GetCamera());
    ASSERT_NE(pCamera, nullptr);
    pCamera->SetTranslation(OxaVec3(0, -50, 0));
    pCamera->GetNavigation()->SetPivotAndApply(OxaVec3(0, 0, 0));
    m_view.m_fNearClip = 0.1f;
    m_view.m_fFarClip = 100.0f;

    const auto cube = [](float x, float y, float z, float h) {
        return OxaBox(OxaVec3(x - h, y - h, z - h), OxaVec3(x + h, y + h, z + h));
    };
    struct SCase
    {
            const char* m_szName;
            OxaBox m_box;
            bool m_bAutomatic;
            float m_fFar; // the automatic far distance, or the manual one
            bool m_bSeen;
    };
    const SCase aCases[] = {
        {"at the pivot", cube(0, 0, 0, 1), true, 100.0f, true},
        {"beyond the automatic far plane", cube(0, 81, 0, 1), true, 100.0f, false},
        {"within a farther automatic plane", cube(0, 81, 0, 1), true, 200.0f, true},
        {"within the manual far plane", cube(0, 81, 0, 1), false, 150.0f, true},
        {"beyond the manual far plane", cube(0, 81, 0, 1), false, 120.0f, false},
        {"behind the eye", cube(0, -70, 0, 1), true, 100.0f, false},
        {"off to the side", cube(40, 0, 0, 1), true, 100.0f, false},
        {"above the view", cube(0, 0, 40, 1), true, 100.0f, false},
        {"around the eye", cube(0, -50, 0, 1), true, 100.0f, true},
        {"reaching into the view from the side", OxaBox(OxaVec3(10, -1, -1), OxaVec3(60, 1, 1)), true, 100.0f, true},
        {"invalid", OxaBox(), true, 100.0f, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        m_view.m_bAutomaticClipping = c.m_bAutomatic;
        (c.m_bAutomatic ? m_view.m_fFarClip : m_view.m_fManualFarClip) = c.m_fFar;
        EXPECT_EQ(m_view.ViewportMaySee(nPerspective, c.m_box), c.m_bSeen);
    }
    // A plane view has no frustum of its own to judge by.
    EXPECT_TRUE(m_view.ViewportMaySee(nPlane, cube(0, -70, 0, 1)));
}
