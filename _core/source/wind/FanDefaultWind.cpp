// The default visual-effects wind of the wind object: what a new model and "Wind Commands:Reset to defaults"
// give the visual-effects mode.
#include "wind/Fan.h"

#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "wind/FanDefaults.h"

#include <cfloat>

const SFanVfxBranchDefaults g_asFanVfxBranchDefaults[5] = {
    {{2, {{0, 0, 0.9999f, 0.0157f, 0.2803f}, {1, 0.1147f, 0.9998f, 0.0206f, 0.4289f}}},
     {2, {{0, 0, 0, 0, 0}, {1, 0.3281f, 0, 0, 0}}},
     {2, {{0, 0, 1, 0.0088f, 0.4988f}, {1, 0.1942f, 0.9996f, 0.0283f, 0.4669f}}},
     {2, {{0, 0, 0, 0, 0}, {1, 0.7955f, 0, 0, 0}}},
     0.0f},
    {{2, {{0, 0, 0.9999f, 0.0103f, 0.4289f}, {1, 0.1148f, 1, 0, 0.4959f}}},
     {2, {{0, 0, 0.9986f, 0.0523f, 0.2514f}, {1, 0.3083f, 0.9998f, 0.0178f, 0.493f}}},
     {2, {{0, 0, 0.9986f, 0.052f, 0.1697f}, {1, 0.1384f, 0.9997f, 0.0264f, 0.5018f}}},
     {2, {{0, 0, 0, 0, 0}, {1, 0.2653f, 0, 0, 0}}},
     2.0f},
    {{2, {{0, 0, 0, 0, 0}, {1, 0.3221f, 1, 0, 0.4959f}}},
     {2, {{0, 0, 0.9989f, 0.0459f, 0.1901f}, {1, 0.2995f, 0.9998f, 0.0178f, 0.493f}}},
     {2, {{0, 0.0529f, 0.9986f, 0.052f, 0.1697f}, {1, 0.4504f, 0.9978f, 0.066f, 0.4677f}}},
     {2, {{0, 0, 0, 0, 0}, {1, 0.3527f, 0, 0, 0}}},
     1.5f},
    {{2, {{0, 0, 0.9996f, 0.0267f, 0.4961f}, {1, 0.2559f, 1, 0, 0.4959f}}},
     {2, {{0, 0.2111f, 0, 0, 0}, {1, 0.6426f, 0, 0, 0}}},
     {2, {{0, 0, 1, 0, 0.1928f}, {1, 0.5996f, 1, 0.008f, 0.5513f}}},
     {2, {{0, 0, 0, 0, 0}, {1, 0.3703f, 0, 0, 0}}},
     3.0f},
    {{2, {{0, 0, 0.9996f, 0.0267f, 0.4961f}, {1, 0.6615f, 1, 0, 0.4959f}}},
     {2, {{0, 0.2378f, 0, 0, 0}, {1, 0.8147f, 0, 0, 0}}},
     {2, {{0, 0, 0.9998f, -0.0201f, 0.2191f}, {1, 0.5996f, 1, 0.008f, 0.5513f}}},
     {2, {{0, 0, 0, 0, 0}, {1, 0.3968f, 0, 0, 0}}},
     4.0f},
};

const SFanVfxLeafDefaults g_asFanVfxLeafDefaults[2] = {
    {{2, {{0, 0, 1, 0.0084f, 0.528f}, {1, 0.6787f, 0.9997f, 0.0239f, 0.7438f}}},
     {2, {{0, 0.0273f, 0.9994f, 0.0341f, 0.2571f}, {1, 0.2131f, 0.9997f, 0.0248f, 0.3532f}}},
     {2, {{0, 0, 1, 0, 0.45f}, {1, 0.9161f, 1, 0, 0.6387f}}},
     3.0f,
     0.25f,
     {2, {{0, 0.0886f, 1, 0, 0.05f}, {1, 0.7474f, 0.9999f, 0.0125f, 0.3502f}}},
     {2, {{0, 0, 1, 0, 0.1287f}, {1, 0.2248f, 0.9998f, 0.0187f, 0.7088f}}}},
    {{2, {{0, 1, 1, 0, 0}, {1, 1, 1, 0, 0}}},
     {2, {{0, 0.5f, 1, 0, 0.25f}, {1, 1, 1, 0, 0.5f}}},
     {2, {{0, 0, 1, 0, 0}, {1, 1, 1, 0, 0.5f}}},
     2.0f,
     0.25f,
     {2, {{0, 0.5f, 1, 0, 0.25f}, {1, 1, 1, 0, 0.5f}}},
     {3, {{0, 0, 1, 0, 0.05f}, {0.5f, 1, 1, 0, 0.25f}, {1, 0.75f, 1, 0, 0.25f}}}},
};


