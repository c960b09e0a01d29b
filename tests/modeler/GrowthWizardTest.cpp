// The growth wizard's work on a whole tree: each generator's growth defaults by its place in the tree, the root's
// leaf collision off, timeline growth on with a full regeneration, and one undo step that takes it all back.
#include "EditorDocumentSysApp.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "widgets/GrowthWizardDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace
{
class GrowthWizardTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_sysApp.NewDocument();
            m_pKit = std::make_unique<CSampleTreeKit>(SSampleTreeRecipe{"wizard", 3, 0, 4}, Model());
            ASSERT_TRUE(m_pKit->GetErrors().empty());
        }
        void TearDown() override
        {
            m_pKit.reset();
            m_sysApp.CloseDocument();
        }
        CTreeModel& Model() { return m_sysApp.Document().GetModel(); }
        static float Value(CGenerator* pGenerator, const char* szName)
        {
            OxaProperty* pProperty = pGenerator->FindProperty(szName);
            EXPECT_NE(pProperty, nullptr) << szName;
            if (pProperty == nullptr)
                return -999.0f;
            if (pProperty->IsSplineProperty())
                return static_cast<CSplineProperty*>(pProperty)->m_fValue;
            return pProperty->GetType() == OxaProperty::eTypeReal ? static_cast<float>(pProperty->GetFloat())
                                                                  : static_cast<float>(pProperty->GetInt());
        }
        static float Variance(CGenerator* pGenerator, const char* szName)
        {
            auto* pCurve = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szName));
            EXPECT_NE(pCurve, nullptr) << szName;
            return pCurve != nullptr ? pCurve->m_fVariance : -999.0f;
        }
        CGenerator* Root() { return Model().m_pRootNode->GetGenerator(); }
        // The values the wizard sets, for the comparison after undo.
        std::vector<float> Snapshot()
        {
            return {Value(m_pKit->Trunk(), "Growth:Timing:Style"),
                    Value(m_pKit->Trunk(), "Growth:Timing:Offset"),
                    Value(m_pKit->Branches(), "Growth:Timing:Style"),
                    Value(m_pKit->Branches(), "Growth:Timing:Start %"),
                    Value(m_pKit->Leaves(), "Growth:Speed scale"),
                    Variance(m_pKit->Leaves(), "Growth:Speed scale"),
                    Value(Root(), "Leaf Collision:Enabled")};
        }

        CEditorDocumentSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CSampleTreeKit> m_pKit;
};
} // namespace

TEST_F(GrowthWizardTest, GivesEachGeneratorItsGrowthDefaultsAndOneUndoTakesThemBack)
{
    ASSERT_NE(m_pKit->Leaves(), nullptr);
    Root()->FindProperty("Leaf Collision:Enabled")->SetInt(1);
    const std::vector<float> vecBefore = Snapshot();
    Model().m_bFullRecompute = false;

    CGrowthWizardDialog::Apply(Model());

    EXPECT_EQ(Value(m_pKit->Trunk(), "Growth:Timing:Style"), 0.0f);
    EXPECT_FLOAT_EQ(Value(m_pKit->Trunk(), "Growth:Timing:Offset"), 15.0f);
    EXPECT_EQ(Value(m_pKit->Branches(), "Growth:Timing:Style"), 1.0f);
    EXPECT_FLOAT_EQ(Value(m_pKit->Branches(), "Growth:Timing:Start %"), std::clamp(1.6f / 3.0f, 0.2f, 0.8f));
    EXPECT_FLOAT_EQ(Value(m_pKit->Leaves(), "Growth:Speed scale"), 0.75f);
    EXPECT_FLOAT_EQ(Variance(m_pKit->Leaves(), "Growth:Speed scale"), 0.25f);
    EXPECT_EQ(Value(Root(), "Leaf Collision:Enabled"), 0.0f);
    EXPECT_TRUE(Model().m_sTimelineData.m_bGrowth);
    EXPECT_TRUE(Model().m_bFullRecompute);

    std::vector<std::string> vecLabels;
    for (const auto& step : m_sysApp.GetUndoSteps())
        vecLabels.push_back(step.m_strDescription);
    EXPECT_EQ(vecLabels.size(), 4u) << "one record per generator: root, trunk, branches, leaves";
    EXPECT_TRUE(std::all_of(vecLabels.begin(), vecLabels.end(), [](const std::string& s) { return s == "growth wizard"; }));

    m_sysApp.Document().CloseUndoStep();
    ASSERT_TRUE(m_sysApp.Document().Undo());
    EXPECT_TRUE(m_sysApp.Document().GetUndoStack().empty()) << "the wizard was one step";
    EXPECT_EQ(Snapshot(), vecBefore);
}

