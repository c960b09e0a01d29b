#include "mesh_tools/UvPatchDialog.h"

#include "oxacommon/UvPatchProperty.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
QLabel* MakeFormLabel(const QString& strText, QWidget* pParent)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    return pLabel;
}
} // namespace

CUvPatchDialog::CUvPatchDialog(QWidget* pParent, CUvPatchProperty* pProperty)
    : CClickAwayDialog(pParent), m_pProperty(pProperty)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("UvPatchDialog"));
    resize(200, 102);
    setWindowTitle(QStringLiteral("Patch Options"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pGrid = new QGridLayout();
    pGrid->addWidget(MakeFormLabel(QStringLiteral("UV Area"), this), 0, 0);
    m_pwMapArea = new QComboBox(this);
    m_pwMapArea->setObjectName(QStringLiteral("m_pwMapArea"));
    pGrid->addWidget(m_pwMapArea, 0, 1);
    pGrid->addWidget(MakeFormLabel(QStringLiteral("Placement"), this), 1, 0);
    m_pwVSettingsCombo = new QComboBox(this);
    m_pwVSettingsCombo->setObjectName(QStringLiteral("m_pwVSettingsCombo"));
    m_pwVSettingsCombo->addItems({QStringLiteral("Anywhere"), QStringLiteral("First")});
    pGrid->addWidget(m_pwVSettingsCombo, 1, 1);
    pGrid->setColumnStretch(1, 1);
    pLayout->addLayout(pGrid);
    pLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    connect(m_pwVSettingsCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(VSettingsChanged(int)));
    connect(m_pwMapArea, SIGNAL(currentIndexChanged(int)), this, SLOT(AreaOptionChanged(int)));
}

void CUvPatchDialog::UpdateGUI()
{
    m_bUpdating = true;
    m_pwMapArea->clear();
    m_pwMapArea->addItem(QStringLiteral("Whole map"));
    if (m_pProperty != nullptr)
    {
        // The first entry is the whole map; the material's areas follow it.
        const int nEntry =
            m_pProperty->m_nAreaIndex == CUvPatchProperty::c_nWholeMap ? 0 : m_pProperty->m_nAreaIndex + 1;
        m_pwMapArea->setCurrentIndex(nEntry >= 0 && nEntry < m_pwMapArea->count() ? nEntry : 0);
        m_pwVSettingsCombo->setCurrentIndex(std::clamp(m_pProperty->m_eVSetting, 0, m_pwVSettingsCombo->count() - 1));
    }
    m_bUpdating = false;
}

void CUvPatchDialog::VSettingsChanged(int nIndex)
{
    if (m_bUpdating || m_pProperty == nullptr || nIndex < 0)
        return;
    m_pProperty->m_eVSetting = std::clamp(nIndex, 0, m_pwVSettingsCombo->count() - 1);
    m_pProperty->NotifyChanged();
    UpdateGUI();
}

void CUvPatchDialog::AreaOptionChanged(int nIndex)
{
    if (m_bUpdating || m_pProperty == nullptr || nIndex < 0)
        return;
    m_pProperty->m_nAreaIndex = nIndex == 0 ? CUvPatchProperty::c_nWholeMap : nIndex - 1;
    m_pProperty->NotifyChanged();
    UpdateGUI();
}
