// A user opens the bundled sample tree and presses F9: the "Render Photo" dialog shows, its preview fills with the
// tree (leaves and bark) and "Distance" holds the depth at the centre. A click on a leaf refocuses, dragging
// "Exposure" up brightens the preview, and OK saves the photo at the fields' size under the chosen name. F9 again
// shows the same fields; Cancel closes the dialog. A saved model with a perspective scene camera: the camera's
// "Render photo..." row in the property pane opens the dialog in the camera's mode.
#include "JourneyFixture.h"
#include "TempFolder.h"
#include "forces/SceneCamera.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolboxItem.h"
#include "property_pane/Sliders.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/MessageBox.h"
#include "tool_dialogs/PhotoPreview.h"
#include "tool_dialogs/RenderPhotoDialog.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <cmath>

namespace RenderPhotoJourneyTest
{
using RenderPhotoJourney = CJourneyTest;

bool IsLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 15 && qGreen(rgb) > qBlue(rgb) + 15;
}

// Bark: a dim brown or grey, red at least as strong as blue and not green.
bool IsBark(QRgb rgb)
{
    return qRed(rgb) >= qBlue(rgb) && qGreen(rgb) <= qRed(rgb) + 10 && qRed(rgb) > 20 && qRed(rgb) < 200;
}

QImage PreviewImage(const CRenderPhotoDialog& dialog)
{
    FIBITMAP* pImage = dialog.m_pForm->m_pPreview->GetImage();
    if (pImage == nullptr)
        return {};
    return QImage(FreeImage_GetBits(pImage), int(FreeImage_GetWidth(pImage)), int(FreeImage_GetHeight(pImage)),
                  int(FreeImage_GetPitch(pImage)), QImage::Format_RGB888)
        .copy();
}

double MeanLuminance(const QImage& image)
{
    double dSum = 0.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dSum += qGray(image.pixel(x, y));
    return dSum / std::max(1, image.width() * image.height());
}

// Runs the script on the photo dialog once it is up (the command's own modal loop runs it).
void WhenPhotoDialogOpens(std::function<void(CRenderPhotoDialog*)> fnScript, int nTries = 600)
{
    QTimer::singleShot(20, [fnScript, nTries]() {
        auto* pDialog = qobject_cast<CRenderPhotoDialog*>(QApplication::activeModalWidget());
        if (pDialog != nullptr && pDialog->isVisible())
        {
            fnScript(pDialog);
            return;
        }
        if (nTries > 0)
        {
            WhenPhotoDialogOpens(fnScript, nTries - 1);
            return;
        }
        ADD_FAILURE() << "the photo dialog did not open";
    });
}

