// A user opens the bundled sample tree and zooms with the wheel; Edit > "&Preferences..." switches on reverse
// zooming, and the same wheel steps now move the other way. Tools > "Growth wizard..." lists the tree's generators;
// its OK switches the timeline's growth on, so that at frame 30 the view shows less of the tree than at the end
// frame; Edit > Undo gives the generators their growth settings back.
#include "JourneyFixture.h"
#include "ModalAnswers.h"
#include "docking/DockManager.h"
#include "docking/DockWidget.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/TimelineDockWidget.h"
#include "tool_dialogs/TimelineForm.h"
#include "tree_window/OverlayLayout.h"
#include "tree_window/TreeViewStatics.h"
#include "tree_window/TreeWindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "widgets/AppPreferencesDialog.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/GrowthWizardDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace PreferencesAndGrowthWizardJourneyTest
{
class PreferencesAndGrowthWizardJourney : public CJourneyTest
{
    protected:
        void TearDown() override
        {
            CJourneyTest::TearDown();
            // The switch is process-wide: the next journey starts without it.
            g_bReverseZooming = false;
        }
        float StatusDistance()
        {
            CTreeWindow& window = *ActiveTreeWindow();
            const C3dDisplaySystem& view = window.m_DisplaySystem;
            return DistanceToBoxCenter(view.m_apCameras[view.m_nCurrentViewport]->m_vecCameraPosition,
                                       window.GetModel().GetBoundingBox());
        }
        // Three wheel steps toward the view; the distance after them.
        float WheelTowardTheView()
        {
            Wheel(View(), QPoint(View()->width() / 2, View()->height() / 2), -3);
            EXPECT_TRUE(WaitUntilSettled());
            return StatusDistance();
        }
        // Pixels of the leaves: clearly green.
        static int LeafPixels(const QImage& image)
        {
            return CountPixelsWhere(image, [](QRgb rgb) {
                return qGreen(rgb) > qRed(rgb) + 20 && qGreen(rgb) > qBlue(rgb) + 20;
            });
        }
        // Pixels of the tree (bark, leaves and the shadow they cast): those that differ clearly from the same view
        // with nothing grown yet.
        static int TreePixels(const QImage& image, const QImage& bare)
        {
            if (image.size() != bare.size())
                return -1;
            int nPixels = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                {
                    const QRgb a = image.pixel(x, y);
                    const QRgb b = bare.pixel(x, y);
                    const int nDelta = std::max(
                        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                    nPixels += nDelta > 40 ? 1 : 0;
                }
            return nPixels;
        }
        // The time slider moved by keys until the model is at the frame and has settled; the view then.
        QImage ViewAtFrame(CTimelineDockWidget* pPane, const std::vector<Qt::Key>& vecKeys, uint32_t uiFrame)
        {
            QSlider* pSlider = pPane->m_pForm->m_pwTimeSlider;
            pSlider->setFocus();
            for (Qt::Key eKey : vecKeys)
                QTest::keyClick(pSlider, eKey);
            CTreeModel& model = ActiveModel();
            EXPECT_TRUE(QTest::qWaitFor([&]() { return model.m_sTimelineData.m_uiCurrentFrame == uiFrame; }, 5000))
                << model.m_sTimelineData.m_uiCurrentFrame;
            EXPECT_TRUE(WaitUntilSettled());
            return GrabView();
        }
        // The growth values the wizard sets, per generator by name (undo may give the model its generators in
        // another order).
        std::map<std::string, std::vector<float>> GrowthValues(CTreeModel& model)
        {
            std::map<std::string, std::vector<float>> mapValues;
            for (CGenerator* pGenerator : model.m_vecGenerators)
                for (const char* szName : {"Growth:Timing:Style", "Growth:Timing:Offset", "Growth:Speed scale",
                                           "Leaf Collision:Enabled"})
                    if (OxaProperty* pProperty = pGenerator->FindProperty(szName))
                        mapValues[pGenerator->GetName()].push_back(pProperty->IsSplineProperty()
                                                ? static_cast<CSplineProperty*>(pProperty)->m_fValue
                                                : static_cast<float>(pProperty->GetInt()));
            return mapValues;
        }
};

TEST_F(PreferencesAndGrowthWizardJourney, ReverseZoomingThenTheGrowthWizardAndItsUndo)
{
    ASSERT_NE(nullptr, OpenSample("sample_tree.gvm"));
    CTreeModel& model = ActiveModel();
    SaveStep("1-opened", GrabView());

    const float fStart = StatusDistance();
    const float fNearer = WheelTowardTheView();
    SaveStep("2-wheel-toward", GrabView());
    EXPECT_LT(fNearer, fStart * 0.99f);

    // Edit > "&Preferences...": reverse zooming on, OK.
    EXPECT_EQ(Main().actionPreferences->text(), "&Preferences...");
    bool bSeen = false;
    WhenModalOpens<CAppPreferencesDialog>([&](CAppPreferencesDialog* pDialog) {
        bSeen = true;
        auto* pCheck = qobject_cast<QCheckBox*>(pDialog->GetControl("preferences/m_bReverseZooming"));
        ASSERT_NE(pCheck, nullptr);
        EXPECT_FALSE(pCheck->isChecked());
        Click(pCheck, QPoint(pCheck->height() / 2, pCheck->height() / 2));
        EXPECT_TRUE(pCheck->isChecked());
        SaveStep("3-preferences", pDialog->grab().toImage());
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>("PreferencesButtons");
        Click(pButtons->button(QDialogButtonBox::Ok), pButtons->button(QDialogButtonBox::Ok)->rect().center());
    });
    Main().actionPreferences->trigger();
    ASSERT_TRUE(bSeen);
    EXPECT_TRUE(g_bReverseZooming);

    const float fReversed = WheelTowardTheView();
    SaveStep("4-wheel-reversed", GrabView());
    EXPECT_GT(fReversed, fNearer * 1.01f);

    // Tools > "Growth wizard...": one row per generator, OK.
    const std::map<std::string, std::vector<float>> mapBefore = GrowthValues(model);
    int nGenerators = 0;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        nGenerators += pGenerator->m_pTemplateNode != nullptr ? 1 : 0;
    EXPECT_EQ(Main().actionGrowth_wizard->text(), "Growth wizard...");
    bSeen = false;
    WhenModalOpens<CGrowthWizardDialog>([&](CGrowthWizardDialog* pDialog) {
        bSeen = true;
        EXPECT_EQ(pDialog->GetTable()->rowCount(), nGenerators);
        SaveStep("5-growth-wizard", pDialog->grab().toImage());
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>();
        Click(pButtons->button(QDialogButtonBox::Ok), pButtons->button(QDialogButtonBox::Ok)->rect().center());
    });
    Main().actionGrowth_wizard->trigger();
    ASSERT_TRUE(bSeen);
    EXPECT_NE(GrowthValues(model), mapBefore);

    // Window > "Timeline": "Growth" is checked.
    ads::CDockWidget* pDock = Main().GetDockManager()->findDockWidget("TimelineDockWidget");
    ASSERT_NE(pDock, nullptr);
    pDock->toggleViewAction()->trigger();
    CTimelineDockWidget* pPane = Main().GetTimelinePane();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return pPane->isVisible(); }, 5000));
    EXPECT_TRUE(pPane->m_pForm->m_pwGrowth->isChecked());

    // The time slider at the end frame, at frame 0 (nothing has started growing), then at frame 30: the tree
    // is all there at the end, and at frame 30 it has only begun.
    const QImage atEnd = ViewAtFrame(pPane, {Qt::Key_End}, 300);
    SaveStep("6-end-frame", atEnd);
    const QImage bare = ViewAtFrame(pPane, {Qt::Key_Home}, 0);
    SaveStep("7-frame-0", bare);
    const int nLeavesAtEnd = LeafPixels(atEnd);
    const int nTreeAtEnd = TreePixels(atEnd, bare);
    EXPECT_GT(nLeavesAtEnd, 100);
    EXPECT_GT(nTreeAtEnd, 2000);
    QImage atThirty = ViewAtFrame(pPane, {Qt::Key_PageUp}, 30);
    // A frame may still show the previous buffers: the grown tree reaches the view within a few frames.
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() {
            atThirty = GrabView();
            return TreePixels(atThirty, bare) > 0 && TreePixels(atThirty, bare) < nTreeAtEnd / 2 &&
                   LeafPixels(atThirty) < nLeavesAtEnd / 2;
        },
        10000))
        << TreePixels(atThirty, bare) << " tree and " << LeafPixels(atThirty) << " leaf pixels at frame 30, "
        << nTreeAtEnd << " and " << nLeavesAtEnd << " at the end";
    SaveStep("8-frame-30", atThirty);

    // Edit > Undo: the generators' growth settings as they were.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return Main().actionUndo->isEnabled(); }, 5000));
    Main().actionUndo->trigger();
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("9-undone", GrabView());
    EXPECT_EQ(GrowthValues(model), mapBefore);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
} // namespace PreferencesAndGrowthWizardJourneyTest
