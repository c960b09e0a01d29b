// The USD exporter's walk over the batch tree: one mesh or scope prim per batch path, the mesh's definition with its
// primvars, and the order in which a batch's mesh samples, spine curve and leaf-reference instancer follow.
#include "geoexport/TreeGeometryExportUSD.h"

#include "geoexport/UsdPrimNames.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"

void CTreeGeometryUSDExporter::ExportBatchRecursive(STreeGeometryBatch* pBatch, const std::string& strParentPath)
{
    // Renamed in every pass, also a cancelled one: the geometry's batch names stay the cleaned ones.
    pBatch->Name = SanitizeName(pBatch->Name);

    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    SUsdBatchPass sPass;
    sPass.Growth = sSettings.AnimationGrowth;
    sPass.Velocities = sSettings.CacheVelocities;
    sPass.ExtraAttributes = sSettings.CacheExtraAttributes;
    sPass.VertexColors = m_pGeometry->Model != nullptr && m_pGeometry->Model->m_bComputeVertexColors;
    // Growth changes the topology from frame to frame; wind moves the points only.
    sPass.TopologyTime = sPass.Growth ? UsdTimeCode(m_nFrame) : UsdTimeCode::Default();
    sPass.PointTime = sPass.Growth || sSettings.AnimationWind ? UsdTimeCode(m_nFrame) : UsdTimeCode::Default();
    sPass.Topology = sPass.Growth || m_nFrame <= 0;

    if (IsCancelled())
        return;

    // The path text keeps the batch names as they are; each stage path is mended from it.
    const std::string strPathText = strParentPath + "/" + pBatch->Name;
    std::string strStagePath = strPathText;
    const SdfPath path = MakeValidPrimPath(strStagePath);
    // A name the cleaning cannot mend gives the empty path: the layer reports it, and the subtree is left out.
    if (path.IsEmpty())
        return;

    const bool bMesh = sSettings.Include3dGeometry && !pBatch->Vertices.empty();
    SBatchPrims& sPrims = m_mapBatchPrims[strPathText];
    if (!sPrims.Mesh)
    {
        // A scope is defined again in every pass; a path that was a scope becomes a mesh once it carries geometry.
        if (bMesh)
            DefineBatchMesh(*pBatch, path, sPass, sPrims);
        else
            UsdGeomScope::Define(m_pStage, path);
    }

    if (pBatch == &m_pGeometry->RootBatch)
    {
        ExportMaterials(strPathText);
        if (sSettings.IncludeLeafReferences)
            ExportLeafRefMeshes(strPathText);
    }
    if (bMesh && sPrims.Mesh)
        ExportMeshSamples(*pBatch, strPathText, sPass, sPrims);
    if (sSettings.IncludeBranchSpines && !pBatch->Spine.empty())
        ExportSpineCurve(*pBatch, strPathText, sPass, sPrims);
    if (sSettings.IncludeLeafReferences)
        ExportLeafReferenceInstancer(*pBatch, strPathText);

    for (const auto& pChild : pBatch->Children)
    {
        if (IsCancelled())
            break;
        ExportBatchRecursive(pChild.get(), strPathText);
    }
}

void CTreeGeometryUSDExporter::DefineBatchMesh(const STreeGeometryBatch& batch, const SdfPath& path,
                                               const SUsdBatchPass& sPass, SBatchPrims& sPrims)
{
    // Two-sided when any of its materials is. The table is only read: a material ID it lacks is one-sided.
    bool bTwoSided = false;
    for (const auto& entry : batch.FacesByMaterial)
    {
        const auto itMaterial = m_pGeometry->Materials.find(entry.first);
        bTwoSided = bTwoSided || (itMaterial != m_pGeometry->Materials.end() && itMaterial->second.TwoSided);
    }

    sPrims.Mesh = UsdGeomMesh::Define(m_pStage, path);
    const UsdGeomMesh& mesh = sPrims.Mesh;
    mesh.CreateDoubleSidedAttr().Set(bTwoSided, UsdTimeCode::Default());
    mesh.SetNormalsInterpolation(UsdGeomTokens->vertex);

    const UsdGeomPrimvarsAPI primvars(mesh);
    sPrims.StPrimvar =
        primvars.CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->faceVarying);
    sPrims.BlendAoPrimvar =
        primvars.CreatePrimvar(TfToken("blend_ao"), SdfValueTypeNames->Color3fArray, UsdGeomTokens->vertex);
    if (sPass.VertexColors)
        sPrims.ColorPrimvar =
            primvars.CreatePrimvar(TfToken("color"), SdfValueTypeNames->Color3fArray, UsdGeomTokens->vertex);
    if (sPass.ExtraAttributes)
    {
        sPrims.GeomTypePrimvar =
            primvars.CreatePrimvar(TfToken("geom_type"), SdfValueTypeNames->StringArray, UsdGeomTokens->uniform);
        sPrims.HierarchyPrimvar =
            primvars.CreatePrimvar(TfToken("hierarchy"), SdfValueTypeNames->StringArray, UsdGeomTokens->uniform);
        sPrims.HierarchyLevelPrimvar =
            primvars.CreatePrimvar(TfToken("hierarchy_level"), SdfValueTypeNames->IntArray, UsdGeomTokens->uniform);
        sPrims.AnchorPrimvar =
            primvars.CreatePrimvar(TfToken("anchor"), SdfValueTypeNames->Matrix4dArray, UsdGeomTokens->uniform);
        sPrims.SpinePrimvar =
            primvars.CreatePrimvar(TfToken("spine"), SdfValueTypeNames->StringArray, UsdGeomTokens->uniform);
        // The tables every face points into, once; the per-face indices follow with the topology.
        sPrims.GeomTypePrimvar.Set(m_arrGeometryTypes, UsdTimeCode::Default());
        sPrims.HierarchyPrimvar.Set(m_arrHierarchy, UsdTimeCode::Default());
        sPrims.AnchorPrimvar.Set(m_arrFrames, UsdTimeCode::Default());
        sPrims.SpinePrimvar.Set(m_arrSpines, UsdTimeCode::Default());
    }
    sPrims.TranslateOp = mesh.AddTranslateOp(UsdGeomXformOp::PrecisionFloat);

    // A batch that first exists in a later pass (growth) is an empty mesh at every earlier frame.
    for (int32_t t = 0; t < m_nFrame; ++t)
    {
        const UsdTimeCode time(t);
        sPrims.TranslateOp.Set(GfVec3f(0.0f, 0.0f, 0.0f), time);
        mesh.GetPointsAttr().Set(VtVec3fArray(), time);
        mesh.GetFaceVertexCountsAttr().Set(VtIntArray(), time);
        mesh.GetFaceVertexIndicesAttr().Set(VtIntArray(), time);
    }
}
