#pragma once
// CResolutionSelector: the resolution and level-of-detail pop-up of a tree window's tool bar: the display
// resolution (High, Medium, Low, Draft) as one segmented ribbon, and the dynamic LOD group with its slider, style
// and properties button. Parented to the main window, deleted by the tree window that owns it.
#include "widgets/ClickAwayDialog.h"

class CLodSlider;
class CTreeModel;
class CTreeWindow;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The selector's widgets as its form builds them.
struct SResolutionSelectorForm
{
        QVBoxLayout* verticalLayout_2 = nullptr;
        QGroupBox* Ribbon = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        QPushButton* m_pHigh = nullptr;
        QPushButton* m_pMedium = nullptr;
        QPushButton* m_pLow = nullptr;
        QPushButton* m_pDraft = nullptr;
        QGroupBox* LodGroup = nullptr;
        QVBoxLayout* verticalLayout = nullptr;
        QHBoxLayout* horizontalLayout_4 = nullptr;
        QLabel* label = nullptr;
        CLodSlider* m_pLod = nullptr;
        QLabel* label_2 = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QComboBox* m_pLodStyle = nullptr;
        QPushButton* m_pEditLOD = nullptr;
};

class CResolutionSelector : public CClickAwayDialog
{
        Q_OBJECT

    public:
        CResolutionSelector(QWidget* pParent, CTreeWindow* pWindow);
        ~CResolutionSelector() override;

        SResolutionSelectorForm* m_pForm = nullptr;
        CTreeWindow* m_pWindow = nullptr;
        QTimer* m_pTimer = nullptr;

    public slots:
        // The display resolution levels: High 0, Medium 0.333, Low 0.667, Draft 1.
        void High();
        void Medium();
        void Low();
        void Draft();
        // Selects the "Tree" generator and narrows the property pane to its "Dynamic LOD:" rows.
        void EditLod();
        void LodEnabled();
        void LodSlider(int nValue);
        void LodStyle(int nIndex);
        // The slider follows the model's current level; outside the Manual style every 100 ms while shown.
        void CheckLodTimer();

    protected:
        void showEvent(QShowEvent* pEvent) override;
        // Outside the Manual style the level is the model's own: presses and drags on the slider are swallowed.
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    private:
        CTreeModel& Model() const;
        void SetResolutionLevel(float fLevel);
        // The slider position of the model's current level.
        int CurrentLevelSliderValue() const;
};
