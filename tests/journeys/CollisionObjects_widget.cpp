// A user opens a model whose scene holds a sphere and a capsule collision object beside the bundled sample's trunk
// with File > Open: the view draws both as purple wires where they project, and hiding them leaves the trunk alone.
#include "JourneyFixture.h"
#include "forces/CollisionObject.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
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
    const OxaVec3 vecSphere(c.x + 0.4f * h, c.y, box.m_vecMin.z + 0.6f * h);
    const OxaVec3 vecCapsule0(c.x - 0.4f * h, c.y, box.m_vecMin.z + 0.2f * h);
    const OxaVec3 vecCapsule1(c.x - 0.4f * h, c.y, box.m_vecMin.z + 0.6f * h);
    CreateCollisionObject(&ActiveModel())->SetPrimitive(false, 0.1f * h, vecSphere, vecSphere);
    CreateCollisionObject(&ActiveModel())->SetPrimitive(true, 0.06f * h, vecCapsule0, vecCapsule1);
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
    std::vector<OxaDisplayObject*> vecShown;
    pWindow->GetDisplayObjects(vecShown);
    for (CCollisionObject* pObject : model.m_vecCollisionObjects)
        EXPECT_NE(std::find(vecShown.begin(), vecShown.end(), pObject), vecShown.end());

    const QImage shown = GrabView();
    SaveStep("1-opened-view", shown);
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    const std::optional<QPoint> ptSphere = ProjectToView(view, shown, vecSphere);
    const std::optional<QPoint> ptCapsule = ProjectToView(view, shown, (vecCapsule0 + vecCapsule1) * 0.5f);
    const std::optional<QPoint> ptTrunk = ProjectToView(view, shown, c);
    ASSERT_TRUE(ptSphere && ptCapsule && ptTrunk);
    // The wire lies around each object's projected place, never over the trunk between them.
    const int nRadius = std::max(8, std::abs(ptSphere->x() - ptTrunk->x()) / 3);
    const auto CountPurpleAround = [](const QImage& image, const QPoint& pt, int nHalf) {
        return CountPixelsWhere(image, IsPurple, QRect(pt.x() - nHalf, pt.y() - nHalf, 2 * nHalf + 1, 2 * nHalf + 1));
    };
    EXPECT_GT(CountPurpleAround(shown, *ptSphere, nRadius), 30);
    EXPECT_GT(CountPurpleAround(shown, *ptCapsule, nRadius), 30);
    EXPECT_EQ(CountPurpleAround(shown, *ptTrunk, 3), 0);

    // Hidden, they leave the view; the trunk stays.
    for (CCollisionObject* pObject : model.m_vecCollisionObjects)
        pObject->SetHidden(true);
    const QImage hidden = GrabView();
    SaveStep("2-hidden-view", hidden);
    EXPECT_EQ(CountPurpleAround(hidden, *ptSphere, nRadius), 0);
    EXPECT_EQ(CountPurpleAround(hidden, *ptCapsule, nRadius), 0);
    EXPECT_GT(CountChangedPixels(shown, hidden), 100);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
