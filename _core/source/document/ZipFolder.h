#pragma once
// Adding a folder to a zip archive, for tree packages.
#include <string>

// Adds every file below strFolder (recursively) to the open minizip archive pZip (a zipFile), named by its path
// relative to the folder with "/" separators and strPrefix in front, dated with the file's modification time.
// False on any failure: a missing folder, an unreadable file, or any archive call that fails.
bool AddFolderToZip(void* pZip, const std::string& strFolder, const std::string& strPrefix);
// Writes a new archive at strZipPath (replacing a file there) holding every file below strFolder, named relative
// to it. False, with no archive left at strZipPath, when the archive cannot be made or a file cannot be added.
bool ZipFolderToFile(const std::string& strZipPath, const std::string& strFolder);
