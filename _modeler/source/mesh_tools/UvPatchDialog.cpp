#include "mesh_tools/UvPatchDialog.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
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
    if (m_pProperty != nullptr)
        m_pwVSettingsCombo->setCurrentIndex(std::clamp(m_pProperty->m_eVSetting, 0, m_pwVSettingsCombo->count() - 1));

    // Only a generator's property reaches a material; one that is being torn down no longer does.
    CAssets* pAssets = nullptr;
    if (m_pProperty != nullptr)
    {
        auto* pGenerator = dynamic_cast<CGenerator*>(m_pProperty->GetOwner());
        if (pGenerator != nullptr && !pGenerator->IsBeingDestroyed() && pGenerator->GetTreeModel() != nullptr)
            pAssets = &pGenerator->GetTreeModel()->GetAssets();
    }

    m_pwMapArea->clear();
    m_pwMapArea->addItem(QStringLiteral("Whole map"));
    m_bOffersAny = false;
    std::vector<SWeightedMaterial> vecEntries;
    if (pAssets != nullptr)
        pAssets->ExpandMaterialGroup(m_pProperty->m_nMaterialId, vecEntries);
    // A group's members may each have their own areas: only a single material offers them.
    if (vecEntries.size() == 1)
    {
        std::vector<SUVArea> vecAreas;
        pAssets->GetUVAreas(vecEntries.front().ID, vecAreas);
        const int nAreas = static_cast<int>(vecAreas.size());
        if (nAreas > 1)
        {
            m_bOffersAny = true;
            m_pwMapArea->addItem(QStringLiteral("Any"));
        }
        for (const SUVArea& area : vecAreas)
            m_pwMapArea->addItem(QString::fromStdString(area.Name));

        const int nArea = m_pProperty->m_nAreaIndex;
        if (nArea < nAreas)
        {
            int nItem = 0;
            if (nArea == CUvPatchProperty::c_nAnyArea)
                nItem = m_bOffersAny ? 1 : 0;
            else if (nArea >= 0)
                nItem = nArea + (m_bOffersAny ? 2 : 1);
            m_pwMapArea->setCurrentIndex(nItem);
        }
        else
        {
            // The area was removed from the material since it was chosen.
            m_pProperty->m_nAreaIndex = CUvPatchProperty::c_nWholeMap;
            m_pProperty->NotifyChanged();
            m_pwMapArea->setCurrentIndex(0);
        }
    }
    else
        m_pwMapArea->setCurrentIndex(0);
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
    int nArea = CUvPatchProperty::c_nWholeMap;
    if (m_bOffersAny && nIndex == 1)
        nArea = CUvPatchProperty::c_nAnyArea;
    else if (nIndex > 0)
        nArea = nIndex - (m_bOffersAny ? 2 : 1);
    m_pProperty->m_nAreaIndex = nArea;
    m_pProperty->NotifyChanged();
    UpdateGUI();
}
