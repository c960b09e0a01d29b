// The wind wizard's visual-effects presets: the frame the seven model presets share (wind levels and weights of
// the generators, the leaf step, conditions, preset style, recompute) and each preset's branch and frond motion.
#include "wind/Fan.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "wind/FanDefaults.h"
#include "wind/WindWizard.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
// A preset's curves of the shared group or of one level, in write order: Bend, Frequency, Turbulence and
// Flexibility (the shared group's Twist), and Independence (the shared group's Start).
struct SPresetBranch
{
        const SFanCurveShape* m_apCurves[4];
        float m_fIndependence;
};

// A curve written with its Value.
struct SPresetCurve
{
        const SFanCurveShape* m_pShape;
        float m_fValue;
};

struct SPresetFrond
{
        SPresetCurve m_sBend, m_sTurbulenceFrequency, m_sTurbulence;
        float m_fTurbulenceIndependence;
        float m_fRipple;
};

// What the leaf step writes into one leaf group; Shimmer stays.
struct SPresetLeafGroup
{
        SPresetCurve m_sBend, m_sTurbulenceFrequency, m_sTurbulence;
        float m_fTurbulenceIndependence;
        SPresetCurve m_sFlutterFrequency, m_sFlutter;
};

constexpr int c_nModelGrass = 5;
constexpr int c_nModelFern = 6;
constexpr int c_nLeafWideFlatFronds = 3;
constexpr int c_nClassFruit = 1;
constexpr int c_nClassFlowers = 2;
constexpr int c_nClassStationary = 3;
// A child starts its own wind level only when it is longer than this share of its parent.
constexpr float c_fOwnLevelLength = 0.15f;

using Shape = SFanCurveShape;
const SFanVfxBranchDefaults (&c_asDefault)[5] = g_asFanVfxBranchDefaults;

// Shapes several presets share.
const Shape c_sFlatZero = {2, {{0, 0, 1, 0, 0}, {1, 0, 1, 0, 0}}};
const Shape c_sFlatOne = {2, {{0, 1, 1, 0, 0}, {1, 1, 1, 0, 0}}};
const Shape c_sQuarterRise = {2, {{0, 0.25f, 1, 0, 0.25f}, {1, 1, 1, 0, 0.5f}}};
const Shape c_sHalfRise = {2, {{0, 0.5f, 1, 0, 0.25f}, {1, 1, 1, 0, 0.5f}}};
const Shape c_sGrassHump = {3, {{0, 0, 1, 0, 0.25f}, {0.5f, 1, 1, 0, 0.25f}, {1, 0.75f, 1, 0, 0.25f}}};
// The leaf step's scratch curves for leaf group 2.
const Shape c_sLeafRise = {2, {{0, 0, 1, 0, 0}, {1, 1, 1, 0, 0.5f}}};
const Shape c_sLeafHump = {3, {{0, 0, 1, 0, 0.05f}, {0.5f, 1, 1, 0, 0.25f}, {1, 0.75f, 1, 0, 0.25f}}};

// Frond motion switched off: the three curves at Value 0 over the rising line, no independence, no ripple.
const SPresetFrond c_sFrondOff = {{&g_sFanRisingLine, 0}, {&g_sFanRisingLine, 0}, {&g_sFanRisingLine, 0}, 0, 0};

// Stately shade tree.
const Shape c_sShadeSharedBend = {2, {{0, 0, 0.9999f, 0.0157f, 0.2803f}, {1, 0.0751f, 0.9998f, 0.0206f, 0.4289f}}};
const Shape c_sShadeSharedFrequency = {2, {{0, 0, 1, 0, 0.05f}, {1, 0.187f, 1, 0, 0.05f}}};
const Shape c_sTreeSharedTwist = {2, {{0, 0, 0, 0, 0}, {1, 0.2709f, 0, 0, 0}}};
const Shape c_sTreeLevel1Bend = {2, {{0, 0, 0.9999f, 0.0103f, 0.4289f}, {1, 0.0663f, 1, 0, 0.4959f}}};
const Shape c_sShadeLevel1Frequency = {2, {{0, 0, 0.9986f, 0.0523f, 0.2514f}, {1, 0.1672f, 0.9998f, 0.0178f, 0.4931f}}};
const Shape c_sShadeLevel1Turbulence = {2, {{0, 0, 0.9986f, 0.052f, 0.1697f}, {1, 0.0988f, 0.9997f, 0.0264f, 0.5018f}}};
const Shape c_sTreeLevel2Bend = {2, {{0, 0, 0, 0, 0}, {1, 0.203f, 1, 0, 0.4959f}}};
const Shape c_sShadeLevel2Frequency = {2, {{0, 0, 0.9992f, 0.0395f, 0.3329f}, {1, 0.273f, 0.9998f, 0.0178f, 0.4931f}}};
const Shape c_sTreeLevel2Turbulence = {2, {{0, 0, 0.9986f, 0.052f, 0.1697f}, {1, 0.2927f, 0.9978f, 0.066f, 0.4677f}}};
const Shape c_sShadeLevel3Frequency = {2, {{0, 0.1147f, 0, 0, 0}, {1, 0.4892f, 0, 0, 0}}};
const Shape c_sShadeLevel3Turbulence = {2, {{0, 0, 1, 0.0099f, 0.4435f}, {1, 0.5996f, 1, 0.008f, 0.5513f}}};
const Shape c_sShadeLevel4Frequency = {2, {{0, 0.1852f, 0, 0, 0}, {1, 0.8147f, 0, 0, 0}}};
const Shape c_sShadeLevel4Turbulence = {2, {{0, 0, 1, 0, 0.3065f}, {1, 0.5996f, 1, 0.008f, 0.5513f}}};

