#pragma once
// CRayTracingSysApp: a recording host that answers GetEmbreeDevice with a ray-tracing device of its own,
// made when the host is made and released with it, so ray casters can build their scenes.
#include "RecordingSysApp.h"

class CRayTracingSysApp : public CRecordingSysApp
{
    public:
        CRayTracingSysApp();
        ~CRayTracingSysApp() override;
        CRayTracingSysApp(const CRayTracingSysApp&) = delete;
        CRayTracingSysApp& operator=(const CRayTracingSysApp&) = delete;

        RTCDeviceTy* GetEmbreeDevice() override { return m_pDevice; }

    private:
        RTCDeviceTy* m_pDevice;
};
