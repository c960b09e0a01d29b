#include "export_dialog/VertexColorPacking.h"

#include "property_pane/SmallInputWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

CVertexColorPacking::CVertexColorPacking(QWidget* pOwner) : CClickAwayDialog(pOwner)
{
    setObjectName(QStringLiteral("CVertexColorPacking"));
    resize(209, 138);
    setWindowTitle(QStringLiteral("Edit Vertex Color"));
    const QStringList lstSources = {
        QStringLiteral("0.0"),        QStringLiteral("1.0"),      QStringLiteral("Red"), QStringLiteral("Green"),
        QStringLiteral("Blue"),       QStringLiteral("Blend"),    QStringLiteral("AO"),  QStringLiteral("Red * AO"),
        QStringLiteral("Green * AO"), QStringLiteral("Blue * AO")};
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->setSpacing(4);
    auto* pGroup = new QGroupBox(this);
    pGroup->setObjectName(QStringLiteral("groupBox"));
    pLayout->addWidget(pGroup);
    auto* pForm = new QFormLayout(pGroup);
    pForm->setContentsMargins(4, 4, 4, 4);
    pForm->setHorizontalSpacing(4);
    pForm->setVerticalSpacing(4);
    QComboBox** aCombos[4] = {&m_pRed, &m_pGreen, &m_pBlue, &m_pAlpha};
    const char* const aszLabels[4] = {"Red", "Green", "Blue", "Alpha"};
    const char* const aszLabelNames[4] = {"label", "label_2", "label_3", "label_4"};
    const char* const aszNames[4] = {"m_pRed", "m_pGreen", "m_pBlue", "m_pAlpha"};
    for (int i = 0; i < 4; ++i)
    {
        auto* pLabel = new QLabel(QString::fromLatin1(aszLabels[i]), pGroup);
        pLabel->setObjectName(QString::fromLatin1(aszLabelNames[i]));
        auto* pCombo = new CNoWheelComboBox(pGroup);
        pCombo->setObjectName(QString::fromLatin1(aszNames[i]));
        pCombo->addItems(lstSources);
        pForm->addRow(pLabel, pCombo);
        *aCombos[i] = pCombo;
    }
    // The export dialog shows the pop-up when its option's button is pressed.
    hide();
    setFocusPolicy(Qt::StrongFocus);
}

CVertexColorPacking::~CVertexColorPacking() = default;

std::array<int, 4> CVertexColorPacking::GetChannels() const
{
    std::array<int, 4> anChannels{};
    const std::array<QComboBox*, 4> apCombos = GetChannelCombos();
    for (size_t c = 0; c < 4; ++c)
        anChannels[c] = apCombos[c]->currentIndex();
    return anChannels;
}

void CVertexColorPacking::SetChannels(const std::array<int, 4>& anChannels)
{
    const std::array<QComboBox*, 4> apCombos = GetChannelCombos();
    for (size_t c = 0; c < 4; ++c)
        apCombos[c]->setCurrentIndex(anChannels[c]);
}
