// Click placing: with the click-place tool a click on a branch stores a placement for a child there, and a child
// generator of the clicked branch's generator takes the placements of that child index (a free child, or one
// made from the click-place template).
#include <GL/glew.h>

#include "tree_window/3d_display_system/3dDisplaySystem.h"

#include "document/TreeDocument.h"
#include "forces/RayCast.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/Projection.h"

#include <cfloat>
#include <climits>

namespace
{
// The click-place value a child generator takes its placements from: -3 marks one free to take an index.
constexpr int c_nFreeClickPlace = -3;

// Finds the child generator for the index, or takes the first free one; null when neither exists.
CGenerator* FindClickPlaceChild(CTreeModel& model, CGenerator& parent, int nIndex, bool& bFound)
{
    bFound = false;
    std::vector<CGenerator*> vecChildren;
    model.GetChildGenerators(&parent, vecChildren);
    CGenerator* pFree = nullptr;
    for (CGenerator* pChild : vecChildren)
    {
        if (pChild == nullptr || pChild->m_pTemplateNode == nullptr || pChild->m_pClickPlace == nullptr ||
            !pChild->m_pTemplateNode->SupportsClickPlacement())
            continue;
        const int nValue = pChild->m_pClickPlace->GetClampedInt();
        if (nValue == nIndex)
        {
            bFound = true;
            return pChild;
        }
        if (nValue == c_nFreeClickPlace && pFree == nullptr)
            pFree = pChild;
    }
    return pFree;
}
} // namespace

void C3dDisplaySystem::ClickPlace(OxaDisplayObject* pObject)
{
    const CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    auto* pNode = dynamic_cast<CNode*>(pObject);
    if (pNode == nullptr || pProjection == nullptr || !pProjection->m_bLeftButtonDown)
        return;
    if (!pNode->CarriesClickPlacements())
    {
        g_pSysApp->Print("<warning>Click-placing not valid for this type of object.\n");
        return;
    }
    // The child index is decided before anything is recorded: a node the rules give no index (0) takes no
    // placement, no child generator and no undo step.
    const int nIndex = m_nodeManipulator.GetClickPlaceGroup(pNode);
    if (nIndex == 0)
        return;
    g_pSysApp->SaveUndoState(pNode, "Click place", false);
    OxaVec3 Q;
    if (!UnprojectMouse(m_fPickDepth, Q))
        return;
    const SViewportCamera& view = *m_apCameras[m_nCurrentViewport];
    SClickPlacement sPlacement;
    sPlacement.m_nGroup = nIndex;
    const bool bOnSurface = pNode->PlacesClicksBySurfaceHit();
    if (bOnSurface)
    {
        // One ray along the view through the clicked point, against the node's own mesh.
        pNode->StartRayCast();
        SRayCastHit sHit;
        SSkinVertex sVertex;
        const OxaVec3 v = view.m_vecViewDirection;
        const bool bHit = pNode->m_cRayCast.IsReady() && pNode->m_cRayCast.CastRay(Q - v, v, sHit, sVertex, nullptr);
        if (!bHit)
        {
            pNode->m_cRayCast.End();
            return;
        }
        sPlacement.m_nFirstIndex = static_cast<int32_t>(sHit.m_uiFirstIndex);
        sPlacement.m_fBarycentric1 = sHit.m_fU;
        sPlacement.m_fBarycentric2 = sHit.m_fV;
        sPlacement.m_bOnSurface = true;
    }
    else
    {
        float s = 0.0f;
        float t = 0.0f;
        int nValue = 0;
        if (!pNode->FindStartAndAngle(Q, s, t, nValue, view.m_vecCameraUp, view.m_vecCameraRight,
                                      view.m_vecViewDirection))
            return;
        sPlacement.m_fStart = s;
        sPlacement.m_fAngle = t;
    }
    if (pNode->m_pEditData == nullptr)
        pNode->m_pEditData = new SNodeEditData;
    pNode->m_pEditData->m_vecClicks.push_back(sPlacement);

    CGenerator* pGenerator = pNode->GetGenerator();
    if (pGenerator != nullptr)
        pGenerator->m_nLastClickGroup = nIndex;
    pNode->InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
    if (bOnSurface)
        pNode->m_cRayCast.End();

    if (pGenerator != nullptr && m_pTreeModel != nullptr)
    {
        bool bFound = false;
        CGenerator* pChild = FindClickPlaceChild(*m_pTreeModel, *pGenerator, nIndex, bFound);
        if (!bFound && pChild != nullptr)
        {
            g_pSysApp->SaveUndoState(pChild, "Click place", false);
            pChild->m_pClickPlace->SetClampedInt(nIndex);
            pChild->PropertiesChanged();
        }
        else if (!bFound)
            AddClickPlaceGenerator(*pGenerator, nIndex);
    }
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, false);
}

void C3dDisplaySystem::AddClickPlaceGenerator(CGenerator& parent, int nIndex)
{
    auto* pDocument = dynamic_cast<CTreeDocument*>(g_pSysApp->GetActiveDisplaySystem());
    if (pDocument == nullptr)
        pDocument = m_pOwner;
    const std::string strPath = g_pSysApp->GetApplicationDir() + "/../internal_templates/click_place.gvt";
    std::vector<CGenerator*> vecAdded;
    // The placement stays in every case; only its child generator is missing. A file that cannot be read is
    // reported by the load itself, so that the user is told once.
    if (pDocument != nullptr && !pDocument->LoadTemplateFile(strPath, true, true, &vecAdded))
        return;
    if (vecAdded.empty())
    {
        g_pSysApp->Print("<warning>The click-place template '%s' added no generator: the placement has no child "
                         "generator.\n",
                         strPath.c_str());
        return;
    }
    CGenerator* pNew = nullptr;
    int nLowest = INT_MAX;
    for (CGenerator* pAdded : vecAdded)
        if (pAdded != nullptr && pAdded->GetLevel() <= nLowest)
        {
            nLowest = pAdded->GetLevel();
            pNew = pAdded;
        }
    if (pNew == nullptr)
        return;
    if (pNew->m_pClickPlace != nullptr)
        pNew->m_pClickPlace->SetClampedInt(nIndex);
    pNew->SetLevel(parent.GetLevel() + 1);
    CLink* pLink = LinkGenerators(m_pTreeModel, &parent, pNew);
    pNew->m_bEverBeenLinked = true;
    // The same undo step takes the template's generators and the link away again.
    for (CGenerator* pAdded : vecAdded)
        if (pAdded != nullptr)
            g_pSysApp->SaveUndoState(pAdded, "Click place", true);
    if (pLink != nullptr)
        g_pSysApp->SaveUndoState(pLink, "Click place", true);
    g_pSysApp->RefreshGenerationEditor();
}
