/*
 * Works out the texts and positions of the overlay and leaves the drawing to the caller. The
 * status lines and statistics rows are built from plain records, the frames, sliders and panels
 * from view sizes and the pixel ratio. Nothing is kept between calls; the only shared data are the
 * constant colours and the two tables of geometry kinds, which must agree with each other.
 */
#include "tree_window/OverlayLayout.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaFormat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
const OxaVec4 c_colStatusGrey(0.85f, 0.85f, 0.85f, 1.0f);
const OxaVec4 c_colWarningAmber(1.0f, 0.75f, 0.0f, 1.0f);
const OxaVec4 c_colProgressGreen(0.5f, 1.0f, 0.5f, 1.0f);
const OxaVec4 c_colCollisionGreen(0.1f, 0.75f, 0.1f, 1.0f);
const OxaVec4 c_colMemoryPink(1.0f, 0.75f, 1.0f, 1.0f);

// A panel row of the geometry kinds: its label, the record's kinds summed into it and whether the row shows
// the fronds' or the leaf meshes' post-processing. The record keeps each kind's count at its kind index and the
// kind's primitive beside it.
struct SStatisticsKindRow
{
        const char* m_szLabel;
        // -1 marks an unused second slot. The first slot must hold a real kind, because it is used
        // unchecked as the index of the row's primitive.
        int m_anKinds[2];
        int m_nPost; // 0 none, 1 fronds and fins, 2 leaf meshes
};
// The order here is the order in the panel. Every kind listed here also stands in
// c_anStatisticsTotalKinds; a kind added to one table alone would make the rows and the total
// disagree.
const SStatisticsKindRow c_aStatisticsKindRows[] = {
    {"branches:", {0, 1}, 0},       {"sub-d branches:", {3, -1}, 0}, {"caps:", {4, -1}, 0},
    {"sub-d caps:", {5, -1}, 0},    {"fronds/fins:", {6, -1}, 1},    {"leaf cards:", {7, 9}, 0},
    {"leaf meshes:", {8, 10}, 2},   {"zones:", {15, -1}, 0},         {"proxies:", {18, -1}, 0},
};
// The total's kinds; the geometry forces count as well.
const int c_anStatisticsTotalKinds[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 15, 18};

const char* PrimitiveName(int nPrimitive)
{
    return nPrimitive == 4 ? "tris" : "quads";
}
} // namespace

std::vector<SOverlayLine> BuildStatusLines(const SStatusState& state)
{
    std::vector<SOverlayLine> vecLines;
    // Exactly one of these three lines comes first, so the result is never empty: suspension hides
    // the progress, and the progress hides the timings. The notices further down are independent
    // of each other and can all appear together.
    if (state.m_bComputingSuspended)
        vecLines.push_back({"Computing disabled - press F11 to resume", c_colWarningAmber});
    else if (state.m_bComputeProgress)
        vecLines.push_back({state.m_strProgress, c_colProgressGreen});
    else
    {
        std::string strLine = FormatString("[%d cpu thread%s], ", state.m_nThreads, state.m_nThreads >= 2 ? "s" : "");
        if (state.m_bOrthographic)
            strLine += FormatString("Last Compute %4.2f ms (draw time %4.2f ms)", state.m_fComputeMs, state.m_fDrawMs);
        else
            strLine += FormatString("Last Compute %4.2f ms (draw time %4.2f ms), distance %4.2f", state.m_fComputeMs,
                                    state.m_fDrawMs, state.m_fDistance);
        vecLines.push_back({strLine, c_colStatusGrey});
    }
    if (state.m_bGrowthNotice)
        vecLines.push_back({"Growth disabled due to generator based geometry forces", c_colWarningAmber});
    // The cast cuts off the fraction, so 0.999 shows as 99% and 100% appears only once the
    // progress reaches 1.
    if (state.m_bStreaming)
        vecLines.push_back({FormatString("Streaming textures from disk (%d%%)...",
                                         static_cast<int>(state.m_fStreamingProgress * 100.0f)),
                            c_colProgressGreen});
    if (state.m_bConserveMemory)
        vecLines.push_back({"Conserve graphics card memory: on", c_colMemoryPink});
    if (state.m_bStitchPreviewNotice)
        vecLines.push_back({"Select a stitch in node editing mode to preview the texture blend", c_colWarningAmber});
    if (state.m_bCollisionRunning)
        vecLines.push_back({"Computing collision solution", c_colCollisionGreen, 2});
    if (state.m_bCollisionOffForGrowth)
        vecLines.push_back({"Collision disabled for growth", c_colWarningAmber, 2});
    if (!state.m_bAllGeometryVisible)
        vecLines.push_back({"Some geometry hidden by view menu options", c_colWarningAmber});
    return vecLines;
}