void CFan::ApplyDefaultWind()
{
    WriteFanValue(m_pVfxQuality, 0.0f); // "Production"
    WriteFanValue(m_pStrengthResponse, 11.0f);
    WriteFanValue(m_pDirectionResponse, 11.0f);

    for (OxaProperty* pScalar : {m_pVfxBranchBend, m_pVfxBranchFrequency, m_pVfxBranchFlexibility,
                                 m_pVfxBranchTurbulence, m_pVfxBranchIndependence, m_pVfxBranchChaos})
        WriteFanValue(pScalar, 1.0f);

    for (int i = 0; i < 5; ++i)
    {
        const SFanVfxBranch& sBranch = m_asVfxBranches[i];
        const SFanVfxBranchDefaults& sDefaults = g_asFanVfxBranchDefaults[i];
        WriteFanShape(sBranch.m_pBend, sDefaults.m_sBend, 1.0f);
        WriteFanShape(sBranch.m_pFrequency, sDefaults.m_sFrequency, 1.0f);
        WriteFanShape(sBranch.m_pTurbulence, sDefaults.m_sTurbulence, 1.0f);
        WriteFanShape(sBranch.m_pFlexibility, sDefaults.m_sFlexibility, 1.0f);
        WriteFanValue(sBranch.m_pIndependence, sDefaults.m_fIndependence);
    }
    // The ranges follow the values, so that nothing stored is clamped again.
    for (const SFanVfxBranch& sBranch : m_asVfxBranches)
    {
        WriteFanValue(sBranch.m_pChaos, 1.0f);
        sBranch.m_pChaos->SetClamp(0.0f, 1.0f);
        sBranch.m_pIndependence->SetClamp(0.0f, FLT_MAX);
    }

    const SFanVfxFrondGroup& sFrond = m_asVfxFrondGroups[0];
    WriteFanCurveInPlace(sFrond.m_pBend, 1.0f, g_sFanRisingLine);
    WriteFanCurveInPlace(sFrond.m_pTurbulenceFrequency, 1.0f, g_sFanRisingLine);
    WriteFanCurveInPlace(sFrond.m_pTurbulence, 1.5f, g_sFanRisingLine);
    WriteFanValue(sFrond.m_pTurbulenceIndependence, 2.0f);
    WriteFanValue(sFrond.m_pTurbulenceFlexibility, 0.0f);

    WriteFanValue(m_pVfxLeafRotation, 1.0f);
    WriteFanValue(m_pVfxLeafFrequency, 1.0f);
    WriteFanValue(m_pVfxLeafIndependence, 1.0f);
    for (int g = 0; g < 2; ++g)
    {
        const SFanVfxLeafGroup& sLeaf = m_asVfxLeafGroups[g];
        const SFanVfxLeafDefaults& sDefaults = g_asFanVfxLeafDefaults[g];
        WriteFanShape(sLeaf.m_pBend, sDefaults.m_sBend, 1.0f);
        WriteFanShape(sLeaf.m_pTurbulenceFrequency, sDefaults.m_sTurbulenceFrequency, 1.0f);
        WriteFanShape(sLeaf.m_pTurbulence, sDefaults.m_sTurbulence, 1.0f);
        WriteFanValue(sLeaf.m_pTurbulenceIndependence, sDefaults.m_fTurbulenceIndependence);
        WriteFanValue(sLeaf.m_pShimmer, sDefaults.m_fShimmer);
        WriteFanShape(sLeaf.m_pFlutterFrequency, sDefaults.m_sFlutterFrequency, 1.0f);
        WriteFanShape(sLeaf.m_pFlutter, sDefaults.m_sFlutter, 1.0f);
    }
}
