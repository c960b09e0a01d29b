// A user opens a model whose trunk is closed by a cap with File > Open: the cap sits on the trunk's tip and goes
// into the view's skins (none while its generator is hidden), and selecting the cap generator in the generation editor shows the cap's tabs in the property pane.
#include "CappedTrunk.h"
#include "JourneyFixture.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/CapNode/CapNode.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

using CappedTrunkJourney = CJourneyTest;

namespace
{
QString WriteCappedModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/capped-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/capped.gvm").absoluteFilePath();
    std::string strError;
    EXPECT_TRUE(WriteCappedTrunkModelFile(strPath.toStdString(), strError)) << strError;
    return strPath;
}

CGenerator* FindCapGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (dynamic_cast<const CCapNode*>(pGenerator->m_pTemplateNode) != nullptr)
            return pGenerator;
    return nullptr;
}
} // namespace

TEST_F(CappedTrunkJourney, TheCapClosesTheTrunkAndShowsItsTabs)
{
    const QString strModel = WriteCappedModel();
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage shown = GrabView();
    SaveStep("1-opened-view", shown);
    SaveStep("1-opened-window", GrabWindow());

    // The model behind the view: one cap, computed, its dome's centre on the trunk's axis beyond the tip.
    CGenerator* pCaps = FindCapGenerator(ActiveModel());
    ASSERT_NE(pCaps, nullptr);
    ASSERT_EQ(pCaps->m_vecNodes.size(), 1u);
    auto* pCap = dynamic_cast<CCapNode*>(pCaps->m_vecNodes.front());
    ASSERT_NE(pCap, nullptr);
    ASSERT_TRUE(pCap->TestState(CNode::c_uiStateHasSkin));
    auto* pTrunk = dynamic_cast<CBranchNode*>(pCap->GetParentNode());
    ASSERT_NE(pTrunk, nullptr);
    const SFrameVertex& sTip = pTrunk->m_sSkin.m_vecRings.back();
    const CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
    ASSERT_GT(cap.m_uiNumIndices, 0u);
    const OxaVec3 vecCentre = cap.m_pVertices[cap.m_uiNumVertices - 1].in_vPosition.GetXYZ();
    EXPECT_LT((vecCentre - (sTip.m_vecPosition + sTip.m_vecAxisC * (0.25f * sTip.m_fRadius))).Length(),
              1e-4f * sTip.m_fRadius);
    EXPECT_GT(sTip.m_vecAxisC.z, 0.99f) << "the trunk stands up";

    // The view draws the cap's two skins; with the cap generator hidden it draws neither.
    std::vector<CSkin*> vecSkins;
    pCap->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins.size(), 2u);
    pCaps->SetHidden(true);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("2-cap-hidden-view", GrabView());
    vecSkins.clear();
    pCap->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_TRUE(vecSkins.empty());
    pCaps->SetHidden(false);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());

    // Pointing at the cap box in the generation editor and clicking selects it; the pane shows the cap's tabs.
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    const std::optional<QPoint> ptBox = PointAtGenerator(pCaps, false);
    ASSERT_TRUE(ptBox.has_value()) << "the cap box was not found under the mouse";
    Click(pEditor->m_pwGL, *ptBox);
    Pause(300);
    EXPECT_TRUE(pCaps->IsSelected());
    auto* pPane = Main().findChild<CPropertyBar*>();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFilterBar->isVisible(); }, 5000));
    QStringList listTabs;
    for (QAbstractButton* pButton : pPane->m_pTabGroup->buttons())
        if (pButton->isVisible())
            listTabs << pButton->text().trimmed();
    EXPECT_EQ(listTabs, (QStringList{"All", "Gen", "Geometry", "Displacement", "Material", "Segments", "LOD"}));
    SaveStep("3-cap-selected", GrabWindow());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
