#pragma once
// OxaTransform: gives a property container a placement in space. Translation, rotation (axis and angle in
// degrees) and scale live in ordinary properties, so they show in the property pane, are saved and take
// part in undo; the local matrix T * R * S is derived from them on demand and cached. Always the base of
// OxaNode / OxaDisplayObject; an object gets the properties only when its constructor asks for them.
#include "oxacommon/OxaPropertyContainer.h"

class OxaTransformDef;
struct OxaMatrix4;
struct OxaVec3;
struct OxaVec4;

class OxaTransform : public OxaPropertyContainer
{
    public:
        // Slots of the transform properties; a slot is null when its group was not created.
        enum ETransformProperty : int
        {
            eTranslationX,
            eTranslationY,
            eTranslationZ,
            eResetTranslation,
            eAxisX,
            eAxisY,
            eAxisZ,
            eAngle,
            eResetRotation,
            eScaleX,
            eScaleY,
            eScaleZ,
            eScaleUniform,
            eResetScaling,
            eTransformPropertyCount
        };

        OxaTransform();
        ~OxaTransform() override;

        void PropertiesChanged() override; // marks the matrix for rebuilding when a transform property changed
        void OnPropertyAction(OxaProperty* pProperty) override; // the three reset buttons, each an undo step
        std::string GetPropertyTooltip(OxaProperty* pProperty) override { return {}; }
        bool IsActionProperty(OxaProperty* pProperty) override; // exactly the three reset buttons

        // Consulted by the transform manipulator when it manipulates exactly this one object.
        virtual bool HasManipulationOverride() { return false; }
        // The manipulators of the 3D view skip objects that answer false.
        virtual bool IsManipulable() { return true; }
        // Passes a changed transform on; called whenever the matrix may have changed.
        virtual void UpdateChildren(bool bFromParent) {}
        // Objects that must never carry a local matrix (nodes, generators) answer false.
        virtual bool HasLocalMatrix() { return true; }
        // Consulted after a node manipulation ends.
        virtual bool IsManipulationSubject() { return true; }
        // Whether the translation rows may move the object (the property pane hides them otherwise).
        virtual bool CanTranslate() { return true; }
        // Whether a gizmo drag of the object records an undo step at its press.
        virtual bool WantsManipulationUndo() { return true; }

        // Creates the rotation properties, and the translation and scale groups when asked; called once by
        // the constructors of concrete classes.
        void CreateTransformProperties(bool bWithTranslation, bool bWithScale);
        // Brings the local matrix up to date and copies it into matOut. Null (and matOut untouched) for an
        // object without a local matrix.
        const OxaMatrix4* GetMatrix(OxaMatrix4& matOut);
        void SetTranslation(const OxaVec3& vecTranslation);
        // Axis and angle in degrees; the axis is normalised, and a zero axis stands for the X axis.
        void SetRotation(const OxaVec4& vecAxisAngle);
        // Per-axis scale times the uniform scale; (1, 1, 1) without scale properties.
        OxaVec3 GetScale();
        // Decomposes the matrix into the properties; shears and mirrorings are lost (the next GetMatrix
        // rebuilds T * R * S from the properties).
        void SetMatrix(const OxaMatrix4& mat);

        // The translation properties, (0, 0, 0) without them.
        OxaVec3 GetTranslation();
        // The rotation properties: axis as stored and angle; (1, 0, 0, 0) without them.
        OxaVec4 GetRotation();

        OxaProperty* GetTransformProperty(ETransformProperty eSlot) const;

    protected:
        void MarkMatrixDirty();

    private:
        float ReadSlot(ETransformProperty eSlot);
        void WriteSlot(ETransformProperty eSlot, float fValue);
        void DeliverPendingChanges();

        OxaTransformDef* m_pTransformDef;
};
