// The frond node type: identity, template, model-file addition, property rows, actions and tabs.
#include "nodes/FrondNode/FrondNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/GlobalSettingsAction.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <string>

namespace
{
// Gives the frond node type its identity, fills its property template, and decides which property
// rows are shown and which act as buttons. Rows are asked about in two ways: through a node's own
// edit properties, and through a generator's property list, in which a record number is the
// position. Both ways share the helpers below, which go by row name, so a row renamed in the
// template must be renamed here as well. Saving and loading add one value after the base node's
// state.
constexpr SGuid c_guidFrondClass = SGuid::FromWords(0x4EEA49FBC85C1860ull, 0xC78422E597FD11A0ull);
constexpr SGuid c_guidFrondType = SGuid::FromWords(0x4374972B35E2DCF1ull, 0x4A9604CBBFD746A4ull);

// The search may start at position 0 only, so a prefix found further inside the name does not
// count and the rest of the name is not scanned.
bool FrondNameStartsWith(const std::string& strName, const char* szPrefix)
{
    return strName.rfind(szPrefix, 0) == 0;
}

// The generic wind rows of older files: the wind families of the current types replace them.
bool IsGenericFrondWindRow(const std::string& strName)
{
    for (const char* szName :
         {"Wind:Amount", "Wind:Cross", "Wind:Ribs:Apply branch wind", "Wind:Ribs:Amount", "Wind:Boost"})
        if (strName == szName)
            return true;
    return false;
}

// Of the four wind families only the one of the active wind type is shown (9, no tree window, counts as a
// legacy type).
bool IsFrondWindFamilyRowShown(const std::string& strName, int nWindType)
{
    const char* szShown = nWindType == 6   ? "Wind:Games:"
                          : nWindType == 7 ? "Wind:VFX:"
                          : nWindType == 8 ? "Wind:Lumberyard:"
                                           : "Wind:Legacy UE4/Zelmo:";
    for (const char* szFamily : {"Wind:Games:", "Wind:VFX:", "Wind:Lumberyard:", "Wind:Legacy UE4/Zelmo:"})
        if (FrondNameStartsWith(strName, szFamily))
            return szFamily == szShown;
    // A name outside the four families is not a wind family row, so wind never hides it.
    return true;
}

// "Global" lighting (0) takes its adjustments from the scene light's global settings, "Local" (any other
// value) from the frond's own lighting rows: only the rows of the chosen style are shown.
bool IsFrondLightingRowShown(const std::string& strName, int nLightingStyle)
{
    if (FrondNameStartsWith(strName, "Lighting:Global Adjustments:"))
        return nLightingStyle == 0;
    const bool bLocalRow = strName == "Lighting:Smooth" || FrondNameStartsWith(strName, "Lighting:Parent Puffiness:") ||
                           FrondNameStartsWith(strName, "Lighting:Adjustments:") || strName == "Lighting:Alignment" ||
                           strName == "Lighting:Spread";
    // With style 0 "Lighting:Smooth" is hidden, with style 1 it is shown; a row in neither
    // lighting set, such as one under "Segments:", passes for both.
    return !bLocalRow || nLightingStyle != 0;
}

// Looks a record up by its position in the list. A negative record or a list too short for it
// gives null, so 50 rows and record 50 yield null; callers must handle that.
OxaProperty* FrondGeneratorProperty(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return nRecord >= 0 && static_cast<size_t>(nRecord) < vecProperties.size()
               ? vecProperties[static_cast<size_t>(nRecord)]
               : nullptr;
}
} // namespace

CFrondNode::CFrondNode() = default;

CFrondNode::~CFrondNode()
{
    // The level array is the one member held by a raw pointer; it is still null when no levels
    // were set up, and deleting null does nothing.
    delete[] m_pLods;
}

SGuid CFrondNode::GetClassGuid() const
{
    return c_guidFrondClass;
}

std::string CFrondNode::GetClassName() const
{
    return "Frond";
}

std::string CFrondNode::GetDisplayName() const
{
    return "Frond";
}

SGuid CFrondNode::GetTypeGuid() const
{
    return c_guidFrondType;
}

OxaVec4 CFrondNode::GetTypeColor() const
{
    return OxaVec4(5.0f / 255.0f, 131.0f / 255.0f, 115.0f / 255.0f, 1.0f);
}

const char* CFrondNode::GetGeneratorIconPath()
{
    return "/../app_data/generator_new_frond.tga";
}

void CFrondNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // Built on the first call and then shared by all frond generators; later calls only bind it
    // again.
    static CNodeTypeIcon s_icon(GetGeneratorIconPath());
    s_icon.Bind();
}

std::string CFrondNode::GetSeedDisplayName(int nSeed) const
{
    // The name older files stored the first seed under; a file with it loads into "Random Seeds:Leaves".
    return nSeed == 0 ? "Random Seeds:Fronds" : std::string();
}

void CFrondNode::BuildPropertyTemplate()
{
    BuildPropertyTemplate(eFrondRecordCount);
}

