// The USD exporter's leaf-reference prototypes: one hidden, instanceable mesh per leaf mesh (material, mesh asset and
// level) under the root's "LeafMeshes" prim, numbered in key order for the instancers.
#include "geoexport/TreeGeometryExportUSD.h"

#include "geoexport/UsdPrimNames.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapPlacement.h"
#include "model/TreeModel.h"

#include <cstdint>
#include <cstdio>

// Builds the shared leaf meshes in one walk over the geometry's items, taking each distinct key
// from the first item that yields a mesh. The results go into two maps: m_mapLeafMeshes holds the
// prims, and m_mapLeafMeshIndices their numbers. ExportLeafReferenceInstancer reads both, so this
// has to run before it. ExportMaterials has to run earlier still, because it sanitises the
// material names used in the paths here and fills m_mapMaterials for the bindings.
void CTreeGeometryUSDExporter::ExportLeafRefMeshes(const std::string& strRootPath)
{
    CTreeModel* pModel = m_pGeometry->Model;
    const bool bColors = pModel != nullptr && pModel->m_bComputeVertexColors;
    std::string strGroupPath = strRootPath + "/LeafMeshes";
    m_pStage->DefinePrim(MakeValidPrimPath(strGroupPath));
    m_mapLeafMeshes.clear();
    for (const auto& pItem : m_pGeometry->Items)
    {
        const STreeGeometryItem& sItem = *pItem;
        if ((sItem.Kind != eTreeGeometryLeaves && sItem.Kind != eTreeGeometryCameraFacingLeaves) || sItem.MeshID < 1)
            continue;
        const SLeafMeshKey key{sItem.MaterialID, sItem.MeshID, sItem.MeshLOD};
        // Later items with the same key reuse the mesh as written, including the texture placement
        // and UvOffset of the item that created it.
        if (m_mapLeafMeshes.count(key) != 0)
            continue;
        // A mesh the model does not hold, or a level it lacks, has nothing to write.
        const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(sItem.MeshID) : nullptr;
        if (pMesh == nullptr || sItem.MeshLOD < 0 || size_t(sItem.MeshLOD) >= pMesh->Lods.size())
            continue;
        const SMeshLod& sLod = pMesh->Lods[size_t(sItem.MeshLOD)];
        // When the export unwraps, the mesh's coordinates go into its entry's atlas cell, as the batches' do.
        const SUnwrapPlacement* pPlacement = m_pGeometry->FindUnwrapPlacement(sItem);
        // Looked up without adding a record: a material the table lacks gives no name and no binding.
        const auto itMaterial = m_pGeometry->Materials.find(sItem.MaterialID);
        const std::string strMaterialName =
            itMaterial != m_pGeometry->Materials.end() ? itMaterial->second.Name : std::string();

        char acLod[16];
        // The level is not negative here, so the longest text is "_lod" plus ten digits and the
        // terminator: 15 of the 16 characters.
        std::snprintf(acLod, sizeof(acLod), "_lod%d", sItem.MeshLOD);
        std::string strMeshPath =
            strRootPath + "/LeafMeshes/" + strMaterialName + "_" + SanitizeName(pMesh->Name) + acLod;
        const UsdGeomMesh mesh = UsdGeomMesh::Define(m_pStage, MakeValidPrimPath(strMeshPath));
        if (!mesh)
            continue;
        mesh.GetPrim().SetInstanceable(true);
        mesh.GetPrim().SetHidden(true);
        // Entered only once the prim exists, so every instancer target is a real mesh. References
        // to a key left out here fall back to prototype 0.
        m_mapLeafMeshes[key] = mesh;

        const UsdGeomPrimvarsAPI primvars(mesh);
        // One index list serves points and coordinates alike, so "st" needs no indices of its own,
        // unlike the batch meshes' per-corner lookup.
        const UsdGeomPrimvar st =
            primvars.CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex);
        UsdGeomPrimvar color;
        if (bColors)
            color = primvars.CreatePrimvar(TfToken("color"), SdfValueTypeNames->Color3fArray, UsdGeomTokens->vertex);

        const int64_t nVertices = int64_t(sLod.Vertices.size());
        // Whole triangles only: 10 indices give 3 triangles, and the last index is not copied.
        const int64_t nTriangles = int64_t(sLod.Indices.size() / 3);
        const size_t nVertexCount = static_cast<size_t>(nVertices);
        const size_t nTriangleCount = static_cast<size_t>(nTriangles);
        // Sized in full before the parallel loops, where each iteration writes only its own
        // elements; appending there would race.
        VtVec3fArray arrPoints(nVertexCount), arrNormals(nVertexCount), arrColors(nVertexCount);
        VtVec2fArray arrTexcoords(nVertexCount);
        VtIntArray arrIndices(nTriangleCount * 3), arrCounts(nTriangleCount), arrSubset(nTriangleCount);
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < nVertices; ++i)
        {
            const SMeshVertex& sVertex = sLod.Vertices[size_t(i)];
            // Mesh space is kept: the axis matrix and export scale go to AppendUsdLeafInstance for
            // each instance, so applying them here as well would risk doubling them.
            arrPoints[size_t(i)] = GfVec3f(sVertex.Position.x, sVertex.Position.y, sVertex.Position.z);
            arrNormals[size_t(i)] = GfVec3f(sVertex.Normal.x, sVertex.Normal.y, sVertex.Normal.z);
            arrColors[size_t(i)] = GfVec3f(sVertex.VertexColor.x, sVertex.VertexColor.y, sVertex.VertexColor.z);
            const OxaVec2 vecUv = ApplyUnwrapPlacement(pPlacement, sVertex.TexCoord, sItem.UvOffset);
            arrTexcoords[size_t(i)] = GfVec2f(vecUv.x, vecUv.y);
        }
        mesh.GetPointsAttr().Set(arrPoints);
        mesh.GetNormalsAttr().Set(arrNormals);
        st.Set(arrTexcoords);
        if (bColors)
            color.Set(arrColors);
#pragma omp parallel for schedule(static)
        for (int64_t t = 0; t < nTriangles; ++t)
        {
            arrCounts[size_t(t)] = 3;
            // The one subset covers the whole mesh: 3 triangles give 0, 1, 2.
            arrSubset[size_t(t)] = int(t);
            for (size_t c = 0; c < 3; ++c)
                arrIndices[size_t(t * 3) + c] = sLod.Indices[size_t(t * 3) + c];
        }
        mesh.GetFaceVertexIndicesAttr().Set(arrIndices);
        mesh.GetFaceVertexCountsAttr().Set(arrCounts);

        std::string strSubsetPath = strMeshPath + "/" + strMaterialName + "SG";
        const UsdGeomSubset subset = UsdGeomSubset::Define(m_pStage, MakeValidPrimPath(strSubsetPath));
        subset.GetIndicesAttr().Set(arrSubset);
        const auto itBound = m_mapMaterials.find(sItem.MaterialID);
        // ExportMaterials stores no prim for a material it could not define, so a known material
        // can still end up unbound.
        if (itMaterial != m_pGeometry->Materials.end() && itBound != m_mapMaterials.end())
            UsdShadeMaterialBindingAPI(subset.GetPrim()).Bind(itBound->second);
    }
    // The numbers must follow this map's own order, because the instancer adds its prototype
    // targets by the same iteration: the second key gets 1 and is the second target. Counting
    // after the walk leaves no gaps for skipped meshes.
    int nIndex = 0;
    for (const auto& entry : m_mapLeafMeshes)
        m_mapLeafMeshIndices[entry.first] = nIndex++;
}
