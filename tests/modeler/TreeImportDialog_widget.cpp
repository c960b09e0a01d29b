// The tree import options: all on at first, node edits only together with generators.
#include "document/TreeDocument.h"
#include "tool_dialogs/TreeImportDialog.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace
{
TEST(TreeImportDialogWidget, NodeEditsFollowGenerators)
{
    CTreeImportDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Tree Import Options");
    STreeImportOptions options;
    options.m_bMasks = false;
    dialog.GetOptions(options);
    EXPECT_TRUE(options.m_bMasks && options.m_bNodeEdits && options.m_bCaptureCameras && options.m_bDisplacements);
    EXPECT_TRUE(dialog.m_pNodes->isEnabled());

    dialog.m_pGenerators->click();
    EXPECT_FALSE(dialog.m_pNodes->isEnabled());
    EXPECT_TRUE(dialog.m_pNodes->isChecked());
    dialog.GetOptions(options);
    EXPECT_FALSE(options.m_bGenerators);
    EXPECT_FALSE(options.m_bNodeEdits);
    dialog.m_pGenerators->click();
    EXPECT_TRUE(dialog.m_pNodes->isEnabled());
    dialog.GetOptions(options);
    EXPECT_TRUE(options.m_bNodeEdits);

    // Every box off: an all-false record.
    for (QCheckBox* pBox : dialog.findChildren<QCheckBox*>())
        pBox->setChecked(false);
    dialog.GetOptions(options);
    EXPECT_FALSE(options.m_bGenerators || options.m_bNodeEdits || options.m_bForces || options.m_bMaterials ||
                 options.m_bMeshes || options.m_bDisplacements || options.m_bMasks || options.m_bCollisionObjects ||
                 options.m_bCaptureCameras);
}
} // namespace
