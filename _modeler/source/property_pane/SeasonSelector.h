#pragma once
// CSeasonSelector: the season pop-up of a tree window: a slider over the model's season with the season labels
// standing over their positions, "<" and ">" jumping to the previous and next label, "Show dropped leaves", and
// "Edit..." for the label dialog. It holds no season of its own: each show loads the active model's timeline
// record and each change goes straight back into it, with no undo step.
#include "widgets/ClickAwayDialog.h"

#include <vector>

class CClickSlider;
class CSeasonLabelDialog;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The selector's widgets as its form builds them.
struct SSeasonSelectorForm
{
        QVBoxLayout* verticalLayout_2 = nullptr;
        QGroupBox* groupBox = nullptr;
        QVBoxLayout* verticalLayout = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QToolButton* m_pPrevious = nullptr;
        CClickSlider* m_pwSeasonSlider = nullptr;
        QToolButton* m_pNext = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        QCheckBox* m_pwShowDroppedLeaves = nullptr;
        QPushButton* m_pEdit = nullptr;
};

class CSeasonSelector : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CSeasonSelector(QWidget* pParent);
        ~CSeasonSelector() override;

        // Shows the pop-up at the screen point, kept on the screen, loaded from the active model.
        void ShowAt(const QPoint& ptGlobal);
        // One button per label of the active model, centred over the label's position on the slider.
        void UpdateLabelButtons();

        SSeasonSelectorForm* m_pForm = nullptr;
        CSeasonLabelDialog* m_pLabelDialog = nullptr;
        bool m_bUpdating = false;
        std::vector<QPushButton*> m_vecLabelButtons;

    public slots:
        void SlotSliderMoved(int nValue);
        void SlotShowDroppedLeaves(bool bState);
        void LabelClick();
        void EditLabels();
        void Previous();
        void Next();
        void EditClosed();

    protected:
        void mousePressEvent(QMouseEvent* pEvent) override;
        void resizeEvent(QResizeEvent* pEvent) override;

    private:
        // Previous (false) or Next: the slider moves to the label the step finds.
        void StepToLabel(bool bNext);
};
