// The USD game exporter's walk over the batch tree: per batch its packed record, one mesh or scope prim per path,
// the mesh's primvars as the packing script named and typed them, and the order in which the materials, the leaf
// prototypes, the mesh data and the leaf-reference instancer follow.
#include "geoexport/TreeGeometryExportUSDGame.h"

#include "geoexport/UsdPrimNames.h"
#include "geometry/MeshPacker.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "scripts/LuaSandbox.h"

#include <algorithm>

namespace
{
// The primvar of a name the packing script chose; a name USD does not take as a primvar name is left out with
// one warning, its set then writes nothing.
UsdGeomPrimvar CreateScriptedPrimvar(const UsdGeomPrimvarsAPI& primvars, const std::string& strName,
                                     const SdfValueTypeName& typeName, const TfToken& interpolation,
                                     const std::string& strPath)
{
    const bool bValid = SdfPath::IsValidNamespacedIdentifier(strName) &&
                        strName.substr(strName.rfind(':') + 1) != "indices";
    if (!bValid)
    {
        g_pSysApp->Print("<warning> USD game export: the packed set [%s] of [%s] has no valid primvar name; it was "
                         "left out.\n",
                         MakeConsoleSafeText(strName).c_str(), MakeConsoleSafeText(strPath).c_str());
        return UsdGeomPrimvar();
    }
    return primvars.CreatePrimvar(TfToken(strName), typeName, interpolation);
}
} // namespace

void CTreeGeometryUSDGameExporter::ExportBatchRecursive(STreeGeometryBatch* pBatch, const std::string& strParentPath)
{
    STreeGeometryBatch& batch = *pBatch;
    batch.Name = SanitizeName(batch.Name);
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    const bool bMesh = sSettings.Include3dGeometry && !batch.Vertices.empty();

    // Only a batch that becomes a mesh is packed: a scope has no vertex data to write.
    SPackedData sData;
    if (bMesh)
        m_MeshPacker.PackVertex(batch, sData);
    if (IsStopped())
        return;
    if (bMesh)
    {
        const std::string strRefusal = CheckPackedData(sData, batch);
        if (!strRefusal.empty())
        {
            g_pSysApp->Print("<error> The mesh packer's data of [%s] does not fit it: %s; nothing was written.\n",
                             MakeConsoleSafeText(batch.Name).c_str(), strRefusal.c_str());
            m_bPackedDataRefused = true;
            return;
        }
    }

    const float fBatches = float(std::max(m_pGeometry->BatchCount, 1));
    g_pSysApp->SetExportProgress("Exporting geometry", float(m_nBatchesExported) / fBatches);
    ++m_nBatchesExported;

    // Every name below this one would carry the same fault: the whole subtree is left out with one warning.
    const std::string strPath = strParentPath + "/" + batch.Name;
    const SdfPath path = CheckedPrimPath(strPath);
    if (path.IsEmpty())
        return;

    SGameBatchPrims& sPrims = m_mapBatchPrims[strPath];
    if (!sPrims.Mesh)
    {
        if (bMesh)
            DefineBatchMesh(batch, path, sData, sPrims);
        else
            UsdGeomScope::Define(m_pStage, path);
    }

    if (pBatch == &m_pGeometry->RootBatch)
    {
        ExportMaterials(strPath);
        if (sSettings.IncludeLeafReferences)
            ExportLeafRefMeshes(strPath);
        if (IsStopped())
            return;
    }
    if (bMesh && sPrims.Mesh)
        ExportMeshData(batch, strPath, sData, sPrims);
    if (sSettings.IncludeLeafReferences)
        ExportLeafReferenceInstancer(batch, strPath);

    for (const auto& pChild : batch.Children)
    {
        if (IsStopped())
            break;
        ExportBatchRecursive(pChild.get(), strPath);
    }
}

void CTreeGeometryUSDGameExporter::DefineBatchMesh(const STreeGeometryBatch& batch, const SdfPath& path,
                                                   const SPackedData& sData, SGameBatchPrims& sPrims)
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
    const std::string& strPath = path.GetString();
    sPrims.UvPrimvars.clear();
    for (const std::string& strName : sData.UvSetNames)
        sPrims.UvPrimvars.push_back(CreateScriptedPrimvar(primvars, strName, SdfValueTypeNames->TexCoord2fArray,
                                                          UsdGeomTokens->faceVarying, strPath));
    // A set is RGBA only when one of its alphas is not 1.
    sPrims.ColorPrimvars.clear();
    for (size_t k = 0; k < sData.ColorSetNames.size(); ++k)
    {
        const bool bAlpha = k < sData.ColorSets.size() && sData.ColorSets[k].HasAlpha;
        sPrims.ColorPrimvars.push_back(
            CreateScriptedPrimvar(primvars, sData.ColorSetNames[k],
                                  bAlpha ? SdfValueTypeNames->Color4fArray : SdfValueTypeNames->Color3fArray,
                                  UsdGeomTokens->vertex, strPath));
    }
    if (m_pGeometry->ExportSettings.CacheExtraAttributes)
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
        // The tables every face points into; the per-face indices follow with the faces.
        sPrims.GeomTypePrimvar.Set(m_arrGeometryTypes, UsdTimeCode::Default());
        sPrims.HierarchyPrimvar.Set(m_arrHierarchy, UsdTimeCode::Default());
        sPrims.AnchorPrimvar.Set(m_arrFrames, UsdTimeCode::Default());
        sPrims.SpinePrimvar.Set(m_arrSpines, UsdTimeCode::Default());
    }
    sPrims.TranslateOp = mesh.AddTranslateOp(UsdGeomXformOp::PrecisionFloat);
}
