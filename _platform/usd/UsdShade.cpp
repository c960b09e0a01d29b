#include "usd/UsdShade.h"

#include "usd/TfDiagnostics.h"

namespace
{
// The attribute "<namespace>:<name>" of a shading prim, declared when missing.
UsdAttribute CreateUsdShadeAttribute(const UsdPrim& prim, const char* szNamespace, const TfToken& name,
                                     const SdfValueTypeName& typeName)
{
    if (!prim.IsValid())
        return {};
    if (!SdfPath::IsValidNamespacedIdentifier(name.GetString()))
    {
        TfWarn("\"" + name.GetString() + "\" is not a name for " + szNamespace + " of " + prim.GetPath().GetString());
        return {};
    }
    return prim.CreateAttribute(TfToken(std::string(szNamespace) + ":" + name.GetString()), typeName);
}
} // namespace

bool UsdShadePort::ConnectToSource(const UsdShadeOutput& source) const
{
    if (!m_attribute.IsValid())
        return false;
    if (!source)
    {
        TfWarn("Cannot connect " + m_attribute.GetPath().GetString() + " to an invalid output");
        return false;
    }
    return m_attribute.SetConnections({source.GetAttr().GetPath()});
}

bool UsdShadePort::ConnectToSource(const UsdShadeConnectableAPI& source, const TfToken& sourceName,
                                   UsdShadeAttributeType sourceType, SdfValueTypeName typeName) const
{
    if (!m_attribute.IsValid())
        return false;
    if (!source.GetPrim().IsValid() || sourceType == UsdShadeAttributeType::Invalid)
    {
        TfWarn("Cannot connect " + m_attribute.GetPath().GetString() + " to an invalid source");
        return false;
    }
    const char* szNamespace = sourceType == UsdShadeAttributeType::Output ? "outputs" : "inputs";
    UsdAttribute sourceAttribute =
        source.GetPrim().GetAttribute(TfToken(std::string(szNamespace) + ":" + sourceName.GetString()));
    if (!sourceAttribute)
        sourceAttribute = CreateUsdShadeAttribute(source.GetPrim(), szNamespace, sourceName,
                                                  typeName ? typeName : m_attribute.GetTypeName());
    if (!sourceAttribute)
        return false;
    return m_attribute.SetConnections({sourceAttribute.GetPath()});
}

UsdShadeShader UsdShadeShader::Define(const UsdStageRefPtr& pStage, const SdfPath& path)
{
    return UsdShadeShader(DefineTyped(pStage, path, "Shader"));
}

UsdShadeShader UsdShadeShader::Get(const UsdStageRefPtr& pStage, const SdfPath& path)
{
    return UsdShadeShader(GetPrimAt(pStage, path));
}

UsdAttribute UsdShadeShader::GetIdAttr() const
{
    return BuiltinAttr("info:id", SdfValueTypeNames->Token, SdfVariabilityUniform);
}

UsdAttribute UsdShadeShader::CreateIdAttr(const TfToken& id) const
{
    UsdAttribute attribute = CreateBuiltinAttr("info:id", SdfValueTypeNames->Token, SdfVariabilityUniform);
    if (!id.IsEmpty())
        attribute.Set(id);
    return attribute;
}

UsdShadeInput UsdShadeShader::CreateInput(const TfToken& name, const SdfValueTypeName& typeName) const
{
    return UsdShadeInput(CreateUsdShadeAttribute(m_prim, "inputs", name, typeName));
}

UsdShadeOutput UsdShadeShader::CreateOutput(const TfToken& name, const SdfValueTypeName& typeName) const
{
    return UsdShadeOutput(CreateUsdShadeAttribute(m_prim, "outputs", name, typeName));
}

UsdShadeMaterial UsdShadeMaterial::Define(const UsdStageRefPtr& pStage, const SdfPath& path)
{
    return UsdShadeMaterial(DefineTyped(pStage, path, "Material"));
}

UsdShadeMaterial UsdShadeMaterial::Get(const UsdStageRefPtr& pStage, const SdfPath& path)
{
    return UsdShadeMaterial(GetPrimAt(pStage, path));
}

UsdShadeOutput UsdShadeMaterial::CreateSurfaceOutput(const TfToken& renderContext) const
{
    const TfToken name(renderContext.IsEmpty() ? std::string("surface") : renderContext.GetString() + ":surface");
    return UsdShadeOutput(CreateUsdShadeAttribute(m_prim, "outputs", name, SdfValueTypeNames->Token));
}

bool UsdShadeMaterialBindingAPI::Bind(const UsdShadeMaterial& material, const TfToken& bindingStrength,
                                      const TfToken& materialPurpose) const
{
    if (!m_prim.IsValid())
        return false;
    const UsdShadeTokensType& t = *UsdShadeTokens;
    if (!material)
    {
        TfWarn("Cannot bind " + m_prim.GetPath().GetString() + " to an invalid material");
        return false;
    }
    if (bindingStrength != t.fallbackStrength && bindingStrength != t.strongerThanDescendants &&
        bindingStrength != t.weakerThanDescendants)
    {
        TfWarn("\"" + bindingStrength.GetString() + "\" is not a binding strength");
        return false;
    }
    const std::string strName =
        "material:binding" + (materialPurpose.IsEmpty() ? std::string() : ":" + materialPurpose.GetString());
    const UsdRelationship binding = m_prim.CreateRelationship(TfToken(strName));
    if (!binding.SetTargets({material.GetPath()}))
        return false;
    if (SUsdPropertySpec* pBinding = binding._GetPropertySpecForAuthoring())
        pBinding->bindMaterialAs = bindingStrength == t.fallbackStrength ? TfToken() : bindingStrength;
    return true;
}
