#pragma once
// Reading a spine node's frond strip between its guide vertices: the point on a cross-section at a fraction of
// its arc length, the blend of two packed directions, and the turn of a vector about an axis that the strip's
// frames and copies and the frond mesh's frames use.
#include "oxacommon/OxaVector.h"

#include <cstdint>

class CSkin;
struct SFrameVertex;

// A point on one cross-section of the strip, between two neighbouring guide vertices.
struct SFrondGuideSample
{
        OxaVec3 m_vecPosition;
        OxaVec3 m_vecNormal; // normal, binormal and tangent interpolated, not normalised
        OxaVec3 m_vecBinormal;
        OxaVec3 m_vecTangent;
        float m_afWind[12] = {};
        float m_afExtras[3] = {}; // the three wind extras
        int32_t m_nBoneId = 0;    // the first guide vertex's
        OxaVec3 m_vecSegment;     // second guide vertex position minus the first's
};

// The cross-section of sample point sPoint (its first strip vertex and guide count) at fraction f of its arc
// length fTotal, with pArcs the running arc length at each of its guide vertices (pArcs[0] = 0). The segment is
// the first whose end lies beyond f x fTotal (the last one when none does); wind data interpolate by the wind
// type's layout; the extras of leaf-style fronds blend their first value and their packed third, those of other
// fronds their packed first and the others linearly. False when the section does not lie inside the strip.
bool InterpolateGuideVertex(const CSkin& strip, const SFrameVertex& sPoint, float f, float fTotal, const float* pArcs,
                            int nWindType, bool bLeafStyle, SFrondGuideSample& sSample);

// v turned right-handedly about the unit axis k by the angle in degrees, in Rodrigues' form
// v cos a + (k x v) sin a + k (k . v)(1 - cos a).
OxaVec3 FrondTurn(const OxaVec3& v, const OxaVec3& k, float fDegrees);

// Two packed directions blended at f: each unpacked and normalised, the blend normalised and packed again. A
// direction that unpacks to zero stays zero, so the blend of opposite directions packs the zero vector.
float LerpPackedDirections(float a, float b, float f);
