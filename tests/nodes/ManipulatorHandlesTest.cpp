// The manipulator's handles without a GL context: outlines placed from the view's matrices, the hit test, hover
// over node, brush and bend handles, the press with its undo steps and enabled handles, drag steps on a leaf
// mesh's node edits and generator properties, on the move handle, on the brush settings and on the bend tool's
// handles of a scripted bendable node, the rays, and the isolate option.
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "BendingNode.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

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
        void UpdateFreehandPane() override { ++m_nFreehandPaneUpdates; }
        bool m_bSpace = false;
        int m_nFreehandPaneUpdates = 0;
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

    // The brush handles stay: the paint tool's size ring, 2.5 units out on the brush's camera-facing disk (the size
    // band spans 0.73 to 2.73 units, the falloff band ends at 1.82).
    m_manipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_manipulator.m_eFreehandTool = CNodeManipulator::c_nPaintTool;
    m_manipulator.m_vecBrushPosition = pLeaf->GetPosition();
    m_manipulator.m_vecBrushNormal = m_view.m_vecViewDirection * -1.0f;
    m_manipulator.m_fBrushScale = 4.0f;
    CNodeManipulator::SBrushShape shape;
    m_manipulator.PlaceBrushOutlines(m_view, shape);
    OxaVec3 vecRing;
    ASSERT_TRUE(ProjectWorldPoint(m_view, pLeaf->GetPosition() + shape.matFrame.GetColumn(0) * 2.5f, vecRing));
    EXPECT_TRUE(m_manipulator.UpdateAtMouse(static_cast<int>(std::lround(vecRing.x)),
                                            static_cast<int>(std::lround(vecRing.y)), &m_view));
    EXPECT_EQ(m_manipulator.m_pCurrentHandle, &m_manipulator.m_hBrushSize);
    m_manipulator.m_eEditMode = CNodeManipulator::c_nNodeEdit;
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

TEST_F(ManipulatorHandlesTest, InGeneratorEditAPressRecordsOneEditStepAndADragKeepsThePropertyInItsRange)
{
    CNode* pLeaf = EditLeaves();
    m_manipulator.SetGeneratorEditMode();
    ASSERT_FALSE(m_manipulator.m_vecHandles.empty());
    const OxaVec3 p = pLeaf->GetPosition();
    // Seen from -Y at 10 pixels a unit; every drag runs along world X, 20 pixels (2 units) to the right.
    m_view = ObliqueHandleView(p, OxaVec3(0.0f, 1.0f, 0.0f));
    // The leaf's own handles reach curve properties; a handle with a direct target on a plain number of the leaf
    // generator shows the range.
    CGenerator* pGenerator = pLeaf->GetGenerator();
    ASSERT_NE(pGenerator, nullptr);
    OxaProperty* pPlain = nullptr;
    for (int i = 0; i < pGenerator->GetPropertyCount() && pPlain == nullptr; ++i)
        if (OxaProperty* pProperty = pGenerator->GetProperty(i);
            pProperty != nullptr && pProperty->GetType() == OxaProperty::eTypeReal && !pProperty->IsSplineProperty() &&
            pProperty->GetMinimum() < pProperty->GetMaximum())
            pPlain = pProperty;
    ASSERT_NE(pPlain, nullptr);
    SManipulatorHandle direct = m_manipulator.m_vecHandles.front();
    direct.m_strLabel = "Plain";
    direct.m_nPropertyIndex = -1;
    direct.m_pDirectProperty = pPlain;
    direct.m_bUsePixelTravel = true;
    direct.m_fPixelDragScale = 10.0f;
    m_manipulator.m_vecHandles.push_back(direct);
    int nCurves = 0;
    int nClamped = 0;
    for (size_t i = 0; i < m_manipulator.m_vecHandles.size(); ++i)
    {
        SManipulatorHandle& handle = m_manipulator.m_vecHandles[i];
        OxaProperty* pTarget = m_manipulator.ResolveHandleTarget(handle);
        if (pTarget == nullptr || handle.m_bNoDrag)
            continue;
        const float fAmount = handle.m_bUsePixelTravel ? 20.0f / handle.m_fPixelDragScale
                                                       : 2.0f / handle.m_fWorldDragScale;
        const bool bCurve = pTarget->IsSplineProperty();
        double dExpected = 0.0;
        const auto value = [](OxaProperty* pProperty) {
            return pProperty->IsSplineProperty() ? static_cast<double>(static_cast<CSplineProperty*>(pProperty)->m_fValue)
                                                 : pProperty->GetFloat();
        };
        if (bCurve)
            dExpected = value(pTarget) + fAmount;
        else
        {
            // Half the amount short of the bound it moves towards: the drag ends on the bound.
            const double dBound = fAmount > 0.0f ? pTarget->GetMaximum() : pTarget->GetMinimum();
            pTarget->SetAsFloat(dBound - 0.5 * fAmount);
            dExpected = dBound;
        }
        m_sysApp.Clear();
        m_manipulator.m_pCurrentHandle = &handle;
        m_manipulator.m_lineDragAxis[0] = p;
        m_manipulator.m_lineDragAxis[1] = p + OxaVec3(1.0f, 0.0f, 0.0f);
        m_manipulator.BeginHandleDrag(150, 150, &m_view);
        ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u) << handle.m_strLabel;
        EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "Edit '" + handle.m_strLabel + "'");
        EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_pObject, static_cast<OxaSandboxIcon*>(pLeaf->GetGenerator()));
        EXPECT_EQ(m_sysApp.m_strHelp, pTarget->GetDisplayName());
        EXPECT_TRUE(m_manipulator.OnMouseDrag(&m_view, 170, 150, 20, 0)) << handle.m_strLabel;
        EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
        // The step may have rebuilt the handles' places, never the list.
        OxaProperty* pAfter = m_manipulator.ResolveHandleTarget(m_manipulator.m_vecHandles[i]);
        ASSERT_EQ(pAfter, pTarget);
        EXPECT_NEAR(value(pTarget), dExpected, 1e-4) << handle.m_strLabel << (bCurve ? " curve" : "");
        EXPECT_EQ(m_manipulator.m_strReadoutLabel, m_manipulator.m_vecHandles[i].m_strLabel);
        EXPECT_TRUE(m_manipulator.m_bShowReadout);
        m_manipulator.EndHandleDrag();
        (bCurve ? nCurves : nClamped) += 1;
    }
    EXPECT_EQ(nCurves, 3); // "Size", "Fold" and "Curl"
    EXPECT_EQ(nClamped, 1);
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

