/*
 * Builds the header row shared by the asset panes and turns its signals into edits of the library,
 * while the derived pane supplies the list operations through virtual calls. An edit saves an undo
 * step first, then changes the library, then refreshes what shows it. UpdateGUI is the hub: it
 * refills the combo, takes m_nCurrentIndex from it and has the derived pane show that asset. While
 * it runs, m_bUpdating keeps the combo's own signals from starting another refresh.
 */
#include "asset_panes/AssetPane.h"

#include "asset_panes/AssetAddRemoveDialog.h"
#include "asset_panes/AssetDragPayload.h"
#include "asset_panes/AssetImageFiles.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MenuButton.h"
#include "widgets/MessageBoxFlags.h"
#include "widgets/SvgIconEngine.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <set>

namespace
{
// One chooser serves all panes, being a static of the function. An empty one tests false, which
// sends ChooseFiles to the main window.
CAssetPane::FileChooser& Chooser()
{
    static CAssetPane::FileChooser s_chooser;
    return s_chooser;
}
} // namespace

// The table is kept by reference and must outlive the pane. No refresh is made here, since
// UpdateGUI calls pure virtual operations that exist only once the derived pane is constructed;
// the widgets stay unfilled until its first call.
CAssetPane::CAssetPane(QWidget* pParent, const SAssetPaneTable& table) : QWidget(pParent), m_table(table)
{
    setObjectName(table.m_szObjectName);
    setMinimumSize(table.m_nMinimumWidth, table.m_nMinimumHeight);

    m_pHeaderLayout = new QHBoxLayout;
    m_pwDrag = new QPushButton(this);
    m_pwDrag->setObjectName("m_pwDrag");
    m_pwDrag->setCursor(Qt::OpenHandCursor);
    m_pwDrag->setIcon(MakeSvgIcon("hand-thin"));
    m_pwNameCombo = new CNoWheelComboBox(this);
    m_pwNameCombo->setObjectName("m_pwNameCombo");
    m_pwNameCombo->setMaxVisibleItems(100);
    m_pwAddRemove = new QPushButton(this);
    m_pwAddRemove->setObjectName("m_pwAddRemove");
    m_pwAddRemove->setIcon(MakeSvgIcon("plus-minus"));
    m_pwAddSpecial = new QPushButton(this);
    m_pwAddSpecial->setObjectName("m_pwAddSpecial");
    m_pwAddSpecial->setIcon(MakeSvgIcon("add-special"));
    m_pwCopyPaste = new CMenuToolButton(this);
    m_pwCopyPaste->setObjectName("m_pwCopyPaste");
    m_pwCopyPaste->setPopupMode(QToolButton::InstantPopup);
    m_pwCopyPaste->setIcon(MakeSvgIcon("clipboard"));
    m_pHeaderLayout->addWidget(m_pwDrag);
    m_pHeaderLayout->addWidget(m_pwNameCombo, 1);
    m_pHeaderLayout->addWidget(m_pwAddRemove);
    m_pHeaderLayout->addWidget(m_pwAddSpecial);
    m_pHeaderLayout->addWidget(m_pwCopyPaste);

    m_pwDrag->setToolTip(table.m_szDragTip);
    m_pwNameCombo->setToolTip(table.m_szNameTip);
    m_pwAddRemove->setToolTip(table.m_szAddRemoveTip);
    if (table.m_szAddSpecialTip != nullptr)
        m_pwAddSpecial->setToolTip(table.m_szAddSpecialTip);
    m_pwCopyPaste->setToolTip(table.m_szCopyPasteTip);

    // The order must match ECopyPaste: the loop index is both the slot in m_apActions and the code
    // stored as the action's data, which slotCopyPaste switches on.
    const char* aszActions[4] = {"Copy", "Paste", "Paste new", "Duplicate"};
    for (int i = 0; i < 4; ++i)
    {
        m_apActions[i] = new QAction(aszActions[i], this);
        m_apActions[i]->setData(i);
        m_pwCopyPaste->addAction(m_apActions[i]);
        connect(m_apActions[i], SIGNAL(triggered(bool)), this, SLOT(slotCopyPaste(bool)));
    }

    connect(m_pwDrag, SIGNAL(pressed()), this, SLOT(Drag()));
    connect(m_pwNameCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(NameComboChange(int)));
    connect(m_pwAddRemove, SIGNAL(clicked()), this, SLOT(AddRemove()));
    connect(m_pwAddSpecial, SIGNAL(clicked()), this, SLOT(AddSpecial()));
}

