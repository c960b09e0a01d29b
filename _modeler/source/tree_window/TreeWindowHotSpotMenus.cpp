// CTreeWindow: the small menus of the view's hot spots (the LOD slider's button, the wind panel and corner, the
// light corner), which the ribbon's "Wind" and "Light" open too, and the wind and fan commands their entries send.
#include "tree_window/TreeWindow.h"

#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/PropertySnapshot.h"
#include "oxacommon/OxaSharedConstants.h"
#include "render/Light.h"
#include "wind/Fan.h"
#include "wind/WindConfig.h"
#include "wind/WindWizard.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace
{
// Codes of the wind menu's entries as SlotWindMenuResult reads them; the show and window menus send the three fan
// visibility codes too.
enum EWindMenuCode : int
{
    eWindToggle = 0,
    eWindEditFan = 1,
    eWindEditSelected = 2,
    // The three fan codes run on in the order of the visibility setting 0 to 2:
    // AddFanVisibilityMenu adds the setting to eFanShowAlways and ApplyWindMenuCode subtracts it
    // again, so they must stay consecutive.
    eFanShowAlways = 3,
    eFanShowWithWind = 4,
    eFanShowNever = 5,
    eWindGusting = 6,
    eWindCopy = 7,
    eWindPaste = 8,
    eWindWizard = 9,
    eWindAutomaticWeights = 10,
    eWindConditionsFirst = 100, // 100 to 104: the weather conditions 0 to 4
};
// Both the length of the label array in SlotNewWindMenu and the upper bound of the condition codes
// in ApplyWindMenuCode, so a new condition needs a label and a larger count together.
constexpr int c_nWindConditions = 5;
// Light menu data: presets by index; shadow qualities from here on.
constexpr int c_nShadowQualityBase = 1000;

// The code travels as the action's data and is read back through sender(). The receiver must
// declare SlotWindMenuResult as a slot: SLOT() is matched by name at run time, so the compiler
// does not catch a renamed one.
QAction* AddCoded(QMenu& menu, const QString& strText, QObject* pReceiver, int nCode)
{
    QAction* pAction = menu.addAction(strText, pReceiver, SLOT(SlotWindMenuResult()));
    pAction->setData(nCode);
    return pAction;
}
} // namespace

// Unlike the wind menu, this one connects no slot: it compares the action that exec returns with
// the ones it added.
void CTreeWindow::ShowLodMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    CTreeModel& model = GetTreeModel();
    QMenu menu;
    QAction* pEnabled = menu.addAction(tr("LOD enabled"));
    pEnabled->setCheckable(true);
    pEnabled->setChecked(model.m_bLodEnabled);
    // Stays null while LOD is off, as the mode entries are then not added; the loop over the
    // result skips null entries.
    QAction* apModes[3] = {};
    if (model.m_bLodEnabled)
    {
        menu.addSeparator();
        apModes[0] = menu.addAction(tr("Manual"));
        QMenu* pScreenArea = menu.addMenu(tr("Screen area"));
        apModes[1] = pScreenArea->addAction(tr("Close"));
        apModes[2] = pScreenArea->addAction(tr("Far"));
        for (int i = 0; i < 3; ++i)
        {
            apModes[i]->setCheckable(true);
            // The index is the stored mode itself: 0 manual, 1 close, 2 far. The order of the
            // entries must therefore follow m_eLodPreviewMode.
            apModes[i]->setChecked(model.m_eLodPreviewMode == i);
        }
    }
    QAction* pChosen = menu.exec(QCursor::pos());
    // The choice belongs to the root of the root type; any other root drops it.
    CStartNode* pRoot = model.m_pRootNode;
    // A menu closed without a choice returns null and changes nothing.
    if (pChosen == nullptr || pRoot == nullptr)
        return;
    if (pChosen == pEnabled)
        pRoot->ToggleLodEnabled();
    for (int i = 0; i < 3; ++i)
        if (apModes[i] != nullptr && pChosen == apModes[i])
            model.m_eLodPreviewMode = i;
    RequestRedraw();
}

