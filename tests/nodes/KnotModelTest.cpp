// Knots on a computed trunk: the template, tabs and rows; the ring counts; the outer, inner and core rings
// against what their values mean (the rim lies on the trunk's skin, the bulge stands out by its offset, the core
// closes at its centre, the knot faces out); the failures on the parent; the buffers, export items and levels of
// detail; and the handles.
#include "KnottedTrunk.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/KnotNode/KnotNode.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <regex>
#include <set>
#include <tuple>

namespace
{
class CKnotSysApp : public CLeafMeshSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int GetActiveWindType() override { return 9; }

        int m_nEditMode = 0;
};

// A standing trunk carrying one knot.
struct SKnotTree
{
        explicit SKnotTree(float fPosition = 0.5f, bool bQuiet = true)
        {
            m_kit.SpreadForViewing();
            m_pKnots = AddTrunkKnot(m_kit, fPosition, bQuiet);
        }
        bool Set(const std::string& strName, float fValue) { return m_kit.Set(m_pKnots, strName, fValue); }
        CKnotNode* Compute()
        {
            m_pTrunk = m_kit.ComputeTrunk();
            return Knot();
        }
        CKnotNode* Knot() const { return CSampleTreeKit::OnlyNode<CKnotNode>(m_pKnots); }
        // The trunk's axis: the line through its first and last spine points.
        OxaVec3 AxisPoint(const OxaVec3& p) const
        {
            const std::vector<SFrameVertex>& vecRings = m_pTrunk->GetSkinRecord().m_vecRings;
            const OxaVec3 a = vecRings.front().m_vecPosition;
            const OxaVec3 d = (vecRings.back().m_vecPosition - a).Normalized();
            return a + d * Dot(p - a, d);
        }
        // Where the trunk's skin lies in the direction of p from the axis: the hit of a ray cast from outside.
        OxaVec3 SkinUnder(const OxaVec3& p, float pr) const
        {
            const OxaVec3 a = AxisPoint(p);
            const OxaVec3 d = (p - a).Normalized();
            SSkinVertex sVertex;
            SSkinVertexData sData;
            if (!m_pTrunk->RayCastAttach(a + d * (5.0f * pr), -d, sVertex, sData, 0, nullptr, 0.0f, -1.0f))
                return OxaVec3(NAN, NAN, NAN);
            return sVertex.in_vPosition.GetXYZ();
        }

        CSampleTreeKit m_kit;
        CGenerator* m_pKnots = nullptr;
        CBranchNode* m_pTrunk = nullptr;
};

OxaVec3 KnotVertex(const CSkin& skin, uint32_t i)
{
    return skin.m_pVertices[i].in_vPosition.GetXYZ();
}

std::vector<float> KnotSkinWords(const CSkin& skin)
{
    const float* p = reinterpret_cast<const float*>(skin.m_pVertices);
    std::vector<float> vecWords(p, p + skin.m_uiNumVertices * (sizeof(SSkinVertex) / 4));
    for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
        vecWords.push_back(static_cast<float>(skin.m_pIndices[i]));
    return vecWords;
}

std::vector<int32_t> KnotReportedIds(const CGenerator* pGenerator)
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

bool KnotSameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

std::vector<OxaVec3> KnotGridPositions(const std::vector<SKnotRingRow>& vecGrid)
{
    std::vector<OxaVec3> vecPositions;
    for (const SKnotRingRow& sRow : vecGrid)
        for (const SSkinVertex& v : sRow.m_vecVertices)
            vecPositions.push_back(v.in_vPosition.GetXYZ());
    return vecPositions;
}
} // namespace

