// Handle hover and dragging: which handle lies under the mouse (read from the outlines the last draw left), the
// press that grabs it with its undo steps, the drag steps that turn mouse motion into property values, node
// edits, bends, twists and brush settings, and the release. Everything works from the view's own matrices, so
// none of it needs a GL context; hover allocates nothing.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
OxaVec3 DragNormalised(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f ? v / fLength : v;
}

// The signed side of p against the edge a-b (the z of the cross product).
float HandleEdgeSide(const OxaVec3& a, const OxaVec3& b, float fX, float fY)
{
    return (b.x - a.x) * (fY - a.y) - (b.y - a.y) * (fX - a.x);
}

bool SameWindowPoint(const OxaVec3& a, const OxaVec3& b)
{
    return a.x == b.x && a.y == b.y;
}

// Inside or on an edge of the triangle; a triangle with two equal corners never holds the point.
bool InHandleTriangle(const OxaVec3& a, const OxaVec3& b, const OxaVec3& c, float fX, float fY)
{
    if (SameWindowPoint(a, b) || SameWindowPoint(b, c) || SameWindowPoint(a, c))
        return false;
    const float d1 = HandleEdgeSide(a, b, fX, fY);
    const float d2 = HandleEdgeSide(b, c, fX, fY);
    const float d3 = HandleEdgeSide(c, a, fX, fY);
    const bool bNegative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool bPositive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(bNegative && bPositive);
}

// The distance of (x, y) from the window segment a-b, clamped to its ends.
float HandleSegmentDistance(const OxaVec3& a, const OxaVec3& b, float fX, float fY)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float fLength2 = dx * dx + dy * dy;
    float t = fLength2 > 0.0f ? ((fX - a.x) * dx + (fY - a.y) * dy) / fLength2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - fX;
    const float ey = a.y + t * dy - fY;
    return std::sqrt(ex * ex + ey * ey);
}

// An amount that is not finite (a drag scale of 0 or a broken ray) changes nothing.
float FiniteAmount(float f)
{
    return std::isfinite(f) ? f : 0.0f;
}
} // namespace

bool CNodeManipulator::HitTestHandle(const SManipulatorHandle& handle, float fX, float fY, float /*fZ*/,
                                     OxaVec3& vecEdgeEnd, OxaVec3& vecEdgeStart)
{
    const std::vector<OxaVec3>& p = handle.m_vecOutline;
    const bool bStrip = handle.m_nShape == 4 || handle.m_nShape == 5;
    const bool bFan = handle.m_nShape == 6;
    if ((bStrip && p.size() < 4) || (bFan && p.size() < 3) || (!bStrip && !bFan))
        return false;
    for (size_t k = 0; k + 2 < p.size(); ++k)
    {
        const OxaVec3& a = bFan ? p[0] : p[k];
        if (bFan && k + 2 >= p.size())
            break;
        const OxaVec3& b = p[k + 1];
        const OxaVec3& c = p[k + 2];
        if (!InHandleTriangle(a, b, c, fX, fY))
            continue;
        vecEdgeEnd = p[k + 2];
        vecEdgeStart = p[k];
        if (handle.m_bFixedDragAxis || handle.m_nFixedBit == 128)
        {
            vecEdgeEnd = OxaVec3(handle.m_vecDragPointA.x, handle.m_vecDragPointA.y, 0.0f);
            vecEdgeStart = OxaVec3(handle.m_vecDragPointB.x, handle.m_vecDragPointB.y, 0.0f);
        }
        return true;
    }
    return false;
}

void CNodeManipulator::GetMouseRay(int nX, int nY, const SViewState& view, OxaVec3& vecNear, OxaVec3& vecFar) const
{
    if (!UnprojectWindowPoint(view, nX, nY, 0.0, vecNear) || !UnprojectWindowPoint(view, nX, nY, 1.0, vecFar))
    {
        vecNear = OxaVec3(0.0f, -10.0f, 0.0f);
        vecFar = OxaVec3(0.0f, 10.0f, 0.0f);
    }
}

