#pragma once
// Straightening of the cut-out editor's texture band: the curve fit and its three sampled tables, the mapping from
// straightened space to texture space and the UV warnings (triangles across which linear interpolation of texture
// coordinates misrepresents the straightened texture).
#include "mesh_tools/CutoutEditorState.h"

// Width over height of the material's texture in the active tree window's library: the Color map's pixel size
// when it is enabled and loaded, else the Opacity map's, else 1 (also without material or tree window).
float CutoutTextureAspect(const CAssets::SMaterial* pMaterial);

// Rebuilds the three tables and m_fStraightenAspect for a texture of the given aspect and moves the width handle
// back onto the perpendicular at the curve's start.
void UpdateStraighten(SCutoutEditorState& state, float fTextureAspect);

// Fits a cubic through the four points (at parameters 0, 1/4, 3/4, 1) and samples it at 32 entries of equal arc
// length into vecTable; the curve's length goes to *pLength when given.
void SampleStraightenCurve(const OxaVec3 avPoints[4], std::vector<OxaVec3>& vecTable, float* pLength = nullptr);

// The texture-space position of a straightened position (u and v taken within [0, 1]).
OxaVec3 StraightenedToTexture(const SCutoutEditorState& state, float fU, float fV);

// True when a triangle of the refined mesh (else the base mesh) is flagged at the state's warning level; the flagged
// triangles' indices go to *pFlagged when given, in mesh order.
bool FindUVWarnings(const SCutoutEditorState& state, std::vector<int>* pFlagged = nullptr);
