// The ray patterns of a projector's emitter shapes and the fuzziness that scatters them. The builders keep no
// state: the random cursor and the list belong to the caller, so the cast and the preview share them.
#include "forces/Projector.h"

#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>

namespace
{
enum EProjectorShape : int
{
    eProjectorDisk = 0,
    eProjectorRectangle,
    eProjectorSphere,
    eProjectorCylinder,
    eProjectorCapsule,
    eProjectorSpot
};

// Where the fuzziness draws start, whatever the pattern drew before.
constexpr unsigned c_uiFuzzinessStart = 444;

float ReadProjectorFloat(OxaProperty* pProperty)
{
    return pProperty != nullptr ? static_cast<float>(pProperty->GetFloat()) : 0.0f;
}

int ReadProjectorInt(OxaProperty* pProperty)
{
    return pProperty != nullptr ? pProperty->GetClampedInt() : 0;
}

// Everything one pattern needs, read once from the projector's settings.
struct SRayPattern
{
        int nShape = -1;
        float fDistance = 0.0f;
        float fRadius = 0.0f;
        float fLength = 0.0f;
        float fWidth = 0.0f;
        float fHeight = 0.0f;
        float fSpotDegrees = 0.0f; // the spot's half-angle
        bool bTowards = false;
        bool bBuild = false; // false: a sphere, cylinder or capsule of zero measure builds nothing
        bool bClamped = false;
        int nCount = 0;
        int nCapRays = 0; // per end cap of a capsule, after its body rays
};

// n = absolute + (int)(relative x measure x factor): the product as the pattern's float arithmetic gives it,
// the sum in double and limited, since model files carry counts of up to a billion and any relative count.
int LimitedRayCount(int nAbsolute, float fRelative, float fMeasure, float fFactor, bool& bClamped)
{
    const float fExtra = fRelative * fMeasure * fFactor;
    double dCount = static_cast<double>(nAbsolute);
    if (!std::isnan(fExtra))
        dCount += std::trunc(static_cast<double>(fExtra));
    bClamped = dCount > CProjector::c_nMaxRays || dCount < 0.0;
    return static_cast<int>(std::clamp(dCount, 0.0, static_cast<double>(CProjector::c_nMaxRays)));
}

SRayPattern ReadRayPattern(int nShape, OxaProperty* pAbsolute, OxaProperty* pRelative, OxaProperty* pDistance,
                           OxaProperty* pDirection, OxaProperty* pRadius, OxaProperty* pLength, OxaProperty* pWidth,
                           OxaProperty* pHeight, OxaProperty* pAngle)
{
    SRayPattern s;
    s.nShape = nShape;
    const int nAbsolute = ReadProjectorInt(pAbsolute);
    const float fRelative = ReadProjectorFloat(pRelative);
    s.fDistance = ReadProjectorFloat(pDistance);
    s.bTowards = ReadProjectorInt(pDirection) == 1;
    const float d = s.fDistance;
    float fMeasure = 0.0f;
    float fFactor = 0.05f;
    s.bBuild = true;
    switch (nShape)
    {
    case eProjectorDisk:
        s.fRadius = ReadProjectorFloat(pRadius);
        fMeasure = c_fPi * s.fRadius * s.fRadius;
        break;
    case eProjectorRectangle:
        s.fWidth = ReadProjectorFloat(pWidth);
        s.fHeight = ReadProjectorFloat(pHeight);
        fMeasure = (s.fHeight / 2.0f) * (s.fWidth / 2.0f);
        break;
    case eProjectorSphere:
        fMeasure = 4.0f * c_fPi * d * d;
        fFactor = 0.01f;
        s.bBuild = fMeasure != 0.0f;
        break;
    case eProjectorCylinder:
        s.fLength = ReadProjectorFloat(pLength);
        fMeasure = 2.0f * c_fPi * d * s.fLength;
        s.bBuild = fMeasure != 0.0f;
        break;
    case eProjectorCapsule:
        s.fLength = ReadProjectorFloat(pLength);
        fMeasure = 2.0f * c_fPi * d * s.fLength + 2.0f * (2.0f * c_fPi * d * d);
        s.bBuild = fMeasure != 0.0f;
        break;
    case eProjectorSpot:
    {
        const float fAngle = ReadProjectorFloat(pAngle);
        const float fHalfAngle = fAngle * c_fPi / 2.0f;
        s.fSpotDegrees = fAngle * 90.0f;
        const float fRho = d * std::sin(fHalfAngle);
        fMeasure = c_fPi * fRho * fRho;
        break;
    }
    default:
        s.bBuild = false;
        return s;
    }
    if (!s.bBuild)
        return s;
    s.nCount = LimitedRayCount(nAbsolute, fRelative, fMeasure, fFactor, s.bClamped);
    if (nShape == eProjectorCapsule)
    {
        const float fCap = 2.0f * c_fPi * d * d;
        s.nCapRays = static_cast<int>(static_cast<float>(s.nCount) * (fCap / fMeasure));
    }
    return s;
}

// The start and end point of ray i in the local frame from its two numbers.
void LocalRayEnds(const SRayPattern& s, int i, float u1, float u2, OxaVec3& vecStart, OxaVec3& vecEnd)
{
    const float d = s.fDistance;
    switch (s.nShape)
    {
    case eProjectorDisk:
    {
        const float fRho = s.fRadius * std::sqrt(u1);
        const float fTheta = c_fTwoPi * u2;
        const float x = fRho * std::cos(fTheta);
        const float y = fRho * std::sin(fTheta);
        vecStart = OxaVec3(x, y, 0.0f);
        vecEnd = OxaVec3(x, y, -d);
        return;
    }
    case eProjectorRectangle:
    {
        const float x = u1 * s.fWidth - s.fWidth / 2.0f;
        const float y = u2 * s.fHeight - s.fHeight / 2.0f;
        vecStart = OxaVec3(x, y, 0.0f);
        vecEnd = OxaVec3(x, y, -d);
        return;
    }
    case eProjectorSphere:
    {
        const float a = c_fTwoPi * u1;
        const float b = c_fTwoPi * u2;
        vecStart = OxaVec3(0.0f, 0.0f, 0.0f);
        vecEnd = OxaVec3(d * std::sin(b) * std::cos(a), d * std::sin(b) * std::sin(a), d * std::cos(b));
        return;
    }
    case eProjectorCylinder:
    case eProjectorCapsule:
    {
        const int nBody = s.nCount - 2 * s.nCapRays;
        const float a = c_fTwoPi * u1;
        if (s.nShape == eProjectorCylinder || i < nBody)
        {
            const float z = s.fLength * u2 - s.fLength / 2.0f;
            vecStart = OxaVec3(0.0f, 0.0f, z);
            vecEnd = OxaVec3(d * std::cos(a), d * std::sin(a), z);
            return;
        }
        // The lower cap's rays, then the upper cap's: hemispheres bulging outward along the axis.
        const float fSign = i < nBody + s.nCapRays ? -1.0f : 1.0f;
        const float fPhi = u2 * c_fPi / 2.0f;
        const float fRho = d * std::sin(fPhi);
        const float z = fSign * s.fLength / 2.0f;
        vecStart = OxaVec3(0.0f, 0.0f, z);
        vecEnd = OxaVec3(fRho * std::cos(a), fRho * std::sin(a), z + fSign * d * std::cos(fPhi));
        return;
    }
    case eProjectorSpot:
    {
        const float fAzimuth = 360.0f * u1 * c_fDegToRad;
        const float fTilt = u2 * s.fSpotDegrees * c_fDegToRad;
        vecStart = OxaVec3(0.0f, 0.0f, 0.0f);
        vecEnd = OxaVec3(-d * std::sin(fTilt) * std::sin(fAzimuth), d * std::sin(fTilt) * std::cos(fAzimuth),
                         -d * std::cos(fTilt));
        return;
    }
    default:
        return;
    }
}

// Ray i of the pattern drawn from the cursor, through the matrix when there is one.
void WritePatternRay(const SRayPattern& s, int i, unsigned& uiCursor, const OxaMatrix4* pMatrix, SProjectorRay& sRay)
{
    const float u1 = RandomTableDraw(uiCursor);
    const float u2 = RandomTableDraw(uiCursor);
    OxaVec3 vecStart;
    OxaVec3 vecEnd;
    LocalRayEnds(s, i, u1, u2, vecStart, vecEnd);
    if (pMatrix != nullptr)
    {
        vecStart = TransformPointByMatrix4(vecStart, *pMatrix);
        vecEnd = TransformPointByMatrix4(vecEnd, *pMatrix);
    }
    if (s.bTowards)
    {
        sRay.m_vecDirection = vecStart - vecEnd;
        sRay.m_vecOrigin = vecStart - sRay.m_vecDirection;
    }
    else
    {
        sRay.m_vecOrigin = vecStart;
        sRay.m_vecDirection = vecEnd - vecStart;
    }
}

// The direction tilted by up to fuzziness x 90 degrees in a drawn azimuth, its length kept; null length stays.
void ScatterDirection(OxaVec3& vecDirection, float fFuzziness, unsigned& uiCursor)
{
    const float fLength = vecDirection.Length();
    if (!(fLength > 0.0f))
        return;
    const OxaVec3 vecUnit = vecDirection / fLength;
    const float fDot = vecUnit.z;
    // The frame that turns +Z onto the direction; opposite to +Z the zero axis gives the half turn -I.
    OxaMatrix3 matFrame;
    if (fDot < 1.0f)
    {
        const float fDegrees = fDot <= -1.0f ? 180.0f : std::acos(fDot) * c_fRadToDeg;
        if (fDegrees > 0.001f)
        {
            OxaVec3 vecAxis = Cross(OxaVec3(0.0f, 0.0f, 1.0f), vecUnit);
            if (vecAxis.Length() != 0.0f)
                vecAxis.Normalize();
            matFrame.RotateAboutAxis(vecAxis, fDegrees);
        }
    }
    const float fAzimuth = 360.0f * RandomTableDraw(uiCursor);
    const float fTilt = fFuzziness * 90.0f * RandomTableDraw(uiCursor);
    matFrame.RotateZ(fAzimuth);
    matFrame.RotateX(fTilt);
    vecDirection = matFrame.GetColumn(2) * fLength;
}
} // namespace

