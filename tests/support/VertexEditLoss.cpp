#include "VertexEditLoss.h"

#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "nodes/core/VertexEditor.h"

#include <gtest/gtest.h>

#include <cstdint>

void ExpectVertexEditsLostOnlyWhenTheCountChanges(CNode& node, const std::function<int()>& fnLostReports)
{
    node.EnsureEditData();
    node.ComputeGeometry();
    CVertexEditor* pEditor = node.GetVertexEditor(0, 0, false);
    ASSERT_NE(pEditor, nullptr);
    const CSkin* pSkin = node.GetLodGeometry(0, 0);
    ASSERT_NE(pSkin, nullptr);
    const uint32_t uiVertices = pSkin->m_uiNumVertices;
    ASSERT_GT(uiVertices, 3u) << "the stand-in mesh must have another vertex count";
    EXPECT_EQ(fnLostReports(), 0) << "a new editor has lost nothing";
    node.ComputeGeometry();
    EXPECT_EQ(fnLostReports(), 0) << "the same vertex count keeps the edits";

    CSkin other;
    other.SetVertexCount(3);
    other.SetTriangleIndexCount(3);
    for (uint32_t i = 0; i < 3; ++i)
    {
        other.m_pVertices[i] = SSkinVertex();
        other.m_pVertices[i].in_vPosition = OxaVec4(static_cast<float>(i), static_cast<float>(i * i), 0.0f, 1.0f);
        other.m_pVertexData[i] = SSkinVertexData();
        other.m_pIndices[i] = i;
    }
    pEditor->Update(&node, &other, 0, 0);
    node.ComputeGeometry();
    EXPECT_EQ(fnLostReports(), 1);
    pSkin = node.GetLodGeometry(0, 0);
    ASSERT_NE(pSkin, nullptr);
    EXPECT_EQ(pSkin->m_uiNumVertices, uiVertices) << "the build goes on";
}
