// A user places a UV area on the leaf texture of the bundled sample tree: in the Materials dock, material "Leaf",
// tab "UV Areas", "Add" opens "Edit UV Area" showing the leaf map with the new area over it; 0.5 typed into X1 is in
// the area at once and, a second later, Edit > Undo offers the area change; dragging corner 2 in the view moves the
// fields with it; a click into the 3D view closes the editor, and Undo puts the area back as it was added.
#include <GL/glew.h>

#include "JourneyFixture.h"
#include "asset_panes/AssetMaterialPane.h"
#include "mesh_tools/UVMeshDialog.h"
#include "mesh_tools/UVMeshWidget.h"
#include "model/TreeModel.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/DoubleSpinBox.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using UVAreaEditorJourney = CJourneyTest;

namespace
{
QAction* DockEntry(MainWindow& main, const QString& strText)
{
    for (QAction* pAction : main.menuWindow->actions())
        if (pAction->text().remove('&') == strText)
            return pAction;
    return nullptr;
}

// The red of a corner handle (red at 0.75 over whatever lies below).
bool IsHandlePixel(QRgb rgb)
{
    return qRed(rgb) > 170 && qGreen(rgb) < 90 && qBlue(rgb) < 90;
}

// Leaf green of the map.
bool IsLeafPixel(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 20 && qGreen(rgb) > qBlue(rgb) + 20;
}

// The widget point of a texture point of the view, as the last paint placed it.
QPoint WidgetPoint(const CUVMeshWidget& view, float u, float v)
{
    const OxaVec3 s = UVMeshToScreen(view, OxaVec3(u, v, 0.0f));
    const qreal r = view.devicePixelRatioF();
    return QPoint(qRound(s.x / r), view.height() - qRound(s.y / r));
}
} // namespace

TEST_F(UVAreaEditorJourney, AddTypeDragCloseAndUndoAnAreaOnTheLeafMap)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    CAssetMaterialPane* pPane = Main().GetMaterialPane();
    ASSERT_NE(pPane, nullptr);
    QAction* pEntry = DockEntry(Main(), "Materials");
    ASSERT_NE(pEntry, nullptr);
    if (!pEntry->isChecked())
        pEntry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible() && pPane->GetAssets() == &model.GetAssets(); }, 10000));
    const int nLeafItem = pPane->m_pwNameCombo->findText("Leaf");
    ASSERT_GE(nLeafItem, 0);
    pPane->m_pwNameCombo->setCurrentIndex(nLeafItem);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pPane->GetCurrentMaterial() != nullptr && pPane->GetCurrentMaterial()->Name == "Leaf"; }, 5000));
    const int32_t nLeafId = pPane->GetCurrentMaterial()->ID;
    auto leaf = [&]() -> CAssets::SMaterial& {
        return model.GetAssets().m_asMaterials[static_cast<size_t>(model.GetAssets().m_mapMaterialIds.at(nLeafId))];
    };
    ASSERT_TRUE(WaitUntilSettled());
    for (int i = 0; i < pPane->m_pSettingsTabs->count(); ++i)
        if (pPane->m_pSettingsTabs->tabText(i) == "UV Areas")
            pPane->m_pSettingsTabs->setCurrentIndex(i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_pAddUVButton->isVisible(); }, 5000));
    SaveStep("1-leaf-uv-areas", GrabWindow());

    // "Add": the editor shows the leaf map with the new area over all of it, a handle at each corner.
    const size_t nAreas = leaf().UVAreas.size();
    QTest::mouseClick(pPane->m_pAddUVButton, Qt::LeftButton);
    ASSERT_EQ(leaf().UVAreas.size(), nAreas + 1);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pPane->GetUVDialog() != nullptr && pPane->GetUVDialog()->isVisible(); }, 5000));
    CUVMeshDialog* pEditor = pPane->GetUVDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pEditor->m_pwPreview->isValid(); }, 5000));
    CUVMeshWidget& view = *pEditor->m_pwPreview;
    QImage picture;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            picture = view.grabFramebuffer();
            return CountPixelsWhere(picture, IsLeafPixel) > picture.width() * picture.height() / 20 &&
                   CountPixelsWhere(picture, IsHandlePixel) > 4 * 50;
        },
        10000))
        << CountPixelsWhere(picture, IsLeafPixel) << " leaf pixels, " << CountPixelsWhere(picture, IsHandlePixel)
        << " handle pixels";
    SaveStep("2-editor-on-new-area", picture);
    // A handle's disc around each corner (the corner's label lies on its middle).
    for (const auto& [u, v] :
         {std::pair{0.0f, 0.0f}, std::pair{1.0f, 0.0f}, std::pair{1.0f, 1.0f}, std::pair{0.0f, 1.0f}})
    {
        const QPoint pt = WidgetPoint(view, u, v) * view.devicePixelRatioF();
        EXPECT_GT(CountPixelsWhere(picture, IsHandlePixel, QRect(pt - QPoint(8, 8), QSize(17, 17))), 20)
            << "corner " << u << ", " << v;
    }

    // 0.5 typed into X1: in the area at once, announced a second later with its undo step.
    pEditor->m_pX1->setFocus();
    pEditor->m_pX1->selectAll();
    QTest::keyClicks(pEditor->m_pX1, "0.5");
    EXPECT_FLOAT_EQ(leaf().UVAreas.back().Corner1X, 0.5f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pEditor->IsNotifyPending(); }, 3000));
    EXPECT_TRUE(Main().actionUndo->text().contains("uv area change")) << Main().actionUndo->text().toStdString();
    SaveStep("3-x1-typed", view.grabFramebuffer());

    // Corner 2 dragged in the view to (0.8, 0.9): the area stays a rectangle and the fields follow.
    const QPoint ptFrom = WidgetPoint(view, 1.0f, 1.0f);
    const QPoint ptTo = WidgetPoint(view, 0.8f, 0.9f);
    QTest::mouseMove(&view, ptFrom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.m_nActiveElement == 2; }, 3000)) << view.m_nActiveElement;
    Drag(&view, Qt::LeftButton, ptFrom, ptTo);
    EXPECT_NEAR(pEditor->m_pX2->value(), 0.8, 0.02);
    EXPECT_NEAR(pEditor->m_pY2->value(), 0.9, 0.02);
    EXPECT_NEAR(pEditor->m_pX1->value(), pEditor->m_pX2->value(), 1e-6);
    EXPECT_NEAR(pEditor->m_pY3->value(), pEditor->m_pY2->value(), 1e-6);
    EXPECT_NEAR(leaf().UVAreas.back().Corner2X, 0.8f, 0.02f);
    SaveStep("4-corner-dragged", view.grabFramebuffer());

    // A click into the 3D view: the editor goes away.
    Click(View(), View()->rect().center());
    // The window system makes the clicked window the active one (the test's X server has no window manager to do it).
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pEditor->isVisible(); }, 5000));
    SaveStep("5-editor-closed", GrabWindow());

    // Edit > Undo: the area as "Add" made it.
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return leaf().UVAreas.size() == nAreas + 1 && leaf().UVAreas.back().Corner1X == 1.0f &&
                   leaf().UVAreas.back().Corner2X == 1.0f && leaf().UVAreas.back().Corner2Y == 1.0f;
        },
        10000));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("6-undone", GrabWindow());
}
