// Fuzz target: texture-packing descriptions, through both readers of them: CTreeGeometryCustomGameExporter::
// LoadTexturePacker from the texture-packing folder (the scratch folder here), as a runtime-SDK export starts,
// and ReadTexturePackingDescription, as a game export's texture packer reads the description it renders by.
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "geoexport/TreeGeometryExportCustomGame.h"
#include "geometry/ExportSettings.h"
#include "geometry/TexturePackingDescription.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaXMLInterface.h"

#include <string>

// Both readers run on the same bytes in one pass, and their outcomes are joined into a single text
// that goes back to CheckReader. The exporter finds the input by file name, so the scratch file
// has to be written before the check starts.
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
        // The host is reset and the objects are built inside the lambda, so no call starts with
        // those of an earlier one.
        CFuzzHost::Install().Reset();
        SExportSettings sSettings;
        sSettings.TexturePacking = "Default";
        CTreeGeometry geometry(nullptr, sSettings);
        CTreeGeometryCustomGameExporter exporter;
        exporter.m_pGeometry = &geometry;
        OxaMasterXMLInterface xml;
        const bool bLoaded = exporter.LoadTexturePacker(xml);
        std::string strResult = "loaded " + std::to_string(bLoaded);
        // A refused file adds only "loaded 0"; the XML is not looked at then.
        if (bLoaded)
            strResult += "\n" + xml.SaveToString();
        // The exporter was lent the address of a local, and drops it before both go out of scope.
        exporter.m_pGeometry = nullptr;

        STexturePackingDescription sDescription;
        // The explicit length keeps zero bytes inside the text instead of ending it at the first.
        const bool bRead =
            ReadTexturePackingDescription(std::string(reinterpret_cast<const char*>(pData), nSize), sDescription);
        // Unlike the XML above, these fields are written even when bRead is false.
        strResult += "\ndescription " + std::to_string(bRead) + " shader " + sDescription.Shader + " force " +
                     std::to_string(sDescription.ForceTextures) + " slots " + std::to_string(sDescription.SlotCount());
        for (const STexturePackingSlot& sSlot : sDescription.Slots)
            strResult += "\n" + std::to_string(sSlot.Present) + " " + sSlot.Suffix + " " +
                         std::to_string(int(sSlot.Type)) + " " + std::to_string(sSlot.RgbIsNormal) + " " +
                         std::to_string(sSlot.AlphaIsOpacity);
        return strResult;
    });
}
