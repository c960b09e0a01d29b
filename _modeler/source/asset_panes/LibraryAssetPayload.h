#pragma once
// Reading an asset drag that arrives on a view: of the asset panes' four formats the first one present (in the
// order material, mesh, displacement map, mask) is read, and its payload counts only when its kind is that
// format's and the model's library still holds the asset. Anything else (a foreign format, a payload of another
// size, a kind under the wrong name, an asset gone from the library) is no asset drop at all.
#include "model/AssetDrop.h"

class CAssets;
class QMimeData;

bool ReadLibraryAssetPayload(const QMimeData& data, CAssets& assets, SAssetDrop& drop);
