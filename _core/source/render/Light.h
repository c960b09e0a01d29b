#pragma once
// OxaLight: the light and rendering environment of one tree model, created and owned by the model. It holds
// what the shaders and the renderer read (the directional light, the ambient environment of three colours or
// an HDRI image, the tonemapper, ambient occlusion, shadows) and the model-wide global lighting of leaf and
// frond normals, which it pushes into the active tree model. Its property page offers copy and paste of all
// its settings, light presets read from the application data, the window-background menu, ambient-occlusion
// render and clear, and setting all leaves or fronds to the global lighting. The light sits at the scene
// origin: its transform has rotation properties only.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaTexture.h"
#include "oxacommon/OxaTextureText.h"
#include "oxacommon/OxaVector.h"

#include <string>
#include <vector>

class CTreeModel;

// One entry of the light presets file; the defaults stand for attributes the entry leaves out.
struct SLightPreset
{
        std::string m_strName = "Unknown";
        OxaVec3 m_vecDirectionalColor{1.0f, 1.0f, 1.0f}; // red, green, blue in 0..1
        float m_fDirectionalIntensity = 1.0f;
        OxaVec3 m_vecSkyColor{1.0f, 1.0f, 1.0f};
        OxaVec3 m_vecHorizonColor{1.0f, 1.0f, 1.0f};
        OxaVec3 m_vecGroundColor{1.0f, 1.0f, 1.0f};
        float m_fAmbientIntensity = 0.25f;
        std::string m_strHdriFile; // empty: the preset lights with the three colours
        float m_fDirectionalTint = 0.25f;
        float m_fSpecularScale = 1.0f;
        float m_fSubsurfaceScale = 1.0f;
};

// A colour text as Qt's colour parser reads it ("#ffffff", "white", ...) as red, green and blue in 0..1;
// black for a text that does not parse.
OxaVec3 ParseColorText(const std::string& strText);

// The presets of a presets file in file order: one per child of the root whose name is "Preset" in any
// letter case. Empty when the file is missing or does not parse.
std::vector<SLightPreset> ReadLightPresets(const std::string& strPath);

// The shader macro that selects a "Rendering:Tonemapper" value ("TONEMAP_ACES" for 0 ... "TONEMAP_NONE" for
// 6); "TONEMAP_NONE" for a value outside the list.
const char* GetTonemapperMacro(int nTonemapper);

