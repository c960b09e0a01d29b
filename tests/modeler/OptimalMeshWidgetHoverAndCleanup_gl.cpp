// The cut-out view's hover, release and clean-up leave nothing behind: the mouse away from every point leaves no
// point active, a brush stroke's release keeps the selection it found (only the select tool's rectangle makes a new
// one), and a closed view gives its overlay textures back to the contexts it shares them with.
#include <GL/glew.h>

#include "OptimalMeshViewHost.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using OptimalMeshWidgetHoverGl = COptimalMeshViewTest<>;
} // namespace

TEST_F(OptimalMeshWidgetHoverGl, MouseAwayFromEveryPointLeavesNoneActive)
{
    State().m_eMode = 2;
    // The view starts with the pivot, the pivot's spot again and the four corners.
    Move(At(0.9f, 0.9f));
    ASSERT_EQ(State().m_nActivePoint, 4);
    Move(At(0.7f, 0.6f));
    EXPECT_EQ(State().m_nActivePoint, -1);
}

TEST_F(OptimalMeshWidgetHoverGl, BrushStrokeReleaseKeepsTheSelection)
{
    const std::vector<bool> vecSelected = {false, true, false, true, false, true};
    for (const int nMode : {3, 4})
    {
        SCOPED_TRACE(nMode);
        State().m_eMode = nMode;
        State().m_vecSelectedPoints = vecSelected;
        // A stroke across empty parts of the square, away from every point.
        const QPoint ptFrom = At(0.4f, 0.6f);
        const QPoint ptTo = At(0.6f, 0.6f);
        Move(ptFrom);
        QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, ptFrom);
        Move(ptTo, Qt::LeftButton);
        QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, ptTo);
        EXPECT_EQ(State().m_vecPoints.size(), 6u);
        EXPECT_EQ(State().m_vecSelectedPoints, vecSelected);
    }
}

TEST_F(OptimalMeshWidgetHoverGl, ClosedViewGivesItsOverlayTexturesBack)
{
    // One view paints the mask overlay only, the other the colour overlay as well.
    for (const bool bColours : {false, true})
    {
        SCOPED_TRACE(bColours ? "mask and colours" : "mask only");
        auto pView = std::make_unique<COptimalMeshWidget>();
        pView->m_sState.m_vecMask.assign(SMeshLod::c_nCutoutCells, true);
        pView->m_sState.m_bMaskChanged = true;
        if (bColours)
        {
            pView->m_sState.m_eMode = 8;
            pView->m_sState.m_vecColors.assign(SMeshLod::c_nCutoutCells, 0xff2080ffu);
            pView->m_sState.m_bColorChanged = true;
        }
        pView->resize(120, 120);
        pView->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pView.get(), 30000));
        pView->grabFramebuffer();
        const GLuint uiMask = pView->m_uiMaskTexture;
        const GLuint uiColour = pView->m_uiColorTexture;
        ASSERT_NE(uiMask, 0u);
        EXPECT_EQ(uiColour != 0, bColours);
        pView.reset();

        // The fixture's view shares the textures' namespace.
        m_view.makeCurrent();
        EXPECT_FALSE(glIsTexture(uiMask));
        if (uiColour != 0)
        {
            EXPECT_FALSE(glIsTexture(uiColour));
        }
        m_view.doneCurrent();
    }
}
