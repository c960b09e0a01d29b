#pragma once
// InputDialog<Ui_X>: a click-away dialog that is also the generated form Ui_X, built on itself. It has no parent,
// is frameless and modal, and is marked as running through exec before anyone calls exec(), so that its keys and
// activation behave as a modal dialog's from the start. Showing it keeps the form's focus where it was (the base
// takes it), and a line edit that has it gets its whole text selected, ready to be typed over.
#include "widgets/ClickAwayDialog.h"

#include <QLineEdit>

template <class TForm>
class InputDialog : public CClickAwayDialog, public TForm
{
    public:
        InputDialog() : CClickAwayDialog(nullptr)
        {
            TForm::setupUi(this);
            setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
            setModal(true);
            m_bRunsExec = true;
        }

    protected:
        void showEvent(QShowEvent* pEvent) override
        {
            QWidget* pFocus = focusWidget();
            CClickAwayDialog::showEvent(pEvent);
            if (pFocus == nullptr)
                return;
            pFocus->setFocus();
            if (auto* pEdit = qobject_cast<QLineEdit*>(pFocus))
                pEdit->selectAll();
        }
};
