// The USD game exporter's materials: each material the levels keep is packed by the texture-packing description,
// listed in the game material side file, and written under the root's "Materials" scope as a preview surface fed
// by one texture per used slot, through the surface input that the slot's suffix names.
#include "geoexport/TreeGeometryExportUSDGame.h"

#include "geoexport/ExportFileNames.h"
#include "geoexport/GameMaterialWriters.h"
#include "geoexport/UsdPrimNames.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "scripts/LuaSandbox.h"

#include <vector>

void CTreeGeometryUSDGameExporter::ExportMaterials(const std::string& strRootPath)
{
    CTreeGeometry& geometry = *m_pGeometry;
    const int32_t nGroupingLod = geometry.ExportSettings.GroupingLod;
    g_pSysApp->SetExportProgress("Packing textures", 0.0f);
    // A side file that cannot be created does not stop the stage; the writer then writes nothing.
    geometry.WriteGameMaterialsHeader(m_SideFile, GetExportFileStem(m_strFilename) + ".gvgmat");
    UsdGeomScope::Define(m_pStage, SdfPath(strRootPath + "/Materials"));

    const float fMaterials = float(geometry.Materials.size());
    size_t i = 0;
    std::vector<SPackedTexture> vecPacked;
    std::vector<std::string> vecSuffixes;
    for (auto& [nId, sMaterial] : geometry.Materials)
    {
        sMaterial.Name = SanitizeName(sMaterial.Name);
        g_pSysApp->SetExportProgress("Packing textures", float(i++) / fMaterials);
        // The billboard material only with the billboard level, the others unless only that level is kept; a
        // material whose textures were not packed is neither listed nor written.
        if (!IsGameListedMaterialName(sMaterial.Name, nGroupingLod) ||
            !geometry.PackTextures(sMaterial, m_strFilename, vecPacked, 1, &vecSuffixes))
            continue;
        geometry.WriteGameMaterial(m_SideFile, sMaterial, vecPacked, IsGameBillboardMaterialName(sMaterial.Name));

        const std::string& strName = sMaterial.Name;
        const std::string strMaterialPath = strRootPath + "/Materials/" + strName;
        const SdfPath materialPath = CheckedPrimPath(strMaterialPath);
        if (materialPath.IsEmpty())
            continue;
        const UsdShadeMaterial material = UsdShadeMaterial::Define(m_pStage, materialPath);
        const UsdShadeShader reader = UsdShadeShader::Define(m_pStage, SdfPath(strMaterialPath + "/stReader"));
        reader.CreateIdAttr(TfToken("UsdPrimvarReader_float2"));
        const UsdShadeShader surface =
            UsdShadeShader::Define(m_pStage, SdfPath(strMaterialPath + "/" + strName + "Shader"));
        surface.CreateIdAttr(TfToken("UsdPreviewSurface"));
        surface.CreateInput(TfToken("useSpecularWorkflow"), SdfValueTypeNames->Int).Set(0);
        if (sMaterial.TwoSided)
            surface.CreateInput(TfToken("opacityThreshold"), SdfValueTypeNames->Float).Set(0.1f);

        for (size_t nSlot = 0; nSlot < vecPacked.size(); ++nSlot)
        {
            const SPackedTexture& sSlot = vecPacked[nSlot];
            if (!sSlot.Used)
                continue;
            // The suffix names both the texture's prim and the surface input it feeds.
            const std::string& strSuffix = vecSuffixes[nSlot];
            if (!SdfPath::IsValidIdentifier(strSuffix))
            {
                g_pSysApp->Print("<warning> USD game export: texture slot %d of [%s] has no valid suffix [%s]; its "
                                 "texture was left out of the stage.\n",
                                 int(nSlot), MakeConsoleSafeText(strName).c_str(),
                                 MakeConsoleSafeText(strSuffix).c_str());
                continue;
            }
            const UsdShadeShader texture =
                UsdShadeShader::Define(m_pStage, SdfPath(strMaterialPath + "/" + strName + strSuffix));
            texture.CreateIdAttr(TfToken("UsdUVTexture"));
            texture.CreateInput(TfToken("file"), SdfValueTypeNames->Asset).Set(SdfAssetPath(sSlot.File));
            texture.CreateInput(TfToken("st"), SdfValueTypeNames->Float2)
                .ConnectToSource(reader.ConnectableAPI(), TfToken("result"));
            const UsdShadeOutput rgba = texture.CreateOutput(TfToken("rgba"), SdfValueTypeNames->Float4);
            surface.CreateInput(TfToken(strSuffix), SdfValueTypeNames->Color4f).ConnectToSource(rgba);
        }
        material.CreateSurfaceOutput().ConnectToSource(surface.ConnectableAPI(), UsdShadeTokens->surface);
        m_mapMaterials[nId] = material;
        if (m_cCancel.Poll())
            break;
    }
    g_pSysApp->SetExportProgress("Packing textures", 1.0f);
}
