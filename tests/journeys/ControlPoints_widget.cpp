// A hand-drawn spine's control points in the running program. The bundled sample tree is opened; its trunk gets a
// seven-point control sequence as an owner node builds one (SetPosition, AddControlPoint, roles and links), and
// the model's selection selects main point 3. The view shows the points as sprites at their projected pixels:
// green main points, light green handles, yellow for main point 3 and its two handles. The property pane shows the
// point's "Settings:Style" row; a click on its "Select:Next" button moves the selection to main point 6, which
// turns yellow while point 3 turns green again in the next picture.
#include "ControlPointSequence.h"
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolboxItem.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QTest>
#include <cstdlib>
#include <string>

using ControlPointsJourney = CJourneyTest;

namespace
{
enum class EControlPointSprite
{
    eGreen,      // a main point
    eLightGreen, // a handle
    eYellow,     // selected
    eOther
};

EControlPointSprite ClassifyControlPointPixel(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > 200 && g > 200 && b < 70)
        return EControlPointSprite::eYellow;
    if (r < 70 && g > 200 && b < 70)
        return EControlPointSprite::eGreen;
    if (std::abs(r - 191) < 30 && g > 225 && std::abs(b - 191) < 30)
        return EControlPointSprite::eLightGreen;
    return EControlPointSprite::eOther;
}

// The sprite colour that most pixels of the 5 x 5 pixels around the point have; eOther when none has 13.
EControlPointSprite ControlPointSpriteAt(const QImage& image, const QPoint& pt)
{
    int anCounts[4] = {};
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            const QPoint p = pt + QPoint(dx, dy);
            if (image.rect().contains(p))
                ++anCounts[static_cast<int>(ClassifyControlPointPixel(image.pixel(p)))];
        }
    for (int i = 0; i < 3; ++i)
        if (anCounts[i] >= 13)
            return static_cast<EControlPointSprite>(i);
    return EControlPointSprite::eOther;
}

const char* ControlPointSpriteName(EControlPointSprite e)
{
    switch (e)
    {
        case EControlPointSprite::eGreen:
            return "green";
        case EControlPointSprite::eLightGreen:
            return "light green";
        case EControlPointSprite::eYellow:
            return "yellow";
        default:
            return "no sprite";
    }
}
} // namespace

TEST_F(ControlPointsJourney, SpritesShowThePointsAndSelectNextMovesTheSelection)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    CTreeModel& model = ActiveModel();
    const std::vector<CBranchNode*> vecTrunk = PlacedBranchNodes(FindNamedGenerator(model, "Trunk"));
    ASSERT_FALSE(vecTrunk.empty());
    CBranchNode* pTrunk = vecTrunk.front();
    const std::vector<SFrameVertex>& vecSpine = pTrunk->m_vecSpine;
    ASSERT_GE(vecSpine.size(), 7u);
    SaveStep("1-opened", GrabView());
    // The sprites are what this journey reads: the translate gizmo of a selected point would cover its neighbours.
    pWindow->m_DisplaySystem.m_transformManipulator.m_uiGizmoMode = 0;

    // Seven points along the lower two thirds of the trunk, spread on the spine's points.
    std::vector<OxaVec3> vecPositions;
    for (size_t i = 0; i < 7; ++i)
        vecPositions.push_back(vecSpine[i * (vecSpine.size() * 2 / 3) / 6].m_vecPosition);
    CControlPointSequence points(pTrunk, &model, vecPositions);
    EXPECT_EQ(model.m_vecControlPoints.size(), 7u);
    points[3].SetSelected(true);
    EXPECT_EQ(model.m_nSelectedAnchorControlPoints, 1);
    pWindow->RefreshProperties();
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());

    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    const auto expectSprites = [&](const QImage& image, const std::vector<EControlPointSprite>& vecExpected) {
        for (size_t i = 0; i < vecExpected.size(); ++i)
        {
            const std::optional<QPoint> pt = ProjectToView(display, image, points[i].GetTranslation());
            ASSERT_TRUE(pt.has_value()) << "point " << i << " is not in the picture";
            EXPECT_EQ(ControlPointSpriteName(ControlPointSpriteAt(image, *pt)), std::string(ControlPointSpriteName(vecExpected[i])))
                << "point " << i << " at " << pt->x() << ", " << pt->y();
        }
    };
    using enum EControlPointSprite;
    const QImage selected = GrabView();
    SaveStep("2-point-3-selected", selected);
    expectSprites(selected, {eGreen, eLightGreen, eYellow, eYellow, eYellow, eLightGreen, eGreen});

    // The pane shows the point's rows; the user presses "Select:Next".
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindRow(*pPane, "Style", "Settings") != nullptr; }, 10000))
        << "the pane shows no \"Settings:Style\" row";
    QWidget* pNext = nullptr;
    ASSERT_TRUE(ScrollToControl(*pPane, pNext, [&]() -> QWidget* {
        CScrollableToolboxItem* pRow = FindRow(*pPane, "Next", "Select");
        return pRow != nullptr ? pRow->GetFocusWidget() : nullptr;
    })) << "the \"Select:Next\" button never showed";
    SaveStep("3-pane", GrabWindow());
    QTest::mouseClick(pNext, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return points[6].IsSelected(); }, 10000)) << "point 6 was not selected";
    EXPECT_FALSE(points[3].IsSelected());
    EXPECT_EQ(model.m_nSelectedAnchorControlPoints, 1);
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage next = GrabView();
    SaveStep("4-point-6-selected", next);
    expectSprites(next, {eGreen, eLightGreen, eLightGreen, eGreen, eLightGreen, eYellow, eYellow});

    // The points go as an owner lets them go: deselected (the pane lets their rows go), then out of the model and
    // the view, then deleted.
    for (size_t i = 0; i < points.size(); ++i)
        points[i].SetSelected(false);
    pWindow->RefreshProperties();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindRow(*pPane, "Style", "Settings") == nullptr; }, 10000));
    points.Release();
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
