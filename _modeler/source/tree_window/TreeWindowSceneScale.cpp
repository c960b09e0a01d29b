// CTreeWindow::ApplySceneScale: after the model of the window was scaled as a whole, the view settings follow it,
// so that the 3D icons, the cameras and the clipping planes fit the scaled scene again.
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"

#include <algorithm>

// The undo state is saved before the first setting changes. The icon scale and the projections
// take the factor directly, while the clip distances are measured afresh from the scene's extents,
// so the model must already have its new size when this runs.
void CTreeWindow::ApplySceneScale(const std::string& strDescription, float fFactor)
{
    if (g_pSysApp != nullptr)
        g_pSysApp->SaveUndoState(this, strDescription.c_str(), false);

    if (OxaProperty* pIconScale = GetWindowProperty(1))
    {
        double dScaled = pIconScale->GetFloat() * static_cast<double>(fFactor);
        dScaled = std::clamp(dScaled, static_cast<double>(pIconScale->GetMinimum()),
                             static_cast<double>(pIconScale->GetMaximum()));
        // The comparison is made in float, so a scale already held at its limit is not written
        // again: with a maximum of 10, a value of 10 and a factor of 2, nothing is set.
        if (static_cast<float>(dScaled) != static_cast<float>(pIconScale->GetFloat()))
            pIconScale->SetAsFloat(dScaled);
    }

    C3dDisplaySystem& view = m_DisplaySystem;
    for (CProjection* pProjection : view.m_apProjections)
        if (pProjection != nullptr)
            pProjection->ApplySceneScale(fFactor);

    if (!view.m_vecDisplayObjects.empty())
    {
        view.m_boxSceneExtents = view.ComputeSceneExtents();
        const float fDiagonal = (view.m_boxSceneExtents.m_vecMax - view.m_boxSceneExtents.m_vecMin).Length();
        // Both distances follow the box diagonal: a diagonal of 100 gives about 0.1 and 1200. An
        // empty scene keeps its former distances.
        view.m_fNearClip = 0.001f * fDiagonal;
        view.m_fFarClip = 12.0f * fDiagonal;
    }
    for (SViewportCamera* pCamera : view.m_apCameras)
        if (pCamera != nullptr)
        {
            pCamera->m_bAutomaticClipping = view.m_bAutomaticClipping;
            pCamera->m_fClipNear =
                view.m_bAutomaticClipping ? view.m_fNearClip * view.m_fNearClipScale : view.m_fManualNearClip;
            pCamera->m_fClipFar = view.m_bAutomaticClipping ? view.m_fFarClip * view.m_fFarClipScale : view.m_fManualFarClip;
        }
}
