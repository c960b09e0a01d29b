// The hand-drawn strokes, click placing and trimming strokes of the 3D view as the mouse input and the pick pass
// reach them: the start and completion of a trimming stroke, a stroke point, the pick of a press with the Space
// tool and the commit of vertex edits after a gizmo drag. They take nothing yet.
#include "tree_window/3d_display_system/3dDisplaySystem.h"

void C3dDisplaySystem::BeginTrimStroke()
{
}

void C3dDisplaySystem::EndTrimStroke()
{
}

void C3dDisplaySystem::AddStrokePoint()
{
}

void C3dDisplaySystem::ServeStrokePick()
{
}

void C3dDisplaySystem::CommitVertexEdits()
{
}
