#pragma once
// The pictures of the texture loader's two maps: generated (a linear or radial gradient or noise through the
// map's curve and colours) or read from the map's image file and recoloured.
#include "oxacommon/OxaImageBitmap.h"

#include <functional>
#include <string>

struct OxaVec2;
struct SMapGeneration;

// The edge of every generated picture, before it is brought to the texture's size.
constexpr unsigned c_nGeneratedMapSize = 1024;

// A picture held in memory for a file name, in place of the file's contents; null when none is held.
using HeldPictureLookup = std::function<ImageBitmapPtr(const std::string&)>;

// The map's picture: generated from generation when its type is not 0, else read from strFilename. bNormalMap
// turns a generated map into the normal map of its height. The picture's size goes to loadedSize. Null for a
// file map without a name (not failed) and for a named file that cannot be identified or read, or a picture
// that cannot be made (bFailed set). With pHeld, a file whose picture it holds is not read: the held picture
// stands for its contents.
ImageBitmapPtr MakeTextureMapPicture(const std::string& strFilename, const SMapGeneration& generation, bool bNormalMap,
                                     OxaVec2& loadedSize, bool& bFailed, const HeldPictureLookup* pHeld = nullptr);
