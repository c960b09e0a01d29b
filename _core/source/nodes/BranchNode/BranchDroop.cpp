// Droop: the finished spine of a branch sags under its own weight. The spine points become a chain of
// particles that a position-based simulation relaxes (Verlet steps under gravity, links that keep their
// lengths, bending resistance, pins, the obstructing geometry, the ground and optionally the branch's own
// volume); the result goes back into the spine points, whose frames are then rebuilt.
#include "nodes/BranchNode/BranchDroop.h"

#include "forces/ControlPoint.h"
#include "forces/ObstructionContext.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/BranchNode/ObstructionSceneOwner.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaBezierSpline.h"

#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Below this many particles the loops stay on the calling thread: starting the threads costs more.
constexpr int c_nDroopParallelMinimum = 64;
// Share of a particle's last displacement that carries into its next step: one that moved by 1
// goes on by 0.9, so motion dies out over the iterations.
constexpr float c_fDroopMomentum = 0.9f;
// Obstacle search distance in multiples of the particle's own radius, so thick parts of the branch
// look further than thin ones.
constexpr float c_fDroopSearchRadii = 5.0f;
} // namespace

// Takes the current particle positions as the lengths to keep, so it has to run while the
// particles still lie on the untouched spine. Hand-drawn pins that move particles later then
// stretch the links, and the resolve passes pull the neighbours after them.
void CDroopSimulation::BuildLinks()
{
    const int nLinks = static_cast<int>(m_vecParticles.size()) - 1;
    m_vecLinks.assign(static_cast<size_t>(std::max(nLinks, 0)), SDroopLink());
#pragma omp parallel for schedule(static) if (m_bParallel)
    for (int i = 0; i < nLinks; ++i)
        m_vecLinks[static_cast<size_t>(i)].m_fRestLength =
            (m_vecParticles[static_cast<size_t>(i + 1)].m_vecPosition - m_vecParticles[static_cast<size_t>(i)].m_vecPosition)
                .Length();
    // The minimum is gathered in a serial loop because the threads above would race on it. Without
    // links it stays FLT_MAX; Droop avoids that by needing at least two points.
    m_fMinRestLength = FLT_MAX;
    for (const SDroopLink& sLink : m_vecLinks)
        m_fMinRestLength = std::min(m_fMinRestLength, sLink.m_fRestLength);
}

void CDroopSimulation::BuildSpheres(float fSpineLength, const std::function<float(float)>& fnRadius, float fLastRadius)
{
    m_vecSpheres.clear();
    const int n = static_cast<int>(m_vecParticles.size());
    if (n < 2 || !(fSpineLength > 0.0f))
        return;
    // The walk advances by one and a half sample radii, but never by less than a small share of the length:
    // a radius of 0 would otherwise never move it on.
    const float fMinimumAdvance = fSpineLength * c_fMinimumSampleAdvance;
    const float fN = static_cast<float>(n);
    for (float s = 0.0f; s <= fSpineLength;)
    {
        // Parameters are i / n here, as in Droop, so the last particle sits at (n - 1) / n and not
        // at 1. With n = 5, u = 0.3 gives 1.5: particle 1, fraction 0.5.
        const float u = s / fSpineLength;
        const int k = static_cast<int>(std::floor(u * fN));
        // The last particle has no successor to interpolate towards, so reaching it ends the walk
        // with a sample of fraction 0. With n = 5, length 10 and radius 1 the walk stops at s = 9,
        // where u * n = 4.5.
        if (k >= n - 1)
        {
            m_vecSpheres.push_back({fLastRadius, n - 1, 0.0f});
            return;
        }
        const float r = std::max(0.0f, fnRadius(u));
        m_vecSpheres.push_back({r, k, (u - static_cast<float>(k) / fN) * fN});
        // At equal radii, samples 1.5r apart overlap (reach 2r) while those two places apart, at
        // 3r, are clear of each other on a straight spine. This spacing is what lets the sweep
        // skip direct neighbours.
        s += std::max(1.5f * r, fMinimumAdvance);
    }
}

