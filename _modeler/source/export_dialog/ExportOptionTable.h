#pragma once
// The export dialog's 62 options in their fixed order: the number of an option is the contract between the dialog,
// the exporters (which name the options their file type uses by number), the option record SExportSettings (one
// field per option) and the stores (presets, option files, the dialog's settings group, the exporters' option map),
// which keep each option under its key.
#include "geometry/ExportSettings.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Option numbers, named after the record's fields.
enum EExportOption : int
{
    eOptCombinedExport = 0,
    eOptCombinedAtlasFilename = 1,
    eOptCombinedTreeFilenames = 2,
    eOptGroupingOnlySelected = 3,
    eOptGrouping = 4,
    eOptGroupingLod = 5,
    eOptGroupingHierarchyLevel = 6,
    eOptInclude3dGeometry = 7,
    eOptIncludeBones = 8,
    eOptIncludeLeafReferences = 9,
    eOptIncludeBranchSpines = 10,
    eOptIncludeLightmapUVs = 11,
    eOptIncludeVertexBlends = 12,
    eOptIncludeVertexColor = 13,
    eOptSceneUnit = 14,
    eOptTransformConvertUnit = 15,
    eOptTransformScale = 16,
    eOptTransformSwapYZ = 17,
    eOptTransformFlipX = 18,
    eOptTransformFlipY = 19,
    eOptTransformFlipZ = 20,
    eOptTransformFlipV = 21,
    eOptTexturePacking = 22,
    eOptTextureSaveFormat = 23,
    eOptTextureMaxResolution = 24,
    eOptTextureAtlasResolution = 25,
    eOptTextureBillboardResolution = 26,
    eOptTextureUnwrapUVs = 27,
    eOptTextureVariations = 28,
    eOptTextureFlipOpacity = 29,
    eOptTextureFlipNormalG = 30,
    eOptAtlasInclude = 31,
    eOptAtlasAllowSeparate = 32,
    eOptAtlasAllowVWrapping = 33,
    eOptAtlasMaterialSeparate = 34,
    eOptAtlasMaterialIgnoreSmoothLOD = 35,
    eOptBillboardCount = 36,
    eOptBillboardTopDown = 37,
    eOptBillboardTopDownHeight = 38,
    eOptAnimationGrowth = 39,
    eOptAnimationWind = 40,
    eOptAnimationWindLoop = 41,
    eOptAnimationWindGusting = 42,
    eOptAnimationWindStrengthFrom = 43,
    eOptAnimationWindStrength = 44,
    eOptAnimationFPS = 45,
    eOptAnimationLength = 46,
    eOptAnimationTotalFrames = 47,
    eOptCacheExtraAttributes = 48,
    eOptCacheVelocities = 49,
    eOptCacheAlembicLeafRefs = 50,
    eOptFBXAxis = 51,
    eOptFBXCacheFormat = 52,
    eOptFBXCacheCompatible = 53,
    eOptFBXCacheFilePerFrame = 54,
    eOptFBXBonesSmooth = 55,
    eOptFBXRootObject = 56,
    eOptSDKVertexPacking = 57,
    eOptSDKBillboardVertexPacking = 58,
    eOptMeshPacking = 59,
    eOptShowSummary = 60,
    eOptTextureSkipWriting = 61,
    eExportOptionCount = 62
};

// One option: its colon-path name, type (OxaProperty's type codes: 2 Boolean, 3 Integer, 4 Real, 6 String), key
// (null for the three options without one), fixed items with their item values (empty when the option has no
// items or when the dialog fills them) and its field of the option record: exactly one of the four member
// pointers is set. Options whose record field is a text and whose type is Integer (22, 23, 57, 58, 59) are set
// and stored by item text.
struct SExportOptionDef
{
        const char* m_szName;
        int m_nType;
        const char* m_szKey;
        std::vector<std::string> m_vecItems;
        std::vector<int> m_vecItemValues;
        bool SExportSettings::*m_pBool = nullptr;
        int32_t SExportSettings::*m_pInt = nullptr;
        float SExportSettings::*m_pReal = nullptr;
        std::string SExportSettings::*m_pText = nullptr;
        // The closed range a Real option keeps its value in, when it has one; the others take any finite number.
        bool m_bRange = false;
        float m_fMinimum = 0.0f;
        float m_fMaximum = 0.0f;
};

class CTreeGeometryExporter;

// The table, indexed by option number.
const std::vector<SExportOptionDef>& GetExportOptionTable();

// The names of option 32 in the two modes, and option 12's items in each.
extern const char* const g_szSeparateAtlasesNameVfx;
extern const char* const g_szSeparateAtlasesNameGames;
std::vector<std::string> VertexBlendItems(bool bGames);

// The vertex-colour channel keys, red, green, blue and alpha.
extern const char* const g_aszVertexColorKeys[4];
// The key of the custom exporters' time limit (SExportSettings::CustomExporterTimeLimit, seconds), which options
// files may hold beside the options.
extern const char* const g_szCustomExporterTimeLimitKey;

// The option record of a file type's unused options: the defaults, with Games mode's own for the maximum texture
// resolution (2048), texture variations (off) and V wrapping (on), and the two Games flags.
SExportSettings DefaultExportSettings(bool bGames);

// Whether a file type's convention is Y up: readers of OBJ files take Y as up, and a tree written with the model's
// own Z up lies on its side in them. For such a type "Transform:Swap YZ" and "Transform:Flip Z" start on, which
// together turn Z up into Y up without mirroring the model (x, y, z written as x, z, -y). The extension in lower
// case.
bool IsYUpFileType(const std::string& strExtension);

// The options a file type uses: the exporter's own (none without one), the summary and texture-writing switches,
// and, for every type but the pipeline SDK's, the mode's grouping rows; the combine rows with several trees in
// Games mode and "Grouping:Only selected" when the tree has a selection. The extension in lower case.
std::set<int> UsedExportOptions(const CTreeGeometryExporter* pExporter, const std::string& strExtension, bool bGames,
                                bool bSeveralTrees, bool bSelection);
