#pragma once
// Building the cut-out mesh from the editor's points: mirroring, the optional snap pass, Delaunay triangulation,
// culling by the painted mask and by the opacity image, refinement ("Triangular", "Split", "Grid") and welding;
// and the status line that follows every rebuild.
#include "mesh_tools/CutoutEditorState.h"

// Builds the mesh into vecVertices (straightened space, z = 0) and vecIndices (three per triangle), both emptied
// first. Refreshes the straighten tables and writes the state's base and refined meshes; the points stay as they are.
void BuildCutoutMesh(SCutoutEditorState& state, const SCutoutFormValues& form, std::vector<OxaVec3>& vecVertices,
                     std::vector<int>& vecIndices);

// The status line after a rebuild and the style sheet of its label.
struct SCutoutStatus
{
        QString m_strText;
        QString m_strStyleSheet;
};

// One rebuild as the dialog's UpdateMesh runs it (without the blocking flag and the repaint): builds the mesh,
// counts the mismatch against level state.m_nLod of pMesh (null: no comparison), copies the "UV warnings" level
// into the state and composes the status line with its warnings.
SCutoutStatus UpdateCutoutMesh(SCutoutEditorState& state, const SCutoutFormValues& form, const CAssets::SMesh* pMesh);
