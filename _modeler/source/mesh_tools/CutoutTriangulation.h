#pragma once
// CCutoutTriangulation: one triangulation pass of the cut-out mesh builder over CDelaunayTriangulation, in the
// builder's own words: its points in triangulation space, its triangles, the cull by the painted mask and the
// opacity image, re-triangulation, the triangle index list, and the keys and centroids that order the
// "Triangular" refinement (kept beside the triangles, which carry only their corners).
#include "mesh_tools/CutoutEditorState.h"
#include "triangulation/DelaunayTriangulation.h"

#include <vector>

class CCutoutTriangulation
{
    public:
        // Key and centroid of one triangle for the "Triangular" refinement.
        struct SRefineKey
        {
                float m_fKey = -1.0f;
                OxaVec2 m_vecCentroid;
                bool m_bHasCentroid = false;
        };

        // vecScale: the factor from straightened space to triangulation space.
        explicit CCutoutTriangulation(const OxaVec2& vecScale);

        // Replaces the points by the positions' u and v times the scale.
        void AddVertices(const std::vector<OxaVec3>& vecPositions);
        void DoTriangulate();
        // The painted mask (side x side, a clear touched cell removes) and then the opacity image (a triangle
        // touching no opaque texel goes). An empty mask or image removes nothing.
        void Cull(const SCutoutEditorState& state);
        // DoTriangulate followed by Cull.
        void Retriangulate(const SCutoutEditorState& state);
        // Three indices per triangle, counter-clockwise.
        void GetTriangles(std::vector<int>& vecIndices) const;
        // The points divided by the scale, z = 0: straightened space.
        std::vector<OxaVec3> GetPositions() const;
        // One record per triangle, in triangle order: the sum of its squared edge lengths minus 1 and its centroid;
        // -1 and no centroid for a triangle with a negative index.
        std::vector<SRefineKey> GetRefineKeys() const;

        std::vector<OxaVec2>& Points() { return m_cTriangulation.m_vecVertices; }
        const std::vector<OxaVec2>& Points() const { return m_cTriangulation.m_vecVertices; }
        const QList<SDelaunayTriangle>& Triangles() const { return m_cTriangulation.m_lstTriangles; }
        const OxaVec2& Scale() const { return m_cTriangulation.m_vecScale; }

    private:
        CDelaunayTriangulation m_cTriangulation;
};
