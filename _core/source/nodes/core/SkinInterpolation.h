#pragma once
// Deriving new vertices from existing ones. Most attributes interpolate linearly, but several of the twelve
// wind attributes pack two or three quantities into one float (a direction in digit pairs, a vector as
// length and two angles, a count and a fraction); those are decoded, interpolated as what they mean and
// encoded again, by the layout of the model's wind type: 0 to 5 legacy, 6 games, 7 visual effects, anything
// else no layout (the results are then the defaults). t is not clamped: 0 gives a, 1 gives b.
//
// The defaults seeded into results follow the wind type of the active tree window (OxaSysApp::
// GetActiveWindType), not the type passed in: that is what new vertices of the displayed model start with.
#include "oxacommon/OxaVector.h"

struct SSkinVertex;
struct SFrameVertex;

// The twelve default wind attributes for the active tree window's wind type: type 6 all 0 but words 8 and 9
// the packed up vector; type 7 (0.0001, packed up vector, 0) four times; otherwise all 0.
void GetDefaultWindData(float* pWind);
void GetDefaultWindDataForType(int nActiveWindType, float* pWind);

// Packed direction of a unit vector: hundreds and units hold x, hundredths y, ten-thousandths z.
float EncodePackedDirection(const OxaVec3& vecDirection);
OxaVec3 DecodePackedDirection(float fPacked); // normalised
// Packed vector: tenths of the length in the integer part, azimuth and elevation in the fraction.
float EncodePackedWindVector(const OxaVec3& vecVector);
OxaVec3 DecodePackedWindVector(float fPacked);

// Normalises the x, y, z of the normal, binormal and tangent, each unless its squared length is 0.
void NormalizeSkinVertexFrame(SSkinVertex& sVertex);
void InterpolateSkinVertex(const SSkinVertex& a, const SSkinVertex& b, int nWindType, float t, SSkinVertex& sResult);
// Twelve attributes in, twelve out (the result may not alias the inputs).
void InterpolateVertexWindData(const float* pA, const float* pB, int nWindType, float t, float* pResult);
void InterpolateVertexWindDataBarycentric(const SSkinVertex& a, const SSkinVertex& b, const SSkinVertex& c,
                                          const OxaVec3& vecWeights, int nWindType, float* pResult);
float InterpolatePackedWindVector(float a, float b, float t);
// The packed legacy weight between two points (a count of thousandths in the whole part, a rotation fraction
// behind the point): the counts interpolated by f and cut to a whole count, with the lower point's fraction;
// fResult keeps its value when either count is unusable.
void InterpolatePackedLegacyWeight(float fLower, float fUpper, float f, float& fResult);
float InterpolatePackedWindVectorBarycentric(const OxaVec3& vecWeights, float a, float b, float c);
float InterpolatePackedDirectionBarycentric(const OxaVec3& vecWeights, float a, float b, float c);

// Resets the frame vertex to its default; the upper six bits of its flag byte stay.
void InitFrameVertex(SFrameVertex& sFrame);
// The result's flag byte keeps its upper six bits; the frame is re-orthonormalised (Gram-Schmidt).
void InterpolateFrameVertex(const SFrameVertex& a, const SFrameVertex& b, int nWindType, float t,
                            SFrameVertex& sResult);
