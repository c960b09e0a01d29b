#pragma once
// The layout of the tree window's 2-D overlay that needs no OpenGL: the status lines in the lower right corner,
// the rows of the polygon statistics panel, the screenshot safe frame and the spans of the LOD slider and the
// wind panel. Pixels of the view, origin at the lower left corner, y upward.
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaVector.h"

#include <string>
#include <vector>

struct SModelStatistics;

// One line of the overlay with its colour; nCopies > 1 prints it on top of itself to look heavier.
struct SOverlayLine
{
        std::string m_strText;
        OxaVec4 m_colText;
        int m_nCopies = 1;
};

// What the status lines show.
struct SStatusState
{
        bool m_bComputingSuspended = false;
        bool m_bComputeProgress = false;
        std::string m_strProgress;
        int m_nThreads = 1;
        bool m_bOrthographic = false;
        float m_fComputeMs = 0.0f;
        float m_fDrawMs = 0.0f;
        float m_fDistance = 0.0f; // eye to the centre of the model's box
        bool m_bGrowthNotice = false;
        bool m_bStreaming = false;
        float m_fStreamingProgress = 0.0f;
        bool m_bConserveMemory = false;
        bool m_bStitchPreviewNotice = false;
        bool m_bCollisionRunning = false;
        bool m_bCollisionOffForGrowth = false;
        bool m_bAllGeometryVisible = true;
};
// The lines from the bottom up.
std::vector<SOverlayLine> BuildStatusLines(const SStatusState& state);
// The distance from the eye to the box's centre; to the origin for a box that is empty or reaches the float limits.
float DistanceToBoxCenter(const OxaVec3& vecEye, const OxaBox& box);

// One row of the statistics panel: the label right-aligned, the value left of its suffix ("" for none); the
// value prints twice (plain, then with its suffix), a blank row before a row with m_bGapBefore.
struct SStatisticsRow
{
        std::string m_strLabel;
        std::string m_strValue;
        std::string m_strSuffix;
        int m_nLabelCopies = 1;
        bool m_bGapBefore = false;
};
// The panel's rows of the record: bSelection for the selection record; the post-processing reductions of fronds
// and fins and of leaf meshes (already 0 where the levels of detail make them not apply).
std::vector<SStatisticsRow> BuildStatisticsRows(const SModelStatistics& record, bool bSelection, int nFrondPost,
                                                int nLeafMeshPost);
// "POLYGONS - MODEL" or "POLYGONS - SELECTED": the selection record unless nothing is selected, or exactly the
// root generator is.
bool UsesSelectionStatistics(int nSelectedGenerators, bool bRootGeneratorSelected, int nOtherSelected);

// The screenshot safe frame of a W x H shot in a w x h view: a zero frame for an empty view or shot.
struct SSafeFrame
{
        float m_fX = 0.0f;
        float m_fY = 0.0f;
        float m_fWidth = 0.0f;
        float m_fHeight = 0.0f;
};
SSafeFrame ComputeSafeFrame(int nShotWidth, int nShotHeight, float fViewWidth, float fViewHeight);

// The base height Hb of both slider controls by the view's layout and vertical split fraction.
float GetSliderBaseHeight(int nLayout, float fSplitY, int nViewHeight);
// The LOD slider's bottom and top for the pixel ratio d.
struct SSliderSpan
{
        float m_fBottom = 0.0f;
        float m_fTop = 0.0f;
};
SSliderSpan ComputeLodSliderSpan(float d, float fBaseHeight);
// The wind panel: its bottom and top, and the strength and gust-strength knobs (the gust knob never above the
// top) for the wind strength and the gust strength value.
struct SWindPanelSpan
{
        float m_fBottom = 0.0f;
        float m_fTop = 0.0f;
        float m_fColumnX = 0.0f;
        float m_fStrengthKnob = 0.0f;
        float m_fGustKnob = 0.0f;
};
SWindPanelSpan ComputeWindPanelSpan(float d, float fBaseHeight, float fViewportTop, float fViewWidth,
                                    float fStrength, float fGustStrength);

// The lightmap layout view's square: from (m, m) to (e, e) with m = min(0.03 w, 0.03 h) and e the shorter side's
// share 0.97 (0.9 v + 0.1) for the "Viewport:Lightmap view %" value v.
struct SLightmapViewRect
{
        float m_fMin = 0.0f;
        float m_fMax = 0.0f;
};
SLightmapViewRect ComputeLightmapViewRect(float fViewWidth, float fViewHeight, float fViewShare);
