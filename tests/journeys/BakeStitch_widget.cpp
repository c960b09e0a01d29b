// A user opens a model whose mesh trunk carries a Bake stitch with a branch on it with File > Open: the stitch is
// placed (valid, its spine rings traced down the trunk), the stitch generator's messages name only the bake the
// stitch still needs ("Stitch needs to be baked in"), and the branch on the stitch reaches the view; then, with
// the stitch generator selected in the generation editor, "Snap Region:Blend:Relax" goes from 0 to 3 in the
// property pane and the stitch computes again with relaxed rings.
#include "BakeStitchTree.h"
#include "StitchedTrunk.h"
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StitchNode/StitchNode.h"
#include "oxacommon/MessageCollector.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolboxItem.h"
#include "generation_editor/GenerationEditor.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/ErrorDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>

#include <cstring>
#include <set>
#include <vector>

using BakeStitchJourney = CJourneyTest;

namespace
{
// The messages a stitch reports about its own placement and geometry (83, the notice that the stitch still
// needs to be baked into its parent, is not one of them).
const std::set<int> c_setStitchProblems = {49, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 84, 104, 106};

std::vector<uint8_t> RingBytes(const CStitchNode& stitch)
{
    std::vector<uint8_t> vecBytes(stitch.m_vecSpineRings.size() * sizeof(SRegionSpinePoint));
    if (!vecBytes.empty())
        std::memcpy(vecBytes.data(), stitch.m_vecSpineRings.data(), vecBytes.size());
    return vecBytes;
}
} // namespace

