// A user opens a model whose trunk carries a tube mesh with File > Open: the tube follows the trunk (the view shows
// geometry where the side of the tube's middle projects, and something else once the mesh generator is hidden).
#include "BranchMeshTube.h"
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using BranchMeshTubesJourney = CJourneyTest;

namespace
{
// The standing trunk with a tube bent along it, twice as wide as the mesh ("Deformation:Radial scale" 2) so that
// its side stands clear of the trunk's own skin.
bool WriteTubeOnTrunkModel(const QString& strPath)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    kit.SpreadForViewing();
    CGenerator* pMeshes = AddBranchMeshes(kit, kit.Trunk());
    return pMeshes != nullptr && kit.Set(pMeshes, "Deformation:Radial scale", 2.0f) &&
           document.SaveModelFile(strPath.toStdString());
}
} // namespace

TEST_F(BranchMeshTubesJourney, ATubeFollowsTheTrunkItStandsOn)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/branch-mesh-tubes";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/meshes.gvm").absoluteFilePath();
    ASSERT_TRUE(WriteTubeOnTrunkModel(strModel)) << strModel.toStdString();
    ChooseFiles({strModel});
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage shown = GrabView();
    SaveStep("1-opened-view", shown);

    // Points on the side of each tube half way along it: a vertex of the middle ring, a little inside the tube
    // so that a pixel of rounding still falls on it.
    CGenerator* pMeshes = nullptr;
    for (CGenerator* pGenerator : ActiveModel().m_vecGenerators)
        if (dynamic_cast<const CBranchMeshNode*>(pGenerator->m_pTemplateNode) != nullptr)
            pMeshes = pGenerator;
    ASSERT_NE(pMeshes, nullptr);
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    std::vector<QPoint> vecPoints;
    for (CNode* pNode : pMeshes->m_vecNodes)
    {
        const auto* pMesh = dynamic_cast<const CBranchMeshNode*>(pNode);
        if (pMesh == nullptr || pMesh->m_sLod0.m_acSkins[0].m_uiNumIndices == 0)
            continue;
        ASSERT_NE(pMesh->m_pBranchNode, nullptr);
        const CSkin& skin = pMesh->m_sLod0.m_acSkins[0];
        // The tube's middle ring (ring 4 of 8, nine vertices a ring): the one whose projection lies farthest from
        // the projected spine point is on the tube's silhouette side.
        const uint32_t uiFirst = 4 * 9;
        ASSERT_GT(skin.m_uiNumVertices, uiFirst + 8);
        const SSkinVertexData& d = skin.m_pVertexData[uiFirst];
        const OxaVec3 vecSpine(d.afNodeValues2[0], d.afNodeValues2[1], d.afNodeValues2[2]);
        const std::optional<QPoint> ptSpine = ProjectToView(view, shown, vecSpine);
        ASSERT_TRUE(ptSpine.has_value());
        std::optional<QPoint> ptBest;
        int nBest = -1;
        for (uint32_t i = uiFirst; i < uiFirst + 8; ++i)
        {
            const OxaVec3 p = skin.m_pVertices[i].in_vPosition.GetXYZ();
            const std::optional<QPoint> pt = ProjectToView(view, shown, vecSpine + (p - vecSpine) * 0.8f);
            if (!pt.has_value())
                continue;
            const int n = (*pt - *ptSpine).manhattanLength();
            if (n > nBest)
                nBest = n, ptBest = pt;
        }
        ASSERT_TRUE(ptBest.has_value());
        if (nBest >= 6) // a tube seen end on covers too few pixels to tell
            vecPoints.push_back(*ptBest);
    }
    ASSERT_FALSE(vecPoints.empty()) << "no tube wide enough in the view";

    // With the mesh generator hidden those points show something else.
    pMeshes->SetHidden(true);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("2-meshes-hidden-view", hidden);
    int nChanged = 0;
    for (const QPoint& pt : vecPoints)
    {
        const QRect rect(pt.x() - 1, pt.y() - 1, 3, 3);
        nChanged += CountChangedPixels(shown.copy(rect), hidden.copy(rect)) == 9 ? 1 : 0;
        // Geometry, not the background the row has at the picture's left edge.
        EXPECT_LT(CountPixels(shown, QColor(shown.pixel(1, pt.y())), 8, rect), 9);
    }
    EXPECT_EQ(nChanged, static_cast<int>(vecPoints.size()));
    pMeshes->SetHidden(false);
}
