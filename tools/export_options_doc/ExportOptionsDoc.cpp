// Writes docs/export-options.md from the export dialog's option table and the exporters' registries, so that the
// page lists every key an options file may hold with the default, the values and the formats the program really
// has: `./dev docs` runs it, and a test compares the committed page with a fresh run.
//   export_options_doc [OUT.md]   (standard output without OUT.md)
#include "ExportOptionMeanings.h"
#include "export_dialog/ExportOptionTable.h"
#include "geoexport/TreeGeometryExporter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// What each key does, in a line. A key of the table without a line here (or a line without its key) stops the
// program, so that a new option cannot reach the page without one.
const std::map<std::string, std::string>& Meanings()
{
    static const std::map<std::string, std::string> s_mapMeanings = {
        {"CombinedExport",
         "Exports every open tree into one set of files (the window's Games export of several trees)."},
        {"CombinedAtlasFilename", "The file name of the shared texture atlas of a combined export."},
        {"CombinedTreeFilenames", "How the trees of a combined export name their files: numbered or by tree name."},
        {"GroupingOnlySelected", "Exports only the selected generators and nodes."},
        {"Grouping", "How the geometry is split into objects: one per node nested as the tree is (Hierarchy), one "
                     "per material, per geometry kind or per generator."},
        {"GroupingLod", "Which levels of detail are written, and whether the billboard joins them."},
        {"GroupingHierarchyLevel", "With Hierarchy grouping, the depth below which nodes merge into their parent "
                                   "(1 merges everything into the trunk; 0 keeps every level)."},
        {"Include3dGeometry", "Writes the meshes; off writes only what else is switched on (spines, bones, leaf "
                              "references)."},
        {"IncludeBones", "Writes the branches' bones with the vertices' weights."},
        {"IncludeLeafReferences", "Writes leaves as references (a point and a frame per leaf) instead of meshes; the "
                                  "wind animation is then off."},
        {"IncludeBranchSpines", "Writes each branch's spine as a curve."},
        {"IncludeLightmapUVs", "Writes a second texture-coordinate set laid out for lightmaps."},
        {"IncludeVertexBlends", "Writes the texture-blend weights of the vertices: left out, in the vertices, or as "
                                "a separate set."},
        {"TransformConvertUnit", "Converts the model's unit to the unit named (None keeps the numbers)."},
        {"TransformScale", "A scale applied to every position after the unit conversion."},
        {"TransformSwapYZ", "Swaps the Y and Z axes (on by default for OBJ, whose readers take Y as up)."},
        {"TransformFlipX", "Mirrors the X axis."},
        {"TransformFlipY", "Mirrors the Y axis."},
        {"TransformFlipZ", "Mirrors the Z axis (on by default for OBJ: with the swap it turns Z up into Y up "
                           "unmirrored)."},
        {"TransformFlipV", "Writes 1 - v as the texture coordinate v."},
        {"TexturePacking", "The texture-packing description (a file of texture_packing/ by name) that packs the "
                           "materials' maps of a game export."},
        {"TextureSaveFormat", "The image format the exported textures are written in."},
        {"TextureMaxResolution", "The largest side of an exported texture (-1 or Original: as the material has it)."},
        {"TextureAtlasResolution", "The side of the texture atlas in pixels."},
        {"TextureBillboardResolution", "The side of the billboard atlas in pixels."},
        {"TextureUnwrapUVs", "Unwraps the tree's texture coordinates into one atlas layout."},
        {"TextureVariations", "Writes the materials' variation textures too."},
        {"TextureFlipOpacity", "Inverts the opacity maps."},
        {"TextureFlipNormalG", "Inverts the green channel of the normal maps."},
        {"AtlasInclude", "Which materials go into the atlas: none, those that do not wrap, or all."},
        {"AtlasAllowSeparate", "Puts each material into the atlas its own atlas name gives, instead of one atlas."},
        {"AtlasAllowVWrapping", "Lets materials that wrap along V into the atlas."},
        {"AtlasMaterialSeparate",
         "Kept in presets and options files; a change asks for a new atlas, and no writer reads it yet."},
        {"AtlasMaterialIgnoreSmoothLOD",
         "Kept in presets and options files; a change asks for a new atlas, and no writer reads it yet."},
        {"BillboardCount", "The number of billboard pictures around the tree."},
        {"BillboardTopDown", "Adds a billboard seen from above."},
        {"BillboardTopDownHeight", "The height of the top-down billboard as a fraction of the tree's height."},
        {"AnimationGrowth", "Writes the growth along the timeline as an animation."},
        {"AnimationWind", "Writes the wind's movement as an animation (point caches or samples)."},
        {"AnimationWindLoop", "Makes the wind animation's last frame lead back into its first."},
        {"AnimationWindGusting", "Lets the wind of the animation gust."},
        {"AnimationWindStrengthFrom", "Where the animation's wind strength comes from: the wind object's, "
                                      "AnimationWindStrength, or the timeline's curve."},
        {"AnimationWindStrength", "The wind strength when AnimationWindStrengthFrom is Custom."},
        {"AnimationFPS", "Frames per second of an animation."},
        {"AnimationLength", "Length of an animation in seconds."},
        {"CacheExtraAttributes", "Writes the format's extra attributes beside the geometry."},
        {"CacheVelocities", "Writes each vertex's velocity with the animation samples."},
        {"CacheAlembicLeafRefs", "How an Alembic file holds leaf references: as transforms or as particles."},
        {"FBXAxis", "The axis system written into an FBX file."},
        {"FBXCacheFormat", "The point-cache format of an animated FBX export."},
        {"FBXCacheCompatible", "Writes the FBX file in the format's 2013 version, for older readers."},
        {"FBXCacheFilePerFrame", "Writes one cache file per frame instead of one per object."},
        {"FBXBonesSmooth", "Smooths the bone weights of an FBX export."},
        {"FBXRootObject", "What the FBX scene's objects hang under: nothing, a transform, or a level-of-detail group."},
        {"SDKVertexPacking", "The runtime-SDK vertex packer (a file of vertex_packing/ by name) of the tree's "
                             "meshes."},
        {"SDKBillboardVertexPacking", "The runtime-SDK vertex packer of the billboards."},
        {"MeshPacking", "The mesh-packing script (a file of mesh_packing/ by name) of the game FBX and USD exports."},
        {"ShowSummary", "Shows the export's summary when it ends."},
        {"TextureSkipWriting", "Settles the texture names in the exported files but copies no texture."},
    };
    return s_mapMeanings;
}

