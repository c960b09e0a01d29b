// A user opens a model whose scene holds a sphere and a capsule collision object, a Direction force whose
// attenuation circles always show and a Geometry force made of a library tube that is part of the tree with no
// material, beside the bundled sample's trunk, with File > Open: the view draws the collision objects as purple
// wires where they project, the force's far circle around its origin and the tube translucent in its red, and
// hiding them leaves the trunk alone; the force's model shows in its colour at its origin and keeps its size on
// screen when the camera pulls back three wheel steps, while the trunk shrinks.
#include "BranchMeshTube.h"
#include "JourneyFixture.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "widgets/DisplaySystemWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

using CollisionObjectsJourney = CJourneyTest;

namespace
{
// The wire's purple, (0.86, 0.49, 0.86), also where the translucent skin of the second pass lies over it.
bool IsPurple(QRgb rgb)
{
    const int r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
    return r > g + 40 && b > g + 40 && std::abs(r - b) < 60;
}
} // namespace

TEST_F(CollisionObjectsJourney, SphereAndCapsuleShowAsPurpleWiresWhereTheyStand)
{
    // The scene is made once from the bundled trunk and saved, as a user would have authored it.
    ASSERT_NE(OpenSample("sample_trunk.gvm"), nullptr);
    const OxaBox box = ActiveTreeWindow()->m_DisplaySystem.ComputeSceneExtents();
    const float h = box.m_vecMax.z - box.m_vecMin.z;
    ASSERT_GT(h, 0.0f);
    const OxaVec3 c = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const OxaVec3 vecSphere(c.x + 0.2f * h, c.y, box.m_vecMin.z + 0.3f * h);
    const OxaVec3 vecCapsule0(c.x - 0.2f * h, c.y, box.m_vecMin.z + 0.1f * h);
    const OxaVec3 vecCapsule1(c.x - 0.2f * h, c.y, box.m_vecMin.z + 0.3f * h);
    CreateCollisionObject(&ActiveModel())->SetPrimitive(false, 0.05f * h, vecSphere, vecSphere);
    CreateCollisionObject(&ActiveModel())->SetPrimitive(true, 0.03f * h, vecCapsule0, vecCapsule1);
    // The force stands by the trunk; its far circle reaches an eighth of the scene's height.
    const OxaVec3 vecForce(c.x, c.y, box.m_vecMin.z + 0.25f * h);
    CForceObject* pForce = CreateForceObject(&ActiveModel(), CForceObject::eForceDirection);
    pForce->SetTranslation(vecForce);
    pForce->m_pAttenuationType->SetClampedInt(1);
    pForce->m_pAttenuationDistance->SetAsFloat(0.125 * h);
    pForce->m_pAttenuationFalloff->SetAsFloat(0.05 * h);
    pForce->m_pAttenuationIndicator->SetClampedInt(1);
    pForce->SetSelected(false);
    // The tube stands upright right of the trunk: the force turns the mesh's length axis (its local y) up.
    const OxaVec3 vecTube(c.x + 0.33f * h, c.y, box.m_vecMin.z + 0.42f * h);
    const float fTubeLength = 0.2f * h;
    CForceObject* pGeometry = CreateForceObject(&ActiveModel(), CForceObject::eForceGeometry);
    const int32_t nTube = AddTubeMesh(ActiveModel(), 12, 3, 0.05f * h, 0.05f * h, fTubeLength);
    // The mesh rows list the library's meshes once it changed, as after a mesh is added in the program.
    ActiveModel().RefreshMeshReferences(true, true);
    pGeometry->m_pMesh->SetClampedInt(nTube);
    ASSERT_EQ(pGeometry->m_pMesh->GetClampedInt(), nTube);
    pGeometry->m_pMeshColor->SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    pGeometry->m_pIncludeInModel->SetClampedInt(1);
    pGeometry->m_pMeshMaterial->SetClampedInt(0);
    pGeometry->SetTranslation(vecTube);
    pGeometry->SetRotation(OxaVec4(1.0f, 0.0f, 0.0f, 90.0f));
    pGeometry->SetSelected(false);
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/collision-model";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/collision.gvm").absoluteFilePath();
    ASSERT_TRUE(ActiveTreeWindow()->SaveModelFile(strModel.toStdString()));

    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    ASSERT_EQ(model.m_vecCollisionObjects.size(), 2u);
    ASSERT_EQ(model.m_vecForces.size(), 2u);
    CForceObject* pOpenedGeometry = model.m_vecForces.back();
    ASSERT_TRUE(pOpenedGeometry->IsGeometryInModel());
    // Nothing is selected, as after a click on the empty view: every object shows in its own colour.
    for (OxaDisplayObject* pObject : model.CollectSceneObjects())
        pObject->SetSelected(false);
    // The tube's red is measured against the view's plain colour, not the warm ambient sky behind the tree.
    pWindow->m_DisplaySystem.m_nBackgroundStyle = 1;
    pWindow->RequestRedraw();
    ASSERT_TRUE(WaitUntilSettled());
    std::vector<OxaDisplayObject*> vecShown;
    pWindow->GetDisplayObjects(vecShown);
    for (OxaDisplayObject* pObject : model.CollectSceneObjects())
        EXPECT_NE(std::find(vecShown.begin(), vecShown.end(), pObject), vecShown.end());

    const QImage shown = GrabView();
    SaveStep("1-opened-view", shown);
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    const std::optional<QPoint> ptSphere = ProjectToView(view, shown, vecSphere);
    const std::optional<QPoint> ptCapsule = ProjectToView(view, shown, (vecCapsule0 + vecCapsule1) * 0.5f);
    const std::optional<QPoint> ptTrunk = ProjectToView(view, shown, OxaVec3(c.x, c.y, box.m_vecMin.z + 0.1f * h));
    // The tube's middle: half its length along the force's local y.
    OxaMatrix4 matTube;
    pOpenedGeometry->GetMatrix(matTube);
    const OxaVec3 vecTubeMiddle = vecTube + OxaVec3(matTube.m[4], matTube.m[5], matTube.m[6]) * (0.5f * fTubeLength);
    const std::optional<QPoint> ptTube = ProjectToView(view, shown, vecTubeMiddle);
    ASSERT_TRUE(ptSphere && ptCapsule && ptTrunk && ptTube);
    // The wire lies around each object's projected place, never over the trunk between them.
    const int nRadius = std::max(8, std::abs(ptSphere->x() - ptTrunk->x()) / 3);
    const auto CountPurpleAround = [](const QImage& image, const QPoint& pt, int nHalf) {
        return CountPixelsWhere(image, IsPurple, QRect(pt.x() - nHalf, pt.y() - nHalf, 2 * nHalf + 1, 2 * nHalf + 1));
    };
    EXPECT_GT(CountPurpleAround(shown, *ptSphere, nRadius), 30);
    EXPECT_GT(CountPurpleAround(shown, *ptCapsule, nRadius), 30);
    EXPECT_EQ(CountPurpleAround(shown, *ptTrunk, 3), 0);

    // The far circle passes through the point an eighth of the scene's height beside the force in the view plane.
    const OxaVec3 vecRight = view.m_apCameras[view.m_nCurrentViewport]->m_vecCameraRight;
    const std::optional<QPoint> ptCircle = ProjectToView(view, shown, vecForce + vecRight * (0.125f * h));
    ASSERT_TRUE(ptCircle);

    // Hidden, they leave the view; the trunk stays.
    for (OxaDisplayObject* pObject : model.CollectSceneObjects())
        pObject->SetHidden(true);
    const QImage hidden = GrabView();
    SaveStep("2-hidden-view", hidden);
    EXPECT_EQ(CountPurpleAround(hidden, *ptSphere, nRadius), 0);
    EXPECT_EQ(CountPurpleAround(hidden, *ptCapsule, nRadius), 0);
    EXPECT_GT(CountChangedPixels(shown, hidden), 100);
    // The tube lies over the background as a quarter of its red (its edges in full red): around its middle the
    // pixels turn redder, a good share of them far from opaque.
    int nRedder = 0;
    int nTranslucent = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
        {
            const QPoint pt = *ptTube + QPoint(dx, dy);
            const QRgb rgbTube = shown.pixel(pt);
            const QRgb rgbBehind = hidden.pixel(pt);
            if (qRed(rgbTube) > qRed(rgbBehind) + 20 && qGreen(rgbTube) <= qGreen(rgbBehind))
            {
                ++nRedder;
                nTranslucent += qRed(rgbTube) < 0.5 * 255 + 0.5 * qRed(rgbBehind) ? 1 : 0;
            }
        }
    EXPECT_GT(nRedder, 40) << "the tube does not show at its place";
    // The wires over it stay opaque: the thinner the tube on screen, the more of the window they take.
    EXPECT_GT(3 * nTranslucent, nRedder) << "the tube is not translucent";
    // The circle lightens the pixels it crosses.
    const QRect rectCircle(ptCircle->x() - 2, ptCircle->y() - 2, 5, 5);
    const auto brightest = [&rectCircle](const QImage& image) {
        int nBest = 0;
        for (int y = rectCircle.top(); y <= rectCircle.bottom(); ++y)
            for (int x = rectCircle.left(); x <= rectCircle.right(); ++x)
                if (image.rect().contains(x, y))
                    nBest = std::max(nBest, qGray(image.pixel(x, y)));
        return nBest;
    };
    EXPECT_GT(brightest(shown), brightest(hidden) + 20);

    // The force alone, without its circles, moved beside the trunk: its display model keeps its size on screen
    // when the camera pulls back, while the trunk shrinks.
    CForceObject* pOpenedForce = model.m_vecForces.front();
    pOpenedForce->m_pAttenuationIndicator->SetClampedInt(2);
    const OxaVec3 vecBeside = vecForce + vecRight * (0.15f * h);
    pOpenedForce->SetTranslation(vecBeside);
    ASSERT_TRUE(WaitUntilSettled());
    const auto forcePixels = [&](const char* szStep) {
        pOpenedForce->SetHidden(false);
        const QImage with = GrabView();
        SaveStep(szStep, with);
        pOpenedForce->SetHidden(true);
        const QImage without = GrabView();
        // Only about the force's place: the overlay's readouts change from frame to frame.
        const std::optional<QPoint> pt = ProjectToView(view, with, vecBeside);
        if (!pt)
            return -1;
        const QRect rect(pt->x() - 60, pt->y() - 60, 121, 121);
        return CountChangedPixels(with.copy(rect), without.copy(rect));
    };
    const auto trunkHeight = [&](const QImage& image) {
        const std::optional<QPoint> ptBottom = ProjectToView(view, image, OxaVec3(c.x, c.y, box.m_vecMin.z + 0.2f * h));
        const std::optional<QPoint> ptTop = ProjectToView(view, image, OxaVec3(c.x, c.y, box.m_vecMin.z + 0.5f * h));
        return ptBottom && ptTop ? std::abs(ptBottom->y() - ptTop->y()) : -1;
    };
    const int nNear = forcePixels("3-force-model");
    // The model's blue-grey at the force's origin.
    pOpenedForce->SetHidden(false);
    const QImage withForce = GrabView();
    const std::optional<QPoint> ptOrigin = ProjectToView(view, withForce, vecBeside);
    ASSERT_TRUE(ptOrigin);
    const QRgb rgbModel = withForce.pixel(*ptOrigin);
    EXPECT_GT(qBlue(rgbModel), qRed(rgbModel) + 15) << std::hex << rgbModel;
    EXPECT_GT(qGray(rgbModel), 60) << std::hex << rgbModel;
    pOpenedForce->SetHidden(true);
    const int nTrunkNear = trunkHeight(GrabView());
    EXPECT_GT(nNear, 100) << "the force model is not drawn";
    Wheel(View(), QPoint(View()->width() / 2, View()->height() / 2), 3);
    ASSERT_TRUE(WaitUntilSettled());
    const int nFar = forcePixels("4-force-model-pulled-back");
    const int nTrunkFar = trunkHeight(GrabView());
    EXPECT_GT(nTrunkFar, 0);
    EXPECT_LT(nTrunkFar, nTrunkNear);
    // Sizes compare as the roots of the areas.
    EXPECT_NEAR(std::sqrt(static_cast<double>(nFar)), std::sqrt(static_cast<double>(nNear)),
                0.1 * std::sqrt(static_cast<double>(nNear)));
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
