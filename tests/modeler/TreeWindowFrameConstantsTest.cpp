// The frame arithmetic of the tree window without a display: sRGB decoding, shadow-map sizes, the region the
// depth map frames, the transparency switches and gizmo modes, and the constants the window writes from its light
// and its Screenshot Assist properties.
#include "RecordingSysApp.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "tables/CoreTables.h"
#include "tree_window/FrameConstants.h"
#include "tree_window/TreeWindow.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
TEST(FrameConstantsTest, SrgbDecodingSwitchesCurvesAboveTheThresholdAndNeverDecodesAlpha)
{
    EXPECT_FLOAT_EQ(DecodeSrgbChannel(10.0f / 255.0f), 10.0f / 255.0f / 12.92f);
    EXPECT_FLOAT_EQ(DecodeSrgbChannel(11.0f / 255.0f), std::pow((11.0f / 255.0f + 0.055f) / 1.055f, 2.4f));
    EXPECT_FLOAT_EQ(DecodeSrgbChannel(0.0f), 0.0f);
    EXPECT_NEAR(DecodeSrgbChannel(1.0f), 1.0f, 1e-6f);

    const uint32_t uiPacked = 10u | 11u << 8 | 255u << 16 | 128u << 24;
    const OxaVec4 vecRaw = UnpackColor(uiPacked);
    EXPECT_FLOAT_EQ(vecRaw.x, 10.0f / 255.0f);
    EXPECT_FLOAT_EQ(vecRaw.y, 11.0f / 255.0f);
    EXPECT_FLOAT_EQ(vecRaw.z, 1.0f);
    EXPECT_FLOAT_EQ(vecRaw.w, 128.0f / 255.0f);
    const OxaVec4 vecLinear = UnpackLinearColor(uiPacked);
    EXPECT_FLOAT_EQ(vecLinear.x, DecodeSrgbChannel(vecRaw.x));
    EXPECT_FLOAT_EQ(vecLinear.y, DecodeSrgbChannel(vecRaw.y));
    EXPECT_FLOAT_EQ(vecLinear.w, 128.0f / 255.0f);
}

TEST(FrameConstantsTest, ShadowMapSizesFollowTheQualityTable)
{
    const std::pair<int, int> aCases[] = {{-1, 32}, {0, 32},     {1, 1024},  {2, 2048},
                                          {3, 4096}, {4, 8192}, {5, 16384}, {6, 32}, {9, 32}};
    for (const auto& [nQuality, nSize] : aCases)
        EXPECT_EQ(GetShadowMapSize(nQuality), nSize) << nQuality;
}

TEST(FrameConstantsTest, TheShadowSphereCoversTheBoxOrSitsAtTheOriginForAnInvalidOne)
{
    const SShadowSphere sphere = ComputeShadowSphere(OxaBox(OxaVec3(-1.0f, 2.0f, 0.0f), OxaVec3(3.0f, 4.0f, 10.0f)));
    EXPECT_FLOAT_EQ(sphere.m_fRadius, 7.5f + 0.00001f);
    EXPECT_FLOAT_EQ(sphere.m_vecCenter.x, 1.0f);
    EXPECT_FLOAT_EQ(sphere.m_vecCenter.y, 3.0f);
    EXPECT_FLOAT_EQ(sphere.m_vecCenter.z, 5.0f);

    const OxaBox aInvalid[] = {OxaBox(), OxaBox(OxaVec3(0, 0, 1), OxaVec3(1, 1, 0)),
                               OxaBox(OxaVec3(-FLT_MAX, 0, 0), OxaVec3(1, 1, 1))};
    for (const OxaBox& box : aInvalid)
    {
        const SShadowSphere empty = ComputeShadowSphere(box);
        EXPECT_FLOAT_EQ(empty.m_fRadius, 0.00001f);
        EXPECT_EQ(empty.m_vecCenter.x, 0.0f);
        EXPECT_EQ(empty.m_vecCenter.z, 0.0f);
    }
}