OxaVec3 CNodeManipulator::IntersectMouseRayWithPlane(int nX, int nY, const float afPlane[4],
                                                     const SViewState& view) const
{
    OxaVec3 vecNear;
    OxaVec3 vecFar;
    if (!UnprojectWindowPoint(view, nX, nY, 0.0, vecNear) || !UnprojectWindowPoint(view, nX, nY, 1.0, vecFar))
        return OxaVec3(0.0f, 0.0f, 0.0f);
    const OxaVec3 vecDirection = DragNormalised(vecFar - vecNear);
    const OxaVec3 n(afPlane[0], afPlane[1], afPlane[2]);
    const float s = Dot(n, vecDirection);
    if (s != 0.0f)
    {
        const float d = -(Dot(n, vecNear) + afPlane[3]) / s;
        if (d > 0.0f)
            return vecNear + vecDirection * d;
    }
    return OxaVec3(0.0f, 0.0f, 0.0f);
}

OxaVec3 CNodeManipulator::ClosestPointOnLineToMouseRay(const SViewState& view, const OxaVec3 aLine[2], int nX,
                                                       int nY) const
{
    OxaVec3 vecNear;
    OxaVec3 vecFar;
    const bool bNear = UnprojectWindowPoint(view, nX, nY, 0.0, vecNear);
    const bool bFar = UnprojectWindowPoint(view, nX, nY, 1.0, vecFar);
    if (!bNear || !bFar)
    {
        g_pSysApp->Print("<warning> Failed to compute property manipulation data %d %d\n", bNear ? 1 : 0,
                         bFar ? 1 : 0);
        return OxaVec3(0.0f, 0.0f, 0.0f);
    }
    const OxaVec3 r = DragNormalised(vecFar - vecNear);
    const OxaVec3 u = DragNormalised(aLine[1] - aLine[0]);
    const OxaVec3 c = Cross(u, r);
    const float fC2 = Dot(c, c);
    if ((u.x == r.x && u.y == r.y && u.z == r.z) || (u.x == -r.x && u.y == -r.y && u.z == -r.z) || fC2 <= 0.0f)
        return aLine[0];
    const OxaVec3 w = vecNear - aLine[0];
    return aLine[0] + u * (Dot(Cross(w, r), c) / fC2);
}

bool CNodeManipulator::IsCurrentHandleValid() const
{
    const SManipulatorHandle* p = m_pCurrentHandle;
    if (p == nullptr)
        return false;
    if (!m_vecHandles.empty() && p >= m_vecHandles.data() && p < m_vecHandles.data() + m_vecHandles.size())
        return true;
    for (const SManipulatorHandle* pFixed :
         {&m_hBendPoint, &m_hRingX, &m_hRingY, &m_hRingZ, &m_hSlideRange, &m_hRangeSize, &m_hTwist, &m_hMoveRotate,
          &m_hBrushSize, &m_hBrushFalloff, &m_hBrushStrength})
        if (p == pFixed)
            return true;
    return false;
}

OxaProperty* CNodeManipulator::ResolveHandleTarget(const SManipulatorHandle& handle) const
{
    if (m_eEditMode != c_nGeneratorEdit)
        return handle.m_pEditProperty;
    if (handle.m_pDirectProperty != nullptr)
        return handle.m_pDirectProperty;
    CGenerator* pGenerator = handle.m_pOwner != nullptr ? handle.m_pOwner->GetGenerator() : nullptr;
    if (pGenerator == nullptr)
        return nullptr;
    if (handle.m_nPropertyIndex >= 0)
        return pGenerator->GetPropertyByIndex(static_cast<uint32_t>(handle.m_nPropertyIndex));
    if (handle.m_nForceEntryIndex >= 0 &&
        static_cast<size_t>(handle.m_nForceEntryIndex) < pGenerator->m_vecForceRecords.size())
        return pGenerator->m_vecForceRecords[static_cast<size_t>(handle.m_nForceEntryIndex)].m_pStrength;
    return nullptr;
}

