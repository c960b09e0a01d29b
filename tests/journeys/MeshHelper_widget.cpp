// A user adds a mesh helper to a tree from the generation dock's "Mesh helpers" menu: its two dots appear in the
// view, the start dot selected (yellow) with its four buttons in the pane; "Select buddy" moves the selection to
// the end dot, and "Set point sequence..." asks for picks in the view's banner. Edit > Undo takes the pair away
// in one step and Edit > Redo brings it back.
#include <GL/glew.h>

#include "JourneyFixture.h"
#include "forces/GeoCapture.h"
#include "generation_editor/GenerationEditorDockWidget.h"
#include "widgets/MenuButton.h"
#include "model/TreeModel.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

using MeshHelperJourney = CJourneyTest;

namespace
{
bool IsYellowPixel(QRgb rgb)
{
    return qRed(rgb) > 200 && qGreen(rgb) > 200 && qBlue(rgb) < 90;
}

bool IsWhitePixel(QRgb rgb)
{
    return qRed(rgb) > 225 && qGreen(rgb) > 225 && qBlue(rgb) > 225;
}

// The square of the dot's sprite around its projection: 60 pixels across, less its rim.
QRect DotSquare(const QPoint& ptCentre)
{
    return QRect(ptCentre - QPoint(20, 20), QSize(40, 40));
}

// The pane's button of a property path; null when it shows none.
QAbstractButton* PaneButton(CPropertyBar& pane, const char* szPath)
{
    const auto it = pane.m_mapRows.find(szPath);
    auto* pRow = it != pane.m_mapRows.end() ? qobject_cast<CStiProperty*>(it->second) : nullptr;
    return pRow != nullptr ? qobject_cast<QAbstractButton*>(pRow->m_pWidget) : nullptr;
}
} // namespace

