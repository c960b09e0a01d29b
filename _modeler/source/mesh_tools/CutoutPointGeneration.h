#pragma once
// Generating the cut-out outline from the material's opacity: slices (rows of side points, optionally with a
// centre line) or adaptive (the convex border of the opaque texels, simplified, pushed off and shrunk onto them).
#include "mesh_tools/CutoutEditorState.h"

// Renders the opacity as seen through the straightening at nSize rows, optionally through the painted mask.
using CutoutOpacityRenderer = std::function<SCutoutOpacityImage(int nSize, bool bApplyMask)>;

// True when the segment from a to b touches an opaque texel of the image (the far end's texel is not examined).
bool CutoutSegmentBlocked(const SCutoutOpacityImage& image, const OxaVec3& a, const OxaVec3& b);

// The point budget of a "Point density" value (0 to 10000), in single precision.
int CutoutPointBudget(int nDensity);

// Replaces the outline points (and possibly the pivot) from the two images fnRender gives (128 and 512 rows),
// resets the mask and sets m_bModified. An empty image changes no point. The caller unchecks "Mirror" first and
// rebuilds the mesh afterwards.
void GenerateCutoutPoints(SCutoutEditorState& state, bool bSlices, bool bCenter, int nDensity,
                          const CutoutOpacityRenderer& fnRender);
