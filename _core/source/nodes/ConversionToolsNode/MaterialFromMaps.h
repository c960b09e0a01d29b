#pragma once
// Materials built from a set of map files written side by side: "bark.png" is the colour map, and
// "bark_Normal.png", "bark_AO.png", ... beside it fill the other channels. The conversion tools node and the
// stitch node's texture generation make their materials this way.
#include <string>

class CAssets;
struct SMaterialMap;

// Whether strMapFile's base + strSuffix + "." + its extension exists; when it does it becomes the channel's map
// file and the channel is switched on. Nothing (false) while the application's state flag is set.
bool AssignMapIfPresent(const std::string& strMapFile, const std::string& strSuffix, SMaterialMap& sChannel);

// Adds a material named after the map file (its last path element without the extension) and fills its channels
// from the maps found beside it; the height map is the "_VertexDisplacement" one while the height goes into the
// material, else "_Height". Returns the material's ID: -1 without an asset library or when it got no ID, 0 (and
// nothing made) while the application's state flag is set.
int CreateMaterialFromMaps(const std::string& strMapFile, CAssets* pAssets, bool bHeightInMaterial);

// The parts of a map file name: the base (the whole name without the extension of its last path element), the
// extension without its dot (empty when the last element has none), and the base's last path element.
struct SMapFileName
{
        std::string m_strBase;
        std::string m_strExtension;
        std::string m_strName;

        explicit SMapFileName(const std::string& strMapFile);
        // base + suffix + "." + extension (no dot without an extension).
        std::string WithSuffix(const std::string& strSuffix) const;
};
