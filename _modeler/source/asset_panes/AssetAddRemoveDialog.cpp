#include "asset_panes/AssetAddRemoveDialog.h"

#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "widgets/KeepWidgetOnScreen.h"
#include "widgets/SvgIconEngine.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

CAssetAddRemoveDialog::CAssetAddRemoveDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName("AssetAddRemove");
    setWindowTitle("Add/Remove Assets");
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    resize(490, 336);
    setSizeGripEnabled(true);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);

    auto* pOuter = new QVBoxLayout(this);
    pOuter->setObjectName("verticalLayout_2");
    pOuter->setContentsMargins(4, 4, 4, 4);
    auto* pGroup = new QGroupBox(this);
    pGroup->setObjectName("groupBox");
    pOuter->addWidget(pGroup);
    auto* pInner = new QHBoxLayout(pGroup);
    pInner->setObjectName("horizontalLayout_3");
    pInner->setContentsMargins(0, 4, 4, 4);
    auto* pActions = new QVBoxLayout;
    pActions->setObjectName("verticalLayout");
    pInner->addLayout(pActions);

    auto makeButton = [pGroup](const char* szName, const char* szText, const char* szTip, const char* szIcon) {
        auto* pButton = new QPushButton(QString::fromUtf8(szText), pGroup);
        pButton->setObjectName(szName);
        pButton->setToolTip(szTip);
        pButton->setIcon(MakeSvgIcon(szIcon));
        return pButton;
    };
    auto makeToolButton = [pGroup](const char* szName, const char* szTip, const char* szIcon) {
        auto* pButton = new QToolButton(pGroup);
        pButton->setObjectName(szName);
        pButton->setToolTip(szTip);
        pButton->setIcon(MakeSvgIcon(szIcon));
        return pButton;
    };
    m_pwAdd = makeButton("m_pwAdd", "Add new", "Add new asset", "plus-square");
    m_pwDuplicate = makeButton("m_pwDuplicate", "Duplicate", "Duplicate selected", "copy");
    m_pwRename = makeButton("m_pwRename", "Rename", "Rename selected", "pencil");
    m_pwMoveUp = makeToolButton("m_pwMoveUp", "Move up", "arrow-up");
    m_pwMoveDown = makeToolButton("m_pwMoveDown", "Move down", "arrow-down");
    m_pwRemove = makeButton("m_pwRemove", "Remove", "Remove selected assets", "x");
    pActions->addWidget(m_pwAdd);
    pActions->addWidget(m_pwDuplicate);
    pActions->addWidget(m_pwRename);
    auto* pArrows = new QHBoxLayout;
    pArrows->setObjectName("horizontalLayout");
    pArrows->addWidget(m_pwMoveUp);
    pArrows->addWidget(m_pwMoveDown);
    pActions->addLayout(pArrows);
    pActions->addStretch(1);
    pActions->addWidget(m_pwRemove);

    m_pwList = new QListWidget(pGroup);
    m_pwList->setObjectName("m_pwList");
    m_pwList->setFocusPolicy(Qt::StrongFocus);
    m_pwList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pInner->addWidget(m_pwList, 1);

    auto* pButtons = new QHBoxLayout;
    pButtons->setObjectName("buttons");
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addStretch(1);
    m_pwOk = new QPushButton("OK", this);
    m_pwOk->setObjectName("okButton");
    m_pwOk->setDefault(true);
    m_pwCancel = new QPushButton("Cancel", this);
    m_pwCancel->setObjectName("cancelButton");
    pButtons->addWidget(m_pwOk);
    pButtons->addWidget(m_pwCancel);
    pOuter->addLayout(pButtons);

    connect(m_pwOk, SIGNAL(clicked()), this, SLOT(accept()));
    connect(m_pwCancel, SIGNAL(clicked()), this, SLOT(reject()));
    connect(m_pwAdd, SIGNAL(clicked()), this, SLOT(Add()));
    connect(m_pwDuplicate, SIGNAL(clicked()), this, SLOT(Duplicate()));
    connect(m_pwRename, SIGNAL(clicked()), this, SLOT(Rename()));
    connect(m_pwMoveUp, SIGNAL(clicked()), this, SLOT(MoveUp()));
    connect(m_pwMoveDown, SIGNAL(clicked()), this, SLOT(MoveDown()));
    connect(m_pwRemove, SIGNAL(clicked()), this, SLOT(Remove()));
    connect(m_pwList, SIGNAL(itemChanged(QListWidgetItem*)), this, SLOT(ItemChanged(QListWidgetItem*)));
    connect(m_pwList, SIGNAL(itemSelectionChanged()), this, SLOT(SelectionChanged()));

    m_fnShowAsset = [](int nKind, int nValue, bool bByIndex) {
        if (auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp))
            pMain->ShowAsset(nKind, nValue, bByIndex);
    };
}

