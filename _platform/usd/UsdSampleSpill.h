#pragma once
// Time samples moved out of memory: a stage that is written frame by frame hands each frame's samples, already in
// their text form, to a file beside its target, so that memory holds one frame however many there are. The file
// is unlinked as soon as it is made (nothing is left of it when the process ends, however it ends). Each record is
// [u64 position of the property's record before, or none][f64 time code][u64 text length][the text]; a property
// keeps only the position of its last record and its record count, so the memory per property stays the same
// whatever the frame count.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct SUsdPropertySpec;

class CUsdSampleSpill
{
    public:
        static constexpr uint64_t NO_RECORD = UINT64_MAX;

        // The calls that move the bytes (pread and pwrite); tests put in ones that give the short, interrupted and
        // empty transfers a file on disk hardly ever does.
        using FnRead = ssize_t (*)(int nFile, void* pData, size_t nSize, off_t nPosition);
        using FnWrite = ssize_t (*)(int nFile, const void* pData, size_t nSize, off_t nPosition);
        static FnRead s_pfnRead;
        static FnWrite s_pfnWrite;

        // One spilled sample as Save reads it back.
        struct SSample
        {
                double dTime = 0.0;
                uint64_t uiText = 0; // where its text starts
                uint64_t uiLength = 0;
        };

        CUsdSampleSpill() = default;
        ~CUsdSampleSpill();
        CUsdSampleSpill(const CUsdSampleSpill&) = delete;
        CUsdSampleSpill& operator=(const CUsdSampleSpill&) = delete;

        // Makes the unlinked file in the folder of strBeside; false when it cannot be made.
        bool Open(const std::string& strBeside);
        bool IsOpen() const { return m_nFile >= 0; }
        bool HasFailed() const { return m_bFailed; }

        // Appends one sample of the property and links it into the property's records; false once a write failed.
        bool Append(SUsdPropertySpec& sProperty, double dTime, const std::string& strText);
        // The property's spilled samples in time order; of a time spilled more than once, the last.
        bool Collect(const SUsdPropertySpec& sProperty, std::vector<SSample>& vecSamples) const;
        // Appends the sample's text to strOut.
        bool ReadText(const SSample& sSample, std::string& strOut) const;

    private:
        bool WriteAt(uint64_t uiPosition, const void* pData, size_t nSize);
        bool ReadAt(uint64_t uiPosition, void* pData, size_t nSize) const;

        int m_nFile = -1;
        uint64_t m_uiEnd = 0;
        bool m_bFailed = false;
};
