#include "widgets/ErrorDialog.h"

#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaSysApp.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <set>

bool g_bWindowMessageFull = true;

namespace
{
QGroupBox* MakeErrorDialogGroup(const QString& strTitle, QWidget* pParent)
{
    auto* pGroup = new QGroupBox(strTitle, pParent);
    return pGroup;
}
} // namespace

CErrorDialog::CErrorDialog(QWidget* pParent, CTreeWindow* pTreeWindow)
    : CClickAwayDialog(pParent), m_pTreeWindow(pTreeWindow)
{
    setObjectName("CErrorDialog");
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);

    QGroupBox* pMessages = MakeErrorDialogGroup("Messages", this);
    auto* pMessagesLayout = new QVBoxLayout(pMessages);
    pMessagesLayout->setContentsMargins(4, 4, 4, 4);
    m_pwList = new QListWidget(pMessages);
    m_pwList->setObjectName("m_pwList");
    m_pwList->setAlternatingRowColors(false);
    m_pwList->setWordWrap(true);
    pMessagesLayout->addWidget(m_pwList);
    pLayout->addWidget(pMessages);

    QGroupBox* pDetails = MakeErrorDialogGroup("Details", this);
    auto* pDetailsLayout = new QVBoxLayout(pDetails);
    pDetailsLayout->setContentsMargins(4, 4, 4, 4);
    m_pwHint = new QTextBrowser(pDetails);
    m_pwHint->setObjectName("m_pwHint");
    m_pwHint->setAcceptRichText(true);
    m_pwHint->setOpenLinks(true);
    m_pwHint->setOpenExternalLinks(true);
    m_pwHint->setHtml(QString());
    pDetailsLayout->addWidget(m_pwHint);
    pLayout->addWidget(pDetails);

    QGroupBox* pSelect = MakeErrorDialogGroup("Select", this);
    auto* pSelectLayout = new QHBoxLayout(pSelect);
    pSelectLayout->setContentsMargins(4, 4, 4, 4);
    m_pSelectFirst = new QPushButton("First", pSelect);
    m_pSelectFirst->setObjectName("m_pSelectFirst");
    m_pSelectAll = new QPushButton("All", pSelect);
    m_pSelectAll->setObjectName("m_pSelectAll");
    m_pSelectGenerator = new QPushButton("Generator", pSelect);
    m_pSelectGenerator->setObjectName("m_pSelectGenerator");
    pSelectLayout->addWidget(m_pSelectFirst, 3);
    pSelectLayout->addWidget(m_pSelectAll, 1);
    pSelectLayout->addWidget(m_pSelectGenerator, 1);
    pLayout->addWidget(pSelect);

    m_pTreeWindowDisplay = MakeErrorDialogGroup("Tree Window Display", this);
    m_pTreeWindowDisplay->setObjectName("m_pTreeWindowDisplay");
    auto* pGrid = new QGridLayout(m_pTreeWindowDisplay);
    pGrid->setContentsMargins(4, 4, 4, 4);
    pGrid->addWidget(new QLabel("Show me:", m_pTreeWindowDisplay), 0, 0, Qt::AlignRight);
    m_pwWindowStyle = new QComboBox(m_pTreeWindowDisplay);
    m_pwWindowStyle->setObjectName("m_pwWindowStyle");
    m_pwWindowStyle->addItems({"Errors, warnings, and notes", "Errors and warnings", "Errors only", "Nothing"});
    pGrid->addWidget(m_pwWindowStyle, 0, 1);
    pGrid->addWidget(new QLabel("As:", m_pTreeWindowDisplay), 1, 0, Qt::AlignRight);
    auto* pAs = new QHBoxLayout();
    m_pwFullMessage = new QRadioButton("Full message", m_pTreeWindowDisplay);
    m_pwFullMessage->setObjectName("m_pwFullMessage");
    m_pwIconOnly = new QRadioButton("Icon only", m_pTreeWindowDisplay);
    m_pwIconOnly->setObjectName("m_pwIconOnly");
    pAs->addWidget(m_pwFullMessage);
    pAs->addWidget(m_pwIconOnly);
    pAs->addStretch(1);
    pGrid->addLayout(pAs, 1, 1);
    pGrid->setColumnStretch(1, 1);
    pLayout->addWidget(m_pTreeWindowDisplay);

    // The controls show the values in effect before they are connected, so showing them changes nothing.
    if (g_eWindowMessageStyle >= 0 && g_eWindowMessageStyle < m_pwWindowStyle->count())
        m_pwWindowStyle->setCurrentIndex(g_eWindowMessageStyle);
    (g_bWindowMessageFull ? m_pwFullMessage : m_pwIconOnly)->setChecked(true);

    connect(m_pwList, SIGNAL(itemSelectionChanged()), this, SLOT(SelectionChanged()));
    connect(m_pwFullMessage, SIGNAL(clicked()), this, SLOT(FullMessage()));
    connect(m_pwIconOnly, SIGNAL(clicked()), this, SLOT(IconOnly()));
    connect(m_pwWindowStyle, SIGNAL(currentIndexChanged(int)), this, SLOT(WindowStyle(int)));
    connect(m_pSelectFirst, SIGNAL(clicked()), this, SLOT(SelectOne()));
    connect(m_pSelectAll, SIGNAL(clicked()), this, SLOT(SelectAll()));
    connect(m_pSelectGenerator, SIGNAL(clicked()), this, SLOT(SelectGenerator()));
    hide();
}

