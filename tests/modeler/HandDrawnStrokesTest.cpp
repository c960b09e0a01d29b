// Hand-drawn strokes, click placing and trimming strokes of the 3D view without a GL context: the view's camera
// record is an orthographic view along +Y (world x and z on the screen, 100 pixels a unit, the origin at pixel
// (200, 150)), so that every point the strokes unproject or project is known.
#include "DisplaySystemTestKit.h"
#include "ScriptedNode.h"
#include "TestData.h"
#include "TestGeneratorList.h"
#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/Skin.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/VertexEditor.h"
#include "TestSkin.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/3d_display_system/StrokeGeometry.h"

#include <cfloat>
#include <deque>
#include <cmath>
#include <embree3/rtcore.h>
#include <tuple>
#include <limits>

namespace
{
// A branch whose answers the test sets: its spine, its spine position for any point, its stroke settings and a
// record of what the strokes and trims hand it.
class CStrokeNode : public CScriptedNode
{
    public:
        explicit CStrokeNode(const std::string& strLabel) : CScriptedNode(strLabel)
        {
            m_fnIsBranchType = [](const CScriptedNode&) { return true; };
            m_fnIsValidPosition = [](const CScriptedNode&) { return true; };
            SetState(c_uiStateValidPosition, true);
        }
        bool IsFreehandTarget() const override { return m_bTarget; }
        bool CarriesClickPlacements() const override { return m_bCarries; }
        bool PlacesClicksBySurfaceHit() const override { return m_bOnSurface; }
        bool SupportsClickPlacement() const override { return true; }
        bool FindStartAndAngle(const OxaVec3& vecPoint, float& fStart, float& fAngle, int& nValue,
                               const OxaVec3& vecUp, const OxaVec3& vecRight, const OxaVec3& vecView) override
        {
            m_vecQueried.push_back(vecPoint);
            m_vecQueryAxes = {vecUp, vecRight, vecView};
            fStart = 0.4f;
            fAngle = 0.25f;
            nValue = 0;
            return m_bFindsPosition;
        }
        void GetSpinePoints(std::vector<OxaVec3>& vecPoints) const override { vecPoints = m_vecSpine; }
        void SetHandDrawnPoints(const std::vector<OxaVec3>& vecPoints, int nStyle, float fCurveFit) override
        {
            m_vecReceived = vecPoints;
        }
        void GetHandDrawnPoints(std::vector<OxaVec3>& vecPoints) const override
        {
            vecPoints.insert(vecPoints.end(), m_vecDrawn.begin(), m_vecDrawn.end());
        }
        float GetBaseRadius() const override { return 2.0f; }

        void ApplyTrim(int nStyle, int nMinLevel, float fDistance, float fFraction) override
        {
            m_vecTrims.push_back({nStyle, fDistance});
        }
        void CommitTrim(int nMinLevel) override { ++m_nCommits; }

