// The cut-out editor's dialog on a mesh record of its own: the form, the level labels, the section menu and its
// deletion, Done's question against Escape and Cancel, the tool cycling keys, the angle wheel and the High load after
// every show.
#include "ModalAnswers.h"
#include "OptimalMeshDialogHost.h"
#include "assets/Assets.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "model/TreeModel.h"
#include "widgets/ColorButton.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "property_pane/Sliders.h"
#include "widgets/FlowLayout.h"
#include "widgets/MenuButton.h"
#include "widgets/MessageBoxFlags.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
class OptimalMeshDialogWidget : public COptimalMeshDialogTest
{
    protected:
        // Runs the editor modally on the record; the action runs once it is up (by default after the High load that
        // follows every show), and must close the editor.
        void RunEditor(COptimalMeshDialog& dialog, std::function<void(COptimalMeshDialog*)> action,
                       bool bAfterLoad = true)
        {
            dialog.SetMesh(&m_model.GetAssets(), m_pMesh);
            WhenModalOpens<COptimalMeshDialog>([action, bAfterLoad](COptimalMeshDialog* pEditor) {
                // The High level loads shortly after the show: the action waits for that load, not for a time
                // that a loaded machine outlasts.
                if (bAfterLoad)
                {
                    EXPECT_TRUE(QTest::qWaitFor([pEditor] { return pEditor->HasLoadedAfterShow(); }, 20000));
                }
                action(pEditor);
            });
            dialog.exec();
        }
};

// Once the next pop-up menu is up, notes its entries (text and data) and triggers the one with the text.
void ChooseInCutoutMenu(const QString& strEntry, QStringList* pEntries)
{
    QTimer::singleShot(0, [strEntry, pEntries] {
        EXPECT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 10000));
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr)
            return;
        QAction* pChosen = nullptr;
        for (QAction* pAction : pMenu->actions())
        {
            if (pAction->isSeparator())
                continue;
            pEntries->push_back(pAction->text() + "=" + pAction->data().toString());
            if (pAction->text() == strEntry)
                pChosen = pAction;
        }
        if (pChosen == nullptr)
        {
            pMenu->close();
            return;
        }
        pMenu->setActiveAction(pChosen);
        QTest::keyClick(pMenu, Qt::Key_Return);
    });
}

void PressCutoutKey(QWidget* pWidget, Qt::Key eKey)
{
    QKeyEvent press(QEvent::KeyPress, eKey, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
}
} // namespace

TEST_F(OptimalMeshDialogWidget, FormToolBarAndLevelLabels)
{
    COptimalMeshDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), "OptimalMeshDialog");
    EXPECT_EQ(dialog.windowTitle(), "Edit Mesh");
    EXPECT_EQ(dialog.size(), QSize(1212, 766));
    EXPECT_FALSE(dialog.m_pSplitter->childrenCollapsible());
    // Shown, the side panes start 200 pixels wide and the view takes the rest of the splitter.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 5000));
    const QList<int> listSizes = dialog.m_pSplitter->sizes();
    ASSERT_EQ(listSizes.size(), 3);
    EXPECT_EQ(listSizes[0], 200);
    EXPECT_EQ(listSizes[2], 200);
    EXPECT_EQ(listSizes[0] + listSizes[1] + listSizes[2],
              dialog.m_pSplitter->width() - 2 * dialog.m_pSplitter->handleWidth());
    EXPECT_GT(dialog.m_pSplitter->width(), 1150);
    dialog.hide();
    for (QLabel* pLabel : {dialog.m_pMainLabel, dialog.m_pLabelHigh, dialog.m_pLabelMed, dialog.m_pLabelLow})
        EXPECT_EQ(pLabel->text(), "v:  f:");
    // The tool bar: 17 tool buttons wrapped by a flow layout, the editor adding points.
    auto* pRibbon = dialog.findChild<QWidget*>("Ribbon");
    ASSERT_NE(pRibbon, nullptr);
    EXPECT_NE(dynamic_cast<CFlowLayout*>(pRibbon->layout()), nullptr);
    EXPECT_EQ(pRibbon->findChildren<QAbstractButton*>().size(), 17);
    EXPECT_TRUE(dialog.m_pAddPoints->isChecked());
    EXPECT_EQ(dialog.m_pwPreview->m_sState.m_eMode, 2);
    // The brush as the construction copies it: size 3000 -> 15, falloff 2000 -> 0.2, absolute size.
    EXPECT_FLOAT_EQ(dialog.m_pwPreview->m_sState.m_fBrushSize, 15.0f);
    EXPECT_FLOAT_EQ(dialog.m_pwPreview->m_sState.m_fBrushFalloff, 0.2f);
    EXPECT_EQ(dialog.m_pwThumbWheel->GetPixelsPerStep(), 2);

    // Collapsed (no labels) by default; expanding shows the labels and is stored.
    EXPECT_EQ(dialog.m_pAddPoints->text(), "");
    dialog.m_pCompressButton->click();
    EXPECT_EQ(dialog.m_pAddPoints->text(), "Add");
    EXPECT_EQ(dialog.m_pResetColor->text(), "Clear/Fill");
    EXPECT_TRUE(QSettings().value("preferences/m_bCompressedCutoutToolbar").toBool());
    COptimalMeshDialog second(nullptr);
    EXPECT_TRUE(second.m_bCompressedCutoutToolbar);
    EXPECT_EQ(second.m_pStraighten->text(), "Edit");

    // Levels with geometry read "V:%1  F:%2".
    SMeshLod& high = m_pMesh->Lods[0];
    high.Vertices.resize(7);
    high.Indices.assign(14, 0); // 14 / 3 faces, whole ones counted
    dialog.SetMesh(&m_model.GetAssets(), m_pMesh);
    dialog.UpdatePreviews();
    EXPECT_EQ(dialog.m_pLabelHigh->text(), "V:7  F:4");
    EXPECT_EQ(dialog.m_pLabelMed->text(), "V:0  F:0");
}

