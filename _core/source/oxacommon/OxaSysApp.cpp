#include "OxaSysApp.h"

#include "OxaVector.h"

OxaSysApp* g_pSysApp = nullptr;

OxaSysApp::~OxaSysApp() = default;

int OxaSysApp::ScalePixels(int nPixels)
{
    return static_cast<int>(static_cast<float>(nPixels) * GetDevicePixelRatio(true) + 0.5f);
}

float OxaSysApp::ScalePixelsF(float fPixels)
{
    return fPixels * GetDevicePixelRatio(true);
}

OxaVec3 OxaSysApp::GetLookVector()
{
    return OxaVec3(0.0f, 1.0f, 0.0f);
}

OxaVec3 OxaSysApp::GetViewPoint()
{
    return OxaVec3(0.0f, 0.0f, 0.0f);
}
