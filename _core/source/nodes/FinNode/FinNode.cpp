// The fin node type: identity, template, model-file addition, property rows and tabs, and the small answers of
// the type.
#include "nodes/FinNode/FinNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <cmath>
#include <string>

namespace
{
// GetClassGuid returns this one. The type identifier below cannot tell a fin from a frond, so code
// that needs the difference must not rely on that alone.
constexpr SGuid c_guidFinClass = SGuid::FromWords(0x47EB8246F64FBDD9ull, 0xCF80FCC40F4A0698ull);
// Fins share their type identifier with fronds.
constexpr SGuid c_guidFinType = SGuid::FromWords(0x4374972B35E2DCF1ull, 0x4A9604CBBFD746A4ull);

// Matches the text anywhere in the name and with exact case, so "Fins:Blend" also catches longer
// row names that contain it.
bool ContainsText(const std::string& strName, const char* szText)
{
    return strName.find(szText) != std::string::npos;
}
} // namespace

CFinNode::CFinNode() = default;

CFinNode::~CFinNode()
{
    FreeLodRecords();
}

// Frees the array of LOD records but not m_sLod0, which is a member. Pointer and count are cleared
// together, and deleting null does nothing, so a second call is harmless.
void CFinNode::FreeLodRecords()
{
    delete[] m_pLods;
    m_pLods = nullptr;
    m_nLodRecordCount = 0;
}

SGuid CFinNode::GetClassGuid() const
{
    return c_guidFinClass;
}

std::string CFinNode::GetClassName() const
{
    return "Fin";
}

std::string CFinNode::GetDisplayName() const
{
    return "Fin";
}

SGuid CFinNode::GetTypeGuid() const
{
    return c_guidFinType;
}

// Byte values scaled to the range 0 to 1; 50 becomes about 0.196.
OxaVec4 CFinNode::GetTypeColor() const
{
    return OxaVec4(50.0f / 255.0f, 87.0f / 255.0f, 82.0f / 255.0f, 1.0f);
}

const char* CFinNode::GetGeneratorIconPath()
{
    return "/../app_data/generator_fin.tga";
}

void CFinNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // Static, so the icon is built on the first call and then shared by all fins.
    static CNodeTypeIcon s_icon(GetGeneratorIconPath());
    s_icon.Bind();
}

void CFinNode::SaveXml(OxaXMLInterface& xml)
{
    CNode::SaveXml(xml);
    // The material override follows the node core's data. LoadXml reads in the same order, so the
    // two must be changed together.
    WriteMeshOverrideXml(xml, GetAuxSecondary(c_nMaterialSlot));
}

void CFinNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    SetAuxSecondary(c_nMaterialSlot, ReadMeshOverrideXml(xml));
    // Geometry built before the load may not match the values just read, so it is invalidated
    // last, when the override is in place.
    InvalidateGeometry();
}

void CFinNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

// Filters the rows of a single node. A null property is hidden here, while
// IsGeneratorPropertyVisible answers true for null.
bool CFinNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const std::string strName = pProperty->GetName();
    if (strName == "Common:Number of children" || ContainsText(strName, "Fins:Blend") || IsForcesPropertyName(strName))
        return false;
    // The orientation style row is recognised by its pointer, not its name. Without edit
    // properties there is nothing to compare with, and the row counts as visible.
    return m_pNodeEditProperties == nullptr ||
           pProperty != GetRecordEditProperty(eFinRecordGrowthTransitionsOrientationStyle);
}

// The generator's counterpart of IsPropertyVisible. It recognises the orientation style by its
// full name, and shows vertex color rows only while vertex colors are computed.
bool CFinNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& /*vecProperties*/,
                                          bool /*bHandDrawn*/, bool bComputeVertexColors) const
{
    if (pProperty == nullptr)
        return true;
    const std::string strName = pProperty->GetName();
    if (!bComputeVertexColors && ContainsText(strName, "Vertex Color:"))
        return false;
    if (strName == "Growth:Transitions:Orientation style")
        return false;
    return !ContainsText(strName, "Fins:Blend") && !IsForcesPropertyName(strName);
}

void CFinNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    // The generation tab needs an application object and an edit mode below 1; otherwise the tabs
    // begin with "Geometry".
    if (g_pSysApp != nullptr && g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Geometry", "Fins:|Orientation:|Lighting:|Deformation:", "", ""});
    vecGroups.push_back({"LOD", "Level of Detail:|Dynamic LOD:", "", ""});
    vecGroups.push_back({"Animation", "Wind|Growth", "", ""});
    vecGroups.push_back({"Material", "Material:|Season:|Vertex Color:|Type", "", ""});
    vecGroups.push_back({"Collision", "Collision:", "", ""});
}

// A fin offers no frame for anything to stand on. None of the output references are written, so a
// caller must test the result before reading them.
bool CFinNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                             OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                             float /*fAngle*/, float& /*fAttachRadius*/, SWeldPoint* /*pWeldPoint*/,
                             uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return false;
}

// Null for a fin without a generator, so callers have to test the result.
CTreeModel* CFinNode::GetModel() const
{
    return m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
}

// Evaluates the row's curve at x from the generator's profile and the node's own edit, which is
// found through the edit index stored with the property value. nRecord indexes that array
// unchecked and must be a valid row.
float CFinNode::ProfileValue(int nRecord, float x, float fMissing) const
{
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    return EvaluateRecordCurve(FindRecordProfile(m_pGenerator, nRecord), pEdit, x, fMissing);
}

// Sums the triangle areas of the front skin at LOD 0, as half the length of the cross product of
// two edges. Corners (0,0,0), (2,0,0) and (0,3,0) give a cross product of length 6 and so an area
// of 3. An empty skin gives 0.
float CFinNode::GetGeometrySize() const
{
    const CSkin& skin = m_sLod0.m_cFront;
    float fArea = 0.0f;
    // Adding 2 to i, rather than subtracting from the unsigned count, avoids wrap-around on an
    // empty list. Leftover indices are ignored: 7 indices make two triangles.
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const uint32_t a = skin.m_pIndices[i], b = skin.m_pIndices[i + 1], c = skin.m_pIndices[i + 2];
        if (a >= skin.m_uiNumVertices || b >= skin.m_uiNumVertices || c >= skin.m_uiNumVertices)
            continue;
        const OxaVec3 p = skin.m_pVertices[a].in_vPosition.GetXYZ();
        const OxaVec3 e1 = skin.m_pVertices[b].in_vPosition.GetXYZ() - p;
        const OxaVec3 e2 = skin.m_pVertices[c].in_vPosition.GetXYZ() - p;
        fArea += 0.5f * Cross(e1, e2).Length();
    }
    return fArea;
}

float CFinNode::GetGenerationWeight(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return 1.0f;
}

// Joins the indices of the generator's collection with what the node core reports; the set drops
// duplicates.
void CFinNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator != nullptr)
    {
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

bool CFinNode::AffectsProxyCulling() const
{
    return true;
}

bool CFinNode::UsesSeasonMaterials() const
{
    return true;
}

int CFinNode::GetAlignmentMode() const
{
    return 0;
}

int CFinNode::GetMeshIndex() const
{
    return m_nMeshId;
}

int CFinNode::GetMeshPropertyIndex() const
{
    return eFinRecordFinsType;
}

// Resolved through the same slot that SaveXml and LoadXml use for the override.
int32_t CFinNode::GetMaterialChoice() const
{
    return ResolveNodeMeshChoice(*this, c_nMaterialSlot);
}

int CFinNode::GetManipulatorMode() const
{
    return 0;
}

bool CFinNode::HasEditableGeometry() const
{
    return true;
}

int CFinNode::GetGeometryGroupCount() const
{
    return 1;
}

// Group 0 is the only valid one, in line with GetGeometryGroupCount; other numbers get the name
// "Error" here and null from GetLodGeometry.
std::string CFinNode::GetGeometryGroupName(int nGroup) const
{
    return nGroup == 0 ? "Fin" : "Error";
}

// Returns the front skin only. The result is null for another group or a level without a record,
// and it points into the fin's own record.
CSkin* CFinNode::GetLodGeometry(int nGroup, int nLod)
{
    SFinLod* pRecord = nGroup == 0 ? GetLodRecord(nLod) : nullptr;
    return pRecord != nullptr ? &pRecord->m_cFront : nullptr;
}

// The vertex number is ignored, because one frame holds for the whole fin.
OxaMatrix3 CFinNode::GetFrame(int /*nVertex*/) const
{
    return m_matFrame;
}

float CFinNode::GetDynamicLodWeight() const
{
    return GetEffectiveFloat(eFinRecordDynamicLODWeight);
}

int CFinNode::GetGeometryType() const
{
    return 1;
}

void CFinNode::ApplyWindType(int /*nWindType*/)
{
    // A fin has no wind rows of its own to switch.
}

void CFinNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({eFinRecordLightmapWeight});
    // The node core runs the children's.
    CNode::ResetLightmapScalars();
}