TEST_F(ManipulatorHandlesTest, TheMoveHandleWritesPositionAndRotationEditsByItsFactors)
{
    CNode* pLeaf = EditLeaves();
    const OxaVec3 p = pLeaf->GetPosition();
    // Seen from -Y at 10 pixels a unit: window x follows world x, window y world z.
    m_view = ObliqueHandleView(p, OxaVec3(0.0f, 1.0f, 0.0f));
    m_manipulator.UpdateHandles(&m_view, false);
    m_manipulator.UpdatePixelScales(m_view);
    SManipulatorHandle& move = m_manipulator.m_hMoveRotate;
    ASSERT_TRUE(move.m_bShown);
    const float fPerPixel = m_manipulator.m_fWorldPerPixelMove;
    const float fScale = move.m_fWorldDragScale;
    ASSERT_GT(fPerPixel, 0.0f);
    ASSERT_GT(fScale, 0.0f);
    struct SCase
    {
            OxaVec3 vecAxis1;
            int nDx;
            int nDy;
            float fWorld1; // world units along axis 1
            float fWorld2; // along axis 2 (world Z)
    };
    const std::vector<SCase> vecCases = {
        {OxaVec3(1.0f, 0.0f, 0.0f), 20, -10, 2.0f, -1.0f},
        {OxaVec3(-1.0f, 0.0f, 0.0f), 20, 0, -2.0f, 0.0f},
        // Axis 1 along the mouse ray: its closest point is its start, so the position does not move.
        {OxaVec3(0.0f, 1.0f, 0.0f), 20, 10, 0.0f, 1.0f},
    };
    for (const SCase& c : vecCases)
    {
        pLeaf->PrepareForNodeEdit();
        SNodeEditPropertySet* pSet = pLeaf->m_pNodeEditProperties;
        ASSERT_NE(pSet, nullptr);
        OxaProperty* pRotation = pSet->m_apPlacement[CNode::ePlacementEditRotation];
        OxaProperty* pPosition = pSet->m_apPlacement[CNode::ePlacementEditPosition];
        ASSERT_NE(pRotation, nullptr);
        ASSERT_NE(pPosition, nullptr);
        const double dRotation = pRotation->GetFloat();
        const double dPosition = pLeaf->GetPlacementOffset(CNode::ePlacementEditPosition);
        m_manipulator.m_pCurrentHandle = &move;
        move.m_bHasSecondAxis = true;
        m_manipulator.m_lineDragAxis[0] = p;
        m_manipulator.m_lineDragAxis[1] = p + c.vecAxis1;
        m_manipulator.m_lineDragAxis2[0] = p;
        m_manipulator.m_lineDragAxis2[1] = p + OxaVec3(0.0f, 0.0f, 1.0f);
        m_manipulator.BeginHandleDrag(150, 150, &m_view);
        EXPECT_EQ(m_manipulator.m_nEnabledFixedHandles, 128);
        EXPECT_TRUE(m_manipulator.OnMouseDrag(&m_view, 150 + c.nDx, 150 + c.nDy, c.nDx, c.nDy));
        m_manipulator.EndHandleDrag();
        pSet = pLeaf->m_pNodeEditProperties;
        EXPECT_NEAR(pSet->m_apPlacement[CNode::ePlacementEditRotation]->GetFloat(),
                    dRotation - 0.5 * (c.fWorld2 / fScale) * fPerPixel, 1e-4)
            << c.nDx << " " << c.nDy;
        EXPECT_NEAR(pSet->m_apPlacement[CNode::ePlacementEditPosition]->GetFloat(),
                    dPosition + 0.25 * (c.fWorld1 / fScale) * fPerPixel, 1e-4)
            << c.nDx << " " << c.nDy;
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

namespace
{
// The bend tool of the freehand edit mode on the bending node, range [0.6, 0.9], seen from -Y at 10 pixels a unit:
// window x = 150 + 10 (x - 5), window y = 150 + 10 z.
class ManipulatorBendTest : public ManipulatorHandlesTest
{
    protected:
        ManipulatorBendTest()
        {
            m_view = ObliqueHandleView(OxaVec3(5.0f, 0.0f, 0.0f), OxaVec3(0.0f, 1.0f, 0.0f));
            m_tree.Model().m_pEditNode = &m_node;
            m_manipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
            m_manipulator.m_eFreehandTool = CNodeManipulator::c_nBendTool;
            m_manipulator.m_fRangeEnd = 0.9f;
            m_manipulator.m_fRangeWidth = 0.3f;
            PlaceBendGizmo();
        }
        ~ManipulatorBendTest() override
        {
            m_tree.Model().m_pEditNode = nullptr;
            CNodeManipulator::s_bBendGizmo = m_bSavedBendGizmo;
        }
        // What a draw of the bend gizmo places, without GL.
        void PlaceBendGizmo()
        {
            m_manipulator.UpdateHandles(&m_view, false);
            m_manipulator.UpdatePixelScales(m_view);
            m_manipulator.UpdateHandles(&m_view, false); // the range-size handle lies 20 pixels off the spine
            m_manipulator.PlaceFixedDiskOutline(m_manipulator.m_hBendPoint, m_view);
            m_manipulator.PlaceFixedDiskOutline(m_manipulator.m_hRangeSize, m_view);
            m_manipulator.PlaceRingOutline(m_manipulator.m_hRingX, 0, m_view);
            m_manipulator.PlaceRingOutline(m_manipulator.m_hRingY, 1, m_view);
            m_manipulator.PlaceRingOutline(m_manipulator.m_hRingZ, 2, m_view);
        }
        static int WindowX(float x) { return static_cast<int>(std::lround(150.0f + 10.0f * (x - 5.0f))); }
        // Drag axis 1 along world X (through the spine), so that window travel along x is world travel.
        void DragAlongX()
        {
            m_manipulator.m_lineDragAxis[0] = OxaVec3(0.0f, 0.0f, 0.0f);
            m_manipulator.m_lineDragAxis[1] = OxaVec3(1.0f, 0.0f, 0.0f);
        }
        // Press at (x, y), move horizontally through the window x positions, and release.
        void Drag(int x, int y, const std::vector<int>& vecMoves, bool bRelease = true)
        {
            m_manipulator.BeginHandleDrag(x, y, &m_view);
            int nLast = x;
            for (int nX : vecMoves)
            {
                EXPECT_TRUE(m_manipulator.OnMouseDrag(&m_view, nX, y, nX - nLast, 0)) << nX;
                nLast = nX;
            }
            if (bRelease)
                m_manipulator.EndHandleDrag();
        }

        CBendingNode m_node;
        bool m_bSavedBendGizmo = CNodeManipulator::s_bBendGizmo;
};
} // namespace

TEST_F(ManipulatorBendTest, SlidingKeepsTheRangeWidthAtTheSpinesEnds)
{
    struct SCase
    {
            float fMove; // spine parameter
            float fStart;
            float fEnd;
    };
    for (const SCase& c : {SCase{0.3f, 0.7f, 1.0f}, SCase{-0.7f, 0.0f, 0.3f}, SCase{0.05f, 0.65f, 0.95f}})
    {
        m_manipulator.m_fRangeEnd = 0.9f;
        PlaceBendGizmo();
        ASSERT_NEAR(m_manipulator.m_fRangeStart, 0.6f, 1e-6);
        // The grab on the spine between range start and end hovers the slide handle.
        const int x = WindowX(7.5f);
        EXPECT_TRUE(m_manipulator.UpdateAtMouse(x, 150, &m_view));
        ASSERT_EQ(m_manipulator.m_pCurrentHandle, &m_manipulator.m_hSlideRange);
        m_manipulator.BeginHandleDrag(x, 150, &m_view);
        EXPECT_EQ(m_manipulator.m_nEnabledFixedHandles, 255);
        EXPECT_TRUE(m_manipulator.OnMouseDrag(&m_view, WindowX(7.5f + 10.0f * c.fMove), 150, 0, 0));
        EXPECT_NEAR(m_manipulator.m_fRangeStart, c.fStart, 1e-4) << c.fMove;
        EXPECT_NEAR(m_manipulator.m_fRangeEnd, c.fEnd, 1e-4) << c.fMove;
        m_manipulator.EndHandleDrag();
        EXPECT_TRUE(m_node.m_vecBends.empty());
    }
}

TEST_F(ManipulatorBendTest, RangeSizeChangesTheWidthOrWithSpaceTheCurvature)
{
    struct SCase
    {
            bool bSpace;
            float fCurvature;
            int nPixels;
            float fExpectedEnd;
            float fExpectedCurvature;
    };
    const std::vector<SCase> vecCases = {
        {false, 0.25f, 10, 1.0f, 0.25f},   // the grab at 0.9 moved to 1.0: width 0.4
        {false, 0.25f, -90, 0.6f, 0.25f},  // past the range start: width 0
        {true, 0.25f, 100, 0.9f, 0.15f},   // 10 units of travel: 0.01 each
        {true, 0.25f, -100, 0.9f, 0.35f},
        {true, 0.05f, 100, 0.9f, 0.0f},
    };
    for (const SCase& c : vecCases)
    {
        m_manipulator.m_fRangeEnd = 0.9f;
        m_manipulator.m_fRangeWidth = 0.3f;
        m_manipulator.m_fCurvature = c.fCurvature;
        m_manipulator.m_bBrushSettingsChanged = false;
        PlaceBendGizmo();
        // The range-size disk sits 20 pixels above the bend point.
        const int x = WindowX(9.0f);
        EXPECT_TRUE(m_manipulator.UpdateAtMouse(x, 170, &m_view));
        ASSERT_EQ(m_manipulator.m_pCurrentHandle, &m_manipulator.m_hRangeSize);
        DragAlongX();
        m_sysApp.m_bSpace = c.bSpace;
        Drag(x, 170, {x + c.nPixels});
        m_sysApp.m_bSpace = false;
        EXPECT_NEAR(m_manipulator.m_fRangeEnd, c.fExpectedEnd, 1e-4) << c.nPixels;
        EXPECT_NEAR(m_manipulator.m_fRangeStart, 0.6f, 1e-4);
        if (!c.bSpace)
        {
            EXPECT_NEAR(m_manipulator.m_fRangeWidth, c.fExpectedEnd - 0.6f, 1e-4) << c.nPixels;
        }
        EXPECT_NEAR(m_manipulator.m_fCurvature, c.fExpectedCurvature, 1e-4) << c.nPixels;
        EXPECT_TRUE(m_manipulator.m_bBrushSettingsChanged);
    }
}

TEST_F(ManipulatorBendTest, RingsTurnTheTargetByTheDragDistanceFiveTimesInOrthographicViews)
{
    CNodeManipulator::s_bBendGizmo = true;
    PlaceBendGizmo();
    ASSERT_NEAR(m_manipulator.m_fWorldPerPixelRing, 0.1f, 1e-4);
    // At the ring centre the X and Z rings (seen edge on) both lie under the mouse: the later, Z, wins; at the top
    // of the Y ring (40 pixels up) the X ring's line ends too: Y wins.
    const int x = WindowX(6.0f);
    EXPECT_TRUE(m_manipulator.UpdateAtMouse(x, 150, &m_view));
    EXPECT_EQ(m_manipulator.m_pCurrentHandle, &m_manipulator.m_hRingZ);
    EXPECT_TRUE(m_manipulator.UpdateAtMouse(x, 190, &m_view));
    EXPECT_EQ(m_manipulator.m_pCurrentHandle, &m_manipulator.m_hRingY);
    // With the preference off no ring is hovered, also where one was drawn.
    CNodeManipulator::s_bBendGizmo = false;
    m_manipulator.UpdateAtMouse(x, 190, &m_view);
    EXPECT_EQ(m_manipulator.m_pCurrentHandle, nullptr);
    CNodeManipulator::s_bBendGizmo = true;
    PlaceBendGizmo();

    struct SCase
    {
            bool bOrthographic;
            int nPixels; // after the first move, which sets the drag start
            float fDegrees;
    };
    for (const SCase& c : {SCase{true, 20, 10.0f}, SCase{false, 20, 2.0f}, SCase{true, -20, -10.0f}})
    {
        m_node.m_vecBends.clear();
        m_view.m_bOrthographic = c.bOrthographic;
        ASSERT_TRUE(m_manipulator.UpdateAtMouse(x, 150, &m_view) ||
                    m_manipulator.m_pCurrentHandle == &m_manipulator.m_hRingZ);
        ASSERT_EQ(m_manipulator.m_pCurrentHandle, &m_manipulator.m_hRingZ);
        DragAlongX();
        Drag(x, 150, {x + 10, x + 10 + c.nPixels}, false);
        EXPECT_EQ(m_manipulator.m_nEnabledFixedHandles, 8 | 17);
        m_manipulator.EndHandleDrag();
        ASSERT_EQ(m_node.m_vecBends.size(), 2u);
        EXPECT_TRUE(m_node.m_vecBends[0].bFirst);
        EXPECT_FALSE(m_node.m_vecBends[1].bFirst);
        const CBendingNode::SBend& sBend = m_node.m_vecBends[1];
        EXPECT_NEAR(sBend.vecTarget.x, 9.0f, 1e-4);
        EXPECT_FALSE(sBend.bStretch);
        // The target (3 units from the range start along X) turned about Z, the ring's axis.
        const OxaVec3 v = sBend.vecPlanePoint - OxaVec3(6.0f, 0.0f, 0.0f);
        EXPECT_NEAR(v.Length(), 3.0f, 1e-4);
        EXPECT_NEAR(v.z, 0.0f, 1e-5);
        EXPECT_NEAR(std::atan2(v.y, v.x) * 57.2957795f, c.fDegrees, 1e-3) << c.bOrthographic << " " << c.nPixels;
        EXPECT_NEAR(sBend.fStart, 0.6f, 1e-5);
        EXPECT_NEAR(sBend.fEnd, 0.9f, 1e-5);
    }
}

TEST_F(ManipulatorBendTest, BendAndTwistStepsCarryTheFirstStepFlagOncePerDrag)
{
    m_sysApp.Clear();
    m_manipulator.m_fCurvature = 0.4f;
    // The bend point disk lies on the spine's slide range too: the bend point wins, also over a node handle.
    SManipulatorHandle node;
    node.m_nShape = 6;
    node.m_pOwner = &m_node;
    node.m_vecOutline = {{150, 150, 0}, {250, 100, 0}, {250, 200, 0}};
    m_manipulator.m_vecHandles.push_back(node);
    const int x = WindowX(9.0f);
    EXPECT_TRUE(m_manipulator.UpdateAtMouse(x, 150, &m_view));
    ASSERT_EQ(m_manipulator.m_pCurrentHandle, &m_manipulator.m_hBendPoint);
    // The art director gizmo switched off hides node handles only: the bend point is still hovered.
    m_manipulator.m_nArtDirectorGizmo = 1;
    m_manipulator.m_pCurrentHandle = nullptr;
    EXPECT_TRUE(m_manipulator.UpdateAtMouse(x, 150, &m_view));
    EXPECT_EQ(m_manipulator.m_pCurrentHandle, &m_manipulator.m_hBendPoint);
    m_manipulator.m_nArtDirectorGizmo = 0;
    m_manipulator.ClearHandles();

    // Two drags of the bend point, the second with Space (stretch): each starts with the first-step flag, and the
    // freehand pane is refreshed on each first step.
    for (bool bSpace : {false, true})
    {
        m_node.m_vecBends.clear();
        m_sysApp.m_nFreehandPaneUpdates = 0;
        m_sysApp.m_bSpace = bSpace;
        m_manipulator.m_pCurrentHandle = &m_manipulator.m_hBendPoint;
        Drag(x, 150, {x + 10, x + 20, x + 30}, false);
        EXPECT_EQ(m_manipulator.m_nEnabledFixedHandles, 17);
        m_manipulator.EndHandleDrag();
        m_sysApp.m_bSpace = false;
        EXPECT_EQ(m_manipulator.m_nEnabledFixedHandles, 255);
        EXPECT_EQ(m_sysApp.m_nFreehandPaneUpdates, 1);
        ASSERT_EQ(m_node.m_vecBends.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            const CBendingNode::SBend& sBend = m_node.m_vecBends[i];
            EXPECT_EQ(sBend.bFirst, i == 0) << i;
            EXPECT_EQ(sBend.bStretch, bSpace);
            EXPECT_NEAR(sBend.vecTarget.x, 9.0f, 1e-4);
            // The mouse ray met the camera-facing plane through the bend point (y = 0).
            EXPECT_NEAR(sBend.vecPlanePoint.x, 9.0f + static_cast<float>(i + 1), 1e-3) << i;
            EXPECT_NEAR(sBend.vecPlanePoint.y, 0.0f, 1e-3);
            EXPECT_NEAR(sBend.fCurvature, 0.4f, 1e-6);
        }
    }

    // The twist: the signed distance from the first move's point along its axis, the first flag once.
    m_manipulator.m_pCurrentHandle = &m_manipulator.m_hTwist;
    DragAlongX();
    Drag(x, 150, {x + 10, x + 40, x - 10}, false);
    EXPECT_EQ(m_manipulator.m_nEnabledFixedHandles, 64);
    m_manipulator.EndHandleDrag();
    ASSERT_EQ(m_node.m_vecTwists.size(), 3u);
    const float afAmounts[3] = {0.0f, 3.0f, -2.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_node.m_vecTwists[i].bFirst, i == 0) << i;
        EXPECT_NEAR(m_node.m_vecTwists[i].fAmount, afAmounts[i], 1e-3) << i;
        EXPECT_NEAR(m_node.m_vecTwists[i].fStart, 0.6f, 1e-5);
    }
    // No undo step for a twist nor for the bend tool's handles (the node records its own on the first step).
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

TEST_F(ManipulatorBendTest, ThePressEnablesOnlyTheHandlesItsDragShows)
{
    struct SCase
    {
            SManipulatorHandle* pHandle;
            int nMask;
    };
    const std::vector<SCase> vecCases = {
        {&m_manipulator.m_hBendPoint, 17},   {&m_manipulator.m_hRingX, 2 | 17},   {&m_manipulator.m_hRingY, 4 | 17},
        {&m_manipulator.m_hRingZ, 8 | 17},   {&m_manipulator.m_hSlideRange, 255}, {&m_manipulator.m_hRangeSize, 255},
        {&m_manipulator.m_hTwist, 64},       {&m_manipulator.m_hMoveRotate, 128},
    };
    for (const SCase& c : vecCases)
    {
        m_manipulator.m_pCurrentHandle = c.pHandle;
        m_manipulator.BeginHandleDrag(150, 150, &m_view);
        EXPECT_TRUE(m_manipulator.m_bDragging) << c.pHandle->m_strLabel;
        EXPECT_EQ(m_manipulator.m_nEnabledFixedHandles, c.nMask) << c.pHandle->m_strLabel;
        m_manipulator.EndHandleDrag();
        EXPECT_EQ(m_manipulator.m_nEnabledFixedHandles, 255);
    }
    // While a ring is dragged, the other rings and the twist cannot be hovered; the bend point can.
    CNodeManipulator::s_bBendGizmo = true;
    PlaceBendGizmo();
    m_manipulator.m_pCurrentHandle = &m_manipulator.m_hRingZ;
    m_manipulator.BeginHandleDrag(150, 150, &m_view);
    EXPECT_FALSE(m_manipulator.IsHandleActive(m_manipulator.m_hRingX));
    EXPECT_FALSE(m_manipulator.IsHandleActive(m_manipulator.m_hTwist));
    EXPECT_TRUE(m_manipulator.IsHandleActive(m_manipulator.m_hBendPoint));
    m_manipulator.EndHandleDrag();
    EXPECT_TRUE(m_manipulator.IsHandleActive(m_manipulator.m_hRingX));
}
