// The node manipulator's modes and handles: construction with the fixed handles, the stored preferences, the three
// edit modes and the freehand pane's tool buttons, where node handles come from, how the fixed handles of the bend
// tool and the move handle are placed, the paint brush under the mouse, and the pick mode's delivery.
#include "nodes/core/NodeManipulator.h"

#include "forces/EditHelper.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/Skin.h"
#include "nodes/core/VertexEditor.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaSysApp.h"

#include <QCoreApplication>
#include <QSettings>
#include <algorithm>
#include <cmath>

bool CNodeManipulator::s_bBendGizmo = false;

namespace
{
constexpr const char* c_szArtDirectorKey = "preferences/ad_gizmo";
constexpr const char* c_szBendGizmoKey = "preferences/bend_gizmo";

struct SFixedHandleSpec
{
        int32_t nBit;
        const char* szLabel;
};
// The fixed handles in member order (m_hBendPoint ... m_hMoveRotate, then the three brush handles).
constexpr SFixedHandleSpec c_aManipulatorFixedHandles[] = {
    {1, "Drag to bend, Space+Drag to stretch"},     {2, "Bend around X (Q toggles coord space)"},
    {4, "Bend around Y (Q toggles coord space)"},   {8, "Bend around Z (Q toggles coord space)"},
    {16, "Slide brush"},                            {32, "Drag = brush size, Space+Drag = curvature"},
    {64, "Drag to twist"},                          {128, "Drag to move/rotate"},
    {256, "Drag to change size"},                   {512, "Drag to change falloff"},
    {1024, "Drag to change strength"}};
constexpr int c_nManipulatorFixedHandles = static_cast<int>(std::size(c_aManipulatorFixedHandles));
constexpr float c_fHandlePi = 3.14159265f;
} // namespace

CNodeManipulator::CNodeManipulator()
{
    for (int i = 0; i < c_nManipulatorFixedHandles; ++i)
    {
        SManipulatorHandle* pHandle = FixedHandle(i);
        pHandle->m_nShape = 4;
        pHandle->m_nFixedBit = c_aManipulatorFixedHandles[i].nBit;
        pHandle->m_strLabel = c_aManipulatorFixedHandles[i].szLabel;
    }
    m_hTwist.m_nSegments = 24;
    m_hTwist.m_fInnerRadius = 0.7f;
    m_hTwist.m_fOuterRadius = 0.85f;
    m_hTwist.m_fStartAngle = -c_fHandlePi / 8.0f;
    m_hTwist.m_fEndAngle = c_fHandlePi / 8.0f;
    m_hMoveRotate.m_fWorldDragScale = 2.5f;
    m_hBrushSize.m_bHasSecondAxis = true;
    m_hBrushFalloff.m_bHasSecondAxis = true;
    m_vecStrokePoints.reserve(1000);
}

CNodeManipulator::~CNodeManipulator()
{
    // Without an application object there is no settings scope to write into (library tests, batch tools); batch
    // work stores no preferences.
    if (QCoreApplication::instance() == nullptr || g_pSysApp == nullptr || g_pSysApp->IsBatchMode())
        return;
    QSettings settings;
    settings.setValue(c_szArtDirectorKey, m_nArtDirectorGizmo);
    settings.setValue(c_szBendGizmoKey, s_bBendGizmo);
}

void CNodeManipulator::ReadPreferences()
{
    if (QCoreApplication::instance() == nullptr || g_pSysApp == nullptr || g_pSysApp->IsBatchMode())
        return;
    const QSettings settings;
    if (settings.contains(c_szArtDirectorKey))
        m_nArtDirectorGizmo = settings.value(c_szArtDirectorKey).toInt();
    if (settings.contains(c_szBendGizmoKey))
        s_bBendGizmo = settings.value(c_szBendGizmoKey).toBool();
}

SManipulatorHandle* CNodeManipulator::FixedHandle(int nIndex)
{
    SManipulatorHandle* const apHandles[c_nManipulatorFixedHandles] = {
        &m_hBendPoint, &m_hRingX,      &m_hRingY,      &m_hRingZ,         &m_hSlideRange,    &m_hRangeSize,
        &m_hTwist,     &m_hMoveRotate, &m_hBrushSize,  &m_hBrushFalloff, &m_hBrushStrength};
    return nIndex >= 0 && nIndex < c_nManipulatorFixedHandles ? apHandles[nIndex] : nullptr;
}

