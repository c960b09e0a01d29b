#pragma once
// The claim a child makes on its parent's subdivision cage: the face its start line meets, the faces within its
// footprint around that point (widened by its spreads), the claim itself and the rim of the hole, walked as one
// ring of the parent's cage vertices from the corner that leans most towards the hit face's first direction.
// Subdivision branches and SubDiv nodes keep their cages in different records; both offer them through a
// CCageFaceView and give their callers their own result codes.
#include "oxacommon/OxaVector.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// One parent's cage faces as the claim reads and writes them. Faces are quads with corners in cyclic order, so that
// (c1 - c0) x (c2 - c0) points out of the surface; each corner also has an index into the parent's vertex table.
class CCageFaceView
{
    public:
        virtual ~CCageFaceView() = default;
        // The number of faces every list of the parent holds.
        virtual size_t GetFaceCount() const = 0;
        virtual OxaVec3 GetCorner(size_t nFace, int nCorner) const = 0;
        virtual int32_t GetCornerId(size_t nFace, int nCorner) const = 0;
        // Free and open to children; a face whose corner indices leave the vertex table is never offered.
        virtual bool IsOffered(size_t nFace) const = 0;
        virtual void SetFree(size_t nFace, bool bFree) = 0;
        // The position of a vertex of the table; false for an index outside it.
        virtual bool GetVertexPosition(int32_t nId, OxaVec3& vecPosition) const = 0;
};

struct SCageClaimOptions
{
        // Faces with three corners in the patch join it until none does (the rectangular subdivision skin).
        bool m_bRectangular = false;
        // A rim vertex with more than one way on ends the walk as a failure instead of taking the first way.
        bool m_bStrictWalk = false;
};

enum class ECageClaimResult
{
    eAttached,
    eNoFaceOnLine,   // no offered face on the start line
    eBlockedFootprint, // a face within the footprint is held by a sibling or not open to children
    eNoRim           // the claimed faces have no usable rim
};

struct SCageClaim
{
        OxaVec3 m_vecHit;                // where the start line meets the hit face
        std::vector<int32_t> m_vecFaces; // the claimed faces, ascending
        std::vector<int32_t> m_vecRing;  // the rim's vertex indices in walking order; empty unless attached
        float m_fAngle = 0.0f;           // signed angle in degrees of the first rim vertex from the first direction
};

// The lock every claim and release of cage faces takes: siblings may attach to one parent from several workers.
std::mutex& GetCageFaceLock();

// Claims faces of the view for a child starting at vecStart whose axis (its normal, pointing away from the parent)
// is vecAxis, of radius fRadius; the upper spread widens the footprint against the hit face's second direction,
// the lower spread along it. The caller holds GetCageFaceLock(). On eNoRim the faces stay claimed (listed in
// m_vecFaces) for the caller to release.
ECageClaimResult ClaimCageFaces(CCageFaceView& view, const OxaVec3& vecStart, const OxaVec3& vecAxis, float fRadius,
                                float fUpperSpread, float fLowerSpread, const SCageClaimOptions& sOptions,
                                SCageClaim& sClaim);