TEST_F(RenderPhotoJourney, F9RendersAFocusedPhotoAndOkSavesIt)
{
    ASSERT_NE(nullptr, OpenSample("sample_tree.gvm"));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("1-opened", GrabWindow());
    QAction* pAction = Main().findChild<QAction*>("actionRender_photo");
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(pAction->shortcut(), QKeySequence(Qt::Key_F9));

    CTempFolder folder;
    const QString strFile = folder.FilePath("photo.png");
    bool bScriptDone = false;
    QSize sizeFields;
    double dExposure = 0.0;
    WhenPhotoDialogOpens([&](CRenderPhotoDialog* pDialog) {
        SRenderPhotoDialogForm& f = *pDialog->m_pForm;
        auto fnReject = qScopeGuard([&]() {
            if (!bScriptDone)
                pDialog->reject();
        });
        EXPECT_EQ(pDialog->windowTitle(), "Render Photo");
        // The first update measures the depth and focuses on the centre, the second shows the photo.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return f.m_pPreview->GetImage() != nullptr; }, 120000));
        const QImage first = PreviewImage(*pDialog);
        SaveStep("2-photo-dialog", pDialog->grab().toImage());
        SaveStep("3-first-preview", first);
        EXPECT_GT(CountPixelsWhere(first, IsLeafGreen), 50);
        EXPECT_GT(CountPixelsWhere(first, IsBark), 20);
        // Behind the tree the view's own sky, orange above the sample's horizon, not its plain blue-grey colour.
        const QRgb rgbSky = first.pixel(2, 2);
        EXPECT_GT(qRed(rgbSky), qBlue(rgbSky) + 60) << qRed(rgbSky) << " " << qGreen(rgbSky) << " " << qBlue(rgbSky);
        const double dCentre = f.m_pFocusDistance->value();
        EXPECT_TRUE(std::isfinite(dCentre) && dCentre > 0.0) << dCentre;
        EXPECT_TRUE(f.buttonBox->isEnabled());

        // A click on a leaf away from the centre takes that leaf's distance.
        const QPoint ptCorner = f.m_pPreview->ImageCorner();
        std::optional<QPoint> ptLeaf;
        for (int y = first.height() / 8; y < first.height() && !ptLeaf; y += 3)
            for (int x = 0; x < first.width(); x += 3)
                if (IsLeafGreen(first.pixel(x, y)) && std::abs(x - first.width() / 2) > first.width() / 8)
                {
                    ptLeaf = QPoint(x, y);
                    break;
                }
        ASSERT_TRUE(ptLeaf.has_value());
        FIBITMAP* pShown = f.m_pPreview->GetImage();
        Click(f.m_pPreview, ptCorner + *ptLeaf);
        EXPECT_NE(f.m_pFocusDistance->value(), dCentre);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return f.m_pPreview->GetImage() != pShown; }, 120000));
        const QImage refocused = PreviewImage(*pDialog);
        SaveStep("4-refocused", refocused);

        // Dragging "Exposure" up: the preview brightens about a second later.
        const double dBefore = f.m_pExposure->m_pNumber->value();
        pShown = f.m_pPreview->GetImage();
        QWidget* pWheel = f.m_pExposure->m_pWheel;
        const QPoint ptWheel = pWheel->rect().center();
        Drag(pWheel, Qt::LeftButton, ptWheel, ptWheel + QPoint(150, 0), 20);
        EXPECT_GT(f.m_pExposure->m_pNumber->value(), dBefore);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return f.m_pPreview->GetImage() != pShown; }, 30000));
        const QImage brighter = PreviewImage(*pDialog);
        SaveStep("5-brighter", brighter);
        EXPECT_GT(MeanLuminance(brighter), MeanLuminance(refocused) + 1.0);
        dExposure = f.m_pExposure->m_pNumber->value();

        // A small photo, so that the full render stays short on a software rasteriser.
        f.m_pWidth->setValue(240);
        sizeFields = QSize(int(f.m_pWidth->value()), int(f.m_pHeight->value()));

        // A folder that does not exist: the error box names the file and the dialog stays open.
        const QString strMissing = folder.FilePath("missing/photo.png");
        ChooseFiles({strMissing});
        QString strBox;
        QTimer boxWatch;
        boxWatch.setInterval(50);
        QObject::connect(&boxWatch, &QTimer::timeout, [&]() {
            auto* pBox = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
            if (pBox == nullptr || !pBox->isVisible())
                return;
            boxWatch.stop();
            for (const QLabel* pLabel : pBox->findChildren<QLabel*>())
                strBox += pLabel->text();
            SaveStep("6-save-failed", pBox->grab().toImage());
            pBox->reject();
        });
        boxWatch.start();
        f.buttonBox->button(QDialogButtonBox::Ok)->click();
        boxWatch.stop();
        EXPECT_TRUE(strBox.contains(strMissing)) << strBox.toStdString();
        EXPECT_TRUE(pDialog->isVisible());
        EXPECT_FALSE(QFileInfo::exists(strMissing));

        ChooseFiles({strFile});
        bScriptDone = true;
        f.buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    pAction->trigger();
    ASSERT_TRUE(bScriptDone);
    const QImage written(strFile);
    ASSERT_FALSE(written.isNull()) << "no photo at " << strFile.toStdString();
    SaveStep("7-written", written);
    EXPECT_EQ(written.size(), sizeFields);
    EXPECT_GT(CountPixelsWhere(written, IsLeafGreen), 50);
    int nFull = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
        {
            const QRgb rgb = written.pixel(x, y);
            nFull += (qRed(rgb) == 255 || qGreen(rgb) == 255 || qBlue(rgb) == 255) ? 1 : 0;
        }
    EXPECT_EQ(nFull, 0);

    // F9 again: the same fields; Cancel closes.
    bool bSecond = false;
    WhenPhotoDialogOpens([&](CRenderPhotoDialog* pDialog) {
        bSecond = true;
        EXPECT_DOUBLE_EQ(pDialog->m_pForm->m_pExposure->m_pNumber->value(), dExposure);
        // OK and Cancel wait for the opening's first preview.
        EXPECT_FALSE(pDialog->m_pForm->buttonBox->isEnabled());
        SaveStep("8-reopened", pDialog->grab().toImage());
        if (!QTest::qWaitFor([&]() { return pDialog->m_pForm->buttonBox->isEnabled(); }, 120000))
        {
            ADD_FAILURE() << "no preview after reopening";
            pDialog->reject();
            return;
        }
        pDialog->m_pForm->buttonBox->button(QDialogButtonBox::Cancel)->click();
    });
    pAction->trigger();
    EXPECT_TRUE(bSecond);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
