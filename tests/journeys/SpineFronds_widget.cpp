// A user opens a model whose spine generator carries fronds with File > Open: the tree computes in the window's
// model with frond strips on the spine, and the console reports no problem with them; a standing spine shows with
// its bones, and an export takes its branch, cap and fronds.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNode.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ConsoleView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

#include <set>

using SpineFrondsJourney = CJourneyTest;

namespace
{
// The model file of a lone spine generator with three fronds around its upper part, written where the journey
// keeps its pictures.
QString WriteSpineFrondModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/spine-fronds-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/spine_fronds.gvm").absoluteFilePath();
    CTreeDocument document;
    CSampleTreeKit tree(SSampleTreeRecipe::Spine(), document.GetModel());
    for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Spine:Length", 12.0f},
                                         {"Spine:Break chance", 0.0f},
                                         {"Bifurcation:Chance", 0.0f},
                                         {"Geometry Types:Frond", 1.0f},
                                         {"Frond:Start", 0.3f},
                                         {"Frond:End", 1.0f},
                                         {"Frond:Count", 3.0f},
                                         {"Segments:Frond shape", 6.0f}})
        tree.SetTrunk(szName, fValue);
    EXPECT_TRUE(tree.GetErrors().empty());
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}

std::vector<CSpineNode*> SpineNodes(CTreeModel& model)
{
    std::vector<CSpineNode*> vecSpines;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (auto* pSpine = dynamic_cast<CSpineNode*>(pNode))
                vecSpines.push_back(pSpine);
    return vecSpines;
}
} // namespace

TEST_F(SpineFrondsJourney, AModelWithSpineFrondsOpensComputed)
{
    const QString strModel = WriteSpineFrondModel();
    ASSERT_TRUE(QFileInfo::exists(strModel));

    // File > Open, the file chosen in the dialog.
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    const int nTabsBefore = int(Main().GetMdiArea()->subWindowList().size());
    Main().actionOpen->trigger();
    ASSERT_EQ(nTabsBefore + 1, int(Main().GetMdiArea()->subWindowList().size())) << "no tab opened";
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage view = GrabView();
    SaveStep("1-opened-view", view);
    SaveStep("1-opened-window", GrabWindow());
    ASSERT_FALSE(view.isNull());
    EXPECT_GT(view.width(), 200);

    // The spine computed in the window's model, its fronds on it: three copies of the strip around the spine.
    const std::vector<CSpineNode*> vecSpines = SpineNodes(ActiveModel());
    ASSERT_EQ(vecSpines.size(), 1u);
    const CSpineNode& spine = *vecSpines.front();
    ASSERT_FALSE(spine.m_vecLods.empty());
    const SSpinePart* pPart = spine.m_vecLods.front().m_apParts[0].get();
    ASSERT_NE(pPart, nullptr);
    ASSERT_NE(pPart->m_pFrondSkin, nullptr);
    EXPECT_EQ(pPart->m_nFrondCount, 3);
    EXPECT_GE(pPart->m_nFrondGuideCount, 2);
    EXPECT_GT(pPart->m_pFrondSkin->m_uiNumVertices, 0u);
    EXPECT_EQ(pPart->m_pFrondSkin->m_uiNumIndices, 3u * static_cast<uint32_t>(pPart->m_nFrondIndexCount));
    EXPECT_TRUE(spine.GetBoundingBox().IsValid());

    // The console shows none of the frond builder's problems.
    Pause(100);
    const QString strConsole = Main().GetConsoleView()->toPlainText();
    for (const char* szProblem : {"Frond guide vertices", "Invalid flip setting", "Actual vertices used",
                                  "Failed to map mesh to frond", "the frond would need", "frond's width or height"})
        EXPECT_FALSE(strConsole.contains(QString::fromUtf8(szProblem))) << szProblem << "\n"
                                                                        << strConsole.toStdString();
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

// A user opens a model of a standing spine with its cap, fronds and bones, and the spine shows in the view: its
// skins reach the view's buffers, its bones are built, and what an export takes of it is its branch, cap and
// fronds bound to those bones. Hiding the spine's generator takes it out of the view.
TEST_F(SpineFrondsJourney, AStandingSpineShowsWithItsBonesAndExportItems)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/spine-bones-model";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/spine_bones.gvm").absoluteFilePath();
    std::string strError;
    ASSERT_TRUE(WriteSpineFrondModelFile(strModel.toStdString(), strError)) << strError;

    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage view = GrabView();
    SaveStep("1-opened-view", view);
    ASSERT_FALSE(view.isNull());

    const std::vector<CSpineNode*> vecSpines = SpineNodes(ActiveModel());
    ASSERT_EQ(vecSpines.size(), 1u);
    CSpineNode& spine = *vecSpines.front();
    ASSERT_FALSE(spine.m_vecLods.empty());
    SSpinePart& sMain = *spine.m_vecLods.front().m_apParts[0];
    ASSERT_NE(sMain.m_pBranchSkin, nullptr);
    ASSERT_NE(sMain.m_pCap, nullptr);
    ASSERT_NE(sMain.m_pFrondSkin, nullptr);
    // It stands: its tip above its base.
    EXPECT_GT(sMain.m_vecPoints.back().m_vecPosition.z - sMain.m_vecPoints.front().m_vecPosition.z, 10.0f);
    // Its skins are in the view's buffers, and its three bones in the model's hierarchy.
    for (CSkin* pSkin : {sMain.m_pBranchSkin.get(), &sMain.m_pCap->m_cSkin, sMain.m_pFrondSkin.get()})
        EXPECT_NE(pSkin->m_pVertexBuffer, nullptr);
    EXPECT_EQ(spine.GetBoneCount(0), 3);
    EXPECT_EQ(sMain.m_vecBones.size(), 3u);
    EXPECT_GE(ActiveModel().m_vecBones.size(), 4u);

    // What an export of the open model takes of the spine.
    CTreeGeometry geometry(&ActiveModel(), SExportSettings());
    spine.AddToGeometry(&geometry);
    std::set<int32_t> setKinds;
    for (const auto& pItem : geometry.Items)
        setKinds.insert(pItem->Kind);
    EXPECT_EQ(setKinds, (std::set<int32_t>{eTreeGeometryBranches, eTreeGeometryCaps, eTreeGeometryFronds}));
    EXPECT_EQ(geometry.Spines.size(), 3u);
    // The base ring on the root's bone (0), the others along the spine's three bones.
    std::set<int32_t> setBound;
    for (uint32_t v = 0; v < sMain.m_pBranchSkin->m_uiNumVertices; ++v)
        setBound.insert(sMain.m_pBranchSkin->m_pVertexData[v].nBoneId);
    std::set<int32_t> setExpected = {0};
    for (const SBone& sBone : sMain.m_vecBones)
        setExpected.insert(sBone.m_nID);
    EXPECT_EQ(setBound, setExpected);

    // The spine's generator hidden: its skins leave the view's lists.
    spine.GetGenerator()->SetHidden(true);
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("2-spine-hidden-view", hidden);
    std::vector<CSkin*> vecSkins;
    spine.CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_TRUE(vecSkins.empty());
    EXPECT_EQ(spine.GetBoneCount(0), 0);
    spine.GetGenerator()->SetHidden(false);
}