class OxaLight : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // In the first pass of a view: the icon in the view's upper right corner (by the view's 3D-icon mode),
        // then the first free fixed-function light for the objects drawn without shaders. Nothing during a
        // square thumbnail, an image render or the beauty render.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;
        // Binds the ambient image (the HDRI, else the default three-band image) to texture unit 8 and writes
        // the four ambient values of the shader constant block, for the shaders of the next draw.
        void BindAmbientImage();
        // The light's own properties, in creation order; the transform's follow them.
        enum ELightProperty : int
        {
            eLightType,
            eIconScale,
            eIconShowInfluence,
            eIconAttenuationSegments,
            ePresetMenu,
            eDirectionalColor,
            eDirectionalIntensity,
            eAmbientType,
            eAmbientSky,
            eAmbientHorizon,
            eAmbientColor,
            eAmbientGround,
            eAmbientHdri,
            eAmbientIntensity,
            eAmbientDirectionalTint,
            eAmbientSpecularScale,
            eAmbientSubsurfaceScale,
            eSpecularColor,
            eWindowBackgroundMenu,
            eTonemapper,
            eFlipBacksideNormals,
            eAttenuationConstant,
            eAttenuationLinear,
            eAttenuationQuadratic,
            eSpotlightAngle,
            eSpotlightFocus,
            eAoBrightness,
            eAoContrast,
            eAoMin,
            eAoMax,
            eAoQuality,
            eAoGroundValue,
            eAoGroundDistance,
            eAoGroundBlur,
            eAoRender,
            eAoClear,
            eShadowsQuality,
            eShadowsBias,
            eShadowsGroundWeight,
            eCopy,
            ePaste,
            ePuffsTiny,
            ePuffsSmall,
            ePuffsMedium,
            ePuffsLarge,
            ePuffsHuge,
            eWorldUp,
            eWorldProjectors,
            eVisualizationShow,
            eVisualizationStyle,
            eVisualizationScale,
            eSetLeavesGlobal,
            eSetFrondsGlobal,
            eLightPropertyCount
        };

        // Named "Light", with every property at its default, the presets read from the application data and
        // the rotation 45 degrees about the X axis.
        OxaLight();
        ~OxaLight() override;

        // The icon's texture and models; an HDRI that waited for OpenGL is loaded now.
        void InitGraphics() override;
        // Gives back the HDRI texture.
        void ReleaseGraphics() override;
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Light"; }
        // The one empty icon texture shared by all lights.
        OxaTexture* GetIcon() override;
        // Selecting the light switches the active tree window to generator edit mode first.
        void SetSelected(bool bSelected) override;
        // After the generic property serialisation: "UpdatedTo9" and "PresetHDRI".
        void SaveXml(OxaXMLInterface& xml) override;
        // Restores the preset HDRI; a light from an older file gets preset 0 on its next two updates.
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        std::string GetPropertyTooltip(OxaProperty* pProperty) override;
        std::string GetPropertyFileFilter(OxaProperty* pProperty) override;
        // The eight command rows and the transform's reset buttons.
        bool IsActionProperty(OxaProperty* pProperty) override;
        // Also enables "Commands:Paste" and "Global:World:Projectors" by what they can do now.
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        bool IsModelObject() override { return false; }
        bool IsSceneObject() override { return true; }
        bool IsHandleObject() override { return true; }
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        // "Environment:Directional:Intensity"; 1.0 without that property.
        virtual float GetDirectionalIntensity();

        // Copies the global lighting into the active tree model and marks the generators that use it for
        // recomputing. Run on changes of the light and of the force objects, and after a model file opened.
        void ApplyGlobalSettings();
        // Applies one preset of m_vecPresets; nothing for an index outside the list.
        void ApplyLightPreset(int nIndex);

        OxaProperty* GetLightProperty(ELightProperty eProperty) const { return m_apProperties[eProperty]; }
        // The HDRI image in use: "Environment:Ambient:HDRI", else the last applied preset's image.
        std::string GetHdriFileName();

        float m_afAmbientColor[4] = {};   // "Color:Ambient", each channel in 0..1
        float m_afDiffuseColor[4] = {};   // "Environment:Directional:Color"
        float m_afSpecularColor[4] = {};  // "Color:Specular"
        unsigned int m_uiHdriTexture = 0; // the prefiltered HDRI texture; 0 when none
        // Set when the HDRI changed while no OpenGL work was allowed (batch work): the next InitGraphics loads it.
        bool m_bHdriPending = false;
        OxaTexture m_texLightMap;       // the icon's texture
        OxaTexture m_texDefaultAmbient; // the ambient image without an HDRI, loaded at its first binding
        bool m_bDefaultAmbientTried = false;
        unsigned int m_auiIconLists[4] = {}; // the icon's body, diffuse, ambient and specular parts
        OxaTextureText m_textReadout;        // the intensity under the icon
        int m_nPresetCountdown = 0;          // updates that still apply preset 0 (lights from older files)
        std::vector<SLightPreset> m_vecPresets;
        bool m_bApplyingPreset = false; // while a preset or a paste is applied
        std::string m_strPresetHdri;    // the HDRI image of the last applied preset

        // Reloads the HDRI image after "Environment:Ambient:HDRI" changed: read, prefiltered and uploaded as a
        // 128 x 1024 texture; without OpenGL it waits for the next InitGraphics. No texture when no file reads.
        void LoadHDRI();

    private:
        void CreateLightProperties();
        void DrawIcon(const SViewportCamera& sView);
        void SetUpFixedFunctionLight();
        // The pop-up menu of the presets at the mouse position.
        void ShowPresetMenu();
        void CopySettings();
        void PasteSettings();
        // The number of force objects of the model that lend their normals projection to the global lighting.
        static int CountProjectingForces(const CTreeModel* pModel);

        OxaProperty* m_apProperties[eLightPropertyCount] = {};
};
