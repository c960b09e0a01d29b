// Freehand bends replayed on a branch spine: each stored bend of the node's freehand record, up to its
// current bend index, bends the spine between a pivot and a grab point (keeping the segment lengths unless it
// shifts) and carries the rest of the spine along, or twists the frames from the pivot on.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/SkinInterpolation.h"

#include <algorithm>
#include <cmath>

namespace
{
// The angle between two vectors in degrees: 0 for a zero vector or cos >= 1, 180 for cos <= -1.
float BendAngleDegrees(const OxaVec3& u, const OxaVec3& v)
{
    const float fLengths = u.Length() * v.Length();
    if (!(fLengths > 0.0f))
        return 0.0f;
    const float c = Dot(u, v) / fLengths;
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 180.0f;
    return std::acos(c) * 57.29577951308232f;
}

// The rotation taking u onto v, about their normalised cross product (left as it is when it is zero).
OxaMatrix3 BendRotation(const OxaVec3& u, const OxaVec3& v)
{
    return AxisRotation(Cross(u, v), BendAngleDegrees(u, v));
}

OxaVec3 BendUnit(const OxaVec3& v)
{
    const float f = v.Length();
    return f > 0.0f ? v * (1.0f / f) : v;
}

// Turns a spine point's frame by the rotation R (new frame = R * old frame).
void TurnSpinePoint(SFrameVertex& sPoint, const OxaMatrix3& R)
{
    SetSpinePointFrame(sPoint, MultiplyMatrix3x3(R, SpinePointFrame(sPoint)));
}

// A parameter along the spine as a point index; false for a value that is not finite.
bool BendIndex(float fParameter, int n, int& nIndex)
{
    if (!std::isfinite(fParameter))
        return false;
    nIndex = static_cast<int>(std::clamp(fParameter, 0.0f, 1.0f) * static_cast<float>(n - 1) + 0.5f);
    return true;
}
} // namespace

