// The manipulator's handles without a GL context: outlines placed from the view's matrices, the hit test, hover
// over node and brush handles, the press with its undo steps, drag steps on a leaf mesh's node edits and on the
// brush settings, the rays, and the isolate option.
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
double PinnedHandleClockMs()
{
    return 0.0;
}

class CHandleSysApp : public CRayTracingSysApp
{
    public:
        bool IsSpaceDown() override { return m_bSpace; }
        bool MouseAction(int nKind) override { return nKind == 0 && m_bLeftDrag; }
        void ShowPropertyHelp(const std::string& strText) override { m_strHelp = strText; }
        bool m_bSpace = false;
        bool m_bLeftDrag = true;
        std::string m_strHelp;
};

// Orthographic from 50 units before c along the direction, Z up, 30 units over 300 x 300 pixels.
SViewportCamera ObliqueHandleView(const OxaVec3& c, OxaVec3 d = OxaVec3(0.6f, 0.7f, -0.4f))
{
    SViewportCamera view;
    view.m_nViewportWidth = 300;
    view.m_nViewportHeight = 300;
    d = d / d.Length();
    OxaVec3 r = Cross(d, OxaVec3(0.0f, 0.0f, 1.0f));
    r = r / r.Length();
    const OxaVec3 u = Cross(r, d);
    const OxaVec3 e = c - d * 50.0f;
    const double adModelView[16] = {r.x, u.x, -d.x, 0, r.y, u.y, -d.y, 0, r.z, u.z, -d.z, 0,
                                    -Dot(r, e), -Dot(u, e), Dot(d, e), 1};
    const double n = 1.0;
    const double f = 100.0;
    const double adProjection[16] = {2.0 / 30.0, 0, 0, 0, 0, 2.0 / 30.0, 0, 0, 0, 0, -2.0 / (f - n), 0,
                                     0,          0, -(f + n) / (f - n), 1};
    std::copy(adModelView, adModelView + 16, view.m_adModelView);
    std::copy(adProjection, adProjection + 16, view.m_adProjection);
    view.m_vecCameraRight = r;
    view.m_vecCameraUp = u;
    view.m_vecViewDirection = d;
    view.m_bOrthographic = true;
    return view;
}

class ManipulatorHandlesTest : public ::testing::Test
{
    protected:
        ManipulatorHandlesTest() : m_pfnClock(CGenerator::SetWallClock(&PinnedHandleClockMs)), m_tree({"branches", 3, 0, 2})
        {
            m_tree.ComputeSynchronously();
            m_manipulator.m_pModel = &m_tree.Model();
            m_sysApp.SetSelectionModel(&m_tree.Model());
        }
        ~ManipulatorHandlesTest() override
        {
            m_tree.Model().SetEditNode(nullptr);
            CGenerator::SetWallClock(m_pfnClock);
        }
        // The leaves under node edit with every leaf's handles; the view looks at the first leaf.
        CNode* EditLeaves()
        {
            std::vector<CNode*>& vecLeaves = m_tree.Leaves()->m_vecNodes;
            EXPECT_GE(vecLeaves.size(), 3u);
            for (CNode* pLeaf : vecLeaves)
            {
                pLeaf->SetState(CNode::c_uiStateValidPosition, true);
                pLeaf->PrepareForNodeEdit(); // the node-edit rows the handles change, as the pane makes them
            }
            CNode* pLeaf = vecLeaves.front();
            m_tree.Model().SetEditNode(pLeaf);
            m_manipulator.SetNodeEditMode(true);
            std::vector<OxaDisplayObject*> vecSelection(vecLeaves.begin(), vecLeaves.begin() + 3);
            m_manipulator.RebuildHandles(&vecSelection, 0, 0, nullptr);
            m_view = ObliqueHandleView(pLeaf->GetPosition());
            PlaceAll();
            return pLeaf;
        }
        // What a draw places, without GL.
        void PlaceAll()
        {
            m_manipulator.UpdatePixelScales(m_view);
            for (SManipulatorHandle& handle : m_manipulator.m_vecHandles)
                if (handle.m_pOwner == m_tree.Model().m_pEditNode && handle.m_nShape == 4)
                    m_manipulator.PlaceArcOutline(handle, m_view);
        }
        SManipulatorHandle* Handle(CNode* pOwner, const std::string& strLabel)
        {
            for (SManipulatorHandle& handle : m_manipulator.m_vecHandles)
                if (handle.m_pOwner == pOwner && handle.m_strLabel == strLabel)
                    return &handle;
            return nullptr;
        }
        // The window centre of a handle's outline (the middle segment's inner and outer points).
        static OxaVec3 Centre(const SManipulatorHandle& handle)
        {
            const size_t n = handle.m_vecOutline.size() / 2 / 2 * 2;
            return (handle.m_vecOutline[n] + handle.m_vecOutline[n + 1]) * 0.5f;
        }

        CHandleSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CGenerator::WallClock m_pfnClock;
        CSampleTreeKit m_tree;
        CNodeManipulator m_manipulator;
        SViewportCamera m_view;
};

SManipulatorHandle OutlineHandle(int nShape, std::vector<OxaVec3> vecPoints)
{
    SManipulatorHandle handle;
    handle.m_nShape = nShape;
    handle.m_vecOutline = std::move(vecPoints);
    return handle;
}
} // namespace

TEST(ManipulatorHitTest, StripsFansEdgesAndDesignatedDragPoints)
{
    struct SCase
    {
            const char* szName;
            SManipulatorHandle handle;
            float fX;
            float fY;
            bool bHit;
    };
    const std::vector<OxaVec3> vecSquare = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}};
    SManipulatorHandle fixedAxis = OutlineHandle(4, vecSquare);
    fixedAxis.m_bFixedDragAxis = true;
    fixedAxis.m_vecDragPointA = OxaVec2(7.0f, 8.0f);
    fixedAxis.m_vecDragPointB = OxaVec2(1.0f, 2.0f);
    SManipulatorHandle degenerate = OutlineHandle(4, {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}});
    const std::vector<SCase> vecCases = {
        {"strip inside", OutlineHandle(4, vecSquare), 5.0f, 5.0f, true},
        {"strip outside", OutlineHandle(4, vecSquare), 15.0f, 5.0f, false},
        {"on an edge", OutlineHandle(4, vecSquare), 0.0f, 5.0f, true},
        {"strip of three points", OutlineHandle(4, {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}}), 2.0f, 2.0f, false},
        {"arrow strip", OutlineHandle(5, vecSquare), 5.0f, 5.0f, true},
        {"fan", OutlineHandle(6, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}), 2.0f, 2.0f, true},
        {"fan of two points", OutlineHandle(6, {{0, 0, 0}, {10, 0, 0}}), 2.0f, 0.0f, false},
        {"unknown shape", OutlineHandle(3, vecSquare), 5.0f, 5.0f, false},
        {"two equal corners", degenerate, 5.0f, 0.0f, false},
        {"fixed drag axis", fixedAxis, 5.0f, 5.0f, true},
    };
    for (const SCase& c : vecCases)
    {
        OxaVec3 vecEnd;
        OxaVec3 vecStart;
        EXPECT_EQ(CNodeManipulator::HitTestHandle(c.handle, c.fX, c.fY, 0.0f, vecEnd, vecStart), c.bHit) << c.szName;
        if (c.bHit && c.handle.m_bFixedDragAxis)
        {
            EXPECT_FLOAT_EQ(vecEnd.x, 7.0f);
            EXPECT_FLOAT_EQ(vecStart.y, 2.0f);
        }
        else if (c.bHit && c.handle.m_nShape != 6)
        {
            // The first triangle (p0, p1, p2) holds (5, 5): its edge runs p0 -> p2.
            EXPECT_FLOAT_EQ(vecEnd.x, c.handle.m_vecOutline[2].x) << c.szName;
            EXPECT_FLOAT_EQ(vecStart.x, c.handle.m_vecOutline[0].x) << c.szName;
        }
    }
}

