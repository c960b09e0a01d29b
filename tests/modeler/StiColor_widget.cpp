// The colour row and the colour pop-up as real widgets: the pop-up opened from a row (title, place, form, ranges),
// a hue drag over two objects with its undo steps, "Reset color", a dropped colour, hiding and the next opening from
// another row; a gray and typed fractions; and the row letting go of the pop-up when the toolbox pools it anew.
#include "PropertyPaneTestKit.h"
#include "TestArtifacts.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/StiColor.h"
#include "widgets/ColorButton.h"

#include <QDropEvent>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// The pop-up, telling how many receivers its colorChanged has.
class CCountingColorDialog : public CMiniColorDialog
{
    public:
        int ColorReceivers() const { return receivers(SIGNAL(colorChanged(QColor))); }
};

class StiColorWidget : public ::testing::Test
{
    protected:
        StiColorWidget() { SetSharedMiniColorDialog(&m_dialog); }
        ~StiColorWidget() override { SetSharedMiniColorDialog(nullptr); }

        // A group with one colour row per property list, laid out in the shown toolbox.
        std::vector<CStiColor*> ShowRows(const std::vector<std::vector<OxaProperty*>>& vecRows)
        {
            std::vector<CStiColor*> vecResult = AddRowsGroup<CStiColor>(m_toolbox, "Colour", vecRows);
            m_toolbox.move(100, 100);
            m_toolbox.resize(420, 200);
            m_toolbox.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_toolbox, 30000));
            m_toolbox.viewport()->repaint();
            return vecResult;
        }
        OxaProperty* AddColor(CPaneObject& object, const std::string& strName, const QColor& color)
        {
            OxaProperty* pProperty = object.Add(strName, OxaProperty::eTypeColor);
            pProperty->SetInt(static_cast<int>(PropertyWordFromColor(color)));
            return pProperty;
        }
        static QColor ColorOf(OxaProperty* pProperty)
        {
            return ColorFromPropertyWord(static_cast<uint32_t>(pProperty->GetInt()));
        }
        static CColorButton* Swatch(CStiColor* pRow) { return qobject_cast<CColorButton*>(pRow->m_pWidget); }
        // A left press (and release) on a colour slider at x, halfway down.
        static void PressSlider(CColorSlider* pSlider, int x)
        {
            QTest::mousePress(pSlider, Qt::LeftButton, Qt::NoModifier, QPoint(x, pSlider->height() / 2));
            QTest::mouseRelease(pSlider, Qt::LeftButton, Qt::NoModifier, QPoint(x, pSlider->height() / 2));
        }
        int CountSteps(const std::string& strDescription) const
        {
            int n = 0;
            for (const CRecordingSysApp::SUndoStep& step : m_sysApp.GetUndoSteps())
                n += step.m_strDescription == strDescription ? 1 : 0;
            return n;
        }

        CPaneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CPaneObject m_aObjects[3];
        CScrollableToolbox m_toolbox;
        CCountingColorDialog m_dialog;
};
} // namespace

