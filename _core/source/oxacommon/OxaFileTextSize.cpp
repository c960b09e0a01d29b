#include "oxacommon/OxaFileTextSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

size_t ExpectedFileTextBytes(const std::string& strPath)
{
    // Not blocking: a path that names a pipe is left to the reader to refuse.
    const int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    struct stat sStat;
    unsigned char aucHead[2] = {};
    unsigned char aucTail[4] = {};
    size_t nBytes = 0;
    if (fstat(fd, &sStat) == 0 && S_ISREG(sStat.st_mode))
    {
        nBytes = static_cast<size_t>(sStat.st_size);
        if (sStat.st_size >= 18 && pread(fd, aucHead, 2, 0) == 2 && aucHead[0] == 0x1f && aucHead[1] == 0x8b &&
            pread(fd, aucTail, 4, sStat.st_size - 4) == 4)
            nBytes = std::min(size_t(aucTail[0]) | size_t(aucTail[1]) << 8 | size_t(aucTail[2]) << 16 |
                                  size_t(aucTail[3]) << 24,
                              nBytes * c_nLikelyTextInflation);
    }
    close(fd);
    return nBytes;
}