// Needs BuildLinks and the final pin count first. Amount 0.5, shortest link 0.2 and two pins give
// 0.5 * 0.2 * 0.5 * 3 = 0.15 per iteration.
void CDroopSimulation::ComputeGravityStep(float fAmount)
{
    m_fGravityStep = fAmount * m_fMinRestLength * 0.5f * static_cast<float>(m_nPins + 1);
}

// Treats the nearest obstacle as a plane through S, the hit point moved out along the normal by
// the particle's radius. A centre beyond that plane is left alone. It changes only the particle it
// is given, so the threads of Iterate can call it side by side.
void CDroopSimulation::RespondToObstacles(SDroopParticle& sParticle) const
{
    if (m_pContext == nullptr || m_pContext->m_vecForces.empty() || m_pContext->m_pSuperscene == nullptr)
        return;
    const OxaVec3 P = sParticle.m_vecPosition;
    const OxaVec3 Q = sParticle.m_vecPrevious;
    const float r = sParticle.m_fRadius;
    const float f = sParticle.m_fFriction;
    OxaVec3 H;
    OxaVec3 N;
    if (!FindNearestObstacle(m_pFirstObstruction, P, H, m_pContext, &N, c_fDroopSearchRadii * r))
        return;
    const OxaVec3 S = H + N * r;
    const OxaVec3 vecUnitNormal = N.Normalized();
    if (Dot(vecUnitNormal, P - S) > 0.0f)
        return;
    const OxaVec3 v = (P - Q).Normalized();
    const float fAlong = Dot(vecUnitNormal, v);
    float fT = 0.0f;
    // The order of the tests matters: fAlong is checked before it divides, and fT is assigned
    // inside the condition. A positive fT means the path from the previous position runs into the
    // plane ahead; the position is then blended towards that crossing by the friction. Otherwise
    // the particle is put on S.
    if (Dot(N, v) < 0.0f && fAlong != 0.0f && (fT = Dot(vecUnitNormal, S - Q) / fAlong) > 0.0f)
        sParticle.m_vecPosition = P + ((Q + v * fT) - P) * f;
    else
        sParticle.m_vecPosition = S;
    // The gap between position and previous position is the speed of the next Verlet step.
    // Friction 1 closes it and stops the particle, while friction 0 leaves the previous position
    // where it was.
    sParticle.m_vecPrevious = Q + (sParticle.m_vecPosition - Q) * f;
}

void CDroopSimulation::RespondToGround(SDroopParticle& sParticle)
{
    OxaVec3& P = sParticle.m_vecPosition;
    const OxaVec3 Q = sParticle.m_vecPrevious;
    const float r = sParticle.m_fRadius;
    const float f = sParticle.m_fFriction;
    if (!(P.z < r))
        return;
    if (P.z < Q.z)
    {
        // Slide from where the particle met the ground, held back by its friction.
        const float s = std::clamp((r - Q.z) / (P.z - Q.z), 0.0f, 1.0f);
        const OxaVec3 C = Q + (P - Q) * s;
        P.x += f * (C.x - P.x);
        P.y += f * (C.y - P.y);
    }
    // P refers to the particle's own position, so the height has to be corrected before the next
    // line derives the previous position from it.
    P.z = r;
    sParticle.m_vecPrevious = Q + (P - Q) * f;
}

// Reads the particles' present positions, so the samples follow the chain although their indices
// and fractions are fixed once by BuildSpheres.
OxaVec3 CDroopSimulation::SamplePoint(const SDroopSphere& sSphere) const
{
    const OxaVec3& a = m_vecParticles[static_cast<size_t>(sSphere.m_nIndex)].m_vecPosition;
    if (!(sSphere.m_fFraction > 0.0f) || static_cast<size_t>(sSphere.m_nIndex) + 1 >= m_vecParticles.size())
        return a;
    const OxaVec3& b = m_vecParticles[static_cast<size_t>(sSphere.m_nIndex + 1)].m_vecPosition;
    return a + (b - a) * sSphere.m_fFraction;
}

void CDroopSimulation::MoveForSelfCollision(int32_t nIndex, const OxaVec3& vecMove)
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecParticles.size())
        return;
    SDroopParticle& sParticle = m_vecParticles[static_cast<size_t>(nIndex)];
    sParticle.m_vecPosition += vecMove;
    // The previous position follows by the friction share; what remains of the push becomes speed
    // in the next step.
    sParticle.m_vecPrevious += (sParticle.m_vecPosition - sParticle.m_vecPrevious) * sParticle.m_fFriction;
}

