#pragma once
// FbxGeometryConverter: triangulates the meshes of a scene in place.
//
// Each polygon keeps its winding. A triangle stays as it is; a convex polygon becomes a fan from its first corner;
// any other is cut by ear clipping in the polygon's plane (its Newell normal; the plane projection drops the
// normal's largest axis). A polygon whose ears cannot be found (folded or degenerate outlines), or one of more
// than 512 corners that is not convex (ear clipping takes up to the cube of the corners), is cut as a fan.
// Polygons of fewer than three corners are dropped. The per-corner and per-polygon values of every layer element
// (direct or through an index array) follow their corners and polygons; values by control point or for all
// polygons stay as they are.
#include "fbx/FbxGeometry.h"

class FbxGeometryConverter
{
    public:
        static constexpr int MAX_EAR_CLIPPED_CORNERS = 512;

        explicit FbxGeometryConverter(FbxManager* pManager) : m_pManager(pManager) {}
        // Every mesh of the scene; only in place (bReplace true: false answers false and changes nothing). The
        // legacy argument is not used.
        bool Triangulate(FbxScene* pScene, bool bReplace, bool bLegacy = false);
        // One mesh in place; answers the mesh, or null for anything that is not a mesh or without bReplace.
        FbxNodeAttribute* Triangulate(FbxNodeAttribute* pAttribute, bool bReplace, bool bLegacy = false);
        // The triangles of one polygon from its corners' positions: three corner numbers per triangle.
        static std::vector<int> TriangulatePolygon(const std::vector<FbxVector4>& aCorners);

    private:
        FbxManager* m_pManager;
};
