/*
 * Answers the questions the editor and the generator ask about a leaf mesh: which rows to show,
 * what a setting is worth, how large the leaf is and which skins it holds. A setting is read from
 * the slot of its record and then combined with the node's own edit of it, if there is one; the
 * encoding of the edit depends on the kind of value. Row visibility is decided twice, for a single
 * node and for its generator, through the same name tests, so both property lists follow the same
 * wind type and lighting style. Properties are recognised by their full names, so renaming a row
 * means changing the strings here as well.
 */
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/GlobalSettingsAction.h"
#include "nodes/LeafRoutines/LeafMaterialList.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"
#include "render/Light.h"

#include <algorithm>
#include <initializer_list>
#include <numbers>
#include <string>

namespace
{
// The two identifiers are distinct: GetClassGuid returns this one and GetTypeGuid the next, and
// they must not be exchanged.
constexpr SGuid c_guidLeafMeshClass = SGuid::FromWords(0x4916EF8EA094D086ull, 0x49A51339D2280393ull);
constexpr SGuid c_guidLeafMeshType = SGuid::FromWords(0x48D4F701672D2537ull, 0x9FCF9FC7DC4F08A6ull);

// The aux pair of slot 0 belongs to "Leaves:Type", the type's one multi-material property: the material the
// generator picked and the alternative-material offset of the season choice.
constexpr int c_nLeafMeshMaterialSlot = 0;

bool LeafMeshNameStartsWith(const std::string& strName, const char* szPrefix)
{
    // Searching backwards from position 0 can match only at the very start, so the rest of the
    // name is never scanned.
    return strName.rfind(szPrefix, 0) == 0;
}

// The settings of the single wind set that older files kept; the wind groups of the current types replace them.
bool IsLegacyLeafMeshWindRow(const std::string& strName)
{
    // The whole name must match: "Wind:Group" is an old row, while "Wind:VFX:Group" is not.
    for (const char* szName : {"Wind:Scalar", "Wind:Group", "Wind:Seed", "Wind:Lock to parent", "Wind:Cross"})
        if (strName == szName)
            return true;
    return false;
}

// Of the four wind groups only the one of the active wind type is shown.
bool IsLeafMeshWindGroupRowShown(const std::string& strName, int nWindType)
{
    // Any type other than 6, 7 and 8 falls to the legacy group, so there is one group to show
    // whatever the number is. LeafWindRowsOfType differs here: it gives no rows for a type it does
    // not know.
    const char* szShown = nWindType == 6   ? "Wind:Games:"
                          : nWindType == 7 ? "Wind:VFX:"
                          : nWindType == 8 ? "Wind:Lumberyard:"
                                           : "Wind:Legacy UE4/Zelmo:";
    for (const char* szGroup : {"Wind:Games:", "Wind:VFX:", "Wind:Lumberyard:", "Wind:Legacy UE4/Zelmo:"})
        if (LeafMeshNameStartsWith(strName, szGroup))
            return szGroup == szShown;
    // Names outside the four groups, such as "Leaves:Type", are none of this function's concern
    // and pass.
    return true;
}

// Global lighting (style 0) takes its adjustments from the light's global settings, local lighting (style 1)
// from the leaf's own lighting rows: only the rows of the chosen style are shown.
bool IsLeafMeshLightingRowShown(const std::string& strName, int nLightingStyle)
{
    // The two tests are written as "not the other style", so a style that is neither 0 nor 1 shows
    // the global and the local rows together.
    if (LeafMeshNameStartsWith(strName, "Lighting:Global Adjustments:"))
        return nLightingStyle != 1;
    const bool bLocalRow = strName == "Lighting:Smooth" ||
                           LeafMeshNameStartsWith(strName, "Lighting:Parent Puffiness:") ||
                           strName == "Lighting:Puffiness" || strName == "Lighting:Unify" ||
                           LeafMeshNameStartsWith(strName, "Lighting:Adjustments:") || strName == "Lighting:World up";
    return !bLocalRow || nLightingStyle != 0;
}

// The generator's property list is read by record number, so its order has to follow the node's
// records. A list that is too short gives null instead of a read past its end.
OxaProperty* LeafMeshGeneratorProperty(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return nRecord >= 0 && static_cast<size_t>(nRecord) < vecProperties.size()
               ? vecProperties[static_cast<size_t>(nRecord)]
               : nullptr;
}

// A switch that is missing from the list counts as off.
bool IsLeafMeshGeneratorSwitchOn(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = LeafMeshGeneratorProperty(vecProperties, nRecord);
    return pProperty && pProperty->GetClampedBool();
}
} // namespace

