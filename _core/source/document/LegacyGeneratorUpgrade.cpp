#include "document/LegacyGeneratorUpgrade.h"

#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <string>
#include <vector>

namespace
{
enum class ELegacyKind
{
    None,
    Leaf,
    Spine,
    SubDiv
};

ELegacyKind LegacyKindOf(const CGenerator& generator)
{
    const CNode* pTemplate = generator.m_pTemplateNode;
    if (dynamic_cast<const CLeafNode*>(pTemplate) != nullptr)
        return ELegacyKind::Leaf;
    if (dynamic_cast<const CSpineNode*>(pTemplate) != nullptr)
        return ELegacyKind::Spine;
    if (dynamic_cast<const CSubDivNode*>(pTemplate) != nullptr)
        return ELegacyKind::SubDiv;
    return ELegacyKind::None;
}

bool IsSwitchOn(const CGenerator& generator, const char* szName)
{
    OxaProperty* pProperty = generator.FindProperty(szName);
    return pProperty != nullptr && pProperty->GetClampedBool();
}

// Sets the curve-copy switch for the lifetime of the guard and puts back what it was.
class CCurvesOnlyCopy
{
    public:
        CCurvesOnlyCopy() : m_bWas(g_bSplineCopyCurvesOnly) { g_bSplineCopyCurvesOnly = true; }
        ~CCurvesOnlyCopy() { g_bSplineCopyCurvesOnly = m_bWas; }
        CCurvesOnlyCopy(const CCurvesOnlyCopy&) = delete;
        CCurvesOnlyCopy& operator=(const CCurvesOnlyCopy&) = delete;

    private:
        bool m_bWas;
};

// Every curve of the old generator copied onto the new one's curve of the same name as a curve copy does under
// the curves-only switch: curves, Value, Variance, EnabledCombo and the enabled option, never the new type's
// ranges, cohesion or options.
void CopyCurvesOnly(const CGenerator& old, CGenerator& converted)
{
    for (int i = 0; i < old.GetPropertyCount(); ++i)
    {
        const auto* pFrom = dynamic_cast<const CSplineProperty*>(old.GetProperty(i));
        auto* pTo =
            pFrom != nullptr ? dynamic_cast<CSplineProperty*>(converted.FindProperty(pFrom->GetName())) : nullptr;
        if (pTo == nullptr)
            continue;
        *pTo = *pFrom;
        pTo->NotifyValuesChanged();
    }
}

// A generator of the template added below the parent, recorded for undo with its link, as the editor adds one.
void AddGeneratorBelow(CTreeModel& model, CNode* pTemplate, CGenerator& parent)
{
    CGenerator* pGenerator = CreateGenerator(&model, pTemplate);
    pGenerator->SetLevel(parent.GetLevel() + 1);
    pGenerator->SetName(model.MakeUniqueGeneratorName(pGenerator->GetName(), pGenerator));
    // A type that closes its parent's ends is placed at every end the parent continues from.
    if (pTemplate->UsesExtendParent() && pGenerator->m_pExtendParent != nullptr &&
        pGenerator->m_pExtendParent->GetClampedInt() == 0)
        pGenerator->m_pExtendParent->SetInt(1);
    g_pSysApp->SaveUndoState(pGenerator, "generator creation", true);
    auto* pLink = new CLink();
    pLink->SetSource(&parent);
    pLink->SetTarget(pGenerator);
    g_pSysApp->SaveUndoState(pLink, "link creation", true);
    model.m_vecLinks.push_back(pLink);
    pGenerator->m_bEverBeenLinked = true;
    parent.m_bHasDescendants = true;
    parent.MarkForRecompute();
}

void UpgradeOne(CTreeModel& model, CGenerator* pOld, ELegacyKind eKind, bool bCreateCaps, bool bCreateFronds,
                bool bIndividualLeafControl, const GeneratorReplacedHook& fnReplaced)
{
    const char* szKey = "Branch";
    if (eKind == ELegacyKind::Leaf)
        szKey = bIndividualLeafControl ? "Leaf Mesh" : "BatchedLeaf";
    // Checked before anything is recorded: a generator that cannot be upgraded is left whole.
    if (FindNodeTemplateByKey(model, szKey) == nullptr)
    {
        g_pSysApp->Print("<warning>Generator [%s] was not upgraded: the node type \"%s\" that replaces it is "
                         "missing.\n",
                         pOld->GetName().c_str(), szKey);
        return;
    }
    const bool bCaps = eKind == ELegacyKind::Spine && bCreateCaps && IsSwitchOn(*pOld, "Geometry Types:Cap");
    const bool bFronds = eKind == ELegacyKind::Spine && bCreateFronds && IsSwitchOn(*pOld, "Geometry Types:Frond");

    CGenerator* pNew = nullptr;
    {
        CCurvesOnlyCopy curvesOnly;
        pNew = ConvertGeneratorInModel(model, pOld, szKey, [&fnReplaced](CGenerator& old, CGenerator& converted) {
            CopyCurvesOnly(old, converted);
            old.CopyEditorStateTo(converted);
            if (fnReplaced)
                fnReplaced(old, converted);
        });
    }
    if (pNew == nullptr)
        return;
    // Its nodes are new: the old one's edits do not carry over, and its random draws start afresh.
    pNew->RandomizeSeeds(nullptr, true);
    if (eKind == ELegacyKind::SubDiv)
        if (OxaProperty* pSkin = pNew->FindProperty("Skin:Type"))
            pSkin->SetInt(1);
    if (bCaps)
        if (CNode* pCap = FindNodeTemplateByKey(model, "Cap"))
            AddGeneratorBelow(model, pCap, *pNew);
    if (bFronds)
        if (CNode* pFrond = FindNodeTemplateByKey(model, "Frond"))
            AddGeneratorBelow(model, pFrond, *pNew);
}
} // namespace

void UpgradeLegacyGenerators(CTreeModel* pModel, bool bCreateCaps, bool bCreateFronds, bool /*bEnableExtensions*/,
                             bool bIndividualLeafControl, const GeneratorReplacedHook& fnReplaced)
{
    if (pModel == nullptr)
        return;
    // Gathered first: each conversion changes the generator list.
    std::vector<std::pair<CGenerator*, ELegacyKind>> vecLegacy;
    for (CGenerator* pGenerator : pModel->m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->IsSelected())
            if (const ELegacyKind eKind = LegacyKindOf(*pGenerator); eKind != ELegacyKind::None)
                vecLegacy.emplace_back(pGenerator, eKind);
    for (const auto& [pGenerator, eKind] : vecLegacy)
        UpgradeOne(*pModel, pGenerator, eKind, bCreateCaps, bCreateFronds, bIndividualLeafControl, fnReplaced);
}
