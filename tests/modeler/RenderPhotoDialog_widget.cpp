// The photo dialog's widgets: the sizes it opens with and the kept aspect, the size buttons, camera mode, the click
// on the preview, and the deferred update that collapses edits into one render and processing.
#include "RecordingSysApp.h"
#include "forces/SceneCamera.h"
#include "property_pane/Sliders.h"
#include "tool_dialogs/PhotoPreview.h"
#include "tool_dialogs/RenderPhotoDialog.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace RenderPhotoDialogCases
{
// Renders by filling a photo of the asked size with grey, counting the calls.
class CCountingDialog : public CRenderPhotoDialog
{
    public:
        // Leaves a photo in m_pPhoto as the real render would, so the processing after it has
        // something to work on. The old bitmap is unloaded first, because the pointer is about to
        // be overwritten.
        bool Render(int nWidth, int nHeight, bool) override
        {
            ++m_nRenders;
            if (m_pPhoto != nullptr)
                FreeImage_Unload(m_pPhoto);
            m_pPhoto = FreeImage_AllocateT(FIT_RGBF, nWidth, nHeight);
            for (int y = 0; y < nHeight; ++y)
            {
                // Each row is fetched through FreeImage_GetScanLine, since a bitmap's rows may be
                // padded and need not follow one another directly.
                auto* pRow = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(m_pPhoto, y));
                for (int x = 0; x < nWidth; ++x)
                    pRow[x] = {0.2f, 0.2f, 0.2f};
            }
            return true;
        }
        int m_nRenders = 0;
};

class RenderPhotoDialogTest : public ::testing::Test
{
    protected:
        // The dialog's set-up over a view of the size, answered with Cancel once it runs.
        void SetUpOver(CRenderPhotoDialog& dialog, int nViewWidth, int nViewHeight, CSceneCamera* pCamera = nullptr)
        {
            // The view's size is set before Setup, which works out the opening size from it.
            m_window.m_nWidth = nViewWidth;
            m_window.m_nHeight = nViewHeight;
            // Queued before Setup because Setup does not return while the dialog is open; the
            // timer fires once its event loop runs. Without it the test would hang.
            QTimer::singleShot(0, &dialog, [&dialog]() { dialog.reject(); });
            dialog.Setup(&m_window, pCamera);
        }
        static SPhotoSize Fields(const CRenderPhotoDialog& dialog)
        {
            return {int(dialog.m_pForm->m_pWidth->value()), int(dialog.m_pForm->m_pHeight->value())};
        }

        // The application is declared before the scope that refers to it, and so outlives it.
        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
};

TEST_F(RenderPhotoDialogTest, OpensWithinTheMaximumAndKeepsTheViewsAspect)
{
    CRenderPhotoDialog dialog;
    dialog.m_nMaximumSize = 1024;
    SetUpOver(dialog, 2000, 1000);
    // The view is 2000 x 1000, so the width is cut to 1024 and the height follows at 2:1.
    EXPECT_EQ(Fields(dialog), (SPhotoSize{1024, 512}));
    EXPECT_EQ(dialog.m_pForm->m_pWidth->minimum(), 16);

    dialog.m_nMaximumSize = 4096;
    dialog.m_pForm->m_pHeight->setValue(800);
    EXPECT_EQ(Fields(dialog), (SPhotoSize{1600, 800}));
    dialog.m_nMaximumSize = 1024;
    // 700 would need a width of 1400, above the maximum of 1024, so both fields are brought down
    // and the typed height is not kept.
    dialog.m_pForm->m_pHeight->setValue(700);
    EXPECT_EQ(Fields(dialog), (SPhotoSize{1024, 512}));

    // The buttons: "x2" doubles the width and the aspect gives the height; "Current" puts back the view's size.
    dialog.m_nMaximumSize = 4096;
    dialog.m_pForm->m_pWidth->setValue(300);
    dialog.m_pForm->m_pDouble->click();
    EXPECT_EQ(Fields(dialog), (SPhotoSize{600, 300}));
    dialog.m_pForm->m_pCurrent->click();
    // This is the size the dialog opened with; raising the maximum to 4096 since then does not
    // bring back 2000 x 1000.
    EXPECT_EQ(Fields(dialog), (SPhotoSize{1024, 512}));

    // Without the aspect "÷2" halves both; 17 halves to 8, which the field raises to 16.
    dialog.m_pForm->m_pAspectRatio->setChecked(false);
    dialog.m_pForm->m_pWidth->setValue(17);
    dialog.m_pForm->m_pHeight->setValue(40);
    dialog.m_pForm->m_pHalf->click();
    EXPECT_EQ(Fields(dialog), (SPhotoSize{16, 20}));
}

