#include "usd/UsdGeom.h"

#include "usd/TfDiagnostics.h"
#include "usd/UsdGeomPrimvar.h"

#include <algorithm>

// Define and Get of the concrete schemas, and the Get and Create pair of each schema property.
#define USD_GEOM_DEFINE_AND_GET(Schema, szType)                                                                        \
    Schema Schema::Define(const UsdStageRefPtr& pStage, const SdfPath& path)                                           \
    {                                                                                                                  \
        return Schema(DefineTyped(pStage, path, szType));                                                              \
    }                                                                                                                  \
    Schema Schema::Get(const UsdStageRefPtr& pStage, const SdfPath& path)                                              \
    {                                                                                                                  \
        return Schema(GetPrimAt(pStage, path));                                                                        \
    }
#define USD_GEOM_PROPERTY(Schema, Name, szName, type, variability)                                                     \
    UsdAttribute Schema::Get##Name##Attr() const                                                                       \
    {                                                                                                                  \
        return BuiltinAttr(szName, SdfValueTypeNames->type, variability);                                              \
    }                                                                                                                  \
    UsdAttribute Schema::Create##Name##Attr() const                                                                    \
    {                                                                                                                  \
        return CreateBuiltinAttr(szName, SdfValueTypeNames->type, variability);                                        \
    }

USD_GEOM_DEFINE_AND_GET(UsdGeomScope, "Scope")
USD_GEOM_DEFINE_AND_GET(UsdGeomMesh, "Mesh")
USD_GEOM_DEFINE_AND_GET(UsdGeomBasisCurves, "BasisCurves")
USD_GEOM_DEFINE_AND_GET(UsdGeomPointInstancer, "PointInstancer")
USD_GEOM_DEFINE_AND_GET(UsdGeomSubset, "GeomSubset")

USD_GEOM_PROPERTY(UsdGeomGprim, DoubleSided, "doubleSided", Bool, SdfVariabilityUniform)
USD_GEOM_PROPERTY(UsdGeomPointBased, Points, "points", Point3fArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomPointBased, Normals, "normals", Normal3fArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomPointBased, Velocities, "velocities", Vector3fArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomMesh, FaceVertexIndices, "faceVertexIndices", IntArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomMesh, FaceVertexCounts, "faceVertexCounts", IntArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomCurves, CurveVertexCounts, "curveVertexCounts", IntArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomCurves, Widths, "widths", FloatArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomBasisCurves, Type, "type", Token, SdfVariabilityUniform)
USD_GEOM_PROPERTY(UsdGeomBasisCurves, Basis, "basis", Token, SdfVariabilityUniform)
USD_GEOM_PROPERTY(UsdGeomPointInstancer, Positions, "positions", Point3fArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomPointInstancer, Scales, "scales", Float3Array, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomPointInstancer, Orientations, "orientations", QuathArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomPointInstancer, ProtoIndices, "protoIndices", IntArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomSubset, Indices, "indices", IntArray, SdfVariabilityVarying)
USD_GEOM_PROPERTY(UsdGeomSubset, FamilyName, "familyName", Token, SdfVariabilityUniform)

#undef USD_GEOM_DEFINE_AND_GET
#undef USD_GEOM_PROPERTY

UsdRelationship UsdGeomPointInstancer::GetPrototypesRel() const
{
    return m_prim._GetBuiltinRelationship("prototypes");
}

UsdRelationship UsdGeomPointInstancer::CreatePrototypesRel() const
{
    UsdRelationship relationship = GetPrototypesRel();
    relationship._GetPropertySpecForAuthoring();
    return relationship;
}

bool UsdGeomPointBased::SetNormalsInterpolation(const TfToken& interpolation) const
{
    if (!m_prim.IsValid())
        return false;
    if (!UsdGeomPrimvar::IsValidInterpolation(interpolation))
    {
        TfWarn("\"" + interpolation.GetString() + "\" is not an interpolation (normals of " +
               m_prim.GetPath().GetString() + ")");
        return false;
    }
    SUsdPropertySpec* pNormals = GetNormalsAttr()._GetPropertySpecForAuthoring();
    if (pNormals == nullptr)
        return false;
    pNormals->interpolation = interpolation;
    return true;
}

UsdGeomXformOp UsdGeomXformable::AddTranslateOp(UsdGeomXformOp::Precision /*precision*/, const TfToken& opSuffix,
                                                bool bIsInverseOp) const
{
    if (!m_prim.IsValid())
        return {};
    const std::string strName = "xformOp:translate" + (opSuffix.IsEmpty() ? std::string() : ":" + opSuffix.GetString());
    const TfToken orderEntry(bIsInverseOp ? "!invert!" + strName : strName);
    const UsdAttribute order = BuiltinAttr("xformOpOrder", SdfValueTypeNames->TokenArray, SdfVariabilityUniform);
    VtTokenArray vecOrder;
    if (const SUsdPropertySpec* pOrder = m_prim._GetPrimSpec()->FindProperty("xformOpOrder");
        pOrder && pOrder->optDefault)
        if (const auto* pTokens = std::get_if<VtTokenArray>(&*pOrder->optDefault))
            vecOrder = *pTokens;
    if (std::find(vecOrder.begin(), vecOrder.end(), orderEntry) != vecOrder.end())
    {
        TfWarn("The operation \"" + orderEntry.GetString() + "\" is already in the transform of " +
               m_prim.GetPath().GetString());
        return {};
    }
    const UsdAttribute attribute = m_prim.CreateAttribute(TfToken(strName), SdfValueTypeNames->Float3);
    if (!attribute)
        return {};
    vecOrder.push_back(orderEntry);
    order.Set(vecOrder);
    return UsdGeomXformOp(attribute);
}
