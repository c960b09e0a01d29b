#include "oxacommon/SplineProperty.h"
#include "RecordingSysApp.h"
#include "TestPropertyContainer.h"
#include "oxacommon/CohesionNoise.h"
#include "oxacommon/RandomTable.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// A host that can pretend to be loading a document and records the curve-change reports.
class CCurveSysApp : public CRecordingSysApp
{
    public:
        bool IsLoadingDocument() override { return m_bLoading; }
        void OnCurvePropertyChanged(const std::string& strName) override { m_vecReported.push_back(strName); }

        bool m_bLoading = false;
        std::vector<std::string> m_vecReported;
};

class SplineProperty : public ::testing::Test
{
    protected:
        CCurveSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        const SCohesionNoise m_sNoise = CreateGeneratorCohesionNoise();
};

bool IsLine(const OxaBezierSpline& curve, float fStartY, float fEndY)
{
    const auto& v = curve.GetControlPoints();
    return v.size() == 2 && v[0].position == OxaVec2(0, fStartY) && v[1].position == OxaVec2(1, fEndY);
}

} // namespace

TEST_F(SplineProperty, NewPropertyHasTheDefaults)
{
    const CSplineProperty property("Length");
    EXPECT_EQ(property.GetName(), "Length");
    EXPECT_EQ(property.GetType(), OxaProperty::eTypeReal);
    EXPECT_TRUE(property.IsSplineProperty());
    EXPECT_EQ(property.m_fValue, 1.0f);
    EXPECT_EQ(property.m_fVariance, 0.0f);
    EXPECT_EQ(property.m_fValueMin, -FLT_MAX);
    EXPECT_EQ(property.m_fVarianceMax, FLT_MAX);
    EXPECT_EQ(property.m_fCohesionScale, 1.0f);
    EXPECT_EQ(property.m_nForceBehaviorID, -1);
    EXPECT_EQ(property.m_uiOptions, CSplineProperty::eOptionHasValue | CSplineProperty::eOptionCompoundParentCurves |
                                        CSplineProperty::eOptionRelative);
    EXPECT_TRUE(property.m_vecParentSplines.empty());
    EXPECT_EQ(property.FindProfileSpline(), nullptr);
}

TEST_F(SplineProperty, EvaluateWithVarianceCases)
{
    const float fNoiseTerm =
        EvaluateNoise(m_sNoise.m_sNoise, 0.3f * 2.0f + 0.1f, 0.7f * 2.0f + (0.1f + 0.5f)) * 0.9f / 0.6f * 0.5f;
    // The Gaussian draw of cursor 12 needs one retry (entries 13 and 540 lie outside the unit circle), which
    // reads entries 147 and 541; from cursor 9999 the first try (entries 0 and 527) is kept.
    auto Gaussian = [](unsigned uiA, unsigned uiB) {
        const float a = 2.0f * RandomTable[uiA] - 1.0f;
        const float b = 2.0f * RandomTable[uiB] - 1.0f;
        const float s = a * a + b * b;
        return a * std::sqrt(std::log(s) * -2.0f / s) / 3.5f * 0.5f;
    };
    const struct
    {
            const char* szCase;
            bool bCursor;
            unsigned uiCursor;
            int eDistribution;
            float fCohesion;
            float fOutliers;
            uint32_t uiExtraOptions;
            float fInput;
            float fExpected;
            unsigned uiCursorAfter;
    } aCases[] = {
        {"uniform", true, 336, 0, 0, 0, 0, 2.0f, 2.0f * 3.0f + (1.0f * RandomTable[337] - 0.5f), 337},
        {"uniform wraps to entry 0", true, 9999, 0, 0, 0, 0, 1.0f, 3.0f + (1.0f * RandomTable[0] - 0.5f), 0},
        {"no cursor", false, 0, 0, 1, 1, 0, 2.0f, 6.0f, 0},
        {"no cursor, whole number", false, 0, 0, 1, 1, CSplineProperty::eOptionWholeNumber, 2.0f, 6.5f, 0},
        {"variance suppressed", true, 5, 0, 0, 0, CSplineProperty::eOptionNoVariance, 2.0f, 6.0f, 5},
        {"clamped input", true, 336, 0, 0, 0, CSplineProperty::eOptionClampInput, 1.7f,
         3.0f + (1.0f * RandomTable[337] - 0.5f), 337},
        {"outliers push up", true, 336, 0, 0, 1, 0, 1.0f, 3.5f, 337},
        {"outliers push down", true, 7, 0, 0, 1, 0, 1.0f, 2.5f, 8}, // entry 8 is below one half
        {"outliers on a zero term", true, 7, 2, 0, 1, 0, 1.0f, 3.5f, 7},
        {"full cohesion", true, 336, 0, 1, 0, 0, 1.0f, 3.0f + fNoiseTerm, 337},
        {"no distribution, half cohesion", true, 7, 2, 0.5f, 0, 0, 1.0f, 3.0f + fNoiseTerm * 0.5f, 7},
        {"gaussian with retry", true, 12, 1, 0, 0, 0, 1.0f, 3.0f + Gaussian(147, 541), 13},
        {"gaussian first try", true, 9999, 1, 0, 0, 0, 1.0f, 3.0f + Gaussian(0, 527), 0},
    };
    for (const auto& c : aCases)
    {
        CSplineProperty property;
        property.m_fValue = 3.0f;
        property.m_fVariance = 0.5f;
        property.m_eDistribution = c.eDistribution;
        property.m_fCohesion = c.fCohesion;
        property.m_fCohesionScale = 2.0f;
        property.m_fCohesionOffset = 0.5f;
        property.m_fOutliers = c.fOutliers;
        property.SetOption(CSplineProperty::eOptionHasVariance, true);
        property.SetOption(c.uiExtraOptions, true);
        unsigned uiCursor = c.uiCursor;
        const float fResult =
            property.EvaluateWithVariance(c.bCursor ? &uiCursor : nullptr, &m_sNoise, c.fInput, 0.3f, 0.7f, 0.1f);
        EXPECT_EQ(fResult, c.fExpected) << c.szCase;
        EXPECT_EQ(uiCursor, c.uiCursorAfter) << c.szCase;
    }
}

