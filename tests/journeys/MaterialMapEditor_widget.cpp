// A user edits a map of the bundled sample tree's leaf material: in the "Materials" dock with "Leaf" chosen, the
// "Color" map's texture button opens the map editor beside it; dragging "Brightness" to the right raises the map's
// brightness and both the editor's preview of the leaf and the 3D view's leaves get brighter; a click into the 3D
// view hides the editor; Edit > Undo gives the old brightness back, in the map and in the view.
#include "JourneyFixture.h"
#include "asset_panes/AssetMaterialPane.h"
#include "mesh_tools/MapDialog.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OpenGLPushButton.h"
#include "model/TreeModel.h"
#include "property_pane/Sliders.h"
#include "shell/mainwindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using MaterialMapEditorJourney = CJourneyTest;

namespace
{
QAction* MapEditorWindowEntry(MainWindow& main, const QString& strText)
{
    for (QAction* pAction : main.menuWindow->actions())
        if (pAction->text().remove('&') == strText)
            return pAction;
    return nullptr;
}

// The sample's leaves are the view's green pixels.
bool IsLeafPixel(QRgb rgb)
{
    return qGreen(rgb) > 40 && qGreen(rgb) > qRed(rgb) + 12 && qGreen(rgb) > qBlue(rgb) + 12;
}

// Where the leaves are in a picture: one flag per pixel.
std::vector<bool> LeafMask(const QImage& image)
{
    std::vector<bool> vecMask(static_cast<size_t>(image.width() * image.height()), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            vecMask[static_cast<size_t>(y * image.width() + x)] = IsLeafPixel(image.pixel(x, y));
    return vecMask;
}

// The mean brightness (0-255) of the picture's pixels under the mask; -1 when the mask holds none of them.
double MeanUnderMask(const QImage& image, const std::vector<bool>& vecMask)
{
    double dSum = 0.0;
    long nCount = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const size_t nIndex = static_cast<size_t>(y * image.width() + x);
            if (nIndex >= vecMask.size() || !vecMask[nIndex])
                continue;
            const QRgb rgb = image.pixel(x, y);
            dSum += (qRed(rgb) + qGreen(rgb) + qBlue(rgb)) / 3.0;
            ++nCount;
        }
    return nCount > 0 ? dSum / static_cast<double>(nCount) : -1.0;
}
} // namespace

