#pragma once
// One leaf reference as a point instancer's instance, the same in the regular and the game USD stages: its
// position relative to the batch origin in export axes, its uniform scale (the leaf's times the export scale) and
// its orientation (the leaf's rotation followed by the export axes, in single precision, as a half quaternion).
#include "usd/VtArray.h"

struct STreeGeometryBatch;
struct STreeGeometryItem;

void AppendUsdLeafInstance(const STreeGeometryItem& item, const STreeGeometryBatch& batch, const float (&afAxis)[3][3],
                           float fExportScale, VtVec3fArray& arrPositions, VtVec3fArray& arrScales,
                           VtQuathArray& arrOrientations);