void CNodeManipulator::SetDragAxes(const SManipulatorHandle& handle, const OxaVec3& vecEdgeEnd,
                                   const OxaVec3& vecEdgeStart)
{
    // W(p): the midpoint of the near and far unprojections of the window point.
    const auto world = [this](float fX, float fY) {
        OxaVec3 vecNear;
        OxaVec3 vecFar;
        if (!UnprojectWindowPoint(m_view, fX, fY, 0.0, vecNear) || !UnprojectWindowPoint(m_view, fX, fY, 1.0, vecFar))
            return OxaVec3(0.0f, 0.0f, 0.0f);
        return (vecNear + vecFar) * 0.5f;
    };
    m_lineDragAxis[0] = world(vecEdgeStart.x, vecEdgeStart.y);
    m_lineDragAxis[1] = world(vecEdgeEnd.x, vecEdgeEnd.y);
    if (!handle.m_bHasSecondAxis)
        return;
    if (&handle == &m_hMoveRotate)
    {
        m_lineDragAxis2[0] = world(handle.m_vecSecondAxisB.x, handle.m_vecSecondAxisB.y);
        m_lineDragAxis2[1] = world(handle.m_vecSecondAxisA.x, handle.m_vecSecondAxisA.y);
    }
    else
    {
        // The edge turned by 90 degrees about the window origin: across axis 1 on screen.
        m_lineDragAxis2[0] = world(vecEdgeStart.y, -vecEdgeStart.x);
        m_lineDragAxis2[1] = world(vecEdgeEnd.y, -vecEdgeEnd.x);
    }
}

SManipulatorHandle* CNodeManipulator::FindHandleAt(float fX, float fY)
{
    SManipulatorHandle* pTaken = nullptr;
    OxaVec3 vecEnd;
    OxaVec3 vecStart;
    OxaVec3 vecTakenEnd;
    OxaVec3 vecTakenStart;
    const auto test = [&](SManipulatorHandle& handle) {
        if (IsHandleActive(handle) && handle.m_bPickable && !handle.m_bCulled &&
            HitTestHandle(handle, fX, fY, 0.0f, vecEnd, vecStart))
        {
            pTaken = &handle;
            vecTakenEnd = vecEnd;
            vecTakenStart = vecStart;
        }
    };
    if (m_nArtDirectorGizmo == 0)
        for (SManipulatorHandle& handle : m_vecHandles)
            test(handle);
    for (SManipulatorHandle* pHandle : {&m_hTwist, &m_hMoveRotate, &m_hBrushSize, &m_hBrushFalloff, &m_hBrushStrength})
        test(*pHandle);

    if (m_bBendGizmoDrawn)
    {
        SManipulatorHandle* pBend = nullptr;
        for (SManipulatorHandle* pHandle : {&m_hBendPoint, &m_hRangeSize})
            if (IsHandleActive(*pHandle) && !pHandle->m_bCulled &&
                HitTestHandle(*pHandle, fX, fY, 0.0f, vecEnd, vecStart))
            {
                pBend = pHandle;
                break;
            }
        if (pBend == nullptr && m_bShowBendGizmo)
        {
            for (size_t k = 0; k + 1 < m_vecSlidePolyline.size(); ++k)
                if (HandleSegmentDistance(m_vecSlidePolyline[k], m_vecSlidePolyline[k + 1], fX, fY) <= 10.0f &&
                    IsHandleActive(m_hSlideRange))
                {
                    pBend = &m_hSlideRange;
                    vecEnd = m_vecSlidePolyline[k + 1];
                    vecStart = m_vecSlidePolyline[k];
                    break;
                }
            for (SManipulatorHandle* pRing : {&m_hRingX, &m_hRingY, &m_hRingZ})
            {
                if (!s_bBendGizmo || !IsHandleActive(*pRing))
                    continue;
                const std::vector<OxaVec3>& p = pRing->m_vecOutline;
                for (size_t k = 0; k + 1 < p.size() && k + 1 < pRing->m_vecWorldOutline.size(); ++k)
                    if (Dot(pRing->m_vecWorldOutline[k] - pRing->m_vecPosition, m_view.m_vecViewDirection) <= 0.0f &&
                        HandleSegmentDistance(p[k], p[k + 1], fX, fY) <= 10.0f)
                    {
                        pBend = pRing;
                        vecEnd = p[k + 1];
                        vecStart = p[k];
                        break;
                    }
            }
        }
        if (pBend != nullptr)
        {
            pTaken = pBend;
            vecTakenEnd = vecEnd;
            vecTakenStart = vecStart;
        }
    }
    if (pTaken != nullptr)
        SetDragAxes(*pTaken, vecTakenEnd, vecTakenStart);
    return pTaken;
}

