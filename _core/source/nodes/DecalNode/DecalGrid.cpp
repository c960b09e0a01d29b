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
    static std::once_flag s_once;
    static std::unique_ptr<SMeshInfo> s_pGrid;
    std::call_once(s_once, [] { s_pGrid = ReadDecalGrid(); });
    return s_pGrid.get();
}

uint32_t GetDecalGridReadCount()
{
    return s_uiGridReads.load(std::memory_order_relaxed);
}
