#pragma once
// CFan: the wind object of a tree model, named "Fan". It keeps every wind setting as a property of its own
// container, for four wind modes ("Settings:Mode": 0 Visual Effects, 1 Games, 2 Legacy, 3 Lumberyard), and turns
// them into the model's wind parameter block (SWindConfig). The wind blows along the object's local +X axis.
//
// The object holds one reference per property; repeated groups are arrays of records, one per level or group,
// which code that reads a level indexes. Property names (colon paths) are the keys by which code finds a
// property and the model file stores it; display names only change where the property pane shows a row.
// GUI thread only.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSplineProperty;
class CTreeModel;
class OxaProperty;
struct SWindWizardAnswers;
class OxaTexture;
struct SWindCommon;
struct SWindConfig;

// One branch level of the legacy wind ("Branch Motion:Level %d:..."). Whip is created before Direction
// adherence but held after Turbulence.
struct SFanLegacyBranch
{
        OxaProperty* m_pStyle = nullptr;
        CSplineProperty* m_pDistance = nullptr;
        CSplineProperty* m_pFrequency = nullptr;
        CSplineProperty* m_pDirectionAdherence = nullptr;
        CSplineProperty* m_pTurbulence = nullptr; // uses its Value only
        CSplineProperty* m_pWhip = nullptr;
        OxaProperty* m_pOscillationStyle = nullptr;
        OxaProperty* m_pSwayBias = nullptr;
        OxaProperty* m_pSwayFreq = nullptr;
};

// One leaf group of the legacy wind ("Leaf Motion:Ripple %d:...", "Leaf Motion:Tumble %d:...",
// "Leaf Motion:Occlusion %d:...").
struct SFanLegacyLeaf
{
        OxaProperty* m_pRippleStyle = nullptr;
        CSplineProperty* m_pRippleDistance = nullptr;
        CSplineProperty* m_pRippleFrequency = nullptr;
        OxaProperty* m_pTumbleEnabled = nullptr;
        CSplineProperty* m_pTumbleFlip = nullptr;
        CSplineProperty* m_pTumbleTwist = nullptr;
        CSplineProperty* m_pTumbleFrequency = nullptr;
        CSplineProperty* m_pTumbleDirectionAdherence = nullptr;
        OxaProperty* m_pTwitchEnabled = nullptr;
        CSplineProperty* m_pTwitchThrow = nullptr;
        CSplineProperty* m_pTwitchFrequency = nullptr;
        OxaProperty* m_pTwitchSharpness = nullptr;
        OxaProperty* m_pOcclusionEnabled = nullptr;
        OxaProperty* m_pLeewardDampening = nullptr;
};

// One branch record of the visual-effects wind: the shared motion (Twist in m_pFlexibility, Start in
// m_pIndependence, no Select action) or one of levels 1 to 4.
struct SFanVfxBranch
{
        CSplineProperty* m_pFrequency = nullptr;
        CSplineProperty* m_pBend = nullptr;
        CSplineProperty* m_pTurbulence = nullptr;
        CSplineProperty* m_pFlexibility = nullptr;
        OxaProperty* m_pIndependence = nullptr;
        OxaProperty* m_pDisable = nullptr;
        OxaProperty* m_pSelect = nullptr;
        OxaProperty* m_pChaos = nullptr;
};

struct SFanVfxLeafGroup
{
        CSplineProperty* m_pBend = nullptr;
        CSplineProperty* m_pTurbulenceFrequency = nullptr;
        CSplineProperty* m_pTurbulence = nullptr;
        OxaProperty* m_pTurbulenceIndependence = nullptr;
        CSplineProperty* m_pFlutterFrequency = nullptr;
        CSplineProperty* m_pFlutter = nullptr;
        OxaProperty* m_pShimmer = nullptr;
};

