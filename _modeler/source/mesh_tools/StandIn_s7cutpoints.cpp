// Stand-in for the straightening while it is built elsewhere: the default straight band only.
#include "mesh_tools/CutoutStraighten.h"

#include <algorithm>

void UpdateStraighten(SCutoutEditorState& state, float fTextureAspect)
{
    const int n = SCutoutEditorState::c_nStraightenEntries;
    state.m_vecStraightenCentre.resize(n);
    state.m_vecStraightenPlus.resize(n);
    state.m_vecStraightenMinus.resize(n);
    for (int i = 0; i < n; ++i)
    {
        const float fV = float(i) / float(n - 1);
        state.m_vecStraightenCentre[i] = OxaVec3(0.5f, fV, 0.0f);
        state.m_vecStraightenPlus[i] = OxaVec3(1.0f, fV, 0.0f);
        state.m_vecStraightenMinus[i] = OxaVec3(0.0f, fV, 0.0f);
    }
    state.m_fStraightenAspect = fTextureAspect;
}

OxaVec3 StraightenedToTexture(const SCutoutEditorState& state, float fU, float fV)
{
    const int n = int(state.m_vecStraightenCentre.size());
    if (n == 0 || int(state.m_vecStraightenPlus.size()) != n || int(state.m_vecStraightenMinus.size()) != n)
        return OxaVec3(fU, fV, 0.0f);
    fU = std::clamp(fU, 0.0f, 1.0f);
    fV = std::clamp(fV, 0.0f, 1.0f);
    const float r = fV * float(n - 1);
    const int i = int(r);
    const int j = std::min(i + 1, n - 1);
    const float f = r - float(i);
    auto lerp = [&](const std::vector<OxaVec3>& t) { return t[i] + (t[j] - t[i]) * f; };
    const OxaVec3 c = lerp(state.m_vecStraightenCentre);
    if (fU < 0.5f)
    {
        const OxaVec3 m = lerp(state.m_vecStraightenMinus);
        return m + (c - m) * (2.0f * fU);
    }
    const OxaVec3 p = lerp(state.m_vecStraightenPlus);
    return c + (p - c) * (2.0f * fU - 1.0f);
}
