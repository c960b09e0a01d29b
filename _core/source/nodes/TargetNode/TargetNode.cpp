// The target node type's identity, property template, model-file state, pane answers, link offset and the
// queries it hands to its parent.
#include "nodes/TargetNode/TargetNode.h"

#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cfloat>
#include <iterator>

namespace
{
struct STargetRecordRow
{
        const char* szName;
        int eType;
        float fDefault;
        float fMax;
        uint32_t uiFlags;
        const char* const* pszItems; // option texts, null-terminated; null for a number
};

constexpr const char* c_aszTargetStyles[] = {"Laser", "Closest point", "Manual", "Target locked", "Disabled", nullptr};
constexpr const char* c_aszTargetAxes[] = {"X", "Y", "Z", "-X", "-Y", "-Z", nullptr};
constexpr const char* c_aszTargetDirections[] = {
    "Normal", "Tangent", "Binormal", "Object X", "Object Y", "Object Z", "World X", "World Y", "World Z", "Target",
    nullptr};

// In record order.
constexpr STargetRecordRow c_asTargetRows[] = {
    {"Settings:Size", OxaProperty::eTypeReal, 1.0f, FLT_MAX, 0x01000020u, nullptr},
    {"Settings:Style", OxaProperty::eTypeInteger, 0.0f, 1.0f, 0x010180F0u, c_aszTargetStyles},
    {"Settings:Point:Axis", OxaProperty::eTypeInteger, 1.0f, 1.0f, 0x010180F0u, c_aszTargetAxes},
    {"Settings:Point:Towards", OxaProperty::eTypeInteger, 0.0f, 1.0f, 0x010180F0u, c_aszTargetDirections},
    {"Settings:Align:Axis", OxaProperty::eTypeInteger, 2.0f, 1.0f, 0x010180F0u, c_aszTargetAxes},
    {"Settings:Align:With", OxaProperty::eTypeInteger, 1.0f, 1.0f, 0x010180F0u, c_aszTargetDirections},
};
static_assert(std::size(c_asTargetRows) == CTargetNode::eRecordCount);
// Style first, then size.
constexpr int c_anTargetDisplayOrder[CTargetNode::eRecordCount] = {1, 0, 2, 3, 4, 5};

// The two document flags during which links and actions come from the file or the undo record, not the user.
bool IsTargetDocumentBusy()
{
    return g_pSysApp->IsLoadingDocument() || g_pSysApp->IsDocumentWriteFlagSet();
}
} // namespace

CTargetNode::~CTargetNode() = default;

SGuid CTargetNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4C84E584A53013A2ull, 0x1C9F2FCBD67D4390ull);
}

std::string CTargetNode::GetClassName() const
{
    return "Target";
}

std::string CTargetNode::GetDisplayName() const
{
    return "Target";
}

SGuid CTargetNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x45F6F2CAFAB73BBAull, 0x9C1A46A2496071A5ull);
}

OxaVec4 CTargetNode::GetTypeColor() const
{
    return OxaVec4(192.0f / 255.0f, 75.0f / 255.0f, 75.0f / 255.0f, 1.0f);
}

void CTargetNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    static CNodeTypeIcon s_icon("/../app_data/generator_target.tga");
    s_icon.Bind();
}

void CTargetNode::BuildPropertyTemplate()
{
    SNodeTypeTemplate& sTemplate = GetTemplate();
    if (!sTemplate.m_vecRecords.empty())
        return;
    sTemplate.m_vecSeedNames.assign(1, "Random Seeds:Target");
    sTemplate.m_vecRecords.assign(eRecordCount, SPropertyRecord());
    for (int i = 0; i < eRecordCount; ++i)
    {
        const STargetRecordRow& sRow = c_asTargetRows[i];
        SPropertyRecord& sRecord = sTemplate.m_vecRecords[static_cast<size_t>(i)];
        sRecord.m_strName = sRow.szName;
        sRecord.m_eType = sRow.eType;
        sRecord.SetDefaultForType(sRow.fDefault);
        sRecord.m_fMax = sRow.fMax;
        sRecord.m_nSeedIndex = 0;
        sRecord.m_sFlags.SetFirstWord(sRow.uiFlags);
        for (const char* const* pItem = sRow.pszItems; pItem != nullptr && *pItem != nullptr; ++pItem)
            sRecord.m_vecOptionTexts.emplace_back(*pItem);
    }
    sTemplate.m_vecOrder.assign(std::begin(c_anTargetDisplayOrder), std::end(c_anTargetDisplayOrder));
    sTemplate.m_uiRecordCount = static_cast<uint32_t>(sTemplate.m_vecRecords.size());
    CheckPropertyTemplate(*this, "TargetNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
}

void CTargetNode::SaveXml(OxaXMLInterface& xml)
{
    if (xml.GetCurrentElement())
    {
        xml.WriteChildFloat("m_fGizmoOffset_x", m_vecGizmoOffset.x);
        xml.WriteChildFloat("m_fGizmoOffset_y", m_vecGizmoOffset.y);
        xml.WriteChildFloat("m_fGizmoOffset_z", m_vecGizmoOffset.z);
        xml.WriteChildFloat("m_fTarget_x", m_vecTarget.x);
        xml.WriteChildFloat("m_fTarget_y", m_vecTarget.y);
        xml.WriteChildFloat("m_fTarget_z", m_vecTarget.z);
    }
    CNode::SaveXml(xml);
}

void CTargetNode::LoadXml(OxaXMLInterface& xml)
{
    if (xml.GetCurrentElement())
    {
        m_vecGizmoOffset.x = xml.ReadChildFloat("m_fGizmoOffset_x", m_vecGizmoOffset.x);
        m_vecGizmoOffset.y = xml.ReadChildFloat("m_fGizmoOffset_y", m_vecGizmoOffset.y);
        m_vecGizmoOffset.z = xml.ReadChildFloat("m_fGizmoOffset_z", m_vecGizmoOffset.z);
        m_vecTarget.x = xml.ReadChildFloat("m_fTarget_x", m_vecTarget.x);
        m_vecTarget.y = xml.ReadChildFloat("m_fTarget_y", m_vecTarget.y);
        m_vecTarget.z = xml.ReadChildFloat("m_fTarget_z", m_vecTarget.z);
    }
    CNode::LoadXml(xml);
    InvalidateGeometry();
}

void CTargetNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this, false, true);
}

