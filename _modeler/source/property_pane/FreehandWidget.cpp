// The freehand pane's refresh and save: which page is on show, the message that blocks a page, the controls
// loaded from the manipulator and the node under edit, and the controls written back.
#include "property_pane/FreehandWidget.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/VertexEditor.h"
#include "forces/EditHelper.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/FreehandPaintWidget.h"
#include "property_pane/FreehandPaneRules.h"
#include "property_pane/Sliders.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MenuButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>

// Tool numbers and page numbers run in different orders: tool 2 opens page 5 and tool 3 page 4.
// The paint target matters only for tool 1, where it picks one of pages 0 to 2; an unknown tool or
// target gives a default SFreehandPage.
SFreehandPage FreehandPageForTool(int nTool, int nPaintTarget)
{
    switch (nTool)
    {
        case 0:
            return {3, eFreehandBend};
        case 1:
            if (nPaintTarget == 0)
                return {0, eFreehandPaintDisplacement};
            if (nPaintTarget == 1)
                return {1, eFreehandPaintVertices};
            if (nPaintTarget == 2)
                return {2, eFreehandPaintVertexColors};
            return {};
        case 2:
            return {5, eFreehandVertexEdit};
        case 3:
            return {4, eFreehandHandDraw};
        case 4:
            return {6, eFreehandClickPlacement};
        case 5:
            return {7, eFreehandTrim};
        default:
            return {};
    }
}

// Null without an application object or an active display system, so callers test the result
// before use. A non-null result also proves g_pSysApp valid, which ChangePane and SaveGUI rely on
// when they request a redraw.
CNodeManipulator* ActiveFreehandManipulator()
{
    OxaDisplaySystem* pDisplay = g_pSysApp != nullptr ? g_pSysApp->GetActiveDisplaySystem() : nullptr;
    return pDisplay != nullptr ? pDisplay->GetNodeManipulator() : nullptr;
}

// Null if the manipulator, its model or the model's edit node is missing, so one test by the
// caller covers all three.
CNode* FreehandEditNode(const CNodeManipulator* pManipulator)
{
    return pManipulator != nullptr && pManipulator->m_pModel != nullptr ? pManipulator->m_pModel->m_pEditNode : nullptr;
}

QToolButton* CFreehandWidget::GetModeButton(int nButton) const
{
    // The position in this list is the button number, the same number that indexes c_anPages and
    // goes to ChooseFreehandButton. A change of order here has to be made there as well.
    QToolButton* const apButtons[eFreehandButtonCount] = {m_pBend,          m_pPaintDisplacement, m_pTrimMode,
                                                          m_pHandDraw,      m_pClickPlacement,    m_pVertexEdit,
                                                          m_pPaintVertices, m_pPaintVertexColors};
    return nButton >= 0 && nButton < eFreehandButtonCount ? apButtons[nButton] : nullptr;
}

int CFreehandWidget::CheckedPage() const
{
    // The first checked button in this order wins. The displacement button is not listed because
    // its page is the fallback, which also serves when no button is checked.
    const std::pair<QToolButton*, int> aOrder[] = {{m_pTrimMode, eFreehandPageTrim},
                                                   {m_pClickPlacement, eFreehandPageClickPlace},
                                                   {m_pVertexEdit, eFreehandPageVertexEdit},
                                                   {m_pHandDraw, eFreehandPageHandDraw},
                                                   {m_pBend, eFreehandPageBend},
                                                   {m_pPaintVertexColors, eFreehandPageColors},
                                                   {m_pPaintVertices, eFreehandPageFeatures}};
    for (const auto& entry : aOrder)
        if (entry.first->isChecked())
            return entry.second;
    return eFreehandPageDisplacement;
}

// The record is addressed by the manipulator's current skin and level of detail, so a change to
// either makes the next load or save use another record. Loading the page passes bCreate as true,
// saving passes false.
CVertexEditor* CFreehandWidget::CurrentVertexEditor(CNodeManipulator& manipulator, CNode& node, bool bCreate) const
{
    return node.GetVertexEditor(manipulator.m_nVertexEditSkin, manipulator.m_nVertexEditLod, bCreate);
}

