#pragma once
// The export's size guard: what one export may write, checked before any file is opened, so that no value an
// options file or a model can hold makes an export run without end, fill the disk or write numbers that are not
// numbers. Each check answers false with the text of the error (without tags) when the export must not run.
#include <cstdint>
#include <string>

struct STreeGeometryBatch;

// The most frames an animation samples: a point cache counts its samples in a signed 32-bit field.
constexpr int64_t c_nMaxExportFrames = 2147483647;
// The most bytes the sampled frames of one export may take, on disk or in memory, whichever the format needs more
// of (see CountExportFrameBytes).
constexpr uint64_t c_nMaxExportCacheBytes = uint64_t{4} << 30;

// How a format keeps the frames of an animation: each costs its own bytes per point and per frame.
enum class EExportFrameStorage
{
    ePointCache, // FBX: one cache sample per batch and frame, streamed to disk (12 bytes a point)
    eAlembic,    // one array sample per batch and frame in the archive (12 bytes a point, velocities as many)
    eUsdText,    // every frame's samples kept in memory, then the whole stage written as text at once
};
// The storage of an export file's extension ("usd", "abc"; anything else is a point cache).
EExportFrameStorage GetExportFrameStorage(const std::string& strExtension);

// The frames of a wind animation of the rate (per second) and the length (seconds): their product truncated,
// 0 when it is not a positive finite number, c_nMaxExportFrames + 1 for any product beyond c_nMaxExportFrames
// (so that the check below refuses it).
int64_t ExportAnimationFrames(double dRate, double dLength);

// nFrames frames of nFrameBytes bytes each (CountExportFrameBytes) within both limits; szFormat names the format
// in the error.
bool CheckExportFrames(int64_t nFrames, uint64_t nFrameBytes, const char* szFormat, std::string& strError);

// The points every frame of an animated export samples: each batch's distinct positions and its spine's
// points, over the batch and all below it.
uint64_t CountExportCachePoints(const STreeGeometryBatch& batch);
// The bytes one frame of the batch and all below it takes in the storage: per sampled point what the format
// writes or holds (USD: the sample in memory and its text, as the stage is written in one piece), per sample
// its headers; bVelocities doubles the points for the formats that sample velocities beside them.
uint64_t CountExportFrameBytes(const STreeGeometryBatch& batch, EExportFrameStorage eStorage, bool bVelocities);

// Every attribute an export writes of the vertices and spine points of the batch and of all below it is a finite
// number: positions and directions once moved into export space by the axis matrix (ExportSpace.h), where a
// scale that overflows a float would write infinities and NaN; texture coordinates, colours and wind values as
// they are. The error names the first batch in walk order that fails and what of it.
bool CheckExportGeometryFinite(const STreeGeometryBatch& batch, const float (&afAxis)[3][3], std::string& strError);
