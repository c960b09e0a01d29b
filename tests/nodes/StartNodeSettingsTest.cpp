// The root node's model-wide settings: how values reach the model, the buttons, the pane's rows, the tree window's
// switches, the scaling of the scene and the user data for exporters.
#include "ProgressRecordingSysApp.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/SdkUserData.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>

namespace
{
class StartNodeSettingsTest : public ::testing::Test
{
    protected:
        StartNodeSettingsTest() { m_sysApp.m_vecLog.clear(); }

        OxaProperty* Property(const char* szName) const { return m_pGenerator->FindProperty(szName); }
        OxaProperty* Record(int nRecord) const { return m_pGenerator->GetDerivedProperties()[nRecord]; }
        const std::vector<OxaProperty*>& Properties() const { return m_pGenerator->GetDerivedProperties(); }
        // The effective "Leaf Collision:Automatic" as the node reads it.
        void SetAutomatic(int nMode) { m_root.m_pPropertyValues[CStartNode::eRecordLeafAutomatic].nValue = nMode; }
        void SetReal(int nRecord, float fValue) { m_root.SetPropertyInt(nRecord, std::bit_cast<int32_t>(fValue)); }
        bool Logged(const char* szBegin) const
        {
            return std::any_of(m_sysApp.m_vecLog.begin(), m_sysApp.m_vecLog.end(),
                               [szBegin](const std::string& str) { return str.rfind(szBegin, 0) == 0; });
        }
        // A collision start while a recompute is owed asks for a redraw and nothing else: each start counts one.
        int CountCollisionStarts(const std::function<void()>& fnAction)
        {
            m_model.m_bRecomputePending = true;
            m_sysApp.Clear();
            fnAction();
            return m_sysApp.GetRedrawAllCount();
        }
        void Reset()
        {
            m_sysApp.Clear();
            m_sysApp.m_vecLog.clear();
        }

        CProgressRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CStartNode& m_root = *m_model.m_pRootNode;
        CGenerator* m_pGenerator = m_model.m_pRootNode->GetGenerator();
};
} // namespace

TEST_F(StartNodeSettingsTest, TheLeafCollisionButtonsFollowTheAutomaticMode)
{
    struct SCase
    {
            int nAutomatic;
            bool bCull;
            bool bSpread;
    };
    // None, Cull, Spread, Spread then cull, Cull then spread.
    const SCase asCases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {4, true, true}};
    for (const SCase& sCase : asCases)
    {
        SetAutomatic(sCase.nAutomatic);
        EXPECT_EQ(
            CountCollisionStarts([&] { m_root.PerformAction(Record(CStartNode::eRecordLeafCull), Properties()); }),
            sCase.bCull ? 1 : 0)
            << sCase.nAutomatic;
        EXPECT_EQ(
            CountCollisionStarts([&] { m_root.PerformAction(Record(CStartNode::eRecordLeafSpreadOut), Properties()); }),
            sCase.bSpread ? 1 : 0)
            << sCase.nAutomatic;
        // Changing the tolerance (the spread factor) starts a pass in a mode that culls (spreads).
        EXPECT_EQ(CountCollisionStarts([&] { SetReal(CStartNode::eRecordLeafCullTolerance, 0.7f); }),
                  sCase.bCull ? 1 : 0)
            << sCase.nAutomatic;
        EXPECT_EQ(m_model.m_fLeafCullTolerance, 0.7f);
        EXPECT_EQ(CountCollisionStarts([&] { SetReal(CStartNode::eRecordLeafSpreadFactor, 1.5f); }),
                  sCase.bSpread ? 1 : 0)
            << sCase.nAutomatic;
        EXPECT_EQ(m_model.m_fLeafSpreadFactor, 1.5f);
    }

    // The other buttons restore, or cull the proxies; pressed on the generator they reach the node.
    const std::pair<int, const char*> aButtons[] = {{CStartNode::eRecordLeafRestoreCulled, "Begin Restoring culled"},
                                                    {CStartNode::eRecordLeafRestoreSpread, "Begin Restoring leaf"},
                                                    {CStartNode::eRecordProxyCull, "Begin Culling Proxies"},
                                                    {CStartNode::eRecordProxyRestoreCulled, "Begin Restoring Proxies"}};
    for (const auto& [nRecord, szLogged] : aButtons)
    {
        EXPECT_TRUE(m_root.IsActionTarget(Record(nRecord), Properties())) << nRecord;
        EXPECT_TRUE(m_pGenerator->IsActionProperty(Record(nRecord))) << nRecord;
        Reset();
        Record(nRecord)->SetInt(Record(nRecord)->GetInt() == 0 ? 1 : 0);
        EXPECT_TRUE(Logged(szLogged)) << nRecord;
    }
    EXPECT_TRUE(m_root.IsActionTarget(Property("Rules:Edit script..."), Properties()));
    EXPECT_FALSE(m_root.IsActionTarget(Property("Leaf Collision:Enabled"), Properties()));
    EXPECT_FALSE(m_root.IsActionTarget(nullptr, Properties()));
}

