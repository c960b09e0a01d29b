// The USD game exporter's data of one batch mesh, from its packed record: the translate, the points relative to
// the batch origin, the normals as packed, the faces material group by material group with their per-face
// attributes, the texture coordinates indexed per corner, the colours per point, and the material subsets.
#include "geoexport/TreeGeometryExportUSDGame.h"

#include "geoexport/ExportSpace.h"
#include "geoexport/UsdPrimNames.h"
#include "geometry/TreeGeometry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

void CTreeGeometryUSDGameExporter::ExportMeshData(const STreeGeometryBatch& batch, const std::string& strPath,
                                                  const SPackedData& sData, SGameBatchPrims& sPrims)
{
    // The record was checked against the batch before (CheckPackedData): every list is as long as the batch's
    // vertices, every point and corner names one.
    const UsdGeomMesh& mesh = sPrims.Mesh;
    const float(&afAxis)[3][3] = m_pGeometry->AxisMatrix;
    const bool bExtra = m_pGeometry->ExportSettings.CacheExtraAttributes;

    float afTranslate[3];
    TransformExportPoint(afAxis, batch.RelPosition, afTranslate);
    sPrims.TranslateOp.Set(GfVec3f(afTranslate[0], afTranslate[1], afTranslate[2]), UsdTimeCode::Default());

    // The packed positions are in export space already: the origin goes there too before it is taken off.
    float afOrigin[3];
    TransformExportPoint(afAxis, batch.AbsPosition, afOrigin);
    const size_t nPoints = batch.PointIndices.size();
    const bool bNormals = !sData.Normals.empty();
    VtVec3fArray arrPoints(nPoints);
    VtVec3fArray arrNormals(bNormals ? nPoints : 0);
    const int64_t nPointCount = int64_t(nPoints);
#pragma omp parallel for schedule(static)
    for (int64_t j = 0; j < nPointCount; ++j)
    {
        const size_t i = size_t(j);
        const size_t v = 4 * size_t(batch.PointIndices[i]);
        arrPoints[i] = GfVec3f(sData.Positions[v] - afOrigin[0], sData.Positions[v + 1] - afOrigin[1],
                               sData.Positions[v + 2] - afOrigin[2]);
        if (bNormals) // as the script gave them: no transform, no renormalising
            arrNormals[i] = GfVec3f(sData.Normals[v], sData.Normals[v + 1], sData.Normals[v + 2]);
    }
    mesh.GetPointsAttr().Set(arrPoints, UsdTimeCode::Default());
    if (bNormals)
        mesh.GetNormalsAttr().Set(arrNormals, UsdTimeCode::Default());

    // The faces in ascending material ID, each in its order: the order the material subsets number them in.
    VtIntArray arrFaceIndices, arrCornerVertices, arrFaceCounts, arrGeomTypes, arrObjects, arrLevels;
    const size_t nCorners = 4 * size_t(std::max(batch.QuadCount, 0)) + 3 * size_t(std::max(batch.TriangleCount, 0));
    const size_t nFaces = size_t(std::max(batch.FaceCount, 0));
    arrFaceIndices.reserve(nCorners);
    arrCornerVertices.reserve(nCorners);
    arrFaceCounts.reserve(nFaces);
    if (bExtra)
    {
        arrGeomTypes.reserve(nFaces);
        arrObjects.reserve(nFaces);
        arrLevels.reserve(nFaces);
    }
    for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
        for (const SFace& sFace : vecFaces)
        {
            // A fourth point without a fourth vertex is no corner: the face is a triangle.
            const int nCornerCount = sFace.Points[3] == -1 || sFace.Vertices[3] == -1 ? 3 : 4;
            arrFaceCounts.push_back(nCornerCount);
            if (bExtra)
            {
                const STreeGeometryVertex& sFirst = batch.Vertices[size_t(sFace.Vertices[0])];
                // Types above the named ones are written as they are.
                arrGeomTypes.push_back(int(sFirst.GeometryType));
                // An owner the table lacks is added unnumbered: index and level -1.
                const SExportHierarchyEntry& sEntry = m_mapPrims.Find(CExportHierarchy::KeyOf(sFirst.Owner));
                arrLevels.push_back(sEntry.Depth);
                arrObjects.push_back(sEntry.Index);
            }
            for (int k = 0; k < nCornerCount; ++k)
            {
                arrFaceIndices.push_back(sFace.Points[k]);
                arrCornerVertices.push_back(sFace.Vertices[k]);
            }
        }
    mesh.GetFaceVertexIndicesAttr().Set(arrFaceIndices, UsdTimeCode::Default());
    mesh.GetFaceVertexCountsAttr().Set(arrFaceCounts, UsdTimeCode::Default());

    // One value per batch vertex, one index per corner. A later batch of the same path writes only the sets the
    // first one made primvars for.
    const size_t nUvSets = std::min(sData.UvSets.size(), sPrims.UvPrimvars.size());
    for (size_t k = 0; k < nUvSets; ++k)
    {
        const std::vector<OxaVec2>& vecSet = sData.UvSets[k];
        VtVec2fArray arrValues(vecSet.size());
        for (size_t v = 0; v < vecSet.size(); ++v)
            arrValues[v] = GfVec2f(vecSet[v].x, vecSet[v].y);
        sPrims.UvPrimvars[k].Set(arrValues, UsdTimeCode::Default());
        sPrims.UvPrimvars[k].SetIndices(arrCornerVertices, UsdTimeCode::Default());
    }

    // One colour per point. The primvar's type decides RGB or RGBA: it was fixed when the path was first met.
    const size_t nColorSets = std::min(sData.ColorSets.size(), sPrims.ColorPrimvars.size());
    for (size_t k = 0; k < nColorSets; ++k)
    {
        const UsdGeomPrimvar& primvar = sPrims.ColorPrimvars[k];
        if (!primvar)
            continue;
        const std::vector<float>& vecValues = sData.ColorSets[k].Values;
        if (primvar.GetAttr().GetTypeName() == SdfValueTypeNames->Color4fArray)
        {
            VtVec4fArray arrColors(nPoints);
            for (size_t i = 0; i < nPoints; ++i)
            {
                const size_t v = 4 * size_t(batch.PointIndices[i]);
                arrColors[i] = GfVec4f(vecValues[v], vecValues[v + 1], vecValues[v + 2], vecValues[v + 3]);
            }
            primvar.Set(arrColors, UsdTimeCode::Default());
        }
        else
        {
            VtVec3fArray arrColors(nPoints);
            for (size_t i = 0; i < nPoints; ++i)
            {
                const size_t v = 4 * size_t(batch.PointIndices[i]);
                arrColors[i] = GfVec3f(vecValues[v], vecValues[v + 1], vecValues[v + 2]);
            }
            primvar.Set(arrColors, UsdTimeCode::Default());
        }
    }

    if (bExtra && sPrims.GeomTypePrimvar)
    {
        sPrims.GeomTypePrimvar.SetIndices(arrGeomTypes, UsdTimeCode::Default());
        sPrims.HierarchyPrimvar.SetIndices(arrObjects, UsdTimeCode::Default());
        sPrims.HierarchyLevelPrimvar.Set(arrLevels, UsdTimeCode::Default());
        sPrims.AnchorPrimvar.SetIndices(arrObjects, UsdTimeCode::Default());
        sPrims.SpinePrimvar.SetIndices(arrObjects, UsdTimeCode::Default());
    }

    ExportMaterialSubsets(batch, strPath, mesh);
}

