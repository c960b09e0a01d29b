// A user works with the mask and displacement panes on the bundled sample tree: Window > Masks shows the dock with
// the tree's masks; the add/remove dialog opens below its button and adds a named mask; typing a fuzziness and
// Return changes the model's mask and Edit > Undo takes it back; the drag handle's payload names the mask, and
// dropped on the trunk in the 3D view it joins the trunk's generator; on the Displacements tab the add-special
// button adds a map from a ramp picture, which the preview shows, and Edit > Undo removes the map again.
#include "JourneyFixture.h"
#include "asset_panes/AssetDisplacementPane.h"
#include "asset_panes/AssetDragPayload.h"
#include "asset_panes/AssetMaskPane.h"
#include "docking/DockWidget.h"
#include "mesh_tools/OpenGLPreview.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaMultiProperty.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/DoubleSpinBox.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using AssetPanesJourney = CJourneyTest;

namespace
{
QAction* WindowMenuEntry(MainWindow& main, const QString& strText)
{
    for (QAction* pAction : main.menuWindow->actions())
        if (pAction->text().remove('&') == strText)
            return pAction;
    return nullptr;
}

std::vector<std::string> MaskNames(CTreeModel& model)
{
    std::vector<std::string> vecNames;
    for (const CAssets::SMask& sMask : model.GetAssets().m_asMasks)
        vecNames.push_back(sMask.Name);
    return vecNames;
}

// Mean grey of a rectangle of the picture.
double MeanGrey(const QImage& image, const QRect& rect)
{
    double dSum = 0.0;
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
        {
            dSum += qGray(image.pixel(x, y));
            ++n;
        }
    return n > 0 ? dSum / n : 0.0;
}
} // namespace

