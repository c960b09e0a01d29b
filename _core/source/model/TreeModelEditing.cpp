// Editing operations of the tree model: control points of hand-drawn nodes, clearing node edits, new random
// seeds, the hand-drawn flags of generators, the hover object of hand drawing, scaling the scene, naming
// collision objects and attaching a node the user placed by clicking.
#include "forces/CollisionObject.h"
#include "forces/ControlPoint.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/NodeEdits.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaSysApp.h"
#include "wind/Fan.h"

#include <algorithm>
#include <set>

void CTreeModel::RemoveControlPoints(CNode* pNode, bool bUpdateView)
{
    if (m_vecControlPoints.empty())
        return;
    // The active view may hover or hold a point: it forgets each one before the point leaves the list.
    OxaDisplaySystem* pView = g_pSysApp->GetActiveDisplaySystem();
    const auto forget = [pView](CControlPoint* pPoint) {
        if (pView)
            pView->ForgetObject(pPoint);
    };
    if (pNode)
    {
        auto isOwned = [pNode](const CControlPoint* pPoint) { return pPoint->IsOwnedBy(pNode); };
        // A point the user holds selected keeps the node's points on show, unless the caller insists.
        if (!bUpdateView &&
            std::any_of(m_vecControlPoints.begin(), m_vecControlPoints.end(),
                        [&](const CControlPoint* pPoint) { return isOwned(pPoint) && pPoint->IsSelected(); }))
            return;
        if (bUpdateView && pView)
            pView->ResetInteraction();
        for (CControlPoint* pPoint : m_vecControlPoints)
            if (isOwned(pPoint))
                forget(pPoint);
        std::erase_if(m_vecControlPoints, isOwned);
        pNode->RemoveControlPoints();
        return;
    }
    // Every owner releases its points once, in a fixed order.
    std::set<CNode*> setOwners;
    for (CControlPoint* pPoint : m_vecControlPoints)
    {
        forget(pPoint);
        for (int nSlot = 0; nSlot < 2; ++nSlot)
            if (CNode* pOwner = pPoint->GetOwner(nSlot))
                setOwners.insert(pOwner);
    }
    m_vecControlPoints.clear();
    for (CNode* pOwner : setOwners)
        pOwner->RemoveControlPoints();
}

bool NodeHasClearableEdits(const CNode& node)
{
    // Property edits, the freehand edits (bends, paint, trims) and the hand-drawn shape: a clear of any of them
    // must find its undo step recorded first.
    return !node.m_aEdits.empty() || node.m_pEditData != nullptr || node.m_pHandDrawn != nullptr;
}

void CTreeModel::ClearNodeEdits()
{
    std::vector<CGenerator*> vecSelected;
    GetSelectedGenerators(vecSelected);
    const int nLost = CountLostNodeEdits(vecSelected, false);
    if (nLost > 0 && !g_pSysApp->ConfirmNodeEditLoss(nLost))
        return;
    for (CGenerator* pGenerator : vecSelected)
    {
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr && NodeHasClearableEdits(*pNode) && !pNode->TestState(CNode::c_uiStateDeleted))
                g_pSysApp->SaveUndoState(pNode, "clear node edits", false);
        // The root node's settings are its generator's: it has nothing of its own to clear.
        if (pGenerator->GetLevel() == 0)
            continue;
        pGenerator->RequestRecompute();
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr)
            {
                pNode->ClearNodeEdits();
                pNode->ClearHandDrawn();
            }
    }
    if (!m_vecProjectors.empty())
        m_bFullRecompute = true;
    m_bResetBuffers = true;
    m_bBuffersDirty = true;
    m_bRecomputePending = true;
    g_pSysApp->RequestRedrawAll();
}

void CTreeModel::RandomizeGenerators(bool bOnlySelected)
{
    SetEditNode(nullptr);
    g_pSysApp->MarkActiveTreeWindow();
    std::vector<CGenerator*> vecGenerators;
    if (bOnlySelected)
        GetSelectedGenerators(vecGenerators);
    else
        for (CGenerator* pGenerator : m_vecGenerators)
            if (pGenerator != nullptr)
                vecGenerators.push_back(pGenerator);
    // New seeds regenerate everything below as well.
    const int nLost = CountLostNodeEdits(vecGenerators, true);
    if (nLost > 0 && !g_pSysApp->ConfirmNodeEditLoss(nLost))
        return;
    for (CGenerator* pGenerator : vecGenerators)
        pGenerator->RandomizeSeeds(nullptr, false);
    m_bResetBuffers = true;
    m_bBuffersDirty = true;
    m_bRecomputePending = true;
    g_pSysApp->RequestRedrawAll();
}

