// The freehand pane's one-shot actions of the Bend, Hand Draw, Click Place and Trim pages, and "Help".
#include "property_pane/FreehandWidget.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/FreehandPaneRules.h"
#include "widgets/MenuButton.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace
{
// Carries out the pane's button presses by changing the manipulator, the node under edit or the
// model directly. The target is looked up afresh on each press, so no node pointer is kept between
// calls. Click rows and the records in m_vecClicks are matched by index, so the list has to be
// refilled whenever the records change. Bend actions end in UpdateGUI instead, which reloads the
// whole pane.
constexpr const char* c_szCurveFitScalar = "Hand Drawn:Resample:Curve fit scalar";
}

void CFreehandWidget::BendClear()
{
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    // With a manipulator but no node under edit there is nothing to clear, yet the pane is still
    // refreshed below.
    if (CNode* pNode = FreehandEditNode(pManipulator))
    {
        pManipulator->m_bRefreshHandles = true;
        pNode->ClearBends();
        g_pSysApp->RequestRedrawAll();
    }
    UpdateGUI();
}

// Undo and redo share this path with nStep -1 and 1. The new index is worked out from the current
// index and the bend count; unlike BendClear, nothing here removes a bend.
void CFreehandWidget::StepBendIndex(int nStep)
{
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    if (CNode* pNode = FreehandEditNode(pManipulator))
    {
        pNode->SetBendIndex(SteppedBendIndex(pNode->GetBendIndex(), pNode->GetBendCount(), nStep));
        pManipulator->m_bRefreshHandles = true;
        g_pSysApp->RequestRedrawAll();
    }
    UpdateGUI();
}

void CFreehandWidget::BendIndexLeft()
{
    StepBendIndex(-1);
}

void CFreehandWidget::BendIndexRight()
{
    StepBendIndex(1);
}

void CFreehandWidget::BendGizmo(bool bOn)
{
    // The slot hangs on toggled, which also fires when a refresh sets the box from code; without
    // this test the refresh would write back and request a redraw.
    if (m_bUpdating)
        return;
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    // The switch is static, so one value serves all manipulators, while the refresh flag below is
    // raised on the active one alone.
    CNodeManipulator::s_bBendGizmo = bOn;
    pManipulator->m_bRefreshHandles = true;
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::ConvertToHandDrawn()
{
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    CNode* pNode = FreehandEditNode(pManipulator);
    // The node is found through the manipulator and is null when there is none, so this one test
    // covers both pointers.
    if (pNode == nullptr)
        return;
    pManipulator->m_pModel->ToggleHandDrawnNode(pNode);
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, true);
}

void CFreehandWidget::ConvertGeneratorToHandDrawn()
{
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    CNode* pNode = FreehandEditNode(pManipulator);
    if (pNode == nullptr || pNode->GetGenerator() == nullptr)
        return;
    pManipulator->m_pModel->ConvertGeneratorToHandDrawn(pNode->GetGenerator());
}

