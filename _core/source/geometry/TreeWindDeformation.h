#pragma once
// The wind deformation of the tree: where a vertex lies in one state of the wind. The export animation moves its
// frames with it (CTreeGeometry::ComputeAnimation), and the view's standard vertex shader carries the same formula
// in GLSL, so that a baked animation moves as the tree does on screen. Both read the same wind: GetTreeWindMotion
// here, its twin in the shader from the block's outputs that PublishWindConstants writes into the shader constant
// block (wind/WindPublication.h), and the same words, which the shader takes from the vertex's wind attributes.
//
// The formula, per vertex, from its sixteen wind words (STreeGeometryVertex::WindWords, the skin's twelve wind
// attributes followed by the three wind-extra values) and the stepped wind block's outputs:
//
//   1. The wind's family (legacy, games, visual effects, Lumberyard) says how the words pack the branch levels:
//      legacy two levels, weight in thousandths in words 0 and 2; games two levels, weights in words 3 and 7;
//      visual effects and Lumberyard four levels of (packed anchor, packed direction, weight) in words 3k-3 to
//      3k-1. Families that pack no anchor turn their levels about the model's origin, where the tree stands.
//      A level's weight is clamped to 0 to 1 (visual effects: divided by the level's largest branch size;
//      Lumberyard: by the tree's height first).
//   2. Each level k has, from the block's outputs, a bend B, an oscillation O and a phase P (cycles). The level
//      turns the vertex about its anchor A, about the horizontal axis normalise(z x d) (d the wind direction),
//      so that up leans towards the wind, by the angle
//          a = clamp(s * W * (B + O * sin(2 pi P + A.x + A.y)), -c_fTreeWindMaxTurn, c_fTreeWindMaxTurn)
//      with s the effective wind strength and W the level's weight. The deepest level turns first, then each
//      level above it turns the result, so that a child follows its parent.
//   3. Leaves (geometry kinds 4 and 5) first ripple along their normal N, before the levels turn them:
//          p += N * clamp(s * R * sin(2 pi Q + L.x + L.y) * w12, -0.25, 0.25) * |p - L|
//      with R and Q the ripple amplitude and phase of the leaf's wind group, w12 the leaf's ripple weight and L
//      the leaf's anchor, so that the point where a leaf is attached never ripples.
//
// A zero angle or ripple leaves the point exactly as it is: no wind (strength 0, a block at rest, no family)
// leaves every vertex at rest, bit for bit. An input that is not finite leaves the rest position. The result
// depends on nothing but its inputs.
#include "oxacommon/OxaVector.h"

#include <cstdint>

struct SWindConfig;

// The largest turn of one branch level, in radians.
constexpr float c_fTreeWindMaxTurn = 0.35f;
// The largest ripple of a leaf, as a fraction of a point's distance to the leaf's anchor.
constexpr float c_fTreeWindMaxRipple = 0.25f;

// The wind families of the deformation, as the shader's uniform names them.
enum ETreeWindFamily : int32_t
{
    eTreeWindRest = 0, // no wind, or a type without motion
    eTreeWindLegacy = 1,
    eTreeWindGames = 2,
    eTreeWindVfx = 3,
    eTreeWindLumberyard = 4,
};

// What the deformation reads of one stepped wind block: the same values the view's shader receives.
struct STreeWindMotion
{
        int32_t Family = eTreeWindRest;
        float Direction[3] = {1.0f, 0.0f, 0.0f}; // unit, model space
        float Strength = 0.0f;                   // effective strength, gusts included
        float Bend[4] = {};                      // per branch level 1 to 4
        float Oscillation[4] = {};
        float Phase[4] = {};                           // cycles
        float LevelScale[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // a level's weight is divided by it
        float RippleAmplitude[2] = {};                  // leaf wind groups 1 and 2
        float RipplePhase[2] = {};
};

// The motion of a block's current outputs (after StepWindSimulation).
STreeWindMotion GetTreeWindMotion(const SWindConfig& sBlock);

// The wind-moved position of a point at rest. afWords: the sixteen wind words; bLeaf: a leaf's vertex (kinds 4
// and 5), which ripples along vecNormal about vecLeafAnchor; nLeafGroup 0 or 1.
OxaVec3 DeformTreeWindPoint(const STreeWindMotion& sMotion, const OxaVec3& vecRest, const float* afWords, bool bLeaf,
                            int32_t nLeafGroup, const OxaVec3& vecNormal, const OxaVec3& vecLeafAnchor);
