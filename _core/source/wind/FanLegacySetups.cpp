// The wind wizard's legacy set-ups: one table of written values per model kind, the frond ripple of palm and fern,
// and the leaf set-up that writes the two leaf motion groups from the classified generators.
#include "wind/Fan.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "wind/FanDefaults.h"
#include "wind/WindConfig.h"
#include "wind/WindWizard.h"

#include <cmath>
#include <iterator>

namespace
{
using Shape = SFanCurveShape;

// The leaf set-up compares the model answer with these numbers, independently of which member
// table is running. They have to agree with the numbering of the wizard's answers.
constexpr int c_nModelPalm = 3;
constexpr int c_nModelGrass = 5;
constexpr int c_nModelFern = 6;
// Chooses the second frond set in WriteFrondRippleBlock and the full factor of eHalfUnlessLong. It
// is also the last valid row of the two leaf factor tables.
constexpr int c_nLeafLongNarrow = 4;
// Class numbers as handed over by ForEachClassifiedWindGenerator. Leaves must stay 0, because the
// leaf set-up tests for a class above 0 to pick the other default set-up.
constexpr int c_nClassLeaves = 0;
constexpr int c_nClassFruit = 1;
constexpr int c_nClassFlowers = 2;
constexpr int c_nClassStationary = 3;

// Curve shapes of the legacy set-ups.
const Shape c_sC1 = {4, {{0, 0, 1, 0.02f, 0.17f}, {0.26f, 0.3f, 1, 0.06f, 0.11f}, {0.56f, 0.21f, 1, 0.08f, 0.2f},
                         {1, 0.99f, 1, -0.04f, 0.29f}}};
const Shape c_sC2 = {4, {{0, 0, 1, 0, 0.2f}, {0.25f, 0.32f, 1, 0.06f, 0.11f}, {0.55f, 0.22f, 1, 0.08f, 0.2f},
                         {1, 0.99f, 1, -0.04f, 0.29f}}};
const Shape c_sC3 = {3, {{0, 0, 1, 0, 0.16f}, {0.5f, 1.01f, 1, 0, 0.19f}, {1, 0.74f, 1, 0.05f, 0.21f}}};
const Shape c_sC4 = {2, {{0, 0, 1, 0, 0.39f}, {1, 1, 0.99f, 0.14f, 0.72f}}};
// An alias and not a copy, so &c_sW2 in a row is the address of the shared shape. A change to that
// shape reaches the rows here too.
const Shape& c_sW2 = g_sFanWizardRise;
const Shape c_sC6 = {3, {{0, 0, 1, -0.01f, 0.15f}, {0.42f, 0.99f, 1, 0.04f, 0.21f}, {1, 0.77f, 1, 0.02f, 0.27f}}};
const Shape c_sC7 = {3, {{0, 0, 1, 0, 0.15f}, {0.3f, 1, 1, 0, 0.2f}, {1, 0.2f, 1, 0, 0.4f}}};
const Shape c_sC8 = {2, {{0, 0, 1, 0, 0.15f}, {1, 0.66f, 1, 0, 0.4f}}};
// Falls from 1 to 0.24, whereas the distance and frequency shapes start at or close to 0.
const Shape c_sWhip = {2, {{0, 1, 1, 0.04f, 0.44f}, {1, 0.24f, 1, 0.03f, 0.47f}}};
const Shape& c_sLine = g_sFanRisingLine;
const Shape c_sPalmDistance1 = {
    3, {{0, 0, 1, 0.04f, 0.17f}, {0.35f, 0.55f, 0.99f, 0.11f, 0.17f}, {1, 0.25f, 0.2f, -0.98f, 1.5f}}};
const Shape c_sPalmFrequency1 = {
    3, {{0, 0, 1, 0, 0.08f}, {0.41f, 0.41f, 1, 0.02f, 0.31f}, {1, 1, 1, -0.04f, 0.29f}}};
const Shape c_sPalmDistance2 = {2, {{0, 0, 0.4f, 0.92f, 0.59f}, {1, 1, 0.88f, 0.47f, 0.7f}}};
const Shape c_sPalmFrequency2 = {2, {{0, 0, 0.27f, 0.96f, 0.65f}, {1, 1, 0.99f, 0.14f, 0.72f}}};
const Shape c_sGrassDistance1 = {2, {{0, 0, 1, 0.09f, 0.09f}, {1, 0.44f, 0.24f, -0.97f, 1.48f}}};
const Shape c_sFrondRipple = {2, {{0, 0, 1, 0.02f, 0.34f}, {1, 1, 1, 0.09f, 0.43f}}};
const Shape c_sFrondRippleFrequency = {
    3, {{0, 0, 1, -0.1f, 0.04f}, {0.16f, 0.33f, 0.34f, 0.94f, 0.34f}, {1, 1, 0.99f, 0.1f, 0.4f}}};
const Shape c_sGrassRippleFrequency = {2, {{0, 0.08f, 0.99f, 0.16f, 0.51f}, {1, 1, 0.98f, 0.21f, 0.64f}}};
const Shape c_sTumbleFrequency2 = {2, {{0, 0.14f, 0.97f, 0.23f, 0.5f}, {1, 1, 1, 0.04f, 0.94f}}};
const Shape c_sTumbleAdherence2 = {2, {{0, 0, 1, 0, 0.52f}, {1, 1, 0.99f, 0.15f, 0.56f}}};
const Shape c_sTwitchFrequency2 = {2, {{0, 0, 1, 0, 0.5f}, {1, 1, 0.24f, 0.97f, 0.75f}}};

// What a row writes to.
enum ETarget
{
    // Names for FindTarget's switch, so their order is free. The enumerators ending in Block have
    // no single property and are handled by the row loop itself.
    eStrengthResponse,
    eDirectionResponse,
    eAnchorVerticalOffset,
    eAnchorDistanceScale,
    eGlobalEnabled,
    eGlobalHeightExponent,
    eGlobalDistance,
    eGlobalFrequency,
    eGlobalDirectionAdherence,
    eLevel1Style,
    eLevel1Distance,
    eLevel1Frequency,
    eLevel1Whip,
    eLevel1Turbulence,
    eLevel1DirectionAdherence,
    eLevel2Style,
    eLevel2Distance,
    eLevel2Frequency,
    eLevel2Turbulence,
    eLevel2DirectionAdherence,
    eLevel2Whip,
    eFrondRippleStyle,
    eFrondRippleBlock, // the frond ripple of palm and fern, by the individual-leaves answer
    ePresetStyle,
};

// What a row's coefficient is multiplied by.
enum EFactor
{
    // Resolved by name in GetFactor, not used as an index. Factors other than eOne depend on the
    // measured tree or on the leaf answer, so a row's coefficient alone does not tell the stored
    // value.
    eOne,
    eRootHeight,      // sqrt(h)
    eAmplitude,       // a
    eAmplitudeRatio,  // a * r (shade tree)
    eAmplitudeMean,   // a * k (ornamental tree)
    eHalfUnlessLong,  // 1 with long, narrow leaves, else 0.5
};

// The loop in RunLegacySetup reads a row as: find the property, multiply coefficient and factor,
// then write a plain value, a curve's Value alone, or Value and shape. The last two fields matter
// only when the target really is a curve.
struct SLegacyRow
{
        ETarget m_eTarget;
        float m_fCoefficient;
        EFactor m_eFactor;
        const Shape* m_pShape; // null: a plain value, or a curve whose Value alone is written
        bool m_bSwitchOn;      // the curve's enable check box goes on first
};

struct SLegacyMember
{
        // a = m_fRootWeight * sqrt(s) + m_fLinearWeight * s
        float m_fRootWeight;
        // In the members below the two weights add up to 1, so a is 1 when s is 1. With s = 4 the
        // shade tree gets 0.7 * 2 + 0.3 * 4 = 2.6 and the pine 0.9 * 2 + 0.1 * 4 = 2.2. The larger
        // the root weight, the slower the amplitude grows with size.
        float m_fLinearWeight;
        const SLegacyRow* m_pRows;
        size_t m_nRows;
        // Frond ripple with the box off: frequency, tile, distance factor (the fern's with long, narrow leaves
        // in the second set).
        float m_afFrondOff[2][3];
};

// Stately shade tree.
const SLegacyRow c_asShadeRows[] = {
    {eStrengthResponse, 14, eOne, nullptr, false},          {eDirectionResponse, 14, eOne, nullptr, false},
    {eGlobalEnabled, 1, eOne, nullptr, false},              {eGlobalHeightExponent, 1.5f, eOne, nullptr, false},
    {eGlobalDistance, 0.25f, eRootHeight, &c_sC1, false},   {eGlobalFrequency, 0.75f, eOne, &c_sC3, false},
    {eGlobalDirectionAdherence, 0.2f, eOne, &c_sC4, false}, {eLevel1Style, 1, eOne, nullptr, false},
    {eLevel1Distance, 0.55f, eAmplitudeRatio, &c_sC1, false}, {eLevel1Frequency, 1.5f, eOne, &c_sC3, false},
    {eLevel1DirectionAdherence, 0.1f, eOne, &c_sC4, false}, {eLevel2Style, 1, eOne, nullptr, false},
    {eLevel2Distance, 0.25f, eAmplitudeRatio, &c_sC1, false}, {eLevel2Frequency, 2, eOne, &c_sC3, false},
    {eLevel2DirectionAdherence, 0, eOne, &c_sC4, false},    {eFrondRippleStyle, 0, eOne, nullptr, false},
    {ePresetStyle, 256, eOne, nullptr, false}};

// Tall pine tree.
const SLegacyRow c_asPineRows[] = {
    {eStrengthResponse, 6, eOne, nullptr, false},             {eDirectionResponse, 6, eOne, nullptr, false},
    {eGlobalEnabled, 1, eOne, nullptr, false},                {eGlobalHeightExponent, 1.75f, eOne, nullptr, false},
    {eGlobalDistance, 0.45f, eRootHeight, &c_sC1, false},     {eGlobalFrequency, 0.6f, eOne, &c_sC3, false},
    {eGlobalDirectionAdherence, 0.075f, eOne, &c_sC4, false}, {eLevel1Style, 1, eOne, nullptr, false},
    {eLevel1Distance, 0.55f, eAmplitude, &c_sC1, false},      {eLevel1Frequency, 1.75f, eOne, &c_sC3, false},
    {eLevel1DirectionAdherence, 0.1f, eOne, &c_sC4, false},   {eLevel2Style, 1, eOne, nullptr, false},
    {eLevel2Distance, 0.25f, eAmplitude, &c_sC1, false},      {eLevel2Frequency, 2.25f, eOne, &c_sC3, false},
    {eLevel2DirectionAdherence, 0, eOne, &c_sC4, false},      {eFrondRippleStyle, 0, eOne, nullptr, false},
    {ePresetStyle, 256, eOne, nullptr, false}};

// Ornamental, cultivated tree.
const SLegacyRow c_asOrnamentalRows[] = {
    {eStrengthResponse, 8, eOne, nullptr, false},           {eDirectionResponse, 6, eOne, nullptr, false},
    {eGlobalEnabled, 1, eOne, nullptr, false},              {eGlobalHeightExponent, 1.25f, eOne, nullptr, false},
    {eGlobalDistance, 0.25f, eRootHeight, &c_sC1, false},   {eGlobalFrequency, 0.75f, eOne, &c_sC3, false},
    {eGlobalDirectionAdherence, 0.1f, eOne, &c_sC4, false}, {eLevel1Style, 1, eOne, nullptr, false},
    {eLevel1Distance, 1.25f, eAmplitudeMean, &c_sC1, false}, {eLevel1Frequency, 1.75f, eOne, &c_sC3, false},
    {eLevel1DirectionAdherence, 0.1f, eOne, &c_sC4, false}, {eLevel2Style, 1, eOne, nullptr, false},
    {eLevel2Distance, 0.75f, eAmplitudeMean, &c_sC1, false}, {eLevel2Frequency, 2.35f, eOne, &c_sC3, false},
    {eLevel2DirectionAdherence, 0, eOne, &c_sC4, false},    {eFrondRippleStyle, 0, eOne, nullptr, false},
    {ePresetStyle, 256, eOne, nullptr, false}};

// Palm tree.
const SLegacyRow c_asPalmRows[] = {
    {eStrengthResponse, 10, eOne, nullptr, false},
    {eDirectionResponse, 6, eOne, nullptr, false},
    {eAnchorVerticalOffset, -0.25f, eOne, nullptr, false},
    {eAnchorDistanceScale, 1.15f, eOne, nullptr, false},
    {eGlobalEnabled, 1, eOne, nullptr, false},
    {eGlobalHeightExponent, 1.5f, eOne, nullptr, false},
    {eGlobalDistance, 0.1f, eRootHeight, &c_sW2, false},
    {eGlobalFrequency, 1.25f, eOne, &c_sC3, false},
    {eGlobalDirectionAdherence, 0.1f, eOne, &c_sC4, false},
    {eLevel1Style, 3, eOne, nullptr, false},
    {eLevel1Distance, 0.75f, eAmplitude, &c_sPalmDistance1, false},
    {eLevel1Frequency, 2.5f, eOne, &c_sPalmFrequency1, false},
    {eLevel1Whip, 0.3f, eOne, &c_sWhip, true},
    {eLevel1Turbulence, 0.7f, eOne, nullptr, true},
    {eLevel1DirectionAdherence, 0.3f, eOne, &c_sC4, false},
    {eLevel2Style, 2, eOne, nullptr, false},
    {eLevel2Distance, 0.125f, eAmplitude, &c_sPalmDistance2, false},
    {eLevel2Frequency, 5, eOne, &c_sPalmFrequency2, false},
    {eLevel2Turbulence, 0.3f, eOne, nullptr, true},
    {eLevel2DirectionAdherence, 0.2f, eOne, &c_sC4, false},
    {eLevel2Whip, 0.4f, eOne, &c_sWhip, true},
    {eFrondRippleStyle, 1, eOne, nullptr, false},
    {eFrondRippleBlock, 0, eOne, nullptr, false},
    {ePresetStyle, 8, eOne, nullptr, false}};

// Bush.
const SLegacyRow c_asBushRows[] = {
    {eStrengthResponse, 6, eOne, nullptr, false},           {eDirectionResponse, 6, eOne, nullptr, false},
    {eGlobalEnabled, 1, eOne, nullptr, false},              {eGlobalHeightExponent, 2.0f, eOne, nullptr, false},
    {eGlobalDistance, 0.25f, eRootHeight, &c_sC1, false},   {eGlobalFrequency, 0.75f, eOne, &c_sC3, false},
    {eGlobalDirectionAdherence, 0.2f, eOne, &c_sC4, false}, {eLevel1Style, 1, eOne, nullptr, false},
    {eLevel1Distance, 0.03f, eAmplitude, &c_sC1, false},    {eLevel1Frequency, 1.5f, eOne, &c_sC3, false},
    {eLevel1DirectionAdherence, 0.1f, eOne, &c_sC4, false}, {eLevel2Style, 1, eOne, nullptr, false},
    {eLevel2Distance, 0.25f, eAmplitude, &c_sC1, false},    {eLevel2Frequency, 2, eOne, &c_sC3, false},
    {eLevel2DirectionAdherence, 0, eOne, &c_sC4, false},    {eFrondRippleStyle, 0, eOne, nullptr, false},
    {ePresetStyle, 256, eOne, nullptr, false}};

// Grass.
const SLegacyRow c_asGrassRows[] = {
    {eStrengthResponse, 4, eOne, nullptr, false},
    {eDirectionResponse, 4, eOne, nullptr, false},
    {eGlobalEnabled, 0, eOne, nullptr, false},
    {eGlobalHeightExponent, 1.65f, eOne, nullptr, false},
    {eGlobalDistance, 0, eOne, &c_sC1, false},
    {eGlobalFrequency, 0, eOne, &c_sC3, false},
    {eGlobalDirectionAdherence, 0.15f, eOne, &c_sC4, false},
    {eLevel1Style, 2, eOne, nullptr, false},
    {eLevel1Distance, 0.1f, eAmplitude, &c_sGrassDistance1, false},
    {eLevel1Frequency, 7, eOne, &c_sLine, false},
    {eLevel1Whip, 0.3f, eOne, &c_sWhip, true},
    {eLevel1Turbulence, 0.7f, eOne, nullptr, true},
    {eLevel1DirectionAdherence, 0.45f, eOne, &c_sC4, false},
    {eLevel2Style, 0, eOne, nullptr, false},
    {eLevel2Distance, 0.25f, eAmplitude, &c_sC1, false},
    {eLevel2Frequency, 2.35f, eOne, &c_sC3, false},
    {eLevel2DirectionAdherence, 0, eOne, &c_sC4, false},
    {eFrondRippleStyle, 0, eOne, nullptr, false},
    {ePresetStyle, 8, eOne, nullptr, false}};

// Fern.
const SLegacyRow c_asFernRows[] = {
    {eStrengthResponse, 10, eOne, nullptr, false},
    {eDirectionResponse, 6, eOne, nullptr, false},
    {eAnchorVerticalOffset, 0.5f, eOne, nullptr, false},
    {eAnchorDistanceScale, 1.15f, eOne, nullptr, false},
    {eGlobalEnabled, 1, eOne, nullptr, false},
    {eGlobalHeightExponent, 1.5f, eOne, nullptr, false},
    {eGlobalDistance, 0.06f, eRootHeight, &c_sW2, false},
    {eGlobalFrequency, 1.25f, eOne, &c_sC3, false},
    {eGlobalDirectionAdherence, 0.1f, eOne, &c_sC4, false},
    {eLevel1Style, 3, eOne, nullptr, false},
    {eLevel1Distance, 0.75f, eAmplitude, &c_sPalmDistance1, false},
    {eLevel1Frequency, 3, eOne, &c_sPalmFrequency1, false},
    {eLevel1Whip, 0.3f, eOne, &c_sWhip, true},
    {eLevel1Turbulence, 0.7f, eOne, nullptr, true},
    {eLevel1DirectionAdherence, 0.3f, eHalfUnlessLong, &c_sC4, false},
    {eLevel2Style, 2, eOne, nullptr, false},
    {eLevel2Distance, 0.125f, eAmplitude, &c_sPalmDistance2, false},
    {eLevel2Frequency, 5, eOne, &c_sPalmFrequency2, false},
    {eLevel2Turbulence, 0.3f, eOne, nullptr, true},
    {eLevel2DirectionAdherence, 0.2f, eOne, &c_sC4, false},
    {eLevel2Whip, 0.4f, eOne, &c_sWhip, true},
    {eFrondRippleStyle, 1, eOne, nullptr, false},
    {eFrondRippleBlock, 0, eOne, nullptr, false},
    {ePresetStyle, 8, eOne, nullptr, false}};

// The frond numbers default to 0 because only the palm and fern tables contain the
// eFrondRippleBlock row that reads them. A table that gains this row must also be given its six
// numbers here, or frequency, tile and distance would be written as 0.
template <size_t N> constexpr SLegacyMember Member(float fRoot, float fLinear, const SLegacyRow (&asRows)[N],
                                                   float fFrequency = 0, float fTile = 0, float fDistance = 0,
                                                   float fLongFrequency = 0, float fLongTile = 0,
                                                   float fLongDistance = 0)
{
    return {fRoot, fLinear, asRows, N, {{fFrequency, fTile, fDistance}, {fLongFrequency, fLongTile, fLongDistance}}};
}

const SLegacyMember c_sShade = Member(0.7f, 0.3f, c_asShadeRows);
const SLegacyMember c_sPine = Member(0.9f, 0.1f, c_asPineRows);
const SLegacyMember c_sOrnamental = Member(0.8f, 0.2f, c_asOrnamentalRows);
// Both frond sets are equal, so long, narrow leaves make no difference to the palm's ripple.
const SLegacyMember c_sPalm = Member(0.8f, 0.2f, c_asPalmRows, 2, 3, 0.025f, 2, 3, 0.025f);
const SLegacyMember c_sBush = Member(0.7f, 0.3f, c_asBushRows);
const SLegacyMember c_sGrass = Member(0.8f, 0.2f, c_asGrassRows);
// Here the sets differ: frequency 3, tile 1 and 0.0125 * a normally, but frequency 2, tile 3 and
// 0.05 * a with long, narrow leaves.
const SLegacyMember c_sFern = Member(0.8f, 0.2f, c_asFernRows, 3, 1, 0.0125f, 2, 3, 0.05f);

// Leaf group 1 with individually modelled leaves, by leaf description: c, d, D.
const float c_aafIndividualFactors[5][3] = {{20, 1, 0.33f}, {20, 0.5f, 0.5f}, {13, 0.75f, 0.25f}, {20, 1, 1}, {20, 1, 1}};
// Otherwise: G, E, e, F.
const float c_aafMassFactors[5][4] = {{0.5f, 3.75f, 1, 3},
                                      {1, 2.75f, 1.5f, 2.25f},
                                      {0.25f, 3.75f, 0.65f, 2.25f},
                                      {1, 2.75f, 1.5f, 2.25f},
                                      {1, 2.75f, 1.5f, 2.25f}};

// The shape pointer must be set, because WriteLeafCurve dereferences it without a test.
struct SLeafCurve
{
        float m_fValue;
        const Shape* m_pShape;
};

// The written curves of leaf group 1 in write order after Ripple Style: Ripple Distance, Ripple Frequency, Flip,
// Twist, Tumble Frequency, Direction Adherence, Throw, Twitch Frequency; then Sharpness.
struct SLeafGroup1
{
        // The position in the array is the only link between a value and its property. The three
        // initialisers and the writes in ApplyLegacyLeafSetup have to keep the same order,
        // otherwise a frequency would land in a distance without any compile error.
        SLeafCurve m_asCurves[8];
        float m_fSharpness;
};

OxaProperty* FindTarget(CFan& fan, ETarget eTarget)
{
    // Entry 0 is level 1 here, since the global motion has its own members instead of an entry in
    // this array.
    SFanLegacyBranch& s1 = fan.m_asLegacyBranches[0];
    SFanLegacyBranch& s2 = fan.m_asLegacyBranches[1];
    switch (eTarget)
    {
    case eStrengthResponse: return fan.m_pStrengthResponse;
    case eDirectionResponse: return fan.m_pDirectionResponse;
    case eAnchorVerticalOffset: return fan.m_pAnchorVerticalOffset;
    case eAnchorDistanceScale: return fan.m_pAnchorDistanceScale;
    case eGlobalEnabled: return fan.m_pGlobalEnabled;
    case eGlobalHeightExponent: return fan.m_pGlobalHeightExponent;
    case eGlobalDistance: return fan.m_pGlobalDistance;
    case eGlobalFrequency: return fan.m_pGlobalFrequency;
    case eGlobalDirectionAdherence: return fan.m_pGlobalDirectionAdherence;
    case eLevel1Style: return s1.m_pStyle;
    case eLevel1Distance: return s1.m_pDistance;
    case eLevel1Frequency: return s1.m_pFrequency;
    case eLevel1Whip: return s1.m_pWhip;
    case eLevel1Turbulence: return s1.m_pTurbulence;
    case eLevel1DirectionAdherence: return s1.m_pDirectionAdherence;
    case eLevel2Style: return s2.m_pStyle;
    case eLevel2Distance: return s2.m_pDistance;
    case eLevel2Frequency: return s2.m_pFrequency;
    case eLevel2Turbulence: return s2.m_pTurbulence;
    case eLevel2DirectionAdherence: return s2.m_pDirectionAdherence;
    case eLevel2Whip: return s2.m_pWhip;
    case eFrondRippleStyle: return fan.m_pFrondRippleStyle;
    case ePresetStyle: return fan.m_pPresetStyle;
    // Has no property of its own. The row loop catches this target before it calls FindTarget, so
    // the null below is not reached through it.
    case eFrondRippleBlock: break;
    }
    return nullptr;
}
} // namespace