TEST_F(StartNodeSettingsTest, LeafCollisionSettingsRestoreWhatCollisionDid)
{
    // Switching on only stores; switching off restores culled leaves and positions.
    m_root.SetPropertyInt(CStartNode::eRecordLeafCollisionEnabled, 1);
    EXPECT_TRUE(m_model.m_bLeafCollision);
    EXPECT_TRUE(m_sysApp.m_vecLog.empty());
    m_root.SetPropertyInt(CStartNode::eRecordLeafCollisionEnabled, 0);
    EXPECT_FALSE(m_model.m_bLeafCollision);
    EXPECT_TRUE(Logged("Begin Restoring culled leaves"));
    EXPECT_TRUE(Logged("Begin Restoring leaf positions"));
    // The same value again does nothing.
    Reset();
    m_root.SetPropertyInt(CStartNode::eRecordLeafCollisionEnabled, 0);
    EXPECT_TRUE(m_sysApp.m_vecLog.empty());

    // The mode and the style restore, then store.
    for (const int nRecord : {CStartNode::eRecordLeafAutomatic, CStartNode::eRecordLeafCollisionStyle})
    {
        Reset();
        m_root.SetPropertyInt(nRecord, 1);
        EXPECT_TRUE(Logged("Begin Restoring culled leaves")) << nRecord;
        EXPECT_TRUE(Logged("Begin Restoring leaf positions")) << nRecord;
    }
    EXPECT_EQ(m_model.m_eLeafCollisionAutomatic, 1);
    EXPECT_EQ(m_model.m_eLeafCollisionStyle, 1);

    // A test setting changed while leaf collision is on starts it over: restored, and on again.
    m_root.m_pPropertyValues[CStartNode::eRecordLeafCollisionEnabled].nValue = 1;
    m_model.m_bLeafCollision = true;
    for (const int nRecord :
         {CStartNode::eRecordLeafViewBased, CStartNode::eRecordLeafCollisionTest, CStartNode::eRecordLeafCullSiblings})
    {
        Reset();
        m_root.SetPropertyInt(nRecord, 1);
        EXPECT_TRUE(Logged("Begin Restoring culled leaves")) << nRecord;
        EXPECT_TRUE(m_model.m_bLeafCollision) << nRecord;
    }
    m_root.m_pPropertyValues[CStartNode::eRecordLeafCollisionEnabled].nValue = 0;
    Reset();
    m_root.SetPropertyInt(CStartNode::eRecordLeafViewBased, 0);
    EXPECT_TRUE(m_sysApp.m_vecLog.empty());
}

