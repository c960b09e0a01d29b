#pragma once

// The wind-configuration and billboard-information tables of the runtime-SDK (gvsdk) and generation 9 (gv9)
// formats. The two formats share every table but the common wind settings, whose gv9 form carries four more
// entries; the branch, ripple and billboard tables have one definition that both namespaces name.

#include "geoexport/GrovanithDataBuffer.h"

#include <cstdint>
#include <vector>

struct SExportSettings;
struct SWindConfig;

namespace GrovanithDataBuffer
{
namespace SharedRecords
{
// Response times and gusts, the entries both formats write.
class CWindCommonWriterBase : public CTableWriter
{
    public:
        float m_fStrengthResponse = 0.0f;
        float m_fDirectionResponse = 0.0f;
        float m_fGustFrequency = 0.0f; // 0 while gusting is off
        float m_fGustStrengthMin = 0.0f;
        float m_fGustStrengthMax = 0.0f;
        float m_fGustDurationMin = 0.0f;
        float m_fGustDurationMax = 0.0f;
        float m_fGustRiseScalar = 0.0f;
        float m_fGustFallScalar = 0.0f;

    protected:
        // The twelve entries of the gvsdk table; gv9 continues after them.
        void WriteCommonEntries();
};

// One branch-motion level: five curves of 20 samples and its independence.
class CWindBranchWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        std::vector<float> m_vecBend;
        std::vector<float> m_vecOscillation;
        std::vector<float> m_vecSpeed;
        std::vector<float> m_vecTurbulence;
        std::vector<float> m_vecFlexibility;
        float m_fIndependence = 0.0f;
};

// The leaf ripple: four curves of 20 samples, shimmer and independence.
class CWindRippleWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        std::vector<float> m_vecPlanar;
        std::vector<float> m_vecDirectional;
        std::vector<float> m_vecSpeed;
        std::vector<float> m_vecFlexibility;
        float m_fShimmer = 0.0f;
        float m_fIndependence = 0.0f;
};

// The wind set-up: the common settings, three branch-motion levels, the ripple, then the values and flags
// of the whole tree. Entries the runtime reserves without a value from the modeller are zero.
template <class TCommonWriter>
class TWindConfigSDKWriter : public CTableWriter
{
    public:
        using CBranchWriter = CWindBranchWriter;
        using CRippleWriter = CWindRippleWriter;

        void WriteTable() override
        {
            AddTable(m_sCommon);
            AddTable(m_sShared);
            AddTable(m_sBranch1);
            AddTable(m_sBranch2);
            AddTable(m_sRipple);
            for (int i = 6; i <= 10; ++i)
                AddEmptyEntry();
            AddValue(m_fHeightStart);
            AddValue(m_fStretchLimit1);
            AddValue(m_fStretchLimit2);
            AddEmptyEntry();
            AddEmptyEntry();
            AddValue(m_bSharedEnabled);
            AddValue(m_bBranch1Enabled);
            AddValue(m_bBranch2Enabled);
            AddValue(m_bRippleEnabled);
            AddValue(m_bShimmerEnabled);
        }

        TCommonWriter m_sCommon;
        CBranchWriter m_sShared;
        CBranchWriter m_sBranch1;
        CBranchWriter m_sBranch2;
        CRippleWriter m_sRipple;
        float m_fHeightStart = 0.0f;
        float m_fStretchLimit1 = 0.0f;
        float m_fStretchLimit2 = 0.0f;
        bool m_bSharedEnabled = false;
        bool m_bBranch1Enabled = false;
        bool m_bBranch2Enabled = false;
        bool m_bRippleEnabled = false;
        bool m_bShimmerEnabled = false;
};

// Whether the file holds a billboard level of detail, with a top-down image, and how many images around.
class CBillboardInfoWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        bool m_bBillboards = false;
        bool m_bTopDown = false;
        uint32_t m_uiCount = 0;
};

// A curve of exactly 20 samples: the source's samples times the factor.
void SetScaledCurve(std::vector<float>& vecTarget, const float (&afSource)[20], float fFactor);
// The billboard information of an export: with "GroupingLod" 2 or 3 (a billboard level is rendered) true,
// "BillboardTopDown" and "BillboardCount"; otherwise false, false, 0.
void FillBillboardInfo(CBillboardInfoWriter& cWriter, const SExportSettings& sSettings);
} // namespace SharedRecords

namespace GrovanithSDK
{
class CWindConfigCommonWriter : public SharedRecords::CWindCommonWriterBase
{
    public:
        void WriteTable() override;
};
using CWindConfigSDKWriter = SharedRecords::TWindConfigSDKWriter<CWindConfigCommonWriter>;
using SharedRecords::CBillboardInfoWriter;
// Fills the wind set-up from the games wind block: lengths (bend, oscillation, speed, planar, directional,
// independences) times the export scale, the shimmer divided by it.
void FillWindConfig(CWindConfigSDKWriter& cWriter, const SWindConfig& sWind, float fExportScale);
} // namespace GrovanithSDK

namespace GameEngine9
{
class CWindConfigCommonWriter : public SharedRecords::CWindCommonWriterBase
{
    public:
        void WriteTable() override;

        float m_fCurrentStrength = 0.0f; // the simulation's strength without gusts at the export
};
using CWindConfigSDKWriter = SharedRecords::TWindConfigSDKWriter<CWindConfigCommonWriter>;
using SharedRecords::CBillboardInfoWriter;
// Fills the wind set-up from the games wind block: bend, oscillation, planar and directional times the
// export scale, speeds times 0.1, shimmer and independences as stored, and the simulation's current strength.
void FillWindConfig(CWindConfigSDKWriter& cWriter, const SWindConfig& sWind, float fExportScale);
} // namespace GameEngine9
} // namespace GrovanithDataBuffer
