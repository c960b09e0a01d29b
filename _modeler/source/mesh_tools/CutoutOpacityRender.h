#pragma once
// GL side of the cut-out editor shared by its view and its opacity rendering: the straightened texture quad and
// the opacity image rendered off screen through the tree model's preview shader.
#include "mesh_tools/CutoutEditorState.h"

// Emits the texture quad: straightened (two strips over the tables) when bForceStraightened is set or the state is
// not in the straighten-edit tool, else the plain unit square. The caller binds texture and shader.
void DrawCutoutTextureQuad(const SCutoutEditorState& state, bool bForceStraightened);

// Renders material nMaterialId's adjusted opacity through the straightening at nSize rows (width
// trunc(nSize x aspect)) and thresholds it; with bApplyMask the mask overlay texture uiMaskTexture clears masked
// cells. Any failure (no material, no tree window, unusable Opacity map, invalid framebuffer) gives the empty image.
SCutoutOpacityImage RenderCutoutOpacity(const SCutoutEditorState& state, int nMaterialId, int nSize,
                                        bool bApplyMask, unsigned int uiMaskTexture);
