// The model's resolution presets, its timeline settings and the root's level-of-detail settings it copies.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "model/CollisionThread.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"

#include <QCoreApplication>
#include <atomic>
#include <thread>

namespace
{
class CBatchSysApp : public CRecordingSysApp
{
    public:
        bool IsBatchMode() override { return true; }
};

class TreeModelViewSettingsTest : public ::testing::Test
{
    protected:
        TreeModelViewSettingsTest()
        {
            CScriptedNode::ResetTemplate();
            m_pBranches = CreateGenerator(&m_model, &m_template);
            m_model.m_vecComputeOrder = {m_pRoot, m_pBranches};
            auto* pNode = new CScriptedNode();
            m_model.m_pRootNode->AddChild(pNode);
            pNode->SetGenerator(m_pBranches);
            m_pBranches->AddNode(pNode);
        }
        ~TreeModelViewSettingsTest() override { CScriptedNode::ResetTemplate(); }

        // A collision pass that runs until it is asked to abort.
        void StartEndlessPass()
        {
            m_bPassStarted = false;
            m_model.GetCollisionThread().SetPass([this](CTreeModel& model) {
                m_bPassStarted = true;
                while (!model.m_bAbortCollision)
                    std::this_thread::yield();
            });
            m_model.StartCollisionThread();
            while (!m_bPassStarted)
                std::this_thread::yield();
        }
        void SetRootValue(const char* szName, int nValue)
        {
            m_pRoot->FindProperty(szName)->SetClampedInt(nValue);
            m_pRoot->RunChangePass();
        }

        CBatchSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CScriptedNode m_template{"template"};
        CTreeModel m_model;
        CGenerator* m_pRoot = m_model.m_vecGenerators.front();
        CGenerator* m_pBranches = nullptr;
        std::atomic<bool> m_bPassStarted{false};
};
} // namespace

TEST_F(TreeModelViewSettingsTest, RaisingAndLoweringStepThroughTheExactPresets)
{
    struct SCase
    {
            float fFrom;
            bool bRaise;
            float fTo;
    };
    const SCase asCases[] = {{0.0f, true, 0.333f},  {0.333f, true, 0.667f},  {0.667f, true, 1.0f},
                             {1.0f, true, 1.0f},    {0.5f, true, 0.5f},      {0.334f, true, 0.334f},
                             {1.0f, false, 0.667f}, {0.667f, false, 0.333f}, {0.333f, false, 0.0f},
                             {0.0f, false, 0.0f},   {0.5f, false, 0.5f}};
    for (const SCase& sCase : asCases)
    {
        m_model.m_fResolution = sCase.fFrom;
        m_model.m_bFullRecompute = false;
        m_sysApp.Clear();
        if (sCase.bRaise)
            m_model.RaiseResolution();
        else
            m_model.LowerResolution();
        EXPECT_EQ(m_model.m_fResolution, sCase.fTo) << sCase.fFrom << " " << sCase.bRaise;
        const bool bChanged = sCase.fTo != sCase.fFrom;
        EXPECT_EQ(m_model.m_bFullRecompute, bChanged) << sCase.fFrom << " " << sCase.bRaise;
        EXPECT_EQ(m_sysApp.GetRedrawAllCount() > 0, bChanged) << sCase.fFrom << " " << sCase.bRaise;
        // Node editing ends and everything is deselected in any case.
        EXPECT_EQ(m_sysApp.CountServiceCalls("SelectAll(0)"), 1);
    }
}

TEST_F(TreeModelViewSettingsTest, SettingTheResolutionStopsARunningPassUnlessTheValueStays)
{
    m_model.m_fResolution = 0.5f;
    StartEndlessPass();
    m_model.SetResolution(0.5f);
    EXPECT_TRUE(m_model.GetCollisionThread().isRunning());
    EXPECT_EQ(m_sysApp.CountServiceCalls("SelectAll(0)"), 0);

    // In batch mode too: the model must not change under the pass.
    m_model.m_bDeferredRedraw = true;
    m_model.SetResolution(0.75f);
    EXPECT_FALSE(m_model.GetCollisionThread().isRunning());
    EXPECT_EQ(m_model.m_fResolution, 0.75f);
    EXPECT_TRUE(m_model.m_bFullRecompute && m_model.m_bResetBuffers && m_model.m_bBuffersDirty);
    EXPECT_FALSE(m_model.m_bDeferredRedraw);
    EXPECT_TRUE(m_model.m_bRecomputePending);
    EXPECT_EQ(m_sysApp.CountServiceCalls("SelectAll(0)"), 1);
    QCoreApplication::processEvents();
}

