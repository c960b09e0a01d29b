#pragma once
// CLaunchDialog: the start page. A sidebar of three page buttons (new tree, recent files, samples) switches its
// pages; the new-tree page offers the kinds Games and VFX, the samples page also a third kind; a check box asks
// for the page at start-up. So far the pages hold only these controls.
#include "ClickAwayDialog.h"

class QCheckBox;
class QPushButton;
class QStackedWidget;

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

        // Shows the page of the checked sidebar button (the new-tree page when none is checked) and the third
        // kind button only on the samples page.
        void ChangeTab();
        int GetCurrentPage() const;

        QPushButton* m_pNewButton;
        QPushButton* m_pRecentButton;
        QPushButton* m_pSamplesButton;
        QPushButton* m_pGamesButton;
        QPushButton* m_pVfxButton;
        QPushButton* m_pThirdKindButton;
        QCheckBox* m_pShowOnStartCheck;
        QPushButton* m_pCancelButton;

    private:
        QStackedWidget* m_pPages;
};
