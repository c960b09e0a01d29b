/*
 * Places the entries of a texture atlas and supports the view that shows them. One group of
 * functions works on an SUnwrapEntry: it carries points into the atlas, rejects entries that have
 * no usable area, and condenses the entry into the angle, box, scale and offset of an
 * SUnwrapPlacement. The other group sizes the pick buffer, limits the pan and turns a view
 * position into a pick index. The functions keep no state between calls.
 */
#include "export_dialog/AtlasEntryMath.h"

#include "geometry/TreeGeometry.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace
{
OxaVec2 Rotate(const OxaVec2& p, float fAngle)
{
    if (fAngle == 0.0f)
        return p;
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    return OxaVec2(c * p.x - s * p.y, s * p.x + c * p.y);
}

// The cell size over the box extent; 0 for an axis without extent.
float FitFactor(float fSize, float fMin, float fMax)
{
    // A size of 0.5 over a box from 2 to 4 gives 0.25. The 0 for a flat axis avoids a division by
    // zero and puts its points on one line.
    const float fExtent = fMax - fMin;
    return fExtent != 0.0f && std::isfinite(fExtent) ? fSize / fExtent : 0.0f;
}

bool AllFinite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float f) { return std::isfinite(f); });
}
} // namespace

// Scale and Rotation act about the cell's centre, so the fitted point is first shifted by half the
// size and moved back at the end. With position 0, size 0.5, box 0 to 2, scale 2 and no rotation
// or translation, x = 2 becomes 0.25, then 0.5, then 0.75.
OxaVec2 AtlasEntryTransform(const SUnwrapEntry& e, const OxaVec2& p)
{
    const OxaVec2 r = Rotate(p, e.BaseRotation);
    const OxaVec2 q(r.x - e.BoxMin[0], r.y - e.BoxMin[1]);
    const OxaVec2 n((FitFactor(e.Size[0], e.BoxMin[0], e.BoxMax[0]) * q.x - e.Size[0] / 2.0f) * e.Scale[0],
                    (FitFactor(e.Size[1], e.BoxMin[1], e.BoxMax[1]) * q.y - e.Size[1] / 2.0f) * e.Scale[1]);
    const OxaVec2 t = Rotate(n, e.Rotation);
    return OxaVec2(e.Position[0] + e.Translation[0] + e.Size[0] / 2.0f + t.x,
                   e.Position[1] + e.Translation[1] + e.Size[1] / 2.0f + t.y);
}

void AtlasEntryCorners(const SUnwrapEntry& e, OxaVec2& a, OxaVec2& b, OxaVec2& c)
{
    a = AtlasEntryTransform(e, OxaVec2(e.BoxMin[0], e.BoxMin[1]));
    b = AtlasEntryTransform(e, OxaVec2(e.BoxMax[0], e.BoxMin[1]));
    c = AtlasEntryTransform(e, OxaVec2(e.BoxMin[0], e.BoxMax[1]));
}

bool IsDegenerateAtlasEntry(const SUnwrapEntry& e)
{
    if (!AllFinite({e.Position[0], e.Position[1], e.Size[0], e.Size[1], e.Translation[0], e.Translation[1],
                    e.Scale[0], e.Scale[1], e.Rotation, e.BaseRotation, e.BoxMin[0], e.BoxMin[1], e.BoxMax[0],
                    e.BoxMax[1]}))
        return true;
    if (!(e.Size[0] > 0.0f) || !(e.Size[1] > 0.0f))
        return true;
    return !(e.BoxMax[0] > e.BoxMin[0]) || (!e.FullHeight && !(e.BoxMax[1] > e.BoxMin[1]));
}

