#pragma once
// Colours of the curve editor, the property pane's curve button and the generation editor, with the
// rules that pick a curve's colour from its property's option flags.
#include "oxacommon/OxaVector.h"

class QColor;

// The curve editor's palette, one for the whole program. The theme entries (background, window,
// grid, curve shadow, tangent line) are recomputed from the widget palette at the start of every
// paint; the values here are those before the first paint.
struct SCurveEditorPalette
{
        OxaVec4 m_vecBackground{0.98f, 0.98f, 0.98f, 1.0f};
        OxaVec4 m_vecWindow{0.85f, 0.85f, 0.85f, 1.0f};
        OxaVec4 m_vecGrid{0.5f, 0.5f, 0.5f, 0.1f};
        OxaVec4 m_vecVarianceBand{0.7f, 1.0f, 0.8f, 0.15f};
        OxaVec4 m_vecCurveShadow{0.5f, 0.5f, 0.5f, 0.2f};
        OxaVec4 m_vecReferenceCurve{0.3f, 0.3f, 0.3f, 0.15f};
        OxaVec4 m_vecMarkerLine{0.6f, 0.6f, 0.0f, 1.0f};
        OxaVec4 m_vecSelectionHalo{1.0f, 1.0f, 0.0f, 1.0f};
        OxaVec4 m_vecPointRing{0.0f, 0.0f, 0.0f, 0.5f};
        OxaVec4 m_vecControlPoint{0.0f, 0.85f, 0.0f, 1.0f};
        OxaVec4 m_vecControlPointHover{0.0f, 1.0f, 0.0f, 1.0f};
        OxaVec4 m_vecHandle{0.6f, 0.6f, 1.0f, 1.0f};
        OxaVec4 m_vecHandleHover{0.5f, 0.7f, 1.0f, 1.0f};
        OxaVec4 m_vecTangentLine{0.5f, 0.5f, 0.5f, 1.0f};
        OxaVec4 m_vecCurveKindA{180.0f / 255.0f, 0.0f, 180.0f / 255.0f, 1.0f};
        OxaVec4 m_vecCurveDefault{0.616f, 0.753f, 0.447f, 1.0f};
        OxaVec4 m_vecCurveKindB{0.49f, 0.588f, 0.647f, 1.0f};
        OxaVec4 m_vecCurveKindC{0.9f, 0.7f, 0.0f, 1.0f};
        OxaVec4 m_vecCurveKindD{69.0f / 255.0f, 106.0f / 255.0f, 242.0f / 255.0f, 1.0f};
        OxaVec4 m_vecCurveKindE{1.0f, 1.0f, 1.0f, 1.0f};
};
extern SCurveEditorPalette g_sCurveEditorPalette;

// Point sizes of the curve editor in pixels, before the display scale.
constexpr float c_fCurvePointHaloSize = 14.0f;
constexpr float c_fCurveHandleHaloSize = 11.0f;
constexpr float c_fCurvePointRingSize = 11.0f;
constexpr float c_fCurveHandleRingSize = 8.0f;
constexpr float c_fCurvePointSize = 9.0f;
constexpr float c_fCurveHandleSize = 6.0f;
constexpr float c_fReferenceCurvePointSize = 7.0f;

// Recomputes the theme entries from the widget palette's window colour, so the editor follows a
// light or a dark theme.
void ApplyCurveEditorTheme(SCurveEditorPalette& palette, const QColor& colWindow);

// Colour of the edited curve from its curve property's option flags: the profile curve (coloured by
// the first matching flag) or a parent-level curve. bSecondDisplayFlag is the editor's display flag
// that also draws the profile curve stippled.
OxaVec4 CurveEditorCurveColor(const SCurveEditorPalette& palette, unsigned int uiFlags, bool bProfile,
                              bool bSecondDisplayFlag);

// The curve button's two curve colours, near the editor's default and kind B colours.
extern const QColor g_colSplineButtonDefault;
extern const QColor g_colSplineButtonAlternative;
// Colour of the curve button's preview for the option flags of its first curve property.
QColor SplineButtonCurveColor(unsigned int uiFlags, bool bProfileDisplay, bool bEnabled);

// Generation editor colours.
constexpr OxaVec4 g_vecGenEdDragLine(0.75f, 1.0f, 1.0f, 1.0f);
constexpr OxaVec4 g_vecGenEdDragLineWrongSide(1.0f, 0.0f, 0.0f, 1.0f);
constexpr OxaVec4 g_vecGenEdSelection(1.0f, 1.0f, 0.0f, 1.0f);
constexpr OxaVec4 g_vecGenEdLink(0.6f, 0.65f, 0.6f, 1.0f);
constexpr OxaVec4 g_vecGenEdLabel(0.95f, 0.95f, 0.95f, 1.0f);
constexpr OxaVec4 g_vecGenEdFlow(0.3f, 0.5f, 0.65f, 1.0f);
constexpr OxaVec4 g_vecGenEdText(1.0f, 1.0f, 1.0f, 0.8f);

// Centres of the generation editor's two hot spots near the lower corners, in view coordinates.
extern const OxaVec2 g_avecGenEdHotSpots[2];
constexpr float c_fGenEdHotSpotRadius = 0.66f;
// True when a view position lies within the hot-spot radius of either centre.
bool IsOverGenerationEditorHotSpot(const OxaVec2& vecView);
