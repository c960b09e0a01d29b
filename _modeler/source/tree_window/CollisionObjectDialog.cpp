/*
 * Builds the widgets of the collision dialog in code and gives them their starting values. setupUi
 * works from top to bottom: the clear box, the capsule group, the sphere group, then the buttons.
 * The helpers in the unnamed namespace fill the two groups row by row. Each created object gets a
 * Qt parent, directly or when its layout is added, so the dialog deletes them all and the fields
 * only point at them. The signals are connected last, when all the children exist and have their
 * names.
 */
#include "tree_window/CollisionObjectDialog.h"

#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
// The context string is part of the lookup key, so a translation filed under another context is
// not found and the source text comes back unchanged.
QString Tr(const char* szText)
{
    return QCoreApplication::translate("CollisionObjectDialog", szText);
}

QFormLayout* MakeFormLayout(QGroupBox* pBox, const char* szName)
{
    // Passing the box to the constructor installs the layout on it, so the box must not have a
    // layout yet.
    auto* pLayout = new QFormLayout(pBox);
    pLayout->setObjectName(QString::fromLatin1(szName));
    pLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    pLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pLayout->setHorizontalSpacing(6);
    pLayout->setVerticalSpacing(4);
    pLayout->setContentsMargins(6, 0, 6, 6);
    return pLayout;
}

// Fills the left column of a row. The row number ties a label to its field, so both calls must
// pass the same nRow.
QLabel* AddLabel(QGroupBox* pBox, QFormLayout* pLayout, int nRow, const char* szName, const char* szText)
{
    auto* pLabel = new QLabel(pBox);
    pLabel->setObjectName(QString::fromLatin1(szName));
    pLabel->setText(Tr(szText));
    pLayout->setWidget(nRow, QFormLayout::LabelRole, pLabel);
    return pLabel;
}

// A negative nDecimals and a dStep of 0 or less both mean that the widget's own default stays. The
// number rows pass 0 decimals and step 0.0, the percentage rows -1 and 0.05. No minimum is set
// here.
CDoubleSpinBox* AddSpinBox(QGroupBox* pBox, QFormLayout* pLayout, int nRow, const char* szName, int nDecimals,
                           double dMaximum, double dStep, double dValue)
{
    auto* pSpin = new CDoubleSpinBox(pBox);
    pSpin->setObjectName(QString::fromLatin1(szName));
    if (nDecimals >= 0)
        pSpin->setDecimals(nDecimals);
    pSpin->setMaximum(dMaximum);
    if (dStep > 0.0)
        pSpin->setSingleStep(dStep);
    // Set after the decimals and the maximum, so that the starting value meets its final limits.
    pSpin->setValue(dValue);
    pLayout->setWidget(nRow, QFormLayout::FieldRole, pSpin);
    return pSpin;
}

// The box has no text of its own, since the label in the same row names it, and it starts
// unchecked.
QCheckBox* AddCheckBox(QGroupBox* pBox, QFormLayout* pLayout, int nRow, const char* szName)
{
    auto* pCheck = new QCheckBox(pBox);
    pCheck->setObjectName(QString::fromLatin1(szName));
    pLayout->setWidget(nRow, QFormLayout::FieldRole, pCheck);
    return pCheck;
}
} // namespace

