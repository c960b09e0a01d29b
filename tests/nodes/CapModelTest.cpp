// Caps on a computed trunk: the cap generator placed by "Extend parent", the dome and lip against what their
// values mean (the dome closes the branch end, the lip follows the last ring), levels of detail, the export
// items and the handles.
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/CapNode/CapNode.h"
#include "nodes/core/ManipulatorHandle.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <array>
#include <map>
#include <numbers>

namespace
{
class CCapSysApp : public CLeafMeshSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int GetActiveWindType() override { return m_nWindType; }
        void PrintToConsole(const std::string& strText) override { m_vecPrinted.push_back(strText); }

        int m_nEditMode = 0;
        int m_nWindType = 9;
        std::vector<std::string> m_vecPrinted;
};

// A trunk whose tip is closed by one cap ("Extend parent" "Any", count 1).
struct SCapTree
{
        explicit SCapTree(int nStyle = 1)
        {
            m_pCaps = m_kit.AddChildGenerator("Cap", m_kit.Trunk(), 2, 0);
            m_kit.Set(m_pCaps, "Generation:Shared:Extend parent", static_cast<float>(nStyle));
            m_kit.Set(m_pCaps, "Generation:Shared:Extend parent:Count", 1.0f);
            // An open end: the trunk keeps its radius to the tip, so that its last ring has a hole to close.
            if (auto* pRadius = dynamic_cast<CSplineProperty*>(m_kit.Trunk()->FindProperty("Skin:Radius:Absolute")))
            {
                pRadius->AllocateProfileSpline();
                pRadius->GetProfileSpline()->SetPreset(1);
            }
        }
        bool Set(const std::string& strName, float fValue) { return m_kit.Set(m_pCaps, strName, fValue); }
        // Computes the tree; the one cap, or null.
        CCapNode* Compute()
        {
            m_pTrunk = m_kit.ComputeTrunk();
            return Cap();
        }
        CCapNode* Cap() const { return CSampleTreeKit::OnlyNode<CCapNode>(m_pCaps); }
        const SFrameVertex& TipRing() const { return m_pTrunk->GetSkinRecord().m_vecRings.back(); }

        CSampleTreeKit m_kit;
        CGenerator* m_pCaps = nullptr;
        CBranchNode* m_pTrunk = nullptr;
};

OxaVec3 CapPosition(const CSkin& skin, uint32_t i)
{
    return skin.m_pVertices[i].in_vPosition.GetXYZ();
}

// Height above the ring plane along the ring's axis, and distance from the axis.
float CapHeight(const SFrameVertex& E, const OxaVec3& p)
{
    return Dot(p - E.m_vecPosition, E.m_vecAxisC);
}

float CapAxisDistance(const SFrameVertex& E, const OxaVec3& p)
{
    const OxaVec3 d = p - E.m_vecPosition;
    return (d - E.m_vecAxisC * Dot(d, E.m_vecAxisC)).Length();
}

std::vector<float> CapSkinWords(const CSkin& skin)
{
    const float* p = reinterpret_cast<const float*>(skin.m_pVertices);
    std::vector<float> vecWords(p, p + skin.m_uiNumVertices * (sizeof(SSkinVertex) / 4));
    for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
        vecWords.push_back(static_cast<float>(skin.m_pIndices[i]));
    return vecWords;
}

bool CapSameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Directed edges used once: the open boundary of a set of triangles, keyed by rounded positions.
size_t CountCapOpenEdges(const std::vector<const CSkin*>& vecSkins)
{
    std::map<std::array<long, 6>, int> mapEdges;
    auto key = [](const OxaVec3& a, const OxaVec3& b) {
        auto q = [](float f) { return std::lround(f * 1e4f); };
        return std::array<long, 6>{q(a.x), q(a.y), q(a.z), q(b.x), q(b.y), q(b.z)};
    };
    for (const CSkin* pSkin : vecSkins)
        for (uint32_t t = 0; t + 2 < pSkin->m_uiNumIndices; t += 3)
            for (int e = 0; e < 3; ++e)
            {
                const OxaVec3 a = CapPosition(*pSkin, pSkin->m_pIndices[t + e]);
                const OxaVec3 b = CapPosition(*pSkin, pSkin->m_pIndices[t + (e + 1) % 3]);
                if ((a - b).Length() < 1e-5f)
                    continue;
                ++mapEdges[key(a, b)];
            }
    size_t nOpen = 0;
    for (const auto& [k, n] : mapEdges)
    {
        const std::array<long, 6> r{k[3], k[4], k[5], k[0], k[1], k[2]};
        if (mapEdges.find(r) == mapEdges.end())
            ++nOpen;
    }
    return nOpen;
}
} // namespace

