// The form of the freehand pane: the mode buttons, the message, the stack of eight pages and the connections of
// their controls.
#include "property_pane/FreehandPaintWidget.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/Sliders.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MenuButton.h"
#include "widgets/SvgIconEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Builds the pane's widget tree once, from the constructor, and joins its signals to the slots.
// Small factory functions make the named controls, BuildForm arranges the mode buttons and fills
// the stack, and one method per page lays out the tool settings. Connections come last, so the
// initial values set while building reach no slot. Pages are known by their position in the stack,
// which makes the order of insertion part of the contract with the code that selects a page. Qt's
// parent links own the widgets; the members are plain pointers to them.
const QColor c_colModeIcon(QStringLiteral("#72bbff"));

QToolButton* MakeFreehandModeButton(QWidget* pParent, const QString& strName, const QString& strText,
                                    const QString& strIcon)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(strName);
    pButton->setText(strText);
    pButton->setIcon(MakeSvgIcon(strIcon, c_colModeIcon));
    pButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    pButton->setCheckable(true);
    // Qt's own exclusivity works among siblings with one parent, and the mode buttons are spread
    // over three group boxes. Keeping a single one checked is therefore left to the pane's code,
    // and a click on a checked button unchecks it first.
    pButton->setAutoExclusive(false);
    pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return pButton;
}

// Stacks the buttons in one column, in the order of the list. An empty title, as used for "Help",
// gives a frame without a caption.
QGroupBox* MakeFreehandButtonGroup(QWidget* pParent, const QString& strTitle, std::initializer_list<QWidget*> buttons)
{
    auto* pGroup = new QGroupBox(strTitle, pParent);
    auto* pGrid = new QGridLayout(pGroup);
    int nRow = 0;
    for (QWidget* pButton : buttons)
    {
        // The buttons were created as children of the pane. As children of the group they are
        // shown, hidden, enabled and destroyed together with it.
        pButton->setParent(pGroup);
        pGrid->addWidget(pButton, nRow++, 0);
    }
    return pGroup;
}

// Returns the same pointer with its own type, so a control can be created, named and assigned to
// its member in one expression without a cast. The name is read as Latin-1, so it should stay
// plain ASCII.
template <class T> T* NamedFreehandControl(T* pWidget, const char* szName)
{
    pWidget->setObjectName(QString::fromLatin1(szName));
    return pWidget;
}

QPushButton* MakeButton(QWidget* pParent, const char* szName, const QString& strText)
{
    auto* pButton = NamedFreehandControl(new QPushButton(strText, pParent), szName);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter pressed in a
    // spin box could then click one of them, such as a "Clear" button.
    pButton->setAutoDefault(false);
    return pButton;
}

QLabel* MakeWrappedLabel(QWidget* pParent, const QString& strText)
{
    auto* pLabel = new QLabel(strText, pParent);
    // Without wrapping, the label's minimum width would be that of the whole sentence, and the
    // pane could not be made narrower.
    pLabel->setWordWrap(true);
    return pLabel;
}

CClickSlider* MakeBendSlider(QWidget* pParent, const char* szName)
{
    auto* pSlider = NamedFreehandControl(new CClickSlider(Qt::Horizontal, pParent), szName);
    // Both bend sliders share the integer positions 0 to 999. With a page step of 100, ten page
    // steps cross the whole range, the last one going from 900 to 999.
    pSlider->setRange(0, 999);
    pSlider->setPageStep(100);
    return pSlider;
}
} // namespace

// The form has to be built before the connections, which dereference the control members. The last
// two lines pick the start state, and they must agree: the "Displacement" button belongs to page
// 0.
CFreehandWidget::CFreehandWidget(QWidget* pParent) : QWidget(pParent)
{
    BuildForm();
    ConnectControls();
    // setChecked emits toggled but not clicked, and ChangePane is connected to clicked, so this
    // start state is set without touching a manipulator.
    m_pPaintDisplacement->setChecked(true);
    m_pStack->setCurrentIndex(0);
}