TEST_F(ManipulatorHandlesTest, HoverFindsPlacedNodeHandlesOnlyWhileTheGizmoIsOnAndTheyAreNotCulled)
{
    CNode* pLeaf = EditLeaves();
    SManipulatorHandle* pSize = Handle(pLeaf, "Size");
    ASSERT_NE(pSize, nullptr);
    ASSERT_GT(m_manipulator.m_fWorld40Pixels, 0.0f);
    ASSERT_GE(pSize->m_vecOutline.size(), 4u);
    EXPECT_FALSE(pSize->m_bCulled);
    const OxaVec3 c = Centre(*pSize);
    const int x = static_cast<int>(std::lround(c.x));
    const int y = static_cast<int>(std::lround(c.y));

    EXPECT_TRUE(m_manipulator.UpdateAtMouse(x, y, &m_view));
    ASSERT_NE(m_manipulator.m_pCurrentHandle, nullptr);
    EXPECT_EQ(m_manipulator.m_pCurrentHandle->m_strLabel, "Size");

    // Culled: not hovered until a placement puts it back.
    pSize->m_bCulled = true;
    m_manipulator.UpdateAtMouse(x, y, &m_view);
    EXPECT_NE(m_manipulator.m_pCurrentHandle, pSize);
    PlaceAll();
    m_manipulator.UpdateAtMouse(x, y, &m_view);
    EXPECT_EQ(m_manipulator.m_pCurrentHandle, pSize);

    // The art director gizmo off: no node handle, at once.
    m_manipulator.m_nArtDirectorGizmo = 1;
    m_manipulator.UpdateAtMouse(x, y, &m_view);
    EXPECT_EQ(m_manipulator.m_pCurrentHandle, nullptr);
    m_manipulator.m_nArtDirectorGizmo = 0;

    // A handle placed behind the camera is culled.
    SManipulatorHandle behind = *pSize;
    behind.m_vecPosition = pLeaf->GetPosition() + OxaVec3(0.0f, -80.0f, 0.0f);
    EXPECT_FALSE(m_manipulator.PlaceArcOutline(behind, m_view));
    EXPECT_TRUE(behind.m_bCulled);
}

TEST_F(ManipulatorHandlesTest, DraggingOneSizeHandleChangesTheSameEditOfEverySelectedLeafWithOneStepEach)
{
    CNode* pLeaf = EditLeaves();
    SManipulatorHandle* pSize = Handle(pLeaf, "Size");
    ASSERT_NE(pSize, nullptr);
    const OxaVec3 c = Centre(*pSize);
    int x = static_cast<int>(std::lround(c.x));
    int y = static_cast<int>(std::lround(c.y));
    ASSERT_TRUE(m_manipulator.UpdateAtMouse(x, y, &m_view));
    ASSERT_EQ(m_manipulator.m_pCurrentHandle, pSize);

    std::vector<CNode*> vecLeaves(m_tree.Leaves()->m_vecNodes.begin(), m_tree.Leaves()->m_vecNodes.begin() + 3);
    std::vector<double> vecBefore;
    for (CNode* pNode : vecLeaves)
    {
        SManipulatorHandle* pHandle = Handle(pNode, "Size");
        ASSERT_NE(pHandle, nullptr);
        ASSERT_NE(pHandle->m_pEditProperty, nullptr);
        vecBefore.push_back(pHandle->m_pEditProperty->GetFloat());
    }
    m_sysApp.Clear();
    m_manipulator.BeginHandleDrag(x, y, &m_view);
    EXPECT_TRUE(m_manipulator.m_bDragging);
    // One "node manipulation" step per handle in the list, at the press only.
    const size_t nSteps = m_sysApp.GetUndoSteps().size();
    EXPECT_EQ(nSteps, m_manipulator.m_vecHandles.size());
    for (const auto& sStep : m_sysApp.GetUndoSteps())
        EXPECT_EQ(sStep.m_strDescription, "node manipulation");

    // Three moves along the handle's drag axis (its window direction).
    const OxaVec3 a(pSize->m_vecDragPointA.x, pSize->m_vecDragPointA.y, 0.0f);
    const OxaVec3 b(pSize->m_vecDragPointB.x, pSize->m_vecDragPointB.y, 0.0f);
    OxaVec3 d = a - b;
    ASSERT_GT(d.Length(), 0.0f);
    d = d / d.Length();
    for (int i = 0; i < 3; ++i)
    {
        const int nx = static_cast<int>(std::lround(c.x + d.x * 10.0f * (i + 1)));
        const int ny = static_cast<int>(std::lround(c.y + d.y * 10.0f * (i + 1)));
        EXPECT_TRUE(m_manipulator.OnMouseDrag(&m_view, nx, ny, nx - x, ny - y));
        x = nx;
        y = ny;
    }
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), nSteps);
    EXPECT_TRUE(m_manipulator.m_bShowReadout);
    EXPECT_EQ(m_manipulator.m_strReadoutLabel, "Size (offset)");
    const double dChange = pSize->m_pEditProperty->GetFloat() - vecBefore[0];
    EXPECT_NE(dChange, 0.0);
    for (size_t i = 0; i < vecLeaves.size(); ++i)
        EXPECT_NEAR(Handle(vecLeaves[i], "Size")->m_pEditProperty->GetFloat() - vecBefore[i], dChange, 1e-5) << i;
    // Another property of the leaves stays.
    m_manipulator.EndHandleDrag();
    EXPECT_FALSE(m_manipulator.m_bDragging);
    EXPECT_EQ(m_manipulator.m_pCurrentHandle, nullptr);
    EXPECT_EQ(m_manipulator.m_nEnabledFixedHandles, 255);

    // Without the left-drag action the step answers true and changes nothing; a drag scale of 0 changes nothing.
    ASSERT_TRUE(m_manipulator.UpdateAtMouse(static_cast<int>(std::lround(Centre(*pSize).x)),
                                            static_cast<int>(std::lround(Centre(*pSize).y)), &m_view));
    m_manipulator.BeginHandleDrag(x, y, &m_view);
    const double dKept = pSize->m_pEditProperty->GetFloat();
    m_sysApp.m_bLeftDrag = false;
    EXPECT_TRUE(m_manipulator.OnMouseDrag(&m_view, x + 20, y, 20, 0));
    EXPECT_DOUBLE_EQ(pSize->m_pEditProperty->GetFloat(), dKept);
    m_sysApp.m_bLeftDrag = true;
    pSize->m_fWorldDragScale = 0.0f;
    pSize->m_fPixelDragScale = 0.0f;
    m_manipulator.OnMouseDrag(&m_view, x + 40, y, 20, 0);
    EXPECT_DOUBLE_EQ(pSize->m_pEditProperty->GetFloat(), dKept);
    m_manipulator.EndHandleDrag();
}

