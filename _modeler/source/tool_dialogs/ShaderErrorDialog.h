#pragma once
// CShaderErrorDialog ("Shader Error"): a shader that failed to compile or link, with the compiler's message and,
// when there is one, the shader's source in a read-only code editor with the reported line selected. Retry asks
// to build again, Abort (or closing the dialog) to give up.
#include "widgets/ClickAwayDialog.h"

class CCodeEdit;
class QDialogButtonBox;
class QGroupBox;
class QLabel;

class CShaderErrorDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        // An empty source hides the source box.
        CShaderErrorDialog(const QString& strMessage, const QString& strSource, QWidget* pParent = nullptr);

        // Runs the dialog frameless and modal: 1 for Retry, 2 for Abort or any other close.
        int Run();
        // The line a compiler message names: of the pieces between runs of non-word characters that read as
        // base-10 integers the second, or the only one when it is the message's last piece; -1 for none.
        static int FindLineNumber(const QString& strMessage);

        QLabel* m_pError;
        QGroupBox* m_pDetailsBox;
        CCodeEdit* m_pDetails;
        QDialogButtonBox* buttonBox;

    protected:
        // The selected line in sight: the text cursor centred vertically, the source scrolled fully left.
        void showEvent(QShowEvent* pEvent) override;
};