CNode* CNodeManipulator::EditNode() const
{
    return m_pModel != nullptr ? m_pModel->m_pEditNode : nullptr;
}

std::string CNodeManipulator::GetPickPrompt(int ePickKind)
{
    if (ePickKind != 1)
        return std::string();
    if (m_ePickMode == 2)
        return "Pick a branch node to reveal associated vertices";
    if (m_ePickMode == 1)
        return "Pick a branch node to assign wind values";
    return std::string();
}

bool CNodeManipulator::IsHandleActive(const SManipulatorHandle& handle) const
{
    if (!handle.m_bEnabled)
        return false;
    switch (handle.m_nFixedBit)
    {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 32:
    case 64:
        return handle.m_bShown && m_bBendGizmoDrawn && (m_nEnabledFixedHandles & handle.m_nFixedBit) != 0;
    case 128:
        return handle.m_bShown;
    case 256:
    case 512:
    case 1024:
        return m_eFreehandTool == c_nPaintTool;
    case 0:
        break;
    default:
        return false;
    }
    if (m_eEditMode == c_nFreehandEdit)
        return false;
    if (m_eEditMode == c_nNodeEdit)
        return handle.m_pEditProperty != nullptr;
    // Generator edit: a handle with a target counts even when its lookup fails.
    return handle.m_nPropertyIndex >= 0 || handle.m_pDirectProperty != nullptr || handle.m_nForceEntryIndex >= 0;
}

void CNodeManipulator::SetGeneratorEditMode()
{
    if (m_eEditMode != c_nGeneratorEdit)
    {
        CNode* pNode = EditNode();
        g_pSysApp->RemoveControlPoints();
        m_eEditMode = c_nGeneratorEdit;
        g_pSysApp->SelectAll(false);
        if (pNode != nullptr)
            if (CGenerator* pGenerator = pNode->GetGenerator())
                pGenerator->SetSelected(true);
        RebuildHandles(nullptr, m_nMouseX, m_nMouseY, nullptr);
        g_pSysApp->RefreshPropertyBar(true, false);
    }
    g_pSysApp->RequestRedrawAll();
}

void CNodeManipulator::SetNodeEditMode(bool bKeepSelection)
{
    if (m_eEditMode != c_nNodeEdit)
    {
        m_bLoadBendRange = true;
        m_eEditMode = c_nNodeEdit;
        if (!bKeepSelection)
        {
            CNode* pNode = EditNode();
            g_pSysApp->SelectAll(false);
            if (pNode != nullptr)
            {
                m_pModel->SetEditNode(pNode);
                pNode->SetSelected(true);
            }
        }
        RebuildHandles(nullptr, m_nMouseX, m_nMouseY, nullptr);
        g_pSysApp->RefreshPropertyBar(true, false);
    }
    g_pSysApp->RequestRedrawAll();
}

void CNodeManipulator::SetFreehandEditMode()
{
    if (m_eEditMode != c_nFreehandEdit)
    {
        m_eEditMode = c_nFreehandEdit;
        CNode* pNode = EditNode();
        g_pSysApp->SelectAll(false);
        if (pNode != nullptr)
        {
            m_pModel->SetEditNode(pNode);
            pNode->SetSelected(true);
            RebuildHandles(nullptr, m_nMouseX, m_nMouseY, nullptr);
            if (m_eFreehandTool == c_nVertexEditTool)
            {
                pNode->EnsureEditData();
                if (CVertexEditor* pEditor = pNode->GetVertexEditor(m_nVertexEditSkin, m_nVertexEditLod, true);
                    pEditor != nullptr && m_pEditHelper != nullptr)
                {
                    m_pEditHelper->SetVertexEditor(pEditor);
                    pEditor->PlaceEditHelper(m_pEditHelper);
                }
            }
        }
        else
            RebuildHandles(nullptr, m_nMouseX, m_nMouseY, nullptr);
        g_pSysApp->RefreshPropertyBar(true, false);
    }
    g_pSysApp->RequestRedrawAll();
}

