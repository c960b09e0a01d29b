#pragma once
// Turning the names a model gives its files, batches, materials and meshes into names and paths that USD accepts.
// Both USD exporters share these.
#include "usd/SdfPath.h"

#include <string>

// The name with every run of white space (as isspace classifies it) turned into one "_" (dropped right after an
// "_", unless it is the first byte) and every "-" into "_"; every other byte, UTF-8 parts included, unchanged.
std::string SanitizeName(const std::string& strName);

// The path of the text. A text USD accepts is used as it stands; any other is repaired in place: split at "/" and
// "\", "_" put before a part that begins with a decimal digit (ASCII or any Unicode one), blanks and hyphens turned
// into "_", joined with "/". Characters the repair leaves (a full stop, a bracket) still give the empty path, which
// the layer reports through its diagnostics.
SdfPath MakeValidPrimPath(std::string& strPath);