bool CProjector::BuildShapeRays(int nShape, std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace)
{
    const SRayPattern s = ReadRayPattern(nShape, m_pCountAbsolute, m_pCountRelative, m_pDistance, m_pDirection,
                                         m_pRadius, m_pLength, m_pWidth, m_pHeight, m_pAngle);
    if (!s.bBuild)
        return false;
    vecRays.resize(static_cast<size_t>(s.nCount));
    OxaMatrix4 matWorld;
    const OxaMatrix4* pMatrix = bWorldSpace ? GetMatrix(matWorld) : nullptr;
    for (int i = 0; i < s.nCount; ++i)
        WritePatternRay(s, i, uiCursor, pMatrix, vecRays[static_cast<size_t>(i)]);
    ApplyFuzziness(m_pFuzziness, vecRays, uiCursor);
    return s.bClamped;
}

bool CProjector::BuildDiskRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace)
{
    return BuildShapeRays(eProjectorDisk, vecRays, uiCursor, bWorldSpace);
}

bool CProjector::BuildRectangleRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace)
{
    return BuildShapeRays(eProjectorRectangle, vecRays, uiCursor, bWorldSpace);
}

bool CProjector::BuildSphereRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace)
{
    return BuildShapeRays(eProjectorSphere, vecRays, uiCursor, bWorldSpace);
}

