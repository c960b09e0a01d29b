// Displacement samples of the model's roughness maps and material height displacement.
#include "Assets.h"
#include "TreeModel.h"

#include <cmath>

namespace
{
// The bilinear sample of a value grid at (u, v), wrapping at every edge; rows start at the bottom (v = 0).
float SampleRoughnessGrid(const CAssets::SRoughness& sMap, float u, float v)
{
    const float* pValues = sMap.ImageData.Get();
    const int nWidth = sMap.ImageWidth;
    const int nHeight = sMap.ImageHeight;
    if (pValues == nullptr || nWidth <= 0 || nHeight <= 0 || !std::isfinite(u) || !std::isfinite(v))
        return 0.0f;
    const float x = (u - std::floor(u)) * static_cast<float>(nWidth) - 0.5f;
    const float y = (v - std::floor(v)) * static_cast<float>(nHeight) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = x - fx, ty = y - fy;
    const auto wrap = [](int n, int nSize) { return ((n % nSize) + nSize) % nSize; };
    const int x0 = wrap(static_cast<int>(fx), nWidth), x1 = wrap(static_cast<int>(fx) + 1, nWidth);
    const int y0 = wrap(static_cast<int>(fy), nHeight), y1 = wrap(static_cast<int>(fy) + 1, nHeight);
    const auto at = [&](int ix, int iy) { return pValues[static_cast<size_t>(iy) * nWidth + ix]; };
    const float fBottom = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
    const float fTop = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
    return fBottom + (fTop - fBottom) * ty;
}
} // namespace

float CTreeModel::SampleRoughness(int nSource, int nMaterial, float u, float v) const
{
    if (nSource == -3)
    {
        const CAssets::SMaterial* pMaterial = m_cAssets.FindMaterial(nMaterial);
        return pMaterial != nullptr ? SampleRoughnessGrid(pMaterial->HeightDisplacement, u, v) : 0.0f;
    }
    const auto it = m_cAssets.m_mapRoughnessIds.find(nSource);
    if (it == m_cAssets.m_mapRoughnessIds.end() || it->second < 0 ||
        it->second >= static_cast<int>(m_cAssets.m_asRoughness.size()))
        return 0.0f;
    return SampleRoughnessGrid(m_cAssets.m_asRoughness[static_cast<size_t>(it->second)], u, v);
}
