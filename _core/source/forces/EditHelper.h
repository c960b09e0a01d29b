#pragma once
// CEditHelper: the handle the user drags in the 3D view to move and turn the selected vertices of a node.
// The vertex editor places it on its selection and links it; every later change of its transform is written
// into the editor as the live edit (its displacement and rotation since it was placed), which the node
// shows weighted by the soft selection until the drag ends. Each change also rewrites the vertex inspector
// (title and text) and marks the node for recompute, which applies the live edit.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"

class CEditHelperDef;
class CVertexEditor;

class CEditHelper : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // Translation and rotation properties, no scale.
        CEditHelper();
        ~CEditHelper() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Edit Helper"; }

        // The transform changed: unless the editor is placing the helper, writes the live edit and the inspector
        // ("Multiple" for several vertices; "Invalid selection", "Missing mesh" without a skin) and marks the
        // node dirty; rebuilds the property pane in any case. Nothing without an editor.
        void UpdateChildren(bool bFromParent) override;
        // Records the undo step "Vertex move" for the editor's node and takes the current transform as the
        // reference of the next live edit.
        void FinishManipulation() override;
        bool IsManipulationSubject() override { return false; }
        bool IsModelObject() override { return false; }
        bool IsSceneObject() override { return true; }
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}

        void SetVertexEditor(CVertexEditor* pEditor);
        CVertexEditor* GetVertexEditor() const;

    private:
        CEditHelperDef* m_pDef;
};