TEST_F(StartNodeSettingsTest, ProxyCollisionAndGeometryStyles)
{
    m_root.SetPropertyInt(CStartNode::eRecordProxyAutomatic, 1);
    EXPECT_TRUE(m_model.m_bProxyCollisionAutomatic);
    EXPECT_TRUE(Logged("Begin Culling Proxies"));
    Reset();
    m_root.SetPropertyInt(CStartNode::eRecordProxyAutomatic, 0);
    EXPECT_FALSE(m_model.m_bProxyCollisionAutomatic);
    EXPECT_TRUE(Logged("Begin Restoring Proxies"));
    // The scale culls at once without automatic culling, and starts a pass with it.
    Reset();
    m_model.m_bRecomputePending = false;
    SetReal(CStartNode::eRecordProxyScale, 2.0f);
    EXPECT_EQ(m_model.m_fProxyCollisionScale, 2.0f);
    EXPECT_TRUE(Logged("Begin Culling Proxies"));
    m_root.m_pPropertyValues[CStartNode::eRecordProxyAutomatic].nValue = 1;
    EXPECT_EQ(CountCollisionStarts([&] { SetReal(CStartNode::eRecordProxyScale, 3.0f); }), 1);

    Reset();
    m_model.m_bFullRecompute = false;
    m_root.SetPropertyInt(CStartNode::eRecordGeometryLeaves, 1);
    EXPECT_TRUE(m_model.m_bQuadLeaves);
    EXPECT_EQ(m_model.m_vecLeafQuadCorners, std::vector<int32_t>({0, 1, 2, 3}));
    EXPECT_TRUE(m_model.m_bFullRecompute);
    EXPECT_EQ(m_sysApp.CountServiceCalls("ScheduleMeshPaneRefresh(1)"), 1);
    m_root.SetPropertyInt(CStartNode::eRecordGeometryLeaves, 0);
    EXPECT_TRUE(m_model.m_vecLeafQuadCorners.empty());
    m_root.SetPropertyInt(CStartNode::eRecordGeometryBranches, 1);
    EXPECT_TRUE(m_model.m_bQuadBranches);
    m_model.m_bRecomputePending = false;
    m_root.SetState(CNode::c_uiStatePlacementDirty, false);
    m_root.SetPropertyInt(CStartNode::eRecordGeometrySubdivision, 1);
    EXPECT_TRUE(m_model.m_bQuadSubdivision);
    EXPECT_TRUE(m_model.m_bRecomputePending);
    EXPECT_TRUE(m_root.TestState(CNode::c_uiStatePlacementDirty));
    EXPECT_EQ(m_sysApp.CountServiceCalls("ScheduleMeshPaneRefresh(1)"), 4);
    m_root.SetPropertyInt(CStartNode::eRecordVertexColorsCompute, 1);
    EXPECT_TRUE(m_model.m_bComputeVertexColors);
    // A new model's root computes no vertex colours.
    CTreeModel fresh;
    EXPECT_FALSE(fresh.m_bComputeVertexColors);
}

TEST_F(StartNodeSettingsTest, RandomizingWithASeedActsOnlyOnAChange)
{
    CGenerator* pBranches = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
    OxaProperty* pSeed = pBranches->FindProperty("Random Seeds:Generation");
    OxaProperty* pWithSeed = Property("Global:Randomize with seed");
    const auto countRandomized = [this]() {
        const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
        return std::count_if(vecSteps.begin(), vecSteps.end(),
                             [](const CRecordingSysApp::SUndoStep& s) { return s.m_strDescription == "randomize"; });
    };

    // 0 changes nothing.
    const int nBefore = pSeed->GetInt();
    pWithSeed->SetClampedInt(1);
    m_pGenerator->RunChangePass();
    pWithSeed->SetClampedInt(0);
    m_sysApp.Clear();
    m_pGenerator->RunChangePass();
    EXPECT_EQ(countRandomized(), 0);

    // A change re-seeds every generator from the C library with that seed, reproducibly.
    pWithSeed->SetClampedInt(7);
    m_pGenerator->RunChangePass();
    EXPECT_EQ(countRandomized(), 2 + 1) << "both generators and the root node";
    EXPECT_EQ(m_sysApp.CountServiceCalls("MarkActiveTreeWindow"), 1);
    const int nSeven = pSeed->GetInt();
    pWithSeed->SetClampedInt(8);
    m_pGenerator->RunChangePass();
    EXPECT_NE(pSeed->GetInt(), nSeven);
    pWithSeed->SetClampedInt(7);
    m_pGenerator->RunChangePass();
    EXPECT_EQ(pSeed->GetInt(), nSeven);
    (void)nBefore;

    // A full refresh of the root's values hands it the same 7: nothing is re-seeded.
    m_sysApp.Clear();
    pSeed->SetClampedInt(nSeven + 1);
    m_pGenerator->ComputeNodePropertyValues(&m_root, false, true);
    EXPECT_EQ(countRandomized(), 0);
    EXPECT_EQ(pSeed->GetInt(), nSeven + 1);
    EXPECT_TRUE(m_sysApp.GetConfirmRequests().empty());
}