void CBranchNode::ApplyFreehandBends()
{
    if (m_pEditData == nullptr || m_pEditData->m_vecBends.empty() || m_vecSpine.size() < 2)
        return;
    LayoutSegments(m_sSkin, nullptr, 0.0f);
    if (!TestState(c_uiStateValidPosition))
        return;
    const int n = static_cast<int>(m_vecSpine.size());
    const int nBends =
        std::clamp(m_pEditData->m_nCurrentBendIndex, 0, static_cast<int>(m_pEditData->m_vecBends.size()));
    bool bResample = false;
    std::vector<float> vecLengths(static_cast<size_t>(n), 0.0f);
    for (int b = 0; b < nBends; ++b)
    {
        const SFreehandBend& sBend = m_pEditData->m_vecBends[static_cast<size_t>(b)];
        int h = 0;
        int g = 0;
        if (!BendIndex(sBend.m_fPivot, n, h) || !BendIndex(sBend.m_fGrab, n, g) || !std::isfinite(sBend.m_fCurvature) ||
            !std::isfinite(sBend.m_fTwist))
            continue;
        if (g == h)
            g = h + 1;
        g = std::min(g, n - 1);
        if (h >= g)
            continue;
        const float L = static_cast<float>(g - h);
        const float fExponent = 9.0f * sBend.m_fCurvature + 1.0f;
        const auto falloff = [&](int k) { return std::min(1.0f, std::pow(static_cast<float>(k - h) / L, fExponent)); };
        const auto position = [&](int k) -> OxaVec3& { return m_vecSpine[static_cast<size_t>(k)].m_vecPosition; };

        if (sBend.m_bTwist)
        {
            for (int k = h; k < n; ++k)
            {
                const float a = falloff(k) * sBend.m_fTwist;
                if (a == 0.0f)
                    continue;
                SFrameVertex& sPoint = m_vecSpine[static_cast<size_t>(k)];
                OxaMatrix3 matFrame = SpinePointFrame(sPoint);
                RotateFrameAboutAxis(matFrame, BendUnit(matFrame.GetColumn(2)), a);
                SetSpinePointFrame(sPoint, matFrame);
            }
        }
        else
        {
            const OxaVec3 d0 = BendUnit(position(h + 1) - position(h));
            OxaMatrix3 F;
            if (BendAngleDegrees(OxaVec3(0.0f, 0.0f, 1.0f), d0) > 0.001f)
                F = BendRotation(OxaVec3(0.0f, 0.0f, 1.0f), d0);
            AlignFrameAroundAxis(m_matFrame.GetColumn(0), F.GetColumn(0), d0, F);
            const OxaVec3 o = TransformByMatrix3x3(
                TransformByMatrix3x3(sBend.m_vecGrabAtBend - sBend.m_vecBendPos, sBend.m_matPivotInverseWhenApplied),
                F);
            const OxaVec3 e0 = BendUnit(position(g) - position(g - 1));
            const OxaVec3 vecOldGrab = position(g);
            for (int k = h; k <= g; ++k)
                vecLengths[static_cast<size_t>(k)] = k == 0 ? 0.0f : (position(k) - position(k - 1)).Length();
            for (int k = h; k <= g; ++k)
                position(k) = position(k) + o * falloff(k);
            if (!sBend.m_bShift)
            {
                // Directions from the displaced points, lengths of the spine before the bend.
                std::vector<OxaVec3> vecDirections(static_cast<size_t>(g - h + 1));
                for (int k = h + 1; k <= g; ++k)
                    vecDirections[static_cast<size_t>(k - h)] = BendUnit(position(k) - position(k - 1));
                for (int k = h + 1; k <= g; ++k)
                    position(k) = position(k - 1) +
                                  vecDirections[static_cast<size_t>(k - h)] * vecLengths[static_cast<size_t>(k)];
            }
            else
                bResample = true;
            const OxaVec3 e1 = BendUnit(position(g) - position(g - 1));
            const OxaMatrix3 R = BendRotation(e0, e1);
            const OxaVec3 vecShift = position(g) - vecOldGrab;
            for (int k = g + 1; k < n; ++k)
            {
                position(k) = TransformByMatrix3x3(position(k) - vecOldGrab, R) + vecOldGrab + vecShift;
                TurnSpinePoint(m_vecSpine[static_cast<size_t>(k)], R);
            }
            for (int k = h + 1; k < n; ++k)
            {
                SFrameVertex& sPoint = m_vecSpine[static_cast<size_t>(k)];
                const OxaVec3 vecDirection = BendUnit(position(k) - position(k - 1));
                TurnSpinePoint(sPoint, BendRotation(sPoint.m_vecAxisC, vecDirection));
            }
        }

        if (bResample && m_fSpineLength > 0.0f)
        {
            // Evenly by arc length over the bent spine, the same number of points.
            const std::vector<SFrameVertex> vecOld = m_vecSpine;
            std::vector<float> vecArc(vecOld.size(), 0.0f);
            for (size_t k = 1; k < vecOld.size(); ++k)
                vecArc[k] = vecArc[k - 1] + (vecOld[k].m_vecPosition - vecOld[k - 1].m_vecPosition).Length();
            const float fTotal = vecArc.back();
            size_t i = 0;
            for (int j = 1; j < n; ++j)
            {
                const float s = fTotal * static_cast<float>(j) / static_cast<float>(n - 1);
                while (i + 2 < vecOld.size() && vecArc[i + 1] < s)
                    ++i;
                const float fSpan = vecArc[i + 1] - vecArc[i];
                const float t = fSpan > 0.0f ? std::clamp((s - vecArc[i]) / fSpan, 0.0f, 1.0f) : 0.0f;
                InterpolateFrameVertex(vecOld[i], vecOld[i + 1], GetModelWindType(), t,
                                       m_vecSpine[static_cast<size_t>(j)]);
            }
            m_fSpineLength = fTotal;
        }
    }
}
