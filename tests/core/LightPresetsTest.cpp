#include "LightTestSysApp.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace
{
class LightPresetsTest : public ::testing::Test
{
    protected:
        OxaProperty* Find(OxaLight& light, const char* szName)
        {
            OxaProperty* pProperty = light.FindProperty(szName);
            EXPECT_NE(pProperty, nullptr) << szName;
            return pProperty;
        }

        CLightTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
};

void ExpectColor(const OxaVec3& vecColor, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(vecColor.x, r);
    EXPECT_FLOAT_EQ(vecColor.y, g);
    EXPECT_FLOAT_EQ(vecColor.z, b);
}
} // namespace

TEST_F(LightPresetsTest, ColorTexts)
{
    ExpectColor(ParseColorText("#ffffff"), 1.0f, 1.0f, 1.0f);
    ExpectColor(ParseColorText("#ff8000"), 1.0f, 128 / 255.0f, 0.0f);
    ExpectColor(ParseColorText("#f00"), 1.0f, 0.0f, 0.0f);
    ExpectColor(ParseColorText("blue"), 0.0f, 0.0f, 1.0f);
    for (const char* szBad : {"", "not a colour", "#12345", "#gggggg"})
        ExpectColor(ParseColorText(szBad), 0.0f, 0.0f, 0.0f);
}