class KnotModelTest : public ::testing::Test
{
    protected:
        CKnotSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

TEST_F(KnotModelTest, TemplateOrderTabsAndRows)
{
    SKnotTree tree;
    ASSERT_TRUE(tree.m_kit.GetErrors().empty()) << tree.m_kit.GetErrors().front();
    auto* pTemplate = static_cast<CKnotNode*>(tree.m_pKnots->m_pTemplateNode);
    const std::vector<SPropertyRecord>& vecRecords = pTemplate->GetPropertyRecords();
    ASSERT_EQ(vecRecords.size(), 43u);
    const std::vector<int>& vecOrder = pTemplate->GetPropertyOrder();
    ASSERT_EQ(vecOrder.size(), 43u);
    std::vector<std::string> vecNames;
    for (int nRecord : vecOrder)
        vecNames.push_back(vecRecords[static_cast<size_t>(nRecord)].m_strName);
    const auto place = [&](const char* szName) {
        return std::find(vecNames.begin(), vecNames.end(), szName) - vecNames.begin();
    };
    EXPECT_EQ(vecNames[0], "Outer:Size");
    EXPECT_EQ(vecNames[2], "Outer:Rotation");
    EXPECT_EQ(place("Material:Inner"), 30);
    EXPECT_EQ(place("Material:Core"), 31);
    EXPECT_GT(place("Material:Inner"), place("Core:Noise:Offset:Scale"));
    EXPECT_LT(place("Dynamic LOD:Ring segments"), place("Dynamic LOD:Slice segments"));
    EXPECT_FLOAT_EQ(vecRecords[eKnotRecordInnerUVUOffset].GetDefaultFloat(), 1.0f);
    EXPECT_FLOAT_EQ(vecRecords[eKnotRecordInnerUVVOffset].GetDefaultFloat(), 1.0f);
    EXPECT_EQ(vecRecords[eKnotRecordMaterialInner].m_nAuxSlot, CKnotNode::c_nInnerMaterialSlot);
    EXPECT_EQ(vecRecords[eKnotRecordMaterialCore].m_nAuxSlot, CKnotNode::c_nCoreMaterialSlot);
    // The seed's range is one an int32 holds: its largest value stays positive.
    OxaProperty* pSeed = tree.m_pKnots->FindProperty("Outer:Noise:Seed");
    ASSERT_NE(pSeed, nullptr);
    pSeed->SetInt(INT_MAX);
    EXPECT_GT(pSeed->GetClampedInt(), 0);
    EXPECT_LE(vecRecords[eKnotRecordOuterNoiseSeed].m_fMax, 2147483648.0f);

    // Tabs: "Gen" only in generator editing; the Inner and Core tabs are regular expressions.
    std::vector<SPropertyGroup> vecTabs;
    m_sysApp.m_nEditMode = 0;
    pTemplate->GetPropertyGroups(vecTabs);
    ASSERT_EQ(vecTabs.size(), 8u);
    EXPECT_EQ(vecTabs[0].m_strLabel, "Gen");
    m_sysApp.m_nEditMode = 1;
    pTemplate->GetPropertyGroups(vecTabs);
    ASSERT_EQ(vecTabs.size(), 7u);
    EXPECT_EQ(vecTabs[0].m_strLabel, "Geometry");
    const auto passes = [&](const char* szTab, const char* szName) {
        for (const SPropertyGroup& s : vecTabs)
            if (s.m_strLabel == szTab)
                return std::regex_search(szName, std::regex(s.m_strFilter, std::regex::icase));
        return false;
    };
    EXPECT_TRUE(passes("Inner", "Material:Inner"));
    EXPECT_FALSE(passes("Inner", "Material:Core"));
    EXPECT_TRUE(passes("Core", "Material:Core"));
    EXPECT_FALSE(passes("Core", "Material:Inner"));
    EXPECT_TRUE(passes("Inner", "Inner:Curvature"));
    EXPECT_FALSE(passes("Inner", "Core:Offset"));

    // Rows: every "Forces:" row hidden, in node editing and in the generator.
    const std::vector<OxaProperty*>& vecProperties = tree.m_pKnots->GetDerivedProperties();
    int nForces = 0;
    std::vector<std::string> vecListed;
    for (int i = 0; i < tree.m_pKnots->GetPropertyCount(); ++i)
    {
        OxaProperty* pProperty = tree.m_pKnots->GetProperty(i);
        vecListed.push_back(pProperty->GetName());
        const std::string strName = pProperty->GetName();
        const bool bForces = strName.find("Forces:") != std::string::npos;
        nForces += bForces ? 1 : 0;
        EXPECT_EQ(pTemplate->IsGeneratorPropertyVisible(pProperty, vecProperties, false, false), !bForces) << strName;
        EXPECT_EQ(pTemplate->IsPropertyVisible(pProperty), !bForces && strName != "Common:Number of children")
            << strName;
    }
    EXPECT_GT(nForces, 0);
    // The generator lists its properties in that order too.
    const auto listed = [&](const char* szName) {
        return std::find(vecListed.begin(), vecListed.end(), szName) - vecListed.begin();
    };
    EXPECT_LT(listed("Outer:Rotation"), listed("Outer:Scale"));
    EXPECT_GT(listed("Material:Inner"), listed("Core:Noise:Offset:Scale"));
    EXPECT_LT(listed("Dynamic LOD:Ring segments"), listed("Dynamic LOD:Slice segments"));
    EXPECT_EQ(pTemplate->GetLodGeometry(5, 0), nullptr);
    EXPECT_EQ(pTemplate->GetLodGeometry(2, 0), &pTemplate->GetLodRecord(0)->m_cCore);
    EXPECT_EQ(pTemplate->GetGeometryGroupName(3), "Error");
    EXPECT_EQ(pTemplate->GetGeometryGroupName(1), "Inner");
    EXPECT_EQ(pTemplate->GetTypeColor(), OxaVec4(171.0f / 255.0f, 136.0f / 255.0f, 13.0f / 255.0f, 1.0f));
}

TEST_F(KnotModelTest, DefaultsAndRangesOfEveryRecord)
{
    SKnotTree tree;
    auto* pTemplate = static_cast<CKnotNode*>(tree.m_pKnots->m_pTemplateNode);
    const std::vector<SPropertyRecord>& vecRecords = pTemplate->GetPropertyRecords();
    ASSERT_EQ(vecRecords.size(), 43u);
    // Record, default, range; the materials and the two styles keep the fresh range 0 to 1.
    constexpr float M = FLT_MAX;
    const struct
    {
            int nRecord;
            float fDefault, fMin, fMax;
    } asRows[] = {
        {0, 0.0f, 0.0f, 1.0f},       {1, 0.0f, 0.0f, 1.0f},        {2, 0.25f, 0.01f, M},     {3, 0.5f, 0.0f, M},
        {4, 1.0f, 0.0f, M},          {5, 0.1f, 0.0f, 1.0f},        {6, 0.0f, -M, M},         {7, 0.25f, -M, M},
        {8, 1.5f, -M, M},            {9, 0.25f, -M, M},            {10, 5.0f, -M, M},        {11, 15000.0f, 0.0f, 2147483648.0f},
        {12, 0.75f, 0.0f, 1.0f},     {13, 1.0f, 0.0f, 1.0f},       {14, 0.5f, 0.0f, 1.0f},   {15, 0.5f, 0.0f, 1.0f},
        {16, 1.0f, 0.0f, 1.0f},      {17, 1.0f, -M, M},            {18, 1.0f, -M, M},        {19, 1.0f, -M, M},
        {20, 0.1f, -M, M},           {21, 5.0f, -M, M},            {22, 0.9f, 0.0f, 1.0f},   {23, -0.25f, -M, M},
        {24, 1.0f, 0.0f, 1.0f},      {25, 1.0f, -M, M},            {26, 1.0f, -M, M},        {27, 1.0f, -M, M},
        {28, 0.1f, -M, M},           {29, 5.0f, -M, M},            {30, 0.0f, -M, M},        {31, 1.5f, -M, M},
        {32, 3.0f, 1.0f, M},         {33, 3.0f, 1.0f, M},          {34, 3.0f, 1.0f, M},      {35, 18.0f, 1.0f, M},
        {36, 1.0f, 0.0f, 1.0f},      {37, 1.0f, 0.0f, M},          {38, 1.0f, 0.0f, 1.0f},   {39, 1.0f, 0.0f, 1.0f},
        {40, 1.0f, 0.0f, M},         {41, 0.0f, 0.0f, M},          {42, 0.25f, 0.0f, M},
    };
    for (const auto& sRow : asRows)
    {
        const SPropertyRecord& sRecord = vecRecords[static_cast<size_t>(sRow.nRecord)];
        const float fDefault = sRecord.m_eType == OxaProperty::eTypeReal ? sRecord.GetDefaultFloat()
                                                                          : static_cast<float>(sRecord.GetDefaultInt());
        EXPECT_FLOAT_EQ(fDefault, sRow.fDefault) << sRecord.m_strName;
        EXPECT_FLOAT_EQ(sRecord.m_fMin, sRow.fMin) << sRecord.m_strName;
        EXPECT_FLOAT_EQ(sRecord.m_fMax, sRow.fMax) << sRecord.m_strName;
    }
}

TEST_F(KnotModelTest, RingAndSliceCounts)
{
    struct SCase
    {
            const char* szName;
            std::vector<std::pair<const char*, float>> vecSettings;
            float fResolution;
            uint32_t uiOuterVertices;
            uint32_t uiSlices;
            bool bInner;
    };
    const SCase asCases[] = {
        {"defaults: 4 rings and the extra ring of 19", {}, 0.0f, 5 * 19, 19, true},
        {"one slice still gives 4", {{"Segments:Slices", 1.0f}}, 0.0f, 5 * 4, 4, true},
        {"a resolution factor of 0.25 keeps 2 rings", {}, 1.0f, 3 * 4, 4, true},
        {"no lip, no extra ring", {{"Outer:Lip", 0.0f}}, 0.0f, 4 * 19, 19, true},
        {"no inner size, no extra ring and no funnel", {{"Inner:Size %", 0.0f}}, 0.0f, 4 * 19, 19, false},
        {"a slice count beyond the limit, as a file can hold it, is held to the limit", {{"Segments:Slices", 2e9f}}, 0.0f,
         5 * CKnotNode::c_nMaxSlices, CKnotNode::c_nMaxSlices, true},
    };
    for (const SCase& sCase : asCases)
    {
        SKnotTree tree;
        for (const auto& [szName, fValue] : sCase.vecSettings)
            ASSERT_TRUE(tree.Set(szName, fValue)) << szName;
        tree.m_kit.Model().m_fResolution = sCase.fResolution;
        CKnotNode* pKnot = tree.Compute();
        ASSERT_NE(pKnot, nullptr) << sCase.szName;
        ASSERT_TRUE(pKnot->TestState(CNode::c_uiStateValidPosition)) << sCase.szName;
        const SKnotLod& sLod = *pKnot->GetLodRecord(0);
        EXPECT_EQ(sLod.m_cOuter.m_uiNumVertices, sCase.uiOuterVertices) << sCase.szName;
        EXPECT_EQ(pKnot->GetOuterGrid().front().m_vecVertices.size(), sCase.uiSlices) << sCase.szName;
        EXPECT_EQ(sLod.m_cInner.m_uiNumVertices > 0, sCase.bInner) << sCase.szName;
        EXPECT_EQ(sLod.m_cCore.m_uiNumVertices > 0, sCase.bInner) << sCase.szName;
        const bool bLimited = sCase.uiSlices == static_cast<uint32_t>(CKnotNode::c_nMaxSlices);
        EXPECT_EQ(m_sysApp.GetPrintedText().find("slices; it is held to") != std::string::npos, bLimited)
            << sCase.szName << m_sysApp.GetPrintedText();
    }
}

TEST_F(KnotModelTest, RotationTurnsTheEllipseAlongTheTrunk)
{
    // Slice 0 of ring 0 lies round the trunk from the centre unturned, along it after a quarter turn, where the
    // knot is 18 % longer than the circumference of the parent radius makes it round.
    float afAlong[2] = {0.0f, 0.0f};
    float afAround[2] = {0.0f, 0.0f};
    float fExpectedAlong = 0.0f;
    for (int k = 0; k < 2; ++k)
    {
        SKnotTree tree;
        ASSERT_TRUE(tree.Set("Outer:Rotation", k == 0 ? 0.0f : 0.5f));
        CKnotNode* pKnot = tree.Compute();
        ASSERT_NE(pKnot, nullptr);
        const CSkin& outer = pKnot->GetLodRecord(0)->m_cOuter;
        const OxaVec3 C = tree.SkinUnder(pKnot->m_vecPos + pKnot->m_matFrame.GetColumn(1), pKnot->m_fAttachRadius);
        const OxaVec3 p = KnotVertex(outer, 0);
        const std::vector<SFrameVertex>& vecRings = tree.m_pTrunk->GetSkinRecord().m_vecRings;
        const OxaVec3 vecAxis = (vecRings.back().m_vecPosition - vecRings.front().m_vecPosition).Normalized();
        const OxaVec3 vecRadial = (C - tree.AxisPoint(C)).Normalized();
        const OxaVec3 vecRound = Cross(vecAxis, vecRadial);
        afAlong[k] = std::fabs(Dot(p - C, vecAxis));
        afAround[k] = std::fabs(Dot(p - C, vecRound));
        fExpectedAlong = 0.0625f * pKnot->m_fAttachRadius * 2.0f * std::numbers::pi_v<float> * 1.18f;
        // The turn is a rotation, not a mirror: the turned knot still faces out of the trunk.
        for (const CSkin* pSkin : std::initializer_list<const CSkin*>{&outer, &pKnot->GetLodRecord(0)->m_cCore})
            for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            {
                const OxaVec3 q = KnotVertex(*pSkin, i);
                EXPECT_GT(Dot(pSkin->m_pVertices[i].in_vNormal.GetXYZ(), (q - tree.AxisPoint(q)).Normalized()), 0.0f)
                    << k << " " << i;
            }
    }
    EXPECT_LT(afAlong[0], 1e-3f * afAround[0]);
    EXPECT_LT(afAround[1], 1e-3f * afAlong[1]);
    EXPECT_NEAR(afAlong[1], fExpectedAlong, 0.02f * fExpectedAlong);
}

TEST_F(KnotModelTest, ShapeOnTheTrunk)
{
    SKnotTree tree;
    CKnotNode* pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    ASSERT_TRUE(pKnot->TestState(CNode::c_uiStateValidPosition));
    const float pr = pKnot->m_fAttachRadius;
    ASSERT_GT(pr, 0.0f);
    const float R = 0.25f * 0.25f;
    const SKnotLod& sLod = *pKnot->GetLodRecord(0);
    const CSkin& outer = sLod.m_cOuter;
    const uint32_t m = 19;
    ASSERT_EQ(outer.m_uiNumVertices, 5 * m);

    // Ring 0 lies on the trunk's skin, up to the lip.
    const float fLipBound = 0.1f * pr * 0.025f + 1e-4f * pr;
    for (uint32_t j = 0; j < m; ++j)
        EXPECT_LT((KnotVertex(outer, j) - tree.SkinUnder(KnotVertex(outer, j), pr)).Length(), fLipBound) << j;
    // The rim before the lip (the extra ring) stands the outer offset out of the skin along the outward axis.
    const float fOuterOffset = std::max(0.5f * R * pr, 0.01f * pr);
    for (uint32_t j = 0; j < m; ++j)
    {
        const OxaVec3 p = KnotVertex(outer, 4 * m + j);
        EXPECT_NEAR((p - tree.SkinUnder(p, pr)).Length(), fOuterOffset, 1e-3f * pr) << j;
    }
    // The lipped rim (ring 3) lies farther out than the rim before the lip.
    for (uint32_t j = 0; j < m; ++j)
        EXPECT_GT((KnotVertex(outer, 3 * m + j) - tree.AxisPoint(KnotVertex(outer, 3 * m + j))).Length(),
                  (KnotVertex(outer, 4 * m + j) - tree.AxisPoint(KnotVertex(outer, 4 * m + j))).Length() - 1e-6f);

    // The core's last ring sits at the core centre, one point with one averaged normal.
    const CSkin& core = sLod.m_cCore;
    ASSERT_EQ(core.m_uiNumVertices, 4 * m);
    const OxaVec3 vecOut = pKnot->m_matFrame.GetColumn(1);
    const OxaVec3 C = tree.SkinUnder(pKnot->m_vecPos + vecOut, pr);
    const OxaVec3 vecCoreCentre = C + vecOut * std::max(R * -0.25f * pr + 0.5f * R * pr, 0.01f * pr);
    for (uint32_t j = 0; j < m; ++j)
    {
        EXPECT_LT((KnotVertex(core, 3 * m + j) - vecCoreCentre).Length(), 1e-4f * pr) << j;
        EXPECT_EQ(core.m_pVertices[3 * m + j].in_vNormal.GetXYZ(), core.m_pVertices[3 * m].in_vNormal.GetXYZ()) << j;
    }

    // The knot faces out of the trunk; every skin is sound.
    for (const CSkin* pSkin : {&outer, &core})
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
        {
            const OxaVec3 p = KnotVertex(*pSkin, i);
            EXPECT_GT(Dot(pSkin->m_pVertices[i].in_vNormal.GetXYZ(), (p - tree.AxisPoint(p)).Normalized()), 0.0f)
                << i;
        }
    for (const CSkin* pSkin : {&outer, &sLod.m_cInner, &core})
        EXPECT_TRUE(CMeshChecker(*pSkin).IsSound());
    EXPECT_NEAR(pKnot->GetLength(), 1.25f * (pKnot->GetKnotCentre() - KnotVertex(outer, 0)).Length(), 1e-6f);
    // The geometry size is the area of the three skins together.
    double dArea = 0.0;
    for (const CSkin* pSkin : {&outer, &sLod.m_cInner, &core})
        for (uint32_t i = 0; i + 2 < pSkin->m_uiNumIndices; i += 3)
        {
            const OxaVec3 a = KnotVertex(*pSkin, pSkin->m_pIndices[i]);
            dArea += 0.5 * Cross(KnotVertex(*pSkin, pSkin->m_pIndices[i + 1]) - a,
                                 KnotVertex(*pSkin, pSkin->m_pIndices[i + 2]) - a)
                               .Length();
        }
    ASSERT_GT(sLod.m_cInner.m_uiNumIndices, 0u);
    EXPECT_NEAR(pKnot->GetGeometrySize(), dArea, 1e-4 * dArea);
    // After the geometry stage alone every skin's LOD positions are its positions.
    for (const CSkin* pSkin : {&outer, &sLod.m_cInner, &core})
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            EXPECT_EQ(pSkin->m_pVertices[i].in_vLodData.GetXYZ(), KnotVertex(*pSkin, i)) << i;
}

TEST_F(KnotModelTest, SameSkinsOnOneAndFourThreadsAndOnASecondCompute)
{
    std::vector<float> vecFirst;
    for (int nThreads : {1, 4, 4})
    {
        CScopedThreadCount threads(nThreads);
        SKnotTree tree(0.5f, false);
        CKnotNode* pKnot = tree.Compute();
        ASSERT_NE(pKnot, nullptr);
        std::vector<float> vecWords;
        for (CSkin* pSkin : {&pKnot->GetLodRecord(0)->m_cOuter, &pKnot->GetLodRecord(0)->m_cInner,
                             &pKnot->GetLodRecord(0)->m_cCore})
        {
            const std::vector<float> vecSkin = KnotSkinWords(*pSkin);
            vecWords.insert(vecWords.end(), vecSkin.begin(), vecSkin.end());
        }
        ASSERT_FALSE(vecWords.empty());
        if (vecFirst.empty())
            vecFirst = vecWords;
        else
            EXPECT_TRUE(KnotSameBits(vecWords, vecFirst)) << nThreads;
    }
}

TEST_F(KnotModelTest, ARimReachingFarAlongTheTrunkIsFoundWholly)
{
    // Each rim vertex is cast onto the trunk without a search limit: a knot three times the trunk's radius with
    // four slices, whose neighbouring rim vertices lie far apart along the trunk, is still built.
    SKnotTree tree;
    ASSERT_TRUE(tree.Set("Outer:Size", 3.0f));
    ASSERT_TRUE(tree.Set("Segments:Slices", 3.0f));
    CKnotNode* pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    EXPECT_TRUE(pKnot->TestState(CNode::c_uiStateValidPosition));
    EXPECT_GT(pKnot->GetLodRecord(0)->m_cOuter.m_uiNumVertices, 0u);
    EXPECT_TRUE(KnotReportedIds(tree.m_pKnots).empty());
}

TEST_F(KnotModelTest, FailuresOnTheParentEmptyTheKnot)
{
    struct SCase
    {
            const char* szName;
            float fPosition;
            int32_t nMessage;
    };
    // A knot far too large for the trunk runs off its end: the message follows the knot's position.
    const SCase asCases[] = {
        {"high on the trunk", 0.9f, CKnotNode::c_nMessageTooHigh},
        {"above three quarters", 0.8f, CKnotNode::c_nMessageTooHigh},
        {"above the middle, below three quarters", 0.6f, CKnotNode::c_nMessageParentDeformed},
        {"in the middle", 0.5f, CKnotNode::c_nMessageParentDeformed},
        {"below the middle, above a quarter", 0.3f, CKnotNode::c_nMessageParentDeformed},
        {"below a quarter", 0.2f, CKnotNode::c_nMessageTooLow},
        {"low on the trunk", 0.1f, CKnotNode::c_nMessageTooLow},
    };
    for (const SCase& sCase : asCases)
    {
        SKnotTree tree(sCase.fPosition);
        ASSERT_TRUE(tree.Set("Outer:Size", 100.0f));
        CKnotNode* pKnot = tree.Compute();
        ASSERT_NE(pKnot, nullptr) << sCase.szName;
        EXPECT_FALSE(pKnot->TestState(CNode::c_uiStateValidPosition)) << sCase.szName;
        const std::vector<int32_t> vecIds = KnotReportedIds(tree.m_pKnots);
        EXPECT_EQ(std::count(vecIds.begin(), vecIds.end(), sCase.nMessage), 1) << sCase.szName;
        for (const CSkin* pSkin : {&pKnot->GetLodRecord(0)->m_cOuter, &pKnot->GetLodRecord(0)->m_cInner,
                                   &pKnot->GetLodRecord(0)->m_cCore})
            EXPECT_EQ(pSkin->m_uiNumVertices, 0u) << sCase.szName;
    }

    // A noise scale no noise lattice holds (a file can hold any float): the knot is left out with one warning and
    // no message, and the noise is never asked there.
    {
        SKnotTree tree(0.5f, false);
        ASSERT_TRUE(tree.Set("Outer:Noise:Shape:Scale", FLT_MAX));
        CKnotNode* pKnot = tree.Compute();
        ASSERT_NE(pKnot, nullptr);
        EXPECT_FALSE(pKnot->TestState(CNode::c_uiStateValidPosition));
        EXPECT_TRUE(KnotReportedIds(tree.m_pKnots).empty());
        EXPECT_EQ(pKnot->GetLodRecord(0)->m_cOuter.m_uiNumVertices, 0u);
        const std::string strPrinted = m_sysApp.GetPrintedText();
        const size_t nFirst = strPrinted.find("noise or its parent's frames are not finite");
        EXPECT_NE(nFirst, std::string::npos) << strPrinted;
        EXPECT_EQ(strPrinted.find("noise or its parent's frames are not finite", nFirst + 1), std::string::npos);
    }

    // A centre ray that misses: the knot's outward axis turned along the trunk, where the ray finds no wall.
    SKnotTree tree;
    CKnotNode* pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    ASSERT_GT(pKnot->GetLodRecord(0)->m_cOuter.m_uiNumVertices, 0u);
    const OxaMatrix3 matFrame = pKnot->m_matFrame;
    pKnot->m_matFrame = OxaMatrix3::FromColumns(matFrame.GetColumn(0), matFrame.GetColumn(2), -matFrame.GetColumn(1));
    pKnot->m_vecPos = tree.AxisPoint(pKnot->m_vecPos);
    tree.m_pKnots->m_sMessageCollector = SMessageCollector();
    InitMessageCollector(&tree.m_pKnots->m_sMessageCollector);
    pKnot->ComputeGeometry();
    EXPECT_FALSE(pKnot->TestState(CNode::c_uiStateValidPosition));
    const std::vector<int32_t> vecIds = KnotReportedIds(tree.m_pKnots);
    EXPECT_EQ(vecIds, std::vector<int32_t>{CKnotNode::c_nMessageParentDeformed});
    EXPECT_EQ(pKnot->GetLodRecord(0)->m_cOuter.m_uiNumVertices, 0u);
    EXPECT_EQ(pKnot->GetLength(), 0.0f);
    EXPECT_EQ(pKnot->GetKnotCentre(), pKnot->m_vecPos);

    // Handles still come, their bands from 0.
    std::vector<SManipulatorHandle> vecHandles;
    pKnot->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 7u);
    EXPECT_EQ(vecHandles[0].m_fInnerRadius, 0.0f);
    EXPECT_EQ(vecHandles[6].m_fInnerRadius, 0.0f);
}

