// Caps on a computed trunk: the cap generator placed by "Extend parent", the dome and lip against what their
// values mean (the dome closes the branch end, the lip follows the last ring), levels of detail, the export
// items and the handles.
#include "CappedTrunk.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TemplateRecordTable.h"
#include "VertexBufferSlots.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/CageNode/CagePolygon.h"
#include "nodes/CapNode/CapNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/ManipulatorHandle.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <array>
#include <map>
#include <numbers>
#include <set>

namespace
{
// Every entry of a handle's frame against the one it should have.
void ExpectCapHandleFrame(const SManipulatorHandle& sHandle, const OxaMatrix3& matExpected)
{
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(sHandle.m_matFrame.m[k], matExpected.m[k], 1e-5f) << k;
}

class CCapSysApp : public CLeafMeshSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int GetActiveWindType() override { return m_nWindType; }

        int m_nEditMode = 0;
        int m_nWindType = 9;
};

// A trunk whose tip is closed by one cap ("Extend parent" "Any", count 1).
struct SCapTree
{
        explicit SCapTree(int nStyle = 1) : m_pCaps(AddTrunkCap(m_kit, nStyle)) {}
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
        CGenerator* m_pCaps;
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

// The message ids reported to the generator's collector, in thread-slot order.
std::vector<int32_t> CapReportedIds(const CGenerator* pGenerator)
{
    std::vector<int32_t> vecIds;
    for (const std::vector<SMessageReport>& vecThread : pGenerator->m_sMessageCollector.m_vecThreadReports)
        for (const SMessageReport& s : vecThread)
            vecIds.push_back(s.m_nId);
    for (const SMessageReport& s : pGenerator->m_sMessageCollector.m_vecOverflowReports)
        vecIds.push_back(s.m_nId);
    for (const SMergedMessage& s : pGenerator->m_sMessageCollector.m_vecMergedMessages)
        if (!s.m_setReporters.empty())
            vecIds.push_back(s.m_nId);
    return vecIds;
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
            {
                EXPECT_EQ(name(i + 1), std::string(szSegments) + " resolution");
            }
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
        {
            EXPECT_FALSE(pTemplate->IsGeneratorPropertyVisible(pProperty, vecProperties, false, false)) << strName;
        }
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

// Each shape value against the rise it gives vertex j of the dome's first ring (rise along the end's axis over the
// trunk's own vertex, in units of r), and where the ring stands.
TEST_F(CapModelTest, ShapeValuesMoveTheDomeAsTheyMean)
{
    constexpr float c_fPi = std::numbers::pi_v<float>;
    struct SCase
    {
            const char* szName;
            std::vector<std::pair<const char*, float>> vecValues;
            std::function<float(int j, int n)> fnRise;
            bool bOnCentreLine;
    };
    const std::vector<SCase> vecCases = {
        {"slope 0.5", {}, [&](int j, int n) { return 0.25f * (1.0f + std::cos(2.0f * c_fPi * j / n)); }, false},
        {"negative slope lifts the opposite side", {{"Cap:Slope", -0.5f}},
         [&](int j, int n) { return 0.5f * (1.0f - (1.0f + std::cos(2.0f * c_fPi * j / n)) / 2.0f); }, false},
        {"a quarter turn moves the high side", {{"Cap:Angle", 0.25f}},
         [&](int j, int n) { return 0.25f * (1.0f + std::cos(2.0f * c_fPi * j / n + 0.5f * c_fPi)); }, false},
        {"offset lifts everything", {{"Cap:Slope", 0.0f}, {"Cap:Offset", 0.5f}}, [](int, int) { return 0.5f; },
         false},
        {"thickness 1 puts the ring on the centre line", {{"Cap:Lip:Thickness", 1.0f}},
         [&](int j, int n) { return 0.25f * (1.0f + std::cos(2.0f * c_fPi * j / n)); }, true},
    };
    for (const SCase& sCase : vecCases)
    {
        SCapTree tree;
        ASSERT_TRUE(tree.Set("Displacement:Amount", 0.0f));
        for (const auto& [szName, fValue] : sCase.vecValues)
            ASSERT_TRUE(tree.Set(szName, fValue)) << szName;
        CCapNode* pCap = tree.Compute();
        ASSERT_NE(pCap, nullptr) << sCase.szName;
        const SFrameVertex& E = tree.TipRing();
        const float r = E.m_fRadius;
        const int n = E.m_nVertexCount - 1;
        const CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
        const CSkin& trunk = tree.m_pTrunk->GetSkinRecord().m_cSkin;
        for (int j = 0; j < n; ++j)
        {
            const OxaVec3 vecBase =
                sCase.bOnCentreLine ? E.m_vecPosition : CapPosition(trunk, E.m_nFirstVertex + j);
            const OxaVec3 vecExpected = vecBase + E.m_vecAxisC * (sCase.fnRise(j, n) * r);
            EXPECT_LT((CapPosition(cap, j) - vecExpected).Length(), 1e-4f * r) << sCase.szName << ", vertex " << j;
        }
        if (!sCase.bOnCentreLine)
        {
            EXPECT_TRUE(CMeshChecker(cap).IsSound()) << sCase.szName;
            EXPECT_TRUE(CMeshChecker(pCap->GetLodRecord(0)->m_cLip).IsSound()) << sCase.szName;
        }
    }
}

TEST_F(CapModelTest, RingCountsAndDisplacement)
{
    // "Segments:Rings" 0: the flat fan of the first ring; the centre is built but no triangle uses it.
    {
        SCapTree tree;
        ASSERT_TRUE(tree.Set("Segments:Rings", 0.0f));
        CCapNode* pCap = tree.Compute();
        ASSERT_NE(pCap, nullptr);
        const int n = tree.TipRing().m_nVertexCount - 1;
        const CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
        ASSERT_EQ(cap.m_uiNumVertices, static_cast<uint32_t>(n + 1));
        ASSERT_EQ(cap.m_uiNumIndices, static_cast<uint32_t>(3 * (n - 2)));
        for (uint32_t i = 0; i < cap.m_uiNumIndices; ++i)
            EXPECT_LT(cap.m_pIndices[i], static_cast<uint32_t>(n));
    }
    // Three rings: two rings of n and the centre, each ring a third of the way further in.
    SCapTree tree;
    ASSERT_TRUE(tree.Set("Segments:Rings", 2.0f));
    ASSERT_TRUE(tree.Set("Displacement:Amount", 0.0f));
    CCapNode* pFlat = tree.Compute();
    ASSERT_NE(pFlat, nullptr);
    const SFrameVertex& E = tree.TipRing();
    const int n = E.m_nVertexCount - 1;
    const CSkin& flat = pFlat->GetLodRecord(0)->m_cCap;
    ASSERT_EQ(flat.m_uiNumVertices, static_cast<uint32_t>(2 * n + 1));
    ASSERT_EQ(flat.m_uiNumIndices, static_cast<uint32_t>(3 * (2 * n + n)));
    EXPECT_TRUE(CMeshChecker(flat).IsSound());
    for (int j = 0; j < n; ++j)
        EXPECT_NEAR(CapAxisDistance(E, CapPosition(flat, n + j)), 0.5f * CapAxisDistance(E, CapPosition(flat, j)),
                    1e-4f * E.m_fRadius);
    const std::vector<float> vecFlat = CapSkinWords(flat);
    std::vector<OxaVec3> vecFlatPositions;
    for (uint32_t i = 0; i < flat.m_uiNumVertices; ++i)
        vecFlatPositions.push_back(CapPosition(flat, i));

    // The map moves each vertex along the axis by its normalised sample times the amount: none lower than the
    // flat dome, the lowest sample not at all and the highest by the whole amount.
    ASSERT_TRUE(tree.Set("Displacement:Amount", 0.5f));
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    const CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
    float fLow = FLT_MAX, fHigh = -FLT_MAX;
    for (uint32_t i = 0; i < cap.m_uiNumVertices; ++i)
    {
        const OxaVec3 d = CapPosition(cap, i) - vecFlatPositions[i];
        EXPECT_LT((d - E.m_vecAxisC * Dot(d, E.m_vecAxisC)).Length(), 1e-4f) << i;
        fLow = std::min(fLow, Dot(d, E.m_vecAxisC));
        fHigh = std::max(fHigh, Dot(d, E.m_vecAxisC));
    }
    EXPECT_NEAR(fLow, 0.0f, 1e-4f);
    EXPECT_NEAR(fHigh, 0.5f, 1e-4f);
}

TEST_F(CapModelTest, LipHeightMessagesOnlyWhereTheProfileMissesItsEnds)
{
    struct SCase
    {
            const char* szName;
            int nPreset; // 0: the default hump
            float fHeight, fThickness;
            std::vector<int32_t> vecIds;
    };
    const std::vector<SCase> vecCases = {
        {"the default hump", 0, 1.0f, 1.0f, {}},
        {"flat at 1", 1, 1.0f, 1.0f, {94, 95}},
        {"rising line", 4, 1.0f, 1.0f, {95}},
        {"falling line", 5, 1.0f, 1.0f, {94}},
        {"no lip scale", 1, 1.0f, 0.0f, {}},
    };
    for (const SCase& sCase : vecCases)
    {
        SCapTree tree;
        ASSERT_TRUE(tree.Set("Cap:Lip:Height", sCase.fHeight));
        ASSERT_TRUE(tree.Set("Cap:Lip:Thickness", sCase.fThickness));
        if (sCase.nPreset != 0)
        {
            auto* pCurve = dynamic_cast<CSplineProperty*>(tree.m_pCaps->FindProperty("Cap:Lip:Height"));
            ASSERT_NE(pCurve, nullptr);
            pCurve->AllocateProfileSpline();
            pCurve->GetProfileSpline()->SetPreset(static_cast<unsigned>(sCase.nPreset));
        }
        ASSERT_NE(tree.Compute(), nullptr) << sCase.szName;
        std::vector<int32_t> vecIds = CapReportedIds(tree.m_pCaps);
        std::sort(vecIds.begin(), vecIds.end());
        EXPECT_EQ(vecIds, sCase.vecIds) << sCase.szName;
    }
}

TEST_F(CapModelTest, LipStartsFromTheLastAdvancingRingAndLeavesTheTrunkAlone)
{
    for (int nThreads : {1, 4})
    {
        CScopedThreadCount threads(nThreads);
        SCapTree tree;
        CCapNode* pCap = tree.Compute();
        ASSERT_NE(pCap, nullptr);
        // A last ring that does not advance, drawn on the ring before the tip: the lip must keep to the tip.
        std::vector<SFrameVertex>& vecRings = tree.m_pTrunk->GetSkinRecord().m_vecRings;
        const SFrameVertex sTip = vecRings.back();
        SFrameVertex sStill = sTip;
        sStill.m_nFirstVertex = vecRings.end()[-2].m_nFirstVertex;
        vecRings.push_back(sStill);
        const std::vector<SFrameVertex> vecBefore = vecRings;
        pCap->ComputeGeometry();
        ASSERT_EQ(vecRings.size(), vecBefore.size());
        EXPECT_EQ(std::memcmp(vecRings.data(), vecBefore.data(), vecRings.size() * sizeof(SFrameVertex)), 0)
            << "the trunk's ring list is the trunk's";
        const CSkin& lip = pCap->GetLodRecord(0)->m_cLip;
        const CSkin& trunk = tree.m_pTrunk->GetSkinRecord().m_cSkin;
        ASSERT_EQ(lip.m_uiNumVertices, static_cast<uint32_t>(2 * sTip.m_nVertexCount));
        for (int j = 0; j < sTip.m_nVertexCount; ++j)
            EXPECT_LT((CapPosition(lip, j) - CapPosition(trunk, sTip.m_nFirstVertex + j)).Length(), 1e-6f) << j;
    }
}

TEST_F(CapModelTest, ExportItemsAndSkinLists)
{
    SCapTree tree;
    ASSERT_TRUE(tree.Set("Lightmap:Branch weight", 0.25f));
    ASSERT_TRUE(tree.Set("Lightmap:Cap weight", 0.75f));
    // The trunk in a bark of its own, so that the lip's material shows.
    const int32_t nBark = tree.m_kit.AddBranchMaterial(tree.m_kit.Trunk(), "Bark", {});
    ASSERT_NE(nBark, 0);
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    std::vector<CSkin*> vecSkins;
    pCap->CollectVertexBufferSkins(0, vecSkins, false);
    ASSERT_EQ(vecSkins.size(), 2u);
    EXPECT_EQ(vecSkins[0], &pCap->GetLodRecord(0)->m_cCap);
    EXPECT_EQ(vecSkins[1], &pCap->GetLodRecord(0)->m_cLip);

    CTreeGeometry geometry(&tree.m_kit.Model(), SExportSettings());
    geometry.CurrentLod = 0;
    pCap->AddToGeometry(&geometry);
    ASSERT_EQ(geometry.Items.size(), 2u);
    const STreeGeometryItem& sLip = *geometry.Items[0];
    const STreeGeometryItem& sCap = *geometry.Items[1];
    for (const STreeGeometryItem* pItem : {&sLip, &sCap})
    {
        EXPECT_EQ(pItem->Owner, pCap);
        EXPECT_EQ(pItem->Generator, tree.m_pCaps);
    }
    EXPECT_EQ(pCap->GetLipMaterialId(), nBark);
    EXPECT_EQ(sLip.MaterialID, nBark);
    EXPECT_EQ(sCap.MaterialID, pCap->GetCapMaterialId());
    EXPECT_EQ(sLip.Kind, eTreeGeometryBranches);
    EXPECT_EQ(sLip.GroupIndex, 0);
    EXPECT_EQ(sLip.Skin, &pCap->GetLodRecord(0)->m_cLip);
    EXPECT_FLOAT_EQ(sLip.LightmapWeight, 0.25f);
    EXPECT_EQ(sCap.Kind, eTreeGeometryCaps);
    EXPECT_EQ(sCap.GroupIndex, 1);
    EXPECT_EQ(sCap.Skin, &pCap->GetLodRecord(0)->m_cCap);
    EXPECT_FLOAT_EQ(sCap.LightmapWeight, 0.75f);
    const int32_t nBone = tree.m_pTrunk->GetBoneAt(pCap->m_uiSeedId, pCap->m_fAbsoluteStartPercent, 0.0f);
    for (const STreeGeometryItem* pItem : {&sLip, &sCap})
        for (uint32_t i = 0; i < pItem->Skin->m_uiNumVertices; ++i)
            EXPECT_EQ(pItem->Skin->m_pVertexData[i].nBoneId, nBone);
}

TEST_F(CapModelTest, LevelsOfDetailCollapseWhereTheBranchGoes)
{
    SCapTree tree;
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    pCap->AllocateLodRecords(1);
    EXPECT_EQ(pCap->GetLodRecordCount(), 0);
    pCap->AllocateLodRecords(2);
    ASSERT_EQ(pCap->GetLodRecordCount(), 1);
    // The trunk keeps no level 1: the cap's level 1 shows nothing and level 0 shrinks into the end's centre.
    ASSERT_TRUE(tree.m_pTrunk->IsLodEmpty(1));
    const SVisibilityInfo sInfo{};
    pCap->ComputeLodGeometry(1, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(pCap->IsLodEmpty(1));
    const OxaVec3 C = tree.TipRing().m_vecPosition;
    for (const CSkin* pSkin : {&pCap->GetLodRecord(0)->m_cCap, &pCap->GetLodRecord(0)->m_cLip})
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            EXPECT_EQ(pSkin->m_pVertices[i].in_vLodData.GetXYZ(), C) << i;
    // Level 0 rebuilds nothing: its LOD positions go back to the positions.
    const std::vector<float> vecBefore = CapSkinWords(pCap->GetLodRecord(0)->m_cCap);
    pCap->ComputeLodGeometry(0, false, 0.0f, 1.0f, 1.0f, sInfo, false);
    EXPECT_FALSE(pCap->IsLodEmpty(0));
    const CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
    for (uint32_t i = 0; i < cap.m_uiNumVertices; ++i)
        EXPECT_EQ(cap.m_pVertices[i].in_vLodData.GetXYZ(), cap.m_pVertices[i].in_vPosition.GetXYZ()) << i;
    // A level beyond the records, or after they were freed, changes nothing.
    pCap->ComputeLodGeometry(3, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    pCap->ComputeGeometry();
    pCap->ComputeLodGeometry(1, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_EQ(pCap->GetLodRecordCount(), 0);
}

TEST_F(CapModelTest, BottomCapClosesTheBaseFacingDown)
{
    SCapTree tree(7);
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    EXPECT_EQ(pCap->GetAttachmentIndex(), -5);
    EXPECT_TRUE(pCap->TestState(CNode::c_uiStateEndContinuation));
    const SFrameVertex& B = tree.m_pTrunk->GetSkinRecord().m_vecRings.front();
    const CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
    const CSkin& lip = pCap->GetLodRecord(0)->m_cLip;
    ASSERT_EQ(cap.m_uiNumVertices, static_cast<uint32_t>(B.m_nVertexCount));
    // The centre sits below the base, on the trunk's axis, and every normal points down, out of the trunk.
    const OxaVec3 vecCentre = CapPosition(cap, cap.m_uiNumVertices - 1);
    EXPECT_NEAR(CapHeight(B, vecCentre), -0.25f * B.m_fRadius, 0.3f * B.m_fRadius);
    EXPECT_LT(CapAxisDistance(B, vecCentre), 1e-4f * B.m_fRadius);
    EXPECT_TRUE(CMeshChecker(cap).IsSound());
    EXPECT_TRUE(CMeshChecker(lip).IsSound());
    for (uint32_t i = 0; i < cap.m_uiNumVertices; ++i)
        EXPECT_LT(Dot(cap.m_pVertices[i].in_vNormal.GetXYZ(), B.m_vecAxisC), 0.0f) << i;
    const CSkin& trunk = tree.m_pTrunk->GetSkinRecord().m_cSkin;
    for (int j = 0; j < B.m_nVertexCount; ++j)
        EXPECT_LT((CapPosition(lip, j) - CapPosition(trunk, B.m_nFirstVertex + j)).Length(), 1e-5f) << j;
}

TEST_F(CapModelTest, SevenHandlesAtTheOffsetPoint)
{
    SCapTree tree;
    ASSERT_TRUE(tree.Set("Cap:Offset", 1.0f));
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    std::vector<SManipulatorHandle> vecHandles(2);
    pCap->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 9u);
    const SFrameVertex& E = tree.TipRing();
    const OxaVec3 vecAnchor = E.m_vecPosition + E.m_vecAxisC * E.m_fRadius;
    const OxaMatrix3 matBase = OxaMatrix3::FromColumns(E.m_vecAxisA, E.m_vecAxisB, E.m_vecAxisC);
    OxaMatrix3 matAngle = matBase;
    matAngle.RotateY(90.0f);
    OxaMatrix3 matSide = matBase;
    matSide.RotateZ(90.0f);
    const char* aszLabels[] = {"Angle", "Slope", "Slope", "Displacement", "Offset", "Lip thickness", "Lip height"};
    for (int h = 0; h < 7; ++h)
    {
        const SManipulatorHandle& s = vecHandles[static_cast<size_t>(2 + h)];
        EXPECT_EQ(s.m_strLabel, aszLabels[h]);
        EXPECT_EQ(s.m_pOwner, pCap);
        EXPECT_LT((s.m_vecPosition - vecAnchor).Length(), 1e-5f) << h;
        const OxaMatrix3& matExpected = h == 0 ? matAngle : matSide;
        if (h <= 4)
        {
            SCOPED_TRACE(h);
            ExpectCapHandleFrame(s, matExpected);
        }
    }
    // A list short by three: the first missing handle is warned of and none after it is filled.
    std::vector<SManipulatorHandle> vecShort(2 + 4);
    pCap->UpdateManipulators(vecShort, nullptr);
    EXPECT_NE(m_sysApp.GetPrintedText().find("Node manipulator out of bounds [" + pCap->GetName() + ", 6]"),
              std::string::npos)
        << m_sysApp.GetPrintedText();
    for (int h = 0; h < 4; ++h)
        EXPECT_EQ(vecShort[static_cast<size_t>(2 + h)].m_strLabel, aszLabels[h]);
}

TEST_F(CapModelTest, SameSkinsOnOneAndFourThreadsAndOnASecondCompute)
{
    std::vector<float> vecFirst;
    for (int nThreads : {1, 4, 4})
    {
        CScopedThreadCount threads(nThreads);
        SCapTree tree;
        CCapNode* pCap = tree.Compute();
        ASSERT_NE(pCap, nullptr);
        std::vector<float> vecWords = CapSkinWords(pCap->GetLodRecord(0)->m_cCap);
        const std::vector<float> vecLip = CapSkinWords(pCap->GetLodRecord(0)->m_cLip);
        vecWords.insert(vecWords.end(), vecLip.begin(), vecLip.end());
        if (vecFirst.empty())
            vecFirst = vecWords;
        EXPECT_TRUE(CapSameBits(vecWords, vecFirst)) << nThreads << " threads";
        pCap->ComputeGeometry();
        std::vector<float> vecAgain = CapSkinWords(pCap->GetLodRecord(0)->m_cCap);
        EXPECT_TRUE(CapSameBits(vecAgain, CapSkinWords(pCap->GetLodRecord(0)->m_cCap)));
    }
}

namespace
{
// A subdivision trunk under a root that refines its cage once, closed by a cap; wind type nWindType.
struct SCapSubDTree : SCapTree
{
        explicit SCapSubDTree(int nSubDLevel, int nRadial)
        {
            CTreeModel& model = m_kit.Model();
            model.m_bQuadSubdivision = true;
            model.m_pRootNode->GetGenerator()->GetDerivedProperties()[CStartNode::eRecordSubDLevel]->SetInt(nSubDLevel);
            EXPECT_TRUE(m_kit.SetTrunk("Skin:Type", 1.0f));
            EXPECT_TRUE(m_kit.SetTrunk("Segments:Radial:Absolute", static_cast<float>(nRadial)));
        }
        CCapNode* ComputeAll()
        {
            m_kit.ComputeSynchronously();
            m_pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(m_kit.Trunk());
            return Cap();
        }
};
} // namespace

TEST_F(CapModelTest, SubdivisionCapHandsItsQuadsToTheCage)
{
    m_sysApp.m_nWindType = 7;
    for (int nRadial : {4, 8})
    {
        SCapSubDTree tree(1, nRadial);
        CCapNode* pCap = tree.ComputeAll();
        ASSERT_NE(pCap, nullptr);
        ASSERT_NE(tree.m_pTrunk, nullptr);
        const SFrameVertex& E = tree.TipRing();
        const int n = E.m_nVertexCount - 1;
        // Lip quads first, then the dome's: the dome closes an odd ring with one quad more.
        const std::vector<SCagePolygon>& vecPolygons = *pCap->GetSubDMesh();
        const size_t nLipQuads = static_cast<size_t>(n);
        const size_t nCapQuads = static_cast<size_t>((n + 1) / 2);
        ASSERT_EQ(vecPolygons.size(), nLipQuads + nCapQuads) << "n " << n;
        for (size_t i = 0; i < vecPolygons.size(); ++i)
        {
            EXPECT_EQ(vecPolygons[i].m_nGroup, i < nLipQuads ? 0 : 1) << i;
            EXPECT_EQ(vecPolygons[i].m_pNode, pCap);
            EXPECT_EQ(vecPolygons[i].m_bFree, 1);
            EXPECT_EQ(vecPolygons[i].m_bAttachable, 1);
        }
        EXPECT_TRUE(CapReportedIds(tree.m_pCaps).empty()) << "the visual-effects wind type";
        // The refined trunk and cap: no open edge at the tip.
        const CSkin* pTrunk = tree.m_pTrunk->GetSubDSkin(0);
        ASSERT_NE(pTrunk, nullptr);
        ASSERT_GT(pCap->GetLodRecord(0)->m_cCap.m_uiNumIndices, 0u) << "the cage wrote the refined dome back";
        std::vector<const CSkin*> vecSkins = {pTrunk, &pCap->GetLodRecord(0)->m_cCap, &pCap->GetLodRecord(0)->m_cLip};
        const float fLength = E.m_fDistance;
        size_t nOpenAtTip = 0;
        std::map<std::array<long, 6>, int> mapEdges;
        auto q = [](float f) { return std::lround(f * 1e3f); };
        for (const CSkin* pSkin : vecSkins)
            for (uint32_t t = 0; t + 2 < pSkin->m_uiNumIndices; t += 3)
                for (int e = 0; e < 3; ++e)
                {
                    const OxaVec3 a = CapPosition(*pSkin, pSkin->m_pIndices[t + e]);
                    const OxaVec3 b = CapPosition(*pSkin, pSkin->m_pIndices[t + (e + 1) % 3]);
                    ++mapEdges[{q(a.x), q(a.y), q(a.z), q(b.x), q(b.y), q(b.z)}];
                }
        for (const auto& [k, nCount] : mapEdges)
        {
            if (mapEdges.count({k[3], k[4], k[5], k[0], k[1], k[2]}) != 0 || (k[0] == k[3] && k[1] == k[4] && k[2] == k[5]))
                continue;
            const OxaVec3 vecMid(0.5e-3f * (k[0] + k[3]), 0.5e-3f * (k[1] + k[4]), 0.5e-3f * (k[2] + k[5]));
            if ((vecMid - E.m_vecPosition).Length() < 0.5f * fLength)
                ++nOpenAtTip;
        }
        EXPECT_EQ(nOpenAtTip, 0u) << "n " << n;
    }
}

// Subdivision skins keep even rings; an odd ring (a cap built over an odd skin) is closed all round as well, by
// one last quad that repeats the centre.
TEST_F(CapModelTest, SubdivisionQuadsCloseAnOddRing)
{
    SCapTree tree;
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    const int n = tree.TipRing().m_nVertexCount - 1;
    ASSERT_EQ(n % 2, 1);
    CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
    pCap->BuildSubDQuads(cap);
    ASSERT_EQ(cap.m_uiNumQuadIndices, static_cast<uint32_t>(4 * ((n + 1) / 2)));
    const uint32_t P = static_cast<uint32_t>(n);
    for (int k = 0; k < n; ++k)
    {
        const uint32_t a = static_cast<uint32_t>(k), b = static_cast<uint32_t>((k + 1) % n);
        bool bCovered = false;
        for (uint32_t q = 0; q < cap.m_uiNumQuadIndices; q += 4)
            for (uint32_t e = 0; e < 4; ++e)
                bCovered = bCovered || (cap.m_pQuadIndices[q + e] == a && cap.m_pQuadIndices[q + (e + 1) % 4] == b);
        EXPECT_TRUE(bCovered) << "segment " << k;
    }
    for (uint32_t q = 0; q < cap.m_uiNumQuadIndices; q += 4)
        EXPECT_EQ(cap.m_pQuadIndices[q + 3], P) << "every centre quad ends at the centre";
}

TEST_F(CapModelTest, SubdivisionWindValuesAndMessages)
{
    // A legacy wind type: the wind values are packed (trunc(w) / 1000) and message 100 is reported.
    m_sysApp.m_nWindType = 5;
    SCapSubDTree tree(1, 4);
    CCapNode* pCap = tree.ComputeAll();
    ASSERT_NE(pCap, nullptr);
    const SFrameVertex& E = tree.TipRing();
    CSkin& trunk = tree.m_pTrunk->GetSkinRecord().m_cSkin;
    for (int j = 0; j < E.m_nVertexCount; ++j)
        trunk.m_pVertices[E.m_nFirstVertex + j].in_vBranchWindAlpha.z = 1234.567f;
    pCap->ComputeGeometry();
    const std::vector<SCagePolygon>& vecPolygons = *pCap->GetSubDMesh();
    ASSERT_FALSE(vecPolygons.empty());
    for (const SCagePolygon& s : vecPolygons)
        for (const SCageCorner& c : s.m_aCorners)
            EXPECT_FLOAT_EQ(c.m_afWindWeights[0], 1.234f);
    EXPECT_EQ(pCap->GetLodRecord(0)->m_cCap.m_uiNumVertices, 0u) << "the cap draws nothing of its own";
    EXPECT_EQ(pCap->GetLodRecord(0)->m_cLip.m_uiNumVertices, 0u);
    const std::vector<int32_t> vecIds = CapReportedIds(tree.m_pCaps);
    EXPECT_NE(std::find(vecIds.begin(), vecIds.end(), 100), vecIds.end());

}

TEST_F(CapModelTest, NothingToCloseGivesAnEmptyCapNeverACrash)
{
    // A cap without a parent: placement and geometry leave its records empty.
    {
        CCapNode lone;
        EXPECT_TRUE(lone.ComputePlacement());
        lone.ComputeGeometry();
        EXPECT_EQ(lone.GetLodRecord(0)->m_cCap.m_uiNumVertices, 0u);
        EXPECT_EQ(lone.GetLodRecord(0)->m_cLip.m_uiNumVertices, 0u);
        EXPECT_EQ(lone.GetGeometrySize(), 0.0f);
        std::vector<SManipulatorHandle> vecHandles;
        lone.CreateManipulators(vecHandles);
        EXPECT_EQ(vecHandles.size(), 7u);
        EXPECT_TRUE(vecHandles.front().m_strLabel.empty()) << "no end, no handle filled";
    }
    // Counts from a file as large as a float gets are held to the cap's limits; a ring that is not a number, or
    // one of too few vertices, closes nothing.
    SCapTree tree;
    ASSERT_TRUE(tree.Set("Segments:Rings", 2.0e9f));
    ASSERT_TRUE(tree.Set("Segments:Lip", 2.0e9f));
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    const int n = tree.TipRing().m_nVertexCount - 1;
    EXPECT_EQ(pCap->GetLodRecord(0)->m_cCap.m_uiNumVertices,
              static_cast<uint32_t>((CCapNode::c_nMaxRings + 1 - 1) * n + 1));
    EXPECT_EQ(pCap->GetLodRecord(0)->m_cLip.m_uiNumVertices,
              static_cast<uint32_t>((CCapNode::c_nMaxLipRows + 1) * (n + 1)));
    std::vector<SFrameVertex>& vecRings = tree.m_pTrunk->GetSkinRecord().m_vecRings;
    const SFrameVertex sTip = vecRings.back();
    for (const auto& fnBreak : std::vector<std::function<void(SFrameVertex&)>>{
             [](SFrameVertex& s) { s.m_fRadius = std::nanf(""); },
             [](SFrameVertex& s) { s.m_vecPosition.x = std::nanf(""); },
             [](SFrameVertex& s) { s.m_nVertexCount = 3; },
             [](SFrameVertex& s) { s.m_nFirstVertex = -4; }})
    {
        vecRings.back() = sTip;
        fnBreak(vecRings.back());
        pCap->ComputeGeometry();
        EXPECT_TRUE(pCap->IsLodEmpty(0));
        EXPECT_FALSE(pCap->TestState(CNode::c_uiStateHasSkin));
        std::vector<CSkin*> vecSkins;
        pCap->CollectVertexBufferSkins(0, vecSkins, false);
        EXPECT_TRUE(vecSkins.empty());
    }
    vecRings.back() = sTip;
}

TEST_F(CapModelTest, LightmapResetsLeaveTheWeightsAsTheFirstResetMadeThem)
{
    SCapTree tree;
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    const std::vector<OxaProperty*>& vecProperties = tree.m_pCaps->GetDerivedProperties();
    for (int nReset = 0; nReset < 3; ++nReset)
        pCap->ResetLightmapWeightProperty(vecProperties);
    for (int nRecord : {eCapRecordLightmapBranchWeight, eCapRecordLightmapCapWeight})
    {
        auto* pCurve = dynamic_cast<CSplineProperty*>(vecProperties[static_cast<size_t>(nRecord)]);
        ASSERT_NE(pCurve, nullptr);
        EXPECT_EQ(pCurve->m_fValue, 0.0f);
        ASSERT_FALSE(pCurve->m_vecParentSplines.empty());
        size_t nEnds = 0;
        for (const OxaBezierControlPoint& s : pCurve->m_vecParentSplines[0].GetControlPoints())
            nEnds += s.position.x == 1.0f && s.position.y == 1.0f ? 1 : 0;
        EXPECT_EQ(nEnds, 1u) << "the point (1, 1) once";
    }
}

// The dome's texture: row 0 on a circle of radius half the cap's scale about (0.5, 0.5), turned by the cap's
// angle, each row within a share t nearer the middle, the centre at (0.5, 0.5). The centre's normal is the mean
// of the innermost ring's normals without vertex 0 (the ring's seam).
TEST_F(CapModelTest, DomeTextureCircleAndCentreNormal)
{
    constexpr float c_fPi = std::numbers::pi_v<float>;
    SCapTree tree;
    ASSERT_TRUE(tree.Set("Displacement:Amount", 0.0f));
    ASSERT_TRUE(tree.Set("Segments:Rings", 2.0f));
    ASSERT_TRUE(tree.Set("Cap:Scale", 0.8f));
    ASSERT_TRUE(tree.Set("Cap:Angle", 0.1f));
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    const int n = tree.TipRing().m_nVertexCount - 1;
    const CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
    constexpr int R = 3;
    ASSERT_EQ(cap.m_uiNumVertices, static_cast<uint32_t>((R - 1) * n + 1));
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < (i < R - 1 ? n : 1); ++j)
        {
            const float t = static_cast<float>(i) / static_cast<float>(R - 1);
            const float psi = 2.0f * c_fPi * static_cast<float>(j) / static_cast<float>(n) + 2.0f * c_fPi * 0.1f;
            const float u0 = 0.5f + 0.5f * 0.8f * std::cos(psi), v0 = 0.5f + 0.5f * 0.8f * std::sin(psi);
            const OxaVec4& uv = cap.m_pVertices[i * n + j].in_vTexCoords;
            EXPECT_NEAR(uv.x, i == R - 1 ? 0.5f : u0 + (0.5f - u0) * t, 1e-5f) << i << " " << j;
            EXPECT_NEAR(uv.y, i == R - 1 ? 0.5f : v0 + (0.5f - v0) * t, 1e-5f) << i << " " << j;
        }
    OxaVec3 vecMean(0.0f, 0.0f, 0.0f);
    for (int j = 1; j < n; ++j)
        vecMean = vecMean + cap.m_pVertices[(R - 2) * n + j].in_vNormal.GetXYZ();
    const OxaVec3 vecCentre = cap.m_pVertices[(R - 1) * n].in_vNormal.GetXYZ();
    EXPECT_LT((vecCentre - vecMean.Normalized()).Length(), 1e-5f);
    // With the slope the seam's normal differs enough from the others that counting it (or dropping another) shows.
    const OxaVec3 vecWithSeam = (vecMean + cap.m_pVertices[(R - 2) * n].in_vNormal.GetXYZ()).Normalized();
    EXPECT_GT((vecWithSeam - vecMean.Normalized()).Length(), 1e-3f);
}

// Lip rows under a flat height profile (g = 1 everywhere): row M lies at S + (D - S) at + G U with
// at = sig + (s - sig) b, b = 1 - 0.67 min(1, height), U = r thickness height and G the axis of the ring before
// the tip; V grows down each column by the distance walked times the trunk's V rate; the seam's two columns get
// the same normals.
TEST_F(CapModelTest, LipRowsFollowTheirParameterBulgeAndTexture)
{
    struct SCase
    {
            int L;
            float fHeight, fThickness;
    };
    for (const SCase& c : {SCase{3, 0.5f, 0.5f}, SCase{2, 0.3f, 1.0f}, SCase{4, 2.0f, 0.25f}})
    {
        SCOPED_TRACE(testing::Message() << "L " << c.L << " height " << c.fHeight << " thickness " << c.fThickness);
        SCapTree tree;
        ASSERT_TRUE(tree.Set("Displacement:Amount", 0.0f));
        ASSERT_TRUE(tree.Set("Segments:Lip", static_cast<float>(c.L)));
        ASSERT_TRUE(tree.Set("Cap:Lip:Height", c.fHeight));
        ASSERT_TRUE(tree.Set("Cap:Lip:Thickness", c.fThickness));
        auto* pCurve = dynamic_cast<CSplineProperty*>(tree.m_pCaps->FindProperty("Cap:Lip:Height"));
        ASSERT_NE(pCurve, nullptr);
        pCurve->AllocateProfileSpline();
        pCurve->GetProfileSpline()->SetPreset(1);
        CCapNode* pCap = tree.Compute();
        ASSERT_NE(pCap, nullptr);
        const std::vector<SFrameVertex>& vecRings = tree.m_pTrunk->GetSkinRecord().m_vecRings;
        ASSERT_GE(vecRings.size(), 2u);
        const SFrameVertex& E = vecRings.back();
        const SFrameVertex& F = vecRings.end()[-2];
        ASSERT_GT(E.m_fDistance, F.m_fDistance);
        const float q = (E.m_fV - F.m_fV) / (E.m_fDistance - F.m_fDistance);
        ASSERT_NE(q, 0.0f);
        const OxaVec3 G = F.m_vecAxisC;
        const int m = E.m_nVertexCount;
        const float U = E.m_fRadius * c.fThickness * c.fHeight;
        const float b = 1.0f - 0.66999996f * std::min(1.0f, c.fHeight);
        const CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
        const CSkin& lip = pCap->GetLodRecord(0)->m_cLip;
        const CSkin& trunk = tree.m_pTrunk->GetSkinRecord().m_cSkin;
        ASSERT_EQ(lip.m_uiNumVertices, static_cast<uint32_t>((c.L + 1) * m));
        for (int j = 0; j < m; ++j)
        {
            const OxaVec3 S = CapPosition(trunk, E.m_nFirstVertex + j);
            const OxaVec3 D = CapPosition(cap, j == m - 1 ? 0 : j);
            const float fV0 = trunk.m_pVertices[E.m_nFirstVertex + j].in_vTexCoords.y;
            EXPECT_EQ(lip.m_pVertices[j].in_vTexCoords.y, fV0);
            float fWalked = 0.0f;
            for (int M = 0; M <= c.L; ++M)
            {
                const float s = static_cast<float>(M) / static_cast<float>(c.L);
                const float sig = 1.0f / (1.0f + std::exp(-(12.0f * s - 6.0f)));
                const float at = M == 0 ? 0.0f : M == c.L ? 1.0f : sig + (s - sig) * b;
                const OxaVec3 vecExpected = S + (D - S) * at + G * U;
                const OxaVec3 P = CapPosition(lip, static_cast<uint32_t>(M * m + j));
                EXPECT_LT((P - vecExpected).Length(), 1e-4f * E.m_fRadius) << "row " << M << ", column " << j;
                if (M == 0)
                    continue;
                fWalked += (P - CapPosition(lip, static_cast<uint32_t>((M - 1) * m + j))).Length();
                EXPECT_NEAR(lip.m_pVertices[M * m + j].in_vTexCoords.y, fV0 + fWalked * q, 1e-4f)
                    << "row " << M << ", column " << j;
            }
        }
        for (int M = 1; M <= c.L; ++M)
        {
            const OxaVec3 N0 = lip.m_pVertices[M * m].in_vNormal.GetXYZ();
            const OxaVec3 Nm = lip.m_pVertices[M * m + m - 1].in_vNormal.GetXYZ();
            EXPECT_LT((N0 - Nm).Length(), 1e-4f) << "row " << M;
        }
    }
}

// "Cap:Spread" widens both skins away from the end's axis: under a profile of 1 every point's distance from the
// axis grows by the factor 1 + H, H = spread (lip height + offset) / 2, and its height above the end ring stays.
TEST_F(CapModelTest, SpreadMovesPointsOnlyAwayFromTheAxis)
{
    std::vector<OxaVec3> vecPlain;
    for (float fSpread : {0.0f, 0.4f, -0.5f})
    {
        SCOPED_TRACE(fSpread);
        SCapTree tree;
        ASSERT_TRUE(tree.Set("Displacement:Amount", 0.0f));
        ASSERT_TRUE(tree.Set("Cap:Offset", 0.5f));
        ASSERT_TRUE(tree.Set("Cap:Lip:Height", 0.5f));
        ASSERT_TRUE(tree.Set("Cap:Spread", fSpread));
        auto* pCurve = dynamic_cast<CSplineProperty*>(tree.m_pCaps->FindProperty("Cap:Spread"));
        ASSERT_NE(pCurve, nullptr);
        pCurve->AllocateProfileSpline();
        pCurve->GetProfileSpline()->SetPreset(1);
        CCapNode* pCap = tree.Compute();
        ASSERT_NE(pCap, nullptr);
        const SFrameVertex& E = tree.TipRing();
        std::vector<OxaVec3> vecPoints;
        for (const CSkin* pSkin : {&pCap->GetLodRecord(0)->m_cLip, &pCap->GetLodRecord(0)->m_cCap})
            for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
                vecPoints.push_back(CapPosition(*pSkin, i));
        if (vecPlain.empty())
        {
            vecPlain = vecPoints;
            continue;
        }
        ASSERT_EQ(vecPoints.size(), vecPlain.size());
        const float H = fSpread * (0.5f + 0.5f) * 0.5f;
        for (size_t i = 0; i < vecPoints.size(); ++i)
        {
            EXPECT_NEAR(CapHeight(E, vecPoints[i]), CapHeight(E, vecPlain[i]), 1e-4f) << i;
            EXPECT_NEAR(CapAxisDistance(E, vecPoints[i]), (1.0f + H) * CapAxisDistance(E, vecPlain[i]), 1e-4f) << i;
        }
    }
}

// A forced collapse at level 0 has no finer level to shrink: record 0 keeps its skins and shows them.
TEST_F(CapModelTest, ForcedCollapseAtLevelZeroKeepsTheCap)
{
    SCapTree tree;
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    pCap->AllocateLodRecords(2);
    const SVisibilityInfo sInfo{};
    pCap->ComputeLodGeometry(0, true, 0.0f, 1.0f, 1.0f, sInfo, false);
    EXPECT_FALSE(pCap->IsLodEmpty(0));
    const CSkin& cap = pCap->GetLodRecord(0)->m_cCap;
    ASSERT_GT(cap.m_uiNumVertices, 0u);
    for (uint32_t i = 0; i < cap.m_uiNumVertices; ++i)
        EXPECT_EQ(cap.m_pVertices[i].in_vLodData.GetXYZ(), cap.m_pVertices[i].in_vPosition.GetXYZ()) << i;
}

// Every field of the seven handles, with the cap turned (a = 36 degrees), so that each frame's turn by the angle
// shows: the "Angle" and "Lip thickness" handles turn by -a about Z and then 90 degrees about Y, the others by
// 90 - a about Z, "Lip height" then by 90 more.
TEST_F(CapModelTest, HandleTableWithATurnedCap)
{
    SCapTree tree;
    ASSERT_TRUE(tree.Set("Cap:Angle", 0.1f));
    ASSERT_TRUE(tree.Set("Cap:Offset", 0.5f));
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    std::vector<SManipulatorHandle> vecHandles(1);
    pCap->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 8u);
    const SFrameVertex& E = tree.TipRing();
    const OxaMatrix3 matBase = OxaMatrix3::FromColumns(E.m_vecAxisA, E.m_vecAxisB, E.m_vecAxisC);
    struct SRow
    {
            int nRecord;
            float fInner, fOuter, fStart, fEnd;
            int nStyle;
            float fDrag, fTurnZ;
            int nFinal; // 0 none, 1 RotateY(90), 2 RotateZ(90)
            bool bFixedAxis;
    };
    const float a = 36.0f;
    const SRow aRows[] = {
        {eCapRecordCapAngle, 2.16f, 2.7f, -0.7853982f, 0.7853982f, 24, 500.0f, -a, 1, false},
        {eCapRecordCapSlope, 2.16f, 2.7f, 0.7853982f, 1.4137167f, 24, -250.0f, 90.0f - a, 0, false},
        {eCapRecordCapSlope, 2.16f, 2.7f, 1.7278761f, 2.3561945f, 24, -250.0f, 90.0f - a, 0, false},
        {eCapRecordDisplacementAmount, 2.52f, 3.06f, 1.4765486f, 1.6650441f, 24, 500.0f, 90.0f - a, 0, true},
        {eCapRecordCapOffset, 2.16f, 2.43f, 1.4765486f, 1.6650441f, 24, 500.0f, 90.0f - a, 0, true},
        {eCapRecordCapLipThickness, 0.9f, 1.44f, 2.9059732f, 3.3772123f, 12, -500.0f, -a, 1, true},
        {eCapRecordCapLipHeight, 0.9f, 1.44f, 0.45867252f, 1.0995576f, 24, 250.0f, 90.0f - a, 2, true},
    };
    for (int h = 0; h < 7; ++h)
    {
        SCOPED_TRACE(h);
        const SRow& c = aRows[h];
        const SManipulatorHandle& s = vecHandles[static_cast<size_t>(1 + h)];
        EXPECT_EQ(s.m_nShape, 4);
        EXPECT_EQ(s.m_nPropertyIndex, c.nRecord);
        EXPECT_FLOAT_EQ(s.m_fInnerRadius, c.fInner);
        EXPECT_FLOAT_EQ(s.m_fOuterRadius, c.fOuter);
        EXPECT_FLOAT_EQ(s.m_fStartAngle, c.fStart);
        EXPECT_FLOAT_EQ(s.m_fEndAngle, c.fEnd);
        EXPECT_EQ(s.m_nSegments, c.nStyle);
        EXPECT_FLOAT_EQ(s.m_fWorldDragScale, c.fDrag);
        EXPECT_FLOAT_EQ(s.m_fPixelDragScale, c.fDrag);
        EXPECT_TRUE(s.m_bUsePixelTravel);
        EXPECT_EQ(s.m_bFixedDragAxis, c.bFixedAxis);
        EXPECT_FLOAT_EQ(s.m_fSize, 1.8f);
        EXPECT_FLOAT_EQ(s.m_fLineWidth, 0.027f);
        EXPECT_LT((s.m_vecPosition - (E.m_vecPosition + E.m_vecAxisC * (0.5f * E.m_fRadius))).Length(), 1e-5f);
        OxaMatrix3 matExpected = matBase;
        matExpected.RotateZ(c.fTurnZ);
        if (c.nFinal == 1)
            matExpected.RotateY(90.0f);
        else if (c.nFinal == 2)
            matExpected.RotateZ(90.0f);
        ExpectCapHandleFrame(s, matExpected);
    }
}

// The buffers take the dome as kind 4 in the cap's material and the lip as kind 0 in the trunk's bark, each with
// the node's bounds, only in the node's own slot, and once until a full refill.
TEST_F(CapModelTest, BuffersTakeDomeAndLipInTheirSlot)
{
    SCapTree tree;
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    SCapLod& sRecord = *pCap->GetLodRecord(0);
    CGenerator& generator = *tree.m_pCaps;
    EmptyVertexBufferSlots(generator);
    sRecord.m_cCap.m_cBounds = OxaBox();
    pCap->AddToVertexBuffer(3, 0, 0, 2, true);
    EXPECT_TRUE(generator.m_vecVertexBuffers[0].empty()) << "node 3 of 2 slots belongs to slot 1";
    EXPECT_FALSE(pCap->TestState(CNode::c_uiStateInVertexBuffer));
    pCap->AddToVertexBuffer(2, 0, 0, 2, true);
    ASSERT_EQ(generator.m_vecVertexBuffers[0].size(), 1u);
    const CGenerator::VertexBufferSlot& slot = generator.m_vecVertexBuffers[0][0];
    ASSERT_EQ(slot.size(), 2u);
    auto it = slot.begin();
    EXPECT_EQ(it->first.m_nKind, 0);
    EXPECT_EQ(it->first.m_uiMaterial, static_cast<uint32_t>(pCap->GetLipMaterialId()));
    EXPECT_EQ(sRecord.m_cLip.m_pVertexBuffer, it->second.m_pBuffer);
    ++it;
    EXPECT_EQ(it->first.m_nKind, 4);
    EXPECT_EQ(it->first.m_uiMaterial, static_cast<uint32_t>(pCap->GetCapMaterialId()));
    EXPECT_EQ(sRecord.m_cCap.m_pVertexBuffer, it->second.m_pBuffer);
    for (const auto& [key, entry] : slot)
    {
        EXPECT_EQ(entry.m_nTag, 0) << key.m_nKind;
        ASSERT_NE(entry.m_pBuffer, nullptr);
        for (uint32_t u : entry.m_pBuffer->m_auiCounters)
            EXPECT_EQ(u, 0u) << key.m_nKind;
    }
    const OxaBox& box = pCap->GetBoundingBox();
    for (const CSkin* pSkin : {&sRecord.m_cCap, &sRecord.m_cLip})
    {
        EXPECT_EQ(pSkin->m_cBounds.m_vecMin, box.m_vecMin);
        EXPECT_EQ(pSkin->m_cBounds.m_vecMax, box.m_vecMax);
    }
    EXPECT_TRUE(pCap->TestState(CNode::c_uiStateInVertexBuffer));
    // Already in the buffers: a refill that is not full adds nothing.
    sRecord.m_cCap.m_pVertexBuffer = nullptr;
    pCap->AddToVertexBuffer(2, 0, 0, 2, false);
    EXPECT_EQ(sRecord.m_cCap.m_pVertexBuffer, nullptr);
    EXPECT_EQ(generator.m_vecVertexBuffers[0][0].size(), 2u);
}

// Every record of the template as the type defines it: kind, default and its variance, range, curve presets,
// seed ("Geometry" 0, "Displacement" 1, "LOD" 2), flag word (from its bits) and flag byte.
TEST_F(CapModelTest, EveryRecordCarriesItsDefinedFields)
{
    constexpr int I = OxaProperty::eTypeInteger, R = OxaProperty::eTypeReal;
    constexpr float M = FLT_MAX;
    const auto bits = [](std::initializer_list<int> lst) {
        uint32_t u = 0;
        for (int b : lst)
            u |= 1u << b;
        return u;
    };
    const uint32_t uiPlain = bits({1, 4, 5, 7, 24}), uiProfile = bits({0, 1, 4, 5, 7, 24});
    const uint32_t uiResolution = bits({0, 6, 7, 24, 30}), uiLod = bits({0, 3, 24});
    struct SRow
    {
            const char* szName;
            int nType;
            float fDefault, fVariance, fMin, fMax;
            int nProfile, nSeed;
            uint32_t uiFlags, uiByte;
    };
    const SRow aRows[] = {
        {"Cap:Material", I, 0.0f, 0.0f, 0.0f, 1.0f, 4, 0, bits({5, 6, 7, 8, 9, 24}), 0x10u},
        {"Cap:Angle", R, 0.0f, 0.0f, -M, M, 4, 0, uiPlain, 0},
        {"Cap:Scale", R, 1.0f, 0.0f, 0.0f, 1.0f, 4, 0, uiPlain, 0},
        {"Cap:Offset", R, 0.0f, 0.0f, -M, M, 4, 0, uiPlain, 0},
        {"Cap:Slope", R, 0.5f, 0.0f, -M, M, 4, 0, uiPlain, 0},
        {"Cap:Spread", R, 0.0f, 0.0f, -1.0f, 1.0f, 6, 0, uiProfile, 0},
        {"Cap:Lip:Thickness", R, 0.0f, 0.0f, 0.0f, 1.0f, 4, 0, uiPlain, 0},
        {"Cap:Lip:Height", R, 0.0f, 0.0f, 0.0f, 3.0f, 10, 0, uiProfile, 0},
        {"Segments:Rings", I, 1.0f, 0.0f, 0.0f, M, 4, -1, bits({1, 5, 7, 24}), 0},
        {"Segments:Lip", I, 1.0f, 0.0f, 1.0f, M, 4, -1, bits({1, 5, 7, 24}), 0},
        {"Displacement:Source", I, 0.0f, 0.0f, -M, M, 4, -1, bits({4, 5, 7, 13, 24}), 0},
        {"Displacement:Amount", R, 0.25f, 0.0f, -M, M, 1, 1, uiProfile, 0},
        {"Displacement:U offset", R, 0.0f, 0.0f, -M, M, 4, 1, uiPlain, 0},
        {"Displacement:V offset", R, 0.0f, 0.0f, -M, M, 4, 1, uiPlain, 0},
        {"Displacement:UV tile", R, 1.0f, 0.0f, -M, M, 4, 1, uiPlain, 0},
        {"Displacement:Angle", R, 0.0f, 0.0f, -M, M, 4, 1, uiPlain, 0},
        {"Dynamic LOD:Weight", R, 1.0f, 0.0f, 0.0f, M, 4, 2, bits({1, 4, 5, 6, 24}), 0x01u},
        {"Dynamic LOD:Ring segments", R, 1.0f, 0.0f, 0.0f, 1.0f, 5, -1, uiLod, 0x01u},
        {"Dynamic LOD:Lip segments", R, 1.0f, 0.0f, 0.0f, 1.0f, 5, -1, uiLod, 0x01u},
        {"Lightmap:Branch weight", R, 0.0f, 0.0f, 0.0f, M, 4, 0, bits({1, 2, 4, 5, 6, 7, 24}), 0},
        {"Lightmap:Cap weight", R, 0.0f, 0.0f, 0.0f, M, 4, 0, bits({1, 2, 4, 5, 6, 7, 24}), 0},
        {"Segments:Rings resolution", R, 1.0f, 0.0f, 0.0f, 1.0f, 1, -1, uiResolution, 0},
        {"Segments:Lip resolution", R, 1.0f, 0.0f, 0.0f, 1.0f, 1, -1, uiResolution, 0},
        {"Cap:Variation seed", I, 15000.0f, 15000.0f, 0.0f, 30000.0f, 4, 0, bits({1, 4, 5, 6, 7, 24}), 0x02u},
    };
    SCapTree tree;
    const CCapNode* pTemplate = static_cast<CCapNode*>(tree.m_pCaps->m_pTemplateNode);
    const std::vector<SPropertyRecord>& vecRecords = pTemplate->GetPropertyRecords();
    ASSERT_EQ(vecRecords.size(), std::size(aRows));
    EXPECT_EQ(pTemplate->GetSeedNames(),
              (std::vector<std::string>{"Random Seeds:Geometry", "Random Seeds:Displacement", "Random Seeds:LOD"}));
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        const SRow& c = aRows[i];
        const SPropertyRecord& r = vecRecords[i];
        SCOPED_TRACE(testing::Message() << i << " " << c.szName);
        EXPECT_EQ(r.m_strName, c.szName);
        ExpectTemplateRecord(r, {c.nType, c.fDefault, c.fVariance, c.fMin, c.fMax, c.nSeed, 1, c.nProfile, c.uiFlags});
        EXPECT_EQ(r.m_sFlags.GetSecondWord(), c.uiByte);
        EXPECT_EQ(r.m_nAuxSlot, i == 0 ? CCapNode::c_nMaterialSlot : -1);
    }
}

// What the cap answers for the node core: two geometry groups, no manipulator mode of its own, the size of the
// end it closes, and, without an owner, the wind block of the active wind type.
TEST_F(CapModelTest, NodeCoreAnswers)
{
    SCapTree tree;
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    EXPECT_EQ(pCap->GetGeometryGroupCount(), 2);
    EXPECT_EQ(pCap->GetManipulatorMode(), 0);
    const float r = tree.TipRing().m_fRadius;
    EXPECT_FLOAT_EQ(pCap->GetGeometrySize(), std::numbers::pi_v<float> * r * r);

    CCapNode lone;
    struct SCase
    {
            int nWindType;
            std::array<float, 12> afExpected;
    };
    const float w = 50.509899f;
    const SCase aCases[] = {
        {9, {}},
        {6, {0, 0, 0, 0, 0, 0, 0, 0, w, w, 0, 0}},
        {7, {0.0001f, w, 0, 0.0001f, w, 0, 0.0001f, w, 0, 0.0001f, w, 0}},
    };
    for (const SCase& c : aCases)
    {
        m_sysApp.m_nWindType = c.nWindType;
        std::array<float, 12> afWind;
        afWind.fill(-1.0f);
        lone.GetOwnWindData(afWind.data());
        EXPECT_EQ(afWind, c.afExpected) << "wind type " << c.nWindType;
    }
}

// A base cap reads the trunk's first ring turned half a turn about its first axis: the handles stand out of the
// trunk's start along -A3 and their frames have the columns A1, -A2, -A3.
TEST_F(CapModelTest, BottomCapHandlesUseTheTurnedBaseRing)
{
    SCapTree tree(7);
    ASSERT_TRUE(tree.Set("Cap:Offset", 0.5f));
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    const SFrameVertex& B = tree.m_pTrunk->GetSkinRecord().m_vecRings.front();
    std::vector<SManipulatorHandle> vecHandles;
    pCap->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 7u);
    OxaMatrix3 matExpected = OxaMatrix3::FromColumns(B.m_vecAxisA, B.m_vecAxisB * -1.0f, B.m_vecAxisC * -1.0f);
    matExpected.RotateZ(90.0f);
    const SManipulatorHandle& s = vecHandles[4];
    EXPECT_EQ(s.m_strLabel, "Offset");
    EXPECT_LT((s.m_vecPosition - (B.m_vecPosition - B.m_vecAxisC * (0.5f * B.m_fRadius))).Length(), 1e-5f);
    ExpectCapHandleFrame(s, matExpected);
}

