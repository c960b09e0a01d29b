// Preparing a computed tree for export: the export geometry build (passes, order of the contributions,
// collision records), the wind level scales and the culling of overlapping proxies.
#include "GeometryScriptedNode.h"
#include "ProgressRecordingSysApp.h"
#include "TestGeneratorList.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/CollisionThread.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Logs the OpenGL requests: the visibility renders ask for the context first.
class CExportBuildSysApp : public CProgressRecordingSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
        void MakeOpenGLCurrent() override
        {
            if (m_pEvents != nullptr)
                m_pEvents->push_back("gl");
        }

        std::vector<std::string>* m_pEvents = nullptr;
};

// A force that logs its contributions as "force@<level>".
class CExportBuildForce : public CForceObject
{
    public:
        CExportBuildForce(CTreeModel* pModel, std::vector<std::string>& vecEvents)
            : CForceObject(pModel), m_vecEvents(vecEvents)
        {
        }
        void AddToGeometry(CTreeGeometry& geometry) override
        {
            m_vecEvents.push_back("force@" + std::to_string(geometry.CurrentLod));
        }
        std::vector<std::string>& m_vecEvents;
};

class TreeModelExportBuildTest : public ::testing::Test
{
    protected:
        TreeModelExportBuildTest()
        {
            CScriptedNode::ResetTemplate();
            // The new model's root settings restored and culled already: only the test's own calls count.
            m_sysApp.m_vecLog.clear();
            m_sysApp.m_pEvents = &m_vecEvents;
            m_model.m_nLodCount = 3;
            m_model.m_bLodEnabled = true;
            m_model.m_bLodDirty = true;
            m_model.m_bLodComputedOnce = true;
            const float afBounds[6] = {-1, -1, 0, 1, 1, 2};
            std::copy(afBounds, afBounds + 6, m_model.m_sStatistics[0].m_afBounds);
        }
        ~TreeModelExportBuildTest() override
        {
            ClearGenerators();
            CScriptedNode::ResetTemplate();
        }

        // Takes the test's generators out of the model and drops them and the nodes.
        void ClearGenerators()
        {
            m_generators.Clear();
            m_vecNodes.clear();
        }

        CGenerator& AddGenerator(CScriptedNode& templateNode, int nLevel)
        {
            return m_generators.Add(templateNode, nLevel);
        }
        CGeometryScriptedNode& AddNode(const std::string& strLabel, OxaDisplayObject* pParent = nullptr)
        {
            m_vecNodes.push_back(std::make_unique<CGeometryScriptedNode>(strLabel));
            CGeometryScriptedNode& node = *m_vecNodes.back();
            node.m_pEventLog = &m_vecEvents;
            if (pParent != nullptr)
                pParent->AddChild(&node);
            return node;
        }
        // A batched generator whose batched node is labelled; the generator owns that node.
        CGeometryScriptedNode& AddBatchedGenerator(const std::string& strLabel)
        {
            CGenerator& generator = AddGenerator(m_batchedTemplate, 1);
            auto* pBatch = new CGeometryScriptedNode(strLabel);
            pBatch->m_pEventLog = &m_vecEvents;
            generator.m_pBatchedTemplate = pBatch;
            return *pBatch;
        }

        SExportSettings GameSettings(int nGroupingLod) const
        {
            SExportSettings sSettings;
            sSettings.GameExport = true;
            sSettings.GroupingLod = nGroupingLod;
            return sSettings;
        }

        CExportBuildSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CScriptedNode m_template{"template"};
        CScriptedNode m_batchedTemplate{"batched template"};
        CTestGeneratorList m_generators{m_model};
        std::vector<std::unique_ptr<CGeometryScriptedNode>> m_vecNodes;
        std::vector<std::string> m_vecEvents;
};

bool IsLastCullOn(const CScriptedNode& node)
{
    return !node.m_vecCollisionCalls.empty() && node.m_vecCollisionCalls.back() == "SetCulled(1)";
}
} // namespace

TEST_F(TreeModelExportBuildTest, WithoutLevelGroupingOnePassAtTheFullTree)
{
    CGeometryScriptedNode& node = AddNode("node", m_model.m_pRootNode);
    for (const SExportSettings& sSettings : {SExportSettings(), GameSettings(0)})
    {
        m_vecEvents.clear();
        CTreeGeometry geometry(&m_model, sSettings);
        geometry.CurrentLod = 7;
        m_model.BuildGeometry(geometry);
        EXPECT_EQ(m_vecEvents, std::vector<std::string>{"node@0"}) << sSettings.GameExport; // no visibility render
        EXPECT_EQ(geometry.CurrentLod, 0);
        EXPECT_TRUE(m_model.m_bLodDirty);
    }
    EXPECT_TRUE(node.m_vecLodCalls.empty());
}

