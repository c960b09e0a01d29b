#include "OxaSysApp.h"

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
