// A user opens the bundled sample tree, opens Window > "Timeline", ticks "Growth" and presses Play: the frame box and
// the slider advance by themselves, the model's frame follows and the tree in the view grows between two pictures.
// Then File > "Export image..." shows the "Export Tree Image" dialog with one row, and OK writes the picture the
// view shows, at the dialog's size; afterwards the view draws as before.
#include "JourneyFixture.h"
#include "TempFolder.h"
#include "docking/DockManager.h"
#include "docking/DockWidget.h"
#include "model/TreeModel.h"
#include "property_pane/Sliders.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/RenderModeImage.h"
#include "tool_dialogs/RenderModeImageDialog.h"
#include "tool_dialogs/TimelineDockWidget.h"
#include "tool_dialogs/TimelineForm.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/DoubleSpinBox.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>

namespace TimelineAndImagesJourneyTest
{
using TimelineAndImagesJourney = CJourneyTest;

// The global point of a checkable group's check box.
QPoint GroupCheckBox(QGroupBox* pGroup)
{
    QStyleOptionGroupBox option;
    option.initFrom(pGroup);
    option.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
    option.features = QStyleOptionFrame::None;
    option.text = pGroup->title();
    option.state |= QStyle::State_On;
    return pGroup->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, pGroup).center();
}

bool IsGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 20 && qGreen(rgb) > qBlue(rgb) + 20;
}

