// CTransformManipulator without GL: placement over its targets, the handles' pick segments and picking, the start
// of a drag with its undo steps, the drag steps (translate with snapping, the rotations, scale) and the orient
// command, on viewport records with known matrices.
#include "tree_window/3d_display_system/TransformManipulator.h"
#include "ControlPointSequence.h"
#include "DisplaySystemTestKit.h"
#include "RecordingSysApp.h"
#include "TestDisplayObject.h"
#include "forces/ControlPoint.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "tree_window/3d_display_system/HeightRuler.h"
#include "wind/Fan.h"

#include <GL/glu.h>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using M = CTransformManipulator;

class CPixelRatioSysApp : public CRecordingSysApp
{
    public:
        float GetDevicePixelRatio(bool) override { return m_fRatio; }
        float m_fRatio = 1.0f;
};

// A camera that orients itself from its position (a target camera).
class CTargetCamera : public Oxa3dCamera
{
    public:
        CTargetCamera() { CreateTransformProperties(true, true); }
        SGuid GetClassGuid() const override { return SGuid::FromHalves(0x0d15b1a7000000aaull, 0x00000000000000a3ull); }
        std::string GetClassName() const override { return "TargetCamera"; }
        void ApplyView(SViewportCamera*) override {}
        bool OrientsFromPosition() override { return true; }
};

// The owner of hand-drawn control points, with its edits recorded and not applied.
class CPointOwner : public CBranchNode
{
    public:
        OxaVec3 MoveControlPoint(int, const OxaVec3& vecDelta) override { return vecDelta; }
        bool AllowsFirstControlPointToMove() const override { return true; }
        void InvalidateGeometry() override {}
};

// An 800 × 600 viewport looking from the eye at the target with Z up: perspective (near 1, far 100), or orthographic
// over 8 × 6 world units (100 pixels per unit).
SViewportCamera MakeView(const OxaVec3& vecEye, const OxaVec3& vecTarget, bool bOrthographic)
{
    SViewportCamera view;
    view.m_nViewportWidth = view.m_nViewportSizeWidth = 800;
    view.m_nViewportHeight = view.m_nViewportSizeHeight = 600;
    view.m_fClipNear = 1.0f;
    view.m_fClipFar = 100.0f;
    OxaMatrix4 matModelView;
    matModelView.LookAt(vecEye, vecTarget, OxaVec3(0, 0, 1));
    for (int i = 0; i < 16; ++i)
        view.m_adModelView[i] = matModelView.m[i];
    view.m_matCamera = matModelView;
    OxaMatrix4 matInverse = matModelView;
    matInverse.Invert();
    view.m_matView = matInverse;
    view.m_vecCameraPosition = vecEye;
    view.m_vecCameraRight = OxaVec3(matInverse.m[0], matInverse.m[1], matInverse.m[2]);
    view.m_vecCameraUp = OxaVec3(matInverse.m[4], matInverse.m[5], matInverse.m[6]);
    view.m_vecViewDirection = OxaVec3(-matInverse.m[8], -matInverse.m[9], -matInverse.m[10]);
    double ad[16] = {};
    if (bOrthographic)
    {
        // glOrtho(-4, 4, -3, 3, 1, 100)
        ad[0] = 2.0 / 8.0;
        ad[5] = 2.0 / 6.0;
        ad[10] = -2.0 / 99.0;
        ad[14] = -101.0 / 99.0;
        ad[15] = 1.0;
    }
    else
    {
        // gluPerspective(45, 4/3, 1, 100)
        const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
        ad[0] = f / (4.0 / 3.0);
        ad[5] = f;
        ad[10] = -101.0 / 99.0;
        ad[11] = -1.0;
        ad[14] = -200.0 / 99.0;
    }
    for (int i = 0; i < 16; ++i)
    {
        view.m_adProjection[i] = ad[i];
        view.m_afProjection[i] = static_cast<float>(ad[i]);
    }
    view.m_bOrthographic = bOrthographic;
    return view;
}

// The window position of a world point.
OxaVec2 Project(const SViewportCamera& view, const OxaVec3& p)
{
    const GLint anViewport[4] = {0, 0, 800, 600};
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    gluProject(p.x, p.y, p.z, view.m_adModelView, view.m_adProjection, anViewport, &x, &y, &z);
    return OxaVec2(static_cast<float>(x), static_cast<float>(y));
}

// Stores the world matrices of an object and its parent chain from their local matrices.
void StoreWorld(OxaDisplayObject& object)
{
    OxaMatrix4 matWorld;
    object.GetMatrix(matWorld);
    for (OxaDisplayObject* pParent = object.GetParent(); pParent != nullptr; pParent = pParent->GetParent())
    {
        OxaMatrix4 matParent;
        pParent->GetMatrix(matParent);
        matWorld = MultiplyMatrix4x4(matParent, matWorld);
    }
    object.SetWorldMatrix(matWorld);
}

float AxisLength(const OxaMatrix4& mat, int nAxis)
{
    return OxaVec3(mat.m[4 * nAxis], mat.m[4 * nAxis + 1], mat.m[4 * nAxis + 2]).Length();
}

