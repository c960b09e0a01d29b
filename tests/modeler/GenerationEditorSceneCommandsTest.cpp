// The generation editor's selection, variance and scene-object commands on a tree window's model, sent from menu
// entries as the menus send them: variance changes that spare the seeds, selection by kind, level and colour,
// forces and collision objects named by entries whose object may have gone, force membership and icon colours.
#include "GenerationEditorTestKit.h"

#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/MiniColorDialog.h"
#include "widgets/MenuObjectData.h"

#include <QAction>

#include <gtest/gtest.h>
#include <set>

namespace
{
// The editor host that also notes which curves announced a change.
class CCurveRecordingHost : public CEditorHostSysApp
{
    public:
        // Names are kept in call order with repeats, so a test that compares the whole list also
        // catches a curve announced twice.
        void OnCurvePropertyChanged(const std::string& strName) override { m_vecCurves.push_back(strName); }
        bool IsBatchMode() override { return m_bBatch; }
        std::vector<std::string> m_vecCurves;
        bool m_bBatch = false;
};

// Each test gets a fresh graph and an editor bound to it. Commands go through Trigger, and the
// tests then read the results from the graph, from the model and from what the host recorded.
class GenerationEditorSceneCommandsTest : public ::testing::Test
{
    protected:
        GenerationEditorSceneCommandsTest()
        {
            // Arranging comes first and clearing second, so whatever the setup itself reports to
            // the host is not counted by a test.
            m_graph.Arrange(m_editor);
            m_host.Clear();
        }
        ~GenerationEditorSceneCommandsTest() override
        {
            // The destructor body runs while all members still exist, so the dialog is closed and
            // the editor lets go of the model before m_graph, which holds that model, is
            // destroyed.
            m_editor.m_pColorDialog->close();
            m_editor.SetModel(nullptr);
        }
        // Sends the editor's slot from a menu entry carrying the data, as a chosen entry does.
        void Trigger(const char* szSlot, const QVariant& data = QVariant())
        {
            // The action can live on the stack because sender and receiver share a thread: the
            // connection is direct, and the slot has returned before trigger() does. During the
            // call the action is the slot's sender, which is how its data can be reached.
            QAction action;
            action.setData(data);
            QObject::connect(&action, SIGNAL(triggered()), &m_editor, szSlot);
            action.trigger();
        }
        std::vector<CSplineProperty*> Curves(CGenerator& generator)
        {
            // The cast yields null for properties of other types, so only curves are gathered, in
            // property order.
            std::vector<CSplineProperty*> vecCurves;
            for (int i = 0; i < generator.GetPropertyCount(); ++i)
                if (auto* pCurve = dynamic_cast<CSplineProperty*>(generator.GetProperty(i)))
                    vecCurves.push_back(pCurve);
            return vecCurves;
        }
        CTreeModel& Model() { return m_graph.m_model; }

