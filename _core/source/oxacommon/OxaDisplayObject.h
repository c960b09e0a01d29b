#pragma once
// OxaDisplayObject: the base of everything that lives in a tree's scene and can be shown in the 3D view.
// Adds to the transform a place in the scene graph (a parent and an ordered list of children, linked
// without cycles and never owned), the hidden and concealed display states, a local bounding box, a world
// matrix stored by the view, walks over the graph, and the hooks through which the view draws, frames and
// manipulates objects without knowing their classes. GUI thread only.
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaNode.h"

#include <vector>

class OxaDisplayObjectDef;
struct SViewportCamera;
// What the view hands to Draw is its viewport's camera record (Oxa3dCamera.h).
using SViewState = SViewportCamera;

class OxaDisplayObject : public OxaNode
{
    public:
        OxaDisplayObject();
        // Detaches from the parent (unless asked not to) and leaves the children alive with no parent.
        ~OxaDisplayObject() override;

        // (0.5, 0.75, 1, 1); (0.75, 0.87, 1, 1) while hidden or concealed.
        const OxaVec4* GetDisplayColor() override;
        // Passes the change on to every child, in list order.
        void UpdateChildren(bool bFromParent) override;

        // Display flags: hidden (the user's hide command, saved with the object) and concealed (the
        // isolate command); drawing, collecting and bounds skip both.
        virtual void SetHidden(bool bHidden);
        virtual void ToggleHidden();
        virtual bool IsHiddenOrConcealed();
        virtual bool IsHidden();
        // A hidden or concealed object answering true is skipped with its whole subtree.
        virtual bool IsExcluded() { return false; }
        virtual void SetConcealed(bool bConcealed);
        virtual bool IsConcealed();
        // Whether the object belongs to the tree's geometry for framing and bounds.
        virtual bool IsModelObject() { return true; }
        // Two vectors the view scales and transforms when it zooms onto the selection.
        virtual void GetFramingVectors(OxaVec3& vecA, OxaVec3& vecB);
        virtual bool IsSceneObject() { return false; }
        // Unless nPass is non-zero: a cube from (-1, -1, -1) to (1, 1, 1).
        virtual void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag);
        // Unless nPass is non-zero: the corner marks of the bounding box. Called for selected objects only.
        virtual void DrawSelection(int nFlags, int nPass, SViewState* pViewState);
        // Called after the object and its children were drawn.
        virtual void AfterDrawSubtree() {}
        // The view's world-matrix walk and AccumulateWorldBounds do not descend below such an object.
        virtual bool IsTraversalLeaf() { return false; }
        // Called once per viewport for every object of the view's display list.
        virtual void DrawInViewport(SViewportCamera* pViewport) {}
        // Called when an interactive manipulation of the object ends.
        virtual void FinishManipulation() {}
        // A triangle strip over the unit square with red, green, blue and cyan corners.
        virtual void DrawUnitQuad();
        // Makes newParent the parent. Refuses (with a warning) a link that would make the object its own
        // ancestor. Without bRelink only the parent pointer is cleared, for callers that take the object out
        // of the old parent's list themselves; a non-null parent is always linked both ways.
        virtual void LinkTo(OxaDisplayObject* pNewParent, bool bRelink);
        virtual bool IsHandleObject() { return false; }
        // Called after the children list or the parent link changed.
        virtual void OnHierarchyChanged() {}
        virtual bool IsCollectedWhenSelected() { return false; }
        // The world matrix stored by the view; the identity when none was stored.
        virtual OxaMatrix4 GetWorldMatrix();
        // The parent's world matrix; the identity without a parent.
        virtual OxaMatrix4 GetOwnerMatrix();
        // Whether the object's properties are expressed in an owner frame although it has no parent.
        virtual bool HasOwnerMatrix() { return false; }
        virtual int GetDrawOrder() { return 4; }
        virtual bool IsNode() { return false; }
        // Objects that move themselves along the pick ray while dragged.
        virtual void Drag(const OxaVec3& vecPosition, const OxaVec3& vecLook, bool bFlag, OxaDisplayObject* pTarget,
                          const OxaVec3& vecRayOrigin, const OxaVec3& vecRayEnd)
        {
        }
        // Whether the manipulator moves the object along the pick ray (Drag) while it is dragged.
        virtual bool CanDrag() { return false; }
        // Whether the view's automatic placement (a click with "T" held) may put the object at the picked point,
        // and the object's preparation before it is put there.
        virtual bool CanPlaceAtPoint() { return true; }
        virtual void PreparePlaceAtPoint() {}
        // Called before each drag step, before the manipulator sets the step's translation.
        virtual void BeginDragStep() {}

        // Appends the child (or puts a handle object first, unless a document is loading) and links it.
        void AddChild(OxaDisplayObject* pChild);
        // Links the child like AddChild and then moves its entry to position nIndex of the children list
        // (the end when nIndex is beyond it), so that related children can be kept next to each other.
        void InsertChild(OxaDisplayObject* pChild, size_t nIndex);
        // Takes a child's entry out of the children list and leaves the child as it is: for a child that is
        // about to be deleted while it keeps its parent link (SetKeepParentLinkOnDestroy).
        void DropChildEntry(OxaDisplayObject* pChild);
        OxaDisplayObject* GetParent() const;
        const std::vector<OxaDisplayObject*>& GetChildren() const;

        // Stored only for objects with a local matrix; marks the world matrix as stored in any case.
        void SetWorldMatrix(const OxaMatrix4& mat);
        bool HasStoredWorldMatrix() const;

        const OxaBox& SetBoundingBox(const OxaBox& box);
        const OxaBox& GetBoundingBox() const;
        // The largest distance of a box corner from the origin; 0 for an invalid box, FLT_MAX at first.
        float GetBoundingRadius() const;

        // Set by code that deletes whole branches: the destructor then leaves the parent's list alone.
        void SetKeepParentLinkOnDestroy(bool bKeep);

        // Appends the object and its descendants, depth first in list order. With bSkipHidden hidden or
        // concealed objects are left out (and their subtree too when they are excluded).
        void CollectObjects(std::vector<OxaDisplayObject*>& vecOut, bool bSkipHidden);
        // Appends the object and every descendant whose selection flag is set, depth first.
        void CollectSelected(std::vector<OxaDisplayObject*>& vecOut);
        void SetSelectedRecursive(bool bSelected);
        // The bounding box through the chain of local matrices (not the stored world matrices).
        OxaBox GetWorldBounds(bool bIncludeOrigin);
        // Grows the accumulator by the visible model objects of the subtree, in world space.
        void AccumulateWorldBounds(OxaBox& boxAccumulator, bool bIncludeOrigin, OxaMatrix4 matParentWorld);

        // The 24 segments (start, end pairs) of the corner marks: at each corner three segments along the
        // box edges, one tenth of the extent long, pointing inwards. Empty for an invalid box.
        static std::vector<OxaVec3> GetCornerMarks(const OxaBox& box);

    private:
        // The local matrix, or the identity for objects without one.
        OxaMatrix4 GetLocalMatrix();
        bool IsAncestor(const OxaDisplayObject* pObject) const;
        void RemoveChildEntry(OxaDisplayObject* pChild);

        OxaDisplayObjectDef* m_pDisplayDef;
};
