// CControlPoint: how a hand-drawn spine's control points follow and edit their owner's record, keep their
// handles in line, are selected, show their rows, run their commands and are dragged onto a mesh.
#include "ControlPointSequence.h"
#include "RayTracingSysApp.h"
#include "RecordingSysApp.h"
#include "SharedHelpers.h"
#include "TestSkin.h"
#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaProperty.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The owner's side of the edits, recorded instead of applied.
class CControlPointOwner : public CBranchNode
{
    public:
        OxaVec3 MoveControlPoint(int nIndex, const OxaVec3& vecDelta) override
        {
            m_vecMoves.emplace_back(nIndex, vecDelta);
            return vecDelta;
        }
        void SetControlPointStyle(int nIndex, int nStyle) override { m_vecStyles.emplace_back(nIndex, nStyle); }
        void MarkControlPointsEdited() override { ++m_nEditedMarks; }
        bool AllowsFirstControlPointToMove() const override { return m_bAllowStart; }
        OxaVec3 MoveHandDrawnStart(const OxaVec3& vecPoint) override
        {
            m_vecStarts.push_back(vecPoint);
            return vecPoint;
        }
        void InvalidateGeometry() override { ++m_nDirtyMarks; }
        void SetAbsoluteStartPercent(float fValue) override { m_fAbsoluteStart = fValue; }
        void SetRelativeStartPercent(float fValue) override { m_fRelativeStart = fValue; }

        std::vector<std::pair<int, OxaVec3>> m_vecMoves;
        std::vector<std::pair<int, int>> m_vecStyles;
        std::vector<OxaVec3> m_vecStarts;
        int m_nEditedMarks = 0;
        int m_nDirtyMarks = 0;
        float m_fAbsoluteStart = -1.0f;
        float m_fRelativeStart = -1.0f;
        bool m_bAllowStart = false;
};

// A parent branch that places every point at 40 % of its length.
class CControlPointParent : public CBranchNode
{
    public:
        bool FindStartAndAngle(const OxaVec3&, float& fStart, float& fAngle, int& nValue, const OxaVec3&,
                               const OxaVec3&, const OxaVec3&) override
        {
            fStart = 0.4f;
            fAngle = 0.0f;
            nValue = 0;
            return true;
        }
};

// A parent whose surface is a capped cylinder of radius 1 about the Z axis, from z = -5 to 5.
class CControlPointCylinder : public CBranchNode
{
    public:
        CControlPointCylinder()
        {
            constexpr int n = 64;
            std::vector<OxaVec3> vecPositions;
            std::vector<uint32_t> vecIndices;
            for (int i = 0; i < n; ++i)
            {
                const float a = c_fTwoPi * static_cast<float>(i) / n;
                vecPositions.emplace_back(std::cos(a), std::sin(a), -5.0f);
                vecPositions.emplace_back(std::cos(a), std::sin(a), 5.0f);
            }
            vecPositions.emplace_back(0.0f, 0.0f, -5.0f);
            vecPositions.emplace_back(0.0f, 0.0f, 5.0f);
            for (uint32_t i = 0; i < n; ++i)
            {
                const uint32_t j = (i + 1) % n;
                vecIndices.insert(vecIndices.end(), {2 * i, 2 * j, 2 * i + 1, 2 * i + 1, 2 * j, 2 * j + 1});
                vecIndices.insert(vecIndices.end(), {2 * n, 2 * j, 2 * i, 2 * n + 1, 2 * i + 1, 2 * j + 1});
            }
            m_skin.SetVertices(vecPositions);
            m_skin.SetIndices(vecIndices);
        }
        ~CControlPointCylinder() override { m_cRayCast.End(); }
        CSkin* GetLodGeometry(int, int) override { return m_skin.Get(); }
        CNode* GetSurfaceNode() override { return this; }

    private:
        CTestSkin m_skin;
};

// The window services the commands reach.
class CControlPointSysApp : public CRecordingSysApp
{
    public:
        void ShowWindowProperties() override { ++m_nWindowProperties; }
        void SetStatusText(const std::string& strText) override { m_strStatus = strText; }
        void UpdateManipulatorAtMouse() override { ++m_nManipulatorUpdates; }
        int m_nWindowProperties = 0;
        int m_nManipulatorUpdates = 0;
        std::string m_strStatus;
};

