#include "TreeModel.h"

#include "CoreTables.h"
#include "Fan.h"
#include "Generator.h"
#include "Light.h"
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
    m_pLight = new OxaLight();
    m_pFan = new CFan(this);
    m_pFan->ResetToDefaults();
}

CTreeModel::~CTreeModel()
{
    DeletePrunedNodes();
    delete m_pFan;
    delete m_pLight;
}

void CTreeModel::ResetLightingStyles(bool bLeaves, bool bFronds)
{
    // No generator type carries a lighting style of its own yet: nothing to reset.
    (void)bLeaves;
    (void)bFronds;
}

void CTreeModel::RefreshWindProperties()
{
    // Nothing yet: the generators have no wind properties to switch.
}

void CTreeModel::SetupWindLevelCurves(int /*nMode*/, float* /*pLengths*/)
{
    // Nothing yet: the wind level lengths are not measured.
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

SGuid CTreeModel::GetClassGuid() const
{
    return SGuid::FromWords(0x4914EE35849E89E6ull, 0x913948E42D9055A5ull);
}

CNode* CTreeModel::GetNodeTemplate(const std::string& strClassName) const
{
    for (CNode* pTemplate : m_vecNodeTemplates)
        if (pTemplate != nullptr && pTemplate->GetClassName() == strClassName)
            return pTemplate;
    return nullptr;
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
    // Written only when it changes: nodes computing in parallel read the flag and may call this lookup too.
    if (!pGenerator->m_bHasDescendants)
        pGenerator->m_bHasDescendants = true;
    for (size_t i = nFirst; i < nEnd; ++i)
        if (vecGenerators[i] != nullptr)
            GetDescendantGenerators(vecGenerators[i], vecGenerators);
}
