// What the node-walking and tree-structured modes share with the others: counts and walks from any stored
// value bounded by the per-call cap (reported once per computation), no placement without generation weight,
// and the same records on any number of threads.
#include "GenerationModeFixture.h"
#include "generators/GenAlgBifurcation.h"
#include "generators/GenAlgFlood.h"
#include "generators/GenAlgInterval.h"
#include "generators/GenAlgPhyllotaxy.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <memory>
#include <omp.h>
#include <string>

namespace
{
constexpr int c_nWalkCap = CGenerationAlgorithm::c_nMaxChildrenPerParent;

size_t CountWarnings(const std::string& strText, const std::string& strPart)
{
    size_t n = 0;
    for (size_t i = strText.find(strPart); i != std::string::npos; i = strText.find(strPart, i + 1))
        ++n;
    return n;
}

class NodeModePlacementLimits : public GenerationModeFixture
{
    protected:
        static constexpr int c_nWalkPhyllotaxy = 5;
        static constexpr int c_nWalkInterval = 6;
        static constexpr int c_nTreeBifurcation = 7;
        static constexpr int c_nTreeFlood = 8;
        static constexpr int c_nTreeParent = 9;

        CGenAlgPhyllotaxy* Phyllotaxy() { return static_cast<CGenAlgPhyllotaxy*>(m_generator.GetMode(c_nWalkPhyllotaxy)); }
        CGenAlgInterval* Interval() { return static_cast<CGenAlgInterval*>(m_generator.GetMode(c_nWalkInterval)); }
        CGenAlgCountMode* CountMode(int nMode) { return static_cast<CGenAlgCountMode*>(m_generator.GetMode(nMode)); }

        // A new computation, then the placements on the parent; the warnings printed meanwhile.
        size_t PlaceCounted(int nMode, size_t& nWarnings)
        {
            m_generator.RunChangePass();
            m_generator.BeginComputePass(true);
            m_sysApp.Clear();
            ChildPlacementQueue queue;
            m_generator.GetMode(nMode)->ComputePlacements(0, queue, &m_parent, nullptr, nullptr, 1.0f);
            nWarnings = CountWarnings(m_sysApp.GetPrintedText(), "<warning>Generator 'Leaves' asks for more than 100000");
            return queue.size();
        }
};
} // namespace

