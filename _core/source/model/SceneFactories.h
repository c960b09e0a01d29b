#pragma once
// The factories through which the tree model's objects are created for the document reader, the editors,
// the window commands and the model's own constructor: each builds the object, appends it to the model's
// list for its kind and does the bookkeeping the model relies on.
#include <string>

class CCollisionObject;
class CForceObject;
class CGeoCapture;
class CGenerator;
class CLink;
class CNode;
class CProjector;
class CSceneCamera;
class CTreeModel;

// A generator for the template node, appended to the model's generators, its force properties in step, and
// (with bRefreshAssetLists) every generator's asset properties listing the current assets. A reader of many
// generators refreshes the lists once after the last (RefreshGeneratorAssetLists): once per generator costs the
// square of their number.
CGenerator* CreateGenerator(CTreeModel* pModel, CNode* pTemplate, bool bRefreshAssetLists = true);
// Every generator's material, roughness and mesh lists list the current assets.
void RefreshGeneratorAssetLists(CTreeModel* pModel);
// A link from the source to the target (either may be none). Links already entering the target are
// recorded for undo and deleted first; the new link is appended even when the user declines that. A link
// that would close a cycle (the target is the source or one of its ancestors) is refused: null.
CLink* LinkGenerators(CTreeModel* pModel, CGenerator* pSource, CGenerator* pTarget);
// Whether pCandidate is pGenerator or lies above it in the model's links. Every generator is visited once, so
// a graph that already holds a cycle (a damaged file) still ends the walk.
bool IsGeneratorOrAncestor(const CTreeModel& model, const CGenerator* pCandidate, const CGenerator* pGenerator);
// A force of the kind, named "Force" (numbered when taken) and selected alone, unless bSelect is false (a force
// read from a file) or objects are being pasted.
CForceObject* CreateForceObject(CTreeModel* pModel, int nKind, bool bSelect = true);
// An unnamed, unselected sphere of radius 5 (height 10 for a capsule) at the origin.
CCollisionObject* CreateCollisionObject(CTreeModel* pModel);
CSceneCamera* CreateSceneCamera(CTreeModel* pModel);
// A projector of the shape (the "Shape:Type" item, limited to the items) with its full property set, named
// "Projector" (numbered when taken), appended to the model's projectors and, unless the active document is
// flagged, selected alone.
CProjector* CreateProjector(CTreeModel* pModel, int nShape);
// A "Mesh helper" capture tool with its buttons, appended and selected like a projector; it is never renamed,
// since the tree window creates them in buddy pairs of one name. It carries its placement hint from the start.
CGeoCapture* CreateGeoCapture(CTreeModel* pModel);

// The next candidate of a unique object name: a last word that is a decimal 32-bit integer is counted up,
// otherwise the word "2" is appended ("Force" -> "Force 2" -> "Force 3"). The count is done in 64 bits, so the
// largest 32-bit integer counts on past the 32-bit range.
std::string NextNumberedName(const std::string& strName);