TEST_F(BakeStitchJourney, ABakeStitchOnAMeshTrunkCarriesItsBranch)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/bake-stitch";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/bake.gvm").absoluteFilePath();
    std::string strError;
    ASSERT_TRUE(WriteBakeStitchModelFile(strModel.toStdString(), strError)) << strError;
    ChooseFiles({strModel});
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage opened = GrabView();
    SaveStep("1-opened-view", opened);

    // The model: the stitch is placed, its rings traced, and the branch stands on it.
    CTreeModel& model = ActiveModel();
    CGenerator* pStitches = FindStitchGenerator(model);
    ASSERT_NE(pStitches, nullptr);
    ASSERT_EQ(pStitches->m_vecNodes.size(), 1u);
    auto* pStitch = dynamic_cast<CStitchNode*>(pStitches->m_vecNodes[0]);
    ASSERT_NE(pStitch, nullptr);
    EXPECT_TRUE(pStitch->m_bStitchValid) << "at " << pStitch->m_vecPos.x << " " << pStitch->m_vecPos.y << " "
                                         << pStitch->m_vecPos.z << " gizmo " << pStitch->m_fGizmoOffset << " misses "
                                         << pStitch->m_nProbeMisses << " style " << pStitch->m_eStyle << " rings "
                                         << pStitch->m_vecSpineRings.size() << " seam "
                                         << pStitch->m_lod0.m_vecSeamVertices.size() << " messages " << [&] {
                                                MergeMessages(&pStitches->m_sMessageCollector);
                                                std::string str;
                                                for (const auto& m : pStitches->m_sMessageCollector.m_vecMergedMessages)
                                                    str += std::to_string(m.m_nId) + " ";
                                                return str;
                                            }();
    ASSERT_GE(pStitch->m_vecSpineRings.size(), 2u);
    ASSERT_FALSE(pStitch->m_vecSpine.empty());
    CGenerator* pChildren = nullptr;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (dynamic_cast<const CBranchNode*>(pGenerator->m_pTemplateNode) != nullptr && !pGenerator->m_vecNodes.empty() &&
            pGenerator->m_vecNodes[0]->GetParentNode() == pStitch)
            pChildren = pGenerator;
    ASSERT_NE(pChildren, nullptr) << "no branch on the stitch";
    auto* pChild = dynamic_cast<CBranchNode*>(pChildren->m_vecNodes[0]);
    ASSERT_NE(pChild, nullptr);
    EXPECT_LT((pChild->m_vecPos - pStitch->m_vecSpine.back().m_vecPosition).Length(), 1e-4f);

    // The stitch generator's message badge opens the window's messages: the mesh trunk has no render material
    // yet, so they tell the artist to bake the stitch in, and name no problem of the stitch's placement.
    QStringList listRows;
    ASSERT_TRUE(OpenGeneratorMessages(pStitches, listRows)) << "no messages from the stitch generator's badge";
    SaveStep("1b-messages", GrabWindow());
    CErrorDialog* pDialog = MessagesDialog();
    for (const auto& [nId, setReporters] : pDialog->GetMessages())
        EXPECT_EQ(c_setStitchProblems.count(nId), 0u) << "message " << nId << " in the window's messages";
    EXPECT_TRUE(listRows.join("\n").contains("Stitch needs to be baked in")) << listRows.join("\n").toStdString();
    pDialog->hide();

    // The branch reaches the view a quarter along its spine: those pixels change
    // when the branch's generator is hidden.
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    ASSERT_GE(pChild->m_vecSpine.size(), 2u);
    const OxaVec3 vecAlong = pChild->m_vecSpine[pChild->m_vecSpine.size() / 4].m_vecPosition;
    const std::optional<QPoint> ptBranch = ProjectToView(view, opened, vecAlong);
    ASSERT_TRUE(ptBranch.has_value());
    pChildren->SetHidden(true);
    model.m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("2-branch-hidden-view", hidden);
    const QRect rect(ptBranch->x() - 2, ptBranch->y() - 2, 5, 5);
    EXPECT_GT(CountChangedPixels(opened.copy(rect), hidden.copy(rect)), 12) << "the branch on the stitch";
    pChildren->SetHidden(false);
    model.m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());

    // "Snap Region:Blend:Relax" from 0 to 3 with the stitch generator selected: the rings are relaxed.
    const std::vector<uint8_t> vecRingsBefore = RingBytes(*pStitch);
    ASSERT_TRUE(SelectGeneratorInEditor(pStitches));
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    QWidget* pControl = nullptr;
    // The "All" tab lists every row.
    for (QAbstractButton* pButton : pPane->m_pTabGroup->buttons())
        if (pButton->isVisible() && pButton->text().trimmed() == "All")
            pButton->click();
    auto relaxField = [&]() -> QWidget* {
        for (const auto& [strPath, pItem] : pPane->m_mapRows)
            if (strPath.ends_with("Blend:Relax"))
                if (pItem != nullptr && pItem->m_pWidget != nullptr)
                    return pItem->m_pWidget;
        return nullptr;
    };
    const auto rowNames = [&] {
        std::string strNames;
        for (const auto& [strPath, pItem] : pPane->m_mapRows)
            strNames += strPath + "; ";
        return strNames;
    };
    // The row sits in the collapsed "Bake" group: the pane opens it as a user's search would.
    pPane->ShowProperty("Bake:Blend:Relax");
    ASSERT_TRUE(QTest::qWaitFor([&] { return relaxField() != nullptr; }, 10000)) << "no Relax row among " << rowNames();
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, relaxField)) << "the Relax row shows no field";
    auto* pField = qobject_cast<CDoubleSpinBox*>(pControl);
    ASSERT_NE(pField, nullptr);
    EXPECT_EQ(static_cast<int>(pField->value()), 0);
    const int32_t nFinishes = model.m_nFinishCount;
    pField->setFocus();
    QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pField, "3");
    QTest::keyClick(pField, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_nFinishCount > nFinishes; }, 60000)) << "no recompute";
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-relaxed", GrabWindow());
    ASSERT_EQ(pStitches->m_vecNodes.size(), 1u);
    pStitch = dynamic_cast<CStitchNode*>(pStitches->m_vecNodes[0]);
    ASSERT_NE(pStitch, nullptr);
    EXPECT_TRUE(pStitch->m_bStitchValid);
    EXPECT_TRUE(RingBytes(*pStitch) != vecRingsBefore) << "the rings did not change";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
