// The hand-drawn strokes of the 3D view: pick request 3 (a press with the Space tool), the start of a stroke on a
// node or on the ground, the extension of a hand-drawn branch from its end control point, and the stroke points
// of the mouse moves.
#include <GL/glew.h>

#include "tree_window/3d_display_system/3dDisplaySystem.h"

#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/Projection.h"

#include <GL/glu.h>

namespace
{
bool UnprojectWindow(const SViewportCamera& view, double dX, double dY, double dDepth, OxaVec3& vecOut)
{
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    GLdouble adPoint[3] = {};
    if (gluUnProject(dX, dY, dDepth, view.m_adModelView, view.m_adProjection, anViewport, &adPoint[0], &adPoint[1],
                     &adPoint[2]) != GL_TRUE)
        return false;
    vecOut = OxaVec3(float(adPoint[0]), float(adPoint[1]), float(adPoint[2]));
    return true;
}

// A viewport mouse position of the record as the window position GL's unprojection takes.
bool UnprojectViewportPoint(const SViewportCamera& view, int x, int y, double dDepth, OxaVec3& vecOut)
{
    return UnprojectWindow(view, double(x) + view.m_nViewportX, double(y) + view.m_nViewportY, dDepth, vecOut);
}
} // namespace

bool C3dDisplaySystem::UnprojectMouse(double dDepth, OxaVec3& vecPoint) const
{
    const CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    if (pProjection == nullptr)
        return false;
    return UnprojectViewportPoint(*m_apCameras[m_nCurrentViewport], pProjection->m_nMouseX, pProjection->m_nMouseY,
                                  dDepth, vecPoint);
}

void C3dDisplaySystem::ServeStrokePick()
{
    SViewportCamera& view = *m_apCameras[m_nDrawnViewport];
    PickObjects(m_vecDisplayObjects, view, false);
    if (auto* pControlPoint = dynamic_cast<CControlPoint*>(m_pPickedObject))
    {
        // The end control point of a hand-drawn branch: the stroke continues the branch from there.
        UpdatePointUnderMouse();
        BeginExtension(*pControlPoint);
    }
    else if (m_pTreeModel != nullptr)
    {
        view.m_bPicking = true;
        CGenerator* pGenerator = nullptr;
        CNode* pNode = nullptr;
        float fDepth = 1.0f;
        const auto& record = m_mouseState.GetRecord();
        glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        m_pTreeModel->PickAtPixel(pGenerator, pNode, fDepth, view, static_cast<int>(record.vecPosition.x),
                                  static_cast<int>(record.vecPosition.y), true, false);
        glPopAttrib();
        if (glUseProgram != nullptr)
            glUseProgram(0);
        const bool bWholeGenerator = pGenerator != nullptr && pNode == nullptr && pGenerator->m_pTemplateNode != nullptr &&
                                     pGenerator->m_pTemplateNode->IsBatched();
        if (bWholeGenerator)
        {
            // A generator whose nodes highlight as a whole offers no node to start on.
        }
        else if (pNode != nullptr && pNode->IsFreehandTarget())
        {
            m_fPickDepth = fDepth;
            if (m_nodeManipulator.m_eFreehandTool == CNodeManipulator::c_nClickPlaceTool)
                ClickPlace(pNode);
            else
                BeginStroke(pNode);
            m_pTreeModel->SetHoverObject(nullptr);
        }
        else
            m_bPointUnderMouseValid = false;
    }
    UpdatePointUnderMouse();
}

void C3dDisplaySystem::BeginExtension(CControlPoint& controlPoint)
{
    m_bStrokeActive = false;
    CNode* pNode = controlPoint.GetOwner(0);
    m_pMouseUpReceiver = pNode;
    if (pNode == nullptr)
        return;
    g_pSysApp->SaveUndoState(pNode, "Hand drawn extension", false);
    m_bStrokeActive = true;
    g_pSysApp->SelectAll(false);
    if (m_pTreeModel != nullptr)
        m_pTreeModel->SetEditNode(nullptr);
    const OxaVec3 P = controlPoint.GetTranslation();
    const SViewportCamera& drawn = *m_apCameras[m_nDrawnViewport];
    m_planeStroke = ViewFacingPlane(P, drawn.m_vecCameraRight, drawn.m_vecCameraUp);
    m_vecStrokePoints.clear();
    pNode->GetHandDrawnPoints(m_vecStrokePoints);
    m_vecStrokePoints.push_back(P);
    // Whatever pixel of the point was pressed, the stroke goes on from the point itself.
    unsigned int uiX = 0;
    unsigned int uiY = 0;
    ConvertMouseToProjectionCoordinates(m_mouseState, uiX, uiY);
    const SViewportCamera& current = *m_apCameras[m_nCurrentViewport];
    const GLint anViewport[4] = {current.m_nViewportX, current.m_nViewportY, current.m_nViewportWidth,
                                 current.m_nViewportHeight};
    GLdouble adWindow[3] = {};
    if (gluProject(P.x, P.y, P.z, current.m_adModelView, current.m_adProjection, anViewport, &adWindow[0],
                   &adWindow[1], &adWindow[2]) == GL_TRUE)
    {
        m_anStrokeMouseOffset[0] = static_cast<int>(uiX) - static_cast<int>(adWindow[0] - anViewport[0] + 0.5);
        m_anStrokeMouseOffset[1] = static_cast<int>(uiY) - static_cast<int>(adWindow[1] - anViewport[1] + 0.5);
    }
    m_fStrokeMinSpacing = pNode->GetBaseRadius() * 0.1f;
    if (m_pTreeModel != nullptr)
        m_pTreeModel->RemoveControlPoints(nullptr, false);
    pNode->UpdateHandDrawnStartFrame();
}

