#include "export_dialog/VertexColorPacking.h"

#include "property_pane/SmallInputWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QStringList>

CVertexColorPacking::CVertexColorPacking(QWidget* pOwner) : CClickAwayDialog(pOwner)
{
    setObjectName(QStringLiteral("CVertexColorPacking"));
    setWindowTitle(QStringLiteral("Edit Vertex Color"));
    const QStringList lstSources = {
        QStringLiteral("0.0"),        QStringLiteral("1.0"),      QStringLiteral("Red"), QStringLiteral("Green"),
        QStringLiteral("Blue"),       QStringLiteral("Blend"),    QStringLiteral("AO"),  QStringLiteral("Red * AO"),
        QStringLiteral("Green * AO"), QStringLiteral("Blue * AO")};
    auto* pLayout = new QFormLayout(this);
    QComboBox** aCombos[4] = {&m_pRed, &m_pGreen, &m_pBlue, &m_pAlpha};
    const char* const aszLabels[4] = {"Red", "Green", "Blue", "Alpha"};
    const char* const aszNames[4] = {"m_pRed", "m_pGreen", "m_pBlue", "m_pAlpha"};
    for (int i = 0; i < 4; ++i)
    {
        auto* pCombo = new CNoWheelComboBox(this);
        pCombo->setObjectName(QString::fromLatin1(aszNames[i]));
        pCombo->addItems(lstSources);
        pLayout->addRow(QString::fromLatin1(aszLabels[i]), pCombo);
        *aCombos[i] = pCombo;
    }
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