void CFreehandWidget::ChangePane()
{
    if (m_bUpdating)
        return;
    int nButton = -1;
    // The button is identified by sender(), so this has to run as a slot of a mode button; with
    // any other sender nButton stays -1, all buttons are unchecked and page 0 is shown.
    for (int i = 0; i < eFreehandButtonCount; ++i)
        if (sender() == GetModeButton(i))
            nButton = i;
    // Exclusivity is enforced by hand. The pressed button is set as well, so pressing the active
    // mode again does not leave it unchecked.
    for (int i = 0; i < eFreehandButtonCount; ++i)
        GetModeButton(i)->setChecked(i == nButton);
    // The page of each button, in button order.
    static constexpr int c_anPages[eFreehandButtonCount] = {eFreehandPageBend,       eFreehandPageDisplacement,
                                                            eFreehandPageTrim,       eFreehandPageHandDraw,
                                                            eFreehandPageClickPlace, eFreehandPageVertexEdit,
                                                            eFreehandPageFeatures,   eFreehandPageColors};
    m_pStack->setCurrentIndex(nButton >= 0 ? c_anPages[nButton] : 0);
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    // The page has already been switched here, so the pane follows the button even when no tree
    // window is active; only the tool stays unchanged.
    if (pManipulator == nullptr || nButton < 0)
        return;
    // Sets tool and paint target and unlinks the vertex mover from any vertex-edit record.
    pManipulator->ChooseFreehandButton(nButton);
    // This has to follow ChooseFreehandButton: the Vertex Edit page reads the manipulator's tool
    // and would show its three check boxes unchecked under the old one.
    UpdateGUI();
    g_pSysApp->RequestRedrawAll();
}

// Gathers the facts, has FreehandModeMessage judge them, loads the page if allowed and lastly
// shows the message. Without an active manipulator the pane stays as it was.
void CFreehandWidget::UpdateGUI()
{
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    // Undoes the block of an earlier refresh, so that a message for the previous node does not
    // outlive it.
    m_pStack->setEnabled(true);
    m_pwModeMessage->hide();
    m_pwModeMessage->clear();

    CTreeModel* pModel = pManipulator->m_pModel;
    CNode* pNode = FreehandEditNode(pManipulator);
    SFreehandModeFacts facts;
    // The page is taken from the checked button, whereas SaveGUI takes it from the stack;
    // ChangePane sets both together.
    facts.m_nPage = CheckedPage();
    facts.m_bGrowth = pModel != nullptr && pModel->m_sTimelineData.m_bGrowth;
    facts.m_bHasNode = pNode != nullptr;
    facts.m_bComputesVertexColors = pModel != nullptr && pModel->m_bComputeVertexColors;
    if (pNode != nullptr)
    {
        facts.m_bCanDisplace = pNode->SupportsDisplacementPaint();
        facts.m_bCanHoldFeatures = pNode->SupportsFeaturePaint();
        facts.m_bCanPaintColors = pNode->SupportsVertexColorPaint();
        facts.m_bCanBend = pNode->SupportsBending();
        facts.m_bHasEditableGeometry = pNode->HasEditableGeometry();
    }
    const SFreehandModeMessage message = FreehandModeMessage(facts);

    // Setting a control can fire its change signal. While this flag is on, SaveGUI and ChangePane
    // return at once; otherwise the first control loaded would write back a page whose other
    // controls still hold old values. Any return added before the flag is cleared would leave the
    // pane unable to save.
    m_bUpdating = true;
    // The vertex controls hold a record's values only after the Vertex Edit page was loaded.
    m_bVertexControlsLoaded = false;
    if (message.m_bRefreshPage)
    {
        switch (facts.m_nPage)
        {
            case eFreehandPageBend:
                RefreshBendPage(*pManipulator, pNode);
                break;
            case eFreehandPageHandDraw:
                RefreshHandDrawPage(pNode);
                break;
            case eFreehandPageVertexEdit:
                RefreshVertexEditPage(*pManipulator, pNode);
                break;
            case eFreehandPageClickPlace:
                RefreshClickPage(*pManipulator);
                break;
            case eFreehandPageTrim:
                RefreshTrimPage(*pManipulator, pNode);
                break;
            // The three paint pages need no case here, since their panes are refreshed below.
            default:
                break;
        }
    }
    // All three paint panes are refreshed whatever page is up, even when the message forbids
    // loading the page, because they share size, falloff and strength.
    for (CFreehandPaintWidget* pPaint : {m_pPaintWidget, m_pPaintWidget_2, m_pPaintWidget_3})
        pPaint->UpdateGUI();
    if (!message.m_strText.isEmpty())
    {
        m_pwModeMessage->setText(message.m_strText);
        m_pwModeMessage->show();
        // Disabling the stack comes after the page is loaded and overrides the single widgets
        // enabled there, as Qt disables children with their parent. Their own enabled states
        // return once the stack is enabled again.
        m_pStack->setEnabled(false);
    }
    m_bUpdating = false;
}

