#pragma once
// Lighting normals of leaves: the normals (with binormal and tangent) of a vertex range are bent so that a
// leaf or a leaf cluster shades like a rounded volume; positions never move.
#include "oxacommon/OxaVector.h"

#include <cstdint>

class CSkin;

// Turns each normal of the range toward the direction away from the anchor by the fraction |amount| of the
// angle between them (toward the anchor when the amount is negative). Vertices whose squared distance from
// the anchor is below 0.001 times the leaf size keep their normals.
void ApplyParentPuffiness(const OxaVec3& vecAnchor, CSkin& skin, uint32_t uiFirstVertex, uint32_t uiCount,
                          float fAmount, float fSize);
// The same turn with a share of the amount per vertex (pShares[i - uiFirstVertex]; null: 1 for every vertex)
// and a stand-in for the direction away from the anchor of vertices that lie at it (null: they keep their
// normals).
void ApplyParentPuffinessShared(const OxaVec3& vecAnchor, CSkin& skin, uint32_t uiFirstVertex, uint32_t uiCount,
                                float fAmount, float fSize, const float* pShares, const OxaVec3* pNearDirection);

// Turns each normal of the range outward from the centre of the range's bounding box, fully at a quarter of
// the box's largest extent times 1 / amount and proportionally nearer the centre.
void ApplyLeafPuffiness(CSkin& skin, uint32_t uiFirstVertex, uint32_t uiCount, float fAmount);

// The lighting adjustments: the normal, binormal and tangent of each vertex of the range (never its position)
// turned by Up x 180 degrees about local X, Out x 180 about local Z and Right x -180 about local Y, the axes of
// the final adjustments; bTurned (a leaf turned half a turn about its length) mirrors the Out and Right senses.
// Nothing happens when all three are 0.
void ApplyLightingAdjustments(CSkin& skin, uint32_t uiFirstVertex, uint32_t uiCount, float fUp, float fRight, float fOut,
                              bool bTurned);