TEST(FrameConstantsTest, TransparencyModesAndGizmoModes)
{
    struct SCase
    {
            int m_nMode;
            bool m_bCoverage, m_bAlphaTest, m_bBlending;
    };
    const SCase aCases[] = {{0, true, true, false},   {1, false, true, false}, {2, false, false, true},
                            {3, false, true, true},   {4, false, false, false}, {7, false, false, false}};
    for (const SCase& c : aCases)
    {
        const STransparencySwitches s = GetTransparencySwitches(c.m_nMode);
        EXPECT_EQ(s.m_bAlphaToCoverage, c.m_bCoverage) << c.m_nMode;
        EXPECT_EQ(s.m_bAlphaTest, c.m_bAlphaTest) << c.m_nMode;
        EXPECT_EQ(s.m_bBlending, c.m_bBlending) << c.m_nMode;
    }
    const std::pair<uint32_t, int> aGizmo[] = {{0u, 0},       {1u, 1},       {4u, 1},       {1u << 3, 2}, {1u << 5, 2},
                                               {1u << 6, 3},  {1u << 7, 3},  {1u << 9, 3},  {1u << 8, 0}};
    for (const auto& [uiBits, nMode] : aGizmo)
        EXPECT_EQ(GetManipulatorModeOfGizmo(uiBits), nMode) << uiBits;
}

class TreeWindowFrameConstantsTest : public CRecordingSysAppTest
{
    protected:
        void SetUp() override
        {
            CRecordingSysAppTest::SetUp();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
        }
        void TearDown() override
        {
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CRecordingSysAppTest::TearDown();
        }
        OxaLight& Light() { return *m_window.GetModel().m_pLight; }
        CTreeWindow m_window;
};

TEST_F(TreeWindowFrameConstantsTest, LightColoursAndDirectionGoToTheirFloats)
{
    Light().GetLightProperty(OxaLight::eDirectionalColor)->SetInt(static_cast<int>(10u | 11u << 8 | 200u << 16 | 100u << 24));
    Light().GetLightProperty(OxaLight::eDirectionalIntensity)->SetAsFloat(2.0);
    Light().GetLightProperty(OxaLight::eAmbientSky)->SetInt(static_cast<int>(10u | 20u << 8 | 30u << 16 | 40u << 24));
    Light().GetLightProperty(OxaLight::eAmbientGround)->SetInt(static_cast<int>(255u | 255u << 24));
    Light().GetLightProperty(OxaLight::eAmbientIntensity)->SetAsFloat(0.7);
    m_window.WriteLightConstants();
    m_window.UploadAmbientColors();

    EXPECT_FLOAT_EQ(ShaderBlockFloat(131), 10.0f / 255.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(132), 11.0f / 255.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(134), 100.0f / 255.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(123), 2.0f * 10.0f / 255.0f / 12.92f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(125), 2.0f * DecodeSrgbChannel(200.0f / 255.0f));
    EXPECT_FLOAT_EQ(ShaderBlockFloat(126), 100.0f / 255.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(110), 10.0f / 255.0f / 12.92f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(112), DecodeSrgbChannel(30.0f / 255.0f));
    EXPECT_FLOAT_EQ(ShaderBlockFloat(113), 40.0f / 255.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(118), 1.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(119), 0.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(122), 0.7f);

    // The light's -Z axis: the light starts turned 45 degrees about X.
    OxaMatrix4 matLight;
    Light().GetMatrix(matLight);
    const OxaVec3 vecExpected = TransformPointByMatrix4(OxaVec3(0, 0, -1), matLight) - OxaVec3(matLight.m[12], matLight.m[13], matLight.m[14]);
    EXPECT_NEAR(ShaderBlockFloat(106), vecExpected.x, 1e-5f);
    EXPECT_NEAR(ShaderBlockFloat(107), vecExpected.y, 1e-5f);
    EXPECT_NEAR(ShaderBlockFloat(108), vecExpected.z, 1e-5f);
    EXPECT_NEAR(std::hypot(ShaderBlockFloat(106), ShaderBlockFloat(107), ShaderBlockFloat(108)), 1.0f, 1e-5f);
    EXPECT_NE(ShaderBlockFloat(107), 0.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(109), 1.0f);
}

