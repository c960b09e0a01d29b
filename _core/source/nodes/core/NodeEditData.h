#pragma once
// SNodeEditData: what the free-hand tools attach to one node (bends, paint maps, vertex editors, clicked
// child placements, trim). Created on first need, owned by the node and deleted with it.
#include "forces/RayCast.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CVertexEditor;

// One paint map of a node: width x height values row by row (texel (u, v) at v x width + u), with the scratch
// values of the texture-space dab being applied.
struct SPaintBuffer
{
        int32_t m_nWidth = 0;
        int32_t m_nHeight = 0;
        std::vector<float> m_vecData;   // empty until the map is painted
        std::vector<float> m_vecStroke; // one value per texel, or empty
        // True while the map is empty and after an allocation (re)created it; false when an allocation found it
        // already at full size.
        bool m_bWasClear = true;
};

// One click placement, stored on the clicked (parent) node and saved raw in the model file (28 bytes).
struct SClickPlacement
{
        float m_fStart = 0.0f;           // absolute start along the parent; 0 for clicks made in the view
        float m_fAngle = 0.0f;           // angle fraction; 0 for clicks made in the view
        int32_t m_nGroup = 0;            // click group, 1 ... 10
        int32_t m_nFirstIndex = 0;       // first index of the hit triangle in the parent's level-0 index array
        float m_fBarycentric1 = 0.3f;    // barycentric pair of the hit in that triangle
        float m_fBarycentric2 = 0.3f;
        bool m_bOnSurface = false;       // the child attaches at the triangle and barycentric pair
        uint8_t m_aucPadding[3] = {0, 0, 0};
};
static_assert(sizeof(SClickPlacement) == 28, "the model file's click record");
static_assert(offsetof(SClickPlacement, m_nGroup) == 8 && offsetof(SClickPlacement, m_nFirstIndex) == 12 &&
                  offsetof(SClickPlacement, m_fBarycentric1) == 16 && offsetof(SClickPlacement, m_fBarycentric2) == 20 &&
                  offsetof(SClickPlacement, m_bOnSurface) == 24,
              "the model file's click record");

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
        CRayCast m_cRayCast; // over the paint skin, for the texture-space dabs (point queries)
        std::vector<uint32_t> m_vecFoundTriangles; // first index of each triangle the last point query found
        std::vector<SClickPlacement> m_vecClicks;  // in click order; no record of group 0

        // Makes the maps of a paint mode exist at full size (0 displacement, 1 feature vertices, 2 the seven
        // vertex-colour maps); other modes do nothing.
        void AllocatePaintBuffers(int nMode);
        // Appends a click placement; a record of group 0 (no group) is refused.
        bool AddClick(const SClickPlacement& sClick);
};

// The colour with the node's vertex-colour paint at (u, v) applied: the red, green and blue maps add to
// their component, then the three paint maps blend in by the paint weight; every component stays in [0, 1].
// Maps without data change nothing.
void ApplyVertexPaint(const SNodeEditData& sData, float* pColor, float u, float v);
// Allocates the map at 1024 x 1024 when it has no data yet and sets every value to fValue.
void FillPaintLayer(SPaintBuffer& sMap, float fValue);
