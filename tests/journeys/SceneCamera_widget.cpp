// A user opens a model whose scene holds an orthographic capture camera beside the bundled trunk, its preview set
// to show always, with File > Open: the view shows the camera's icon where the camera stands and, in its lower left
// corner, the black frame of the camera's preview inset, twice as wide as high, filled with the preview's grey
// field (the camera's thin slab holds nothing of the trunk). Closed and opened again, the camera keeps its name,
// kind and lens. Turned into a perspective camera looking at the trunk, and into an orthographic one above it
// with a deep slab, the inset shows the trunk through the camera.
#include "JourneyFixture.h"
#include "forces/SceneCamera.h"
#include "forces/SceneCameraSizes.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "shell/MainWindowForm.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using SceneCameraJourney = CJourneyTest;

namespace
{
bool IsPreviewGrey(QRgb rgb)
{
    return std::abs(qRed(rgb) - 77) < 6 && std::abs(qGreen(rgb) - 77) < 6 && std::abs(qBlue(rgb) - 77) < 6;
}

bool IsFrameBlack(QRgb rgb)
{
    return qRed(rgb) < 25 && qGreen(rgb) < 25 && qBlue(rgb) < 25;
}

CSceneCamera* OnlyCamera(CTreeModel& model)
{
    return model.m_vecSceneCameras.size() == 1 ? model.m_vecSceneCameras.front() : nullptr;
}
} // namespace

