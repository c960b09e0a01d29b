#include "geoexport/UsdStageMetadata.h"

#include "geoexport/GameExportFlow.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "usd/UsdGeom.h"

#include <map>
#include <string>

namespace
{
// The tree-information keys a stage carries as custom layer data, in the order they are copied.
const char* const c_aszLayerDataKeys[] = {"Names", "ScientificNames", "SpeciesCategories", "FileCategories",
                                          "Biome", "Size",            "Tags",              "Description"};
} // namespace

void WriteUsdStageMetadata(const UsdStageRefPtr& pStage, const CTreeGeometry& geometry)
{
    const SExportSettings& sSettings = geometry.ExportSettings;
    VtDictionary layerData = pStage->GetRootLayer()->GetCustomLayerData();
    const std::map<std::string, std::string>& mapTreeInfo = GetGameTreeInfo(geometry.Model);
    for (const char* szKey : c_aszLayerDataKeys)
    {
        const auto it = mapTreeInfo.find(szKey);
        if (it != mapTreeInfo.end())
            layerData[szKey] = it->second;
    }
    pStage->GetRootLayer()->SetCustomLayerData(layerData);

    UsdGeomSetStageUpAxis(pStage, sSettings.TransformSwapYZ ? UsdGeomTokens->y : UsdGeomTokens->z);
    const int32_t nUnit = GetExportUnitIndex(sSettings.TransformConvertUnit, g_pSysApp->GetSizeIndicator());
    UsdGeomSetStageMetersPerUnit(pStage, double(GetExportUnitMetresAt(nUnit)));
}