void CTreeModel::ToggleHandDrawnTarget()
{
    for (CGenerator* pGenerator : m_vecGenerators)
    {
        if (pGenerator == nullptr || !pGenerator->m_bHandDrawn || !pGenerator->IsSelected())
            continue;
        if (pGenerator->m_bHandDrawnTarget)
        {
            pGenerator->m_bHandDrawnTarget = false;
            continue;
        }
        std::vector<CLink*> vecLinks;
        GetLinksToGenerator(pGenerator, vecLinks);
        if (!vecLinks.empty() && vecLinks.front()->GetSource() != nullptr)
        {
            std::vector<CGenerator*> vecSiblings;
            GetChildGenerators(vecLinks.front()->GetSource(), vecSiblings);
            for (CGenerator* pSibling : vecSiblings)
                pSibling->m_bHandDrawnTarget = false;
        }
        pGenerator->m_bHandDrawnTarget = true;
    }
    g_pSysApp->InvalidateGeneration(false, false);
}

void CTreeModel::MakeHandDrawnTarget(CGenerator* pGenerator)
{
    if (pGenerator != nullptr && pGenerator->m_bHandDrawn)
    {
        std::vector<CGenerator*> vecParents;
        GetParentGenerators(pGenerator, vecParents);
        // Below several parents the generator has no one set of siblings to be the only target of.
        if (vecParents.size() == 1)
        {
            std::vector<CGenerator*> vecSiblings;
            GetChildGenerators(vecParents.front(), vecSiblings);
            for (CGenerator* pSibling : vecSiblings)
                pSibling->m_bHandDrawnTarget = false;
        }
        pGenerator->m_bHandDrawnTarget = true;
    }
    g_pSysApp->InvalidateGeneration(false, false);
}

void CTreeModel::ToggleHandDrawnSource(std::vector<CGenerator*>::const_iterator itFirst,
                                       std::vector<CGenerator*>::const_iterator itEnd)
{
    for (auto it = itFirst; it != itEnd; ++it)
        if (*it != nullptr && (*it)->IsSelected())
            (*it)->m_bHandDrawnSource = !(*it)->m_bHandDrawnSource;
    g_pSysApp->InvalidateGeneration(false, false);
}

void CTreeModel::SetHandDrawnHoverObject(OxaDisplayObject* pObject)
{
    OxaDisplayObject* pPrevious = m_pHoverObject;
    OxaDisplaySystem* pView = g_pSysApp->GetActiveDisplaySystem();
    const bool bDrawing = pView != nullptr && pView->IsHandDrawingActive();
    CNode* pNode = pObject != nullptr ? CNode::FromDisplayObject(pObject) : nullptr;
    if (bDrawing)
    {
        // While drawing, only the spines new strokes may start from are hovered.
        const bool bAccepted = pNode != nullptr && pNode->IsFreehandTarget() && pNode->GetGenerator() != nullptr &&
                               pNode->GetGenerator()->m_bHandDrawnSource;
        if (!bAccepted)
        {
            m_pHoverObject = nullptr;
            if (pPrevious != nullptr)
                m_bHoverBuffersDirty = true;
            return;
        }
    }
    m_pHoverObject = pObject;
    if (pObject == pPrevious)
        return;
    m_bHoverBuffersDirty = true;
    if (bDrawing && pNode != nullptr && pNode->m_pHandDrawn != nullptr)
        pNode->BuildControlPoints();
}

void CTreeModel::AddControlPoint(CControlPoint* pPoint)
{
    OxaDisplaySystem* pView = g_pSysApp->GetActiveDisplaySystem();
    if (pView == nullptr || pPoint == nullptr)
        return;
    // The point's first update writes its edit into the owner without asking for another compute.
    pPoint->m_bJustAdded = true;
    pPoint->m_bRegistered = true;
    m_vecControlPoints.push_back(pPoint);
    pView->AddDisplayObject(pPoint);
}

void CTreeModel::RequestControlPointInsert(CNode* pNode, int32_t nPosition)
{
    m_mapControlPointInserts[pNode] = nPosition;
}

void CTreeModel::ScaleScene(const std::string& strUndoText, float fFactor)
{
    if (m_pRootNode == nullptr)
        return;
    const char* szText = strUndoText.c_str();
    g_pSysApp->SaveUndoState(m_pRootNode, szText, false);
    if (CGenerator* pRootGenerator = m_pRootNode->GetGenerator())
        g_pSysApp->SaveUndoState(pRootGenerator, szText, false);
    if (m_pFan != nullptr)
        g_pSysApp->SaveUndoState(m_pFan, szText, false);
    m_pRootNode->ScaleOffsetEdits(strUndoText, fFactor);
    if (m_pFan != nullptr)
        m_pFan->Scale(fFactor);
    for (CForceObject* pForce : m_vecForces)
        if (pForce != nullptr)
        {
            g_pSysApp->SaveUndoState(pForce, szText, false);
            pForce->Scale(fFactor);
        }
    for (CCollisionObject* pObject : m_vecCollisionObjects)
        if (pObject != nullptr)
        {
            g_pSysApp->SaveUndoState(pObject, szText, false);
            pObject->Scale(fFactor);
        }
    m_bFullRecompute = true;
}

