#include "nodes/core/NodeTypeStatics.h"

#include "assets/MeshFileLoading.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <cmath>

const std::string g_strVertexDisplacementName = "VertexDisplacement";

std::string VertexDisplacementTextureName(const std::string& strPath)
{
    // Only a "." of the file name starts the extension, never one of a folder name.
    const size_t nSeparator = strPath.find_last_of("/\\");
    const size_t nDot = strPath.rfind('.');
    if (nDot == std::string::npos || (nSeparator != std::string::npos && nDot < nSeparator))
        return strPath + "_" + g_strVertexDisplacementName;
    return strPath.substr(0, nDot) + "_" + g_strVertexDisplacementName + strPath.substr(nDot);
}

const OxaMatrix4 g_matLeafIdentity;
const OxaMatrix3 g_matStitchIdentity;

std::map<const CGenerator*, LeafLodBasis> g_mapLeafLodBasis;
std::map<const CGenerator*, SpineLodBasis> g_mapSpineLodBasis;

template <class Basis>
static const Basis* FindLodBasis(const std::map<const CGenerator*, Basis>& mapBasis, const CGenerator* pGenerator,
                                 const std::string& strNodeName)
{
    const auto it = mapBasis.find(pGenerator);
    if (it != mapBasis.end())
        return &it->second;
    g_pSysApp->Print("<error>[INTERNAL ERROR - %s]Failed to find LOD basis data for generator '%s'.\n",
                     strNodeName.c_str(), pGenerator != nullptr ? pGenerator->GetName().c_str() : "");
    return nullptr;
}

const LeafLodBasis* FindLeafLodBasis(const CGenerator* pGenerator, const std::string& strNodeName)
{
    return FindLodBasis(g_mapLeafLodBasis, pGenerator, strNodeName);
}

const LeafLodBasis* FindLeafLodBasis(const std::map<const CGenerator*, LeafLodBasis>& mapBasis,
                                     const CGenerator* pGenerator, const std::string& strNodeName)
{
    return FindLodBasis(mapBasis, pGenerator, strNodeName);
}

const SpineLodBasis* FindSpineLodBasis(const CGenerator* pGenerator, const std::string& strNodeName)
{
    return FindLodBasis(g_mapSpineLodBasis, pGenerator, strNodeName);
}

SLodBounds ComputeLodBounds(const CSplineProperty& property)
{
    float fLargest = 1.0f;
    float fSmallest = 1.0f;
    if (!property.m_vecParentSplines.empty())
    {
        const OxaBezierSpline& curve = property.m_vecParentSplines.front();
        curve.CreateEvenlySpacedPoints(true);
        fLargest = curve.GetMaxY();
        fSmallest = curve.GetMinY();
    }
    const float fVariance = std::fabs(property.m_fVariance);
    return {property.m_fValue * fLargest + fVariance, property.m_fValue * fSmallest - fVariance};
}

SMeshLod g_sClosestMarkerMesh;
SMeshLod g_sLaserMarkerMesh;

void LoadTargetMarkerMeshes(const std::string& strApplicationDir)
{
    const std::pair<SMeshLod*, const char*> aMarkers[] = {{&g_sClosestMarkerMesh, "/../app_data/closest.obj"},
                                                          {&g_sLaserMarkerMesh, "/../app_data/laser.obj"}};
    for (const auto& [pMesh, szFile] : aMarkers)
    {
        if (!pMesh->Vertices.empty())
            continue;
        pMesh->Filename = strApplicationDir + szFile;
        LoadMeshFromFile(*pMesh);
    }
}
