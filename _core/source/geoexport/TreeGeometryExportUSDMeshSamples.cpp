// The USD exporter's samples of one batch mesh in one pass: the translate, the animated points and velocities, and
// in a pass that writes the topology the faces, normals, primvars and the material subsets with their bindings.
#include "geoexport/TreeGeometryExportUSD.h"

#include "geoexport/ExportSpace.h"
#include "geoexport/UsdPrimNames.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/ParallelLoop.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
// The animation block ComputeAnimation takes; its meaning is the animation builder's.
const float c_afUsdAnimationParams[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
} // namespace

void CTreeGeometryUSDExporter::ExportMeshSamples(STreeGeometryBatch& batch, const std::string& strPathText,
                                                 const SUsdBatchPass& sPass, SBatchPrims& sPrims)
{
    const UsdGeomMesh& mesh = sPrims.Mesh;
    const float(&afAxis)[3][3] = m_pGeometry->AxisMatrix;
    const float fFps = m_pGeometry->ExportSettings.AnimationFPS;

    // Without growth the batch carries its offset from its parent, and its points are relative to its origin; with
    // growth the points stay in model space and no translate is written.
    if (!sPass.Growth)
    {
        float afTranslate[3];
        TransformExportPoint(afAxis, batch.RelPosition, afTranslate);
        sPrims.TranslateOp.Set(GfVec3f(afTranslate[0], afTranslate[1], afTranslate[2]), sPass.TopologyTime);
    }

    int nUnused = -1;
    m_pGeometry->ComputeAnimation(1, batch, &nUnused, c_afUsdAnimationParams, m_vecPositions,
                                  sPass.Velocities ? &m_vecVelocities : nullptr);
    // The animation answers one position per point; a shorter answer leaves the rest at the origin.
    const size_t nPoints = batch.PointIndices.size();
    m_vecPositions.resize(nPoints);
    if (sPass.Velocities)
        m_vecVelocities.resize(nPoints);
    const size_t nVertexCount = batch.Vertices.size();
    const float* pOrigin = batch.AbsPosition;
    const float afNoOrigin[3] = {0.0f, 0.0f, 0.0f};
    const float* pSubtract = sPass.Growth ? afNoOrigin : pOrigin;

    VtVec3fArray arrPoints(nPoints);
    VtVec3fArray arrVelocities(sPass.Velocities ? nPoints : 0);
    const int64_t nPointCount = int64_t(nPoints);
    ForEachIndex(nPointCount, 4096, [&](int64_t j) {
        const size_t n = size_t(j);
        OxaVec3& vecPosition = m_vecPositions[n];
        const float afRelative[3] = {vecPosition.x - pSubtract[0], vecPosition.y - pSubtract[1],
                                     vecPosition.z - pSubtract[2]};
        float afPoint[3];
        TransformExportPoint(afAxis, afRelative, afPoint);
        vecPosition = OxaVec3(afPoint[0], afPoint[1], afPoint[2]);
        arrPoints[n] = GfVec3f(afPoint[0], afPoint[1], afPoint[2]);
        if (!sPass.Velocities)
            return;
        OxaVec3& vecReference = m_vecVelocities[n];
        const float afReferenceRelative[3] = {vecReference.x - pSubtract[0], vecReference.y - pSubtract[1],
                                              vecReference.z - pSubtract[2]};
        float afReference[3];
        TransformExportPoint(afAxis, afReferenceRelative, afReference);
        vecReference = OxaVec3(afReference[0], afReference[1], afReference[2]);
        float afDelta[3] = {afPoint[0] - afReference[0], afPoint[1] - afReference[1], afPoint[2] - afReference[2]};
        const uint32_t uiVertex = batch.PointIndices[n];
        if (sPass.Growth && uiVertex < nVertexCount)
        {
            float afGrowth[3];
            TransformExportPoint(afAxis, batch.Vertices[uiVertex].GrowthVelocity, afGrowth);
            for (int c = 0; c < 3; ++c)
                afDelta[c] += afGrowth[c];
        }
        arrVelocities[n] = GfVec3f(afDelta[0] * fFps, afDelta[1] * fFps, afDelta[2] * fFps);
    });
    mesh.GetPointsAttr().Set(arrPoints, sPass.PointTime);
    if (sPass.Velocities)
        mesh.GetVelocitiesAttr().Set(arrVelocities, sPass.PointTime);

    if (!sPass.Topology)
        return;

    // Per point: the normal in export space (a zero normal stays zero), blend and occlusion, the colour.
    VtVec3fArray arrNormals(nPoints);
    VtVec3fArray arrBlendAo(nPoints);
    VtVec3fArray arrColors(sPass.VertexColors ? nPoints : 0);
    ForEachIndex(nPointCount, 4096, [&](int64_t j) {
        const size_t n = size_t(j);
        const uint32_t uiVertex = batch.PointIndices[n];
        if (uiVertex >= nVertexCount)
            return; // a broken point index keeps zeros rather than reading past the vertices
        const STreeGeometryVertex& sVertex = batch.Vertices[uiVertex];
        float afNormal[3];
        TransformExportDirection(afAxis, sVertex.Normal, afNormal);
        arrNormals[n] = GfVec3f(afNormal[0], afNormal[1], afNormal[2]);
        arrBlendAo[n] = GfVec3f(sVertex.Blend, sVertex.AO, 0.0f);
        if (sPass.VertexColors)
            arrColors[n] = GfVec3f(sVertex.VertexColor[0], sVertex.VertexColor[1], sVertex.VertexColor[2]);
    });

    // Per vertex record: its texture coordinate, indexed per face corner below.
    VtVec2fArray arrSt(nVertexCount);
    const int64_t nVertices = int64_t(nVertexCount);
    ForEachIndex(nVertices, 4096, [&](int64_t i) {
        const STreeGeometryVertex& sVertex = batch.Vertices[size_t(i)];
        arrSt[size_t(i)] = GfVec2f(sVertex.Texcoord[0], sVertex.Texcoord[1]);
    });

    // The faces in ascending material ID, each in its order: the order the material subsets number them in.
    VtIntArray arrFaceIndices, arrStIndices, arrFaceCounts, arrGeomTypes, arrHierarchy, arrLevels;
    const size_t nCorners = 4 * size_t(std::max(batch.QuadCount, 0)) + 3 * size_t(std::max(batch.TriangleCount, 0));
    const size_t nFaces = size_t(std::max(batch.FaceCount, 0));
    arrFaceIndices.reserve(nCorners);
    arrStIndices.reserve(nCorners);
    arrFaceCounts.reserve(nFaces);
    if (sPass.ExtraAttributes)
    {
        arrGeomTypes.reserve(nFaces);
        arrHierarchy.reserve(nFaces);
        arrLevels.reserve(nFaces);
    }
    for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
        for (const SFace& sFace : vecFaces)
        {
            // A fourth point without a fourth vertex is no corner: the face is a triangle.
            const int nCornerCount = sFace.Points[3] == -1 || sFace.Vertices[3] == -1 ? 3 : 4;
            arrFaceCounts.push_back(nCornerCount);
            if (sPass.ExtraAttributes)
            {
                const int32_t nFirst = sFace.Vertices[0];
                const bool bKnown = nFirst >= 0 && size_t(nFirst) < nVertexCount;
                const STreeGeometryVertex* pFirst = bKnown ? &batch.Vertices[size_t(nFirst)] : nullptr;
                // Types above the named ones are written as they are.
                arrGeomTypes.push_back(pFirst != nullptr ? int(pFirst->GeometryType) : 0);
                // An owner the table lacks is added unnumbered: index and level -1.
                const SExportHierarchyEntry& sEntry =
                    m_mapPrims.Find(CExportHierarchy::KeyOf(pFirst != nullptr ? pFirst->Owner : nullptr));
                arrLevels.push_back(sEntry.Depth);
                arrHierarchy.push_back(sEntry.Index);
            }
            for (int k = 0; k < nCornerCount; ++k)
            {
                arrFaceIndices.push_back(sFace.Points[k]);
                arrStIndices.push_back(sFace.Vertices[k]);
            }
        }

    const UsdTimeCode time = sPass.TopologyTime;
    mesh.GetFaceVertexIndicesAttr().Set(arrFaceIndices, time);
    mesh.GetFaceVertexCountsAttr().Set(arrFaceCounts, time);
    mesh.GetNormalsAttr().Set(arrNormals, time);
    sPrims.StPrimvar.Set(arrSt, time);
    sPrims.StPrimvar.SetIndices(arrStIndices, time);
    sPrims.BlendAoPrimvar.Set(arrBlendAo, time);
    if (sPass.VertexColors && sPrims.ColorPrimvar)
        sPrims.ColorPrimvar.Set(arrColors, time);
    if (sPass.ExtraAttributes && sPrims.GeomTypePrimvar)
    {
        sPrims.GeomTypePrimvar.SetIndices(arrGeomTypes, time);
        sPrims.HierarchyPrimvar.SetIndices(arrHierarchy, time);
        sPrims.HierarchyLevelPrimvar.Set(arrLevels, time);
        sPrims.AnchorPrimvar.SetIndices(arrHierarchy, time);
        sPrims.SpinePrimvar.SetIndices(arrHierarchy, time);
    }

    ExportMaterialSubsets(batch, strPathText, sPass, mesh);
}

