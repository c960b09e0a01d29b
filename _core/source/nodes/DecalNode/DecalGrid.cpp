#include "nodes/DecalNode/DecalGrid.h"

#include "assets/MeshFileReaders.h"
#include "assets/MeshRecords.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTextScanner.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace
{
std::atomic<uint32_t> s_uiGridReads{0};

std::unique_ptr<SMeshInfo> ReadDecalGrid()
{
    if (g_pSysApp == nullptr)
        return nullptr;
    const std::string strPath = g_pSysApp->GetApplicationDir() + "/../app_data/grid.obj";
    OxaTextScanner scanner;
    if (!scanner.Open(strPath.c_str()))
        return nullptr;
    s_uiGridReads.fetch_add(1, std::memory_order_relaxed);
    SMeshLod sLevel;
    sLevel.Filename = strPath;
    ReadObjMesh(scanner, sLevel);
    if (sLevel.Vertices.empty() || sLevel.Indices.empty())
        return nullptr;
    for (const SMeshVertex& sVertex : sLevel.Vertices)
        sLevel.Extents.ExpandToInclude(sVertex.Position);
    auto pGrid = std::make_unique<SMeshInfo>();
    pGrid->Name = "grid";
    pGrid->Lods.assign(SMeshInfo::c_nLodCount, sLevel);
    return pGrid;
}
} // namespace

const SMeshInfo* GetDecalGridMesh()
{
    static std::mutex s_mutex;
    static std::unique_ptr<SMeshInfo> s_pGrid;
    static std::atomic<const SMeshInfo*> s_pShared{nullptr};
    if (const SMeshInfo* pGrid = s_pShared.load(std::memory_order_acquire))
        return pGrid;
    const std::lock_guard<std::mutex> lock(s_mutex);
    // A file that could not be opened is looked for again at the next use; one that was read stays.
    if (!s_pGrid)
    {
        s_pGrid = ReadDecalGrid();
        s_pShared.store(s_pGrid.get(), std::memory_order_release);
    }
    return s_pGrid.get();
}

uint32_t GetDecalGridReadCount()
{
    return s_uiGridReads.load(std::memory_order_relaxed);
}
