// The tree buffer's filling without OpenGL: index offsets and the ranges recorded in the skins, the primitive the
// skins decide, the vertex room, the edge lines, and single-skin attachment.
#include "RecordingSysApp.h"
#include "TestSkin.h"
#include "model/TreeBuffer.h"

#include <cstring>

namespace
{
std::vector<OxaVec3> Positions(size_t nCount, float fZ = 0.0f)
{
    std::vector<OxaVec3> vecPositions;
    for (size_t i = 0; i < nCount; ++i)
        vecPositions.emplace_back(float(i), float(i % 3), fZ);
    return vecPositions;
}

const SSkinVertex& VertexAt(const CTreeBuffer& buffer, size_t i)
{
    return *reinterpret_cast<const SSkinVertex*>(buffer.m_vecVertices.data() + i * sizeof(SSkinVertex));
}

class TreeBuffer : public ::testing::Test
{
    protected:
        CRecordingSysApp m_sysApp; // no buffer objects: nothing here may call OpenGL
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(TreeBuffer, TheSecondSkinFollowsTheFirstInIndicesVerticesAndRanges)
{
    CTestSkin first(Positions(4), {0, 1, 2, 0, 2, 3});
    first->m_cBounds = OxaBox(OxaVec3(0, 0, 0), OxaVec3(3, 2, 0));
    CTestSkin second(Positions(3, 5.0f), {2, 1, 0});
    second->m_cBounds = OxaBox(OxaVec3(0, 0, 5), OxaVec3(2, 2, 5));
    CTreeBuffer buffer;
    buffer.AddSkin(*first.Get(), 7, false);
    buffer.AddSkin(*second.Get(), 0x01020304, false);

    EXPECT_EQ(buffer.m_vecIndices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 6, 5, 4}));
    EXPECT_EQ(buffer.GetVertexCount(), 7u);
    EXPECT_EQ(buffer.m_uiSkinCount, 2u);
    EXPECT_EQ(first->m_uiBufferIndexStart, 0u);
    EXPECT_EQ(first->m_uiBufferIndexEnd, 6u);
    EXPECT_EQ(first->m_uiBufferVertexStart, 0u);
    EXPECT_EQ(first->m_uiBufferVertexEnd, 4u);
    EXPECT_EQ(second->m_uiBufferIndexStart, 6u);
    EXPECT_EQ(second->m_uiBufferIndexEnd, 9u);
    EXPECT_EQ(second->m_uiBufferVertexStart, 4u);
    EXPECT_EQ(second->m_uiBufferVertexEnd, 7u);
    // Each vertex carries the pick value of its skin, least significant byte first.
    EXPECT_EQ(VertexAt(buffer, 3).in_vPickIndex, 7u);
    EXPECT_EQ(VertexAt(buffer, 4).in_vPickIndex, 0x01020304u);
    EXPECT_EQ(VertexAt(buffer, 6).in_vPosition.z, 5.0f);
    EXPECT_EQ(buffer.m_cBounds.m_vecMin, OxaVec3(0, 0, 0));
    EXPECT_EQ(buffer.m_cBounds.m_vecMax, OxaVec3(3, 2, 5));

    // Clear keeps the room, the objects and the primitive, and forgets the content and the counts.
    const size_t nRoom = buffer.m_vecVertices.capacity();
    buffer.m_auiCounters[1] = 9;
    buffer.Clear();
    EXPECT_TRUE(buffer.m_vecIndices.empty());
    EXPECT_EQ(buffer.GetVertexCount(), 0u);
    EXPECT_EQ(buffer.m_vecVertices.capacity(), nRoom);
    EXPECT_EQ(buffer.m_auiCounters[1], 0u);
    EXPECT_EQ(buffer.m_uiSkinCount, 0u);
    EXPECT_FALSE(buffer.m_cBounds.IsValid());
}

