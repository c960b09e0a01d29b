#pragma once
// The one GLSL definition of a material map's colour adjustment, shared by the views' standard fragment shader,
// the texture previews and the export's texture packing and renders, so that every picture of a map applies the
// same maths.
#include <string>

// The GLSL 1.20 text of vec3 AdjustMapMatrix(mat4 m, vec3 v, bool bToLinear): the 16 floats of
// SMaterialMap::GetAdjustmentMatrix as a matrix built column by column (range normalisation, contrast,
// brightness, saturation, per-channel offsets, inversion, conversion to linear colour when bToLinear and the
// matrix asks for it, output range).
extern const char* const c_szMapAdjustmentGlsl;
// The marker a shader source carries where c_szMapAdjustmentGlsl belongs.
extern const char* const c_szMapAdjustmentMarker;

// Replaces the first marker in the source by the definition; a source without one stays as it is.
void InsertMapAdjustment(std::string& strSource);
