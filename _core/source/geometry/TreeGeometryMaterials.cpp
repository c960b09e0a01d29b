// The export geometry's materials: the export material table with its export names, and the material side
// file with the textures copied beside the export.
#include "geoexport/ExportFileNames.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLFileWriter.h"
#include "tables/CoreTables.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace
{
bool IsAsciiLetterOrDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The export's copy of the built-in "Default" material, keyed -1.
CAssets::SMaterial MakeDefaultExportMaterial(CTreeModel* pModel)
{
    CAssets::SMaterial sMaterial;
    if (pModel != nullptr)
        sMaterial = pModel->GetAssets().m_sDefaultMaterial;
    else
        sMaterial.Name = "Default";
    sMaterial.ID = -1;
    return sMaterial;
}


// One spelling per file, so that the same image reached two ways is recognised.
std::string TreeGeometryFileIdentity(const std::string& strPath)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::path(strPath), error);
    if (error)
        return std::filesystem::path(strPath).lexically_normal().string();
    return path.string();
}

// Where a map's image is read from: the path made absolute against the tree's folder, or the path as given
// when the host cannot do that.
std::string TreeGeometryTextureSource(const std::string& strTexFilename)
{
    std::string strAbsolute;
    if (g_pSysApp != nullptr)
        strAbsolute = g_pSysApp->MakePathAbsoluteFromTree(strTexFilename);
    return TreeGeometryFileIdentity(strAbsolute.empty() ? strTexFilename : strAbsolute);
}

// Whether the map exports its image: a file image that is switched on.
bool ExportsTextureFile(const SMaterialMap& sMap)
{
    return sMap.TexEnabled && !sMap.TexFilename.empty() && sMap.Generate.Type == 0;
}

// Gives each distinct source image one file name beside the export. A name already given to another image,
// or one whose file beside the export is another source image of this export, is counted up ("bark_2.png",
// "bark_3.png" ...), so no texture overwrites another or any source.
class CTreeGeometryTextureNames
{
    public:
        CTreeGeometryTextureNames(std::string strFolder, std::set<std::string> setSources)
            : m_strFolder(std::move(strFolder)), m_setSources(std::move(setSources))
        {
        }

        // The name of the source's copy, and whether the source still needs copying there.
        std::string Settle(const std::string& strSource, bool& bNeedsCopy)
        {
            bNeedsCopy = false;
            auto itKnown = m_mapSourceNames.find(strSource);
            if (itKnown != m_mapSourceNames.end())
                return itKnown->second;

            const std::string strBase = GetExportBaseName(strSource);
            const size_t nDot = strBase.find_last_of('.');
            const std::string strStem = nDot == std::string::npos ? strBase : strBase.substr(0, nDot);
            const std::string strExtension = nDot == std::string::npos ? std::string() : strBase.substr(nDot);
            std::string strName = strBase;
            std::string strTarget;
            for (int nCount = 2;; ++nCount)
            {
                strTarget = TreeGeometryFileIdentity(m_strFolder + strName);
                const bool bNameTaken = m_setNames.count(strName) != 0;
                const bool bOverSource = strTarget != strSource && m_setSources.count(strTarget) != 0;
                if (!bNameTaken && !bOverSource)
                    break;
                strName = strStem + "_" + std::to_string(nCount) + strExtension;
            }
            m_setNames.insert(strName);
            m_mapSourceNames[strSource] = strName;
            bNeedsCopy = strTarget != strSource;
            return strName;
        }

        std::string TargetPath(const std::string& strName) const { return m_strFolder + strName; }

    private:
        std::string m_strFolder;
        std::set<std::string> m_setSources;
        std::map<std::string, std::string> m_mapSourceNames;
        std::set<std::string> m_setNames;
};

void CopyTreeGeometryTexture(const std::string& strSource, const std::string& strTarget)
{
    std::error_code error;
    std::filesystem::copy_file(strSource, strTarget, std::filesystem::copy_options::overwrite_existing, error);
    if (error && g_pSysApp != nullptr)
        g_pSysApp->Print("<warning>Could not copy the texture [%s] to [%s].\n", strSource.c_str(), strTarget.c_str());
}

void WriteTreeGeometryMaterials(OxaXMLFileWriter& writer, const std::map<int32_t, CAssets::SMaterial>& mapMaterials)
{
    writer.BeginElement("Materials");
    writer.AddAttribute("Count", int(mapMaterials.size()));
    for (const auto& [nId, sMaterial] : mapMaterials)
    {
        writer.BeginElement("Material");
        writer.AddAttribute("ID", int(nId));
        writer.AddAttribute("Name", sMaterial.Name);
        writer.AddAttribute("TwoSided", sMaterial.TwoSided ? 1 : 0);
        writer.AddAttribute("UserData", sMaterial.UserData);
        for (int nChannel = 0; nChannel < c_nNumMaterialChannels; ++nChannel)
        {
            const SMaterialMap& sMap = sMaterial.Maps[nChannel];
            writer.BeginElement("Map");
            writer.AddAttribute("Name", g_astrMaterialChannelNames[nChannel]);
            if (!sMap.File.empty())
                writer.AddAttribute("File", sMap.File);
            if (!sMap.MapText.empty())
                writer.AddAttribute("Source", sMap.MapText);
            writer.AddAttribute("ColorR", double(sMap.ColorX));
            writer.AddAttribute("ColorG", double(sMap.ColorY));
            writer.AddAttribute("ColorB", double(sMap.ColorZ));
            writer.AddAttribute("ColorA", 1.0); // maps carry no alpha of their own
            writer.EndElement();
        }
        writer.EndElement();
    }
    writer.EndElement();
}
} // namespace

