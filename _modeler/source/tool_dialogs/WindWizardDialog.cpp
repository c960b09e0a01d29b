#include "tool_dialogs/WindWizardDialog.h"

#include "property_pane/SmallInputWidgets.h"
#include "wind/WindWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace
{
QComboBox* AddQuestion(QFormLayout* pForm, const char* szLabel, const char* szName, const QStringList& listItems)
{
    auto* pCombo = new QComboBox(pForm->parentWidget());
    pCombo->setObjectName(szName);
    pCombo->addItems(listItems);
    pForm->addRow(szLabel, pCombo);
    return pCombo;
}
} // namespace

CWindWizardDialog::CWindWizardDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName("WindWizardDialog");
    setWindowTitle("Wind Wizard");
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(12, GetTitleBandHeight() + 8, 12, 12);

    auto* pQuestions = new QWidget(this);
    auto* pForm = new QFormLayout(pQuestions);
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pwModelCombo = AddQuestion(pForm, "Model:", "m_pwModelCombo",
                                 {"Stately shade tree", "Tall pine tree", "Ornamental, cultivated tree", "Palm tree",
                                  "Bush", "Grass", "Fern"});
    m_pwWeightsAndLevels = AddQuestion(pForm, "Wind weights and levels:", "m_pwWeightsAndLevels",
                                       {"Set them for me", "Do nothing, mine are fine"});
    m_pwConditions = AddQuestion(pForm, "Conditions:", "m_pwConditions",
                                 {"Breezy", "Calm, occasional gusts", "Calm, occasional breezes", "Calm", "Stormy",
                                  "Do nothing (my conditions are fine)"});
    m_pwLeafDescriptionCombo =
        AddQuestion(pForm, "Leaves:", "m_pwLeafDescriptionCombo",
                    {"Small, rustly leaves (e.g., oak leaves)", "Large, floppy leaves (e.g., magnolia leaves)",
                     "Pine needles", "Wide, flat fronds (e.g., banana tree)", "Long, narrow leaves (e.g., coconut palm)"});
    m_pwIndividualLabel = new QLabel("Individually modeled leaves/needles", pQuestions);
    m_pwIndividualLabel->setObjectName("m_pwIndividualLabel");
    m_pwIndividualLeaves = new QCheckBox(pQuestions);
    m_pwIndividualLeaves->setObjectName("m_pwIndividualLeaves");
    pForm->addRow(m_pwIndividualLabel, m_pwIndividualLeaves);
    m_pwFavorSlider = new QSlider(Qt::Horizontal, pQuestions);
    m_pwFavorSlider->setObjectName("m_pwFavorSlider");
    m_pwFavorSlider->setRange(0, 3);
    m_pwFavorSlider->setValue(3);
    m_pwFavorSlider->hide();
    pLayout->addWidget(pQuestions);

    m_pwLeavesGroup = new QGroupBox("Leaves/Needles", this);
    m_pwLeavesGroup->setObjectName("m_pwLeavesGroup");
    auto* pGroupLayout = new QVBoxLayout(m_pwLeavesGroup);
    auto* pHint = new QLabel("Please identify what each of the following leaf generators represent:", m_pwLeavesGroup);
    pHint->setWordWrap(true);
    pGroupLayout->addWidget(pHint);
    m_pGeneratorList = new QWidget(m_pwLeavesGroup);
    m_pGeneratorList->setObjectName("m_pGeneratorList");
    m_pGeneratorLayout = new QFormLayout(m_pGeneratorList);
    m_pGeneratorLayout->setSpacing(4);
    m_pGeneratorLayout->setVerticalSpacing(4);
    m_pGeneratorLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pGroupLayout->addWidget(m_pGeneratorList);
    pLayout->addWidget(m_pwLeavesGroup);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName("m_pButtons");
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

void CWindWizardDialog::SetIndividualLeavesShown(bool bShown)
{
    m_pwIndividualLabel->setVisible(bShown);
    m_pwIndividualLeaves->setVisible(bShown);
}

void CWindWizardDialog::AddGeneratorRow(const QString& strName, int nClass)
{
    auto* pName = new QLabel(strName, m_pGeneratorList);
    pName->setObjectName("GeneratorName");
    auto* pCombo = new CNoWheelComboBox(m_pGeneratorList);
    pCombo->addItems({"Leaves/Needles", "Fruit", "Flowers", "Stationary object"});
    pCombo->setCurrentIndex(nClass >= 0 && nClass < pCombo->count() ? nClass : 0);
    m_pGeneratorLayout->addRow(pName, pCombo);
}

void CWindWizardDialog::FillAnswers(SWindWizardAnswers& answers) const
{
    answers.m_nModel = m_pwModelCombo->currentIndex();
    answers.m_nWeightsAndLevels = m_pwWeightsAndLevels->currentIndex();
    answers.m_nConditions = m_pwConditions->currentIndex();
    answers.m_nLeafDescription = m_pwLeafDescriptionCombo->currentIndex();
    answers.m_bIndividualLeaves = m_pwIndividualLeaves->isChecked();
    answers.m_nFavor = m_pwFavorSlider->value();
    answers.m_vecGeneratorClasses.clear();
    for (int r = 0; r < m_pGeneratorLayout->rowCount(); ++r)
    {
        QLayoutItem* pItem = m_pGeneratorLayout->itemAt(r, QFormLayout::FieldRole);
        auto* pCombo = pItem != nullptr ? qobject_cast<QComboBox*>(pItem->widget()) : nullptr;
        answers.m_vecGeneratorClasses.push_back(pCombo != nullptr ? pCombo->currentIndex() : -1);
    }
}