// The entries act through SlotWindMenuResult while exec runs, so its return value is not needed.
// The ticks and enabled states are read once, before the menu opens.
void CTreeWindow::SlotNewWindMenu()
{
    if (g_pSysApp->IsBatchMode())
        return;
    CTreeModel& model = GetTreeModel();
    CFan* pFan = model.m_pFan;
    const bool bWindOn = model.IsWindOn();
    // With the Lumberyard type the menu keeps just the two edit entries, the on/off entry and the
    // fan's visibility.
    const bool bFullMenu = model.m_sWindConfig.Type != eWindTypeLumberyard;

    QMenu menu;
    AddCoded(menu, tr("Edit wind properties..."), this, eWindEditFan);
    std::vector<OxaPropertyContainer*> vecSelected;
    model.GatherSelection(vecSelected, true);
    AddCoded(menu, tr("Edit selected object's wind properties"), this, eWindEditSelected)
        ->setEnabled(!vecSelected.empty());
    menu.addSeparator();
    // Qt shows the text after the tab in the shortcut column; it is a label and binds no key by
    // itself.
    QAction* pEnabled = AddCoded(menu, tr("Enabled\t8"), this, eWindToggle);
    pEnabled->setCheckable(true);
    pEnabled->setChecked(bWindOn);
    if (bFullMenu)
    {
        QAction* pGusting = AddCoded(menu, tr("Gusting"), this, eWindGusting);
        // Gusting can be switched only while the wind is on, but its tick shows the fan's setting
        // either way.
        pGusting->setEnabled(bWindOn);
        pGusting->setCheckable(true);
        pGusting->setChecked(pFan != nullptr && pFan->IsGustingEnabled());
        menu.addSeparator();
        AddCoded(menu, tr("Wind wizard..."), this, eWindWizard);
        if (g_pSysApp->GetActiveWindType() == eWindTypeGames)
            AddCoded(menu, tr("Set automatic wind weights"), this, eWindAutomaticWeights);
        QMenu* pConditions = menu.addMenu(tr("Set conditions"));
        // The position is the condition's number: "Stormy" at index 4 is sent as 104 and reaches
        // ApplyWindConditions as 4. Reordering the labels would change what they apply.
        const char* aszConditions[c_nWindConditions] = {"Breezy", "Calm, occasional gusts", "Calm, occasional breezes",
                                                        "Calm", "Stormy"};
        for (int i = 0; i < c_nWindConditions; ++i)
            AddCoded(*pConditions, tr(aszConditions[i]), this, eWindConditionsFirst + i);
        menu.addSeparator();
        AddCoded(menu, tr("Copy"), this, eWindCopy);
        AddCoded(menu, tr("Paste"), this, eWindPaste)->setEnabled(SettingsClipboardHolds(g_strFanClipboardKind));
    }
    menu.addSeparator();
    AddFanVisibilityMenu(menu);
    menu.exec(QCursor::pos());
}

void CTreeWindow::AddFanVisibilityMenu(QMenu& menu)
{
    QMenu* pShowFan = menu.addMenu(tr("Show fan"));
    const int nVisibility = g_pSysApp->GetFanVisibility();
    const char* aszEntries[3] = {"Always", "When wind is on", "Never"};
    for (int i = 0; i < 3; ++i)
    {
        QAction* pAction = AddCoded(*pShowFan, tr(aszEntries[i]), this, eFanShowAlways + i);
        pAction->setCheckable(true);
        pAction->setChecked(nVisibility == i);
    }
}

// Does nothing unless a QAction's signal called it, as sender() is null on a direct call. An
// action connected here must carry a code: empty data reads as 0, which is eWindToggle.
void CTreeWindow::SlotWindMenuResult()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (pAction == nullptr)
        return;
    ApplyWindMenuCode(pAction->data().toInt());
}

