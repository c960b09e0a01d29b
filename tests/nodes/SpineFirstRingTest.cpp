// The first ring of a spine grown on a spine: a circle round its sample point in the plane across the spine, with
// normals that point out of it as the next ring's do.
#include "SampleTreeKit.h"
#include "WindTypeSysApp.h"
#include "nodes/SpineNode/SpineNode.h"

#include <gtest/gtest.h>

TEST(SpineFirstRing, ACircleRoundItsPointOnASpineParent)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree(SSampleTreeRecipe::Spine()); // pins the generators' clock
    for (const auto& [szName, fValue] :
         {std::pair<const char*, float>{"Spine:Length", 12.0f}, {"Spine:Break chance", 0.0f},
          {"Bifurcation:Chance", 0.0f}, {"Branch:Welding:Enabled", 0.0f}, {"Geometry Types:Frond", 0.0f},
          {"Branch:Radius", 1.0f}})
        tree.SetTrunk(szName, fValue);
    CGenerator* pSpines = tree.AddChildGenerator("Spine", tree.Trunk(), 2, 1);
    ASSERT_NE(pSpines, nullptr);
    for (const auto& [szName, fValue] :
         {std::pair<const char*, float>{"Spine:Length", 6.0f}, {"Spine:Break chance", 0.0f},
          {"Bifurcation:Chance", 0.0f}, {"Branch:Welding:Enabled", 0.0f}, {"Geometry Types:Frond", 0.0f},
          {"Branch:Radius", 0.4f}, {"Spine:Start angle", 0.3f}, {"Displacement:Branch:Amount", 0.0f}})
        tree.Set(pSpines, szName, fValue);
    ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
    tree.Model().Compute();
    ASSERT_EQ(pSpines->m_vecNodes.size(), 1u);
    auto* pSpine = dynamic_cast<CSpineNode*>(pSpines->m_vecNodes.front());
    ASSERT_NE(pSpine, nullptr);
    ASSERT_FALSE(pSpine->m_vecLods.empty());
    const SSpinePart& sMain = *pSpine->m_vecLods.front().m_apParts[0];
    ASSERT_GE(sMain.m_vecPoints.size(), 3u);
    const CSkin& skin = *sMain.m_pBranchSkin;
    const OxaVec3 vecSink = sMain.m_vecPoints[1].m_vecAxisC * pSpine->GetScaledSink();
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const SFrameVertex& sPoint = sMain.m_vecPoints[i];
        const OxaVec3 vecAxis = (sMain.m_vecPoints[i + 1].m_vecPosition - sPoint.m_vecPosition).Normalized();
        for (int j = 0; j < sPoint.m_nVertexCount; ++j)
        {
            const SSkinVertex& v = skin.m_pVertices[sPoint.m_nFirstVertex + j];
            const OxaVec3 d = v.in_vPosition.GetXYZ() + vecSink - sPoint.m_vecPosition;
            EXPECT_NEAR(d.Length(), sPoint.m_fRadius, 1e-3f * sPoint.m_fRadius) << "vertex " << j;
            EXPECT_NEAR(Dot(d.Normalized(), sPoint.m_vecAxisC), 0.0f, 1e-3f) << "vertex " << j;
            // The normal leaves the tube: along the vertex's way out, at most bent along the spine.
            EXPECT_GT(Dot(v.in_vNormal.GetXYZ(), d.Normalized()), 0.9f) << "vertex " << j;
        }
        EXPECT_GT(Dot(sPoint.m_vecAxisC, vecAxis), 0.99f) << "the ring faces along the spine";
    }
}