class CapModelTest : public ::testing::Test
{
    protected:
        CCapSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

TEST_F(CapModelTest, TemplateOrderTabsAndRows)
{
    SCapTree tree;
    ASSERT_TRUE(tree.m_kit.GetErrors().empty());
    CCapNode* pTemplate = static_cast<CCapNode*>(tree.m_pCaps->m_pTemplateNode);
    ASSERT_EQ(pTemplate->GetPropertyRecords().size(), 24u);
    const std::vector<int>& vecOrder = pTemplate->GetPropertyOrder();
    const auto name = [&](size_t i) { return pTemplate->GetPropertyRecords()[static_cast<size_t>(vecOrder[i])].m_strName; };
    EXPECT_EQ(name(0), "Cap:Angle");
    EXPECT_EQ(name(7), "Cap:Material");
    EXPECT_EQ(name(8), "Cap:Variation seed");
    for (const char* szSegments : {"Segments:Rings", "Segments:Lip"})
        for (size_t i = 0; i + 1 < vecOrder.size(); ++i)
            if (name(i) == szSegments)
                EXPECT_EQ(name(i + 1), std::string(szSegments) + " resolution");
    for (const SPropertyRecord& sRecord : pTemplate->GetPropertyRecords())
        EXPECT_EQ(sRecord.m_fDefaultVariance, sRecord.m_strName == "Cap:Variation seed" ? 15000.0f : 0.0f)
            << sRecord.m_strName;

    std::vector<SPropertyGroup> vecTabs;
    m_sysApp.m_nEditMode = 1;
    pTemplate->GetPropertyGroups(vecTabs);
    ASSERT_EQ(vecTabs.size(), 5u);
    EXPECT_EQ(vecTabs[0].m_strLabel, "Geometry");
    m_sysApp.m_nEditMode = 0;
    pTemplate->GetPropertyGroups(vecTabs);
    ASSERT_EQ(vecTabs.size(), 6u);
    EXPECT_EQ(vecTabs[0].m_strLabel, "Gen");
    const std::vector<OxaProperty*>& vecProperties = tree.m_pCaps->GetDerivedProperties();
    for (OxaProperty* pProperty : vecProperties)
    {
        const std::string strName = pProperty->GetName();
        if (strName.find("Forces:") != std::string::npos || strName == "Cap:Variation seed")
            EXPECT_FALSE(pTemplate->IsGeneratorPropertyVisible(pProperty, vecProperties, false, false)) << strName;
    }
    EXPECT_EQ(pTemplate->GetLodGeometry(0, 0), &pTemplate->GetLodRecord(0)->m_cLip);
    EXPECT_EQ(pTemplate->GetLodGeometry(1, 0), &pTemplate->GetLodRecord(0)->m_cCap);
    EXPECT_EQ(pTemplate->GetLodGeometry(2, 0), nullptr);
    EXPECT_EQ(pTemplate->GetGeometryGroupName(2), "Error");
}

TEST_F(CapModelTest, DefaultDomeClosesTheTrunksTip)
{
    SCapTree tree;
    // The model's first roughness map displaces by default; the shape alone is checked here.
    ASSERT_TRUE(tree.Set("Displacement:Amount", 0.0f));
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr) << "one cap at the trunk's tip";
    const SFrameVertex& E = tree.TipRing();
    const float r = E.m_fRadius;
    const int n = E.m_nVertexCount - 1;
    const CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
    ASSERT_EQ(cap.m_uiNumVertices, static_cast<uint32_t>(n + 1)) << "R = 2: one ring and the centre";
    ASSERT_EQ(cap.m_uiNumIndices, static_cast<uint32_t>(3 * n));
    const CSkin& trunk = tree.m_pTrunk->GetSkinRecord().m_cSkin;
    for (int j = 0; j < n; ++j)
    {
        // Each ring vertex rises straight out of the trunk's own vertex by the slope's share at its side.
        const float fRise = 0.5f * r * (1.0f + std::cos(2.0f * std::numbers::pi_v<float> * j / n)) / 2.0f;
        const OxaVec3 vecRise = CapPosition(cap, j) - CapPosition(trunk, E.m_nFirstVertex + j);
        EXPECT_LT((vecRise - E.m_vecAxisC * fRise).Length(), 1e-4f * r) << j;
    }
    EXPECT_NEAR(CapHeight(E, CapPosition(cap, n)), 0.25f * r, 1e-5f * r);
    EXPECT_NEAR(CapAxisDistance(E, CapPosition(cap, n)), 0.0f, 1e-5f * r);
    CMeshChecker checker(cap);
    EXPECT_TRUE(checker.IsSound());
    for (uint32_t i = 0; i < cap.m_uiNumVertices; ++i)
        EXPECT_GT(Dot(cap.m_pVertices[i].in_vNormal.GetXYZ(), E.m_vecAxisC), 0.0f) << i;

    // The lip: two rows, row 0 on the trunk's ring, row 1 on the dome's first ring.
    const CSkin& lip = pCap->GetLodRecord(0)->m_cLip;
    const int m = E.m_nVertexCount;
    ASSERT_EQ(lip.m_uiNumVertices, static_cast<uint32_t>(2 * m));
    for (int j = 0; j < m; ++j)
    {
        EXPECT_LT((CapPosition(lip, j) - CapPosition(trunk, E.m_nFirstVertex + j)).Length(), 1e-5f * r) << j;
        EXPECT_LT((CapPosition(lip, m + j) - CapPosition(cap, j == m - 1 ? 0 : j)).Length(), 1e-5f * r) << j;
    }
    EXPECT_TRUE(CMeshChecker(lip).IsSound());
    EXPECT_EQ(CountCapOpenEdges({&trunk, &cap, &lip}), CountCapOpenEdges({&trunk}) - static_cast<size_t>(n))
        << "the tip's open ring is closed";
}