void CFreehandWidget::ScaleControlPoints(bool bMore)
{
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    CNode* pNode = FreehandEditNode(pManipulator);
    OxaProperty* pScalar = pNode != nullptr ? pNode->FindProperty(c_szCurveFitScalar) : nullptr;
    if (pScalar == nullptr)
        return;
    pManipulator->m_pModel->RemoveControlPoints(pNode, true);
    // The effective scalar is read after the control point call and before the property is
    // written, so the new value is scaled from the one in force until now.
    const double dEffective = pNode->GetResampleCurveFitScalar();
    pScalar->SetAsFloat(ScaledCurveFitValue(dEffective, pScalar->GetFloat(), bMore));
    // Reading the value back applies it to the node at once.
    static_cast<void>(pScalar->GetFloat());
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::MoreControlPoints()
{
    ScaleControlPoints(true);
}

void CFreehandWidget::FewerControlPoints()
{
    ScaleControlPoints(false);
}

void CFreehandWidget::RedistributeControlPoints()
{
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    CNode* pNode = FreehandEditNode(pManipulator);
    // The property is looked up only as a test that the node has a curve fit to resample; its
    // value stays as it is, unlike in ScaleControlPoints.
    if (pNode == nullptr || pNode->FindProperty(c_szCurveFitScalar) == nullptr)
        return;
    pManipulator->m_pModel->RemoveControlPoints(pNode, true);
    pNode->ResampleHandDrawn();
    g_pSysApp->RequestRedrawAll();
}

// Row i shows record i, which RemoveClick and ApplyClickId rely on; sorting or filtering the rows
// would make them change the wrong records. Refilling drops the selection, so both row buttons end
// up disabled.
void CFreehandWidget::FillClickList()
{
    m_pwClickList->clear();
    CNode* pNode = FreehandEditNode(ActiveFreehandManipulator());
    if (pNode != nullptr && pNode->m_pEditData != nullptr)
        for (const SClickPlacement& sClick : pNode->m_pEditData->m_vecClicks)
            m_pwClickList->addItem(ClickRowText(sClick));
    UpdateClickListOptions();
}

void CFreehandWidget::UpdateClickListOptions()
{
    const bool bSelected = !m_pwClickList->selectedItems().isEmpty();
    m_pwRemoveClick->setEnabled(bSelected);
    m_pwSelectedClickID->setEnabled(bSelected);
}

void CFreehandWidget::ClearClicks()
{
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    CNode* pNode = FreehandEditNode(pManipulator);
    // An empty record list is skipped, so the geometry is not invalidated for nothing.
    if (pNode != nullptr && pNode->m_pEditData != nullptr && !pNode->m_pEditData->m_vecClicks.empty())
    {
        pNode->m_pEditData->m_vecClicks.clear();
        pNode->InvalidateGeometry();
        g_pSysApp->RequestRedrawAll();
    }
    m_pwClickList->clear();
    UpdateClickListOptions();
}

// Copies the records of unselected rows and swaps them in. With four clicks and rows 1 and 3
// selected, records 0 and 2 remain and become rows 0 and 1. A record without a row counts as
// unselected and is kept.
void CFreehandWidget::RemoveClick()
{
    CNode* pNode = FreehandEditNode(ActiveFreehandManipulator());
    if (pNode == nullptr || pNode->m_pEditData == nullptr)
        return;
    std::vector<SClickPlacement>& vecClicks = pNode->m_pEditData->m_vecClicks;
    std::vector<SClickPlacement> vecKept;
    for (int i = 0; i < static_cast<int>(vecClicks.size()); ++i)
    {
        const QListWidgetItem* pItem = m_pwClickList->item(i);
        if (pItem == nullptr || !pItem->isSelected())
            vecKept.push_back(vecClicks[static_cast<size_t>(i)]);
    }
    vecClicks.swap(vecKept);
    // The refill must follow the swap, since it reads the records; the selection has been used up
    // by then.
    FillClickList();
    pNode->InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::ApplyClickId(int nId)
{
    CNode* pNode = FreehandEditNode(ActiveFreehandManipulator());
    if (pNode == nullptr || pNode->m_pEditData == nullptr)
        return;
    std::vector<SClickPlacement>& vecClicks = pNode->m_pEditData->m_vecClicks;
    for (int i = 0; i < static_cast<int>(vecClicks.size()); ++i)
    {
        const QListWidgetItem* pItem = m_pwClickList->item(i);
        if (pItem != nullptr && pItem->isSelected())
            vecClicks[static_cast<size_t>(i)].m_nGroup = nId;
    }
    FillClickList();
    pNode->InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::ChangeClick()
{
    if (m_bUpdating || ActiveFreehandManipulator() == nullptr)
        return;
    QMenu menu(this);
    for (int i = 1; i <= 10; ++i)
        menu.addAction(QString::number(i))->setData(i);
    // The call blocks until the menu closes and gives null when it is dismissed. ApplyClickId then
    // looks the node up again rather than relying on one found before the menu opened.
    const QAction* pChosen = menu.exec(m_pwSelectedClickID->mapToGlobal(m_pwSelectedClickID->rect().bottomLeft()));
    if (pChosen != nullptr)
        ApplyClickId(pChosen->data().toInt());
}

void CFreehandWidget::ChangeNextClick(int nIndex)
{
    if (m_bUpdating)
        return;
    // The box lists "Auto" first and then 1 to 10, so its index is the group number itself and 0
    // stands for "Auto".
    if (CNodeManipulator* pManipulator = ActiveFreehandManipulator())
        pManipulator->m_nNextClickGroup = nIndex;
}

// Starts at the model's root, so it works without a node under edit.
void CFreehandWidget::UntrimAll()
{
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    if (pManipulator == nullptr || pManipulator->m_pModel == nullptr || pManipulator->m_pModel->m_pRootNode == nullptr)
        return;
    pManipulator->m_pModel->m_pRootNode->Untrim(true);
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::UntrimSelected()
{
    CNode* pNode = FreehandEditNode(ActiveFreehandManipulator());
    if (pNode == nullptr || pNode->m_pEditData == nullptr || pNode->m_pEditData->nTrimStyle == 5)
        return;
    pNode->Untrim(false);
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::UntrimSelectedDescendants()
{
    CNode* pNode = FreehandEditNode(ActiveFreehandManipulator());
    if (pNode == nullptr)
        return;
    pNode->Untrim(true);
    g_pSysApp->RequestRedrawAll();
}

void CFreehandWidget::Help()
{
    g_pSysApp->OpenManualPage("freehand.html");
}