void CFreehandWidget::RefreshBendPage(CNodeManipulator& manipulator, CNode* pNode)
{
    m_pwBendBrushSize->setValue(SliderPositionOf(manipulator.m_fRangeWidth, m_pwBendBrushSize->maximum()));
    m_pwBendBrushCurvature->setValue(SliderPositionOf(manipulator.m_fCurvature, m_pwBendBrushCurvature->maximum()));
    m_pwBendGizmo->setChecked(CNodeManipulator::s_bBendGizmo);
    // The page is also loaded for a node that cannot bend, since that message leaves
    // m_bRefreshPage true; hence the test here.
    const bool bCanBend = pNode != nullptr && pNode->SupportsBending();
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pwBendBrushSize, m_pwBendSizeLabel, m_pwBendBrushCurvature,
                                                            m_pwBendCurvatureLabel, m_pwBendRotateLabel, m_pwBendGizmo,
                                                            m_pwBendIndexLeft, m_pwBendIndexRight, m_pwBendClear})
        pWidget->setEnabled(bCanBend);
}

void CFreehandWidget::RefreshHandDrawPage(CNode* pNode)
{
    // Hand Draw works without a node, so pNode may be null here, and then all five buttons end up
    // disabled.
    const bool bSupports = pNode != nullptr && pNode->SupportsHandDrawing();
    const bool bHandDrawn = pNode != nullptr && pNode->m_pHandDrawn != nullptr;
    const CGenerator* pGenerator = pNode != nullptr ? pNode->GetGenerator() : nullptr;
    // The node and its generator are converted separately: a node that is already hand drawn
    // disables the first button, while the second looks only at the generator's own flag.
    m_pwConvertButton->setEnabled(bSupports && !bHandDrawn);
    m_pwConvertGeneratorButton->setEnabled(bSupports && pGenerator != nullptr && !pGenerator->m_bHandDrawn);
    for (QPushButton* pButton : {m_pwMoreControlPoints, m_pwFewerControlPoints, m_pwRedistributeControlPoints})
        pButton->setEnabled(bHandDrawn);
}