void CNodeManipulator::ChooseFreehandButton(int nButton)
{
    // Tool and paint mode of each button, in the pane's order; -1 keeps the paint mode.
    static constexpr int32_t c_aanButtons[8][2] = {{c_nBendTool, -1},      {c_nPaintTool, 0},     {c_nTrimTool, -1},
                                                   {c_nHandDrawTool, -1},  {c_nClickPlaceTool, -1},
                                                   {c_nVertexEditTool, -1}, {c_nPaintTool, 1},    {c_nPaintTool, 2}};
    if (nButton < 0 || nButton >= 8)
        return;
    m_eFreehandTool = c_aanButtons[nButton][0];
    if (c_aanButtons[nButton][1] >= 0)
        m_ePaintMode = c_aanButtons[nButton][1];
    if (m_pEditHelper != nullptr)
        m_pEditHelper->SetVertexEditor(nullptr);
}

void CNodeManipulator::ClearHandles()
{
    m_bDragging = false;
    m_pCurrentHandle = nullptr;
    m_vecHandles.clear();
}

void CNodeManipulator::EnableBrushHandles(bool bEnable)
{
    m_hBrushSize.m_bEnabled = bEnable;
    m_hBrushFalloff.m_bEnabled = bEnable;
    m_hBrushStrength.m_bEnabled = bEnable;
}

void CNodeManipulator::RebuildHandles(const std::vector<OxaDisplayObject*>* pSelection, int nX, int nY,
                                      const SViewState* pView)
{
    CNode* pNode = EditNode();
    bool bAllowed = true;
    if (pNode != nullptr)
    {
        const int nMode = pNode->GetManipulatorMode();
        if (nMode != 0 && nMode != 2)
        {
            ClearHandles();
            bAllowed = false;
        }
    }
    if (pView != nullptr)
        m_view = *pView;
    // The handle list changes below: nothing may point into it.
    if (m_eEditMode != c_nFreehandEdit)
        m_pCurrentHandle = nullptr;

    if (m_eEditMode == c_nGeneratorEdit)
    {
        m_vecHandles.clear();
        if (pNode != nullptr && pNode->IsPlaced())
            pNode->CreateManipulators(m_vecHandles);
    }
    else if (m_eEditMode == c_nNodeEdit)
    {
        m_vecHandles.clear();
        std::vector<OxaDisplayObject*> vecOwn;
        if (pSelection == nullptr && pNode != nullptr)
        {
            vecOwn.push_back(pNode);
            pSelection = &vecOwn;
        }
        // Anchor handles of selected nodes may be part of the selection: it is led by its first object that is not
        // such a handle.
        OxaDisplayObject* pLead = nullptr;
        if (pSelection != nullptr)
            for (OxaDisplayObject* pObject : *pSelection)
                if (pObject != nullptr && !pObject->IsHandleObject())
                {
                    pLead = pObject;
                    break;
                }
        if (bAllowed && pLead != nullptr && pLead->IsNode())
            for (OxaDisplayObject* pObject : *pSelection)
                if (pObject != nullptr && pObject->IsNode())
                    if (CNode* pSelected = static_cast<CNode*>(pObject); pSelected->IsPlaced())
                        pSelected->CreateManipulators(m_vecHandles);
    }
    else if (m_eFreehandTool == c_nVertexEditTool)
    {
        if (pNode != nullptr && pNode->HasEditableGeometry())
            pNode->EnsureEditData();
    }
    else if (m_eFreehandTool == c_nPaintTool)
    {
        if (pNode != nullptr && pNode != m_pBrushNode)
        {
            m_pBrushNode = pNode;
            if (pView != nullptr && PlaceBrushAtMouse(nX, nY, pView))
                return;
            m_vecBrushPosition = pNode->GetPosition();
            m_fBrushScale = pNode->GetBrushScale(m_vecBrushPosition, 0.0f, m_vecBrushNormal);
            m_bBrushPlaced = true;
            EnableBrushHandles(true);
        }
    }
}

