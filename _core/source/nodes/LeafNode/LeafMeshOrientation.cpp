// The frame a mesh leaf of the older leaf is placed with: a copy of the node's frame turned by the orientation
// mode (default alignment and hang, sky sensitivity, or camera facing), the three fixed rotations and the
// scene's forces. Turns about the cross product of two opposite directions take LeafTurnAxis, a perpendicular
// of the first, so that a half turn stays a rotation and the frame is never mirrored.
#include "nodes/LeafNode/LeafNode.h"

#include "forces/ForceObject.h"
#include "nodes/LeafRoutines/LeafFrame.h"

#include <cmath>

namespace
{
constexpr OxaVec3 c_vecLeafUp(0.0f, 0.0f, 1.0f);
constexpr float c_fLeafDegToRad = 0.0174532924f;

OxaVec3 MeshNormalizedIfLong(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength != 0.0f ? v / fLength : v;
}

// The measured angle for the steps that skip small angles: false when the step does nothing.
bool MeshAngleUnlessSmall(const OxaVec3& a, const OxaVec3& b, float fLimit, float& fDegrees)
{
    fDegrees = AngleBetweenDegrees(a, b);
    return fDegrees > fLimit;
}

void TurnFrameToward(OxaMatrix3& F, const OxaVec3& vecFrom, const OxaVec3& vecTo, float fDegrees)
{
    TurnLeafFrameAboutWorldAxis(F, LeafTurnAxis(vecFrom, vecTo), fDegrees);
}

OxaMatrix3 TurnedLocallyAboutZ(const OxaMatrix3& F, float fDegrees)
{
    OxaMatrix3 mat = F;
    mat.RotateZ(fDegrees);
    return mat;
}

// Rows in order, each freed of its components along the rows before it; a row of length 0 becomes zero.
void ReorthonormalizeLeafFrame(OxaMatrix3& F)
{
    const auto unit = [](const OxaVec3& v) {
        const float fLength = v.Length();
        return fLength > 0.0f ? v / fLength : OxaVec3(0.0f, 0.0f, 0.0f);
    };
    const OxaVec3 r0 = unit(F.GetColumn(0));
    const OxaVec3 r1 = unit(F.GetColumn(1) - r0 * Dot(F.GetColumn(1), r0));
    OxaVec3 r2 = F.GetColumn(2) - r0 * Dot(F.GetColumn(2), r0);
    r2 = unit(r2 - r1 * Dot(r2, r1));
    F = OxaMatrix3::FromColumns(r0, r1, r2);
}
} // namespace

