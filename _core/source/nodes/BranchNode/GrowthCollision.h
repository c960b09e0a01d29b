#pragma once
// The collision state of one growth of a procedural branch: what the collision tests and the obstruction
// crawl of each point leave for the later points and for the decisions after the growth, and the small rules
// of the crawl that depend only on the point's place along the spine.
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <string>

struct SForceDebugMark;

// Answers of TestCollision and FindObstruction for a growing branch.
enum EGrowthOutcome : int
{
    eGrowthOutcomeNone = 0,      // nothing, or a failed crawl that was kept
    eGrowthOutcomeDeflected = 1, // the crawl turned the growth
    eGrowthOutcomePrune = 2,     // the branch is cut at the next point
    eGrowthOutcomeStop = 3,      // the branch's length ends here
    eGrowthOutcomeRemove = 4,    // the branch is removed at once
};

// "Forces:Obstruction:Keep action".
enum EObstructionKeepAction : int
{
    eKeepAll = 0,
    eKeepHits = 1,
    eKeepMisses = 2,
    eKeepRejectEscapees = 3,
};

struct SGrowthCollisionState
{
        bool m_bHit = false;      // the segment of the current test touched the force
        bool m_bTooBent = false;  // the crawl needed to bend past the deflection limit
        bool m_bAnyHit = false;   // some segment touched a force
        int32_t m_nFirstHit = -1; // the point of the first touch; -1 none yet
        bool m_bPruned = false;
        int32_t m_nPrunePoint = -1; // the point the prune cuts at; -1 at the last point or without a prune
        bool m_bStopped = false;
        bool m_bDeflected = false;      // this point's growth was turned by the crawl
        bool m_bObstructionMet = false; // an obstructing or colliding Geometry Force took part in the growth
        bool m_bEscaped = false;        // the spine left the mesh of a force (final once set)
        int32_t m_nEvaluations = 0;
        int32_t m_nStrongForces = 0;
        int32_t m_nObstructionSteps = 0; // how often the crawl ran; any turns late noise off
        int32_t m_nKeepAction = eKeepAll;
        bool m_bUnderDebug = false;  // the node leaves debug marks of its growth
        int32_t m_nDebugPoint = -1;  // the spine point that shows the forces; -1 none
};

// The look ahead of the crawl at point i of n: lowered to what is left of the spine past the next five points,
// never raised again.
int LowerObstructionLookAhead(int nLookAhead, int i, int n);
// Where point i of n reads the crawl's follow and bounce curves: t until the first touch (and when that was at
// the last point), then restarting from 0 at the touch so that the curves describe the way along the obstacle.
float ObstructionCurveParameter(int i, int n, int nFirstHit, float t);
// Whether the keep action rejects a branch once its growth is over; only an obstruction met during the growth
// makes it apply.
bool IsRejectedByKeepAction(int nKeepAction, bool bObstructionMet, bool bAnyHit, bool bEscaped);

// The kinds of debug marks a growing branch leaves, each with its colours and size.
enum EGrowthDebugMark : int
{
    eGrowthMarkForce = 0,   // a force at the debug point; placed there once the spine is built
    eGrowthMarkHit = 1,     // where the crawl touched a force
    eGrowthMarkRemoval = 2, // a removed, nipped or rejected branch
    eGrowthMarkSpine = 3,   // one spine segment
};
void FillGrowthDebugMark(SForceDebugMark& sMark, EGrowthDebugMark eKind, const OxaVec3& vecPosition,
                         const OxaVec3& vecVector, const std::string& strText);
// The text of a force's mark: its name and the strength used. A name is never read as a format.
std::string FormatForceDebugText(const std::string& strName, float fStrength);
