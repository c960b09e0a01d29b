// The wind advance before drawing: the timeline's rebuilt wind, the model's own wind and the publication.
#include "RecordingSysApp.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "tables/CoreTables.h"
#include "wind/Fan.h"
#include "wind/WindPublication.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// One call of the model's step function, as its arguments and the wind strength stood at that
// moment. Tests read these records because the wind object a call worked on may be gone
// afterwards.
struct SWindAdvanceStep
{
        // Kept for comparing addresses only; it tells the model's own wind from one built for the
        // timeline.
        const SWindConfig* pConfig;
        bool bAdvance;
        float fTime;
        float fStrength;
};
// At namespace scope because the step function is a free function and has no fixture to write to.
// The fixture's constructor empties it, and tests that advance more than once clear it between
// runs.
std::vector<SWindAdvanceStep> s_vecWindAdvanceSteps;

// Only records and simulates nothing, so a test sees exactly the times and strengths the model
// asked for. The strength is copied here because the config may be changed again before the next
// call.
void RecordWindAdvanceStep(SWindConfig& sConfig, bool bAdvance, float fTime)
{
    s_vecWindAdvanceSteps.push_back({&sConfig, bAdvance, fTime, sConfig.State.Strength});
}

// Holds the clock at one value, so a time of 12.5 in a result can only have come from the clock.
class CWindAdvanceSysApp : public CRecordingSysApp
{
    public:
        float GetElapsedSeconds() override { return 12.5f; }
};

class TreeModelWindAdvance : public ::testing::Test
{
    protected:
        // The members exist before this body runs, so the model can be given the recording
        // function here. The list and the published wind outlive a test and must be emptied first.
        TreeModelWindAdvance()
        {
            s_vecWindAdvanceSteps.clear();
            ResetPublishedWind();
            m_model.m_pfnStepWind = &RecordWindAdvanceStep;
        }
        ~TreeModelWindAdvance() override { ResetPublishedWind(); }

        // The steps of the state the timeline case builds for itself.
        std::vector<SWindAdvanceStep> TimelineSteps() const
        {
            // The address decides: a step on the model's own config is left out, whatever its time
            // or strength.
            std::vector<SWindAdvanceStep> vecSteps;
            for (const SWindAdvanceStep& sStep : s_vecWindAdvanceSteps)
                if (sStep.pConfig != &m_model.m_sWindConfig)
                    vecSteps.push_back(sStep);
            return vecSteps;
        }
        // Switches the timeline's wind on. The rate is a text, so a test can also pass one that is
        // no number.
        void UseTimeline(const std::string& strFps, uint32_t uiCurrent, uint32_t uiEnd)
        {
            m_model.m_sTimelineData.m_bWind = true;
            m_model.m_sTimelineData.m_strPlaybackFPS = strFps;
            m_model.m_sTimelineData.m_uiCurrentFrame = uiCurrent;
            m_model.m_sTimelineData.m_uiEndFrame = uiEnd;
        }

        // The order of these three matters: the scope needs the application, and the model is
        // built after the scope and destroyed before it.
        CWindAdvanceSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
};
} // namespace

TEST_F(TreeModelWindAdvance, PreRollRunsFourSecondsAtThePlaybackRate)
{
    // Texts without a usable rate play at 30 per second; very high rates are capped at 1000.
    const std::pair<std::string, size_t> aCases[] = {{"0", 121}, {"abc", 121}, {"inf", 121}, {"-5", 121},
                                                     {"30", 121}, {"10", 41}, {"1e12", 4001}};
    // The pre-roll counts both ends: 4 s at 30 per second gives steps 0 to 120, so 121; at 10 it
    // gives 41, and at the cap of 1000 it gives 4001.
    for (const auto& [strFps, nPreRoll] : aCases)
    {
        s_vecWindAdvanceSteps.clear();
        UseTimeline(strFps, 0, 300);
        m_model.AdvanceWind(false);
        const std::vector<SWindAdvanceStep> vecSteps = TimelineSteps();
        // One step more than the pre-roll, because the timeline stands at frame 0 and that frame
        // is stepped too.
        ASSERT_EQ(vecSteps.size(), nPreRoll + 1) << strFps;
        EXPECT_EQ(vecSteps[0].fTime, 0.0f);
        EXPECT_LE(vecSteps[nPreRoll - 1].fTime, 4.0f) << strFps;
        EXPECT_GT(vecSteps[nPreRoll - 1].fTime, 3.99f) << strFps;
        EXPECT_EQ(vecSteps.back().fTime, 0.0f); // frame 0
    }
}

