// The attachment filters of placement masks: a child placed on a branch keeps its spot only where the masks
// of its generator accept it. Three tests, by the mask's type: elevation and slope, a band of the branch
// skin's texture coordinates, and a grey image over those coordinates. All are read only (the generation's
// placement loops run them in parallel) and allocate nothing.
#include "nodes/BranchNode/BranchNode.h"

#include "assets/Assets.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace
{
// The random widening of a spot: one table entry chosen by x + y + z. A sum that is not finite or whose
// scaled value leaves the 64-bit range takes entry 1, as a sum of 0 does.
float MaskPositionNoise(const OxaVec3& vecPos)
{
    const float fSum = vecPos.x + vecPos.y + vecPos.z;
    const double fScaled = static_cast<double>(fSum) * 2147483648.0;
    uint32_t k = 0;
    if (std::isfinite(fScaled) && std::fabs(fScaled) < 9.2233720368547758e18)
        k = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(fScaled)));
    return RandomTable[(k % 9999u) + 1u];
}

float MaskFraction(float a)
{
    const float f = a - std::floor(a);
    return f < 1.0f ? f : 0.0f; // a tiny negative a rounds up to 1
}

// The bilinear sample of a row-major grey image at (x, y) in pixels, wrapping at the right and bottom.
float SampleMaskImage(const float* pImage, int nWidth, int nHeight, float x, float y)
{
    const int x0 = std::clamp(static_cast<int>(std::floor(x)), 0, nWidth - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(y)), 0, nHeight - 1);
    const float fx = std::clamp(x - static_cast<float>(x0), 0.0f, 1.0f);
    const float fy = std::clamp(y - static_cast<float>(y0), 0.0f, 1.0f);
    const int x1 = (x0 + 1) % nWidth;
    const int y1 = (y0 + 1) % nHeight;
    const auto at = [&](int i, int j) {
        return pImage[static_cast<size_t>(j) * static_cast<size_t>(nWidth) + static_cast<size_t>(i)];
    };
    const float fTop = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float fBottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return fTop + (fBottom - fTop) * fy;
}

// The texture coordinates of the branch's level-0 skin under the spot, cast along the frame's second axis
// reversed from ten spine lengths away; false on a miss or coordinates that are not finite.
bool FindMaskTexCoords(CBranchNode& node, const OxaMatrix3& matFrame, const OxaVec3& vecPos, float& U, float& V)
{
    const OxaVec3 D = matFrame.GetColumn(1) * -1.0f;
    const OxaVec3 vecOrigin = vecPos - D * (10.0f * node.m_fSpineLength);
    SSkinVertex sHit;
    SSkinVertexData sData;
    if (!node.RayCastAttach(vecOrigin, D, sHit, sData, node.m_uiSeedId, nullptr, 0.0f, FLT_MAX))
        return false;
    U = sHit.in_vTexCoords.x;
    V = sHit.in_vTexCoords.y;
    return std::isfinite(U) && std::isfinite(V);
}
} // namespace

template <class TMask>
bool CBranchNode::AcceptAttachmentByElevationAndSlope(const OxaMatrix3& matFrame, const TMask& sMask,
                                                      const OxaVec3& vecPos)
{
    const float j = sMask.Fuzziness * (2.0f * MaskPositionNoise(vecPos) - 1.0f);
    float lo = 0.0f;
    float hi = 0.0f;
    float z = vecPos.z;
    if (sMask.UseRelative)
    {
        const float a = std::min(sMask.MinElevation, sMask.MaxElevation);
        const float b = std::max(sMask.MinElevation, sMask.MaxElevation);
        const OxaBox& box = GetBoundingBox();
        const float fMin = box.IsValid() ? box.m_vecMin.z : 0.0f;
        const float fHeight = box.IsValid() ? box.m_vecMax.z - box.m_vecMin.z : 0.0f;
        lo = fMin + fHeight * a;
        hi = fMin + fHeight * b;
        if (box.IsValid())
            z += fHeight * j;
    }
    else
    {
        lo = std::min(sMask.AbsMinElevation, sMask.AbsMaxElevation);
        hi = std::max(sMask.AbsMinElevation, sMask.AbsMaxElevation);
        z += (hi - lo) * j;
    }
    if (!(z >= lo && z <= hi))
        return false;
    const OxaVec3 v = matFrame.GetColumn(2);
    const float fLength = v.Length();
    const float c = fLength > 0.0f ? std::fabs(v.z) / fLength : std::fabs(v.z);
    const float fSpread = std::fabs(j);
    return c >= std::max(sMask.MinSlope - fSpread, 0.0f) && c <= std::min(sMask.MaxSlope + fSpread, 1.0f);
}

template <class TMask>
bool CBranchNode::AcceptAttachmentByUvArea(const OxaMatrix3& matFrame, const TMask& sMask, const OxaVec3& vecPos)
{
    float U = 0.0f;
    float V = 0.0f;
    if (!FindMaskTexCoords(*this, matFrame, vecPos, U, V))
        return false;
    const float w = MaskPositionNoise(vecPos) * sMask.Fuzziness;
    return U >= sMask.MinU - w && U <= sMask.MaxU + w && V >= sMask.MinV - w && V <= sMask.MaxV + w;
}

template <class TMask>
bool CBranchNode::AcceptAttachmentByMask(const OxaMatrix3& matFrame, const TMask& sMask, const OxaVec3& vecPos)
{
    float U = 0.0f;
    float V = 0.0f;
    if (!FindMaskTexCoords(*this, matFrame, vecPos, U, V))
        return false;
    const float* pImage = sMask.ImageData;
    float b = 0.0f;
    if (pImage != nullptr && sMask.ImageWidth > 0 && sMask.ImageHeight > 0)
        b = SampleMaskImage(pImage, sMask.ImageWidth, sMask.ImageHeight,
                            MaskFraction(U) * static_cast<float>(sMask.ImageWidth),
                            MaskFraction(V) * static_cast<float>(sMask.ImageHeight));
    return b >= 0.5f + sMask.Fuzziness * (2.0f * MaskPositionNoise(vecPos) - 1.0f);
}

template bool CBranchNode::AcceptAttachmentByElevationAndSlope(const OxaMatrix3&, const CAssets::SMask&,
                                                               const OxaVec3&);
template bool CBranchNode::AcceptAttachmentByUvArea(const OxaMatrix3&, const CAssets::SMask&, const OxaVec3&);
template bool CBranchNode::AcceptAttachmentByMask(const OxaMatrix3&, const CAssets::SMask&, const OxaVec3&);
