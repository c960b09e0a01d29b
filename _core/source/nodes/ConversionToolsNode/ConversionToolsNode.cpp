// The mesh converter's identity, model-file state, pane answers and the answers it borrows from its parent.
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"

#include "forces/TopoHelper.h"
#include "geometry/TreeGeometry.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <pugixml.hpp>

#include <string>

namespace
{
// The dots' nine elements, in the order the model file holds them.
constexpr const char* c_aszDotElements[9] = {"REGION_top_x",    "REGION_top_y",    "REGION_top_z",
                                             "REGION_bottom_x", "REGION_bottom_y", "REGION_bottom_z",
                                             "CUSTOM_X",        "CUSTOM_Y",        "CUSTOM_Z"};

// Component k of the dots in the file's order.
float& DotComponent(CConversionToolsNode& node, int k)
{
    OxaVec3& v = k < 3 ? node.m_vecRegionTop : (k < 6 ? node.m_vecRegionBottom : node.m_vecCustomPoint);
    return k % 3 == 0 ? v.x : (k % 3 == 1 ? v.y : v.z);
}

bool NameHas(const std::string& strName, const char* szPart)
{
    return strName.find(szPart) != std::string::npos;
}

// The node's override of an option or Boolean record; null without one (an edit of 0 is none).
const SNodeEdit* GeneratorRowEdit(const CNode& node, int nRecord)
{
    if (node.m_pPropertyValues == nullptr)
        return nullptr;
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex);
    return pEdit != nullptr && pEdit->nOffset != 0 ? pEdit : nullptr;
}

// A generator row's value for this node: the generator's value with the node's edit of it (an option or
// Boolean edit overrides, 0 standing for none).
int GeneratorOption(const CNode& node, const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[nRecord] : nullptr;
    int nValue = pProperty != nullptr ? pProperty->GetClampedInt() : 0;
    if (const SNodeEdit* pEdit = GeneratorRowEdit(node, nRecord))
        nValue = pEdit->nOffset - 1;
    return nValue;
}

bool GeneratorBool(const CNode& node, const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[nRecord] : nullptr;
    bool bValue = pProperty != nullptr && pProperty->GetClampedInt() != 0;
    if (const SNodeEdit* pEdit = GeneratorRowEdit(node, nRecord))
        bValue = pEdit->nOffset == 1;
    return bValue;
}

int RecordOf(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    for (size_t i = 0; i < vecProperties.size(); ++i)
        if (vecProperties[i] == pProperty)
            return static_cast<int>(i);
    return -1;
}
} // namespace

CConversionToolsNode::~CConversionToolsNode()
{
    // The handles the node put into its view go with it, out of that view first, whichever view is active: a
    // tab closed behind another one still frees them. Handles the node never put into a view (it had none)
    // are only detached, and leave the active view if it lists them.
    OxaDisplaySystem* pActive = g_pSysApp->IsStateFlagSet() ? nullptr : g_pSysApp->GetActiveDisplaySystem();
    for (CTopoHelper** ppHelper : {&m_pTopHelper, &m_pBottomHelper, &m_pCustomPointHelper})
    {
        CTopoHelper* pHelper = *ppHelper;
        if (pHelper == nullptr)
            continue;
        *ppHelper = nullptr;
        pHelper->DetachOwner();
        if (m_pHelperView != nullptr)
        {
            m_pHelperView->RemoveDisplayObject(pHelper);
            if (pActive != nullptr && pActive != m_pHelperView)
                pActive->RemoveDisplayObject(pHelper);
            delete pHelper;
        }
        else if (pActive != nullptr)
            pActive->RemoveDisplayObject(pHelper);
    }
}

SGuid CConversionToolsNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4A4C24888AF904BFull, 0x9BFC083B11161C98ull);
}

std::string CConversionToolsNode::GetClassName() const
{
    return "Conversion-Tools";
}

std::string CConversionToolsNode::GetDisplayName() const
{
    return "Mesh converter";
}

SGuid CConversionToolsNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x43618663F21BC21Cull, 0xB38E26E543DCC0A7ull);
}

OxaVec4 CConversionToolsNode::GetTypeColor() const
{
    return OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
}

void CConversionToolsNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    static CNodeTypeIcon s_icon("/../app_data/generator_conversion-tools.tga");
    s_icon.Bind();
}