void CNodeManipulator::UpdateHandles(const SViewState* pView, bool bKeepBendPoint)
{
    CNode* pNode = EditNode();
    if (pView != nullptr)
        m_view = *pView;
    if (pNode != nullptr && m_bLoadBendRange)
    {
        if (const SNodeEditData* pData = pNode->m_pEditData)
        {
            const int i = pData->m_nCurrentBendIndex;
            if (i > 0 && static_cast<size_t>(i) <= pData->m_vecBends.size())
            {
                const SFreehandBend& sBend = pData->m_vecBends[static_cast<size_t>(i - 1)];
                m_fRangeStart = sBend.m_fPivot;
                m_fRangeEnd = sBend.m_fGrab;
                m_fRangeWidth = m_fRangeEnd - m_fRangeStart;
                m_fCurvature = sBend.m_fCurvature;
            }
        }
        m_bLoadBendRange = false;
    }
    for (SManipulatorHandle* pHandle :
         {&m_hBendPoint, &m_hRingX, &m_hRingY, &m_hRingZ, &m_hSlideRange, &m_hRangeSize, &m_hTwist, &m_hMoveRotate})
        pHandle->m_pOwner = pNode;
    m_hMoveRotate.m_fWorldDragScale = 2.5f;
    m_hMoveRotate.m_bShown = false;
    const bool bBendTool = m_eEditMode == c_nFreehandEdit && m_eFreehandTool == c_nBendTool;

    // The move handle sits where the node leaves its parent.
    CNode* pParent = pNode != nullptr ? pNode->GetParentNode() : nullptr;
    if (pParent != nullptr)
    {
        m_hMoveRotate.m_fWorldDragScale = 0.1f * pParent->GetLength();
        if (m_view.m_bOrthographic)
            m_hMoveRotate.m_fWorldDragScale /= 10.0f;
        if ((m_eEditMode == c_nNodeEdit || bBendTool) && !pParent->IsAreaType() && !pNode->ModifiesParentGeometry())
        {
            bool bFound = false;
            if (pNode->TestState(CNode::c_uiStateParentGeneration))
            {
                m_hMoveRotate.m_vecPosition = pParent->GetPosition();
                bFound = true;
            }
            else
            {
                OxaMatrix3 matFrame;
                OxaMatrix3 matAttach;
                float fDistance = 0.0f;
                float fRadius = 0.0f;
                OxaVec3 vecPos;
                bFound = pParent->EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance,
                                                pNode->GetClampedStartPercent(), 0.0f, fRadius, nullptr, 0,
                                                pNode->GetGenerator(), 0);
                if (bFound)
                    m_hMoveRotate.m_vecPosition = vecPos;
            }
            m_hMoveRotate.m_bShown = bFound;
        }
    }

    SManipulatorHandle* const apBend[] = {&m_hBendPoint, &m_hRingX,     &m_hRingY, &m_hRingZ,
                                          &m_hSlideRange, &m_hRangeSize, &m_hTwist};
    if (!bBendTool || pNode == nullptr || !pNode->CanBend())
    {
        for (SManipulatorHandle* pHandle : apBend)
            pHandle->m_bShown = false;
        return;
    }

    // The bend point: kept, or where the mouse ray passes the spine.
    if (!m_bShowBendGizmo && !bKeepBendPoint)
    {
        OxaVec3 vecOrigin(0.0f, -10.0f, 0.0f);
        OxaVec3 vecFar(0.0f, 10.0f, 0.0f);
        OxaVec3 vecNear;
        OxaVec3 vecFarPoint;
        if (UnprojectWindowPoint(m_view, m_nMouseX, m_nMouseY, 0.0, vecNear) &&
            UnprojectWindowPoint(m_view, m_nMouseX, m_nMouseY, 1.0, vecFarPoint))
        {
            vecOrigin = vecNear;
            vecFar = vecFarPoint;
        }
        const float fParameter = pNode->GetBendParameterNearRay(vecOrigin, vecFar - vecOrigin);
        if (!(fParameter >= 0.0f && fParameter <= 1.0f))
            return;
        m_fRangeEnd = fParameter;
    }
    OxaVec3 vecBend;
    OxaVec3 vecPrevious;
    if (pNode->GetBendSpinePoint(m_fRangeEnd, 0.0f, vecBend))
    {
        m_hBendPoint.m_vecPosition = vecBend;
        m_hBendPoint.m_bShown = true;
        float fSecond = 0.0f;
        m_hBendPoint.m_fSize = pNode->GetAttachmentWidth(0, fSecond, m_fRangeEnd);
        if (!m_bDragging)
            m_vecBendPoint = vecBend;
        if (pNode->GetBendSpinePoint(m_fRangeEnd, -1.0f, vecPrevious))
        {
            // Range-size handle: 20 pixels off the spine, across it and the view.
            const OxaVec3 t = vecBend - vecPrevious;
            if (t.Length() > 0.0f)
            {
                OxaVec3 vecAcross = Cross(t, m_view.m_vecViewDirection);
                if (vecAcross.Length() > 0.0f)
                    vecAcross = vecAcross / vecAcross.Length();
                m_hRangeSize.m_vecPosition = vecBend + vecAcross * (20.0f * m_fWorldPerPixelBend);
                m_hRangeSize.m_fSize = 0.5f;
                m_hRangeSize.m_bShown = true;
            }
            OxaVec3 d = vecPrevious - vecBend;
            OxaMatrix3 matTwist;
            if (d.Length() > 0.0f)
            {
                d = d / d.Length();
                RotateFrameTowards(d, OxaVec3(0.0f, 0.0f, 1.0f), matTwist);
                matTwist.RotateZ(225.0f);
                matTwist.RotateY(90.0f);
            }
            m_hTwist.m_matFrame = matTwist;
        }
        m_hTwist.m_vecPosition = vecBend;
        m_hTwist.m_bShown = true;
    }
    if (!m_bDragging)
        m_fRangeStart = std::clamp(m_fRangeEnd - m_fRangeWidth, 0.0f, 1.0f);
    if (pNode->GetBendSpinePoint(m_fRangeStart, 0.0f, m_vecRangeStartPoint))
    {
        OxaMatrix3 matRings;
        OxaVec3 vecNext;
        if (g_pSysApp->IsLocalCoordinateSpace() && pNode->GetBendSpinePoint(m_fRangeStart, 1.0f, vecNext) &&
            (vecNext - m_vecRangeStartPoint).Length() > 0.0f)
        {
            OxaVec3 vecSpine = vecNext - m_vecRangeStartPoint;
            vecSpine = vecSpine / vecSpine.Length();
            RotateFrameTowards(vecSpine, OxaVec3(0.0f, 0.0f, 1.0f), matRings);
            const OxaVec3 vecFirst = pNode->m_matFrame.GetColumn(0);
            AlignFrameAroundAxis(vecFirst, matRings.GetColumn(0), matRings.GetColumn(2), matRings);
        }
        for (SManipulatorHandle* pRing : {&m_hRingX, &m_hRingY, &m_hRingZ})
        {
            pRing->m_matFrame = matRings;
            pRing->m_vecPosition = m_vecRangeStartPoint;
        }
    }
    m_vecSlidePolyline.clear();
    std::vector<OxaVec3> vecRange;
    pNode->GetBendRangePoints(m_fRangeStart, m_fRangeEnd, vecRange);
    for (const OxaVec3& vecPoint : vecRange)
        if (OxaVec3 vecWindow; ProjectWorldPoint(m_view, vecPoint, vecWindow))
            m_vecSlidePolyline.emplace_back(vecWindow.x, vecWindow.y, 0.0f);
    const bool bRings = m_bShowBendGizmo && s_bBendGizmo;
    m_hRingX.m_bShown = bRings;
    m_hRingY.m_bShown = bRings;
    m_hRingZ.m_bShown = bRings;
    m_hTwist.m_bShown = m_bShowBendGizmo;
    m_hSlideRange.m_bShown = m_bShowBendGizmo;
    m_hRangeSize.m_bShown = m_bShowBendGizmo;
}

