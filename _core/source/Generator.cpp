#include "Generator.h"

#include "GenerationAlgorithm.h"
#include "Node.h"
#include "OxaProperty.h"
#include "SplineProperty.h"

#include <algorithm>

CGenerator::~CGenerator()
{
    for (CGenerationAlgorithm*& pMode : m_apModes)
    {
        delete pMode;
        pMode = nullptr;
    }
}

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

CGenerationAlgorithm* CGenerator::GetCurrentMode() const
{
    return m_nCurrentMode >= 0 && m_nCurrentMode < c_nModeCount ? m_apModes[m_nCurrentMode] : nullptr;
}

void CGenerator::SetMode(int nMode, CGenerationAlgorithm* pMode)
{
    if (nMode < 0 || nMode >= c_nModeCount)
    {
        delete pMode;
        return;
    }
    delete m_apModes[nMode];
    m_apModes[nMode] = pMode;
}

bool GetMeshAlignmentDirection(OxaProperty* pMeshAlignment, OxaVec3& vecOut, const OxaVec3& vecNormal,
                               const OxaVec3& vecBinormal, const OxaVec3& vecTangent, const OxaMatrix3& matFrame)
{
    if (pMeshAlignment == nullptr)
        return false;
    switch (pMeshAlignment->GetClampedInt())
    {
    case 1:
        vecOut = vecNormal;
        return true;
    case 2:
        vecOut = vecTangent;
        return true;
    case 3:
        vecOut = vecBinormal;
        return true;
    case 4:
        vecOut = TransformByMatrix3x3(OxaVec3::AxisX, matFrame);
        return true;
    case 5:
        vecOut = TransformByMatrix3x3(OxaVec3::AxisY, matFrame);
        return true;
    case 6:
        vecOut = TransformByMatrix3x3(OxaVec3::AxisZ, matFrame);
        return true;
    case 7:
        vecOut = OxaVec3::AxisX;
        return true;
    case 8:
        vecOut = OxaVec3::AxisY;
        return true;
    case 9:
        vecOut = OxaVec3::AxisZ;
        return true;
    default:
        return false;
    }
}
