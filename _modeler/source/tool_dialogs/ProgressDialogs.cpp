#include "tool_dialogs/ProgressDialogs.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace
{
// The export progress bar's least width, in average characters of the status text.
constexpr int c_nBarCharacters = 28;
} // namespace

int ExportProgressBarValue(float fFraction)
{
    if (std::isnan(fFraction))
        fFraction = 1.0f;
    fFraction = std::clamp(fFraction, 0.0f, 1.0f);
    return static_cast<int>(fFraction * 10000.0f);
}

CProgressDialog::CProgressDialog(QWidget* pParent, int nMaximum, bool bWithCancel)
    : QDialog(pParent, Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_bIndeterminate(nMaximum <= 0)
{
    setWindowModality(Qt::WindowModal);
    setFixedSize(250, bWithCancel ? 110 : 75);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(6, 6, 6, 6);
    m_pText = new QLabel(this);
    m_pText->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(m_pText);
    m_pProgressBar = new QProgressBar(this);
    // A range of 0 to 0 is Qt's busy bar.
    m_pProgressBar->setRange(0, std::max(nMaximum, 0));
    m_pProgressBar->setTextVisible(false);
    pLayout->addWidget(m_pProgressBar);
    if (bWithCancel)
    {
        m_pCancelButton = new QPushButton(tr("Cancel"), this);
        connect(m_pCancelButton, SIGNAL(clicked()), this, SLOT(Cancel()));
        pLayout->addWidget(m_pCancelButton);
    }
}

void CProgressDialog::SetValue(int nValue)
{
    if (!m_bIndeterminate)
        m_pProgressBar->setValue(nValue);
}

void CProgressDialog::SetText(const QString& strText)
{
    m_pText->setText(strText);
}

void CProgressDialog::Cancel()
{
    m_bCancelled = true;
}

CExportProgressDialog::CExportProgressDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName("CExportProgressDialog");
    setWindowTitle("Exporting");
    setWindowModality(Qt::ApplicationModal);
    m_bCloseOnDeactivate = false;
    m_bCloseOnReturn = false;

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->setSpacing(4);
    pLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_pGroupBox = new QGroupBox(this);
    m_pGroupBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto* pInner = new QVBoxLayout(m_pGroupBox);
    pInner->setContentsMargins(4, 4, 4, 4);
    pInner->setSpacing(10);
    pInner->setSizeConstraint(QLayout::SetMinimumSize);
    m_pText = new QLabel(m_pGroupBox);
    m_pText->setObjectName("Text");
    m_pText->setAlignment(Qt::AlignCenter);
    m_pText->setWordWrap(false);
    m_pText->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    pInner->addWidget(m_pText);
    m_pProgressBar = new QProgressBar(m_pGroupBox);
    m_pProgressBar->setRange(0, 10000);
    m_pProgressBar->setTextVisible(false);
    // A bar as wide as a short status reads, so that the window does not jump at every longer one.
    m_pProgressBar->setMinimumWidth(m_pText->fontMetrics().averageCharWidth() * c_nBarCharacters);
    pInner->addWidget(m_pProgressBar);
    pLayout->addWidget(m_pGroupBox);
    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_pButtonBox->setCenterButtons(true);
    connect(m_pButtonBox, SIGNAL(rejected()), this, SLOT(Cancel()));
    pLayout->addWidget(m_pButtonBox);
}

void CExportProgressDialog::SetCurrentMessage(QString strMessage)
{
    m_pText->setText(strMessage);
    FitToText();
    update();
}

void CExportProgressDialog::FitToText()
{
    // The layouts would grow the window only once their posted request is handled, and an export's stage may run
    // for seconds before events are: the window takes the size its text needs at once, inner layout first (its
    // minimum is what the outer one reads), growing about its centre and never shrinking. Activating the outer
    // layout may already enlarge the window (to its new minimum), so the centre is taken before.
    const QRect rectBefore = geometry();
    m_pGroupBox->layout()->activate();
    layout()->activate();
    const QSize sizeNeeded = rectBefore.size().expandedTo(minimumSizeHint()).expandedTo(minimumSize());
    resize(sizeNeeded);
    if (isVisible() && sizeNeeded != rectBefore.size())
        move(rectBefore.center().x() - sizeNeeded.width() / 2, rectBefore.center().y() - sizeNeeded.height() / 2);
}

void CExportProgressDialog::SetCurrent(float fPercentage)
{
    m_pProgressBar->setValue(ExportProgressBarValue(fPercentage));
    update();
}

void CExportProgressDialog::Cancel()
{
    m_bCancelRequested = true;
}

void CExportProgressDialog::Reset()
{
    m_pText->setText("Exporting mesh");
    FitToText();
    m_pProgressBar->setValue(0);
    m_bCancelRequested = false;
    update();
}

void CExportProgressDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // Neither Escape nor Return, Enter or Space may end or cancel an export.
    pEvent->accept();
}
