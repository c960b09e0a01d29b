#include "tool_dialogs/TreeInfoDialog.h"

#include "oxacommon/OxaSysApp.h"
#include "widgets/InterfaceCaches.h"
#include "widgets/MenuButton.h"
#include "widgets/SvgIconEngine.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QVBoxLayout>

namespace
{
// The named keys in the order of the form, of GetInfo and of the copied text.
const char* const c_aszNamedKeys[] = {
    "Names", "ScientificNames", "SpeciesCategories", "ModelCategories", "Biome", "Height",
    "Tags",  "Author",          "Description"};

bool IsNamedKey(const std::string& strKey)
{
    for (const char* szKey : c_aszNamedKeys)
        if (strKey == szKey)
            return true;
    return false;
}

CMenuToolButton* MakeInfoButton(QWidget* pParent, const char* szName, const char* szIcon)
{
    auto* pButton = new CMenuToolButton(pParent);
    pButton->setObjectName(szName);
    // The shared tint of the program's icons, so that the glyphs read on the style's buttons.
    pButton->setIcon(MakeSvgIcon(szIcon));
    return pButton;
}

QLineEdit* MakeLine(QWidget* pParent, const char* szName)
{
    auto* pLine = new QLineEdit(pParent);
    pLine->setObjectName(szName);
    return pLine;
}

QLabel* MakeLabel(QWidget* pParent, const char* szText, const char* szName)
{
    auto* pLabel = new QLabel(szText, pParent);
    pLabel->setObjectName(szName);
    return pLabel;
}

// A field with its choice button to the right.
QHBoxLayout* MakeChoiceRow(QLineEdit* pField, CMenuToolButton* pButton, const char* szLayout)
{
    auto* pRow = new QHBoxLayout();
    pRow->setObjectName(szLayout);
    pRow->setSpacing(2);
    pRow->addWidget(pField);
    pRow->addWidget(pButton);
    return pRow;
}

void SetText(QLineEdit* pLine, const std::string& strText)
{
    pLine->setText(QString::fromStdString(strText));
}
} // namespace

