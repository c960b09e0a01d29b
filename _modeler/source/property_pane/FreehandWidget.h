#pragma once
// CFreehandWidget: the freehand editing pane, which the property pane shows in place of its rows while the
// active tree window is in freehand edit mode. Eight mode buttons in the groups "Edit", "Create" and "Vertex"
// choose the tool; a stack of eight pages beside them holds the tool's settings and one-shot actions. The tool
// and its settings live in the tree window's node manipulator and the edits in the node under edit; the pane
// keeps no tool state of its own. The pane's sources are split by concern: the form (FreehandWidgetForm.cpp),
// the refresh and save of the controls (FreehandWidget.cpp), the page actions (FreehandWidgetActions.cpp) and the
// vertex and rigging actions (FreehandWidgetVertex.cpp).
#include <QWidget>

class CClickSlider;
class CDoubleSpinBox;
class CFreehandPaintWidget;
class CMenuButton;
class CNode;
class CNodeManipulator;
class CTreeModel;
class CVertexEditor;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTextBrowser;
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
        // The stack page of the checked mode button (Trim first, ...; Displacement when none is checked).
        int CheckedPage() const;

        // Mode buttons, message and stack.
        QToolButton* m_pBend = nullptr;
        QToolButton* m_pPaintDisplacement = nullptr;
        QToolButton* m_pTrimMode = nullptr;
        QToolButton* m_pHandDraw = nullptr;
        QToolButton* m_pClickPlacement = nullptr;
        QToolButton* m_pVertexEdit = nullptr;
        QToolButton* m_pPaintVertices = nullptr;
        QToolButton* m_pPaintVertexColors = nullptr;
        QPushButton* m_pHelp = nullptr;
        QLabel* m_pwModeMessage = nullptr;
        QStackedWidget* m_pStack = nullptr;
        // Pages 0 to 2.
        CFreehandPaintWidget* m_pPaintWidget = nullptr;
        CFreehandPaintWidget* m_pPaintWidget_2 = nullptr;
        CFreehandPaintWidget* m_pPaintWidget_3 = nullptr;
        // Page 3, Bend.
        QGroupBox* m_pwBendGroup = nullptr;
        QLabel* m_pwBendSizeLabel = nullptr;
        CClickSlider* m_pwBendBrushSize = nullptr;
        QLabel* m_pwBendCurvatureLabel = nullptr;
        CClickSlider* m_pwBendBrushCurvature = nullptr;
        QLabel* m_pwBendRotateLabel = nullptr;
        QCheckBox* m_pwBendGizmo = nullptr;
        QPushButton* m_pwBendIndexLeft = nullptr;
        QPushButton* m_pwBendIndexRight = nullptr;
        QPushButton* m_pwBendClear = nullptr;
        // Page 4, Hand Draw.
        QPushButton* m_pwConvertButton = nullptr;
        QPushButton* m_pwConvertGeneratorButton = nullptr;
        QPushButton* m_pwMoreControlPoints = nullptr;
        QPushButton* m_pwFewerControlPoints = nullptr;
        QPushButton* m_pwRedistributeControlPoints = nullptr;
        // Page 5, Vertex Edit.
        QGroupBox* m_pwVertexSelectionBrushGroup = nullptr;
        QGroupBox* m_pwVertexActionGroup = nullptr;
        QGroupBox* m_pwVertexWindRiggingGroup = nullptr;
        QGroupBox* m_pwVertexSelectedGroup = nullptr;
        QLabel* m_pwVertexSkinLabel = nullptr;
        QComboBox* m_pwVertexSkin = nullptr;
        QPushButton* m_pwVertexSelectAll = nullptr;
        QPushButton* m_pwVertexSelectByColor = nullptr;
        QPushButton* m_pwVertexClearSelection = nullptr;
        QPushButton* m_pwVertexRemoveEdits = nullptr;
        QSlider* m_pwVertexBrushSize = nullptr;
        QCheckBox* m_pwVertexSoftSelection = nullptr;
        CDoubleSpinBox* m_pwVertexFalloffDistance = nullptr;
        QComboBox* m_pwVertexFalloffCurve = nullptr;
        QCheckBox* m_pwVertexIgnoreBackfaces = nullptr;
        QCheckBox* m_pwVertexFlow = nullptr;
        QPushButton* m_pwVertexPickSpine = nullptr;
        QPushButton* m_pwVertexForgetSpine = nullptr;
        QPushButton* m_pwVertexSelectForSpine = nullptr;
        QPushButton* m_pwVertexMakeStationary = nullptr;
        QPushButton* m_pwVertexTransferRigging = nullptr;
        QTextBrowser* m_pwVertexReport = nullptr;
        // Page 6, Click Place.
        QComboBox* m_pwNextClickID = nullptr;
        QListWidget* m_pwClickList = nullptr;
        QPushButton* m_pwRemoveClick = nullptr;
        CMenuButton* m_pwSelectedClickID = nullptr;
        QPushButton* m_pwClearClicks = nullptr;
        // Page 7, Trim.
        QRadioButton* m_pwTrimCut = nullptr;
        QRadioButton* m_pwTrimPrune = nullptr;
        QRadioButton* m_pwTrimStop = nullptr;
        QRadioButton* m_pwTrimUntrim = nullptr;
        QRadioButton* m_pwTrimShapeReduce = nullptr;
        QRadioButton* m_pwTrimShapeEnlarge = nullptr;
        QSpinBox* m_pwTrimMinLevel = nullptr;
        QSpinBox* m_pwTrimMaxLevel = nullptr;
        QCheckBox* m_pwTrimShowRange = nullptr;
        QPushButton* m_pwTrimUntrimSelected = nullptr;
        QPushButton* m_pwTrimUntrimSelectedDescendants = nullptr;
        QPushButton* m_pwTrimUntrimAll = nullptr;

        bool m_bUpdating = false; // the controls are being filled; their slots do nothing meanwhile
        // The vertex controls hold the current vertex-edit record's values (loaded by the last refresh of the
        // Vertex Edit page); only then are they written back.
        bool m_bVertexControlsLoaded = false;

    public slots:
        // A mode button was pressed: the active tree window's manipulator takes its tool (and paint target) and
        // the pane shows that tool's page.
        void ChangePane();
        // Fills the pane from the active tree window's manipulator and node under edit, with the message that
        // blocks the page when the node cannot take the tool.
        void UpdateGUI();
        // Writes the controls of the page on show back into the manipulator (and the vertex-edit record).
        void SaveGUI();
        void SaveGUI(int) { SaveGUI(); }

        void BendClear();
        void BendIndexLeft();
        void BendIndexRight();
        void BendGizmo(bool bOn);

        void ConvertToHandDrawn();
        void ConvertGeneratorToHandDrawn();
        void MoreControlPoints();
        void FewerControlPoints();
        void RedistributeControlPoints();

        void ClearClicks();
        void RemoveClick();
        void ChangeClick();
        void ChangeNextClick(int nIndex);
        void UpdateClickListOptions();

        void UntrimAll();
        void UntrimSelected();
        void UntrimSelectedDescendants();

        void VertexSelectAll();
        void VertexSelectByColor();
        void VertexClearSelection();
        void VertexRemoveEditsForSelected();
        void VertexPickSpine();
        void VertexSelectForSpine();
        void VertexForgetSpine();
        void VertexMakeStationary();
        void VertexTransferRigging();

        void Help();

    public:
        // The click list's rows for the node under edit (none without a node or record).
        void FillClickList();
        // Applies a child ID to the records of the selected click rows; also the end of "Change ID".
        void ApplyClickId(int nId);

    private:
        void BuildForm();
        QWidget* BuildBendPage();
        QWidget* BuildHandDrawPage();
        QWidget* BuildVertexEditPage();
        QWidget* BuildClickPlacePage();
        QWidget* BuildTrimPage();
        void ConnectControls();
        void RefreshBendPage(CNodeManipulator& manipulator, CNode* pNode);
        void RefreshHandDrawPage(CNode* pNode);
        void RefreshVertexEditPage(CNodeManipulator& manipulator, CNode* pNode);
        void RefreshClickPage(CNodeManipulator& manipulator);
        void RefreshTrimPage(CNodeManipulator& manipulator, CNode* pNode);
        void StepBendIndex(int nStep);
        void ScaleControlPoints(bool bMore);
        void PickForVertices(int nPickMode);
        // The vertex-edit record of the node under edit for the manipulator's skin and level of detail.
        CVertexEditor* CurrentVertexEditor(CNodeManipulator& manipulator, CNode& node, bool bCreate) const;
};

// The active tree window's node manipulator, and its model's node under edit; null when there is none.
CNodeManipulator* ActiveFreehandManipulator();
CNode* FreehandEditNode(const CNodeManipulator* pManipulator);