bool CProjector::BuildCylinderRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace)
{
    return BuildShapeRays(eProjectorCylinder, vecRays, uiCursor, bWorldSpace);
}

bool CProjector::BuildCapsuleRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace)
{
    return BuildShapeRays(eProjectorCapsule, vecRays, uiCursor, bWorldSpace);
}

bool CProjector::BuildSpotRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace)
{
    return BuildShapeRays(eProjectorSpot, vecRays, uiCursor, bWorldSpace);
}

int CProjector::GetRayCount(bool& bClamped)
{
    if (m_pShape != nullptr)
        m_pShape->PrepareForRead();
    const SRayPattern s = ReadRayPattern(m_nShapeType, m_pCountAbsolute, m_pCountRelative, m_pDistance, m_pDirection,
                                         m_pRadius, m_pLength, m_pWidth, m_pHeight, m_pAngle);
    bClamped = s.bClamped;
    return s.bBuild ? s.nCount : 0;
}

bool CProjector::BuildRays(std::vector<SProjectorRay>& vecRays, unsigned& uiCursor, bool bWorldSpace)
{
    if (m_pShape != nullptr)
        m_pShape->PrepareForRead(); // a pending change of the shape refreshes the cached type
    switch (m_nShapeType)
    {
    case eProjectorDisk:
        return BuildDiskRays(vecRays, uiCursor, bWorldSpace);
    case eProjectorRectangle:
        return BuildRectangleRays(vecRays, uiCursor, bWorldSpace);
    case eProjectorSphere:
        return BuildSphereRays(vecRays, uiCursor, bWorldSpace);
    case eProjectorCylinder:
        return BuildCylinderRays(vecRays, uiCursor, bWorldSpace);
    case eProjectorCapsule:
        return BuildCapsuleRays(vecRays, uiCursor, bWorldSpace);
    case eProjectorSpot:
        return BuildSpotRays(vecRays, uiCursor, bWorldSpace);
    default:
        return false;
    }
}

