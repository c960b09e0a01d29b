#pragma once
#include <utility>
// SWindConfig: the numeric form of a scene's wind. One flat record holding, for the active wind type, every
// parameter that the wind shaders, the export animation and the game formats read, already sampled from the
// wind object's curves (sample k of n is the curve at x = k / (n - 1), standing for wind strength k / (n - 1)),
// followed by the running state of the wind simulation. The field names are the keys of the raw XML export.
//
// The record is copied whole (exports animate copies). It holds one pointer into itself, ActiveCommon, which a
// copy points again at its own block. A block is meaningful only while Type selects it; the blocks of the other
// types keep their last values.
#include <cstdint>

// Wind type codes (SWindConfig::Type).
enum EWindType : int32_t
{
    eWindTypeLegacyNone = 0, // legacy wind without preset
    eWindTypeLegacyBest = 1,
    eWindTypeLegacyBetter = 2,
    eWindTypeLegacyFast = 3,
    eWindTypeLegacyFastest = 4,
    eWindTypeLegacyPalm = 5,
    eWindTypeGames = 6,
    eWindTypeVfx = 7,
    eWindTypeLumberyard = 8,
    eWindTypeNone = 9,
};

// Response times and gusts, the same nine values at the head of each family's block.
struct SWindCommon
{
        float StrengthResponse = 5.0f;  // seconds over which a strength change settles
        float DirectionResponse = 2.5f; // seconds over which a direction change settles
        float GustFrequency = 0.0f;     // 0 while gusting is off
        float GustStrengthMin = 0.5f;
        float GustStrengthMax = 1.0f;
        float GustDurationMin = 1.0f; // seconds a gust holds, at least
        float GustDurationMax = 4.0f;
        float GustRiseScalar = 1.0f;
        float GustFallScalar = 1.0f;
};

struct SWindLegacyBranch
{
        static constexpr int SampleCount = 10;
        float Distance[SampleCount] = {};
        float DirectionAdherence[SampleCount] = {};
        float Whip[SampleCount] = {};
        float Turbulence = 0.3f;
        float Twitch = 0.75f;
        float TwitchFreqScale = 0.3f;
};

struct SWindLegacyLeaf
{
        static constexpr int SampleCount = 10;
        float RippleDistance[SampleCount] = {};
        float TumbleFlip[SampleCount] = {};
        float TumbleTwist[SampleCount] = {};
        float TumbleDirectionAdherence[SampleCount] = {};
        float TwitchThrow[SampleCount] = {};
        float TwitchSharpness = 20.0f;
        float LeewardScalar = 1.0f;
};

// Types 0 to 5; curves of ten samples.
struct SWindLegacyParams
{
        static constexpr int SampleCount = 10;
        // The legacy style switches, in the order of Options.
        enum EOption : int
        {
            GLOBAL_WIND,
            GLOBAL_PRESERVE_SHAPE,
            BRANCH_1_SIMPLE,
            BRANCH_1_DIRECTIONAL,
            BRANCH_1_DIRECTIONAL_FROND,
            BRANCH_1_TURBULENCE,
            BRANCH_1_WHIP,
            BRANCH_1_OSC_COMPLEX,
            BRANCH_2_SIMPLE,
            BRANCH_2_DIRECTIONAL,
            BRANCH_2_DIRECTIONAL_FROND,
            BRANCH_2_TURBULENCE,
            BRANCH_2_WHIP,
            BRANCH_2_OSC_COMPLEX,
            LEAF_RIPPLE_VERTEX_NORMAL_1,
            LEAF_RIPPLE_COMPUTED_1,
            LEAF_TUMBLE_1,
            LEAF_TWITCH_1,
            LEAF_OCCLUSION_1,
            LEAF_RIPPLE_VERTEX_NORMAL_2,
            LEAF_RIPPLE_COMPUTED_2,
            LEAF_TUMBLE_2,
            LEAF_TWITCH_2,
            LEAF_OCCLUSION_2,
            FROND_RIPPLE_ONE_SIDED,
            FROND_RIPPLE_TWO_SIDED,
            FROND_RIPPLE_ADJUST_LIGHTING,
            ROLLING,
            VFX,
            OptionCount
        };