// Tall pine tree.
const Shape c_sPineSharedBend = {2, {{0, 0, 0.9999f, 0.0157f, 0.2803f}, {1, 0.15f, 0.9998f, 0.0206f, 0.4289f}}};
const Shape c_sPineSharedFrequency = {2, {{0, 0, 0, 0, 0}, {1, 0.187f, 0, 0, 0}}};
const Shape c_sPineSharedTurbulence = {2, {{0, 0, 1, 0.0088f, 0.4988f}, {1, 0.1237f, 0.9996f, 0.0283f, 0.4669f}}};
const Shape c_sPineLevel1Frequency = {2, {{0, 0, 0.9986f, 0.0523f, 0.2514f}, {1, 0.2466f, 0.9998f, 0.0178f, 0.4931f}}};
const Shape c_sPineLevel1Turbulence = {2, {{0, 0, 0.9986f, 0.052f, 0.1697f}, {1, 0.1958f, 0.9997f, 0.0264f, 0.5018f}}};
const Shape c_sPineLevel2Frequency = {2, {{0, 0, 0.9986f, 0.0523f, 0.2514f}, {1, 0.3612f, 0.9998f, 0.0178f, 0.4931f}}};
const Shape c_sPineLevel3Frequency = {2, {{0, 0.1629f, 0, 0, 0}, {1, 0.4323f, 0, 0, 0}}};
const Shape c_sPineLevel3Turbulence = {2, {{0, 0, 1, 0, 0.1928f}, {1, 0.3042f, 1, 0.008f, 0.5513f}}};
const Shape c_sPineLevel4Frequency = {2, {{0, 0.1852f, 0, 0, 0}, {1, 0.6089f, 0, 0, 0}}};
const Shape c_sPineLevel4Turbulence = {2, {{0, 0, 1, 0, 0.1928f}, {1, 0.5996f, 1, 0.008f, 0.5513f}}};

// Bush.
const Shape c_sBushSharedBend = {2, {{0, 0, 0, 0, 0}, {1, 0.1721f, 0, 0, 0}}};
const Shape c_sBushSharedFrequency = {2, {{0, 0, 0, 0, 0}, {1, 0.143f, 0, 0, 0}}};
const Shape c_sBushSharedTurbulence = {2, {{0, 0, 1, 0.0088f, 0.4988f}, {1, 0.1589f, 0, 0, 0}}};
const Shape c_sBushSharedTwist = {2, {{0, 0, 0, 0, 0}, {1, 0.3855f, 0, 0, 0}}};
const Shape c_sBushLevel1Bend = {2, {{0, 0, 0, 0, 0}, {1, 0.1279f, 0, 0, 0}}};
const Shape c_sBushLevel1Frequency = {2, {{0, 0.1306f, 0, 0, 0}, {1, 0.2928f, 0.7999f, -0.6002f, 0.4159f}}};
const Shape c_sBushLevel1Turbulence = {2, {{0, 0, 1, 0, 0.5017f}, {1, 0.4074f, 0.9993f, 0.0367f, 0.12f}}};
const Shape c_sBushLevel2Bend = {2, {{0, 0, 0, 0, 0}, {1, 0.0882f, 0, 0, 0}}};
const Shape c_sBushLevel2Frequency = {2, {{0, 0.1334f, 0, 0, 0}, {1, 0.3989f, 0, 0, 0}}};
const Shape c_sBushLevel2Turbulence = {
    3, {{0, 0, 1, 0, 0.5017f}, {0.6661f, 0.4004f, 1, 0, 0.152f}, {1, 0.2707f, 0.9993f, 0.0367f, 0.12f}}};