CLeafMeshNode::CLeafMeshNode()
{
    // The first seed starts unset; the generator writes all three.
    m_anSeedCursors[0] = -1;
}

CLeafMeshNode::~CLeafMeshNode()
{
    // The node owns these three allocations; each may be null, which delete accepts. The level 0
    // record is a member and needs no release here.
    delete m_pGrowth;
    delete[] m_pWeldRecord;
    delete[] m_pLods;
}

SGuid CLeafMeshNode::GetClassGuid() const
{
    return c_guidLeafMeshClass;
}

std::string CLeafMeshNode::GetClassName() const
{
    return "Leaf Mesh";
}

void CLeafMeshNode::SaveXml(OxaXMLInterface& xml)
{
    CNode::SaveXml(xml);
    // The offset is written only when it is not zero; LoadXml reads a missing entry as 0, so
    // nothing is lost.
    if (const int32_t nAltOffset = GetAuxSecondary(c_nLeafMeshMaterialSlot); nAltOffset != 0)
        xml.WriteChildInt("AltOffset", nAltOffset);
}

void CLeafMeshNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    // Set even when the entry is missing, so that an offset the node held before the load does not
    // survive it.
    SetAuxSecondary(c_nLeafMeshMaterialSlot, xml.ReadChildInt("AltOffset", 0));
    InvalidateGeometry();
}

void CLeafMeshNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this, true);
}

// While the global settings action is blocked no action runs at all, not even one of the base
// class.
void CLeafMeshNode::OnPropertyAction(OxaProperty* pProperty)
{
    if (IsGlobalSettingsActionBlocked())
        return;
    // The null test keeps a null property from matching an edit property that is null too; such a
    // call goes on to the base class.
    if (pProperty && pProperty == GetRecordEditProperty(eRecordEditGlobalSettings))
        EditGlobalSettings();
    else
        CNode::OnPropertyAction(pProperty);
}

// Uses the same comparison as OnPropertyAction; the two must agree, or the row would be offered as
// an action and not handled as one.
bool CLeafMeshNode::IsActionProperty(OxaProperty* pProperty)
{
    return CNode::IsActionProperty(pProperty) ||
           (pProperty && pProperty == GetRecordEditProperty(eRecordEditGlobalSettings));
}

// More than a query: it also updates the enabled state of "Leaves:Keep failed welds". A null
// property is hidden here, whereas IsGeneratorPropertyVisible shows it. Before the node has edit
// properties, every row counts as visible.
bool CLeafMeshNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (!pProperty)
        return false;
    if (!m_pNodeEditProperties)
        return true;
    const std::string strName = pProperty->GetName();
    if (strName == "Common:Number of children" || strName == "Growth:Transitions:Orientation style")
        return false;
    // Keeping failed welds has a meaning only while welding is on, so the row is greyed out, not
    // hidden. The switch is read with the node's own edit included.
    if (strName == "Leaves:Keep failed welds")
        pProperty->SetEnabled(GetEffectiveBool(eRecordLeavesWeld));
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    // The text is looked for anywhere in the name, not just at its start. A node without a
    // generator or a model counts as one without vertex colours.
    if (strName.find("Vertex Color:") != std::string::npos && !(pModel && pModel->m_bComputeVertexColors))
        return false;
    if (IsLegacyLeafMeshWindRow(strName) || !IsLeafMeshWindGroupRowShown(strName, g_pSysApp->GetActiveWindType()))
        return false;
    return IsLeafMeshLightingRowShown(strName, GetEffectiveInt(eRecordLightingStyle));
}

OxaVec4 CLeafMeshNode::GetTypeColor() const
{
    return OxaVec4(140.0f / 255.0f, 170.0f / 255.0f, 107.0f / 255.0f, 1.0f);
}

