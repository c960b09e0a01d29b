// The wrapping layout in a real widget: rows wrapped at the width, height for width, the style's spacing for -1,
// and hidden widgets taking no place.
#include "TestArtifacts.h"
#include "widgets/FlowLayout.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

namespace
{
// A container with five 60 x 20 coloured widgets in a flow layout with margins 0 and spacing 2.
class FlowLayoutWidget : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_container.setAutoFillBackground(true);
            m_container.setPalette(QPalette(QColor(255, 255, 255)));
            m_pLayout = new CFlowLayout(&m_container, 0, 2, 2);
            for (int i = 0; i < 5; ++i)
            {
                auto* pItem = new QWidget(&m_container);
                pItem->setFixedSize(60, 20);
                pItem->setAutoFillBackground(true);
                pItem->setPalette(QPalette(QColor(20, 60, 200)));
                m_pLayout->addWidget(pItem);
                m_vecItems.push_back(pItem);
            }
            m_container.resize(200, 60);
        }
        std::vector<QPoint> GetItemPositions() const
        {
            std::vector<QPoint> vecPositions;
            for (const QWidget* pItem : m_vecItems)
                vecPositions.push_back(pItem->pos());
            return vecPositions;
        }

        QWidget m_container;
        CFlowLayout* m_pLayout = nullptr;
        std::vector<QWidget*> m_vecItems;
};
} // namespace

TEST_F(FlowLayoutWidget, WrapsRowsAtTheWidth)
{
    m_container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_container, 30000));
    ASSERT_EQ(m_container.width(), 200);
    EXPECT_EQ(GetItemPositions(),
              (std::vector<QPoint>{{0, 0}, {62, 0}, {124, 0}, {0, 22}, {62, 22}}));
    EXPECT_TRUE(m_pLayout->hasHeightForWidth());
    EXPECT_EQ(m_pLayout->heightForWidth(200), 42);
    EXPECT_EQ(m_pLayout->heightForWidth(122), 64) << "two a row";
    EXPECT_EQ(m_pLayout->heightForWidth(40), 108) << "one a row; an item wider than the width keeps its row";

    const QImage image = m_container.grab().toImage();
    EXPECT_FALSE(SaveTestArtifact(image).isEmpty());
    EXPECT_EQ(image.pixelColor(30, 10), QColor(20, 60, 200));
    EXPECT_EQ(image.pixelColor(61, 10), QColor(255, 255, 255)) << "the spacing between items";
    EXPECT_EQ(image.pixelColor(90, 32), QColor(20, 60, 200)) << "the second row";
    EXPECT_EQ(image.pixelColor(150, 32), QColor(255, 255, 255)) << "the second row ends after two";
}

TEST_F(FlowLayoutWidget, HiddenWidgetsTakeNoPlace)
{
    m_vecItems[1]->hide();
    m_pLayout->setGeometry(QRect(0, 0, 200, 60));
    EXPECT_EQ(m_vecItems[2]->pos(), QPoint(62, 0));
    EXPECT_EQ(m_vecItems[4]->pos(), QPoint(0, 22));
}

TEST(FlowLayoutSpacing, MinusOneTakesTheStyleOrTheParentLayoutSpacing)
{
    QWidget container;
    auto* pLayout = new CFlowLayout(&container);
    EXPECT_EQ(pLayout->GetHorizontalSpacing(),
              container.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &container));
    EXPECT_EQ(pLayout->GetVerticalSpacing(),
              container.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &container));

    QWidget outer;
    auto* pOuterLayout = new QVBoxLayout(&outer);
    pOuterLayout->setSpacing(7);
    auto* pInner = new CFlowLayout(nullptr, 0, 3, -1);
    pOuterLayout->addLayout(pInner);
    EXPECT_EQ(pInner->GetHorizontalSpacing(), 3);
    EXPECT_EQ(pInner->GetVerticalSpacing(), 7);
}
