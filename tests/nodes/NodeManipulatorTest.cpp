// The node manipulator on computed trees: its edit modes and handles, the freehand pane's buttons, the handle
// activity rules, pick prompts and preferences, painting in a branch's own coordinates and on an unwrapped skin,
// the click-place groups and the click placements reaching generation, brush vertex selection, and the refresh of
// the paint data.
#include "MeshChecker.h"
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "ScriptedNode.h"
#include "TestSkin.h"
#include "forces/EditHelper.h"
#include "generators/ChildPlacement.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/ClickPlacementEdits.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/UnwrappedPainting.h"
#include "nodes/core/VertexEditor.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/OxaProperty.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <omp.h>

namespace
{
double PinnedClockMs()
{
    return 0.0;
}

// A host with scripted modifier keys and mouse bindings, over a ray-tracing device.
class CManipulatorSysApp : public CRayTracingSysApp
{
    public:
        bool IsControlDown() override { return m_bControl; }
        bool IsShiftDown() override { return m_bShift; }
        bool IsAltDown() override { return m_bAlt; }
        bool IsSpaceDown() override { return m_bSpace; }
        bool MouseAction(int nKind) override { return nKind == 2 && m_bRightButton; }
        // The window's edit mode is its manipulator's, as in the application.
        int GetEditMode() override { return m_pManipulator != nullptr ? m_pManipulator->m_eEditMode : 0; }
        const CNodeManipulator* m_pManipulator = nullptr;
        bool m_bControl = false;
        bool m_bShift = false;
        bool m_bAlt = false;
        bool m_bSpace = false;
        bool m_bRightButton = false;
};

// A view from 50 units before the point c along +Y with Z up, orthographic over 30 units on 300 x 300 pixels: the
// pixel (150 + 10(x - c.x), 150 + 10(z - c.z)) looks at the point (x, ., z).
SViewportCamera FrontView(const OxaVec3& c)
{
    SViewportCamera view;
    view.m_nViewportWidth = 300;
    view.m_nViewportHeight = 300;
    const double adModelView[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, -c.x, -c.z, c.y - 50.0, 1};
    const double n = 1.0;
    const double f = 100.0;
    const double adProjection[16] = {2.0 / 30.0, 0, 0, 0, 0, 2.0 / 30.0, 0, 0, 0, 0, -2.0 / (f - n), 0,
                                     0,          0, -(f + n) / (f - n), 1};
    std::copy(adModelView, adModelView + 16, view.m_adModelView);
    std::copy(adProjection, adProjection + 16, view.m_adProjection);
    view.m_vecCameraPosition = OxaVec3(c.x, c.y - 50.0f, c.z);
    view.m_vecViewDirection = OxaVec3(0.0f, 1.0f, 0.0f);
    view.m_bOrthographic = true;
    return view;
}

class NodeManipulatorTest : public ::testing::Test
{
    protected:
        explicit NodeManipulatorTest(const SSampleTreeRecipe& sRecipe = SSampleTreeRecipe::Trunk())
            : m_pfnClock(CGenerator::SetWallClock(&PinnedClockMs)), m_tree(sRecipe)
        {
            m_tree.ComputeSynchronously();
            m_manipulator.m_pModel = &m_tree.Model();
            m_sysApp.m_pManipulator = &m_manipulator;
            // The view looks at the trunk's middle ring (the kit's trunk lies along +X, tapering from radius 1).
            if (const CBranchNode* pTrunk = Trunk(); pTrunk != nullptr && !pTrunk->m_sSkin.m_vecRings.empty())
                m_vecMiddle = pTrunk->m_sSkin.m_vecRings[pTrunk->m_sSkin.m_vecRings.size() / 2].m_vecPosition;
            m_view = FrontView(m_vecMiddle);
            m_sysApp.SetSelectionModel(&m_tree.Model());
        }
        ~NodeManipulatorTest() override
        {
            m_tree.Model().SetEditNode(nullptr);
            CGenerator::SetWallClock(m_pfnClock);
        }
        CBranchNode* Trunk() const { return CSampleTreeKit::OnlyNode<CBranchNode>(m_tree.Trunk()); }
        // The trunk under edit in the paint tool, its map of mode nMode made ready.
        CBranchNode& PaintTrunk(int nMode)
        {
            CBranchNode* pTrunk = Trunk();
            EXPECT_NE(pTrunk, nullptr);
            m_tree.Model().SetEditNode(pTrunk);
            m_manipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
            m_manipulator.m_eFreehandTool = CNodeManipulator::c_nPaintTool;
            m_manipulator.m_ePaintMode = nMode;
            pTrunk->PreparePaintBuffers(nMode);
            m_sysApp.Clear();
            return *pTrunk;
        }
        static const std::vector<float>& Map(const CNode& node, SNodeEditData::EPaintMap eMap)
        {
            return node.m_pEditData->m_aPaintMaps[eMap].m_vecData;
        }

        CManipulatorSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CGenerator::WallClock m_pfnClock;
        CSampleTreeKit m_tree;
        CNodeManipulator m_manipulator;
        OxaVec3 m_vecMiddle;
        SViewportCamera m_view;
};

class NodeManipulatorBranchesTest : public NodeManipulatorTest
{
    protected:
        NodeManipulatorBranchesTest() : NodeManipulatorTest({"branches", 3, 0, 2}) {}
};
} // namespace