        SWindCommon Common;
        float AnchorOffset = 0.0f;
        float AnchorDistanceScale = 1.0f;
        // Oscillation frequency by wind strength.
        float Osc_Global[SampleCount] = {};
        float Osc_Branch_1[SampleCount] = {};
        float Osc_Branch_2[SampleCount] = {};
        float Osc_Leaf_1_Ripple[SampleCount] = {};
        float Osc_Leaf_1_Tumble[SampleCount] = {};
        float Osc_Leaf_1_Twitch[SampleCount] = {};
        float Osc_Leaf_2_Ripple[SampleCount] = {};
        float Osc_Leaf_2_Tumble[SampleCount] = {};
        float Osc_Leaf_2_Twitch[SampleCount] = {};
        float Osc_Frond_Ripple[SampleCount] = {};
        float GlobalHeight = 50.0f;
        float GlobalHeightExponent = 2.0f;
        float GlobalDistance[SampleCount] = {};
        float GlobalDirectionAdherence[SampleCount] = {};
        SWindLegacyBranch Branches[2]; // levels 1 and 2
        float FrondStyleBranchAnchor[3] = {};
        float MaxBranchLength = 1.0f;
        SWindLegacyLeaf Leaves[2]; // groups 1 and 2
        float FrondRippleDistance[SampleCount] = {};
        float FrondRippleTile = 10.0f;
        float FrondRippleLightingScalar = 1.0f;
        bool Options[OptionCount] = {};
};

struct SWindGamesBranch
{
        static constexpr int SampleCount = 20;
        float Bend[SampleCount] = {};
        float Oscillation[SampleCount] = {};
        float Speed[SampleCount] = {};
        float Turbulence[SampleCount] = {};
        float Flexibility[SampleCount] = {};
};

struct SWindGamesRipple
{
        static constexpr int SampleCount = 20;
        float Planar[SampleCount] = {};
        float Directional[SampleCount] = {};
        float Speed[SampleCount] = {};
        float Flexibility[SampleCount] = {};
};

// Type 6, the runtime-SDK wind; curves of twenty samples.
struct SWindGamesParams
{
        static constexpr int SampleCount = 20;
        SWindCommon Common;
        float BoundsMin[3] = {}; // the tree's bounding box
        float BoundsMax[3] = {};
        float StretchLimit[2] = {1.0f, 1.0f}; // branch levels 1 and 2
        SWindGamesBranch Shared;
        float SharedIndependence = 1.0f;
        SWindGamesBranch Branch1;
        float Branch1Independence = 1.0f;
        SWindGamesBranch Branch2;
        float Branch2Independence = 1.0f;
        SWindGamesRipple Ripple;
        float RippleIndependence = 1.0f;
        float Shimmer = 0.0f;
        float HeightStart = 0.0f; // height fraction where the shared motion starts
        bool SharedEnabled = true;
        bool Branch1Enabled = true;
        bool Branch2Enabled = true;
        bool RippleEnabled = true;
        bool ShimmerEnabled = true;
};

// One branch record of the visual-effects wind: the shared motion or one hierarchy level.
struct SWindVfxBranch
{
        static constexpr int SampleCount = 100;
        float Frequency[SampleCount] = {};
        float Bend[SampleCount] = {};
        float Turbulence[SampleCount] = {};
        float Flexibility[SampleCount] = {}; // the twist in the shared record
        float Independence = 1.0f;           // the start in the shared record
        float Chaos = 1.0f;
};

struct SWindVfxLeaf
{
        static constexpr int SampleCount = 100;
        float Bend[SampleCount] = {};
        float TurbulenceFrequency[SampleCount] = {};
        float Turbulence[SampleCount] = {};
        float TurbulenceIndependence = 1.0f;
        float FlutterFrequency[SampleCount] = {};
        float Flutter[SampleCount] = {};
};

