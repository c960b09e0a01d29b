// The stitch node's identity and the answers its child branch reads: the seam loop of a level and its angle
// table, the gizmo offset in model files and on linking, the lengths it reports and the parent it casts on.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "XmlText.h"
#include "nodes/StitchNode/StitchNode.h"
#include "oxacommon/OxaXMLInterface.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace
{
constexpr float c_fStitchTestTurn = 6.2831855f;

// A host that says whether a model is being read.
class CStitchTestSysApp : public CRecordingSysApp
{
    public:
        bool IsLoadingDocument() override { return m_bLoading; }
        bool m_bLoading = false;
};

class StitchNodeTest : public ::testing::Test
{
    protected:
        void SetUp() override { m_parent.m_fnLength = [](const CScriptedNode&) { return 4.0f; }; }

        CStitchTestSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CScriptedNode m_parent{"parent"};
        CStitchNode m_stitch;
};
} // namespace

TEST_F(StitchNodeTest, Identity)
{
    EXPECT_EQ(m_stitch.GetClassName(), "Stitch");
    EXPECT_EQ(m_stitch.GetDisplayName(), "Stitch");
    EXPECT_TRUE(m_stitch.IsStitchType());
    EXPECT_TRUE(m_stitch.RequiresSerialGeneration());
    EXPECT_TRUE(m_stitch.SkipsAnchorPlacement());
    const OxaVec4 vecColor = m_stitch.GetTypeColor();
    EXPECT_FLOAT_EQ(vecColor.x * 255.0f, 62.0f);
    EXPECT_FLOAT_EQ(vecColor.y * 255.0f, 76.0f);
    EXPECT_FLOAT_EQ(vecColor.z * 255.0f, 123.0f);
    EXPECT_FLOAT_EQ(vecColor.w, 1.0f);
}

TEST_F(StitchNodeTest, SeamLoopAndAngles)
{
    EXPECT_FALSE(m_stitch.HasStitchData());
    for (int k = 0; k < 4; ++k)
    {
        SSkinVertex sVertex;
        sVertex.in_vPosition = OxaVec4(static_cast<float>(k), 0.0f, 0.0f, 1.0f);
        m_stitch.m_lod0.m_vecSeamVertices.push_back(sVertex);
    }
    // Uneven angles: a quarter, then three eighths, then three eighths of a turn.
    m_stitch.m_lod0.m_vecSeamAngles = {0.0f, 0.25f * c_fStitchTestTurn, 0.625f * c_fStitchTestTurn, c_fStitchTestTurn};
    EXPECT_TRUE(m_stitch.HasStitchData());
    std::vector<SSkinVertex> vecVertices;
    m_stitch.GetStitchVertices(0, vecVertices);
    ASSERT_EQ(vecVertices.size(), 4u);
    EXPECT_EQ(vecVertices[2].in_vPosition.x, 2.0f);
    struct SCase
    {
            int k;
            int n;
            float u;
            float fExpected; // in turns
    };
    for (const SCase& sCase : {SCase{2, 4, 0.9f, 0.625f}, SCase{0, 9, 0.125f, 0.125f}, SCase{0, 9, 0.4375f, 0.4375f},
                               SCase{5, 9, 1.5f, 1.0f}, SCase{-1, 4, 0.25f, 0.25f}})
    {
        SCOPED_TRACE(sCase.u);
        EXPECT_NEAR(m_stitch.GetRingAngle(0, sCase.k, sCase.n, sCase.u), sCase.fExpected * c_fStitchTestTurn, 1e-5f);
    }
    // A level without a record: no loop, and the full turn.
    m_stitch.GetStitchVertices(1, vecVertices);
    EXPECT_TRUE(vecVertices.empty());
    EXPECT_FLOAT_EQ(m_stitch.GetRingAngle(1, 0, 4, 0.5f), c_fStitchTestTurn);
}

TEST_F(StitchNodeTest, GizmoOffsetInModelFiles)
{
    m_stitch.m_fGizmoOffset = 1.25f;
    auto pXml = std::make_unique<OxaMasterXMLInterface>();
    pXml->NewDocument("Extra", "");
    m_stitch.SaveXml(*pXml);
    const pugi::xml_node first = pXml->GetCurrentElement().first_child();
    ASSERT_TRUE(first);
    EXPECT_STREQ(first.name(), "m_fGizmoOffset");

    CStitchNode read;
    read.m_fGizmoOffset = 3.0f;
    std::unique_ptr<OxaMasterXMLInterface> pIn = ParseXmlText("<Extra><m_fGizmoOffset>1.25</m_fGizmoOffset></Extra>");
    read.LoadXml(*pIn);
    EXPECT_FLOAT_EQ(read.m_fGizmoOffset, 1.25f);
    EXPECT_TRUE(read.m_bConversionPlacementApplied);
    // A file without the element keeps the current value.
    CStitchNode older;
    older.m_fGizmoOffset = 3.0f;
    std::unique_ptr<OxaMasterXMLInterface> pOld = ParseXmlText("<Extra></Extra>");
    older.LoadXml(*pOld);
    EXPECT_FLOAT_EQ(older.m_fGizmoOffset, 3.0f);
}

TEST_F(StitchNodeTest, LinkingSetsTheGizmoOnlyInteractively)
{
    m_stitch.m_fGizmoOffset = 0.5f;
    m_sysApp.m_bLoading = true;
    m_stitch.LinkTo(&m_parent, true);
    EXPECT_FLOAT_EQ(m_stitch.m_fGizmoOffset, 0.5f);
    m_sysApp.m_bLoading = false;
    m_stitch.LinkTo(&m_parent, true);
    EXPECT_FLOAT_EQ(m_stitch.m_fGizmoOffset, 3.0f);
    // Without a spine the spine length is the parent's size figure; scaling the edits scales the gizmo.
    EXPECT_FLOAT_EQ(m_stitch.GetSpineLength(), 4.0f);
    m_stitch.ScaleOffsetEdits("scale", 2.0f);
    EXPECT_FLOAT_EQ(m_stitch.m_fGizmoOffset, 6.0f);
}

TEST_F(StitchNodeTest, EndOfRayCastingForgetsTheParent)
{
    m_stitch.LinkTo(&m_parent, true);
    EXPECT_EQ(m_stitch.GetParentRayCaster(), nullptr);
    m_stitch.BeginParentRayCast();
    EXPECT_EQ(m_stitch.m_pParentMesh, &m_parent);
    EXPECT_EQ(m_stitch.GetParentRayCaster(), &m_parent.m_cRayCast);
    m_stitch.EndParentRayCast();
    EXPECT_EQ(m_stitch.m_pParentMesh, nullptr);
    EXPECT_EQ(m_stitch.GetParentRayCaster(), nullptr);
}
