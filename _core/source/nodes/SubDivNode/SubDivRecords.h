#pragma once
// The records a SubDiv node keeps besides its spine frames: the vertices of its cage rings (and of the rim of the
// hole it grows from), one record per cage face beside the control polygons, its flares and the working record of a
// hand-drawn node.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <vector>

class CControlPoint;

// One cage ring vertex, 22 floats in this order.
struct SSubDivCageVertex
{
        OxaVec3 m_vecPosition; // the ring point (after squeeze; the displacement is kept apart)
        float m_fSpare0 = 0.0f;
        float m_fBaseU = 0.0f;
        float m_fBaseV = 0.0f;
        float m_fDetailU = 0.0f;
        float m_fDetailV = 0.0f;
        float m_fSpare1 = 1.0f;
        float m_afSpare2[2] = {};
        OxaVec3 m_vecRadial; // unit, from the frame centre to the ring point before squeeze; zero at radius 0
        float m_afSpare3[4] = {};
        OxaVec3 m_vecDisplacement;   // the displacement vector
        float m_fRelaxWeight = 0.0f; // the weight of the cage relaxation near the base
};
static_assert(sizeof(SSubDivCageVertex) == 22 * sizeof(float), "a cage vertex is 22 floats");

// One cage face, parallel to the node's control polygons: its corners in the node's cage vertices (in the
// polygon's corner order) and whether a child branch leaves it in the surface.
struct SSubDivCageFace
{
        int32_t m_anCorners[4] = {-1, -1, -1, -1};
        uint8_t m_uFree = 1;
        float m_afWeights[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// One flare: where it stands around the branch and how far it reaches.
struct SSubDivFlare
{
        float m_fAngle = 0.0f;  // radians around the branch, in [0, 2 pi] after one wrap
        float m_fWidth = 0.0f;  // angular half-width in radians
        float m_fHeight = 0.0f; // extent up the spine in length units, at least 0
        float m_fLength = 0.0f; // outward amplitude
};

// The SubDiv type's part of a hand-drawn node (the node core's record holds the drawn points and their styles):
// the drawn points in world space, their even resampling, the frames of the drawn spine and the node's control
// points. Made the first time the hand-drawn spine is built. It owns the control points, which the tree model also
// lists, so the node takes them out of the model before freeing the record.
struct SSubDivHandDrawn
{
        SSubDivHandDrawn() = default;
        SSubDivHandDrawn(const SSubDivHandDrawn&) = delete;
        SSubDivHandDrawn& operator=(const SSubDivHandDrawn&) = delete;
        ~SSubDivHandDrawn();

        std::vector<OxaVec3> m_vecWorldPoints;
        std::vector<OxaVec3> m_vecSamples;
        OxaMatrix3 m_matStartFrame;                     // the transported frame of the first sample
        std::vector<CControlPoint*> m_vecControlPoints; // owned
        OxaMatrix3 m_matPlacement;                      // the placement frame tilted by the start angle
        bool m_bRebuildControlPoints = false;
};
