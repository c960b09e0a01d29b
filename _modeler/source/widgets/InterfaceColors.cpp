#include "widgets/InterfaceColors.h"

#include <QColor>

SCurveEditorPalette g_sCurveEditorPalette;

static OxaVec4 ToVec4(const QColor& col)
{
    return {col.red() / 255.0f, col.green() / 255.0f, col.blue() / 255.0f, col.alpha() / 255.0f};
}

void ApplyCurveEditorTheme(SCurveEditorPalette& palette, const QColor& colWindow)
{
    palette.m_vecWindow = ToVec4(colWindow);
    palette.m_vecBackground = ToVec4(colWindow.lighter(150));
    palette.m_vecGrid = (palette.m_vecBackground + palette.m_vecWindow) * 0.5f;
    palette.m_vecGrid.w = 1.0f;
    palette.m_vecCurveShadow = palette.m_vecWindow * 0.95f;
    palette.m_vecCurveShadow.w = 0.2f;
    // Half the grid is too dark to see on a dark theme: fall back to a light grey there.
    const OxaVec3 vecTangent = palette.m_vecGrid.GetXYZ() * 0.5f;
    palette.m_vecTangentLine = vecTangent.Length() < 0.5f ? OxaVec4(0.7f, 0.7f, 0.7f, 1.0f) : OxaVec4(vecTangent, 1.0f);
}

OxaVec4 CurveEditorCurveColor(const SCurveEditorPalette& palette, unsigned int uiFlags, bool bProfile,
                              bool bSecondDisplayFlag)
{
    if (!bProfile)
        return (uiFlags & 0x800) ? palette.m_vecCurveKindA : palette.m_vecCurveDefault;
    if (uiFlags & 0x10)
        return palette.m_vecCurveKindC;
    if (uiFlags & 0x10000)
        return {0.8f, 0.4f, 0.3f, 1.0f};
    if (uiFlags & 0x1000)
        return palette.m_vecCurveKindD;
    if (uiFlags & 0x20000)
        return palette.m_vecCurveKindE;
    return bSecondDisplayFlag ? palette.m_vecCurveDefault : palette.m_vecCurveKindB;
}

const QColor g_colSplineButtonDefault(157, 192, 113);
const QColor g_colSplineButtonAlternative(124, 149, 164);

QColor SplineButtonCurveColor(unsigned int uiFlags, bool bProfileDisplay, bool bEnabled)
{
    if (!bEnabled)
        return {150, 150, 150};
    if (bProfileDisplay)
    {
        if (uiFlags & 0x10)
            return {230, 180, 0};
        if (uiFlags & 0x10000)
            return {204, 102, 76};
        if (uiFlags & 0x1000)
            return {69, 106, 242};
        if (!(uiFlags & 0x40000))
            return g_colSplineButtonAlternative;
        return g_colSplineButtonDefault;
    }
    return (uiFlags & 0x800) ? QColor(180, 0, 180) : g_colSplineButtonDefault;
}

const OxaVec2 g_avecGenEdHotSpots[2] = {{-1.98f, -1.875f}, {1.98f, -1.875f}};

bool IsOverGenerationEditorHotSpot(const OxaVec2& vecView)
{
    for (const OxaVec2& vecCentre : g_avecGenEdHotSpots)
    {
        if ((vecView - vecCentre).Length() <= c_fGenEdHotSpotRadius)
            return true;
    }
    return false;
}
