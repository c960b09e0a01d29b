// Viewport layouts: the rectangles of the positions, the separator bars, the mouse mapped to the viewport under
// it, the cursors, and replacing the current viewport's projection.
#include <GL/glew.h>

#include "document/TreeDocument.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/Camera.h"
#include "tree_window/3d_display_system/Projection.h"
#include "widgets/DisplaySystemWidget.h"

#include <Qt>
#include <algorithm>

int C3dDisplaySystem::GetSplitX() const
{
    return static_cast<int>(static_cast<float>(m_nWidth) * m_fSplitX);
}

int C3dDisplaySystem::GetSplitY() const
{
    return static_cast<int>(static_cast<float>(m_nHeight) * m_fSplitY);
}

std::vector<int> C3dDisplaySystem::GetDrawingOrder() const
{
    switch (m_eLayout)
    {
    case LO_SINGLE:
        return {m_nCurrentViewport};
    case LO_FOUR:
        return {2, 0, 1, 3};
    case LO_TWO_HORIZONTAL:
        return {2, 3};
    case LO_TWO_VERTICAL:
        return {2, 0};
    default:
        return {};
    }
}

SViewportRect C3dDisplaySystem::GetViewportRect(int nPosition) const
{
    SViewportRect rect;
    if (m_eLayout == LO_SINGLE)
    {
        rect.m_nWidth = m_nWidth;
        rect.m_nHeight = m_nHeight;
        return rect;
    }
    const int nGap = m_usSeparatorHalfWidth + 1;
    const int nSplitX = GetSplitX();
    const int nSplitY = GetSplitY();
    const bool bSplitsX = m_eLayout == LO_FOUR || m_eLayout == LO_TWO_VERTICAL;
    const bool bSplitsY = m_eLayout == LO_FOUR || m_eLayout == LO_TWO_HORIZONTAL;
    const bool bRight = nPosition == 2 || nPosition == 3;
    const bool bUpper = nPosition == 0 || nPosition == 2;
    if (bSplitsX)
    {
        rect.m_nX = bRight ? nSplitX + nGap : 0;
        rect.m_nWidth = bRight ? m_nWidth - (nSplitX + nGap) : nSplitX - nGap;
    }
    else
    {
        rect.m_nWidth = m_nWidth;
    }
    if (bSplitsY)
    {
        rect.m_nY = bUpper ? nSplitY + nGap : 0;
        rect.m_nHeight = bUpper ? m_nHeight - (nSplitY + nGap) : nSplitY - nGap;
    }
    else
    {
        rect.m_nHeight = m_nHeight;
    }
    // Small windows with extreme splits leave no room: a negative size would become a huge unsigned viewport.
    rect.m_nWidth = std::max(rect.m_nWidth, 0);
    rect.m_nHeight = std::max(rect.m_nHeight, 0);
    return rect;
}

int C3dDisplaySystem::DetermineProjection(const OxaMouseState& mouseState)
{
    const int x = static_cast<int>(mouseState.GetRecord().vecPosition.x);
    const int y = static_cast<int>(mouseState.GetRecord().vecPosition.y);
    switch (m_eLayout)
    {
    case LO_SINGLE:
        return m_nSingleViewport;
    case LO_FOUR:
        if (x < GetSplitX())
            return y < GetSplitY() ? 1 : 0;
        return y < GetSplitY() ? 3 : 2;
    case LO_TWO_HORIZONTAL:
        return y < GetSplitY() ? 3 : 2;
    case LO_TWO_VERTICAL:
        return x >= GetSplitX() ? 2 : 0;
    default:
        m_pOwner->PrintError("Default reached in DetermineProjection( )\n");
        return 2;
    }
}