void CAssetPane::SetFileChooser(FileChooser chooser)
{
    Chooser() = std::move(chooser);
}

QAction* CAssetPane::GetAction(int nCode) const
{
    return nCode >= 0 && nCode < 4 ? m_apActions[nCode] : nullptr;
}

void CAssetPane::UpdateGUI()
{
    m_bUpdating = true;
    setEnabled(m_pAssets != nullptr);
    const int nCount = m_pAssets != nullptr ? GetAssetCount() : 0;
    if (m_pAssets != nullptr)
    {
        // An empty list disables every child except the three buttons enabled again after the
        // loop. This comes before ShowCurrent and ShowNone, so a derived pane can still adjust the
        // states there.
        for (QWidget* pChild : findChildren<QWidget*>())
            pChild->setEnabled(nCount > 0);
        m_pwAddRemove->setEnabled(true);
        m_pwAddSpecial->setEnabled(true);
        m_pwCopyPaste->setEnabled(true);
    }
    m_apActions[eCopy]->setEnabled(nCount > 0);
    m_apActions[eDuplicate]->setEnabled(nCount > 0);
    // Paste needs a target as well as a filled clipboard, while Paste new makes its own target and
    // so works on an empty list.
    m_apActions[ePaste]->setEnabled(m_bClipboardValid && nCount > 0);
    m_apActions[ePasteNew]->setEnabled(m_bClipboardValid);
    if (nCount > 0)
    {
        // Read before clear(), which resets the row to -1. If row 2 was selected and only two
        // assets remain, 2 < 2 fails and row 0 is chosen.
        const int nRow = m_pwNameCombo->currentIndex();
        m_pwNameCombo->clear();
        for (int i = 0; i < nCount; ++i)
            m_pwNameCombo->addItem(QString::fromUtf8(GetAssetName(i).c_str()));
        m_pwNameCombo->setCurrentIndex(nRow != -1 && nRow < nCount ? nRow : 0);
        m_nCurrentIndex = m_pwNameCombo->currentIndex();
        ShowCurrent();
    }
    else
    {
        m_pwNameCombo->clear();
        m_pwNameCombo->addItem(m_table.m_szPlaceholder);
        m_pwNameCombo->setCurrentIndex(0);
        m_nCurrentIndex = -1;
        ShowNone();
    }
    m_bUpdating = false;
}

void CAssetPane::SelectIndex(int nIndex)
{
    if (m_pAssets == nullptr || nIndex < 0 || nIndex >= GetAssetCount())
        return;
    // The combo's signal normally runs NameComboChange at once, which stores the index and
    // refreshes. The test below acts only when that did not happen, for instance because the combo
    // already stood on that row.
    m_pwNameCombo->setCurrentIndex(nIndex);
    if (m_nCurrentIndex != nIndex)
    {
        m_nCurrentIndex = nIndex;
        UpdateGUI();
    }
}

void CAssetPane::NameComboChange(int iCurrentIndex)
{
    // Clearing and refilling the combo in UpdateGUI fires this slot too; without this return it
    // would start a nested refresh on a half-filled combo.
    if (m_bUpdating)
        return;
    if (iCurrentIndex != m_nCurrentIndex)
    {
        m_nCurrentIndex = iCurrentIndex;
        UpdateGUI();
    }
}

void CAssetPane::SaveUndo(const char* szLabel)
{
    if (g_pSysApp != nullptr)
        g_pSysApp->SaveUndoState(m_pAssets, szLabel, false);
}

bool CAssetPane::AskYes(const QString& strText)
{
    using namespace MessageBoxFlags;
    const int nAnswer = g_pSysApp != nullptr ? g_pSysApp->MessageBoxQuestion(strText, c_nYes | c_nNo, c_nYes)
                                             : CMessageBox::Question(this, strText, c_nYes | c_nNo, c_nYes);
    return nAnswer == c_nYes;
}

void CAssetPane::UpdateAssetPanes()
{
    if (g_pSysApp != nullptr)
        g_pSysApp->UpdateAssetPane();
}

