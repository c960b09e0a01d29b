#pragma once
// OxaPropertyContainer: base of every object with properties. Owns an ordered list of properties
// (creation order), creates them by type code, finds them by exact name and receives their change
// notifications lazily: a store marks the container dirty and the next read of any notifying
// property runs PropertiesChanged once; storing into an action property runs OnPropertyAction at
// once. Also declares the hooks that the scene graph, the views and the property pane rely on.
#include "oxacommon/OxaPlugin.h"

#include <string>
#include <vector>

class OxaProperty;
class OxaPropertyContainerDef;
class OxaTexture;
class OxaXMLInterface;
struct OxaVec4;

class OxaPropertyContainer : public OxaPlugin
{
    public:
        // Bits of NotifyPropertyChanged's mode.
        enum ENotifyMode : int
        {
            eNotifyChanged = 1, // mark dirty and the property changed
            eNotifyDirty = 2,   // mark dirty
            eNotifyAction = 4,  // run OnPropertyAction for an action property
        };

        OxaPropertyContainer();
        // Stops notification, then destroys every property in list order (without Release).
        ~OxaPropertyContainer() override;

        void Release() override; // Release on every property, in list order

        // Graphics resources, once an OpenGL context exists / before it goes.
        virtual void InitGraphics() {}
        virtual void ReleaseGraphics() {}
        virtual void ApplyDrawColor() {}
        virtual OxaTexture* GetIcon() { return nullptr; }
        virtual std::string GetTypeName() { return GetClassName(); }
        virtual const OxaVec4* GetDisplayColor(); // one colour per class; opaque white here
        // The extent as four floats (minimum x, minimum y, maximum x, maximum y); empty here:
        // (FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX).
        virtual OxaVec4 GetBounds();

        virtual void SetSelected(bool bSelected);
        bool IsSelected() const;
        virtual bool IsFlagged() const;
        virtual void SetFlagged(bool bFlagged);

        virtual bool ExecuteCommand(const std::string& strCommand, void* pArgument) { return false; }
        virtual const std::vector<std::string>& GetCommandNames(); // a static empty list

        virtual SGuid GetClassGuid() const = 0;
        virtual std::string GetClassName() const = 0;
        virtual std::string GetHelpDocument() { return {}; }
        virtual bool IsAnimating() { return false; } // true keeps the view redrawing

        virtual void SaveXml(OxaXMLInterface& xml) {}
        virtual void LoadXml(OxaXMLInterface& xml) {}

        // Applies the container's changed properties (test IsChanged on them); runs on the first read
        // after a store.
        virtual void PropertiesChanged() {}
        // Reacts to a store into an action property.
        virtual void OnPropertyAction(OxaProperty* pProperty) {}
        // Appends the property to the list; true. Subclasses may refuse (false).
        virtual bool InsertProperty(OxaProperty* pProperty);
        // Removes and destroys a property of this container (an interpolated colour together with its
        // companions). Null, or a property that this container does not hold, only warns.
        virtual void DeleteProperty(OxaProperty* pProperty);
        virtual std::string GetPropertyTooltip(OxaProperty* pProperty);
        virtual std::string GetPropertyFileFilter(OxaProperty* pProperty) { return {}; }
        virtual bool IsActionProperty(OxaProperty* pProperty) { return false; }
        virtual bool IsPropertyVisible(OxaProperty* pProperty) { return true; }
        // The name of one UV area of a material, for the rows that show a texture-map choice; false when the
        // container knows no asset library or the material has no such area.
        virtual bool GetUvAreaName(int nMaterialId, int nAreaIndex, std::string& strName) { return false; }

        // Creates a property of the type code (10: an OxaInterpColorProperty with its three companions),
        // appends it and answers it; null when InsertProperty refuses it. Names are not checked for
        // uniqueness here. Curve and UV-patch properties come from OxaSysApp::CreateProperty.
        OxaProperty* AddProperty(const std::string& strName, int nType, bool bSaved);
        // The first property in list order whose GetName (GetDisplayName) equals the text, or null.
        OxaProperty* FindProperty(const std::string& strName) const;
        OxaProperty* FindPropertyByDisplayName(const std::string& strDisplayName) const;
        int GetPropertyCount() const;
        OxaProperty* GetProperty(int nIndex) const;
        // Keeps FindProperty exact after a property owned by this container changed its name (OxaProperty::SetName
        // calls it); the property need not be in the list yet.
        void PropertyRenamed(const std::string& strOldName, const std::string& strNewName);
        // Moves a property of this container to the list position (clamped to the list), the ones between
        // shifting by one; false when the container does not hold it.
        bool MoveProperty(OxaProperty* pProperty, int nIndex);

        // The change entry point of the property setters; see ENotifyMode.
        void NotifyPropertyChanged(int nMode, OxaProperty* pProperty);
        // Runs PropertiesChanged now, dirty or not, and then clears the dirty flag and the changed flags of all
        // properties; does nothing while PropertiesChanged is already running further up the call stack.
        void RunChangePass();

        bool IsDirty() const;
        bool IsApplyingChanges() const;
        bool IsBeingDestroyed() const;

    private:
        friend class OxaProperty;
        // The lazy apply step of a property read: when dirty, runs PropertiesChanged once (unless it is
        // already running) and clears the changed flags of all properties.
        void ApplyPendingChanges();

        OxaPropertyContainerDef* m_pDef;
};