void CAssetAddRemoveDialog::Setup(int nKind, const std::string& strItemWord, const QString& strTitle)
{
    m_nKind = nKind;
    m_strItemWord = strItemWord;
    setWindowTitle(strTitle);
}

std::string CAssetAddRemoveDialog::MakeUniqueName(const std::string& strName) const
{
    std::string strResult = strName;
    auto isTaken = [this](const std::string& strCandidate) {
        return std::any_of(m_vecEntries.begin(), m_vecEntries.end(),
                           [&strCandidate](const SAssetEntry& entry) { return entry.Name == strCandidate; });
    };
    while (isTaken(strResult))
    {
        std::vector<std::string> vecWords;
        size_t nStart = 0;
        for (;;)
        {
            const size_t nBlank = strResult.find(' ', nStart);
            vecWords.push_back(strResult.substr(nStart, nBlank == std::string::npos ? nBlank : nBlank - nStart));
            if (nBlank == std::string::npos)
                break;
            nStart = nBlank + 1;
        }
        std::string& strLast = vecWords.back();
        int32_t nNumber = 0;
        const char* pEnd = strLast.data() + strLast.size();
        const auto result = std::from_chars(strLast.data(), pEnd, nNumber);
        if (!strLast.empty() && result.ec == std::errc() && result.ptr == pEnd && nNumber < INT32_MAX)
            strLast = std::to_string(nNumber + 1);
        else
            vecWords.push_back("2");
        strResult.clear();
        for (size_t i = 0; i < vecWords.size(); ++i)
            strResult += (i > 0 ? " " : "") + vecWords[i];
    }
    return strResult;
}

std::vector<int> CAssetAddRemoveDialog::SelectedRows() const
{
    std::vector<int> vecRows;
    for (int i = 0; i < m_pwList->count(); ++i)
        if (m_pwList->item(i)->isSelected())
            vecRows.push_back(i);
    return vecRows;
}

void CAssetAddRemoveDialog::FillList()
{
    const std::vector<int> vecSelected = SelectedRows();
    const int nNoted = vecSelected.empty() ? -1 : vecSelected.front();
    m_bUpdating = true;
    m_pwList->clear();
    for (size_t j = 0; j < m_vecEntries.size(); ++j)
    {
        auto* pItem = new QListWidgetItem(QString::fromUtf8(m_vecEntries[j].Name.c_str()));
        pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
        pItem->setData(Qt::UserRole, static_cast<int>(j));
        m_pwList->addItem(pItem);
        if (static_cast<int>(j) == nNoted)
        {
            pItem->setSelected(true);
            m_pwList->setCurrentItem(pItem);
        }
    }
    m_bUpdating = false;
}

void CAssetAddRemoveDialog::EditRow(int nRow)
{
    QListWidgetItem* pItem = m_pwList->item(nRow);
    if (pItem == nullptr)
        return;
    m_pwList->clearSelection();
    m_pwList->setCurrentItem(pItem);
    pItem->setSelected(true);
    m_pwList->scrollToItem(pItem);
    m_pwList->editItem(pItem);
}

void CAssetAddRemoveDialog::showEvent(QShowEvent* pEvent)
{
    if (!m_ptPosition.isNull())
    {
        move(m_ptPosition);
        KeepWidgetOnScreen(this);
    }
    FillList();
    m_pwList->setCurrentItem(nullptr);
    SelectionChanged();
    CClickAwayDialog::showEvent(pEvent);
}

void CAssetAddRemoveDialog::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape)
    {
        pEvent->accept();
        reject();
        return;
    }
    CClickAwayDialog::keyPressEvent(pEvent);
}

void CAssetAddRemoveDialog::MoveUp()
{
    if (m_bUpdating)
        return;
    const std::vector<int> vecSelected = SelectedRows();
    std::vector<int> vecNoted;
    for (int r : vecSelected)
        if (r >= 1)
        {
            std::swap(m_vecEntries[static_cast<size_t>(r)], m_vecEntries[static_cast<size_t>(r - 1)]);
            vecNoted.push_back(r - 1);
        }
    FillList();
    m_pwList->clearSelection();
    for (int r : vecNoted)
        m_pwList->item(r)->setSelected(true);
    m_pwOk->setFocus();
}