QStringList CAssetPane::ChooseFiles(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                    const QString& strStart, bool bMany)
{
    if (Chooser())
        return Chooser()(strCaption, strFilter, strStart, bMany);
    auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp);
    if (pMain == nullptr)
        return {};
    if (bMany)
        return pMain->GetOpenFileNames(pParent, strCaption, strFilter, strStart);
    const QString strFile = pMain->GetOpenFileName(pParent, strCaption, strFilter, strStart);
    return strFile.isEmpty() ? QStringList() : QStringList{strFile};
}

void CAssetPane::FinishNewAsset()
{
    m_pAssets->RebuildIdMaps();
    UpdateGUI();
    SelectIndex(m_pwNameCombo->count() - 1);
    // Queued work (a combo change of the first refresh) runs before the second refresh; user input waits, so that
    // a second click cannot enter an add or a paste while this one is unfinished.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    UpdateGUI();
    RefreshReferences();
    UpdateAssetPanes();
}

// The code comes from the action that sent the signal, so a direct call finds no sender and does
// nothing. An extra action needs a code outside 0 to 3; one without data would read as 0 and copy.
void CAssetPane::slotCopyPaste(bool)
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (pAction == nullptr || m_pAssets == nullptr)
        return;
    const int nCode = pAction->data().toInt();
    const int nCount = GetAssetCount();
    const bool bCurrent = m_nCurrentIndex >= 0 && m_nCurrentIndex < nCount;
    switch (nCode)
    {
        case eCopy:
            if (!bCurrent)
                return;
            CopyToClipboard(m_nCurrentIndex);
            m_bClipboardValid = true;
            UpdateGUI();
            break;
        case ePaste:
            if (!bCurrent || !m_bClipboardValid)
                return;
            SaveUndo(m_table.m_szPasteLabel);
            TakeSettings(m_nCurrentIndex, -1);
            RefreshReferences();
            UpdateAssetPanes();
            break;
        case ePasteNew:
        {
            if (!m_bClipboardValid)
                return;
            SaveUndo(m_table.m_szPasteLabel);
            const int nIndex = AddAsset(GetClipboardName());
            TakeSettings(nIndex, -1);
            AfterPasteNew(nIndex);
            FinishNewAsset();
            break;
        }
        case eDuplicate:
        {
            if (!bCurrent)
                return;
            SaveUndo(m_table.m_szDuplicateLabel);
            // Appending leaves earlier positions alone, so m_nCurrentIndex still names the source
            // when TakeSettings reads it.
            const int nIndex = AddAsset(GetAssetName(m_nCurrentIndex));
            TakeSettings(nIndex, m_nCurrentIndex);
            FinishNewAsset();
            break;
        }
        default:
            RunExtraAction(nCode);
            break;
    }
}

void CAssetPane::AddRemove()
{
    m_pwAddRemove->setDown(false);
    if (m_pAssets == nullptr)
        return;
    QWidget* pMain = dynamic_cast<QWidget*>(g_pSysApp);
    CAssetAddRemoveDialog dialog(pMain != nullptr ? pMain : window());
    dialog.m_ptPosition = m_pwAddRemove->mapToGlobal(QPoint(0, m_pwAddRemove->height() + 49));
    dialog.Setup(m_table.m_nKind, m_table.m_szItemWord, m_table.m_szDialogTitle);
    FillEntries(dialog.m_vecEntries);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ApplyAddRemove(dialog.m_vecEntries);
}