TEST_F(StartNodeSettingsTest, RowsAreEnabledWithTheirSwitches)
{
    const auto setSwitch = [this](int nRecord, bool bOn) { Record(nRecord)->SetValueWord(bOn ? 1u : 0u); };
    const int anLodRows[] = {
        CStartNode::eRecordLodPreviewStyle, CStartNode::eRecordLodCount,           CStartNode::eRecordLodNear,
        CStartNode::eRecordLodFar,          CStartNode::eRecordLodTransitionRange, CStartNode::eRecordLodBillboardStart,
        CStartNode::eRecordLodBillboardEnd, CStartNode::eRecordLodScreenAreaScale, CStartNode::eRecordMakeBillboards};
    const int anCollisionRows[] = {CStartNode::eRecordLeafCullTolerance, CStartNode::eRecordLeafCull,
                                   CStartNode::eRecordLeafSpreadOut,     CStartNode::eRecordLeafRestoreCulled,
                                   CStartNode::eRecordLeafSpreadFactor,  CStartNode::eRecordLeafAutomatic,
                                   CStartNode::eRecordLeafRestoreSpread, CStartNode::eRecordLeafCollisionStyle,
                                   CStartNode::eRecordLeafCollisionTest, CStartNode::eRecordLeafViewBased};
    for (const bool bOn : {false, true})
    {
        setSwitch(CStartNode::eRecordLodEnabled, bOn);
        setSwitch(CStartNode::eRecordMakeBillboards, false);
        setSwitch(CStartNode::eRecordLeafCollisionEnabled, bOn);
        setSwitch(CStartNode::eRecordFileEmbedGeometry, bOn);
        Record(CStartNode::eRecordLeafCullSiblings)->SetEnabled(false);
        Record(CStartNode::eRecordLowDetailNavigation)->SetEnabled(false);
        m_root.ConfigureGeneratorProperties(Properties());
        for (const int nRecord : anLodRows)
            EXPECT_EQ(Record(nRecord)->IsEnabled(), bOn) << nRecord;
        for (const int nRecord : anCollisionRows)
            EXPECT_EQ(Record(nRecord)->IsEnabled(), bOn) << nRecord;
        // Billboard rows need both switches.
        EXPECT_FALSE(Record(CStartNode::eRecordHorizontalBillboard)->IsEnabled());
        EXPECT_FALSE(Record(CStartNode::eRecordBillboardAtlasSize)->IsEnabled());
        EXPECT_EQ(Record(CStartNode::eRecordFileComputeAoOnLoad)->IsEnabled(), !bOn);
        EXPECT_FALSE(Record(CStartNode::eRecordLeafCullSiblings)->IsEnabled()) << "not touched";
        EXPECT_TRUE(Record(CStartNode::eRecordLowDetailNavigation)->IsEnabled());
    }
    setSwitch(CStartNode::eRecordMakeBillboards, true);
    m_root.ConfigureGeneratorProperties(Properties());
    EXPECT_TRUE(Record(CStartNode::eRecordHorizontalBillboard)->IsEnabled());
    EXPECT_TRUE(Record(CStartNode::eRecordBillboardAtlasSize)->IsEnabled());
}

TEST_F(StartNodeSettingsTest, ThePaneShowsOnlyTheSettingsNotChangedElsewhere)
{
    const char* const aszHidden[] = {
        "Lightmap:World units scale", "File:Compute AO on load",         "Level of Detail:Transition range",
        "Compile:Make billboards",    "Compile:Horizontal billboard",    "Compile:Billboard atlas size",
        "Rules:Edit script...",       "Global:Randomize with seed",      "Level of Detail:Near",
        "Leaf Collision:Enabled",     "Interactive Degradation:Enabled", "File:Use compression"};
    for (const char* szName : aszHidden)
    {
        ASSERT_NE(Property(szName), nullptr) << szName;
        EXPECT_FALSE(m_root.IsGeneratorPropertyVisible(Property(szName), Properties(), false, true)) << szName;
    }
    const char* const aszShown[] = {"Generation:Geometry:Branches/Caps",
                                    "Shape:Radius",
                                    "Subdivision:Level",
                                    "Dynamic LOD:Number",
                                    "Grovanith SDK:User data",
                                    "Lightmap:Target resolution",
                                    "Lightmap:Display multiplier",
                                    "Vertex Color:Red",
                                    "Proxy Collision:Scale",
                                    "Compute Flags:Vertex colors"};
    for (const char* szName : aszShown)
    {
        ASSERT_NE(Property(szName), nullptr) << szName;
        EXPECT_TRUE(m_root.IsGeneratorPropertyVisible(Property(szName), Properties(), false, true)) << szName;
    }
    // Names are compared case-sensitively.
    OxaProperty other(OxaProperty::eTypeBoolean);
    other.SetName("leaf collision:Enabled");
    EXPECT_TRUE(m_root.IsGeneratorPropertyVisible(&other, Properties(), false, true));
    other.SetName("Custom APEX setting");
    EXPECT_FALSE(m_root.IsGeneratorPropertyVisible(&other, Properties(), false, true));
}

