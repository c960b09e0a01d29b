// The UV area editor on its own, opened on a material's area: edits written at once and announced once a second
// later, the flush at deactivation, one undo-asking notice per opening, Box mode and the clamp, an area outside the
// map, Return, corners placed in the view, and an area removed while the editor is open.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "mesh_tools/UVMeshDialog.h"
#include "mesh_tools/UVMeshWidget.h"
#include "widgets/DoubleSpinBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
class UVMeshDialogTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_sMaterial.Name = "Leaf";
            m_sMaterial.UVAreas = {Area("Tip", 1.0f, 1.0f), Area("Wide", 1.2f, 1.0f)};
            QObject::connect(&m_dialog, &CUVMeshDialog::UVAreaChanged,
                             [this](bool bSaveForUndo) { m_vecNotices.push_back(bSaveForUndo); });
        }
        void TearDown() override { m_dialog.hide(); }

        static SUVArea Area(const char* szName, float fRight, float fTop)
        {
            SUVArea sArea;
            sArea.Name = szName;
            sArea.Corner1X = fRight;
            sArea.Corner2X = fRight;
            sArea.Corner2Y = fTop;
            sArea.Corner3Y = fTop;
            return sArea;
        }
        void Open(int nArea) { m_dialog.OpenForArea(nullptr, &m_sMaterial, nArea); }
        bool WaitForNotice() const
        {
            return QTest::qWaitFor([&] { return !m_dialog.IsNotifyPending(); }, 3000);
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CAssets::SMaterial m_sMaterial;
        CUVMeshDialog m_dialog{nullptr};
        std::vector<bool> m_vecNotices;
};
} // namespace

TEST_F(UVMeshDialogTest, TypingWritesAtOnceAndThePaneHearsOnceASecondLater)
{
    QElapsedTimer clock;
    clock.start();
    Open(0);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.windowTitle(), "Edit UV Area");
    EXPECT_EQ(m_dialog.m_pName->text(), "Tip");
    for (double d : {0.3, 0.4, 0.5})
    {
        QTest::qWait(200);
        m_dialog.m_pX1->setValue(d);
        EXPECT_FLOAT_EQ(m_sMaterial.UVAreas[0].Corner1X, static_cast<float>(d));
    }
    const qint64 nLastEntry = clock.elapsed();
    EXPECT_TRUE(m_vecNotices.empty());
    ASSERT_TRUE(WaitForNotice());
    // One second after the opening, not after the last entry: the timer is never restarted.
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_LT(clock.elapsed() - nLastEntry, 800) << nLastEntry << " ms to the last entry";
    EXPECT_EQ(m_vecNotices, std::vector<bool>({true}));
    // The view holds the same corners, and the later notices do not ask for an undo step.
    EXPECT_FLOAT_EQ(m_dialog.m_pwPreview->m_aCorners[1].x, 0.5f);
    m_dialog.m_pY2->setValue(0.25);
    ASSERT_TRUE(WaitForNotice());
    EXPECT_EQ(m_vecNotices, std::vector<bool>({true, false}));
}

TEST_F(UVMeshDialogTest, EveryOpeningGivesOneUndoNoticeAndADeactivationFlushesIt)
{
    // Opened, nothing changed: one notice with true all the same.
    Open(0);
    ASSERT_TRUE(WaitForNotice());
    EXPECT_EQ(m_vecNotices, std::vector<bool>({true}));
    // Opened again and left within the second: the notice goes out before the editor closes.
    Open(0);
    m_dialog.m_pX0->setValue(0.1);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&m_dialog, &deactivate);
    EXPECT_EQ(m_vecNotices, std::vector<bool>({true, true}));
    EXPECT_FALSE(m_dialog.IsNotifyPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_dialog.isVisible(); }, 2000));
    QTest::qWait(1200);
    EXPECT_EQ(m_vecNotices.size(), 2u);
}

