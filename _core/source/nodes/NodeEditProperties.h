#pragma once
// Node-edit properties: the properties a selected node shows of its own in node edit mode, mirroring its
// edits, and the helpers that decide when an edit no longer changes anything. The CNode operations that
// build, fill and read back these properties live in NodeEditProperties.cpp.
#include <cstdint>

class OxaBezierSpline;

// Makes the curve the flat edit profile: exactly (0, 0) and (1, 0), each with tangent (1, 0) and length 0.
void SetFlatEditProfile(OxaBezierSpline& curve);
// Whether a profile leaves the edited curve as it is: null, or exactly two points (0, 0) and (1, 0), both with
// tangent (1, 0); tangent lengths are not compared.
bool IsNeutralEditProfile(const OxaBezierSpline* pProfile);
// Whether an offset word read as a float is zero: -0.0 is, NaN never is.
bool IsZeroFloatOffset(uint32_t uiOffset);