void CTreeGeometryUSDGameExporter::ExportMaterialSubsets(const STreeGeometryBatch& batch, const std::string& strPath,
                                                         const UsdGeomMesh& mesh)
{
    int32_t nOffset = 0;
    bool bBindMesh = true;
    for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
    {
        const int32_t nCount = int32_t(vecFaces.size());
        VtIntArray arrIndices(static_cast<size_t>(nCount));
        for (int32_t i = 0; i < nCount; ++i)
            arrIndices[size_t(i)] = nOffset + i;
        nOffset += nCount;

        // Looked up without adding a record: a material the table lacks names its subset "SG" and binds nothing.
        const auto itMaterial = m_pGeometry->Materials.find(nMaterial);
        const std::string strName = itMaterial != m_pGeometry->Materials.end() ? itMaterial->second.Name : "";
        const SdfPath path = CheckedPrimPath(strPath + "/" + strName + "SG");
        // The mesh carries the material of its first group, whether or not that group could be written.
        const bool bFirst = bBindMesh;
        bBindMesh = false;
        if (path.IsEmpty())
            continue;
        UsdGeomSubset subset = UsdGeomSubset::Get(m_pStage, path);
        if (!subset)
            subset = UsdGeomSubset::Define(m_pStage, path);
        subset.GetIndicesAttr().Set(arrIndices, UsdTimeCode::Default());
        const auto itPrim = m_mapMaterials.find(nMaterial);
        if (itPrim == m_mapMaterials.end())
            continue;
        UsdShadeMaterialBindingAPI(subset.GetPrim()).Bind(itPrim->second);
        if (bFirst)
            UsdShadeMaterialBindingAPI(mesh.GetPrim()).Bind(itPrim->second);
    }
}