void CConversionToolsNode::SaveXml(OxaXMLInterface& xml)
{
    CNode::SaveXml(xml);
    if (!xml.GetCurrentElement())
        return;
    for (int i = 0; i < 9; ++i)
        xml.WriteChildFloat(c_aszDotElements[i], DotComponent(*this, i));
}

void CConversionToolsNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    if (xml.GetCurrentElement())
    {
        for (int i = 0; i < 9; ++i)
        {
            float& f = DotComponent(*this, i);
            f = xml.ReadChildFloat(c_aszDotElements[i], f);
        }
    }
    InvalidateGeometry();
}

void CConversionToolsNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this, false, true);
}

void CConversionToolsNode::OnPropertyAction(OxaProperty* pProperty)
{
    if (g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    CNode::OnPropertyAction(pProperty);
}

bool CConversionToolsNode::IsGeneratorPropertyVisible(OxaProperty* pProperty,
                                                      const std::vector<OxaProperty*>& vecProperties,
                                                      bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    if (pProperty == nullptr)
        return true;
    const std::string strName = pProperty->GetName();
    if (NameHas(strName, "Random Seeds:") || NameHas(strName, "Forces:") || NameHas(strName, "Fixed:"))
        return false;
    pProperty->SetEnabled(true);
    const int nRecord = RecordOf(pProperty, vecProperties);
    if (nRecord == eConversionRecordRegionGeometryNormalCapture ||
        nRecord == eConversionRecordActionsSettingsTargetPolygons ||
        nRecord == eConversionRecordRegionCurveCaptureStyle)
        return false;
    if (nRecord == eConversionRecordRegionAspectRatio)
        pProperty->SetEnabled(GeneratorOption(*this, vecProperties, eConversionRecordRegionMode) == 1);
    const int nSource = GeneratorOption(*this, vecProperties, eConversionRecordRegionTilingBlendSource);
    const bool bBottom = NameHas(strName, "Tiling:Bottom:");
    const bool bTop = NameHas(strName, "Tiling:Top:");
    if ((bBottom && (nSource == eBlendFromBelow || nSource == eBlendDisabled)) ||
        (bTop && (nSource == eBlendFromAbove || nSource == eBlendDisabled)))
        pProperty->SetEnabled(false);
    const bool bFixed = GeneratorBool(*this, vecProperties, eConversionRecordRegionFixedEnabled);
    if (bFixed && nRecord == eConversionRecordActionsConvertToBranch)
        pProperty->SetEnabled(false);
    if (!bFixed && (nRecord == eConversionRecordRegionFixedMode || nRecord == eConversionRecordRegionFixedAspectRatio ||
                    nRecord == eConversionRecordRegionFixedDistance))
        pProperty->SetEnabled(false);
    return true;
}

bool CConversionToolsNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    const int nRecord = pProperty != nullptr ? RecordOf(pProperty, vecProperties) : -1;
    return nRecord >= eConversionRecordActionsExportMaps && nRecord <= eConversionRecordActionsConvertInPlace;
}

void CConversionToolsNode::RunToolAction(int nHidden)
{
    if (nHidden == 0 || g_pSysApp->IsStateFlagSet())
        return;
    if (m_pTopHelper != nullptr)
        m_pTopHelper->PlaceAtOwnerDot(m_vecRegionTopWorld);
    if (m_pBottomHelper != nullptr)
        m_pBottomHelper->PlaceAtOwnerDot(m_vecRegionBottomWorld);
    if (m_pCustomPointHelper != nullptr)
        m_pCustomPointHelper->PlaceAtOwnerDot(m_vecCustomPointWorld);
}

CNode* CConversionToolsNode::GetSurfaceNode()
{
    CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetSurfaceNode() : CNode::GetSurfaceNode();
}

float CConversionToolsNode::GetLength() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetLength() : CNode::GetLength();
}

void CConversionToolsNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    if (!m_bBakingMaps || pGeometry == nullptr)
        return;
    STreeGeometryItem sItem;
    sItem.Owner = this;
    sItem.Generator = m_pGenerator;
    sItem.Skin = &m_cRegionSkin;
    if (m_cTilingSkin.m_uiNumIndices > 0)
    {
        // The tile's blends ride along as the second buffer with their two masks.
        sItem.BlendSkin = &m_cTilingSkin;
        sItem.MaskEntry = GetEffectiveOption(eConversionRecordRegionTilingTopMask);
        sItem.BlendMaterialID = GetEffectiveOption(eConversionRecordRegionTilingBottomMask);
    }
    pGeometry->AddSkinItem(sItem);
}
