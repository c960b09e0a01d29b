// The lightmap layout of an export: every item with a lightmap weight gets a rectangle of the lightmap square
// whose area follows its surface area times the weight; its triangles are laid into it by their own texture
// coordinates. geometry/ExportLayouts.md tells the rules.
#include "geometry/RectanglePacker.h"
#include "geometry/TreeGeometry.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace TreeGeometryLightmap
{
// These bounds apply to the requested resolution before packing starts, so a request of 4 becomes
// 16.
constexpr int32_t c_nMinimumResolution = 16;
constexpr int32_t c_nMaximumResolution = 8192;
constexpr double c_fMaximumAspect = 8.0; // a rectangle is at most eight times as long as it is wide

// The triangle index range an item covers in its skin.
void ItemIndexRange(const STreeGeometryItem& item, uint32_t& uiStart, uint32_t& uiEnd)
{
    // The skin is dereferenced unchecked, so a caller must rule out a null Skin first, as
    // PackRectanglesLightmap and CollectLightmapLayout do.
    const CSkin& skin = *item.Skin;
    uiStart = item.IndexStart < 0 ? 0u : uint32_t(item.IndexStart);
    // A negative bound leaves that end open: -1 and -1 cover the whole skin, 6 and 12 cover two
    // triangles. The start is not cut to the index count, but the loops' test against the end then
    // yields no triangle.
    uiEnd = item.IndexEnd < 0 ? skin.m_uiNumIndices : std::min(uint32_t(item.IndexEnd), skin.m_uiNumIndices);
}

// The surface area of the item's triangles and the box of their texture coordinates.
struct SItemSurface
{
        double Area = 0.0;
        // Smallest u, smallest v, largest u, largest v. It stays zero when no corner has finite
        // coordinates, and NormaliseInto then answers 0.5 for both axes.
        float Box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Sums the triangle areas in the units of the vertex positions and grows the box over the corners
// of the same triangles. CollectLightmapLayout walks the range with the same skips, so both must
// change together.
SItemSurface MeasureItem(const STreeGeometryItem& item)
{
    SItemSurface sSurface;
    const CSkin& skin = *item.Skin;
    uint32_t uiStart = 0;
    uint32_t uiEnd = 0;
    ItemIndexRange(item, uiStart, uiEnd);
    bool bFirst = true;
    // An incomplete triangle at the end is dropped: with the range 0 to 8 the triangles at 0 and 3
    // are read, and 6 stops because 9 exceeds 8.
    for (uint32_t i = uiStart; i + 3 <= uiEnd; i += 3)
    {
        const uint32_t* pTriangle = skin.m_pIndices + i;
        if (pTriangle[0] >= skin.m_uiNumVertices || pTriangle[1] >= skin.m_uiNumVertices ||
            pTriangle[2] >= skin.m_uiNumVertices)
            continue;
        const OxaVec4& p0 = skin.m_pVertices[pTriangle[0]].in_vPosition;
        const OxaVec4& p1 = skin.m_pVertices[pTriangle[1]].in_vPosition;
        const OxaVec4& p2 = skin.m_pVertices[pTriangle[2]].in_vPosition;
        const double ax = double(p1.x) - p0.x, ay = double(p1.y) - p0.y, az = double(p1.z) - p0.z;
        const double bx = double(p2.x) - p0.x, by = double(p2.y) - p0.y, bz = double(p2.z) - p0.z;
        const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        // Half the length of the cross product: the edges (2,0,0) and (0,3,0) give (0,0,6) and so
        // an area of 3.
        const double fArea = 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        // One broken position would otherwise make the whole sum non-finite, and the item would
        // lose its rectangle.
        if (std::isfinite(fArea))
            sSurface.Area += fArea;
        for (int c = 0; c < 3; ++c)
        {
            const OxaVec4& uv = skin.m_pVertices[pTriangle[c]].in_vTexCoords;
            if (!std::isfinite(uv.x) || !std::isfinite(uv.y))
                continue;
            // The first finite corner seeds the box. Starting from the zeros instead would stretch
            // coordinates running from 2 to 3 into a box from 0 to 3.
            if (bFirst)
            {
                sSurface.Box[0] = sSurface.Box[2] = uv.x;
                sSurface.Box[1] = sSurface.Box[3] = uv.y;
                bFirst = false;
                continue;
            }
            sSurface.Box[0] = std::min(sSurface.Box[0], uv.x);
            sSurface.Box[1] = std::min(sSurface.Box[1], uv.y);
            sSurface.Box[2] = std::max(sSurface.Box[2], uv.x);
            sSurface.Box[3] = std::max(sSurface.Box[3], uv.y);
        }
    }
    return sSurface;
}

// Normalises into [0, 1] of the box's side; an empty side puts everything at its middle.
float NormaliseInto(float f, float fMin, float fMax)
{
    const float fExtent = fMax - fMin;
    // The negated comparison also catches an extent that is NaN.
    if (!(fExtent > 0.0f) || !std::isfinite(f))
        return 0.5f;
    // With a box side from 2 to 4, 3 gives 0.5 and 5 is held at 1, which keeps the result inside
    // the item's rectangle.
    return std::clamp((f - fMin) / fExtent, 0.0f, 1.0f);
}
} // namespace TreeGeometryLightmap

using namespace TreeGeometryLightmap;

OxaVec2 STreeGeometryItem::LightmapCoord(const OxaVec2& vecUv) const
{
    if (!HasLightmap)
        return OxaVec2(0.0f, 0.0f);
    const float u = NormaliseInto(vecUv.x, LightmapBox[0], LightmapBox[2]);
    const float v = NormaliseInto(vecUv.y, LightmapBox[1], LightmapBox[3]);
    return OxaVec2(LightmapRect[0] + u * LightmapRect[2], LightmapRect[1] + v * LightmapRect[3]);
}

// Each level of detail is packed into a square of its own, so rectangles of different levels may
// overlap, but they share one resolution. nResolution is also an output: the caller gets back the
// size finally used.
void CTreeGeometry::PackRectanglesLightmap(int& nResolution)
{
    if (nResolution <= 0)
        nResolution = 128;
    nResolution = std::clamp(nResolution, c_nMinimumResolution, c_nMaximumResolution);

    // The rectangles of each level of detail, in item order.
    struct SLightmapItem
    {
            STreeGeometryItem* Item;
            SItemSurface Surface;
    };
    std::map<int32_t, std::vector<SLightmapItem>> mapLevels;
    for (const std::unique_ptr<STreeGeometryItem>& pItem : Items)
    {
        // Cleared first, so that an item skipped below does not keep a rectangle from an earlier
        // packing.
        pItem->HasLightmap = false;
        const float fWeight = pItem->LightmapWeight;
        if (pItem->Skin == nullptr || !(fWeight > 0.0f) || !std::isfinite(fWeight))
            continue;
        // Measured once here, because the packing below may run several times over the same
        // surfaces.
        SItemSurface sSurface = MeasureItem(*pItem);
        // A surface without area has nothing to light and gets no rectangle.
        if (!(sSurface.Area * double(fWeight) > 0.0) || !std::isfinite(sSurface.Area * double(fWeight)))
            continue;
        mapLevels[pItem->Lod].push_back({pItem.get(), sSurface});
    }

    // Every level is packed at the resolution that fits the most demanding one.
    std::map<int32_t, std::vector<SLayoutRectangle>> mapRectangles;
    // When one level fails, the resolution doubles and every level is packed again, including
    // those that fitted: 100 becomes 200, then 400.
    for (bool bAllFit = false; !bAllFit;)
    {
        bAllFit = true;
        for (auto& [nLod, vecItems] : mapLevels)
        {
            std::vector<SLayoutRectangle>& vecRectangles = mapRectangles[nLod];
            // Fresh rectangles drop the placements of the previous, smaller attempt.
            vecRectangles.assign(vecItems.size(), SLayoutRectangle());
            for (size_t i = 0; i < vecItems.size(); ++i)
            {
                const SItemSurface& s = vecItems[i].Surface;
                const double fWidth = double(s.Box[2]) - s.Box[0];
                const double fHeight = double(s.Box[3]) - s.Box[1];
                // A box with an empty side has no usable ratio and counts as square. A box 4 wide
                // and 0.25 high has the ratio 16, which is then limited to 8.
                const double fAspect = fWidth > 0.0 && fHeight > 0.0 ? fWidth / fHeight : 1.0;
                vecRectangles[i].Weight = s.Area * double(vecItems[i].Item->LightmapWeight);
                vecRectangles[i].Aspect = std::clamp(fAspect, 1.0 / c_fMaximumAspect, c_fMaximumAspect);
            }
            // The call stands left of the && so that it runs even after another level failed; at
            // the last attempt the rectangles that were placed are still used.
            bAllFit = PackRectangles(vecRectangles, nResolution, nResolution, 1) && bAllFit;
        }
        if (!bAllFit)
        {
            if (nResolution >= c_nMaximumResolution)
            {
                if (g_pSysApp != nullptr)
                    g_pSysApp->Print("<warning> Lightmap: not every surface fits a %d x %d lightmap\n", nResolution,
                                     nResolution);
                break;
            }
            nResolution *= 2;
        }
    }

    // Taken only after the loop, since the resolution may have grown: at 128, X 32 becomes 0.25.
    const float fTexel = 1.0f / float(nResolution);
    for (auto& [nLod, vecItems] : mapLevels)
    {
        const std::vector<SLayoutRectangle>& vecRectangles = mapRectangles[nLod];
        for (size_t i = 0; i < vecItems.size(); ++i)
        {
            const SLayoutRectangle& rect = vecRectangles[i];
            STreeGeometryItem& item = *vecItems[i].Item;
            // Reached when the largest attempt still left something out; the item keeps
            // HasLightmap false.
            if (!rect.Placed)
                continue;
            item.HasLightmap = true;
            item.LightmapRect[0] = float(rect.X) * fTexel;
            item.LightmapRect[1] = float(rect.Y) * fTexel;
            item.LightmapRect[2] = float(rect.Width) * fTexel;
            item.LightmapRect[3] = float(rect.Height) * fTexel;
            // LightmapCoord must normalise against the very box the rectangle's aspect came from.
            std::copy(vecItems[i].Surface.Box, vecItems[i].Surface.Box + 4, item.LightmapBox);
        }
    }
    LightmapResolution = nResolution;
}

// Writes three corners and one owner per triangle, so owner t belongs to corners 3t to 3t + 2. It
// covers level 0 only and needs the rectangles from PackRectanglesLightmap.
void CTreeGeometry::CollectLightmapLayout(std::vector<OxaVec2>& vecCorners,
                                          std::vector<OxaDisplayObject*>& vecOwners) const
{
    vecCorners.clear();
    vecOwners.clear();
    for (const std::unique_ptr<STreeGeometryItem>& pItem : Items)
    {
        const STreeGeometryItem& item = *pItem;
        if (!item.HasLightmap || item.Lod != 0 || item.Skin == nullptr)
            continue;
        OxaDisplayObject* pOwner = item.Owner != nullptr ? static_cast<OxaDisplayObject*>(item.Owner) : item.SceneObject;
        const CSkin& skin = *item.Skin;
        uint32_t uiStart = 0;
        uint32_t uiEnd = 0;
        ItemIndexRange(item, uiStart, uiEnd);
        for (uint32_t i = uiStart; i + 3 <= uiEnd; i += 3)
        {
            const uint32_t* pTriangle = skin.m_pIndices + i;
            if (pTriangle[0] >= skin.m_uiNumVertices || pTriangle[1] >= skin.m_uiNumVertices ||
                pTriangle[2] >= skin.m_uiNumVertices)
                continue;
            for (int c = 0; c < 3; ++c)
            {
                const OxaVec4& uv = skin.m_pVertices[pTriangle[c]].in_vTexCoords;
                // A corner with a non-finite coordinate is still pushed, at the middle of that
                // axis, which keeps the count at three per triangle.
                vecCorners.push_back(item.LightmapCoord(OxaVec2(uv.x, uv.y)));
            }
            vecOwners.push_back(pOwner);
        }
    }
}
