#pragma once
// The values an attribute of the layer holds, and the value type names that type them ("point3f[]", "color3f",
// "token"). Several names share one held type (point3f[], normal3f[], vector3f[], color3f[] and float3[] all hold a
// VtArray<GfVec3f>); a value set on an attribute must be of exactly the held type of its type name. Also here:
// asset paths, variability and time codes.
#include "usd/GfMatrix.h"
#include "usd/GfVec.h"
#include "usd/TfToken.h"
#include "usd/VtArray.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>
#include <variant>

class SdfAssetPath
{
    public:
        SdfAssetPath() = default;
        explicit SdfAssetPath(const std::string& strPath) : m_strPath(strPath) {}
        const std::string& GetAssetPath() const { return m_strPath; }
        bool operator==(const SdfAssetPath& other) const { return m_strPath == other.m_strPath; }

    private:
        std::string m_strPath;
};

// Every value an attribute can hold; the order is the held-type number of the type names below.
using UsdValue = std::variant<bool, int, float, GfVec2f, GfVec3f, GfVec4f, TfToken, std::string, SdfAssetPath,
                              VtFloatArray, VtIntArray, VtVec2fArray, VtVec3fArray, VtVec4fArray, VtStringArray,
                              VtTokenArray, VtMatrix4dArray, VtQuathArray>;

namespace UsdValueDetail
{
template <class T, class V> struct SIndexOf;
template <class T, class... A> struct SIndexOf<T, std::variant<A...>>
{
        static constexpr size_t Find()
        {
            constexpr bool abMatch[] = {std::is_same_v<T, A>...};
            for (size_t i = 0; i < sizeof...(A); ++i)
                if (abMatch[i])
                    return i;
            return sizeof...(A);
        }
        static constexpr size_t value = Find();
};
} // namespace UsdValueDetail

// The held-type number of T; std::variant_size_v<UsdValue> when T is no value of the layer.
template <class T> constexpr size_t UsdValueIndexOf = UsdValueDetail::SIndexOf<T, UsdValue>::value;
template <class T> constexpr bool UsdIsValueType = UsdValueIndexOf<T> < std::variant_size_v<UsdValue>;

class SdfValueTypeName
{
    public:
        constexpr SdfValueTypeName() = default;
        constexpr SdfValueTypeName(const char* szName, size_t nHeldType) : m_szName(szName), m_nHeldType(nHeldType) {}

        explicit operator bool() const { return m_szName != nullptr; }
        TfToken GetAsToken() const { return TfToken(m_szName ? m_szName : ""); }
        bool IsArray() const;
        // The UsdValue alternative this type holds.
        size_t GetHeldType() const { return m_nHeldType; }

        bool operator==(const SdfValueTypeName& other) const;
        bool operator!=(const SdfValueTypeName& other) const { return !(*this == other); }

    private:
        const char* m_szName = nullptr;
        size_t m_nHeldType = 0;
};

struct SdfValueTypeNamesType
{
        SdfValueTypeName Bool{"bool", UsdValueIndexOf<bool>};
        SdfValueTypeName Int{"int", UsdValueIndexOf<int>};
        SdfValueTypeName Float{"float", UsdValueIndexOf<float>};
        SdfValueTypeName Float2{"float2", UsdValueIndexOf<GfVec2f>};
        SdfValueTypeName Float3{"float3", UsdValueIndexOf<GfVec3f>};
        SdfValueTypeName Float4{"float4", UsdValueIndexOf<GfVec4f>};
        SdfValueTypeName Color3f{"color3f", UsdValueIndexOf<GfVec3f>};
        SdfValueTypeName Color4f{"color4f", UsdValueIndexOf<GfVec4f>};
        SdfValueTypeName Normal3f{"normal3f", UsdValueIndexOf<GfVec3f>};
        SdfValueTypeName Token{"token", UsdValueIndexOf<TfToken>};
        SdfValueTypeName String{"string", UsdValueIndexOf<std::string>};
        SdfValueTypeName Asset{"asset", UsdValueIndexOf<SdfAssetPath>};
        SdfValueTypeName FloatArray{"float[]", UsdValueIndexOf<VtFloatArray>};
        SdfValueTypeName Float3Array{"float3[]", UsdValueIndexOf<VtVec3fArray>};
        SdfValueTypeName IntArray{"int[]", UsdValueIndexOf<VtIntArray>};
        SdfValueTypeName Point3fArray{"point3f[]", UsdValueIndexOf<VtVec3fArray>};
        SdfValueTypeName Normal3fArray{"normal3f[]", UsdValueIndexOf<VtVec3fArray>};
        SdfValueTypeName Vector3fArray{"vector3f[]", UsdValueIndexOf<VtVec3fArray>};
        SdfValueTypeName Color3fArray{"color3f[]", UsdValueIndexOf<VtVec3fArray>};
        SdfValueTypeName Color4fArray{"color4f[]", UsdValueIndexOf<VtVec4fArray>};
        SdfValueTypeName TexCoord2fArray{"texCoord2f[]", UsdValueIndexOf<VtVec2fArray>};
        SdfValueTypeName StringArray{"string[]", UsdValueIndexOf<VtStringArray>};
        SdfValueTypeName TokenArray{"token[]", UsdValueIndexOf<VtTokenArray>};
        SdfValueTypeName Matrix4dArray{"matrix4d[]", UsdValueIndexOf<VtMatrix4dArray>};
        SdfValueTypeName QuathArray{"quath[]", UsdValueIndexOf<VtQuathArray>};
};
inline constexpr TfStaticData<SdfValueTypeNamesType> SdfValueTypeNames{};

enum SdfVariability
{
    SdfVariabilityVarying,
    SdfVariabilityUniform
};

// A time at which a value is set: the default (no time) or a numeric time code.
class UsdTimeCode
{
    public:
        constexpr UsdTimeCode(double dTime = 0.0) : m_dTime(dTime) {}
        static constexpr UsdTimeCode Default() { return UsdTimeCode(SDefault()); }

        bool IsDefault() const { return m_bDefault; }
        bool IsNumeric() const { return !m_bDefault; }
        double GetValue() const { return m_dTime; }

    private:
        struct SDefault
        {
        };
        constexpr explicit UsdTimeCode(SDefault) : m_bDefault(true) {}

        double m_dTime = 0.0;
        bool m_bDefault = false;
};
