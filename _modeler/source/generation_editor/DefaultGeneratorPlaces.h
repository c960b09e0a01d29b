#pragma once
// Where a default generator of a node type belongs: the "Default generator" entries of the Add menus offer only
// the node types whose generators can grow below the generator that the new one would be linked under, so
// that an entry the user picks gives its geometry there instead of an empty box or one that only reports what
// it lacks.
class CGenerator;
class CNode;
class CTreeModel;

// The generator that a default generator added now would be linked under: with a selection, the first
// selected generator (in list order) whose type can carry children; without one, none. bUsable is false when
// generators are selected but none of them can carry children (nothing can be added then).
CGenerator* DefaultGeneratorParent(CTreeModel& model, bool& bUsable);

// Whether a generator of the node type (a template node) can grow below a generator of the parent's type; a
// null parent stands for a generator of its own, unlinked, as an Add with nothing selected makes it.
bool IsOfferedUnder(const CNode& type, const CNode* pParentType);
