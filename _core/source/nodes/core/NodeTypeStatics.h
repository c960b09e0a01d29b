#pragma once
// File-level data of single node types beyond their property templates: the conversion tools'
// colours and displacement-texture name, the shared identity matrices, the LOD-basis maps of the
// leaf and spine types, and the target node's marker meshes.
#include "oxacommon/OxaMatrix.h"

#include <array>
#include <map>
#include <string>

class CGenerator;
class CSplineProperty;
struct SMeshLod;

// Name part of the vertex-displacement texture the conversion tools write beside a file.
extern const std::string g_strVertexDisplacementName;
// The displacement texture beside strPath: "bark.png" gives "bark_VertexDisplacement.png" in the
// same folder; a file name without an extension gets the name part appended.
std::string VertexDisplacementTextureName(const std::string& strPath);

// Conversion tools: the colour of the first two handles and of the region overlay, the colour of the
// third handle, and the overlay's second colour.
constexpr OxaVec3 g_vecConversionHandleColor(1.0f, 0.6f, 0.8f);
constexpr OxaVec3 g_vecConversionThirdHandleColor(0.0f, 1.0f, 0.0f);
constexpr OxaVec3 g_vecConversionOverlayColor(0.8f, 0.4f, 0.7f);

// Identity matrices of the leaf drawing, and of the stitch node and the conversion tools.
extern const OxaMatrix4 g_matLeafIdentity;
extern const OxaMatrix3 g_matStitchIdentity;

// LOD basis per generator: the upper and lower bound of the leaf type's curve property, and the
// bounds of the spine type's three curve properties. The compute operation writes an entry (made
// zero-filled when missing); the look-up reads it.
using LeafLodBasis = std::array<float, 2>;
using SpineLodBasis = std::array<float, 4>;
extern std::map<const CGenerator*, LeafLodBasis> g_mapLeafLodBasis;
extern std::map<const CGenerator*, SpineLodBasis> g_mapSpineLodBasis;
// The generator's entry, or null after printing an internal-error line naming the node and the
// generator (a generator that was never computed).
const LeafLodBasis* FindLeafLodBasis(const CGenerator* pGenerator, const std::string& strNodeName);
const SpineLodBasis* FindSpineLodBasis(const CGenerator* pGenerator, const std::string& strNodeName);
// The same look-up in a node's own map of bounds.
const LeafLodBasis* FindLeafLodBasis(const std::map<const CGenerator*, LeafLodBasis>& mapBasis,
                                     const CGenerator* pGenerator, const std::string& strNodeName);

// The bounds a curve property can take: Value times the largest sample of its first parent-level curve
// plus |Variance|, and Value times the smallest sample minus |Variance|. Without parent-level curves the
// flat curve at 1 stands in.
struct SLodBounds
{
        float m_fUpper = 0.0f;
        float m_fLower = 0.0f;
};
SLodBounds ComputeLodBounds(const CSplineProperty& property);

// The target node's markers, shared by every model: the closest-point marker and the laser marker.
extern SMeshLod g_sClosestMarkerMesh;
extern SMeshLod g_sLaserMarkerMesh;
// Loads each marker that has no vertices yet from "<application folder>/../app_data/closest.obj" or
// ".../laser.obj", so the first model made in a process loads them and later models share them.
void LoadTargetMarkerMeshes(const std::string& strApplicationDir);
