#include "mesh_tools/TexturePackingDialog.h"

#include "property_pane/SmallInputWidgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QComboBox* MakePackingCombo(QWidget* pParent, const char* szName, const std::string* pTexts, int nCount, int nChoice)
{
    auto* pCombo = new CNoWheelComboBox(pParent);
    pCombo->setObjectName(QString::fromLatin1(szName));
    for (int i = 0; i < nCount; ++i)
        pCombo->addItem(QString::fromStdString(pTexts[i]));
    pCombo->setCurrentIndex(nChoice);
    return pCombo;
}
} // namespace

CTexturePackingTexture::CTexturePackingTexture(QWidget* pParent) : QWidget(pParent)
{
    const STexturePackingTextureSetup defaults;
    std::string astrSources[c_nNumTexturePackingSources];
    for (int i = 0; i < c_nNumTexturePackingSources; ++i)
        astrSources[i] = TexturePackingSources[i].m_strLabel;

    auto* pLayout = new QFormLayout(this);
    m_pSuffix = new QLineEdit(QString::fromStdString(NextTexturePackingSuffix()), this);
    m_pSuffix->setObjectName(QStringLiteral("m_pSuffix"));
    m_pType = MakePackingCombo(this, "m_pType", TexturePackingTypeLabels, 4, defaults.m_nType);
    m_pSrgb = new QCheckBox(QStringLiteral("sRGB"), this);
    m_pSrgb->setObjectName(QStringLiteral("m_pSrgb"));
    m_pSrgb->setChecked(defaults.m_bSrgb);
    pLayout->addRow(QStringLiteral("Suffix"), m_pSuffix);
    pLayout->addRow(QStringLiteral("Type"), m_pType);
    pLayout->addRow(QString(), m_pSrgb);

    QComboBox** aFrom[4] = {&m_pFromR, &m_pFromG, &m_pFromB, &m_pFromA};
    QComboBox** aChannel[4] = {&m_pChannelR, &m_pChannelG, &m_pChannelB, &m_pChannelA};
    const char* const aszFrom[4] = {"m_pFromR", "m_pFromG", "m_pFromB", "m_pFromA"};
    const char* const aszChannel[4] = {"m_pChannelR", "m_pChannelG", "m_pChannelB", "m_pChannelA"};
    const char* const aszLabels[4] = {"R", "G", "B", "A"};
    for (int c = 0; c < 4; ++c)
    {
        *aFrom[c] =
            MakePackingCombo(this, aszFrom[c], astrSources, c_nNumTexturePackingSources, defaults.m_anSource[c]);
        *aChannel[c] =
            MakePackingCombo(this, aszChannel[c], TexturePackingComponentNames, 4, defaults.m_anComponent[c]);
        auto* pRow = new QHBoxLayout;
        pRow->addWidget(*aFrom[c], 1);
        pRow->addWidget(*aChannel[c]);
        pLayout->addRow(QString::fromLatin1(aszLabels[c]), pRow);
    }
}

CTexturePackingTexture::~CTexturePackingTexture() = default;

STexturePackingTextureSetup CTexturePackingTexture::GetSetup() const
{
    STexturePackingTextureSetup setup;
    setup.m_strSuffix = m_pSuffix->text().toStdString();
    setup.m_nType = m_pType->currentIndex();
    setup.m_bSrgb = m_pSrgb->isChecked();
    const QComboBox* const aFrom[4] = {m_pFromR, m_pFromG, m_pFromB, m_pFromA};
    const QComboBox* const aChannel[4] = {m_pChannelR, m_pChannelG, m_pChannelB, m_pChannelA};
    for (int c = 0; c < 4; ++c)
    {
        setup.m_anSource[c] = aFrom[c]->currentIndex();
        setup.m_anComponent[c] = aChannel[c]->currentIndex();
    }
    return setup;
}

CTexturePackingDialog::CTexturePackingDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    ResetTexturePackingWidgetCount();
    setObjectName(QStringLiteral("CTexturePackingDialog"));
    setWindowTitle(QStringLiteral("Texture Packing Setup"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pNameRow = new QHBoxLayout;
    pNameRow->addWidget(new QLabel(QStringLiteral("Name"), this));
    m_pName = new QLineEdit(QStringLiteral("New Texture Packer"), this);
    m_pName->setObjectName(QStringLiteral("m_pName"));
    pNameRow->addWidget(m_pName, 1);
    pLayout->addLayout(pNameRow);

    m_pTextures = new QWidget(this);
    m_pTextures->setObjectName(QStringLiteral("m_pTextures"));
    auto* pTextureLayout = new QVBoxLayout(m_pTextures);
    pTextureLayout->setContentsMargins(0, 0, 0, 0);
    pTextureLayout->addStretch(1);
    pLayout->addWidget(m_pTextures, 1);

    m_pAddTexture = new QPushButton(QStringLiteral("Add texture"), this);
    m_pAddTexture->setObjectName(QStringLiteral("m_pAddTexture"));
    m_pAddTexture->setAutoDefault(false);
    connect(m_pAddTexture, SIGNAL(clicked()), this, SLOT(AddTexture()));
    pLayout->addWidget(m_pAddTexture);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("m_pButtonBox"));
    connect(pButtons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(pButtons, SIGNAL(rejected()), this, SLOT(reject()));
    pLayout->addWidget(pButtons);
}

CTexturePackingDialog::~CTexturePackingDialog() = default;

CTexturePackingTexture* CTexturePackingDialog::AddTexture()
{
    auto* pLayout = static_cast<QVBoxLayout*>(m_pTextures->layout());
    auto* pTexture = new CTexturePackingTexture(m_pTextures);
    pLayout->insertWidget(pLayout->count() - 1, pTexture);
    return pTexture;
}

std::vector<CTexturePackingTexture*> CTexturePackingDialog::GetTextures() const
{
    std::vector<CTexturePackingTexture*> vecTextures;
    QLayout* pLayout = m_pTextures->layout();
    for (int i = 0; i + 1 < pLayout->count(); ++i)
        if (auto* pTexture = qobject_cast<CTexturePackingTexture*>(pLayout->itemAt(i)->widget()))
            vecTextures.push_back(pTexture);
    return vecTextures;
}

std::vector<STexturePackingTextureSetup> CTexturePackingDialog::GetTextureSetups() const
{
    std::vector<STexturePackingTextureSetup> vecSetups;
    for (const CTexturePackingTexture* pTexture : GetTextures())
        vecSetups.push_back(pTexture->GetSetup());
    return vecSetups;
}