float DistanceToBoxCenter(const OxaVec3& vecEye, const OxaBox& box)
{
    OxaVec3 vecCenter(0.0f, 0.0f, 0.0f);
    const float afMin[3] = {box.m_vecMin.x, box.m_vecMin.y, box.m_vecMin.z};
    const float afMax[3] = {box.m_vecMax.x, box.m_vecMax.y, box.m_vecMax.z};
    bool bEmpty = false;
    // The negated comparison also treats NaN as empty, and the centre then stays at the origin.
    for (int i = 0; i < 3; ++i)
        bEmpty = bEmpty || std::fabs(afMin[i]) >= FLT_MAX || std::fabs(afMax[i]) >= FLT_MAX || !(afMin[i] <= afMax[i]);
    if (!bEmpty)
        vecCenter = (box.m_vecMin + box.m_vecMax) * 0.5f;
    return (vecEye - vecCenter).Length();
}

std::vector<SStatisticsRow> BuildStatisticsRows(const SModelStatistics& record, bool bSelection, int nFrondPost,
                                                int nLeafMeshPost)
{
    std::vector<SStatisticsRow> vecRows;
    for (const SStatisticsKindRow& row : c_aStatisticsKindRows)
    {
        int nCount = 0;
        for (const int nKind : row.m_anKinds)
            if (nKind >= 0)
                nCount += record.m_anKindCounts[nKind];
        // Tested before the post-processing is taken off, so a row whose polygons are all removed
        // by it still appears, with the value 0.
        if (nCount == 0)
            continue;
        std::string strSuffix = std::string(" ") + PrimitiveName(record.m_anKindPrimitives[row.m_anKinds[0]]);
        const int nPost = row.m_nPost == 1 ? nFrondPost : row.m_nPost == 2 ? nLeafMeshPost : 0;
        // The record holds counts from before post-processing. With 1000 fronds and a reduction of
        // 200, the model's row reads 800 "(after post)", while the selection's reads 1000 "(before
        // post)".
        if (nPost != 0)
        {
            strSuffix += bSelection ? " (before post)" : " (after post)";
            if (!bSelection)
                nCount -= nPost;
        }
        vecRows.push_back({row.m_szLabel, FormatThousands(nCount), strSuffix});
    }
    if (record.m_nForceVertices != 0)
        vecRows.push_back({"geometry forces:", FormatThousands(record.m_nForceVertices),
                           std::string(" ") + PrimitiveName(record.m_nTrianglesConstant)});

    // Summed from the record again rather than from the rows, whose values are already text. Bones
    // and cages are not part of it.
    int nTotal = record.m_nForceVertices;
    for (const int nKind : c_anStatisticsTotalKinds)
        nTotal += record.m_anKindCounts[nKind];
    if (!bSelection)
        nTotal -= nFrondPost + nLeafMeshPost;
    vecRows.push_back({"TOTAL:", FormatThousands(nTotal), "", 3});

    // Captured by reference, so the gap goes to the first of the counts below that is not zero:
    // without bones, the cages row gets it.
    bool bGap = true;
    auto addCount = [&](const char* szLabel, int nCount, const char* szSuffix) {
        if (nCount == 0)
            return;
        vecRows.push_back({szLabel, FormatThousands(nCount), szSuffix, 1, bGap});
        bGap = false;
    };
    addCount("bones:", record.m_nTotalB, "");
    addCount("cages:", record.m_nCageFaces, " quads");
    addCount("proxies:", record.m_nTotalA, "");
    return vecRows;
}

