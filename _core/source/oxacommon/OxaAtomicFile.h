#pragma once

// Writing a file so that it is either complete or not there at all: the bytes go into a temporary file beside
// the target, which replaces the target only once every write, the close and the flush to disk succeeded. On
// any failure the temporary file is removed, an existing target keeps its bytes and the answer is false. Model
// files and the binary export formats are saved this way.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Test seam shared by every atomic writer: when set, asked before each block with the number of bytes written
// so far; false fails that write. Answers the previous hook.
using OxaWriteBlockHook = bool (*)(size_t nBytesWritten);
OxaWriteBlockHook OxaSetWriteBlockHook(OxaWriteBlockHook pfnHook);
// Whether the next block may be written: true without a hook.
bool OxaMayWriteBlock(size_t nBytesWritten);

// A file written piece by piece the same way: Open creates the temporary beside the target, each Write is one
// block (the hook is asked first), Commit flushes it to disk and renames it over the target. Abandon, a failed
// write or a writer destroyed before Commit removes the temporary and leaves the target as it was. A large file
// is flushed to disk on a thread of its own while it is written, so that Commit waits only for its last part.
class OxaAtomicFileWriter
{
    public:
        OxaAtomicFileWriter();
        ~OxaAtomicFileWriter();
        OxaAtomicFileWriter(const OxaAtomicFileWriter&) = delete;
        OxaAtomicFileWriter& operator=(const OxaAtomicFileWriter&) = delete;

        // Abandons a file still open, then starts the temporary of this target; false when it cannot be made.
        bool Open(const std::string& strPath);
        // False once any write failed (later writes do nothing).
        bool Write(const void* pData, size_t nSize);
        // Writes the bytes as blocks of nBlockSize (the hook asked before each, as if written one by one) in one
        // call to the system: large writes cost the kernel less per byte than many small ones.
        bool WriteBlocks(const void* pData, size_t nSize, size_t nBlockSize);
        // True when every write, the flush, the close and the rename succeeded; the temporary is gone either way.
        bool Commit();
        void Abandon();
        bool IsOpen() const { return m_nFile >= 0; }
        // The open temporary's descriptor (-1 when closed), for writers that fill it themselves.
        int GetDescriptor() const { return m_nFile; }
        size_t GetBytesWritten() const { return m_nWritten; }

    private:
        // Writes nSize bytes, nAllowed of them passed by the hook (fewer: the write fails after those).
        bool WriteAllowed(const void* pData, size_t nSize, size_t nAllowed);
        // Ends the flushing thread (waiting for a flush under way); false when any of its flushes failed.
        bool StopFlusher();

        struct SFlusher;
        std::unique_ptr<SFlusher> m_pFlusher;
        std::string m_strPath;
        std::string m_strTemporary;
        int m_nFile = -1;
        size_t m_nWritten = 0;
        size_t m_nWritebackStart = 0; // the bytes before this were handed to the disk already
        bool m_bFailed = false;
};

// Creates the temporary file, lets fnWrite fill the open descriptor (it must leave it open; it answers whether
// everything was written), then flushes, closes and renames. The temporary gets the permissions of a newly
// created file.
bool WriteFileAtomically(const std::string& strPath, const std::function<bool(int nFile)>& fnWrite);

// One block of bytes of a plain file.
struct OxaFileBlock
{
        const void* pData = nullptr;
        size_t nSize = 0;
};

// Writes the blocks one after the other as a plain file, atomically as above; each block asks the hook first.
bool WriteBlocksAtomically(const std::string& strPath, const std::vector<OxaFileBlock>& vecBlocks);