TEST_F(KnotModelTest, FunnelBendsTowardTheCore)
{
    const auto innerGrid = [](const std::vector<std::pair<const char*, float>>& vecSettings) {
        SKnotTree tree;
        for (const auto& [szName, fValue] : vecSettings)
            tree.Set(szName, fValue);
        CKnotNode* pKnot = tree.Compute();
        return pKnot != nullptr ? KnotGridPositions(pKnot->GetInnerGrid()) : std::vector<OxaVec3>();
    };
    const std::vector<OxaVec3> vecFlat = innerGrid({{"Inner:Curvature", 0.0f}});
    const std::vector<OxaVec3> vecBent = innerGrid({{"Inner:Curvature", 0.5f}, {"Inner:Overlap", 0.0f}});
    const std::vector<OxaVec3> vecToward = innerGrid({{"Inner:Curvature", 0.5f}, {"Inner:Overlap", 1.0f}});
    const size_t m = 19;
    ASSERT_EQ(vecFlat.size(), 4 * m);
    ASSERT_EQ(vecBent.size(), vecFlat.size());
    // The first and last rings stay; the middle rings move, along their surface normal without overlap.
    for (size_t j = 0; j < m; ++j)
    {
        EXPECT_EQ(vecBent[j], vecFlat[j]);
        EXPECT_EQ(vecBent[3 * m + j], vecFlat[3 * m + j]);
    }
    size_t nMoved = 0;
    for (size_t r = 1; r <= 2; ++r)
        for (size_t j = 0; j + 1 < m; ++j)
        {
            const OxaVec3 P = vecFlat[r * m + j];
            const OxaVec3 n = Cross((vecFlat[r * m + j + 1] - P).Normalized(), (vecFlat[(r + 1) * m + j] - P).Normalized())
                                  .Normalized();
            const OxaVec3 d = vecBent[r * m + j] - P;
            if (r == 1 && d.Length() > 0.0f)
            {
                ++nMoved;
                EXPECT_GT(Dot(d.Normalized(), n), 0.9999f) << j;
            }
            // With full overlap the bend turns toward the core centre: it differs from the normal's.
            EXPECT_GT((vecToward[r * m + j] - vecBent[r * m + j]).Length(), 0.0f) << r << " " << j;
        }
    EXPECT_EQ(nMoved, m - 1);
    // Two inner rings are not bent.
    EXPECT_EQ(innerGrid({{"Segments:Rings:Inner", 1.0f}, {"Inner:Curvature", 0.5f}}),
              innerGrid({{"Segments:Rings:Inner", 1.0f}, {"Inner:Curvature", 0.0f}}));
}

