// A user opens, with File > Open, a model whose scene holds a camera of the FBX kind that names a file with two
// cameras, its preview shown always: the camera's icon stands where the file's first camera stands (at the
// model's "FBX scale"); a click on it selects it and its frustum shows; choosing the file's second camera in the
// pane's "Cameras" row moves the icon to the second camera, and the pane shows that orthographic camera's export
// rows in place of the render rows.
#include "JourneyFixture.h"
#include "TestData.h"
#include "forces/SceneCamera.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <optional>

using FbxSceneCameraJourney = CJourneyTest;

namespace
{
CSceneCamera* OnlyFbxCamera(CTreeModel& model)
{
    return model.m_vecSceneCameras.size() == 1 ? model.m_vecSceneCameras.front() : nullptr;
}

bool IsFrustumYellow(QRgb rgb)
{
    return qRed(rgb) > 180 && qGreen(rgb) > 180 && qBlue(rgb) < 90;
}

QComboBox* FbxPaneCombo(CPropertyBar& pane, const char* szPath)
{
    const auto it = pane.m_mapRows.find(szPath);
    auto* pRow = it != pane.m_mapRows.end() ? qobject_cast<CStiProperty*>(it->second) : nullptr;
    return pRow != nullptr ? qobject_cast<QComboBox*>(pRow->m_pWidget) : nullptr;
}

bool HasFbxPaneRow(CPropertyBar& pane, const char* szPath)
{
    const auto it = pane.m_mapRows.find(szPath);
    return it != pane.m_mapRows.end() && it->second != nullptr;
}
} // namespace

TEST_F(FbxSceneCameraJourney, TheFilesCamerasShowAndTheSecondOneCanBeChosen)
{
    ASSERT_NE(OpenSample("sample_trunk.gvm"), nullptr);
    CTreeWindow* pAuthoring = ActiveTreeWindow();
    const OxaBox box = pAuthoring->m_DisplaySystem.ComputeSceneExtents();
    const float h = box.m_vecMax.z - box.m_vecMin.z;
    ASSERT_GT(h, 0.0f);
    // The file's cameras stand 500 units out at a height of 100 ("Main" at (0, -500, 100), "Side" at
    // (500, 0, 100)); the scale brings them to 0.3 of the trunk's height from its axis.
    const float k = 0.3f * h / 500.0f;
    const OxaVec3 vecMain(0.0f, -500.0f * k, 100.0f * k);
    const OxaVec3 vecSide(500.0f * k, 0.0f, 100.0f * k);
    CSceneCamera* pCamera = CreateSceneCamera(&ActiveModel());
    pCamera->SetName("Shot from file");
    pCamera->m_pType->SetInt(CSceneCamera::eKindFbx);
    pCamera->m_pFbxFilename->SetString(TestDataPath("fbx/camera_two.fbx"));
    pCamera->m_pFbxScale->SetAsFloat(k);
    pCamera->m_pOverlayShow->SetInt(CSceneCamera::eOverlayAlways);
    const float fIconSize = pAuthoring->m_DisplaySystem.m_f3dIconScale;
    ASSERT_GT(fIconSize, 0.0f);
    pCamera->m_pIconScale->SetAsFloat(0.1 * h / fIconSize);
    pCamera->SetSelected(false);
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/fbx-scene-camera-model";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/fbx-camera.gvm").absoluteFilePath();
    ASSERT_TRUE(pAuthoring->SaveModelFile(strModel.toStdString()));

    CTreeWindow* pWindow = OpenModelFile(strModel);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CSceneCamera* pOpened = OnlyFbxCamera(ActiveModel());
    ASSERT_NE(pOpened, nullptr);
    EXPECT_EQ(pOpened->GetKind(), CSceneCamera::eKindFbx);
    EXPECT_EQ(pOpened->m_strFbxCameraName, "Main");
    ASSERT_EQ(pOpened->m_vecSamples.size(), 1u);

    // The icon: the pixels about the first camera's place change when the camera is hidden.
    const QImage shown = GrabView();
    SaveStep("1-opened-with-fbx-camera", shown);
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    const std::optional<QPoint> ptMain = ProjectToView(view, shown, vecMain);
    const std::optional<QPoint> ptSide = ProjectToView(view, shown, vecSide);
    ASSERT_TRUE(ptMain && ptSide);
    auto around = [](const QPoint& pt) { return QRect(pt.x() - 8, pt.y() - 8, 17, 17); };
    pOpened->SetHidden(true);
    const QImage hidden = GrabView();
    SaveStep("2-camera-hidden", hidden);
    pOpened->SetHidden(false);
    EXPECT_GT(CountChangedPixels(shown.copy(around(*ptMain)), hidden.copy(around(*ptMain))), 20) << "the icon at Main";
    EXPECT_EQ(CountChangedPixels(shown.copy(around(*ptSide)), hidden.copy(around(*ptSide))), 0) << "nothing at Side";

    // A click on the icon selects the camera: its frustum shows in yellow.
    EXPECT_EQ(CountPixelsWhere(shown, IsFrustumYellow), 0);
    Click(View(), *ptMain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pOpened->IsSelected(); }, 10000)) << "the click did not select the camera";
    Pause(200);
    const QImage selected = GrabView();
    SaveStep("3-selected", selected);
    EXPECT_GT(CountPixelsWhere(selected, IsFrustumYellow), 100) << "the frustum";
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FbxPaneCombo(*pPane, "Settings:Cameras") != nullptr; }, 10000));
    EXPECT_TRUE(HasFbxPaneRow(*pPane, "Render:Resolution"));
    EXPECT_FALSE(HasFbxPaneRow(*pPane, "Export:Resolution"));

    // The second camera, chosen in the pane as a user does.
    QComboBox* pCombo = FbxPaneCombo(*pPane, "Settings:Cameras");
    ASSERT_EQ(pCombo->count(), 2);
    EXPECT_EQ(pCombo->itemText(0), "Main");
    const int nSide = pCombo->findText("Side");
    ASSERT_EQ(nSide, 1);
    pCombo->setCurrentIndex(nSide);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pOpened->GetKind();
            return pOpened->m_strFbxCameraName == "Side";
        },
        10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasFbxPaneRow(*pPane, "Export:Resolution"); }, 10000)) << "the export rows";
    EXPECT_FALSE(HasFbxPaneRow(*pPane, "Render:Resolution"));
    pOpened->SetSelected(false);
    Pause(300);
    const QImage second = GrabView();
    SaveStep("4-second-camera", second);
    pOpened->SetHidden(true);
    const QImage hiddenAgain = GrabView();
    pOpened->SetHidden(false);
    EXPECT_GT(CountChangedPixels(second.copy(around(*ptSide)), hiddenAgain.copy(around(*ptSide))), 20) << "the icon at Side";
    EXPECT_EQ(CountChangedPixels(second.copy(around(*ptMain)), hiddenAgain.copy(around(*ptMain))), 0) << "gone from Main";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