void CFreehandWidget::BuildForm()
{
    setWindowTitle(QStringLiteral("Form"));
    m_pBend = MakeFreehandModeButton(this, QStringLiteral("m_pBend"), QStringLiteral("Bend"),
                                     QStringLiteral("arrow-bend-up-right"));
    m_pPaintDisplacement = MakeFreehandModeButton(this, QStringLiteral("m_pPaintDisplacement"),
                                                  QStringLiteral("Displacement"), QStringLiteral("arrows-out-line-vertical"));
    m_pTrimMode = MakeFreehandModeButton(this, QStringLiteral("m_pTrimMode"), QStringLiteral("Trim"), QStringLiteral("scissors"));
    m_pHandDraw = MakeFreehandModeButton(this, QStringLiteral("m_pHandDraw"), QStringLiteral("Hand Draw"), QStringLiteral("pencil"));
    m_pClickPlacement = MakeFreehandModeButton(this, QStringLiteral("m_pClickPlacement"), QStringLiteral("Click Place"),
                                               QStringLiteral("cursor-click"));
    m_pVertexEdit = MakeFreehandModeButton(this, QStringLiteral("m_pVertexEdit"), QStringLiteral("Edit"), QStringLiteral("polygon"));
    m_pPaintVertices = MakeFreehandModeButton(this, QStringLiteral("m_pPaintVertices"), QStringLiteral("Features"),
                                              QStringLiteral("paint-vertices"));
    m_pPaintVertexColors = MakeFreehandModeButton(this, QStringLiteral("m_pPaintVertexColors"), QStringLiteral("Colors"),
                                                  QStringLiteral("paint-brush"));
    // A plain push button, not checkable, so it takes no part in the choice of a mode.
    m_pHelp = MakeButton(this, "m_pHelp", QStringLiteral("Help"));
    m_pHelp->setIcon(MakeSvgIcon(QStringLiteral("lifebuoy")));

    auto* pLayout = new QHBoxLayout(this);
    auto* pLeft = new QVBoxLayout();
    pLeft->addWidget(MakeFreehandButtonGroup(this, QStringLiteral("Edit"), {m_pBend, m_pPaintDisplacement, m_pTrimMode}));
    pLeft->addWidget(MakeFreehandButtonGroup(this, QStringLiteral("Create"), {m_pHandDraw, m_pClickPlacement}));
    pLeft->addWidget(
        MakeFreehandButtonGroup(this, QStringLiteral("Vertex"), {m_pVertexEdit, m_pPaintVertices, m_pPaintVertexColors}));
    pLeft->addWidget(MakeFreehandButtonGroup(this, QString(), {m_pHelp}));
    // The stretch takes the spare height, which keeps the button groups together at the top.
    pLeft->addStretch(1);
    pLayout->addLayout(pLeft);

    auto* pRight = new QVBoxLayout();
    m_pwModeMessage = new QLabel(this);
    m_pwModeMessage->setObjectName(QStringLiteral("m_pwModeMessage"));
    m_pwModeMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pwModeMessage->setWordWrap(true);
    m_pwModeMessage->setText(QStringLiteral("Mode Message"));
    pRight->addWidget(m_pwModeMessage);
    // The stack must exist before the page builders run, because each of them passes it as the
    // parent of its page.
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("m_pStack"));

    // Addresses of the members, so the loop can assign each of them while it builds the three
    // pages.
    CFreehandPaintWidget** appPaint[3] = {&m_pPaintWidget, &m_pPaintWidget_2, &m_pPaintWidget_3};
    const char* const aszPaintPages[3] = {"PaintDisplacement", "PaintVertices", "PaintVertexColors"};
    const char* const aszPaintNames[3] = {"m_pPaintWidget", "m_pPaintWidget_2", "m_pPaintWidget_3"};
    // The index is at once the stack page, the paint target and the position in the three arrays.
    // For i = 2 the page is "PaintVertexColors", the widget goes to m_pPaintWidget_3, its target
    // is 2, the vertex colours, and it alone gets the colour controls. Reordering one array
    // without the others would pair a page with the wrong target.
    for (int i = 0; i < 3; ++i)
    {
        auto* pPage = NamedFreehandControl(new QWidget(m_pStack), aszPaintPages[i]);
        auto* pPageLayout = new QVBoxLayout(pPage);
        // The page is a bare wrapper here, so it adds no margin of its own around the paint
        // widget.
        pPageLayout->setContentsMargins(0, 0, 0, 0);
        *appPaint[i] = NamedFreehandControl(new CFreehandPaintWidget(pPage), aszPaintNames[i]);
        (*appPaint[i])->m_ePaintTarget = i;
        (*appPaint[i])->ShowColorControls(i == 2);
        pPageLayout->addWidget(*appPaint[i]);
        pPageLayout->addStretch(1);
        m_pStack->addWidget(pPage);
    }
    // QStackedWidget numbers its pages by insertion. After the paint pages 0 to 2 these calls give
    // 3 Bend, 4 Hand Draw, 5 Vertex Edit, 6 Click Place and 7 Trim. Code that selects a page by
    // number depends on this order; a swap would still compile but show the wrong page for a tool.
    m_pStack->addWidget(BuildBendPage());
    m_pStack->addWidget(BuildHandDrawPage());
    m_pStack->addWidget(BuildVertexEditPage());
    m_pStack->addWidget(BuildClickPlacePage());
    m_pStack->addWidget(BuildTrimPage());
    pRight->addWidget(m_pStack, 1);
    // The stretch factor hands spare width to the settings, since the button column has a factor
    // of 0.
    pLayout->addLayout(pRight, 1);
}

