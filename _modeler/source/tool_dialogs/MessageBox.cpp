#include "tool_dialogs/MessageBox.h"

#include "oxacommon/OxaSysApp.h"
#include "widgets/KeepWidgetOnScreen.h"
#include "widgets/MessageBoxFlags.h"
#include "widgets/SvgIconEngine.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace
{
struct SMessageBoxKind
{
        const char* m_szTitle;
        const char* m_szIcon;
        QColor m_color;
};

const SMessageBoxKind* MessageBoxKind(int eKind)
{
    static const SMessageBoxKind s_aKinds[] = {
        {"Information", "warning-circle", QColor("#477bda")},
        {"Question", "question", QColor(Qt::transparent)},
        {"Warning", "warning", QColor("#da9747")},
        {"Error", "warning-octagon", QColor("#da4747")},
    };
    return eKind >= 0 && eKind < 4 ? &s_aKinds[eKind] : nullptr;
}

bool IsMessageBoxBatch()
{
    return g_pSysApp != nullptr && g_pSysApp->IsBatchMode();
}

QWidget* MessageBoxParent()
{
    return dynamic_cast<QWidget*>(g_pSysApp);
}
} // namespace

CMessageBox::CMessageBox(QWidget* pOwner, int eKind, const QString& strText, int nButtons, int nDefault)
    : CClickAwayDialog(MessageBoxParent()), m_pOwner(pOwner), m_eKind(eKind), m_nButtons(nButtons),
      m_nDefault(nDefault)
{
    setObjectName("CMessageBox");
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->setSpacing(4);
    pLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_pGroupBox = new QGroupBox(this);
    m_pGroupBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto* pInner = new QHBoxLayout(m_pGroupBox);
    pInner->setContentsMargins(10, 10, 10, 10);
    pInner->setSpacing(10);
    pInner->setSizeConstraint(QLayout::SetMinimumSize);
    m_pIcon = new QPushButton(m_pGroupBox);
    m_pIcon->setObjectName("Icon");
    m_pIcon->setDefault(false);
    m_pIcon->setAutoDefault(false);
    m_pIcon->setFlat(true);
    m_pText = new QLabel(m_pGroupBox);
    m_pText->setObjectName("Text");
    m_pText->setWordWrap(true);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pText->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    pInner->addWidget(m_pIcon, 0);
    pInner->addWidget(m_pText, 1);
    pLayout->addWidget(m_pGroupBox);
    m_pButtonBox = new QDialogButtonBox(this);
    pLayout->addWidget(m_pButtonBox);
    connect(m_pButtonBox, SIGNAL(clicked(QAbstractButton*)), this, SLOT(ButtonClicked(QAbstractButton*)));

    if (const SMessageBoxKind* pKind = MessageBoxKind(eKind))
    {
        setWindowTitle(pKind->m_szTitle);
        m_pIcon->setIcon(MakeSvgIcon(pKind->m_szIcon, pKind->m_color));
        const int nSide = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        m_pIcon->setIconSize(QSize(nSide, nSide));
    }
    m_pText->setText(strText);
    m_pButtonBox->setStandardButtons(MessageBoxFlags::ToStandardButtons(nButtons));
    for (QAbstractButton* pButton : m_pButtonBox->buttons())
        if (auto* pPush = qobject_cast<QPushButton*>(pButton))
        {
            pPush->setDefault(false);
            pPush->setAutoDefault(false);
        }
    const QDialogButtonBox::StandardButton eDefault = MessageBoxFlags::ToStandardButton(nDefault);
    if (eDefault != QDialogButtonBox::NoButton)
        m_pDefaultButton = m_pButtonBox->button(eDefault);
    if (m_pDefaultButton != nullptr)
        m_pDefaultButton->setDefault(true);
}