TEST_F(NodeManipulatorBranchesTest, ModeSwitchesBuildTheHandlesOfTheirMode)
{
    CTreeModel& model = m_tree.Model();
    ASSERT_FALSE(m_tree.Leaves()->m_vecNodes.empty());
    CNode* pLeaf = m_tree.Leaves()->m_vecNodes.front();
    // (The kit's leaf meshes compute their skins but keep no valid-position mark.)
    pLeaf->SetState(CNode::c_uiStateValidPosition, true);
    model.SetEditNode(pLeaf);

    // Node edit: the leaf mesh's eight handles; the mode switch refreshes the pane once.
    m_manipulator.SetNodeEditMode(false);
    EXPECT_EQ(m_manipulator.m_eEditMode, 1);
    EXPECT_EQ(m_manipulator.m_vecHandles.size(), 8u);
    EXPECT_TRUE(m_manipulator.m_bLoadBendRange);
    EXPECT_TRUE(pLeaf->IsSelected());
    // A second switch only asks for a redraw.
    m_sysApp.Clear();
    m_manipulator.SetNodeEditMode(false);
    EXPECT_EQ(m_sysApp.GetCallLog(), (std::vector<std::string>{"redraw all"}));

    // Generator edit builds the node's handles whatever its manipulator mode; node edit refuses mode 3 (the root).
    m_manipulator.SetGeneratorEditMode();
    EXPECT_EQ(m_manipulator.m_eEditMode, 0);
    EXPECT_EQ(m_manipulator.m_vecHandles.size(), 8u);
    EXPECT_TRUE(pLeaf->GetGenerator()->IsSelected());
    EXPECT_FALSE(pLeaf->IsSelected());
    // Node edit refuses the handles of a node whose manipulator mode is 3 (the node base's).
    CScriptedNode scripted("scripted");
    model.SetEditNode(&scripted);
    m_manipulator.SetNodeEditMode(false);
    EXPECT_TRUE(m_manipulator.m_vecHandles.empty());

    // The move handle: a branch on the trunk has one where it leaves the trunk; the root (no parent) none.
    model.SetEditNode(model.m_pRootNode);
    m_manipulator.UpdateHandles(&m_view, false);
    EXPECT_FALSE(m_manipulator.m_hMoveRotate.m_bShown);
    CBranchNode* pBranch = CSampleTreeKit::BranchNodes(*m_tree.Branches()).front();
    model.SetEditNode(pBranch);
    m_manipulator.UpdateHandles(&m_view, false);
    EXPECT_TRUE(m_manipulator.m_hMoveRotate.m_bShown);
    EXPECT_EQ(m_manipulator.m_hMoveRotate.m_pOwner, pBranch);
    EXPECT_FLOAT_EQ(m_manipulator.m_hMoveRotate.m_fWorldDragScale, 0.1f * Trunk()->GetLength() / 10.0f);
    // Outside the bend tool no bend handle shows.
    EXPECT_FALSE(m_manipulator.m_hBendPoint.m_bShown);

    // Freehand edit: the node under edit is selected again and the paint tool places the brush on it.
    m_manipulator.m_eFreehandTool = CNodeManipulator::c_nPaintTool;
    m_manipulator.SetFreehandEditMode();
    EXPECT_EQ(m_manipulator.m_eEditMode, 2);
    EXPECT_TRUE(pBranch->IsSelected());
    EXPECT_EQ(m_manipulator.m_pBrushNode, pBranch);
    EXPECT_TRUE(m_manipulator.m_bBrushPlaced);
    EXPECT_GT(m_manipulator.m_fBrushScale, 0.0f); // the branch's radius at its base
}

TEST_F(NodeManipulatorTest, PaneButtonsSetTheToolAndPaintModeAndClearTheHelper)
{
    struct SCase
    {
            int nButton;
            int nTool;
            int nPaintMode;
    };
    CEditHelper helper;
    m_manipulator.m_pEditHelper = &helper;
    CVertexEditor editor;
    for (const SCase& c : {SCase{0, 0, 2}, {1, 1, 0}, {2, 5, 0}, {3, 3, 0}, {4, 4, 0}, {5, 2, 0}, {6, 1, 1}, {7, 1, 2},
                           {0, 0, 2}})
    {
        helper.SetVertexEditor(&editor);
        m_manipulator.m_ePaintMode = c.nButton == 0 ? 2 : m_manipulator.m_ePaintMode;
        m_manipulator.ChooseFreehandButton(c.nButton);
        EXPECT_EQ(m_manipulator.m_eFreehandTool, c.nTool) << "button " << c.nButton;
        EXPECT_EQ(m_manipulator.m_ePaintMode, c.nPaintMode) << "button " << c.nButton;
        EXPECT_EQ(helper.GetVertexEditor(), nullptr) << "button " << c.nButton;
    }
}

