// The generation editor's commands on the model's generators and the editor's own settings.
#include "generation_editor/GenerationEditor.h"

#include "generation_editor/DefaultGeneratorPlaces.h"
#include "generation_editor/EditorCommandSupport.h"
#include "tool_dialogs/UpgradeDialog.h"

#include "document/LegacyGeneratorUpgrade.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/GeneratorConversion.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/PropertySnapshot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSettings>
#include <QVariant>

#include <algorithm>

namespace
{
// The "Tree" root generator, which the commands never count as a selection of their own.
bool IsTreeRootGenerator(const CGenerator& generator)
{
    return generator.GetClassName() == "Tree";
}

void RequestModelDrawRefresh(CTreeModel& model)
{
    model.m_abDrawRefresh[0] = true;
    model.m_abDrawRefresh[1] = true;
}

// Writes one editor setting at once, so that a later start reads it even when this one ends abruptly.
void StoreEditorSetting(const char* szKey, const QVariant& value)
{
    QSettings settings;
    settings.setValue(szKey, value);
    settings.sync();
}

// Each generator selected before the first conversion converted to the type.
void ConvertSelectedGenerators(CGenerationEditor& editor, const char* szTypeKey)
{
    if (editor.GetModel() == nullptr)
        return;
    std::vector<CGenerator*> vecSelected;
    editor.GetModel()->GetSelectedGenerators(vecSelected);
    for (CGenerator* pGenerator : vecSelected)
        editor.ConvertGenerator(pGenerator, szTypeKey);
}
} // namespace

void CGenerationEditor::SlotAddDefault()
{
    QVariant data;
    bool bIndex = false;
    if (m_pModel == nullptr || !ReadCommandActionData(sender(), data))
        return;
    // An entry without a template index adds nothing (it would otherwise stand for the first template, the root's).
    const int nTemplate = data.toInt(&bIndex);
    if (!bIndex)
        return;
    CTreeModel& model = *m_pModel;
    bool bUsable = true;
    CGenerator* pParent = DefaultGeneratorParent(model, bUsable);
    if (!bUsable)
        return;
    const int nLevel = pParent != nullptr ? pParent->GetLevel() + 1 : std::max(m_nMouseLevel, 1);

    CNode* pTemplate = model.GetNodeTemplate(nTemplate);
    if (pTemplate == nullptr || !IsOfferedUnder(*pTemplate, pParent != nullptr ? pParent->m_pTemplateNode : nullptr))
        return;
    CGenerator* pGenerator = CreateGenerator(&model, pTemplate);
    pGenerator->SetLevel(nLevel);
    pGenerator->SetName(model.MakeUniqueGeneratorName(pGenerator->GetName(), pGenerator));
    // A type that closes its parent's ends (a cap) is placed at the ends its parent continues from: below a
    // branch it closes every tip, one per end, rather than waiting for an extension style to be chosen.
    if (pParent != nullptr && pTemplate->UsesExtendParent() && pGenerator->m_pExtendParent != nullptr &&
        pGenerator->m_pExtendParent->GetClampedInt() == 0)
        pGenerator->m_pExtendParent->SetInt(1);
    g_pSysApp->SaveUndoState(pGenerator, "generator creation", true);

    if (pParent != nullptr)
    {
        // Linked as a drop onto it would link it: the parent alone selected, the new generator as the target.
        model.SelectAll(false);
        pParent->SetSelected(true);
        CGenerator* pHover = m_pHoverGenerator;
        m_pHoverGenerator = pGenerator;
        LinkSelectionTo(true);
        m_pHoverGenerator = pHover;
        pParent->SetSelected(false);
    }
    else
        g_pSysApp->SelectAll(false);
    pGenerator->SetSelected(true);
    MarkGeneratorGraphChanged(model);
    RequestModelDrawRefresh(model);
    g_pSysApp->ActivateTreeWindow(nullptr);
    if (pParent == nullptr)
        g_pSysApp->RequestRedrawAll();
    LayoutGraph();
    RevealSelectedBoxes();
}

void CGenerationEditor::SlotOrganize()
{
    QVariant data;
    if (ReadCommandActionData(sender(), data))
    {
        const int nChoice = data.toInt();
        if (nChoice >= 0 && nChoice <= 2)
        {
            if (nChoice == 2)
                s_bAutoOrient = true;
            else
            {
                s_bAutoOrient = false;
                s_bLandscape = nChoice == 1;
            }
            ZoomAll();
        }
    }
    StoreEditorSetting("preferences/gen_ed_landscape", s_bLandscape);
    StoreEditorSetting("preferences/gen_ed_auto_orient", s_bAutoOrient);
}

void CGenerationEditor::SlotRename()
{
    if (m_pModel != nullptr)
        g_pSysApp->RenameDialog();
}

void CGenerationEditor::SlotTarget()
{
    if (m_pModel != nullptr)
        m_pModel->ToggleHandDrawnTarget();
}

void CGenerationEditor::SlotConvertToHandDrawn()
{
    if (m_pModel == nullptr)
        return;
    // The conversion may add to the list; only the generators there at the start are visited.
    const size_t nCount = m_pModel->m_vecGenerators.size();
    for (size_t i = 0; i < nCount && i < m_pModel->m_vecGenerators.size(); ++i)
    {
        CGenerator* pGenerator = m_pModel->m_vecGenerators[i];
        if (pGenerator != nullptr && pGenerator->IsSelected())
            m_pModel->ConvertGeneratorToHandDrawn(pGenerator);
    }
    g_pSysApp->RequestRedrawAll();
}