TEST_F(SplineProperty, AWholeNumberStaysNearItsRangeWhateverTheCurvesScaleItBy)
{
    // A segment count of range 1..15 and variance 2: a parent-curve product of 1e30 or NaN asked for that many;
    // a product that fades the count out below its range still gives none.
    const struct
    {
            float fInput;
            float fExpected; // before the callers' truncation
    } aCases[] = {{1e30f, 17.5f}, {-1e30f, -1.5f}, {std::nanf(""), 0.5f}, {0.5f, 4.0f + 0.5f}, {0.05f, 0.9f}};
    for (const auto& c : aCases)
    {
        CSplineProperty property;
        property.SetOption(CSplineProperty::eOptionWholeNumber, true);
        property.m_fValueMin = 1.0f;
        property.m_fValueMax = 15.0f;
        property.m_fValue = 8.0f;
        property.m_fVariance = 2.0f;
        EXPECT_FLOAT_EQ(property.EvaluateWithVariance(nullptr, nullptr, c.fInput, 0.0f, 0.0f, 0.0f), c.fExpected) << c.fInput;
    }
}

TEST_F(SplineProperty, ProfileCurveIsCreatedOnDemand)
{
    CSplineProperty property;
    EXPECT_EQ(property.EvaluateProfile(0.4f), 0.0f);
    EXPECT_EQ(property.FindProfileSpline(), nullptr);
    EXPECT_EQ(property.GetProfileValue(0.4f), 1.0f);
    ASSERT_NE(property.FindProfileSpline(), nullptr);
    EXPECT_TRUE(IsLine(*property.FindProfileSpline(), 1, 1));

    property.GetProfileSpline()->SetPreset(8); // rises to 0.5
    property.GetProfileSpline()->AddControlPoint(OxaVec2(1.5f, 3.0f), OxaVec2(1, 0), 0);
    EXPECT_GT(property.EvaluateProfile(1.0f), 1.0f);
    property.SetOption(CSplineProperty::eOptionClampProfile, true);
    EXPECT_EQ(property.EvaluateProfile(1.0f), 1.0f);
    EXPECT_GT(property.GetProfileValue(1.0f), 1.0f);

    // Concurrent first uses create one curve.
    CSplineProperty propertyShared;
    OxaBezierSpline* apSeen[32];
#pragma omp parallel for
    for (int i = 0; i < 32; ++i)
        apSeen[i] = propertyShared.GetProfileSpline();
    for (OxaBezierSpline* p : apSeen)
        EXPECT_EQ(p, apSeen[0]);
}

