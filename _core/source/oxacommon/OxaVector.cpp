#include "OxaVector.h"

// Constant-initialised (constexpr constructors), so they hold their values before any dynamic
// initialisation of other files reads them.
const OxaVec2 OxaVec2::Zero(0.0f, 0.0f);
const OxaVec2 OxaVec2::One(1.0f, 1.0f);
const OxaVec2 OxaVec2::AxisX(1.0f, 0.0f);
const OxaVec2 OxaVec2::AxisY(0.0f, 1.0f);

const OxaVec3 OxaVec3::Zero(0.0f, 0.0f, 0.0f);
const OxaVec3 OxaVec3::One(1.0f, 1.0f, 1.0f);
const OxaVec3 OxaVec3::AxisX(1.0f, 0.0f, 0.0f);
const OxaVec3 OxaVec3::AxisY(0.0f, 1.0f, 0.0f);
const OxaVec3 OxaVec3::AxisZ(0.0f, 0.0f, 1.0f);

const OxaVec4 OxaVec4::Zero(0.0f, 0.0f, 0.0f, 0.0f);
const OxaVec4 OxaVec4::One(1.0f, 1.0f, 1.0f, 1.0f);
const OxaVec4 OxaVec4::AxisZ(0.0f, 0.0f, 1.0f, 0.0f);
const OxaVec4 OxaVec4::AxisW(0.0f, 0.0f, 0.0f, 1.0f);
