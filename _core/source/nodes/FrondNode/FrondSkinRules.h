#pragma once
// The small rules the frond's blade and mesh builders share: the wind type's three properties, colour bytes,
// the fallback rib point, the turn of a vertex frame toward a target normal and the emptying of a skin.
#include "nodes/FrondNode/FrondNodeTemplate.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace FrondSkinRules
{
inline OxaVec3 RibNormalized(const OxaVec3& v)
{
    const float f = v.Length();
    return f > 0.0f ? v / f : OxaVec3(0.0f, 0.0f, 0.0f);
}

// The three wind properties (weight, cross, boost) of a wind type.
inline void WindRecords(int nWindType, int& nWeight, int& nCross, int& nBoost)
{
    if (nWindType >= 0 && nWindType <= 5)
    {
        nWeight = eFrondRecordWindLegacyUE4ZelmoWeight;
        nCross = eFrondRecordWindLegacyUE4ZelmoCross;
        nBoost = eFrondRecordWindLegacyUE4ZelmoBoost;
    }
    else if (nWindType == 6)
    {
        nWeight = eFrondRecordWindGamesWeight;
        nCross = eFrondRecordWindGamesCross;
        nBoost = eFrondRecordWindGamesBoost;
    }
    else if (nWindType == 7)
    {
        nWeight = eFrondRecordWindVFXWeight;
        nCross = eFrondRecordWindVFXCross;
        nBoost = eFrondRecordWindVFXBoost;
    }
    else if (nWindType == 8)
    {
        nWeight = eFrondRecordWindLumberyardWeight;
        nCross = eFrondRecordWindLumberyardCross;
        nBoost = eFrondRecordWindBoost;
    }
    else
    {
        nWeight = eFrondRecordWindAmount;
        nCross = eFrondRecordWindCross;
        nBoost = eFrondRecordWindBoost;
    }
}

inline uint8_t ColorByte(float f)
{
    return static_cast<uint8_t>(static_cast<int>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f));
}

// The fallback point of a rib that yields none: identity frame, origin, parameter 0, and zero wind except
// under the active window's games or effects wind, whose defaults hold the packed up direction.
inline void FallbackRibPoint(SFrameVertex& s)
{
    s.m_vecAxisA = OxaVec3(1.0f, 0.0f, 0.0f);
    s.m_vecAxisB = OxaVec3(0.0f, 1.0f, 0.0f);
    s.m_vecAxisC = OxaVec3(0.0f, 0.0f, 1.0f);
    s.m_vecPosition = OxaVec3(0.0f, 0.0f, 0.0f);
    s.m_fT = 0.0f;
    s.m_afLerped[0] = s.m_afLerped[1] = s.m_afLerped[2] = 0.0f;
    std::fill(std::begin(s.m_aWindData), std::end(s.m_aWindData), 0.0f);
    const int nActive = g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9;
    constexpr float c_fUp = 50.5099f;
    if (nActive == 6)
    {
        s.m_aWindData[8] = c_fUp;
        s.m_aWindData[9] = c_fUp;
    }
    else if (nActive == 7)
    {
        const float af[12] = {0.0001f, c_fUp, 0.0f, 0.0001f, c_fUp, 0.0f, 0.0001f, c_fUp, 0.0f, 0.0001f, c_fUp, 0.0f};
        std::copy(std::begin(af), std::end(af), s.m_aWindData);
    }
}

// Turns normal, binormal and tangent together by the direct rotation from the normal onto vecTarget.
inline void TurnVertexFrame(SSkinVertex& v, const OxaVec3& vecTarget)
{
    const OxaVec3 n = v.in_vNormal.GetXYZ();
    if (n == vecTarget)
        return;
    OxaMatrix3 mat = OxaMatrix3::FromColumns(n, v.in_vBinormal.GetXYZ(), v.in_vTangent);
    RotateFrameTowards(n, vecTarget, mat);
    v.in_vNormal.SetXYZ(mat.GetColumn(0));
    v.in_vBinormal.SetXYZ(mat.GetColumn(1));
    v.in_vTangent = mat.GetColumn(2);
}

inline void EmptySkin(CSkin& skin)
{
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
}
} // namespace FrondSkinRules