TEST_F(RenderPhotoDialogTest, CameraModeHidesTheSizeControlsAndNamesTheCamera)
{
    CSceneCamera camera(nullptr);
    camera.SetName("Front");
    int nWidth = 100, nHeight = 100;
    // The expected size is asked from the camera, so the test does not depend on the default
    // resolution.
    camera.GetOutputResolution(nWidth, nHeight);
    CRenderPhotoDialog dialog;
    SetUpOver(dialog, 300, 200, &camera);
    const SRenderPhotoDialogForm& f = *dialog.m_pForm;
    EXPECT_EQ(Fields(dialog), (SPhotoSize{std::min(nWidth, 4096), std::min(nHeight, 4096)}));
    EXPECT_FALSE(f.m_pWidth->isEnabled());
    EXPECT_FALSE(f.m_pHeight->isEnabled());
    // isHidden tells whether a widget was hidden explicitly. The dialog is closed by now, so
    // isVisible would be false for every child and prove nothing.
    for (QWidget* pWidget :
         std::initializer_list<QWidget*>{f.m_pAspectRatio, f.m_pDouble, f.m_pHalf, f.m_pCurrent, f.m_pKeepLabel})
        EXPECT_TRUE(pWidget->isHidden()) << pWidget->objectName().toStdString();
    EXPECT_FALSE(f.m_pCameraMessage->isHidden());
    EXPECT_EQ(f.m_pCameraMessage->text(), "Set by camera 'Front'");

    // The next opening without a camera shows them again.
    SetUpOver(dialog, 300, 200);
    // The same form is used again, so whatever camera mode hid or disabled has to be undone by the
    // second Setup.
    EXPECT_TRUE(f.m_pWidth->isEnabled());
    EXPECT_FALSE(f.m_pCurrent->isHidden());
    EXPECT_TRUE(f.m_pCameraMessage->isHidden());
    EXPECT_TRUE(f.m_pAspectRatio->isChecked());
}

TEST_F(RenderPhotoDialogTest, PreviewClickAtTheEdgesPicksTheLastColumnAndRow)
{
    CPhotoPreview preview;
    // The 10 x 5 picture sits unscaled in the middle of the 30 x 15 widget, with its corner at
    // (10, 5). A click at x = 25 gives (25 - 10) / 10 = 1.5, limited to 1. The vertical value runs
    // from 0 at the bottom to 1 at the top.
    preview.resize(30, 15);
    preview.SetImage(FreeImage_Allocate(10, 5, 24));
    QSignalSpy spy(&preview, &CPhotoPreview::Clicked);
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(25, 5)); // right of the picture, on its top row
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FLOAT_EQ(spy.at(0).at(0).toFloat(), 1.0f);
    EXPECT_FLOAT_EQ(spy.at(0).at(1).toFloat(), 1.0f);
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(10, 10)); // the picture's bottom-left corner
    EXPECT_FLOAT_EQ(spy.at(1).at(0).toFloat(), 0.0f);
    EXPECT_FLOAT_EQ(spy.at(1).at(1).toFloat(), 0.0f);

    CRenderPhotoDialog dialog;
    // Each depth is 100 x row + column, so the focus distance names the pixel that was read.
    // FreeImage counts rows from the bottom, like the click's vertical value.
    dialog.m_pDepth = FreeImage_AllocateT(FIT_FLOAT, 10, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            reinterpret_cast<float*>(FreeImage_GetScanLine(dialog.m_pDepth, y))[x] = float(100 * y + x);
    dialog.PreviewClicked(1.0f, 1.0f);
    // 1.0 would point at column 10 of row 5, one past the end on both axes, so the last ones are
    // taken: row 4, column 9.
    EXPECT_DOUBLE_EQ(dialog.m_pForm->m_pFocusDistance->value(), 409.0);
    dialog.PreviewClicked(0.0f, 0.5f);
    // Half of 5 rows is 2.5, which goes up to row 3, at column 0.
    EXPECT_DOUBLE_EQ(dialog.m_pForm->m_pFocusDistance->value(), 300.0);
}