std::string MakeExportMaterialName(const std::string& strName)
{
    std::string strResult;
    strResult.reserve(strName.size());
    for (size_t i = 0; i < strName.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(strName[i]);
        if (IsAsciiLetterOrDigit(c))
        {
            strResult += char(c);
            continue;
        }
        strResult += '_';
        // The continuation bytes of a UTF-8 character belong to the character just replaced.
        if (c >= 0xc0)
            while (i + 1 < strName.size() && (static_cast<unsigned char>(strName[i + 1]) & 0xc0) == 0x80)
                ++i;
    }
    return strResult;
}

void CTreeGeometry::BuildMaterialTable(const std::map<int, CAssets::SMaterial>* pTable)
{
    Materials.clear();
    MaterialsByName.clear();
    CAssets* pAssets = Model != nullptr ? &Model->GetAssets() : nullptr;
    std::set<int32_t> setWarned;
    bool bUsesDefault = false;

    // The key of the export material for a library material ID, copying the material on first use.
    auto resolve = [&](int32_t nMaterialId) -> int32_t {
        if (Materials.count(nMaterialId) != 0)
            return nMaterialId;
        const CAssets::SMaterial* pSource = nullptr;
        if (pTable != nullptr)
        {
            auto it = pTable->find(nMaterialId);
            if (it != pTable->end())
                pSource = &it->second;
            else if (setWarned.insert(nMaterialId).second && g_pSysApp != nullptr)
                g_pSysApp->Print("<warning>Material %d is not in the export's material table; its faces are "
                                 "exported with the default material.\n",
                                 nMaterialId);
        }
        else if (pAssets != nullptr)
        {
            pSource = pAssets->FindMaterial(nMaterialId);
            if (pSource != nullptr && pSource->IsGroup)
                pSource = nullptr;
        }
        if (pSource == nullptr || nMaterialId == -1)
        {
            bUsesDefault = true;
            return -1;
        }
        CAssets::SMaterial& sCopy = Materials[nMaterialId];
        sCopy = *pSource;
        sCopy.ID = nMaterialId;
        return nMaterialId;
    };

    for (const auto& pItem : Items)
    {
        pItem->ExportMaterialID = resolve(pItem->MaterialID);
        pItem->ExportBlendMaterialID = pItem->BlendSkin != nullptr ? resolve(pItem->BlendMaterialID) : -1;
    }
    if (bUsesDefault)
        Materials[-1] = MakeDefaultExportMaterial(Model);
    BuildMaterialNames();
}

void CTreeGeometry::BuildMaterialNames()
{
    MaterialsByName.clear();
    for (auto& [nId, sMaterial] : Materials)
    {
        const std::string strBase = MakeExportMaterialName(sMaterial.Name);
        std::string strName = strBase;
        for (int nCount = 2; MaterialsByName.count(strName) != 0; ++nCount)
            strName = strBase + "_" + std::to_string(nCount);
        MaterialsByName[strName] = &sMaterial;
    }
}

bool CTreeGeometry::WriteMaterialsFile(const std::string& strPath, const std::string& strExportFile,
                                       OxaXMLFileWriter* pWriter, bool bRebuildTable)
{
    if (bRebuildTable)
    {
        const bool bHadDefault = Materials.count(-1) != 0;
        Materials.clear();
        if (Model != nullptr)
            for (const CAssets::SMaterial& sMaterial : Model->GetAssets().m_asMaterials)
                if (!sMaterial.IsGroup)
                    Materials[sMaterial.ID] = sMaterial;
        if (bHadDefault)
            Materials[-1] = MakeDefaultExportMaterial(Model);
        BuildMaterialNames();
    }

    OxaXMLFileWriter ownWriter;
    if (pWriter == nullptr)
    {
        if (!ownWriter.Open(strPath.c_str(), "Generated using Grovanith tools", false))
            return false;
        pWriter = &ownWriter;
    }

    // Every source image first, so that no copy is named onto another source.
    std::set<std::string> setSources;
    for (const auto& [nId, sMaterial] : Materials)
        for (const SMaterialMap& sMap : sMaterial.Maps)
            if (ExportsTextureFile(sMap))
                setSources.insert(TreeGeometryTextureSource(sMap.TexFilename));

    CTreeGeometryTextureNames names(GetExportFolder(strExportFile), std::move(setSources));
    for (auto& [nId, sMaterial] : Materials)
        for (SMaterialMap& sMap : sMaterial.Maps)
        {
            if (!ExportsTextureFile(sMap))
            {
                sMap.File.clear();
                sMap.TexEnabled = false;
                continue;
            }
            const std::string strSource = TreeGeometryTextureSource(sMap.TexFilename);
            bool bNeedsCopy = false;
            sMap.File = names.Settle(strSource, bNeedsCopy);
            if (bNeedsCopy && !ExportSettings.TextureSkipWriting)
                CopyTreeGeometryTexture(strSource, names.TargetPath(sMap.File));
        }
    ApplyAtlasTextureNames(strExportFile);

    WriteTreeGeometryMaterials(*pWriter, Materials);
    return pWriter != &ownWriter || ownWriter.Close();
}