TEST_F(MaterialMapEditorJourney, BrightnessDragBrightensTheLeavesAndUndoGivesItBack)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    CAssetMaterialPane* pPane = Main().GetMaterialPane();
    ASSERT_NE(pPane, nullptr);
    QAction* pEntry = MapEditorWindowEntry(Main(), "Materials");
    ASSERT_NE(pEntry, nullptr);
    if (!pEntry->isChecked())
        pEntry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible() && pPane->GetAssets() == &model.GetAssets(); }, 10000));
    const int nLeafRow = pPane->m_pwNameCombo->findText("Leaf");
    ASSERT_GE(nLeafRow, 0);
    pPane->m_pwNameCombo->setCurrentIndex(nLeafRow);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pPane->GetCurrentMaterial() != nullptr && pPane->GetCurrentMaterial()->Name == "Leaf"; }, 10000));
    const int nLeaf = pPane->GetCurrentMaterialIndex();
    const auto colorMap = [&]() -> const SMaterialMap& {
        return model.GetAssets().m_asMaterials[static_cast<size_t>(nLeaf)].Maps[0];
    };
    const float fOldBrightness = colorMap().TexBrightness;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("1-leaf-material", GrabWindow());
    const std::vector<bool> vecLeaves = LeafMask(before);
    const double dBefore = MeanUnderMask(before, vecLeaves);
    ASSERT_GT(CountPixelsWhere(before, IsLeafPixel), 500);

    // The "Color" map's texture button: the editor opens with its top-right corner at the button's.
    COpenGLPushButton* pButton = pPane->m_apMapTextures[0];
    ASSERT_NE(pButton, nullptr);
    // The map's on/off toggle sits on the picture's top-left corner: the user clicks the picture beside it.
    QToolButton* pToggle = pPane->m_apMapEnabled[0];
    ASSERT_NE(pToggle, nullptr);
    const QRect rectToggle(pButton->mapFromGlobal(pToggle->mapToGlobal(QPoint(0, 0))), pToggle->size());
    const QPoint ptPicture(pButton->width() - 4, pButton->height() - 4);
    ASSERT_FALSE(rectToggle.contains(ptPicture));
    QTest::mouseClick(pButton, Qt::LeftButton, Qt::NoModifier, ptPicture);
    CMapDialog* pDialog = pPane->GetMapDialog();
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDialog->isVisible(); }, 5000));
    EXPECT_EQ(pDialog->windowTitle(), "Edit Map - Color");
    const QPoint ptButtonRight = pButton->mapToGlobal(QPoint(pButton->width() - 1, 0));
    const QPoint ptDialogRight = pDialog->mapToGlobal(QPoint(pDialog->width() - 1, 0));
    // Its right edge at the button's; moved up only as far as the screen's bottom asks.
    EXPECT_EQ(ptDialogRight.x(), ptButtonRight.x());
    EXPECT_LE(ptDialogRight.y(), ptButtonRight.y());
    const QRect rectScreen = pDialog->screen()->availableGeometry();
    EXPECT_TRUE(rectScreen.contains(pDialog->frameGeometry()));
    EXPECT_EQ(ptDialogRight.y() == ptButtonRight.y(), ptButtonRight.y() + pDialog->height() <= rectScreen.bottom() + 1);
    EXPECT_TRUE(pDialog->m_pFilename->text().endsWith("leaf_broad.png")) << pDialog->m_pFilename->text().toStdString();
    EXPECT_EQ(pDialog->m_pBrightness->value(), 0);
    COpenGLPreview* pPreview = pDialog->m_pPreview;
    QImage previewBefore;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            previewBefore = pPreview->grabFramebuffer();
            return CountPixelsWhere(previewBefore, IsLeafPixel) > 200;
        },
        10000));
    const std::vector<bool> vecPreviewLeaf = LeafMask(previewBefore);
    const double dPreviewBefore = MeanUnderMask(previewBefore, vecPreviewLeaf);
    SaveStep("2-map-editor", GrabWindow());
    SaveStep("2-map-editor-dialog", pDialog->grab().toImage());
    SaveStep("2-map-editor-preview", previewBefore);

    // "Brightness" dragged from its middle towards the right.
    CClickSlider* pSlider = pDialog->m_pBrightness;
    const int nY = pSlider->height() / 2;
    Drag(pSlider, Qt::LeftButton, QPoint(pSlider->width() / 2, nY), QPoint(pSlider->width() * 3 / 4, nY), 12);
    EXPECT_GT(pSlider->value(), 2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return colorMap().TexBrightness > fOldBrightness + 0.01f; }, 5000))
        << colorMap().TexBrightness;
    // The editor's own preview shows the leaf brighter.
    QImage previewBrighter;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            previewBrighter = pPreview->grabFramebuffer();
            return MeanUnderMask(previewBrighter, vecPreviewLeaf) > dPreviewBefore + 8.0;
        },
        10000))
        << MeanUnderMask(previewBrighter, vecPreviewLeaf) << " after, " << dPreviewBefore << " before";
    SaveStep("3-brighter-preview", previewBrighter);
    SaveStep("3-brighter-dialog", pDialog->grab().toImage());
    // The 3D view draws the leaves through the same adjustment: they get brighter too.
    ASSERT_TRUE(WaitUntilSettled());
    QImage viewAfterDrag;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            View()->update();
            viewAfterDrag = GrabView();
            return MeanUnderMask(viewAfterDrag, vecLeaves) > dBefore + 8.0;
        },
        20000))
        << MeanUnderMask(viewAfterDrag, vecLeaves) << " after the drag, " << dBefore << " before";
    SaveStep("3-view-after-drag", viewAfterDrag);

    // A click into the 3D view gives the main window the activation: the editor hides.
    const QPoint ptEmpty(8, View()->height() - 8);
    Click(View(), ptEmpty);
    // The test's X server runs no window manager: the activation moves as a window manager would move it.
    if (pDialog->isVisible())
        Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pDialog->isVisible(); }, 5000));
    SaveStep("4-editor-hidden", GrabWindow());
    const float fBrightened = colorMap().TexBrightness;
    EXPECT_GT(fBrightened, fOldBrightness);

    // Edit > Undo: the old brightness in the map, the old leaves in the view.
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return colorMap().TexBrightness == fOldBrightness; }, 10000))
        << colorMap().TexBrightness;
    ASSERT_TRUE(WaitUntilSettled());
    QImage undone;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            View()->update();
            undone = GrabView();
            return std::abs(MeanUnderMask(undone, vecLeaves) - dBefore) < 3.0;
        },
        20000))
        << MeanUnderMask(undone, vecLeaves) << " after undo, " << dBefore << " before";
    SaveStep("5-undone", undone);
    // Opened again, the editor shows the old brightness.
    QTest::mouseClick(pButton, Qt::LeftButton, Qt::NoModifier, ptPicture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDialog->isVisible(); }, 5000));
    EXPECT_EQ(pDialog->m_pBrightness->value(), CAssetMaterialPane::AdjustmentToSlider(fOldBrightness));
    SaveStep("6-reopened", GrabWindow());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