CTreeInfoDialog::CTreeInfoDialog(QWidget* pParent, const TInfoMap& mapInfo) : CClickAwayDialog(pParent)
{
    setObjectName("CTreeInfoDialog");
    setWindowTitle("Tree Info");
    resize(525, 596);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName("verticalLayout");
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);

    auto* pCommon = new QGroupBox("Common info", this);
    pCommon->setObjectName("groupBox");
    auto* pCommonForm = new QFormLayout(pCommon);
    pCommonForm->setObjectName("formLayout_2");
    pCommonForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pCommonForm->setHorizontalSpacing(4);
    pCommonForm->setVerticalSpacing(4);
    pCommonForm->setContentsMargins(4, 4, 4, 4);
    m_pNames = MakeLine(pCommon, "m_pNames");
    m_pScientific = MakeLine(pCommon, "m_pScientific");
    m_pSpecies = MakeLine(pCommon, "m_pSpecies");
    m_pModels = MakeLine(pCommon, "m_pModels");
    m_pBiome = MakeLine(pCommon, "m_pBiome");
    m_pHeight = MakeLine(pCommon, "m_pHeight");
    m_pTags = MakeLine(pCommon, "m_pTags");
    m_pAuthor = MakeLine(pCommon, "m_pAuthor");
    m_pDescription = new QPlainTextEdit(pCommon);
    m_pDescription->setObjectName("m_pDescription");
    m_pSpeciesChoice = MakeInfoButton(pCommon, "m_pSpeciesChoice", "plus");
    m_pModelChoice = MakeInfoButton(pCommon, "m_pModelChoice", "plus");
    m_pBiomeChoice = MakeInfoButton(pCommon, "m_pBiomeChoice", "plus");
    m_pHeightChoice = MakeInfoButton(pCommon, "m_pHeightChoice", "plus");
    m_pTagChoice = MakeInfoButton(pCommon, "m_pTagChoice", "plus");
    m_pAu = MakeLabel(pCommon, "Author", "m_pAu");
    pCommonForm->addRow(MakeLabel(pCommon, "Common name(s)", "label"), m_pNames);
    pCommonForm->addRow(MakeLabel(pCommon, "Scientific name(s)", "label_2"), m_pScientific);
    pCommonForm->addRow(MakeLabel(pCommon, "Species categories", "label_4"),
                        MakeChoiceRow(m_pSpecies, m_pSpeciesChoice, "horizontalLayout_2"));
    pCommonForm->addRow(MakeLabel(pCommon, "Model categories", "label_6"),
                        MakeChoiceRow(m_pModels, m_pModelChoice, "horizontalLayout"));
    pCommonForm->addRow(MakeLabel(pCommon, "Biome", "label_10"),
                        MakeChoiceRow(m_pBiome, m_pBiomeChoice, "horizontalLayout_5"));
    pCommonForm->addRow(MakeLabel(pCommon, "Height", "label_9"),
                        MakeChoiceRow(m_pHeight, m_pHeightChoice, "horizontalLayout_6"));
    pCommonForm->addRow(MakeLabel(pCommon, "Tags", "label_5"),
                        MakeChoiceRow(m_pTags, m_pTagChoice, "horizontalLayout_3"));
    pCommonForm->addRow(m_pAu, m_pAuthor);
    pCommonForm->addRow(MakeLabel(pCommon, "Description", "label_7"), m_pDescription);
    pLayout->addWidget(pCommon);

    auto* pCustom = new QGroupBox("Custom info", this);
    pCustom->setObjectName("groupBox_2");
    auto* pCustomForm = new QFormLayout(pCustom);
    pCustomForm->setObjectName("formLayout");
    for (int i = 0; i < 5; ++i)
    {
        m_apCustomKeys[i] = MakeLine(pCustom, qPrintable(QString("m_pCustom%1").arg(i + 1)));
        m_apCustomValues[i] = MakeLine(pCustom, qPrintable(QString("m_pCustom%1Value").arg(i + 1)));
        pCustomForm->addRow(m_apCustomKeys[i], m_apCustomValues[i]);
    }
    pLayout->addWidget(pCustom);

    auto* pBottom = new QHBoxLayout();
    pBottom->setObjectName("horizontalLayout_4");
    pBottom->setSpacing(4);
    m_pCopyPaste = MakeInfoButton(this, "m_pCopyPaste", "clipboard");
    pBottom->addWidget(m_pCopyPaste);
    pBottom->addStretch(1);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName("buttonBox");
    pBottom->addWidget(buttonBox);
    pLayout->addLayout(pBottom);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (CMenuToolButton* pButton : {m_pSpeciesChoice, m_pModelChoice, m_pBiomeChoice, m_pHeightChoice, m_pTagChoice})
        connect(pButton, &QToolButton::clicked, this, &CTreeInfoDialog::ChoiceButton);
    connect(m_pCopyPaste, &QToolButton::clicked, this, &CTreeInfoDialog::CopyPaste);
    SetInfo(mapInfo);
}

void CTreeInfoDialog::SetInfo(const TInfoMap& mapInfo)
{
    QLineEdit* const apNamed[] = {m_pNames, m_pScientific, m_pSpecies, m_pModels,
                                  m_pBiome, m_pHeight,     m_pTags,    m_pAuthor};
    for (QLineEdit* pLine : apNamed)
        pLine->clear();
    m_pDescription->clear();
    for (int i = 0; i < 5; ++i)
    {
        m_apCustomKeys[i]->clear();
        m_apCustomValues[i]->clear();
    }
    m_mapUnshown.clear();

    for (size_t i = 0; i < std::size(apNamed); ++i)
        if (const auto it = mapInfo.find(c_aszNamedKeys[i]); it != mapInfo.end())
            SetText(apNamed[i], it->second);
    if (const auto it = mapInfo.find("Description"); it != mapInfo.end())
        m_pDescription->setPlainText(QString::fromStdString(it->second));

    int nRow = 0;
    for (const auto& [strKey, strValue] : mapInfo)
    {
        if (IsNamedKey(strKey))
            continue;
        if (nRow < 5)
        {
            SetText(m_apCustomKeys[nRow], strKey);
            SetText(m_apCustomValues[nRow], strValue);
            ++nRow;
        }
        else
            m_mapUnshown.insert({strKey, strValue});
    }
}

