#pragma once
// IEEE 754 half-precision conversion for the pictures that carry half floats. FloatToHalf rounds to nearest
// with halfway cases away from zero and turns overflow into infinity (not the IEEE ties-to-even default, so
// that written pictures keep their values).
#include <cstdint>

float HalfToFloat(uint16_t uiHalf);
uint16_t FloatToHalf(float fValue);
