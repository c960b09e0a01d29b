// The zone node type's identity, property template, mesh choice, model-file state and property pane answers.
#include "nodes/ZoneNode/ZoneNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafMaterialList.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <pugixml.hpp>

#include <cfloat>
#include <iterator>

namespace
{
struct SZoneRecordRow
{
        const char* szName;
        int eType;
        float fDefault;
        float fVariance;
        float fMin;
        float fMax;
        int nSeedIndex;
        int nProfilePreset;
        int nDisplayPosition;
        uint32_t uiFlags;
};

constexpr int eZoneBool = OxaProperty::eTypeBoolean;
constexpr int eZoneInt = OxaProperty::eTypeInteger;
constexpr int eZoneReal = OxaProperty::eTypeReal;
constexpr float c_fZoneMax = FLT_MAX;

// In record order.
constexpr SZoneRecordRow c_asZoneRows[] = {
    {"Meshes:Size", eZoneReal, 1.0f, 0.0f, 0.0f, c_fZoneMax, 1, 4, 18, 0x010000F2u},
    {"Meshes:Use actual size", eZoneBool, 1.0f, 0.0f, 0.0f, c_fZoneMax, 1, 4, 17, 0x010080F0u},
    {"Placement:Orientation:Alignment", eZoneReal, 0.0f, 0.0f, 0.0f, 1.0f, 1, 4, 9, 0x010000F2u},
    {"Placement:Orientation:Hang", eZoneReal, 0.0f, 0.0f, 0.0f, 1.0f, 1, 4, 10, 0x010000F2u},
    {"Placement:Orientation:Up rotation", eZoneReal, -0.5f, 0.0f, -c_fZoneMax, c_fZoneMax, 1, 4, 11, 0x010000F2u},
    {"Placement:Orientation:Out rotation", eZoneReal, 0.0f, 0.0f, -c_fZoneMax, c_fZoneMax, 1, 4, 12, 0x010000F2u},
    {"Placement:Orientation:Right rotation", eZoneReal, 0.0f, 0.0f, -c_fZoneMax, c_fZoneMax, 1, 4, 13, 0x010000F2u},
    {"Placement:Max distance", eZoneReal, 0.0f, 0.0f, -c_fZoneMax, c_fZoneMax, 0, 10, 5, 0x010400F3u},
    {"Placement:Min distance", eZoneReal, 0.0f, 0.0f, -c_fZoneMax, c_fZoneMax, 0, 1, 6, 0x010400F3u},
    {"Placement:Exponent", eZoneReal, 1.0f, 0.0f, -c_fZoneMax, c_fZoneMax, 0, 4, 8, 0x010000F2u},
    {"Placement:Distance", eZoneReal, 0.5f, 0.5f, 0.0f, 1.0f, 0, 4, 3, 0x010000F2u},
    {"Placement:Angle", eZoneReal, 0.0f, 0.0f, -c_fZoneMax, c_fZoneMax, 0, 4, 7, 0x010000F2u},
    {"Meshes:Enable", eZoneBool, 0.0f, 0.0f, 0.0f, c_fZoneMax, 1, 4, 14, 0x010180F0u},
    {"Meshes:Include in model", eZoneBool, 0.0f, 0.0f, 0.0f, c_fZoneMax, 1, 4, 15, 0x01008070u},
    {"Meshes:Meshes", eZoneInt, 0.0f, 0.0f, 0.0f, 1.0f, 0, 4, 21, 0x010007A0u},
    {"Ambient Occlusion:Offset", eZoneReal, 0.5f, 0.0f, -c_fZoneMax, c_fZoneMax, -1, 4, 29, 0x01080030u},
    {"Ambient Occlusion:Contrast", eZoneReal, 1.0f, 0.0f, 0.0f, c_fZoneMax, -1, 4, 30, 0x01080030u},
    {"Ambient Occlusion:Min", eZoneReal, 0.3f, 0.0f, 0.0f, 1.0f, -1, 4, 31, 0x01080030u},
    {"Ambient Occlusion:Max", eZoneReal, 1.0f, 0.0f, 0.0f, 1.0f, -1, 4, 32, 0x01080030u},
    {"Placement:Radius", eZoneReal, 1.0f, 0.0f, 0.0f, c_fZoneMax, 0, 4, 4, 0x010400F2u},
    {"Meshes:Growth:Influence of forces", eZoneReal, 0.5f, 0.0f, 0.0f, 1.0f, -1, 6, 26, 0x010000F2u},
    {"Meshes:Growth:Iteration scale", eZoneReal, 1.0f, 0.0f, 0.0f, c_fZoneMax, -1, 6, 24, 0x010000F2u},
    {"Meshes:Growth:Adapt to masks", eZoneBool, 0.0f, 0.0f, 0.0f, 1.0f, -1, 4, 23, 0x010080E0u},
    {"Meshes:Growth:Surface Adhesion", eZoneReal, 0.0f, 0.0f, 0.0f, 1.0f, -1, 4, 25, 0x010000E0u},
    {"Meshes:Growth:Constant sink", eZoneReal, 0.0f, 0.0f, 0.0f, c_fZoneMax, -1, 4, 27, 0x010000E0u},
    {"Meshes:Growth:Slope based sink", eZoneReal, 0.0f, 0.0f, 0.0f, c_fZoneMax, -1, 4, 28, 0x010000E0u},
    {"Meshes:Level of detail", eZoneReal, 1.0f, 0.0f, 0.0f, c_fZoneMax, 1, 5, 19, 0x01000089u},
    {"Meshes:Apply wind", eZoneBool, 0.0f, 0.0f, 0.0f, c_fZoneMax, 1, 4, 20, 0x010080F0u},
    {"Meshes:Growth:Area influence", eZoneBool, 0.0f, 0.0f, 0.0f, 1.0f, -1, 4, 22, 0x010000E0u},
    {"Meshes:Place at origin", eZoneBool, 0.0f, 0.0f, 0.0f, c_fZoneMax, 1, 4, 16, 0x010080F0u},
    {"Lightmap:Weight", eZoneReal, 1.0f, 0.0f, 0.0f, c_fZoneMax, 1, 4, 33, 0x010000F2u},
    {"Placement:Fan out children", eZoneBool, 0.0f, 0.0f, 0.0f, 1.0f, -1, 4, 2, 0x010080E0u},
    {"Forces:Align:Amount", eZoneReal, 1.0f, 0.0f, 0.0f, 1.0f, 0, 4, 1, 0x010000F2u},
    {"Forces:Align:Style", eZoneInt, 1.0f, 0.0f, 0.0f, 1.0f, 0, 4, 0, 0x014080E0u},
};
static_assert(std::size(c_asZoneRows) == CZoneNode::eRecordCount);

// A generator's Boolean row switched on, with its change notification, unless it is on already.
void SwitchZoneRowOn(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty =
        static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)] : nullptr;
    if (pProperty != nullptr && pProperty->GetClampedInt() == 0)
        pProperty->SetClampedInt(1);
}
} // namespace

