#pragma once
// CMiniColorDialog: the colour pop-up. It edits one colour through hue, saturation and value sliders, red, green
// and blue sliders, a bright-hue and a gray slider and six fraction fields, and reports every change at once
// through colorChanged. Open connects one receiver; hiding the pop-up emits doneEditing and disconnects every
// receiver, so each opening starts with none. The main window owns the instance the colour rows, the material pane
// and the freehand paint pane share (GetSharedMiniColorDialog); the generation editor and several dialogs make
// their own, which need no main window. CColorSlider: the pop-up's sliders, painting a colour gradient (over a
// checkerboard when it starts translucent) with a marker instead of a groove; a press or drag sets the value under
// the mouse. GUI thread only.
#include "widgets/ClickAwayDialog.h"

#include <QColor>
#include <QSlider>
#include <QString>
#include <vector>

class CColorButton;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class CColorSlider : public QSlider
{
        Q_OBJECT

    public:
        explicit CColorSlider(Qt::Orientation eOrientation, QWidget* pParent = nullptr);

        // The slider's value for a mouse position: its coordinates rounded (halves away from zero), then spread
        // over the range along the slider (bottom to top when vertical), in integers with truncating division;
        // QSlider clamps what lies outside.
        static int ValueAt(Qt::Orientation eOrientation, const QPointF& ptMouse, const QSize& size, int nMinimum,
                           int nMaximum);
        // Replaces the gradient's colours (spread evenly from the start to the end) and repaints.
        void SetStops(const std::vector<QColor>& vecStops);

        std::vector<QColor> m_vecStops;

    protected:
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void paintEvent(QPaintEvent* pEvent) override;
};

// The widgets of the form "MiniColorSelector", as its object names call them.
struct SMiniColorSelectorForm
{
        QVBoxLayout* verticalLayout_2 = nullptr;
        QGroupBox* groupBox = nullptr;
        QVBoxLayout* verticalLayout = nullptr;
        QGridLayout* gridLayout_2 = nullptr;
        CColorButton* m_pColorSpace = nullptr;
        CColorButton* m_pwLast = nullptr;
        CColorSlider* m_pwBrightHue = nullptr;
        CColorSlider* m_pwGray = nullptr;
        QGridLayout* gridLayout = nullptr;
        QLabel* label = nullptr;
        QLabel* label_2 = nullptr;
        QLabel* label_3 = nullptr;
        QLabel* label_4 = nullptr;
        QLabel* label_5 = nullptr;
        QLabel* label_6 = nullptr;
        CColorSlider* m_pwHue = nullptr;
        CColorSlider* m_pwSaturation = nullptr;
        CColorSlider* m_pwValue = nullptr;
        CColorSlider* m_pwRed = nullptr;
        CColorSlider* m_pwGreen = nullptr;
        CColorSlider* m_pwBlue = nullptr;
        QLineEdit* m_pwHueEdit = nullptr;
        QLineEdit* m_pwSaturationEdit = nullptr;
        QLineEdit* m_pwValueEdit = nullptr;
        QLineEdit* m_pwRedEdit = nullptr;
        QLineEdit* m_pwGreenEdit = nullptr;
        QLineEdit* m_pwBlueEdit = nullptr;

        // Builds the form on the dialog.
        void Setup(QDialog* pDialog);
};

class CMiniColorDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        // One channel of the colour, as a slider or field sets it.
        enum EChannel
        {
            eRed,
            eGreen,
            eBlue,
            eHue,
            eSaturation,
            eValue,
            eBrightHue,
            eGray,
        };
        // What the controls show for a colour: the colour itself (a gray given hue 0), the slider positions, the
        // fields' fractions (three significant digits) and the gradients of the six channel sliders.
        struct SControls
        {
                QColor m_cColor;
                QColor m_cHsv; // the colour as hue, saturation and value; a gray has hue 0
                int m_nRed = 0, m_nGreen = 0, m_nBlue = 0;
                int m_nHue = 0, m_nSaturation = 0, m_nValue = 0;
                int m_nGray = 0;      // the gray level of a gray, else 0
                int m_nBrightHue = 0; // the hue of a fully saturated, full-value colour, else 0
                QString m_strRed, m_strGreen, m_strBlue, m_strHue, m_strSaturation, m_strValue;
                std::vector<QColor> m_vecRedStops, m_vecGreenStops, m_vecBlueStops;
                std::vector<QColor> m_vecHueStops, m_vecSaturationStops, m_vecValueStops;
        };

        explicit CMiniColorDialog(QWidget* pParent = nullptr);
        ~CMiniColorDialog() override;

        static SControls ComputeControls(const QColor& color);
        // The colour with one channel set from a slider position (0 to 255, hues 0 to 359). Hue, saturation and
        // value keep the colour's other HSV parts; a gray has no hue, so its saturation and value stay gray.
        static QColor WithChannel(const QColor& color, EChannel eChannel, int nValue);
        // The same from a field's fraction (0 to 1) for the red, green, blue, hue, saturation and value channels.
        static QColor WithFraction(const QColor& color, EChannel eChannel, float fFraction);
        // A field's text read as a fraction: rounded to thousandths, limited to [0, 1], the text rewritten with up to
        // six significant digits; a text that is no number reads as 0.
        static float ReadUnitEdit(QString& strText);

        // Shows the pop-up at the global position titled szTitle (UTF-8; null for none) for the colour, and connects
        // colorChanged to the receiver's slot (Qt's string form, as SLOT makes it; a receiver is connected once).
        void Open(const char* szTitle, const QColor& color, QObject* pReceiver, const char* szSlot,
                  const QPoint& ptGlobal);
        // Loads every control from m_cColor, then emits colorChanged.
        void UpdateControls();
        const QColor& GetColor() const { return m_cColor; }

        SMiniColorSelectorForm* m_pUi = nullptr; // owned
        QColor m_cColor;
        bool m_bUpdating = false;

    signals:
        void colorChanged(QColor cColor);
        void doneEditing();

    public slots:
        void SetRed(int nValue);
        void SetGreen(int nValue);
        void SetBlue(int nValue);
        void SetHue(int nValue);
        void SetSaturation(int nValue);
        void SetValue(int nValue);
        void SetBrightHue(int nValue);
        void SetGray(int nValue);
        void SetRed();
        void SetGreen();
        void SetBlue();
        void SetHue();
        void SetSaturation();
        void SetValue();
        // "Reset color": back to the colour the pop-up was opened with.
        void LastClicked();

    protected:
        void mousePressEvent(QMouseEvent* pEvent) override;
        void keyPressEvent(QKeyEvent* pEvent) override;
        void hideEvent(QHideEvent* pEvent) override;

    private:
        void ApplySlider(EChannel eChannel, int nValue);
        void ApplyField(EChannel eChannel, QLineEdit* pEdit);
};

// The pop-up the colour rows, the material pane and the freehand paint pane share: the one a test put in place,
// else the main window's; null when there is neither (batch mode, no main window).
CMiniColorDialog* GetSharedMiniColorDialog();
// Puts a dialog in the main window's place for GetSharedMiniColorDialog; null gives the main window's back.
void SetSharedMiniColorDialog(CMiniColorDialog* pDialog);
