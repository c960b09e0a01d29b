// The tree buffer under a real GL context: what reaches the buffer objects, the twelve vertex attributes, the
// video-memory failure and the drawing from client memory after it, single-skin drawing, and buffers that must
// not touch OpenGL at all.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "RecordingSysApp.h"
#include "TestSkin.h"
#include "model/TreeBuffer.h"

#include <array>
#include <cstring>

namespace
{
// A square over the middle half of the view (normalised device coordinates), red in vertex colour.
std::vector<OxaVec3> SquareCorners()
{
    return {OxaVec3(-0.5f, -0.5f, 0), OxaVec3(0.5f, -0.5f, 0), OxaVec3(0.5f, 0.5f, 0), OxaVec3(-0.5f, 0.5f, 0)};
}

std::vector<uint8_t> ReadBufferBytes(GLenum eTarget, GLuint uiName, size_t nBytes)
{
    std::vector<uint8_t> vecBytes(nBytes);
    glBindBuffer(eTarget, uiName);
    glGetBufferSubData(eTarget, 0, static_cast<GLsizeiptr>(nBytes), vecBytes.data());
    glBindBuffer(eTarget, 0);
    return vecBytes;
}

// The GL state a buffer that draws or uploads nothing must leave as it found it.
struct SBufferGlState
{
        GLint m_nArrayBuffer = 0;
        GLint m_nElementBuffer = 0;
        GLint m_nClientStackDepth = 0;
        std::array<GLint, 12> m_anEnabled{};

        static SBufferGlState Read()
        {
            SBufferGlState s;
            glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.m_nArrayBuffer);
            glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.m_nElementBuffer);
            glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &s.m_nClientStackDepth);
            for (GLuint i = 0; i < 12; ++i)
                glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.m_anEnabled[i]);
            return s;
        }
        bool operator==(const SBufferGlState& o) const
        {
            return m_nArrayBuffer == o.m_nArrayBuffer && m_nElementBuffer == o.m_nElementBuffer &&
                   m_nClientStackDepth == o.m_nClientStackDepth && m_anEnabled == o.m_anEnabled;
        }
};

// Out of memory for the one upload of 2 MiB.
uint32_t OutOfMemoryAtTwoMebibytes(size_t nBytes)
{
    return nBytes == 2097152u ? GL_OUT_OF_MEMORY : GL_NO_ERROR;
}

