#include "Generator.h"

#include "Node.h"
#include "SplineProperty.h"

#include <algorithm>

SGuid CGenerator::GetClassGuid() const
{
    return m_pTemplateNode ? m_pTemplateNode->GetTypeGuid() : SGuid();
}

std::string CGenerator::GetClassName() const
{
    return m_pTemplateNode ? m_pTemplateNode->GetClassName() : std::string();
}

CSplineProperty* CGenerator::AddSplineProperty(const std::string& strName)
{
    return CSplineProperty::CreateInContainer(*this, strName);
}

void CGenerator::AddNode(CNode* pNode)
{
    m_vecNodes.push_back(pNode);
    const bool bRoot = m_pTemplateNode && m_pTemplateNode->IsRootType();
    for (const SForceRecord& sRecord : m_vecForceRecords)
        pNode->AddForceEntry(sRecord.m_pForce, sRecord.m_bEnabled && !bRoot);
}

void CGenerator::RemoveNode(CNode* pNode)
{
    const auto it = std::find(m_vecNodes.begin(), m_vecNodes.end(), pNode);
    if (it != m_vecNodes.end())
        m_vecNodes.erase(it);
    m_bGeometryChanged = true;
}
