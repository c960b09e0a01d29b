#include "property_pane/MiniColorDialog.h"

#include "shell/mainwindow.h"
#include "widgets/ColorButton.h"
#include "widgets/KeepWidgetOnScreen.h"
#include "widgets/SvgIconEngine.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------------------------
// Colour slider

CColorSlider::CColorSlider(Qt::Orientation eOrientation, QWidget* pParent) : QSlider(eOrientation, pParent) {}

int CColorSlider::ValueAt(Qt::Orientation eOrientation, const QPointF& ptMouse, const QSize& size, int nMinimum,
                          int nMaximum)
{
    const int x = static_cast<int>(std::lround(ptMouse.x()));
    const int y = static_cast<int>(std::lround(ptMouse.y()));
    const int nRange = nMaximum - nMinimum;
    if (eOrientation == Qt::Horizontal)
        return size.width() > 0 ? x * nRange / size.width() + nMinimum : nMinimum;
    return size.height() > 0 ? (size.height() - y) * nRange / size.height() + nMinimum : nMinimum;
}

void CColorSlider::SetStops(const std::vector<QColor>& vecStops)
{
    m_vecStops = vecStops;
    update();
}

void CColorSlider::mousePressEvent(QMouseEvent* pEvent)
{
    mouseMoveEvent(pEvent);
}

void CColorSlider::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!(pEvent->buttons() & Qt::LeftButton))
        return;
    setValue(ValueAt(orientation(), pEvent->position(), size(), minimum(), maximum()));
    pEvent->accept();
}

void CColorSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r(QPoint(0, 0), QPoint(width() - 2, height() - 2));
    const bool bHorizontal = orientation() == Qt::Horizontal;
    if (!m_vecStops.empty() && m_vecStops.front().alpha() < 255)
    {
        // A translucent gradient shows over white and gray squares climbing from the bottom.
        painter.fillRect(r, Qt::white);
        const int s = r.width() / 2;
        if (s > 0)
            for (int k = 0; k <= r.height() / s; ++k)
            {
                const int x = r.left() + (k % 2 == 0 ? 0 : s);
                painter.fillRect(QRect(QPoint(x, r.bottom() - (k + 1) * s), QPoint(x + s, r.bottom() - k * s)),
                                 Qt::gray);
            }
    }
    QLinearGradient gradient(QPointF(r.left(), r.bottom()),
                             bHorizontal ? QPointF(r.right(), r.bottom()) : QPointF(r.left(), r.top()));
    const size_t nStops = m_vecStops.size();
    for (size_t i = 0; i < nStops; ++i)
        gradient.setColorAt(nStops > 1 ? static_cast<double>(i) / static_cast<double>(nStops - 1) : 0.0, m_vecStops[i]);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(gradient);
    painter.drawRect(r);

    // The marker; the range is taken as starting at 0, as every slider of the pop-up does.
    const int nRange = maximum() - minimum();
    int p = 0;
    if (nRange != 0)
        p = bHorizontal ? (r.right() - r.left()) * value() / nRange
                        : r.bottom() - (r.bottom() - r.top()) * value() / nRange;
    if (p < 2)
        p = 1;
    const QLine line = bHorizontal ? QLine(p, r.top() + 1, p, r.bottom()) : QLine(r.left() + 1, p, r.right(), p);
    painter.setPen(QPen(Qt::darkGray, 3));
    painter.drawLine(line);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(line);
}

// ---------------------------------------------------------------------------------------------------------------
// Form

namespace
{
CColorSlider* MakeChannelSlider(QWidget* pParent, const char* szName, int nMaximum)
{
    auto* pSlider = new CColorSlider(Qt::Horizontal, pParent);
    pSlider->setObjectName(QString::fromLatin1(szName));
    pSlider->setRange(0, nMaximum);
    pSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pSlider->setMinimumSize(0, 0);
    return pSlider;
}

QLineEdit* MakeFractionEdit(QWidget* pParent, const char* szName, int nMinimumWidth)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(QString::fromLatin1(szName));
    pEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pEdit->setMinimumWidth(nMinimumWidth);
    return pEdit;
}

