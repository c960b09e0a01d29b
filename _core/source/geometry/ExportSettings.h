#pragma once
// SExportSettings: the export option record. The export dialog fills it from its option rows, the export
// geometry keeps a copy of it and the exporters read that copy. Members follow the option rows in their order,
// are named by their option keys (the rows without a key by their subject) and start at the options' defaults.
// A value type: copied and moved whole.
#include <cstdint>
#include <string>

struct SExportSettings
{
        bool CombinedExport = false;                // "CombinedExport": combine all open trees
        std::string CombinedAtlasFilename = "Atlas"; // "CombinedAtlasFilename"
        int32_t CombinedTreeFilenames = 0;           // "CombinedTreeFilenames": 0 sequential, 1 tree name
        bool GroupingOnlySelected = false;           // "GroupingOnlySelected": only selected nodes and generators
        int32_t Grouping = 0;    // "Grouping": 0 hierarchy, 1 material, 2 geometry type, 3 generator, 4 game packing
        int32_t GroupingLod = 1; // "GroupingLod": 0 highest only, 1 all LODs, 2 LODs + billboard, 3 billboard only
        int32_t GroupingHierarchyLevel = 0; // "GroupingHierarchyLevel"
        bool Include3dGeometry = true;      // "Include3dGeometry"
        bool IncludeBones = false;          // "IncludeBones"
        bool IncludeLeafReferences = false; // "IncludeLeafReferences"
        bool IncludeBranchSpines = false;   // "IncludeBranchSpines"
        bool IncludeLightmapUVs = true;     // "IncludeLightmapUVs"
        int32_t IncludeVertexBlends = 1;    // "IncludeVertexBlends": 0 exclude, 1 include, 2 separate
        bool IncludeVertexColor = false;    // the vertex colour row (no key)
        std::string SceneUnit = "Foot";     // the scene unit row (no key): a unit name of the unit table
        int32_t TransformConvertUnit = 0;   // "TransformConvertUnit": 0 none, 1 to 7 the unit table
        float TransformScale = 1.0f;        // "TransformScale"; the geometry's copy holds it times the conversion
        bool TransformSwapYZ = false;       // "TransformSwapYZ"
        bool TransformFlipX = false;        // "TransformFlipX"
        bool TransformFlipY = false;        // "TransformFlipY"
        bool TransformFlipZ = false;        // "TransformFlipZ"
        bool TransformFlipV = false;        // "TransformFlipV": v becomes 1 - v
        // The packers default to the ones the application ships, so that a game export without options works.
        std::string TexturePacking = "Default"; // "TexturePacking": the texture-packing description's name
        std::string TextureSaveFormat = "PNG"; // "TextureSaveFormat"
        int32_t TextureMaxResolution = -1;     // "TextureMaxResolution" (2048 in Games mode)
        int32_t TextureAtlasResolution = 2048; // "TextureAtlasResolution"
        int32_t TextureBillboardResolution = 2048; // "TextureBillboardResolution"
        bool TextureUnwrapUVs = false;             // "TextureUnwrapUVs"
        bool TextureVariations = true;             // "TextureVariations" (false in Games mode)
        bool TextureFlipOpacity = false;           // "TextureFlipOpacity"
        bool TextureFlipNormalG = false;           // "TextureFlipNormalG"
        int32_t AtlasInclude = 1;                  // "AtlasInclude": 0 nothing, 1 non-wrapping, 2 everything
        bool AtlasAllowSeparate = true;            // "AtlasAllowSeparate"
        bool AtlasAllowVWrapping = false;          // "AtlasAllowVWrapping" (true in Games mode)
        bool AtlasMaterialSeparate = false;        // "AtlasMaterialSeparate"
        bool AtlasMaterialIgnoreSmoothLOD = false; // "AtlasMaterialIgnoreSmoothLOD"
        int32_t BillboardCount = 8;                // "BillboardCount"
        bool BillboardTopDown = true;              // "BillboardTopDown"
        float BillboardTopDownHeight = 0.5f;       // "BillboardTopDownHeight"
        bool AnimationGrowth = false;              // "AnimationGrowth"
        bool AnimationWind = false;                // "AnimationWind"
        bool AnimationWindLoop = false;            // "AnimationWindLoop"
        bool AnimationWindGusting = true;          // "AnimationWindGusting"
        int32_t AnimationWindStrengthFrom = 0;     // "AnimationWindStrengthFrom": 0 current, 1 custom, 2 timeline
        float AnimationWindStrength = 0.25f;       // "AnimationWindStrength"
        float AnimationFPS = 30.0f;                // "AnimationFPS"
        float AnimationLength = 5.0f;              // "AnimationLength", seconds
        std::string AnimationTotalFrames = "0";    // the total frames row (no key), as displayed
        bool CacheExtraAttributes = false;         // "CacheExtraAttributes"
        bool CacheVelocities = false;              // "CacheVelocities"
        int32_t CacheAlembicLeafRefs = 0;          // "CacheAlembicLeafRefs": 0 transforms, 1 particles
        int32_t FBXAxis = 0;                       // "FBXAxis"
        int32_t FBXCacheFormat = 0;                // "FBXCacheFormat": 0 MCX, 1 MCC, 2 PC2
        bool FBXCacheCompatible = false;           // "FBXCacheCompatible"
        bool FBXCacheFilePerFrame = false;         // "FBXCacheFilePerFrame"
        bool FBXBonesSmooth = true;                // "FBXBonesSmooth"
        int32_t FBXRootObject = 2;                 // "FBXRootObject": 0 none, 1 transform, 2 LOD group
        std::string SDKVertexPacking = "Default";            // "SDKVertexPacking"
        std::string SDKBillboardVertexPacking = "Billboard"; // "SDKBillboardVertexPacking"
        std::string MeshPacking = "Default";       // "MeshPacking"
        bool ShowSummary = false;                  // "ShowSummary"
        bool TextureSkipWriting = false;           // "TextureSkipWriting": texture names are settled, nothing copied

        bool GameExport = false;   // set by the dialog in Games mode
        int32_t GeometryState = 0; // kept for the export geometry's own use
        bool GameMode = false;     // the second flag the dialog sets in Games mode
        // The sources of the four vertex colour channels: 0 zero, 1 one, 2 red, 3 green, 4 blue, 5 blend,
        // 6 ambient occlusion, 7 to 9 red, green, blue times ambient occlusion.
        int32_t VertexColorRed = 2;
        int32_t VertexColorGreen = 3;
        int32_t VertexColorBlue = 4;
        int32_t VertexColorAlpha = 1;
        // The longest a custom exporter's program may run, in seconds: the options files' key
        // "CustomExporterTimeLimit" (no row of the dialog). A program still running then is stopped and the export
        // fails.
        float CustomExporterTimeLimit = 600.0f;
        // Kept for the export geometry's own use; the dialog never fills them.
        float AuxColor0[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float AuxColor1[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        float AuxColor2[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        uint8_t AuxBytes[16] = {};
        bool AuxFlag0 = false;
        bool AuxFlag1 = true;
        std::string AuxText;
};