std::string CTreeModel::MakeUniqueCollisionObjectName(const std::string& strBase) const
{
    for (int n = 1;; ++n)
    {
        std::string strCandidate = FormatString("%s %d", strBase.c_str(), n);
        const bool bTaken =
            std::any_of(m_vecCollisionObjects.begin(), m_vecCollisionObjects.end(), [&](CCollisionObject* pObject) {
                return pObject != nullptr && pObject->GetName() == strCandidate;
            });
        if (!bTaken)
            return strCandidate;
    }
}

void AttachNodeAtPoint(CNode* pNode, CNode* pParent, uint32_t uiSeed, const OxaVec3& vecPoint,
                       const OxaVec3& vecDirection, OxaVec3& vecNormal, float fStartPercent, float fAngleStartPercent)
{
    vecNormal = vecDirection;
    CGenerator* pGenerator = pNode != nullptr ? pNode->GetGenerator() : nullptr;
    if (pGenerator == nullptr || pParent == nullptr)
        return;
    pNode->m_fAbsoluteStartPercent = fStartPercent;
    pNode->m_fRelativeStartPercent = fStartPercent;
    pNode->m_fRelativeStartPercentForParentCurve = fStartPercent;

    // The ray starts a little before the point (a hundredth of the parent's length) to find the surface the
    // click was on.
    const float fLength = pParent->GetLength();
    CRayCast& caster = pParent->m_cRayCast;
    if (!caster.IsStarted())
        caster.Start(pParent->GetLodGeometry(0, 0), 1);
    if (caster.IsReady())
    {
        SRayCastHit sHit;
        SSkinVertex sVertex;
        if (caster.CastRay(vecPoint - vecDirection * (fLength * 0.01f), vecDirection, sHit, sVertex, nullptr))
        {
            vecNormal = sHit.m_vecNormal * -1.0f;
            const float fNormalLength = vecNormal.Length();
            if (fNormalLength != 0.0f)
                vecNormal = vecNormal * (1.0f / fNormalLength);
        }
    }
    caster.End();

    pNode->m_fAngleStartPercent = fAngleStartPercent;
    pNode->SetName(
        FormatString("%s.%d", pGenerator->GetName().c_str(), static_cast<int>(pGenerator->m_vecNodes.size())));
    pGenerator->AddNode(pNode);
    pParent->AddChild(pNode);
    pNode->m_uiSeedId = uiSeed;
    pNode->SetInheritedSizeScalar(pParent->GetEffectiveSizeScalar());
    pGenerator->ComputeNodePropertyValues(pNode, false, true);
    pNode->OnPlacedByClick(vecPoint, vecNormal, pParent);
}

void AttachDrawnNode(CNode* pNode, CNode* pParent, uint32_t uiSeed, const std::vector<OxaVec3>& vecStroke,
                     const OxaVec3& vecEye, const OxaVec3& vecDirection, OxaVec3& vecUsed, float fStartPercent,
                     float fAngleStartPercent)
{
    vecUsed = vecDirection;
    if (vecStroke.empty() || pNode == nullptr || pNode->GetGenerator() == nullptr || pParent == nullptr)
        return;
    const OxaVec3& P = vecStroke.front();
    OxaVec3 vecRay = vecDirection;
    if (Dot(vecRay, vecRay) == 0.0f)
        vecRay = P - vecEye;
    const float fRayLength = vecRay.Length();
    if (fRayLength != 0.0f)
        vecRay = vecRay * (1.0f / fRayLength);
    AttachNodeAtPoint(pNode, pParent, uiSeed, P, vecRay, vecUsed, fStartPercent, fAngleStartPercent);
    if (vecStroke.size() >= 2)
    {
        pNode->CreateHandDrawnFromStroke(vecStroke, 0.0f);
        return;
    }
    // A press without motion yet: a straight spine away from the parent whose end the user then drags. It
    // leaves across the view, not towards the eye, where it would hide behind its own tip.
    OxaVec3 vecAway = vecUsed * -1.0f;
    vecAway = vecAway - vecRay * Dot(vecAway, vecRay);
    if (vecAway.Length() < 0.1f)
        vecAway = Cross(vecRay, OxaVec3(0.0f, 0.0f, 1.0f));
    const float fAwayLength = vecAway.Length();
    vecAway = fAwayLength > 0.0f ? vecAway * (1.0f / fAwayLength) : vecUsed * -1.0f;
    pNode->CreateDefaultHandDrawn(P, vecAway, pNode->GetNewCurveFit());
}
