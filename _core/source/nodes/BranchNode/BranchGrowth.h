#pragma once
// SBranchGrowth: what a branch keeps while the model's growth animation is on: its full-grown spine and
// where and how it sits on its parent, for the growth pass to cut and re-place it at a timeline time, the
// radius factors of a growing extension and the weld ring saved for regrowing. Owned by the branch node; it
// owns the saved weld ring.
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/FrameVertex.h"
#include "oxacommon/OxaMatrix.h"

#include <cstdint>
#include <memory>
#include <vector>

// The weld ring kept for growth: the positions of rings A, B and C and the weld centre, each relative to the
// growth record's base position and expressed in the node's start frame of the full computation, so that
// the growth pass carries them through the frame of each growth step.
struct SGrowthWeldRing
{
        std::vector<OxaVec3> m_vecRingA;
        std::vector<OxaVec3> m_vecRingB;
        std::vector<OxaVec3> m_vecRingC;
        OxaVec3 m_vecCentre = OxaVec3(0.0f, 0.0f, 0.0f);
};

struct SBranchGrowth
{
        std::vector<SFrameVertex> m_vecSpine; // the full-grown level-0 spine
        float m_fAttachment = 0.0f;           // position along the parent, in [0, 1]
        float m_fAngle = 1.0f;                // angle around the parent
        OxaMatrix3 m_matStart;                // identity when fresh
        OxaMatrix3 m_matAxis;                 // its third axis is where the speed noise is sampled
        OxaMatrix3 m_matGrown;
        float m_fStartTime = 0.0f;
        OxaVec3 m_vecStart = OxaVec3(0.0f, 0.0f, 0.0f);
        OxaVec3 m_vecGrown = OxaVec3(0.0f, 0.0f, 0.0f);
        OxaVec3 m_vecWeldOffset = OxaVec3(0.0f, 0.0f, 0.0f); // the weld ring's spine point from the start
        float m_fJointRadius = 0.0f;
        float m_fExtensionFraction = 0.0f;
        float m_fGrownFraction = 0.0f;
        OxaMatrix3 m_matJoint; // the parent's spine frame at the joint (extensions)
        uint8_t m_uShown = 0;
        float m_afWindFactors[4] = {};
        uint8_t m_auWindFactorSet[4] = {};
        float m_fTurnAngle = 0.0f;
        float m_fSlope = 0.0f;
        // The ring radii of a growing extension are its radius profile times both factors.
        float m_fRadiusFactor = 1.0f;
        float m_fRadiusFactor2 = 1.0f;
        std::unique_ptr<SGrowthWeldRing> m_pSavedWeldRing;
        float m_fEndV = 0.0f; // texture V of the full-grown branch's last ring
};