TEST_F(StiColorWidget, PopUpFromARowEditsEverySelectedObject)
{
    const QColor red(255, 0, 0);
    OxaProperty* pTint0 = AddColor(m_aObjects[0], "Tint", red);
    OxaProperty* pTint1 = AddColor(m_aObjects[1], "Tint", QColor(0, 255, 0));
    OxaProperty* pLeaf = AddColor(m_aObjects[2], "Leaf", QColor(10, 20, 30));
    const std::vector<CStiColor*> vecRows = ShowRows({{pTint0, pTint1}, {pLeaf}});
    CColorButton* pSwatch = Swatch(vecRows[0]);
    ASSERT_NE(pSwatch, nullptr);
    EXPECT_EQ(pSwatch->GetColor(), red) << "the first object's colour";
    EXPECT_EQ(pSwatch->geometry().left(), vecRows[0]->m_rcRow.left() + m_toolbox.m_nLabelWidth + 5);

    m_sysApp.Clear();
    QTest::mouseClick(pSwatch, Qt::LeftButton);
    ASSERT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Colour 1"));
    EXPECT_EQ(m_dialog.pos(), pSwatch->mapToGlobal(QPoint(0, pSwatch->height() - 1)));
    EXPECT_EQ(m_dialog.objectName(), QStringLiteral("MiniColorSelector"));
    EXPECT_EQ(m_dialog.minimumSize(), QSize(300, 175));
    SMiniColorSelectorForm& ui = *m_dialog.m_pUi;
    EXPECT_EQ(ui.m_pwHue->maximum(), 359);
    EXPECT_EQ(ui.m_pwBrightHue->maximum(), 359);
    for (CColorSlider* pSlider : {ui.m_pwSaturation, ui.m_pwValue, ui.m_pwRed, ui.m_pwGreen, ui.m_pwBlue, ui.m_pwGray})
    {
        EXPECT_EQ(pSlider->minimum(), 0);
        EXPECT_EQ(pSlider->maximum(), 255) << pSlider->objectName().toStdString();
    }
    EXPECT_EQ(ui.m_pwRed->value(), 255);
    EXPECT_EQ(ui.m_pwLast->GetColor(), red);
    EXPECT_EQ(ui.m_pwLast->toolTip(), QStringLiteral("Reset color"));
    EXPECT_EQ(m_dialog.ColorReceivers(), 1);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty()) << "opening changes nothing";

    // Five hue positions: one step per object at the first, five colours stored in each.
    m_sysApp.Clear();
    const int nPasses0 = m_aObjects[0].m_nPropertiesChanged;
    const int nPasses1 = m_aObjects[1].m_nPropertiesChanged;
    std::vector<QRgb> vecSeen;
    for (int k = 1; k <= 5; ++k)
    {
        PressSlider(ui.m_pwHue, k * ui.m_pwHue->width() / 6);
        const QRgb shown = m_dialog.GetColor().rgba();
        EXPECT_EQ(ColorOf(pTint0).rgba(), shown) << "position " << k;
        EXPECT_EQ(ColorOf(pTint1).rgba(), shown) << "position " << k;
        EXPECT_EQ(pSwatch->GetColor().rgba(), shown);
        vecSeen.push_back(shown);
    }
    EXPECT_EQ(CountSteps("property change"), 2);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 2u);
    EXPECT_EQ(m_aObjects[0].m_nPropertiesChanged, nPasses0 + 5);
    EXPECT_EQ(m_aObjects[1].m_nPropertiesChanged, nPasses1 + 5);
    for (size_t i = 1; i < vecSeen.size(); ++i)
        EXPECT_NE(vecSeen[i], vecSeen[i - 1]);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 5);

    // The picture: the current swatch shows the last hue, the hue slider its gradient.
    const QImage image = m_dialog.grab().toImage();
    SaveTestArtifact(image);
    const QPoint ptSpace = ui.m_pColorSpace->geometry().center() + ui.groupBox->pos();
    EXPECT_EQ(image.pixel(ptSpace) & 0xffffffu, vecSeen.back() & 0xffffffu);
    const QRect rcHue = ui.m_pwHue->geometry().translated(ui.groupBox->pos());
    const QColor hueStart(image.pixel(rcHue.left() + 4, rcHue.center().y()));
    const QColor hueMiddle(image.pixel(rcHue.center().x(), rcHue.center().y() + 3));
    EXPECT_GT(hueStart.red(), 200) << "the hue gradient starts red";
    EXPECT_GT(hueMiddle.blue(), 150) << "and passes through cyan";

    // "Reset color" goes back to the opening colour and sends it.
    m_sysApp.Clear();
    QTest::mouseClick(ui.m_pwLast, Qt::LeftButton);
    EXPECT_EQ(m_dialog.GetColor(), red);
    EXPECT_EQ(ColorOf(pTint0), red);
    EXPECT_EQ(ColorOf(pTint1), red);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());

    // Hiding ends the edit and lets go of every receiver.
    QSignalSpy spyDone(&m_dialog, &CMiniColorDialog::doneEditing);
    QTest::keyClick(&m_dialog, Qt::Key_Escape);
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(spyDone.count(), 1);
    EXPECT_EQ(m_dialog.ColorReceivers(), 0);

    // A colour dropped on the swatch changes both objects without a step.
    m_sysApp.Clear();
    QMimeData data;
    data.setColorData(QColor(0, 0, 255));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pSwatch, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pSwatch, &drop);
    EXPECT_EQ(ColorOf(pTint0), QColor(0, 0, 255));
    EXPECT_EQ(ColorOf(pTint1), QColor(0, 0, 255));
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());

    // Opened from the second row, the pop-up reaches only that row.
    QTest::mouseClick(Swatch(vecRows[1]), Qt::LeftButton);
    ASSERT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Colour 2"));
    EXPECT_EQ(m_dialog.GetColor(), QColor(10, 20, 30));
    m_sysApp.Clear();
    PressSlider(ui.m_pwGray, ui.m_pwGray->width() / 2);
    EXPECT_EQ(ColorOf(pTint0), QColor(0, 0, 255));
    const QColor leaf = ColorOf(pLeaf);
    EXPECT_EQ(leaf.red(), leaf.green());
    EXPECT_EQ(leaf.green(), leaf.blue());
    EXPECT_EQ(leaf.red(), ui.m_pwGray->value());
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u);

    // A second press while open connects the row once only.
    vecRows[1]->ButtonPressed();
    EXPECT_EQ(m_dialog.ColorReceivers(), 1);
    m_dialog.hide();
}

