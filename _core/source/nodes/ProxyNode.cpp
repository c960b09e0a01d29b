// The proxy node type's identity, property template, model-file state and property pane answers.
#include "nodes/ProxyNode.h"

#include "nodes/LeafRoutines/LeafMaterialList.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cfloat>
#include <iterator>

namespace
{
// One line of the property table below. The seed index and parent curve preset are missing because
// BuildPropertyTemplate gives every record the same ones.
struct SProxyRecordRow
{
        const char* szName;
        int eType;
        float fDefault;
        float fVariance;
        float fMin;
        float fMax;
        // The slot in the creation order, not the record index. The positions must be a
        // permutation of 0 to 9: a duplicate would overwrite one slot and leave another at its
        // initial 0, and the count check would not notice.
        int nDisplayPosition;
        uint32_t uiFlags;
        int nProfilePreset;
};

constexpr int eProxyBool = OxaProperty::eTypeBoolean;
constexpr int eProxyInt = OxaProperty::eTypeInteger;
constexpr int eProxyReal = OxaProperty::eTypeReal;

// In record order.
constexpr SProxyRecordRow c_asProxyRows[] = {
    {"Geometry:Spike height", eProxyReal, 20.0f, 0.5f, 0.0f, FLT_MAX, 3, 0x010000A0u, 4},
    {"Geometry:Spike radius", eProxyReal, 1.0f, 0.5f, 0.0f, FLT_MAX, 4, 0x010000A0u, 4},
    {"Geometry:Mesh", eProxyInt, 0.0f, 0.0f, 0.0f, 1.0f, 5, 0x050007A0u, 5},
    {"Rotation:Up", eProxyReal, 0.0f, 0.5f, 0.0f, FLT_MAX, 0, 0x010000F2u, 4},
    {"Rotation:Out", eProxyReal, 0.0f, 0.0f, 0.0f, FLT_MAX, 1, 0x010000F2u, 4},
    {"Rotation:Right", eProxyReal, 0.0f, 0.0f, 0.0f, FLT_MAX, 2, 0x010000F2u, 4},
    {"Collision:Global scale", eProxyReal, 1.0f, 0.0f, 0.0f, FLT_MAX, 7, 0x010000F2u, 4},
    {"Collision:Self scale", eProxyReal, 1.0f, 0.0f, 0.0f, FLT_MAX, 8, 0x010000F2u, 4},
    {"Collision:Weight scale", eProxyReal, 1.0f, 0.0f, 0.0f, FLT_MAX, 9, 0x010000F2u, 4},
    {"Collision:Allow", eProxyBool, 1.0f, 0.0f, 0.0f, 1.0f, 6, 0x010000F0u, 4},
};
// Guards the loop in BuildPropertyTemplate, which indexes the table up to eRecordCount. Only the
// number of rows is checked; their order must be kept in step with the record enumeration by hand.
static_assert(std::size(c_asProxyRows) == CProxyNode::eRecordCount);
} // namespace

CProxyNode::~CProxyNode() = default;

SGuid CProxyNode::GetClassGuid() const
{
    return SGuid::FromWords(0x48AEA286A63CC6A5ull, 0x0FB3B8E2120BFD9Eull);
}

std::string CProxyNode::GetClassName() const
{
    return "Proxy";
}

std::string CProxyNode::GetDisplayName() const
{
    return "Proxy";
}

SGuid CProxyNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x43AAAE3103612FE7ull, 0xC3EB17B7365687B8ull);
}

void CProxyNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    static CNodeTypeIcon s_icon("/../app_data/generator_proxy.tga");
    s_icon.Bind();
}

