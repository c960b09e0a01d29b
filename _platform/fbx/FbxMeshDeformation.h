#pragma once
// The deformations a mesh level takes from an FBX mesh at one time: its blend shapes, then its skins. Points are
// the mesh's control points in its own space (doubles); N is the mesh node's global matrix times its geometric
// offset, as row vectors (FbxMath.h): a point's place in the world is p x N.
//
// Every index a file gives (a cluster's control points, a blend-weight entry) is taken only inside the arrays it
// points into; the rest is ignored, so any mesh a reader builds can be deformed without a check of its own.
// The work is linear in points plus cluster entries.
#include "fbx/FbxMath.h"
#include "fbx/FbxTime.h"

#include <vector>

class FbxAnimLayer;
class FbxCluster;
class FbxMesh;

namespace FbxMeshDeformation
{
// Blend shapes measured against the points before any shape: each channel whose weight has a curve on the layer
// adds (target - base) x weight / 100 of the target its weight falls in (the first for 0 < w <= F[0], target k + 1
// for F[k] < w < F[k + 1]; none otherwise).
void ApplyBlendShapes(const FbxMesh& mesh, FbxTime time, FbxAnimLayer* pLayer, std::vector<FbxVector4>& aPoints);

// A cluster's transform of the mesh's points at the time (row vectors): where a point bound to the link moves.
FbxMatrix ClusterVertexMatrix(const FbxMatrix& N, const FbxMesh& mesh, const FbxCluster& cluster, FbxTime time);

// The skins of the mesh by the first skin's type (rigid and linear, dual quaternion, or their blend by the first
// skin's blend weights); nothing without clusters or for an unknown type.
void ApplySkins(const FbxMatrix& N, const FbxMesh& mesh, FbxTime time, std::vector<FbxVector4>& aPoints);
void SkinLinear(const FbxMatrix& N, const FbxMesh& mesh, FbxTime time, std::vector<FbxVector4>& aPoints);
void SkinDualQuaternion(const FbxMatrix& N, const FbxMesh& mesh, FbxTime time, std::vector<FbxVector4>& aPoints);
} // namespace FbxMeshDeformation
