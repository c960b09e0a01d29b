#pragma once
// The droop simulation of a branch spine: one particle per spine point, a link between neighbours, optional
// self-collision samples along the spine, relaxed with Verlet steps under gravity by position-based
// constraints. CBranchNode::Droop sets it up from the node's settings and writes the result back; the
// simulation itself reads nothing of the node.
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <functional>
#include <vector>

class CForceObject;
struct SFrameVertex;
struct SObstructionContext;

struct SDroopParticle
{
        OxaVec3 m_vecPosition;
        OxaVec3 m_vecPrevious;
        OxaVec3 m_vecSmoothed; // the bending target of the current pass
        float m_fRadius = 0.0f;
        float m_fWeight = 0.0f;   // how much of the simulated position reaches the spine
        float m_fFriction = 0.0f; // squared: how much of a contact's move the previous position follows
        float m_fStiffness = 0.0f;
        bool m_bPinned = false;
};

struct SDroopLink
{
        OxaVec3 m_vecCorrection;
        float m_fRestLength = 0.0f;
};

// One self-collision sample: a sphere between particle m_nIndex and the next, at m_fFraction of the way.
struct SDroopSphere
{
        float m_fRadius = 0.0f;
        int32_t m_nIndex = 0;
        float m_fFraction = 0.0f;
};

class CDroopSimulation
{
    public:
        // The smallest step of the self-collision walk, as a fraction of the spine length: a spine whose radius
        // vanishes still gets a bounded number of samples.
        static constexpr float c_fMinimumSampleAdvance = 0.001f;

        // Rest lengths of the links from the particles' positions, and the shortest of them.
        void BuildLinks();
        // The self-collision samples along a spine of that length: fnRadius gives the radius at a parameter;
        // the last sample sits on the last particle with fLastRadius.
        void BuildSpheres(float fSpineLength, const std::function<float(float)>& fnRadius, float fLastRadius);
        // The gravity step of the pins counted so far: amount x shortest link x 0.5 x (pins + 1).
        void ComputeGravityStep(float fAmount);
        // One iteration: the Verlet step, the resolve passes and the write-back into the spine points.
        void Iterate(std::vector<SFrameVertex>& vecSpine);
        // One pass of self-collision over the samples (serial, in place).
        void SweepSelfCollision();
        // The responses of one particle to the obstructing geometry and to the ground plane z = 0.
        void RespondToObstacles(SDroopParticle& sParticle) const;
        static void RespondToGround(SDroopParticle& sParticle);
        // The frames of the spine points rebuilt from their positions, from the base on.
        static void RebuildFrames(std::vector<SFrameVertex>& vecSpine);

        std::vector<SDroopParticle> m_vecParticles;
        std::vector<SDroopLink> m_vecLinks;
        std::vector<SDroopSphere> m_vecSpheres;
        float m_fMinRestLength = 0.0f;
        int32_t m_nPins = 0;
        float m_fGravityStep = 0.0f;
        float m_fStiffness = 0.0f; // the setting's value: 0 turns bending off
        int32_t m_nResolveSteps = 5;
        bool m_bSelfCollide = false;
        bool m_bParallel = false; // the loops may spread over threads
        const SObstructionContext* m_pContext = nullptr; // its forces and superscene, when it has both
        CForceObject* m_pFirstObstruction = nullptr;

    private:
        OxaVec3 SamplePoint(const SDroopSphere& sSphere) const;
        void MoveForSelfCollision(int32_t nIndex, const OxaVec3& vecMove);
};