// Call it once for each dialog and before using any of the fields, which are null until then.
void Ui_CollisionObjectDialog::setupUi(QDialog* pDialog)
{
    // A name that the caller has already given to the dialog is kept.
    if (pDialog->objectName().isEmpty())
        pDialog->setObjectName(QStringLiteral("CollisionObjectDialog"));
    pDialog->resize(322, 279);
    pDialog->setMinimumSize(0, 0);
    pDialog->setMaximumSize(65555, 65555);
    pDialog->setWindowTitle(Tr("Generate Collision Objects"));

    verticalLayout = new QVBoxLayout(pDialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(4, 10, 4, 4);

    // Made without a parent; addLayout below hands it over to verticalLayout. The two expanding
    // spacers around the check box keep it centred.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pwClear = new QCheckBox(pDialog);
    m_pwClear->setObjectName(QStringLiteral("m_pwClear"));
    m_pwClear->setText(Tr("Clear existing objects"));
    horizontalLayout->addWidget(m_pwClear);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    m_pwCapsules = new QGroupBox(pDialog);
    m_pwCapsules->setObjectName(QStringLiteral("m_pwCapsules"));
    m_pwCapsules->setTitle(Tr("Branch capsules"));
    // A checkable group box starts checked, and unchecking it disables all the widgets inside. The
    // check mark thus acts as the on and off switch of the whole group.
    m_pwCapsules->setCheckable(true);
    formLayout = MakeFormLayout(m_pwCapsules, "formLayout");
    label_3 = AddLabel(m_pwCapsules, formLayout, 0, "label_3", "Number");
    m_pwNumCapsules = AddSpinBox(m_pwCapsules, formLayout, 0, "m_pwNumCapsules", 0, 10000.0, 0.0, 3.0);
    label_4 = AddLabel(m_pwCapsules, formLayout, 1, "label_4", "Encompass percentage");
    // The value is a fraction despite the label: at most 1.0, in steps of 0.05, starting at 0.5
    // for one half.
    m_pwCapsulePercentage = AddSpinBox(m_pwCapsules, formLayout, 1, "m_pwCapsulePercentage", -1, 1.0, 0.05, 0.5);
    verticalLayout->addWidget(m_pwCapsules);

    m_pwSpheres = new QGroupBox(pDialog);
    m_pwSpheres->setObjectName(QStringLiteral("m_pwSpheres"));
    m_pwSpheres->setTitle(Tr("Spheres"));
    m_pwSpheres->setCheckable(true);
    formLayout_2 = MakeFormLayout(m_pwSpheres, "formLayout_2");
    label_6 = AddLabel(m_pwSpheres, formLayout_2, 0, "label_6", "Leaves");
    m_pwLeaves = AddCheckBox(m_pwSpheres, formLayout_2, 0, "m_pwLeaves");
    label_7 = AddLabel(m_pwSpheres, formLayout_2, 1, "label_7", "Mesh forces");
    m_pwForces = AddCheckBox(m_pwSpheres, formLayout_2, 1, "m_pwForces");
    label_8 = AddLabel(m_pwSpheres, formLayout_2, 2, "label_8", "Zones");
    m_pwZones = AddCheckBox(m_pwSpheres, formLayout_2, 2, "m_pwZones");
    label = AddLabel(m_pwSpheres, formLayout_2, 3, "label", "Number");
    m_pwNumSpheres = AddSpinBox(m_pwSpheres, formLayout_2, 3, "m_pwNumSpheres", 0, 10000.0, 0.0, 3.0);
    label_2 = AddLabel(m_pwSpheres, formLayout_2, 4, "label_2", "Encompass percentage");
    m_pwSpherePercentage = AddSpinBox(m_pwSpheres, formLayout_2, 4, "m_pwSpherePercentage", -1, 1.0, 0.05, 0.75);
    verticalLayout->addWidget(m_pwSpheres);

    // Takes up the spare height when the dialog grows, so that the groups stay together at the top
    // and the buttons at the bottom.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    buttonBox = new QDialogButtonBox(pDialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    QObject::connect(buttonBox, SIGNAL(accepted()), pDialog, SLOT(accept()));
    QObject::connect(buttonBox, SIGNAL(rejected()), pDialog, SLOT(reject()));
    // Connects slots of the dialog named on_<object name>_<signal> to the children of that name.
    // It must come after all the setObjectName calls, and renaming an object cuts off such a slot
    // without a compile error.
    QMetaObject::connectSlotsByName(pDialog);
}