TEST_F(TreeModelExportBuildTest, GroupedLevelsRunOcclusionThenLevelsThenOnePassPerLevel)
{
    m_batchedTemplate.m_bIsBatched = true;
    CGenerator& branches = AddGenerator(m_template, 1);
    CGeometryScriptedNode& first = AddNode("a", m_model.m_pRootNode);
    first.m_nGeometryType = 0;
    branches.m_vecNodes.push_back(&first);
    AddNode("b", m_model.m_pRootNode);
    AddNode("c", &first);
    AddBatchedGenerator("batch");
    AddBatchedGenerator("hidden batch");
    m_generators.Back().SetHidden(true);
    m_model.m_vecForces.push_back(new CExportBuildForce(&m_model, m_vecEvents));

    CTreeGeometry geometry(&m_model, GameSettings(1));
    m_model.BuildGeometry(geometry);
    std::vector<std::string> vecExpected = {"gl", "gl", "a:lod 0", "a:lod 1", "a:lod 2"};
    for (int nLod = 0; nLod < 3; ++nLod)
        for (const char* szName : {"a", "b", "c", "batch", "force"})
            vecExpected.push_back(std::string(szName) + "@" + std::to_string(nLod));
    EXPECT_EQ(m_vecEvents, vecExpected);
    EXPECT_EQ(geometry.CurrentLod, 2);
}

