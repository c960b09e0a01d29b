#include "export_dialog/ExportOptionTable.h"

#include "geoexport/TreeGeometryExporter.h"

const char* const g_szSeparateAtlasesNameVfx = "Textures:Allow separate atlases";
const char* const g_szSeparateAtlasesNameGames = "Atlas:Allow separate atlases";
const char* const g_aszVertexColorKeys[4] = {"VertexColorRed", "VertexColorGreen", "VertexColorBlue",
                                             "VertexColorAlpha"};
const char* const g_szCustomExporterTimeLimitKey = "CustomExporterTimeLimit";

namespace
{
using S = SExportSettings;
constexpr int c_nBool = 2;
constexpr int c_nInt = 3;
constexpr int c_nReal = 4;
constexpr int c_nText = 6;

SExportOptionDef BoolOption(const char* szName, const char* szKey, bool S::*pField)
{
    SExportOptionDef def{szName, c_nBool, szKey, {}, {}};
    def.m_pBool = pField;
    return def;
}

SExportOptionDef IntOption(const char* szName, const char* szKey, int32_t S::*pField, std::vector<std::string> vecItems,
                           std::vector<int> vecValues = {})
{
    SExportOptionDef def{szName, c_nInt, szKey, std::move(vecItems), std::move(vecValues)};
    def.m_pInt = pField;
    return def;
}

// An Integer option chosen and stored by item text.
SExportOptionDef ItemTextOption(const char* szName, const char* szKey, std::string S::*pField,
                                std::vector<std::string> vecItems = {})
{
    SExportOptionDef def{szName, c_nInt, szKey, std::move(vecItems), {}};
    def.m_pText = pField;
    return def;
}

SExportOptionDef RealOption(const char* szName, const char* szKey, float S::*pField)
{
    SExportOptionDef def{szName, c_nReal, szKey, {}, {}};
    def.m_pReal = pField;
    return def;
}

SExportOptionDef RealOption(const char* szName, const char* szKey, float S::*pField, float fMinimum, float fMaximum)
{
    SExportOptionDef def = RealOption(szName, szKey, pField);
    def.m_bRange = true;
    def.m_fMinimum = fMinimum;
    def.m_fMaximum = fMaximum;
    return def;
}

SExportOptionDef TextOption(const char* szName, const char* szKey, std::string S::*pField)
{
    SExportOptionDef def{szName, c_nText, szKey, {}, {}};
    def.m_pText = pField;
    return def;
}

std::vector<std::string> ResolutionItems(bool bOriginal)
{
    std::vector<std::string> vecItems;
    if (bOriginal)
        vecItems.push_back("Original");
    for (int n = 8192; n >= 256; n /= 2)
        vecItems.push_back(std::to_string(n));
    return vecItems;
}

std::vector<int> ResolutionValues(bool bOriginal)
{
    std::vector<int> vecValues;
    if (bOriginal)
        vecValues.push_back(99999999);
    for (int n = 8192; n >= 256; n /= 2)
        vecValues.push_back(n);
    return vecValues;
}

std::vector<SExportOptionDef> BuildExportOptionTable()
{
    std::vector<std::string> vecLevels = {"0 - All", "1 - Trunk", "2 - Major branches"};
    for (int n = 3; n <= 9; ++n)
        vecLevels.push_back(std::to_string(n));
    std::vector<std::string> vecFaces;
    std::vector<int> vecFaceValues;
    for (int n = 3; n <= 16; ++n)
    {
        vecFaces.push_back(std::to_string(n));
        vecFaceValues.push_back(n);
    }
    SExportOptionDef vertexColor{"Include:Vertex color", c_nText, nullptr, {}, {}};
    vertexColor.m_pBool = &S::IncludeVertexColor; // never set from the record: the channels carry it

    return {
        BoolOption("Combine:Combine all open trees", "CombinedExport", &S::CombinedExport),
        TextOption("Combine:Atlas filename", "CombinedAtlasFilename", &S::CombinedAtlasFilename),
        IntOption("Combine:Tree filenames", "CombinedTreeFilenames", &S::CombinedTreeFilenames,
                  {"Sequential", "Tree name"}),
        BoolOption("Grouping:Only selected", "GroupingOnlySelected", &S::GroupingOnlySelected),
        IntOption("Grouping:By", "Grouping", &S::Grouping, {"Hierarchy", "Material", "Geometry type", "Generator"},
                  {0, 1, 2, 3}),
        IntOption("Grouping:LOD", "GroupingLod", &S::GroupingLod,
                  {"Highest only", "All LODs", "LODs + billboard", "Billboard only"}),
        IntOption("Grouping:Hierarchy level", "GroupingHierarchyLevel", &S::GroupingHierarchyLevel, vecLevels),
        BoolOption("Include:Geometry", "Include3dGeometry", &S::Include3dGeometry),
        BoolOption("Include:Bones/Skeleton", "IncludeBones", &S::IncludeBones),
        BoolOption("Include:Leaf references", "IncludeLeafReferences", &S::IncludeLeafReferences),
        BoolOption("Include:Branch spines", "IncludeBranchSpines", &S::IncludeBranchSpines),
        BoolOption("Include:Lightmap UVs", "IncludeLightmapUVs", &S::IncludeLightmapUVs),
        IntOption("Include:Vertex blends", "IncludeVertexBlends", &S::IncludeVertexBlends, VertexBlendItems(false)),
        vertexColor,
        TextOption("Transform:Scene unit", nullptr, &S::SceneUnit),
        IntOption("Transform:Convert to unit", "TransformConvertUnit", &S::TransformConvertUnit,
                  {"None", "Kilometer", "Meter", "Centimeter", "Mile", "Yard", "Foot", "Inch"}),
        RealOption("Transform:+Scale", "TransformScale", &S::TransformScale),
        BoolOption("Transform:Swap YZ", "TransformSwapYZ", &S::TransformSwapYZ),
        BoolOption("Transform:Flip X", "TransformFlipX", &S::TransformFlipX),
        BoolOption("Transform:Flip Y", "TransformFlipY", &S::TransformFlipY),
        BoolOption("Transform:Flip Z", "TransformFlipZ", &S::TransformFlipZ),
        BoolOption("Transform:Flip V texcoord", "TransformFlipV", &S::TransformFlipV),
        ItemTextOption("Textures:Packing", "TexturePacking", &S::TexturePacking),
        ItemTextOption("Textures:Format", "TextureSaveFormat", &S::TextureSaveFormat,
                       {"BMP", "DDS", "EXR", "JPEG", "PNG", "TGA", "TIFF"}),
        IntOption("Textures:Max resolution", "TextureMaxResolution", &S::TextureMaxResolution, ResolutionItems(true),
                  ResolutionValues(true)),
        IntOption("Textures:Atlas resolution", "TextureAtlasResolution", &S::TextureAtlasResolution,
                  ResolutionItems(false), ResolutionValues(false)),
        IntOption("Textures:Billboard atlas resolution", "TextureBillboardResolution", &S::TextureBillboardResolution,
                  ResolutionItems(false), ResolutionValues(false)),
        BoolOption("Textures:Unwrap UVs", "TextureUnwrapUVs", &S::TextureUnwrapUVs),
        BoolOption("Textures:Include variations", "TextureVariations", &S::TextureVariations),
        BoolOption("Textures:Flip opacity", "TextureFlipOpacity", &S::TextureFlipOpacity),
        BoolOption("Textures:Flip normal G", "TextureFlipNormalG", &S::TextureFlipNormalG),
        IntOption("Atlas:Include", "AtlasInclude", &S::AtlasInclude, {"Nothing", "Non-wrapping", "Everything"}),
        BoolOption(g_szSeparateAtlasesNameVfx, "AtlasAllowSeparate", &S::AtlasAllowSeparate),
        BoolOption("Atlas:Allow V wrapping", "AtlasAllowVWrapping", &S::AtlasAllowVWrapping),
        BoolOption("Atlas:Separate materials", "AtlasMaterialSeparate", &S::AtlasMaterialSeparate),
        BoolOption("Atlas:Ignore smooth LOD", "AtlasMaterialIgnoreSmoothLOD", &S::AtlasMaterialIgnoreSmoothLOD),
        IntOption("Billboard:Faces", "BillboardCount", &S::BillboardCount, vecFaces, vecFaceValues),
        BoolOption("Billboard:Top down", "BillboardTopDown", &S::BillboardTopDown),
        RealOption("Billboard:Top down height %", "BillboardTopDownHeight", &S::BillboardTopDownHeight, 0.0f, 1.0f),
        BoolOption("Animation:Growth", "AnimationGrowth", &S::AnimationGrowth),
        BoolOption("Animation:Wind", "AnimationWind", &S::AnimationWind),
        BoolOption("Animation:Wind looping", "AnimationWindLoop", &S::AnimationWindLoop),
        BoolOption("Animation:Wind gusting", "AnimationWindGusting", &S::AnimationWindGusting),
        IntOption("Animation:Wind strength from", "AnimationWindStrengthFrom", &S::AnimationWindStrengthFrom,
                  {"Current", "Custom", "Timeline"}),
        RealOption("Animation:Wind strength", "AnimationWindStrength", &S::AnimationWindStrength, 0.0f, 1.0f),
        RealOption("Animation:Frame rate (fps)", "AnimationFPS", &S::AnimationFPS),
        RealOption("Animation:Length (sec)", "AnimationLength", &S::AnimationLength),
        TextOption("Animation:Total frames", nullptr, &S::AnimationTotalFrames),
        BoolOption("Format-specific:Extra attributes", "CacheExtraAttributes", &S::CacheExtraAttributes),
        BoolOption("Format-specific:Compute velocity", "CacheVelocities", &S::CacheVelocities),
        IntOption("Format-specific:Leaf references", "CacheAlembicLeafRefs", &S::CacheAlembicLeafRefs,
                  {"Transforms", "Particles"}),
        IntOption("Format-specific:Axis", "FBXAxis", &S::FBXAxis,
                  {"Maya Y-up", "Maya Z-up", "3D Studio MAX", "Lightwave", "Motionbuilder", "OpenGL", "DirectX"}),
        IntOption("Format-specific:Cache format", "FBXCacheFormat", &S::FBXCacheFormat, {"MCX", "MCC", "PC2"}),
        BoolOption("Format-specific:Compatible", "FBXCacheCompatible", &S::FBXCacheCompatible),
        BoolOption("Format-specific:File per frame", "FBXCacheFilePerFrame", &S::FBXCacheFilePerFrame),
        BoolOption("Format-specific:Smooth bones", "FBXBonesSmooth", &S::FBXBonesSmooth),
        IntOption("Format-specific:Root object", "FBXRootObject", &S::FBXRootObject,
                  {"None", "Transform", "LOD group"}),
        ItemTextOption("Format-specific:Vertex packing", "SDKVertexPacking", &S::SDKVertexPacking),
        ItemTextOption("Format-specific:Billboard vertex packing", "SDKBillboardVertexPacking",
                       &S::SDKBillboardVertexPacking),
        ItemTextOption("Format-specific:Mesh packing", "MeshPacking", &S::MeshPacking),
        BoolOption("Extra:Show summary", "ShowSummary", &S::ShowSummary),
        BoolOption("Extra:Skip texture save", "TextureSkipWriting", &S::TextureSkipWriting),
    };
}
} // namespace