TEST_F(NodeManipulatorTest, HandleActivityFollowsTheFixedBitsAndTheModes)
{
    CNodeManipulator& m = m_manipulator;
    // Bend handles need to be shown, the gizmo drawn and their bit enabled.
    m.m_hRingX.m_bShown = true;
    EXPECT_FALSE(m.IsHandleActive(m.m_hRingX));
    m.m_bBendGizmoDrawn = true;
    EXPECT_TRUE(m.IsHandleActive(m.m_hRingX));
    m.m_nEnabledFixedHandles = 255 & ~2;
    EXPECT_FALSE(m.IsHandleActive(m.m_hRingX));
    m.m_hMoveRotate.m_bShown = true;
    EXPECT_TRUE(m.IsHandleActive(m.m_hMoveRotate));
    m.m_hMoveRotate.m_bEnabled = false;
    EXPECT_FALSE(m.IsHandleActive(m.m_hMoveRotate));
    EXPECT_FALSE(m.IsHandleActive(m.m_hBrushSize));
    m.m_eFreehandTool = CNodeManipulator::c_nPaintTool;
    EXPECT_TRUE(m.IsHandleActive(m.m_hBrushStrength));
    EXPECT_EQ(m.m_hBrushStrength.m_nFixedBit, 1024);
    EXPECT_EQ(m.m_hBrushSize.m_strLabel, "Drag to change size");

    // Node handles: generator edit takes any target, even one that does not resolve; node edit its node-edit
    // property; freehand edit none.
    SManipulatorHandle handle;
    EXPECT_FALSE(m.IsHandleActive(handle));
    handle.m_nPropertyIndex = 100000;
    EXPECT_TRUE(m.IsHandleActive(handle));
    m.m_eEditMode = CNodeManipulator::c_nNodeEdit;
    EXPECT_FALSE(m.IsHandleActive(handle));
    OxaProperty* pAny = m_tree.Trunk()->m_pClickPlace;
    handle.m_pEditProperty = pAny;
    EXPECT_TRUE(m.IsHandleActive(handle));
    m.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    EXPECT_FALSE(m.IsHandleActive(handle));

    // Pick prompts.
    m.m_ePickMode = 2;
    EXPECT_EQ(m.GetPickPrompt(1), "Pick a branch node to reveal associated vertices");
    EXPECT_EQ(m.GetPickPrompt(0), "");
    m.m_ePickMode = 1;
    EXPECT_EQ(m.GetPickPrompt(1), "Pick a branch node to assign wind values");
    m.m_ePickMode = 0;
    EXPECT_EQ(m.GetPickPrompt(1), "");
}

TEST(NodeManipulatorPreferences, AreReadWhenPresentAndWrittenByTheDestructor)
{
    CRecordingSysApp sysApp; // an interactive host: batch work stores no preferences
    CSysAppScope scope(sysApp);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    const QSettings::Format ePrevious = QSettings::defaultFormat();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings().clear();
    const bool bPreviousGizmo = CNodeManipulator::s_bBendGizmo;
    {
        CNodeManipulator manipulator;
        manipulator.m_nArtDirectorGizmo = 1;
        CNodeManipulator::s_bBendGizmo = true;
        manipulator.ReadPreferences(); // no keys yet: nothing changes
        EXPECT_EQ(manipulator.m_nArtDirectorGizmo, 1);
        EXPECT_TRUE(CNodeManipulator::s_bBendGizmo);
    }
    EXPECT_EQ(QSettings().value("preferences/ad_gizmo").toInt(), 1);
    EXPECT_TRUE(QSettings().value("preferences/bend_gizmo").toBool());
    QSettings().setValue("preferences/bend_gizmo", false);
    {
        CNodeManipulator manipulator;
        manipulator.ReadPreferences();
        EXPECT_EQ(manipulator.m_nArtDirectorGizmo, 1);
        EXPECT_FALSE(CNodeManipulator::s_bBendGizmo);
        manipulator.m_nArtDirectorGizmo = 0;
    }
    EXPECT_EQ(QSettings().value("preferences/ad_gizmo").toInt(), 0);
    CNodeManipulator::s_bBendGizmo = bPreviousGizmo;
    QSettings().clear();
    QSettings::setDefaultFormat(ePrevious);
}