void C3dDisplaySystem::ConvertMouseToProjectionCoordinates(const OxaMouseState& mouseState, unsigned int& uiX,
                                                           unsigned int& uiY)
{
    const int x = static_cast<int>(mouseState.GetRecord().vecPosition.x);
    const int y = static_cast<int>(mouseState.GetRecord().vecPosition.y);
    const int nOffsetX = GetSplitX() + m_usSeparatorHalfWidth + 1;
    const int nOffsetY = GetSplitY() + m_usSeparatorHalfWidth + 1;
    const char* szLayout = nullptr;
    bool bShown = true;
    int nOutX = x;
    int nOutY = y;
    switch (m_eLayout)
    {
    case LO_SINGLE:
        break;
    case LO_FOUR:
        szLayout = " (LO_FOUR)";
        bShown = m_nCurrentViewport >= 0 && m_nCurrentViewport < c_nPositions;
        if (m_nCurrentViewport == 2 || m_nCurrentViewport == 3)
            nOutX = x - nOffsetX;
        if (m_nCurrentViewport == 0 || m_nCurrentViewport == 2)
            nOutY = y - nOffsetY;
        break;
    case LO_TWO_HORIZONTAL:
        szLayout = " (LO_TWO_HORIZONTAL)";
        bShown = m_nCurrentViewport == 2 || m_nCurrentViewport == 3;
        if (m_nCurrentViewport == 2)
            nOutY = y - nOffsetY;
        break;
    case LO_TWO_VERTICAL:
        szLayout = " (LO_TWO_VERTICAL)";
        bShown = m_nCurrentViewport == 0 || m_nCurrentViewport == 2;
        if (m_nCurrentViewport == 2)
            nOutX = x - nOffsetX;
        break;
    default:
        szLayout = "";
        bShown = false;
        break;
    }
    if (!bShown)
    {
        m_pOwner->PrintError("Default reached in ConvertMouseToProjectionCoordinates( )%s\n", szLayout);
        return;
    }
    uiX = static_cast<unsigned int>(nOutX);
    uiY = static_cast<unsigned int>(nOutY);
}

bool C3dDisplaySystem::HitTestSeparators(const OxaMouseState& mouseState, bool bHoverOnly)
{
    if (m_eLayout != LO_FOUR && m_eLayout != LO_TWO_HORIZONTAL && m_eLayout != LO_TWO_VERTICAL)
        return false;
    const int x = static_cast<int>(mouseState.GetRecord().vecPosition.x);
    const int y = static_cast<int>(mouseState.GetRecord().vecPosition.y);
    const int g = m_usSeparatorHalfWidth;
    const bool bOnVertical = m_eLayout != LO_TWO_HORIZONTAL && GetSplitX() - g <= x && x <= GetSplitX() + g;
    const bool bOnHorizontal = m_eLayout != LO_TWO_VERTICAL && GetSplitY() - g < y && y <= GetSplitY() + g;
    int nHit = 3;
    int nCursor = Qt::ArrowCursor;
    if (bOnVertical && bOnHorizontal)
    {
        nHit = 0;
        nCursor = Qt::SizeAllCursor;
    }
    else if (bOnVertical)
    {
        nHit = 2;
        nCursor = Qt::SplitHCursor;
    }
    else if (bOnHorizontal)
    {
        nHit = 1;
        nCursor = Qt::SplitVCursor;
    }
    if (!bHoverOnly)
        m_nSeparatorHit = nHit;
    if (nHit == 3)
        return false;
    m_pOwner->SetViewCursor(nCursor);
    return true;
}

void C3dDisplaySystem::SetViewport(int nX, int nY, int nWidth, int nHeight)
{
    if (CDisplaySystemWidget::HasDrawableSize())
    {
        glViewport(nX, nY, nWidth, nHeight);
        glScissor(nX, nY, nWidth, nHeight);
    }
    glEnable(GL_SCISSOR_TEST);
}