void ExpectNear(const OxaVec3& a, const OxaVec3& b, float fTolerance, const char* szWhat)
{
    EXPECT_NEAR(a.x, b.x, fTolerance) << szWhat;
    EXPECT_NEAR(a.y, b.y, fTolerance) << szWhat;
    EXPECT_NEAR(a.z, b.z, fTolerance) << szWhat;
}

class TransformManipulator : public ::testing::Test
{
    protected:
        // A press (or move) at the window position.
        OxaMouseState& At(float x, float y)
        {
            m_mouse.GetRecord().vecPosition = OxaVec2(x, y);
            return m_mouse;
        }
        OxaMouseState& At(const OxaVec2& v) { return At(v.x, v.y); }

        CPixelRatioSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        M m_gizmo;
        OxaMouseState m_mouse;
        // Seen from the front and a little above, perspective.
        SViewportCamera m_view = MakeView(OxaVec3(0, -10, 5), OxaVec3(0, 0, 0), false);
        // Seen straight from the front, orthographic: 100 pixels per unit, the origin at (400, 300).
        SViewportCamera m_front = MakeView(OxaVec3(0, -10, 0), OxaVec3(0, 0, 0), true);
};
} // namespace

TEST_F(TransformManipulator, SeveralTargetsUnderTurnedParentsTakeWorldAxesAtTheirMean)
{
    CTestDisplayObject parentA("pa");
    CTestDisplayObject parentB("pb");
    CTestDisplayObject a("a");
    CTestDisplayObject b("b");
    parentA.AddChild(&a);
    parentB.AddChild(&b);
    parentA.SetRotation(OxaVec4(0, 0, 1, 90));
    parentB.SetRotation(OxaVec4(1, 0, 0, 45));
    a.SetTranslation(OxaVec3(2, 0, 0)); // world (0, 2, 0)
    b.SetTranslation(OxaVec3(0, 0, 0));
    parentB.SetTranslation(OxaVec3(4, 0, 0)); // world (4, 0, 0)
    StoreWorld(a);
    StoreWorld(b);
    m_gizmo.m_eCoordinateSystem = M::eLocal;
    m_gizmo.Place(m_view, {&a, &b});
    ASSERT_EQ(m_gizmo.m_vecTargets.size(), 2u);
    ExpectNear(m_gizmo.m_vecPosition, OxaVec3(2, 1, 0), 1e-5f, "the mean position");
    const OxaMatrix4 matIdentity;
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(m_gizmo.m_matFrame.m[i], matIdentity.m[i], 1e-6f) << "element " << i;
    EXPECT_FALSE(m_gizmo.m_vecHitSegments.empty());
}

