// A user works with the material pane on the bundled sample tree: the Materials dock lists the tree's materials and its
// preview shows the current one; the Color map's colour button opens the "Map Color" pop-up, pure red there turns the
// tree's pixels of that material red in the 3D view, and Edit > Undo brings the old colour back; "Make New Set..."
// raises the "Material sets" dock with the new set, whose member's picture brings the member back to the material pane;
// File > "Import material asset..." with a bark_Color.png beside bark_Normal.png (the question answered Yes) adds the
// material "bark" with both maps, and its drag handle's payload dropped on the trunk in the 3D view gives the trunk
// that material.
#include "JourneyFixture.h"
#include "asset_panes/AssetMaterialPane.h"
#include "asset_panes/AssetMaterialSetPane.h"
#include "asset_panes/AssetDragPayload.h"
#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "mesh_tools/OpenGLPreview.h"
#include "model/TreeModel.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ColorButton.h"
#include "widgets/DisplaySystemWidget.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using MaterialPanesJourney = CJourneyTest;

namespace
{
QAction* MaterialsWindowEntry(MainWindow& main, const QString& strText)
{
    for (QAction* pAction : main.menuWindow->actions())
        if (pAction->text().remove('&') == strText)
            return pAction;
    return nullptr;
}

bool IsRedPixel(QRgb rgb)
{
    return qRed(rgb) > 90 && qGreen(rgb) < 25 && qBlue(rgb) < 25;
}
} // namespace

