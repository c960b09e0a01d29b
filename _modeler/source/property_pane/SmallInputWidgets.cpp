#include "property_pane/SmallInputWidgets.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

CMyLineEdit::CMyLineEdit(QWidget* pParent) : QLineEdit(pParent)
{
}

void CMyLineEdit::focusInEvent(QFocusEvent* pEvent)
{
    QLineEdit::focusInEvent(pEvent);
    if (m_pBuddy != nullptr)
        m_pBuddy->OnLineEditFocusIn(this);
}

CNoWheelComboBox::CNoWheelComboBox(QWidget* pParent) : QComboBox(pParent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMaxVisibleItems(100);
}

void CNoWheelComboBox::wheelEvent(QWheelEvent* pEvent)
{
    if (hasFocus())
        QComboBox::wheelEvent(pEvent);
    else
        pEvent->ignore(); // the enclosing pane scrolls instead
}

int CNoWheelComboBox::PopupMinimumWidth() const
{
    const QFontMetrics metrics(font());
    int w = 0;
    for (int i = 0; i < count(); ++i)
        w = std::max(w, metrics.boundingRect(itemText(i)).width());
    const QMargins margins = contentsMargins();
    return w + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + view()->autoScrollMargin() + margins.left() +
           margins.right() + 2 * metrics.averageCharWidth();
}

void CNoWheelComboBox::showPopup()
{
    if (QAbstractItemView* pView = view())
    {
        pView->setSizePolicy(QSizePolicy::MinimumExpanding, pView->sizePolicy().verticalPolicy());
        pView->setMinimumWidth(PopupMinimumWidth());
    }
    if (isEditable() && lineEdit() != nullptr)
        lineEdit()->deselect();
    QComboBox::showPopup();
}

bool CNoWheelComboBox::eventFilter(QObject*, QEvent*)
{
    return false;
}

void Ui_CNewPresetDialog::setupUi(QDialog* pDialog)
{
    pDialog->setObjectName(QStringLiteral("CNewPresetDialog"));
    pDialog->setWindowTitle(QStringLiteral("Preset"));
    pDialog->resize(400, 193);
    auto* pLayout = new QVBoxLayout(pDialog);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(10, 10, 10, 10);
    auto* pForm = new QFormLayout();
    pForm->setHorizontalSpacing(5);
    pForm->setVerticalSpacing(5);
    QMargins formMargins = pForm->contentsMargins();
    formMargins.setLeft(0);
    pForm->setContentsMargins(formMargins);
    m_pName = new QLineEdit(pDialog);
    m_pName->setObjectName(QStringLiteral("m_pName"));
    pForm->addRow(QStringLiteral("Name"), m_pName);
    m_pDescription = new QPlainTextEdit(pDialog);
    m_pDescription->setObjectName(QStringLiteral("m_pDescription"));
    pForm->addRow(QStringLiteral("Description"), m_pDescription);
    pLayout->addLayout(pForm, 1);
    auto* pButtons = new QHBoxLayout();
    pButtons->setSpacing(5);
    pButtons->addStretch(1);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), pDialog);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    m_pOk = new QPushButton(QStringLiteral("OK"), pDialog);
    m_pOk->setObjectName(QStringLiteral("m_pOk"));
    pButtons->addWidget(m_pCancel);
    pButtons->addWidget(m_pOk);
    pLayout->addLayout(pButtons);
}

CNewPresetDialog::CNewPresetDialog(QWidget* pParent) : CClickAwayDialog(pParent), m_pUi(new Ui_CNewPresetDialog)
{
    m_pUi->setupUi(this);
}

CNewPresetDialog::~CNewPresetDialog()
{
    delete m_pUi;
}
