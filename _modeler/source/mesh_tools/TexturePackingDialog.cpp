#include "mesh_tools/TexturePackingDialog.h"

#include "oxacommon/OxaSysApp.h"
#include "property_pane/SmallInputWidgets.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MessageBoxFlags.h"
#include "widgets/SvgIconEngine.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The manual's page on texture packing, opened by the help note's link.
const char* const c_szManualPage = "texture_packing.html";

QComboBox* MakePackingCombo(QWidget* pParent, const char* szName, const std::string* pTexts, int nCount, int nChoice)
{
    auto* pCombo = new CNoWheelComboBox(pParent);
    pCombo->setObjectName(QString::fromLatin1(szName));
    for (int i = 0; i < nCount; ++i)
        pCombo->addItem(QString::fromStdString(pTexts[i]));
    pCombo->setCurrentIndex(nChoice);
    return pCombo;
}

QLabel* MakeLabel(const char* szName, const char* szText, QWidget* pParent)
{
    auto* pLabel = new QLabel(QString::fromLatin1(szText), pParent);
    pLabel->setObjectName(QString::fromLatin1(szName));
    return pLabel;
}

bool IsSourceIndex(int nSource)
{
    return nSource >= 0 && nSource < c_nNumTexturePackingSources;
}
} // namespace

