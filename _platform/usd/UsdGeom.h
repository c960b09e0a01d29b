#pragma once
// The geometry schemas of the layer: scopes, meshes, geometry subsets, basis curves and point instancers, the
// translate operation of xformables, and the tokens they use. Each property has a Get (the schema's property, authored
// on its first Set) and a Create (declared now); the names and types are USD's ("points" point3f[], "doubleSided"
// uniform bool, "xformOp:translate" float3 with "xformOpOrder" uniform token[]).
#include "usd/UsdSchemaBase.h"

struct UsdGeomTokensType
{
        const TfToken constant{"constant"};
        const TfToken uniform{"uniform"};
        const TfToken varying{"varying"};
        const TfToken vertex{"vertex"};
        const TfToken faceVarying{"faceVarying"};
        const TfToken linear{"linear"};
        const TfToken bspline{"bspline"};
        const TfToken materialBind{"materialBind"};
        const TfToken y{"Y"};
        const TfToken z{"Z"};
};
inline constexpr TfStaticData<UsdGeomTokensType> UsdGeomTokens{};

class UsdGeomImageable : public UsdSchemaBase
{
    public:
        explicit UsdGeomImageable(const UsdPrim& prim = UsdPrim()) : UsdSchemaBase(prim, "Imageable") {}

    protected:
        UsdGeomImageable(const UsdPrim& prim, const char* szType) : UsdSchemaBase(prim, szType) {}
};

// One operation of an xformable's transform: its attribute, set like any attribute.
class UsdGeomXformOp
{
    public:
        // The layer writes translate operations of float precision ("float3 xformOp:translate").
        enum Precision
        {
            PrecisionFloat
        };

        UsdGeomXformOp() = default;
        explicit UsdGeomXformOp(const UsdAttribute& attribute) : m_attribute(attribute) {}

        explicit operator bool() const { return m_attribute.IsValid(); }
        const UsdAttribute& GetAttr() const { return m_attribute; }
        template <class T> bool Set(const T& value, UsdTimeCode time = UsdTimeCode::Default()) const
        {
            return m_attribute.Set(value, time);
        }

    private:
        UsdAttribute m_attribute;
};

class UsdGeomXformable : public UsdGeomImageable
{
    public:
        explicit UsdGeomXformable(const UsdPrim& prim = UsdPrim()) : UsdGeomImageable(prim, "Xformable") {}

        // Adds "xformOp:translate" (":suffix" appended when given) and lists it last in "xformOpOrder" (as
        // "!invert!xformOp:translate" for an inverse operation). An operation of that name already there gives an
        // invalid operation and a warning.
        UsdGeomXformOp AddTranslateOp(UsdGeomXformOp::Precision precision, const TfToken& opSuffix = TfToken(),
                                      bool bIsInverseOp = false) const;

    protected:
        UsdGeomXformable(const UsdPrim& prim, const char* szType) : UsdGeomImageable(prim, szType) {}
};

class UsdGeomScope : public UsdGeomImageable
{
    public:
        explicit UsdGeomScope(const UsdPrim& prim = UsdPrim()) : UsdGeomImageable(prim, "Scope") {}
        static UsdGeomScope Define(const UsdStageRefPtr& pStage, const SdfPath& path);
        static UsdGeomScope Get(const UsdStageRefPtr& pStage, const SdfPath& path);
};

class UsdGeomBoundable : public UsdGeomXformable
{
    public:
        explicit UsdGeomBoundable(const UsdPrim& prim = UsdPrim()) : UsdGeomXformable(prim, "Boundable") {}

    protected:
        UsdGeomBoundable(const UsdPrim& prim, const char* szType) : UsdGeomXformable(prim, szType) {}
};

class UsdGeomGprim : public UsdGeomBoundable
{
    public:
        explicit UsdGeomGprim(const UsdPrim& prim = UsdPrim()) : UsdGeomBoundable(prim, "Gprim") {}

        UsdAttribute GetDoubleSidedAttr() const;
        UsdAttribute CreateDoubleSidedAttr() const;

    protected:
        UsdGeomGprim(const UsdPrim& prim, const char* szType) : UsdGeomBoundable(prim, szType) {}
};

class UsdGeomPointBased : public UsdGeomGprim
{
    public:
        explicit UsdGeomPointBased(const UsdPrim& prim = UsdPrim()) : UsdGeomGprim(prim, "PointBased") {}

