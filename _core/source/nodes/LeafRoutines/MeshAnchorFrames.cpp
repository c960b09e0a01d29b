#include "nodes/LeafRoutines/MeshAnchorFrames.h"

#include "assets/MeshRecords.h"
#include "nodes/LeafRoutines/LeafFrame.h"
#include "nodes/core/FrameRotation.h"

#include <algorithm>
#include <cmath>

namespace
{
// The single-precision cosine of a quarter turn, as the anchor frames have always used it.
constexpr float c_fAnchorQuarterCosine = -4.371139e-8f;
} // namespace

OxaMatrix3 PlainAnchorFrame(const OxaVec3& P, const OxaVec3& Q, const OxaVec3& n, float fAngle)
{
    const OxaVec3 d = (Q - P).Normalized();
    const OxaVec3 x = Cross(d, n).Normalized();
    OxaMatrix3 F = OxaMatrix3::FromColumns(x, d, Cross(x, d).Normalized());
    F.Orthonormalize();
    F.RotateY(-90.0f);
    F.RotateZ(fAngle * 90.0f);
    return F;
}

void FinishAnchorFrame(OxaVec3 vecRow0, OxaVec3 vecRow1, OxaVec3 vecRow2, OxaMatrix3& matFrame)
{
    const float c = c_fAnchorQuarterCosine;
    OxaVec3 x = vecRow2 + vecRow0 * c;
    OxaVec3 y = vecRow1;
    OxaVec3 z = vecRow2 * c - vecRow0;
    // Gram-Schmidt in row order; Normalize leaves a zero row at zero.
    x.Normalize();
    y = y - x * Dot(y, x);
    y.Normalize();
    z = z - x * Dot(z, x) - y * Dot(z, y);
    z.Normalize();
    matFrame = OxaMatrix3::FromColumns(x, y, z);
}

void OrientedAnchorFrame(const OxaVec3& V0, const OxaVec3& V1, const OxaVec3& V2, const OxaVec3& n,
                         const SMeshLeafReference& sAnchor, const OxaMatrix3& matBase, bool bMirrored,
                         OxaVec3& vecPos, OxaMatrix3& matFrame)
{
    const OxaVec3& w = sAnchor.Position; // barycentric weights once attached
    vecPos = V0 * w.x + V1 * w.y + V2 * w.z;
    const OxaVec3 b = Cross(n, (V1 - V0).Normalized()).Normalized();
    const OxaVec3 g = -TransformByMatrix3x3(sAnchor.TriangleNormal, matBase);

    // T carries g onto n; opposite directions turn half over about an axis perpendicular to g, never about
    // their vanishing cross product.
    OxaMatrix3 T;
    const float fLengths = g.Length() * n.Length();
    const float fCosine = fLengths != 0.0f ? Dot(g, n) / fLengths : 1.0f;
    const float fTheta = fCosine <= -1.0f ? 180.0f : std::acos(std::min(fCosine, 1.0f)) * 57.295776f;
    if (fCosine < 1.0f && fTheta > 0.001f)
        T = AxisRotation(LeafTurnAxis(g, n), fTheta);

    OxaVec3 vecAim = TransformByMatrix3x3(TransformByMatrix3x3(sAnchor.TriangleTangent, matBase), T);
    if (!bMirrored)
        vecAim = -vecAim;
    AlignFrameAroundAxis(b, vecAim, n, T);

    const auto carry = [&](const OxaVec3& vecRow) {
        return TransformByMatrix3x3(TransformByMatrix3x3(vecRow, matBase), T);
    };
    FinishAnchorFrame(carry(sAnchor.AxisX), carry(sAnchor.AxisY), carry(sAnchor.AxisZ), matFrame);
}
