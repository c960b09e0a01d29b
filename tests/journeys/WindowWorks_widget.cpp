// A user opens the bundled sample tree and works with the window: the 3D view shows the tree (leaves and bark,
// never the placeholder) with the axis indicator in its corner, follows a left drag and the wheel, and tells the
// frame's own draw time; the property pane shows a curve row's control, takes a typed value and the tree is
// computed again and redrawn; a new generation mode brings its own group; the "Node" filter shows the node's rows;
// "Randomize" gives every generator new seeds and a new tree.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/StiNumber.h"
#include "property_pane/StiSpline.h"
#include "shell/mainwindow.h"
#include "tree_window/OverlayLayout.h"
#include "tree_window/TreeWindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "oxacommon/Oxa3dCamera.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/DoubleSpinBox.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

using WindowWorksJourney = CJourneyTest;

namespace
{
// The figures of the overlay's status line as the last frame showed them: the frame's draw time and the distance
// from the eye to the centre of the model's box.
float StatusDrawTime(const CTreeWindow& window)
{
    return window.m_fFrameDrawMs;
}
float StatusDistance(CTreeWindow& window)
{
    const C3dDisplaySystem& view = window.m_DisplaySystem;
    return DistanceToBoxCenter(view.m_apCameras[view.m_nCurrentViewport]->m_vecCameraPosition,
                               window.GetModel().GetBoundingBox());
}

// The statistics panel's count beside a label ("branches:"), thousands separators dropped; -1 without it.
long StatisticsCount(const CTreeWindow& window, const std::string& strLabel)
{
    const std::vector<SOverlayText>& vecTexts = window.m_vecOverlayText;
    for (size_t i = 0; i + 1 < vecTexts.size(); ++i)
        if (vecTexts[i].m_strText == strLabel)
        {
            std::string strDigits;
            for (char c : vecTexts[i + 1].m_strText)
                if (c >= '0' && c <= '9')
                    strDigits += c;
                else if (c != ',' && c != '.')
                    break;
            return strDigits.empty() ? -1 : std::atol(strDigits.c_str());
        }
    return -1;
}

// The colours of the sample's tree: its leaves are green, its bark brown; the view's background is blue-grey.
bool IsLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}
bool IsBarkBrown(QRgb rgb)
{
    return qRed(rgb) > qGreen(rgb) && qGreen(rgb) >= qBlue(rgb) && qRed(rgb) > qBlue(rgb) + 20;
}

std::map<std::string, int> SeedValues(CTreeModel& model)
{
    std::map<std::string, int> mapSeeds;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        for (int i = 0; i < pGenerator->GetPropertyCount(); ++i)
            if (OxaProperty* pProperty = pGenerator->GetProperty(i);
                pProperty != nullptr && pGenerator->IsRandomSeedProperty(pProperty))
                mapSeeds[pGenerator->GetName() + "/" + pProperty->GetName()] = pProperty->GetInt();
    return mapSeeds;
}
} // namespace