const Shape c_sBushLevel3Bend = {2, {{0, 0.0534f, 0, 0, 0}, {1, 0.422f, 1, 0, 0.4959f}}};
const Shape c_sBushLevel3Frequency = {2, {{0, 0.2636f, 0, 0, 0}, {1, 0.59f, 0, 0, 0}}};
const Shape c_sBushOuterTurbulence = {2, {{0, 0, 1, 0, 0.5046f}, {1, 0.738f, 0.9995f, -0.0315f, 0.4203f}}};
const Shape c_sBushLevel4Bend = {2, {{0, 0.0534f, 0, 0, 0}, {1, 0.4614f, 1, 0, 0.4959f}}};
const Shape c_sBushLevel4Frequency = {2, {{0, 0.2816f, 0, 0, 0}, {1, 0.6527f, 0, 0, 0}}};

// Grass and fern.
const Shape c_sLowSharedBend = {2, {{0, 0, 1, 0, 0.45f}, {1, 0.3544f, 1, 0, 0.45f}}};
const Shape c_sLowSharedTurbulence = {2, {{0, 0, 1, 0, 0.45f}, {1, 0.2609f, 1, 0, 0.45f}}};
const Shape c_sLowSharedTwist = {2, {{0, 0, 1, 0, 0.5f}, {1, 1, 0.2425f, 0.9701f, 0.75f}}};
const Shape c_sLowLevel1Bend = {2, {{0, 0, 1, 0, 0.45f}, {1, 0.8393f, 1, 0, 0.45f}}};
const Shape c_sGrassLevel1Frequency = {2, {{0, 0.3629f, 1, 0, 0.25f}, {1, 0.7965f, 1, 0, 0.5f}}};
const Shape c_sGrassLevel1Turbulence = {
    3, {{0, 0.0088f, 1, 0, 0.3305f}, {0.5321f, 0.5428f, 0.9999f, -0.0163f, 0.2686f}, {1, 0.3198f, 1, 0, 0.2227f}}};
const Shape c_sFernLevel1Frequency = {2, {{0, 0.3629f, 1, 0, 0.25f}, {1, 0.8929f, 1, 0, 0.5f}}};
const Shape c_sFernLevel1Turbulence = {2, {{0, 0, 1, 0, 0.45f}, {1, 0.5263f, 1, 0, 0.45f}}};
const Shape c_sGrassFrondBend = {2, {{0, 0, 0, 0, 0}, {1, 0.0071f, 1, 0, 0.5f}}};
const Shape c_sGrassFrondFrequency = {2, {{0, 0.2611f, 1, 0, 0.25f}, {1, 0.5798f, 1, 0, 0.5f}}};
const Shape c_sGrassFrondAmount = {2, {{0, 0, 0, 0, 0}, {1, 0.2365f, 1, 0, 0.5f}}};
const Shape c_sFernFrondBend = {2, {{0, 0, 1, 0, 0.45f}, {1, 0.2228f, 1, 0, 0.45f}}};
const Shape c_sFernFrondFrequency = {2, {{0, 0.2028f, 1, 0, 0.45f}, {1, 0.6166f, 1, 0, 0.45f}}};
const Shape c_sFernFrondAmount = {2, {{0, 0, 1, 0, 0.45f}, {1, 0.1831f, 1, 0, 0.45f}}};

// Palm tree: the shared group, the level sets and the fronds.
const Shape c_sPalmSharedBend = {2, {{0, 0, 0.9999f, 0.0157f, 0.2803f}, {1, 0.269f, 0.9998f, 0.0206f, 0.4289f}}};
const Shape c_sPalmSharedFrequency = {2, {{0, 0, 0, 0, 0}, {1, 0.5926f, 0.9992f, 0.0408f, 0.3242f}}};
const Shape c_sPalmSharedTurbulence = {2, {{0, 0, 1, 0.0088f, 0.4988f}, {1, 0.0663f, 0.9996f, 0.0283f, 0.4669f}}};
const Shape c_sPalmSharedTwist = {2, {{0, 0, 0, 0, 0}, {1, 0.2929f, 0, 0, 0}}};
const Shape c_sPalmPlainBend = {2, {{0, 0, 0.9999f, 0.0103f, 0.4289f}, {1, 0.4278f, 1, 0, 0.4959f}}};
const Shape c_sPalmPlainFrequency = {2, {{0, 0.1146f, 0.9986f, 0.0523f, 0.2514f}, {1, 0.4582f, 0.9998f, 0.0178f, 0.493f}}};
const Shape c_sPalmPlainTurbulence = {2, {{0, 0, 0.9986f, 0.052f, 0.1697f}, {1, 0.5969f, 0.9997f, 0.0264f, 0.5018f}}};
const Shape c_sPalmPlainFlexibility = {2, {{0, 0, 0, 0, 0}, {1, 1.3366f, 0.9978f, 0.0667f, 0.3305f}}};
const Shape c_sPalmFrondBend = {2, {{0, 0, 0, 0, 0}, {1, 0.979f, 1, 0, 0.4959f}}};
const Shape c_sPalmFrondFrequency = {2, {{0, 0.216f, 0.9989f, 0.0459f, 0.1901f}, {1, 0.9344f, 0.9998f, 0.0178f, 0.493f}}};
const Shape c_sPalmFrondTurbulence = {2, {{0, 0, 0.9996f, 0.0268f, 0.3299f}, {1, 1.0198f, 0.9978f, 0.066f, 0.4677f}}};
const Shape c_sPalmFrondFlexibility = {2, {{0, 0, 0, 0, 0}, {1, 2.3742f, 1, -0.0067f, 0.6533f}}};
const Shape c_sPalmFrondsBend = {2, {{0, 0, 1, 0, 0.45f}, {1, 0.7418f, 1, 0, 0.45f}}};
const Shape c_sPalmFrondsFrequency = {2, {{0, 0.2204f, 1, 0, 0.45f}, {1, 0.6215f, 1, 0, 0.45f}}};
const Shape c_sPalmFrondsAmount = {2, {{0, 0, 1, 0, 0.2431f}, {1, 0.5815f, 1, 0, 0.45f}}};
// A palm level without fronds, and one that carries them (Independence follows separately).
const SPresetBranch c_sPalmPlainLevel = {
    {&c_sPalmPlainBend, &c_sPalmPlainFrequency, &c_sPalmPlainTurbulence, &c_sPalmPlainFlexibility}, 3.0f};
