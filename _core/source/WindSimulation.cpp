#include "WindSimulation.h"

#include "OxaVector.h"
#include "WindConfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void StepWindSimulation(SWindConfig& sConfig, bool bAdvance, float fTime)
{
    SWindState& sState = sConfig.State;
    fTime = std::max(fTime, 0.0f);
    sState.TimeStep = sState.Time == -1.0f ? 0.0f : fTime - sState.Time;
    sState.Time = fTime;
    (void)bAdvance;
}

void RetargetWindSimulation(SWindConfig& sConfig, const OxaVec3& vecDirection, float fStrength)
{
    const SWindCommon* pCommon = sConfig.ActiveCommon;
    if (pCommon == nullptr)
        return;
    SWindState& sState = sConfig.State;

    OxaVec3 vecNew = vecDirection;
    const float fLength = std::sqrt(vecNew.x * vecNew.x + vecNew.y * vecNew.y + vecNew.z * vecNew.z);
    if (fLength > 0.0f)
        vecNew = OxaVec3(vecNew.x / fLength, vecNew.y / fLength, vecNew.z / fLength);
    const float afNew[3] = {vecNew.x, vecNew.y, vecNew.z};
    if (std::memcmp(afNew, sState.Direction, sizeof(afNew)) != 0)
    {
        const float fDot =
            afNew[0] * sState.Direction[0] + afNew[1] * sState.Direction[1] + afNew[2] * sState.Direction[2];
        const float fOpposition = 1.0f - (fDot + 1.0f) / 2.0f; // 0 for the same direction, 1 for the opposite
        float afMid[3];
        for (int i = 0; i < 3; ++i)
        {
            sState.DirectionEnd[i] = afNew[i];
            sState.DirectionStart[i] = sState.Direction[i];
            afMid[i] = (sState.DirectionStart[i] + sState.DirectionEnd[i]) / 2.0f;
        }
        sState.DirectionStartTime = sState.Time;
        sState.DirectionEndTime = sState.Time + pCommon->DirectionResponse * (0.5f + 0.5f * fOpposition);
        const float fMidLength = std::sqrt(afMid[0] * afMid[0] + afMid[1] * afMid[1] + afMid[2] * afMid[2]);
        for (int i = 0; i < 3; ++i)
            sState.DirectionMid[i] = fMidLength > 0.0f ? afMid[i] / fMidLength : 0.0f;
    }

    if (fStrength != sState.Strength)
    {
        sState.StrengthStartTime = sState.Time;
        sState.StrengthEndTime =
            sState.Time + pCommon->StrengthResponse * (0.5f + 0.5f * std::fabs(fStrength - sState.Strength));
        sState.StrengthStartValue = sState.Strength;
        sState.StrengthTarget = fStrength;
    }

    StepWindSimulation(sConfig, true, sState.Time);
}