struct SFanVfxFrondGroup
{
        CSplineProperty* m_pBend = nullptr;
        CSplineProperty* m_pTurbulenceFrequency = nullptr;
        CSplineProperty* m_pTurbulence = nullptr;
        OxaProperty* m_pTurbulenceIndependence = nullptr;
        OxaProperty* m_pTurbulenceFlexibility = nullptr;
};

// One motion group of the games (runtime SDK) wind: the shared motion (no Independence property) or branch
// level 1 or 2.
struct SFanGamesBranch
{
        OxaProperty* m_pEnabled = nullptr;
        CSplineProperty* m_pBend = nullptr;
        CSplineProperty* m_pOscillation = nullptr;
        CSplineProperty* m_pSpeed = nullptr;
        CSplineProperty* m_pTurbulence = nullptr;
        CSplineProperty* m_pFlexibility = nullptr;
        OxaProperty* m_pIndependence = nullptr;
};

struct SFanGamesRipple
{
        OxaProperty* m_pEnabled = nullptr;
        CSplineProperty* m_pPlanar = nullptr;
        CSplineProperty* m_pDirectional = nullptr;
        CSplineProperty* m_pSpeed = nullptr;
        CSplineProperty* m_pFlexibility = nullptr;
        OxaProperty* m_pIndependence = nullptr;
        OxaProperty* m_pShimmer = nullptr;
};

// What the curve editor draws for a curve property: against wind strength ("Calm" to "Stormy") when the curve
// has the strength axis, and, for a curve of a wind object, a marker at the wind's current strength.
struct SWindStrengthAxis
{
        bool m_bStrengthAxis = false;
        bool m_bMarker = false;
        float m_fMarker = 0.0f; // in [0, 1]
};