        bool m_bTarget = true;
        bool m_bCarries = true;
        bool m_bOnSurface = false;
        bool m_bFindsPosition = true;
        std::vector<OxaVec3> m_vecSpine;
        std::vector<OxaVec3> m_vecDrawn;
        std::vector<OxaVec3> m_vecQueried;
        std::vector<OxaVec3> m_vecQueryAxes;
        std::vector<OxaVec3> m_vecReceived;
        std::vector<std::pair<int, float>> m_vecTrims;
        int m_nCommits = 0;
};

// A start node with a ground plane the test sets that finds a spine position wherever it is asked.
class CGroundStartNode : public CStartNode
{
    public:
        bool FindStartAndAngle(const OxaVec3& vecPoint, float& fStart, float& fAngle, int& nValue,
                               const OxaVec3& vecUp, const OxaVec3& vecRight, const OxaVec3& vecView) override
        {
            m_vecQueried.push_back(vecPoint);
            fStart = 0.4f;
            fAngle = 0.25f;
            nValue = 0;
            return true;
        }
        void GetGroundPlane(OxaVec3& vecNormal, float& fOffset) const override
        {
            vecNormal = OxaVec3(0, 0, 1);
            fOffset = m_fGroundOffset;
        }
        float m_fGroundOffset = 0.0f;
        std::vector<OxaVec3> m_vecQueried;
};

class CStrokeSysApp : public CViewTestSysApp
{
    public:
        CStrokeSysApp() : m_pDevice(rtcNewDevice(nullptr)) {}
        ~CStrokeSysApp() override { rtcReleaseDevice(m_pDevice); }
        // Surface placements cast their view ray against the node's mesh.
        RTCDeviceTy* GetEmbreeDevice() override { return m_pDevice; }
        RTCDeviceTy* m_pDevice;
        // The installation's folder: the source tree's internal templates lie beside it.
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        std::string m_strApplicationDir = TestDataPath("..");
};

class HandDrawnStrokes : public ::testing::Test
{
    protected:
        HandDrawnStrokes()
        {
            m_sysApp.Clear();
            m_view.Resize(400, 300);
            m_view.m_nDrawnViewport = m_view.m_nCurrentViewport;
            SViewportCamera& view = Record();
            const double adModelView[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
            // glOrtho(-2, 2, -1.5, 1.5, -10, 10)
            const double adProjection[16] = {0.5, 0, 0, 0, 0, 1.0 / 1.5, 0, 0, 0, 0, -0.1, 0, 0, 0, 0, 1};
            std::copy(adModelView, adModelView + 16, view.m_adModelView);
            std::copy(adProjection, adProjection + 16, view.m_adProjection);
            view.m_nViewportX = 0;
            view.m_nViewportY = 0;
            view.m_nViewportWidth = 400;
            view.m_nViewportHeight = 300;
            view.m_vecCameraRight = OxaVec3(1, 0, 0);
            view.m_vecCameraUp = OxaVec3(0, 0, 1);
            view.m_vecViewDirection = OxaVec3(0, 1, 0);
        }
        ~HandDrawnStrokes() override
        {
            CTreeModel& model = m_owner.GetModel();
            model.m_pEditNode = nullptr;
            // The links that click placing made run from the test's generators, which go first.
            for (CLink* pLink : model.m_vecLinks)
                if (pLink != nullptr)
                    pLink->SetSource(nullptr);
            m_generators.Clear();
        }
        SViewportCamera& Record() { return *m_view.m_apCameras[m_view.m_nCurrentViewport]; }
        CProjection& Projection() { return *m_view.m_apProjections[m_view.m_nCurrentViewport]; }
        // The press of the first button at the viewport pixel, as the projection keeps it.
        void Press(int x, int y)
        {
            Projection().LeftButtonDown(x, y, nullptr, true);
            m_view.m_mouseState.GetRecord().vecPosition = OxaVec2(float(x), float(y));
        }
        // A stroke plane facing the viewer through y = 0.
        void FacingPlane() { m_view.m_planeStroke = ViewFacingPlane(OxaVec3(), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1)); }
        // The undo records of the description, of the one object when given.
        int CountUndo(const std::string& strDescription, const OxaSandboxIcon* pObject = nullptr)
        {
            int n = 0;
            for (const auto& sStep : m_sysApp.GetUndoSteps())
                n += sStep.m_strDescription == strDescription && (pObject == nullptr || sStep.m_pObject == pObject)
                         ? 1
                         : 0;
            return n;
        }
        int CountPrints(const std::string& strText)
        {
            int n = 0;
            for (const std::string& str : m_sysApp.GetPrints())
                n += str == strText ? 1 : 0;
            return n;
        }
        CGenerator& AddGenerator(CStrokeNode& node, int nLevel)
        {
            CGenerator& generator = m_generators.Add(m_template, nLevel);
            generator.m_vecNodes.push_back(&node);
            node.SetGenerator(&generator);
            return generator;
        }

        CStrokeSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        CStrokeNode m_template{"template"};
        CTestGeneratorList m_generators{m_owner.GetModel()};
};
} // namespace

TEST_F(HandDrawnStrokes, AStrokePointIsTakenOnlyBeyondTheSpacing)
{
    FacingPlane();
    m_view.m_vecStrokePoints = {OxaVec3()};
    m_view.m_fStrokeMinSpacing = 0.5f;
    m_view.AddStrokePoint(230, 150); // (0.3, 0, 0): too near
    EXPECT_EQ(m_view.m_vecStrokePoints.size(), 1u);
    m_view.AddStrokePoint(250, 150); // (0.5, 0, 0): not strictly farther
    EXPECT_EQ(m_view.m_vecStrokePoints.size(), 1u);
    m_view.AddStrokePoint(260, 150);
    ASSERT_EQ(m_view.m_vecStrokePoints.size(), 2u);
    EXPECT_NEAR(m_view.m_vecStrokePoints[1].x, 0.6f, 1e-5f);
    EXPECT_NEAR(m_view.m_vecStrokePoints[1].y, 0.0f, 1e-5f);
    EXPECT_NEAR(m_view.m_vecStrokePoints[1].z, 0.0f, 1e-5f);
    // With spacing 0 every move that reaches the plane adds its point.
    m_view.m_fStrokeMinSpacing = 0.0f;
    for (int x : {261, 262, 263})
        m_view.AddStrokePoint(x, 150);
    EXPECT_EQ(m_view.m_vecStrokePoints.size(), 5u);
}

TEST_F(HandDrawnStrokes, ARayParallelToOrBehindThePlaneAddsNothing)
{
    const struct
    {
            const char* szCase;
            SStrokePlane plane;
    } aCases[] = {
        {"parallel", PlaneFromPoints(OxaVec3(), OxaVec3(0, 1, 0), OxaVec3(0, 0, 1))},
        {"back face", ViewFacingPlane(OxaVec3(), OxaVec3(0, 0, 1), OxaVec3(1, 0, 0))},
        {"behind the eye", ViewFacingPlane(OxaVec3(0, -20, 0), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1))},
    };
    m_view.m_fStrokeMinSpacing = 0.0f;
    for (const auto& sCase : aCases)
    {
        m_view.m_planeStroke = sCase.plane;
        m_view.m_vecStrokePoints = {OxaVec3(5, 5, 5)};
        m_view.AddStrokePoint(300, 200);
        EXPECT_EQ(m_view.m_vecStrokePoints.size(), 1u) << sCase.szCase;
    }
    // Unreachable offsets reach no point either: the sum is not finite.
    OxaVec3 vecHit;
    EXPECT_FALSE(IntersectStrokeRay(OxaVec3(0, -1, 0), OxaVec3(0, std::numeric_limits<float>::infinity(), 0),
                                    ViewFacingPlane(OxaVec3(), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1)), vecHit));
}