TEST_F(MaterialPanesJourney, ColourUndoSetAndImportOnTheSampleTree)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    CTreeModel& model = ActiveModel();
    CAssetMaterialPane* pPane = Main().GetMaterialPane();
    ASSERT_NE(pPane, nullptr);
    QAction* pEntry = MaterialsWindowEntry(Main(), "Materials");
    ASSERT_NE(pEntry, nullptr);
    if (!pEntry->isChecked()) // the dock opens with the window
        pEntry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible() && pPane->GetAssets() == &model.GetAssets(); }, 10000));

    // The dock lists the sample's plain materials in library order.
    std::vector<QString> vecNames;
    for (const CAssets::SMaterial& sMaterial : model.GetAssets().m_asMaterials)
        if (!sMaterial.IsGroup)
            vecNames.push_back(QString::fromStdString(sMaterial.Name));
    ASSERT_FALSE(vecNames.empty());
    ASSERT_EQ(pPane->m_pwNameCombo->count(), static_cast<int>(vecNames.size()));
    for (size_t i = 0; i < vecNames.size(); ++i)
        EXPECT_EQ(pPane->m_pwNameCombo->itemText(static_cast<int>(i)), vecNames[i]);
    EXPECT_EQ(pPane->m_pwPreview->m_pData, pPane->GetCurrentMaterial());
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("1-materials-dock", GrabWindow());
    const int nRedBefore = CountPixelsWhere(before, IsRedPixel);

    // The Color map's colour button: the "Map Color" pop-up; pure red there.
    auto* pColor = qobject_cast<CColorButton*>(pPane->m_apMapValues[0]);
    ASSERT_NE(pColor, nullptr);
    const SMaterialMap sOld = pPane->GetCurrentMaterial()->Maps[0];
    const int nMaterial = pPane->GetCurrentMaterialIndex();
    QTest::mouseClick(pColor, Qt::LeftButton);
    CMiniColorDialog* pPopup = GetSharedMiniColorDialog();
    ASSERT_NE(pPopup, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPopup->isVisible(); }, 5000));
    EXPECT_EQ(pPopup->windowTitle(), "Map Color");
    SaveStep("2-map-color-popup", GrabWindow());
    pPopup->m_cColor = QColor(255, 0, 0);
    pPopup->UpdateControls();
    pPopup->hide();
    const SMaterialMap& sNew = model.GetAssets().m_asMaterials[static_cast<size_t>(nMaterial)].Maps[0];
    EXPECT_FLOAT_EQ(sNew.ColorX, 1.0f);
    EXPECT_FLOAT_EQ(sNew.ColorY, 0.0f);
    EXPECT_FLOAT_EQ(sNew.ColorZ, 0.0f);
    ASSERT_TRUE(WaitUntilSettled());
    QImage red;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            red = GrabView();
            return CountPixelsWhere(red, IsRedPixel) > nRedBefore + 200;
        },
        20000))
        << CountPixelsWhere(red, IsRedPixel) << " red pixels, " << nRedBefore << " before";
    SaveStep("3-red", red);

    // Edit > Undo: the old colour in the model and in the view.
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const SMaterialMap& sMap = model.GetAssets().m_asMaterials[static_cast<size_t>(nMaterial)].Maps[0];
            return sMap.ColorX == sOld.ColorX && sMap.ColorY == sOld.ColorY && sMap.ColorZ == sOld.ColorZ;
        },
        10000));
    ASSERT_TRUE(WaitUntilSettled());
    QImage undone;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            undone = GrabView();
            return CountPixelsWhere(undone, IsRedPixel) <= nRedBefore + 50;
        },
        20000));
    SaveStep("4-undone", undone);

    // "Make New Set...": the set pane comes to the front with the new set and its member.
    const std::string strSetName = pPane->GetCurrentMaterial()->Name + " Set";
    const int nMemberId = pPane->GetCurrentMaterial()->ID;
    QTest::mouseClick(pPane->m_pMakeNewGroup, Qt::LeftButton);
    CAssetMaterialSetPane* pSets = Main().GetMaterialSetPane();
    ASSERT_NE(pSets, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pSets->isVisible(); }, 10000));
    EXPECT_EQ(pSets->m_pwNameCombo->currentText().toStdString(), strSetName);
    ASSERT_EQ(pSets->GetRows().size(), 1u);
    EXPECT_EQ(pSets->GetRows()[0]->m_pMaterial->currentData().toInt(), nMemberId);
    SaveStep("5-material-set", GrabWindow());

    // The member's picture in the set pane brings its material to the material pane; the slot called from outside
    // a row leaves the material pane as it is.
    int nOther = -1;
    for (size_t i = 0; i < model.GetAssets().m_asMaterials.size() && nOther < 0; ++i)
    {
        const CAssets::SMaterial& sMaterial = model.GetAssets().m_asMaterials[i];
        if (!sMaterial.IsGroup && sMaterial.ID != nMemberId)
            nOther = static_cast<int>(i);
    }
    ASSERT_GE(nOther, 0) << "the sample has a second plain material";
    pPane->SelectMaterialIndex(nOther);
    ASSERT_EQ(pPane->GetCurrentMaterialIndex(), nOther);
    pSets->ChildMaterialPreviewClicked();
    EXPECT_EQ(pPane->GetCurrentMaterialIndex(), nOther);
    QTest::mouseClick(pSets->GetRows()[0]->m_pPreview, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return pPane->isVisible() && pPane->GetCurrentMaterial() != nullptr &&
                   pPane->GetCurrentMaterial()->ID == nMemberId;
        },
        10000));
    SaveStep("5b-member-material", GrabWindow());

    // File > "Import material asset...": bark_Color.png beside bark_Normal.png, the question answered Yes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage bark(8, 8, QImage::Format_RGB32);
    bark.fill(QColor(120, 80, 40));
    ASSERT_TRUE(bark.save(dir.filePath("bark_Color.png")));
    QImage normal(8, 8, QImage::Format_RGB32);
    normal.fill(QColor(128, 128, 255));
    ASSERT_TRUE(normal.save(dir.filePath("bark_Normal.png")));
    ChooseFiles({dir.filePath("bark_Color.png")});
    const size_t nBoxes = m_vecBoxTexts.size();
    Main().actionImport_material_asset->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_pwNameCombo->currentText() == "bark"; }, 10000))
        << pPane->m_pwNameCombo->currentText().toStdString() << " picked " << model.m_nMaterialUnderCursor << " boxes "
        << m_vecBoxTexts.size() - nBoxes;
    ASSERT_EQ(m_vecBoxTexts.size(), nBoxes + 1);
    EXPECT_EQ(m_vecBoxTexts.back(), "Files for other maps were detected.\n\nLoad those as well?");
    const CAssets::SMaterial* pBark = pPane->GetCurrentMaterial();
    ASSERT_NE(pBark, nullptr);
    EXPECT_EQ(QString::fromStdString(pBark->Maps[0].TexFilename), dir.filePath("bark_Color.png"));
    EXPECT_EQ(QString::fromStdString(pBark->Maps[2].TexFilename), dir.filePath("bark_Normal.png"));
    SaveStep("6-imported-bark", GrabWindow());

    // The drag handle's payload names "bark"; dropped on the trunk in the 3D view, the trunk takes it.
    QByteArray payload;
    SetAssetDragRunner([&](QWidget*, QMimeData* pData) {
        payload = pData->data(c_szAssetFormatMaterial);
        delete pData;
    });
    QTest::mousePress(pPane->m_pwDrag, Qt::LeftButton);
    QTest::mouseRelease(pPane->m_pwDrag, Qt::LeftButton);
    SetAssetDragRunner(nullptr);
    SAssetDrop drop;
    ASSERT_TRUE(ReadAssetPayload(payload, drop));
    EXPECT_EQ(drop.m_nKind, 1);
    EXPECT_EQ(drop.m_nAssetId, pBark->ID);
    CGenerator* pTrunk = FindTrunkGenerator(model);
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_FALSE(pTrunk->m_vecNodes.empty());
    std::vector<OxaVec3> vecSpine;
    pTrunk->m_vecNodes.front()->GetSpinePoints(vecSpine);
    ASSERT_GE(vecSpine.size(), 2u);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage beforeDrop = GrabView();
    const std::optional<QPoint> ptTrunk =
        ProjectToView(pWindow->m_DisplaySystem, beforeDrop, vecSpine[vecSpine.size() / 4]);
    ASSERT_TRUE(ptTrunk.has_value());
    QMimeData dragData;
    dragData.setData(c_szAssetFormatMaterial, payload);
    QDragEnterEvent enter(*ptTrunk, Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(View(), &enter);
    EXPECT_TRUE(enter.isAccepted());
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
    ASSERT_TRUE(WaitUntilSettled());
    // The trunk is drawn with the bark now: many of the view's pixels change.
    const auto changedPixels = [&](const QImage& image) {
        int nChanged = 0;
        for (int y = 0; y < std::min(image.height(), beforeDrop.height()); ++y)
            for (int x = 0; x < std::min(image.width(), beforeDrop.width()); ++x)
            {
                const QRgb a = image.pixel(x, y);
                const QRgb b = beforeDrop.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60)
                    ++nChanged;
            }
        return nChanged;
    };
    QImage dropped;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dropped = GrabView();
            return changedPixels(dropped) > 200;
        },
        20000))
        << changedPixels(dropped) << " pixels changed";
    SaveStep("7-bark-on-trunk", dropped);
}