class TreeBufferGl : public CGlFramebufferFixture
{
    protected:
        void SetUp() override
        {
            CGlFramebufferFixture::SetUp();
            m_sysApp.SetUseVertexBuffers(true);
        }
        void TearDown() override
        {
            CTreeBuffer::SetUploadErrorHook(nullptr);
            CGlFramebufferFixture::TearDown();
        }
        // Draws the buffer in red over a black view and answers the picture's bytes.
        std::vector<unsigned char> DrawPicture(CTreeBuffer& buffer)
        {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(1, 0, 0);
            buffer.Draw(false);
            std::vector<unsigned char> vecPixels(64 * 64 * 4);
            glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            return vecPixels;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(TreeBufferGl, UploadedBytesAndTheTwelveAttributes)
{
    CTestSkin skin(SquareCorners(), {0, 1, 2, 0, 2, 3});
    skin.Vertex(1).in_vColor = 0x80FF0000u;
    skin.Vertex(2).in_vTexCoords = OxaVec4(0.25f, 0.75f, 1, 2);
    CTreeBuffer buffer;
    buffer.AddSkin(*skin.Get(), 42, false);
    buffer.FinishVBOs();
    ASSERT_NE(buffer.m_uiIndexBuffer, 0u);
    ASSERT_NE(buffer.m_uiVertexBuffer, 0u);
    EXPECT_TRUE(buffer.m_bUploadCurrent);
    EXPECT_EQ(buffer.m_uiRecordedIndexCount, 6u);
    EXPECT_TRUE(m_sysApp.GetRenderFailures().empty());

    const std::vector<uint8_t> vecIndices =
        ReadBufferBytes(GL_ELEMENT_ARRAY_BUFFER, buffer.m_uiIndexBuffer, 6 * sizeof(uint32_t));
    EXPECT_EQ(std::memcmp(vecIndices.data(), buffer.m_vecIndices.data(), vecIndices.size()), 0);
    const std::vector<uint8_t> vecVertices =
        ReadBufferBytes(GL_ARRAY_BUFFER, buffer.m_uiVertexBuffer, buffer.m_vecVertices.size());
    EXPECT_EQ(vecVertices, buffer.m_vecVertices);

    // The attributes point into the bound vertex buffer object at the vertex's field offsets.
    const SBufferGlState sBefore = SBufferGlState::Read();
    buffer.BindVertexAttributes();
    GLint nBound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &nBound);
    EXPECT_EQ(static_cast<GLuint>(nBound), buffer.m_uiVertexBuffer);
    const size_t anOffsets[12] = {0, 16, 32, 48, 60, 76, 92, 108, 124, 140, 156, 160};
    for (GLuint i = 0; i < 12; ++i)
    {
        GLint nEnabled = 0, nSize = 0, nType = 0, nNormalised = 0, nStride = 0, nBuffer = 0;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &nEnabled);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &nSize);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &nType);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &nNormalised);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &nStride);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &nBuffer);
        void* pOffset = nullptr;
        glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pOffset);
        const bool bBytes = i >= 10;
        EXPECT_EQ(nEnabled, GL_TRUE) << i;
        EXPECT_EQ(nSize, i == 3 ? 3 : 4) << i;
        EXPECT_EQ(nType, bBytes ? GL_UNSIGNED_BYTE : GL_FLOAT) << i;
        EXPECT_EQ(nNormalised, bBytes ? GL_TRUE : GL_FALSE) << i;
        EXPECT_EQ(nStride, 164) << i;
        EXPECT_EQ(static_cast<GLuint>(nBuffer), buffer.m_uiVertexBuffer) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pOffset), anOffsets[i]) << i;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    EXPECT_TRUE(SBufferGlState::Read() == sBefore);

    // A refresh after the vertices changed in memory re-uploads them; indices stay.
    reinterpret_cast<SSkinVertex*>(buffer.m_vecVertices.data())[0].in_vPosition.x = -0.75f;
    buffer.RefreshVB();
    EXPECT_EQ(ReadBufferBytes(GL_ARRAY_BUFFER, buffer.m_uiVertexBuffer, buffer.m_vecVertices.size()),
              buffer.m_vecVertices);
    EXPECT_TRUE(buffer.m_bUploadCurrent);
}

TEST_F(TreeBufferGl, AVideoMemoryFailureIsReportedAndDrawingGoesOnFromClientMemory)
{
    // 131,072 quads over one square: 2 MiB of indices.
    CTestSkin skin(SquareCorners(), {0, 1, 2, 0, 2, 3});
    std::vector<uint32_t> vecQuads;
    for (int i = 0; i < 131072; ++i)
        vecQuads.insert(vecQuads.end(), {0, 1, 2, 3});
    skin.SetQuads(vecQuads);

    CTreeBuffer reference;
    reference.AddSkin(*skin.Get(), 0, false);
    reference.FinishVBOs();
    ASSERT_TRUE(reference.m_bUploadCurrent);
    const std::vector<unsigned char> vecFromBufferObjects = DrawPicture(reference);
    EXPECT_EQ(ReadPixel(32, 32)[0], 255);
    EXPECT_EQ(ReadPixel(4, 4)[0], 0);

    CTreeBuffer::SetUploadErrorHook(&OutOfMemoryAtTwoMebibytes);
    CTreeBuffer buffer;
    buffer.AddSkin(*skin.Get(), 0, false);
    buffer.FinishVBOs();
    EXPECT_EQ(m_sysApp.GetRenderFailures(),
              (std::vector<std::string>{"OpenGL failed to allocate 2.0 MB of video RAM\n"}));
    EXPECT_FALSE(buffer.m_bUploadCurrent);
    EXPECT_FALSE(m_sysApp.UseVertexBuffers());
    EXPECT_EQ(DrawPicture(buffer), vecFromBufferObjects);
    // The application draws without buffer objects now: even the intact buffer draws from memory, the same.
    EXPECT_EQ(DrawPicture(reference), vecFromBufferObjects);
    // Nothing more is uploaded.
    buffer.FinishVBOs();
    EXPECT_EQ(m_sysApp.GetRenderFailures().size(), 1u);
}

