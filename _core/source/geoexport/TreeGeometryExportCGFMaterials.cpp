// The CGF exporter's materials: the three material-name chunks (the tree's multi-material, the physics proxy
// and the collide material) and the Lumberyard material file with one sub-material per included material.
#include "geoexport/TreeGeometryExportCGF.h"

#include "geoexport/ExportFileNames.h"
#include "geoexport/ExportTextWriter.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/GameMaterialWriters.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLFileWriter.h"
#include "oxacommon/OxaFormat.h"
#include "wind/Fan.h"
#include "wind/WindConfig.h"

#include <algorithm>

namespace
{
constexpr const char* c_szCgfPackingText = "Packing textures";
constexpr int32_t c_nCgfProxyPhysicsType = 4352;
constexpr int32_t c_nCgfCollidePhysicsType = 4097;
// Every output list is brought to this length before it is used, so the fixed indices 0 to 2 in
// WriteCgfSubMaterial exist.
constexpr size_t c_nCgfMaterialOutputs = 5;

// "%g" in the C conventions, whatever the process locale.
std::string FormatCgfNumber(float fValue)
{
    char acNumber[32];
    return std::string(acNumber, FormatExportFloat(acNumber, acNumber + sizeof(acNumber), fValue));
}

std::string FormatCgfColor(const float* pColor)
{
    // Takes the first three components; the fourth is read separately for the shininess.
    return FormatCgfNumber(pColor[0]) + "," + FormatCgfNumber(pColor[1]) + "," + FormatCgfNumber(pColor[2]);
}

// The bend values of the wind object; the wind's defaults without a model or fan.
SWindLumberyardParams ReadCgfBendValues(const CTreeModel* pModel)
{
    SWindLumberyardParams sParams;
    if (pModel == nullptr || pModel->m_pFan == nullptr)
        return sParams;
    const CFan& fan = *pModel->m_pFan;
    // A missing property leaves its own default in place, so each of the three values falls back
    // independently of the others.
    const auto read = [](OxaProperty* pProperty, float& fValue) {
        if (pProperty != nullptr)
            fValue = float(pProperty->GetFloat());
    };
    read(fan.m_pLumberyardDetailFrequency, sParams.DetailFrequency);
    read(fan.m_pLumberyardBranchAmplitude, sParams.BranchAmplitude);
    read(fan.m_pLumberyardEdgesAmplitude, sParams.LeafAmplitude);
    return sParams;
}

std::string CgfTextureFileName(const std::string& strPrefix, const std::string& strPacked)
{
    const std::string strName = GetExportBaseName(strPacked);
    const size_t nDot = strName.rfind('.');
    // The part after the last dot is replaced: "oak.v2.tga" becomes "oak.v2.dds". A name without a
    // dot just gets the ending added.
    return strPrefix + (nDot == std::string::npos ? strName : strName.substr(0, nDot)) + ".dds";
}

// Writes one complete Material element into the open SubMaterials element. The output list must
// have at least three entries, since the indices are not checked here.
void WriteCgfSubMaterial(OxaXMLFileWriter& w, const CAssets::SMaterial& material,
                      const std::vector<SPackedTexture>& vecOutputs, const std::string& strPrefix,
                      const SWindLumberyardParams& sBend)
{
    const bool bBillboard = IsGameBillboardMaterialName(material.Name);
    const bool bTwoSided = material.TwoSided;
    const auto hasFile = [&](size_t n) { return vecOutputs[n].Used && !vecOutputs[n].File.empty(); };

    w.BeginElement("Material");
    w.AddAttribute("Name", material.Name);
    // The two values differ by the bit of value 2, set for two-sided materials. A billboard gets
    // the value without it even when it is two-sided.
    w.AddAttribute("MtlFlags", std::string(!bBillboard && bTwoSided ? "524418" : "524416"));
    w.AddAttribute("GenMask", std::string(bBillboard ? "1002410800000" : "2410801000"));
    w.AddAttribute("Diffuse", hasFile(0) ? std::string("1,1,1") : FormatCgfColor(vecOutputs[0].Color));
    w.AddAttribute("Opacity", std::string("1.0"));
    w.AddAttribute("Specular", std::string("0.06,0.06,0.06"));
    w.AddAttribute("Emissive", std::string("0,0,0"));
    // The value is a colour's fourth component: kept within int range before it is cut to a whole number.
    std::string strShininess = "255";
    if (!hasFile(1))
    {
        // Both bounds lie inside the int range, so 127.9 is written as 127 and 1e12 as 2000000000.
        // A NaN passes through the clamp and fails the comparison with itself on the next line,
        // which turns it into 0 before the cast.
        const float fValue = std::clamp(vecOutputs[0].Color[3], -2.0e9f, 2.0e9f);
        strShininess = FormatString("%d", int(fValue == fValue ? fValue : 0.0f));
    }
    w.AddAttribute("Shininess", strShininess);
    w.AddAttribute("LayerAct", std::string("1"));
    w.AddAttribute("Shader", std::string("Vegetation"));
    w.AddAttribute("StringGenMask",
                   std::string(bBillboard ? "%LEAVES%GROVANITH_BILLBOARD%TEMP_VEGETATION%VERTCOLORS"
                                          : "%LEAVES%DETAIL_BENDING%NORMAL_MAP%TEMP_VEGETATION%VERTCOLORS"));
    // A one-sided material that is no billboard gets no AlphaTest attribute at all.
    if (bBillboard || bTwoSided)
        w.AddAttribute("AlphaTest", std::string("0.3"));

    w.BeginElement("Textures");
    // The position in this array is the index of the packed output, so reordering the names would
    // attach the files to the wrong maps.
    static const char* const c_aszMaps[3] = {"Diffuse", "Bumpmap", "Opacity"};
    for (size_t n = 0; n < 3; ++n)
    {
        if (!hasFile(n))
            continue;
        w.BeginElement("Texture");
        w.AddAttribute("Map", std::string(c_aszMaps[n]));
        w.AddAttribute("File", CgfTextureFileName(strPrefix, vecOutputs[n].File));
        w.EndElement();
    }
    w.EndElement();

    w.BeginElement("PublicParams");
    w.AddAttribute("IndirectColor", std::string("0.25,0.25,0.25"));
    // Output 2 decides between three cases: with a file the colour is white and the multiplier 1;
    // without one, a two-sided material uses the output's colour and its own subsurface amount; a
    // one-sided one gets no TransmittanceColor and a multiplier of 0.
    float fBackDiffuse = 0.0f;
    if (hasFile(2))
    {
        w.AddAttribute("TransmittanceColor", std::string("1,1,1"));
        fBackDiffuse = 1.0f;
    }
    else if (bTwoSided)
    {
        w.AddAttribute("TransmittanceColor", FormatCgfColor(vecOutputs[2].Color));
        fBackDiffuse = material.Maps[eChannelSubsurfaceAmount].ColorX;
    }
    w.AddAttribute("BackDiffuseMultiplier", FormatCgfNumber(fBackDiffuse));
    w.AddAttribute("bendDetailFrequency", FormatCgfNumber(sBend.DetailFrequency));
    w.AddAttribute("bendDetailBranchAmplitude", FormatCgfNumber(sBend.BranchAmplitude));
    w.AddAttribute("bendDetailLeafAmplitude", FormatCgfNumber(sBend.LeafAmplitude));
    w.EndElement();
    w.EndElement();
}
} // namespace