// Works in two stages: the switch takes the codes that can do without a fan or test for it
// themselves, and the chain after it takes those that need one.
void CTreeWindow::ApplyWindMenuCode(int nCode)
{
    CTreeModel& model = GetTreeModel();
    CFan* pFan = model.m_pFan;
    switch (nCode)
    {
        case eWindToggle:
            if (pFan != nullptr)
                CFan::ToggleWind(pFan->m_pEnabled);
            return;
        case eWindEditFan:
            // Clearing the selection first leaves the fan as the one object selected for editing.
            g_pSysApp->SelectAll(false);
            if (pFan != nullptr)
                pFan->SetSelected(true);
            g_pSysApp->SetStatusText(std::string());
            g_pSysApp->ActivateTreeWindow(nullptr);
            return;
        case eWindEditSelected:
            g_pSysApp->SetStatusText("Wind");
            return;
        case eFanShowAlways:
        case eFanShowWithWind:
        case eFanShowNever:
            // eFanShowWithWind, for example, gives 4 - 3 = 1, the value that AddFanVisibilityMenu
            // ticks as "When wind is on".
            g_pSysApp->SetFanVisibility(nCode - eFanShowAlways);
            g_pSysApp->RequestRedrawAll();
            return;
        default:
            break;
    }
    // Everything below uses the fan without another test.
    if (pFan == nullptr)
        return;
    // A code that matches no branch, such as 50 or 105, is ignored.
    if (nCode == eWindGusting)
    {
        if (OxaProperty* pGusting = pFan->FindProperty("Gusting:Enabled"))
            pGusting->SetInt(pGusting->GetClampedBool() ? 0 : 1);
        g_pSysApp->RequestRedrawAll();
        g_pSysApp->RequestToolbarRefresh();
    }
    else if (nCode == eWindCopy)
        pFan->OnPropertyAction(pFan->m_pCopy);
    else if (nCode == eWindPaste)
        pFan->OnPropertyAction(pFan->m_pPaste);
    else if (nCode == eWindWizard)
        RunWindWizard(*pFan);
    else if (nCode == eWindAutomaticWeights)
        model.SetupWindLevelCurves(pFan->m_pMode != nullptr ? pFan->m_pMode->GetClampedInt() : 0, nullptr);
    else if (nCode >= eWindConditionsFirst && nCode < eWindConditionsFirst + c_nWindConditions)
        pFan->ApplyWindConditions(static_cast<unsigned int>(nCode - eWindConditionsFirst));
}

void CTreeWindow::SlotNewLightMenu()
{
    ShowLightMenu(GetTreeModel().m_pLight);
}

// Presets and shadow qualities share one number range in the actions' data: a preset carries its
// index, a quality 1000 plus its own, so "High quality" is 1003. This holds while there are fewer
// than 1000 presets.
void CTreeWindow::ShowLightMenu(OxaLight* pLight)
{
    if (pLight == nullptr || g_pSysApp->IsBatchMode())
        return;
    QMenu menu;
    QAction* pEdit = menu.addAction(tr("Edit light properties..."));
    QMenu* pPresets = menu.addMenu(tr("Presets"));
    for (size_t i = 0; i < pLight->m_vecPresets.size(); ++i)
        pPresets->addAction(QString::fromStdString(pLight->m_vecPresets[i].m_strName))->setData(static_cast<int>(i));
    QMenu* pShadows = menu.addMenu(tr("Shadows"));
    OxaProperty* pQuality = pLight->GetLightProperty(OxaLight::eShadowsQuality);
    // -1 matches no entry, so without the property no quality is ticked.
    const int nQuality = pQuality != nullptr ? pQuality->GetClampedInt() : -1;
    const char* aszQualities[] = {"Disabled",     "Low quality",       "Medium quality",
                                  "High quality", "Very high quality", "Ultra quality"};
    for (int i = 0; i < 6; ++i)
    {
        QAction* pAction = pShadows->addAction(tr(aszQualities[i]));
        pAction->setCheckable(true);
        pAction->setChecked(i == nQuality);
        pAction->setData(c_nShadowQualityBase + i);
    }
    QMenu* pOcclusion = menu.addMenu(tr("Ambient occlusion"));
    QAction* pRender = pOcclusion->addAction(tr("Render\tO"));
    QAction* pClear = pOcclusion->addAction(tr("Clear"));

    QAction* pChosen = menu.exec(QCursor::pos());
    // The entries without data are compared first: in the last branch their empty data would read
    // as 0 and apply the first preset.
    if (pChosen == pEdit)
    {
        g_pSysApp->SelectAll(false);
        pLight->SetSelected(true);
        g_pSysApp->RequestRedrawAll();
    }
    else if (pChosen == pRender)
        g_pSysApp->ComputeAmbientOcclusion();
    else if (pChosen == pClear)
        g_pSysApp->ClearAmbientOcclusion();
    else if (pChosen != nullptr)
    {
        const int nData = pChosen->data().toInt();
        if (nData >= c_nShadowQualityBase)
        {
            // The undo state is taken before the property changes, so that it holds the old
            // quality.
            g_pSysApp->SaveUndoState(pLight, "shadow quality", false);
            if (pQuality != nullptr && nData - c_nShadowQualityBase != nQuality)
                pQuality->SetClampedInt(nData - c_nShadowQualityBase);
        }
        else
        {
            // Here too the state comes before the change, since the preset overwrites the light's
            // settings.
            g_pSysApp->SaveUndoState(pLight, "lighting preset", false);
            pLight->ApplyLightPreset(nData);
        }
    }
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(false, false);
}