TEST_F(GrowthWizardTest, DialogListsEveryGeneratorAndCancelChangesNothing)
{
    const std::vector<float> vecBefore = Snapshot();
    CGrowthWizardDialog dialog(nullptr, Model());
    const QTableWidget* pTable = dialog.GetTable();
    ASSERT_EQ(pTable->rowCount(), 4);
    // Root, trunk, branches, leaves in creation order: level and how each grows.
    const char* aszGrows[] = {"From its parent", "In place", "From its parent", "From its parent"};
    const int anLevels[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pTable->item(i, 1)->text().toInt(), anLevels[i]) << i;
        EXPECT_EQ(pTable->item(i, 2)->text(), aszGrows[i]) << i;
    }
    EXPECT_EQ(pTable->item(1, 0)->text().toStdString(), m_pKit->Trunk()->GetName());
    dialog.reject();
    EXPECT_EQ(Snapshot(), vecBefore);
    EXPECT_FALSE(Model().m_sTimelineData.m_bGrowth);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

// A tree of many generators: the table shows a dozen rows and scrolls for the rest.
TEST_F(GrowthWizardTest, ALongListScrolls)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(m_pKit->AddChildGenerator("Leaf Mesh", m_pKit->Trunk(), 2, 2), nullptr);
    CGrowthWizardDialog dialog(nullptr, Model());
    const QTableWidget* pTable = dialog.GetTable();
    ASSERT_EQ(pTable->rowCount(), 14);
    int nDozen = 0;
    int nAll = 0;
    for (int i = 0; i < pTable->rowCount(); ++i)
        (i < 12 ? nDozen : nAll) += pTable->rowHeight(i);
    nAll += nDozen;
    const int nHeader = pTable->horizontalHeader()->sizeHint().height();
    EXPECT_GE(pTable->minimumHeight(), nHeader + nDozen);
    EXPECT_LT(pTable->minimumHeight(), nHeader + nAll);
}

// A generator without a template node has nothing the wizard could set: it gets no row.
TEST_F(GrowthWizardTest, LeavesOutAGeneratorWithoutATemplate)
{
    CGenerator bare(nullptr, nullptr);
    Model().m_vecGenerators.push_back(&bare);
    const size_t nRows = CGrowthWizardDialog::CollectRows(Model()).size();
    Model().m_vecGenerators.pop_back();
    EXPECT_EQ(nRows, 4u);
}

// Below its title band the dialog shows every generator's row without scrolling, and its text starts right under
// the band (the band is not reserved twice).
TEST_F(GrowthWizardTest, ShowsEveryRowBelowTheTitleBand)
{
    CGrowthWizardDialog dialog(nullptr, Model());
    dialog.show();
    QTableWidget* pTable = dialog.GetTable();
    int nRowsHeight = 0;
    for (int i = 0; i < pTable->rowCount(); ++i)
        nRowsHeight += pTable->rowHeight(i);
    EXPECT_GE(pTable->viewport()->height(), nRowsHeight);
    // The last column fills the width; the buttons close the dialog's content.
    const QHeaderView* pHeader = pTable->horizontalHeader();
    EXPECT_EQ(pHeader->sectionViewportPosition(2) + pHeader->sectionSize(2), pTable->viewport()->width());
    const QDialogButtonBox* pButtons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(pButtons, nullptr);
    EXPECT_EQ(pButtons->geometry().bottom(), dialog.contentsRect().bottom());
    const int nBand = dialog.GetTitleBandHeight();
    ASSERT_GT(nBand, 0);
    const QLabel* pIntro = dialog.findChild<QLabel*>();
    ASSERT_NE(pIntro, nullptr);
    EXPECT_GE(pIntro->geometry().top(), nBand);
    EXPECT_LT(pIntro->geometry().top(), nBand + nBand / 2 + 12);
    dialog.reject();
}

namespace
{
// The triangles of the branches' skins the tree's output holds at its first level of detail.
size_t CountBranchTriangles(CTreeModel& model)
{
    CTreeGeometry geometry(&model, SExportSettings());
    model.BuildGeometry(geometry);
    size_t nTriangles = 0;
    for (const auto& pItem : geometry.Items)
        if (pItem->Skin != nullptr && pItem->Lod == 0 && dynamic_cast<CBranchNode*>(pItem->Owner) != nullptr)
            nTriangles += size_t(pItem->GetIndexCount()) / 3;
    return nTriangles;
}

// The timeline at the frame, the tree computed as a batch job computes it.
size_t BranchTrianglesAtFrame(CTreeModel& model, uint32_t uiFrame)
{
    STimelineData sData;
    sData.CopySettingsFrom(model.m_sTimelineData);
    sData.m_uiCurrentFrame = uiFrame;
    model.SetTimelineData(sData);
    model.ComputeSynchronously(1);
    return CountBranchTriangles(model);
}
} // namespace

