// A user opens a model whose trunk carries fins with File > Open: the fins stand on the trunk, and where the view
// projects a fin's top corner it shows the fin, and the background once the fin generator is hidden.
#include "FinnedTrunk.h"
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/FinNode/FinNode.h"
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

using FinnedTrunkJourney = CJourneyTest;

namespace
{
QString WriteFinnedModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/finned-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/finned.gvm").absoluteFilePath();
    std::string strError;
    EXPECT_TRUE(WriteFinnedTrunkModelFile(strPath.toStdString(), strError)) << strError;
    return strPath;
}

CGenerator* FindFinGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (dynamic_cast<const CFinNode*>(pGenerator->m_pTemplateNode) != nullptr)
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

TEST_F(FinnedTrunkJourney, TheFinsStandOnTheTrunkInTheView)
{
    const QString strModel = WriteFinnedModel();
    ASSERT_NE(OpenModelFile(strModel), nullptr);
    const QImage shown = GrabView();
    SaveStep("1-opened-view", shown);
    SaveStep("1-opened-window", GrabWindow());

    CGenerator* pFins = FindFinGenerator(ActiveModel());
    ASSERT_NE(pFins, nullptr);
    ASSERT_EQ(pFins->m_vecNodes.size(), 6u);
    CGenerator* pTrunk = nullptr;
    for (CGenerator* pGenerator : ActiveModel().m_vecGenerators)
        if (dynamic_cast<const CBranchNode*>(pGenerator->m_pTemplateNode) != nullptr)
            pTrunk = pGenerator;
    ASSERT_NE(pTrunk, nullptr);
    const C3dDisplaySystem& display = ActiveTreeWindow()->m_DisplaySystem;
    const SViewportCamera* pView = display.m_apCameras[display.m_nCurrentViewport];
    ASSERT_NE(pView, nullptr);

    // The fins hidden, then the trunk too: what lies behind each fin corner.
    pFins->SetHidden(true);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage noFins = GrabView();
    SaveStep("2-fins-hidden-view", noFins);
    pTrunk->SetHidden(true);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage background = GrabView();
    SaveStep("3-trunk-hidden-view", background);
    pTrunk->SetHidden(false);
    pFins->SetHidden(false);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    ASSERT_EQ(shown.size(), noFins.size());
    ASSERT_EQ(shown.size(), background.size());

    // Each fin's top corners (the built-in mesh's vertices 2 and 3) stand clear of the trunk: where one projects
    // onto the background the fin covers it, and hiding the fin generator shows the background again.
    int nCorners = 0;
    int nOnBackground = 0;
    int nCovered = 0;
    for (CNode* pNode : pFins->m_vecNodes)
    {
        auto* pFin = dynamic_cast<CFinNode*>(pNode);
        ASSERT_NE(pFin, nullptr);
        const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
        ASSERT_EQ(front.m_uiNumVertices, 4u);
        // A point just inside the corner, on the fin's face.
        const OxaVec3 c = (front.m_pVertices[0].in_vPosition.GetXYZ() + front.m_pVertices[2].in_vPosition.GetXYZ() +
                           front.m_pVertices[3].in_vPosition.GetXYZ()) /
                          3.0f;
        for (uint32_t k : {2u, 3u})
        {
            const OxaVec3 p = front.m_pVertices[k].in_vPosition.GetXYZ() * 0.75f + c * 0.25f;
            const std::optional<QPoint> pt = ProjectToPicture(*pView, p, shown);
            if (!pt.has_value())
                continue;
            ++nCorners;
            if (!SameColour(noFins.pixel(*pt), background.pixel(*pt)))
                continue; // the trunk stands behind this corner
            ++nOnBackground;
            const bool bCovered = !SameColour(shown.pixel(*pt), background.pixel(*pt));
            nCovered += bCovered ? 1 : 0;
        }
    }
    EXPECT_GT(nCorners, 0) << "no fin corner lies in the view";
    EXPECT_GT(nOnBackground, 0) << "no fin corner projects onto the background";
    // Fins far up the thin trunk are a pixel or two wide: most corners, not all, fall on their fin's pixels.
    EXPECT_GT(nCovered, 0);
    EXPECT_GE(2 * nCovered, nOnBackground) << nCovered << " of " << nOnBackground << " corners on their fin";
}
