#include "usd/UsdSchemaBase.h"

#include <cstring>
#include <initializer_list>

bool UsdSchemaTypeIsA(const std::string& strPrimType, const char* szSchemaType)
{
    struct SSchemaLineage
    {
            const char* szType;
            std::initializer_list<const char*> aBases;
    };
    static const SSchemaLineage c_aLineages[] = {
        {"Mesh", {"PointBased", "Gprim", "Boundable", "Xformable", "Imageable"}},
        {"BasisCurves", {"Curves", "PointBased", "Gprim", "Boundable", "Xformable", "Imageable"}},
        {"PointInstancer", {"Boundable", "Xformable", "Imageable"}},
        {"Xform", {"Xformable", "Imageable"}},
        {"Scope", {"Imageable"}},
        {"Material", {"NodeGraph"}},
    };
    if (strPrimType == szSchemaType)
        return true;
    for (const SSchemaLineage& sLineage : c_aLineages)
        if (strPrimType == sLineage.szType)
            for (const char* szBase : sLineage.aBases)
                if (std::strcmp(szBase, szSchemaType) == 0)
                    return true;
    return false;
}

UsdSchemaBase::operator bool() const
{
    if (!m_prim.IsValid())
        return false;
    return m_szSchemaType == nullptr || UsdSchemaTypeIsA(m_prim.GetTypeName().GetString(), m_szSchemaType);
}

UsdPrim UsdSchemaBase::DefineTyped(const UsdStageRefPtr& pStage, const SdfPath& path, const char* szType)
{
    if (!pStage)
        return {};
    return pStage->DefinePrim(path, TfToken(szType));
}

UsdPrim UsdSchemaBase::GetPrimAt(const UsdStageRefPtr& pStage, const SdfPath& path)
{
    return pStage ? pStage->GetPrimAtPath(path) : UsdPrim();
}

UsdAttribute UsdSchemaBase::CreateBuiltinAttr(const char* szName, const SdfValueTypeName& typeName,
                                              SdfVariability variability) const
{
    UsdAttribute attribute = BuiltinAttr(szName, typeName, variability);
    attribute._GetPropertySpecForAuthoring();
    return attribute;
}
