// The unwrap dialog over the process-wide unwrap settings, without a graphics context: its form mirrors the
// settings, a layout click converts the size once, "Control by" rebuilds the rows.
#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "geometry/UnwrapSettings.h"
#include "mesh_tools/UnwrappedMeshDialog.h"
#include "model/TreeModel.h"
#include "widgets/DoubleSpinBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
class UnwrappedMeshDialogWidget : public CRecordingSysAppTest
{
    protected:
        void TearDown() override { ResetUnwrapSettings(); }
};

TEST_F(UnwrappedMeshDialogWidget, MirrorsTheSettings)
{
    GetUnwrapSettings().m_nSize = 1024; // a new dialog starts the settings afresh
    CUnwrappedMeshDialog dialog(nullptr);
    EXPECT_EQ(GetUnwrapSettings().GetSize(), 512);
    EXPECT_EQ(dialog.windowTitle(), "Export Unwrapped Mesh");
    EXPECT_TRUE(dialog.m_pTypeAtlas->isChecked());
    EXPECT_TRUE(dialog.m_pControlGeometryType->isChecked());
    EXPECT_EQ(dialog.m_pSize->value(), 512);

    CTreeModel model;
    dialog.SetTreeModel(&model);
    // No context: no graphics call, the maximum stays.
    EXPECT_EQ(dialog.m_pSize->maximum(), 8192);
    EXPECT_EQ(dialog.m_pSize->value(), 2048);
    ASSERT_EQ(dialog.m_pControls->findChildren<QComboBox*>().size(), 7);

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    dialog.m_pTypeAtlas->click(); // already checked
    EXPECT_EQ(GetUnwrapSettings().GetSize(), 2048);
    dialog.m_pTypeUDIM->click();
    EXPECT_EQ(GetUnwrapSettings().GetSize(), 512);
    EXPECT_FALSE(GetUnwrapSettings().IsAtlas());
    EXPECT_EQ(dialog.m_pSizeLabel->text(), "Tile Size");
    dialog.m_pSize->setValue(1000);
    EXPECT_EQ(GetUnwrapSettings().GetSize(), 1000);
    dialog.m_pAtlasFavorSlider->setValue(70);
    EXPECT_FLOAT_EQ(GetUnwrapSettings().GetFavorFraction(false), 0.7f);

    // A row's choice reaches the settings; "Control by" brings every row back to "Stacked" at 1000.
    dialog.m_pControls->findChildren<QComboBox*>()[2]->setCurrentIndex(1);
    dialog.m_pControls->findChildren<QSlider*>()[2]->setValue(300);
    EXPECT_TRUE(GetUnwrapSettings().m_vecRows[2].m_bUnwrapped);
    EXPECT_EQ(GetUnwrapSettings().m_vecRows[2].m_nScale, 300);
    QTest::qWait(30);
    SaveTestArtifact(dialog.grab().toImage(), "UnwrappedMeshDialogWidget.Udim");
    dialog.m_pControlMaterial->click();
    EXPECT_EQ(GetUnwrapSettings().m_eControlMode, SUnwrapSettings::eControlMaterial);
    dialog.m_pControlGeometryType->click();
    const QList<QComboBox*> aActions = dialog.m_pControls->findChildren<QComboBox*>();
    ASSERT_EQ(aActions.size(), 7);
    for (QComboBox* pAction : aActions)
        EXPECT_EQ(pAction->currentText(), "Stacked");
    for (QSlider* pScale : dialog.m_pControls->findChildren<QSlider*>())
        EXPECT_EQ(pScale->value(), 1000);
    EXPECT_FALSE(GetUnwrapSettings().m_vecRows[2].m_bUnwrapped);

    dialog.ResetForAtlas(20000, true);
    EXPECT_TRUE(dialog.m_pTypeAtlas->isChecked());
    EXPECT_TRUE(dialog.m_pControlMaterial->isChecked());
    EXPECT_EQ(dialog.m_pSize->value(), 8192);
    EXPECT_EQ(dialog.m_pAtlasFavorSlider->value(), 100);
}
} // namespace
