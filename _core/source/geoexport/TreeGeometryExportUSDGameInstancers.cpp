// The USD game exporter's leaf references of a batch: one "LeafReferences" point instancer under the batch's prim,
// one instance per reference, over every leaf prototype of the stage.
#include "geoexport/TreeGeometryExportUSDGame.h"

#include "geoexport/ExportRotation.h"
#include "geoexport/ExportSpace.h"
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
            // Relative to the batch origin, like the batch's points: the instancer sits under the batch's prim.
            const float afRelative[3] = {pItem->Position[0] - batch.AbsPosition[0],
                                         pItem->Position[1] - batch.AbsPosition[1],
                                         pItem->Position[2] - batch.AbsPosition[2]};
            float afPosition[3];
            TransformExportPoint(afAxis, afRelative, afPosition);
            arrPositions.push_back(GfVec3f(afPosition[0], afPosition[1], afPosition[2]));
            const float s = pItem->Scale * fScale;
            arrScales.push_back(GfVec3f(s, s, s));

            // The leaf's rotation followed by the export axes, in single precision; the quaternion in half.
            float afRotation[3][3];
            MakeRowVectorRotation(pItem->RotAxis, pItem->RotAngle, afRotation);
            float afOrientation[3][3];
            MultiplyRowVectorMatrices(afRotation, afAxis, afOrientation);
            const GfMatrix3d matOrientation(afOrientation[0][0], afOrientation[0][1], afOrientation[0][2],
                                            afOrientation[1][0], afOrientation[1][1], afOrientation[1][2],
                                            afOrientation[2][0], afOrientation[2][1], afOrientation[2][2]);
            const GfQuaternion quat = matOrientation.ExtractRotationQuaternion();
            const GfVec3d& imaginary = quat.GetImaginary();
            arrOrientations.push_back(GfQuath(GfHalf(float(quat.GetReal())), GfHalf(float(imaginary[0])),
                                              GfHalf(float(imaginary[1])), GfHalf(float(imaginary[2]))));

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