// Main points along X every 3 units, their handles one unit before and after along X.
std::vector<OxaVec3> ControlPointStraightSpine(int nMainPoints)
{
    std::vector<OxaVec3> vec;
    for (int i = 0; i < 3 * (nMainPoints - 1) + 1; ++i)
        vec.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
    return vec;
}

class ControlPoints : public ::testing::Test
{
    protected:
        ControlPoints() : m_scope(m_sysApp), m_generator(&m_model)
        {
            m_sysApp.SetActiveDisplaySystem(&m_view);
            m_owner.m_pGenerator = &m_generator;
            m_owner.LinkTo(&m_parent, true);
        }
        ~ControlPoints() override
        {
            m_pPoints.reset();
            m_owner.m_pGenerator = nullptr;
        }
        void MakeSpine(const std::vector<OxaVec3>& vecPositions)
        {
            m_pPoints = std::make_unique<CControlPointSequence>(&m_owner, &m_model, vecPositions);
        }
        CControlPoint& Point(size_t i) { return (*m_pPoints)[i]; }
        void SetStyle(CControlPoint& point, int nStyle)
        {
            point.m_pStyle->SetClampedInt(nStyle);
            point.RunChangePass();
        }
        std::vector<int> SelectedIndices()
        {
            std::vector<int> vec;
            for (size_t i = 0; i < m_pPoints->size(); ++i)
                if (Point(i).IsSelected())
                    vec.push_back(static_cast<int>(i));
            return vec;
        }

        CControlPointSysApp m_sysApp;
        CControlPointView m_view;
        CSysAppScope m_scope;
        CTreeModel m_model;
        CGenerator m_generator;
        CControlPointParent m_parent;
        CControlPointOwner m_owner;
        std::unique_ptr<CControlPointSequence> m_pPoints;
};
} // namespace