bool CNodeManipulator::UpdateAtMouse(int nX, int nY, const SViewState* pView)
{
    m_nMouseX = nX;
    m_nMouseY = nY;
    FollowGeometryGroup();
    if (pView != nullptr)
        m_view = *pView;
    if (EditNode() == nullptr)
        return false;
    if (m_eEditMode == c_nFreehandEdit)
    {
        if (m_eFreehandTool == c_nPaintTool && g_pSysApp->IsSpaceDown())
            return PlaceBrushAtMouse(nX, nY, &m_view);
        if (m_eFreehandTool == c_nVertexEditTool)
            return true;
        if (m_eFreehandTool != c_nPaintTool && m_eFreehandTool != c_nBendTool)
            return false;
    }
    m_bShowBendGizmo = !g_pSysApp->IsControlDown();
    UpdateHandles(&m_view, false);
    if (m_bDragging)
        return false;
    SManipulatorHandle* pTaken = FindHandleAt(static_cast<float>(nX), static_cast<float>(nY));
    if (pTaken != m_pCurrentHandle || (pTaken != nullptr && pTaken->m_nFixedBit == 0 && pTaken->m_nShape == 0))
    {
        m_pCurrentHandle = pTaken;
        return true;
    }
    return m_hBendPoint.m_bShown;
}

void CNodeManipulator::ShowHandleHelp(const SManipulatorHandle* pHandle)
{
    OxaProperty* pProperty = pHandle != nullptr ? ResolveHandleTarget(*pHandle) : nullptr;
    g_pSysApp->ShowPropertyHelp(pProperty != nullptr ? pProperty->GetDisplayName() : std::string());
}