TEST_F(KnotModelTest, TheLipLiftsTheRimAndTheFunnelRunsFromTheRimHeightDownToTheCore)
{
    // A lip other than the default, so that the rim lift reads as "Outer:Lip" x pr x 0.025 x its profile at 1.
    SKnotTree tree;
    ASSERT_TRUE(tree.Set("Outer:Lip", 0.4f));
    CKnotNode* pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    ASSERT_TRUE(pKnot->TestState(CNode::c_uiStateValidPosition));
    const float pr = pKnot->m_fAttachRadius;
    const OxaBezierSpline* pLipProfile = FindRecordProfile(tree.m_pKnots, eKnotRecordOuterLip);
    ASSERT_NE(pLipProfile, nullptr);
    const float fLift = 0.4f * pr * 0.025f * pLipProfile->Evaluate(nullptr, 1.0f);
    ASSERT_GT(fLift, 0.0f);
    const std::vector<SKnotRingRow>& vecOuter = pKnot->GetOuterGrid();
    ASSERT_EQ(vecOuter.size(), 5u);
    const size_t m = vecOuter.front().m_vecVertices.size();
    for (size_t j = 0; j < m; ++j)
    {
        // The last ring is the lipped rim; the extra ring after it, the rim before the lip.
        const OxaVec3 vecLipped = vecOuter[3].m_vecVertices[j].in_vPosition.GetXYZ();
        const OxaVec3 vecRim = vecOuter[4].m_vecVertices[j].in_vPosition.GetXYZ();
        EXPECT_NEAR((vecLipped - vecRim).Length(), fLift, 1e-3f * fLift) << j;
    }

    // The funnel starts where the outer rings end (the outer offset at the profile's end, 1 here) and ends at
    // the core offset: two heights the defaults keep apart (0.5 R pr and 0.25 R pr).
    const float R = 0.25f * 0.25f;
    const float fRimHeight = std::max(0.5f * R * pr, 0.01f * pr);
    const float fCoreHeight = std::max(R * -0.25f * pr + 0.5f * R * pr, 0.01f * pr);
    ASSERT_GT(fRimHeight - fCoreHeight, 0.1f * fRimHeight);
    const std::vector<SKnotRingRow>& vecInner = pKnot->GetInnerGrid();
    ASSERT_GE(vecInner.size(), 2u);
    for (size_t j = 0; j < m; ++j)
    {
        const OxaVec3 p0 = vecInner.front().m_vecVertices[j].in_vPosition.GetXYZ();
        const OxaVec3 p1 = vecInner.back().m_vecVertices[j].in_vPosition.GetXYZ();
        EXPECT_NEAR((p0 - tree.SkinUnder(p0, pr)).Length(), fRimHeight, 1e-3f * pr) << j;
        EXPECT_NEAR((p1 - tree.SkinUnder(p1, pr)).Length(), fCoreHeight, 1e-3f * pr) << j;
    }
}