TEST_F(ControlPoints, AreSceneObjectsWithTheirRowsInOrder)
{
    MakeSpine(ControlPointStraightSpine(3));
    CControlPoint& point = Point(3);
    EXPECT_EQ(point.GetClassName(), "Control Point");
    EXPECT_EQ(point.GetClassGuid(), SGuid::FromWords(0x4a6d9f1e5ce6ffccull, 0x2f3ca1cd8f7feebcull));
    EXPECT_EQ(point.GetName(), "cp.3");
    EXPECT_TRUE(point.IsSceneObject());
    const std::vector<std::string> vecFirst = {
        "Settings:Style",   "Settings:Edit global properties", "Select:Next",  "Select:Previous",
        "Select:To end (Alt + click)", "Select:Grow", "Select:Shrink", "Select:All",
        "Add Control Point:After", "Add Control Point:Before", "Tools:Smooth", "Tools:Align", "Tools:Fit to mesh"};
    for (size_t i = 0; i < vecFirst.size(); ++i)
        EXPECT_EQ(point.GetProperty(static_cast<int>(i))->GetName(), vecFirst[i]);
    EXPECT_NE(point.FindProperty("Transform:Translation:X"), nullptr);
    EXPECT_NE(point.FindProperty("Transform:Scale:X"), nullptr);
    std::vector<std::string> vecItems;
    std::vector<int> vecValues;
    point.m_pStyle->GetComboLists(vecItems, vecValues);
    EXPECT_EQ(vecItems, (std::vector<std::string>{"Corner", "Linear", "Smooth"}));
    EXPECT_EQ(vecValues, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(point.GetStyle(), CControlPoint::eStyleCorner);
    EXPECT_TRUE(point.m_bJustAdded);
    EXPECT_EQ(m_model.m_vecControlPoints.size(), 7u);
    // Placing the points wrote nothing into the owner.
    EXPECT_TRUE(m_owner.m_vecMoves.empty());
    EXPECT_EQ(m_owner.m_nDirtyMarks, 0);
}

TEST_F(ControlPoints, SmoothAndLinearStylesKeepTheHandlesInLine)
{
    std::vector<OxaVec3> vecSpine = ControlPointStraightSpine(3);
    vecSpine[4] = OxaVec3(3.0f, 2.0f, 0.0f); // the outgoing handle of main point 3, two units up
    MakeSpine(vecSpine);
    Point(3).SetSelected(true);
    SetStyle(Point(3), CControlPoint::eStyleSmooth);
    // The style reached the record and the handles; the outgoing handle mirrors the incoming one.
    EXPECT_EQ(m_owner.m_vecStyles, (std::vector<std::pair<int, int>>{{3, 2}}));
    EXPECT_EQ(Point(2).GetStyle(), CControlPoint::eStyleSmooth);
    ExpectNear(Point(4).GetTranslation(), OxaVec3(4, 0, 0));
    ExpectNear(Point(2).GetTranslation(), OxaVec3(2, 0, 0));

    // Linear: dragging the outgoing handle up turns the incoming one onto the opposite ray, keeping its length.
    SetStyle(Point(3), CControlPoint::eStyleLinear);
    Point(4).SetTranslation(OxaVec3(3, 3, 0));
    ExpectNear(Point(2).GetTranslation(), OxaVec3(3, -1, 0));
    ExpectNear(Point(4).GetTranslation(), OxaVec3(3, 3, 0));
    // Both handles' edits reached the owner: each handle writes its own offset from its rest position.
    ASSERT_GE(m_owner.m_vecMoves.size(), 2u);
    const auto& last = m_owner.m_vecMoves.back();
    EXPECT_EQ(last.first, 4);
    ExpectNear(last.second, OxaVec3(0, 1, 0)); // (3, 3, 0) less its rest position (3, 2, 0)

    // Corner: the handles move freely.
    SetStyle(Point(3), CControlPoint::eStyleCorner);
    Point(4).SetTranslation(OxaVec3(5, 5, 0));
    ExpectNear(Point(2).GetTranslation(), OxaVec3(3, -1, 0));
}

TEST_F(ControlPoints, FirstMainPointHasNoIncomingHandleAndMovesNothingWhenStyled)
{
    MakeSpine(ControlPointStraightSpine(3));
    Point(0).SetSelected(true);
    SetStyle(Point(0), CControlPoint::eStyleSmooth);
    EXPECT_EQ(Point(1).GetStyle(), CControlPoint::eStyleSmooth);
    ExpectNear(Point(1).GetTranslation(), OxaVec3(1, 0, 0));
}

TEST_F(ControlPoints, UpdatesWithinTheToleranceChangeNothingInTheOwner)
{
    // The outgoing handle of main point 3 sits 1000 units from it: the tolerance is 1e-4.
    std::vector<OxaVec3> vecSpine = ControlPointStraightSpine(3);
    vecSpine[4] = OxaVec3(1003.0f, 0.0f, 0.0f);
    MakeSpine(vecSpine);
    CControlPoint& handle = Point(4);
    handle.SetTranslation(OxaVec3(1003.0f, 1.0f, 0.0f));
    ASSERT_EQ(m_owner.m_vecMoves.size(), 1u);
    handle.SetTranslation(OxaVec3(1003.0f, 1.00005f, 0.0f));
    EXPECT_EQ(m_owner.m_vecMoves.size(), 1u) << "below 1e-07 of the neighbour distance";
    handle.SetTranslation(OxaVec3(1003.0f, 1.0003f, 0.0f));
    EXPECT_EQ(m_owner.m_vecMoves.size(), 2u);

    // Without a neighbour the tolerance is 0.001.
    CControlPoint loose;
    loose.SetOwner(0, &m_owner);
    loose.m_nIndex = 1;
    loose.SetTranslation(OxaVec3(2, 0, 0));
    ASSERT_EQ(m_owner.m_vecMoves.size(), 3u);
    loose.SetTranslation(OxaVec3(2.0005f, 0, 0));
    EXPECT_EQ(m_owner.m_vecMoves.size(), 3u);
    loose.SetTranslation(OxaVec3(2.002f, 0, 0));
    EXPECT_EQ(m_owner.m_vecMoves.size(), 4u);

    // A translation that is no position never reaches the record.
    loose.SetTranslation(OxaVec3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    loose.SetTranslation(OxaVec3(std::numeric_limits<float>::infinity(), 0, 0));
    EXPECT_EQ(m_owner.m_vecMoves.size(), 4u);
}

TEST_F(ControlPoints, TheFirstUpdateAfterAddingStoresTheOffsetWithoutARecompute)
{
    MakeSpine(ControlPointStraightSpine(3));
    CControlPoint& point = Point(6);
    // The offset is read in the owner's frame: turned 90 degrees about Z, +Y of the world is the frame's first axis.
    point.m_matFrame = OxaMatrix3::FromColumns(OxaVec3(0, 1, 0), OxaVec3(-1, 0, 0), OxaVec3(0, 0, 1));
    point.m_matFrameInv = OxaMatrix3::FromColumns(OxaVec3(0, -1, 0), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1));
    point.SetTranslation(OxaVec3(6, 2, 0));
    ASSERT_EQ(m_owner.m_vecMoves.size(), 1u);
    EXPECT_EQ(m_owner.m_vecMoves[0].first, 6);
    ExpectNear(m_owner.m_vecMoves[0].second, OxaVec3(2, 0, 0));
    EXPECT_EQ(m_owner.m_nDirtyMarks, 0);
    EXPECT_FALSE(point.m_bJustAdded);
    point.SetTranslation(OxaVec3(6, 3, 0));
    EXPECT_EQ(m_owner.m_nDirtyMarks, 1);
}

TEST_F(ControlPoints, MovingTheFirstPointReattachesTheOwnerAndMovesTheStart)
{
    MakeSpine(ControlPointStraightSpine(3));
    EXPECT_FALSE(Point(0).CanTranslate()) << "the owner keeps its start";
    EXPECT_TRUE(Point(1).CanTranslate());
    m_owner.m_bAllowStart = true;
    EXPECT_TRUE(Point(0).CanTranslate());
    Point(0).SetTranslation(OxaVec3(0, 0, 2));
    EXPECT_FLOAT_EQ(m_owner.m_fAbsoluteStart, 0.4f);
    EXPECT_FLOAT_EQ(m_owner.m_fRelativeStart, 0.4f);
    ASSERT_FALSE(m_owner.m_vecStarts.empty());
    ExpectNear(m_owner.m_vecStarts.back(), OxaVec3(0, 0, 2));
    EXPECT_TRUE(m_owner.m_vecMoves.empty()) << "the first point writes no offset";
    EXPECT_GE(m_sysApp.m_nManipulatorUpdates, 1);

    CControlPoint orphan;
    orphan.m_nIndex = 0;
    EXPECT_FALSE(orphan.CanTranslate());
    orphan.SetTranslation(OxaVec3(1, 1, 1)); // no owner: nothing to write into
}

TEST_F(ControlPoints, SelectingAMainPointCarriesItsHandlesAndTheOnePointCommands)
{
    MakeSpine(ControlPointStraightSpine(3));
    SetStyle(Point(3), CControlPoint::eStyleLinear);
    Point(3).SetSelected(true);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(Point(2).GetStyle(), CControlPoint::eStyleLinear);
    EXPECT_EQ(Point(4).GetStyle(), CControlPoint::eStyleLinear);
    EXPECT_EQ(m_sysApp.GetEditMode(), 1) << "selecting switches to node edit mode";
    EXPECT_EQ(m_model.m_nSelectedAnchorControlPoints, 1);
    for (OxaProperty* pRow : {Point(3).m_pSelectNext, Point(3).m_pSelectPrevious, Point(3).m_pAddAfter,
                              Point(3).m_pAddBefore})
        EXPECT_TRUE(pRow->IsEnabled()) << pRow->GetName();
    Point(6).SetSelected(true);
    EXPECT_EQ(m_model.m_nSelectedAnchorControlPoints, 2);
    for (OxaProperty* pRow : {Point(6).m_pSelectNext, Point(6).m_pSelectPrevious, Point(6).m_pAddAfter,
                              Point(6).m_pAddBefore})
        EXPECT_FALSE(pRow->IsEnabled()) << pRow->GetName();
    EXPECT_TRUE(Point(4).m_pSelectNext->IsEnabled()) << "a handle's commands stay enabled";

    const int nEditedBefore = m_owner.m_nEditedMarks;
    Point(6).SetSelected(false);
    EXPECT_FALSE(Point(5).IsSelected());
    EXPECT_GT(m_owner.m_nEditedMarks, nEditedBefore) << "deselecting marks the record edited";
}

TEST_F(ControlPoints, ShowTheirRowsByRoleAndSelection)
{
    MakeSpine(ControlPointStraightSpine(3));
    CControlPoint& handle = Point(4);
    handle.SetSelected(true); // its main point stays unselected
    std::vector<std::string> vecShown;
    for (int i = 0; i < handle.GetPropertyCount(); ++i)
        if (handle.IsPropertyVisible(handle.GetProperty(i)))
            vecShown.push_back(handle.GetProperty(i)->GetName());
    const std::vector<std::string> vecExpected = {
        "Settings:Edit global properties", "Select:Grow", "Select:Shrink", "Select:All", "Tools:Fit to mesh",
        "Transform:Translation:X", "Transform:Translation:Y", "Transform:Translation:Z",
        "Transform:Translation:Reset translation", "Transform:Rotation:Axis X", "Transform:Rotation:Axis Y",
        "Transform:Rotation:Axis Z", "Transform:Rotation:Angle", "Transform:Rotation:Reset rotation"};
    EXPECT_EQ(vecShown, vecExpected);
    // The grouping base answers the same.
    CGrovanithBaseObject& base = handle;
    EXPECT_FALSE(base.IsPropertyVisible(handle.m_pStyle));
    Point(3).SetSelected(true);
    EXPECT_TRUE(handle.IsPropertyVisible(handle.m_pStyle));
    EXPECT_TRUE(handle.IsPropertyVisible(handle.m_pAddBefore));
    EXPECT_FALSE(handle.IsPropertyVisible(handle.FindProperty("Transform:Scale:X")));
    // The first point hides its translation rows while the owner keeps its start.
    EXPECT_FALSE(Point(0).IsPropertyVisible(Point(0).FindProperty("Transform:Translation:X")));

    m_sysApp.Clear();
    handle.SetRole(7);
    EXPECT_FALSE(handle.IsPropertyVisible(handle.m_pStyle));
    EXPECT_FALSE(handle.CanDrag());
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>INTERNAL ERROR: Invalid control point style.\n"),
              std::string::npos);
}