TEST_F(TreeModelViewSettingsTest, LevelOfDetailSettingsStopThePassAndRebuildOnceWhenTheCountChanges)
{
    SetRootValue("Dynamic LOD:Number", 3);
    EXPECT_EQ(m_model.m_nLodCount, 1) << "disabled levels of detail count as one";
    SetRootValue("Dynamic LOD:Enabled", 1);
    EXPECT_TRUE(m_model.m_bLodEnabled);
    EXPECT_EQ(m_model.m_nLodCount, 3);

    // Switched off behind the model's back, then copied: the pass stops and the buffers are rebuilt once.
    StartEndlessPass();
    m_sysApp.Clear();
    m_pRoot->FindProperty("Dynamic LOD:Enabled")->SetValueWord(0);
    m_model.m_bCollisionPending = false;
    m_model.UpdateLodSettings();
    EXPECT_FALSE(m_model.GetCollisionThread().isRunning());
    EXPECT_EQ(m_model.m_nLodCount, 1);
    EXPECT_EQ(m_sysApp.CountServiceCalls("MakeViewContextCurrent"), 1);
    EXPECT_TRUE(m_model.m_bCollisionPending);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    // The same settings again rebuild nothing.
    m_model.UpdateLodSettings();
    EXPECT_EQ(m_sysApp.CountServiceCalls("MakeViewContextCurrent"), 1);

    // Through the root's settings: switching on and off again rebuilds once each way.
    SetRootValue("Dynamic LOD:Enabled", 1);
    EXPECT_EQ(m_model.m_nLodCount, 3);
    EXPECT_EQ(m_sysApp.CountServiceCalls("MakeViewContextCurrent"), 2);
    SetRootValue("Dynamic LOD:Enabled", 0);
    EXPECT_EQ(m_model.m_nLodCount, 1);
    EXPECT_EQ(m_sysApp.CountServiceCalls("MakeViewContextCurrent"), 3);
    QCoreApplication::processEvents();
}

TEST_F(TreeModelViewSettingsTest, TimelineChangesRegenerateOnlyWhatTheyConcern)
{
    const auto clearMarks = [this]() {
        for (CGenerator* pGenerator : m_model.m_vecGenerators)
            pGenerator->m_bNeedsCompute = false;
        m_model.m_bRecomputePending = false;
        m_sysApp.Clear();
    };

    // A frame of its own, growth off: stored, nothing regenerates, no redraw.
    STimelineData sData = m_model.m_sTimelineData;
    sData.m_uiCurrentFrame = 42;
    sData.m_bForces = true;
    sData.m_fBranchRateGUI = 5.0f;
    sData.m_fLeafRateGUI = 3.0f;
    sData.m_pGrowthCurveRef = nullptr;
    clearMarks();
    m_model.SetTimelineData(sData);
    EXPECT_EQ(m_model.m_sTimelineData.m_uiCurrentFrame, 42u);
    EXPECT_FALSE(m_model.m_sTimelineData.m_bForces);
    EXPECT_FLOAT_EQ(m_model.m_sTimelineData.m_fBranchRate, 0.5f);
    EXPECT_FLOAT_EQ(m_model.m_sTimelineData.m_fLeafRate, 0.05f) << "both rates follow the branch rate setting";
    EXPECT_EQ(m_model.m_sTimelineData.m_fLeafRateGUI, 3.0f);
    EXPECT_NE(m_model.m_sTimelineData.m_pGrowthCurveRef, nullptr) << "the model keeps its own curves";
    EXPECT_FALSE(m_pBranches->m_bNeedsCompute);
    EXPECT_FALSE(m_model.m_bRecomputePending);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 0);

    // A season change: only generators whose nodes follow the timeline, never the root's.
    sData.m_fSeason = 0.5f;
    clearMarks();
    m_model.SetTimelineData(sData);
    EXPECT_TRUE(m_pBranches->m_bNeedsCompute);
    EXPECT_FALSE(m_pRoot->m_bNeedsCompute);
    EXPECT_TRUE(m_model.m_bRecomputePending);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    EXPECT_FALSE(m_model.m_sTimelineData.m_bForces);

    // Growth on: the whole hierarchy regenerates and a sliced computation starts afresh.
    sData.m_bGrowth = true;
    clearMarks();
    m_model.m_bDeferredRedraw = true;
    m_model.m_bFullRecompute = false;
    m_model.SetTimelineData(sData);
    EXPECT_TRUE(m_model.m_bFullRecompute);
    EXPECT_FALSE(m_model.m_bDeferredRedraw);
    EXPECT_TRUE(m_model.m_bRecomputePending);
    EXPECT_FALSE(m_model.m_sTimelineData.m_bForces);

    // The model's own record handed back changes nothing of its settings.
    m_model.SetTimelineData(m_model.m_sTimelineData);
    EXPECT_TRUE(m_model.m_sTimelineData.m_bGrowth);
    EXPECT_EQ(m_model.m_sTimelineData.m_fSeason, 0.5f);
}