TEST_F(WindowWorksJourney, TheViewShowsTheTreeWithItsAxisAndFollowsTheMouse)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);
    SaveStep("1-opened-window", GrabWindow());
    ASSERT_FALSE(opened.isNull());

    // The tree: leaves and bark, and nowhere the placeholder's green.
    EXPECT_GT(CountPixelsWhere(opened, IsLeafGreen), 500);
    EXPECT_GT(CountPixelsWhere(opened, IsBarkBrown), 100);
    EXPECT_EQ(CountPixels(opened, QColor(0x33, 0xff, 0x80), 6), 0);

    // The axis indicator in its 65-pixel square below the upper right corner: red, green and blue lines.
    const int v = static_cast<int>(65.0 * View()->devicePixelRatioF());
    const QRect rectAxis(opened.width() - 2 * v + static_cast<int>(0.2 * v), static_cast<int>(0.25 * v), v, v);
    const QImage axis = opened.copy(rectAxis);
    SaveStep("1-axis", axis);
    EXPECT_GT(CountPixelsWhere(axis, [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 120; }), 3);
    EXPECT_GT(CountPixelsWhere(axis, [](QRgb c) { return qGreen(c) > 150 && qRed(c) < 110 && qBlue(c) < 140; }), 3);
    EXPECT_GT(CountPixelsWhere(axis, [](QRgb c) { return qBlue(c) > 170 && qRed(c) < 90 && qGreen(c) < 120; }), 3);

    // The draw time is the frame's own: well below a second, also for a frame drawn a second after the last.
    EXPECT_GT(StatusDrawTime(*pWindow), 0.0f);
    EXPECT_LT(StatusDrawTime(*pWindow), 1000.0f);
    Pause(1000);
    GrabView();
    EXPECT_LT(StatusDrawTime(*pWindow), 1000.0f);

    // A left drag on the background orbits the camera: the picture changes.
    const float fDistance = StatusDistance(*pWindow);
    const QPoint ptStart(View()->width() / 6, View()->height() / 2);
    Drag(View(), Qt::LeftButton, ptStart, ptStart + QPoint(View()->width() / 5, 0));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage orbited = GrabView();
    SaveStep("2-orbited", orbited);
    EXPECT_GT(CountChangedPixels(opened, orbited), 2000);

    // Three wheel steps zoom: the picture and the distance readout change.
    Wheel(View(), QPoint(View()->width() / 2, View()->height() / 2), 3);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage zoomed = GrabView();
    SaveStep("3-zoomed", zoomed);
    EXPECT_GT(CountChangedPixels(orbited, zoomed), 2000);
    EXPECT_GT(std::abs(StatusDistance(*pWindow) - fDistance), 0.01f * fDistance);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(WindowWorksJourney, AnEditInThePaneComputesTheTreeAgainAndRedrawsIt)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    auto* pBranches = const_cast<CGenerator*>(FindNamedGenerator(model, "Branches"));
    ASSERT_NE(pBranches, nullptr);
    SaveStep("0-opened", GrabView()); // draws a frame, which fills the overlay's panels
    // The overlay's model panel (nothing selected yet) and the model's statistics behind it agree.
    const long nBranchesBefore = StatisticsCount(*pWindow, "branches:");
    EXPECT_GT(nBranchesBefore, 0);
    EXPECT_EQ(nBranchesBefore, model.m_sStatistics[0].m_anKindCounts[0] + model.m_sStatistics[0].m_anKindCounts[1]);
    const int32_t nFinishesBefore = model.m_nFinishCount;

    // The user selects the branch generator in the generation editor.
    const std::optional<QPoint> ptBox = PointAtGenerator(pBranches, false);
    ASSERT_TRUE(ptBox.has_value()) << "the branch generator's box was not found under the mouse";
    Click(GenerationEditor()->m_pwGL, *ptBox);
    auto* pPane = Main().findChild<CPropertyBar*>();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindRow(*pPane, "Frequency", "Classic") != nullptr; }, 10000))
        << "no Frequency row in the pane";

    // Its "Frequency" row shows a number field; the user types a new value and presses Return.
    QWidget* pControl = nullptr;
    auto frequencyField = [&]() -> QWidget* {
        auto* pRow = qobject_cast<CStiSpline*>(FindRow(*pPane, "Frequency", "Classic"));
        return pRow != nullptr ? pRow->m_pWidget : nullptr;
    };
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, frequencyField)) << "the Frequency row shows no control";
    const QImage selected = GrabView(); // the generator's highlight is in the picture from here on
    SaveStep("1-frequency-row", GrabWindow());
    auto* pField = qobject_cast<CDoubleSpinBox*>(pControl);
    ASSERT_NE(pField, nullptr);
    auto* pRow = qobject_cast<CStiSpline*>(FindRow(*pPane, "Frequency", "Classic"));
    auto* pFrequency = static_cast<CSplineProperty*>(pRow->m_vecProperties.front());
    const float fNew = pFrequency->m_fValue > 4.0f ? 3.0f : 8.0f;
    pField->setFocus();
    QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pField, QString::number(static_cast<int>(fNew)));
    QTest::keyClick(pField, Qt::Key_Return);
    EXPECT_FLOAT_EQ(pFrequency->m_fValue, fNew);

    // The tree is computed again and drawn: the branch count of the overlay and the picture follow.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const long nCount = model.m_sStatistics[0].m_anKindCounts[0] + model.m_sStatistics[0].m_anKindCounts[1];
            return nCount != nBranchesBefore && !model.m_bRecomputePending;
        },
        60000))
        << "the branch count stayed " << nBranchesBefore;
    ASSERT_TRUE(WaitUntilSettled());
    EXPECT_GT(model.m_nFinishCount, nFinishesBefore) << "no computation after the edit";
    const QImage edited = GrabView();
    const int32_t nFinishesEdited = model.m_nFinishCount;
    SaveStep("2-frequency-edited", edited);
    EXPECT_GT(CountChangedPixels(selected, edited), 500);

    // "Generation:Mode" to Phyllotaxy: the Classic group leaves the pane, the Phyllotaxy group comes.
    QWidget* pModeControl = nullptr;
    auto modeCombo = [&]() -> QWidget* {
        auto* pModeRow = qobject_cast<CStiNumber*>(pPane->m_mapRows.count("Generation:Mode") != 0
                                                       ? pPane->m_mapRows.at("Generation:Mode")
                                                       : nullptr);
        return pModeRow != nullptr ? pModeRow->m_pWidget : nullptr;
    };
    ASSERT_TRUE(ScrollToControl(*pPane, pModeControl, modeCombo)) << "the Mode row shows no control";
    auto* pCombo = qobject_cast<CNoWheelComboBox*>(pModeControl);
    ASSERT_NE(pCombo, nullptr);
    const int nPhyllotaxy = pCombo->findText(QStringLiteral("Phyllotaxy"));
    ASSERT_GE(nPhyllotaxy, 0);
    pCombo->setCurrentIndex(nPhyllotaxy);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& [strPath, pItem] : pPane->m_mapRows)
                if (strPath.find(":Classic") != std::string::npos)
                    return false;
            return true;
        },
        10000))
        << "the Classic group is still shown";
    EXPECT_TRUE(std::any_of(pPane->m_mapRows.begin(), pPane->m_mapRows.end(),
                            [](const auto& row) { return row.first.find(":Phyllotaxy") != std::string::npos; }));
    // The new mode computes the branches again: a tree of another shape.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_nFinishCount > nFinishesEdited; }, 60000))
        << "no computation after the mode change";
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-phyllotaxy", GrabWindow());
    EXPECT_GT(CountChangedPixels(edited, GrabView()), 500);

    // The "Node" filter: the pane shows the rows of the branch generator's node under edit.
    pPane->m_pNodeButton->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !pPane->m_vecSelection.empty() && dynamic_cast<CNode*>(pPane->m_vecSelection.front()) != nullptr; },
        10000))
        << "the pane does not show a node";
    EXPECT_TRUE(pPane->m_pName->text().endsWith(QStringLiteral(" node"))) << pPane->m_pName->text().toStdString();
    EXPECT_FALSE(pPane->m_mapRows.empty());
    SaveStep("4-node-rows", GrabWindow());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(WindowWorksJourney, RandomizeGivesNewSeedsAndANewTree)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    const QImage opened = GrabView();
    const std::map<std::string, int> mapBefore = SeedValues(model);
    ASSERT_FALSE(mapBefore.empty());

    // With nothing selected the pane offers its shortcuts; the user presses "Randomize".
    auto* pPane = Main().findChild<CPropertyBar*>();
    ASSERT_NE(pPane, nullptr);
    QPushButton* pRandomize = nullptr;
    for (QPushButton* pButton : pPane->m_pNoSelectionPane->findChildren<QPushButton*>())
        if (pButton->text().contains(QStringLiteral("Randomize")))
            pRandomize = pButton;
    ASSERT_NE(pRandomize, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pRandomize] { return pRandomize->isVisible() && pRandomize->isEnabled(); }, 10000));
    SaveStep("1-shortcuts", GrabWindow());
    QTest::mouseClick(pRandomize, Qt::LeftButton);

    const std::map<std::string, int> mapAfter = SeedValues(model);
    int nChanged = 0;
    for (const auto& [strSeed, nValue] : mapBefore)
        nChanged += mapAfter.at(strSeed) != nValue;
    EXPECT_GT(nChanged, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.m_bRecomputePending; }, 60000));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage randomized = GrabView();
    SaveStep("2-randomized", randomized);
    EXPECT_GT(CountChangedPixels(opened, randomized), 500);
}