void CGenerationEditor::SlotClearHandDrawn()
{
    if (m_pModel == nullptr)
        return;
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
    {
        if (pGenerator == nullptr || !pGenerator->IsSelected() || !pGenerator->m_bHandDrawn)
            continue;
        pGenerator->ClearNodes();
        pGenerator->RequestRecompute();
    }
    g_pSysApp->RequestRedrawAll();
}

void CGenerationEditor::SlotRandomize()
{
    if (m_pModel == nullptr)
        return;
    // New seeds must not reach a collision pass that still reads the old nodes: it is asked to stop and waited
    // for, in every mode.
    m_pModel->StopCollisionThread();
    const bool bSelectedOnly =
        std::any_of(m_pModel->m_vecGenerators.begin(), m_pModel->m_vecGenerators.end(),
                    [](const CGenerator* p) { return p != nullptr && p->IsSelected() && !IsTreeRootGenerator(*p); });
    m_pModel->RandomizeGenerators(bSelectedOnly);
}

void CGenerationEditor::SlotUpgradeLegacyGenerators()
{
    if (m_pModel == nullptr)
        return;
    bool bSpinesSelected = false;
    bool bLeavesSelected = false;
    HasLegacyGenerators(m_pModel, bSpinesSelected, bLeavesSelected);
    if (!bSpinesSelected && !bLeavesSelected)
        return;
    UpgradeDialog dialog(dynamic_cast<QWidget*>(g_pSysApp));
    dialog.m_pwSpinesGroup->setVisible(bSpinesSelected);
    dialog.m_pwLeavesGroup->setVisible(bLeavesSelected);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto forget = [this](CGenerator& old, CGenerator& /*converted*/) { ForgetReplacedGenerator(old); };
    UpgradeLegacyGenerators(m_pModel, dialog.m_pwCaps->isChecked(), dialog.m_pwFronds->isChecked(),
                            dialog.m_pwExtensions->isChecked(), dialog.m_pwLeaves->currentIndex() == 1, forget);
    g_pSysApp->ActivateTreeWindow(nullptr);
    LayoutGraph();
}

void CGenerationEditor::ConvertGenerator(CGenerator* pGenerator, const std::string& strTypeKey)
{
    if (m_pModel == nullptr)
        return;
    const auto forget = [this](CGenerator& old, CGenerator& /*converted*/) { ForgetReplacedGenerator(old); };
    if (ConvertGeneratorInModel(*m_pModel, pGenerator, strTypeKey, forget) != nullptr)
        LayoutGraph();
}

void CGenerationEditor::ForgetReplacedGenerator(const CGenerator& old)
{
    ForgetGenerator(&old);
    // The hot spots of the last draw may name it or its nodes; the next draw records them again.
    m_pHotSpot = nullptr;
    m_vecHotSpots.clear();
}

void CGenerationEditor::SlotConvertToLeafMesh()
{
    ConvertSelectedGenerators(*this, "Leaf Mesh");
}

void CGenerationEditor::SlotConvertToBatchedLeaf()
{
    ConvertSelectedGenerators(*this, "BatchedLeaf");
}

void CGenerationEditor::SlotShowAllNames()
{
    s_bShowAllNames = true;
    StoreEditorSetting("preferences/gen_ed_show_all_names", true);
}

void CGenerationEditor::SlotShowSelectedNames()
{
    s_bShowAllNames = false;
    StoreEditorSetting("preferences/gen_ed_show_all_names", false);
}

void CGenerationEditor::SlotStandard()
{
    s_bCompact = false;
    LayoutGraph();
    StoreEditorSetting("preferences/gen_ed_compact", false);
}

void CGenerationEditor::SlotCompact()
{
    s_bCompact = true;
    LayoutGraph();
    StoreEditorSetting("preferences/gen_ed_compact", true);
}

void CGenerationEditor::SlotTimes()
{
    QVariant data;
    if (!ReadCommandActionData(sender(), data))
        return;
    m_nTimes = data.toInt();
    g_pSysApp->InvalidateGeneration(false, false);
    StoreEditorSetting("preferences/gen_ed_times", m_nTimes);
}

void CGenerationEditor::SlotUniqueNames()
{
    if (m_pModel == nullptr)
        return;
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
        if (pGenerator != nullptr)
            pGenerator->SetName(m_pModel->MakeUniqueGeneratorName(pGenerator->GetName(), pGenerator));
}

void CGenerationEditor::RevertSelected()
{
    auto* pDocument = dynamic_cast<CTreeDocument*>(g_pSysApp->GetActiveDisplaySystem());
    if (m_pModel == nullptr || pDocument == nullptr)
        return;
    std::vector<CGenerator*> vecSelected;
    m_pModel->GetSelectedGenerators(vecSelected);
    for (CGenerator* pGenerator : vecSelected)
    {
        g_pSysApp->SaveUndoState(pGenerator, "revert", false);
        pDocument->RevertGenerator(pGenerator);
    }
}

void CGenerationEditor::RevertAll()
{
    auto* pDocument = dynamic_cast<CTreeDocument*>(g_pSysApp->GetActiveDisplaySystem());
    if (m_pModel == nullptr || pDocument == nullptr)
        return;
    const std::vector<CGenerator*> vecGenerators = m_pModel->m_vecGenerators;
    for (CGenerator* pGenerator : vecGenerators)
    {
        g_pSysApp->SaveUndoState(pGenerator, "revert", false);
        pDocument->RevertGenerator(pGenerator);
    }
}