void CErrorDialog::UpdateMessages()
{
    if (g_pSysApp != nullptr && g_pSysApp->IsBatchMode())
        return;
    m_mapMessages.clear();
    for (CGrovanithBaseObject* pObject : m_vecObjects)
        if (SMessageCollector* pCollector = pObject != nullptr ? pObject->GetMessageCollector() : nullptr)
            GatherMessages(pCollector->m_vecMergedMessages, m_mapMessages);
    std::set<SMessageReporterObject*> setReporters;
    for (const auto& [nId, setIdReporters] : m_mapMessages)
        setReporters.insert(setIdReporters.begin(), setIdReporters.end());
    m_nTotalCount = static_cast<int>(setReporters.size());

    const QString strIconFolder =
        QString::fromStdString((g_pSysApp != nullptr ? g_pSysApp->GetApplicationDir() : std::string()) +
                               c_szMessageIconFolder);
    m_pwList->blockSignals(true);
    m_pwList->clear();
    for (const auto& [nId, setIdReporters] : m_mapMessages)
    {
        const SMessageDefinition* pDefinition = GetMessageDefinition(nId);
        auto* pItem = new QListWidgetItem(QString::fromStdString(FormatMessageRowText(nId, setIdReporters.size())));
        const std::string strIcon = pDefinition != nullptr ? GetMessageIconName(pDefinition->m_eKind) : std::string();
        if (!strIcon.empty())
            pItem->setIcon(QIcon(strIconFolder + QString::fromStdString(strIcon)));
        pItem->setData(Qt::UserRole, nId);
        m_pwList->addItem(pItem);
    }
    m_pwList->blockSignals(false);
    m_pwHint->setHtml(QString());
}

int CErrorDialog::GetFirstMessage() const
{
    return m_mapMessages.empty() ? -1 : m_mapMessages.begin()->first;
}

int CErrorDialog::GetFirstMessageReporterCount() const
{
    return m_mapMessages.empty() ? 0 : static_cast<int>(m_mapMessages.begin()->second.size());
}

int CErrorDialog::SelectedMessage() const
{
    const QList<QListWidgetItem*> aSelected = m_pwList->selectedItems();
    return aSelected.isEmpty() ? -1 : aSelected.front()->data(Qt::UserRole).toInt();
}

void CErrorDialog::SelectionChanged()
{
    const SMessageDefinition* pDefinition = GetMessageDefinition(SelectedMessage());
    m_pwHint->setHtml(pDefinition != nullptr ? QString::fromStdString(pDefinition->m_strText) : QString());
}

void CErrorDialog::FullMessage()
{
    g_bWindowMessageFull = true;
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

void CErrorDialog::IconOnly()
{
    g_bWindowMessageFull = false;
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

void CErrorDialog::WindowStyle(int nIndex)
{
    g_eWindowMessageStyle = nIndex;
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

void CErrorDialog::SelectOne()
{
    SelectReporters(ESelect::First);
}

void CErrorDialog::SelectAll()
{
    SelectReporters(ESelect::All);
}

void CErrorDialog::SelectGenerator()
{
    SelectReporters(ESelect::Generators);
}

void CErrorDialog::SelectReporters(ESelect eSelect)
{
    // The selected row's message, else the first one.
    int nId = SelectedMessage();
    if (nId < 0)
        nId = GetFirstMessage();
    const auto it = m_mapMessages.find(nId);
    if (it == m_mapMessages.end() || it->second.empty())
        return;

    std::vector<OxaPropertyContainer*> vecTargets;
    for (SMessageReporterObject* pReporter : it->second)
    {
        OxaPropertyContainer* pTarget = dynamic_cast<OxaPropertyContainer*>(pReporter);
        if (eSelect == ESelect::Generators)
            if (CNode* pNode = dynamic_cast<CNode*>(pReporter); pNode != nullptr)
                pTarget = pNode->GetGenerator();
        if (pTarget != nullptr && std::find(vecTargets.begin(), vecTargets.end(), pTarget) == vecTargets.end())
            vecTargets.push_back(pTarget);
        if (eSelect == ESelect::First)
            break;
    }
    // The chosen objects replace the selection among the objects the dialog knows of.
    for (CGrovanithBaseObject* pObject : m_vecObjects)
        if (auto* pContainer = dynamic_cast<OxaPropertyContainer*>(pObject))
            pContainer->SetSelected(false);
    for (const auto& [nOtherId, setReporters] : m_mapMessages)
        for (SMessageReporterObject* pReporter : setReporters)
            if (auto* pContainer = dynamic_cast<OxaPropertyContainer*>(pReporter))
                pContainer->SetSelected(false);
    for (OxaPropertyContainer* pTarget : vecTargets)
        pTarget->SetSelected(true);
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}