TEST_F(TreeBuffer, TheLastSkinDecidesThePrimitive)
{
    CTestSkin quads(Positions(4), {0, 1, 2, 0, 2, 3});
    quads.SetQuads({0, 1, 2, 3});
    CTestSkin triangles(Positions(3), {0, 1, 2});
    CTreeBuffer buffer;
    EXPECT_EQ(buffer.m_uiPrimitive, CTreeBuffer::c_uiTriangles);
    buffer.AddSkin(*quads.Get(), 0, false);
    EXPECT_EQ(buffer.m_uiPrimitive, CTreeBuffer::c_uiQuads);
    EXPECT_EQ(buffer.m_vecIndices, (std::vector<uint32_t>{0, 1, 2, 3})); // the quad list, not the triangles
    buffer.AddSkin(*triangles.Get(), 0, false);
    EXPECT_EQ(buffer.m_uiPrimitive, CTreeBuffer::c_uiTriangles);
    EXPECT_EQ(buffer.m_vecIndices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    buffer.m_bLines = true;
    EXPECT_EQ(buffer.GetPrimitiveMode(), 1u); // GL_LINES
}

TEST_F(TreeBuffer, VertexRoomDoublesAndAnEmptySkinAddsNothing)
{
    CTreeBuffer buffer;
    EXPECT_EQ(buffer.m_vecVertices.capacity(), 167936u);
    EXPECT_GE(buffer.m_vecIndices.capacity(), 1024u);
    CTestSkin empty;
    buffer.AddSkin(*empty.Get(), 0, false);
    EXPECT_EQ(empty->m_uiBufferVertexStart, 0u);
    EXPECT_EQ(empty->m_uiBufferVertexEnd, 0u);
    EXPECT_EQ(buffer.m_uiSkinCount, 1u);

    CTestSkin large(Positions(1025), {0, 1, 2});
    buffer.AddSkin(*large.Get(), 0, false);
    EXPECT_EQ(buffer.m_vecVertices.capacity(), 335872u);
    EXPECT_EQ(buffer.m_vecVertices.size(), 1025u * 164u);
    EXPECT_EQ(large->m_uiBufferVertexEnd, 1025u);
}

TEST_F(TreeBuffer, EdgeLinesOfTrianglesAndQuads)
{
    const struct
    {
            std::vector<uint32_t> vecIndices;
            bool bQuads;
            std::vector<uint32_t> vecLines;
    } aCases[] = {
        {{5, 6, 7}, false, {5, 6, 6, 7, 5, 7}},
        {{1, 2, 3, 4}, true, {1, 2, 2, 3, 3, 4, 4, 1}},
        {{0, 1, 2, 2, 1, 3}, false, {0, 1, 1, 2, 0, 2, 2, 1, 1, 3, 2, 3}},
        {{0, 1}, false, {}}, // a piece of a triangle makes no edge
        {{}, true, {}},
    };
    for (const auto& c : aCases)
    {
        std::vector<uint32_t> vecLines = {99};
        CTreeBuffer::BuildLineIndices(c.vecIndices.data(), uint32_t(c.vecIndices.size()), c.bQuads, vecLines);
        std::vector<uint32_t> vecExpected = {99}; // appended, never replaced
        vecExpected.insert(vecExpected.end(), c.vecLines.begin(), c.vecLines.end());
        EXPECT_EQ(vecLines, vecExpected) << c.vecIndices.size() << (c.bQuads ? " quads" : " triangles");
    }
}

TEST_F(TreeBuffer, AnAttachedSkinIsPreparedInPlace)
{
    CTestSkin skin(Positions(4), {0, 1, 2, 0, 2, 3});
    skin.SetQuads({0, 1, 2, 3});
    skin->m_vecAnchor = OxaVec3(1, 2, 3);
    skin->m_cBounds = OxaBox(OxaVec3(-1, -1, -1), OxaVec3(1, 1, 1));
    for (size_t i = 0; i < 4; ++i)
    {
        skin.Vertex(i).in_vPickIndex = 0xFFu;
        skin.Data(i).vecAmbientOcclusion.w = 0.25f;
    }
    CTreeBuffer buffer;
    buffer.m_bLineListCurrent = true;
    buffer.AttachSkin(*skin.Get(), false);
    EXPECT_EQ(buffer.m_pAttachedSkin, skin.Get());
    EXPECT_EQ(buffer.m_uiPrimitive, CTreeBuffer::c_uiQuads);
    EXPECT_EQ(buffer.m_uiSkinCount, 1u);
    EXPECT_FALSE(buffer.m_bLineListCurrent);
    EXPECT_TRUE(buffer.m_vecVertices.empty()); // the skin's own arrays are drawn
    EXPECT_EQ(buffer.m_cBounds.m_vecMax, OxaVec3(1, 1, 1));
    EXPECT_EQ(skin.Vertex(2).in_vPickIndex, 0u);
    EXPECT_EQ(skin.Vertex(2).in_vAnchor.y, 2.0f);
    EXPECT_EQ(skin.Vertex(2).in_vPosition.w, 0.25f);
    EXPECT_EQ(buffer.m_uiIndexBuffer, 0u); // no buffer objects without them

    // A later added skin ends single-skin mode.
    CTestSkin other(Positions(3), {0, 1, 2});
    buffer.AddSkin(*other.Get(), 0, false);
    EXPECT_EQ(buffer.m_pAttachedSkin, nullptr);
    EXPECT_EQ(buffer.m_uiPrimitive, CTreeBuffer::c_uiTriangles);
}