void CTreeGeometryUSDExporter::ExportMaterialSubsets(const STreeGeometryBatch& batch, const std::string& strPathText,
                                                     const SUsdBatchPass& sPass, const UsdGeomMesh& mesh)
{
    int32_t nOffset = 0;
    bool bFirst = true;
    for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
    {
        const int32_t nCount = int32_t(vecFaces.size());
        VtIntArray arrIndices(static_cast<size_t>(nCount));
        for (int32_t i = 0; i < nCount; ++i)
            arrIndices[size_t(i)] = nOffset + i;

        // Looked up without adding a record: a material the table lacks names its subset "SG" and binds nothing.
        const auto itMaterial = m_pGeometry->Materials.find(nMaterial);
        const bool bKnown = itMaterial != m_pGeometry->Materials.end();
        std::string strSubsetPath = strPathText + "/" + (bKnown ? itMaterial->second.Name : std::string()) + "SG";
        const SdfPath path = MakeValidPrimPath(strSubsetPath);
        UsdGeomSubset subset = UsdGeomSubset::Get(m_pStage, path);
        if (!m_pStage->GetPrimAtPath(path).IsValid())
        {
            subset = UsdGeomSubset::Define(m_pStage, path);
            subset.CreateFamilyNameAttr().Set(UsdGeomTokens->materialBind, UsdTimeCode::Default());
            // A subset first met in a later pass holds no face at the earlier frames.
            for (int32_t t = 0; t < m_nFrame; ++t)
                subset.GetIndicesAttr().Set(VtIntArray(), UsdTimeCode(t));
        }
        if (subset)
        {
            subset.GetIndicesAttr().Set(arrIndices, sPass.TopologyTime);
            const auto itPrim = m_mapMaterials.find(nMaterial);
            if (bKnown && itPrim != m_mapMaterials.end())
            {
                UsdShadeMaterialBindingAPI(subset.GetPrim()).Bind(itPrim->second);
                // The mesh itself carries the material of its lowest ID.
                if (bFirst)
                    UsdShadeMaterialBindingAPI(mesh.GetPrim()).Bind(itPrim->second);
            }
        }
        bFirst = false;
        nOffset += nCount;
    }
}