void CAssetAddRemoveDialog::MoveDown()
{
    if (m_bUpdating)
        return;
    const std::vector<int> vecSelected = SelectedRows();
    const int nLast = static_cast<int>(m_vecEntries.size()) - 1;
    std::vector<int> vecNoted;
    for (auto it = vecSelected.rbegin(); it != vecSelected.rend(); ++it)
        if (*it < nLast)
        {
            std::swap(m_vecEntries[static_cast<size_t>(*it)], m_vecEntries[static_cast<size_t>(*it + 1)]);
            vecNoted.push_back(*it + 1);
        }
    FillList();
    m_pwList->clearSelection();
    for (int r : vecNoted)
        m_pwList->item(r)->setSelected(true);
    m_pwOk->setFocus();
}

void CAssetAddRemoveDialog::Add()
{
    if (m_bUpdating)
        return;
    m_vecEntries.push_back({MakeUniqueName(m_strItemWord), -1, -1});
    m_pwList->clearSelection();
    FillList();
    m_pwList->setFocus();
    EditRow(m_pwList->count() - 1);
}

void CAssetAddRemoveDialog::Rename()
{
    if (m_bUpdating)
        return;
    const std::vector<int> vecSelected = SelectedRows();
    if (!vecSelected.empty())
        m_pwList->editItem(m_pwList->item(vecSelected.front()));
}

void CAssetAddRemoveDialog::Duplicate()
{
    if (m_bUpdating)
        return;
    const std::vector<int> vecSelected = SelectedRows();
    if (vecSelected.empty())
        return;
    const int nEntry = m_pwList->item(vecSelected.front())->data(Qt::UserRole).toInt();
    const SAssetEntry& entry = m_vecEntries[static_cast<size_t>(nEntry)];
    const int32_t nSource = entry.ID != -1 ? entry.ID : entry.SourceID;
    const SAssetEntry copy{MakeUniqueName(entry.Name + " Copy"), -1, nSource};
    m_vecEntries.insert(m_vecEntries.begin() + nEntry + 1, copy);
    m_pwList->clearSelection();
    FillList();
    m_pwList->setFocus();
    EditRow(nEntry + 1);
}

void CAssetAddRemoveDialog::Remove()
{
    if (m_bUpdating)
        return;
    const std::vector<int> vecSelected = SelectedRows();
    for (auto it = vecSelected.rbegin(); it != vecSelected.rend(); ++it)
        m_vecEntries.erase(m_vecEntries.begin() + *it);
    // The row now at the first removed row's place takes its selection.
    FillList();
    m_pwOk->setFocus();
}

void CAssetAddRemoveDialog::ItemChanged(QListWidgetItem* pItem)
{
    if (m_bUpdating || pItem == nullptr)
        return;
    const int nEntry = pItem->data(Qt::UserRole).toInt();
    if (nEntry < 0 || nEntry >= static_cast<int>(m_vecEntries.size()))
        return;
    m_vecEntries[static_cast<size_t>(nEntry)].Name = pItem->text().toUtf8().toStdString();
    FillList();
    m_pwList->setFocus();
}

void CAssetAddRemoveDialog::SelectionChanged()
{
    if (m_bUpdating)
        return;
    const std::vector<int> vecSelected = SelectedRows();
    const bool bSelection = !vecSelected.empty();
    m_pwRename->setEnabled(bSelection);
    m_pwMoveUp->setEnabled(bSelection);
    m_pwMoveDown->setEnabled(bSelection);
    m_pwRemove->setEnabled(bSelection);
    if (!bSelection)
    {
        m_pwList->setCurrentItem(nullptr);
        return;
    }
    QListWidgetItem* pCurrent = m_pwList->currentItem();
    if (pCurrent == nullptr)
        pCurrent = m_pwList->item(vecSelected.front());
    const int nEntry = pCurrent->data(Qt::UserRole).toInt();
    if (nEntry < 0 || nEntry >= static_cast<int>(m_vecEntries.size()))
        return;
    const SAssetEntry& entry = m_vecEntries[static_cast<size_t>(nEntry)];
    const int32_t nShown = entry.ID != -1 ? entry.ID : entry.SourceID;
    if (nShown >= 0 && m_fnShowAsset)
        m_fnShowAsset(m_nKind, nShown, false);
}