void CFreehandWidget::RefreshVertexEditPage(CNodeManipulator& manipulator, CNode* pNode)
{
    // Loading the page asks for the record to be created, so a node without one can be given one
    // merely by showing this page.
    CVertexEditor* pEditor = pNode != nullptr ? CurrentVertexEditor(manipulator, *pNode, true) : nullptr;
    m_pwVertexFalloffDistance->setValue(pEditor != nullptr ? pEditor->m_fFalloffDistance : 1.0);
    m_pwVertexFalloffCurve->setCurrentIndex(pEditor != nullptr ? pEditor->m_eFalloff : VERTEX_FALLOFF_LINEAR);
    // With another tool active the three boxes are shown unchecked whatever the record holds.
    // SaveGUI makes the same tool test, so these substitutes are not written into the record.
    const bool bVertexTool = manipulator.m_eFreehandTool == CNodeManipulator::c_nVertexEditTool;
    m_pwVertexSoftSelection->setChecked(bVertexTool && pEditor != nullptr && pEditor->m_bSoftSelection);
    m_pwVertexIgnoreBackfaces->setChecked(bVertexTool && pEditor != nullptr && pEditor->m_bIgnoreBackfaces);
    m_pwVertexFlow->setChecked(bVertexTool && pEditor != nullptr && pEditor->m_bFlow);
    // The record's title is the first line of its detail text.
    m_pwVertexSelectedGroup->setTitle(
        QStringLiteral("Debug: ") + (pEditor != nullptr ? QString::fromStdString(pEditor->m_strDetailText).section('\n', 0, 0)
                                                        : QStringLiteral("None")));
    m_pwVertexReport->setPlainText(pEditor != nullptr ? QString::fromStdString(pEditor->m_strInfoText) : QString());
    // The list is rebuilt because the groups belong to the node. The current entry is set only
    // after the items exist, as an empty combo box cannot hold one.
    m_pwVertexSkin->clear();
    const int nGroups = pNode != nullptr ? pNode->GetGeometryGroupCount() : 0;
    for (int i = 0; i < nGroups; ++i)
        m_pwVertexSkin->addItem(QString::fromStdString(pNode->GetGeometryGroupName(i)));
    m_pwVertexSkin->setCurrentIndex(manipulator.m_nVertexEditSkin);
    m_pwVertexBrushSize->setValue(SliderPositionOf(manipulator.m_fSelectionBrushSize, m_pwVertexBrushSize->maximum()));
    const bool bEditable = pNode != nullptr && pNode->HasEditableGeometry();
    // Actions on chosen vertices need a selection as well as editable geometry; the other groups
    // need the geometry alone.
    const bool bSelection = pEditor != nullptr && pEditor->m_nSelectedCount > 0;
    for (QWidget* pWidget : std::initializer_list<QWidget*>{
             m_pwVertexSelectionBrushGroup, m_pwVertexActionGroup, m_pwVertexWindRiggingGroup, m_pwVertexSelectedGroup,
             m_pwVertexSkin, m_pwVertexSkinLabel, m_pwVertexSelectForSpine, m_pwVertexTransferRigging})
        pWidget->setEnabled(bEditable);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pwVertexRemoveEdits, m_pwVertexClearSelection,
                                                            m_pwVertexPickSpine, m_pwVertexForgetSpine,
                                                            m_pwVertexMakeStationary})
        pWidget->setEnabled(bEditable && bSelection);
    m_pwVertexSelectedGroup->hide();
    // Set last, once the controls show this record. Without a record they hold only fallback
    // values, and SaveGUI must not store those.
    m_bVertexControlsLoaded = pEditor != nullptr;
}

void CFreehandWidget::RefreshClickPage(CNodeManipulator& manipulator)
{
    // The click list and the next group are loaded from the manipulator alone, so this page needs
    // no node.
    FillClickList();
    m_pwNextClickID->setCurrentIndex(manipulator.m_nNextClickGroup);
    UpdateClickListOptions();
}

void CFreehandWidget::RefreshTrimPage(CNodeManipulator& manipulator, CNode* pNode)
{
    // The position in this list is the trim kind, so it must agree with the pairs in SaveGUI:
    // shape reduce is 2 and prune 3 in both. A kind outside 0 to 5 leaves the radio buttons as
    // they are.
    QRadioButton* const apTrim[6] = {m_pwTrimCut,   m_pwTrimStop,        m_pwTrimShapeReduce,
                                     m_pwTrimPrune, m_pwTrimShapeEnlarge, m_pwTrimUntrim};
    if (manipulator.m_eTrimKind >= 0 && manipulator.m_eTrimKind < 6)
        apTrim[manipulator.m_eTrimKind]->setChecked(true);
    m_pwTrimMinLevel->setValue(manipulator.m_nTrimMinLevel);
    // The lower bound is set before the value, so a stored maximum below the minimum is lifted on
    // display: levels 3 and 2 show as 3 and 3.
    m_pwTrimMaxLevel->setMinimum(m_pwTrimMinLevel->value());
    m_pwTrimMaxLevel->setValue(manipulator.m_nTrimMaxLevel);
    // Untrimming the node itself needs edit data with a trim style other than 5, while the
    // descendants button needs only a node.
    m_pwTrimUntrimSelected->setEnabled(pNode != nullptr && pNode->m_pEditData != nullptr &&
                                       pNode->m_pEditData->nTrimStyle != 5);
    m_pwTrimUntrimSelectedDescendants->setEnabled(pNode != nullptr);
    m_pwTrimShowRange->setChecked(manipulator.m_bTrimShowRange);
}

