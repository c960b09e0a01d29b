// Fuzz target: texture-packing descriptions, through CTreeGeometryCustomGameExporter::LoadTexturePacker from the
// texture-packing folder (the scratch folder here), as a runtime-SDK export starts.
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "geoexport/TreeGeometryExportCustomGame.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaXMLInterface.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    grovanith_fuzz::WriteScratchFile("Default.xml", pData, nSize);
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        CFuzzHost::Install().Reset();
        SExportSettings sSettings;
        sSettings.TexturePacking = "Default";
        CTreeGeometry geometry(nullptr, sSettings);
        CTreeGeometryCustomGameExporter exporter;
        exporter.m_pGeometry = &geometry;
        OxaMasterXMLInterface xml;
        const bool bLoaded = exporter.LoadTexturePacker(xml);
        std::string strResult = "loaded " + std::to_string(bLoaded);
        if (bLoaded)
            strResult += "\n" + xml.SaveToString();
        exporter.m_pGeometry = nullptr;
        return strResult;
    });
}
