#pragma once
// The control-point objects of a node's hand-drawn chain, shared by the node types whose spine is drawn by hand:
// making or reusing one object per record point, listing new ones in the tree model, and linking a chain of
// cubic Bezier segments (knots at 0, 3, 6, ..., each with an outgoing handle after it and an incoming handle
// before the next knot).
#include <cstddef>
#include <functional>
#include <vector>

class CControlPoint;
class CNode;
class CTreeModel;

// Gives vecPoints one object for each of n points. At an unchanged count the objects are reused; otherwise the
// owner's old points leave the model's list (CTreeModel::RemoveControlPoints, which has the owner free them)
// before new ones are made, so no stale point is drawn or dragged with an index past the new count. fnPlace fills
// each object (reused or new); new objects are then listed in the model. Answers whether new objects were made.
bool MakeControlPointObjects(CNode& owner, CTreeModel* pModel, std::vector<CControlPoint*>& vecPoints, size_t n,
                             const std::function<void(size_t, CControlPoint&)>& fnPlace);

// Roles and links of a chain: point m is a knot for m mod 3 = 0, the outgoing handle of knot m - 1 for 1 and the
// incoming handle of knot m + 1 for 2. The previous point is set for knots and outgoing handles, the next point
// for knots and incoming handles; the previous and next knots are those three places before and after the
// point's own knot; each only when that point exists.
void LinkControlPointChain(const std::vector<CControlPoint*>& vecPoints);

// A drawn spine keeps the shape it was drawn with: outside document loading and snapshot restoring, the node's own
// edit of its perturbance record turns perturbance off (2) and its "allow forces" edit is switched off; its roll
// edit becomes 0; the position on the parent and the turn lose their offsets, so the spine starts where its stroke
// starts. The records are the node type's own numbers.
void KeepDrawnSpineShape(CNode& node, int nPerturbanceRecord, int nRollRecord);
