// A user opens the sample tree, selects its "Branches" generator in the generation editor and adds generators
// from Add > Default generator: a cap closes the tips of the branches (of a tree of the sample's shape whose tips
// are open) in the view; the menu offers only the types that
// grow where they would be linked (below "Branches", below the root, or unlinked with nothing selected); a
// stitch that cannot sit on these thin branches shows a badge that names its message when pointed at and opens
// the messages when clicked.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CapNode/CapNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
// The "Default generator" entries of the Add menu as the tree window's Add button fills it, by text.
std::map<std::string, QAction*> DefaultEntries(CGenerationEditor& editor, QMenu& menu)
{
    editor.FillTemplateMenu(&menu, std::string());
    std::map<std::string, QAction*> mapEntries;
    for (QAction* pAction : menu.actions())
        if (pAction->menu() != nullptr && pAction->text() == "Default generator")
            for (QAction* pEntry : pAction->menu()->actions())
                mapEntries[pEntry->text().toStdString()] = pEntry;
    return mapEntries;
}

long DrawnPrimitives(const CTreeModel& model)
{
    long nCount = 0;
    for (int32_t n : model.m_sStatistics[0].m_anKindCounts)
        nCount += n;
    return nCount;
}
} // namespace

class AddUnderBranchesJourney : public CJourneyTest
{
    protected:
        // Adds the default generator of that type below what is selected, as the user picks it from the menu,
        // and waits for the tree; the new generator, null when the entry was not offered or nothing came.
        CGenerator* AddDefault(const char* szType)
        {
            CTreeModel& model = ActiveModel();
            QMenu menu;
            const std::map<std::string, QAction*> mapEntries = DefaultEntries(*GenerationEditor(), menu);
            const auto it = mapEntries.find(szType);
            if (it == mapEntries.end() || !it->second->isEnabled())
                return nullptr;
            const size_t nBefore = model.m_vecGenerators.size();
            it->second->trigger();
            if (!WaitUntilSettled() || model.m_vecGenerators.size() != nBefore + 1)
                return nullptr;
            return model.m_vecGenerators.back();
        }
};

