#pragma once
// The nearest hit of one ray against a force's scene or an obstruction superscene, as the force queries
// read it: distance, ids and the geometric normal carried into world space by the hit instance's frame.
#include "oxacommon/OxaVector.h"

#include <cstdint>

struct RTCSceneTy;

struct SForceRayHit
{
        float m_fDistance = 0.0f;
        OxaVec3 m_vecNormal;                    // world space, normalised
        uint32_t m_uiPrimId = 0xFFFFFFFFu;
        uint32_t m_uiGeomId = 0xFFFFFFFFu;      // inside the instanced scene when the hit went through one
        uint32_t m_uiInstanceId = 0xFFFFFFFFu;  // the instance's geometry id in the scene cast at; none: ~0
        RTCSceneTy* m_pHitScene = nullptr;      // the scene that holds the hit geometry
        float m_fU = 0.0f;
        float m_fV = 0.0f;
};

// Casts from vecOrigin along vecDirection (distances 0 to the largest float); false on a miss and for a ray the
// ray tracer cannot take (IsTraceableRay in forces/RayCast.h).
bool IntersectForceScene(RTCSceneTy* pScene, const OxaVec3& vecOrigin, const OxaVec3& vecDirection,
                         SForceRayHit& sHit);