bool CNodeManipulator::AcceptsPaintMode(const CNode& node, int nMode)
{
    switch (nMode)
    {
    case 0:
        return node.SupportsDisplacementPaint();
    case 1:
        return node.SupportsFeaturePaint();
    case 2:
        return node.SupportsVertexColorPaint();
    default:
        return false;
    }
}

bool CNodeManipulator::PlaceBrushAtMouse(int nX, int nY, const SViewState* pView)
{
    CNode* pNode = EditNode();
    if (pNode == nullptr || m_eFreehandTool != c_nPaintTool || !AcceptsPaintMode(*pNode, m_ePaintMode))
        return false;
    if (pView != nullptr)
        m_view = *pView;
    m_bBrushPlaced = false;
    EnableBrushHandles(false);
    OxaVec3 vecOrigin;
    OxaVec3 vecDirection;
    if (!GetWindowRay(m_view, nX, nY, vecOrigin, vecDirection) || !m_pModel->m_cEditRayCast.IsReady())
        return false;
    SRayCastHit sHit;
    SSkinVertex sVertex;
    if (!m_pModel->m_cEditRayCast.CastRay(vecOrigin, vecDirection, sHit, sVertex, nullptr))
        return false;
    m_vecBrushPosition = sHit.m_vecPoint;
    OxaVec2 vecUv;
    float fVScale = 1.0f;
    OxaVec3 vecNormal;
    if (pNode->GetPaintCoordinates(static_cast<int>(sHit.m_uiFirstIndex), vecUv, fVScale, vecNormal, sHit.m_fU,
                                   sHit.m_fV))
    {
        m_fBrushScale = pNode->GetBrushScale(m_vecBrushPosition, vecUv.y, m_vecBrushNormal);
        m_bBrushPlaced = true;
        EnableBrushHandles(true);
    }
    return m_bBrushPlaced;
}