TEST_F(TreeModelExportBuildTest, CollisionObjectsAreAddedOnceAfterThePasses)
{
    CCollisionObject* pSphere = CreateCollisionObject(&m_model);
    pSphere->SetTranslation(OxaVec3(1, 2, 3));
    pSphere->FindProperty("Collision object:User data")->SetString("sphere data");
    CCollisionObject* pCapsule = CreateCollisionObject(&m_model);
    pCapsule->FindProperty("Collision object:Type")->SetClampedInt(1);
    pCapsule->FindProperty("Collision object:Radius")->SetAsFloat(2.0);
    pCapsule->SetTranslation(OxaVec3(4, 0, 0));
    pCapsule->SetRotation(OxaVec4(1, 0, 0, -90)); // local Z along world +Y
    AddNode("node", m_model.m_pRootNode);

    for (const int nLods : {3, 0})
    {
        m_model.m_nLodCount = nLods;
        m_vecEvents.clear();
        CTreeGeometry geometry(&m_model, GameSettings(1));
        m_model.BuildGeometry(geometry);
        EXPECT_EQ(std::count(m_vecEvents.begin(), m_vecEvents.end(), "node@0"), nLods > 0 ? 1 : 0) << nLods;
        ASSERT_EQ(geometry.CollisionObjects.size(), 2u) << nLods;
        const STreeGeometryCollision& sSphere = geometry.CollisionObjects[0];
        EXPECT_EQ(sSphere.Type, 0);
        EXPECT_EQ(std::vector<float>(sSphere.Pos1, sSphere.Pos1 + 3), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(std::vector<float>(sSphere.Pos2, sSphere.Pos2 + 3), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(sSphere.Radius, 5.0f);
        EXPECT_EQ(sSphere.UserData, "sphere data");
        const STreeGeometryCollision& sCapsule = geometry.CollisionObjects[1];
        EXPECT_EQ(sCapsule.Type, 1);
        EXPECT_EQ(sCapsule.Radius, 2.0f);
        const float afEnd[3] = {4, 10, 0};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(sCapsule.Pos1[i], i == 0 ? 4.0f : 0.0f, 1e-5f);
            EXPECT_NEAR(sCapsule.Pos2[i], afEnd[i], 1e-4f);
        }
    }
}

TEST_F(TreeModelExportBuildTest, ARunningCollisionPassIsWaitedForNotAborted)
{
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bSawAbort{false};
    std::atomic<bool> bFinished{false};
    m_model.GetCollisionThread().SetPass([&](CTreeModel& model) {
        bStarted = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bSawAbort = model.m_bAbortCollision.load();
        bFinished = true;
    });
    m_model.StartCollisionThread();
    while (!bStarted)
        std::this_thread::yield();
    CTreeGeometry geometry(&m_model, SExportSettings());
    m_model.BuildGeometry(geometry);
    EXPECT_TRUE(bFinished);
    EXPECT_FALSE(bSawAbort);
    QCoreApplication::processEvents(); // the pass's finishing step
}

TEST_F(TreeModelExportBuildTest, WindScalesWithoutNodesOrTrunk)
{
    m_model.m_sWindConfig.Type = eWindTypeLegacyBest;
    m_model.m_sWindConfig.Legacy.MaxBranchLength = 7.0f;
    m_model.m_bWindScalesNeeded = true;
    m_model.ComputeWindLevelScales();
    const SWindConfig& sConfig = m_model.m_sWindConfig;
    EXPECT_EQ(std::vector<float>(sConfig.Legacy.FrondStyleBranchAnchor, sConfig.Legacy.FrondStyleBranchAnchor + 3),
              (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(sConfig.Legacy.MaxBranchLength, 1.0f);
    EXPECT_EQ(sConfig.ActiveCommon, &sConfig.Legacy.Common);
    EXPECT_EQ(std::vector<float>(m_model.m_afWindLevelScales, m_model.m_afWindLevelScales + 4),
              (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(m_model.m_fWindLeafScale, 0.0f); // not replaced
    EXPECT_FALSE(m_model.m_bWindScalesNeeded);
}

TEST_F(TreeModelExportBuildTest, WindScalesGoToTheBlockOfTheWindType)
{
    CGeometryScriptedNode& trunk = AddNode("trunk", m_model.m_pRootNode);
    trunk.m_fnCollectWindExtents = [](CGeometryScriptedNode&, OxaVec3& vecSum, int& nTrunks, float* pLevels,
                                      float& fLeaf) {
        vecSum += OxaVec3(2, 4, 6);
        nTrunks += 2;
        pLevels[0] = std::max(pLevels[0], 5.0f);
        pLevels[2] = std::max(pLevels[2], 3.0f);
        fLeaf = std::max(fLeaf, 0.25f);
    };
    m_batchedTemplate.m_bIsBatched = true;
    AddBatchedGenerator("batch").m_fBatchedLeafScale = 0.75f;

    for (const int nType : {int(eWindTypeLegacyPalm), int(eWindTypeGames), int(eWindTypeVfx), int(eWindTypeNone)})
    {
        InitWindConfig(m_model.m_sWindConfig, nType);
        m_model.m_bWindScalesNeeded = true;
        m_model.ComputeWindLevelScales();
        const SWindConfig& sConfig = m_model.m_sWindConfig;
        EXPECT_FALSE(m_model.m_bWindScalesNeeded) << nType;
        EXPECT_EQ(std::vector<float>(m_model.m_afWindLevelScales, m_model.m_afWindLevelScales + 4),
                  (std::vector<float>{5, 1, 3, 1}));
        EXPECT_EQ(m_model.m_fWindLeafScale, 0.75f);
        const SWindCommon* pExpected = nullptr;
        if (nType == eWindTypeLegacyPalm)
        {
            EXPECT_EQ(std::vector<float>(sConfig.Legacy.FrondStyleBranchAnchor,
                                         sConfig.Legacy.FrondStyleBranchAnchor + 3),
                      (std::vector<float>{1, 2, 3}));
            EXPECT_EQ(sConfig.Legacy.MaxBranchLength, 5.0f);
            pExpected = &sConfig.Legacy.Common;
        }
        else if (nType == eWindTypeGames)
        {
            EXPECT_EQ(std::vector<float>(sConfig.Games.BoundsMin, sConfig.Games.BoundsMin + 3),
                      (std::vector<float>{-1, -1, 0}));
            EXPECT_EQ(std::vector<float>(sConfig.Games.BoundsMax, sConfig.Games.BoundsMax + 3),
                      (std::vector<float>{1, 1, 2}));
            pExpected = &sConfig.Games.Common;
        }
        else if (nType == eWindTypeVfx)
        {
            EXPECT_EQ(std::vector<float>(sConfig.Vfx.LevelSizes, sConfig.Vfx.LevelSizes + 4),
                      (std::vector<float>{5, 1, 3, 1}));
            pExpected = &sConfig.Vfx.Common;
        }
        else
        {
            // No wind: nothing written.
            EXPECT_EQ(sConfig.Legacy.FrondStyleBranchAnchor[0], 0.0f);
            EXPECT_EQ(sConfig.Vfx.LevelSizes[0], 0.0f);
        }
        EXPECT_EQ(sConfig.ActiveCommon, pExpected) << nType;
    }
}

TEST_F(TreeModelExportBuildTest, ProxiesCullSmallerOverlappingOnesLargestFirst)
{
    struct SProxy
    {
            float m_fSize;
            float m_fX;
            float m_fRadius;
    };
    struct SCase
    {
            const char* m_szName;
            std::vector<SProxy> m_vecProxies; // in scene order
            std::vector<bool> m_vecCulled;
    };
    const SCase aCases[] = {
        // 3 overlaps 2 and 2 overlaps 1, 3 does not overlap 1: 2 alone goes.
        {"chain", {{1, 4, 1.5f}, {2, 2, 1.5f}, {3, 0, 1.5f}}, {false, true, false}},
        {"touching spheres", {{1, 0, 1}, {2, 2, 1}}, {false, false}},
        // Equal sizes keep the scene order: the first one wins, run after run.
        {"tie", {{2, 0, 1}, {2, 1, 1}}, {false, true}},
    };
    m_template.m_bIsProxy = true;
    for (const SCase& c : aCases)
    {
        ClearGenerators();
        CGenerator& proxies = AddGenerator(m_template, 1);
        for (const SProxy& sProxy : c.m_vecProxies)
        {
            CGeometryScriptedNode& node = AddNode("proxy");
            node.m_fProxyHeight = sProxy.m_fSize;
            node.m_fProxyRadius = sProxy.m_fRadius;
            node.m_vecPos = OxaVec3(sProxy.m_fX, 0, 0);
            node.SetState(CNode::c_uiStateValidPosition, true);
            proxies.m_vecNodes.push_back(&node);
        }
        for (int nRun = 0; nRun < 2; ++nRun)
        {
            m_model.CullProxies();
            for (size_t i = 0; i < c.m_vecCulled.size(); ++i)
                EXPECT_EQ(IsLastCullOn(*m_vecNodes[i]), c.m_vecCulled[i]) << c.m_szName << " " << i;
        }
    }
}

TEST_F(TreeModelExportBuildTest, ProxiesThatCannotTakePartStayCulledAndBlockNone)
{
    m_template.m_bIsProxy = true;
    CGenerator& proxies = AddGenerator(m_template, 1);
    const auto addProxy = [&](float fSize, float fX) -> CGeometryScriptedNode& {
        CGeometryScriptedNode& node = AddNode("proxy");
        node.m_fProxyHeight = fSize;
        node.m_fProxyRadius = 1.0f;
        node.m_vecPos = OxaVec3(fX, 0, 0);
        node.SetState(CNode::c_uiStateValidPosition, true);
        proxies.m_vecNodes.push_back(&node);
        return node;
    };
    CGeometryScriptedNode& invalid = addProxy(10, 0);
    invalid.SetState(CNode::c_uiStateValidPosition, false);
    CGeometryScriptedNode& deleted = addProxy(9, 0.5f);
    deleted.SetState(CNode::c_uiStateDeleted, true);
    CGeometryScriptedNode& generationCulled = addProxy(8, 1);
    generationCulled.SetCulledByGeneration(true);
    CGeometryScriptedNode& small = addProxy(1, 1.5f);
    m_sysApp.Clear();
    m_model.CullProxies();
    EXPECT_TRUE(IsLastCullOn(invalid) && IsLastCullOn(deleted) && IsLastCullOn(generationCulled));
    EXPECT_FALSE(IsLastCullOn(small));
    // Skipped proxies take no progress step.
    EXPECT_EQ(m_sysApp.m_vecLog,
              (std::vector<std::string>{"Begin Culling Proxies 4 1", "Step 3 Pass 3 of 4", "End"}));
    EXPECT_TRUE(m_model.m_bResetBuffers && m_model.m_bBuffersDirty);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
}

TEST_F(TreeModelExportBuildTest, ARefusedProgressStepLeavesEveryProxyCulled)
{
    m_template.m_bIsProxy = true;
    CGenerator& proxies = AddGenerator(m_template, 1);
    for (int i = 0; i < 3; ++i)
    {
        CGeometryScriptedNode& node = AddNode("proxy");
        node.m_fProxyHeight = static_cast<float>(3 - i);
        node.m_vecPos = OxaVec3(10.0f * static_cast<float>(i), 0, 0); // far apart: all would survive
        node.SetState(CNode::c_uiStateValidPosition, true);
        proxies.m_vecNodes.push_back(&node);
    }
    m_sysApp.m_nRefuseStep = 2;
    m_model.CullProxies();
    for (const auto& pNode : m_vecNodes)
        EXPECT_TRUE(IsLastCullOn(*pNode));
    EXPECT_EQ(m_sysApp.m_vecLog, (std::vector<std::string>{"Begin Culling Proxies 3 1", "Step 0 Pass 0 of 3",
                                                                "Step 1 Pass 1 of 3", "End"}));
}
