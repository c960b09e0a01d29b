#pragma once
// Test kit of the node texture tests (header only).
//   CTexturedSquareNode   a node that adds two instances of one square skin (unit texture coordinates) under its
//                         material.
#include "ScriptedNode.h"
#include "TestSkin.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"

class CTexturedSquareNode : public CScriptedNode
{
    public:
        CTexturedSquareNode(CGenerator* pGenerator, int nMaterial)
            : CScriptedNode("textured square"), m_nMaterial(nMaterial)
        {
            m_pGenerator = pGenerator;
            m_skin.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
            m_skin.SetIndices({0, 1, 2, 0, 2, 3});
            const float afUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (size_t i = 0; i < 4; ++i)
                m_skin.Vertex(i).in_vTexCoords = OxaVec4(afUv[i][0], afUv[i][1], 0.0f, 0.0f);
        }
        ~CTexturedSquareNode() override { m_pGenerator = nullptr; }
        void AddToGeometry(CTreeGeometry* pGeometry) override
        {
            for (int nInstance = 0; nInstance < 2; ++nInstance)
            {
                STreeGeometryItem item;
                item.Owner = this;
                item.MaterialID = m_nMaterial;
                item.Skin = m_skin.Get();
                item.InstanceIndex = nInstance;
                pGeometry->AddSkinItem(item);
            }
        }

    private:
        int m_nMaterial;
        CTestSkin m_skin;
};