const SPresetBranch c_sPalmFrondLevel = {
    {&c_sPalmFrondBend, &c_sPalmFrondFrequency, &c_sPalmFrondTurbulence, &c_sPalmFrondFlexibility}, 3.5f};

// Leaf group 1 by leaf description 0 to 2 (the first is the default set-up's), then leaf group 2 plain (the
// default set-up's), with fruit and with flowers.
const SFanVfxLeafDefaults& c_sDefaultLeaves1 = g_asFanVfxLeafDefaults[0];
const SFanVfxLeafDefaults& c_sDefaultLeaves2 = g_asFanVfxLeafDefaults[1];
const Shape c_sFloppyTurbulence = {2, {{0, 0, 1, 0, 0.45f}, {1, 0.7221f, 1, 0, 0.6387f}}};
const Shape c_sFloppyFlutterFrequency = {2, {{0, 0.1456f, 1, 0, 0.05f}, {1, 0.5372f, 0.9999f, 0.0125f, 0.3502f}}};
const Shape c_sFloppyFlutter = {2, {{0, 0, 0.9996f, 0.029f, 0.1521f}, {1, 0.141f, 0.9998f, 0.0187f, 0.7088f}}};
const Shape c_sNeedleBend = {2, {{0, 0, 0.9998f, 0.0209f, 0.4232f}, {1, 0.5288f, 0.9997f, 0.0239f, 0.7438f}}};
const Shape c_sNeedleTurbulenceFrequency = {
    2, {{0, 0.0273f, 0.9994f, 0.0341f, 0.2571f}, {1, 0.1824f, 0.9997f, 0.0248f, 0.3532f}}};
const Shape c_sNeedleTurbulence = {
    3, {{0, 0, 0.9999f, 0.0166f, 0.2657f}, {0.5554f, 0.3447f, 0.9997f, 0.0236f, 0.187f}, {1, 0.2618f, 0.9992f, 0.0412f, 0.3213f}}};
const Shape c_sNeedleFlutterFrequency = {2, {{0, 0.1237f, 1, 0, 0.0937f}, {1, 0.5503f, 0.9999f, 0.0125f, 0.3502f}}};
const Shape c_sNeedleFlutter = {2, {{0, 0, 0.999f, 0.045f, 0.1959f}, {1, 0.1234f, 0.9998f, 0.0187f, 0.7088f}}};

const SPresetLeafGroup c_asLeafDescriptions[3] = {
    {{&c_sDefaultLeaves1.m_sBend, 1},
     {&c_sDefaultLeaves1.m_sTurbulenceFrequency, 1},
     {&c_sDefaultLeaves1.m_sTurbulence, 1},
     3,
     {&c_sDefaultLeaves1.m_sFlutterFrequency, 1},
     {&c_sDefaultLeaves1.m_sFlutter, 1}},
    {{&c_sDefaultLeaves1.m_sBend, 1},
     {&c_sDefaultLeaves1.m_sTurbulenceFrequency, 1},
     {&c_sFloppyTurbulence, 1},
     3,
     {&c_sFloppyFlutterFrequency, 1},
     {&c_sFloppyFlutter, 1}},
    {{&c_sNeedleBend, 1},
     {&c_sNeedleTurbulenceFrequency, 1},
     {&c_sNeedleTurbulence, 1},
     5,
     {&c_sNeedleFlutterFrequency, 1},
     {&c_sNeedleFlutter, 1}},
};
const SPresetLeafGroup c_sPlainLeaves2 = {{&c_sDefaultLeaves2.m_sBend, 1},
                                          {&c_sDefaultLeaves2.m_sTurbulenceFrequency, 1},
                                          {&c_sDefaultLeaves2.m_sTurbulence, 1},
                                          2,
                                          {&c_sDefaultLeaves2.m_sFlutterFrequency, 1},
                                          {&c_sDefaultLeaves2.m_sFlutter, 1}};
