// The USD exporter's branch spine of a batch: one "Spine" basis curve under the batch's prim, through every spine
// point, its widths the spine's radii.
#include "geoexport/TreeGeometryExportUSD.h"

#include "geoexport/ExportSpace.h"
#include "geoexport/UsdPrimNames.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/ParallelLoop.h"

#include <cstddef>
#include <cstdint>

namespace
{
// The animation block ComputeAnimation takes; its meaning is the animation builder's.
const float c_afUsdSpineAnimationParams[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
} // namespace

void CTreeGeometryUSDExporter::ExportSpineCurve(const STreeGeometryBatch& batch, const std::string& strPathText,
                                                const SUsdBatchPass& sPass, SBatchPrims& sPrims)
{
    const int64_t nSpinePoints = int64_t(batch.Spine.size());
    const float fScale = m_pGeometry->ExportScale();
    // Growth changes a spine's point count from frame to frame: its counts and widths then follow the points at
    // each frame, so that every sample is a whole curve. Without growth the count never changes.
    const UsdTimeCode shapeTime = sPass.Growth ? sPass.PointTime : UsdTimeCode::Default();
    bool bShapeWritten = false;
    const auto writeShape = [&]() {
        VtFloatArray arrWidths(batch.Spine.size());
        ForEachIndex(nSpinePoints, 4096, [&](int64_t i) {
            arrWidths[size_t(i)] = batch.Spine[size_t(i)].Radius * fScale;
        });
        sPrims.Curves.GetWidthsAttr().Set(arrWidths, shapeTime);
        sPrims.Curves.GetCurveVertexCountsAttr().Set(VtIntArray{int(nSpinePoints)}, shapeTime);
        bShapeWritten = true;
    };

    if (!sPrims.Curves)
    {
        std::string strCurvePath = strPathText + "/Spine";
        sPrims.Curves = UsdGeomBasisCurves::Define(m_pStage, MakeValidPrimPath(strCurvePath));
        if (!sPrims.Curves)
            return;
        const UsdGeomBasisCurves& curves = sPrims.Curves;
        curves.CreateTypeAttr().Set(UsdGeomTokens->linear, UsdTimeCode::Default());
        curves.CreateBasisAttr().Set(UsdGeomTokens->bspline, UsdTimeCode::Default());
        if (sPass.Growth)
            for (int32_t t = 0; t < m_nFrame; ++t)
            {
                curves.GetWidthsAttr().Set(VtFloatArray(), UsdTimeCode(t));
                curves.GetCurveVertexCountsAttr().Set(VtIntArray(), UsdTimeCode(t));
            }
        writeShape();
        if (sPass.ExtraAttributes)
        {
            // An owner the table lacks is added unnumbered: index and level -1.
            const SExportHierarchyEntry& sEntry = m_mapPrims.Find(CExportHierarchy::KeyOf(batch.Owner));
            const UsdGeomPrimvarsAPI primvars(curves);
            sPrims.CurveHierarchyPrimvar =
                primvars.CreatePrimvar(TfToken("hierarchy"), SdfValueTypeNames->StringArray, UsdGeomTokens->constant);
            sPrims.CurveHierarchyLevelPrimvar = primvars.CreatePrimvar(
                TfToken("hierarchy_level"), SdfValueTypeNames->IntArray, UsdGeomTokens->constant);
            sPrims.CurveHierarchyPrimvar.Set(m_arrHierarchy, UsdTimeCode::Default());
            sPrims.CurveHierarchyPrimvar.SetIndices(VtIntArray{sEntry.Index}, UsdTimeCode::Default());
            sPrims.CurveHierarchyLevelPrimvar.Set(VtIntArray{sEntry.Depth}, UsdTimeCode::Default());
        }
        // A curve first met in a later pass has no points at the earlier frames.
        for (int32_t t = 0; t < m_nFrame; ++t)
            curves.GetPointsAttr().Set(VtVec3fArray(), UsdTimeCode(t));
    }
    if (sPass.Growth && !bShapeWritten)
        writeShape();

    int nUnused = -1;
    m_pGeometry->ComputeAnimation(2, batch, &nUnused, c_afUsdSpineAnimationParams, m_vecSpinePoints, nullptr);
    m_vecSpinePoints.resize(batch.Spine.size());
    const float(&afAxis)[3][3] = m_pGeometry->AxisMatrix;
    const float afNoOrigin[3] = {0.0f, 0.0f, 0.0f};
    // Without growth the curve sits under the batch's translate, relative to the batch origin like the mesh.
    const float* pSubtract = sPass.Growth ? afNoOrigin : batch.AbsPosition;
    VtVec3fArray arrPoints(batch.Spine.size());
    ForEachIndex(nSpinePoints, 4096, [&](int64_t i) {
        OxaVec3& vecPoint = m_vecSpinePoints[size_t(i)];
        const float afRelative[3] = {vecPoint.x - pSubtract[0], vecPoint.y - pSubtract[1], vecPoint.z - pSubtract[2]};
        float afPoint[3];
        TransformExportPoint(afAxis, afRelative, afPoint);
        vecPoint = OxaVec3(afPoint[0], afPoint[1], afPoint[2]);
        arrPoints[size_t(i)] = GfVec3f(afPoint[0], afPoint[1], afPoint[2]);
    });
    sPrims.Curves.GetPointsAttr().Set(arrPoints, sPass.PointTime);
}