TEST_F(UVMeshDialogTest, BoxModeIgnoresTheClampAndAnAreaOutsideTheMapKeepsItsCorners)
{
    Open(0);
    EXPECT_TRUE(m_dialog.m_pClamp->isChecked());
    EXPECT_TRUE(m_dialog.m_pwPreview->m_bClamp);
    EXPECT_DOUBLE_EQ(m_dialog.m_pX1->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(m_dialog.m_pX1->maximum(), 1.0);
    m_dialog.m_pMode->setCurrentIndex(1);
    EXPECT_FALSE(m_dialog.m_pClamp->isEnabled());
    EXPECT_FALSE(m_dialog.m_pClampLabel->isEnabled());
    EXPECT_TRUE(m_dialog.m_pClamp->isChecked());
    EXPECT_FALSE(m_dialog.m_pwPreview->m_bClamp);
    EXPECT_EQ(m_dialog.m_pwPreview->m_nEditMode, 1);
    EXPECT_DOUBLE_EQ(m_dialog.m_pX1->minimum(), -100.0);
    EXPECT_DOUBLE_EQ(m_dialog.m_pX1->maximum(), 100.0);
    m_dialog.m_pY3->setValue(-2.5);
    EXPECT_FLOAT_EQ(m_sMaterial.UVAreas[0].Corner3Y, -2.5f);
    m_dialog.m_pMode->setCurrentIndex(0);
    EXPECT_TRUE(m_dialog.m_pClamp->isEnabled());
    EXPECT_FLOAT_EQ(m_sMaterial.UVAreas[0].Corner3Y, 0.0f); // clamped again into the map

    // Corner 1 at x = 1.2: the clamp box is unchecked at the opening and 1.2 survives other edits.
    Open(1);
    EXPECT_FALSE(m_dialog.m_pClamp->isChecked());
    EXPECT_FALSE(m_dialog.m_pwPreview->m_bClamp);
    EXPECT_NEAR(m_dialog.m_pX1->value(), 1.2, 1e-6);
    m_dialog.m_pY1->setValue(0.5);
    m_dialog.m_pName->setText("Wider");
    QMetaObject::invokeMethod(m_dialog.m_pName, "editingFinished");
    EXPECT_NEAR(m_sMaterial.UVAreas[1].Corner1X, 1.2f, 1e-6f);
    EXPECT_NEAR(m_dialog.m_pX1->value(), 1.2, 1e-6);
    EXPECT_EQ(m_sMaterial.UVAreas[1].Name, "Wider");
    EXPECT_EQ(m_sMaterial.UVAreas[0].Name, "Tip");

    // Return finishes the entry and leaves the editor open.
    m_dialog.m_pX1->setFocus();
    QTest::keyClick(m_dialog.m_pX1, Qt::Key_Return);
    QTest::keyClick(&m_dialog, Qt::Key_Return);
    EXPECT_TRUE(m_dialog.isVisible());
}

TEST_F(UVMeshDialogTest, CornersPlacedInTheViewReachTheFieldsAndTheOpeningResetsTheView)
{
    m_dialog.m_pwPreview->m_fZoom = 4.0f;
    m_dialog.m_pwPreview->m_fZoomChange = 0.5f;
    m_dialog.m_pwPreview->m_vecPan = OxaVec2(0.2f, 0.1f);
    m_dialog.m_pMode->setCurrentIndex(2);
    Open(0);
    EXPECT_EQ(m_dialog.m_pwPreview->m_fZoom, 1.0f);
    EXPECT_EQ(m_dialog.m_pwPreview->m_fZoomChange, 0.0f);
    EXPECT_EQ(m_dialog.m_pwPreview->m_vecPan, OxaVec2(0.0f, 0.0f));
    EXPECT_EQ(m_dialog.m_pwPreview->m_nEditMode, 2);
    EXPECT_EQ(m_dialog.m_pwPreview->GetMaterial(), &m_sMaterial);
    m_dialog.m_pwPreview->m_aCorners[2] = OxaVec3(0.6f, 0.7f, 0.0f);
    emit m_dialog.m_pwPreview->AreaTransformed();
    EXPECT_NEAR(m_dialog.m_pX2->value(), 0.6, 1e-6);
    EXPECT_NEAR(m_dialog.m_pY2->value(), 0.7, 1e-6);
    EXPECT_FLOAT_EQ(m_sMaterial.UVAreas[0].Corner2X, 0.6f);
    EXPECT_FLOAT_EQ(m_sMaterial.UVAreas[0].Corner2Y, 0.7f);
    // An index past the areas opens nothing.
    m_dialog.OpenForArea(nullptr, &m_sMaterial, 5);
    EXPECT_EQ(m_dialog.m_nAreaIndex, 0);
}

TEST_F(UVMeshDialogTest, AnAreaRemovedWhileTheEditorIsOpenIsNotWritten)
{
    Open(1);
    m_sMaterial.UVAreas.pop_back(); // an undo or a delete while the editor is open
    m_dialog.m_pX0->setValue(0.3);
    m_dialog.m_pName->setText("Ghost");
    QMetaObject::invokeMethod(m_dialog.m_pName, "editingFinished");
    ASSERT_EQ(m_sMaterial.UVAreas.size(), 1u);
    EXPECT_EQ(m_sMaterial.UVAreas[0].Name, "Tip");
    EXPECT_EQ(m_sMaterial.UVAreas[0].Corner0X, 0.0f);
    ASSERT_TRUE(WaitForNotice());
    EXPECT_EQ(m_vecNotices, std::vector<bool>({true}));
}