const SPresetLeafGroup c_sFruitLeaves2 = {{&c_sLeafRise, 0.1f}, {&c_sLeafRise, 3},     {&c_sLeafRise, 1}, 2,
                                          {&c_sHalfRise, 0},    {&c_sLeafHump, 0}};
const SPresetLeafGroup c_sFlowerLeaves2 = {{&c_sLeafRise, 0.1f}, {&c_sHalfRise, 0.75f}, {&c_sLeafRise, 1}, 2,
                                           {&c_sHalfRise, 1},    {&c_sLeafHump, 0.5f}};

void WritePresetCurve(CSplineProperty* pCurve, const SPresetCurve& sCurve)
{
    WriteFanShape(pCurve, *sCurve.m_pShape, sCurve.m_fValue);
}

void WritePresetBranch(const SFanVfxBranch& sBranch, const SPresetBranch& sPreset)
{
    CSplineProperty* const apCurves[4] = {sBranch.m_pBend, sBranch.m_pFrequency, sBranch.m_pTurbulence,
                                          sBranch.m_pFlexibility};
    for (int c = 0; c < 4; ++c)
        WriteFanShape(apCurves[c], *sPreset.m_apCurves[c], 1.0f);
    WriteFanValue(sBranch.m_pIndependence, sPreset.m_fIndependence);
}

void WritePresetLeafGroup(const SFanVfxLeafGroup& sGroup, const SPresetLeafGroup& sPreset)
{
    WritePresetCurve(sGroup.m_pBend, sPreset.m_sBend);
    WritePresetCurve(sGroup.m_pTurbulenceFrequency, sPreset.m_sTurbulenceFrequency);
    WritePresetCurve(sGroup.m_pTurbulence, sPreset.m_sTurbulence);
    WriteFanValue(sGroup.m_pTurbulenceIndependence, sPreset.m_fTurbulenceIndependence);
    WritePresetCurve(sGroup.m_pFlutterFrequency, sPreset.m_sFlutterFrequency);
    WritePresetCurve(sGroup.m_pFlutter, sPreset.m_sFlutter);
}

// The generator's wind weight curve for the active wind type; null when its node type names none or the
// property there is no curve.
CSplineProperty* FindWindWeightCurve(const CGenerator& generator)
{
    const int nIndex = generator.m_pTemplateNode->GetWindPropertyIndex();
    const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= vecProperties.size())
        return nullptr;
    OxaProperty* pProperty = vecProperties[static_cast<size_t>(nIndex)];
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

bool HasWindLevelTemplate(const CGenerator* pGenerator)
{
    return pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
           pGenerator->m_pTemplateNode->HasSpineGeometry();
}

// Whether a branch-like generator below another one starts a wind level of its own.
bool StartsOwnWindLevel(const CGenerator& generator, int nModel)
{
    const std::vector<CNode*>& vecNodes = generator.m_vecNodes;
    // An instance without a parent node has nothing to be long against: it decides nothing.
    const bool bLong = std::any_of(vecNodes.begin(), vecNodes.end(), [](const CNode* pNode) {
        const CNode* pParent = pNode != nullptr ? pNode->GetParentNode() : nullptr;
        return pParent != nullptr && pNode->GetLength() > c_fOwnLevelLength * pParent->GetLength();
    });
    if (!bLong || nModel == c_nModelFern)
        return bLong;
    return std::none_of(vecNodes.begin(), vecNodes.end(), [](const CNode* pNode) {
        return pNode != nullptr && pNode->GetBoundingBox().m_vecMin.z < 0.0f;
    });
}
// One preset's numbers.
struct SFanWizardPreset
{
        float m_fResponseTime;
        // The shared group, then levels 1 to 4 (unused by a preset that follows the fronds).
        SPresetBranch m_asBranches[5];
        // Levels 1 to 4 follow the fronds of the model (the palm): the frond-level set where fronds are, the plain
        // set elsewhere.
        bool m_bFrondLevels;
        SPresetFrond m_sFrond;
};

const SFanWizardPreset c_sShadePreset = {
    14.0f,
    {{{&c_sShadeSharedBend, &c_sShadeSharedFrequency, &c_asDefault[0].m_sTurbulence, &c_sTreeSharedTwist}, 0.4f},
     {{&c_sTreeLevel1Bend, &c_sShadeLevel1Frequency, &c_sShadeLevel1Turbulence, &c_asDefault[1].m_sFlexibility}, 2.0f},
     {{&c_sTreeLevel2Bend, &c_sShadeLevel2Frequency, &c_sTreeLevel2Turbulence, &c_asDefault[2].m_sFlexibility}, 2.0f},
     {{&c_asDefault[3].m_sBend, &c_sShadeLevel3Frequency, &c_sShadeLevel3Turbulence, &c_asDefault[3].m_sFlexibility},
      2.5f},
     {{&c_asDefault[4].m_sBend, &c_sShadeLevel4Frequency, &c_sShadeLevel4Turbulence, &c_asDefault[4].m_sFlexibility},
      3.0f}},
    false,
    c_sFrondOff};

