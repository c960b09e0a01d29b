#include "geoexport/UsdLeafInstances.h"

#include "geoexport/ExportRotation.h"
#include "geoexport/ExportSpace.h"
#include "geometry/TreeGeometry.h"
#include "usd/GfMatrix.h"

void AppendUsdLeafInstance(const STreeGeometryItem& item, const STreeGeometryBatch& batch, const float (&afAxis)[3][3],
                           float fExportScale, VtVec3fArray& arrPositions, VtVec3fArray& arrScales,
                           VtQuathArray& arrOrientations)
{
    // Relative to the batch origin, in growth exports too: the instancer sits under the batch's prim.
    const float afRelative[3] = {item.Position[0] - batch.AbsPosition[0], item.Position[1] - batch.AbsPosition[1],
                                 item.Position[2] - batch.AbsPosition[2]};
    float afPosition[3];
    TransformExportPoint(afAxis, afRelative, afPosition);
    arrPositions.push_back(GfVec3f(afPosition[0], afPosition[1], afPosition[2]));
    const float s = item.Scale * fExportScale;
    arrScales.push_back(GfVec3f(s, s, s));

    float afRotation[3][3];
    MakeRowVectorRotation(item.RotAxis, item.RotAngle, afRotation);
    float afOrientation[3][3];
    MultiplyRowVectorMatrices(afRotation, afAxis, afOrientation);
    const GfMatrix3d matOrientation(afOrientation[0][0], afOrientation[0][1], afOrientation[0][2],
                                    afOrientation[1][0], afOrientation[1][1], afOrientation[1][2],
                                    afOrientation[2][0], afOrientation[2][1], afOrientation[2][2]);
    const GfQuaternion quat = matOrientation.ExtractRotationQuaternion();
    const GfVec3d& imaginary = quat.GetImaginary();
    arrOrientations.push_back(GfQuath(GfHalf(float(quat.GetReal())), GfHalf(float(imaginary[0])),
                                      GfHalf(float(imaginary[1])), GfHalf(float(imaginary[2]))));
}
