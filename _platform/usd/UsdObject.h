#pragma once
// Handles on what a stage holds: prims, attributes and relationships. A handle is cheap to copy and does not keep
// its stage alive; a default handle, one on a released stage and one made at an invalid path are invalid, and every
// call on an invalid handle does nothing and answers false (or an invalid handle). Authoring calls on valid handles
// that cannot be honoured (a value of the wrong type, a bad name) post one warning each.
#include "usd/SdfPath.h"
#include "usd/SdfValueTypes.h"
#include "usd/TfToken.h"
#include "usd/UsdSpecs.h"

#include <memory>
#include <string>

class UsdStage;
class UsdPrim;
class UsdAttribute;
class UsdRelationship;

class UsdObject
{
    public:
        UsdObject() = default;

        bool IsValid() const;
        explicit operator bool() const { return IsValid(); }
        // The prim's path, or the property's ("/Mesh.points").
        SdfPath GetPath() const;
        TfToken GetName() const;
        // The prim itself, or the prim that holds the property.
        UsdPrim GetPrim() const;
        // The "hidden" metadatum (a hint to applications, not visibility).
        bool SetHidden(bool bHidden) const;

        // Layer-internal: the stored record of a valid prim handle; null otherwise.
        SUsdPrimSpec* _GetPrimSpec() const;
        // Layer-internal: the stored record of a valid property handle, made now for a schema property not yet
        // authored.
        SUsdPropertySpec* _GetPropertySpecForAuthoring() const;

    protected:
        // A prim handle, or a property handle. A schema property (bBuiltin) is valid before it is authored: its
        // record is made with the given type and variability on the first authoring call.
        UsdObject(std::weak_ptr<UsdStage> pStage, SUsdPrimSpec* pPrim, std::string strProperty = {},
                  bool bBuiltin = false, bool bRelationship = false, SdfValueTypeName builtinType = {},
                  SdfVariability builtinVariability = SdfVariabilityVarying);
        SUsdPropertySpec* FindPropertySpec() const;

        std::weak_ptr<UsdStage> m_pStage;
        SUsdPrimSpec* m_pPrim = nullptr;
        std::string m_strProperty;
        bool m_bBuiltin = false;
        bool m_bRelationship = false;
        SdfValueTypeName m_builtinType;
        SdfVariability m_builtinVariability = SdfVariabilityVarying;

        friend class UsdPrim;
};

class UsdPrim : public UsdObject
{
    public:
        UsdPrim() = default;

        TfToken GetTypeName() const;
        bool SetInstanceable(bool bInstanceable) const;

        // A declared attribute (no value yet), or the existing one of the same type; an existing property of
        // another type or kind, or a name that is not a namespaced identifier, gives an invalid handle.
        UsdAttribute CreateAttribute(const TfToken& name, const SdfValueTypeName& typeName,
                                     SdfVariability variability = SdfVariabilityVarying) const;
        // The authored attribute of that name, else an invalid handle.
        UsdAttribute GetAttribute(const TfToken& name) const;
        UsdRelationship CreateRelationship(const TfToken& name) const;

        // Layer-internal: a handle on a schema property of this prim (see UsdObject).
        UsdAttribute _GetBuiltinAttribute(const char* szName, const SdfValueTypeName& typeName,
                                          SdfVariability variability) const;
        UsdRelationship _GetBuiltinRelationship(const char* szName) const;

    private:
        UsdPrim(std::weak_ptr<UsdStage> pStage, SUsdPrimSpec* pPrim) : UsdObject(std::move(pStage), pPrim) {}
        friend class UsdStage;
        friend class UsdObject;
};

class UsdAttribute : public UsdObject
{
    public:
        UsdAttribute() = default;

        // The default value (UsdTimeCode::Default()) or the time sample at a numeric time code; a time code set
        // again replaces its value. T must be the held type of the attribute's type name.
        template <class T> bool Set(const T& value, UsdTimeCode time = UsdTimeCode::Default()) const
        {
            static_assert(UsdIsValueType<T>, "the layer holds no value of this type");
            return SetValue(UsdValue(std::in_place_index<UsdValueIndexOf<T>>, value), time);
        }

        SdfValueTypeName GetTypeName() const;
        SdfVariability GetVariability() const;
        // The attribute's connections, replacing any earlier ones; each source is a property path.
        bool SetConnections(const SdfPathVector& vecSources) const;

    private:
        using UsdObject::UsdObject;
        bool SetValue(UsdValue value, UsdTimeCode time) const;
        friend class UsdPrim;
};

class UsdRelationship : public UsdObject
{
    public:
        UsdRelationship() = default;

        // Appends a target to the explicit target list (a target already there stays where it is).
        bool AddTarget(const SdfPath& target) const;
        bool SetTargets(const SdfPathVector& vecTargets) const;

    private:
        using UsdObject::UsdObject;
        friend class UsdPrim;
};