// Lays the controls out on a grid of four columns: a label in column 0 and its control from column
// 1 on. The sliders span the three remaining columns.
QWidget* CFreehandWidget::BuildBendPage()
{
    auto* pPage = NamedFreehandControl(new QWidget(m_pStack), "Bend");
    auto* pPageLayout = new QVBoxLayout(pPage);
    m_pwBendGroup = NamedFreehandControl(new QGroupBox(QStringLiteral("Bend"), pPage), "m_pwBendGroup");
    auto* pGrid = new QGridLayout(m_pwBendGroup);
    m_pwBendSizeLabel = NamedFreehandControl(new QLabel(QStringLiteral("Size"), m_pwBendGroup), "m_pwBendSizeLabel");
    m_pwBendBrushSize = MakeBendSlider(m_pwBendGroup, "m_pwBendBrushSize");
    m_pwBendCurvatureLabel = NamedFreehandControl(new QLabel(QStringLiteral("Curvature"), m_pwBendGroup), "m_pwBendCurvatureLabel");
    m_pwBendBrushCurvature = MakeBendSlider(m_pwBendGroup, "m_pwBendBrushCurvature");
    m_pwBendRotateLabel = NamedFreehandControl(new QLabel(QStringLiteral("Rotate gizmo"), m_pwBendGroup), "m_pwBendRotateLabel");
    // The box has no text of its own because m_pwBendRotateLabel names it in the first column; the
    // same pattern is used for the switches of the Vertex Edit page.
    m_pwBendGizmo = NamedFreehandControl(new QCheckBox(m_pwBendGroup), "m_pwBendGizmo");
    // The two index buttons are connected to steps of -1 and 1 through the node's bends, hence
    // their texts "Undo last bend" and "Redo".
    m_pwBendIndexLeft = MakeButton(m_pwBendGroup, "m_pwBendIndexLeft", QStringLiteral("Undo last bend"));
    m_pwBendIndexRight = MakeButton(m_pwBendGroup, "m_pwBendIndexRight", QStringLiteral("Redo"));
    m_pwBendClear = MakeButton(m_pwBendGroup, "m_pwBendClear", QStringLiteral("  Clear  "));
    pGrid->addWidget(m_pwBendSizeLabel, 0, 0);
    pGrid->addWidget(m_pwBendBrushSize, 0, 1, 1, 3);
    pGrid->addWidget(m_pwBendCurvatureLabel, 1, 0);
    pGrid->addWidget(m_pwBendBrushCurvature, 1, 1, 1, 3);
    pGrid->addWidget(m_pwBendRotateLabel, 2, 0);
    pGrid->addWidget(m_pwBendGizmo, 2, 1);
    // The buttons get rows of their own: the pane is often narrow.
    pGrid->addWidget(m_pwBendIndexLeft, 3, 0, 1, 4);
    // "Redo" and "Clear" share row 4 with two columns each, below the undo button, which spans all
    // four.
    pGrid->addWidget(m_pwBendIndexRight, 4, 0, 1, 2);
    pGrid->addWidget(m_pwBendClear, 4, 2, 1, 2);
    pPageLayout->addWidget(m_pwBendGroup);
    pPageLayout->addStretch(1);
    return pPage;
}

// The first group is text only: it explains gestures made in the scene and has nothing to connect.
// The other two groups hold the buttons, which are kept in members because ConnectControls needs
// them.
QWidget* CFreehandWidget::BuildHandDrawPage()
{
    auto* pPage = NamedFreehandControl(new QWidget(m_pStack), "HandDraw");
    auto* pPageLayout = new QVBoxLayout(pPage);
    auto* pNew = new QGroupBox(QStringLiteral("New branches"), pPage);
    auto* pNewLayout = new QVBoxLayout(pNew);
    pNewLayout->addWidget(
        MakeWrappedLabel(pNew, QStringLiteral("Step 1: Hold \"Space\" and click in the scene to start a new branch")));
    pNewLayout->addWidget(MakeWrappedLabel(
        pNew, QStringLiteral("Step 2: Hold \"Space\" then click+drag the diamond at the end to trace out the branch's shape.")));
    auto* pConversion = new QGroupBox(QStringLiteral("Conversion"), pPage);
    auto* pConversionLayout = new QVBoxLayout(pConversion);
    m_pwConvertButton = MakeButton(pConversion, "m_pwConvertButton", QStringLiteral("Convert to hand drawn"));
    m_pwConvertGeneratorButton =
        MakeButton(pConversion, "m_pwConvertGeneratorButton", QStringLiteral("Convert generator to hand drawn"));
    pConversionLayout->addWidget(m_pwConvertButton);
    pConversionLayout->addWidget(m_pwConvertGeneratorButton);
    auto* pPoints = new QGroupBox(QStringLiteral("Control points"), pPage);
    auto* pPointsLayout = new QHBoxLayout(pPoints);
    m_pwMoreControlPoints = MakeButton(pPoints, "m_pwMoreControlPoints", QStringLiteral("More"));
    m_pwFewerControlPoints = MakeButton(pPoints, "m_pwFewerControlPoints", QStringLiteral("Fewer"));
    m_pwRedistributeControlPoints = MakeButton(pPoints, "m_pwRedistributeControlPoints", QStringLiteral("Redistribute"));
    pPointsLayout->addWidget(m_pwMoreControlPoints);
    pPointsLayout->addWidget(m_pwFewerControlPoints);
    pPointsLayout->addWidget(m_pwRedistributeControlPoints);
    pPageLayout->addWidget(pNew);
    pPageLayout->addWidget(pConversion);
    pPageLayout->addWidget(pPoints);
    pPageLayout->addStretch(1);
    return pPage;
}

