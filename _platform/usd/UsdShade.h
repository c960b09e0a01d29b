#pragma once
// The shading schemas of the layer: materials, shaders, their inputs ("inputs:<name>") and outputs ("outputs:<name>")
// with connections between them, and the material binding: Bind writes the relationship "material:binding" (with
// ":<purpose>" for a purpose) targeting the material, without applying the binding schema to the prim.
#include "usd/UsdSchemaBase.h"

struct UsdShadeTokensType
{
        const TfToken allPurpose{""};
        const TfToken universalRenderContext{""};
        const TfToken fallbackStrength{"fallbackStrength"};
        const TfToken strongerThanDescendants{"strongerThanDescendants"};
        const TfToken weakerThanDescendants{"weakerThanDescendants"};
        const TfToken surface{"surface"};
};
inline constexpr TfStaticData<UsdShadeTokensType> UsdShadeTokens{};

enum class UsdShadeAttributeType
{
    Invalid,
    Input,
    Output
};

// Any prim seen as a source of connections.
class UsdShadeConnectableAPI : public UsdSchemaBase
{
    public:
        explicit UsdShadeConnectableAPI(const UsdPrim& prim = UsdPrim()) : UsdSchemaBase(prim, nullptr) {}
        explicit UsdShadeConnectableAPI(const UsdSchemaBase& schema) : UsdSchemaBase(schema.GetPrim(), nullptr) {}
};

class UsdShadeOutput;

// What inputs and outputs share: their attribute, its value and its connection.
class UsdShadePort
{
    public:
        explicit operator bool() const { return m_attribute.IsValid(); }
        const UsdAttribute& GetAttr() const { return m_attribute; }
        UsdPrim GetPrim() const { return m_attribute.GetPrim(); }
        SdfValueTypeName GetTypeName() const { return m_attribute.GetTypeName(); }

        template <class T> bool Set(const T& value, UsdTimeCode time = UsdTimeCode::Default()) const
        {
            return m_attribute.Set(value, time);
        }
        // Connects to an existing output, replacing an earlier connection.
        bool ConnectToSource(const UsdShadeOutput& source) const;
        // Connects to the output (or input) sourceName of the source prim, which is made when missing, with
        // typeName or, when that is empty, this port's type.
        bool ConnectToSource(const UsdShadeConnectableAPI& source, const TfToken& sourceName,
                             UsdShadeAttributeType sourceType = UsdShadeAttributeType::Output,
                             SdfValueTypeName typeName = SdfValueTypeName()) const;

    protected:
        UsdShadePort() = default;
        explicit UsdShadePort(const UsdAttribute& attribute) : m_attribute(attribute) {}

        UsdAttribute m_attribute;
};

class UsdShadeInput : public UsdShadePort
{
    public:
        UsdShadeInput() = default;
        explicit UsdShadeInput(const UsdAttribute& attribute) : UsdShadePort(attribute) {}
};

class UsdShadeOutput : public UsdShadePort
{
    public:
        UsdShadeOutput() = default;
        explicit UsdShadeOutput(const UsdAttribute& attribute) : UsdShadePort(attribute) {}
};

class UsdShadeShader : public UsdSchemaBase
{
    public:
        explicit UsdShadeShader(const UsdPrim& prim = UsdPrim()) : UsdSchemaBase(prim, "Shader") {}
        static UsdShadeShader Define(const UsdStageRefPtr& pStage, const SdfPath& path);
        static UsdShadeShader Get(const UsdStageRefPtr& pStage, const SdfPath& path);

        UsdAttribute GetIdAttr() const;
        // "uniform token info:id", holding the shader's id when one is given.
        UsdAttribute CreateIdAttr(const TfToken& id = TfToken()) const;
        UsdShadeInput CreateInput(const TfToken& name, const SdfValueTypeName& typeName) const;
        UsdShadeOutput CreateOutput(const TfToken& name, const SdfValueTypeName& typeName) const;
        UsdShadeConnectableAPI ConnectableAPI() const { return UsdShadeConnectableAPI(m_prim); }
};

class UsdShadeMaterial : public UsdSchemaBase
{
    public:
        explicit UsdShadeMaterial(const UsdPrim& prim = UsdPrim()) : UsdSchemaBase(prim, "Material") {}
        static UsdShadeMaterial Define(const UsdStageRefPtr& pStage, const SdfPath& path);
        static UsdShadeMaterial Get(const UsdStageRefPtr& pStage, const SdfPath& path);

        // "token outputs:surface", or "outputs:<context>:surface" for a render context.
        UsdShadeOutput CreateSurfaceOutput(const TfToken& renderContext = UsdShadeTokens->universalRenderContext) const;
        UsdShadeConnectableAPI ConnectableAPI() const { return UsdShadeConnectableAPI(m_prim); }
};

class UsdShadeMaterialBindingAPI : public UsdSchemaBase
{
    public:
        explicit UsdShadeMaterialBindingAPI(const UsdPrim& prim = UsdPrim()) : UsdSchemaBase(prim, nullptr) {}

        // Targets the material from this prim, replacing an earlier binding of the same purpose. The fallback
        // strength writes no "bindMaterialAs"; the other two strengths write theirs. An invalid material binds
        // nothing and posts a warning.
        bool Bind(const UsdShadeMaterial& material, const TfToken& bindingStrength = UsdShadeTokens->fallbackStrength,
                  const TfToken& materialPurpose = UsdShadeTokens->allPurpose) const;
};
