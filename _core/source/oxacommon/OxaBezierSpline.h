#pragma once
// OxaBezierSpline: a curve y = f(x) over x in [0, 1], drawn as a chain of cubic Bezier segments through control
// points. Evaluation never touches the Bezier mathematics: the curve is sampled once into a 1000-entry table,
// rebuilt lazily after a change, and the four trivial shapes (constant 1, constant 0, rising and falling line)
// are recognised and evaluated without a table. In drawn mode the table is the free-hand drawing itself.
//
// Threads: evaluation may run on many threads at once. Table rebuilds (and the area work on the integral and
// the distribution cache) run inside the OpenMP critical section named CurveLock, shared by all curves; it is
// not reentrant. Edits of points, presets, copies and mode changes happen on the GUI thread while no
// computation runs.
#include "oxacommon/OxaVector.h"

#include <atomic>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// One control point: the handles lie at position -/+ tangent * length (always symmetric).
struct OxaBezierControlPoint
{
        OxaVec2 position;
        OxaVec2 tangent; // unit length, or (0, 0)
        float length = 0.0f;
};

enum ECurveKind
{
    CURVE_KIND_TABLE = 0,
    CURVE_KIND_ONE = 1,
    CURVE_KIND_ZERO = 2,
    CURVE_KIND_RISING = 4,
    CURVE_KIND_FALLING = 5,
};

class OxaBezierSpline
{
    public:
        static constexpr int TableSize = 1000;
        static constexpr unsigned PresetCount = 24; // presets 0 ("Custom") to 23

        // (count, second curve, quality variant) -> a cached distribution.
        using DistributionKey = std::tuple<int, const OxaBezierSpline*, int>;

        OxaBezierSpline();
        OxaBezierSpline(const OxaBezierSpline& other);
        // Takes the curve over as it is (containers relocating their curves keep them unchanged).
        OxaBezierSpline(OxaBezierSpline&& other) noexcept;
        virtual ~OxaBezierSpline();
        // Copies everything but the distribution cache (emptied); a result with fewer than two control points
        // becomes the flat curve at 1.
        OxaBezierSpline& operator=(const OxaBezierSpline& other);
        // Takes the curve over as it is, like the move constructor (a record moved along a list keeps its curve).
        OxaBezierSpline& operator=(OxaBezierSpline&& other) noexcept;

        // Appends a control point after the last one; the tangent is normalised. Leaves drawn mode.
        void AddControlPoint(OxaVec2 vecPosition, OxaVec2 vecTangent, float fLength);
        // Reserves room for n control points and their Bezier points.
        void Reserve(unsigned n);
        // Removes all points and the table and leaves drawn mode; the distribution cache stays.
        void Reset();
        // Rebuilds the table when it is dirty, or when allowShapes is false and the curve is one of the simple
        // shapes (a caller that needs the real table forces it). Does nothing in drawn mode.
        void CreateEvenlySpacedPoints(bool bAllowShapes) const;
        // The curve at x clamped to [0, 1], plus the second curve's value at the same x when it is given.
        float Evaluate(const OxaBezierSpline* pSecond, float x) const;
        // Replaces the curve by built-in shape nPreset (0 keeps a curve of two or more points; above 23 gives 1).
        void SetPreset(unsigned nPreset);
        // Entering keeps the current shape as the table; leaving fits control points to the drawing.
        void SetDrawMode(bool bDrawn);
        // Makes this curve a blend of a and b at t: point by point when all three have the same number of points,
        // otherwise by sampling a and b at 20 positions.
        void Lerp(const OxaBezierSpline& a, const OxaBezierSpline& b, float t);
        // Text dump of the control points, one line per point, for the clipboard.
        std::string ToString() const;

        // The curve as a density (OxaBezierSplineDistribution.cpp). The integral is the sum of max(0, y) over the
        // table. Distributions are count + 1 increasing positions from 0 to 1 that cut the area (plus the second
        // curve's) into count equal parts, cached per count, second curve and variant until the curve changes.
        void ComputeIntegration() const;
        void ComputeDistribution(unsigned nCount, std::vector<float>& vecOut, const OxaBezierSpline* pSecond) const;
        // The same with positions interpolated inside the samples.
        void ComputeDistributionHighQuality(unsigned nCount, std::vector<float>& vecOut,
                                            const OxaBezierSpline* pSecond) const;
        // The position at which the given fraction of the area is used up.
        float ComputeDistributionImmediate(const OxaBezierSpline* pSecond, float fFraction) const;
        // The smallest x at which the curve (plus the second curve) exceeds y; y itself when it never does.
        float InverseEvaluate(const OxaBezierSpline* pSecond, float y) const;
        // The integral, brought up to date first.
        float GetIntegral() const;

        // The text the curve editor shows for a preset, or null above the last one.
        static const char* GetPresetName(unsigned nPreset);

        const std::vector<OxaBezierControlPoint>& GetControlPoints() const { return m_vecControlPoints; }
        const std::vector<OxaVec2>& GetBezierPoints() const { return m_vecBezierPoints; }
        // The samples (empty or TableSize entries). In drawn mode the curve editor writes them directly.
        const std::vector<OxaVec2>& GetTable() const { return m_vecTable; }
        std::vector<OxaVec2>& GetTable() { return m_vecTable; }
        bool IsDrawnMode() const { return m_bDrawnMode; }
        // After the table of a drawn curve was written directly: its extremes are taken again and its integral
        // and distributions are computed anew at their next use.
        void MarkTableWritten();
        int GetKind() const { return m_eKind; }
        float GetMinY() const { return m_fMinY; }
        float GetMaxY() const { return m_fMaxY; }

    private:
        // The x distance between table entries as lookups and walks read them (the float nearest to 1/999).
        static constexpr float TableSpacing = 0.001001001f;

        // The sampled extremes, the integral, the shape kind and the dirty and drawn-mode flags of the other curve.
        void CopyShapeState(const OxaBezierSpline& other);
        void RebuildTable(bool bAllowShapes) const;
        float EvaluateClamped(float x) const;
        void ComputeDistributionCached(unsigned nCount, std::vector<float>& vecOut, const OxaBezierSpline* pSecond,
                                       bool bHighQuality) const;
        void FillDistribution(unsigned nCount, std::vector<float>& vecOut, const OxaBezierSpline* pSecond) const;
        void FillDistributionHighQuality(unsigned nCount, std::vector<float>& vecOut,
                                         const OxaBezierSpline* pSecond) const;

        std::vector<OxaBezierControlPoint> m_vecControlPoints;
        mutable std::map<DistributionKey, std::vector<float>> m_mapDistributionCache;
        std::vector<OxaVec2> m_vecBezierPoints; // 3n - 2: P0, then per further point: out-handle, in-handle, point
        mutable std::vector<OxaVec2> m_vecTable;
        mutable float m_fIntegral = 0.0f;
        mutable float m_fMinY = 0.0f;
        mutable float m_fMaxY = 1.0f;
        mutable int m_eKind = CURVE_KIND_TABLE;
        // Read without the lock by evaluating threads; set clear only after the table is complete.
        mutable std::atomic<bool> m_bTableDirty{true};
        mutable bool m_bIntegralDirty = true;
        bool m_bDrawnMode = false;
};
