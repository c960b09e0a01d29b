// The wind wizard's games set-ups: one table of written values per model kind (grass has none), with bend amounts
// that follow each level's bend angle, and the leaf set-up that classifies the leaf generators, sets up the fronds
// and writes the ripple group.
#include "wind/Fan.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "wind/FanDefaults.h"
#include "wind/WindWizard.h"

#include <algorithm>
#include <iterator>

namespace
{
using Shape = SFanCurveShape;

constexpr int c_nModelFern = 6;
// Index of one leaf description answer. It is compared in the frond loop of the leaf set-up and is
// also a row number of c_aafRipple, so renumbering the answers means changing both together.
constexpr int c_nLeafWideFlatFronds = 3;
// These numbers must match the class numbers that ForEachClassifiedWindGenerator hands to its
// callback. In this file classes 1 and 3 get the still default set-up, and class 3 also loses its
// wind weight.
constexpr int c_nClassFruit = 1;
constexpr int c_nClassStationary = 3;

// The tangents of the members' bend angles, in single precision.
constexpr float c_fTan15 = 0.2679492f;
// The digits in a name are the angle in degrees. A level of length L bent by the angle a gets the
// measure L tan(a), so with 20 degrees and L = 5 the measure is 5 * 0.3639702, about 1.82.
constexpr float c_fTan20 = 0.3639702f;
constexpr float c_fTan22 = 0.4040262f;
constexpr float c_fTan30 = 0.5773503f;
constexpr float c_fTan40 = 0.8390996f;
constexpr float c_fTan45 = 1.0f;
constexpr float c_fTan53 = 1.3270448f;
constexpr float c_fTan54 = 1.3763819f;

// Two points, both tangents along (1, 0).
constexpr Shape TwoPoints(float fY0, float fLength0, float fY1, float fLength1)
{
    // The x positions are fixed at 0 and 1, and the two unused entries of the four-point array are
    // zero-initialised. The count of 2 is what keeps them out of the curve. TwoPoints(0.4f, 0, 1,
    // 0) gives (0, 0.4) and (1, 1) with tangents of no length.
    return {2, {{0, fY0, 1, 0, fLength0}, {1, fY1, 1, 0, fLength1}}};
}
const Shape c_sBend = TwoPoints(0, 0.2f, 1, 0.2f);                  // G1
const Shape c_sOscillation = TwoPoints(0, 0.5f, 1, 0.3f);           // G2
const Shape c_sSharedSpeed = TwoPoints(1, 0, 0.75f, 0);             // G3
const Shape c_sLevel1Speed = TwoPoints(0.2f, 0, 1, 0);              // G4
const Shape c_sLevel2Speed = TwoPoints(0.4f, 0, 1, 0);              // G5
// This object is also a marker: WriteGamesCurve compares addresses with it to choose how the
// profile is written. Another shape with the same numbers would take the other route, so rows that
// want the in-place refill must point to this very object.
const Shape c_sFlat = TwoPoints(1, 0, 1, 0);                        // G6
const Shape c_sFernBend = TwoPoints(0, 0.75f, 1, 0.2f);             // G7
const Shape c_sFernOscillation = TwoPoints(0, 0.75f, 1, 0.3f);      // G8
const Shape c_sFernRipple = TwoPoints(0, 0.5f, 1, 0.2f);            // G9
const Shape c_sRipplePlanar = TwoPoints(0, 0.125f, 1, 0.5f);        // G10
const Shape c_sRippleDirectional = TwoPoints(0.125f, 0, 1, 0.5f);   // G11
const Shape c_sRippleSpeed = TwoPoints(0.33f, 0, 1, 0.5f);          // G12

// What a row writes to.
enum ETarget
{
    // The order of these names carries no meaning, because FindTarget maps each one through a
    // switch. The order of writing comes from the row tables alone. A new target needs a case in
    // FindTarget, otherwise its row resolves to a null property.
    eSharedEnabled,
    eLevel1Enabled,
    eLevel2Enabled,
    eRippleEnabled,
    eStrengthResponse,
    eDirectionResponse,
    eSharedBend,
    eSharedOscillation,
    eSharedSpeed,
    eSharedTurbulence,
    eSharedFlexibility,
    eStartHeight,
    eLevel1Bend,
    eLevel1Oscillation,
    eLevel1Speed,
    eLevel1Turbulence,
    eLevel1Flexibility,
    eLevel1Independence,
    eLevel1StretchLimit,
    eLevel2Bend,
    eLevel2Oscillation,
    eLevel2Speed,
    eLevel2Turbulence,
    eLevel2Flexibility,
    eLevel2Independence,
    eLevel2StretchLimit,
    eLeafSetup, // the games leaf set-up runs here
};

// What a row's coefficient is multiplied by.
enum EMeasure
{
    // The enumerators index SGamesMeasures::m_afValues directly, so unlike the targets their order
    // and number matter. A further measure needs a longer array and has to be filled in
    // RunGamesSetup before the first row that uses it is written.
    eOne,
    eHeight,    // H
    eBend1,     // f1 = L1 tan(a1)
    eBend2,     // f2 = L2 tan(a2)
    eLength1,   // L1
    eLength2,   // L2
    eLeafSize,  // M
};

// One write: the stored value is the coefficient times the measure. With a shape, a curve property
// gets both Value and profile. If the target is not a curve, the shape is ignored and the value is
// written as a plain one.
struct SGamesRow
{
        ETarget m_eTarget;
        float m_fCoefficient;
        EMeasure m_eMeasure;
        const Shape* m_pShape; // null: a plain value
};

struct SGamesMember
{
        // Reaches SetupWindLevelCurves only when the weights and levels answer is 0. The trees and
        // the bush use 1, palm and fern use 2.
        int m_nCurveMode;
        float m_fTan1, m_fTan2;
        // The table address also identifies the member: RunGamesSetup compares it with the tables
        // by name to decide whether the palm and fern steps follow. Two members that shared a
        // table could not be told apart there.
        const SGamesRow* m_pRows;
        size_t m_nRows;
};

// Shared opening of every member: the switches (the fern's shared motion off), then the response times.
#define GAMES_OPENING(shared, response)                                                                            \
    {eSharedEnabled, shared, eOne, nullptr}, {eLevel1Enabled, 1, eOne, nullptr}, {eLevel2Enabled, 1, eOne, nullptr}, \
        {eRippleEnabled, 1, eOne, nullptr}, {eStrengthResponse, response, eOne, nullptr},                           \
        {eDirectionResponse, response, eOne, nullptr}

// The shared group.
#define GAMES_SHARED(bend, oscillation, speed, start)                                                               \
    {eSharedBend, bend, eHeight, &c_sBend}, {eSharedOscillation, oscillation, eHeight, &c_sOscillation},            \
        {eSharedSpeed, speed, eOne, &c_sSharedSpeed}, {eSharedTurbulence, 1, eOne, &c_sFlat},                       \
        {eSharedFlexibility, 0, eOne, &c_sFlat}, {eStartHeight, start, eOne, nullptr}

// Level 2 of the trees and the bush.
#define GAMES_LEVEL2(speed)                                                                                         \
    {eLevel2Bend, 0.5f, eBend2, &c_sBend}, {eLevel2Oscillation, 1, eBend2, &c_sOscillation},                        \
        {eLevel2Speed, speed, eOne, &c_sLevel2Speed}, {eLevel2Turbulence, 0.8f, eOne, &c_sFlat},                    \
        {eLevel2Flexibility, 0, eOne, &c_sFlat}, {eLevel2Independence, 1, eOne, nullptr},                           \
        {eLevel2StretchLimit, 1, eBend2, nullptr}

// With H = 10 the shared Bend gets 0.25 * 10 = 2.5. With L1 = 4 the level 1 measure is 4 *
// 0.5773503, about 2.31, so level 1 gets Bend 1.15, Oscillation 2.31 and a stretch limit of 2.31.
const SGamesRow c_asShadeRows[] = {GAMES_OPENING(1, 13),
                                   GAMES_SHARED(0.25f, 0.25f, 0.5f, 0.02f),
                                   {eLevel1Bend, 0.5f, eBend1, &c_sBend},
                                   {eLevel1Oscillation, 1, eBend1, &c_sOscillation},
                                   {eLevel1Speed, 1, eOne, &c_sLevel1Speed},
                                   {eLevel1Turbulence, 0.8f, eOne, &c_sFlat},
                                   {eLevel1Flexibility, 0, eOne, &c_sFlat},
                                   {eLevel1Independence, 1, eOne, nullptr},
                                   {eLevel1StretchLimit, 1, eBend1, nullptr},
                                   GAMES_LEVEL2(3),
                                   {eLeafSetup, 0, eOne, nullptr}};

// The level 1 and level 2 rows carry the same coefficients as the shade tree's. The difference
// comes from the response times, the shared group and the smaller bend angles: with L1 = 4 the
// measure is 4 * 0.3639702, about 1.46, instead of 2.31.
const SGamesRow c_asPineRows[] = {GAMES_OPENING(1, 11),
                                  GAMES_SHARED(0.21f, 0.3f, 1, 0.075f),
                                  {eLevel1Bend, 0.5f, eBend1, &c_sBend},
                                  {eLevel1Oscillation, 1, eBend1, &c_sOscillation},
                                  {eLevel1Speed, 1, eOne, &c_sLevel1Speed},
                                  {eLevel1Turbulence, 0.8f, eOne, &c_sFlat},
                                  {eLevel1Flexibility, 0, eOne, &c_sFlat},
                                  {eLevel1Independence, 1, eOne, nullptr},
                                  {eLevel1StretchLimit, 1, eBend1, nullptr},
                                  GAMES_LEVEL2(3),
                                  {eLeafSetup, 0, eOne, nullptr}};

// Compared with shade tree and pine, level 1 bends less in proportion to its measure (0.35 against
// 0.5) and both levels have a higher speed value (1.5 and 4 against 1 and 3).
const SGamesRow c_asOrnamentalRows[] = {GAMES_OPENING(1, 10),
                                        GAMES_SHARED(0.15f, 0.15f, 1, 0.075f),
                                        {eLevel1Bend, 0.35f, eBend1, &c_sBend},
                                        {eLevel1Oscillation, 1, eBend1, &c_sOscillation},
                                        {eLevel1Speed, 1.5f, eOne, &c_sLevel1Speed},
                                        {eLevel1Turbulence, 0.8f, eOne, &c_sFlat},
                                        {eLevel1Flexibility, 0, eOne, &c_sFlat},
                                        {eLevel1Independence, 1, eOne, nullptr},
                                        {eLevel1StretchLimit, 1, eBend1, nullptr},
                                        GAMES_LEVEL2(4),
                                        {eLeafSetup, 0, eOne, nullptr}};

// Differs from the ornamental table only in the response times (9 against 10) and the shared speed
// (2 against 1). The larger level 1 and 2 amounts come from the member's angles of 30 and 45
// degrees.
const SGamesRow c_asBushRows[] = {GAMES_OPENING(1, 9),
                                  GAMES_SHARED(0.15f, 0.15f, 2, 0.075f),
                                  {eLevel1Bend, 0.35f, eBend1, &c_sBend},
                                  {eLevel1Oscillation, 1, eBend1, &c_sOscillation},
                                  {eLevel1Speed, 1.5f, eOne, &c_sLevel1Speed},
                                  {eLevel1Turbulence, 0.8f, eOne, &c_sFlat},
                                  {eLevel1Flexibility, 0, eOne, &c_sFlat},
                                  {eLevel1Independence, 1, eOne, nullptr},
                                  {eLevel1StretchLimit, 1, eBend1, nullptr},
                                  GAMES_LEVEL2(4),
                                  {eLeafSetup, 0, eOne, nullptr}};

// Palm and fern: the leaf set-up runs after level 1; level 2 follows the individual-leaves answer.
const SGamesRow c_asPalmRows[] = {GAMES_OPENING(1, 10),
                                  GAMES_SHARED(0.2f, 0.15f, 3, 0),
                                  {eLevel1Bend, 0.5f, eBend1, &c_sBend},
                                  {eLevel1Oscillation, 1, eBend1, &c_sOscillation},
                                  {eLevel1Speed, 5, eOne, &c_sLevel1Speed},
                                  {eLevel1Turbulence, 1, eOne, &c_sFlat},
                                  {eLevel1Flexibility, 0.5f, eOne, &c_sFlat},
                                  {eLevel1Independence, 2, eOne, nullptr},
                                  {eLevel1StretchLimit, 1, eLength1, nullptr},
                                  {eLeafSetup, 0, eOne, nullptr}};

// The shared group is switched off by the first row, yet its values are still written and would
// take effect if the box were ticked later. The stretch limit follows the plain length, not the
// bend: L1 = 2 gives 0.5 * 2 = 1.
const SGamesRow c_asFernRows[] = {GAMES_OPENING(0, 10),
                                  GAMES_SHARED(0.2f, 0.15f, 3, 0),
                                  {eLevel1Bend, 1, eBend1, &c_sFernBend},
                                  {eLevel1Oscillation, 0.333f, eBend1, &c_sFernOscillation},
                                  {eLevel1Speed, 6, eOne, &c_sLevel1Speed},
                                  {eLevel1Turbulence, 1, eOne, &c_sFlat},
                                  {eLevel1Flexibility, 0.5f, eOne, &c_sFlat},
                                  {eLevel1Independence, 2, eOne, nullptr},
                                  {eLevel1StretchLimit, 0.5f, eLength1, nullptr},
                                  {eLeafSetup, 0, eOne, nullptr}};

// Level 2 of palm and fern with individually modelled leaves, and with whole fronds.
const SGamesRow c_asFrondLevel2Individual[] = {
    {eLevel2Bend, 0.5f, eBend2, &c_sBend},       {eLevel2Oscillation, 1, eBend2, &c_sOscillation},
    {eLevel2Speed, 8, eOne, &c_sLevel2Speed},    {eLevel2Turbulence, 1, eOne, &c_sFlat},
    {eLevel2Flexibility, 0.5f, eOne, &c_sFlat},  {eLevel2Independence, 3, eOne, nullptr},
    {eLevel2StretchLimit, 1, eLength2, nullptr}};
// Amounts here follow eLeafSize, which RunGamesSetup fills only after the member's own table has
// been written. A row using that measure in one of the member tables would therefore multiply by
// 0. With a leaf size of 0.8, Bend is 0.4, Oscillation 0.8 and the stretch limit 0.2.
const SGamesRow c_asFrondLevel2Whole[] = {
    {eLevel2Bend, 0.5f, eLeafSize, &c_sBend},    {eLevel2Oscillation, 1, eLeafSize, &c_sOscillation},
    {eLevel2Speed, 8, eOne, &c_sLevel2Speed},    {eLevel2Turbulence, 1, eOne, &c_sFlat},
    {eLevel2Flexibility, 1, eOne, &c_sFlat},     {eLevel2Independence, 2, eOne, nullptr},
    {eLevel2StretchLimit, 0.25f, eLeafSize, nullptr}};

#undef GAMES_OPENING
#undef GAMES_SHARED
#undef GAMES_LEVEL2

// The row count is deduced from the array type, so rows can be added to a table without touching a
// number. The table must be passed as an array and not as a pointer.
template <size_t N> constexpr SGamesMember Member(int nMode, float fTan1, float fTan2, const SGamesRow (&asRows)[N])
{
    return {nMode, fTan1, fTan2, asRows, N};
}

// The first tangent belongs to level 1 and the second to level 2. Palm and fern use one angle for
// both, but their level 2 rows scale with the length or the leaf size, so the second tangent does
// not reach a written value there.
const SGamesMember c_sShade = Member(1, c_fTan30, c_fTan40, c_asShadeRows);
const SGamesMember c_sPine = Member(1, c_fTan20, c_fTan30, c_asPineRows);
const SGamesMember c_sOrnamental = Member(1, c_fTan15, c_fTan22, c_asOrnamentalRows);
const SGamesMember c_sPalm = Member(2, c_fTan53, c_fTan53, c_asPalmRows);
const SGamesMember c_sBush = Member(1, c_fTan30, c_fTan45, c_asBushRows);
const SGamesMember c_sFern = Member(2, c_fTan54, c_fTan54, c_asFernRows);

// Ripple speed and independence by leaf description.
const float c_aafRipple[5][2] = {{10, 3}, {5, 1}, {10, 3}, {5, 1}, {10, 3}};

// Filled step by step by RunGamesSetup and read by the rows. Entry 0 stays 1 so that an eOne row
// writes its coefficient unchanged. The others start at 0, so without a model the rows scaled by
// height, bend or length write 0.
struct SGamesMeasures
{
        float m_afValues[7] = {1, 0, 0, 0, 0, 0, 0}; // by EMeasure
        // Level lengths as the model returns them. Entries 0 and 1 become L1 and L2, and the whole
        // array goes on to the leaf set-up, which uses entry 0.
        float m_afLengths[4] = {};
};

OxaProperty* FindTarget(CFan& fan, ETarget eTarget)
{
    SFanGamesBranch& sShared = fan.m_asGamesBranches[0];
    SFanGamesBranch& s1 = fan.m_asGamesBranches[1];
    SFanGamesBranch& s2 = fan.m_asGamesBranches[2];
    switch (eTarget)
    {
    case eSharedEnabled: return sShared.m_pEnabled;
    case eLevel1Enabled: return s1.m_pEnabled;
    case eLevel2Enabled: return s2.m_pEnabled;
    case eRippleEnabled: return fan.m_sGamesRipple.m_pEnabled;
    case eStrengthResponse: return fan.m_pStrengthResponse;
    case eDirectionResponse: return fan.m_pDirectionResponse;
    case eSharedBend: return sShared.m_pBend;
    case eSharedOscillation: return sShared.m_pOscillation;
    case eSharedSpeed: return sShared.m_pSpeed;
    case eSharedTurbulence: return sShared.m_pTurbulence;
    case eSharedFlexibility: return sShared.m_pFlexibility;
    case eStartHeight: return fan.m_pGamesStartHeight;
    case eLevel1Bend: return s1.m_pBend;
    case eLevel1Oscillation: return s1.m_pOscillation;
    case eLevel1Speed: return s1.m_pSpeed;
    case eLevel1Turbulence: return s1.m_pTurbulence;
    case eLevel1Flexibility: return s1.m_pFlexibility;
    case eLevel1Independence: return s1.m_pIndependence;
    // The branch array counts the shared group as entry 0, so level 1 is entry 1 there. The
    // stretch limits have no shared entry and start at level 1, hence index 0 here and 1 for level
    // 2.
    case eLevel1StretchLimit: return fan.m_pGamesStretchLimits[0];
    case eLevel2Bend: return s2.m_pBend;
    case eLevel2Oscillation: return s2.m_pOscillation;
    case eLevel2Speed: return s2.m_pSpeed;
    case eLevel2Turbulence: return s2.m_pTurbulence;
    case eLevel2Flexibility: return s2.m_pFlexibility;
    case eLevel2Independence: return s2.m_pIndependence;
    case eLevel2StretchLimit: return fan.m_pGamesStretchLimits[1];
    case eLeafSetup: break;
    }
    return nullptr;
}

// Value, then the profile: the flat shape refills the profile in place, every other shape is built apart and
// assigned to it.
void WriteGamesCurve(CSplineProperty* pCurve, float fValue, const Shape& sShape)
{
    if (pCurve == nullptr)
        return;
    // Compares the address, not the contents: only rows that point to c_sFlat itself refill the
    // existing profile.
    if (&sShape == &c_sFlat)
    {
        WriteFanCurveInPlace(pCurve, fValue, sShape);
        return;
    }
    // The scratch curve must start empty, because BuildFanCurve appends. Building straight into
    // the profile without clearing it would leave the earlier points in front of the new ones.
    pCurve->SetValue(fValue);
    OxaBezierSpline curve;
    BuildFanCurve(sShape, curve);
    *pCurve->GetProfileSpline() = curve;
}

void WriteGamesRows(CFan& fan, const SGamesRow* pRows, size_t nRows, const SGamesMeasures& sMeasures,
                    const SWindWizardAnswers& answers)
{
    // Rows run strictly in table order, which places the leaf set-up at its row between the other
    // writes. Its coefficient and measure are not read.
    for (size_t i = 0; i < nRows; ++i)
    {
        const SGamesRow& sRow = pRows[i];
        if (sRow.m_eTarget == eLeafSetup)
        {
            fan.ApplyGamesLeafSetup(answers, sMeasures.m_afLengths);
            continue;
        }
        OxaProperty* pProperty = FindTarget(fan, sRow.m_eTarget);
        const float fValue = sRow.m_fCoefficient * sMeasures.m_afValues[sRow.m_eMeasure];
        // The check for a curve guards the static_cast. A null target or a plain property takes
        // the other branch, where an integer property truncates the value.
        if (sRow.m_pShape != nullptr && pProperty != nullptr && pProperty->IsSplineProperty())
            WriteGamesCurve(static_cast<CSplineProperty*>(pProperty), fValue, *sRow.m_pShape);
        else
            WriteFanValue(pProperty, fValue);
    }
}

// A curve's Value doubled, its profile kept or given the shape.
void DoubleValue(CSplineProperty* pCurve, const Shape* pShape)
{
    if (pCurve == nullptr)
        return;
    // Works on the Value stored at this moment, so it belongs directly after the leaf set-up has
    // written the ripple amounts. Calling it a second time would give four times the amount.
    const float fDoubled = 2.0f * pCurve->m_fValue;
    if (pShape != nullptr)
        WriteGamesCurve(pCurve, fDoubled, *pShape);
    else
        pCurve->SetValue(fDoubled);
}

// Measures first, then writes: height and level lengths are turned into measures, the member's
// table is written with the leaf set-up inside it, and palm and fern then get level 2 and a
// correction of the ripple group. Moving a measure below the first table pass would leave its rows
// at 0.
void RunGamesSetup(CFan& fan, const SGamesMember& sMember, const SWindWizardAnswers& answers)
{
    CTreeModel* pModel = fan.GetOwner();
    SGamesMeasures sMeasures;
    if (pModel != nullptr)
    {
        // H is the z of the box's top, not the box's extent, so geometry below z = 0 does not add
        // to it.
        sMeasures.m_afValues[eHeight] = pModel->GetBoundingBox().m_vecMax.z;
        if (answers.m_nWeightsAndLevels == 0)
        {
            // With answer 0 the wizard assigns the levels first and the model then sets up their
            // curves and fills in the lengths. With any other answer neither call is made and the
            // lengths are only measured.
            SetGamesWizardWindLevels(fan, answers);
            pModel->SetupWindLevelCurves(sMember.m_nCurveMode, sMeasures.m_afLengths);
        }
        else
            pModel->MeasureWindLevelLengths(sMeasures.m_afLengths);
    }
    const float fL1 = sMeasures.m_afLengths[0];
    const float fL2 = sMeasures.m_afLengths[1];
    // For a palm with L1 = 3 this is 3 * 1.3270448, about 3.98. A length of 0 makes the bend
    // measure 0 as well.
    sMeasures.m_afValues[eBend1] = fL1 * sMember.m_fTan1;
    sMeasures.m_afValues[eBend2] = fL2 * sMember.m_fTan2;
    sMeasures.m_afValues[eLength1] = fL1;
    sMeasures.m_afValues[eLength2] = fL2;

    WriteGamesRows(fan, sMember.m_pRows, sMember.m_nRows, sMeasures, answers);
    // The four tables named here end the set-up. A member with a new table would fall through to
    // the frond steps below unless it is added to this test.
    if (sMember.m_pRows == c_asShadeRows || sMember.m_pRows == c_asPineRows ||
        sMember.m_pRows == c_asOrnamentalRows || sMember.m_pRows == c_asBushRows)
        return;

    // Palm and fern: level 2 after the leaf set-up, from the largest leaf when the fronds are whole.
    sMeasures.m_afValues[eLeafSize] = pModel != nullptr ? pModel->m_fWindLeafScale : 0.0f;
    if (answers.m_bIndividualLeaves)
        WriteGamesRows(fan, c_asFrondLevel2Individual, std::size(c_asFrondLevel2Individual), sMeasures, answers);
    else
        WriteGamesRows(fan, c_asFrondLevel2Whole, std::size(c_asFrondLevel2Whole), sMeasures, answers);

    // The leaf set-up has already filled this group from the leaf description, so the changes
    // below build on its values and must stay after it.
    SFanGamesRipple& sRipple = fan.m_sGamesRipple;
    const bool bFern = sMember.m_pRows == c_asFernRows;
    if (bFern)
    {
        // The fern takes these steps whatever the individual-leaves answer is, and also swaps both
        // profiles. A planar amount of 0.08 becomes 0.16, and the speed from the ripple table, 10
        // or 5, is replaced by 8.
        DoubleValue(sRipple.m_pPlanar, &c_sFernRipple);
        DoubleValue(sRipple.m_pDirectional, &c_sFernRipple);
        if (sRipple.m_pFlexibility != nullptr)
            sRipple.m_pFlexibility->SetValue(1.0f);
        if (sRipple.m_pSpeed != nullptr)
            sRipple.m_pSpeed->SetValue(8.0f);
    }
    else if (!answers.m_bIndividualLeaves)
    {
        // A palm with whole fronds keeps the profiles of the leaf set-up and doubles only the
        // amounts. With individually modelled leaves the ripple group stays as the leaf set-up
        // left it.
        DoubleValue(sRipple.m_pPlanar, nullptr);
        DoubleValue(sRipple.m_pDirectional, nullptr);
        if (sRipple.m_pFlexibility != nullptr)
            sRipple.m_pFlexibility->SetValue(1.0f);
    }
}
} // namespace

