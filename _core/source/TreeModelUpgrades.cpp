// Repairs and upgrades the document runs after a model file was read.
#include "Generator.h"
#include "Link.h"
#include "Node.h"
#include "OxaProperty.h"
#include "TreeModel.h"

#include <set>

void CTreeModel::UpgradeFrondCollisionStyle()
{
    for (CGenerator* pGenerator : m_vecGenerators)
    {
        if (pGenerator->m_pTemplateNode == nullptr || pGenerator->m_pTemplateNode->GetClassName() != "Frond")
            continue;
        OxaProperty* pStyle = pGenerator->FindProperty("Collision:Style");
        if (pStyle != nullptr && pStyle->GetInt() != 3)
            pStyle->SetClampedInt(3);
    }
}

namespace
{
// Whether a generator above pGenerator in the links is collapsed; every generator is visited once.
bool HasCollapsedUpgradeAncestor(const CTreeModel& model, const CGenerator* pGenerator)
{
    std::set<const CGenerator*> setVisited = {pGenerator};
    std::vector<const CGenerator*> vecPending = {pGenerator};
    while (!vecPending.empty())
    {
        const CGenerator* pCurrent = vecPending.back();
        vecPending.pop_back();
        for (const CLink* pLink : model.m_vecLinks)
        {
            const CGenerator* pSource = pLink->GetSource();
            if (pLink->GetTarget() != pCurrent || pSource == nullptr || !setVisited.insert(pSource).second)
                continue;
            if (pSource->m_bCollapsed)
                return true;
            vecPending.push_back(pSource);
        }
    }
    return false;
}
} // namespace

void CTreeModel::UpdateHiddenByCollapse()
{
    for (CGenerator* pGenerator : m_vecGenerators)
        pGenerator->m_bHiddenByCollapse = HasCollapsedUpgradeAncestor(*this, pGenerator);
    for (CGenerator* pGenerator : m_vecGenerators)
    {
        if (!pGenerator->m_bCollapsed)
            continue;
        std::vector<CGenerator*> vecDescendants;
        GetDescendantGenerators(pGenerator, vecDescendants);
        if (vecDescendants.empty())
        {
            pGenerator->m_bHasDescendants = false;
            pGenerator->m_bCollapsed = false;
        }
    }
}

void CTreeModel::UpgradeLegacyContent()
{
    // The asset library reads no legacy collection meshes, so there is nothing older to convert.
}
