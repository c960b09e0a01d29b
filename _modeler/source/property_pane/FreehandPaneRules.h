#pragma once
// The decisions of the freehand pane that need no widget: which message a page shows instead of its controls,
// where the bend cursor buttons move, what "More" and "Fewer" store as curve-fit scalar, and how a click
// placement reads in the click list. The pane calls them; the tests check them headless.
#include <QString>

struct SClickPlacement;

// The pages of the freehand pane's stack, in page order.
enum EFreehandPage : int
{
    eFreehandPageDisplacement = 0,
    eFreehandPageFeatures,
    eFreehandPageColors,
    eFreehandPageBend,
    eFreehandPageHandDraw,
    eFreehandPageVertexEdit,
    eFreehandPageClickPlace,
    eFreehandPageTrim,
    eFreehandPageCount
};

// What the pane knows of the model and the node under edit when it decides its message.
struct SFreehandModeFacts
{
        int m_nPage = eFreehandPageDisplacement; // the page of the checked mode button
        bool m_bGrowth = false;                  // the model's timeline drives growth
        bool m_bHasNode = false;                 // a node is under edit
        bool m_bCanDisplace = false;
        bool m_bCanHoldFeatures = false;
        bool m_bCanPaintColors = false;
        bool m_bComputesVertexColors = false; // the model computes vertex colours
        bool m_bCanBend = false;
        bool m_bHasEditableGeometry = false;
};

struct SFreehandModeMessage
{
        QString m_strText;          // empty: no message, the page is usable
        bool m_bRefreshPage = true; // the page's controls are loaded from the manipulator and the node
};

// The message of the pane for the facts. Growth blocks every page (and no page is refreshed); a missing node
// blocks every page but Hand Draw, Click Place and Trim, which work without one.
SFreehandModeMessage FreehandModeMessage(const SFreehandModeFacts& facts);

// The bend cursor after "Undo last bend" (step -1) or "Redo" (step +1): within 0 and the bend count.
int SteppedBendIndex(int nIndex, int nCount, int nStep);

// The value "More" (bMore) or "Fewer" stores in the curve-fit scalar property: the effective scalar becomes 1.5
// or 0.5 times what it was, while the node's own offset (effective minus value) stays.
double ScaledCurveFitValue(double dEffective, double dValue, bool bMore);

// The click list's row for a click placement.
QString ClickRowText(const SClickPlacement& sClick);

// A slider position for a setting in 0..1 (rounded), and the setting back from a position (clamped to 0..1).
int SliderPositionOf(float fSetting, int nMaximum);
float SettingOfSlider(int nPosition, int nMaximum);
