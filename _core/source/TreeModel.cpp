#include "TreeModel.h"

#include "Generator.h"
#include "Link.h"

void CTreeModel::GetLinksFromGenerator(const CGenerator* pGenerator, std::vector<CLink*>& vecLinks) const
{
    for (CLink* pLink : m_vecLinks)
        if (pLink->GetSource() == pGenerator)
            vecLinks.push_back(pLink);
}

void CTreeModel::GetChildGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& vecGenerators) const
{
    for (CLink* pLink : m_vecLinks)
        if (pLink->GetSource() == pGenerator)
            vecGenerators.push_back(pLink->GetTarget());
}

void CTreeModel::GetDescendantGenerators(CGenerator* pGenerator, std::vector<CGenerator*>& vecGenerators) const
{
    const size_t nFirst = vecGenerators.size();
    GetChildGenerators(pGenerator, vecGenerators);
    const size_t nEnd = vecGenerators.size();
    if (nEnd == nFirst)
        return;
    pGenerator->m_bHasDescendants = true;
    for (size_t i = nFirst; i < nEnd; ++i)
        if (vecGenerators[i] != nullptr)
            GetDescendantGenerators(vecGenerators[i], vecGenerators);
}
