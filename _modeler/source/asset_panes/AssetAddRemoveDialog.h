#pragma once
// CAssetAddRemoveDialog: the modal list dialog behind every asset pane's add/remove button. It edits a copy of
// one asset list (the entries) and never touches the library: the user adds, duplicates, renames, reorders and
// removes entries, and on OK the calling pane applies the list. Selecting a row shows that asset in its pane.
#include "assets/Assets.h"
#include "widgets/ClickAwayDialog.h"

#include <QPoint>
#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

class CAssetAddRemoveDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CAssetAddRemoveDialog(QWidget* pParent);

        // Asset kind (1 material, 2 mesh, 3 displacement map, 4 mask), the word new entries are named after and
        // the window title.
        void Setup(int nKind, const std::string& strItemWord, const QString& strTitle);
        // The name, or when an entry has it exactly, the name counted up (a last word that is a 32-bit integer
        // plus one, else " 2" appended), until no entry has it. Blanks split the words, empty words kept.
        std::string MakeUniqueName(const std::string& strName) const;
        // Refills the list from the entries; the first selected row stays selected.
        void FillList();

        // Set by the caller before the run and read after an accepted one.
        std::vector<SAssetEntry> m_vecEntries;
        // The screen point of the top-left corner; (0, 0) leaves the dialog where it is.
        QPoint m_ptPosition;
        // Shows an asset in its pane: (kind, ID, by index). The main window's ShowAsset until replaced.
        std::function<void(int, int, bool)> m_fnShowAsset;

        QListWidget* m_pwList = nullptr;
        QPushButton* m_pwAdd = nullptr;
        QPushButton* m_pwDuplicate = nullptr;
        QPushButton* m_pwRename = nullptr;
        QToolButton* m_pwMoveUp = nullptr;
        QToolButton* m_pwMoveDown = nullptr;
        QPushButton* m_pwRemove = nullptr;
        QPushButton* m_pwOk = nullptr;
        QPushButton* m_pwCancel = nullptr;

    public slots:
        void MoveUp();
        void MoveDown();
        void Add();
        void Rename();
        void Duplicate();
        void Remove();
        void ItemChanged(QListWidgetItem* pItem);
        void SelectionChanged();

    protected:
        void showEvent(QShowEvent* pEvent) override;
        void keyPressEvent(QKeyEvent* pEvent) override;

    private:
        // Rows selected now, in increasing order.
        std::vector<int> SelectedRows() const;
        // Selects the row, scrolls to it and opens its editor.
        void EditRow(int nRow);

        std::string m_strItemWord;
        bool m_bUpdating = false;
        int m_nKind = 0;
};