// Works on the property list passed in and sets its lightmap curve flat at 1, while
// ResetLightmapScalars clears the edits made on the node.
void CFinNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    ResetPresetWeightFlat(PresetCurveAt(vecProperties, eFinRecordLightmapWeight), 1.0f);
}

// Writes the growth presets in two passes: common curves for all seven rows, then values and the
// exceptions. The order matters, because the curl and fold profiles are first set rising and then
// overwritten.
void CFinNode::SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace, int /*nLevel*/)
{
    // The first two numbers of a point are its position and value: the rising curve runs from 0 to
    // 1, the falling one from 1 to 0.
    const std::initializer_list<SPresetCurvePoint> lstRising = {{0, 0, 1, 1, 0.45f}, {1, 1, 1, 1, 0.45f}};
    const std::initializer_list<SPresetCurvePoint> lstFalling = {{0, 1, 1, -1, 0.45f}, {1, 0, 1, -1, 0.45f}};
    // One flat parent curve each, and the rising profile where the row has a profile.
    for (int nRecord : {eFinRecordGrowthSpeedScale, eFinRecordGrowthTransitionsSize,
                        eFinRecordGrowthTransitionsOrientation, eFinRecordGrowthTransitionsCurl,
                        eFinRecordGrowthTransitionsFold, eFinRecordGrowthTimingStartPercent,
                        eFinRecordGrowthTimingOffset})
        if (CSplineProperty* pCurve = PresetCurveAt(vecProperties, nRecord))
        {
            // Clearing before the resize drops old parent curves, so a single fresh one is left
            // whatever was there before.
            pCurve->m_vecParentSplines.clear();
            pCurve->ResizeParentSplines(1);
            SetPresetCurve(pCurve->m_vecParentSplines[0], c_lstPresetCurveFlatOne);
            const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
            // The size test comes first, so a row without a record is never read. Bit 0 of the
            // flags marks a row with a profile.
            if (static_cast<size_t>(nRecord) < vecRecords.size() && (vecRecords[nRecord].m_sFlags.GetFirstWord() & 0x1u))
                SetPresetCurve(PresetProfile(*pCurve), lstRising);
        }
    // Passes the value on by address together with its variance; null means the row is given no
    // variance.
    const auto write = [&](int nRecord, float fValue, const float* pVariance) {
        WritePresetValues(PresetCurveAt(vecProperties, nRecord), &fValue, pVariance);
    };
    const float fSpeedVariance = 0.05f, fStartVariance = 0.05f, fOffsetVariance = 10.0f;
    write(eFinRecordGrowthSpeedScale, 0.25f, &fSpeedVariance);
    // The timing style is not a curve, so it is written directly and needs its own range test. It
    // becomes 0 when growing in place and 1 otherwise.
    if (static_cast<size_t>(eFinRecordGrowthTimingStyle) < vecProperties.size())
        SetPresetClampedInt(vecProperties[eFinRecordGrowthTimingStyle], bInPlace ? 0 : 1);
    write(eFinRecordGrowthTimingStartPercent, 0.1f, &fStartVariance);
    write(eFinRecordGrowthTransitionsOrientation, 1.0f, nullptr);
    write(eFinRecordGrowthTransitionsCurl, -0.5f, nullptr);
    write(eFinRecordGrowthTransitionsFold, -0.25f, nullptr);
    // Must run after the first loop, which would otherwise put the rising profile back on these
    // two rows.
    for (int nRecord : {eFinRecordGrowthTransitionsCurl, eFinRecordGrowthTransitionsFold})
        if (CSplineProperty* pCurve = PresetCurveAt(vecProperties, nRecord))
            SetPresetCurve(PresetProfile(*pCurve), lstFalling);
    write(eFinRecordGrowthTimingOffset, 10.0f, &fOffsetVariance);
}
