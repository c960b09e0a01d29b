#pragma once
// The parts of an export file name every exporter derives its side files and written names from. Both '/'
// and '\' separate folders, whatever the platform, because names typed on another system reach us as text.
#include <string>

// The name up to (not including) its last '.', or the whole name when it has none.
std::string GetExportFileStem(const std::string& strFilename);
// The name after its last '/' or '\', or the whole name when it has neither.
std::string GetExportBaseName(const std::string& strFilename);
// The name up to and including its last '/' or '\', or an empty text when it has neither.
std::string GetExportFolder(const std::string& strFilename);
// Whether a name from the export options may name a file inside an application folder: not empty, without
// '/', '\' or "..", so it cannot reach another folder.
bool IsPlainFileName(const std::string& strName);
// Why files cannot be written into the folder of an export file ("the folder [..] does not exist", "is not
// writable (Permission denied)"), or an empty text when they can.
std::string DescribeUnwritableExportFolder(const std::string& strFilename);
