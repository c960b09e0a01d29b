#pragma once
// SNodeEditData: what the free-hand tools attach to one node (bends, paint maps, vertex editors, clicked
// child placements, trim). Created on first need, owned by the node and deleted with it.
#include "forces/RayCast.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <memory>
#include <vector>

class CVertexEditor;

// One paint map of a node: width x height values row by row, with the marks of the current stroke.
struct SPaintBuffer
{
        int32_t m_nWidth = 0;
        int32_t m_nHeight = 0;
        std::vector<float> m_vecData;     // empty until the map is painted
        std::vector<uint8_t> m_vecStroke; // one mark per value
        bool m_bWasClear = true;
};

// One freehand bend or twist of a node's spine, as the freehand tools stored it (fields in the model file's
// order). The branch replays the bends in force on every spine it builds.
struct SFreehandBend
{
        float m_fPivot = -1.0f; // parameter along the spine where the bend starts
        float m_fGrab = -1.0f;  // parameter along the spine where the artist grabbed
        OxaMatrix3 m_matStartWhenApplied;
        OxaMatrix3 m_matInverseWhenApplied;
        OxaVec3 m_vecStartPos;
        OxaVec3 m_vecGrabAtBend;   // the grab position when the bend was applied
        OxaVec3 m_vecBendPos;      // the bend position when the bend was applied
        float m_fCurvature = 0.0f; // shape of the falloff between pivot and grab
        OxaMatrix3 m_matPivotWhenApplied;
        OxaMatrix3 m_matPivotInverseWhenApplied; // carries the saved grab offset into the pivot's own frame
        OxaVec3 m_vecPivotPosWhenApplied;
        float m_fTwist = 0.0f; // degrees
        bool m_bTwist = false;
        bool m_bShift = false; // points are displaced without keeping the segment lengths
};

struct SNodeEditData
{
        // The paint maps, in this order.
        enum EPaintMap
        {
            ePaintDisplacement,
            ePaintVertices,
            ePaintRed,
            ePaintGreen,
            ePaintBlue,
            ePaintRedPaint,
            ePaintGreenPaint,
            ePaintBluePaint,
            ePaintWeight, // saved as "PaintAlpha"
            ePaintMapCount
        };

        SNodeEditData();
        ~SNodeEditData();
        SNodeEditData(const SNodeEditData&) = delete;
        SNodeEditData& operator=(const SNodeEditData&) = delete;

        int32_t m_nCurrentBendIndex = 0; // the bends in force: the first this many of m_vecBends
        std::vector<SFreehandBend> m_vecBends;
        SPaintBuffer m_aPaintMaps[ePaintMapCount];
        // Per geometry group, the vertex editor of each level of detail (empty cells: none yet); owned.
        std::vector<std::vector<std::unique_ptr<CVertexEditor>>> m_vecVertexEditors;
        // Trim. An untrimmed node has distance -1, length scale 1, no pending trim (-1) and style 5; style 3
        // trims the node away entirely.
        float m_fDistanceAlongSampledSpine = -1.0f;
        float m_fLengthScale = 1.0f;
        float fPendingTrim = -1.0f; // a trim fraction not yet committed
        int32_t nTrimStyle = 5;
        CRayCast m_cRayCast;
};

// The colour with the node's vertex-colour paint at (u, v) applied: the red, green and blue maps add to
// their component, then the three paint maps blend in by the paint weight; every component stays in [0, 1].
// Maps without data change nothing.
void ApplyVertexPaint(const SNodeEditData& sData, float* pColor, float u, float v);
// Allocates the map at 1024 x 1024 when it has no data yet and sets every value to fValue.
void FillPaintLayer(SPaintBuffer& sMap, float fValue);