TEST_F(LightPresetsTest, FileEntriesAndDefaults)
{
    // The root may have any name, "Preset" any letter case; other children are skipped.
    m_sysApp.WritePresets(R"(<?xml version="1.0"?>
<Anything>
  <!-- a comment -->
  <Preset/>
  <Other Name="skipped"/>
  <PRESET Name="Dusk" DirectionalColor="#ff0000" DirectionalIntensity="1.5" AmbientSky="nonsense"
          AmbientHorizon="#00ff00" AmbientGround="#0000ff" AmbientIntensity="0.7" AmbientHDRI="dusk.hdr"
          AmbientDirectionalTint="0.5" AmbientSpecularScale="2" AmbientSubsurfaceScale="3"/>
</Anything>)");
    OxaLight light;
    ASSERT_EQ(light.m_vecPresets.size(), 2u);

    const SLightPreset& def = light.m_vecPresets[0];
    EXPECT_EQ(def.m_strName, "Unknown");
    for (const OxaVec3* pColor :
         {&def.m_vecDirectionalColor, &def.m_vecSkyColor, &def.m_vecHorizonColor, &def.m_vecGroundColor})
        ExpectColor(*pColor, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(def.m_fDirectionalIntensity, 1.0f);
    EXPECT_FLOAT_EQ(def.m_fAmbientIntensity, 0.25f);
    EXPECT_EQ(def.m_strHdriFile, "");
    EXPECT_FLOAT_EQ(def.m_fDirectionalTint, 0.25f);
    EXPECT_FLOAT_EQ(def.m_fSpecularScale, 1.0f);
    EXPECT_FLOAT_EQ(def.m_fSubsurfaceScale, 1.0f);

    const SLightPreset& dusk = light.m_vecPresets[1];
    EXPECT_EQ(dusk.m_strName, "Dusk");
    ExpectColor(dusk.m_vecDirectionalColor, 1.0f, 0.0f, 0.0f);
    ExpectColor(dusk.m_vecSkyColor, 0.0f, 0.0f, 0.0f); // does not parse
    ExpectColor(dusk.m_vecHorizonColor, 0.0f, 1.0f, 0.0f);
    ExpectColor(dusk.m_vecGroundColor, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(dusk.m_fDirectionalIntensity, 1.5f);
    EXPECT_FLOAT_EQ(dusk.m_fAmbientIntensity, 0.7f);
    EXPECT_EQ(dusk.m_strHdriFile, "dusk.hdr");
    EXPECT_FLOAT_EQ(dusk.m_fDirectionalTint, 0.5f);
    EXPECT_FLOAT_EQ(dusk.m_fSpecularScale, 2.0f);
    EXPECT_FLOAT_EQ(dusk.m_fSubsurfaceScale, 3.0f);
}

TEST_F(LightPresetsTest, MissingOrBrokenFileGivesNoPresets)
{
    for (const char* szFile : {"", "<Presets><Preset Name=\"a\"", "not xml at all"})
    {
        if (*szFile != '\0')
            m_sysApp.WritePresets(szFile);
        OxaLight light;
        light.GetDirectionalIntensity();
        EXPECT_TRUE(light.m_vecPresets.empty()) << szFile;
        const uint32_t uiSky = Find(light, "Environment:Ambient:Sky")->GetValueWord();
        for (int nIndex : {-1, 0, 1, 100})
            light.ApplyLightPreset(nIndex);
        EXPECT_EQ(Find(light, "Environment:Ambient:Sky")->GetValueWord(), uiSky);
        EXPECT_FLOAT_EQ(light.GetDirectionalIntensity(), 2.0f);
    }
}

TEST_F(LightPresetsTest, ApplyingPresets)
{
    m_sysApp.WritePresets(R"(<Presets>
  <Preset Name="Colours" DirectionalColor="#ff0000" DirectionalIntensity="-4" AmbientSky="#00ff00"
          AmbientHorizon="#0000ff" AmbientGround="#ffffff" AmbientIntensity="0.6" AmbientDirectionalTint="5"
          AmbientSpecularScale="0.7" AmbientSubsurfaceScale="0.8"/>
  <Preset Name="Image" AmbientHDRI="field.hdr"/>
</Presets>)");
    CLightTestWindow window;
    OxaLight light;
    light.GetDirectionalIntensity();
    Find(light, "Environment:Ambient:HDRI")->SetString("mine.exr"); // switches to "HDRI"
    light.GetDirectionalIntensity();
    ASSERT_EQ(Find(light, "Environment:Ambient:Type")->GetInt(), 1);
    m_sysApp.m_pWindow = &window;

    light.ApplyLightPreset(0);
    EXPECT_EQ(static_cast<uint32_t>(Find(light, "Environment:Directional:Color")->GetInt()), 0xFF0000FFu);
    EXPECT_FLOAT_EQ(light.m_afDiffuseColor[0], 1.0f);       // the change pass ran
    EXPECT_FLOAT_EQ(light.GetDirectionalIntensity(), 0.0f); // clamped to the range
    EXPECT_EQ(static_cast<uint32_t>(Find(light, "Environment:Ambient:Sky")->GetInt()), 0xFF00FF00u);
    EXPECT_EQ(static_cast<uint32_t>(Find(light, "Environment:Ambient:Horizon")->GetInt()), 0xFFFF0000u);
    EXPECT_EQ(static_cast<uint32_t>(Find(light, "Environment:Ambient:Ground")->GetInt()), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(static_cast<float>(Find(light, "Environment:Ambient:Intensity")->GetFloat()), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(Find(light, "Environment:Ambient:Directional tint")->GetFloat()), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Find(light, "Environment:Ambient:Specular scale")->GetFloat()), 0.7f);
    EXPECT_FLOAT_EQ(static_cast<float>(Find(light, "Environment:Ambient:Subsurface scale")->GetFloat()), 0.8f);
    EXPECT_EQ(Find(light, "Environment:Ambient:Type")->GetInt(), 0);
    EXPECT_EQ(Find(light, "Environment:Ambient:HDRI")->GetString(), "");
    EXPECT_EQ(light.m_strPresetHdri, "");
    EXPECT_EQ(window.m_nBackgroundResets, 1);
    EXPECT_FALSE(light.m_bApplyingPreset);

    // A preset with an image keeps it apart from the file row, which stays empty.
    light.ApplyLightPreset(1);
    EXPECT_EQ(Find(light, "Environment:Ambient:Type")->GetInt(), 1);
    EXPECT_EQ(Find(light, "Environment:Ambient:HDRI")->GetString(), "");
    EXPECT_EQ(light.m_strPresetHdri, "field.hdr");
    EXPECT_EQ(light.GetHdriFileName(), "field.hdr");
    EXPECT_FLOAT_EQ(light.GetDirectionalIntensity(), 1.0f); // the defaults of the entry

    light.ApplyLightPreset(0);
    EXPECT_EQ(light.m_strPresetHdri, "");
    EXPECT_EQ(Find(light, "Environment:Ambient:Type")->GetInt(), 0);
}

TEST_F(LightPresetsTest, ShippedPresetsStartWithTheDefaultEnvironment)
{
    const std::vector<SLightPreset> vecPresets = ReadLightPresets(QCoreApplication::applicationDirPath().toStdString() +
                                                                  "/../app_data/light_presets/light_presets.xml");
    ASSERT_FALSE(vecPresets.empty());
    // Preset 0 replaces the environment of lights from older files: it is the new light's environment.
    OxaLight light;
    const SLightPreset& zero = vecPresets[0];
    EXPECT_FLOAT_EQ(zero.m_fDirectionalIntensity, light.GetDirectionalIntensity());
    EXPECT_FLOAT_EQ(zero.m_fAmbientIntensity,
                    static_cast<float>(Find(light, "Environment:Ambient:Intensity")->GetFloat()));
    ExpectColor(zero.m_vecSkyColor, 211 / 255.0f, 145 / 255.0f, 83 / 255.0f);
    // Every image a preset names is shipped beside the presets file, and at least one preset uses one.
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../app_data/light_presets/";
    int nHdriPresets = 0;
    for (const SLightPreset& preset : vecPresets)
    {
        EXPECT_NE(preset.m_strName, "Unknown");
        if (preset.m_strHdriFile.empty())
            continue;
        ++nHdriPresets;
        EXPECT_TRUE(QFile::exists(strFolder + QString::fromStdString(preset.m_strHdriFile))) << preset.m_strName;
    }
    EXPECT_GE(nHdriPresets, 1);
}

TEST(LightTonemappers, MacroPerTonemapper)
{
    const char* aszExpected[] = {"TONEMAP_ACES",      "TONEMAP_ACES_LUMINANCE", "TONEMAP_UNREAL",
                                 "TONEMAP_UNCHARTED", "TONEMAP_REINHARD",       "TONEMAP_REINHARD_LUMINANCE",
                                 "TONEMAP_NONE"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(GetTonemapperMacro(i), aszExpected[i]);
    EXPECT_STREQ(GetTonemapperMacro(-1), "TONEMAP_NONE");
    EXPECT_STREQ(GetTonemapperMacro(7), "TONEMAP_NONE");
}

TEST_F(LightPresetsTest, PresetMenuAppliesTheChosenPresetAfterOneUndoStep)
{
    m_sysApp.WritePresets(R"(<Presets>
  <Preset Name="First" DirectionalIntensity="3"/>
  <Preset Name="Second" DirectionalIntensity="4.5"/>
</Presets>)");
    CLightTestWindow window;
    m_sysApp.m_pWindow = &window;
    OxaLight light;
    light.GetDirectionalIntensity();
    OxaProperty* pMenu = Find(light, "Environment:Preset...");

    // Closed without a choice: nothing changes and no undo step is kept.
    light.OnPropertyAction(pMenu);
    ASSERT_EQ(window.m_vecMenus.size(), 1u);
    EXPECT_EQ(window.m_vecMenus[0], (std::vector<std::string>{"First", "Second"}));
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_FLOAT_EQ(light.GetDirectionalIntensity(), 2.0f);

    window.m_nMenuAnswer = 1;
    light.OnPropertyAction(pMenu);
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 1u);
    EXPECT_EQ(vecSteps[0].m_pObject, &light);
    EXPECT_EQ(vecSteps[0].m_strDescription, "lighting preset");
    EXPECT_FLOAT_EQ(light.GetDirectionalIntensity(), 4.5f);

    // An answer past the list is no choice either.
    window.m_nMenuAnswer = 7;
    light.OnPropertyAction(pMenu);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
}

TEST_F(LightPresetsTest, PresetMenuWithoutPresetsChangesNothing)
{
    CLightTestWindow window;
    window.m_nMenuAnswer = 0;
    m_sysApp.m_pWindow = &window;
    OxaLight light; // no presets file
    ASSERT_TRUE(light.m_vecPresets.empty());
    light.OnPropertyAction(light.FindProperty("Environment:Preset..."));
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_FLOAT_EQ(light.GetDirectionalIntensity(), 2.0f);
}