// Builds four groups from top to bottom: selection, brush, wind rigging and a report that starts
// hidden. The brush settings are saved through SaveGUI as they change, while the push buttons each
// have a slot of their own.
QWidget* CFreehandWidget::BuildVertexEditPage()
{
    auto* pPage = NamedFreehandControl(new QWidget(m_pStack), "VertexEdit");
    auto* pPageLayout = new QVBoxLayout(pPage);

    m_pwVertexSelectionBrushGroup =
        NamedFreehandControl(new QGroupBox(QStringLiteral("Vertex Edit"), pPage), "m_pwVertexSelectionBrushGroup");
    auto* pEditGrid = new QGridLayout(m_pwVertexSelectionBrushGroup);
    m_pwVertexSkinLabel = NamedFreehandControl(new QLabel(QStringLiteral("Skin"), m_pwVertexSelectionBrushGroup), "m_pwVertexSkinLabel");
    // The box starts empty. Adding a first item later moves its index from -1 to 0 and emits
    // currentIndexChanged, which is connected to SaveGUI, so whoever fills it has to hold
    // m_bUpdating set meanwhile.
    m_pwVertexSkin = NamedFreehandControl(new QComboBox(m_pwVertexSelectionBrushGroup), "m_pwVertexSkin");
    pEditGrid->addWidget(m_pwVertexSkinLabel, 0, 0);
    pEditGrid->addWidget(m_pwVertexSkin, 0, 1);
    pEditGrid->addWidget(new QLabel(QStringLiteral("Select"), m_pwVertexSelectionBrushGroup), 1, 0);
    // The row layout is created without a parent; addLayout below hands it to the grid, which then
    // owns it. The buttons in it already belong to the group box.
    auto* pSelectRow = new QHBoxLayout();
    m_pwVertexSelectAll = MakeButton(m_pwVertexSelectionBrushGroup, "m_pwVertexSelectAll", QStringLiteral("All"));
    m_pwVertexSelectByColor =
        MakeButton(m_pwVertexSelectionBrushGroup, "m_pwVertexSelectByColor", QStringLiteral("Matching color"));
    m_pwVertexClearSelection = MakeButton(m_pwVertexSelectionBrushGroup, "m_pwVertexClearSelection", QStringLiteral("Clear"));
    // The pane's dock is narrow by default: the longer button texts take a row of their own, so that every
    // text fits without the buttons being squeezed.
    pSelectRow->addWidget(m_pwVertexSelectAll);
    pSelectRow->addWidget(m_pwVertexClearSelection);
    pEditGrid->addLayout(pSelectRow, 1, 1);
    pEditGrid->addWidget(m_pwVertexSelectByColor, 2, 1);
    m_pwVertexRemoveEdits =
        MakeButton(m_pwVertexSelectionBrushGroup, "m_pwVertexRemoveEdits", QStringLiteral("Clear edits on selection"));
    pEditGrid->addWidget(m_pwVertexRemoveEdits, 3, 0, 1, 2);
    // The second column takes the spare width, so the labels stay as narrow as their text.
    pEditGrid->setColumnStretch(1, 1);

    m_pwVertexActionGroup = NamedFreehandControl(new QGroupBox(QStringLiteral("Brush"), pPage), "m_pwVertexActionGroup");
    auto* pBrushGrid = new QGridLayout(m_pwVertexActionGroup);
    m_pwVertexBrushSize = NamedFreehandControl(new QSlider(Qt::Horizontal, m_pwVertexActionGroup), "m_pwVertexBrushSize");
    m_pwVertexBrushSize->setRange(0, 100);
    // Set before the signals are connected, so this start value is not saved anywhere.
    m_pwVertexBrushSize->setValue(33);
    m_pwVertexBrushSize->setToolTip(QStringLiteral(
        "<html><head/><body><p>Hold space to brush select:<br/>LMB = set selection<br/>Ctrl+LMB or Shift+LMB = add to "
        "selection<br/>Alt+LMB or RMB = remove from selection<br/><br/></p></body></html>"));
    pBrushGrid->addWidget(new QLabel(QStringLiteral("Size"), m_pwVertexActionGroup), 0, 0);
    pBrushGrid->addWidget(m_pwVertexBrushSize, 0, 1);
    m_pwVertexSoftSelection = NamedFreehandControl(new QCheckBox(m_pwVertexActionGroup), "m_pwVertexSoftSelection");
    m_pwVertexFalloffDistance = NamedFreehandControl(new CDoubleSpinBox(m_pwVertexActionGroup), "m_pwVertexFalloffDistance");
    // The decimals come first because QDoubleSpinBox rounds its range and value to the decimals in
    // force, two by default. With four, a distance of 0.0125 is kept; with two it would become
    // 0.01.
    m_pwVertexFalloffDistance->setDecimals(4);
    m_pwVertexFalloffDistance->setRange(0.0, 100000.0);
    m_pwVertexFalloffDistance->setSingleStep(0.01);
    // The step follows the size of the value, one power of ten below it: an arrow click moves 25
    // by 1 and 250 by 10. That keeps both short and very long distances within reach of the
    // arrows.
    m_pwVertexFalloffDistance->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    m_pwVertexFalloffDistance->setValue(0.0);
    m_pwVertexFalloffCurve = NamedFreehandControl(new QComboBox(m_pwVertexActionGroup), "m_pwVertexFalloffCurve");
    // The items carry no data, so besides its text a curve is known only by its position, from 0
    // for "S-Curve" to 4 for "Constant". A new entry belongs at the end, or the indices of the
    // others shift.
    m_pwVertexFalloffCurve->addItems({QStringLiteral("S-Curve"), QStringLiteral("Linear"), QStringLiteral("Sharp"),
                                      QStringLiteral("Round"), QStringLiteral("Constant")});
    // The falloff distance and curve sit below the switch, each across the whole group, where it has room.
    pBrushGrid->addWidget(new QLabel(QStringLiteral("Soft-selection"), m_pwVertexActionGroup), 1, 0);
    pBrushGrid->addWidget(m_pwVertexSoftSelection, 1, 1);
    pBrushGrid->addWidget(m_pwVertexFalloffDistance, 2, 0, 1, 2);
    pBrushGrid->addWidget(m_pwVertexFalloffCurve, 3, 0, 1, 2);
    m_pwVertexIgnoreBackfaces = NamedFreehandControl(new QCheckBox(m_pwVertexActionGroup), "m_pwVertexIgnoreBackfaces");
    m_pwVertexIgnoreBackfaces->setToolTip(QStringLiteral(
        "<html><head/><body><p>Do not select vertices with normals pointing away from the camera</p></body></html>"));
    pBrushGrid->addWidget(new QLabel(QStringLiteral("Ignore backfaces"), m_pwVertexActionGroup), 4, 0);
    pBrushGrid->addWidget(m_pwVertexIgnoreBackfaces, 4, 1);
    m_pwVertexFlow = NamedFreehandControl(new QCheckBox(m_pwVertexActionGroup), "m_pwVertexFlow");
    m_pwVertexFlow->setToolTip(QStringLiteral("<html><head/><body><p>Only select vertices near the previous selection "
                                              "(resets on next swipe)</p></body></html>"));
    pBrushGrid->addWidget(new QLabel(QStringLiteral("Flow"), m_pwVertexActionGroup), 5, 0);
    pBrushGrid->addWidget(m_pwVertexFlow, 5, 1);
    pBrushGrid->setColumnStretch(1, 1);

    m_pwVertexWindRiggingGroup =
        NamedFreehandControl(new QGroupBox(QStringLiteral("Wind Rigging"), pPage), "m_pwVertexWindRiggingGroup");
    auto* pRigGrid = new QGridLayout(m_pwVertexWindRiggingGroup);
    // "Pick..." and "Forget" share the row beside the "Spine" label; the longer texts below sit
    // alone in column 1, one to a row.
    auto* pSpineRow = new QHBoxLayout();
    m_pwVertexPickSpine = MakeButton(m_pwVertexWindRiggingGroup, "m_pwVertexPickSpine", QStringLiteral("Pick..."));
    m_pwVertexForgetSpine = MakeButton(m_pwVertexWindRiggingGroup, "m_pwVertexForgetSpine", QStringLiteral("Forget"));
    m_pwVertexSelectForSpine =
        MakeButton(m_pwVertexWindRiggingGroup, "m_pwVertexSelectForSpine", QStringLiteral("Select verts"));
    pSpineRow->addWidget(m_pwVertexPickSpine);
    pSpineRow->addWidget(m_pwVertexForgetSpine);
    pRigGrid->addWidget(new QLabel(QStringLiteral("Spine"), m_pwVertexWindRiggingGroup), 0, 0);
    pRigGrid->addLayout(pSpineRow, 0, 1);
    pRigGrid->addWidget(m_pwVertexSelectForSpine, 1, 1);
    m_pwVertexMakeStationary =
        MakeButton(m_pwVertexWindRiggingGroup, "m_pwVertexMakeStationary", QStringLiteral("Make stationary"));
    m_pwVertexTransferRigging =
        MakeButton(m_pwVertexWindRiggingGroup, "m_pwVertexTransferRigging", QStringLiteral("Update lower LODs"));
    pRigGrid->addWidget(m_pwVertexMakeStationary, 2, 1);
    pRigGrid->addWidget(m_pwVertexTransferRigging, 3, 1);
    pRigGrid->setColumnStretch(1, 1);

    m_pwVertexSelectedGroup = NamedFreehandControl(new QGroupBox(QStringLiteral("Debug"), pPage), "m_pwVertexSelectedGroup");
    auto* pDebugLayout = new QVBoxLayout(m_pwVertexSelectedGroup);
    m_pwVertexReport = NamedFreehandControl(new QTextBrowser(m_pwVertexSelectedGroup), "m_pwVertexReport");
    pDebugLayout->addWidget(m_pwVertexReport);
    // An explicit hide lasts when the page itself is shown, so the report stays out of sight until
    // some code shows the group. Its text can be set all the same.
    m_pwVertexSelectedGroup->hide();

    pPageLayout->addWidget(m_pwVertexSelectionBrushGroup);
    pPageLayout->addWidget(m_pwVertexActionGroup);
    pPageLayout->addWidget(m_pwVertexWindRiggingGroup);
    pPageLayout->addWidget(m_pwVertexSelectedGroup);
    pPageLayout->addStretch(1);
    return pPage;
}