const std::vector<SExportOptionDef>& GetExportOptionTable()
{
    static const std::vector<SExportOptionDef> s_vecTable = BuildExportOptionTable();
    return s_vecTable;
}

std::vector<std::string> VertexBlendItems(bool bGames)
{
    if (bGames)
        return {"Exclude", "Include"};
    return {"Exclude", "Include", "Separate"};
}

SExportSettings DefaultExportSettings(bool bGames)
{
    SExportSettings settings;
    if (bGames)
    {
        settings.TextureMaxResolution = 2048;
        settings.TextureVariations = false;
        settings.AtlasAllowVWrapping = true;
        settings.GameExport = true;
        settings.GameMode = true;
    }
    return settings;
}

bool IsYUpFileType(const std::string& strExtension)
{
    return strExtension == "obj";
}

std::set<int> UsedExportOptions(const CTreeGeometryExporter* pExporter, const std::string& strExtension, bool bGames,
                                bool bSeveralTrees, bool bSelection)
{
    std::set<int> setUsed;
    if (pExporter != nullptr)
        pExporter->GetUsedOptions(setUsed);
    setUsed.insert({eOptShowSummary, eOptTextureSkipWriting});
    if (strExtension == "gve")
        return setUsed;
    if (bGames)
    {
        setUsed.insert(eOptGroupingLod);
        if (bSeveralTrees)
            setUsed.insert({eOptCombinedExport, eOptCombinedAtlasFilename, eOptCombinedTreeFilenames});
    }
    else
        setUsed.insert({eOptGrouping, eOptGroupingHierarchyLevel});
    setUsed.erase(eOptGroupingOnlySelected);
    if (bSelection)
        setUsed.insert(eOptGroupingOnlySelected);
    return setUsed;
}
