// Fuzz target: vertex packers, through CTreeGeometryCustomGameExporter::LoadVertexPacker. One input holds both
// files of a packer: the Lua program, the marker line below, then the descriptor, which names its program
// (the seeds name "Default.lua"). They are written as Default.lua and Default.xml of the vertex-packing folder
// (the scratch folder here); an input without the marker is a descriptor alone.
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "geoexport/TreeGeometryExportCustomGame.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "scripts/LuaSandbox.h"

#include <string>
#include <string_view>

namespace vertex_packer_fuzz
{
constexpr std::string_view c_svMarker = "\n--[[descriptor]]\n";
} // namespace vertex_packer_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    using vertex_packer_fuzz::c_svMarker;
    const std::string_view svInput(reinterpret_cast<const char*>(pData), nSize);
    const size_t nMarker = svInput.find(c_svMarker);
    const std::string_view svProgram = nMarker == std::string_view::npos ? std::string_view() : svInput.substr(0, nMarker);
    const std::string_view svDescriptor =
        nMarker == std::string_view::npos ? svInput : svInput.substr(nMarker + c_svMarker.size());
    grovanith_fuzz::WriteScratchFile("Default.lua", reinterpret_cast<const uint8_t*>(svProgram.data()), svProgram.size());
    grovanith_fuzz::WriteScratchFile("Default.xml", reinterpret_cast<const uint8_t*>(svDescriptor.data()),
                                     svDescriptor.size());
    return grovanith_fuzz::CheckReader(
        pData, nSize,
        [&] {
            CFuzzHost::Install().Reset();
            SExportSettings sSettings;
            sSettings.SDKVertexPacking = "Default";
            CTreeGeometry geometry(nullptr, sSettings);
            CTreeGeometryCustomGameExporter exporter;
            exporter.m_pGeometry = &geometry;
            const bool bLoaded = exporter.LoadVertexPacker(false);
            std::string strResult = "loaded " + std::to_string(bLoaded) + " lua error " +
                                    std::to_string(exporter.m_bLuaError) + " " + exporter.m_strLuaError + " streams";
            for (const SVertexPackerStream& stream : exporter.m_vecPackerStreams)
                strResult += " " + stream.m_strName + ":" + std::to_string(stream.m_nStride) + ":" +
                             std::to_string(stream.m_vecAttributes.size());
            exporter.CloseVertexPacker();
            exporter.m_pGeometry = nullptr;
            return strResult;
        },
        CLuaSandbox::c_nDefaultMemoryCap);
}
