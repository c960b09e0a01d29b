#pragma once
// The mesh pane's settings as values: the rows of its orientation, flip, growth-axis and ripple combos and the
// fields they stand for, the scale computed from texture space, and the starting cut-out that a mesh gets when it
// is first embedded for the cut-out editor. Pure functions over the mesh records, shared by the pane and tests.
#include "assets/Assets.h"

// One row of the orientation combo: its text and the stored Orient value (its item data).
struct SMeshOrientRow
{
        const char* m_szText;
        int m_nOrient;
};
constexpr int c_nMeshOrientRows = 10;
extern const SMeshOrientRow c_asMeshOrientRows[c_nMeshOrientRows];
// The row whose item data is the stored value (value + 4 below 6, else value - 6).
int MeshOrientRow(int nOrient);

constexpr int c_nMeshFlipRows = 8;
extern const char* const c_aszMeshFlipItems[c_nMeshFlipRows];
extern const char* const c_aszMeshWindItems[6];
extern const char* const c_aszMeshRippleItems[4];

// The growth axis of a wind row ("+X" .. "-Z") and the row that shows a stored axis.
OxaVec3 MeshWindVector(int nRow);
int MeshWindRow(float x, float y, float z);
// The ripple row stored into the mesh, and the row that shows the mesh's ripple setting.
void SetMeshRipple(SMeshInfo& sMesh, int nRow);
int MeshRippleRow(const SMeshInfo& sMesh);

// The square root of the texture-space area of the first level (High, Med, Low) that has triangles; false when no
// level has any (the scale then stays as it is).
bool ComputeMeshScale(const SMeshInfo& sMesh, float& fScale);

// A level's texture-space pivot and angle for the cut-out editor: the point of its first triangle's plane nearest
// the origin, in that triangle's barycentric coordinates, carried into texture space; the angle is the direction
// of the summed vectors from the pivot to every vertex's texture coordinates, less a quarter turn. False for a
// level without triangles.
bool ComputeCutoutPivot(const SMeshLod& lod, OxaVec2& vecPivot, float& fAngle);
// The starting cut-out of a mesh that becomes embedded: the default cut-outs, each level's outline from the
// texture coordinates of its first 100 vertices, and every level's pivot and angle the mean over the levels with
// triangles (unchanged when none has any).
void InitCutoutFromMesh(CAssets::SMesh& sMesh);
