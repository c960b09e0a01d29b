#pragma once
// The base of the layer's schema classes: a schema object wraps one prim. A typed schema (UsdGeomMesh) is true only
// when its prim is valid and of the schema's type or a type derived from it (a mesh is a point-based gprim, an
// xformable, an imageable); an API schema (UsdGeomPrimvarsAPI) is true for any valid prim. Define makes the prim at
// a path with the schema's type; Get wraps whatever prim is there.
#include "usd/UsdStage.h"

class UsdSchemaBase
{
    public:
        explicit UsdSchemaBase(const UsdPrim& prim = UsdPrim()) : m_prim(prim) {}

        const UsdPrim& GetPrim() const { return m_prim; }
        SdfPath GetPath() const { return m_prim.GetPath(); }
        explicit operator bool() const;

    protected:
        // szSchemaType: the type whose prims this schema accepts (with those derived from it); null for an API.
        UsdSchemaBase(const UsdPrim& prim, const char* szSchemaType) : m_prim(prim), m_szSchemaType(szSchemaType) {}
        static UsdPrim DefineTyped(const UsdStageRefPtr& pStage, const SdfPath& path, const char* szType);
        static UsdPrim GetPrimAt(const UsdStageRefPtr& pStage, const SdfPath& path);

        UsdAttribute BuiltinAttr(const char* szName, const SdfValueTypeName& typeName,
                                 SdfVariability variability = SdfVariabilityVarying) const
        {
            return m_prim._GetBuiltinAttribute(szName, typeName, variability);
        }
        // The attribute declared now (an existing one stays as it is).
        UsdAttribute CreateBuiltinAttr(const char* szName, const SdfValueTypeName& typeName,
                                       SdfVariability variability = SdfVariabilityVarying) const;

        UsdPrim m_prim;
        const char* m_szSchemaType = nullptr;
};

// Whether a prim of type strPrimType is one of szSchemaType ("Mesh" is a "PointBased").
bool UsdSchemaTypeIsA(const std::string& strPrimType, const char* szSchemaType);