OxaMatrix3 CLeafNode::OrientLeafMesh(bool& bUnify, int nFacingSide) const
{
    // 1.
    OxaMatrix3 F = m_matFrame;
    // 2.
    bUnify = false;
    if (GetEffectiveBool(eLeafRecordPlacementUnifyOrientation))
    {
        if (nFacingSide == 1)
            bUnify = true;
        else if (nFacingSide != 0)
        {
            const float fPhi =
                (m_fAngleStartPercent + GetPlacementOffset(ePlacementEditRotation)) * -360.0f * c_fLeafDegToRad;
            bUnify = Dot(F.GetColumn(1), F.GetColumn(0) * std::cos(fPhi) + F.GetColumn(1) * std::sin(fPhi)) < 0.0f;
        }
    }

    const int nMode = GetEffectiveOption(eLeafRecordMeshesOrientation);
    if (nMode == eLeafOrientationCameraFacing)
    {
        // 3.
        F = OxaMatrix3();
    }
    else if (nMode != eLeafOrientationSkySensitive)
    {
        // 4.1 The leaf turns in its own plane so that its length axis points up by the alignment.
        const float k = GetEffectiveFloat(eLeafRecordMeshesAlignment);
        float fTheta = 0.0f;
        if (MeshAngleUnlessSmall(F.GetColumn(1), c_vecLeafUp, 0.001f, fTheta) && k != 0.0f)
        {
            const OxaVec3 w = F.GetColumn(2);
            const OxaVec3 u1 = MeshNormalizedIfLong(Cross(w, c_vecLeafUp));
            const OxaVec3 u2 = MeshNormalizedIfLong(Cross(u1, w));
            const float fPhi = AngleBetweenDegrees(F.GetColumn(1), u2);
            const OxaMatrix3 A = TurnedLocallyAboutZ(F, k * fPhi);
            const OxaMatrix3 B = TurnedLocallyAboutZ(F, -k * fPhi);
            F = AngleBetweenDegrees(B.GetColumn(1), c_vecLeafUp) < AngleBetweenDegrees(A.GetColumn(1), c_vecLeafUp) ? B
                                                                                                                    : A;
        }
        // 4.2 The face normal turns toward the sky by the hang.
        const float h = GetEffectiveFloat(eLeafRecordMeshesHang);
        if (MeshAngleUnlessSmall(F.GetColumn(2), c_vecLeafUp, 0.001f, fTheta) && h != 0.0f)
            TurnFrameToward(F, F.GetColumn(2), c_vecLeafUp, h * fTheta);
    }
    else
    {
        // 5.1
        const float a = GetEffectiveFloat(eLeafRecordMeshesSensitivityAngle);
        const OxaVec3 vecDown = F.GetColumn(1) * -1.0f;
        const float fAngle = AngleBetweenDegrees(vecDown, F.GetColumn(2));
        if (a != 0.0f)
            TurnFrameToward(F, vecDown, F.GetColumn(2), a * fAngle);
        // 5.2 Local X becomes horizontal.
        const OxaVec3 r1 = F.GetColumn(1);
        const OxaVec3 r0 = MeshNormalizedIfLong(Cross(r1, c_vecLeafUp));
        const OxaVec3 r2 = MeshNormalizedIfLong(Cross(r0, r1));
        F = OxaMatrix3::FromColumns(r0, r1, r2);
        // 5.3 The face turns away from the anchor down the hierarchy.
        const OxaVec3 p = FindHierarchyAnchor(1.0f - GetEffectiveFloat(eLeafRecordMeshesSensitivityParent));
        const OxaVec3 d = MeshNormalizedIfLong(m_vecPos - p);
        const float fParent = AngleBetweenDegrees(F.GetColumn(2), d);
        const float q = GetEffectiveFloat(eLeafRecordMeshesSensitivityParentAmount);
        if (q != 0.0f)
            TurnFrameToward(F, F.GetColumn(2), d, q * fParent);
        // 5.4
        const float s = GetEffectiveFloat(eLeafRecordMeshesSensitivitySky);
        float fSky = 0.0f;
        if (MeshAngleUnlessSmall(F.GetColumn(2), c_vecLeafUp, 0.001f, fSky) && s != 0.0f)
            TurnFrameToward(F, F.GetColumn(2), c_vecLeafUp, s * fSky);
    }

    // The scene's forces: the sum of every taking-part force's pull at the node's point.
    const auto sumForces = [this, &F](OxaVec3 vecAccumulator) {
        for (const SNodeForce& sEntry : m_aForces)
        {
            CForceObject* pForce = sEntry.pForce;
            if (pForce == nullptr)
                continue;
            const int nKind = pForce->GetKind();
            if (nKind == CForceObject::eForceKnockout || nKind == CForceObject::eForceSeasonLight ||
                !IsForceAllowedOnNode(sEntry, *this))
                continue;
            const float fStrength = EvaluateNodeCurveValue(sEntry, *this, 1.0f, -1.0f);
            const OxaMatrix3 matCopy = F;
            OxaVec3 f(0.0f, 0.0f, 0.0f);
            EvaluateForces(pForce, false, 1, m_vecPos, matCopy, m_vecPos, fStrength, F, F.GetColumn(2),
                           m_matFrame.GetColumn(2), f, 0);
            vecAccumulator = vecAccumulator + f;
        }
        return vecAccumulator;
    };

    // 5.5 Sky sensitive: the length axis follows the forces.
    if (nMode == eLeafOrientationSkySensitive && !m_aForces.empty())
    {
        const OxaVec3 r1 = F.GetColumn(1);
        const OxaVec3 d = MeshNormalizedIfLong(sumForces(r1 * -1.0f) * -1.0f);
        float fTheta = 0.0f;
        if (d.Length() != 0.0f && MeshAngleUnlessSmall(r1, d, 0.0001f, fTheta))
        {
            TurnFrameToward(F, r1, d, fTheta);
            ReorthonormalizeLeafFrame(F);
        }
    }

    // 6. The fixed rotations.
    const float fSign = bUnify ? -1.0f : 1.0f;
    if (const float fUp = GetEffectiveFloat(eLeafRecordMeshesUpRotation); fUp != 0.0f)
        F.RotateX(fUp * 180.0f);
    if (const float fOut = GetEffectiveFloat(eLeafRecordMeshesOutRotation); fOut != 0.0f)
        F.RotateZ(fOut * 180.0f * fSign);
    if (const float fRight = GetEffectiveFloat(eLeafRecordMeshesRightRotation); fRight != 0.0f)
        F.RotateY(fRight * 180.0f * fSign);

    // 7. Default and camera facing: the face normal follows the forces.
    if (nMode != eLeafOrientationSkySensitive && !m_aForces.empty())
    {
        const OxaVec3 r2 = F.GetColumn(2);
        const OxaVec3 d = MeshNormalizedIfLong(sumForces(r2));
        float fTheta = 0.0f;
        if (d.Length() != 0.0f && MeshAngleUnlessSmall(r2, d, 1e-7f, fTheta))
        {
            TurnFrameToward(F, r2, d, fTheta);
            ReorthonormalizeLeafFrame(F);
        }
    }
    return F;
}
