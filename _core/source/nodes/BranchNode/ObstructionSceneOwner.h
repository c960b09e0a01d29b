#pragma once
// Releases the obstruction superscene of one branch computation, at the latest when the computation ends,
// whichever way it ends.
#include "forces/ObstructionContext.h"

#include <embree3/rtcore.h>

struct SObstructionSceneOwner
{
        explicit SObstructionSceneOwner(SObstructionContext& sContext) : m_sContext(sContext) {}
        SObstructionSceneOwner(const SObstructionSceneOwner&) = delete;
        SObstructionSceneOwner& operator=(const SObstructionSceneOwner&) = delete;
        ~SObstructionSceneOwner() { Release(); }
        void Release()
        {
            if (m_sContext.m_pSuperscene != nullptr)
                rtcReleaseScene(m_sContext.m_pSuperscene);
            m_sContext.m_pSuperscene = nullptr;
        }

        SObstructionContext& m_sContext;
};