std::string CLeafMeshNode::GetDisplayName() const
{
    return "Leaf mesh";
}

SGuid CLeafMeshNode::GetTypeGuid() const
{
    return c_guidLeafMeshType;
}

const char* CLeafMeshNode::GetGeneratorIconPath()
{
    return "/../app_data/generator_leaf_mesh.tga";
}

void CLeafMeshNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // The icon is created on the first call and then shared by all leaf mesh generators, which is
    // why the argument is not needed.
    static CNodeTypeIcon s_icon(GetGeneratorIconPath());
    s_icon.Bind();
}

void CLeafMeshNode::MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const
{
    CopyLeafMaterialList(pFrom, pTo);
}

float CLeafMeshNode::GetLength() const
{
    return m_fSize;
}

// The area of a disc whose diameter is the leaf's size, not that of the real mesh: a size of 2
// gives about 3.14.
float CLeafMeshNode::GetGeometrySize() const
{
    const float fRadius = 0.5f * m_fSize;
    return std::numbers::pi_v<float> * fRadius * fRadius;
}

// The width is the same for every sibling and position. fSecond is an output and is set to -1 on
// each call.
float CLeafMeshNode::GetAttachmentWidth(uint32_t /*uiSiblingIndex*/, float& fSecond, float /*fPosition*/) const
{
    fSecond = -1.0f;
    return m_fAttachRadius;
}

bool CLeafMeshNode::AffectsProxyCulling() const
{
    return true;
}

bool CLeafMeshNode::IsBillboard() const
{
    // The answer is read from the winding flag, so code that sets or clears c_uiLeafWindingFixed
    // changes it as well.
    return (m_uiLeafFlags & c_uiLeafWindingFixed) != 0;
}

bool CLeafMeshNode::DependsOnLightSettings() const
{
    return true;
}

// The counterpart of IsPropertyVisible for the generator's list. Switches and styles come from the
// passed properties, since the node's slots and edits do not speak for the generator. It, too,
// changes enabled states while it answers.
bool CLeafMeshNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                               bool /*bHandDrawn*/, bool bComputeVertexColors) const
{
    if (!pProperty)
        return true;
    const std::string strName = pProperty->GetName();
    if (!bComputeVertexColors && strName.find("Vertex Color:") != std::string::npos)
        return false;
    if (strName == "Growth:Transitions:Orientation style")
        return false;
    if (strName == "Leaves:Keep failed welds")
        pProperty->SetEnabled(IsLeafMeshGeneratorSwitchOn(vecProperties, eRecordLeavesWeld));
    if (strName == "Leaves:Initial orientation")
    {
        // Leaves on anchors take the anchor's orientation.
        const CNode* pTemplate = m_pGenerator && m_pGenerator->m_pTemplateNode ? m_pGenerator->m_pTemplateNode : this;
        // An anchor index of -1 means that the leaf sits on no anchor. The template node is asked
        // when the generator has one, otherwise this node.
        if (pTemplate->m_nAnchorIndex != -1)
            return false;
        // The initial orientation can be edited only while "Leaves:Flip" is off.
        pProperty->SetEnabled(!IsLeafMeshGeneratorSwitchOn(vecProperties, eRecordLeavesFlip));
    }
    // Without a style property in the list, the lighting rows are not filtered.
    OxaProperty* pStyle = LeafMeshGeneratorProperty(vecProperties, eRecordLightingStyle);
    if (pStyle && !IsLeafMeshLightingRowShown(strName, pStyle->GetClampedInt()))
        return false;
    return !IsLegacyLeafMeshWindRow(strName) && IsLeafMeshWindGroupRowShown(strName, g_pSysApp->GetActiveWindType());
}

bool CLeafMeshNode::UsesSeasonMaterials() const
{
    return true;
}

// Properties other than the global settings row are ignored, and so is that row while the action
// is blocked.
void CLeafMeshNode::PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    if (IsActionTarget(pProperty, vecProperties) && !IsGlobalSettingsActionBlocked())
        EditGlobalSettings();
}

