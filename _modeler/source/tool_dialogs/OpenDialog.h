#pragma once
// COpenDialog: the application's own file-open dialog. A left column of bookmarks, recently used folders and a
// folder tree with a typed path; on the right the thumbnail browser of the current folder with back, forward
// and up, three views, six sort orders, an icon-size slider, a switch to all files, and a search over file
// names and the information model files keep. "Use Native Dialog" hands the request to the platform's dialog.
// It accepts only with chosen files; its bookmarks, view, sort and icon size are stored when it goes.
#include "widgets/ClickAwayDialog.h"

#include <QModelIndex>
#include <QStringList>
#include <functional>
#include <vector>

class CClickSlider;
class CDirectoryView;
class CMenuButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;

// The widgets of the dialog.
struct SOpenDialogForm
{
        QSplitter* m_pMainSplitter = nullptr;
        QSplitter* m_pLeftSplitter = nullptr;
        QToolButton* m_pAddBookmark = nullptr;
        QToolButton* m_pRemoveBookmark = nullptr;
        QListWidget* m_pBookmarks = nullptr;
        QListWidget* m_pRecent = nullptr;
        QLineEdit* m_pCustomPath = nullptr;
        QTreeView* m_pCurrent = nullptr;
        QToolButton* m_pBack = nullptr;
        QToolButton* m_pForward = nullptr;
        QToolButton* m_pUp = nullptr;
        QToolButton* m_pViewIcons = nullptr;
        QToolButton* m_pViewDetailed = nullptr;
        QToolButton* m_pViewBrowser = nullptr;
        QCheckBox* m_pAllFiles = nullptr;
        QToolButton* m_pSmall = nullptr;
        CClickSlider* m_pIconSize = nullptr;
        QToolButton* m_pLarge = nullptr;
        QComboBox* m_pSort = nullptr;
        CMenuButton* m_pSearch = nullptr;
        QLineEdit* m_pwUserFilter = nullptr;
        QScrollArea* m_pViewScroll = nullptr;
        CDirectoryView* m_pDirectoryView = nullptr;
        QPushButton* m_pUseNative = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
};

class COpenDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        COpenDialog(const QString& strTitle, const QString& strFilter, const QString& strStartFolder, QWidget* pParent);
        ~COpenDialog() override;

        // The chosen files; empty until the dialog accepts.
        const QStringList& GetResultPaths() const { return m_astrResultPaths; }
        SOpenDialogForm* GetForm() const { return m_pForm; }
        // The folder selected in the folder tree, "/" when none is.
        QString GetTreePath() const;
        const QStringList& GetBackHistory() const { return m_astrBackHistory; }
        // The search-field menu ("All", "None", "Filename", then the nine information fields); the caller owns it.
        QMenu* CreateSearchMenu(QWidget* pParent);

        // The platform's open dialog: (parent, title, folder, filter, several files) -> the chosen files, empty
        // when cancelled. Tests replace it; null restores the platform's dialog.
        using NativeDialog = std::function<QStringList(QWidget* pParent, const QString& strTitle,
                                                       const QString& strFolder, const QString& strFilter,
                                                       bool bMultiple)>;
        static void SetNativeDialog(NativeDialog dialog);

        // The bookmarks list's side of a drag: one entering it from that source, and one leaving it. A drag
        // that leaves removes the bookmarks it carries, and only a drag that started in the list carries any.
        void BookmarkDragEntered(QObject* pSource);
        void BookmarkDragLeft();

    public slots:
        void SetMultiple(bool bAllow);
        void ChangeView();
        void CurrentClicked(const QModelIndex& cIndex);
        void CurrentClicked(const QString& strPaths);
        void CurrentClicked(const QStringList& aPaths);
        void ChangeDir(const QString& strPath);
        void ChangeDirUp();
        void IconSizeChanged(int iSize);
        void IconSizeChanged();
        void EnsureItemEditable(QListWidgetItem* pItem);
        void AddBookmark();
        void DeleteSelectedBookmark();
        void Back();
        void Forward();
        void Open();
        void UpdateGUI();
        void ChangeSort(int nIndex);
        void Native();
        void ScrollToCurrent(const QString& strPath);
        void CustomPathChanged();
        void UserFilterEditingFinished(const QString& strText);
        void ReloadViewAgain(const QString& strPath);
        void ReloadViewAgainTimer();
        void SearchOptions();

    protected:
        bool eventFilter(QObject* pObject, QEvent* pEvent) override;
        void resizeEvent(QResizeEvent* pEvent) override;
        void showEvent(QShowEvent* pEvent) override;

    private:
        void BuildForm();
        // Hands the search text and fields to the browser and recomputes it shortly.
        void ApplySearch();
        QString NameFilter() const;
        void AddBookmarkFor(const QString& strPath, int nRow = -1);
        bool FilterBookmarkEvent(QEvent* pEvent);
        bool FilterBrowserEvent(QEvent* pEvent);

        SOpenDialogForm* m_pForm;
        QString m_strFilter;
        QStringList m_astrResultPaths;
        bool m_bMultiple = false;
        QString m_strSearchText;
        bool m_abSearchFields[10] = {true, true, true, false, false, false, false, false, false, false};
        QStringList m_astrBackHistory;
        QStringList m_astrForwardHistory;
        QTimer* m_pReloadTimer;
        QFileSystemModel* m_pFolderModel = nullptr;
        // The bookmarks a drag out of the bookmarks list carries; deleted when that drag leaves the list.
        std::vector<QListWidgetItem*> m_vecDraggedBookmarks;
};
