// Shape control of a branch: the sphere on its final spine that its descendants' shape-control answers read.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchPropertyIndex.h"

#include <algorithm>

namespace
{
constexpr int c_nShapeControlSphere = 1;
constexpr int c_nShapeControlGeometryForces = 2;
} // namespace

void CBranchNode::ComputeShapeControl()
{
    using namespace BranchProperty;
    SetState(c_uiStateMarksDescendants, false);
    const int nStyle = GetEffectiveChoice(eShapeControlStyle);
    if (nStyle == c_nShapeControlGeometryForces)
    {
        SetState(c_uiStateMarksDescendants, true);
        return;
    }
    if (nStyle != c_nShapeControlSphere || m_vecSpine.empty())
        return;
    SetState(c_uiStateMarksDescendants, true);
    const float fPosition = GetEffectiveFloat(eShapeControlPosition);
    const int n = static_cast<int>(m_vecSpine.size());
    if (fPosition > 1.0f)
    {
        // Beyond the ends the direction carries the overshoot: the query projects onto it as a line.
        const SFrameVertex& sLast = m_vecSpine.back();
        const float d = (fPosition - 1.0f) * m_fSpineLength;
        m_vecShapeControlCentre = sLast.m_vecPosition + sLast.m_vecAxisC * d;
        m_vecShapeControlDirection = sLast.m_vecAxisC * d;
    }
    else if (fPosition < 0.0f)
    {
        const SFrameVertex& sFirst = m_vecSpine.front();
        const float d = -fPosition * m_fSpineLength;
        m_vecShapeControlCentre = sFirst.m_vecPosition - sFirst.m_vecAxisC * d;
        m_vecShapeControlDirection = sFirst.m_vecAxisC * d;
    }
    else
    {
        const float f = fPosition * static_cast<float>(n - 1);
        const int i = std::min(static_cast<int>(f), n - 1);
        const int j = std::min(i + 1, n - 1);
        const float t = f - static_cast<float>(i);
        const SFrameVertex& a = m_vecSpine[static_cast<size_t>(i)];
        const SFrameVertex& b = m_vecSpine[static_cast<size_t>(j)];
        m_vecShapeControlCentre = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * t;
        const OxaVec3 vecDirection = a.m_vecAxisC + (b.m_vecAxisC - a.m_vecAxisC) * t;
        const float fLength = vecDirection.Length();
        m_vecShapeControlDirection = fLength != 0.0f ? vecDirection * (1.0f / fLength) : vecDirection;
    }
    m_fShapeControlSize =
        GetEffectiveFloat(eShapeControlSizePercent) * m_fSpineLength + GetEffectiveFloat(eShapeControlSizeAbsolute);
}
