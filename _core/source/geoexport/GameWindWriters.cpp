/*
 * Turns the games block of a wind configuration into the wind tables of two formats, and the
 * export settings into the billboard table. Both FillWindConfig functions run the same template
 * and differ in the SWindScaling they pass; gv9 then adds the current strength. All scaling
 * happens while filling, so the WriteTable functions emit the members as they stand, and the order
 * of their calls is the file layout.
 */
#include "geoexport/GameWindWriters.h"

#include "geometry/ExportSettings.h"
#include "wind/WindConfig.h"

namespace GrovanithDataBuffer
{
namespace SharedRecords
{
namespace
{
// A curve copied as stored, without arithmetic on its samples.
void SetCurve(std::vector<float>& vecTarget, const float (&afSource)[20])
{
    vecTarget.assign(std::begin(afSource), std::end(afSource));
}

// Takes the base class so that it serves the common writers of both formats; the extra gv9
// strength is not reachable here and is set by that format's FillWindConfig.
void FillCommon(CWindCommonWriterBase& cWriter, const SWindCommon& sCommon)
{
    cWriter.m_fStrengthResponse = sCommon.StrengthResponse;
    cWriter.m_fDirectionResponse = sCommon.DirectionResponse;
    cWriter.m_fGustFrequency = sCommon.GustFrequency;
    cWriter.m_fGustStrengthMin = sCommon.GustStrengthMin;
    cWriter.m_fGustStrengthMax = sCommon.GustStrengthMax;
    cWriter.m_fGustDurationMin = sCommon.GustDurationMin;
    cWriter.m_fGustDurationMax = sCommon.GustDurationMax;
    cWriter.m_fGustRiseScalar = sCommon.GustRiseScalar;
    cWriter.m_fGustFallScalar = sCommon.GustFallScalar;
}

// The factors of one format: bend and oscillation (and the ripple's planar and directional) always scale with
// the export; the speeds, independences and shimmer differ between the formats.
struct SWindScaling
{
        float fLength;       // bend, oscillation, planar, directional
        float fSpeed;        // every speed curve
        float fIndependence; // every independence
        // True divides the shimmer by the export scale, false stores it unchanged.
        bool bShimmerByScale;
};

// The independence comes as its own argument because the games block keeps it beside the branch,
// not inside it. Turbulence and flexibility are copied unscaled in both formats.
void FillBranch(CWindBranchWriter& cWriter, const SWindGamesBranch& sBranch, float fIndependence,
                const SWindScaling& sScaling)
{
    SetScaledCurve(cWriter.m_vecBend, sBranch.Bend, sScaling.fLength);
    SetScaledCurve(cWriter.m_vecOscillation, sBranch.Oscillation, sScaling.fLength);
    SetScaledCurve(cWriter.m_vecSpeed, sBranch.Speed, sScaling.fSpeed);
    SetCurve(cWriter.m_vecTurbulence, sBranch.Turbulence);
    SetCurve(cWriter.m_vecFlexibility, sBranch.Flexibility);
    cWriter.m_fIndependence = fIndependence * sScaling.fIndependence;
}

// A template because the set-up writers of the two formats are separate instantiations with no
// common base that holds these members.
template <class TWriter>
void FillWindSetUp(TWriter& cWriter, const SWindGamesParams& sGames, float fExportScale, const SWindScaling& sScaling)
{
    FillCommon(cWriter.m_sCommon, sGames.Common);
    FillBranch(cWriter.m_sShared, sGames.Shared, sGames.SharedIndependence, sScaling);
    FillBranch(cWriter.m_sBranch1, sGames.Branch1, sGames.Branch1Independence, sScaling);
    FillBranch(cWriter.m_sBranch2, sGames.Branch2, sGames.Branch2Independence, sScaling);
    CWindRippleWriter& cRipple = cWriter.m_sRipple;
    SetScaledCurve(cRipple.m_vecPlanar, sGames.Ripple.Planar, sScaling.fLength);
    SetScaledCurve(cRipple.m_vecDirectional, sGames.Ripple.Directional, sScaling.fLength);
    SetScaledCurve(cRipple.m_vecSpeed, sGames.Ripple.Speed, sScaling.fSpeed);
    SetCurve(cRipple.m_vecFlexibility, sGames.Ripple.Flexibility);
    // The scale must not be 0 where it divides: a shimmer of 3 at scale 2 is stored as 1.5.
    cRipple.m_fShimmer = sScaling.bShimmerByScale ? sGames.Shimmer / fExportScale : sGames.Shimmer;
    cRipple.m_fIndependence = sGames.RippleIndependence * sScaling.fIndependence;
    cWriter.m_fHeightStart = sGames.HeightStart;
    cWriter.m_fStretchLimit1 = sGames.StretchLimit[0];
    cWriter.m_fStretchLimit2 = sGames.StretchLimit[1];
    cWriter.m_bSharedEnabled = sGames.SharedEnabled;
    cWriter.m_bBranch1Enabled = sGames.Branch1Enabled;
    cWriter.m_bBranch2Enabled = sGames.Branch2Enabled;
    cWriter.m_bRippleEnabled = sGames.RippleEnabled;
    cWriter.m_bShimmerEnabled = sGames.ShimmerEnabled;
}
} // namespace

void CWindCommonWriterBase::WriteCommonEntries()
{
    AddValue(m_fStrengthResponse);
    AddValue(m_fDirectionResponse);
    // Entries 3 to 5 stay zero, which puts the gust values at entries 6 to 12.
    AddEmptyEntry();
    AddEmptyEntry();
    AddEmptyEntry();
    AddValue(m_fGustFrequency);
    AddValue(m_fGustStrengthMin);
    AddValue(m_fGustStrengthMax);
    AddValue(m_fGustDurationMin);
    AddValue(m_fGustDurationMax);
    AddValue(m_fGustRiseScalar);
    AddValue(m_fGustFallScalar);
}

void CWindBranchWriter::WriteTable()
{
    // A filled curve takes 84 bytes, a count word and 20 floats. One that was not filled is
    // written with count 0, not as 20 zeros.
    AddVector(m_vecBend);
    AddVector(m_vecOscillation);
    AddVector(m_vecSpeed);
    AddVector(m_vecTurbulence);
    AddVector(m_vecFlexibility);
    AddValue(m_fIndependence);
}

void CWindRippleWriter::WriteTable()
{
    AddVector(m_vecPlanar);
    AddVector(m_vecDirectional);
    AddVector(m_vecSpeed);
    AddVector(m_vecFlexibility);
    AddValue(m_fShimmer);
    AddValue(m_fIndependence);
}

void CBillboardInfoWriter::WriteTable()
{
    // Each bool is one byte padded to four, so the count lands 8 bytes into the table's data.
    AddValue(m_bBillboards);
    AddValue(m_bTopDown);
    AddValue(m_uiCount);
}

void SetScaledCurve(std::vector<float>& vecTarget, const float (&afSource)[20], float fFactor)
{
    // Sizes the target before the indexed writes below, since a new writer's curve is empty.
    vecTarget.resize(20);
    for (size_t i = 0; i < 20; ++i)
        vecTarget[i] = afSource[i] * fFactor;
}

void FillBillboardInfo(CBillboardInfoWriter& cWriter, const SExportSettings& sSettings)
{
    // The flag and count are held back unless a billboard level is chosen: GroupingLod 1 with a
    // BillboardCount of 8 gives false, false and 0.
    const bool bBillboards = sSettings.GroupingLod == 2 || sSettings.GroupingLod == 3;
    cWriter.m_bBillboards = bBillboards;
    cWriter.m_bTopDown = bBillboards && sSettings.BillboardTopDown;
    cWriter.m_uiCount = bBillboards ? uint32_t(sSettings.BillboardCount) : 0u;
}
} // namespace SharedRecords

void GrovanithSDK::CWindConfigCommonWriter::WriteTable()
{
    WriteCommonEntries();
}

void GameEngine9::CWindConfigCommonWriter::WriteTable()
{
    WriteCommonEntries();
    // Entries 13 to 15 are zero and the strength is entry 16. The shared twelve come first, so
    // they keep the same positions in both formats.
    AddEmptyEntry();
    AddEmptyEntry();
    AddEmptyEntry();
    AddValue(m_fCurrentStrength);
}

void GrovanithSDK::FillWindConfig(CWindConfigSDKWriter& cWriter, const SWindConfig& sWind, float fExportScale)
{
    // Lengths, speeds and independences all take the export scale: at scale 2 a speed of 3 is
    // stored as 6.
    SharedRecords::FillWindSetUp(cWriter, sWind.Games, fExportScale, {fExportScale, fExportScale, fExportScale, true});
}

void GameEngine9::FillWindConfig(CWindConfigSDKWriter& cWriter, const SWindConfig& sWind, float fExportScale)
{
    // Speeds ignore the export scale here: a speed of 3 is stored as about 0.3 at whatever scale.
    SharedRecords::FillWindSetUp(cWriter, sWind.Games, fExportScale, {fExportScale, 0.1f, 1.0f, false});
    cWriter.m_sCommon.m_fCurrentStrength = sWind.State.Strength;
}
} // namespace GrovanithDataBuffer
