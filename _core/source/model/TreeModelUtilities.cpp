// Small services of the model: force debug marks, lighting-style resets, unique scene-object names, selection
// queries and the regeneration of base generators.
#include "forces/CollisionObject.h"
#include "forces/ControlPoint.h"
#include "forces/ForceObject.h"
#include "forces/Projector.h"
#include "forces/GeoCapture.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

namespace
{
// The proposal, numbered on (NextNumberedName) and checked again from the first object, until no object of the
// list carries it.
template <typename TObject>
std::string UtilitiesUniqueName(const std::vector<TObject*>& vecObjects, std::string strName)
{
    for (size_t i = 0; i < vecObjects.size(); ++i)
        if (vecObjects[i] != nullptr && vecObjects[i]->GetName() == strName)
        {
            strName = NextNumberedName(strName);
            i = static_cast<size_t>(-1);
        }
    return strName;
}
} // namespace

void CTreeModel::AddForceDebugMark(const SForceDebugMark& sMark)
{
#pragma omp critical(TreeModelForceDebugMarks)
    m_vecForceDebugMarks.push_back(sMark);
}

void CTreeModel::ResetLightingStyles(bool bLeaves, bool bFronds)
{
    for (CGenerator* pGenerator : m_vecGenerators)
    {
        const CNode* pTemplate = pGenerator != nullptr ? pGenerator->m_pTemplateNode : nullptr;
        if (pTemplate == nullptr || !((bLeaves && pTemplate->IsCullable()) || (bFronds && pTemplate->IsFrondType())))
            continue;
        OxaProperty* pStyle = pGenerator->FindProperty("Lighting:Style");
        if (pStyle == nullptr)
            continue;
        if (pStyle->GetClampedInt() != 0)
            pStyle->SetClampedInt(0);
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr)
                pNode->InvalidateGeometry();
        m_bRecomputePending = true;
    }
    g_pSysApp->RequestRedrawAll();
}

std::string CTreeModel::MakeUniqueCameraName(const std::string& strName) const
{
    return UtilitiesUniqueName(m_vecSceneCameras, strName);
}

std::string CTreeModel::MakeUniqueGeoCaptureName(const std::string& strName) const
{
    return UtilitiesUniqueName(m_vecGeoCaptures, strName);
}

void CTreeModel::GetSelectedGenerators(std::vector<CGenerator*>& vecGenerators) const
{
    for (CGenerator* pGenerator : m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->IsSelected())
            vecGenerators.push_back(pGenerator);
}

bool CTreeModel::HasSelectedControlPoint(const std::vector<CControlPoint*>& vecPoints)
{
    return std::any_of(vecPoints.begin(), vecPoints.end(),
                       [](const CControlPoint* pPoint) { return pPoint != nullptr && pPoint->IsSelected(); });
}

void CTreeModel::RefreshBaseGenerators()
{
    CNode* pRoot = FindRootNode();
    for (CGenerator* pGenerator : m_vecComputeOrder)
    {
        if (pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr || !pGenerator->m_pTemplateNode->IsBaseType())
            continue;
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr)
                pNode->InvalidateGeometry();
        if (!pGenerator->m_bNeedsCompute && g_pSysApp->GetEditMode() != 0)
            pGenerator->m_bFullRefill = true;
        pGenerator->m_bNeedsCompute = true;
        if (pRoot != nullptr)
            pRoot->RemoveExpandedGenerator(pGenerator);
    }
    if (m_bComputeRunning)
    {
        m_bComputeRunning = false;
        m_bRecomputePending = true;
        g_pSysApp->RequestRedrawAll();
    }
    m_bRecomputePending = true;
    g_pSysApp->RequestRedrawAll();
}

std::vector<OxaDisplayObject*> CTreeModel::CollectSceneObjects() const
{
    std::vector<OxaDisplayObject*> vecObjects;
    vecObjects.insert(vecObjects.end(), m_vecForces.begin(), m_vecForces.end());
    vecObjects.insert(vecObjects.end(), m_vecCollisionObjects.begin(), m_vecCollisionObjects.end());
    vecObjects.insert(vecObjects.end(), m_vecProjectors.begin(), m_vecProjectors.end());
    vecObjects.insert(vecObjects.end(), m_vecSceneCameras.begin(), m_vecSceneCameras.end());
    vecObjects.insert(vecObjects.end(), m_vecGeoCaptures.begin(), m_vecGeoCaptures.end());
    return vecObjects;
}