std::string Number(float fValue)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%g", static_cast<double>(fValue));
    return szText;
}

// The default an option has in one mode, as an options file writes it.
std::string DefaultText(const SExportOptionDef& def, const SExportSettings& record)
{
    if (def.m_pBool != nullptr)
        return record.*def.m_pBool ? "true" : "false";
    if (def.m_pReal != nullptr)
        return Number(record.*def.m_pReal);
    if (def.m_pText != nullptr)
        return record.*def.m_pText;
    const int nValue = record.*def.m_pInt;
    if (!def.m_vecItemValues.empty())
    {
        for (size_t n = 0; n < def.m_vecItemValues.size(); ++n)
            if (def.m_vecItemValues[n] == nValue)
                return def.m_vecItems[n];
    }
    else if (nValue >= 0 && static_cast<size_t>(nValue) < def.m_vecItems.size())
        return def.m_vecItems[static_cast<size_t>(nValue)];
    return std::to_string(nValue);
}

// The names (without extension) of a data folder's files of one extension, sorted.
std::string FolderItems(const std::filesystem::path& folder, const std::string& strExtension)
{
    std::set<std::string> setNames;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == strExtension)
            setNames.insert(entry.path().stem().string());
    std::string strItems;
    for (const std::string& strName : setNames)
        strItems += (strItems.empty() ? "" : ", ") + strName;
    return strItems.empty() ? "a file name of " + folder.filename().string() + "/" : strItems;
}

std::string ValuesText(int nOption, const SExportOptionDef& def, const std::filesystem::path& root)
{
    if (def.m_pBool != nullptr)
        return "true or false";
    if (def.m_pReal != nullptr)
        return def.m_bRange ? Number(def.m_fMinimum) + " to " + Number(def.m_fMaximum) : "a finite number";
    switch (nOption)
    {
    case eOptTexturePacking:
        return FolderItems(root / "texture_packing", ".xml");
    case eOptSDKVertexPacking:
    case eOptSDKBillboardVertexPacking:
        return FolderItems(root / "vertex_packing", ".xml");
    case eOptMeshPacking:
        return FolderItems(root / "mesh_packing", ".lua");
    default:
        break;
    }
    if (def.m_vecItems.empty())
        return "a text";
    std::string strItems;
    for (size_t n = 0; n < def.m_vecItems.size(); ++n)
    {
        strItems += (n == 0 ? "" : ", ") + def.m_vecItems[n];
        if (def.m_pInt != nullptr && def.m_vecItemValues.empty())
            strItems += " (" + std::to_string(n) + ")";
    }
    if (nOption == eOptIncludeVertexBlends)
        strItems += " (Separate: not in Games mode)";
    return strItems;
}

// The extensions of both registries whose command-line export reads an option, Games ones marked.
std::string FormatsUsing(int nOption)
{
    std::string strFormats;
    for (bool bGame : {false, true})
        for (const auto& [strExtension, pExporter] : CTreeGeometryExporter::GetRegistry(bGame))
        {
            if (!pExporter->IsWriterBuilt())
                continue;
            // A command-line export: one tree, nothing selected.
            if (UsedExportOptions(pExporter, strExtension, bGame, false, false).count(nOption) != 0)
                strFormats += (strFormats.empty() ? "" : " ") + strExtension + (bGame ? "&nbsp;(G)" : "");
        }
    return strFormats.empty() ? "-" : strFormats;
}