// After the 121 pre-roll steps come frames 0 to 3, the current frame included. Frame 3 of 300 is
// stepped to 3 / 30 = 0.1 s with a strength of 3 / 300 = 0.01.
TEST_F(TreeModelWindAdvance, FramesUpToTheCurrentOneFollowTheStrengthCurve)
{
    m_model.m_pWindStrengthCurve->GetProfileSpline()->SetPreset(4); // rising line: strength = i / end
    UseTimeline("30", 3, 300);
    m_model.AdvanceWind(false);
    std::vector<SWindAdvanceStep> vecSteps = TimelineSteps();
    ASSERT_EQ(vecSteps.size(), 121u + 4u);
    for (int i = 0; i < 4; ++i)
    {
        const SWindAdvanceStep& sStep = vecSteps[121 + static_cast<size_t>(i)];
        EXPECT_FLOAT_EQ(sStep.fTime, static_cast<float>(i) / 30.0f);
        EXPECT_FLOAT_EQ(sStep.fStrength, static_cast<float>(i) / 300.0f);
        EXPECT_TRUE(sStep.bAdvance);
    }

    // An end frame of 0 reads the curve at 0; the frame loop never runs past the end frame.
    s_vecWindAdvanceSteps.clear();
    // With the falling line a read at 0 gives 1, which cannot be mistaken for a strength of zero
    // as it could with the rising one.
    m_model.m_pWindStrengthCurve->GetProfileSpline()->SetPreset(5); // falling line: 1 at x = 0
    UseTimeline("30", 4000000000u, 0);
    m_model.AdvanceWind(false);
    vecSteps = TimelineSteps();
    // The 121 pre-roll steps and frame 0 alone, although the current frame is four billion.
    ASSERT_EQ(vecSteps.size(), 122u);
    EXPECT_FLOAT_EQ(vecSteps.back().fStrength, 1.0f);
}

TEST_F(TreeModelWindAdvance, TimelineKeepsTheOffTypeAndPublishesTheRebuiltWind)
{
    m_model.m_sWindConfig.Type = eWindTypeNone;
    UseTimeline("30", 0, 300);
    m_model.AdvanceWind(false);
    EXPECT_EQ(m_model.m_sWindConfig.Type, eWindTypeNone);
    // The publication carries the clock's time, not the 0 of the last timeline frame.
    EXPECT_EQ(g_fWindPublishTime, 12.5f);
    EXPECT_EQ(g_sPublishedWind.m_nType, m_model.m_pFan->GetWindType());
}

// The wind is stepped as enabled only if it is not switched off by the argument and the fan is
// enabled. A fixed time stops the stepping, except in a synchronous model, which steps to the
// fixed 3.25 instead of the clock.
TEST_F(TreeModelWindAdvance, OwnWindStepsToTheClockUnlessTheTimeIsFixed)
{
    struct SCase
    {
            bool bWindOff;
            bool bFanEnabled;
            bool bFixed;
            bool bSynchronous;
            int nSteps;
            bool bEnabled;
            float fTime;
    };
    const SCase aCases[] = {
        {false, true, false, false, 1, true, 12.5f},  {true, true, false, false, 1, false, 12.5f},
        {false, false, false, false, 1, false, 12.5f}, {false, true, true, false, 0, false, 0.0f},
        {false, true, true, true, 1, true, 3.25f},
    };
    for (const SCase& sCase : aCases)
    {
        s_vecWindAdvanceSteps.clear();
        m_model.m_pFan->FindProperty("Settings:Enabled")->SetInt(sCase.bFanEnabled ? 1 : 0);
        m_model.m_bWindTimeFixed = sCase.bFixed;
        m_model.m_bSynchronous = sCase.bSynchronous;
        m_model.m_fFixedWindTime = 3.25f;
        m_model.AdvanceWind(sCase.bWindOff);
        // Must stop the test on a mismatch, since the first record is read below.
        ASSERT_EQ(static_cast<int>(s_vecWindAdvanceSteps.size()), sCase.nSteps);
        EXPECT_EQ(g_fWindPublishTime, 12.5f); // published in every case
        if (sCase.nSteps == 0)
            continue;
        EXPECT_EQ(s_vecWindAdvanceSteps[0].pConfig, &m_model.m_sWindConfig);
        EXPECT_EQ(s_vecWindAdvanceSteps[0].bAdvance, sCase.bEnabled);
        EXPECT_EQ(s_vecWindAdvanceSteps[0].fTime, sCase.fTime);
    }
}