TEST_F(MeshHelperJourney, AddedFromTheDockSelectedThroughItsButtonsAndAskingForPicks)
{
    CTreeWindow* pWindow = OpenSample("sample_trunk.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);
    EXPECT_TRUE(model.m_vecGeoCaptures.empty());

    // "Mesh helpers" > "Add mesh helper".
    auto* pDock = Main().findChild<CGenerationEditorDockWidget*>();
    ASSERT_NE(pDock, nullptr);
    ASSERT_NE(pDock->m_pMeshHelpersButton, nullptr);
    QStringList listEntries;
    bool bMenuSeen = false;
    QTimer::singleShot(300, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr)
            return;
        bMenuSeen = pMenu->isVisible();
        SaveStep("2-menu", pMenu->grab().toImage());
        QAction* pAdd = nullptr;
        for (QAction* pAction : pMenu->actions())
        {
            listEntries << pAction->text();
            if (pAction->text() == QStringLiteral("Add mesh helper"))
                pAdd = pAction;
        }
        pMenu->close();
        if (pAdd != nullptr)
            pAdd->trigger();
    });
    pDock->m_pMeshHelpersButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bMenuSeen; }, 10000)) << "the Mesh helpers menu did not show";
    ASSERT_FALSE(listEntries.isEmpty());
    EXPECT_EQ(listEntries.front(), QStringLiteral("Add mesh helper"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_vecGeoCaptures.size() == 2; }, 5000));

    // The model: a start dot and an end dot, buddies, the start dot selected.
    CGeoCapture* pStart = model.m_vecGeoCaptures[0];
    CGeoCapture* pEnd = model.m_vecGeoCaptures[1];
    EXPECT_EQ(pStart->GetName(), "Mesh helper");
    EXPECT_EQ(pEnd->GetName(), "Mesh helper (end)");
    EXPECT_EQ(pStart->m_eType, 0);
    EXPECT_EQ(pEnd->m_eType, 1);
    EXPECT_EQ(pStart->m_pBuddy, pEnd);
    EXPECT_EQ(pEnd->m_pBuddy, pStart);
    EXPECT_EQ(pStart->m_guidBuddyID, pEnd->m_guidID);
    EXPECT_TRUE(pStart->IsSelected());
    EXPECT_FALSE(pEnd->IsSelected());

    // The view: the start dot yellow, the end dot white while its buddy is selected, where they project.
    ASSERT_TRUE(WaitUntilSettled());
    Pause(300);
    const QImage added = GrabView();
    SaveStep("3-added", added);
    const std::optional<QPoint> ptStart = ProjectToView(pWindow->m_DisplaySystem, added, pStart->GetTranslation());
    const std::optional<QPoint> ptEnd = ProjectToView(pWindow->m_DisplaySystem, added, pEnd->GetTranslation());
    ASSERT_TRUE(ptStart.has_value() && ptEnd.has_value()) << "a dot lies outside the view";
    EXPECT_GT(CountPixelsWhere(added, IsYellowPixel, DotSquare(*ptStart)), 200) << "the start dot is not yellow";
    EXPECT_GT(CountPixelsWhere(added, IsWhitePixel, DotSquare(*ptEnd)), 200) << "the end dot is not white";
    EXPECT_GT((*ptStart - *ptEnd).manhattanLength(), 60) << "the dots overlap";
    EXPECT_LT(CountPixelsWhere(opened, IsYellowPixel, DotSquare(*ptStart)), 20);

    // The pane shows the start dot's four buttons.
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    for (const char* szButton : {"Spine Actions:Set point sequence...", "Spine Actions:Clear point sequence",
                                 "Spine Actions:Send spine...", "Actions:Select buddy"})
        ASSERT_TRUE(QTest::qWaitFor([&] { return PaneButton(*pPane, szButton) != nullptr; }, 5000)) << szButton;
    SaveStep("4-pane", GrabWindow());

    // "Select buddy": the end dot turns yellow, the start dot white.
    QWidget* pControl = nullptr;
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, [&]() -> QWidget* { return PaneButton(*pPane, "Actions:Select buddy"); }));
    QTest::mouseClick(pControl, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pEnd->IsSelected() && !pStart->IsSelected(); }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    Pause(300);
    const QImage buddy = GrabView();
    SaveStep("5-buddy-selected", buddy);
    EXPECT_GT(CountPixelsWhere(buddy, IsYellowPixel, DotSquare(*ptEnd)), 200) << "the end dot is not yellow";
    EXPECT_GT(CountPixelsWhere(buddy, IsWhitePixel, DotSquare(*ptStart)), 200) << "the start dot is not white";

    // "Set point sequence..." on the end dot works on the start dot: the sequence is the two dots, and the view
    // waits for picks with the prompt in its banner.
    pControl = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneButton(*pPane, "Spine Actions:Set point sequence...") != nullptr; }, 5000));
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, [&]() -> QWidget* {
        return PaneButton(*pPane, "Spine Actions:Set point sequence...");
    }));
    QTest::mouseClick(pControl, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pWindow->m_DisplaySystem.m_nPlacingMode == 2; }, 5000));
    EXPECT_EQ(pWindow->m_DisplaySystem.m_pPlacingObject, static_cast<CGrovanithBaseObject*>(pStart));
    ASSERT_EQ(pStart->m_vecSequence.size(), 2u);
    EXPECT_EQ(pStart->m_vecSequence[0], pStart->GetTranslation());
    EXPECT_EQ(pStart->m_vecSequence[1], pEnd->GetTranslation());
    ASSERT_TRUE(WaitUntilSettled());
    Pause(300);
    const QImage banner = GrabView();
    SaveStep("6-pick-banner", banner);
    // The banner's amber text at the top of the view.
    const QRect rectBanner(0, 0, banner.width(), banner.height() / 8);
    EXPECT_GT(CountChangedPixels(buddy.copy(rectBanner), banner.copy(rectBanner), 24), 100)
        << "no banner at the top of the view";

    // Edit > Undo takes the pair away in one step; Edit > Redo brings both dots back, buddies again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main().actionUndo->isEnabled(); }, 5000));
    EXPECT_TRUE(Main().actionUndo->text().contains(QStringLiteral("mesh helper creation")))
        << Main().actionUndo->text().toStdString();
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_vecGeoCaptures.empty(); }, 5000))
        << model.m_vecGeoCaptures.size() << " helpers after the undo";
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("7-undone", GrabView());
    ASSERT_TRUE(Main().actionRedo->isEnabled());
    Main().actionRedo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_vecGeoCaptures.size() == 2; }, 5000));
    const bool bStartFirst = model.m_vecGeoCaptures[0]->m_eType == 0;
    CGeoCapture* pRedoneStart = model.m_vecGeoCaptures[bStartFirst ? 0 : 1];
    CGeoCapture* pRedoneEnd = model.m_vecGeoCaptures[bStartFirst ? 1 : 0];
    EXPECT_EQ(pRedoneStart->GetName(), "Mesh helper");
    EXPECT_EQ(pRedoneStart->m_pBuddy, pRedoneEnd);
    EXPECT_EQ(pRedoneEnd->m_pBuddy, pRedoneStart);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("8-redone", GrabView());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
