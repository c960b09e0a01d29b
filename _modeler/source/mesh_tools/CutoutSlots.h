#pragma once
// The cut-out editor's three slots: saving writes the built cut-out geometry and the editing settings that produced
// it into one level of the mesh record, loading copies a level's settings back into the editor state. Both work on
// the state record and the form values alone, so the dialog's load and save buttons only pass their widgets'
// values in, show what comes back, and refresh their previews and status line.
#include "mesh_tools/CutoutEditorState.h"

#include <QString>

// What a load gives the form to show.
struct SCutoutSlotLoad
{
        // The form values passed in with the level's sliders (value x 10000, truncated), style and two-sidedness.
        SCutoutFormValues m_form;
        // The section button's text: "Section [1]" (the state's section index is left as it was).
        QString m_strLayerText;
};

// Saves the editor into level nLod (0 High, 1 Med, 2 Low) of pMesh: records the undo step "edit mesh" on pAssets,
// builds the mesh, makes the record embedded (every level's file name emptied, FixWinding and FlipNormals cleared),
// stores the settings and the geometry (vertices, back-side copies when form.m_bDoubleSided, triangles, section
// weights, frame vectors, anchors, bounds and scale), then lets the library and the model take the new geometry
// up and asks for a mesh-pane refresh. Leaves the state unmodified and without a pending mismatch; the caller
// refreshes its previews and rebuilds its status line. Does nothing for a null mesh or a level it does not have.
void SaveCutoutSlot(SCutoutEditorState& state, const SCutoutFormValues& form, CAssets* pAssets, CAssets::SMesh* pMesh,
                    int nLod);

// Loads level nLod of pMesh into the editor: first brings the level to the editor's invariants (an odd last anchor
// point dropped, the anchor ID and side lists cut or padded with ID 1 and side 0, the colour and section images
// made squares of the colour image's side, 256 without one, and triangles naming a missing vertex dropped), then
// copies pivot, mask, colours, sections, angle, points, anchors and straighten curve into the state, arms the
// mismatch check of the next ten rebuilds, resets zoom and pan and clears the modified flag. The caller holds its
// updates blocked while it shows the returned values, then runs its material change. A null mesh or a level it
// does not have changes nothing and gives the form back unchanged.
SCutoutSlotLoad LoadCutoutSlot(SCutoutEditorState& state, const SCutoutFormValues& form, CAssets::SMesh* pMesh,
                               int nLod);

// Brings one level to the invariants LoadCutoutSlot relies on (see there).
void RepairCutoutSlot(SMeshLod& lod);