bool CLeafMeshNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    return pProperty && pProperty == LeafMeshGeneratorProperty(vecProperties, eRecordEditGlobalSettings);
}

void CLeafMeshNode::EditGlobalSettings()
{
    ShowGlobalLightSettings(*this);
}

int CLeafMeshNode::GetMeshIndex() const
{
    return m_nMeshId;
}

int CLeafMeshNode::GetMeshPropertyIndex() const
{
    return eRecordLeavesType;
}

int CLeafMeshNode::GetAlignmentMode() const
{
    return GetEffectiveInt(eRecordAlignStyle);
}

float CLeafMeshNode::GetAlignmentStrength() const
{
    return GetEffectiveFloat(eRecordAlignAmount);
}

// The two directions are the unit Y and Z axes, the same for each leaf mesh.
void CLeafMeshNode::GetAlignmentVectors(OxaVec3& vecFirst, OxaVec3& vecSecond) const
{
    vecFirst = OxaVec3(0.0f, 1.0f, 0.0f);
    vecSecond = OxaVec3(0.0f, 0.0f, 1.0f);
}

bool CLeafMeshNode::UsesParentAlignment() const
{
    return GetEffectiveBool(eRecordAlignMatchParent);
}

bool CLeafMeshNode::HasCollisionGeometry() const
{
    // "Everything" and "Ignore siblings" collide with others; "Knock out others only" and "Nothing" do not.
    const int nStyle = GetEffectiveInt(eRecordCollisionStyle);
    return nStyle == 0 || nStyle == 1;
}

bool CLeafMeshNode::IsCullable() const
{
    return true;
}

bool CLeafMeshNode::OffersInheritChoice() const
{
    return true;
}

// Takes the leaf as centred on its position and returns a third of its size, so a size of 3 gives
// 1. Both flags are ignored.
float CLeafMeshNode::GetLeafSize(bool /*bUsePlacedPosition*/, bool /*bFromGeometry*/, OxaVec3& vecCentre) const
{
    vecCentre = m_vecPos;
    return m_fSize / 3.0f;
}

bool CLeafMeshNode::UsesWind(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return true;
}

int CLeafMeshNode::GetWindPropertyIndex() const
{
    return eRecordWindScalar;
}

int CLeafMeshNode::GetManipulatorMode() const
{
    return 0;
}

bool CLeafMeshNode::HasEditableGeometry() const
{
    return true;
}

int CLeafMeshNode::GetGeometryGroupCount() const
{
    return 2;
}

std::string CLeafMeshNode::GetGeometryGroupName(int nGroup) const
{
    // The numbers match GetLodGeometry, where 0 is the front skin and 1 the back.
    return nGroup == 0 ? "Front" : nGroup == 1 ? "Back" : "Error";
}

// Uses the layout of GetLodRecord: level 0 in the node, level n at m_pLods[n - 1]. Unknown groups,
// negative levels and higher levels without an array give null. A level above m_nLodRecordCount is
// not caught, so the caller must keep to that range.
CSkin* CLeafMeshNode::GetLodGeometry(int nGroup, int nLod)
{
    if ((nGroup != 0 && nGroup != 1) || nLod < 0 || (nLod > 0 && !m_pLods))
        return nullptr;
    SLeafMeshLod& sLod = nLod == 0 ? m_sLod0 : m_pLods[nLod - 1];
    return nGroup == 0 ? &sLod.m_cFront : &sLod.m_cBack;
}

void CLeafMeshNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    // The generation group is offered only when the edit mode is 0 or below.
    if (g_pSysApp->GetEditMode() <= 0)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    // Each filter is a list of name beginnings parted by "|". A row may belong to several groups:
    // "Lighting:" is listed under both "Skin" and "Lighting", and "Leaves:Type" falls under "Skin"
    // and "Material".
    vecGroups.push_back({"Skin", "Leaves:|Lighting:|Deformation:", "", ""});
    vecGroups.push_back({"Forces", "Forces:", "", ""});
    vecGroups.push_back({"Orientation", "Local Orientation:|Sensitivity:|Adjustments:|Deformation:", "", ""});
    vecGroups.push_back({"Lighting", "Lighting:|Material:|Lightmap", "", ""});
    vecGroups.push_back({"Material", "Season|Leaves:Type|Vertex Color:", "", ""});
    vecGroups.push_back({"LOD", "Dynamic LOD:", "", ""});
    vecGroups.push_back({"Animation", "Wind|Growth", "", ""});
    vecGroups.push_back({"Post", "Post:", "", ""});
}

