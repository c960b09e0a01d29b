// The SVG icon engine, the combo box that leaves the wheel to its pane, the focus-reporting line edit, the
// preset dialog and the menu button's corner mark, as real widgets.
#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "property_pane/SmallInputWidgets.h"
#include "widgets/MenuButton.h"
#include "widgets/SvgIconEngine.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <set>

namespace
{
class CIconSysApp : public CNeutralSysApp
{
    public:
        std::string GetApplicationDir() override { return QCoreApplication::applicationDirPath().toStdString() + "/"; }
};

class SmallInputWidgets : public ::testing::Test
{
    protected:
        CIconSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

// The set of opaque-enough colours of a picture.
std::set<QRgb> InkColours(const QImage& image)
{
    std::set<QRgb> set;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                set.insert(image.pixel(x, y) & 0xffffffu);
    return set;
}

// Sends a wheel turn to the widget; whether the widget accepted it.
bool SendWheel(QWidget* pWidget, int nDelta)
{
    const QPointF pt = QPointF(pWidget->rect().center());
    QWheelEvent event(pt, pWidget->mapToGlobal(pt), QPoint(), QPoint(0, nDelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pWidget, &event);
    return event.isAccepted();
}

struct SBuddy : CCMyLineEditBuddy
{
        void OnLineEditFocusIn(QLineEdit* pEdit) override { m_vecEdits.push_back(pEdit); }
        std::vector<QLineEdit*> m_vecEdits;
};
} // namespace

TEST_F(SmallInputWidgets, SvgIconsTakeTheirTint)
{
    // Without a tint of its own an icon takes the light grey on dark buttons and the buttons' text colour on
    // light ones, read when it is drawn.
    const QPalette paletteBefore = QGuiApplication::palette();
    QPalette light = paletteBefore;
    light.setColor(QPalette::Button, QColor("#efefef"));
    light.setColor(QPalette::ButtonText, QColor("#202020"));
    QGuiApplication::setPalette(light);
    const QIcon pencilIcon = MakeSvgIcon("pencil");
    const QImage pencil = pencilIcon.pixmap(QSize(32, 32)).toImage();
    SaveTestArtifact(pencil, "pencil");
    EXPECT_EQ(InkColours(pencil), std::set<QRgb>{0x202020u}) << "the default tint on light buttons";
    QPalette dark = light;
    dark.setColor(QPalette::Button, QColor("#353535"));
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(InkColours(pencilIcon.pixmap(QSize(32, 32)).toImage()), std::set<QRgb>{0xf2f2f2u})
        << "the default tint on dark buttons";
    QGuiApplication::setPalette(paletteBefore);
    const QImage disabled = MakeSvgIcon("pencil", QColor("#cc9966")).pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    EXPECT_EQ(InkColours(disabled), std::set<QRgb>{0x7b7b7bu}) << "grey when disabled, whatever the tint";
    const QImage brown = MakeSvgIcon("pencil", QColor("#cc9966")).pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(InkColours(brown), std::set<QRgb>{0xcc9966u});
    const QImage missing = MakeSvgIcon("no-such-icon").pixmap(QSize(24, 24)).toImage();
    EXPECT_EQ(missing.size(), QSize(24, 24));
    bool bTransparent = true;
    for (int y = 0; y < missing.height(); ++y)
        for (int x = 0; x < missing.width(); ++x)
            bTransparent = bTransparent && qAlpha(missing.pixel(x, y)) == 0;
    EXPECT_TRUE(bTransparent);
    EXPECT_EQ(MakeSvgIcon("caret-down").name(), QStringLiteral("caret-down"));
}

TEST_F(SmallInputWidgets, ComboLeavesTheWheelToThePaneUntilFocused)
{
    QScrollArea area;
    auto* pContent = new QWidget;
    auto* pLayout = new QVBoxLayout(pContent);
    auto* pCombo = new CNoWheelComboBox;
    for (int i = 0; i < 5; ++i)
        pCombo->addItem(QStringLiteral("Item %1").arg(i));
    pCombo->addItem(QString(60, QLatin1Char('M')));
    auto* pOther = new QLineEdit;
    pLayout->addWidget(pOther);
    pLayout->addWidget(pCombo);
    pLayout->addSpacing(2000);
    area.setWidget(pContent);
    area.resize(200, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, 30000));
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area, 30000));
    pOther->setFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(pCombo->hasFocus());
    EXPECT_EQ(pCombo->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(pCombo->maxVisibleItems(), 100);

    pCombo->setCurrentIndex(2);
    // Unfocused, the combo leaves the turn unaccepted, so Qt hands it on to the enclosing area (which then
    // scrolls, as it does when it gets the turn).
    EXPECT_FALSE(SendWheel(pCombo, -120));
    EXPECT_EQ(pCombo->currentIndex(), 2);
    EXPECT_TRUE(SendWheel(area.viewport(), -120));
    EXPECT_GT(area.verticalScrollBar()->value(), 0) << "the area scrolls";

    QTest::mouseClick(pCombo, Qt::LeftButton);
    if (pCombo->view()->window()->isVisible())
        pCombo->hidePopup();
    // The closed popup hands the activation back to the area a little later on a busy display.
    area.activateWindow();
    for (QDeadlineTimer deadline(5000); !pCombo->hasFocus() && !deadline.hasExpired();)
    {
        pCombo->setFocus();
        QTest::qWait(10);
    }
    ASSERT_TRUE(pCombo->hasFocus());
    SendWheel(pCombo, -120);
    EXPECT_EQ(pCombo->currentIndex(), 3) << "with the focus the wheel changes the value";

    // The opened list is wide enough for the longest item.
    EXPECT_GT(pCombo->PopupMinimumWidth(), QFontMetrics(pCombo->font()).boundingRect(QString(60, QLatin1Char('M'))).width());
}

