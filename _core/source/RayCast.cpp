#include "RayCast.h"

#include "OxaSysApp.h"
#include "Skin.h"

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

void CRayCast::Start(const CSkin* pSkin, int nKind, const char* szName)
{
    if ((m_ucState & c_ucStarted) != 0)
    {
        if (m_nKind == nKind)
            return;
        End();
    }
    RTCDevice pDevice = g_pSysApp != nullptr ? g_pSysApp->GetEmbreeDevice() : nullptr;
    if (pDevice == nullptr || pSkin == nullptr)
        return;
    const uint32_t uiTriangles = pSkin->m_pIndices != nullptr ? pSkin->m_uiNumIndices / 3 : 0;
    const uint32_t uiVertices = pSkin->m_pVertices != nullptr ? pSkin->m_uiNumVertices : 0;
#pragma omp critical(RayCastScene)
    {
        m_pScene = rtcNewScene(pDevice);
        if (uiTriangles > 0 && uiVertices > 0)
        {
            RTCGeometry pGeometry = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
            auto* pfPositions = static_cast<float*>(rtcSetNewGeometryBuffer(
                pGeometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), uiVertices));
            for (uint32_t i = 0; i < uiVertices; ++i)
            {
                const OxaVec4& vec = pSkin->m_pVertices[i].in_vPosition;
                pfPositions[3 * i] = vec.x;
                pfPositions[3 * i + 1] = vec.y;
                pfPositions[3 * i + 2] = vec.z;
            }
            auto* puiIndices = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(
                pGeometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(uint32_t), uiTriangles));
            // An index beyond the vertices would make Embree read outside the copy: such triangles are degenerated
            // onto vertex 0.
            for (uint32_t i = 0; i < 3 * uiTriangles; ++i)
                puiIndices[i] = pSkin->m_pIndices[i] < uiVertices ? pSkin->m_pIndices[i] : 0;
            rtcCommitGeometry(pGeometry);
            rtcAttachGeometry(m_pScene, pGeometry);
            rtcReleaseGeometry(pGeometry);
        }
        rtcCommitScene(m_pScene);
    }
    m_nKind = nKind;
    m_ucState = c_ucStarted;
    if (uiTriangles > 0 && uiVertices > 0)
        m_ucState |= c_ucHoldsGeometry;
}
