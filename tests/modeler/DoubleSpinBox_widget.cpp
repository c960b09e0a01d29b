// The numeric field with drag-to-change as a real widget: clamping to its range, a press-drag-release on its text
// stepping the value within the range and the soft limits, and the one EndSpin of every StartSpin, also when the
// drag ends without a release.
#include "TestArtifacts.h"
#include "widgets/DoubleSpinBox.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace
{
// Sends a mouse event to the box's text field, as the pointer at the global point.
void SendSpinMouse(CDoubleSpinBox& box, QEvent::Type eType, const QPoint& ptGlobal, Qt::MouseButton eButton,
                   Qt::MouseButtons buttons)
{
    QLineEdit* pEdit = box.findChild<QLineEdit*>();
    const QPointF ptLocal = pEdit->mapFromGlobal(QPointF(ptGlobal));
    QMouseEvent event(eType, ptLocal, QPointF(ptGlobal), eButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(pEdit, &event);
}

// Records StartSpin, EndSpin and each valueChanged in the order they come.
struct SSpinRecorder
{
        explicit SSpinRecorder(CDoubleSpinBox& box)
        {
            QObject::connect(&box, &CDoubleSpinBox::StartSpin, [this] { m_vecEvents.push_back("start"); });
            QObject::connect(&box, &CDoubleSpinBox::EndSpin, [this] { m_vecEvents.push_back("end"); });
            QObject::connect(&box, &QDoubleSpinBox::valueChanged,
                             [this](double dValue) { m_vecEvents.push_back(QString::number(dValue).toStdString()); });
        }
        std::vector<std::string> m_vecEvents;
};

class DoubleSpinBoxWidget : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_pBox = std::make_unique<CDoubleSpinBox>();
            m_pBox->setDecimals(2);
            m_pBox->setRange(0.0, 10.0);
            m_pBox->setSingleStep(1.0);
            m_pBox->setValue(7.0);
            m_pBox->resize(120, 28);
            m_pBox->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pBox.get(), 30000));
            m_ptPress = m_pBox->mapToGlobal(QPoint(20, 14));
        }
        // Pressed at m_ptPress, then moved up by nPixels (down when negative).
        void PressAndDrag(int nPixels)
        {
            SendSpinMouse(*m_pBox, QEvent::MouseButtonPress, m_ptPress, Qt::LeftButton, Qt::LeftButton);
            SendSpinMouse(*m_pBox, QEvent::MouseMove, m_ptPress - QPoint(0, nPixels), Qt::NoButton, Qt::LeftButton);
        }
        void Release(int nPixels)
        {
            SendSpinMouse(*m_pBox, QEvent::MouseButtonRelease, m_ptPress - QPoint(0, nPixels), Qt::LeftButton,
                          Qt::NoButton);
        }

        std::unique_ptr<CDoubleSpinBox> m_pBox;
        QPoint m_ptPress;
};
} // namespace

TEST(DoubleSpinBoxFresh, ClampsToTheDefaultRange)
{
    CDoubleSpinBox box;
    box.setValue(150.0);
    EXPECT_DOUBLE_EQ(box.value(), 99.99);
    box.setValue(-3.0);
    EXPECT_DOUBLE_EQ(box.value(), 0.0);
    EXPECT_DOUBLE_EQ(box.GetSoftMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(box.GetSoftMaximum(), 99.99);
}

TEST_F(DoubleSpinBoxWidget, DragUpStepsToTheMaximumBetweenOneStartAndOneEnd)
{
    SSpinRecorder recorder(*m_pBox);
    const int nPixels = 5 * CDoubleSpinBox::c_nPixelsPerStep;
    PressAndDrag(nPixels);
    EXPECT_TRUE(m_pBox->IsSpinning());
    Release(nPixels);
    EXPECT_EQ(recorder.m_vecEvents, (std::vector<std::string>{"start", "8", "9", "10", "end"}));
    EXPECT_DOUBLE_EQ(m_pBox->value(), 10.0);
    EXPECT_FALSE(m_pBox->IsSpinning());
    EXPECT_FALSE(SaveTestArtifact(m_pBox->grab().toImage()).isEmpty());
}

TEST_F(DoubleSpinBoxWidget, DragStaysWithinTheSoftLimitsAndFollowsTheMouseBack)
{
    m_pBox->SetSoftLimits(8.0, 5.0); // given in either order
    EXPECT_DOUBLE_EQ(m_pBox->GetSoftMinimum(), 5.0);
    EXPECT_DOUBLE_EQ(m_pBox->GetSoftMaximum(), 8.0);
    SSpinRecorder recorder(*m_pBox);
    PressAndDrag(-4 * CDoubleSpinBox::c_nPixelsPerStep);
    // Held at the soft minimum on the way down; travelling back up steps up again, to the soft maximum.
    SendSpinMouse(*m_pBox, QEvent::MouseMove, m_ptPress - QPoint(0, -2 * CDoubleSpinBox::c_nPixelsPerStep),
                  Qt::NoButton, Qt::LeftButton);
    SendSpinMouse(*m_pBox, QEvent::MouseMove, m_ptPress - QPoint(0, 2 * CDoubleSpinBox::c_nPixelsPerStep),
                  Qt::NoButton, Qt::LeftButton);
    Release(0);
    EXPECT_EQ(recorder.m_vecEvents, (std::vector<std::string>{"start", "6", "5", "6", "7", "8", "end"}));
}

TEST_F(DoubleSpinBoxWidget, EveryStartGetsOneEndWhenTheDragEndsWithoutARelease)
{
    SSpinRecorder recorder(*m_pBox);
    PressAndDrag(CDoubleSpinBox::c_nPixelsPerStep);
    m_pBox->hide();
    EXPECT_EQ(recorder.m_vecEvents, (std::vector<std::string>{"start", "8", "end"}));
    EXPECT_FALSE(m_pBox->IsSpinning());
    Release(CDoubleSpinBox::c_nPixelsPerStep); // a late release ends nothing more
    EXPECT_EQ(recorder.m_vecEvents.size(), 3u);

    m_pBox->show();
    recorder.m_vecEvents.clear();
    PressAndDrag(0);
    m_pBox->setEnabled(false);
    EXPECT_EQ(recorder.m_vecEvents, (std::vector<std::string>{"start", "end"}));

    m_pBox->setEnabled(true);
    recorder.m_vecEvents.clear();
    PressAndDrag(0);
    m_pBox.reset();
    EXPECT_EQ(recorder.m_vecEvents, (std::vector<std::string>{"start", "end"}));
}