void CNodeManipulator::FollowGeometryGroup()
{
    if (m_eEditMode != c_nFreehandEdit || m_eFreehandTool != c_nVertexEditTool || m_pModel == nullptr ||
        m_pModel->m_nCurrentGeometryGroup == m_nVertexEditSkin)
        return;
    m_nVertexEditSkin = m_pModel->m_nCurrentGeometryGroup;
    CNode* pNode = EditNode();
    if (pNode == nullptr)
        return;
    if (pNode->HasEditableGeometry())
        pNode->EnsureEditData();
    if (m_nVertexEditLod >= 0 && pNode->m_pEditData != nullptr && m_pEditHelper != nullptr)
        if (CVertexEditor* pEditor = pNode->GetVertexEditor(m_nVertexEditSkin, m_nVertexEditLod, false))
            m_pEditHelper->SetVertexEditor(pEditor);
}

void CNodeManipulator::OnNodePicked(OxaDisplayObject* pObject)
{
    if (pObject == nullptr)
        return;
    CNode* pNode = EditNode();
    CNode* pPicked = pObject->IsNode() ? static_cast<CNode*>(pObject) : nullptr;
    CVertexEditor* pEditor = nullptr;
    if (pNode != nullptr)
    {
        pNode->EnsureEditData();
        pEditor = pNode->GetVertexEditor(m_nVertexEditSkin, m_nVertexEditLod, true);
    }
    if (pEditor != nullptr && pPicked != nullptr)
    {
        const SGuid guidGenerator =
            pPicked->GetGenerator() != nullptr ? pPicked->GetGenerator()->GetGuid() : SGuid();
        const SGuid guidNode = pPicked->GetGuid();
        const size_t nVertices = pEditor->m_vecStates.size();
        if (pEditor->m_vecRigRecords.size() < nVertices)
            pEditor->m_vecRigRecords.resize(nVertices);
        if (m_ePickMode == 2)
        {
            g_pSysApp->SaveUndoState(pPicked, "Vertex selection", false);
            pEditor->m_bSoftSelection = false;
            pEditor->UpdateSoftSelection(true);
            pEditor->m_bEdited = true;
            for (size_t i = 0; i < nVertices; ++i)
            {
                SVertexState& sState = pEditor->m_vecStates[i];
                const SVertexRigRecord& sRig = pEditor->m_vecRigRecords[i];
                sState.fStrength = 0.0f;
                sState.bSelected = sRig.fAction == 2.0f && sRig.guidGenerator == guidGenerator &&
                                   sRig.guidNode == guidNode;
            }
            pEditor->UpdateSoftSelection(true);
            pEditor->m_bEdited = true;
            g_pSysApp->RefreshPropertyBar(true, false);
        }
        else if (m_ePickMode == 1)
        {
            g_pSysApp->SaveUndoState(pPicked, "Spine assignment", false);
            for (size_t i = 0; i < nVertices; ++i)
            {
                const SVertexState& sState = pEditor->m_vecStates[i];
                float fWeight = 0.0f;
                if (sState.bSelected)
                    fWeight = 1.0f;
                else if (pEditor->m_bSoftSelection && sState.fStrength > 0.0f)
                    fWeight = sState.fStrength;
                else
                    continue;
                pEditor->m_vecRigRecords[i] = SVertexRigRecord{guidGenerator, guidNode, fWeight, 2.0f};
            }
            pEditor->m_bEdited = true;
            pNode->InvalidateGeometry();
        }
    }
    g_pSysApp->RequestRedrawAll();
}