void CTargetNode::OnPropertyAction(OxaProperty* pProperty)
{
    if (!IsTargetDocumentBusy())
        CNode::OnPropertyAction(pProperty);
}

bool CTargetNode::IsPropertyVisible(OxaProperty* pProperty)
{
    return pProperty == nullptr || pProperty->GetName() != "Common:Number of children";
}

void CTargetNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    if (g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Settings", "Settings:", "", ""});
}

void CTargetNode::LinkTo(OxaDisplayObject* pNewParent, bool bRelink)
{
    CNode::LinkTo(pNewParent, bRelink);
    CNode* pParent = GetParentNode();
    if (pParent == nullptr || IsTargetDocumentBusy())
        return;
    const OxaBox& box = pParent->GetBoundingBox();
    const float fWidth = box.IsValid() ? box.m_vecMax.x - box.m_vecMin.x : 0.0f;
    const std::vector<OxaDisplayObject*>& vecSiblings = pParent->GetChildren();
    const auto it = std::find(vecSiblings.begin(), vecSiblings.end(), static_cast<OxaDisplayObject*>(this));
    const float fBefore = static_cast<float>(std::distance(vecSiblings.begin(), it));
    m_vecGizmoOffset =
        pParent->m_matFrame.GetColumn(0) * (fWidth * 0.5f + 1.1f) + pParent->m_matFrame.GetColumn(2) * fBefore;
}

bool CTargetNode::ShowsTypeInHeader() const
{
    return true;
}

bool CTargetNode::IsHelperType() const
{
    return true;
}

bool CTargetNode::SkipsAnchorPlacement() const
{
    return true;
}

bool CTargetNode::IsPlacementHelper() const
{
    return true;
}

bool CTargetNode::SkipsGeneration() const
{
    return true;
}

bool CTargetNode::HasNoChildren() const
{
    return true;
}

OxaVec3 CTargetNode::GetPlacementTarget() const
{
    return m_vecGizmoOffset;
}

bool CTargetNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& /*vecProperties*/,
                                             bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    return pProperty == nullptr || !IsForcesPropertyName(pProperty->GetName());
}

CNode* CTargetNode::GetSurfaceNode()
{
    CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetSurfaceNode() : CNode::GetSurfaceNode();
}

float CTargetNode::GetLength() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetLength() : CNode::GetLength();
}

bool CTargetNode::RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                                float fMaxDistance)
{
    CNode* pParent = GetParentNode();
    return pParent != nullptr && pParent->RayCastAttach(vecOrigin, vecDirection, sVertex, sData, uiSeedId,
                                                        pHintTriangle, fLodFraction, fMaxDistance);
}

bool CTargetNode::RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                      OxaMatrix3& matFrame)
{
    CNode* pParent = GetParentNode();
    return pParent != nullptr && pParent->RayCastSurfacePoint(vecOrigin, vecDirection, sVertex, matFrame);
}

OxaVec3 CTargetNode::GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                            float fPosition) const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetVertexColorAtAnchor(nAnchorIndex, bEndPlacement, vecPos, fPosition)
                              : CNode::GetVertexColorAtAnchor(nAnchorIndex, bEndPlacement, vecPos, fPosition);
}

float CTargetNode::GetEffectiveSize() const
{
    return GetNodeEffectiveFloat(*this, eRecordSize);
}

int CTargetNode::GetEffectiveStyle() const
{
    return GetNodeEffectiveOption(*this, eRecordStyle);
}

int CTargetNode::GetEffectiveChoice(int nRecord) const
{
    const SNodePropertyValue& sSlot = m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    return sSlot.nValue + (pEdit != nullptr ? pEdit->nOffset : 0);
}
