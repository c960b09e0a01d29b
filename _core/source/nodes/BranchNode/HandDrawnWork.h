#pragma once
// SHandDrawnWork: the working state of a hand-drawn branch beside the node's hand-drawn record: among it the
// control-point objects that the view shows and the artist drags. Owned by the branch node; it owns those
// objects, which the tree model also lists, so the node takes them out of the model before freeing them.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <vector>

class CControlPoint;

struct SHandDrawnWork
{
        SHandDrawnWork() = default;
        SHandDrawnWork(const SHandDrawnWork&) = delete;
        SHandDrawnWork& operator=(const SHandDrawnWork&) = delete;
        ~SHandDrawnWork();

        std::vector<OxaVec3> m_vecSceneControlPoints; // the control points carried into the scene
        std::vector<OxaVec3> m_vecSamples;            // the drawn curve resampled evenly by arc length
        OxaMatrix3 m_matFirstFrame;                   // frame of the first sample
        std::vector<CControlPoint*> m_vecControlPoints; // owned
        OxaMatrix3 m_matScene;                        // the start frame of this computation, rolled
        int32_t m_nWeldStartIndex = 0; // the first spine point beyond the weld ring; 0 without a weld
        OxaVec3 m_vecSceneOrigin = OxaVec3(0.0f, 0.0f, 0.0f); // start position plus the curve offset
        bool m_bHadControlPoints = false; // the record held control-point objects when they were last removed
};

// The frames of a hand-drawn spine's samples and the turns between them. The frame of sample k follows the
// curve from sample k to k + 1, starting from the scene frame half turned about its third axis, kept on the
// side of the frame before it and twisted by vecTwist[k] degrees about its third axis; the last repeats the
// one before it. Turn k + 1 carries frame k onto frame k + 1 (orthonormal); the first and last are the
// identity.
void BuildHandDrawnFrames(const std::vector<OxaVec3>& vecSamples, const OxaMatrix3& matScene,
                          const std::vector<float>& vecTwist, std::vector<OxaMatrix3>& vecFrames,
                          std::vector<OxaMatrix3>& vecTurns);
