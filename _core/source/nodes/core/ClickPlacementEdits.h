#pragma once
// The freehand pane's edits of the click placements stored on a node (its rows are the placements in click order).
// Each edit invalidates the node, so that its children are placed again, and requests a redraw; rows outside the
// list are ignored.
#include <vector>

class CNode;

void ClearClickPlacements(CNode& node);
void RemoveClickPlacements(CNode& node, const std::vector<int>& vecRows);
// A group outside 1 ... 10 changes nothing.
void SetClickPlacementGroup(CNode& node, const std::vector<int>& vecRows, int nGroup);
