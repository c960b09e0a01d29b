#pragma once
// CErrorDialog: the messages dialog of a tree window. It lists the messages that the objects it holds report,
// one row per message in the message order (most severe first), shows the text of the selected message, selects
// the reporters of a message (the first, all, or their generators) and sets which kinds the window shows.
#include "tables/MessageReaders.h"
#include "widgets/ClickAwayDialog.h"

#include <vector>

class CGrovanithBaseObject;
class CTreeWindow;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTextBrowser;

// Whether the tree window's message bar shows the title beside the icon ("Full message") or the icon only;
// stored as "preferences/WindowMessageFull". GUI thread only.
extern bool g_bWindowMessageFull;

class CErrorDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        CErrorDialog(QWidget* pParent, CTreeWindow* pTreeWindow);

        // The objects whose messages the dialog lists (not owned: the holder sets them again before they go).
        void SetObjects(const std::vector<CGrovanithBaseObject*>& vecObjects) { m_vecObjects = vecObjects; }
        // Rebuilds the rows from the message collectors of the objects held; nothing in batch mode.
        void UpdateMessages();

        // The messages in the message order, each with the objects that report it.
        const TOrderedMessages& GetMessages() const { return m_mapMessages; }
        // The first message (-1 when there is none) and how many objects report it.
        int GetFirstMessage() const;
        int GetFirstMessageReporterCount() const;
        int GetMessageCount() const { return static_cast<int>(m_mapMessages.size()); }
        // The number of distinct objects that report any message.
        int GetTotalCount() const { return m_nTotalCount; }

        CTreeWindow* m_pTreeWindow;
        QListWidget* m_pwList;
        QTextBrowser* m_pwHint;
        QPushButton* m_pSelectFirst;
        QPushButton* m_pSelectAll;
        QPushButton* m_pSelectGenerator;
        QGroupBox* m_pTreeWindowDisplay;
        QComboBox* m_pwWindowStyle;
        QRadioButton* m_pwFullMessage;
        QRadioButton* m_pwIconOnly;

    public slots:
        void SelectionChanged();
        void FullMessage();
        void IconOnly();
        void WindowStyle(int nIndex);
        void SelectOne();
        void SelectAll();
        void SelectGenerator();

    private:
        // The id of the selected row, or -1.
        int SelectedMessage() const;
        enum class ESelect
        {
            First,
            All,
            Generators
        };
        void SelectReporters(ESelect eSelect);

        std::vector<CGrovanithBaseObject*> m_vecObjects;
        TOrderedMessages m_mapMessages;
        int m_nTotalCount = 0;
};
