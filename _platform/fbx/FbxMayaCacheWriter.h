#pragma once
// CFbxMayaCacheWriter: writes a Maya point cache: the description XML and its data, in one file or in one file
// per frame, binary as mcc (IFF groups "FOR4" with 32-bit big-endian chunk sizes, 4-byte alignment) or mcx
// ("FOR8", 64-bit sizes, 8-byte alignment). One float-vector channel; times at 6000 ticks per second.
//
// Data file names come from the description's name: "<stem>.mc" or "<stem>.mcx" for one file, and
// "<stem>Frame<n>.mc(x)" per frame, n the frame number (ticks / ticks per frame, rounded).
// Each data file holds a header group "CACH" (version "0.1", start and end time) followed by one "MYCH" group
// per sample (time, channel name, point count, the points as big-endian floats). A one-file cache is written
// beside its name and renamed into place by Close; the description is written last, so a cache without its
// description was never completed. Written in place, every file goes straight to its name and nothing is flushed
// to disk: for a caller that writes the whole cache folder under a name of its own, flushes it once and renames
// it into place, so that thousands of caches do not wait for the disk one file at a time.
#include <cstdint>
#include <memory>
#include <string>

class QFileDevice;

class CFbxMayaCacheWriter
{
    public:
        static constexpr int TICKS_PER_SECOND = 6000;

        CFbxMayaCacheWriter();
        ~CFbxMayaCacheWriter();

        // strDescription is the absolute name of the ".xml" description.
        // Takes effect at the next Open.
        void SetWriteInPlace(bool bInPlace) { m_bInPlace = bInPlace; }
        bool Open(const std::string& strDescription, bool bFilePerFrame, bool b64Bit, double dFrameRate,
                  const std::string& strChannel, const std::string& strInterpretation);
        // One sample at a time in seconds; its points as x, y, z floats.
        bool WriteSample(double dSeconds, const float* pPoints, uint32_t uiPointCount);
        bool Close();
        void Abort();

        bool IsOpen() const { return m_bOpen; }
        const std::string& GetError() const { return m_strError; }
        std::string DataFileName(int nFrame) const; // nFrame ignored for one file

    private:
        bool Fail(const std::string& strError);
        std::string Chunk(const char* szTag, const std::string& aData) const;
        std::string Group(const char* szType, const std::string& aChunks) const;
        std::string Header(int32_t nStart, int32_t nEnd) const;
        bool WriteWhole(const std::string& strPath, const std::string& aBytes);
        // A file of the cache, open for writing: a save file, or the plain file when written in place.
        std::unique_ptr<QFileDevice> OpenFile(const std::string& strPath) const;
        // Ends a file that OpenFile opened: the save file's commit, the plain file's close.
        static bool FinishFile(QFileDevice& file);

        bool m_bOpen = false;
        bool m_bPerFrame = false;
        bool m_b64 = false;
        bool m_bInPlace = false;
        double m_dFrameRate = 30.0;
        std::string m_strDescription;
        std::string m_strStem;
        std::string m_strChannel;
        std::string m_strInterpretation;
        std::unique_ptr<QFileDevice> m_pData; // the one data file while it is written
        int64_t m_nHeaderEndAt = 0;           // where the end time sits in the one data file
        int32_t m_nStart = 0;
        int32_t m_nEnd = 0;
        int m_nSamples = 0;
        uint32_t m_uiPointCount = 0;
        std::string m_strError;
};
