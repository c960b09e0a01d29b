#pragma once
// The check that a node's vertex edits are lost only when the vertex count changes under them: a first build
// with edit data makes the editor and loses nothing, a second build of the same mesh keeps the edits, and edits
// made for another vertex count (a stand-in mesh of three vertices) are reset by the next build, reported once,
// while the build goes on with the node's own mesh.
#include <functional>

class CNode;

// fnLostReports counts the "vertex edits lost" reports the node's generator holds. The node must be computed
// and its group 0, level 0 skin must have more than three vertices.
void ExpectVertexEditsLostOnlyWhenTheCountChanges(CNode& node, const std::function<int()>& fnLostReports);
