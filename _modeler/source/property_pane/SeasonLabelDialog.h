#pragma once
// CSeasonLabelDialog: the "Edit Season Labels" pop-up of the season selector: one row per season label (delete
// button, name, position), "Reset to default" and "Add". Its rows are rebuilt from the active model each time the
// selector opens it and written back, sorted by position, on a deletion, on a reset and when it hides.
#include "widgets/ClickAwayDialog.h"

#include <QList>
#include <functional>

class CDoubleSpinBox;
class CTreeModel;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
struct STimelineData;

// The model of the active tree window, or none.
CTreeModel* FindActiveSeasonModel();
// Copies the active model's timeline record, lets the change edit the copy and hands it back to the model, which
// recomputes what follows the season. False without an active model.
bool ApplySeasonRecord(const std::function<void(STimelineData&)>& fnChange);

// The label dialog's widgets as its form builds them.
struct SSeasonLabelDialogForm
{
        QVBoxLayout* verticalLayout_2 = nullptr;
        QGroupBox* groupBox = nullptr;
        QVBoxLayout* verticalLayout = nullptr;
        QScrollArea* m_pScroll = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QPushButton* m_pReset = nullptr;
        QPushButton* m_pAdd = nullptr;
};

// One label row's fields.
struct SSeasonLabelRow
{
        QToolButton* m_pDelete = nullptr;
        QLineEdit* m_pName = nullptr;
        CDoubleSpinBox* m_pPosition = nullptr;
};

class CSeasonLabelDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CSeasonLabelDialog(QWidget* pParent);
        ~CSeasonLabelDialog() override;

        // Appends a row below the others (the trailing spacer stays last); with bFocus its name is selected for
        // typing.
        void AddLabelRow(const QString& strName, float fPosition, bool bFocus);
        // Takes every row out.
        void ClearRows();
        // The rows become the active model's labels, sorted by position; the selector repaints.
        void ApplyLabels();

        SSeasonLabelDialogForm* m_pForm = nullptr;
        QVBoxLayout* m_pRowsLayout = nullptr;
        QList<SSeasonLabelRow> m_lstRows;

    signals:
        void Closed();

    public slots:
        void Add();
        void Reset();
        void DeleteLabel();

    protected:
        void hideEvent(QHideEvent* pEvent) override;
};