// The public entries differ only in the member record they pass on, so a change to the sequence of
// steps belongs in RunGamesSetup and a change to the numbers in the tables.
void CFan::ApplyGamesShadeTreeSetup(const SWindWizardAnswers& answers)
{
    RunGamesSetup(*this, c_sShade, answers);
}

void CFan::ApplyGamesPineTreeSetup(const SWindWizardAnswers& answers)
{
    RunGamesSetup(*this, c_sPine, answers);
}

void CFan::ApplyGamesOrnamentalTreeSetup(const SWindWizardAnswers& answers)
{
    RunGamesSetup(*this, c_sOrnamental, answers);
}

void CFan::ApplyGamesPalmTreeSetup(const SWindWizardAnswers& answers)
{
    RunGamesSetup(*this, c_sPalm, answers);
}

void CFan::ApplyGamesBushSetup(const SWindWizardAnswers& answers)
{
    RunGamesSetup(*this, c_sBush, answers);
}

void CFan::ApplyGamesFernSetup(const SWindWizardAnswers& answers)
{
    RunGamesSetup(*this, c_sFern, answers);
}

// Called from within a table pass through the eLeafSetup row, after the level lengths are known.
// It first sets up the generators, then writes the ripple group from the leaf size and the length
// of level 1.
void CFan::ApplyGamesLeafSetup(const SWindWizardAnswers& answers, const float (&afLengths)[4])
{
    WriteFanValue(m_sGamesRipple.m_pEnabled, 1.0f);
    const int nLeaves = answers.m_nLeafDescription;
    if (m_pOwner != nullptr)
    {
        // Without an owner there are no generators to visit, and the ripple group below is then
        // written with a leaf size of 0.
        ForEachClassifiedWindGenerator(*m_pOwner, answers, [](CGenerator& generator, int nClass) {
            // Fruit and stationary objects do not sway with the leaves.
            const bool bStill = nClass == c_nClassFruit || nClass == c_nClassStationary;
            // Second argument 3 for fruit and stationary objects, 0 for the other classes. A
            // stationary object's weight is set to 0 after this call, so the defaults cannot
            // overwrite it.
            generator.m_pTemplateNode->SetupWindDefaults(generator.GetDerivedProperties(), bStill ? 3 : 0, true);
            if (nClass == c_nClassStationary)
                if (CSplineProperty* pWeight = FindGeneratorWindWeight(generator))
                    pWeight->SetValue(0.0f);
        });

        // A separate pass over all generators, which picks out frond types. A frond without a
        // parent generator is skipped because the preset needs to know about the parent's skin.
        for (CGenerator* pFrond : m_pOwner->m_vecGenerators)
        {
            if (pFrond == nullptr || pFrond->m_pTemplateNode == nullptr || !pFrond->m_pTemplateNode->IsFrondType())
                continue;
            std::vector<CGenerator*> vecParents;
            m_pOwner->GetParentGenerators(pFrond, vecParents);
            if (vecParents.empty())
                continue;
            // Only the first parent decides. If it is null or has no template node, it counts as
            // having a mesh skin.
            CGenerator* pParent = vecParents.front();
            const bool bSkin = pParent == nullptr || pParent->m_pTemplateNode == nullptr ||
                               pParent->m_pTemplateNode->HasMeshSkin(pParent);
            pFrond->m_pTemplateNode->ApplyWindPreset(pFrond->GetDerivedProperties(), bSkin,
                                                     nLeaves == c_nLeafWideFlatFronds);
        }
    }

    const float fLeaf = m_pOwner != nullptr ? m_pOwner->m_fWindLeafScale : 0.0f;
    const float fL1 = afLengths[0];
    // The share runs from 0.2 to 1 and falls as the leaf grows relative to level 1. A leaf of 0.5
    // on L1 = 2 gives 0.2 + 0.8 * 0.75 = 0.8, and a leaf as long as L1 or longer gives 0.2. The
    // test for fL1 keeps the division away from 0.
    const float fShare = fL1 <= 0.0f ? 1.0f : 0.2f + 0.8f * std::min(std::max(1.0f - fLeaf / fL1, 0.0f), 1.0f);
    const float fPlanar = 0.2f * fLeaf * fShare;
    // Guards the index into c_aafRipple. With an unknown description the ripple curves and values
    // keep what they had, while the check box and the generators above have already been set.
    if (nLeaves < 0 || nLeaves >= static_cast<int>(std::size(c_aafRipple)))
        return;
    // Planar and directional ripple get the same amount and differ only in profile. A leaf of 0.5
    // with a share of 0.8 gives 0.2 * 0.5 * 0.8 = 0.08 for both.
    WriteGamesCurve(m_sGamesRipple.m_pPlanar, fPlanar, c_sRipplePlanar);
    WriteGamesCurve(m_sGamesRipple.m_pDirectional, fPlanar, c_sRippleDirectional);
    // The leaf description picks the row: description 1 gives speed 5 and independence 1,
    // description 2 gives 10 and 3.
    WriteGamesCurve(m_sGamesRipple.m_pSpeed, c_aafRipple[nLeaves][0], c_sRippleSpeed);
    WriteGamesCurve(m_sGamesRipple.m_pFlexibility, 0.0f, c_sFlat);
    WriteFanValue(m_sGamesRipple.m_pIndependence, c_aafRipple[nLeaves][1]);
    WriteFanValue(m_sGamesRipple.m_pShimmer, 0.5f);
}
