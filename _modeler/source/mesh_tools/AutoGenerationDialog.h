#pragma once
// CAutoGenerationDialog: the "Generate Points" pop-up of the cut-out editor: a point-density slider and one button
// per way of generating the cut-out's points. It only presents the choice; the editor connects the buttons, reads
// the slider and generates. It closes when it loses activation, and keeps its density between openings.
#include "widgets/ClickAwayDialog.h"

class CClickSlider;
class QLabel;
class QToolButton;

class CAutoGenerationDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CAutoGenerationDialog(QWidget* pParent);

        QLabel* m_pLabel = nullptr;
        CClickSlider* m_pGenerateVertices = nullptr;
        QToolButton* m_pGenerateSlicesLR = nullptr;
        QToolButton* m_pGenerateSlices = nullptr;
        QToolButton* m_pGenerateAdaptive = nullptr;
};
