#pragma once

// Writing a file so that it is either complete or not there at all: the bytes go into a temporary file beside
// the target, which replaces the target only once every write, the close and the flush to disk succeeded. On
// any failure the temporary file is removed, an existing target keeps its bytes and the answer is false. Model
// files and the binary export formats are saved this way.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Test seam shared by every atomic writer: when set, asked before each block with the number of bytes written
// so far; false fails that write. Answers the previous hook.
using OxaWriteBlockHook = bool (*)(size_t nBytesWritten);
OxaWriteBlockHook OxaSetWriteBlockHook(OxaWriteBlockHook pfnHook);
// Whether the next block may be written: true without a hook.
bool OxaMayWriteBlock(size_t nBytesWritten);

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