// Writes the page on show back to the manipulator and, for Vertex Edit, to the node's record. The
// paint, Hand Draw and Click Place pages have no branch, so for them only the two requests at the
// end run.
void CFreehandWidget::SaveGUI()
{
    if (m_bUpdating)
        return;
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    CNodeManipulator& manipulator = *pManipulator;
    CNode* pNode = FreehandEditNode(pManipulator);
    const int nPage = m_pStack->currentIndex();

    // Each page writes only its own controls: the hidden controls of another page would otherwise overwrite
    // settings and a node's vertex-edit record that the user never touched.
    if (nPage == eFreehandPageBend)
    {
        // Position 50 on a slider with maximum 100 is stored as 0.5, and SliderPositionOf turns
        // that back into 50 on the next refresh.
        manipulator.m_fRangeWidth = SettingOfSlider(m_pwBendBrushSize->value(), m_pwBendBrushSize->maximum());
        manipulator.m_fCurvature = SettingOfSlider(m_pwBendBrushCurvature->value(), m_pwBendBrushCurvature->maximum());
    }
    else if (nPage == eFreehandPageVertexEdit)
    {
        // The record is fetched before the skin choice below is stored, so the values go to the
        // record they were loaded from and not to the newly chosen skin. Without loaded controls
        // or with another tool active, no record is touched, and none is asked to be created.
        CVertexEditor* pEditor = pNode != nullptr && m_bVertexControlsLoaded &&
                                         manipulator.m_eFreehandTool == CNodeManipulator::c_nVertexEditTool
                                     ? CurrentVertexEditor(manipulator, *pNode, false)
                                     : nullptr;
        if (pEditor != nullptr)
        {
            pEditor->m_fFalloffDistance = static_cast<float>(m_pwVertexFalloffDistance->value());
            pEditor->m_eFalloff = m_pwVertexFalloffCurve->currentIndex();
            pEditor->m_bSoftSelection = m_pwVertexSoftSelection->isChecked();
            pEditor->m_bIgnoreBackfaces = m_pwVertexIgnoreBackfaces->isChecked();
            pEditor->m_bFlow = m_pwVertexFlow->isChecked();
            // The falloff and the flags have to be in the record before this call, so that it
            // works with the new settings.
            pEditor->UpdateSoftSelection(false);
            pEditor->m_bEdited = true;
        }
        const int nSkin = m_pwVertexSkin->currentIndex();
        // A combo box without a current entry reports -1, and a group number may not exist on this
        // node; both fall back to skin 0.
        manipulator.m_nVertexEditSkin =
            pNode != nullptr && nSkin >= 0 && nSkin < pNode->GetGeometryGroupCount() ? nSkin : 0;
        g_pSysApp->RequestManipulatorRefresh();
        manipulator.m_fSelectionBrushSize =
            SettingOfSlider(m_pwVertexBrushSize->value(), m_pwVertexBrushSize->maximum());
    }
    else if (nPage == eFreehandPageTrim)
    {
        const std::pair<QRadioButton*, int> aTrim[] = {{m_pwTrimCut, 0},        {m_pwTrimStop, 1},
                                                       {m_pwTrimPrune, 3},      {m_pwTrimShapeReduce, 2},
                                                       {m_pwTrimShapeEnlarge, 4}, {m_pwTrimUntrim, 5}};
        // If no radio button is checked, the trim kind keeps its value.
        for (const auto& entry : aTrim)
            if (entry.first->isChecked())
            {
                manipulator.m_eTrimKind = entry.second;
                break;
            }
        manipulator.m_nTrimMinLevel = m_pwTrimMinLevel->value();
        // The maximum is read only after its lower bound has moved, so the stored maximum cannot
        // be below the minimum: a minimum of 4 with a maximum of 2 stores 4 and 4.
        m_pwTrimMaxLevel->setMinimum(manipulator.m_nTrimMinLevel);
        manipulator.m_nTrimMaxLevel = m_pwTrimMaxLevel->value();
        manipulator.m_bTrimShowRange = m_pwTrimShowRange->isChecked();
    }
    // This follows all the writes above, so the update at the mouse and the redraw see the new
    // settings.
    g_pSysApp->UpdateManipulatorAtMouse();
    g_pSysApp->RequestRedrawAll();
}
