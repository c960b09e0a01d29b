// The overlay of a selected knot: the vertex frames of its three skins at the model's display scale, and its
// children's overlays only when the draw is recursive. Read back through GL feedback, which hands over every
// line and point drawn.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "KnottedTrunk.h"
#include "LeafMeshRig.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/KnotNode/KnotNode.h"

#include <cmath>
#include <vector>

namespace
{
class CKnotOverlaySysApp : public CLeafMeshSysApp
{
    public:
        float GetModelDisplayScale() override { return 0.3f; }
};

class KnotOverlay : public CGlContextFixture
{
    protected:
        CKnotOverlaySysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

// What one draw handed to GL, in model units: the length of every line and the number of points.
struct SKnotFeedback
{
        std::vector<float> m_vecLineLengths;
        int m_nPoints = 0;
};

// An orthographic view of +-c_fKnotFeedbackHalf units round the centre on a c_nKnotFeedbackSide pixel square; window x and y are then
// c_nKnotFeedbackSide / (2 c_fKnotFeedbackHalf) pixels a unit, depth 1 / (2 c_fKnotFeedbackHalf) a unit.
constexpr float c_fKnotFeedbackHalf = 10.0f;
constexpr int c_nKnotFeedbackSide = 1000;

template <class Draw>
SKnotFeedback DrawKnotWithFeedback(const OxaVec3& vecCentre, Draw draw)
{
    GLint aiViewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, aiViewport);
    glViewport(0, 0, c_nKnotFeedbackSide, c_nKnotFeedbackSide);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-c_fKnotFeedbackHalf, c_fKnotFeedbackHalf, -c_fKnotFeedbackHalf, c_fKnotFeedbackHalf, -c_fKnotFeedbackHalf, c_fKnotFeedbackHalf);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(-vecCentre.x, -vecCentre.y, -vecCentre.z);
    std::vector<GLfloat> vecBuffer(1u << 20);
    glFeedbackBuffer(static_cast<GLsizei>(vecBuffer.size()), GL_3D, vecBuffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint nCount = glRenderMode(GL_RENDER);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(aiViewport[0], aiViewport[1], aiViewport[2], aiViewport[3]);

    SKnotFeedback sFeedback;
    const float fPixel = 2.0f * c_fKnotFeedbackHalf / static_cast<float>(c_nKnotFeedbackSide);
    const float fDepth = 2.0f * c_fKnotFeedbackHalf;
    for (GLint i = 0; i < nCount;)
    {
        const auto eToken = static_cast<GLenum>(vecBuffer[static_cast<size_t>(i++)]);
        if (eToken == GL_LINE_TOKEN || eToken == GL_LINE_RESET_TOKEN)
        {
            const GLfloat* p = &vecBuffer[static_cast<size_t>(i)];
            const float dx = (p[3] - p[0]) * fPixel, dy = (p[4] - p[1]) * fPixel, dz = (p[5] - p[2]) * fDepth;
            sFeedback.m_vecLineLengths.push_back(std::sqrt(dx * dx + dy * dy + dz * dz));
            i += 6;
        }
        else if (eToken == GL_POINT_TOKEN)
        {
            ++sFeedback.m_nPoints;
            i += 3;
        }
        else if (eToken == GL_POLYGON_TOKEN)
            i += 1 + 3 * static_cast<GLint>(vecBuffer[static_cast<size_t>(i)]);
        else
            i += eToken == GL_PASS_THROUGH_TOKEN ? 1 : 0;
    }
    return sFeedback;
}
} // namespace

TEST_F(KnotOverlay, FramesAtTheDisplayScaleAndChildrenOnlyWhenRecursive)
{
    ASSERT_TRUE(HasContext());
    CSampleTreeKit kit;
    kit.SpreadForViewing();
    CGenerator* pKnots = AddTrunkKnot(kit);
    ASSERT_NE(pKnots, nullptr);
    // A blank node on the knot: its overlay is a point while its generator is selected.
    CGenerator* pBlanks = kit.AddChildGenerator("Blank", pKnots, 3, 1);
    ASSERT_NE(pBlanks, nullptr);
    kit.ComputeTrunk();
    CKnotNode* pKnot = CSampleTreeKit::OnlyNode<CKnotNode>(pKnots);
    ASSERT_NE(pKnot, nullptr);
    ASSERT_EQ(pKnot->GetChildObjectCount(), 1u);
    pKnot->SetSelected(true);
    pBlanks->SetSelected(true);
    CTreeModel& model = kit.Model();
    model.m_uiDrawFlags |= 0x100u;
    model.m_nOverlayDrawLevel = 10;

    const SKnotLod& sLod = *pKnot->GetLodRecord(0);
    const size_t nFrameLines = 3u * (sLod.m_cInner.m_uiNumIndices + sLod.m_cOuter.m_uiNumIndices +
                                     sLod.m_cCore.m_uiNumIndices);
    ASSERT_GT(sLod.m_cCore.m_uiNumIndices, 0u);
    const OxaVec3 vecCentre = pKnot->GetKnotCentre();
    for (const bool bRecursive : {false, true})
    {
        const SKnotFeedback sFeedback =
            DrawKnotWithFeedback(vecCentre, [&] { pKnot->DrawOverlay(bRecursive, 0, 0, nullptr); });
        // Normal, tangent and binormal of every index of the inner, outer and core skins, each 0.3 units long.
        ASSERT_EQ(sFeedback.m_vecLineLengths.size(), nFrameLines) << bRecursive;
        for (size_t k = 0; k < nFrameLines; ++k)
            ASSERT_NEAR(sFeedback.m_vecLineLengths[k], 0.3f, 0.01f) << bRecursive << " line " << k;
        EXPECT_EQ(sFeedback.m_nPoints, bRecursive ? 1 : 0);
    }
    // Without the display flag only the recursive draw's child point comes.
    model.m_uiDrawFlags &= ~0x100u;
    const SKnotFeedback sPlain = DrawKnotWithFeedback(vecCentre, [&] { pKnot->DrawOverlay(true, 0, 0, nullptr); });
    EXPECT_TRUE(sPlain.m_vecLineLengths.empty());
    EXPECT_EQ(sPlain.m_nPoints, 1);
}