const SFanWizardPreset c_sPinePreset = {
    14.0f,
    {{{&c_sPineSharedBend, &c_sPineSharedFrequency, &c_sPineSharedTurbulence, &c_sTreeSharedTwist}, 0.1f},
     {{&c_sTreeLevel1Bend, &c_sPineLevel1Frequency, &c_sPineLevel1Turbulence, &c_asDefault[1].m_sFlexibility}, 2.0f},
     {{&c_sTreeLevel2Bend, &c_sPineLevel2Frequency, &c_sTreeLevel2Turbulence, &c_asDefault[2].m_sFlexibility}, 2.0f},
     {{&c_asDefault[3].m_sBend, &c_sPineLevel3Frequency, &c_sPineLevel3Turbulence, &c_asDefault[3].m_sFlexibility},
      2.5f},
     {{&c_asDefault[4].m_sBend, &c_sPineLevel4Frequency, &c_sPineLevel4Turbulence, &c_asDefault[4].m_sFlexibility},
      3.0f}},
    false,
    c_sFrondOff};

// The default set-up's branch motion, frond motion off.
const SFanWizardPreset c_sOrnamentalPreset = {
    11.0f,
    {{{&c_asDefault[0].m_sBend, &c_asDefault[0].m_sFrequency, &c_asDefault[0].m_sTurbulence,
       &c_asDefault[0].m_sFlexibility},
      0.0f},
     {{&c_asDefault[1].m_sBend, &c_asDefault[1].m_sFrequency, &c_asDefault[1].m_sTurbulence,
       &c_asDefault[1].m_sFlexibility},
      2.0f},
     {{&c_asDefault[2].m_sBend, &c_asDefault[2].m_sFrequency, &c_asDefault[2].m_sTurbulence,
       &c_asDefault[2].m_sFlexibility},
      1.5f},
     {{&c_asDefault[3].m_sBend, &c_asDefault[3].m_sFrequency, &c_asDefault[3].m_sTurbulence,
       &c_asDefault[3].m_sFlexibility},
      3.0f},
     {{&c_asDefault[4].m_sBend, &c_asDefault[4].m_sFrequency, &c_asDefault[4].m_sTurbulence,
       &c_asDefault[4].m_sFlexibility},
      4.0f}},
    false,
    c_sFrondOff};

const SFanWizardPreset c_sPalmPreset = {
    10.0f,
    {{{&c_sPalmSharedBend, &c_sPalmSharedFrequency, &c_sPalmSharedTurbulence, &c_sPalmSharedTwist}, 0.05f}},
    true,
    {{&c_sPalmFrondsBend, 1}, {&c_sPalmFrondsFrequency, 1}, {&c_sPalmFrondsAmount, 1}, 1, 0}};

const SFanWizardPreset c_sBushPreset = {
    10.0f,
    {{{&c_sBushSharedBend, &c_sBushSharedFrequency, &c_sBushSharedTurbulence, &c_sBushSharedTwist}, 0.0f},
     {{&c_sBushLevel1Bend, &c_sBushLevel1Frequency, &c_sBushLevel1Turbulence, &c_sFlatZero}, 1.5f},
     {{&c_sBushLevel2Bend, &c_sBushLevel2Frequency, &c_sBushLevel2Turbulence, &c_sFlatZero}, 2.0f},
     {{&c_sBushLevel3Bend, &c_sBushLevel3Frequency, &c_sBushOuterTurbulence, &c_sFlatZero}, 2.5f},
     {{&c_sBushLevel4Bend, &c_sBushLevel4Frequency, &c_sBushOuterTurbulence, &c_sFlatZero}, 4.0f}},
    false,
    c_sFrondOff};

const SFanWizardPreset c_sGrassPreset = {
    10.0f,
    {{{&c_sLowSharedBend, &c_sQuarterRise, &c_sLowSharedTurbulence, &c_sLowSharedTwist}, 0.15f},
     {{&c_sLowLevel1Bend, &c_sGrassLevel1Frequency, &c_sGrassLevel1Turbulence, &c_sFlatOne}, 0.5f},
     {{&c_sQuarterRise, &c_sHalfRise, &c_sGrassHump, &c_sFlatOne}, 2.0f},
     {{&c_sQuarterRise, &c_sHalfRise, &c_sGrassHump, &c_sFlatOne}, 3.0f},
     {{&c_sQuarterRise, &c_sHalfRise, &c_sGrassHump, &c_sFlatOne}, 4.0f}},
    false,
    {{&c_sGrassFrondBend, 1}, {&c_sGrassFrondFrequency, 1}, {&c_sGrassFrondAmount, 1}, 1, 1}};