SUnwrapPlacement AtlasEntryPlacement(const SUnwrapEntry& e)
{
    SUnwrapPlacement placement;
    placement.WrapsV = e.FullHeight;
    // A full-height entry ignores its own rotation, and further down its V scale and V translation
    // as well.
    placement.Angle = e.BaseRotation + (e.FullHeight ? 0.0f : e.Rotation);
    placement.Min[0] = e.BoxMin[0];
    placement.Min[1] = e.BoxMin[1];
    placement.Max[0] = e.BoxMax[0];
    placement.Max[1] = e.BoxMax[1];
    if (placement.Angle != 0.0f)
    {
        // The box of the turned coordinates, as the unwrap fits it into the cell.
        bool bFirst = true;
        auto extend = [&](const OxaVec2& p) {
            const OxaVec2 r = Rotate(p, placement.Angle);
            // A single non-finite point would otherwise spoil the whole box.
            if (!std::isfinite(r.x) || !std::isfinite(r.y))
                return;
            placement.Min[0] = bFirst ? r.x : std::min(placement.Min[0], r.x);
            placement.Min[1] = bFirst ? r.y : std::min(placement.Min[1], r.y);
            placement.Max[0] = bFirst ? r.x : std::max(placement.Max[0], r.x);
            placement.Max[1] = bFirst ? r.y : std::max(placement.Max[1], r.y);
            bFirst = false;
        };
        bool bCoords = false;
        if (!e.DrawnAsBox)
            for (const STreeGeometryItem* pItem : e.Items)
                if (pItem != nullptr)
                    for (const OxaVec2& uv : pItem->PreviewCoords)
                    {
                        extend(OxaVec2(uv.x + pItem->UvOffset[0], uv.y + pItem->UvOffset[1]));
                        bCoords = true;
                    }
        // Without coordinates the box's corners are turned instead: a box of 2 by 1 at the origin,
        // turned a quarter, spans -1 to 0 and 0 to 2.
        if (!bCoords)
            for (const OxaVec2& p : {OxaVec2(e.BoxMin[0], e.BoxMin[1]), OxaVec2(e.BoxMax[0], e.BoxMin[1]),
                                     OxaVec2(e.BoxMax[0], e.BoxMax[1]), OxaVec2(e.BoxMin[0], e.BoxMax[1])})
                extend(p);
    }
    const float fScaleV = e.FullHeight ? 1.0f : e.Scale[1];
    const float fMoveV = e.FullHeight ? 0.0f : e.Translation[1];
    placement.Scale[0] = e.Size[0] * e.Scale[0];
    placement.Scale[1] = e.Size[1] * fScaleV;
    // Keeps the scaled cell centred: position 0.2, size 0.4 and scale 0.5 give extent 0.2 from
    // offset 0.3, still centred on 0.4.
    placement.Offset[0] = e.Position[0] + e.Translation[0] + e.Size[0] * (1.0f - e.Scale[0]) * 0.5f;
    placement.Offset[1] = e.Position[1] + fMoveV + e.Size[1] * (1.0f - fScaleV) * 0.5f;
    return placement;
}

int AtlasPickBufferSide(int nWidth, int nHeight, int nLimit)
{
    const int nQuarter = std::min(nWidth, nHeight) / 4;
    if (nQuarter < 1)
        return 1;
    // The smallest power of two above the quarter: a view of 1000 by 800 gives 200, then 2 << 7 =
    // 256. A limit of 0 or less means none.
    int nSide = 2 << static_cast<int>(std::floor(std::log2(static_cast<double>(nQuarter))));
    while (nLimit > 0 && nSide > nLimit)
        nSide /= 2;
    return nSide;
}

OxaVec2 AtlasViewAspect(int nWidth, int nHeight)
{
    const float w = static_cast<float>(std::max(nWidth, 1));
    const float h = static_cast<float>(std::max(nHeight, 1));
    return h > w ? OxaVec2(1.0f, h / w) : OxaVec2(w / h, 1.0f);
}

OxaVec2 ClampAtlasPan(const OxaVec2& vecPan, float fZoom, int nWidth, int nHeight)
{
    const OxaVec2 a = AtlasViewAspect(nWidth, nHeight);
    // The zoom must be above 0, as it divides. At 1920 by 1080 and zoom 1.5, x may not pan, since
    // 1.5 is below the aspect 1.78, while y may move by 0.33 either way.
    const float sx = std::max(fZoom - a.x, 0.0f) / a.x / fZoom;
    const float sy = std::max(fZoom - a.y, 0.0f) / a.y / fZoom;
    return OxaVec2(std::min(sx, std::max(vecPan.x, -sx)), std::min(sy, std::max(vecPan.y, -sy)));
}

int AtlasPickIndexAt(const QImage& image, int x, int y, int nWidth, int nHeight)
{
    const int m = std::min(nWidth, nHeight);
    if (image.isNull() || m <= 0)
        return -16;
    const int ox = std::max((nWidth - m) / 2, 0);
    const int oy = std::max((nHeight - m) / 2, 0);
    // The image fills the centred square of the view. floor matters left of it: a plain cast would
    // turn -0.3 into pixel 0 instead of a miss.
    const int px = static_cast<int>(std::floor(static_cast<double>(x - ox) / m * image.width()));
    const int py = static_cast<int>(std::floor(static_cast<double>(y - oy) / m * image.height()));
    if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
        return -16;
    const QRgb rgb = image.pixel(px, py);
    // Red is the low byte, so red 20 and green 1 give 20 + 256 - 16 = 260. Black gives -16, the
    // same as a miss.
    return qRed(rgb) + 256 * qGreen(rgb) + 65536 * qBlue(rgb) - 16;
}
