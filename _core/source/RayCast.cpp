#include "RayCast.h"

#include <embree3/rtcore.h>

CRayCast::~CRayCast()
{
    End();
}

void CRayCast::End()
{
    if (m_pScene)
        rtcReleaseScene(m_pScene);
    m_pScene = nullptr;
    m_ucState = 0;
    m_vecFoundTriangles.clear();
}