QLabel* MakeChannelLabel(QWidget* pParent, const char* szName, const char* szText)
{
    auto* pLabel = new QLabel(QString::fromLatin1(szText), pParent);
    pLabel->setObjectName(QString::fromLatin1(szName));
    return pLabel;
}

CColorButton* MakeSwatch(QWidget* pParent, const char* szName)
{
    auto* pSwatch = new CColorButton(Qt::gray, pParent);
    pSwatch->setObjectName(QString::fromLatin1(szName));
    pSwatch->setAcceptDrops(true);
    pSwatch->setText(QString());
    return pSwatch;
}
} // namespace

void SMiniColorSelectorForm::Setup(QDialog* pDialog)
{
    pDialog->setObjectName(QStringLiteral("MiniColorSelector"));
    pDialog->resize(300, 175);
    pDialog->setMinimumSize(300, 175);
    pDialog->setWindowTitle(QStringLiteral("Edit Color"));

    verticalLayout_2 = new QVBoxLayout(pDialog);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(4);
    verticalLayout_2->setContentsMargins(4, 4, 4, 4);
    groupBox = new QGroupBox(pDialog);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setTitle(QString());
    verticalLayout_2->addWidget(groupBox);
    verticalLayout = new QVBoxLayout(groupBox);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(8);
    verticalLayout->setContentsMargins(4, 4, 4, 4);

    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(4);
    const QMargins margins = gridLayout_2->contentsMargins();
    gridLayout_2->setContentsMargins(0, margins.top(), margins.right(), margins.bottom());
    m_pColorSpace = MakeSwatch(groupBox, "m_pColorSpace");
    gridLayout_2->addWidget(m_pColorSpace, 0, 0, 2, 1);
    m_pwLast = MakeSwatch(groupBox, "m_pwLast");
    m_pwLast->setMinimumSize(0, 0);
    m_pwLast->setMaximumSize(16777215, 16777215);
    m_pwLast->setStyleSheet(QString());
    m_pwLast->setAutoDefault(false);
    m_pwLast->setToolTip(QStringLiteral("Reset color"));
    m_pwLast->setIcon(MakeSvgIcon(QStringLiteral("clock-counter-clockwise")));
    gridLayout_2->addWidget(m_pwLast, 0, 1, 2, 1);
    m_pwBrightHue = new CColorSlider(Qt::Horizontal, groupBox);
    m_pwBrightHue->setObjectName(QStringLiteral("m_pwBrightHue"));
    m_pwBrightHue->setRange(0, 359);
    m_pwBrightHue->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout_2->addWidget(m_pwBrightHue, 0, 2);
    m_pwGray = new CColorSlider(Qt::Horizontal, groupBox);
    m_pwGray->setObjectName(QStringLiteral("m_pwGray"));
    m_pwGray->setRange(0, 255);
    m_pwGray->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout_2->addWidget(m_pwGray, 1, 2);
    gridLayout_2->setRowStretch(0, 1);
    gridLayout_2->setColumnStretch(2, 1);
    verticalLayout->addLayout(gridLayout_2);

    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(4);
    struct SRow
    {
            QLabel*& m_pLabel;
            const char* m_szLabelName;
            const char* m_szText;
            CColorSlider*& m_pSlider;
            const char* m_szSliderName;
            int m_nMaximum;
            QLineEdit*& m_pEdit;
            const char* m_szEditName;
            int m_nEditWidth;
    };
    const SRow aRows[] = {
        {label, "label", "H", m_pwHue, "m_pwHue", 359, m_pwHueEdit, "m_pwHueEdit", 20},
        {label_2, "label_2", "S", m_pwSaturation, "m_pwSaturation", 255, m_pwSaturationEdit, "m_pwSaturationEdit", 50},
        {label_3, "label_3", "V", m_pwValue, "m_pwValue", 255, m_pwValueEdit, "m_pwValueEdit", 50},
        {label_4, "label_4", "R", m_pwRed, "m_pwRed", 255, m_pwRedEdit, "m_pwRedEdit", 50},
        {label_5, "label_5", "G", m_pwGreen, "m_pwGreen", 255, m_pwGreenEdit, "m_pwGreenEdit", 50},
        {label_6, "label_6", "B", m_pwBlue, "m_pwBlue", 255, m_pwBlueEdit, "m_pwBlueEdit", 50},
    };
    int nRow = 0;
    for (const SRow& row : aRows)
    {
        row.m_pLabel = MakeChannelLabel(groupBox, row.m_szLabelName, row.m_szText);
        row.m_pSlider = MakeChannelSlider(groupBox, row.m_szSliderName, row.m_nMaximum);
        row.m_pEdit = MakeFractionEdit(groupBox, row.m_szEditName, row.m_nEditWidth);
        gridLayout->addWidget(row.m_pLabel, nRow, 0);
        gridLayout->addWidget(row.m_pSlider, nRow, 1);
        gridLayout->addWidget(row.m_pEdit, nRow, 2);
        ++nRow;
    }
    gridLayout->setColumnStretch(1, 100);
    gridLayout->setColumnStretch(2, 1);
    verticalLayout->addLayout(gridLayout, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Colour maths

namespace
{
QString FractionText(double dFraction)
{
    return QString::number(dFraction, 'g', 3);
}

std::vector<QColor> RgbRamp(const QColor& from, const QColor& to)
{
    return {from, to};
}
} // namespace

CMiniColorDialog::SControls CMiniColorDialog::ComputeControls(const QColor& colorIn)
{
    SControls controls;
    // An invalid colour (a dialog not opened yet) shows as opaque black.
    QColor color = colorIn.isValid() ? colorIn.toRgb() : QColor(0, 0, 0);
    QColor h = color.toHsv();
    if (h.hsvHue() < 0)
    {
        h = QColor::fromHsv(0, h.hsvSaturation(), h.value(), h.alpha());
        color = h.toRgb();
        color.setAlpha(h.alpha());
    }
    controls.m_cColor = color;
    controls.m_cHsv = h;
    const int r = color.red(), g = color.green(), b = color.blue();
    const int nHue = h.hsvHue(), s = h.hsvSaturation(), v = h.value();
    controls.m_nRed = r;
    controls.m_nGreen = g;
    controls.m_nBlue = b;
    controls.m_nHue = nHue;
    controls.m_nSaturation = color.hsvSaturation();
    controls.m_nValue = color.value();
    controls.m_strRed = FractionText(color.redF());
    controls.m_strGreen = FractionText(color.greenF());
    controls.m_strBlue = FractionText(color.blueF());
    controls.m_strHue = FractionText(h.hsvHueF());
    controls.m_strSaturation = FractionText(h.hsvSaturationF());
    controls.m_strValue = FractionText(h.valueF());
    controls.m_vecRedStops = RgbRamp(QColor(0, g, b), QColor(255, g, b));
    controls.m_vecGreenStops = RgbRamp(QColor(r, 0, b), QColor(r, 255, b));
    controls.m_vecBlueStops = RgbRamp(QColor(r, g, 0), QColor(r, g, 255));
    for (int k = 0; k <= 6; ++k)
        controls.m_vecHueStops.push_back(QColor::fromHsv((60 * k) % 360, s, v));
    controls.m_vecSaturationStops = {QColor::fromHsv(nHue, 0, v), QColor::fromHsv(nHue, 255, v)};
    controls.m_vecValueStops = {QColor::fromHsv(nHue, s, 0), QColor::fromHsv(nHue, s, 255)};
    controls.m_nGray = r == g && g == b ? r : 0;
    controls.m_nBrightHue = s == 255 && v == 255 ? nHue : 0;
    return controls;
}

QColor CMiniColorDialog::WithChannel(const QColor& colorIn, EChannel eChannel, int nValue)
{
    // Kept as RGB throughout: a colour held as HSV would keep a hue a gray does not have.
    QColor color = colorIn.toRgb();
    const int a = color.alpha();
    switch (eChannel)
    {
        case eRed:
            color.setRed(nValue);
            return color;
        case eGreen:
            color.setGreen(nValue);
            return color;
        case eBlue:
            color.setBlue(nValue);
            return color;
        case eHue:
            return QColor::fromHsv(nValue, color.hsvSaturation(), color.value(), a).toRgb();
        case eSaturation:
            return QColor::fromHsv(color.hsvHue(), nValue, color.value(), a).toRgb();
        case eValue:
            return QColor::fromHsv(color.hsvHue(), color.hsvSaturation(), nValue, a).toRgb();
        case eBrightHue:
            return QColor::fromHsv(nValue, 255, 255, a).toRgb();
        case eGray:
            return QColor(nValue, nValue, nValue, a);
    }
    return color;
}

QColor CMiniColorDialog::WithFraction(const QColor& colorIn, EChannel eChannel, float fFraction)
{
    QColor color = colorIn.toRgb();
    const float a = color.alphaF();
    switch (eChannel)
    {
        case eRed:
            color.setRedF(fFraction);
            return color;
        case eGreen:
            color.setGreenF(fFraction);
            return color;
        case eBlue:
            color.setBlueF(fFraction);
            return color;
        case eHue:
            return QColor::fromHsvF(fFraction, color.hsvSaturationF(), color.valueF(), a).toRgb();
        case eSaturation:
            return QColor::fromHsvF(color.hsvHueF(), fFraction, color.valueF(), a).toRgb();
        case eValue:
            return QColor::fromHsvF(color.hsvHueF(), color.hsvSaturationF(), fFraction, a).toRgb();
        default:
            return color;
    }
}

float CMiniColorDialog::ReadUnitEdit(QString& strText)
{
    bool bNumber = false;
    float x = strText.trimmed().toFloat(&bNumber);
    if (!bNumber || std::isnan(x))
        x = 0.0f;
    x = std::floor(x * 1000.0f + 0.5f) / 1000.0f;
    x = std::clamp(x, 0.0f, 1.0f);
    strText = QString::number(x, 'g', 6);
    return x;
}

// ---------------------------------------------------------------------------------------------------------------
// Dialog

CMiniColorDialog::CMiniColorDialog(QWidget* pParent) : CClickAwayDialog(pParent), m_pUi(new SMiniColorSelectorForm)
{
    m_pUi->Setup(this);
    std::vector<QColor> vecBright;
    for (int k = 0; k <= 6; ++k)
        vecBright.push_back(QColor::fromHsv((60 * k) % 360, 255, 255));
    m_pUi->m_pwBrightHue->SetStops(vecBright);
    m_pUi->m_pwGray->SetStops({QColor(0, 0, 0), QColor(255, 255, 255)});

    connect(m_pUi->m_pwRed, SIGNAL(valueChanged(int)), this, SLOT(SetRed(int)));
    connect(m_pUi->m_pwGreen, SIGNAL(valueChanged(int)), this, SLOT(SetGreen(int)));
    connect(m_pUi->m_pwBlue, SIGNAL(valueChanged(int)), this, SLOT(SetBlue(int)));
    connect(m_pUi->m_pwHue, SIGNAL(valueChanged(int)), this, SLOT(SetHue(int)));
    connect(m_pUi->m_pwSaturation, SIGNAL(valueChanged(int)), this, SLOT(SetSaturation(int)));
    connect(m_pUi->m_pwValue, SIGNAL(valueChanged(int)), this, SLOT(SetValue(int)));
    connect(m_pUi->m_pwBrightHue, SIGNAL(valueChanged(int)), this, SLOT(SetBrightHue(int)));
    connect(m_pUi->m_pwGray, SIGNAL(valueChanged(int)), this, SLOT(SetGray(int)));
    connect(m_pUi->m_pwRedEdit, SIGNAL(editingFinished()), this, SLOT(SetRed()));
    connect(m_pUi->m_pwGreenEdit, SIGNAL(editingFinished()), this, SLOT(SetGreen()));
    connect(m_pUi->m_pwBlueEdit, SIGNAL(editingFinished()), this, SLOT(SetBlue()));
    connect(m_pUi->m_pwHueEdit, SIGNAL(editingFinished()), this, SLOT(SetHue()));
    connect(m_pUi->m_pwSaturationEdit, SIGNAL(editingFinished()), this, SLOT(SetSaturation()));
    connect(m_pUi->m_pwValueEdit, SIGNAL(editingFinished()), this, SLOT(SetValue()));
    connect(m_pUi->m_pwLast, SIGNAL(clicked()), this, SLOT(LastClicked()));
    UpdateControls();
}

CMiniColorDialog::~CMiniColorDialog()
{
    delete m_pUi;
}

void CMiniColorDialog::UpdateControls()
{
    m_bUpdating = true;
    const SControls controls = ComputeControls(m_cColor);
    m_cColor = controls.m_cColor;
    SMiniColorSelectorForm& ui = *m_pUi;
    ui.m_pwRed->setValue(controls.m_nRed);
    ui.m_pwGreen->setValue(controls.m_nGreen);
    ui.m_pwBlue->setValue(controls.m_nBlue);
    ui.m_pwHue->setValue(controls.m_nHue);
    ui.m_pwSaturation->setValue(controls.m_nSaturation);
    ui.m_pwValue->setValue(controls.m_nValue);
    ui.m_pwRedEdit->setText(controls.m_strRed);
    ui.m_pwGreenEdit->setText(controls.m_strGreen);
    ui.m_pwBlueEdit->setText(controls.m_strBlue);
    ui.m_pwHueEdit->setText(controls.m_strHue);
    ui.m_pwSaturationEdit->setText(controls.m_strSaturation);
    ui.m_pwValueEdit->setText(controls.m_strValue);
    ui.m_pwRed->SetStops(controls.m_vecRedStops);
    ui.m_pwGreen->SetStops(controls.m_vecGreenStops);
    ui.m_pwBlue->SetStops(controls.m_vecBlueStops);
    ui.m_pwHue->SetStops(controls.m_vecHueStops);
    ui.m_pwSaturation->SetStops(controls.m_vecSaturationStops);
    ui.m_pwValue->SetStops(controls.m_vecValueStops);
    ui.m_pwGray->setValue(controls.m_nGray);
    ui.m_pwBrightHue->setValue(controls.m_nBrightHue);
    ui.m_pColorSpace->SetColor(m_cColor);
    m_bUpdating = false;
    update();
    emit colorChanged(m_cColor);
}

void CMiniColorDialog::ApplySlider(EChannel eChannel, int nValue)
{
    if (m_bUpdating)
        return;
    m_cColor = WithChannel(m_cColor, eChannel, nValue);
    UpdateControls();
}

void CMiniColorDialog::ApplyField(EChannel eChannel, QLineEdit* pEdit)
{
    if (m_bUpdating)
        return;
    QString strText = pEdit->text();
    const float fFraction = ReadUnitEdit(strText);
    m_bUpdating = true;
    pEdit->setText(strText);
    m_bUpdating = false;
    m_cColor = WithFraction(m_cColor, eChannel, fFraction);
    UpdateControls();
}

void CMiniColorDialog::SetRed(int nValue)
{
    ApplySlider(eRed, nValue);
}

void CMiniColorDialog::SetGreen(int nValue)
{
    ApplySlider(eGreen, nValue);
}

void CMiniColorDialog::SetBlue(int nValue)
{
    ApplySlider(eBlue, nValue);
}

void CMiniColorDialog::SetHue(int nValue)
{
    ApplySlider(eHue, nValue);
}

void CMiniColorDialog::SetSaturation(int nValue)
{
    ApplySlider(eSaturation, nValue);
}

void CMiniColorDialog::SetValue(int nValue)
{
    ApplySlider(eValue, nValue);
}

void CMiniColorDialog::SetBrightHue(int nValue)
{
    ApplySlider(eBrightHue, nValue);
}

void CMiniColorDialog::SetGray(int nValue)
{
    ApplySlider(eGray, nValue);
}

void CMiniColorDialog::SetRed()
{
    ApplyField(eRed, m_pUi->m_pwRedEdit);
}

void CMiniColorDialog::SetGreen()
{
    ApplyField(eGreen, m_pUi->m_pwGreenEdit);
}

void CMiniColorDialog::SetBlue()
{
    ApplyField(eBlue, m_pUi->m_pwBlueEdit);
}

void CMiniColorDialog::SetHue()
{
    ApplyField(eHue, m_pUi->m_pwHueEdit);
}

void CMiniColorDialog::SetSaturation()
{
    ApplyField(eSaturation, m_pUi->m_pwSaturationEdit);
}

void CMiniColorDialog::SetValue()
{
    ApplyField(eValue, m_pUi->m_pwValueEdit);
}

void CMiniColorDialog::LastClicked()
{
    m_cColor = m_pUi->m_pwLast->GetColor();
    UpdateControls();
}

void CMiniColorDialog::Open(const char* szTitle, const QColor& color, QObject* pReceiver, const char* szSlot,
                            const QPoint& ptGlobal)
{
    m_cColor = color.toRgb();
    UpdateControls();
    m_pUi->m_pwLast->SetColor(color);
    setWindowTitle(szTitle != nullptr ? QString::fromUtf8(szTitle) : QString());
    move(ptGlobal);
    KeepWidgetOnScreen(this);
    showNormal();
    raise();
    activateWindow();
    setFocus();
    // A second press of the same swatch while the events below run must not connect its row twice.
    if (pReceiver != nullptr && szSlot != nullptr)
        connect(this, SIGNAL(colorChanged(QColor)), pReceiver, szSlot, Qt::UniqueConnection);
    QCoreApplication::processEvents();
}

void CMiniColorDialog::mousePressEvent(QMouseEvent* pEvent)
{
    CClickAwayDialog::mousePressEvent(pEvent);
}

void CMiniColorDialog::keyPressEvent(QKeyEvent* pEvent)
{
    CClickAwayDialog::keyPressEvent(pEvent);
}

void CMiniColorDialog::hideEvent(QHideEvent* pEvent)
{
    emit doneEditing();
    disconnect(this, SIGNAL(colorChanged(QColor)), nullptr, nullptr);
    disconnect(this, SIGNAL(doneEditing()), nullptr, nullptr);
    CClickAwayDialog::hideEvent(pEvent);
}

// ---------------------------------------------------------------------------------------------------------------
// The shared pop-up

namespace
{
QPointer<CMiniColorDialog>& SharedDialogOverride()
{
    static QPointer<CMiniColorDialog> s_pDialog;
    return s_pDialog;
}
} // namespace

CMiniColorDialog* GetSharedMiniColorDialog()
{
    if (CMiniColorDialog* pDialog = SharedDialogOverride())
        return pDialog;
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        return pMainWindow->m_pMiniColorDialog;
    return nullptr;
}

void SetSharedMiniColorDialog(CMiniColorDialog* pDialog)
{
    SharedDialogOverride() = pDialog;
}