// Compares pairs of samples and pushes overlapping ones apart at once, so later pairs see the
// moves of earlier ones. That dependence, and particles shared between samples, is why it runs
// serially. The cost grows with the square of the sample count.
void CDroopSimulation::SweepSelfCollision()
{
    const size_t nSpheres = m_vecSpheres.size();
    for (size_t a = 0; a < nSpheres; ++a)
    {
        const SDroopSphere& sA = m_vecSpheres[a];
        const OxaVec3 Pa = SamplePoint(sA);
        // Neighbouring samples overlap by design: only samples two or more places apart push.
        for (size_t b = a + 2; b < nSpheres; ++b)
        {
            const SDroopSphere& sB = m_vecSpheres[b];
            const OxaVec3 D = SamplePoint(sB) - Pa;
            const float fSquared = Dot(D, D);
            const float fReach = sA.m_fRadius + sB.m_fRadius;
            // Coinciding samples have no direction to part in and would divide by zero below, so
            // they are skipped along with pairs out of reach.
            if (!(fSquared > 0.0f) || !(fSquared < fReach * fReach))
                continue;
            const float fDistance = std::sqrt(fSquared);
            // Each side takes half the overlap: reach 2 at distance 1.5 gives a push of length
            // 0.25.
            const OxaVec3 c = D * ((fReach - fDistance) * 0.5f / fDistance);
            // The push is split between the two particles around a sample by closeness: fraction
            // 0.25 gives 75% to the first and 25% to the next. The sample itself then moves by
            // 0.75² + 0.25² = 0.625 of the push, and later passes work on the rest.
            MoveForSelfCollision(sA.m_nIndex, c * -(1.0f - sA.m_fFraction));
            if (sA.m_fFraction > 0.0f)
                MoveForSelfCollision(sA.m_nIndex + 1, c * -sA.m_fFraction);
            MoveForSelfCollision(sB.m_nIndex, c * (1.0f - sB.m_fFraction));
            if (sB.m_fFraction > 0.0f)
                MoveForSelfCollision(sB.m_nIndex + 1, c * sB.m_fFraction);
        }
    }
}