void C3dDisplaySystem::SetHandleCursor(int nHandle, int nUnused)
{
    m_pOwner->SetViewCursor(nHandle >= 1 && nHandle <= 17 ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void C3dDisplaySystem::CollectCameras(OxaDisplayObject* pObject)
{
    if (dynamic_cast<Oxa3dCamera*>(pObject) != nullptr)
        m_vecSceneCameras.push_back(pObject);
    for (OxaDisplayObject* pChild : pObject->GetChildren())
        CollectCameras(pChild);
}

void C3dDisplaySystem::SetActiveProjection(int nType, OxaDisplayObject* pCamera, const char* szName)
{
    CProjection*& pSlot = m_apProjections[m_nCurrentViewport];
    if (nType != CProjection::eCamera && nType != 6 && pSlot->GetProjectionType() == nType)
        return;
    const OxaBox boxExtents = pSlot->GetExtents();
    const bool bShowBackground = pSlot->m_bShowBackground;
    OxaGrid* pGrid = m_apGrids[m_nCurrentViewport];
    SViewportCamera* pView = m_apCameras[m_nCurrentViewport];
    // Replaces the projection; the framing of a new perspective view follows the selection when the last frame
    // counted any selected object.
    auto replace = [&pSlot](CProjection* pNew) {
        delete pSlot;
        pSlot = pNew;
    };
    auto frame = [this](bool bSelectionFirst) {
        if (bSelectionFirst && m_nSelectedObjects > 0)
            ZoomSelected(false);
        else
            ZoomAll(false);
    };
    switch (nType)
    {
    case CProjection::ePerspective:
        replace(CreateProjection(m_nCurrentViewport, CProjection::ePerspective));
        frame(true);
        break;
    case CProjection::eXYPlane:
    case CProjection::eXZPlane:
    case CProjection::eYZPlane:
        replace(CreateProjection(m_nCurrentViewport, nType));
        break;
    case CProjection::eCamera:
        if (Oxa3dCamera* pBound = dynamic_cast<Oxa3dCamera*>(pCamera); pBound != nullptr)
        {
            replace(new CCamera(pGrid, pView, pBound, -1));
            break;
        }
        m_vecSceneCameras.clear();
        for (OxaDisplayObject* pObject : m_vecDisplayObjects)
            CollectCameras(pObject);
        if (!m_vecSceneCameras.empty())
        {
            if (pSlot->GetProjectionType() != CProjection::eCamera)
                replace(new CCamera(pGrid, pView, dynamic_cast<Oxa3dCamera*>(m_vecSceneCameras.front()), -1));
            break;
        }
        if (pSlot->GetProjectionType() != CProjection::ePerspective)
            replace(CreateProjection(m_nCurrentViewport, CProjection::ePerspective));
        frame(false);
        break;
    case 6: {
        // The name is printed as given; a missing one prints empty rather than a null string.
        const char* szShown = szName != nullptr ? szName : "";
        g_pSysApp->Print("<alert>Deprecated FBX camera detected (%s). Re-import %s as a scene camera.\n", szShown,
                         szShown);
        replace(CreateProjection(m_nCurrentViewport, CProjection::ePerspective));
        frame(true);
        break;
    }
    default:
        g_pSysApp->Print("<error>[INTERNAL ERROR] Invalid projection type [%d]\n", nType);
        break;
    }
    pSlot->m_bShowBackground = bShowBackground;
    pSlot->SetExtents(boxExtents);
}

bool C3dDisplaySystem::CanNavigate()
{
    CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    Oxa3dCamera* pCamera = pProjection->GetCamera();
    if (pProjection->GetProjectionType() != CProjection::eCamera || pCamera == nullptr)
        return true;
    switch (pCamera->GetMovementMode())
    {
    case 2: // Locked
        return false;
    case 1: // Frozen: the view leaves the camera where it is and goes on as a perspective view
    {
        OxaMatrix4 matCamera;
        pCamera->GetMatrix(matCamera);
        ChangeProjection(m_nCurrentViewport, CProjection::ePerspective);
        CProjection* pPerspective = m_apProjections[m_nCurrentViewport];
        pPerspective->ZoomExtents(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), 1.0f);
        if (Oxa3dCamera* pOwn = pPerspective->GetCamera(); pOwn != nullptr)
        {
            pOwn->SetMatrix(matCamera);
            pOwn->CopyFrom(pCamera);
        }
        return true;
    }
    default:
        return true;
    }
}