TEST_F(ManipulatorHandlesTest, BrushHandlesMoveTheirSettingsByPixelTravelWithinZeroAndOne)
{
    CNode* pLeaf = EditLeaves();
    m_manipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_manipulator.m_eFreehandTool = CNodeManipulator::c_nPaintTool;
    const OxaVec3 p = pLeaf->GetPosition();
    struct SCase
    {
            SManipulatorHandle* pHandle;
            float* pfValue;
            float fStart;
            int nPixels;
            float fExpected;
    };
    const std::vector<SCase> vecCases = {
        {&m_manipulator.m_hBrushSize, &m_manipulator.m_fBrushSize, 0.3f, 100, 0.5f},
        {&m_manipulator.m_hBrushSize, &m_manipulator.m_fBrushSize, 0.9f, 100, 1.0f},
        {&m_manipulator.m_hBrushSize, &m_manipulator.m_fBrushSize, 0.1f, -100, 0.0f},
        {&m_manipulator.m_hBrushFalloff, &m_manipulator.m_fBrushFalloff, 0.5f, 100, 0.3f},
    };
    for (const SCase& c : vecCases)
    {
        *c.pfValue = c.fStart;
        // Both axes run along window x through the leaf.
        for (OxaVec3* pLine : {m_manipulator.m_lineDragAxis, m_manipulator.m_lineDragAxis2})
        {
            pLine[0] = p;
            pLine[1] = p + OxaVec3(1.0f, 0.0f, 0.0f);
        }
        m_manipulator.m_pCurrentHandle = c.pHandle;
        m_manipulator.BeginHandleDrag(150, 150, &m_view);
        EXPECT_TRUE(m_manipulator.OnMouseDrag(&m_view, 150 + c.nPixels, 150, c.nPixels, 0));
        EXPECT_NEAR(*c.pfValue, c.fExpected, 1e-4) << c.pHandle->m_strLabel << " from " << c.fStart;
        EXPECT_TRUE(m_manipulator.m_bBrushSettingsChanged);
        m_manipulator.EndHandleDrag();
    }
}