TEST_F(OptimalMeshDialogWidget, SectionMenuNewSectionAndDeletion)
{
    COptimalMeshDialog dialog(nullptr);
    SCutoutEditorState& state = dialog.m_pwPreview->m_sState;
    RunEditor(dialog, [&](COptimalMeshDialog* pEditor) {
        // No section yet: "Section 1" and "New section"; the new one lies one past the last.
        QStringList listEntries;
        ChooseInCutoutMenu("New section", &listEntries);
        pEditor->m_pLayer->click();
        EXPECT_EQ(listEntries, (QStringList{"Section 1=0", "New section=1"}));
        EXPECT_EQ(state.m_eMode, 9);
        EXPECT_EQ(state.m_nLayer, 1);
        EXPECT_EQ(pEditor->m_pLayer->text(), "Section [2]");
        EXPECT_FALSE(pEditor->m_bBlockUpdates);

        // A collapsed tool bar keeps the chosen section's name.
        pEditor->UpdateToolbar();
        EXPECT_EQ(pEditor->m_pLayer->text(), "Section [2]");

        // One section, chosen: "Delete current layer" leaves none, section 0 and "Section 1".
        state.m_vecColors.assign(16, 0xffffffffu);
        state.m_vecLayers.assign(1, std::vector<uint8_t>(16, 7));
        listEntries.clear();
        ChooseInCutoutMenu("Section 1", &listEntries);
        pEditor->m_pLayer->click();
        EXPECT_EQ(listEntries, (QStringList{"Section 1=0", "New section=1"}));
        EXPECT_EQ(state.m_nLayer, 0);
        listEntries.clear();
        ChooseInCutoutMenu("Fill", &listEntries);
        pEditor->m_pResetColor->click();
        EXPECT_EQ(listEntries, (QStringList{"Clear=0", "Fill=1", "Delete current layer=2"}));
        EXPECT_EQ(state.m_vecLayers[0], std::vector<uint8_t>(16, 255));
        state.m_bModified = false;
        listEntries.clear();
        ChooseInCutoutMenu("Delete current layer", &listEntries);
        pEditor->m_pResetColor->click();
        EXPECT_TRUE(state.m_vecLayers.empty());
        EXPECT_EQ(state.m_nLayer, 0);
        EXPECT_EQ(pEditor->m_pLayer->text(), "Section 1");
        EXPECT_TRUE(state.m_bModified);
        pEditor->m_pCancel->click();
    });
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(OptimalMeshDialogWidget, DoneAsksAboutUnsavedChangesEscapeAndCancelDoNot)
{
    COptimalMeshDialog dialog(nullptr);
    SCutoutEditorState& state = dialog.m_pwPreview->m_sState;
    // Without changes Done closes at once.
    RunEditor(dialog, [&](COptimalMeshDialog* pEditor) { pEditor->m_pDone->click(); });
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(m_sysApp.GetMessageBoxes().empty());

    // An edit, then Done: the question (Yes, Cancel; Yes the default); Cancel keeps the editor.
    bool bOpenAfterCancel = false;
    m_sysApp.SetMessageBoxAnswer(MessageBoxFlags::c_nCancel);
    RunEditor(dialog, [&](COptimalMeshDialog* pEditor) {
        pEditor->m_pTessellation->setValue(500);
        EXPECT_TRUE(state.m_bModified);
        pEditor->m_pDone->click();
        bOpenAfterCancel = pEditor->isVisible();
        // Escape closes without asking, changes or not.
        PressCutoutKey(pEditor, Qt::Key_Escape);
    });
    ASSERT_EQ(m_sysApp.GetMessageBoxes().size(), 1u);
    const CRecordingSysApp::SMessageBox box = m_sysApp.GetMessageBoxes()[0];
    EXPECT_EQ(box.m_strKind, "warning");
    EXPECT_EQ(box.m_strText, "Changes have not been assigned to High, Med, or Low slots.\n\nDiscard unsaved changes?");
    EXPECT_EQ(box.m_nButtons, MessageBoxFlags::c_nYes | MessageBoxFlags::c_nCancel);
    EXPECT_EQ(box.m_nDefault, MessageBoxFlags::c_nYes);
    EXPECT_TRUE(bOpenAfterCancel);
    EXPECT_FALSE(dialog.isVisible());

    // Yes discards and closes; "Cancel" closes without the question.
    m_sysApp.SetMessageBoxAnswer(MessageBoxFlags::c_nYes);
    RunEditor(dialog, [&](COptimalMeshDialog* pEditor) {
        pEditor->m_pTessellation->setValue(900);
        pEditor->m_pDone->click();
    });
    EXPECT_EQ(m_sysApp.GetMessageBoxes().size(), 2u);
    EXPECT_FALSE(state.m_bModified);
    EXPECT_FALSE(dialog.isVisible());
    RunEditor(dialog, [&](COptimalMeshDialog* pEditor) {
        pEditor->m_pSnapThreshold->setValue(100);
        pEditor->m_pCancel->click();
    });
    EXPECT_EQ(m_sysApp.GetMessageBoxes().size(), 2u);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(OptimalMeshDialogWidget, SpaceAndTabCycleToolsWithinTheirGroup)
{
    COptimalMeshDialog dialog(nullptr);
    SCutoutEditorState& state = dialog.m_pwPreview->m_sState;
    RunEditor(dialog, [&](COptimalMeshDialog* pEditor) {
        // Add -> Select -> Remove -> Add, from the dialog and from the view.
        struct SStep
        {
                QWidget* m_pTarget;
                Qt::Key m_eKey;
                int m_nMode;
        };
        const SStep aPoints[] = {{pEditor, Qt::Key_Space, 1},
                                 {pEditor->m_pwPreview, Qt::Key_Tab, 3},
                                 {pEditor, Qt::Key_Tab, 2},
                                 {pEditor->m_pwPreview, Qt::Key_Space, 1}};
        for (const SStep& step : aPoints)
        {
            PressCutoutKey(step.m_pTarget, step.m_eKey);
            EXPECT_EQ(state.m_eMode, step.m_nMode);
        }
        EXPECT_TRUE(pEditor->m_pSelectMove->isChecked());
        EXPECT_FALSE(pEditor->m_pAddPoints->isChecked());
        pEditor->m_pAddAnchors->click();
        PressCutoutKey(pEditor, Qt::Key_Space);
        EXPECT_EQ(state.m_eMode, 7);
        PressCutoutKey(pEditor, Qt::Key_Tab);
        EXPECT_EQ(state.m_eMode, 6);

        // Other tools: swallowed, nothing changes (the dialog stays open, focus stays).
        for (QAbstractButton* pTool : {static_cast<QAbstractButton*>(pEditor->m_pStraighten),
                                       static_cast<QAbstractButton*>(pEditor->m_pAddMask),
                                       static_cast<QAbstractButton*>(pEditor->m_pPaint)})
        {
            pTool->click();
            const int nMode = state.m_eMode;
            pEditor->m_pwPreview->setFocus();
            for (Qt::Key eKey : {Qt::Key_Space, Qt::Key_Tab})
            {
                QKeyEvent press(QEvent::KeyPress, eKey, Qt::NoModifier);
                QApplication::sendEvent(pEditor->m_pwPreview, &press);
                EXPECT_EQ(state.m_eMode, nMode);
                EXPECT_TRUE(pEditor->isVisible());
            }
        }
        EXPECT_EQ(state.m_eMode, 8);
        EXPECT_TRUE(pEditor->m_pPaintColor->isVisibleTo(pEditor));
        EXPECT_FALSE(pEditor->m_pMark->isVisibleTo(pEditor));
        EXPECT_TRUE(pEditor->m_pPaintFalloff->isEnabled());
        pEditor->m_pRemovePoints->click();
        EXPECT_FALSE(pEditor->m_pPaintFalloff->isEnabled());
        EXPECT_TRUE(pEditor->m_pPaintSize->isEnabled());
        pEditor->m_pCancel->click();
    });
}

TEST_F(OptimalMeshDialogWidget, AngleWheelTurnsPerTwoPixelStepAndRestartsFromNaN)
{
    COptimalMeshDialog dialog(nullptr);
    SCutoutEditorState& state = dialog.m_pwPreview->m_sState;
    RunEditor(dialog, [&](COptimalMeshDialog* pEditor) {
        CThumbWheel* pWheel = pEditor->m_pwThumbWheel;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pWheel, 5000));
        const int y = pWheel->height() / 2;
        const int x = pWheel->width() / 2;
        QTest::mousePress(pWheel, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        int nSteps = 0;
        // Moves of 5 px right: steps of 2 px, the remainder carried over.
        for (int i = 1; i <= 4; ++i)
        {
            QTest::mouseMove(pWheel, QPoint(x + 5 * i, y));
            nSteps += pWheel->GetStepCount();
        }
        EXPECT_GE(nSteps, 9);
        EXPECT_LE(nSteps, 10);
        EXPECT_NEAR(state.m_fAngle, -0.005f * float(nSteps), 1e-6f);
        state.m_bModified = false;
        state.m_fAngle = std::nanf("");
        QTest::mouseMove(pWheel, QPoint(x + 20 - 6, y));
        const int nBack = pWheel->GetStepCount();
        EXPECT_LT(nBack, 0);
        EXPECT_NEAR(state.m_fAngle, -0.005f * float(nBack), 1e-6f);
        EXPECT_TRUE(state.m_bModified);
        QTest::mouseRelease(pWheel, Qt::LeftButton, Qt::NoModifier, QPoint(x + 14, y));
        pEditor->m_pResetRotate->click();
        EXPECT_EQ(state.m_fAngle, 0.0f);
        EXPECT_EQ(pWheel->GetTotalRotation(), 0);
        EXPECT_EQ(pWheel->GetPixelsPerStep(), 2);
        pEditor->m_pCancel->click();
    });
}

TEST_F(OptimalMeshDialogWidget, HighLevelLoadsAfterShowKeepingGeneratedPointsOfAnEmptyLevel)
{
    COptimalMeshDialog dialog(nullptr);
    SCutoutEditorState& state = dialog.m_pwPreview->m_sState;
    // A High level with geometry: its outline replaces the view's 100 ms after the show, with its sliders.
    SMeshLod& high = m_pMesh->Lods[0];
    high.Points = {OxaVec2(0.2f, 0.2f), OxaVec2(0.8f, 0.2f), OxaVec2(0.5f, 0.9f)}; // after the pivot
    high.PivotX = 0.5f;
    high.PivotY = 0.2f;
    high.Tessellation = 0.0625f;
    high.Vertices.resize(3);
    high.Indices = {0, 1, 2};
    const std::vector<OxaVec3> vecOwn = {OxaVec3(0.5f, 0.25f, 0.0f), OxaVec3(0.3f, 0.3f, 0.0f)};
    size_t nAtShow = 0;
    size_t nLoaded = 0;
    int nTessellation = -1;
    RunEditor(
        dialog,
        [&](COptimalMeshDialog* pEditor) {
            nAtShow = state.m_vecPoints.size();
            EXPECT_TRUE(QTest::qWaitFor([&] { return state.m_vecPoints.size() == 4; }, 5000));
            nLoaded = state.m_vecPoints.size();
            nTessellation = pEditor->m_pTessellation->value();
            pEditor->m_pCancel->click();
        },
        false);
    EXPECT_NE(nAtShow, 4u); // the view's own outline until the load
    EXPECT_EQ(nLoaded, 4u);
    EXPECT_EQ(nTessellation, 625);

    // An empty High level: the view's (generated) points stay; the other fields still load.
    high.Vertices.clear();
    high.Indices.clear();
    high.Tessellation = 0.125f;
    // As the opener leaves the view after generating points for the empty level.
    state.m_vecPoints = vecOwn;
    state.m_vecSelectedPoints.assign(vecOwn.size(), false);
    bool bKept = false;
    RunEditor(
        dialog,
        [&](COptimalMeshDialog* pEditor) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return pEditor->m_pTessellation->value() == 1250; }, 5000));
            bKept = state.m_vecPoints == vecOwn;
            pEditor->m_pCancel->click();
        },
        false);
    EXPECT_TRUE(bKept);
}

