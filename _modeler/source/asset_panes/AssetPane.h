#pragma once
// CAssetPane: the frame every asset pane is built on. A header row (drag handle, name combo, add/remove button,
// add-special button, copy/paste menu button), the refresh that keeps the combo's row across refreshes, the copy,
// paste, paste-new and duplicate actions with a clipboard record private to the pane, the procedure that applies
// the add/remove dialog's list, and the drag of the current asset. Every change of the library records one undo
// step before it, then the change, the pane's refresh and the tree model's reference refresh of the kind.
// The panes give the kind-specific parts through the virtual operations below.
#include "assets/Assets.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class CMenuToolButton;
class CNoWheelComboBox;
class QAction;
class QHBoxLayout;
class QPushButton;

// What differs from one pane to the next in the frame.
struct SAssetPaneTable
{
        int m_nKind;                 // 1 material, 2 mesh, 3 displacement map, 4 mask
        const char* m_szObjectName;  // also the dock's title
        int m_nMinimumWidth;
        int m_nMinimumHeight;
        const char* m_szPlaceholder; // the combo's only entry while the list is empty
        const char* m_szItemWord;    // what the add/remove dialog names new entries
        const char* m_szDialogTitle;
        const char* m_szAddRemoveLabel; // undo labels
        const char* m_szPasteLabel;
        const char* m_szDuplicateLabel;
        const char* m_szDragTip; // tooltips of the header row
        const char* m_szNameTip;
        const char* m_szAddRemoveTip;
        const char* m_szAddSpecialTip;
        const char* m_szCopyPasteTip;
};

class CAssetPane : public QWidget
{
        Q_OBJECT

    public:
        // The codes of the copy/paste actions (their data).
        enum ECopyPaste
        {
            eCopy = 0,
            ePaste = 1,
            ePasteNew = 2,
            eDuplicate = 3,
        };

        CAssetPane(QWidget* pParent, const SAssetPaneTable& table);

        // The library the pane edits (not owned); null disables the pane. The caller refreshes afterwards.
        void SetAssets(CAssets* pAssets) { m_pAssets = pAssets; }
        CAssets* GetAssets() const { return m_pAssets; }
        int GetCurrentIndex() const { return m_nCurrentIndex; }
        const SAssetPaneTable& GetTable() const { return m_table; }
        // Fills every widget from the library.
        virtual void UpdateGUI();
        // Makes the asset at that list index current and selects it in the combo.
        void SelectIndex(int nIndex);
        // The copy/paste action of a code.
        QAction* GetAction(int nCode) const;
        // Applies an accepted add/remove list to the library (the part of AddRemove after the dialog's run).
        void ApplyAddRemove(std::vector<SAssetEntry>& vecEntries);

        // Replaces the main window's file dialogs (bMany: several files may be chosen); null restores them.
        using FileChooser = std::function<QStringList(const QString& strCaption, const QString& strFilter,
                                                      const QString& strStart, bool bMany)>;
        static void SetFileChooser(FileChooser chooser);

        // The header row.
        QHBoxLayout* m_pHeaderLayout = nullptr;
        QPushButton* m_pwDrag = nullptr;
        CNoWheelComboBox* m_pwNameCombo = nullptr;
        QPushButton* m_pwAddRemove = nullptr;
        QPushButton* m_pwAddSpecial = nullptr;
        CMenuToolButton* m_pwCopyPaste = nullptr;

    public slots:
        void NameComboChange(int iCurrentIndex);
        void AddRemove();
        void slotCopyPaste(bool bChecked);
        void Drag();
        virtual void AddSpecial() {}

    protected:
        // A drag of image files only (the panes that take map files drop them onto their assets); nothing without
        // a library.
        void dragEnterEvent(QDragEnterEvent* pEvent) override;
        // Dropped image files become assets of the pane's kind (one undo step for the whole drop).
        void dropEvent(QDropEvent* pEvent) override;

        // The image files a pane takes as new assets: the undo label of an added file, the adder (the new asset's
        // index) and the ending after the last one. The default takes no files.
        virtual const char* ImageFileUndoLabel() const { return nullptr; }
        virtual int AddImageFile(const std::string& strFile) { return -1; }
        virtual void FinishImageFiles(int nLast) {}
        // Adds the non-empty files in order, each after its own undo step (bStepEach) or all after one; the ending
        // runs once with the last index when any file was added.
        void AddImageFiles(const QStringList& listFiles, bool bStepEach);

        // The kind-specific operations on the pane's list of the library.
        virtual int GetAssetCount() const = 0;
        virtual std::string GetAssetName(int nIndex) const = 0;
        virtual int GetAssetId(int nIndex) const = 0;
        virtual void SetAssetName(int nIndex, const std::string& strName) = 0;
        // Appends an asset (ID -1, the name made unique by the library); its index.
        virtual int AddAsset(const std::string& strName) = 0;
        virtual void RemoveAsset(int nIndex) = 0;
        virtual void SwapAssets(int nFirst, int nSecond) = 0;
        // The asset takes the settings of another asset (or of the clipboard record with -1) and loads image data
        // of its own from its file.
        virtual void TakeSettings(int nIndex, int nSourceIndex) = 0;
        // The clipboard record takes every field of the asset, without image data.
        virtual void CopyToClipboard(int nIndex) = 0;
        virtual std::string GetClipboardName() const = 0;
        virtual void FillEntries(std::vector<SAssetEntry>& vecEntries) const = 0;
        // The tree model's reference refresh of the kind.
        virtual void RefreshReferences() = 0;
        // "Paste new": the new asset (list index) after it took the clipboard's settings, before the ending.
        virtual void AfterPasteNew(int nIndex) {}
        // A copy/paste action of a code the frame does not know (a pane's own actions).
        virtual void RunExtraAction(int nCode) {}
        // Shows the current asset in the pane's own widgets, or the empty state.
        virtual void ShowCurrent() = 0;
        virtual void ShowNone() = 0;

        // The undo step of a library change, before it.
        void SaveUndo(const char* szLabel);
        // The application's Yes/No question (the main window's, which tests can answer; a bare box without one),
        // Yes the default; true for Yes.
        bool AskYes(const QString& strText);
        // The new-asset ending: ID maps, refresh, the last entry selected, pending events (no user input), the
        // refresh again, the references, the panes.
        void FinishNewAsset();
        // The main window's file dialogs (or the chooser).
        static QStringList ChooseFiles(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                       const QString& strStart, bool bMany);
        // MainWindow::UpdateAssetPanes.
        static void UpdateAssetPanes();

        const SAssetPaneTable& m_table;
        CAssets* m_pAssets = nullptr;
        int m_nCurrentIndex = -1;
        bool m_bUpdating = false;
        bool m_bClipboardValid = false;
        QAction* m_apActions[4] = {};
};