// Each block gets its own response value, so the value found tells which block was copied. Types 3
// and 9 both take the legacy block.
TEST_F(TreeModelWindAdvance, PublishesTheBlockOfTheWindType)
{
    m_model.AdvanceWind(false); // lets the wind object apply its pending settings first
    m_model.m_sWindConfig.Legacy.Common.StrengthResponse = 1.5f;
    m_model.m_sWindConfig.Games.Common.StrengthResponse = 6.5f;
    m_model.m_sWindConfig.Vfx.Common.StrengthResponse = 7.5f;
    m_model.m_sWindConfig.Lumberyard.Common.StrengthResponse = 8.5f;
    const std::pair<int, float> aCases[] = {{6, 6.5f}, {7, 7.5f}, {8, 8.5f}, {3, 1.5f}, {9, 1.5f}};
    for (const auto& [nType, fResponse] : aCases)
    {
        // Clears what the case before published, so that an old value cannot pass for a new one.
        ResetPublishedWind();
        m_model.m_sWindConfig.Type = nType;
        m_model.AdvanceWind(false);
        EXPECT_EQ(g_sPublishedWind.m_nType, nType);
        const SWindCommon& sCommon = nType == 6   ? g_sPublishedWind.m_sGames.Common
                                     : nType == 7 ? g_sPublishedWind.m_sVfx.Common
                                     : nType == 8 ? g_sPublishedWind.m_sLumberyard.Common
                                                  : g_sPublishedWind.m_sLegacy.Common;
        EXPECT_EQ(sCommon.StrengthResponse, fResponse) << nType;
    }
}

TEST(WindPublication, TheActiveTypesOutputsGoIntoTheShaderConstantBlockWindFloats)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope{sysApp};
    // Each output float of each type holds its own number; the block's floats after the type's outputs are zero.
    const std::pair<int32_t, int> aCases[] = {{eWindTypeLegacyBetter, 60},
                                              {eWindTypeGames, 48},
                                              {eWindTypeVfx, 84},
                                              {eWindTypeLumberyard, 12},
                                              {eWindTypeNone, 0}};
    for (const auto& [nType, nCount] : aCases)
    {
        SWindConfig sConfig;
        InitWindConfig(sConfig, nType);
        float* apfOutputs[] = {&sConfig.State.LegacyOutputs[0][0], &sConfig.State.GamesOutputs[0][0],
                               &sConfig.State.VfxOutputs[0][0], sConfig.State.LumberyardOutputs};
        const size_t anSizes[] = {60, 48, 84, 12};
        // Legacy outputs count from 100, Games from 200, Vfx from 300 and Lumberyard from 400.
        // With at most 84 floats in a block the ranges never meet, so a number names both its
        // block and its place.
        for (int nBlock = 0; nBlock < 4; ++nBlock)
            for (size_t i = 0; i < anSizes[nBlock]; ++i)
                apfOutputs[nBlock][i] = float(100 * (nBlock + 1) + int(i));
        const int nBlock = nType == eWindTypeGames        ? 1
                           : nType == eWindTypeVfx        ? 2
                           : nType == eWindTypeLumberyard ? 3
                                                          : 0;
        // Filled with -1 so that a zero found later must have been written by the publication.
        for (int i = 0; i < c_nWindShaderConstantCount; ++i)
            ShaderBlockFloat(c_nWindShaderConstantFloat + i) = -1.0f;
        PublishWindConstants(sConfig);
        for (int i = 0; i < c_nWindShaderConstantCount; ++i)
        {
            // For Games, float 47 must be 247 and float 48 must be 0. With no wind type the count
            // is 0, so the block chosen above plays no part.
            const float fExpected = i < nCount ? float(100 * (nBlock + 1) + i) : 0.0f;
            EXPECT_EQ(ShaderBlockFloat(c_nWindShaderConstantFloat + i), fExpected) << nType << " float " << i;
            EXPECT_EQ(g_sPublishedWind.m_afOutputs[i], fExpected) << nType << " float " << i;
        }
        // The float before the wind floats and the one after them belong to others and stay.
        const auto aInitial = InitialShaderConstantBlock();
        // Float n of the block is component n % 4 of vector n / 4; float 10, for example, is the z
        // of vector 2.
        for (const int n : {c_nWindShaderConstantFloat - 1, c_nWindShaderConstantFloat + c_nWindShaderConstantCount})
            EXPECT_EQ(ShaderBlockFloat(n), (&aInitial[size_t(n / 4)].x)[n % 4]) << nType << " float " << n;
    }
    ResetPublishedWind();
    for (int i = 0; i < c_nWindShaderConstantCount; ++i)
        EXPECT_EQ(ShaderBlockFloat(c_nWindShaderConstantFloat + i), 0.0f) << i;
}