bool UsesSelectionStatistics(int nSelectedGenerators, bool bRootGeneratorSelected, int nOtherSelected)
{
    // With exactly one generator selected, only whether it is the root decides, and other selected
    // objects are ignored. Two generators use the selection record even if one of them is the
    // root.
    if (nSelectedGenerators == 1)
        return !bRootGeneratorSelected;
    return nSelectedGenerators > 0 || nOtherSelected != 0;
}

SSafeFrame ComputeSafeFrame(int nShotWidth, int nShotHeight, float fViewWidth, float fViewHeight)
{
    SSafeFrame frame;
    // The negated comparisons reject NaN sizes too, and the check keeps the divisions below from
    // dividing by zero.
    if (!(fViewWidth > 0.0f) || !(fViewHeight > 0.0f) || nShotWidth <= 0 || nShotHeight <= 0)
        return frame;
    const float rx = static_cast<float>(nShotWidth) / fViewWidth;
    const float ry = static_cast<float>(nShotHeight) / fViewHeight;
    // The side with the larger ratio fills the view and the other shrinks to keep the shot's
    // proportions. A 1920 x 1080 shot in a 1000 x 1000 view has ratios 1.92 and 1.08, so the frame
    // is 1000 x 562.5 and starts at y = 218.75.
    frame.m_fWidth = rx < ry ? fViewWidth * rx / ry : fViewWidth;
    frame.m_fHeight = ry <= rx ? fViewHeight * ry / rx : fViewHeight;
    frame.m_fX = (fViewWidth - frame.m_fWidth) * 0.5f;
    frame.m_fY = (fViewHeight - frame.m_fHeight) * 0.5f;
    return frame;
}

float GetSliderBaseHeight(int nLayout, float fSplitY, int nViewHeight)
{
    switch (nLayout)
    {
    case 1:
    case 2:
        return std::trunc(static_cast<float>(nViewHeight) * fSplitY);
    case 0:
    case 3:
        return static_cast<float>(nViewHeight) * 0.5f;
    default:
        return 0.5f;
    }
}

SSliderSpan ComputeLodSliderSpan(float d, float fBaseHeight)
{
    // Runs from 0 at d = 1 to 1 at d = 3. For a base height of 540, the top is 500 at d = 1 and
    // 500 * 1.375 = 687.5 at d = 2.
    const float t = (d - 1.0f) * 0.5f;
    return {35.5f * d, (fBaseHeight - 40.0f) * (1.0f + 0.75f * t)};
}

SWindPanelSpan ComputeWindPanelSpan(float d, float fBaseHeight, float fViewportTop, float fViewWidth,
                                    float fStrength, float fGustStrength)
{
    SWindPanelSpan span;
    const float T = std::trunc(65.0f * d);
    const float t = (d - 1.0f) * 0.5f;
    span.m_fColumnX = fViewWidth - 8.0f * d - 14.0f * d;
    span.m_fTop = fViewportTop - T - 0.9f * T - 5.0f;
    // Blends between two formulas by t: at d = 1 the bottom is the base height plus 8, at d = 3 it
    // is 216 whatever the base height.
    span.m_fBottom = (fBaseHeight + 8.0f * d) + t * ((16.0f * d + 24.0f) * d - (fBaseHeight + 8.0f * d));
    const float R = span.m_fTop - span.m_fBottom;
    span.m_fStrengthKnob = span.m_fBottom + R * fStrength;
    // The gust sits on top of the strength, so their sum can pass the end of the track: 0.7 and
    // 0.5 make 1.2, which is held at the top.
    span.m_fGustKnob = std::min(span.m_fBottom + R * (fStrength + fGustStrength), span.m_fTop);
    return span;
}

SLightmapViewRect ComputeLightmapViewRect(float fViewWidth, float fViewHeight, float fViewShare)
{
    SLightmapViewRect rect;
    rect.m_fMin = std::min(0.03f * fViewWidth, 0.03f * fViewHeight);
    const float fSide = 0.03f * fViewWidth < 0.03f * fViewHeight ? fViewWidth : fViewHeight;
    // In a 1000 x 800 view m_fMin is 24. A share of 1 gives 776, which leaves the same margin of
    // 24 at the far end of the shorter side; a share of 0 still gives 77.6.
    rect.m_fMax = (0.9f * fViewShare + 0.1f) * 0.97f * fSide;
    return rect;
}