TEST_F(RenderPhotoJourney, ASceneCamerasRenderPhotoRowOpensTheDialogInCameraMode)
{
    // The scene is authored once: the sample tree with a perspective camera beside it, saved and opened again.
    ASSERT_NE(nullptr, OpenSample("sample_tree.gvm"));
    ASSERT_TRUE(WaitUntilSettled());
    CSceneCamera* pAuthored = CreateSceneCamera(&ActiveModel());
    ASSERT_NE(pAuthored, nullptr);
    pAuthored->SetName("Portrait");
    pAuthored->m_pType->SetInt(CSceneCamera::eKindPerspective);
    pAuthored->SetSelected(false);
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/render-photo-camera";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/camera.gvm").absoluteFilePath();
    ASSERT_TRUE(ActiveTreeWindow()->SaveModelFile(strModel.toStdString()));
    CTreeWindow* pWindow = OpenModelFile(strModel);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    CTreeModel& model = ActiveModel();
    ASSERT_EQ(model.m_vecSceneCameras.size(), 1u);
    CSceneCamera* pCamera = model.m_vecSceneCameras.front();
    EXPECT_EQ(pCamera->GetName(), "Portrait");
    int nWidth = 100, nHeight = 100;
    pCamera->GetOutputResolution(nWidth, nHeight);

    // The user selects the camera; the pane shows its rows, among them "Render:Render photo...".
    model.SelectAll(false);
    pCamera->SetSelected(true);
    pWindow->RefreshProperties();
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    QWidget* pButton = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindRow(*pPane, "Render photo...", "Render") != nullptr; }, 10000))
        << "the pane shows no \"Render photo...\" row";
    ASSERT_TRUE(ScrollToControl(*pPane, pButton, [&]() -> QWidget* {
        CScrollableToolboxItem* pRow = FindRow(*pPane, "Render photo...", "Render");
        return pRow != nullptr ? pRow->GetFocusWidget() : nullptr;
    })) << "the \"Render photo...\" button never showed";
    SaveStep("1-camera-rows", GrabWindow());

    bool bSeen = false;
    WhenPhotoDialogOpens([&](CRenderPhotoDialog* pDialog) {
        bSeen = true;
        const SRenderPhotoDialogForm& f = *pDialog->m_pForm;
        SaveStep("2-camera-mode", pDialog->grab().toImage());
        EXPECT_EQ(f.m_pCameraMessage->text(), "Set by camera 'Portrait'");
        EXPECT_TRUE(f.m_pCameraMessage->isVisible());
        EXPECT_FALSE(f.m_pWidth->isEnabled());
        EXPECT_FALSE(f.m_pAspectRatio->isVisible());
        EXPECT_FALSE(f.m_pCurrent->isVisible());
        EXPECT_EQ(int(f.m_pWidth->value()), nWidth);
        EXPECT_EQ(int(f.m_pHeight->value()), nHeight);
        pDialog->reject();
    });
    QTest::mouseClick(pButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bSeen; }, 20000)) << "the row's click opened no photo dialog";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 10000));
}
} // namespace RenderPhotoJourneyTest