TEST_F(NodeManipulatorTest, ParameterSpaceDabsPaintTheBrushEllipse)
{
    CBranchNode& trunk = PaintTrunk(0);
    CNodeManipulator& m = m_manipulator;
    const std::vector<float>& vecMap = Map(trunk, SNodeEditData::ePaintDisplacement);
    ASSERT_EQ(vecMap.size(), 1024u * 1024u);
    const auto at = [&](int u, int v) { return vecMap[static_cast<size_t>(v) * 1024 + static_cast<size_t>(u)]; };

    // u wraps: a dab at u = 0 reaches texels 1023, 1022, ... on the other side; v does not, so nothing lands on
    // row 0 from a dab at the top.
    m.m_fBrushSize = 0.05f; // ru = 12
    m.m_fBrushFalloff = 0.5f;
    m.PaintInParameterSpace(trunk, OxaVec2(0.0f, 0.5f), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(at(0, 512), 0.005f);
    EXPECT_GT(at(1023, 512), 0.0f);
    EXPECT_GT(at(1013, 512), 0.0f);
    EXPECT_FLOAT_EQ(at(1010, 512), 0.0f);
    EXPECT_GT(at(12, 512), 0.0f);
    EXPECT_FLOAT_EQ(at(13, 512), 0.0f);
    m.PaintInParameterSpace(trunk, OxaVec2(0.5f, 1.0f), 1.0f, 1.0f);
    EXPECT_GT(at(512, 1023), 0.0f);
    EXPECT_GT(at(512, 1012), 0.0f);
    for (int v = 0; v < 12; ++v)
        EXPECT_FLOAT_EQ(at(512, v), 0.0f) << v;
    // The v radius shrinks by the v-scale ratio; negative strength subtracts; size 0 paints nothing.
    m.PaintInParameterSpace(trunk, OxaVec2(0.25f, 0.25f), 4.0f, -1.0f);
    EXPECT_FLOAT_EQ(at(256, 256), -0.005f);
    EXPECT_LT(at(256, 259), 0.0f);
    EXPECT_FLOAT_EQ(at(256, 260), 0.0f);
    m.m_fBrushSize = 0.0f;
    const std::vector<float> vecBefore = vecMap;
    m.PaintInParameterSpace(trunk, OxaVec2(0.75f, 0.75f), 1.0f, 1.0f);
    EXPECT_EQ(vecMap, vecBefore);
}

TEST_F(NodeManipulatorTest, AStrokeOfDabsThroughTheViewFollowsTheSpacingRule)
{
    CBranchNode& trunk = PaintTrunk(0);
    CNodeManipulator& m = m_manipulator;
    m.BeginPaintStroke();
    ASSERT_TRUE(m.m_bPainting);
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps().front().m_strDescription, "Paint displacement");
    const std::vector<float>& vecMap = Map(trunk, SNodeEditData::ePaintDisplacement);
    const auto painted = [&vecMap]() {
        double d = 0.0;
        for (const float f : vecMap)
            d += f;
        return d;
    };

    // The first dab applies wherever it lands: the trunk's middle seen from the front.
    ASSERT_TRUE(m.OnMouseDrag(&m_view, 150, 150, 0, 0));
    EXPECT_TRUE(trunk.TestState(CNode::c_uiStateGeometryDirty));
    const double dFirst = painted();
    EXPECT_GT(dFirst, 0.0);
    EXPECT_NEAR(m.m_fBrushScale, 0.5f, 0.01f); // the trunk's radius there
    const OxaVec3 vecFirst = m.m_vecLastDab;
    EXPECT_NEAR(vecFirst.z, m_vecMiddle.z, 0.05f);
    EXPECT_NEAR(vecFirst.x, m_vecMiddle.x, 0.05f);
    // R = 0.5 x 0.275 x 2 pi / 4 = 0.216: a dab 0.3 away (3 pixels) is skipped, and so is the next one beside it...
    EXPECT_TRUE(m.OnMouseDrag(&m_view, 150, 153, 0, 0));
    EXPECT_TRUE(m.OnMouseDrag(&m_view, 150, 155, 0, 0));
    EXPECT_DOUBLE_EQ(painted(), dFirst);
    EXPECT_EQ(m.m_vecLastDab, vecFirst);
    // ... until the cursor comes back within R of the last dab.
    EXPECT_TRUE(m.OnMouseDrag(&m_view, 150, 151, 0, 0));
    EXPECT_GT(painted(), dFirst);
    // The right mouse button subtracts.
    m_sysApp.m_bRightButton = true;
    const double dBefore = painted();
    EXPECT_TRUE(m.OnMouseDrag(&m_view, 150, 151, 0, 0));
    EXPECT_LT(painted(), dBefore);
    m_sysApp.m_bRightButton = false;
    // A ray that misses changes nothing.
    EXPECT_FALSE(m.OnMouseDrag(&m_view, 10, 150, 0, 0));
    // A brush of size 0 paints nothing but still recomputes the node (a new stroke: its first dab applies).
    m.m_fBrushSize = 0.0f;
    m.BeginPaintStroke();
    trunk.SetState(CNode::c_uiStateGeometryDirty, false);
    const std::vector<float> vecBefore = vecMap;
    EXPECT_TRUE(m.OnMouseDrag(&m_view, 150, 151, 0, 0));
    EXPECT_EQ(vecMap, vecBefore);
    EXPECT_TRUE(trunk.TestState(CNode::c_uiStateGeometryDirty));
}

