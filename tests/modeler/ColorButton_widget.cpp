// The colour button as a real widget: its swatch in pixels, colour drops and pastes that emit pasteColor, other
// data refused, and its click.
#include "TestArtifacts.h"
#include "widgets/ColorButton.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>

namespace
{
// Sends a drag entering the button and then its drop; answers whether the entering drag was accepted.
bool DropOnColorButton(CColorButton& button, const QMimeData& data)
{
    const QPoint ptCentre = button.rect().center();
    QDragEnterEvent enter(ptCentre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &enter);
    const bool bAccepted = enter.isAccepted();
    QDropEvent drop(QPointF(ptCentre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &drop);
    return bAccepted;
}

QColor TakePastedColor(QSignalSpy& spy)
{
    return spy.isEmpty() ? QColor() : qvariant_cast<QColor>(spy.takeFirst().at(0));
}
} // namespace

TEST(ColorButtonWidget, PaintsItsColourAsASwatch)
{
    CColorButton button(QColor(128, 128, 128));
    EXPECT_EQ(button.GetColor(), QColor(128, 128, 128));
    button.SetColor(QColor(200, 40, 20));
    EXPECT_EQ(button.GetColor(), QColor(200, 40, 20));
    button.resize(60, 30);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, 30000));
    const QImage image = button.grab().toImage();
    EXPECT_FALSE(SaveTestArtifact(image).isEmpty());
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_LE(std::abs(centre.red() - 200), 2);
    EXPECT_LE(std::abs(centre.green() - 40), 2);
    EXPECT_LE(std::abs(centre.blue() - 20), 2);
}

TEST(ColorButtonWidget, ColourDropsAndPastesEmitPasteColourOtherDataIsRefused)
{
    CColorButton button(QColor(128, 128, 128));
    button.resize(60, 30);
    QSignalSpy spy(&button, &CColorButton::pasteColor);

    QMimeData colourData;
    colourData.setColorData(QColor(10, 200, 30));
    EXPECT_TRUE(DropOnColorButton(button, colourData));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(TakePastedColor(spy), QColor(10, 200, 30));

    QMimeData textData;
    textData.setText("red");
    EXPECT_FALSE(DropOnColorButton(button, textData));
    EXPECT_TRUE(spy.isEmpty());

    auto* pClipboardData = new QMimeData; // the clipboard takes it over
    pClipboardData->setColorData(QColor(1, 2, 3));
    QApplication::clipboard()->setMimeData(pClipboardData);
    QTest::keyClick(&button, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(TakePastedColor(spy), QColor(1, 2, 3));

    QApplication::clipboard()->setText("not a colour");
    QTest::keyClick(&button, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(button.GetColor(), QColor(128, 128, 128)) << "the owner decides what a pasted colour does";
}

TEST(ColorButtonWidget, EmitsClicked)
{
    CColorButton button(QColor(128, 128, 128));
    button.resize(60, 30);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, 30000));
    QSignalSpy spy(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(spy.size(), 1);
}