void CFrondNode::BuildPropertyTemplate(size_t nRows)
{
    // The template belongs to the type, not to one node, so once it has records a further call
    // returns early, whatever row count it passes.
    SNodeTypeTemplate& sTemplate = GetTemplate();
    if (!sTemplate.m_vecRecords.empty())
        return;
    FillPropertyTemplate(sTemplate, nRows);
    CheckPropertyTemplate(*this, "FrondNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
    // The first check compares the record count with the order list, this one with the enum.
    // Records are addressed by enum value throughout, so a differing count would shift or lose
    // rows.
    CheckPropertyTemplate(*this, "FrondNode", sTemplate.m_uiRecordCount, eFrondRecordCount);
}

void CFrondNode::SaveXml(OxaXMLInterface& xml)
{
    CNode::SaveXml(xml);
    // Zero is not written, and loading reads a missing entry as 0, so the value survives the round
    // trip.
    if (const int32_t nAltOffset = GetAuxSecondary(c_nMaterialSlot); nAltOffset != 0)
        xml.WriteChildInt("AltOffset", nAltOffset);
}

void CFrondNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    SetAuxSecondary(c_nMaterialSlot, xml.ReadChildInt("AltOffset", 0));
    InvalidateGeometry();
}

void CFrondNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

void CFrondNode::OnPropertyAction(OxaProperty* pProperty)
{
    // This comes before both branches, so a block also holds back the actions the base class would
    // handle.
    if (IsGlobalSettingsActionBlocked())
        return;
    if (pProperty && pProperty == GetRecordEditProperty(eFrondRecordLightingGlobalAdjustmentsEditGlobalSettings))
        ShowGlobalLightSettings(*this);
    else
        CNode::OnPropertyAction(pProperty);
}

bool CFrondNode::IsActionProperty(OxaProperty* pProperty)
{
    return CNode::IsActionProperty(pProperty) ||
           (pProperty && pProperty == GetRecordEditProperty(eFrondRecordLightingGlobalAdjustmentsEditGlobalSettings));
}

bool CFrondNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (!pProperty)
        return false;
    const std::string strName = pProperty->GetName();
    // Hidden in every case, even for a node without edit properties of its own, which shows all
    // other rows.
    if (strName == "Common:Number of children")
        return false;
    // Only a node with its own rows hides the rows of other wind families and lighting styles.
    if (!m_pNodeEditProperties)
        return true;
    if (IsGenericFrondWindRow(strName) || !IsFrondWindFamilyRowShown(strName, g_pSysApp->GetActiveWindType()))
        return false;
    // Uses the node's effective style, the generator's value with the node's edit applied, so two
    // nodes of one generator can show different lighting rows.
    return IsFrondLightingRowShown(strName, GetEffectiveOption(eFrondRecordLightingStyle));
}

bool CFrondNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                            bool /*bHandDrawn*/, bool bComputeVertexColors) const
{
    // A null property counts as visible here, while the node's own check above treats it as
    // hidden.
    if (!pProperty)
        return true;
    const std::string strName = pProperty->GetName();
    // The text is searched for anywhere in the name, not just at its start.
    if (!bComputeVertexColors && strName.find("Vertex Color:") != std::string::npos)
        return false;
    if (IsGenericFrondWindRow(strName) || !IsFrondWindFamilyRowShown(strName, g_pSysApp->GetActiveWindType()))
        return false;
    OxaProperty* pStyle = FrondGeneratorProperty(vecProperties, eFrondRecordLightingStyle);
    // The style comes from the generator's list, without any node edit; if the list has no style
    // row, lighting hides nothing.
    return !pStyle || IsFrondLightingRowShown(strName, pStyle->GetClampedInt());
}

void CFrondNode::PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    if (IsActionTarget(pProperty, vecProperties) && !IsGlobalSettingsActionBlocked())
        ShowGlobalLightSettings(*this);
}

bool CFrondNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    // The null test is needed: the lookup returns null for a list that is too short, and a null
    // property would otherwise match it.
    return pProperty &&
           pProperty == FrondGeneratorProperty(vecProperties, eFrondRecordLightingGlobalAdjustmentsEditGlobalSettings);
}

void CFrondNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    // The list is rebuilt from empty, so repeated calls do not pile up duplicate tabs.
    vecGroups.clear();
    // One prefix may serve several tabs: "Segments:", "Lighting:" and "Material:" are listed here
    // and again in later groups.
    vecGroups.push_back({"Geometry", "Shape:|Segments:|Material:|Lighting:", "", ""});
    vecGroups.push_back({"Forces", "Forces:", "", ""});
    vecGroups.push_back({"Segments", "Segments:", "", ""});
    vecGroups.push_back({"Lighting", "Lighting:", "", ""});
    vecGroups.push_back({"Material", "Season:|Vertex Color:|Material:|Lightmap", "", ""});
    vecGroups.push_back({"Post", "Post:", "", ""});
    vecGroups.push_back({"Animation", "Wind:|Growth:", "", ""});
    vecGroups.push_back({"LOD", "Dynamic LOD:", "", ""});
}

int CFrondNode::GetMeshIndex() const
{
    return m_nMeshId;
}

int CFrondNode::GetMeshPropertyIndex() const
{
    // This is the record number of the mesh row, not a mesh id; the id comes from GetMeshIndex.
    return eFrondRecordMaterialFrond;
}

// The record must be a valid index into the value slots, as it is not checked here. A slot value
// of 12 with an edit offset of -3 gives 9, and without an edit 12; the sum is not clamped.
int CFrondNode::GetOffsetInt(int nRecord) const
{
    const SNodePropertyValue& sSlot = m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    return sSlot.nValue + (pEdit ? pEdit->nOffset : 0);
}
