#pragma once
// CRenameDialog: the modal question for a new name of the selected objects, "Rename" for one object and
// "Rename (multiple)" for several. It only asks; the caller renames.
#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLineEdit;

class CRenameDialog : public QDialog
{
        Q_OBJECT

    public:
        // The name field starts with strName, all of it selected, so that typing replaces it.
        CRenameDialog(QWidget* pParent, const QString& strName, bool bMultiple);

        // The typed name without leading and trailing blanks.
        QString GetName() const;

        QLineEdit* m_pNameEdit = nullptr;
        QDialogButtonBox* m_pButtons = nullptr;
};