void CNodeManipulator::BeginHandleDrag(int nX, int nY, const SViewState* pView)
{
    if (g_pSysApp->IsManipulationSuspended() || !IsCurrentHandleValid())
        return;
    m_bFirstMove = true;
    m_bShowReadout = false;
    if (pView != nullptr)
        m_view = *pView;
    const bool bWasDragging = m_bDragging;
    m_bDragging = true;
    m_nMouseX = nX;
    m_nMouseY = nY;
    SManipulatorHandle& handle = *m_pCurrentHandle;
    CNode* pNode = EditNode();
    if (pNode != nullptr)
    {
        const int nBit = handle.m_nFixedBit;
        if (nBit == 1 || nBit == 2 || nBit == 4 || nBit == 8)
        {
            const OxaVec3 n = DragNormalised(Cross(m_view.m_vecCameraRight, m_view.m_vecCameraUp));
            m_planeBendDrag[0] = n.x;
            m_planeBendDrag[1] = n.y;
            m_planeBendDrag[2] = n.z;
            m_planeBendDrag[3] = -Dot(n, handle.m_vecPosition);
            pNode->GetBendSpinePoint(m_fRangeStart, 0.0f, m_vecRangeStartPoint);
            pNode->GetBendSpinePoint(m_fRangeEnd, 0.0f, m_vecBendPoint);
            m_vecBendTarget = m_vecBendPoint;
            m_bFirstBendStep = true;
            m_matDragFrame = handle.m_matFrame;
            m_matDragFrameInverse = handle.m_matFrame;
            m_matDragFrameInverse.Invert();
            m_nEnabledFixedHandles = nBit | 17;
        }
        else if (nBit == 16 || nBit == 32)
        {
            OxaVec3 vecNear;
            OxaVec3 vecFar;
            GetMouseRay(nX, nY, m_view, vecNear, vecFar);
            const float t = pNode->GetBendParameterNearRay(vecNear, vecFar - vecNear);
            if (nBit == 16)
            {
                m_fGrabParameter = t;
                m_fGrabRangeStart = m_fRangeStart;
                m_fGrabRangeEnd = m_fRangeEnd;
            }
            else
            {
                m_fGrabSizeParameter = t;
                m_fGrabSizeRangeEnd = m_fRangeEnd;
            }
            m_bFirstBendStep = true;
            m_nEnabledFixedHandles = 255;
        }
        else if (nBit == 64)
        {
            m_bFirstBendStep = true;
            m_nEnabledFixedHandles = 64;
        }
        else if (nBit == 128)
            m_nEnabledFixedHandles = 128;
    }
    if (!bWasDragging && !m_vecHandles.empty() && m_vecHandles.front().m_pOwner != nullptr && m_pModel != nullptr &&
        m_pModel->m_pEditNode != nullptr && m_pModel->m_bIsolateEditNode)
        m_pModel->ShowOnlyNodes({m_pModel->m_pEditNode}, 1);
    m_vecDragPoint = ClosestPointOnLineToMouseRay(m_view, m_lineDragAxis, nX, nY);
    m_vecDragPoint2 = ClosestPointOnLineToMouseRay(m_view, m_lineDragAxis2, nX, nY);

    // One undo step per press, never per drag step.
    const bool bTarget = handle.m_nPropertyIndex >= 0 || handle.m_nForceEntryIndex >= 0 ||
                         handle.m_pDirectProperty != nullptr;
    ShowHandleHelp(&handle);
    if (m_eEditMode == c_nGeneratorEdit && bTarget)
    {
        if (handle.m_pOwner != nullptr && handle.m_pOwner->GetGenerator() != nullptr)
        {
            const std::string strLabel = "Edit '" + handle.m_strLabel + "'";
            g_pSysApp->SaveUndoState(handle.m_pOwner->GetGenerator(), strLabel.c_str(), false);
        }
    }
    // The bend tool's own handles leave the step to the node, which records "Bend" with its first bend.
    else if (&handle != &m_hTwist &&
             !(m_eEditMode == c_nFreehandEdit && m_eFreehandTool == c_nBendTool && handle.m_nFixedBit != 0))
        for (const SManipulatorHandle& other : m_vecHandles)
            if (other.m_pOwner != nullptr)
                g_pSysApp->SaveUndoState(other.m_pOwner, "node manipulation", false);
}

void CNodeManipulator::EndHandleDrag()
{
    m_nEnabledFixedHandles = 255;
    const bool bWasDragging = m_bDragging;
    m_bDragging = false;
    m_pCurrentHandle = nullptr;
    if (bWasDragging && !m_vecHandles.empty() && m_vecHandles.front().m_pOwner != nullptr && m_pModel != nullptr &&
        m_pModel->m_pEditNode != nullptr && m_pModel->m_bIsolateEditNode)
        m_pModel->ShowAllNodes();
}