QWidget* CFreehandWidget::BuildClickPlacePage()
{
    auto* pPage = NamedFreehandControl(new QWidget(m_pStack), "ClickPlacement");
    auto* pPageLayout = new QVBoxLayout(pPage);
    auto* pNext = new QGroupBox(pPage);
    auto* pNextLayout = new QHBoxLayout(pNext);
    QLabel* pHint =
        MakeWrappedLabel(pNext, QStringLiteral("Hold \"Space\" and click on an object to manually place a child with ID"));
    // Aligned to the right so that the sentence, which ends in "with ID", runs on into the box
    // beside it.
    pHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pwNextClickID = NamedFreehandControl(new QComboBox(pNext), "m_pwNextClickID");
    // "Auto" must stay the first item: it takes index 0, so the numbers 1 to 10 sit at the index
    // of the same value and ChangeNextClick can store the index unconverted.
    m_pwNextClickID->addItem(QStringLiteral("Auto"));
    // The same IDs, 1 to 10, are offered by the menu in ChangeClick; a wider range has to be set
    // in both places.
    for (int i = 1; i <= 10; ++i)
        m_pwNextClickID->addItem(QString::number(i));
    pNextLayout->addWidget(pHint, 1);
    pNextLayout->addWidget(m_pwNextClickID);

    auto* pClicks = new QGroupBox(QStringLiteral("Click placements"), pPage);
    auto* pClicksLayout = new QVBoxLayout(pClicks);
    m_pwClickList = NamedFreehandControl(new QListWidget(pClicks), "m_pwClickList");
    // Several rows can be selected with Ctrl or Shift; RemoveClick and ApplyClickId both walk the
    // rows and act on every selected one.
    m_pwClickList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* pRow = new QHBoxLayout();
    m_pwRemoveClick = MakeButton(pClicks, "m_pwRemoveClick", QStringLiteral("Remove"));
    m_pwSelectedClickID = NamedFreehandControl(new CMenuButton(pClicks), "m_pwSelectedClickID");
    m_pwSelectedClickID->setText(QStringLiteral("Change ID"));
    // This button is not made by MakeButton, so the auto-default setting is repeated here.
    m_pwSelectedClickID->setAutoDefault(false);
    pRow->addWidget(m_pwRemoveClick);
    pRow->addStretch(1);
    pRow->addWidget(m_pwSelectedClickID);
    m_pwClearClicks = MakeButton(pClicks, "m_pwClearClicks", QStringLiteral("Clear all"));
    pClicksLayout->addWidget(m_pwClickList);
    pClicksLayout->addLayout(pRow);
    pClicksLayout->addWidget(m_pwClearClicks);

    pPageLayout->addWidget(pNext);
    // The list group takes the spare height, so this page ends without the stretch that closes the
    // others.
    pPageLayout->addWidget(pClicks, 1);
    return pPage;
}

