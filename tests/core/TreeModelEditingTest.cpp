// Removal of the control points of hand-drawn nodes from the tree model.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "forces/ControlPoint.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaDisplaySystem.h"

namespace
{

class CCountingNode : public CScriptedNode
{
    public:
        void RemoveControlPoints() override { ++m_nReleases; }
        int m_nReleases = 0;
};

class TreeModelEditingTest : public CRecordingSysAppTest
{
    protected:
        void SetUp() override
        {
            m_aPoints[0].SetOwner(0, &m_nodeA);
            m_aPoints[1].SetOwner(0, &m_nodeA);
            m_aPoints[2].SetOwner(0, &m_nodeA);
            m_aPoints[2].SetOwner(1, &m_nodeB); // where the two spines meet
            m_aPoints[3].SetOwner(1, &m_nodeB);
            for (CControlPoint& point : m_aPoints)
                m_model.m_vecControlPoints.push_back(&point);
        }

        CTreeModel m_model;
        CCountingNode m_nodeA;
        CCountingNode m_nodeB;
        CControlPoint m_aPoints[4];
};

} // namespace

TEST_F(TreeModelEditingTest, ANodesPointsGoUnlessOneIsSelected)
{
    m_aPoints[1].SetSelected(true);
    m_model.RemoveControlPoints(&m_nodeA, false);
    EXPECT_EQ(m_model.m_vecControlPoints.size(), 4u);
    EXPECT_EQ(m_nodeA.m_nReleases, 0);

    m_model.RemoveControlPoints(&m_nodeA, true);
    EXPECT_EQ(m_model.m_vecControlPoints, (std::vector<CControlPoint*>{&m_aPoints[3]}));
    EXPECT_EQ(m_nodeA.m_nReleases, 1);
    EXPECT_EQ(m_nodeB.m_nReleases, 0);

    m_model.RemoveControlPoints(&m_nodeB, false);
    EXPECT_TRUE(m_model.m_vecControlPoints.empty());
    EXPECT_EQ(m_nodeB.m_nReleases, 1);
    // With nothing on show nobody is asked.
    m_model.RemoveControlPoints(&m_nodeB, true);
    m_model.RemoveControlPoints(nullptr, true);
    EXPECT_EQ(m_nodeB.m_nReleases, 1);
}

TEST_F(TreeModelEditingTest, WithoutANodeEveryPointGoesAndEachOwnerReleasesOnce)
{
    m_aPoints[0].SetSelected(true);
    m_model.RemoveControlPoints(nullptr, false);
    EXPECT_TRUE(m_model.m_vecControlPoints.empty());
    EXPECT_EQ(m_nodeA.m_nReleases, 1);
    EXPECT_EQ(m_nodeB.m_nReleases, 1);
}

namespace
{
// A view that records what it is told to forget and when its handle interaction ends.
class CForgettingView : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "ForgettingView"; }
        void ForgetObject(OxaDisplayObject* pObject) override { m_vecEvents.push_back(pObject); }
        bool ResetInteraction() override
        {
            m_vecEvents.push_back(nullptr);
            return false;
        }
        std::vector<OxaDisplayObject*> m_vecEvents; // null: the interaction was reset
};

class CViewSysApp : public CRecordingSysApp
{
    public:
        OxaDisplaySystem* GetActiveDisplaySystem() override { return &m_view; }
        CForgettingView m_view;
};
} // namespace

TEST_F(TreeModelEditingTest, TheActiveViewForgetsEveryRemovedPointFirst)
{
    CViewSysApp sysApp;
    CSysAppScope scope(sysApp);
    std::vector<OxaDisplayObject*>& vecEvents = sysApp.m_view.m_vecEvents;
    m_model.RemoveControlPoints(&m_nodeB, false);
    EXPECT_EQ(vecEvents, (std::vector<OxaDisplayObject*>{&m_aPoints[2], &m_aPoints[3]}));
    vecEvents.clear();
    // With the view updated its handle interaction ends before the points go.
    m_aPoints[0].SetSelected(true);
    m_model.RemoveControlPoints(&m_nodeA, true);
    EXPECT_EQ(vecEvents, (std::vector<OxaDisplayObject*>{nullptr, &m_aPoints[0], &m_aPoints[1]}));
}

TEST_F(TreeModelEditingTest, WithoutANodeTheViewForgetsEveryPointFrontToBack)
{
    CViewSysApp sysApp;
    CSysAppScope scope(sysApp);
    m_model.RemoveControlPoints(nullptr, true);
    EXPECT_EQ(sysApp.m_view.m_vecEvents,
              (std::vector<OxaDisplayObject*>{&m_aPoints[0], &m_aPoints[1], &m_aPoints[2], &m_aPoints[3]}));
}