TEST_F(ControlPoints, SelectNextAndPreviousMoveTheSelectionAlongTheSpine)
{
    MakeSpine(ControlPointStraightSpine(3)); // A, B, C at 0, 3, 6
    Point(3).SetSelected(true);
    Point(3).OnPropertyAction(Point(3).m_pSelectNext);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{5, 6}));
    Point(6).OnPropertyAction(Point(6).m_pSelectNext);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{5, 6})) << "the last main point has no next";
    Point(6).OnPropertyAction(Point(6).m_pSelectPrevious);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{2, 3, 4}));
    // With two main points selected neither command moves anything.
    Point(0).SetSelected(true);
    Point(3).OnPropertyAction(Point(3).m_pSelectNext);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ControlPoints, SelectToEndAndAllCoverTheSpine)
{
    MakeSpine(ControlPointStraightSpine(5)); // main points 0, 3, 6, 9, 12
    Point(3).SetSelected(true);
    Point(3).OnPropertyAction(Point(3).m_pSelectToEnd);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    Point(3).OnPropertyAction(Point(3).m_pSelectAll);
    EXPECT_EQ(SelectedIndices().size(), 13u);
}

TEST_F(ControlPoints, AddingAPointAsksTheModelForAnInsertion)
{
    MakeSpine(ControlPointStraightSpine(3));
    Point(6).SetSelected(true);
    Point(6).OnPropertyAction(Point(6).m_pAddBefore);
    ASSERT_EQ(m_model.m_mapControlPointInserts.count(&m_owner), 1u);
    EXPECT_EQ(m_model.m_mapControlPointInserts[&m_owner], 3);
    EXPECT_EQ(m_owner.m_nDirtyMarks, 1);
    Point(6).OnPropertyAction(Point(6).m_pAddAfter);
    EXPECT_EQ(m_model.m_mapControlPointInserts[&m_owner], 6);
    // Before the first main point there is no room; after one of two selected neither.
    m_model.m_mapControlPointInserts.clear();
    Point(0).OnPropertyAction(Point(0).m_pAddBefore);
    Point(0).SetSelected(true);
    Point(0).OnPropertyAction(Point(0).m_pAddAfter);
    EXPECT_TRUE(m_model.m_mapControlPointInserts.empty());
}

