// The weld of a spine into its parent's surface: the far-ring search in both styles, the failure message,
// the first ring on the parent's surface, the texture seam, the blend styles and the buried points.
#include "nodes/SpineNode/SpineNode.h"
#include "ScriptedNode.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/Skin.h"
#include "oxacommon/MessageCollector.h"
#include "tables/MessageTable.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A vertical trunk of radius 1 about the z axis that answers rays analytically: the hit carries the surface
// position and normal, parent texture coordinates u = angle / 2 pi in [0, 1) and v = z, and the texture
// area [0, 1] along u.
class CCylinderParent : public CScriptedNode
{
    public:
        CCylinderParent() : CScriptedNode("trunk") {}
        bool RayCastAttach(const OxaVec3& o, const OxaVec3& d, SSkinVertex& sVertex, SSkinVertexData& sData,
                           uint32_t /*uiSeedId*/, int* /*pHint*/, float /*fLod*/, float fMaxDistance) override
        {
            ++m_nCalls;
            if (m_bMissAll)
                return false;
            // |o + s d|^2 = 1 in x, y: the first s >= 0.
            const float a = d.x * d.x + d.y * d.y;
            const float b = 2.0f * (o.x * d.x + o.y * d.y);
            const float c = o.x * o.x + o.y * o.y - 1.0f;
            const float fDisc = b * b - 4.0f * a * c;
            if (a <= 0.0f || fDisc < 0.0f)
                return false;
            const float s = (-b - std::sqrt(fDisc)) / (2.0f * a);
            if (s < 0.0f || s > fMaxDistance)
                return false;
            const OxaVec3 p = o + d * s;
            sVertex = SSkinVertex();
            sVertex.in_vPosition = OxaVec4(p, 1.0f);
            sVertex.in_vNormal = OxaVec4(OxaVec3(p.x, p.y, 0.0f), 0.0f);
            float u = std::atan2(p.y, p.x) / 6.2831855f;
            if (u < 0.0f)
                u += 1.0f;
            sVertex.in_vTexCoords = OxaVec4(u, p.z, 0.0f, 0.0f);
            sData = SSkinVertexData();
            sData.afNodeValues1[0] = 0.0f;
            sData.afNodeValues1[1] = 1.0f;
            return true;
        }
        int m_nCalls = 0;
        bool m_bMissAll = false;
};

