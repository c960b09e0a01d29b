#include "fbx/FbxTime.h"

#include <atomic>

namespace FbxTimeDetail
{
std::atomic<int> g_nGlobalMode{FbxTime::eFrames30};
std::atomic<double> g_dCustomRate{30.0};
} // namespace FbxTimeDetail
using namespace FbxTimeDetail;

void FbxTime::SetGlobalTimeMode(EMode eMode, double dFrameRate)
{
    if (eMode == eDefaultMode)
        eMode = eFrames30;
    g_nGlobalMode = eMode;
    if (eMode == eCustom && dFrameRate > 0.0)
        g_dCustomRate = dFrameRate;
}

FbxTime::EMode FbxTime::GetGlobalTimeMode()
{
    return EMode(g_nGlobalMode.load());
}

double FbxTime::GetFrameRate(EMode eMode)
{
    switch (eMode)
    {
        case eDefaultMode: return GetFrameRate(GetGlobalTimeMode());
        case eFrames120: return 120.0;
        case eFrames100: return 100.0;
        case eFrames60: return 60.0;
        case eFrames50: return 50.0;
        case eFrames48: return 48.0;
        case eFrames30: return 30.0;
        case eFrames30Drop: return 30.0;
        case eNTSCDropFrame: return 29.97002617;
        case eNTSCFullFrame: return 29.97002617;
        case ePAL: return 25.0;
        case eFrames24: return 24.0;
        case eFrames1000: return 1000.0;
        case eFilmFullFrame: return 23.976;
        case eCustom: return g_dCustomRate.load();
        case eFrames96: return 96.0;
        case eFrames72: return 72.0;
        case eFrames59dot94: return 59.94;
        case eFrames119dot88: return 119.88;
    }
    return 30.0;
}

void FbxTime::SetTime(int nHours, int nMinutes, int nSeconds, int nFrames, int nFields, EMode eMode)
{
    const double dRate = GetFrameRate(eMode);
    const int64_t nWhole = (int64_t(nHours) * 3600 + int64_t(nMinutes) * 60 + nSeconds) * TICKS_PER_SECOND;
    const double dFrames = double(nFrames) + 0.5 * double(nFields);
    m_nTicks = nWhole + int64_t(dFrames * double(TICKS_PER_SECOND) / dRate + 0.5);
}