// The bundled sample (no collision quality, no shade pruning) after the wizard: its bark grows with the timeline,
// nothing at frame 0, a little at frame 30 and all of it at the end frame. No collision pass is owed that could
// hold the growth pass back.
TEST(GrowthWizardSampleTest, TheSampleTreesBranchesGrowWithTheTimeline)
{
    CEditorDocumentSysApp sysApp;
    CSysAppScope scope{sysApp};
    sysApp.NewDocument();
    const QString strSample = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../samples/sample_tree.gvm");
    ASSERT_TRUE(sysApp.Document().OpenModelFile(strSample.toStdString(), false)) << sysApp.GetPrintedText();
    CTreeModel& model = sysApp.Document().GetModel();
    model.ComputeSynchronously(1);
    const size_t nWhole = CountBranchTriangles(model);
    ASSERT_GT(nWhole, 1000u);
    EXPECT_FALSE(model.m_bCollisionPending);

    CGrowthWizardDialog::Apply(model);
    const size_t nAtEnd = BranchTrianglesAtFrame(model, model.m_sTimelineData.m_uiEndFrame);
    const size_t nAtThirty = BranchTrianglesAtFrame(model, 30);
    EXPECT_EQ(BranchTrianglesAtFrame(model, 0), 0u) << "nothing has started at frame 0";
    EXPECT_GT(nAtEnd, nWhole * 9 / 10) << "at the end frame the tree has grown";
    EXPECT_GT(nAtThirty, 0u);
    EXPECT_LT(nAtThirty, nAtEnd / 4) << "at frame 30 it has only begun";
    sysApp.CloseDocument();
}

namespace
{
// Each shown branch node's direction from its first spine point to its last, by node, for every generator but the
// trunk (whose node stands in place and needs no placement on a parent).
std::map<const CNode*, OxaVec3> BranchDirections(CTreeModel& model, const CGenerator* pTrunk)
{
    std::map<const CNode*, OxaVec3> mapDirections;
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (pGenerator == pTrunk)
            continue;
        for (CNode* pNode : pGenerator->m_vecNodes)
        {
            auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
            if (pBranch == nullptr || pBranch->IsExtension())
                continue;
            const std::vector<SFrameVertex>& vecSpine = pBranch->GetSkinRecord().m_vecRings;
            if (vecSpine.size() < 2)
                continue;
            const OxaVec3 d = vecSpine.back().m_vecPosition - vecSpine.front().m_vecPosition;
            if (d.Length() > 0.0f)
                mapDirections[pNode] = d.Normalized();
        }
    }
    return mapDirections;
}
} // namespace

// At the end frame the grown sample stands as the ungrown one: every branch leaves its parent in the direction its
// own placement gives (around the trunk at its azimuth, at its start angle), not all in one shared direction.
TEST(GrowthWizardSampleTest, AtTheEndFrameEveryBranchPointsAsTheUngrownTreesDoes)
{
    CEditorDocumentSysApp sysApp;
    CSysAppScope scope{sysApp};
    sysApp.NewDocument();
    const QString strSample = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../samples/sample_tree.gvm");
    ASSERT_TRUE(sysApp.Document().OpenModelFile(strSample.toStdString(), false)) << sysApp.GetPrintedText();
    CTreeModel& model = sysApp.Document().GetModel();
    model.ComputeSynchronously(1);
    // The trunk: the branch generator directly under the root.
    const CGenerator* pTrunk = nullptr;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator->GetLevel() == 1)
            pTrunk = pGenerator;
    ASSERT_NE(pTrunk, nullptr);
    const std::map<const CNode*, OxaVec3> mapUngrown = BranchDirections(model, pTrunk);
    ASSERT_GT(mapUngrown.size(), 10u);

    CGrowthWizardDialog::Apply(model);
    // A second regeneration with growth on (any edit gives one) finds the branches' growth records kept from the
    // first: they must come out the same.
    for (int nRegeneration = 0; nRegeneration < 2; ++nRegeneration)
    {
        if (nRegeneration > 0)
        {
            // What an edit's full regeneration does before the next computation.
            model.m_pRootNode->InvalidateGeometry();
            model.m_pRootNode->PropagateHierachyValid(false, false);
            for (CGenerator* pGenerator : model.m_vecGenerators)
                CTreeModel::InvalidateGeneratorForRecompute(*pGenerator);
            model.m_bResetBuffers = true;
            model.m_bRecomputePending = true;
        }
        BranchTrianglesAtFrame(model, model.m_sTimelineData.m_uiEndFrame);
        const std::map<const CNode*, OxaVec3> mapGrown = BranchDirections(model, pTrunk);
        EXPECT_GT(mapGrown.size(), mapUngrown.size() * 9 / 10) << nRegeneration;
        size_t nCompared = 0;
        float fWorst = 0.0f;
        for (const auto& [pNode, vecGrown] : mapGrown)
        {
            const auto it = mapUngrown.find(pNode);
            if (it == mapUngrown.end())
                continue;
            ++nCompared;
            fWorst = std::max(fWorst, std::acos(std::clamp(Dot(vecGrown, it->second), -1.0f, 1.0f)) * 57.29578f);
        }
        EXPECT_GT(nCompared, mapUngrown.size() * 9 / 10) << nRegeneration;
        EXPECT_LT(fWorst, 1.0f) << "degrees between a branch's grown and ungrown direction, regeneration "
                                << nRegeneration;
    }
    sysApp.CloseDocument();
}
