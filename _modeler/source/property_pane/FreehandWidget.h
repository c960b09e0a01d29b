#pragma once
// CFreehandWidget: the freehand editing pane, which the property pane shows in place of its rows while the
// active tree window is in freehand edit mode. Eight mode buttons in the groups "Edit", "Create" and "Vertex"
// choose the tool; a stack of eight pages beside them holds the tool's settings. The tool itself lives in the
// tree window's node manipulator; the pane keeps no tool state of its own.
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;

// The mode buttons, in the order of the form.
enum EFreehandButton : int
{
    eFreehandBend = 0,
    eFreehandPaintDisplacement,
    eFreehandTrim,
    eFreehandHandDraw,
    eFreehandClickPlacement,
    eFreehandVertexEdit,
    eFreehandPaintVertices,
    eFreehandPaintVertexColors,
    eFreehandButtonCount
};

// The stack page and mode button that show a freehand tool (0 bend, 1 paint, 2 vertex edit, 3 hand draw,
// 4 click placement, 5 trim) with a paint target (0 displacement, 1 feature vertices, 2 vertex colours; read
// for the paint tool only). Page and button are -1 for any other tool or paint target.
struct SFreehandPage
{
        int m_nPage = -1;
        int m_nButton = -1;
};
SFreehandPage FreehandPageForTool(int nTool, int nPaintTarget);

class CFreehandWidget : public QWidget
{
        Q_OBJECT

    public:
        explicit CFreehandWidget(QWidget* pParent = nullptr);

        QToolButton* GetModeButton(int nButton) const;

        QToolButton* m_pBend = nullptr;
        QToolButton* m_pPaintDisplacement = nullptr;
        QToolButton* m_pTrimMode = nullptr;
        QToolButton* m_pHandDraw = nullptr;
        QToolButton* m_pClickPlacement = nullptr;
        QToolButton* m_pVertexEdit = nullptr;
        QToolButton* m_pPaintVertices = nullptr;
        QToolButton* m_pPaintVertexColors = nullptr;
        QLabel* m_pwModeMessage = nullptr;
        QStackedWidget* m_pStack = nullptr;
        bool m_bUpdating = false; // the controls are being filled; their slots do nothing meanwhile

    public slots:
        // A mode button was pressed: the active tree window's manipulator takes its tool (and paint mode) and the
        // pane shows that tool's page.
        void SlotModeButton();
        // Fills the page controls from the active tree window's manipulator and node under edit (the pages hold
        // no controls yet).
        void UpdateGUI();
};
