// The node side of painting: the paint maps of a mode made ready, the paint data refreshed, the texture-space dab
// with its parallel triangle and commit loops, and the rasterisers of texture-coordinate triangles and lines.
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/Skin.h"
#include "nodes/core/UnwrappedPainting.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <omp.h>

namespace
{
constexpr int32_t c_nPaintTexels1D = 1024;
constexpr size_t c_nPaintTexelCount = static_cast<size_t>(c_nPaintTexels1D) * c_nPaintTexels1D;

using ENodePaintMap = SNodeEditData::EPaintMap;
// The seven maps of vertex-colour painting; the first four carry a stroke array.
constexpr ENodePaintMap c_aeNodeColorMaps[7] = {ENodePaintMap::ePaintRed,      ENodePaintMap::ePaintGreen,      ENodePaintMap::ePaintBlue,     ENodePaintMap::ePaintWeight,
                                   ENodePaintMap::ePaintRedPaint, ENodePaintMap::ePaintGreenPaint, ENodePaintMap::ePaintBluePaint};

void EnsurePaintMap(SPaintBuffer& sMap, bool bStroke)
{
    sMap.m_bWasClear = sMap.m_vecData.empty();
    if (sMap.m_nWidth != c_nPaintTexels1D || sMap.m_nHeight != c_nPaintTexels1D || sMap.m_vecData.size() != c_nPaintTexelCount)
    {
        sMap.m_vecData.assign(c_nPaintTexelCount, 0.0f);
        sMap.m_vecStroke.clear();
        if (bStroke)
            sMap.m_vecStroke.assign(c_nPaintTexelCount, 0.0f);
        sMap.m_nWidth = c_nPaintTexels1D;
        sMap.m_nHeight = c_nPaintTexels1D;
        sMap.m_bWasClear = true;
    }
    else if (bStroke && sMap.m_vecStroke.size() != c_nPaintTexelCount)
        sMap.m_vecStroke.assign(c_nPaintTexelCount, 0.0f);
}

// Concurrent max and min that never lose a stronger value written by another thread.
void AtomicMaxFloat(float& fTarget, float fValue)
{
    std::atomic_ref<float> ref(fTarget);
    float fOld = ref.load(std::memory_order_relaxed);
    while (fValue > fOld && !ref.compare_exchange_weak(fOld, fValue, std::memory_order_relaxed))
    {
    }
}

void AtomicMinFloat(float& fTarget, float fValue)
{
    std::atomic_ref<float> ref(fTarget);
    float fOld = ref.load(std::memory_order_relaxed);
    while (fValue < fOld && !ref.compare_exchange_weak(fOld, fValue, std::memory_order_relaxed))
    {
    }
}

// One list per possible worker thread, kept for the process.
std::vector<TexelList>& PaintTexelLists()
{
    static std::vector<TexelList> s_vecLists;
    return s_vecLists;
}

// Barycentric weights of p in the triangle (a, b, c); false for a degenerate triangle.
bool UvBarycentric(const OxaVec2& p, const OxaVec2& a, const OxaVec2& b, const OxaVec2& c, float& w0, float& w1,
                 float& w2)
{
    const float fDet = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (fDet == 0.0f)
        return false;
    w0 = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / fDet;
    w1 = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / fDet;
    w2 = 1.0f - w0 - w1;
    return true;
}

int32_t ScanlineX(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t y)
{
    return y1 == y0 ? x0
                    : static_cast<int32_t>(x0 + static_cast<int64_t>(x1 - x0) * (y - y0) / (y1 - y0));
}
} // namespace

void SNodeEditData::AllocatePaintBuffers(int nMode)
{
    switch (nMode)
    {
    case 0:
        EnsurePaintMap(m_aPaintMaps[ePaintDisplacement], true);
        break;
    case 1:
        EnsurePaintMap(m_aPaintMaps[ePaintVertices], true);
        break;
    case 2:
        for (int i = 0; i < 7; ++i)
            EnsurePaintMap(m_aPaintMaps[c_aeNodeColorMaps[i]], i < 4);
        break;
    default:
        break;
    }
}