const SFanWizardPreset c_sFernPreset = {
    10.0f,
    {{{&c_sLowSharedBend, &c_sQuarterRise, &c_sLowSharedTurbulence, &c_sLowSharedTwist}, 0.15f},
     {{&c_sLowLevel1Bend, &c_sFernLevel1Frequency, &c_sFernLevel1Turbulence, &c_sFlatOne}, 0.5f},
     {{&c_sQuarterRise, &c_sHalfRise, &c_sGrassHump, &c_sFlatOne}, 2.0f},
     {{&c_sQuarterRise, &c_sHalfRise, &c_sGrassHump, &c_sFlatOne}, 3.0f},
     {{&c_sQuarterRise, &c_sHalfRise, &c_sGrassHump, &c_sFlatOne}, 4.0f}},
    false,
    {{&c_sFernFrondBend, 1}, {&c_sFernFrondFrequency, 1}, {&c_sFernFrondAmount, 1}, 1, 0}};

// The levels (1 to 4) that the model's frond generators report as their highest.
void MarkFrondLevels(const CTreeModel& model, bool (&abMarked)[5])
{
    for (const CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr ||
            pGenerator->m_pTemplateNode->GetClassName() != "Frond")
            continue;
        int nHighest = -1;
        for (const CNode* pNode : pGenerator->m_vecNodes)
        {
            if (pNode == nullptr)
                continue;
            float afWind[16] = {};
            int nLevel = -1;
            pNode->GetWindData(afWind, -1, 0, nLevel, false, 0.0f);
            nHighest = std::max(nHighest, nLevel);
        }
        if (nHighest >= 1 && nHighest <= 4)
            abMarked[nHighest] = true;
    }
}

void WriteWizardPreset(CFan& fan, const SFanWizardPreset& sPreset, const SWindWizardAnswers& answers)
{
    WriteFanValue(fan.m_pStrengthResponse, sPreset.m_fResponseTime);
    WriteFanValue(fan.m_pDirectionResponse, sPreset.m_fResponseTime);
    WritePresetBranch(fan.m_asVfxBranches[0], sPreset.m_asBranches[0]);
    if (!sPreset.m_bFrondLevels)
        for (int l = 1; l < 5; ++l)
            WritePresetBranch(fan.m_asVfxBranches[l], sPreset.m_asBranches[l]);
    else
    {
        bool abMarked[5] = {};
        if (fan.GetOwner() != nullptr)
            MarkFrondLevels(*fan.GetOwner(), abMarked);
        for (int l = 1; l < 5; ++l)
        {
            WritePresetBranch(fan.m_asVfxBranches[l], abMarked[l] ? c_sPalmFrondLevel : c_sPalmPlainLevel);
            // Wide, flat fronds would flap on the outer levels.
            if (answers.m_nLeafDescription == c_nLeafWideFlatFronds && l >= 2)
                WriteFanValue(fan.m_asVfxBranches[l].m_pChaos, 0.0f);
        }
    }

    const SFanVfxFrondGroup& sFrond = fan.m_asVfxFrondGroups[0];
    WritePresetCurve(sFrond.m_pBend, sPreset.m_sFrond.m_sBend);
    WritePresetCurve(sFrond.m_pTurbulenceFrequency, sPreset.m_sFrond.m_sTurbulenceFrequency);
    WritePresetCurve(sFrond.m_pTurbulence, sPreset.m_sFrond.m_sTurbulence);
    WriteFanValue(sFrond.m_pTurbulenceIndependence, sPreset.m_sFrond.m_fTurbulenceIndependence);
    WriteFanValue(sFrond.m_pTurbulenceFlexibility, sPreset.m_sFrond.m_fRipple);
}

// The frame every preset runs around its own writes.
void RunWizardPreset(CFan& fan, const SFanWizardPreset& sPreset, const SWindWizardAnswers& answers)
{
    if (answers.m_nWeightsAndLevels == 0)
        fan.ApplyWizardWeightsAndLevels(answers);
    WriteWizardPreset(fan, sPreset, answers);
    fan.ApplyWizardLeafMotion(answers);
    // 5 "Do nothing (my conditions are fine)" writes no setting; a value beyond the list is not an answer.
    if (answers.m_nConditions >= 0 && answers.m_nConditions <= 5)
        fan.ApplyWindConditions(static_cast<unsigned int>(answers.m_nConditions));
    fan.ApplyPresetStyle();
    if (CTreeModel* pModel = fan.GetOwner())
    {
        pModel->m_bFullRecompute = true;
        pModel->Compute();
        pModel->ComputeWindLevelScales();
    }
}
} // namespace