        // The order of these members matters. The host is built first because the scope and the
        // graph take it by reference, and it is destroyed last, after the editor, the graph and
        // the scope.
        CCurveRecordingHost m_host;
        CSysAppScope m_scope{m_host};
        CEditorGraph m_graph{m_host};
        CGenerationEditor m_editor;
};

TEST_F(GenerationEditorSceneCommandsTest, VarianceCommandsSpareSeedCurvesAndRecordOneStepPerGenerator)
{
    // The seed curve is added before the curves are gathered, so the list below includes it.
    CSplineProperty* pSeed = m_graph["A"].AddSplineProperty("Growth:Seed");
    ASSERT_NE(pSeed, nullptr);
    std::vector<CSplineProperty*> vecCurves = Curves(m_graph["A"]);
    ASSERT_GE(vecCurves.size(), 3u);
    std::vector<CSplineProperty*> vecOthers;
    std::vector<CSplineProperty*> vecSeeds;
    for (CSplineProperty* pCurve : vecCurves)
    {
        // The name may contain either spelling at any position; a curve with neither goes to
        // vecOthers and is expected to change.
        const std::string strName = pCurve->GetName();
        const bool bSeed = strName.find("Seed") != std::string::npos || strName.find("seed") != std::string::npos;
        (bSeed ? vecSeeds : vecOthers).push_back(pCurve);
    }
    // Two ordinary curves are needed: one gets a variance to clear, and the other stays at zero to
    // show that an unchanged curve is not announced.
    ASSERT_GE(vecOthers.size(), 2u);
    for (CSplineProperty* pCurve : vecCurves)
        pCurve->m_fVariance = 0.0f;
    for (CSplineProperty* pCurve : Curves(m_graph["C"]))
        pCurve->m_fVariance = 0.0f;
    // These are the only two non-zero variances left in A and C: 0.5 on a seed, which must
    // survive, and 0.25 on an ordinary curve, which must drop to 0.
    pSeed->m_fVariance = 0.5f;
    vecOthers[0]->m_fVariance = 0.25f;
    m_graph.Select({"A", "C"});
    // The flag is lowered here so that finding it raised afterwards proves the command did it.
    m_graph["A"].m_bNeedsCompute = false;
    m_host.m_vecCurves.clear();

    Trigger(SLOT(SlotClearVariances()));
    // Only a curve whose value really changes is announced. The ordinary curves already at zero,
    // the spared seed and all of C's curves stay silent.
    EXPECT_EQ(m_host.m_vecCurves, std::vector<std::string>{vecOthers[0]->GetName()});
    EXPECT_EQ(vecOthers[0]->m_fVariance, 0.0f);
    EXPECT_EQ(pSeed->m_fVariance, 0.5f);
    // One step each for A and C, although C had no variance to clear.
    EXPECT_EQ(m_host.CountUndo("Clear variances", false), 2);
    EXPECT_TRUE(m_graph["A"].m_bNeedsCompute);
    // The pane shows the new values at its next idle pass; nothing is rebuilt.
    ASSERT_FALSE(m_host.GetPropertyBarRefreshes().empty());
    EXPECT_EQ(m_host.GetPropertyBarRefreshes().back(), std::make_pair(false, false));

    struct SCase
    {
            const char* m_szSlot;
            const char* m_szLabel;
            float m_fCohesion;
            int m_nDistribution;
    };
    // Each row gives the cohesion and distribution that the ordinary curves must end with. For the
    // blended row they go from 0.3 and 2 to 0.8 and 0.
    const SCase aCases[] = {{SLOT(SlotUniformVariances()), "Uniform variances", 0.0f, 0},
                            {SLOT(SlotGaussianVariances()), "Gaussian variances", 0.0f, 1},
                            {SLOT(SlotCohesiveVariances()), "Cohesive variances", 1.0f, 1},
                            {SLOT(SlotBlendedVariances()), "Blended variances", 0.8f, 0}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szLabel);
        for (CSplineProperty* pCurve : vecCurves)
        {
            // No row expects 0.3 or 2, so a command that did nothing would fail on the ordinary
            // curves, and a seed that was touched would show. The reset is repeated per case
            // because the previous command overwrote these values.
            pCurve->m_fCohesion = 0.3f;
            pCurve->m_eDistribution = 2;
        }
        // Clearing drops the previous case's steps, so the count of two below belongs to this
        // command alone. A and C are still selected from above.
        m_host.Clear();
        Trigger(sCase.m_szSlot);
        for (CSplineProperty* pCurve : vecOthers)
        {
            EXPECT_EQ(pCurve->m_fCohesion, sCase.m_fCohesion) << pCurve->GetName();
            EXPECT_EQ(pCurve->m_eDistribution, sCase.m_nDistribution) << pCurve->GetName();
        }
        for (CSplineProperty* pCurve : vecSeeds)
        {
            EXPECT_EQ(pCurve->m_fCohesion, 0.3f) << pCurve->GetName();
            EXPECT_EQ(pCurve->m_eDistribution, 2) << pCurve->GetName();
        }
        EXPECT_EQ(m_host.CountUndo(sCase.m_szLabel, false), 2);
    }
}

