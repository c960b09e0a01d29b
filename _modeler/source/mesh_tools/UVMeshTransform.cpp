/*
 * Works out the view's geometry and what each mouse step does to it, on a SUVMeshViewState that
 * the caller owns. Input functions only collect a zoom change, move the pan or edit the corners;
 * UpdateUVMeshTransform then applies the zoom, limits the pan and rebuilds both matrices. It has
 * to run before the first mouse move and after each change of zoom, pan or view size, because hit
 * tests and drags convert positions with the matrices it left. Corners are kept in texture space,
 * while distances to handles and Box mode drags are measured in device pixels.
 */
#include "mesh_tools/UVMeshTransform.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fUVRadToDeg = 57.29577951308232f;
// A Box side shorter than this (device pixels) has no direction: the drag leaves the corners as they are.
constexpr float c_fUVDegenerateSide = 1e-6f;

// Twice the signed area of a, b, p: positive when p lies left of the line from a to b, 0 on it.
// For a (0,0), b (1,0), p (0,1) it gives 1.
float UVCross(const OxaVec3& a, const OxaVec3& b, const OxaVec3& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Ignores z, so depth never counts in a distance.
float UVLength(const OxaVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Takes degrees, so angles from atan2 are converted first. The Box drag relies on positive angles
// turning x towards y.
OxaVec3 UVTurned(const OxaVec3& v, float fDegrees)
{
    OxaMatrix3 mat;
    mat.RotateZ(fDegrees);
    return TransformByMatrix3x3(v, mat);
}

// How far panning is released on one axis: 0 at zoom 1, 1 once the map is as long as the view.
// With a fit of 0.5, zoom 1.5 gives 0.5 / 1 = 0.5 and zoom 2 gives 1. A fit of 1 returns early,
// since 1 / fit - 1 would be a division by 0.
float UVPanLimitT(float fFit, float fZoom)
{
    if (fFit >= 1.0f)
        return 1.0f;
    return std::clamp((fZoom - 1.0f) / (1.0f / fFit - 1.0f), 0.0f, 1.0f);
}

// Fit 1 at zoom 2 allows a pan from -1 to 0, so the map still covers the view; fit 0.5 at zoom 1
// allows only 0, which keeps it centred. With a fit of at most 1 and a zoom of at least 1, the low
// limit is never above 0 and the high one never below it, the order std::clamp requires.
float UVClampedPan(float fPan, float fFit, float fZoom)
{
    const float t = UVPanLimitT(fFit, fZoom);
    const float fLow = (fFit * (1.0f - fZoom) - 0.5f * (1.0f - fFit)) * t;
    const float fHigh = 0.5f * (1.0f - fFit) * t;
    return std::clamp(fPan, fLow, fHigh);
}

// Scales the unit square to the map's size and centres it before adding the pan. With fit 0.5,
// zoom 1, no pan and a view 400 wide, x is scaled by 200 and shifted by 100, so u from 0 to 1
// covers pixels 100 to 300.
OxaMatrix4 UVTextureToScreen(const OxaVec2& vecFit, float fZoom, const OxaVec2& vecPan, float Wd, float Hd)
{
    OxaMatrix4 mat;
    mat.m[0] = vecFit.x * Wd * fZoom;
    mat.m[5] = vecFit.y * Hd * fZoom;
    mat.m[10] = fZoom;
    mat.m[12] = 0.5f * Wd * (1.0f - vecFit.x) + vecPan.x * Wd;
    mat.m[13] = 0.5f * Hd * (1.0f - vecFit.y) + vecPan.y * Hd;
    return mat;
}

// Box mode, in screen space: the corner the mouse holds moves, the box stays a rectangle of any rotation.
bool UVDragBoxCorner(std::array<OxaVec3, 4>& c, int nCorner, const OxaVec3& m)
{
    // Side 0-1 follows the mouse and the box keeps its height. With corner 0 at the origin, height
    // 5 and the mouse at (3,4), u is (0.6,0.8) and n is (-0.8,0.6), so corner 3 lands at (-4,3)
    // and corner 2 at (-1,7).
    if (nCorner == 1)
    {
        const OxaVec3 vecSide = m - c[0];
        const float w = UVLength(vecSide);
        if (w < c_fUVDegenerateSide)
            return false;
        const float h = UVLength(c[3] - c[0]);
        const OxaVec3 u = vecSide / w;
        const OxaVec3 n(-u.y, u.x, 0.0f);
        c[1] = m;
        c[3] = c[0] + n * h;
        c[2] = c[0] + u * w + n * h;
        return true;
    }
    // The same with the roles swapped: side 0-3 follows the mouse, the width is kept, and the
    // normal turns the other way to reach corner 1.
    if (nCorner == 3)
    {
        const OxaVec3 vecSide = m - c[0];
        const float fLength = UVLength(vecSide);
        if (fLength < c_fUVDegenerateSide)
            return false;
        const float w = UVLength(c[1] - c[0]);
        const OxaVec3 v = vecSide / fLength;
        const OxaVec3 n(v.y, -v.x, 0.0f);
        c[3] = m;
        c[1] = c[0] + n * w;
        c[2] = c[3] + n * w;
        return true;
    }
    // Corner 2: turn about corner 0 and scale uniformly, then square the box in its own frame.
    const OxaVec3 vecOld = c[2] - c[0];
    const OxaVec3 vecNew = m - c[0];
    const float fOld = UVLength(vecOld);
    if (fOld < c_fUVDegenerateSide || UVLength(vecNew) < c_fUVDegenerateSide)
        return false;
    const float fTurn = (std::atan2(vecNew.y, vecNew.x) - std::atan2(vecOld.y, vecOld.x)) * c_fUVRadToDeg;
    const float fScale = UVLength(vecNew) / fOld;
    OxaVec3 a1 = UVTurned(c[1] - c[0], fTurn) * fScale;
    OxaVec3 a2(vecNew.x, vecNew.y, 0.0f);
    // The turned side 0-1 sets the direction of the box. Seen in that frame, the diagonal's x and
    // y are the new width and height: from a 4 x 3 box with the mouse at (8,6) the frame is 0
    // degrees, and corners 1 and 3 become (8,0) and (0,6).
    const float fFrame = std::atan2(a1.y, a1.x) * c_fUVRadToDeg;
    a2 = UVTurned(a2, -fFrame);
    a1 = OxaVec3(a2.x, 0.0f, 0.0f);
    const OxaVec3 a3(0.0f, a2.y, 0.0f);
    c[1] = c[0] + UVTurned(a1, fFrame);
    c[2] = m;
    c[3] = c[0] + UVTurned(a3, fFrame);
    return true;
}
} // namespace

OxaVec2 UVMeshFit(float w, float h, float Wd, float Hd)
{
    // Compares the two aspect ratios without dividing. A 200 x 100 map in a 100 x 100 view gives
    // 20000 against 10000, hence a fit of (1, 0.5).
    const float m = std::max(w * Hd, h * Wd);
    // Written as a negation so that NaN also ends up here.
    if (!(m >= 0.001f))
        return OxaVec2(1.0f, 1.0f);
    return OxaVec2(w * Hd / m, h * Wd / m);
}

void UpdateUVMeshTransform(SUVMeshViewState& s, float w, float h, float Wd, float Hd)
{
    const OxaVec2 vecFit = UVMeshFit(w, h, Wd, Hd);
    if (s.m_fZoomChange != 0.0f)
    {
        s.m_fZoom = std::max(1.0f, s.m_fZoom + s.m_fZoomChange);
        s.m_fZoomChange = 0.0f;
        // The texture point under the centre stays there.
        const OxaVec3 vecCentre(0.5f * Wd, 0.5f * Hd, 0.0f);
        // The inverse matrix still belongs to the previous zoom and pan, which is what tells which
        // texture point was under the centre; it must be read before it is rebuilt below.
        const OxaVec3 vecTexture = TransformPointByMatrix4(vecCentre, s.m_matScreenToTexture);
        const OxaVec3 vecMoved =
            TransformPointByMatrix4(vecTexture, UVTextureToScreen(vecFit, s.m_fZoom, s.m_vecPan, Wd, Hd));
        if (Wd > 0.0f && Hd > 0.0f)
        {
            // With fit 1, a width of 400 and a zoom from 1 to 2, the centre at 200 moves to 400,
            // so the pan drops by 200 / 400 = 0.5.
            s.m_vecPan.x -= (vecMoved.x - vecCentre.x) / Wd;
            s.m_vecPan.y -= (vecMoved.y - vecCentre.y) / Hd;
        }
    }
    // Done at each call, since drags change the pan without limits, and after the zoom, on which
    // the limits depend.
    s.m_vecPan.x = UVClampedPan(s.m_vecPan.x, vecFit.x, s.m_fZoom);
    s.m_vecPan.y = UVClampedPan(s.m_vecPan.y, vecFit.y, s.m_fZoom);
    s.m_matTextureToScreen = UVTextureToScreen(vecFit, s.m_fZoom, s.m_vecPan, Wd, Hd);
    s.m_matScreenToTexture = s.m_matTextureToScreen;
    s.m_matScreenToTexture.Invert();
}

OxaVec3 UVMeshToScreen(const SUVMeshViewState& s, const OxaVec3& vecTexture)
{
    return TransformPointByMatrix4(vecTexture, s.m_matTextureToScreen);
}

OxaVec3 UVMeshToTexture(const SUVMeshViewState& s, const OxaVec3& vecScreen)
{
    return TransformPointByMatrix4(vecScreen, s.m_matScreenToTexture);
}

bool IsInUVTriangle(const OxaVec3& p, const OxaVec3& a, const OxaVec3& b, const OxaVec3& c)
{
    if (a == b || b == c || c == a)
        return false;
    const float d1 = UVCross(a, b, p);
    const float d2 = UVCross(b, c, p);
    const float d3 = UVCross(c, a, p);
    // A point inside has all three values of one sign, whichever way the corners run; a 0 on an
    // edge spoils neither case.
    const bool bNegative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool bPositive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(bNegative && bPositive);
}

void UVMeshPress(SUVMeshViewState& s, const OxaVec3& vecMouse, bool bLeft, bool bMiddle)
{
    s.m_vecLastMouse = OxaVec3(vecMouse.x, vecMouse.y, 0.0f);
    // A left press with the middle button held belongs to zooming. Which element is dragged was
    // settled by the last move before the press.
    if (bLeft && !bMiddle)
        s.m_bDragging = true;
}

void UVMeshRelease(SUVMeshViewState& s)
{
    s.m_bDragging = false;
}

void UVMeshWheel(SUVMeshViewState& s, int nAngleDeltaY)
{
    // Adds up, so several wheel events before one paint all count; a delta of 120 changes the zoom
    // by -0.12.
    s.m_fZoomChange += -0.001f * static_cast<float>(nAngleDeltaY);
}

SUVMeshMoveResult UVMeshMove(SUVMeshViewState& s, const OxaVec3& vecMouse, bool bLeft, bool bMiddle, float Wd, float Hd,
                             float fHandleRadius, bool bReversePanning, bool bReverseZooming)
{
    SUVMeshMoveResult result;
    const OxaVec3 vecDelta = vecMouse - s.m_vecLastMouse;
    OxaVec3 vecStored(vecMouse.x, vecMouse.y, 0.0f);
    std::array<OxaVec3, 4>& c = s.m_aCorners;
    if (bMiddle && bLeft)
    {
        result.m_eCursor = EUVMeshCursor::VerticalResize;
        const float fChange = 0.01f * vecDelta.y;
        s.m_fZoomChange += bReverseZooming ? fChange : -fChange;
    }
    else if (bMiddle)
    {
        result.m_eCursor = EUVMeshCursor::SizeAll;
        const float fSign = bReversePanning ? -1.0f : 1.0f;
        if (Wd > 0.0f && Hd > 0.0f)
        {
            s.m_vecPan.x += vecDelta.x * fSign / Wd;
            s.m_vecPan.y += vecDelta.y * fSign / Hd;
        }
    }
    else if (!s.m_bDragging)
    {
        s.m_nActiveElement = c_nUVActiveNone;
        // Corners are tested before the area, so a handle wins over the fill beneath it, and the
        // lowest index wins where handles overlap.
        for (int i = 0; i < 4; ++i)
        {
            const OxaVec3 vecCorner = UVMeshToScreen(s, c[static_cast<size_t>(i)]);
            if (UVLength(vecCorner - vecMouse) < fHandleRadius)
            {
                s.m_nActiveElement = i;
                break;
            }
        }
        if (s.m_nActiveElement == c_nUVActiveNone)
        {
            const OxaVec3 p = UVMeshToTexture(s, OxaVec3(vecMouse.x, vecMouse.y, 0.0f));
            const OxaVec3 q(p.x, p.y, 0.0f);
            if (IsInUVTriangle(q, c[0], c[1], c[2]) || IsInUVTriangle(q, c[0], c[2], c[3]))
                s.m_nActiveElement = c_nUVActiveArea;
        }
    }
    else if (s.m_nActiveElement == c_nUVActiveArea)
    {
        const OxaVec3 vecNow = UVMeshToTexture(s, OxaVec3(vecMouse.x, vecMouse.y, 0.0f));
        const OxaVec3 vecBefore = UVMeshToTexture(s, OxaVec3(s.m_vecLastMouse.x, s.m_vecLastMouse.y, 0.0f));
        OxaVec3 d(vecNow.x - vecBefore.x, vecNow.y - vecBefore.y, 0.0f);
        if (s.m_bClamp)
        {
            float afMin[2] = {c[0].x, c[0].y};
            float afMax[2] = {c[0].x, c[0].y};
            for (const OxaVec3& v : c)
            {
                afMin[0] = std::min(afMin[0], v.x);
                afMin[1] = std::min(afMin[1], v.y);
                afMax[0] = std::max(afMax[0], v.x);
                afMax[1] = std::max(afMax[1], v.y);
            }
            // The upper limit wins for an area wider than the map.
            d.x = std::min(std::max(d.x, -afMin[0]), 1.0f - afMax[0]);
            d.y = std::min(std::max(d.y, -afMin[1]), 1.0f - afMax[1]);
        }
        for (OxaVec3& v : c)
            v += d;
        result.m_bTransformed = true;
    }
    else if (s.m_nActiveElement >= 0 && s.m_nActiveElement < 4 && s.m_nEditMode != c_nUVEditBox)
    {
        OxaVec3 p = UVMeshToTexture(s, OxaVec3(vecMouse.x, vecMouse.y, 0.0f));
        p.z = 0.0f;
        if (s.m_bClamp)
        {
            p.x = std::clamp(p.x, 0.0f, 1.0f);
            p.y = std::clamp(p.y, 0.0f, 1.0f);
            // The next step starts from the corner, not from the mouse beyond the edge.
            vecStored = UVMeshToScreen(s, p);
        }
        const int n = s.m_nActiveElement;
        c[static_cast<size_t>(n)] = p;
        if (s.m_nEditMode == c_nUVEditVertical)
        {
            // The dragged corner passes its x to one neighbour and its y to the other, and the
            // opposite corner is rebuilt from both. On the unit square, corner 0 at (0.2,0.1)
            // gives 3 at (0.2,1), 1 at (1,0.1) and leaves 2 at (1,1). A turned area thus becomes
            // parallel to the axes.
            switch (n)
            {
            case 0:
                c[3].x = p.x;
                c[1].y = p.y;
                c[2] = OxaVec3(c[1].x, c[3].y, 0.0f);
                break;
            case 1:
                c[2].x = p.x;
                c[0].y = p.y;
                c[3] = OxaVec3(c[0].x, c[2].y, 0.0f);
                break;
            case 2:
                c[1].x = p.x;
                c[3].y = p.y;
                c[0] = OxaVec3(c[3].x, c[1].y, 0.0f);
                break;
            default:
                c[0].x = p.x;
                c[2].y = p.y;
                c[1] = OxaVec3(c[2].x, c[0].y, 0.0f);
                break;
            }
        }
        result.m_bTransformed = true;
    }
    else if (s.m_nActiveElement >= 0 && s.m_nActiveElement < 4)
    {
        if (s.m_nActiveElement == 0)
        {
            // The pivot moves the whole box from the next move on.
            s.m_nActiveElement = c_nUVActiveArea;
            result.m_bTransformed = true;
        }
        else
        {
            // Worked out in pixels because the two axes of a map that is not square scale
            // differently, so a right angle in texture space would look skewed.
            std::array<OxaVec3, 4> aScreen;
            for (size_t i = 0; i < 4; ++i)
                aScreen[i] = UVMeshToScreen(s, c[i]);
            if (UVDragBoxCorner(aScreen, s.m_nActiveElement, OxaVec3(vecMouse.x, vecMouse.y, aScreen[0].z)))
            {
                for (size_t i = 0; i < 4; ++i)
                {
                    const OxaVec3 v = UVMeshToTexture(s, aScreen[i]);
                    c[i] = OxaVec3(v.x, v.y, 0.0f);
                }
                result.m_bTransformed = true;
            }
        }
    }
    s.m_vecLastMouse = vecStored;
    return result;
}
