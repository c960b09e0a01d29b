// The projection surfaces of the global leaf lighting: the meshes of the Geometry forces that project normals.
#include "TreeModel.h"

#include "ForceObject.h"
#include "OxaProperty.h"

#include <cfloat>

bool CTreeModel::FindClosestGeometryForcePoint(const OxaVec3& vecPoint, OxaVec3& vecClosest) const
{
    bool bFound = false;
    float fBest = FLT_MAX;
    for (const CForceObject* pForce : m_vecForces)
    {
        if (pForce == nullptr || pForce->m_nType != CForceObject::eForceGeometry ||
            pForce->m_pNormalsProjection == nullptr || pForce->m_pNormalsProjection->GetClampedInt() != 1)
            continue;
        SForcePointQuery sQuery;
        if (pForce->QueryNearestPoint(vecPoint, FLT_MAX, sQuery, false) && (!bFound || sQuery.m_fDistance < fBest))
        {
            bFound = true;
            fBest = sQuery.m_fDistance;
            vecClosest = sQuery.m_vecClosest;
        }
    }
    return bFound;
}
