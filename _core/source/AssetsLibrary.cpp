// The asset library's part of a model file.
#include "Assets.h"

void CAssets::LoadLibrary(OxaXMLInterface& /*xml*/, SImportIdMaps* /*pIdMaps*/)
{
    // The library reader is not there yet: the library keeps its records.
}