// A spine along +x at height 5 from inside the trunk (x = 0.5) out to x = 3, six points half a unit apart,
// each with a ring of radius 0.2 (five vertices, the last on the first) in its own branch skin.
class SpineWeldTest : public ::testing::Test
{
    protected:
        SpineWeldTest()
        {
            m_pGenerator = CreateGenerator(&m_model, m_model.GetNodeTemplate("Spine"));
            m_node.SetGenerator(m_pGenerator);
            m_node.LinkTo(&m_parent, true);
            Lay();
        }
        // Lays the spine, its rings and its settings afresh.
        void Lay()
        {
            InitMessageCollector(&m_pGenerator->m_sMessageCollector);
            m_parent.m_nCalls = 0;
            m_parent.m_bMissAll = false;
            m_node.m_vecLods.clear();
            for (int i = 0; i < eSpineRecordCount; ++i)
            {
                m_node.m_pPropertyValues[i].uiValue = 0;
                m_node.m_pPropertyValues[i].nEditIndex = -1;
            }
            m_node.m_pPropertyValues[eSpineRecordBranchWeldingIntersectionBlendingTexturePull].fValue = 0.2f;
            m_node.m_uiSpineFlags |= CSpineNode::c_uSpineWelded;
            m_node.m_fWeldLength = 0.6f;
            m_node.m_fTotalLength = 2.5f;
            m_node.m_fAttachRadius = 1.0f;
            m_node.m_vecPos = OxaVec3(0.5f, 0.0f, 5.0f);
            m_node.m_vecLods.emplace_back();
            auto pMain = std::make_unique<SSpinePart>();
            pMain->m_pBranchSkin = std::make_unique<CSkin>();
            CSkin& skin = *pMain->m_pBranchSkin;
            skin.SetVertexCount(c_nPoints * c_nRing);
            for (int i = 0; i < c_nPoints; ++i)
            {
                SFrameVertex p;
                p.m_vecAxisA = OxaVec3(0, 1, 0);
                p.m_vecAxisB = OxaVec3(0, 0, 1);
                p.m_vecAxisC = OxaVec3(1, 0, 0);
                p.m_vecPosition = OxaVec3(0.5f + 0.5f * float(i), 0.0f, 5.0f);
                p.m_fDistance = 0.5f * float(i);
                p.m_fT = p.m_fDistance / 2.5f;
                p.m_fRadius = 0.2f;
                p.m_nFirstVertex = i * c_nRing;
                p.m_nVertexCount = c_nRing;
                for (int k = 0; k < c_nRing; ++k)
                {
                    const float a = 6.2831855f * float(k % (c_nRing - 1)) / float(c_nRing - 1);
                    SSkinVertex& v = skin.m_pVertices[i * c_nRing + k];
                    v = SSkinVertex();
                    v.in_vPosition = OxaVec4(p.m_vecPosition + OxaVec3(0.0f, std::cos(a), std::sin(a)) * 0.2f, 1.0f);
                    v.in_vTexCoords = OxaVec4(float(k) / float(c_nRing - 1), p.m_fT, 0.0f, 0.0f);
                    v.in_vLodData = OxaVec4(v.in_vPosition.GetXYZ(), 1.0f);
                    skin.m_pVertexData[i * c_nRing + k] = SSkinVertexData();
                }
                pMain->m_vecPoints.push_back(p);
            }
            m_node.m_vecLods.front().m_apParts[0] = std::move(pMain);
        }
        ~SpineWeldTest() override { m_node.LinkTo(nullptr, true); }
        void SetInt(int nRecord, int32_t nValue) { m_node.m_pPropertyValues[nRecord].nValue = nValue; }
        SSpinePart& Main() { return *m_node.m_vecLods.front().m_apParts[0]; }
        SSkinVertex& Vertex(int i, int k)
        {
            return Main().m_pBranchSkin->m_pVertices[Main().m_vecPoints[size_t(i)].m_nFirstVertex + k];
        }
        SSkinVertexData& Data(int i, int k)
        {
            return Main().m_pBranchSkin->m_pVertexData[Main().m_vecPoints[size_t(i)].m_nFirstVertex + k];
        }
        std::vector<int32_t> Messages()
        {
            MergeMessages(&m_pGenerator->m_sMessageCollector);
            std::vector<int32_t> vecIds;
            for (const SMergedMessage& sMessage : m_pGenerator->m_sMessageCollector.m_vecMergedMessages)
                vecIds.push_back(sMessage.m_nId);
            return vecIds;
        }
        bool Welded() const
        {
            return (m_node.m_uiSpineFlags & CSpineNode::c_uSpineWelded) != 0 &&
                   (m_node.m_vecLods.front().m_uiGeometryFlags & CSpineNode::c_uGeometryWelded) != 0;
        }

        static constexpr int c_nPoints = 6;
        static constexpr int c_nRing = 5;
        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CGenerator* m_pGenerator = nullptr;
        CCylinderParent m_parent;
        CSpineNode m_node;
};
} // namespace

TEST_F(SpineWeldTest, FarRingSearchAndFailure)
{
    // Classic: rings 1, 2, 3 are tried; ring 3 (length 1.5) is the first past twice the weld length (1.2).
    m_parent.m_bMissAll = true;
    const OxaVec4 vecBefore = Vertex(0, 1).in_vPosition;
    m_node.WeldToParent();
    EXPECT_EQ(m_parent.m_nCalls, 3);
    EXPECT_FALSE(m_node.IsWelded());
    EXPECT_EQ(Messages(), std::vector<int32_t>{98});
    ASSERT_NE(GetMessageDefinition(98), nullptr);
    EXPECT_EQ(GetMessageDefinition(98)->m_strTitle, "Failed weld");
    EXPECT_EQ(Vertex(0, 1).in_vPosition.x, vecBefore.x); // the rings stay as laid

    // Growth friendly tries only the first candidate; with no weld points it fails at once, silently.
    Lay();
    SetInt(eSpineRecordBranchWeldingStyle, 1);
    m_parent.m_bMissAll = true;
    m_node.WeldToParent();
    EXPECT_EQ(m_parent.m_nCalls, 1);
    EXPECT_FALSE(m_node.IsWelded());
    EXPECT_TRUE(Messages().empty());
    m_node.m_uiSpineFlags |= CSpineNode::c_uSpineWelded;
    m_node.m_vecLods.front().m_nWeldPoints = 0;
    m_parent.m_nCalls = 0;
    m_node.WeldToParent();
    EXPECT_EQ(m_parent.m_nCalls, 0);
    EXPECT_FALSE(m_node.IsWelded());
    EXPECT_TRUE(Messages().empty());
    // As many weld points as points: no search either.
    SetInt(eSpineRecordBranchWeldingStyle, 0);
    m_node.m_uiSpineFlags |= CSpineNode::c_uSpineWelded;
    m_node.m_vecLods.front().m_nWeldPoints = c_nPoints;
    m_node.WeldToParent();
    EXPECT_EQ(m_parent.m_nCalls, 0);
}

