// The USD exporter's leaf references of a batch: one "LeafReferences" point instancer under the batch's prim, one
// instance per reference, over the hidden leaf-mesh prototypes of the root.
#include "geoexport/TreeGeometryExportUSD.h"

#include "geoexport/UsdLeafInstances.h"
#include "geoexport/UsdPrimNames.h"
#include "geometry/TreeGeometry.h"

void CTreeGeometryUSDExporter::ExportLeafReferenceInstancer(const STreeGeometryBatch& batch,
                                                            const std::string& strPathText)
{
    const float(&afAxis)[3][3] = m_pGeometry->AxisMatrix;
    const float fScale = m_pGeometry->ExportScale();
    const bool bPrototypes = !m_mapLeafMeshes.empty();

    size_t nCount = 0;
    for (const auto& entry : batch.LeafReferencesByMaterial)
        nCount += entry.second.size();
    if (nCount == 0)
        return;

    VtVec3fArray arrPositions;
    VtVec3fArray arrScales;
    VtQuathArray arrOrientations;
    VtIntArray arrProtoIndices;
    arrPositions.reserve(nCount);
    arrScales.reserve(nCount);
    arrOrientations.reserve(nCount);
    if (bPrototypes)
        arrProtoIndices.reserve(nCount);
    for (const auto& [nMaterial, vecItems] : batch.LeafReferencesByMaterial)
        for (const STreeGeometryItem* pItem : vecItems)
        {
            AppendUsdLeafInstance(*pItem, batch, afAxis, fScale, arrPositions, arrScales, arrOrientations);

            if (bPrototypes)
            {
                // A mesh the prototypes lack falls back to the first prototype.
                const auto itIndex =
                    m_mapLeafMeshIndices.find(SLeafMeshKey{pItem->MaterialID, pItem->MeshID, pItem->MeshLOD});
                arrProtoIndices.push_back(itIndex != m_mapLeafMeshIndices.end() ? itIndex->second : 0);
            }
        }

    std::string strInstancerPath = strPathText + "/LeafReferences";
    const SdfPath path = MakeValidPrimPath(strInstancerPath);
    UsdGeomPointInstancer instancer = UsdGeomPointInstancer::Get(m_pStage, path);
    if (!m_pStage->GetPrimAtPath(path).IsValid())
    {
        instancer = UsdGeomPointInstancer::Define(m_pStage, path);
        // Targets in key order: the order of the prototype indices.
        if (instancer)
            for (const auto& entry : m_mapLeafMeshes)
                instancer.CreatePrototypesRel().AddTarget(entry.second.GetPath());
    }
    if (!instancer)
        return;
    // No time samples: each pass overwrites the values, the last pass's remain.
    instancer.GetPositionsAttr().Set(arrPositions, UsdTimeCode::Default());
    instancer.GetScalesAttr().Set(arrScales, UsdTimeCode::Default());
    instancer.GetOrientationsAttr().Set(arrOrientations, UsdTimeCode::Default());
    if (bPrototypes)
        instancer.GetProtoIndicesAttr().Set(arrProtoIndices, UsdTimeCode::Default());
}
