// The plain functions of the simple, colour and multi-group rows, without widgets: where the controls go in a row,
// a Color property's word as a QColor, what the colour pop-up's controls show for a colour, how its sliders and
// fields change it, and the value a press sets on a colour slider.
#include "property_pane/MiniColorDialog.h"
#include "property_pane/PropertyRowGeometry.h"
#include "property_pane/StiColor.h"

#include <QColor>
#include <gtest/gtest.h>

namespace
{
// A row of the property pane at x 30 (indented), 400 wide, with a label column of 100 pixels.
const QRect c_rcRow(QPoint(30, 40), QPoint(429, 59));
SRowWidths Widths(float fScale = 1.0f)
{
    SRowWidths widths;
    widths.m_nLabelWidth = 100;
    widths.m_nRightMargin = 10;
    widths.m_nValueMargin = 50;
    widths.m_fScale = fScale;
    return widths;
}

// A colour as the four numbers a test compares.
std::vector<int> Rgba(const QColor& color)
{
    return {color.red(), color.green(), color.blue(), color.alpha()};
}
} // namespace

TEST(PropertyRowGeometry, ValueAreasOfTheRows)
{
    const QRect rcValue = GetRowValueArea(c_rcRow, Widths(), false);
    EXPECT_EQ(rcValue, QRect(QPoint(30 + 100 + 5, 41), QPoint(429 - 60, 58)));
    // The narrow area leaves the randomize column (20 scaled + 4) free; only the 20 follows the scale.
    EXPECT_EQ(GetRowValueArea(c_rcRow, Widths(), true).right(), 429 - 60 - 24);
    EXPECT_EQ(GetRowValueArea(c_rcRow, Widths(2.0f), true).right(), 429 - 60 - 44);
    EXPECT_EQ(GetRowValueArea(c_rcRow, Widths(2.0f), true).left(), 135) << "the label column is scaled already";

    // The check box sits one pixel further left and spans 23 scaled pixels.
    const QRect rcBox = GetCheckBoxArea(c_rcRow, Widths());
    EXPECT_EQ(rcBox.left(), 30 + 100 + 4);
    EXPECT_EQ(rcBox.right(), 30 + 100 + 27);
    EXPECT_EQ(rcBox.top(), 41);
    EXPECT_EQ(rcBox.bottom(), 58);
    EXPECT_EQ(GetCheckBoxArea(c_rcRow, Widths(2.0f)).right(), 30 + 100 + 4 + 46);

    // A file or folder field is 22 pixels narrower than a text field; its button takes the last 20 pixels.
    const QRect rcNarrow = GetRowValueArea(c_rcRow, Widths(), true);
    QRect rcField, rcButton;
    SplitBrowseArea(rcNarrow, rcField, rcButton);
    EXPECT_EQ(rcField.width(), rcNarrow.width() - 22);
    EXPECT_EQ(rcField.left(), rcNarrow.left());
    EXPECT_EQ(rcButton.width(), 20);
    EXPECT_EQ(rcButton.right(), rcNarrow.right());
    EXPECT_EQ(rcButton.top(), rcNarrow.top());
    EXPECT_EQ(rcButton.bottom(), rcNarrow.bottom());
    EXPECT_LT(rcField.right(), rcButton.left());

    // The UV patch button starts at the label column of the view, not of the indented row.
    const QRect rcPatch = GetUvPatchButtonArea(c_rcRow, Widths());
    EXPECT_EQ(rcPatch, QRect(QPoint(105, 41), QPoint(rcValue.right(), 58)));
}

TEST(PropertyRowGeometry, MultiGroupButtons)
{
    QRect rcAdd, rcRemove;
    GetMultiGroupButtonAreas(c_rcRow, 1.0f, rcAdd, rcRemove);
    EXPECT_EQ(rcAdd.size(), QSize(17, 17));
    EXPECT_EQ(rcRemove.size(), QSize(17, 17));
    EXPECT_EQ(rcAdd.right(), c_rcRow.right() - 16);
    EXPECT_EQ(rcAdd.bottom(), c_rcRow.bottom());
    EXPECT_EQ(c_rcRow.right() - rcRemove.left(), 56);
    EXPECT_EQ(rcRemove.top(), rcAdd.top());
    // At twice the scale the squares double and the gap with them.
    GetMultiGroupButtonAreas(c_rcRow, 2.0f, rcAdd, rcRemove);
    EXPECT_EQ(rcAdd.size(), QSize(33, 33));
    EXPECT_EQ(c_rcRow.right() - rcRemove.left(), 112);
}