TEST_F(KnotModelTest, TheCoreClosesTheFunnelWhereItEnds)
{
    // Scales and sizes other than 1, so that each factor of the core's pattern shows; the core's first ring
    // lies on the funnel's last one, at the core radius "Inner:Size %" x R x "Core:Size %".
    SKnotTree tree;
    for (const auto& [szName, fValue] : {std::pair{"Inner:Scale", 0.6f}, std::pair{"Outer:Scale", 0.8f},
                                         std::pair{"Core:Size %", 0.5f}, std::pair{"Inner:Size %", 0.6f}})
        ASSERT_TRUE(tree.Set(szName, fValue)) << szName;
    CKnotNode* pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    ASSERT_TRUE(pKnot->TestState(CNode::c_uiStateValidPosition));
    SKnotShape sShape;
    pKnot->BuildShape(sShape);
    EXPECT_FLOAT_EQ(sShape.m_fCoreRadius, 0.6f * 0.25f * 0.25f * 0.5f);
    EXPECT_FLOAT_EQ(sShape.m_fInnerRadius, 0.6f * 0.25f * 0.25f);
    const std::vector<SKnotRingRow>& vecInner = pKnot->GetInnerGrid();
    const std::vector<SKnotRingRow>& vecCore = pKnot->GetCoreGrid();
    ASSERT_FALSE(vecInner.empty());
    ASSERT_FALSE(vecCore.empty());
    const size_t m = vecCore.front().m_vecVertices.size();
    ASSERT_EQ(vecInner.back().m_vecVertices.size(), m);
    const float pr = pKnot->m_fAttachRadius;
    for (size_t j = 0; j < m; ++j)
        EXPECT_LT((vecCore.front().m_vecVertices[j].in_vPosition.GetXYZ() -
                   vecInner.back().m_vecVertices[j].in_vPosition.GetXYZ())
                      .Length(),
                  1e-4f * pr)
            << j;
}

TEST_F(KnotModelTest, TheBendTurnsTowardTheCoreByTheOverlapTimesTheRootOfTheRingsPlace)
{
    // Five inner rings: the bent middle rings sit at t = 1/4, 1/2 and 3/4, where sqrt(t) and t differ.
    const auto innerKnot = [](SKnotTree& tree, float fCurvature) {
        tree.Set("Segments:Rings:Inner", 4.0f);
        tree.Set("Inner:Curvature", fCurvature);
        tree.Set("Inner:Overlap", 0.8f);
        return tree.Compute();
    };
    SKnotTree flatTree, bentTree;
    CKnotNode* pFlat = innerKnot(flatTree, 0.0f);
    CKnotNode* pBent = innerKnot(bentTree, 0.5f);
    ASSERT_NE(pFlat, nullptr);
    ASSERT_NE(pBent, nullptr);
    const std::vector<OxaVec3> vecFlat = KnotGridPositions(pFlat->GetInnerGrid());
    const std::vector<OxaVec3> vecBent = KnotGridPositions(pBent->GetInnerGrid());
    const size_t n = pBent->GetInnerGrid().size();
    ASSERT_EQ(n, 5u);
    const size_t m = pBent->GetInnerGrid().front().m_vecVertices.size();
    ASSERT_EQ(vecFlat.size(), n * m);
    ASSERT_EQ(vecBent.size(), n * m);
    SKnotShape sShape;
    pBent->BuildShape(sShape);
    ASSERT_GT(sShape.m_fCurvature, 0.0f);
    const float pr = pBent->m_fAttachRadius;
    const OxaVec3 vecOut = pBent->m_matFrame.GetColumn(1);
    const OxaVec3 vecCoreCentre = bentTree.SkinUnder(pBent->m_vecPos + vecOut, pr) + vecOut * sShape.m_fCoreOffset;
    float fLargestTurn = 0.0f;
    for (size_t r = 1; r + 1 < n; ++r)
    {
        const float t = static_cast<float>(r) / static_cast<float>(n - 1);
        for (size_t j = 0; j + 1 < m; ++j)
        {
            // Ring r is bent against ring r + 1 unbent, that is against the flat grid.
            const OxaVec3 P = vecFlat[r * m + j];
            const OxaVec3 N =
                Cross((vecFlat[r * m + j + 1] - P).Normalized(), (vecFlat[(r + 1) * m + j] - P).Normalized()).Normalized();
            const OxaVec3 D = (vecCoreCentre - P).Normalized();
            const OxaVec3 E = (N + (D - N) * (0.8f * std::sqrt(t))).Normalized();
            const OxaVec3 d = vecBent[r * m + j] - P;
            EXPECT_NEAR(d.Length(), std::sin(t * std::numbers::pi_v<float>) * sShape.m_fCurvature,
                        1e-3f * sShape.m_fCurvature)
                << r << " " << j;
            EXPECT_GT(Dot(d.Normalized(), E), 0.99995f) << r << " " << j;
            fLargestTurn = std::max(fLargestTurn, std::acos(std::clamp(Dot(N, D), -1.0f, 1.0f)));
        }
        // The seam vertex follows the first.
        EXPECT_EQ(vecBent[r * m + m - 1], vecBent[r * m]) << r;
    }
    // The normal and the direction to the core are far enough apart for the weight to show.
    EXPECT_GT(fLargestTurn, 0.2f);
}

TEST_F(KnotModelTest, TextureCoordinatesOfFunnelAndCore)
{
    const auto coreUv = [](float fStyle, float fScale) {
        SKnotTree tree;
        tree.Set("Core:UV:Style", fStyle);
        tree.Set("Core:UV:Scale", fScale);
        CKnotNode* pKnot = tree.Compute();
        std::vector<OxaVec2> vecUv;
        if (pKnot != nullptr)
            for (const SKnotRingRow& sRow : pKnot->GetCoreGrid())
                for (const SSkinVertex& v : sRow.m_vecVertices)
                    vecUv.emplace_back(v.in_vTexCoords.x, v.in_vTexCoords.y);
        return vecUv;
    };
    // "Ring": a disc at (0.5, 0.5) whose scale is capped at 1; "Match trunk": the trunk's coordinates scaled.
    const std::vector<OxaVec2> vecRing1 = coreUv(1.0f, 1.0f);
    ASSERT_FALSE(vecRing1.empty());
    EXPECT_EQ(coreUv(1.0f, 2.0f), vecRing1);
    EXPECT_NEAR(vecRing1.front().x, 1.0f, 1e-6f);
    EXPECT_NEAR(vecRing1.back().x, 0.5f, 1e-6f);
    {
        // Slice j of ring r at ((c (1 - v) + 1) / 2, (s (1 - v) + 1) / 2) for the slice's angle and the ring's v.
        const size_t m = 19;
        ASSERT_EQ(vecRing1.size() % m, 0u);
        const size_t n = vecRing1.size() / m;
        for (size_t i = 0; i < vecRing1.size(); ++i)
        {
            const float b = static_cast<float>(i % m) / static_cast<float>(m - 1) * 2.0f * std::numbers::pi_v<float>;
            const float v = static_cast<float>(i / m) / static_cast<float>(n - 1);
            EXPECT_NEAR(vecRing1[i].x, (std::cos(b) * (1.0f - v) + 1.0f) * 0.5f, 1e-5f) << i;
            EXPECT_NEAR(vecRing1[i].y, (std::sin(b) * (1.0f - v) + 1.0f) * 0.5f, 1e-5f) << i;
        }
    }
    const std::vector<OxaVec2> vecTrunk1 = coreUv(0.0f, 1.0f);
    const std::vector<OxaVec2> vecTrunk2 = coreUv(0.0f, 2.0f);
    ASSERT_EQ(vecTrunk1.size(), vecTrunk2.size());
    for (size_t i = 0; i < vecTrunk1.size(); ++i)
    {
        EXPECT_FLOAT_EQ(vecTrunk2[i].x, 2.0f * vecTrunk1[i].x) << i;
        EXPECT_FLOAT_EQ(vecTrunk2[i].y, 2.0f * vecTrunk1[i].y) << i;
    }

    // The funnel repeats its texture round the ring as often as the outer rim spans the trunk's U, rounded.
    float fSpan = 0.0f;
    {
        SKnotTree tree;
        CKnotNode* pKnot = tree.Compute();
        ASSERT_NE(pKnot, nullptr);
        float fMin = FLT_MAX, fMax = -FLT_MAX;
        for (const SSkinVertex& v : pKnot->GetOuterGrid().front().m_vecVertices)
            fMin = std::min(fMin, v.in_vTexCoords.x), fMax = std::max(fMax, v.in_vTexCoords.x);
        fSpan = fMax - fMin;
    }
    ASSERT_GT(fSpan, 0.0f);
    for (const auto& [fTarget, fRepeats] : {std::pair{0.3f, 1.0f}, std::pair{2.6f, 3.0f}})
    {
        SKnotTree tree;
        tree.Set("Inner:UV:Scale", fTarget / fSpan);
        CKnotNode* pKnot = tree.Compute();
        ASSERT_NE(pKnot, nullptr);
        // The last slice of a ring has v = repeats + the V offset (1).
        EXPECT_NEAR(pKnot->GetInnerGrid().front().m_vecVertices.back().in_vTexCoords.y, fRepeats + 1.0f, 1e-5f)
            << fTarget;
    }
}