TEST_F(SplineProperty, ParentCurveLists)
{
    CSplineProperty property;
    property.EnsureParentSpline();
    ASSERT_EQ(property.m_vecParentSplines.size(), 1u);
    EXPECT_TRUE(IsLine(property.m_vecParentSplines[0], 0, 1));
    property.EnsureParentSpline();
    EXPECT_EQ(property.m_vecParentSplines.size(), 1u);

    property.ResizeParentSplines(3);
    ASSERT_EQ(property.m_vecParentSplines.size(), 3u);
    EXPECT_TRUE(IsLine(property.m_vecParentSplines[0], 0, 1));
    EXPECT_TRUE(IsLine(property.m_vecParentSplines[1], 1, 1));
    EXPECT_TRUE(IsLine(property.m_vecParentSplines[2], 1, 1));
    property.ResizeParentSplines(4);
    property.ResizeParentSplines(2);
    EXPECT_EQ(property.m_vecParentSplines.size(), 4u);

    // Flat, rising line, flat: the rising line at index 1.
    std::swap(property.m_vecParentSplines[0], property.m_vecParentSplines[1]);
    int nIndex = -1;
    EXPECT_EQ(property.FindFirstCustomParentSpline(nIndex, 3), &property.m_vecParentSplines[1]);
    EXPECT_EQ(nIndex, 1);
    EXPECT_EQ(property.FindFirstCustomParentSpline(nIndex, 1), &property.m_vecParentSplines[0]);
    EXPECT_EQ(nIndex, 0);
    EXPECT_EQ(property.FindFirstCustomParentSpline(nIndex, 0), &property.m_vecParentSplines[0]);
    EXPECT_EQ(nIndex, 0);

    // An empty list first gets one flat curve; flat means points and tangents, whatever the handle lengths.
    CSplineProperty propertyEmpty;
    OxaBezierSpline* pFound = propertyEmpty.FindFirstCustomParentSpline(nIndex, 5);
    ASSERT_EQ(propertyEmpty.m_vecParentSplines.size(), 1u);
    EXPECT_EQ(pFound, &propertyEmpty.m_vecParentSplines[0]);
    propertyEmpty.m_vecParentSplines[0].Reset();
    propertyEmpty.m_vecParentSplines[0].AddControlPoint(OxaVec2(0, 1), OxaVec2(1, 0), 0.3f);
    propertyEmpty.m_vecParentSplines[0].AddControlPoint(OxaVec2(1, 1), OxaVec2(1, 0), 0.2f);
    propertyEmpty.ResizeParentSplines(2);
    propertyEmpty.m_vecParentSplines[1].SetPreset(3);
    EXPECT_EQ(propertyEmpty.FindFirstCustomParentSpline(nIndex, 2), &propertyEmpty.m_vecParentSplines[1]);
    EXPECT_EQ(nIndex, 1);
}

TEST_F(SplineProperty, CopyCarriesCurvesAndOptionallyTheSettings)
{
    CSplineProperty source("Source");
    source.m_fValue = 2.0f;
    source.m_fVariance = 0.3f;
    source.m_nEnabledCombo = 2;
    source.m_fValueMin = -5.0f;
    source.m_fVarianceMax = 7.0f;
    source.m_fCohesion = 0.4f;
    source.m_fCohesionScale = 3.0f;
    source.m_fCohesionOffset = 0.2f;
    source.m_fOutliers = 0.6f;
    source.m_nForceBehaviorID = 4;
    source.m_eDistribution = 1;
    source.m_uiOptions =
        CSplineProperty::eOptionEnabled | CSplineProperty::eOptionHasVariance | CSplineProperty::eOptionWholeNumber;
    source.ResizeParentSplines(2);
    source.m_vecParentSplines[1].SetPreset(17);
    source.GetProfileSpline()->SetPreset(4);

    for (bool bCurvesOnly : {false, true})
    {
        CSplineProperty target("Target");
        target.SetOption(CSplineProperty::eOptionClampInput, true);
        g_bSplineCopyCurvesOnly = bCurvesOnly;
        target = source;
        g_bSplineCopyCurvesOnly = false;

        EXPECT_EQ(target.GetName(), "Target");
        ASSERT_EQ(target.m_vecParentSplines.size(), 2u);
        EXPECT_EQ(target.m_vecParentSplines[1].GetControlPoints().size(), 6u);
        ASSERT_NE(target.FindProfileSpline(), nullptr);
        EXPECT_TRUE(IsLine(*target.FindProfileSpline(), 0, 1));
        EXPECT_EQ(target.m_fValue, 2.0f);
        EXPECT_EQ(target.m_fVariance, 0.3f);
        EXPECT_EQ(target.m_nEnabledCombo, 2);
        EXPECT_TRUE(target.HasOption(CSplineProperty::eOptionEnabled));
        EXPECT_EQ(target.m_nForceBehaviorID, -1);
        EXPECT_EQ(target.m_eDistribution, 0);
        EXPECT_TRUE(target.HasOption(CSplineProperty::eOptionRelative));
        if (bCurvesOnly)
        {
            EXPECT_EQ(target.m_fValueMin, -FLT_MAX);
            EXPECT_EQ(target.m_fVarianceMax, FLT_MAX);
            EXPECT_EQ(target.m_fCohesion, 0.0f);
            EXPECT_EQ(target.m_fCohesionScale, 1.0f);
            EXPECT_EQ(target.m_fOutliers, 0.0f);
            EXPECT_TRUE(target.HasOption(CSplineProperty::eOptionClampInput));
            EXPECT_FALSE(target.HasOption(CSplineProperty::eOptionWholeNumber));
        }
        else
        {
            EXPECT_EQ(target.m_fValueMin, -5.0f);
            EXPECT_EQ(target.m_fVarianceMax, 7.0f);
            EXPECT_EQ(target.m_fCohesion, 0.4f);
            EXPECT_EQ(target.m_fCohesionScale, 3.0f);
            EXPECT_EQ(target.m_fCohesionOffset, 0.2f);
            EXPECT_EQ(target.m_fOutliers, 0.6f);
            EXPECT_FALSE(target.HasOption(CSplineProperty::eOptionClampInput));
            EXPECT_TRUE(target.HasOption(CSplineProperty::eOptionWholeNumber));
            EXPECT_TRUE(target.HasOption(CSplineProperty::eOptionHasVariance));
        }
    }

    // A source without a profile leaves the target's own.
    CSplineProperty target;
    target.GetProfileSpline()->SetPreset(2);
    target = CSplineProperty();
    ASSERT_NE(target.FindProfileSpline(), nullptr);
    EXPECT_TRUE(IsLine(*target.FindProfileSpline(), 0, 0));
}