TEST_F(TreeWindowFrameConstantsTest, ALightWithoutItsColourWritesOpaqueWhite)
{
    CTreeModel& model = m_window.GetModel();
    OxaLight* pLight = model.m_pLight;
    model.m_pLight = nullptr; // no light at all: every light property missing
    m_window.WriteLightConstants();
    model.m_pLight = pLight;
    for (int i = 131; i <= 134; ++i)
        EXPECT_FLOAT_EQ(ShaderBlockFloat(i), 1.0f) << i;
    for (int i = 123; i <= 126; ++i)
        EXPECT_FLOAT_EQ(ShaderBlockFloat(i), 1.0f) << i; // intensity 1 without the light
    EXPECT_FLOAT_EQ(ShaderBlockFloat(108), -1.0f);
}

TEST_F(TreeWindowFrameConstantsTest, ScreenshotAssistRecordAndItsReloadCheck)
{
    CTreeModel& model = m_window.GetModel();
    model.m_bShadersStale = false;
    m_window.FindProperty("Screenshot Assist:Seed")->SetInt(47);
    m_window.FindProperty("Screenshot Assist:Variations:Hue")->SetAsFloat(0.5);
    m_window.FindProperty("Screenshot Assist:Variations:Chance")->SetAsFloat(0.25);
    m_window.FindProperty("Screenshot Assist:Boosts:Normal")->SetAsFloat(-0.5);
    m_window.FindProperty("Screenshot Assist:Variations:Value")->SetAsFloat(0.125);
    EXPECT_FALSE(m_window.UpdateScreenshotAssist());
    const float* pafRecord = model.m_aRenderValues;
    EXPECT_FLOAT_EQ(pafRecord[0], 0.0f);
    EXPECT_FLOAT_EQ(pafRecord[1], 0.25f);
    EXPECT_FLOAT_EQ(pafRecord[3], 0.125f);
    EXPECT_FLOAT_EQ(pafRecord[7], -0.5f);
    EXPECT_FLOAT_EQ(pafRecord[8], 47.0f / 0.47f);
    EXPECT_FLOAT_EQ(pafRecord[9], 0.25f);

    // Toggling the switch reloads once; other values, and the same state again, do not.
    m_window.FindProperty("Screenshot Assist:Enabled")->SetInt(1);
    EXPECT_TRUE(m_window.UpdateScreenshotAssist());
    EXPECT_EQ(model.m_nScreenshotAssist, 1);
    EXPECT_FLOAT_EQ(pafRecord[0], 1.0f);
    m_window.FindProperty("Screenshot Assist:Boosts:Hue")->SetAsFloat(0.5);
    EXPECT_FALSE(m_window.UpdateScreenshotAssist());
    EXPECT_FLOAT_EQ(pafRecord[4], 0.5f);
    m_window.FindProperty("Screenshot Assist:Enabled")->SetInt(0);
    EXPECT_TRUE(m_window.UpdateScreenshotAssist());
    EXPECT_EQ(model.m_nScreenshotAssist, 0);
    // The model's own request reloads as well.
    model.m_bShadersStale = true;
    EXPECT_TRUE(m_window.UpdateScreenshotAssist());
}

TEST_F(TreeWindowFrameConstantsTest, AGizmoModeChangeReachesTheManipulatorModeOnce)
{
    OxaProperty* pMode = m_window.FindProperty("Manipulator:Mode");
    CTransformManipulator& gizmo = m_window.m_DisplaySystem.m_transformManipulator;
    pMode->SetInt(1);
    EXPECT_EQ(pMode->GetInt(), 1); // reading applies the pending change: the window is clean again
    ASSERT_FALSE(m_window.IsDirty());
    gizmo.m_uiGizmoMode = 1u << 4;
    m_window.SyncManipulatorMode();
    EXPECT_EQ(pMode->GetInt(), 1) << "no change flagged";

    gizmo.m_bModeChanged = true;
    m_window.SyncManipulatorMode();
    EXPECT_TRUE(m_window.IsDirty()) << "the container was notified";
    EXPECT_EQ(pMode->GetInt(), 2);
    EXPECT_FALSE(gizmo.m_bModeChanged);

    gizmo.m_bModeChanged = true;
    gizmo.m_uiGizmoMode = 1u << 3;
    m_window.SyncManipulatorMode();
    EXPECT_FALSE(m_window.IsDirty()) << "an equal mode does not notify";
    EXPECT_EQ(pMode->GetInt(), 2);
}
} // namespace
