// The decal node type: identity, the records the shared surface-mesh behaviours read, the property-bar tabs,
// the size answers and the growth wizard's defaults.
#include "nodes/DecalNode/DecalNode.h"

#include "generators/Generator.h"
#include "nodes/core/PresetCurves.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <numbers>

namespace
{
constexpr SGuid c_guidDecalClass = SGuid::FromWords(0x46DBA863A350DF68ull, 0x49245F9825262580ull);
constexpr SGuid c_guidDecalType = SGuid::FromWords(0x4EE5E911C699EC58ull, 0xE829340B0FA000B7ull);

constexpr SSurfaceMeshRecords c_sDecalRecords = {
    eDecalRecordMeshMaterial,
    eDecalRecordMeshMeshLODOffset,
    eDecalRecordMeshResolution,
    eDecalRecordDynamicLODWeight,
    eDecalRecordDynamicLODMeshIndex,
    eDecalRecordGrowthSpeedScale,
    eDecalRecordGrowthTimingStartPercent,
    eDecalRecordGrowthTimingStyle,
    eDecalRecordGrowthTimingOffset,
    eDecalRecordGrowthTransitionsSize,
    eDecalRecordGrowthTransitionsHeight,
    eDecalRecordCollisionStyle,
    eDecalRecordCollisionWeight,
    eDecalRecordCollisionPivotThreshold,
    eDecalRecordCollisionSphereThreshold,
    eDecalRecordShadePruningStyle,
    eDecalRecordShadePruningThreshold,
    eDecalRecordSeasonStartOffset,
    eDecalRecordSeasonTimeScale,
    eDecalRecordSeasonDropTime,
};
} // namespace

CDecalNode::~CDecalNode() = default;

SGuid CDecalNode::GetClassGuid() const
{
    return c_guidDecalClass;
}

std::string CDecalNode::GetClassName() const
{
    return "Decal";
}

std::string CDecalNode::GetDisplayName() const
{
    return "Decal";
}

SGuid CDecalNode::GetTypeGuid() const
{
    return c_guidDecalType;
}

OxaVec4 CDecalNode::GetTypeColor() const
{
    return OxaVec4(171.0f / 255.0f, 136.0f / 255.0f, 13.0f / 255.0f, 1.0f);
}

const char* CDecalNode::GetGeneratorIconPath()
{
    return "/../app_data/generator_decal_node.tga";
}

void CDecalNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    static CNodeTypeIcon s_icon(GetGeneratorIconPath());
    s_icon.Bind();
}

const SSurfaceMeshRecords& CDecalNode::GetSurfaceRecords() const
{
    return c_sDecalRecords;
}

void CDecalNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    if (g_pSysApp != nullptr && g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Mesh", "Mesh:|Decal:", "", ""});
    vecGroups.push_back({"Decal", "Decal:", "", ""});
    vecGroups.push_back({"Material", "Material:", "", ""});
    vecGroups.push_back({"Animation", "Growth:", "", ""});
    vecGroups.push_back({"LOD", "Dynamic LOD:", "", ""});
    vecGroups.push_back({"Post", "Post:", "", ""});
}

float CDecalNode::GetGeometrySize() const
{
    const float r = 0.5f * m_fSize;
    return std::numbers::pi_v<float> * r * r;
}

float CDecalNode::GetGenerationWeight(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return 1.0f;
}

OxaMatrix3 CDecalNode::GetFrame(int /*nVertex*/) const
{
    return m_matFrame;
}

void CDecalNode::SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace, int /*nLevel*/)
{
    for (const char* szName : {"Growth:Speed scale", "Growth:Transitions:Size", "Growth:Timing:Start %",
                               "Growth:Timing:Offset", "Growth:Transitions:Height"})
        if (CSplineProperty* pCurve = FindPresetCurve(vecProperties, szName))
            SetPresetSingleParentCurveFlatOne(*pCurve);
    const std::initializer_list<SPresetCurvePoint> lstRising = {{0, 0, 1, 0, 0.45f}, {1, 1, 1, 0, 0.45f}};
    const float a[] = {0.25f, 0.05f, 0.1f, 10.0f};
    struct SGrowthDefault
    {
            const char* szName;
            const float* pValue;
            const float* pVariance;
            bool bRisingProfile;
    };
    const SGrowthDefault asDefaults[] = {
        {"Growth:Speed scale", &a[0], &a[1], true},     {"Growth:Transitions:Size", nullptr, nullptr, true},
        {"Growth:Timing:Start %", &a[2], &a[1], false}, {"Growth:Timing:Offset", &a[3], &a[3], false},
        {"Growth:Transitions:Height", nullptr, nullptr, true},
    };
    for (const SGrowthDefault& s : asDefaults)
    {
        CSplineProperty* pCurve = FindPresetCurve(vecProperties, s.szName);
        if (pCurve == nullptr)
            continue;
        WritePresetValues(pCurve, s.pValue, s.pVariance);
        if (s.bRisingProfile)
            SetPresetCurve(PresetProfile(*pCurve), lstRising);
    }
    SetPresetClampedInt(FindPresetProperty(vecProperties, "Growth:Timing:Style"), bInPlace ? 0 : 1);
}