TEST_F(ControlPoints, SmoothAndAlignReshapeTheHandles)
{
    std::vector<OxaVec3> vecSpine = ControlPointStraightSpine(3);
    vecSpine[2] = OxaVec3(2, 0, 0);
    vecSpine[3] = OxaVec3(3, 0, 0);
    vecSpine[4] = OxaVec3(3, 3, 0);
    MakeSpine(vecSpine);
    // Smooth on a main point at (3, 0, 0) with handles at (-1, 0, 0) and (0, 3, 0) from it.
    Point(3).OnPropertyAction(Point(3).m_pToolSmooth);
    const float fHalf = std::sqrt(10.0f) / 2.0f;
    const OxaVec3 u = OxaVec3(1, 3, 0) / std::sqrt(10.0f);
    ExpectNear(Point(2).GetTranslation(), OxaVec3(3, 0, 0) - u * fHalf);
    ExpectNear(Point(4).GetTranslation(), OxaVec3(3, 0, 0) + u * fHalf);

    // Align: the outgoing handle at distance 2 turns towards the next main point (6, 0, 0), keeping its length.
    Point(4).SetTranslation(OxaVec3(3, 2, 0));
    Point(2).SetTranslation(OxaVec3(3, -0.5f, 0));
    Point(3).OnPropertyAction(Point(3).m_pToolAlign);
    ExpectNear(Point(4).GetTranslation(), OxaVec3(5, 0, 0));
    ExpectNear(Point(2).GetTranslation(), OxaVec3(2.5f, 0, 0));
}

