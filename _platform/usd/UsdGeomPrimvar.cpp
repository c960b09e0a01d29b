#include "usd/UsdGeomPrimvar.h"

#include "usd/TfDiagnostics.h"

bool UsdGeomPrimvar::IsValidInterpolation(const TfToken& interpolation)
{
    const UsdGeomTokensType& t = *UsdGeomTokens;
    return interpolation == t.constant || interpolation == t.uniform || interpolation == t.varying ||
           interpolation == t.vertex || interpolation == t.faceVarying;
}

bool UsdGeomPrimvar::SetIndices(const VtIntArray& indices, UsdTimeCode time) const
{
    if (!m_attribute.IsValid())
        return false;
    const UsdAttribute indicesAttribute = m_attribute.GetPrim().CreateAttribute(
        TfToken(m_attribute.GetName().GetString() + ":indices"), SdfValueTypeNames->IntArray);
    return indicesAttribute.Set(indices, time);
}

bool UsdGeomPrimvar::SetInterpolation(const TfToken& interpolation) const
{
    if (!m_attribute.IsValid())
        return false;
    if (!IsValidInterpolation(interpolation))
    {
        TfWarn("\"" + interpolation.GetString() + "\" is not an interpolation (" + m_attribute.GetPath().GetString() +
               ")");
        return false;
    }
    SUsdPropertySpec* pProperty = m_attribute._GetPropertySpecForAuthoring();
    if (pProperty == nullptr)
        return false;
    pProperty->interpolation = interpolation;
    return true;
}

bool UsdGeomPrimvar::SetElementSize(int nElementSize) const
{
    if (!m_attribute.IsValid())
        return false;
    if (nElementSize < 1)
    {
        TfWarn("An element size must be 1 or more (" + m_attribute.GetPath().GetString() + ")");
        return false;
    }
    SUsdPropertySpec* pProperty = m_attribute._GetPropertySpecForAuthoring();
    if (pProperty == nullptr)
        return false;
    pProperty->nElementSize = nElementSize;
    return true;
}

UsdGeomPrimvar UsdGeomPrimvarsAPI::CreatePrimvar(const TfToken& name, const SdfValueTypeName& typeName,
                                                 const TfToken& interpolation, int nElementSize) const
{
    if (!m_prim.IsValid())
        return {};
    const std::string& strName = name.GetString();
    const size_t nLastColon = strName.rfind(':');
    const std::string strLast = nLastColon == std::string::npos ? strName : strName.substr(nLastColon + 1);
    if (!SdfPath::IsValidNamespacedIdentifier(strName) || strLast == "indices")
    {
        TfWarn("\"" + strName + "\" is not a primvar name (" + m_prim.GetPath().GetString() + ")");
        return {};
    }
    const UsdGeomPrimvar primvar(m_prim.CreateAttribute(TfToken("primvars:" + strName), typeName));
    if (!primvar)
        return {};
    if (!interpolation.IsEmpty())
        primvar.SetInterpolation(interpolation);
    if (nElementSize != -1)
        primvar.SetElementSize(nElementSize);
    return primvar;
}