TEST_F(SceneCameraJourney, OrthographicCameraShowsItsIconAndPreviewInset)
{
    // The scene is made once from the bundled trunk and saved, as a user would have authored it.
    ASSERT_NE(OpenSample("sample_trunk.gvm"), nullptr);
    CTreeWindow* pAuthoring = ActiveTreeWindow();
    const OxaBox box = pAuthoring->m_DisplaySystem.ComputeSceneExtents();
    const float h = box.m_vecMax.z - box.m_vecMin.z;
    ASSERT_GT(h, 0.0f);
    const OxaVec3 c = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const OxaVec3 vecCamera(c.x + 0.3f * h, c.y, box.m_vecMin.z + 0.4f * h);
    CSceneCamera* pCamera = CreateSceneCamera(&ActiveModel());
    pCamera->SetName("Side capture");
    pCamera->m_pType->SetInt(CSceneCamera::eKindOrthographic);
    pCamera->m_pWidth->SetAsFloat(0.2 * h);
    pCamera->m_pHeight->SetAsFloat(0.1 * h);
    pCamera->m_pDepth->SetAsFloat(0.05 * h);
    pCamera->m_pOverlayShow->SetInt(CSceneCamera::eOverlayAlways);
    // The icon a fifth of the trunk's height across, whatever the view's icon size.
    const float fIconSize = pAuthoring->m_DisplaySystem.m_f3dIconScale;
    ASSERT_GT(fIconSize, 0.0f);
    pCamera->m_pIconScale->SetAsFloat(0.2 * h / fIconSize);
    pCamera->SetTranslation(vecCamera);
    pCamera->SetSelected(false);
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/scene-camera-model";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/camera.gvm").absoluteFilePath();
    ASSERT_TRUE(pAuthoring->SaveModelFile(strModel.toStdString()));

    CTreeWindow* pWindow = OpenModelFile(strModel);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CSceneCamera* pOpened = OnlyCamera(ActiveModel());
    ASSERT_NE(pOpened, nullptr);
    std::vector<OxaDisplayObject*> vecShown;
    pWindow->GetDisplayObjects(vecShown);
    EXPECT_NE(std::find(vecShown.begin(), vecShown.end(), pOpened), vecShown.end()) << "the view lists the camera";

    const QImage shown = GrabView();
    SaveStep("1-opened-with-camera", shown);
    // The inset: (width - 150) x 0.2 + 50 pixels wide, half as high, 50 pixels from the left and bottom edges.
    const int w = shown.width();
    const int nInsetWidth = static_cast<int>((w - 150) * 0.2f + 50.0f);
    const int nInsetHeight = nInsetWidth / 2;
    const int nTop = shown.height() - 50 - nInsetHeight;
    const QRect rectField(52, nTop + 2, nInsetWidth - 4, nInsetHeight - 4);
    EXPECT_GT(CountPixelsWhere(shown, IsPreviewGrey, rectField), rectField.width() * rectField.height() * 9 / 10)
        << "the grey field fills the inset";
    EXPECT_GT(CountPixelsWhere(shown, IsFrameBlack, QRect(49, nTop + 2, 3, nInsetHeight - 4)), nInsetHeight - 8)
        << "the frame's left edge";
    EXPECT_GT(CountPixelsWhere(shown, IsFrameBlack, QRect(50 + nInsetWidth - 1, nTop + 2, 3, nInsetHeight - 4)),
              nInsetHeight - 8)
        << "the frame's right edge";
    // The ground beside the inset can be as dark a grey as the field; the field is one flat colour, the ground a
    // gradient, so the field's own colour would fill a whole strip beyond the frame.
    const QRgb rgbField = shown.pixel(rectField.center());
    const QRect rectBeyond(50 + nInsetWidth + 4, nTop + 2, 3, nInsetHeight - 4);
    EXPECT_LT(CountPixelsWhere(shown, [rgbField](QRgb rgb) { return rgb == rgbField; }, rectBeyond),
              rectBeyond.width() * rectBeyond.height() / 2)
        << "nothing grey beyond the frame";
    EXPECT_FALSE(IsPreviewGrey(shown.pixel(52, nTop - 4))) << "nothing grey above the frame";

    // The icon: the pixels about the camera's projected place change when the camera is hidden; the trunk stays.
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    const std::optional<QPoint> ptCamera = ProjectToView(view, shown, vecCamera);
    const std::optional<QPoint> ptTrunk = ProjectToView(view, shown, OxaVec3(c.x, c.y, box.m_vecMin.z + 0.1f * h));
    ASSERT_TRUE(ptCamera && ptTrunk);
    const int nHalf = std::max(6, std::abs(ptCamera->x() - ptTrunk->x()) / 3);
    const QRect rectIcon(ptCamera->x() - nHalf, ptCamera->y() - nHalf, 2 * nHalf + 1, 2 * nHalf + 1);
    pOpened->SetHidden(true);
    const QImage hidden = GrabView();
    SaveStep("2-camera-hidden", hidden);
    EXPECT_GT(CountChangedPixels(shown.copy(rectIcon), hidden.copy(rectIcon)), 20) << "the icon was drawn";
    EXPECT_EQ(CountChangedPixels(shown.copy(QRect(ptTrunk->x() - 2, ptTrunk->y() - 2, 5, 5)),
                                 hidden.copy(QRect(ptTrunk->x() - 2, ptTrunk->y() - 2, 5, 5))),
              0);
    // The model is as it was: hiding is a display state.
    EXPECT_EQ(pOpened->GetName(), "Side capture");
    pOpened->SetHidden(false);

    // Closed and opened again: the camera's name, kind and lens come back from the file.
    Main().actionClose->trigger();
    Pause(200);
    Main().actionClose->trigger();
    Pause(200);
    ASSERT_NE(OpenModelFile(strModel), nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    CSceneCamera* pReopened = OnlyCamera(ActiveModel());
    ASSERT_NE(pReopened, nullptr);
    EXPECT_EQ(pReopened->GetName(), "Side capture");
    EXPECT_EQ(pReopened->GetKind(), CSceneCamera::eKindOrthographic);
    EXPECT_FLOAT_EQ(pReopened->m_pWidth->GetFloat(), 0.2f * h);
    EXPECT_FLOAT_EQ(pReopened->m_pHeight->GetFloat(), 0.1f * h);
    EXPECT_FLOAT_EQ(pReopened->GetAspectRatio(), 2.0f);
    EXPECT_EQ(pReopened->m_pOverlayShow->GetClampedInt(), CSceneCamera::eOverlayAlways);
    EXPECT_EQ(pReopened->GetTranslation(), vecCamera);
    SaveStep("3-reopened", GrabView());

    // Made a perspective camera standing back from the trunk and looking at it (+Y), the inset shows the trunk
    // through the camera: the field is the view's scene, and switching the branches off changes it.
    pReopened->m_pType->SetInt(CSceneCamera::eKindPerspective);
    pReopened->m_pFieldOfView->SetAsFloat(40.0);
    pReopened->m_pNear->SetAsFloat(0.01 * h);
    pReopened->m_pFar->SetAsFloat(20.0 * h);
    pReopened->SetTranslation(OxaVec3(c.x, c.y - 2.0f * h, box.m_vecMin.z + 0.5f * h));
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage looking = GrabView();
    SaveStep("4-perspective-preview", looking);
    const SSceneCameraInset sInset = SceneCameraInset(looking.width(), looking.height(),
                                                      static_cast<float>(pReopened->m_pOverlaySize->GetFloat()),
                                                      pReopened->GetAspectRatio());
    const QRect rectPreview(sInset.m_nX + 2, looking.height() - sInset.m_nY - sInset.m_nHeight + 2,
                            sInset.m_nWidth - 4, sInset.m_nHeight - 4);
    ASSERT_GT(rectPreview.width() * rectPreview.height(), 100);
    EXPECT_LT(CountPixelsWhere(looking, IsPreviewGrey, rectPreview), rectPreview.width() * rectPreview.height() / 2)
        << "the preview shows the scene, not its grey field";
    CTreeModel& model = ActiveModel();
    const uint32_t uiMask = model.m_uiDrawMask;
    model.m_uiDrawMask &= ~0x4u;
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage bare = GrabView();
    SaveStep("5-preview-without-branches", bare);
    EXPECT_GT(CountChangedPixels(looking.copy(rectPreview), bare.copy(rectPreview)), 30)
        << "the trunk was seen through the camera";
    model.m_uiDrawMask = uiMask;

    // Orthographic again, above the trunk looking down with a slab deep enough to hold it: the inset shows the
    // trunk's top view, which goes with the branches.
    pReopened->m_pType->SetInt(CSceneCamera::eKindOrthographic);
    pReopened->m_pDepth->SetAsFloat(1.2 * h);
    pReopened->SetTranslation(OxaVec3(c.x, c.y - 0.05f * h, box.m_vecMin.z + 0.5f * h));
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage above = GrabView();
    SaveStep("6-orthographic-from-above", above);
    const SSceneCameraInset sFlat = SceneCameraInset(above.width(), above.height(),
                                                     static_cast<float>(pReopened->m_pOverlaySize->GetFloat()),
                                                     pReopened->GetAspectRatio());
    const QRect rectFlat(sFlat.m_nX + 2, above.height() - sFlat.m_nY - sFlat.m_nHeight + 2, sFlat.m_nWidth - 4,
                         sFlat.m_nHeight - 4);
    model.m_uiDrawMask &= ~0x4u;
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage aboveBare = GrabView();
    SaveStep("7-orthographic-without-branches", aboveBare);
    EXPECT_GT(CountChangedPixels(above.copy(rectFlat), aboveBare.copy(rectFlat)), 30)
        << "the trunk was seen from above through the camera";
    model.m_uiDrawMask = uiMask;
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