TEST_F(GenerationEditorSceneCommandsTest, SelectLikeComparesKindLevelAndEffectiveColours)
{
    // With nothing selected there is no level to match, so the selection must stay empty.
    m_graph.Select({});
    Trigger(SLOT(SlotSelectAllLikeLevel()));
    EXPECT_TRUE(m_graph.SelectedNames().empty());

    m_graph.Select({"A"});
    Trigger(SLOT(SlotSelectAllLikeLevel()));
    const std::vector<std::string> vecLevel = m_graph.SelectedNames();
    // The names are compared as sets because the order of selection does not matter. A itself
    // stays selected, while its child A1 and the Trunk are on other levels.
    EXPECT_EQ(std::set<std::string>(vecLevel.begin(), vecLevel.end()), (std::set<std::string>{"A", "B", "C"}));

    // B's own colour equals its type's: it still counts as the same colour; C's differs.
    CGenerator& b = m_graph["B"];
    b.m_bSetForegroundIconColor = true;
    b.m_vecForegroundIconColor = b.m_pTemplateNode->GetTypeColor();
    // Only C's background is changed, which is enough to exclude it: a match needs both colours to
    // agree.
    m_graph["C"].m_bSetBackgroundIconColor = true;
    m_graph["C"].m_vecBackgroundIconColor = OxaVec4(0.1f, 0.2f, 0.3f, 1.0f);
    // The selection is narrowed to A again because the level command had widened it to B and C.
    m_graph.Select({"A"});
    Trigger(SLOT(SlotSelectAllLikeSameColor()));
    const std::vector<std::string> vecSame = m_graph.SelectedNames();
    EXPECT_EQ(std::set<std::string>(vecSame.begin(), vecSame.end()),
              (std::set<std::string>{"Trunk", "A", "A1", "B"}));

    m_graph.Select({"A"});
    Trigger(SLOT(SlotSelectAllLikeDescendants()));
    const std::vector<std::string> vecDescendants = m_graph.SelectedNames();
    // The starting box stays in the result with what lies below it; the Trunk above and the
    // siblings drop out.
    EXPECT_EQ(std::set<std::string>(vecDescendants.begin(), vecDescendants.end()),
              (std::set<std::string>{"A", "A1"}));
}

TEST_F(GenerationEditorSceneCommandsTest, ForcesAndCollisionObjectsNamedByEntries)
{
    CForceObject* pMagnet = CreateForceObject(&Model(), 1, false);
    CForceObject* pGeometry = CreateForceObject(&Model(), CForceObject::eForceGeometry, false);
    CForceObject* pTwist = CreateForceObject(&Model(), 3, false);

    Trigger(SLOT(SlotSelectForce()), MenuObjectData(pTwist));
    EXPECT_TRUE(pTwist->IsSelected());
    EXPECT_FALSE(pMagnet->IsSelected());
    // A plain number picks a group, not an object: 1 selects the geometry force and drops the
    // twist, while 0 below selects the two other forces and drops the geometry one.
    Trigger(SLOT(SlotSelectForce()), QVariant::fromValue(qulonglong(1)));
    EXPECT_TRUE(pGeometry->IsSelected());
    EXPECT_FALSE(pTwist->IsSelected());
    Trigger(SLOT(SlotSelectForce()), QVariant::fromValue(qulonglong(0)));
    EXPECT_TRUE(pMagnet->IsSelected() && pTwist->IsSelected());
    EXPECT_FALSE(pGeometry->IsSelected());

    // An entry naming a force gone from the model does nothing at all.
    std::erase(Model().m_vecForces, pTwist);
    // Erasing only took the pointer out of the list; the object still exists, so it can be named
    // here and put back into the model afterwards.
    const QVariant gone = MenuObjectData(pTwist);
    m_host.Clear();
    Trigger(SLOT(SlotSelectForce()), gone);
    EXPECT_TRUE(pMagnet->IsSelected());
    // The missing force is noticed before the old selection is cleared, so the magnet selected
    // earlier keeps its selection.
    EXPECT_EQ(m_host.CountServiceCalls("SelectAll(0)"), 0);
    Model().m_vecForces.push_back(pTwist);

    CCollisionObject* pFirst = CreateCollisionObject(&Model());
    CCollisionObject* pSecond = CreateCollisionObject(&Model());
    m_graph.Select({});
    pFirst->SetSelected(true);
    Trigger(SLOT(SlotSelectCollisionObject()), MenuObjectData(pFirst));
    // Naming an object that is already selected deselects it, and the other object is not selected
    // in its place.
    EXPECT_FALSE(pFirst->IsSelected());
    EXPECT_FALSE(pSecond->IsSelected());
    Trigger(SLOT(SlotSelectCollisionObject()), MenuObjectData(nullptr));
    EXPECT_TRUE(pFirst->IsSelected() && pSecond->IsSelected());
    // Another sender than a menu entry is no choice.
    QMetaObject::invokeMethod(&m_editor, "SlotSelectCollisionObject");
    EXPECT_TRUE(pFirst->IsSelected() && pSecond->IsSelected());
}

