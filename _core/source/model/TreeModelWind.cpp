// The wind advance before drawing: the timeline's wind rebuilt for the current frame, or the model's own wind
// stepped to the application clock, then published for the shaders.
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "wind/Fan.h"
#include "wind/WindPublication.h"
#include "wind/WindSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// The playback rate of the timeline text. A rate that is no number, not finite or about zero plays at 30; a
// rate above 1000 would let the pre-roll's time stop advancing in single precision, so it is capped.
float WindPlaybackRate(const std::string& strFps)
{
    const double dFps = std::atof(strFps.c_str());
    if (!std::isfinite(dFps) || dFps < 0.00001)
        return 30.0f;
    return static_cast<float>(std::min(dFps, 1000.0));
}
} // namespace

bool CTreeModel::IsWindOn()
{
    return !m_bWindOff && m_pFan != nullptr && m_pFan->m_pEnabled != nullptr && m_pFan->m_pEnabled->GetClampedBool() &&
           !m_sTimelineData.m_bWind;
}

void CTreeModel::AdvanceWind(bool bWindOff)
{
    auto step = [this](SWindConfig& sConfig, bool bAdvance, float fTime) {
        (m_pfnStepWind != nullptr ? m_pfnStepWind : &StepWindSimulation)(sConfig, bAdvance, fTime);
    };
    if (!m_sTimelineData.m_bWind)
    {
        float fTime = g_pSysApp->GetElapsedSeconds();
        if (m_bWindTimeFixed)
        {
            if (!m_bSynchronous)
            {
                PublishWindConstants(m_sWindConfig);
                return;
            }
            fTime = m_fFixedWindTime;
        }
        const bool bEnabled =
            !bWindOff && m_pFan != nullptr && m_pFan->m_pEnabled != nullptr && m_pFan->m_pEnabled->GetClampedBool();
        step(m_sWindConfig, bEnabled, fTime);
        PublishWindConstants(m_sWindConfig);
        return;
    }

    const int nPreviousType = m_sWindConfig.Type;
    if (m_pFan != nullptr)
    {
        m_sWindConfig.Type = m_pFan->GetWindType();
        if (m_sWindConfig.ActiveCommon != nullptr)
            step(m_sWindConfig, true, m_sWindConfig.State.Time);
        FillWindParameters(*m_pFan, m_sWindConfig);
    }

    // A state of its own, so that the same frame always gives the same wind.
    SWindConfig sWind(m_sWindConfig);
    sWind.ActiveCommon = sWind.GetTypeCommon();
    const float fFps = WindPlaybackRate(m_sTimelineData.m_strPlaybackFPS);
    auto strengthAt = [this](float x) {
        return m_pWindStrengthCurve != nullptr ? m_pWindStrengthCurve->EvaluateProfile(x) : 0.0f;
    };

    const float fTarget = strengthAt(0.0f);
    SWindState& sState = sWind.State;
    const float fCurrent = sState.Strength;
    if (fTarget != fCurrent)
    {
        const float fResponse = sWind.GetSimulationCommon().StrengthResponse;
        sState.StrengthStartValue = fCurrent;
        sState.StrengthTarget = fTarget;
        sState.StrengthStartTime = sState.Time;
        sState.StrengthEndTime = sState.Time + 0.5f * fResponse + 0.5f * fResponse * std::fabs(fTarget - fCurrent);
    }

    const SWindState sRest;
    sState.Time = sRest.Time;
    sState.TimeStep = sRest.TimeStep;
    sState.Gust = sRest.Gust;
    sState.GustTarget = sRest.GustTarget;
    sState.GustRiseEnd = sRest.GustRiseEnd;
    sState.GustFallEnd = sRest.GustFallEnd;
    sState.GustStart = sRest.GustStart;
    sState.GustStartValue = sRest.GustStartValue;
    sState.GustHoldEnd = sRest.GustHoldEnd;
    float t = 0.0f;
    do
    {
        step(sWind, true, t);
        t += 1.0f / fFps;
    } while (t <= 4.0f);

    // The frame loop ends at the timeline's last frame, whatever the stored current frame says.
    const uint32_t uiEnd = m_sTimelineData.m_uiEndFrame;
    const uint32_t uiLast = std::min(m_sTimelineData.m_uiCurrentFrame, uiEnd);
    for (uint32_t i = 0; i <= uiLast; ++i)
    {
        const float fStrength = strengthAt(uiEnd == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(uiEnd));
        sState.Strength = fStrength;
        sState.StrengthTarget = fStrength;
        sState.StrengthStartValue = fStrength;
        sState.StrengthStartTime = 0.0f;
        sState.StrengthEndTime = 0.0f;
        step(sWind, true, static_cast<float>(i) / fFps);
    }
    PublishWindConstants(sWind);

    if (nPreviousType == eWindTypeNone)
    {
        m_sWindConfig.Type = eWindTypeNone;
        if (m_sWindConfig.ActiveCommon != nullptr)
            step(m_sWindConfig, true, m_sWindConfig.State.Time);
    }
}
