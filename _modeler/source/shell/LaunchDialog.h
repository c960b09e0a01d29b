#pragma once
// CLaunchDialog: the start page. A sidebar of three page buttons (new tree, recent files, samples) switches its
// pages; the new-tree page makes a new tree of the chosen kind (Games or VFX) from that kind's template model
// file, the recent page lists the recently opened files and the samples page the sample models; a check box
// asks for the page at start-up. Files are opened through the main window, by one call tests can replace.
#include "widgets/ClickAwayDialog.h"

#include <functional>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

// The template model file of a new tree of a kind ("Games" or "VFX"): the application folder followed by
// "/../app_data/new_trees/", the kind and ".gvm".
QString NewTreeTemplatePath(const QString& strKind);

class CLaunchDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        enum EPage : int
        {
            ePageNew = 0,
            ePageRecent = 1,
            ePageSamples = 2,
        };

        explicit CLaunchDialog(QWidget* pParent);

        // Shows the page of the checked sidebar button (the new-tree page when none is checked), fills the
        // recent or samples list for it, and shows the third kind button only on the samples page.
        void ChangeTab();
        int GetCurrentPage() const;
        // The kind of the checked kind button: "VFX", else "Games".
        QString GetChosenKind() const;
        // The folder whose model files the samples page lists: the canonical application folder followed by
        // "/../../../samples/" (empty when it does not exist).
        static QString SamplesFolder();

        // Opens a file of the model files' kind: (path, as a new untitled tree). The default calls
        // MainWindow::LoadTreeFile (path, asNew, false); tests replace it. Null restores the default.
        using TreeOpener = std::function<void(const QString& strPath, bool bAsNew)>;
        static void SetTreeOpener(TreeOpener opener);

        QPushButton* m_pNewButton;
        QPushButton* m_pRecentButton;
        QPushButton* m_pSamplesButton;
        QPushButton* m_pGamesButton;
        QPushButton* m_pVfxButton;
        QPushButton* m_pThirdKindButton;
        QCheckBox* m_pShowOnStartCheck;
        QPushButton* m_pCancelButton;
        QPushButton* m_pCreateButton;
        QListWidget* m_pRecentList;
        QListWidget* m_pSamplesList;

    public slots:
        // New tree of the chosen kind from its template; a missing template only warns and the page stays.
        void CreateNewTree();
        // Opens a listed file and closes the start page.
        void OpenFile(const QString& strPath);

    private slots:
        void SlotItemActivated(QListWidgetItem* pItem);

    private:
        static void OpenTree(const QString& strPath, bool bAsNew);
        void FillRecentList();
        void FillSamplesList();

        QStackedWidget* m_pPages;
};