void CProjector::ApplyFuzziness(OxaProperty* pFuzziness, std::vector<SProjectorRay>& vecRays, unsigned& uiCursor)
{
    const float fFuzziness = ReadProjectorFloat(pFuzziness);
    uiCursor = c_uiFuzzinessStart;
    for (SProjectorRay& sRay : vecRays)
        ScatterDirection(sRay.m_vecDirection, fFuzziness, uiCursor);
}

void CProjector::BuildPreviewRays(std::vector<SProjectorRay>& vecRays, unsigned uiStart)
{
    vecRays.clear();
    if (m_pShape != nullptr)
        m_pShape->PrepareForRead();
    const SRayPattern s = ReadRayPattern(m_nShapeType, m_pCountAbsolute, m_pCountRelative, m_pDistance, m_pDirection,
                                         m_pRadius, m_pLength, m_pWidth, m_pHeight, m_pAngle);
    if (!s.bBuild || s.nCount == 0)
        return;
    const int nStep = GetPreviewStep(static_cast<size_t>(s.nCount));
    uiStart = std::min(uiStart, RandomTableSize - 1); // the walk goes on from any start past the end at 0
    // Ray i reads the pattern's numbers 2i + 1 and 2i + 2 after the start, and the fuzziness numbers 2j + 1
    // and 2j + 2 after 444, with j the rays of non-zero length before it. Every ray has a direction of length
    // about the distance, so j = i unless the distance is so small that its square underflows: then the full
    // build decides.
    const bool bEveryRayLong = s.fDistance == 0.0f || s.fDistance >= 1e-15f;
    if (!bEveryRayLong)
    {
        std::vector<SProjectorRay> vecFull;
        unsigned uiCursor = uiStart;
        BuildShapeRays(m_nShapeType, vecFull, uiCursor, false);
        for (size_t i = 0; i < vecFull.size(); i += static_cast<size_t>(nStep))
            vecRays.push_back(vecFull[i]);
        return;
    }
    const float fFuzziness = ReadProjectorFloat(m_pFuzziness);
    vecRays.reserve(static_cast<size_t>((s.nCount + nStep - 1) / nStep));
    for (int i = 0; i < s.nCount; i += nStep)
    {
        SProjectorRay sRay;
        const unsigned uiOffset = 2u * static_cast<unsigned>(i);
        unsigned uiCursor = (uiStart + uiOffset) % RandomTableSize;
        WritePatternRay(s, i, uiCursor, nullptr, sRay);
        unsigned uiFuzzCursor = (c_uiFuzzinessStart + uiOffset) % RandomTableSize;
        ScatterDirection(sRay.m_vecDirection, fFuzziness, uiFuzzCursor);
        vecRays.push_back(sRay);
    }
}
