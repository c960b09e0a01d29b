#pragma once
// What the reader takes from a point cache's files: the 32-byte header of a PC2 file, or the description XML of
// a Maya cache (at most 1 MiB). Only the time range is needed, so nothing else is read.
#include <cstdint>
#include <string>
#include <vector>

struct SFbxCacheChannel
{
        std::string strName;
        int64_t nStart = 0; // Maya cache ticks, 6000 per second
        int64_t nStop = 0;
};

struct SFbxCacheDescription
{
        static constexpr int64_t MAYA_TICKS_PER_SECOND = 6000;
        static constexpr int64_t MAX_DESCRIPTION_BYTES = 1 << 20;

        bool bPc2 = false;
        std::string strPath; // the file read
        // PC2: the first sample's frame, frames between samples, samples and points per sample.
        double dStartFrame = 0.0;
        double dSampleStep = 1.0;
        int32_t nSamples = 0;
        int32_t nPoints = 0;
        // Maya cache: the range of the whole cache, its time per frame and its channels (each with its own range,
        // the whole one where the channel gives none).
        int64_t nStart = 0;
        int64_t nStop = 0;
        int64_t nTimePerFrame = 0;
        std::vector<SFbxCacheChannel> aChannels;
};

// Reads the header (bPc2) or the description at strPath; false with the reason in strError.
bool ReadFbxCacheDescription(const std::string& strPath, bool bPc2, SFbxCacheDescription& description,
                             std::string& strError);