TEST_F(NodeManipulatorTest, VertexColourSetAndAdjustKeepCoverageInRange)
{
    CBranchNode& trunk = PaintTrunk(2);
    CNodeManipulator& m = m_manipulator;
    m.m_fBrushSize = 0.05f;
    const auto alpha = [&](int u, int v) { return Map(trunk, SNodeEditData::ePaintWeight)[v * 1024 + u]; };
    const auto layer = [&](int u, int v) { return Map(trunk, SNodeEditData::ePaintRedPaint)[v * 1024 + u]; };

    // Set with strength 0 leaves uncovered texels as they were: no coverage, no colour.
    m.m_ePaintOperation = 2;
    m.PaintInParameterSpace(trunk, OxaVec2(0.5f, 0.5f), 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(alpha(512, 512), 0.0f);
    EXPECT_FLOAT_EQ(layer(512, 512), 0.0f);
    // Full strength at the centre covers it with the set colour.
    m.PaintInParameterSpace(trunk, OxaVec2(0.5f, 0.5f), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(alpha(512, 512), 1.0f);
    EXPECT_FLOAT_EQ(layer(512, 512), 1.0f);
    // Repeated adjusts and sets keep the coverage within [0, 1].
    for (int i = 0; i < 20; ++i)
    {
        m.m_ePaintOperation = i % 2 == 0 ? 0 : 2;
        m.PaintInParameterSpace(trunk, OxaVec2(0.5f + 0.002f * static_cast<float>(i), 0.5f), 1.0f,
                                i % 3 == 0 ? -0.7f : 0.9f);
    }
    for (const float f : Map(trunk, SNodeEditData::ePaintWeight))
    {
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    // Adjust adds to the chosen channels only.
    m.m_ePaintOperation = 0;
    m.m_nPaintChannels = 2; // green
    m.PaintInParameterSpace(trunk, OxaVec2(0.1f, 0.1f), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(Map(trunk, SNodeEditData::ePaintGreen)[102 * 1024 + 102], 1.0f);
    EXPECT_FLOAT_EQ(Map(trunk, SNodeEditData::ePaintRed)[102 * 1024 + 102], 0.0f);
}

TEST_F(NodeManipulatorTest, ADisplacementStrokeMovesTheVerticesUnderItOutward)
{
    CBranchNode& trunk = PaintTrunk(0);
    CSkin& skin = trunk.m_sSkin.m_cSkin;
    std::vector<OxaVec3> vecBefore;
    std::vector<OxaVec3> vecNormals;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        vecBefore.push_back(skin.m_pVertices[i].in_vPosition.GetXYZ());
        vecNormals.push_back(skin.m_pVertices[i].in_vNormal.GetXYZ());
    }
    CNodeManipulator& m = m_manipulator;
    m.m_fBrushStrength = 1.0f;
    m.BeginPaintStroke();
    for (int x = 144; x <= 156; ++x)
        m.OnMouseDrag(&m_view, x, 150, 0, 0);
    m.m_bPainting = false;
    m_tree.Model().Compute();
    ASSERT_EQ(skin.m_uiNumVertices, vecBefore.size());
    EXPECT_TRUE(CMeshChecker(skin).IsSound());

    // Each vertex moved outward exactly where its texel was painted.
    const std::vector<float>& vecMap = Map(trunk, SNodeEditData::ePaintDisplacement);
    int nMoved = 0;
    int nKept = 0;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const SSkinVertexData& sData = skin.m_pVertexData[i];
        const float fRange = sData.vecAux1.y - sData.vecAux1.x;
        const float u = fRange != 0.0f ? (skin.m_pVertices[i].in_vTexCoords.x - sData.vecAux1.x) / fRange : 0.0f;
        // The ring's last vertex repeats its first (u 1 is u 0).
        const int nColumn = u >= 1.0f ? 0 : std::clamp(static_cast<int>(1024.0f * u), 0, 1023);
        const int nRow = std::clamp(static_cast<int>(sData.vecAux0.y * 1024.0f), 0, 1023);
        const float fPaint = vecMap[static_cast<size_t>(nRow) * 1024 + static_cast<size_t>(nColumn)];
        const OxaVec3 d = skin.m_pVertices[i].in_vPosition.GetXYZ() - vecBefore[i];
        if (fPaint > 0.0f)
        {
            EXPECT_GT(Dot(d, vecNormals[i]), 0.0f) << "vertex " << i;
            ++nMoved;
        }
        else
        {
            EXPECT_LT(d.Length(), 1e-5f) << "vertex " << i;
            ++nKept;
        }
    }
    EXPECT_GT(nMoved, 0);
    EXPECT_GT(nKept, 0);
}

namespace
{
// A node painted on its unwrapped skin: two triangles of one quad that map the texture square, lying in the
// plane z = 0 over [0, 1]^2.
class CUnwrappedNode : public CScriptedNode
{
    public:
        CUnwrappedNode() : m_skin({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3})
        {
            const float afUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i = 0; i < 4; ++i)
            {
                m_skin.Get()->m_pVertices[i].in_vTexCoords.x = afUv[i][0];
                m_skin.Get()->m_pVertices[i].in_vTexCoords.y = afUv[i][1];
            }
        }
        CSkin* GetPaintSkin(int nLevel) override { return nLevel == 0 ? m_skin.Get() : nullptr; }
        bool SupportsDisplacementPaint() const override { return true; }
        bool SupportsVertexColorPaint() const override { return true; }
        CTestSkin m_skin;
};

std::vector<float> PaintUnwrapped(int nThreads, int nDabs)
{
    const int nPrevious = omp_get_max_threads();
    omp_set_num_threads(nThreads);
    CUnwrappedNode node;
    node.PreparePaintBuffers(0);
    SPaintDab sDab;
    sDab.m_vecHit = OxaVec3(0.5f, 0.5f, 0.0f);
    sDab.m_fRadius = 0.3f;
    sDab.m_fStrength = 1.0f;
    for (int i = 0; i < nDabs; ++i)
        EXPECT_TRUE(node.PaintOnUnwrappedGeometry(sDab));
    omp_set_num_threads(nPrevious);
    return node.m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement].m_vecData;
}
} // namespace

