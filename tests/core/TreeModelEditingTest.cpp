// Removal of the control points of hand-drawn nodes from the tree model.
#include "ControlPoint.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "TreeModel.h"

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
