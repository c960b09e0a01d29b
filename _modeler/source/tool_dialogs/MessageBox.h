#pragma once
// CMessageBox: the application's one modal question-and-answer box, in the program's frameless dialog style: a
// kind (0 information, 1 question, 2 warning, 3 error) that gives the title and icon, the text, and the
// standard buttons of the call as MessageBoxFlags. It answers the flag of the pressed button, 0 for none.
// In batch mode nobody can answer: no box is shown, the text is printed with the kind's tag and the default
// button answers when the box would show it.
#include "oxacommon/OxaMessageBox.h"
#include "widgets/ClickAwayDialog.h"

class QAbstractButton;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;

class CMessageBox : public CClickAwayDialog, public OxaMessageBox
{
        Q_OBJECT

    public:
        // The Qt parent is the main window when there is one; the owner only decides where the box opens.
        explicit CMessageBox(QWidget* pOwner = nullptr, int eKind = 0, const QString& strText = QString(),
                             int nButtons = 1, int nDefault = 1);

        // Runs the box modally; the flag of the button that closed it, 0 when none.
        int Exec();
        // Renames the shown button of that flag; nothing when the box does not show it.
        void SetButtonText(int nFlag, const QString& strText);

        static int Information(QWidget* pOwner, const QString& strText, int nButtons, int nDefault);
        static int Question(QWidget* pOwner, const QString& strText, int nButtons, int nDefault);
        static int Warning(QWidget* pOwner, const QString& strText, int nButtons, int nDefault);
        static int Error(QWidget* pOwner, const QString& strText, int nButtons, int nDefault);

        // The batch answer: prints "<note>" (kinds 0 and 1), "<warning>" or "<error>", the text and "\n", and
        // answers the default flag when it is among the buttons, else 0.
        static int AnswerInBatch(int eKind, const QString& strText, int nButtons, int nDefault);

        QGroupBox* m_pGroupBox;
        QPushButton* m_pIcon;
        QLabel* m_pText;
        QDialogButtonBox* m_pButtonBox;
        QPushButton* m_pDefaultButton = nullptr;
        QAbstractButton* m_pClickedButton = nullptr;
        QWidget* m_pOwner;

    public slots:
        void ButtonClicked(QAbstractButton* pButton);

    protected:
        void showEvent(QShowEvent* pEvent) override;
        void keyPressEvent(QKeyEvent* pEvent) override;

    private:
        static int Run(int eKind, QWidget* pOwner, const QString& strText, int nButtons, int nDefault);
        int ClickedFlag() const;

        int m_eKind;
        int m_nButtons;
        int m_nDefault;
};
