#include "TreeModel.h"

#include "CoreTables.h"
#include "Generator.h"
#include "Link.h"
#include "Node.h"
#include "NodeType.h"
#include "NodeTypeStatics.h"
#include "OxaSysApp.h"

#include <algorithm>

void CTreeModel::PrepareNodeTemplate(CNode* pTemplate)
{
    pTemplate->BuildPropertyTemplate();
    FillPropertyIndexMap(pTemplate->GetPropertyRecords(), pTemplate->GetPropertyIndexMap());
    pTemplate->SetName(pTemplate->GetClassName() + " Template");
}

CTreeModel::CTreeModel()
{
    const std::string strApplicationDir = g_pSysApp != nullptr ? g_pSysApp->GetApplicationDir() : std::string();
    FillBlendMaskLists(strApplicationDir);
    LoadTargetMarkerMeshes(strApplicationDir);
    InitWindConfig(m_sWindConfig, eWindTypeLumberyard);
}

CTreeModel::~CTreeModel()
{
    DeletePrunedNodes();
}

bool CTreeModel::QueuePrunedNode(CNode* pNode)
{
    if (std::find(m_vecPrunedNodes.begin(), m_vecPrunedNodes.end(), pNode) != m_vecPrunedNodes.end())
        return false;
    m_vecPrunedNodes.push_back(pNode);
    return true;
}

void CTreeModel::DeletePrunedNodes()
{
    // Queued nodes are children of different nodes of one generator, never inside one another's subtree.
    std::vector<CNode*> vecNodes;
    vecNodes.swap(m_vecPrunedNodes);
    for (CNode* pNode : vecNodes)
    {
        if (OxaDisplayObject* pParent = pNode->GetParent())
            pParent->DropChildEntry(pNode);
        CNode::DeleteNodeTree(pNode, true, true);
    }
}

void CTreeModel::RefreshMaterialReferences(bool bGenerators, bool bRoot)
{
    m_asAssetRefreshes[CAssets::eAssetMaterial] = {m_asAssetRefreshes[CAssets::eAssetMaterial].m_nCount + 1, bGenerators,
                                                   bRoot};
}

void CTreeModel::RefreshMeshReferences(bool bGenerators, bool bRoot)
{
    m_asAssetRefreshes[CAssets::eAssetMesh] = {m_asAssetRefreshes[CAssets::eAssetMesh].m_nCount + 1, bGenerators, bRoot};
}

void CTreeModel::RefreshRoughnessReferences(bool bRoot)
{
    m_asAssetRefreshes[CAssets::eAssetRoughness] = {m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount + 1, true,
                                                    bRoot};
}

void CTreeModel::RefreshMaskReferences()
{
    m_asAssetRefreshes[CAssets::eAssetMask] = {m_asAssetRefreshes[CAssets::eAssetMask].m_nCount + 1, true, true};
}

SGuid CTreeModel::GetClassGuid() const
{
    return SGuid::FromWords(0x4914EE35849E89E6ull, 0x913948E42D9055A5ull);
}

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