class CFan : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // Named "Fan", with the whole wind property set and then the transform properties.
        explicit CFan(CTreeModel* pOwner);
        // Gives back the fan map texture.
        ~CFan() override;

        // The class identifier equals the scene light's, byte for byte: tell the two apart by class name.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Fan"; }
        // The twelve command and action buttons and the transform's reset buttons.
        bool IsActionProperty(OxaProperty* pProperty) override;

        // Loads the icon's two models and its texture from the application data, then refills the wind.
        // Needs a current OpenGL context.
        void InitGraphics() override;
        // The models and the texture live as long as the object.
        void ReleaseGraphics() override {}
        // Selecting the wind object switches the active tree window to generator editing.
        void SetSelected(bool bSelected) override;
        // Run after the model file's reader has read the wind properties by name: refills the wind.
        void LoadXml(OxaXMLInterface& xml) override;
        // Applies changed wind settings: preset style and wind type, pane refreshes, then the refill.
        void PropertiesChanged() override;
        // The wind commands and actions; any other button refills the wind. Ignored while a paste applies.
        void OnPropertyAction(OxaProperty* pProperty) override;
        // Which rows the property pane shows for the current mode and legacy style; rows of a motion group
        // are shown and enabled by the group's switch.
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        // A changed transform turns the wind.
        void UpdateChildren(bool bFromParent) override;
        bool IsModelObject() override { return false; }
        bool IsSceneObject() override { return true; }
        bool IsHandleObject() override { return true; }
        // The fan icon in the view's top right corner, turned with the wind and spinning with its strength.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;
        // Follows a rescaled scene: the distances and the noise speed by the factor, the noise density by its
        // inverse (left alone for a factor of 0).
        virtual void Scale(float fFactor);

        // Weather conditions 0 to 4 ("Breezy", "Calm, occasional gusts", "Calm, occasional breezes", "Calm",
        // "Stormy"); any other index writes nothing. Then switches the wind on unless it already plays (when
        // the timeline drives the wind or the model renders offscreen, the switch is flipped in any case).
        void ApplyWindConditions(unsigned int uiCondition);
        // Fits the strength range to "Settings:Algorithm" and, for the two legacy algorithms, sets the legacy
        // motion switches of the quality style in "Presets:Style".
        void ApplyPresetStyle();
        // Sets the block's wind type from mode and style, lets the simulation re-evaluate at its own time,
        // and for a legacy quality style enforces the style's switches and copies them into the block's
        // legacy option flags. Marks the model's shaders and buffers for a reload.
        void ApplyWindType(SWindConfig& sConfig);
        // The wind type of a mode and legacy style value.
        static int GetWindTypeForMode(int nMode, int nStyle);
        // The wind type of the current mode and legacy style.
        int GetWindType() const;
        // The driver cannot sample textures in vertex shaders: the rolling wind is unavailable.
        bool m_bNoVertexTextureFetch = false;
        // Gives every wind property of every mode its working value and switches the wind off: the legacy,
        // Lumberyard, gusting, rolling and common settings, then the default visual-effects wind, then the
        // games defaults. Records no undo step. A new model runs it once.
        void ResetToDefaults();
        // The default visual-effects wind: quality, both response times 11, the branch, leaf and frond motion
        // of the visual-effects mode. Switches, Select buttons and other modes' settings are left alone.
        void ApplyDefaultWind();
        // The defaults of the games motion groups, with both response times 14.
        void ApplyGamesDefaults();

        // The wind wizard's visual-effects presets, one per model kind. Each sets the generators' wind levels
        // and weights when the answers ask for it, writes the response times and its own branch and frond
        // motion, runs the leaf step, applies the conditions and the preset style, and recomputes the model
        // with its wind level scales measured again.
        void ApplyShadeTreePreset(const SWindWizardAnswers& answers);
        void ApplyPineTreePreset(const SWindWizardAnswers& answers);
        void ApplyOrnamentalTreePreset(const SWindWizardAnswers& answers);
        // The levels that carry fronds get the frond-level curves; wide, flat fronds calm levels 2 to 4.
        void ApplyPalmTreePreset(const SWindWizardAnswers& answers);
        void ApplyBushPreset(const SWindWizardAnswers& answers);
        void ApplyGrassPreset(const SWindWizardAnswers& answers);
        void ApplyFernPreset(const SWindWizardAnswers& answers);
        // "Set them for me": after the wind weights are reset, a branch-like generator starts a wind level of
        // its own when it is long against its parents and stays above the ground (a generator without a
        // branch-like ancestor only for grass and fern); such a generator's weight becomes the rising line.
        void ApplyWizardWeightsAndLevels(const SWindWizardAnswers& answers);
        // The leaf questions: each classified generator's leaf group (stationary objects weigh nothing), leaf
        // group 1 by the leaf description, leaf group 2 by fruit or flowers, and the frond generators' wind.
        void ApplyWizardLeafMotion(const SWindWizardAnswers& answers);
        // The wind wizard's legacy set-ups, one per model kind. Each sets the generators' wind levels and weights
        // when the answers ask for it, measures the recomputed tree (height, trunk-level scale), writes the legacy
        // global, branch and frond motion, runs the leaf set-up, applies the conditions and the preset style, and
        // recomputes the model with its wind level scales measured again.
        void ApplyLegacyShadeTreeSetup(const SWindWizardAnswers& answers);
        void ApplyLegacyPineTreeSetup(const SWindWizardAnswers& answers);
        void ApplyLegacyOrnamentalTreeSetup(const SWindWizardAnswers& answers);
        void ApplyLegacyPalmTreeSetup(const SWindWizardAnswers& answers);
        void ApplyLegacyBushSetup(const SWindWizardAnswers& answers);
        void ApplyLegacyGrassSetup(const SWindWizardAnswers& answers);
        void ApplyLegacyFernSetup(const SWindWizardAnswers& answers);
        // The legacy leaf groups from the classified generators (their mean leaf size among them) and the leaf
        // questions.
        void ApplyLegacyLeafSetup(const SWindWizardAnswers& answers);
        // The wind wizard's games set-ups (grass has none). Each measures the tree's height and the branch paths
        // of wind levels 1 and 2 (setting the generators' levels and weights first when asked), writes the games
        // shared, branch and ripple motion with bend amounts that follow each level's bend angle, and runs the
        // games leaf set-up.
        void ApplyGamesShadeTreeSetup(const SWindWizardAnswers& answers);
        void ApplyGamesPineTreeSetup(const SWindWizardAnswers& answers);
        void ApplyGamesOrnamentalTreeSetup(const SWindWizardAnswers& answers);
        void ApplyGamesPalmTreeSetup(const SWindWizardAnswers& answers);
        void ApplyGamesBushSetup(const SWindWizardAnswers& answers);
        void ApplyGamesFernSetup(const SWindWizardAnswers& answers);
        // The classified generators' wind, the fronds' wind, and the ripple group from the leaf description and
        // the tree's largest leaf against afLengths[0], the level 1 branch path.
        void ApplyGamesLeafSetup(const SWindWizardAnswers& answers, const float (&afLengths)[4]);
        // Writes the visual-effects wind settings as initialiser text, one line per curve or value, into the
        // file at strPath (created or emptied). A file that cannot be opened, written or closed is reported
        // through OxaSysApp::Print.
        void InternalUse(const std::string& strPath);

        // Blade angle in degrees after a spin of fElapsed seconds at strength fStrength (900 degrees a second
        // at full strength, against the positive sense).
        static float SpinFanBlades(float fAngle, float fStrength, float fElapsed);
        float GetBladeAngle() const { return m_fBladeAngle; }

        CTreeModel* GetOwner() const { return m_pOwner; }

        // A curve property with the curve defaults, appended to the container, with variance off, the enable
        // check box shown (and off), parent-curve evaluation off and the profile curve on exactly when asked.
        CSplineProperty* AddCheckedSplineProperty(const std::string& strName, bool bWithProfile);
        // Switches "Settings:Enabled" of the wind object that owns the property, then asks for a redraw, a
        // regeneration and a tool-bar refresh. Null does nothing.
        static void ToggleWind(OxaProperty* pEnabled);
        // False in Lumberyard mode and without a "Gusting:Enabled" property; else its truth.
        bool IsGustingEnabled();

        // Command buttons.
        OxaProperty* m_pCopy = nullptr;
        OxaProperty* m_pPaste = nullptr;
        OxaProperty* m_pResetToDefaults = nullptr;
        OxaProperty* m_pResetWindWeights = nullptr;
        // Settings.
        OxaProperty* m_pEnabled = nullptr; // never saved: a model always opens with the wind off
        OxaProperty* m_pStrength = nullptr;
        OxaProperty* m_pStrengthResponse = nullptr;
        OxaProperty* m_pDirectionResponse = nullptr;
        OxaProperty* m_pAnchorVerticalOffset = nullptr;
        OxaProperty* m_pAnchorDistanceScale = nullptr;
        OxaProperty* m_pScalarDistance = nullptr;
        OxaProperty* m_pScalarFrequency = nullptr;
        OxaProperty* m_pScalarDirectionAdherence = nullptr;
        // Legacy global motion.
        OxaProperty* m_pGlobalEnabled = nullptr;
        OxaProperty* m_pGlobalPreserveShape = nullptr;
        OxaProperty* m_pGlobalHeightExponent = nullptr;
        CSplineProperty* m_pGlobalDistance = nullptr;
        CSplineProperty* m_pGlobalFrequency = nullptr;
        CSplineProperty* m_pGlobalDirectionAdherence = nullptr;
        // Legacy branch levels 1 and 2, leaf motion and frond motion.
        SFanLegacyBranch m_asLegacyBranches[2];
        OxaProperty* m_pLeafEnabled = nullptr;
        OxaProperty* m_pLeafGroup = nullptr;
        SFanLegacyLeaf m_asLegacyLeaves[2];
        OxaProperty* m_pFrondRippleStyle = nullptr;
        CSplineProperty* m_pFrondRippleDistance = nullptr;
        CSplineProperty* m_pFrondRippleFrequency = nullptr;
        OxaProperty* m_pFrondRippleTile = nullptr;
        OxaProperty* m_pFrondRippleAdjustLighting = nullptr;
        OxaProperty* m_pFrondRippleLightingScalar = nullptr;
        // Gusting.
        OxaProperty* m_pGustEnabled = nullptr;
        OxaProperty* m_pGustFrequency = nullptr;
        CSplineProperty* m_pGustStrength = nullptr;
        CSplineProperty* m_pGustDuration = nullptr;
        OxaProperty* m_pGustRise = nullptr;
        OxaProperty* m_pGustFall = nullptr;
        // Rolling.
        OxaProperty* m_pRollingEnabled = nullptr;
        OxaProperty* m_pRollingBranchFieldMin = nullptr;
        OxaProperty* m_pRollingBranchLightingAdjust = nullptr;
        OxaProperty* m_pRollingBranchVerticalOffset = nullptr;
        OxaProperty* m_pRollingLeafRippleMin = nullptr;
        OxaProperty* m_pRollingLeafTumbleMin = nullptr;
        OxaProperty* m_pRollingNoiseDensity = nullptr;
        OxaProperty* m_pRollingNoiseTwist = nullptr;
        OxaProperty* m_pRollingNoiseTurbulence = nullptr;
        OxaProperty* m_pRollingNoisePeriod = nullptr;
        OxaProperty* m_pRollingNoiseSpeed = nullptr;
        OxaProperty* m_pRollingNoiseRendering = nullptr;
        OxaProperty* m_pRollingNoiseRenderHeight = nullptr;
        // Presets and actions.
        OxaProperty* m_pPresetStyle = nullptr; // item values are single bits: 1, 32, 64, 128, 256, 8
        OxaProperty* m_pWindWizard = nullptr;
        OxaProperty* m_pSetAnatomicalWeights = nullptr;
        OxaProperty* m_pViewDocs = nullptr;
        // Lumberyard.
        OxaProperty* m_pLumberyardBending = nullptr;
        OxaProperty* m_pLumberyardBranchAmplitude = nullptr;
        OxaProperty* m_pLumberyardEdgesAmplitude = nullptr;
        OxaProperty* m_pLumberyardDetailFrequency = nullptr;
        OxaProperty* m_pLumberyardWindStrength = nullptr;
        // Mode.
        OxaProperty* m_pAlgorithm = nullptr;
        OxaProperty* m_pMode = nullptr;
        // Visual effects.
        OxaProperty* m_pVfxQuality = nullptr;
        OxaProperty* m_pVfxBranchFrequency = nullptr;
        OxaProperty* m_pVfxBranchBend = nullptr;
        OxaProperty* m_pVfxBranchTurbulence = nullptr;
        OxaProperty* m_pVfxBranchFlexibility = nullptr;
        OxaProperty* m_pVfxBranchIndependence = nullptr;
        OxaProperty* m_pVfxBranchChaos = nullptr;
        SFanVfxBranch m_asVfxBranches[5]; // the shared motion, then levels 1 to 4
        OxaProperty* m_pVfxLeafRotation = nullptr;
        OxaProperty* m_pVfxLeafFrequency = nullptr;
        OxaProperty* m_pVfxLeafIndependence = nullptr;
        SFanVfxLeafGroup m_asVfxLeafGroups[2];
        SFanVfxFrondGroup m_asVfxFrondGroups[1];
        // Games (runtime SDK).
        SFanGamesBranch m_asGamesBranches[3]; // the shared motion, then levels 1 and 2
        OxaProperty* m_pGamesStartHeight = nullptr;
        OxaProperty* m_pGamesStretchLimits[2] = {};
        SFanGamesRipple m_sGamesRipple;
        // Last command button.
        OxaProperty* m_pInternalUse = nullptr;

    private:
        friend void CreateWindProperties(CFan& fan);

        // Creation helpers shared by the property groups: a saved plain property; an Integer combo; a curve
        // with the curve defaults appended to the container; the same curve with variance off, then parent-curve
        // evaluation off and the profile curve on (the profile preset, and the first stage of the strength
        // presets, whose last changes follow once the curve's group exists).
        OxaProperty* AddWindProperty(const std::string& strName, int nType);
        OxaProperty* AddWindCombo(const std::string& strName, const std::vector<std::string>& vecTexts,
                                  const std::vector<int>& vecValues);
        CSplineProperty* AddWindCurve(const std::string& strName);
        CSplineProperty* AddProfileCurve(const std::string& strName);
        // Sets or clears one option of a curve and reports the change.
        static void SetCurveOption(CSplineProperty* pCurve, uint32_t uiOption, bool bSet);
        // The name pattern with its "%d" replaced by the level or group number.
        static std::string FormatLevelName(const std::string& strPattern, int nNumber);

        void CreateVfxWindProperties();
        void CreateGamesWindProperties();
        void CreateGlobalMotionProperties();
        void CreateLegacyMotionProperties(); // branch levels, leaf motion and frond motion
        void CreateRollingProperties();

        // Copy and Paste of every wind setting through the shared settings clipboard.
        void CopySettings();
        void PasteSettings();
        // The legacy motion switches of a quality style, written by ApplyPresetStyle and ApplyWindType.
        struct SLegacyStyleSwitches;
        void WriteLegacyStyleSwitches(const SLegacyStyleSwitches& sSwitches);
        void CopyLegacyOptionFlags(SWindConfig& sConfig);
        // The visibility rules of each mode.
        bool IsVfxPropertyVisible(OxaProperty* pProperty);
        bool IsGamesPropertyVisible(OxaProperty* pProperty);
        bool IsLegacyPropertyVisible(OxaProperty* pProperty);
        // The OpenGL part of Draw.
        void DrawIcon(const SViewportCamera& sView);

        CTreeModel* m_pOwner; // not owned
        unsigned int m_uiBodyList = 0;   // display list of the fan body
        unsigned int m_uiBladesList = 0; // display list of the blades
        std::unique_ptr<OxaTexture> m_pFanMap;
        float m_fBladeAngle = 0.0f;   // degrees; grows without bound
        float m_fLastSpinTime = 0.0f; // application clock at the last blade update, seconds
        bool m_bRefillPending = true; // the first draw refills the wind
        bool m_bActionsBlocked = false; // while a paste applies its settings
};