TEST_F(NodeModePlacementLimits, WalksAndCountsFromAnyStoredValueStopAtTheCap)
{
    m_generator.SetName("Leaves");
    // A Limit of 1e30 with an internode (or frequency) profile of 0: the walk never moves on.
    CGenAlgPhyllotaxy* pPhyllotaxy = Phyllotaxy();
    CGenAlgInterval* pInterval = Interval();
    pPhyllotaxy->m_pLimit->m_fValue = 1e30f;
    pInterval->m_pLimit->m_fValue = 1e30f;
    SetProfile(pPhyllotaxy->m_pInternodeLength, {{0.0f, 0.0f}, {1.0f, 0.0f}});
    SetProfile(pInterval->m_pFrequency, {{0.0f, 0.0f}, {1.0f, 0.0f}});
    size_t nWarnings = 0;
    EXPECT_EQ(PlaceCounted(c_nWalkPhyllotaxy, nWarnings), static_cast<size_t>(c_nWalkCap));
    EXPECT_EQ(nWarnings, 1u);
    // Whorls of none: the walk alone reaches the cap.
    pPhyllotaxy->m_pStyle->SetInt(5);
    SetCurveValue(pPhyllotaxy->m_pChildrenPerNode, 0.0f);
    EXPECT_EQ(PlaceCounted(c_nWalkPhyllotaxy, nWarnings), 0u);
    EXPECT_EQ(nWarnings, 1u);
    EXPECT_EQ(PlaceCounted(c_nWalkInterval, nWarnings), static_cast<size_t>(c_nWalkCap));
    EXPECT_EQ(nWarnings, 1u);
    SetProfile(pPhyllotaxy->m_pInternodeLength, {{0.0f, 1.0f}, {1.0f, 1.0f}});
    SetProfile(pInterval->m_pFrequency, {{0.0f, 1.0f}, {1.0f, 1.0f}});
    pPhyllotaxy->m_pLimit->m_fValue = 1000.0f;
    pInterval->m_pLimit->m_fValue = 1000.0f;

    // Counts at the largest float, infinity or NaN: capped (reported) or none, never an overflow.
    const float afBad[] = {FLT_MAX, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    struct SCountProperty
    {
            int nMode;
            CSplineProperty* pCurve;
    };
    const SCountProperty aProperties[] = {{c_nWalkPhyllotaxy, pPhyllotaxy->m_pChildrenPerNode},
                                          {c_nWalkInterval, pInterval->m_pCount},
                                          {c_nTreeFlood, CountMode(c_nTreeFlood)->m_pAbsolute},
                                          {c_nTreeFlood, CountMode(c_nTreeFlood)->m_pRelative},
                                          {c_nTreeParent, CountMode(c_nTreeParent)->m_pAbsolute},
                                          {c_nTreeParent, CountMode(c_nTreeParent)->m_pRelative}};
    for (const SCountProperty& p : aProperties)
        for (const float fBad : afBad)
        {
            const float fPrevious = p.pCurve->m_fValue;
            p.pCurve->m_fValue = fBad; // a model file can hold any value
            const size_t nPlaced = PlaceCounted(p.nMode, nWarnings);
            EXPECT_LE(nPlaced, static_cast<size_t>(c_nWalkCap)) << p.nMode << " " << p.pCurve->GetName() << " " << fBad;
            EXPECT_LE(nWarnings, 1u) << p.nMode << " " << p.pCurve->GetName() << " " << fBad;
            if (fBad == FLT_MAX)
            {
                EXPECT_EQ(nPlaced, static_cast<size_t>(c_nWalkCap)) << p.nMode << " " << p.pCurve->GetName();
                EXPECT_EQ(nWarnings, 1u) << p.nMode << " " << p.pCurve->GetName();
            }
            p.pCurve->m_fValue = fPrevious;
        }
}

TEST_F(NodeModePlacementLimits, NoWeightPlacesNothingInEveryMode)
{
    m_parent.SetNumChildrenEdit(2.0f);
    m_parent.m_vecBifurcationPoints = {{0.5f, 0.25f}};
    m_generator.RunChangePass();
    for (const int nMode : {c_nWalkPhyllotaxy, c_nWalkInterval, c_nTreeBifurcation, c_nTreeFlood, c_nTreeParent})
    {
        SChildPlacement sEarlier;
        sEarlier.m_fAngle = 7.0f;
        ChildPlacementQueue queue{sEarlier};
        m_template.m_fnGenerationWeight = [](const CScriptedNode&) { return 0.0f; };
        EXPECT_TRUE(m_generator.GetMode(nMode)->ComputePlacements(0, queue, &m_parent, nullptr, nullptr, 1.0f)) << nMode;
        EXPECT_EQ(queue.size(), 1u) << nMode;
        m_template.m_fnGenerationWeight = nullptr;
        EXPECT_FALSE(m_generator.GetMode(nMode)->ComputePlacements(0, queue, &m_parent, nullptr, nullptr, 1.0f)) << nMode;
        EXPECT_GT(queue.size(), 1u) << nMode;
        EXPECT_EQ(queue[0].m_fAngle, 7.0f) << nMode;
    }
}

TEST_F(NodeModePlacementLimits, RecordsAreTheSameOnOneAndEightThreads)
{
    // Variances, spread, spirals, random styles, alignment on turning frames, bend points and edits.
    CGenAlgPhyllotaxy* pPhyllotaxy = Phyllotaxy();
    SetCurveValue(pPhyllotaxy->m_pInternodeLength, 0.2f);
    pPhyllotaxy->m_pSpread->SetValue(0.5f);
    pPhyllotaxy->m_pSpiral->SetValue(3.8f);
    pPhyllotaxy->m_pStyle->SetInt(4);
    pPhyllotaxy->m_pAlignStyle->SetInt(0);
    CGenAlgInterval* pInterval = Interval();
    pInterval->m_pFrequency->SetValue(30.0f);
    pInterval->m_pCount->m_fVariance = 2.0f;
    pInterval->m_pSweep->m_fValue = 0.8f;
    pInterval->m_pSweep->m_fVariance = 0.2f;
    pInterval->m_pSweep->NotifyValuesChanged();
    pInterval->m_pSpread->SetValue(0.4f);
    pInterval->m_pBalance->SetInt(1);
    pInterval->m_pAlignStyle->SetInt(0);
    auto* pBifurcation = static_cast<CGenAlgBifurcation*>(m_generator.GetMode(c_nTreeBifurcation));
    pBifurcation->m_pAlign->SetValue(0.7f);
    CountMode(c_nTreeFlood)->m_pRelative->SetValue(2.0f);
    CountMode(c_nTreeParent)->m_pAbsolute->m_fValue = 3.0f;
    CountMode(c_nTreeParent)->m_pAbsolute->m_fVariance = 2.0f;
    CountMode(c_nTreeParent)->m_pAbsolute->NotifyValuesChanged();
    m_generator.m_pSizeScalar->m_fVariance = 0.3f;
    m_generator.m_pSink->m_fVariance = 0.2f;
    m_generator.RunChangePass();

    std::vector<std::unique_ptr<CScriptedNode>> vecParents;
    for (int i = 0; i < 40; ++i)
    {
        auto pParent = std::make_unique<CScriptedNode>("parent " + std::to_string(i));
        SetParent(*pParent, 2.0f + static_cast<float>(i % 9), 1.0f);
        TurnFrameWithPosition(*pParent);
        pParent->m_vecBifurcationPoints = {{0.1f * static_cast<float>(i % 5), 0.2f}, {0.6f, 0.9f}, {0.9f, 0.4f}};
        if (i % 7 == 0)
            pParent->SetNumChildrenEdit(2.0f);
        vecParents.push_back(std::move(pParent));
    }

    const int nPreviousThreads = omp_get_max_threads();
    for (const int nMode : {c_nWalkPhyllotaxy, c_nWalkInterval, c_nTreeBifurcation, c_nTreeFlood, c_nTreeParent})
    {
        std::vector<ChildPlacementQueue> avecRuns[2];
        for (const int nRun : {0, 1})
        {
            omp_set_num_threads(nRun == 0 ? 1 : 8);
            std::vector<ChildPlacementQueue>& vecQueues = avecRuns[nRun];
            vecQueues.resize(vecParents.size());
            CGenerationAlgorithm* pMode = m_generator.GetMode(nMode);
#pragma omp parallel for schedule(dynamic, 1)
            for (int i = 0; i < static_cast<int>(vecParents.size()); ++i)
                pMode->ComputePlacements(static_cast<uint32_t>(i * 7), vecQueues[static_cast<size_t>(i)],
                                         vecParents[static_cast<size_t>(i)].get(), nullptr, nullptr, 1.0f);
        }
        size_t nRecords = 0;
        for (size_t i = 0; i < vecParents.size(); ++i)
        {
            const ChildPlacementQueue& a = avecRuns[0][i];
            const ChildPlacementQueue& b = avecRuns[1][i];
            ASSERT_EQ(a.size(), b.size()) << nMode << " parent " << i;
            nRecords += a.size();
            for (size_t j = 0; j < a.size(); ++j)
            {
                EXPECT_EQ(a[j].m_fPosition, b[j].m_fPosition) << nMode << " " << i << " " << j;
                EXPECT_EQ(a[j].m_fRangePosition, b[j].m_fRangePosition) << nMode << " " << i << " " << j;
                EXPECT_EQ(a[j].m_fAngle, b[j].m_fAngle) << nMode << " " << i << " " << j;
                EXPECT_EQ(a[j].m_fSizeScalar, b[j].m_fSizeScalar) << nMode << " " << i << " " << j;
                EXPECT_EQ(a[j].m_fSink, b[j].m_fSink) << nMode << " " << i << " " << j;
                EXPECT_EQ(a[j].m_nKind, b[j].m_nKind) << nMode << " " << i << " " << j;
                EXPECT_EQ(a[j].m_ucFlags, b[j].m_ucFlags) << nMode << " " << i << " " << j;
            }
        }
        EXPECT_GT(nRecords, 80u) << nMode;
    }
    omp_set_num_threads(nPreviousThreads);
}
