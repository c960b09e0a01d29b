// The click-away dialog base as a real window: its keys and activation outside and under exec, its margins and
// title band, the first shown size, nesting as a pop-up, the drag that moves it and the undo keys that reach the
// main window; the form dialog built on it; and keeping a widget on screen.
#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "widgets/ClickAwayDialog.h"
#include "widgets/InputDialog.h"
#include "widgets/KeepWidgetOnScreen.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// A main window that is also the application services, counting the undo and redo it is asked for.
class CUndoCountingMainWindow : public QMainWindow, public CNeutralSysApp
{
        Q_OBJECT

    public slots:
        void SlotUndo() { ++m_nUndo; }
        void SlotRedo() { ++m_nRedo; }

    public:
        int m_nUndo = 0;
        int m_nRedo = 0;
};

namespace
{
// A form as the form compiler would generate it.
struct Ui_ClickAwayTestForm
{
        QLabel* m_pLabel = nullptr;
        QPushButton* m_pOk = nullptr;

        void setupUi(QDialog* pDialog)
        {
            pDialog->setObjectName("ClickAwayTestForm");
            auto* pLayout = new QVBoxLayout(pDialog);
            m_pLabel = new QLabel("Form text", pDialog);
            m_pLabel->setObjectName("m_pLabel");
            m_pOk = new QPushButton("OK", pDialog);
            m_pOk->setObjectName("m_pOk");
            pLayout->addWidget(m_pLabel);
            pLayout->addWidget(m_pOk);
        }
};

void SendDialogKey(QWidget& widget, int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&widget, static_cast<Qt::Key>(nKey), modifiers);
}

void SendDeactivation(QWidget& widget)
{
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&widget, &deactivate);
}

// Shows the dialog as a plain (non-exec) pop-up.
void ShowClickAway(CClickAwayDialog& dialog)
{
    dialog.resize(160, 80);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
}

struct SDialogKeyCase
{
        const char* m_szName;
        int m_nKey;
        bool m_bCloseOnReturn;
        int m_nSwallowBefore;
        bool m_bStaysOpen;
        int m_nSwallowAfter;
};

void PrintTo(const SDialogKeyCase& keyCase, std::ostream* pStream)
{
    *pStream << keyCase.m_szName;
}

class ClickAwayDialogKeys : public ::testing::TestWithParam<SDialogKeyCase>
{
};
} // namespace

