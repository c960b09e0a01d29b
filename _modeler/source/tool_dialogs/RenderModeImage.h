#pragma once
// CRenderModeImage: one image row of the render-mode image dialog: the render mode drawn for the colour channels
// with its background, an optional render mode drawn for the alpha channel with its background, and the suffix
// its file name takes. The row knows its position in the list; its group is titled with the 1-based number.
#include <QWidget>

class CColorButton;
class CNoWheelComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QToolButton;

struct SRenderModeImageForm
{
        void Setup(QWidget* pRow);

        QGroupBox* m_pName = nullptr;
        QGridLayout* m_pGrid = nullptr;
        QToolButton* m_pDelete = nullptr;
        QLineEdit* m_pSuffix = nullptr;
        CNoWheelComboBox* m_pRGB = nullptr;
        CColorButton* m_pBackgroundRGB = nullptr;
        CNoWheelComboBox* m_pAlpha = nullptr;
        CColorButton* m_pBackgroundAlpha = nullptr;
};

class CRenderModeImage : public QWidget
{
        Q_OBJECT

    public:
        explicit CRenderModeImage(QWidget* pParent = nullptr);
        ~CRenderModeImage() override;

        // The position in the list (0-based) and the title that shows it.
        void SetPosition(int nPosition);
        int GetPosition() const { return m_nPosition; }

        SRenderModeImageForm* m_pForm = nullptr;

    private:
        int m_nPosition = 0;
};