TEST_F(ControlPoints, ResetTranslationAndGlobalPropertiesRows)
{
    MakeSpine(ControlPointStraightSpine(3));
    Point(4).SetTranslation(OxaVec3(4, 5, 6));
    m_sysApp.Clear();
    Point(4).OnPropertyAction(Point(4).GetTransformProperty(OxaTransform::eResetTranslation));
    ExpectNear(Point(4).GetTranslation(), OxaVec3(4, 0, 0));
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    Point(4).OnPropertyAction(Point(4).GetTransformProperty(OxaTransform::eResetRotation));
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u) << "the rotation reset keeps its undo step";

    Point(4).OnPropertyAction(Point(4).m_pEditGlobalProperties);
    EXPECT_EQ(m_sysApp.m_nWindowProperties, 1);
    EXPECT_EQ(m_sysApp.m_strStatus, "Hand Drawing");
}

TEST_F(ControlPoints, GrowAndShrinkAreRequestsOfTheModel)
{
    MakeSpine(ControlPointStraightSpine(3));
    Point(3).OnPropertyAction(Point(3).m_pSelectGrow);
    EXPECT_TRUE(m_model.m_bGrowControlPointSelection);
    Point(3).OnPropertyAction(Point(3).m_pSelectShrink);
    EXPECT_TRUE(m_model.m_bShrinkControlPointSelection);
}

namespace
{
// A branch owner under a parent whose surface is a cylinder of radius 1 about Z.
class MeshControlPoints : public ::testing::Test
{
    protected:
        MeshControlPoints() : m_scope(m_sysApp), m_generator(&m_model)
        {
            m_sysApp.SetActiveDisplaySystem(&m_view);
            m_owner.m_pGenerator = &m_generator;
            m_owner.LinkTo(&m_parent, true);
            // A main point 0.3 off the axis, its handles along the axis.
            m_pPoints = std::make_unique<CControlPointSequence>(
                &m_owner, &m_model,
                std::vector<OxaVec3>{OxaVec3(0.3f, 0, -2), OxaVec3(0.3f, 0, -1.5f), OxaVec3(0.3f, 0, -0.5f),
                                     OxaVec3(0.3f, 0, 0), OxaVec3(0.3f, 0, 0.5f), OxaVec3(0.3f, 0, 1.5f),
                                     OxaVec3(0.3f, 0, 2)});
        }
        ~MeshControlPoints() override
        {
            m_pPoints.reset();
            m_owner.m_pGenerator = nullptr;
        }
        CControlPoint& Point(size_t i) { return (*m_pPoints)[i]; }

        CRayTracingSysApp m_sysApp; // a real ray tracer behind the casts
        CControlPointView m_view;
        CSysAppScope m_scope;
        CTreeModel m_model;
        CGenerator m_generator;
        CControlPointCylinder m_parent;
        CControlPointOwner m_owner;
        std::unique_ptr<CControlPointSequence> m_pPoints;
};
} // namespace