TEST_F(HandDrawnStrokes, AnExtensionContinuesAtItsControlPointWhateverPixelWasPressed)
{
    CStrokeNode branch("branch");
    branch.m_vecDrawn = {OxaVec3(0, 0, -1), OxaVec3(0, 0, 0)};
    CControlPoint point;
    point.SetOwner(0, &branch);
    point.SetTranslation(OxaVec3(0.5f, 0.0f, 0.25f)); // pixel (250, 175)
    Press(254, 172);
    m_view.m_mouseState.GetRecord().vecPosition = OxaVec2(254, 172);
    m_view.BeginExtension(point);
    EXPECT_TRUE(m_view.m_bStrokeActive);
    EXPECT_EQ(m_view.m_pMouseUpReceiver, &branch);
    EXPECT_EQ(CountUndo("Hand drawn extension"), 1);
    EXPECT_EQ(m_view.m_anStrokeMouseOffset[0], 4);
    EXPECT_EQ(m_view.m_anStrokeMouseOffset[1], -3);
    EXPECT_FLOAT_EQ(m_view.m_fStrokeMinSpacing, 0.2f);
    ASSERT_EQ(m_view.m_vecStrokePoints.size(), 3u); // the drawn points, then the control point
    // The first move, one unit to the right of the pressed pixel, lands one unit right of the point itself.
    m_view.AddStrokePoint(354, 172);
    ASSERT_EQ(m_view.m_vecStrokePoints.size(), 4u);
    EXPECT_NEAR(m_view.m_vecStrokePoints.back().x, 1.5f, 1e-5f);
    EXPECT_NEAR(m_view.m_vecStrokePoints.back().z, 0.25f, 1e-5f);
    // The receiving node took the whole stroke.
    EXPECT_EQ(branch.m_vecReceived.size(), 4u);

    // A control point of no node starts nothing.
    CControlPoint orphan;
    m_view.BeginExtension(orphan);
    EXPECT_FALSE(m_view.m_bStrokeActive);
    EXPECT_EQ(m_view.m_pMouseUpReceiver, nullptr);
}

TEST_F(HandDrawnStrokes, AStrokeOnABranchRecordsItsStartAndTheReleaseRequestsNoClickPick)
{
    CStrokeNode branch("branch");
    std::vector<std::tuple<int, float, float>> vecFrameQueries;
    branch.m_fnEvaluateFrame = [&](CScriptedNode&, int nAnchor, float fStart, float fAngle, OxaVec3& vecPos,
                                   OxaMatrix3&) {
        vecFrameQueries.emplace_back(nAnchor, fStart, fAngle);
        vecPos = OxaVec3(0.4f, 0.0f, 0.0f);
        return true;
    };
    Press(200, 250); // (0, 0, 1) at depth 0.5: y = 0
    m_view.m_fPickDepth = 0.5f;
    m_view.BeginStroke(&branch);
    EXPECT_TRUE(m_view.m_bSuppressClickPick);
    EXPECT_TRUE(m_view.m_bStrokeActive);
    EXPECT_EQ(m_view.m_pStrokeParent, &branch);
    EXPECT_FLOAT_EQ(m_view.m_fStrokeParentU, 0.4f);
    EXPECT_FLOAT_EQ(m_view.m_fStrokeParentV, 0.25f);
    ASSERT_EQ(branch.m_vecQueried.size(), 1u);
    EXPECT_NEAR(branch.m_vecQueried[0].z, 1.0f, 1e-5f);
    EXPECT_NEAR(m_view.m_vecStrokeStart.z, 1.0f, 1e-5f);
    // The camera's axes reach the spine query: up, right, view.
    EXPECT_EQ(branch.m_vecQueryAxes, (std::vector<OxaVec3>{OxaVec3(0, 0, 1), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}));
    // The stroke starts on the branch's frame, in the plane through it that faces the viewer.
    ASSERT_EQ(m_view.m_vecStrokePoints.size(), 1u);
    EXPECT_EQ(m_view.m_vecStrokePoints[0], OxaVec3(0.4f, 0.0f, 0.0f));
    EXPECT_EQ(m_view.m_planeStroke.m_vecNormal, OxaVec3(0, -1, 0));
    // The frame is asked at the found spine position, of no particular anchor.
    EXPECT_EQ(vecFrameQueries, (std::vector<std::tuple<int, float, float>>{{-1, 0.4f, 0.25f}}));

    // The release after it asks the next frame for no click pick, and ends the stroke.
    m_view.m_bClickPending = true;
    OxaMouseState state;
    state.GetRecord().nButton = SMouseState::eButtonLeft;
    state.GetRecord().vecPosition = OxaVec2(200, 250);
    m_view.MouseUp(state);
    EXPECT_EQ(m_view.m_nPendingPick, 0);
    EXPECT_FALSE(m_view.m_bSuppressClickPick);
    EXPECT_FALSE(m_view.m_bStrokeActive);
}