// For a choice the edit replaces the slot's value. It is stored plus one so that 0 can mean "no
// edit": an nOffset of 3 selects choice 2, and 1 selects choice 0.
int CLeafMeshNode::GetEffectiveInt(int nRecord) const
{
    const SNodePropertyValue& sSlot = m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    return pEdit && pEdit->nOffset != 0 ? pEdit->nOffset - 1 : sSlot.nValue;
}

// For a switch, an nOffset of 0 means no edit, 1 means on and any other value off. This is not the
// encoding of GetEffectiveInt, where 1 would mean choice 0.
bool CLeafMeshNode::GetEffectiveBool(int nRecord) const
{
    const SNodePropertyValue& sSlot = m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    return pEdit && pEdit->nOffset != 0 ? pEdit->nOffset == 1 : sSlot.nValue != 0;
}

// For numbers the edit is a true offset: a slot value of 2.0 with an edit of -0.5 gives 1.5, and a
// later change of the slot still shows through.
float CLeafMeshNode::GetEffectiveFloat(int nRecord) const
{
    const SNodePropertyValue& sSlot = m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    return sSlot.fValue + (pEdit ? pEdit->fOffset : 0.0f);
}

// For whole numbers that are edited by a difference, not by a choice. With a slot value of 5 and
// an nOffset of 3 this gives 8, where GetEffectiveInt gives 2, so the caller must pick the one
// that suits the record.
int CLeafMeshNode::GetOffsetInt(int nRecord) const
{
    const SNodePropertyValue& sSlot = m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    return sSlot.nValue + (pEdit ? pEdit->nOffset : 0);
}

// The profile is looked up through the generator, unlike the edit curve below, which comes from
// this node's own edit.
const OxaBezierSpline* CLeafMeshNode::GetRecordProfile(int nRecord) const
{
    return FindRecordProfile(m_pGenerator, nRecord);
}

const OxaBezierSpline* CLeafMeshNode::GetRecordEditCurve(int nRecord) const
{
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    return pEdit != nullptr ? pEdit->pProfile : nullptr;
}

// Evaluates the generator's profile together with the node's edit of it. A position outside the
// curve is read at the nearer end, so 1.2 gives the value at 1.
float CLeafMeshNode::RecordCurveValue(int nRecord, float x) const
{
    return EvaluateRecordCurve(GetRecordProfile(nRecord), FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex),
                               std::clamp(x, 0.0f, 1.0f), 1.0f);
}

CTreeModel* CLeafMeshNode::GetLeafTreeModel() const
{
    return m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
}

// Copies the settings of the old single wind set into the rows of the current groups, whichever
// type is active, so a later switch of type finds them there. IsLegacyLeafMeshWindRow then keeps
// the old rows out of sight.
void CLeafMeshNode::UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties)
{
    CopyPresetCurve(vecProperties, "Wind:Scalar",
                    {"Wind:VFX:Weight", "Wind:Games:Weight", "Wind:Legacy UE4/Zelmo:Weight", "Wind:Lumberyard:Weight"});
    CopyPresetCurve(vecProperties, "Wind:Cross",
                    {"Wind:VFX:Cross", "Wind:Games:Cross", "Wind:Legacy UE4/Zelmo:Cross", "Wind:Lumberyard:Cross"});
    CopyPresetInt(vecProperties, "Wind:Group", {"Wind:VFX:Group"});
    // The lists of targets differ from row to row: the lock goes to three groups and leaves out
    // Lumberyard, and the group number goes to VFX alone.
    CopyPresetInt(vecProperties, "Wind:Lock to parent",
                  {"Wind:VFX:Lock to parent", "Wind:Games:Lock to parent", "Wind:Legacy UE4/Zelmo:Lock to parent"});
}
