// The click slider, level-of-detail slider, thumb wheel and wheel with numeric field as real widgets under
// hand-made mouse events (the left button held while dragging), with pictures of the painted ones.
#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "property_pane/Sliders.h"
#include "widgets/DoubleSpinBox.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
class CShiftSysApp : public CNeutralSysApp
{
    public:
        bool IsShiftDown() override { return m_bShift; }
        std::string GetApplicationDir() override { return QCoreApplication::applicationDirPath().toStdString() + "/"; }
        bool m_bShift = false;
};

void SendMouse(QWidget& widget, QEvent::Type eType, int x, Qt::MouseButton eButton, Qt::MouseButtons buttons)
{
    const QPointF pt(x, widget.height() / 2);
    QMouseEvent event(eType, pt, widget.mapToGlobal(pt), eButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

class SlidersWidget : public ::testing::Test
{
    protected:
        CShiftSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(SlidersWidget, ThumbWheelCountsPixelsAndWholeSteps)
{
    CThumbWheel wheel;
    wheel.resize(100, 20);
    QSignalSpy spyStart(&wheel, &CThumbWheel::SignalStartSpin);
    QSignalSpy spyEnd(&wheel, &CThumbWheel::SignalEndSpin);
    std::vector<int> vecDeltas;
    int nSteps = 0;
    QObject::connect(&wheel, &CThumbWheel::SignalValueChanged, [&](int nDelta) {
        vecDeltas.push_back(nDelta);
        nSteps += wheel.GetStepCount();
    });
    SendMouse(wheel, QEvent::MouseButtonPress, 10, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(spyStart.count(), 1);
    for (int x = 19; x <= 55; x += 9) // 9, 9, 9, 9, 9: 45 pixels
        SendMouse(wheel, QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton);
    int nSum = 0;
    for (int n : vecDeltas)
        nSum += n;
    EXPECT_EQ(nSum, 45);
    EXPECT_EQ(nSteps, 2);
    EXPECT_EQ(wheel.GetRemainder(), 5);
    SendMouse(wheel, QEvent::MouseMove, 71, Qt::NoButton, Qt::LeftButton); // 16 more: 21 > 20
    EXPECT_EQ(nSteps, 3);
    EXPECT_EQ(wheel.GetRemainder(), 1);
    EXPECT_EQ(wheel.GetTotalRotation(), 61);

    m_sysApp.m_bShift = true;
    SendMouse(wheel, QEvent::MouseMove, 74, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(vecDeltas.back(), 30) << "Shift multiplies by ten";
    EXPECT_EQ(wheel.GetStepCount(), 1);
    m_sysApp.m_bShift = false;

    SendMouse(wheel, QEvent::MouseButtonRelease, 74, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(spyEnd.count(), 1);
    const size_t nMoves = vecDeltas.size();
    SendMouse(wheel, QEvent::MouseMove, 90, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(vecDeltas.size(), nMoves) << "no turning after the release";

    wheel.PutToRest();
    EXPECT_EQ(wheel.GetTotalRotation(), 0);
    EXPECT_EQ(wheel.GetRemainder(), 0);
    EXPECT_FALSE(wheel.IsPressed());

    // Exactly one step's worth stays in the remainder (it may reach +-20); one pixel more makes the step.
    SendMouse(wheel, QEvent::MouseButtonPress, 10, Qt::LeftButton, Qt::LeftButton);
    SendMouse(wheel, QEvent::MouseMove, 30, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(wheel.GetStepCount(), 0);
    EXPECT_EQ(wheel.GetRemainder(), 20);
    SendMouse(wheel, QEvent::MouseMove, 31, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(wheel.GetStepCount(), 1);
    SendMouse(wheel, QEvent::MouseMove, 10, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(wheel.GetRemainder(), -20);
    EXPECT_EQ(wheel.GetStepCount(), 0) << "leftward too";
    SendMouse(wheel, QEvent::MouseButtonRelease, 10, Qt::LeftButton, Qt::NoButton);
}

TEST_F(SlidersWidget, ClickSliderJumpsToThePress)
{
    CClickSlider slider(Qt::Horizontal);
    slider.setRange(0, 1000);
    slider.resize(201, 20);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider, 30000));
    QSignalSpy spyPressed(&slider, &QSlider::sliderPressed);
    QSignalSpy spyMoved(&slider, &QSlider::sliderMoved);
    slider.setValue(500);
    SendMouse(slider, QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(slider.value(), 0) << "far left: the minimum";
    EXPECT_GE(spyPressed.count(), 1);
    EXPECT_GE(spyMoved.count(), 1);
    SendMouse(slider, QEvent::MouseMove, 200, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(slider.value(), static_cast<int>(1000 * 200.0 / 202.0 + 0.5)) << "far right: nearly the maximum";
    SendMouse(slider, QEvent::MouseButtonRelease, 200, Qt::LeftButton, Qt::NoButton);
}

TEST_F(SlidersWidget, LodSliderPaintsRampsAndMarkerOnlyWithTwoLevels)
{
    QWidget frame;
    frame.setAutoFillBackground(true);
    frame.setPalette(QPalette(QColor(0, 0, 0)));
    frame.resize(204, 24);
    auto* pLod = new CLodSlider(&frame);
    pLod->setOrientation(Qt::Horizontal);
    pLod->setRange(0, 10000);
    pLod->setGeometry(2, 2, 200, 20);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 30000));
    auto brightPixels = [&frame](const char* szCase) {
        const QImage image = frame.grab().toImage();
        SaveTestArtifact(image, szCase);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) > 20 ? 1 : 0;
        return n;
    };
    pLod->SetLevelCount(1);
    EXPECT_EQ(brightPixels("lod_one_level"), 0) << "nothing painted";
    pLod->SetLevelCount(4);
    pLod->setValue(5000);
    EXPECT_GT(brightPixels("lod_four_levels"), 200);
    // The marker: a bright vertical line at (5000 / 10000) * (W - 3) + 2 = 99 inside the slider.
    const QImage image = pLod->grab().toImage();
    EXPECT_GT(qGray(image.pixel(99, 10)), 150);
}

TEST_F(SlidersWidget, WheelWithNumberKeepsTheFieldRange)
{
    CThumbWheelNumber number;
    number.m_pNumber->setRange(0.0, 1.0);
    number.m_pNumber->setValue(0.5);
    number.resize(200, 24);
    number.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&number, 30000));
    EXPECT_FALSE(number.m_pReset->isVisible()) << "hidden until a reset value is shown";
    EXPECT_EQ(number.m_pReset->objectName(), QStringLiteral("ThumbwheelReset"));
    QSignalSpy spy(&number, &CThumbWheelNumber::ValueChanged);
    CThumbWheel& wheel = *number.m_pWheel;
    SendMouse(wheel, QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 30; ++i)
        SendMouse(wheel, QEvent::MouseMove, i % 2 == 0 ? 40 : 2, Qt::NoButton, Qt::LeftButton);
    m_sysApp.m_bShift = true;
    for (int i = 0; i < 10; ++i)
    {
        SendMouse(wheel, QEvent::MouseMove, 40, Qt::NoButton, Qt::LeftButton);
        EXPECT_LE(number.m_pNumber->value(), 1.0);
    }
    EXPECT_DOUBLE_EQ(number.m_pNumber->value(), 1.0);
    for (int i = 0; i < 10; ++i)
    {
        SendMouse(wheel, QEvent::MouseMove, 2, Qt::NoButton, Qt::LeftButton);
        EXPECT_GE(number.m_pNumber->value(), 0.0);
    }
    EXPECT_DOUBLE_EQ(number.m_pNumber->value(), 0.0);
    m_sysApp.m_bShift = false;
    SendMouse(wheel, QEvent::MouseButtonRelease, 2, Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(spy.count(), 0);

    number.m_fResetValue = 0.25f;
    number.m_pReset->show();
    number.m_pReset->click();
    EXPECT_DOUBLE_EQ(number.m_pNumber->value(), 0.25);
    SaveTestArtifact(number.grab().toImage(), "wheel_with_number");
}
