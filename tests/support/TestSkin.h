#pragma once
// CTestSkin: a CSkin whose vertex, per-vertex data, index and quad storage belongs to the test. The pointers are
// cleared before the skin goes, so the skin never frees storage it did not allocate.
#include "nodes/core/Skin.h"

#include <cstdint>
#include <vector>

class CTestSkin
{
    public:
        CTestSkin() = default;
        CTestSkin(const std::vector<OxaVec3>& vecPositions, const std::vector<uint32_t>& vecIndices)
        {
            SetVertices(vecPositions);
            SetIndices(vecIndices);
        }
        ~CTestSkin()
        {
            m_skin.m_pVertices = nullptr;
            m_skin.m_pVertexData = nullptr;
            m_skin.m_pIndices = nullptr;
            m_skin.m_pQuadIndices = nullptr;
        }
        CTestSkin(const CTestSkin&) = delete;
        CTestSkin& operator=(const CTestSkin&) = delete;

        // Replaces the vertices by default vertices at the positions, each with a default data record; the
        // block counts as sized for them.
        void SetVertices(const std::vector<OxaVec3>& vecPositions)
        {
            m_vecVertices.assign(vecPositions.size(), SSkinVertex());
            m_vecData.assign(vecPositions.size(), SSkinVertexData());
            for (size_t i = 0; i < vecPositions.size(); ++i)
                m_vecVertices[i].in_vPosition = OxaVec4(vecPositions[i], 1.0f);
            m_skin.m_pVertices = m_vecVertices.data();
            m_skin.m_pVertexData = m_vecData.data();
            m_skin.m_uiNumVertices = uint32_t(m_vecVertices.size());
            m_skin.m_uiNumVerticesBuilt = m_skin.m_uiNumVertices;
        }
        void SetIndices(const std::vector<uint32_t>& vecIndices)
        {
            m_vecIndices = vecIndices;
            m_skin.m_pIndices = m_vecIndices.data();
            m_skin.m_uiNumIndices = uint32_t(m_vecIndices.size());
        }
        // A quad list (four per quad) beside the triangles; an empty list removes it.
        void SetQuads(const std::vector<uint32_t>& vecQuads)
        {
            m_vecQuads = vecQuads;
            m_skin.m_pQuadIndices = m_vecQuads.empty() ? nullptr : m_vecQuads.data();
            m_skin.m_uiNumQuadIndices = uint32_t(m_vecQuads.size());
        }
        SSkinVertex& Vertex(size_t i) { return m_vecVertices[i]; }
        SSkinVertexData& Data(size_t i) { return m_vecData[i]; }
        CSkin* operator->() { return &m_skin; }
        CSkin* Get() { return &m_skin; }

    private:
        CSkin m_skin;
        std::vector<SSkinVertex> m_vecVertices;
        std::vector<SSkinVertexData> m_vecData;
        std::vector<uint32_t> m_vecIndices;
        std::vector<uint32_t> m_vecQuads;
};