TEST_F(OptimalMeshDialogWidget, ColourFillsAndLinearStraightening)
{
    COptimalMeshDialog dialog(nullptr);
    SCutoutEditorState& state = dialog.m_pwPreview->m_sState;
    RunEditor(dialog, [&](COptimalMeshDialog* pEditor) {
        // Colour painting: the three fills of "Clear/Fill".
        pEditor->m_pPaint->click();
        ASSERT_EQ(state.m_eMode, 8);
        state.m_uiPaintColor = 0xff336699u;
        state.m_vecColors.assign(9, 0x12345678u);
        struct SFill
        {
                const char* m_szEntry;
                uint32_t m_uiColor;
        };
        const SFill aFills[] = {{"Fill with white", 0xffffffffu},
                                {"Fill with black", 0xff000000u},
                                {"Fill with current color", 0xff336699u}};
        for (const SFill& fill : aFills)
        {
            QStringList listEntries;
            ChooseInCutoutMenu(fill.m_szEntry, &listEntries);
            pEditor->m_pResetColor->click();
            EXPECT_EQ(state.m_vecColors, std::vector<uint32_t>(9, fill.m_uiColor)) << fill.m_szEntry;
        }

        // "Linear": the inner points onto the line at 1/4 and 3/4, the width handle onto its perpendicular at the
        // old distance (no material: aspect 1); the straighten tool is chosen.
        state.m_avStraighten[0] = OxaVec3(0.2f, 0.0f, 0.0f);
        state.m_avStraighten[1] = OxaVec3(0.9f, 0.3f, 0.0f);
        state.m_avStraighten[2] = OxaVec3(0.1f, 0.6f, 0.0f);
        state.m_avStraighten[3] = OxaVec3(0.2f, 1.0f, 0.0f);
        state.m_avStraighten[4] = OxaVec3(0.5f, 0.4f, 0.0f);
        state.m_bModified = false;
        pEditor->m_pStraightenStraighten->click();
        const OxaVec3 aExpected[4] = {{0.2f, 0.0f, 0.0f}, {0.2f, 0.25f, 0.0f}, {0.2f, 0.75f, 0.0f},
                                      {0.2f, 1.0f, 0.0f}};
        // The handle: on the perpendicular through P0, 0.5 away (the straightening keeps it on its side).
        EXPECT_NEAR(state.m_avStraighten[4].y, 0.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(state.m_avStraighten[4].x - 0.2f), 0.5f, 1e-5f);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(state.m_avStraighten[i].x, aExpected[i].x, 1e-5f) << i;
            EXPECT_NEAR(state.m_avStraighten[i].y, aExpected[i].y, 1e-5f) << i;
        }
        EXPECT_EQ(state.m_eMode, 0);
        EXPECT_TRUE(state.m_bModified);
        // "Reset" gives the default curve back.
        pEditor->m_pResetStraighten->click();
        EXPECT_NEAR(state.m_avStraighten[1].y, 0.25f, 1e-6f);
        EXPECT_NEAR(state.m_avStraighten[4].x, 1.0f, 1e-6f);
        EXPECT_NEAR(state.m_avStraighten[0].x, 0.5f, 1e-6f);
        pEditor->m_pCancel->click();
    });
}
