#pragma once
// The information a model file keeps about its tree (names, categories, author, height, ...), read without
// opening the tree: the file browser shows and searches it for many files at once from a worker thread.
#include <map>
#include <string>
#include <vector>

// The tree information of a model file: the "Info" items of its preview block when the file has one, else the
// "TreeInfo" items of its root node. Quiet and safe on any thread: a missing, truncated or broken file, or one
// that is no model file, gives an empty map and prints nothing.
std::map<std::string, std::string> ReadModelFileInfo(const std::string& strPath);

// The JPEG bytes of the thumbnail in a model file's preview block; empty, quietly, when the file has none or
// cannot be read. Safe on any thread.
std::vector<unsigned char> ReadModelFileThumbnail(const std::string& strPath);