// Table cells hold no bar.
std::string Cell(std::string strText)
{
    std::string strCell;
    for (char c : strText)
        strCell += c == '|' ? std::string("\\|") : std::string(1, c);
    return strCell;
}

void Write(std::ostream& out, const std::filesystem::path& root)
{
    const SExportSettings vfx = DefaultExportSettings(false);
    const SExportSettings games = DefaultExportSettings(true);
    out << "# Export options\n\n"
           "What every key of an export options file means, with its default and the values it takes. This page is\n"
           "written by `./dev docs` from the program's own option table; do not edit it by hand.\n\n"
           "An options file is an ini file with a group `[Options]`, given to a command-line export with\n"
           "`-export_options FILE` (the export dialog's \"Save options...\" writes one). A key the file leaves out\n"
           "keeps its default; a value outside the values below keeps the default and is named in a warning; a\n"
           "number outside a range is kept within it; a key that is no option is named and ignored. Only the keys\n"
           "the target's format uses are read (the Formats column: the file extensions, \"(G)\" for the Games\n"
           "formats of `-export_game`; \"-\" for the keys only the window's export reads, with several open trees or\n"
           "a selection). The extension of the target decides the format.\n\n"
           "```\n[Options]\nGrouping=Material\nTransformScale=2.5\nAnimationWind=true\n```\n\n"
           "| Key | Export dialog row | Default | Games default | Values | Formats | Meaning |\n"
           "|---|---|---|---|---|---|---|\n";
    const std::vector<SExportOptionDef>& vecTable = GetExportOptionTable();
    for (int n = 0; n < eExportOptionCount; ++n)
    {
        const SExportOptionDef& def = vecTable[static_cast<size_t>(n)];
        if (def.m_szKey == nullptr)
            continue;
        out << "| `" << def.m_szKey << "` | " << Cell(def.m_szName) << " | " << Cell(DefaultText(def, vfx)) << " | "
            << Cell(DefaultText(def, games)) << " | " << Cell(ValuesText(n, def, root)) << " | " << FormatsUsing(n)
            << " | " << Cell(Meanings().at(def.m_szKey)) << " |\n";
    }
    const SExportSettings record;
    out << "\nBeside the options, a file may hold:\n\n"
           "| Key | Default | Values | Meaning |\n|---|---|---|---|\n";
    const char* const aszChannels[4] = {"red", "green", "blue", "alpha"};
    const int anChannels[4] = {record.VertexColorRed, record.VertexColorGreen, record.VertexColorBlue,
                               record.VertexColorAlpha};
    for (int c = 0; c < 4; ++c)
        out << "| `" << g_aszVertexColorKeys[c] << "` | " << anChannels[c]
            << " | 0 to 9 | The source of the vertex colour's " << aszChannels[c]
            << " channel: 0 \"0.0\", 1 \"1.0\", 2 Red, 3 Green, 4 Blue, 5 Blend, 6 AO, 7 to 9 a colour times AO. |\n";
    out << "| `" << g_szCustomExporterTimeLimitKey << "` | " << Number(record.CustomExporterTimeLimit)
        << " | a number above 0 | Seconds a custom exporter's program may run before the export stops it. |\n"
           "| `Type`, `Filetype` | | | Written by the dialog (VFX or Game, and the file-type entry); a command "
           "line takes the mode from `-export` or `-export_game` and the format from the target's extension. |\n";

    out << "\n## Formats\n\nThe formats the program writes, by extension (`-export` for the first list, "
           "`-export_game` for the second):\n\n| Extension | Mode | Export dialog entry |\n|---|---|---|\n";
    for (bool bGame : {false, true})
        for (const auto& [strExtension, pExporter] : CTreeGeometryExporter::GetRegistry(bGame))
        {
            if (!pExporter->IsWriterBuilt())
                continue;
            std::string strDescription = pExporter->GetDescription();
            strDescription.erase(0, strDescription.find_first_not_of(' '));
            out << "| `." << strExtension << "` | " << (bGame ? "Games" : "VFX") << " | " << Cell(strDescription)
                << " |\n";
        }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")))
    {
        std::cerr << "usage: export_options_doc [OUT.md]\n";
        return argc == 2 ? 0 : 2;
    }
    // The data folders lie beside bin/ in the build tree, as the program finds them.
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        program = std::filesystem::absolute(argv[0]);
    const std::filesystem::path root = program.parent_path().parent_path();
    const std::vector<std::string> vecProblems = ExportOptionMeaningProblems(GetExportOptionTable(), Meanings());
    for (const std::string& strProblem : vecProblems)
        std::cerr << "export_options_doc: " << strProblem << "\n";
    if (!vecProblems.empty())
        return 1;
    std::ostringstream text;
    Write(text, root);
    if (argc == 1)
    {
        std::cout << text.str();
        return std::cout.good() ? 0 : 1;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text.str();
    file.close();
    if (!file)
    {
        std::cerr << "export_options_doc: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