TEST_F(HandDrawnStrokes, AStrokeWithoutAPressOrASpinePositionStartsNothing)
{
    CStrokeNode branch("branch");
    m_view.BeginStroke(&branch); // no button down
    EXPECT_FALSE(m_view.m_bStrokeActive);
    EXPECT_TRUE(m_view.m_bSuppressClickPick);
    Press(200, 150);
    branch.m_bFindsPosition = false;
    m_view.BeginStroke(&branch);
    EXPECT_FALSE(m_view.m_bStrokeActive);
    EXPECT_EQ(m_view.m_pStrokeParent, nullptr);
}

TEST_F(HandDrawnStrokes, AGroundStrokePlaneIsVerticalThroughTheHitAndFacesTheViewer)
{
    const OxaVec3 P(1.0f, 2.0f, 0.0f);
    const OxaVec3 vecRight(0.6f, 0.8f, 0.0f);
    const SStrokePlane plane = PlaneFromPoints(P, P + OxaVec3(0, 0, 1), P + vecRight);
    EXPECT_NEAR(Dot(plane.m_vecNormal, OxaVec3(0, 0, 1)), 0.0f, 1e-6f); // contains +Z
    EXPECT_NEAR(Dot(plane.m_vecNormal, P) + plane.m_fOffset, 0.0f, 1e-6f);
    EXPECT_NEAR(plane.m_vecNormal.Length(), 1.0f, 1e-6f);
    // The viewer looks along up x right: the normal points back at the viewer.
    const OxaVec3 vecView = Cross(OxaVec3(0, 0, 1), vecRight);
    EXPECT_LT(Dot(plane.m_vecNormal, vecView), 0.0f);
}