void CProxyNode::BuildPropertyTemplate()
{
    SNodeTypeTemplate& sTemplate = GetTemplate();
    // The template belongs to the type, not to the node, so filled records mean that an earlier
    // call has done the work.
    if (!sTemplate.m_vecRecords.empty())
        return;
    sTemplate.m_vecSeedNames.assign(1, "Random Seeds:Skin");
    // Both vectors get their full size first because the loop writes order entries by display
    // position, which is out of sequence.
    sTemplate.m_vecRecords.assign(eRecordCount, SPropertyRecord());
    sTemplate.m_vecOrder.assign(eRecordCount, 0);
    for (int i = 0; i < eRecordCount; ++i)
    {
        const SProxyRecordRow& sRow = c_asProxyRows[i];
        SPropertyRecord& sRecord = sTemplate.m_vecRecords[static_cast<size_t>(i)];
        sRecord.m_strName = sRow.szName;
        sRecord.m_eType = sRow.eType;
        sRecord.SetDefaultForType(sRow.fDefault);
        sRecord.m_fDefaultVariance = sRow.fVariance;
        sRecord.m_fMin = sRow.fMin;
        sRecord.m_fMax = sRow.fMax;
        sRecord.m_nSeedIndex = 0;
        sRecord.m_eParentCurvePreset = 1;
        sRecord.m_eProfileCurvePreset = sRow.nProfilePreset;
        sRecord.m_sFlags.SetFirstWord(sRow.uiFlags);
        // Stores the inverse of the table's column: display position to record index.
        // "Rotation:Up" is record 3 with position 0, so slot 0 receives 3; "Geometry:Spike height"
        // is record 0 with position 3, so slot 3 receives 0.
        sTemplate.m_vecOrder[static_cast<size_t>(sRow.nDisplayPosition)] = i;
    }
    // The generator hands each node the mesh it picked from "Geometry:Mesh" through the aux pair 0; the node's
    // edit of the record sets the override beside it.
    sTemplate.m_vecRecords[eRecordMesh].m_nAuxSlot = 0;
    sTemplate.m_uiRecordCount = static_cast<uint32_t>(sTemplate.m_vecRecords.size());
    CheckPropertyTemplate(*this, "ProxyNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
}

void CProxyNode::SaveXml(OxaXMLInterface& xml)
{
    WriteMeshOverrideXml(xml, GetAuxSecondary(0));
    CNode::SaveXml(xml);
}

void CProxyNode::LoadXml(OxaXMLInterface& xml)
{
    // The base loads first, so that the override set below is the last word on aux pair 0.
    CNode::LoadXml(xml);
    // A file without the child clears an override the node may still hold.
    SetAuxSecondary(0, ReadMeshOverrideXml(xml));
    // The override may name another mesh than the one the present geometry was built with.
    InvalidateGeometry();
}

void CProxyNode::PropertiesChanged()
{
    RunFirstChangedRecordReaction(*this);
}

bool CProxyNode::IsPropertyVisible(OxaProperty* pProperty)
{
    // A null property counts as visible; the test for null must come first because the name is
    // read through the pointer.
    return pProperty == nullptr || pProperty->GetName() != "Common:Number of children";
}

void CProxyNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    // The generation tab belongs to edit mode 0 and is left out in the higher modes.
    if (g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Orientation", "Rotation:", "", ""});
    vecGroups.push_back({"Skin", "Geometry:", "", ""});
    vecGroups.push_back({"Collision", "Collision", "", ""});
}

void CProxyNode::MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const
{
    CopyLeafMaterialList(pFrom, pTo);
}

bool CProxyNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                               OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                               float /*fAngle*/, float& /*fAttachRadius*/, SWeldPoint* /*pWeldPoint*/,
                               uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    // Refuses every request for a frame on this node and leaves all output arguments as the caller
    // set them.
    return false;
}

float CProxyNode::GetLength() const
{
    // The spike height is the length even when a mesh is chosen; the mesh is not consulted.
    return m_fSpikeHeight;
}

bool CProxyNode::ShowsCollectionProperties() const
{
    return false;
}

bool CProxyNode::AffectsProxyCulling() const
{
    return true;
}

int CProxyNode::GetMeshPropertyIndex() const
{
    return eRecordMesh;
}

void CProxyNode::SetCulled(bool bCulled)
{
    // With "Collision:Allow" off the state is cleared even when bCulled is true, so a proxy that
    // takes no part in collision cannot be marked culled through this call.
    SetState(c_uiStateCulled, bCulled && GetNodeEffectiveBool(*this, eRecordCollisionAllow));
}

bool CProxyNode::CanCollide() const
{
    // Reads the same record as SetCulled, which keeps the two answers consistent.
    return GetNodeEffectiveBool(*this, eRecordCollisionAllow);
}

bool CProxyNode::IsProxy() const
{
    return true;
}

float CProxyNode::GetProxyRadius() const
{
    return m_fCollisionRadius;
}

float CProxyNode::GetProxyHeight() const
{
    return m_fCollisionWeight;
}

int CProxyNode::GetManipulatorMode() const
{
    return 0;
}

int32_t CProxyNode::GetShownMeshId() const
{
    // Pair 0 is the slot the template assigns to "Geometry:Mesh" and the one whose override
    // SaveXml and LoadXml handle; the three must keep using the same index.
    return ResolveNodeMeshChoice(*this, 0);
}

int32_t CProxyNode::GetBufferMaterial() const
{
    return GetNodeEffectiveMeshValue(*this, eRecordMesh);
}