// Expects one spine point per particle and links already built. Gravity acts once, then the
// resolve passes restore bending, lengths and contacts in that order. The parallel loops either
// write only their own element or read values finished by the loop before, so thread order doesn't
// affect the result.
void CDroopSimulation::Iterate(std::vector<SFrameVertex>& vecSpine)
{
    const int n = static_cast<int>(m_vecParticles.size());
    const int nLinks = static_cast<int>(m_vecLinks.size());
    SDroopParticle* pParticles = m_vecParticles.data();
    SDroopLink* pLinks = m_vecLinks.data();

#pragma omp parallel for schedule(static) if (m_bParallel)
    for (int i = 0; i < n; ++i)
    {
        SDroopParticle& sParticle = pParticles[i];
        if (sParticle.m_bPinned)
            continue;
        // The old position is kept before the move, since it becomes the previous position that
        // the next step measures speed from.
        const OxaVec3 vecOld = sParticle.m_vecPosition;
        sParticle.m_vecPosition += (sParticle.m_vecPosition - sParticle.m_vecPrevious) * c_fDroopMomentum;
        sParticle.m_vecPosition.z -= m_fGravityStep;
        sParticle.m_vecPrevious = vecOld;
    }

    for (int nPass = 0; nPass < m_nResolveSteps; ++nPass)
    {
        if (m_fStiffness > 0.0f)
        {
#pragma omp parallel for schedule(static) if (m_bParallel)
            // The ends have no second neighbour to bend against. Targets go to m_vecSmoothed so
            // that each particle sees its neighbours unsmoothed; writing positions here would race
            // between threads.
            for (int i = 1; i < n - 1; ++i)
            {
                SDroopParticle& sMiddle = pParticles[i];
                if (sMiddle.m_bPinned)
                    continue;
                const OxaVec3& x = sMiddle.m_vecPosition;
                const OxaVec3& vecBefore = pParticles[i - 1].m_vecPosition;
                const OxaVec3& vecAfter = pParticles[i + 1].m_vecPosition;
                const OxaVec3 a = (vecBefore - x).Normalized();
                const OxaVec3 b = (vecAfter - x).Normalized();
                const float fStraight = 0.5f - 0.5f * Dot(a, b); // 1 straight, 0 folded back
                const float S = sMiddle.m_fStiffness;
                const OxaVec3 M = (vecBefore + vecAfter) * 0.5f;
                // Only a bend sharper than the stiffness allows is eased towards the midpoint M of
                // the neighbours. At a right angle fStraight is 0.5; with S = 0.8 and x at 1 from
                // M, the first target is 0.3 away, and the next line, blending by S, makes it
                // 0.44. A straight point has fStraight 1 and stays.
                OxaVec3 vecTarget = S > fStraight ? M + (x - M) * (S - fStraight) : x;
                vecTarget = x + (vecTarget - x) * S;
                sMiddle.m_vecSmoothed = vecTarget;
            }
#pragma omp parallel for schedule(static) if (m_bParallel)
            for (int i = 1; i < n - 1; ++i)
                if (!pParticles[i].m_bPinned)
                    pParticles[i].m_vecPosition = pParticles[i].m_vecSmoothed;
        }

#pragma omp parallel for schedule(static) if (m_bParallel)
        for (int i = 0; i < nLinks; ++i)
        {
            const OxaVec3 v = pParticles[i + 1].m_vecPosition - pParticles[i].m_vecPosition;
            const float L = v.Length();
            // Half the length error, pointing from particle i to i + 1: length 3 against rest
            // length 2 gives 0.5, which the loop below adds to one end and subtracts from the
            // other. Coinciding particles give no direction, hence the zero.
            pLinks[i].m_vecCorrection =
                L > 0.0f ? v * ((L - pLinks[i].m_fRestLength) * 0.5f / L) : OxaVec3(0.0f, 0.0f, 0.0f);
        }

#pragma omp parallel for schedule(static) if (m_bParallel)
        for (int i = 0; i < n; ++i)
        {
            SDroopParticle& sParticle = pParticles[i];
            // A pinned particle takes no correction, and its neighbour still moves by only its own
            // half. The remaining error shrinks over the following passes.
            if (sParticle.m_bPinned)
                continue;
            if (i > 0)
                sParticle.m_vecPosition -= pLinks[i - 1].m_vecCorrection;
            if (i < n - 1)
                sParticle.m_vecPosition += pLinks[i].m_vecCorrection;
            RespondToObstacles(sParticle);
            RespondToGround(sParticle);
        }

        if (m_bSelfCollide)
            SweepSelfCollision();
    }

    SFrameVertex* pSpine = vecSpine.data();
#pragma omp parallel for schedule(static) if (m_bParallel)
    for (int i = 0; i < n; ++i)
    {
        SDroopParticle& sParticle = pParticles[i];
        const OxaVec3 y = pSpine[i].m_vecPosition;
        // Blends against the spine point as the last iteration left it, and both then hold the
        // result. Weight 0 keeps the point in place. Pinned particles are blended too: an anchor 4
        // away at weight 0.5 brings the point 2 closer in the first iteration, after which the two
        // agree.
        sParticle.m_vecPosition = y + (sParticle.m_vecPosition - y) * sParticle.m_fWeight;
        pSpine[i].m_vecPosition = sParticle.m_vecPosition;
    }
}

// Runs in order from the base because each point takes its reference axis from the one before. The
// first point uses its own old axis A, which must therefore still be valid on entry.
void CDroopSimulation::RebuildFrames(std::vector<SFrameVertex>& vecSpine)
{
    const int n = static_cast<int>(vecSpine.size());
    for (int i = 0; i < n; ++i)
    {
        SFrameVertex& sPoint = vecSpine[static_cast<size_t>(i)];
        // Central difference inside the spine; the clamped indices make it one-sided at both ends.
        const OxaVec3 T = (vecSpine[static_cast<size_t>(std::min(i + 1, n - 1))].m_vecPosition -
                           vecSpine[static_cast<size_t>(std::max(i - 1, 0))].m_vecPosition)
                              .Normalized();
        // The first axis carries on from the point before, already rebuilt.
        const OxaVec3 vecReference = vecSpine[static_cast<size_t>(std::max(i - 1, 0))].m_vecAxisA;
        const OxaVec3 B = Cross(T, vecReference).Normalized();
        // The two cross products amount to removing from the previous axis A its part along T, so
        // the frame turns with the spine without adding twist of its own.
        sPoint.m_vecAxisA = Cross(B, T).Normalized();
        sPoint.m_vecAxisB = B;
        sPoint.m_vecAxisC = T;
    }
}

