// The unwrap size's maximum is the current graphics context's render-target limit.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "geometry/UnwrapSettings.h"
#include "mesh_tools/RenderbufferLimit.h"
#include "mesh_tools/UnwrappedMeshDialog.h"
#include "model/TreeModel.h"
#include "widgets/DoubleSpinBox.h"

#include <gtest/gtest.h>

namespace
{
class UnwrapLimitGl : public CGlContextFixture
{
    protected:
        void TearDown() override
        {
            ResetUnwrapSettings();
            CGlContextFixture::TearDown();
        }
        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

TEST_F(UnwrapLimitGl, SizeMaximumIsTheContextsLimit)
{
    if (!HasContext())
        GTEST_SKIP() << "no OpenGL context";
    GLint nLimit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nLimit);
    ASSERT_GT(nLimit, 0);
    EXPECT_EQ(QueryRenderbufferLimit(), nLimit);
    CUnwrappedMeshDialog dialog(nullptr);
    CTreeModel model;
    dialog.SetTreeModel(&model);
    EXPECT_EQ(static_cast<int>(dialog.m_pSize->maximum()), nLimit);
    EXPECT_EQ(GetUnwrapSettings().m_nMaximumSize, nLimit);
    dialog.ResetForAtlas(1e9, false);
    EXPECT_EQ(GetUnwrapSettings().GetSize(), nLimit);

    DoneCurrent();
    EXPECT_EQ(QueryRenderbufferLimit(), 0);
    ASSERT_TRUE(MakeCurrent());
}
} // namespace
