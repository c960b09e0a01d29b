#pragma once
// The export's size guard: what one export may write, checked before any file is opened, so that no value an
// options file or a model can hold makes an export run without end, fill the disk or write numbers that are not
// numbers. Each check answers false with the text of the error (without tags) when the export must not run.
#include <cstdint>
#include <string>

struct STreeGeometryBatch;

// The most frames an animation samples: a point cache counts its samples in a signed 32-bit field.
constexpr int64_t c_nMaxExportFrames = 2147483647;
// The most bytes the sampled frames of all point caches of one export may take (frames x points x 12).
constexpr uint64_t c_nMaxExportCacheBytes = uint64_t{4} << 30;

// The frames of a wind animation of the rate (per second) and the length (seconds): their product truncated,
// 0 when it is not a positive finite number, c_nMaxExportFrames + 1 for any product beyond c_nMaxExportFrames
// (so that the check below refuses it).
int64_t ExportAnimationFrames(double dRate, double dLength);

// Frames of nPoints points each (the points of every cache together) within both limits.
bool CheckExportFrames(int64_t nFrames, uint64_t nPoints, std::string& strError);

// The points every frame of an animated export samples: each batch's distinct positions and its spine's
// points, over the batch and all below it.
uint64_t CountExportCachePoints(const STreeGeometryBatch& batch);

// Every attribute an export writes of the vertices and spine points of the batch and of all below it is a finite
// number: positions and directions once moved into export space by the axis matrix (ExportSpace.h), where a
// scale that overflows a float would write infinities and NaN; texture coordinates, colours and wind values as
// they are. The error names the first batch in walk order that fails and what of it.
bool CheckExportGeometryFinite(const STreeGeometryBatch& batch, const float (&afAxis)[3][3], std::string& strError);
