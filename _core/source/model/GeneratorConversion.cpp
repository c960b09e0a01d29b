#include "model/GeneratorConversion.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/PropertySnapshot.h"

#include <algorithm>
#include <vector>

namespace
{
const char* const c_szConversionStep = "generator conversion";

// At the model's next update every force is marked for update and every generator's buffers are reset.
void MarkGraphChanged(CTreeModel& model)
{
    model.m_bForcesChanged = true;
    model.m_bResetBuffers = true;
}

// Records a link the conversion adds and puts it into the model's link list.
void AddConversionLink(CTreeModel& model, CGenerator* pSource, CGenerator* pTarget)
{
    auto* pLink = new CLink();
    pLink->SetSource(pSource);
    pLink->SetTarget(pTarget);
    g_pSysApp->SaveUndoState(pLink, c_szConversionStep, true);
    model.m_vecLinks.push_back(pLink);
}

// Records a link of the converted generator and deletes it; its record brings it back on undo.
void RemoveConversionLink(CTreeModel& model, CLink* pLink)
{
    g_pSysApp->SaveUndoState(pLink, c_szConversionStep, false);
    std::erase(model.m_vecLinks, pLink);
    pLink->Release();
    delete pLink;
}

// The model's asset name lists handed to the new generator, in the order masks, roughness, meshes, materials.
void HandAssetLists(CTreeModel& model, CGenerator& generator, std::vector<SAssetEntry>& vecMaterials)
{
    std::vector<SAssetEntry> vecMasks;
    std::vector<SAssetEntry> vecRoughness;
    std::vector<SAssetEntry> vecMeshes;
    model.GetAssets().GetMaskNames(vecMasks);
    model.GetAssets().GetRoughnessNames(vecRoughness);
    model.GetAssets().GetMeshNames(vecMeshes);
    model.GetAssets().GetMaterialNames(vecMaterials);
    generator.UpdateMaskProperties(vecMasks);
    generator.UpdateRoughnessProperties(vecRoughness);
    generator.UpdateMeshAssetProperty(vecMeshes);
    generator.UpdateMaterialProperties(vecMaterials);
}

// Every property of the old generator pasted onto the new one's property of the same name. Twice, with the
// material list handed over between: a value may depend on a property pasted after it, and material choices
// only hold once the list is there.
void CarryPropertiesOver(CGenerator& old, CGenerator& converted, const std::vector<SAssetEntry>& vecMaterials)
{
    std::vector<SPropertySnapshot> vecSnapshots;
    for (int i = 0; i < old.GetPropertyCount(); ++i)
        AppendPropertySnapshot(old.GetProperty(i), vecSnapshots);
    const auto applySnapshots = [&]() {
        std::vector<OxaProperty*> vecProperties;
        for (int i = 0; i < converted.GetPropertyCount(); ++i)
            vecProperties.push_back(converted.GetProperty(i));
        for (const SPropertySnapshot& sSnapshot : vecSnapshots)
            sSnapshot.Apply(vecProperties);
    };
    applySnapshots();
    converted.UpdateMaterialProperties(vecMaterials);
    applySnapshots();
}

// The new generator takes the old one's place under its one parent and over its children; the old generator
// leaves the model and is deleted.
void TakePlace(CTreeModel& model, CGenerator* pOld, CLink* pIncoming, CGenerator* pConverted,
               const GeneratorReplacedHook& fnReplaced)
{
    CGenerator* pParent = pIncoming->GetSource();
    RemoveConversionLink(model, pIncoming);
    std::erase(model.m_vecGenerators, pOld);
    std::vector<CGenerator*> vecChildren;
    std::vector<CLink*> vecAttached;
    for (CLink* pLink : model.m_vecLinks)
        if (pLink->GetSource() == pOld || pLink->GetTarget() == pOld)
            vecAttached.push_back(pLink);
    for (CLink* pLink : vecAttached)
    {
        if (pLink->GetSource() == pOld && pLink->GetTarget() != nullptr && pLink->GetTarget() != pOld)
            vecChildren.push_back(pLink->GetTarget());
        RemoveConversionLink(model, pLink);
    }
    AddConversionLink(model, pParent, pConverted);
    // The children stay in the graph below the generator that takes the old one's place.
    if (pConverted->m_pTemplateNode->CanHaveChildren())
        for (CGenerator* pChild : vecChildren)
            AddConversionLink(model, pConverted, pChild);
    pConverted->m_bEverBeenLinked = true;

    // Recorded once more after its links went, so that undo brings it back before the links that name it; then
    // nothing may keep pointing at it.
    g_pSysApp->SaveUndoState(pOld, c_szConversionStep, false);
    if (fnReplaced)
        fnReplaced(*pOld, *pConverted);
    std::erase(model.m_vecComputeOrder, pOld);
    if (model.m_pHoverObject == pOld)
        model.m_pHoverObject = nullptr;
    if (model.m_pEditNode != nullptr && model.m_pEditNode->GetGenerator() == pOld)
        model.SetEditNode(nullptr);
    pOld->Release();
    delete pOld;
}
} // namespace

CNode* FindNodeTemplateByKey(const CTreeModel& model, const std::string& strTypeKey)
{
    const auto it = std::find_if(model.m_vecNodeTemplates.begin(), model.m_vecNodeTemplates.end(),
                                 [&strTypeKey](const CNode* pTemplate) {
                                     return pTemplate != nullptr && pTemplate->GetClassName() == strTypeKey;
                                 });
    return it != model.m_vecNodeTemplates.end() ? *it : nullptr;
}

CGenerator* ConvertGeneratorInModel(CTreeModel& model, CGenerator* pGenerator, const std::string& strTypeKey,
                                    const GeneratorReplacedHook& fnReplaced)
{
    if (pGenerator == nullptr || std::find(model.m_vecGenerators.begin(), model.m_vecGenerators.end(), pGenerator) ==
                                     model.m_vecGenerators.end())
        return nullptr;
    g_pSysApp->SaveUndoState(pGenerator, c_szConversionStep, false);
    CNode* pTemplate = FindNodeTemplateByKey(model, strTypeKey);
    if (pTemplate == nullptr)
        return nullptr;

    auto* pConverted = new CGenerator(&model, pTemplate);
    pConverted->SetLevel(pGenerator->GetLevel());
    model.m_vecGenerators.push_back(pConverted);
    std::vector<SAssetEntry> vecMaterials;
    HandAssetLists(model, *pConverted, vecMaterials);

    pGenerator->SetSelected(false);
    pConverted->SetSelected(true);
    if (pGenerator->GetName().find("Batched") == std::string::npos)
        pConverted->SetName(pGenerator->GetName());
    CarryPropertiesOver(*pGenerator, *pConverted, vecMaterials);

    std::vector<CLink*> vecIncoming;
    model.GetLinksToGenerator(pGenerator, vecIncoming);
    if (vecIncoming.size() == 1)
        TakePlace(model, pGenerator, vecIncoming.front(), pConverted, fnReplaced);

    MarkGraphChanged(model);
    g_pSysApp->SaveUndoState(pConverted, c_szConversionStep, true);
    MarkGraphChanged(model);
    model.m_bFullRecompute = true;
    g_pSysApp->RequestRedrawAll();
    return pConverted;
}
