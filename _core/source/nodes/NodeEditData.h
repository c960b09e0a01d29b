#pragma once
// SNodeEditData: what the free-hand tools attach to one node (bends, paint maps, vertex editors, clicked
// child placements, trim). Created on first need, owned by the node and deleted with it.
#include "RayCast.h"

#include <cstdint>

struct SNodeEditData
{
        int32_t m_nCurrentBendIndex = 0;
        // Trim. An untrimmed node has distance -1, length scale 1, no pending trim (-1) and style 5; style 3
        // trims the node away entirely.
        float m_fDistanceAlongSampledSpine = -1.0f;
        float m_fLengthScale = 1.0f;
        float fPendingTrim = -1.0f; // a trim fraction not yet committed
        int32_t nTrimStyle = 5;
        CRayCast m_cRayCast;
};
