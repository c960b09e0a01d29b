#pragma once
// FbxTime: a time in the format's ticks, 46,186,158,000 per second, and the global time mode (the frame rate of
// the scene that is written). SetTime(0, 0, 0, 1, 0, 0) is one frame of the global time mode.
#include <cstdint>

class FbxTime
{
    public:
        // The modes the exporters use keep the format's numbers (6 is 30 frames per second, 14 a custom rate).
        enum EMode
        {
            eDefaultMode = 0,
            eFrames120 = 1,
            eFrames100 = 2,
            eFrames60 = 3,
            eFrames50 = 4,
            eFrames48 = 5,
            eFrames30 = 6,
            eFrames30Drop = 7,
            eNTSCDropFrame = 8,
            eNTSCFullFrame = 9,
            ePAL = 10,
            eFrames24 = 11,
            eFrames1000 = 12,
            eFilmFullFrame = 13,
            eCustom = 14,
            eFrames96 = 15,
            eFrames72 = 16,
            eFrames59dot94 = 17,
            eFrames119dot88 = 18
        };
        static constexpr int64_t TICKS_PER_SECOND = 46186158000ll;
        static constexpr int64_t INFINITE_TICKS = 0x7fffffffffffffffll;

        FbxTime(int64_t nTicks = 0) : m_nTicks(nTicks) {}
        static FbxTime Infinite() { return FbxTime(INFINITE_TICKS); }

        int64_t Get() const { return m_nTicks; }
        void Set(int64_t nTicks) { m_nTicks = nTicks; }
        double GetSecondDouble() const { return double(m_nTicks) / double(TICKS_PER_SECOND); }
        void SetSecondDouble(double dSeconds) { m_nTicks = int64_t(dSeconds * double(TICKS_PER_SECOND) + (dSeconds < 0 ? -0.5 : 0.5)); }
        // Hours, minutes, seconds, frames and fields (two per frame) in the given mode; eDefaultMode is the global one.
        void SetTime(int nHours, int nMinutes, int nSeconds, int nFrames = 0, int nFields = 0, EMode eMode = eDefaultMode);

        FbxTime operator+(const FbxTime& o) const { return FbxTime(m_nTicks + o.m_nTicks); }
        FbxTime& operator+=(const FbxTime& o)
        {
            m_nTicks += o.m_nTicks;
            return *this;
        }
        bool operator==(const FbxTime& o) const { return m_nTicks == o.m_nTicks; }
        bool operator<(const FbxTime& o) const { return m_nTicks < o.m_nTicks; }

        // The global mode is process-wide, as the exporters set it once per export before building the scene.
        static void SetGlobalTimeMode(EMode eMode, double dFrameRate = 0.0);
        static EMode GetGlobalTimeMode();
        // Frames per second of a mode (the custom rate for eCustom, the global mode's for eDefaultMode).
        static double GetFrameRate(EMode eMode);

    private:
        int64_t m_nTicks = 0;
};