TEST_F(GenerationEditorSceneCommandsTest, ForceMembershipByIndex)
{
    // This force only fills index 0, so that pForce sits at index 1, the number the entries below
    // carry.
    CreateForceObject(&Model(), 1, false);
    CForceObject* pForce = CreateForceObject(&Model(), CForceObject::eForceGeometry, false);
    pForce->m_nSource = CForceObject::eMeshSourceGenerators;
    // Membership is stored by GUID, so these values are what the set is searched for.
    const SGuid a = m_graph["A"].GetGuid();
    const SGuid b = m_graph["B"].GetGuid();

    m_graph.Select({"A", "B"});
    Trigger(SLOT(SlotAddToForce()), 1);
    EXPECT_EQ(pForce->m_setSourceGeneratorGuids.size(), 2u);
    m_graph.Select({"A"});
    Model().m_bFullRecompute = false;
    Trigger(SLOT(SlotRemoveFromForce()), 1);
    EXPECT_EQ(pForce->m_setSourceGeneratorGuids.count(a), 0u);
    // Removal takes out just the selected generators: {A, B} without A leaves {B}.
    EXPECT_EQ(pForce->m_setSourceGeneratorGuids.count(b), 1u);
    EXPECT_TRUE(Model().m_bFullRecompute);

    // Indices outside the list do nothing.
    for (int nIndex : {-1, 2})
        Trigger(SLOT(SlotReplaceInForce()), nIndex);
    EXPECT_EQ(pForce->m_setSourceGeneratorGuids.size(), 1u);

    m_graph.Select({});
    Model().m_bFullRecompute = false;
    Trigger(SLOT(SlotReplaceInForce()), 1);
    // Replacing with an empty selection empties the set, and it still asks for a full recompute.
    EXPECT_TRUE(pForce->m_setSourceGeneratorGuids.empty());
    EXPECT_TRUE(Model().m_bFullRecompute);
    EXPECT_TRUE(m_host.GetUndoSteps().empty());
}

TEST_F(GenerationEditorSceneCommandsTest, IconColourStartsWhiteWithoutHoverAndPaintsTheSelectionAtOnce)
{
    m_graph.Select({"A", "C"});
    m_editor.m_pHoverGenerator = nullptr;
    Trigger(SLOT(SlotSetForegroundColor()));
    for (const char* szName : {"A", "C"})
    {
        const CGenerator& generator = m_graph[szName];
        // Opening the pop-up already sets the colour and its flag on each selected box, before any
        // colour is picked.
        EXPECT_TRUE(generator.m_bSetForegroundIconColor) << szName;
        EXPECT_EQ(generator.m_vecForegroundIconColor.x, 1.0f);
        EXPECT_EQ(generator.m_vecForegroundIconColor.z, 1.0f);
    }
    EXPECT_FALSE(m_graph["B"].m_bSetForegroundIconColor);
    EXPECT_EQ(m_editor.m_pColorDialog->GetColor(), QColor(255, 255, 255));
    m_editor.m_pColorDialog->close();

    // In batch mode the colour still applies, but no pop-up opens.
    m_host.m_bBatch = true;
    // The flag is lowered on A so that the next check shows the command raised it again. The
    // pop-up was closed above, so it would be visible only if this command opened it.
    m_graph["A"].m_bSetForegroundIconColor = false;
    Trigger(SLOT(SlotSetForegroundColor()));
    EXPECT_TRUE(m_graph["A"].m_bSetForegroundIconColor);
    EXPECT_FALSE(m_editor.m_pColorDialog->isVisible());
    m_host.m_bBatch = false;

    // The hovered box's colour is where the background pop-up starts; a pick from it paints the selection.
    m_graph["B"].m_bSetBackgroundIconColor = true;
    // Components are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, 0.25 gives
    // 63.75 and so 63, and 1.0 gives 255.
    m_graph["B"].m_vecBackgroundIconColor = OxaVec4(0.5f, 0.25f, 1.0f, 1.0f);
    m_editor.m_pHoverGenerator = &m_graph["B"];
    Trigger(SLOT(SlotSetBackgroundColor()));
    EXPECT_EQ(m_editor.m_pColorDialog->GetColor(), QColor(127, 63, 255));
    // The pick goes to the selected A and C; the hovered B only supplied the starting colour.
    m_editor.BackgroundColorChanged(QColor(255, 0, 0));
    EXPECT_EQ(m_graph["A"].m_vecBackgroundIconColor.x, 1.0f);
    EXPECT_EQ(m_graph["A"].m_vecBackgroundIconColor.y, 0.0f);
    Trigger(SLOT(SlotResetBackgroundColor()));
    EXPECT_FALSE(m_graph["A"].m_bSetBackgroundIconColor);
    // The reset follows the selection too, so B keeps its own colour although it is still the
    // hovered box.
    EXPECT_TRUE(m_graph["B"].m_bSetBackgroundIconColor);
    // None of the icon colour commands above records an undo step.
    EXPECT_TRUE(m_host.GetUndoSteps().empty());
}
} // namespace
