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
    update();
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
    m_pProgressBar->setValue(0);
    m_bCancelRequested = false;
    update();
}

void CExportProgressDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // Neither Escape nor Return, Enter or Space may end or cancel an export.
    pEvent->accept();
}