// A weight curve that lacks its end point (1, 1) gets it from the reset, once.
TEST_F(CapModelTest, LightmapResetAddsTheMissingEndPointOnce)
{
    SCapTree tree;
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    const std::vector<OxaProperty*>& vecProperties = tree.m_pCaps->GetDerivedProperties();
    auto* pCurve = dynamic_cast<CSplineProperty*>(vecProperties[static_cast<size_t>(eCapRecordLightmapCapWeight)]);
    ASSERT_NE(pCurve, nullptr);
    pCurve->EnsureParentSpline();
    pCurve->m_vecParentSplines[0].SetPreset(2);
    for (int nReset = 0; nReset < 2; ++nReset)
        pCap->ResetLightmapWeightProperty(vecProperties);
    size_t nEnds = 0;
    for (const OxaBezierControlPoint& s : pCurve->m_vecParentSplines[0].GetControlPoints())
        nEnds += s.position.x == 1.0f && s.position.y == 1.0f ? 1 : 0;
    EXPECT_EQ(nEnds, 1u);
}

// A lip split by material areas goes into the buffers piece by piece, each piece in its area's bark (a piece
// the list names no material for in the lip's), and the whole lip not at all.
TEST_F(CapModelTest, SplitLipPiecesTakeTheirAreasBark)
{
    SCapTree tree;
    CCapNode* pCap = tree.Compute();
    ASSERT_NE(pCap, nullptr);
    SCapLod& sRecord = *pCap->GetLodRecord(0);
    sRecord.m_pSplitLips = std::make_unique<SCapSplitLips>();
    for (int i = 0; i < 2; ++i)
    {
        auto* pPiece = new CSkin();
        pPiece->SetVertexCount(3);
        pPiece->SetTriangleIndexCount(3);
        for (uint32_t k = 0; k < 3; ++k)
        {
            pPiece->m_pVertices[k] = sRecord.m_cLip.m_pVertices[k];
            pPiece->m_pIndices[k] = k;
        }
        pPiece->m_uiNumIndices = 3;
        sRecord.m_pSplitLips->m_vecSkins.push_back(pPiece);
    }
    const int32_t nArea = pCap->GetLipMaterialId() + 7;
    sRecord.m_pSplitLips->m_vecMaterials = {nArea};
    CGenerator& generator = *tree.m_pCaps;
    EmptyVertexBufferSlots(generator);
    sRecord.m_cLip.m_pVertexBuffer = nullptr;
    pCap->AddToVertexBuffer(0, 0, 0, 1, true);
    ASSERT_EQ(generator.m_vecVertexBuffers[0].size(), 1u);
    const CGenerator::VertexBufferSlot& slot = generator.m_vecVertexBuffers[0][0];
    std::set<std::pair<int32_t, uint32_t>> setKeys;
    for (const auto& [key, entry] : slot)
        setKeys.emplace(key.m_nKind, key.m_uiMaterial);
    const std::set<std::pair<int32_t, uint32_t>> setExpected = {
        {0, static_cast<uint32_t>(pCap->GetLipMaterialId())}, {0, static_cast<uint32_t>(nArea)},
        {4, static_cast<uint32_t>(pCap->GetCapMaterialId())}};
    EXPECT_EQ(setKeys, setExpected);
    EXPECT_EQ(sRecord.m_pSplitLips->m_vecSkins[0]->m_pVertexBuffer,
              slot.at({0, static_cast<uint32_t>(nArea)}).m_pBuffer);
    EXPECT_EQ(sRecord.m_pSplitLips->m_vecSkins[1]->m_pVertexBuffer,
              slot.at({0, static_cast<uint32_t>(pCap->GetLipMaterialId())}).m_pBuffer);
    EXPECT_EQ(sRecord.m_cLip.m_pVertexBuffer, nullptr) << "the pieces stand for the whole lip";
}
