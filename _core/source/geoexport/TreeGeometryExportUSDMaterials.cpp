// The USD exporter's preview-surface materials: one material per export material under the root's "Materials" scope,
// its surface fed by up to four textures that read the meshes' "st" coordinates.
#include "geoexport/TreeGeometryExportUSD.h"

#include "geoexport/UsdPrimNames.h"
#include "geometry/TreeGeometry.h"

namespace
{
// The preview-surface channels: the material channel, the surface input, and the texture's scale and bias
// (none for the colour and opacity channels). A Normal texture's 0..1 becomes -1..1, a Gloss g becomes 1 - g.
struct SUsdMaterialChannel
{
        int nChannel;
        const char* szInput;
        bool bScaled;
        GfVec4f vecScale;
        GfVec4f vecBias;
};
const SUsdMaterialChannel c_asMaterialChannels[] = {
    {eChannelColor, "diffuseColor", false, {}, {}},
    {eChannelOpacity, "opacity", false, {}, {}},
    {eChannelNormal, "normal", true, {2.0f, 2.0f, 2.0f, 1.0f}, {-1.0f, -1.0f, -1.0f, 0.0f}},
    {eChannelGloss, "roughness", true, {-1.0f, -1.0f, -1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}},
};

// The type of a channel's surface input: the preview surface's own. The surface declares "normal" a normal3f;
// strict readers take an input of another type for a different one and drop the normal map (the texture's float3
// "rgb" still connects to it). Colour for the diffuse colour, float for the scalar channels.
SdfValueTypeName MaterialInputType(int nChannel)
{
    if (nChannel == eChannelNormal)
        return SdfValueTypeNames->Normal3f;
    if (nChannel == eChannelColor)
        return SdfValueTypeNames->Color3f;
    return SdfValueTypeNames->Float;
}

// The texture output a scalar channel reads: the part of the picture the map takes its value from (a leaf
// picture holds its opacity in alpha). Colour and grey have no single part; they read red, as the surface's
// float inputs always did.
const char* ScalarTextureOutput(int32_t nTexSource)
{
    switch (nTexSource)
    {
        case 2: return "g";
        case 3: return "b";
        case 4: return "a";
        default: return "r";
    }
}

void AddMaterialMapInput(const UsdStageRefPtr& pStage, const CAssets::SMaterial& sMaterial,
                         const SUsdMaterialChannel& sChannel, const std::string& strMaterialPath,
                         const UsdShadeShader& surface, const UsdShadeShader& reader)
{
    const SMaterialMap& sMap = sMaterial.Maps[sChannel.nChannel];
    const bool bColor = sChannel.nChannel == eChannelColor || sChannel.nChannel == eChannelNormal;
    const UsdShadeInput input = surface.CreateInput(TfToken(sChannel.szInput), MaterialInputType(sChannel.nChannel));
    if (sMap.File.empty())
    {
        if (bColor)
            input.Set(GfVec3f(sMap.ColorX, sMap.ColorY, sMap.ColorZ));
        else
            input.Set(sMap.ColorX);
        return;
    }
    const UsdShadeShader texture =
        UsdShadeShader::Define(pStage, SdfPath(strMaterialPath + "/" + sChannel.szInput + "Texture"));
    texture.CreateIdAttr(TfToken("UsdUVTexture"));
    texture.CreateInput(TfToken("file"), SdfValueTypeNames->Asset).Set(SdfAssetPath(sMap.File));
    texture.CreateInput(TfToken("st"), SdfValueTypeNames->Float2)
        .ConnectToSource(reader.ConnectableAPI(), TfToken("result"));
    if (sChannel.bScaled)
    {
        texture.CreateInput(TfToken("scale"), SdfValueTypeNames->Float4).Set(sChannel.vecScale);
        texture.CreateInput(TfToken("bias"), SdfValueTypeNames->Float4).Set(sChannel.vecBias);
    }
    const UsdShadeOutput output = bColor ? texture.CreateOutput(TfToken("rgb"), SdfValueTypeNames->Float3)
                                         : texture.CreateOutput(TfToken(ScalarTextureOutput(sMap.TexSource)),
                                                                SdfValueTypeNames->Float);
    input.ConnectToSource(output);
}
} // namespace

void CTreeGeometryUSDExporter::ExportMaterials(const std::string& strRootPath)
{
    std::string strScope = strRootPath + "/Materials";
    UsdGeomScope::Define(m_pStage, MakeValidPrimPath(strScope));
    for (auto& [nId, sMaterial] : m_pGeometry->Materials)
    {
        sMaterial.Name = SanitizeName(sMaterial.Name);
        std::string strMaterialPath = strRootPath + "/Materials/" + sMaterial.Name;
        const UsdShadeMaterial material = UsdShadeMaterial::Define(m_pStage, MakeValidPrimPath(strMaterialPath));
        // A material whose name stays invalid has no prim: its network is left out, the others are written.
        if (!material)
            continue;
        std::string strReaderPath = strMaterialPath + "/stReader";
        const UsdShadeShader reader = UsdShadeShader::Define(m_pStage, MakeValidPrimPath(strReaderPath));
        reader.CreateIdAttr(TfToken("UsdPrimvarReader_float2"));
        // The meshes carry their coordinates as "st". A reader without the name reads no primvar and hands its
        // fallback (0, 0) to every texture, which then shows one texel over the whole mesh.
        reader.CreateInput(TfToken("varname"), SdfValueTypeNames->String).Set(std::string("st"));
        std::string strSurfacePath = strMaterialPath + "/" + sMaterial.Name + "Shader";
        const UsdShadeShader surface = UsdShadeShader::Define(m_pStage, MakeValidPrimPath(strSurfacePath));
        surface.CreateIdAttr(TfToken("UsdPreviewSurface"));
        surface.CreateInput(TfToken("useSpecularWorkflow"), SdfValueTypeNames->Int).Set(0);
        if (sMaterial.TwoSided)
            surface.CreateInput(TfToken("opacityThreshold"), SdfValueTypeNames->Float).Set(0.1f);
        for (const SUsdMaterialChannel& sChannel : c_asMaterialChannels)
            AddMaterialMapInput(m_pStage, sMaterial, sChannel, strMaterialPath, surface, reader);
        material.CreateSurfaceOutput().ConnectToSource(surface.ConnectableAPI(), UsdShadeTokens->surface);
        m_mapMaterials[nId] = material;
    }
}
