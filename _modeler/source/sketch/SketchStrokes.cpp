/*
 * Turns mouse events into a tree of strokes that hangs from the ground line. Hovering searches the
 * tree for a snap point, Press starts a child stroke there, Move appends samples to it, and
 * Release smooths it and fills in its arc lengths. Press sets m_pCurrentStroke and Release clears
 * it, which is how Move tells drawing from hovering. The grid's view rectangle maps pixels to
 * sketch space, and Pan, Wheel and Resize work by changing that view. Each handler updates the
 * current position first and keeps the previous one for differences.
 */
#include "sketch/SketchStrokes.h"

#include <algorithm>
#include <cmath>

namespace
{
float Length(const OxaVec2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A stroke snaps within this distance of the cursor, and a new sample needs more than this distance.
constexpr float c_fReach = 1.0f;

// The view a resize leaves: the height and centre stay, the x ends follow the new aspect.
SGridRect FitRectToAspect(const SGridRect& rect, float fAspect)
{
    // The aspect is height over width, so height / aspect is the width wanted, and half the
    // difference goes to each side. A view from -10 to 10 both ways with aspect 0.5 needs a width
    // of 40: fGrow is 10 and x runs from -20 to 20. A negative value narrows the view.
    const float fGrow = ((rect.y1 - rect.y0) / fAspect - (rect.x1 - rect.x0)) / 2.0f;
    const SGridRect fitted{rect.x0 - fGrow, rect.y0, rect.x1 + fGrow, rect.y1};
    return fitted.IsValid() ? fitted : rect;
}
} // namespace

CSketchStrokes::CSketchStrokes()
{
    // The ground line: the root every trunk starts on, 20 units long, normals pointing down.
    m_cGround.m_vecPoints = {{{-10.0f, 0.0f}, {0.0f, -1.0f}, 0.0f, 0.0f}, {{10.0f, 0.0f}, {0.0f, -1.0f}, 20.0f, 1.0f}};
    m_cGround.m_fLength = 20.0f;
    OxaGridDef& grid = *m_cGrid.GetDef();
    grid.m_cView = {-10.0f, -10.0f, 10.0f, 10.0f};
    grid.m_nMapWidth = 10;
    grid.m_nMapHeight = 10;
}

void CSketchStrokes::ConfigureGrid()
{
    OxaGridDef& grid = *m_cGrid.GetDef();
    grid.m_bTransSnap = false;
    grid.m_bRotSnap = false;
    grid.m_bScaleSnap = false;
    grid.m_fRotUnits = 15.0f;
    grid.m_fScaleUnits = 0.1f;
    grid.m_fNearClip = -1.0f;
    grid.m_fFarClip = 1.0f;
    grid.m_fDensity = 1.0f;
    grid.m_nSpacing = 10;
    grid.m_fUnitsScale = 1.0f;
    grid.m_fGridDensity = 10.0f * grid.m_fUnits;
    grid.m_vecGridColor = {0.0f, 0.0f, 0.0f, 0.05f};
    grid.m_eGridType = 0;
    grid.m_bEnableRendering = true;
    // Pan reads this as the smallest width and height the view may have.
    grid.m_fZoomThreshhold = 2.0f;
    if (grid.m_nMapWidth <= 0 || grid.m_nMapHeight <= 0)
        return; // a zero-size viewport has no aspect to fit to: the view stays until the first resize
    grid.ZoomToRect({-10.0f, -1.0f, 10.0f, 100.0f});
    grid.FitToWindowAspect();
}

// Window y grows downwards and sketch y upwards, hence the subtraction from nHeight. With a view
// from -10 to 10 both ways and a 10 by 10 viewport, pixel (5, 0) gives the fractions 0.5 and 1 and
// so the sketch point (0, 10).
OxaVec2 CSketchStrokes::WindowToSketch(float px, float py, int nHeight) const
{
    const OxaGridDef& grid = *m_cGrid.GetDef();
    OxaVec2 f;
    if (grid.m_nMapWidth > 0 && grid.m_nMapHeight > 0)
        f = {std::round(px) / static_cast<float>(grid.m_nMapWidth),
             (static_cast<float>(nHeight) - std::round(py)) / static_cast<float>(grid.m_nMapHeight)};
    const SGridRect& v = grid.m_cView;
    return {v.x0 + (v.x1 - v.x0) * f.x, v.y0 + (v.y1 - v.y0) * f.y};
}

// Overwrites only the current positions. The callers copy them to the previous ones when they are
// done, since Pan needs the difference between two events.
void CSketchStrokes::UpdatePositions(float px, float py, int nHeight)
{
    m_vecCurrentWorld = WindowToSketch(px, py, nHeight);
    m_cGrid.GetDef()->m_vecMouse = m_vecCurrentWorld;
    m_vecCurrentPixel = {std::round(px), std::round(py)};
}

// The best hit so far is kept in the m_pSnapStroke and m_vecSnapPoint members, which lets the
// recursion compare across strokes. It is never cleared here: Move clears it for a fresh search,
// while Press starts from the snap the last search left.
void CSketchStrokes::FindSnap(SSketchStroke* pStroke)
{
    const OxaVec2 m = m_vecCurrentWorld;
    const std::vector<SSketchPoint>& p = pStroke->m_vecPoints;
    // A distance of exactly c_fReach does not snap. Equal distances go to the later candidate: at
    // a sample shared by two segments the second one wins, and since children are searched after
    // their parent, a child's first sample wins over the parent point it starts on.
    const auto accept = [&](const OxaVec2& c, float d) {
        return d < c_fReach && (m_pSnapStroke == nullptr || d <= Length(m - m_vecSnapPoint));
    };
    // A stroke of one sample has no segment to project on, so the sample itself is the candidate,
    // recorded as the start of segment 0.
    if (p.size() == 1)
    {
        const OxaVec2 c = p[0].m_vecPosition;
        if (accept(c, Length(c - m)))
        {
            m_pSnapStroke = pStroke;
            m_vecSnapPoint = c;
            m_fSnapParameter = 0.0f;
            m_nSnapSegment = 0;
            m_fSnapFraction = 0.0f;
        }
    }
    else
        for (size_t i = 0; i + 1 < p.size(); ++i)
        {
            const OxaVec2 a = p[i].m_vecPosition;
            const OxaVec2 b = p[i + 1].m_vecPosition;
            const OxaVec2 ab = b - a;
            const float fSquared = ab.x * ab.x + ab.y * ab.y;
            float t = 0.0f;
            // Projects the cursor on the segment and clamps to its ends. For a segment from (0, 0)
            // to (10, 0) and the cursor at (4, 0.5), t is 0.4, the nearest point is (4, 0) and the
            // distance 0.5. A segment of no length keeps t at 0 and so uses its first end.
            if (fSquared > 0.0f)
                t = std::clamp(((m.x - a.x) * ab.x + (m.y - a.y) * ab.y) / fSquared, 0.0f, 1.0f);
            const OxaVec2 c = a + ab * t;
            if (!accept(c, Length(c - m)))
                continue;
            m_pSnapStroke = pStroke;
            m_vecSnapPoint = c;
            m_nSnapSegment = static_cast<int>(i);
            const float fSegment = Length(ab);
            // A segment of no length, or a stroke still being drawn (length 0), has no place along it.
            if (fSegment > 0.0f && pStroke->m_fLength > 0.0f)
            {
                m_fSnapFraction = Length(a - c) / fSegment;
                m_fSnapParameter =
                    p[i].m_fParameter + (p[i + 1].m_fParameter - p[i].m_fParameter) * m_fSnapFraction;
            }
            else
            {
                m_fSnapFraction = 0.0f;
                m_fSnapParameter = 0.0f;
            }
        }
    for (const std::unique_ptr<SSketchStroke>& pChild : pStroke->m_vecChildren)
        FindSnap(pChild.get());
}

void CSketchStrokes::Press(float px, float py, int nHeight, bool bLeft)
{
    UpdatePositions(px, py, nHeight);
    m_vecPreviousWorld = m_vecCurrentWorld;
    m_vecPreviousPixel = m_vecCurrentPixel;
    // Other buttons just record the position, which gives a middle-button pan its starting point.
    if (!bLeft)
        return;
    FindSnap(&m_cGround);
    if (m_pSnapStroke == nullptr)
        return;
    auto pStroke = std::make_unique<SSketchStroke>();
    pStroke->m_pParent = m_pSnapStroke;
    pStroke->m_nLevel = m_pSnapStroke->m_nLevel + 1;
    pStroke->m_nAttachSegment = m_nSnapSegment;
    pStroke->m_fAttachFraction = m_fSnapFraction;
    // On the ground the parameter 0..1 is folded into a distance from the middle: both x = 5
    // (parameter 0.75) and x = -5 (0.25) give 0.5, and the ends give 1. On other strokes the
    // parameter is kept as it is.
    pStroke->m_fAttachValue =
        m_pSnapStroke == &m_cGround ? std::fabs(m_fSnapParameter - 0.5f) * 2.0f : m_fSnapParameter;
    // The stroke begins on the parent, not under the cursor. The normal is a placeholder that Move
    // replaces when the second sample arrives.
    pStroke->m_vecPoints.push_back({m_vecSnapPoint, {1.0f, 0.0f}, 0.0f, 0.0f});
    // Taken before the move below empties pStroke. The stroke stays at its heap address, so this
    // pointer holds even when the parent's child list grows.
    m_pCurrentStroke = pStroke.get();
    m_pSnapStroke->m_vecChildren.push_back(std::move(pStroke));
}

// The middle button takes precedence over the left one, so panning during a stroke adds no
// samples. With neither panning nor a stroke in progress, the call is a hover.
bool CSketchStrokes::Move(float px, float py, int nHeight, bool bLeft, bool bMiddle, bool bReversePanning)
{
    UpdatePositions(px, py, nHeight);
    if (bMiddle)
        Pan(bReversePanning);
    else if (bLeft && m_pCurrentStroke != nullptr)
    {
        std::vector<SSketchPoint>& p = m_pCurrentStroke->m_vecPoints;
        const OxaVec2 u = m_vecCurrentWorld - p.back().m_vecPosition;
        const float fLength = Length(u);
        if (fLength > c_fReach)
        {
            OxaVec2 v = u / fLength;
            // A sample's final normal needs the sample after it, so it is set one step late, from
            // the line between its two neighbours. With samples (0, 0) and (2, 0) and the cursor
            // at (4, 2), that line is (4, 2) and the normal of (2, 0) becomes about (0.45, -0.89).
            // The first sample has just one neighbour and uses u.
            if (p.size() >= 2)
            {
                const OxaVec2 w = m_vecCurrentWorld - p[p.size() - 2].m_vecPosition;
                const float fW = Length(w);
                v = fW > 0.0f ? w / fW : w;
            }
            p.back().m_vecNormal = {v.y, -v.x};
            // The newest sample gets the normal of its last segment for now; arc length and
            // parameter stay 0 until Release.
            p.push_back({m_vecCurrentWorld, OxaVec2(u.y, -u.x) / fLength, 0.0f, 0.0f});
        }
    }
    else
    {
        const SSketchStroke* pBefore = m_pSnapStroke;
        const OxaVec2 vecBefore = m_vecSnapPoint;
        m_pSnapStroke = nullptr;
        FindSnap(&m_cGround);
        // A hover asks for a repaint only when the snap has changed. FindSnap leaves the point
        // alone when nothing is in reach, so moving over empty canvas compares equal.
        if (m_pSnapStroke == pBefore && m_vecSnapPoint.x == vecBefore.x && m_vecSnapPoint.y == vecBefore.y)
        {
            m_vecPreviousWorld = m_vecCurrentWorld;
            m_vecPreviousPixel = m_vecCurrentPixel;
            return false;
        }
    }
    m_vecPreviousWorld = m_vecCurrentWorld;
    m_vecPreviousPixel = m_vecCurrentPixel;
    return true;
}

void CSketchStrokes::Pan(bool bReversePanning)
{
    OxaGridDef& grid = *m_cGrid.GetDef();
    if (grid.m_nMapWidth <= 0 || grid.m_nMapHeight <= 0)
        return;
    const float dx = m_vecCurrentPixel.x - m_vecPreviousPixel.x;
    const float dy = m_vecCurrentPixel.y - m_vecPreviousPixel.y;
    SGridRect r = grid.m_cView;
    // The view moves against the mouse so that the drawing follows the cursor. With a view 20
    // units wide over 10 pixels, dragging 2 pixels to the right shifts the view by -4. The y term
    // has no minus because window y points down.
    float fShiftX = -dx / static_cast<float>(grid.m_nMapWidth) * (r.x1 - r.x0);
    float fShiftY = dy / static_cast<float>(grid.m_nMapHeight) * (r.y1 - r.y0);
    if (bReversePanning)
    {
        fShiftX = -fShiftX;
        fShiftY = -fShiftY;
    }
    r = {r.x0 + fShiftX, r.y0 + fShiftY, r.x1 + fShiftX, r.y1 + fShiftY};
    const float E = grid.m_fZoomThreshhold;
    bool bWidened = false;
    if (r.x1 - r.x0 < E)
    {
        // Half the missing extent goes to each side, plus a small margin that lifts the result
        // just above the minimum. With E = 2 and a width of 1, g is 0.502 and the new width 2.004.
        const float g = (E - (r.x1 - r.x0)) / 2.0f + 0.001f * E;
        r.x0 -= g;
        r.x1 += g;
        bWidened = true;
    }
    if (r.y1 - r.y0 < E)
    {
        const float g = (E - (r.y1 - r.y0)) / 2.0f + 0.001f * E;
        r.y0 -= g;
        r.y1 += g;
        bWidened = true;
    }
    if (!r.IsValid())
        return;
    grid.m_cView = r;
    // A plain shift keeps the proportions, but widening may have changed one axis alone, so only
    // then is the aspect fitted again.
    if (bWidened)
        grid.FitToWindowAspect();
}

// Blends each point between its original place (w = 1) and the average of up to r neighbours on
// either side (w = 0). For 10 points r is 2 and b is 3: point 0 stays, point 1 keeps two thirds of
// its offset from the average, and points 3 to 7 are pure averages. Below 5 points r is 0, so each
// average is the point itself; below 3 points b is 0 too and neither division by b is reached.
std::vector<OxaVec2> CSketchStrokes::SmoothStroke(const std::vector<OxaVec2>& p)
{
    const int n = static_cast<int>(p.size());
    const int r = n / 5;
    const int b = n / 3;
    std::vector<OxaVec2> vecOut(p.size());
    for (int i = 0; i < n; ++i)
    {
        OxaVec2 a;
        int nCount = 0;
        for (int j = std::max(0, i - r); j <= std::min(n - 1, i + r); ++j, ++nCount)
            a += p[static_cast<size_t>(j)];
        a = a / static_cast<float>(nCount);
        float w = 0.0f;
        if (i < b)
            w = 1.0f - static_cast<float>(i) / static_cast<float>(b);
        else if (i > n - b)
            w = 1.0f - static_cast<float>(n - 1 - i) / static_cast<float>(b);
        vecOut[static_cast<size_t>(i)] = a + (p[static_cast<size_t>(i)] - a) * w;
    }
    return vecOut;
}

void CSketchStrokes::Release()
{
    if (m_pCurrentStroke == nullptr)
        return;
    SSketchStroke& s = *m_pCurrentStroke;
    std::vector<OxaVec2> vecPositions;
    for (const SSketchPoint& point : s.m_vecPoints)
        vecPositions.push_back(point.m_vecPosition);
    s.m_vecSmooth = SmoothStroke(vecPositions);
    // Keeps the result of the first pass, so this copy must come before the second pass overwrites
    // m_vecSmooth.
    s.m_vecHalfSmooth = s.m_vecSmooth;
    s.m_vecSmooth = SmoothStroke(s.m_vecSmooth);
    float fSum = 0.0f;
    for (size_t i = 0; i < s.m_vecPoints.size(); ++i)
    {
        // Lengths are measured along the smoothed line but stored on the drawn samples. This works
        // because smoothing keeps the number and order of the points.
        if (i > 0)
            fSum += Length(s.m_vecSmooth[i] - s.m_vecSmooth[i - 1]);
        s.m_vecPoints[i].m_fArcLength = fSum;
    }
    s.m_fLength = fSum;
    // A click without a drag leaves one sample and a length of 0; its parameter then stays 0
    // instead of being divided by zero.
    if (fSum > 0.0f)
        for (SSketchPoint& point : s.m_vecPoints)
            point.m_fParameter = point.m_fArcLength / fSum;
    m_pCurrentStroke = nullptr;
}

void CSketchStrokes::Wheel(int nAngleDeltaY, bool bReverseZooming)
{
    OxaGridDef& grid = *m_cGrid.GetDef();
    // A usual wheel notch of 120 becomes 30. The cast drops the fraction, so deltas smaller than 4
    // do not zoom.
    int nAmount = static_cast<int>(static_cast<float>(nAngleDeltaY) * 0.25f);
    if (bReverseZooming)
        nAmount = -nAmount;
    if (grid.m_nMapWidth > 0 && grid.m_nMapHeight > 0)
        grid.Zoom(0, nAmount);
}

void CSketchStrokes::Resize(int nWidth, int nHeight)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    OxaGridDef& grid = *m_cGrid.GetDef();
    grid.m_nMapWidth = nWidth;
    grid.m_nMapHeight = nHeight;
    const float fAspect = nWidth > 0 ? static_cast<float>(nHeight) / static_cast<float>(nWidth) : 1.0f;
    if (!(fAspect > 0.0f))
        return; // a zero height has no aspect: the views stay
    // The stored views are refitted as well, so that each of them matches the new viewport when it
    // is used again.
    for (SGridRect& rect : grid.m_vecHistory)
        rect = FitRectToAspect(rect, fAspect);
    grid.m_cView = FitRectToAspect(grid.m_cView, fAspect);
}
