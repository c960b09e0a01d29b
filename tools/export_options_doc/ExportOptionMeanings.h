#pragma once
// The check that keeps the export options page complete: every key of the option table has its line of meaning,
// and every line names a key the table still has.
#include "export_dialog/ExportOptionTable.h"

#include <map>
#include <string>
#include <vector>

// One message per key without a meaning and per meaning whose key the table no longer has; empty when they match.
std::vector<std::string> ExportOptionMeaningProblems(const std::vector<SExportOptionDef>& vecTable,
                                                     const std::map<std::string, std::string>& mapMeanings);