TEST(NodeManipulatorUnwrapped, ASharedTexelTakesOneContributionPerDab)
{
    CRayTracingSysApp sysApp;
    CSysAppScope scope(sysApp);
    const std::vector<float> vecOne = PaintUnwrapped(1, 1);
    ASSERT_EQ(vecOne.size(), 1024u * 1024u);
    // The diagonal texels belong to both triangles; the centre gets the full dab once.
    EXPECT_FLOAT_EQ(vecOne[512 * 1024 + 512], 0.005f);
    EXPECT_FLOAT_EQ(vecOne[450 * 1024 + 450], 0.005f);
    EXPECT_FLOAT_EQ(vecOne[0], 0.0f);  // outside the sphere
    EXPECT_GT(vecOne[512 * 1024 + 700], 0.0f);
    const std::vector<float> vecTwo = PaintUnwrapped(4, 2);
    EXPECT_FLOAT_EQ(vecTwo[512 * 1024 + 512], 0.01f);
    // Bit-identical on one and four threads.
    EXPECT_EQ(PaintUnwrapped(4, 1), vecOne);

    // Without a started caster nothing is painted.
    CUnwrappedNode node;
    node.m_pEditData = new SNodeEditData;
    SPaintDab sDab;
    EXPECT_FALSE(node.PaintOnUnwrappedGeometry(sDab));

    // The three undo texts.
    EXPECT_STREQ(CNodeManipulator::GetPaintUndoText(0), "Paint displacement");
    EXPECT_STREQ(CNodeManipulator::GetPaintUndoText(1), "Paint feature vertices");
    EXPECT_STREQ(CNodeManipulator::GetPaintUndoText(2), "Paint vertex colors");
}

TEST(NodeManipulatorUnwrapped, TheRasterisersCoverTheTriangleAndClipTheMap)
{
    TexelList list;
    RasterizeUvLine({-2, 0}, {2, 0}, list);
    EXPECT_EQ(list, (TexelList{{0, 0}, {1, 0}, {2, 0}}));
    list.clear();
    RasterizeUvTriangle(list, OxaVec2(0.0f, 0.0f), OxaVec2(0.01f, 0.0f), OxaVec2(0.0f, 0.01f));
    std::set<std::pair<int32_t, int32_t>> setTexels(list.begin(), list.end());
    EXPECT_TRUE(setTexels.count({0, 0}));
    EXPECT_TRUE(setTexels.count({10, 0}));
    EXPECT_TRUE(setTexels.count({0, 10}));
    EXPECT_FALSE(setTexels.count({10, 10}));
    for (const auto& [x, y] : list)
        EXPECT_TRUE(x >= 0 && y >= 0 && x <= 1023 && y <= 1023);
}

TEST_F(NodeManipulatorBranchesTest, ClickPlaceGroupsFollowTheSelection)
{
    CTreeModel& model = m_tree.Model();
    CNodeManipulator& m = m_manipulator;
    CNode* pTrunk = Trunk();
    CGenerator* pBranches = m_tree.Branches();
    ASSERT_NE(pTrunk, nullptr);
    // No node under edit: the clicked generator's last click group, 1 when new.
    EXPECT_EQ(m.GetClickPlaceGroup(pTrunk), 1);
    m_tree.Trunk()->m_nLastClickGroup = 3;
    EXPECT_EQ(m.GetClickPlaceGroup(pTrunk), 3);
    EXPECT_EQ(m.GetClickPlaceGroup(nullptr), 0);
    m.m_nNextClickGroup = 7;
    EXPECT_EQ(m.GetClickPlaceGroup(pTrunk), 7);
    m.m_nNextClickGroup = 0;

    // A node of a child generator under edit: a set group stays, the others take the lowest free one.
    CNode* pBranch = pBranches->m_vecNodes.front();
    model.SetEditNode(pBranch);
    CGenerator* pSibling = m_tree.AddChildGenerator("Branch", m_tree.Trunk(), 1, 1);
    pSibling->m_pClickPlace->SetClampedInt(1);
    struct SCase
    {
            int nValue;
            int nGroup;
    };
    for (const SCase& c : {SCase{4, 4}, {-1, 2}, {-2, 2}, {-3, 2}, {0, 2}, {10, 10}})
    {
        pBranches->m_pClickPlace->SetClampedInt(c.nValue);
        EXPECT_EQ(m.GetClickPlaceGroup(pTrunk), c.nGroup) << c.nValue;
        EXPECT_EQ(pBranches->m_pClickPlace->GetClampedInt(), c.nGroup) << c.nValue;
    }
    // Every group 1 ... 9 taken: 0, and nothing changes (10 is never chosen).
    for (int n = 2; n <= 9; ++n)
        m_tree.AddChildGenerator("Branch", m_tree.Trunk(), 1, 1)->m_pClickPlace->SetClampedInt(n);
    pBranches->m_pClickPlace->SetClampedInt(0);
    const int nUnchanged = pBranches->m_pClickPlace->GetClampedInt();
    EXPECT_EQ(nUnchanged, 0); // left to the click, not read as "Ready"
    EXPECT_EQ(m.GetClickPlaceGroup(pTrunk), 0);
    EXPECT_EQ(pBranches->m_pClickPlace->GetClampedInt(), nUnchanged);
    // The clicked node itself under edit, a node of the same generator, and an unrelated node.
    model.SetEditNode(pTrunk);
    EXPECT_EQ(m.GetClickPlaceGroup(pTrunk), 3);
    model.SetEditNode(pBranch);
    EXPECT_EQ(m.GetClickPlaceGroup(pBranches->m_vecNodes.back()), 1);
    m_sysApp.Clear();
    EXPECT_EQ(m.GetClickPlaceGroup(m_tree.Leaves()->m_vecNodes.front()), 0);
    EXPECT_NE(m_sysApp.GetPrintedText().find("The selected node is not a child of the clicked node."),
              std::string::npos);
}