CTexturePackingTexture::CTexturePackingTexture(QWidget* pParent) : QWidget(pParent)
{
    const STexturePackingTextureSetup defaults;
    std::string astrSources[c_nNumTexturePackingSources];
    for (int i = 0; i < c_nNumTexturePackingSources; ++i)
        astrSources[i] = TexturePackingSources[i].m_strLabel;

    auto* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    m_pGroup = new QGroupBox(this);
    m_pGroup->setObjectName(QStringLiteral("m_pGroup"));
    m_pGroup->setCheckable(false);
    pOuter->addWidget(m_pGroup);
    auto* pLines = new QVBoxLayout(m_pGroup);

    auto* pFirst = new QHBoxLayout;
    pFirst->addWidget(MakeLabel("label", "Suffix", m_pGroup));
    m_pSuffix = new QLineEdit(QString::fromStdString(NextTexturePackingSuffix()), m_pGroup);
    m_pSuffix->setObjectName(QStringLiteral("m_pSuffix"));
    pFirst->addWidget(m_pSuffix, 3);
    m_pType = MakePackingCombo(m_pGroup, "m_pType", TexturePackingTypeLabels, 4, defaults.m_nType);
    pFirst->addWidget(m_pType);
    m_pSrgb = new QCheckBox(QStringLiteral("sRGB"), m_pGroup);
    m_pSrgb->setObjectName(QStringLiteral("m_pSrgb"));
    m_pSrgb->setLayoutDirection(Qt::RightToLeft); // the box on the right of its text
    m_pSrgb->setChecked(true);
    pFirst->addWidget(m_pSrgb);
    pFirst->addStretch(1);
    pLines->addLayout(pFirst);

    QComboBox** aFrom[4] = {&m_pFromR, &m_pFromG, &m_pFromB, &m_pFromA};
    QComboBox** aChannel[4] = {&m_pChannelR, &m_pChannelG, &m_pChannelB, &m_pChannelA};
    const char* const aszFrom[4] = {"m_pFromR", "m_pFromG", "m_pFromB", "m_pFromA"};
    const char* const aszChannel[4] = {"m_pChannelR", "m_pChannelG", "m_pChannelB", "m_pChannelA"};
    const char* const aszLabelNames[4] = {"label_2", "label_5", "label_8", "label_11"};
    const char* const aszLabels[4] = {"R", "G", "B", "A"};
    for (int c = 0; c < 4; ++c)
    {
        *aFrom[c] =
            MakePackingCombo(m_pGroup, aszFrom[c], astrSources, c_nNumTexturePackingSources, defaults.m_anSource[c]);
        *aChannel[c] =
            MakePackingCombo(m_pGroup, aszChannel[c], TexturePackingComponentNames, 4, defaults.m_anComponent[c]);
        auto* pLine = new QHBoxLayout;
        pLine->addItem(new QSpacerItem(50, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
        pLine->addWidget(MakeLabel(aszLabelNames[c], aszLabels[c], m_pGroup));
        pLine->addWidget(*aFrom[c], 3);
        pLine->addWidget(*aChannel[c], 1);
        pLines->addLayout(pLine);
    }

    m_pDelete = new QToolButton(this);
    m_pDelete->setObjectName(QStringLiteral("m_pDelete"));
    m_pDelete->setIcon(QIcon(new CSVGIconEngine(QStringLiteral("x"), QColor(QStringLiteral("#f2f2f2")))));
    m_pDelete->setIconSize(QSize(12, 12));
    m_pDelete->resize(m_pDelete->sizeHint()); // outside a layout nothing else gives it its size
    m_pDelete->move(0, 0);
    m_pDelete->raise();

    connect(m_pDelete, SIGNAL(clicked()), this, SLOT(Delete()));
    for (QComboBox** ppFrom : aFrom)
        connect(*ppFrom, SIGNAL(currentIndexChanged(int)), this, SLOT(FixChannel(int)));
    FixChannel(0);
}

CTexturePackingTexture::~CTexturePackingTexture() = default;

void CTexturePackingTexture::Delete()
{
    deleteLater();
}

void CTexturePackingTexture::FixChannel(int)
{
    if (sender() == m_pFromR)
    {
        const int nSource = m_pFromR->currentIndex();
        m_pSrgb->setChecked(IsSourceIndex(nSource) && TexturePackingSources[nSource].m_bColor);
    }
    QComboBox* const aFrom[4] = {m_pFromR, m_pFromG, m_pFromB, m_pFromA};
    QComboBox* const aChannel[4] = {m_pChannelR, m_pChannelG, m_pChannelB, m_pChannelA};
    for (int c = 0; c < 4; ++c)
    {
        const int nSource = aFrom[c]->currentIndex();
        aChannel[c]->setEnabled(IsSourceIndex(nSource) && TexturePackingSources[nSource].m_bVector);
    }
}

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
    setObjectName(QStringLiteral("CTexturePackingDialog"));
    resize(565, 412);
    setModal(true);
    setWindowTitle(QStringLiteral("Texture Packing Setup"));
    auto* pLayout = new QVBoxLayout(this);

    auto* pNote = new QLabel(this);
    pNote->setObjectName(QStringLiteral("label"));
    pNote->setTextFormat(Qt::RichText);
    pNote->setWordWrap(true);
    pNote->setText(QStringLiteral("<p align=\"center\">More advanced handling can be achieved by editing the texture "
                                  "packing shaders directly.</p><p align=\"center\">See <a href=\"%1\"><span "
                                  "style=\"text-decoration: underline; color:#e3ffd2;\">documentation</span></a> "
                                  "for more information.</p>")
                       .arg(QString::fromLatin1(c_szManualPage)));
    // The link goes through the application, which knows where the manual lives.
    pNote->setOpenExternalLinks(false);
    pNote->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(pNote, &QLabel::linkActivated, [](const QString& strPage) {
        if (g_pSysApp != nullptr)
            g_pSysApp->OpenManualPage(strPage.toStdString());
    });
    pLayout->addWidget(pNote);

    auto* pGroup = new QGroupBox(QStringLiteral("Settings"), this);
    pGroup->setObjectName(QStringLiteral("groupBox"));
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    auto* pNameRow = new QHBoxLayout;
    pNameRow->addWidget(MakeLabel("label_2", "Name", pGroup));
    m_pName = new QLineEdit(QStringLiteral("New Texture Packer"), pGroup);
    m_pName->setObjectName(QStringLiteral("m_pName"));
    pNameRow->addWidget(m_pName, 1);
    pGroupLayout->addLayout(pNameRow);

    m_pScrollArea = new QScrollArea(pGroup);
    m_pScrollArea->setObjectName(QStringLiteral("m_pScrollArea"));
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pScrollArea->setWidgetResizable(true);
    m_pTextures = new QWidget;
    m_pTextures->setObjectName(QStringLiteral("m_pTextures"));
    auto* pTextureLayout = new QVBoxLayout(m_pTextures);
    pTextureLayout->setSpacing(5);
    pTextureLayout->setContentsMargins(5, 5, 5, 5);
    pTextureLayout->addStretch(1);
    m_pScrollArea->setWidget(m_pTextures);
    pGroupLayout->addWidget(m_pScrollArea, 1);

    auto* pAddRow = new QHBoxLayout;
    pAddRow->addStretch(1);
    m_pAdd = new QPushButton(QStringLiteral("Add Texture"), pGroup);
    m_pAdd->setObjectName(QStringLiteral("m_pAdd"));
    m_pAdd->setAutoDefault(false);
    pAddRow->addWidget(m_pAdd, 2);
    pAddRow->addStretch(1);
    pGroupLayout->addLayout(pAddRow);
    pLayout->addWidget(pGroup, 1);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(pButtons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(pButtons, SIGNAL(rejected()), this, SLOT(reject()));
    pLayout->addWidget(pButtons);
    connect(m_pAdd, SIGNAL(clicked()), this, SLOT(AddTexture()));

    ResetTexturePackingWidgetCount();
    AddTexture();
}

CTexturePackingDialog::~CTexturePackingDialog() = default;

CTexturePackingTexture* CTexturePackingDialog::AddTexture()
{
    auto* pLayout = static_cast<QVBoxLayout*>(m_pTextures->layout());
    // The rows and the closing stretch.
    if (pLayout->count() >= c_nMaxTextures + 1)
    {
        CMessageBox::Warning(nullptr, QStringLiteral("There is a limit of 16 textures during texture packing"),
                             MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
        return nullptr;
    }
    auto* pTexture = new CTexturePackingTexture(this);
    pLayout->insertWidget(pLayout->count() - 1, pTexture);
    return pTexture;
}

void CTexturePackingDialog::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter)
    {
        pEvent->accept();
        return;
    }
    CClickAwayDialog::keyPressEvent(pEvent);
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