struct SWindVfxFrond
{
        static constexpr int SampleCount = 100;
        float Bend[SampleCount] = {};
        float TurbulenceFrequency[SampleCount] = {};
        float Turbulence[SampleCount] = {};
        float TurbulenceIndependence = 1.0f;
        float TurbulenceFlexibility = 1.0f;
};

// Type 7; curves of one hundred samples.
struct SWindVfxParams
{
        static constexpr int SampleCount = 100;
        SWindCommon Common;
        float Height = 50.0f;
        float LevelSizes[4] = {}; // largest branch size per wind hierarchy level (0 replaced by 1 when written)
        SWindVfxBranch Branches[5]; // the shared motion, then levels 1 to 4
        SWindVfxLeaf Leaves[2];     // groups 1 and 2
        SWindVfxFrond Frond;
};

// Type 8.
struct SWindLumberyardParams
{
        SWindCommon Common;
        float Bend = 5.0f;
        float BranchAmplitude = -0.1f;
        float LeafAmplitude = 0.1f;
        float DetailFrequency = 5.0f;
        float GlobalHeight = 50.0f;
};

// The running wind: strength and direction transitions, gusts, oscillation phases and the shader outputs of
// each type. The wind simulation fills it.
struct SWindState
{
        float LegacyOutputs[15][4] = {};
        float GamesOutputs[12][4] = {};
        float VfxOutputs[21][4] = {};
        float LumberyardOutputs[12] = {};
        float Time = -1.0f; // -1: the next step counts no elapsed time
        float TimeStep = 0.0f;
        float Gust = 0.0f;
        float GustTarget = 0.0f;
        float GustRiseEnd = 0.0f;
        float GustFallEnd = 0.0f;
        float GustStart = 0.0f;
        float GustStartValue = 1.0f;
        float GustHoldEnd = 0.0f;
        bool GustNow = false; // the next step starts a gust at once (the view's request), then clears it
        float Strength = 0.0f;
        float StrengthTarget = 0.0f;
        float EffectiveStrength = 0.0f;
        float StrengthStartTime = 0.0f;
        float StrengthEndTime = 0.0f;
        float StrengthStartValue = 0.0f;
        float Direction[3] = {1.0f, 0.0f, 0.0f};
        float DirectionEnd[3] = {1.0f, 0.0f, 0.0f};
        float DirectionStart[3] = {1.0f, 0.0f, 0.0f};
        float DirectionMid[3] = {1.0f, 0.0f, 0.0f};
        float DirectionStartTime = 0.0f;
        float DirectionEndTime = 0.0f;
        float Phases[10] = {}; // the legacy oscillation curves, Osc_Global first
        uint32_t RandomState = 137;
};

struct SWindConfig
{
        SWindConfig() = default;
        // Copies everything and points ActiveCommon at the copy's own block of the same family.
        SWindConfig(const SWindConfig& other);
        SWindConfig& operator=(const SWindConfig& other);

        int32_t Type = eWindTypeNone;
        SWindLegacyParams Legacy;
        SWindGamesParams Games;
        SWindVfxParams Vfx;
        SWindLumberyardParams Lumberyard;
        // The common block of the type filled last; null until a block is first filled.
        SWindCommon* ActiveCommon = nullptr;
        SWindState State;

        // The response times and gust limits the simulation runs with: ActiveCommon once a block was filled;
        // before that (a block set up by InitWindConfig and stepped at once, as exports do) the common block
        // of the family Type selects, or the initial values for a type without a family.
        const SWindCommon& GetSimulationCommon() const;
        // The common block of the family Type selects; null for no wind or an unknown type.
        const SWindCommon* GetTypeCommon() const;
        SWindCommon* GetTypeCommon() { return const_cast<SWindCommon*>(std::as_const(*this).GetTypeCommon()); }
};

// Gives every field of the block its initial value, a null ActiveCommon, and stores the type.
void InitWindConfig(SWindConfig& sConfig, int32_t nType);
