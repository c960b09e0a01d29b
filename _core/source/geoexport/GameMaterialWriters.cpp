/*
 * Writes the material tables of the three formats and builds the material list the exporters
 * share. The listing works in two steps: its constructor starts packing the textures and hands out
 * the material indices, then Finish collects the packed results and fills one writer per listed
 * material. Both steps follow the order of m_vecListed, which keeps each index equal to the
 * position of its writer.
 */
#include "geoexport/GameMaterialWriters.h"

#include "geometry/TreeGeometry.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace GrovanithDataBuffer
{
void SharedRecords::CMaterialMapWriter::WriteTable()
{
    AddValue(m_bUsed);
    AddString(m_strFile);
    AddValue(m_vecColor);
}

void GrovanithSDK::CMaterialWriter::WriteTable()
{
    AddString(m_strName);
    AddValue(m_bBillboard);
    AddTableArray(m_vecMaps);
}

void GameEngine8::CMaterialWriter::WriteTable()
{
    AddString(m_strName);
    AddValue(m_bTwoSided);
    AddValue(m_bBillboard);
    AddTableArray(m_vecMaps);
}

// Has one flag more than gv, in the middle, so the billboard flag and the maps sit one entry later
// than there.
void GameEngine9::CMaterialWriter::WriteTable()
{
    AddString(m_strName);
    AddValue(m_bTwoSided);
    AddValue(m_bFlipNormalsOnBackside);
    AddValue(m_bBillboard);
    AddTableArray(m_vecMaps);
}
} // namespace GrovanithDataBuffer

bool IsGameBillboardMaterialName(const std::string& strName)
{
    return strName.find("_Billboard_Mat") != std::string::npos;
}

bool IsGameListedMaterialName(const std::string& strName, int32_t nGroupingLod)
{
    return IsGameBillboardMaterialName(strName) ? nGroupingLod >= 2 : nGroupingLod != 3;
}

CGameMaterialListing::CGameMaterialListing(CTreeGeometry& geometry, const std::string& strExportFile,
                                           std::map<uint32_t, uint32_t>& mapMaterialIndex,
                                           const GameMaterialProgress& fnProgress)
{
    // The formats order materials by their ID as an unsigned number: the default material (-1) comes last.
    std::vector<std::pair<int32_t, const CAssets::SMaterial*>> vecMaterials;
    // The list keeps pointers into geometry.Materials, so no material may be removed while the
    // constructor runs.
    for (const auto& [nId, sMaterial] : geometry.Materials)
        vecMaterials.emplace_back(nId, &sMaterial);
    std::stable_sort(vecMaterials.begin(), vecMaterials.end(),
                     [](const auto& a, const auto& b) { return uint32_t(a.first) < uint32_t(b.first); });

    const uint32_t uiGrouping = uint32_t(geometry.ExportSettings.GroupingLod);
    // Every listed material's slots are drawn here and their files go on being written while the next one is
    // drawn and the levels are made; Finish takes the answers in list order, as one material after the other
    // would have given them.
    size_t nVisited = 0;
    for (const auto& [nId, pMaterial] : vecMaterials)
    {
        // Called before the skip test, so the count covers skipped materials too: with three
        // materials it reports 0, 1 and 2 of 3.
        if (fnProgress)
            fnProgress(nVisited, vecMaterials.size());
        ++nVisited;
        const bool bBillboard = IsGameBillboardMaterialName(pMaterial->Name);
        if ((bBillboard && uiGrouping < 2) || (!bBillboard && uiGrouping == 3))
            continue;
        // The size before the push is the new entry's position, so skipped materials leave no gap.
        // With GroupingLod 0 and the IDs 2, 5 (billboard) and -1, ID 2 gets index 0, 5 gets none
        // and 4294967295 gets 1.
        mapMaterialIndex[uint32_t(nId)] = uint32_t(m_vecListed.size());
        m_vecListed.push_back({nId, pMaterial->Name, geometry.BeginPackTextures(*pMaterial, strExportFile)});
    }
}

// Defined here because the header only forward-declares CPendingTexturePack, and unique_ptr needs
// the full type to destroy it.
CGameMaterialListing::~CGameMaterialListing() = default;

void CGameMaterialListing::Finish(
    const std::function<GrovanithDataBuffer::SharedRecords::CMaterialWriterBase&(int32_t nMaterialId)>& fnAdd)
{
    for (SListed& sListed : m_vecListed)
    {
        // With FinishInto this refers to a vector element, which the next fnAdd may move, so it is
        // used only within this pass.
        GrovanithDataBuffer::SharedRecords::CMaterialWriterBase& cWriter = fnAdd(sListed.Id);
        cWriter.m_strName = sListed.Name;
        cWriter.m_bBillboard = IsGameBillboardMaterialName(sListed.Name);
        cWriter.m_vecMaps.clear();
        std::vector<SPackedTexture> vecPacked;
        // A failed packing leaves the writer in place without maps; dropping it would shift the
        // indices of all later materials.
        if (!CTreeGeometry::FinishPackTextures(sListed.Packing.get(), vecPacked))
            continue;
        for (const SPackedTexture& sPacked : vecPacked)
        {
            GrovanithDataBuffer::SharedRecords::CMaterialMapWriter cMap;
            cMap.m_bUsed = sPacked.Used;
            cMap.m_strFile = sPacked.File;
            cMap.m_vecColor = OxaVec4(sPacked.Color[0], sPacked.Color[1], sPacked.Color[2], sPacked.Color[3]);
            cWriter.m_vecMaps.push_back(cMap);
        }
    }
    // Releases the finished packings; a second Finish would add nothing.
    m_vecListed.clear();
}