void CTreeInfoDialog::GetInfo(TInfoMap& mapInfo) const
{
    const QString astrNamed[] = {m_pNames->text(),  m_pScientific->text(), m_pSpecies->text(),
                                 m_pModels->text(), m_pBiome->text(),      m_pHeight->text(),
                                 m_pTags->text(),   m_pAuthor->text(),     m_pDescription->toPlainText()};
    for (size_t i = 0; i < std::size(astrNamed); ++i)
        if (!astrNamed[i].isEmpty())
            mapInfo[c_aszNamedKeys[i]] = astrNamed[i].toUtf8().toStdString();
    TInfoMap mapWritten;
    for (int i = 0; i < 5; ++i)
    {
        const QString strValue = m_apCustomValues[i]->text();
        if (strValue.isEmpty())
            continue;
        const std::string strKey = m_apCustomKeys[i]->text().toUtf8().toStdString();
        mapInfo[strKey] = strValue.toUtf8().toStdString();
        mapWritten[strKey] = mapInfo[strKey];
    }
    // A model may hold more keys of its own than the form has rows: they go back as they came, so that OK with
    // nothing edited never loses them. A key the user typed into a row wins over one of them.
    for (const auto& [strKey, strValue] : m_mapUnshown)
        if (mapWritten.find(strKey) == mapWritten.end())
            mapInfo[strKey] = strValue;
}

QString CTreeInfoDialog::ChoicesFile()
{
    const std::string strDir = g_pSysApp != nullptr ? g_pSysApp->GetApplicationDir() : std::string();
    return QString::fromStdString(strDir) + QStringLiteral("/../app_data/TreeInfoChoices.ini");
}

void CTreeInfoDialog::ChoiceButton()
{
    const struct
    {
            CMenuToolButton* m_pButton;
            QLineEdit* m_pField;
            const char* m_szKey;
    } aChoices[] = {
        {m_pSpeciesChoice, m_pSpecies, "SpeciesChoices"},
        {m_pModelChoice, m_pModels, "ModelChoices"},
        {m_pBiomeChoice, m_pBiome, "BiomeChoices"},
        {m_pHeightChoice, m_pHeight, "HeightChoices"},
        {m_pTagChoice, m_pTags, "TagChoices"},
    };
    const QObject* pSender = sender();
    for (const auto& choice : aChoices)
    {
        if (pSender != static_cast<QObject*>(choice.m_pButton))
            continue;
        QSettings settings(ChoicesFile(), QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return;
        const QStringList listValues = settings.value(choice.m_szKey).toStringList();
        // An empty list offers nothing to choose, so no empty pop-up appears.
        if (listValues.isEmpty())
            return;
        QMenu menu(this);
        for (const QString& strValue : listValues)
        {
            QAction* pAction = menu.addAction(QString(strValue).replace("&", "&&"));
            pAction->setData(strValue);
        }
        const QAction* pChosen = menu.exec(choice.m_pButton->mapToGlobal(choice.m_pButton->rect().bottomLeft()));
        if (pChosen == nullptr)
            return;
        QString strText = choice.m_pField->text();
        if (!strText.isEmpty())
            strText += ", ";
        strText += pChosen->data().toString();
        choice.m_pField->setText(strText);
        return;
    }
}

void CTreeInfoDialog::CopyPaste()
{
    QMenu menu(this);
    QAction* pCopy = menu.addAction("Copy");
    QAction* pPaste = menu.addAction("Paste");
    pPaste->setEnabled(!g_mapTreeInfoClipboard.empty());
    menu.addSeparator();
    QAction* pClear = menu.addAction("Clear");
    const QAction* pChosen = menu.exec(m_pCopyPaste->mapToGlobal(m_pCopyPaste->rect().bottomLeft()));
    if (pChosen == pCopy)
    {
        GetInfo(g_mapTreeInfoClipboard);
        const QString strText = TreeInfoClipboardText(g_mapTreeInfoClipboard);
        if (!strText.isEmpty())
            QApplication::clipboard()->setText(strText);
    }
    else if (pChosen == pPaste)
    {
        SetInfo({});
        SetInfo(g_mapTreeInfoClipboard);
    }
    else if (pChosen == pClear)
        SetInfo({});
}