TEST_F(RenderPhotoDialogTest, EditsWithinASecondGiveOneUpdate)
{
    CCountingDialog dialog;
    // The window is set directly because Setup would block until the dialog closes.
    dialog.m_pWindow = &m_window;
    // Keeps the dialog open if another window takes the focus during the waits.
    dialog.m_bCloseOnDeactivate = false;
    dialog.show();
    // Cleared after showing, so that a render counted below must come from an edit.
    dialog.m_bRenderNeeded = false;
    dialog.m_pForm->m_pExposure->m_pNumber->setValue(2.0);
    ASSERT_NE(dialog.m_pTimer, nullptr);
    int nUpdates = 0;
    // Connected after the first edit, once the timer is known to exist; the second edit must
    // restart the wait and not add a second update.
    QObject::connect(dialog.m_pTimer, &QTimer::timeout, [&nUpdates]() { ++nUpdates; });
    dialog.m_pForm->m_pExposure->m_pNumber->setValue(3.0);
    QTest::qWait(1300);
    EXPECT_EQ(nUpdates, 1);
    // Exposure is applied to an existing photo, so changing it does not call for a new render.
    EXPECT_EQ(dialog.m_nRenders, 0);

    // An exposure edit and then a focus edit: one update that renders and processes.
    dialog.m_pForm->m_pExposure->m_pNumber->setValue(1.5);
    dialog.m_pForm->m_pFocusRange->m_pNumber->setValue(0.5);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return nUpdates == 2; }, 3000));
    // A further wait, so that a second update for the same two edits would still be caught.
    QTest::qWait(200);
    EXPECT_EQ(nUpdates, 2);
    EXPECT_EQ(dialog.m_nRenders, 1);
    ASSERT_NE(dialog.m_pForm->m_pPreview->GetImage(), nullptr);
    EXPECT_TRUE(dialog.m_pForm->buttonBox->isEnabled());
    EXPECT_FALSE(dialog.m_bRenderNeeded);
}

TEST_F(RenderPhotoDialogTest, ACollapsedPreviewOrAHiddenDialogRendersNothingAndKeepsTheMark)
{
    CCountingDialog dialog;
    dialog.m_pWindow = &m_window;
    dialog.m_bRenderNeeded = true;
    // OnTimer is called directly, so the test does not have to wait for the timer. The mark must
    // survive, or the photo would stay out of date when the dialog is shown.
    dialog.OnTimer(); // never shown
    EXPECT_EQ(dialog.m_nRenders, 0);
    EXPECT_TRUE(dialog.m_bRenderNeeded);

    dialog.m_bCloseOnDeactivate = false;
    dialog.m_pForm->m_pPreview->setFixedSize(0, 0);
    dialog.show();
    // Waits until the dialog is really on screen, which leaves the empty preview as the reason for
    // not rendering.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.m_pForm->m_pPreview->width(), 0);
    dialog.OnTimer();
    EXPECT_EQ(dialog.m_nRenders, 0);
    EXPECT_TRUE(dialog.m_bRenderNeeded);

    dialog.m_pForm->m_pPreview->setFixedSize(120, 80);
    // Lets the pending layout and resize events run before the preview's size is looked at again.
    QTest::qWait(50);
    dialog.OnTimer();
    EXPECT_EQ(dialog.m_nRenders, 1);
    EXPECT_FALSE(dialog.m_bRenderNeeded);
    dialog.hide();
}
} // namespace RenderPhotoDialogCases