TEST_P(ClickAwayDialogKeys, OutsideExec)
{
    const SDialogKeyCase& keyCase = GetParam();
    CClickAwayDialog dialog(nullptr);
    dialog.m_bCloseOnReturn = keyCase.m_bCloseOnReturn;
    dialog.m_nSwallowKeys = keyCase.m_nSwallowBefore;
    ShowClickAway(dialog);
    SendDialogKey(dialog, keyCase.m_nKey);
    EXPECT_EQ(dialog.isVisible(), keyCase.m_bStaysOpen);
    EXPECT_EQ(dialog.m_nSwallowKeys, keyCase.m_nSwallowAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClickAwayDialogKeys,
    ::testing::Values(SDialogKeyCase{"ReturnCloses", Qt::Key_Return, true, 0, false, 0},
                      SDialogKeyCase{"ReturnOffDoesNothing", Qt::Key_Return, false, 0, true, 0},
                      SDialogKeyCase{"ReturnIsNotCounted", Qt::Key_Return, true, 1, false, 1},
                      SDialogKeyCase{"EscapeSwallowed", Qt::Key_Escape, true, 2, true, 1},
                      SDialogKeyCase{"EscapeCloses", Qt::Key_Escape, true, 0, false, 0},
                      SDialogKeyCase{"SpaceCloses", Qt::Key_Space, true, 0, false, 0},
                      SDialogKeyCase{"SpaceSwallowed", Qt::Key_Space, true, 1, true, 0},
                      SDialogKeyCase{"KeypadEnterCloses", Qt::Key_Enter, false, 0, false, 0},
                      SDialogKeyCase{"OtherKeyKeepsOpen", Qt::Key_A, true, 0, true, 0}),
    [](const ::testing::TestParamInfo<SDialogKeyCase>& info) { return std::string(info.param.m_szName); });

TEST(ClickAwayDialogWidget, DeactivationAndCloseRequestsFollowTheClosePermission)
{
    CClickAwayDialog permitted(nullptr);
    ShowClickAway(permitted);
    SendDeactivation(permitted);
    EXPECT_FALSE(permitted.isVisible());

    CClickAwayDialog refusing(nullptr);
    refusing.m_bCloseOnDeactivate = false;
    ShowClickAway(refusing);
    SendDeactivation(refusing);
    EXPECT_TRUE(refusing.isVisible());
    EXPECT_FALSE(refusing.close());
    EXPECT_TRUE(refusing.isVisible());
    refusing.m_bCloseOnDeactivate = true;
    EXPECT_TRUE(refusing.close());
    EXPECT_FALSE(refusing.isVisible());
}

TEST(ClickAwayDialogWidget, UnderExecKeysAndActivationBehaveAsAModalDialog)
{
    CClickAwayDialog dialog(nullptr);
    auto* pLayout = new QVBoxLayout(&dialog);
    auto* pDefault = new QPushButton("Default", &dialog);
    pDefault->setDefault(true);
    pLayout->addWidget(pDefault);
    QObject::connect(pDefault, &QPushButton::clicked, &dialog, &QDialog::accept);

    // Deactivation keeps it open; Escape rejects.
    bool bOpenAfterDeactivation = false;
    QTimer::singleShot(0, &dialog, [&] {
        SendDeactivation(dialog);
        bOpenAfterDeactivation = dialog.isVisible();
        SendDialogKey(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_TRUE(bOpenAfterDeactivation);
    EXPECT_TRUE(dialog.m_bRunsExec);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);

    // Enter presses the default button.
    QTimer::singleShot(0, &dialog, [&] { SendDialogKey(dialog, Qt::Key_Enter); });
    EXPECT_EQ(dialog.exec(), 1);

    // Return with close-on-Return off is swallowed (the default button is not pressed).
    dialog.m_bCloseOnReturn = false;
    bool bOpenAfterReturn = false;
    QTimer::singleShot(0, &dialog, [&] {
        SendDialogKey(dialog, Qt::Key_Return);
        bOpenAfterReturn = dialog.isVisible();
        dialog.done(7);
    });
    EXPECT_EQ(dialog.exec(), 7);
    EXPECT_TRUE(bOpenAfterReturn);
}

TEST(ClickAwayDialogWidget, ShowSetsMarginsAndDrawsTheTitleBand)
{
    CClickAwayDialog untitled(nullptr);
    ShowClickAway(untitled);
    EXPECT_EQ(untitled.contentsMargins(), QMargins(2, 2, 2, 2));
    EXPECT_EQ(untitled.GetTitleBandHeight(), 0);

    CClickAwayDialog titled(nullptr);
    titled.setWindowTitle("Resolution Settings");
    titled.resize(220, 90);
    titled.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&titled, 30000));
    const int nBand = titled.fontMetrics().height() + 4;
    EXPECT_EQ(titled.GetTitleBandHeight(), nBand);
    EXPECT_EQ(titled.contentsMargins(), QMargins(2, 2 + nBand, 2, 2));

    const QImage image = titled.grab().toImage();
    EXPECT_FALSE(SaveTestArtifact(image).isEmpty());
    QSet<QRgb> bandColours;
    for (int y = 2; y < 2 + nBand; ++y)
        for (int x = 2; x < image.width() / 2; ++x) // the title's side, away from the close button
            bandColours.insert(image.pixel(x, y));
    EXPECT_GT(bandColours.size(), 1) << "the title is drawn in the band";
}

TEST(ClickAwayDialogWidget, KeepsTheFirstShownSize)
{
    CClickAwayDialog dialog(nullptr);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.size(), QSize(0, 0)) << "starts with a zero size";
    EXPECT_EQ(dialog.focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(dialog.GetFirstShownSize().isValid());
    dialog.resize(180, 90);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    dialog.hide();
    dialog.resize(300, 200);
    dialog.show();
    EXPECT_EQ(dialog.GetFirstShownSize(), QSize(180, 90));
}

TEST(ClickAwayDialogWidget, NestedDialogIsAFramelessPopup)
{
    CClickAwayDialog outer(nullptr);
    EXPECT_EQ(outer.windowType(), Qt::Window);
    EXPECT_TRUE(outer.windowFlags() & Qt::FramelessWindowHint);

    QWidget holder(&outer); // an ancestor further up counts as well
    CClickAwayDialog inner(&holder);
    EXPECT_EQ(inner.windowType(), Qt::Popup);
    EXPECT_TRUE(inner.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(inner.windowFlags() & Qt::NoDropShadowWindowHint);
}

TEST(ClickAwayDialogWidget, PressAndDragMovesTheDialog)
{
    CClickAwayDialog dialog(nullptr);
    dialog.move(100, 100);
    ShowClickAway(dialog);
    const QPoint ptStart = dialog.pos();
    const QPointF ptLocal(10, 10);
    const QPointF ptGlobal = dialog.mapToGlobal(ptLocal.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, ptLocal, ptGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &press);
    QMouseEvent move(QEvent::MouseMove, ptLocal, ptGlobal + QPointF(30, 20), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &move);
    EXPECT_EQ(dialog.pos(), ptStart + QPoint(30, 20));
    QMouseEvent release(QEvent::MouseButtonRelease, ptLocal, ptGlobal + QPointF(30, 20), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &release);
    QMouseEvent after(QEvent::MouseMove, ptLocal, ptGlobal + QPointF(60, 60), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &after);
    EXPECT_EQ(dialog.pos(), ptStart + QPoint(30, 20)) << "moves only while pressed";
}

TEST(ClickAwayDialogWidget, UndoAndRedoKeysReachTheMainWindow)
{
    CUndoCountingMainWindow mainWindow;
    CSysAppScope scope(mainWindow);
    CClickAwayDialog dialog(nullptr);
    SendDialogKey(dialog, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mainWindow.m_nUndo, 1);
    EXPECT_EQ(mainWindow.m_nRedo, 0);
    SendDialogKey(dialog, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(mainWindow.m_nRedo, 1);
    SendDialogKey(dialog, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(mainWindow.m_nUndo, 1);
    EXPECT_EQ(mainWindow.m_nRedo, 2);
}

TEST(ClickAwayDialogWidget, UndoKeysWithoutAMainWindowDoNothing)
{
    CNeutralSysApp sysApp;
    CSysAppScope scope(sysApp);
    CClickAwayDialog dialog(nullptr);
    ShowClickAway(dialog);
    SendDialogKey(dialog, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(InputDialogWidget, IsTheFormWithoutParentModalFramelessAndMarkedAsExec)
{
    InputDialog<Ui_ClickAwayTestForm> dialog;
    EXPECT_EQ(dialog.parent(), nullptr);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.m_bRunsExec);
    EXPECT_EQ(dialog.objectName(), "ClickAwayTestForm");
    ASSERT_NE(dialog.m_pLabel, nullptr);
    EXPECT_EQ(dialog.m_pLabel->parent(), &dialog);
    EXPECT_EQ(dialog.findChild<QPushButton*>("m_pOk"), dialog.m_pOk);
    // Marked before exec: losing activation does not close it.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    SendDeactivation(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(SaveTestArtifact(dialog.grab().toImage()).isEmpty());
}

TEST(KeepWidgetOnScreenWidget, MovesBackInsideWithTheMargin)
{
    QWidget widget;
    widget.resize(100, 50);
    const QRect area = widget.screen()->availableGeometry();
    const int nAreaRight = area.x() + area.width();
    const int nAreaBottom = area.y() + area.height();
    widget.move(area.x() - 30, nAreaBottom - 10 - 50);
    KeepWidgetOnScreen(&widget);
    EXPECT_EQ(widget.frameGeometry().x(), area.x() + 20);
    EXPECT_EQ(nAreaBottom - (widget.frameGeometry().y() + 50), 20);

    // Right and top edges.
    widget.move(nAreaRight - 90, area.y() + 5);
    KeepWidgetOnScreen(&widget);
    EXPECT_EQ(nAreaRight - (widget.frameGeometry().x() + 100), 20);
    EXPECT_EQ(widget.frameGeometry().y(), area.y() + 20);

    // Well inside: unchanged.
    const QPoint ptInside(area.x() + 200, area.y() + 200);
    widget.move(ptInside);
    KeepWidgetOnScreen(&widget);
    EXPECT_EQ(widget.pos(), ptInside);

    // Wider than the area: both corrections add up and the widget ends partly outside.
    QWidget wide;
    wide.resize(area.width() + 100, 50);
    wide.move(area.x(), area.y() + 100);
    KeepWidgetOnScreen(&wide);
    EXPECT_EQ(wide.pos().x(), area.x() + 20 - 120);
}

#include "ClickAwayDialog_widget.moc"
