#pragma once
// The cut-out editor's paint mask: where colour and section painting may apply, from the opacity image widened
// by a margin (negative: no limit).
#include "mesh_tools/CutoutEditorState.h"

// Rewrites state.m_vecPaintMask from the opacity bits (nWidth x nHeight, row-major) and the margin; an empty colour
// image leaves the mask as it is.
void SetOpacityMask(SCutoutEditorState& state, const std::vector<bool>& vecOpacity, int32_t nWidth, int32_t nHeight,
                    float fMargin);