void CNodeManipulator::ApplyNodeHandleAmount(float fAmount)
{
    SManipulatorHandle& current = *m_pCurrentHandle;
    const auto addTo = [](OxaProperty& property, float fDelta, bool bClamp) -> float {
        if (property.IsSplineProperty())
        {
            CSplineProperty& spline = static_cast<CSplineProperty&>(property);
            const float fNew = spline.m_fValue + fDelta;
            if (std::isfinite(fNew) && fNew != spline.m_fValue)
            {
                spline.m_fValue = fNew;
                spline.NotifyValuesChanged();
                spline.SetChanged(true);
                spline.NotifyValuesChanged();
            }
            return spline.m_fValue;
        }
        const double dOld = property.GetFloat();
        double dNew = dOld + fDelta;
        if (bClamp)
            dNew = std::clamp(dNew, static_cast<double>(property.GetMinimum()),
                              static_cast<double>(property.GetMaximum()));
        if (std::isfinite(dNew) && dNew != dOld)
            property.SetAsFloat(dNew);
        return static_cast<float>(property.GetFloat());
    };
    if (m_eEditMode != c_nGeneratorEdit)
    {
        OxaProperty* pTarget = current.m_pEditProperty;
        const std::string strName = pTarget != nullptr ? pTarget->GetName() : std::string();
        const SGuid guidType = current.m_pOwner != nullptr ? current.m_pOwner->GetTypeGuid() : SGuid();
        for (SManipulatorHandle& handle : m_vecHandles)
        {
            if (handle.m_pEditProperty == nullptr || handle.m_pOwner == nullptr)
                continue;
            if (&handle != &current &&
                (handle.m_pEditProperty->GetName() != strName || handle.m_pOwner->GetTypeGuid() != guidType))
                continue;
            if (handle.m_pOwner->IsSubDSkin() && m_pModel != nullptr)
                m_pModel->MarkSubDCagesDirty(handle.m_pOwner->GetGenerator());
            const float fValue = addTo(*handle.m_pEditProperty, fAmount, false);
            if (&handle == &current)
            {
                m_strReadoutLabel = current.m_strLabel + " (offset)";
                m_fReadoutValue = fValue;
                m_bShowReadout = true;
            }
        }
    }
    else if (OxaProperty* pTarget = ResolveHandleTarget(current))
    {
        const double dOld = pTarget->GetFloat();
        float fValue = 0.0f;
        if (pTarget->IsSplineProperty())
            fValue = addTo(*pTarget, fAmount, false);
        else
        {
            const double dNew = std::clamp(dOld + fAmount, static_cast<double>(pTarget->GetMinimum()),
                                           static_cast<double>(pTarget->GetMaximum()));
            if (std::isfinite(dNew) && dNew != dOld)
            {
                pTarget->SetAsFloat(dNew);
                pTarget->SetChanged(true);
                if (OxaPropertyContainer* pOwner = pTarget->GetOwner())
                    pOwner->NotifyPropertyChanged(pOwner->IsActionProperty(pTarget) ? OxaPropertyContainer::eNotifyAction
                                                                                    : OxaPropertyContainer::eNotifyDirty,
                                                  pTarget);
            }
            fValue = static_cast<float>(pTarget->GetFloat());
        }
        m_strReadoutLabel = current.m_strLabel;
        m_fReadoutValue = fValue;
        m_bShowReadout = true;
        UpdateHandles(&m_view, true);
    }
    g_pSysApp->RequestRedrawAll();
}