TEST_F(TransformManipulator, LocalFrameCarriesTheParentsScaleAndTheDrawingFrameDoesNot)
{
    CTestDisplayObject parent("p");
    CTestDisplayObject child("c");
    parent.AddChild(&child);
    parent.GetTransformProperty(OxaTransform::eScaleX)->SetAsFloat(2.0);
    StoreWorld(child);
    m_gizmo.m_eCoordinateSystem = M::eLocal;
    m_gizmo.Place(m_view, {&child});
    EXPECT_NEAR(AxisLength(m_gizmo.m_matFrame, 0), 2.0f, 1e-5f);
    EXPECT_NEAR(AxisLength(m_gizmo.m_matDraw, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(AxisLength(m_gizmo.m_matDraw, 1), 1.0f, 1e-5f);
    // The handles keep their screen size: an axis handle is 100 pixels long.
    const float fPixels = (Project(m_view, m_gizmo.m_vecPosition + m_view.m_vecCameraRight * m_gizmo.m_fSize) -
                           Project(m_view, m_gizmo.m_vecPosition))
                              .Length();
    EXPECT_NEAR(fPixels, 100.0f, 0.5f);
}

TEST_F(TransformManipulator, TheLightAndTheWindStandInTheUpperRightCornerAtHalfSizeFollowingThePixelRatio)
{
    CViewTestOwner owner;
    CTreeModel& model = owner.GetModel();
    ASSERT_NE(model.m_pLight, nullptr);
    ASSERT_NE(model.m_pFan, nullptr);
    m_gizmo.m_uiGizmoMode = M::c_uiRotate; // the two turn only
    for (const float fRatio : {1.0f, 2.0f})
        for (OxaDisplayObject* pObject :
             {static_cast<OxaDisplayObject*>(model.m_pLight), static_cast<OxaDisplayObject*>(model.m_pFan)})
        {
            m_sysApp.m_fRatio = fRatio;
            m_gizmo.Place(m_view, {pObject});
            ASSERT_EQ(m_gizmo.m_vecTargets.size(), 1u);
            const float fBelow = pObject == model.m_pFan ? 65.0f * fRatio : 0.0f;
            const OxaVec2 vecWindow = Project(m_view, m_gizmo.m_vecPosition);
            EXPECT_NEAR(vecWindow.x, 800.0f - 32.0f * fRatio, 0.05f) << pObject->GetName() << " ratio " << fRatio;
            EXPECT_NEAR(vecWindow.y, 600.0f - 32.0f * fRatio - fBelow, 0.05f) << pObject->GetName();
            const float fCorner = m_gizmo.m_fSize;
            CTestDisplayObject plain;
            plain.SetTranslation(m_gizmo.m_vecPosition);
            StoreWorld(plain);
            m_gizmo.Place(m_view, {&plain});
            EXPECT_NEAR(fCorner / m_gizmo.m_fSize, 0.5f, 1e-3f) << pObject->GetName() << " ratio " << fRatio;
        }
}

TEST_F(TransformManipulator, ControlPointsPlaceTheGizmoOnTheirFirstPointOnTheCurveAndATangentAloneDoesNotTurn)
{
    CPointOwner owner;
    CControlPointSequence points(&owner, nullptr,
                                 {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
    for (size_t i = 0; i < points.size(); ++i)
        StoreWorld(points[i]);
    CTestDisplayObject force("force");
    force.SetTranslation(OxaVec3(9, 9, 9));
    StoreWorld(force);
    // Main points are 0, 3 and 6: of 6, 4 (a handle) and 3, the gizmo stands on 3.
    m_gizmo.Place(m_view, {&force, &points[6], &points[4], &points[3]});
    ASSERT_EQ(m_gizmo.m_vecTargets.size(), 4u);
    ExpectNear(m_gizmo.m_vecPosition, points[3].GetTranslation(), 1e-6f, "the lowest main point");

    m_gizmo.m_uiGizmoMode = M::c_uiRotate;
    m_gizmo.Place(m_view, {&points[4]});
    EXPECT_TRUE(m_gizmo.m_vecTargets.empty());
    EXPECT_TRUE(m_gizmo.m_vecHitSegments.empty());
    m_gizmo.Place(m_view, {&points[3]});
    EXPECT_EQ(m_gizmo.m_vecTargets.size(), 1u) << "a main point turns";
}

TEST_F(TransformManipulator, RingsPickOnlyOnTheirFrontHalfAndTheDiscAnswersInsideTheRings)
{
    CTestDisplayObject object;
    StoreWorld(object);
    m_gizmo.m_uiGizmoMode = 0x20; // the Z ring alone
    m_gizmo.Place(m_view, {&object});
    const float s = m_gizmo.m_fSize;
    const OxaVec2 vecCentre = Project(m_view, OxaVec3());
    const OxaVec2 vecFront = Project(m_view, OxaVec3(0, -s, 0));
    const OxaVec2 vecBack = Project(m_view, OxaVec3(0, s, 0));
    EXPECT_EQ(m_gizmo.PickHandle(static_cast<int>(vecFront.x), static_cast<int>(vecFront.y), false), M::eRotateZ);
    EXPECT_EQ(m_gizmo.m_nHoverHandle, M::eRotateZ);
    // The back of the ring lies inside the disc's reach: the disc answers there, never the ring.
    EXPECT_EQ(m_gizmo.PickHandle(static_cast<int>(vecBack.x), static_cast<int>(vecBack.y), false), M::eRotateTumble);
    // The disc's reach is 70 × size scale + 5 pixels, above and below the centre where no ring lies.
    const int nX = static_cast<int>(vecCentre.x);
    const int nY = static_cast<int>(vecCentre.y);
    EXPECT_EQ(m_gizmo.PickHandle(nX, nY + 74, false), M::eRotateTumble);
    EXPECT_EQ(m_gizmo.PickHandle(nX, nY + 76, false), 0);
    m_gizmo.m_fSizeScale = 0.5f;
    m_gizmo.Place(m_view, {&object});
    EXPECT_EQ(m_gizmo.PickHandle(nX, nY + 39, false), M::eRotateTumble);
    EXPECT_EQ(m_gizmo.PickHandle(nX, nY + 41, false), 0);
}

TEST_F(TransformManipulator, SizeScaleZeroLeavesOnlyTheDiscCentre)
{
    CTestDisplayObject object;
    StoreWorld(object);
    m_gizmo.m_fSizeScale = 0.0f;
    m_gizmo.m_uiGizmoMode = M::c_uiRotate;
    m_gizmo.Place(m_view, {&object});
    ASSERT_EQ(m_gizmo.m_vecHitSegments.size(), 1u);
    EXPECT_EQ(m_gizmo.m_vecHitSegments.front().m_nHandle, M::eRotateTumble);
    const OxaVec2 c = Project(m_view, OxaVec3());
    EXPECT_EQ(m_gizmo.PickHandle(static_cast<int>(c.x) + 4, static_cast<int>(c.y), false), M::eRotateTumble);
    EXPECT_EQ(m_gizmo.PickHandle(static_cast<int>(c.x) + 6, static_cast<int>(c.y), false), 0);
    for (const uint32_t uiMode : {M::c_uiTranslate, M::c_uiScale})
    {
        m_gizmo.m_uiGizmoMode = uiMode;
        m_gizmo.Place(m_view, {&object});
        EXPECT_TRUE(m_gizmo.m_vecHitSegments.empty()) << "mode " << uiMode;
    }
}

TEST_F(TransformManipulator, ScalePressesStartTheScaleHandlesAndRecordOneUndoStepEach)
{
    CTestDisplayObject object("o");
    StoreWorld(object);
    // Seen from a corner, so that no two handles overlap on screen.
    const SViewportCamera view = MakeView(OxaVec3(8, -10, 6), OxaVec3(0, 0, 0), false);
    m_gizmo.m_uiGizmoMode = M::c_uiScale;
    m_gizmo.Place(view, {&object});
    const float s = m_gizmo.m_fSize;
    const struct
    {
            OxaVec3 m_vecPoint;
            int m_nHandle;
    } aCases[] = {
        {{0.6f * s, 0, 0}, M::eScaleX},    {{0, 0.6f * s, 0}, M::eScaleY},   {{0, 0, 0.6f * s}, M::eScaleZ},
        {{s, 0.85f * s, 0}, M::eScaleXY},  {{0, s, 0.85f * s}, M::eScaleYZ}, {{0.85f * s, 0, s}, M::eScaleXZ},
        {{s, s, 0.85f * s}, M::eScaleXYZ},
    };
    for (const auto& c : aCases)
    {
        m_sysApp.Clear();
        EXPECT_EQ(m_gizmo.BeginDrag(view, At(Project(view, c.m_vecPoint))), c.m_nHandle);
        EXPECT_EQ(m_gizmo.m_nActiveHandle, c.m_nHandle);
        const auto vecSteps = m_sysApp.GetUndoSteps();
        ASSERT_EQ(vecSteps.size(), 1u) << "handle " << c.m_nHandle;
        EXPECT_EQ(vecSteps.front().m_pObject, &object);
        EXPECT_EQ(vecSteps.front().m_strDescription, "manipulation");
        m_gizmo.EndDrag();
    }
}

TEST_F(TransformManipulator, APressWhileThePreviousPlaneIsSeenEdgeOnStartsNothing)
{
    CTestDisplayObject object;
    StoreWorld(object);
    for (const uint32_t uiMode : {M::c_uiScale, M::c_uiRotate})
    {
        m_sysApp.Clear();
        m_gizmo.m_uiGizmoMode = uiMode;
        m_gizmo.Place(m_front, {&object});
        // The frame's XY plane, seen edge-on from the front.
        const OxaVec3 vecPoint =
            uiMode == M::c_uiScale ? OxaVec3(0.6f * m_gizmo.m_fSize, 0, 0) : OxaVec3(0, 0, m_gizmo.m_fSize * 0.98f);
        const OxaVec2 vecWindow = Project(m_front, vecPoint);
        EXPECT_NE(m_gizmo.PickHandle(static_cast<int>(vecWindow.x), static_cast<int>(vecWindow.y), false), 0);
        EXPECT_EQ(m_gizmo.BeginDrag(m_front, At(vecWindow)), 0) << "mode " << uiMode;
        EXPECT_EQ(m_gizmo.m_nActiveHandle, 0);
        EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    }
}

TEST_F(TransformManipulator, APressBesideTheHandlesOrWithoutTargetsStartsNothing)
{
    m_gizmo.m_nActiveHandle = M::eTranslateX;
    m_gizmo.Place(m_view, {});
    EXPECT_EQ(m_gizmo.BeginDrag(m_view, At(400, 300)), 0);
    EXPECT_EQ(m_gizmo.m_nActiveHandle, 0) << "no targets";
    CTestDisplayObject object;
    StoreWorld(object);
    m_gizmo.Place(m_view, {&object});
    EXPECT_EQ(m_gizmo.BeginDrag(m_view, At(20, 20)), 0) << "far from every handle";
    EXPECT_EQ(m_gizmo.m_nActiveHandle, 0);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

TEST_F(TransformManipulator, AnAxisPressTakesTheFramePlaneSeenMostFaceOn)
{
    CTestDisplayObject object;
    StoreWorld(object);
    // Seen from the side of +X: of the Y shaft's planes (XY and YZ) the YZ plane faces the viewer.
    const SViewportCamera view = MakeView(OxaVec3(10, -2, 3), OxaVec3(0, 0, 0), false);
    m_gizmo.Place(view, {&object});
    const OxaVec2 vecShaft = Project(view, OxaVec3(0, 0.6f * m_gizmo.m_fSize, 0));
    ASSERT_EQ(m_gizmo.BeginDrag(view, At(vecShaft)), M::eTranslateY);
    ExpectNear(m_gizmo.m_vecPlaneNormal, OxaVec3(1, 0, 0), 1e-6f, "the YZ plane");
}

TEST_F(TransformManipulator, ARotateAndTranslateGizmoLeavesThePlaneHandlesUnpicked)
{
    CTestDisplayObject object;
    StoreWorld(object);
    m_gizmo.m_uiGizmoMode = M::c_uiTranslate | M::c_uiRotate;
    const SViewportCamera view = MakeView(OxaVec3(8, -10, 6), OxaVec3(0, 0, 0), false);
    m_gizmo.Place(view, {&object});
    const float s = m_gizmo.m_fSize;
    const OxaVec2 vecBracket = Project(view, OxaVec3(s, 0.85f * s, 0));
    EXPECT_EQ(m_gizmo.PickHandle(static_cast<int>(vecBracket.x), static_cast<int>(vecBracket.y), false), 0);
}

TEST_F(TransformManipulator, TheDrawnOffsetFollowsTheParentsScaleOutsideGlobalCoordinates)
{
    CTestDisplayObject parent("p");
    CTestDisplayObject child("c");
    parent.AddChild(&child);
    parent.GetTransformProperty(OxaTransform::eScaleX)->SetAsFloat(2.0);
    parent.GetTransformProperty(OxaTransform::eScaleZ)->SetAsFloat(4.0);
    for (const int nSystem : {M::eGlobal, M::eParent})
    {
        child.SetTranslation(OxaVec3());
        StoreWorld(parent);
        StoreWorld(child);
        m_gizmo.m_eCoordinateSystem = nSystem;
        m_gizmo.Place(m_front, {&child});
        m_gizmo.m_nActiveHandle = M::eTranslateXZ;
        m_gizmo.m_vecPlaneNormal = OxaVec3(0, 1, 0);
        m_gizmo.m_vecPressMouse = OxaVec2(400, 300);
        m_gizmo.Drag(m_front, At(450, 350), 50, 50, SManipulatorSnap());
        // The readout holds e to two decimals; the tolerance allows for its rounding times the scale.
        float e[3] = {};
        ASSERT_EQ(std::sscanf(m_gizmo.m_strRelativeReadout.c_str(), "r[%f, %f, %f]", &e[0], &e[1], &e[2]), 3);
        ASSERT_GT(std::fabs(e[0]), 0.05f);
        ASSERT_GT(std::fabs(e[2]), 0.05f);
        const bool bGlobal = nSystem == M::eGlobal;
        EXPECT_NEAR(m_gizmo.m_vecDragOffset.x, e[0] * (bGlobal ? 1.0f : 2.0f), 0.03f) << "system " << nSystem;
        EXPECT_NEAR(m_gizmo.m_vecDragOffset.z, e[2] * (bGlobal ? 1.0f : 4.0f), 0.03f) << "system " << nSystem;
        m_gizmo.EndDrag();
    }
}

TEST_F(TransformManipulator, AGlobalTurnKeepsTheObjectsScale)
{
    CTestDisplayObject object;
    object.GetTransformProperty(OxaTransform::eScaleY)->SetAsFloat(2.0);
    object.GetTransformProperty(OxaTransform::eScaleZ)->SetAsFloat(3.0);
    StoreWorld(object);
    m_gizmo.m_uiGizmoMode = M::c_uiRotate;
    m_gizmo.m_eCoordinateSystem = M::eGlobal;
    m_gizmo.Place(m_view, {&object});
    m_gizmo.m_nActiveHandle = M::eRotateX;
    m_gizmo.m_vecSegmentDirection = OxaVec2(10, 0);
    m_gizmo.m_vecPressMouse = OxaVec2(400, 300);
    m_gizmo.Drag(m_view, At(490, 300), 90, 0, SManipulatorSnap());
    EXPECT_NEAR(object.GetRotation().w, 90.0f, 1e-3f);
    const OxaVec3 vecScale = object.GetScale();
    EXPECT_NEAR(vecScale.y / vecScale.x, 2.0f, 1e-4f);
    EXPECT_NEAR(vecScale.z / vecScale.x, 3.0f, 1e-4f);
}

TEST_F(TransformManipulator, AControlPointRecordsItsUndoStepOnItsNode)
{
    CPointOwner owner;
    CControlPointSequence points(&owner, nullptr, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    StoreWorld(points[3]);
    m_gizmo.Place(m_view, {&points[3]});
    const OxaVec3 p = points[3].GetTranslation();
    ASSERT_NE(m_gizmo.BeginDrag(m_view, At(Project(m_view, p + OxaVec3(0.6f * m_gizmo.m_fSize, 0, 0)))), 0);
    const auto vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 1u);
    EXPECT_EQ(vecSteps.front().m_pObject, &owner);
    EXPECT_EQ(vecSteps.front().m_strDescription, "cp manipulation");
}

TEST_F(TransformManipulator, TranslationSnapsByTruncatingSteps)
{
    const struct
    {
            float m_fValue;
            float m_fStep;
            float m_fExpected;
    } aCases[] = {{-0.8f, 0.5f, -0.5f}, {0.8f, 0.5f, 1.0f}, {-0.85f, 0.5f, -0.5f}, {0.74f, 0.5f, 0.5f},
                  {0.75f, 0.5f, 1.0f},  {0.3f, 0.0f, 0.3f}, {0.3f, -1.0f, 0.3f}};
    for (const auto& c : aCases)
        EXPECT_FLOAT_EQ(M::Snap(c.m_fValue, c.m_fStep), c.m_fExpected) << c.m_fValue << " step " << c.m_fStep;

    CTestDisplayObject object;
    StoreWorld(object);
    SManipulatorSnap snap;
    snap.m_bTranslate = true;
    snap.m_fTranslateStep = 0.5f;
    for (const auto& [fDx, fExpected] : {std::pair{-80.0f, -0.5f}, std::pair{80.0f, 1.0f}})
    {
        m_gizmo.Place(m_front, {&object});
        ASSERT_EQ(m_gizmo.BeginDrag(m_front, At(450, 300)), M::eTranslateX);
        m_gizmo.Drag(m_front, At(450 + fDx, 310), fDx, 10, snap);
        EXPECT_FLOAT_EQ(object.GetTranslation().x, fExpected);
        EXPECT_FLOAT_EQ(object.GetTranslation().z, 0.0f) << "the X handle moves along X only";
        EXPECT_EQ(m_gizmo.m_strRelativeReadout, fDx < 0 ? "r[-0.80, 0.00, 0.00]" : "r[0.80, 0.00, 0.00]");
        m_gizmo.EndDrag();
        object.SetTranslation(OxaVec3());
        StoreWorld(object);
    }
}

TEST_F(TransformManipulator, AChildOfASelectedParentIsCarriedNotMoved)
{
    CTestDisplayObject parent("p");
    CTestDisplayObject child("c");
    parent.AddChild(&child);
    child.SetTranslation(OxaVec3(0, 0, 1));
    parent.SetSelected(true);
    StoreWorld(parent);
    StoreWorld(child);
    m_gizmo.Place(m_front, {&parent, &child});
    m_gizmo.m_nActiveHandle = M::eTranslateX;
    m_gizmo.m_vecPlaneNormal = OxaVec3(0, 1, 0);
    m_gizmo.m_vecPressMouse = OxaVec2(400, 300);
    m_gizmo.Drag(m_front, At(450, 300), 50, 0, SManipulatorSnap());
    EXPECT_NEAR(parent.GetTranslation().x, 0.5f, 1e-4f);
    ExpectNear(child.GetTranslation(), OxaVec3(0, 0, 1), 1e-6f, "the child keeps its own translation");
}

TEST_F(TransformManipulator, GlobalRotationOrbitsTheMeanAndParentRotationTurnsInPlace)
{
    CTestDisplayObject a("a");
    CTestDisplayObject b("b");
    a.SetTranslation(OxaVec3(0, 2, 0));
    StoreWorld(a);
    StoreWorld(b);
    m_gizmo.m_uiGizmoMode = M::c_uiRotate;
    for (const int nSystem : {M::eGlobal, M::eParent})
    {
        a.SetTranslation(OxaVec3(0, 2, 0));
        a.SetRotation(OxaVec4(1, 0, 0, 0));
        b.SetTranslation(OxaVec3());
        b.SetRotation(OxaVec4(1, 0, 0, 0));
        StoreWorld(a);
        StoreWorld(b);
        m_gizmo.m_eCoordinateSystem = nSystem;
        m_gizmo.Place(m_view, {&a, &b});
        m_gizmo.m_nActiveHandle = M::eRotateX;
        m_gizmo.m_vecSegmentDirection = OxaVec2(10, 0);
        m_gizmo.m_vecPressMouse = OxaVec2(400, 300);
        m_gizmo.Drag(m_view, At(490, 300), 90, 0, SManipulatorSnap());
        const bool bGlobal = nSystem == M::eGlobal;
        ExpectNear(a.GetTranslation(), bGlobal ? OxaVec3(0, 1, 1) : OxaVec3(0, 2, 0), 1e-4f, "a's position");
        ExpectNear(b.GetTranslation(), bGlobal ? OxaVec3(0, 1, -1) : OxaVec3(0, 0, 0), 1e-4f, "b's position");
        for (OxaDisplayObject* pObject : {static_cast<OxaDisplayObject*>(&a), static_cast<OxaDisplayObject*>(&b)})
        {
            const OxaVec4 r = pObject->GetRotation();
            EXPECT_NEAR(r.w, 90.0f, 1e-3f) << "system " << nSystem;
            ExpectNear(r.GetXYZ().Normalized(), OxaVec3(1, 0, 0), 1e-4f, "turned about X");
        }
        EXPECT_EQ(m_gizmo.m_strRelativeReadout, "r[90 deg (1.00, 0.00, 0.00)]");
    }
}

TEST_F(TransformManipulator, RingDragAcrossThePickedSegmentTurnsNothing)
{
    CTestDisplayObject object;
    StoreWorld(object);
    m_gizmo.m_uiGizmoMode = M::c_uiRotate;
    m_gizmo.m_eCoordinateSystem = M::eParent;
    m_gizmo.Place(m_view, {&object});
    m_gizmo.m_nActiveHandle = M::eRotateZ;
    m_gizmo.m_vecSegmentDirection = OxaVec2(3, 0);
    m_gizmo.m_vecPressMouse = OxaVec2(400, 300);
    m_gizmo.Drag(m_view, At(400, 360), 0, 60, SManipulatorSnap());
    EXPECT_FLOAT_EQ(object.GetRotation().w, 0.0f);
}

TEST_F(TransformManipulator, ScaleFollowsTheObjectsSize)
{
    const struct
    {
            OxaVec3 m_vecStart;
            float m_fExpectedX;
    } aCases[] = {{{2, 1, 1}, 2.5f}, {{0, 0, 0}, 1.0f}, {{1, 1, 1}, 1.25f}};
    for (const auto& c : aCases)
    {
        CTestDisplayObject object;
        object.GetTransformProperty(OxaTransform::eScaleX)->SetAsFloat(c.m_vecStart.x);
        object.GetTransformProperty(OxaTransform::eScaleY)->SetAsFloat(c.m_vecStart.y);
        object.GetTransformProperty(OxaTransform::eScaleZ)->SetAsFloat(c.m_vecStart.z);
        StoreWorld(object);
        m_gizmo.m_uiGizmoMode = M::c_uiScale;
        m_gizmo.Place(m_view, {&object});
        m_gizmo.m_nActiveHandle = M::eScaleX;
        m_gizmo.m_vecPressMouse = OxaVec2(400, 300);
        m_gizmo.Drag(m_view, At(400, 310), 0, 10, SManipulatorSnap());
        EXPECT_NEAR(object.GetScale().x, c.m_fExpectedX, 1e-5f) << "start x " << c.m_vecStart.x;
        EXPECT_NEAR(object.GetScale().y, c.m_vecStart.y, 1e-5f) << "handle 11 leaves y";
        EXPECT_NEAR(object.GetScale().z, c.m_vecStart.z, 1e-5f) << "handle 11 leaves z";
    }
}

TEST_F(TransformManipulator, AMainPointsTangentsLengthenByTheMotionPerEventCompounding)
{
    CPointOwner owner;
    CControlPointSequence points(&owner, nullptr,
                                 {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
    StoreWorld(points[3]);
    const OxaVec3 vecMain = points[3].GetTranslation();
    const float fBefore = (points[2].GetTranslation() - vecMain).Length();
    const float fAfter = (points[4].GetTranslation() - vecMain).Length();
    m_gizmo.m_uiGizmoMode = M::c_uiScale;
    m_gizmo.Place(m_view, {&points[3]});
    ASSERT_EQ(m_gizmo.m_vecTargets.size(), 1u);
    m_gizmo.m_nActiveHandle = M::eScaleXYZ;
    m_gizmo.m_vecPressMouse = OxaVec2(400, 300);
    m_gizmo.Drag(m_view, At(400, 310), 0, 10, SManipulatorSnap());
    m_gizmo.Drag(m_view, At(400, 320), 0, 10, SManipulatorSnap());
    EXPECT_NEAR((points[2].GetTranslation() - vecMain).Length(), fBefore * 1.21f, 1e-4f);
    EXPECT_NEAR((points[4].GetTranslation() - vecMain).Length(), fAfter * 1.21f, 1e-4f);
    ExpectNear(points[3].GetTranslation(), vecMain, 1e-6f, "the main point stays");
}

TEST_F(TransformManipulator, RotatingPointsWithAForceTurnsOnlyThePoints)
{
    CPointOwner owner;
    CControlPointSequence points(&owner, nullptr, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    StoreWorld(points[3]);
    CTestDisplayObject force("force");
    StoreWorld(force);
    m_gizmo.m_uiGizmoMode = M::c_uiRotate;
    m_gizmo.m_eCoordinateSystem = M::eParent;
    m_gizmo.Place(m_view, {&force, &points[3]});
    m_gizmo.m_nActiveHandle = M::eRotateZ;
    m_gizmo.m_vecSegmentDirection = OxaVec2(1, 0);
    m_gizmo.m_vecPressMouse = OxaVec2(400, 300);
    m_gizmo.Drag(m_view, At(430, 300), 30, 0, SManipulatorSnap());
    EXPECT_NEAR(points[3].GetRotation().w, 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(force.GetRotation().w, 0.0f);
}

TEST_F(TransformManipulator, ACameraOrientingFromItsPositionIsSkippedInLocalMode)
{
    CTargetCamera camera;
    StoreWorld(camera);
    m_gizmo.m_eCoordinateSystem = M::eLocal;
    m_gizmo.Place(m_front, {&camera});
    m_gizmo.m_nActiveHandle = M::eTranslateX;
    m_gizmo.m_vecPlaneNormal = OxaVec3(0, 1, 0);
    m_gizmo.m_vecPressMouse = OxaVec2(400, 300);
    m_gizmo.Drag(m_front, At(450, 300), 50, 0, SManipulatorSnap());
    EXPECT_FLOAT_EQ(camera.GetTranslation().x, 0.0f);
    EXPECT_NE(m_sysApp.GetPrintedText().find("<warning> Cameras that orient based on position can not be transformed "
                                             "with manipulators in \"Local\" mode.\n"),
              std::string::npos);
}

TEST_F(TransformManipulator, OrientTurnsTheAxisOntoTheLookVector)
{
    CTestDisplayObject parent("p");
    CTestDisplayObject child("c");
    parent.AddChild(&child);
    const auto worldZ = [&]() {
        StoreWorld(parent);
        StoreWorld(child);
        const OxaMatrix4 mat = child.GetWorldMatrix();
        return OxaVec3(mat.m[8], mat.m[9], mat.m[10]).Normalized();
    };
    m_gizmo.Place(m_view, {&child});
    m_gizmo.OrientSelectionToLookVector(OxaVec3(0, 0, 1), OxaVec3(0, 0, 1));
    EXPECT_NEAR(child.GetRotation().w, 0.0f, 1e-4f);

    parent.SetRotation(OxaVec4(0, 0, 1, 90));
    StoreWorld(parent);
    for (const OxaVec3& v : {OxaVec3(1, 0, 0), OxaVec3(0, 1, 1), OxaVec3(0, 0, -1)})
    {
        m_gizmo.OrientSelectionToLookVector(OxaVec3(0, 0, 1), v);
        ExpectNear(worldZ(), v.Normalized(), 1e-4f, "world Z along the look vector");
    }
    // No look vector: the world rotation becomes the identity.
    m_gizmo.OrientSelectionToLookVector(OxaVec3(0, 0, 1), OxaVec3());
    const OxaVec4 r = child.GetRotation();
    EXPECT_NEAR(r.w, 90.0f, 1e-3f);
    ExpectNear(r.GetXYZ().Normalized(), OxaVec3(0, 0, -1), 1e-4f, "the parent's turn undone");
}

TEST_F(TransformManipulator, OrientLeavesAPointThatCannotMove)
{
    struct CFixedPoint : public CTestDisplayObject
    {
            bool CanTranslate() override { return false; }
    } fixed;
    fixed.SetRotation(OxaVec4(1, 0, 0, 30));
    StoreWorld(fixed);
    m_gizmo.Place(m_view, {&fixed});
    m_gizmo.OrientSelectionToLookVector(OxaVec3(0, 0, 1), OxaVec3(1, 0, 0));
    EXPECT_NEAR(fixed.GetRotation().w, 30.0f, 1e-4f);
}

TEST_F(TransformManipulator, HoverLabelNamesTheSystemAndSaysScaleIsLocal)
{
    const struct
    {
            uint32_t m_uiMode;
            int m_nSystem;
            int m_nHandle;
            const char* m_szExpected;
    } aCases[] = {
        {M::c_uiScale, M::eParent, M::eScaleX, "parent (using local for scale): scale [x]"},
        {M::c_uiScale, M::eLocal, M::eScaleXYZ, "local: scale [xyz]"},
        {M::c_uiTranslate, M::eGlobal, M::eTranslateXZ, "global: translate [xz]"},
        {M::c_uiRotate, M::eParent, M::eRotateTumble, "parent: rotate [tumble]"},
    };
    for (const auto& c : aCases)
    {
        m_gizmo.m_uiGizmoMode = c.m_uiMode;
        m_gizmo.m_eCoordinateSystem = c.m_nSystem;
        m_gizmo.m_nHoverHandle = c.m_nHandle;
        EXPECT_EQ(m_gizmo.HoverLabel(), c.m_szExpected);
    }
}

TEST(HeightRuler, FigureTicksAndLabelFollowTheTreesHeight)
{
    const SHeightRuler tall = LayOutHeightRuler(1.0f, 10.0f, 1, 6.0f);
    EXPECT_FALSE(tall.m_bSmall) << "the man beside a tree taller than 5.1";
    EXPECT_FLOAT_EQ(tall.m_fRulerX, 1.0f + 2.0f * 0.075f);
    const SHeightRuler small = LayOutHeightRuler(1.0f, 4.0f, 1, 6.0f);
    EXPECT_TRUE(small.m_bSmall) << "the squirrel";
    EXPECT_FLOAT_EQ(small.m_fRulerX, 1.0f + 0.5f * 0.075f);
    EXPECT_EQ(LayOutHeightRuler(0.0f, 3.0f, 1, 6.0f).m_vecTicks, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(LayOutHeightRuler(0.0f, 7.0f, 3, 6.0f).m_vecTicks, (std::vector<float>{3.0f, 6.0f}));
    EXPECT_EQ(LayOutHeightRuler(0.0f, 7.5f, 1, 6.0f).m_strLabel, "7.50");
    EXPECT_TRUE(LayOutHeightRuler(0.0f, 7.5f, 0, 6.0f).m_vecTicks.empty());
}

class HeightRulerView : public CDisplaySystemTest
{
};

TEST_F(HeightRulerView, ShowsOnlyWhereTheTreeIsMeasuredAsItIs)
{
    CTreeModel& model = m_owner.GetModel();
    OxaBox box;
    box.m_vecMin = OxaVec3(-1, -1, 0);
    box.m_vecMax = OxaVec3(1, 1, 10);
    model.SetBoundingBox(box);
    m_view.m_bShowHeight = true;
    m_view.m_nDrawnViewport = 2; // the perspective
    EXPECT_TRUE(m_view.IsHeightRulerShown());
    const auto without = [&](const char* szWhat, auto set, auto reset) {
        set();
        EXPECT_FALSE(m_view.IsHeightRulerShown()) << szWhat;
        reset();
        EXPECT_TRUE(m_view.IsHeightRulerShown()) << szWhat;
    };
    without(
        "a square render", [&] { m_view.m_bRenderingSquare = true; }, [&] { m_view.m_bRenderingSquare = false; });
    without(
        "concealed objects", [&] { model.m_bConcealed = true; }, [&] { model.m_bConcealed = false; });
    without(
        "an image render", [&] { m_sysApp.m_bOverlayHidden = true; }, [&] { m_sysApp.m_bOverlayHidden = false; });
    without(
        "the beauty render", [&] { m_sysApp.m_bBeautyRender = true; }, [&] { m_sysApp.m_bBeautyRender = false; });
    without(
        "the XY plane view", [&] { m_view.m_nDrawnViewport = 0; }, [&] { m_view.m_nDrawnViewport = 2; });
    without(
        "the switch off", [&] { m_view.m_bShowHeight = false; }, [&] { m_view.m_bShowHeight = true; });
    without(
        "an empty box", [&] { model.SetBoundingBox(OxaBox()); }, [&] { model.SetBoundingBox(box); });
}
