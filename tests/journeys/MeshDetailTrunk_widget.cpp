// A user opens a model whose trunk carries a mesh detail (a cup sunk into the bark) with File > Open: where the
// view projects the cup's top it shows the cup, and what lies behind it once the mesh detail generator is hidden.
#include "JourneyFixture.h"
#include "MeshDetailTrunk.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/MeshDetailNode/MeshDetailNode.h"
#include "oxacommon/Oxa3dCamera.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <cmath>
#include <optional>

using MeshDetailTrunkJourney = CJourneyTest;

namespace
{
QString WriteMeshDetailModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/mesh-detail-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/detail.gvm").absoluteFilePath();
    std::string strError;
    EXPECT_TRUE(WriteMeshDetailTrunkModelFile(strPath.toStdString(), strError, 6, 0.6f)) << strError;
    return strPath;
}

template <class T>
CGenerator* FindGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (dynamic_cast<const T*>(pGenerator->m_pTemplateNode) != nullptr)
            return pGenerator;
    return nullptr;
}

// Where the view's camera puts a point, in the picture's pixels (origin top left); none behind the camera or
// outside the picture.
std::optional<QPoint> ProjectToPicture(const SViewportCamera& view, const OxaVec3& p, const QImage& image)
{
    double adEye[4] = {};
    double adClip[4] = {};
    const double adPoint[4] = {p.x, p.y, p.z, 1.0};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            adEye[r] += view.m_adModelView[c * 4 + r] * adPoint[c];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            adClip[r] += view.m_adProjection[c * 4 + r] * adEye[c];
    if (!(adClip[3] > 0.0))
        return std::nullopt;
    const double x = view.m_nViewportX + (adClip[0] / adClip[3] + 1.0) * 0.5 * view.m_nViewportWidth;
    const double y = view.m_nViewportY + (adClip[1] / adClip[3] + 1.0) * 0.5 * view.m_nViewportHeight;
    const QPoint pt(static_cast<int>(std::floor(x)), image.height() - 1 - static_cast<int>(std::floor(y)));
    if (!image.rect().contains(pt))
        return std::nullopt;
    return pt;
}

bool SameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 &&
           std::abs(qBlue(a) - qBlue(b)) <= 6;
}
} // namespace

TEST_F(MeshDetailTrunkJourney, TheCupShowsWhereItsTopProjects)
{
    const QString strModel = WriteMeshDetailModel();
    ASSERT_NE(OpenModelFile(strModel), nullptr);
    const QImage shown = GrabView();
    SaveStep("1-opened-view", shown);

    CGenerator* pDetails = FindGenerator<CMeshDetailNode>(ActiveModel());
    ASSERT_NE(pDetails, nullptr);
    ASSERT_EQ(pDetails->m_vecNodes.size(), 6u);
    const C3dDisplaySystem& display = ActiveTreeWindow()->m_DisplaySystem;
    const SViewportCamera* pView = display.m_apCameras[display.m_nCurrentViewport];
    ASSERT_NE(pView, nullptr);

    // Each cup's top (the mesh's last vertex) and points a little below it, toward its rim.
    std::vector<QPoint> vecPoints;
    for (CNode* pNode : pDetails->m_vecNodes)
    {
        auto* pDetail = dynamic_cast<CMeshDetailNode*>(pNode);
        ASSERT_NE(pDetail, nullptr);
        if (!pDetail->TestState(CNode::c_uiStateValidPosition))
            continue; // its rim hangs past the thin trunk: dropped
        const CSkin& skin = pDetail->MainSkin();
        ASSERT_GT(skin.m_uiNumVertices, 0u);
        const OxaVec3 vecTop = skin.m_pVertices[skin.m_uiNumVertices - 1].in_vPosition.GetXYZ();
        const OxaVec3 vecRim = skin.m_pVertices[0].in_vPosition.GetXYZ();
        for (float f : {0.05f, 0.15f, 0.25f})
            if (const std::optional<QPoint> pt = ProjectToPicture(*pView, vecTop + (vecRim - vecTop) * f, shown))
                vecPoints.push_back(*pt);
    }
    ASSERT_FALSE(vecPoints.empty()) << "no cup's top lies in the view";

    // Hidden, the cup leaves its pixels to what stands behind it: the trunk's bark or the background.
    pDetails->SetHidden(true);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("2-mesh-detail-hidden-view", hidden);
    CGenerator* pTrunk = FindGenerator<CBranchNode>(ActiveModel());
    ASSERT_NE(pTrunk, nullptr);
    pTrunk->SetHidden(true);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage background = GrabView();
    SaveStep("3-trunk-hidden-view", background);
    pTrunk->SetHidden(false);
    pDetails->SetHidden(false);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    ASSERT_EQ(shown.size(), hidden.size());

    // Where a top stands clear of the trunk (background with the cups hidden), the cup is drawn there.
    int nOnBackground = 0;
    int nCovered = 0;
    for (const QPoint& pt : vecPoints)
    {
        if (!SameColour(hidden.pixel(pt), background.pixel(pt)))
            continue; // the trunk stands behind this point
        ++nOnBackground;
        nCovered += SameColour(shown.pixel(pt), background.pixel(pt)) ? 0 : 1;
    }
    EXPECT_GT(nOnBackground, 0) << "no cup's top projects onto the background";
    EXPECT_GE(2 * nCovered, nOnBackground) << nCovered << " of " << nOnBackground << " points on their cup";
    EXPECT_GT(nCovered, 0);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