TEST_F(KnotModelTest, BuffersExportItemsAndLevels)
{
    SKnotTree tree;
    ASSERT_TRUE(tree.Set("Lightmap:Outer weight", 0.5f));
    ASSERT_TRUE(tree.Set("Lightmap:Core weight", 0.75f));
    CKnotNode* pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    SKnotLod& sLod = *pKnot->GetLodRecord(0);

    // Skin list, then the buffers: the single core skin in a buffer of kind 4.
    std::vector<CSkin*> vecSkins;
    pKnot->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins, (std::vector<CSkin*>{&sLod.m_cOuter, &sLod.m_cInner, &sLod.m_cCore}));
    tree.m_kit.Model().CreateVertexBuffers(0, false);
    ASSERT_NE(sLod.m_cCore.m_pIndexBuffer, nullptr);
    ASSERT_NE(sLod.m_cOuter.m_pIndexBuffer, nullptr);
    EXPECT_EQ(sLod.m_cCore.m_pIndexBuffer->m_nKind, 4);
    EXPECT_EQ(sLod.m_cOuter.m_pIndexBuffer->m_nKind, 0);
    EXPECT_EQ(sLod.m_cInner.m_pIndexBuffer->m_nKind, 0);

    // Export: kinds 0 for outer and inner, 2 for the core, with the lightmap weights and the trunk's bone.
    CTreeGeometry geometry(&tree.m_kit.Model(), SExportSettings());
    geometry.CurrentLod = 0;
    pKnot->AddToGeometry(&geometry);
    ASSERT_EQ(geometry.Items.size(), 3u);
    const int32_t anKinds[] = {eTreeGeometryBranches, eTreeGeometryBranches, eTreeGeometryCaps};
    const float afWeights[] = {0.5f, 0.0f, 0.75f};
    const CSkin* apSkins[] = {&sLod.m_cOuter, &sLod.m_cInner, &sLod.m_cCore};
    const int32_t nBone = tree.m_pTrunk->GetBoneAt(pKnot->m_uiSeedId, pKnot->m_fAbsoluteStartPercent, 0.0f);
    for (size_t k = 0; k < 3; ++k)
    {
        const STreeGeometryItem& sItem = *geometry.Items[k];
        EXPECT_EQ(sItem.Kind, anKinds[k]) << k;
        EXPECT_EQ(sItem.GroupIndex, static_cast<int32_t>(k));
        EXPECT_EQ(sItem.Skin, apSkins[k]);
        EXPECT_EQ(sItem.Generator, tree.m_pKnots) << k;
        EXPECT_FLOAT_EQ(sItem.LightmapWeight, afWeights[k]) << k;
        for (uint32_t i = 0; i < sItem.Skin->m_uiNumVertices; ++i)
            EXPECT_EQ(sItem.Skin->m_pVertexData[i].nBoneId, nBone);
    }

    // Levels: one level leaves no array; at level 1 the trunk goes away, level 0 shrinks into the knot centre.
    pKnot->AllocateLodRecords(1);
    EXPECT_EQ(pKnot->GetLodRecordCount(), 0);
    pKnot->AllocateLodRecords(2);
    ASSERT_EQ(pKnot->GetLodRecordCount(), 1);
    const SVisibilityInfo sInfo{};
    pKnot->ComputeLodGeometry(1, true, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(pKnot->IsLodEmpty(1));
    for (const CSkin* pSkin : {&sLod.m_cOuter, &sLod.m_cInner, &sLod.m_cCore})
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            EXPECT_EQ(pSkin->m_pVertices[i].in_vLodData.GetXYZ(), pKnot->GetKnotCentre()) << i;
    // Level 0 again: its LOD positions go back to its positions; a level beyond the records does nothing.
    pKnot->ComputeLodGeometry(0, false, 0.0f, 1.0f, 1.0f, sInfo, false);
    EXPECT_FALSE(pKnot->IsLodEmpty(0));
    for (uint32_t i = 0; i < sLod.m_cCore.m_uiNumVertices; ++i)
        EXPECT_EQ(sLod.m_cCore.m_pVertices[i].in_vLodData.GetXYZ(), KnotVertex(sLod.m_cCore, i)) << i;
    pKnot->ComputeLodGeometry(5, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_EQ(pKnot->GetLodRecordCount(), 1);
    // A built level 1 of a coarser fraction has fewer vertices.
    pKnot->ComputeLodGeometry(1, false, 1.0f, 1.0f, 1.0f, sInfo, false);
    const SKnotLod& sLevel1 = *pKnot->GetLodRecord(1);
    EXPECT_GT(sLevel1.m_cOuter.m_uiNumVertices, 0u);
    EXPECT_LT(sLevel1.m_cOuter.m_uiNumVertices, sLod.m_cOuter.m_uiNumVertices);
}

TEST_F(KnotModelTest, SplitOuterSkinsTakeTheTrunksPatchMaterials)
{
    SKnotTree tree;
    SUVArea sHalf;
    sHalf.Corner0X = 0.0f, sHalf.Corner0Y = 0.0f, sHalf.Corner1X = 0.5f, sHalf.Corner1Y = 0.0f;
    sHalf.Corner2X = 0.5f, sHalf.Corner2Y = 1.0f, sHalf.Corner3X = 0.0f, sHalf.Corner3Y = 1.0f;
    const int32_t nBark = tree.m_kit.AddBranchMaterial(tree.m_kit.Trunk(), "Bark A", {sHalf});
    tree.m_kit.SetTrunk("UV Mapping:Tiling:Style", 2.0f);
    ASSERT_TRUE(tree.m_kit.GetErrors().empty()) << tree.m_kit.GetErrors().front();
    CKnotNode* pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    ASSERT_TRUE(tree.m_pTrunk->HasUvPatchRecord());
    SKnotLod& sLod = *pKnot->GetLodRecord(0);
    ASSERT_NE(sLod.m_pSplitOuter, nullptr);
    ASSERT_FALSE(sLod.m_pSplitOuter->m_vecSkins.empty());
    ASSERT_EQ(sLod.m_pSplitOuterMaterials->size(), sLod.m_pSplitOuter->m_vecSkins.size());
    tree.m_kit.Model().CreateVertexBuffers(0, false);
    for (size_t i = 0; i < sLod.m_pSplitOuter->m_vecSkins.size(); ++i)
    {
        const CSkin& piece = *sLod.m_pSplitOuter->m_vecSkins[i];
        EXPECT_EQ((*sLod.m_pSplitOuterMaterials)[i].m_nMaterialId, nBark) << i;
        if (piece.m_uiNumVertices == 0)
            continue;
        ASSERT_NE(piece.m_pIndexBuffer, nullptr) << i;
        EXPECT_EQ(piece.m_pIndexBuffer->m_nKind, 0) << i;
        // The piece's texture lies in the trunk's half of the texture.
        EXPECT_TRUE(CMeshChecker(piece).TexCoordsWithin(OxaVec2(0.0f, 0.0f), OxaVec2(0.5f, 1.0f))) << i;
    }
    // Split inner and core pieces go to buffers of kind 0 too (the single core skin's kind 4 is not theirs).
    for (SKnotSkinList* pList : {sLod.m_pSplitInner.get(), sLod.m_pSplitCore.get()})
    {
        ASSERT_NE(pList, nullptr);
        EXPECT_FALSE(pList->m_vecSkins.empty());
        for (const CSkin* pPiece : pList->m_vecSkins)
            if (pPiece->m_uiNumVertices > 0)
            {
                ASSERT_NE(pPiece->m_pIndexBuffer, nullptr);
                EXPECT_EQ(pPiece->m_pIndexBuffer->m_nKind, 0);
            }
    }
    // The buffer of the pieces is keyed by the trunk's material.
    bool bFound = false;
    for (const auto& mapSlot : tree.m_pKnots->m_vecVertexBuffers[0])
        for (const auto& [sKey, sEntry] : mapSlot)
            bFound = bFound || (sKey.m_nKind == 0 && sKey.m_uiMaterial == static_cast<uint32_t>(nBark));
    EXPECT_TRUE(bFound);
}

TEST_F(KnotModelTest, SevenHandlesAtTheKnotCentre)
{
    SKnotTree tree;
    CKnotNode* pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    std::vector<SManipulatorHandle> vecHandles(2);
    pKnot->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 9u);
    const char* aszLabels[] = {"Outer size", "Outer rotation", "Outer offset", "Inner size %", "Core size %",
                               "Position", "Rotation"};
    const int anRecords[] = {eKnotRecordOuterSize, eKnotRecordOuterRotation, eKnotRecordOuterOffset,
                             eKnotRecordInnerSizePercent, eKnotRecordCoreSizePercent, -1, -1};
    const float L = pKnot->GetLength();
    ASSERT_GT(L, 0.0f);
    for (int h = 0; h < 7; ++h)
    {
        const SManipulatorHandle& s = vecHandles[static_cast<size_t>(2 + h)];
        EXPECT_EQ(s.m_strLabel, aszLabels[h]);
        EXPECT_EQ(s.m_pOwner, pKnot);
        EXPECT_EQ(s.m_nPropertyIndex, anRecords[h]);
        EXPECT_EQ(s.m_vecPosition, pKnot->GetKnotCentre());
        EXPECT_FLOAT_EQ(s.m_fLineWidth, 0.015f);
        EXPECT_EQ(s.m_bFixedDragAxis, h == 0 || h == 2 || h == 3 || h == 4) << h;
    }
    EXPECT_FLOAT_EQ(vecHandles[2].m_fInnerRadius, L);
    EXPECT_FLOAT_EQ(vecHandles[3].m_fInnerRadius, L + 1.05f);
    // Each band reaches 0.45 beyond its inner radius, the rotation band from L + 1.05 to L + 1.5.
    for (const size_t h : {2u, 4u, 5u, 6u})
        EXPECT_FLOAT_EQ(vecHandles[h].m_fOuterRadius, L + 0.45f) << h;
    EXPECT_FLOAT_EQ(vecHandles[3].m_fOuterRadius, L + 1.5f);
    const SManipulatorHandle& sPosition = vecHandles[7];
    EXPECT_EQ(sPosition.m_nShape, 5);
    // Outside node editing the knot has no node-edit rows: the handles edit nothing yet.
    EXPECT_EQ(sPosition.m_pEditProperty, nullptr);
    EXPECT_EQ(vecHandles[2].m_pEditProperty, nullptr);
    EXPECT_FLOAT_EQ(sPosition.m_fSize, 0.35f);
    EXPECT_FLOAT_EQ(sPosition.m_fWorldDragScale, 30.0f * tree.m_pTrunk->GetLength());
    EXPECT_FLOAT_EQ(sPosition.m_fPixelDragScale, 10000.0f);
    EXPECT_FLOAT_EQ(vecHandles[8].m_fInnerRadius, 0.15f * L);
    // The rotation band: 0.35 wide beyond 0.15 of the knot's length, dragged against the pointer.
    const SManipulatorHandle& sRotation = vecHandles[8];
    EXPECT_FLOAT_EQ(sRotation.m_fOuterRadius, 0.15f * L + 0.35f);
    EXPECT_FLOAT_EQ(sRotation.m_fWorldDragScale, -500.0f);
    EXPECT_FLOAT_EQ(sRotation.m_fPixelDragScale, -5000.0f);
    // Both placement handles point along the frame's third axis from the knot centre, by 1.5 and 1.
    const OxaVec3 vecThird = pKnot->m_matFrame.GetColumn(2);
    EXPECT_LT((sPosition.m_vecSecondPosition - (pKnot->GetKnotCentre() + vecThird * 1.5f)).Length(), 1e-5f);
    EXPECT_LT((sRotation.m_vecSecondPosition - (pKnot->GetKnotCentre() + vecThird)).Length(), 1e-5f);
    for (const SManipulatorHandle& sHandle : vecHandles)
    {
        if (sHandle.m_pOwner == pKnot)
        {
            EXPECT_TRUE(sHandle.m_bUsePixelTravel) << sHandle.m_strLabel;
        }
    }
    // The inner-size band's frame: n1; 0.866 n0 - 0.5 n2; -0.5 n0 - 0.866 n2.
    const OxaMatrix3& F = pKnot->m_matFrame;
    const OxaVec3 vecSecond = F.GetColumn(0) * 0.8660254f - F.GetColumn(2) * 0.5f;
    EXPECT_LT((vecHandles[5].m_matFrame.GetColumn(0) - F.GetColumn(1)).Length(), 1e-6f);
    EXPECT_LT((vecHandles[5].m_matFrame.GetColumn(1) - vecSecond).Length(), 1e-6f);

    // A list that ends where the knot's handles begin: nothing filled, nothing warned of.
    std::vector<SManipulatorHandle> vecNone(2);
    pKnot->UpdateManipulators(vecNone, nullptr);
    EXPECT_EQ(m_sysApp.GetPrintedText().find("out of bounds"), std::string::npos) << m_sysApp.GetPrintedText();
    EXPECT_TRUE(vecNone[1].m_strLabel.empty());
    // A list short by three: the first missing handle is warned of and none after it is filled.
    std::vector<SManipulatorHandle> vecShort(2 + 4);
    pKnot->UpdateManipulators(vecShort, nullptr);
    EXPECT_NE(m_sysApp.GetPrintedText().find("Node manipulator out of bounds [6 of 6]"), std::string::npos)
        << m_sysApp.GetPrintedText();
    for (int h = 0; h < 4; ++h)
        EXPECT_EQ(vecShort[static_cast<size_t>(2 + h)].m_strLabel, aszLabels[h]);
}

