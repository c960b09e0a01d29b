/*
 * Packs the regular files of a folder tree into a zip archive through minizip, one deflated entry
 * per file. ZipFolderToFile creates the archive, lends the open handle to AddFolderToZip and
 * closes it; AddFolderToZip walks the tree and has AddFileToZip stream each file into its own
 * entry. The first failure ends the walk and travels up as false. Entries written before it stay
 * in a handle the caller passed in, while ZipFolderToFile deletes its whole archive.
 */
#include "document/ZipFolder.h"

#include <minizip/zip.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

// The entry date of a file: its modification time in local time. A zeroed record would be no valid date.
zip_fileinfo ZipEntryInfo(const std::filesystem::path& path)
{
    zip_fileinfo info{};
    std::error_code error;
    const auto fileTime = std::filesystem::last_write_time(path, error);
    // Stands in when the modification time cannot be read.
    std::time_t tTime = std::time(nullptr);
    if (!error)
        tTime = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(fileTime)));
    std::tm tmLocal{};
    localtime_r(&tTime, &tmLocal);
    // Zip dates begin in 1980.
    if (tmLocal.tm_year < 80)
    {
        // Clears the time of day too, so a file from 1975 is dated 1 January 1980, 00:00:00; the
        // day needs setting because days count from 1.
        tmLocal = std::tm{};
        tmLocal.tm_year = 80;
        tmLocal.tm_mday = 1;
    }
    info.tmz_date.tm_sec = static_cast<uInt>(tmLocal.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(tmLocal.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(tmLocal.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(tmLocal.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(tmLocal.tm_mon);
    // tm_year counts from 1900 (124 becomes 2024); the month stays 0-based, as minizip expects.
    info.tmz_date.tm_year = static_cast<uInt>(tmLocal.tm_year + 1900);
    return info;
}

bool AddFileToZip(zipFile pZip, const std::filesystem::path& path, const std::string& strName)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const zip_fileinfo info = ZipEntryInfo(path);
    // Bit 11 of the flags: the name is UTF-8.
    if (zipOpenNewFileInZip4(pZip, strName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                             1 << 11) != ZIP_OK)
        return false;
    bool bOk = true;
    std::vector<char> vecBuffer(1 << 16);
    while (bOk && file)
    {
        file.read(vecBuffer.data(), static_cast<std::streamsize>(vecBuffer.size()));
        // The last read usually falls short and ends the loop, yet its bytes count: 70000 bytes
        // arrive as 65536 and then 4464. An empty file gives an entry without data.
        const std::streamsize nRead = file.gcount();
        if (nRead > 0)
            bOk = zipWriteInFileInZip(pZip, vecBuffer.data(), static_cast<unsigned>(nRead)) == ZIP_OK;
    }
    bOk = bOk && !file.bad();
    // Closed even after a failed write, so the archive is not left with an open entry.
    const bool bClosed = zipCloseFileInZip(pZip) == ZIP_OK;
    return bOk && bClosed;
}

} // namespace

bool AddFolderToZip(void* pZip, const std::string& strFolder, const std::string& strPrefix)
{
    if (pZip == nullptr)
        return false;
    const std::filesystem::path folder = std::filesystem::u8path(strFolder);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return false;
    std::filesystem::recursive_directory_iterator it(folder, error);
    if (error)
        return false;
    for (; it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        if (error)
            return false;
        if (!it->is_regular_file(error))
            continue;
        const std::u8string strRelative8 = it->path().lexically_relative(folder).generic_u8string();
        const std::string strRelative(strRelative8.begin(), strRelative8.end());
        if (strRelative.empty() || !AddFileToZip(static_cast<zipFile>(pZip), it->path(), strPrefix + strRelative))
            return false;
    }
    // A failed increment yields the end iterator, so only the error code tells a broken walk from
    // a finished one.
    return !error;
}

bool ZipFolderToFile(const std::string& strZipPath, const std::string& strFolder)
{
    zipFile pZip = zipOpen(strZipPath.c_str(), APPEND_STATUS_CREATE);
    if (pZip == nullptr)
        return false;
    std::error_code error;
    const bool bAdded = std::filesystem::is_directory(strFolder, error) && AddFolderToZip(pZip, strFolder, "");
    // Closing writes the central directory, so its failure also counts as a failed archive.
    const bool bClosed = zipClose(pZip, nullptr) == ZIP_OK;
    if (bAdded && bClosed)
        return true;
    std::filesystem::remove(strZipPath, error);
    return false;
}
