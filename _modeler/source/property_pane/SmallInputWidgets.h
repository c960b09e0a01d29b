#pragma once
// Small input widgets of several panes and dialogs: the line edit that reports gaining the focus, the combo
// box that leaves the mouse wheel to the enclosing pane unless it has the focus, and the preset dialog.
#include "widgets/ClickAwayDialog.h"

#include <QComboBox>
#include <QLineEdit>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Told when a CMyLineEdit gains the keyboard focus; a pane derives from it beside QWidget.
class CCMyLineEditBuddy
{
    public:
        virtual ~CCMyLineEditBuddy() = default;
        virtual void OnLineEditFocusIn(QLineEdit* pEdit) = 0;
};

class CMyLineEdit : public QLineEdit
{
        Q_OBJECT

    public:
        explicit CMyLineEdit(QWidget* pParent = nullptr);

        CCMyLineEditBuddy* m_pBuddy = nullptr; // not owned

    protected:
        void focusInEvent(QFocusEvent* pEvent) override;
};

class CNoWheelComboBox : public QComboBox
{
        Q_OBJECT

    public:
        // Takes the focus by Tab and by click, and lists at most 100 items at once.
        explicit CNoWheelComboBox(QWidget* pParent = nullptr);
        void showPopup() override;
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
        // The minimum width of the opened list: the widest item plus scroll bar, margins and two characters.
        int PopupMinimumWidth() const;

    protected:
        void wheelEvent(QWheelEvent* pEvent) override;
};

// The form of the "Preset" dialog.
class Ui_CNewPresetDialog
{
    public:
        void setupUi(QDialog* pDialog);

        QLineEdit* m_pName = nullptr;
        QPlainTextEdit* m_pDescription = nullptr;
        QPushButton* m_pCancel = nullptr;
        QPushButton* m_pOk = nullptr;
};

// The dialog in which the export dialog asks for the name and description of an export preset.
class CNewPresetDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CNewPresetDialog(QWidget* pParent);
        ~CNewPresetDialog() override;

        Ui_CNewPresetDialog* m_pUi;
        bool m_bNewPreset = true; // false: editing the current preset's name and description
};