int CMessageBox::AnswerInBatch(int eKind, const QString& strText, int nButtons, int nDefault)
{
    const char* szTag = eKind == 0 || eKind == 1 ? "<note>" : (eKind == 2 ? "<warning>" : (eKind == 3 ? "<error>" : ""));
    if (g_pSysApp != nullptr)
        g_pSysApp->Print("%s%s\n", szTag, strText.toUtf8().constData());
    const bool bShown = MessageBoxFlags::ToStandardButton(nDefault) != QDialogButtonBox::NoButton &&
                        (MessageBoxFlags::ToStandardButtons(nButtons) & MessageBoxFlags::ToStandardButton(nDefault));
    return bShown ? nDefault : 0;
}

int CMessageBox::ClickedFlag() const
{
    if (m_pClickedButton == nullptr)
        return 0;
    return MessageBoxFlags::FromStandardButton(m_pButtonBox->standardButton(m_pClickedButton));
}

int CMessageBox::Exec()
{
    m_pClickedButton = nullptr;
    if (IsMessageBoxBatch())
        return AnswerInBatch(m_eKind, m_pText->text(), m_nButtons, m_nDefault);
    exec();
    return ClickedFlag();
}

void CMessageBox::SetButtonText(int nFlag, const QString& strText)
{
    const QDialogButtonBox::StandardButton eButton = MessageBoxFlags::ToStandardButton(nFlag);
    if (QPushButton* pButton = eButton != QDialogButtonBox::NoButton ? m_pButtonBox->button(eButton) : nullptr)
        pButton->setText(strText);
}

int CMessageBox::Run(int eKind, QWidget* pOwner, const QString& strText, int nButtons, int nDefault)
{
    // A box that nobody can answer would wait for ever: batch work gets the default at once.
    if (IsMessageBoxBatch())
        return AnswerInBatch(eKind, strText, nButtons, nDefault);
    CMessageBox box(pOwner, eKind, strText, nButtons, nDefault);
    return box.Exec();
}

int CMessageBox::Information(QWidget* pOwner, const QString& strText, int nButtons, int nDefault)
{
    return Run(0, pOwner, strText, nButtons, nDefault);
}

int CMessageBox::Question(QWidget* pOwner, const QString& strText, int nButtons, int nDefault)
{
    return Run(1, pOwner, strText, nButtons, nDefault);
}

int CMessageBox::Warning(QWidget* pOwner, const QString& strText, int nButtons, int nDefault)
{
    return Run(2, pOwner, strText, nButtons, nDefault);
}

int CMessageBox::Error(QWidget* pOwner, const QString& strText, int nButtons, int nDefault)
{
    return Run(3, pOwner, strText, nButtons, nDefault);
}

void CMessageBox::ButtonClicked(QAbstractButton* pButton)
{
    m_pClickedButton = pButton;
    accept();
}

void CMessageBox::showEvent(QShowEvent* pEvent)
{
    // The layout shrinks the box to the height its wrapped text needs.
    resize(width(), 0);
    CClickAwayDialog::showEvent(pEvent);
    QPoint ptTopLeft;
    if (m_pOwner != nullptr)
    {
        const QRect rectOwner(m_pOwner->mapToGlobal(QPoint(0, 0)), m_pOwner->size());
        ptTopLeft = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), rectOwner).topLeft();
    }
    else
    {
        ptTopLeft = QCursor::pos() - QPoint(width() / 2, height() / 2);
    }
    move(ptTopLeft);
    KeepWidgetOnScreen(this);
    m_pButtonBox->setFocus(Qt::OtherFocusReason);
}

void CMessageBox::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key())
    {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_pClickedButton = m_pDefaultButton;
            pEvent->accept();
            accept();
            return;
        case Qt::Key_Escape:
        {
            const QDialogButtonBox::StandardButton eEscape =
                MessageBoxFlags::ToStandardButton(MessageBoxFlags::EscapeFlag(m_nButtons));
            m_pClickedButton = eEscape != QDialogButtonBox::NoButton ? m_pButtonBox->button(eEscape) : nullptr;
            pEvent->accept();
            reject();
            return;
        }
        default:
            CClickAwayDialog::keyPressEvent(pEvent);
    }
}
