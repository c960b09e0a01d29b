#include "render/MapAdjustmentGlsl.h"

const char* const c_szMapAdjustmentMarker = "[[MAP_ADJUSTMENT]]";

// Entry k of the 16 floats is m[k / 4][k % 4]. Bits 0-2 of entry 12 invert red, green and blue, bit 3 asks for
// the conversion from sRGB to linear colour.
const char* const c_szMapAdjustmentGlsl = R"(
vec3 AdjustMapMatrix(mat4 m, vec3 v, bool bToLinear)
{
    v = (v + m[1][0]) * m[0][0];
    v = (v - 0.5) * m[1][1] + 0.5;
    v = v + m[2][1];
    float fLuminance = dot(v, vec3(0.2126, 0.7152, 0.0722));
    v = mix(vec3(fLuminance), v, m[2][2]);
    v = v + vec3(m[0][3], m[1][3], m[2][3]);
    float fBits = m[3][0];
    if (mod(fBits, 2.0) >= 1.0)
        v.r = 1.0 - v.r;
    if (mod(floor(fBits / 2.0), 2.0) >= 1.0)
        v.g = 1.0 - v.g;
    if (mod(floor(fBits / 4.0), 2.0) >= 1.0)
        v.b = 1.0 - v.b;
    v = clamp(v, 0.0, 1.0);
    if (bToLinear && fBits >= 8.0)
        v = mix(pow((v + 0.055) / 1.055, vec3(2.4)), v / 12.92, vec3(lessThanEqual(v, vec3(0.04045))));
    return mix(vec3(m[3][2]), vec3(m[3][3]), v);
}
)";

void InsertMapAdjustment(std::string& strSource)
{
    const std::string strMarker = c_szMapAdjustmentMarker;
    const size_t nMarker = strSource.find(strMarker);
    if (nMarker != std::string::npos)
        strSource.replace(nMarker, strMarker.size(), c_szMapAdjustmentGlsl);
}