// The six radio buttons share one parent, and Qt keeps radio buttons of one parent exclusive by
// default, so no button group is needed. Moving one to another parent would let two modes be
// checked at once.
QWidget* CFreehandWidget::BuildTrimPage()
{
    auto* pPage = NamedFreehandControl(new QWidget(m_pStack), "Trim");
    auto* pPageLayout = new QVBoxLayout(pPage);
    auto* pMode = new QGroupBox(QStringLiteral("Trim Mode"), pPage);
    auto* pModeGrid = new QGridLayout(pMode);
    m_pwTrimCut = NamedFreehandControl(new QRadioButton(QStringLiteral("Cut"), pMode), "m_pwTrimCut");
    m_pwTrimPrune = NamedFreehandControl(new QRadioButton(QStringLiteral("Prune"), pMode), "m_pwTrimPrune");
    m_pwTrimStop = NamedFreehandControl(new QRadioButton(QStringLiteral("Stop"), pMode), "m_pwTrimStop");
    m_pwTrimUntrim = NamedFreehandControl(new QRadioButton(QStringLiteral("Untrim"), pMode), "m_pwTrimUntrim");
    m_pwTrimShapeReduce = NamedFreehandControl(new QRadioButton(QStringLiteral("Shrink"), pMode), "m_pwTrimShapeReduce");
    m_pwTrimShapeEnlarge = NamedFreehandControl(new QRadioButton(QStringLiteral("Expand"), pMode), "m_pwTrimShapeEnlarge");
    pModeGrid->addWidget(m_pwTrimCut, 0, 0);
    pModeGrid->addWidget(m_pwTrimPrune, 0, 1);
    pModeGrid->addWidget(m_pwTrimStop, 1, 0);
    pModeGrid->addWidget(m_pwTrimUntrim, 1, 1);
    pModeGrid->addWidget(m_pwTrimShapeReduce, 2, 0);
    pModeGrid->addWidget(m_pwTrimShapeEnlarge, 2, 1);
    // Exclusive radio buttons may all start unchecked; checking one here means that a mode is set
    // from the beginning.
    m_pwTrimCut->setChecked(true);
    // The two shape modes exist and are connected like the rest, but are hidden. They still belong
    // to the exclusive set, so checking one from code unchecks the visible choice. Their grid row
    // takes no room while both are hidden.
    m_pwTrimShapeReduce->hide();
    m_pwTrimShapeEnlarge->hide();

    auto* pRange = new QGroupBox(QStringLiteral("Hierarchy Level Range"), pPage);
    auto* pRangeLayout = new QHBoxLayout(pRange);
    m_pwTrimMinLevel = NamedFreehandControl(new QSpinBox(pRange), "m_pwTrimMinLevel");
    m_pwTrimMinLevel->setRange(0, 99);
    m_pwTrimMaxLevel = NamedFreehandControl(new QSpinBox(pRange), "m_pwTrimMaxLevel");
    m_pwTrimMaxLevel->setRange(0, 99);
    m_pwTrimShowRange = NamedFreehandControl(new QCheckBox(QStringLiteral("Show range"), pRange), "m_pwTrimShowRange");
    auto* pTo = new QLabel(QStringLiteral("to"), pRange);
    // Fixed to the width of its text, so the spare width of the row goes to the other controls.
    pTo->setFixedWidth(pTo->sizeHint().width());
    pRangeLayout->addWidget(m_pwTrimMinLevel);
    pRangeLayout->addWidget(pTo);
    pRangeLayout->addWidget(m_pwTrimMaxLevel);
    pRangeLayout->addWidget(m_pwTrimShowRange);

    m_pwTrimUntrimSelected = MakeButton(pPage, "m_pwTrimUntrimSelected", QStringLiteral("Clear selected"));
    m_pwTrimUntrimSelectedDescendants =
        MakeButton(pPage, "m_pwTrimUntrimSelectedDescendants", QStringLiteral("Clear selected + descendants"));
    m_pwTrimUntrimAll = MakeButton(pPage, "m_pwTrimUntrimAll", QStringLiteral("Clear all"));
    pPageLayout->addWidget(pMode);
    pPageLayout->addWidget(pRange);
    pPageLayout->addWidget(m_pwTrimUntrimSelected);
    pPageLayout->addWidget(m_pwTrimUntrimSelectedDescendants);
    pPageLayout->addWidget(m_pwTrimUntrimAll);
    pPageLayout->addStretch(1);
    return pPage;
}

