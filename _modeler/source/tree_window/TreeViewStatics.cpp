#include "tree_window/TreeViewStatics.h"

#include "oxacommon/OxaTexture.h"

#include <algorithm>

OxaTexture g_texTreeWindowIcon;
SImageRenderState g_sImageRenderState;
OxaTexture g_atexCameraIcons[3];

int CameraIconIndex(int nNavigationType, int nMinimum, int nMaximum)
{
    const int nIndex = std::max(nMinimum, std::min(nNavigationType, nMaximum));
    return nIndex >= 0 && nIndex <= 2 ? nIndex : -1;
}

OxaTexture* GetCameraIcon(int nNavigationType, int nMinimum, int nMaximum)
{
    const int nIndex = CameraIconIndex(nNavigationType, nMinimum, nMaximum);
    return nIndex < 0 ? nullptr : &g_atexCameraIcons[nIndex];
}

OxaVec3 ManipulatorHandleColor(int nAxis, int nActiveAxis)
{
    static const OxaVec3 s_avecAxes[3] = {g_vecViewAxisX, g_vecViewAxisY, g_vecViewAxisZ};
    if (nAxis == nActiveAxis)
        return g_vecViewHighlight;
    return nAxis >= 0 && nAxis < 3 ? s_avecAxes[nAxis] : g_vecViewOrigin;
}

SCopiedCameraView g_sCopiedCameraView;

void CopyCameraView(const OxaMatrix4& matCamera, const OxaVec3& vecPivot)
{
    g_sCopiedCameraView.m_matCamera = matCamera;
    g_sCopiedCameraView.m_vecPivot = vecPivot;
    g_sCopiedCameraView.m_bCopied = true;
}

bool IsPasteCameraEnabled(bool bPerspective)
{
    return bPerspective && g_sCopiedCameraView.m_bCopied;
}

bool g_bReversePanning = false;
bool g_bReverseRotating = false;
bool g_bReverseZooming = false;