TEST_F(NodeManipulatorTest, ClickPlacementsBecomeChildPlacementsOfTheirGroup)
{
    CBranchNode* pTrunk = Trunk();
    ASSERT_NE(pTrunk, nullptr);
    pTrunk->m_pEditData = new SNodeEditData;
    SNodeEditData& sData = *pTrunk->m_pEditData;
    SClickPlacement sFirst;
    sFirst.m_fStart = 0.5f;
    sFirst.m_fAngle = 0.25f;
    sFirst.m_nGroup = 2;
    sFirst.m_nFirstIndex = 9;
    sFirst.m_fBarycentric1 = 0.1f;
    sFirst.m_fBarycentric2 = 0.2f;
    sFirst.m_bOnSurface = true;
    SClickPlacement sSecond;
    sSecond.m_nGroup = 3;
    EXPECT_TRUE(sData.AddClick(sFirst));
    EXPECT_TRUE(sData.AddClick(sSecond));
    EXPECT_FALSE(sData.AddClick(SClickPlacement{})); // group 0
    ASSERT_EQ(sData.m_vecClicks.size(), 2u);

    ChildPlacementQueue queue;
    pTrunk->AddClickedPlacements(queue, m_tree.Trunk(), 2, 0.25f, 0.75f);
    ASSERT_EQ(queue.size(), 1u);
    const SChildPlacement& s = queue.front();
    EXPECT_FLOAT_EQ(s.m_fPosition, 0.5f);
    EXPECT_FLOAT_EQ(s.m_fRangePosition, 0.5f);
    EXPECT_FLOAT_EQ(s.m_fAngle, 0.25f);
    EXPECT_FLOAT_EQ(s.m_fPriority, 0.5f);
    EXPECT_EQ(s.m_nKind, 2);
    EXPECT_EQ(s.m_nExplicitAnchorIndex, 9);
    EXPECT_FLOAT_EQ(s.m_fBarycentric2, 0.2f);
    EXPECT_EQ(s.m_ucFlags, SChildPlacement::c_ucExplicitAnchor);
    queue.clear();
    pTrunk->AddClickedPlacements(queue, m_tree.Trunk(), -1, 0.5f, 0.5f);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_FLOAT_EQ(queue.front().m_fRangePosition, 0.0f); // first == last
    EXPECT_EQ(queue.back().m_ucFlags, 0);
    EXPECT_FLOAT_EQ(queue.back().m_fBarycentric1, 0.3f);
    pTrunk->ClearClickedChildren();
    EXPECT_TRUE(sData.m_vecClicks.empty());

    // The pane's edits: regroup and remove rows (rows outside the list ignored), clear; each recomputes the node.
    for (int n : {1, 2, 3})
    {
        SClickPlacement sClick;
        sClick.m_nGroup = n;
        sData.AddClick(sClick);
    }
    pTrunk->SetState(CNode::c_uiStateGeometryDirty, false);
    SetClickPlacementGroup(*pTrunk, {0, 2, 7}, 5);
    EXPECT_EQ(sData.m_vecClicks[0].m_nGroup, 5);
    EXPECT_EQ(sData.m_vecClicks[1].m_nGroup, 2);
    EXPECT_EQ(sData.m_vecClicks[2].m_nGroup, 5);
    EXPECT_TRUE(pTrunk->TestState(CNode::c_uiStateGeometryDirty));
    SetClickPlacementGroup(*pTrunk, {1}, 11);
    EXPECT_EQ(sData.m_vecClicks[1].m_nGroup, 2);
    RemoveClickPlacements(*pTrunk, {0, 9});
    ASSERT_EQ(sData.m_vecClicks.size(), 2u);
    EXPECT_EQ(sData.m_vecClicks[0].m_nGroup, 2);
    ClearClickPlacements(*pTrunk);
    EXPECT_TRUE(sData.m_vecClicks.empty());
}

TEST_F(NodeManipulatorTest, TrimStrokePointsAreStoredBeyondFourPixels)
{
    CNodeManipulator& m = m_manipulator;
    m.m_bStrokeActive = true;
    m.m_vecStrokePoints.assign({OxaVec2(10.0f, 10.0f)});
    EXPECT_TRUE(m.OnMouseDrag(&m_view, 14, 10, 0, 0)); // exactly 4 pixels: kept out
    EXPECT_EQ(m.m_vecStrokePoints.size(), 1u);
    EXPECT_TRUE(m.OnMouseDrag(&m_view, 13, 14, 0, 0));
    ASSERT_EQ(m.m_vecStrokePoints.size(), 2u);
    EXPECT_FLOAT_EQ(m.m_boxStroke[0], 13.0f);
    EXPECT_FLOAT_EQ(m.m_boxStroke[3], 14.0f);
}

