// Fuzz target: gvh text meshes read as an asset's mesh file, through LoadMeshFromFile (the reader is chosen by the
// file's extension).
#include "assets/MeshFileLoading.h"
#include "assets/MeshRecords.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "fuzz/MeshSummary.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        CFuzzHost::Install().Reset();
        SMeshLod lod;
        lod.Filename = grovanith_fuzz::WriteScratchFile("mesh.gvh", pData, nSize);
        const bool bRead = LoadMeshFromFile(lod);
        return grovanith_fuzz::MeshSummary(bRead, lod);
    });
}
