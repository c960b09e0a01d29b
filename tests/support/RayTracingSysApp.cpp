#include "RayTracingSysApp.h"

#include <embree3/rtcore.h>

CRayTracingSysApp::CRayTracingSysApp() : m_pDevice(rtcNewDevice(nullptr))
{
}

CRayTracingSysApp::~CRayTracingSysApp()
{
    rtcReleaseDevice(m_pDevice);
}
