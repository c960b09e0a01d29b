#pragma once
// The one test of whether a node carries edits that clearing them discards, shared by the model's clearing of
// node edits and the generation editor's node commands.
class CNode;

// True when the node has property edits, freehand edits (bends, paint, trims) or a hand-drawn shape.
bool NodeHasClearableEdits(const CNode& node);