TEST_F(SmallInputWidgets, LineEditTellsItsBuddyAndPresetDialogForm)
{
    QWidget window;
    auto* pLayout = new QVBoxLayout(&window);
    auto* pFirst = new CMyLineEdit;
    auto* pSecond = new CMyLineEdit;
    pLayout->addWidget(pFirst);
    pLayout->addWidget(pSecond);
    SBuddy buddy;
    pSecond->m_pBuddy = &buddy;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    pFirst->setFocus();
    pSecond->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(buddy.m_vecEdits, std::vector<QLineEdit*>{pSecond}) << "the buddy-less edit stays plain";

    CNewPresetDialog dialog(&window);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CNewPresetDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preset"));
    EXPECT_EQ(dialog.size(), QSize(400, 193));
    EXPECT_EQ(dialog.m_pUi->m_pCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.m_pUi->m_pOk->text(), QStringLiteral("OK"));
    EXPECT_NE(dialog.m_pUi->m_pDescription, nullptr);
}

TEST_F(SmallInputWidgets, MenuButtonCornerMark)
{
    QWidget frame;
    frame.resize(120, 40);
    auto* pButton = new CMenuButton(&frame);
    pButton->setFlat(true);
    pButton->setStyleSheet("background: black; border: none;");
    pButton->setGeometry(0, 0, 96, 36);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 30000));
    for (const bool bEnabled : {true, false})
    {
        pButton->setEnabled(bEnabled);
        const QImage image = pButton->grab().toImage();
        SaveTestArtifact(image, bEnabled ? "menu_button" : "menu_button_disabled");
        const int w = 96, h = 36, s = h / 6;
        const QRgb ink = bEnabled ? 0x7b7b7bu : 0x6b6b6bu;
        for (const QPoint& pt : {QPoint(w - 2, h - 2), QPoint(w - 2, h - 2 - s), QPoint(w - 2 - s, h - 2)})
            EXPECT_EQ(image.pixel(pt) & 0xffffffu, ink) << pt.x() << "," << pt.y();
        EXPECT_NE(image.pixel(w - 2, h - 3 - s) & 0xffffffu, ink) << "the vertical line ends at s";
        EXPECT_NE(image.pixel(w - 3 - s, h - 2) & 0xffffffu, ink) << "the horizontal line ends at s";
        EXPECT_NE(image.pixel(w - 1, h - 1) & 0xffffffu, ink);
    }
}
