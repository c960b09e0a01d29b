// The USD game exporter's leaf prototypes: one hidden, instanceable mesh per leaf mesh (material, mesh asset and
// level) under the root's "LeafMeshes" prim, without material subsets or bindings, numbered in key order for the
// instancers.
#include "geoexport/TreeGeometryExportUSDGame.h"

#include "geoexport/UsdPrimNames.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"

#include <cstdint>
#include <cstdio>

void CTreeGeometryUSDGameExporter::ExportLeafRefMeshes(const std::string& strRootPath)
{
    CTreeModel* pModel = m_pGeometry->Model;
    const bool bColors = pModel != nullptr && pModel->m_bComputeVertexColors;
    m_pStage->DefinePrim(SdfPath(strRootPath + "/LeafMeshes"));
    m_mapLeafMeshes.clear();
    for (const auto& pItem : m_pGeometry->Items)
    {
        const STreeGeometryItem& sItem = *pItem;
        if ((sItem.Kind != eTreeGeometryLeaves && sItem.Kind != eTreeGeometryCameraFacingLeaves) || sItem.MeshID < 1)
            continue;
        // The first item of a key decides its mesh, texture placement included.
        const SLeafMeshKey key{sItem.MaterialID, sItem.MeshID, sItem.MeshLOD};
        if (m_mapLeafMeshes.count(key) != 0)
            continue;
        // A mesh the model does not hold, or a level it lacks, has nothing to write.
        const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(sItem.MeshID) : nullptr;
        if (pMesh == nullptr || sItem.MeshLOD < 0 || size_t(sItem.MeshLOD) >= pMesh->Lods.size())
            continue;
        const SMeshLod& sLod = pMesh->Lods[size_t(sItem.MeshLOD)];
        // Looked up without adding a record: a material the table lacks gives an empty name.
        const auto itMaterial = m_pGeometry->Materials.find(sItem.MaterialID);
        const std::string strMaterialName =
            itMaterial != m_pGeometry->Materials.end() ? itMaterial->second.Name : std::string();

        char acLod[16];
        std::snprintf(acLod, sizeof(acLod), "_lod%d", sItem.MeshLOD);
        const SdfPath path =
            CheckedPrimPath(strRootPath + "/LeafMeshes/" + strMaterialName + "_" + SanitizeName(pMesh->Name) + acLod);
        if (path.IsEmpty())
            continue;
        const UsdGeomMesh mesh = UsdGeomMesh::Define(m_pStage, path);
        mesh.GetPrim().SetInstanceable(true);
        mesh.GetPrim().SetHidden(true);
        m_mapLeafMeshes[key] = mesh;

        const UsdGeomPrimvarsAPI primvars(mesh);
        const UsdGeomPrimvar st =
            primvars.CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex);
        UsdGeomPrimvar color;
        if (bColors)
            color = primvars.CreatePrimvar(TfToken("color"), SdfValueTypeNames->Color3fArray, UsdGeomTokens->vertex);

        // When the export unwraps, the mesh's coordinates go into its entry's atlas cell, as the batches' do.
        const SUnwrapPlacement* pPlacement = m_pGeometry->FindUnwrapPlacement(sItem);
        const int64_t nVertices = int64_t(sLod.Vertices.size());
        const int64_t nTriangles = int64_t(sLod.Indices.size() / 3);
        const size_t nVertexCount = static_cast<size_t>(nVertices);
        const size_t nTriangleCount = static_cast<size_t>(nTriangles);
        VtVec3fArray arrPoints(nVertexCount), arrNormals(nVertexCount), arrColors(nVertexCount);
        VtVec2fArray arrTexcoords(nVertexCount);
        VtIntArray arrIndices(nTriangleCount * 3), arrCounts(nTriangleCount);
        // The mesh in its own space, as the asset holds it: the instancers place it.
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < nVertices; ++i)
        {
            const SMeshVertex& sVertex = sLod.Vertices[size_t(i)];
            arrPoints[size_t(i)] = GfVec3f(sVertex.Position.x, sVertex.Position.y, sVertex.Position.z);
            arrNormals[size_t(i)] = GfVec3f(sVertex.Normal.x, sVertex.Normal.y, sVertex.Normal.z);
            arrColors[size_t(i)] = GfVec3f(sVertex.VertexColor.x, sVertex.VertexColor.y, sVertex.VertexColor.z);
            const OxaVec2 vecUv = ApplyUnwrapPlacement(pPlacement, sVertex.TexCoord, sItem.UvOffset);
            arrTexcoords[size_t(i)] = GfVec2f(vecUv.x, vecUv.y);
        }
        mesh.GetPointsAttr().Set(arrPoints, UsdTimeCode::Default());
        mesh.GetNormalsAttr().Set(arrNormals, UsdTimeCode::Default());
        st.Set(arrTexcoords, UsdTimeCode::Default());
        if (bColors)
            color.Set(arrColors, UsdTimeCode::Default());
#pragma omp parallel for schedule(static)
        for (int64_t t = 0; t < nTriangles; ++t)
        {
            arrCounts[size_t(t)] = 3;
            for (size_t c = 0; c < 3; ++c)
                arrIndices[size_t(t * 3) + c] = sLod.Indices[size_t(t * 3) + c];
        }
        mesh.GetFaceVertexIndicesAttr().Set(arrIndices, UsdTimeCode::Default());
        mesh.GetFaceVertexCountsAttr().Set(arrCounts, UsdTimeCode::Default());
    }
    int nIndex = 0;
    for (const auto& entry : m_mapLeafMeshes)
        m_mapLeafMeshIndices[entry.first] = nIndex++;
}