// Adds the three chunks first, then writes the material file from the same list of included
// materials, so a sub-material's index in the chunk matches its place in the file. The result
// tells whether the file could be opened; failed packing does not make it false. The geometry,
// file name and texture prefix have to be set before.
bool CTreeGeometryCGFExporter::WriteMaterials()
{
    CTreeGeometry& geometry = *m_pGeometry;
    const int32_t nGroupingLod = geometry.ExportSettings.GroupingLod;
    g_pSysApp->SetExportProgress(c_szCgfPackingText, 0.0f);
    const std::string strFolder = GetExportFolder(m_strFilename);
    const std::string strBase = GetGameExportBaseName(m_strFilename);
    const SWindLumberyardParams sBend = ReadCgfBendValues(geometry.Model);

    // The tree's multi-material: one physics type and one name per included material, in ascending ID.
    SMaterialNameChunkDesc sDesc;
    InitMaterialNameChunk(sDesc, strBase);
    std::vector<int32_t> vecPhysicsTypes;
    std::string strNames;
    std::vector<const CAssets::SMaterial*> vecIncluded;
    // At least 1, so the divisor is not 0. Skipped materials count as well: with four in the
    // geometry the loop reports 0, 0.25, 0.5 and 0.75.
    const float fMaterials = float(std::max<size_t>(geometry.Materials.size(), 1));
    int n = 0;
    for (const auto& [nId, material] : geometry.Materials)
    {
        g_pSysApp->SetExportProgress(c_szCgfPackingText, float(n++) / fMaterials);
        if (!IsGameListedMaterialName(material.Name, nGroupingLod))
            continue;
        // One entry per included material, in step with SubMaterialCount and the names; the skip
        // above comes before all three.
        vecPhysicsTypes.push_back(-1);
        strNames += material.Name;
        strNames.push_back('\0');
        // Under a material's ID the map holds its zero-based sub-material index, while the
        // reserved keys hold chunk IDs. With IDs 2, 5 and 9 and 5 left out, 2 maps to 0 and 9 to
        // 1. An ID of -1, -3 or -5 would collide with a reserved key.
        m_mapMaterialChunks[uint32_t(nId)] = sDesc.SubMaterialCount++;
        // Points into the geometry's own materials, so that container must not change until the
        // material file has been filled.
        vecIncluded.push_back(&material);
    }
    // The count stands in front of the types and names in the body, so the chunk is begun after
    // the loop, with both lists gathered beforehand.
    BeginMaterialNameChunk(sDesc);
    AppendArray(vecPhysicsTypes);
    // Each name already ends in a zero and this call adds another, so the list closes with two.
    AppendString(strNames);
    m_mapMaterialChunks[c_nTreeMaterialKey] = EndChunk();

    // Adds a chunk without sub-materials: the count stays 0, one physics type follows and no
    // names. Its ID is stored under the given reserved key.
    const auto addSingle = [this](const std::string& strName, int32_t nPhysicsType, uint32_t nKey) {
        SMaterialNameChunkDesc sSingle;
        InitMaterialNameChunk(sSingle, strName);
        BeginMaterialNameChunk(sSingle);
        AppendArray(std::vector<int32_t>{nPhysicsType});
        m_mapMaterialChunks[nKey] = EndChunk();
    };
    // For a base name "Oak" the two chunks are called "OakProxy" and "OakCollide".
    addSingle(strBase + "Proxy", c_nCgfProxyPhysicsType, c_nProxyMaterialKey);
    addSingle(strBase + "Collide", c_nCgfCollidePhysicsType, c_nCollideMaterialKey);

    // The material file is held open: it reaches its place only with the chunk file (a cancelled export
    // leaves neither).
    m_pMaterialFile = std::make_unique<OxaXMLFileWriter>();
    OxaXMLFileWriter& w = *m_pMaterialFile;
    const std::string strPath = strFolder + strBase + ".mtl";
    bool bResult = w.Open(strPath.c_str(), "", true);
    if (bResult)
    {
        w.BeginElement("Material");
        w.AddAttribute("MtlFlags", std::string("524544"));
        w.AddAttribute("vertModifType", std::string("0"));
        w.BeginElement("SubMaterials");
        std::vector<SPackedTexture> vecOutputs;
        for (const CAssets::SMaterial* pMaterial : vecIncluded)
        {
            // A material whose packing fails keeps its element, with every output disabled: the chunk counts
            // it, and each later face must still name its own sub-material.
            if (!geometry.PackTextures(*pMaterial, m_strFilename, vecOutputs, 0))
                vecOutputs.clear();
            // After a failure this gives five default outputs, not those left from the previous
            // material, since the list is reused across the loop. After a success it evens out a
            // shorter or longer list.
            vecOutputs.resize(c_nCgfMaterialOutputs);
            WriteCgfSubMaterial(w, *pMaterial, vecOutputs, m_strTexturePrefix, sBend);
        }
        // Closes SubMaterials and then the outer Material; the writer itself stays open in the
        // member.
        w.EndElement();
        w.EndElement();
    }
    // Reported even when the file could not be opened, in which case no texture was packed.
    g_pSysApp->SetExportProgress(c_szCgfPackingText, 1.0f);
    return bResult;
}
