// A user gives the sample tree's leaf a cut-out mesh: in the Materials dock, material "Leaf", tab "Cutouts/Meshes",
// "Edit..." on the first row opens "Edit Mesh - Leaf Cutout" with its tool bar; "Generate" and "Generate adaptive
// points" put an outline on the leaf, the High group's save button stores it: the mesh's High level holds triangles,
// the Meshes dock's preview shows them and the leaves in the 3D view take the new shape. "Done" closes without a
// question; one Edit > Undo brings the empty level back and with it the former picture of the leaves.
#include "JourneyFixture.h"
#include "asset_panes/AssetMaterialPane.h"
#include "asset_panes/AssetMeshPane.h"
#include "mesh_tools/AutoGenerationDialog.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"
#include "widgets/MenuButton.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using CutoutSlotsJourney = CJourneyTest;

namespace
{
QAction* SlotsJourneyWindowEntry(MainWindow& main, const QString& strText)
{
    for (QAction* pAction : main.menuWindow->actions())
        if (pAction->text().remove('&') == strText)
            return pAction;
    return nullptr;
}

bool IsSlotsLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > 60 && qGreen(rgb) > qRed(rgb) + 15 && qGreen(rgb) > qBlue(rgb) + 15;
}

// The preview's shaded mesh: light grey, well above its checkerboard background.
bool IsSlotsMeshGrey(QRgb rgb)
{
    return qRed(rgb) > 120 && qGreen(rgb) > 120 && qBlue(rgb) > 120;
}

long SlotsDrawnCount(const CTreeModel& model)
{
    long nCount = 0;
    for (int32_t n : model.m_sStatistics[0].m_anKindCounts)
        nCount += n;
    return nCount;
}

void ShowSlotsDock(MainWindow& main, const char* szEntry)
{
    QAction* pEntry = SlotsJourneyWindowEntry(main, QString::fromLatin1(szEntry));
    ASSERT_NE(pEntry, nullptr) << szEntry;
    if (!pEntry->isChecked())
        pEntry->trigger();
}
} // namespace

