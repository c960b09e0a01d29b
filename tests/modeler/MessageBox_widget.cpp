// The message box as a running modal window: its answers to keys and clicks, its looks per kind, placement and
// growth, batch answers without a window; and the two progress windows.
#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "tool_dialogs/MessageBox.h"
#include "tool_dialogs/ProgressDialogs.h"
#include "widgets/SvgIconEngine.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// An application host whose folder holds the icons, batch or not.
class CBoxSysApp : public CRecordingSysApp
{
    public:
        bool IsBatchMode() override { return m_bBatch; }
        std::string GetApplicationDir() override { return QCoreApplication::applicationDirPath().toStdString(); }
        bool m_bBatch = false;
};

class MessageBoxWidget : public ::testing::Test
{
    protected:
        // Runs the box modally; once it is the active modal widget, the action works on it.
        static int RunWith(CMessageBox& box, std::function<void(CMessageBox&)> action)
        {
            QTimer::singleShot(0, [&box, action]() {
                ASSERT_TRUE(QTest::qWaitFor(
                    [&]() { return QApplication::activeModalWidget() == static_cast<QWidget*>(&box); }, 5000));
                action(box);
            });
            return box.Exec();
        }
        // Whether any pixel of the image has exactly the colour.
        static bool HasColour(const QImage& image, const QColor& color)
        {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y).rgb() == color.rgb())
                        return true;
            return false;
        }

        CBoxSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

TEST_F(MessageBoxWidget, AnswersKeysAndClicks)
{
    const struct
    {
            int nButtons;
            int nDefault;
            Qt::Key eKey;
            int nAnswer;
    } aCases[] = {
        {80, 16, Qt::Key_Escape, 64},
        {4176, 4096, Qt::Key_Escape, 4096},
        {1, 1, Qt::Key_Escape, 1},
        {6144, 4096, Qt::Key_Escape, 4096},
        {64 | 128 | 16, 16, Qt::Key_Escape, 0},
        {80, 1, Qt::Key_Return, 0},
        {80, 16, Qt::Key_Return, 16},
        {80, 64, Qt::Key_Enter, 64},
        {0, 0, Qt::Key_Return, 0},
        {0, 0, Qt::Key_Escape, 0},
    };
    for (const auto& test : aCases)
    {
        CMessageBox box(nullptr, 1, "Replace the file?", test.nButtons, test.nDefault);
        const int nAnswer = RunWith(box, [&](CMessageBox& running) { QTest::keyClick(&running, test.eKey); });
        EXPECT_EQ(nAnswer, test.nAnswer) << test.nButtons << " key " << test.eKey;
        EXPECT_EQ(box.m_pButtonBox->buttons().size(), __builtin_popcount(test.nButtons));
    }
    // A click answers its button, whatever the default.
    CMessageBox box(nullptr, 1, "Replace the file?", 4176, 4096);
    EXPECT_EQ(RunWith(box, [](CMessageBox& running) { running.m_pButtonBox->button(QDialogButtonBox::Yes)->click(); }),
              16);
    // Renamed buttons keep their answer; a button not shown is not made.
    CMessageBox renamed(nullptr, 2, "Overwrite?", 80, 16);
    renamed.SetButtonText(16, "Overwrite");
    renamed.SetButtonText(4096, "Never");
    EXPECT_EQ(renamed.m_pButtonBox->button(QDialogButtonBox::Yes)->text(), "Overwrite");
    EXPECT_EQ(renamed.m_pButtonBox->button(QDialogButtonBox::Cancel), nullptr);
    EXPECT_EQ(RunWith(renamed, [](CMessageBox& running) { QTest::keyClick(&running, Qt::Key_Return); }), 16);
}

TEST_F(MessageBoxWidget, KindsGiveTitleAndTintedIcon)
{
    const struct
    {
            int eKind;
            const char* szTitle;
            const char* szIcon;
            QColor colour;
    } aKinds[] = {
        {0, "Information", "warning-circle", QColor("#477bda")},
        // The question takes the default tint, which follows the palette.
        {1, "Question", "question", DefaultIconTint()},
        {2, "Warning", "warning", QColor("#da9747")},
        {3, "Error", "warning-octagon", QColor("#da4747")},
    };
    for (const auto& kind : aKinds)
    {
        CMessageBox box(nullptr, kind.eKind, "Text", 1, 1);
        EXPECT_EQ(box.windowTitle(), kind.szTitle);
        EXPECT_EQ(box.m_pIcon->icon().name(), kind.szIcon);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, 30000));
        EXPECT_TRUE(HasColour(box.m_pIcon->grab().toImage(), kind.colour)) << kind.szTitle;
        EXPECT_FALSE(box.m_pIcon->isDefault());
        EXPECT_TRUE(box.m_pButtonBox->button(QDialogButtonBox::Ok)->isDefault());
        if (kind.eKind == 3)
        {
            QTest::qWait(30);
            const QImage grab = box.grab().toImage();
            SaveTestArtifact(grab, "MessageBoxWidget.ErrorBox");
            // Title band on top, the text and icon below it, the buttons under the text.
            EXPECT_GT(box.GetTitleBandHeight(), 0);
            const QRect rectGroup = box.m_pGroupBox->geometry();
            EXPECT_GE(rectGroup.top(), box.GetTitleBandHeight());
            EXPECT_GT(box.m_pButtonBox->geometry().top(), rectGroup.bottom());
            EXPECT_TRUE(HasColour(grab, kind.colour));
        }
    }
    CMessageBox plain(nullptr, 5, "Still shown", 1, 1);
    EXPECT_TRUE(plain.windowTitle().isEmpty());
    EXPECT_TRUE(plain.m_pIcon->icon().isNull());
    EXPECT_EQ(plain.m_pText->text(), "Still shown");
}

