#pragma once
// CMeshChecker: checks a computed mesh against facts that hold for any good mesh, independent of how it was
// built: finite values, unit normals, normals pointing away from their centres, face normals agreeing with
// vertex normals, consistent winding, texture coordinates inside a range, positions inside a box. It takes a
// skin or plain arrays; each check answers a GoogleTest assertion result naming the first offenders. Vertex
// checks look only at the vertices that some triangle uses (all of them in a mesh without triangles).
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

class CSkin;

class CMeshChecker
{
    public:
        // The skin's positions (anchor added when it stores them relative to it), normals, texture U and V and
        // triangle indices, copied.
        explicit CMeshChecker(const CSkin& skin);
        // Normals and texture coordinates may be empty (their checks then pass); otherwise one per position.
        CMeshChecker(std::vector<OxaVec3> vecPositions, std::vector<OxaVec3> vecNormals,
                     std::vector<OxaVec2> vecTexCoords, std::vector<uint32_t> vecIndices);

        // The point that vertex v's normal must point away from; false skips the vertex.
        using CentreFunction = std::function<bool(uint32_t uiVertex, OxaVec3& vecCentre)>;
        // Vertices [m_uiFirst, m_uiFirst + m_uiCount) around one centre (a ring of a tube).
        struct SCentredRange
        {
                uint32_t m_uiFirst = 0;
                uint32_t m_uiCount = 0;
                OxaVec3 m_vecCentre;
        };

        // Every index names a vertex and the index count is a multiple of three.
        ::testing::AssertionResult IndicesInRange() const;
        // Positions, normals and texture coordinates are finite.
        ::testing::AssertionResult AllFinite() const;
        ::testing::AssertionResult NormalsUnit(float fTolerance = 1e-4f) const;
        // normal . (position - centre) > 0, for vertices farther than fMinDistance from their centre.
        ::testing::AssertionResult NormalsOutward(const CentreFunction& fnCentre, float fMinDistance = 1e-5f) const;
        ::testing::AssertionResult NormalsOutward(const std::vector<SCentredRange>& vecRanges,
                                                  float fMinDistance = 1e-5f) const;
        // For every triangle of non-zero area, the cosine between its face normal ((p1 - p0) x (p2 - p0)) and
        // each of its vertex normals is above fMinCosine.
        ::testing::AssertionResult FaceNormalsAgree(float fMinCosine = 0.0f) const;
        // No directed edge is used by two triangles: neighbours run their shared edge in opposite directions.
        ::testing::AssertionResult WindingConsistent() const;
        ::testing::AssertionResult TexCoordsWithin(const OxaVec2& vecMin, const OxaVec2& vecMax,
                                                   float fTolerance = 1e-4f) const;
        ::testing::AssertionResult InsideBox(const OxaBox& box, float fTolerance = 1e-4f) const;
        // Indices, finite values, unit normals, face normal agreement and winding in one.
        ::testing::AssertionResult IsSound() const;

        const std::vector<OxaVec3>& GetPositions() const { return m_vecPositions; }
        const std::vector<OxaVec3>& GetNormals() const { return m_vecNormals; }
        const std::vector<OxaVec2>& GetTexCoords() const { return m_vecTexCoords; }
        const std::vector<uint32_t>& GetIndices() const { return m_vecIndices; }
        // The vertices the vertex checks look at.
        const std::vector<uint32_t>& GetCheckedVertices() const { return m_vecChecked; }
        size_t GetTriangleCount() const { return m_vecIndices.size() / 3; }

    private:
        void FindCheckedVertices();

        std::vector<OxaVec3> m_vecPositions;
        std::vector<OxaVec3> m_vecNormals;
        std::vector<OxaVec2> m_vecTexCoords;
        std::vector<uint32_t> m_vecIndices;
        std::vector<uint32_t> m_vecChecked;
};

// The triangles among the skin's indices [uiStart, uiEnd) whose corners lie on three distinct positions: what an
// export writes of them (a triangle collapsed onto fewer points is left out of every format).
size_t CountExportedTriangles(const CSkin& skin, uint32_t uiStart, uint32_t uiEnd);

// The edges of the skin's quads (its quad indices) that are not shared by exactly two quads of the skin and, when
// given, the other skin together, corners matched by position: 0 for a surface closed where the two meet.
size_t CountUnpairedQuadEdges(const CSkin& skin, const CSkin* pOther);