TEST_F(CutoutSlotsJourney, SaveAGeneratedOutlineToTheHighLevelAndUndoIt)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    CAssetMaterialPane* pPane = Main().GetMaterialPane();
    ASSERT_NE(pPane, nullptr);
    ShowSlotsDock(Main(), "Materials");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible() && pPane->GetAssets() == &model.GetAssets(); }, 10000));
    int nLeafId = -1;
    for (const CAssets::SMaterial& sMaterial : model.GetAssets().m_asMaterials)
        if (sMaterial.Name == "Leaf")
            nLeafId = sMaterial.ID;
    ASSERT_GE(nLeafId, 0) << "the sample tree has a material \"Leaf\"";
    pPane->SelectMaterial(nLeafId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->GetSelectedMaterialId() == nLeafId; }, 5000));
    for (int i = 0; i < pPane->m_pSettingsTabs->count(); ++i)
        if (pPane->m_pSettingsTabs->tabText(i) == "Cutouts/Meshes")
            pPane->m_pSettingsTabs->setCurrentIndex(i);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !pPane->m_vecMeshRows.empty() && pPane->m_vecMeshRows.front()->isVisible(); }, 5000));
    auto* pEditMesh = pPane->m_vecMeshRows.front()->findChild<QPushButton*>("m_pEditMeshButton");
    ASSERT_NE(pEditMesh, nullptr);

    // The edited mesh, as the editor names it once it is open.
    int nCutoutId = -1;
    auto cutout = [&]() { return model.GetAssets().FindMesh(nCutoutId); };

    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("1-before-view", before);
    SaveStep("1-cutouts-tab", GrabWindow());
    const int nGreenBefore = CountPixelsWhere(before, IsSlotsLeafGreen);
    const long nDrawnBefore = SlotsDrawnCount(model);
    ASSERT_GT(nGreenBefore, 100) << "the leaves show in the view";

    QString strTitle;
    bool bToolBar = false;
    bool bRan = false;
    bool bAsked = true;
    bool bEmptyAtOpen = false;
    size_t nSavedTriangles = 0;
    QString strHighLabel;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* pEditor = qobject_cast<COptimalMeshDialog*>(QApplication::activeModalWidget());
        if (pEditor == nullptr || !pEditor->isVisible())
            return;
        poll.stop();
        bRan = true;
        strTitle = pEditor->windowTitle();
        nCutoutId = pEditor->m_pMesh != nullptr ? pEditor->m_pMesh->ID : -1;
        bEmptyAtOpen = cutout() != nullptr && cutout()->Lods[0].Indices.empty();
        EXPECT_TRUE(QTest::qWaitForWindowActive(pEditor, 10000));
        // The High level is loaded 100 ms after the show; the steps start after it.
        EXPECT_TRUE(QTest::qWaitFor([pEditor] { return pEditor->HasLoadedAfterShow(); }, 20000));
        bToolBar = pEditor->m_pAddPoints->isVisible() && pEditor->m_pSaveHigh->isVisible() &&
                   pEditor->m_pLayer->isVisible() && pEditor->m_pCompressButton->isVisible();
        SaveStep("2-editor", pEditor->grab().toImage());

        CAutoGenerationDialog* pPopup = pEditor->m_pAutoGeneration;
        QTest::mouseClick(pEditor->m_pAutoPoints, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pPopup->isVisible(); }, 5000));
        QTest::mouseClick(pPopup->m_pGenerateAdaptive, Qt::LeftButton);
        pPopup->close();
        SaveStep("3-adaptive", pEditor->grab().toImage());
        EXPECT_TRUE(pEditor->m_pwPreview->m_sState.m_bModified);

        QTest::mouseClick(pEditor->m_pSaveHigh, Qt::LeftButton);
        nSavedTriangles = cutout() != nullptr ? cutout()->Lods[0].Indices.size() / 3 : 0;
        strHighLabel = pEditor->m_pLabelHigh->text();
        SaveStep("4-saved-high", pEditor->grab().toImage());

        // Saved: "Done" closes without a question.
        const size_t nBoxes = m_vecBoxTexts.size();
        QTest::mouseClick(pEditor->m_pDone, Qt::LeftButton);
        bAsked = !QTest::qWaitFor([&] { return !pEditor->isVisible(); }, 3000) || m_vecBoxTexts.size() != nBoxes;
    });
    poll.start();
    QTest::mouseClick(pEditMesh, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bRan && QApplication::activeModalWidget() == nullptr; }, 60000));
    EXPECT_EQ(strTitle, "Edit Mesh - Leaf Cutout");
    ASSERT_NE(cutout(), nullptr);
    EXPECT_TRUE(bEmptyAtOpen) << "the sample's leaf cut-out starts without geometry";
    EXPECT_TRUE(bToolBar);
    EXPECT_GT(nSavedTriangles, 0u);
    EXPECT_EQ(strHighLabel, QStringLiteral("V:%1  F:%2")
                                .arg(cutout()->Lods[0].Vertices.size())
                                .arg(cutout()->Lods[0].Indices.size() / 3));
    EXPECT_FALSE(bAsked);
    ASSERT_FALSE(cutout()->Lods[0].Indices.empty());

    // The Meshes dock's preview shows the new triangles.
    CAssetMeshPane* pMeshPane = Main().GetMeshPane();
    ASSERT_NE(pMeshPane, nullptr);
    ShowSlotsDock(Main(), "Meshes");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pMeshPane->isVisible(); }, 5000));
    for (int i = 0; i < pMeshPane->m_pwNameCombo->count(); ++i)
        if (pMeshPane->m_pwNameCombo->itemText(i) == "Leaf Cutout")
            pMeshPane->m_pwNameCombo->setCurrentIndex(i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pMeshPane->GetCurrentMesh() == cutout(); }, 5000));
    QImage preview;
    const bool bPreviewShows = QTest::qWaitFor(
        [&] {
            preview = pMeshPane->m_pwPreview->grabFramebuffer();
            return CountPixelsWhere(preview, IsSlotsMeshGrey) > 300;
        },
        10000);
    SaveStep("5-meshes-preview", preview);
    EXPECT_TRUE(bPreviewShows) << CountPixelsWhere(preview, IsSlotsMeshGrey) << " mesh pixels in the preview";

    // The leaves in the 3D view take the cut-out's shape.
    ASSERT_TRUE(WaitUntilSettled());
    GrabView();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage after = GrabView();
    SaveStep("6-after-view", after);
    const int nGreenAfter = CountPixelsWhere(after, IsSlotsLeafGreen);
    EXPECT_NE(nGreenAfter, nGreenBefore);
    const long nDrawnAfter = SlotsDrawnCount(model);
    EXPECT_NE(nDrawnAfter, nDrawnBefore);

    // One Edit > Undo: the empty level again, and with it the former picture (a cut-out without vertices draws the
    // plain card). A second Undo takes back the mesh "Edit..." added and leaves the picture as it is.
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cutout() != nullptr && cutout()->Lods[0].Indices.empty(); }, 10000));
    for (const SMeshLod& sLod : cutout()->Lods)
        EXPECT_TRUE(sLod.Vertices.empty());
    ASSERT_TRUE(WaitUntilSettled());
    GrabView();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage undone = GrabView();
    SaveStep("7-undone-view", undone);
    EXPECT_EQ(SlotsDrawnCount(model), nDrawnBefore);
    EXPECT_EQ(CountPixelsWhere(undone, IsSlotsLeafGreen), nGreenBefore);
    EXPECT_LT(CountChangedPixels(before, undone), before.width() * before.height() / 100);

    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cutout() == nullptr; }, 10000));
    ASSERT_TRUE(WaitUntilSettled());
    GrabView();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage unadded = GrabView();
    SaveStep("8-mesh-undone-view", unadded);
    EXPECT_EQ(SlotsDrawnCount(model), nDrawnBefore);
    EXPECT_LT(CountChangedPixels(before, unadded), before.width() * before.height() / 100);
}