TEST_F(NodeManipulatorTest, BrushSelectionAddsRemovesAndReplaces)
{
    CBranchNode* pTrunk = Trunk();
    ASSERT_NE(pTrunk, nullptr);
    CTreeModel& model = m_tree.Model();
    model.SetEditNode(pTrunk);
    m_sysApp.Clear();
    EXPECT_EQ(pTrunk->GetGeometryGroupName(0), "Branch");
    EXPECT_EQ(pTrunk->GetGeometryGroupName(2), "Error");
    CNodeManipulator& m = m_manipulator;
    m.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m.m_eFreehandTool = CNodeManipulator::c_nVertexEditTool;
    const auto selected = [&]() {
        CVertexEditor* pEditor = pTrunk->GetVertexEditor(0, 0, false);
        int n = 0;
        for (const SVertexState& s : pEditor->m_vecStates)
            n += s.bSelected ? 1 : 0;
        return n;
    };

    // A plain press selects under the brush at the trunk's middle.
    m.BeginBrushSelect(&m_view, 150, 150);
    ASSERT_NE(pTrunk->GetVertexEditor(0, 0, false), nullptr);
    const int nFirst = selected();
    EXPECT_GT(nFirst, 0);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps().back().m_strDescription, "Brush select");
    // A drag off the surface keeps brushing at the last depth.
    const float fDepth = m.m_fLastSelectDepth;
    EXPECT_NEAR(fDepth, 49.5f, 0.1f);
    m_sysApp.m_bSpace = true;
    EXPECT_TRUE(m.OnMouseDrag(&m_view, 150, 30, 0, 0));
    EXPECT_FLOAT_EQ(m.m_fLastSelectDepth, fDepth);
    EXPECT_NEAR(m.m_vecLastSelectCentre.z, m_vecMiddle.z - 12.0f, 0.05f);
    // Control adds without clearing.
    m_sysApp.m_bControl = true;
    m.BeginBrushSelect(&m_view, 210, 150);
    const int nAdded = selected();
    EXPECT_GT(nAdded, nFirst);
    m_sysApp.m_bControl = false;
    // Alt removes.
    m_sysApp.m_bAlt = true;
    m.BeginBrushSelect(&m_view, 210, 150);
    EXPECT_LT(selected(), nAdded);
    m_sysApp.m_bAlt = false;
    // A plain press off the surface clears and selects nothing.
    m.BeginBrushSelect(&m_view, 150, 10);
    EXPECT_EQ(selected(), 0);
    EXPECT_FLOAT_EQ(m.m_fLastSelectDepth, -1.0f);
    // With spacing, a jump of two radii or more applies nothing.
    pTrunk->GetVertexEditor(0, 0, false)->m_bSpacing = true;
    m.m_fSelectionBrushSize = 0.0f; // 10 pixels: a world radius of about 1.35 on the trunk
    m.BeginBrushSelect(&m_view, 150, 150);
    const int nSpaced = selected();
    EXPECT_TRUE(m.OnMouseDrag(&m_view, 210, 150, 0, 0));
    EXPECT_EQ(selected(), nSpaced);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 5u); // one per press
    m_sysApp.m_bSpace = false;
}

TEST_F(NodeManipulatorBranchesTest, PickingAssignsTheSelectedVerticesToTheSpine)
{
    CBranchNode* pTrunk = Trunk();
    ASSERT_NE(pTrunk, nullptr);
    m_tree.Model().SetEditNode(pTrunk);
    CNodeManipulator& m = m_manipulator;
    pTrunk->EnsureEditData();
    CVertexEditor* pEditor = pTrunk->GetVertexEditor(0, 0, true);
    ASSERT_NE(pEditor, nullptr);
    ASSERT_GT(pEditor->m_vecStates.size(), 2u);
    pEditor->m_bSoftSelection = false;
    pEditor->m_vecStates[1].bSelected = true;
    CNode* pBranch = m_tree.Branches()->m_vecNodes.front();
    m.m_ePickMode = 1;
    m.OnNodePicked(pBranch);
    ASSERT_GE(pEditor->m_vecRigRecords.size(), pEditor->m_vecStates.size());
    EXPECT_EQ(pEditor->m_vecRigRecords[1].guidNode, pBranch->GetGuid());
    EXPECT_FLOAT_EQ(pEditor->m_vecRigRecords[1].fStrength, 1.0f);
    EXPECT_FLOAT_EQ(pEditor->m_vecRigRecords[1].fAction, 2.0f);
    EXPECT_NE(pEditor->m_vecRigRecords[0].guidNode, pBranch->GetGuid());
    EXPECT_EQ(m_sysApp.GetUndoSteps().back().m_strDescription, "Spine assignment");
    // Pick mode 2 reveals the vertices assigned to the picked node.
    pEditor->m_vecStates[1].bSelected = false;
    m.m_ePickMode = 2;
    m.OnNodePicked(pBranch);
    EXPECT_TRUE(pEditor->m_vecStates[1].bSelected);
    EXPECT_FALSE(pEditor->m_vecStates[0].bSelected);
    m.OnNodePicked(m_tree.Branches()->m_vecNodes.back());
    EXPECT_FALSE(pEditor->m_vecStates[1].bSelected);
}

TEST_F(NodeManipulatorTest, RefreshPaintDataForgetsTheFoundTriangles)
{
    CBranchNode* pTrunk = Trunk();
    ASSERT_NE(pTrunk, nullptr);
    pTrunk->m_pEditData = new SNodeEditData;
    pTrunk->m_pEditData->m_vecFoundTriangles = {0, 3};
    pTrunk->RefreshPaintData();
    EXPECT_TRUE(pTrunk->m_pEditData->m_vecFoundTriangles.empty());
}
