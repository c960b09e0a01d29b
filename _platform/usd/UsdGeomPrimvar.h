#pragma once
// Primvars: attributes named "primvars:<name>" with an "interpolation" and an optional "elementSize", and, when
// indexed, their "primvars:<name>:indices" int[] beside them.
#include "usd/UsdGeom.h"

class UsdGeomPrimvar
{
    public:
        UsdGeomPrimvar() = default;
        explicit UsdGeomPrimvar(const UsdAttribute& attribute) : m_attribute(attribute) {}

        explicit operator bool() const { return m_attribute.IsValid(); }
        const UsdAttribute& GetAttr() const { return m_attribute; }

        template <class T> bool Set(const T& value, UsdTimeCode time = UsdTimeCode::Default()) const
        {
            return m_attribute.Set(value, time);
        }
        // The indices attribute, made on the first call.
        bool SetIndices(const VtIntArray& indices, UsdTimeCode time = UsdTimeCode::Default()) const;
        bool SetInterpolation(const TfToken& interpolation) const;
        // An element size of 1 or more.
        bool SetElementSize(int nElementSize) const;

        static bool IsValidInterpolation(const TfToken& interpolation);

    private:
        UsdAttribute m_attribute;
};

class UsdGeomPrimvarsAPI : public UsdSchemaBase
{
    public:
        explicit UsdGeomPrimvarsAPI(const UsdPrim& prim = UsdPrim()) : UsdSchemaBase(prim, nullptr) {}
        explicit UsdGeomPrimvarsAPI(const UsdSchemaBase& schema) : UsdSchemaBase(schema.GetPrim(), nullptr) {}

        // The primvar "primvars:<name>" of that type; the interpolation is authored unless empty, the element size
        // unless -1. A name that is not a namespaced identifier, or whose last part is "indices", gives an invalid
        // primvar and a warning.
        UsdGeomPrimvar CreatePrimvar(const TfToken& name, const SdfValueTypeName& typeName,
                                     const TfToken& interpolation = TfToken(), int nElementSize = -1) const;
};