// Adds, removes, reorders and renames until the library matches the list; entries with ID -1 are
// new and receive their ID here. For library IDs 5, 7, 9 and entries 9, new, 5, the new asset is
// appended, say as 12, then 7 is removed, leaving 5, 9, 12. Swapping positions 0 and 1, then 1 and
// 2, gives 9, 12, 5, and 12 is selected.
void CAssetPane::ApplyAddRemove(std::vector<SAssetEntry>& vecEntries)
{
    if (m_pAssets == nullptr)
        return;
    const int nCountBefore = GetAssetCount();
    const int nRememberedId =
        m_nCurrentIndex >= 0 && m_nCurrentIndex < nCountBefore ? GetAssetId(m_nCurrentIndex) : -1;
    SaveUndo(m_table.m_szAddRemoveLabel);

    auto findIndex = [this](int nId) {
        for (int i = 0; i < GetAssetCount(); ++i)
            if (GetAssetId(i) == nId)
                return i;
        return -1;
    };
    int nFirstNewId = -1;
    std::set<int> setIds;
    for (SAssetEntry& entry : vecEntries)
    {
        if (entry.ID == -1)
        {
            const int nIndex = AddAsset(entry.Name);
            entry.ID = GetAssetId(nIndex);
            if (nFirstNewId == -1)
                nFirstNewId = entry.ID;
            // Copies are made before anything is removed, so the source is still there.
            const int nSource = entry.SourceID != -1 ? findIndex(entry.SourceID) : -1;
            // A source that is not found must not reach TakeSettings as -1, which there means the
            // clipboard record. The name is set again afterwards in case the settings brought the
            // source's name along.
            if (nSource >= 0)
            {
                TakeSettings(nIndex, nSource);
                SetAssetName(nIndex, entry.Name);
            }
        }
        setIds.insert(entry.ID);
    }
    // Runs backwards, so removing an asset shifts only positions already checked.
    for (int i = GetAssetCount() - 1; i >= 0; --i)
        if (setIds.count(GetAssetId(i)) == 0)
            RemoveAsset(i);
    // A selection sort by ID: positions below j are final, so the search starts at j + 1.
    for (int j = 0; j < static_cast<int>(vecEntries.size()) && j < GetAssetCount(); ++j)
    {
        if (GetAssetId(j) != vecEntries[static_cast<size_t>(j)].ID)
            for (int k = j + 1; k < GetAssetCount(); ++k)
                if (GetAssetId(k) == vecEntries[static_cast<size_t>(j)].ID)
                {
                    SwapAssets(j, k);
                    break;
                }
        SetAssetName(j, vecEntries[static_cast<size_t>(j)].Name);
    }

    UpdateGUI();
    m_pAssets->RebuildIdMaps();
    // The first new asset wins over the one that was current, which is remembered by ID because
    // removals and swaps move positions. If that one was removed, the row chosen by UpdateGUI
    // stays.
    const int nSelect = nFirstNewId != -1 ? findIndex(nFirstNewId) : findIndex(nRememberedId);
    if (nSelect >= 0)
        SelectIndex(nSelect);
    UpdateAssetPanes();
    RefreshReferences();
}

// Connected to pressed rather than clicked, so the drag starts while the mouse button is still
// held. The button is raised by hand before the drag runs.
void CAssetPane::Drag()
{
    if (m_bUpdating)
        return;
    m_pwDrag->setDown(false);
    if (m_pAssets == nullptr || m_nCurrentIndex < 0 || m_nCurrentIndex >= GetAssetCount())
        return;
    RunAssetDrag(this, MakeAssetMimeData(m_table.m_nKind, m_nCurrentIndex, GetAssetId(m_nCurrentIndex)));
}

void CAssetPane::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (m_pAssets == nullptr || pData == nullptr || !pData->hasUrls())
    {
        pEvent->ignore();
        return;
    }
    for (const QUrl& url : pData->urls())
        if (!IsAcceptedImageFile(url.toLocalFile()))
        {
            pEvent->ignore();
            return;
        }
    pEvent->acceptProposedAction();
}

void CAssetPane::dropEvent(QDropEvent* pEvent)
{
    if (ImageFileUndoLabel() == nullptr)
    {
        QWidget::dropEvent(pEvent);
        return;
    }
    const QMimeData* pData = pEvent->mimeData();
    if (m_pAssets != nullptr && pData != nullptr)
    {
        QStringList listFiles;
        // A URL that is not a local file gives an empty string here, which AddImageFiles skips.
        for (const QUrl& url : pData->urls())
            listFiles.push_back(url.toLocalFile());
        AddImageFiles(listFiles, false);
    }
    pEvent->acceptProposedAction();
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

void CAssetPane::AddImageFiles(const QStringList& listFiles, bool bStepEach)
{
    const char* szLabel = ImageFileUndoLabel();
    if (m_pAssets == nullptr || szLabel == nullptr)
        return;
    int nLast = -1;
    bool bFirst = true;
    for (const QString& strFile : listFiles)
    {
        if (strFile.isEmpty())
            continue;
        if (bStepEach || bFirst)
            SaveUndo(szLabel);
        // Cleared only after a non-empty name, so blank entries do not use up the shared undo
        // step. Of three names with the middle one empty, two steps are saved with bStepEach and
        // one without.
        bFirst = false;
        nLast = AddImageFile(strFile.toUtf8().toStdString());
    }
    if (nLast >= 0)
        FinishImageFiles(nLast);
}