TEST_F(AddUnderBranchesJourney, MenuOffersWhatGrowsWhereItWouldBeLinked)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    CGenerator* pBranches = FindGeneratorByName(model, "Branches");
    ASSERT_NE(pBranches, nullptr);
    CGenerator* pRoot = model.m_pRootNode != nullptr ? model.m_pRootNode->GetGenerator() : nullptr;
    ASSERT_NE(pRoot, nullptr);

    // The types each place leaves out; every other type is offered there.
    struct SPlace
    {
            const char* szPlace;
            CGenerator* pSelected;
            std::set<std::string> setDisabled;
    };
    const SPlace aPlaces[] = {
        {"below Branches", pBranches, {"Tree", "Leaf", "SubDiv", "Mesh converter", "Base"}},
        {"below the root",
         pRoot,
         {"Tree", "Leaf", "SubDiv", "Mesh converter", "Stitch", "Cap", "Frond", "Fin", "Knot"}},
        {"unlinked", nullptr, {"Leaf"}},
    };
    for (const SPlace& place : aPlaces)
    {
        SCOPED_TRACE(place.szPlace);
        if (place.pSelected != nullptr)
            ASSERT_TRUE(SelectGeneratorInEditor(place.pSelected));
        else
        {
            model.SelectAll(false);
            std::vector<CGenerator*> vecSelected;
            model.GetSelectedGenerators(vecSelected);
            ASSERT_TRUE(vecSelected.empty());
        }
        QMenu menu;
        const std::map<std::string, QAction*> mapEntries = DefaultEntries(*pEditor, menu);
        ASSERT_EQ(mapEntries.size(), model.m_vecNodeTemplates.size()) << "every type is listed";
        for (const auto& [strName, pAction] : mapEntries)
            EXPECT_EQ(pAction->isEnabled(), place.setDisabled.count(strName) == 0) << strName;
    }

    // A left-out entry that is triggered anyway adds nothing.
    ASSERT_TRUE(SelectGeneratorInEditor(pBranches));
    QMenu menu;
    const std::map<std::string, QAction*> mapEntries = DefaultEntries(*pEditor, menu);
    const size_t nGenerators = model.m_vecGenerators.size();
    mapEntries.at("Base")->setEnabled(true);
    mapEntries.at("Base")->trigger();
    EXPECT_EQ(model.m_vecGenerators.size(), nGenerators);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(AddUnderBranchesJourney, CapClosesTheBranchTips)
{
    // The sample tree's shape without its caps (the bundled file closes its tips already).
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/uncapped-tree";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/uncapped.gvm").absoluteFilePath();
    SSampleTreeRecipe sRecipe = SSampleTreeRecipe::BarkTrunk();
    sRecipe.m_nBranches = 12;
    sRecipe.m_nLeavesPerTwig = 16;
    std::string strError;
    ASSERT_TRUE(WriteSampleTreeModelFile(sRecipe, strModel.toStdString(), strError, [](CSampleTreeKit& kit) {
        kit.ShapeAsTree();
        kit.Branches()->SetName("Branches");
    })) << strError;
    ASSERT_NE(OpenModelFile(strModel), nullptr);
    CTreeModel& model = ActiveModel();
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    CGenerator* pBranches = FindGeneratorByName(model, "Branches");
    ASSERT_NE(pBranches, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pBranches));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("1-branches-selected", GrabWindow());
    SaveStep("1-view", before);
    const long nBefore = DrawnPrimitives(model);

    CGenerator* pCaps = AddDefault("Cap");
    ASSERT_NE(pCaps, nullptr);
    // One more frame after the compute, so that the view shows the caps' buffers.
    GrabView();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage after = GrabView();
    SaveStep("2-cap-added-view", after);
    SaveStep("2-cap-added-window", GrabWindow());

    std::vector<CGenerator*> vecParents;
    model.GetParentGenerators(pCaps, vecParents);
    ASSERT_EQ(vecParents, std::vector<CGenerator*>{pBranches});
    EXPECT_EQ(pCaps->GetLevel(), pBranches->GetLevel() + 1);
    EXPECT_GT(DrawnPrimitives(model), nBefore) << "the caps add triangles to what the view draws";

    // Every branch gets its cap, and the caps' domes are what the view shows at the tips: with the caps hidden
    // (the same selection) the pixels there change.
    EXPECT_EQ(pCaps->m_vecNodes.size(), pBranches->m_vecNodes.size());
    pCaps->SetHidden(true);
    model.m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("3-caps-hidden-view", hidden);
    pCaps->SetHidden(false);
    model.m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const C3dDisplaySystem& view = ActiveTreeWindow()->m_DisplaySystem;
    int nCapsWithSkin = 0;
    int nTipsChanged = 0;
    for (CNode* pNode : pCaps->m_vecNodes)
    {
        auto* pCap = dynamic_cast<CCapNode*>(pNode);
        ASSERT_NE(pCap, nullptr);
        const CSkin& dome = pCap->GetLodRecord(0)->m_cCap;
        if (!pCap->TestState(CNode::c_uiStateHasSkin) || dome.m_uiNumIndices == 0)
            continue;
        ++nCapsWithSkin;
        const std::optional<QPoint> pt =
            ProjectToView(view, after, dome.m_pVertices[dome.m_uiNumVertices - 1].in_vPosition.GetXYZ());
        if (pt.has_value() && CountChangedPixels(hidden.copy(pt->x() - 2, pt->y() - 2, 5, 5),
                                                 after.copy(pt->x() - 2, pt->y() - 2, 5, 5)) > 0)
            ++nTipsChanged;
    }
    EXPECT_EQ(nCapsWithSkin, static_cast<int>(pCaps->m_vecNodes.size())) << "every cap closes its tip";
    EXPECT_GE(2 * nTipsChanged, nCapsWithSkin) << "the view shows the caps at most of the tips";

    // The new cap is selected and carries no children: nothing is offered below it.
    QMenu menu;
    for (const auto& [strName, pAction] : DefaultEntries(*pEditor, menu))
        EXPECT_FALSE(pAction->isEnabled()) << strName;
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(AddUnderBranchesJourney, BadgeNamesItsMessage)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    CGenerator* pBranches = FindGeneratorByName(model, "Branches");
    ASSERT_NE(pBranches, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pBranches));
    CGenerator* pStitches = AddDefault("Stitch");
    ASSERT_NE(pStitches, nullptr);

    // Pointing at the badge names the message; the badge's click opens the messages with it.
    const std::optional<QPoint> ptBadge = PointAtGenerator(pStitches, true);
    ASSERT_TRUE(ptBadge.has_value()) << "the stitch shows no message badge";
    EXPECT_TRUE(pEditor->m_pwGL->toolTip().contains("Stitch is invalid here"))
        << pEditor->m_pwGL->toolTip().toStdString();
    SaveStep("1-badge-pointed", GrabWindow());
    QStringList listRows;
    ASSERT_TRUE(OpenGeneratorMessages(pStitches, listRows));
    EXPECT_TRUE(listRows.join('\n').contains("Stitch is invalid here")) << listRows.join('\n').toStdString();
    SaveStep("2-messages", GrabWindow());

    // Away from the badge the tooltip goes.
    const std::optional<QPoint> ptBox = PointAtGenerator(pBranches, false);
    ASSERT_TRUE(ptBox.has_value());
    EXPECT_TRUE(pEditor->m_pwGL->toolTip().isEmpty());
}
