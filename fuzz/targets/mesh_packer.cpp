// Fuzz target: the game exporters' mesh-packing script, through CMeshPacker. The input is the script, written
// as Default.lua of the mesh-packing folder (the scratch folder here), opened and run over a batch of three
// vertices; the result is what the packer answered and every value it stored.
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "geometry/ExportSettings.h"
#include "geometry/MeshPacker.h"
#include "geometry/TreeGeometry.h"
#include "scripts/LuaSandbox.h"

#include <string>

namespace mesh_packer_fuzz
{
// Adds the values' bytes to the summary's hash.
template <class T> void HashValues(uint64_t& uiHash, const std::vector<T>& vecValues)
{
    // The running hash goes in as the starting value and comes back out, so successive arrays fold
    // into one number and their order matters. The length is in bytes, hence the sizeof.
    uiHash = grovanith_fuzz::HashBytes(vecValues.data(), vecValues.size() * sizeof(T), uiHash);
}
} // namespace mesh_packer_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    grovanith_fuzz::WriteScratchFile("Default.lua", pData, nSize);
    // The last argument grants the sandbox's memory cap on top of the bound for the input, since
    // even a short script may allocate far more than its own length.
    return grovanith_fuzz::CheckReader(
        pData, nSize,
        [&] {
            CFuzzHost::Install().Reset();
            SExportSettings sSettings;
            // The script's name without its extension, matching the Default.lua written above.
            sSettings.MeshPacking = "Default";
            CTreeGeometry geometry(nullptr, sSettings);
            const float afIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            // Copies all nine floats in one run, which works because the rows of a 3x3 array lie
            // end to end.
            std::copy(&afIdentity[0][0], &afIdentity[0][0] + 9, &geometry.AxisMatrix[0][0]);
            STreeGeometryBatch& batch = geometry.RootBatch.AddChild("LOD0", 0);
            batch.Vertices.resize(3);
            // Each vertex gets its own anchor and texture coordinate, so swapped vertices can show
            // in the hash: vertex 2 has Anchor[0] = 2 and Texcoord[1] = 1. Point i belongs to
            // vertex i, which is why the face below uses the same numbers for both.
            for (int i = 0; i < 3; ++i)
            {
                batch.Vertices[size_t(i)].Anchor[0] = float(i);
                batch.Vertices[size_t(i)].Normal[2] = 1.0f;
                batch.Vertices[size_t(i)].Texcoord[1] = 0.5f * float(i);
                batch.PointIndices.push_back(uint32_t(i));
            }
            SFace sFace;
            sFace.Points[0] = sFace.Vertices[0] = 0;
            sFace.Points[1] = sFace.Vertices[1] = 1;
            sFace.Points[2] = sFace.Vertices[2] = 2;
            batch.FacesByMaterial[0].push_back(sFace);

            CMeshPacker packer;
            const bool bOpened = packer.Open(&geometry);
            SPackedData sPacked;
            // Called whatever Open answered, so packing after a failed open is exercised as well.
            packer.PackVertex(batch, sPacked);
            // Hashing no bytes gives the starting value that the calls below build on.
            uint64_t uiHash = grovanith_fuzz::HashBytes(nullptr, 0);
            mesh_packer_fuzz::HashValues(uiHash, sPacked.Positions);
            mesh_packer_fuzz::HashValues(uiHash, sPacked.Normals);
            mesh_packer_fuzz::HashValues(uiHash, sPacked.Binormals);
            mesh_packer_fuzz::HashValues(uiHash, sPacked.Tangents);
            std::string strResult = "opened " + std::to_string(bOpened) + " cancelled " +
                                    std::to_string(packer.WasCancelled()) + " uv sets";
            for (size_t n = 0; n < sPacked.UvSetNames.size(); ++n)
                strResult += " " + sPacked.UvSetNames[n];
            for (const std::vector<OxaVec2>& vecSet : sPacked.UvSets)
                mesh_packer_fuzz::HashValues(uiHash, vecSet);
            strResult += " colour sets";
            for (const std::string& strName : sPacked.ColorSetNames)
                strResult += " " + strName;
            for (const SPackedData::SColorSet& sSet : sPacked.ColorSets)
                mesh_packer_fuzz::HashValues(uiHash, sSet.Values);
            // A misfit reported by CheckPackedData is not a failure here, as the script is
            // arbitrary; its text simply becomes part of the result.
            strResult += " fits \"" + CheckPackedData(sPacked, batch) + "\" " + std::to_string(uiHash);
            packer.Close();
            return strResult;
        },
        CLuaSandbox::c_nDefaultMemoryCap);
}