TEST_F(ManipulatorHandlesTest, RaysAnswerTheirFallbacks)
{
    const SViewportCamera view = ObliqueHandleView(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 1.0f, 0.0f));
    const OxaVec3 aLine[2] = {OxaVec3(0, 0, 0), OxaVec3(1, 0, 0)};
    // The closest point of the X axis to the ray through pixel (160, 150): x = 1.
    const OxaVec3 vecClosest = m_manipulator.ClosestPointOnLineToMouseRay(view, aLine, 160, 150);
    EXPECT_NEAR(vecClosest.x, 1.0f, 1e-4);
    // A line along the ray gives its start.
    const OxaVec3 aParallel[2] = {OxaVec3(2, 0, 0), OxaVec3(2, 1, 0)};
    EXPECT_NEAR(m_manipulator.ClosestPointOnLineToMouseRay(view, aParallel, 170, 150).x, 2.0f, 1e-5);

    // A failed unprojection: the warning with both results and the origin.
    SViewportCamera broken = view;
    broken.m_nViewportWidth = 0;
    m_sysApp.Clear();
    const OxaVec3 vecNone = m_manipulator.ClosestPointOnLineToMouseRay(broken, aLine, 160, 150);
    EXPECT_EQ(vecNone.Length(), 0.0f);
    EXPECT_NE(m_sysApp.GetPrintedText().find("<warning> Failed to compute property manipulation data 0 0\n"),
              std::string::npos);
    // The plane: a parallel ray and a plane behind the viewer answer the origin; the facing plane its point.
    const float afFacing[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    EXPECT_NEAR(m_manipulator.IntersectMouseRayWithPlane(160, 150, afFacing, view).x, 1.0f, 1e-4);
    const float afParallel[4] = {0.0f, 0.0f, 1.0f, -5.0f};
    EXPECT_EQ(m_manipulator.IntersectMouseRayWithPlane(160, 150, afParallel, view).Length(), 0.0f);
    const float afBehind[4] = {0.0f, 1.0f, 0.0f, 80.0f};
    EXPECT_EQ(m_manipulator.IntersectMouseRayWithPlane(160, 150, afBehind, view).Length(), 0.0f);
    OxaVec3 vecNear;
    OxaVec3 vecFar;
    m_manipulator.GetMouseRay(10, 10, broken, vecNear, vecFar);
    EXPECT_FLOAT_EQ(vecNear.y, -10.0f);
    EXPECT_FLOAT_EQ(vecFar.y, 10.0f);
}

TEST_F(ManipulatorHandlesTest, TheIsolateOptionHidesOtherNodesDuringTheDragOnly)
{
    CNode* pLeaf = EditLeaves();
    m_tree.Model().m_bIsolateEditNode = true;
    SManipulatorHandle* pSize = Handle(pLeaf, "Size");
    ASSERT_NE(pSize, nullptr);
    // A branch that does not carry the leaf (the leaf's siblings on its own branch stay shown).
    CNode* pOther = nullptr;
    for (CNode* pNode : m_tree.Leaves()->m_vecNodes)
        if (pNode->GetParentNode() != pLeaf->GetParentNode() && pOther == nullptr)
            pOther = pNode;
    ASSERT_NE(pOther, nullptr);
    m_manipulator.m_pCurrentHandle = pSize;
    m_manipulator.BeginHandleDrag(150, 150, &m_view);
    EXPECT_TRUE(pOther->IsHiddenOrConcealed());
    EXPECT_FALSE(pLeaf->IsHiddenOrConcealed());
    m_manipulator.EndHandleDrag();
    EXPECT_FALSE(pOther->IsHiddenOrConcealed());
}

TEST(ManipulatorTrimStroke, ColoursByKindAndUntrim)
{
    float afA[4];
    float afB[4];
    CNodeManipulator::GetTrimStrokeColours(3, afA, afB);
    EXPECT_EQ(afA[0], 1.0f);
    EXPECT_EQ(afA[1], 0.0f);
    EXPECT_EQ(afB[0], 0.0f);
    CNodeManipulator::GetTrimStrokeColours(5, afA, afB);
    EXPECT_FLOAT_EQ(afA[0], 0.8f);
    EXPECT_FLOAT_EQ(afB[0], 0.2f);
    CNodeManipulator::GetTrimStrokeColours(9, afA, afB);
    EXPECT_EQ(afA[2], 1.0f);
    EXPECT_EQ(afB[2], 0.0f);
}
