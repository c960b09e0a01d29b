#include "geoexport/TreeGeometryExporter.h"

#include "oxacommon/OxaSysApp.h"

#include <algorithm>

namespace
{
// Created by the first registry call of any kind, so that static exporters can register in any
// initialisation order, and never freed, so that exporters leaving at exit always find it.
CTreeGeometryExporter::Registry& RegistryOf(bool bGame)
{
    static CTreeGeometryExporter::Registry* s_pRegular = new CTreeGeometryExporter::Registry;
    static CTreeGeometryExporter::Registry* s_pGame = new CTreeGeometryExporter::Registry;
    return bGame ? *s_pGame : *s_pRegular;
}

std::string LowerCase(std::string strText)
{
    for (char& c : strText)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return strText;
}

CTreeGeometryExporter* Find(bool bGame, const std::string& strFilename)
{
    size_t nDot = strFilename.rfind('.');
    std::string strKey = nDot == std::string::npos ? std::string() : LowerCase(strFilename.substr(nDot + 1));
    const CTreeGeometryExporter::Registry& registry = RegistryOf(bGame);
    auto it = registry.find(strKey);
    return it == registry.end() ? nullptr : it->second;
}
} // namespace

void CTreeGeometryExporter::Register(const std::string& strExtension, CTreeGeometryExporter* pExporter)
{
    // Lookups lower-case the file's extension, so keys are stored lower case too: an extension given as
    // "Obj" must still be found.
    RegistryOf(pExporter->IsGameExporter())[LowerCase(strExtension)] = pExporter;
}

void CTreeGeometryExporter::Unregister(const std::string& strExtension, CTreeGeometryExporter* pExporter)
{
    Registry& registry = RegistryOf(pExporter->IsGameExporter());
    auto it = registry.find(LowerCase(strExtension));
    if (it != registry.end() && it->second == pExporter)
        registry.erase(it);
}

CTreeGeometryExporter* CTreeGeometryExporter::FindExporter(const std::string& strFilename)
{
    return Find(false, strFilename);
}

CTreeGeometryExporter* CTreeGeometryExporter::FindGameExporter(const std::string& strFilename)
{
    return Find(true, strFilename);
}

const CTreeGeometryExporter::Registry& CTreeGeometryExporter::GetRegistry(bool bGame)
{
    return RegistryOf(bGame);
}

std::vector<std::string> CTreeGeometryExporter::GetFileTypeTexts(bool bGame)
{
    std::vector<std::string> vecTexts;
    for (const auto& entry : RegistryOf(bGame))
        vecTexts.push_back(entry.second->GetDescription() + " (*." + entry.second->GetExtension() + ")");
    std::sort(vecTexts.begin(), vecTexts.end());
    for (std::string& strText : vecTexts)
        strText.erase(0, strText.find_first_not_of(' '));
    return vecTexts;
}

std::vector<std::string> CTreeGeometryExporter::GetWrittenExtensions(bool bGame)
{
    std::vector<std::string> vecExtensions;
    for (const auto& entry : RegistryOf(bGame))
        if (entry.second != nullptr && entry.second->IsWriterBuilt())
            vecExtensions.push_back(entry.first);
    return vecExtensions; // the registry's keys are sorted already
}

bool CTreeGeometryExporter::ReportWriterNotBuilt(const char* szFormat, const std::string& strFilename)
{
    if (g_pSysApp != nullptr)
        g_pSysApp->Print("<error>The %s writer is not built yet: nothing was written to [%s].\n", szFormat,
                         strFilename.c_str());
    return false;
}
