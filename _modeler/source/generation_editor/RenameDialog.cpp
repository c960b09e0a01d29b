#include "generation_editor/RenameDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CRenameDialog::CRenameDialog(QWidget* pParent, const QString& strName, bool bMultiple) : QDialog(pParent)
{
    setObjectName("RenameDialog");
    setWindowTitle(bMultiple ? "Rename (multiple)" : "Rename");
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel("Name:", this));
    m_pNameEdit = new QLineEdit(strName, this);
    m_pNameEdit->selectAll();
    pLayout->addWidget(m_pNameEdit);
    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pLayout->addWidget(m_pButtons);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A blank name would leave the objects without one: OK waits for a name.
    auto fnUpdate = [this]() { m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(!GetName().isEmpty()); };
    connect(m_pNameEdit, &QLineEdit::textChanged, this, fnUpdate);
    fnUpdate();
    m_pNameEdit->setFocus();
}

QString CRenameDialog::GetName() const
{
    return m_pNameEdit->text().trimmed();
}
