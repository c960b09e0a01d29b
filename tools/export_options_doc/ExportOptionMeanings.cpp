#include "ExportOptionMeanings.h"

#include <set>

std::vector<std::string> ExportOptionMeaningProblems(const std::vector<SExportOptionDef>& vecTable,
                                                     const std::map<std::string, std::string>& mapMeanings)
{
    std::vector<std::string> vecProblems;
    std::set<std::string> setKeys;
    for (const SExportOptionDef& def : vecTable)
    {
        if (def.m_szKey == nullptr)
            continue;
        setKeys.insert(def.m_szKey);
        if (mapMeanings.count(def.m_szKey) == 0)
            vecProblems.push_back("the option \"" + std::string(def.m_szKey) + "\" has no meaning line");
    }
    for (const auto& [strKey, strMeaning] : mapMeanings)
        if (setKeys.count(strKey) == 0)
            vecProblems.push_back("\"" + strKey + "\" is no option any more");
    return vecProblems;
}