bool SNodeEditData::AddClick(const SClickPlacement& sClick)
{
    if (sClick.m_nGroup == 0)
        return false;
    m_vecClicks.push_back(sClick);
    return true;
}

void CNode::PreparePaintBuffers(int nMode)
{
    CSkin* pSkin = GetPaintSkin(0);
    if (pSkin == nullptr)
        return;
    if (m_pEditData == nullptr)
        m_pEditData = new SNodeEditData;
    m_pEditData->AllocatePaintBuffers(nMode);
    if (!PaintsInParameterSpace())
        m_pEditData->m_cRayCast.Start(pSkin, 2);
}

void CNode::RefreshPaintData()
{
    // Children computing in parallel may refresh the same stitch parent.
    if (m_pEditData != nullptr)
    {
#pragma omp critical(NodeRefreshPaintData)
        m_pEditData->m_vecFoundTriangles.clear();
    }
}

bool CNode::PaintOnUnwrappedGeometry(const SPaintDab& sDab)
{
    CSkin* pSkin = GetPaintSkin(0);
    if (pSkin == nullptr || m_pEditData == nullptr)
        return false;
    SNodeEditData& sData = *m_pEditData;
    const float R = sDab.m_fRadius;
    const float r0 = (1.0f - sDab.m_fFalloff) * R * 0.95f;
    const float fR2 = R * R;
    const float fR02 = r0 * r0;
    const float fAbs = std::fabs(sDab.m_fStrength);
    const float fCubic = sDab.m_fStrength * sDab.m_fStrength * fAbs;
    const bool bPositive = sDab.m_fStrength > 0.0f;

    std::vector<TexelList>& vecLists = PaintTexelLists();
    vecLists.resize(static_cast<size_t>(std::max(1, omp_get_max_threads())));
    sData.m_vecFoundTriangles.clear();
    if (!sData.m_cRayCast.IsStarted())
        return false;
    if (sData.m_cRayCast.IsReady())
    {
        SRadiusQuery sQuery;
        sQuery.m_pSkin = pSkin;
        sQuery.m_vecCentre = sDab.m_vecHit;
        sQuery.m_fRadius = R;
        sQuery.m_pIndices = &sData.m_vecFoundTriangles;
        RunScenePointQuery(sData.m_cRayCast.m_pScene, sDab.m_vecHit, R, &sQuery);
    }
    sData.AllocatePaintBuffers(sDab.m_nMode);
    SPaintBuffer* const pMaps = sData.m_aPaintMaps;
    const bool bColors = sDab.m_nMode == 2;
    if (bColors)
        for (int i = 0; i < 4; ++i)
            std::fill(pMaps[c_aeNodeColorMaps[i]].m_vecStroke.begin(), pMaps[c_aeNodeColorMaps[i]].m_vecStroke.end(), 0.0f);
    else if (sDab.m_nMode == 0)
        std::fill(pMaps[ENodePaintMap::ePaintDisplacement].m_vecStroke.begin(),
                  pMaps[ENodePaintMap::ePaintDisplacement].m_vecStroke.end(), 0.0f);
    else
        return true; // no node type paints feature vertices in texture space

    // Triangles whose indices no longer fit the skin are left out.
    std::vector<uint32_t> vecTriangles;
    vecTriangles.reserve(sData.m_vecFoundTriangles.size());
    for (const uint32_t uiFirst : sData.m_vecFoundTriangles)
        if (pSkin->m_pIndices != nullptr && static_cast<uint64_t>(uiFirst) + 2 < pSkin->m_uiNumIndices &&
            pSkin->m_pIndices[uiFirst] < pSkin->m_uiNumVertices &&
            pSkin->m_pIndices[uiFirst + 1] < pSkin->m_uiNumVertices &&
            pSkin->m_pIndices[uiFirst + 2] < pSkin->m_uiNumVertices)
            vecTriangles.push_back(uiFirst);

    // The surface point of a texel of a triangle; false outside the triangle's texture-space triangle.
    const auto surfacePoint = [pSkin](uint32_t uiFirst, int32_t x, int32_t y, OxaVec3& vecPoint) {
        const SSkinVertex* apVertex[3];
        OxaVec2 avecUv[3];
        for (int k = 0; k < 3; ++k)
        {
            apVertex[k] = &pSkin->m_pVertices[pSkin->m_pIndices[uiFirst + k]];
            avecUv[k] = OxaVec2(apVertex[k]->in_vTexCoords.x, apVertex[k]->in_vTexCoords.y);
        }
        float w0 = 0.0f;
        float w1 = 0.0f;
        float w2 = 0.0f;
        const OxaVec2 vecTexel(static_cast<float>(x) / 1023.0f, static_cast<float>(y) / 1023.0f);
        if (!UvBarycentric(vecTexel, avecUv[0], avecUv[1], avecUv[2], w0, w1, w2))
            return false;
        vecPoint = apVertex[0]->in_vPosition.GetXYZ() * w0 + apVertex[1]->in_vPosition.GetXYZ() * w1 +
                   apVertex[2]->in_vPosition.GetXYZ() * w2;
        return true;
    };
    const auto texelWeight = [&](float fD2) {
        return fD2 <= fR02 ? 1.0f : 1.0f - (std::sqrt(fD2) - r0) / (R - r0);
    };
    const auto triangleTexels = [pSkin](uint32_t uiFirst, TexelList& list) {
        const SSkinVertex& a = pSkin->m_pVertices[pSkin->m_pIndices[uiFirst]];
        const SSkinVertex& b = pSkin->m_pVertices[pSkin->m_pIndices[uiFirst + 1]];
        const SSkinVertex& c = pSkin->m_pVertices[pSkin->m_pIndices[uiFirst + 2]];
        RasterizeUvTriangle(list, OxaVec2(a.in_vTexCoords.x, a.in_vTexCoords.y),
                            OxaVec2(b.in_vTexCoords.x, b.in_vTexCoords.y), OxaVec2(c.in_vTexCoords.x, c.in_vTexCoords.y));
    };

    // Smooth in vertex-colour mode: the weighted averages of the seven maps under the brush.
    float afAverage[7] = {};
    if (bColors && sDab.m_nOperation == 1)
    {
        double adSum[7] = {};
        double dWeight = 0.0;
        TexelList& list = vecLists[0];
        for (const uint32_t uiFirst : vecTriangles)
        {
            list.clear();
            triangleTexels(uiFirst, list);
            for (const auto& [x, y] : list)
            {
                OxaVec3 vecPoint;
                if (!surfacePoint(uiFirst, x, y, vecPoint))
                    continue;
                const OxaVec3 vecOff = vecPoint - sDab.m_vecHit;
                const float fD2 = Dot(vecOff, vecOff);
                if (fD2 >= fR2)
                    continue;
                const float o = texelWeight(fD2);
                const size_t n = static_cast<size_t>(y) * c_nPaintTexels1D + static_cast<size_t>(x);
                for (int i = 0; i < 7; ++i)
                    adSum[i] += o * pMaps[c_aeNodeColorMaps[i]].m_vecData[n];
                dWeight += o;
            }
        }
        if (dWeight > 0.0)
            for (int i = 0; i < 7; ++i)
                afAverage[i] = static_cast<float>(adSum[i] / dWeight);
    }

    // The strongest contribution of this dab per texel, over every triangle that covers it.
    const auto nTriangles = static_cast<int64_t>(vecTriangles.size());
    const bool bNested = omp_in_parallel() != 0;
#pragma omp parallel for schedule(static) if (!bNested)
    for (int64_t t = 0; t < nTriangles; ++t)
    {
        TexelList& list = vecLists[static_cast<size_t>(bNested ? 0 : omp_get_thread_num()) % vecLists.size()];
        list.clear();
        const uint32_t uiFirst = vecTriangles[static_cast<size_t>(t)];
        triangleTexels(uiFirst, list);
        for (const auto& [x, y] : list)
        {
            OxaVec3 vecPoint;
            if (!surfacePoint(uiFirst, x, y, vecPoint))
                continue;
            const OxaVec3 vecOff = vecPoint - sDab.m_vecHit;
                const float fD2 = Dot(vecOff, vecOff);
            if (fD2 >= fR2)
                continue;
            const float o = texelWeight(fD2);
            const size_t n = static_cast<size_t>(y) * c_nPaintTexels1D + static_cast<size_t>(x);
            if (!bColors)
            {
                SPaintBuffer& sMap = pMaps[ENodePaintMap::ePaintDisplacement];
                const float D = std::clamp(o * fAbs, 0.0f, 1.0f) * 0.005f;
                if (sDab.m_nOperation == 0 && !bPositive)
                    AtomicMinFloat(sMap.m_vecStroke[n], -D);
                else if (sDab.m_nOperation == 2)
                    AtomicMaxFloat(sMap.m_vecStroke[n], sMap.m_vecData[n] + D * (sDab.m_fSetValue - sMap.m_vecData[n]));
                else
                    AtomicMaxFloat(sMap.m_vecStroke[n], D);
                continue;
            }
            const float D = std::clamp(o * fCubic, 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c)
            {
                float& fStroke = pMaps[c_aeNodeColorMaps[c]].m_vecStroke[n];
                if (sDab.m_nOperation == 0 && (sDab.m_nChannels & (1 << c)) != 0)
                {
                    if (bPositive)
                        AtomicMaxFloat(fStroke, D);
                    else
                        AtomicMinFloat(fStroke, -D);
                }
                else if (sDab.m_nOperation == 2)
                {
                    const float fLayer = pMaps[c_aeNodeColorMaps[4 + c]].m_vecData[n];
                    AtomicMaxFloat(fStroke, fLayer + D * (sDab.m_afSetColor[c] - fLayer));
                }
            }
            AtomicMaxFloat(pMaps[ENodePaintMap::ePaintWeight].m_vecStroke[n], D);
        }
    }

    // Commit. Texture-space displacement smooth and set compute their strokes but change nothing.
    const auto nTexels = static_cast<int64_t>(c_nPaintTexelCount);
#pragma omp parallel for schedule(static) if (!bNested)
    for (int64_t k = 0; k < nTexels; ++k)
    {
        const auto n = static_cast<size_t>(k);
        if (!bColors)
        {
            SPaintBuffer& sMap = pMaps[ENodePaintMap::ePaintDisplacement];
            const float S = sMap.m_vecStroke[n];
            if (sDab.m_nOperation == 0)
                sMap.m_vecData[n] += S;
            else if (sDab.m_nOperation == 3)
                sMap.m_vecData[n] -= sMap.m_vecData[n] * S;
            continue;
        }
        float& A = pMaps[ENodePaintMap::ePaintWeight].m_vecData[n];
        const float Sa = pMaps[ENodePaintMap::ePaintWeight].m_vecStroke[n];
        switch (sDab.m_nOperation)
        {
        case 0:
            for (int c = 0; c < 3; ++c)
                pMaps[c_aeNodeColorMaps[c]].m_vecData[n] += pMaps[c_aeNodeColorMaps[c]].m_vecStroke[n];
            A -= A * Sa;
            break;
        case 1:
            for (int i = 0; i < 7; ++i)
            {
                float& fValue = pMaps[c_aeNodeColorMaps[i]].m_vecData[n];
                fValue += (afAverage[i] - fValue) * Sa;
            }
            break;
        case 2:
        {
            const float fNew = std::clamp(Sa + (1.0f - Sa) * A, 0.0f, 1.0f);
            A = fNew;
            if (fNew > 0.0f)
                for (int c = 0; c < 3; ++c)
                {
                    float& fLayer = pMaps[c_aeNodeColorMaps[4 + c]].m_vecData[n];
                    fLayer = (Sa * pMaps[c_aeNodeColorMaps[c]].m_vecStroke[n] + (1.0f - Sa) * fLayer * fNew) / fNew;
                }
            break;
        }
        case 3:
            for (int i = 0; i < 7; ++i)
            {
                float& fValue = pMaps[c_aeNodeColorMaps[i]].m_vecData[n];
                fValue -= fValue * Sa;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

void RasterizeUvLine(const std::pair<int32_t, int32_t>& p, const std::pair<int32_t, int32_t>& q, TexelList& list)
{
    int32_t x = p.first;
    int32_t y = p.second;
    const int32_t dx = std::abs(q.first - x);
    const int32_t dy = -std::abs(q.second - y);
    const int32_t sx = x < q.first ? 1 : -1;
    const int32_t sy = y < q.second ? 1 : -1;
    int32_t e = dx + dy;
    for (;;)
    {
        if (x >= 0 && x < c_nPaintTexels1D && y >= 0 && y < c_nPaintTexels1D)
            list.emplace_back(x, y);
        if (x == q.first && y == q.second)
            break;
        const int32_t e2 = 2 * e;
        if (e2 >= dy)
        {
            e += dy;
            x += sx;
        }
        if (e2 <= dx)
        {
            e += dx;
            y += sy;
        }
    }
}

void RasterizeUvTriangle(TexelList& list, const OxaVec2& a, const OxaVec2& b, const OxaVec2& c)
{
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) ||
        !std::isfinite(c.x) || !std::isfinite(c.y))
        return;
    const OxaVec2 m((a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f);
    std::pair<int32_t, int32_t> aCorners[3];
    const OxaVec2* apCorner[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k)
    {
        OxaVec2 d(apCorner[k]->x - m.x, apCorner[k]->y - m.y);
        const float fLength = d.Length();
        d = fLength > 0.0f ? d / fLength : OxaVec2(1.0f, 1.0f);
        const float fPush = 0.000732421875f;
        // Far outside the map a corner is clamped where truncation stays defined; the scanlines clip it anyway.
        const auto texel = [](float f) { return static_cast<int32_t>(std::clamp(f * 1024.0f, -65536.0f, 65536.0f)); };
        aCorners[k] = {texel(apCorner[k]->x + d.x * fPush), texel(apCorner[k]->y + d.y * fPush)};
    }
    std::sort(std::begin(aCorners), std::end(aCorners),
              [](const auto& l, const auto& r) { return l.second < r.second; });
    const auto& lo = aCorners[0];
    const auto& mid = aCorners[1];
    const auto& hi = aCorners[2];
    RasterizeUvLine(lo, mid, list);
    RasterizeUvLine(mid, hi, list);
    RasterizeUvLine(lo, hi, list);
    for (int32_t y = std::max(lo.second, 0); y <= std::min(hi.second, c_nPaintTexels1D - 1); ++y)
    {
        const int32_t xShort = y < mid.second ? ScanlineX(lo.first, lo.second, mid.first, mid.second, y)
                                              : ScanlineX(mid.first, mid.second, hi.first, hi.second, y);
        const int32_t xLong = ScanlineX(lo.first, lo.second, hi.first, hi.second, y);
        for (int32_t x = std::max(std::min(xShort, xLong), 0); x <= std::min(std::max(xShort, xLong), c_nPaintTexels1D - 1);
             ++x)
            list.emplace_back(x, y);
    }
}