void CFan::ApplyShadeTreePreset(const SWindWizardAnswers& answers)
{
    RunWizardPreset(*this, c_sShadePreset, answers);
}

void CFan::ApplyPineTreePreset(const SWindWizardAnswers& answers)
{
    RunWizardPreset(*this, c_sPinePreset, answers);
}

void CFan::ApplyOrnamentalTreePreset(const SWindWizardAnswers& answers)
{
    RunWizardPreset(*this, c_sOrnamentalPreset, answers);
}

void CFan::ApplyPalmTreePreset(const SWindWizardAnswers& answers)
{
    RunWizardPreset(*this, c_sPalmPreset, answers);
}

void CFan::ApplyBushPreset(const SWindWizardAnswers& answers)
{
    RunWizardPreset(*this, c_sBushPreset, answers);
}

void CFan::ApplyGrassPreset(const SWindWizardAnswers& answers)
{
    RunWizardPreset(*this, c_sGrassPreset, answers);
}

void CFan::ApplyFernPreset(const SWindWizardAnswers& answers)
{
    RunWizardPreset(*this, c_sFernPreset, answers);
}

void CFan::ApplyWizardWeightsAndLevels(const SWindWizardAnswers& answers)
{
    if (m_pOwner == nullptr)
        return;
    CTreeModel& model = *m_pOwner;
    model.RefreshWindProperties();
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (!HasWindLevelTemplate(pGenerator))
            continue;
        std::vector<CGenerator*> vecAncestors;
        model.GetAncestorGenerators(pGenerator, vecAncestors);
        const bool bBranchAbove = std::any_of(vecAncestors.begin(), vecAncestors.end(), HasWindLevelTemplate);
        const bool bOn = bBranchAbove ? StartsOwnWindLevel(*pGenerator, answers.m_nModel)
                                      : answers.m_nModel == c_nModelGrass || answers.m_nModel == c_nModelFern;
        pGenerator->m_pTemplateNode->SetWindEnabled(bOn, pGenerator->GetDerivedProperties());
        if (!bOn)
            continue;
        if (CSplineProperty* pWeight = FindWindWeightCurve(*pGenerator))
        {
            RefillFanProfile(pWeight, g_sFanRisingLine);
            pWeight->SetValue(1.0f);
        }
    }
}

void CFan::ApplyWizardLeafMotion(const SWindWizardAnswers& answers)
{
    bool bFruit = false;
    bool bFlowers = false;
    if (m_pOwner != nullptr)
    {
        ForEachClassifiedWindGenerator(*m_pOwner, answers, [&](CGenerator& generator, int nClass) {
            // Leaves stay in leaf group 1; fruit, flowers and stationary objects move to leaf group 2.
            generator.m_pTemplateNode->SetupWindDefaults(generator.GetDerivedProperties(), nClass > 0 ? 1 : 0, true);
            bFruit = bFruit || nClass == c_nClassFruit;
            bFlowers = bFlowers || nClass == c_nClassFlowers;
            if (nClass == c_nClassStationary)
                if (CSplineProperty* pWeight = FindWindWeightCurve(generator))
                    pWeight->SetValue(0.0f);
        });
    }

    // Leaf group 2 takes the fruit column (fruit wins), else the flower column, else with leaves 0 to 2 the plain
    // one. Only the column that stands is written, so that running the wizard again changes nothing.
    const int nLeaves = answers.m_nLeafDescription;
    const bool bLeafDescribed = nLeaves >= 0 && nLeaves < static_cast<int>(std::size(c_asLeafDescriptions));
    if (bLeafDescribed)
        WritePresetLeafGroup(m_asVfxLeafGroups[0], c_asLeafDescriptions[nLeaves]);
    if (bFruit)
        WritePresetLeafGroup(m_asVfxLeafGroups[1], c_sFruitLeaves2);
    else if (bFlowers)
        WritePresetLeafGroup(m_asVfxLeafGroups[1], c_sFlowerLeaves2);
    else if (bLeafDescribed)
        WritePresetLeafGroup(m_asVfxLeafGroups[1], c_sPlainLeaves2);

    if (m_pOwner == nullptr)
        return;
    for (CGenerator* pFrond : m_pOwner->m_vecGenerators)
    {
        if (pFrond == nullptr || pFrond->m_pTemplateNode == nullptr || !pFrond->m_pTemplateNode->IsFrondType())
            continue;
        std::vector<CGenerator*> vecParents;
        m_pOwner->GetParentGenerators(pFrond, vecParents);
        CGenerator* pParent = vecParents.empty() ? nullptr : vecParents.front();
        if (pParent == nullptr || pParent->m_pTemplateNode == nullptr)
            continue;
        pFrond->m_pTemplateNode->ApplyWindPreset(pFrond->GetDerivedProperties(),
                                                 pParent->m_pTemplateNode->HasMeshSkin(pParent),
                                                 nLeaves == c_nLeafWideFlatFronds);
    }
}
