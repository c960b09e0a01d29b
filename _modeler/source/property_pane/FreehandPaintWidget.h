#pragma once
// CFreehandPaintWidget: the brush pane of freehand painting, one per paint target (0 displacement, 1 feature
// vertices, 2 vertex colours), shown on the first three pages of the freehand pane. It shows and edits the
// brush settings of the active tree window's node manipulator (size, falloff and strength shared by the three
// panes; the operation per target; the paint value, colour and channels) and runs Clear and Fill on the paint
// layers of the node under edit. The fill value and colour live only in their controls.
#include <QColor>
#include <QWidget>

class CClickSlider;
class CColorButton;
class CDoubleSpinBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CFreehandPaintWidget : public QWidget
{
        Q_OBJECT

    public:
        explicit CFreehandPaintWidget(QWidget* pParent = nullptr);

        // The owner shows either the colour controls (vertex colours) or the value boxes (the other targets).
        void ShowColorControls(bool bColors);

        int m_ePaintTarget = 0;
        bool m_bUpdating = false;

        CClickSlider* m_pwBrushSize = nullptr;
        CClickSlider* m_pwBrushFalloff = nullptr;
        CClickSlider* m_pwBrushStrength = nullptr;
        QRadioButton* m_pwPlusMinusCheck = nullptr;
        QRadioButton* m_pwSetCheck = nullptr;
        QRadioButton* m_pwSmoothCheck = nullptr;
        QRadioButton* m_pwEraseCheck = nullptr;
        QLabel* m_pwRGB = nullptr;
        QCheckBox* m_pwR = nullptr;
        QCheckBox* m_pwG = nullptr;
        QCheckBox* m_pwB = nullptr;
        CDoubleSpinBox* m_pwSetValue = nullptr;
        CColorButton* m_pwSetColor = nullptr;
        QPushButton* m_pwFill = nullptr;
        CDoubleSpinBox* m_pwFillValue = nullptr;
        CColorButton* m_pwFillColor = nullptr;
        QPushButton* m_pwClear = nullptr;

    public slots:
        void UpdateGUI();
        void SaveGUI();
        void SaveGUI(int) { SaveGUI(); }
        void SaveGUI(bool) { SaveGUI(); }
        void SaveGUI(double) { SaveGUI(); }
        void ClearButton();
        void FillButton();
        void SetColorClicked();
        void SetColorChanged(QColor color);
        void FillColorClicked();
        void FillColorChanged(QColor color);
        void SetValueChanged(double dValue);
};
