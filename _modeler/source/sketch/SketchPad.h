#pragma once
// CSketchPad ("Dialog"): the new-from-sketch dialog. It hosts the sketch canvas, lets the user place a
// half-transparent reference image under the strokes with three thumb wheels, and on OK builds the drawn tree
// into the model the opener gave the canvas. The image and its placement are remembered between uses, also
// when the dialog is cancelled. The "Attributes" group is shown but builds nothing.
#include <QDialog>
#include <string>

class CSketch;
class CThumbWheel;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;

class CSketchPad : public QDialog
{
        Q_OBJECT

    public:
        explicit CSketchPad(QWidget* pParent = nullptr);
        ~CSketchPad() override;

        // Loads the image as the reference: a fresh placement (40 units wide, standing on the middle of the
        // ground line, scale 1) on success; on failure the console says so and everything stays.
        void LoadImage(const std::string& strPath);

        CSketch* m_pwSketch;
        QGroupBox* groupBox_2;
        QPushButton* m_pwChooseImage;
        CThumbWheel* m_pwXWheel;
        CThumbWheel* m_pwYWheel;
        CThumbWheel* m_pwScaleWheel;
        QGroupBox* groupBox;
        QDoubleSpinBox* doubleSpinBox;
        QComboBox* comboBox_2;
        QComboBox* comboBox;
        QDialogButtonBox* m_pwButtonBox;

    public slots:
        void MakeGenerators();
        void ChooseImage();
        void XMoved(int nAmount);
        void YMoved(int nAmount);
        void ScaleMoved(int nAmount);
};
