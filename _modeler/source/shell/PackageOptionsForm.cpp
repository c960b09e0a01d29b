#include "shell/PackageOptionsForm.h"

#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
QLabel* MakeLabel(QWidget* pParent, const char* szName, const char* szText)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setObjectName(QString::fromLatin1(szName));
    pLabel->setText(QString::fromLatin1(szText));
    return pLabel;
}

QCheckBox* MakeCheckBox(QWidget* pParent, const char* szName, bool bChecked)
{
    auto* pCheck = new QCheckBox(pParent);
    pCheck->setObjectName(QString::fromLatin1(szName));
    pCheck->setChecked(bChecked);
    return pCheck;
}
} // namespace

void Ui_SaveAsDialog::setupUi(QDialog* pDialog)
{
    if (pDialog->objectName().isEmpty())
        pDialog->setObjectName(QStringLiteral("SaveAsDialog"));
    pDialog->resize(387, 159);
    pDialog->setWindowTitle(QStringLiteral("Package Options"));
    verticalLayout = new QVBoxLayout(pDialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(4, 4, 4, 4);

    m_pCopy = new QGroupBox(pDialog);
    m_pCopy->setObjectName(QStringLiteral("m_pCopy"));
    m_pCopy->setCheckable(false);
    formLayout = new QFormLayout(m_pCopy);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    formLayout->setHorizontalSpacing(4);
    formLayout->setVerticalSpacing(4);
    formLayout->setContentsMargins(4, 4, 4, 4);

    label_4 = MakeLabel(m_pCopy, "label_4", "Compress");
    m_pCompress = MakeCheckBox(m_pCopy, "m_pCompress", false);
    formLayout->addRow(label_4, m_pCompress);
    label = MakeLabel(m_pCopy, "label", "Bake texture adjustments");
    m_pBake = MakeCheckBox(m_pCopy, "m_pBake", false);
    formLayout->addRow(label, m_pBake);
    label_5 = MakeLabel(m_pCopy, "label_5", "Maintain subdirectories");
    m_pMaintainSubdirectories = MakeCheckBox(m_pCopy, "m_pMaintainSubdirectories", true);
    formLayout->addRow(label_5, m_pMaintainSubdirectories);

    label_2 = MakeLabel(m_pCopy, "label_2", "Clamp texture size");
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(4);
    m_pClamp = MakeCheckBox(m_pCopy, "m_pClamp", false);
    horizontalLayout->addWidget(m_pClamp);
    m_pClampSize = new CDoubleSpinBox(m_pCopy);
    m_pClampSize->setObjectName(QStringLiteral("m_pClampSize"));
    m_pClampSize->setDecimals(0);
    m_pClampSize->setRange(128.0, 8192.0);
    m_pClampSize->setValue(1024.0);
    m_pClampSize->setEnabled(false);
    horizontalLayout->addWidget(m_pClampSize, 1);
    formLayout->addRow(label_2, horizontalLayout);

    label_3 = MakeLabel(m_pCopy, "label_3", "Change texture format");
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(4);
    m_pFormat = MakeCheckBox(m_pCopy, "m_pFormat", false);
    horizontalLayout_2->addWidget(m_pFormat);
    m_pFormatType = new QComboBox(m_pCopy);
    m_pFormatType->setObjectName(QStringLiteral("m_pFormatType"));
    m_pFormatType->addItems({"BMP", "EXR", "JPEG", "PNG", "TGA", "TIFF"});
    m_pFormatType->setCurrentText(QStringLiteral("PNG"));
    m_pFormatType->setEnabled(false);
    horizontalLayout_2->addWidget(m_pFormatType, 1);
    formLayout->addRow(label_3, horizontalLayout_2);
    formLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    verticalLayout->addWidget(m_pCopy);

    buttonBox = new QDialogButtonBox(pDialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    QObject::connect(m_pClamp, &QCheckBox::toggled, m_pClampSize, &QWidget::setEnabled);
    QObject::connect(m_pFormat, &QCheckBox::toggled, m_pFormatType, &QWidget::setEnabled);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, pDialog, &QDialog::reject);
}
