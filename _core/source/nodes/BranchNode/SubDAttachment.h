#pragma once
// SubDAttachment: what a branch with a subdivision-surface skin keeps of its cage and of its attachment to
// its parent's cage: the faces it offers its children, the patch of parent faces it claimed and the loop of
// parent cage vertices around that patch. Owned by the branch node; made once and reset in place by each
// computation of the spine.
#include "nodes/CageNode/CagePolygon.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <vector>

// A face of the node's cage offered to its children: its corners in cyclic order, so that
// (c1 - c0) x (c2 - c0) is its outward normal.
struct SSubDFace
{
        OxaVec3 m_avecCorners[4];
        uint8_t m_uFree = 1;
        uint8_t m_uUsable = 1;
};

// The same face by the IDs of its corner vertices, in the same order.
struct SSubDFaceInfo
{
        int32_t m_anVertexIds[4] = {-1, -1, -1, -1};
        uint8_t m_uFree = 1;
};

// A vertex of a cage vertex table.
struct SSubDCageVertex
{
        OxaVec3 m_vecPosition;
        float m_afTexCoord[2] = {};
        float m_afWind[4] = {};
        OxaVec3 m_vecNormal = OxaVec3(0.0f, 0.0f, 0.0f); // the per-vertex vector the cage smooths with
        float m_fCrease = 0.0f;                          // crease weight, last
};

// A quad of the node's cage by its vertex indices.
struct SSubDCageFace
{
        int32_t m_anIndices[4] = {};
        uint8_t m_uFlag = 1;
        float m_afWeights[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

struct SubDAttachment
{
        // A new record: everything zero or empty, no face index, an empty box and the wind data of the
        // active tree window's wind type (SetupWindData).
        SubDAttachment();
        // The record reused for a new computation: the state and counters zero, the lists emptied with their
        // storage kept, the wind data of the current wind type again.
        void Reset();
        // The wind data at the attachment point: the default vertex wind data of the active tree window's
        // wind type (the visual-effects and games types carry their fixed values, every other type zeros).
        void SetupWindData();

        CSkin m_cSkin;                              // the node's own cage
        std::vector<SSubDFace> m_vecFaces;          // offered to the node's children
        std::vector<SSubDFaceInfo> m_vecFaceInfo;   // per face, by corner vertex IDs
        // For a child: the parent's cage vertices around its patch, in loop order; its cage's joint reaches
        // them from its first ring.
        std::vector<SSubDCageVertex> m_vecBoundary;
        std::vector<int32_t> m_vecClaimed;          // for a child: the parent faces it claimed
        std::vector<SSubDCageVertex> m_vecVertices; // the node's cage vertex table
        uint32_t m_uState = 0;                      // the attachment state word
        int32_t m_nFaceIndex = -1;                  // -1: none
        OxaBox m_boxBounds;                         // empty
        uint8_t m_uFlags = 1u << 3;                 // bit 3: set up
        float m_afWindData[12] = {};
        OxaVec3 m_vecStart;           // for a child: its start position before the attachment
        float m_fUTiles = 0.0f;       // texture repeats around the node's cage
        float m_fParentUTiles = 0.0f; // for a child: the parent's m_fUTiles
        int16_t m_bFailed = 0;        // 1: the attachment failed

        // The node asked its parent for a patch and did not get one: it has no spine and offers no faces.
        bool HasFailed() const { return m_bFailed != 0; }
        // Zeroes the counts of everything the skin phase builds (storage kept).
        void EmptyCounts();

        std::vector<SFrameVertex> m_vecSpine;          // the resampled cage spine
        std::vector<SSubDCageFace> m_vecCageFaces;     // the node's quads
        std::vector<SCagePolygon> m_vecFaceRecords;    // the joint's first, then one per quad
        std::vector<uint32_t> m_vecQuadIndices;        // the skin's quads, each ring closed at its seam
        float m_fUpperSpread = 0.0f;                   // the patch the node asks of its parent
        float m_fLowerSpread = 0.0f;
        // Texture V at each attachment point (m_vecBoundary), and the displacement the node's skin would have
        // had, per skin vertex: a cage is not moved by the bark relief but carries it as offsets.
        std::vector<float> m_vecPointV;
        std::vector<OxaVec3> m_vecDisplacementOffsets;
};