bool CNodeManipulator::DragHandle(int nX, int nY, int nDeltaX, int nDeltaY)
{
    m_nMouseX = nX;
    m_nMouseY = nY;
    CNode* pNode = EditNode();
    if (pNode == nullptr || !IsCurrentHandleValid())
        return false;
    m_bShowReadout = false;
    SManipulatorHandle& handle = *m_pCurrentHandle;

    OxaVec3 vecNear;
    OxaVec3 vecFar;
    GetMouseRay(nX, nY, m_view, vecNear, vecFar);
    const float t = pNode->GetBendParameterNearRay(vecNear, vecFar - vecNear);

    // The four amounts: world and pixel travel along each axis, signed by the direction relative to the axis.
    const float fMouse = std::sqrt(static_cast<float>(nDeltaX * nDeltaX + nDeltaY * nDeltaY));
    const auto amounts = [&](const OxaVec3 aAxis[2], OxaVec3& vecLast, float& fWorld, float& fPixel) {
        const OxaVec3 P = ClosestPointOnLineToMouseRay(m_view, aAxis, nX, nY);
        const OxaVec3 vecTravel = P - vecLast;
        const float fSign = Dot(vecTravel, aAxis[1] - aAxis[0]) < 0.0f ? -1.0f : 1.0f;
        fWorld = handle.m_fWorldDragScale != 0.0f ? FiniteAmount(fSign * vecTravel.Length() / handle.m_fWorldDragScale) : 0.0f;
        fPixel = handle.m_fPixelDragScale != 0.0f ? FiniteAmount(fSign * fMouse / handle.m_fPixelDragScale) : 0.0f;
        vecLast = P;
        return P;
    };
    float fWorld1 = 0.0f;
    float fPixel1 = 0.0f;
    float fWorld2 = 0.0f;
    float fPixel2 = fMouse;
    const OxaVec3 P1 = amounts(m_lineDragAxis, m_vecDragPoint, fWorld1, fPixel1);
    if (handle.m_bHasSecondAxis)
        amounts(m_lineDragAxis2, m_vecDragPoint2, fWorld2, fPixel2);
    if (m_bFirstMove)
    {
        m_vecDragStart = P1;
        m_bFirstMove = false;
    }
    UpdateHandles(&m_view, true);

    if (!(pNode->IsDisplayable(true) || (m_eEditMode == c_nGeneratorEdit && pNode->IsBatched())))
        return false;
    const bool bBendTool = m_eEditMode == c_nFreehandEdit && m_eFreehandTool == c_nBendTool;
    const bool bSpace = g_pSysApp->IsSpaceDown();
    // The signed world distance from the drag start to P1 along axis 1.
    const auto alongAxis = [&]() {
        const OxaVec3 u = DragNormalised(m_lineDragAxis[1] - m_lineDragAxis[0]);
        return FiniteAmount(Dot(P1 - m_vecDragStart, u));
    };
    switch (handle.m_nFixedBit)
    {
    case 1:
    {
        if (!bBendTool)
            return false;
        const OxaVec3 h = IntersectMouseRayWithPlane(nX, nY, m_planeBendDrag, m_view);
        UpdateHandles(&m_view, true);
        const bool bFirst = m_bFirstBendStep;
        pNode->ApplyBend(m_vecBendTarget, h, bFirst, bSpace, m_fRangeStart, m_fRangeEnd, m_fCurvature);
        UpdateHandles(&m_view, true);
        if (bFirst)
            g_pSysApp->UpdateFreehandPane();
        m_bFirstBendStep = false;
        return true;
    }
    case 2:
    case 4:
    case 8:
    {
        if (!bBendTool)
            return false;
        float fDegrees = alongAxis();
        if (m_view.m_bOrthographic)
            fDegrees *= 5.0f;
        OxaVec3 v = TransformByMatrix3x3(m_vecBendTarget - m_vecRangeStartPoint, m_matDragFrameInverse);
        OxaMatrix3 matTurn;
        if (handle.m_nFixedBit == 2)
            matTurn.RotateX(fDegrees);
        else if (handle.m_nFixedBit == 4)
            matTurn.RotateY(fDegrees);
        else
            matTurn.RotateZ(fDegrees);
        v = TransformByMatrix3x3(TransformByMatrix3x3(v, matTurn), m_matDragFrame);
        pNode->ApplyBend(m_vecBendTarget, m_vecRangeStartPoint + v, m_bFirstBendStep, false, m_fRangeStart,
                         m_fRangeEnd, m_fCurvature);
        m_bFirstBendStep = false;
        UpdateHandles(&m_view, true);
        return true;
    }
    case 16:
    {
        if (!bBendTool)
            return false;
        const float d = t - m_fGrabParameter;
        float fStart = m_fGrabRangeStart + d;
        float fEnd = m_fGrabRangeEnd + d;
        if (fStart < 0.0f)
        {
            fStart = 0.0f;
            fEnd = m_fGrabRangeEnd - m_fGrabRangeStart;
        }
        else if (fEnd > 1.0f)
        {
            fStart = m_fGrabRangeStart - m_fGrabRangeEnd + 1.0f;
            fEnd = 1.0f;
        }
        if (std::isfinite(fStart) && std::isfinite(fEnd))
        {
            m_fRangeStart = fStart;
            m_fRangeEnd = fEnd;
        }
        UpdateHandles(&m_view, true);
        return true;
    }
    case 32:
        if (!bBendTool)
            return false;
        if (bSpace)
            m_fCurvature = std::clamp(m_fCurvature - 0.01f * fWorld1, 0.0f, 1.0f);
        else
        {
            const float fWidth = std::clamp(m_fGrabSizeRangeEnd - m_fRangeStart + FiniteAmount(t - m_fGrabSizeParameter),
                                            0.0f, 1.0f);
            m_fRangeWidth = fWidth;
            m_fRangeEnd = m_fRangeStart + fWidth;
            UpdateHandles(&m_view, true);
        }
        m_bBrushSettingsChanged = true;
        return true;
    case 64:
        if (!bBendTool)
            return false;
        pNode->ApplyTwist(m_bFirstBendStep, m_fRangeStart, m_fRangeEnd, alongAxis(), m_fCurvature);
        m_bFirstBendStep = false;
        return true;
    case 128:
    {
        SNodeEditPropertySet* pSet = nullptr;
        pNode->PrepareForNodeEdit();
        pSet = pNode->m_pNodeEditProperties;
        if (pSet != nullptr && m_fWorldPerPixelMove > 0.0f)
            if (OxaProperty* pRotation = pSet->m_apPlacement[CNode::ePlacementEditRotation])
            {
                const double dNew = pRotation->GetFloat() - 0.5 * fWorld2 * m_fWorldPerPixelMove;
                if (std::isfinite(dNew))
                    pRotation->SetAsFloat(dNew);
            }
        const float v = pNode->GetPlacementOffset(CNode::ePlacementEditPosition);
        pNode->PrepareForNodeEdit();
        pSet = pNode->m_pNodeEditProperties;
        if (pSet != nullptr)
            if (OxaProperty* pPosition = pSet->m_apPlacement[CNode::ePlacementEditPosition])
            {
                const double dNew = v + 0.25 * fWorld1 * m_fWorldPerPixelMove;
                if (std::isfinite(dNew))
                    pPosition->SetAsFloat(dNew);
            }
        return true;
    }
    case 256:
        m_fBrushSize = std::clamp(m_fBrushSize + 0.002f * fPixel2, 0.0f, 1.0f);
        m_bBrushSettingsChanged = true;
        return true;
    case 512:
        m_fBrushFalloff = std::clamp(m_fBrushFalloff - 0.002f * fPixel2, 0.0f, 1.0f);
        m_bBrushSettingsChanged = true;
        return true;
    case 1024:
        m_fBrushStrength = std::clamp(m_fBrushStrength + 0.002f * fPixel1, 0.0f, 1.0f);
        m_bBrushSettingsChanged = true;
        return true;
    case 0:
        break;
    default:
        return false;
    }

    // A node handle.
    if (!m_bDragging || m_nArtDirectorGizmo != 0 || handle.m_bNoDrag ||
        (m_eEditMode != c_nGeneratorEdit && handle.m_pEditProperty == nullptr))
        return false;
    if (!g_pSysApp->MouseAction(0))
        return true;
    ApplyNodeHandleAmount(handle.m_bUsePixelTravel ? fPixel1 : fWorld1);
    return true;
}
