#pragma once
// Numeric constants shared by the maths types and everything that converts angles. Angles are degrees at
// every interface; these single-precision factors convert them for sine and cosine and back again.

constexpr float c_fPi = 3.1415927f;            // pi rounded to float
constexpr float c_fTwoPi = 6.2831855f;         // 2 pi rounded to float
constexpr float c_fDegToRad = 0.0174532924f;   // pi / 180 rounded to float
constexpr float c_fRadToDeg = 57.295776f;      // 180 / pi rounded to float
constexpr float c_fMaxFloat = 3.40282347e+38f; // FLT_MAX: the empty box starts at +/- this value
