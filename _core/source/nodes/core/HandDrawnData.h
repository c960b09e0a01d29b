#pragma once
// SHandDrawnData: the record of a node whose spine is drawn by hand (its stroke, control points and their
// styles). It exists only while the node is hand drawn and is owned by the node. Beside it, the geometry the
// hand-drawn operations share: the default straight stroke and the evaluation of the control points as a
// chain of cubic Bezier segments.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SHandDrawnData
{
        // The stroke in model space, as last drawn or resampled.
        std::vector<OxaVec3> HandDrawnPoints;
        // Start of the stroke in model space: the attachment point on the parent, or the stroke's first point.
        OxaVec3 m_vecStartPos;
        // The start frame (three axes) as evaluated on the parent, times the type's start orientation.
        OxaMatrix3 m_matStart;
        OxaMatrix3 m_matStartInverse;
        // The parent's effective size scalar when the record was made.
        float m_fStartSizeScalar = 1.0f;
        // Curve-fit value of the control points, stored divided by the type's resample curve-fit scalar.
        float m_fControlPointScalar = 1.0f;
        // The spine's control points in the start frame's local coordinates: 3n + 1 points of n cubic
        // segments that share their end points.
        std::vector<OxaVec3> TransformedControlPoints;
        // Per control point, the user's drag offset; empty until a point other than the first is dragged.
        std::vector<OxaVec3> ControlPointOffsets;
        // Per control point, its style (the node type's control-point style setting).
        std::vector<int32_t> ControlPointStyles;
        // The roll of a grown hand-drawn spine (not saved): the direction the roll is measured from, the roll in
        // degrees applied to every spine frame, and the request to measure it on the next growth.
        OxaVec3 m_vecRollReference = OxaVec3::AxisX;
        float m_fRollAngle = 0.0f;
        bool m_bMeasureRoll = false;
        // Working memory of the node types; freed with the record.
        std::unique_ptr<unsigned char[]> m_pBuffer;
        // Set when control points were moved; the next resample rebuilds the stroke from them.
        int16_t bControlPointsEdited = 0;
        // End target of the spine, set when an existing node is converted.
        OxaVec3 vecEndPos;
        OxaVec3 vecEndDir = OxaVec3::AxisX;
        float fEndValue = 0.0f;
        uint8_t bHasEnd = 0;
        // Set by the node types once they have built their spine from the record; resampling waits for it.
        uint8_t bSpineBuilt = 0;
        // 1 for records made from a drawn stroke: the first control point may leave the attachment.
        uint8_t m_bAllowFirstControlPointToMove = 0;
        // Offset of the stroke's first point from the attachment point, in the start frame's local coordinates.
        OxaVec3 m_vecOffset;

        // Stores F as the start frame together with its inverse.
        void SetStartFrame(const OxaMatrix3& matFrame);
        // A model-space point in the start frame's local coordinates.
        OxaVec3 ToLocal(const OxaVec3& vecPoint) const;
};

// Number of points of a default stroke.
constexpr int c_nDefaultStrokePointCount = 20;

// Length of the default stroke: on a root parent 3 x its size scalar, elsewhere the larger of 5 r and
// 2 r + 0.05 L (r the parent's radius at the attachment, L the parent's length).
float DefaultStrokeLength(bool bRootParent, float fSizeScalar, float fRadius, float fParentLength);

// nCount points evenly spaced from vecStart to vecStart + vecStroke, both ends included.
std::vector<OxaVec3> MakeStraightStroke(const OxaVec3& vecStart, const OxaVec3& vecStroke,
                                        int nCount = c_nDefaultStrokePointCount);

// The angle fraction brought into [0, 1) by whole turns (1.25 -> 0.25, -0.25 -> 0.75); 0 for a value that
// is not finite.
float WrapUnitInterval(float fValue);

// How many of C control points form whole cubic segments: 3 floor((C - 1) / 3) + 1, and 0 for none.
size_t UsableControlPointCount(size_t nCount);

// Fills every point of vecOut (its size is kept) from the control points as a chain of cubic Bezier segments:
// output j of N lies at t = j / (N - 1) on the chain, the first at control point 0 and the last at the last
// control point. Control points beyond the last whole segment are not used. With fewer than two usable
// control points the output is filled with the first control point (or left alone when there is none).
void EvaluateControlPointChain(const std::vector<OxaVec3>& vecControlPoints, std::vector<OxaVec3>& vecOut);