TEST_F(MessageBoxWidget, PlacementAndGrowth)
{
    const QRect rectScreen = QGuiApplication::primaryScreen()->availableGeometry();
    QCursor::setPos(rectScreen.topLeft() + QPoint(2, 2));
    CMessageBox corner(nullptr, 0, "Near the corner", 1, 1);
    corner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&corner, 30000));
    EXPECT_GE(corner.frameGeometry().left(), rectScreen.left() + 20);
    EXPECT_GE(corner.frameGeometry().top(), rectScreen.top() + 20);

    const QPoint ptMiddle = rectScreen.center();
    QCursor::setPos(ptMiddle);
    CMessageBox centred(nullptr, 0, "In the middle", 1, 1);
    centred.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&centred, 30000));
    EXPECT_LE((centred.geometry().center() - ptMiddle).manhattanLength(), 2);

    // A long text wraps and makes the box taller, not endlessly wider.
    CMessageBox shortBox(nullptr, 0, "Short.", 1, 1);
    CMessageBox longBox(nullptr, 0, QString("A long sentence that goes on. ").repeated(30), 1, 1);
    shortBox.show();
    longBox.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&longBox, 30000));
    EXPECT_GT(longBox.height(), shortBox.height());
    EXPECT_LT(longBox.width(), rectScreen.width());
}

TEST_F(MessageBoxWidget, BatchModeAnswersWithoutAWindow)
{
    m_sysApp.m_bBatch = true;
    const int nTopLevels = QApplication::topLevelWidgets().size();
    EXPECT_EQ(CMessageBox::Question(nullptr, "Replace the file?", 80, 16), 16);
    EXPECT_EQ(CMessageBox::Warning(nullptr, "Replace the file?", 80, 1), 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), nTopLevels);
    EXPECT_EQ(m_sysApp.GetPrints(),
              (std::vector<std::string>{"<note>Replace the file?\n", "<warning>Replace the file?\n"}));
    // A box built by its caller runs no loop either.
    CMessageBox box(nullptr, 3, "Stop", 6144, 2048);
    EXPECT_EQ(box.Exec(), 2048);
    EXPECT_FALSE(box.isVisible());
}

TEST_F(MessageBoxWidget, ExportProgressStaysOpenUntilItsOwnerClosesIt)
{
    CExportProgressDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    EXPECT_EQ(dialog.windowTitle(), "Exporting");
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    // The bar shows no percentage and the one Cancel button stands in the middle under it.
    EXPECT_FALSE(dialog.m_pProgressBar->isTextVisible());
    QPushButton* pCancel = dialog.m_pButtonBox->button(QDialogButtonBox::Cancel);
    ASSERT_NE(pCancel, nullptr);
    const int nButtonCentre = pCancel->mapTo(&dialog, pCancel->rect().center()).x();
    EXPECT_NEAR(nButtonCentre, dialog.rect().center().x(), 2);
    dialog.SetCurrentMessage("Writing textures");
    dialog.SetCurrent(0.5f);
    dialog.Cancel();
    dialog.Reset();
    EXPECT_EQ(dialog.m_pText->text(), "Exporting mesh");
    EXPECT_EQ(dialog.m_pProgressBar->value(), 0);
    EXPECT_FALSE(dialog.IsCancelRequested());
    for (Qt::Key eKey : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
    {
        QTest::keyClick(&dialog, eKey);
        EXPECT_TRUE(dialog.isVisible()) << eKey;
    }
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsCancelRequested());
    dialog.m_pButtonBox->button(QDialogButtonBox::Cancel)->click();
    EXPECT_TRUE(dialog.IsCancelRequested());
    EXPECT_TRUE(dialog.isVisible());
    dialog.SetCurrent(0.12345f);
    EXPECT_EQ(dialog.m_pProgressBar->value(), 1234);
    QTest::qWait(30);
    SaveTestArtifact(dialog.grab().toImage());
    // The export manager restores the close permission to close it.
    dialog.m_bCloseOnDeactivate = true;
    EXPECT_TRUE(dialog.close());
}

TEST_F(MessageBoxWidget, ProgressDialogSizesAndBusyBar)
{
    CProgressDialog withCancel(nullptr, 10, true);
    EXPECT_EQ(withCancel.size(), QSize(250, 110));
    EXPECT_EQ(withCancel.windowModality(), Qt::WindowModal);
    EXPECT_FALSE(withCancel.m_pProgressBar->isTextVisible());
    // A job with a known length gets a bar of that many steps, not a busy bar.
    EXPECT_EQ(withCancel.m_pProgressBar->minimum(), 0);
    EXPECT_EQ(withCancel.m_pProgressBar->maximum(), 10);
    withCancel.SetValue(4);
    withCancel.SetText("Rendering");
    EXPECT_EQ(withCancel.m_pProgressBar->value(), 4);
    ASSERT_NE(withCancel.m_pCancelButton, nullptr);
    withCancel.show();
    withCancel.m_pCancelButton->click();
    EXPECT_TRUE(withCancel.IsCancelled());
    EXPECT_TRUE(withCancel.isVisible());

    CProgressDialog busy;
    EXPECT_EQ(busy.size(), QSize(250, 75));
    EXPECT_EQ(busy.m_pCancelButton, nullptr);
    EXPECT_EQ(busy.m_pProgressBar->maximum(), 0);
    busy.SetValue(0); // inside the bar's range, yet a busy bar takes no value
    EXPECT_NE(busy.m_pProgressBar->value(), 0);
}
} // namespace
