// A user opens a model whose scene holds an orthographic capture camera beside the bundled trunk, its preview set
// to show always, with File > Open: the view shows the camera's icon where the camera stands and, in its lower left
// corner, the black frame of the camera's preview inset, twice as wide as high, filled with the preview's grey
// field. Closed and opened again, the camera keeps its name, kind and lens.
#include "JourneyFixture.h"
#include "forces/SceneCamera.h"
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
    const int nMiddleY = nTop + nInsetHeight / 2;
    EXPECT_GT(CountPixelsWhere(shown, IsFrameBlack, QRect(49, nTop + 2, 3, nInsetHeight - 4)), nInsetHeight - 8)
        << "the frame's left edge";
    EXPECT_GT(CountPixelsWhere(shown, IsFrameBlack, QRect(50 + nInsetWidth - 1, nTop + 2, 3, nInsetHeight - 4)),
              nInsetHeight - 8)
        << "the frame's right edge";
    EXPECT_FALSE(IsPreviewGrey(shown.pixel(50 + nInsetWidth + 4, nMiddleY))) << "nothing grey beyond the frame";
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
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