TEST_F(StartNodeSettingsTest, ScalingTheSceneScalesSizesAndDistancesButNotTheRadius)
{
    auto* pSize = dynamic_cast<CSplineProperty*>(Property("Generation:Size scalar"));
    ASSERT_NE(pSize, nullptr);
    pSize->SetValue(1.5f);
    Property("Shape:Sink")->SetAsFloat(0.75);
    const float fRadius = static_cast<float>(Property("Shape:Radius")->GetFloat());
    const char* const aszDistances[] = {"Level of Detail:Near", "Level of Detail:Far",
                                        "Level of Detail:Billboard start", "Level of Detail:Billboard end"};
    float afBefore[4];
    for (int i = 0; i < 4; ++i)
        afBefore[i] = static_cast<float>(Property(aszDistances[i])->GetFloat());
    m_root.ScaleOffsetEdits("Arbitrary scene scale", 2.0f);
    EXPECT_FLOAT_EQ(pSize->m_fValue, 3.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Property("Shape:Sink")->GetFloat()), 1.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(Property(aszDistances[i])->GetFloat()), 2.0f * afBefore[i]) << i;
    EXPECT_FLOAT_EQ(static_cast<float>(Property("Shape:Radius")->GetFloat()), fRadius);
}

TEST_F(StartNodeSettingsTest, TheWindowsSwitchesApplyAtOnce)
{
    m_root.ToggleLodEnabled();
    EXPECT_TRUE(m_model.m_bLodEnabled);
    EXPECT_FALSE(m_pGenerator->IsDirty());
    m_root.ToggleLodEnabled();
    EXPECT_FALSE(m_model.m_bLodEnabled);

    m_root.SetInteractiveDegradation(true);
    EXPECT_TRUE(m_model.m_bDegradationEnabled);
    EXPECT_TRUE(Property("Interactive Degradation:Enabled")->GetClampedBool());
    m_root.SetInteractiveDegradation(true);
    EXPECT_TRUE(Property("Interactive Degradation:Enabled")->GetClampedBool());
    m_root.ToggleInteractiveDegradation();
    EXPECT_FALSE(m_model.m_bDegradationEnabled);
    m_root.SetLowDetailNavigation(true);
    EXPECT_TRUE(m_model.m_bLowDetailNavigationEnabled);
    EXPECT_TRUE(m_model.m_bResetBuffers && m_model.m_bBuffersDirty);

    // A root without its generator's settings ignores them.
    CStartNode loose;
    loose.ToggleLodEnabled();
    loose.SetInteractiveDegradation(true);
    loose.SetLowDetailNavigation(true);
    loose.ToggleInteractiveDegradation();

    // Growth starts without leaf collision.
    Property("Leaf Collision:Enabled")->SetValueWord(1);
    m_root.SetDefaultGrowthCurves(Properties(), false, 0);
    EXPECT_FALSE(Property("Leaf Collision:Enabled")->GetClampedBool());
}

TEST_F(StartNodeSettingsTest, UserDataComesOnlyFromTheRoot)
{
    Property("Grovanith SDK:User data")->SetString("wind=strong");
    EXPECT_EQ(GetSdkUserData(&m_root), "wind=strong");
    EXPECT_EQ(GetSdkUserData(m_model.GetNodeTemplate("Branch")), "");
    EXPECT_EQ(GetSdkUserData(nullptr), "");
    CStartNode loose;
    EXPECT_EQ(GetSdkUserData(&loose), "");
}