TEST_F(SplineProperty, NotifyValuesChangedClampsReportsAndMarksOwner)
{
    CTestPropertyContainer container;
    CSplineProperty* pProperty = CSplineProperty::CreateInContainer(container, "Shape:Length");
    ASSERT_NE(pProperty, nullptr);
    EXPECT_EQ(container.FindProperty("Shape:Length"), pProperty);
    EXPECT_EQ(pProperty->GetOwner(), &container);
    pProperty->m_fValueMin = 0.0f;
    pProperty->m_fValueMax = 2.0f;
    pProperty->m_fVarianceMin = 0.0f;
    pProperty->m_fVarianceMax = 1.0f;

    for (bool bLoading : {true, false})
    {
        m_sysApp.m_bLoading = bLoading;
        m_sysApp.m_vecReported.clear();
        pProperty->m_fValue = 5.0f;
        pProperty->m_fVariance = -1.0f;
        pProperty->SetChanged(false);
        container.NotifyPropertyChanged(OxaPropertyContainer::eNotifyDirty, nullptr);
        pProperty->GetFloat(); // applies, leaving the container clean
        ASSERT_FALSE(container.IsDirty());
        const int nRedraws = m_sysApp.GetRedrawAllCount();

        pProperty->NotifyValuesChanged();
        EXPECT_EQ(pProperty->m_fValue, bLoading ? 5.0f : 2.0f);
        EXPECT_EQ(pProperty->m_fVariance, bLoading ? -1.0f : 0.0f);
        EXPECT_EQ(m_sysApp.m_vecReported,
                  bLoading ? std::vector<std::string>{} : std::vector<std::string>{"Shape:Length"});
        EXPECT_TRUE(pProperty->IsChanged());
        EXPECT_TRUE(container.IsDirty());
        EXPECT_EQ(m_sysApp.GetRedrawAllCount(), nRedraws + 1);
    }

    m_sysApp.m_vecReported.clear();
    pProperty->SetValue(2.0f);
    EXPECT_TRUE(m_sysApp.m_vecReported.empty());
    pProperty->SetValue(1.5f);
    EXPECT_EQ(m_sysApp.m_vecReported.size(), 1u);
    EXPECT_EQ(pProperty->m_fValue, 1.5f);
}

TEST_F(SplineProperty, CreationInContainers)
{
    CTestPropertyContainer container;
    CSplineProperty* pEntry = CSplineProperty::CreateListEntry(container, "Leaves:1:Size", false);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_FALSE(pEntry->IsSaved());
    EXPECT_TRUE(pEntry->HasOption(CSplineProperty::eOptionHasParentCurves));
    EXPECT_FALSE(pEntry->HasOption(CSplineProperty::eOptionHasProfile));
    ASSERT_EQ(pEntry->m_vecParentSplines.size(), 1u);
    EXPECT_TRUE(IsLine(pEntry->m_vecParentSplines[0], 1, 1));
    EXPECT_TRUE(container.IsDirty());

    container.m_bRefuseInserts = true;
    EXPECT_EQ(CSplineProperty::CreateInContainer(container, "Refused"), nullptr);
    EXPECT_EQ(CSplineProperty::CreateListEntry(container, "Refused"), nullptr);
    EXPECT_EQ(container.GetPropertyCount(), 1);
}