TEST_F(KnotModelTest, LightmapResetsLeaveTheWeightsAsTheFirstResetMadeThem)
{
    SKnotTree tree;
    ASSERT_TRUE(tree.Set("Lightmap:Core weight", 3.0f));
    auto* pTemplate = static_cast<CKnotNode*>(tree.m_pKnots->m_pTemplateNode);
    const std::vector<OxaProperty*>& vecProperties = tree.m_pKnots->GetDerivedProperties();
    pTemplate->ResetLightmapWeightProperty(vecProperties);
    auto* pCore = dynamic_cast<CSplineProperty*>(vecProperties[eKnotRecordLightmapCoreWeight]);
    ASSERT_NE(pCore, nullptr);
    EXPECT_FLOAT_EQ(pCore->m_fValue, 0.25f);
    const size_t nPoints = pCore->m_vecParentSplines[0].GetControlPoints().size();
    pTemplate->ResetLightmapWeightProperty(vecProperties);
    EXPECT_EQ(pCore->m_vecParentSplines[0].GetControlPoints().size(), nPoints);
}

TEST_F(KnotModelTest, GrowthScalesTheKnotWithItsParent)
{
    SKnotTree tree;
    CKnotNode* pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    EXPECT_EQ(pKnot->GetGrowthRecord(), nullptr);
    const float fFullLength = pKnot->GetLength();
    ASSERT_GT(fFullLength, 0.0f);
    const float fPlaced = pKnot->m_fAbsoluteStartPercent;
    pKnot->ComputeGrowth();
    EXPECT_EQ(pKnot->m_fAbsoluteStartPercent, fPlaced);
    // With the timeline's growth the placement keeps a growth record; half-way the knot is smaller.
    tree.m_kit.Model().m_sTimelineData.m_bGrowth = true;
    tree.m_pTrunk->InvalidateGeometry();
    pKnot->InvalidateGeometry();
    pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    ASSERT_NE(pKnot->GetGrowthRecord(), nullptr);
    EXPECT_FLOAT_EQ(pKnot->GetGrowthRecord()->m_fStartPosition, 0.5f);
    tree.m_kit.Model().m_sTimelineData.m_fGrowthFrame =
        0.5f * static_cast<float>(tree.m_kit.Model().m_sTimelineData.m_uiEndFrame);
    ASSERT_TRUE(tree.m_kit.Model().ComputeGrowth());
    const SKnotGrowth& sGrowth = *pKnot->GetGrowthRecord();
    EXPECT_GT(sGrowth.m_fScale, 0.0f);
    EXPECT_LT(sGrowth.m_fScale, 1.0f);
    // Placed again on the grown trunk, with its geometry.
    EXPECT_TRUE(pKnot->TestState(CNode::c_uiStateValidPosition));
    EXPECT_GT(pKnot->GetLength(), 0.0f);
    EXPECT_LT(pKnot->GetLength(), fFullLength);
}