TEST_F(TimelineAndImagesJourney, PlaybackGrowsTheTreeAndTheImageExportWritesTheView)
{
    ASSERT_NE(nullptr, OpenSample("sample_tree.gvm"));
    CTreeModel& model = ActiveModel();
    SaveStep("1-opened", GrabWindow());

    // Window > "Timeline": the dock's entry in the Window menu.
    ads::CDockWidget* pDock = Main().GetDockManager()->findDockWidget("TimelineDockWidget");
    ASSERT_NE(pDock, nullptr);
    EXPECT_EQ(pDock->toggleViewAction()->text(), "Timeline");
    pDock->toggleViewAction()->trigger();
    CTimelineDockWidget* pPane = Main().GetTimelinePane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return pPane->isVisible(); }, 5000));
    EXPECT_TRUE(pPane->isEnabled());
    EXPECT_EQ(int(pPane->m_pForm->m_pwEndFrame->value()), 300);
    SaveStep("2-timeline-open", GrabWindow());

    Click(pPane->m_pForm->m_pwGrowth, GroupCheckBox(pPane->m_pForm->m_pwGrowth));
    ASSERT_TRUE(model.m_sTimelineData.m_bGrowth);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage grown0 = GrabView();
    SaveStep("3-growth-at-frame-0", grown0);

    Click(pPane->m_pForm->m_pwPlay, pPane->m_pForm->m_pwPlay->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return pPane->m_pForm->m_pwFrameBox->text().toInt() >= 40; }, 60000))
        << "the frame box stays at " << pPane->m_pForm->m_pwFrameBox->text().toStdString();
    Click(pPane->m_pForm->m_pwStop, pPane->m_pForm->m_pwStop->rect().center());
    const uint32_t uiFrame = pPane->m_uiCurrentFrame;
    EXPECT_EQ(model.m_sTimelineData.m_uiCurrentFrame, uiFrame);
    EXPECT_EQ(pPane->m_pForm->m_pwTimeSlider->value(), int(uiFrame));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage grownLater = GrabView();
    SaveStep("4-growth-later-frame", grownLater);
    EXPECT_GT(CountChangedPixels(grown0, grownLater), 200);
    // At that early frame the tree has no leaves yet: growth off again gives the picture the whole tree.
    Click(pPane->m_pForm->m_pwGrowth, GroupCheckBox(pPane->m_pForm->m_pwGrowth));
    ASSERT_FALSE(model.m_sTimelineData.m_bGrowth);
    ASSERT_TRUE(WaitUntilSettled());

    // The tree image of the view, through the dialog's OK.
    CTempFolder folder;
    const QString strFile = folder.FilePath("Tree.png");
    ChooseFiles({strFile});
    const QImage before = GrabView();
    bool bSeen = false;
    int nRows = 0;
    QString strTitle;
    QSize sizeAsked;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        auto* pDialog = qobject_cast<CRenderModeImageDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || !pDialog->isVisible())
            return;
        timer.stop();
        bSeen = true;
        strTitle = pDialog->windowTitle();
        nRows = int(pDialog->GetImages().size());
        sizeAsked = QSize(int(pDialog->m_pForm->m_pWidth->value()), int(pDialog->m_pForm->m_pHeight->value()));
        SaveStep("5-export-dialog", pDialog->grab().toImage());
        pDialog->m_pForm->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    timer.start();
    QAction* pExport = Main().findChild<QAction*>("actionExport_image");
    ASSERT_NE(pExport, nullptr);
    pExport->trigger();
    timer.stop();
    ASSERT_TRUE(bSeen);
    EXPECT_EQ(strTitle, "Export Tree Image");
    EXPECT_EQ(nRows, 1);
    const QImage written(strFile);
    ASSERT_FALSE(written.isNull()) << "no picture at " << strFile.toStdString();
    SaveStep("6-written", written);
    EXPECT_EQ(written.size(), sizeAsked);
    EXPECT_GT(CountPixelsWhere(written, IsGreen), 100);

    // File > "Export material...": the seven maps at powers of two; the opacity map bright on the tree only.
    const QString strMaterial = folder.FilePath("material/Tree.png");
    ASSERT_TRUE(QDir(folder.Path()).mkpath("material"));
    ChooseFiles({strMaterial});
    bSeen = false;
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        auto* pDialog = qobject_cast<CRenderModeImageDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || !pDialog->isVisible() || pDialog->windowTitle() != "Export Material")
            return;
        timer.stop();
        bSeen = true;
        nRows = int(pDialog->GetImages().size());
        SaveStep("7-material-dialog", pDialog->grab().toImage());
        pDialog->m_pForm->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    timer.start();
    QAction* pMaterial = Main().findChild<QAction*>("actionExport_material");
    ASSERT_NE(pMaterial, nullptr);
    pMaterial->trigger();
    timer.stop();
    ASSERT_TRUE(bSeen);
    EXPECT_EQ(nRows, 7);
    const QStringList astrMaps = QDir(folder.FilePath("material")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(astrMaps, (QStringList{"Tree.png", "Tree_AO.png", "Tree_Gloss.png", "Tree_Normal.png", "Tree_Opacity.png",
                                     "Tree_Subsurface.png", "Tree_SubsurfaceAmount.png"}));
    const QImage opacity(folder.FilePath("material/Tree_Opacity.png"));
    ASSERT_FALSE(opacity.isNull());
    SaveStep("8-opacity-map", opacity);
    const auto fnIsPowerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    EXPECT_TRUE(fnIsPowerOfTwo(opacity.width()) && fnIsPowerOfTwo(opacity.height())) << opacity.width();
    const int nBright = CountPixelsWhere(opacity, [](QRgb rgb) { return qGray(rgb) > 128; });
    const int nBlack = CountPixelsWhere(opacity, [](QRgb rgb) { return qGray(rgb) < 8; });
    EXPECT_GT(nBright, 100);
    EXPECT_GT(nBlack, opacity.width() * opacity.height() / 2);
    EXPECT_EQ(nBright + nBlack + CountPixelsWhere(opacity, [](QRgb rgb) { return qGray(rgb) >= 8 && qGray(rgb) <= 128; }),
              opacity.width() * opacity.height());

    ASSERT_TRUE(WaitUntilSettled());
    const QImage after = GrabView();
    SaveStep("9-view-after-export", after);
    // The same picture; only the status line's draw time, at the bottom, differs between any two frames.
    ASSERT_EQ(before.size(), after.size());
    const QRect rectScene(0, 0, before.width(), before.height() - 40);
    EXPECT_EQ(CountChangedPixels(before.copy(rectScene), after.copy(rectScene)), 0);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
} // namespace TimelineAndImagesJourneyTest