TEST_F(TreeBufferGl, WithoutBufferObjectsTheBufferDrawsFromMemoryAndDrawElementsNothing)
{
    m_sysApp.SetUseVertexBuffers(false);
    CTestSkin skin(SquareCorners(), {0, 1, 2, 0, 2, 3});
    CTreeBuffer buffer;
    buffer.AddSkin(*skin.Get(), 0, false);
    buffer.FinishVBOs();
    EXPECT_EQ(buffer.m_uiIndexBuffer, 0u);
    EXPECT_EQ(buffer.m_uiVertexBuffer, 0u);
    DrawPicture(buffer);
    EXPECT_EQ(ReadPixel(32, 32)[0], 255);

    GLuint uiList = 0;
    glGenBuffers(1, &uiList);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiList);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 6 * sizeof(uint32_t), buffer.m_vecIndices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    buffer.DrawElements(uiList, 6);
    EXPECT_EQ(ReadPixel(32, 32)[0], 0);
    // With buffer objects the caller's list draws over the buffer's vertices, also before they were uploaded.
    m_sysApp.SetUseVertexBuffers(true);
    buffer.DrawElements(uiList, 3);
    EXPECT_EQ(ReadPixel(40, 24)[0], 255); // in the first triangle
    EXPECT_EQ(ReadPixel(24, 40)[0], 0);   // in the second
    glDeleteBuffers(1, &uiList);
}

TEST_F(TreeBufferGl, AnAttachedSkinDrawsItsOwnArraysAndItsEdges)
{
    CTestSkin skin(SquareCorners(), {0, 1, 2, 0, 2, 3});
    skin.SetQuads({0, 1, 2, 3});
    CTreeBuffer buffer;
    buffer.AttachSkin(*skin.Get(), false);
    ASSERT_TRUE(buffer.m_bUploadCurrent);
    EXPECT_EQ(ReadBufferBytes(GL_ELEMENT_ARRAY_BUFFER, buffer.m_uiIndexBuffer, 16),
              (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    DrawPicture(buffer);
    EXPECT_EQ(ReadPixel(32, 32)[0], 255);
    buffer.DrawAsLines();
    EXPECT_EQ(buffer.m_vecLineIndices, (std::vector<uint32_t>{0, 1, 1, 2, 2, 3, 3, 0}));
    // A caller's index list never draws over an attached skin.
    glClear(GL_COLOR_BUFFER_BIT);
    buffer.DrawElements(buffer.m_uiIndexBuffer, 4);
    EXPECT_EQ(ReadPixel(32, 32)[0], 0);
}

TEST_F(TreeBufferGl, AnEmptyBufferLeavesTheGlStateUntouched)
{
    CTreeBuffer buffer;
    const SBufferGlState sBefore = SBufferGlState::Read();
    buffer.FinishVBOs();
    buffer.Draw(false);
    buffer.Draw(true);
    buffer.DrawAsLines();
    buffer.RefreshVB();
    EXPECT_TRUE(SBufferGlState::Read() == sBefore);
    EXPECT_EQ(buffer.m_uiIndexBuffer, 0u);
    EXPECT_EQ(buffer.m_uiVertexBuffer, 0u);
    EXPECT_EQ(buffer.m_uiLineBuffer, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