TEST_F(StiColorWidget, GrayAndTypedFractions)
{
    OxaProperty* pTint = AddColor(m_aObjects[0], "Tint", QColor(128, 128, 128));
    const std::vector<CStiColor*> vecRows = ShowRows({{pTint}});
    QTest::mouseClick(Swatch(vecRows[0]), Qt::LeftButton);
    ASSERT_TRUE(m_dialog.isVisible());
    SMiniColorSelectorForm& ui = *m_dialog.m_pUi;
    EXPECT_EQ(ui.m_pwHue->value(), 0);
    EXPECT_EQ(ui.m_pwSaturation->value(), 0);
    EXPECT_EQ(ui.m_pwValue->value(), 128);
    EXPECT_EQ(ui.m_pwGray->value(), 128);
    EXPECT_EQ(ui.m_pwBrightHue->value(), 0);
    EXPECT_EQ(ui.m_pwRedEdit->text(), QStringLiteral("0.502"));

    // Only S moved: still gray.
    PressSlider(ui.m_pwSaturation, ui.m_pwSaturation->width() * 3 / 4);
    EXPECT_EQ(ColorOf(pTint), QColor(128, 128, 128));
    EXPECT_EQ(ui.m_pwSaturation->value(), 0);

    // The bright-hue slider gives it a hue at full saturation and value.
    PressSlider(ui.m_pwBrightHue, ui.m_pwBrightHue->width() / 3);
    const QColor bright = ColorOf(pTint);
    EXPECT_EQ(bright.hsvSaturation(), 255);
    EXPECT_EQ(bright.value(), 255);
    EXPECT_EQ(ui.m_pwBrightHue->value(), bright.hsvHue());
    EXPECT_GT(ui.m_pwBrightHue->value(), 0);

    // Typed fractions are rounded to thousandths and limited to 1.
    // The field takes the focus once the pop-up's window is active (later under load): the Tab that ends the
    // entry must leave a field that has it.
    ui.m_pwRedEdit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.m_pwRedEdit->hasFocus(); }, 10000));
    ui.m_pwRedEdit->setText(QStringLiteral("0.12345"));
    QTest::keyClick(ui.m_pwRedEdit, Qt::Key_Tab);
    EXPECT_EQ(ui.m_pwRedEdit->text(), QStringLiteral("0.123"));
    EXPECT_NEAR(ColorOf(pTint).redF(), 0.123, 0.003);
    ui.m_pwValueEdit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.m_pwValueEdit->hasFocus(); }, 10000));
    ui.m_pwValueEdit->setText(QStringLiteral("2"));
    QTest::keyClick(ui.m_pwValueEdit, Qt::Key_Tab);
    EXPECT_EQ(ui.m_pwValueEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(ColorOf(pTint).value(), 255);
    m_dialog.hide();
}

TEST_F(StiColorWidget, ARowPooledAnewNoLongerHearsThePopUp)
{
    OxaProperty* pTint = AddColor(m_aObjects[0], "Tint", QColor(255, 0, 0));
    CStiColor* pRow = ShowRows({{pTint}}).front();
    QTest::mouseClick(Swatch(pRow), Qt::LeftButton);
    ASSERT_TRUE(m_dialog.isVisible());

    // The pane rebuilds under the open pop-up; the same pooled row now shows another object's colour.
    m_toolbox.Clear();
    EXPECT_EQ(m_dialog.ColorReceivers(), 0);
    OxaProperty* pOther = AddColor(m_aObjects[1], "Bark", QColor(0, 0, 255));
    CStiColor* pReused = ShowRows({{pOther}}).front();
    ASSERT_EQ(pReused, pRow) << "the pool hands out the same row";
    EXPECT_FALSE(pReused->m_bUndoPending);
    m_sysApp.Clear();
    PressSlider(m_dialog.m_pUi->m_pwGreen, m_dialog.m_pUi->m_pwGreen->width() / 2);
    EXPECT_EQ(ColorOf(pOther), QColor(0, 0, 255)) << "the pop-up's change does not reach the new property";
    EXPECT_EQ(ColorOf(pTint), QColor(255, 0, 0));
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    m_dialog.hide();
}
