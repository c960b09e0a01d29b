// The USD game exporter's leaf references of a batch: one "LeafReferences" point instancer under the batch's prim,
// one instance per reference, over every leaf prototype of the stage.
#include "geoexport/TreeGeometryExportUSDGame.h"

#include "geoexport/UsdLeafInstances.h"
#include "geometry/TreeGeometry.h"

void CTreeGeometryUSDGameExporter::ExportLeafReferenceInstancer(const STreeGeometryBatch& batch,
                                                                const std::string& strPath)
{
    size_t nCount = 0;
    for (const auto& entry : batch.LeafReferencesByMaterial)
        nCount += entry.second.size();
    if (nCount == 0)
        return;

    const float(&afAxis)[3][3] = m_pGeometry->AxisMatrix;
    const float fScale = m_pGeometry->ExportScale();
    VtVec3fArray arrPositions;
    VtVec3fArray arrScales;
    VtQuathArray arrOrientations;
    VtIntArray arrProtoIndices;
    arrPositions.reserve(nCount);
    arrScales.reserve(nCount);
    arrOrientations.reserve(nCount);
    arrProtoIndices.reserve(nCount);
    for (const auto& [nMaterial, vecItems] : batch.LeafReferencesByMaterial)
        for (const STreeGeometryItem* pItem : vecItems)
        {
            AppendUsdLeafInstance(*pItem, batch, afAxis, fScale, arrPositions, arrScales, arrOrientations);

            // A mesh without a prototype of its own is shown as the first prototype, and keeps that index.
            const auto itIndex = m_mapLeafMeshIndices
                                     .try_emplace(SLeafMeshKey{pItem->MaterialID, pItem->MeshID, pItem->MeshLOD}, 0)
                                     .first;
            arrProtoIndices.push_back(itIndex->second);
        }

    const SdfPath path = CheckedPrimPath(strPath + "/LeafReferences");
    if (path.IsEmpty())
        return;
    UsdGeomPointInstancer instancer = UsdGeomPointInstancer::Get(m_pStage, path);
    if (!instancer)
    {
        instancer = UsdGeomPointInstancer::Define(m_pStage, path);
        // Every prototype of the stage, in key order: the order the prototype indices count.
        for (const auto& entry : m_mapLeafMeshes)
            instancer.CreatePrototypesRel().AddTarget(entry.second.GetPath());
    }
    instancer.GetPositionsAttr().Set(arrPositions, UsdTimeCode::Default());
    instancer.GetScalesAttr().Set(arrScales, UsdTimeCode::Default());
    instancer.GetOrientationsAttr().Set(arrOrientations, UsdTimeCode::Default());
    instancer.GetProtoIndicesAttr().Set(arrProtoIndices, UsdTimeCode::Default());
}
