// The asset library's part of a model file.
#include "Assets.h"

void CAssets::SaveLibrary(OxaXMLInterface& /*xml*/, const SPackageOptions* /*pOptions*/)
{
    // The records are kept in memory only so far: the "Assets" element stays empty.
}

void CAssets::LoadLibrary(OxaXMLInterface& /*xml*/, SImportIdMaps* /*pIdMaps*/)
{
    // Nothing is written by SaveLibrary yet; the library keeps its records.
}

void CAssets::LoadRoughnessFromTexture()
{
    // No material records a changed roughness source yet.
}
