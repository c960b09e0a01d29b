/*
 * Turns packed colours, quality and mode numbers, boxes and gizmo bits into values for drawing a
 * frame. The functions keep no state, so they can be called in any order; UnpackLinearColor builds
 * on UnpackColor and DecodeSrgbChannel. Inputs out of range fall back to a fixed result instead of
 * failing.
 */
#include "tree_window/FrameConstants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

float DecodeSrgbChannel(float fChannel)
{
    // The straight piece near black also takes negative input, so pow never sees a negative base.
    // On the curve, 0.5 decodes to about 0.214.
    if (fChannel <= 0.04045f)
        return fChannel / 12.92f;
    return std::pow((fChannel + 0.055f) / 1.055f, 2.4f);
}

OxaVec4 UnpackColor(uint32_t uiPacked)
{
    auto channel = [uiPacked](int nShift) { return static_cast<float>((uiPacked >> nShift) & 0xffu) / 255.0f; };
    return OxaVec4(channel(0), channel(8), channel(16), channel(24));
}

OxaVec4 UnpackLinearColor(uint32_t uiPacked)
{
    const OxaVec4 vecRaw = UnpackColor(uiPacked);
    return OxaVec4(DecodeSrgbChannel(vecRaw.x), DecodeSrgbChannel(vecRaw.y), DecodeSrgbChannel(vecRaw.z), vecRaw.w);
}

int GetShadowMapSize(int nQuality)
{
    switch (nQuality)
    {
    case 1:
        return 1024;
    case 2:
        return 2048;
    case 3:
        return 4096;
    case 4:
        return 8192;
    case 5:
        return 16384;
    default:
        return 32;
    }
}

SShadowSphere ComputeShadowSphere(const OxaBox& box)
{
    SShadowSphere sphere;
    const float afMin[3] = {box.m_vecMin.x, box.m_vecMin.y, box.m_vecMin.z};
    const float afMax[3] = {box.m_vecMax.x, box.m_vecMax.y, box.m_vecMax.z};
    float fLargest = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const bool bAtLimit = std::fabs(afMin[i]) >= FLT_MAX || std::fabs(afMax[i]) >= FLT_MAX;
        // Written as a negated comparison so that NaN fails it as well; one bad axis is enough to
        // return the default sphere.
        if (bAtLimit || !(afMin[i] <= afMax[i]))
            return sphere;
        fLargest = std::max(fLargest, afMax[i] - afMin[i]);
    }
    // The small addend keeps the radius above zero for a box that is a single point. A box of 2 x
    // 4 x 10 gives 7.50001.
    sphere.m_fRadius = 0.75f * fLargest + 0.00001f;
    sphere.m_vecCenter = (box.m_vecMin + box.m_vecMax) * 0.5f;
    return sphere;
}

STransparencySwitches GetTransparencySwitches(int nMode)
{
    switch (nMode)
    {
    case 0:
        return {true, true, false};
    case 1:
        return {false, true, false};
    case 2:
        return {false, false, true};
    case 3:
        return {false, true, true};
    default:
        return {false, false, false};
    }
}

int GetManipulatorModeOfGizmo(uint32_t uiGizmoBits)
{
    // The groups are tested in order, so the first match wins when several are set: 0x9 has bits 0
    // and 3 and gives 1. Bit 8 is in no mask and alone gives 0.
    if ((uiGizmoBits & 0x7u) != 0)
        return 1;
    if ((uiGizmoBits & 0x38u) != 0)
        return 2;
    if ((uiGizmoBits & 0x2c0u) != 0)
        return 3;
    return 0;
}