        UsdAttribute GetPointsAttr() const;
        UsdAttribute CreatePointsAttr() const;
        UsdAttribute GetNormalsAttr() const;
        UsdAttribute CreateNormalsAttr() const;
        UsdAttribute GetVelocitiesAttr() const;
        UsdAttribute CreateVelocitiesAttr() const;
        // The "interpolation" metadatum of "normals": "constant", "uniform", "varying", "vertex" or "faceVarying".
        bool SetNormalsInterpolation(const TfToken& interpolation) const;

    protected:
        UsdGeomPointBased(const UsdPrim& prim, const char* szType) : UsdGeomGprim(prim, szType) {}
};

class UsdGeomMesh : public UsdGeomPointBased
{
    public:
        explicit UsdGeomMesh(const UsdPrim& prim = UsdPrim()) : UsdGeomPointBased(prim, "Mesh") {}
        static UsdGeomMesh Define(const UsdStageRefPtr& pStage, const SdfPath& path);
        static UsdGeomMesh Get(const UsdStageRefPtr& pStage, const SdfPath& path);

        UsdAttribute GetFaceVertexIndicesAttr() const;
        UsdAttribute CreateFaceVertexIndicesAttr() const;
        UsdAttribute GetFaceVertexCountsAttr() const;
        UsdAttribute CreateFaceVertexCountsAttr() const;
};

class UsdGeomCurves : public UsdGeomPointBased
{
    public:
        explicit UsdGeomCurves(const UsdPrim& prim = UsdPrim()) : UsdGeomPointBased(prim, "Curves") {}

        UsdAttribute GetCurveVertexCountsAttr() const;
        UsdAttribute CreateCurveVertexCountsAttr() const;
        UsdAttribute GetWidthsAttr() const;
        UsdAttribute CreateWidthsAttr() const;

    protected:
        UsdGeomCurves(const UsdPrim& prim, const char* szType) : UsdGeomPointBased(prim, szType) {}
};

class UsdGeomBasisCurves : public UsdGeomCurves
{
    public:
        explicit UsdGeomBasisCurves(const UsdPrim& prim = UsdPrim()) : UsdGeomCurves(prim, "BasisCurves") {}
        static UsdGeomBasisCurves Define(const UsdStageRefPtr& pStage, const SdfPath& path);
        static UsdGeomBasisCurves Get(const UsdStageRefPtr& pStage, const SdfPath& path);

        UsdAttribute GetTypeAttr() const;
        UsdAttribute CreateTypeAttr() const;
        UsdAttribute GetBasisAttr() const;
        UsdAttribute CreateBasisAttr() const;
};

class UsdGeomPointInstancer : public UsdGeomBoundable
{
    public:
        explicit UsdGeomPointInstancer(const UsdPrim& prim = UsdPrim()) : UsdGeomBoundable(prim, "PointInstancer") {}
        static UsdGeomPointInstancer Define(const UsdStageRefPtr& pStage, const SdfPath& path);
        static UsdGeomPointInstancer Get(const UsdStageRefPtr& pStage, const SdfPath& path);

        UsdAttribute GetPositionsAttr() const;
        UsdAttribute CreatePositionsAttr() const;
        UsdAttribute GetScalesAttr() const;
        UsdAttribute CreateScalesAttr() const;
        UsdAttribute GetOrientationsAttr() const;
        UsdAttribute CreateOrientationsAttr() const;
        UsdAttribute GetProtoIndicesAttr() const;
        UsdAttribute CreateProtoIndicesAttr() const;
        UsdRelationship GetPrototypesRel() const;
        UsdRelationship CreatePrototypesRel() const;
};

class UsdGeomSubset : public UsdSchemaBase
{
    public:
        explicit UsdGeomSubset(const UsdPrim& prim = UsdPrim()) : UsdSchemaBase(prim, "GeomSubset") {}
        static UsdGeomSubset Define(const UsdStageRefPtr& pStage, const SdfPath& path);
        static UsdGeomSubset Get(const UsdStageRefPtr& pStage, const SdfPath& path);

        UsdAttribute GetIndicesAttr() const;
        UsdAttribute CreateIndicesAttr() const;
        UsdAttribute GetFamilyNameAttr() const;
        UsdAttribute CreateFamilyNameAttr() const;
};