TEST_F(HandDrawnStrokes, AStrokeOffTheTreeStartsOnTheStartNodeWhereTheMouseRayMeetsTheGround)
{
    // Looking straight down: pixel (250, 175) is world (0.5, 0.25), the ray runs from z = 10 down to z = -10.
    SViewportCamera& view = Record();
    const double adTopDown[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(adTopDown, adTopDown + 16, view.m_adModelView);
    view.m_vecCameraUp = OxaVec3(0, 1, 0);
    view.m_vecViewDirection = OxaVec3(0, 0, -1);
    CGroundStartNode start;
    start.m_fGroundOffset = -0.5f; // the ground at z = 0.5
    CTreeModel& model = m_owner.GetModel();
    CStartNode* pModelStart = model.m_pRootNode;
    model.m_pRootNode = &start;
    struct SRestore
    {
            CTreeModel& model;
            CStartNode* pStart;
            ~SRestore() { model.m_pRootNode = pStart; }
    } restore{model, pModelStart};

    Press(250, 175);
    m_view.BeginStroke(nullptr);
    EXPECT_TRUE(m_view.m_bStrokeActive);
    EXPECT_TRUE(m_view.m_bSuppressClickPick);
    EXPECT_EQ(m_view.m_pStrokeParent, &start);
    EXPECT_FLOAT_EQ(m_view.m_fStrokeParentU, 0.4f);
    const OxaVec3 P(0.5f, 0.25f, 0.5f);
    ASSERT_EQ(start.m_vecQueried.size(), 1u);
    EXPECT_NEAR((start.m_vecQueried[0] - P).Length(), 0.0f, 1e-5f);
    ASSERT_EQ(m_view.m_vecStrokePoints.size(), 1u);
    EXPECT_NEAR((m_view.m_vecStrokePoints[0] - P).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((m_view.m_vecStrokeStart - OxaVec3(0.5f, 0.25f, -10.0f)).Length(), 0.0f, 1e-4f);
    // The vertical plane through the hit along the camera's right axis.
    EXPECT_NEAR((m_view.m_planeStroke.m_vecNormal - OxaVec3(0, -1, 0)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR(m_view.m_planeStroke.m_fOffset, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(m_view.m_fStrokeMinSpacing, 0.1f);
    EXPECT_EQ(m_view.m_nodeManipulator.m_eEditMode, CNodeManipulator::c_nFreehandEdit);
    ASSERT_FALSE(m_sysApp.GetPropertyBarRefreshes().empty());
    EXPECT_EQ(m_sysApp.GetPropertyBarRefreshes().back(), (std::pair<bool, bool>{true, false}));

    // Ground above the eye: the ray leaves it behind and nothing starts.
    m_view.m_bStrokeActive = false;
    start.m_fGroundOffset = -20.0f;
    m_view.BeginStroke(nullptr);
    EXPECT_FALSE(m_view.m_bStrokeActive);
    EXPECT_EQ(m_view.m_pStrokeParent, nullptr);
}

TEST_F(HandDrawnStrokes, ClickPlacingStoresOnePlacementAndFindsItsChildOnce)
{
    CStrokeNode branch("branch");
    CGenerator& parent = AddGenerator(branch, 2);
    Press(200, 250);
    m_view.m_fPickDepth = 0.5f;
    m_view.ClickPlace(&branch);
    ASSERT_NE(branch.m_pEditData, nullptr);
    ASSERT_EQ(branch.m_pEditData->m_vecClicks.size(), 1u);
    const SClickPlacement& sClick = branch.m_pEditData->m_vecClicks[0];
    EXPECT_EQ(sClick.m_nGroup, 1);
    EXPECT_FLOAT_EQ(sClick.m_fStart, 0.4f);
    EXPECT_FLOAT_EQ(sClick.m_fAngle, 0.25f);
    EXPECT_FLOAT_EQ(sClick.m_fBarycentric1, 0.3f);
    EXPECT_FALSE(sClick.m_bOnSurface);
    EXPECT_EQ(CountUndo("Click place", &branch), 1);
    EXPECT_EQ(parent.m_nLastClickGroup, 1);

    // The template's generator became the child for index 1, one level below, linked under the parent.
    CTreeModel& model = m_owner.GetModel();
    std::vector<CGenerator*> vecChildren;
    model.GetChildGenerators(&parent, vecChildren);
    ASSERT_EQ(vecChildren.size(), 1u) << m_sysApp.GetPrintedText();
    CGenerator& child = *vecChildren[0];
    EXPECT_EQ(child.GetLevel(), 3);
    EXPECT_TRUE(child.m_bEverBeenLinked);
    EXPECT_EQ(child.m_pClickPlace->GetClampedInt(), 1);
    // The same step takes the new generator and its link away again: three records in all.
    EXPECT_EQ(CountUndo("Click place", &child), 1);
    EXPECT_EQ(CountUndo("Click place"), 3);
    // The clicked branch was changed, the generator and its link were added.
    for (const auto& sStep : m_sysApp.GetUndoSteps())
        EXPECT_EQ(sStep.m_bFlag, sStep.m_pObject != &branch) << sStep.m_strDescription;

    // A second placement with the same index finds that child and creates no other.
    m_view.ClickPlace(&branch);
    EXPECT_EQ(branch.m_pEditData->m_vecClicks.size(), 2u);
    vecChildren.clear();
    model.GetChildGenerators(&parent, vecChildren);
    EXPECT_EQ(vecChildren.size(), 1u);
}

TEST_F(HandDrawnStrokes, ASurfacePlacementRecordsTheTriangleTheViewRayHits)
{
    // A square wall in y = 0 facing the viewer, as two triangles; the click at (0.25, 0, 0.5) lies in the second.
    CTestSkin wall({OxaVec3(-2, 0, -2), OxaVec3(2, 0, -2), OxaVec3(2, 0, 2), OxaVec3(-2, 0, 2)}, {0, 1, 2, 0, 2, 3});
    CStrokeNode mesh("mesh");
    mesh.m_bOnSurface = true;
    mesh.m_fnLodGeometry = [&wall](CScriptedNode&, int, int) { return wall.Get(); };
    AddGenerator(mesh, 1);
    Press(225, 200);
    m_view.m_fPickDepth = 0.5f;
    m_view.ClickPlace(&mesh);
    ASSERT_NE(mesh.m_pEditData, nullptr);
    ASSERT_EQ(mesh.m_pEditData->m_vecClicks.size(), 1u);
    const SClickPlacement& sClick = mesh.m_pEditData->m_vecClicks[0];
    EXPECT_TRUE(sClick.m_bOnSurface);
    EXPECT_EQ(sClick.m_nGroup, 1);
    EXPECT_EQ(sClick.m_nFirstIndex, 3);
    EXPECT_NEAR(sClick.m_fBarycentric1, 0.5625f, 1e-5f);
    EXPECT_NEAR(sClick.m_fBarycentric2, 0.0625f, 1e-5f);
    EXPECT_FLOAT_EQ(sClick.m_fStart, 0.0f);
    EXPECT_FLOAT_EQ(sClick.m_fAngle, 0.0f);
    EXPECT_TRUE(mesh.m_vecQueried.empty()); // no spine query on a surface placement
    EXPECT_FALSE(mesh.m_cRayCast.IsStarted());
}

// A child generator is offered the click by its value: a new one's 0 leaves it to the click and a template child
// is added, "Ready" takes the group, a generator of that group keeps it.
TEST_F(HandDrawnStrokes, ClickPlacingGivesTheGroupToAReadyChildOnly)
{
    struct SCase
    {
            int nExisting;
            int nExistingAfter;
            size_t nChildren;
    };
    // The clicked nodes live as long as the generators that list them.
    std::deque<CStrokeNode> deqBranches;
    std::vector<CLink*> vecOwnLinks;
    for (const SCase& c : {SCase{0, 0, 2}, SCase{-3, 1, 1}, SCase{1, 1, 1}, SCase{-2, -2, 2}})
    {
        SCOPED_TRACE(c.nExisting);
        CStrokeNode& branch = deqBranches.emplace_back("branch");
        CGenerator& parent = AddGenerator(branch, 1);
        CGenerator& existing = m_generators.Add(m_template, 2);
        vecOwnLinks.push_back(LinkGenerators(&m_owner.GetModel(), &parent, &existing));
        ASSERT_NE(vecOwnLinks.back(), nullptr);
        existing.m_pClickPlace->SetClampedInt(c.nExisting);
        Press(200, 250);
        m_view.m_fPickDepth = 0.5f;
        m_view.ClickPlace(&branch);
        ASSERT_NE(branch.m_pEditData, nullptr);
        ASSERT_EQ(branch.m_pEditData->m_vecClicks.size(), 1u);
        EXPECT_EQ(branch.m_pEditData->m_vecClicks[0].m_nGroup, 1);
        EXPECT_EQ(existing.m_pClickPlace->GetClampedInt(), c.nExistingAfter);
        std::vector<CGenerator*> vecChildren;
        m_owner.GetModel().GetChildGenerators(&parent, vecChildren);
        ASSERT_EQ(vecChildren.size(), c.nChildren) << m_sysApp.GetPrintedText();
        if (c.nChildren == 2)
        {
            EXPECT_EQ(vecChildren.back()->m_pClickPlace->GetClampedInt(), 1);
        }
    }
    // These links end at the test's generators too, which go before the model releases its links.
    for (CLink* pLink : vecOwnLinks)
        if (pLink != nullptr)
            pLink->SetTarget(nullptr);
}

TEST_F(HandDrawnStrokes, ClickPlacingRefusesWhatCannotTakeAPlacement)
{
    CStrokeNode branch("branch");
    AddGenerator(branch, 1);
    Press(200, 250);
    m_view.m_fPickDepth = 0.5f;

    // A node type that carries no placements is told so.
    branch.m_bCarries = false;
    m_view.ClickPlace(&branch);
    EXPECT_EQ(CountPrints("<warning>Click-placing not valid for this type of object.\n"), 1);
    EXPECT_EQ(CountUndo("Click place"), 0);
    branch.m_bCarries = true;

    // A surface placement whose ray meets no mesh stores nothing, but its undo step was taken.
    branch.m_bOnSurface = true;
    m_view.ClickPlace(&branch);
    EXPECT_EQ(CountUndo("Click place"), 1);
    EXPECT_TRUE(branch.m_pEditData == nullptr || branch.m_pEditData->m_vecClicks.empty());
    EXPECT_FALSE(branch.m_cRayCast.IsStarted()); // ended on that path too
    branch.m_bOnSurface = false;

    // A node the rules give index 0 (the node under edit is no child of it): no placement, no step.
    CStrokeNode other("other");
    AddGenerator(other, 1);
    m_owner.GetModel().m_pEditNode = &other;
    m_view.m_nodeManipulator.m_pModel = &m_owner.GetModel();
    m_view.ClickPlace(&branch);
    EXPECT_EQ(CountUndo("Click place"), 1);
    EXPECT_TRUE(branch.m_pEditData == nullptr || branch.m_pEditData->m_vecClicks.empty());
}

TEST_F(HandDrawnStrokes, AMissingTemplateLeavesThePlacementWithoutAChildAndSaysSo)
{
    m_sysApp.m_strApplicationDir = "/nonexistent/bin";
    CStrokeNode branch("branch");
    CGenerator& parent = AddGenerator(branch, 1);
    Press(200, 250);
    m_view.m_fPickDepth = 0.5f;
    m_view.ClickPlace(&branch);
    ASSERT_NE(branch.m_pEditData, nullptr);
    EXPECT_EQ(branch.m_pEditData->m_vecClicks.size(), 1u);
    std::vector<CGenerator*> vecChildren;
    m_owner.GetModel().GetChildGenerators(&parent, vecChildren);
    EXPECT_TRUE(vecChildren.empty());
    // Said once, naming the file.
    int nTold = 0;
    for (const std::string& str : m_sysApp.GetPrints())
        nTold += str.find("/nonexistent/bin/../internal_templates/click_place.gvt") != std::string::npos ? 1 : 0;
    EXPECT_EQ(nTold, 1) << m_sysApp.GetPrintedText();
}

namespace
{
class TrimStrokes : public HandDrawnStrokes
{
    protected:
        // The trimming stroke through the window points, as the press and the moves capture it.
        void Stroke(const std::vector<OxaVec2>& vecPoints)
        {
            CNodeManipulator& manipulator = m_view.m_nodeManipulator;
            manipulator.m_pModel = &m_owner.GetModel();
            manipulator.m_bStrokeActive = true;
            manipulator.m_vecStrokePoints = vecPoints;
            float* b = manipulator.m_boxStroke;
            b[0] = b[1] = FLT_MAX;
            b[2] = b[3] = -FLT_MAX;
            for (const OxaVec2& p : vecPoints)
            {
                b[0] = std::min(b[0], p.x);
                b[1] = std::min(b[1], p.y);
                b[2] = std::max(b[2], p.x);
                b[3] = std::max(b[3], p.y);
            }
            m_view.EndTrimStroke();
        }
};
} // namespace

TEST_F(TrimStrokes, AStrokeTrimsABranchAtItsCrossingFarthestTowardsTheTip)
{
    // A vertical branch from (0, 0, 0) to (0, 0, 1): pixels (200, 150) to (200, 250), parameters 0 to 1.
    CStrokeNode branch("branch");
    branch.m_vecSpine = {OxaVec3(0, 0, 0), OxaVec3(0, 0, 0.5f), OxaVec3(0, 0, 1)};
    AddGenerator(branch, 1);
    m_view.m_nodeManipulator.m_eTrimKind = 0;
    // A zigzag across it at heights 0.2 and 0.7.
    Stroke({OxaVec2(150, 170), OxaVec2(250, 170), OxaVec2(250, 220), OxaVec2(150, 220)});
    ASSERT_EQ(branch.m_vecTrims.size(), 1u);
    EXPECT_EQ(branch.m_vecTrims[0].first, 0);
    EXPECT_NEAR(branch.m_vecTrims[0].second, 0.7f, 1e-5f);
    EXPECT_EQ(branch.m_nCommits, 0);
    EXPECT_TRUE(m_view.m_nodeManipulator.m_vecStrokePoints.empty());
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
}

TEST_F(TrimStrokes, ABranchInAnyCornerOfTheViewIsFoundByItsBox)
{
    // Pixels (50, 200) to (50, 280) at the upper left, crossed at row 240 by a stroke from x 0 to 100.
    CStrokeNode branch("branch");
    branch.m_vecSpine = {OxaVec3(-1.5f, 0, 0.5f), OxaVec3(-1.5f, 0, 1.3f)};
    AddGenerator(branch, 1);
    m_view.m_nodeManipulator.m_eTrimKind = 0;
    Stroke({OxaVec2(0, 240), OxaVec2(100, 240)});
    ASSERT_EQ(branch.m_vecTrims.size(), 1u);
    EXPECT_NEAR(branch.m_vecTrims[0].second, 0.4f, 1e-5f);
    // At the lower right, from (350, 20) to (390, 20) across a branch from (370, 0) to (370, 60).
    CStrokeNode low("low");
    low.m_vecSpine = {OxaVec3(1.7f, 0, -1.5f), OxaVec3(1.7f, 0, -0.9f)};
    AddGenerator(low, 1);
    Stroke({OxaVec2(350, 20), OxaVec2(390, 20)});
    ASSERT_EQ(low.m_vecTrims.size(), 1u);
    EXPECT_NEAR(low.m_vecTrims[0].second, 0.2f, 1e-5f);
}

TEST_F(TrimStrokes, TouchingASegmentsEndCountsAndAParallelOverlapNever)
{
    const OxaVec2 a(0, 0);
    const OxaVec2 b(10, 0);
    float f = 0.0f;
    EXPECT_TRUE(CrossSegments(a, b, OxaVec2(10, -5), OxaVec2(10, 0), f)); // touches B
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_TRUE(CrossSegments(a, b, OxaVec2(0, 3), OxaVec2(0, -3), f)); // through A
    EXPECT_FLOAT_EQ(f, 0.0f);
    EXPECT_FALSE(CrossSegments(a, b, OxaVec2(2, 0), OxaVec2(8, 0), f));  // along it
    EXPECT_FALSE(CrossSegments(a, b, OxaVec2(11, -5), OxaVec2(11, 5), f)); // beyond its end
    EXPECT_FALSE(CrossSegments(a, a, OxaVec2(0, -5), OxaVec2(0, 5), f));   // no length
}

TEST_F(TrimStrokes, ShiftForcesModeFiveWhileThePaneModeDecidesTheFinish)
{
    CStrokeNode branch("branch");
    branch.m_vecSpine = {OxaVec3(0, 0, 0), OxaVec3(0, 0, 1)};
    AddGenerator(branch, 1);
    const std::vector<OxaVec2> vecAcross = {OxaVec2(150, 200), OxaVec2(250, 200)};
    for (const auto& [nKind, bShift, nMode, nCommits] :
         {std::tuple{2, false, 2, 1}, std::tuple{2, true, 5, 1}, std::tuple{4, true, 5, 1}, std::tuple{0, true, 5, 0}})
    {
        branch.m_vecTrims.clear();
        branch.m_nCommits = 0;
        m_sysApp.m_bShift = bShift;
        m_view.m_nodeManipulator.m_eTrimKind = nKind;
        Stroke(vecAcross);
        ASSERT_EQ(branch.m_vecTrims.size(), 1u) << nKind;
        EXPECT_EQ(branch.m_vecTrims[0].first, nMode) << nKind << bShift;
        EXPECT_EQ(branch.m_nCommits, nCommits) << nKind << bShift;
    }
}

TEST_F(TrimStrokes, WarningsTellOfTheLevelRangeAndOfHandDrawnBranches)
{
    const std::string strRange = "<warning>No valid branches within the hierarchy range.\n";
    const std::string strHandDrawn = "<warning>Hand-drawn branches cannot be trimmed.\n";
    // A model without branch generators in or out of the range has nothing to warn of.
    Stroke({OxaVec2(150, 200), OxaVec2(250, 200)});
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");

    CStrokeNode branch("branch");
    branch.m_vecSpine = {OxaVec3(0, 0, 0), OxaVec3(0, 0, 1)};
    CGenerator& generator = AddGenerator(branch, 5);
    m_view.m_nodeManipulator.m_nTrimMaxLevel = 3;
    Stroke({OxaVec2(150, 200), OxaVec2(250, 200)});
    EXPECT_EQ(CountPrints(strRange), 1);
    EXPECT_TRUE(branch.m_vecTrims.empty());

    // Inside the range but not crossed: nothing printed.
    generator.SetLevel(2);
    m_sysApp.Clear();
    Stroke({OxaVec2(300, 200), OxaVec2(350, 200)});
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");

    // A one-point stroke crosses nothing and prints nothing.
    Stroke({OxaVec2(200, 200)});
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    EXPECT_TRUE(branch.m_vecTrims.empty());

    // Hand-drawn branches are counted, never trimmed, and reported once per release.
    CStrokeNode drawn("drawn");
    drawn.m_vecSpine = branch.m_vecSpine;
    generator.m_vecNodes.push_back(&drawn);
    CStrokeNode drawnToo("drawn too");
    drawnToo.m_vecSpine = branch.m_vecSpine;
    generator.m_vecNodes.push_back(&drawnToo);
    drawn.m_pHandDrawn = new SHandDrawnData;
    generator.m_vecNodes.resize(2);
    m_sysApp.Clear();
    Stroke({OxaVec2(300, 200), OxaVec2(350, 200)}); // crossing none of them
    EXPECT_EQ(CountPrints(strHandDrawn), 1);
    generator.m_vecNodes.push_back(&drawnToo);
    drawnToo.m_pHandDrawn = new SHandDrawnData;
    m_sysApp.Clear();
    Stroke({OxaVec2(150, 200), OxaVec2(250, 200)});
    EXPECT_EQ(CountPrints(strHandDrawn), 1);
    EXPECT_TRUE(drawn.m_vecTrims.empty());
    EXPECT_EQ(branch.m_vecTrims.size(), 1u);
    generator.m_vecNodes.resize(1);
}

TEST_F(HandDrawnStrokes, TheVertexCommitWeighsThePendingMoveAndTurnOnce)
{
    CStrokeNode node("edited");
    CSkin skin;
    skin.SetVertexCount(3);
    node.m_fnGeometryGroupCount = [](const CScriptedNode&) { return 1; };
    node.m_fnLodGeometry = [&skin](CScriptedNode&, int, int) { return &skin; };
    AddGenerator(node, 1);
    m_owner.GetModel().m_pEditNode = &node;
    node.EnsureEditData();
    CVertexEditor* pEditor = node.GetVertexEditor(0, 0, true);
    ASSERT_NE(pEditor, nullptr);
    pEditor->m_pSkin = &skin; // the skin the editor edits
    pEditor->m_vecStates.resize(3);
    pEditor->m_vecMoves.assign(3, OxaVec3());
    pEditor->m_vecRotations.assign(3, OxaMatrix3());
    pEditor->m_vecFrames.assign(3, OxaMatrix3());
    pEditor->m_vecStates[0].fStrength = 1.0f;
    pEditor->m_vecStates[1].fStrength = 0.5f;
    pEditor->m_vecStates[2].fStrength = 0.0f;
    pEditor->m_vecLiveMove = OxaVec3(2, 0, 0);
    pEditor->m_vecLiveRotation = OxaVec4(0, 0, 1, 90);
    m_view.CommitVertexEdits();
    EXPECT_NEAR(pEditor->m_vecMoves[1].x, 1.0f, 1e-6f);
    EXPECT_NEAR(pEditor->m_vecMoves[0].x, 2.0f, 1e-6f);
    EXPECT_EQ(pEditor->m_vecMoves[2], OxaVec3());
    // Weight 1 turns (1, 0, 0) by 90 degrees about +Z into (0, 1, 0); weight 0.5 by 45 degrees.
    const OxaVec3 vecFull = TransformByMatrix3x3(OxaVec3(1, 0, 0), pEditor->m_vecRotations[0]);
    EXPECT_NEAR(vecFull.x, 0.0f, 1e-6f);
    EXPECT_NEAR(vecFull.y, 1.0f, 1e-6f);
    const OxaVec3 vecHalf = TransformByMatrix3x3(OxaVec3(1, 0, 0), pEditor->m_vecRotations[1]);
    EXPECT_NEAR(vecHalf.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(vecHalf.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(TransformByMatrix3x3(OxaVec3(1, 0, 0), pEditor->m_vecRotations[2]), OxaVec3(1, 0, 0));
    // Nothing stays pending: a second release commits nothing.
    EXPECT_EQ(pEditor->m_vecLiveMove, OxaVec3());
    pEditor->m_vecStates[1].fStrength = 0.5f;
    m_view.CommitVertexEdits();
    EXPECT_NEAR(pEditor->m_vecMoves[1].x, 1.0f, 1e-6f);

    // An editor without a skin commits nothing and keeps what is pending.
    pEditor->m_pSkin = nullptr;
    pEditor->m_vecLiveMove = OxaVec3(3, 0, 0);
    m_view.CommitVertexEdits();
    EXPECT_EQ(pEditor->m_vecLiveMove, OxaVec3(3, 0, 0));
    EXPECT_NEAR(pEditor->m_vecMoves[1].x, 1.0f, 1e-6f);
}
