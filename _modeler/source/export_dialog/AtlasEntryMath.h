#pragma once
// The geometry of the atlas view, free of GL and widgets: the entry transform that fits an entry's box to its
// cell under the user's adjustment, the placement a drawn entry follows (the export's own mapping, so that a
// rotated entry is shown where the export puts it), the pick-buffer size, the pan limit and the reading of a
// pick image. Atlas coordinates run from 0 to 1 across the atlas, x to the right and y upward.
#include "geometry/UnwrapEntry.h"
#include "geometry/UnwrapPlacement.h"
#include "oxacommon/OxaVector.h"

class QImage;

// T: the texture-coordinate point turned by the base rotation, its box fitted to the cell, scaled and rotated
// about the cell centre by the user's adjustment and moved by the translation. An axis whose box has no extent
// contributes nothing, so a degenerate box gives no division by zero.
OxaVec2 AtlasEntryTransform(const SUnwrapEntry& entry, const OxaVec2& p);
// The corners A = T(box minimum), B = T((max.x, min.y)), C = T((min.x, max.y)).
void AtlasEntryCorners(const SUnwrapEntry& entry, OxaVec2& a, OxaVec2& b, OxaVec2& c);
// An entry that cannot be shown: a cell or box without area, or values that are not numbers. It is neither drawn
// nor picked.
bool IsDegenerateAtlasEntry(const SUnwrapEntry& entry);
// Where the export puts the entry's coordinates under its current adjustment: as the unwrap builds the
// placement, the coordinates (the items' preview coordinates plus their offsets, or the box corners for an entry
// drawn as box) turned by base and user rotation, their box fitted into the scaled, moved cell. Without rotation
// this is exactly AtlasEntryTransform. Full-height entries wrap in V and take no rotation.
SUnwrapPlacement AtlasEntryPlacement(const SUnwrapEntry& entry);

// The square pick buffer's side for a view of W x H device pixels: 1 below 4 pixels, else the largest power of
// two not above half the smaller side, halved until it fits a renderbuffer of nLimit pixels (0: no limit known).
int AtlasPickBufferSide(int nWidth, int nHeight, int nLimit = 0);
// The view's aspect (1, H / W) or (W / H, 1), the larger side stretched.
OxaVec2 AtlasViewAspect(int nWidth, int nHeight);
// The pan kept so that the atlas never leaves uncovered view past its edge: per axis at most
// max(zoom - aspect, 0) / aspect / zoom either way.
OxaVec2 ClampAtlasPan(const OxaVec2& vecPan, float fZoom, int nWidth, int nHeight);
// The entry index painted at logical position (x, y) of a w x h view into the square pick image centred in it:
// red + 256 green + 65536 blue - 16; a point outside the image (the side bands of a non-square view) or on the
// background gives -16.
int AtlasPickIndexAt(const QImage& image, int x, int y, int nWidth, int nHeight);