TEST_F(AssetPanesJourney, MasksAndDisplacementsOfTheSampleTree)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    CTreeModel& model = ActiveModel();
    CAssetMaskPane* pMasks = Main().GetMaskPane();
    ASSERT_NE(pMasks, nullptr);

    // Window > Masks: the dock shows, listing the library's masks.
    QAction* pMasksEntry = WindowMenuEntry(Main(), "Masks");
    ASSERT_NE(pMasksEntry, nullptr);
    pMasksEntry->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [pMasks] {
            return pMasks->isVisible() && pMasks->m_pwAddRemove->isVisible() &&
                   pMasks->m_pwAddRemove->mapToGlobal(QPoint(0, 0)).y() >= 0;
        },
        10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pMasks->GetAssets() == &model.GetAssets(); }, 10000));
    SaveStep("1-masks-dock", GrabWindow());
    const std::vector<std::string> vecBefore = MaskNames(model);
    EXPECT_EQ(pMasks->m_pwNameCombo->count(), std::max<int>(1, static_cast<int>(vecBefore.size())));
    const std::string strFirst = vecBefore.empty() ? "No masks" : vecBefore[0];
    EXPECT_EQ(pMasks->m_pwNameCombo->itemText(0).toStdString(), strFirst);

    // The add/remove button: the dialog 50 pixels below the button, "Add new", a typed name, OK.
    const QPoint ptExpected = pMasks->m_pwAddRemove->mapToGlobal(QPoint(0, pMasks->m_pwAddRemove->height() + 49));
    QPoint ptDialog;
    bool bTyped = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || pDialog->objectName() != "AssetAddRemove" || !pDialog->isVisible())
            return;
        poll.stop();
        ptDialog = pDialog->pos();
        QTest::mouseClick(pDialog->findChild<QPushButton*>("m_pwAdd"), Qt::LeftButton);
        auto* pEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (pEditor != nullptr)
        {
            pEditor->selectAll();
            QTest::keyClicks(pEditor, "Bark mask");
            QTest::keyClick(pEditor, Qt::Key_Return);
            bTyped = true;
        }
        SaveStep("2-add-remove-dialog", GrabWindow());
        QTest::mouseClick(pDialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    poll.start();
    QTest::mouseClick(pMasks->m_pwAddRemove, Qt::LeftButton);
    EXPECT_TRUE(bTyped);
    EXPECT_EQ(ptDialog.y(), ptExpected.y());
    EXPECT_LE(ptDialog.x(), ptExpected.x()); // kept on screen, never right of the button
    std::vector<std::string> vecAfter = vecBefore;
    vecAfter.push_back("Bark mask");
    ASSERT_EQ(MaskNames(model), vecAfter);
    EXPECT_EQ(pMasks->m_pwNameCombo->currentText(), "Bark mask");
    const int nMask = static_cast<int>(vecAfter.size()) - 1;
    SaveStep("3-mask-added", GrabWindow());

    // Fuzziness 0.25 and Return: the model's mask holds it; Edit > Undo gives 0 back.
    ASSERT_TRUE(pMasks->m_pwFuzziness->isEnabled());
    pMasks->m_pwFuzziness->setFocus();
    pMasks->m_pwFuzziness->selectAll();
    QTest::keyClicks(pMasks->m_pwFuzziness, "0.25");
    QTest::keyClick(pMasks->m_pwFuzziness, Qt::Key_Return);
    EXPECT_FLOAT_EQ(model.GetAssets().m_asMasks[static_cast<size_t>(nMask)].Fuzziness, 0.25f);
    SaveStep("4-fuzziness", GrabWindow());
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return static_cast<int>(model.GetAssets().m_asMasks.size()) > nMask &&
                   model.GetAssets().m_asMasks[static_cast<size_t>(nMask)].Fuzziness == 0.0f;
        },
        10000));
    EXPECT_EQ(MaskNames(model), vecAfter);
    EXPECT_DOUBLE_EQ(pMasks->m_pwFuzziness->value(), 0.0);

    // The drag handle's payload names the new mask; the 3D view takes a drag of it.
    QByteArray payload;
    QStringList listFormats;
    SetAssetDragRunner([&](QWidget*, QMimeData* pData) {
        listFormats = pData->formats();
        payload = pData->data("GV_Mask");
        delete pData;
    });
    QTest::mousePress(pMasks->m_pwDrag, Qt::LeftButton);
    QTest::mouseRelease(pMasks->m_pwDrag, Qt::LeftButton);
    SetAssetDragRunner(nullptr);
    EXPECT_EQ(listFormats, QStringList{"GV_Mask"});
    SAssetDrop drop;
    ASSERT_TRUE(ReadAssetPayload(payload, drop));
    EXPECT_EQ(drop.m_nKind, 4);
    EXPECT_EQ(drop.m_nLibraryIndex, nMask);
    EXPECT_EQ(drop.m_nAssetId, model.GetAssets().m_asMasks[static_cast<size_t>(nMask)].ID);
    ASSERT_NE(View(), nullptr);
    QMimeData dragData;
    dragData.setData("GV_Mask", payload);
    const QPoint ptCentre = View()->rect().center();
    QDragEnterEvent enter(ptCentre, Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(View(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Moved onto the trunk and dropped there, the mask joins the trunk's generator.
    CGenerator* pTrunk = FindTrunkGenerator(model);
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pTrunk->m_pMasks, nullptr);
    std::vector<OxaVec3> vecSpine;
    pTrunk->m_vecNodes.front()->GetSpinePoints(vecSpine);
    ASSERT_GE(vecSpine.size(), 2u);
    const std::optional<QPoint> ptTrunk =
        ProjectToView(pWindow->m_DisplaySystem, GrabView(), vecSpine[vecSpine.size() / 4]);
    ASSERT_TRUE(ptTrunk.has_value());
    const int nMasksBefore = pTrunk->m_pMasks->GetEntryCount();
    QDragMoveEvent move(*ptTrunk, Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &move);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            View()->update();
            auto* pNode = dynamic_cast<CNode*>(model.m_pHoverObject);
            return model.m_pHoverObject == pTrunk || (pNode != nullptr && pNode->GetGenerator() == pTrunk);
        },
        10000));
    QDropEvent dropEvent(*ptTrunk, Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &dropEvent);
    ASSERT_EQ(pTrunk->m_pMasks->GetEntryCount(), nMasksBefore + 1);
    EXPECT_EQ(pTrunk->m_pMasks->GetEntryProperties(nMasksBefore).front()->GetInt(), drop.m_nAssetId);

    // The Displacements tab: the add-special button with the chooser answered by a ramp picture.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage ramp(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ramp.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
    const QString strRamp = dir.filePath("bark_ramp.png");
    ASSERT_TRUE(ramp.save(strRamp));
    auto* pDock = Main().findChild<ads::CDockWidget*>("DisplacementDockWidget");
    ASSERT_NE(pDock, nullptr);
    pDock->toggleView(true);
    pDock->raise();
    CAssetDisplacementPane* pMaps = Main().GetDisplacementPane();
    ASSERT_TRUE(QTest::qWaitFor(
        [pMaps] { return pMaps->m_pwAddSpecial->isVisible() && pMaps->mapToGlobal(QPoint(0, 0)).y() >= 0; }, 10000));
    const size_t nMapsBefore = model.GetAssets().m_asRoughness.size();
    ChooseFiles({strRamp});
    QTest::mouseClick(pMaps->m_pwAddSpecial, Qt::LeftButton);
    ASSERT_EQ(model.GetAssets().m_asRoughness.size(), nMapsBefore + 1);
    EXPECT_EQ(model.GetAssets().m_asRoughness.back().Name, "bark_ramp");
    EXPECT_EQ(pMaps->m_pwNameCombo->currentText(), "bark_ramp");
    COpenGLPreview* pPreview = pMaps->m_pwPreview;
    ASSERT_TRUE(QTest::qWaitFor([pPreview] { return pPreview->width() > 40 && pPreview->height() > 20; }, 10000));
    const QImage preview = pPreview->grabFramebuffer();
    SaveStep("5-displacement-preview", preview);
    SaveStep("5-displacement-window", GrabWindow());
    const int w = preview.width();
    const int h = preview.height();
    const double dLeft = MeanGrey(preview, QRect(w / 8, h / 2 - 2, w / 8, 4));
    const double dRight = MeanGrey(preview, QRect(w - w / 4, h / 2 - 2, w / 8, 4));
    EXPECT_LT(dLeft + 60.0, dRight) << dLeft << " " << dRight;

    // Edit > Undo removes the map again.
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.GetAssets().m_asRoughness.size() == nMapsBefore; }, 10000));
    if (nMapsBefore == 0)
    {
        EXPECT_EQ(pMaps->m_pwNameCombo->currentText(), "No displacements");
    }
    SaveStep("6-undone", GrabWindow());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