// Joins the finished controls to the slots, once, from the constructor. The choice of signal
// matters: valueChanged, currentIndexChanged and toggled also fire when code sets a control, so
// their slots depend on m_bUpdating during a refresh, while clicked comes from the user or an
// explicit click() call.
void CFreehandWidget::ConnectControls()
{
    // All eight mode buttons lead to the same slot, which has to find out by itself which of them
    // was pressed.
    for (int i = 0; i < eFreehandButtonCount; ++i)
        connect(GetModeButton(i), &QToolButton::clicked, this, &CFreehandWidget::ChangePane);
    connect(m_pHelp, &QPushButton::clicked, this, &CFreehandWidget::Help);

    // SaveGUI is overloaded, so its bare address would be ambiguous in connect. The lambda picks
    // the version without an argument and lets one object serve signals that carry an int, a
    // double or a bool.
    auto save = [this]() { SaveGUI(); };
    // A braced list in a range-based for needs a single element type, hence the casts of the two
    // CClickSlider pointers to QSlider.
    for (QSlider* pSlider : {static_cast<QSlider*>(m_pwBendBrushSize), static_cast<QSlider*>(m_pwBendBrushCurvature),
                             m_pwVertexBrushSize})
        connect(pSlider, &QSlider::valueChanged, this, save);
    for (QSpinBox* pBox : {m_pwTrimMinLevel, m_pwTrimMaxLevel})
        connect(pBox, &QSpinBox::valueChanged, this, save);
    connect(m_pwVertexFalloffDistance, &QDoubleSpinBox::valueChanged, this, save);
    for (QComboBox* pCombo : {m_pwVertexFalloffCurve, m_pwVertexSkin})
        connect(pCombo, &QComboBox::currentIndexChanged, this, save);
    // With clicked, choosing another radio button saves once; toggled would fire twice, for the
    // button that goes off and for the one that comes on. The list type is spelled out because the
    // elements are of different classes.
    for (QAbstractButton* pButton : std::initializer_list<QAbstractButton*>{
             m_pwVertexSoftSelection, m_pwVertexIgnoreBackfaces, m_pwVertexFlow, m_pwTrimCut, m_pwTrimPrune, m_pwTrimStop,
             m_pwTrimUntrim, m_pwTrimShapeReduce, m_pwTrimShapeEnlarge, m_pwTrimShowRange})
        connect(pButton, &QAbstractButton::clicked, this, save);

    connect(m_pwBendClear, &QPushButton::clicked, this, &CFreehandWidget::BendClear);
    connect(m_pwBendIndexLeft, &QPushButton::clicked, this, &CFreehandWidget::BendIndexLeft);
    connect(m_pwBendIndexRight, &QPushButton::clicked, this, &CFreehandWidget::BendIndexRight);
    // The gizmo switch is not in the save list above: BendGizmo writes it straight to the
    // manipulator's static flag.
    connect(m_pwBendGizmo, &QCheckBox::toggled, this, &CFreehandWidget::BendGizmo);

    connect(m_pwVertexRemoveEdits, &QPushButton::clicked, this, &CFreehandWidget::VertexRemoveEditsForSelected);
    connect(m_pwVertexPickSpine, &QPushButton::clicked, this, &CFreehandWidget::VertexPickSpine);
    connect(m_pwVertexForgetSpine, &QPushButton::clicked, this, &CFreehandWidget::VertexForgetSpine);
    connect(m_pwVertexMakeStationary, &QPushButton::clicked, this, &CFreehandWidget::VertexMakeStationary);
    connect(m_pwVertexClearSelection, &QPushButton::clicked, this, &CFreehandWidget::VertexClearSelection);
    connect(m_pwVertexSelectAll, &QPushButton::clicked, this, &CFreehandWidget::VertexSelectAll);
    connect(m_pwVertexSelectForSpine, &QPushButton::clicked, this, &CFreehandWidget::VertexSelectForSpine);
    connect(m_pwVertexSelectByColor, &QPushButton::clicked, this, &CFreehandWidget::VertexSelectByColor);
    connect(m_pwVertexTransferRigging, &QPushButton::clicked, this, &CFreehandWidget::VertexTransferRigging);

    connect(m_pwClearClicks, &QPushButton::clicked, this, &CFreehandWidget::ClearClicks);
    connect(m_pwRemoveClick, &QPushButton::clicked, this, &CFreehandWidget::RemoveClick);
    connect(m_pwSelectedClickID, &QPushButton::clicked, this, &CFreehandWidget::ChangeClick);
    // This fires for changes made by code as well, which is why ChangeNextClick tests m_bUpdating
    // first.
    connect(m_pwNextClickID, &QComboBox::currentIndexChanged, this, &CFreehandWidget::ChangeNextClick);
    // Keeps "Remove" and "Change ID" enabled only while a row is selected. FillClickList and
    // ClearClicks call the same slot directly after they change the rows.
    connect(m_pwClickList, &QListWidget::itemSelectionChanged, this, &CFreehandWidget::UpdateClickListOptions);

    connect(m_pwConvertButton, &QPushButton::clicked, this, &CFreehandWidget::ConvertToHandDrawn);
    connect(m_pwConvertGeneratorButton, &QPushButton::clicked, this, &CFreehandWidget::ConvertGeneratorToHandDrawn);
    connect(m_pwMoreControlPoints, &QPushButton::clicked, this, &CFreehandWidget::MoreControlPoints);
    connect(m_pwFewerControlPoints, &QPushButton::clicked, this, &CFreehandWidget::FewerControlPoints);
    connect(m_pwRedistributeControlPoints, &QPushButton::clicked, this, &CFreehandWidget::RedistributeControlPoints);

    // The three buttons differ in where Untrim starts and in its argument: the root with true, the
    // node under edit with false, and the node under edit with true.
    connect(m_pwTrimUntrimAll, &QPushButton::clicked, this, &CFreehandWidget::UntrimAll);
    connect(m_pwTrimUntrimSelected, &QPushButton::clicked, this, &CFreehandWidget::UntrimSelected);
    connect(m_pwTrimUntrimSelectedDescendants, &QPushButton::clicked, this, &CFreehandWidget::UntrimSelectedDescendants);
}