TEST_F(KnotModelTest, EachSeedVariesItsOwnPropertiesPerKnotAndTheSegmentCountsNever)
{
    // The knot's values with a variance on every property that has one, under the given seed values: each value
    // a draw within value +- variance, drawn with the geometry seed, the level-of-detail weight with the LOD seed.
    struct SValues
    {
            std::vector<int> vecVaried; // the records with a variance
            std::vector<float> vecValues; // every record's node value
    };
    const auto values = [](int nGeometrySeed, int nLodSeed) {
        SValues s;
        SKnotTree tree;
        tree.Set("Segments:Rings:Inner", 6.0f);
        const std::vector<OxaProperty*>& vecProperties = tree.m_pKnots->GetDerivedProperties();
        for (int r = 0; r < eKnotRecordCount; ++r)
        {
            auto* pCurve = dynamic_cast<CSplineProperty*>(vecProperties[static_cast<size_t>(r)]);
            if (pCurve == nullptr || !pCurve->HasOption(CSplineProperty::eOptionHasVariance))
                continue;
            // Away from the range's ends, so that no draw is clamped.
            const float fVariance = 0.4f * std::max(std::fabs(pCurve->m_fValue), 0.25f);
            float fValue = pCurve->m_fValue;
            if (fValue - fVariance < pCurve->m_fValueMin)
                fValue = pCurve->m_fValueMin + 2.0f * fVariance;
            if (fValue + fVariance > pCurve->m_fValueMax)
                fValue = pCurve->m_fValueMax - 2.0f * fVariance;
            pCurve->SetValue(fValue);
            pCurve->m_fVariance = fVariance;
            pCurve->NotifyValuesChanged();
            s.vecVaried.push_back(r);
        }
        // The ring count has no variance: its seed, if it had one, would draw nothing.
        if (auto* pRings = dynamic_cast<CSplineProperty*>(vecProperties[eKnotRecordSegmentsRingsInner]))
            pRings->m_fVariance = 4.0f;
        tree.Set("Random Seeds:Geometry", static_cast<float>(nGeometrySeed));
        tree.Set("Random Seeds:LOD", static_cast<float>(nLodSeed));
        CKnotNode* pKnot = tree.m_kit.GetErrors().empty() ? tree.Compute() : nullptr;
        if (pKnot != nullptr)
            for (int r = 0; r < eKnotRecordCount; ++r)
                s.vecValues.push_back(tree.m_pKnots->GetPropertyRecords()[static_cast<size_t>(r)].m_eType ==
                                              OxaProperty::eTypeReal
                                          ? GetNodeEffectiveFloat(*pKnot, r)
                                          : static_cast<float>(GetNodeEffectiveInt(*pKnot, r)));
        return s;
    };
    const SValues sBase = values(11, 13);
    const SValues sOtherLod = values(11, 5017);
    const SValues sOtherGeometry = values(4099, 13);
    ASSERT_EQ(sBase.vecValues.size(), static_cast<size_t>(eKnotRecordCount));
    ASSERT_EQ(sOtherLod.vecValues.size(), sBase.vecValues.size());
    ASSERT_EQ(sOtherGeometry.vecValues.size(), sBase.vecValues.size());
    // The curves of the outer, inner and core shapes, their noise and texture, the LOD weight and the three
    // lightmap weights have a variance; the segment controls have none.
    EXPECT_EQ(sBase.vecVaried.size(), 32u);
    for (const int r : sBase.vecVaried)
    {
        const size_t i = static_cast<size_t>(r);
        const bool bLod = r == eKnotRecordDynamicLODWeight;
        EXPECT_EQ(sOtherLod.vecValues[i] != sBase.vecValues[i], bLod) << r;
        EXPECT_EQ(sOtherGeometry.vecValues[i] != sBase.vecValues[i], !bLod) << r;
    }
    for (const SValues* p : {&sBase, &sOtherLod, &sOtherGeometry})
        EXPECT_EQ(p->vecValues[eKnotRecordSegmentsRingsInner], 6.0f);
}

TEST_F(KnotModelTest, LightmapResetEndsAReshapedWeightCurveAtOne)
{
    SKnotTree tree;
    auto* pTemplate = static_cast<CKnotNode*>(tree.m_pKnots->m_pTemplateNode);
    const std::vector<OxaProperty*>& vecProperties = tree.m_pKnots->GetDerivedProperties();
    auto* pOuter = dynamic_cast<CSplineProperty*>(vecProperties[eKnotRecordLightmapOuterWeight]);
    ASSERT_NE(pOuter, nullptr);
    pOuter->EnsureParentSpline();
    // A falling line ends at (1, 0): the reset gives the curve its point (1, 1) back.
    pOuter->m_vecParentSplines[0].SetPreset(5);
    pTemplate->ResetLightmapWeightProperty(vecProperties);
    const std::vector<OxaBezierControlPoint>& vecPoints = pOuter->m_vecParentSplines[0].GetControlPoints();
    EXPECT_TRUE(std::any_of(vecPoints.begin(), vecPoints.end(), [](const OxaBezierControlPoint& p) {
        return p.position.x == 1.0f && p.position.y == 1.0f;
    }));
    EXPECT_FLOAT_EQ(pOuter->m_fValue, 1.0f);
}

TEST_F(KnotModelTest, BufferTagsAndAFillWithoutThreadSplit)
{
    SKnotTree tree;
    CKnotNode* pKnot = tree.Compute();
    ASSERT_NE(pKnot, nullptr);
    tree.m_kit.Model().CreateVertexBuffers(0, false);
    // Outer and inner skins carry tag 0, the core tag 1; each entry keeps the tag of the last skin added.
    const auto tagOf = [&](int32_t nKind, int32_t nMaterial) {
        for (const CGenerator::VertexBufferSlot& slot : tree.m_pKnots->m_vecVertexBuffers[0])
        {
            const auto it = slot.find({nKind, static_cast<uint32_t>(nMaterial)});
            if (it != slot.end())
                return it->second.m_nTag;
        }
        return -2;
    };
    EXPECT_EQ(tagOf(0, pKnot->GetInnerMaterialId()), 0);
    EXPECT_EQ(tagOf(4, pKnot->GetCoreMaterialId()), 1);

    // A fill with thread count 0 takes every knot, whatever its index.
    SKnotLod& sLod = *pKnot->GetLodRecord(0);
    const uint32_t nCoreIndices = sLod.m_cCore.m_pIndexBuffer->GetIndexCount();
    pKnot->AddToVertexBuffer(7, 0, 0, 0, true);
    EXPECT_GT(sLod.m_cCore.m_pIndexBuffer->GetIndexCount(), nCoreIndices);
}

TEST_F(KnotModelTest, RimTextureUStaysWholeAcrossTheTrunksSeam)
{
    // Knots round the trunk, some straddling its U seam (the trunk's u wraps there by one period), turned so that
    // the first slice lies on either side of it: ring 0's u values run on without a jump of half a period, and
    // the rim covers less than half the trunk's U.
    // At 0.688 the first slice lies just past the seam and the others before it; turned half round at 0.7 the
    // first slice lies before the seam and the far side of the rim past it.
    for (const auto& [fAngle, fRotation] : {std::pair{0.25f, 0.0f}, std::pair{0.688f, 0.0f}, std::pair{0.7f, 1.0f}})
    {
        SKnotTree tree;
        tree.Set("Outer:Rotation", fRotation);
        CKnotNode* pKnot = tree.Compute();
        ASSERT_NE(pKnot, nullptr);
        pKnot->m_fAngleStartPercent = fAngle;
        pKnot->InvalidateGeometry();
        pKnot = tree.Compute();
        ASSERT_NE(pKnot, nullptr);
        const SKnotRingRow& sRing0 = pKnot->GetOuterGrid().front();
        const float fPeriod = std::fabs(sRing0.m_vecData.front().vecAux1.y - sRing0.m_vecData.front().vecAux1.x);
        ASSERT_GT(fPeriod, 0.0f);
        float fMin = FLT_MAX, fMax = -FLT_MAX;
        for (size_t j = 0; j < sRing0.m_vecVertices.size(); ++j)
        {
            const float u = sRing0.m_vecVertices[j].in_vTexCoords.x;
            fMin = std::min(fMin, u), fMax = std::max(fMax, u);
            if (j > 0)
            {
                EXPECT_LT(std::fabs(u - sRing0.m_vecVertices[j - 1].in_vTexCoords.x), 0.5f * fPeriod)
                    << fAngle << " " << j;
            }
        }
        EXPECT_LT(fMax - fMin, 0.5f * fPeriod) << fAngle;
    }
}
