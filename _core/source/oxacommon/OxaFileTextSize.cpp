#include "oxacommon/OxaFileTextSize.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace
{
// A gzip file holds at least its 10-byte header and its 8-byte trailer, and begins with these two bytes.
constexpr std::uintmax_t c_nShortestGzip = 18;
constexpr char c_acGzipMagic[] = {'\x1f', '\x8b'};
} // namespace

size_t ExpectedFileTextBytes(const std::string& strPath)
{
    // Only a regular file has a size (a folder, a pipe or a device is an error), and only then is the file opened:
    // a path that names a pipe is left to the reader to refuse.
    std::error_code error;
    const std::uintmax_t nBytes = std::filesystem::file_size(strPath, error);
    if (error)
        return 0;
    std::ifstream file(strPath, std::ios::binary);
    char acHead[sizeof(c_acGzipMagic)] = {};
    unsigned char aucTail[4] = {};
    if (nBytes < c_nShortestGzip || !file.read(acHead, sizeof(acHead)) ||
        !std::equal(acHead, acHead + sizeof(acHead), c_acGzipMagic) || !file.seekg(std::streamoff(nBytes - 4)) ||
        !file.read(reinterpret_cast<char*>(aucTail), 4))
        return static_cast<size_t>(nBytes);
    const size_t nClaim = size_t(aucTail[0]) | size_t(aucTail[1]) << 8 | size_t(aucTail[2]) << 16 |
                          size_t(aucTail[3]) << 24;
    return std::min(nClaim, static_cast<size_t>(nBytes) * c_nLikelyTextInflation);
}
