// The cut-out editor's form as it is built: which tool buttons hold a state (the tools and the mirror) and which
// act once, their labels and tool tips; the sliders' range, step and starting values; the brush colour; the
// margins that keep the tool groups tight and the nested rows flush with their panes; the bottom row's buttons at
// the right; the view's starting check boxes; the level previews kept square, each on its level; flat tool buttons; no
// closing when another window is activated.
#include "OptimalMeshDialogHost.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "property_pane/Sliders.h"
#include "widgets/ColorButton.h"
#include "widgets/MenuButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
using OptimalMeshDialogFormParts = COptimalMeshDialogSettingsTest;

QMargins LayoutMargins(const QWidget* pWidget)
{
    return pWidget != nullptr && pWidget->layout() != nullptr ? pWidget->layout()->contentsMargins()
                                                               : QMargins(-1, -1, -1, -1);
}
} // namespace

TEST_F(OptimalMeshDialogFormParts, ToolButtonsSlidersAndMargins)
{
    COptimalMeshDialog dialog(nullptr);
    struct STool
    {
            QAbstractButton* pButton;
            bool bCheckable;
            const char* szLabel;
            const char* szToolTip;
    };
    for (const STool& sTool : {
             STool{dialog.m_pAddPoints, true, "Add", "Add/Edit points"},
             STool{dialog.m_pSelectMove, true, "Select", "Select points"},
             STool{dialog.m_pRemovePoints, true, "Remove", "Remove points"},
             STool{dialog.m_pResetPoints, false, "Reset", "Reset/Clear points"},
             STool{dialog.m_pMirror, true, "Mirror", "Enable/disable mirror points"},
             STool{dialog.m_pAutoPoints, false, "Generate", "Auto-generate points options"},
             STool{dialog.m_pStraighten, true, "Edit", "Edit straighten"},
             STool{dialog.m_pStraightenStraighten, false, "Linear", "Make straighten curve linear"},
             STool{dialog.m_pResetStraighten, false, "Reset", "Reset straighten"},
             STool{dialog.m_pAddAnchors, true, "Add", "Add/Edit anchors"},
             STool{dialog.m_pRemoveAnchors, true, "Remove", "Remove anchors"},
             STool{dialog.m_pResetAnchors, false, "Reset", "Reset/Clear anchors"},
             STool{dialog.m_pAddMask, true, "Mask", "Paint polygon mask"},
             STool{dialog.m_pPaint, true, "Color", "Paint vertex color"},
             STool{dialog.m_pLayer, true, "Section", "Paint mesh section"},
             STool{dialog.m_pResetColor, false, "Clear/Fill", "Clear/Fill options"},
             STool{dialog.m_pCompressButton, false, "", "Collapse/Expand toolbar"},
         })
    {
        ASSERT_NE(sTool.pButton, nullptr) << sTool.szToolTip;
        EXPECT_EQ(sTool.pButton->isCheckable(), sTool.bCheckable) << sTool.szToolTip;
        EXPECT_EQ(sTool.pButton->property("toolLabel").toString(), sTool.szLabel) << sTool.szToolTip;
        EXPECT_EQ(sTool.pButton->toolTip(), sTool.szToolTip);
    }
    // The plain tool buttons are flat, their label under the icon.
    for (QToolButton* pTool : std::initializer_list<QToolButton*>{dialog.m_pAddPoints, dialog.m_pSelectMove,
                                     dialog.m_pRemovePoints, dialog.m_pResetPoints, dialog.m_pMirror, dialog.m_pStraighten,
                                     dialog.m_pStraightenStraighten, dialog.m_pResetStraighten, dialog.m_pAddAnchors,
                                     dialog.m_pRemoveAnchors, dialog.m_pResetAnchors, dialog.m_pAddMask, dialog.m_pPaint,
                                     dialog.m_pCompressButton})
    {
        EXPECT_TRUE(pTool->autoRaise()) << pTool->objectName().toStdString();
        EXPECT_EQ(pTool->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << pTool->objectName().toStdString();
    }

    struct SSlider
    {
            CClickSlider* pSlider;
            int nStart;
    };
    for (const SSlider& sSlider : {SSlider{dialog.m_pTessellation, 0}, SSlider{dialog.m_pTessellationEdge, 0},
                                   SSlider{dialog.m_pSnapThreshold, 0}, SSlider{dialog.m_pPaintSize, 3000},
                                   SSlider{dialog.m_pPaintFalloff, 2000}, SSlider{dialog.m_pPaintThreshold, 0}})
    {
        SCOPED_TRACE(sSlider.pSlider->objectName().toStdString());
        EXPECT_EQ(sSlider.pSlider->minimum(), 0);
        EXPECT_EQ(sSlider.pSlider->maximum(), 10000);
        EXPECT_EQ(sSlider.pSlider->pageStep(), 100);
        EXPECT_EQ(sSlider.pSlider->value(), sSlider.nStart);
        EXPECT_EQ(sSlider.pSlider->minimumWidth(), 40);
    }
    EXPECT_EQ(dialog.m_pPaintColor->GetColor(), QColor(255, 0, 0));
    // The view starts on the material's colour and opacity, alone.
    EXPECT_FALSE(dialog.m_pShowAllMeshes->isChecked());
    EXPECT_TRUE(dialog.m_pShowColor->isChecked());
    EXPECT_TRUE(dialog.m_pShowOpacity->isChecked());
    EXPECT_FALSE(dialog.m_pShowHeight->isChecked());
    // Each level's preview asks for its height from its width (it stays square) and draws its own level: the
    // previews are only told the mesh later, never which level of it they show.
    const COpenGLPreview* apLevelPreviews[3] = {dialog.m_pwMeshPreviewHigh, dialog.m_pwMeshPreviewMed,
                                                dialog.m_pwMeshPreviewLow};
    for (int nLevel = 0; nLevel < 3; ++nLevel)
    {
        SCOPED_TRACE(apLevelPreviews[nLevel]->objectName().toStdString());
        EXPECT_TRUE(apLevelPreviews[nLevel]->sizePolicy().hasHeightForWidth());
        EXPECT_EQ(apLevelPreviews[nLevel]->m_nLod, nLevel);
    }

    // The window keeps 4 pixels round its content; each tool group 2 with 1 between its buttons; the level groups
    // 4; the panes and the rows nested in them none.
    EXPECT_EQ(dialog.layout()->contentsMargins(), QMargins(4, 4, 4, 4));
    auto* pPointsGroup = qobject_cast<QGroupBox*>(dialog.m_pAddPoints->parentWidget());
    ASSERT_NE(pPointsGroup, nullptr);
    EXPECT_EQ(LayoutMargins(pPointsGroup), QMargins(2, 2, 2, 2));
    EXPECT_EQ(pPointsGroup->layout()->spacing(), 1);
    EXPECT_EQ(LayoutMargins(dialog.m_pLoadHigh->parentWidget()), QMargins(4, 4, 4, 4));
    for (const QWidget* pRow :
         {dialog.m_pCompressButton->parentWidget(), dialog.m_pwThumbWheel->parentWidget(), dialog.m_pMark->parentWidget(),
          dialog.m_pPaintThreshold->parentWidget(), dialog.m_pTessellation->parentWidget()->parentWidget(),
          dialog.m_pLoadHigh->parentWidget()->parentWidget()})
        EXPECT_EQ(LayoutMargins(pRow), QMargins(0, 0, 0, 0));

    // Shown, the bottom row keeps its label at the left and Cancel and Done at the right.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 5000));
    EXPECT_LT(dialog.m_pMainLabel->geometry().left(), 12);
    EXPECT_GT(dialog.m_pDone->geometry().right(), dialog.width() - 12);
    EXPECT_LT(dialog.m_pCancel->geometry().right(), dialog.m_pDone->geometry().left());
    // The opacity margin's slider takes its row's width beside the check box.
    EXPECT_EQ(dialog.m_pPaintThreshold->geometry().right(), dialog.m_pPaintThreshold->parentWidget()->width() - 1);
    EXPECT_LE(dialog.m_pUsePaintThreshold->width(), dialog.m_pUsePaintThreshold->sizeHint().width());

    // Shown without exec, another window taking the focus leaves the editor open.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&dialog, &deactivate);
    EXPECT_TRUE(dialog.isVisible());
}