TEST_F(MeshControlPoints, FitToMeshCentresAPointWithinSevenBranchRadii)
{
    m_owner.m_fStartRadius = 0.1f; // reach 0.7: the far walls lie beyond it
    Point(3).OnPropertyAction(Point(3).m_pFitToMesh);
    ExpectNear(Point(3).GetTranslation(), OxaVec3(0.3f, 0, 0));
    m_owner.m_fStartRadius = 0.0f;
    Point(3).OnPropertyAction(Point(3).m_pFitToMesh);
    ExpectNear(Point(3).GetTranslation(), OxaVec3(0.3f, 0, 0));
    m_owner.m_fStartRadius = 1.0f;
    Point(3).OnPropertyAction(Point(3).m_pFitToMesh);
    const OxaVec3 vecAt = Point(3).GetTranslation();
    EXPECT_NEAR(vecAt.x, 0.0f, 1e-3f);
    EXPECT_NEAR(vecAt.y, 0.0f, 1e-3f);
    EXPECT_NEAR(vecAt.z, 0.0f, 1e-3f);
}

TEST_F(MeshControlPoints, DraggingSettlesHalfwayToTheFarWallAndCarriesTheHandles)
{
    CControlPoint& point = Point(3);
    EXPECT_TRUE(point.CanDrag());
    // The manipulator's step: the origin, the position under the mouse, then the drag along the pick ray.
    point.BeginDragStep();
    point.SetTranslation(OxaVec3(0.2f, -0.6f, 0.0f));
    point.Drag(OxaVec3(), OxaVec3(0, 1, 0), false, &m_parent, OxaVec3(0.2f, -20, 0), OxaVec3(0.2f, 20, 0));
    const float fFarWall = std::sqrt(1.0f - 0.04f); // the cylinder is a 64-gon: close to the circle
    const OxaVec3 vecAt = point.GetTranslation();
    EXPECT_NEAR(vecAt.x, 0.2f, 1e-5f);
    EXPECT_NEAR(vecAt.y, (-0.6f + fFarWall) * 0.5f, 3e-3f);
    const OxaVec3 vecDelta = vecAt - OxaVec3(0.3f, 0, 0);
    ExpectNear(Point(2).GetTranslation(), OxaVec3(0.3f, 0, -0.5f) + vecDelta);
    ExpectNear(Point(4).GetTranslation(), OxaVec3(0.3f, 0, 0.5f) + vecDelta);

    // Over empty space the point stays where the manipulator put it and the handles stay.
    const OxaVec3 vecHandle = Point(4).GetTranslation();
    point.BeginDragStep();
    point.SetTranslation(OxaVec3(5, 0, 0));
    point.Drag(OxaVec3(), OxaVec3(0, 1, 0), false, &m_parent, OxaVec3(5, -20, 0), OxaVec3(5, 20, 0));
    ExpectNear(point.GetTranslation(), OxaVec3(5, 0, 0));
    ExpectNear(Point(4).GetTranslation(), vecHandle);
    // A target that is no node is ignored.
    point.Drag(OxaVec3(), OxaVec3(0, 1, 0), false, &point, OxaVec3(0.2f, -20, 0), OxaVec3(0.2f, 20, 0));
    ExpectNear(point.GetTranslation(), OxaVec3(5, 0, 0));

    // A handle is dragged only while its main point is not selected.
    EXPECT_TRUE(Point(4).CanDrag());
    point.SetSelected(true);
    EXPECT_FALSE(Point(4).CanDrag());
}

TEST_F(MeshControlPoints, ASelectedSmoothMainPointCarriesBothHandlesByTheSameAmount)
{
    // Selected, the main point's handles are selected too, and a moved handle would re-aim its partner.
    CControlPoint& point = Point(3);
    point.SetStyle(CControlPoint::eStyleSmooth);
    point.PropertiesChanged();
    point.SetSelected(true);
    ASSERT_TRUE(Point(2).IsSelected() && Point(4).IsSelected());
    const OxaVec3 vecBefore = Point(2).GetTranslation();
    const OxaVec3 vecAfter = Point(4).GetTranslation();
    point.BeginDragStep();
    point.SetTranslation(OxaVec3(0.2f, -0.6f, 0.0f));
    point.Drag(OxaVec3(), OxaVec3(0, 1, 0), false, &m_parent, OxaVec3(0.2f, -20, 0), OxaVec3(0.2f, 20, 0));
    const OxaVec3 vecDelta = point.GetTranslation() - OxaVec3(0.3f, 0, 0);
    ExpectNear(Point(2).GetTranslation(), vecBefore + vecDelta);
    ExpectNear(Point(4).GetTranslation(), vecAfter + vecDelta);
}
