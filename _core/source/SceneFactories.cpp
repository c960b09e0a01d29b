#include "SceneFactories.h"

#include "CollisionObject.h"
#include "ForceObject.h"
#include "Generator.h"
#include "Link.h"
#include "OxaProperty.h"
#include "OxaSysApp.h"
#include "SceneCamera.h"
#include "TreeModel.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <set>

CGenerator* CreateGenerator(CTreeModel* pModel, CNode* pTemplate)
{
    auto* pGenerator = new CGenerator(pModel, pTemplate);
    pModel->m_vecGenerators.push_back(pGenerator);
    pGenerator->UpdateForceProperties(pModel->m_vecForces);
    // The new generator's asset properties list the current assets.
    pModel->RefreshMaterialReferences(true, false);
    pModel->RefreshRoughnessReferences(false);
    pModel->RefreshMeshReferences(true, false);
    return pGenerator;
}

bool IsGeneratorOrAncestor(const CTreeModel& model, const CGenerator* pCandidate, const CGenerator* pGenerator)
{
    std::set<const CGenerator*> setVisited;
    std::vector<const CGenerator*> vecPending = {pGenerator};
    while (!vecPending.empty())
    {
        const CGenerator* pCurrent = vecPending.back();
        vecPending.pop_back();
        if (pCurrent == pCandidate)
            return true;
        if (!setVisited.insert(pCurrent).second)
            continue;
        for (const CLink* pLink : model.m_vecLinks)
            if (pLink->GetTarget() == pCurrent && pLink->GetSource() != nullptr)
                vecPending.push_back(pLink->GetSource());
    }
    return false;
}

CLink* LinkGenerators(CTreeModel* pModel, CGenerator* pSource, CGenerator* pTarget)
{
    if (pSource != nullptr && pTarget != nullptr && IsGeneratorOrAncestor(*pModel, pTarget, pSource))
    {
        // The graph walks of the computation rely on a graph without cycles.
        g_pSysApp->Print("<error>[INTERNAL ERROR - %s]A link from \"%s\" to \"%s\" would close a cycle; not linked.\n",
                         pModel->GetName().c_str(), pSource->GetName().c_str(), pTarget->GetName().c_str());
        return nullptr;
    }

    auto* pLink = new CLink();
    pLink->SetSource(pSource);
    pLink->SetTarget(pTarget);
    if (pSource != nullptr)
        pSource->MarkForRecompute();

    if (pTarget != nullptr)
    {
        std::vector<OxaPropertyContainer*> vecOldLinks;
        for (CLink* pOld : pModel->m_vecLinks)
            if (pOld->GetTarget() == pTarget)
            {
                g_pSysApp->SaveUndoState(pOld, "link creation", false);
                vecOldLinks.push_back(pOld);
            }
        const bool bDeleted = vecOldLinks.empty() || pModel->DeleteObjects(vecOldLinks, true);
        if (bDeleted && pTarget->m_bHandDrawn)
        {
            if (pSource != nullptr)
            {
                std::vector<CGenerator*> vecSiblings;
                pModel->GetChildGenerators(pSource, vecSiblings);
                for (CGenerator* pSibling : vecSiblings)
                    if (pSibling != nullptr)
                        pSibling->m_bHandDrawnTarget = false;
            }
            pTarget->m_bHandDrawnTarget = true;
        }
    }
    pModel->m_vecLinks.push_back(pLink);
    g_pSysApp->RefreshPropertyBar(true, false);
    return pLink;
}

CForceObject* CreateForceObject(CTreeModel* pModel, int nKind)
{
    auto* pForce = new CForceObject(pModel);
    if (pForce->m_pType != nullptr && pForce->m_pType->GetInt() != nKind)
        pForce->m_pType->SetClampedInt(nKind);
    pForce->SetName(pModel->MakeUniqueForceName("Force"));
    if (pForce->m_nLodCount != pModel->m_nLodCount)
    {
        pForce->m_nLodCount = pModel->m_nLodCount;
        if (pForce->GetKind() == CForceObject::eForceGeometry)
        {
            pForce->m_bReloadDisplayModels = true;
            pForce->m_bRebuildMeshLods = true;
        }
    }
    g_pSysApp->RequestRedrawAll();
    pModel->m_vecForces.push_back(pForce);
    pModel->RefreshMeshReferences(false, false);
    pModel->RefreshMaterialReferences(false, false);
    for (CGenerator* pGenerator : pModel->m_vecGenerators)
        pGenerator->UpdateForceProperties(pModel->m_vecForces);
    pModel->m_bForcesChanged = false;
    if (!g_pSysApp->IsPastingObjects())
    {
        g_pSysApp->SelectAll(false);
        pForce->SetSelected(true);
        g_pSysApp->ActivateTreeWindow(nullptr);
    }
    pModel->RefreshMaterialReferences(true, false);
    pModel->RefreshMeshReferences(true, false);
    return pForce;
}

CCollisionObject* CreateCollisionObject(CTreeModel* pModel)
{
    auto* pObject = new CCollisionObject(pModel);
    OxaProperty* pType = pObject->AddProperty("Collision object:Type", OxaProperty::eTypeInteger, true);
    OxaProperty* pRadius = pObject->AddProperty("Collision object:Radius", OxaProperty::eTypeReal, true);
    OxaProperty* pHeight = pObject->AddProperty("Collision object:Height", OxaProperty::eTypeReal, true);
    pObject->AddProperty("Collision object:User data", OxaProperty::eTypeString, true);
    pObject->CreateTransformProperties(true, false);
    pType->SetComboLists({"Sphere", "Capsule"}, {});
    pHeight->SetClamp(0.1f, FLT_MAX);
    pRadius->SetAsFloat(5.0);
    pHeight->SetAsFloat(10.0);
    pModel->m_vecCollisionObjects.push_back(pObject);
    return pObject;
}

CSceneCamera* CreateSceneCamera(CTreeModel* pModel)
{
    auto* pCamera = new CSceneCamera(pModel);
    pModel->m_vecSceneCameras.push_back(pCamera);
    return pCamera;
}

std::string NextNumberedName(const std::string& strName)
{
    const size_t nLastBlank = strName.rfind(' ');
    const size_t nWordStart = nLastBlank == std::string::npos ? 0 : nLastBlank + 1;
    const char* pFirst = strName.data() + nWordStart;
    const char* pEnd = strName.data() + strName.size();
    // A number that fits 32 bits counts on, in 64 bits so that the largest one does not overflow.
    int32_t nNumber = 0;
    const auto [pParsed, eError] = std::from_chars(pFirst, pEnd, nNumber);
    if (pFirst != pEnd && eError == std::errc() && pParsed == pEnd)
        return strName.substr(0, nWordStart) + std::to_string(static_cast<int64_t>(nNumber) + 1);
    return strName + " 2";
}