TEST(ColorRowMaths, PropertyWordAndQtColourSwapRedAndBlue)
{
    EXPECT_EQ(ColorFromPropertyWord(0xFF0000FFu).name(QColor::HexArgb), QStringLiteral("#ffff0000"));
    EXPECT_EQ(PropertyWordFromColor(QColor(255, 0, 0)), 0xFF0000FFu);
    const uint32_t uiWord = 0x80102030u; // alpha 0x80, blue 0x10, green 0x20, red 0x30
    const QColor color = ColorFromPropertyWord(uiWord);
    EXPECT_EQ(Rgba(color), (std::vector<int>{0x30, 0x20, 0x10, 0x80}));
    EXPECT_EQ(PropertyWordFromColor(color), uiWord);
}

TEST(MiniColorMaths, ControlsOfGrayAndRed)
{
    const CMiniColorDialog::SControls gray = CMiniColorDialog::ComputeControls(QColor(128, 128, 128));
    EXPECT_EQ(gray.m_nHue, 0);
    EXPECT_EQ(gray.m_nSaturation, 0);
    EXPECT_EQ(gray.m_nValue, 128);
    EXPECT_EQ(gray.m_nGray, 128);
    EXPECT_EQ(gray.m_nBrightHue, 0);
    EXPECT_EQ(gray.m_strRed, QStringLiteral("0.502"));
    EXPECT_EQ(gray.m_strHue, QStringLiteral("0"));
    EXPECT_EQ(Rgba(gray.m_cColor), (std::vector<int>{128, 128, 128, 255}));
    // Moving S or V of a gray keeps it gray: it has no hue to saturate.
    const QColor saturated = CMiniColorDialog::WithChannel(gray.m_cColor, CMiniColorDialog::eSaturation, 200);
    EXPECT_EQ(Rgba(saturated), (std::vector<int>{128, 128, 128, 255}));
    EXPECT_EQ(Rgba(CMiniColorDialog::WithChannel(gray.m_cColor, CMiniColorDialog::eValue, 40)),
              (std::vector<int>{40, 40, 40, 255}));

    const CMiniColorDialog::SControls red = CMiniColorDialog::ComputeControls(QColor(255, 0, 0));
    EXPECT_EQ(red.m_nBrightHue, 0);
    EXPECT_EQ(red.m_nGray, 0);
    EXPECT_EQ(red.m_nSaturation, 255);
    EXPECT_EQ(red.m_strRed, QStringLiteral("1"));
    EXPECT_EQ(red.m_strGreen, QStringLiteral("0"));
    ASSERT_EQ(red.m_vecHueStops.size(), 7u);
    EXPECT_EQ(red.m_vecHueStops.front(), red.m_vecHueStops.back()) << "the hue gradient ends where it starts";
    EXPECT_EQ(red.m_vecHueStops[2], QColor::fromHsv(120, 255, 255));
    EXPECT_EQ(Rgba(red.m_vecGreenStops.back()), (std::vector<int>{255, 255, 0, 255}));
    EXPECT_EQ(Rgba(red.m_vecBlueStops.front()), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Rgba(red.m_vecRedStops.front()), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(red.m_vecSaturationStops.front(), QColor::fromHsv(0, 0, 255));
    EXPECT_EQ(red.m_vecValueStops.back(), QColor::fromHsv(0, 255, 255));

    // A fully saturated, full-value colour shows its hue on the bright-hue slider; a duller one does not.
    EXPECT_EQ(CMiniColorDialog::ComputeControls(QColor::fromHsv(200, 255, 255)).m_nBrightHue, 200);
    EXPECT_EQ(CMiniColorDialog::ComputeControls(QColor::fromHsv(200, 255, 254)).m_nBrightHue, 0);
    EXPECT_EQ(CMiniColorDialog::ComputeControls(QColor::fromHsv(200, 254, 255)).m_nBrightHue, 0);
}

TEST(MiniColorMaths, SlidersAndFieldsSetOneChannel)
{
    const QColor base(10, 20, 30, 40);
    using D = CMiniColorDialog;
    EXPECT_EQ(Rgba(D::WithChannel(base, D::eRed, 200)), (std::vector<int>{200, 20, 30, 40}));
    EXPECT_EQ(Rgba(D::WithChannel(base, D::eGreen, 200)), (std::vector<int>{10, 200, 30, 40}));
    EXPECT_EQ(Rgba(D::WithChannel(base, D::eBlue, 200)), (std::vector<int>{10, 20, 200, 40}));
    EXPECT_EQ(Rgba(D::WithChannel(base, D::eGray, 77)), (std::vector<int>{77, 77, 77, 40}));
    EXPECT_EQ(Rgba(D::WithChannel(base, D::eBrightHue, 120)), (std::vector<int>{0, 255, 0, 40}));
    // Hue keeps saturation and value; saturation and value keep the hue.
    const QColor red(255, 0, 0);
    EXPECT_EQ(Rgba(D::WithChannel(red, D::eHue, 240)), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(D::WithChannel(red, D::eSaturation, 0).hsvSaturation(), 0);
    EXPECT_EQ(D::WithChannel(QColor::fromHsv(60, 255, 255), D::eValue, 128).hsvHue(), 60);
    EXPECT_EQ(D::WithChannel(QColor::fromHsv(60, 255, 255), D::eSaturation, 128).hsvHue(), 60);

    EXPECT_EQ(D::WithFraction(base, D::eRed, 1.0f).red(), 255);
    EXPECT_EQ(D::WithFraction(base, D::eGreen, 0.0f).green(), 0);
    EXPECT_EQ(D::WithFraction(base, D::eBlue, 1.0f).blue(), 255);
    EXPECT_EQ(D::WithFraction(red, D::eHue, 1.0f / 3.0f).hsvHue(), 120);
    EXPECT_EQ(D::WithFraction(red, D::eSaturation, 0.5f).hsvSaturation(), 128);
    EXPECT_EQ(D::WithFraction(red, D::eValue, 0.5f).value(), 128);
    EXPECT_EQ(D::WithFraction(base, D::eRed, 1.0f).alpha(), 40);
}

TEST(MiniColorMaths, ReadUnitEditRoundsLimitsAndRewrites)
{
    struct SCase
    {
            const char* m_szText;
            float m_fValue;
            const char* m_szShown;
    };
    const SCase aCases[] = {
        {"0.12345", 0.123f, "0.123"}, {"2", 1.0f, "1"},   {"abc", 0.0f, "0"},    {"-0.5", 0.0f, "0"},
        {" 0.5 ", 0.5f, "0.5"},       {"0.9996", 1.0f, "1"}, {"0.0004", 0.0f, "0"}, {"", 0.0f, "0"},
        {"0.0005", 0.001f, "0.001"},  {"nan", 0.0f, "0"},
    };
    for (const SCase& c : aCases)
    {
        QString strText = QString::fromLatin1(c.m_szText);
        EXPECT_FLOAT_EQ(CMiniColorDialog::ReadUnitEdit(strText), c.m_fValue) << c.m_szText;
        EXPECT_EQ(strText, QString::fromLatin1(c.m_szShown)) << c.m_szText;
    }
}

TEST(MiniColorMaths, ColorSliderValueUnderTheMouse)
{
    // A press at x 100 on a 200-pixel red slider sets red 127.
    EXPECT_EQ(CColorSlider::ValueAt(Qt::Horizontal, QPointF(100, 5), QSize(200, 12), 0, 255), 127);
    EXPECT_EQ(CColorSlider::ValueAt(Qt::Horizontal, QPointF(99.5, 5), QSize(200, 12), 0, 255), 127)
        << "halves round away from zero";
    EXPECT_EQ(CColorSlider::ValueAt(Qt::Horizontal, QPointF(0, 5), QSize(200, 12), 0, 359), 0);
    EXPECT_EQ(CColorSlider::ValueAt(Qt::Horizontal, QPointF(200, 5), QSize(200, 12), 0, 359), 359);
    EXPECT_EQ(CColorSlider::ValueAt(Qt::Horizontal, QPointF(250, 5), QSize(200, 12), 0, 255), 318)
        << "beyond the end: QSlider clamps it";
    EXPECT_EQ(CColorSlider::ValueAt(Qt::Horizontal, QPointF(50, 5), QSize(200, 12), 100, 300), 150);
    // Vertical sliders count from the bottom.
    EXPECT_EQ(CColorSlider::ValueAt(Qt::Vertical, QPointF(5, 0), QSize(12, 100), 0, 255), 255);
    EXPECT_EQ(CColorSlider::ValueAt(Qt::Vertical, QPointF(5, 75), QSize(12, 100), 0, 255), 63);
    EXPECT_EQ(CColorSlider::ValueAt(Qt::Horizontal, QPointF(5, 5), QSize(0, 0), 0, 255), 0) << "no size";
}