TEST_F(SpineWeldTest, FirstRingOnTheParentAndTheSeam)
{
    m_node.m_vecLods.front().m_nWeldPoints = 3;
    SetInt(eSpineRecordSegmentsWeld, 2);
    m_node.WeldToParent();
    ASSERT_TRUE(Welded());
    EXPECT_TRUE(Messages().empty());
    for (int k = 0; k < c_nRing; ++k)
    {
        const OxaVec3 p = Vertex(0, k).in_vPosition.GetXYZ();
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0f, 1e-4f) << k;
        EXPECT_TRUE(std::isfinite(p.z)) << k;
        // The ring sits around u = 0 of the parent: the values just below 1 stay, those above 0 move up by
        // the area width, so the ring no longer straddles the seam.
        EXPECT_GT(Data(0, k).vecAux1.x, 0.5f) << k;
        EXPECT_LT(Data(0, k).vecAux1.x, 1.5f) << k;
    }
    // A parent of another type keeps every blend weight at 1 in "Standard"; the first point is recentred.
    for (int i = 0; i < int(Main().m_vecPoints.size()); ++i)
        for (int k = 0; k < c_nRing; ++k)
            EXPECT_EQ(Vertex(i, k).in_vLodData.w, 1.0f) << i << " " << k;
    EXPECT_NEAR(Main().m_vecPoints[0].m_vecPosition.x, 1.0f, 0.05f);
    EXPECT_EQ(Main().m_vecPoints.size(), size_t(c_nPoints)); // "Segments:Weld" 2 keeps point 1
}

TEST_F(SpineWeldTest, BlendStylesAndBuriedPoints)
{
    struct SCase
    {
            int nStyle; // "Standard", "Force", "Disabled"
            bool bAllOne;
    };
    for (const SCase& c : {SCase{0, true}, SCase{1, false}, SCase{2, true}})
    {
        Lay();
        SetInt(eSpineRecordBranchWeldingIntersectionBlendingStyle, c.nStyle);
        m_node.m_vecLods.front().m_nWeldPoints = 3;
        m_node.WeldToParent();
        ASSERT_TRUE(Welded()) << c.nStyle;
        bool bAllOne = true;
        for (int i = 0; i < int(Main().m_vecPoints.size()); ++i)
            for (int k = 0; k < c_nRing; ++k)
                bAllOne = bAllOne && Vertex(i, k).in_vLodData.w == 1.0f;
        EXPECT_EQ(bAllOne, c.bAllOne) << c.nStyle;
        if (c.nStyle == 1)
        {
            EXPECT_EQ(Vertex(0, 0).in_vLodData.w, 0.0f); // the welded ring shows the parent's texture
        }
        // "Segments:Weld" 0: point 1 (length 0.5, inside the parent radius 1) is removed, the rest kept.
        EXPECT_EQ(Main().m_vecPoints.size(), size_t(c_nPoints - 1)) << c.nStyle;
        EXPECT_EQ(Main().m_vecPoints[1].m_nFirstVertex, 2 * c_nRing) << c.nStyle;
        const SSkinVertex& sReset = Main().m_pBranchSkin->m_pVertices[c_nRing];
        EXPECT_EQ(sReset.in_vPosition.GetXYZ().Length(), 0.0f) << c.nStyle;
        EXPECT_EQ(sReset.in_vNormal.z, 1.0f) << c.nStyle;
    }
}