namespace
{
// The measures of the recomputed tree that the rows' factors use.
struct SLegacyMeasures
{
        // Example: h = 16 gives 4, so the palm's global distance is 0.1 * 4 = 0.4.
        float m_fRootHeight = 0; // sqrt(h)
        float m_fAmplitude = 1;  // a
        float m_fRatio = 1;      // r = s / h, 1 without a height
        float m_fMean = 1;       // k = (s / h + 1) / 2, 1 without a height
        bool m_bLongLeaves = false;
};

// With s = 4 and h = 16 the shade tree has a = 2.6 and r = 0.25, so eAmplitudeRatio gives 0.65 and
// its level 1 distance is 0.55 * 0.65, about 0.36.
float GetFactor(const SLegacyMeasures& sMeasures, EFactor eFactor)
{
    switch (eFactor)
    {
    case eOne: return 1.0f;
    case eRootHeight: return sMeasures.m_fRootHeight;
    case eAmplitude: return sMeasures.m_fAmplitude;
    case eAmplitudeRatio: return sMeasures.m_fAmplitude * sMeasures.m_fRatio;
    case eAmplitudeMean: return sMeasures.m_fAmplitude * sMeasures.m_fMean;
    // Used by the fern's level 1 direction adherence, which becomes 0.3 with long, narrow leaves
    // and 0.15 otherwise.
    case eHalfUnlessLong: return sMeasures.m_bLongLeaves ? 1.0f : 0.5f;
    }
    return 1.0f;
}

// Null stands for two cases, a missing property and one that is not a curve. The row loop sends
// both on as a plain value.
CSplineProperty* AsCurve(OxaProperty* pProperty)
{
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

// The one way in which this file writes a Value together with a shape. The existing profile object
// is refilled, not replaced.
void WriteLegacyCurve(CSplineProperty* pCurve, float fValue, const Shape& sShape)
{
    WriteFanCurveInPlace(pCurve, fValue, sShape);
}

// Runs when the row loop reaches the block's row, so the style row before it is already written.
// Distances scale with a. Both branches fill the same three properties, and the lighting values
// afterwards do not depend on the answer.
void WriteFrondRippleBlock(CFan& fan, const SLegacyMember& sMember, const SWindWizardAnswers& answers,
                           const SLegacyMeasures& sMeasures)
{
    const float fAmplitude = sMeasures.m_fAmplitude;
    if (answers.m_bIndividualLeaves)
    {
        // With a = 2.4, the palm's amplitude for s = 4, the distance is 0.005 * 2.4 = 0.012.
        WriteLegacyCurve(fan.m_pFrondRippleDistance, 0.005f * fAmplitude, c_sFrondRipple);
        WriteLegacyCurve(fan.m_pFrondRippleFrequency, 3.0f, c_sFrondRipple);
        WriteFanValue(fan.m_pFrondRippleTile, 1.0f);
    }
    else
    {
        // With a = 2.4 the palm's distance is 0.025 * 2.4 = 0.06. The fern gets 0.03, or 0.12 with
        // long, narrow leaves.
        const float(&afOff)[3] = sMember.m_afFrondOff[sMeasures.m_bLongLeaves ? 1 : 0];
        if (fan.m_pFrondRippleFrequency != nullptr)
            fan.m_pFrondRippleFrequency->SetValue(afOff[0]);
        WriteFanValue(fan.m_pFrondRippleTile, afOff[1]);
        WriteLegacyCurve(fan.m_pFrondRippleDistance, afOff[2] * fAmplitude, c_sC3);
        // Changes only the profile. The frequency's Value was stored a few steps earlier and stays
        // as it is.
        if (fan.m_pFrondRippleFrequency != nullptr)
            RefillFanProfile(fan.m_pFrondRippleFrequency, c_sFrondRippleFrequency);
    }
    WriteFanValue(fan.m_pFrondRippleAdjustLighting, 1.0f);
    WriteFanValue(fan.m_pFrondRippleLightingScalar, 2.0f);
}

// The flag is set before Compute so that the whole tree is rebuilt, and the level scales are
// computed from the finished result. Does nothing without a model.
void RecomputeForLegacy(CTreeModel* pModel)
{
    if (pModel == nullptr)
        return;
    pModel->m_bFullRecompute = true;
    pModel->Compute();
    pModel->ComputeWindLevelScales();
}

// Order matters: levels are assigned, the tree is recomputed, its box and level size are measured,
// then the rows are written, followed by the leaf set-up, conditions and preset style. The final
// recompute brings the tree in line with the new settings.
void RunLegacySetup(CFan& fan, const SLegacyMember& sMember, const SWindWizardAnswers& answers)
{
    // Comes before the recompute so that the measures below are taken with the new levels in
    // place. Any other answer leaves the existing levels alone.
    if (answers.m_nWeightsAndLevels == 0)
        SetWizardWindLevels(fan, answers);
    CTreeModel* pModel = fan.GetOwner();
    RecomputeForLegacy(pModel);

    // h: the top of a valid box that does not lie below the ground, else 0.
    float fHeight = 0.0f;
    // s is the first level size, but only for the visual-effects wind type. For other types it
    // stays 1, which makes a equal to 1 in the members above.
    float fScale = 1.0f;
    if (pModel != nullptr)
    {
        const OxaBox& box = pModel->GetBoundingBox();
        // An invalid box must not be measured, and the test for the top keeps a negative number
        // out of the square root below.
        if (box.IsValid() && box.m_vecMax.z >= 0.0f)
            fHeight = box.m_vecMax.z;
        if (pModel->m_sWindConfig.Type == eWindTypeVfx)
            fScale = pModel->m_sWindConfig.Vfx.LevelSizes[0];
    }
    SLegacyMeasures sMeasures;
    sMeasures.m_fRootHeight = std::sqrt(fHeight);
    // Protects the square root from a negative size. A size of 0 gives an amplitude of 0.
    const float fRootScale = fScale > 0.0f ? std::sqrt(fScale) : 0.0f;
    sMeasures.m_fAmplitude = sMember.m_fRootWeight * fRootScale + sMember.m_fLinearWeight * fScale;
    // Without a height the division is skipped and both ratios stay 1, so the shade and ornamental
    // trees then use the plain amplitude.
    if (fHeight > 0.0f)
    {
        sMeasures.m_fRatio = fScale / fHeight;
        // Halfway between r and 1, so it reacts less to the proportions than r does: s = 4 and h =
        // 16 give 0.625 where r is 0.25.
        sMeasures.m_fMean = (fScale / fHeight + 1.0f) * 0.5f;
    }
    sMeasures.m_bLongLeaves = answers.m_nLeafDescription == c_nLeafLongNarrow;

    // What every member writes alike.
    for (OxaProperty* pScalar : {fan.m_pScalarDistance, fan.m_pScalarFrequency, fan.m_pScalarDirectionAdherence})
        WriteFanValue(pScalar, 1.0f);
    // Covers the whole branch array. The loop variable is const, but the properties it points to
    // are written.
    for (const SFanLegacyBranch& sBranch : fan.m_asLegacyBranches)
    {
        WriteFanValue(sBranch.m_pOscillationStyle, 1.0f);
        WriteFanValue(sBranch.m_pSwayBias, 0.75f);
        WriteFanValue(sBranch.m_pSwayFreq, 0.3f);
    }
    WriteFanValue(fan.m_pGlobalPreserveShape, 1.0f);

    // Table order is write order. The block's row has to be tested first, because FindTarget has
    // no property for it.
    for (size_t i = 0; i < sMember.m_nRows; ++i)
    {
        const SLegacyRow& sRow = sMember.m_pRows[i];
        if (sRow.m_eTarget == eFrondRippleBlock)
        {
            WriteFrondRippleBlock(fan, sMember, answers, sMeasures);
            continue;
        }
        OxaProperty* pProperty = FindTarget(fan, sRow.m_eTarget);
        // For the pine with h = 25 the global distance is 0.45 * 5 = 2.25.
        const float fValue = sRow.m_fCoefficient * GetFactor(sMeasures, sRow.m_eFactor);
        CSplineProperty* pCurve = AsCurve(pProperty);
        if (pCurve == nullptr)
        {
            WriteFanValue(pProperty, fValue);
            continue;
        }
        // The check box is only ever switched on here. A row without the flag leaves the box as it
        // was.
        if (sRow.m_bSwitchOn)
            WriteFanCurveEnabled(pCurve, true);
        // A curve row without a shape, such as the palm's Turbulence, keeps the profile it already
        // has and changes its Value.
        if (sRow.m_pShape != nullptr)
            WriteLegacyCurve(pCurve, fValue, *sRow.m_pShape);
        else
            pCurve->SetValue(fValue);
    }

    // Runs after the member's rows. The leaf set-up measures leaf nodes, so it relies on the
    // recompute near the top of this function.
    fan.ApplyLegacyLeafSetup(answers);
    // The range test comes before the cast, because a negative answer would turn into a huge
    // unsigned number. An answer outside 0 to 5 applies no conditions.
    if (answers.m_nConditions >= 0 && answers.m_nConditions <= 5)
        fan.ApplyWindConditions(static_cast<unsigned int>(answers.m_nConditions));
    // Must follow the rows, whose last entry stores the preset style: 256 for the trees and the
    // bush, 8 for palm, grass and fern.
    fan.ApplyPresetStyle();
    RecomputeForLegacy(pModel);
}

void WriteLeafCurve(CSplineProperty* pCurve, const SLeafCurve& sCurve)
{
    WriteLegacyCurve(pCurve, sCurve.m_fValue, *sCurve.m_pShape);
}
} // namespace

// As with the other entries below, only the member record is chosen here. The answers are passed
// on unchanged, and the model number inside them is evaluated again by the leaf set-up.
void CFan::ApplyLegacyShadeTreeSetup(const SWindWizardAnswers& answers)
{
    RunLegacySetup(*this, c_sShade, answers);
}

void CFan::ApplyLegacyPineTreeSetup(const SWindWizardAnswers& answers)
{
    RunLegacySetup(*this, c_sPine, answers);
}

void CFan::ApplyLegacyOrnamentalTreeSetup(const SWindWizardAnswers& answers)
{
    RunLegacySetup(*this, c_sOrnamental, answers);
}

void CFan::ApplyLegacyPalmTreeSetup(const SWindWizardAnswers& answers)
{
    RunLegacySetup(*this, c_sPalm, answers);
}

void CFan::ApplyLegacyBushSetup(const SWindWizardAnswers& answers)
{
    RunLegacySetup(*this, c_sBush, answers);
}

// Grass is the member whose table switches the global motion off and writes 0 for its distance and
// frequency, leaving the movement to level 1.
void CFan::ApplyLegacyGrassSetup(const SWindWizardAnswers& answers)
{
    RunLegacySetup(*this, c_sGrass, answers);
}

void CFan::ApplyLegacyFernSetup(const SWindWizardAnswers& answers)
{
    RunLegacySetup(*this, c_sFern, answers);
}

// One pass over the classified generators sets their defaults and collects the mean leaf size and
// which classes occur. Both leaf groups are then written from these results, so the pass has to be
// finished first.
void CFan::ApplyLegacyLeafSetup(const SWindWizardAnswers& answers)
{
    const bool bIndividual = answers.m_bIndividualLeaves;
    const bool bGrass = answers.m_nModel == c_nModelGrass;
    // These four are captured by reference and add up over all calls of the callback.
    bool bFruit = false;
    bool bFlowers = false;
    float fTotal = 0.0f;
    int nCount = 0;
    if (m_pOwner != nullptr)
    {
        ForEachClassifiedWindGenerator(*m_pOwner, answers, [&](CGenerator& generator, int nClass) {
            // Leaves get 0 and the classes above 0 get 1. The weight changes further down come
            // after this call so that the defaults do not undo them.
            generator.m_pTemplateNode->SetupWindDefaults(generator.GetDerivedProperties(), nClass > 0 ? 1 : 0,
                                                         bIndividual);
            if (nClass == c_nClassLeaves)
            {
                for (CNode* pNode : generator.m_vecNodes)
                {
                    if (pNode == nullptr || !pNode->IsDisplayable(true))
                        continue;
                    // Counted before the box is tested, so a displayable node without a valid box
                    // enters the mean with size 0: extents of 0.2 and 0.4 plus one such node give
                    // 0.6 / 3 = 0.2.
                    ++nCount;
                    const OxaBox& box = pNode->GetBoundingBox();
                    if (box.IsValid())
                        fTotal += GetBoxLongestExtent(box);
                }
                // Replaces the profile of the weight curve for grass leaves and keeps its Value.
                if (bGrass)
                    if (CSplineProperty* pWeight = FindGeneratorWindWeight(generator))
                        RefillFanProfile(pWeight, c_sW2);
            }
            // Once set, these stay set, so a single generator of the class is enough to influence
            // leaf group 2.
            bFruit = bFruit || nClass == c_nClassFruit;
            bFlowers = bFlowers || nClass == c_nClassFlowers;
            if (nClass == c_nClassStationary)
                if (CSplineProperty* pWeight = FindGeneratorWindWeight(generator))
                    pWeight->SetValue(0.0f);
        });
    }
    // With no leaf counted the divisor is 1 and the mean is 0, which makes the ripple distances 0
    // instead of dividing by 0.
    const float fMean = fTotal / static_cast<float>(nCount > 0 ? nCount : 1);

    // Leaf group 1.
    const int nLeaves = answers.m_nLeafDescription;
    // One test covers both factor tables, as each has five rows. If one table gets more rows, the
    // other needs them as well.
    const bool bDescribed = nLeaves >= 0 && nLeaves < static_cast<int>(std::size(c_aafMassFactors));
    SFanLegacyLeaf& s1 = m_asLegacyLeaves[0];
    // Grass uses fixed numbers and needs no leaf description. For other models an unknown
    // description leaves group 1 as it was, apart from occlusion, which is switched off after this
    // block.
    if (bGrass || bDescribed)
    {
        SLeafGroup1 sGroup{};
        if (bGrass)
            sGroup = {{{0.015f * fMean, &c_sC7},
                       {12, &c_sGrassRippleFrequency},
                       {2.5f, &c_sC8},
                       {5, &c_sC8},
                       {10, &c_sW2},
                       {0.35f, &c_sW2},
                       {20, &c_sC7},
                       {6, &c_sW2}},
                      0.1f};
        else if (bIndividual)
        {
            // Description 2 with a mean of 0.4 gives a ripple distance of 0.02 * 0.4 * 0.25 =
            // 0.002, a ripple frequency of 20 * 0.75 = 15, flip and twist of 13 and a tumble
            // frequency of 3.
            const float(&af)[3] = c_aafIndividualFactors[nLeaves]; // c, d, D
            sGroup = {{{0.02f * fMean * af[2], &c_sC2},
                       {20 * af[1], &c_sC6},
                       {af[0], &c_sC2},
                       {af[0], &c_sC2},
                       {4 * af[1], &c_sC6},
                       {0.75f, &c_sC4},
                       {10, &c_sC2},
                       {0.3f, &c_sC6}},
                      1.0f};
        }
        else
        {
            // Description 2 with a mean of 0.4 gives a ripple distance of 0.15 * 0.4 * 0.25 =
            // 0.015, a ripple frequency of 3.75, a flip of 7.8 and a twist of 3.9, which is half
            // the flip.
            const float(&af)[4] = c_aafMassFactors[nLeaves]; // G, E, e, F
            sGroup = {{{0.15f * fMean * af[0], &c_sC2},
                       {af[1], &c_sC6},
                       {12 * af[2], &c_sC2},
                       {6 * af[2], &c_sC2},
                       {af[3], &c_sC6},
                       {0.25f, &c_sC4},
                       {20, &c_sC2},
                       {2, &c_sC6}},
                      0.05f};
        }
        WriteFanValue(s1.m_pRippleStyle, 1.0f);
        // From here on each index must fit the position in the initialisers above: 0 and 1 ripple,
        // 2 to 5 tumble, 6 and 7 twitch.
        WriteLeafCurve(s1.m_pRippleDistance, sGroup.m_asCurves[0]);
        WriteLeafCurve(s1.m_pRippleFrequency, sGroup.m_asCurves[1]);
        WriteFanValue(s1.m_pTumbleEnabled, 1.0f);
        WriteLeafCurve(s1.m_pTumbleFlip, sGroup.m_asCurves[2]);
        WriteLeafCurve(s1.m_pTumbleTwist, sGroup.m_asCurves[3]);
        WriteLeafCurve(s1.m_pTumbleFrequency, sGroup.m_asCurves[4]);
        WriteLeafCurve(s1.m_pTumbleDirectionAdherence, sGroup.m_asCurves[5]);
        WriteFanValue(s1.m_pTwitchEnabled, 1.0f);
        WriteLeafCurve(s1.m_pTwitchThrow, sGroup.m_asCurves[6]);
        WriteLeafCurve(s1.m_pTwitchFrequency, sGroup.m_asCurves[7]);
        WriteFanValue(s1.m_pTwitchSharpness, sGroup.m_fSharpness);
    }
    WriteFanValue(s1.m_pOcclusionEnabled, 0.0f);

    // Leaf group 2: flowers ripple unless there is fruit.
    const bool bSecond = bFlowers && !bFruit;
    const bool bFronds = answers.m_nModel == c_nModelPalm || answers.m_nModel == c_nModelFern;
    // Palm gets 1.5, fern 0.5 and the other models 10. The same number serves both flip and twist.
    const float fFlip = answers.m_nModel == c_nModelPalm ? 1.5f : answers.m_nModel == c_nModelFern ? 0.5f : 10.0f;
    SFanLegacyLeaf& s2 = m_asLegacyLeaves[1];
    WriteFanValue(s2.m_pRippleStyle, bSecond ? 1.0f : 0.0f);
    // Without the second group the distance is written as 0, which clears an amount left by an
    // earlier run. With flowers and a mean of 0.4 it is 0.08.
    WriteLegacyCurve(s2.m_pRippleDistance, bSecond ? 0.2f * fMean : 0.0f, c_sC2);
    WriteLegacyCurve(s2.m_pRippleFrequency, 6.0f, c_sC6);
    WriteFanValue(s2.m_pTumbleEnabled, 1.0f);
    WriteLegacyCurve(s2.m_pTumbleFlip, fFlip, c_sC7);
    WriteLegacyCurve(s2.m_pTumbleTwist, fFlip, c_sC7);
    // The frond models are tested first, so a palm with flowers still gets 0.5. Other models get 2
    // with flowers and no fruit, and 1 otherwise.
    WriteLegacyCurve(s2.m_pTumbleFrequency, bFronds ? 0.5f : bSecond ? 2.0f : 1.0f, c_sTumbleFrequency2);
    WriteLegacyCurve(s2.m_pTumbleDirectionAdherence, 0.5f, c_sTumbleAdherence2);
    WriteFanValue(s2.m_pTwitchEnabled, 1.0f);
    WriteLegacyCurve(s2.m_pTwitchThrow, 5.0f, c_sC7);
    WriteLegacyCurve(s2.m_pTwitchFrequency, 0.3f, c_sTwitchFrequency2);
    WriteFanValue(s2.m_pTwitchSharpness, 1.0f);
    WriteFanValue(s2.m_pOcclusionEnabled, 0.0f);
}