CZoneNode::CZoneNode() = default;

CZoneNode::~CZoneNode() = default;

SGuid CZoneNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4A0F321F0DB7EBC2ull, 0x6FD1C197D4B1F79Bull);
}

std::string CZoneNode::GetClassName() const
{
    return "Zone";
}

std::string CZoneNode::GetDisplayName() const
{
    return "Zone";
}

SGuid CZoneNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x43AAAE3103612FE7ull, 0xC3EB17B7365687B8ull);
}

OxaVec4 CZoneNode::GetTypeColor() const
{
    return OxaVec4(126.0f / 255.0f, 91.0f / 255.0f, 91.0f / 255.0f, 1.0f);
}

void CZoneNode::BindGeneratorIcon(CGenerator* pGenerator)
{
    static CNodeTypeIcon s_iconDisc("/../app_data/generator_zone.tga");
    static CNodeTypeIcon s_iconMesh("/../app_data/generator_zone_mesh.tga");
    OxaProperty* pEnable = pGenerator != nullptr ? pGenerator->GetPropertyByIndex(eRecordMeshesEnable) : nullptr;
    (pEnable != nullptr && pEnable->GetClampedBool() ? s_iconMesh : s_iconDisc).Bind();
}

void CZoneNode::BuildPropertyTemplate()
{
    SNodeTypeTemplate& sTemplate = GetTemplate();
    if (!sTemplate.m_vecRecords.empty())
        return;
    sTemplate.m_vecSeedNames = {"Random Seeds:Placement", "Random Seeds:Skin", "Random Seeds:Level of detail"};
    sTemplate.m_vecRecords.assign(eRecordCount, SPropertyRecord());
    sTemplate.m_vecOrder.assign(eRecordCount, 0);
    for (int i = 0; i < eRecordCount; ++i)
    {
        const SZoneRecordRow& sRow = c_asZoneRows[i];
        SPropertyRecord& sRecord = sTemplate.m_vecRecords[static_cast<size_t>(i)];
        sRecord.m_strName = sRow.szName;
        sRecord.m_eType = sRow.eType;
        sRecord.SetDefaultForType(sRow.fDefault);
        sRecord.m_fDefaultVariance = sRow.fVariance;
        sRecord.m_fMin = sRow.fMin;
        sRecord.m_fMax = sRow.fMax;
        sRecord.m_nSeedIndex = sRow.nSeedIndex;
        sRecord.m_eParentCurvePreset = 1;
        sRecord.m_eProfileCurvePreset = sRow.nProfilePreset;
        sRecord.m_sFlags.SetFirstWord(sRow.uiFlags);
        sTemplate.m_vecOrder[static_cast<size_t>(sRow.nDisplayPosition)] = i;
    }
    sTemplate.m_vecRecords[eRecordAlignStyle].m_vecOptionTexts = {"None", "Individual", "Group"};
    // The generator hands each node the mesh it picked from "Meshes:Meshes" through the aux pair 0; the node's
    // edit of the record sets the override beside it.
    sTemplate.m_vecRecords[eRecordMeshes].m_nAuxSlot = 0;
    sTemplate.m_uiRecordCount = static_cast<uint32_t>(sTemplate.m_vecRecords.size());
    CheckPropertyTemplate(*this, "ZoneNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
}

void CZoneNode::SaveXml(OxaXMLInterface& xml)
{
    CNode::SaveXml(xml);
    // The override is the user's choice: it is kept whatever else a save leaves out.
    WriteMeshOverrideXml(xml, GetAuxSecondary(0));
    if (!xml.GetCurrentElement() || !IsShownWithAncestors(false) || g_pSysApp->IsAutoSaving() ||
        g_pSysApp->IsRestoringSnapshot())
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const CStartNode* pRoot = pModel != nullptr ? pModel->m_pRootNode : nullptr;
    if (pRoot == nullptr || !GetNodeEffectiveBool(*pRoot, CStartNode::eRecordFileEmbedGeometry))
        return;
    if (HasMeshSkins())
    {
        const std::string strPrefix = GetNodeEffectiveBool(*this, eRecordApplyWind) ? "Branch" : "ZoneMesh";
        const int32_t nMaterial = GetMeshMaterial();
        for (size_t i = 0; i < m_vecLodSkins.size(); ++i)
        {
            if (i == 1)
            {
                xml.AppendChild("LODs");
                xml.GetCurrentElement().append_attribute("Count") = static_cast<int>(m_vecLodSkins.size() - 1);
            }
            if (i >= 1)
            {
                xml.AppendChild("LOD");
                xml.GetCurrentElement().append_attribute("Level") = static_cast<int>(i);
            }
            m_vecLodSkins[i].SaveXml(true, xml, strPrefix, nMaterial, false);
            if (i >= 1)
                xml.GoToParent();
        }
        if (m_vecLodSkins.size() > 1)
            xml.GoToParent();
    }
    xml.AppendChild("AmbientOcclusion");
    xml.WriteChildFloat("Offset", GetNodeEffectiveFloat(*this, eRecordAoOffset));
    xml.WriteChildFloat("Contrast", GetNodeEffectiveFloat(*this, eRecordAoContrast));
    xml.WriteChildFloat("Min", GetNodeEffectiveFloat(*this, eRecordAoMin));
    xml.WriteChildFloat("Max", GetNodeEffectiveFloat(*this, eRecordAoMax));
    xml.GoToParent();
}

void CZoneNode::LoadXml(OxaXMLInterface& xml)
{
    int nCount = 1;
    if (xml.GoToChild("LODs"))
    {
        // The zone keeps levels 0 to 2: a count from the file never sizes the list beyond them.
        const int nExtra = xml.ReadAttributeInt("Count", 0);
        if (nExtra >= 0 && nExtra < c_nMaxLodSkins)
            nCount = 1 + nExtra;
        xml.GoToParent();
    }
    SetAuxSecondary(0, ReadMeshOverrideXml(xml));
    m_vecLodSkins.clear();
    m_vecLodSkins.resize(static_cast<size_t>(nCount));
    m_vecLodSkins[0].LoadXml(xml, "ZoneMesh", "Branch");
    if (nCount > 1 && xml.GoToChild("LODs"))
    {
        for (pugi::xml_node lod = xml.GetCurrentElement().child("LOD"); lod; lod = lod.next_sibling("LOD"))
        {
            const int nLevel = lod.attribute("Level").as_int(0);
            if (nLevel <= 0 || nLevel >= nCount || !xml.GoToElement(lod))
                continue;
            m_vecLodSkins[static_cast<size_t>(nLevel)].LoadXml(xml, "ZoneMesh", "Branch");
            xml.GoToParent();
        }
        xml.GoToParent();
    }
    CNode::LoadXml(xml);
    InvalidateGeometry();
}

void CZoneNode::PropertiesChanged()
{
    RunFirstChangedRecordReaction(*this);
}

bool CZoneNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr || !TestState(c_uiStateHasEditProperties))
        return true;
    for (int nRecord = eRecordAoOffset; nRecord <= eRecordAoMax; ++nRecord)
        if (pProperty == GetRecordEditProperty(nRecord))
            return false;
    return true;
}

void CZoneNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    if (g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Placement", "Placement:|Forces:", "", ""});
    vecGroups.push_back({"Skin", "Meshes:", "", ""});
    vecGroups.push_back({"Lighting", "Normal|Ambient|Lighting", "", ""});
    vecGroups.push_back({"LOD", "Level of detail", "", ""});
    vecGroups.push_back({"Wind", "wind", "", ""});
}

void CZoneNode::MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const
{
    CopyLeafMaterialList(pFrom, pTo);
}

bool CZoneNode::UsesZoneAssets() const
{
    return true;
}

void CZoneNode::OnMeshAssetAssigned(const std::vector<OxaProperty*>& vecProperties)
{
    SwitchZoneRowOn(vecProperties, eRecordMeshesEnable);
}

void CZoneNode::OnMaterialAssigned(const std::vector<OxaProperty*>& vecProperties)
{
    SwitchZoneRowOn(vecProperties, eRecordIncludeInModel);
}

int CZoneNode::GetMeshIndex() const
{
    return ResolveNodeMeshChoice(*this, 0);
}

int CZoneNode::GetMeshPropertyIndex() const
{
    return eRecordMeshes;
}

bool CZoneNode::IsAreaType() const
{
    return true;
}

int32_t CZoneNode::GetMeshMaterial() const
{
    return GetNodeEffectiveMeshValue(*this, eRecordMeshes);
}