void C3dDisplaySystem::BeginStroke(OxaDisplayObject* pObject)
{
    m_pStrokeParent = nullptr;
    const CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    const SViewportCamera& view = *m_apCameras[m_nCurrentViewport];
    if (pProjection == nullptr || !pProjection->m_bLeftButtonDown)
        m_bStrokeActive = false;
    else
    {
        auto* pNode = dynamic_cast<CNode*>(pObject);
        auto evaluateStart = [&](CNode& node) {
            OxaVec3 vecPosition;
            OxaMatrix3 matFrame;
            OxaMatrix3 matAttach;
            float fDistance = 0.0f;
            float fRadius = 0.0f;
            node.EvaluateFrame(-1, vecPosition, matFrame, matAttach, fDistance, m_fStrokeParentU, m_fStrokeParentV,
                               fRadius, nullptr, 0, nullptr, m_nStrokeParentIndex == 2 ? 1 : 0);
            return vecPosition;
        };
        if (pNode != nullptr && pNode->IsFreehandTarget() && !pNode->IsRootType())
        {
            OxaVec3 Q;
            if (UnprojectMouse(m_fPickDepth, Q))
            {
                m_pStrokeParent = pNode;
                m_vecStrokeStart = Q;
                if (!pNode->FindStartAndAngle(Q, m_fStrokeParentU, m_fStrokeParentV, m_nStrokeParentIndex,
                                              view.m_vecCameraUp, view.m_vecCameraRight, view.m_vecViewDirection))
                    m_pStrokeParent = nullptr;
                else
                {
                    m_bStrokeActive = true;
                    const OxaVec3 F = evaluateStart(*pNode);
                    m_planeStroke = ViewFacingPlane(F, view.m_vecCameraRight, view.m_vecCameraUp);
                    m_vecStrokePoints.assign(1, F);
                }
            }
        }
        else if (!m_bStrokeActive)
        {
            // On the ground in front of the start node, in the vertical plane through the hit that faces the
            // viewer.
            OxaVec3 N;
            OxaVec3 E;
            CNode* pStart = m_pTreeModel != nullptr ? m_pTreeModel->m_pRootNode : nullptr;
            if (pStart != nullptr && UnprojectMouse(0.0, N) && UnprojectMouse(1.0, E))
            {
                m_vecStrokeStart = E;
                SStrokePlane ground;
                pStart->GetGroundPlane(ground.m_vecNormal, ground.m_fOffset);
                OxaVec3 P;
                if (IntersectStrokeRay(N, E, ground, P) &&
                    pStart->FindStartAndAngle(P, m_fStrokeParentU, m_fStrokeParentV, m_nStrokeParentIndex,
                                              view.m_vecCameraUp, view.m_vecCameraRight, view.m_vecViewDirection))
                {
                    m_pStrokeParent = pStart;
                    m_bStrokeActive = true;
                    evaluateStart(*pStart);
                    m_planeStroke = PlaneFromPoints(P, P + OxaVec3(0.0f, 0.0f, 1.0f), P + view.m_vecCameraRight);
                    m_vecStrokePoints.assign(1, P);
                }
            }
        }
    }
    if (m_bStrokeActive)
    {
        m_fStrokeMinSpacing = 0.1f;
        m_nodeManipulator.SetFreehandEditMode();
        g_pSysApp->RefreshPropertyBar(true, false);
    }
    m_bSuppressClickPick = true;
}

void C3dDisplaySystem::ResetStroke()
{
    m_bStrokeActive = false;
    m_vecStrokePoints.clear();
    m_pStrokeParent = nullptr;
    m_fStrokeParentU = 0.0f;
    m_fStrokeParentV = 0.0f;
    m_nStrokeParentIndex = 0;
    m_vecStrokeStart = OxaVec3(0.0f, 0.0f, 0.0f);
    m_anStrokeMouseOffset[0] = m_anStrokeMouseOffset[1] = 0;
    m_pMouseUpReceiver = nullptr;
}

void C3dDisplaySystem::AddStrokePoint()
{
    int x = 0;
    int y = 0;
    GetViewportMouse(m_mouseState, x, y);
    AddStrokePoint(x, y);
}

void C3dDisplaySystem::AddStrokePoint(int x, int y)
{
    const SViewportCamera& view = *m_apCameras[m_nCurrentViewport];
    const int nX = x - m_anStrokeMouseOffset[0];
    const int nY = y - m_anStrokeMouseOffset[1];
    OxaVec3 vecNear;
    OxaVec3 vecFar;
    if (!UnprojectViewportPoint(view, nX, nY, 0.0, vecNear) || !UnprojectViewportPoint(view, nX, nY, 1.0, vecFar))
        return;
    OxaVec3 P;
    if (!IntersectStrokeRay(vecNear, vecFar, m_planeStroke, P))
        return;
    if (!m_vecStrokePoints.empty() && !((P - m_vecStrokePoints.back()).Length() > m_fStrokeMinSpacing))
        return;
    m_vecStrokePoints.push_back(P);
    if (m_pMouseUpReceiver != nullptr)
        m_pMouseUpReceiver->SetHandDrawnPoints(m_vecStrokePoints, m_pMouseUpReceiver->GetNewControlPointStyle(),
                                              m_pMouseUpReceiver->GetNewCurveFit());
}