// Where the fan icon goes in a view: a square of side int(65 x pixel ratio) pixels whose left edge lies one
// side length in from the view's right edge and whose bottom lies two side lengths below the view's top.
struct SFanIconPlacement
{
        int m_nX = 0;
        int m_nY = 0;
        int m_nSize = 0;
};
SFanIconPlacement GetFanIconPlacement(const SViewportCamera& sView, float fPixelRatio);
// Whether the icon shows in a view: wind-icon mode 2 always, 1 while the wind object is selected.
bool IsFanIconShown(int nWindIconMode, bool bSelected);

// Builds the wind object's whole property set once, in pane order, on a fresh wind object.
void CreateWindProperties(CFan& fan);

// Refills the block selected by its Type from the wind object's properties, points ActiveCommon at it, then
// retargets the wind simulation and steps it without advancing time. Type 9 returns at once.
void FillWindParameters(CFan& fan, SWindConfig& sConfig);
// The nine response-time and gust values shared by the wind families.
void FillWindCommon(CFan& fan, SWindCommon& sCommon);

// Stores a float clamped to the property's range, with change notification; nothing for a null property or one
// that already holds the value.
void SetPropertyFloatClamped(OxaProperty* pProperty, float fValue);

// What the curve editor draws for the curve property; the marker follows the owning wind object's model (0
// while the wind is off).
SWindStrengthAxis GetWindStrengthAxis(CSplineProperty* pCurve);