void CBranchNode::Droop()
{
    using namespace BranchProperty;
    const int n = static_cast<int>(m_vecSpine.size());
    if (!GetEffectiveBool(eDroopEnabled) || GetEffectiveChoice(eDroopStyle) == 0 || n < 2 || !(m_fSpineLength > 0.0f))
        return;
    const float fAmount = GetEffectiveFloat(eDroopAmount);
    // Written as a negation so that a NaN amount also leaves the spine alone.
    if (!(fAmount >= 0.001f))
        return;
    const float fFriction = GetEffectiveFloat(eDroopFriction);
    const int nIterations = GetEffectiveInt(eDroopIterations);

    CDroopSimulation sim;
    sim.m_fStiffness = GetEffectiveFloat(eDroopStiffness);
    const int nResolve = GetEffectiveInt(eDroopResolveSteps);
    // At least five resolve passes run: a setting of 3 gives 5, and from 6 on the setting is used
    // as it stands.
    sim.m_nResolveSteps = nResolve < 6 ? 5 : nResolve;
    sim.m_bSelfCollide = GetEffectiveBool(eDroopSelfCollide);
    // Inside the generator's node loop the spine phase already runs on one of many threads.
    sim.m_bParallel = omp_in_parallel() == 0 && n >= c_nDroopParallelMinimum;

    // The owner releases the superscene however droop ends.
    SObstructionContext sContext;
    SObstructionSceneOwner sceneOwner(sContext);
    bool bNotReady = false;
    sim.m_pFirstObstruction = SetupObstructionScene(sContext, false, bNotReady);
    sim.m_pContext = &sContext;

    // The curves are made on first use: make them here, before threads read them.
    EvaluatePropertyCurve(eDroopAmount, 0.0f);
    EvaluatePropertyCurve(eDroopFriction, 0.0f);
    EvaluatePropertyCurve(eDroopStiffness, 0.0f);
    EvaluateProfileCurve(0.0f);
    sim.m_vecParticles.assign(static_cast<size_t>(n), SDroopParticle());
    SDroopParticle* pParticles = sim.m_vecParticles.data();
    const SFrameVertex* pSpine = m_vecSpine.data();
    const float fN = static_cast<float>(n);
#pragma omp parallel for schedule(static) if (sim.m_bParallel)
    for (int i = 0; i < n; ++i)
    {
        SDroopParticle& sParticle = pParticles[i];
        const float t = static_cast<float>(i) / fN;
        sParticle.m_vecPosition = pSpine[i].m_vecPosition;
        sParticle.m_vecPrevious = pSpine[i].m_vecPosition;
        sParticle.m_vecSmoothed = pSpine[i].m_vecPosition;
        sParticle.m_fRadius = std::max(0.0f, EvaluateProfileCurve(t) * m_fStartRadius);
        // The amount curve limits how far each point follows the simulation, while the amount
        // setting itself only scales gravity.
        sParticle.m_fWeight = std::clamp(EvaluatePropertyCurve(eDroopAmount, t), 0.0f, 1.0f);
        const float fFrictionHere = std::clamp(fFriction * EvaluatePropertyCurve(eDroopFriction, t), 0.0f, 1.0f);
        // Squaring softens low settings: 0.5 becomes 0.25. The responses use this value directly
        // as their blend factor.
        sParticle.m_fFriction = fFrictionHere * fFrictionHere;
        sParticle.m_fStiffness = std::clamp(sim.m_fStiffness * EvaluatePropertyCurve(eDroopStiffness, t), 0.0f, 1.0f);
    }
    // Rest lengths are taken before any hand-drawn pin moves a particle, and the last sphere needs
    // the radii filled in above.
    sim.BuildLinks();
    if (sim.m_bSelfCollide)
        sim.BuildSpheres(
            m_fSpineLength, [this](float u) { return EvaluateProfileCurve(u) * m_fStartRadius; },
            sim.m_vecParticles.back().m_fRadius);

    // Pins.
    if (GetEffectiveBool(eDroopPinStart))
    {
        sim.m_vecParticles.front().m_bPinned = true;
        ++sim.m_nPins;
    }
    if (GetEffectiveBool(eDroopPinEnd))
    {
        sim.m_vecParticles.back().m_bPinned = true;
        ++sim.m_nPins;
    }
    const int nAdditional = GetEffectiveInt(eDroopPinAdditional);
    if (nAdditional >= 1)
    {
        std::vector<float> vecShares;
        const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eDroopPinAdditional].nEditIndex);
        const OxaBezierSpline* pGeneratorCurve = GetGeneratorCurve(eDroopPinAdditional);
        // Three additional pins cut the spine into four shares with boundaries 0, 0.25, 0.5, 0.75
        // and 1. Only the inner boundaries become pins, so the loop below leaves out the first and
        // last.
        const unsigned nShares = static_cast<unsigned>(nAdditional) + 1u;
        if (pEdit != nullptr && pEdit->pProfile != nullptr)
            pEdit->pProfile->ComputeDistribution(nShares, vecShares, pGeneratorCurve);
        else if (pGeneratorCurve != nullptr)
            pGeneratorCurve->ComputeDistribution(nShares, vecShares, nullptr);
        else
            // Without a curve the pins share the spine evenly, as a flat curve shares it.
            for (unsigned k = 0; k <= nShares; ++k)
                vecShares.push_back(static_cast<float>(k) / static_cast<float>(nShares));
        if (vecShares.size() >= 3)
            for (size_t k = 1; k + 1 < vecShares.size(); ++k)
            {
                // With n = 10 the shares 0.25, 0.5 and 0.75 pin particles 2, 5 and 7. The clamp
                // keeps a share of 1 from indexing past the end.
                const int nPin = std::clamp(static_cast<int>(std::floor(vecShares[k] * fN)), 0, n - 1);
                sim.m_vecParticles[static_cast<size_t>(nPin)].m_bPinned = true;
                ++sim.m_nPins;
            }
    }
    if (GetEffectiveBool(eDroopPinHandDrawn) && m_pHandDrawnWork != nullptr &&
        m_pHandDrawnWork->m_vecControlPoints.size() >= 7)
    {
        const std::vector<CControlPoint*>& vecPoints = m_pHandDrawnWork->m_vecControlPoints;
        // Takes every third control point, without the first and last: 7 points give only index 3,
        // 10 points give 3 and 6.
        for (size_t k = 3; k + 3 < vecPoints.size(); k += 3)
        {
            if (vecPoints[k] == nullptr)
                continue;
            const OxaVec3 vecAnchor = vecPoints[k]->GetTranslation();
            size_t nNearest = 0;
            float fNearest = FLT_MAX;
            for (size_t i = 0; i < sim.m_vecParticles.size(); ++i)
            {
                const OxaVec3 d = sim.m_vecParticles[i].m_vecPosition - vecAnchor;
                // Squared distances suffice for the comparison, and on a tie the particle nearer
                // the base wins.
                if (Dot(d, d) < fNearest)
                {
                    fNearest = Dot(d, d);
                    nNearest = i;
                }
            }
            SDroopParticle& sPinned = sim.m_vecParticles[nNearest];
            // An earlier pin keeps its place: the anchor is dropped and doesn't count towards
            // gravity.
            if (sPinned.m_bPinned)
                continue;
            sPinned.m_vecPosition = vecAnchor;
            sPinned.m_bPinned = true;
            ++sim.m_nPins;
        }
    }

    // Comes after all the pins, since their number scales the step.
    sim.ComputeGravityStep(fAmount);
    for (int k = 0; k < nIterations; ++k)
        sim.Iterate(m_vecSpine);
    // The iterations move only positions, so the axes are rebuilt once at the end, even when the
    // iteration count is 0.
    CDroopSimulation::RebuildFrames(m_vecSpine);
}
